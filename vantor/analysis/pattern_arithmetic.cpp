// The sum, difference and average of plotted patterns and the
// multiplication of patterns by typed coefficients.
#include "pattern_arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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

// The variance of point i of pattern j: its sigma squared, or the counting
// statistics of its intensity when the pattern has no sigmas (a column of a
// multi-column file, a counter of a multi-detector file).
double variance_of(int i, int j) {
  if (j <= vp.sigma.size() && j <= vp.sigY.columns() && vp.sigma(j) && i <= vp.sigY.rows())
    return static_cast<double>(vp.sigY(i, j)) * vp.sigY(i, j);
  return std::fabs(static_cast<double>(vp.Y(i, j)));
}

void set_sigma(int i, int j, double variance) {
  if (j <= vp.sigY.columns()) vp.sigY(i, j) = std::sqrt(variance);
}

// What pattern b gives at the x of a point of pattern a: its point at that
// x (lo alone, t 0), or the straight line between its two points about it
// (lo and hi, hi at t), or nothing (lo 0) where b has no point on both
// sides of it. The sum, the average and the difference pair their points
// so, whatever the two grids: point i of a always with b at a's x.
struct Partner {
  int lo = 0, hi = 0;
  double t = 0.0;
  double y(int b) const { return (1.0 - t) * vp.Y(lo, b) + (t > 0.0 ? t * vp.Y(hi, b) : 0.0); }
  double variance(int b) const {
    return (1.0 - t) * (1.0 - t) * variance_of(lo, b) + (t > 0.0 ? t * t * variance_of(hi, b) : 0.0);
  }
};

// Two x within a thousandth of b's spacing there are one x (a grid computed
// once by steps, once by products).
constexpr double SAME_X_FRACTION = 1.0e-3;

// The partners in pattern b of the first `count` points of pattern a
// (element i - 1). b's x must run one way (up or down) to be interpolated;
// otherwise only its points at a's x are partners.
std::vector<Partner> partners(int a, int b, int count) {
  const int nb = count_of(b);
  std::vector<Partner> m(static_cast<std::size_t>(count));
  std::vector<double> xb(static_cast<std::size_t>(nb));
  for (int t = 1; t <= nb; ++t) xb[tlvr::zero_based(t)] = vp.X(t, b);
  // Strictly: no neighbours in the other order or at one x.
  const bool up = std::adjacent_find(xb.begin(), xb.end(), std::greater_equal<>()) == xb.end();
  const bool down = !up && std::adjacent_find(xb.begin(), xb.end(), std::less_equal<>()) == xb.end();
  if (down) std::reverse(xb.begin(), xb.end());
  // Point k (from 0) of the ordered x back to its point of b.
  const auto point_of = [&](std::size_t k) { return down ? nb - static_cast<int>(k) : static_cast<int>(k) + 1; };
  // Of x that do not run one way: b's points by x, of one x the first (a
  // point whose x is no number is at no x), looked up by halving.
  std::vector<std::pair<double, int>> by_x;
  if (!up && !down) {
    for (int t = 1; t <= nb; ++t)
      if (!std::isnan(xb[tlvr::zero_based(t)])) by_x.emplace_back(xb[tlvr::zero_based(t)], t);
    std::sort(by_x.begin(), by_x.end());
  }
  const auto spacing = [&](std::size_t k) {
    const double left = k > 0 ? xb[k] - xb[k - 1] : 0.0, right = k + 1 < xb.size() ? xb[k + 1] - xb[k] : 0.0;
    return std::max(left, right);
  };
  for (int i = 1; i <= count; ++i) {
    const double x = vp.X(i, a);
    Partner& p = m[tlvr::zero_based(i)];
    if (!up && !down) {
      const auto at = std::lower_bound(by_x.begin(), by_x.end(), std::pair{x, 0});
      if (at != by_x.end() && at->first == x) p.lo = at->second;
      continue;
    }
    if (xb.empty()) continue;
    const auto above = static_cast<std::size_t>(std::lower_bound(xb.begin(), xb.end(), x) - xb.begin());
    // The nearest point of b, when it stands at a's x.
    for (const std::size_t k : {above, above - 1}) {
      if (k >= xb.size()) continue;
      if (xb[k] == x || std::fabs(xb[k] - x) <= SAME_X_FRACTION * spacing(k)) {
        p.lo = point_of(k);
        break;
      }
    }
    if (p.lo != 0 || above == 0 || above >= xb.size()) continue;
    const std::size_t k = above - 1;
    p.lo = point_of(k);
    p.hi = point_of(k + 1);
    p.t = (x - xb[k]) / (xb[k + 1] - xb[k]);
  }
  return m;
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

// Sum (average: false) or average of the plotted patterns: each point of
// the reference with the point of every other pattern at its x, as the
// difference pairs them; a point of the reference that one of them lacks is
// left out, and the box says how many were. Patterns on other grids are
// never combined index by index. sigma = sqrt(sum sigma^2), divided by the
// number of patterns for the average.
void combine(bool average) {
  const int r = reference_pattern();
  if (r == 0 || !computed_slot_exists()) return;
  const int N = vp.Npat, s = N + 1, n = count_of(r);
  const std::string operation = average ? "Averaged curve" : "Summed curve";
  std::vector<int> counted;
  std::vector<std::vector<Partner>> pairs;
  std::string comment = "Average curve: ";
  for (int j = 1; j <= N; ++j) {
    if (!plotted(j)) continue;
    counted.push_back(j);
    pairs.push_back(partners(r, j, n));
    comment += trimmed(vp.data_file(j).name) + " \\ ";
  }
  if (counted.size() <= 1) return not_identical(operation);
  const auto m = static_cast<long double>(counted.size());
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    long double sum = 0.0L, var = 0.0L;
    bool everywhere = true;
    for (std::size_t c = 0; c < counted.size() && everywhere; ++c) {
      const Partner& t = pairs[c][tlvr::zero_based(i)];
      everywhere = t.lo != 0;
      if (!everywhere) break;
      sum += t.y(counted[c]);
      var += t.variance(counted[c]);
    }
    if (!everywhere) continue;
    ++k;
    vp.X(k, s) = vp.X(i, r);
    vp.Y(k, s) = average ? sum / m : sum;
    set_sigma(k, s, static_cast<double>(average ? var / (m * m) : var));
  }
  if (k == 0) return not_identical(operation);
  vp.sigma(s) = true;
  vp.nombre_de_points(s) = k;
  vp.sup = 1;
  name_computed(average ? "averaged_curve" : "summed_curve");
  if (k < n) {
    vp.info_text = "! " + std::to_string(n - k) + " of the " + std::to_string(n) + " points of " +
                   trimmed(vp.data_file(r).name) + " have no point at the same x in every pattern: the " +
                   (average ? "average" : "sum") + " holds the " + std::to_string(k) + " points that have !";
    vp.info_box = message_box(vp.info_text, "Vantor message: " + operation);
    log(" => WARNING: " + vp.info_text);
  }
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
  difference_of(a, b);
}

void difference_of(int a, int b) {
  if (a < 1 || b < 1 || a > vp.Npat || b > vp.Npat || !computed_slot_exists()) return;
  // Every point of a with b at its x: a point of a where b has none is left
  // out, and the box says how many were.
  const int s = vp.Npat + 1, na = count_of(a);
  const std::vector<Partner> pair = partners(a, b, na);
  int k = 0;
  for (int i = 1; i <= na; ++i) {
    vp.step = i == 1 ? (na >= 2 ? vp.X(2, a) - vp.X(1, a) : 0.0f) : vp.X(i, a) - vp.X(i - 1, a);
    const Partner& m = pair[tlvr::zero_based(i)];
    if (m.lo == 0) continue;
    ++k;
    vp.X(k, s) = vp.X(i, a);
    vp.Y(k, s) = vp.Y(i, a) - m.y(b);
    set_sigma(k, s, variance_of(i, a) + m.variance(b));
  }
  vp.sigma(s) = true;
  if (k == 0) {
    not_identical("Difference curve");
  } else {
    vp.sup = 1;
    vp.nombre_de_points(s) = k;
    name_computed("difference_curve");
    if (k < na) {
      vp.info_text = "! " + std::to_string(na - k) + " of the " + std::to_string(na) + " points of " +
                     trimmed(vp.data_file(a).name) + " have no point of " + trimmed(vp.data_file(b).name) +
                     " at the same x: the difference holds the " + std::to_string(k) + " points that have !";
      vp.info_box = message_box(vp.info_text, "Vantor message: Difference curve");
      log(" => WARNING: " + vp.info_text);
    }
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
  const std::vector<double> kept_x = vp.coef_mult_X.data(), kept_y = vp.coef_mult_Y.data();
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
