// The plot state's part that the file operations use, and the Reset command.
#include "qvx_graphics.h"

#include "qvx_profile_list.h"

namespace vantor2006 {

void Reset_All() {
  for (int slot = 1; slot <= nperfiles && slot <= MAX_PROFILES; ++slot) {
    Reset_Pattern(Profile_Pattern(slot));
    Reset_Profile(Profile_Record(slot));
  }
  nperfiles = 0;
  Plot_State.ProfilePRFactive = 0;
  Plot_State.PrfLoaded = false;
}

}  // namespace vantor2006
