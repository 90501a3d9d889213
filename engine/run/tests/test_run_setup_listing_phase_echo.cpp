// The phase echo of the set-up: the symmetry echo with its operator tables,
// the site-symmetry blocks, the atom tables of each phase kind, the cell
// content with ATZ and density, and the kind-of-refinement texts with their
// three effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::at1;

// Since rfind searches backwards from position 0, it can match only at the start of the line, so
// this is a starts-with test. A prefix longer than the line counts as no match.
std::size_t count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Phase ph built from its symbol, with the reduced operators kept as the
// reader keeps them: reference rotations and translations.
void built_phase(int ph, const std::string& symbol, int jbt = 0) {
  Phase_Flags_Type& f = at1(Phase_Flags, ph);
  f.Jbt = jbt;
  // Isy 0 selects the path that goes by the space group symbol, the counterpart of the Isy 1 that
  // listed_phase sets for operators given as numbers.
  f.Isy = 0;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, ph);
  s.Space_Group_Symbol = symbol;
  cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, ph);
  cs::set_spacegroup(symbol, g);
  // A fatal assertion in a helper leaves only the helper. After a bad symbol the calling test
  // still runs on, with a phase that has no operators in its lists.
  ASSERT_FALSE(cs::symm_error) << symbol << ": " << cs::symm_error_text;
  for (int k = 0; k < g.Num_Reduced; ++k) {
    int index = 0;
    // The bounds choose the numbering of the reference rotations: 25 to 36 on hexagonal axes, 1 to
    // 24 otherwise. They must agree with the hexagonal flag later given to Operator_Table_Entry,
    // or the number would be looked up in the wrong table.
    cs::searchop(g.SymOp[static_cast<std::size_t>(k)].Rotation, g.Hexagonal_Axes ? 25 : 1, g.Hexagonal_Axes ? 36 : 24,
                 index);
    // The operators are appended, so both lists must be empty on entry. Tests that build phases in
    // a loop therefore declare a new Engine_Test_State in each turn.
    s.Rot_Index.push_back(index);
    s.Op_Translation.push_back(g.SymOp[static_cast<std::size_t>(k)].Translation);
  }
  // Nsym counts the reduced operators kept here, which can be fewer than the group's Multiplicity.
  // It has to equal the length of both lists, because the tests step through them by it from 1.
  s.Nsym = static_cast<int>(s.Rot_Index.size());
}

// Phase ph with operators given as reference numbers (Isy 1).
void listed_phase(int ph, int numspg, std::vector<int> numbers, int jbt = 0) {
  Phase_Flags_Type& f = at1(Phase_Flags, ph);
  f.Jbt = jbt;
  f.Isy = 1;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, ph);
  s.Laue = numspg;
  // Cen 1 is the value that the echo words as "treated as non-centrosymmetric".
  s.Cen = 1;
  s.Rot_Index = numbers;
  // Every operator gets a zero translation, which is why the expected operator lines end in three
  // 0.0000 columns.
  s.Op_Translation.assign(numbers.size(), {});
  s.Nsym = static_cast<int>(numbers.size());
}

// Runs the symmetry echo with unit 7 captured and returns its lines. The captured text is read
// while the redirect is still alive, so the helper hands back plain strings that outlast it.
std::vector<std::string> echo(int ph) {
  fio::Unit_Redirect out(7);
  Echo_Symmetry(ph, 7);
  return text_lines(out.output());
}

// The rotation part printed in an operator line, read back as an operator.
cs::Mat3<int> printed_rotation(const std::string& line) {
  const std::size_t open = line.find("--> (");
  // The marker is five characters long, so open + 5 is the first character of the triplet, and the
  // closing bracket is sought only from there on. From "--> ( x, y,-z) + {" the loop below
  // collects "x,y,-z", the blank-free form handed to read_xsym.
  const std::size_t close = line.find(')', open);
  std::string triplet;
  for (char c : line.substr(open + 5, close - open - 5))
    if (c != ' ') triplet += c;
  cs::Mat3<int> r{};
  cs::read_xsym(triplet, 1, r);
  return r;
}

// The expected entries follow one rule. Without hexagonal axes a positive number is its own entry
// and a negative one lies 24 further on, so -2 gives 26. On hexagonal axes 24 is taken off first
// and a negative number lies 12 further on, so -36 gives 12 + 12 = 24. Numbers outside the table
// of the chosen axes give 0, as 24 does on hexagonal axes and -25 on the others.
TEST(RunSetupSymmetryEcho, OperatorTableEntries) {
  struct Case {
    int number;
    bool hexagonal;
    int entry;
  };
  const Case cases[] = {{1, false, 1},  {-2, false, 26}, {48, false, 48}, {-24, false, 48}, {49, false, 0},
                        {-25, false, 0}, {0, false, 0},  {25, true, 1},   {36, true, 12},   {-25, true, 13},
                        {-36, true, 24}, {24, true, 0},  {-24, true, 0},  {49, true, 0}};
  for (const Case& c : cases) EXPECT_EQ(Operator_Table_Entry(c.number, c.hexagonal), c.entry) << c.number;
}

TEST(RunSetupSymmetryEcho, BuiltGroupsPrintTheirOwnRotations) {
  // One symbol has hexagonal axes and the other is cubic, so both symbol tables and both number
  // ranges are exercised.
  for (const std::string symbol : {"P 63/m m c", "F d -3 m"}) {
    Engine_Test_State state;
    built_phase(1, symbol);
    const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, 1);
    const std::vector<std::string> lines = echo(1);
    // Guards the fixed indices used below; a shorter listing would otherwise be read past its end.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[1], " => Symmetry information on space group: " + tlvr::text::pad_to(symbol, 20));
    EXPECT_EQ(lines[2], fio::fmt("(A,I4)", " -> The multiplicity of the general position is:", g.Multiplicity));
    EXPECT_EQ(lines[4].substr(0, 16), " -> Lattice type");
    EXPECT_EQ(lines[4].size(), 16u + 51u);
    const auto first = std::find(lines.begin(), lines.end(),
                                 "  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
    ASSERT_NE(first, lines.end());
    const int nsym = at1(Phase_Symmetry, 1).Nsym;
    // The distance from the heading to the end counts the heading itself, hence one more than the
    // number of operators.
    ASSERT_GE(lines.end() - first, nsym + 1);
    for (int l = 1; l <= nsym; ++l) {
      const std::string& line = *(first + l);
      const int entry = Operator_Table_Entry(at1(at1(Phase_Symmetry, 1).Rot_Index, l), g.Hexagonal_Axes);
      // The compared head is 4 + 3 + 2 + 2 = 11 characters wide, and the 14 characters after it
      // are the symbol from the table.
      EXPECT_EQ(line.substr(0, 11), fio::fmt("(I4,A,I2,A)", l, ": (", entry, ") ")) << symbol;
      // Entries count from 1 while the tables count from 0. An entry of 0, meaning no such
      // operator, would wrap round to a huge index here.
      const std::string_view table_symbol = g.Hexagonal_Axes ? cs::symel_hex[static_cast<std::size_t>(entry - 1)]
                                                             : cs::symel_cub[static_cast<std::size_t>(entry - 1)];
      EXPECT_EQ(line.substr(11, 14), table_symbol) << symbol << " " << l;
      // Reading the printed triplet back and comparing it with the group's own matrix ties the
      // text to the operator. A table that was consistent in itself but belonged to other axes
      // would pass the symbol check and fail here.
      EXPECT_EQ(printed_rotation(line), at1(g.SymOp, l).Rotation) << symbol << " " << l;
    }
    // The last operator line must also be the last line of the listing, so nothing is printed for
    // magnetic matrices when the phase has none.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>((first - lines.begin()) + nsym + 1)) << "no magnetic lines";
  }
}

TEST(RunSetupSymmetryEcho, OperatorsReadFromFileUseTheTablesOfTheirLaueClass) {
  Engine_Test_State state;
  // Operator -2 is table entry 2 + 24 = 26, the mirror whose line is expected further down as
  // "(26)".
  listed_phase(1, 14, {1, -2}, 1);
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.MagMat = 1;
  s.Mag_Index(1, 1) = 1;
  // The magnetic index is looked up like the rotation: -2 is entry 26, which is element 25 of
  // mag_cub. The phase of 0.25 set next to it must come out on that same line.
  s.Mag_Index(1, 2) = -2;
  s.Mag_Phase(1, 2) = 0.25f;
  at1(s.Time_Reversal, 2) = -1;
  const std::vector<std::string> expected = {
      "",
      " => Symmetry operators read from file",
      "",
      "  => NUMSPG: 14 NMAGR:  1",
      "",
      " -> The multiplicity of the general position is:   2",
      " -> The structure is treated as non-centrosymmetric",
      "",
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
      "   1: ( 1)   1            --> ( x, y, z) + {  0.0000  0.0000  0.0000}",
      "      ( 1): " + cs::mag_cub[0].substr(0, 13) + " MPhas:       0.0000",
      "   2: (26)   m ( x, y, 0) --> ( x, y,-z) + {  0.0000  0.0000  0.0000}",
      "      ( 1): " + cs::mag_cub[25].substr(0, 13) + " MPhas:       0.2500",
      "",
      " => The magnetic structure is non-centrosymmetric",
      ""};
  EXPECT_EQ(echo(1), expected);

  struct Case {
    int numspg;
    std::vector<int> numbers;
    std::string second_line;
  };
  // The same table position is reached from two sides. Class 7 takes number 2 from the cubic table
  // as it stands, while class 9 takes number 26 from the hexagonal table as entry 26 - 24 = 2,
  // element 1 of the arrays.
  const Case cases[] = {
      {7, {1, 2}, "   2: ( 2)   2 ( 0, 0, z) --> (-x,-y, z) + {  0.0000  0.0000  0.0000}"},
      {9, {25, 26}, "   2: ( 2) " + std::string(cs::symel_hex[1]) + " --> " + std::string(cs::xyz_hex[1]) +
                        " + {  0.0000  0.0000  0.0000}"},
  };
  for (const Case& c : cases) {
    // A new state for each case, so that nothing of the magnetic phase above or of the previous
    // case is left in phase 1.
    Engine_Test_State fresh;
    listed_phase(1, c.numspg, c.numbers);
    const std::vector<std::string> lines = echo(1);
    EXPECT_EQ(lines.back(), c.second_line) << c.numspg;
    // Index 1 counts from 0 and so means operator 2. With no magnetic matrices its time reversal
    // stays 0.
    EXPECT_EQ(at1(Phase_Symmetry, 1).Time_Reversal[1], 0);
  }
}

TEST(RunSetupSymmetryEcho, DisplacementTripletsAreTheMomentTextsOfDisplacements) {
  Engine_Test_State state;
  listed_phase(1, 9, {25, -26}, 15);
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.DepMat = 1;
  // On hexagonal axes -26 is entry (26 - 24) + 12 = 14, which is element 13 of mag_hex below.
  s.Dsp_Index(1, 2) = -26;
  s.Dsp_Phase(1, 2) = 0.5f;
  at1(s.Time_Reversal, 2) = 1;
  const std::vector<std::string> lines = echo(1);
  std::string displacement(cs::mag_hex[13]);
  // The displacement text is expected to be the moment text with each M turned into D, so a single
  // table serves both.
  std::replace(displacement.begin(), displacement.end(), 'M', 'D');
  EXPECT_TRUE(has_line(lines, "      ( 1): " + displacement + " DPhas:       0.5000"));
  // Makes sure that the letter exchange really produced displacement components; without it an
  // unchanged text could be compared with itself.
  EXPECT_NE(displacement.find("Dx"), std::string::npos);
  // The listing ends with a blank line, so the closing statement is the last but one.
  EXPECT_EQ(lines[lines.size() - 2], " => The magnetic structure is centrosymmetric");
}

TEST(RunSetupSymmetryEcho, BasisVectorsContinueOnIndentedLines) {
  Engine_Test_State state;
  listed_phase(1, 1, {1}, 1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  // listed_phase has just set Isy to 1, so the switch to basis vectors must come after that call.
  f.Isy = -2;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.MagMat = 1;
  // Six vectors fit on a line, so seven is the smallest number that forces a second one.
  s.N_Bas = 7;
  // Index 6 counts from 0 and is the seventh vector, hence "C7:1" at the end of the last line and
  // 0 for the other six.
  s.Basis_Kind[6] = 1;
  for (int b = 1; b <= 7; ++b) Basis_Functions.Basis_Real(b, 1, 1) = {static_cast<float>(b), 0.0f, 0.5f};
  const std::vector<std::string> lines = echo(1);
  std::string first = "   Basis Vectors (Real) : ";
  for (int b = 1; b <= 6; ++b) first += "(" + fio::fmt("(3F8.4)", static_cast<float>(b), 0.0f, 0.5f) + ") ";
  const auto at = std::find(lines.begin(), lines.end(), first);
  ASSERT_NE(at, lines.end());
  // The 26 blanks are the width of the label "   Basis Vectors (Real) : ", so the seventh vector
  // stands exactly under the first.
  EXPECT_EQ(*(at + 1), std::string(26, ' ') + "(  7.0000  0.0000  0.5000) ");
  EXPECT_EQ(lines[lines.size() - 1], "      C1:0,  C2:0,  C3:0,  C4:0,  C5:0,  C6:0,  C7:1,");
  EXPECT_FALSE(has_text(lines, "(Imag)"));
}

TEST(RunSetupSymmetryEcho, IllegalSymbolStopsTheRun) {
  Engine_Test_State state;
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Isy = 0;
  // The symbol is stored by hand because built_phase asserts that its symbol is legal and would
  // fail the test before the echo is reached.
  at1(Phase_Symmetry, 1).Space_Group_Symbol = "X 9";
  fio::Unit_Redirect out(7);
  EXPECT_THROW(Echo_Symmetry(1, 7), Program_Stop);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Space Group Symbol X 9 is illegal: reflections cannot be generated!");
}

// One atom of phase 1 at x with its label and occupancy.
void atom_at(int n, const std::string& label, const std::string& type, cs::Vec3<float> x, float occupancy) {
  at1(Atom_Parameters.Atom_Label, n) = label;
  at1(Atom_Parameters.Atom_Type, n) = type;
  // Slots 1 to 3 hold the coordinates and slot 5 the occupancy. Slot 4, listed in the B column, is
  // left as the state has it, as are the flags and codewords.
  for (int c = 0; c < 3; ++c) Atom_Parameters.Atom_Value(n, c + 1) = x[c];
  Atom_Parameters.Atom_Value(n, 5) = occupancy;
}

std::vector<std::string> site_block(int atom) {
  fio::Unit_Redirect sym(3);
  const cs::Vec3<float> x{Atom_Parameters.Atom_Value(atom, 1), Atom_Parameters.Atom_Value(atom, 2),
                          Atom_Parameters.Atom_Value(atom, 3)};
  // The multiplicity is worked out from the operators of phase 1, so the phase must be built
  // before the atom is echoed. It is stored as well as passed on, which lets tests compare the
  // stored value with the printed orbit.
  const int mult = cs::get_multip_pos(x, at1(Phase_Space_Group, 1));
  at1(Atom_Parameters.Mult, atom) = mult;
  Echo_Site_Symmetry(1, atom, at1(Atom_Parameters.Atom_Label, atom), {x[0], x[1], x[2]}, mult);
  return text_lines(sym.output());
}

TEST(RunSetupSiteSymmetry, GeneralPositionAndInversionCentreOfPMinus1) {
  Engine_Test_State state;
  built_phase(1, "P -1");
  Run_Flags.Aut = true;
  at1(Phase_Flags, 1).Nat = 2;
  atom_at(1, "Ab", "O", {0.1f, 0.2f, 0.3f}, 1.0f);
  atom_at(2, "Origin", "FE", {0.0f, 0.0f, 0.0f}, 1.0f);
  // In P -1 a general position has two images. The second, -0.1 -0.2 -0.3, is listed after a shift
  // into the cell as 0.9 0.8 0.7.
  EXPECT_EQ(site_block(1), (std::vector<std::string>{
                               "",
                               "  -> Information on Atom: Ab     at position:    0.10000   0.20000   0.30000  Multiplicity:   2",
                               "     The above atom is in a general position (no constraints in atom positions)",
                               "",
                               "     --> Complete orbit of the atom: Ab    ",
                               "",
                               "         Ab(  1)     0.10000  0.20000  0.30000    x,y,z",
                               "         Ab(  2)     0.90000  0.80000  0.70000    -x,-y,-z"}));
  const std::vector<std::string> origin = site_block(2);
  // Two paddings reproduce the columns: the operator number fills up to column 19 and the triplet
  // up to column 49, where the symmetry symbol begins.
  const std::string operator_line = tlvr::text::pad_to(tlvr::text::pad_to("     Operator  2: ", 19) + "-x,-y,-z", 49);
  ASSERT_EQ(origin.size(), 10u);
  EXPECT_EQ(origin[1], "  -> Information on Atom: Origin at position:    0.00000   0.00000   0.00000  Multiplicity:   1");
  EXPECT_EQ(origin[2], "     List of symmetry operators and symmetry elements of the site point group:");
  EXPECT_EQ(origin[3].substr(0, 49), operator_line);
  EXPECT_EQ(origin[3].substr(49), cs::symmetry_symbol_xyz("-x,-y,-z"));
  // The inversion centre maps each coordinate to its negative, so none of the three can vary and
  // all their codes are zero.
  EXPECT_EQ(origin[4], "     Codes for atom coordinates  (Automatic Constraints):    0.0000    0.0000    0.0000");
  EXPECT_EQ(origin[5].substr(0, 57), "     Codes for anisotropic betas (Automatic Constraints):");
  // Label and running number share ten columns. "Ab(  1)" is padded to fill them, while "Origin(
  // 1)" would need eleven, so its closing bracket does not appear.
  EXPECT_EQ(origin[9], "         Origin(  1  0.00000  0.00000  0.00000    x,y,z");
}

// The site group and orbit of x counted over every operator of the group.
void brute_force_site(const cs::Group_Symmetry_Type& g, const cs::Vec3<float>& x, int& order, int& orbit) {
  std::vector<cs::Vec3<float>> points;
  order = 0;
  const auto same = [](const cs::Vec3<float>& a, const cs::Vec3<float>& b) {
    for (int c = 0; c < 3; ++c) {
      float d = a[c] - b[c];
      // Taking off the nearest integer compares positions modulo whole cells. For 0.9999 and 0 the
      // difference 0.9999 becomes -0.0001, which is within the tolerance, so points on opposite
      // faces of the cell count as one.
      d -= std::round(d);
      if (std::fabs(d) > 1.0e-3f) return false;
    }
    return true;
  };
  // The loop runs over the full multiplicity, centring translations included. The order of the
  // site group times the length of the orbit must then give the multiplicity: in P -1 the origin
  // has 2 x 1 and a general point 1 x 2.
  for (int k = 0; k < g.Multiplicity; ++k) {
    const cs::Vec3<float> y = cs::applyso(g.SymOp[static_cast<std::size_t>(k)], x);
    if (same(y, x)) ++order;
    if (std::none_of(points.begin(), points.end(), [&](const cs::Vec3<float>& p) { return same(p, y); }))
      points.push_back(y);
  }
  orbit = static_cast<int>(points.size());
}

TEST(RunSetupSiteSymmetry, SiteGroupsAndOrbitsAgreeWithACountOverAllOperators) {
  struct Case {
    std::string symbol;
    cs::Vec3<float> x;
  };
  const Case cases[] = {{"I 41/a m d", {0.0f, 0.0f, 0.0f}},   {"I 41/a m d", {0.0f, 0.25f, 0.375f}},
                        {"I 41/a m d", {0.1f, 0.2f, 0.3f}},   {"F d -3 m", {0.125f, 0.125f, 0.125f}},
                        {"F d -3 m", {0.5f, 0.5f, 0.5f}},     {"F d -3 m", {0.3f, 0.125f, 0.125f}}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    built_phase(1, c.symbol);
    at1(Phase_Flags, 1).Nat = 1;
    atom_at(1, "X1", "C", c.x, 1.0f);
    const std::vector<std::string> block = site_block(1);
    int order = 0, orbit = 0;
    brute_force_site(at1(Phase_Space_Group, 1), c.x, order, orbit);
    EXPECT_EQ(count_prefix(block, "         X1("), static_cast<std::size_t>(orbit)) << c.symbol;
    const std::size_t operators = count_prefix(block, "     Operator ");
    // The identity is not printed among the operators, so one is added to the lines counted. A
    // general position prints none, which gives an order of 1.
    EXPECT_EQ(operators == 0 ? 1 : operators + 1, static_cast<std::size_t>(order)) << c.symbol;
    // The stored multiplicity comes from get_multip_pos and the orbit from the direct count, so
    // this compares two separate ways of finding the same number.
    EXPECT_EQ(at1(Atom_Parameters.Mult, 1), orbit) << c.symbol;
  }
}

TEST(RunSetupAtomTables, HeadingsColumnsAndThirdLinesByPhaseKind) {
  struct Case {
    int jbt, isy, hel;
    std::string heading, columns1, third_prefix;
  };
  const std::string initial = " => Initial parameters ==>";
  const Case cases[] = {
      {1, -2, 0, " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ", "       "},
      {1, 0, 0, initial,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr", " Imm-> "},
      {-1, 0, 2, initial,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi", "       "},
      {-1, 0, 1, initial,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr", " Imm-> "},
      {5, 0, 0, initial,
       " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ", "P9-15->"},
      {-5, 1, 0, initial,
       " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ", "P9-15->"},
      {7, 0, 0, "", "", " Imm-> "},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    built_phase(1, "P 1", c.jbt);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Isy = c.isy;
    f.Hel = c.hel;
    f.Nat = 1;
    // With two propagation vectors and the atom tied to the second, the usage list checked at the
    // end must read 0, 1.
    f.Nvk = 2;
    atom_at(1, "Mn1", "MMN2", {0.1f, 0.2f, 0.3f}, 1.0f);
    at1(Atom_Parameters.Mag, 1) = 1;
    at1(Atom_Parameters.Vek, 1) = 2;
    // Each slot holds its own number, so a printed value tells which slot it came from.
    for (int k = 6; k <= 15; ++k) Atom_Parameters.Atom_Value(1, k) = static_cast<float>(k);
    fio::Unit_Redirect out(7);
    List_Initial_Atom_Parameters(1);
    const std::vector<std::string> lines = text_lines(out.output());
    const std::size_t rows = c.heading.empty() ? 0 : 4;
    ASSERT_EQ(lines.size(), rows + 4) << c.jbt;
    if (!c.heading.empty()) {
      EXPECT_EQ(lines[0], "");
      EXPECT_EQ(lines[1], c.heading);
      EXPECT_EQ(lines[2], c.columns1);
    }
    EXPECT_EQ(lines[rows], " Mn1    MMN2      1   2    0.10000   0.20000   0.30000   0.00000   1.00000   6.00000   7.00000   "
                           "8.00000")
        << c.jbt;
    // The third line of the atom does not follow the slot order: slot 12 is printed last, after 13
    // to 15.
    EXPECT_EQ(lines[rows + 2],
              "                 " + c.third_prefix + "   9.00000  10.00000  11.00000  13.00000  14.00000  15.00000  12.00000")
        << c.jbt;
    EXPECT_EQ(at1(Phase_Atom_Summary, 1).Kvec_Used, (std::vector<int>{0, 1})) << c.jbt;
  }
}

// The table of a spherical magnetic moment (Jbt -1, Hel 1) of the atom Er1
// whose slots 6 to 15 hold the values given, and phi (slot 7) the codeword.
std::vector<std::string> spherical_moment_table(const std::array<float, 10>& moment, float phi_code = 0.0f) {
  built_phase(1, "P 1", -1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Hel = 1;
  f.Nat = 1;
  f.Nvk = 1;
  atom_at(1, "Er1", "MER3", {-0.125f, 0.25f, -0.5f}, 1.0f);
  at1(Atom_Parameters.Mag, 1) = 1;
  at1(Atom_Parameters.Vek, 1) = 1;
  // The first value given goes to slot 6, the moment itself. The seventh, slot 12, is the one that
  // appears at the end of the third line.
  for (int k = 6; k <= 15; ++k) Atom_Parameters.Atom_Value(1, k) = moment[static_cast<std::size_t>(k - 6)];
  Atom_Parameters.Atom_Code(1, 7) = phi_code;
  fio::Unit_Redirect out(7);
  List_Initial_Atom_Parameters(1);
  return text_lines(out.output());
}

// A moment and its angles that fill their fields (a phi of -123.4567 in
// F10.5) keep a blank before them, as in the control file, so that every
// number of the row reads apart.
TEST(RunSetupAtomTables, SphericalMomentsThatFillTheirFieldsStayApart) {
  Engine_Test_State state;
  const std::vector<std::string> lines =
      spherical_moment_table({2.0f, -123.4567f, -99.5f, -1.0f, -2.0f, -3.0f, -0.5f, -4.0f, -5.0f, -6.0f});
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4],
            " Er1    MER3      1   1   -0.12500   0.25000  -0.50000   0.00000   1.00000   2.00000 -123.45670"
            " -99.50000");
  EXPECT_EQ(lines[6], "                  Imm->   -1.00000  -2.00000  -3.00000  -4.00000  -5.00000  -6.00000  -0.50000");
}

// Values too wide for their fields are listed whole, the rest of the row
// moving right: the echo shows what the control file gave, never asterisks.
TEST(RunSetupAtomTables, ValuesTooWideForTheirFieldsAreListedWhole) {
  Engine_Test_State state;
  const std::vector<std::string> lines = spherical_moment_table(
      {2.0f, -1234.567f, 99999.5f, -1.0f, -2.0f, -3.0f, -0.5f, -4.0f, -5.0f, -6.0f}, -12345678.0f);
  ASSERT_EQ(lines.size(), 8u);
  // With five decimals -1234.567 would need eleven characters in a field of ten. It is expected
  // with only the decimals it has, still with a blank in front.
  EXPECT_EQ(lines[4],
            " Er1    MER3      1   1   -0.12500   0.25000  -0.50000   0.00000   1.00000   2.00000 -1234.567   99999.5");
  // The blank in the searched text matters: it shows that the long codeword does not run into the
  // number before it.
  EXPECT_NE(lines[5].find(" -12345678"), std::string::npos) << lines[5];
  for (const std::string& line : lines) EXPECT_EQ(line.find('*'), std::string::npos) << line;
}

TEST(RunSetupAtomTables, OrdinaryRowsCarryMultiplicityAndRelativeOccupancy) {
  Engine_Test_State state;
  built_phase(1, "P -1");
  at1(Phase_Flags, 1).Nat = 2;
  atom_at(1, "O1", "O", {0.0f, 0.0f, 0.0f}, 0.5f);
  atom_at(2, "O2", "O", {0.1f, 0.2f, 0.3f}, 0.5f);
  // N_t 2 makes the second atom print its betas, two lines more than the first, so the listing has
  // 4 + 2 + 4 = 10 lines.
  at1(Atom_Parameters.N_t, 2) = 2;
  Atom_Parameters.Atom_Value(2, 13) = 0.01f;
  // The atom table must be the same with Sym off and on; only the site information on unit 3
  // depends on it.
  for (int sym : {0, 1}) {
    Run_Flags.Sym = sym;
    fio::Unit_Redirect out(7), symmetry(3);
    List_Initial_Atom_Parameters(1);
    const std::vector<std::string> lines = text_lines(out.output());
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4], " O1     O                  0.00000   0.00000   0.00000   0.00000   0.50000           0    0    0    1");
    EXPECT_EQ(lines[5], "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000");
    EXPECT_EQ(lines[8], "                 Betas:    0.01000   0.00000   0.00000   0.00000   0.00000   0.00000");
    EXPECT_EQ(count_prefix(text_lines(symmetry.output()), "  -> Information on Atom: "), sym == 1 ? 2u : 0u);
  }
  // After the decoding the codeword cells hold multipliers and the numbers
  // stand beside them: the echo still shows the codewords of the file.
  Codeword_State.Codes_Decoded = true;
  // A decoded codeword is put together again as ten times the number plus the size of the
  // multiplier, with the multiplier's sign. Number 9 with 1.0 gives 91, and number 3 with -0.5
  // gives -(30 + 0.5) = -30.5.
  Atom_Parameters.Atom_Number(1, 4) = 9;
  Atom_Parameters.Atom_Code(1, 4) = 1.0f;
  Atom_Parameters.Atom_Number(1, 1) = 3;
  Atom_Parameters.Atom_Code(1, 1) = -0.5f;
  {
    fio::Unit_Redirect out(7), symmetry(3);
    List_Initial_Atom_Parameters(1);
    EXPECT_EQ(text_lines(out.output())[5], "                 Codes:  -30.50000   0.00000   0.00000  91.00000   0.00000");
  }
  EXPECT_EQ(at1(Atom_Parameters.Mult, 1), 1);
  EXPECT_EQ(at1(Atom_Parameters.Mult, 2), 2);
  // Occupancy is divided by multiplicity and then scaled to the first atom: 0.5 / 1 = 0.5 and 0.5
  // / 2 = 0.25 give 1 and 0.5.
  EXPECT_EQ(Relative_Occupancy, (std::vector<float>{1.0f, 0.5f}));
}

TEST(RunSetupAtomTables, ModulatedAtomsListTheirWaves) {
  Engine_Test_State state;
  built_phase(1, "P 1", 15);
  at1(Phase_Flags, 1).Nat = 2;
  atom_at(1, "A1", "FE", {0.1f, 0.2f, 0.3f}, 1.0f);
  atom_at(2, "A2", "FE", {0.4f, 0.2f, 0.3f}, 1.0f);
  at1(Atom_Parameters.N_t, 2) = 4;
  at1(Atom_Parameters.Wave_Count, 2) = 1;
  at1(Atom_Parameters.Wave_Integers, 2)[0] = {3, 4};
  for (int k = 19; k <= 32; ++k) Atom_Parameters.Atom_Value(2, k) = static_cast<float>(k) / 100.0f;
  fio::Unit_Redirect out(7);
  List_Initial_Atom_Parameters(1);
  const std::vector<std::string> lines = text_lines(out.output());
  // Three heading lines, two for the plain atom, six for the modulated one and two for its single
  // wave.
  ASSERT_EQ(lines.size(), 3u + 2u + 6u + 2u);
  EXPECT_EQ(lines[3], " A1     FE        0   0    0.10000   0.20000   0.30000   0.00000   1.00000   0   0    1");
  EXPECT_EQ(count_prefix(lines, "                 depla: "), 1u);
  const std::string formf = lines[7].substr(24);
  const std::string depla = lines[11].substr(24);
  EXPECT_EQ(lines[7].substr(0, 24), "                 Formf: ");
  // Both labels are 24 characters wide, so the numbers after them can be compared directly. The
  // wave line must repeat those of the Formf line and add the two wave integers.
  EXPECT_EQ(depla, formf + "   3   4");
}

// Corundum-type Fe2O3 in R -3 c, hexagonal axes, occupancies entered as m/M.
void corundum() {
  built_phase(1, "R -3 c");
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Nat = 2;
  tlvr::crystal_metrics::set_crystal_cell({5.0356f, 5.0356f, 13.7489f}, {90.0f, 90.0f, 120.0f}, at1(Phase_Cell, 1));
  // Iron sits on a site with 12 equivalent positions and oxygen on one with 18, out of 36 for the
  // general position, so these fractions mean full occupancy.
  atom_at(1, "Fe", "FE", {0.0f, 0.0f, 0.3553f}, 12.0f / 36.0f);
  atom_at(2, "O", "O", {0.3059f, 0.0f, 0.25f}, 18.0f / 36.0f);
}

struct Phase_Listing {
  std::vector<std::string> listing, summary;
};
// The atoms of phase 1 as step 18 of the set-up echoes them.
Phase_Listing echo_atoms() {
  fio::Unit_Redirect out(7), sum(8);
  Set_Covalent_Radii(1);
  // The comparison tolerance is shared state. It is loosened for the listing and set back before
  // returning, so that later tests do not inherit it.
  tlvr::math_general::set_epsg(0.001f);
  List_Initial_Atom_Parameters(1);
  Echo_Cell_Content(1);
  tlvr::math_general::set_epsg_default();
  return {text_lines(out.output()), text_lines(sum.output())};
}

// The lines of phase 1 in pattern 1 before and after its magnetic domains.
void kind_of_refinement() {
  Echo_Refinement_Kind(1, 1);
  Echo_Phase_Shape_And_Orientation(1, 1);
}

float value_after(const std::vector<std::string>& lines, const std::string& prefix) {
  // The first line with the prefix counts. stof skips leading blanks and stops at the first
  // character that is not part of a number, so text after the value does no harm.
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return std::stof(l.substr(prefix.size()));
  // A missing line is recorded as a failure but does not end the test; the 0 returned then makes
  // the caller's comparison fail as well.
  ADD_FAILURE() << "no line " << prefix;
  return 0.0f;
}

TEST(RunSetupCellContent, CorundumMassAtzAndDensity) {
  Engine_Test_State state;
  corundum();
  const Phase_Listing out = echo_atoms();
  EXPECT_EQ(at1(Atom_Parameters.Mult, 1), 12);
  EXPECT_EQ(at1(Atom_Parameters.Mult, 2), 18);
  EXPECT_FLOAT_EQ(at1(Phase_Atom_Summary, 1).First_Site_Factor, 1.0f);
  // Published atomic weights: Fe 55.845, O 15.999.
  const double mass = 12 * 55.845 + 18 * 15.999;
  // The volume of a hexagonal cell is a * a * c * sin(120), here about 301.9 cubic angstroms. With
  // a mass of about 958.1, the factor 1.66058 turns mass units per cubic angstrom into grams per
  // cubic centimetre, giving a density of about 5.27.
  const double volume = std::sqrt(3.0) / 2.0 * 5.0356 * 5.0356 * 13.7489;
  EXPECT_NEAR(value_after(out.listing, " => The suggested value of ATZ is"), mass, 0.2);
  EXPECT_NEAR(at1(Phase_Flags, 1).ATZ, mass, 0.2);
  EXPECT_NEAR(value_after(out.listing, " => The density (volumic mass) of the compound is: "), mass * 1.66058 / volume,
              0.002);
  EXPECT_NEAR(value_after(out.summary, " => The density (volumic mass) of phase 1 is: "), mass * 1.66058 / volume, 0.002);
  // Either of two tabulated masses of iron is accepted, which is also why the total mass is
  // compared with a tolerance of 0.2.
  EXPECT_TRUE(has_line(out.listing, "      -> Atom: FE  ,  Chemical element: FE  Atomic Mass:    55.8470") ||
              has_line(out.listing, "      -> Atom: FE  ,  Chemical element: FE  Atomic Mass:    55.8450"));
  EXPECT_TRUE(has_line(out.listing, "      12.0000 FE   +  18.0000 O      "));
  EXPECT_TRUE(has_line(out.listing, "     100.0000 Fe     :      100.0000 O        "));
  EXPECT_TRUE(has_line(out.listing, "    The given occupation factors have been obtained mutiplying m/M by   1.0000"));
  EXPECT_GT(at1(Atom_Parameters.Covalent_Radius, 1), 1.0f);

  float cell_mass = 0.0f, atz = 0.0f;
  // Asked again directly, the mass routine must return the same ATZ that the echo stored in the
  // phase flags.
  List_Atom_Masses(1, cell_mass, atz, false);
  EXPECT_NEAR(cell_mass, mass, 0.2);
  EXPECT_FLOAT_EQ(atz, at1(Phase_Flags, 1).ATZ);
}

// Both atoms are in general positions of P -1, where m/M is 1, so the occupancies can be written
// in those units directly. The cases cover how the factor of the first site is found and when an
// ATZ from the input survives.
TEST(RunSetupCellContent, FirstSiteFactorAndAtzRules) {
  struct Case {
    std::string name;
    float occupancy1, occupancy2;  // in units of m/M
    bool same_site;
    float given_atz;
    int sequential;
    float factor;
    bool given_kept;
    std::string occupation_line;
  };
  const Case cases[] = {
      {"shared site", 0.3f, 0.7f, true, 0.0f, 0, 1.0f, false, "    The phase contains sites partially occupied"},
      {"twice m/M", 2.0f, 2.0f, false, 0.0f, 0, 2.0f, false,
       "    The given occupation factors have been obtained mutiplying m/M by   2.0000"},
      {"ATZ 1.5", 1.0f, 1.0f, false, 1.5f, 0, 1.0f, false, ""},
      {"ATZ 2.0", 1.0f, 1.0f, false, 2.0f, 0, 1.0f, true, ""},
      {"ATZ 2.0 in sequence", 1.0f, 1.0f, false, 2.0f, 1, 1.0f, false, ""},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    built_phase(1, "P -1");
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Nat = 2;
    f.ATZ = c.given_atz;
    Sequential_Mode = c.sequential;
    tlvr::crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    atom_at(1, "Fe1", "FE", {0.1f, 0.2f, 0.3f}, c.occupancy1);
    atom_at(2, "O1", "O", c.same_site ? cs::Vec3<float>{0.1f, 0.2f, 0.3f} : cs::Vec3<float>{0.4f, 0.1f, 0.2f},
            c.occupancy2);
    const Phase_Listing out = echo_atoms();
    EXPECT_FLOAT_EQ(at1(Phase_Atom_Summary, 1).First_Site_Factor, c.factor) << c.name;
    if (!c.occupation_line.empty()) {
      EXPECT_TRUE(has_line(out.listing, c.occupation_line)) << c.name;
    }
    float cell_mass = 0.0f, atz = 0.0f;
    List_Atom_Masses(1, cell_mass, atz, false);
    if (c.given_kept) {
      EXPECT_EQ(f.ATZ, c.given_atz) << c.name;
      EXPECT_TRUE(has_line(out.listing,
                           "    The value of ATZ given in the input PCR file will be used for quantitative analysis"));
    } else {
      // ATZ grows with the square of the factor: occupancies of twice m/M give four times the
      // listed cell mass.
      EXPECT_NEAR(f.ATZ, c.factor * c.factor * cell_mass, 1.0e-3f) << c.name;
    }
    // The mass routine returns the calculated ATZ even where the phase keeps the value from the
    // input, so this holds for all five cases.
    EXPECT_NEAR(atz, c.factor * c.factor * cell_mass, 1.0e-3f) << c.name;
    if (c.factor == 2.0f) {
      EXPECT_EQ(Relative_Occupancy, (std::vector<float>{1.0f, 1.0f}));
    }
  }
}

TEST(RunSetupCellContent, MagneticSpeciesLayersAndAnEmptyFirstSite) {
  {
    Engine_Test_State state;
    built_phase(1, "P -1");
    at1(Phase_Flags, 1).Nat = 1;
    atom_at(1, "Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, 1.0f);
    at1(Atom_Parameters.N_t, 1) = 1;
    const Phase_Listing out = echo_atoms();
    EXPECT_TRUE(has_text(out.listing, "      -> Atom: MFE3,  Chemical element: FE  Atomic Mass:    55.8"));
  }
  {
    Engine_Test_State state;
    built_phase(1, "P -1");
    at1(Phase_Flags, 1).Nat = 1;
    at1(Phase_Commands, 1).Layer_Kind = 3;
    tlvr::crystal_metrics::set_crystal_cell({4.0f, 4.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    atom_at(1, "C1", "C", {0.0f, 0.0f, 2.5f}, 1.0f);
    echo_atoms();
    // In a layered phase z is entered in angstroms: 2.5 on an axis of 10 becomes 0.25. The
    // multiplicity of 2 shows that the conversion comes first, since an unconverted 2.5 is
    // equivalent to 0.5, which the inversion maps onto itself and which would count once.
    EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 3), 0.25f);
    EXPECT_EQ(at1(Atom_Parameters.Mult, 1), 2);
  }
  {
    Engine_Test_State state;
    built_phase(1, "P -1");
    at1(Phase_Flags, 1).Nat = 2;
    tlvr::crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    // Zero occupancy on the first site leaves nothing to scale the others by. The set-up must warn
    // and still arrive at a finite, positive ATZ from the second atom.
    atom_at(1, "Va", "O", {0.1f, 0.2f, 0.3f}, 0.0f);
    atom_at(2, "O1", "O", {0.4f, 0.2f, 0.3f}, 1.0f);
    const Phase_Listing out = echo_atoms();
    EXPECT_TRUE(has_text(out.listing, " => WARNING: the first site of phase 1 is empty"));
    EXPECT_FALSE(std::isnan(at1(Phase_Flags, 1).ATZ));
    EXPECT_GT(at1(Phase_Flags, 1).ATZ, 0.0f);
  }
}

TEST(RunSetupRefinementKind, TextsByPhaseType) {
  struct Case {
    int jbt, hel, layer;
    std::vector<std::string> listing;
    std::string summary;
  };
  const Case cases[] = {
      {0, 0, 0, {" => Crystal Structure Refinement"}, " => Crystal Structure Refinement for phase: 1"},
      {1, 1, 0,
       {" => Magnetic Structure Refinement", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0"},
       " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0 1"},
      {-1, 2, 0, {" => Magnetic Structure Refinement (Spherical)", " => Multi Helical structure described in real space"},
       " => Magnetic Structure Refinement (Spherical) for phase: 1"},
      {10, 0, 0, {" => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"},
       " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement for phase: 1"},
      {-15, 0, 0,
       {" => Modulated structure description",
        " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"},
       " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement for phase: 1"},
      {4, 0, 0, {" => Structural model: Rigid-Body refinement", " ==>  Rigid Body constraints for phase  1"},
       " => Rigid-Body refinement for phase: 1"},
      {-6, 0, 0, {" => Structural model: Structure refinement in terms of amplitudes of symmetry modes"},
       " => Structure refinement in terms of amplitudes of symmetry modes for phase: 1"},
      {5, 0, 0, {" => Magnetic model provided by user", "    structure following the reference:"},
       " => Magnetic model provided by user for phase: 1"},
      {0, 0, 3, {" => Layered structure along c: z-coordinates in Angstroms trasformed to fractional "},
       " => Layered structure along c: z-coordinates in Angstroms trasformed to fractional for phase: 1"},
      {-2, 0, 0, {" => Profile Matching (fixed scale)", " => Input data if irf=2: F(H)^2"},
       " => Profile Matching (fixed scale) for phase: 1"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = c.jbt;
    f.Hel = c.hel;
    // Str starts at 1 so that the check at the end of the loop shows these phase types leave it
    // alone.
    f.Str = 1;
    at1(Phase_Commands, 1).Layer_Kind = c.layer;
    fio::Unit_Redirect out(7), sum(8);
    kind_of_refinement();
    const std::vector<std::string> listing = text_lines(out.output());
    for (const std::string& l : c.listing) EXPECT_TRUE(has_line(listing, l)) << c.jbt << ": " << l;
    EXPECT_TRUE(has_line(text_lines(sum.output()), c.summary)) << c.jbt;
    // Only the profile matching types, Jbt 2 and -2, switch the divergence stop off. Each case has
    // its own state, so the value cannot come from an earlier one.
    EXPECT_EQ(Refinement_Control.Divergence_Stop_Switch, std::abs(c.jbt) == 2 ? 0 : 1) << c.jbt;
    EXPECT_EQ(f.Str, 1);
  }
}

TEST(RunSetupRefinementKind, ProfileMatchingWithVariableScaleNeedsIrf2) {
  // The accepted value runs first and must raise no message. The other one must stop the run with
  // two screen lines and a single box that carries the stop mark.
  for (int irf : {2, 0}) {
    Engine_Test_State state;
    at1(Phase_Flags, 1).Jbt = 3;
    Phase_Pattern(1, 1).Irf = irf;
    fio::Unit_Redirect out(7), sum(8);
    if (irf == 2) {
      kind_of_refinement();
      EXPECT_TRUE(Recorded_Messages.boxes.empty());
      EXPECT_TRUE(has_line(text_lines(out.output()), " => Input data if irf=2: Integrated Intensities"));
      continue;
    }
    EXPECT_THROW(kind_of_refinement(), Program_Stop);
    ASSERT_EQ(Recorded_Messages.screen.size(), 2u);
    EXPECT_EQ(Recorded_Messages.screen[0], Message_Value_Text("  Illegal JBT and IRF for phase:", 1, 0.0f, 1));
    EXPECT_NE(Recorded_Messages.screen[1].find("  If ABS(JBT)=3 then IRF must be = 2"), std::string::npos);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " Illegal JBT and IRF");
    EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
  }
  Engine_Test_State state;
  at1(Phase_Flags, 1).Jbt = 3;
  // With the pattern marked Int the same Jbt 3 passes without Irf being set, and the listing
  // shrinks to the pattern heading.
  Pattern_Slot(1).Int = true;
  fio::Unit_Redirect out(7), sum(8);
  kind_of_refinement();
  EXPECT_EQ(text_lines(out.output()), (std::vector<std::string>{" =>-------> Pattern#  1"}));
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
}

TEST(RunSetupRefinementKind, IntegratedObservationsClearStr) {
  Engine_Test_State state;
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 0;
  f.Str = 1;
  // Observations of this kind have a side effect beyond the texts: Str is set to 1 above and must
  // come back as 0.
  Phase_Pattern(1, 1).Irf = -4;
  fio::Unit_Redirect out(7), sum(8);
  kind_of_refinement();
  EXPECT_EQ(f.Str, 0);
  // Both statements are expected in the listing and in the summary alike.
  for (const std::vector<std::string>& lines : {text_lines(out.output()), text_lines(sum.output())}) {
    EXPECT_TRUE(has_line(lines, " => Integrated intensities or Flipping Ratios as observations for phase:  1"));
    EXPECT_TRUE(has_line(lines, "    Partial Structure Factors, Fp=A+iB, read from file"));
  }
}

}  // namespace
