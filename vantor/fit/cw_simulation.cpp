// The constant-wavelength profile simulation.
#include "cw_simulation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "tlvr_fortran_io.h"

namespace vantor {

namespace {
// Evaluates the peak model on an even 2theta grid and writes the resulting curves as two-column
// text, reading the shared cwl_fit. The grid size comes first, from the narrowest peak. At each
// grid point the width and mixing of a peak are worked out at that x and handed to the peak
// function, whose unit-area value is scaled by the intensity and added to the background.
constexpr double deg_to_rad = 0.017453292519943295;
constexpr double pi = 3.14159265358979323846;
}  // namespace

void calcul_fwhm(float x, int j, float& h) {
  const Cwl_Fit_Data& f = cwl_fit;
  // x is 2theta in degrees: 90 gives theta 45 and tan 1, so arg is then the plain sum of
  // parameters 4, 5 and 6.
  const double theta = 0.5 * x * deg_to_rad;
  const double t = std::tan(theta);
  const double arg = (f.value(4) * t + f.value(5)) * t + f.value(6);
  // A negative arg is cut to 0 so that the root is not NaN. The other two terms can still make h
  // zero or negative, which the callers have to handle.
  h = static_cast<float>(std::sqrt(std::max(arg, 0.0)) + f.value(7) / std::cos(theta) + f.value(j + 2));
}

void calcul_eta(float x, int j, float& eta) {
  const Cwl_Fit_Data& f = cwl_fit;
  eta = f.value(8) + f.value(9) * x + f.value(j + 3);
}

void calcul_pv_function(float x, int j, float h, float eta, float& p) {
  if (h <= 0.0f) {
    p = 0.0f;
    return;
  }
  const double dx = x - cwl_fit.value(j);
  const double hh = h;
  const double ln2 = std::log(2.0);
  // At dx = hh / 2 the exponential is 1/2 and the Lorentzian denominator 2, so both shapes have
  // the same FWHM and so has any mixture.
  const double g = (2.0 * std::sqrt(ln2 / pi) / hh) * std::exp(-4.0 * ln2 * dx * dx / (hh * hh));
  const double l = (2.0 / (pi * hh)) / (1.0 + 4.0 * dx * dx / (hh * hh));
  p = static_cast<float>(eta * l + (1.0 - eta) * g);
}

void determination_nombre_de_points(int& n) {
  const Cwl_Fit_Data& f = cwl_fit;
  double smallest = 999999.0;
  bool any = false;
  for (int k = 1; k <= f.Npeak; ++k) {
    const int j = f.peak_index(k);
    float h = 0;
    calcul_fwhm(f.value(j), j, h);
    // Written as a negation so that a NaN width is passed over too.
    if (!(h > 0.0f)) continue;
    any = true;
    smallest = std::min(smallest, static_cast<double>(h));
  }
  n = 0;
  if (!any) return;
  // A range of 100 degrees with a narrowest FWHM of 0.3 holds 333 whole widths, hence 6660 points.
  const double per_width = std::trunc((static_cast<double>(f.Ang_fin) - f.Ang_init) / smallest);
  // A count the point index cannot hold is kept within it.
  constexpr double most = std::numeric_limits<int>::max() / 20;
  n = per_width > 0.0 ? 20 * static_cast<int>(std::min(per_width, most)) : 0;
}

int cwl_profile_simulation() {
  const Cwl_Fit_Data& f = cwl_fit;
  namespace fio = tlvr::fortran_io;
  const int npeak = std::clamp(f.Npeak, 0, cwl_max_peaks);
  // The files are opened afresh and closed at the end, so that every
  // simulation of a run writes complete files.
  std::ofstream total("profile.som", std::ios::binary | std::ios::trunc);
  std::vector<std::ofstream> single;
  // With one peak the total is already background plus that peak.
  if (npeak != 1)
    for (int k = 1; k <= npeak; ++k)
      single.emplace_back("profile_" + std::to_string(k) + ".sim", std::ios::binary | std::ios::trunc);
  int n = 0;
  determination_nombre_de_points(n);
  // Dividing by n - 1 puts the first point on Ang_init and the last on Ang_fin.
  const float step = n > 1 ? (f.Ang_fin - f.Ang_init) / static_cast<float>(n - 1) : 0.0f;
  for (int i = 1; i <= n; ++i) {
    // Taken from the index, not by repeated addition, so that rounding does not build up along the
    // grid.
    const float x = f.Ang_init + step * static_cast<float>(i - 1);
    const float b = cw_diffraction_pv::backa_cwl(x);
    double sum = 0;
    for (int k = 1; k <= npeak; ++k) {
      const int j = f.peak_index(k);
      float h = 0, eta = 0, p = 0;
      calcul_fwhm(x, j, h);
      calcul_eta(x, j, eta);
      calcul_pv_function(x, j, h, eta, p);
      const float y = f.value(j + 1) * p;
      sum += y;
      if (npeak != 1) single[static_cast<std::size_t>(k - 1)] << fio::fmt("(2F15.5)", x, b + y) << '\n';
    }
    total << fio::fmt("(2F15.5)", x, b + static_cast<float>(sum)) << '\n';
  }
  return 0;
}

}  // namespace vantor
