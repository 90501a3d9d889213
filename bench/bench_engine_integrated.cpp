// Integrated intensities: reading a file of 200,000 reflections through the
// format its second line carries, and the extinction correction of one
// reflection under the Becker-Coppens and Shelx-like models.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_records.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;

constexpr int reflections = 200000;

// The order matters: the old arrays go first, the limits are set before the allocation that uses
// them, and the cell, space group and flags come last so that the resets do not wipe them.
void prepare_phase(int max_reflx) {
  te::Deallocate_Engine_Arrays();
  // A job of its own, as the programs start each one: nothing of the benches
  // run before it in this process (their patterns, names, flags) stays.
  te::Reset_Job_State();
  // Leaves ten places beyond the reflections asked for: 200000 gives 200010.
  te::Dimension_Limits = {1, max_reflx + 10, max_reflx + 10, 10, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  tlvr::crystal_metrics::set_crystal_cell({30.0f, 30.0f, 30.0f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(te::Phase_Cell, 1));
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", tlvr::at1(te::Phase_Space_Group, 1));
  te::Phase_Pattern(1, 1).Irf = 4;
  te::Phase_Pattern(1, 1).Jtyp = 0;
}

void BM_IntegratedIntensityFile(benchmark::State& state) {
  const fs::path stem = fs::temp_directory_path() / "tlvr_bench_integrated";
  // The reader is handed only the stem, through Control_Code, so this name must stay the stem
  // followed by "1.hkl".
  const fs::path file = stem.string() + "1.hkl";
  {
    // The stream lives in a block of its own, so the file is flushed and closed before the reader
    // opens it.
    std::ofstream out(file);
    // The second line holds the format the reader will use. It must stay the same as the one that
    // writes the rows below.
    out << "200000 reflections\n(3i4,2f10.2,i4,3f8.4)\n  1.5406   0   0   0.0   0.0   0   1\n";
    int written = 0;
    // The full ranges would give 61 * 61 * 60 = 223260 rows, so all three loops also test the
    // count; the last row written is 24 9 20. Starting l at 1 keeps 0 0 0 out.
    for (int h = -30; h <= 30 && written < reflections; ++h)
      for (int k = -30; k <= 30 && written < reflections; ++k)
        for (int l = 1; l <= 60 && written < reflections; ++l, ++written)
          out << tlvr::fortran_io::fmt("(3i4,2f10.2,i4,3f8.4)", h, k, l, 100.0f + static_cast<float>(l), 2.0f, 1,
                                       0.1f, 0.2f, 0.3f)
              << '\n';
  }
  prepare_phase(reflections);
  te::Control_Code = stem.string();
  for (auto _ : state) {
    te::Read_Integrated_Intensities(1, 1);
    benchmark::DoNotOptimize(te::Reflection_Arrays.FOBS(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * reflections);
  te::Deallocate_Engine_Arrays();
  fs::remove(file);
}
BENCHMARK(BM_IntegratedIntensityFile)->Unit(benchmark::kMillisecond);

// Runs once for each model number, 1 to 4, on 1000 reflections prepared before the timing.
void BM_ExtinctionCorrection(benchmark::State& state) {
  constexpr int count = 1000;
  prepare_phase(count);
  tlvr::at1(te::Phase_Flags, 1).Ext_Model = static_cast<int>(state.range(0));
  // Fills slots 13 to 18 with 0.1 to 0.6 and numbers them as parameters 1 to 6.
  for (int i = 1; i <= 6; ++i) {
    te::Profile_Parameters.Profile_Value(1, 12 + i, 1) = 0.1f * static_cast<float>(i);
    te::Profile_Parameters.Profile_Number(1, 12 + i, 1) = i;
  }
  te::Reflection_Arrays_Type& R = te::Reflection_Arrays;
  for (int r = 1; r <= count; ++r) {
    R.FF(r, 1) = 100.0f + static_cast<float>(r);
    R.REFS(r, 1, 1) = 0.5f;
    // These two coefficients are worked out once here, so their cost is not part of the timed
    // correction.
    R.REFS(r, 2, 1) = te::Bc_Gauss_Coef_A(0.6f);
    R.REFS(r, 3, 1) = te::Bc_Gauss_Coef_B(0.6f);
  }
  for (auto _ : state) {
    for (int r = 1; r <= count; ++r) {
      // Indices vary with r while the last stays 1, so 0 0 0 cannot occur: r = 8 gives 1 3 1. The
      // set repeats after 35 reflections.
      const std::array<float, 3> hkl = {static_cast<float>(r % 7), static_cast<float>(r % 5), 1.0f};
      const float s2 = (hkl[0] * hkl[0] + hkl[1] * hkl[1] + 1.0f) / 900.0f;
      te::Extinction_Correction(1, r, 1, hkl, s2, 1.54f);
    }
    benchmark::DoNotOptimize(R.CORR(count, 1));
  }
  // Counts single corrections, so the reported rate is per reflection and not per pass of 1000.
  state.SetItemsProcessed(state.iterations() * count);
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_ExtinctionCorrection)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

}  // namespace
