// The calculated intensities of a Laue pattern in one refinement cycle with
// their normal equations: 50,000 observations of 5,000 unique reflections of
// a triclinic crystal (each seen at ten wavelengths), the incident spectrum a
// Chebyshev expansion of 60 refined coefficients and the scale refined, set
// up from a control file as px2k sets it up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace ru = tlvr::reflections_utilities;

// The product with repeats, 50,000, is also written as text in the header of x.laue and has to
// stay below the MaxREFLX of 60000.
constexpr int unique_reflections = 5000;
constexpr int repeats = 10;
// A multiple of six, because write_run puts six coefficients on a line: 60 gives ten lines. With
// the scale this makes 61 parameters, within the MaxPARAM of 80.
constexpr int flux_terms = 60;

void write_run(const fs::path& dir) {
  {
    std::ofstream dim(dir / "pradex.dim");
    dim << "MaxPOINT = 1000 !\nMaxREFLX = 60000 !\nMaxPARAM = 80 !\nMaxOVERL = 20 !\n";
  }
  std::ofstream pcr(dir / "x.pcr");
  pcr << "COMM triclinic crystal, Laue pattern\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "   1   1   0   0   0.05  0.62  0.002\n"
         "x.laue\n"
         "  0.50000   1.50000   1.00000\n";
  for (int row = 0; row < flux_terms / 6; ++row) {
    // The coefficients fall off as 0.02 / n, from 0.0200 for the first to 0.0003 for the sixtieth,
    // so none is rounded to zero by the four decimals.
    for (int i = 1; i <= 6; ++i) pcr << fio::fmt("(F9.4)", 0.02f / static_cast<float>(6 * row + i));
    pcr << "\n";
  }
  // The file itself refines one parameter, the scale with codeword 11.00. The spectrum's
  // coefficients are numbered later, in the benchmark function.
  pcr << "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000\n"
         "      1    !Number of refined parameters\nP1 phase\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   4   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0\n"
         "P 1                      <--Space group symbol\n"
         "Fe1   FE    0.10000   0.20000   0.30000   0.50000  1.00000   0   0   0   0\n"
         "     0.00     0.00     0.00     0.00     0.00\n"
         "O1    O     0.40000   0.10000   0.70000   0.80000  1.00000   0   0   0   0\n"
         "     0.00     0.00     0.00     0.00     0.00\n"
         "O2    O     0.70000   0.60000   0.20000   0.80000  1.00000   0   0   0   0\n"
         "     0.00     0.00     0.00     0.00     0.00\n"
         "Fe2   FE    0.80000   0.90000   0.60000   0.50000  1.00000   0   0   0   0\n"
         "     0.00     0.00     0.00     0.00     0.00\n"
         "   2.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1\n"
         "    11.00 0.0 0.0 0.0 0.0 0.0\n"
         "   0.01000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1\n"
         "     0.00 0.0 0.0 0.0 0.0 0.0 0.0\n"
         "  10.000000  11.000000  12.000000  88.000000  95.000000  91.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "   0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "      0.00       0.00       0.00       0.00       0.00\n";
  // The cell and space group repeat those in the control file text above and have to change
  // together with it, since the reflection list is made from them.
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 11.0f, 12.0f}, {88.0f, 95.0f, 91.0f}, cell);
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", group);
  std::vector<ru::Hkl_Short_Type> list(40000);
  int count = 0;
  // Between the limits 0.05 and 0.62 in sin(theta)/lambda, half the reciprocal sphere of this cell
  // holds about 5,200 reflections. Lowering the upper limit could leave fewer than 5,000, and then
  // fewer rows than the header announces.
  ru::hkl_uni_reflect(cell, group, true, 0.05f, 0.62f, "s", count, list);
  std::ofstream laue(dir / "x.laue");
  laue << "50000 observations\n";
  for (int j = 0; j < std::min(count, unique_reflections); ++j) {
    const ru::Hkl_Short_Type& u = list[static_cast<std::size_t>(j)];
    for (int k = 0; k < repeats; ++k) {
      // Ten wavelengths 0.1 apart, shifted by up to 0.018 from one reflection to another: j = 8, k
      // = 3 gives 0.803. The cap keeps sin(theta) at 0.95 or less. At the list's limit of 0.62 it
      // is 1.532, above the longest wavelength of 1.418, so it takes effect only if that limit is
      // raised.
      const float lambda = std::min(0.5f + 0.1f * static_cast<float>(k) + 0.003f * static_cast<float>(j % 7), 0.95f / u.Stl);
      // Half the reciprocal of sin(theta)/lambda is the d spacing: 0.25 gives 2 angstrom.
      laue << fio::fmt("(3I4,2F12.3,F5.1,F10.6,2F7.2,F9.5,2F5.1)", u.Hkl, 100.0f, 5.0f, 0.0f, 0.5f / u.Stl, 0.0f,
                       static_cast<float>(j % 30), lambda, 0.0f, 0.0f)
           << "\n";
    }
  }
}

void BM_CalcLaueIntensities(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "tlvr_bench_laue_calc";
  fs::create_directories(dir);
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  write_run(dir);
  te::Control_Code = "x";
  te::Open_Run_File(2, 0, 0);
  te::Open_Run_File(1, 0, 0);
  te::Read_Control_File(te::Symmetry_Constraints);
  te::Setup_Run();
  // The 60 Chebyshev coefficients of the spectrum refined beside the scale.
  int np = te::Run_Flags.Refined_Parameter_Count;
  // Done after the setup, which has by then counted the scale from the control file. The numbers
  // continue from there: slot 41 becomes parameter 2 and slot 100 parameter 61.
  for (int slot = 41; slot < 41 + flux_terms; ++slot) {
    te::Global_Parameters.Global_Number(slot, 1) = ++np;
    te::Global_Parameters.Global_Code(slot, 1) = 1.0f;
  }
  // The stored count has to agree with the np passed to the calculation below.
  te::Run_Flags.Refined_Parameter_Count = np;
  for (auto _ : state) {
    te::Calc_Laue_Intensities(1, np);
    benchmark::DoNotOptimize(te::Parameter_Vector.VX(1));
  }
  state.counters["parameters"] = np;
  state.counters["observations"] = te::Phase_Pattern(1, 1).NRefl_Obs;
  // The distinct reflections are reported beside the observations; the item rate below counts
  // observations, ten to a reflection.
  state.counters["unique"] = te::Laue_Data.Unique[0].Count();
  state.SetItemsProcessed(state.iterations() * te::Phase_Pattern(1, 1).NRefl_Obs);
  // The files are closed and the old working directory is restored before the directory is
  // deleted.
  for (int unit : {1, 7, 8, 15}) fio::close_unit(unit);
  fs::current_path(back);
  fs::remove_all(dir);
}
BENCHMARK(BM_CalcLaueIntensities)->Unit(benchmark::kMillisecond);

}  // namespace
