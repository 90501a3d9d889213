// The profile-slot update of one cycle: every phase in every pattern of a
// run, 1800 slots each with a tenth of them refined, for 3 phases x 5
// patterns and for the largest run of 16 phases x 80 patterns.
#include <benchmark/benchmark.h>

#include <vector>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;

void BM_profile_slot_update(benchmark::State& state) {
  const int phases = static_cast<int>(state.range(0));
  const int patterns = static_cast<int>(state.range(1));
  constexpr int parameters = 1800;
  // The arrays of another bench run before this one in the process are
  // released first: arrays are allocated once.
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {patterns, 10, 10, parameters, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Run_Flags.Nph = phases;
  te::Run_Flags.Refined_Parameter_Count = parameters;
  te::Profile_Parameters_Type& P = te::Profile_Parameters;
  int h = 0;
  for (int k = 1; k <= patterns; ++k)
    for (int p = 1; p <= phases; ++p) {
      te::Phase_Pattern(p, k).Contribution = 1;
      te::Phase_Pattern(p, k).Npr = 7;
      for (int i = 1; i <= 3; ++i) {
        P.Profile_Value(p, 5 + i, k) = 0.04f;
        P.Phase_Pattern_Cell(p, i, k) = 5.0f;
        P.Phase_Pattern_Cell(p, 3 + i, k) = 90.0f;
      }
      P.Profile_Value(p, 1, k) = 1.0f;
      for (int s = 1; s <= te::Profile_Parameter_Slots; s += 10) {
        h = h % parameters + 1;
        P.Profile_Code(p, s, k) = 1.0f;
        P.Profile_Number(p, s, k) = h;
      }
    }
  for (int n = 1; n <= parameters; ++n) {
    te::Parameter_Vector.VX(n) = 0.0f;
    te::Parameter_Vector.RJAC(n, n) = 1.0e-8f;
  }
  std::vector<bool> stored(parameters, false);
  for (auto _ : state) {
    stored.assign(parameters, false);
    int out_of_limits = 0;
    for (int p = 1; p <= phases; ++p)
      for (int k = 1; k <= patterns; ++k) te::Update_Profile_Parameters(k, p, out_of_limits, false, false, stored);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * phases * patterns * te::Profile_Parameter_Slots);
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_profile_slot_update)->Args({3, 5})->Args({16, 80})->Unit(benchmark::kMillisecond);

}  // namespace
