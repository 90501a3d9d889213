// General numerics shared by the whole library: the module's tolerance and
// error state, degree trigonometry, integer and tolerant scalar helpers, and
// small vector and matrix routines.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>  // sqrt
#include <complex>
#include <concepts>
#include <cstddef>
#include <numbers>  // pi and the degree factors
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tlvr_one_based.h"

namespace tlvr::math_general {

// ---- Module state -----------------------------------------------------------

// Tolerance of the equality, co-linearity, negligibility and integrality
// tests. A difference equal to epsg counts as negligible (tests are "<=").
// Global to the program: a caller that widens it restores it afterwards with
// set_epsg_default().
inline constexpr float epsg_default = 1.0e-5f;
inline float epsg = epsg_default;

// Error state of the module: set by a failing routine together with its
// message (at most 150 characters; trailing blanks carry no meaning), tested
// by the caller after the call.
inline bool mathgen_error = false;
inline std::string mathgen_error_message;

// The first 1000 primes, 2, 3, 5, ..., 7919, in increasing order.
inline constexpr int prime_table_size = 1000;
extern const std::array<int, prime_table_size> prime_table;

// Clears the error flag and message.
void init_err_mathgen();

// epsg := value.
void set_epsg(float value);

// epsg := 1.0e-5.
void set_epsg_default();

// ---- Matrices ---------------------------------------------------------------

// A dense matrix numbered (row, column) from 1, stored by rows.
template <class T>
struct Matrix {
  int rows = 0;
  int cols = 0;
  std::vector<T> data;

  Matrix() = default;
  Matrix(int n_rows, int n_cols, T value = T{})
      : rows(std::max(n_rows, 0)),
        cols(std::max(n_cols, 0)),
        data(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value) {}

  typename std::vector<T>::reference operator()(int i, int j) { return data[offset(i, j)]; }
  typename std::vector<T>::const_reference operator()(int i, int j) const { return data[offset(i, j)]; }

 private:
  std::size_t offset(int i, int j) const {
    return zero_based(i) * static_cast<std::size_t>(cols) + zero_based(j);
  }
};

// The matrix routines accept a Matrix or a fixed-size std::array of rows
// (rows of a 3x3 rotation, for instance); these adapters give both the same
// face. Indices are numbered from 1.
template <class T>
int rows_of(const Matrix<T>& m) { return m.rows; }
template <class T>
int cols_of(const Matrix<T>& m) { return m.cols; }
template <class T>
decltype(auto) element_of(const Matrix<T>& m, int i, int j) { return m(i, j); }
template <class T>
decltype(auto) element_of(Matrix<T>& m, int i, int j) { return m(i, j); }

template <class T, std::size_t C, std::size_t R>
int rows_of(const std::array<std::array<T, C>, R>&) { return static_cast<int>(R); }
template <class T, std::size_t C, std::size_t R>
int cols_of(const std::array<std::array<T, C>, R>&) { return static_cast<int>(C); }
template <class T, std::size_t C, std::size_t R>
const T& element_of(const std::array<std::array<T, C>, R>& m, int i, int j) {
  return m[zero_based(i)][zero_based(j)];
}
template <class T, std::size_t C, std::size_t R>
T& element_of(std::array<std::array<T, C>, R>& m, int i, int j) {
  return m[zero_based(i)][zero_based(j)];
}

template <class M>
using matrix_element_t =
    std::remove_cvref_t<decltype(element_of(std::declval<const M&>(), 1, 1))>;

// A matrix type of the adapters above whose elements are of type T.
template <class M, class T>
concept MatrixOf = requires(const M& m) {
  { rows_of(m) } -> std::convertible_to<int>;
  { cols_of(m) } -> std::convertible_to<int>;
  { element_of(m, 1, 1) } -> std::convertible_to<T>;
} && std::same_as<matrix_element_t<M>, T>;

// ---- Trigonometry in degrees ------------------------------------------------
// The single members of cos, sin and tan evaluate in double and round the
// result; the single inverse functions evaluate in single and convert to
// degrees in double. acosd and asind clamp arguments beyond +-1 to the end of
// their range on the side of the argument's sign.

// The circle constants of the whole library, each the nearest value of its
// precision (worked out in long double, then rounded once): pi_v<float> is the
// single-precision pi, eight_pi2 converts U to B.
template <std::floating_point T>
inline constexpr T pi_v = std::numbers::pi_v<T>;
template <std::floating_point T>
inline constexpr T to_deg_v = static_cast<T>(180.0L / std::numbers::pi_v<long double>);
template <std::floating_point T>
inline constexpr T to_rad_v = static_cast<T>(std::numbers::pi_v<long double> / 180.0L);
template <std::floating_point T>
inline constexpr T eight_pi2_v =
    static_cast<T>(8.0L * std::numbers::pi_v<long double> * std::numbers::pi_v<long double>);

inline constexpr double pi = pi_v<double>;
inline constexpr double to_deg = to_deg_v<double>;
inline constexpr double to_rad = to_rad_v<double>;
inline constexpr double eight_pi2 = eight_pi2_v<double>;

double acosd_dp(double x);
float acosd_sp(float x);
double asind_dp(double x);
float asind_sp(float x);
double atan2d_dp(double y, double x);
float atan2d_sp(float y, float x);
double atand_dp(double x);
float atand_sp(float x);
double cosd_dp(double a);
float cosd_sp(float a);
double sind_dp(double a);
float sind_sp(float a);
double tand_dp(double a);
float tand_sp(float a);

inline double acosd(double x) { return acosd_dp(x); }
inline float acosd(float x) { return acosd_sp(x); }
inline double asind(double x) { return asind_dp(x); }
inline float asind(float x) { return asind_sp(x); }
inline double atan2d(double y, double x) { return atan2d_dp(y, x); }
inline float atan2d(float y, float x) { return atan2d_sp(y, x); }
inline double atand(double x) { return atand_dp(x); }
inline float atand(float x) { return atand_sp(x); }
inline double cosd(double a) { return cosd_dp(a); }
inline float cosd(float a) { return cosd_sp(a); }
inline double sind(double a) { return sind_dp(a); }
inline float sind(float a) { return sind_sp(a); }
inline double tand(double a) { return tand_dp(a); }
inline float tand(float a) { return tand_sp(a); }

// Angle of the point (x, y), in radians; 0 inside the dead zone where both
// abs(x) and abs(y) are below 1.0e-5. The overloads with a fourth argument
// return degrees; only its presence matters, never its text.
void rtan_dp(double y, double x, double& angle);
void rtan_dp(double y, double x, double& angle, std::string_view deg);
void rtan_sp(float y, float x, float& angle);
void rtan_sp(float y, float x, float& angle, std::string_view deg);

// ---- Integer helpers --------------------------------------------------------

// n! of abs(n), exact for abs(n) <= 12. Larger factorials do not fit a 32-bit
// integer: the result is then 2147483647, which is no factorial, so that a
// caller can tell it apart; it never wraps round to a wrong value.
int factorial(int n);

// Greatest common divisor of abs(a) and abs(b); pgcd(a, 0) = abs(a) and
// pgcd(0, 0) = 0. The one divisor beyond 32 bits, 2^31, gives 2147483647.
int pgcd(int a, int b);

// Least common multiple of a and b; when the smaller of the two is 1 or less
// the result is the larger. A multiple beyond the 32-bit range gives
// 2147483647.
int ppcm(int a, int b);

// True when no prime of the tested range divides every component of v. The
// range ends at the first prime not smaller than imax (when given) or the
// largest abs(v(i)); all 1000 primes beyond 7919. A zero or empty vector gives
// false.
bool co_prime(std::span<const int> v, std::optional<int> imax = std::nullopt);

// cp := v with every common prime factor divided out, and f := the product
// removed. Vectors whose largest component is 7919 or more come back
// unreduced (f = 1). cp receives the leading min(size) components.
void co_prime_vector(std::span<const int> v, std::span<int> cp);
void co_prime_vector(std::span<const int> v, std::span<int> cp, int& f);

// ---- Tolerant tests (read epsg) ---------------------------------------------

// Modulus of z (formed in double, rounded to single) not greater than epsg.
bool negligiblec(std::complex<float> z);
// abs(x) not greater than epsg.
bool negligibler(float x);
inline bool negligible(std::complex<float> z) { return negligiblec(z); }
inline bool negligible(float x) { return negligibler(x); }

// x lies within epsg of its nearest integer (halves round away from zero).
// Finite values of magnitude 2^23 or more are integers in single precision and
// pass; infinities and NaN fail.
bool zbelongn(float x);
// Every component passes zbelongn; an empty vector passes.
bool zbelongv(std::span<const float> v);
// Every element passes zbelongn.
template <MatrixOf<float> M>
bool zbelongm(const M& a) {
  for (int i = 1; i <= rows_of(a); ++i)
    for (int j = 1; j <= cols_of(a); ++j)
      if (!zbelongn(element_of(a, i, j))) return false;
  return true;
}
inline bool zbelong(float x) { return zbelongn(x); }
inline bool zbelong(std::span<const float> v) { return zbelongv(v); }
template <MatrixOf<float> M>
bool zbelong(const M& a) { return zbelongm(a); }

// ---- Vectors of reals -------------------------------------------------------

// Euclidean norm of x(1..n) (n at most the length of x) in single precision,
// without overflow or destructive underflow; 0 for n <= 0.
float euclidean_norm(int n, std::span<const float> x);

// Each component brought into the unit interval [0, 1), as fractional
// coordinates are brought into the unit cell.
float modulo_lat(float u);
std::vector<float> modulo_lat(std::span<const float> u);
template <std::size_t N>
std::array<float, N> modulo_lat(const std::array<float, N>& u) {
  std::array<float, N> r{};
  for (std::size_t i = 0; i < N; ++i) r[i] = modulo_lat(u[i]);
  return r;
}

// ---- Comparisons of vectors and matrices ------------------------------------
// Each works on the leading n elements (at most the arrays' lengths) and is
// true for n <= 0.

// a and b are parallel within epsg: the first non-negligible components are
// at the same index, and a(i) - ratio b(i) is negligible for every i, ratio
// being the quotient of those components. Two vectors without any
// non-negligible component are parallel.
bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n);
bool co_linear_i(std::span<const int> a, std::span<const int> b, int n);
bool co_linear_r(std::span<const float> a, std::span<const float> b, int n);
inline bool co_linear(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n) {
  return co_linear_c(a, b, n);
}
inline bool co_linear(std::span<const int> a, std::span<const int> b, int n) { return co_linear_i(a, b, n); }
inline bool co_linear(std::span<const float> a, std::span<const float> b, int n) { return co_linear_r(a, b, n); }

bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n);
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n);
inline bool equal_vector(std::span<const int> a, std::span<const int> b, int n) { return equal_vector_i(a, b, n); }
inline bool equal_vector(std::span<const float> a, std::span<const float> b, int n) { return equal_vector_r(a, b, n); }

namespace detail {
// Order of the leading square block of a and b compared for the request n.
template <class MA, class MB>
int common_block(const MA& a, const MB& b, int n) {
  return std::min({n, rows_of(a), cols_of(a), rows_of(b), cols_of(b)});
}
}  // namespace detail

// a(i,j) = b(i,j) for i, j in 1..n.
template <MatrixOf<int> MA, MatrixOf<int> MB>
bool equal_matrix_i(const MA& a, const MB& b, int n) {
  const int m = detail::common_block(a, b, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j)
      if (element_of(a, i, j) != element_of(b, i, j)) return false;
  return true;
}

// abs(a(i,j) - b(i,j)) <= epsg for i, j in 1..n.
template <MatrixOf<float> MA, MatrixOf<float> MB>
bool equal_matrix_r(const MA& a, const MB& b, int n) {
  const int m = detail::common_block(a, b, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      const float d = element_of(a, i, j) - element_of(b, i, j);
      if (!(d <= epsg && -d <= epsg)) return false;
    }
  return true;
}

template <MatrixOf<int> MA, MatrixOf<int> MB>
bool equal_matrix(const MA& a, const MB& b, int n) { return equal_matrix_i(a, b, n); }
template <MatrixOf<float> MA, MatrixOf<float> MB>
bool equal_matrix(const MA& a, const MB& b, int n) { return equal_matrix_r(a, b, n); }

// limits(1,i) <= v(i) <= limits(2,i) for i = 1..n; row 1 of limits holds the
// lower bounds, row 2 the upper ones.
namespace detail {
template <class T, class M>
bool within_limits(int n, const M& limits, std::span<const T> v) {
  const int m = std::min({n, cols_of(limits), static_cast<int>(v.size())});
  if (m > 0 && rows_of(limits) < 2) return false;
  for (int i = 1; i <= m; ++i) {
    const T x = v[zero_based(i)];
    if (!(element_of(limits, 1, i) <= x && x <= element_of(limits, 2, i))) return false;
  }
  return true;
}
}  // namespace detail

template <MatrixOf<int> M>
bool in_limits_int(int n, const M& limits, std::span<const int> v) { return detail::within_limits(n, limits, v); }
template <MatrixOf<double> M>
bool in_limits_dp(int n, const M& limits, std::span<const double> v) { return detail::within_limits(n, limits, v); }
template <MatrixOf<float> M>
bool in_limits_sp(int n, const M& limits, std::span<const float> v) { return detail::within_limits(n, limits, v); }
template <MatrixOf<int> M>
bool in_limits(int n, const M& limits, std::span<const int> v) { return in_limits_int(n, limits, v); }
template <MatrixOf<double> M>
bool in_limits(int n, const M& limits, std::span<const double> v) { return in_limits_dp(n, limits, v); }
template <MatrixOf<float> M>
bool in_limits(int n, const M& limits, std::span<const float> v) { return in_limits_sp(n, limits, v); }

// ---- Positions --------------------------------------------------------------

// Index (from 1) of the largest / smallest element, the first one on ties;
// 1 for an empty vector. NaN elements are never chosen.
int imaxloc_i(std::span<const int> arr);
int imaxloc_r(std::span<const float> arr);
int iminloc_i(std::span<const int> arr);
int iminloc_r(std::span<const float> arr);
inline int imaxloc(std::span<const int> arr) { return imaxloc_i(arr); }
inline int imaxloc(std::span<const float> arr) { return imaxloc_r(arr); }
inline int iminloc(std::span<const int> arr) { return iminloc_i(arr); }
inline int iminloc(std::span<const float> arr) { return iminloc_r(arr); }

// Interval of the increasing table xx(1..n) that holds x: 1 when x <= xx(1),
// n when x >= xx(n), otherwise j with xx(j) < x <= xx(j+1). n is at most the
// table's length; an empty table (n < 1) gives 0, there being no interval.
int locate_i(std::span<const int> xx, int n, int x);
int locate_r(std::span<const float> xx, int n, float x);
inline int locate_ib(std::span<const int> xx, int x) { return locate_i(xx, static_cast<int>(xx.size()), x); }
inline int locate_rb(std::span<const float> xx, float x) { return locate_r(xx, static_cast<int>(xx.size()), x); }
inline int locate(std::span<const int> xx, int n, int x) { return locate_i(xx, n, x); }
inline int locate(std::span<const float> xx, int n, float x) { return locate_r(xx, n, x); }
inline int locate(std::span<const int> xx, int x) { return locate_ib(xx, x); }
inline int locate(std::span<const float> xx, float x) { return locate_rb(xx, x); }

// ---- Triangular parts, traces, norms and scalar products --------------------

namespace detail {
// n x n zero matrix with the lower (or upper) triangle of the leading block
// of a copied in; the block is n x n when a is that large, otherwise the
// largest square that a holds.
template <class M>
Matrix<matrix_element_t<M>> triangular_part(const M& a, int n, bool lower) {
  Matrix<matrix_element_t<M>> r(n, n);
  const int m = std::min({n, rows_of(a), cols_of(a)});
  for (int j = 1; j <= m; ++j) {
    const int first = lower ? j : 1;
    const int last = lower ? m : j;
    for (int i = first; i <= last; ++i) r(i, j) = element_of(a, i, j);
  }
  return r;
}
}  // namespace detail

template <MatrixOf<int> M>
Matrix<int> lower_triangular_i(const M& a, int n) { return detail::triangular_part(a, n, true); }
template <MatrixOf<float> M>
Matrix<float> lower_triangular_r(const M& a, int n) { return detail::triangular_part(a, n, true); }
template <MatrixOf<int> M>
Matrix<int> upper_triangular_i(const M& a, int n) { return detail::triangular_part(a, n, false); }
template <MatrixOf<float> M>
Matrix<float> upper_triangular_r(const M& a, int n) { return detail::triangular_part(a, n, false); }
template <class M>
  requires MatrixOf<M, int> || MatrixOf<M, float>
Matrix<matrix_element_t<M>> lower_triangular(const M& a, int n) { return detail::triangular_part(a, n, true); }
template <class M>
  requires MatrixOf<M, int> || MatrixOf<M, float>
Matrix<matrix_element_t<M>> upper_triangular(const M& a, int n) { return detail::triangular_part(a, n, false); }

// Sum of the diagonal a(i,i), i = 1..min(rows, columns); 0 for an empty matrix.
template <class M>
  requires MatrixOf<M, int> || MatrixOf<M, float> || MatrixOf<M, std::complex<float>>
matrix_element_t<M> trace(const M& a) {
  matrix_element_t<M> s{};
  const int m = std::min(rows_of(a), cols_of(a));
  for (int i = 1; i <= m; ++i) s += element_of(a, i, i);
  return s;
}
template <MatrixOf<int> M>
int trace_i(const M& a) { return trace(a); }
template <MatrixOf<float> M>
float trace_r(const M& a) { return trace(a); }
template <MatrixOf<std::complex<float>> M>
std::complex<float> trace_c(const M& a) { return trace(a); }

// Returned by the norms and scalar products when the metric's shape does not
// agree with the vectors: the smallest normal single.
inline constexpr float metric_shape_mismatch = 1.1754944e-38f;

namespace detail {
// The metric g is square of the vectors' common length.
template <class M>
bool metric_fits(std::size_t x_size, std::size_t y_size, const M& g) {
  const auto n = static_cast<int>(x_size);
  return x_size == y_size && rows_of(g) == n && cols_of(g) == n;
}

// x . (g y) in single precision, the shapes having been checked.
template <class T, class M>
float metric_product(std::span<const T> x, std::span<const T> y, const M& g) {
  const int n = static_cast<int>(x.size());
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float gy = 0.0f;
    for (int j = 1; j <= n; ++j) gy += element_of(g, i, j) * static_cast<float>(y[zero_based(j)]);
    s += static_cast<float>(x[zero_based(i)]) * gy;
  }
  return s;
}
}  // namespace detail

// sqrt(x . (g x)), g being the metric.
template <MatrixOf<float> M>
float norm_i(std::span<const int> x, const M& g) {
  if (!detail::metric_fits(x.size(), x.size(), g)) return metric_shape_mismatch;
  return std::sqrt(detail::metric_product<int>(x, x, g));
}
template <MatrixOf<float> M>
float norm_r(std::span<const float> x, const M& g) {
  if (!detail::metric_fits(x.size(), x.size(), g)) return metric_shape_mismatch;
  return std::sqrt(detail::metric_product<float>(x, x, g));
}
template <MatrixOf<float> M>
float norm(std::span<const int> x, const M& g) { return norm_i(x, g); }
template <MatrixOf<float> M>
float norm(std::span<const float> x, const M& g) { return norm_r(x, g); }

// x . (g y), g being the metric.
template <MatrixOf<float> M>
float scalar_i(std::span<const int> x, std::span<const int> y, const M& g) {
  if (!detail::metric_fits(x.size(), y.size(), g)) return metric_shape_mismatch;
  return detail::metric_product<int>(x, y, g);
}
template <MatrixOf<float> M>
float scalar_r(std::span<const float> x, std::span<const float> y, const M& g) {
  if (!detail::metric_fits(x.size(), y.size(), g)) return metric_shape_mismatch;
  return detail::metric_product<float>(x, y, g);
}
template <MatrixOf<float> M>
float scalar(std::span<const int> x, std::span<const int> y, const M& g) { return scalar_i(x, y, g); }
template <MatrixOf<float> M>
float scalar(std::span<const float> x, std::span<const float> y, const M& g) { return scalar_r(x, y, g); }

// n points evenly spaced from x1 to xn in the columns of xp (2 x n; a smaller
// xp is enlarged). xp is zero when n < 2 or when x1 and xn are within 1e-4.
void points_in_line2d(const std::array<float, 2>& x1, const std::array<float, 2>& xn, int n, Matrix<float>& xp);

// ---- Exchanges --------------------------------------------------------------

inline void swap_i(int& a, int& b) { std::swap(a, b); }
inline void swap_r(float& a, float& b) { std::swap(a, b); }
inline void swap_c(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }

namespace detail {
template <class T>
void swap_elements(std::span<T> a, std::span<T> b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) std::swap(a[i], b[i]);
}
template <class T>
void swap_matrix_elements(Matrix<T>& a, Matrix<T>& b) {
  const int rows = std::min(a.rows, b.rows);
  const int cols = std::min(a.cols, b.cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) std::swap(a(i, j), b(i, j));
}
}  // namespace detail

// Vectors (and matrices) of one length (shape) exchanged element by element;
// of different ones, the common leading part.
inline void swap_iv(std::span<int> a, std::span<int> b) { detail::swap_elements(a, b); }
inline void swap_rv(std::span<float> a, std::span<float> b) { detail::swap_elements(a, b); }
inline void swap_cv(std::span<std::complex<float>> a, std::span<std::complex<float>> b) { detail::swap_elements(a, b); }
inline void swap_im(Matrix<int>& a, Matrix<int>& b) { detail::swap_matrix_elements(a, b); }
inline void swap_rm(Matrix<float>& a, Matrix<float>& b) { detail::swap_matrix_elements(a, b); }
inline void swap_cm(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b) {
  detail::swap_matrix_elements(a, b);
}

inline void swap(int& a, int& b) { swap_i(a, b); }
inline void swap(float& a, float& b) { swap_r(a, b); }
inline void swap(std::complex<float>& a, std::complex<float>& b) { swap_c(a, b); }
inline void swap(std::span<int> a, std::span<int> b) { swap_iv(a, b); }
inline void swap(std::span<float> a, std::span<float> b) { swap_rv(a, b); }
inline void swap(std::span<std::complex<float>> a, std::span<std::complex<float>> b) { swap_cv(a, b); }
inline void swap(Matrix<int>& a, Matrix<int>& b) { swap_im(a, b); }
inline void swap(Matrix<float>& a, Matrix<float>& b) { swap_rm(a, b); }
inline void swap(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b) { swap_cm(a, b); }

// Exchanged only where the mask is true.
inline void masked_swap_r(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}
void masked_swap_rv(std::span<float> a, std::span<float> b, const std::vector<bool>& mask);
void masked_swap_rm(Matrix<float>& a, Matrix<float>& b, const Matrix<bool>& mask);

}  // namespace tlvr::math_general
