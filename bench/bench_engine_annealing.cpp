// The simulated annealing end to end on the searches' recovery fixture: the
// intensities of a P 21/c phase (Fe with anisotropic betas and an anomalous
// term, two oxygens, extinction) made by a calculation run, then a search of
// two coordinates over ten temperatures of 20 cycles from a random start,
// with its logs, reports and solution files, set up as px2k sets it up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "search_fixture.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;

constexpr int temperatures = 10;

void close_run_units() {
  for (int unit : {1, 7, 8, 9, 10, 15, 17, 30, 50, 77}) fio::close_unit(unit);
}

// Writes <code>.pcr from the fixture with the keys and sets the run up.
void read_and_set_up(const std::string& code, const std::map<std::string, std::string>& keys) {
  close_run_units();
  te::Control_Code = code;
  tlvr::at1(te::Data_Codes, 1) = "calc";
  {
    std::ofstream pcr(code + ".pcr");
    pcr << te::search_test::Filled_Search_Pcr(keys) << '\n';
  }
  te::Open_Run_File(2, 0, 0);
  te::Open_Run_File(1, 0, 0);
  te::Read_Control_File(te::Symmetry_Constraints);
  te::Setup_Run();
}

std::string annealing_records() {
  return "!  Limits for selected parameters (+ steps & BoundCond for SA):\n" +
         fio::fmt("(I3,3F10.4,I4,2X,A)", 1, 0.0f, 1.0f, 0.1f, 1, "X_O1") + "\n" +
         fio::fmt("(I3,3F10.4,I4,2X,A)", 2, 0.0f, 1.0f, 0.1f, 1, "Y_O2") + "\n" +
         "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n" +
         fio::fmt("(3F10.4,4I8)", 20.0f, 0.85f, 0.001f, temperatures, 2, 0, 12345) +
         "\n! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n" + fio::fmt("(5I8)", 20, 3, 0, 1, 0) +
         "\n! ISwap     Var-Real/Imag\n       0       0\n";
}

class Annealing_Bench_Run {
 public:
  Annealing_Bench_Run() : dir_(fs::temp_directory_path() / "tlvr_bench_annealing"), back_(fs::current_path()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    te::Message_Unit = 99;  // the screen lines go to a unit that is not open
    read_and_set_up("calc", {{"cry", "4"},
                             {"closing", "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n  1.5406  0  0  0.0  0.0  0\n"}});
    int status = 0;
    te::Run_Lsq_Cycles(status, 0);
    te::Integrated_Agreement_Factors(1, 1, 1, 1);  // calc.int
  }
  ~Annealing_Bench_Run() {
    close_run_units();
    te::Message_Unit = te::screen_unit;
    fs::current_path(back_);
    fs::remove_all(dir_);
  }
  Annealing_Bench_Run(const Annealing_Bench_Run&) = delete;
  Annealing_Bench_Run& operator=(const Annealing_Bench_Run&) = delete;

  // A search run reading calc.int, from the control file's poor start.
  static void set_up_search() {
    read_and_set_up("search", {{"cry", "3"},
                               {"nre", "2"},
                               {"refined", " 2"},
                               {"x_o1", "0.90000"},
                               {"c_o1", " 11.00"},
                               {"y_o2", "0.90000"},
                               {"c_o2", " 21.00"},
                               {"scale", " 0.50000"},
                               {"closing", annealing_records()}});
  }

 private:
  fs::path dir_, back_;
};

void BM_AnnealingTenTemperatures(benchmark::State& state) {
  const Annealing_Bench_Run run;
  int evaluations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Annealing_Bench_Run::set_up_search();
    state.ResumeTiming();
    te::Simulated_Annealing(1, te::Run_Flags.Nre);
    benchmark::ClobberMemory();
    state.PauseTiming();
    evaluations = te::Refinement_Control.Current_Cycle;  // those of the phase searched
    state.counters["R_Bragg"] = te::Phase_Pattern(1, 1).R_Bragg;
    state.counters["x_o1"] = te::Atom_Parameters.Atom_Value(2, 1);
    state.counters["y_o2"] = te::Atom_Parameters.Atom_Value(3, 2);
    state.ResumeTiming();
  }
  state.counters["cost_evaluations"] = evaluations;
  state.counters["reflections"] = te::Phase_Pattern(1, 1).NRefl_Obs;
  state.counters["temperatures"] = temperatures;
}
BENCHMARK(BM_AnnealingTenTemperatures)->Unit(benchmark::kMillisecond);

}  // namespace
