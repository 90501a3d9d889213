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

inline void orientation_box() { stand_in::record("orientation_box"); }
// The plot, pattern and x-space dialogs: each confirmed or cancelled as
// scripted (click_on_ok).
inline void dialog_box_3dlines_step() { detail::confirm("dialog_box_3dlines_step"); }
inline void dialog_box_frame_width() { detail::confirm("dialog_box_frame_width"); }
inline void select_xy_line_value(const std::string& axis) { detail::confirm("select_xy_line_value", axis); }
inline void dialog_box_graduations() { detail::confirm("dialog_box_graduations"); }
inline void dialog_box_grille() { detail::confirm("dialog_box_grille"); }
inline void dialog_box_write_grad() { detail::confirm("dialog_box_write_grad"); }
inline void dialog_box_tics_positions() { detail::confirm("dialog_box_tics_positions"); }
inline void dialog_box_frame_features() { detail::confirm("dialog_box_frame_features"); }
inline void select_legends_positions() { detail::confirm("select_legends_positions"); }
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
inline void dialog_box_legende() { vp.change_legende = detail::confirm("dialog_box_legende"); }
inline void reflexion_text_dialog_box1() { stand_in::record("reflexion_text_dialog_box1"); }
inline void reflexion_text_dialog_box_2t_d() { stand_in::record("reflexion_text_dialog_box_2t_d"); }
inline void reflexion_text_dialog_box3() { stand_in::record("reflexion_text_dialog_box3", std::to_string(vp.nb_item)); }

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

// The X limits of an XY export (Theta_ini, Theta_fin as they stand): a
// scripted answer 1 confirms with "Save esd's" unticked, 2 with it ticked,
// 3 with it and "Write header" unticked; none cancels.
inline void dialog_box_2theta_limits_xy(bool& header, bool& sigma) {
  stand_in::record("dialog_box_2theta_limits_xy");
  const int a = stand_in::next_answer("dialog_box_2theta_limits_xy").value_or(0);
  vp.click_on_ok = a != 0;
  if (a != 0) sigma = a == 2;
  if (a == 3) header = false;
}
// "Create INSTRM_0 file:": the limits and step proposed, or the scripted text
// "min step max"; answer 1 the "Pradex/Vantor format" (header), 2 the
// "Checkcell format"; none cancels.
inline void dialog_box_2theta_limits(bool& header) {
  stand_in::record("dialog_box_2theta_limits");
  if (const auto t = stand_in::next_text("dialog_box_2theta_limits")) {
    std::istringstream in(*t);
    in >> vp.Theta_ini >> vp.Theta_step >> vp.Theta_fin;
  }
  const int a = stand_in::next_answer("dialog_box_2theta_limits").value_or(0);
  vp.click_on_ok = a != 0;
  header = a != 2;
}

// "Select X and Y columns to save:": the scripted text holds one character a
// pattern, "b" both columns, "x" X, "y" Y, "-" none; no text, or no column
// chosen, cancels.
inline void save_colonnes_dialog_box(int patterns, std::vector<bool>& x_column, std::vector<bool>& y_column) {
  stand_in::record("save_colonnes_dialog_box", std::to_string(patterns));
  const std::string t = stand_in::next_text("save_colonnes_dialog_box").value_or("");
  bool any = false;
  for (std::size_t k = 0; k < x_column.size() && k < t.size(); ++k) {
    x_column[k] = t[k] == 'b' || t[k] == 'x';
    y_column[k] = t[k] == 'b' || t[k] == 'y';
    any = any || x_column[k] || y_column[k];
  }
  vp.click_on_ok = any;
}
// "Select Y columns to save:": one character a pattern, "y" chosen.
inline void save_colonnes_yy_dialog_box(int patterns, std::vector<bool>& y_column) {
  stand_in::record("save_colonnes_yy_dialog_box", std::to_string(patterns));
  const std::string t = stand_in::next_text("save_colonnes_yy_dialog_box").value_or("");
  bool any = false;
  for (std::size_t k = 0; k < y_column.size() && k < t.size(); ++k) {
    y_column[k] = t[k] == 'y';
    any = any || y_column[k];
  }
  vp.click_on_ok = any;
}

}  // namespace vantor
