// The engine's packed real transform of 2^18 values, and the Fourier filter
// of a 70 000-point profile as the filtered background calls it: twice the
// points as the sequence, a work array of 4 (points + nint(w)).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tlvr_engine_profile.h"

namespace {

namespace te = tlvr::engine;

// A slow wave on a constant level, with t running from 0 up to just below 1. The first value is
// 100 + 0 + 5 = 105, and all values lie between 75 and 125.
std::vector<float> smooth_profile(std::size_t n) {
  std::vector<float> y(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto t = static_cast<float>(i) / static_cast<float>(n);
    y[i] = 100.0f + 20.0f * std::sin(6.0f * t) + 5.0f * std::cos(40.0f * t);
  }
  return y;
}

// The transform works in place, so the input is copied back before each pass with the clock
// stopped. Otherwise later passes would transform their own results.
void BM_real_fourier_transform(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<float> input = smooth_profile(n);
  std::vector<float> data(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), data.begin());
    state.ResumeTiming();
    te::Real_Fourier_Transform(data, +1);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_real_fourier_transform)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

void BM_fourier_filter(benchmark::State& state) {
  const auto points = static_cast<std::size_t>(state.range(0));
  const float w = 20.0f;
  const std::vector<float> profile = smooth_profile(points);
  // For 70000 points and w = 20 this is 4 * 70020 = 280080 values, of which the filter is told
  // that the first 140000 are the sequence.
  std::vector<float> work(4 * (points + static_cast<std::size_t>(std::lround(w))));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(profile.begin(), profile.end(), work.begin());
    // Everything behind the profile is zeroed again on each pass, both the second half of the
    // sequence and the work space, so that all passes start from identical contents.
    std::fill(work.begin() + static_cast<std::ptrdiff_t>(points), work.end(), 0.0f);
    state.ResumeTiming();
    te::Fourier_Filter(work, static_cast<int>(2 * points), w);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_fourier_filter)->Arg(70000)->Unit(benchmark::kMillisecond);

}  // namespace
