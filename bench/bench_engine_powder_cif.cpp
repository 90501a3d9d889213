// The powder CIF of one 2theta pattern of 70,000 points and 20,000
// reflections of two phases, written to a file in a temporary directory:
// lines per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"  // Reset_Powder_Cif
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
using tlvr::at1;

// At a step of 0.002 from 5 degrees, 70,000 points end at 144.998.
constexpr int points = 70000;
constexpr int reflections = 20000;

// Builds the whole pattern in the engine's shared arrays, which are allocated at exactly these
// sizes, so a larger count has to go through the two constants and not the loops alone.
void set_up_pattern() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = te::Dimension_Limits_Type{1, points, reflections, 10, 10};
  te::Allocate_Engine_Arrays();
  te::Run_Flags.Nph = 2;
  at1(te::Data_Codes, 1) = "bench_pattern";
  at1(te::Measured_Patterns, 1).NPTS = points;
  te::Pattern_Flags_Type& pat = te::Pattern_Slot(1);
  pat.Job = 0;
  pat.Uni = 0;
  pat.Thmin = 5.0f;
  pat.Step = 0.002f;
  pat.Thmax = 5.0f + 0.002f * static_cast<float>(points - 1);
  pat.Nex = 1;
  // The excluded region from 5 to 6 degrees covers about the first 500 points.
  te::Background_Points.Excluded_Low(1, 1) = 5.0f;
  te::Background_Points.Excluded_High(1, 1) = 6.0f;
  for (int i = 1; i <= points; ++i) {
    const float x = 5.0f + 0.002f * static_cast<float>(i - 1);
    te::Pattern_Points.TXV(i, 1) = x;
    te::Pattern_Points.BK(i, 1) = 200.0f + x;
    // A Gaussian peak at each odd x on a sloping background: at x = 7 the fmod term is 0 and YC is
    // 200 + 7 + 30000 = 30207, while at even x the exponential is exp(-40), practically nothing.
    te::Pattern_Points.YC(i, 1) = 200.0f + x + 3.0e4f * std::exp(-std::pow(std::fmod(x, 2.0f) - 1.0f, 2.0f) * 40.0f);
    // One per cent above the calculated value, so the difference curve is not zero.
    te::Pattern_Points.Y(i, 1) = te::Pattern_Points.YC(i, 1) * 1.01f;
    // The variance of a count equals the count; it stays above 200 here, so weights taken from it
    // are finite.
    te::Pattern_Points.VAR(i, 1) = te::Pattern_Points.Y(i, 1);
  }
  for (int j = 1; j <= reflections; ++j) {
    // The phases take consecutive blocks, 1 to 10,000 and 10,001 to 20,000, and each count below
    // grows by 10,000.
    const int ph = j <= reflections / 2 ? 1 : 2;
    ++te::Phase_Reflection_Count(ph, 1);
    // The result is dereferenced without a test, so the indices have to be ones that can be
    // packed; the remainders keep them below 20, 7 and 5.
    te::Reflection_Arrays.IREFS(j, 1) = *te::Pack_Reflection_Code(ph, 1, {j % 20, j % 7, j % 5});
    te::Reflection_Arrays.REFS(j, 2, 1) = 5.0f + 0.007f * static_cast<float>(j);
    te::Reflection_Arrays.REFS(j, 4, 1) = 10.0f / static_cast<float>(j);
    te::Reflection_Arrays.MLT(j, 1) = 6;
    te::Reflection_Arrays.FOBS(j, 1) = 12.5f * static_cast<float>(j % 97);
    te::Reflection_Arrays.FF(j, 1) = 12.0f * static_cast<float>(j % 97);
  }
}

void BM_Powder_Cif(benchmark::State& state) {
  set_up_pattern();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tlvr_bench_prof.cif";
  long long lines = 0;
  for (auto _ : state) {
    te::Write_Powder_Cif(file.string(), 1);
    state.PauseTiming();
    // Counts one line per point and per reflection, 90,000 a round; header lines are left out of
    // the rate.
    lines += points + reflections;
    // Deleting the file and resetting the writer's state belong together and stay outside the
    // timing, which covers the writing alone.
    std::filesystem::remove(file);
    te::detail::Reset_Powder_Cif();  // each round starts its file
    state.ResumeTiming();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Powder_Cif)->Unit(benchmark::kMillisecond);

}  // namespace
