// The cost of a run over the number of its patterns: one silicon phase in N
// patterns (10 to 80) of 1,000 points each, in the multi-pattern layout, run
// for one cycle with the scale of the first pattern refined. The run's fixed
// cost (reading the control file and the N data files, the set-up with the
// check that no output has the name of an input, the end of the run) must
// grow as N, as its cycle does: the time per pattern stays flat and the
// fitted complexity is O(N). A second case times the check of the inputs
// against the names of the run's outputs alone.
#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace fs = std::filesystem;
namespace te = tlvr::engine;

std::string repeated(int n, const std::string& text) {
  std::string all;
  for (int k = 0; k < n; ++k) all += text;
  return all;
}

std::string data_name(int p) { return "si" + std::to_string(p) + ".dat"; }

// The control file of N patterns: every pattern a constant-wavelength X-ray
// pattern of 20 to 69.95 degrees by 0.05 with its own data file, the phase
// contributing to all of them.
std::string control_file(int n) {
  std::string t = "COMM silicon in " + std::to_string(n) + " patterns\n";
  t += "NPATT " + std::to_string(n) + repeated(n, " 1") + "\n";
  t += "W_PAT" + repeated(n, " 1.0") + "\n";
  t += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  t += repeated(n, "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                   "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n");
  for (int p = 1; p <= n; ++p) t += "!File name\n" + data_name(p) + "\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n";
  t += repeated(n, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   1   0   0   0   0  10   0   0   0\n");
  t += repeated(n, "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
                   " 1.540560 1.540560  0.00000   40.000  8.0000  0.0000  0.0000   0.00   0.0000  0.0000\n");
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n   1  0.10  1.00  1.00  1.00  1.00\n";
  t += repeated(n, "!     Thmin       Step       Thmax    PSD    Sent0\n  20.000  0.050  69.950  0.000  0.000\n");
  t += "   1    !Number of refined parameters\n";
  t += repeated(n, "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
                   "   0.0  0.0  0.0  0.0  0.0  0.0  1.5406  0.0  0\n"
                   "   100.0  0.0  0.0  0.0  0.0  0.0\n   0.0  0.0  0.0  0.0  0.0  0.0\n");
  t += "Si\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   0   0   0   0  0.0   0   0\n";
  t += "!Contributions\n" + repeated(n, " 1") + "\n";
  t += repeated(n, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5   0   0   0\n! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc\n"
                   "  0.0  0.0  1.0  1.0  0.0  0.0  0.0\n");
  t += "F d -3 m\nSi     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0\n"
       "   0.00  0.00  0.00  0.00  0.00\n";
  for (int p = 1; p <= n; ++p)
    t += "  0.0050  0.40000  0.0  0.0  0.0  0.0  0\n" + std::string(p == 1 ? "  11.0" : "  0.0") +
         "  0.0  0.0  0.0  0.0  0.0\n"
         "  0.010  -0.008  0.006  0.0  0.0  0.0  0.0  0\n  0.0  0.0  0.0  0.0  0.0  0.0  0.0\n"
         "  5.4310  5.4310  5.4310  90.0  90.0  90.0\n  0.0  0.0  0.0  0.0  0.0  0.0\n"
         "  0.0  0.0  0.0  0.0  0.0  0.0\n  0.0  0.0  0.0  0.0  0.0  0.0\n";
  return t;
}

// A data file of 1,000 points: a flat background with the first silicon
// peaks, and the square roots of the counts as their deviations.
void write_data_file(const std::string& name) {
  std::ofstream out(name);
  out << "XYDATA\nTITLE silicon\n!\n!\n!\n!\n";
  for (int i = 0; i < 1000; ++i) {
    const double x = 20.0 + 0.05 * i;
    double y = 100.0;
    for (const double peak : {28.44, 47.30, 56.12, 69.13}) y += 2000.0 * std::exp(-std::pow((x - peak) / 0.08, 2.0));
    out << x << " " << std::round(y) << " " << std::sqrt(std::round(y)) << "\n";
  }
}

// The scratch directory of N patterns with their files; removed with it.
class Patterns_Directory {
 public:
  explicit Patterns_Directory(int n) {
    dir_ = fs::temp_directory_path() / ("tlvr_bench_patterns_" + std::to_string(::getpid()) + "_" + std::to_string(n));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream("si.pcr") << control_file(n);
    for (int p = 1; p <= n; ++p) write_data_file(data_name(p));
  }
  ~Patterns_Directory() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  Patterns_Directory(const Patterns_Directory&) = delete;
  Patterns_Directory& operator=(const Patterns_Directory&) = delete;

 private:
  fs::path dir_, previous_;
};

int run_once() {
  te::Control_Code = "si";
  te::Run_Failed = false;
  te::Message_Unit = 99;  // the screen lines go to a unit that is not open
  int status = te::Run_Until_Stop([] { te::Run_Refinement(); });
  te::Message_Unit = te::screen_unit;
  if (te::Run_Failed && status == 0) status = 1;
  return status;
}

void BM_RunOfNPatterns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Patterns_Directory dir(n);
  for (auto _ : state) {
    if (run_once() != 0) {
      state.SkipWithError("the run did not end normally");
      return;
    }
  }
  state.SetComplexityN(n);
  state.counters["patterns"] = n;
  state.counters["per_pattern"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

// The names of the run's outputs and their check against its inputs, after
// the control file of N patterns is read.
void BM_ProtectRunInputsOfNPatterns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Patterns_Directory dir(n);
  te::Control_Code = "si";
  te::Dimension_Limits.NPATT = n;
  for (int p = 1; p <= n; ++p) {
    tlvr::at1(te::Data_Codes, p) = "si" + std::to_string(p);
    tlvr::at1(te::Data_Extensions, p) = ".dat";
  }
  tlvr::fortran_io::open_unit(1, "si.pcr", tlvr::fortran_io::Open_Mode::read, tlvr::fortran_io::File_Status::old);
  for (auto _ : state) {
    te::Pattern_Suffix_On = true;
    benchmark::DoNotOptimize(te::Protect_Run_Inputs(n));
  }
  tlvr::fortran_io::close_unit(1);
  state.SetComplexityN(n);
  state.counters["outputs"] = static_cast<double>(te::Run_Output_Names(n).size());
}

}  // namespace

BENCHMARK(BM_RunOfNPatterns)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ProtectRunInputsOfNPatterns)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
