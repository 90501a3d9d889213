// Spherical Bessel functions and Slater-type Fourier-Bessel integrals
// against closed forms, the standard library's spherical Bessel function and
// numerical integration.
#include <gtest/gtest.h>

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
      // j_0' = (cos x - sin x / x) / x cancels: only its absolute error is small.
      if (l == 0)
        EXPECT_NEAR(dj[0], -x / 3, 1e-9) << "x=" << x;
      else
        EXPECT_NEAR(dj[l], l * lead / x, 1e-6 * l * lead / x) << "l=" << l << " x=" << x;
    }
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
