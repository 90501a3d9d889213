// The 2-D plot of a large profile file: 100,000 points with their calculated
// and difference curves and 2,000 reflections of two phases drawn into a
// 1,600 x 1,000 window, and the marker refresh of 200 peaks over it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "qvx_graphics.h"
#include "qvx_peak_lists.h"
#include "qvx_profile_list.h"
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
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, 0, 0, 1600, 1000, main_menu, "bench", toolbar_none);
  nperfiles = 1;
  auto& p = Profile_Pattern(1);
  p.npoints = points;
  p.x.resize(points);
  p.y.resize(points);
  p.calc.resize(points);
  for (int i = 0; i < points; ++i) {
    const auto x = 5.0f + 0.00145f * static_cast<float>(i);
    p.x[static_cast<std::size_t>(i)] = x;
    const float peak = 900.0f * std::exp(-std::pow(std::fmod(x, 2.0f) - 1.0f, 2.0f) / 0.002f);
    p.y[static_cast<std::size_t>(i)] = 100.0f + peak;
    p.calc[static_cast<std::size_t>(i)] = 105.0f + 0.98f * peak;
  }
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_min = 100.0f;
  p.y_max = 1000.0f;
  p.scattering_variable = "2theta";
  auto& r = Profile_Record(1);
  r.kind = "PRF";
  r.nphases = 2;
  r.nref = reflections;
  r.refl_pos.emplace(reflections);
  r.refl_phase.emplace(reflections);
  for (int k = 0; k < reflections; ++k) {
    (*r.refl_pos)[static_cast<std::size_t>(k)] = 5.0f + 145.0f * static_cast<float>(k) / reflections;
    (*r.refl_phase)[static_cast<std::size_t>(k)] = 1 + k % 2;
  }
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
