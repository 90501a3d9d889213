// Sample checks shared by the tests of the random-deviate units: seeding,
// sample moments and quantiles within five standard errors of the exact
// values, and draws that ask for their set-up on the first call only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_random_generators.h"

namespace random_sample_checks {

namespace rg = tlvr::random_generators;

inline void seed(int a, int b) {
  const std::array<int, 2> s = {a, b};
  rg::put_random_seed(s);
}

struct Sample {
  double mean = 0, var = 0, m4 = 0;
  std::size_t n = 0;
};

inline Sample moments(const std::function<double()>& draw, std::size_t n) {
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
inline void expect_moments(const Sample& s, double mean, double var, const std::string& what) {
  const double n = static_cast<double>(s.n);
  EXPECT_NEAR(s.mean, mean, 5.0 * std::sqrt(var / n)) << what << " mean";
  const double se_var = std::sqrt(std::max(s.m4 - s.var * s.var, 0.0) / n);
  EXPECT_NEAR(s.var, var, 5.0 * se_var + 1e-12) << what << " variance";
}

// The fraction of draws below q within five binomial standard errors of p.
inline void expect_quantile(const std::function<double()>& draw, double q, double p, const std::string& what) {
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

}  // namespace random_sample_checks
