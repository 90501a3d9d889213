// The calculated integrated intensities of one refinement cycle with their
// normal equations: 20,000 single-crystal reflections of a triclinic
// structure whose atoms refine 50 or 200 parameters (positions and B of
// every atom, the scale and the extinction), set up from a control file as
// px2k sets it up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;

// The count also stands as literal text in the header of x1.hkl, and MaxREFLX in pradex.dim has to
// stay above it, so a change here needs both strings changed.
constexpr int reflections = 20000;

// A P 1 cell of 22 x 24 x 26 angstrom: 20,000 reflections within the range.
void write_run(const fs::path& dir, int atoms) {
  {
    std::ofstream dim(dir / "pradex.dim");
    dim << "MaxPOINT = 30000 !\nMaxREFLX = 25000 !\nMaxPARAM = 250 !\nMaxOVERL = 20 !\n";
  }
  std::ofstream pcr(dir / "x.pcr");
  pcr << "COMM triclinic crystal\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   0   5   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000\n"
      << fio::fmt("(I7)", 4 * atoms + 2) << "    !Number of refined parameters\nP1 phase\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      << fio::fmt("(I4)", atoms) << "   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0\n"
      << "P 1                      <--Space group symbol\n";
  // Running parameter number. A codeword is ten times the number plus 1, so the first atom gets
  // 11, 21, 31 and 41 for x, y, z and B.
  int code = 1;
  for (int a = 0; a < atoms; ++a) {
    // Multiplying by a step and reducing by a prime scatters the atoms. The x values stay distinct
    // for up to 71 atoms, so no two atoms coincide, and the largest possible coordinate is 0.013 *
    // 70 = 0.91.
    const float x = 0.013f * static_cast<float>((a * 37) % 71), y = 0.017f * static_cast<float>((a * 11) % 53),
                z = 0.019f * static_cast<float>((a * 23) % 47);
    pcr << (a % 3 == 0 ? "Fe" : "O") << a + 1 << "   " << (a % 3 == 0 ? "FE" : "O ")
        << fio::fmt("(4F10.5,F9.5,4I4)", x, y, z, 0.5f, 1.0f, 0, 0, 0, 0) << "\n"
        << fio::fmt("(4F9.2,F9.2)", 10.0f * static_cast<float>(code) + 1.0f, 10.0f * static_cast<float>(code + 1) + 1.0f,
                    10.0f * static_cast<float>(code + 2) + 1.0f, 10.0f * static_cast<float>(code + 3) + 1.0f, 0.0f)
        << "\n";
    code += 4;
  }
  // After the loop code is 4 * atoms + 1, which goes to the scale, and the next number goes to the
  // extinction. The last number thus equals the count declared above: 50 for 12 atoms.
  pcr << "!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale\n"
         "   2.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1\n"
      << fio::fmt("(F10.2)", 10.0f * static_cast<float>(code) + 1.0f) << " 0.0 0.0 0.0 0.0 0.0\n"
      << "   0.01000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1\n"
      << fio::fmt("(F10.2)", 10.0f * static_cast<float>(code + 1) + 1.0f) << " 0.0 0.0 0.0 0.0 0.0 0.0\n"
      << "  22.000000  24.000000  26.000000  88.000000  95.000000  91.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "   0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "      0.00       0.00       0.00       0.00       0.00\n";
  std::ofstream hkl(dir / "x1.hkl");
  hkl << "20000 reflections\n(3i4,2f13.4,i3)\n1.5406 0 0\n";
  int written = 0;
  // The count ends all three loops. The ellipsoid below holds roughly 24,500 reflections of the
  // half space, so the list fills before the index ranges run out.
  for (int h = 0; h <= 30 && written < reflections; ++h)
    for (int k = -30; k <= 30 && written < reflections; ++k)
      for (int l = -30; l <= 30 && written < reflections; ++l) {
        // Keeps one reflection of each Friedel pair and drops (0 0 0): (0 0 1) is written, (0 0
        // -1) is not.
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        // The divisors are the squared cell edges, so this limits 1/d^2 to 0.9 with the cell
        // angles neglected, a spacing of about 1.05 angstrom or more.
        if (h * h / 484.0 + k * k / 576.0 + l * l / 676.0 > 0.9) continue;
        hkl << fio::fmt("(3I4,2F13.4,I3)", h, k, l, 100.0f + static_cast<float>(l * l), 5.0f, 1) << '\n';
        ++written;
      }
}

void BM_CalcIntegratedIntensities(benchmark::State& state) {
  const int atoms = static_cast<int>(state.range(0));
  // The atom count in the name keeps the runs of the two arguments apart.
  const fs::path dir = fs::temp_directory_path() / ("tlvr_bench_integrated_calc_" + std::to_string(atoms));
  fs::create_directories(dir);
  const fs::path back = fs::current_path();
  // The run files are named without a directory, so the working directory has to be the one
  // write_run fills.
  fs::current_path(dir);
  write_run(dir, atoms);
  te::Control_Code = "x";
  te::Open_Run_File(2, 0, 0);
  te::Open_Run_File(1, 0, 0);
  te::Read_Control_File(te::Symmetry_Constraints);
  te::Setup_Run();
  // Read after the setup; it should come to 4 * atoms + 2.
  const int np = te::Run_Flags.Refined_Parameter_Count;
  for (auto _ : state) {
    te::Calc_Integrated_Intensities(1, np);
    benchmark::DoNotOptimize(te::Parameter_Vector.VX(1));
  }
  state.counters["parameters"] = np;
  state.counters["reflections"] = te::Phase_Pattern(1, 1).NRefl_Obs;
  state.SetItemsProcessed(state.iterations() * te::Phase_Pattern(1, 1).NRefl_Obs);
  // The units are closed before their directory is removed, and are then free for the next
  // argument's run.
  for (int unit : {1, 7, 8, 15}) fio::close_unit(unit);
  // Leaving the directory comes before deleting it, since some systems refuse to remove a current
  // directory.
  fs::current_path(back);
  fs::remove_all(dir);
}
// 12 atoms (50 parameters) and 49 atoms (198 parameters).
BENCHMARK(BM_CalcIntegratedIntensities)->Arg(12)->Arg(49)->Unit(benchmark::kMillisecond);

}  // namespace
