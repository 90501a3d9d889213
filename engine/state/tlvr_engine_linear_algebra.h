// The two dense kernels of a least-squares cycle, by the BLAS and LAPACK of
// the system (OpenBLAS, one thread): the symmetric rank-k update that adds a
// block of derivative rows to the normal matrix, and the Cholesky factor,
// solution and inverse of a positive definite normal matrix. Matrices are
// column-major in double with leading dimension n; only the upper triangle
// is read or written.
#pragma once

namespace tlvr::engine {

// C(0..n-1, 0..n-1) += alpha A A' on the upper triangle, A of n rows and k
// columns (column j, one point's n derivatives, at A + j n).
void Symmetric_Rank_Update(int n, int k, double alpha, const double* A, double* C);

// For a symmetric positive definite A of order n (upper triangle): b(0..n-1)
// becomes A^-1 b and the upper triangle of A becomes that of A^-1; true.
// False when A is not positive definite, with A and b spoilt.
bool Cholesky_Solve_And_Invert(int n, double* A, double* b);

// Puts the BLAS on the calling thread for good, once: its own threads,
// which it starts when the program loads and which spin for a while
// waiting for work, are stopped, so that they do not take the cores from
// the run's threads. The kernels above call it too.
void Use_One_Blas_Thread();

}  // namespace tlvr::engine
