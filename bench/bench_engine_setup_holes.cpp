// The set-up's check for holes in the normal matrix on a large run: 80
// patterns, 16 phases of 10 atoms and 500 refined parameters, most of them
// carried by atoms, propagation vectors and magnetic domains (the places a
// search by number reaches last). The presence map walks every item once;
// the search by number beside it walks the items again for every parameter
// until its first hit.
#include <benchmark/benchmark.h>

#include <vector>

#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;
using tlvr::at1;

constexpr int patterns = 80;
constexpr int phases = 16;
constexpr int atoms_per_phase = 10;
constexpr int parameters = 500;

void large_run() {
  te::Dimension_Limits.NPATT = patterns;
  te::Dimension_Limits.MaxPARAM = parameters;
  te::Run_Flags.Nph = phases;
  te::Run_Flags.Refined_Parameter_Count = parameters;
  te::Profile_Parameters = te::Profile_Parameters_Type(patterns);
  te::Global_Parameters = te::Global_Parameters_Type{};
  te::Atom_Parameters = te::Atom_Parameters_Type{};
  int n = 0;
  // A few in the patterns' global slots and the phases' profile slots...
  for (int p = 1; p <= patterns && n < 40; ++p) te::Global_Parameters.Global_Number(1, p) = ++n;
  for (int ph = 1; ph <= phases && n < 60; ++ph) te::Profile_Parameters.Profile_Number(ph, 1, patterns) = ++n;
  // ...most among the atoms, then vectors and domains.
  for (int ph = 1; ph <= phases; ++ph) {
    at1(te::Phase_Flags, ph).Nat = atoms_per_phase;
    at1(te::Phase_Flags, ph).Nvk = 1;
    at1(te::Phase_Blocks, ph).K_Vector = {{0.0f, 0.0f, 0.5f}};
    at1(te::Phase_Blocks, ph).K_Vector_Number = {{0, 0, 0}};
  }
  for (int a = 1; a <= phases * atoms_per_phase && n < 440; ++a)
    for (int k = 1; k <= 3 && n < 440; ++k) te::Atom_Parameters.Atom_Number(a, k) = ++n;
  for (int ph = 1; ph <= phases && n < 470; ++ph) at1(te::Phase_Blocks, ph).K_Vector_Number[0] = {++n, ++n, 0};
  at1(te::Phase_Commands, 1).Domain_Set = 1;
  te::Magnetic_Domain_Set_Type& set = at1(te::Magnetic_Domain_Sets, 1);
  set.Domain_Count = te::Max_Domains;
  for (int d = 0; d < te::Max_Domains && n < parameters; ++d) set.Population_Number[static_cast<std::size_t>(d)] = {++n, 0};
}

// The search by number: for each parameter, the items in their order until
// the first that carries it.
int holes_by_search() {
  const int np = te::Run_Flags.Refined_Parameter_Count;
  int holes = 0;
  for (int n = 1; n <= np; ++n) {
    bool found = false;
    for (int p = 1; p <= patterns && !found; ++p) {
      for (int i = 1; i <= te::Global_Parameter_Slots && !found; ++i)
        found = te::Global_Parameters.Global_Number(i, p) == n;
      for (int ph = 1; ph <= phases && !found; ++ph)
        for (int i = 1; i <= te::Profile_Parameter_Slots && !found; ++i)
          found = te::Profile_Parameters.Profile_Number(ph, i, p) == n;
    }
    for (int a = 1; a <= phases * atoms_per_phase && !found; ++a)
      for (int k = 1; k <= te::Atom_Parameter_Slots && !found; ++k) found = te::Atom_Parameters.Atom_Number(a, k) == n;
    for (int ph = 1; ph <= phases && !found; ++ph)
      for (int c : at1(te::Phase_Blocks, ph).K_Vector_Number[0]) found = found || c == n;
    for (const auto& pair : at1(te::Magnetic_Domain_Sets, 1).Population_Number)
      found = found || static_cast<float>(pair[0]) == static_cast<float>(n) ||
              static_cast<float>(pair[1]) == static_cast<float>(n);
    if (!found) ++holes;
  }
  return holes;
}

void BM_HolesByPresenceMap(benchmark::State& state) {
  large_run();
  for (auto _ : state) {
    std::vector<char> present(parameters + 1, 0);
    te::Mark_Parameter_Presence(present);
    benchmark::DoNotOptimize(present.data());
  }
}
BENCHMARK(BM_HolesByPresenceMap)->Unit(benchmark::kMillisecond);

void BM_HolesBySearchPerNumber(benchmark::State& state) {
  large_run();
  for (auto _ : state) benchmark::DoNotOptimize(holes_by_search());
}
BENCHMARK(BM_HolesBySearchPerNumber)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
