// Reflection generation: unique reflections per second for a face-centred
// cubic cell to sin(theta)/lambda = 1.0 and a triclinic cell to 0.6.
#include <benchmark/benchmark.h>

#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"  // set_spacegroup
#include "tlvr_reflections_utilities.h"

namespace {

using namespace tlvr::reflections_utilities;

// The group, the cell and the list are set up once before the timed loop, so a pass measures
// hkl_uni_reflect alone.
void generate(benchmark::State& state, const char* symbol, Vec3<float> lengths, Vec3<float> angles, float stl_max) {
  Group_Symmetry_Type g;
  tlvr::crystallographic_symmetry::set_spacegroup(symbol, g);
  Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell(lengths, angles, cell);
  // The storage is reserved from the estimate for this limit and cell volume and reused by every
  // pass, which keeps its allocation out of the timing.
  std::vector<Hkl_Short_Type> list(static_cast<std::size_t>(get_maxnumref(stl_max, cell.Dir_Vol)));
  int count = 0;
  for (auto _ : state) {
    hkl_uni_reflect(cell, g, true, 0.0f, stl_max, "s", count, list);
    benchmark::DoNotOptimize(list.data());
  }
  // Each pass has the same input, so the count left by the last one stands for them all. The rate
  // is count times passes over elapsed time: 500 reflections in 10 passes taking 2 s give 2500 per
  // second.
  state.counters["reflections"] = count;
  state.counters["reflections_per_second"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_unique_cubic_f(benchmark::State& state) {
  generate(state, "F m -3 m", {8.0f, 8.0f, 8.0f}, {90, 90, 90}, 1.0f);
}

void BM_unique_triclinic(benchmark::State& state) {
  generate(state, "P -1", {7.1f, 8.3f, 9.7f}, {78.0f, 85.0f, 101.0f}, 0.6f);
}

void BM_unique_fd3m(benchmark::State& state) {
  generate(state, "F d -3 m", {10.0f, 10.0f, 10.0f}, {90, 90, 90}, 1.0f);
}

BENCHMARK(BM_unique_fd3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unique_cubic_f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unique_triclinic)->Unit(benchmark::kMillisecond);

}  // namespace
