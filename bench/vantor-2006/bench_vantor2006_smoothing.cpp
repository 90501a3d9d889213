// The Fourier low-pass filter and the five-point smoothing of a profile of
// 100,000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "profile_operations.h"
#include "smoothing.h"

namespace {

// The test profile is a sine with a period of about 628 points plus a sawtooth that repeats every
// 7 points, so there is both a slow shape to keep and a fast ripple to smooth. Point 0 is 100, and
// values stay between 50 and 156.
std::vector<float> profile(int n) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 100.0f + 50.0f * std::sin(0.01f * i) + (i % 7);
  return y;
}

void BM_FourierSmooth(benchmark::State& state) {
  const auto y0 = profile(100000);
  for (auto _ : state) {
    // A fresh copy gives every iteration the same input; its cost is part of the reported time.
    auto y = y0;
    vantor2006::Fourier_Smooth(y, 100000, 20.0f);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_FourierSmooth)->Unit(benchmark::kMillisecond);

void BM_FivePoint(benchmark::State& state) {
  const auto y0 = profile(100000);
  for (auto _ : state) {
    auto y = y0;
    vantor2006::LowPass_Filter1D(y);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_FivePoint)->Unit(benchmark::kMillisecond);

}  // namespace
