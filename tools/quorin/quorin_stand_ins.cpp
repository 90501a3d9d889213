// Stand-ins for the parts of quorin that come later (see quorin_stand_ins.h).
#include "quorin_stand_ins.h"

namespace quorin::stand_ins {

namespace {
void record(const std::string& what) { stand_in_calls.push_back(what); }
}  // namespace

bool resolution_circles_dialog() {
  record("resolution_circles_dialog");
  return false;
}
bool cell_dialog() {
  record("cell_dialog");
  return false;
}
bool space_group_dialog() {
  record("space_group_dialog");
  return false;
}
bool zone_axis_dialog() {
  record("zone_axis_dialog");
  if (!zone_answer) return false;
  model.zone_uvw = zone_answer->uvw;
  model.zone_u1 = zone_answer->u1;
  model.zone_u2 = zone_answer->u2;
  return true;
}
void dynamic_cell_dialog() { record("dynamic_cell_dialog"); }
void reciprocal_cells_dialog() { record("reciprocal_cells_dialog"); }
void intensity_map(int mode) { record("intensity_map " + std::to_string(mode)); }
void push_button_event(int dialog, int button) {
  record("push_button " + std::to_string(dialog) + " " + std::to_string(button));
}
void field_changed_event(int dialog, int field) {
  record("field_changed " + std::to_string(dialog) + " " + std::to_string(field));
}
void mouse_move_event(int /*window*/, float /*gx*/, float /*gy*/, int /*px*/, int /*py*/, int /*state*/) {
  // Called for every move; not recorded (it would flood the record).
}

}  // namespace quorin::stand_ins
