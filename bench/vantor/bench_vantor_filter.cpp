// The plotting program's filters, timed: the low-pass Fourier filter of a
// 65,536-point pattern with a window of 20 points (the work array of four
// times the pattern that the command uses), and ten passes of the
// seven-point smoothing over 1,000,000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "smoothing_and_filters.h"
#include "tlvr_realwin.h"
#include "pattern_numerics.h"

namespace {

std::vector<float> signal(int n) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    y[static_cast<std::size_t>(i)] = 100.0f + 50.0f * static_cast<float>(std::sin(0.01 * i)) +
                                     static_cast<float>((i * 7919) % 13);
  return y;
}

void BM_FourierFiltering65536(benchmark::State& state) {
  // The kit's loop names the program's command routine: it is linked in.
  static bool (*volatile command_routine)(int&, int&, int&, int&) = &rw_control;
  benchmark::DoNotOptimize(command_routine);
  const int n = 65536;
  const std::vector<float> y = signal(n);
  std::vector<float> work(static_cast<std::size_t>(4 * n));
  for (auto _ : state) {
    std::fill(work.begin(), work.end(), 0.0f);
    std::copy(y.begin(), y.end(), work.begin());
    benchmark::DoNotOptimize(vantor::smooft(work, 2 * n, 20.0f, 4 * n));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FourierFiltering65536)->Unit(benchmark::kMillisecond);

void BM_SmoothingTenPasses1000000(benchmark::State& state) {
  const int n = 1000000;
  const std::vector<float> y = signal(n);
  std::vector<float> work;
  for (auto _ : state) {
    work = y;
    vantor::smoothing_proc(work, n, 10);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n * 10);
}
BENCHMARK(BM_SmoothingTenPasses1000000)->Unit(benchmark::kMillisecond);

}  // namespace
