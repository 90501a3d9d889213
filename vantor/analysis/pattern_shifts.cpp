// Zero shift, staggering shifts and offsets of the patterns, the place of
// the difference curve and of the reflection rows of a profile plot, and the
// three Plot-menu dialogs that enter them.
#include "pattern_shifts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

constexpr double PI = 3.141592653589793;
// Steps and offsets at or below this size are not applied.
constexpr float TINY = 1.0e-6f;

// The values held by the arrays of one axis ("X" or "Y"); null for any other
// text (lower case included).
Array2<double>* axis_values(const std::string& axis) {
  if (axis == "X") return &vp.X;
  if (axis == "Y") return &vp.Y;
  return nullptr;
}

// Adds `amount` to the points of pattern j of the axis, in extended precision.
void move_pattern(Array2<double>& values, int j, double amount) {
  if (j < 1 || j > values.columns() || j > vp.nombre_de_points.size()) return;
  const int n = std::clamp(vp.nombre_de_points(j), 0, values.rows());
  for (int i = 1; i <= n; ++i) values(i, j) += amount;
}

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// "<eighteen blanks><label><value as F10.4>".
std::string value_line(const std::string& label, double value) { return fio::fmt("(18X,A,F10.4)", label, value); }

// An empty field reads as zero.
void blank_as_zero(rw::Dialog_t& field) {
  if (trimmed(field.text).empty()) field.text = "0.0";
}

rw::Dialog_t label_item(const std::string& label, int x, int y, int width) {
  return {.kind = rw::DI_STATIC, .label = label, .x = x, .y = y, .width = width, .font = vp.bold_font};
}
rw::Dialog_t field_item(double value, int x, int y, int width) {
  return {.kind = rw::DI_EDIT, .text = field_value(static_cast<float>(value)), .x = x, .y = y, .width = width};
}
rw::Dialog_t button_item(int kind, int x, int y, int width) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = width};
}

// A dialog of two labelled fields (x and y values) and its buttons, as the
// shift and offset dialogs lay it out; the code of its closing button.
int two_value_dialog(std::array<rw::Dialog_t, 6>& items, const std::string& x_label, double x_value,
                     const std::string& y_label, double y_value, const std::string& title) {
  rw::set_dialog_item(items[0], label_item(x_label, 10, 10, 50));
  rw::set_dialog_item(items[1], field_item(x_value, 50, 10, 50));
  rw::set_dialog_item(items[2], label_item(y_label, 10, 21, 50));
  rw::set_dialog_item(items[3], field_item(y_value, 50, 21, 50));
  rw::set_dialog_item(items[4], button_item(rw::DI_OK, 50, 43, 30));
  rw::set_dialog_item(items[5], button_item(rw::DI_CANCEL, 100, 43, 30));
  return show_dialog(items, title, menu_module().fenetre_principale, 0.3f, 0.3f, 150);
}

}  // namespace

float decalage_angulaire(float x) {
  const double t = x;
  return static_cast<float>(vp.GLB1 + vp.GLB8 * std::cos(t * (PI / 360.0)) + vp.GLB9 * std::sin(t * (PI / 180.0)));
}

void shift_calc(const std::string& axis, double step) {
  Array2<double>* values = axis_values(axis);
  if (values == nullptr) return;
  // The multiplier counts every pattern from the second, plotted or not.
  for (int j = 2; j <= last_pattern(); ++j)
    if (j <= vp.trace_pattern.size() && vp.trace_pattern(j))
      move_pattern(*values, j, static_cast<double>(j - 1) * step);
}

void offset_calc(const std::string& axis, double value, int j) {
  if (Array2<double>* values = axis_values(axis)) move_pattern(*values, j, value);
}

void position_y3y4() {
  if (vp.nombre_de_points.size() < 4 || vp.Y.columns() < 4) return;
  // The extrema of the observed and calculated patterns strictly inside the
  // window, out of the excluded regions; the count of pattern 1 serves both.
  const int n = std::clamp(vp.nombre_de_points(1), 0, vp.Y.rows());
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= n; ++i) {
      if (vp.nombre_de_regions_exclues > 0) {
        bool excluded = false;
        test_zone_exclue(i, j, excluded);
        if (excluded) continue;
      }
      const double x = vp.X(i, j);
      if (!(vp.zoom_Xmin < x && x < vp.zoom_Xmax)) continue;
      ymax = std::max(ymax, static_cast<float>(vp.Y(i, j)));
      ymin = std::min(ymin, static_cast<float>(vp.Y(i, j)));
    }
  const float range = ymax - ymin;
  vp.PRF_decalage_difference = static_cast<float>(
      std::fabs(static_cast<double>(ymin) -
                0.2 * range * (static_cast<double>(vp.prf_diff_shift) * vp.NPHASE + 1.0)));
  for (int i = 1; i <= n; ++i)
    vp.Y(i, 3) = static_cast<float>(static_cast<double>(vp.Y(i, 1)) - vp.Y(i, 2) - vp.PRF_decalage_difference);
  // The reflection rows, except for single-crystal and graphics profiles
  // (whose marks keep their ordinates) unless their reflections are known.
  const bool rows = (!vp.PX_Xtal && !vp.prof_fit_type.Debvin) || (vp.prof_fit_type.XND && vp.XND_hkl_exist);
  const int marks = std::min({vp.nombre_de_points(4), vp.Y.rows(), vp.H_ref.size()});
  if (!rows || marks <= 0) return;
  const double tics_shift = vp.tics_space[0], tics_interval = vp.tics_space[1];
  for (int j = 1; j <= marks; ++j) {
    const int phase = vp.H_ref(j).i_phase;
    const double row = phase == 1 || vp.PRF_Gr ? 1.0 : tics_interval * phase;
    vp.Y(j, 4) = static_cast<float>(ymin - range * row / tics_shift);
  }
}

// ---- the dialogs

void dialog_box_zero_shifts() {
  std::array<rw::Dialog_t, 8> items;
  rw::set_dialog_item(items[0], label_item("Constant zero shift (z1):", 10, 10, 150));
  rw::set_dialog_item(items[1], field_item(vp.GLB1, 150, 10, 50));
  rw::set_dialog_item(items[2], label_item("Cos(Theta) dependent shift (z2):", 10, 21, 150));
  rw::set_dialog_item(items[3], field_item(vp.GLB8, 150, 21, 50));
  rw::set_dialog_item(items[4], label_item("Sin(Theta) dependent shift (z3):", 10, 32, 150));
  rw::set_dialog_item(items[5], field_item(vp.GLB9, 150, 32, 50));
  rw::set_dialog_item(items[6], button_item(rw::DI_OK, 83, 54, 30));
  rw::set_dialog_item(items[7], button_item(rw::DI_CANCEL, 166, 54, 30));
  if (show_dialog(items, "Enter 2theta zero shift values:", menu_module().fenetre_principale, 0.3f, 0.3f, 300) !=
      rw::IDOK)
    return;
  // Each value is stored as it reads; the first that does not read ends.
  for (auto [field, value] : {std::pair{1, &vp.GLB1}, std::pair{3, &vp.GLB8}, std::pair{5, &vp.GLB9}}) {
    blank_as_zero(items[static_cast<std::size_t>(field)]);
    if (!read_real(items[static_cast<std::size_t>(field)].text, *value)) return;
  }
  // Only constant-wavelength abscissae move, all of them, plotted or not;
  // for other data the terms are the calibration and are only stored.
  if (vp.data_2theta)
    for (int j = 1; j <= last_pattern(); ++j)
      for (int i = 1; i <= points_of(j); ++i)
        vp.X(i, j) = static_cast<float>(static_cast<double>(vp.X(i, j)) - decalage_angulaire(vp.X(i, j)));
  log(value_line("Constant 2theta zero shift:", vp.GLB1));
  log(value_line("Cos(Theta) zero shift:", vp.GLB8));
  log(value_line("Sin(Theta) zero shift:", vp.GLB9));
  dessin();
}

void dialog_box_shifts() {
  std::array<rw::Dialog_t, 6> items;
  if (two_value_dialog(items, "X shift:", vp.shift_x, "Y shift:", vp.shift_y, "Enter X and Y shift values:") !=
      rw::IDOK) {
    // The pseudo-3-D plot then chooses its own steps.
    vp.shift_X_input = vp.shift_Y_input = false;
    return;
  }
  blank_as_zero(items[1]);
  blank_as_zero(items[3]);
  if (!read_real(items[1].text, vp.shift_x) || !read_real(items[3].text, vp.shift_y)) return;
  vp.total_shift_x += vp.shift_x;
  vp.total_shift_y += vp.shift_y;
  if (std::fabs(vp.shift_x) > TINY) {
    shift_calc("X", vp.shift_x);
    vp.shift_X_input = true;
  }
  if (std::fabs(vp.shift_y) > TINY) {
    shift_calc("Y", vp.shift_y);
    vp.shift_Y_input = true;
  }
  log(value_line("X:", vp.shift_x));
  log(value_line("Y:", vp.shift_y));
  dessin();
}

void dialog_box_offsets(int j) {
  std::array<rw::Dialog_t, 6> items;
  if (vp.same_for_all) {
    const int code = two_value_dialog(items, "X offset: ", vp.common_offset_X, "Y offset: ", vp.common_offset_Y,
                                      "Same offset values for all curves:");
    blank_as_zero(items[1]);
    blank_as_zero(items[3]);
    vp.click_on_ok = false;
    if (code != rw::IDOK) return;
    if (!read_real(items[1].text, vp.common_offset_X) || !read_real(items[3].text, vp.common_offset_Y)) return;
    // Every pattern takes the offsets; the plotted ones move, and their
    // totals record it so that a saved plot is rebuilt with them.
    auto give = [](const std::string& axis, double value, Array1<double>& offset, Array1<double>& total) {
      if (std::fabs(value) <= TINY) return;
      for (int k = 1; k <= last_pattern() && k <= offset.size(); ++k) {
        offset(k) = value;
        if (k > vp.trace_pattern.size() || !vp.trace_pattern(k)) continue;
        offset_calc(axis, value, k);
        if (k <= total.size()) total(k) += value;
      }
    };
    give("X", vp.common_offset_X, vp.offset_X, vp.total_offset_X);
    give("Y", vp.common_offset_Y, vp.offset_Y, vp.total_offset_Y);
    log(value_line("X:", vp.common_offset_X));
    log(value_line("Y:", vp.common_offset_Y));
    vp.click_on_ok = true;
    return;
  }
  vp.click_on_ok = false;
  if (j < 1 || j > vp.offset_X.size() || j > vp.total_offset_X.size()) return;
  const std::string title = trimmed(pattern_label(j));
  if (two_value_dialog(items, "X offset: ", vp.offset_X(j), "Y offset: ", vp.offset_Y(j), title) != rw::IDOK) return;
  if (!read_real(items[1].text, vp.offset_X(j)) || !read_real(items[3].text, vp.offset_Y(j))) return;
  vp.total_offset_X(j) += vp.offset_X(j);
  vp.total_offset_Y(j) += vp.offset_Y(j);
  log("     . " + title);
  log(value_line("X:", vp.offset_X(j)));
  log(value_line("Y:", vp.offset_Y(j)));
  vp.click_on_ok = true;
}

}  // namespace vantor
