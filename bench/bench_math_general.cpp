// Throughput of the degree cosine and sine and of the reduction of fractional
// coordinates into the unit cell, the most called routines of the library.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "tlvr_math_general.h"

namespace mg = tlvr::math_general;

namespace {

// Spans four full turns, from -720 to 718.59375 degrees, so that negative angles and angles beyond
// one turn are covered. The step is 360/256, which a float holds exactly, so every 64th value is
// an exact multiple of 90 degrees.
std::vector<float> angles() {
  std::vector<float> a(1024);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = -720.0f + 1.40625f * static_cast<float>(i);
  return a;
}

void BM_cosd_sp(benchmark::State& state) {
  const std::vector<float> a = angles();
  for (auto _ : state)
    for (float x : a) benchmark::DoNotOptimize(mg::cosd_sp(x));
  // One item is one call, so each pass over the array counts 1024 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_cosd_sp);

void BM_sind_sp(benchmark::State& state) {
  const std::vector<float> a = angles();
  for (auto _ : state)
    for (float x : a) benchmark::DoNotOptimize(mg::sind_sp(x));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_sind_sp);

void BM_modulo_lat(benchmark::State& state) {
  std::vector<std::array<float, 3>> xyz(1024);
  for (std::size_t i = 0; i < xyz.size(); ++i) {
    const float t = static_cast<float>(i);
    // The three coordinates cover both signs and lie up to several cells away from the unit cell:
    // x runs from -6 to about 7.3, y from 1.5 down to about -5.8, z from -15 to about 16.2.
    xyz[i] = {0.013f * t - 6.0f, -0.0071f * t + 1.5f, 0.0305f * t - 15.0f};
  }
  for (auto _ : state)
    for (const auto& u : xyz) benchmark::DoNotOptimize(mg::modulo_lat(u));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xyz.size()));
}
BENCHMARK(BM_modulo_lat);

}  // namespace
