// The shift rule shared by every family of refinable items (recording by the
// first positive multiplier, box limits, unrefined items), and the output
// switches of the cycle results: which cycles write the listing, the summary
// and the convergence lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

void allocate(int refined) {
  Dimension_Limits = {1, 20, 10, 10, 4};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Refined_Parameter_Count = refined;
}

TEST(ShiftRule, FirstPositiveMultiplierRecordsTheParameter) {
  Engine_Test_State state;
  allocate(2);
  Parameter_Vector.RJAC(1, 1) = 0.04f;  // sigma 0.2
  Parameter_Vector.VX(1) = 0.5f;
  Parameter_Vector.RJAC(2, 2) = -0.09f;  // a negative variance counts by its size
  Parameter_Vector.VX(2) = -1.0f;
  std::vector<bool> stored(10, false);
  int out = 0;
  struct Item {
    float value, multiplier;
    int number;
    float relaxation;
    float want_value, want_sigma, want_shift;
  };
  // Parameter 1: the first item has a negative multiplier and records
  // nothing; the second records; the third (also positive) comes too late.
  const std::vector<Item> items = {{10.0f, -1.0f, 1, 1.0f, 9.5f, 0.2f, -0.5f},
                                   {3.0f, 2.0f, 1, 0.5f, 3.5f, 0.4f, 0.5f},
                                   {7.0f, 1.0f, 1, 1.0f, 7.5f, 0.2f, 0.5f},
                                   {1.0f, 1.0f, 0, 1.0f, 1.0f, 0.0f, 0.0f},
                                   {2.0f, 0.5f, 2, 1.0f, 1.5f, 0.15f, -0.5f}};
  for (const Item& it : items) {
    float v = it.value, sigma = -1.0f, shift = -1.0f;
    Shift_Refined_Item(v, it.multiplier, it.number, it.relaxation, out, sigma, shift);
    Record_Refined_Item(v, it.multiplier, it.number, sigma, shift, stored);
    EXPECT_FLOAT_EQ(v, it.want_value);
    EXPECT_FLOAT_EQ(sigma, it.want_sigma);
    EXPECT_FLOAT_EQ(shift, it.want_shift);
  }
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(1), 3.5f);
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(1), 0.4f);
  EXPECT_FLOAT_EQ(Parameter_Vector.DVX(1), 0.5f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(2), 1.5f);
  EXPECT_TRUE(stored[0] && stored[1]);
  EXPECT_EQ(out, 0);
}

TEST(ShiftRule, BoxLimitsClipTheFirstItemAndMoveTheOthersAlike) {
  Engine_Test_State state;
  allocate(1);
  Run_Flags.Nre = 1;
  Parameter_Vector.NUMPAR(1) = 1;
  Parameter_Vector.VLIM1(1) = 0.0f;
  Parameter_Vector.VLIM2(1) = 1.2f;
  Parameter_Vector.IANA(1) = 0;
  Parameter_Vector.RJAC(1, 1) = 1.0f;
  Parameter_Vector.VX(1) = 0.5f;
  std::vector<bool> stored(10, false);
  int out = 0;
  float a = 1.0f, b = 2.0f, sigma = 0.0f, shift = 0.0f;
  EXPECT_TRUE(Shift_Refined_Item(a, 1.0f, 1, 1.0f, out, sigma, shift));
  Record_Refined_Item(a, 1.0f, 1, sigma, shift, stored);
  Shift_Refined_Item(b, 2.0f, 1, 1.0f, out, sigma, shift);
  Record_Refined_Item(b, 2.0f, 1, sigma, shift, stored);
  EXPECT_FLOAT_EQ(a, 1.2f);  // clipped at the upper limit
  EXPECT_FLOAT_EQ(b, 2.4f);  // moved by the clipped shift times its multiplier
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Parameter_Vector.JPOUT(1), 1);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(1), 1.2f);
}


TEST(CycleResults, OutputSwitchesByCycleAndStatus) {
  struct Case {
    int sho, ncy, cycle, status;
    bool listing, summary, convergence;
  };
  // The last cycle of a run that does not converge is a cycle like the
  // others: its final results are those of the model the run ends with,
  // listed once more after it (status 124) with the summary.
  const std::vector<Case> cases = {{1, 3, 1, 0, false, false, false},
                                   {0, 3, 1, 0, true, false, false},
                                   {1, 3, 3, 0, false, false, false},
                                   {0, 3, 3, 0, true, false, false},
                                   {1, 3, 3, cycle_final_calculation, true, true, false},
                                   {1, 10, 2, 123, true, true, true}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    allocate(0);
    Run_Flags.Sho = c.sho;
    Refinement_Control.NCY = c.ncy;
    Refinement_Control.Chi2 = 1.25f;
    Pattern_Slot(1).Iwg = 1;
    Pattern_Slot(1).Int = true;  // no statistics of points
    for (int unit : {7, 8})
      ASSERT_EQ(fio::open_unit(unit, "u" + std::to_string(unit), fio::Open_Mode::write, fio::File_Status::replace), 0);
    Write_Cycle_Results(c.cycle, c.status);
    for (int unit : {7, 8}) fio::close_unit(unit);
    const std::vector<std::string> out = file_lines("u7"), sum = file_lines("u8");
    const std::string chi2_line = fio::fmt("(A,G10.3)", " => Global user-weigthed Chi2 (Bragg contrib.): ", 1.25f);
    EXPECT_EQ(has_line(out, fio::fmt("(A,I4)", " => CYCLE No.: ", c.cycle)), c.listing) << c.cycle;
    EXPECT_EQ(has_line(out, chi2_line), c.listing) << c.cycle;
    EXPECT_EQ(has_line(sum, " ==> RESULTS OF REFINEMENT:"), c.summary) << c.cycle;
    EXPECT_EQ(has_line(sum, chi2_line), c.summary) << c.cycle;
    EXPECT_EQ(has_line(out, " =>  Convergence reached at this CYCLE !!!!"), c.convergence) << c.cycle;
    EXPECT_EQ(has_line(out, " =>  Parameter shifts set to zero"), c.convergence || c.status == cycle_final_calculation)
        << c.cycle;
    EXPECT_EQ(has_line(out, " =>  Results for the parameters the run ends with, calculated once more (no convergence)"),
              c.status == cycle_final_calculation)
        << c.cycle;
    // The screen gets the Chi2 line in every cycle.
    EXPECT_TRUE(has_line(Recorded_Messages.screen,
                         Message_Value_Text(" Global user-weigthed Chi2 (Bragg contrib.): ", 0, 1.25f, 2)));
    EXPECT_EQ(at1(Fit_Method_Tags, 1), "M.L.");
    EXPECT_EQ(at1(Fit_Method_Tags, 2), "L.S.");
    EXPECT_EQ(has_line(out, " => ---------> Pattern#  1"), c.listing) << c.cycle;
  }
}

// The propagation vectors are the phase's, one for all the patterns it
// contributes to: a cycle moves them by their shift once, in the update of
// the first pattern in use the phase contributes to, whatever the number
// of patterns, and each pattern's listing gives that shift.
TEST(CycleResults, APhasesVectorMovesByItsShiftOnceInAJointCycle) {
  struct Case {
    const char* what;
    std::array<int, 3> in_use, contributes;
  };
  const std::vector<Case> cases = {{"three patterns", {1, 1, 1}, {1, 1, 1}},
                                   {"pattern 1 excluded", {0, 1, 1}, {1, 1, 1}},
                                   {"the phase not in pattern 1", {1, 1, 1}, {0, 1, 1}},
                                   {"one pattern of three", {1, 0, 1}, {0, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    Scratch_Directory dir;
    Dimension_Limits = {3, 20, 10, 10, 4};
    Deallocate_Engine_Arrays();
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Run_Flags.Refined_Parameter_Count = 3;
    Run_Flags.Nph = 1;
    Refinement_Control.R_pr = 1.0f;
    for (int k = 1; k <= 3; ++k) {
      Pattern_Slot(k).Pattern_Refined = at1(c.in_use, k);
      Pattern_Slot(k).Int = true;  // no statistics of points
      Phase_Pattern(1, k).Contribution = at1(c.contributes, k);
      Profile_Parameters.Profile_Value(1, 1, k) = 1.0f;
    }
    at1(Phase_Symmetry, 1).Laue = 14;
    at1(Phase_Flags, 1).Nvk = 1;
    Phase_Block_Type& block = at1(Phase_Blocks, 1);
    block.K_Vector = {{0.0f, 0.0f, 0.47f}};
    block.K_Vector_Code = {{0.0f, 0.0f, 1.0f}};
    block.K_Vector_Number = {{0, 0, 3}};
    Parameter_Vector.VX(3) = -0.01f;
    Parameter_Vector.RJAC(3, 3) = 1.0e-6f;
    ASSERT_EQ(fio::open_unit(7, "u7", fio::Open_Mode::write, fio::File_Status::replace), 0);
    Write_Cycle_Results(1, 0);
    fio::close_unit(7);
    EXPECT_FLOAT_EQ(block.K_Vector[0][2], 0.46f);
    EXPECT_FLOAT_EQ(Parameter_Vector.VALX(3), 0.46f);
    EXPECT_FLOAT_EQ(Parameter_Vector.DVX(3), -0.01f);
    int listed = 0, updated = 0;
    for (const std::string& line : file_lines("u7"))
      if (line.rfind(" => Propagation Vector", 0) == 0) {
        ++listed;
        EXPECT_NE(line.find("0.4600 -0.0100  0.0010"), std::string::npos) << line;
      }
    for (int k = 1; k <= 3; ++k) updated += at1(c.in_use, k) * at1(c.contributes, k);
    EXPECT_EQ(listed, updated) << "each pattern the phase is updated in lists the vector";
  }
}

}  // namespace
