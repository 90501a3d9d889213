// Stand-ins for the parts of quorin that come later (see quorin_stand_ins.h).
#include "quorin_stand_ins.h"

namespace quorin::stand_ins {

namespace {
void record(const std::string& what) { stand_in_calls.push_back(what); }
}  // namespace

void intensity_map(int mode) { record("intensity_map " + std::to_string(mode)); }
void mouse_move_event(int /*window*/, float /*gx*/, float /*gy*/, int /*px*/, int /*py*/, int /*state*/) {
  // Called for every move; not recorded (it would flood the record).
}

}  // namespace quorin::stand_ins
