// The evaluations of the global searches: the annealing cost of one
// configuration over the atom-reflection table, and one Monte Carlo draw
// with its evaluation (structure factors, extinction, RF2), on 2,000
// single-crystal reflections of a phase of 50 atoms whose structure factor
// sums 48 operators, set up from a control file as px2k sets it up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;

// Has to stay within the MaxREFLX = 3000 that write_run puts into pradex.dim.
constexpr int reflections = 2000;
constexpr int atoms = 50;
constexpr int operators = 48;

// A P 1 phase of 50 atoms in a 12 x 13 x 14 angstrom cell, two coordinates
// of its first atom searched; 2,000 reflections.
void write_run(const fs::path& dir) {
  {
    std::ofstream dim(dir / "pradex.dim");
    dim << "MaxPOINT = 110000 !\nMaxREFLX = 3000 !\nMaxPARAM = 20 !\nMaxOVERL = 20 !\n";
  }
  // This stream and the one for the reflections close when write_run returns, so both files are
  // complete before Search_Bench_Run opens the run.
  std::ofstream pcr(dir / "x.pcr");
  pcr << "COMM search benchmark\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   0   5   1   0   0   0   0   0   0   0   0   0   0   2   2   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000\n"
         "      2    !Number of refined parameters\nP1 phase\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      << fio::fmt("(I4)", atoms) << "   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0\n"
      << "P 1                      <--Space group symbol\n";
  for (int a = 0; a < atoms; ++a) {
    // The multipliers modulo primes scatter the atoms reproducibly and keep coordinates below 1.
    // Atom a = 2 gets 74 % 71 = 3, 22 and 46, hence 0.039, 0.374, 0.874.
    const float x = 0.013f * static_cast<float>((a * 37) % 71), y = 0.017f * static_cast<float>((a * 11) % 53),
                z = 0.019f * static_cast<float>((a * 23) % 47);
    // Every third atom is iron, giving the labels Fe1, O2, O3, Fe4. Only the first atom has
    // non-zero codes: 11.00 and 21.00 tie its x and y to parameters 1 and 2, which the limits
    // lines below name X_Fe1 and Y_Fe1.
    pcr << (a % 3 == 0 ? "Fe" : "O") << a + 1 << "   " << (a % 3 == 0 ? "FE" : "O ")
        << fio::fmt("(4F10.5,F9.5,4I4)", x, y, z, 0.5f, 1.0f, 0, 0, 0, 0) << "\n"
        << (a == 0 ? "    11.00    21.00     0.00     0.00     0.00\n" : "     0.00     0.00     0.00     0.00     0.00\n");
  }
  pcr << "!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale\n"
         "   2.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1\n"
         "   0.0 0.0 0.0 0.0 0.0 0.0\n"
         "   0.01000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1\n"
         "   0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
         "  12.000000  13.000000  14.000000  88.000000  95.000000  91.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "   0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "      0.00       0.00       0.00       0.00       0.00\n"
         "!  Limits for selected parameters\n"
         "  1  0.0  1.0  0.1  1  X_Fe1\n"
         "  2  0.0  1.0  0.1  1  Y_Fe1\n"
         "! Nconfg   Nsolu  Num_Ref  Nscalef\n"
         "   100     3       0        1\n";
  std::ofstream hkl(dir / "x1.hkl");
  // The second line gives the format of the reflections, so it has to agree with the one used in
  // the loop below.
  hkl << "2000 reflections\n(3i4,2f13.4,i3)\n1.5406 0 0\n";
  int written = 0;
  for (int h = 0; h <= 20 && written < reflections; ++h)
    for (int k = -20; k <= 20 && written < reflections; ++k)
      for (int l = -20; l <= 20 && written < reflections; ++l) {
        // Keeps one reflection of each Friedel pair and drops the origin: (0,0,3) is written,
        // (0,0,-3) and (0,0,0) are not.
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        // An approximate 1/d² that takes the cell angles as 90 degrees. At 1.5406 angstrom the cut
        // of 0.6 lies near 73 degrees in 2theta, inside the Thmax of 80.
        if (h * h / 144.0 + k * k / 169.0 + l * l / 196.0 > 0.6) continue;
        hkl << fio::fmt("(3I4,2F13.4,I3)", h, k, l, 100.0f + static_cast<float>(l * l), 5.0f, 1) << '\n';
        ++written;
      }
}

// The phase's operator list becomes 48 operators: the 24 rotations of the
// cube and their inverses, without translations, summed acentrically.
void use_48_operators() {
  te::Phase_Symmetry_Type& sym = tlvr::at1(te::Phase_Symmetry, 1);
  sym.Rot_Index.clear();
  sym.Op_Translation.clear();
  for (int r = 1; r <= 24; ++r)
    for (int sign : {1, -1}) {
      // The two lists run in parallel, and their common length of 24 x 2 has to equal Nsym.
      sym.Rot_Index.push_back(sign * r);
      sym.Op_Translation.push_back({0.0f, 0.0f, 0.0f});
    }
  sym.Nsym = operators;
  sym.Cen = 1;
}

// Holds one prepared run for the life of a benchmark. The engine's state is global and the files
// are opened relative to the working directory, so two such objects should not be alive together.
class Search_Bench_Run {
 public:
  explicit Search_Bench_Run(const std::string& name)
      : dir_(fs::temp_directory_path() / ("tlvr_bench_search_" + name)), back_(fs::current_path()) {
    fs::create_directories(dir_);
    fs::current_path(dir_);
    write_run(dir_);
    // The code matches the names x.pcr and x1.hkl that write_run has just written.
    te::Control_Code = "x";
    te::Open_Run_File(2, 0, 0);
    te::Open_Run_File(1, 0, 0);
    te::Read_Control_File(te::Symmetry_Constraints);
    te::Setup_Run();
    // Comes after the set-up, which works from the P 1 symbol of the control file; the longer list
    // then replaces the phase's operators.
    use_48_operators();
  }
  ~Search_Bench_Run() {
    // The units are closed before their directory is removed, and the old working directory is
    // restored first.
    for (int unit : {1, 7, 8, 15}) fio::close_unit(unit);
    fs::current_path(back_);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_, back_;
};

void BM_AnnealingCost(benchmark::State& state) {
  const Search_Bench_Run run("cost");
  // The observed reflections sit at the end of the table: with MaxREFLX = 3000 and 2,000 observed,
  // they fill 1001 to 3000.
  const int last = te::Dimension_Limits.MaxREFLX, first = last - te::Phase_Pattern(1, 1).NRefl_Obs + 1;
  // Built once outside the timed loop, over the same range that the cost is evaluated on.
  te::Precompute_Atom_Reflection_Table(1, 1, 0, last, first, te::Integrated_Metric(1, 1));
  float cost = 0.0f;
  for (auto _ : state) {
    te::Annealing_Cost(1, 1, 0, last, first, 1.0e5f, cost);
    benchmark::DoNotOptimize(cost);
  }
  state.counters["reflections"] = last - first + 1;
  state.counters["atoms"] = atoms;
  state.counters["operators"] = operators;
  state.SetItemsProcessed(state.iterations() * (last - first + 1));
}
BENCHMARK(BM_AnnealingCost)->Unit(benchmark::kMillisecond);

void BM_MonteCarloDrawAndEvaluation(benchmark::State& state) {
  const Search_Bench_Run run("monte_carlo");
  const int last = te::Dimension_Limits.MaxREFLX, first = last - te::Phase_Pattern(1, 1).NRefl_Obs + 1;
  // A repeatable sequence replaces random numbers: 0.1137, 0.1274 and so on in steps of 0.0137
  // until a value reaches 0.9, after which it restarts at 0.1.
  te::Search_Uniform_Source = [u = 0.1f]() mutable { return u = u < 0.9f ? u + 0.0137f : 0.1f; };
  for (auto _ : state) {
    // A new draw precedes each evaluation, so the measured time covers both.
    te::Draw_Random_Configuration(1, 1, 0, atoms);
    benchmark::DoNotOptimize(te::Monte_Carlo_Rf2(1, 1, 0, last, first, 1.0e5f));
  }
  // The source is global; clearing it keeps the fixed sequence out of whatever runs next in this
  // process.
  te::Search_Uniform_Source = nullptr;
  state.SetItemsProcessed(state.iterations() * (last - first + 1));
}
BENCHMARK(BM_MonteCarloDrawAndEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace
