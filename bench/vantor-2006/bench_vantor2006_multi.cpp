// The multi-file views of a large profile series: the grid of 500 profiles
// of 2,000 points and its custom-filled contour map, the stacked 3-D graph
// of 200 profiles of 5,000 points, and the model of a 2,000 by 200 grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "model_window.h"
#include "plot_state.h"
#include "preferences.h"
#include "profile_list.h"
#include "bench_vantor2006_window.h"
#include "tlvr_gui_kit.h"

namespace {

namespace gk = tlvr::gui_kit;
using namespace vantor2006;

void open_window() { vantor2006_bench::open_bench_window(1600, 1000); }

// n profiles of npts points on one grid, a peak drifting with the profile.
void series(int n, int npts) {
  open_window();
  nperfiles = n;
  Plot_State.PresentXspace = "2theta";
  for (int i = 1; i <= n; ++i) {
    auto& p = Profile_Pattern(i);
    p.npoints = npts;
    p.x.resize(static_cast<std::size_t>(npts));
    p.y.resize(static_cast<std::size_t>(npts));
    for (int k = 0; k < npts; ++k) {
      const float x = 10.0f + 0.05f * static_cast<float>(k);
      const float c = 30.0f + 0.02f * static_cast<float>(i);
      p.x[static_cast<std::size_t>(k)] = x;
      p.y[static_cast<std::size_t>(k)] = 100.0f + 900.0f * std::exp(-(x - c) * (x - c) / 0.5f);
    }
    p.t_sample = 10.0f + static_cast<float>(i);
  }
}

void BM_PrepareMultiFileGrid(benchmark::State& state) {
  series(500, 2000);
  bool error = false;
  std::string message;
  for (auto _ : state) {
    Prepare_MultiFile_Grid(0.0f, 1000.0f, 1, 500, error, message);
    benchmark::DoNotOptimize(Grid_Z.data());
  }
  if (error) state.SkipWithError(message.c_str());
}
BENCHMARK(BM_PrepareMultiFileGrid)->Unit(benchmark::kMillisecond);

void BM_CustomFillContour(benchmark::State& state) {
  series(500, 2000);
  bool error = false;
  std::string message;
  Prepare_MultiFile_Grid(0.0f, 1000.0f, 1, 500, error, message);
  Plot_Preferences.contour_type = 5;
  for (auto _ : state) plot_graph2dcontour(0.0f, 1000.0f, 1, 500);
  if (error) state.SkipWithError(message.c_str());
}
BENCHMARK(BM_CustomFillContour)->Unit(benchmark::kMillisecond);

void BM_StackedGraph3D(benchmark::State& state) {
  series(200, 5000);
  for (auto _ : state) plot_graph3d(200, 10.0f, 260.0f, 0.0f, 1000.0f, 30.0f, 22.0f);
}
BENCHMARK(BM_StackedGraph3D)->Unit(benchmark::kMillisecond);

void BM_BuildModel3D(benchmark::State& state) {
  series(200, 2002);
  bool error = false;
  std::string message;
  Prepare_MultiFile_Grid(10.0f, 110.06f, 1, 200, error, message);
  for (auto _ : state) Build_Model3D();
  if (error) state.SkipWithError(message.c_str());
}
BENCHMARK(BM_BuildModel3D)->Unit(benchmark::kMillisecond);

}  // namespace
