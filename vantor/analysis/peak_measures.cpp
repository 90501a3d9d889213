// The centroid of the peak in the plot window and the integration between
// two picked limits.
#include "peak_measures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "command_dispatcher.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Colours are packed with red in the lowest byte and green in the next: 65280 is 255 * 256, full
// green, and 32768 is 128 * 256, a darker one.
constexpr int RED = 255, PURE_GREEN = 65280, GREEN = 32768;

// Kept from one integration to the next; while it is empty, calcul_integration writes no file.
std::string results_file;

// One row of a result window; colour 0 is black, so only the headings need to name one.
struct Line {
  std::string text;
  int colour = 0;
};

// A text window in place of `window`: the lines written in their colours,
// each also logged.
void show_lines(int& window, const std::string& title, float x, float y, float width, float height,
                const std::vector<Line>& lines) {
  // The handle can outlive its window, hence the existence test before destroying it. The new
  // handle goes back through the reference, so the next call replaces this window instead of
  // adding one.
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = rw::create_window(kit_text(title), rw::DRAW_WINDOW, x, y, width, height, 0, rw::load_icon("vantor_icon"));
  rw::Paint paint;
  rw::start_autopaint(window, paint);
  // Rows are placed as fractions of the window height, starting at 0. Dividing by one more than
  // the number of rows keeps the last one off the lower edge: 12 rows give a step of 1/13 and put
  // the last at 11/13.
  const float step = 1.0f / static_cast<float>(lines.size() + 1);
  for (std::size_t k = 0; k < lines.size(); ++k)
    rw::write_text(paint, kit_text(lines[k].text), 0.02f, step * static_cast<float>(k), lines[k].colour);
  rw::end_autopaint(paint);
  if (vp.log_file)
    for (const Line& l : lines) write_log_file(trimmed(l.text));
}

// The number of points that can be read from pattern p, held within the rows of the store. A
// pattern without a slot gives 0, which makes both measures return before they read a point.
int current_count(int p) {
  if (p < 1 || p > vp.nombre_de_points.size() || p > vp.X.columns()) return 0;
  return std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
}

}  // namespace

// Works in two passes: the first sums net intensities for the centroid, the second takes the
// spread about that centroid for the width. Every early return comes before the first drawing
// call, so a rejected range leaves the surface and the previous text window as they were.
void calcul_centroide(rw::Paint& surface) {
  const int p = vp.num_file_on_screen, n = current_count(p);
  int i1 = 0, i2 = 0;
  for (int i = 1; i <= n; ++i) {
    const double x = vp.X(i, p);
    if (vp.first_X <= x && x <= vp.last_X) {
      // Points count from 1, so 0 can stand for "none found yet".
      if (i1 == 0) i1 = i;
      i2 = i;
    }
  }
  if (i1 == 0 || i2 - i1 + 1 < 3) return;
  auto x = [&](int i) { return static_cast<double>(vp.X(i, p)); };
  auto y = [&](int i) { return static_cast<double>(vp.Y(i, p)); };
  // The search starts just above zero, so a range without a positive intensity leaves has_max
  // false, and x_max must then not be used. Among equal maxima the first one wins.
  float y_max = 1.0e-9f, x_max = 0.0f;
  bool has_max = false;
  for (int i = i1; i <= i2; ++i)
    if (vp.Y(i, p) > y_max) y_max = vp.Y(i, p), x_max = vp.X(i, p), has_max = true;
  // With exactly three points both means use the same points; the length test above keeps i1 + 2
  // and i2 - 2 inside the range.
  const double yl = (y(i1) + y(i1 + 1) + y(i1 + 2)) / 3.0, yr = (y(i2 - 2) + y(i2 - 1) + y(i2)) / 3.0;
  // A range at one abscissa has a flat background at the mean of its ends.
  const double a = x(i1) != x(i2) ? (yl - yr) / (x(i1) - x(i2)) : 0.0;
  const double b = x(i1) != x(i2) ? yl - a * x(i1) : 0.5 * (yl + yr);
  auto bg = [&](double t) { return a * t + b; };
  // W and WX give the centroid as WX / W; spread sums the absolute net values and is the scale
  // against which W is judged to be zero.
  long double W = 0.0L, WX = 0.0L, S = 0.0L, spread = 0.0L;
  for (int i = i1; i <= i2; ++i) {
    const double u = y(i) - bg(x(i));
    W += u;
    WX += u * x(i);
    spread += std::fabs(u);
    if (y(i) > bg(x(i))) S += y(i);
  }
  // A net sum of zero, to the rounding of single-precision data (three
  // points always: both end means are the mean of all three), measures
  // nothing.
  if (std::fabs(W) <= 1.0e-6L * spread) return;
  const double xc = static_cast<double>(static_cast<float>(WX / W));
  // The net intensity at the centroid, interpolated between the first point
  // past it and its predecessor (never before the first point of the range).
  auto u = [&](int i) { return y(i) - bg(x(i)); };
  double ic = 0.0;
  for (int i = i1; i <= i2; ++i) {
    // With X_space 3 the abscissas are taken to run downwards, so "past the centroid" means at or
    // below it.
    const bool past = vp.X_space == 3 ? x(i) <= xc : x(i) >= xc;
    if (!past) continue;
    // Nets of 20 at x = 10.0 and 40 at 10.1 give 30 for a centroid at 10.05. The first point has
    // no predecessor in the range, and two points at one abscissa would divide by zero, so both
    // cases take the point's own net value.
    ic = i == i1 || x(i) == x(i - 1) ? u(i)
                                     : u(i - 1) + (xc - x(i - 1)) * (u(i) - u(i - 1)) / (x(i) - x(i - 1));
    break;
  }
  long double M2 = 0.0L;
  for (int i = i1; i <= i2; ++i) M2 += u(i) * (x(i) - xc) * (x(i) - xc);
  // Points below the background have negative net values and can make M2 / W negative; the
  // absolute value keeps the square root defined.
  const double sigma = std::sqrt(std::fabs(static_cast<double>(M2 / W)));
  // The factor is the Gaussian ratio of full width at half maximum to sigma, about 2.3548: a sigma
  // of 0.1 gives 0.2355.
  const float fwhm = static_cast<float>(2.0 * std::sqrt(2.0 * std::log(2.0)) * sigma);
  const float Ic = static_cast<float>(ic), Sf = static_cast<float>(S), bmax = static_cast<float>(bg(x_max));
  const float bxc = static_cast<float>(bg(xc));

  // The drawing: the maximum in green, the background line, the centroid and
  // the half-height width in red.
  if (has_max) {
    rw::new_pen(surface, PURE_GREEN);
    rw::draw_line(surface, window_x(x_max), window_y(bmax), window_x(x_max), window_y(y_max));
  }
  rw::new_pen(surface, RED);
  rw::draw_line(surface, window_x(vp.X(i1, p)), window_y(static_cast<float>(yl)), window_x(vp.X(i2, p)),
                window_y(static_cast<float>(yr)));
  rw::draw_line(surface, window_x(static_cast<float>(xc)), window_y(bxc), window_x(static_cast<float>(xc)),
                window_y(bxc + Ic));
  // Half height is counted from the background, not from zero: a background of 100 and a net
  // intensity of 50 put the width bar at 125.
  const float half = bxc + Ic / 2.0f;
  rw::draw_line(surface, window_x(static_cast<float>(xc) - fwhm / 2.0f), window_y(half),
                window_x(static_cast<float>(xc) + fwhm / 2.0f), window_y(half));

  auto position = [](float v) { return fio::fmt("(F10.4)", v); };
  auto intensity = [](float v) { return fio::fmt("(F10.0)", v); };
  std::vector<Line> lines = {{""},
                             {"=> CENTROID:", RED},
                             {"   . position             = " + position(static_cast<float>(xc))},
                             {"   . intensity            = " + intensity(Ic)},
                             {"   . integrated intensity = " + intensity(Sf)},
                             {"   . estimated FWHM       = " + position(fwhm)},
                             {""},
                             {"=> MAX. INTENSITY:", GREEN}};
  // Without an intensity above 1.0e-9 the maximum has no point to report.
  lines.push_back({"   . position   = " + (has_max ? position(x_max) : "")});
  lines.push_back({"   . intensity  = " + (has_max ? intensity(y_max) : "")});
  lines.push_back({"   . background = " + (has_max ? intensity(bmax) : "")});
  lines.push_back({"   . Int. - BG  = " + (has_max ? intensity(y_max - bmax) : "")});
  for (Line& l : lines) l.text = l.text.substr(0, 80);
  const std::string title = p <= vp.data_file.size() ? trimmed(vp.data_file(p).path).substr(0, 256) : "";
  show_lines(vp.centroide_window, title, 0.5f, 0.0f, 0.5f, 0.3f, lines);
}

void set_integration_results_file(const std::string& name) { results_file = name; }

// The limits are references, so the caller also gets them back in increasing order. Nothing is
// shaded, listed or written when they fall outside the pattern or the slot after the last pattern
// does not exist.
void calcul_integration(int& i1, int& i2) {
  if (i1 > i2) std::swap(i1, i2);
  const int p = vp.num_file_on_screen, n = current_count(p), s = vp.Npat + 1;
  if (i1 < 1 || i2 > n || s > vp.X.columns()) return;
  auto x = [&](int i) { return static_cast<double>(vp.X(i, p)); };
  auto y = [&](int i) { return static_cast<double>(vp.Y(i, p)); };
  // The limit points in increasing x, each with its own level.
  double xb1 = vp.X(1, s), yb1 = vp.Y(1, s), xb2 = vp.X(2, s), yb2 = vp.Y(2, s);
  // Each level must move with its abscissa, or the background would slope the wrong way.
  if (xb2 < xb1) std::swap(xb1, xb2), std::swap(yb1, yb2);
  // Two limits at one abscissa: a flat background at the mean of the levels.
  const double a = xb2 != xb1 ? (yb2 - yb1) / (xb2 - xb1) : 0.0;
  const double b = xb2 != xb1 ? yb1 - a * xb1 : 0.5 * (yb1 + yb2);
  auto bg = [&](double t) { return a * t + b; };
  const bool raw = vp.file_type.RAW && p <= vp.sigY.columns();
  auto sig = [&](int i) { return raw ? static_cast<double>(vp.sigY(i, p)) : 0.0; };
  const double s1 = sig(i1) * sig(i1), s2 = sig(i2) * sig(i2);
  // The variance of the background, interpolated linearly between the squared sigmas of the two
  // end points.
  auto vb = [&](double t) { return x(i2) != x(i1) ? s1 + (s2 - s1) * (t - x(i1)) / (x(i2) - x(i1)) : s1; };
  long double I = 0.0L, Ip = 0.0L, Im = 0.0L, sI = 0.0L, W = 0.0L, WX = 0.0L;
  for (int i = i1 + 1; i <= i2; ++i) {
    const double dx = x(i) - x(i - 1);
    // Trapezoid of the net intensity: a step of 0.1 between nets of 20 and 30 adds 2.5. The whole
    // trapezoid goes to the positive or the negative part by its sign, so the two parts add up to
    // I.
    const double t = 0.5 * dx * ((y(i) - bg(x(i))) + (y(i - 1) - bg(x(i - 1))));
    I += t;
    (t >= 0.0 ? Ip : Im) += t;
    // The errors of the intervals are added directly, not in quadrature. With every sigma at 5,
    // the root is 10 and a step of 0.1 adds 0.5.
    if (raw) sI += 0.5 * dx * std::sqrt(sig(i) * sig(i) + sig(i - 1) * sig(i - 1) + vb(x(i - 1)) + vb(x(i)));
  }
  // Starting from the lowest float lets a range of purely negative intensities still report its
  // true maximum.
  float ymax = -std::numeric_limits<float>::max();
  for (int i = i1; i <= i2; ++i) {
    const double net = y(i) - bg(x(i));
    // These sums weight each point equally, without the step width, unlike the trapezoids above.
    W += net;
    WX += net * x(i);
    ymax = std::max(ymax, static_cast<float>(vp.Y(i, p)));
  }
  // A zero net sum puts the centroid midway between the limits.
  const float xc = static_cast<float>(W != 0.0L ? WX / W : 0.5 * (x(i1) + x(i2)));
  const float If = static_cast<float>(I), Ipf = static_cast<float>(Ip), Imf = static_cast<float>(Im);
  // The count includes both ends: limits 10 and 14 make 5 points.
  filled_polygone(p, i2 - i1 + 1, i1, i2);
  std::vector<Line> lines = {{""},
                             {" INTEGRATION:", RED},
                             {" "},
                             {fio::fmt("(A,F12.4)", "   . low limit            = ", vp.X(i1, p))},
                             {fio::fmt("(A,F12.4)", "   . up limit             = ", vp.X(i2, p))},
                             {fio::fmt("(A,F12.4)", "   . left background      = ", vp.Y(i1, p))},
                             {fio::fmt("(A,F12.4)", "   . right background     = ", vp.Y(i2, p))},
                             {fio::fmt("(A,F12.2)", "   . integrated intensity = ", If)}};
  if (vp.file_type.RAW)
    lines.push_back({fio::fmt("(A,F12.2)", "                        +/-", static_cast<float>(sI))});
  lines.push_back({fio::fmt("(A,F12.2)", "   . positive part        = ", Ipf)});
  lines.push_back({fio::fmt("(A,F12.2)", "   . negative part        = ", Imf)});
  lines.push_back({""});
  lines.push_back({fio::fmt("(A,F12.2)", "   . Centroid position    = ", xc)});
  lines.push_back({""});
  lines.push_back({fio::fmt("(A,F12.2)", "   . Max. of intensity    = ", ymax)});
  lines.push_back({""});
  // The ratio is replaced by 0 when the maximum is 0, which avoids a division by zero.
  lines.push_back({fio::fmt("(A,F8.4)", "   . Estimated integral breath = ", ymax != 0.0f ? If / ymax : 0.0f)});
  const std::string title = p <= vp.data_file.size() ? trimmed(vp.data_file(p).name) : "";
  show_lines(vp.integration_window, title, 0.6f, 0.05f, 0.35f, 0.3f, lines);
  if (results_file.empty()) return;
  // Opened in append mode for each integration, so earlier rows stay; if it cannot be opened the
  // row is skipped without a message, the window being already shown.
  std::ofstream out(results_file, std::ios::app);
  if (out)
    out << fio::fmt("(5F10.2,3F15.2)", vp.X(i1, p), vp.X(i2, p), xc, vp.Y(i1, p), vp.Y(i2, p), If, Ipf, Imf)
        << "\n";
}

}  // namespace vantor
