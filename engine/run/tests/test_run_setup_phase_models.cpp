// The phase models the set-up echoes: magnetic domains with their
// contributions file, symmetry modes, the multiple-cell matrix, the atom rows
// of crystal-and-magnetic phases, and the local axes and initial form
// factors of multipolar atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;

// Counts the lines that begin with the prefix. The search is tied to position 0, so the same text
// further along a line does not count, and repeated lines are counted one by one.
std::size_t count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The matrix rows of the domains are indented by these twenty blanks, both in the listing and in
// the contributions file.
const std::string blank20(20, ' ');

// Echoes one phase with two translated domains and one with 24 chirality domains, then checks how
// the text is shared between the listing, the summary and the contributions file x_mdom.hkl.
TEST(SetupMagneticDomains, EchoAndContributionsFileOfTwoPhases) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  // The flag is cleared here and again at the end, so that it is not carried into this test or out
  // of it.
  Domain_Contributions_Started = false;
  Magnetic_Domain_Set_Type& two = at1(Magnetic_Domain_Sets, 1);
  two.Domain_Count = 2;
  two.Translated = true;
  two.Domain_Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The second domain is a quarter turn about z. Its first row, 0 -1 0, has a sign and a position
  // that show up at once if rows and columns are exchanged.
  two.Domain_Rotation[1] = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  two.Domain_Translation[1] = {0.5f, 0.0f, 0.25f};
  two.Population[0] = {0.6f, 0.0f};
  two.Population[1] = {0.4f, 0.0f};
  two.Population_Code[0] = {11.0f, 0.0f};
  Magnetic_Domain_Set_Type& chiral = at1(Magnetic_Domain_Sets, 2);
  // 24 domains with chirality give the widest heading tested: 31 blanks, then 24 fields of ten
  // characters for the domains and 24 more for the chirality, 511 characters in all.
  chiral.Domain_Count = 24;
  chiral.Chirality = true;
  // Domain_Set is the number, counted from one, of the set that belongs to the phase.
  at1(Phase_Commands, 1).Domain_Set = 1;
  at1(Phase_Commands, 2).Domain_Set = 2;
  // The value 10 of Hkl is what asks for the contributions file; the end of the test sets it to 0
  // and expects nothing more to be written.
  Pattern_Slot(1).Hkl = 10;
  Echo_Magnetic_Domains(1, 1);
  Echo_Magnetic_Domains(2, 1);
  const std::vector<std::string> listing = listing_of(dir);
  EXPECT_TRUE(has_line(listing, " => Magnetic Domains read for phase: 1"));
  EXPECT_TRUE(has_line(listing, "      Matrix of Magnetic Domain #: 1 -> Population:       0.6000  Code:     11.0000"));
  EXPECT_TRUE(has_line(listing, blank20 + "   0  -1   0"));
  EXPECT_TRUE(has_line(listing, "    Chirality domains are included for this phase"));
  // A chirality set prints two populations and two codes for each domain, where an ordinary set
  // prints one of each.
  EXPECT_TRUE(has_line(listing, "      Matrix of Magnetic Domain #:24 -> Populations:       0.0000      0.0000  Codes:      0.0000      0.0000"));
  // Unit 8 is flushed and not closed, because a later echo in this test still runs with it.
  fio::flush_unit(8);
  EXPECT_TRUE(has_line(file_lines(dir.path() / "x.sum"), " => Magnetic Domains read for phase: 2"));
  fio::close_unit(30);
  const std::vector<std::string> file = file_lines(dir.path() / "x_mdom.hkl");
  EXPECT_EQ(count_prefix(file, " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:"), 2u);
  // The translation only in the file.
  EXPECT_TRUE(has_line(file, blank20 + "   0  -1   0  0.5000"));
  // The populations are 0.6 and 0.4, so 0.5000 in the listing could come from nothing but the
  // translation.
  EXPECT_FALSE(has_text(listing, "0.5000"));
  EXPECT_TRUE(has_line(file, std::string(31, ' ') + "      D: 1      D: 2"));
  std::string chiral_heading(31, ' ');
  for (int d = 1; d <= 24; ++d) chiral_heading += fio::fmt("(A,I2)", "      D:", d);
  for (int d = 1; d <= 24; ++d) chiral_heading += fio::fmt("(A,I2)", "     Ch:", d);
  EXPECT_TRUE(has_line(file, chiral_heading));
  EXPECT_TRUE(has_line(file, "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain ="));
  EXPECT_TRUE(has_line(file, "  = h      k      l      F2mag                  F2-for each domain                    ="));
  // Both phases together give four rulers of 85 equal signs; a count, unlike a search, also
  // catches a ruler that is missing or doubled.
  EXPECT_EQ(count_prefix(file, "  " + std::string(85, '=')), 4u);
  // Another pattern without Hkl 10 writes no block.
  Pattern_Slot(1).Hkl = 0;
  Echo_Magnetic_Domains(1, 1);
  fio::close_unit(30);
  // The file must be the same line for line after the third echo, so this echo neither adds a
  // block nor starts the file afresh.
  EXPECT_EQ(file_lines(dir.path() / "x_mdom.hkl"), file);
  Domain_Contributions_Started = false;
}

// Lists the polarisation vectors and amplitudes of a phase and checks that an entry whose atom is
// not in the phase is reported and not applied.
TEST(SetupSymmetryModes, VectorsAmplitudesAndMissingAtoms) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  at1(Phase_Flags, 1).Jbt = 6;
  at1(Phase_Flags, 1).Nat = 2;
  at1(Atom_Parameters.Atom_Label, 1) = "Fe1";
  at1(Atom_Parameters.Atom_Label, 2) = "O1";
  // The first number of an entry is printed last in its row, so entry 1 reads 0.1, 0.2, 0.3 and
  // then 0.5. Labels are compared with regard to case: "fe1" does not match "Fe1". With the two
  // entries of the absent Mn2 this leaves one of the four entries applied.
  Symmetry_Modes.Vector_Modes = {{{1, "Fe1", "GM1+", 0.5f, 0.1f, 0.2f, 0.3f},
                                  {2, "fe1", "GM4-", 1.0f, 0.0f, 0.0f, 1.0f},
                                  {3, "Mn2", "X3", 1.0f, 1.0f, 0.0f, 0.0f},
                                  {4, "Mn2", "X3", -1.0f, 0.0f, 1.0f, 0.0f}}};
  Phase_Modes_Type& m = at1(Symmetry_Modes.Phase, 1);
  m.N_vector_modes = 4;
  m.N_Amplitudes = 2;
  m.Amplitude_Name = {"GM1+_1", "X3_1"};
  // The amplitudes are kept as profile parameters of the phase, the first in slot 98 and the
  // second in slot 99. The second gets no code here and is listed with 0.0000.
  Profile_Parameters.Profile_Value(1, 98, 1) = 0.25f;
  Profile_Parameters.Profile_Code(1, 98, 1) = 11.0f;
  Profile_Parameters.Profile_Value(1, 99, 1) = -0.5f;
  Echo_Symmetry_Modes(1);
  const std::vector<std::string> lines = listing_of(dir);
  const std::string row1 = "       1" + std::string(8, ' ') + "Fe1   " + std::string(8, ' ') + "GM1+        " + "  " +
                           "  0.100000  0.200000  0.300000";
  EXPECT_TRUE(has_line(lines, row1 + "    0.500000"));
  EXPECT_FALSE(has_line(lines, row1));  // the entry of an atom of the phase is applied
  EXPECT_TRUE(has_line(lines, "      Number of vector modes:    4"));
  // There is one warning for each rejected entry, not for each atom, so Mn2 is reported twice and
  // the total is three.
  EXPECT_EQ(count_prefix(lines, "  W A R N I N G! The following polarisation vector contribution not applied"), 3u);
  EXPECT_TRUE(has_line(lines, "  The atom label fe1    is not in the asymmetric unit! "));
  EXPECT_EQ(count_prefix(lines, "  The atom label Mn2    is not in the asymmetric unit! "), 2u);
  EXPECT_FALSE(has_text(lines, "label Fe1 "));
  // The same three warnings must also reach the screen, which the test state records.
  std::size_t screen = 0;
  for (const std::string& l : Recorded_Messages.screen)
    if (l.find("W A R N I N G! The atom label ") != std::string::npos) ++screen;
  EXPECT_EQ(screen, 3u);
  EXPECT_TRUE(has_line(lines, "       Number of independent modes:    2"));
  EXPECT_TRUE(has_line(lines, std::string(6, ' ') + "GM1+_1        " + "   " + "      0.250000" + std::string(10, ' ') +
                                  "   11.0000"));
  EXPECT_TRUE(has_line(lines, std::string(6, ' ') + "X3_1          " + "   " + "     -0.500000" + std::string(10, ' ') +
                                  "    0.0000"));
}

// The matrix is echoed for Jdi 2 and -2, and nothing at all is written for 1 and 0.
TEST(SetupMultipleCell, MatrixRowsByConvention) {
  for (int jdi : {2, -2, 1, 0}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    at1(Phase_Flags, 1).Jdi = jdi;
    Phase_Block_Type& b = at1(Phase_Blocks, 1);
    // The matrix is not symmetric, so printing it by columns would change the second row from 0 1
    // -1 to 0 1 1. Both conventions are expected to print the same rows and to differ in the line
    // that names the convention.
    b.Cell_Transform = {{{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 1.0f}}};
    b.Cell_Origin = {0.5f, 0.0f, 0.25f};
    Echo_Multiple_Cell_Matrix(1);
    const std::vector<std::string> lines = listing_of(dir);
    if (jdi != 2 && jdi != -2) {
      EXPECT_TRUE(lines.empty()) << jdi;
      continue;
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], " => Transformation Matrix for Multiple Cell coordinate calculations: ");
    EXPECT_EQ(lines[1], jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                                 : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
    // Each row ends with its component of the origin, here 0.5 behind the first row.
    EXPECT_EQ(lines[2], "   2.0   0.0   0.0 0.50000");
    EXPECT_EQ(lines[3], "   0.0   1.0  -1.0 0.00000");
  }
}

// Atom a of phase 1 with its species, Icod and the values 0.1, 0.2, 0.3,
// 0.5, 1.0 of x, y, z, B and occupancy.
void crystal_magnetic_atom(int a, const std::string& label, const std::string& type, int icod) {
  Atom_Parameters_Type& A = Atom_Parameters;
  at1(A.Atom_Label, a) = label;
  at1(A.Atom_Type, a) = type;
  at1(A.N_t, a) = icod;
  at1(A.Mag, a) = 1;
  // Atoms start without a record. A test that needs one has to set Spc after this call, or the
  // number is lost.
  at1(A.Spc, a) = 0;
  const std::array<float, 5> v = {0.1f, 0.2f, 0.3f, 0.5f, 1.0f};
  for (int k = 1; k <= 5; ++k) A.Atom_Value(a, k) = v[static_cast<std::size_t>(k - 1)];
  // The remaining slots get values that follow from their number, such as 0.19 in slot 19, so none
  // of them is zero.
  for (int k = 6; k <= 53; ++k) A.Atom_Value(a, k) = 0.01f * static_cast<float>(k);
}

// Six atoms with different types and Icod values are listed together, and the number of lines of
// each kind shows which blocks each atom receives.
TEST(SetupCrystalMagneticAtoms, BlocksByIcodAndModel) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  at1(Phase_Flags, 1).Jbt = 10;
  at1(Phase_Flags, 1).Nat = 6;
  crystal_magnetic_atom(1, "A1", "FE", 3);
  crystal_magnetic_atom(2, "A2", "MULT", 4);
  crystal_magnetic_atom(3, "A3", "DIPO", 5);
  crystal_magnetic_atom(4, "A4", "SASH", 2);
  crystal_magnetic_atom(5, "A5", "O", 0);
  crystal_magnetic_atom(6, "A6", "SASH", 4);
  Multipole_Record_Type by_atoms;
  by_atoms.Frame_By_Atoms = true;
  by_atoms.Frame_Text = "1 2 A1 A2 A1 A3";
  by_atoms.Exponents = {4, 4, 4, 4, 4, 4};
  Multipole_Record_Type by_angle;
  by_angle.Frame_Angle = 30.0f;
  by_angle.Exponents = {3, 0, 0, 0, 0, 0};
  Multipole_Records = {by_atoms, by_angle};
  // Spc counts from one into the list that fits the type of the atom: MULT and DIPO atoms point
  // into Multipole_Records, SASH atoms into Sash_Records. That is why atoms 2 and 6 can both hold
  // 1 and mean different records.
  at1(Atom_Parameters.Spc, 2) = 1;
  at1(Atom_Parameters.Spc, 3) = 2;
  Sash_Record_Type sash;
  sash.Sash_Type = "ylmp";
  sash.N_Terms = 1;
  sash.Terms[0] = {2, 0, 1};
  Sash_Records = {sash};
  at1(Atom_Parameters.Spc, 6) = 1;
  List_Initial_Atom_Parameters(1);
  List_Crystal_Magnetic_Atoms(1);
  const std::vector<std::string> lines = listing_of(dir);
  EXPECT_TRUE(has_line(lines, " A1     FE  " + std::string("   ") + "   1" + "  " + " 0" + " " +
                                  "   0.10000   0.20000   0.30000   0.50000   1.00000" + "       3" + "    0" + "    1"));
  EXPECT_EQ(count_prefix(lines, "                Mag Par "), 1u);
  EXPECT_EQ(count_prefix(lines, "                 Betas: "), 3u);  // A1, A3, A4
  // The terms follow the atoms that have such a block: five lines for one of them and two lines
  // for each of two others, nine in all.
  EXPECT_EQ(count_prefix(lines, "                 Formf: "), 5u + 2u + 2u);
  // Each line of values has its own line of codes: 6 atom rows, 1 magnetic row, 3 for the betas
  // and 9 for the form factors, 19 in all.
  EXPECT_EQ(count_prefix(lines, "                 Codes: "), 6u + 1u + 3u + 9u);
  EXPECT_TRUE(has_line(lines, "   Scattering density approximated by multipolar development "));
  EXPECT_TRUE(has_line(lines, "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  4  4  4  4  4  4"));
  EXPECT_TRUE(has_line(lines, "   -> V1 V2  Atoms 1->4 : 1 2 A1 A2 A1 A3"));
  // The DIPO atom lists the first exponent of its record, 3, as its radial model, while the MULT
  // atom lists all six exponents.
  EXPECT_TRUE(has_line(lines, "   Radial Model (n):  3"));
  EXPECT_TRUE(has_line(lines, "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000"));
  // Only the SASH atom of Icod 4 has its harmonics.
  EXPECT_EQ(count_prefix(lines, "  Symmetry Adapted Spherical Harmonics: ylmp   Number of coefficients:   1"), 1u);
  EXPECT_TRUE(has_text(lines, "  Indices of ylmp (l,m,p):   2  0  1"));
  EXPECT_EQ(at1(Atom_Parameters.Mult, 5), 1);
}

// A cubic phase of 5 angstrom with its cell stored, atoms O1..O4 at the
// given positions, and a multipolar record of atom 5 (type MULT).
void multipolar_phase(const std::vector<std::array<float, 3>>& positions) {
  // The multipolar atom is placed behind the given ones, so its number depends on the list: atom 5
  // after four positions, atom 1 after none.
  at1(Phase_Flags, 1).Nat = static_cast<int>(positions.size()) + 1;
  // The local axes are computed from the stored cell, so it has to be set first. In a cubic cell
  // the fractional directions are parallel to the cartesian ones, and the expected matrices can be
  // read off the positions.
  cm::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const int a = static_cast<int>(i) + 1;
    at1(Atom_Parameters.Atom_Label, a) = "O" + std::to_string(a);
    for (int k = 0; k < 3; ++k) Atom_Parameters.Atom_Value(a, k + 1) = positions[i][static_cast<std::size_t>(k)];
  }
  const int m = static_cast<int>(positions.size()) + 1;
  at1(Atom_Parameters.Atom_Label, m) = "Ni1";
  at1(Atom_Parameters.Atom_Type, m) = "MULT";
  at1(Atom_Parameters.Spc, m) = 1;
  // The whole list is replaced, so the Spc of 1 set above refers to this fresh record.
  Multipole_Records = {Multipole_Record_Type{}};
}

// No atoms are named for the frame, so the matrix comes from the angle about the axis of the
// record, which is z unless it is changed.
TEST(SetupMultipolarAtoms, LocalAxesByAngleAboutAnAxis) {
  for (float angle : {0.0f, 90.0f}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    multipolar_phase({});
    at1(Multipole_Records, 1).Frame_Angle = angle;
    Set_Local_Axes(1);
    const std::vector<std::string> lines = listing_of(dir);
    const auto at = std::find(lines.begin(), lines.end(), " => Rotation matrix to local cartesian axis for atom: Ni1     MULT");
    ASSERT_NE(at, lines.end());
    ASSERT_LT(at + 4, lines.end());
    if (angle == 0.0f) {
      EXPECT_EQ(*(at + 1), "      1.0000      0.0000      0.0000");
      EXPECT_EQ(*(at + 2), "      0.0000      1.0000      0.0000");
    } else {
      // A turn by 90 degrees about z gives the rows 0 -1 0 and 1 0 0; the opposite sense of
      // rotation would swap the signs.
      EXPECT_EQ(*(at + 1), "      0.0000     -1.0000      0.0000");
      EXPECT_EQ(*(at + 2), "      1.0000      0.0000      0.0000");
    }
    EXPECT_EQ(*(at + 3), "      0.0000      0.0000      1.0000");
    EXPECT_EQ(*(at + 4), "");
  }
}

// Checks the frame given by atoms: two axis numbers and four labels, where the first pair of atoms
// fixes the first named axis and the second pair the other one.
TEST(SetupMultipolarAtoms, LocalAxesFromFourAtoms) {
  struct Case {
    std::string line;
    bool usable;
    std::array<std::array<float, 3>, 3> columns;  // columns of R when usable
  };
  const std::array<std::array<float, 3>, 3> unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // In the second case axis 3 follows O1 to O2, which is x, and axis 1 follows O1 to O3, which is
  // y. Axis 2 completes a right-handed set as x cross y = z, hence the columns y, z, x. The
  // refused lines repeat an axis, use axis 0 or a letter, give a vector of zero length, two
  // parallel vectors or an unknown label, or lack two atoms.
  const std::vector<Case> cases = {
      {"1 2 O1 O2 O1 O3", true, unit},
      {"3 1 O1 O2 O1 O3", true, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},
      {"2 2 O1 O2 O1 O3", false, unit},
      {"0 1 O1 O2 O1 O3", false, unit},
      {"x 1 O1 O2 O1 O3", false, unit},
      {"1 2 O1 O1 O1 O3", false, unit},
      {"1 2 O1 O2 O1 O4", false, unit},  // O4 on the line of O1 to O2
      {"1 2 O1 O2 O1 Zz9", false, unit},
      {"1 2 O1 O2", false, unit},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    multipolar_phase({{0, 0, 0}, {0.2f, 0, 0}, {0, 0.3f, 0}, {0.4f, 0, 0}});
    // The matrix starts as all zeros, so the unit matrix expected after a refused line must have
    // been written by the call.
    cm::Mat3<float> r{};
    Set_Rotation_Matrix(0, 1, c.line, r);
    // The matrix is indexed by row and then column, while the case holds its columns, so the two
    // indices are exchanged in the comparison.
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(r[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)],
                    c.columns[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)], 1e-6)
            << c.line << " column " << col;
    const std::vector<std::string> lines = listing_of(dir);
    EXPECT_EQ(has_line(lines, "  => WARNING! The given atom information cannot be used for calculating the rotation matrix"),
              !c.usable)
        << c.line;
    if (!c.usable) {
      EXPECT_TRUE(has_line(lines, "     The input line is:" + c.line + " -> The rotation matrix is fixed to be the unit matrix"));
    }
  }
}

// The listing of one atom's initial form factors: the ten lines of values
// after its heading, as numbers.
std::vector<float> listed_form_factors(const std::vector<std::string>& lines, std::vector<std::string>::const_iterator at) {
  // The values begin three lines below the heading and stand in fields of 12 characters, ten to a
  // line. A rest shorter than 12 characters is passed over, so a short line gives fewer values and
  // fails the size check of the caller.
  std::vector<float> values;
  for (auto line = at + 3; line != lines.end() && line < at + 13; ++line)
    for (std::size_t c = 0; c + 12 <= line->size(); c += 12) values.push_back(std::stof(line->substr(c, 12)));
  return values;
}

// Compares the listed form factors of three kinds of multipolar atom with values computed
// independently here, over 100 steps of sinTheta/Lambda, and checks that each atom is listed for
// each of the three patterns.
TEST(SetupMultipolarAtoms, InitialFormFactorsInEveryPattern) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(3, 1);
  multipolar_phase({{0, 0, 0}});
  Atom_Parameters_Type& A = Atom_Parameters;
  // The helper has set two atoms, O1 and Ni1; the count is raised to make room for Cu1 and Fe1.
  at1(Phase_Flags, 1).Nat = 4;
  // Ni1: a monopole of exponent 2 per bohr, r^0 exp(-zeta r).
  A.Atom_Value(2, 19) = 1.0f;
  A.Atom_Value(2, 20) = 2.0f;
  // Cu1: MPOL with the published <j0> of Cu2+ as its species.
  at1(A.Atom_Label, 3) = "Cu1";
  at1(A.Atom_Type, 3) = "MPOL";
  A.Atom_Value(3, 19) = 1.0f;
  // The numbers are three pairs of amplitude and exponent and a constant. At s = 0 the amplitudes
  // and the constant add up to 0.0232 + 0.4023 + 0.5882 - 0.0137 = 1.
  const std::array<float, 7> cu2 = {0.0232f, 34.9686f, 0.4023f, 11.5640f, 0.5882f, 3.8428f, -0.0137f};
  for (int n = 1; n <= 3; ++n) {
    N_Species(n) = 1;
    for (int k = 0; k < 7; ++k) Species_Coeff(k + 1, 1, n) = cu2[static_cast<std::size_t>(k)];
    Atom_Species(3, 2, n) = -1;
  }
  // Fe1: a p orbital along z, Slater function r exp(-3 r).
  at1(A.Atom_Label, 4) = "Fe1";
  at1(A.Atom_Type, 4) = "DIPO";
  at1(A.Spc, 4) = 2;
  Multipole_Records.push_back(Multipole_Record_Type{});
  at1(Multipole_Records, 2).Exponents = {1, -1, 0, 0, 0, 0};
  A.Atom_Value(4, 19) = 1.0f;
  A.Atom_Value(4, 23) = 1.0f;
  A.Atom_Value(4, 25) = 3.0f;
  Set_Local_Axes(1);
  for (int n = 1; n <= 3; ++n) Set_Initial_Multipolar_Form_Factors(1, n);
  const std::vector<std::string> lines = listing_of(dir);
  // Only two of the three multipolar atoms get a rotation matrix: Ni1 and Fe1 point to a
  // multipolar record, while Cu1 has none.
  EXPECT_EQ(count_prefix(lines, " => Rotation matrix to local cartesian axis for atom: "), 2u);
  for (const char* atom : {"Ni1     MULT", "Cu1     MPOL", "Fe1     DIPO"})
    EXPECT_EQ(count_prefix(lines, std::string(" => Initial magnetic form-factor for atom: ") + atom), 3u) << atom;

  // The search stops at the first match, so the values compared below are those of the first
  // listing of the atom; the repeats for the other patterns are covered by the counts above.
  const auto heading = [&](const std::string& atom) {
    const auto at = std::find(lines.begin(), lines.end(), " => Initial magnetic form-factor for atom: " + atom);
    EXPECT_LT(at + 12, lines.end()) << atom;
    EXPECT_EQ(*(at + 1), "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    EXPECT_EQ((at + 12)->size(), 120u);
    return at;
  };
  const std::vector<float> ni = listed_form_factors(lines, heading("Ni1     MULT"));
  const std::vector<float> cu = listed_form_factors(lines, heading("Cu1     MPOL"));
  const std::vector<float> fe = listed_form_factors(lines, heading("Fe1     DIPO"));
  ASSERT_EQ(ni.size(), 100u);
  ASSERT_EQ(cu.size(), 100u);
  ASSERT_EQ(fe.size(), 100u);
  // The exponent is given per bohr and Q per angstrom, so 2 is divided by the bohr radius, which
  // gives about 3.779 per angstrom.
  const double zeta = 2.0 / 0.52917725;
  // The listing starts at s = 0.01 and not at zero, so value k belongs to s = 0.01 k and sits at
  // index k - 1.
  for (int k = 1; k <= 100; ++k) {
    const double s = 0.01 * k, s2 = s * s, Q = 4.0 * 3.14159265358979 * s;
    const auto i = static_cast<std::size_t>(k - 1);
    // The monopole's <j0> in closed form: zeta^4 / (zeta^2 + Q^2)^2.
    const double z2 = zeta * zeta;
    EXPECT_NEAR(ni[i], 0.2696 * z2 * z2 / ((z2 + Q * Q) * (z2 + Q * Q)), 6e-6) << s;
    double j0 = cu2[6];
    for (std::size_t t = 0; t < 3; ++t) j0 += cu2[2 * t] * std::exp(-cu2[2 * t + 1] * s2);
    EXPECT_NEAR(cu[i], 0.2696 * j0, 6e-6) << s;
    // The p orbital along z seen along x: Occ (<j0> + <j2>) of its radial
    // function (whose integrals the magnetic tests check).
    std::array<float, 2> R{}, dR{};
    // The exponent 3.0 is the one stored in slot 25, passed on without the conversion from bohr
    // that Ni1 needs. R returns the integrals <j0> and <j2>.
    Slater_Radial(1, 2, 3.0f, static_cast<float>(Q), R, dR);
    const double expect_j0 = R[0], expect_j2 = R[1];
    // For a p orbital along z the factor is <j0> - 2 P2(cos b) <j2>, where b is the angle between
    // Q and z. With Q along x, P2(0) = -1/2, so <j2> enters with a plus sign.
    EXPECT_NEAR(fe[i], 0.2696 * (expect_j0 + expect_j2), 6e-6) << s;
  }
}

// An exponent n needs the factorial of n + 2, so 11 is the last value accepted and 12 the first
// one refused.
TEST(SetupMultipolarAtoms, PowersBeyondTheExactFactorialsStopTheRun) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  multipolar_phase({{0, 0, 0}});
  Atom_Parameters.Atom_Value(2, 19) = 1.0f;
  Atom_Parameters.Atom_Value(2, 20) = 2.0f;
  // 13! is 6081075 times 2^10, which fits the 24-bit significand of a float, while 14! is 42567525
  // times 2^11 and does not. The first call has to pass without a stop, so the throw below is due
  // to the exponent alone.
  at1(Multipole_Records, 1).Exponents = {11, 0, 0, 0, 0, 0};  // 13!: exact
  Set_Initial_Multipolar_Form_Factors(1, 1);
  at1(Multipole_Records, 1).Exponents = {12, 0, 0, 0, 0, 0};  // 14!
  EXPECT_THROW(Set_Initial_Multipolar_Form_Factors(1, 1), Program_Stop);
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  // The message is recorded before the exception leaves the call, and it names the atom, its type
  // and the factorial that was needed.
  EXPECT_EQ(Recorded_Messages.boxes.back().text,
            " => The radial functions of atom Ni1 (MULT) need 14!, beyond the exact factorials (up to 13!): lower its exponents");
}

}  // namespace
