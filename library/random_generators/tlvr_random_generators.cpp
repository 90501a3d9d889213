// Continuous random deviates, the module's uniform source and its seeding.
#include "tlvr_random_generators.h"

#include <algorithm>  // max, min
#include <array>
#include <cmath>      // log, exp, sqrt, cos, acos, pow, abs
#include <cstdint>
#include <random>     // mt19937, seed_seq

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // pi_v
#include "tlvr_random_generators_internal.h"

namespace tlvr::random_generators {

namespace {

// ---- Module state: the uniform source and the kept set-up values ----------

// The platform generator: a 32-bit Mersenne twister seeded from two integers.
constexpr int seed_length = 2;
// Built on first use and shared by all generators, so a draw by one shifts the stream of the
// others. Until a seed is put it runs from the default seed and repeats the same stream in every
// run.
std::mt19937& engine() {
  static std::mt19937 e;
  return e;
}

// Smallest normal and largest single-precision values.
constexpr float vsmall = 1.1754944e-38f;
constexpr float vlarge = 3.4028235e38f;
using math_general::pi_v;

// Gamma of shape above 1 (Best).
struct Large_Gamma_Setup {
  bool ready = false;
  float b = 0, h = 0;
} large_gamma;

// Gamma of shape below 1 (switching method), shared by the gamma and
// chi-squared generators.
struct Small_Gamma_Setup {
  bool ready = false;
  // a = 1 - s is where the power-law piece meets the exponential tail, p the probability of the
  // former, c = 1/s its exponent, and uf the uniform below which the deviate is returned as 0.
  float a = 0, p = 0, c = 0, uf = 0, vr = 0, d = 0;
} small_gamma;

struct Beta_Setup {
  bool ready = false;
  float d = 0, f = 0, h = 0, t = 0, c = 0;
  bool swap = false;
} beta_setup;

struct Student_Setup {
  bool ready = false;
  int m = 0;
  float s = 0, a = 0, c = 0, f = 0, g = 0;
} student;

// The set-up code fills this by position, so the order of the fields must not change.
struct Inverse_Gaussian_Setup {
  bool ready = false;
  float a = 0, c = 0, d = 0, e = 0;
} inverse_gaussian;

// Interval j runs from theta[j-1] to theta[j] and has probability p[j]. The arrays have 21
// elements so that j serves directly as the index; p[0] stays unused.
struct Von_Mises_Setup {
  bool ready = false;
  int nk = 0;
  std::array<float, 21> p{};      // p(1..20)
  std::array<float, 21> theta{};  // theta(0..20)
} von_mises;

constexpr int von_mises_max_intervals = 20;

// The set-up is computed when the caller asks for it and, whatever the
// caller says, when it has never been computed.
bool ready_or_first(bool ready, bool first) { return first || !ready; }

}  // namespace

using detail::box_muller_normal;
using detail::fail;
using detail::positive_uniform;
using detail::ratio_of_uniforms_normal;

// ---- Uniform source -----------------------------------------------------------

void init_err_random() { clear_error(random_error, random_error_message); }

// Converting all 32 bits to float could round up to 1. With 24 bits the largest result is 16777215
// / 2^24, just below 1. Zero does occur, so code that takes a logarithm or divides has to exclude
// it.
float random_uniform() {
  // The top 24 bits of a 32-bit draw: every float k / 2^24 in [0, 1).
  return static_cast<float>(engine()() >> 8) * (1.0f / 16777216.0f);
}

int random_seed_size() { return seed_length; }

// Negative integers wrap modulo 2^32, so -1 becomes 4294967295. Only the engine is reset; the kept
// set-up values of the generators survive a new seed.
void put_random_seed(std::span<const int> seed) {
  std::array<std::uint32_t, seed_length> words{};
  for (std::size_t i = 0; i < words.size() && i < seed.size(); ++i) words[i] = static_cast<std::uint32_t>(seed[i]);
  std::seed_seq sequence(words.begin(), words.end());
  engine().seed(sequence);
}

void seed_random_generator(int in, int out) {
  namespace fio = fortran_io;
  const int k = random_seed_size();
  std::vector<int> seed(static_cast<std::size_t>(k));
  fio::write_list(fio::stdout_unit, " Enter ", k, " integers for random no. seeds: ");
  init_err_random();
  // The engine is touched only after a successful read; whatever reached the local vector before a
  // failure is dropped.
  if (fio::read_list(in, seed) != 0) {
    fail("Random no. seeds could not be read");
    return;
  }
  fio::write_list(out, " Random no. seeds: ", seed);
  put_random_seed(seed);
}

// ---- Normal, exponential and gamma deviates -----------------------------------

float random_normal() {
  constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f;
  constexpr float r1 = 0.27597f, r2 = 0.27846f;
  while (true) {
    const float u = random_uniform();
    const float v = 1.7156f * (random_uniform() - 0.5f);
    const float x = u - s;
    // t is negative, so y is |v| + 0.386595.
    const float y = std::abs(v) - t;
    const float q = x * x + y * (a * y - b * x);
    // q below r1 lies inside the acceptance region and q above r2 outside it, so the logarithm is
    // needed only between them. At u = 0 q is at least about 0.275978, just above r1, so this
    // quick exit never divides by zero; changing the constants could break that.
    if (q < r1) return v / u;
    if (q > r2) continue;
    // u = 0 makes the left side NaN and the test fails: rejected.
    if (-4.0f * u * u * std::log(u) > v * v) return v / u;
  }
}

float random_normal_by_method(int method) {
  init_err_random();
  if (method == 2) return box_muller_normal();
  if (method == 3) return ratio_of_uniforms_normal();
  fail("Unknown Method For Normal Deviate");
  return 0.0f;
}

// The smallest uniform let through is 2^-24, so the deviate never exceeds about 16.64.
float random_exponential() { return -std::log(positive_uniform()); }

float random_gamma(float s, bool first) {
  init_err_random();
  if (s <= 0.0f) {
    fail("Shape Parameter Value Must Be Positive");
    return 0.0f;
  }
  // s picks the branch even when first is false, but the branch then draws with its kept shape. A
  // shape of exactly 1 needs no set-up and leaves both kept ones as they were.
  if (s > 1.0f) return random_gamma_large_shape(s, first);
  if (s < 1.0f) return random_gamma_small_shape(s, first);
  return random_exponential();
}

float random_gamma_large_shape(float s, bool first) {
  init_err_random();
  if (s <= 1.0f) {
    fail("Impermissible Shape Parameter Value");
    return 0.0f;
  }
  if (ready_or_first(large_gamma.ready, first)) {
    large_gamma.b = s - 1.0f;
    large_gamma.h = std::sqrt(3.0f * s - 0.75f);
    large_gamma.ready = true;
  }
  const float b = large_gamma.b, h = large_gamma.h;
  while (true) {
    const float u = random_uniform();
    const float w = u * (1.0f - u);
    // u = 0 would make the division by sqrt(w) fail, and x must be positive for the logarithm
    // further down.
    if (w <= 0.0f) continue;
    const float y = (u - 0.5f) * h / std::sqrt(w);
    const float x = b + y;
    if (x <= 0.0f) continue;
    const float v = random_uniform();
    const float d = 64.0f * v * v * w * w * w;
    // Quick acceptance without logarithms. For s = 3, u = 0.6 and v = 0.5: y is about 0.586, x
    // 2.586 and d 0.221, so 1.90 > 0.57 accepts. A d of 0 is taken here, before log(d) is reached.
    if (d <= 0.0f || x - 2.0f * y * y > x * d) return x;
    if (std::log(d) < 2.0f * (b * std::log(x / b) - y)) return x;
  }
}

float random_gamma_small_shape(float s, bool first) {
  init_err_random();
  if (s <= 0.0f || s >= 1.0f) {
    fail("Shape Parameter Value Outside Permitted Range");
    return 0.0f;
  }
  if (ready_or_first(small_gamma.ready, first)) {
    const float a = 1.0f - s;
    const float p = a / (a + s * std::exp(-a));
    // Tested before anything is stored, so a failed set-up leaves the previous one whole.
    if (s < vsmall) {
      fail("Shape Parameter Value Too Small");
      return 0.0f;
    }
    small_gamma.a = a;
    small_gamma.p = p;
    small_gamma.c = 1.0f / s;
    small_gamma.uf = p * std::pow(vsmall / a, s);
    small_gamma.vr = 1.0f - vsmall;
    small_gamma.d = a * std::log(a);
    small_gamma.ready = true;
  }
  const Small_Gamma_Setup& g = small_gamma;
  while (true) {
    float r = random_uniform();
    if (r >= g.vr) continue;
    float x = 0.0f, w = 0.0f;
    // Above p the candidate comes from the exponential tail, x >= a, and w is a ln(x/a); below p
    // it comes from the power law on (0, a) and w is x. Either way it is to be accepted with
    // probability exp(-w).
    if (r > g.p) {
      x = g.a - std::log((1.0f - r) / (1.0f - g.p));
      w = g.a * std::log(x) - g.d;
    } else if (r > g.uf) {
      x = g.a * std::pow(r / g.p, g.c);
      w = x;
    } else {
      return 0.0f;
    }
    r = random_uniform();
    // Since 1 - w <= exp(-w) <= 1 / (1 + w), most draws need no logarithm. For w = 0.3, r below
    // 0.7 accepts at once, r from about 0.769 rejects, and only the values between reach the
    // logarithm.
    if (!(1.0f - r <= w && r > 0.0f)) return x;
    if (r * (w + 1.0f) >= 1.0f) continue;
    if (-std::log(r) <= w) continue;
    return x;
  }
}

// The deviate is twice a gamma deviate of shape ndf / 2 and uses the gamma set-ups. After a gamma
// call with other parameters, first = false would therefore draw from that shape.
float random_chi_squared(int ndf, bool first) {
  init_err_random();
  const float s = 0.5f * static_cast<float>(ndf);
  if (s <= 0.0f) {
    fail("Shape Parameter Value Must Be Positive");
    return 0.0f;
  }
  const float g = random_gamma(s, first);
  return random_error ? 0.0f : 2.0f * g;
}

// ---- Beta, Student t, Weibull and Cauchy deviates ------------------------------

float random_beta(float aa, float bb, bool first) {
  init_err_random();
  if (aa <= 0.0f || bb <= 0.0f) {
    fail("Impermissible Shape Parameter Value(s)");
    return 0.0f;
  }
  if (ready_or_first(beta_setup.ready, first)) {
    Beta_Setup& q = beta_setup;
    // The method works with the larger shape first; swap records that the result must be mirrored.
    // For aa = 2, bb = 3: d = 1.5, f = 5, h is about 1.53 and swap is true.
    q.swap = aa < bb;
    const float big = std::max(aa, bb), small = std::min(aa, bb);
    q.d = big / small;
    q.f = big + small;
    if (small > 1.0f) {
      q.h = std::sqrt((2.0f * big * small - q.f) / (q.f - 2.0f));
      q.t = 1.0f;
    } else {
      q.h = small;
      // For r below t, y stays below vlarge, so the exponential cannot overflow.
      q.t = 1.0f / (1.0f + std::pow(big / (vlarge * small), small));
    }
    q.c = big + q.h;
    q.ready = true;
  }
  const Beta_Setup& q = beta_setup;
  constexpr float ln4 = 1.3862944f;
  float deviate = 0.0f;
  while (true) {
    const float r = random_uniform();
    float x = random_uniform();
    const float s = r * r * x;
    if (r < vsmall || s <= 0.0f) continue;
    if (r < q.t) {
      x = std::log(r / (1.0f - r)) / q.h;
      const float y = q.d * std::exp(x);
      const float z = q.c * x + q.f * std::log((1.0f + q.d) / (1.0f + y)) - ln4;
      // s - 1 >= ln s, so a z of at least s - 1 accepts without a logarithm; the next test rejects
      // because ln s >= 1 - 1/s.
      if (s - 1.0f > z) {
        if (s - s * z > 1.0f) continue;
        if (std::log(s) > z) continue;
      }
      deviate = y / (1.0f + y);
    } else {
      // Here y is beyond the float range. The acceptance test takes its limit for y going to
      // infinity, and y / (1 + y) becomes 1.
      if (4.0f * s > std::pow(1.0f + 1.0f / q.d, q.f)) continue;
      deviate = 1.0f;
    }
    break;
  }
  return q.swap ? 1.0f - deviate : deviate;
}

float random_student_t(int m) {
  init_err_random();
  if (m < 1) {
    fail("Impermissible Degrees Of Freedom");
    return 0.0f;
  }
  // There is no first argument: the kept m tells when the set-up is out of date.
  if (!student.ready || m != student.m) {
    Student_Setup& q = student;
    q.m = m;
    q.s = static_cast<float>(m);
    q.c = -0.25f * (q.s + 1.0f);
    q.a = 4.0f / std::pow(1.0f + 1.0f / q.s, q.c);
    q.f = 16.0f / q.a;
    // With one degree of freedom s - 1 is zero, so g is given directly.
    q.g = m > 1 ? std::pow((q.s + 1.0f) / (q.s - 1.0f), q.c) * std::sqrt((q.s + q.s) / (q.s - 1.0f)) : 1.0f;
    q.ready = true;
  }
  const Student_Setup& q = student;
  while (true) {
    const float r = random_uniform();
    if (r <= 0.0f) continue;
    float v = random_uniform();
    const float x = (2.0f * v - 1.0f) * q.g / r;
    v = x * x;
    if (v > 5.0f - q.a * r) {
      // The quick rejection bounds the density only from three degrees of
      // freedom on; below, it would cut the heavy tails.
      if (m >= 3 && r * (v + 3.0f) > q.f) continue;
      // The exact test, against the square root of the unscaled density: c is -(m + 1) / 4.
      if (r > std::pow(1.0f + v / q.s, q.c)) continue;
    }
    return x;
  }
}

// Inversion of the distribution function; a = 1 gives the exponential deviate. The shape is not
// checked, so the caller must pass a > 0.
float random_weibull(float a) { return std::pow(-std::log(positive_uniform()), 1.0f / a); }

float random_cauchy() {
  while (true) {
    const float g = 2.0f * (random_uniform() - 0.5f);
    const float h = 2.0f * (random_uniform() - 0.5f);
    // Discarding points outside the unit circle makes the direction uniform, which the ratio g / h
    // needs; a tiny h could overflow it.
    if (std::abs(h) < vsmall || g * g + h * h >= 1.0f) continue;
    return g / h;
  }
}

// ---- Generalised inverse Gaussian, multivariate normal, von Mises --------------

float random_inverse_gaussian(float h, float b, bool first) {
  init_err_random();
  if (h < 0.0f || b <= 0.0f) {
    fail("Impermissible Distribution Parameter Values");
    return 0.0f;
  }
  if (ready_or_first(inverse_gaussian.ready, first)) {
    if (h > 0.25f * b * std::sqrt(vlarge)) {
      fail("The Ratio H:B Is Too Small");
      return 0.0f;
    }
    float e = b * b;
    float d = h + 1.0f;
    const float ym = (std::sqrt(d * d + e) - d) / b;
    if (ym < vsmall) {
      fail("The Value Of B Is Too Small");
      return 0.0f;
    }
    d = h - 1.0f;
    const float xm = (d + std::sqrt(d * d + e)) / b;
    // d and e are halved because the ratio of uniforms works with the square root of the density;
    // the constant stored as c scales its peak at xm to 1.
    d = 0.5f * d;
    e = -0.25f * b;
    const float r = xm + 1.0f / xm;
    const float a = std::pow(xm * ym, -0.5f * h) * std::sqrt(xm / ym) * std::exp(-e * (r - ym - 1.0f / ym));
    if (a < vsmall) {
      fail("The Value Of H Is Too Large");
      return 0.0f;
    }
    inverse_gaussian = {true, a, -d * std::log(xm) - e * r, d, e};
  }
  const Inverse_Gaussian_Setup& q = inverse_gaussian;
  while (true) {
    const float r1 = random_uniform();
    if (r1 <= 0.0f) continue;
    const float x = q.a * random_uniform() / r1;
    if (x <= 0.0f) continue;
    if (std::log(r1) < q.d * std::log(x) + q.e * (x + 1.0f / x) + q.c) return x;
  }
}

void random_multivariate_normal(int n, std::span<const float> h, std::span<const float> d, std::vector<float>& f,
                                bool first, std::vector<float>& x, int& ier) {
  init_err_random();
  ier = 0;
  if (n < 1) {
    fail("Size Of Vector Is Non Positive");
    return;
  }
  const auto packed = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
  if (h.size() < static_cast<std::size_t>(n) || d.size() < packed) {
    fail("Mean Or Covariance Shorter Than The Vector Size");
    return;
  }
  // Packed positions (from 1) of the covariance (i, j), i <= j, and of the
  // factor (i, j), j <= i; the one place where they become C++ indices.
  const auto cov = [&](int i, int j) { return d[static_cast<std::size_t>(j * (j - 1) / 2 + i - 1)]; };
  // For n = 3, fac(3, 2) is f[4], after the three elements of column 1 and fac(2, 2); cov(2, 3) is
  // d[4] too, but under the other packing.
  const auto fac = [&](int i, int j) -> float& {
    return f[static_cast<std::size_t>((j - 1) * (2 * n - j) / 2 + i - 1)];
  };
  // A failed factorisation leaves f at full length but unfinished, so the next call must pass
  // first = true. That failure is reported through ier, not through random_error.
  if (first || f.size() < packed) {
    f.assign(packed, 0.0f);
    // A zero pivot is no more positive definite than a negative one: both
    // are reported, and nothing is divided by zero.
    if (cov(1, 1) <= 0.0f) {
      ier = 1;
      return;
    }
    const float f11 = std::sqrt(cov(1, 1));
    fac(1, 1) = f11;
    for (int j = 2; j <= n; ++j) fac(j, 1) = cov(1, j) / f11;
    // Column i needs the finished columns before it. For variances 4 and 5 and covariance 2:
    // fac(1, 1) = 2, fac(2, 1) = 1, and the pivot 5 - 1 = 4 gives fac(2, 2) = 2.
    for (int i = 2; i <= n; ++i) {
      float v = cov(i, i);
      for (int m = 1; m < i; ++m) v -= fac(i, m) * fac(i, m);
      if (v <= 0.0f) {
        ier = 1;
        return;
      }
      v = std::sqrt(v);
      fac(i, i) = v;
      for (int j = i + 1; j <= n; ++j) {
        float w = cov(i, j);
        for (int m = 1; m < i; ++m) w -= fac(i, m) * fac(j, m);
        fac(j, i) = w / v;
      }
    }
  }
  x.assign(h.begin(), h.begin() + n);
  for (int j = 1; j <= n; ++j) {
    const float y = random_normal();
    // One normal deviate per column is spread over the rows from j down, which adds the factor
    // times the vector of deviates to the mean.
    for (int i = j; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] += fac(i, j) * y;
  }
}

// k is checked only during set-up but also enters the rejection step, so with first = false the
// caller must repeat the k of the last set-up.
float random_von_Mises(float k, bool first) {
  init_err_random();
  if (ready_or_first(von_mises.ready, first)) {
    if (k < 0.0f) {
      fail("Error in argument k for random_von_Mises");
      return 0.0f;
    }
    // The limit of 20 intervals means k < 10. For k = 1.2 there are 3.
    const int nk = static_cast<int>(2.0f * k + 1.0f);
    if (nk > von_mises_max_intervals) {
      fail("Error in argument k for random_von_Mises");
      return 0.0f;
    }
    Von_Mises_Setup q;
    q.nk = nk;
    q.theta[0] = 0.0f;
    if (k <= 0.5f) {
      q.p[1] = 1.0f;
      q.theta[1] = pi_v<float>;
    } else {
      float sum = 0.0f;
      for (int j = 1; j <= nk; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        // The bounds are chosen so that k (1 - cos theta) grows by 1 per interval. As j - 1 never
        // exceeds 2k, the argument of acos stays within -1.
        q.theta[jj] = j < nk ? std::acos(1.0f - static_cast<float>(j) / k) : pi_v<float>;
        q.p[jj] = von_mises_integral(q.theta[jj - 1], q.theta[jj], k);
        sum += q.p[jj];
      }
      for (int j = 1; j <= nk; ++j) q.p[static_cast<std::size_t>(j)] /= sum;
    }
    q.ready = true;
    von_mises = q;
  }
  const Von_Mises_Setup& q = von_mises;
  // The interval j by the cumulative probabilities; r becomes the position
  // inside it. A uniform beyond the rounded total falls at the end of the
  // last interval.
  float r = random_uniform();
  int j = q.nk;
  bool found = false;
  for (int i = 1; i <= q.nk; ++i) {
    r -= q.p[static_cast<std::size_t>(i)];
    if (r < 0.0f) {
      j = i;
      found = true;
      break;
    }
  }
  // With probabilities 0.5, 0.3, 0.2 and a uniform of 0.6, r goes 0.1, then -0.2: interval 2,
  // position 0.2 / 0.3.
  r = found ? -r / q.p[static_cast<std::size_t>(j)] : 0.0f;
  const auto jj = static_cast<std::size_t>(j);
  while (true) {
    const float th = q.theta[jj - 1] + r * (q.theta[jj] - q.theta[jj - 1]);
    const float lambda = k - static_cast<float>(j) + 1.0f - k * std::cos(th);
    int count = 1;
    float rlast = lambda;
    float u = random_uniform();
    // Counts a run of non-increasing uniforms starting from lambda, which lies in [0, 1]. The
    // count ends odd with probability exp(-lambda), so the rejection needs no exponential.
    while (u <= rlast) {
      ++count;
      rlast = u;
      u = random_uniform();
    }
    // The uniform that ended the run is uniform above rlast, so rescaled it supplies the sign
    // without another draw: rlast = 0.2 and u = 0.5 give 0.375 - 0.5, hence -th.
    if (count % 2 == 1) return (u - rlast) / (1.0f - rlast) - 0.5f >= 0.0f ? th : -th;
    // A rejected angle is redrawn in the same interval; choosing j again would distort the
    // interval probabilities.
    r = random_uniform();
  }
}

float von_mises_integral(float a, float b, double k) {
  constexpr std::array<double, 3> node = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  constexpr std::array<double, 3> weight = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  // The nodes lie in pairs around the midpoint, so three weights serve six points. With k = 0 the
  // sum is 2 and the result b - a.
  const double xm = 0.5 * (static_cast<double>(a) + static_cast<double>(b));
  const double half = 0.5 * (static_cast<double>(b) - static_cast<double>(a));
  double sum = 0.0;
  for (std::size_t i = 0; i < node.size(); ++i)
    sum += weight[i] * (std::exp(k * std::cos(xm + node[i] * half)) + std::exp(k * std::cos(xm - node[i] * half)));
  return static_cast<float>(half * sum);
}

// ---- Shared with the discrete deviates ------------------------------------------

namespace detail {

float positive_uniform() {
  float u = random_uniform();
  while (u <= 0.0f) u = random_uniform();
  return u;
}

void fail(const char* message) { raise_error(random_error, random_error_message, message); }

float box_muller_normal() {
  // Only the cosine deviate of the pair is formed, so nothing is kept between calls.
  return std::sqrt(-2.0f * std::log(positive_uniform())) * std::cos(2.0f * pi_v<float> * random_uniform());
}

float ratio_of_uniforms_normal() {
  while (true) {
    const float u = random_uniform();
    const float v = 0.8577639f * (2.0f * random_uniform() - 1.0f);
    // Tested after both draws, so every trial uses two uniforms.
    if (u <= 0.0f) continue;
    if (-std::log(u) >= 0.25f * v * v / (u * u)) return v / u;
  }
}

}  // namespace detail

}  // namespace tlvr::random_generators
