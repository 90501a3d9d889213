// Discrete random deviates (binomial, Poisson, negative binomial, random
// permutations) and the logarithm of the gamma function.
#include <algorithm>  // min, swap
#include <climits>    // INT_MAX
#include <cmath>      // log, exp, sqrt, sin, pow, abs, lround

#include "tlvr_math_general.h"  // pi, pi_v
#include "tlvr_random_generators.h"
#include "tlvr_random_generators_internal.h"

namespace tlvr::random_generators {

namespace {

// ---- Kept set-up values -----------------------------------------------------

struct Inversion_Setup {
  bool ready = false;
  int r0 = 0;
  float p_r = 0, odds = 0;
} inversion;

struct Btpe_Setup {
  bool ready = false;
  float p = 0, q = 0, xnp = 0;
  // Inversion for n p < 30.
  float qn = 0, r = 0, g = 0;
  // Triangle, parallelogram and exponential regions for n p >= 30.
  int m = 0;
  float xnpq = 0, ffm = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0, xll = 0, xlr = 0, p2 = 0, p3 = 0, p4 = 0;
} btpe;

constexpr float vsmall = 1.1754944e-38f;

// Nearest integer, halves away from zero, within the int range.
int nearest_int(double v) {
  if (!(v > -2147483647.0)) return v != v ? 0 : -INT_MAX;
  if (v >= 2147483647.0) return INT_MAX;
  return static_cast<int>(std::lround(v));
}

int nonnegative(int v) { return v < 0 ? 0 : v; }

// Stirling correction of the BTPE acceptance test.
float stirling_term(float a) {
  const float a2 = a * a;
  return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / a2) / a2) / a2) / a2) / a / 166320.0f;
}

using detail::box_muller_normal;
using detail::fail;
using detail::positive_uniform;
using detail::ratio_of_uniforms_normal;

}  // namespace

// ---- Log-gamma and binomial probabilities -----------------------------------

double log_gamma(double x) {
  if (x <= 0.0 && std::abs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
  constexpr double a1 = -0.04166666666554424, a2 = 0.002430554511376954;
  constexpr double a3 = -0.0007685928044064347, a4 = 0.0005660478426014386;
  const bool reflect = x < 0.0;
  double y = reflect ? 1.0 - x : x;
  double prod = 1.0;
  while (y <= 10.0) {
    prod *= y;
    y += 1.0;
  }
  y -= 0.5;
  const double t = 1.0 / (y * y);
  double result = 0.9189385332046727 + y * (std::log(y) - 1.0 + (((a4 * t + a3) * t + a2) * t + a1) * t) -
                  std::log(prod);
  // Gamma(x) Gamma(1-x) = pi / sin(pi x). Gamma is negative where sin(pi x)
  // is (x in (-1, 0), (-3, -2), ...): the logarithm of its magnitude is kept.
  if (reflect) result = std::log(math_general::pi / std::abs(std::sin(math_general::pi * x))) - result;
  return result;
}

float binomial_probability(int n, float p, int r) {
  if (r < 0 || r > n) return 0.0f;
  // The certain cases, where a logarithm of p or 1 - p would be infinite.
  if (p <= 0.0f) return r == 0 ? 1.0f : 0.0f;
  if (p >= 1.0f) return r == n ? 1.0f : 0.0f;
  const double lp = static_cast<double>(std::log(p));
  const double lq = static_cast<double>(std::log(1.0f - p));
  return static_cast<float>(std::exp(log_gamma(n + 1.0) - log_gamma(r + 1.0) - log_gamma(n - r + 1.0) + r * lp +
                                     (n - r) * lq));
}

// ---- Binomial deviates --------------------------------------------------------

int random_binomial_inversion(int n, float p, bool first) {
  // No trials, or a certain outcome: nothing to draw and no odds to divide by.
  if (n <= 0 || p <= 0.0f) return 0;
  if (p >= 1.0f) return n;
  if (first || !inversion.ready) {
    inversion.r0 = static_cast<int>(static_cast<float>(n + 1) * p);
    inversion.p_r = binomial_probability(n, p, inversion.r0);
    inversion.odds = p / (1.0f - p);
    inversion.ready = true;
  }
  const Inversion_Setup& s = inversion;
  float u = random_uniform() - s.p_r;
  if (u < 0.0f) return s.r0;
  float pd = s.p_r, pu = s.p_r;
  int rd = s.r0, ru = s.r0;
  while (true) {
    --rd;
    if (rd >= 0) {
      pd = pd * static_cast<float>(rd + 1) / (s.odds * static_cast<float>(n - rd));
      u -= pd;
      if (u < 0.0f) return rd;
    }
    ++ru;
    if (ru <= n) {
      pu = pu * static_cast<float>(n - ru + 1) * s.odds / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) return ru;
    }
    // Both tails used up while rounding left a little of u: the mode.
    if (rd < 0 && ru > n) return s.r0;
  }
}

int random_binomial_btpe(int n, float pp, bool first) {
  if (first || !btpe.ready) {
    Btpe_Setup& s = btpe;
    s.p = std::min(pp, 1.0f - pp);
    s.q = 1.0f - s.p;
    s.xnp = static_cast<float>(n) * s.p;
    if (s.xnp < 30.0f) {
      s.qn = std::pow(s.q, n);
      s.r = s.p / s.q;
      s.g = s.r * static_cast<float>(n + 1);
    } else {
      s.ffm = s.xnp + s.p;
      s.m = static_cast<int>(s.ffm);
      s.xnpq = s.xnp * s.q;
      s.p1 = static_cast<float>(static_cast<int>(2.195f * std::sqrt(s.xnpq) - 4.6f * s.q)) + 0.5f;
      s.xm = static_cast<float>(s.m) + 0.5f;
      s.xl = s.xm - s.p1;
      s.xr = s.xm + s.p1;
      s.c = 0.134f + 20.5f / (15.3f + static_cast<float>(s.m));
      float al = (s.ffm - s.xl) / (s.ffm - s.xl * s.p);
      s.xll = al * (1.0f + 0.5f * al);
      al = (s.xr - s.ffm) / (s.xr * s.q);
      s.xlr = al * (1.0f + 0.5f * al);
      s.p2 = s.p1 * (1.0f + s.c + s.c);
      s.p3 = s.p2 + s.c / s.xll;
      s.p4 = s.p3 + s.c / s.xlr;
    }
    s.ready = true;
  }
  const Btpe_Setup& s = btpe;
  int ix = 0;
  if (s.xnp < 30.0f) {
    while (true) {
      float u = random_uniform();
      ix = 0;
      float f = s.qn;
      bool done = false;
      while (!done) {
        if (u < f) {
          done = true;
        } else if (ix > 110) {
          break;
        } else {
          u -= f;
          ++ix;
          f *= s.g / static_cast<float>(ix) - s.r;
        }
      }
      if (done) break;
    }
  } else {
    const float p = s.p, q = s.q;
    while (true) {
      const float u = s.p4 * random_uniform();
      float v = random_uniform();
      if (u <= s.p1) {
        ix = static_cast<int>(s.xm - s.p1 * v + u);
        break;
      }
      if (u <= s.p2) {
        const float x = s.xl + (u - s.p1) / s.c;
        v = v * s.c + 1.0f - std::abs(s.xm - x) / s.p1;
        if (v > 1.0f || v <= 0.0f) continue;
        ix = static_cast<int>(x);
      } else if (u <= s.p3) {
        if (v <= 0.0f) continue;  // ln(0): no deviate in the left tail
        ix = static_cast<int>(s.xl + std::log(v) / s.xll);
        if (ix < 0) continue;
        v = v * (u - s.p2) * s.xll;
      } else {
        if (v <= 0.0f) continue;  // ln(0): no deviate in the right tail
        ix = static_cast<int>(s.xr - std::log(v) / s.xlr);
        if (ix > n) continue;
        v = v * (u - s.p3) * s.xlr;
      }
      const int k = std::abs(ix - s.m);
      if (static_cast<float>(k) <= 20.0f || static_cast<float>(k) >= s.xnpq / 2.0f - 1.0f) {
        // The ratio f(ix) / f(m) by the recurrence of the probabilities.
        float f = 1.0f;
        const float r = p / q;
        const float g = static_cast<float>(n + 1) * r;
        if (s.m < ix)
          for (int i = s.m + 1; i <= ix; ++i) f *= g / static_cast<float>(i) - r;
        else if (s.m > ix)
          for (int i = ix + 1; i <= s.m; ++i) f /= g / static_cast<float>(i) - r;
        if (v <= f) break;
        continue;
      }
      const float kf = static_cast<float>(k);
      const float amaxp = (kf / s.xnpq) * ((kf * (kf / 3.0f + 0.625f) + 0.16666667f) / s.xnpq + 0.5f);
      const float ynorm = -kf * kf / (2.0f * s.xnpq);
      const float alv = std::log(v);
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      const float x1 = static_cast<float>(ix + 1);
      const float f1 = static_cast<float>(s.m + 1);
      const float z = static_cast<float>(n + 1 - s.m);
      const float w = static_cast<float>(n - ix + 1);
      if (alv <= s.xm * std::log(f1 / x1) + (static_cast<float>(n - s.m) + 0.5f) * std::log(z / w) +
                     static_cast<float>(ix - s.m) * std::log(w * p / (x1 * q)) + stirling_term(f1) +
                     stirling_term(z) + stirling_term(x1) + stirling_term(w))
        break;
    }
  }
  return pp > 0.5f ? n - ix : ix;
}

// ---- Poisson deviates ---------------------------------------------------------

int random_poisson(float mu) {
  // A negative mean has no deviate: the count is 0.
  if (mu < 0.0f) return 0;
  if (mu < 30.0f) return random_poisson_product(mu);
  if (mu < 87.0f) {
    const float z = box_muller_normal();
    const float root = std::sqrt(mu) + 0.5f * z;
    return nonnegative(nearest_int(root * root - 0.33f));
  }
  if (mu < 500.0f) {
    const float z = ratio_of_uniforms_normal();
    const float root = std::sqrt(mu) + 0.5f * z;
    return nonnegative(nearest_int(root * root - 0.33f));
  }
  const double radius = std::sqrt(-2.0 * std::log(static_cast<double>(positive_uniform())));
  const float z = static_cast<float>(radius) * std::cos(2.0f * math_general::pi_v<float> * random_uniform());
  return nonnegative(nearest_int(mu + std::sqrt(mu) * z));
}

int random_poisson_product(float mu) {
  const float limit = std::exp(-mu);
  float prod = random_uniform();
  int count = 0;
  if (limit >= vsmall) {
    while (prod >= limit) {
      prod *= random_uniform();
      ++count;
    }
    return count;
  }
  // exp(-mu) below the single range: the product would underflow to 0 and
  // never fall below its limit. The same test on the sum of -ln u.
  double sum = -std::log(static_cast<double>(prod));
  while (sum <= static_cast<double>(mu)) {
    sum -= std::log(static_cast<double>(random_uniform()));
    ++count;
  }
  return count;
}

int random_poisson_normal(float mu, int method, int mode) {
  if (mu < 0.0f) return 0;
  float z = 0.0f;
  if (method == 2)
    z = box_muller_normal();
  else if (method == 3)
    z = ratio_of_uniforms_normal();
  else
    return 0;  // no normal deviate of that method
  if (mode <= 0) return nonnegative(nearest_int(mu + z * std::sqrt(mu)));
  if (mode == 1) {
    const float root = std::sqrt(mu) + 0.5f * z;
    return nonnegative(nearest_int(root * root - 0.33f));
  }
  return 0;
}

// ---- Negative binomial deviates and permutations -------------------------------

int random_negative_binomial(float sk, float p) {
  init_err_random();
  if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
    fail("impermissible distribution parameter values");
    return 0;
  }
  float x = 0.0f;
  float st = sk;
  if (p > 0.7f) {
    // Whole units of sk as sums of geometric deviates.
    const float lnp = std::log(p);
    const int whole = static_cast<int>(st);
    for (int i = 1; i <= whole; ++i) x += static_cast<float>(static_cast<int>(std::log(positive_uniform()) / lnp));
    st -= static_cast<float>(whole);
  }
  if (st > -87.33655f / std::log(1.0f - p)) {
    fail(" P Is Too Large For This Value Of Sk");
    return 0;
  }
  float y = std::pow(1.0f - p, st);
  float g = st;
  float s = 0.0f;
  float r = random_uniform();
  // y reaching 0 ends the inversion: rounding can leave r above the total.
  while (r >= y && y > 0.0f) {
    r -= y;
    s += 1.0f;
    y = y * p * g / s;
    g += 1.0f;
  }
  return static_cast<int>(std::min(x + s + 0.5f, 2.0e9f));
}

void random_permutation(std::vector<int>& order, int n) {
  if (n <= 0) return;
  if (order.size() < static_cast<std::size_t>(n)) order.resize(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) order[static_cast<std::size_t>(i - 1)] = i;
  for (int i = n; i >= 2; --i) {
    // j in 1..i; formed in double so that u * i never rounds up to i.
    const int j = std::min(i, static_cast<int>(static_cast<double>(random_uniform()) * i) + 1);
    if (j < i) std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(j - 1)]);
  }
}

}  // namespace tlvr::random_generators
