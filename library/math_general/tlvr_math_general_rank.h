// Numerical rank of a real matrix and the test whether a vector together with
// the rows or columns of a matrix forms a linearly dependent set.
#pragma once

#include <complex>
#include <span>

#include "tlvr_math_general.h"

namespace tlvr::math_general {

// Absolute bound of the singular values in the linear-dependence tests.
inline constexpr double linear_dependence_tolerance = 1.0e-6;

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
void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dep);
void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dep);

}  // namespace tlvr::math_general
