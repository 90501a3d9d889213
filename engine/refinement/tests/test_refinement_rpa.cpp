// The keyed summary file: the records of the final cycle by background kind,
// phase numbers above 9 written in full, the frame of a run's block (TITL
// first, phase records before atoms), a reader that splits the records by
// key and recovers the values, and the append mode across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// Reduces each record to its first four characters, so "PHAS12 Magnetite" gives "PHAS" and a rule
// of 80 hyphens gives "----". An empty line gives an empty key instead of throwing, so a stray
// blank record still shows up as a mismatch in the comparisons.
std::vector<std::string> keys_of(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  for (const std::string& line : lines) keys.push_back(line.substr(0, 4));
  return keys;
}

// Gives a test an empty engine with the summary file switched on. The limits must be set before
// the allocation that uses them, and the old arrays are released first so that a test can call
// this repeatedly. Rpa is set last so that the reset cannot undo it.
void fresh_arrays() {
  Dimension_Limits = {1, 50, 20, 10, 4};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Rpa = 1;
}

TEST(RpaRecords, PatternRecordsFollowTheBackgroundKind) {
  Engine_Test_State state;
  // Nba alone does not select the records: with nba 1 the sign decides between a single BACT pair
  // (1) and the three pairs BACK, BACQ and BACD (-1). The keys list the complete expected output
  // in order, so an extra, missing or swapped record fails the case.
  struct Case {
    int nba, sign, more;
    bool lambda_refined;
    std::vector<std::string> keys;
  } cases[] = {
      {0, 1, 0, false, {"ZERO", "BACK", "SIGM"}},
      {1, -1, 0, false, {"ZERO", "BACK", "SIGM", "BACQ", "SIGM", "BACD", "SIGM"}},
      {3, -1, 0, false, {"ZERO", "BACK", "SIGM", "BACK", "SIGM"}},
      {4, -1, 0, false, {"ZERO", "BACK", "SIGM", "BACK", "SIGM"}},
      {5, -1, 0, false, {"ZERO", "BACK", "SIGM", "BACK", "SIGM"}},
      {1, 1, 0, false, {"ZERO", "BACT", "SIGM"}},
      {2, -1, 0, false, {"ZERO"}},                     // Fourier filtering
      {12, 1, 1, true, {"ZERO", "LAMB", "MICR"}},      // points background
      {0, 1, 3, true, {"ZERO", "LAMB", "MICR", "BACK", "SIGM"}},
  };
  for (const Case& c : cases) {
    // Needed on every pass: the loop sets Global_Number for some cases and does not clear it, so
    // it would otherwise carry over into the next case.
    fresh_arrays();
    Pattern_Flags_Type& s = Pattern_Slot(1);
    s.Nba = c.nba;
    s.Nba_Sign = c.sign;
    s.MORE = c.more;
    // A nonzero parameter number marks slot 9 as refined; the cases that set it expect LAMB
    // directly after ZERO.
    if (c.lambda_refined) Global_Parameters.Global_Number(9, 1) = 3;
    fio::Unit_Redirect rpa(rpa_unit);
    Write_Rpa_Pattern_Records(1);
    EXPECT_EQ(keys_of(text_lines(rpa.output())), c.keys) << c.nba << " " << c.sign;
  }
}

TEST(RpaRecords, ValuesAndDeviationsOfTheSlotsInOrder) {
  Engine_Test_State state;
  fresh_arrays();
  Pattern_Flags_Type& s = Pattern_Slot(1);
  s.Nba = 3;
  s.Nba_Sign = -1;
  // Every slot gets its own value and deviation, for example 200 and 10 for slot 20, so a shifted
  // or reordered slot cannot pass unnoticed.
  for (int k = 14; k <= 25; ++k) {
    Global_Parameters.Global_Value(k, 1) = 10.0f * k;
    at1(Shift_Results.Cycle_Sigma, k) = 0.5f * k;
  }
  Global_Parameters.Global_Value(1, 1) = -0.0123f;
  at1(Shift_Results.Cycle_Sigma, 1) = 0.0021f;
  fio::Unit_Redirect rpa(rpa_unit);
  Write_Rpa_Pattern_Records(1);
  const std::vector<std::string> lines = text_lines(rpa.output());
  // One ZERO record and two BACK/SIGM pairs, the first pair for slots 14 to 19 and the second for
  // 20 to 25.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ZERO   -0.01230   0.00210");
  // The second pair holds slots 20 to 25 in slot order.
  std::vector<float> values(6), sigmas(6);
  // Dropping five characters removes the key and its blank, leaving six fields of twelve
  // characters.
  ASSERT_EQ(fio::read_formatted(lines[3].substr(5), "(6G12.4)", values), 0);
  ASSERT_EQ(fio::read_formatted(lines[4].substr(5), "(6G12.4)", sigmas), 0);
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(values[k], 10.0f * (20 + k));
    EXPECT_FLOAT_EQ(sigmas[k], 0.5f * (20 + k));
  }
  EXPECT_EQ(lines[3].substr(0, 5), "BACK ");
  EXPECT_EQ(lines[4].substr(0, 5), "SIGM ");
}

TEST(RpaRecords, LauePatternsAndRpaOfZeroWriteNothing) {
  Engine_Test_State state;
  fresh_arrays();
  fio::Unit_Redirect rpa(rpa_unit);
  Pattern_Slot(1).Uni = 10;
  Write_Rpa_Pattern_Records(1);
  // Uni goes back to 0 so that Rpa is the one remaining reason for silence. The redirect stays
  // open over all the calls, so a record from any of them would break the final comparison.
  Pattern_Slot(1).Uni = 0;
  Run_Flags.Rpa = 0;
  Write_Rpa_Pattern_Records(1);
  Write_Rpa_Phase_Records(1);
  Write_Rpa_Atom_Records(1);
  EXPECT_EQ(rpa.output(), "");
}

// The number follows the key directly and is padded on the right: "PHAS12 " and "PHAS3  " both
// take seven characters, so the name starts in the same column. The name is cut to 30 characters,
// which ends this one at "phas".
TEST(RpaRecords, PhaseNumbersAboveNineAreWrittenInFull) {
  Engine_Test_State state;
  fresh_arrays();
  at1(Phase_Commands, 12).Phase_Name = "Magnetite low temperature phase, the long name";
  at1(Phase_Symmetry, 12).Space_Group_Symbol = "F d -3 m";
  Phase_Flags_Type& f = at1(Phase_Flags, 12);
  f.Nat = 3;
  f.Jbt = -1;
  f.Str = 1;
  f.Furth = 2;
  at1(Codeword_State.Atom_Kind_Level, 12) = 1;
  fio::Unit_Redirect rpa(rpa_unit);
  Write_Rpa_Phase_Records(12);
  Write_Rpa_Phase_Records(3);
  const std::vector<std::string> lines = text_lines(rpa.output());
  // Four records for each of the two phases, so the second phase starts at index 4.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "PHAS12 Magnetite low temperature phas");
  EXPECT_EQ(lines[1], "SPGR F d -3 m            ");
  EXPECT_EQ(lines[2], "NATM    3");
  EXPECT_EQ(lines[3], "COND   -1   1   1   2");
  EXPECT_EQ(lines[4].substr(0, 7), "PHAS3  ");
}

TEST(RpaRecords, AReaderSplittingByKeysRecoversTheAtoms) {
  Engine_Test_State state;
  fresh_arrays();
  Atom_Parameters_Type& A = Atom_Parameters;
  // No value has more than four decimals, so five-decimal fields hold them without loss and the
  // reader can use a tolerance of 5e-6.
  const float expected[2][5] = {{0.125f, 0.25f, 0.5f, 0.87f, 1.0f}, {-0.0312f, 0.7071f, 0.3333f, 1.25f, 0.5f}};
  const char* labels[2] = {"Fe1", "O12345"};
  fio::Unit_Redirect rpa(rpa_unit);
  for (int a = 1; a <= 2; ++a) {
    A.Atom_Label[static_cast<std::size_t>(a - 1)] = labels[a - 1];
    A.In[static_cast<std::size_t>(a - 1)] = a;
    A.Fin[static_cast<std::size_t>(a - 1)] = 0;
    A.Spc[static_cast<std::size_t>(a - 1)] = 10 + a;
    for (int k = 1; k <= 5; ++k) {
      A.Atom_Value(a, k) = expected[a - 1][k - 1];
      // Both atoms use the same slots 1 to 5 of Cycle_Sigma, so each atom's records must be
      // written before the next atom overwrites them.
      at1(Shift_Results.Cycle_Sigma, k) = 0.001f * k * a;
    }
    Write_Rpa_Atom_Records(a);
  }
  int atoms = 0;
  for (const std::string& line : text_lines(rpa.output())) {
    if (line.starts_with("ATOM ")) {
      std::string label;
      std::vector<float> v(5);
      int in = 0, fin = 0, spc = 0;
      ASSERT_EQ(fio::read_formatted(line, "(5X,A6,5F10.5,2I3,I5)", label, v, in, fin, spc), 0);
      // The label field is six characters wide: "Fe1" comes back with three trailing blanks, while
      // "O12345" fills it exactly.
      EXPECT_EQ(label, std::string(labels[atoms]).append(6 - std::string(labels[atoms]).size(), ' '));
      for (int k = 0; k < 5; ++k) EXPECT_NEAR(v[k], expected[atoms][k], 5e-6);
      // Here atoms is still the zero-based index, so the first atom expects 11, which is 10 + a
      // for a = 1.
      EXPECT_EQ(spc, 11 + atoms);
      ++atoms;
    } else {
      ASSERT_TRUE(line.starts_with("SIGM     "));
      std::vector<float> s(5);
      ASSERT_EQ(fio::read_formatted(line, "(9X,5F10.5)", s), 0);
      // The counter has already moved past the ATOM record, so it now equals the one-based atom
      // number: the fifth deviation is 0.005 for the first atom and 0.010 for the second.
      EXPECT_NEAR(s[4], 0.005f * atoms, 5e-6);
    }
  }
  EXPECT_EQ(atoms, 2);
}

TEST(RpaFile, OpeningBlockBeginsWithTheTitleFromItsFifthCharacterOfACommTitle) {
  Engine_Test_State state;
  fresh_arrays();
  Pcr_Title = "COMM  Garnet at 10 K   ";
  Control_Code = "garnet";
  fio::Unit_Redirect rpa(rpa_unit);
  Echo_Options_And_Keyword_Block();
  const std::vector<std::string> lines = text_lines(rpa.output());
  ASSERT_FALSE(lines.empty());
  // The two blanks after COMM belong to the title and are kept; with the blank after the key they
  // make three. Trailing blanks are dropped.
  EXPECT_EQ(lines[0], "TITL   Garnet at 10 K");
  EXPECT_EQ(lines[1], "FILES => PCR-file : garnet");
}

TEST(RpaFile, RunsAppendTheirBlocks) {
  Engine_Test_State state;
  Scratch_Directory dir;
  fresh_arrays();
  Control_Code = "run";
  for (const char* record : {"TITL first", "TITL second"}) {
    Open_Run_File(4, 0, 0);
    ASSERT_FALSE(Error_Flag) << Error_Message;
    fio::write_record(rpa_unit, record);
    fio::write_record(rpa_unit, std::string(80, '-'));
    // Closing the unit ends one run's block, so the next pass has to reopen the existing run.rpa
    // and add to it.
    fio::close_unit(rpa_unit);
  }
  EXPECT_EQ(keys_of(file_lines("run.rpa")), (std::vector<std::string>{"TITL", "----", "TITL", "----"}));
}

}  // namespace

namespace {

TEST(RpaFile, OnlyTheFinalCycleWritesThePhaseRecordsBeforeTheAtomPairs) {
  Engine_Test_State state;
  fresh_arrays();
  Run_Flags.Nph = 1;
  at1(Phase_Flags, 1).Nat = 2;
  at1(Phase_Flags, 1).Jbt = 0;
  Atom_Parameters.Atom_Label[0] = "Si";
  Atom_Parameters.Atom_Label[1] = "O";
  // The state is not rebuilt between the passes, so final_cycle is the one input that differs. The
  // phase records must appear once, ahead of both atoms, and not once per atom.
  for (const bool final_cycle : {false, true}) {
    fio::Unit_Redirect rpa(rpa_unit), listing(7), summary(8);
    std::vector<bool> stored(10, false);
    int out_of_limits = 0;
    bool type3 = false;
    Update_Atom_Parameters(1, out_of_limits, true, final_cycle, stored, type3);
    const std::vector<std::string> expected =
        final_cycle ? std::vector<std::string>{"PHAS", "SPGR", "NATM", "COND", "ATOM", "SIGM", "ATOM", "SIGM"}
                    : std::vector<std::string>{};
    EXPECT_EQ(keys_of(text_lines(rpa.output())), expected);
  }
}

}  // namespace

namespace {

TEST(RpaFile, ADeviationOfOneOrMoreIsCappedInTheFileButNotInSvalx) {
  Engine_Test_State state;
  fresh_arrays();
  Run_Flags.Nph = 1;
  at1(Phase_Flags, 1).Nat = 1;
  Atom_Parameters.Atom_Label[0] = "Cu";
  Atom_Parameters.Atom_Value(1, 1) = 0.25f;
  // The code and the number tie the atom's first value to refined parameter 1, whose deviation
  // comes from RJAC(1, 1): the square root of 1.69 is 1.3.
  Atom_Parameters.Atom_Code(1, 1) = 1.0f;
  Atom_Parameters.Atom_Number(1, 1) = 1;
  Parameter_Vector.RJAC(1, 1) = 1.69f;  // sigma 1.3
  Parameter_Vector.VX(1) = 0.0f;
  fio::Unit_Redirect rpa(rpa_unit), listing(7), summary(8);
  std::vector<bool> stored(10, false);
  int out_of_limits = 0;
  bool type3 = false;
  Update_Atom_Parameters(1, out_of_limits, false, true, stored, type3);
  const std::vector<std::string> lines = text_lines(rpa.output());
  const auto sigm = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("SIGM "); });
  ASSERT_NE(sigm, lines.end());
  std::vector<float> s(5);
  ASSERT_EQ(fio::read_formatted(*sigm, "(9X,5F10.5)", s), 0);
  // The tolerance also accepts 1.00000, which is what 0.999999 becomes when rounded to five
  // decimals.
  EXPECT_NEAR(s[0], 0.999999f, 1e-5f);
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(1), 1.3f);
}

TEST(RpaFile, AnisotropicAtomsOfTheFinalCycleGetTheirPrincipalDisplacements) {
  Engine_Test_State state;
  fresh_arrays();
  Run_Flags.Nph = 1;
  at1(Phase_Flags, 1).Nat = 1;
  at1(Codeword_State.Atom_Kind_Level, 1) = 1;
  tlvr::crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, at1(Phase_Cell, 1));
  for (int k = 13; k <= 15; ++k) Atom_Parameters.Atom_Value(1, k) = 0.004f;
  for (const bool final_cycle : {false, true}) {
    fio::Unit_Redirect rpa(rpa_unit), listing(7), summary(8);
    std::vector<bool> stored(10, false);
    int out_of_limits = 0;
    bool type3 = false;
    Update_Atom_Parameters(1, out_of_limits, true, final_cycle, stored, type3);
    // Comparing with final_cycle checks both directions: the text must be missing from the listing
    // in the first pass and present in the second.
    EXPECT_EQ(has_text(text_lines(listing.output()), "Isotropic temperature factor Bequiv(A**2): "), final_cycle);
  }
}

}  // namespace
