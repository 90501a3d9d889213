// gorvex's hot loops: the resampling of a 128^3 map over shifted limits, and
// the contour drawing of a 129 x 129 section with 20 levels into the view's
// bitmap (headless).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "gorvex.h"
#include "tlvr_gui_kit.h"

namespace {

namespace g = gorvex;
namespace gk = tlvr::gui_kit;

// Fills gorvex's shared map and plot state with a smooth periodic density, which both benchmarks
// need before they set limits and steps and resample it. The plot grid gets one node more per axis
// than the map, because 128 steps of 1/128 across a width of 1 have 129 ends. Nothing is returned,
// so the order of calls carries the data.
void make_map(int n) {
  g::Map_Grid = {n, n, n};
  g::Density_Extents = g::Map_Grid;
  g::Plot_Grid_Extents = {n + 1, n + 1, n + 1};
  g::Density_Map.assign(static_cast<std::size_t>(n) * n * n, 0.0f);
  g::Plot_Grid.assign(static_cast<std::size_t>(n + 1) * (n + 1) * (n + 1), 0.0f);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        g::Density_Map[g::map_index(g::Density_Extents, i, j, k)] =
            std::cos(6.2831853f * (i - 1) / n) + std::sin(6.2831853f * (j - 1) / n) * std::cos(6.2831853f * (k - 1) / n);
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, g::Map_Cell);
}

void BM_Extract_Map_Section_128(benchmark::State& state) {
  make_map(128);
  // Each range is one cell wide but starts off zero, so part of every axis falls outside 0 to 1.
  g::Plot_Limits = {{{-0.25f, 0.75f}, {-0.1f, 0.9f}, {0.3f, 1.3f}}};
  g::Plot_Steps = {1.0f / 128, 1.0f / 128, 1.0f / 128};
  for (auto _ : state) {
    g::Extract_Map_Section();
    benchmark::DoNotOptimize(g::Plot_Grid.data());
  }
}
BENCHMARK(BM_Extract_Map_Section_128)->Unit(benchmark::kMillisecond);

void BM_Draw_Contour_Map_129(benchmark::State& state) {
  make_map(128);
  g::Plot_Limits = {{{0, 1}, {0, 1}, {0, 1}}};
  g::Plot_Steps = {1.0f / 128, 1.0f / 128, 1.0f / 128};
  // Run once, untimed, so that the drawing loop finds a filled Plot_Grid.
  g::Extract_Map_Section();
  gk::WindowOpen(gk::StatusBar, 0, 0, 800, 600, 0, "bench");
  g::View_Bitmap = 0;
  g::Level_Count = 20;
  g::Plot_Kind = 1;
  for (auto _ : state) g::Draw_Contour_Map();
  gk::WindowClose();
}
BENCHMARK(BM_Draw_Contour_Map_129)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede WInitialise, since Qt picks its platform when the application is created.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gk::WInitialise(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gk::WTerminate();
  return 0;
}
