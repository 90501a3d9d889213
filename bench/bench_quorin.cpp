// quorin's 3-D view: one mouse step over 20,000 points (the depth sort and
// the circles into the off-screen bitmap, then its copy to the window), and
// the sphere list of a 20 angstrom cubic cell at d_min 0.8, headless; the
// cell search on 300 points of a monoclinic lattice; the gridding of the
// 1000 spots of an intensity map onto its 50 x 50 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>  // setenv
#include <sstream>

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

// The 300 points of a monoclinic lattice closest to the origin, in a
// general orientation; the console listing goes to a string.
void BM_QuorinSearchShortestVectors(benchmark::State& state) {
  quorin::INIT_GLOBAL_PARAMETERS();
  auto& m = quorin::model;
  tlvr::crystal_metrics::Cell_Type cell{};
  tlvr::crystal_metrics::set_crystal_cell({5.1f, 7.3f, 9.2f}, {90.0f, 97.0f, 90.0f}, cell);
  std::vector<std::array<float, 5>> pts;
  for (int h = -8; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -8; l <= 8; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        std::array<float, 3> c{};
        for (int i = 0; i < 3; ++i) c[i] = cell.BL_M[i][0] * h + cell.BL_M[i][1] * k + cell.BL_M[i][2] * l;
        const float x = 0.6f * c[0] + 0.8f * c[1], y = -0.8f * c[0] + 0.6f * c[1];
        pts.push_back({x, y, c[2], 100.0f, 1.0f / std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2])});
      }
  std::sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a[4] > b[4]; });
  pts.resize(300);
  m.points_3d = pts;
  m.point_shown.assign(pts.size(), true);
  m.point_hkl.assign(pts.size(), {});
  m.n_points_3d = 300;
  m.d_min = pts.back()[4];
  std::ostringstream sink;
  quorin::set_console(&sink);
  for (auto _ : state) {
    bool found = false;
    quorin::SEARCH_SHORTEST_VECTORS(found);
    benchmark::DoNotOptimize(found);
    sink.str("");
  }
  quorin::set_console(nullptr);
}
BENCHMARK(BM_QuorinSearchShortestVectors)->Unit(benchmark::kMillisecond);

// 1000 spots scattered over a reflection's box, gridded onto the map's
// 50 x 50 nodes with its search radii, into an off-screen bitmap's plot.
void BM_QuorinIntensityMapGridding(benchmark::State& state) {
  start_window();
  auto& w = quorin::map_work;
  w.x.assign(quorin::max_map_spots, 0.0f);
  w.y.assign(quorin::max_map_spots, 0.0f);
  w.value.assign(quorin::max_map_spots, 0.0f);
  for (int i = 0; i < quorin::max_map_spots; ++i) {
    const float t = static_cast<float>(i);
    w.x[i] = 2.0f + 0.5f * std::sin(1.7f * t);
    w.y[i] = 1.0f + 0.5f * std::cos(2.3f * t + 0.4f);
    w.value[i] = 100.0f * std::exp(-8.0f * ((w.x[i] - 2.0f) * (w.x[i] - 2.0f) + (w.y[i] - 1.0f) * (w.y[i] - 1.0f)));
  }
  w.count = quorin::max_map_spots;
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, 400, 400);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IPgArea(0.05f, 0.05f, 0.95f, 0.95f);
  for (auto _ : state) {
    quorin::grid_map_spots();
    benchmark::DoNotOptimize(w.grid.data());
  }
  gk::WBitmapDestroy(bitmap);
}
BENCHMARK(BM_QuorinIntensityMapGridding)->Unit(benchmark::kMillisecond);

}  // namespace
