// The powder pattern: the raw spectrum, the trim of the direct beam at its
// low-angle end, and its convolution with the instrumental profile (the
// angle-dependent pseudo-Voigt of the instrument, or a fixed Gaussian or
// Lorentzian).
#include <algorithm>  // copy, fill, min
#include <cmath>      // sqrt, exp, tan, cos, log, pow, abs, isfinite
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

constexpr int broadening_gaussian = 1;
constexpr int broadening_lorentzian = 2;
constexpr int broadening_pseudo_voigt = 3;     // PSEUDO-VOIGT of the input
constexpr int broadening_input_gaussian = 4;   // GAUSSIAN of the input, through the pseudo-Voigt
constexpr int broadening_input_lorentzian = 5; // LORENTZIAN of the input, through the pseudo-Voigt

// The Gaussian kernel reaches this many standard deviations.
constexpr double gaussian_reach = 40.0;

double raw(const Engine_Data& e, int i) { return e.raw_spectrum[static_cast<std::size_t>(i - 1)]; }
double& broadened(Engine_Data& e, int i) { return e.broadened_spectrum[static_cast<std::size_t>(i - 1)]; }

int point_count(const Engine_Data& e) { return std::clamp(e.spectrum_point_count, 0, max_spectrum_points); }

// The pattern without broadening is the raw spectrum itself.
void raw_as_pattern(Engine_Data& e) {
  std::copy(e.raw_spectrum.begin(), e.raw_spectrum.end(), e.broadened_spectrum.begin());
}

// A kernel that refuses its parameters: its two lines, and no pattern. A
// pattern without the broadening asked for would be another calculation.
bool refuse(const std::string& first, std::string_view second) {
  engine_print(first);
  engine_print(second);
  return false;
}

// The start common to the kernels: the cut-off checked against the range,
// the pattern cleared, and the number of leading points left out.
int begin_kernel(Engine_Data& e, double& cut_off, std::string_view cut_off_message) {
  if (cut_off < 0.0 || !(cut_off < e.two_theta_max)) {
    print_formatted("(A,G12.5,A)", cut_off_message, cut_off, " is out of bounds. Angle reset to zero.");
    cut_off = 0.0;
  }
  const int n = point_count(e);
  std::fill(e.broadened_spectrum.begin(), e.broadened_spectrum.begin() + n, 0.0);
  return std::min(n, static_cast<int>(cut_off * 0.5 / e.theta_step));
}

// broadened(i) := sum over m of w(m) raw(i -+ m), the same weights at every
// angle, raw values outside first .. n counting as 0.
void convolve_fixed(Engine_Data& e, int first, const std::vector<double>& weights) {
  const int n = point_count(e);
  const int reach = static_cast<int>(weights.size()) - 1;
  for (int i = first; i <= n; ++i) {
    double sum = weights[0] * raw(e, i);
    for (int m = 1; m <= reach; ++m) {
      if (i - m >= first) sum += weights[static_cast<std::size_t>(m)] * raw(e, i - m);
      if (i + m <= n) sum += weights[static_cast<std::size_t>(m)] * raw(e, i + m);
    }
    broadened(e, i) = sum;
  }
}

// The frame of the two fixed kernels: the width refused unless positive,
// the cut-off, and the convolution with the weights weight(m D, D) for
// m = 0 .. reach(D) (at most the point count), D the 2 theta step in degrees.
template <class Reach, class Weight>
bool fixed_kernel(Engine_Data& e, double& cut_off, std::string_view name, std::string_view refusal_end,
                  std::string_view not_added, Reach reach, Weight weight) {
  const double fwhm = e.broadening_fwhm;
  if (!(fwhm > 0.0)) return refuse(fortran_io::fmt("(A,G12.5,A)", "Illegal FWHM ", fwhm, refusal_end), not_added);
  const int first = begin_kernel(e, cut_off, std::string(name) + ": Cut-off angle ") + 1;
  const double step_degrees = 2.0 * e.theta_step * e.rad_to_deg;
  const long long last = std::clamp<long long>(reach(step_degrees), 0, point_count(e));
  std::vector<double> weights(static_cast<std::size_t>(last) + 1);
  for (std::size_t m = 0; m < weights.size(); ++m) weights[m] = weight(static_cast<double>(m) * step_degrees, step_degrees);
  convolve_fixed(e, first, weights);
  return true;
}

// The cut-off angle of the trimmed origin: the angle of the point before the
// first rise of the raw spectrum after its third point; 0 when it never
// rises.
double origin_cut_off(const Engine_Data& e) {
  const double theta_min = e.two_theta_min / 2.0, theta_max = e.two_theta_max / 2.0;
  const double count = (theta_max - theta_min) / e.theta_step;
  const int n = count < max_spectrum_points ? static_cast<int>(count) + 1 : max_spectrum_points;
  for (int j = 3; j <= n; ++j)
    if (raw(e, j) > raw(e, j - 1)) return (j - 1) * e.theta_step;
  engine_print("No peaks were found in spectrum.");
  return 0.0;
}

}  // namespace

void GOSPEC(Engine_Data& e, bool& ok) {
  if (e.cost_evaluation_count == 0 || e.raw_spectrum_refined == 1) ok = GETSPC(e, AGLQ16);
  if (!ok) return;
  double cut_off = 0.0;
  if (e.two_theta_min == 0.0 && e.trim_origin) cut_off = origin_cut_off(e);
  switch (e.broadening_type) {
    case broadening_pseudo_voigt:
    case broadening_input_gaussian:
    case broadening_input_lorentzian: ok = PV(e, cut_off); return;
    case broadening_gaussian: ok = GAUSSN(e, cut_off); return;
    case broadening_lorentzian: ok = LORNZN(e, cut_off); return;
    case broadening_none: return raw_as_pattern(e);
    default:
      engine_print("Instrumental broadening type is undefined in GOSPEC.");
      ok = false;
  }
}

bool GAUSSN(Engine_Data& e, double& cut_off) {
  const double sigma = e.broadening_fwhm / (2.0 * std::sqrt(2.0 * std::numbers::ln2));
  return fixed_kernel(
      e, cut_off, "GAUSSN", " in GAUSSN.", " => Gaussian instrumental broadening cannot be added",
      [&](double step) { return detail::nearest_integer(gaussian_reach * sigma / step); },
      [&](double x, double step) {
        const double y = x / sigma;
        return step / (std::sqrt(2.0 * std::numbers::pi) * sigma) * std::exp(-0.5 * y * y);
      });
}

bool LORNZN(Engine_Data& e, double& cut_off) {
  const double fwhm = e.broadening_fwhm;
  return fixed_kernel(
      e, cut_off, "LORNZN", " in LORNZN()", "Lorentzian instrumental broadening cannot be added",
      [&](double) { return static_cast<long long>(point_count(e)); },
      [&](double x, double step) {
        const double y = 2.0 * x / fwhm;
        return (2.0 * step / (std::numbers::pi * fwhm)) / (1.0 + y * y);
      });
}

bool PV(Engine_Data& e, double& cut_off) {
  if (e.pv_u == 0.0 && e.pv_v == 0.0 && e.pv_w == 0.0)
    return refuse("  pseudo-Voigt parameters are zero in PV()", "  pseudo-Voigt instrumental broadening cannot be added");
  if (!(e.pv_gamma >= 0.0f && e.pv_gamma <= 1.0f))
    return refuse("  Illegal pseudo-Voigt gamma value in PV()", "  pseudo-Voigt instrumental broadening cannot be added");
  const int first = begin_kernel(e, cut_off, "  PV: Cut-off angle ") + 1;
  const int n = point_count(e);
  // The profile in single precision, the sums in double.
  const float step_degrees = static_cast<float>(2.0 * e.theta_step * e.rad_to_deg);
  const float lambda = static_cast<float>(e.wavelength);
  const float rad_to_deg = static_cast<float>(e.rad_to_deg);
  const float pi = std::numbers::pi_v<float>;
  const float ln2 = std::numbers::ln2_v<float>;
  const float u = static_cast<float>(e.pv_u), v = static_cast<float>(e.pv_v), w = static_cast<float>(e.pv_w);
  const float lorentz_size = (360.0f / (pi * pi)) * lambda;
  const float gauss_size = 4.0f * ln2 * lambda * lambda * rad_to_deg * rad_to_deg / pi;
  const float gauss_norm = std::sqrt(4.0f * ln2 / pi);
  const bool second_line = e.wavelength_2 != 0.0;
  const float ratio = static_cast<float>(e.wavelength_ratio);
  const float line_split = static_cast<float>(2.0 * std::abs(e.wavelength_2 - e.wavelength) * e.rad_to_deg / e.wavelength);
  detail::Progress_Report progress("Powder pattern broadening", "points", e.progress_after_seconds, n - first + 1);
  for (int i = first; i <= n; ++i, progress.step_done()) {
    const float theta = static_cast<float>(e.two_theta_min / 2.0 + i * e.theta_step);
    const float t = std::tan(theta), c = std::cos(theta);
    // A zero crystallite size leaves its term out (an infinite crystallite).
    const float lorentz = e.pv_x * t + (e.pv_dl != 0.0f ? lorentz_size / (e.pv_dl * c) : 0.0f);
    const float gauss_sq =
        u * t * t + v * t + w + (e.pv_dg != 0.0f ? gauss_size / (e.pv_dg * e.pv_dg * c * c) : 0.0f);
    const float gauss = std::sqrt(gauss_sq);
    const float width =
        std::pow(std::pow(gauss, 5.0f) + 2.69269f * std::pow(gauss, 4.0f) * lorentz +
                     2.42843f * std::pow(gauss, 3.0f) * lorentz * lorentz +
                     4.47163f * gauss * gauss * std::pow(lorentz, 3.0f) + 0.07842f * gauss * std::pow(lorentz, 4.0f) +
                     std::pow(lorentz, 5.0f),
                 0.2f);
    if (!(gauss_sq >= 0.0f) || !(width > 0.0f)) {
      print_formatted("(A,G12.5)", " ERROR: pseudo-Voigt spread function is complex at theta = ", i * e.theta_step);
      engine_print("   u, v, w parameters are illegal.");
      engine_print("   pseudo-Voigt instrumental broadening cannot be added");
      return false;
    }
    if (!std::isfinite(width)) {
      print_formatted("(A,G12.5)", " ERROR: pseudo-Voigt width is beyond any number at theta = ", i * e.theta_step);
      engine_print("   the wavelength with u, v, w, x, Dg and Dl gives no width.");
      engine_print("   pseudo-Voigt instrumental broadening cannot be added");
      return false;
    }
    const float q = lorentz / width;
    const float eta = std::max(1.0e-6f, 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
    const double source = raw(e, i);
    if (source == 0.0) continue;
    const float d_over_h = step_degrees / width;
    const float lorentz_part = 2.0f * eta / pi * d_over_h;
    const float gauss_part = gauss_norm * (1.0f - eta) * d_over_h;
    auto profile = [&](float y) {
      return lorentz_part / (1.0f + 4.0f * y * y) + gauss_part * std::exp(-4.0f * ln2 * y * y);
    };
    const float offset = t * line_split;
    for (int j = first; j <= n; ++j) {
      const float shift = static_cast<float>(j - i) * step_degrees;
      float weight = profile(shift / width);
      if (second_line) weight += ratio * profile((shift - offset) / width);
      broadened(e, j) += static_cast<double>(weight) * source;
    }
  }
  return true;
}

}  // namespace tlvr::fendral
