// Stand-ins for the parts of quorin that come later: the intensity map and
// the mouse handling of the views. Each records its call in
// stand_in_calls, so that tests see which one a command reached.
#pragma once

#include <string>
#include <vector>

#include "quorin_param.h"

namespace quorin::stand_ins {

inline std::vector<std::string> stand_in_calls;

// The intensity map of a later part.
void intensity_map(int mode);  // right click in the plane view
// The mouse moves of the views.
void mouse_move_event(int window, float gx, float gy, int px, int py, int state);

}  // namespace quorin::stand_ins
