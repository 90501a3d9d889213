// General numerics on vectors and matrices: the Euclidean norm in both
// precisions, reduction into the unit cell, tolerant comparisons, positions
// of extremes and in ordered tables, points on a segment and masked
// exchanges.
#include "tlvr_math_general.h"

#include <algorithm>  // min, equal, fill, transform, swap
#include <cmath>      // abs, sqrt, floor
#include <limits>
#include <type_traits>  // is_same_v
#include <vector>

#include "tlvr_one_based.h"

namespace tlvr::math_general {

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
  // The fractional part of a single is itself a single, so u - floor(u) is
  // exact: a value in the interval comes back unchanged and reducing twice
  // gives the first result. Within lattice_snap of a lattice point the
  // result is that point, 0: translations composed in singles (1/3 + 2/3)
  // and tiny negative values (whose u + 1 rounds to 1) land on 0, not just
  // below 1.
  constexpr float lattice_snap = 4.76837158e-7f;  // 2^-21
  const float r = u - std::floor(u);
  return r < lattice_snap || r > 1.0f - lattice_snap ? 0.0f : r;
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
