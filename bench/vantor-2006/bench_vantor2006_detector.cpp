// The reciprocal-space grid of a 640 x 256 numor of 50 frames, the sum of
// that numor's frames, and the drawing of a 2,048 x 2,048 detector image
// (its detector taken from an instrument file) as a custom-colour contour
// fill of 20 levels into the plot bitmap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reciprocal_grid.h"
#include "detector_mode.h"
#include "plot_state.h"
#include "preferences.h"
#include "bench_vantor2006_window.h"
#include "tlvr_gui_kit.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_numor_data.h"

namespace {

namespace nd = tlvr::numor_data;
namespace det = vantor2006::detector;

constexpr int nh = 640, nv = 256, frames = 50;

const nd::Crystal_Scan_Type& numor() {
  static const nd::Crystal_Scan_Type scan = [] {
    nd::Store_Instrument_UB(1.2f, nd::Default_UB);
    tlvr::diffractometer_geometry::Detector_Geometry_Setup(500.0f, 1.0f, 1.0f, nh, nv, 2);
    nd::Crystal_Scan_Type s;
    s.numor = 1;
    s.scan_type = "omega";
    s.angles = {0.0f, 10.0f, 20.0f, 40.0f, 0.0f};
    s.n_frames = frames;
    s.n_pixels = nh * nv;
    s.frame_values.allocate(7, frames, 0.0f);
    for (int f = 1; f <= frames; ++f) s.frame_values(4, f) = 10.0f + 0.2f * static_cast<float>(f);
    s.counts.allocate(nh * nv, frames, 0.0f);
    for (std::size_t i = 0; i < s.counts.data.size(); ++i) s.counts.data[i] = static_cast<float>(i % 97);
    return s;
  }();
  return scan;
}

void BM_BuildReciprocalGrid(benchmark::State& state) {
  const nd::Crystal_Scan_Type& scan = numor();
  for (auto _ : state) {
    det::Reciprocal_Grid grid;
    std::ostringstream out;
    det::Build_Reciprocal_Grid(scan, grid, out);
    benchmark::DoNotOptimize(grid.cells.data());
  }
}
BENCHMARK(BM_BuildReciprocalGrid)->Unit(benchmark::kMillisecond);

void BM_SumDetectorFrames(benchmark::State& state) {
  const nd::Crystal_Scan_Type& scan = numor();
  det::Detector_Image image;
  det::Setup_Pixel_Image(nh, nv, image);
  for (auto _ : state) {
    det::Sum_Detector_Frames(scan, 1, true, 0, image);
    benchmark::DoNotOptimize(image.values.data());
  }
}
BENCHMARK(BM_SumDetectorFrames)->Unit(benchmark::kMillisecond);

// The detector mode's drawing pane (the main window here) over a detector
// of 2,048 x 2,048 pixels read from an instrument file with "Load
// instrument settings", the image a field of peaks on a background.
void set_up_large_image() {
  static bool done = false;
  if (done) return;
  done = true;
  namespace gk = tlvr::gui_kit;
  using namespace vantor2006;
  vantor2006_bench::open_bench_window(1000, 650);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_detector_2048.def";
  {
    std::ofstream out(file);
    out << "NAME BIGDET\nDIM_XY 400 400 2048 2048\n";
  }
  nd::Read_Current_Instrm(file.string());
  std::filesystem::remove(file);
  auto& d = Detector2D;
  d.win_mode2d = gk::MainWindow;
  d.load_instrument_settings = true;
  Setup_Pixel_Grid();
  for (int j = 1; j <= d.image.ny; ++j)
    for (int i = 1; i <= d.image.nx; ++i) {
      const float u = static_cast<float>(i % 256) - 128.0f, v = static_cast<float>(j % 256) - 128.0f;
      d.image.at(i, j) = 10.0f + 1000.0f * std::exp(-(u * u + v * v) / 200.0f);
    }
  Plot_Preferences.contour_type = 5;
  Plot_Preferences.contour_levels = 20;
}

void BM_DrawDetectorImage2048(benchmark::State& state) {
  set_up_large_image();
  const auto& d = vantor2006::Detector2D;
  if (d.image.nx != 2048 || d.image.ny != 2048) {
    state.SkipWithError("the instrument file gave no 2048 x 2048 detector");
    return;
  }
  for (auto _ : state) {
    vantor2006::Draw_Detector_Image(1.0f, 2048.0f, 1.0f, 2048.0f);
    benchmark::DoNotOptimize(vantor2006::Plot_State.PlotBitmap);
  }
}
BENCHMARK(BM_DrawDetectorImage2048)->Unit(benchmark::kMillisecond);

}  // namespace
