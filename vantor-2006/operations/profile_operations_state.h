// What the profile operations keep between commands, beside the profile
// list: the control file of the last engine run, and what the loaders found
// about the loaded profiles as a whole.
#pragma once

#include <string>

namespace vantor2006 {

// The path the run of the engine on a control file keeps; blanked at start.
inline std::string Engine_Control_Path;

// Profiles of different scattering variables were loaded.
inline bool Different_Scat_Var = false;
// The loaded profiles share one grid (set by the numor loaders); the
// monitor normalisation refuses non-uniform profiles.
inline bool Uniform_Profiles = false;

}  // namespace vantor2006
