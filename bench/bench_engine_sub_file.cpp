// The contribution of one phase to a 2theta pattern of 70,000 points with
// 20,000 reflections (pseudo-Voigt peaks, some 60 reaching each point), and
// the phase-contribution file written from it: points per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
using tlvr::at1;

// Shared by the arrays, the reflection loop and the points/s counters, so changing either constant
// rescales the whole model together.
constexpr int points = 70000;
constexpr int reflections = 20000;

// Both benchmarks call this, so it first releases the arrays of an earlier run. The limits are set
// before the allocation, and the arrays are filled only after it.
void set_up_pattern() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = te::Dimension_Limits_Type{1, points, reflections, 10, 200};
  te::Allocate_Engine_Arrays();
  te::Profile_Parameters = te::Profile_Parameters_Type(1);
  te::Run_Flags.Nph = 1;
  te::Control_Code = (std::filesystem::temp_directory_path() / "tlvr_bench_sub").string();
  at1(te::Measured_Patterns, 1).NPTS = points;
  at1(te::Measured_Patterns, 1).Constant_Step = 1;
  te::Pattern_Flags_Type& pat = te::Pattern_Slot(1);
  pat.Uni = 0;
  pat.Wdt = 8.0f;
  pat.AsyLim = 40.0f;
  pat.Thmin = 10.0f;
  pat.Step = 0.002f;
  // There is one step fewer than there are points: 69,999 steps of 0.002 from 10 end at 149.998.
  pat.Thmax = 10.0f + 0.002f * (points - 1);
  pat.Ipr = 2;
  te::Phase_Pattern(1, 1).Contribution = 1;
  te::Phase_Pattern(1, 1).Npr = 5;
  te::Profile_Parameters.Profile_Value(1, 1, 1) = 1.0f;
  te::Profile_Parameters.Profile_Value(1, 17, 1) = 0.5f;
  te::Profile_Parameters.Profile_Value(1, 14, 1) = 0.02f;
  te::Phase_Reflection_Count(1, 1) = reflections;
  const float spacing = (pat.Thmax - pat.Thmin) / reflections;
  for (int j = 1; j <= reflections; ++j) {
    // The packed code is dereferenced without a test, so the indices must stay packable; the
    // remainders keep them within 99, 6 and 4. Positions are set separately below, so repeated
    // indices do no harm.
    te::Reflection_Arrays.IREFS(j, 1) = *te::Pack_Reflection_Code(1, 1, {j % 100, j % 7, j % 5});
    te::Reflection_Arrays.REFS(j, 1, 1) = 0.05f;
    te::Reflection_Arrays.REFS(j, 2, 1) = pat.Thmin + spacing * static_cast<float>(j);
    te::Reflection_Arrays.REFS(j, 3, 1) = 1.0f;
    te::Reflection_Arrays.FF(j, 1) = 100.0f;
    te::Reflection_Arrays.CORR(j, 1) = 1.0f;
  }
  // The reflections within the window of each point.
  const float reach = pat.Wdt * 0.05f;
  // Positions rise with j and x rises with i, so both bounds only move forward and one sweep
  // serves every point. At x = 10 the reach of 0.4 over a spacing of about 0.007 gives first 1 and
  // last 57.
  int first = 1, last = 0;
  for (int i = 1; i <= points; ++i) {
    const float x = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    te::Pattern_Points.TXV(i, 1) = x;
    while (first <= reflections && te::Reflection_Arrays.REFS(first, 2, 1) < x - reach) ++first;
    while (last < reflections && te::Reflection_Arrays.REFS(last + 1, 2, 1) <= x + reach) ++last;
    // Both bounds go into one 64-bit integer, last being multiplied by MaxREFLX. Since first is at
    // least 1, a filled window is never 0, which is left to mean no reflections.
    te::Pattern_Points.KR(i, 1) =
        last >= first ? first + static_cast<std::int64_t>(te::Dimension_Limits.MaxREFLX) * last : 0;
  }
}

void BM_Phase_Contribution(benchmark::State& state) {
  set_up_pattern();
  for (auto _ : state) benchmark::DoNotOptimize(te::Phase_Contribution(1, 1).data());
  // kIsRate divides the total by the elapsed time: 100 passes in 2 s would show 3.5 million points
  // per second.
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(points) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Phase_Contribution)->Unit(benchmark::kMillisecond);

void BM_Sub_File(benchmark::State& state) {
  set_up_pattern();
  for (auto _ : state) te::Write_Sub_File(1, 1);
  std::filesystem::remove(te::Control_Code + "1.sub");
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(points) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sub_File)->Unit(benchmark::kMillisecond);

}  // namespace
