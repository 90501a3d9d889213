// Constant-wavelength peak shapes: the Gauss-Legendre tables, the kernels,
// the axial-divergence profile's unit area, its set-up cache and its
// derivatives against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <thread>
#include <vector>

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
  // An entry of the tables by its number, through the rule that holds it.
  const auto entry = [](int at, std::span<const float> Gauss_Legendre_Half::*part) {
    int i = gl_order_count - 1;
    while (gl_first[static_cast<std::size_t>(i)] > at) --i;
    return (gl_rule(i).*part)[static_cast<std::size_t>(at - gl_first[static_cast<std::size_t>(i)])];
  };
  for (const auto& e : entries) {
    EXPECT_NEAR(entry(e.index, &Gauss_Legendre_Half::abscissa), e.x, 1e-7f) << e.index;
    EXPECT_NEAR(entry(e.index, &Gauss_Legendre_Half::weight), e.w, 1e-7f) << e.index;
  }
  // Each rule integrates even powers up to x^(2n-2) exactly over [-1, 1].
  for (int i = 0; i < gl_order_count; ++i) {
    const int n = gl_order[static_cast<std::size_t>(i)];
    const Gauss_Legendre_Half rule = gl_rule(i);
    ASSERT_EQ(rule.abscissa.size(), static_cast<std::size_t>(n / 2));
    ASSERT_EQ(rule.weight.size(), static_cast<std::size_t>(n / 2));
    for (int k : {0, 1, 2, 5}) {
      double sum = 0;
      for (int j = 0; j < n / 2; ++j)
        sum += double(rule.weight[static_cast<std::size_t>(j)]) *
               std::pow(double(rule.abscissa[static_cast<std::size_t>(j)]), 2 * k);
      EXPECT_NEAR(sum, 1.0 / (2 * k + 1), 2e-6) << "order " << n << " power " << 2 * k;
    }
    for (int j = 1; j < n / 2; ++j)
      EXPECT_LT(rule.abscissa[static_cast<std::size_t>(j - 1)], rule.abscissa[static_cast<std::size_t>(j)]);
  }
}

TEST(GaussLegendreRules, MadeOnceOnFirstUseByWhicheverThreadAsks) {
  // Threads that ask for the same orders at once all get the one table,
  // with the values a single caller gets.
  std::vector<std::vector<float>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&seen, t] {
      for (int i = gl_order_count - 1; i >= 0; --i) {
        const Gauss_Legendre_Half rule = gl_rule(i);
        seen[t].insert(seen[t].end(), rule.abscissa.begin(), rule.abscissa.end());
        seen[t].insert(seen[t].end(), rule.weight.begin(), rule.weight.end());
      }
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t t = 1; t < seen.size(); ++t) EXPECT_EQ(seen[t], seen[0]) << t;
  EXPECT_EQ(seen[0].size(), 2u * gl_table_size);
  EXPECT_EQ(gl_rule(0).abscissa.data(), gl_rule(0).abscissa.data());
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

// The extent |2theta0 - 2phi_min| of a peak, in degrees, as the set-up counts
// it to choose its rule (cos 2phi_min = cos 2theta0 sqrt(1 + (A + B)^2)).
double extent_of(const Peak& p) {
  const double a = p.half_sum || p.d_l < 1e-6f ? 0.5 * (p.s_l - p.d_l) : p.s_l;
  const double b = p.half_sum || p.d_l < 1e-6f ? 0.5 * (p.s_l + p.d_l) : p.d_l;
  const double t0 = p.tth0 * pi / 180.0;
  return std::abs(p.tth0 - std::acos(std::cos(t0) * std::sqrt(1.0 + (a + b) * (a + b))) * 180.0 / pi);
}

// The rule the set-up takes for a peak: the first order of at least 1000
// nodes per degree of extent, or the largest.
int rule_of(double extent) {
  const int wanted = static_cast<int>(1000.0 * extent);
  for (int order : gl_order)
    if (order >= wanted) return order;
  return gl_order.back();
}

// A step of member m no larger than `step` that keeps the peak on its rule
// with a margin: the sum steps where the rule changes, so a difference
// across that edge measures the step and not the slope.
float step_on_rule(const Peak& p, float Peak::*m, float step) {
  for (; step > 1e-7f; step *= 0.5f) {
    bool same = true;
    for (const double f : {-1.02, 1.02}) {
      Peak q = p;
      q.*m += static_cast<float>(f * step);
      same = same && rule_of(extent_of(q)) == rule_of(extent_of(p));
    }
    if (same) return step;
  }
  return step;
}

// The slope of the value by member m at tth by a least-squares line through
// 21 points over +-step: the single-precision set-up puts the node next to
// 2theta0 a few units of the last place from it, where the weight peaks, so
// the value is rough on the finest scales and a line averages that out.
double slope(const Peak& p, float Peak::*m, float step, float tth) {
  double st = 0, tt = 0;
  for (int i = -10; i <= 10; ++i) {
    Peak q = p;
    q.*m = p.*m + step * static_cast<float>(i) / 10.0f;
    const double t = double(q.*m) - double(p.*m);
    st += t * profile(q, tth).value;
    tt += t * t;
  }
  return st / tt;
}

// The quadrature sum of a peak in double precision on a given rule, written
// from its definition: nodes between 2phi_min and 2theta0, weights of the
// divergence's weight function (beyond the inflection point only the smaller
// ratio shapes it), value = sum omega pv / sum omega. Its central
// differences are the slopes the derivatives must follow.
double reference_sum(const Peak& p, double tth0, double a, double b, double tth, int order) {
  constexpr double rad = pi / 180.0;
  const double u0 = std::cos(tth0 * rad);
  const double q = u0 * std::sqrt(1.0 + (a - b) * (a - b));
  double infl = std::abs(q) > 1.0 || std::abs(u0) >= std::abs(q) ? tth0 : std::acos(q) / rad;
  if (std::abs(a) <= 1e-6 || std::abs(b) <= 1e-6 || std::abs(a - b) < 1e-5) infl = tth0;
  const double tth_min = std::acos(u0 * std::sqrt(1.0 + (a + b) * (a + b))) / rad;
  const double mid = 0.5 * (tth0 + tth_min), half = 0.5 * (tth0 - tth_min), span = std::abs(infl - tth_min);
  const Gauss_Legendre_Half rule =
      gl_rule(static_cast<int>(std::find(gl_order.begin(), gl_order.end(), order) - gl_order.begin()));
  double f = 0, sum = 0;
  for (int j = 0; j < order / 2; ++j)
    for (const double side : {1.0, -1.0}) {
      const double x = rule.abscissa[static_cast<std::size_t>(j)];
      const double phi = mid + side * half * x;
      const double c = std::cos(phi * rad), c2 = c * c - u0 * u0;
      const double r = c2 > 0 ? std::abs(u0) / std::sqrt(c2) : 0.0;
      const double w = (std::abs(phi - tth_min) > span ? 2.0 * std::min(a, b) * r : ((a + b) * r - 1.0)) / std::abs(c) *
                       rule.weight[static_cast<std::size_t>(j)];
      const double d = tth - phi, h = p.fwhm, t = 1.6651093 * d / h;
      const double g = std::abs(d) / h > 6.0 ? 0.0 : 0.93943727 * std::exp(-t * t) / h;
      const double l = 0.63661975 * h / (h * h + 4.0 * d * d);
      f += w;
      sum += w * ((1.0 - p.eta) * g + p.eta * l);
    }
  return sum / f;
}

// The derivatives of reference_sum by 2theta0, S_L and D_L, on the rule of p.
Profile reference_derivatives(const Peak& p, float tth) {
  const bool halved = p.half_sum || p.d_l < 1e-6f;
  const int order = rule_of(extent_of(p));
  const auto at = [&](double tth0, double s_l, double d_l) {
    return halved ? reference_sum(p, tth0, 0.5 * (s_l - d_l), 0.5 * (s_l + d_l), tth, order)
                  : reference_sum(p, tth0, s_l, d_l, tth, order);
  };
  const double e = 1e-7, t0 = p.tth0, s = p.s_l, d = p.d_l;
  Profile r;
  r.d_tth0 = static_cast<float>((at(t0 + e, s, d) - at(t0 - e, s, d)) / (2 * e));
  r.d_s_l = static_cast<float>((at(t0, s + e, d) - at(t0, s - e, d)) / (2 * e));
  r.d_d_l = static_cast<float>((at(t0, s, d + e) - at(t0, s, d - e)) / (2 * e));
  return r;
}

// Peaks on rules of few nodes and of many, both switches, either ratio the
// larger, at low and high angles.
const Peak quadrature_cases[] = {
    {0.4f, 0.1f, 0.03f, 0.02f, 10.0f, false},   {0.4f, 0.1f, 0.03f, 0.02f, 10.0f, true},
    {0.2f, 0.12f, 0.02f, 0.015f, 30.0f, true},  {0.3f, 0.08f, 0.015f, 0.015f, 25.0f, false},
    {0.5f, 0.05f, 0.01f, 0.03f, 6.0f, false},   {0.1f, 0.2f, 0.015f, 0.015f, 120.0f, false},
    {0.3f, 0.15f, 0.04f, 0.0f, 15.0f, false},   {0.0f, 0.06f, 0.02f, 0.01f, 45.0f, false},
    {0.7f, 0.1f, 0.02f, 0.008f, 60.0f, true},   {0.3f, 0.1f, 0.02f, 0.03f, 150.0f, false},
};

TEST_F(ProfVal, ValueIsTheQuadratureSumInDoublePrecision) {
  // The nodes, weights, kernels and sums are double precision: the value is
  // the sum written from its definition in double, within 2e-7 of the
  // peak's height (the rounding of the single-precision result), across the
  // peak and far into its tails.
  for (const Peak& p : quadrature_cases) {
    const bool halved = p.half_sum || p.d_l < 1e-6f;
    const double a = halved ? 0.5 * (p.s_l - p.d_l) : p.s_l, b = halved ? 0.5 * (p.s_l + p.d_l) : p.d_l;
    const int order = rule_of(extent_of(p));
    const double reach = std::max(1.0, extent_of(p) * 4);
    const float height = profile(p, p.tth0 - static_cast<float>(0.02 * reach)).value;
    for (float dx : {-3.0f, -0.6f, -0.3f, -0.12f, -0.05f, -0.02f, 0.0f, 0.02f, 0.05f, 0.15f, 2.0f}) {
      const float tth = p.tth0 + static_cast<float>(dx * reach);
      EXPECT_NEAR(profile(p, tth).value, reference_sum(p, p.tth0, a, b, tth, order), 2e-7 * height)
          << "tth0 " << p.tth0 << " at " << tth;
    }
  }
}

TEST_F(ProfVal, DerivativesAgreeWithCentralDifferences) {
  // Every derivative is that of the quadrature sum itself, whose nodes move
  // with 2theta0, S_L and D_L and whose weights change with them: it follows
  // the slope of the value across the peak.
  for (const Peak& p : quadrature_cases) {
    const double reach = std::max(1.0, extent_of(p) * 4);
    float scale_pos = 0, scale_div = 0, scale_wid = 0;
    const float points[] = {-0.6f, -0.3f, -0.12f, -0.05f, -0.02f, 0.0f, 0.02f, 0.05f, 0.15f};
    for (float dx : points) {
      const Profile r = profile(p, p.tth0 + static_cast<float>(dx * reach));
      scale_pos = std::max(scale_pos, std::abs(r.d_tth0));
      scale_wid = std::max(scale_wid, std::abs(r.d_fwhm));
      scale_div = std::max({scale_div, std::abs(r.d_s_l), std::abs(r.d_d_l)});
    }
    const float ratio = std::max(p.s_l, p.d_l);
    const float step_tth0 = step_on_rule(p, &Peak::tth0, 3e-3f);
    const float step_s_l = step_on_rule(p, &Peak::s_l, 0.01f * ratio);
    const float step_d_l = step_on_rule(p, &Peak::d_l, 0.01f * ratio);
    for (float dx : points) {
      const float tth = p.tth0 + static_cast<float>(dx * reach);
      const Profile r = profile(p, tth);
      SCOPED_TRACE(testing::Message() << "tth0 " << p.tth0 << " S_L " << p.s_l << " D_L " << p.d_l << " half_sum "
                                      << p.half_sum << " at " << tth);
      EXPECT_NEAR(r.d_fwhm, slope(p, &Peak::fwhm, 1e-3f, tth), 2e-3 * scale_wid);
      EXPECT_NEAR(r.d_eta, slope(p, &Peak::eta, 1e-2f, tth), 1e-3 * std::abs(r.d_eta) + 1e-3);
      // The sum is made in double precision: against the central
      // differences of the sum in double the derivatives agree to 2e-4 of
      // their largest size over the peak, and against the slope of the
      // value itself (single precision, on steps that keep the rule) to a
      // few per cent.
      const Profile exact = reference_derivatives(p, tth);
      EXPECT_NEAR(r.d_tth0, exact.d_tth0, 2e-4 * scale_pos);
      EXPECT_NEAR(r.d_s_l, exact.d_s_l, 2e-4 * scale_div);
      EXPECT_NEAR(r.d_tth0, slope(p, &Peak::tth0, step_tth0, tth), 2e-2 * scale_pos);
      EXPECT_NEAR(r.d_s_l, slope(p, &Peak::s_l, step_s_l, tth), 4e-2 * scale_div);
      if (p.d_l > 0.0f) {
        EXPECT_NEAR(r.d_d_l, exact.d_d_l, 2e-4 * scale_div);
        EXPECT_NEAR(r.d_d_l, slope(p, &Peak::d_l, step_d_l, tth), 4e-2 * scale_div);
      }
    }
  }
}

TEST_F(ProfVal, DerivativesOnEitherSideOfAChangeOfRule) {
  // The rule changes where the extent crosses 0.006, 0.01, 0.02 ... degrees
  // (1000 nodes per degree): find 2theta0 where a peak crosses from 60 to 80
  // nodes and from 150 to 200, and check the derivatives a little below and
  // a little above, with steps that keep the rule. The sum steps there only
  // a little.
  for (const double crossing : {0.06, 0.15}) {
    Peak p = {0.3f, 0.03f, 0.012f, 0.008f, 20.0f, false};
    // Below 90 degrees the extent falls as 2theta0 rises: bisect.
    double lo = 3.0, hi = 85.0;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (lo + hi);
      p.tth0 = static_cast<float>(mid);
      (extent_of(p) > crossing ? lo : hi) = mid;
    }
    for (const double side : {-0.4, 0.4}) {
      p.tth0 = static_cast<float>(lo + side);
      ASSERT_GT(std::abs(extent_of(p) / crossing - 1.0), 0.01);
      float scale_pos = 0, scale_div = 0;
      const float points[] = {-0.1f, -0.05f, -0.02f, 0.0f, 0.02f};
      for (float dx : points) {
        const Profile r = profile(p, p.tth0 + dx);
        scale_pos = std::max(scale_pos, std::abs(r.d_tth0));
        scale_div = std::max({scale_div, std::abs(r.d_s_l), std::abs(r.d_d_l)});
      }
      const float step_s_l = step_on_rule(p, &Peak::s_l, 1e-4f), step_d_l = step_on_rule(p, &Peak::d_l, 1e-4f);
      for (float dx : points) {
        const float tth = p.tth0 + dx;
        const Profile r = profile(p, tth);
        SCOPED_TRACE(testing::Message() << "crossing " << crossing << " 2theta0 " << p.tth0 << " at " << tth);
        const Profile exact = reference_derivatives(p, tth);
        EXPECT_NEAR(r.d_tth0, exact.d_tth0, 2e-4 * scale_pos);
        EXPECT_NEAR(r.d_s_l, exact.d_s_l, 2e-4 * scale_div);
        EXPECT_NEAR(r.d_d_l, exact.d_d_l, 2e-4 * scale_div);
        EXPECT_NEAR(r.d_tth0, slope(p, &Peak::tth0, step_on_rule(p, &Peak::tth0, 3e-3f), tth), 2e-2 * scale_pos);
        EXPECT_NEAR(r.d_s_l, slope(p, &Peak::s_l, step_s_l, tth), 4e-2 * scale_div);
        EXPECT_NEAR(r.d_d_l, slope(p, &Peak::d_l, step_d_l, tth), 4e-2 * scale_div);
      }
    }
    // Across the crossing the value steps by a small part of the peak.
    Peak below = p, above = p;
    below.tth0 = static_cast<float>(lo - 1e-4);
    above.tth0 = static_cast<float>(lo + 1e-4);
    const float height = profile(below, below.tth0).value;
    for (float dx : {-0.05f, -0.02f, 0.0f, 0.02f})
      EXPECT_NEAR(profile(below, below.tth0 + dx).value, profile(above, below.tth0 + dx).value, 0.02 * height) << dx;
  }
}

TEST_F(ProfVal, SetUpsOfAlternatingReflectionsAreKept) {
  // The profile pass calls reflection after reflection for each point: the
  // values and derivatives of every call are those of the same call made
  // with the reflections one at a time, in order, and so are the values of
  // the value-only evaluation. More peaks than the table holds make it
  // replace entries without changing a result.
  for (const int count : {5, 300}) {
    std::vector<Peak> peaks;
    for (int r = 0; r < count; ++r)
      peaks.push_back({0.2f + 0.001f * r, 0.08f + 0.0002f * r, 0.015f, 0.01f + 0.00001f * r, 20.0f + 0.013f * r,
                       r % 7 == 3});
    const std::vector<float> points = {19.9f, 20.0f, 20.3f, 22.0f, 23.5f};
    std::vector<Profile> sequential;
    for (const Peak& p : peaks)
      for (float x : points) sequential.push_back(profile(p, x));
    for (int round = 0; round < 2; ++round)
      for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t r = 0; r < peaks.size(); ++r) {
          const Peak& p = peaks[r];
          const Profile& want = sequential[r * points.size() + i];
          const Profile got = profile(p, points[i]);
          ASSERT_EQ(got.value, want.value) << r << " " << i;
          ASSERT_EQ(got.d_tth0, want.d_tth0);
          ASSERT_EQ(got.d_fwhm, want.d_fwhm);
          ASSERT_EQ(got.d_eta, want.d_eta);
          ASSERT_EQ(got.d_s_l, want.d_s_l);
          ASSERT_EQ(got.d_d_l, want.d_d_l);
          ASSERT_EQ(prof_val_value(p.eta, p.fwhm, p.s_l, p.d_l, points[i], p.tth0, true, p.half_sum), want.value);
        }
  }
  // The value-only evaluation of the symmetric shape is the pseudo-Voigt's.
  const Peak p = {0.3f, 0.1f, 0.015f, 0.01f, 30.0f, false};
  for (float x : {29.8f, 30.0f, 30.05f})
    EXPECT_EQ(prof_val_value(p.eta, p.fwhm, p.s_l, p.d_l, x, p.tth0, false, false), profile(p, x, false).value);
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

TEST_F(ProfVal, EachThreadKeepsItsOwnSetUps) {
  // Threads that evaluate the same peaks at once, each in its own order,
  // give bit for bit the values and derivatives of one thread.
  std::vector<Peak> peaks;
  for (int r = 0; r < 120; ++r)
    peaks.push_back({0.2f + 0.002f * r, 0.08f + 0.0004f * r, 0.015f, 0.015f, 12.0f + 0.9f * r, r % 5 == 2});
  const std::vector<float> offsets = {-0.3f, -0.05f, -0.01f, 0.0f, 0.02f, 0.1f};
  const auto evaluate = [&](bool reversed) {
    std::vector<Profile> out(peaks.size() * offsets.size());
    for (std::size_t n = 0; n < out.size(); ++n) {
      const std::size_t at = reversed ? out.size() - 1 - n : n;
      const Peak& p = peaks[at / offsets.size()];
      out[at] = profile(p, p.tth0 + offsets[at % offsets.size()]);
    }
    return out;
  };
  const std::vector<Profile> one = evaluate(false);
  std::vector<std::vector<Profile>> many(6);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < many.size(); ++t) threads.emplace_back([&, t] { many[t] = evaluate(t % 2 == 1); });
  for (std::thread& t : threads) t.join();
  for (const std::vector<Profile>& got : many)
    for (std::size_t n = 0; n < one.size(); ++n) {
      ASSERT_EQ(got[n].value, one[n].value) << n;
      ASSERT_EQ(got[n].d_tth0, one[n].d_tth0) << n;
      ASSERT_EQ(got[n].d_s_l, one[n].d_s_l) << n;
      ASSERT_EQ(got[n].d_d_l, one[n].d_d_l) << n;
    }
}

TEST(ProfValSetUps, TheTableHoldsThePeaksInReachOfAPoint) {
  // With the reach announced, a pass whose points alternate between that
  // many peaks (a Kalpha doublet of 40 reflections: 80 peaks) makes each
  // set-up once, however often it comes back to them.
  constexpr int reach = 80;
  set_prof_val_reach(reach);
  EXPECT_GE(prof_val_table_size(), 4 * reach);
  long made = -1;
  std::thread pass([&made] {
    for (int point = 0; point < 200; ++point)
      for (int r = 0; r < reach; ++r) {
        const float tth0 = 20.0f + 0.02f * static_cast<float>(r / 2) + (r % 2 == 1 ? 0.011f : 0.0f);
        prof_val_value(0.3f, 0.1f, 0.015f, 0.015f, 20.0f + 0.005f * point, tth0, true, false);
      }
    made = prof_val_setups_made();
  });
  pass.join();
  EXPECT_EQ(made, reach);
  // A smaller reach keeps the table.
  const int size = prof_val_table_size();
  set_prof_val_reach(3);
  EXPECT_EQ(prof_val_table_size(), size);
}
