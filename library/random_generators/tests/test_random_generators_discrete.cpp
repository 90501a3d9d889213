// Discrete random deviates and the logarithm of the gamma function: published
// values, certain outcomes, and sample moments against the exact moments of
// each distribution for a fixed seed (bounds of five standard errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "random_sample_checks.h"
#include "tlvr_math_general.h"  // pi
#include "tlvr_random_generators.h"

namespace rg = tlvr::random_generators;

using namespace random_sample_checks;

namespace {

using tlvr::math_general::pi;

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
    // The bound is absolute for expected values up to 1 and relative beyond: ln 362880 is about
    // 12.80, so x = 10 may miss by 1.28e-11.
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
  // An r of -1, or of 6 in 5 trials, is an impossible outcome of probability 0, not an error. No
  // expected value exceeds 1, so the bound stays at 2e-6.
  for (const auto& c : cases)
    EXPECT_NEAR(rg::binomial_probability(c.n, c.p, c.r), c.expected, 2e-6f * std::max(1.0f, c.expected))
        << c.n << " " << c.p << " " << c.r;
  double total = 0;
  // The counts 0 to 30 are all the outcomes of 30 trials, so their probabilities must add up to 1.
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
    // p is widened from the float the generator receives, so the moments belong to that value and
    // not to the decimal literal. For {100, 0.35} they are about 35 and 22.75.
    const double mean = c.n * static_cast<double>(c.p), var = mean * (1 - static_cast<double>(c.p));
    const std::string what = std::to_string(c.n) + "," + std::to_string(c.p);
    for (int method = 0; method < 2; ++method) {
      // Only the first draw of each case and method asks for a set-up. Starting with false would
      // sample with kept parameters of an earlier case; leaving it true would never exercise the
      // kept values.
      bool first = true;
      // Each bound starts at the opposite end of the range, so the first draw already moves them
      // to real values.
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
  // On the second pass the inversion gets first = false although its arguments change from call to
  // call, so a certain outcome has to follow from the arguments and not from a kept set-up.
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
  // The expected moments change form at 500: mean 498.92 and variance about 499.21 at 499, but 500
  // and about 500.08 here.
  for (float mu : {500.0f, 1000.0f, 5000.0f})
    expect_moments(moments([&] { return rg::random_poisson(mu); }, N), mu, mu + 1.0 / 12, "poisson " + std::to_string(mu));
  // The direct call bypasses the choice by mean. exp(-200) is about 1.4e-87, far below the
  // single-precision range, so a limit kept as a plain float would underflow and spoil the mean.
  expect_moments(moments([] { return rg::random_poisson_product(200.0f); }, 50000), 200, 200, "product 200");
}

TEST(DiscreteDeviates, PoissonEdgeCases) {
  seed(18, 9);
  int smallest = 1000;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(rg::random_poisson(0.0f), 0);
    smallest = std::min(smallest, rg::random_poisson(1000.0f));
  }
  // The standard deviation at a mean of 1000 is about 31.6, which puts 800 more than six
  // deviations below it.
  EXPECT_GT(smallest, 800);
  // A negative mean has no negative counts.
  for (float mu : {-2.7f, -0.4f, -1000.0f}) {
    // Both normal approximations take the square root of the mean, which is NaN below zero, so the
    // sign has to be dealt with first.
    EXPECT_EQ(rg::random_poisson(mu), 0) << mu;
    EXPECT_EQ(rg::random_poisson_normal(mu, 2, 0), 0) << mu;
  }
  // Modes 2 and 7 select no approximation, and methods 1 and 4 below no normal generator; each
  // combination must give a count of 0.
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
    // sk need not be whole. For sk = 3 and p = 0.5 the mean is 3 and the variance 6.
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
    // The whole text is compared, so the lower-case first letter and the leading blank of the last
    // message are part of what callers may rely on.
    EXPECT_EQ(rg::random_error_message, b.message);
  }
}

TEST(DiscreteDeviates, RandomPermutation) {
  seed(21, 12);
  std::vector<int> order = {5};
  // The old content 5 must be overwritten, whereas the lengths 0 and -3 below must leave the
  // vector alone.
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
    // A fresh empty vector in each trial makes the function grow it to n.
    std::vector<int> o;
    rg::random_permutation(o, n);
    ASSERT_EQ(o.size(), static_cast<std::size_t>(n));
    // Distinctness alone would accept values outside 1..n; the moments below tie down the range.
    EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      first_sum[i] += o[i];
      sq[i] += o[i] * o[i];
    }
  }
  // Each position holds each of 1..n equally often: mean (n+1)/2, variance (n^2-1)/12.
  for (int i = 0; i < n; ++i) {
    const double mean = first_sum[i] / trials;
    // With n = 7 the mean is 4 and the variance 4, so this bound is 5 sqrt(4 / 50000), about
    // 0.045. The 0.1 allowed for the variance is between six and seven of its standard errors.
    EXPECT_NEAR(mean, (n + 1) / 2.0, 5 * std::sqrt((n * n - 1) / 12.0 / trials)) << i;
    EXPECT_NEAR(sq[i] / trials - mean * mean, (n * n - 1) / 12.0, 0.1) << i;
  }
}

}  // namespace
