// The peak shapes of every profile code: unit area, half maximum at half the
// width, the logarithmic derivative against finite differences, the Pearson
// VII norm against an independent gamma function, the three-component
// derivatives, the asymmetry functions, the numerical profile and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;

constexpr int pattern = 1;
constexpr int phase = 2;

// A state for codes whose shape needs eta, m or the second width.
void set_state(int code, float H) {
  Peak_Shape_State = {};
  Peak_Shape_State.Phase = phase;
  Peak_Shape_State.Fwhm = H;
  Peak_Shape_State.Fwhm_Right = 1.3f * H;
  Shape_Tables.Shape_Eta(phase, pattern) = code == 6 ? 1.7f : 0.35f;
  Shape_Tables.Shape_Eta_Right(phase, pattern) = 0.6f;
  if (code == 6) Pearson_Vii_Constants(pattern);
  if (code == 4) {
    Peak_Shape_State.Sat_Weight_Low = 0.1f;
    Peak_Shape_State.Sat_Weight_High = 0.2f;
    Peak_Shape_State.Sat_Shift = 0.3f * H;
  }
}

// The peak at distance delta from its centre, x formed as the per-point
// routine forms it.
float value_at(int code, float delta) {
  Peak_Shape_State_Type& S = Peak_Shape_State;
  S.Delta = delta;
  S.Tth_Peak = 40.0f;
  S.Tth_Point = 40.0f + delta;
  const float side = code == 11 && delta > 0.0f ? S.Fwhm_Right : S.Fwhm;
  const float r = delta / side;
  return Peak_Shape_Value(pattern, code, r * r, 40.0f);
}

// The integral over all delta by delta = c tan(u), midpoint rule in u.
double area(int code, float H) {
  const int n = 400000;
  const double c = 2.0 * H;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = -M_PI / 2 + (i + 0.5) * M_PI / n;
    const double delta = c * std::tan(u);
    const double sec = 1.0 / std::cos(u);
    sum += value_at(code, static_cast<float>(delta)) * c * sec * sec;
  }
  return sum * M_PI / n;
}

TEST(PeakShapes, EveryAnalyticCodeHasUnitArea) {
  Engine_Test_State state;
  for (int code : {0, 1, 2, 3, 4, 5, 6, 11, 12}) {
    set_state(code, 0.25f);
    EXPECT_NEAR(area(code, 0.25f), 1.0, 1e-4) << "code " << code;
  }
  // Code 7 with axial divergence on: the asymmetric shape keeps its area.
  set_state(7, 0.2f);
  Shape_Tables.Shape_Eta(phase, pattern) = 0.0f;
  Peak_Shape_State.Use_Asym = true;
  Peak_Shape_State.S_L = 0.02f;
  Peak_Shape_State.D_L = 0.015f;
  Peak_Shape_State.Tth_Peak = 12.0f;
  double sum = 0.0;
  const double step = 0.0005;
  for (double t = 8.0; t < 14.0; t += step) {
    Peak_Shape_State.Tth_Point = static_cast<float>(t);
    Peak_Shape_State.Delta = static_cast<float>(t - 12.0);
    sum += Peak_Shape_Value(pattern, 7, 0.0f, 12.0f) * step;
  }
  EXPECT_NEAR(sum, 1.0, 1e-3);
}

TEST(PeakShapes, HalfMaximumAtHalfWidth) {
  Engine_Test_State state;
  for (int code : {0, 1, 2, 3, 5, 6}) {
    set_state(code, 0.4f);
    const float top = value_at(code, 0.0f);
    EXPECT_NEAR(value_at(code, 0.2f), 0.5f * top, 2e-6f * top) << "code " << code;
    EXPECT_NEAR(value_at(code, -0.2f), 0.5f * top, 2e-6f * top) << "code " << code;
  }
  set_state(0, 0.5f);
  EXPECT_FLOAT_EQ(value_at(0, 0.0f), 0.93943727f / 0.5f);
  EXPECT_FLOAT_EQ(Peak_Shape_State.Dlog, 2.7725887f);
}

TEST(PeakShapes, DlogIsMinusTheLogDerivativeByX) {
  Engine_Test_State state;
  struct Case {
    int code;
    float x;
  };
  for (const Case c : {Case{0, 0.3f}, Case{1, 0.7f}, Case{2, 0.2f}, Case{3, 1.4f}, Case{5, 0.5f}, Case{6, 0.8f},
                       Case{6, 3.0f}, Case{11, 0.6f}, Case{4, 0.4f}}) {
    set_state(c.code, 1.0f);
    Peak_Shape_State.Sat_Shift = 0.0f;  // the three components share x
    for (const float sign : {-1.0f, 1.0f}) {
      const float side = sign > 0 && c.code == 11 ? Peak_Shape_State.Fwhm_Right : Peak_Shape_State.Fwhm;
      const auto V = [&](double x) {
        Peak_Shape_State.Delta = sign * static_cast<float>(std::sqrt(x)) * side;
        return static_cast<double>(Peak_Shape_Value(pattern, c.code, static_cast<float>(x), 0.0f));
      };
      const double h = 1e-3;
      const double fd = -(std::log(V(c.x + h)) - std::log(V(c.x - h))) / (2 * h);
      V(c.x);
      EXPECT_NEAR(Peak_Shape_State.Dlog, fd, 1e-3 * std::max(1.0, std::fabs(fd))) << "code " << c.code;
    }
  }
}

// The fade of a peak at the end of its window, over windows of 1.5 to 30
// widths: 1 up to 0.8 of the window, falling to 0 at its end and 0 beyond,
// never rising; its value continuous everywhere and its slope too (the
// derivative of its logarithm times the value against central differences
// of the value, 0 where it is 1 and beyond the window).
TEST(PeakShapes, TheWindowFadeIsSmoothAndItsDerivativeMatchesCentralDifferences) {
  for (const float wdt : {1.5f, 2.5f, 10.0f, 15.0f, 30.0f}) {
    SCOPED_TRACE(wdt);
    const float wdt2 = wdt * wdt;
    const auto value = [&](double x2) {
      return static_cast<double>(Peak_Window_Fade(static_cast<float>(x2), wdt2).value);
    };
    EXPECT_EQ(value(0.0), 1.0);
    EXPECT_EQ(value(0.64 * wdt2 * 0.999), 1.0);
    EXPECT_EQ(Peak_Window_Fade(0.64f * wdt2 * 0.999f, wdt2).dln_dx2, 0.0f);
    EXPECT_EQ(value(wdt2), 0.0);
    EXPECT_EQ(value(1.5 * wdt2), 0.0);
    EXPECT_EQ(Peak_Window_Fade(1.5f * wdt2, wdt2).dln_dx2, 0.0f);
    double before = 1.0;
    for (int k = 0; k <= 400; ++k) {
      // Through the whole window and a little beyond, the ends included.
      const double x2 = wdt2 * 1.05 * k / 400.0;
      const double v = value(x2);
      EXPECT_LE(v, before + 1e-7) << x2;
      EXPECT_GE(v, 0.0) << x2;
      before = v;
      const double h = 1.0e-3 * wdt2;
      const double slope = (value(x2 + h) - value(x2 - h)) / (2.0 * h);
      const Window_Fade f = Peak_Window_Fade(static_cast<float>(x2), wdt2);
      // d value / d x2 = value x d ln value / d x2; the fade's steepest slope
      // is 1.5 / (0.36 wdt2); the differences hold to 1 % of it.
      EXPECT_NEAR(static_cast<double>(f.value) * f.dln_dx2, slope, 1.5 / (0.36 * wdt2) * 1.0e-2) << x2;
    }
  }
}

TEST(PeakShapes, SplitPseudoVoigtTakesTheEtaOfItsSide) {
  Engine_Test_State state;
  set_state(11, 1.0f);
  const float N = 0.25f * ((1.0126586f * 0.35f + 2.128934f) * 1.0f + (1.0126586f * 0.6f + 2.128934f) * 1.3f);
  EXPECT_NEAR(value_at(11, 0.0f), 1.0f / N, 1e-6f);
  Peak_Shape_State.Delta = 0.5f;
  const float right = Peak_Shape_Value(pattern, 11, 0.25f, 0.0f);
  EXPECT_NEAR(right, (0.6f / 2.0f + 0.4f * std::exp(-2.7725887f * 0.25f)) / N, 1e-6f);
}

// 2 Gamma(m) sqrt(2^(1/m) - 1) / (sqrt(pi) Gamma(m - 1/2)).
double pearson_norm(double m) {
  return 2.0 * std::exp(std::lgamma(m) - std::lgamma(m - 0.5)) * std::sqrt(std::pow(2.0, 1.0 / m) - 1.0) /
         std::sqrt(M_PI);
}

TEST(PeakShapes, PearsonViiConstantsFollowTheGammaFunction) {
  Engine_Test_State state;
  Peak_Shape_State.Phase = 3;
  for (const double m : {0.6, 1.0, 2.1, 50.0}) {
    Shape_Tables.Shape_Eta(3, pattern) = static_cast<float>(m);
    Pearson_Vii_Constants(pattern);
    EXPECT_NEAR(Shape_Tables.Pvii_Norm(3, pattern), pearson_norm(m), 1e-4) << m;
    // Term b is d ln(norm)/dm.
    const double h = 1e-4;
    const double slope = (std::log(pearson_norm(m + h)) - std::log(pearson_norm(m - h))) / (2 * h);
    EXPECT_NEAR(Shape_Tables.Pvii_Log_B(3, pattern), slope, 2e-3 * std::max(1.0, std::fabs(slope))) << m;
  }
  Shape_Tables.Shape_Eta(3, pattern) = 1.0f;
  Pearson_Vii_Constants(pattern);
  EXPECT_NEAR(Shape_Tables.Pvii_Norm(3, pattern), 2.0 / M_PI, 1e-5);
  Shape_Tables.Shape_Eta(3, pattern) = 0.5999f;
  EXPECT_THROW(Pearson_Vii_Constants(pattern), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, pearson_vii_stop_text);
}

TEST(PeakShapes, TripledPseudoVoigtDerivativesAndAsymmetryTerms) {
  Engine_Test_State state;
  set_state(4, 0.8f);
  Peak_Shape_State.Delta = 0.35f;
  const auto S = [&] {
    const float H = Peak_Shape_State.Fwhm;
    const float r = Peak_Shape_State.Delta / H;
    return static_cast<double>(Peak_Shape_Value(pattern, 4, r * r, 0.0f)) * H;
  };
  std::array<std::function<float&()>, 4> parameter = {
      [] () -> float& { return Shape_Tables.Shape_Eta(phase, pattern); },
      [] () -> float& { return Peak_Shape_State.Sat_Weight_Low; },
      [] () -> float& { return Peak_Shape_State.Sat_Weight_High; },
      [] () -> float& { return Peak_Shape_State.Sat_Shift; }};
  for (int which = 1; which <= 4; ++which) {
    float& p = parameter[static_cast<std::size_t>(which - 1)]();
    const float p0 = p, h = 1e-3f;
    p = p0 + h;
    const double up = S();
    p = p0 - h;
    const double down = S();
    p = p0;
    float out = -99.0f;
    Tripled_Pv_Derivative(pattern, which, out);
    EXPECT_NEAR(out, (up - down) / (2 * h), 2e-3) << which;
  }
  float untouched = 7.0f;
  Tripled_Pv_Derivative(pattern, 5, untouched);
  EXPECT_EQ(untouched, 7.0f);

  float Fa = 1.0f, Fb = 1.0f;
  Asymmetry_Terms(0.0f, Fa, Fb);
  EXPECT_EQ(Fa, 0.0f);
  EXPECT_EQ(Fb, 0.0f);
  Asymmetry_Terms(1.0f, Fa, Fb);
  EXPECT_NEAR(Fa, 2.0 / M_E, 1e-6);
  EXPECT_NEAR(Fb, 2.0 / M_E, 1e-6);
}

TEST(PeakShapes, NumericalProfileInterpolatesItsTables) {
  Engine_Test_State state;
  Numerical_Profile_Type& N = Numerical_Profile;
  N = {};
  N.Num_Prof_Npts = 5;
  N.Num_Prof_Abscissa = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
  N.Num_Prof_Ntab = 2;
  N.Num_Prof_Angles = {20.0f, 60.0f};
  const std::array<float, 5> low = {0.0f, 0.2f, 1.0f, 0.2f, 0.0f}, high = {0.0f, 0.5f, 0.7f, 0.3f, 0.0f};
  for (int j = 1; j <= 5; ++j) {
    N.Num_Prof_Values(j, 1) = low[j - 1];
    N.Num_Prof_Values(j, 2) = high[j - 1];
  }
  Peak_Shape_State = {};
  Peak_Shape_State.Fwhm = 0.5f;
  // At t = 0.5 the first table gives 0.6, the second 0.5.
  struct Case {
    float delta, s, expected;
  };
  for (const Case c : {Case{0.25f, 40.0f, 0.55f / 0.5f},  // halfway between the tables
                       Case{0.25f, 60.0f, 0.5f / 0.5f},   // at the last angle: its table
                       Case{0.25f, 75.0f, 0.5f / 0.5f},   // beyond it: the last table alone
                       Case{0.25f, 10.0f, 0.6f / 0.5f},   // below the first: the first table
                       Case{1.0f, 40.0f, 0.0f},           // t = 2, the last abscissa
                       Case{-1.5f, 40.0f, 0.0f}}) {       // t below the first
    Peak_Shape_State.Delta = c.delta;
    EXPECT_NEAR(Peak_Shape_Value(pattern, 8, 0.0f, c.s), c.expected, 1e-5f) << c.delta << " " << c.s;
  }
  N.Num_Prof_Ntab = 1;
  Peak_Shape_State.Delta = 0.25f;
  EXPECT_NEAR(Peak_Shape_Value(pattern, 8, 0.0f, 60.0f), 0.6f / 0.5f, 1e-6f);
  EXPECT_NEAR(Peak_Shape_Value(pattern, 8, 0.0f, 5.0f), 0.6f / 0.5f, 1e-6f);
  N = {};
}

TEST(PeakShapes, IllegalCodesStopTheRun) {
  Engine_Test_State state;
  for (int code : {14, -1}) {
    EXPECT_THROW(Peak_Shape_Value(pattern, code, 0.0f, 0.0f), Program_Stop);
    EXPECT_EQ(Recorded_Messages.boxes.back().text, illegal_profile_text);
  }
}

}  // namespace
