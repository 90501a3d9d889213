// The 2-D plot of a large profile file: 100,000 points with their calculated
// and difference curves and 2,000 reflections of two phases drawn into a
// 1,600 x 1,000 window, and the marker refresh of 200 peaks over it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_vantor2006_profile.h"
#include "plot_state.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "bench_vantor2006_window.h"
#include "tlvr_gui_kit.h"

namespace {

namespace gk = tlvr::gui_kit;
using namespace vantor2006;

constexpr int points = 100'000;
constexpr int reflections = 2'000;

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  vantor2006_bench::open_bench_window(1600, 1000);
  nperfiles = 1;
  vantor2006_bench::peaked_profile(Profile_Pattern(1), Profile_Record(1), points, 0.00145f, reflections, 145.0f);
  Plot_ReMake();
  Peak_Lists.npeaks = 200;
  for (int k = 0; k < 200; ++k)
    Peak_Lists.peaks[static_cast<std::size_t>(k)] = {5.0f + 0.7f * static_cast<float>(k), 900.0f, 100.0f};
}

void BM_PlotGraph2D(benchmark::State& state) {
  set_up();
  const auto& s = Plot_State;
  for (auto _ : state) plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
}
BENCHMARK(BM_PlotGraph2D)->Unit(benchmark::kMillisecond);

void BM_RefreshMarkers(benchmark::State& state) {
  set_up();
  Set_Calc_SubMode(2);
  for (auto _ : state) Plot_Refresh_Markers();
}
BENCHMARK(BM_RefreshMarkers)->Unit(benchmark::kMillisecond);

}  // namespace
