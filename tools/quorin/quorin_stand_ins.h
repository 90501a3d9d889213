// Stand-ins for the parts of quorin that come later: the view-settings
// dialogs, the modeless dialogs and their events, the cell search, the
// intensity map and the mouse handling of the views. Each records its call in
// stand_in_calls, so that tests see which one a command reached, and answers
// as a cancelled dialog unless a test has set an answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorin_param.h"

namespace quorin::stand_ins {

inline std::vector<std::string> stand_in_calls;

// The answer of the zone-axis dialog: the zone axis and the two in-plane
// directions; none = the dialog was cancelled.
struct Zone_Answer {
  Vec3<int> uvw{};
  Vec3<int> u1{};
  Vec3<int> u2{};
};
inline std::optional<Zone_Answer> zone_answer;

// Dialogs of the view settings; true when the user left them with OK.
bool resolution_circles_dialog();  // 40012
bool cell_dialog();                // 40019
bool space_group_dialog();         // 40020
bool zone_axis_dialog();           // 40103: sets zone_uvw, zone_u1, zone_u2
// Modeless dialogs and the computations of later parts.
void dynamic_cell_dialog();   // 40024
void reciprocal_cells_dialog();  // 40109 in the 3-D view
void intensity_map(int mode);  // right click in the plane view
// Events of the modeless dialogs and the mouse moves of the views.
void push_button_event(int dialog, int button);
void field_changed_event(int dialog, int field);
void mouse_move_event(int window, float gx, float gy, int px, int py, int state);

}  // namespace quorin::stand_ins
