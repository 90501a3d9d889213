// Spherical Bessel functions and Slater-type Fourier-Bessel integrals
// against closed forms, the standard library's spherical Bessel function and
// numerical integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tlvr_spherical_harmonics.h"

namespace sh = tlvr::spherical_harmonics;

namespace {

constexpr double sentinel = -777.0;

TEST(SphericalBessel, OrderZeroAtOne) {
  std::vector<double> sj(3, sentinel), dj(3, sentinel);
  int nm = -5;
  sh::spherical_bessel_jn(0, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 0);
  EXPECT_NEAR(sj[0], 0.8414709848078965, 1e-15);
  EXPECT_NEAR(dj[0], -0.3011686789397568, 1e-15);
  EXPECT_EQ(sj[1], sentinel);
  EXPECT_EQ(dj[1], sentinel);
}

TEST(SphericalBessel, AtZero) {
  std::vector<double> sj(6, sentinel), dj(6, sentinel);
  int nm = 0;
  sh::spherical_bessel_jn(5, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 5);
  const std::vector<double> sj_expected = {1, 0, 0, 0, 0, 0};
  const std::vector<double> dj_expected = {0, 1.0 / 3.0, 0, 0, 0, 0};
  EXPECT_EQ(sj, sj_expected);
  for (int k = 0; k <= 5; ++k) EXPECT_NEAR(dj[k], dj_expected[k], 1e-16) << k;
}

TEST(SphericalBessel, ClosedFormsOfLowOrders) {
  for (double x : {-3.7, 0.01, 0.5, 1.0, 2.5, 7.0, 31.4, 250.0}) {
    std::vector<double> sj, dj;
    int nm = 0;
    sh::spherical_bessel_jn(2, x, nm, sj, dj);
    ASSERT_EQ(sj.size(), 3u);
    const double s = std::sin(x), c = std::cos(x);
    EXPECT_NEAR(sj[0], s / x, 1e-14) << x;
    EXPECT_NEAR(sj[1], s / (x * x) - c / x, 1e-13) << x;
    EXPECT_NEAR(sj[2], (3 / (x * x) - 1) * s / x - 3 * c / (x * x), 1e-10 * std::max(1.0, 1 / (x * x))) << x;
    EXPECT_NEAR(dj[0], -sj[1], 1e-14) << x;
  }
}

// Values and derivatives over a grid against the standard library, the
// derivative through j_l' = (l j_(l-1) - (l+1) j_(l+1)) / (2l+1).
TEST(SphericalBessel, AgreesWithStandardLibrary) {
  const int n = 40;
  for (double x : {0.05, 0.3, 1.0, 4.2, 10.0, 37.5, 80.0}) {
    std::vector<double> sj, dj;
    int nm = 0;
    sh::spherical_bessel_jn(n, x, nm, sj, dj);
    ASSERT_GE(nm, 0);
    for (int l = 0; l <= nm; ++l) {
      const double truth = std::sph_bessel(l, x);
      if (std::abs(truth) < 1e-280) continue;
      EXPECT_NEAR(sj[l], truth, 1e-10 * std::abs(truth) + 1e-15) << "l=" << l << " x=" << x;
      const double next = std::sph_bessel(l + 1, x);
      const double prev = l > 0 ? std::sph_bessel(l - 1, x) : 0.0;
      const double deriv = l == 0 ? -next : (l * prev - (l + 1) * next) / (2 * l + 1);
      EXPECT_NEAR(dj[l], deriv, 1e-9 * (std::abs(deriv) + std::abs(prev) + std::abs(next)) + 1e-15)
          << "l=" << l << " x=" << x;
    }
  }
}

// Below the double range of the recurrence the leading term x^l / (2l+1)!!
// is the value.
TEST(SphericalBessel, TinyArgumentsFollowTheLeadingTerm) {
  for (double x : {1e-29, 1e-25, 1e-20, 1e-12, 1e-6}) {
    std::vector<double> sj, dj;
    int nm = 0;
    sh::spherical_bessel_jn(6, x, nm, sj, dj);
    double lead = 1.0;
    for (int l = 0; l <= nm; ++l) {
      if (l > 0) lead *= x / (2 * l + 1);
      if (lead < 1e-300) break;
      EXPECT_NEAR(sj[l], lead, 1e-9 * lead) << "l=" << l << " x=" << x;
      if (l == 0)
        EXPECT_NEAR(dj[0], -x / 3, 1e-9 * x / 3) << "x=" << x;
      else
        EXPECT_NEAR(dj[l], l * lead / x, 1e-6 * l * lead / x) << "l=" << l << " x=" << x;
    }
  }
}

// Orders 0 and 1 and their derivatives, for n = 0, 1 and 2, from just
// above the cut at 1e-30 to 1e5, against the closed forms in 120-digit
// decimal arithmetic (scripts/generate_numerics_reference_values.py);
// j_0' = -j_1. Then the derivatives against central differences.
TEST(SphericalBessel, LowOrdersAndDerivativesOverTheWholeRange) {
  struct Case {
    double x, j0, j1, dj1;
  };
  const std::vector<Case> cases = {
      {-2.5, 2.39388857641582603e-01, -4.16212989275406509e-01, -9.35815337787426205e-02},
      {1.000000000000001e-30, 1.00000000000000000e+00, 3.33333333333333638e-31, 3.33333333333333315e-01},
      {1e-20, 1.00000000000000000e+00, 3.33333333333333328e-21, 3.33333333333333315e-01},
      {1e-10, 1.00000000000000000e+00, 3.33333333333333345e-11, 3.33333333333333315e-01},
      {1e-8, 1.00000000000000000e+00, 3.33333333333333340e-09, 3.33333333333333315e-01},
      {1e-6, 9.99999999999833356e-01, 3.33333333333300002e-07, 3.33333333333233339e-01},
      {1e-3, 9.99999833333341637e-01, 3.33333300000001188e-04, 3.33333233333339307e-01},
      {0.5, 9.58851077208406011e-01, 1.62537030636066560e-01, 3.08702954664139717e-01},
      {0.999, 8.41772033890511917e-01, 3.00929456785725580e-01, 2.39310658944114296e-01},
      {1, 8.41470984807896505e-01, 3.01168678939756795e-01, 2.39133626928382942e-01},
      {1.001, 8.41169696591665295e-01, 3.01407723995223475e-01, 2.38956461835974021e-01},
      {3, 4.70400026866224091e-02, 3.45677499762355955e-01, -1.83411663821614890e-01},
      {4.4934094579090642, -2.17233628211221663e-01, -7.21830072942819814e-18, -2.17233628211221663e-01},
      {100, -5.06365641109758798e-03, -8.67382528698781505e-03, -4.89017990535783181e-03},
      {1e5, 3.57487979720165075e-07, 9.99361164926192178e-06, 3.57288107487179848e-07},
  };
  // Relative to the value, or beyond x = 1 to the envelope 1/x of the
  // oscillation, which bounds the rounding of the closed forms; a few
  // rounding errors, times x beyond x = 1 for the downward recurrence
  // (n = 2), which runs over about 1.1 x orders.
  auto near = [](double got, double expected, double x) {
    const double ax = std::abs(x);
    const double scale = std::max(std::abs(expected), ax >= 1.0 ? 1.0 / ax : 0.0);
    return std::abs(got - expected) <= 1e-15 * std::max(1.0, ax) * scale + 1e-300;
  };
  for (const Case& c : cases) {
    for (const int n : {0, 1, 2}) {
      std::vector<double> sj, dj;
      int nm = -1;
      sh::spherical_bessel_jn(n, c.x, nm, sj, dj);
      ASSERT_EQ(nm, n);
      EXPECT_TRUE(near(sj[0], c.j0, c.x)) << "j0 x=" << c.x << " n=" << n << " got " << sj[0];
      EXPECT_TRUE(near(dj[0], -c.j1, c.x)) << "j0' x=" << c.x << " n=" << n << " got " << dj[0];
      if (n == 0) continue;
      EXPECT_TRUE(near(sj[1], c.j1, c.x)) << "j1 x=" << c.x << " n=" << n << " got " << sj[1];
      EXPECT_TRUE(near(dj[1], c.dj1, c.x)) << "j1' x=" << c.x << " n=" << n << " got " << dj[1];
    }
    // Central differences of step h: truncation h^2/6 times the third
    // derivative and rounding 1e-16/h, both below 1e-9 here.
    const double h = 1e-4;
    std::vector<double> sp, dp, sm, dm, s0, d0;
    int nm = 0;
    sh::spherical_bessel_jn(2, c.x + h, nm, sp, dp);
    sh::spherical_bessel_jn(2, c.x - h, nm, sm, dm);
    sh::spherical_bessel_jn(2, c.x, nm, s0, d0);
    for (int l = 0; l <= 2; ++l)
      EXPECT_NEAR(d0[l], (sp[l] - sm[l]) / (2.0 * h), 1e-9) << "l=" << l << " x=" << c.x;
  }
}

TEST(SphericalBessel, HighOrdersAtOne) {
  std::vector<double> sj(11, sentinel), dj(11, sentinel);
  int nm = 0;
  sh::spherical_bessel_jn(10, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 10);
  EXPECT_NEAR(sj[10], 7.1165551e-11, 1e-16);

  std::vector<double> big(301, sentinel), dbig(301, sentinel);
  sh::spherical_bessel_jn(300, 1.0, nm, big, dbig);
  EXPECT_EQ(nm, 105);
  for (int k = 106; k <= 300; ++k) {
    EXPECT_EQ(big[k], sentinel) << k;
    EXPECT_EQ(dbig[k], sentinel) << k;
  }
  EXPECT_NEAR(big[10], sj[10], 1e-20);
}

TEST(SphericalBessel, ShortArraysAreGrownAndNegativeOrderComputesNothing) {
  std::vector<double> sj(1, sentinel), dj;
  int nm = 0;
  sh::spherical_bessel_jn(4, 2.0, nm, sj, dj);
  ASSERT_EQ(sj.size(), 5u);
  ASSERT_EQ(dj.size(), 5u);
  EXPECT_NEAR(sj[4], std::sph_bessel(4, 2.0), 1e-14);
  std::vector<double> untouched(2, sentinel);
  sh::spherical_bessel_jn(-1, 2.0, nm, untouched, untouched);
  EXPECT_EQ(nm, -1);
  EXPECT_EQ(untouched, std::vector<double>(2, sentinel));
}

TEST(BesselStartOrders, PinnedValues) {
  EXPECT_EQ(sh::bessel_start_order_magnitude(1.0, 200), 105);
  EXPECT_EQ(sh::bessel_start_order_precision(1.0, 10, 15), 25);
  EXPECT_EQ(sh::bessel_start_order_precision(20.0, 5, 15), 60);
  EXPECT_NEAR(sh::bessel_envelope(10, 1.0), 0.5 * std::log10(62.8) - 10 * std::log10(0.136), 1e-12);
}

// The start orders stay finite and above the argument's reach over a wide
// span of arguments and digit counts.
TEST(BesselStartOrders, SaneOverAWideSpan) {
  for (double x : {1e-25, 1e-8, 0.01, 0.7, 3.0, 55.0, 1.0e3, 1.0e5})
    for (int mp : {1, 15, 50, 200}) {
      const int m = sh::bessel_start_order_magnitude(x, mp);
      EXPECT_GE(m, 1) << x << " " << mp;
      EXPECT_GE(m, static_cast<int>(x)) << x << " " << mp;
      EXPECT_LT(m, 2 * static_cast<int>(x) + 300) << x << " " << mp;
      const int p = sh::bessel_start_order_precision(x, 20, mp);
      EXPECT_GE(p, 21) << x << " " << mp;
      EXPECT_LT(p, 2 * static_cast<int>(x) + 400) << x << " " << mp;
    }
}

TEST(SlaterIntegral, ClosedFormValues) {
  struct Case {
    int n, l;
    float z, k;
    float expected;
  } cases[] = {
      {0, 0, 2.0f, 1.5f, 0.1024f}, {2, 1, 3.0f, 2.0f, 0.0229684f}, {1, 2, 2.0f, 1.0f, 0.064f},
      {0, 2, 2.0f, 1.0f, 0.0f},    {-2, 0, 1.0f, 1.0f, 0.0f},      {3, -1, 1.0f, 1.0f, 0.0f},
      // n = -1, l = 0: integral of r exp(-z r) sin(k r) / (k r) = 1 / (z^2 + k^2).
      {-1, 0, 1.0f, 2.0f, 0.2f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(sh::slater_bessel_integral(c.n, c.l, c.z, c.k), c.expected, 2e-7f) << c.n << "," << c.l;
}

// Simpson's rule on [0, R] with R far in the exponential tail.
double numerical_slater(int n, int l, double z, double k) {
  const double upper = (n + 2 + 40.0) / z;
  const int steps = 8000;
  const double h = upper / steps;
  const auto f = [&](double r) { return r == 0.0 ? 0.0 : std::pow(r, n + 2) * std::exp(-z * r) * std::sph_bessel(l, k * r); };
  double s = f(0) + f(upper);
  for (int i = 1; i < steps; ++i) s += (i % 2 ? 4.0 : 2.0) * f(i * h);
  return s * h / 3;
}

TEST(SlaterIntegral, AgreesWithNumericalIntegration) {
  struct Case {
    int n, l;
    float z, k;
  } cases[] = {
      {0, 0, 1.0f, 0.5f}, {2, 0, 2.5f, 4.0f},  {4, 2, 3.0f, 1.0f},   {6, 4, 5.0f, 7.0f},  {8, 3, 4.0f, 0.3f},
      {3, 4, 2.0f, 2.0f}, {11, 12, 6.0f, 3.0f}, {14, 13, 4.0f, 2.5f}, {16, 15, 7.0f, 6.0f}, {20, 17, 9.0f, 8.0f},
  };
  for (const auto& c : cases) {
    const double truth = numerical_slater(c.n, c.l, c.z, c.k);
    EXPECT_NEAR(sh::slater_bessel_integral(c.n, c.l, c.z, c.k), truth, 2e-5 * std::abs(truth))
        << "n=" << c.n << " l=" << c.l;
  }
}

}  // namespace
