// The order of the run set-up: its 32 steps over patterns and phases, the
// early end of calculations, the end at a codeword error found after the
// phases, and the library tables it builds and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>  // abs
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace sc = tlvr::scattering_chemistry;

// The steps of a full set-up of `patterns` patterns and `phases` phases with
// atoms.
std::vector<int> full_steps(int patterns, int phases) {
  std::vector<int> steps = {1, 2, 3};
  for (int n = 0; n < patterns; ++n) steps.insert(steps.end(), {4, 5, 6});
  steps.insert(steps.end(), {7, 8, 9});
  for (int n = 0; n < patterns; ++n) steps.insert(steps.end(), {10, 11, 12, 13});
  steps.insert(steps.end(), {14, 15});
  for (int p = 0; p < phases; ++p) steps.insert(steps.end(), {16, 17, 18, 19, 20, 21, 22});
  for (int s = 23; s <= 32; ++s) steps.push_back(s);
  return steps;
}

std::vector<int> up_to(const std::vector<int>& steps, int last) {
  std::vector<int> kept;
  for (int s : steps) {
    kept.push_back(s);
    if (s == last && (kept.size() == steps.size() || steps[kept.size()] > last)) break;
  }
  return kept;
}

TEST(SetupOrder, TwoPatternsAndTwoPhasesRunEveryStepInOrder) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(2, 2);
  // Both phases carry one magnetic domain, echoed per pattern.
  at1(Magnetic_Domain_Sets, 1).Domain_Count = 1;
  for (int ph = 1; ph <= 2; ++ph) at1(Phase_Commands, ph).Domain_Set = 1;
  Setup_Run();
  EXPECT_EQ(Setup_Steps_Run, full_steps(2, 2));
  // The run-level echo comes before the phases, phase 1 before phase 2.
  tlvr::fortran_io::flush_unit(7);
  const std::vector<std::string> listing = file_lines(dir.path() / "x.out");
  const auto line_at = [&](const std::string& line) {
    return std::find(listing.begin(), listing.end(), line) - listing.begin();
  };
  // The phase loop: each phase's blocks in order, per pattern where the step
  // runs per pattern.
  std::vector<long> domains_of_phase[2];
  for (std::size_t i = 0; i < listing.size(); ++i)
    for (int ph = 1; ph <= 2; ++ph)
      if (listing[i] == " => Magnetic Domains read for phase: " + std::to_string(ph))
        domains_of_phase[ph - 1].push_back(static_cast<long>(i));
  ASSERT_EQ(domains_of_phase[0].size(), 2u);
  ASSERT_EQ(domains_of_phase[1].size(), 2u);
  EXPECT_LT(domains_of_phase[0].back(), line_at(" => Phase  No. 2"));
  EXPECT_GT(domains_of_phase[1].front(), line_at(" => Phase  No. 2"));
  EXPECT_LT(line_at(" ==> INPUT/OUTPUT OPTIONS:"), line_at(" => Number of cycles:    1"));
  EXPECT_LT(line_at(" => Number of cycles:    1"), line_at(" => Phase  No. 1"));
  EXPECT_LT(line_at(" => Phase  No. 1"), line_at(" => Phase  No. 2"));
  EXPECT_LT(line_at(" => Phase  No. 2"), static_cast<long>(listing.size()));
  // The calculation modes close the listing of the set-up.
  EXPECT_EQ(listing.back(), " => No optimization for routine tasks");
  // The tables are released at the end and the tolerance is the default.
  EXPECT_TRUE(sc::xray_ff_table.empty());
  EXPECT_FLOAT_EQ(tlvr::math_general::epsg, tlvr::math_general::epsg_default);
}

TEST(SetupOrder, CalculationsEndAfterThePreliminaryCalculations) {
  struct Case {
    int job;
    bool ends_early;
  };
  for (const Case& c : std::vector<Case>{{2, true}, {-3, true}, {3, true}, {-2, true}, {4, false}, {-4, true}, {1, false}, {-1, false}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1, c.job);
    Setup_Run();
    const std::vector<int> all = full_steps(1, 1);
    EXPECT_EQ(Setup_Steps_Run, c.ends_early ? up_to(all, 28) : all) << "Job " << c.job;
    ASSERT_FALSE(Recorded_Messages.screen.empty());
    EXPECT_EQ(Recorded_Messages.screen.back(), " => End of preliminary calculations !") << "Job " << c.job;
    // An early end leaves the library tables built.
    EXPECT_EQ(sc::xray_ff_table.empty(), !c.ends_early) << "Job " << c.job;
    sc::free_xray_ff_table();
  }
}

// One calculated pattern among measured ones ends the set-up of the whole
// run after the preliminary calculations.
TEST(SetupOrder, OneCalculatedPatternEndsTheSetUpOfEveryPattern) {
  for (int job : {2, -3}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(2, 1);
    Pattern_Slot(2).Job = job;
    Setup_Run();
    EXPECT_EQ(Setup_Steps_Run, up_to(full_steps(2, 1), 28)) << "Job " << job;
    EXPECT_EQ(Recorded_Messages.screen.back(), " => End of preliminary calculations !");
    sc::free_xray_ff_table();
  }
}

// The set-up decodes the codewords, corrects values, and decodes them again;
// a second set-up over the same state (a run repeated in one process) starts
// from the decoded cells. Numbers and multipliers come out as the codewords
// give them every time.
TEST(SetupOrder, EveryDecodingKeepsTheNumbersOfTheCodewords) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Profile_Parameters.Profile_Code(1, 1, 1) = 11.0f;  // scale: parameter 1
  Global_Parameters.Global_Code(1, 1) = -20.5f;      // zero: parameter 2, multiplier -0.5
  Atom_Parameters.Atom_Code(1, 4) = 31.0f;           // B of the atom: parameter 3
  Run_Flags.Refined_Parameter_Count = 3;             // as the control file declares them
  for (int run_number = 1; run_number <= 2; ++run_number) {
    Setup_Run();
    ASSERT_EQ(Engine_Error_State.Code, 0) << (Engine_Error_State.Lines.empty() ? "" : Engine_Error_State.Lines[0]);
    EXPECT_EQ(Profile_Parameters.Profile_Number(1, 1, 1), 1) << run_number;
    EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Code(1, 1, 1), 1.0f) << run_number;
    EXPECT_EQ(Global_Parameters.Global_Number(1, 1), 2) << run_number;
    EXPECT_FLOAT_EQ(Global_Parameters.Global_Code(1, 1), -0.5f) << run_number;
    EXPECT_EQ(Atom_Parameters.Atom_Number(1, 4), 3) << run_number;
    EXPECT_EQ(Codeword_State.Maximum_Lcode, 3) << run_number;
  }
}

// The background kinds with an excluded region from 0 (the usual cut of the
// low-angle end), through the whole set-up: only a background of points has
// positions, so only its points in a region (one on its upper bound) are
// fixed, with their lines, and leave the refinement, the parameters after
// them closing up; the coefficients of every analytic model keep their codes.
TEST(SetupOrder, OnlyBackgroundPointsInAnExcludedRegionFromZeroAreFixed) {
  struct Case {
    int nba;     // as the control file gives it
    int slots;   // background slots coded
    bool points;
  };
  const Case cases[] = {{6, 6, true}, {-6, 6, true}, {-5, 6, false}, {-4, 6, false}, {-1, 6, false}, {1, 4, false}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pattern_Flags_Type& p = Pattern_Slot(1);
    p.Nba = std::abs(c.nba);
    p.Nba_Sign = c.nba < 0 ? -1 : 1;
    p.Nex = 1;
    Background_Points.Excluded_Low(1, 1) = 0.0f;
    Background_Points.Excluded_High(1, 1) = 12.0f;
    Profile_Parameters.Profile_Code(1, 1, 1) = 11.0f;
    const float positions[] = {5.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f};
    for (int k = 1; k <= c.slots; ++k) {
      const int slot = Background_Slot_Offset + k;
      Global_Parameters.Global_Code(slot, 1) = 10.0f * static_cast<float>(k + 1) + 1.0f;
      Global_Parameters.Global_Value(slot, 1) = c.points ? 99.0f + static_cast<float>(k) : (k == 1 ? 1.0f : 0.0f);
      if (c.points) Background_Points.Background_Position(k, 1) = positions[k - 1];
    }
    if (c.nba == -1)  // the distances of the Debye-like terms
      for (int slot = 32; slot <= 37; ++slot) Global_Parameters.Global_Value(slot, 1) = 1.0f;
    if (c.nba == 1) {  // the background curve the coefficients transform
      std::vector<std::string> curve = {"background curve"};
      curve.insert(curve.end(), 201, "  50.0");
      write_file("x.bac", curve);
    }
    Run_Flags.Refined_Parameter_Count = 1 + c.slots;
    Setup_Run();
    ASSERT_EQ(Engine_Error_State.Code, 0) << c.nba;
    const std::vector<std::string> lines = listing_of(dir);
    const int fixed = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("Background height fixed") != std::string::npos;
    }));
    EXPECT_EQ(fixed, c.points ? 2 : 0) << c.nba;
    if (c.points) {
      EXPECT_TRUE(has_text(lines, " => Background height fixed to      100.00 at point (in excluded region):         5.00"));
      EXPECT_TRUE(has_text(lines, " => Background height fixed to      101.00 at point (in excluded region):        12.00"));
    }
    for (int k = 1; k <= c.slots; ++k) {
      const int number = Global_Parameters.Global_Number(Background_Slot_Offset + k, 1);
      const int expected = !c.points ? k + 1 : k <= 2 ? 0 : k - 1;
      EXPECT_EQ(number, expected) << "Nba " << c.nba << " slot " << k;
      EXPECT_FLOAT_EQ(Global_Parameters.Global_Code(Background_Slot_Offset + k, 1), expected == 0 ? 0.0f : 1.0f)
          << "Nba " << c.nba << " slot " << k;
    }
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, c.points ? c.slots - 1 : 1 + c.slots) << c.nba;
    EXPECT_FALSE(has_text(lines, "Hole in the matrix")) << c.nba;
  }
}

// Zero counts are repaired only in a least-squares run: a Monte Carlo
// search (Cry 2) keeps the measured values.
TEST(SetupOrder, ZeroCountsAreRepairedOnlyInALeastSquaresRun) {
  for (int cry : {0, 2}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Run_Flags.Cry = cry;
    Profile_Parameters.Profile_Code(1, 1, 1) = 11.0f;  // a search needs a parameter
    Run_Flags.Refined_Parameter_Count = cry == 0 ? 1 : 0;  // declared with the code (a search numbers its own)
    Run_Flags.Nre = cry == 0 ? 0 : 1;                   // with its limits
    std::vector<std::string> data = {"  10.0  0.05  20.0", "  0"};
    data.insert(data.end(), 20, "  100  100  100  100  100  100  100  100  100  100");
    write_file("p1.dat", data);
    Setup_Run();
    const bool repaired = has_text(listing_of(dir), " => Zero counts at step no.      1");
    EXPECT_EQ(repaired, cry == 0) << "Cry " << cry;
    EXPECT_FLOAT_EQ(Pattern_Points.Y(1, 1), cry == 0 ? 1.0f : 0.0f) << "Cry " << cry;
    sc::free_xray_ff_table();
  }
}

TEST(SetupOrder, CodewordErrorAfterThePhasesEndsTheSetUp) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  // A step of the phase loop leaves a code whose parameter number is beyond
  // the maximum.
  Setup_Step_Observer = [](int step) {
    if (step != 22) return;
    Global_Parameters.Global_Number(1, 1) = 100000;
    Global_Parameters.Global_Code(1, 1) = 1.0f;
  };
  Setup_Run();
  EXPECT_EQ(Setup_Steps_Run, up_to(full_steps(1, 1), 23));
  EXPECT_GT(Engine_Error_State.Code, 0);
  EXPECT_EQ(Recorded_Messages.screen.back(), " => W A R N I N G : error after modifying codes!");
  sc::free_xray_ff_table();
}

TEST(SetupOrder, PhaseWithoutAtomsSkipsTheAtomSteps) {
  struct Case {
    int jbt, nat;
    bool atoms;
  };
  for (const Case& c : std::vector<Case>{{3, 4, false}, {-3, 0, false}, {2, 0, false}, {2, 3, true}, {0, 0, true}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    at1(Phase_Flags, 1).Jbt = c.jbt;
    at1(Phase_Flags, 1).Nat = c.nat;
    for (int a = 1; a <= c.nat; ++a) at1(Atom_Parameters.Atom_Type, a) = "Si";
    Phase_Pattern(1, 1).Irf = 2;  // the reflection source profile matching with a variable scale needs
    Pattern_Slot(1).Pattern_Refined = 0;  // and no reflection file to read
    tlvr::math_general::set_epsg(0.25f);
    Setup_Run();
    tlvr::fortran_io::flush_unit(7);
    const std::vector<std::string> listing = file_lines(dir.path() / "x.out");
    const bool atom_table = std::find(listing.begin(), listing.end(), " => Initial parameters ==>") != listing.end();
    EXPECT_EQ(atom_table, c.atoms) << "Jbt " << c.jbt;
    EXPECT_TRUE(has_line(listing, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1")) << "Jbt " << c.jbt;
    EXPECT_FLOAT_EQ(tlvr::math_general::epsg, c.atoms ? tlvr::math_general::epsg_default : 0.25f) << "Jbt " << c.jbt;
    tlvr::math_general::set_epsg_default();
  }
}

// A rigid-body phase is listed with its groups and goes through every step
// of the set-up, as an ordinary phase does.
TEST(SetupOrder, RigidBodyPhaseGoesThroughEveryStep) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  at1(Phase_Flags, 1).Jbt = 4;
  at1(Atom_Parameters.Atom_Label, 1) = "Si";
  Setup_Run();
  EXPECT_EQ(Setup_Steps_Run, full_steps(1, 1));
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
  const std::vector<std::string> listing = listing_of(dir);
  EXPECT_TRUE(has_line(listing, "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB"));
  sc::free_xray_ff_table();
}

TEST(SetupOrder, NoPatternsStartsAtTheRunLevelEcho) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(0, 1);
  Setup_Run();
  const std::vector<int> expected = {1, 2, 3, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                     23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  EXPECT_EQ(Setup_Steps_Run, expected);
}

}  // namespace
