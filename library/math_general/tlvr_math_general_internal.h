// Machinery shared by the units of the general numerics module: the
// thresholds of the matrix solvers and the real form of a complex matrix.
#pragma once

#include <complex>
#include <limits>

#include "tlvr_math_general.h"

namespace tlvr::math_general::detail {

// Pivots and row scales of magnitude at most 1.0e-20 (in the precision of
// the decomposition) count as zero in lu_decomp. The inversions and the
// determinants judge a matrix by its scale: with each row scaled to a
// largest element in [1, 2), a pivot of at most relative_pivot_tolerance
// (16 single-precision epsilons) makes it singular.
template <class T>
inline constexpr T lu_tiny_in = static_cast<T>(1.0e-20);
inline constexpr float lu_tiny = lu_tiny_in<float>;
inline constexpr float relative_pivot_tolerance = 16.0f * std::numeric_limits<float>::epsilon();

// Threshold of a negligible Householder scale, transformed diagonal,
// off-diagonal element or rotation radius; iteration limit per eigenvalue.
inline constexpr float eigen_tiny = 1.0e-12f;
inline constexpr int ql_iteration_limit = 40;

// Absolute bound of the singular values in the linear-dependence tests.
inline constexpr double linear_dependence_tolerance = 1.0e-6;

// The 2n x 2n real matrix [Re a, -Im a; Im a, Re a] of a(1:n, 1:n): it maps
// (Re x, Im x) to (Re a x, Im a x), so each complex eigenvector or pivot of a
// appears twice in it.
Matrix<float> complex_real_form(const Matrix<std::complex<float>>& a, int n);

}  // namespace tlvr::math_general::detail
