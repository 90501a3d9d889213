// Stand-ins for the profile operations that the file commands call before
// those operations exist: the present x-space is set as it will be (its
// text only; the axis captions and the X-space menu come with the x-space
// conversions), and every call is noted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvx_graphics.h"

namespace vantor2006 {

// The path the run of the engine on a control file keeps; blanked at start.
inline std::string Engine_Control_Path;

struct Set_Xspace_Call {
  std::string xspace;
  std::string kind;
};
inline std::vector<Set_Xspace_Call> Set_Xspace_Calls;

// The present x-space becomes the scattering-variable text.
inline void Set_Xspace(std::string_view xspace, std::string_view kind = {}) {
  Set_Xspace_Calls.push_back({std::string(xspace), std::string(kind)});
  Plot_State.PresentXspace = std::string(xspace);
}

}  // namespace vantor2006
