// Readers still to come: each records its call and reads nothing.
#include "jzx_readers.h"
#include "stand_ins/stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

namespace {
// Placeholder routines that log their call; pending also clears vp.Lecture_ok, so a caller that
// tests it sees a failed read.
void pending(const char* routine) {
  stand_in::record(routine, vp.current_file_name);
  vp.Lecture_ok = false;
}
}  // namespace

void read_hf5() { pending("read_hf5"); }
// Unlike read_hf5, this leaves vp.Lecture_ok as it was.
void get_num_file_on_screen_features() { stand_in::record("get_num_file_on_screen_features"); }
// Takes last by reference but leaves it unchanged.
void plot_another_hkl(int direction, int& last) {
  stand_in::record("plot_another_hkl", std::to_string(direction) + " " + std::to_string(last));
}
void select_hkl_reflexion() { stand_in::record("select_hkl_reflexion"); }
void vovudaz(const std::string& mode) { stand_in::record("vovudaz", mode); }
void proc_stop_vovudaz() { stand_in::record("proc_stop_vovudaz"); }

}  // namespace vantor
