// Powder numors summed into one pattern per second: 50 KT2 numors of nine
// banks with a calibration, and 20 KX7 numors of 500 frames, both through
// the spline grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tlvr_numor_data.h"
#include "tlvr_powder_patterns.h"

namespace nd = tlvr::numor_data;

namespace {

// Smooth counts that stay between 200 and 800, so they are positive everywhere. The numor only
// shifts the phase, which makes successive numors similar but not equal.
float counts_at(int cell, int column, int numor) {
  return 500.0f + 300.0f * std::sin(0.13f * static_cast<float>(cell) + 0.7f * static_cast<float>(column) +
                                    0.01f * static_cast<float>(numor));
}

// 50 KT2 numors whose detector angle moves by 0.05 degrees from one to the next.
std::vector<nd::Powder_Scan_Type> kt2_list() {
  std::vector<nd::Powder_Scan_Type> scans(50);
  for (int i = 0; i < 50; ++i) {
    nd::Powder_Scan_Type& s = scans[static_cast<std::size_t>(i)];
    s.numor = 1000 + i;
    s.instrument = "KT2";
    s.monitor = 1.0e5f + 10.0f * static_cast<float>(i);
    s.time = 100.0f;
    s.n_pixels = 64;
    s.n_frames = 9;
    s.counts.allocate(64, 9);
    s.frame_values.allocate(9, 9);
    // Runs from 10.0 for the first numor to 12.45 for the last, so the numors overlap without
    // sharing the same positions.
    s.frame_values(3, 1) = 10.0f + 0.05f * static_cast<float>(i);
    for (int b = 1; b <= 9; ++b)
      for (int c = 1; c <= 64; ++c) s.counts(c, b) = counts_at(c, b, i);
  }
  return scans;
}

// Must agree with the shape of the scans from kt2_list, 64 cells by 9 banks. The efficiencies rise
// with the cell from 0.902 to 1.028, the same in each bank.
nd::Calibration_Detector_Type kt2_calibration() {
  nd::Calibration_Detector_Type cal;
  cal.Name_Instrm = "KT2";
  cal.NDet = 9;
  cal.NPVer = 64;
  cal.PosX.assign(9, 0.0f);
  cal.Effic.allocate(64, 9, 1.0f);
  cal.Active.allocate(64, 9, true);
  for (int b = 1; b <= 9; ++b) {
    // PosX is a plain vector counted from 0 while Effic and Active are indexed from 1, hence b -
    // 1: bank 1 gets 0.01 in element 0 and bank 9 gets 0.09 in element 8.
    cal.PosX[static_cast<std::size_t>(b - 1)] = 0.01f * static_cast<float>(b);
    for (int c = 1; c <= 64; ++c) cal.Effic(c, b) = 0.9f + 0.002f * static_cast<float>(c);
  }
  // One cell of the 576 is switched off, so the sum also meets a masked cell.
  cal.Active(7, 3) = false;
  return cal;
}

// 20 KX7 numors of 25 detectors over 500 frames of 0.1 degrees, each numor
// starting 0.02 degrees above the one before.
std::vector<nd::Powder_Scan_Type> kx7_list() {
  std::vector<nd::Powder_Scan_Type> scans(20);
  for (int i = 0; i < 20; ++i) {
    nd::Powder_Scan_Type& s = scans[static_cast<std::size_t>(i)];
    s.numor = 2000 + i;
    s.instrument = "KX7";
    s.time = 10.0f;
    s.n_pixels = 25;
    s.n_frames = 500;
    s.counts.allocate(25, 500);
    s.frame_values.allocate(3, 500);
    for (int j = 1; j <= 500; ++j) {
      s.frame_values(2, j) = 2000.0f;
      // The first numor runs from 150.0 to 199.9 and the last, with i = 19, from 150.38 to 200.28.
      // The offset of 0.02 is a fifth of the frame step, so points of different numors fall
      // between each other.
      s.frame_values(3, j) = 150.0f + 0.02f * static_cast<float>(i) + 0.1f * static_cast<float>(j - 1);
      // The frame j takes the cell argument and the detector k the column argument, so the wave of
      // 0.13 per step runs along the scan of each detector.
      for (int k = 1; k <= 25; ++k) s.counts(k, j) = counts_at(j, k, i);
    }
  }
  return scans;
}

}  // namespace

static void BM_sum_50_kt2_numors_with_calibration(benchmark::State& state) {
  const std::vector<nd::Powder_Scan_Type> scans = kt2_list();
  const nd::Calibration_Detector_Type cal = kt2_calibration();
  const std::vector<bool> active(scans.size(), true);
  tlvr::powder_patterns::Powder_Pattern_Type pattern;
  for (auto _ : state) {
    // The two empty optionals only fill the places before the calibration, which is passed by
    // address and so has to outlive the loop.
    nd::Sum_Powder_Scans(scans, static_cast<int>(scans.size()), active, pattern, std::nullopt, std::nullopt, &cal);
    benchmark::DoNotOptimize(pattern.y.data());
  }
  if (nd::err_numor) state.SkipWithError(nd::err_numor_message.c_str());
  // One item is one complete sum, not one numor: the rate times 50 gives numors per second.
  state.SetItemsProcessed(state.iterations());
  state.counters["points"] = pattern.npoints;
}
BENCHMARK(BM_sum_50_kt2_numors_with_calibration)->Unit(benchmark::kMillisecond);

static void BM_sum_20_kx7_numors_of_500_frames(benchmark::State& state) {
  const std::vector<nd::Powder_Scan_Type> scans = kx7_list();
  const std::vector<bool> active(scans.size(), true);
  tlvr::powder_patterns::Powder_Pattern_Type pattern;
  for (auto _ : state) {
    // Without the trailing arguments this call takes their defaults, so no calibration is handed
    // over here.
    nd::Sum_Powder_Scans(scans, static_cast<int>(scans.size()), active, pattern);
    benchmark::DoNotOptimize(pattern.y.data());
  }
  if (nd::err_numor) state.SkipWithError(nd::err_numor_message.c_str());
  state.SetItemsProcessed(state.iterations());
  state.counters["points"] = pattern.npoints;
}
BENCHMARK(BM_sum_20_kx7_numors_of_500_frames)->Unit(benchmark::kMillisecond);
