// Singular-value decomposition a = U diag(w) V^T of a real m x n matrix in
// double and single precision, with the overflow-safe hypotenuse and the outer
// product that it uses.
#pragma once

#include <span>

#include "tlvr_math_general.h"

namespace tlvr::math_general {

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

}  // namespace tlvr::math_general
