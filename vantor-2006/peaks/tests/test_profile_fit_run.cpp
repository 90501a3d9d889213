// The run of the profile fits end to end: profiles made in the test (by the
// test's own pseudo-Voigt and back-to-back-exponential formulas, noise free,
// and by the model itself with Poisson noise) fitted back from poor starting
// values; the question asked while the fit has not converged; the listing's
// and the resolution table's layout; the write-back, the calculated curve and
// the reflection marks of the plot.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plot_state.h"
#include "peak_lists.h"
#include "preferences.h"
#include "profile_fit_irf.h"
#include "profile_fit_model.h"
#include "profile_fit_names.h"
#include "profile_fit_roots.h"
#include "profile_fit_run.h"
#include "profile_list.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using namespace vantor2006_test;

constexpr float lambda1 = 1.54056f, lambda2 = 1.54439f;
constexpr double ln2 = 0.69314718055994531;
constexpr double pi = 3.14159265358979324;

// One peak of a fit: its parameters and codes in the layout of the variant
// (CW: position, integrated intensity, D-Gamma, D-Eta; TOF: position,
// intensity and the four shifts).
struct Peak {
  std::vector<float> values;
  std::vector<int> codes;
};

// A fit as the set-up leaves it: globals (CW 9, TOF 6), the two background
// values, the peaks, the range and the cycles.
struct Fit_Case {
  bool tof = false;
  std::vector<float> globals;
  std::vector<int> global_codes;
  std::array<float, 2> bkg{};
  std::array<int, 2> bkg_codes{1, 1};
  std::vector<Peak> peaks;
  float xmin = 0, xmax = 0;
  int cycles = 30;
  float d2tof = 0.0f;
};

// Profile_Fit and Peak_Lists filled as the set-up fills them.
void set_up(const Fit_Case& c) {
  auto& s = Profile_Fit;
  s = Profile_Fit_State{};
  s.nbck = 2;
  s.bkg_x = {c.xmin, c.xmax};
  s.npeaks = static_cast<int>(c.peaks.size());
  s.lambda_quotient = lambda2 / lambda1;
  s.d2tof = c.d2tof;
  s.controls.icyc = c.cycles;
  auto& p = s.params;
  int j = 0;
  auto put = [&](float v, int code) {
    p.pv[static_cast<std::size_t>(j)] = v;
    p.code[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(code);
    ++j;
  };
  for (std::size_t g = 0; g < c.globals.size(); ++g) put(c.globals[g], c.global_codes[g]);
  put(c.bkg[0], c.bkg_codes[0]);
  put(c.bkg[1], c.bkg_codes[1]);
  for (const auto& peak : c.peaks)
    for (std::size_t m = 0; m < peak.values.size(); ++m) put(peak.values[m], peak.codes[m]);
  p.np = j;
  if (c.tof)
    Set_TOF_Parameter_Names(2, s.npeaks);
  else
    Set_CW_Parameter_Names(2, s.npeaks);

  auto& pl = Peak_Lists;
  pl = Peak_Lists_Type{};
  pl.fit_range_left = {c.xmin, c.bkg[0], true, c.bkg_codes[0]};
  pl.fit_range_right = {c.xmax, c.bkg[1], true, c.bkg_codes[1]};
  pl.lambda1 = lambda1;
  pl.lambda2 = lambda2;
  pl.d_to_tof = c.d2tof;
  if (!c.tof) pl.alpha2_ratio = c.globals[0];
  pl.nfit_peaks = static_cast<int>(c.peaks.size());
  for (std::size_t k = 0; k < c.peaks.size(); ++k) {
    auto& e = pl.fit_peaks[k];
    e.position = c.peaks[k].values[0];
    e.intensity = c.peaks[k].values[1];
    e.selected = 1;
  }
}

// The first profile: x, y and variances on a grid, named fit.dat.
void load_profile(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& var,
                  const char* scat = "2theta") {
  nperfiles = 1;
  auto& p = Profile_Pattern(1);
  p.title = "Synthetic pattern";
  p.scattering_variable = scat;
  p.npoints = static_cast<int>(x.size());
  p.x.assign(x.begin(), x.end());
  p.y.assign(y.begin(), y.end());
  p.sigma.assign(var.begin(), var.end());
  p.calc.assign(x.size(), 0.0f);
  p.alloc_x = p.alloc_y = p.alloc_sigma = p.alloc_calc = true;
  p.x_min = x.front();
  p.x_max = x.back();
  p.y_min = *std::min_element(y.begin(), y.end());
  p.y_max = *std::max_element(y.begin(), y.end());
  Profile_Record(1).file_name = "fit.dat";
  Profile_Record(1).kind = "DATA";
}

std::vector<float> grid(float from, float to, float step) {
  std::vector<float> x;
  const int n = static_cast<int>(std::lround((to - from) / step)) + 1;
  for (int i = 0; i < n; ++i) x.push_back(from + step * static_cast<float>(i));
  return x;
}

// The model's values over x at the vector Profile_Fit holds.
std::vector<float> model_values(const std::vector<float>& x, bool tof) {
  std::vector<float> a;
  for (int j = 0; j < Profile_Fit.params.np; ++j)
    if (Profile_Fit.params.code[static_cast<std::size_t>(j)] != 0) a.push_back(Profile_Fit.params.pv[static_cast<std::size_t>(j)]);
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    (tof ? TOF_Profile_Model : CW_Profile_Model)(static_cast<int>(i + 1), x[i], y[i], a, std::nullopt);
  return y;
}

float pv(int j) { return Profile_Fit.params.pv[static_cast<std::size_t>(j - 1)]; }

// Poisson counts about the means (a fixed seed) with their variances, the
// means themselves: variances from the observed counts would bias the fit
// of low backgrounds by about one count.
void counts(const std::vector<float>& mean, std::vector<float>& y, std::vector<float>& var) {
  std::mt19937 rng(20261228);
  y.resize(mean.size());
  var.resize(mean.size());
  for (std::size_t i = 0; i < y.size(); ++i) {
    std::poisson_distribution<int> draw(mean[i]);
    y[i] = static_cast<float>(draw(rng));
    var[i] = mean[i];
  }
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> out;
  std::istringstream in(file_text(file));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
  return n;
}

std::vector<std::string> questions() {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.message == not_converged_question) out.push_back(p.message);
  return out;
}

// ---------------------------------------------------------------------------
// The test's own profile shapes.

// Normalised pseudo-Voigt of FWHM h and mixing eta at distance d.
double pseudo_voigt(double d, double h, double eta) {
  const double g = 2.0 / h * std::sqrt(ln2 / pi) * std::exp(-4.0 * ln2 * d * d / (h * h));
  const double l = 2.0 / (pi * h) / (1.0 + 4.0 * d * d / (h * h));
  return eta * l + (1.0 - eta) * g;
}

// Back-to-back exponentials (rise alpha, decay beta) convolved with a
// normalised Gaussian of variance s2, at dt from the peak.
double back_to_back(double dt, double alpha, double beta, double s2) {
  const double n = alpha * beta / (2.0 * (alpha + beta));
  const double u = 0.5 * alpha * (alpha * s2 + 2.0 * dt), v = 0.5 * beta * (beta * s2 - 2.0 * dt);
  const double y = (alpha * s2 + dt) / std::sqrt(2.0 * s2), z = (beta * s2 - dt) / std::sqrt(2.0 * s2);
  // e^a erfc(b), by its asymptotic form where e^a alone would overflow.
  auto term = [](double a, double b) {
    if (b < 20.0) return std::exp(a) * std::erfc(b);
    const double b2 = b * b;
    return std::exp(a - b2) / (b * std::sqrt(pi)) * (1.0 - 0.5 / b2 + 0.75 / (b2 * b2));
  };
  return n * (term(u, y) + term(v, z));
}

class Profile_Fit_Run : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    Profile_Fit = Profile_Fit_State{};
  }
  void TearDown() override {
    Profile_Fit = Profile_Fit_State{};
    Vantor2006_Test::TearDown();
  }
};

// CW: three Kalpha doublets on a sloping background from the test's own
// pseudo-Voigt (widths from U, V, W; eta from Eta0), noise free with unit
// variances, fitted back from perturbed values of everything they are made
// of.
TEST_F(Profile_Fit_Run, ConstantWavelengthDoubletsComeBackToTheirValues) {
  const double ratio = 0.5, u = 0.05, v = -0.03, w = 0.02, eta0 = 0.3;
  const std::array<double, 3> pos{35.0, 75.0, 115.0}, inten{500.0, 800.0, 1200.0};
  const double b1 = 200.0, b2 = 100.0, x1 = 20.0, x2 = 130.0;
  const auto x = grid(20.0f, 130.0f, 0.02f);
  std::vector<float> y(x.size()), var(x.size(), 1.0f);
  const double q = static_cast<double>(lambda2) / lambda1;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double sum = b1 + (b2 - b1) * (x[i] - x1) / (x2 - x1);
    for (std::size_t k = 0; k < 3; ++k) {
      const double th1 = pos[k] * pi / 360.0;
      const double th2 = std::asin(q * std::sin(th1));
      for (const double th : {th1, th2}) {
        const double t = std::tan(th);
        const double h = std::sqrt((u * t + v) * t + w);
        const double share = th == th1 ? 1.0 / (1.0 + ratio) : ratio / (1.0 + ratio);
        sum += inten[k] * share * pseudo_voigt(x[i] - th * 360.0 / pi, h, eta0);
      }
    }
    y[i] = static_cast<float>(sum);
  }
  load_profile(x, y, var);
  Fit_Case c;
  c.globals = {0.5f, 0, 0, 0.065f, -0.02f, 0.03f, 0, 0.5f, 0};
  c.global_codes = {0, 0, 0, 1, 1, 1, 0, 1, 0};
  c.bkg = {150.0f, 150.0f};
  c.xmin = 20.0f;
  c.xmax = 130.0f;
  for (std::size_t k = 0; k < 3; ++k)
    c.peaks.push_back({{static_cast<float>(pos[k]) + 0.04f, 0.8f * static_cast<float>(inten[k]), 0, 0}, {1, 1, 0, 0}});
  set_up(c);
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(Profile_Fit.controls.reached);
  EXPECT_TRUE(questions().empty());
  auto near = [](float got, double want, const char* what) {
    EXPECT_NEAR(got, want, 1e-3 * std::fabs(want)) << what;
  };
  near(pv(4), u, "U");
  near(pv(5), v, "V");
  near(pv(6), w, "W");
  near(pv(8), eta0, "Eta0");
  near(pv(10), b1, "background 1");
  near(pv(11), b2, "background 2");
  for (int k = 0; k < 3; ++k) {
    near(pv(12 + 4 * k), pos[static_cast<std::size_t>(k)], "position");
    near(pv(13 + 4 * k), inten[static_cast<std::size_t>(k)], "intensity");
  }
  const std::string listing = file_text(work / "fit_pf.out");
  EXPECT_EQ(count_of(listing, " => Convergence reached!"), 1);
}

// CW: one peak whose best mixing is below 0, fitted from a mixing of 0.5:
// the fit keeps the mixing within 0 to 1, ends on 0 with the other values at
// the best that bound leaves, and says it has converged (a mixing floored
// with no derivative below 0 stalled the fit short of them). The peaks are
// the test's own pseudo-Voigt of a FWHM of 0.2 at 32 on a background of 100:
// tails lighter than a Gaussian's (a mixing of -0.05, noise free, unit
// variances) and a Gaussian (mixing 0) counted with Poisson noise, whose
// counts a mixing of -0.0020 fits best. The best values:
// scipy.optimize.curve_fit with the mixing bounded to 0 to 1, on the points
// the fit takes (those strictly between its two background points) and
// their variances.
TEST_F(Profile_Fit_Run, APeakWhoseBestMixingIsBelowZeroEndsOnZero) {
  struct Case {
    const char* what;
    float from, to;
    double eta;
    bool counted;
    // scipy: the two background values, position, intensity, W (the FWHM
    // squared).
    std::array<double, 5> best;
  };
  const std::vector<Case> cases = {
      {"lighter tails than a Gaussian's, noise free", 30.0f, 34.0f, -0.05, false,
       {98.3090344, 98.3090347, 32.0, 507.544053, 0.0396659552}},
      {"a Gaussian with Poisson counts", 31.0f, 33.0f, 0.0, true,
       {99.0814278, 99.5470182, 31.9995821, 504.344865, 0.0401745534}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto x = grid(k.from, k.to, 0.01f);
    std::vector<float> y(x.size()), var(x.size(), 1.0f);
    for (std::size_t i = 0; i < x.size(); ++i)
      y[i] = static_cast<float>(100.0 + 500.0 * pseudo_voigt(x[i] - 32.0, 0.2, k.eta));
    if (k.counted) counts(std::vector<float>(y), y, var);
    load_profile(x, y, var);
    Fit_Case c;
    c.globals = {0, 0, 0, 0, 0, 0.06f, 0, 0.5f, 0};
    c.global_codes = {0, 0, 0, 0, 0, 1, 0, 1, 0};
    c.bkg = {80.0f, 120.0f};
    c.xmin = k.from;
    c.xmax = k.to;
    c.peaks.push_back({{32.03f, 350.0f, 0, 0}, {1, 1, 0, 0}});
    set_up(c);
    const auto asked = questions().size();
    int error = -1;
    CW_Profile_Fit("light.dat", Profile_Pattern(1), error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(Profile_Fit.controls.reached);
    EXPECT_EQ(questions().size(), asked);
    EXPECT_GE(pv(8), 0.0f) << "Eta0";
    EXPECT_LE(pv(8), 1.0e-5f) << "Eta0";
    EXPECT_NEAR(pv(6), k.best[4], 1e-4 * k.best[4]) << "W";
    EXPECT_NEAR(pv(10), k.best[0], 1e-4 * k.best[0]);
    EXPECT_NEAR(pv(11), k.best[1], 1e-4 * k.best[1]);
    EXPECT_NEAR(pv(12), k.best[2], 1e-6 * k.best[2]);
    EXPECT_NEAR(pv(13), k.best[3], 1e-4 * k.best[3]);
  }
}

// TOF: two peaks of back-to-back exponentials convolved with a Gaussian of
// variance Sig-1 d^2, by the test's own formula, noise free; alpha, beta,
// Sig-1, the background, positions and intensities come back.
TEST_F(Profile_Fit_Run, TimeOfFlightPeaksComeBackToTheirValues) {
  const double alpha = 0.15, beta = 0.035, sig1 = 15.0, c2t = 7000.0;
  const std::array<double, 2> pos{12000.0, 16000.0}, inten{5.0e4, 3.0e4};
  const double b1 = 80.0, b2 = 50.0, x1 = 11500.0, x2 = 16800.0;
  const auto x = grid(11500.0f, 16800.0f, 2.0f);
  std::vector<float> y(x.size()), var(x.size(), 1.0f);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double sum = b1 + (b2 - b1) * (x[i] - x1) / (x2 - x1);
    for (std::size_t k = 0; k < 2; ++k) {
      const double d = pos[k] / c2t;
      sum += inten[k] * back_to_back(x[i] - pos[k], alpha, beta, sig1 * d * d);
    }
    y[i] = static_cast<float>(sum);
  }
  load_profile(x, y, var, "TOF");
  Fit_Case c;
  c.tof = true;
  c.d2tof = static_cast<float>(c2t);
  c.globals = {0.19f, 0.028f, 0, 24.0f, 0, 0};  // widths 1.25 times the true ones
  c.global_codes = {1, 1, 0, 1, 0, 0};
  c.bkg = {60.0f, 60.0f};
  c.xmin = 11500.0f;
  c.xmax = 16800.0f;
  for (std::size_t k = 0; k < 2; ++k)
    c.peaks.push_back({{static_cast<float>(pos[k]) + 4.0f, 0.7f * static_cast<float>(inten[k]), 0, 0, 0, 0},
                       {1, 1, 0, 0, 0, 0}});
  set_up(c);
  int error = -1;
  TOF_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(Profile_Fit.controls.reached);
  EXPECT_TRUE(questions().empty());
  auto near = [](float got, double want, const char* what) {
    EXPECT_NEAR(got, want, 1e-3 * std::fabs(want)) << what;
  };
  near(pv(1), alpha, "alpha");
  near(pv(2), beta, "beta");
  near(pv(4), sig1, "Sig-1");
  near(pv(7), b1, "background 1");
  near(pv(8), b2, "background 2");
  for (int k = 0; k < 2; ++k) {
    near(pv(9 + 6 * k), pos[static_cast<std::size_t>(k)], "position");
    near(pv(10 + 6 * k), inten[static_cast<std::size_t>(k)], "intensity");
  }
  // Written back into the table and the set-up.
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[1].position, pv(15));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[1].intensity, pv(16));
  EXPECT_FLOAT_EQ(Peak_Lists.global_parameters[3], pv(4));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_right.y, pv(8));
}

// A pattern the model itself makes with realistic settings and Poisson
// counts, fitted from far-off widths and shifted positions, lands on the
// values it was made from within four of its standard deviations.
struct Noisy_Case {
  const char* what;
  Fit_Case truth;
  Fit_Case start;
  std::vector<float> x;
};

Noisy_Case cw_noisy() {
  Noisy_Case n;
  n.what = "constant wavelength";
  auto& t = n.truth;
  t.globals = {0.5f, 0, 0, 0.04f, -0.02f, 0.02f, 0, 0.35f, 0};
  t.global_codes = {0, 0, 0, 1, 1, 1, 0, 1, 0};
  t.bkg = {150.0f, 90.0f};
  t.xmin = 20.0f;
  t.xmax = 60.0f;
  for (float p : {26.0f, 31.5f, 33.0f, 44.6f, 52.3f})
    t.peaks.push_back({{p, 40.0f + 6.0f * p, 0, 0}, {1, 1, 0, 0}});
  n.start = t;
  n.start.globals = {0.5f, 0, 0, 0.02f, -0.01f, 0.07f, 0, 0.6f, 0};  // widths near twice the true ones
  n.start.bkg = {120.0f, 120.0f};
  for (auto& p : n.start.peaks) {
    p.values[0] += 0.06f;
    p.values[1] *= 0.6f;
  }
  n.x = grid(20.0f, 60.0f, 0.01f);
  return n;
}

Noisy_Case tof_noisy() {
  Noisy_Case n;
  n.what = "time of flight";
  auto& t = n.truth;
  t.tof = true;
  t.d2tof = 6500.0f;
  t.globals = {0.12f, 0.03f, 0, 12.0f, 0, 0};
  t.global_codes = {1, 1, 0, 1, 0, 0};
  t.bkg = {40.0f, 25.0f};
  t.xmin = 9000.0f;
  t.xmax = 15000.0f;
  for (float p : {9800.0f, 11200.0f, 11500.0f, 13900.0f})
    t.peaks.push_back({{p, 2.0e4f, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}});
  n.start = t;
  n.start.globals = {0.15f, 0.025f, 0, 18.0f, 0, 0};
  n.start.bkg = {30.0f, 30.0f};
  for (auto& p : n.start.peaks) {
    p.values[0] += 3.0f;
    p.values[1] *= 0.7f;
  }
  n.x = grid(9000.0f, 15000.0f, 2.0f);
  return n;
}

TEST_F(Profile_Fit_Run, PoissonCountsMadeByTheModelAreFittedWithinTheirSigmas) {
  for (const Noisy_Case& n : {cw_noisy(), tof_noisy()}) {
    SCOPED_TRACE(n.what);
    const auto asked = questions().size();
    set_up(n.truth);
    std::vector<float> y, var;
    counts(model_values(n.x, n.truth.tof), y, var);
    load_profile(n.x, y, var, n.truth.tof ? "TOF" : "2theta");
    set_up(n.start);
    int error = -1;
    if (n.truth.tof)
      TOF_Profile_Fit("fit.dat", Profile_Pattern(1), error);
    else
      CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(Profile_Fit.controls.reached) << "convergence declared by the fit";
    EXPECT_EQ(questions().size(), asked);
    // The truth's vector against the fit's, refined parameters only.
    Fit_Parameters_Type fitted = Profile_Fit.params;
    set_up(n.truth);
    int checked = 0;
    for (int j = 1; j <= fitted.np; ++j) {
      if (fitted.code[static_cast<std::size_t>(j - 1)] == 0) continue;
      const float got = fitted.pv[static_cast<std::size_t>(j - 1)], want = pv(j);
      const float sd = fitted.spv[static_cast<std::size_t>(j - 1)];
      EXPECT_GT(sd, 0.0f) << fitted.nampar[static_cast<std::size_t>(j - 1)];
      EXPECT_LT(std::fabs(got - want), 4.0f * sd)
          << fitted.nampar[static_cast<std::size_t>(j - 1)] << ": " << got << " against " << want << " +- " << sd;
      ++checked;
    }
    EXPECT_EQ(checked, n.truth.tof ? 3 + 2 + 8 : 4 + 2 + 10);
  }
}

// The deviations a fit gives are scaled by sqrt(Chi2): counts whose
// variances are given a hundred times too small (a Chi2 a hundred times
// larger) give the same values and the same deviations, where the
// deviations of the weights alone would be ten times smaller. The listing
// says so and lists the scaled deviations after the final list.
TEST_F(Profile_Fit_Run, TheDeviationsAreScaledBySqrtChi2) {
  for (const bool tof : {false, true}) {
    SCOPED_TRACE(tof ? "time of flight" : "constant wavelength");
    const Noisy_Case n = tof ? tof_noisy() : cw_noisy();
    std::vector<std::vector<float>> values, deviations;
    for (const float variance_factor : {1.0f, 0.01f}) {
      set_up(n.truth);
      std::vector<float> y, var;
      counts(model_values(n.x, tof), y, var);
      for (float& v : var) v *= variance_factor;
      load_profile(n.x, y, var, tof ? "TOF" : "2theta");
      set_up(n.start);
      int error = -1;
      if (tof)
        TOF_Profile_Fit("fit.dat", Profile_Pattern(1), error);
      else
        CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
      ASSERT_EQ(error, 0);
      ASSERT_TRUE(Profile_Fit.controls.reached);
      values.push_back(Profile_Fit.params.pv);
      deviations.push_back(Profile_Fit.params.spv);
      const std::string listing = file_text(work / "fit_pf.out");
      EXPECT_EQ(count_of(listing, " => The standard deviations of the results are those above multiplied by sqrt(Chi2) ="),
                1);
      EXPECT_EQ(count_of(listing, "REFINED PARAMETERS AND STANDARD DEVIATIONS SCALED BY SQRT(CHI2)"), 1);
    }
    int compared = 0;
    for (int j = 1; j <= Profile_Fit.params.np; ++j) {
      const auto k = static_cast<std::size_t>(j - 1);
      if (Profile_Fit.params.code[k] == 0) continue;
      SCOPED_TRACE(Profile_Fit.params.nampar[k]);
      EXPECT_NEAR(values[1][k], values[0][k], 0.2f * deviations[0][k]) << "the same minimum, to its convergence";
      EXPECT_GT(deviations[0][k], 0.0f);
      EXPECT_NEAR(deviations[1][k] / deviations[0][k], 1.0f, 0.02f);
      ++compared;
    }
    EXPECT_GT(compared, 10);
  }
}

// A small CW case for the listing, the question and the plot: two doublets
// made by the model on a sloping background, started with shifted positions.
Fit_Case small_cw(bool shifted) {
  Fit_Case c;
  c.globals = {0.5f, 0, 0, 0.01f, -0.002f, 0.015f, 0, 0.4f, 0};
  c.global_codes = {0, 0, 0, 0, 0, 1, 0, 1, 0};
  c.bkg = {100.0f, 140.0f};
  c.xmin = 20.0f;
  c.xmax = 40.0f;
  c.cycles = 5;
  c.peaks.push_back({{28.0f, 500.0f, 0.01f, 0}, {1, 1, 1, 0}});
  c.peaks.push_back({{33.25f, 250.5f, 0, 0.02f}, {1, 1, 0, 0}});
  if (shifted)
    for (auto& p : c.peaks) p.values[0] += 0.05f;
  return c;
}

// Counts about the profile of small_cw(false) from 18 to 42 degrees: points
// outside the fitting range too.
std::vector<float> load_small_cw() {
  const auto x = grid(18.0f, 42.0f, 0.02f);
  set_up(small_cw(false));
  std::vector<float> y, var;
  counts(model_values(x, false), y, var);
  load_profile(x, y, var);
  return y;
}

TEST_F(Profile_Fit_Run, TheListingHeaderOfAConstantWavelengthRun) {
  load_small_cw();
  Profile_Pattern(1).title = "Test pattern";
  Fit_Case c = small_cw(false);
  c.globals[2] = 4e-6f;  // D_L below 1e-5 is listed as 0 (taken as 0 for the run)
  set_up(c);
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  const std::vector<std::string> want = {
      " ",
      " ",
      "            ------------------------------------ ",
      "                  --- PROGRAM: QUENDO ---",
      "                 (version 4.0 April - 2009) ",
      "            ------------------------------------ ",
      "",
      " => TITLE: Test pattern",
      "",
      " => 2Theta range, peaks and cycles read ",
      " => 2Theta(init)    :    20.000000",
      " => 2Theta(fin )    :    40.000000",
      " => Number of peaks :     2",
      " => Number of background points :     2",
      " => Number of cycles:     5",
      " => Wave (A)               :      1.540560      1.544390",
      "",
      " => Global parameters                 Flag",
      " => Kalph2/Kalph1 ratio    :      0.500000  0",
      " => Asymmetry parameter S_L:      0.000000  0",
      " => Asymmetry parameter D_L:      0.000000  0",
      "",
      "      Profile Parameters for Pseudo-Voigt",
      "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
      "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT",
      "    ETA  = Eta0 + X * 2T ",
      "",
      " => Parameter  U           :      0.010000  0",
      " => Parameter  V           :     -0.002000  0",
      " => Parameter  W           :      0.015000  1",
      " => Parameter  Z           :      0.000000  0",
      " => Parameter Eta0         :      0.400000  1",
      " => Parameter  X           :      0.000000  0",
      "",
      " => Background parameters",
      "      Scatt. Variable     Background  Flag",
      "           20.0000          100.0000   1",
      "           40.0000          140.0000   1",
      "",
      "      Position      Intensity      D-Gamma         D-Eta          Flags",
      "",
      "     28.000000        500.00      0.010000      0.000000       1  1  1  0",
      "     33.250000        250.50      0.000000      0.020000       1  1  0  0",
      "",
      " => Total number of refined parameters:    9",
      "",
      "",
      " -------------------------------------------------",
      " => Marquardt Least Squares Fitting for   5 cycles",
  };
  const auto got = lines_of(work / "fit_pf.out");
  ASSERT_GE(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "line " << k + 1;
  EXPECT_FALSE(Profile_Fit.half_sum && Profile_Fit.asymmetric) << "S_L + D_L below 1e-5: no asymmetry";
  EXPECT_TRUE(Profile_Fit.half_sum);
}

TEST_F(Profile_Fit_Run, TheListingHeaderOfATimeOfFlightRun) {
  const auto x = grid(11000.0f, 13000.0f, 4.0f);
  Fit_Case c;
  c.tof = true;
  c.d2tof = 7000.0f;
  c.globals = {0.15f, 0.035f, 0, 15.0f, 1.5f, 0};
  c.global_codes = {1, 1, 0, 1, 0, 0};
  c.bkg = {80.0f, 50.0f};
  c.xmin = 11000.0f;
  c.xmax = 13000.0f;
  c.cycles = 12;
  c.peaks.push_back({{12000.0f, 5.0e4f, 0.5f, 0.01f, -0.002f, 0}, {1, 1, 0, 0, 0, 0}});
  set_up(c);
  load_profile(x, model_values(x, true), std::vector<float>(x.size(), 1.0f), "TOF");
  Profile_Pattern(1).title = "TOF pattern";
  int error = -1;
  TOF_Profile_Fit("run.tof.dat", Profile_Pattern(1), error);  // the stem ends before the last "."
  const std::vector<std::string> want = {
      " ",
      "            ------------------------------------ ",
      "                  --- PROGRAM: KELPTOR ---",
      "                 (version 4.0 April - 2009) ",
      "            ------------------------------------ ",
      "",
      " => TITLE: TOF pattern",
      "",
      " => TOF range, peaks and cycles read ",
      " => TOF(init)       :      11000.000",
      " => TOF(fin )       :      13000.000",
      " => Number of peaks :     1",
      " => Number of background points :     2",
      " => Number of cycles:    12",
      "",
      " => Global parameters          Flag",
      " => Global-Alpha      0.150000  1",
      " => Global-Beta       0.035000  1",
      " => Sig-2             0.000000  0",
      " => Sig-1            15.000000  1",
      " => Sig-0             1.500000  0",
      " => Global-Eta        0.000000  0",
      "",
      " => Background parameters",
      "      Scatt. Variable     Background  Flag",
      "        11000.0000           80.0000   1",
      "        13000.0000           50.0000   1",
      "",
      "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags",
      "",
      "  12000.000000      50000.00      0.500000      0.010000     -0.002000      0.000000      1 1 0 0 0 0",
      "",
      " => Total number of refined parameters:    7",
      "",
  };
  const auto got = lines_of(work / "run.tof_pf.out");
  ASSERT_GE(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "line " << k + 1;
}

TEST_F(Profile_Fit_Run, OutputStems) {
  EXPECT_EQ(Fit_Output_Stem("pattern.dat"), "pattern");
  EXPECT_EQ(Fit_Output_Stem("a.b.xy  "), "a.b");
  EXPECT_EQ(Fit_Output_Stem("noext  "), "noext");
  EXPECT_EQ(Fit_Output_Stem(".hidden"), ".hidden");
}

// A fit held at one cycle a run cannot converge: the question comes after
// every run, Yes goes on from the values reached and No stops; convergence
// is never said, and the values reached are written back.
TEST_F(Profile_Fit_Run, AFitThatHasNotConvergedAsksWhetherToGoOn) {
  load_small_cw();
  Fit_Case c = small_cw(true);
  c.cycles = 1;
  set_up(c);
  drv::answer_button("", 1);  // Yes
  drv::answer_button("", 1);  // Yes
  drv::answer_button("", 2);  // No
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(questions().size(), 3u);
  EXPECT_FALSE(Profile_Fit.controls.reached);
  const std::string listing = file_text(work / "fit_pf.out");
  EXPECT_EQ(count_of(listing, " => Marquardt Least Squares Fitting for "), 3);
  EXPECT_EQ(count_of(listing, "Convergence reached"), 0);
  // The values reached: moved from the start towards 28 and 33.25, and in
  // the table.
  const float p1 = pv(12), p2 = pv(16);
  EXPECT_LT(std::fabs(p1 - 28.0f), 0.05f);
  EXPECT_NE(p1, 28.05f);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].position, p1);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[1].position, p2);
  // CW intensities go back as heights over 1.6064467 x FWHM; a FWHM of 0
  // leaves the integrated intensity.
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].intensity, pv(13) / (1.6064467f * pv(14)));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].fwhm, pv(14));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[1].intensity, pv(17));
  EXPECT_FLOAT_EQ(Peak_Lists.global_parameters[2], pv(6));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_left.y, pv(10));
  EXPECT_FLOAT_EQ(Peak_Lists.alpha2_ratio, 0.5f);
  EXPECT_TRUE(drv::failures().empty());
}

// After the run the calculated values are the fitted curve inside the range
// and the observed values outside; the picture holds one row of reflection
// marks at the fitted positions.
TEST_F(Profile_Fit_Run, TheFittedCurveAndTheReflectionMarks) {
  const auto y = load_small_cw();
  Fit_Case c = small_cw(true);
  c.cycles = 30;
  set_up(c);
  Peak_Lists.nfit_peaks = 3;  // a third entry, not selected, stays out of the fit
  Peak_Lists.fit_peaks[2].position = 36.0f;
  Peak_Lists.fit_peaks[2].selected = 0;
  Peak_Lists.fit_peaks[2].intensity = 77.0f;
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  ASSERT_TRUE(Profile_Fit.controls.reached);
  const auto& p = Profile_Pattern(1);
  const auto fitted = model_values(std::vector<float>(p.x.begin(), p.x.end()), false);
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    if (p.x[i] > 20.0f && p.x[i] < 40.0f)
      EXPECT_FLOAT_EQ(p.calc[i], fitted[i]) << p.x[i];
    else
      EXPECT_EQ(p.calc[i], y[i]) << p.x[i];
  }
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[2].intensity, 77.0f);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[2].position, 36.0f);
  const auto& rec = Profile_Record(1);
  ASSERT_EQ(rec.nphases, 1);
  ASSERT_EQ(rec.nref, 2);
  EXPECT_EQ(*rec.refl_phase, (std::vector<int>{1, 1}));
  EXPECT_FLOAT_EQ((*rec.refl_pos)[0], pv(12));
  EXPECT_FLOAT_EQ((*rec.refl_pos)[1], pv(16));
  const auto& s = Plot_State;
  EXPECT_FALSE(s.PrfLoaded);
  EXPECT_EQ(s.ProfilePRFactive, 1);
  EXPECT_TRUE(s.PrfShowCalc && s.PrfShowDiff && s.PrfShowRefl);
  float lo = 1e30f, hi = -1e30f;
  for (std::size_t i = 0; i < p.x.size(); ++i)
    if (p.x[i] > 20.0f && p.x[i] < 40.0f) {
      lo = std::min({lo, static_cast<float>(p.y[i]), p.calc[i]});
      hi = std::max({hi, static_cast<float>(p.y[i]), p.calc[i]});
    }
  const float d = hi - lo, band = 0.14f * d;
  EXPECT_FLOAT_EQ(s.DiffBase, lo - band);
  EXPECT_FLOAT_EQ(s.TickUpper[0], band - 10.0f * band / 28.0f);
  EXPECT_FLOAT_EQ(s.TickLower[0], band - 17.0f * band / 28.0f);
  EXPECT_FLOAT_EQ(s.LastXmin, 20.0f);
  EXPECT_FLOAT_EQ(s.LastXmax, 40.0f);
  EXPECT_FLOAT_EQ(s.LastYmin, lo - 0.3f * d);
  EXPECT_FLOAT_EQ(s.LastYmax, hi + 0.05f * d);
  // The marks: vertical lines in the reflection colour at the positions
  // (the frame spans 0.15 to 0.85 of the canvas).
  std::vector<float> marks;
  for (const auto& item : drv::drawn_bitmap_items(s.PlotBitmap))
    if (item.shape == 1 && item.colour == Plot_Preferences.refl_colour && item.points.size() == 2 &&
        item.points[0][0] == item.points[1][0])
      marks.push_back(item.points[0][0]);
  ASSERT_EQ(marks.size(), 2u);
  for (int k = 0; k < 2; ++k)
    EXPECT_NEAR(marks[static_cast<std::size_t>(k)], 0.15f + 0.7f * ((*rec.refl_pos)[static_cast<std::size_t>(k)] - 20.0f) / 20.0f,
                1e-3f);
}

// The resolution table: created with its header and count line, one line
// per peak at its refined position, appended without a header by a second
// run, read again by the resolution-file reader; the widths split from the
// first component's FWHM and eta give that FWHM and eta back.
TEST_F(Profile_Fit_Run, TheResolutionTableIsCreatedThenAppended) {
  const auto x = grid(20.0f, 60.0f, 0.01f);
  Fit_Case c;
  c.globals = {0.5f, 0, 0, 0.04f, -0.02f, 0.02f, 0, 0.35f, 0.002f};
  c.global_codes = {0, 0, 0, 1, 1, 1, 0, 1, 1};
  c.bkg = {150.0f, 90.0f};
  c.xmin = 20.0f;
  c.xmax = 60.0f;
  for (float p : {26.0f, 37.5f, 52.3f}) c.peaks.push_back({{p, 300.0f, 0, 0}, {1, 1, 0, 0}});
  set_up(c);
  std::vector<float> y, var;
  counts(model_values(x, false), y, var);
  load_profile(x, y, var);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    set_up(c);
    Profile_Fit.write_resolution = true;
    int error = -1;
    CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
    ASSERT_TRUE(Profile_Fit.controls.reached);
    const auto lines = lines_of(work / "fit_pf.IRF");
    ASSERT_EQ(lines.size(), 2u + 3u * static_cast<std::size_t>(run));
    EXPECT_EQ(lines[0], "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
    EXPECT_EQ(lines[1], "       3    <<<< Include number of points in the following list");
    for (int k = 0; k < 3; ++k) {
      const auto& e = Profile_Fit.cw[static_cast<std::size_t>(k)];
      const std::string& line = lines[static_cast<std::size_t>(2 + 3 * (run - 1) + k)];
      EXPECT_EQ(line, Resolution_Line(pv(12 + 4 * k), e.h1, e.eta1, pv(2), pv(3)));
      char pos[32];
      std::snprintf(pos, sizeof pos, " %12.6f ", static_cast<double>(pv(12 + 4 * k)));
      EXPECT_EQ(line.substr(0, 14), pos);
      // The split: the TCH FWHM of (HG, HL) is H, and HL / H gives eta.
      std::istringstream in(line);
      double two_theta = 0, hg = 0, hl = 0;
      in >> two_theta >> hg >> hl;
      const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                    4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                                0.2);
      const double qq = hl / h;
      EXPECT_NEAR(h, e.h1, 2e-4 * e.h1 + 1e-6);
      EXPECT_NEAR(1.36603 * qq - 0.47719 * qq * qq + 0.11116 * qq * qq * qq, e.eta1, 2e-4);
    }
  }
  int flag = -1;
  Read_Irf_Fitting((work / "fit_pf").string(), flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Irf_Fit_Record.npoints, 3);
}

TEST_F(Profile_Fit_Run, AnEtaOfZeroWritesTheStarLine) {
  const auto x = grid(20.0f, 40.0f, 0.01f);
  Fit_Case c = small_cw(false);
  c.globals[7] = 0.0f;  // Eta0 0 and fixed, D-Eta 0: eta = 0
  c.global_codes[7] = 0;
  c.peaks[1].values[3] = 0.0f;
  set_up(c);
  std::vector<float> y, var;
  counts(model_values(x, false), y, var);
  load_profile(x, y, var);
  set_up(c);
  Profile_Fit.write_resolution = true;
  int error = -1;
  CW_Profile_Fit("gauss.xy", Profile_Pattern(1), error);
  const auto lines = lines_of(work / "gauss_pf.IRF");
  ASSERT_EQ(lines.size(), 4u);
  char pos[16];
  std::snprintf(pos, sizeof pos, "%12.6f", static_cast<double>(pv(12)));
  EXPECT_EQ(lines[2], " " + std::string(pos) + "     ******    ******    0.000000    0.000000");
  EXPECT_NEAR(pv(12), 28.0f, 0.01f);
}

// A fitting range that holds no point: the listing header, then the message;
// no fit, nothing written back, nothing drawn. A TOF run with a d-to-TOF
// coefficient of 0 stops before anything is written.
TEST_F(Profile_Fit_Run, RunsThatStopBeforeTheFit) {
  load_small_cw();
  Fit_Case c = small_cw(true);
  c.xmin = 50.0f;
  c.xmax = 60.0f;
  set_up(c);
  Profile_Fit.write_resolution = true;
  const auto before = Profile_Pattern(1).calc;
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"No point of the profile lies inside the fitting range!"}));
  const std::string listing = file_text(work / "fit_pf.out");
  EXPECT_NE(listing.find(" => Total number of refined parameters:    9"), std::string::npos);
  EXPECT_EQ(listing.find("Marquardt"), std::string::npos);
  EXPECT_FALSE(fs::exists(work / "fit_pf.IRF"));
  EXPECT_EQ(Profile_Pattern(1).calc, before);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].position, 28.05f);
  EXPECT_EQ(Profile_Record(1).nref, 0);
  EXPECT_EQ(Plot_State.ProfilePRFactive, 0);

  Fit_Case t;
  t.tof = true;
  t.d2tof = 0.0f;
  t.globals = {0.15f, 0.035f, 0, 15.0f, 0, 0};
  t.global_codes = {1, 1, 0, 1, 0, 0};
  t.xmin = 19.0f;
  t.xmax = 41.0f;
  t.peaks.push_back({{30.0f, 100.0f, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}});
  set_up(t);
  error = -1;
  TOF_Profile_Fit("tof.dat", Profile_Pattern(1), error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(box_messages("Error Message").back(), "The d to TOF coefficient is zero!");
  EXPECT_FALSE(fs::exists(work / "tof_pf.out"));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].position, 30.0f);
}

}  // namespace

namespace {

// Points without a positive variance (a variance of 0, or no variance array
// at all) take weight 1 instead of an infinite weight: the fit still
// converges on finite values.
TEST_F(Profile_Fit_Run, PointsWithoutAVarianceTakeUnitWeight) {
  for (bool no_array : {false, true}) {
    SCOPED_TRACE(no_array ? "no variance array" : "variances 0");
    load_small_cw();
    auto& p = Profile_Pattern(1);
    if (no_array)
      p.sigma.clear();
    else
      std::fill(p.sigma.begin(), p.sigma.end(), 0.0f);
    Fit_Case c = small_cw(true);
    c.cycles = 30;
    set_up(c);
    int error = -1;
    CW_Profile_Fit("fit.dat", p, error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(Profile_Fit.controls.reached);
    EXPECT_NEAR(pv(12), 28.0f, 0.01f);
    for (float v : p.calc) ASSERT_TRUE(std::isfinite(v));
  }
}

// A resolution file that cannot be written is reported by name; the fit is
// still written back and drawn.
TEST_F(Profile_Fit_Run, AResolutionFileThatCannotBeWrittenIsReported) {
  load_small_cw();
  Fit_Case c = small_cw(true);
  c.cycles = 30;
  set_up(c);
  Profile_Fit.write_resolution = true;
  fs::create_directory(work / "fit_pf.IRF");  // a folder where the file would go
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Unable to write the file fit_pf.IRF"}));
  EXPECT_FLOAT_EQ(Peak_Lists.fit_peaks[0].position, pv(12));
  EXPECT_EQ(Profile_Record(1).nref, 2);
}

}  // namespace

namespace {

// While the fit works the window answers: a new size of the main window
// given during the fit is served by a new picture before the fit ends; a
// menu command given meanwhile is dropped.
TEST_F(Profile_Fit_Run, TheWindowAnswersWhileTheFitWorks) {
  load_small_cw();
  Fit_Case c = small_cw(true);
  c.cycles = 30;
  set_up(c);
  int bitmap_during = -1;
  drv::busy_step([] { drv::resize_window(0, 900, 700); });
  drv::busy_step([&bitmap_during] {
    bitmap_during = Plot_State.PlotBitmap;  // the picture of the new size
    drv::select_menu(40150);
  });
  const int before = Plot_State.PlotBitmap;
  int error = -1;
  CW_Profile_Fit("fit.dat", Profile_Pattern(1), error);
  EXPECT_EQ(drv::busy_steps_left(), 0);
  EXPECT_NE(bitmap_during, before) << "the resize was served during the fit";
  EXPECT_TRUE(Profile_Fit.controls.reached);
  EXPECT_EQ(questions().size(), 0u);
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

}  // namespace
