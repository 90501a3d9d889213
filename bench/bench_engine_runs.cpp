// Whole runs of the engine on patterns set up as real ones are, on one
// thread and on eight: each pattern calculated by the engine (Job 2) with
// counting noise, the low angles cut by an excluded region from 0, a
// Chebyshev background, and refined from values a little off. The time of
// one least-squares cycle is (T(6 cycles) - T(1 cycle)) / 5 and the fixed
// cost of a run (reading, set-up and the end of the run with its files)
// T(1 cycle) less one cycle, the minimum over the iterations of each; the
// counters name them. The cases:
//   xray      Cu Kalpha1 + Kalpha2, 10 to 130 degrees by 0.02 (6,000 points),
//             a perovskite of about 400 reflections (both wavelengths),
//             Thompson-Cox-Hastings peaks with axial divergence S_L = D_L =
//             0.015 (S_L refined), 30 refined parameters;
//   matching  profile matching (calculated from four atoms of its monoclinic
//             cell), Cu Kalpha1 + Kalpha2, 5 to 115 degrees by 0.005 (22,000
//             points), about 6,500 reflections, 39 refined parameters;
//   neutron   1.594 angstrom neutrons, 10 to 145 degrees by 0.05 (2,700
//             points), about 300 reflections, 29 refined parameters.
// The runs write their files into a scratch directory, which is removed.
#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>  // setenv
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"  // Final_Output_Override
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"  // thread_count_variable
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace fs = std::filesystem;
namespace te = tlvr::engine;

// The control file of a case with {job}, {ncy}, {eps} and {refined} to fill,
// the values of the calculation before "|" and of the refinement after it in
// every "{a|b}".
struct Run_Case {
  const char* code;
  const char* pcr;
};

const char* const chebyshev_12 = R"(!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
{3000.0|2800.0}  {400.0|0.0}  {-250.0|0.0}  {120.0|0.0}  {-60.0|0.0}  {30.0|0.0}
   {0|31}  {0|41}  {0|51}  {0|61}  {0|71}  {0|81}
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
)";

// The four atoms of the perovskite of both cases, their coordinates and B
// (parameters 19 to 29) refined.
const char* const perovskite_atoms = R"(Ca     CA     {0.03500|0.03000}  0.25000  {0.99350|0.99000}  {0.60000|0.50000}  0.50000   0   0   0    0
                {0|191.00}     0.00  {0|201.00}  {0|211.00}      0.00
Ti     TI     0.00000  0.00000  0.50000  {0.35000|0.30000}  0.50000   0   0   0    0
                0.00     0.00     0.00  {0|221.00}      0.00
O1     O      {0.48500|0.49000}  0.25000  {0.07000|0.06500}  {0.70000|0.60000}  0.50000   0   0   0    0
                {0|231.00}     0.00  {0|241.00}  {0|251.00}      0.00
O2     O      {0.28900|0.28500}  {0.03700|0.03300}  {0.71100|0.71500}  {0.70000|0.60000}  1.00000   0   0   0    0
                {0|261.00}  {0|271.00}  {0|281.00}  {0|291.00}      0.00
)";

const Run_Case xray = {"xray", R"(CaTiO3, Cu Ka1 and Ka2, Chebyshev background, axial divergence
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  20.0000  0.0000  0.0000  180.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  {eps}  1.00  1.00  1.00  1.00      8.0000   0.020000   130.0000   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    10.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {0.0150|0.0}   {0|21.0}  {0.0100|0.0}   {0|301.0}  {0.0050|0.0}   {0|181.0} 0.000000    0.00   0
CHEBYSHEV!-------------------------------------------------------------------------------
CaTiO3
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
PEROVSKITE!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {0.0300|0.0280}       0.00000   0.00000   0.00000   0.00000   0.00000       0
    {0|11.000}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {0.010000|0.012000}  {-0.006000|-0.007000}   {0.006000|0.007000}   {0.004000|0.006000}   {0.030000|0.040000}   0.000000   0.000000    0
     {0|91.000}     {0|101.000}     {0|111.000}      {0|121.000}      {0|131.000}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {5.250000|5.252000}   {7.450000|7.453000}   {5.200000|5.198000}  90.000000  90.000000  90.000000
   {0|141.00000}   {0|151.00000}   {0|161.00000}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  {0.01500|0.01550}  0.01500
     0.00     0.00     0.00     0.00     0.00     0.00     {0|171.00}     0.00
)"};

const Run_Case matching = {"matching", R"(A monoclinic cell by profile matching, Cu Ka1 and Ka2, Chebyshev background
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   60.000   8.0000  0.0000  0.0000   40.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  {eps}  1.00  1.00  1.00  1.00      5.0000   0.005000   115.0000   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000     6.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {0.0100|0.0}   {0|11.0}  {0.0050|0.0}   {0|381.0}  {0.0020|0.0}   {0|391.0} 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
{3000.0|2800.0}  {400.0|0.0}  {-250.0|0.0}  {120.0|0.0}  {-60.0|0.0}  {30.0|0.0}
   {0|21}  {0|31}  {0|41}  {0|51}  {0|61}  {0|71}
{10.0|0.0}  {-8.0|0.0}  {5.0|0.0}  {-3.0|0.0}  {2.0|0.0}  {-1.0|0.0}
   {0|81}  {0|91}  {0|101}  {0|111}  {0|121}  {0|131}
     0.000      0.000      0.000      0.000      0.000      0.000
   {0|141}  {0|151}  {0|161}  {0|171}  {0|181}  {0|191}
     0.000      0.000      0.000      0.000      0.000      0.000
   {0|201}  {0|211}  {0|221}  {0|231}  {0|241}  {0|251}
!-------------------------------------------------------------------------------
Monoclinic cell
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   {0|2}   0   0   0   0         0.000   0   7   0
P 21/c                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Br1    BR     0.12300  0.21700  0.08900  1.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
Br2    BR     0.37100  0.04300  0.31200  1.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O1     O      0.25600  0.38800  0.44400  2.00000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
N1     N      0.41900  0.31100  0.17700  2.00000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0010       0.00000   0.00000   0.00000   0.00000   0.00000       0
    0.000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {0.004000|0.005000}  {-0.002000|-0.003000}   {0.002000|0.003000}   {0.002000|0.003000}   {0.015000|0.020000}   {0.000100|0.000200}   0.000000    0
     {0|261.000}     {0|271.000}     {0|281.000}      {0|291.000}      {0|301.000}      {0|311.000}      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {14.200000|14.204000}   {12.300000|12.297000}   {13.600000|13.603000}  90.000000  {104.500000|104.520000}  90.000000
   {0|321.00000}   {0|331.00000}   {0|341.00000}    0.00000    {0|351.00000}    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  {0.01500|0.01600}  {0.01500|0.01400}
     0.00     0.00     0.00     0.00     0.00     0.00     {0|361.00}     {0|371.00}
)"};

const Run_Case neutron = {"neutron", R"(A perovskite, neutrons of 1.594 A, Chebyshev background
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.594000 1.594000  0.00000   70.000  12.0000  0.0000  0.0000   40.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  {eps}  1.00  1.00  1.00  1.00      5.0000   0.050000   145.0000   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    10.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {0.0300|0.0}   {0|21.0}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
CHEBYSHEV!-------------------------------------------------------------------------------
CaTiO3
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
PEROVSKITE!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {2.5000|2.4000}       0.00000   0.00000   0.00000   0.00000   0.00000       0
    {0|11.000}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {0.100000|0.120000}  {-0.200000|-0.220000}   {0.150000|0.170000}   {0.000000|0.000000}   {0.030000|0.040000}   0.000000   0.000000    0
     {0|91.000}     {0|101.000}     {0|111.000}      {0|121.000}      {0|131.000}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {5.800000|5.802000}   {8.200000|8.203000}   {5.900000|5.898000}  90.000000  90.000000  90.000000
   {0|141.00000}   {0|151.00000}   {0|161.00000}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  {0.05000|0.04000}  {0.01000|0.02000}  0.00000  0.00000
     0.00     0.00     {0|171.00}     {0|181.00}     0.00     0.00
)"};

// The control file of the calculation (`refined` false) or of the
// refinement, for `cycles` cycles; the refinement's Eps keeps it from
// converging before its last cycle.
std::string control_file(const Run_Case& c, bool refined, int cycles, int parameters) {
  std::string text = c.pcr;
  const auto replace_all = [&](const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) text.replace(at, key.size(), value);
  };
  replace_all("CHEBYSHEV", chebyshev_12);
  replace_all("PEROVSKITE", perovskite_atoms);
  replace_all("{job}", refined ? "0" : "2");
  replace_all("{ncy}", std::to_string(cycles));
  replace_all("{eps}", refined ? "0.0001" : "0.10");
  replace_all("{refined}", std::to_string(refined ? parameters : 0));
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
    const std::size_t bar = text.find('|', open), close = text.find('}', open);
    const std::string value = refined ? text.substr(bar + 1, close - bar - 1) : text.substr(open + 1, bar - open - 1);
    text.replace(open, close - open + 1, value);
  }
  return text;
}

// One run of <code>.pcr in the working directory: its error status, its
// time in seconds.
std::pair<int, double> run_once(const std::string& code) {
  te::Control_Code = code;
  tlvr::at1(te::Data_Codes, 1) = code;
  tlvr::at1(te::Data_Extensions, 1) = ".dat";
  te::Run_Failed = false;
  te::Message_Unit = 99;  // the screen lines go to a unit that is not open
  const auto start = std::chrono::steady_clock::now();
  int status = te::Run_Until_Stop([] { te::Run_Refinement(); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  te::Message_Unit = te::screen_unit;
  if (te::Run_Failed && status == 0) status = 1;
  return {status, seconds};
}

// The scratch directory of a case with its data file <code>.dat, made by
// the engine's calculation with counting noise from a fixed seed; removed
// with it.
class Case_Directory {
 public:
  Case_Directory(const Run_Case& c, int parameters) : c_(c), parameters_(parameters) {
    dir_ = fs::temp_directory_path() / ("tlvr_bench_runs_" + std::to_string(::getpid()) + "_" + c.code);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream(std::string(c.code) + ".pcr") << control_file(c, false, 1, parameters);
    std::vector<std::pair<double, double>> profile;
    te::Final_Output_Override = [&profile](int) {
      const int npts = tlvr::at1(te::Measured_Patterns, 1).NPTS;
      for (int i = 1; i <= npts; ++i)
        profile.emplace_back(te::Pattern_Points.TXV(i, 1), static_cast<double>(te::Pattern_Points.YC(i, 1)) +
                                                                static_cast<double>(te::Pattern_Points.BK(i, 1)));
    };
    ok_ = run_once(c.code).first == 0 && profile.size() > 1;
    te::Final_Output_Override = nullptr;
    std::mt19937_64 random(71);
    std::ofstream out(std::string(c.code) + ".dat");
    out << "XYDATA\nTITLE " << c.code << "\n!\n!\n!\n!\n";
    for (const auto& [x, calculated] : profile) {
      std::poisson_distribution<long> counts(std::max(calculated, 1.0e-6));
      const double y = static_cast<double>(counts(random));
      out << tlvr::fortran_io::fmt("(F10.4,F12.1,F10.2)", x, y, std::sqrt(std::max(y, 1.0))) << "\n";
    }
  }
  ~Case_Directory() {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  // The refinement of `cycles` cycles on `threads` threads.
  std::pair<int, double> refine(int cycles, int threads) const {
    std::ofstream(std::string(c_.code) + ".pcr") << control_file(c_, true, cycles, parameters_);
    setenv(std::string(te::thread_count_variable).c_str(), std::to_string(threads).c_str(), 1);
    const std::pair<int, double> r = run_once(c_.code);
    unsetenv(std::string(te::thread_count_variable).c_str());
    return r;
  }

 private:
  const Run_Case& c_;
  int parameters_;
  fs::path dir_, previous_;
  bool ok_ = false;
};

int reflections_of_run() {
  int n = 0;
  for (int ph = 1; ph <= te::Run_Flags.Nph; ++ph) n += te::Phase_Reflection_Count(ph, 1);
  return n;
}

void run_cycles(benchmark::State& state, const Run_Case& c, int parameters) {
  const int threads = static_cast<int>(state.range(0));
  const Case_Directory dir(c, parameters);
  if (!dir.ok()) {
    state.SkipWithError("the calculation of the pattern failed");
    return;
  }
  double cycle = 1.0e30, fixed = 1.0e30;
  for (auto _ : state) {
    const auto [status_1, t1] = dir.refine(1, threads);
    const auto [status_6, t6] = dir.refine(6, threads);
    if (status_1 != 0 || status_6 != 0 || te::Refinement_Control.Current_Cycle != 6) {
      state.SkipWithError("the refinement failed or converged before its sixth cycle");
      return;
    }
    const double per_cycle = (t6 - t1) / 5.0;
    cycle = std::min(cycle, per_cycle);
    fixed = std::min(fixed, t1 - per_cycle);
    state.SetIterationTime(per_cycle);
  }
  state.counters["cycle_ms"] = 1.0e3 * cycle;
  state.counters["fixed_ms"] = 1.0e3 * fixed;
  state.counters["points"] = tlvr::at1(te::Measured_Patterns, 1).NPTS;
  state.counters["reflections"] = reflections_of_run();
  state.counters["parameters"] = te::Run_Flags.Refined_Parameter_Count;
}

void BM_RunXrayAxialDivergence(benchmark::State& state) { run_cycles(state, xray, 30); }
void BM_RunProfileMatching(benchmark::State& state) { run_cycles(state, matching, 39); }
void BM_RunNeutron(benchmark::State& state) { run_cycles(state, neutron, 29); }

void thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RunXrayAxialDivergence)->Apply(thread_counts);
BENCHMARK(BM_RunProfileMatching)->Apply(thread_counts);
BENCHMARK(BM_RunNeutron)->Apply(thread_counts);

}  // namespace
