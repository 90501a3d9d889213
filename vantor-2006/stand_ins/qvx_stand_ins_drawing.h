// Stand-ins for the drawing services that the file commands and the
// preferences call before the drawing exists. Plot_ReMake does what the
// profile commands rely on (the first profile of kind "PRF" or "MONO"
// becomes the shown profile file) and notes its call; Init_MultiFile_Styles
// notes its call (the record of the preferences starts at its defaults).
#pragma once

#include <string_view>

#include "qvx_graphics.h"
#include "qvx_profile_list.h"
#include "tlvr_fixed_text.h"

namespace vantor2006 {

inline int Plot_ReMake_Calls = 0;
inline int Init_MultiFile_Styles_Calls = 0;

inline void Plot_ReMake() {
  ++Plot_ReMake_Calls;
  Plot_State.PrfLoaded = false;
  Plot_State.ProfilePRFactive = 0;
  for (int slot = 1; slot <= nperfiles; ++slot) {
    const std::string_view kind = tlvr::text::trimmed(Profile_Record(slot).kind);
    if (kind == "PRF" || kind == "MONO") {
      Plot_State.ProfilePRFactive = slot;
      Plot_State.PrfLoaded = true;
      break;
    }
  }
}

inline void Init_MultiFile_Styles() { ++Init_MultiFile_Styles_Calls; }

}  // namespace vantor2006
