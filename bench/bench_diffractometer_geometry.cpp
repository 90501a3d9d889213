// The scattering vector of every pixel of one 2560 x 1980 frame of a flat
// area detector, as the detector-image viewer maps a frame into reciprocal
// space.
#include <benchmark/benchmark.h>

#include "tlvr_diffractometer_geometry.h"
#include "tlvr_numor_data.h"

namespace dg = tlvr::diffractometer_geometry;

static void BM_DetectorPixelVectorsOfAFrame(benchmark::State& state) {
  const int nh = 2560, nv = 1980;
  dg::Detector_Geometry_Setup(488.0f, 0.2f, 0.2f, nh, nv, static_cast<int>(state.range(0)));
  tlvr::numor_data::Crystal_Scan_Type scan;
  scan.scan_type = "omega";
  scan.angles = {10.0f, 20.0f, 5.0f, 40.0f, 0.0f};
  scan.frame_values.allocate(4, 1, 12.5f);
  tlvr::numor_data::Current_UB_Set = true;
  tlvr::numor_data::Current_UB_Wave = 0.8f;
  for (auto _ : state) {
    float sum = 0.0f;
    dg::Vec3f z1;
    for (int i = 0; i < nv; ++i)
      for (int j = 0; j < nh; ++j) {
        dg::Detector_Pixel_Vector(i, j, 1, scan, z1);
        sum += z1[0];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * nh * nv);
}
BENCHMARK(BM_DetectorPixelVectorsOfAFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
