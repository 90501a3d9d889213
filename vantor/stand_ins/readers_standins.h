// Stand-ins of the pattern-file writers not built yet (the readers are in
// jzx_readers.h and jzx_file.h): each records its call.
#pragma once

#include <string>

#include "jzx_fout.h"
#include "jzx_readers.h"
#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

inline void save_background_points() { stand_in::record("save_background_points"); }
inline void save_selected_points() { stand_in::record("save_selected_points"); }
inline void save_peak_search_results() {
  stand_in::record("save_peak_search_results", vp.save_as_PRN ? "PRN" : "");
}

}  // namespace vantor
