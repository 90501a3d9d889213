// Continuous random deviates and the uniform source: sample moments against
// the exact moments of each distribution for a fixed seed (bounds of five
// standard errors), exact identities between generators on the same uniform
// stream, and the module's error reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "random_sample_checks.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // pi, pi_v
#include "tlvr_random_generators.h"

namespace rg = tlvr::random_generators;

using namespace random_sample_checks;

namespace {

using tlvr::math_general::pi;

// Runs first in this file (and in its own process under ctest): no set-up has
// been made yet, so first = false must set the generator up itself.
TEST(RandomSetUp, FirstFalseBeforeAnySetUpSetsItselfUp) {
  // A fixed seed makes every statistical check below repeatable: the same draws come out in each
  // run, so a bound of five standard errors either holds for good or fails for good.
  seed(11, 12);
  // For beta(a,b) the mean is a/(a+b) and the variance ab/((a+b)^2(a+b+1)); with 2 and 5 that is
  // 2/7 and 10/(49*8).
  expect_moments(moments([] { return rg::random_beta(2.0f, 5.0f, false); }, 50000), 2.0 / 7, 10.0 / (49 * 8),
                 "beta(2,5) without set-up");
  EXPECT_FALSE(rg::random_error);
  expect_moments(moments([] { return rg::random_gamma(3.0f, false); }, 50000), 3.0, 3.0, "gamma(3) without set-up");
  // The shape changes from 3 to 0.4 while first stays false, so a set-up kept for the previous
  // shape must not be used here. A gamma deviate has mean and variance both equal to its shape.
  expect_moments(moments([] { return rg::random_gamma(0.4f, false); }, 50000), 0.4, 0.4,
                 "gamma(0.4) without set-up");
  // The exact values are np and np(1-p): 1000*0.3 = 300 and 300*0.7 = 210; for the inversion case
  // below, 20*0.25 = 5 and 5*0.75 = 3.75.
  expect_moments(moments([] { return rg::random_binomial_btpe(1000, 0.3f, false); }, 50000), 300, 210,
                 "btpe without set-up");
  expect_moments(moments([] { return rg::random_binomial_inversion(20, 0.25f, false); }, 50000), 5, 3.75,
                 "inversion without set-up");
  // An angle is checked through its cosine, whose moments are ratios of Bessel functions: E[cos] =
  // I1/I0 and E[cos^2] = (1 + I2/I0)/2, the variance being the second less the square of the
  // first.
  const double i0 = std::cyl_bessel_i(0.0, 3.0), i1 = std::cyl_bessel_i(1.0, 3.0), i2 = std::cyl_bessel_i(2.0, 3.0);
  expect_moments(moments([] { return std::cos(rg::random_von_Mises(3.0f, false)); }, 50000), i1 / i0,
                 0.5 * (1 + i2 / i0) - (i1 / i0) * (i1 / i0), "von Mises without set-up");
}

TEST(UniformSource, RangeMomentsAndReproducibleSeeds) {
  EXPECT_EQ(rg::random_seed_size(), 2);
  seed(1, 2);
  // The extremes start at the opposite ends of the range, so the first draw replaces both.
  float lo = 1, hi = 0;
  const auto s = moments(
      [&] {
        const float u = rg::random_uniform();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        return u;
      },
      N);
  // The interval is half open: 0 may be drawn, 1 may not.
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(hi, 1.0f);
  expect_moments(s, 0.5, 1.0 / 12, "uniform");
  // Equal seed pairs must repeat the stream value for value, and changing the second number alone
  // must already give another stream.
  seed(7, 9);
  std::vector<float> a(10), b(10), c(10);
  for (auto& x : a) x = rg::random_uniform();
  seed(7, 9);
  for (auto& x : b) x = rg::random_uniform();
  seed(7, 10);
  for (auto& x : c) x = rg::random_uniform();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(ContinuousDeviates, NormalByEveryMethod) {
  seed(3, 4);
  expect_moments(moments([] { return rg::random_normal(); }, N), 0, 1, "Leva");
  expect_moments(moments([] { return rg::random_normal_by_method(2); }, N), 0, 1, "Box-Muller");
  expect_moments(moments([] { return rg::random_normal_by_method(3); }, N), 0, 1, "Kinderman-Monahan");
  // Moments alone would not reveal a wrong shape, so the normal distribution function is also
  // checked at a point on either side: 0.8413 below 1 and 0.0668 below -1.5. The bound for the
  // first is 5*sqrt(0.8413*0.1587/100000), about 0.006.
  expect_quantile([] { return rg::random_normal(); }, 1.0, 0.8413447460685429, "Leva");
  expect_quantile([] { return rg::random_normal_by_method(3); }, -1.5, 0.0668072012688581, "Kinderman-Monahan");
  EXPECT_FALSE(rg::random_error);
}

TEST(ContinuousDeviates, UnknownNormalMethodIsReported) {
  // Method 1 is refused along with the numbers out of range; the generator labelled Leva is
  // reached through random_normal instead.
  for (int method : {0, 1, 4, -2}) {
    EXPECT_EQ(rg::random_normal_by_method(method), 0.0f);
    EXPECT_TRUE(rg::random_error) << method;
    EXPECT_FALSE(rg::random_error_message.empty());
  }
  // A valid call clears the error left by the refused ones; callers need not reset it in between.
  rg::random_normal_by_method(2);
  EXPECT_FALSE(rg::random_error);
}

TEST(ContinuousDeviates, ExponentialGammaAndChiSquared) {
  seed(5, 6);
  expect_moments(moments([] { return rg::random_exponential(); }, N), 1, 1, "exponential");
  // The shapes crowd around 1 because the large-shape and small-shape generators both refuse
  // exactly 1, and random_gamma must be right on each side of that boundary as well as on it.
  for (float s : {0.05f, 0.3f, 0.7f, 0.999f, 1.0f, 1.001f, 2.5f, 10.0f, 150.0f}) {
    // Each shape gets a new wrapper, so its first draw makes the set-up and the other N-1 rely on
    // what was kept.
    expect_moments(moments(first_then_kept([&](bool first) { return rg::random_gamma(s, first); }), N), s, s,
                   "gamma " + std::to_string(s));
  }
  // Chi-squared with ndf degrees of freedom is twice a gamma deviate of shape ndf/2, hence mean
  // ndf and variance 2 ndf; 1, 2 and 3 give shapes 0.5, 1 and 1.5, around the boundary again.
  for (int ndf : {1, 2, 3, 7, 40}) {
    expect_moments(moments(first_then_kept([&](bool first) { return rg::random_chi_squared(ndf, first); }), N), ndf,
                   2.0 * ndf, "chi-squared " + std::to_string(ndf));
  }
  EXPECT_FALSE(rg::random_error);
}

// Generators that reduce to one another draw the same deviate from the same
// uniforms.
TEST(ContinuousDeviates, ReductionsOnTheSameUniformStream) {
  for (int trial = 0; trial < 20; ++trial) {
    // Seeding again before each draw puts both generators at the same place in the stream. The
    // comparison is exact, so a generator that used one uniform more, or rounded differently,
    // would fail.
    seed(100 + trial, 1);
    const float e = rg::random_exponential();
    seed(100 + trial, 1);
    EXPECT_EQ(rg::random_gamma(1.0f, true), e);
    seed(100 + trial, 1);
    // Doubling a float only changes its exponent, so exact equality is a fair demand here.
    EXPECT_EQ(rg::random_chi_squared(2, true), 2.0f * e);
    seed(100 + trial, 1);
    const float g = rg::random_gamma_large_shape(2.5f, true);
    seed(100 + trial, 1);
    EXPECT_EQ(rg::random_gamma(2.5f, true), g);
  }
}

TEST(ContinuousDeviates, Beta) {
  // The cases cover both shapes below 1, both above, one on each side, and a swapped pair: (2,5)
  // and (5,2) have means 2/7 and 5/7 but the same variance, so exchanged parameters would show in
  // the mean.
  struct Case {
    float a, b;
  } cases[] = {{1, 1}, {0.5f, 0.5f}, {2, 5}, {5, 2}, {0.3f, 3}, {4, 0.8f}, {30, 40}, {0.2f, 0.2f}};
  seed(8, 8);
  for (const auto& c : cases) {
    bool first = true;
    float lo = 1, hi = 0;
    const auto s = moments(
        [&] {
          const float x = rg::random_beta(c.a, c.b, first);
          first = false;
          lo = std::min(lo, x);
          hi = std::max(hi, x);
          return x;
        },
        N);
    const double a = c.a, b = c.b;
    expect_moments(s, a / (a + b), a * b / ((a + b) * (a + b) * (a + b + 1)),
                   "beta " + std::to_string(a) + "," + std::to_string(b));
    EXPECT_GE(lo, 0.0f);
    // Unlike the uniform source, 1 itself is allowed: with small shapes much of the mass lies so
    // near the ends that a float can round to it.
    EXPECT_LE(hi, 1.0f);
  }
}

TEST(ContinuousDeviates, StudentTFollowsItsDegreesOfFreedom) {
  seed(9, 1);
  // Cauchy-like for one degree of freedom: quartiles at -1 and 1.
  expect_quantile([] { return rg::random_student_t(1); }, 1.0, 0.75, "t1");
  expect_quantile([] { return rg::random_student_t(1); }, -1.0, 0.25, "t1");
  // Quantiles are used for 1 to 3 degrees of freedom because the variance is not finite for 1 and
  // 2, nor the fourth moment for 3, which the bound on the variance needs. The upper quartile for
  // two is sqrt(2/3).
  expect_quantile([] { return rg::random_student_t(2); }, 0.816496580927726, 0.75, "t2");
  expect_quantile([] { return rg::random_student_t(3); }, 0.764892328404345, 0.75, "t3");
  // Alternating degrees of freedom: each call sets itself up for its own m.
  std::vector<double> a, b;
  // The two sequences are drawn alternately and stored, so the moments can be taken afterwards
  // without losing the interleaving.
  for (std::size_t i = 0; i < N; ++i) {
    a.push_back(rg::random_student_t(10));
    b.push_back(rg::random_student_t(30));
  }
  std::size_t ia = 0, ib = 0;
  // The variance for m degrees of freedom is m/(m-2). The moments call draws exactly N times, so
  // the index stops at the end of the stored values.
  expect_moments(moments([&] { return a[ia++]; }, N), 0, 10.0 / 8, "t10");
  expect_moments(moments([&] { return b[ib++]; }, N), 0, 30.0 / 28, "t30");
}

TEST(ContinuousDeviates, WeibullAndCauchy) {
  seed(10, 2);
  for (float a : {0.7f, 1.0f, 1.5f, 3.0f}) {
    // These are the first two raw moments for unit scale; a = 1 gives 1 and 2, so the variance is
    // 1, as for the exponential.
    const double m1 = std::tgamma(1 + 1.0 / a), m2 = std::tgamma(1 + 2.0 / a);
    expect_moments(moments([&] { return rg::random_weibull(a); }, N), m1, m2 - m1 * m1, "weibull " + std::to_string(a));
  }
  // A Cauchy deviate has no mean or variance, so its distribution function 1/2 + atan(x)/pi is
  // checked instead; at -3 it is about 0.102.
  expect_quantile([] { return rg::random_cauchy(); }, 1.0, 0.75, "cauchy");
  expect_quantile([] { return rg::random_cauchy(); }, 0.0, 0.5, "cauchy");
  expect_quantile([] { return rg::random_cauchy(); }, -3.0, 0.5 + std::atan(-3.0) / pi, "cauchy");
}

TEST(ContinuousDeviates, GeneralisedInverseGaussian) {
  struct Case {
    float h, b;
  } cases[] = {{0, 1}, {0.5f, 2}, {2, 0.5f}, {5, 3}, {1, 10}};
  seed(12, 3);
  for (const auto& c : cases) {
    // The names count steps above h, not Bessel orders: k0 has order h. The first two raw moments
    // are k1/k0 and k2/k0; for h = 0.5 and b = 2 they are 1.5 and 3.25, so the variance is 1.
    const double k0 = std::cyl_bessel_k(c.h, c.b), k1 = std::cyl_bessel_k(c.h + 1.0, c.b),
                 k2 = std::cyl_bessel_k(c.h + 2.0, c.b);
    const double mean = k1 / k0;
    expect_moments(moments(first_then_kept([&](bool first) { return rg::random_inverse_gaussian(c.h, c.b, first); }), N),
                   mean, k2 / k0 - mean * mean, "gig " + std::to_string(c.h) + "," + std::to_string(c.b));
  }
  EXPECT_FALSE(rg::random_error);
}

TEST(ContinuousDeviates, MultivariateNormalFactorAndCovariance) {
  std::vector<float> f, x;
  // Starting at -1 shows that a 0 was really written by the call.
  int ier = -1;
  // The packed values stand for the covariance rows (4,2) and (2,3). Its triangular factor is
  // sqrt(4) = 2, then 2/2 = 1, then sqrt(3 - 1*1) = sqrt(2), the three values expected below.
  const std::vector<float> mean2 = {0, 0}, d2 = {4, 2, 3};
  rg::random_multivariate_normal(2, mean2, d2, f, true, x, ier);
  EXPECT_EQ(ier, 0);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_FLOAT_EQ(f[0], 2.0f);
  EXPECT_FLOAT_EQ(f[1], 1.0f);
  EXPECT_FLOAT_EQ(f[2], std::sqrt(2.0f));

  // Three variables, covariance packed by columns of the upper triangle:
  // (1,1) (1,2) (2,2) (1,3) (2,3) (3,3).
  const double c[3][3] = {{4, 1.2, -0.8}, {1.2, 2, 0.5}, {-0.8, 0.5, 1}};
  const std::vector<float> d3 = {4, 1.2f, 2, -0.8f, 0.5f, 1}, mean3 = {1, -2, 3};
  seed(13, 4);
  // The vector f still holds the factor for two variables, so the first call must build a new one;
  // the later calls reuse it.
  bool first = true;
  double sum[3] = {}, prod[3][3] = {};
  const int n = static_cast<int>(N);
  for (int s = 0; s < n; ++s) {
    rg::random_multivariate_normal(3, mean3, d3, f, first, x, ier);
    first = false;
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < 3; ++i) {
      sum[i] += x[i];
      // Deviations are taken from the exact mean, not the sample mean, so the sum is divided by n
      // without a correction.
      for (int j = 0; j < 3; ++j) prod[i][j] += (x[i] - mean3[i]) * (x[j] - mean3[j]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sum[i] / n, mean3[i], 5 * std::sqrt(c[i][i] / n)) << i;
    // The standard error of a covariance is sqrt((cii*cjj + cij^2)/n). On the diagonal this is
    // sqrt(2/n)*cii, so the first variance, 4, must be met within about 0.063.
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(prod[i][j] / n, c[i][j], 5 * std::sqrt((c[i][i] * c[j][j] + c[i][j] * c[i][j]) / n)) << i << j;
  }
}

TEST(ContinuousDeviates, MultivariateNormalRefusals) {
  // The nines are markers: a refused call must leave x as it was.
  std::vector<float> f, x = {9, 9};
  int ier = 0;
  const std::vector<float> mean2 = {0, 0};
  // The matrices have a negative variance, a zero variance, a second pivot of 1 - 2*2 = -3 and one
  // of 1 - 1*1 = 0; a merely semidefinite matrix is therefore refused too.
  struct Case {
    std::vector<float> d;
  } not_definite[] = {{{-1, 0, 1}}, {{0, 0, 1}}, {{1, 2, 1}}, {{1, 1, 1}}};
  for (const auto& c : not_definite) {
    rg::random_multivariate_normal(2, mean2, c.d, f, true, x, ier);
    // A matrix that is not positive definite is reported through ier alone; bad sizes, further
    // down, raise random_error instead.
    EXPECT_EQ(ier, 1);
    EXPECT_FALSE(rg::random_error);
    EXPECT_EQ(x, (std::vector<float>{9, 9}));
  }
  rg::random_multivariate_normal(0, mean2, {}, f, true, x, ier);
  EXPECT_TRUE(rg::random_error);
  EXPECT_EQ(rg::random_error_message, "Size Of Vector Is Non Positive");
  // Two variables need three packed values, and only two are given.
  const std::vector<float> short_d = {4, 2};
  rg::random_multivariate_normal(2, mean2, short_d, f, true, x, ier);
  EXPECT_TRUE(rg::random_error);
  EXPECT_EQ(x, (std::vector<float>{9, 9}));
  // A factor too short for the vector is built, whatever first says.
  std::vector<float> empty;
  const std::vector<float> d2 = {4, 2, 3};
  rg::random_multivariate_normal(2, mean2, d2, empty, false, x, ier);
  EXPECT_EQ(ier, 0);
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_FLOAT_EQ(empty[0], 2.0f);
}

TEST(ContinuousDeviates, VonMises) {
  seed(14, 5);
  // The values run from 0, where the angle is uniform and the cosine has variance 1/2, to 9.5,
  // below the 10 that is refused in the next test.
  for (float k : {0.0f, 0.3f, 0.5f, 2.0f, 8.0f, 9.5f}) {
    const double i0 = std::cyl_bessel_i(0.0, k), i1 = std::cyl_bessel_i(1.0, k), i2 = std::cyl_bessel_i(2.0, k);
    bool first = true;
    float widest = 0;
    std::vector<float> th(N);
    for (auto& t : th) {
      t = rg::random_von_Mises(k, first);
      first = false;
      widest = std::max(widest, std::abs(t));
    }
    // The slack of about four float steps allows for rounding at the end of the half turn.
    EXPECT_LE(widest, static_cast<float>(pi) + 1e-6f);
    std::size_t i = 0;
    expect_moments(moments([&] { return std::cos(th[i++]); }, N), i1 / i0, 0.5 * (1 + i2 / i0) - (i1 / i0) * (i1 / i0),
                   "cos, k=" + std::to_string(k));
    i = 0;
    // The sine checks what the cosine cannot: angles all of one sign would give the same cosines
    // but a sine mean away from 0. It runs over the same stored angles, hence the index set back
    // to 0.
    expect_moments(moments([&] { return std::sin(th[i++]); }, N), 0, 0.5 * (1 - i2 / i0), "sin, k=" + std::to_string(k));
  }
}

TEST(ContinuousDeviates, VonMisesRefusalKeepsThePreviousTable) {
  seed(15, 6);
  rg::random_von_Mises(2.0f, true);
  EXPECT_FALSE(rg::random_error);
  // Both calls ask for a new set-up with an argument out of range, one at the upper limit and one
  // below zero, and must return 0 without spoiling the table made for 2.
  for (float bad : {10.0f, -0.5f}) {
    EXPECT_EQ(rg::random_von_Mises(bad, true), 0.0f);
    EXPECT_TRUE(rg::random_error);
    EXPECT_EQ(rg::random_error_message, "Error in argument k for random_von_Mises");
  }
  const double i0 = std::cyl_bessel_i(0.0, 2.0), i1 = std::cyl_bessel_i(1.0, 2.0), i2 = std::cyl_bessel_i(2.0, 2.0);
  expect_moments(moments([] { return std::cos(rg::random_von_Mises(2.0f, false)); }, N), i1 / i0,
                 0.5 * (1 + i2 / i0) - (i1 / i0) * (i1 / i0), "von Mises after refusal");
}

TEST(ContinuousDeviates, VonMisesIntegral) {
  // The integral over a half turn is pi I0(k); the 6-point rule is exact to
  // single precision for small k over short intervals.
  EXPECT_NEAR(rg::von_mises_integral(0.0f, 1.0f, 0.0), 1.0f, 1e-6f);
  EXPECT_NEAR(rg::von_mises_integral(0.0f, static_cast<float>(pi), 1.0), pi * std::cyl_bessel_i(0.0, 1.0), 3e-5);
  // Simpson's rule on a fine grid as the second method.
  const auto simpson = [](double a, double b, double k) {
    // Simpson's rule needs an even number of intervals; the inner weights then alternate 4, 2,
    // ..., 4 between the two end values of weight 1.
    const int n = 2000;
    const double h = (b - a) / n;
    double s = std::exp(k * std::cos(a)) + std::exp(k * std::cos(b));
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * std::exp(k * std::cos(a + i * h));
    return s * h / 3;
  };
  struct Case {
    float a, b;
    double k;
  } cases[] = {{0.2f, 0.5f, 3.0}, {0.0f, 0.3f, 9.5}, {1.0f, 1.4f, 5.0}, {2.5f, tlvr::math_general::pi_v<float>, 0.8}};
  for (const auto& c : cases) {
    const double truth = simpson(c.a, c.b, c.k);
    // The bound is relative because the integrand grows like exp(k): near angle 0 it is about
    // 13000 for k = 9.5, but of order 1 for k = 0.8.
    EXPECT_NEAR(rg::von_mises_integral(c.a, c.b, c.k), truth, 2e-6 * truth) << c.a << " " << c.b << " " << c.k;
  }
}

TEST(ContinuousDeviates, ParameterRefusals) {
  struct Case {
    // The calls are stored, not made, while the table is built, so each runs only after the error
    // state has been cleared for it.
    std::function<float()> call;
    const char* message;
  } cases[] = {
      {[] { return rg::random_gamma(0.0f, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { return rg::random_gamma(-1.0f, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { return rg::random_chi_squared(0, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { return rg::random_chi_squared(-3, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { return rg::random_gamma_large_shape(1.0f, true); }, "Impermissible Shape Parameter Value"},
      {[] { return rg::random_gamma_small_shape(1.0f, true); }, "Shape Parameter Value Outside Permitted Range"},
      {[] { return rg::random_gamma_small_shape(0.0f, true); }, "Shape Parameter Value Outside Permitted Range"},
      {[] { return rg::random_gamma_small_shape(1e-39f, true); }, "Shape Parameter Value Too Small"},
      {[] { return rg::random_beta(0.0f, 1.0f, true); }, "Impermissible Shape Parameter Value(s)"},
      {[] { return rg::random_beta(1.0f, -2.0f, true); }, "Impermissible Shape Parameter Value(s)"},
      {[] { return rg::random_student_t(0); }, "Impermissible Degrees Of Freedom"},
      {[] { return rg::random_inverse_gaussian(-1.0f, 1.0f, true); }, "Impermissible Distribution Parameter Values"},
      {[] { return rg::random_inverse_gaussian(1.0f, 0.0f, true); }, "Impermissible Distribution Parameter Values"},
      {[] { return rg::random_inverse_gaussian(1.0e10f, 1.0e-10f, true); }, "The Ratio H:B Is Too Small"},
      {[] { return rg::random_inverse_gaussian(0.0f, 1.0e-30f, true); }, "The Value Of B Is Too Small"},
  };
  for (const auto& c : cases) {
    // Without this reset an error left by the previous case could pass for one raised by this
    // case.
    rg::init_err_random();
    EXPECT_EQ(c.call(), 0.0f) << c.message;
    EXPECT_TRUE(rg::random_error) << c.message;
    EXPECT_EQ(rg::random_error_message, c.message);
  }
  rg::init_err_random();
  EXPECT_FALSE(rg::random_error);
  EXPECT_TRUE(rg::random_error_message.empty());
}

TEST(SeedDialogue, PromptsReadsEchoesAndSeeds) {
  namespace fio = tlvr::fortran_io;
  {
    fio::Unit_Redirect out(6);
    // Input comes from the given text instead of the keyboard; both redirections must be in place
    // before the dialogue starts.
    fio::Unit_Redirect in(5, "123, 456\n");
    rg::seed_random_generator();
    EXPECT_EQ(out.output(),
              "  Enter            2  integers for random no. seeds: \n"
              "  Random no. seeds:          123         456\n");
  }
  EXPECT_FALSE(rg::random_error);
  // The echo alone would not prove that the seeds were used, so the stream after the dialogue is
  // compared with one seeded directly.
  std::vector<float> a(5), b(5);
  for (auto& x : a) x = rg::random_uniform();
  seed(123, 456);
  for (auto& x : b) x = rg::random_uniform();
  EXPECT_EQ(a, b);

  // Other units for input and echo; a failed read leaves the seed alone.
  {
    fio::Unit_Redirect prompt(6);
    fio::Unit_Redirect in(31, "7 8\n");
    fio::Unit_Redirect echo(32);
    // The first argument is the unit read and the second the unit echoed to; the prompt still goes
    // to unit 6.
    rg::seed_random_generator(31, 32);
    EXPECT_EQ(echo.output(), "  Random no. seeds:            7           8\n");
    EXPECT_EQ(prompt.output(), "  Enter            2  integers for random no. seeds: \n");
  }
  seed(1, 1);
  const float expected = rg::random_uniform();
  // Drawing the expected value moved the stream on, so it is seeded again; if the failed read
  // leaves the seed alone, the next uniform is that same value.
  seed(1, 1);
  {
    fio::Unit_Redirect prompt(6);
    fio::Unit_Redirect in(5, "seven\n");
    rg::seed_random_generator();
  }
  EXPECT_TRUE(rg::random_error);
  EXPECT_EQ(rg::random_uniform(), expected);
}

}  // namespace
