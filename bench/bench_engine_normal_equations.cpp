// One solution of the normal equations of a cycle (mirror, diagonal check,
// double-precision Gauss-Jordan inversion, covariance and damping) for
// P = 100, 500, 1000 and 1800 refined parameters.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;

void BM_solve_normal_equations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  te::Dimension_Limits = {1, 10, 10, 1800, 8};
  te::Allocate_Engine_Arrays();
  // A diagonally dominant symmetric matrix: well conditioned at every size.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> upper(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i)
      upper[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n] = i == j ? 2.0f * n : uniform(random);
  std::vector<float> rhs(static_cast<std::size_t>(n));
  for (float& b : rhs) b = uniform(random);
  std::vector<float> previous(static_cast<std::size_t>(n), 0.0f);
  for (auto _ : state) {
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= j; ++i)
        te::Parameter_Vector.RJAC(i, j) = upper[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n];
      te::Parameter_Vector.VX(j) = rhs[static_cast<std::size_t>(j - 1)];
    }
    benchmark::DoNotOptimize(te::Solve_Normal_Equations(n, 2.0f, previous));
    benchmark::ClobberMemory();
  }
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_solve_normal_equations)->Arg(100)->Arg(500)->Arg(1000)->Arg(1800)->Unit(benchmark::kMillisecond);

}  // namespace
