// The atom lines of a phase: the ordinary layout with its kinds of further
// lines, SASH records, range warnings, the cell transformation and the
// errors with their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// gtest builds a new fixture object for each TEST_F, so every test starts with its own state and
// scratch directory. The engine tables the tests fill and inspect, such as Phase_Flags and
// Atom_Parameters, are reached by name and not through the fixture.
class AtomLines : public ::testing::Test {
 protected:
  // Reads the atom block of phase `phase` with `atoms` atoms from the lines,
  // followed by "NEXT"; gives the reader's error code.
  int read(const std::vector<std::string>& lines, int phase, int atoms) { return read_atom_block(lines, phase, atoms); }
  // The atom number is the slot in the one table all phases share, counted from 1, not the atom's
  // place within its phase. Parameter slots 1 to 5 hold x, y, z, Biso and Occ, 13 to 18 the betas,
  // and 19 to 25 and 26 to 32 the two form factor lines; the codewords use the same numbering.
  static float value(int atom, int slot) { return Atom_Parameters.Atom_Value(atom, slot); }
  static float code(int atom, int slot) { return Atom_Parameters.Atom_Code(atom, slot); }

  // Members are built in declaration order and destroyed in reverse, so the state exists before
  // the directory and outlives it.
  Engine_Test_State state;
  Scratch_Directory dir;
};

// One value line and its codeword line. Each position has its own number, so a value stored one
// slot off fails the comparison.
const std::string seven = " 0.1 0.2 0.3 0.4 0.5 0.6 0.7";
const std::string seven_codes = " 11 21 31 41 51 61 71";

// The four atoms differ in N_t, which decides how many lines follow the codeword line: 2 reads a
// beta pair, -4 two form factor pairs, 5 both, 0 none. A wrong count for one atom would make the
// reader take a data line for the next atom line.
TEST_F(AtomLines, EachKindOfAtomReadsItsLines) {
  // Phase 1 holds two atoms, so the four atoms of phase 2 take slots 3 to 6.
  at1(Phase_Flags, 1).Nat = 2;
  const std::vector<std::string> lines = {
      "! Atom Typ  X Y Z Biso Occ In Fin N_t Spc /Codes",
      "O1   O   0.1 0.2 0.3 0.5 1.0  0 0  2 1   # oxygen on the mirror",
      "  11 21 31 41 51",
      "  0.01 0.02 0.03 0.004 0.005 0.006",
      "  61 71 81 91 101 111",
      "Fe1  FE  0.0 0.0 0.0 0.3 0.5  0 0 -4 2",
      "  0 0 0 0 0",
      seven,
      seven_codes,
      seven,
      seven_codes,
      "Mn1  MN  0.5 0.5 0.5 0.2 1.0  0 0  5 3",
      "  0 0 0 0 0",
      seven,
      seven_codes,
      seven,
      seven_codes,
      "  0.01 0.02 0.03 0.004 0.005 0.006",
      "  0 0 0 0 0 0",
      "Cu1  CU  0.25 0.25 0.25 0.4 1.0  0 0  0 0",
      "  1 2 3 4 5",
  };
  // The text after << is evaluated only when the assertion fails, so error_lines() is not indexed
  // after a successful read.
  ASSERT_EQ(read(lines, 2, 4), 0) << error_lines()[0];
  // Getting "NEXT" here proves that the reader took exactly the lines of the block, no more and no
  // fewer.
  EXPECT_EQ(next_control_line(), "NEXT");
  const auto& A = Atom_Parameters;
  EXPECT_EQ(at1(A.Atom_Label, 3), "O1");
  EXPECT_EQ(at1(A.Atom_Type, 3), "O");
  // The remark keeps its leading # mark.
  EXPECT_EQ(at1(A.Atom_Remark, 3), "# oxygen on the mirror");
  EXPECT_EQ(at1(A.N_t, 3), 2);
  EXPECT_EQ(at1(A.Spc, 3), 1);
  EXPECT_FLOAT_EQ(value(3, 3), 0.3f);
  EXPECT_FLOAT_EQ(code(3, 5), 51.0f);
  // The fourth beta goes to slot 13 + 3 = 16. The sixth codeword of its line, 111, goes to slot
  // 18.
  EXPECT_FLOAT_EQ(value(3, 16), 0.004f);
  EXPECT_FLOAT_EQ(code(3, 18), 111.0f);
  // N_t -4: the form factor without betas.
  EXPECT_FLOAT_EQ(value(4, 19), 0.1f);
  // The seventh codeword of the first form factor line ends at slot 19 + 6 = 25, and the second
  // line starts at 26.
  EXPECT_FLOAT_EQ(code(4, 25), 71.0f);
  EXPECT_FLOAT_EQ(value(4, 26), 0.1f);
  EXPECT_FLOAT_EQ(code(4, 32), 71.0f);
  EXPECT_EQ(value(4, 13), 0.0f);
  // N_t 5: the form factor and the betas.
  EXPECT_FLOAT_EQ(value(5, 32), 0.7f);
  // The betas stand after the form factor in the input but still go to the lower slots 13 to 18.
  EXPECT_FLOAT_EQ(value(5, 18), 0.006f);
  // An atom of N_t 0 reads its codeword line alone.
  EXPECT_EQ(at1(A.Atom_Label, 6), "Cu1");
  // Biso and Occ follow the three coordinates, so 0.4 and 1.0 land in slots 4 and 5.
  EXPECT_FLOAT_EQ(value(6, 4), 0.4f);
  EXPECT_FLOAT_EQ(value(6, 5), 1.0f);
  EXPECT_EQ(at1(A.N_t, 6), 0);
  EXPECT_EQ(at1(A.Spc, 6), 0);
  EXPECT_FLOAT_EQ(code(6, 4), 4.0f);
  // The transformation of a phase without Jdi 2 is the identity.
  EXPECT_EQ(at1(Phase_Blocks, 2).Cell_Transform, Phase_Block_Type{}.Cell_Transform);
  EXPECT_TRUE(Recorded_Messages.screen.empty());
}

// Jbt -2 keeps the values but drops the codewords, although the input gives nonzero ones such as
// 11 and 61. The codeword lines must still be read, or the lines after them would be taken
// wrongly.
TEST_F(AtomLines, AtomsOfAProfileMatchingPhaseAreNotRefined) {
  at1(Phase_Flags, 1).Jbt = -2;
  ASSERT_EQ(read({"Fe1  FE  0.1 0.2 0.3 0.5 1.0  0 0  2 0", "  11 21 31 41 51", "  0.01 0 0 0 0 0", "  61 0 0 0 0 0",
                  "O1   O   0.1 0.2 0.3 0.5 1.0  0 0 -2 0", "  11 21 31 41 51"},
                 1, 2),
            0)
      << error_lines()[0];
  EXPECT_FLOAT_EQ(value(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(value(1, 13), 0.01f);
  // Every parameter slot is checked, so a codeword left behind in an unexpected place is found
  // too.
  for (int atom : {1, 2})
    for (int k = 1; k <= Atom_Parameter_Slots; ++k) EXPECT_EQ(code(atom, k), 0.0f) << atom << " " << k;
  EXPECT_EQ(next_control_line(), "NEXT");  // N_t -2 reads nothing further
}

// Spc is 0 on both atom lines; the reader replaces it with the number of the SASH record it makes.
// That number runs on across phases, so the atom of phase 2 gets 2 and not 1.
TEST_F(AtomLines, SashRecordsCountOverThePhases) {
  // Builds the eight lines of one SASH atom. With N_t 4 the codeword line is followed by two form
  // factor pairs, then the line with kind, term count and nine frame elements, then the terms.
  const auto sash_atom = [](const std::string& label, const std::string& sash_line, const std::string& terms) {
    return std::vector<std::string>{
        label + "  SASH 0 0 0 0.5 1.0 0 0 4 0", " 0 0 0 0 0", seven, seven_codes, seven, seven_codes, sash_line, terms};
  };
  ASSERT_EQ(read(sash_atom("S1", "Ylmp 2  0 0 0 0 0 0 0 0 0", " 1 0 1  2 1 -1"), 1, 1), 0) << error_lines()[0];
  // Unit 1 is closed before the second block is read.
  fio::close_unit(1);
  // Phase 1 must count its atom here, otherwise the atom of phase 2 would not take slot 2.
  at1(Phase_Flags, 1).Nat = 1;
  ASSERT_EQ(read(sash_atom("S2", "KLJ 1  0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1", " 4 2"), 2, 1), 0) << error_lines()[0];
  // ASSERT and not EXPECT, because the references below index both records.
  ASSERT_EQ(Sash_Records.size(), 2u);
  EXPECT_EQ(at1(Atom_Parameters.Spc, 1), 1);
  EXPECT_EQ(at1(Atom_Parameters.Spc, 2), 2);
  const Sash_Record_Type& first = Sash_Records[0];
  // The input writes Ylmp; the kind is stored in lower case.
  EXPECT_EQ(first.Sash_Type, "ylmp");
  EXPECT_EQ(first.N_Terms, 2);
  // Nine zeros become the identity: the diagonal is set to 1 and the other elements stay as read.
  // The second record shows the same with 0.1, where only the diagonal changes.
  EXPECT_EQ(first.Frame, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // A ylmp term takes three integers, so "1 0 1 2 1 -1" splits into (1, 0, 1) and (2, 1, -1).
  EXPECT_EQ(first.Terms[1], (std::array<int, 3>{2, 1, -1}));
  const Sash_Record_Type& second = Sash_Records[1];
  EXPECT_EQ(second.Sash_Type, "klj");
  EXPECT_EQ(second.Frame, (std::array<float, 9>{1, 0.1f, 0.1f, 0.1f, 1, 0.1f, 0.1f, 0.1f, 1}));
  // A klj term takes two integers; the third place stays 0.
  EXPECT_EQ(second.Terms[0], (std::array<int, 3>{4, 2, 0}));
  EXPECT_EQ(next_control_line(), "NEXT");
}

TEST_F(AtomLines, WarningsNameTheAtomAndChangeNothing) {
  // Ba1 breaks each limit while Ti1 sits on them: 1.2 as a coordinate, -1.0 as Biso and 0.0 as Occ
  // give no warning, nor does the beta of exactly 0.5 in Ba1. Coordinates and betas are judged by
  // their size, so -1.25 and -0.7 count as well.
  ASSERT_EQ(read({"Ba1  BA  1.3 0.0 -1.25 -1.5 -0.5  0 0  2 0", " 0 0 0 0 0", " 0.6 0.5 0 0 0 -0.7", " 0 0 0 0 0 0",
                  "Ti1  TI  1.2 0.0 0.0 -1.0 0.0  0 0  0 0", " 0 0 0 0 0"},
                 1, 2),
            0);
  // There is one message for each offending number, not for each atom, in the order coordinates,
  // Biso, occupancy, betas. The texts are compared whole, with the padding after the label.
  EXPECT_EQ(
      Recorded_Messages.screen,
      (std::vector<std::string>{" => Warning!!, Fractional coordidate of atom Ba1    exceeds 1.2!",
                                " => Warning!!, Fractional coordidate of atom Ba1    exceeds 1.2!",
                                " => Warning!!, Isotropic temperature factor of atom Ba1    is strongly negative !",
                                " => Warning!!, Occupation factor of atom Ba1    is negative !",
                                " => Warning!!, Some anisotropic Beta of atom Ba1    exceeds 0.5!",
                                " => Warning!!, Some anisotropic Beta of atom Ba1    exceeds 0.5!"}));
  // The values are stored as read and not cut back to the limit.
  EXPECT_FLOAT_EQ(value(1, 1), 1.3f);
  EXPECT_FLOAT_EQ(value(1, 5), -0.5f);
  // A layered phase gives no coordinate warning.
  Recorded_Messages.screen.clear();
  fio::close_unit(1);
  // The y of 1.3 below would draw the coordinate warning in a phase without this Layer_Kind.
  at1(Phase_Commands, 1).Layer_Kind = 2;
  ASSERT_EQ(read({"Ba1  BA  0.0 1.3 0.0 0.5 1.0  0 0  0 0", " 0 0 0 0 0"}, 1, 1), 0);
  EXPECT_TRUE(Recorded_Messages.screen.empty());
}

// The phase has no atoms, so the transformation lines follow at once. Each line gives one row of
// the matrix and then one component of the origin: "2 0 0 0.5" becomes row (2, 0, 0) and origin
// component 0.5.
TEST_F(AtomLines, TheCellTransformationClosesEveryPhase) {
  at1(Phase_Flags, 1).Jdi = -2;
  ASSERT_EQ(
      read({"! Multiple Cell Transformation (origin in old cell)", " 2 0 0 0.5", " 0 2 0 0.0", " 0 0 1 0.25"}, 1, 0), 0)
      << error_lines()[0];
  const Phase_Block_Type& b = at1(Phase_Blocks, 1);
  EXPECT_EQ(b.Cell_Transform[0], (std::array<float, 3>{2, 0, 0}));
  EXPECT_EQ(b.Cell_Transform[2], (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(b.Cell_Origin, (std::array<float, 3>{0.5f, 0.0f, 0.25f}));
  EXPECT_EQ(next_control_line(), "NEXT");
}

TEST_F(AtomLines, DamagedAtomBlocksStopWithTheirMessage) {
  struct Case {
    std::string name;
    int jbt;
    int operators;
    std::vector<std::string> lines;
    std::vector<std::string> error;
  };
  const std::vector<std::string> sash_head = {
      "S1  SASH 0 0 0 0.5 1.0 0 0 4 0", " 0 0 0 0 0", seven, seven_codes, seven, seven_codes};
  std::vector<std::string> bad_type = sash_head, too_many_terms = sash_head, huge_frame = sash_head;
  bad_type.push_back("abcd 1  0 0 0 0 0 0 0 0 0");
  too_many_terms.push_back("klj 13  0 0 0 0 0 0 0 0 0");
  // -1e38 is printed with a mantissa below 1, as -0.10000E+39.
  huge_frame.push_back("ylmp 2 -1e38 0 0 0 0 0 0 0 0");
  // The two cut-line messages count differently. The first counts only the five numbers after
  // label and type. The second counts every value, so label, type and five numbers make 7 of 11.
  const std::vector<Case> cases = {
      {"a SASH type of neither kind", 0, 0, bad_type, {" Error in the type of SASH! allowed types: ylmp or klj !"}},
      {"more SASH terms than slots", 0, 0, too_many_terms, {" Atom S1: more than 12 terms in its SASH form factor"}},
      {"a SASH frame element beyond a rotation",
       0,
       0,
       huge_frame,
       {" Atom S1: element 1 of its SASH frame, -0.10000E+39, lies outside -100..100",
        " => Please check your input file at line:      7 !"}},
      {"an operator beyond the group",
       0,
       4,
       {"Fe1  FE  0 0 0 0.5 1.0  5 0  0 0", " 0 0 0 0 0"},
       {" Atom Fe1: the symmetry operator In =     5 is outside 0 ..   4"}},
      {"a negative last operator",
       0,
       4,
       {"Fe1  FE  0 0 0 0.5 1.0  1 -1  0 0", " 0 0 0 0 0"},
       {" Atom Fe1: the symmetry operator Fin =    -1 is outside 0 ..   4"}},
      // A line cut short would give the atom no occupancy (and y, z, Biso 0)
      // without a word.
      {"an atom line cut after x and y",
       0,
       0,
       {"Si   SI  0.12500 0.12", " 0 0 0 0 0"},
       {" Atom Si of phase  1: its line gives 2 of the 5 numbers x, y, z, Biso and Occ after the label and the type",
        " => Please check your input file at line:      1 !"}},
      {"an atom line without its occupancy",
       0,
       0,
       {"Si   SI  0.125 0.125 0.125 0.3", " 0 0 0 0 0"},
       {" Atom Si of phase  1: its line gives 4 of the 5 numbers x, y, z, Biso and Occ after the label and the type",
        " => Please check your input file at line:      1 !"}},
      // In, Fin, N_t and Spc left out would read as 0 (N_t 0 would drop the
      // lines an atom of N_t 2 has after it).
      {"an atom line without In, Fin, N_t and Spc",
       0,
       0,
       {"Si   SI  0.125 0.125 0.125 0.3 0.04167", " 0 0 0 0 0"},
       {" Line 1 ends after 7 values, where the atom line (atom 1 of the 1 of phase 1) holds 11 values (Atom Typ X Y Z Biso Occ In Fin N_t",
        "    Spc): In, Fin, N_t and Spc are missing",
        " => A value left out is not read as 0: give every value of the line",
        " => Please check your input file at line:      1 !"}},
      {"an atom line cut after Fin",
       0,
       0,
       {"Si   SI  0.125 0.125 0.125 0.3 0.04167  0 0", " 0 0 0 0 0"},
       {" Line 1 ends after 9 values, where the atom line (atom 1 of the 1 of phase 1) holds 11 values (Atom Typ X Y Z Biso Occ In Fin N_t",
        "    Spc): N_t and Spc are missing",
        " => A value left out is not read as 0: give every value of the line",
        " => Please check your input file at line:      1 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own state, so that atoms and errors of the case before do not reach its
    // checks.
    Engine_Test_State fresh;
    at1(Phase_Flags, 1).Jbt = c.jbt;
    // With 4 operators In and Fin may run from 0 to 4, so 5 and -1 are both refused.
    at1(Phase_Space_Group, 1).Multiplicity = c.operators;
    EXPECT_EQ(read(c.lines, 1, 1), 100);
    // The whole list is compared, so an extra or missing error line fails the case too.
    EXPECT_EQ(error_lines(), c.error);
  }
}

TEST_F(AtomLines, MoreAtomsThanSlotsAreRefused) {
  at1(Phase_Flags, 1).Nat = 800;
  // 800 atoms of phase 1 and 31 more end at 831, one past the limit. No atom lines are given, so
  // the error has to come from the count, before an atom is read.
  EXPECT_EQ(read({}, 2, 31), 100);
  EXPECT_EQ(error_lines(),
            std::vector<std::string>{" Too many atoms: phase  2 would end at atom   831, the limit is 830"});
}

}  // namespace
