// The single-peak fits of command files and of the Calculations menu.
#include "single_peak_fits.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cw_peak_model.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "vantor_kit.h"
#include "vantor_params.h"
#include "fit_drivers.h"
#include "fit_plots.h"
#include "fit_results.h"
#include "peak_selection.h"
#include "x_space.h"

namespace vantor {

namespace {

using tlvr::at1;
namespace fio = tlvr::fortran_io;

void set_value(int i, float v) { at1(cwl_fit.cwl_params.pv, i) = v; }
void set_code(int i, int c) { at1(cwl_fit.cwl_params.code, i) = static_cast<std::int16_t>(c); }

// A range the fit cannot start from, with the reason: said in the box (on
// the standard error stream in a batch nobody attends) and the log; nothing
// is fitted, nothing written.
bool nothing_to_fit(const std::string& reason) {
  const std::string text = " ! No single peak to fit in the displayed range: " + reason + " !";
  detail::log_line(text);
  message_box(text, "Vantor message: Profile fitting procedure");
  return false;
}

std::string number(float v) { return adjustl(fio::fmt("(F12.4)", v)); }

// The range and the pattern's extent, for the reasons.
std::string range_and_extent(int c, int n) {
  float lo = 0.0f, hi = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (i == 1 || vp.X(i, c) < lo) lo = vp.X(i, c);
    if (i == 1 || vp.X(i, c) > hi) hi = vp.X(i, c);
  }
  return "the range " + number(vp.zoom_Xmin) + " - " + number(vp.zoom_Xmax) + " and the pattern's points " +
         (n > 0 ? number(lo) + " - " + number(hi) : std::string("(none)"));
}

// The saved copy of the fitted pattern: its points, and its own sigmas when
// the store keeps a column for it.
struct Saved_Pattern {
  int n = 0;
  bool sigmas = false;
  std::vector<float> sig;
};

// The second wavelength written with a single line's: the Kalpha2 of the
// program's anode whose Kalpha1 it is (within the fifth decimal), else the
// wavelength itself (a monochromatic beam).
float k_alpha2_of(float lambda1) {
  for (const std::array<float, 2>* w : {&vp.wave_cu_Ka, &vp.wave_mo_Ka, &vp.wave_co_Ka, &vp.wave_fe_Ka})
    if (std::fabs(lambda1 - (*w)[0]) <= 5.0e-6f) return (*w)[1];
  return lambda1;
}

// The background the fit starts from, at the two ends of the range: the
// counts of the end points where the peak does not reach them; at an end
// the peak reaches (a peak near the end of the scan, whose end point lies on
// its flank), the straight line through the points of the range it does not
// reach, which a peak near one end leaves on one side only. The reach of
// the peak is three of its half-height widths from the top, and of a
// doublet as far from its Kalpha2 line (`second`, where the wavelengths put
// it), the width found over the background as it stands, once from the end
// points and once more from the background they give.
struct Background_Start {
  float y1 = 0.0f, y2 = 0.0f;
  bool moved = false;  // an end took the background of the points away from the peak
};
Background_Start background_start(int c, int i1, int i2, int top, std::optional<float> second) {
  const float x1 = vp.X(i1, c), x2 = vp.X(i2, c), x_top = vp.X(top, c);
  Background_Start b{static_cast<float>(vp.Y(i1, c)), static_cast<float>(vp.Y(i2, c)), false};
  for (int pass = 0; pass < 2; ++pass) {
    const float slope = (b.y2 - b.y1) / (x2 - x1);
    const auto net_at = [&](int i) { return vp.Y(i, c) - (b.y1 + slope * (vp.X(i, c) - x1)); };
    const float half = 0.5f * net_at(top);
    if (!(half > 0.0f)) return b;
    int left = top, right = top;
    while (left > i1 && net_at(left) > half) --left;
    while (right < i2 && net_at(right) > half) ++right;
    const float reach = 3.0f * std::fabs(vp.X(right, c) - vp.X(left, c));
    const auto reached = [&](float x) {
      return std::fabs(x - x_top) <= reach || (second && std::fabs(x - *second) <= reach);
    };
    if (!reached(x1) && !reached(x2)) return b;
    // The least-squares line through the points the peak does not reach,
    // about their mean abscissa.
    double n = 0.0, sx = 0.0, sy = 0.0;
    float lo = x2, hi = x1;
    for (int i = i1; i <= i2; ++i) {
      if (reached(vp.X(i, c))) continue;
      n += 1.0, sx += vp.X(i, c), sy += vp.Y(i, c);
      lo = std::min(lo, static_cast<float>(vp.X(i, c))), hi = std::max(hi, static_cast<float>(vp.X(i, c)));
    }
    if (n < 2.0) return b;  // the peak reaches every point: the end points stay
    const double mx = sx / n, my = sy / n;
    double sxx = 0.0, sxy = 0.0;
    for (int i = i1; i <= i2; ++i) {
      if (reached(vp.X(i, c))) continue;
      const double dx = vp.X(i, c) - mx;
      sxx += dx * dx, sxy += dx * (vp.Y(i, c) - my);
    }
    // Points on one side only give a slope to carry across the peak when
    // they span at least the way to the far end; otherwise their level.
    const double far = std::max(std::fabs(x1 - mx), std::fabs(x2 - mx));
    const double line_slope = sxx > 0.0 && (hi - lo) >= far ? sxy / sxx : 0.0;
    const auto line = [&](float x) { return static_cast<float>(my + line_slope * (x - mx)); };
    Background_Start next = b;
    if (reached(x1)) next.y1 = line(x1), next.moved = true;
    if (reached(x2)) next.y2 = line(x2), next.moved = true;
    b = next;
  }
  return b;
}

}  // namespace

bool fit_single_peak_procedure(const std::string& code) {
  const int c = vp.num_file_on_screen;
  if (vp.Npat < 1 || c < 1 || c > vp.Npat || c > vp.X.columns()) return nothing_to_fit("no pattern is shown");
  // The Kalpha2 line of a doublet lies where the ratio of the wavelengths
  // puts it in 2theta: in any other space the model would place it wrongly.
  const bool doublet = !trimmed(code).empty() && code != "CMD";
  if (doublet && !(vp.X_space == 1 && vp.data_2theta))
    return nothing_to_fit("a Kalpha doublet is fitted in 2theta only, and the x values are in " +
                          x_space_words(vp.X_space));
  const int n = std::clamp(vp.nombre_de_points(c), 0, vp.X.rows());

  // The ends of the range: the first point inside it, ends included, and
  // the last of the points that follow it inside (the last point of the
  // pattern when the range reaches it).
  const auto inside = [&](int i) { return vp.X(i, c) >= vp.zoom_Xmin && vp.X(i, c) <= vp.zoom_Xmax; };
  int i1 = 0;
  for (int i = 1; i <= n && i1 == 0; ++i)
    if (inside(i)) i1 = i;
  if (i1 == 0) {
    bool all_below = true, all_above = true;
    for (int i = 1; i <= n; ++i) {
      all_below = all_below && vp.X(i, c) < vp.zoom_Xmin;
      all_above = all_above && vp.X(i, c) > vp.zoom_Xmax;
    }
    return nothing_to_fit(std::string(all_below || all_above ? "it lies beyond the data, " : "it holds no point, ") +
                          range_and_extent(c, n));
  }
  int i2 = i1;
  while (i2 < n && inside(i2 + 1)) ++i2;
  if (i2 - i1 + 1 < 2 || vp.X(i1, c) == vp.X(i2, c))
    return nothing_to_fit("it holds fewer than two points, " + range_and_extent(c, n));
  const float x1 = vp.X(i1, c), x2 = vp.X(i2, c);

  // The highest point (the first of equal ones), and the background at the
  // ends of the range: the end points, or, at an end the peak reaches, the
  // background of the points it does not reach.
  float y_max = 1.0e-9f, x_max = 0.0f;
  int top = 0;
  for (int i = i1; i <= i2; ++i)
    if (vp.Y(i, c) > y_max) y_max = vp.Y(i, c), x_max = vp.X(i, c), top = i;
  if (top == 0) return nothing_to_fit("no point of the range has a positive count");
  // The wavelengths of a doublet's anode, and where they put its Kalpha2
  // line (none beyond 180 degrees).
  const std::string anode = code.size() >= 2 ? code.substr(code.size() - 2) : std::string();
  const std::array<float, 2>* waves = !doublet        ? nullptr
                                      : anode == "CU" ? &vp.wave_cu_Ka
                                      : anode == "MO" ? &vp.wave_mo_Ka
                                      : anode == "CO" ? &vp.wave_co_Ka
                                      : anode == "FE" ? &vp.wave_fe_Ka
                                                      : nullptr;
  std::optional<float> second;
  if (waves && (*waves)[0] > 0.0f) {
    constexpr double half_angle = 3.14159265358979323846 / 360.0;
    const double sin2 = (*waves)[1] / (*waves)[0] * std::sin(half_angle * x_max);
    if (std::fabs(sin2) <= 1.0) second = static_cast<float>(std::asin(sin2) / half_angle);
  }
  const Background_Start b = background_start(c, i1, i2, top, second);
  const float y1 = b.y1, y2 = b.y2;

  // The background line through the ends and the height of the top over it.
  const float s = (y2 - y1) / (x2 - x1);
  const float p = y1 - x1 * s;
  // A peak stands out of the background line: its highest point by five of
  // its sigmas at least (the noise of a few thousand points of background
  // alone reaches four).
  const float net_top = y_max - (p + s * x_max), sigma_top = detail::point_sigma(top, c);
  if (!(net_top > 5.0f * sigma_top))
    return nothing_to_fit("no peak stands out of the background: the highest point is " +
                          adjustl(fio::fmt("(F10.1)", sigma_top > 0.0f ? net_top / sigma_top : 0.0f)) +
                          " sigma above the " + (b.moved ? "background line" : "line through the ends") +
                          ", 5 are needed");
  // The moments are taken over the peak itself: the points within three
  // of its half-height widths of the top (the half-height width from the
  // first point on each side whose net count falls to half the top's).
  // Over a wide range the background's noise and the far tails of a
  // Lorentzian part, weighted by the squared distance, would make the
  // moment many times the peak's width; the Kalpha2 line of a doublet
  // would widen it by the lines' distance.
  const auto net_at = [&](int i) { return vp.Y(i, c) - (p + s * vp.X(i, c)); };
  int left = top, right = top;
  while (left > i1 && net_at(left) > 0.5f * net_top) --left;
  while (right < i2 && net_at(right) > 0.5f * net_top) ++right;
  const float reach = 3.0f * std::fabs(vp.X(right, c) - vp.X(left, c));
  float s0 = 0.0f, s2 = 0.0f;
  for (int i = i1; i <= i2; ++i) {
    const float d = vp.X(i, c) - x_max;
    if (std::fabs(d) > reach) continue;
    // Of a doublet, the points of its Kalpha1 line: nearer it than the
    // Kalpha2 line.
    if (second && std::fabs(vp.X(i, c) - *second) < std::fabs(d)) continue;
    const float net = net_at(i);
    s0 += net;
    s2 += d * d * net;
  }
  if (s0 == 0.0f) return nothing_to_fit("the counts above the background line sum to zero");
  // The full width at half maximum of the Gaussian of that second moment.
  const float fwhm0 = std::sqrt(8.0f * std::log(2.0f)) * std::sqrt(std::fabs(s2 / s0));

  Cwl_Fit_Data& f = cwl_fit;
  vp.fit_file_name = vp.data_file(c).path;
  if (vp.fit_file_name.size() > 256) vp.fit_file_name.resize(256);
  f.Nbac = 2;
  f.bg_pos(1) = f.Ang_init = x1;
  f.bg_pos(2) = f.Ang_fin = x2;
  set_value(10, y1);
  set_value(11, y2);
  const int j = f.peak_index(1);
  set_value(j, x_max);
  set_value(j + 2, fwhm0);
  set_value(6, 0.0f);
  set_value(j + 1, fwhm0 * (y_max - (p + s * x_max)));
  cw_diffraction_pv::cwl_work.peak[0].fwhm1 = fwhm0;
  vp.npeak = 1;
  vp.add_peaks = false;

  if (doublet) {
    if (waves) f.Lambda1 = (*waves)[0], f.Lambda2 = (*waves)[1];
    set_code(1, 1);
    set_value(1, 0.5f);
    f.lambda_ratio = f.Lambda1 != 0.0f ? f.Lambda2 / f.Lambda1 : 1.0f;
    f.Jobt = 1;
    vp.alpha1 = f.Lambda1;
    vp.alpha2 = f.Lambda2;
    vp.ratio_I = 0.5f;
  } else {
    f.lambda_ratio = 1.0f;
    f.Jobt = 2;
    // A single line is fitted at the wavelength of the pattern (its file's,
    // a WAVE line's, or the settings' default for a file without one), the
    // one its listing, its d values and its refined input file give.
    f.Lambda1 = c <= vp.longueur_d_onde.size() ? vp.longueur_d_onde(c) : vp.alpha1;
    f.Lambda2 = k_alpha2_of(f.Lambda1);
  }

  // The whole pattern saved, its own sigmas with it (they must stay with
  // their points while the pattern is reduced).
  Saved_Pattern saved;
  saved.n = n;
  vp.tempo_NPTS = n;
  vp.tempo_X.allocate(n);
  vp.tempo_Y.allocate(n);
  for (int i = 1; i <= n; ++i) {
    vp.tempo_X(i) = vp.X(i, c);
    vp.tempo_Y(i) = vp.Y(i, c);
  }
  saved.sigmas = c <= vp.sigY.columns() && n <= vp.sigY.rows();
  if (saved.sigmas)
    for (int i = 1; i <= n; ++i) saved.sig.push_back(vp.sigY(i, c));
  const bool copied_to_first = c <= vp.data_file.size() && vp.data_file(c).read_once;
  // The file the whole pattern comes from, which it names again once it is
  // restored where the fit plot put the fitted points.
  const Data_File_Features_Type fitted_file = c <= vp.data_file.size() ? vp.data_file(c) : Data_File_Features_Type{};

  // Reduced to the range for the fit.
  const int reduced = i2 - i1 + 1;
  for (int k = 1; k <= reduced; ++k) {
    vp.X(k, c) = vp.tempo_X(i1 + k - 1);
    vp.Y(k, c) = vp.tempo_Y(i1 + k - 1);
    if (saved.sigmas) vp.sigY(k, c) = at1(saved.sig, i1 + k - 1);
  }
  vp.nombre_de_points(c) = reduced;

  vp.tmp_integer = c;
  const int plots = fit_plots_drawn;
  // The record of the job starts blank: what it holds afterwards is this
  // job's outcome only.
  quendo_files = Fit_Result_Files{};
  cwl_fit.cwl_controls.reached = false;
  cwl_quendo_procedure("fit_auto_single_peak");
  const bool trusted =
      quendo_files.fitted && quendo_files.written && cwl_fit.cwl_controls.reached && quendo_files.flag.empty();

  // Restored to its full length where the fitted points now are: slot 1
  // when the fit plot replaced the display or the pattern was copied there,
  // else its own slot.
  const int r = fit_plots_drawn != plots || copied_to_first ? 1 : vp.tmp_integer;
  vp.num_file_on_screen = r;
  if (r <= vp.X.columns()) {
    const int m = std::min(saved.n, vp.X.rows());
    for (int i = 1; i <= m; ++i) {
      vp.X(i, r) = vp.tempo_X(i);
      vp.Y(i, r) = vp.tempo_Y(i);
    }
    vp.nombre_de_points(r) = m;
    if (saved.sigmas && r <= vp.sigY.columns())
      for (int i = 1; i <= m && i <= vp.sigY.rows(); ++i) vp.sigY(i, r) = at1(saved.sig, i);
    // Slot 1 of the fit plot named the file of the fitted points: the whole
    // pattern names its own file and format again (a session of the plot
    // reads it whole), under the plot's legend.
    if (fit_plots_drawn != plots && r == 1 && vp.data_file.size() >= 1) {
      const std::string legend = vp.data_file(1).name;
      vp.data_file(1) = fitted_file;
      vp.data_file(1).name = legend;
    }
    // A copied pattern has the counting sigmas of the copy, for every point.
    if (copied_to_first && r == 1 && vp.sigY.columns() >= 1)
      for (int i = 1; i <= m && i <= vp.sigY.rows(); ++i) {
        const double q = std::sqrt(std::max(vp.Y(i, 1), 0.0));
        vp.sigY(i, 1) = q <= 1.0e-5 ? 1.0 : q;
      }
  }
  vp.tempo_X.release();
  vp.tempo_Y.release();
  return trusted;
}

}  // namespace vantor
