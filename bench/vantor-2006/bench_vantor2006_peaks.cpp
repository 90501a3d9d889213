// The peak search over a profile of 100,000 points (its resampled curve has
// 200,000): 50 Gaussian peaks on a flat background. The detection writes
// peak.aps into a folder of its own under the temporary directory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "peak_detection.h"

namespace {

using namespace vantor2006;

void BM_Auto_Detect_Peaks(benchmark::State& state) {
  Powder_Pattern_Type p;
  const int n = 100'000;
  for (int i = 0; i < n; ++i) {
    const float x = 5.0f + 0.0015f * static_cast<float>(i);
    float y = 100.0f;
    for (int k = 0; k < 50; ++k) {
      const float s = (x - (8.0f + 2.8f * static_cast<float>(k))) / 0.1f;
      if (std::fabs(s) < 10.0f) y += 1000.0f * std::exp(-2.7726f * s * s);
    }
    p.x.push_back(x);
    p.y.push_back(y);
  }
  p.npoints = n;
  const auto folder = std::filesystem::temp_directory_path() / "bench_vantor2006_peaks";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  for (auto _ : state) {
    Detection_Result result;
    Auto_Detect(p, p.x.front(), p.x.back(), " ", result);
    benchmark::DoNotOptimize(result.count);
  }
}
BENCHMARK(BM_Auto_Detect_Peaks)->Unit(benchmark::kMillisecond);

}  // namespace
