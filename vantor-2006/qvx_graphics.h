// The plot state of vantor-2006 that the file operations read and change:
// which slot holds the engine's profile file whose reflection marks are
// shown, whether one is loaded, and the present x-space; and the Reset
// command's release of every loaded profile.
#pragma once

#include <string>

namespace vantor2006 {

struct Plot_State_Type {
  int ProfilePRFactive = 0;           // slot of the shown "PRF" or "MONO" profile; 0 none
  bool PrfLoaded = false;             // a profile file of the engine is shown
  std::string PresentXspace = "----"; // "2theta", "TOF", "mono", "Distance", ...; "----" none yet
};

inline Plot_State_Type Plot_State;

// Resets slots 1 to nperfiles (pattern and profile records), sets nperfiles
// and ProfilePRFactive to 0 and clears PrfLoaded.
void Reset_All();

}  // namespace vantor2006
