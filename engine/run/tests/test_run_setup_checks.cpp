// The final checks of the set-up: the table of varied parameters, the holes
// of the normal matrix, zero counts, the room for points and reflections and
// the rescaling by simulated flipping ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_one_based.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// Parameters 1..count carried by global slots 1..count of pattern 1, `skip`
// left out.
void number_globals(int count, int skip) {
  for (int i = 1; i <= count; ++i)
    if (i != skip) Global_Parameters.Global_Number(i, 1) = i;
}

TEST(NormalMatrixHoles, AMissingNumberIsListedAndStops) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Run_Flags.Refined_Parameter_Count = 7;
  number_globals(5, 0);
  Profile_Parameters.Profile_Number(1, 12, 1) = 7;
  EXPECT_THROW(Check_Normal_Matrix_Holes(), Program_Stop);
  EXPECT_EQ(Recorded_Messages.screen,
            (std::vector<std::string>{Message_Value_Text(" => Hole in the matrix!, missing element:", 6, 0.0f, 1)}));
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Hole(s) in the Normal Matrix");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
  EXPECT_TRUE(has_line(listing_of(dir), " => Hole in the matrix!, element   6in the Normal matrix is missing"));
}

TEST(NormalMatrixHoles, EveryFamilyFillsTheMatrixAndAtomsCountPerPhase) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  Run_Flags.Refined_Parameter_Count = 7;
  number_globals(2, 0);
  Atom_Parameters.Atom_Number(1, 1) = 2;  // also a global: not the atoms' own
  Atom_Parameters.Atom_Number(1, 2) = 3;
  Atom_Parameters.Atom_Number(2, 5) = 4;
  Atom_Parameters.Atom_Number(2, 6) = 4;  // counted once
  Phase_Flags_Type& second = at1(Phase_Flags, 2);
  second.Nvk = 1;
  at1(Phase_Blocks, 2).K_Vector = {{0.0f, 0.0f, 0.5f}};
  at1(Phase_Blocks, 2).K_Vector_Number = {{0, 5, 0}};
  at1(Phase_Commands, 2).Domain_Set = 1;
  at1(Magnetic_Domain_Sets, 1).Domain_Count = 2;
  at1(Magnetic_Domain_Sets, 1).Population_Number[1] = {6, 7};  // only the domains carry 6 and 7
  Check_Normal_Matrix_Holes();
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(at1(Phase_Atom_Summary, 1).Refined_Atom_Parameters, 1);
  EXPECT_EQ(at1(Phase_Atom_Summary, 2).Refined_Atom_Parameters, 1);
  // The same holes as the scan of every item for every number: a number
  // beyond the count is no hole, a gap is.
  at1(Magnetic_Domain_Sets, 1).Domain_Count = 1;
  EXPECT_THROW(Check_Normal_Matrix_Holes(), Program_Stop);
  EXPECT_EQ(Recorded_Messages.screen,
            (std::vector<std::string>{Message_Value_Text(" => Hole in the matrix!, missing element:", 6, 0.0f, 1),
                                      Message_Value_Text(" => Hole in the matrix!, missing element:", 7, 0.0f, 1)}));
}

// An item numbered above the declared count is said with its name, its
// codeword and its number, in every family, on the screen and in the
// listing, and the run stops; numbers within the count pass.
TEST(CodesAboveTheCount, EachIsSaidWithItsNameAndCodewordAndTheRunStops) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  Run_Flags.Refined_Parameter_Count = 2;
  number_globals(2, 0);
  Codeword_State.Codes_Decoded = true;
  Global_Parameters.Global_Code(1, 1) = 1.0f;
  Check_Codes_Above_Count();  // every number within the count
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
  EXPECT_TRUE(Recorded_Messages.screen.empty());

  Global_Parameters.Global_Number(15, 1) = 3;  // the first background coefficient
  Global_Parameters.Global_Code(15, 1) = 1.0f;
  Profile_Parameters.Profile_Number(1, 8, 1) = 7;  // c of phase 1, multiplier -0.5
  Profile_Parameters.Profile_Code(1, 8, 1) = -0.5f;
  Atom_Parameters.Atom_Number(1, 4) = 4;
  Atom_Parameters.Atom_Code(1, 4) = 1.0f;
  at1(Phase_Flags, 2).Nvk = 1;
  at1(Phase_Blocks, 2).K_Vector = {{0.0f, 0.0f, 0.5f}};
  at1(Phase_Blocks, 2).K_Vector_Number = {{0, 0, 5}};
  at1(Phase_Blocks, 2).K_Vector_Code = {{0.0f, 0.0f, 1.0f}};
  at1(Phase_Commands, 2).Domain_Set = 1;
  at1(Magnetic_Domain_Sets, 1).Domain_Count = 1;
  at1(Magnetic_Domain_Sets, 1).Population_Number[0] = {6, 0};
  at1(Magnetic_Domain_Sets, 1).Population_Code[0] = {1.0f, 0.0f};
  EXPECT_THROW(Check_Codes_Above_Count(), Program_Stop);
  const std::string lead = " => Code above the number of refined parameters!, ";
  // The line of the count is that of the control file read last (none here
  // unless an earlier reading gave one).
  const int line = Refined_Parameter_Count_Line();
  const std::string declared =
      ": the control file declares 2 refined parameters" + (line > 0 ? " (line " + std::to_string(line) + ")" : "");
  std::vector<std::string> names(5);
  Global_Parameter_Name(15, 1, names[0]);
  Pattern_Parameter_Name(1, 8, 1, names[1]);
  Phase_Parameter_Name(1, 4, 1, names[2]);
  Pvk_Parameter_Name(2, 1, 3, names[3]);
  Domain_Parameter_Name(2, 1, 1, names[4]);
  const std::vector<std::string> said = {
      lead + names[0] + " coded 31.00 (parameter 3)" + declared, lead + names[1] + " coded -70.50 (parameter 7)" + declared,
      lead + names[2] + " coded 41.00 (parameter 4)" + declared, lead + names[3] + " coded 51.00 (parameter 5)" + declared,
      lead + names[4] + " coded 61.00 (parameter 6)" + declared};
  std::vector<std::string> shown;
  for (const std::string& line : said) shown.push_back(tlvr::message_boxes::scroll_line_text(line));
  EXPECT_EQ(Recorded_Messages.screen, shown);
  for (const std::string& line : said) EXPECT_TRUE(has_line(listing_of(dir), line)) << line;
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Code(s) above the Number of refined parameters");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
}

TEST(FinalChecks, SearchRunsSkipTheHoleAndZeroCountChecks) {
  struct Case {
    int cry;
    bool checked;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {1, true}, {2, false}, {-3, false}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Run_Flags.Cry = c.cry;
    Global_Parameters.Global_Code(1, 1) = 21.0f;  // parameter 2 without parameter 1
    Run_Flags.Refined_Parameter_Count = 2;
    Run_Flags.Nre = 1;  // a search varies the parameters with limits
    if (c.checked) {
      EXPECT_THROW(Setup_Run(), Program_Stop) << c.cry;
      ASSERT_FALSE(Recorded_Messages.boxes.empty());
      EXPECT_EQ(Recorded_Messages.boxes.back().text, " Hole(s) in the Normal Matrix") << c.cry;
    } else {
      Setup_Run();
      EXPECT_TRUE(Recorded_Messages.boxes.empty()) << c.cry;
    }
  }
}

TEST(FinalChecks, ZeroCountsBecomeOneWithAHugeVariance) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  at1(Measured_Patterns, 1).NPTS = 3;
  Pattern_Points_Type& Q = Pattern_Points;
  for (int i = 1; i <= 3; ++i) {
    Q.TXV(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
    Q.Y(i, 1) = 5.0f;
    Q.VAR(i, 1) = 5.0f;
  }
  Q.Y(1, 1) = 0.0f;
  Q.VAR(1, 1) = 0.0f;
  Q.VAR(3, 1) = 1.0e-6f;
  Repair_Zero_Counts();
  const std::vector<std::string> listing = listing_of(dir);
  EXPECT_TRUE(has_line(listing, " => Zero counts at step no.      1 at 2theta/TOF/E(KeV):        10.0000  Intensity "
                                "fixed to 1.0 and variance to 1E6"));
  EXPECT_TRUE(has_text(listing, " => Zero counts at step no.      3"));
  EXPECT_FALSE(has_text(listing, " => Zero counts at step no.      2"));
  EXPECT_FLOAT_EQ(Q.Y(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(Q.VAR(1, 1), 1.0e6f);
  EXPECT_FLOAT_EQ(Q.Y(2, 1), 5.0f);
  // A pattern of integrated intensities keeps its values.
  Q.VAR(2, 1) = 0.0f;
  Pattern_Slot(1).Int = true;
  Repair_Zero_Counts();
  EXPECT_FLOAT_EQ(Q.VAR(2, 1), 0.0f);
}

TEST(FinalChecks, PointsAndReflectionsMustFitThePointArrays) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  Dimension_Limits.MaxPOINT = 100;
  at1(Measured_Patterns, 1).NPTS = 60;
  Phase_Reflection_Count(1, 1) = 30;
  Phase_Reflection_Count(2, 1) = 9;
  at1(Phase_Flags, 2).Jbt = -2;
  Check_Points_And_Reflections(1);
  EXPECT_EQ(Phase_Pattern(2, 1).Irf, 2);  // profile matching reads its list from now on
  EXPECT_EQ(Phase_Pattern(1, 1).Irf, 4);
  // One reflection more: a MaxPOINT the dimension file gives stops the run
  // with the line to change; a standard one grows to the points and
  // reflections.
  Phase_Reflection_Count(2, 1) = 10;
  Dimension_Source = Dimension_Source_Type{"pradex.dim", {1, 2, 3, 4}};
  EXPECT_THROW(Check_Points_And_Reflections(1), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many reflections or too many points!");
  // The 101 rows needed and a quarter more.
  EXPECT_EQ(Recorded_Messages.screen.back(), " => Write that line as:  MaxPOINT = 126  ! points of one pattern");
  Dimension_Source = Dimension_Source_Type{};
  Check_Points_And_Reflections(1);
  EXPECT_EQ(Dimension_Limits.MaxPOINT, 101);
  EXPECT_EQ(Pattern_Points.Y.extent(0), 101);
}

TEST(FinalChecks, FlippingRatiosFarFromOneRescaleTheRefinedScales) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  Profile_Parameters_Type& P = Profile_Parameters;
  Run_Flags.Refined_Parameter_Count = 3;
  for (int slot : {1, 2, 12, 13}) P.Profile_Value(1, slot, 1) = 3.0f;
  P.Profile_Number(1, 1, 1) = 1;
  P.Profile_Number(1, 12, 1) = 2;
  // Phase 2, of type 1 with a fixed scale: the moments of its atoms.
  at1(Phase_Flags, 2).Jbt = 1;
  at1(Atom_Parameters.N_t, 2) = 1;
  for (int k = 6; k <= 11; ++k) Atom_Parameters.Atom_Value(2, k) = 1.0f;
  Atom_Parameters.Atom_Number(2, 6) = 3;
  Atom_Parameters.Atom_Number(2, 12) = 3;
  Simulate_Flipping_Ratios_Override = [](int, std::array<float, 16>& f) { f.fill(4.0f); };
  bool raised = false;
  Rescale_Flipping_Ratios(1, raised);
  EXPECT_TRUE(raised);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 1, 1), 12.0f);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 12, 1), 12.0f);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 2, 1), 3.0f);   // not refined
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 13, 1), 3.0f);  // no scale slot
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 6), 2.0f);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 7), 1.0f);
  // A factor within 50% of 1 changes nothing; without a phase of Irf 4 the
  // simulation is not asked for.
  Simulate_Flipping_Ratios_Override = [](int, std::array<float, 16>& f) { f.fill(1.4f); };
  Rescale_Flipping_Ratios(1, raised);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 1, 1), 12.0f);
  int asked = 0;
  Simulate_Flipping_Ratios_Override = [&](int, std::array<float, 16>&) { ++asked; };
  for (int ph = 1; ph <= 2; ++ph) Phase_Pattern(ph, 1).Irf = 0;
  raised = false;
  Rescale_Flipping_Ratios(1, raised);
  EXPECT_EQ(asked, 0);
}

TEST(VariedParameters, SearchNamesLoseThePhaseSuffixAndCellsShowTheirValues) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Run_Flags.Cry = 3;
  Run_Flags.Refined_Parameter_Count = 3;
  Codeword_State.Codes_Decoded = true;
  at1(Atom_Parameters.Atom_Label, 1) = "Fe";
  Atom_Parameters.Atom_Number(1, 4) = 1;
  Phase_Pattern(1, 1).Irf = 0;
  Profile_Parameters.Profile_Number(1, 1, 1) = 2;
  Profile_Parameters.Profile_Number(1, 6, 1) = 3;
  Profile_Parameters.Phase_Pattern_Cell(1, 1, 1) = 5.4309f;
  Parameter_Vector.VALX(3) = 0.0339f;
  Parameter_Vector.VALX(1) = 0.5f;
  List_Varied_Parameters();
  EXPECT_EQ(Parameter_Vector.NAMPAR(1), " Biso_Fe");
  EXPECT_EQ(Parameter_Vector.NAMPAR(2), "   Scale");
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(3), 5.4309f);
  const std::vector<std::string> listing = listing_of(dir);
  EXPECT_TRUE(has_line(listing, "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:"));
  EXPECT_TRUE(has_line(listing, "     " + std::string(62, '-')));
  EXPECT_TRUE(has_line(listing, "      ->  Parameter number    1   -> Symbolic Name:              Biso_Fe    0.50000000E+00"));
  EXPECT_EQ(Parameter_Vector.NAMPAR(3), "  Cell_A");  // everything from "_ph1" on goes
  EXPECT_TRUE(has_line(listing, "      ->  Parameter number    3   -> Symbolic Name:               Cell_A    0.54309001E+01"));
}

}  // namespace
