// Listing of atom lists: atom lines, anisotropic table and ellipsoids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"

namespace al = tlvr::atom_lists;
namespace cm = tlvr::crystal_metrics;
namespace fio = tlvr::fortran_io;

namespace {

// The same number must go to the redirect and to the printing call, or the captured text would
// stay empty.
constexpr int unit = 71;

// Line ends are dropped and a final newline adds no empty entry, but a blank line in the text does
// count, so the indices used below include the blank lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The redirect has to exist before the printing starts, and its text is copied out before it is
// destroyed. The cell may be null, in which case the parts of the listing that depend on it are
// left out.
std::string listing(const al::Structure_Atom_List_Type& list, int mode, const cm::Cell_Type* cell) {
  fio::Unit_Redirect out(unit);
  al::Print_Atom_List(list, mode, unit, cell);
  return out.output();
}

// The info text, moment, charge and thermal kind are left at their defaults, which is why the atom
// lines end in None.
al::Structure_Atom_List_Type one_atom() {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(1, list);
  auto& a = list.atom[0];
  a.label = "Fe1";
  a.chem_symbol = "Fe";
  a.x = {0.1f, 0.2f, 0.3f};
  a.biso = 0.5f;
  a.occ = 1.0f;
  a.mult = 4;
  return list;
}

TEST(AtomListListing, EmptyListWritesOnlyItsNotice) {
  EXPECT_EQ(listing(al::Structure_Atom_List_Type{}, 0, nullptr), "\n  => No atoms provided!\n\n");
}

TEST(AtomListListing, ShortAndLongAtomLines) {
  al::Structure_Atom_List_Type list = one_atom();
  std::vector<std::string> l = lines_of(listing(list, 0, nullptr));
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[1], "        Atoms information:");
  EXPECT_EQ(l[4], "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
  EXPECT_EQ(l[5], "    " + std::string(75, '='));
  EXPECT_EQ(l[6], "    Fe1        Fe       0.1000    0.2000    0.3000    0.5000    1.0000        4  None");

  // These three fields do not show in the short line checked above, so they are changed only for
  // the long one.
  list.atom[0].active = false;
  list.atom[0].moment = 2.5f;
  list.atom[0].charge = 3.0f;
  l = lines_of(listing(list, 1, nullptr));
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[5], "    " + std::string(102, '='));
  const std::string& line = l[6];
  ASSERT_GE(line.size(), 105u);
  // Seven fields of ten characters: the three coordinates, Biso, occupancy, moment and charge.
  EXPECT_EQ(line.substr(20, 70), "    0.1000    0.2000    0.3000    0.5000    1.0000    2.5000    3.0000");
  // The minus sign marks an inactive atom; once the atom is active again the same column is blank.
  EXPECT_EQ(line[95], '-');  // column 96
  EXPECT_EQ(line.substr(96), "        4  None");
  list.atom[0].active = true;
  EXPECT_EQ(lines_of(listing(list, 1, nullptr))[6][95], ' ');

  // Other modes: headings only.
  l = lines_of(listing(list, 2, nullptr));
  EXPECT_EQ(l.size(), 4u);
}

// Values too wide for their fields (a B of 123456.5, a coordinate of
// -12345.25, a moment of 1e9) are written whole after a blank, never as
// stars; each number of the line reads back as its value, in its order.
TEST(AtomListListing, ValuesTooWideForTheirFieldsAreWrittenWhole) {
  al::Structure_Atom_List_Type list = one_atom();
  list.atom[0].x = {-12345.25f, 0.2f, 0.3f};
  list.atom[0].biso = 123456.5f;
  list.atom[0].moment = 1.0e9f;
  // The long line has moment and charge between the occupancy and the multiplicity, hence the two
  // extra numbers in the second row.
  const std::vector<std::vector<double>> wanted = {{-12345.25, 0.2, 0.3, 123456.5, 1.0, 4},
                                                   {-12345.25, 0.2, 0.3, 123456.5, 1.0, 1.0e9, 0.0, 4}};
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const std::string line = lines_of(listing(list, mode, nullptr)).at(6);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    EXPECT_EQ(line.substr(0, 20), "    Fe1        Fe   ");
    // Reading starts after the 20 columns of label and symbol, whose characters would stop the
    // extraction of numbers.
    std::istringstream in(line.substr(20));
    for (double value : wanted[static_cast<std::size_t>(mode)]) {
      double read = 0.0;
      ASSERT_TRUE(in >> read) << line;
      // The tolerance is absolute for small values and relative for large ones: 1e-4 for 0.2, but
      // about 12 for 123456.5.
      EXPECT_NEAR(read, value, 1.0e-4 * std::max(1.0, std::abs(value))) << line;
    }
  }
}

TEST(AtomListListing, AnisotropicTableAndEllipsoid) {
  al::Structure_Atom_List_Type list = one_atom();
  // The table is left out altogether while no atom is anisotropic.
  EXPECT_EQ(listing(list, 0, nullptr).find("T_11"), std::string::npos);
  auto& a = list.atom[0];
  a.thermal_kind = "aniso";
  a.aniso_kind = "u_ij";
  a.u = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  // Without a cell: the U line and its B line only.
  std::vector<std::string> l = lines_of(listing(list, 0, nullptr));
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[9], "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  EXPECT_EQ(l[11], "    Fe1        u_ij    0.010000    0.010000    0.010000    0.000000    0.000000    0.000000");
  // B is 8 pi^2 U, so 0.01 becomes 0.789568.
  EXPECT_EQ(l[12], "               B_ij    0.789568    0.789568    0.789568    0.000000    0.000000    0.000000");

  // With a cubic cell the ellipsoid is a sphere of r.m.s. 0.1 A.
  cm::Cell_Type cell;
  cm::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const std::string text = listing(list, 0, &cell);
  // Beta is 2 pi^2 U a*^2; with a* = 1/4 this is 0.197392 / 16 = 0.012337. It needs the cell,
  // which is why the listing without one lacks this line.
  EXPECT_NE(text.find("               Beta    0.012337    0.012337    0.012337"), std::string::npos);
  EXPECT_NE(text.find("   0.10000\n"), std::string::npos);
  EXPECT_NE(text.find("               Isotropic temperature factor Uequiv(A**2):   0.0100\n"), std::string::npos);
  EXPECT_NE(text.find("               Isotropic temperature factor Bequiv(A**2):   0.7896\n"), std::string::npos);

  // A kind the table does not know: heading, no line for the atom.
  a.aniso_kind = "none";
  l = lines_of(listing(list, 0, &cell));
  EXPECT_EQ(l.size(), 11u);

  // Values too wide for their fields (B_ij and Bequiv of a U of 200) are
  // written whole after a blank, never as stars, and read back in order.
  a.aniso_kind = "u_ij";
  // Multiplying by 8 pi^2, about 78.9568, gives 15791.37, too wide for the B columns.
  a.u = {200.0f, 200.0f, 200.0f, 0, 0, 0};
  const std::string wide = listing(list, 0, &cell);
  EXPECT_EQ(wide.find("***"), std::string::npos) << wide;
  const std::vector<std::pair<std::string, std::vector<double>>> wanted = {
      {"               B_ij", {15791.37, 15791.37, 15791.37, 0, 0, 0}},
      {"               Isotropic temperature factor Bequiv(A**2):", {15791.37}}};
  for (const auto& [head, values] : wanted) {
    // The newline in front ties the heading to the start of a line, and the blank after it checks
    // that the number does not run into the text.
    const std::size_t at = wide.find("\n" + head + " ");
    ASSERT_NE(at, std::string::npos) << head << '\n' << wide;
    // Cuts out the rest of this one line, so that a missing number cannot be replaced by one from
    // the next line.
    std::istringstream in(wide.substr(at + 1 + head.size(), wide.find('\n', at + 1) - at - 1 - head.size()));
    for (double value : values) {
      double read = 0.0;
      ASSERT_TRUE(in >> read) << head;
      EXPECT_NEAR(read, value, 0.01) << head;
    }
  }
}

TEST(AtomListListing, NegativeEigenvalueIsFlagged) {
  al::Structure_Atom_List_Type list = one_atom();
  auto& a = list.atom[0];
  a.thermal_kind = "aniso";
  a.aniso_kind = "u_ij";
  // In a cubic cell the diagonal terms are the eigenvalues, so -0.02 is the negative one. Their
  // sum is 0, which gives the Uequiv of 0.0000 expected below.
  a.u = {0.01f, -0.02f, 0.01f, 0, 0, 0};
  cm::Cell_Type cell;
  cm::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const std::string text = listing(list, 0, &cell);
  EXPECT_NE(text.find("   -> Matrix U non-positive definite!"), std::string::npos);
  EXPECT_NE(text.find("Uequiv(A**2):   0.0000"), std::string::npos);
}

}  // namespace
