// The two image routines of the retrieval program: the KV5 detector image of
// 10 numors of 50 frames, and the I(h,k,l) grid of a KP1 numor of 100 frames
// on 200 x 200 x 200 cells.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "odrin.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fortran_io.h"

namespace {

namespace nd = tlvr::numor_data;
namespace fs = std::filesystem;

// Runs in a folder of its own: both routines write their file in the
// working directory.
struct Bench_Folder {
  // Initialised before the constructor body changes the directory, so it holds the caller's
  // directory, which the destructor needs to go back to.
  fs::path before = fs::current_path();
  fs::path folder = fs::temp_directory_path() / "bench_odrin";
  Bench_Folder() {
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  ~Bench_Folder() {
    // The folder is left before it is removed, because some systems refuse to delete the current
    // directory. The error code keeps a failed removal from throwing out of the destructor.
    fs::current_path(before);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

nd::Powder_Scan_Type kv5_numor(int numor) {
  nd::Powder_Scan_Type s;
  s.numor = numor;
  s.instrument = "KV5";
  s.n_frames = 50;
  s.n_pixels = 16384;
  s.frame_values.allocate(4, 50);
  s.counts.allocate(16384, 50);
  for (int j = 1; j <= 50; ++j) {
    s.frame_values(2, j) = 1000.0f + static_cast<float>(j);
    s.frame_values(4, j) = 160.0f + 0.02f * static_cast<float>(j - 1);
    // Whole-number counts from 0 to 96 that vary with pixel and frame, cheap to make and the same
    // on every run.
    for (int p = 1; p <= 16384; ++p) s.counts(p, j) = static_cast<float>((p * 7 + j) % 97);
  }
  return s;
}

void BM_Write_Detector_Image(benchmark::State& state) {
  const Bench_Folder folder;
  std::vector<nd::Powder_Scan_Type> numors;
  for (int k = 1; k <= 10; ++k) numors.push_back(kv5_numor(k));
  const std::vector<bool> active(10, true), excluded(128, false);
  tlvr::powder_patterns::Powder_Pattern_Type pattern;
  for (auto _ : state) {
    // Built inside the loop, so setting up the redirect is part of the measured time.
    tlvr::fortran_io::Unit_Redirect out(6);
    odrin::Write_Detector_Image(numors, 10, active, excluded, pattern, std::nullopt, 31.25f);
    benchmark::DoNotOptimize(pattern.y.data());
  }
}
BENCHMARK(BM_Write_Detector_Image)->Unit(benchmark::kMillisecond);

void BM_Write_Zhkl_Grid(benchmark::State& state) {
  const Bench_Folder folder;
  nd::Crystal_Scan_Type s;
  s.numor = 777;
  s.instrument = "KP1";
  s.scan_type = "omega";
  s.hkl_min = {-50.0f, -50.0f, -50.0f};
  s.hkl_max = {50.0f, 50.0f, 50.0f};
  s.angles = {0.0f, 0.0f, 10.0f, 40.0f, 0.0f};
  s.n_frames = 100;
  // Has to match the first dimension of counts and the 640 by 256 given to the detector geometry
  // below.
  s.n_pixels = 640 * 256;
  s.frame_values.allocate(7, 100);
  for (int f = 1; f <= 100; ++f) s.frame_values(4, f) = 10.0f + 0.1f * static_cast<float>(f);
  s.counts.allocate(640 * 256, 100, 5.0f);
  // Write_Zhkl_Grid receives just the numors and their number, so the UB matrix and the detector
  // geometry are set in the libraries before the loop.
  nd::Store_Instrument_UB(2.4f, nd::Default_UB);
  tlvr::diffractometer_geometry::Detector_Geometry_Setup(760.0f, 2.5f, 1.56f, 640, 256, 3);
  const std::vector<nd::Crystal_Scan_Type> numors{s};
  for (auto _ : state) {
    tlvr::fortran_io::Unit_Redirect out(6);
    // The answers the routine reads from unit 5, renewed in each iteration because reading uses
    // them up. Limits of -10 and 10 over 200 cells give 0.1 per cell along each index.
    tlvr::fortran_io::Unit_Redirect in(5, "-10 -10 -10\n10 10 10\n200 200 200\n");
    benchmark::DoNotOptimize(odrin::Write_Zhkl_Grid(numors, 1));
  }
}
BENCHMARK(BM_Write_Zhkl_Grid)->Unit(benchmark::kMillisecond);

}  // namespace
