// The reset of the engine's data: the defaults it gives, what it keeps of the
// reading under way, that it clears whatever an earlier reading left, and that
// resetting again changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

// Sets the five limits in declaration order: patterns, then 40 points, 30 reflections, 12
// parameters and 8 overlaps. It has to run before scribble_over_the_state, because an index into a
// dynamic array that is not allocated throws std::out_of_range.
void allocate_small(int npatt) {
  Dimension_Limits = {npatt, 40, 30, 12, 8};
  Allocate_Engine_Arrays();
}

// Leaves in every kind of record what a reading of a large control file
// would: four phases with atoms and restraints, VARY and FIX lines, named
// files and values in the dynamic arrays.
void scribble_over_the_state() {
  Error_Flag = true;
  Error_Message = "earlier error";
  Run_Flags.Nph = 4;
  Run_Flags.Cry = 3;
  Run_Flags.Restraints_Present = true;
  Refinement_Control.NCY = 20;
  Refinement_Control.Eps = 0.5f;
  Refinement_Control.Current_Cycle = 7;
  // The pattern slots are fixed tables of 80, so slot 3 exists even when only two patterns were
  // allocated. The reset has to clear it all the same.
  for (int p = 1; p <= 3; ++p) {
    Pattern_Slot(p).Job = 1;
    Pattern_Slot(p).Thmin = 5.0f;
    Pattern_Slot(p).Lambda = {0.5f, 0.6f};
    at1(Vary_Fix_Lines, p) = {"VARY backgd", true, "FIX zero", true};
    at1(Resolution_File_Names, p) = "inst.irf";
    at1(Spr_File_Names, p) = "x.spr";
    // Pattern 1 is left out because the reset keeps its data code: a value written here would
    // outlive the reset.
    if (p > 1) at1(Data_Codes, p) = "run" + std::to_string(p);
  }
  for (int n = 1; n <= 4; ++n) {
    at1(Phase_Flags, n).Nat = 3;
    at1(Phase_Flags, n).Dis = 2;
    at1(Phase_Flags, n).Ang = 1;
    Phase_Pattern(n, 2).Irf = 4;
    at1(Atom_Parameters.Atom_Label, n) = "O" + std::to_string(n);
    Atom_Parameters.Atom_Value(n, 1) = 0.25f;
    Atom_Parameters.Atom_Code(n, 4) = 31.0f;
    // A plain std::array subscript counts from 0, so atom n stands at n - 1; at1 makes that shift
    // itself.
    Atom_Parameters.N_t[static_cast<std::size_t>(n - 1)] = 2;
    Profile_Parameters.Profile_Value(n, 2, 1) = 1.5f;
    Profile_Parameters.Profile_Parameter_Name(n, 98) = "Named";
  }
  Phase_Cell_Stored.fill(true);
  Parameter_Vector.NAMPAR(1) = "Scale_ph1_pat1";
  Parameter_Vector.RJAC(2, 3) = 4.0f;
  // Column 80 exists whatever NPATT is, since Code_ph has one column for each pattern slot.
  Reflection_Arrays.Code_ph(3, 80) = 7;
  Reflection_Arrays.SPEC_REF(1, 1) = true;
  Reflection_Arrays.extraSXinfo(2, 1) = "rest of the line";
  Pattern_Points.YC(5, 1) = 12.0f;
  // Row 40 is the last that allocate_small gives, and VAR has at least two columns even for one
  // pattern.
  Pattern_Points.VAR(40, 2) = 3.0f;
  Global_Parameters.Global_Code(14, 2) = 1.0f;
  at1(Global_Parameters.Bank_Angle, 3) = 90.0f;
  // The last element of its table, as is IRF_SIG(400, 80) below, so that a clearing that stops
  // short shows up.
  Background_Points.Excluded_High(30, 80) = 12.0f;
  Additional_Scattering.Entry(16, 1).Symbol = "fe";
  at1(Resolution_Table.IRF_Wave, 2) = true;
  Resolution_Table.IRF_Kept_Open = true;
  Resolution_Table.IRF_SIG(400, 80) = 0.1f;
}

// Takes the state after one reset as the reference, then dirties the data and resets twice. Sizes
// stay the same throughout, since tables of different extents never compare equal.
TEST(EngineReset, AResetAfterAnyStateEqualsAResetOfTheFreshState) {
  Engine_Test_State state;
  allocate_small(2);
  Reset_Engine_Data();
  const Engine_State_Snapshot fresh = engine_state_snapshot();

  scribble_over_the_state();
  Reset_Engine_Data();
  EXPECT_EQ(differences(engine_state_snapshot(), fresh), std::vector<std::string>{});
  // This reset starts from data that is already fresh, so a step that adds to a value instead of
  // setting it would show.
  Reset_Engine_Data();
  EXPECT_EQ(differences(engine_state_snapshot(), fresh), std::vector<std::string>{});
}

// The data is dirtied first, so that a field the scribble changed passes only if the reset
// restored it, not because it still had its initial value.
TEST(EngineReset, DefaultsOfThePatternsAndTheRun) {
  Engine_Test_State state;
  allocate_small(3);
  scribble_over_the_state();
  Reset_Engine_Data();
  EXPECT_FALSE(Error_Flag);
  EXPECT_TRUE(Error_Message.empty());
  EXPECT_EQ(Run_Flags.Nph, 1);
  EXPECT_EQ(Run_Flags.Pcr, 1);
  EXPECT_EQ(Run_Flags.Cry, 0);
  EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
  EXPECT_EQ(Refinement_Control.NCY, 1);
  EXPECT_EQ(Refinement_Control.Eps, 0.1f);
  EXPECT_EQ(Refinement_Control.R_gl, 1.0f);
  EXPECT_EQ(Refinement_Control.Current_Cycle, 0);
  // Goes through all 80 slots, not just the three patterns allocated.
  for (int p = 1; p <= Max_Patterns; ++p) {
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    EXPECT_EQ(s.Job, 2);
    EXPECT_EQ(s.Npr, 7);
    EXPECT_EQ(s.Ioc, 1);
    EXPECT_EQ(s.Prf, 1);
    EXPECT_EQ(s.Iabscor, 2);
    EXPECT_EQ(s.Thmin, 1.0f);
    EXPECT_EQ(s.Step, 0.02f);
    EXPECT_EQ(s.Thmax, 150.0f);
    EXPECT_EQ(s.Cthm, 0.91f);
    EXPECT_EQ(s.Bkpos, 40.0f);
    EXPECT_EQ(s.Wdt, 8.0f);
    EXPECT_FALSE(at1(Vary_Fix_Lines, p).Vary_Given);
    EXPECT_TRUE(at1(Resolution_File_Names, p).empty());
  }
  // Only slot 1 gets wavelengths. Slot 2 held 0.5 and 0.6 before the reset and must return to 0.
  // The parentheses round the array keep the macro from splitting its arguments at the commas.
  EXPECT_EQ(Pattern_Slot(1).Lambda, (std::array<float, 2>{1.54056f, 1.54439f}));
  EXPECT_EQ(Pattern_Slot(1).Lambda_Weight, (std::array<float, 2>{1.0f, 0.5f}));
  EXPECT_EQ(Pattern_Slot(2).Lambda, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(Pattern_Slot(2).Lambda_Weight, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(Phase_Pattern(1, 1).Jtyp, 2);
  EXPECT_EQ(Phase_Pattern(2, 1).Jtyp, 0);
  for (int n = 1; n <= Max_Phases; ++n) {
    EXPECT_EQ(at1(Phase_Flags, n).Nat, 0);
    EXPECT_EQ(at1(Phase_Flags, n).Ang, 0);
  }
  // The fresh value here is 1, not 0. Element (3, 80) held 7, while (1, 1) was not scribbled on.
  EXPECT_EQ(Reflection_Arrays.Code_ph(3, 80), 1);
  EXPECT_EQ(Reflection_Arrays.Code_ph(1, 1), 1);
  EXPECT_TRUE(Parameter_Vector.NAMPAR(1).empty());
  EXPECT_EQ(Parameter_Vector.RJAC(2, 3), 0.0f);
  EXPECT_FALSE(Reflection_Arrays.SPEC_REF(1, 1));
  EXPECT_EQ(Pattern_Points.VAR(40, 2), 0.0f);
}

TEST(EngineReset, OnlyPhaseOneInPatternOneCarriesTheProfileDefaults) {
  Engine_Test_State state;
  allocate_small(3);
  scribble_over_the_state();
  Reset_Engine_Data();
  const Profile_Parameters_Type& P = Profile_Parameters;
  // Fatal on failure, because the checks below index pattern 2 and would throw on a table of one
  // pattern.
  ASSERT_EQ(P.Patterns(), 3);
  // Pairs of slot and value: the scale in slot 1, U, V and W in slots 3 to 5, and X in slot 15.
  const std::vector<std::pair<int, float>> defaults = {
      {1, 0.001f}, {3, 0.004133f}, {4, -0.007618f}, {5, 0.006255f}, {15, 0.018961f}};
  for (const auto& [slot, value] : defaults) EXPECT_EQ(P.Profile_Value(1, slot, 1), value) << slot;
  // Counts over the whole table, 16 x 1800 x 3 = 86400 values. With the five defaults confirmed
  // above, a count of 5 proves the rest zero; the 1.5 scribbled into slot 2 of four phases would
  // make it 9.
  int non_zero = 0;
  for (float v : P.Profile_Value.elements()) non_zero += v != 0.0f;
  EXPECT_EQ(non_zero, 5);
  for (float v : P.Profile_Code.elements()) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(P.Profile_Value(2, 1, 1), 0.0f);
  EXPECT_EQ(P.Profile_Value(1, 1, 2), 0.0f);
  for (int n = 1; n <= Max_Phases; ++n) EXPECT_EQ(at1(P.First_Free_Slot, n), 97);
  EXPECT_TRUE(P.Profile_Parameter_Name(1, 98).empty());
  // One pattern's values follow each other in storage.
  EXPECT_EQ(P.Profile_Value.slice(2).size(), static_cast<std::size_t>(Max_Phases * Profile_Parameter_Slots));
}

// Each value checked as kept differs from its fresh one, for example W_PAT 0.7 against 0 and
// Old_Layout false against true, so a reset that overwrote it would be seen.
TEST(EngineReset, KeepsWhatTheReaderSetBeforeIt) {
  Engine_Test_State state;
  allocate_small(2);
  Run_Flags.Opt = true;
  Run_Flags.Aut = true;
  Refinement_Control.Current_Global_Chi2 = 12.34f;
  Pattern_Slot(2).Pattern_Refined = 0;
  Pattern_Slot(2).W_PAT = 0.7f;
  Pcr_Title = "A title";
  Old_Layout = false;
  Control_Code = "x";
  at1(Data_Codes, 1) = "run1";
  at1(Data_Extensions, 1) = ".xy";
  // The counterpart of pattern 1's code: set in the same way, but expected to be empty after the
  // reset.
  at1(Data_Codes, 2) = "run2";
  // Differs from the scheme's default of 0.2: the weighting schemes are left alone although the
  // other allocated arrays are cleared.
  Reflection_Arrays.WGHT(2).a = 0.05f;
  Reset_Engine_Data();
  EXPECT_TRUE(Run_Flags.Opt);
  EXPECT_TRUE(Run_Flags.Aut);
  EXPECT_EQ(Refinement_Control.Current_Global_Chi2, 12.34f);
  EXPECT_EQ(Pattern_Slot(2).Pattern_Refined, 0);
  EXPECT_EQ(Pattern_Slot(2).W_PAT, 0.7f);
  EXPECT_EQ(Pcr_Title, "A title");
  EXPECT_FALSE(Old_Layout);
  EXPECT_EQ(Dimension_Limits.NPATT, 2);
  EXPECT_EQ(at1(Data_Codes, 1), "run1");
  EXPECT_EQ(at1(Data_Extensions, 1), ".xy");
  EXPECT_TRUE(at1(Data_Codes, 2).empty());
  EXPECT_EQ(Reflection_Arrays.WGHT(2).a, 0.05f);
}

// Only NPATT is set and nothing is allocated. The reset must neither fail on the missing arrays
// nor create them, yet it still sizes the profile tables for four patterns.
TEST(EngineReset, ArraysThatAreNotAllocatedArePassedOver) {
  Engine_Test_State state;
  Dimension_Limits.NPATT = 4;
  Reset_Engine_Data();
  EXPECT_FALSE(Parameter_Vector.RJAC.allocated());
  EXPECT_EQ(Profile_Parameters.Patterns(), 4);
  EXPECT_EQ(Run_Flags.Nph, 1);
}

}  // namespace
