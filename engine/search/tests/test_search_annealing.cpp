// The simulated annealing on intensities the engine calculated itself: the
// structure found from a random start, the same seed giving the same logs,
// the schedule and acceptance on a known source of random numbers, and the
// layouts of the logs and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search_test_run.h"
#include "tlvr_engine_search_annealing_internal.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Recorded_Messages;
using test_support::Scratch_Directory;

float x_o1() { return Atom_Parameters.Atom_Value(2, 1); }
float y_o2() { return Atom_Parameters.Atom_Value(3, 2); }

std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
std::vector<std::string> file_lines(const std::string& name) { return split_lines(file_text(name)); }

// The first run keeps its logs; a later one with the same seed gives them
// byte for byte.
void expect_logs_of_the_first_run(int run_number, std::string& anl, std::string& cfg) {
  if (run_number == 0) {
    anl = file_text("search.anl");
    cfg = file_text("search.cfg");
    return;
  }
  EXPECT_EQ(file_text("search.anl"), anl);
  EXPECT_EQ(file_text("search.cfg"), cfg);
}

// The annealing records: the limits lines of the two oxygen coordinates
// (periodic), the annealing controls.
struct Annealing_Controls {
  float t_ini = 20.0f, anneal = 0.85f, accept = 0.001f;
  int num_temps = 40, num_th_cyc = 2, init_conf = 0, seed = 12345;
  int ncyclm = 20, nsolu = 3, num_ref = 0, nscalef = 1, nalgor = 0;
  float step1 = 0.1f, step2 = 0.1f;
  int boundary = 1;
};
std::string annealing_records(const Annealing_Controls& c) {
  namespace fio = fortran_io;
  return "!  Limits for selected parameters (+ steps & BoundCond for SA):\n" +
         fio::fmt("(I3,3F10.4,I4,2X,A)", 1, 0.0f, 1.0f, c.step1, c.boundary, "X_O1") + "\n" +
         fio::fmt("(I3,3F10.4,I4,2X,A)", 2, 0.0f, 1.0f, c.step2, c.boundary, "Y_O2") + "\n" +
         "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n" +
         fio::fmt("(3F10.4,4I8)", c.t_ini, c.anneal, c.accept, c.num_temps, c.num_th_cyc, c.init_conf, c.seed) +
         "\n! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n" +
         fio::fmt("(5I8)", c.ncyclm, c.nsolu, c.num_ref, c.nscalef, c.nalgor) + "\n! ISwap     Var-Real/Imag\n" +
         "       0       0\n";
}

std::map<std::string, std::string> annealing_run(const Annealing_Controls& c) {
  return {{"cry", "3"}, {"closing", annealing_records(c)}, {"scale", " 0.50000"}};
}

TEST(SimulatedAnnealing, FindsTheStructureOfCalculatedIntensitiesFromARandomStart) {
  Scratch_Directory dir;
  Calculate_Intensities();
  std::string anl, cfg;
  for (int run_number = 0; run_number < 2; ++run_number) {
    Search_Run run(annealing_run({}));
    Simulated_Annealing(1, Run_Flags.Nre);
    // Positions equivalent under the periodic limits count as found.
    const auto distance = [](float x, float x0) {
      const float d = std::fabs(x - x0);
      return std::min(d, 1.0f - d);
    };
    EXPECT_LT(distance(x_o1(), 0.41f), 0.01f) << x_o1();
    EXPECT_LT(distance(y_o2(), 0.38f), 0.01f) << y_o2();
    // The cost of the generating structure is 0 (the extinction of this
    // fixture, y down to 0.77, follows the configuration), and the search
    // ends below 1 %.
    const float found = Phase_Pattern(1, 1).R_Bragg;
    const detail::Integrated_Block block = detail::Integrated_Block_Of(1, 1);
    const float x = x_o1(), y = y_o2();
    Atom_Parameters.Atom_Value(2, 1) = 0.41f;
    Atom_Parameters.Atom_Value(3, 2) = 0.38f;
    float truth = 0.0f;
    Annealing_Cost(1, 1, 0, block.last, block.first, Phase_Integrated_Stats(1, 1).SumF2, truth);
    Atom_Parameters.Atom_Value(2, 1) = x;
    Atom_Parameters.Atom_Value(3, 2) = y;
    EXPECT_LT(truth, 0.01f);
    EXPECT_LT(found, 1.0f);
    EXPECT_LT(at1(Kept_Cost, 1), 1.0f);
    for (int k = 1; k < 3; ++k) EXPECT_LE(at1(Kept_Cost, k), at1(Kept_Cost, k + 1));
    EXPECT_EQ(Parameter_Vector.SOLUC(1, 1), x_o1());
    EXPECT_TRUE(std::filesystem::exists("search.so1"));
    expect_logs_of_the_first_run(run_number, anl, cfg);
  }
}

// Three coordinates and one occupancy of intensities a calculation run made
// (O1 at 60 %): found from a random start within 0.01, the cost below 1 %,
// the same seed giving the same logs.
TEST(SimulatedAnnealing, FindsThreeCoordinatesAndAnOccupancyFromARandomStart) {
  Scratch_Directory dir;
  Calculate_Intensities({{"occ_o1", "0.60000"}});
  namespace fio = fortran_io;
  const std::string records =
      "!  Limits for selected parameters (+ steps & BoundCond for SA):\n" +
      fio::fmt("(I3,3F10.4,I4,2X,A)", 1, 0.0f, 1.0f, 0.1f, 1, "X_O1") + "\n" +
      fio::fmt("(I3,3F10.4,I4,2X,A)", 2, 0.0f, 1.0f, 0.1f, 1, "Y_O2") + "\n" +
      fio::fmt("(I3,3F10.4,I4,2X,A)", 3, 0.0f, 1.0f, 0.1f, 1, "X_Fe") + "\n" +
      fio::fmt("(I3,3F10.4,I4,2X,A)", 4, 0.2f, 1.2f, 0.1f, 0, "Occ_O1") + "\n" +
      "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n" +
      fio::fmt("(3F10.4,4I8)", 20.0f, 0.85f, 0.001f, 40, 2, 0, 4321) +
      "\n! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n" + fio::fmt("(5I8)", 20, 3, 0, 1, 0) +
      "\n! ISwap     Var-Real/Imag\n       0       0\n";
  const std::map<std::string, std::string> keys = {
      {"cry", "3"},           {"closing", records}, {"scale", " 0.50000"}, {"nre", "4"},
      {"refined", " 4"},      {"c_fe", " 31.00     0.00     0.00"},    {"c_occ_o1", "  41.00"}};
  const auto distance = [](float x, float x0) {
    const float d = std::fabs(x - x0);
    return std::min(d, 1.0f - d);
  };
  std::string anl, cfg;
  for (int run_number = 0; run_number < 2; ++run_number) {
    Search_Run run(keys);
    ASSERT_EQ(Run_Flags.Nre, 4);
    Simulated_Annealing(1, Run_Flags.Nre);
    EXPECT_LT(distance(x_o1(), 0.41f), 0.01f) << x_o1();
    EXPECT_LT(distance(y_o2(), 0.38f), 0.01f) << y_o2();
    EXPECT_LT(distance(Atom_Parameters.Atom_Value(1, 1), 0.12f), 0.01f) << Atom_Parameters.Atom_Value(1, 1);
    EXPECT_NEAR(Atom_Parameters.Atom_Value(2, 5), 0.6f, 0.01f);
    EXPECT_LT(Phase_Pattern(1, 1).R_Bragg, 1.0f);
    EXPECT_LT(at1(Kept_Cost, 1), 1.0f);
    expect_logs_of_the_first_run(run_number, anl, cfg);
  }
}

// The logs: their titles and headers, one (I4,51F10.4) line per temperature
// in .anl and per cycle in .cfg, the temperatures T_ini, T_ini Anneal, ...
TEST(SimulatedAnnealing, LogsHaveTheirHeadersAndOneLinePerTemperatureAndCycle) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Annealing_Controls c;
  c.num_temps = 3;
  c.ncyclm = 4;
  c.num_th_cyc = 1;
  Search_Run run(annealing_run(c));
  Simulated_Annealing(1, Run_Flags.Nre);
  const std::vector<std::string> anl = file_lines("search.anl");
  ASSERT_EQ(anl.size(), 3u + 3u);
  EXPECT_EQ(anl[0], "! Simulated Anneling Run from Pradex 2000");
  EXPECT_EQ(anl[1], "! P21/c phase                   ");
  EXPECT_EQ(anl[2], "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp         X_O1      Y_O2");
  for (int k = 0; k < 3; ++k) {
    const std::string& line = anl[static_cast<std::size_t>(3 + k)];
    EXPECT_EQ(line.size(), 4u + 7u * 10u) << line;
    EXPECT_EQ(std::stoi(line.substr(0, 4)), k + 1);
    EXPECT_NEAR(std::stof(line.substr(4, 10)), 20.0f * std::pow(0.85f, static_cast<float>(k)), 1e-4f);
  }
  const std::vector<std::string> cfg = file_lines("search.cfg");
  ASSERT_EQ(cfg.size(), 2u + 3u * 4u);
  EXPECT_EQ(cfg[0], "! Simulated Anneling Run from Pradex 2000");
  EXPECT_EQ(cfg[1], "! NT    Temp   R-optimum      X_O1      Y_O2");
  EXPECT_EQ(cfg[2].size(), 4u + 4u * 10u);
  // The temperature line of the screen: the cost label with two blanks
  // before it and a colon after it.
  const auto& screen = Recorded_Messages.screen;
  EXPECT_NE(std::find_if(screen.begin(), screen.end(),
                         [](const std::string& l) {
                           return l.rfind(" => NT:   1 Temp: 20.0000 (%Acc):", 0) == 0 &&
                                  l.find("  <Step>:") == 41 && l.find("  <R-factor(F2)> :") == 58 &&
                                  l.size() == 76u + 8u;
                         }),
            screen.end());
}

// With a source of 0.5 every trial leaves the parameter where it is: the
// cost never changes, every move is accepted without a draw, no new kept
// configuration arises, and the steps follow the adaptation of a ratio 1.
struct Schedule_Case {
  int nalgor, num_temps;
  float accept, step;
  std::size_t temperature_lines;
  float final_step;
};
TEST(SimulatedAnnealing, UnchangedCostsAreAcceptedWithoutDrawsAndStepsFollowTheRatio) {
  Scratch_Directory dir;
  Calculate_Intensities();
  const Schedule_Case cases[] = {
      {1, 2, 0.001f, 0.1f, 2, 0.9f},    // 0.1 x 3 x 3
      {1, 4, 0.001f, 0.1f, 4, 1.0f},    // never beyond the range
      {2, 3, 0.001f, 0.1f, 3, 0.1f},    // fixed steps
      {0, 3, 0.001f, 0.1f, 3, 1.0f},    // the full ranges from the start
      {1, 4, 100.0f, 0.1f, 1, 0.1f},    // %Accpt equal to Accept stops, no adaptation
  };
  for (const Schedule_Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "NAlgor " << k.nalgor << " NumTemps " << k.num_temps << " Accept " << k.accept);
    Annealing_Controls c;
    c.nalgor = k.nalgor;
    c.num_temps = k.num_temps;
    c.accept = k.accept;
    c.step1 = c.step2 = k.step;
    c.ncyclm = 3;
    c.num_th_cyc = 1;
    // Without the scale normalisation an unchanged configuration has an
    // unchanged cost to the last bit.
    c.nscalef = 0;
    Search_Run run(annealing_run(c));
    int draws = 0;
    Search_Uniform_Source = [&] {
      ++draws;
      return 0.5f;
    };
    Simulated_Annealing(1, Run_Flags.Nre);
    const std::size_t temperatures = file_lines("search.anl").size() - 3;
    EXPECT_EQ(temperatures, k.temperature_lines);
    // The random start draws one number per parameter, each trial one.
    EXPECT_EQ(draws, 2 + static_cast<int>(temperatures) * 3 * 2);
    EXPECT_EQ(at1(Kept_Cost, 2), 9.9999e34f);
    EXPECT_NEAR(Parameter_Vector.DVX(1), k.final_step, 1e-5f);
    EXPECT_NEAR(Parameter_Vector.DVX(2), k.final_step, 1e-5f);
    EXPECT_EQ(Refinement_Control.Current_Cycle, 1 + static_cast<int>(temperatures) * 3 * 2 + 1);
  }
}

// The step after a temperature by the accepted fraction of its moves.
TEST(SimulatedAnnealing, StepFollowsTheAcceptedRatioWithinItsRange) {
  struct Case {
    float ratio, step, range, expected;
  };
  const Case cases[] = {
      {0.6f, 0.1f, 1.0f, 0.1f},   {0.4f, 0.1f, 1.0f, 0.1f},        {0.5f, 0.1f, 1.0f, 0.1f},
      {1.0f, 0.1f, 1.0f, 0.3f},   {0.0f, 0.3f, 1.0f, 0.1f},        {0.8f, 0.1f, 1.0f, 0.2f},
      {1.0f, 0.5f, 1.0f, 1.0f},   {0.2f, 0.2f, 1.0f, 0.1f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(search_detail::Adapted_Step(c.step, c.ratio, c.range), c.expected, 1e-6f)
        << "ratio " << c.ratio << " step " << c.step;
}

// Two searched phases: the second starts with its own kept list and cycle
// counter, the cost label of the first carries on, and DVX ends with the
// steps of the last. The second phase carries none of the searched
// parameters: its cost never changes and every move of it is accepted.
TEST(SimulatedAnnealing, SecondPhaseStartsItsOwnListAndCounterAndLeavesItsSteps) {
  Scratch_Directory dir;
  Calculate_Intensities();
  write_second_phase_reflections(60);
  Annealing_Controls c;
  c.t_ini = 1.0e-4f;  // uphill moves of the first phase are refused
  c.anneal = 0.9f;
  c.num_temps = 2;
  c.ncyclm = 4;
  c.num_th_cyc = 1;
  c.nalgor = 1;
  c.nscalef = 0;
  std::map<std::string, std::string> keys = annealing_run(c);
  keys["nph"] = "2";
  keys["second_phase"] = second_phase;
  Search_Run run(keys);
  ASSERT_EQ(detail::Integrated_Reflection_Count(1, 2), 60);
  Phase_Pattern(1, 1).Itypdata = 2;  // the flipping-ratio label, set by the first phase
  Simulated_Annealing(1, Run_Flags.Nre);
  // The kept list is the second phase's: its one cost, no second entry.
  float second_cost = 0.0f;
  const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 2);
  Annealing_Cost(1, 2, detail::Integrated_Atom_Offset(2), b.last, b.first, Phase_Integrated_Stats(2, 1).SumF2,
                 second_cost);
  EXPECT_FLOAT_EQ(at1(Kept_Cost, 1), second_cost);
  EXPECT_EQ(at1(Kept_Cost, 2), 9.9999e34f);
  EXPECT_FLOAT_EQ(Phase_Pattern(2, 1).R_Bragg, second_cost);
  // The counter: the second phase's initial cost, its trials and its R_Bragg.
  EXPECT_EQ(Refinement_Control.Current_Cycle, 1 + 2 * 4 * 2 + 1);
  // Every trial of the second phase accepted: the steps grow 0.1 x 3 x 3.
  EXPECT_NEAR(Parameter_Vector.DVX(1), 0.9f, 1e-5f);
  EXPECT_NEAR(Parameter_Vector.DVX(2), 0.9f, 1e-5f);
  const auto& screen = Recorded_Messages.screen;
  int flip_lines = 0, temperature_lines = 0;
  for (const std::string& l : screen) {
    if (l.find(" => NT:") == std::string::npos) continue;
    ++temperature_lines;
    flip_lines += l.find("  <R-factor(Flip):") != std::string::npos;
  }
  EXPECT_EQ(temperature_lines, 4);
  EXPECT_EQ(flip_lines, 4);
  // Both phases have their lines in the logs.
  const std::vector<std::string> anl = file_lines("search.anl");
  EXPECT_EQ(std::count_if(anl.begin(), anl.end(), [](const std::string& l) { return l.rfind("! Second phase", 0) == 0; }),
            1);
}

// NCyclM not above NumThCyc leaves no counted cycle: the search refuses it,
// naming both values.
TEST(SimulatedAnnealing, RefusesNoCountedCycles) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Annealing_Controls c;
  c.ncyclm = 3;
  c.num_th_cyc = 3;
  Search_Run run(annealing_run(c));
  EXPECT_ANY_THROW(Simulated_Annealing(1, Run_Flags.Nre));
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_NE(Recorded_Messages.boxes.back().text.find("NCyclM = 3, NumThCyc = 3"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("search.anl"));
}

}  // namespace
}  // namespace tlvr::engine
