// The flag lines, space-group line and symmetry block of a phase: small
// phase blocks of every kind read through the whole reader, reduced operator
// lists against an independent implementation's groups, and the errors of
// damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "symmetry_group_keys.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"

namespace {

using namespace control_file_tests;
namespace cs = tlvr::crystallographic_symmetry;

// One phase block after its name: the flag line of the single-pattern layout
// and what follows it.
struct Phase_Block {
  // The members from here on follow the order in which lines() writes them. The defaults make the
  // smallest complete block: a name, one flag line of zeros and the group P 1, so a test sets just
  // what it is about.
  std::string name = "A phase";
  std::vector<std::string> commands;  // lines of a COMMANDS block
  // These are the integer columns of the flag line. Third is written under Ang. Str, Furth, ATZ
  // and Pr1 to Pr3 have no member here, because lines() writes them as constants.
  int Nat = 0, Dis = 0, Third = 0, Jbt = 0, Irf = 0, Isy = 0, Nvk = 0, Npr = 0, More = 0;
  std::string second_flag_line;  // Jvi ... N_Domains when More is set
  std::vector<std::string> after_flags;  // bond-valence lines
  std::string space_group = "P 1";
  std::vector<std::string> symmetry;  // the symmetry block
  std::vector<std::string> rest;      // atom, parameter and restraint lines

  // Builds the block in the order in which the reader consumes it. Line numbers expected in error
  // messages are counted from this layout, so a line added here shifts them: with the defaults the
  // space group is the fourth line, after name, heading and flags.
  std::vector<std::string> lines() const {
    std::vector<std::string> l = {name};
    if (!commands.empty()) {
      l.push_back("COMMANDS");
      append(l, commands);
      l.push_back("END COMMANDS");
    }
    l.push_back("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More");
    // The three ints() groups must keep the column order of the heading above. The two zeros after
    // Isy are Str and Furth, and the 1.0 is ATZ.
    l.push_back(ints({Nat, Dis, Third}) + "  0.0  0.0  0.0" + ints({Jbt, Irf, Isy, 0, 0}) + "  1.0" +
                ints({Nvk, Npr, More}));
    // A block with More set and second_flag_line left empty would get an empty line here, so the
    // two members are set together.
    if (More != 0) l.push_back(second_flag_line);
    append(l, after_flags);
    l.push_back(space_group);
    append(l, symmetry);
    append(l, rest);
    return l;
  }
};

// Fixture whose tests write a small control file, read it and then look at the global tables that
// the reader fills. Each reading replaces what the checks see, so the expectations on one file
// must come before the next read_phases call.
class PhaseSymmetry : public Control_File_Test {
 protected:
  // Runs after the base class constructor, so it has the last word on the override. With a null
  // override the phase blocks go through the real phase reader.
  PhaseSymmetry() { Read_Phase_Blocks_Override = nullptr; }

  // Reads a single-pattern file of the phases given, then the lines after the
  // phase blocks.
  int read_phases(const std::vector<Phase_Block>& phases, const std::vector<std::string>& after = {},
                  Single_File file = {}) {
    // The number of phases in the flags always follows the blocks passed in, so a caller sets the
    // other flags of the file but need not set Nph.
    file.flags.Nph = static_cast<int>(phases.size());
    // Whatever the caller had in rest would stand in front of the first phase block and be read as
    // its name line. The file is a by-value copy, so the caller's object keeps its lines.
    file.rest.clear();
    for (const Phase_Block& p : phases) append(file.rest, p.lines());
    append(file.rest, after);
    return read_control_file(file.lines());
  }
};

// The operators of the phase's reduced list with the inversion and the
// lattice restored, as keys of the independent implementation's groups.
symmetry_group_keys::Group_Summary summary_of_phase(int phase) {
  // Phases count from 1 here, as in the error messages; at1 does the shift to the container's
  // index.
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  std::vector<std::pair<cs::Mat3<int>, cs::Vec3<float>>> ops;
  for (int k = 0; k < s.Nsym; ++k) {
    const int index = s.Rot_Index[k];
    // A rotation code is 1-based and signed: its size picks the entry of the reference table and a
    // minus sign means that entry times -1. Code -3, for example, is reference_rotations[2] with
    // every element negated. Zero is no code and would index before the table.
    cs::Mat3<int> r = cs::reference_rotations[std::abs(index) - 1];
    if (index < 0)
      for (auto& row : r)
        for (int& e : row) e = -e;
    ops.emplace_back(r, s.Op_Translation[k]);
    // Cen 2 says that the list holds one operator of each pair related by the inversion at the
    // origin. The partner of (R, t) is (-R, -t), added below; with another Cen the list already
    // stands for itself.
    if (s.Cen != 2) continue;
    cs::Mat3<int> minus = r;
    cs::Vec3<float> t = s.Op_Translation[k];
    for (int i = 0; i < 3; ++i) {
      // Translation component i and matrix row i are negated in the same pass, so rotation and
      // translation of the partner stay in step.
      t[i] = -t[i];
      for (int& e : minus[i]) e = -e;
    }
    ops.emplace_back(minus, t);
  }
  // The lattice and cs::Lat_Num come from the symmetry library's current state and not from the
  // phase. The summary is therefore right just after a reading, while the library still holds the
  // group of the phase asked for.
  const std::vector<cs::Vec3<float>> lattice = symmetry_group_keys::current_lattice();
  return symmetry_group_keys::summary_of(symmetry_group_keys::group_keys(ops, lattice), cs::Lat_Num);
}

TEST_F(PhaseSymmetry, ReducedListsRebuildTheIndependentGroups) {
  // The groups are keyed by symbols in upper case, which is why the symbol of each case goes
  // through u_case before the lookup.
  const std::map<std::string, symmetry_group_keys::Group_Summary> independent =
      symmetry_group_keys::read_fixture(std::string(TLVR_TEST_DATA_DIR) + "/independent_groups.txt", '|');
  // The counts describe the reduced list, not the whole group: nsym leaves out both the inversion
  // partners and the lattice copies.
  struct Case {
    std::string symbol;
    int nsym, cen, lattice;
    float sym_factor;
    int laue;
  };
  // In these cases the factor is cen times the lattice points per cell. F d -3 m has 24 operators,
  // cen 2 and 4 lattice points: the factor is 2 * 4 = 8, and 24 * 8 = 192 operators make the full
  // group.
  const std::vector<Case> cases = {
      {"P m m m", 4, 2, 1, 2.0f, 3},      {"I 41/a m d", 8, 2, 2, 4.0f, 5}, {"F d -3 m", 24, 2, 4, 8.0f, 14},
      {"P 63/m m c", 12, 2, 1, 2.0f, 12}, {"R -3 c", 6, 2, 3, 6.0f, 9},     {"C 2/c", 2, 2, 2, 4.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Phase_Block phase;
    // The text in angle brackets follows the symbol on its line and must be cut off. Otherwise the
    // comparison with Space_Group_Symbol below would fail.
    phase.space_group = c.symbol + "   <a comment>";
    // The text after << is evaluated only when the assertion fails, so error_lines()[0] is not
    // touched after a good reading that stored no lines.
    ASSERT_EQ(read_phases({phase}), 0) << error_lines()[0];
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    EXPECT_EQ(s.Space_Group_Symbol, c.symbol);
    EXPECT_EQ(s.Nsym, c.nsym);
    EXPECT_EQ(s.Cen, c.cen);
    EXPECT_EQ(cs::Lat_Num, c.lattice);
    EXPECT_EQ(s.Sym_Factor, c.sym_factor);
    // The square is kept as an integer beside the float factor; for F d -3 m it is 64.
    EXPECT_EQ(s.Sym_Factor_Sq, static_cast<int>(c.sym_factor * c.sym_factor));
    EXPECT_EQ(s.Laue, c.laue);
    std::string key = tlvr::string_utilities::u_case(c.symbol);
    // A missing key ends the test here with a plain failure; without this check at() would throw
    // on the next line.
    ASSERT_TRUE(independent.count(key));
    EXPECT_EQ(summary_of_phase(1), independent.at(key));
  }
}

TEST_F(PhaseSymmetry, PhasesOfEveryKindGiveTheirValues) {
  // A nuclear phase in P 21/c; the symbol's double blanks shrink.
  Phase_Block nuclear;
  nuclear.space_group = "  P  21/c";
  ASSERT_EQ(read_phases({nuclear}), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P 21/c");
  EXPECT_EQ(at1(Phase_Symmetry, 1).Hall_Kind, 0);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Nsym, 2);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Sym_Factor, 2.0f);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Laue, 2);
  // Code 1 is the identity and code 3 the two-fold -x,y,-z. The inversion partners are not listed,
  // so the four operators of the primitive group appear as two, with 2 in Sym_Factor.
  EXPECT_EQ(at1(Phase_Symmetry, 1).Rot_Index, (std::vector<int>{1, 3}));

  // A Hall symbol after HALL in any case.
  nuclear.space_group = "hall -P 2ybc";
  ASSERT_EQ(read_phases({nuclear}), 0) << error_lines()[0];
  // Hall_Kind tells where the operators came from: 0 for an ordinary symbol, 1 for a Hall symbol
  // and 2 for operators listed by the user, as a later test shows. The keyword itself is not part
  // of the stored symbol.
  EXPECT_EQ(at1(Phase_Symmetry, 1).Hall_Kind, 1);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "-P 2ybc");
  EXPECT_EQ(at1(Phase_Symmetry, 1).Nsym, 2);

  // A Shubnikov phase with two centring anti-translations: every operator is
  // kept, its magnetic matrix det(R) R t.
  Phase_Block shubnikov;
  shubnikov.Jbt = 1;
  shubnikov.Isy = 2;
  // The last number announces how many centring lines follow, here two. If it disagreed with the
  // block, the reader would take centring lines for the operator count line or the reverse.
  shubnikov.space_group = "Z -1 2";
  shubnikov.symmetry = {"! List of lattice centring translations or anti-translations",
                        "  0.5 0.5 0.0  -1", "  0.0 0.0 0.5  -1",
                        "!Nsym Cen Laue MagMat", "   2   1   1   1",
                        "SHUB x,y,z,+1", "SHUB -x,-y,-z,-1  ! the inversion, reversed"};
  ASSERT_EQ(read_phases({shubnikov}), 0) << error_lines()[0];
  {
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    // Two translations are given, and the count also includes the cell's own zero translation: 2 +
    // 1 = 3. The same 3 is the Sym_Factor, since Cen is 1.
    EXPECT_EQ(s.Centring_Count, 3);
    // The array starts with the first line given, so index 1 is the second one. The fourth element
    // is the time reversal that goes with the translation.
    EXPECT_EQ(s.Centring_Translation[1], (std::array<float, 4>{0.0f, 0.0f, 0.5f, -1.0f}));
    EXPECT_EQ(s.MagMat, 1);
    EXPECT_EQ(s.Sym_Factor, 3.0f);
    EXPECT_EQ(s.Nsym, 2);
    EXPECT_EQ(s.Rot_Index, (std::vector<int>{1, -1}));
    EXPECT_EQ(s.Mag_Index(1, 1), 1);
    // For the reversed inversion det(R) is -1, R is -1 and t is -1, so det(R) R t = (-1)(-1)(-1) =
    // -1 times the identity, which is code -1. Were the determinant left out, the result would be
    // +1.
    EXPECT_EQ(s.Mag_Index(1, 2), -1);
    EXPECT_EQ(s.Sym_Text_Count, 2);
    EXPECT_TRUE(s.User_Operators);
    EXPECT_EQ(at1(Phase_Flags, 1).Mom, 0);
  }

  // Basis functions of two complex representations with three functions.
  Phase_Block basis;
  basis.Jbt = -1;
  // With Isy -2 the magnetic part comes as basis functions. The count line then holds the number
  // of representations and of functions in place of MagMat.
  basis.Isy = -2;
  basis.space_group = "P -1";
  // The minus sign of Ireps makes the functions complex, so each BASR line has a BASI line after
  // it. Every line holds N_Bas = 3 functions of three components, nine numbers.
  basis.symmetry = {"! Nsym   Cen  Laue Ireps N_Bas", "   2   1   1  -2   3",
                    "! Real(0)-Imaginary(1) indicator for Ci", "   0   0   1",
                    "SYMM x,y,z",   "BASR  1 0 0  0 1 0  0 0 1", "BASI  0 0 0  0 0 0  0 0 0",
                    "BASR  2 0 0  0 2 0  0 0 2", "BASI  0 0 0  0 0 0  0 0 0.5",
                    "SYMM -x,-y,-z", "BASR -1 0 0  0 -1 0  0 0 -1", "BASI  0 0 0  0 0 0  0 0 0",
                    "BASR -2 0 0  0 -2 0  0 0 -2", "BASI  0 0 0  0 0 0  0 0 -0.5"};
  ASSERT_EQ(read_phases({basis}), 0) << error_lines()[0];
  {
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    // The negative Jbt typed in the flag line is stored as its positive counterpart, so code that
    // looks at the flag after reading sees 1.
    EXPECT_EQ(at1(Phase_Flags, 1).Jbt, 1);
    // MagMat keeps the sign that marks complex functions, while Irrep_Total below counts the
    // representations as a plain 2.
    EXPECT_EQ(s.MagMat, -2);
    EXPECT_EQ(s.N_Bas, 3);
    EXPECT_EQ(s.Basis_Kind, (std::array<int, 12>{0, 0, 1}));
    // All operator lines count, not just the SYMM ones: each of the two operators has one SYMM,
    // two BASR and two BASI lines, 2 * 5 = 10.
    EXPECT_EQ(s.Sym_Text_Count, 10);
    EXPECT_EQ(Basis_Functions.Irrep_Total, 2);
    // The indices are function, representation and operator, each from 1. This one is the second
    // triple of the first BASR line, 0 1 0.
    EXPECT_EQ(Basis_Functions.Basis_Real(2, 1, 1), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Basis_Functions.Basis_Real(3, 2, 2), (std::array<float, 3>{0.0f, 0.0f, -2.0f}));
    // Representation and operator differ here on purpose: with the two indices swapped the value
    // would come from the first BASI line of the second operator, which is zero.
    EXPECT_EQ(Basis_Functions.Basis_Imag(3, 2, 1), (std::array<float, 3>{0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(s.Nsym, 2);
  }

  // A symmetry-mode phase refines no coordinates from its name line.
  Phase_Block modes;
  modes.Jbt = 6;
  modes.name = "Distorted VARY xyz perovskite";
  ASSERT_EQ(read_phases({modes}), 0) << error_lines()[0];
  // The eight characters of VARY xyz become blanks in place, so perovskite keeps its column. The
  // name then ends after 9 + 10 + 10 = 29 characters, and the new words follow two blanks later,
  // at offset 31.
  EXPECT_EQ(at1(Phase_Commands, 1).Phase_Name, "Distorted          perovskite  FIX xyz");
  EXPECT_EQ(at1(Phase_Commands, 1).Phase_Name.substr(31, 7), "FIX xyz");

  // A profile-matching phase takes its symbol from the second line of its
  // reflection file.
  write_file("refl.hkl", {"Reflections of the tests", "  Space group: P n m a ; a = 5.4"});
  Phase_Block matching;
  matching.Jbt = 3;
  // The block's space group stays at the default P 1, so a P n m a found after the reading can
  // only come from the file. The semicolon in the file's second line ends the symbol there.
  matching.commands = {"FILE_HKL  1  refl.hkl"};
  ASSERT_EQ(read_phases({matching}), 0) << error_lines()[0];
  EXPECT_EQ(Phase_Pattern(1, 1).Hkl_File_Name, "refl.hkl");
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P n m a");
  EXPECT_EQ(at1(Phase_Symmetry, 1).Nsym, 4);
  // A file whose text contains the symbol given leaves it.
  matching.space_group = "P n m a";
  // The file now offers P n m a 1, which differs from the symbol of the block but contains it. A
  // symbol taken from the file and one left alone can thus be told apart.
  write_file("refl.hkl", {"Reflections of the tests", "  Space group: P n m a 1 ; a = 5.4"});
  ASSERT_EQ(read_phases({matching}), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P n m a");
  // The command typed indented, with a tab: its pattern number is read
  // after the keyword, so a pattern the run does not have is refused.
  matching.commands = {"  FILE_HKL\t1  refl.hkl"};
  ASSERT_EQ(read_phases({matching}), 0) << error_lines()[0];
  EXPECT_EQ(Phase_Pattern(1, 1).Hkl_File_Name, "refl.hkl");
  matching.commands = {"   FILE_HKL 2 refl.hkl"};
  // A status of 100 means that the reading stopped with stored error lines; 0 means that the whole
  // file was read.
  EXPECT_EQ(read_phases({matching}), 100);
  EXPECT_EQ(error_lines()[0], " FILE_HKL names pattern 2 of 1 patterns. Phase:   1");
}

TEST_F(PhaseSymmetry, UserOperatorsMatricesAndTimeReversal) {
  // A magnetic user list in a body-centred lattice: the centring copy is not
  // stored, its magnetic matrix is.
  Phase_Block user;
  user.Jbt = 1;
  user.Isy = 1;
  user.space_group = "I -1";
  user.symmetry = {"!Nsym Cen Laue MagMat", "   3   1   1   1",
                   "!S11 S12 S13     T1        S21 S22 S23     T2", "  1 0 0 0.0  0 1 0 0.0  0 0 1 0.0",
                   "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph", "  1 0 0  0 1 0  0 0 1  0.0",
                   "  1 0 0 0.5  0 1 0 0.5  0 0 1 0.5", "  1 0 0  0 1 0  0 0 1  0.0",
                   " -1 0 0 0.0  0 -1 0 0.0  0 0 -1 0.0", "  1 0 0  0 1 0  0 0 1  0.25"};
  ASSERT_EQ(read_phases({user}), 0) << error_lines()[0];
  {
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    EXPECT_EQ(s.Nsym, 2);
    EXPECT_EQ(s.Rot_Index, (std::vector<int>{1, -1}));
    EXPECT_EQ(s.Sym_Factor, 2.0f);  // the lattice alone for a magnetic phase
    // Magnetic matrices are numbered by the operators as read. The third matrix, with phase 0.25,
    // is still number 3 although its operator is now the second in Rot_Index.
    EXPECT_EQ(s.Mag_Index(1, 3), 1);
    EXPECT_FLOAT_EQ(s.Mag_Phase(1, 3), 0.25f);
    // The matrix form has no operator texts to keep, unlike the SYMM, SHUB and basis lines of the
    // other lists.
    EXPECT_EQ(s.Sym_Text_Count, 0);
  }

  // A nuclear list of operator texts: the factor holds Cen and the lattice.
  Phase_Block texts;
  texts.Isy = -1;
  texts.space_group = "P -1";
  texts.symmetry = {"!Nsym Cen Laue MagMat", "   1   2   1   0", "SYMM x,y,z"};
  ASSERT_EQ(read_phases({texts}), 0) << error_lines()[0];
  // Cen is 2 in the count line and the P lattice has one point, so the factor is 2 * 1 = 2. The
  // magnetic list above leaves Cen out.
  EXPECT_EQ(at1(Phase_Symmetry, 1).Sym_Factor, 2.0f);
  EXPECT_TRUE(at1(Phase_Symmetry, 1).User_Operators);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Hall_Kind, 2);

  // A magnetic phase of the symbol: a time reversal for each operator and
  // the centre.
  Phase_Block reversal;
  reversal.Jbt = 10;
  reversal.space_group = "P m m m              Magnetic symmetry below";
  // P m m m keeps four operators, and the fifth value belongs to the centre: five signs in all.
  reversal.symmetry = {"! Time Reversal Operations on Crystal Space Group", "  1 -1  1 -1  1"};
  ASSERT_EQ(read_phases({reversal}), 0) << error_lines()[0];
  {
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    EXPECT_EQ(s.Mag_Below, 1);
    EXPECT_EQ(s.MagMat, 1);
    // The moment matrix takes the size of the rotation code and its sign from the time reversal.
    // An operator of code -3 with reversal +1, for instance, gives +3.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(s.Mag_Index(1, k), at1(s.Time_Reversal, k) * std::abs(s.Rot_Index[k - 1]));
    EXPECT_EQ(at1(s.Time_Reversal, 5), 1);
  }
  // The same words in lower case announce nothing.
  reversal.space_group = "P m m m              magnetic symmetry below";
  // Without an announcement no reversal line is expected, so lines left here would be read as
  // whatever comes after the space group.
  reversal.symmetry.clear();
  ASSERT_EQ(read_phases({reversal}), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Symmetry, 1).Mag_Below, 0);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P m m m");
  // Typed by fields: the announcement after one blank, the symbol's words
  // spread past column 20 before a comment.
  reversal.space_group = "P m m m Magnetic symmetry below";
  reversal.symmetry = {"! Time Reversal Operations on Crystal Space Group", "  1 -1  1 -1  1"};
  ASSERT_EQ(read_phases({reversal}), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Symmetry, 1).Mag_Below, 1);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P m m m");
  // With seven blanks between the words the last m stands in column 25, so cutting the line at
  // column 20 would lose it. The tab and the comment after it must not enter the symbol.
  reversal.space_group = "P       m       m       m\t<--Space group symbol";
  reversal.symmetry.clear();
  ASSERT_EQ(read_phases({reversal}), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Symmetry, 1).Mag_Below, 0);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P m m m");
}

TEST_F(PhaseSymmetry, FlagLinesOfSeveralPatterns) {
  write_file("a.dat");
  write_file("c.dat");
  Multi_File file;
  file.npatt = npatt_line(3, "1   1   1");
  file.weights = "W_PAT  0.3  0.3  0.4";
  Pattern_Lines second;
  second.Job = 1;
  second.Npr = 7;
  file.patterns = {Pattern_Lines{}, second, Pattern_Lines{.data_file = "c.dat"}};
  // In this layout the flags common to all patterns come first, then the contributions, then one
  // group of lines for each pattern marked 1. Pattern 2 is marked 0 and has no lines, so those of
  // pattern 3 follow pattern 1 directly.
  file.rest = {"Mixed phase",
               "!Nat Dis Ang Jbt Isy Str Furth ATZ Nvk More",
               "   0   0   2   0   0   0   0  1.0  -2   1",
               "!Jvi Jdi Hel Sol Mom Ter  N_Domains",
               "   0   3   0   0   0   0   2",
               "! Contributions (0/1) of this phase to the  3 patterns",
               "   1   0   1",
               "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
               "   1   0   5   0   0",
               "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc",
               "  0.0  0.0  0.0  0.0  0.0  0.0  0.0",
               "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  3",
               "   0   6   0   0   0",
               "  0.005  0.0  0.0  0.5  0.0  0.0  0.0",
               "  2.8  100.0  bvs",
               "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions",
               "   2   1  5.0",
               "  FE+3  CA+2",
               "  O-2",
               "P 1",
               "! Angle restraints",
               "O1 Fe1 O2  1  1  0 0 0  0 0 0  90.0  0.1",
               "O1 Fe1 O3  1  1  0 0 0  0 0 0  90.0  0.1"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  const Phase_Flags_Type& f = at1(Phase_Flags, 1);
  // Ang announces the two angle restraint lines at the end of the block, which come after the
  // space group.
  EXPECT_EQ(f.Ang, 2);
  EXPECT_EQ(f.Mom, 0);
  EXPECT_EQ(f.Nvk, 4);  // the two vectors given and their opposites
  // A negative Nvk asks for the opposite of each vector too: -2 becomes 2 * 2 = 4, and this flag
  // remembers the minus sign.
  EXPECT_EQ(f.Nvk_Minus, "Y");
  EXPECT_EQ(f.N_Domains, 2);
  EXPECT_TRUE(Run_Flags.Domains_Present);
  EXPECT_TRUE(Run_Flags.Restraints_Present);
  EXPECT_EQ(Phase_Pattern(1, 1).Jtyp, 0);  // the pattern's Job replaces the value read
  // The line of pattern 1 gives Npr, Pr3 and Brind as 0, which stands for not given: they end as
  // 5, 1 and 1. The nonzero 6 and 0.5 of pattern 3 are kept below.
  EXPECT_EQ(Phase_Pattern(1, 1).Npr, 5);
  EXPECT_EQ(Phase_Pattern(1, 1).Pr3, 1.0f);
  EXPECT_EQ(Phase_Pattern(1, 1).Brind, 1.0f);
  EXPECT_EQ(Phase_Pattern(1, 2).Contribution, 0);
  EXPECT_EQ(Phase_Pattern(1, 2).Pr3, 1.0f);  // the defaults reach a pattern without lines
  // The phase has no profile flag for this pattern, so the 7 set in second.Npr reaches it.
  EXPECT_EQ(Phase_Pattern(1, 2).Npr, 7);
  EXPECT_EQ(Phase_Pattern(1, 2).Brind, 1.0f);
  EXPECT_EQ(Phase_Pattern(1, 3).Npr, 6);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 3).Pr1, 0.005f);
  EXPECT_EQ(Phase_Pattern(1, 3).Pr3, 1.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 3).Brind, 0.5f);
  const Bond_Valence_Type& bv = at1(Bond_Valence, 1);
  EXPECT_FLOAT_EQ(bv.Max_dst, 2.8f);
  // The word was typed in lower case and is stored in upper case.
  EXPECT_EQ(bv.Bvs_Calc, "BVS");
  EXPECT_EQ(bv.Cation_Names[1], "CA+2");
  EXPECT_EQ(bv.Anion_Names[0], "O-2");
  // A remark after the contributions reads as on every other line.
  file.rest[6] = "   1   0   1   ! patterns 1 and 3";
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Phase_Pattern(1, 1).Contribution, 1);
  EXPECT_EQ(Phase_Pattern(1, 2).Contribution, 0);
  EXPECT_EQ(Phase_Pattern(1, 3).Contribution, 1);
}

TEST_F(PhaseSymmetry, ReflectionSourceFollowsTheRun) {
  // Each case sets the run type, the phase type and the source typed, and expects the source that
  // remains once the run has had its say.
  struct Case {
    std::string name;
    int cry, job, jbt, irf, more;
    std::string second_flag_line;
    int expected_irf;
    bool integrated;
    int expected_sol;
  };
  // Sol is the fourth of these fourteen values, the one set to 1. It is there so that a cleared
  // Sol can be told from one that was never set.
  const std::string sol_one = "   0   0   0   1   0   0  0.0  0.0  0.0  0.0   0   0   0   0";
  // The last case differs from the atoms_needed block of the next test in its Irf: with a source
  // of 1 the block without atoms reads, with 0 it is refused.
  const std::vector<Case> cases = {
      {"powder run keeps the source", 0, 0, 0, 1, 1, sol_one, 1, false, 1},
      {"a Monte Carlo run takes integrated intensities and clears Sol", 2, 0, 0, 1, 1, sol_one, 4, true, 0},
      {"magnetic phase with -4 takes 4", 0, 0, 1, -4, 0, "", 4, true, 0},
      {"fixed-scale profile matching with a source needs no atoms", 0, 2, 2, 1, 0, "", 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Single_File file;
    file.flags.Cry = c.cry;
    file.flags.Job = c.job;
    Phase_Block p;
    p.Jbt = c.jbt;
    p.Irf = c.irf;
    p.More = c.more;
    p.second_flag_line = c.second_flag_line;
    // read_phases replaces Nph and rest in its copy of the file, so the Cry and Job set above take
    // effect.
    ASSERT_EQ(read_phases({p}, {}, file), 0) << error_lines()[0];
    EXPECT_EQ(Phase_Pattern(1, 1).Irf, c.expected_irf);
    EXPECT_EQ(Run_Flags.Integrated_Mode, c.integrated);
    EXPECT_EQ(at1(Phase_Flags, 1).Sol, c.expected_sol);
    EXPECT_EQ(Phase_Pattern(1, 1).Jtyp, Pattern_Slot(1).Job);
  }
}

TEST_F(PhaseSymmetry, DamagedBlocksStopWithTheirMessages) {
  // Makes a block that is well formed for any number of representations: the count line, one
  // indicator, one operator and one BASR line of a single function for each. The count is
  // positive, so no BASI lines are due, and the limits alone can refuse it.
  const auto basis_phase = [](int reps) {
    Phase_Block p;
    p.Jbt = 1;
    p.Isy = -2;
    p.space_group = "P 1";
    p.symmetry = {ints({1, 1, 1, reps, 1}), "   0", "SYMM x,y,z"};
    for (int r = 0; r < reps; ++r) p.symmetry.push_back("BASR 1 0 0");
    return p;
  };
  Phase_Block shub;
  shub.Jbt = 1;
  shub.Isy = 2;
  shub.space_group = "P 1";
  // The line has five words with the keyword. Each part reads by itself, so the refusal is about
  // their number.
  shub.symmetry = {"   1   1   1   1", "SHUB x,y,z +1 u,v,w extra"};
  Phase_Block time_words = shub;
  time_words.symmetry = {"   1   1   1   1", "SHUB x,y,z,one"};
  Phase_Block short_basis = basis_phase(1);
  // One function needs three numbers and this line has two.
  short_basis.symmetry.back() = "BASR 1 0";
  Phase_Block reversal;
  reversal.Jbt = 10;
  reversal.space_group = "P m m m              Magnetic";
  // Five signs are expected for P m m m, and the third is 0. No heading line precedes them, since
  // headings starting with an exclamation mark can be left out.
  reversal.symmetry = {"  1 -1  0 -1  1"};
  Phase_Block unknown;
  unknown.space_group = "P 7 7 7";
  Phase_Block atoms_needed;
  atoms_needed.Jbt = 2;
  Phase_Block skewed;
  skewed.Isy = 1;
  // The first matrix row is 1 1 0, which makes a shear that the reference table does not hold.
  // MagMat is 0, so no magnetic line follows the operator.
  skewed.symmetry = {"   1   1   1   0", "  1 1 0 0.0  0 1 0 0.0  0 0 1 0.0"};
  Phase_Block centrings;
  centrings.Isy = 2;
  centrings.Jbt = 1;
  // 49 is one above the limit. No centring lines are given at all, so the count has to be refused
  // before the reader looks for them.
  centrings.space_group = "Z 1 49";
  Phase_Block domains;
  domains.More = 1;
  // The last value is N_Domains, 25 against a limit of 24.
  domains.second_flag_line = "   0   0   0   0   0   0  1.0  0.0  0.0  0.0   0   0   0  25";

  Single_File job2;
  job2.flags.Job = 2;
  struct Case {
    std::string name;
    std::vector<Phase_Block> phases;
    std::vector<std::string> errors;  // the first stored lines
    Single_File file = {};
  };
  // Representations add up over the phases: 4 + 3 = 7 still fit, and the next 3 make 10, so phase
  // 3 is the one named. Nine in a single phase meet a different limit with its own message.
  const std::vector<Case> cases = {
      {"ten representation slots", {basis_phase(4), basis_phase(3), basis_phase(3)},
       {" Too many irreducible representations. Phase:   3"}},
      {"nine representations of one phase", {basis_phase(9)}, {" Too many magnetic rotation matrices in phase  1"}},
      {"five Shubnikov words", {shub}, {" Error in Shubnikov operator: SHUB x,y,z +1 u,v,w extra, for phase:  1"}},
      {"time inversion not a number", {time_words},
       {" Error Reading the time inversion part of the operator: SHUB x,y,z,one  for phase:  1"}},
      {"short basis line", {short_basis}, {" Error Reading BASR! ...less Basis Functions than asked. Phase:  1"}},
      {"zero time reversal", {reversal},
       {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators"}},
      {"intensities without atoms", {atoms_needed},
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1",
        "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!!"},
       job2},
      {"centring translations", {centrings}, {"  More than 48 lattice centring (anti)translations given for phase  1"}},
      {"domains", {domains}, {" The number of domains is limited to 24. Phase:   1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_phases(c.phases, {}, c.file), 100);
    const std::vector<std::string> lines = error_lines();
    // Further lines may follow the expected ones, such as the place in the file, so the count is a
    // lower bound. It also keeps lines[k] within range.
    ASSERT_GE(lines.size(), c.errors.size());
    for (std::size_t k = 0; k < c.errors.size(); ++k) EXPECT_EQ(lines[k], c.errors[k]);
  }

  // An unknown symbol and a rotation outside the reference table stop at
  // their lines, with the library's message.
  const int group_line = static_cast<int>(Single_File{}.lines().size()) + 4;
  EXPECT_EQ(read_phases({unknown}), 100);
  // The three lines are the reader's message, the library's reason and the place in the file. The
  // middle one is the library's wording and is not compared.
  ASSERT_EQ(error_lines().size(), 3u);
  EXPECT_EQ(error_lines()[0], "  Error building the space group of phase  1 from the symbol P 7 7 7");
  EXPECT_EQ(error_lines()[2], " => Please check your input file at line: " + fio::fmt("(I6)", group_line) + " !");
  EXPECT_EQ(read_phases({skewed}), 100);
  // rfind with position 0 can match at the start alone, so a result of 0 means that the line
  // begins with this text.
  EXPECT_EQ(error_lines()[0].rfind(" Try to re-write your S.O. using a rotational part", 0), 0u);

  // The end of the file before the space-group line.
  Single_File ended;
  // A name and a flag line and then nothing: the reader gets through the flags and meets the end
  // of the file where the symbol should be.
  ended.rest = {"Cut", ints({0, 0, 0}) + "  0.0  0.0  0.0" + ints({0, 0, 0, 0, 0}) + "  1.0" + ints({0, 0, 0})};
  EXPECT_EQ(read_control_file(ended.lines()), 100);
  EXPECT_EQ(error_lines().back(), "  Error reading the space group symbol of phase  1");

  // A reflection file that cannot be opened ends the program.
  Phase_Block matching;
  matching.Jbt = 3;
  matching.commands = {"FILE_HKL missing.hkl"};
  // This failure does not return a status: it leaves the reader by Program_Stop, and its text goes
  // to the message boxes instead of the stored error lines.
  EXPECT_THROW(read_phases({matching}), Program_Stop);
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " => Error opening the file missing.hkl when checking space group");
}

TEST_F(PhaseSymmetry, OperatorsBeyondTheTableAreDroppedWithAWarning) {
  Phase_Block many;
  many.Isy = -1;
  many.space_group = "P 1";
  many.symmetry = {ints({390, 1, 1, 0})};
  // The 390 lines are alike, and repeats are not merged, so copies of the identity fill the table
  // up to its limit.
  for (int k = 0; k < 390; ++k) many.symmetry.push_back("SYMM x,y,z");
  ASSERT_EQ(read_phases({many}), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Symmetry, 1).Nsym, Max_Symmetry_Operators);
  // All the texts are counted, also those whose operators found no room, so this number can exceed
  // Nsym. The reading still succeeds.
  EXPECT_EQ(at1(Phase_Symmetry, 1).Sym_Text_Count, 390);
  ASSERT_GE(Recorded_Messages.screen.size(), 2u);
  EXPECT_EQ(Recorded_Messages.screen.back(), " => Please, supply your own symmetry operators");
}

// The operator lines of a phase follow the library's grammar of operators:
// a malformed one stops the reading at its line, saying why.
TEST_F(PhaseSymmetry, MalformedOperatorLinesStopAtTheirLineSayingWhy) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"SYMM -x,y+1/2,-z+1/0", " The operator '-x,y+1/2,-z+1/0' has a fraction whose denominator is 0"},
      {"SYMM -x,y+1/2,-z,x", " The operator '-x,y+1/2,-z,x' has more than three components"},
      {"SYMM -x,y+1/2,+-z", " The operator '-x,y+1/2,+-z' has two signs one after the other"},
      {"SYMM -x,y+1//2,-z", " The operator '-x,y+1//2,-z' has a fraction without its denominator"},
  };
  for (const Case& c : cases) {
    Phase_Block block;
    block.Isy = -1;
    block.space_group = "P 1";
    // The first operator is good and the second carries the error, so the message has to come from
    // the line at fault and not from the list as a whole.
    block.symmetry = {ints({2, 1, 1, 0}), "SYMM x,y,z", c.line};
    EXPECT_EQ(read_phases({block}), 100) << c.line;
    const std::vector<std::string> lines = error_lines();
    ASSERT_GE(lines.size(), 2u) << c.line;
    EXPECT_EQ(lines[0], c.why) << c.line;
    // substr(5) drops the keyword and its blank, since the message quotes the operator alone.
    EXPECT_EQ(lines[1].rfind(" Operator " + std::string(c.line).substr(5), 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" of phase  1, line: "), std::string::npos) << lines[1];
  }
}

// A magnetic operator line holds three components and, after a fourth
// comma, its phase (0 when absent); what does not read so stops at its
// line, where before a line cut after two components repeated its last row
// and a word became a zero matrix.
TEST_F(PhaseSymmetry, MagneticOperatorLinesReadWholeOrStopAtTheirLine) {
  // MagMat is 1, so one MSYM line is due after the SYMM line. That line is the last of the block,
  // where the tests put the text under trial.
  const auto magnetic = [](const std::string& line) {
    Phase_Block block;
    block.Jbt = 1;
    block.Isy = -1;
    block.space_group = "P 1";
    block.symmetry = {ints({1, 1, 1, 1}), "SYMM x,y,z", line};
    return block;
  };
  struct Read {
    std::string line;
    int code;  // of the rotation in the reference table
    float phase;
  };
  // Three fields leave the phase at 0 and a fourth sets it. Capitals, extra blanks and a remark
  // after an exclamation mark change nothing.
  const std::vector<Read> read = {
      {"MSYM u,v,w", 1, 0.0f},
      {"MSYM u,v,w,0.0", 1, 0.0f},
      {"MSYM -u,-v,-w, 0.25 ! reversed", -1, 0.25f},
      {"msym  -U, -V, -W", -1, 0.0f},
  };
  for (const Read& c : read) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(read_phases({magnetic(c.line)}), 0) << error_lines()[0];
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    EXPECT_EQ(s.Mag_Index(1, 1), c.code);
    EXPECT_FLOAT_EQ(s.Mag_Phase(1, 1), c.phase);
  }
  struct Refused {
    std::string line, why;
  };
  // Three or four fields are allowed, so 1, 2 and 5 are refused by count. The last two lines have
  // a valid count and fail on the content of a field.
  const std::vector<Refused> refused = {
      {"MSYM u,v", "2 fields are given"},
      {"MSYM garbage", "1 fields are given"},
      {"MSYM u,v,w,0.5,0", "5 fields are given"},
      {"MSYM u,v,w,half", "is not a number"},
      {"MSYM u,v,t", "Invalid character"},
  };
  // The seven lines are the name, heading, flags, space group, counts, SYMM and the magnetic line
  // itself.
  const int line = static_cast<int>(Single_File{}.lines().size()) + 7;
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(read_phases({magnetic(c.line)}), 100);
    const std::vector<std::string> lines = error_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind(" Magnetic operator " + c.line, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" of phase  1, line: " + fio::fmt("(I6)", line)), std::string::npos) << lines[1];
  }
}

// Every moment part and time reversal a magnetic phase gives its operators
// and domains (MSYM lines, the integer matrices of a user list, the
// Shubnikov forms, the time-reversal line of a group and of centring
// translations, MAGDOM lines) in one table: a rotation of the group's table
// (times -1) and a time reversal of +1 or -1 are read; anything else, which
// would rotate no moment (a matrix of no code, zero intensity), is refused
// naming its line, where before several read and gave 0 at every
// reflection.
TEST_F(PhaseSymmetry, MomentPartsAndTimeReversalsOfEveryKindOfLine) {
  // The laue value selects the rotation table against which the moment part is checked. With 1 the
  // part u-v,u,w is refused, with 12 it is code 30; for w,u,v the hexagonal table is the one that
  // refuses.
  const auto msym = [](const std::string& line, const std::string& group = "P 1", int laue = 1) {
    Phase_Block p;
    p.Jbt = 1;
    p.Isy = -1;
    p.space_group = group;
    p.symmetry = {ints({1, 1, laue, 1}), "SYMM x,y,z", line};
    return p;
  };
  const auto matrices = [](const std::string& line) {
    Phase_Block p;
    p.Jbt = 1;
    p.Isy = 1;
    p.symmetry = {ints({1, 1, 1, 1}), "  1 0 0 0.0  0 1 0 0.0  0 0 1 0.0", line};
    return p;
  };
  const auto shub = [](const std::string& line) {
    Phase_Block p;
    p.Jbt = 1;
    p.Isy = 2;
    p.symmetry = {ints({1, 1, 1, 1}), line};
    return p;
  };
  // One translation is announced by the second number of the symbol. The second SHUB line is the
  // identity on that translation, so it carries the same reversal of -1.
  const auto centring = [](const std::string& line) {
    Phase_Block p;
    p.Jbt = 1;
    p.Isy = 2;
    p.space_group = "Z 1 1";
    p.symmetry = {line, ints({2, 1, 1, 1}), "SHUB x,y,z,+1", "SHUB x+1/2,y+1/2,z,-1"};
    return p;
  };
  // P -1 reduces to one operator and a centre, so the line under trial holds two signs.
  const auto reversal = [](const std::string& line) {
    Phase_Block p;
    p.Jbt = 10;
    p.space_group = "P -1" + std::string(17, ' ') + "Magnetic";  // the word after the 20 columns of the symbol
    p.symmetry = {line};
    return p;
  };
  // There is no operator list here, so the rotation table follows from the space group: -v,u-v,w
  // is code 26 under P 6 and refused under P 1.
  const auto domain = [](const std::string& line, const std::string& group = "P 1") {
    Phase_Block p;
    p.Jbt = 1;
    p.commands = {line};
    p.space_group = group;
    return p;
  };
  struct Case {
    std::string name;
    Phase_Block block;
    std::string line;      // the line that gives the moment part
    int code = 0;          // read: Mag_Index of operator 1 (or 2), or a domain's matrix code
    std::string refusal;   // refused: a text of the stored lines
  };
  const std::vector<Case> cases = {
      {"MSYM reversed", msym("MSYM -u,-v,-w,0.0"), "MSYM -u,-v,-w,0.0", -1, ""},
      {"MSYM a two-fold", msym("MSYM -u,v,-w"), "MSYM -u,v,-w", 3, ""},
      {"MSYM a six-fold of a hexagonal group", msym("MSYM u-v,u,w", "P 6", 12), "MSYM u-v,u,w", 30, ""},
      {"MSYM no rotation", msym("MSYM u+v,v,w,0.0"), "MSYM u+v,v,w,0.0", 0, "is no rotation of the group"},
      {"MSYM a hexagonal rotation in a cubic table", msym("MSYM u-v,u,w"), "MSYM u-v,u,w", 0,
       "is no rotation of the group"},
      {"MSYM a cubic three-fold in a hexagonal group", msym("MSYM w,u,v", "P 6", 12), "MSYM w,u,v", 0,
       "is no rotation of the group"},
      {"matrix line, the identity", matrices("  1 0 0  0 1 0  0 0 1  0.0"), "  1 0 0  0 1 0  0 0 1  0.0", 1, ""},
      {"matrix line, no rotation", matrices("  1 1 0  0 1 0  0 0 1  0.0"), "  1 1 0  0 1 0  0 0 1  0.0", 0,
       "is no rotation of the group"},
      {"SHUB +1", shub("SHUB x,y,z,+1"), "SHUB x,y,z,+1", 1, ""},
      {"SHUB -1", shub("SHUB x,y,z,-1"), "SHUB x,y,z,-1", -1, ""},
      {"SHUB a moment part", shub("SHUB x,y,z u,v,w"), "SHUB x,y,z u,v,w", 1, ""},
      {"SHUB in mx, my, mz", shub("SHUB x,y,z -mx,-my,-mz"), "SHUB x,y,z -mx,-my,-mz", -1, ""},
      {"SHUB +2", shub("SHUB x,y,z,+2"), "SHUB x,y,z,+2", 0, "is +1 or -1"},
      {"SHUB 0", shub("SHUB x,y,z,0"), "SHUB x,y,z,0", 0, "is +1 or -1"},
      {"SHUB -2", shub("SHUB x,y,z,-2"), "SHUB x,y,z,-2", 0, "is +1 or -1"},
      {"SHUB +3 as a word", shub("SHUB x,y,z +3"), "SHUB x,y,z +3", 0, "is +1 or -1"},
      {"SHUB 0,0,0 as a word", shub("SHUB x,y,z 0,0,0"), "SHUB x,y,z 0,0,0", 0,
       "Error Reading the time inversion part"},
      {"SHUB a moment part of no rotation", shub("SHUB x,y,z u+v,v,w"), "SHUB x,y,z u+v,v,w", 0,
       "Magnetic part of the Shubnikov operator"},
      {"centring translation reversed", centring("  0.5 0.5 0.0  -1"), "SHUB x+1/2,y+1/2,z,-1", -1, ""},
      {"centring translation of time reversal 2", centring("  0.5 0.5 0.0  2"), "  0.5 0.5 0.0  2", 0, "is +1 or -1"},
      {"group time reversal", reversal("  -1  1"), "  -1  1", -1, ""},
      {"group time reversal 0", reversal("  1  0"), "  1  0", 0, "please provide +1 or -1"},
      {"MAGDOM a two-fold", domain("MAGDOM -u,v,-w : 0.5 0.0"), "MAGDOM -u,v,-w : 0.5 0.0", 3, ""},
      {"MAGDOMT a translated two-fold", domain("MAGDOMT -x,y+1/2,-z : 0.5 0.0"), "MAGDOMT -x,y+1/2,-z : 0.5 0.0", 3, ""},
      {"MAGDOM a hexagonal rotation", domain("MAGDOM -v,u-v,w : 0.5 0.0", "P 6"), "MAGDOM -v,u-v,w : 0.5 0.0", 26, ""},
      {"MAGDOM no rotation", domain("MAGDOM u+v,v,w : 1.0 0.0"), "MAGDOM u+v,v,w : 1.0 0.0", 0,
       "is no rotation of the group"},
      {"MAGDOM a hexagonal rotation in a cubic table", domain("MAGDOM -v,u-v,w : 0.5 0.0"),
       "MAGDOM -v,u-v,w : 0.5 0.0", 0, "is no rotation of the group"},
      {"MAGDOM a value too many", domain("MAGDOM u,v,w,0.0 : 1.0 0.0 5"), "MAGDOM u,v,w,0.0 : 1.0 0.0 5", 0,
       "gives 3 values after its \":\", where it holds 2 (Population Code): a value too many"},
      {"MAGDOM a population that does not read", domain("MAGDOM u,v,w : a b"), "MAGDOM u,v,w : a b", 0,
       " Error reading population of magnetic domains. Phase:   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Single_File file;
    // Puts together the same lines that read_phases will write, to find where c.line stands. The
    // search compares whole lines, so the text in a case must equal the block's line with its
    // leading blanks.
    file.rest = c.block.lines();
    const std::vector<std::string> all = file.lines();
    const auto at = std::find(all.begin(), all.end(), c.line);
    ASSERT_NE(at, all.end());
    // The line numbers of the messages start at 1, hence the + 1.
    const int line = static_cast<int>(at - all.begin()) + 1;
    const int status = read_phases({c.block});
    // An empty refusal marks a case that must read; any other text must turn up among the errors.
    if (c.refusal.empty()) {
      ASSERT_EQ(status, 0) << error_lines()[0];
      const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
      // Just the MAGDOM cases have commands. A domain stores its rotation as a matrix, so its code
      // has to be looked up before it can be compared.
      if (!c.block.commands.empty()) {
        const Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
        ASSERT_EQ(set.Domain_Count, 1);
        int code = 0;
        // Searches entries 1 to 36 of the reference table and returns the signed code.
        cs::searchop(set.Domain_Rotation[0], 1, 36, code);
        // Resets the library's symmetry error state after the search, so that nothing of it
        // reaches the next reading.
        cs::init_err_symm();
        EXPECT_EQ(code, c.code);
      } else {
        // The operator that the line gives its matrix: the last one read.
        EXPECT_EQ(s.Mag_Index(1, s.Nsym), c.code);
      }
      continue;
    }
    EXPECT_EQ(status, 100);
    const std::vector<std::string> lines = error_lines();
    std::string all_lines;
    // The refusal and the line number may stand in different stored lines, so both are looked for
    // in the joined text.
    for (const std::string& l : lines) all_lines += l + "\n";
    EXPECT_NE(all_lines.find(c.refusal), std::string::npos) << all_lines;
    // Messages name the line in one of two forms, within the text of the error or in a closing
    // request to check the file. Either will do, but the number must be that of the line at fault.
    const bool named = all_lines.find(", line: " + fio::fmt("(I6)", line)) != std::string::npos ||
                       all_lines.find(" => Please check your input file at line: " + fio::fmt("(I6)", line) + " !") !=
                           std::string::npos;
    EXPECT_TRUE(named) << "line " << line << ":\n" << all_lines;
  }
}

}  // namespace
