// General math module: state, trigonometry in degrees, the four-quadrant
// angle, integer helpers, the prime table and the tolerant tests.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_math_general.h"

using namespace tlvr::math_general;

namespace {

// Restores the module tolerance whatever a test did to it.
class MathGeneral : public ::testing::Test {
 protected:
  // googletest calls this even when an ASSERT has left the test body early, so a tolerance widened
  // in one test cannot leak into the next through the shared epsg.
  void TearDown() override { set_epsg_default(); }
};

// Trial division: an independent primality test.
bool is_prime(int n) {
  // Without this the loop below would not run for 0, 1 or negative n, and they would pass as
  // prime.
  if (n < 2) return false;
  // A composite number has a divisor no larger than its square root. For 7919 the last d tried is
  // 88, since 89 * 89 = 7921 is already beyond it.
  for (int d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

}  // namespace

// ---- State ------------------------------------------------------------------

TEST_F(MathGeneral, ToleranceSetAndRestored) {
  EXPECT_EQ(epsg, 1.0e-5f);
  set_epsg(0.001f);
  EXPECT_EQ(epsg, 0.001f);
  // 2.0005 lies 5e-4 from a whole number: inside the tolerance of 1e-3, outside the default of
  // 1e-5, so the answer must flip once the default is back.
  EXPECT_TRUE(zbelongn(2.0005f));  // a widened tolerance is seen by the tests
  set_epsg_default();
  EXPECT_EQ(epsg, 1.0e-5f);
  EXPECT_FALSE(zbelongn(2.0005f));
}

TEST_F(MathGeneral, InitialiserClearsFlagAndMessage) {
  tlvr::raise_error(mathgen_error, mathgen_error_message, "failure in a routine");
  // Without a flag known to be set, the checks after the initialiser would pass even if it did
  // nothing.
  ASSERT_TRUE(mathgen_error);
  init_err_mathgen();
  EXPECT_FALSE(mathgen_error);
  EXPECT_EQ(tlvr::text::trimmed_length(mathgen_error_message), 0u);
}

TEST_F(MathGeneral, PrimeTableHoldsTheFirstThousandPrimesInOrder) {
  // Fatal on purpose: the index 999 below would run past a shorter table.
  ASSERT_EQ(prime_table.size(), 1000u);
  EXPECT_EQ(prime_table.front(), 2);
  EXPECT_EQ(prime_table[999], 7919);
  // A sieve up to 7919 finds exactly the table's entries.
  std::vector<bool> composite(7920, false);
  std::vector<int> sieved;
  for (int i = 2; i <= 7919; ++i) {
    // A number still unmarked here has no smaller prime factor, so it is prime and its multiples
    // are struck out next. The vector is indexed by the number itself, hence its size of 7920.
    if (composite[i]) continue;
    sieved.push_back(i);
    for (int j = 2 * i; j <= 7919; j += i) composite[j] = true;
  }
  EXPECT_EQ(std::vector<int>(prime_table.begin(), prime_table.end()), sieved);
  for (std::size_t i = 0; i < prime_table.size(); ++i) {
    EXPECT_TRUE(is_prime(prime_table[i])) << prime_table[i];
    if (i > 0) {
      EXPECT_LT(prime_table[i - 1], prime_table[i]);
    }
  }
}

// ---- Trigonometry in degrees ------------------------------------------------

TEST_F(MathGeneral, DegreeFunctionsAtKnownAngles) {
  const double r3 = std::sqrt(3.0);
  struct Case {
    double a, cos, sin;
  };
  // -30 checks that the cosine is even and the sine odd, and 390 that a full turn changes nothing.
  const Case cases[] = {
      {0.0, 1.0, 0.0},          {30.0, r3 / 2.0, 0.5},      {45.0, std::sqrt(0.5), std::sqrt(0.5)},
      {60.0, 0.5, r3 / 2.0},    {90.0, 0.0, 1.0},           {120.0, -0.5, r3 / 2.0},
      {180.0, -1.0, 0.0},       {270.0, 0.0, -1.0},         {-30.0, r3 / 2.0, -0.5},
      {390.0, r3 / 2.0, 0.5},
  };
  for (const Case& c : cases) {
    // Nearness rather than equality, because pi has no exact double: the cosine at 90 comes out
    // near 6e-17, not 0.
    EXPECT_NEAR(cosd_dp(c.a), c.cos, 1e-15) << c.a;
    EXPECT_NEAR(sind_dp(c.a), c.sin, 1e-15) << c.a;
    EXPECT_NEAR(cosd_sp(static_cast<float>(c.a)), c.cos, 1e-7) << c.a;
    EXPECT_NEAR(sind_sp(static_cast<float>(c.a)), c.sin, 1e-7) << c.a;
    // The generic name must pick the precision from the argument type, so the results are compared
    // bit for bit.
    EXPECT_EQ(cosd(static_cast<float>(c.a)), cosd_sp(static_cast<float>(c.a)));
    EXPECT_EQ(sind(c.a), sind_dp(c.a));
  }
  EXPECT_NEAR(tand_dp(45.0), 1.0, 1e-15);
  // The slope of the tangent at 60 degrees is 1 + 3 = 4 per radian, which magnifies the rounding
  // of the argument; hence the wider bound than at 45.
  EXPECT_NEAR(tand_dp(60.0), r3, 1e-14);
  EXPECT_NEAR(tand_sp(-45.0f), -1.0f, 1e-7f);
  EXPECT_NEAR(tand_sp(30.0f), 1.0 / r3, 1e-7);
}

TEST_F(MathGeneral, SingleCosineOfRightAngleIsTinyNotZero) {
  // The double cosine of pi/2 (6.123e-17) rounded to single stays non-zero.
  const float c = cosd_sp(90.0f);
  // A cosine evaluated in single throughout would give about -4.4e-8 here, of the other sign and
  // far larger.
  EXPECT_NE(c, 0.0f);
  EXPECT_NEAR(c, 6.123234e-17f, 1e-22f);
  EXPECT_NEAR(sind_sp(180.0f), 1.2246469e-16f, 1e-22f);
}

TEST_F(MathGeneral, InverseFunctionsAndTheirClamps) {
  struct Case {
    double x, acos, asin, atan;
  };
  const Case cases[] = {
      {1.0, 0.0, 90.0, 45.0},   {0.5, 60.0, 30.0, 26.56505117707799},
      {0.0, 90.0, 0.0, 0.0},    {-0.5, 120.0, -30.0, -26.56505117707799},
      {-1.0, 180.0, -90.0, -45.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(acosd_dp(c.x), c.acos, 1e-12) << c.x;
    EXPECT_NEAR(asind_dp(c.x), c.asin, 1e-12) << c.x;
    EXPECT_NEAR(atand_dp(c.x), c.atan, 1e-12) << c.x;
    // Singles between 128 and 256 are 1.5e-5 apart, so 2e-5 allows little more than one step at
    // 180 degrees.
    EXPECT_NEAR(acosd_sp(static_cast<float>(c.x)), c.acos, 2e-5) << c.x;
    EXPECT_NEAR(asind_sp(static_cast<float>(c.x)), c.asin, 2e-5) << c.x;
    EXPECT_NEAR(atand_sp(static_cast<float>(c.x)), c.atan, 2e-5) << c.x;
  }
  EXPECT_EQ(acosd_dp(1.0), 0.0);  // exactly, no clamp needed
  // Beyond +-1 the sign of the argument picks the end of the range.
  EXPECT_EQ(acosd_sp(1.0000001f), 0.0f);
  EXPECT_EQ(acosd_sp(-1.5f), 180.0f);
  EXPECT_EQ(acosd_dp(3.0), 0.0);
  EXPECT_EQ(asind_dp(2.0), 90.0);
  EXPECT_EQ(asind_dp(-2.0), -90.0);
  EXPECT_EQ(asind_sp(-1.0000001f), -90.0f);
  EXPECT_EQ(acosd(-2.0f), 180.0f);

  struct Case2 {
    double y, x, deg;
  };
  // The order is y, then x: (1, -1) points up and to the left, 135 degrees, where exchanged
  // arguments would give -45.
  const Case2 quadrants[] = {{1, 1, 45}, {1, -1, 135}, {-1, -1, -135}, {-1, 1, -45}, {0, -1, 180}, {1, 0, 90}};
  for (const Case2& c : quadrants) {
    EXPECT_NEAR(atan2d_dp(c.y, c.x), c.deg, 1e-12);
    EXPECT_NEAR(atan2d_sp(static_cast<float>(c.y), static_cast<float>(c.x)), c.deg, 2e-5);
  }
}

TEST_F(MathGeneral, SingleInverseFunctionsEvaluateInSingle) {
  // The single arc cosine of 0.7 (then degrees in double) lands on a
  // different single than the double arc cosine would.
  EXPECT_EQ(acosd_sp(0.7f), 45.572994232177734f);
  EXPECT_NE(acosd_sp(0.7f), static_cast<float>(std::acos(static_cast<double>(0.7f)) * to_deg));
  EXPECT_EQ(asind_sp(0.25f), 14.477511405944824f);
}

TEST_F(MathGeneral, FourQuadrantAngleWithDeadZone) {
  struct Case {
    double y, x, radians;
  };
  using std::numbers::pi;  // the truth, independent of the module's own constants
  // With both components tiny, as in (5e-6, -5e-6), the angle is 0 and not 3 pi/4. With only x
  // tiny, as in (2, -1e-6), it is pi/2 itself; the plain arc tangent would be 5e-7 larger and miss
  // the 1e-15 bound.
  const Case cases[] = {
      {0.0, 0.0, 0.0},      {5e-6, -5e-6, 0.0},    {1.0, 0.0, pi / 2},     {-1.0, 0.0, -pi / 2},
      {1.0, 1.0, pi / 4},   {-1.0, -1.0, -3 * pi / 4}, {0.0, -2.0, pi},    {2.0, -1e-6, pi / 2},
      {1.0, std::sqrt(3.0), pi / 6}, {std::sqrt(3.0), -1.0, 2 * pi / 3},
  };
  for (const Case& c : cases) {
    // -99 matches no expected angle, so a call that leaves its output unwritten is caught.
    double a = -99.0;
    rtan_dp(c.y, c.x, a);
    EXPECT_NEAR(a, c.radians, 1e-15) << c.y << ", " << c.x;
    rtan_dp(c.y, c.x, a, "D");
    EXPECT_NEAR(a, c.radians * 180.0 / pi, 1e-12) << c.y << ", " << c.x;
    float s = -99.0f;
    rtan_sp(static_cast<float>(c.y), static_cast<float>(c.x), s);
    EXPECT_NEAR(s, c.radians, 3e-7) << c.y << ", " << c.x;
    rtan_sp(static_cast<float>(c.y), static_cast<float>(c.x), s, "");  // any text means degrees
    EXPECT_NEAR(s, c.radians * 180.0 / pi, 3e-5) << c.y << ", " << c.x;
  }
  double a = 0.0;
  rtan_dp(-1.0, -1.0, a, "deg");
  EXPECT_NEAR(a, -135.0, 1e-12);
}

// ---- Integer helpers --------------------------------------------------------

TEST_F(MathGeneral, FactorialExactUpToTwelveAndSaturatedBeyond) {
  struct Case {
    int n, f;
  };
  // A negative argument counts by its absolute value: -4 gives 4! = 24.
  const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {-4, 24}, {5, 120}, {10, 3628800}, {12, 479001600}, {-12, 479001600}};
  for (const Case& c : cases) EXPECT_EQ(factorial(c.n), c.f) << c.n;
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(factorial(n), n * factorial(n - 1)) << n;
  // 13! does not fit 32 bits: a marker that no factorial equals, never a
  // wrapped-round value.
  for (int n : {13, 20, -13, INT_MAX, INT_MIN}) EXPECT_EQ(factorial(n), INT_MAX) << n;
}

TEST_F(MathGeneral, GreatestCommonDivisorIncludingZeroAndSigns) {
  struct Case {
    int a, b, g;
  };
  // The divisor is never negative, a zero argument gives back the size of the other, and two zeros
  // give 0. INT_MIN is -2^31, which shares only a factor 2 with 6; against 0 the divisor would be
  // 2^31, so INT_MAX stands in.
  const Case cases[] = {{12, 8, 4}, {8, 12, 4}, {7, 3, 1},   {5, 0, 5},   {0, 5, 5},  {0, 0, 0},
                        {-12, 8, 4}, {12, -8, 4}, {-6, -9, 3}, {1, 1, 1}, {1071, 462, 21},
                        {INT_MIN, 6, 2},  {INT_MIN, 0, INT_MAX}};  // 2^31 does not fit 32 bits
  for (const Case& c : cases) EXPECT_EQ(pgcd(c.a, c.b), c.g) << c.a << ", " << c.b;
  // Properties: the divisor divides both, and the quotients are co-prime.
  for (int a = 1; a <= 60; ++a)
    for (int b = 1; b <= 60; ++b) {
      const int g = pgcd(a, b);
      ASSERT_EQ(a % g, 0);
      ASSERT_EQ(b % g, 0);
      ASSERT_EQ(pgcd(a / g, b / g), 1);
    }
}

TEST_F(MathGeneral, LeastCommonMultiple) {
  struct Case {
    int a, b, l;
  };
  // An argument of zero or below counts as 1: (0, 5) gives 5, and (-3, 4) gives 4 rather than 12.
  const Case cases[] = {{2, 3, 6}, {4, 6, 12}, {1, 7, 7}, {7, 1, 7}, {6, 10, 30}, {12, 18, 36},
                        {0, 5, 5}, {-3, 4, 4}, {1000, 999, 999000}};
  for (const Case& c : cases) EXPECT_EQ(ppcm(c.a, c.b), c.l) << c.a << ", " << c.b;
  for (int a = 2; a <= 60; ++a)
    for (int b = 2; b <= 60; ++b) {
      const int l = ppcm(a, b);
      ASSERT_EQ(l % a, 0);
      ASSERT_EQ(l % b, 0);
      ASSERT_EQ(l * pgcd(a, b), a * b);
    }
  // Common denominators of fractional coordinates accumulate.
  int d = 1;
  // d starts at 1, the neutral value, and runs through 2, 6, 12, 12, 24, 24.
  for (int q : {2, 3, 4, 6, 8, 12}) d = ppcm(d, q);
  EXPECT_EQ(d, 24);
  // Neighbouring integers share no factor, so the multiple is the full product 4295032832, which
  // is replaced by INT_MAX.
  EXPECT_EQ(ppcm(65536, 65537), INT_MAX);  // beyond 32 bits
}

TEST_F(MathGeneral, CoPrimeTest) {
  struct Case {
    std::vector<int> v;
    std::optional<int> imax;
    bool expected;
  };
  // imax caps the divisors tried: 2 does not divide 9, so {6, 9, 12} passes with a cap of 2 and
  // fails with 3, and a common factor 7919 goes unseen under a cap of 7000. Zeros are divisible by
  // everything, so {7919, 0} fails; all-zero and empty vectors count as not co-prime.
  const Case cases[] = {
      {{6, 9, 12}, std::nullopt, false}, {{6, 9, 12}, 2, true},       {{6, 9, 12}, 3, false},
      {{1, 0, 0}, std::nullopt, true},   {{0, 0, 0}, std::nullopt, false}, {{}, std::nullopt, false},
      {{2, 3, 5}, std::nullopt, true},   {{-4, 8, 0}, std::nullopt, false}, {{7919, 0}, std::nullopt, false},
      {{7919 * 2, 7919}, 7000, true},    {{1, -1, 1}, std::nullopt, true}, {{9, 27}, std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(co_prime(c.v, c.imax), c.expected) << ::testing::PrintToString(c.v);
}

TEST_F(MathGeneral, CoPrimeReduction) {
  struct Case {
    std::vector<int> v, cp;
    int f;
  };
  // The factor stays positive and the signs remain in the vector, as in {-30, 90, 150} with factor
  // 30. {7919, 0} is expected back as it stands with factor 1, so an output need not pass
  // co_prime.
  const Case cases[] = {
      {{4, 8, -12}, {1, 2, -3}, 4},   {{7919, 0}, {7919, 0}, 1}, {{0, 0, 0}, {0, 0, 0}, 1},
      {{2, 3, 5}, {2, 3, 5}, 1},      {{0, 6, 0}, {0, 1, 0}, 6}, {{-30, 90, 150}, {-1, 3, 5}, 30},
      {{1, 1}, {1, 1}, 1},            {{}, {}, 1},
  };
  for (const Case& c : cases) {
    // The output is sized by the caller, and -77 in every place shows up a component or factor
    // left unwritten.
    std::vector<int> cp(c.v.size(), -77);
    int f = -77;
    co_prime_vector(c.v, cp, f);
    EXPECT_EQ(cp, c.cp) << ::testing::PrintToString(c.v);
    EXPECT_EQ(f, c.f) << ::testing::PrintToString(c.v);
  }
  // Property: the reduced vector is co-prime and f times it gives v back.
  for (int a = -20; a <= 20; ++a)
    for (int b = 0; b <= 20; ++b) {
      // The fixed 12 keeps the vector from being all zero and bounds the common factor by 12; a =
      // b = 0 reduces to (0, 0, 1).
      const std::array<int, 3> v{a, b, 12};
      std::array<int, 3> cp{};
      int f = 0;
      co_prime_vector(v, cp, f);
      ASSERT_TRUE(co_prime(cp)) << a << ", " << b;
      for (int i = 0; i < 3; ++i) ASSERT_EQ(cp[i] * f, v[i]);
      ASSERT_EQ(f, pgcd(pgcd(a, b), 12));
    }
}

// ---- Tolerant tests ---------------------------------------------------------

TEST_F(MathGeneral, IntegralityAndNegligibilityAtTheTolerance) {
  struct Case {
    float x;
    bool integral;
  };
  // 8388607.5 is the largest single with a fractional part; from 2^23 upwards each one is whole.
  // -3.0e10 is whole but does not fit an int, so the test cannot go through a conversion to int.
  const Case cases[] = {
      {2.000005f, true},  {2.00001f, false},  // the single nearest 2.00001 is 1.00136e-5 away
      {-2.5f, false},     {2.5f, false},      {-3.0f, true}, {0.0f, true}, {-0.999995f, true},
      {1.0e9f, true},     {-3.0e10f, true},   {8388607.5f, false},
      {INFINITY, false},  {NAN, false},
  };
  for (const Case& c : cases) EXPECT_EQ(zbelongn(c.x), c.integral) << c.x;
  EXPECT_TRUE(zbelong(4.0f));

  EXPECT_TRUE(negligibler(1.0e-5f));  // equal counts as negligible
  EXPECT_TRUE(negligibler(-1.0e-5f));
  EXPECT_FALSE(negligibler(1.1e-5f));
  EXPECT_TRUE(negligiblec({1.0e-5f, 0.0f}));  // modulus equal to epsg
  EXPECT_TRUE(negligiblec({3.0e-6f, -4.0e-6f}));
  // Each part alone is below epsg, but the modulus is about 1.08e-5: the parts must not be tested
  // one by one.
  EXPECT_FALSE(negligiblec({6.0e-6f, 9.0e-6f}));
  EXPECT_TRUE(negligible(std::complex<float>(0.0f, -1.0e-5f)));
  EXPECT_FALSE(negligible(1.0f));
}

TEST_F(MathGeneral, IntegralityOfVectorsAndMatrices) {
  // No element breaks the rule, so an empty vector counts as integral.
  EXPECT_TRUE(zbelongv(std::vector<float>{}));
  EXPECT_TRUE(zbelongv(std::vector<float>{1.0f, -2.000005f, 0.0f}));
  EXPECT_FALSE(zbelongv(std::vector<float>{1.0f, 0.5f, 0.0f}));
  const std::array<std::array<float, 3>, 3> rotation{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  EXPECT_TRUE(zbelongm(rotation));
  EXPECT_TRUE(zbelong(rotation));
  Matrix<float> m(2, 3, 1.0f);
  EXPECT_TRUE(zbelongm(m));
  // Indices start at 1, so this is the last element: the scan has to reach the final row and
  // column to notice it.
  m(2, 3) = 1.25f;
  EXPECT_FALSE(zbelongm(m));
}
