// General numerics shared by the whole library: the module's tolerance and
// error state, degree trigonometry and the circle constants, integer and
// tolerant scalar helpers (tlvr_math_general.cpp, the prime table in
// tlvr_math_general_primes.cpp); small vector and matrix routines
// (_arrays.cpp); sorting (_sort.cpp), LU decomposition and inverses
// (_lu.cpp), symmetric and Hermitian eigenproblems (_eigen.cpp),
// singular-value decomposition (_svd.cpp), rank and linear dependence
// (_rank.cpp), splines and smoothing (_splines.cpp) and Bessel functions
// (_bessel.cpp).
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

// Euclidean norm of x(1..n) (n at most the length of x) in the precision of
// x, without overflow or destructive underflow; 0 for n <= 0. Both members
// sort the components by the same thresholds, so the double one is the
// single one carried out in double.
float euclidean_norm(int n, std::span<const float> x);
double euclidean_norm(int n, std::span<const double> x);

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

// ---- Sorting ----------------------------------------------------------------
// Index sorts of integer and real keys, a stable sort of positions by integer
// keys, and an in-place sort of blank-padded texts.

// Keys are read from arr(1..n); indx receives n positions (numbered from 1)
// such that arr(indx(1)) <= arr(indx(2)) <= ... <= arr(indx(n)). Equal keys
// keep no particular order. The keys are never changed.
// Both clear the module error state on entry. " NSTACK too small in SORT" is
// reported when more than 25 subarrays would be pending (indx is then a
// permutation of 1..n that is not fully ordered); an n outside 0..size(arr)
// is refused with indx left empty.
void sort_i(std::span<const int> arr, int n, std::vector<int>& indx);
void sort_r(std::span<const float> arr, int n, std::vector<int>& indx);

inline void sort(std::span<const int> arr, int n, std::vector<int>& indx) { sort_i(arr, n, indx); }
inline void sort(std::span<const float> arr, int n, std::vector<int>& indx) { sort_r(arr, n, indx); }

// q(1..n) := the positions p(1..n) (numbered from 1, into id) reordered so that
// id(q(k)) never decreases; equal keys keep their order in p (stable).
// Clears the module error state; an n outside 0..size(p) or a position
// outside id is refused with q untouched.
void in_sort(std::span<const int> id, int n, std::span<const int> p, std::vector<int>& q);

// Sorts the texts into ascending order in place. Texts compare by character
// codes with the shorter one blank-padded, so trailing blanks never matter.
void sort_strings(std::span<std::string> a);

// Rearranges a about the pivot a(1): afterwards every text of a(1..marker-1)
// is not greater than every text of a(marker..). For two or more texts both
// parts are non-empty; marker is numbered from 1.
void partition(std::span<std::string> a, int& marker);

// Comparison of two texts as blank-padded fields: negative, zero or positive
// as a sorts before, equal to or after b.
int blank_padded_compare(std::string_view a, std::string_view b);

// ---- LU decomposition, determinants and inverses ----------------------------
// LU decomposition with partial pivoting, forward and back substitution,
// determinants of real and complex matrices, and matrix inversion, in single
// precision; the decomposition and the substitution also in double precision,
// with the same steps and the same rule. The routines work on the leading n x n block of a matrix that may be
// larger. Every one judges a matrix by its scale: a pivot of at most 16 epsilons (of the precision of the
// elimination) of the largest element of its row, that element taken as the power of two at or below it, is
// singular, at any scale of the matrix or of its rows.

// LU factors of a, in place (n = rows of a; a needs at least n columns): the
// strict lower triangle holds the multipliers of L (unit diagonal not stored),
// the upper triangle with the diagonal holds U, both of the row-exchanged
// matrix. d is +1 after an even number of exchanges, -1 after an odd one.
// indx(j) (numbered from 1) is the row exchanged with row j at step j: a
// sequence of exchanges, not a permutation table; steps that were not reached
// hold j itself. singular is set for a row without a non-zero element (a is
// then unchanged) or for a pivot negligible against its row as above (that
// pivot becomes 1.0e-20 and the factors stop there). A matrix with fewer
// columns than rows is refused through the module error state.
void lu_decomp(Matrix<float>& a, float& d, bool& singular);
void lu_decomp(Matrix<float>& a, float& d, bool& singular, std::vector<int>& indx);
void lu_decomp(Matrix<double>& a, double& d, bool& singular, std::vector<int>& indx);

// b := the solution x of A x = b, given the LU factors of A and their indx
// from lu_decomp (n = rows of a). The factors must come from a non-singular
// decomposition; the diagonal is not tested. Exchanges outside 1..n or a b
// shorter than n are refused through the module error state, b unchanged.
void lu_backsub(const Matrix<float>& a, std::span<const int> indx, std::span<float> b);
void lu_backsub(const Matrix<double>& a, std::span<const int> indx, std::span<double> b);

// det := the determinant of a(1:n, 1:n) (formed in double), 0 when singular; a unchanged; out of range: error state.
void determinant_r(const Matrix<float>& a, int n, float& det);

// det := the determinant of the 2n x 2n real form [Re a, -Im a; Im a, Re a] of a(1:n, 1:n), which is the squared
// modulus of the complex determinant; 0 when singular. A determinant outside the normal single range (infinite, or
// below the smallest normal number) sets the module error state, here and in determinant_r.
void determinant_c(const Matrix<std::complex<float>>& a, int n, float& det);

inline void determinant(const Matrix<float>& a, int n, float& det) { determinant_r(a, n, det); }

inline void determinant(const Matrix<std::complex<float>>& a, int n, float& det) { determinant_c(a, n, det); }

// b := the n x n inverse of a (n = rows of a) through its LU factors. When a
// is singular (a zero row, or a pivot negligible against the scale of its
// row), or its inverse leaves the single range, singular is set and b is the
// n x n zero matrix. perm: the row exchanges, also when singular.
void invert_matrix(const Matrix<float>& a, Matrix<float>& b, bool& singular);
void invert_matrix(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>& perm);

// a(1:n, 1:n) := its inverse, by Gauss-Jordan elimination with full pivoting. When no pivot is left that is more than
// negligible against the scale of the matrix, or the inverse leaves the single range, the module error state is set
// and a is left unchanged.
void matinv(Matrix<float>& a, int n);

// ---- Symmetric and Hermitian eigenproblems ----------------------------------
// Eigenvalues and eigenvectors of real symmetric and complex Hermitian
// matrices: Householder reduction to tridiagonal form, QL iteration with
// implicit shifts, and sorting into decreasing order. Single precision. Only
// the leading n x n block of a larger matrix takes part. Eigenvectors are
// columns: column k belongs to eigenvalue k. Every test of a negligible
// element is relative to the matrix (a zero Householder row, an off-diagonal
// element that adds nothing to its two diagonal neighbours, a zero rotation
// radius) and radii are taken by hypot, and the drivers first divide the
// matrix by the power of two at or below its largest element, so that a
// matrix and any multiple of it, from 1e-30 to 1e30, give the same
// eigenvectors and scaled eigenvalues (bit for bit for powers of two).

// e_val(1..n) := the eigenvalues of a(1:n, 1:n) in decreasing order (e_val is
// enlarged to n when shorter and zeroed over its whole length first); with
// e_vect, its n x n columns receive the matching unit eigenvectors. a is never
// changed. Clears the module error state; a matrix smaller than n x n sets it
// with e_val zero and e_vect untouched; a QL iteration that does not converge
// sets it and the result is returned as far as it got.
void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e_val);
void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e_val, Matrix<float>& e_vect);

// The same for a Hermitian matrix, through the real symmetric 2n x 2n form
// [Re a, -Im a; Im a, Re a]; the phase of each complex eigenvector is that
// of the real solver, and the vectors are orthonormal also where eigenvalues
// lie close together.
void Diagonalize_HERM(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val);
void Diagonalize_HERM(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val,
                      Matrix<std::complex<float>>& e_vect);

// Householder reduction of the symmetric a(1:n, 1:n) to the tridiagonal
// (d, e): d(1..n) the diagonal, e(i) the element (i, i-1) and e(1) = 0. d and
// e are enlarged to n when shorter. tred1 overwrites a; tred2 replaces it by
// the orthogonal matrix of the reduction. An n outside the matrix is refused
// through the module error state.
void tred1(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e);
void tred2(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e);

// QL iteration with implicit shifts on the tridiagonal (d, e) as tred1 and
// tred2 leave it: d(1..n) becomes the eigenvalues (unsorted) and e is
// destroyed. tqli2 applies every rotation to the columns of z as well (all
// rows of z), so that z from tred2 becomes the eigenvectors. Both clear the
// module error state and set it (" Too many iterations in TQLI1" / "...TQLI2")
// for an eigenvalue not converged within 40 iterations, going on with the
// others.
void tqli1(std::span<float> d, std::span<float> e, int n);
void tqli2(std::span<float> d, std::span<float> e, int n, Matrix<float>& z);

// d(1..n) sorted into decreasing order by selection (of equal values the last
// is taken); when io = 1 the columns of v (rows 1..n) follow the values.
// Clears the module error state; an n beyond d, or beyond v when io = 1, is
// refused through it with nothing changed.
void eigsrt(std::span<float> d, Matrix<float>& v, int n, int io);

// ---- Singular-value decomposition -------------------------------------------
// a = U diag(w) V^T of a real m x n matrix in double and single precision,
// with the overflow-safe hypotenuse and the outer product that it uses.

// a (m x n, Matrix<T> numbered (row, column) from 1; m and n from its shape,
// either may be 0) is replaced by U; w (n elements) receives the singular
// values, non-negative and unsorted, and v (n x n) the matrix V, not
// transposed. Column i of U and of V belong to w(i); the columns of V are
// orthonormal, and those of U too when m >= n.
// Clears the module error state. A v that is not n x n or a w without n
// elements is refused before anything is written; a decomposition that does
// not converge within 500 sweeps for some singular value stops there. Both
// set the module error state.
void SVDcmp_dp(Matrix<double>& a, std::span<double> w, Matrix<double>& v);
void SVDcmp_sp(Matrix<float>& a, std::span<float> w, Matrix<float>& v);

inline void SVDcmp(Matrix<double>& a, std::span<double> w, Matrix<double>& v) { SVDcmp_dp(a, w, v); }
inline void SVDcmp(Matrix<float>& a, std::span<float> w, Matrix<float>& v) { SVDcmp_sp(a, w, v); }

// sqrt(p^2 + q^2) without squaring the larger operand.
double pythag_dp(double p, double q);
float pythag_sp(float p, float q);

inline double pythag(double p, double q) { return pythag_dp(p, q); }
inline float pythag(float p, float q) { return pythag_sp(p, q); }

// The size(x) x size(y) matrix r(i, j) = x(i) y(j).
Matrix<double> outerprod_dp(std::span<const double> x, std::span<const double> y);
Matrix<float> outerprod_sp(std::span<const float> x, std::span<const float> y);

inline Matrix<double> outerprod(std::span<const double> x, std::span<const double> y) { return outerprod_dp(x, y); }
inline Matrix<float> outerprod(std::span<const float> x, std::span<const float> y) { return outerprod_sp(x, y); }

// ---- Rank and linear dependence ---------------------------------------------
// Numerical rank of a real matrix and the test whether a vector together with
// the rows or columns of a matrix forms a linearly dependent set (singular
// values up to 1.0e-6 of the largest one count as zero there, so that a set
// and any multiple of it, from 1e-30 to 1e30, get the same verdict).

// r := the number of singular values of a (m x n) greater than tol, an
// absolute bound (a negative tol counts every column). a is not changed;
// r = 0 for a matrix without columns or when the decomposition fails (the
// module error state then holds its message).
void rank_dp(const Matrix<double>& a, double tol, int& r);
void rank_sp(const Matrix<float>& a, float tol, int& r);

inline void rank(const Matrix<double>& a, double tol, int& r) { rank_dp(a, tol, r); }
inline void rank(const Matrix<float>& a, float tol, int& r) { rank_sp(a, tol, r); }

// dep := whether a(1..na) together with the vectors of the leading nb x mb
// block of b is linearly dependent: with the nb rows when na = mb, otherwise
// with the mb columns when na = nb. The complex member decides over the
// complex numbers. Counts that are negative or exceed a or b, and an na that
// matches neither mb nor nb, set the module error state; dep is true after
// every failure. a and b are not changed.
void Linear_DependentC(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b,
                       int nb, int mb, bool& dep);
// The complex test in double precision with a tolerance relative to the
// vectors' norms: every vector of the set is scaled to unit length before the
// singular values are compared with relative_tolerance, so that vectors of
// any magnitude are judged alike (a vector and a multiple of it that carries
// rounding errors of its precision stay dependent).
void Linear_DependentC(std::span<const std::complex<double>> a, int na, const Matrix<std::complex<double>>& b,
                       int nb, int mb, bool& dep, double relative_tolerance);
void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dep);
void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dep);

// ---- Splines and smoothing --------------------------------------------------
// One-dimensional curves: cubic-spline second
// derivatives with chosen, natural or end-interval slopes, interpolation,
// first derivatives of a tabulated curve through its spline, and repeated
// smoothing with a seven-point window. Single precision throughout.
//
// A tabulated curve is x(1..n), y(1..n) with x strictly increasing, element
// i (numbered from 1) at x[i-1]. Every routine works on the leading n
// elements, at most the length of the shortest array it is given.

// An end slope above this value asks for a natural end (zero second
// derivative); 1.0e30 itself is still a slope.
inline constexpr float natural_spline_end = 1.0e30f;

// y2 := second derivatives at the knots of the cubic spline through (x, y)
// with first derivatives yp1 at x(1) and ypn at x(n), or natural ends.
// A single point gives y2(1) = 0.
void spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn, std::span<float> y2);

// d2y := second derivatives of the spline whose end slopes are those of the
// first and the last interval. A single point gives d2y(1) = 0.
void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> d2y);

// y := value at x of the spline (xa, ya, y2a); outside [xa(1), xa(n)] the
// cubic of the end interval is extended. One point gives ya(1), none 0.
void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n, float x,
            float& y);
// The same within [xa(1), xa(n)] for the spline of second_derivative;
// outside them the line through the end knot with the slope of the end
// interval, which the spline has there (the curve goes on without the
// turn an extended cubic takes beyond a few noisy knots).
void splint_lines_outside(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n,
                          float x, float& y);

// d1y := first derivatives at the knots: the difference of the spline's
// values half an interval on either side (the last interval's width at
// x(n)). A single point has slope 0.
void first_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> d2y,
                      std::span<float> d1y);

// niter passes of a seven-point window over y(1..n) in which the point
// itself has weight 0, its neighbours at distance 1, 2 and 3 weights 10, 5
// and 1; near the ends only the neighbours present count, divided by the sum
// of their weights (a lone point is kept). The result replaces y, or goes to
// ys (y unchanged). niter <= 0 changes nothing.
void smoothingvec(std::span<float> y, int n, int niter);
void smoothingvec(std::span<const float> y, int n, int niter, std::span<float> ys);

// ---- Bessel functions of the first kind -------------------------------------
// Cylindrical Bessel functions of integer order, J0, J1 and Jn, of a
// single-precision argument.

// J0(x): rational fit below |x| = 8, amplitude-phase form above.
float bessj0(float x);

// J1(x): rational fit below |x| = 8 (x/2 for the smallest x), amplitude-phase
// form above.
float bessj1(float x);

// Jn(x) for n >= 0: upward recurrence when |x| > n, normalised downward
// recurrence otherwise, and the power series where x^2 < (n + 1) epsilon,
// whose values are tiny or underflow to 0 and where the recurrence would
// overflow. A negative order gives J_-n(x) = (-1)^n J_n(x).
float bessj(int n, float x);

}  // namespace tlvr::math_general
