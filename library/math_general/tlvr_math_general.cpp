// General numerics: module state, degree trigonometry, integer and tolerant
// scalar helpers, vector and matrix helpers.
#include "tlvr_math_general.h"

#include <cmath>    // acos, atan, cos, round, trunc, sqrt
#include <cstdint>  // int64_t: integer products and magnitudes without overflow
#include <limits>
#include <numbers>  // pi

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
  constexpr double half_pi = std::numbers::pi / 2.0;
  const double ax = std::abs(x);
  const double ay = std::abs(y);
  double magnitude = half_pi;
  if (ax < rtan_dead_zone) {
    if (ay < rtan_dead_zone) return false;
  } else {
    magnitude = ax > ay ? std::atan(ay / ax) : half_pi - std::atan(ax / ay);
    if (x < 0.0) magnitude = std::numbers::pi - magnitude;
  }
  angle = y < 0.0 ? -magnitude : magnitude;
  return true;
}

// The same in single: the ratios and arc tangents in double, the rest in
// single.
bool rtan_radians_sp(float y, float x, float& angle) {
  constexpr float half_pi = 1.5707964f;
  constexpr float pi = 3.1415927f;
  const float ax = std::abs(x);
  const float ay = std::abs(y);
  float magnitude = half_pi;
  if (static_cast<double>(ax) < rtan_dead_zone) {
    if (static_cast<double>(ay) < rtan_dead_zone) return false;
  } else {
    const double dx = ax;
    const double dy = ay;
    magnitude = ax > ay ? static_cast<float>(std::atan(dy / dx)) : half_pi - static_cast<float>(std::atan(dx / dy));
    if (x < 0.0f) magnitude = pi - magnitude;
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
  if (rtan_radians_dp(y, x, angle)) angle *= 57.29577951308232;
}

void rtan_sp(float y, float x, float& angle) {
  angle = 0.0f;
  rtan_radians_sp(y, x, angle);
}

void rtan_sp(float y, float x, float& angle, std::string_view /*deg*/) {
  angle = 0.0f;
  if (rtan_radians_sp(y, x, angle)) angle *= 57.29578f;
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

// ---- Vectors of reals -------------------------------------------------------

namespace {

// The one-pass scaled norm behind both members of euclidean_norm.
template <class T>
T scaled_euclidean_norm(int n, std::span<const T> x) {
  const int m = std::min(n, static_cast<int>(x.size()));
  if (m <= 0) return T(0);
  // Squares of components between rdwarf and agiant neither overflow nor
  // underflow; the large and small ones are summed scaled by their maximum.
  constexpr T rdwarf = std::is_same_v<T, float> ? T(3.834e-20f) : T(3.834e-20);
  constexpr T rgiant = std::is_same_v<T, float> ? T(1.304e19f) : T(1.304e19);
  const T agiant = rgiant / static_cast<T>(m);
  T s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  for (int i = 0; i < m; ++i) {
    const T xabs = std::abs(x[static_cast<std::size_t>(i)]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs <= rdwarf) {
      if (xabs > x3max) {
        const T r = x3max / xabs;
        s3 = T(1) + s3 * r * r;
        x3max = xabs;
      } else if (xabs != T(0)) {
        const T r = xabs / x3max;
        s3 += r * r;
      }
    } else {  // large, or NaN, which then carries through to the result
      if (xabs > x1max) {
        const T r = x1max / xabs;
        s1 = T(1) + s1 * r * r;
        x1max = xabs;
      } else {
        const T r = xabs / x1max;
        s1 += r * r;
      }
    }
  }
  if (s1 != T(0)) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != T(0)) {
    if (s2 >= x3max) return std::sqrt(s2 * (T(1) + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

}  // namespace

float euclidean_norm(int n, std::span<const float> x) { return scaled_euclidean_norm(n, x); }

double euclidean_norm(int n, std::span<const double> x) { return scaled_euclidean_norm(n, x); }

float modulo_lat(float u) {
  const float t = u + 10.0f;
  float r = t - std::trunc(t);
  // Below -10 the shifted value is still negative: one more lattice step
  // brings it into [0, 1). The rest is then a multiple of the spacing of
  // singles near 10 or beyond, so adding 1 never rounds up to 1.
  if (r < 0.0f) r += 1.0f;
  return r;
}

std::vector<float> modulo_lat(std::span<const float> u) {
  std::vector<float> r(u.size());
  std::transform(u.begin(), u.end(), r.begin(), [](float x) { return modulo_lat(x); });
  return r;
}

// ---- Comparisons of vectors -------------------------------------------------

namespace {

constexpr std::size_t no_component = std::numeric_limits<std::size_t>::max();

// Number of leading elements compared for a request of n.
std::size_t compared_length(int n, std::size_t size_a, std::size_t size_b) {
  if (n <= 0) return 0;
  return std::min({static_cast<std::size_t>(n), size_a, size_b});
}

template <class T, class NonNegligible>
std::size_t first_significant(std::span<const T> v, std::size_t n, NonNegligible significant) {
  for (std::size_t i = 0; i < n; ++i)
    if (significant(v[i])) return i;
  return no_component;
}

bool within_epsg(float d) { return d <= epsg; }

}  // namespace

bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n) {
  const std::size_t m = compared_length(n, a.size(), b.size());
  const auto significant = [](std::complex<float> z) { return std::abs(z) > epsg; };
  const std::size_t ka = first_significant(a, m, significant);
  if (ka != first_significant(b, m, significant)) return false;
  if (ka == no_component) return true;
  const std::complex<double> quotient = std::complex<double>{a[ka]} / std::complex<double>{b[ka]};
  const std::complex<float> ratio{quotient};
  for (std::size_t i = 0; i < m; ++i)
    if (!within_epsg(std::abs(a[i] - ratio * b[i]))) return false;
  return true;
}

bool co_linear_i(std::span<const int> a, std::span<const int> b, int n) {
  const std::size_t m = compared_length(n, a.size(), b.size());
  const auto significant = [](int v) { return v != 0; };
  const std::size_t ka = first_significant(a, m, significant);
  if (ka != first_significant(b, m, significant)) return false;
  if (ka == no_component) return true;
  const float ratio = static_cast<float>(a[ka]) / static_cast<float>(b[ka]);
  for (std::size_t i = 0; i < m; ++i)
    if (!within_epsg(std::abs(static_cast<float>(a[i]) - ratio * static_cast<float>(b[i])))) return false;
  return true;
}

bool co_linear_r(std::span<const float> a, std::span<const float> b, int n) {
  const std::size_t m = compared_length(n, a.size(), b.size());
  const auto significant = [](float v) { return std::abs(v) > epsg; };
  const std::size_t ka = first_significant(a, m, significant);
  if (ka != first_significant(b, m, significant)) return false;
  if (ka == no_component) return true;
  const float ratio = a[ka] / b[ka];
  for (std::size_t i = 0; i < m; ++i)
    if (!within_epsg(std::abs(a[i] - ratio * b[i]))) return false;
  return true;
}

bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n) {
  const std::size_t m = compared_length(n, a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(m), b.begin());
}

bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n) {
  const std::size_t m = compared_length(n, a.size(), b.size());
  for (std::size_t i = 0; i < m; ++i)
    if (!within_epsg(std::abs(a[i] - b[i]))) return false;
  return true;
}

// ---- Positions --------------------------------------------------------------

namespace {

// Index from 1 of the first element that `better` prefers to all before it,
// starting from `start`; 1 when none is.
template <class T, class Better>
int extreme_location(std::span<const T> arr, T start, Better better) {
  int location = 1;
  T best = start;
  for (std::size_t i = 0; i < arr.size(); ++i)
    if (better(arr[i], best)) {
      best = arr[i];
      location = one_based(i);
    }
  return location;
}

// Bisection in the increasing table xx(1..n), n >= 1.
template <class T>
int locate_in_table(std::span<const T> xx, int n, T x) {
  const int m = std::min(n, static_cast<int>(xx.size()));
  if (m < 1) return 0;
  if (x <= xx.front()) return 1;
  if (x >= xx[zero_based(m)]) return m;
  int jl = 0;
  int ju = m + 1;
  while (ju - jl > 1) {
    const int jm = (jl + ju) / 2;
    if (xx[zero_based(jm)] < x)
      jl = jm;
    else
      ju = jm;
  }
  return jl;
}

}  // namespace

int imaxloc_i(std::span<const int> arr) {
  return extreme_location(arr, std::numeric_limits<int>::min(), [](int v, int best) { return v > best; });
}

int imaxloc_r(std::span<const float> arr) {
  return extreme_location(arr, -std::numeric_limits<float>::infinity(), [](float v, float best) { return v > best; });
}

int iminloc_i(std::span<const int> arr) {
  return extreme_location(arr, std::numeric_limits<int>::max(), [](int v, int best) { return v < best; });
}

int iminloc_r(std::span<const float> arr) {
  return extreme_location(arr, std::numeric_limits<float>::infinity(), [](float v, float best) { return v < best; });
}

int locate_i(std::span<const int> xx, int n, int x) { return locate_in_table(xx, n, x); }

int locate_r(std::span<const float> xx, int n, float x) { return locate_in_table(xx, n, x); }

// ---- Points on a segment ----------------------------------------------------

void points_in_line2d(const std::array<float, 2>& x1, const std::array<float, 2>& xn, int n, Matrix<float>& xp) {
  if (xp.rows < 2 || xp.cols < n) xp = Matrix<float>(2, n);
  std::fill(xp.data.begin(), xp.data.end(), 0.0f);
  const float dx = xn[0] - x1[0];
  const float dy = xn[1] - x1[1];
  const float d = std::sqrt(dx * dx + dy * dy);
  constexpr float too_close = 1.0e-4f;
  if (n < 2 || d <= too_close) return;
  const auto set_point = [&xp](int k, float x, float y) {
    xp(1, k) = x;
    xp(2, k) = y;
  };
  set_point(1, x1[0], x1[1]);
  if (n > 2) {
    const float segments = static_cast<float>(n - 1);
    if (std::abs(dy) <= too_close) {
      const float step = xn[0] > x1[0] ? std::abs(dx) / segments : -(std::abs(dx) / segments);
      for (int k = 2; k <= n - 1; ++k) set_point(k, xp(1, k - 1) + step, x1[1]);
    } else if (std::abs(dx) <= too_close) {
      const float step = xn[1] > x1[1] ? std::abs(dy) / segments : -(std::abs(dy) / segments);
      for (int k = 2; k <= n - 1; ++k) set_point(k, x1[0], xp(2, k - 1) + step);
    } else {
      // Point k+1 lies on the line y = m x + b at the distance d k/(n-1)
      // from x1: the root of the circle-line equation towards xn.
      const float slope = dy / dx;
      const float b = x1[1] - slope * x1[0];
      const float qa = 1.0f + slope * slope;
      const float qb = 2.0f * ((b - x1[1]) * slope - x1[0]);
      for (int k = 1; k <= n - 2; ++k) {
        const float r = d * static_cast<float>(k) / segments;
        const float qe = x1[0] * x1[0] + (x1[1] - b) * (x1[1] - b) - r * r;
        const float disc = std::sqrt(qb * qb - 4.0f * qa * qe);
        float x = (-qb + disc) / (2.0f * qa);
        if (!(x1[0] <= x && x <= xn[0])) x = (-qb - disc) / (2.0f * qa);
        set_point(k + 1, x, slope * x + b);
      }
    }
  }
  set_point(n, xn[0], xn[1]);
}

// ---- Exchanges --------------------------------------------------------------

void masked_swap_rv(std::span<float> a, std::span<float> b, const std::vector<bool>& mask) {
  const std::size_t n = std::min({a.size(), b.size(), mask.size()});
  for (std::size_t i = 0; i < n; ++i)
    if (mask[i]) std::swap(a[i], b[i]);
}

void masked_swap_rm(Matrix<float>& a, Matrix<float>& b, const Matrix<bool>& mask) {
  const int rows = std::min({a.rows, b.rows, mask.rows});
  const int cols = std::min({a.cols, b.cols, mask.cols});
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      if (mask(i, j)) std::swap(a(i, j), b(i, j));
}

}  // namespace tlvr::math_general
