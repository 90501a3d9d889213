// The x-space conversion of the loaded profiles (2theta to d and back, the
// converters Change_Xspace chains) of 20 profiles of 100,000 points, and the
// sorting of 2,000 profiles of 5,000 points each.
#include <benchmark/benchmark.h>

#include <vector>

#include "profile_list.h"
#include "x_space.h"

namespace {

using namespace vantor2006;

// Fills records 1 to `profiles` and sets the global nperfiles, which the conversion loops use as
// their bound. With 100,000 points x starts at 5, rises by 0.0015 and ends at 154.9985, just short
// of 155.
void fill(int profiles, int points) {
  nperfiles = profiles;
  for (int k = 1; k <= profiles; ++k) {
    auto& p = Profile_Pattern(k);
    p.npoints = points;
    p.x.resize(static_cast<std::size_t>(points));
    p.y.assign(static_cast<std::size_t>(points), 100.0f);
    p.sigma.assign(static_cast<std::size_t>(points), 10.0f);
    for (int i = 0; i < points; ++i) p.x[static_cast<std::size_t>(i)] = 5.0f + 150.0f * static_cast<float>(i) / points;
    p.conversion[0] = 1.5406f;
    p.title = "profile " + std::to_string(k);
    // 7919 shares no factor with 20 or 2000, so the values are a shuffled 0 to profiles - 1
    // without duplicates: for 2000 profiles, k = 1 gives 1919, k = 2 gives 1838 and k = 2000 gives
    // 0.
    p.t_sample = static_cast<float>((k * 7919) % profiles);
  }
}

void BM_Xspace_TwoThetaToDAndBack(benchmark::State& state) {
  fill(20, 100'000);
  for (auto _ : state) {
    for (int k = 1; k <= nperfiles; ++k) Conv_2Theta_to_D(Profile_Pattern(k), Profile_Record(k));
    // Going back to 2theta lets the next iteration start from the same kind of x values.
    for (int k = 1; k <= nperfiles; ++k) Conv_D_to_2Theta(Profile_Pattern(k), Profile_Record(k));
    benchmark::DoNotOptimize(Profile_Pattern(1).x.data());
  }
  // A point counts once per round trip, although it is converted twice.
  state.SetItemsProcessed(state.iterations() * 20 * 100'000);
}
BENCHMARK(BM_Xspace_TwoThetaToDAndBack)->Unit(benchmark::kMillisecond);

void BM_Sort_Profiles(benchmark::State& state) {
  fill(2000, 5000);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<float> keys(2000);
    // The same formula as t_sample in fill, with the key of profile k at index k - 1.
    for (int k = 1; k <= 2000; ++k) keys[static_cast<std::size_t>(k - 1)] = static_cast<float>((k * 7919) % 2000);
    state.ResumeTiming();
    Sort_Profiles(1, keys);
    benchmark::DoNotOptimize(keys.data());
  }
}
// The profiles are filled once, before the loop, so a second iteration would start from the order
// the first one left.
BENCHMARK(BM_Sort_Profiles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
