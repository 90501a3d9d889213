// Machinery shared by the units of the general numerics module: the
// thresholds of the matrix solvers and the real form of a complex matrix.
#pragma once

#include <algorithm>  // max
#include <cmath>      // abs, ilogb, scalbn, isfinite
#include <complex>
#include <limits>
#include <span>

#include "tlvr_math_general.h"

namespace tlvr::math_general::detail {

// Every elimination judges a pivot against the largest element of its row:
// with that element in [1, 2) (the row scaled by a power of two), a pivot of
// at most relative_pivot_tolerance_in<T> (16 epsilons of the precision of
// the elimination) makes the matrix singular, so the verdict is the same at
// every scale. lu_decomp leaves lu_tiny_in<T> in place of the pivot that
// stopped it.
template <class T>
inline constexpr T relative_pivot_tolerance_in = T{16} * std::numeric_limits<T>::epsilon();
inline constexpr float relative_pivot_tolerance = relative_pivot_tolerance_in<float>;
template <class T>
inline constexpr T lu_tiny_in = static_cast<T>(1.0e-20);

// w divided by the power of two at or below its largest element (exact), so
// that a reduction and an iteration work on numbers near 1 whatever the
// scale of the matrix: at 1e-30 their products would fall among the
// subnormal numbers and lose digits, at 1e20 (single) or 1e155 (double)
// their squares would overflow. Returns that power's exponent; a zero or
// non-finite matrix is left as it is (0).
template <class T>
int scale_to_unit(Matrix<T>& w) {
  T big = T(0);
  for (const T x : w.data) big = std::max(big, std::abs(x));
  if (!(big > T(0)) || !std::isfinite(big)) return 0;
  const int e = std::ilogb(big);
  for (T& x : w.data) x = std::scalbn(x, -e);
  return e;
}

// The values of the scaled matrix back at its scale.
template <class T>
void scale_back(std::span<T> values, int e) {
  for (T& x : values) x = std::scalbn(x, e);
}

// Iteration limit per eigenvalue of the QL iteration.
inline constexpr int ql_iteration_limit = 40;

// Bound of the singular values in the linear-dependence tests, relative to
// the largest singular value of the set.
inline constexpr double linear_dependence_tolerance = 1.0e-6;

// The 2n x 2n real matrix [Re a, -Im a; Im a, Re a] of a(1:n, 1:n): it maps
// (Re x, Im x) to (Re a x, Im a x), so each complex eigenvector or pivot of a
// appears twice in it.
Matrix<float> complex_real_form(const Matrix<std::complex<float>>& a, int n);

}  // namespace tlvr::math_general::detail
