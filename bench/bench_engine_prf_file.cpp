// The profile file of one 2theta pattern of 5000 points and 1000
// reflections of two phases, written to an in-memory unit in the column
// layouts 3 (reflections after the points) and -3 (beside them): lines per
// second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

constexpr int points = 5000;
constexpr int reflections = 1000;

void set_up_pattern() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = te::Dimension_Limits_Type{1, points, reflections, 10, 10};
  te::Allocate_Engine_Arrays();
  te::Run_Flags.Nph = 2;
  te::Pcr_Title = "Two phases";
  at1(te::Measured_Patterns, 1).NPTS = points;
  te::Pattern_Flags_Type& pat = te::Pattern_Slot(1);
  pat.Uni = 0;
  pat.Nex = 1;
  // Excludes 5 to 10 degrees, which is about the first 250 points.
  te::Background_Points.Excluded_Low(1, 1) = 5.0f;
  te::Background_Points.Excluded_High(1, 1) = 10.0f;
  for (int i = 1; i <= points; ++i) {
    const float x = 5.0f + 0.02f * static_cast<float>(i);
    te::Pattern_Points.TXV(i, 1) = x;
    te::Pattern_Points.BK(i, 1) = 200.0f + x;
    // Peaks stand at odd x, 30,000 high and about 0.26 degrees (13 points) wide at half height, on
    // a background that rises with x.
    te::Pattern_Points.YC(i, 1) = 200.0f + x + 3.0e4f * std::exp(-std::pow(std::fmod(x, 2.0f) - 1.0f, 2.0f) * 40.0f);
    te::Pattern_Points.Y(i, 1) = te::Pattern_Points.YC(i, 1) * 1.01f;
  }
  for (int j = 1; j <= reflections; ++j) {
    // Reflections 1 to 500 belong to phase 1 and 501 to 1000 to phase 2.
    const int ph = j <= reflections / 2 ? 1 : 2;
    ++te::Phase_Reflection_Count(ph, 1);
    te::Reflection_Arrays.IREFS(j, 1) = *te::Pack_Reflection_Code(ph, 1, {j % 20, j % 7, j % 5});
    te::Reflection_Arrays.REFS(j, 2, 1) = 5.0f + 0.1f * static_cast<float>(j);
  }
}

void BM_Prf_File(benchmark::State& state) {
  set_up_pattern();
  const int layout = static_cast<int>(state.range(0));
  // Lies just above the highest observed value, about 30,608 at x = 105.
  const float ymax = 3.1e4f;
  long long lines = 0;
  for (auto _ : state) {
    // The layout is not an argument of Write_Prf_File; it reaches the writer through the pattern's
    // flags, so it has to be set before the call.
    te::Pattern_Slot(1).Prf = layout;
    // Declared inside the loop so that each iteration writes to a redirect of its own and the text
    // does not pile up; setting it up is part of the time measured.
    fio::Unit_Redirect out(te::profile_file_unit);
    te::Write_Prf_File(1, reflections, 0, 200.0f, ymax);
    // Layout 3 counts 5000 + 1000 + 4 = 6004 lines. Layout -3 puts the reflections beside the
    // points and counts 5004.
    lines += points + (layout == 3 ? reflections : 0) + 4;
    // The output has to be read here, while the redirect still exists.
    benchmark::DoNotOptimize(out.output().size());
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Prf_File)->Arg(3)->Arg(-3)->Unit(benchmark::kMillisecond);

}  // namespace
