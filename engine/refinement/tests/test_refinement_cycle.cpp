// The least-squares loop: the ways a run of cycles ends (convergence,
// one-pass calculation, divergence, the Dum 2 stop, a finish request, a
// singular matrix), driven through an integrated-data pattern whose normal
// equations and chi2 the test sets cycle by cycle (a chi2 or a shift that
// is not finite among them); and a powder pattern of
// our own refined from perturbed scale and zero back to the values it was
// made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr int p = 1;

bool has_line_starting(const std::vector<std::string>& lines, const std::string& head) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}
int count_lines_starting(const std::vector<std::string>& lines, const std::string& head) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}
std::string message_line(const std::string& text, int n) { return Message_Value_Text(text, n, 0.0f, 1); }
// A chi2 as the cycle's lines write it.
std::string chi2_text(float chi2) { return std::string(tlvr::text::stripped(fio::fmt("(G13.6)", chi2))); }

// One integrated-data pattern with one phase (|Irf| 4): each cycle the
// intensity routine puts a one-parameter normal matrix (RJAC 1, VX `shift`)
// and the agreement routine leaves chi2 = chi2s[cycle - 1] (the last value
// for later cycles).
class CycleDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    Dimension_Limits = {1, 50, 20, 10, 8};
    Deallocate_Engine_Arrays();
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    Run_Flags.Nph = 1;
    Run_Flags.Cry = 0;
    Run_Flags.Integrated_Mode = true;
    Run_Flags.Refined_Parameter_Count = 1;
    Refinement_Control.NCY = 10;
    Refinement_Control.Eps = 0.01f;
    Pattern_Flags_Type& s = Pattern_Slot(p);
    s.Int = true;
    s.Job = 0;
    s.W_PAT = 1.0f;
    Phase_Pattern(1, p).Contribution = 1;
    Phase_Pattern(1, p).Irf = 4;
    Integrated_Routine_Override = [this](std::string_view name, int, int) {
      integrated_calls.emplace_back(name);
      const int cycle = Refinement_Control.Current_Cycle;
      if (name == "Calc_Integrated_Intensities" && Run_Flags.Refined_Parameter_Count >= 1) {
        Parameter_Vector.RJAC(1, 1) += diagonal;
        Parameter_Vector.VX(1) += shift;
      }
      if (name == "Integrated_Agreement_Factors") {
        const std::size_t c = std::min<std::size_t>(static_cast<std::size_t>(cycle), chi2s.size());
        at1(at1(Integrated_Chi2, p), 1) = chi2s[c - 1];
        if (on_cycle) on_cycle(cycle);
      }
      return true;
    };
  }

  // Runs the loop inside the program's stop handling; the loop's status.
  int run(int* exit_status = nullptr) {
    int status = 0;
    const int e = Run_Until_Stop([&] { Run_Lsq_Cycles(status, Run_Flags.Refined_Parameter_Count); });
    if (exit_status) *exit_status = e;
    return status;
  }

  const std::vector<std::string>& screen() const { return Recorded_Messages.screen; }

  Engine_Test_State state;
  Scratch_Directory dir;
  std::vector<float> chi2s = {2.0f};
  float diagonal = 1.0f;
  float shift = 10.0f;
  std::function<void(int)> on_cycle;
  // The integrated routines the cycle called, in order.
  std::vector<std::string> integrated_calls;
};

TEST_F(CycleDriver, NothingRefinedConvergesInTheFirstCycle) {
  Run_Flags.Refined_Parameter_Count = 0;
  Symmetry_Mode_Positions.Built.fill(1);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(Symmetry_Mode_Positions.Built[0], 0) << "a cycle places mode phases' atoms again";
  EXPECT_TRUE(has_line_starting(screen(), message_line(" Convergence reached at this CYCLE !!!!: CYCLE No.", 1)));
  EXPECT_EQ(count_lines_starting(screen(), message_line(" Writing results for cycle", 1)), 1);
  EXPECT_FALSE(has_line_starting(screen(), message_line(" Writing results for cycle", 2)));
  EXPECT_FALSE(has_line_starting(screen(), " => Solving L.S. equations..."));
  EXPECT_EQ(Refinement_Control.Current_Cycle, 10);
  EXPECT_EQ(screen().back(), " => Normal end, final calculations and writing...");
}

TEST_F(CycleDriver, CalculationJobMakesOnePassWithoutSolving) {
  Pattern_Slot(p).Job = 2;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(count_lines_starting(integrated_calls, "Calc_Integrated_Intensities"), 1);
  EXPECT_FALSE(has_line_starting(screen(), " => Solving L.S. equations..."));
  EXPECT_FALSE(has_line_starting(screen(), message_line(" Writing results for cycle", 1)));
}

// The strong divergence stops the run in the cycle whose chi2 is above 5000
// times the first; a chi2 of just 5000 times the first gets its cycle's
// results, and the run, ending there on a fit that much worse than its best
// (the model its last shifts made, calculated once more), is said to have
// diverged all the same.
TEST_F(CycleDriver, DivergenceNeedsMoreThanFiveThousandTimesTheFirstChi2) {
  struct Case {
    float second;
    bool strong;
  };
  for (const Case& c : {Case{5000.0f, false}, Case{5000.5f, true}}) {
    Recorded_Messages = {};
    Refinement_Control.NCY = 2;
    Refinement_Control.Current_Global_Chi2 = 1.0e8f;  // no earlier run
    chi2s = {1.0f, c.second};
    const int status = run();
    EXPECT_EQ(status, lsq_diverged) << c.second;
    EXPECT_TRUE(Refinement_Control.Run_Diverged);
    EXPECT_EQ(has_line_starting(screen(), message_line("==> Strong DIVERGENCE!!, at cycle no.:", 2)), c.strong);
    EXPECT_EQ(has_line_starting(screen(), message_line(" Writing results for cycle", 2)), !c.strong);
    EXPECT_EQ(
        has_line_starting(screen(),
                          " => The refinement diverged: the global Chi2 of all non-excluded points rose from "
                          "1.00000 in cycle 1 to 5000.00 after the shifts of cycle 2 and did not come back"),
        !c.strong);
    EXPECT_EQ(screen().back(), " => WARNING: Abnormal end, final calculations and writing...");
    // The first cycle's chi2 is the run's reference.
    EXPECT_FLOAT_EQ(Refinement_Control.Current_Global_Chi2, 1.0f);
  }
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Unrecoverable divergence!!");
  EXPECT_EQ(Recorded_Messages.boxes.back().stop, 0);
}

// Parameter 1 is the scale of the phase in the pattern, 1.0 at the start
// (its codeword decoded to the multiplier 1, the shifts not relaxed).
void refine_the_scale() {
  Profile_Parameters.Profile_Value(1, 1, p) = 1.0f;
  Profile_Parameters.Profile_Code(1, 1, p) = 1.0f;
  Profile_Parameters.Profile_Number(1, 1, p) = 1;
  Refinement_Control.R_pr = 1.0f;
}

// An agreement that comes out not finite (an overflow of the calculation,
// here NaN or infinite chi2 in cycle 2) is a divergence, whatever the
// factor 5000 says: the run ends with the parameters that cycle 1
// calculated, the last with finite values, put back and calculated again
// for the final output; no cycle results are written for cycle 2.
TEST_F(CycleDriver, AnAgreementThatIsNotFiniteEndsTheRunWithTheLastFiniteParameters) {
  for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    Recorded_Messages = {};
    integrated_calls.clear();
    refine_the_scale();
    chi2s = {1.0f, bad};
    // The scale the agreement of cycle 2 met first.
    float scale_in_cycle_2 = 0.0f;
    on_cycle = [&](int cycle) {
      if (cycle == 2 && scale_in_cycle_2 == 0.0f) scale_in_cycle_2 = Profile_Parameters.Profile_Value(1, 1, p);
    };
    EXPECT_EQ(run(), lsq_diverged);
    EXPECT_TRUE(Refinement_Control.Run_Diverged);
    EXPECT_EQ(scale_in_cycle_2, 11.0f) << "cycle 1 shifted the scale by 10";
    EXPECT_EQ(Profile_Parameters.Profile_Value(1, 1, p), 1.0f);
    EXPECT_EQ(Parameter_Vector.VALX(1), 0.0f) << "no cycle had recorded a value before cycle 1's shifts";
    EXPECT_TRUE(has_line_starting(screen(), message_line("==> Strong DIVERGENCE!!, at cycle no.:", 2)));
    EXPECT_TRUE(has_line_starting(screen(), " => The agreement factors of cycle 2 are not finite: the run ends with the "
                                            "parameters of cycle 1, the last with finite values"));
    EXPECT_FALSE(has_line_starting(screen(), message_line(" Writing results for cycle", 2)));
    // Two cycles and the calculation again of the model put back.
    EXPECT_EQ(count_lines_starting(integrated_calls, "Calc_Integrated_Intensities"), 3);
    EXPECT_EQ(screen().back(), " => WARNING: Abnormal end, final calculations and writing...");
  }
}

// A shift that is not finite is never applied: the run ends in that cycle
// with the parameters it calculated.
TEST_F(CycleDriver, AShiftThatIsNotFiniteIsNotApplied) {
  refine_the_scale();
  shift = std::numeric_limits<float>::infinity();
  EXPECT_EQ(run(), lsq_diverged);
  EXPECT_EQ(Profile_Parameters.Profile_Value(1, 1, p), 1.0f);
  EXPECT_TRUE(has_line_starting(screen(), message_line("==> Strong DIVERGENCE!!, at cycle no.:", 1)));
  EXPECT_TRUE(has_line_starting(screen(), " => The shift of parameter 1 ("));
  EXPECT_FALSE(has_line_starting(screen(), message_line(" Writing results for cycle", 1)));
}

// A cycle whose chi2 is above that of the cycle before says so, on the
// screen and in the listing, and is never a convergence, however small its
// shifts against standard deviations that the worse fit has made large; nor
// is a later cycle while chi2 stays above the lowest of the run. A run that
// ends so, more than 20 % above its lowest chi2, has diverged: it is said, and
// its status is not that of a normal end. Here cycle 1 shifts by 10, the
// later cycles by 0.005 (converged by the shifts alone).
TEST_F(CycleDriver, ACycleThatRaisesChi2IsNoConvergence) {
  struct Case {
    std::vector<float> chi2s;
    int converged_in;  // 0: no convergence
    bool raised;       // cycle 2 says chi2 rose
    int status;
    const char* last_line;
  };
  const char* normal = " => Normal end, final calculations and writing...";
  const char* abnormal = " => WARNING: Abnormal end, final calculations and writing...";
  const std::vector<Case> cases = {
      // The run of the report: 1300 times worse, never back.
      {{10.6f, 13600.0f}, 0, true, lsq_diverged, abnormal},
      // Worse in cycle 2, better than ever in cycle 3: converged there.
      {{4.0f, 5.0f, 3.0f}, 3, true, 0, normal},
      // Back in cycle 3 to the lowest chi2, within its rounding.
      {{4.0f, 5.0f, 4.002f}, 3, true, 0, normal},
      // A rise within the rounding of the sums is no rise.
      {{2.0f, 2.0015f}, 2, false, 0, normal},
      // Below 1 the rounding is taken from 1.
      {{0.010f, 0.0105f}, 2, false, 0, normal},
      // Worse by 10 %: no convergence, but no divergence either.
      {{2.0f, 2.2f}, 0, true, 0, normal},
      // Worse by 25 %: diverged.
      {{2.0f, 2.5f}, 0, true, lsq_diverged, abnormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chi2s[1]);
    Recorded_Messages = {};
    Refinement_Control.NCY = 4;
    chi2s = c.chi2s;
    // The normal equations of cycle 1 are set before its agreement.
    shift = 10.0f;
    on_cycle = [this](int) { shift = 0.005f; };
    ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
    EXPECT_EQ(run(), c.status);
    fio::close_unit(7);
    EXPECT_EQ(Refinement_Control.Run_Diverged, c.status == lsq_diverged);
    for (int cycle = 1; cycle <= 4; ++cycle)
      EXPECT_EQ(has_line_starting(screen(), message_line(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle)),
                cycle == c.converged_in)
          << cycle;
    const std::string rose = " => WARNING: the global Chi2 of all non-excluded points rose from " +
                             chi2_text(c.chi2s[0]) + " in cycle 1 to " + chi2_text(c.chi2s[1]) +
                             " in cycle 2: the shifts of cycle 1 made the fit worse";
    EXPECT_EQ(has_line_starting(screen(), rose), c.raised) << rose;
    const std::vector<std::string> out = file_lines("x.out");
    EXPECT_EQ(has_line_starting(out, rose), c.raised);
    if (c.converged_in == 0) {
      EXPECT_TRUE(has_line_starting(screen(), " => Conv. not yet reached -> global Chi2 of all non-excluded points "));
    }
    const std::string diverged = " => The refinement diverged: the global Chi2 of all non-excluded points rose from ";
    EXPECT_EQ(has_line_starting(screen(), diverged), c.status == lsq_diverged);
    EXPECT_EQ(has_line_starting(out, diverged), c.status == lsq_diverged);
    EXPECT_EQ(screen().back(), c.last_line);
  }
  // The lines of the report's run, whole.
  Recorded_Messages = {};
  shift = 10.0f;
  chi2s = {10.6f, 13600.0f};
  run();
  EXPECT_TRUE(has_line_starting(screen(),
                                " => WARNING: the global Chi2 of all non-excluded points rose from 10.6000 in cycle 1 "
                                "to 13600.0 in cycle 2: the shifts of cycle 1 made the fit worse"));
  EXPECT_TRUE(has_line_starting(screen(),
                                " => The refinement diverged: the global Chi2 of all non-excluded points rose from "
                                "10.6000 in cycle 1 to 13600.0 after the shifts of cycle 4 and did not come back"));
}

// With a restraint the cycles are judged by what the least squares
// minimise: the chi2 of the data plus the restraint terms, the squares of
// the residuals in sigmas weighed by the global chi2 of the last cycle solved
// over the observations less the refined parameters (here 100 - 1). A
// linear restraint on the scale (1 at the start): met by the shift of cycle
// 1 (target 11, sigma 1), the chi2 of the data rises by 25 % while the sum
// falls, and cycle 2 converges; left by that shift (target 1, sigma 10), the
// chi2 of the data stays while the sum rises, which is said.
TEST_F(CycleDriver, WithARestraintTheCyclesAreJudgedByTheSumTheLeastSquaresMinimise) {
  struct Case {
    const char* what;
    float target, sigma;
    std::vector<float> chi2s;
    int converged_in;  // 0: no convergence
    const char* rose;  // the warning of cycle 2, or none
  };
  const std::vector<Case> cases = {
      {"restraint met by the shifts", 11.0f, 1.0f, {2.0f, 2.5f}, 2, nullptr},
      {"restraint left by the shifts", 1.0f, 10.0f, {2.0f, 2.0f}, 0,
       " => WARNING: the global Chi2 of all non-excluded points plus the restraint terms rose from 2.00000 in cycle 1 "
       "to 2.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorded_Messages = {};
    refine_the_scale();
    Parameter_Vector.VALX(1) = 1.0f;
    Phase_Integrated_Stats(1, p).Nobserv = 100;
    Run_Flags.NLI = 1;
    Linear_Restraint_Type lr;
    lr.Identifier = "Scale";
    lr.N_Terms = 1;
    lr.Coefficient[0] = 1.0f;
    lr.Parameter[0] = 1;
    lr.Value = c.target;
    lr.Sigma = c.sigma;
    Linear_Restraints = {lr};
    Refinement_Control.NCY = 2;
    chi2s = c.chi2s;
    shift = 10.0f;
    on_cycle = [this](int) { shift = 0.005f; };
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(Refinement_Control.Run_Diverged);
    for (int cycle = 1; cycle <= 2; ++cycle)
      EXPECT_EQ(has_line_starting(screen(), message_line(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle)),
                cycle == c.converged_in)
          << cycle;
    // Never the chi2 of the data alone.
    EXPECT_FALSE(has_line_starting(screen(), " => WARNING: the global Chi2 of all non-excluded points rose"));
    EXPECT_FALSE(has_line_starting(screen(), " => The refinement diverged"));
    if (c.rose) {
      EXPECT_TRUE(has_line_starting(screen(), c.rose));
    }
    EXPECT_EQ(screen().back(), " => Normal end, final calculations and writing...");
  }
}

// The Chi2 an earlier run named is the run's reference while the first
// cycle finds it within the digits it is written with (2.000 for a first
// cycle of 2); one that no longer describes the parameters (the file edited
// since) gives way to the first cycle's, and the screen says so; none named
// (the reader's default, 0) takes the first cycle's.
TEST_F(CycleDriver, ReferenceChi2OfAnEarlierRunSurvivesWhileItDescribesTheFile) {
  struct Case {
    float named, half_unit;
    float reference;
    bool said;
  };
  const Case cases[] = {
      {2.0004f, 0.0005f, 2.0004f, false},  // "2.000"
      {2.04f, 0.05f, 2.04f, false},        // "2.0"
      {2.0006f, 0.0005f, 2.0f, true},
      {3.5f, 0.05f, 2.0f, true},           // "3.5"
      {1.0e8f, 0.0f, 2.0f, false},         // none named
      {0.0f, 0.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    Recorded_Messages = {};
    Refinement_Control.Current_Global_Chi2 = c.named;
    Refinement_Control.Named_Chi2_Half_Unit = c.half_unit;
    Refinement_Control.NCY = 1;
    run();
    EXPECT_FLOAT_EQ(Refinement_Control.Current_Global_Chi2, c.reference) << c.named;
    EXPECT_EQ(has_line_starting(screen(), " => The Chi2 the control file names ("), c.said) << c.named;
  }
}

TEST_F(CycleDriver, DumTwoStopsWhenChi2DoesNotDecrease) {
  Run_Flags.Dum = 2;
  chi2s = {4.0f, 4.0f};
  int exit_status = 0;
  run(&exit_status);
  EXPECT_NE(exit_status, 0);
  EXPECT_TRUE(has_line_starting(screen(), message_line(" STOP at cycle", 2)));
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " STOP because of divergence");
  EXPECT_EQ(Recorded_Messages.boxes.back().stop, 1);
  // A decreasing chi2 runs on.
  Recorded_Messages = {};
  chi2s = {4.0f, 3.0f, 2.0f};
  Refinement_Control.NCY = 3;
  EXPECT_EQ(run(&exit_status), 0);
  EXPECT_EQ(exit_status, 0);
}

TEST_F(CycleDriver, FinishRequestEndsTheRunAfterTheCurrentCycle) {
  Pradex_Variable pradex(dir.path().string());
  Pattern_Slot(p).Ls2 = -4;
  Cycle_Polls_Run_Requests = true;
  on_cycle = [](int cycle) {
    if (cycle == 3) std::ofstream("pradex.tmp") << "  PRADEX FINISH REQUIRED\n";
  };
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  EXPECT_EQ(run(), 0);
  fio::close_unit(7);
  EXPECT_TRUE(has_line_starting(screen(), message_line(" Writing results for cycle", 3)));
  EXPECT_TRUE(has_line_starting(screen(), message_line(" Termination forced by user at cycle", 3)));
  EXPECT_TRUE(has_line_starting(screen(), " => The program proceeds with final calculations"));
  EXPECT_FALSE(has_line_starting(screen(), message_line(" ===================>>> CYCLE:", 4)));
  // A run stopped so says it, on the screen and in the listing, and never
  // that it ended normally.
  const std::string stopped =
      " => The run was stopped at the user's request after cycle 3, final calculations and writing...";
  EXPECT_TRUE(has_line_starting(screen(), stopped));
  EXPECT_FALSE(has_line_starting(screen(), " => Normal end, final calculations and writing..."));
  EXPECT_TRUE(has_line_starting(file_lines("x.out"), stopped));
  // Without the build's poll the request is not read.
  Recorded_Messages = {};
  Cycle_Polls_Run_Requests = false;
  Refinement_Control.NCY = 4;
  run();
  EXPECT_FALSE(has_line_starting(screen(), message_line(" Termination forced by user at cycle", 3)));
}

TEST_F(CycleDriver, SingularDiagonalEndsWithoutResults) {
  diagonal = 0.0f;
  EXPECT_EQ(run(), lsq_singular_matrix);
  EXPECT_FALSE(has_line_starting(screen(), message_line(" Writing results for cycle", 1)));
  EXPECT_FALSE(has_line_starting(screen(), " => Normal end, final calculations and writing..."));
}

TEST_F(CycleDriver, ShiftsSmallerThanEpsSigmaConverge) {
  shift = 0.005f;  // sigma sqrt(2), Eps 0.01 x sigma = 0.0141
  chi2s = {2.0f};
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(has_line_starting(screen(), message_line(" Convergence reached at this CYCLE !!!!: CYCLE No.", 1)));
  // Otherwise the largest ratio is reported and the cycles go on.
  Recorded_Messages = {};
  shift = 1.0f;
  Refinement_Control.NCY = 2;
  run();
  EXPECT_TRUE(has_line_starting(screen(), " => Conv. not yet reached -> [Max] Shift("));
  EXPECT_FALSE(has_line_starting(screen(), message_line(" Convergence reached at this CYCLE !!!!: CYCLE No.", 1)));
}

TEST_F(CycleDriver, MatrixListingServesAnyNumberOfParameters) {
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  Run_Flags.Mat = 3;
  Refinement_Control.NCY = 1;
  run();
  fio::close_unit(7);
  const std::vector<std::string> lines = file_lines("x.out");
  const auto head = std::find(lines.begin(), lines.end(),
                              " => LSQ matrix and vector before applying restraints and inversion at cycle:    1");
  ASSERT_NE(head, lines.end());
  EXPECT_EQ(*(head + 2), fio::fmt("(G10.3,G14.3)", 1.0f, 10.0f));
}

TEST_F(CycleDriver, SceneFilesOfEveryPhase) {
  Run_Flags.Nph = 3;
  at1(Phase_Flags, 1).Nat = 2;
  at1(Phase_Flags, 2).Jbt = 1;  // magnetic, its key in the title of phase 1
  at1(Phase_Flags, 3).Jbt = 10;
  at1(Phase_Commands, 1).Phase_Name = "nuclear magph2 ";
  Pattern_Slot(p).Ls2 = 5;
  Refinement_Control.NCY = 1;
  Cycle_Scene_Writer = Write_Cycle_Scene_Files;  // as the run driver hands it over
  run();
  Cycle_Scene_Writer = nullptr;
  // Phase 1's file holds its atoms and then the block of phase 2; phase 3
  // (type 10) has its own file with its block.
  const auto count = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  };
  const std::vector<std::string> first = file_lines("x1.pxt");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), "!   FILE for Pradex Studio: generated automatically by Pradex ");
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const std::string& l) { return l.rfind("ATOM ", 0) == 0; }),
            2);
  EXPECT_EQ(count(first, "{"), 1);
  EXPECT_EQ(first.back(), "}");
  const std::vector<std::string> third = file_lines("x3.pxt");
  EXPECT_EQ(count(third, "{"), 1);
  EXPECT_FALSE(std::ifstream("x2.pxt").good());
  EXPECT_FALSE(fio::is_unit_open(131));
}

}  // namespace
