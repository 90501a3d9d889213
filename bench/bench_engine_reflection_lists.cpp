// The ordering of a pattern's reflection list: two phases of 20,000
// reflections each interleaved into one list, then re-sorted after small
// shifts of the positions as a cycle makes them; the sort of a list already
// in order; and the entries of a magnetic phase with three propagation
// vectors, satellites and their duplicate test, up to 10,000 entries; the
// generation of a triclinic phase's list of about 14,000 entries with every
// entry's quantities, that list made again after a refined cell's shift, and
// made again from the values it was made from (a cycle that refines nothing
// the list is made from, which puts back the list made before).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_data_reflection_list_entries.h"
#include "tlvr_engine_profile.h"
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

void BM_MagneticSatellitesTenThousand(benchmark::State& state) {
  namespace d = te::detail;
  std::vector<d::Generated_Reflection> generated;
  for (int h = 0; h <= 20; ++h)
    for (int k = -20; k <= 20; ++k)
      for (int l = -20; l <= 20; ++l)
        if ((h > 0 || (h == 0 && (k > 0 || (k == 0 && l > 0)))) && h * h + k * k + l * l <= 300) generated.push_back({{h, k, l}, 2});
  d::Satellite_Rules rules;
  rules.k = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.5f}, {0.13f, 0.13f, 0.0f}};
  rules.satellites_only = true;
  for (auto _ : state) {
    int entries = 0;
    d::Enumerate_Reflection_Entries(generated, rules, [&](const d::Entry_Candidate& e) {
      if (entries >= 10000 || e.H[0] * e.H[0] + e.H[1] * e.H[1] + e.H[2] * e.H[2] > 300.0f) return false;
      ++entries;
      return true;
    });
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_MagneticSatellitesTenThousand)->Unit(benchmark::kMillisecond);

// A phase of P -1 with a cell of about 14 x 15 x 16 angstroms in a 2theta
// pattern from 5 to 150 degrees: about 14,000 entries.
void triclinic_phase(float stretch) {
  tlvr::crystal_metrics::Cell_Type& cell = te::Phase_Cell[0];
  tlvr::crystal_metrics::set_crystal_cell({14.0f * stretch, 15.0f * stretch, 16.0f * stretch}, {90.0f, 90.0f, 90.0f},
                                          cell);
  for (int slot = 6; slot <= 8; ++slot) te::Profile_Parameters.Profile_Value(1, slot, 1) = cell.GR[slot - 6][slot - 6];
}

void triclinic_pattern() {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, per_phase, 10, 8};
  te::Allocate_Engine_Arrays();
  te::Run_Flags.Nph = 1;
  tlvr::crystallographic_symmetry::set_spacegroup("P -1", te::Phase_Space_Group[0]);
  te::Phase_Symmetry[0].Space_Group_Symbol = "P -1";
  te::Phase_Flags[0].Jbt = 0;  // a nuclear phase (a bench before may leave profile matching)
  te::Phase_Flags[0].Nvk_Minus = "N";
  triclinic_phase(1.0f);
  te::Phase_Pattern(1, 1).Npr = 7;
  te::Pattern_Flags_Type& f = te::Pattern_Slot(1);
  f.Uni = 0;
  f.Job = 0;
  f.Thmin = 5.0f;
  f.Thmax = 150.0f;
  f.Lambda = {1.5406f, 1.5406f};
}

void BM_GenerateTriclinicList(benchmark::State& state) {
  triclinic_pattern();
  int entries = 0;
  for (auto _ : state) {
    te::Generate_Reflections(1, per_phase, 1);
    entries = te::Phase_Reflection_Count(1, 1);
  }
  state.counters["entries"] = entries;
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_GenerateTriclinicList)->Unit(benchmark::kMillisecond);

// The same list made again from a cell refined by a few parts in 10^4, as
// every cycle makes it: a profile-matching phase, whose entries keep their
// intensities by their codes.
void BM_RebuildTriclinicListAfterACellShift(benchmark::State& state) {
  triclinic_pattern();
  te::Phase_Flags[0].Jbt = 2;
  te::Generate_Reflections(1, per_phase, 1);
  te::Fold_Multiplicities(1, 1);
  int cycle = 0, entries = 0;
  for (auto _ : state) {
    triclinic_phase(1.0f + 1.0e-4f * static_cast<float>(++cycle % 5));
    te::Rebuild_Reflection_List(1);
    entries = te::Phase_Reflection_Count(1, 1);
  }
  state.counters["entries"] = entries;
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_RebuildTriclinicListAfterACellShift)->Unit(benchmark::kMillisecond);

// The nuclear phase's list made again in every cycle from the same cell,
// widths and range, after the cycle's calculation went over it: with the
// list kept beside what made it (put back), or forgotten each time (made
// afresh, as every cycle made it before lists were kept).
void rebuild_unchanged(benchmark::State& state, bool kept) {
  triclinic_pattern();
  te::Generate_Reflections(1, per_phase, 1);
  te::Fold_Multiplicities(1, 1);
  te::Forget_Made_Reflection_Lists();
  te::Rebuild_Reflection_List(1);
  int entries = 0;
  for (auto _ : state) {
    // The cycle's widths over the list (a few microseconds of the time).
    const auto widths = te::Reflection_Arrays.REFS.slice(1);
    for (int n = 0; n < te::Phase_Reflection_Count(1, 1); ++n) widths[static_cast<std::size_t>(n)] += 1.0e-3f;
    if (!kept) te::Forget_Made_Reflection_Lists();
    te::Rebuild_Reflection_List(1);
    entries = te::Phase_Reflection_Count(1, 1);
  }
  state.counters["entries"] = entries;
  te::Forget_Made_Reflection_Lists();
  te::Deallocate_Engine_Arrays();
}
void BM_RebuildTriclinicListUnchanged(benchmark::State& state) { rebuild_unchanged(state, true); }
void BM_RebuildTriclinicListAfresh(benchmark::State& state) { rebuild_unchanged(state, false); }
BENCHMARK(BM_RebuildTriclinicListUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildTriclinicListAfresh)->Unit(benchmark::kMillisecond);

}  // namespace
