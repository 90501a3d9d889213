// Random deviates: sample moments against the exact moments of each
// distribution for a fixed seed (bounds of five standard errors), exact
// identities between generators on the same uniform stream, and the
// module's error reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_random_generators.h"

namespace rg = tlvr::random_generators;

namespace {

constexpr double pi = std::numbers::pi;

void seed(int a, int b) {
  const std::array<int, 2> s = {a, b};
  rg::put_random_seed(s);
}

struct Sample {
  double mean = 0, var = 0, m4 = 0;
  std::size_t n = 0;
};

Sample moments(const std::function<double()>& draw, std::size_t n) {
  std::vector<double> v(n);
  for (auto& x : v) x = draw();
  Sample s;
  s.n = n;
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(n);
  for (double x : v) {
    const double d = (x - s.mean) * (x - s.mean);
    s.var += d;
    s.m4 += d * d;
  }
  s.var /= static_cast<double>(n - 1);
  s.m4 /= static_cast<double>(n);
  return s;
}

// Mean and variance within five standard errors of the exact values (the
// standard error of the variance from the sample's fourth moment, which for
// the exact value's own spread is close enough at these sizes).
void expect_moments(const Sample& s, double mean, double var, const std::string& what) {
  const double n = static_cast<double>(s.n);
  EXPECT_NEAR(s.mean, mean, 5.0 * std::sqrt(var / n)) << what << " mean";
  const double se_var = std::sqrt(std::max(s.m4 - s.var * s.var, 0.0) / n);
  EXPECT_NEAR(s.var, var, 5.0 * se_var + 1e-12) << what << " variance";
}

// The fraction of draws below q within five binomial standard errors of p.
void expect_quantile(const std::function<double()>& draw, double q, double p, const std::string& what) {
  const int n = 100000;
  int below = 0;
  for (int i = 0; i < n; ++i)
    if (draw() < q) ++below;
  EXPECT_NEAR(below / static_cast<double>(n), p, 5.0 * std::sqrt(p * (1 - p) / n)) << what << " below " << q;
}

constexpr std::size_t N = 200000;

// A draw whose first call asks for the set-up and later calls use it.
template <class F>
std::function<double()> first_then_kept(F generator) {
  return [generator, first = true]() mutable {
    const double x = generator(first);
    first = false;
    return x;
  };
}

// Runs first in this file (and in its own process under ctest): no set-up has
// been made yet, so first = false must set the generator up itself.
TEST(RandomSetUp, FirstFalseBeforeAnySetUpSetsItselfUp) {
  seed(11, 12);
  expect_moments(moments([] { return rg::random_beta(2.0f, 5.0f, false); }, 50000), 2.0 / 7, 10.0 / (49 * 8),
                 "beta(2,5) without set-up");
  EXPECT_FALSE(rg::random_error);
  expect_moments(moments([] { return rg::random_gamma(3.0f, false); }, 50000), 3.0, 3.0, "gamma(3) without set-up");
  expect_moments(moments([] { return rg::random_gamma(0.4f, false); }, 50000), 0.4, 0.4,
                 "gamma(0.4) without set-up");
  expect_moments(moments([] { return rg::random_binomial_btpe(1000, 0.3f, false); }, 50000), 300, 210,
                 "btpe without set-up");
  expect_moments(moments([] { return rg::random_binomial_inversion(20, 0.25f, false); }, 50000), 5, 3.75,
                 "inversion without set-up");
  const double i0 = std::cyl_bessel_i(0.0, 3.0), i1 = std::cyl_bessel_i(1.0, 3.0), i2 = std::cyl_bessel_i(2.0, 3.0);
  expect_moments(moments([] { return std::cos(rg::random_von_Mises(3.0f, false)); }, 50000), i1 / i0,
                 0.5 * (1 + i2 / i0) - (i1 / i0) * (i1 / i0), "von Mises without set-up");
}

TEST(UniformSource, RangeMomentsAndReproducibleSeeds) {
  EXPECT_EQ(rg::random_seed_size(), 2);
  seed(1, 2);
  float lo = 1, hi = 0;
  const auto s = moments(
      [&] {
        const float u = rg::random_uniform();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        return u;
      },
      N);
  EXPECT_GE(lo, 0.0f);
  EXPECT_LT(hi, 1.0f);
  expect_moments(s, 0.5, 1.0 / 12, "uniform");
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
  expect_quantile([] { return rg::random_normal(); }, 1.0, 0.8413447460685429, "Leva");
  expect_quantile([] { return rg::random_normal_by_method(3); }, -1.5, 0.0668072012688581, "Kinderman-Monahan");
  EXPECT_FALSE(rg::random_error);
}

TEST(ContinuousDeviates, UnknownNormalMethodIsReported) {
  for (int method : {0, 1, 4, -2}) {
    EXPECT_EQ(rg::random_normal_by_method(method), 0.0f);
    EXPECT_TRUE(rg::random_error) << method;
    EXPECT_FALSE(rg::random_error_message.empty());
  }
  rg::random_normal_by_method(2);
  EXPECT_FALSE(rg::random_error);
}

TEST(ContinuousDeviates, ExponentialGammaAndChiSquared) {
  seed(5, 6);
  expect_moments(moments([] { return rg::random_exponential(); }, N), 1, 1, "exponential");
  for (float s : {0.05f, 0.3f, 0.7f, 0.999f, 1.0f, 1.001f, 2.5f, 10.0f, 150.0f}) {
    expect_moments(moments(first_then_kept([&](bool first) { return rg::random_gamma(s, first); }), N), s, s,
                   "gamma " + std::to_string(s));
  }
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
    seed(100 + trial, 1);
    const float e = rg::random_exponential();
    seed(100 + trial, 1);
    EXPECT_EQ(rg::random_gamma(1.0f, true), e);
    seed(100 + trial, 1);
    EXPECT_EQ(rg::random_chi_squared(2, true), 2.0f * e);
    seed(100 + trial, 1);
    const float g = rg::random_gamma_large_shape(2.5f, true);
    seed(100 + trial, 1);
    EXPECT_EQ(rg::random_gamma(2.5f, true), g);
  }
}

TEST(ContinuousDeviates, Beta) {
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
    EXPECT_LE(hi, 1.0f);
  }
}

TEST(ContinuousDeviates, StudentTFollowsItsDegreesOfFreedom) {
  seed(9, 1);
  // Cauchy-like for one degree of freedom: quartiles at -1 and 1.
  expect_quantile([] { return rg::random_student_t(1); }, 1.0, 0.75, "t1");
  expect_quantile([] { return rg::random_student_t(1); }, -1.0, 0.25, "t1");
  expect_quantile([] { return rg::random_student_t(2); }, 0.816496580927726, 0.75, "t2");
  expect_quantile([] { return rg::random_student_t(3); }, 0.764892328404345, 0.75, "t3");
  // Alternating degrees of freedom: each call sets itself up for its own m.
  std::vector<double> a, b;
  for (std::size_t i = 0; i < N; ++i) {
    a.push_back(rg::random_student_t(10));
    b.push_back(rg::random_student_t(30));
  }
  std::size_t ia = 0, ib = 0;
  expect_moments(moments([&] { return a[ia++]; }, N), 0, 10.0 / 8, "t10");
  expect_moments(moments([&] { return b[ib++]; }, N), 0, 30.0 / 28, "t30");
}

TEST(ContinuousDeviates, WeibullAndCauchy) {
  seed(10, 2);
  for (float a : {0.7f, 1.0f, 1.5f, 3.0f}) {
    const double m1 = std::tgamma(1 + 1.0 / a), m2 = std::tgamma(1 + 2.0 / a);
    expect_moments(moments([&] { return rg::random_weibull(a); }, N), m1, m2 - m1 * m1, "weibull " + std::to_string(a));
  }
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
  int ier = -1;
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
  bool first = true;
  double sum[3] = {}, prod[3][3] = {};
  const int n = static_cast<int>(N);
  for (int s = 0; s < n; ++s) {
    rg::random_multivariate_normal(3, mean3, d3, f, first, x, ier);
    first = false;
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < 3; ++i) {
      sum[i] += x[i];
      for (int j = 0; j < 3; ++j) prod[i][j] += (x[i] - mean3[i]) * (x[j] - mean3[j]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sum[i] / n, mean3[i], 5 * std::sqrt(c[i][i] / n)) << i;
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(prod[i][j] / n, c[i][j], 5 * std::sqrt((c[i][i] * c[j][j] + c[i][j] * c[i][j]) / n)) << i << j;
  }
}

TEST(ContinuousDeviates, MultivariateNormalRefusals) {
  std::vector<float> f, x = {9, 9};
  int ier = 0;
  const std::vector<float> mean2 = {0, 0};
  struct Case {
    std::vector<float> d;
  } not_definite[] = {{{-1, 0, 1}}, {{0, 0, 1}}, {{1, 2, 1}}, {{1, 1, 1}}};
  for (const auto& c : not_definite) {
    rg::random_multivariate_normal(2, mean2, c.d, f, true, x, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_FALSE(rg::random_error);
    EXPECT_EQ(x, (std::vector<float>{9, 9}));
  }
  rg::random_multivariate_normal(0, mean2, {}, f, true, x, ier);
  EXPECT_TRUE(rg::random_error);
  EXPECT_EQ(rg::random_error_message, "Size Of Vector Is Non Positive");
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
    EXPECT_LE(widest, static_cast<float>(pi) + 1e-6f);
    std::size_t i = 0;
    expect_moments(moments([&] { return std::cos(th[i++]); }, N), i1 / i0, 0.5 * (1 + i2 / i0) - (i1 / i0) * (i1 / i0),
                   "cos, k=" + std::to_string(k));
    i = 0;
    expect_moments(moments([&] { return std::sin(th[i++]); }, N), 0, 0.5 * (1 - i2 / i0), "sin, k=" + std::to_string(k));
  }
}

TEST(ContinuousDeviates, VonMisesRefusalKeepsThePreviousTable) {
  seed(15, 6);
  rg::random_von_Mises(2.0f, true);
  EXPECT_FALSE(rg::random_error);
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
    const int n = 2000;
    const double h = (b - a) / n;
    double s = std::exp(k * std::cos(a)) + std::exp(k * std::cos(b));
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * std::exp(k * std::cos(a + i * h));
    return s * h / 3;
  };
  struct Case {
    float a, b;
    double k;
  } cases[] = {{0.2f, 0.5f, 3.0}, {0.0f, 0.3f, 9.5}, {1.0f, 1.4f, 5.0}, {2.5f, 3.1415927f, 0.8}};
  for (const auto& c : cases) {
    const double truth = simpson(c.a, c.b, c.k);
    EXPECT_NEAR(rg::von_mises_integral(c.a, c.b, c.k), truth, 2e-6 * truth) << c.a << " " << c.b << " " << c.k;
  }
}

TEST(ContinuousDeviates, ParameterRefusals) {
  struct Case {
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
    fio::Unit_Redirect in(5, "123, 456\n");
    rg::seed_random_generator();
    EXPECT_EQ(out.output(),
              "  Enter            2  integers for random no. seeds: \n"
              "  Random no. seeds:          123         456\n");
  }
  EXPECT_FALSE(rg::random_error);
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
    rg::seed_random_generator(31, 32);
    EXPECT_EQ(echo.output(), "  Random no. seeds:            7           8\n");
    EXPECT_EQ(prompt.output(), "  Enter            2  integers for random no. seeds: \n");
  }
  seed(1, 1);
  const float expected = rg::random_uniform();
  seed(1, 1);
  {
    fio::Unit_Redirect prompt(6);
    fio::Unit_Redirect in(5, "seven\n");
    rg::seed_random_generator();
  }
  EXPECT_TRUE(rg::random_error);
  EXPECT_EQ(rg::random_uniform(), expected);
}

// ---- Discrete deviates ----

TEST(LogGamma, PublishedValues) {
  struct Case {
    double x, expected;
  } cases[] = {
      {1, 0},
      {2, 0},
      {0.5, 0.5723649429247001},
      {-1.5, 0.86004701537648},
      {0, 0},
      {-3, 0},
      {10, std::log(362880.0)},
      {30.5, std::lgamma(30.5)},
      {1e-3, std::lgamma(1e-3)},
      // Gamma < 0 on (-1, 0): the logarithm of its magnitude.
      {-0.5, std::log(2 * std::sqrt(pi))},
      {-0.1, std::lgamma(-0.1)},
      {-2.5, std::lgamma(-2.5)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(std::isfinite(rg::log_gamma(c.x))) << c.x;
    EXPECT_NEAR(rg::log_gamma(c.x), c.expected, 1e-12 * std::max(1.0, std::abs(c.expected))) << c.x;
  }
}

TEST(BinomialProbability, ValuesAndCertainCases) {
  struct Case {
    int n;
    float p;
    int r;
    float expected;
  } cases[] = {
      {4, 0.5f, 2, 0.375f}, {10, 0.3f, 0, 0.0282475249f}, {10, 0.3f, 10, 5.9049e-6f}, {5, 0.0f, 0, 1.0f},
      {5, 0.0f, 2, 0.0f},   {5, 1.0f, 5, 1.0f},           {5, 1.0f, 4, 0.0f},         {5, 0.4f, -1, 0.0f},
      {5, 0.4f, 6, 0.0f},   {0, 0.4f, 0, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(rg::binomial_probability(c.n, c.p, c.r), c.expected, 2e-6f * std::max(1.0f, c.expected))
        << c.n << " " << c.p << " " << c.r;
  double total = 0;
  for (int r = 0; r <= 30; ++r) total += rg::binomial_probability(30, 0.37f, r);
  EXPECT_NEAR(total, 1.0, 1e-5);
}

TEST(DiscreteDeviates, BinomialByBothMethods) {
  struct Case {
    int n;
    float p;
  } cases[] = {{10, 0.5f}, {20, 0.1f}, {50, 0.9f}, {1, 0.3f}, {100, 0.35f}, {60, 0.6f},
               {1000, 0.2f}, {1000, 0.8f}, {5000, 0.01f}, {200, 0.5f}};
  seed(16, 7);
  for (const auto& c : cases) {
    const double mean = c.n * static_cast<double>(c.p), var = mean * (1 - static_cast<double>(c.p));
    const std::string what = std::to_string(c.n) + "," + std::to_string(c.p);
    for (int method = 0; method < 2; ++method) {
      bool first = true;
      int lo = c.n, hi = 0;
      const auto s = moments(
          [&] {
            const int k = method == 0 ? rg::random_binomial_inversion(c.n, c.p, first)
                                      : rg::random_binomial_btpe(c.n, c.p, first);
            first = false;
            lo = std::min(lo, k);
            hi = std::max(hi, k);
            return k;
          },
          N);
      expect_moments(s, mean, var, (method == 0 ? "inversion " : "btpe ") + what);
      EXPECT_GE(lo, 0) << what;
      EXPECT_LE(hi, c.n) << what;
    }
  }
  // Large n: the triangle, parallelogram and exponential regions.
  expect_moments(moments(first_then_kept([](bool first) { return rg::random_binomial_btpe(100000, 0.4f, first); }), N),
                 40000, 24000, "btpe 100000,0.4");
}

TEST(DiscreteDeviates, BinomialCertainOutcomes) {
  for (bool first : {true, false}) {
    EXPECT_EQ(rg::random_binomial_inversion(12, 0.0f, first), 0);
    EXPECT_EQ(rg::random_binomial_inversion(12, 1.0f, first), 12);
    EXPECT_EQ(rg::random_binomial_inversion(0, 0.5f, first), 0);
    EXPECT_EQ(rg::random_binomial_btpe(12, 0.0f, true), 0);
    EXPECT_EQ(rg::random_binomial_btpe(12, 1.0f, true), 12);
    EXPECT_EQ(rg::random_binomial_btpe(5000, 1.0f, true), 5000);
  }
}

TEST(DiscreteDeviates, PoissonRegimes) {
  seed(17, 8);
  // Product of uniforms below 30: the Poisson moments themselves.
  for (float mu : {0.5f, 5.0f, 29.0f}) expect_moments(moments([&] { return rg::random_poisson(mu); }, N), mu, mu, "poisson " + std::to_string(mu));
  // Normal approximations: nint((sqrt(mu) + z/2)^2 - 0.33) has mean
  // mu - 0.08 and variance mu + 1/8 + 1/12; nint(mu + sqrt(mu) z) mean mu and
  // variance mu + 1/12. Each is within a tenth of a count of the Poisson moments.
  for (float mu : {30.0f, 31.0f, 86.0f, 87.0f, 100.0f, 499.0f})
    expect_moments(moments([&] { return rg::random_poisson(mu); }, N), mu - 0.08, mu + 0.125 + 1.0 / 12,
                   "poisson " + std::to_string(mu));
  for (float mu : {500.0f, 1000.0f, 5000.0f})
    expect_moments(moments([&] { return rg::random_poisson(mu); }, N), mu, mu + 1.0 / 12, "poisson " + std::to_string(mu));
  expect_moments(moments([] { return rg::random_poisson_product(200.0f); }, 50000), 200, 200, "product 200");
}

TEST(DiscreteDeviates, PoissonEdgeCases) {
  seed(18, 9);
  int smallest = 1000;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(rg::random_poisson(0.0f), 0);
    smallest = std::min(smallest, rg::random_poisson(1000.0f));
  }
  EXPECT_GT(smallest, 800);
  // A negative mean has no negative counts.
  for (float mu : {-2.7f, -0.4f, -1000.0f}) {
    EXPECT_EQ(rg::random_poisson(mu), 0) << mu;
    EXPECT_EQ(rg::random_poisson_normal(mu, 2, 0), 0) << mu;
  }
  EXPECT_EQ(rg::random_poisson_normal(50.0f, 2, 2), 0);
  EXPECT_EQ(rg::random_poisson_normal(50.0f, 3, 7), 0);
  EXPECT_EQ(rg::random_poisson_normal(50.0f, 1, 0), 0);
  EXPECT_EQ(rg::random_poisson_normal(50.0f, 4, 1), 0);
  // Huge means stay within the integers.
  EXPECT_GT(rg::random_poisson(1.0e12f), 0);
}

TEST(DiscreteDeviates, PoissonFromNormalDeviates) {
  seed(19, 10);
  for (int method : {2, 3}) {
    const std::string m = std::to_string(method);
    expect_moments(moments([&] { return rg::random_poisson_normal(200.0f, method, 0); }, N), 200, 200 + 1.0 / 12,
                   "mode 0 method " + m);
    expect_moments(moments([&] { return rg::random_poisson_normal(200.0f, method, 1); }, N), 200 - 0.08,
                   200 + 0.125 + 1.0 / 12, "mode 1 method " + m);
  }
}

TEST(DiscreteDeviates, NegativeBinomial) {
  struct Case {
    float sk, p;
  } cases[] = {{2.5f, 0.8f}, {3, 0.5f}, {0.7f, 0.3f}, {10, 0.75f}, {1, 0.95f}, {4, 0.1f}};
  seed(20, 11);
  for (const auto& c : cases) {
    const double q = 1.0 - c.p, mean = c.sk * c.p / q;
    expect_moments(moments([&] { return rg::random_negative_binomial(c.sk, c.p); }, N), mean, mean / q,
                   "negative binomial " + std::to_string(c.sk) + "," + std::to_string(c.p));
    EXPECT_FALSE(rg::random_error);
  }
  struct Bad {
    float sk, p;
    const char* message;
  } bad[] = {{0, 0.5f, "impermissible distribution parameter values"},
             {2, 0, "impermissible distribution parameter values"},
             {2, 1, "impermissible distribution parameter values"},
             {-1, 0.5f, "impermissible distribution parameter values"},
             {200.5f, 0.6f, " P Is Too Large For This Value Of Sk"}};
  for (const auto& b : bad) {
    EXPECT_EQ(rg::random_negative_binomial(b.sk, b.p), 0);
    EXPECT_TRUE(rg::random_error);
    EXPECT_EQ(rg::random_error_message, b.message);
  }
}

TEST(DiscreteDeviates, RandomPermutation) {
  seed(21, 12);
  std::vector<int> order = {5};
  rg::random_permutation(order, 1);
  EXPECT_EQ(order, (std::vector<int>{1}));
  std::vector<int> untouched = {4, 4};
  rg::random_permutation(untouched, 0);
  EXPECT_EQ(untouched, (std::vector<int>{4, 4}));
  rg::random_permutation(untouched, -3);
  EXPECT_EQ(untouched, (std::vector<int>{4, 4}));

  const int n = 7;
  const int trials = 50000;
  std::vector<double> first_sum(n), sq(n);
  for (int t = 0; t < trials; ++t) {
    std::vector<int> o;
    rg::random_permutation(o, n);
    ASSERT_EQ(o.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      first_sum[i] += o[i];
      sq[i] += o[i] * o[i];
    }
  }
  // Each position holds each of 1..n equally often: mean (n+1)/2, variance (n^2-1)/12.
  for (int i = 0; i < n; ++i) {
    const double mean = first_sum[i] / trials;
    EXPECT_NEAR(mean, (n + 1) / 2.0, 5 * std::sqrt((n * n - 1) / 12.0 / trials)) << i;
    EXPECT_NEAR(sq[i] / trials - mean * mean, (n * n - 1) / 12.0, 0.1) << i;
  }
}

}  // namespace
