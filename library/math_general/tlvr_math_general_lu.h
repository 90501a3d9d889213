// LU decomposition with partial pivoting, forward and back substitution,
// determinants of real and complex matrices, and matrix inversion, all in
// single precision.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "tlvr_math_general.h"

namespace tlvr::math_general {

// Matrices are Matrix<T>: numbered (row, column) from 1, stored by rows. The
// routines work on the leading n x n block of a matrix that may be larger.
//
// Pivots and row scales of magnitude at most lu_tiny count as zero; a
// determinant of magnitude at most singular_determinant makes invert_matrix
// report a singular matrix.
inline constexpr float lu_tiny = 1.0e-20f;
inline constexpr float singular_determinant = 1.0e-36f;

// LU factors of a, in place (n = rows of a; a needs at least n columns): the
// strict lower triangle holds the multipliers of L (unit diagonal not stored),
// the upper triangle with the diagonal holds U, both of the row-exchanged
// matrix. d is +1 after an even number of exchanges, -1 after an odd one.
// indx(j) (numbered from 1) is the row exchanged with row j at step j: a
// sequence of exchanges, not a permutation table; steps that were not reached
// hold j itself. singular is set for a row whose largest element is
// negligible (a is then unchanged) or for a negligible pivot (that pivot
// becomes 1.0e-20 and the factors stop there). A matrix with fewer columns
// than rows is refused through the module error state.
void lu_decomp(Matrix<float>& a, float& d, bool& singular);
void lu_decomp(Matrix<float>& a, float& d, bool& singular, std::vector<int>& indx);

// b := the solution x of A x = b, given the LU factors of A and their indx
// from lu_decomp (n = rows of a). The factors must come from a non-singular
// decomposition; the diagonal is not tested. Exchanges outside 1..n or a b
// shorter than n are refused through the module error state, b unchanged.
void lu_backsub(const Matrix<float>& a, std::span<const int> indx, std::span<float> b);

// det := the determinant of a(1:n, 1:n), 0 when it is singular; a unchanged.
void determinant_r(const Matrix<float>& a, int n, float& det);

// det := the determinant of the 2n x 2n real form [Re a, -Im a; Im a, Re a]
// of a(1:n, 1:n), which is the squared modulus of the complex determinant;
// 0 when singular.
void determinant_c(const Matrix<std::complex<float>>& a, int n, float& det);

inline void determinant(const Matrix<float>& a, int n, float& det) { determinant_r(a, n, det); }

// The 2n x 2n real matrix [Re a, -Im a; Im a, Re a] of a(1:n, 1:n): it maps
// (Re x, Im x) to (Re a x, Im a x), so each complex eigenvector or pivot of a
// appears twice in it.
Matrix<float> complex_real_form(const Matrix<std::complex<float>>& a, int n);
inline void determinant(const Matrix<std::complex<float>>& a, int n, float& det) { determinant_c(a, n, det); }

// b := the n x n inverse of a (n = rows of a) through its LU factors. When a
// is singular (negligible row, negligible pivot, or determinant of magnitude
// at most 1.0e-36) singular is set and b is the n x n zero matrix. perm
// receives the row exchanges of the decomposition, also when singular.
void invert_matrix(const Matrix<float>& a, Matrix<float>& b, bool& singular);
void invert_matrix(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>& perm);

// a(1:n, 1:n) := its inverse, by Gauss-Jordan elimination with full pivoting.
// When no pivot larger than 1.0e-20 in magnitude is left the matrix is
// singular: the module error state is set and a is left unchanged.
void matinv(Matrix<float>& a, int n);

}  // namespace tlvr::math_general
