// Merging the Fourier file of a pattern: 100,000 lines of a cubic phase
// (P m -3 m, a = 30 angstrom) reduced to unique reflections with the
// data-reduction listing.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;

// Caps the file: h, k and l from -23 to 23 give 47 x 47 x 47 - 1 = 103,822 triples without the
// origin, so the loops stop part way through the layer h = 22.
constexpr int lines = 100000;

void BM_MergeFourierFileOfACubicPhase(benchmark::State& state) {
  // Arrays left by an earlier benchmark in the same process have to go before new limits are set
  // and allocated.
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 20, 20, 10, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  tlvr::crystal_metrics::set_crystal_cell({30.0f, 30.0f, 30.0f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(te::Phase_Cell, 1));
  tlvr::crystallographic_symmetry::set_spacegroup("P m -3 m", tlvr::at1(te::Phase_Space_Group, 1));
  te::Pattern_Slot(1).Job = 1;
  const fs::path stem = fs::temp_directory_path() / "tlvr_bench_merge";
  te::Control_Code = stem.string();
  const std::string fourier = stem.string() + "1.fou";
  std::string text;
  int written = 0;
  for (int h = -23; h <= 23 && written < lines; ++h)
    for (int k = -23; k <= 23 && written < lines; ++k)
      for (int l = -23; l <= 23 && written < lines; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const std::array<float, 3> q = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        // Reads the cell of phase 1, so set_crystal_cell has to run before this loop.
        const float s = tlvr::reflections_utilities::hs_r(q, tlvr::at1(te::Phase_Cell, 1));
        // Since 37 and 23 share no factor, the fourth value runs through 23 different levels from
        // 100 to 122 before it repeats: 100 for the first line, 114 for the second.
        text += fio::fmt("(3I4,5F14.6)", std::array<int, 3>{h, k, l}, 10.0f, 0.0f,
                         100.0f + static_cast<float>((written * 37) % 23), 2.0f, s) +
                "\n";
        ++written;
      }
  for (auto _ : state) {
    state.PauseTiming();
    // The temporary stream closes at the end of this statement, so the full text is on disk before
    // unit 9 opens the file. Truncating gives each iteration the same input, and both steps stay
    // outside the timing.
    std::ofstream(fourier, std::ios::trunc) << text;
    fio::open_unit(9, fourier, fio::Open_Mode::append);
    state.ResumeTiming();
    te::Write_Mrg_File(9, 1);
    fio::close_unit(9);
  }
  // Counts the lines really written, so the rate stays right if the index range is made too small
  // to reach the cap.
  state.SetItemsProcessed(state.iterations() * written);
  te::Deallocate_Engine_Arrays();
  fs::remove(fourier);
  fs::remove(stem.string() + ".mrg");
}
BENCHMARK(BM_MergeFourierFileOfACubicPhase)->Unit(benchmark::kMillisecond);

}  // namespace
