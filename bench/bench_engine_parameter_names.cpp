// The table of the names of every refinable item (Parameter_Names_Table):
// a 2-phase, 2-pattern powder job of 20 atoms per phase, and the largest job
// the engine's fixed limits allow (16 phases sharing the atom table, 80
// patterns). The counters give the number of names and the bytes they hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"

namespace te = tlvr::engine;

namespace {

void make_job(int phases, int patterns, int atoms_per_phase) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {patterns, 100, 100, 100, 1024};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Run_Flags.Nph = phases;
  te::Run_Flags.Cry = 0;
  for (int ph = 1; ph <= phases; ++ph) {
    te::Phase_Flags_Type& f = tlvr::at1(te::Phase_Flags, ph);
    f.Nat = atoms_per_phase;
    f.Jbt = 0;
  }
  for (int p = 1; p <= patterns; ++p) te::Pattern_Slot(p).Nba = 6;
}

void names_table(benchmark::State& state, int phases, int patterns, int atoms_per_phase) {
  make_job(phases, patterns, atoms_per_phase);
  int count = 0;
  for (auto _ : state) {
    te::Parameter_Names_Table(count);
    benchmark::DoNotOptimize(te::Parameter_Names.data());
  }
  std::size_t bytes = te::Parameter_Names.capacity() * sizeof(std::string);
  for (const std::string& n : te::Parameter_Names) bytes += n.capacity() > 15 ? n.capacity() + 1 : 0;
  state.counters["names"] = count;
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ParameterNamesTableSmallJob(benchmark::State& state) { names_table(state, 2, 2, 20); }
BENCHMARK(BM_ParameterNamesTableSmallJob)->Unit(benchmark::kMillisecond);

void BM_ParameterNamesTableWorstCase(benchmark::State& state) {
  names_table(state, te::Max_Phases, te::Max_Patterns, te::Max_Atoms / te::Max_Phases);
}
BENCHMARK(BM_ParameterNamesTableWorstCase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
