// The sum, difference and average of plotted patterns and the
// multiplication of patterns by typed coefficients.
#include "pattern_arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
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

void log(const std::string& text) {
  if (vp.log_file) write_log_file(trimmed(text));
}

// The slot of the computed pattern exists in every array.
bool computed_slot_exists() {
  const int s = vp.Npat + 1;
  return vp.Npat >= 0 && s <= vp.X.columns() && s <= vp.Y.columns() &&
         s <= vp.nombre_de_points.size() && s <= vp.sigma.size() && s <= vp.data_file.size();
}

bool plotted(int j) { return j >= 1 && j <= vp.trace_pattern.size() && vp.trace_pattern(j); }

int count_of(int j) { return std::clamp(vp.nombre_de_points(j), 0, vp.X.rows()); }

bool carries_sigmas(int j) {
  return vp.sigma_arrays && j <= vp.sigma.size() && j <= vp.sigY.columns() && vp.sigma(j);
}

// Sigmas are stored only when the option keeps them (one column otherwise).
void set_sigma(int i, int j, float value) {
  if (j <= vp.sigY.columns()) vp.sigY(i, j) = value;
}

// The first plotted loaded pattern, 0 when none is plotted.
int reference_pattern() {
  for (int j = 1; j <= vp.Npat; ++j)
    if (plotted(j)) return j;
  return 0;
}

void not_identical(const std::string& operation) {
  vp.info_box = message_box("! X values are not identical !", "Vantor message: " + operation);
  log(" => WARNING: X values are not identical !");
  if (vp.log_file) write_log_file(" ");
  vp.sup = 0;
}

void name_computed(const std::string& name) { vp.data_file(vp.Npat + 1).name = name; }

// Sum (average: false) or average of the plotted patterns of the reference's
// point count.
void combine(bool average) {
  const int r = reference_pattern();
  if (r == 0 || !computed_slot_exists()) return;
  const int N = vp.Npat, s = N + 1, n = count_of(r);
  std::vector<long double> sum(static_cast<std::size_t>(n), 0.0L), var(static_cast<std::size_t>(n), 0.0L);
  int counted = 0, with_sigmas = 0;
  std::string comment = "Average curve: ";
  for (int j = 1; j <= N; ++j) {
    if (!plotted(j) || vp.nombre_de_points(j) != vp.nombre_de_points(r)) continue;
    ++counted;
    const bool sig = carries_sigmas(j);
    if (sig) ++with_sigmas;
    comment += trimmed(vp.data_file(j).name) + " \\ ";
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      if (!average && !(std::fabs(vp.X(i, j) - vp.X(i, r)) < 0.005f)) continue;
      sum[k] += vp.Y(i, j);
      if (sig) var[k] += static_cast<long double>(vp.sigY(i, j)) * vp.sigY(i, j);
    }
  }
  if (counted <= 1) {
    not_identical(average ? "Averaged curve" : "Summed curve");
    return;
  }
  // The average keeps sigmas when every pattern it averaged carries them.
  const bool sigmas = vp.sigma_arrays && (average ? with_sigmas == counted : with_sigmas > 0);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    vp.X(i, s) = vp.X(i, r);
    vp.Y(i, s) = static_cast<float>(average ? sum[k] / counted : sum[k]);
    set_sigma(i, s, sigmas ? static_cast<float>(std::sqrt(var[k]) / (average ? counted : 1)) : 0.0f);
  }
  vp.sigma(s) = sigmas;
  vp.nombre_de_points(s) = n;
  vp.sup = 1;
  name_computed(average ? "averaged_curve" : "summed_curve");
  if (average) {
    vp.sup_comment = comment.substr(0, 128);
    log(std::string(10, ' ') + vp.sup_comment);
  }
}

// The difference dialog: false on Cancel; `swap` when the second order is
// chosen, whose label becomes sup_comment.
bool difference_order(int a, int b, bool& swap) {
  const std::string first = (trimmed(vp.data_file(a).name) + " - " + trimmed(vp.data_file(b).name)).substr(0, 64);
  const std::string second = (trimmed(vp.data_file(b).name) + " - " + trimmed(vp.data_file(a).name)).substr(0, 64);
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_RADIO, .label = first, .value = 1, .x = 10, .y = 10, .width = 180});
  rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = second, .value = 0, .x = 10, .y = 21, .width = 180});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 40, .y = 43, .width = 40});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 100, .y = 43, .width = 40});
  const int code = show_dialog(items, "- Difference curve -", menu_module().fenetre_principale, 0.3f, 0.3f, 200);
  vp.sup = 0;
  if (code != rw::IDOK) return false;
  swap = items[1].value == 1;
  vp.sup_comment = swap ? second : first;
  return true;
}

}  // namespace

void addition() { combine(false); }

void moyenne() { combine(true); }

void soustraction(const std::string& mode) {
  int a = 0, b = 0;
  for (int j = 1; j <= vp.Npat; ++j) {
    if (!plotted(j)) continue;
    if (a == 0) a = j;
    else if (b == 0) b = j;
  }
  if (a == 0 || b == 0 || !computed_slot_exists()) return;
  if (mode != "CMD") {
    bool swap = false;
    if (!difference_order(a, b, swap)) return;
    if (swap) std::swap(a, b);
  }
  const int s = vp.Npat + 1, na = count_of(a), nb = count_of(b), nmin = std::min(na, nb);
  const bool sigmas = carries_sigmas(a) && carries_sigmas(b);
  int k = 0, last = 0;
  for (int i = 1; i <= nmin; ++i) {
    const float local = i == 1 ? (na >= 2 ? vp.X(2, a) - vp.X(1, a) : 0.0f) : vp.X(i, a) - vp.X(i - 1, a);
    vp.step = local;
    const float tolerance = std::fabs(0.25f * local);
    const float x = vp.X(i, a);
    int m = 0;
    if (std::fabs(x - vp.X(i, b)) < tolerance) {
      m = i;
    } else {
      for (int t = last + 1; t <= nb; ++t)
        if (std::fabs(x - vp.X(t, b)) < tolerance) {
          m = t;
          break;
        }
    }
    if (m == 0) continue;
    last = m;
    ++k;
    vp.X(k, s) = m == i ? x : vp.X(m, b);
    vp.Y(k, s) = static_cast<float>(static_cast<double>(vp.Y(i, a)) - vp.Y(m, b));
    set_sigma(k, s,
              sigmas ? static_cast<float>(std::sqrt(static_cast<double>(vp.sigY(i, a)) * vp.sigY(i, a) +
                                                    static_cast<double>(vp.sigY(m, b)) * vp.sigY(m, b)))
                     : 0.0f);
  }
  vp.sigma(s) = sigmas;
  if (k == 0) {
    not_identical("Difference curve");
  } else {
    vp.sup = 1;
    vp.nombre_de_points(s) = k;
    name_computed("difference_curve");
  }
  log(std::string(10, ' ') + vp.sup_comment);
}

bool enter_coef(int j) {
  std::array<rw::Dialog_t, 6> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "X multiplying coefficient:", .x = 10, .y = 10,
                                 .width = 120, .font = vp.bold_font});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = field_value(vp.coef_mult_X(j)), .x = 10, .y = 20,
                                 .width = 60});
  rw::set_dialog_item(items[2], {.kind = rw::DI_STATIC, .label = "Y multiplying coefficient:", .x = 10, .y = 32,
                                 .width = 120, .font = vp.bold_font});
  rw::set_dialog_item(items[3], {.kind = rw::DI_EDIT, .text = field_value(vp.coef_mult_Y(j)), .x = 10, .y = 42,
                                 .width = 60});
  rw::set_dialog_item(items[4], {.kind = rw::DI_OK, .label = "OK", .x = 20, .y = 60, .width = 40});
  rw::set_dialog_item(items[5], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 80, .y = 60, .width = 40});
  const std::string title = fio::fmt("(I3)", j) + "- " + trimmed(vp.data_file(j).name);
  vp.click_on_ok = show_dialog(items, title, menu_module().fenetre_principale, 0.3f, 0.3f, 150) == rw::IDOK;
  if (!vp.click_on_ok) return false;
  float cx = 1.0f, cy = 1.0f;
  for (int f : {1, 3})
    if (trimmed(items[static_cast<std::size_t>(f)].text).empty()) items[static_cast<std::size_t>(f)].text = "1.";
  if (!read_real(items[1].text, cx) || !read_real(items[3].text, cy)) return false;
  vp.coef_mult_X(j) = cx < vp.eps ? 1.0f : cx;
  vp.coef_mult_Y(j) = cy < vp.eps ? 1.0f : cy;
  return true;
}

void multiply_plotted_patterns() {
  vp.click_on_ok = false;
  std::vector<int> took;
  // The coefficients as they stand, put back when a dialog is cancelled so
  // that a Cancel leaves every pattern as it was.
  const std::vector<float> kept_x = vp.coef_mult_X.data(), kept_y = vp.coef_mult_Y.data();
  const int last = std::min({vp.Npat + vp.sup, vp.X.columns(), vp.trace_pattern.size(), vp.coef_mult_X.size()});
  for (int j = 1; j <= last; ++j) {
    if (!plotted(j)) continue;
    const bool read = enter_coef(j);
    if (!vp.click_on_ok) {
      vp.coef_mult_X.data() = kept_x;
      vp.coef_mult_Y.data() = kept_y;
      return;
    }
    if (read) took.push_back(j);
  }
  if (!vp.click_on_ok) return;
  for (const int j : took) {
    const float cx = vp.coef_mult_X(j), cy = vp.coef_mult_Y(j);
    for (int i = 1; i <= count_of(j); ++i) vp.X(i, j) *= cx;
    scale_y_values(j, cy);
    vp.total_coef_mult_X(j) *= cx;
    vp.total_coef_mult_Y(j) *= cy;
    log(std::string(10, ' ') + fio::fmt("(I3,2F8.4)", j, cx, cy));
  }
  dessin();
}

}  // namespace vantor
