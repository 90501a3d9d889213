// The reciprocal-space grid of a 640 x 256 numor of 50 frames, and the sum
// of that numor's frames.
#include <benchmark/benchmark.h>

#include <sstream>

#include "qvx_detector_grid.h"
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

}  // namespace
