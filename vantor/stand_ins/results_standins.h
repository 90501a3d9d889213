// Stand-ins of the engine results not built yet: the runs and the sequential
// results. A reader stand-in records its call with the format and the kind flags it was
// given and reads nothing (Lecture_ok false). The profile files of formats 100
// and 101 are read for real (jzx_prf.h), the others record their call there.
#pragma once

#include <functional>
#include <string>

#include "jzx_file.h"
#include "jzx_mic.h"
#include "jzx_pgf.h"
#include "jzx_prf.h"
#include "jzx_prf_cif.h"
#include "jzx_px.h"
#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

inline void run_px_seq() { stand_in::record("run_px_seq"); }
inline void select_pxseq_file(const std::string& kind) { stand_in::record("select_pxseq_file", kind); }
inline void plot_next_dist(int direction) { stand_in::record("plot_next_dist", std::to_string(direction)); }
inline void plot_following_hkl(int direction) { stand_in::record("plot_following_hkl", std::to_string(direction)); }

}  // namespace vantor
