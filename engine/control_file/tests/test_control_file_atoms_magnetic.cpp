// The atom lines of magnetic phases: the magnetic layout, the
// nuclear-and-magnetic layout with multipolar records, the further moment
// sets, the vectors the atoms mark, and the damaged lines that stop them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// The tests here use phase 1 alone and choose the layout of the atom lines through Jbt. The
// fixture is built anew for each TEST_F, while the loops over cases build a further
// Engine_Test_State for each case.
class MagneticAtomLines : public ::testing::Test {
 protected:
  // Sets Jbt and Nvk before reading, since they decide the layout and the range of vector numbers.
  // Because it sets them on each call, a test may renew the state just before and need not repeat
  // them.
  int read(const std::vector<std::string>& lines, int jbt, int atoms, int nvk = 0) {
    at1(Phase_Flags, 1).Jbt = jbt;
    at1(Phase_Flags, 1).Nvk = nvk;
    return read_atom_block(lines, 1, atoms);
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

// Seven values and their codewords, each different, so that a shifted slot shows.
const std::string seven = " 0.1 0.2 0.3 0.4 0.5 0.6 0.7";
const std::string seven_codes = " 11 21 31 41 51 61 71";

// The atom line holds x to Occ for slots 1 to 5 and the three moment components for slots 6 to 8;
// its codeword line therefore has eight fields. The second pair of lines has seven fields.
TEST_F(MagneticAtomLines, MagneticLayoutFillsItsSlotsAndMarksVectors) {
  ASSERT_EQ(read({"Mn1  MN   1  2  0.1 0.2 0.3 0.5 1.0  3.0 0.0 20.0  # moment",
                  " 11 21 31 41 51 61 71 81",
                  " 0.5 0.6 0.7 0.01 0 0 0",
                  " 91 101 111 121 131 141 151",
                  "Mn2  MN   0  0  0.5 0.5 0.5 0.5 1.0  0 0 0",
                  " 0 0 0 0 0 0 0 0",
                  " 0 0 0 0 0 0 0",
                  " 0 0 0 0 0 0 0"},
                 1, 2, 0),
            0)
      << error_lines()[0];
  EXPECT_EQ(next_control_line(), "NEXT");
  const auto& A = Atom_Parameters;
  EXPECT_EQ(at1(A.Atom_Label, 1), "Mn1");
  EXPECT_EQ(at1(A.Atom_Remark, 1), "# moment");
  // This layout has no N_t field on its atom line; the reader sets it to 1 itself.
  EXPECT_EQ(at1(A.N_t, 1), 1);
  EXPECT_EQ(at1(A.Mag, 1), 1);
  // The line gives Vek 2, which is stored as 0 here.
  EXPECT_EQ(at1(A.Vek, 1), 0);  // no vectors in the phase
  // The third moment component, 20, is the eighth parameter, and 81 is the eighth codeword.
  EXPECT_FLOAT_EQ(atom_value(1, 8), 20.0f);
  EXPECT_FLOAT_EQ(atom_code(1, 8), 81.0f);
  // The second value line of four numbers: 9-11 and 13, the rest 0.
  EXPECT_FLOAT_EQ(atom_value(1, 9), 0.5f);
  EXPECT_FLOAT_EQ(atom_value(1, 11), 0.7f);
  EXPECT_FLOAT_EQ(atom_value(1, 13), 0.01f);
  EXPECT_FLOAT_EQ(atom_value(1, 14), 0.0f);
  EXPECT_FLOAT_EQ(atom_value(1, 12), 0.0f);
  // The fields of the second pair do not run straight through the slots: the fourth goes to 13 and
  // the seventh to 12, so codeword 121 lands in 13 and 151 in 12.
  EXPECT_FLOAT_EQ(atom_code(1, 13), 121.0f);
  EXPECT_FLOAT_EQ(atom_code(1, 12), 151.0f);
  // Entry n stands for vector n. Even with Nvk 0 the list has an entry 1, and Mn1 with its matrix
  // set marks it.
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Used, (std::vector<int>{0, 1}));
  // Only the 20 of Mn1 passes 14; the component of 3 does not.
  EXPECT_EQ(Recorded_Messages.screen,
            std::vector<std::string>{" => Warning!!, Some magnetic moment component of atom Mn1    exceeds 14 muB!"});

  // In a phase of type -1 the 20 is an angle: no warning; an atom without a
  // matrix set marks no vector.
  Recorded_Messages.screen.clear();
  fio::close_unit(1);
  // Mag is 0 although Vek names vector 1. With Nvk 2 the list has entries 0 to 2, and all stay 0.
  ASSERT_EQ(read({"Mn1  MN   0  1  0.1 0.2 0.3 0.5 1.0  3.0 0.0 20.0", " 0 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0"}, -1, 1,
                 2),
            0);
  EXPECT_TRUE(Recorded_Messages.screen.empty());
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Used, (std::vector<int>{0, 0, 0}));
}

// Vek -n names vector n with its opposite: read as written, and vector n is
// the one the atom marks.
TEST_F(MagneticAtomLines, ANegativeVectorIsReadWithItsOpposite) {
  struct Case {
    std::string name;
    int jbt, nvk;
    std::vector<std::string> lines;
    int vek;
    std::vector<int> used;
  };
  // Vek -2 of two vectors marks entry 2, and Vek -1 of one vector marks entry 1: the mark goes by
  // the size of the number, while the atom table keeps the sign.
  const std::vector<Case> cases = {
      {"magnetic, Vek -2 of 2", 1, 2,
       {"Mn1  MN   1 -2  0.1 0.2 0.3 0.5 1.0  3.0 0.0 2.0", " 0 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0"}, -2,
       {0, 0, 1}},
      {"magnetic, Vek -1 of 1", -1, 1,
       {"Mn1  MN   1 -1  0.1 0.2 0.3 0.5 1.0  3.0 0.0 2.0", " 0 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0"}, -1,
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new state the marks and the atom of the first case would still be there in the
    // second.
    Engine_Test_State fresh;
    ASSERT_EQ(read(c.lines, c.jbt, 1, c.nvk), 0) << error_lines()[0];
    EXPECT_EQ(at1(Atom_Parameters.Vek, 1), c.vek);
    EXPECT_EQ(at1(Phase_Blocks, 1).K_Used, c.used);
    // Unit 1 is closed so that the next case can read its own lines.
    fio::close_unit(1);
  }
}

// N_t and the atom type together decide the lines. Co1 has N_t -4 and reads nothing after its
// codeword line, while the MULT and QUAD atoms read form factor pairs, exponents and a frame line.
TEST_F(MagneticAtomLines, NuclearAndMagneticAtomsReadTheirLinesByKind) {
  const std::vector<std::string> lines = {
      // N_t 3: moment lines, then beta lines with a seven-field codeword line.
      "Fe1  FE   1  1  0.0 0.0 0.0 0.3 1.0  3 0",
      " 0 0 0 0 0",
      seven,
      seven_codes,
      " 0.01 0.02 0.03 0.004 0.005 0.006",
      " 1 2 3 4 5 6 7",
      // N_t -4: nothing more.
      "Co1  CO   0  0  0.5 0.5 0.5 0.3 1.0  -4 0",
      " 0 0 0 0 0",
      // MULT: five pairs, the fifth value line of four numbers.
      "Ni1  MULT 1  2  0.25 0.25 0.25 0.3 1.0  4 0",
      " 0 0 0 0 0",
      seven, seven_codes, seven, seven_codes, seven, seven_codes, seven, seven_codes,
      " 1.1 1.2 1.3 1.4", seven_codes,
      " 1 2 3 4 5 6",
      " 90.0 0 0 1",
      // QUAD: two pairs, the frame given by atoms.
      "O1   QUAD 0  0  0.1 0.1 0.1 0.3 1.0  -5 0",
      " 0 0 0 0 0",
      seven, seven_codes, seven, seven_codes,
      " 4 1",
      "  3 1 O1 O2 O3 O4  ",
  };
  ASSERT_EQ(read(lines, 10, 4, 2), 0) << error_lines()[0];
  EXPECT_EQ(next_control_line(), "NEXT");
  // The moment line fills slots 6 to 12, so its seventh value is in 12 and its first codeword, 11,
  // in 6.
  EXPECT_FLOAT_EQ(atom_value(1, 12), 0.7f);
  EXPECT_FLOAT_EQ(atom_code(1, 6), 11.0f);
  EXPECT_FLOAT_EQ(atom_value(1, 18), 0.006f);
  EXPECT_FLOAT_EQ(atom_code(1, 18), 6.0f);
  // The beta codeword line has seven fields for six betas. Slot 19 belongs to the form factor, so
  // storing the seventh there would give that slot a codeword.
  EXPECT_FLOAT_EQ(atom_code(1, 19), 0.0f);  // the seventh codeword is not kept
  // The five MULT pairs start at slot 19 with seven slots each, so the fifth starts at 19 + 4 * 7
  // = 47. Its value line has four numbers, which fill 47 to 50, and the rest stay 0.
  EXPECT_FLOAT_EQ(atom_value(3, 47), 1.1f);
  EXPECT_FLOAT_EQ(atom_value(3, 50), 1.4f);
  EXPECT_FLOAT_EQ(atom_value(3, 51), 0.0f);
  // The codeword line of the fifth pair is full, so its seventh codeword reaches slot 53 although
  // the value line was short.
  EXPECT_FLOAT_EQ(atom_code(3, 53), 71.0f);
  // The records are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(Multipole_Records.size(), 2u);
  // Spc is 0 on both atom lines and is replaced by the record's number, counted from 1: the MULT
  // atom gets 1, the QUAD atom 2.
  EXPECT_EQ(at1(Atom_Parameters.Spc, 3), 1);
  EXPECT_EQ(at1(Atom_Parameters.Spc, 4), 2);
  const Multipole_Record_Type& mult = Multipole_Records[0];
  EXPECT_FALSE(mult.Frame_By_Atoms);
  // Four numbers on the frame line are an angle and an axis, here 90 about (0, 0, 1).
  EXPECT_FLOAT_EQ(mult.Frame_Angle, 90.0f);
  EXPECT_EQ(mult.Frame_Axis, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(mult.Exponents, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  const Multipole_Record_Type& quad = Multipole_Records[1];
  EXPECT_TRUE(quad.Frame_By_Atoms);
  // A frame given by atoms is kept as text, without the blanks around it.
  EXPECT_EQ(quad.Frame_Text, "3 1 O1 O2 O3 O4");
  EXPECT_EQ(quad.Frame_Axis, (std::array<float, 3>{0, 0, 1}));
  // A QUAD atom gives two exponents; the other four places stay 0.
  EXPECT_EQ(quad.Exponents, (std::array<int, 6>{4, 1, 0, 0, 0, 0}));
  // Fe1 marks vector 1 and the MULT atom vector 2. The other two atoms have Mag 0.
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Used, (std::vector<int>{0, 1, 1}));
}

// After the atom's own moment pair come Nki further pairs, here 2. Each of their value lines holds
// seven values and then two integers, Dep and Dvek, so it has nine fields while its codeword line
// has seven.
TEST_F(MagneticAtomLines, FurtherMomentSetsTakeTheirSlotsAndMarkTheirVectors) {
  const std::vector<std::string> lines = {
      "Mn1  MN   1  1  0.1 0.2 0.3 0.5 1.0  1 2",
      " 0 0 0 0 0",
      " 1 2 3 4 5 20 0.5",
      seven_codes,
      " 1.1 1.2 1.3 1.4 1.5 1.6 1.7  1 2",
      seven_codes,
      " 2.1 2.2 2.3 2.4 2.5 2.6 2.7  0 1",
      " 1 2 3 4 5 6 7",
  };
  ASSERT_EQ(read(lines, -15, 1, 2), 0) << error_lines()[0];
  EXPECT_EQ(next_control_line(), "NEXT");
  const auto& A = Atom_Parameters;
  EXPECT_EQ(at1(A.Nki, 1), 2);
  EXPECT_FLOAT_EQ(atom_value(1, 12), 0.5f);
  // Further set n starts at slot 19 + 7 * (n - 1): the first fills 19 to 25, the second 26 to 32.
  EXPECT_FLOAT_EQ(atom_value(1, 19), 1.1f);
  EXPECT_FLOAT_EQ(atom_value(1, 25), 1.7f);
  EXPECT_FLOAT_EQ(atom_value(1, 26), 2.1f);
  EXPECT_FLOAT_EQ(atom_value(1, 32), 2.7f);
  EXPECT_FLOAT_EQ(atom_code(1, 32), 7.0f);
  // Dep and Dvek are indexed from 0, so the first further set is at index 0.
  EXPECT_EQ(at1(A.Dep, 1)[0], 1);
  EXPECT_EQ(at1(A.Dvek, 1)[0], 2);
  EXPECT_EQ(at1(A.Dep, 1)[1], 0);
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Used, (std::vector<int>{0, 1, 0}));
  // The first further set has Dep 1 and Dvek 2 and marks entry 2. The second names vector 1 but
  // has Dep 0, so entry 1 stays 0. Entry 0 stands for no vector; it is set for the phase as a
  // whole.
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Used_Dep, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Recorded_Messages.screen,
            std::vector<std::string>{" => Warning!!, Some magnetic moment component of atom Mn1    exceeds 14 muB!"});
}

// Entry 0 is set even when no atom is read, so the mark cannot come from an atom.
TEST_F(MagneticAtomLines, AMomentSetPhaseWithoutAtomsIsMarked) {
  ASSERT_EQ(read({}, 15, 0, 1), 0);
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Used_Dep, (std::vector<int>{1, 0}));
}

TEST_F(MagneticAtomLines, DamagedLinesStopWithTheirMessage) {
  struct Case {
    std::string name;
    int jbt;
    int nvk;
    std::vector<std::string> lines;
    std::string first_error;  // the first stored line, "" for findfmt's own
    int atoms_read;           // atoms whose label was stored
  };
  // Vek may be negative down to -Nvk, but Dvek starts at 0. A form factor and further moment sets
  // exclude each other because both are stored from slot 19 on.
  const std::vector<Case> cases = {
      {"a matrix set beyond the table", 1, 1, {"Mn1 MN 9 1 0 0 0 0.5 1 0 0 0"},
       " Atom Mn1: the magnetic matrix set Mag =     9 is outside 0 ..   8", 1},
      {"a vector beyond the phase's", 5, 2, {"Mn1 MN 1 3 0 0 0 0.5 1 0 0 0"},
       " Atom Mn1: the propagation vector Vek =     3 is outside -2 ..   2", 1},
      {"a vector and its opposite beyond the phase's", 10, 1, {"Fe1 FE 1 -2 0 0 0 0.5 1 0 0"},
       " Atom Fe1: the propagation vector Vek =    -2 is outside -1 ..   1", 1},
      {"seven further sets", 15, 1, {"Mn1 MN 1 1 0 0 0 0.5 1 1 7"},
       " Atom Mn1: Nki =     7 further moment sets, at most 6 fit", 1},
      {"a form factor with further sets", 15, 1, {"Mn1 MN 1 1 0 0 0 0.5 1 4 1"},
       " Atom Mn1: a form factor (N_t = 4) and further moment sets cannot be given together", 1},
      {"a further set's vector beyond the phase's", 15, 1,
       {"Mn1 MN 1 1 0 0 0 0.5 1 0 1", " 0 0 0 0 0", " 0 0 0 0 0 0 0 1 2"},
       " Atom Mn1: the propagation vector Dvek =     2 is outside 0 ..   1", 1},
      {"a frame line of neither form", 10, 0,
       {"O1 QUAD 0 0 0 0 0 0.5 1 4 0", " 0 0 0 0 0", seven, seven_codes, seven, seven_codes, " 1 1", " 1.0 2.0 abc"},
       "", 1},
      {"a word in a moment field", 1, 0, {"Mn1 MN 1 0 0 0 0 0.5 1 x 0 0"}, "", 0},
      // Atom lines cut short, in each layout: their missing position would
      // read as 0.
      {"a magnetic atom line cut after its vector", 1, 0, {"Mn1 MN 1 0"},
       " Atom Mn1 of phase  1: its line gives 2 of the 7 numbers Mag, Vek, x, y, z, Biso and Occ after the label "
       "and the type",
       1},
      {"a nuclear-and-magnetic atom line cut after z", 10, 0, {"Fe1 FE 1 0 0 0 0"},
       " Atom Fe1 of phase  1: its line gives 5 of the 7 numbers Mag, Vek, x, y, z, Biso and Occ after the label "
       "and the type",
       1},
      {"an atom line of further sets cut after Biso", 15, 1, {"Mn1 MN 1 1 0 0 0 0.5"},
       " Atom Mn1 of phase  1: its line gives 6 of the 7 numbers Mag, Vek, x, y, z, Biso and Occ after the label "
       "and the type",
       1},
      // ... and cut after the position: the moment it lacks would read as 0.
      {"a magnetic atom line without its last moment component", 1, 0, {"Mn1 MN 1 0 0 0 0 0.5 1 3.0 0"},
       " Line 1 ends after 11 values, where the atom line holds 12 values (Atom Typ Mag Vek X Y Z Biso Occ Rx Ry Rz): Rz "
       "is missing",
       1},
      {"a nuclear-and-magnetic atom line without its Spc", 10, 0, {"Fe1 FE 1 0 0 0 0 0.5 1 0"},
       " Line 1 ends after 10 values, where the atom line holds 11 values (Atom Typ Mag Vek X Y Z Biso Occ N_type Spc): "
       "Spc is missing",
       1},
      {"a missing codeword line", 1, 0, {"Mn1 MN 1 0 0 0 0 0.5 1 0 0 0"}, "", 1},
      // The label field holds four characters: a fifth is not taken as the
      // type (every later field would shift) but refused by the format
      // finder, before anything of the atom is stored.
      {"a label of five characters", 1, 0, {"Mn12A  MN 1 0 0 0 0 0.5 1 0 0 0"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    // Two atoms are asked for while the lines hold only the first, so the checks on the second
    // slot show that the reader stopped where the error was.
    const int status = read(c.lines, c.jbt, 2, c.nvk);
    EXPECT_NE(status, 0);
    const std::vector<std::string> error = error_lines();
    // The checks below take the first and the last error line, which needs a list that is not
    // empty.
    ASSERT_FALSE(error.empty());
    // A stored text means that the reader refused the line itself, with code 100. Errors of the
    // format finder are only required to be nonzero, and except for the long label they are
    // recognised by the closing line that names the input line.
    if (!c.first_error.empty()) {
      EXPECT_EQ(status, 100);
      EXPECT_EQ(error[0], c.first_error);
    } else if (c.name == "a label of five characters") {
      EXPECT_EQ(error[0], " FindFMT: separator missing !");
    } else {
      EXPECT_NE(error.back().find(" => Please check your input file at line: "), std::string::npos) << error.back();
    }
    // Nothing of the next atom is stored, and no record is made.
    EXPECT_EQ(at1(Atom_Parameters.Atom_Label, 1).empty(), c.atoms_read == 0);
    // The first label may be stored although its line is then refused, as for a line cut short;
    // the second never is.
    EXPECT_TRUE(at1(Atom_Parameters.Atom_Label, 2).empty());
    // The QUAD case fails only on its last line, the frame, after its form factor and exponents
    // were read. Even then no record may remain.
    EXPECT_TRUE(Multipole_Records.empty());
    fio::close_unit(1);
  }
}

}  // namespace
