// gorvex's isosurface view: the surface of a 128^3 map built (mesh, the
// turn to Cartesian coordinates, the centring and the units), and one mouse
// step of the view, which turns the 150,000 records of a full mesh and
// draws them into the view's bitmap (headless).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "gorvex.h"
#include "tlvr_gui_kit.h"

namespace {

namespace g = gorvex;
namespace gk = tlvr::gui_kit;

// A map of rods and sheets that crosses its mean in many places.
void make_map(int n) {
  g::Map_Grid = {n, n, n};
  g::Density_Extents = g::Map_Grid;
  g::Density_Map.assign(static_cast<std::size_t>(n) * n * n, 0.0f);
  double sum = 0.0, sum2 = 0.0;
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const float v = std::cos(6.2831853f * (i - 1) / n * 3) + std::sin(6.2831853f * (j - 1) / n * 2) *
                                                                       std::cos(6.2831853f * (k - 1) / n * 2);
        g::Density_Map[g::map_index(g::Density_Extents, i, j, k)] = v;
        sum += v;
        sum2 += static_cast<double>(v) * v;
      }
  const double points = static_cast<double>(n) * n * n;
  g::Map_Mean = static_cast<float>(sum / points);
  g::Map_Sigma = static_cast<float>(std::sqrt(std::max(0.0, sum2 / points - (sum / points) * (sum / points))));
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 12.0f, 14.0f}, {90.0f, 100.0f, 90.0f}, g::Map_Cell);
}

void BM_Build_Isosurface_128(benchmark::State& state) {
  make_map(128);
  g::Fragment_On = g::Iso_Box_Fixed = false;
  g::Iso_Sigma_Level = 0.5f;
  for (auto _ : state) {
    g::Build_Isosurface();
    benchmark::DoNotOptimize(g::Iso_Vertices.data());
  }
  state.counters["records"] = g::Iso_Vertex_Count;
}
BENCHMARK(BM_Build_Isosurface_128)->Unit(benchmark::kMillisecond);

void BM_Isosurface_Mouse_Step_150000(benchmark::State& state) {
  // A full list of triangles on a sphere, drawn into an 800 x 600 bitmap.
  g::Iso_Vertices.assign(g::iso_capacity, {});
  for (int n = 0; n < g::iso_capacity; ++n) {
    const float t = 0.001f * static_cast<float>(n / 3), p = 0.37f * static_cast<float>(n);
    g::Iso_Vertices[static_cast<std::size_t>(n)] = {5.0f * std::sin(t) * std::cos(p), 5.0f * std::sin(t) * std::sin(p),
                                                    5.0f * std::cos(t), 1.0f};
  }
  g::Iso_Vertex_Count = g::iso_capacity;
  g::Fragment_On = false;
  g::Plot_Kind = 4;
  g::View_Units = {-7.0f, 7.0f, -7.0f, 7.0f, 0.0f, 0.0f};
  gk::WindowOpen(gk::StatusBar, 0, 0, 800, 600, 0, "bench");
  g::View_Bitmap = 0;
  g::Mouse_Button = 1;
  g::Mouse_X = g::Mouse_Y = 0.0f;
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.05f;
    g::Iso_Mouse_Move(x, 0.0f);  // one step of a drag: a turn about the vertical and the drawing
  }
  gk::WindowClose();
  state.counters["records"] = g::Iso_Vertex_Count;
}
BENCHMARK(BM_Isosurface_Mouse_Step_150000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gk::WInitialise(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gk::WTerminate();
  return 0;
}
