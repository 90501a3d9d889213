// Stand-ins of the dialogs not built yet. A dialog stand-in answers cancel
// (click_on_ok false) unless a test scripted its answer.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "jzx_box.h"
#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

namespace detail {
// A dialog confirmed when a test scripted a non-zero answer (click_on_ok).
inline bool confirm(const char* routine, std::string detail = {}) {
  stand_in::record(routine, std::move(detail));
  vp.click_on_ok = stand_in::next_answer(routine).value_or(0) != 0;
  return vp.click_on_ok;
}
}  // namespace detail

// The plot, pattern and x-space dialogs: each confirmed or cancelled as
// scripted (click_on_ok).
// The pattern features: a scripted non-zero answer marks a change.
inline void change_pattern_color() {
  vp.modif_pattern_color = detail::confirm("change_pattern_color");
}
inline void dialog_box_select_marker(int pattern) {
  if (detail::confirm("dialog_box_select_marker", std::to_string(pattern))) vp.modif_pattern_marker = true;
}
inline void dialog_box_select_style(int pattern) {
  if (detail::confirm("dialog_box_select_style", std::to_string(pattern))) vp.modif_pattern_style = true;
}
inline void dialog_box_select_pen_width(int pattern) {
  if (detail::confirm("dialog_box_select_pen_width", std::to_string(pattern))) vp.modif_pattern_pen_width = true;
}

}  // namespace vantor

namespace vantor {

// "Select reflexion to plot:": the scripted text is the label chosen among
// those offered; none cancels (click_on_ok false).
inline std::string select_hkl_dialog_box(const std::vector<std::string>& labels) {
  std::string offered;
  for (const std::string& l : labels) offered += l + "|";
  stand_in::record("select_hkl_dialog_box", offered);
  const auto a = stand_in::next_text("select_hkl_dialog_box");
  vp.click_on_ok = a.has_value();
  return a.value_or("");
}

}  // namespace vantor
