// General numerics on scalars: module state, degree trigonometry, the
// four-quadrant angle, integer helpers and the tolerant tests.
#include "tlvr_math_general.h"

#include <algorithm>  // copy, lower_bound, upper_bound, max, min
#include <cmath>    // acos, atan, cos, round, trunc, sqrt
#include <cstdint>  // int64_t: integer products and magnitudes without overflow
#include <limits>

#include "tlvr_error_state.h"

namespace tlvr::math_general {

// ---- Module state -----------------------------------------------------------

void init_err_mathgen() { clear_error(mathgen_error, mathgen_error_message); }

void set_epsg(float value) { epsg = value; }

void set_epsg_default() { epsg = epsg_default; }

// ---- Trigonometry in degrees ------------------------------------------------

double acosd_dp(double x) {
  if (std::abs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
  return std::acos(x) * to_deg;
}

float acosd_sp(float x) {
  if (std::abs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
  return static_cast<float>(static_cast<double>(std::acos(x)) * to_deg);
}

double asind_dp(double x) {
  if (std::abs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
  return std::asin(x) * to_deg;
}

float asind_sp(float x) {
  if (std::abs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
  return static_cast<float>(static_cast<double>(std::asin(x)) * to_deg);
}

double atan2d_dp(double y, double x) { return std::atan2(y, x) * to_deg; }

float atan2d_sp(float y, float x) { return static_cast<float>(static_cast<double>(std::atan2(y, x)) * to_deg); }

double atand_dp(double x) { return std::atan(x) * to_deg; }

float atand_sp(float x) { return static_cast<float>(static_cast<double>(std::atan(x)) * to_deg); }

double cosd_dp(double a) { return std::cos(a * to_rad); }

float cosd_sp(float a) { return static_cast<float>(std::cos(static_cast<double>(a) * to_rad)); }

double sind_dp(double a) { return std::sin(a * to_rad); }

float sind_sp(float a) { return static_cast<float>(std::sin(static_cast<double>(a) * to_rad)); }

double tand_dp(double a) { return std::tan(a * to_rad); }

float tand_sp(float a) { return static_cast<float>(std::tan(static_cast<double>(a) * to_rad)); }

// ---- Four-quadrant angle ----------------------------------------------------

namespace {

// Both coordinates below this bound put the point in the dead zone. The bound
// is the single 1.0e-5, compared in double.
constexpr double rtan_dead_zone = static_cast<double>(1.0e-5f);

// Angle in radians of (x, y); false inside the dead zone.
bool rtan_radians_dp(double y, double x, double& angle) {
  constexpr double half_pi = pi / 2.0;
  const double ax = std::abs(x);
  const double ay = std::abs(y);
  double magnitude = half_pi;
  if (ax < rtan_dead_zone) {
    if (ay < rtan_dead_zone) return false;
  } else {
    magnitude = ax > ay ? std::atan(ay / ax) : half_pi - std::atan(ax / ay);
    if (x < 0.0) magnitude = pi - magnitude;
  }
  angle = y < 0.0 ? -magnitude : magnitude;
  return true;
}

// The same in single: the ratios and arc tangents in double, the rest in
// single.
bool rtan_radians_sp(float y, float x, float& angle) {
  constexpr float half_pi = pi_v<float> / 2.0f;
  const float ax = std::abs(x);
  const float ay = std::abs(y);
  float magnitude = half_pi;
  if (static_cast<double>(ax) < rtan_dead_zone) {
    if (static_cast<double>(ay) < rtan_dead_zone) return false;
  } else {
    const double dx = ax;
    const double dy = ay;
    magnitude = ax > ay ? static_cast<float>(std::atan(dy / dx)) : half_pi - static_cast<float>(std::atan(dx / dy));
    if (x < 0.0f) magnitude = pi_v<float> - magnitude;
  }
  angle = y < 0.0f ? -magnitude : magnitude;
  return true;
}

}  // namespace

void rtan_dp(double y, double x, double& angle) {
  angle = 0.0;
  rtan_radians_dp(y, x, angle);
}

void rtan_dp(double y, double x, double& angle, std::string_view /*deg*/) {
  angle = 0.0;
  if (rtan_radians_dp(y, x, angle)) angle *= to_deg;
}

void rtan_sp(float y, float x, float& angle) {
  angle = 0.0f;
  rtan_radians_sp(y, x, angle);
}

void rtan_sp(float y, float x, float& angle, std::string_view /*deg*/) {
  angle = 0.0f;
  if (rtan_radians_sp(y, x, angle)) angle *= to_deg_v<float>;
}

// ---- Integer helpers --------------------------------------------------------

namespace {

constexpr int int_max = std::numeric_limits<int>::max();

// A non-negative 64-bit result narrowed to 32 bits, saturating at the top.
int saturated(std::int64_t value) { return value > int_max ? int_max : static_cast<int>(value); }

std::int64_t magnitude(int v) { return v < 0 ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v); }

std::int64_t gcd_of_magnitudes(std::int64_t u, std::int64_t v) {
  while (v != 0) {
    const std::int64_t r = u % v;
    u = v;
    v = r;
  }
  return u;
}

// The largest magnitude of the components; 0 for an empty vector.
std::int64_t largest_magnitude(std::span<const int> v) {
  std::int64_t m = 0;
  for (int x : v) m = std::max(m, magnitude(x));
  return m;
}

bool divides_every(int p, std::span<const int> v) {
  for (int x : v)
    if (x % p != 0) return false;
  return true;
}

}  // namespace

int factorial(int n) {
  constexpr int largest_exact = 12;
  if (n > largest_exact || n < -largest_exact) return int_max;
  int f = 1;
  for (int k = 2; k <= std::abs(n); ++k) f *= k;
  return f;
}

int pgcd(int a, int b) { return saturated(gcd_of_magnitudes(magnitude(a), magnitude(b))); }

int ppcm(int a, int b) {
  const int u = std::max(a, b);
  const int v = std::min(a, b);
  if (v <= 1) return u;
  // Both are at least 2 here.
  const std::int64_t g = gcd_of_magnitudes(u, v);
  return saturated(static_cast<std::int64_t>(u) / g * v);
}

bool co_prime(std::span<const int> v, std::optional<int> imax) {
  const std::int64_t m = largest_magnitude(v);
  if (m == 0) return false;
  if (m == 1) return true;
  const std::int64_t lim = imax ? *imax : m;
  std::size_t k = prime_table.size();
  if (lim <= prime_table.back()) {
    // Index (from 1) of the first prime not smaller than lim; 1 when lim <= 2.
    const auto first = std::lower_bound(prime_table.begin(), prime_table.end(), lim);
    k = static_cast<std::size_t>(first - prime_table.begin()) + 1;
  }
  for (std::size_t i = 0; i < k; ++i)
    if (divides_every(prime_table[i], v)) return false;
  return true;
}

void co_prime_vector(std::span<const int> v, std::span<int> cp, int& f) {
  const std::size_t n = std::min(v.size(), cp.size());
  const std::span<const int> given = v.first(n);
  const std::span<int> reduced = cp.first(n);
  std::copy(given.begin(), given.end(), reduced.begin());
  f = 1;
  const std::int64_t m = largest_magnitude(given);
  if (m <= 1) return;
  // Primes up to the first one greater than m; none when m >= 7919.
  const auto beyond = std::upper_bound(prime_table.begin(), prime_table.end(), m);
  if (beyond == prime_table.end()) return;
  int factor = 1;
  for (auto p = prime_table.begin(); p <= beyond; ++p) {
    // A non-zero component shrinks on every division, so each loop ends.
    while (divides_every(*p, reduced)) {
      for (int& x : reduced) x /= *p;
      factor *= *p;
    }
  }
  f = factor;
}

void co_prime_vector(std::span<const int> v, std::span<int> cp) {
  int f = 1;
  co_prime_vector(v, cp, f);
}

// ---- Tolerant tests ---------------------------------------------------------

bool negligiblec(std::complex<float> z) {
  const double re = z.real();
  const double im = z.imag();
  return static_cast<float>(std::sqrt(re * re + im * im)) <= epsg;
}

bool negligibler(float x) { return std::abs(x) <= epsg; }

bool zbelongn(float x) {
  // From 2^23 on every single is an integer (and may not fit a 32-bit one).
  constexpr float integral_from = 8388608.0f;
  if (!std::isfinite(x)) return false;
  if (std::abs(x) >= integral_from) return true;
  const float nearest = std::round(x);  // halves away from zero, as nint
  return std::abs(nearest - x) <= epsg;
}

bool zbelongv(std::span<const float> v) {
  for (float x : v)
    if (!zbelongn(x)) return false;
  return true;
}

}  // namespace tlvr::math_general
