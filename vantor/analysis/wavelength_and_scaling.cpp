// Wavelength change, normalisation and the crystallinity rate.
#include "wavelength_and_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

constexpr double PI = 3.141592653589793;

// The stored count is clamped to the rows of X, and an index outside the store gives 0, so loops
// from 1 to the result stay inside the array and callers can take 0 as nothing to do.
int count_of(int j) {
  return j >= 1 && j <= vp.nombre_de_points.size() ? std::clamp(vp.nombre_de_points(j), 0, vp.X.rows()) : 0;
}

void extrema_to_zoom_dialog() {
  calcul_extrema();
  vp.user_zoom_ymin = vp.zoom_Ymin;
  vp.user_zoom_ymax = vp.zoom_Ymax;
}

}  // namespace

// With d unchanged, sin(theta) grows in the ratio new / old wavelength. click_on_ok serves twice:
// as the answer of each wavelength dialog and, on return, as the sign that a pattern was made.
void change_wave_length() {
  vp.click_on_ok = false;
  const int p = vp.num_file_on_screen;
  // The formula holds for 2theta abscissae only.
  if (vp.X_space != 1 || !vp.data_2theta) return;
  if (p < 1 || p > vp.Npat || p > vp.longueur_d_onde.size()) return;
  // A wavelength under 0.1 counts as not given and is asked for first.
  if (vp.longueur_d_onde(p) < 0.1f) {
    select_longueurdonde(p);
    if (!vp.click_on_ok) return;
  }
  // Cleared again because the first dialog may have left it true, and the early return below would
  // then report success.
  vp.click_on_ok = false;
  const int q = vp.Npat + 1;
  if (vp.Npat >= vp.MaxCourbes || q > vp.X.columns() || q > vp.longueur_d_onde.size() ||
      q > vp.data_file.size())
    return;
  select_longueurdonde(q);
  if (!vp.click_on_ok) return;
  const double old_wl = vp.longueur_d_onde(p), new_wl = vp.longueur_d_onde(q);
  const std::string path = trimmed(vp.data_file(p).path);
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot counts as the start of an extension only after the last slash: "a/b.dat" gives
  // "a/b.NWL", but "run.1/b" gives "run.1/b.NWL".
  const std::string name =
      (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot)) +
      ".NWL";
  // An existing file of that name is overwritten. Opening it before the loop means a failure
  // leaves Npat and the stored points as they were.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) {
    vp.click_on_ok = false;
    vp.info_box = message_box("! " + name + " cannot be written !", "Vantor message: ");
    return;
  }
  out << "! Powder Diffraction Pattern calculated from : " << path << "\n";
  out << "! Old wavelength: " << fio::fmt("(F10.5)", static_cast<float>(old_wl)) << " \xC5\n";
  out << "! New wavelength: " << fio::fmt("(F10.5)", static_cast<float>(new_wl)) << " \xC5\n";
  int k = 0;
  const int n = count_of(p);
  for (int i = 1; i <= n; ++i) {
    // X holds 2theta in degrees, so PI / 360 gives theta in radians. From 1.0 to 1.5, 2theta = 60
    // gives 0.5 * 1.5 = 0.75, hence 97.18 degrees.
    const double s = std::sin(vp.X(i, p) * PI / 360.0) * new_wl / old_wl;
    // The reflection has no angle at the new wavelength: 2theta = 120 in the same example gives
    // 1.299. Skipping it also keeps the square root below above zero; k counts only the kept
    // points, so the new pattern has no gaps.
    if (s * s >= 1.0) continue;
    const float angle = static_cast<float>(2.0 * std::atan(s / std::sqrt(1.0 - s * s)) * 180.0 / PI);
    ++k;
    vp.X(k, q) = angle;
    vp.Y(k, q) = vp.Y(i, p);
    if (q <= vp.sigY.columns()) vp.sigY(k, q) = 0.0f;
    out << fio::fmt("(2F15.5)", angle, vp.Y(i, p)) << "\n";
  }
  out.close();
  vp.nombre_de_points(q) = k;
  if (q <= vp.sigma.size()) vp.sigma(q) = false;
  vp.data_file(q).name = "new_wave_length";
  vp.data_file(q).format = 1;
  vp.Npat = q;
  // Slot q was the first place after Npat, where the extra patterns counted by sup begin, so these
  // are given up.
  vp.sup = 0;
  vp.nb_pattern_to_plot = vp.Npat;
  vp.info_text = name + " has been created ";
  vp.info_box = message_box(trimmed(vp.info_text), "Vantor message: ");
  vp.click_on_ok = true;
}

void data_normalization() {
  float rate = 100.0f;
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Enter normalization rate: [100]:", .x = 10,
                                 .y = 10, .width = 150, .font = vp.bold_font});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = field_value(rate), .x = 40, .y = 22, .width = 60});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 20, .y = 43, .width = 40});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 80, .y = 43, .width = 40});
  const int code = show_dialog(items, "", menu_module().fenetre_principale, 0.3f, 0.3f, 150);
  vp.click_on_ok = false;
  if (code != rw::IDOK) {
    extrema_to_zoom_dialog();
    return;
  }
  if (trimmed(items[1].text).empty()) items[1].text = "1.";
  if (!read_real(items[1].text, rate)) return;
  if (rate < vp.eps) rate = 100.0f;
  const int last = std::min({vp.Npat + vp.sup, vp.trace_pattern.size(), vp.Y.columns()});
  for (int j = 1; j <= last; ++j) {
    const int n = count_of(j);
    if (!vp.trace_pattern(j) || n == 0) continue;
    // Starting from the first point rather than 0 lets a pattern with only negative intensities
    // show a negative maximum and be skipped.
    double top = vp.Y(1, j);
    for (int i = 2; i <= n; ++i) top = std::max(top, vp.Y(i, j));
    // A largest intensity at or below zero would turn the pattern over.
    if (!(top > 0.0)) continue;
    // For a rate of 100 and a maximum of 2500 the factor is 0.04.
    scale_y_values(j, static_cast<double>(rate) / top);
    // The highest point takes the rate exactly.
    for (int i = 1; i <= n; ++i)
      if (vp.Y(i, j) > rate) vp.Y(i, j) = rate;
  }
  if (vp.log_file) write_log_file(trimmed(std::string(10, ' ') + " ===> normalization_rate: " + fio::fmt("(F10.4)", rate)));
  vp.click_on_ok = true;
  extrema_to_zoom_dialog();
}

// Only sets the selection mode and redraws; the rate itself is worked out by crystallinity_rate(),
// which clears calcul_crystallinity_rate once it succeeds.
void crystallinity_procedure() {
  vp.select_points = vp.quendo_calcul = vp.integration = false;
  vp.calcul_crystallinity_rate = vp.create_Background = true;
  vp.selected_points_number = vp.quendo_selected_point = 0;
  new_status();
  dessin();
  vp.peak_search = false;
  vp.auto_background_search = false;
  vp.background_search = true;
  if (vp.log_file) write_log_file("   . background points selection");
}

// Pattern Npat supplies the background points and pattern 1 the data; at least two background
// points are needed to form a segment.
bool crystallinity_rate() {
  const int b = vp.Npat, nd = count_of(1), nb = count_of(b);
  if (b < 1 || nd == 0 || nb < 2) return false;
  std::vector<std::pair<float, float>> bg;
  for (int m = 1; m <= nb; ++m) bg.emplace_back(vp.X(m, b), vp.Y(m, b));
  // Points may come in any order; sorting this copy by abscissa makes neighbours the ends of a
  // segment and leaves the pattern itself untouched.
  std::stable_sort(bg.begin(), bg.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  // T sums the intensities and A the background under the same points, without step widths.
  long double T = 0.0L, A = 0.0L;
  for (int i = 1; i <= nd; ++i) {
    const double x = vp.X(i, 1);
    for (std::size_t m = 0; m + 1 < bg.size(); ++m) {
      const auto [u0, v0] = bg[m];
      const auto [u1, v1] = bg[m + 1];
      // Both bounds are strict, so two background points at the same abscissa enclose nothing and
      // u1 - u0 is never zero in the division. A data point exactly on a background abscissa
      // enters neither sum.
      if (!(u0 < x && x < u1)) continue;
      T += vp.Y(i, 1);
      // Linear interpolation: between (10, 20) and (20, 40), x = 15 adds 30 to A. If its intensity
      // is 100 and it is the only point, the rate is 1 - 30 / 100 = 0.70, a fraction and not a
      // percentage.
      A += v0 + (static_cast<long double>(x) - u0) * (v1 - v0) / (u1 - u0);
      break;
    }
  }
  // Leaves calcul_crystallinity_rate set, as the earlier false return does, so the selection mode
  // stays on.
  if (T == 0.0L) return false;
  const float R = static_cast<float>(1.0L - A / T);
  vp.info_text = " > Estimated crystallinity rate of polymer: " + fio::fmt("(F6.2)", R);
  vp.info_box = message_box(trimmed(vp.info_text), "Vantor message: ");
  if (vp.background_points_window != 0 && rw::window_exists(vp.background_points_window)) {
    rw::write_scroll_line(vp.background_points_window, "");
    rw::write_scroll_line(vp.background_points_window, trimmed(vp.info_text));
  }
  vp.calcul_crystallinity_rate = false;
  dessin();
  return true;
}

}  // namespace vantor
