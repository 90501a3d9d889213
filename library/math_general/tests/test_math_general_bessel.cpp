// Bessel functions of integer order against published values and against the
// standard library's cylindrical Bessel function as a second method.
#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_EQ(mg::bessj1(9.9e-6f), 0.0f);
  EXPECT_EQ(mg::bessj(0, 0.0f), 1.0f);
  EXPECT_EQ(mg::bessj(1, 0.0f), 0.0f);
  EXPECT_EQ(mg::bessj(5, 0.0f), 0.0f);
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
