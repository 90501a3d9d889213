// Eigenvalues and eigenvectors of real symmetric and complex Hermitian
// matrices: Householder reduction to tridiagonal form, QL iteration with
// implicit shifts, and sorting into decreasing order. Single precision.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "tlvr_math_general.h"

namespace tlvr::math_general {

// Matrices are Matrix<T>, numbered (row, column) from 1 and stored by rows;
// only the leading n x n block of a larger matrix takes part. Eigenvectors
// are columns: column k belongs to eigenvalue k.
//
// Threshold of a negligible Householder scale, transformed diagonal,
// off-diagonal element or rotation radius; iteration limit per eigenvalue.
inline constexpr float eigen_tiny = 1.0e-12f;
inline constexpr int ql_iteration_limit = 40;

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
// of the real solver.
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

}  // namespace tlvr::math_general
