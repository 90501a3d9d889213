// Independent checks of the dense linear algebra: products and residuals
// formed in double whatever the precision under test, and matrices whose
// properties are known in closed form.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "tlvr_math_general.h"

namespace matrix_checks {

using tlvr::math_general::Matrix;

// Matrix from rows written out in the test.
template <class T>
Matrix<T> from_rows(std::initializer_list<std::initializer_list<T>> rows) {
  const int r = static_cast<int>(rows.size());
  const int c = r == 0 ? 0 : static_cast<int>(rows.begin()->size());
  Matrix<T> m(r, c);
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (const T& v : row) m(i, j++) = v;
    ++i;
  }
  return m;
}

template <class T>
Matrix<T> identity(int n) {
  Matrix<T> m(n, n);
  for (int i = 1; i <= n; ++i) m(i, i) = T(1);
  return m;
}

// The n x n Hilbert matrix 1/(i+j-1).
template <class T>
Matrix<T> hilbert(int n) {
  Matrix<T> m(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = T(1) / T(i + j - 1);
  return m;
}

inline double binomial(int n, int k) {
  if (k < 0 || k > n) return 0.0;
  double r = 1.0;
  for (int t = 1; t <= k; ++t) r = r * (n - k + t) / t;
  return r;
}

// The exact inverse of the Hilbert matrix, an integer matrix:
// (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2.
inline Matrix<double> hilbert_inverse(int n) {
  Matrix<double> m(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double c = binomial(i + j - 2, i - 1);
      m(i, j) = ((i + j) % 2 == 0 ? 1.0 : -1.0) * (i + j - 1) * binomial(n + i - 1, n - j) *
                binomial(n + j - 1, n - i) * c * c;
    }
  return m;
}

inline double magnitude(double x) { return std::abs(x); }
inline double magnitude(std::complex<double> x) { return std::abs(x); }

template <class T>
auto widen(T x) {
  if constexpr (std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>)
    return std::complex<double>(x);
  else
    return static_cast<double>(x);
}

// The product a b in double (or complex double when either is complex).
template <class A, class B>
auto product(const Matrix<A>& a, const Matrix<B>& b) {
  using W = decltype(widen(A{}) * widen(B{}));
  Matrix<W> r(a.rows, b.cols);
  for (int i = 1; i <= a.rows; ++i)
    for (int j = 1; j <= b.cols; ++j) {
      W s{};
      for (int k = 1; k <= a.cols; ++k) s += W(widen(a(i, k))) * W(widen(b(k, j)));
      r(i, j) = s;
    }
  return r;
}

// Largest element of |a - b| over the common shape (a and b of any element
// types that widen to double or complex double).
template <class A, class B>
double max_difference(const Matrix<A>& a, const Matrix<B>& b) {
  double worst = (a.rows == b.rows && a.cols == b.cols) ? 0.0 : INFINITY;
  for (int i = 1; i <= std::min(a.rows, b.rows); ++i)
    for (int j = 1; j <= std::min(a.cols, b.cols); ++j)
      worst = std::max(worst, magnitude(widen(a(i, j)) - widen(b(i, j))));
  return worst;
}

// Largest element of |a|.
template <class T>
double max_element(const Matrix<T>& a) {
  double worst = 0.0;
  for (const T& v : a.data) worst = std::max(worst, magnitude(widen(v)));
  return worst;
}

// Largest |Q^H Q - I| over the first k columns of q.
template <class T>
double orthogonality_defect(const Matrix<T>& q, int k) {
  double worst = 0.0;
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= k; ++b) {
      decltype(widen(T{})) s{};
      for (int r = 1; r <= q.rows; ++r) {
        auto x = widen(q(r, a));
        if constexpr (std::is_same_v<decltype(x), std::complex<double>>) x = std::conj(x);
        s += x * widen(q(r, b));
      }
      worst = std::max(worst, magnitude(s - decltype(s)(a == b ? 1.0 : 0.0)));
    }
  return worst;
}

// Largest |A v_k - lambda_k v_k| over the columns k of v, in double.
template <class T>
double eigen_residual(const Matrix<T>& a, const std::vector<float>& lambda, const Matrix<T>& v) {
  const auto av = product(a, v);
  double worst = 0.0;
  for (int k = 1; k <= v.cols; ++k)
    for (int i = 1; i <= v.rows; ++i)
      worst = std::max(worst, magnitude(av(i, k) - widen(v(i, k)) *
                                                       static_cast<double>(lambda[static_cast<std::size_t>(k - 1)])));
  return worst;
}

}  // namespace matrix_checks
