// The ordering of a pattern's reflection list: two phases of 20,000
// reflections each interleaved into one list, then re-sorted after small
// shifts of the positions as a cycle makes them; and the sort of a list
// already in order.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;

constexpr int per_phase = 20000;

// Two phases, each block in ascending order of position.
void two_phase_list() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, 2 * per_phase, 10, 8};
  te::Allocate_Engine_Arrays();
  te::Run_Flags.Nph = 2;
  te::Phase_Reflection_Count(1, 1) = per_phase;
  te::Phase_Reflection_Count(2, 1) = per_phase;
  for (int r = 1; r <= per_phase; ++r) {
    te::Reflection_Arrays.REFS(r, 2, 1) = 5.0f + 0.007f * static_cast<float>(r);
    te::Reflection_Arrays.REFS(per_phase + r, 2, 1) = 5.003f + 0.0071f * static_cast<float>(r);
  }
}

void BM_InterleaveTwoPhases(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    two_phase_list();
    state.ResumeTiming();
    te::Sort_Reflections(1, 2 * per_phase, 1000);
  }
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_InterleaveTwoPhases)->Unit(benchmark::kMillisecond);

void BM_ResortAfterSmallShifts(benchmark::State& state) {
  two_phase_list();
  te::Sort_Reflections(1, 2 * per_phase, 1000);
  int cycle = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++cycle;
    for (int r = 1; r <= 2 * per_phase; ++r)
      te::Reflection_Arrays.REFS(r, 2, 1) += 0.002f * std::sin(static_cast<float>(r * cycle));
    state.ResumeTiming();
    te::Sort_Reflections(1, 2 * per_phase, 1000);
  }
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_ResortAfterSmallShifts)->Unit(benchmark::kMillisecond);

void BM_SortedListOnePass(benchmark::State& state) {
  two_phase_list();
  te::Sort_Reflections(1, 2 * per_phase, 1000);
  for (auto _ : state) te::Sort_Reflections(1, 2 * per_phase, 1000);
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_SortedListOnePass)->Unit(benchmark::kMicrosecond);

}  // namespace
