// The broadened powder pattern against independent truth: a delta spectrum
// spread by each kernel keeps its integral and is half high at half its
// width, the pseudo-Voigt of a delta equals its closed form, a second
// wavelength adds a copy of the profile at its angle; the refusals, the
// undefined code, the trimmed origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"

using namespace engine_test;

namespace {

constexpr double degree = std::numbers::pi / 180.0;

// A raw spectrum of n points from 2 theta_min in steps of step degrees 2 theta,
// one value at point `at` (from 1) and 0 elsewhere, taken as the spectrum
// of the previous evaluation (GOSPEC does not rebuild it).
std::unique_ptr<Engine_Data> delta_spectrum(double two_theta_min, double step, int n, int at, double value = 1.0) {
  auto e = model(1, 3.0, 3.0, 4.0, 90);
  e->two_theta_min = two_theta_min * degree;
  e->theta_step = step / 2.0 * degree;
  e->two_theta_max = e->two_theta_min + 2.0 * (n - 1) * e->theta_step + 1.0e-9;
  e->spectrum_point_count = n;
  e->cost_evaluation_count = 1;
  e->raw_spectrum[static_cast<std::size_t>(at - 1)] = value;
  return e;
}

double broadened(const Engine_Data& e, int i) { return e.broadened_spectrum[static_cast<std::size_t>(i - 1)]; }

double broadened_sum(const Engine_Data& e) {
  return std::accumulate(e.broadened_spectrum.begin(), e.broadened_spectrum.begin() + e.spectrum_point_count, 0.0);
}

std::string run_gospec(Engine_Data& e, bool& ok) {
  ok = true;
  return captured([&] { GOSPEC(e, ok); });
}

// The pseudo-Voigt of unit area with width H and mixing eta at offset x
// (degrees 2 theta), times the step D.
double pseudo_voigt(double x, double h, double eta, double d) {
  const double y = x / h;
  return (2.0 * eta / std::numbers::pi) * (d / h) / (1.0 + 4.0 * y * y) +
         std::sqrt(4.0 * std::numbers::ln2 / std::numbers::pi) * (1.0 - eta) * (d / h) *
             std::exp(-4.0 * std::numbers::ln2 * y * y);
}

void set_instrument(Engine_Data& e) {
  e.broadening_type = 3;
  e.pv_u = 0.02;
  e.pv_v = -0.01;
  e.pv_w = 0.01;
  e.pv_x = 0.02f;
  e.pv_dg = 2000.0f;
  e.pv_dl = 1500.0f;
  e.pv_gamma = 0.5f;
}

}  // namespace

TEST(Broadening, RefusedKernelsFailThePattern) {
  struct Case {
    const char* name;
    int code;
    double u, v, w, dg, gamma;
    std::string first, second;
  };
  const std::vector<Case> cases = {
      {"Gaussian without a width", 1, 0, 0, 0, 0, 0, "Illegal FWHM ",
       " => Gaussian instrumental broadening cannot be added"},
      {"Lorentzian without a width", 2, 0, 0, 0, 0, 0, "Illegal FWHM ",
       "Lorentzian instrumental broadening cannot be added"},
      {"pseudo-Voigt with u = v = w = 0", 3, 0, 0, 0, 1000, 0.5, "  pseudo-Voigt parameters are zero in PV()",
       "  pseudo-Voigt instrumental broadening cannot be added"},
      {"pseudo-Voigt with gamma above 1", 5, 0.01, 0, 0.01, 1000, 1.5, "  Illegal pseudo-Voigt gamma value in PV()",
       "  pseudo-Voigt instrumental broadening cannot be added"},
      {"pseudo-Voigt whose width is complex", 3, 0.001, -1, 0.001, 1000, 0.5,
       " ERROR: pseudo-Voigt spread function is complex at theta = ", "   u, v, w parameters are illegal."},
  };
  for (const Case& c : cases) {
    auto e = delta_spectrum(10.0, 0.02, 500, 250, 3.0);
    e->raw_spectrum[10] = 1.5;
    std::fill(e->broadened_spectrum.begin(), e->broadened_spectrum.end(), 7.0);  // stale
    e->broadening_type = c.code;
    e->pv_u = c.u;
    e->pv_v = c.v;
    e->pv_w = c.w;
    e->pv_dg = static_cast<float>(c.dg);
    e->pv_gamma = static_cast<float>(c.gamma);
    bool ok = true;
    const std::vector<std::string> lines = lines_of(run_gospec(*e, ok));
    // A pattern without the broadening asked for is no answer: GOSPEC fails,
    // and the model keeps its broadening.
    EXPECT_FALSE(ok) << c.name;
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[0].substr(0, c.first.size()), c.first) << c.name;
    EXPECT_EQ(lines[1], c.second) << c.name;
    EXPECT_EQ(e->broadening_type, c.code) << c.name;
  }
  auto e = delta_spectrum(10.0, 0.02, 500, 250);
  e->broadening_type = 1;
  bool ok = false;
  EXPECT_EQ(lines_of(run_gospec(*e, ok))[0], "Illegal FWHM   0.0000     in GAUSSN.");
}

TEST(Broadening, UndefinedCodeFails) {
  auto e = delta_spectrum(10.0, 0.02, 500, 250);
  e->broadening_type = 7;
  bool ok = true;
  EXPECT_EQ(run_gospec(*e, ok), "Instrumental broadening type is undefined in GOSPEC.\n");
  EXPECT_FALSE(ok);
}

TEST(Broadening, FixedKernelsKeepTheIntegralAndAreHalfHighAtHalfTheirWidth) {
  struct Case {
    const char* name;
    int code;
    double tolerance;  // of the sum: the Lorentzian's tails leave the grid
  };
  for (const Case& c : {Case{"Gaussian", 1, 1e-6}, Case{"Lorentzian", 2, 2e-3}}) {
    const int n = 10001, centre = 5001;
    auto e = delta_spectrum(10.0, 0.01, n, centre, 2.0);
    e->broadening_type = c.code;
    e->broadening_fwhm = 0.1;  // ten steps
    bool ok = false;
    EXPECT_EQ(run_gospec(*e, ok), "") << c.name;
    EXPECT_TRUE(ok);
    EXPECT_NEAR(broadened_sum(*e), 2.0, 2.0 * c.tolerance) << c.name;
    EXPECT_NEAR(broadened(*e, centre + 5), broadened(*e, centre) / 2.0, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(broadened(*e, centre - 5), broadened(*e, centre + 5)) << c.name;
  }
}

TEST(Broadening, TrimmedOriginLeavesOutHalfTheCutOff) {
  struct Case {
    const char* name;
    std::vector<double> start;  // the first raw points; a falling tail follows
    int left_out;               // leading points of the pattern left at 0
    std::string message;
  };
  const std::vector<Case> cases = {
      {"rise at point 5: cut-off 4 steps", {10, 8, 6, 5, 7}, 2, ""},
      {"rise at point 8: cut-off 7 steps", {10, 9, 8, 7, 6, 5, 4, 6}, 3, ""},
      {"no rise after the third point", {10, 12}, 0, "No peaks were found in spectrum.\n"},
  };
  for (const Case& c : cases) {
    const int n = 200;
    auto e = delta_spectrum(0.0, 0.02, n, 1, 0.0);
    for (std::size_t i = 0; i < c.start.size(); ++i) e->raw_spectrum[i] = c.start[i];
    for (int i = static_cast<int>(c.start.size()) + 1; i <= n; ++i)
      e->raw_spectrum[static_cast<std::size_t>(i - 1)] = 4.0 / i;
    e->trim_origin = true;
    e->broadening_type = 1;
    e->broadening_fwhm = 0.05;
    bool ok = false;
    EXPECT_EQ(run_gospec(*e, ok), c.message) << c.name;
    for (int i = 1; i <= c.left_out; ++i) EXPECT_EQ(broadened(*e, i), 0.0) << c.name << " point " << i;
    EXPECT_GT(broadened(*e, c.left_out + 1), 0.0) << c.name;
  }
}

TEST(Broadening, PseudoVoigtOfADeltaIsItsClosedForm) {
  const int n = 3001, at = 1501;
  const double step = 0.02;
  auto e = delta_spectrum(20.0, step, n, at);
  set_instrument(*e);
  e->wavelength = 1.5406;
  bool ok = false;
  EXPECT_EQ(run_gospec(*e, ok), "");
  ASSERT_TRUE(ok);
  // The widths at one step above the point's angle.
  const double theta = e->two_theta_min / 2.0 + at * e->theta_step;
  const double t = std::tan(theta), c = std::cos(theta), lambda = e->wavelength;
  const double rad_to_deg = 180.0 / std::numbers::pi;
  const double l = e->pv_x * t + 360.0 / (std::numbers::pi * std::numbers::pi) * lambda / (e->pv_dl * c);
  const double g = std::sqrt(e->pv_u * t * t + e->pv_v * t + e->pv_w +
                             4.0 * std::numbers::ln2 * lambda * lambda * rad_to_deg * rad_to_deg /
                                 (std::numbers::pi * e->pv_dg * e->pv_dg * c * c));
  const double h = std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                                4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                            0.2);
  const double q = l / h;
  const double eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
  for (int offset : {0, 1, 3, 10, -7, 40}) {
    const double expected = pseudo_voigt(offset * step, h, eta, step);
    EXPECT_NEAR(broadened(*e, at + offset), expected, 2e-5 * pseudo_voigt(0, h, eta, step)) << offset;
  }
  EXPECT_NEAR(broadened_sum(*e), 1.0, 0.02);
}

// A broadening that takes longer than its delay reports its progress at each
// tenth of its points, with the same pattern; with the program's delay the
// short one above reports nothing.
TEST(Broadening, ALongBroadeningReportsItsProgressByTenthsOfItsPoints) {
  const int n = 3001, at = 1501;
  auto quiet = delta_spectrum(20.0, 0.02, n, at);
  auto told = delta_spectrum(20.0, 0.02, n, at);
  bool ok = false;
  for (Engine_Data* e : {quiet.get(), told.get()}) {
    set_instrument(*e);
    e->wavelength = 1.5406;
  }
  ASSERT_EQ(run_gospec(*quiet, ok), "");
  told->progress_after_seconds = 0.0;
  const std::vector<std::string> lines = lines_of(run_gospec(*told, ok));
  ASSERT_TRUE(ok);
  ASSERT_EQ(lines.size(), 10u);
  for (int j = 1; j <= 10; ++j)
    EXPECT_EQ(lines[static_cast<std::size_t>(j - 1)],
              tlvr::fortran_io::fmt("(A,I3,A,I0,A,I0,A)", " => Powder pattern broadening:", 10 * j,
                                    " % of the points done (", (n * j + 9) / 10, " of ", n, ")"));
  for (int i = 1; i <= n; ++i) ASSERT_EQ(broadened(*told, i), broadened(*quiet, i)) << i;
}

TEST(Broadening, SecondWavelengthAddsTheProfileAtItsAngle) {
  const int n = 3001, at = 1201;
  const double step = 0.02;
  auto single = delta_spectrum(20.0, step, n, at);
  auto doublet = delta_spectrum(20.0, step, n, at);
  set_instrument(*single);
  set_instrument(*doublet);
  // The second line 15 steps above the first: 2 tan(theta) |dlambda| / lambda
  // radians, theta one step above the point.
  const double theta = doublet->two_theta_min / 2.0 + at * doublet->theta_step;
  const double split = 15 * step * degree;
  doublet->wavelength_2 = doublet->wavelength * (1.0 - split / (2.0 * std::tan(theta)));  // shorter: above all the same
  doublet->wavelength_ratio = 0.5;
  bool ok = false;
  run_gospec(*single, ok);
  run_gospec(*doublet, ok);
  for (int j = 1; j <= n; ++j) {
    const double second = broadened(*doublet, j) - broadened(*single, j);
    const double expected = j - 15 >= 1 ? 0.5 * broadened(*single, j - 15) : 0.0;
    ASSERT_NEAR(second, expected, 1e-4 * broadened(*single, at)) << j;
  }
}
