// Stand-ins of the pattern-file readers and writers not built yet: the raw
// formats other than the column files, and every writer but the plot file's. A reader stand-in records its call
// and reads nothing (Lecture_ok false); a writer stand-in records its call.
#pragma once

#include <string>

#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

// The reader of a raw format other than 1 and 16 (formats 2 to 15, 51 to 58).
inline void raw_format_reader(int format) {
  stand_in::record("raw_format_reader", std::to_string(format));
  vp.Lecture_ok = false;
}
inline void save_as_sup_file(int pattern) { stand_in::record("save_as_sup_file", std::to_string(pattern)); }
inline void save_as_multi_file() { stand_in::record("save_as_multi_file"); }
inline void save_as_xyy_file() { stand_in::record("save_as_xyy_file"); }
inline void save_as_xy_file() { stand_in::record("save_as_xy_file"); }
inline void save_as_instrm_0_file() { stand_in::record("save_as_instrm_0_file"); }
inline void save_as_single_scans() { stand_in::record("save_as_single_scans"); }
inline void save_background_points() { stand_in::record("save_background_points"); }
inline void save_selected_points() { stand_in::record("save_selected_points"); }
inline void select_hkl_reflexion() { stand_in::record("select_hkl_reflexion"); }
inline void save_peak_search_results() {
  stand_in::record("save_peak_search_results", vp.save_as_PRN ? "PRN" : "");
}
inline void constant_time_normalization() { stand_in::record("constant_time_normalization"); }
inline void plot_another_hkl(int direction, int& last) {
  stand_in::record("plot_another_hkl", std::to_string(direction) + " " + std::to_string(last));
}
inline void vovudaz(const std::string& mode) { stand_in::record("vovudaz", mode); }

}  // namespace vantor
