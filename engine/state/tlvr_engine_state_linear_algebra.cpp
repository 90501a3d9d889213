// The BLAS and LAPACK kernels of a cycle: symmetric rank-k update and
// Cholesky factor, solution and inverse, on one thread.
#include <cstddef>
#include <mutex>  // call_once

#include "tlvr_engine_linear_algebra.h"

// The Fortran entry points (hidden text lengths last) and OpenBLAS's thread
// count.
extern "C" {
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t uplo_length,
            std::size_t trans_length);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_length);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info, std::size_t uplo_length);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_length);
void openblas_set_num_threads(int threads);
// Stops the library's threads (later calls start them again if they need
// them); weak, as a build of the library without threads has none to stop.
__attribute__((weak)) int blas_thread_shutdown_(void);
}

namespace tlvr::engine {

namespace {

// The engine runs one calculation at a time: the library's own threads would
// only contend with the program's and make sums depend on their split.
std::once_flag one_thread;

}  // namespace

void Use_One_Blas_Thread() {
  std::call_once(one_thread, [] {
    openblas_set_num_threads(1);
    if (blas_thread_shutdown_ != nullptr) blas_thread_shutdown_();
  });
}

void Symmetric_Rank_Update(int n, int k, double alpha, const double* A, double* C) {
  if (n < 1 || k < 1) return;
  Use_One_Blas_Thread();
  const double one = 1.0;
  dsyrk_("U", "N", &n, &k, &alpha, A, &n, &one, C, &n, 1, 1);
}

bool Cholesky_Solve_And_Invert(int n, double* A, double* b) {
  if (n < 1) return true;
  Use_One_Blas_Thread();
  int info = 0;
  dpotrf_("U", &n, A, &n, &info, 1);
  if (info != 0) return false;
  const int one = 1;
  dpotrs_("U", &n, &one, A, &n, b, &n, &info, 1);
  if (info != 0) return false;
  dpotri_("U", &n, A, &n, &info, 1);
  return info == 0;
}

}  // namespace tlvr::engine
