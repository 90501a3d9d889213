// The two model functions of the profile fit: every analytic derivative
// against a central difference of the model itself, the floors whose
// derivative is 0, a mixing outside 0 to 1 with its own, the doublet ratio and intensities at 0, fixed parameters,
// and the time-of-flight window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "profile_fit_model.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"

namespace {

using namespace vantor2006;

using Model = void (*)(int, float, float&, std::span<const float>, std::optional<std::span<float>>);

// The refined values of the current vector (every code 1 unless set).
std::vector<float> refined_values() {
  std::vector<float> a;
  for (int j = 0; j < Profile_Fit.params.np; ++j)
    if (Profile_Fit.params.code[static_cast<std::size_t>(j)] != 0) a.push_back(Profile_Fit.params.pv[static_cast<std::size_t>(j)]);
  return a;
}

float value(Model m, float x, const std::vector<float>& a) {
  float y = 0.0f;
  m(1, x, y, a, std::nullopt);
  return y;
}

std::vector<float> analytic(Model m, float x, const std::vector<float>& a, float& y) {
  std::vector<float> d(a.size(), 0.0f);
  m(1, x, y, a, std::span<float>(d));
  return d;
}

// Every refined parameter's derivative at every x against a central
// difference (in double around the single-precision model) with steps
// `steps` (one per refined parameter); agreement within 1e-3 of the larger
// of the derivative and the parameter's largest derivative over the points
// times 1e-1 (the noise floor of single precision).
void check_derivatives(Model m, const std::vector<float>& xs, const std::vector<float>& steps,
                       const std::string& what, const std::vector<std::size_t>& loose = {}) {
  const auto a = refined_values();
  ASSERT_EQ(a.size(), steps.size());
  std::vector<std::vector<float>> an, nu;
  std::vector<float> ys;
  for (float x : xs) {
    float y = 0.0f;
    an.push_back(analytic(m, x, a, y));
    ys.push_back(y);
    std::vector<float> row;
    for (std::size_t j = 0; j < a.size(); ++j) {
      auto up = a, down = a;
      up[j] += steps[j];
      down[j] -= steps[j];
      const double h = static_cast<double>(up[j]) - static_cast<double>(down[j]);
      row.push_back(static_cast<float>((static_cast<double>(value(m, x, up)) - value(m, x, down)) / h));
    }
    nu.push_back(row);
  }
  for (std::size_t j = 0; j < a.size(); ++j) {
    float scale = 0.0f;
    for (std::size_t k = 0; k < xs.size(); ++k) scale = std::max(scale, std::fabs(an[k][j]));
    for (std::size_t k = 0; k < xs.size(); ++k) {
      // Rounding of the single-precision values differenced: a few tens of
      // units in the last place of y over the step.
      const float noise = 50.0f * 6e-8f * std::fabs(ys[k]) / steps[j];
      const bool is_loose = std::find(loose.begin(), loose.end(), j) != loose.end();
      const float tol = (is_loose ? 0.1f : 1e-3f) * std::max(std::fabs(an[k][j]), 0.1f * scale) + noise + 1e-6f;
      EXPECT_NEAR(an[k][j], nu[k][j], tol) << what << ": parameter " << j + 1 << " at x = " << xs[k];
    }
  }
}

void set_vector(const std::vector<float>& values) {
  Profile_Fit.params = Fit_Parameters_Type{};
  Profile_Fit.params.np = static_cast<int>(values.size());
  for (std::size_t j = 0; j < values.size(); ++j) {
    Profile_Fit.params.pv[j] = values[j];
    Profile_Fit.params.code[j] = 1;
  }
  Profile_Fit.full.clear();
}

// Two CW doublets on a sloping background between 20 and 40 degrees.
void cw_setup(float ratio, float s_l, float d_l, bool asymmetric) {
  Profile_Fit = Profile_Fit_State{};
  Profile_Fit.nbck = 2;
  Profile_Fit.bkg_x = {20.0f, 40.0f};
  Profile_Fit.npeaks = 2;
  Profile_Fit.lambda_quotient = 1.54439f / 1.54056f;
  Profile_Fit.asymmetric = asymmetric;
  Profile_Fit.half_sum = d_l <= 1e-5f;
  set_vector({ratio, s_l, d_l, 0.02f, -0.01f, 0.01f, 0.002f, 0.3f, 0.004f, 100.0f, 140.0f,
              28.0f, 500.0f, 0.01f, 0.05f,    // peak 1: position, intensity, D-Gamma, D-Eta
              31.5f, 300.0f, 0.02f, -0.02f}); // peak 2
}

std::vector<float> cw_steps() {
  return {0.01f, 1e-4f, 1e-4f, 1e-4f, 1e-4f, 1e-4f, 1e-4f, 0.01f, 1e-3f, 1.0f, 1.0f,
          1e-3f, 10.0f, 1e-3f, 0.01f, 1e-3f, 10.0f, 1e-3f, 0.01f};
}

const std::vector<float> cw_points = {21.0f, 27.7f, 27.9f, 28.0f, 28.05f, 28.12f, 28.3f,
                                      31.3f, 31.5f, 31.6f, 31.62f, 32.0f, 39.0f};

TEST(CW_Profile_Model, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    const char* what;
    float ratio, s_l, d_l;
    bool asymmetric;
  };
  // The axial-divergence sum of the library steps where its quadrature
  // changes order, by several per cent of its derivatives at these widths,
  // so central differences of it cannot be held to 1e-3: with asymmetry on,
  // the model is checked against the library's own derivatives below.
  for (const Case& c : {Case{"symmetric, ratio 0.5", 0.5f, 0.0f, 0.0f, false},
                        Case{"symmetric, ratio 0.8", 0.8f, 0.0f, 0.0f, false}}) {
    cw_setup(c.ratio, c.s_l, c.d_l, c.asymmetric);
    check_derivatives(CW_Profile_Model, cw_points, cw_steps(), c.what);
  }
}

TEST(CW_Profile_Model, AsymmetricDerivativesAreTheLibrarysThroughTheChain) {
  // Ratio 0 and one peak: the model's derivatives at x are the intensity
  // times the library's, through H1 and eta1 for the widths and etas.
  for (bool half : {false, true}) {
    SCOPED_TRACE(half ? "D_L taken as 0" : "S_L and D_L");
    cw_setup(0.0f, 0.03f, half ? 0.0f : 0.02f, true);
    Profile_Fit.npeaks = 1;
    Profile_Fit.params.np = 15;
    auto a = refined_values();
    float y = 0;
    const float x = 27.95f;
    const auto d = analytic(CW_Profile_Model, x, a, y);
    const auto& e = Profile_Fit.cw[0];
    float dp, dh, de, dsl, ddl, om;
    tlvr::powderprofiles_finger::prof_val(e.eta1, e.h1, 0.03f, half ? 0.0f : 0.02f, x, e.pos1, dp, dh, de, dsl, ddl,
                                          om, true, half);
    const float bkg = 100.0f + 40.0f * (x - 20.0f) / 20.0f;
    EXPECT_NEAR(y, bkg + e.i1 * om, 1e-3f);
    EXPECT_FLOAT_EQ(d[1], e.i1 * dsl);
    EXPECT_FLOAT_EQ(d[2], e.i1 * ddl);
    EXPECT_FLOAT_EQ(d[13], e.i1 * dh);                 // D-Gamma
    EXPECT_FLOAT_EQ(d[14], e.i1 * de);                 // D-Eta
    EXPECT_FLOAT_EQ(d[5], e.i1 * dh * e.dh1_w);        // W
    EXPECT_FLOAT_EQ(d[8], e.i1 * de * e.pos1);         // X
    EXPECT_NEAR(d[11], e.i1 * (dp + dh * e.dh1_pos + de * 0.004f), 1e-4f * std::fabs(d[11]));  // position
  }
}

TEST(CW_Profile_Model, ValueIsBackgroundPlusTheTwoComponents) {
  cw_setup(0.5f, 0.0f, 0.0f, false);
  const auto a = refined_values();
  const float x = 28.02f;
  const float y = value(CW_Profile_Model, x, a);
  // By hand from the Part's widths: component 1 and 2 of both peaks.
  const double q = 1.54439 / 1.54056;
  double expect = 100.0 + (140.0 - 100.0) * (x - 20.0) / 20.0;
  for (int k = 0; k < 2; ++k) {
    const double pos = a[11 + 4 * k], in = a[12 + 4 * k], dg = a[13 + 4 * k], de = a[14 + 4 * k];
    const double i1 = in / 1.5;
    const double th = 0.5 * pos / 57.29578;
    const double t = std::tan(th);
    const double h1 = 0.002 / std::cos(th) + std::sqrt((0.02 * t - 0.01) * t + 0.01) + dg;
    const double e1 = 0.004 * pos + 0.3 + de;
    const double th2 = std::asin(q * std::sin(th));
    const double t2 = std::tan(th2);
    const double h2 = dg + 0.002 / std::cos(th2) + std::sqrt((0.02 * t2 - 0.01) * t2 + 0.01);
    const double e2 = 0.004 * 114.59156 * th2 + 0.3 + de;
    expect += i1 * tlvr::powderprofiles_finger::prof_val_value(float(e1), float(h1), 0, 0, x, float(pos), false, true);
    expect += 0.5 * i1 *
              tlvr::powderprofiles_finger::prof_val_value(float(e2), float(h2), 0, 0, x, float(114.59156 * th2), false,
                                                          true);
  }
  EXPECT_NEAR(y, expect, 1e-4 * expect);
}

TEST(CW_Profile_Model, RatioZeroGivesNoSecondComponentAndFiniteDerivatives) {
  cw_setup(0.0f, 0.0f, 0.0f, false);
  const auto a = refined_values();
  float y = 0;
  const auto d = analytic(CW_Profile_Model, 28.0f, a, y);
  EXPECT_FLOAT_EQ(Profile_Fit.cw[0].i2, 0.0f);
  EXPECT_FLOAT_EQ(Profile_Fit.cw[0].i1, 500.0f);
  for (float v : d) EXPECT_TRUE(std::isfinite(v));
  check_derivatives(CW_Profile_Model, cw_points, cw_steps(), "ratio 0");
}

TEST(CW_Profile_Model, UndividedIntensityAndRatioFormsMatchTheDividedOnes) {
  cw_setup(0.5f, 0.0f, 0.0f, false);
  auto a = refined_values();
  // Peak 2 far from x: the model at x holds peak 1's two components only.
  Profile_Fit.npeaks = 1;
  Profile_Fit.params.np = 15;
  a.resize(15);
  float y = 0;
  const float x = 28.03f;
  auto d = analytic(CW_Profile_Model, x, a, y);
  const float bkg = 100.0f + 40.0f * (x - 20.0f) / 20.0f;
  const float c1 = Profile_Fit.cw[0].i1 * tlvr::powderprofiles_finger::prof_val_value(
                                              Profile_Fit.cw[0].eta1, Profile_Fit.cw[0].h1, 0, 0, x,
                                              Profile_Fit.cw[0].pos1, false, true);
  const float c2 = y - bkg - c1;
  EXPECT_NEAR(d[12], (c1 + c2) / a[12], 1e-5f * std::fabs(d[12]));   // intensity
  EXPECT_NEAR(d[0], c2 / a[0] - (y - bkg) / 1.5f, 1e-4f * std::fabs(c2 / a[0]));  // ratio
  // At an intensity of exactly 0 both stay finite and match differences.
  a[12] = 0.0f;
  Profile_Fit.params.pv[12] = 0.0f;
  d = analytic(CW_Profile_Model, x, a, y);
  EXPECT_TRUE(std::isfinite(d[12]));
  EXPECT_GT(d[12], 0.0f);
  EXPECT_NEAR(y, bkg, 1e-4f);
}

TEST(CW_Profile_Model, FlooredWidthsHaveZeroDerivativesAndEtasTheirOwn) {
  cw_setup(0.5f, 0.0f, 0.0f, false);
  // U = V = W = 0 and Z = 0: H1 is the peak's D-Gamma; eta parameters 0:
  // eta1 is the peak's D-Eta.
  for (int j : {4, 5, 6, 7, 8, 9}) Profile_Fit.params.pv[static_cast<std::size_t>(j - 1)] = 0.0f;
  Profile_Fit.params.pv[13] = 0.08f;
  Profile_Fit.params.pv[17] = 0.1f;
  const auto a = refined_values();
  float y = 0;
  const auto d = analytic(CW_Profile_Model, 28.02f, a, y);
  EXPECT_FLOAT_EQ(Profile_Fit.cw[0].h1, 0.08f);
  EXPECT_FLOAT_EQ(Profile_Fit.cw[0].eta1, 0.05f);
  EXPECT_FLOAT_EQ(Profile_Fit.cw[1].h1, 0.1f);
  for (int j : {4, 5, 6, 7}) EXPECT_EQ(d[static_cast<std::size_t>(j - 1)], 0.0f) << j;
  // An eta below 0 (the fit's step limit keeps it within 0 to 1) is taken
  // as it is, with its true derivatives, which the central difference
  // confirms.
  cw_setup(0.5f, 0.0f, 0.0f, false);
  Profile_Fit.params.pv[14] = -0.5f;  // D-Eta of peak 1
  Profile_Fit.params.pv[18] = -0.5f;
  check_derivatives(CW_Profile_Model, {27.9f, 28.0f, 28.05f, 31.4f, 31.6f}, cw_steps(), "eta below 0");
  cw_setup(0.0f, 0.0f, 0.0f, false);  // ratio 0: only component 1
  Profile_Fit.params.pv[14] = -0.5f;
  Profile_Fit.params.pv[18] = -0.5f;
  const auto b = refined_values();
  const auto e = analytic(CW_Profile_Model, 28.02f, b, y);
  EXPECT_LT(Profile_Fit.cw[0].eta1, 0.0f);
  EXPECT_NE(e[14], 0.0f);
  // Eta0 and X move peak 1's mixing as its shift does (the far tail of peak
  // 2 adds a little).
  EXPECT_NEAR(e[7], e[14], 1e-3f * std::fabs(e[14])) << "eta0";
  EXPECT_NEAR(e[8], e[14] * Profile_Fit.cw[0].pos1, 1e-3f * std::fabs(e[14] * Profile_Fit.cw[0].pos1)) << "X";
}

TEST(CW_Profile_Model, NegativeWidthSquareGivesNoNan) {
  cw_setup(0.5f, 0.0f, 0.0f, false);
  Profile_Fit.params.pv[5] = -1.0f;  // W far off
  const auto a = refined_values();
  float y = 0;
  const auto d = analytic(CW_Profile_Model, 28.0f, a, y);
  EXPECT_TRUE(std::isfinite(y));
  for (float v : d) EXPECT_TRUE(std::isfinite(v));
}

TEST(CW_Profile_Model, FixedParametersKeepTheirStoredValues) {
  cw_setup(0.5f, 0.0f, 0.0f, false);
  Profile_Fit.params.code[11] = 0;  // position of peak 1 fixed at 28
  Profile_Fit.params.code[3] = 0;   // U fixed
  auto a = refined_values();
  ASSERT_EQ(a.size(), 17u);
  for (auto& v : a) v *= 1.01f;  // every refined value moved
  float y = 0;
  std::vector<float> d(a.size());
  CW_Profile_Model(1, 28.0f, y, a, std::span<float>(d));
  EXPECT_FLOAT_EQ(Profile_Fit.full[11], 28.0f);
  EXPECT_FLOAT_EQ(Profile_Fit.full[3], 0.02f);
  EXPECT_FLOAT_EQ(Profile_Fit.full[4], -0.01f * 1.01f);
  EXPECT_FLOAT_EQ(Profile_Fit.cw[0].pos1, 28.0f);
  // The derivative array holds the refined parameters only, in order.
  std::vector<float> all(19);
  for (auto& c : Profile_Fit.params.code) c = 1;
  const auto full = refined_values();
  CW_Profile_Model(1, 28.0f, y, full, std::span<float>(all));
  // Points after the first reuse the tables of point 1.
  float y2 = 0;
  CW_Profile_Model(2, 28.0f, y2, full, std::nullopt);
  EXPECT_FLOAT_EQ(y, y2);
}

// Two TOF peaks on a background between 9000 and 11000.
void tof_setup(bool lorentz) {
  Profile_Fit = Profile_Fit_State{};
  Profile_Fit.nbck = 2;
  Profile_Fit.bkg_x = {9000.0f, 11000.0f};
  Profile_Fit.npeaks = 2;
  Profile_Fit.d2tof = 5000.0f;
  set_vector({0.05f, 0.02f, 20.0f, 60.0f, 10.0f, lorentz ? 0.3f : 0.0f, 50.0f, 70.0f,
              9800.0f, 4000.0f, 5.0f, 0.001f, 0.0005f, lorentz ? 0.05f : 0.0f,
              10300.0f, 2500.0f, -3.0f, -0.002f, 0.001f, lorentz ? -0.02f : 0.0f});
  if (!lorentz) {
    for (std::size_t j : {5u, 13u, 19u}) Profile_Fit.params.code[j] = 0;
  }
}

TEST(TOF_Profile_Model, DerivativesAgreeWithCentralDifferences) {
  const std::vector<float> xs = {9100.0f, 9700.0f, 9780.0f, 9795.0f, 9800.0f, 9805.0f, 9830.0f, 9900.0f,
                                 10250.0f, 10300.0f, 10310.0f, 10400.0f};
  for (bool lorentz : {false, true}) {
    tof_setup(lorentz);
    std::vector<float> steps;
    const std::vector<float> all_steps = {1e-4f, 1e-4f, 0.05f, 0.1f,  0.05f, 1e-3f, 0.1f,  0.1f,  0.02f, 1.0f,
                                          0.05f, 1e-4f, 1e-4f, 1e-3f, 0.02f, 1.0f,  0.05f, 1e-4f, 1e-4f, 1e-3f};
    for (std::size_t j = 0; j < all_steps.size(); ++j)
      if (Profile_Fit.params.code[j] != 0) steps.push_back(all_steps[j]);
    check_derivatives(TOF_Profile_Model, xs, steps, lorentz ? "Lorentzian on" : "Lorentzian off");
    EXPECT_EQ(tlvr::tof_profiles::tof_lorentz_on, lorentz);
  }
}

TEST(TOF_Profile_Model, LorentzianSwitchFollowsGlobalAndPeakEtas) {
  tof_setup(false);
  auto a = refined_values();
  value(TOF_Profile_Model, 9800.0f, a);
  EXPECT_FALSE(tlvr::tof_profiles::tof_lorentz_on);
  Profile_Fit.params.code[19] = 1;  // the second peak's eta shift refined
  a = refined_values();
  value(TOF_Profile_Model, 9800.0f, a);
  EXPECT_TRUE(tlvr::tof_profiles::tof_lorentz_on);
}

TEST(TOF_Profile_Model, PeakAtZeroOffsetUsesAlphaForItsWindow) {
  // One peak, a large beta window and a tiny alpha window: at dt = 0 the
  // window is 15 (ln 4 / alpha + H_G); with alpha large the peak is still
  // evaluated at its centre (|dt| = 0 is inside every window).
  Profile_Fit = Profile_Fit_State{};
  Profile_Fit.bkg_x = {0.0f, 20000.0f};
  Profile_Fit.npeaks = 1;
  Profile_Fit.d2tof = 5000.0f;
  set_vector({1000.0f, 0.001f, 0.0f, 0.0f, 1e-6f, 0.0f, 0.0f, 0.0f, 10000.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  const auto a = refined_values();
  EXPECT_GT(value(TOF_Profile_Model, 10000.0f, a), 0.0f);
  // Just before the peak (dt < 0) alpha decides: 15 (ln 4 / 1000 + H_G) is
  // about 0.02, so 1 before the peak is outside and gives 0; just after it
  // beta decides (15 ln 4 / 0.001 is large) and the peak counts.
  EXPECT_EQ(value(TOF_Profile_Model, 9999.0f, a), 0.0f);
  EXPECT_GT(value(TOF_Profile_Model, 10001.0f, a), 0.0f);
}

TEST(TOF_Profile_Model, FlooredVarianceHasZeroSigmaDerivatives) {
  tof_setup(false);
  for (int j : {3, 4, 5}) Profile_Fit.params.pv[static_cast<std::size_t>(j - 1)] = 0.0f;
  Profile_Fit.params.pv[10] = 4.0f;
  const auto a = refined_values();
  float y = 0;
  const auto d = analytic(TOF_Profile_Model, 9801.0f, a, y);
  EXPECT_EQ(d[2], 0.0f);
  EXPECT_EQ(d[3], 0.0f);
  EXPECT_EQ(d[4], 0.0f);
  EXPECT_GT(std::fabs(d[9]), 0.0f);  // the peak's own variance shift still counts
}

}  // namespace

namespace {

// The step limit keeps the width of every component above the floor: a
// shift of a peak's width or of Z that would take it to or below zero is cut
// so that the narrower component (the second line of a doublet, at the
// higher angle, when Z shrinks it) lands on the floor; a position moves
// whole.
TEST(CW_Profile_Model, TheStepLimitKeepsEveryWidthAboveTheFloor) {
  for (const float ratio : {0.0f, 0.5f})
    for (const int shifted : {14, 7}) {
      SCOPED_TRACE(std::to_string(ratio) + " " + std::to_string(shifted));
      cw_setup(ratio, 0.0f, 0.0f, false);
      // U = V = 0, W = 1/64: a root of 0.125 at every angle; Z 0; peak 1's
      // width shift 0.
      for (const int j : {4, 5, 7, 14}) Profile_Fit.params.pv[static_cast<std::size_t>(j - 1)] = 0.0f;
      Profile_Fit.params.pv[5] = 1.0f / 64.0f;
      if (ratio == 0.0f) Profile_Fit.params.code[0] = 0;
      const std::vector<float> a = refined_values();
      std::vector<float> b = a;
      const std::size_t offset = ratio == 0.0f ? 1 : 0;  // a fixed ratio is no refined value
      b[static_cast<std::size_t>(shifted - 1) - offset] = -0.5f;
      b[11 - offset] = 28.01f;
      CW_Limit_Mixing_Shifts(a, b);
      const float theta = 0.5f * b[11 - offset] * 3.14159265f / 180.0f;
      const float theta2 = ratio > 0.0f ? std::asin(Profile_Fit.lambda_quotient * std::sin(theta)) : theta;
      const float width = 0.125f + b[6 - offset] / std::cos(theta2) + b[13 - offset];
      EXPECT_NEAR(width, CW_Width_Floor, 2e-6f);
      EXPECT_EQ(b[11 - offset], 28.01f);
    }
}

}  // namespace
