// The linear fit of a microstructure plot.
#include "microstructure_linear_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "linear_fit_points.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"
#include "fit_drivers.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
using tlvr::at1;

// Point i takes part in the fit (a point without an entry does).
bool chosen(int i) { return i > vp.fit_point.size() || vp.fit_point(i); }

// The window of the results, made at its first use.
int result_window() {
  // A stored number whose window no longer exists counts as none, so results asked for after the
  // window was closed get a new one.
  if (vp.linear_fit_window == 0 || !rw::window_exists(vp.linear_fit_window))
    vp.linear_fit_window = detail::fitting_window("", 0.5f, 0.05f, 0.45f, 0.4f);
  return vp.linear_fit_window;
}

// Writes to the stored number without testing it, so window_head must have run first.
void line(const std::string& text) { detail::window_line(vp.linear_fit_window, text); }

void window_head() {
  result_window();
  line("");
  line(" Microstructural data: linear fit");
  line(" --------------------------------");
  line("");
  line("    Data file: " + trimmed(vp.current_file_name));
  line("");
}

void bring_to_front() {
  if (vp.linear_fit_window != 0 && rw::window_exists(vp.linear_fit_window)) rw::set_foreground(vp.linear_fit_window);
}

}  // namespace

// Two passes: the first sums the weights, x and y to find the weighted mean of x, the second sums
// about that mean. For the points (0,1), (1,3), (2,5) unweighted: sx = 3, sy = 9, ss = 3, mean 1;
// the offsets -1, 0, 1 give st2 = 2 and sty = 4, so the slope is 2 and the intercept (9 - 3*2)/3 =
// 1. The sums are kept in double and narrowed to float only at the end.
int line_fit(std::span<const float> x, std::span<const float> y, std::span<const float> sig, int n, int mwt,
             float& a, float& b, float& siga, float& sigb, float& chi2) {
  a = b = siga = sigb = chi2 = 0.0f;
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size())});
  // A sig with fewer than n values gives an unweighted fit, even when mwt asks for weights.
  const bool weighted = mwt != 0 && static_cast<int>(sig.size()) >= n;
  // Weight of point i: 1 unweighted, 1/sig^2 weighted (a point without a
  // positive sigma counts for nothing).
  auto weight = [&](int i) -> double {
    if (!weighted) return 1.0;
    const double s = at1(sig, i);
    return s > 0.0 ? 1.0 / (s * s) : 0.0;
  };
  int m = 0;
  double sx = 0, sy = 0, ss = 0;
  for (int i = 1; i <= n; ++i) {
    if (!chosen(i)) continue;
    const double w = weight(i);
    // Leaving these points out of m keeps the tests on m below about points that really carry the
    // line.
    if (w <= 0.0) continue;
    ++m;
    sx += w * at1(x, i);
    sy += w * at1(y, i);
    ss += w;
  }
  // This also keeps ss from being zero in the division that follows; the results stay at the zeros
  // set on entry.
  if (m < 2) return m;
  const double sxoss = sx / ss;
  double st2 = 0, sty = 0;
  for (int i = 1; i <= n; ++i) {
    if (!chosen(i) || weight(i) <= 0.0) continue;
    // t carries the square root of the weight, so t*t holds the whole weight; the sum with y needs
    // the second root for the same reason.
    const double t = (at1(x, i) - sxoss) * std::sqrt(weight(i));
    st2 += t * t;
    sty += t * at1(y, i) * std::sqrt(weight(i));
  }
  // All points at one abscissa: no line through them has a slope.
  if (!(st2 > 0.0)) return 0;
  const double slope = sty / st2;
  const double intercept = (sy - sx * slope) / ss;
  // The variance of the intercept is 1/ss + mean^2/st2, here with 1/ss taken out. In the example
  // above, 1/3 + 1/2 = 0.833.
  double sa = std::sqrt((1.0 + sx * sx / (ss * st2)) / ss);
  double sb = std::sqrt(1.0 / st2);
  double c2 = 0;
  for (int i = 1; i <= n; ++i) {
    if (!chosen(i) || weight(i) <= 0.0) continue;
    const double r = at1(y, i) - intercept - slope * at1(x, i);
    c2 += weight(i) * r * r;
  }
  // With unit weights, sa and sb so far stand for a deviation of 1 in y, so they need the scale of
  // the real scatter.
  if (!weighted) {
    // The deviations from the scatter of the points about the line; two
    // points leave none (the line is exact).
    const double sigdat = m > 2 ? std::sqrt(c2 / (m - 2)) : 0.0;
    sa *= sigdat;
    sb *= sigdat;
  } else if (m < 3) {
    sa = sb = 0.0;
  }
  a = static_cast<float>(intercept);
  b = static_cast<float>(slope);
  siga = static_cast<float>(sa);
  sigb = static_cast<float>(sb);
  chi2 = static_cast<float>(c2);
  return m;
}

// The window's letters are the reverse of those in line_fit: there a is the intercept, here a is
// the slope.
void affichage_info_linear_fit(float intercept, float slope, float chi2) {
  window_head();
  line("      y = a.x + b");
  line("");
  line(fio::fmt("(A,F10.5)", "      a = ", slope));
  line(fio::fmt("(A,F10.5)", "      b = ", intercept));
  line("");
  line(fio::fmt("(A,F10.6)", "   Chi2 = ", chi2));
  line("");
  // Dividing the relation printed below by d_star**2 gives the plotted line: the slope is 1/size
  // and the intercept strain**2/4. A slope of 2 prints a size of 500.00, an intercept of 4 a
  // strain of 4.00 E-04.
  if (vp.ASS_plot) {
    line(" Apparent size and apparent strains are calculated from the Halder-Wagner approximation:");
    line(" beta_f_star**2 = beta_f_star/app_size + 0.25*(app_strain*d_star)**2");
    line("");
    // The test keeps zero and negative slopes from the division; the one on the intercept does the
    // same for the square root.
    if (slope < vp.eps)
      line(" ===> Apparent size is not calculated: no size broadening");
    else
      line(fio::fmt("(A,F8.2)", " ===> Apparent size (A) = 1000./a   : ", 1000.0f / slope));
    if (intercept < vp.eps)
      line(" ===> Apparent strain   = 2.sqrt(b) : not calculated !");
    else
      line(fio::fmt("(A,F8.2,A)", " ===> Apparent strain   = 2.sqrt(b) : ", 2.0f * std::sqrt(intercept), " E-04"));
    line("");
  }
  bring_to_front();
}

void linear_fit() {
  if (vp.Npat < 1) return;
  const int c = vp.num_file_on_screen;
  if (c < 1 || c > vp.Npat || c > vp.nombre_de_points.size()) return;
  const int n = std::clamp(vp.nombre_de_points(c), 0, vp.X.rows());
  if (n < 1) return;

  bool fit_all = false;
  fit_all_points_dialog_box(fit_all);
  if (fit_all) {
    if (vp.fit_point.size() < n) vp.fit_point.data().resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) vp.fit_point(i) = true;
  } else {
    fit_points_dialog_box();
  }

  std::vector<float> xx(static_cast<std::size_t>(n)), yy(static_cast<std::size_t>(n)),
      sig_yy(static_cast<std::size_t>(n), 0.0f);
  for (int i = 1; i <= n; ++i) {
    at1(xx, i) = vp.X(i, c);
    at1(yy, i) = vp.Y(i, c);
  }
  float a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0;
  int used = 0;
  for (int i = 1; i <= n; ++i) used += chosen(i) ? 1 : 0;
  // With mwt 0 the zero sigmas are never read; with weights asked for they would rule out each
  // point.
  const int fitted = used >= 2 ? line_fit(xx, yy, sig_yy, n, 0, a, b, siga, sigb, chi2) : used;
  if (fitted < 2) {
    // No line: said in the window, the plot left as it is.
    window_head();
    line(used < 2 ? " ! At least two chosen points are needed for a linear fit: no fit made !"
                  : " ! The chosen points share one abscissa: no line can be fitted !");
    line("");
    bring_to_front();
    return;
  }
  affichage_info_linear_fit(a, b, chi2);

  // The fitted line, one supplementary curve after the loaded ones: from
  // x = 0 through every point of the curve, chosen or not, in ascending x.
  const int f = vp.Npat + 1;
  if (f > vp.MaxCourbes || f > vp.X.columns()) return;  // no slot left: the window alone
  // Npat is not raised, so a later fit with the same patterns loaded overwrites this slot.
  vp.sup = 1;
  std::vector<float> lx(static_cast<std::size_t>(n) + 1), ly(static_cast<std::size_t>(n) + 1);
  at1(lx, 1) = 0.0f;
  at1(ly, 1) = a;
  for (int i = 1; i <= n; ++i) {
    at1(lx, i + 1) = vp.X(i, c);
    at1(ly, i + 1) = b * vp.X(i, c) + a;
  }
  std::vector<int> order;
  // The order holds indices into lx and ly, so each y stays with its x.
  tlvr::math_general::sort_r(lx, n + 1, order);
  // When the curve already fills the rows of X, the point of largest x is dropped.
  const int points = std::min(n + 1, vp.X.rows());
  for (int i = 1; i <= points; ++i) {
    vp.X(i, f) = at1(lx, at1(order, i));
    vp.Y(i, f) = at1(ly, at1(order, i));
  }
  vp.nombre_de_points(f) = points;

  Pattern_Features_Type& style = vp.pattern(f);
  style.color = 255;
  style.marker = vp.set_pattern.size() >= 4 ? vp.set_pattern(4).marker : 0;
  style.size = 0.0f;
  style.style = 1;
  style.pen_width = vp.pattern(c).pen_width;
  vp.trace_pattern(f) = true;
  vp.data_file(f).name = "linear fit";
  vp.data_file(f).path.clear();
  vp.plot_linear_fit = true;
  // Done after the pen width was copied, so the line keeps the width the curve had before this.
  if (c <= vp.MIC_pattern.size()) vp.pattern(c) = vp.MIC_pattern(c);

  vp.first_file = 1;
  vp.last_file = vp.Npat + vp.sup;
  const int window = menu_module().fenetre_principale;
  // Returning before the paint is started leaves none open; the line is then stored but not drawn.
  if (window == 0 || !rw::window_exists(window)) return;
  rw::Paint paint;
  rw::restart_autopaint(window, paint);
  trace_des_points(paint);
  rw::end_autopaint(paint);
}

}  // namespace vantor
