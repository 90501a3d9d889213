// One solution of the normal equations of a cycle (mirror, diagonal check,
// factor, solution, inverse, covariance and damping) for P = 100, 500, 1000
// and 1800 refined parameters, beside LAPACK's Cholesky factor, solution and
// inverse of the same matrix in double (one thread) where OpenBLAS is
// installed.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

#if defined(TLVR_BENCH_BLAS)
#include <cblas.h>

extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info);
}
#endif

namespace {

namespace te = tlvr::engine;

// A diagonally dominant symmetric matrix (upper triangle, column-major) and
// a right-hand side: well conditioned at every size.
struct Normal_System {
  std::vector<float> upper, rhs;
  explicit Normal_System(int n)
      : upper(static_cast<std::size_t>(n) * static_cast<std::size_t>(n)), rhs(static_cast<std::size_t>(n)) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i <= j; ++i)
        upper[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n] = i == j ? 2.0f * n : uniform(random);
    for (float& b : rhs) b = uniform(random);
  }
};

void BM_solve_normal_equations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The arrays of another bench run before this one in the process are
  // released first: arrays are allocated once.
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, 10, 1800, 8};
  te::Allocate_Engine_Arrays();
  const Normal_System system(n);
  const std::vector<float>& upper = system.upper;
  const std::vector<float>& rhs = system.rhs;
  std::vector<float> previous(static_cast<std::size_t>(n), 0.0f);
  for (auto _ : state) {
    // The matrix of the cycle, put in place outside the timing: the cycle
    // has it there already.
    state.PauseTiming();
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= j; ++i)
        te::Parameter_Vector.RJAC(i, j) = upper[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n];
      te::Parameter_Vector.VX(j) = rhs[static_cast<std::size_t>(j - 1)];
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(te::Solve_Normal_Equations(n, 2.0f, previous));
    benchmark::ClobberMemory();
  }
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_solve_normal_equations)->Arg(100)->Arg(500)->Arg(1000)->Arg(1800)->Unit(benchmark::kMillisecond);

#if defined(TLVR_BENCH_BLAS)
// LAPACK on the same system: the double copy made from the single-precision
// triangle, factor, solution and inverse, as the engine needs them.
void BM_solve_lapack_cholesky(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const Normal_System system(n);
  std::vector<double> a(system.upper.size()), b(system.rhs.size());
  const int one = 1;
  for (auto _ : state) {
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = system.upper[k];
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = system.rhs[k];
    int info = 0;
    dpotrf_("U", &n, a.data(), &n, &info);
    dpotrs_("U", &n, &one, a.data(), &n, b.data(), &n, &info);
    dpotri_("U", &n, a.data(), &n, &info);
    benchmark::DoNotOptimize(a[0]);
    benchmark::DoNotOptimize(b[0]);
  }
}
BENCHMARK(BM_solve_lapack_cholesky)->Arg(100)->Arg(500)->Arg(1000)->Arg(1800)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
