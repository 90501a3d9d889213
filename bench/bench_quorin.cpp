// quorin's 3-D view: one mouse step over 20,000 points (the depth sort and
// the circles into the off-screen bitmap, then its copy to the window), and
// the sphere list of a 20 angstrom cubic cell at d_min 0.8, headless.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>  // setenv

#include "quorin.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_gui_kit.h"

namespace gk = tlvr::gui_kit;

namespace {

void start_window() {
  static bool started = false;
  if (!started) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gk::WInitialise();
    gk::WindowOpen(0, gk::KitDefault, gk::KitDefault, 900, 700, 0, "quorin bench");
    started = true;
  }
}

void BM_QuorinDrawPlot3D(benchmark::State& state) {
  start_window();
  quorin::INIT_GLOBAL_PARAMETERS();
  auto& m = quorin::model;
  const int n = 20000;
  m.points_3d.assign(n, {});
  m.point_shown.assign(n, true);
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i);
    m.points_3d[i] = {std::sin(0.37f * t), std::cos(0.23f * t), std::sin(0.11f * t + 1.0f), std::fmod(t, 97.0f), 2.0f};
  }
  m.n_points_3d = n;
  m.show_observed = true;
  m.d_min = 1.0f;
  m.view_3d = true;
  quorin::SET_SCALE_LIMITS();
  quorin::make_view_bitmap();
  for (auto _ : state) quorin::DRAW_PLOT_3D();
  quorin::destroy_view_bitmap();
}
BENCHMARK(BM_QuorinDrawPlot3D)->Unit(benchmark::kMillisecond);

void BM_QuorinListReflec3D(benchmark::State& state) {
  quorin::INIT_GLOBAL_PARAMETERS();
  auto& m = quorin::model;
  tlvr::crystal_metrics::set_crystal_cell({20, 20, 20}, {90, 90, 90}, m.cells[0]);
  m.n_cells = 1;
  m.d_min = 0.8f;
  for (auto _ : state) {
    quorin::LIST_REFLEC_3D();
    benchmark::DoNotOptimize(m.plane_list.Num_Refs);
  }
}
BENCHMARK(BM_QuorinListReflec3D)->Unit(benchmark::kMillisecond);

}  // namespace
