// Bessel functions of integer order against published values and against the
// standard library's cylindrical Bessel function as a second method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tlvr_math_general.h"

namespace mg = tlvr::math_general;

namespace {

struct Case {
  int n;
  float x;
  double expected;  // published value of Jn(x)
};

TEST(Bessel, PublishedValues) {
  const Case cases[] = {
      {0, 1.0f, 0.7651976866}, {1, 1.0f, 0.4400505857}, {1, -1.0f, -0.4400505857},
      {0, 8.0f, 0.1716508071}, {1, 8.0f, 0.2346363469}, {0, 2.404826f, 0.0},
      {2, 1.0f, 0.1149034849}, {2, 10.0f, 0.2546303137}, {3, 10.0f, 0.0583793793},
      {2, 2.0f, 0.3528340286}, {5, 1.0f, 2.497577302e-4}, {0, 20.0f, 0.1670246643},
      {1, 20.0f, 0.0668331242}, {10, 5.0f, 1.467802647e-3}, {0, -3.0f, -0.2600519549},
  };
  for (const auto& c : cases) {
    const float got = c.n == 0 ? mg::bessj0(c.x) : c.n == 1 ? mg::bessj1(c.x) : mg::bessj(c.n, c.x);
    EXPECT_NEAR(got, c.expected, 2e-6) << "n=" << c.n << " x=" << c.x;
    EXPECT_NEAR(mg::bessj(c.n, c.x), c.expected, 2e-6) << "bessj n=" << c.n << " x=" << c.x;
  }
}

TEST(Bessel, SmallArgumentsAreExact) {
  EXPECT_EQ(mg::bessj0(0.0f), 1.0f);
  EXPECT_EQ(mg::bessj0(9.9e-6f), 1.0f);
  EXPECT_EQ(mg::bessj0(-9.9e-6f), 1.0f);
  EXPECT_FLOAT_EQ(mg::bessj1(9.9e-6f), 4.95e-6f);  // x/2: J1 is odd, not 0, near 0
  EXPECT_EQ(mg::bessj1(0.0f), 0.0f);
  EXPECT_EQ(mg::bessj(0, 0.0f), 1.0f);
  EXPECT_EQ(mg::bessj(1, 0.0f), 0.0f);
  EXPECT_EQ(mg::bessj(5, 0.0f), 0.0f);
}

// J1 and Jn at small arguments, both signs, down to 1e-30, where the
// downward recurrence would step by 2j/x and overflow: the values agree with
// 40-digit ones (mpmath besselj at the single-precision arguments,
// scripts/generate_numerics_reference_values.py) to a few single roundings,
// and those below the single range are 0 (or the nearest subnormal).
TEST(Bessel, SmallArgumentsAgainstFortyDigitValues) {
  struct Case {
    int n;
    float x;
    double value;
  };
  const std::vector<Case> cases = {
      {1, 3.75e-06f, 1.8749999526302201e-06},  {1, -7.5e-06f, -3.7499999052406646e-06},
      {1, 1e-30f, 5.0000000158553843e-31},     {1, 1e-12f, 4.999999980020986e-13},
      {2, 1e-12f, 1.249999990010493e-25},      {2, -1e-12f, 1.249999990010493e-25},
      {3, 2.5e-12f, 3.2552082943118218e-37},   {3, -2.5e-12f, -3.2552082943118218e-37},
      {10, 2.5e-10f, 2.566474623069609e-106},  {20, 1e-09f, 3.9199021323760634e-205},
      {2, 1e-30f, 1.2500000079276921e-61},     {2, 1e-06f, 1.2499999936880025e-13},
      {2, 0.0003f, 1.1250000984317663e-08},    {2, 0.0007f, 6.1249993131055926e-08},
      {2, 0.001f, 1.2500000145769478e-07},     {3, 0.01f, 2.0833201728356243e-08},
      {5, 0.001f, 2.6041671766161443e-19},     {10, 0.05f, 2.6279218305651595e-23},
      {20, 0.1f, 3.9194388889283428e-45},      {20, 0.002f, 4.1103213321765394e-79},
      {10, 0.0001f, 2.6911437750155539e-50},   {2, 0.5f, 0.030604023458682642},
  };
  for (const Case& c : cases) {
    const float got = c.n == 1 ? mg::bessj1(c.x) : mg::bessj(c.n, c.x);
    ASSERT_TRUE(std::isfinite(got)) << "n=" << c.n << " x=" << c.x;
    const double tol = std::max(8.0 * std::numeric_limits<float>::epsilon() * std::abs(c.value),
                                static_cast<double>(std::numeric_limits<float>::denorm_min()));
    EXPECT_NEAR(got, c.value, tol) << "n=" << c.n << " x=" << c.x;
    EXPECT_EQ(mg::bessj(c.n, c.x), got) << "n=" << c.n << " x=" << c.x;
  }
}

TEST(Bessel, LowOrdersOfBessjAreTheDedicatedRoutines) {
  for (float x : {-12.5f, -8.0f, -0.3f, 0.7f, 7.99f, 8.0f, 31.0f}) {
    EXPECT_EQ(mg::bessj(0, x), mg::bessj0(x));
    EXPECT_EQ(mg::bessj(1, x), mg::bessj1(x));
  }
}

TEST(Bessel, ParityInTheArgument) {
  for (int n = 0; n <= 8; ++n) {
    for (float x : {0.5f, 2.0f, 7.0f, 10.0f, 23.0f}) {
      const float sign = (n % 2 == 0) ? 1.0f : -1.0f;
      EXPECT_EQ(mg::bessj(n, -x), sign * mg::bessj(n, x)) << "n=" << n << " x=" << x;
    }
  }
}

TEST(Bessel, NegativeOrderFollowsTheIntegerOrderIdentity) {
  EXPECT_EQ(mg::bessj(-2, 3.0f), mg::bessj(2, 3.0f));
  EXPECT_EQ(mg::bessj(-3, 3.0f), -mg::bessj(3, 3.0f));
  EXPECT_EQ(mg::bessj(-1, 0.4f), -mg::bessj1(0.4f));
}

// Both recurrences, both fits and the switch at |x| = 8 agree with an
// independent evaluation over a grid of orders and arguments.
TEST(Bessel, AgreesWithStandardLibraryOverAGrid) {
  for (int n = 0; n <= 20; ++n) {
    for (int i = 1; i <= 400; ++i) {
      const float x = 0.1f * static_cast<float>(i);
      const double truth = std::cyl_bessel_j(static_cast<double>(n), static_cast<double>(x));
      const double err = std::abs(mg::bessj(n, x) - truth);
      EXPECT_LT(err, 5e-6) << "n=" << n << " x=" << x;
    }
  }
}

// Neumann's addition theorem: J0^2 + 2 sum J_k^2 = 1.
TEST(Bessel, SumOfSquaresIsOne) {
  for (float x : {0.3f, 1.0f, 4.0f, 9.5f, 15.0f}) {
    double s = static_cast<double>(mg::bessj0(x)) * mg::bessj0(x);
    for (int k = 1; k <= 60; ++k) s += 2.0 * static_cast<double>(mg::bessj(k, x)) * mg::bessj(k, x);
    EXPECT_NEAR(s, 1.0, 2e-5) << "x=" << x;
  }
}

}  // namespace
