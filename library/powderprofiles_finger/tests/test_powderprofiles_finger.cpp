// Constant-wavelength peak shapes: the Gauss-Legendre tables, the kernels,
// the axial-divergence profile's unit area, its set-up cache and its
// derivatives against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tlvr_math_general.h"  // pi
#include "tlvr_powderprofiles_finger.h"

using namespace tlvr::powderprofiles_finger;
using tlvr::math_general::pi;

namespace {

struct Profile {
  float value = 0, d_tth0 = 0, d_fwhm = 0, d_eta = 0, d_s_l = 0, d_d_l = 0;
};

struct Peak {
  float eta, fwhm, s_l, d_l, tth0;
  bool half_sum;
};

Profile profile(const Peak& p, float tth, bool asymmetric = true) {
  Profile r;
  prof_val(p.eta, p.fwhm, p.s_l, p.d_l, tth, p.tth0, r.d_tth0, r.d_fwhm, r.d_eta, r.d_s_l, r.d_d_l, r.value,
           asymmetric, p.half_sum);
  return r;
}

class ProfVal : public testing::Test {
 protected:
  static void SetUpTestSuite() { init_prof_val(); }
};

}  // namespace

TEST_F(ProfVal, GaussLegendreTables) {
  ASSERT_TRUE(prof_val_ready);
  // Stored values of the rules of order 6, 10 and 1000.
  const struct {
    int index;
    float x, w;
  } entries[] = {
      {0, 0.238619193f, 0.467913896f},       {1, 0.661209404f, 0.360761613f},
      {2, 0.932469487f, 0.171324506f},       {3, 0.148874298f, 0.29552421f},
      {1383, 0.00157000998f, 0.00314001809f}, {1882, 0.999997079f, 7.41333815e-06f},
  };
  for (const auto& e : entries) {
    EXPECT_NEAR(gl_abscissa[static_cast<std::size_t>(e.index)], e.x, 1e-7f) << e.index;
    EXPECT_NEAR(gl_weight[static_cast<std::size_t>(e.index)], e.w, 1e-7f) << e.index;
  }
  // Each rule integrates even powers up to x^(2n-2) exactly over [-1, 1].
  for (int i = 0; i < gl_order_count; ++i) {
    const int n = gl_order[static_cast<std::size_t>(i)], first = gl_first[static_cast<std::size_t>(i)];
    for (int k : {0, 1, 2, 5}) {
      double sum = 0;
      for (int j = 0; j < n / 2; ++j)
        sum += double(gl_weight[static_cast<std::size_t>(first + j)]) *
               std::pow(double(gl_abscissa[static_cast<std::size_t>(first + j)]), 2 * k);
      EXPECT_NEAR(sum, 1.0 / (2 * k + 1), 2e-6) << "order " << n << " power " << 2 * k;
    }
    for (int j = 1; j < n / 2; ++j)
      EXPECT_LT(gl_abscissa[static_cast<std::size_t>(first + j - 1)], gl_abscissa[static_cast<std::size_t>(first + j)]);
  }
}

TEST(PeakKernels, ValuesCutOffAndDerivatives) {
  float dp = 0, dw = 0, v = 0;
  gaussian(1.625f, 0.0f, 0.25f, dp, dw, v);  // 6.5 widths away
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(dp, 0.0f);
  EXPECT_EQ(dw, 0.0f);
  gaussian(1.5f, 0.0f, 0.25f, dp, dw, v);  // exactly 6 widths: the formula still applies
  EXPECT_GT(v, 0.0f);
  // Peak heights of unit-area shapes of width H: 2 sqrt(ln2/pi)/H and 2/(pi H).
  gaussian(3.0f, 3.0f, 0.5f, dp, dw, v);
  EXPECT_NEAR(v, 2 * std::sqrt(std::log(2.0) / pi) / 0.5, 1e-6);
  lorentzian(3.0f, 3.0f, 0.5f, dp, dw, v);
  EXPECT_NEAR(v, 2 / (pi * 0.5), 1e-6);
  // Half maximum at half width.
  float v_half = 0;
  for (auto* kernel : {&gaussian, &lorentzian}) {
    kernel(0.0f, 0.0f, 0.5f, dp, dw, v);
    kernel(0.25f, 0.0f, 0.5f, dp, dw, v_half);
    EXPECT_NEAR(v_half, 0.5f * v, 2e-6f);
  }
  lorentzian(100.0f, 0.0f, 0.5f, dp, dw, v);  // no cut-off
  EXPECT_GT(v, 0.0f);
  // Derivatives by position and width against central differences.
  for (float x : {-0.3f, -0.05f, 0.1f, 0.4f}) {
    float dpos[3], dfw[3], vals[3], deta = 0;
    const float h = 0.2f, x0 = 0.0f, eta = 0.35f, s = 1e-4f;
    psvoigtian(x, x0, eta, h, dpos[0], dfw[0], deta, vals[0]);
    float a, b, c, up, down;
    psvoigtian(x, x0 + s, eta, h, a, b, c, up);
    psvoigtian(x, x0 - s, eta, h, a, b, c, down);
    EXPECT_NEAR(dpos[0], (up - down) / (2 * s), 2e-3f * std::abs(dpos[0]) + 2e-2f) << x;
    psvoigtian(x, x0, eta, h + s, a, b, c, up);
    psvoigtian(x, x0, eta, h - s, a, b, c, down);
    EXPECT_NEAR(dfw[0], (up - down) / (2 * s), 2e-3f * std::abs(dfw[0]) + 2e-2f) << x;
    float gv, lv;
    gaussian(x, x0, h, a, b, gv);
    lorentzian(x, x0, h, a, b, lv);
    EXPECT_FLOAT_EQ(deta, lv - gv);
  }
  // A width that is not positive gives nothing rather than a division by zero.
  for (float h : {0.0f, -0.1f}) {
    gaussian(0.0f, 0.0f, h, dp, dw, v);
    EXPECT_EQ(v, 0.0f);
    lorentzian(0.0f, 0.0f, h, dp, dw, v);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(dp, 0.0f);
  }
}

TEST_F(ProfVal, SymmetricCallIsThePseudoVoigt) {
  for (bool half_sum : {false, true}) {
    const Peak p = {0.3f, 0.12f, 0.04f, 0.02f, 25.0f, half_sum};
    for (float tth : {24.5f, 24.95f, 25.0f, 25.1f}) {
      const Profile r = profile(p, tth, false);
      float dp, dw, de, v;
      psvoigtian(tth, p.tth0, p.eta, p.fwhm, dp, dw, de, v);
      EXPECT_EQ(r.value, v);
      EXPECT_EQ(r.d_tth0, dp);
      EXPECT_EQ(r.d_fwhm, dw);
      EXPECT_EQ(r.d_eta, de);
      EXPECT_EQ(r.d_s_l, 0.0f);
      EXPECT_EQ(r.d_d_l, 0.0f);
    }
  }
}

TEST_F(ProfVal, AsymmetricProfileHasUnitArea) {
  const Peak peaks[] = {
      {0.0f, 0.1f, 0.03f, 0.02f, 10.0f, false}, {0.0f, 0.1f, 0.03f, 0.02f, 10.0f, true},
      {0.0f, 0.08f, 0.05f, 0.0f, 5.0f, false},  {0.0f, 0.15f, 0.02f, 0.03f, 40.0f, false},
      {0.0f, 0.2f, 0.03f, 0.02f, 120.0f, true}, {0.6f, 0.1f, 0.03f, 0.02f, 10.0f, false},
  };
  for (const Peak& p : peaks) {
    // Lorentzian tails beyond +-x carry 2 eta H / (2 pi x) of the area.
    const float lo = p.tth0 - 8.0f, hi = p.tth0 + 8.0f;
    const int n = 160000;
    double sum = 0;
    for (int i = 0; i <= n; ++i) sum += profile(p, lo + (hi - lo) * float(i) / float(n)).value;
    sum *= double(hi - lo) / n;
    const double tails = p.eta * p.fwhm / (pi * 8.0);
    EXPECT_NEAR(sum + tails, 1.0, 1e-3) << p.tth0 << " " << p.eta << " half_sum " << p.half_sum;
  }
}

TEST_F(ProfVal, DivergenceShiftsTheMaximumTowardsLowAngles) {
  const Peak p = {0.0f, 0.1f, 0.03f, 0.02f, 10.0f, false};
  float best = 0, at = 0;
  for (float tth = 9.5f; tth < 10.5f; tth += 0.001f) {
    const float v = profile(p, tth).value;
    if (v > best) best = v, at = tth;
  }
  EXPECT_LT(at, 10.0f);
  EXPECT_GT(at, 9.8f);
}

TEST_F(ProfVal, HalfSumIsPartOfTheSetUpKey) {
  const Peak direct = {0.2f, 0.1f, 0.03f, 0.02f, 12.0f, false};
  Peak halved = direct;
  halved.half_sum = true;
  const Peak other = {0.2f, 0.1f, 0.05f, 0.01f, 33.0f, false};
  profile(other, 33.0f);
  const Profile fresh = profile(direct, 11.95f);
  const Profile h1 = profile(halved, 11.95f);
  const Profile again = profile(direct, 11.95f);  // same key, switch changed back
  EXPECT_NE(fresh.value, h1.value);
  EXPECT_EQ(again.value, fresh.value);
  EXPECT_EQ(again.d_s_l, fresh.d_s_l);
  profile(other, 33.0f);
  EXPECT_EQ(profile(halved, 11.95f).value, h1.value);
}

TEST_F(ProfVal, WithoutDetectorRatioTheSwitchDoesNotMatter) {
  for (float tth : {9.7f, 9.95f, 10.02f}) {
    const Profile a = profile({0.3f, 0.1f, 0.04f, 0.0f, 10.0f, false}, tth);
    const Profile b = profile({0.3f, 0.1f, 0.04f, 0.0f, 10.0f, true}, tth);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.d_s_l, b.d_s_l);
  }
}

TEST_F(ProfVal, RatiosWithoutDivergenceGiveTheSymmetricShape) {
  // B = (S_L + D_L)/2 not positive.
  for (const Peak& p : {Peak{0.3f, 0.1f, -0.02f, 0.0f, 10.0f, true}, Peak{0.3f, 0.1f, 0.0f, 0.0f, 10.0f, false}}) {
    const Profile r = profile(p, 10.03f);
    const Profile s = profile(p, 10.03f, false);
    EXPECT_TRUE(std::isfinite(r.value));
    EXPECT_EQ(r.value, s.value);
    EXPECT_EQ(r.d_s_l, 0.0f);
    EXPECT_EQ(r.d_d_l, 0.0f);
  }
}

TEST_F(ProfVal, DerivativesAgreeWithCentralDifferences) {
  // Width and eta enter only the kernels: their derivatives are exact. The
  // peak-position and divergence derivatives are taken at fixed quadrature
  // points of a weight with an inverse-square-root peak, so they follow the
  // differences only approximately, and only where the rule has many points
  // (here orders 400 to 600); the width and eta checks also run where it has few.
  const struct {
    Peak p;
    bool many_points;
  } cases[] = {{{0.4f, 0.1f, 0.03f, 0.02f, 10.0f, false}, true},
               {{0.4f, 0.1f, 0.03f, 0.02f, 10.0f, true}, true},
               {{0.2f, 0.12f, 0.02f, 0.015f, 30.0f, true}, false}};
  for (const auto& c : cases) {
    const Peak& p = c.p;
    float scale_pos = 0, scale_div = 0;
    const float points[] = {-0.5f, -0.2f, -0.05f, 0.0f, 0.05f};
    for (float dx : points) {
      const Profile r = profile(p, p.tth0 + dx);
      scale_pos = std::max(scale_pos, std::abs(r.d_tth0));
      scale_div = std::max({scale_div, std::abs(r.d_s_l), std::abs(r.d_d_l)});
    }
    for (float dx : points) {
      const float tth = p.tth0 + dx;
      const Profile r = profile(p, tth);
      const auto diff = [&](float Peak::*m, float step) {
        Peak up = p, down = p;
        up.*m += step;
        down.*m -= step;
        return (double(profile(up, tth).value) - profile(down, tth).value) / (2.0 * step);
      };
      SCOPED_TRACE(testing::Message() << "tth0 " << p.tth0 << " half_sum " << p.half_sum << " dx " << dx);
      EXPECT_NEAR(r.d_fwhm, diff(&Peak::fwhm, 1e-3f), 1e-3 * std::abs(r.d_fwhm) + 0.02);
      EXPECT_NEAR(r.d_eta, diff(&Peak::eta, 1e-2f), 1e-3 * std::abs(r.d_eta) + 1e-3);
      if (!c.many_points) continue;
      EXPECT_NEAR(r.d_tth0, diff(&Peak::tth0, 1e-3f), 0.12 * scale_pos);
      EXPECT_NEAR(r.d_s_l, diff(&Peak::s_l, 1e-4f), 0.08 * scale_div);
      EXPECT_NEAR(r.d_d_l, diff(&Peak::d_l, 1e-4f), 0.08 * scale_div);
    }
  }
}

TEST(AxialDivergenceTerms, ClosedForms) {
  EXPECT_FLOAT_EQ(dfunc_int(0.5f, 0.5f), 1.5707963f);
  EXPECT_FLOAT_EQ(dfunc_int(0.5f + 5e-6f, 0.5f), 1.5707963f);
  // E(y) = atanh(sin y)/2, the integral of 1/(2 cos y).
  for (float y : {0.1f, 0.7f, 1.3f}) EXPECT_NEAR(extra_int(y), 0.5 * std::atanh(std::sin(double(y))), 2e-6) << y;
  const float d = dfunc_int(0.3f, 0.5f);
  EXPECT_GT(d, 0.0f);
  EXPECT_LT(d, 1.5707964f);
}
