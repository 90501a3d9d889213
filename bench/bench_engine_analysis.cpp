// The analysis of the refinement of a 70 000-point pattern with 20 000
// reflections of two phases: the simulated counting noise over the points and
// the neighbour sums of the reflection pass, with the summary written to
// memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace {

namespace te = tlvr::engine;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

// Fills the engine's global arrays as if a refinement had just ended. The order matters: the
// limits are set before the allocation that follows them, and the reset comes before any value is
// stored.
void load(int points, int reflections) {
  te::Dimension_Limits = {1, points, reflections, 500, 2024};
  te::Deallocate_Engine_Arrays();
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Run_Flags.Nph = 2;
  te::Run_Flags.Rpa = 0;
  te::Pattern_Flags_Type& s = te::Pattern_Slot(1);
  s.Thmin = 5.0f;
  s.Step = 0.002f;
  s.Thmax = 5.0f + 0.002f * (points - 1);
  s.Bkg_Refined = true;
  at1(te::Measured_Patterns, 1).NPTS = points;
  for (int f = 1; f <= 2; ++f) {
    te::Phase_Pattern(f, 1).Contribution = 1;
    te::Phase_Reflection_Count(f, 1) = reflections / 2;
    te::Profile_Parameters.Phase_Volume_Terms(f, 1, 1) = 300.0f;
  }
  // For 70,000 points and 20,000 reflections this is about 0.007 degrees.
  const float spacing = (s.Thmax - s.Thmin) / reflections;
  for (int r = 1; r <= reflections; ++r) {
    const int phase = r <= reflections / 2 ? 1 : 2;
    te::Reflection_Arrays.IREFS(r, 1) = *te::Pack_Reflection_Code(phase, 1, {r % 100, 1, 1});
    te::Reflection_Arrays.REFS(r, 1, 1) = 0.05f;
    // Interleaves the phases: phase 1 takes the even multiples of the spacing and phase 2 the odd
    // ones. With 20,000 reflections, r = 1 lies two spacings above Thmin and r = 10,001 one
    // spacing above it.
    te::Reflection_Arrays.REFS(r, 2, 1) = s.Thmin + spacing * static_cast<float>(phase == 1 ? 2 * r : 2 * (r - reflections / 2) - 1);
    te::Reflection_Arrays.REFS(r, 4, 1) = 2.0f;
  }
  const std::int64_t max_reflx = reflections;
  for (int i = 1; i <= points; ++i) {
    const float y = 200.0f + 50.0f * std::sin(0.001f * static_cast<float>(i));
    te::Pattern_Points.TXV(i, 1) = s.Thmin + s.Step * static_cast<float>(i - 1);
    te::Pattern_Points.Y(i, 1) = y;
    // The variance equals the count, as in counting statistics; y stays between 150 and 250, so it
    // is never zero.
    te::Pattern_Points.VAR(i, 1) = y;
    te::Pattern_Points.YC(i, 1) = y - 3.0f;
    // About a dozen reflections reach each point.
    const int centre = std::max(1, static_cast<int>(static_cast<double>(i) / points * (reflections / 2)));
    const int first = std::max(1, centre - 6), last = std::min(reflections, centre + 6);
    // Packs the first and last reflection of the point into one integer. With the sizes above,
    // point 35,000 has centre 5000, first 4994 and last 5006, which gives 100,124,994.
    te::Pattern_Points.KR(i, 1) = first + max_reflx * last;
  }
  // Totals entered by hand, since no cycle is run to form them. Sum_Yobs is about 70,000 points
  // times the mean count of 200 and does not follow the arguments.
  te::Pattern_Statistics_Type& S = at1(te::Pattern_Statistics, 1);
  S.Sum_Yobs = 1.4e7f;
  S.Sum_Ynet = 1.0e7f;
  S.Chi2_B = 2.0f;
}

void BM_analyse_refinement(benchmark::State& state) {
  load(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Set once per run, ahead of the loop, so the simulated noise starts from the same point in
  // every run.
  te::Simulation_Seed = {12345, 678};
  std::array<float, te::Max_Phases> chi2{}, rb{}, rf{}, iobs{};
  for (auto _ : state) {
    // Connecting the output string and restoring the intensities are kept out of the time.
    state.PauseTiming();
    fio::connect_unit_to_string(8);
    // Restored in each pass because the call receives this array. The phases beyond the second
    // become zero.
    iobs = {600.0f, 400.0f};
    state.ResumeTiming();
    te::Analyse_Refinement(1, 2, 40, chi2, rb, rf, iobs);
    benchmark::DoNotOptimize(iobs.data());
  }
  fio::close_unit(8);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_analyse_refinement)->Args({70000, 20000})->Unit(benchmark::kMillisecond);

}  // namespace
