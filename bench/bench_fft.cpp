// The FFT module on the sizes its callers use: density grids of 128^3 and
// 256 x 256 x 64 in both signs, mixed-radix vectors of 4096, 3981 (the
// default G(r) grid, 3 x 1327: a large prime factor costs p^2 per line) and
// 10^6 points, and the split-radix transform of 2^20 points.
#include <benchmark/benchmark.h>

#include <array>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "tlvr_fft.h"

namespace {

namespace fft = tlvr::fft;

std::vector<fft::Complex> random_values(std::size_t n) {
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<fft::Complex> v(n);
  for (auto& z : v) {
    const float re = u(gen);
    z = fft::Complex(re, u(gen));
  }
  return v;
}

// Arguments: the three extents and the sign.
void BM_Fft_3D(benchmark::State& state) {
  const std::array<int, 3> n{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                             static_cast<int>(state.range(2))};
  const int sign = static_cast<int>(state.range(3));
  const auto start = random_values(static_cast<std::size_t>(n[0]) * n[1] * n[2]);
  auto grid = start;
  int flag = 0;
  for (auto _ : state) {
    // Each transform starts from the same values, which repeated unscaled
    // transforms would otherwise drive to overflow.
    state.PauseTiming();
    grid = start;
    state.ResumeTiming();
    fft::Fft_3D(fft::Complex_View<3>(grid.data(), n), sign, flag);
    benchmark::DoNotOptimize(grid.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size()));
}

void BM_Fft_Complex(benchmark::State& state) {
  const auto x = random_values(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto y = fft::Fft_Complex(x);
    benchmark::DoNotOptimize(y.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Fft_Pow2(benchmark::State& state) {
  const auto start = random_values(static_cast<std::size_t>(state.range(0)));
  auto x = start;
  for (auto _ : state) {
    state.PauseTiming();
    x = start;
    state.ResumeTiming();
    fft::Fft_Pow2(x);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Fft_3D)
    ->Args({128, 128, 128, 1})
    ->Args({128, 128, 128, -1})
    ->Args({256, 256, 64, 1})
    ->Args({256, 256, 64, -1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fft_Complex)->Arg(4096)->Arg(3981)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fft_Pow2)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
