// Stand-ins of the engine results not built yet: the choice of the
// sequential curves and the readers of the sequential lists. A reader stand-in records its call with the format and the kind flags it was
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
#include "jzx_seq.h"
#include "jzx_seq_series.h"
#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

// The question on the background parameters of a sequential results file:
// a scripted answer sets SEQ_skip_background (non-zero skips), none keeps it.
inline void skip_background_box() {
  stand_in::record("skip_background_box");
  if (const auto a = stand_in::next_answer("skip_background_box")) vp.SEQ_skip_background = *a != 0;
}
// The choice of the curves of a sequential results file (slots Npat + 1 ..
// Npat + n): the scripted text holds one character a curve, "1" drawn and
// "0" not; none scripted cancels, which drops the loaded patterns (Npat 0).
inline void dialog_box_select_files_seq(int n) {
  stand_in::record("dialog_box_select_files_seq", std::to_string(n));
  const auto a = stand_in::next_text("dialog_box_select_files_seq");
  vp.select_files = a.has_value();
  if (!a) {
    vp.Npat = 0;
    return;
  }
  int chosen = 0;
  for (int i = 1; i <= n; ++i) {
    const bool on = static_cast<std::size_t>(i) <= a->size() && (*a)[static_cast<std::size_t>(i - 1)] == '1';
    vp.trace_pattern(vp.Npat + i) = on;
    if (!on) continue;
    ++vp.nb_pattern_to_plot;
    if (++chosen == 1) {
      vp.num_file_on_screen = vp.Npat + i;
      vp.legend_Y.text = vp.data_file(vp.Npat + i).name;
    } else {
      vp.legend_Y.text.clear();
    }
  }
  if (vp.legend_X.text.empty()) vp.legend_X.text = vp.SEQ_file_order ? vp.legend_file_order : vp.legend_ext_parameter;
}

}  // namespace vantor
