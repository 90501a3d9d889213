// Neighbour table and distance listing: rock salt, a primitive cubic atom,
// low-symmetry and oblique cells against an independent brute-force search,
// the capacity error and the listing switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "crystal_cells.h"
#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"

namespace geo = tlvr::geometry;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
namespace fio = tlvr::fortran_io;
using geo::Vec3f;

using crystal_cells::make_cell;

using tlvr::test_support::group_of;

namespace {

// Both Unit_Redirect and the listing calls take this number, which is how a test gets the printed
// text back through out.output().
constexpr int unit = 72;

// An atom as the tests write it down: x is in fractions of the cell edges, and label is a borrowed
// pointer, here to string literals.
struct Site {
  const char* label;
  Vec3f x;
};

// Builds the atom list that the geometry calls and brute_force share. The vector is indexed from 0
// here, while the neighbour table and brute_force number the same atoms from 1.
al::Structure_Atom_List_Type atoms_of(const std::vector<Site>& sites) {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(static_cast<int>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    list.atom[i].label = sites[i].label;
    list.atom[i].x = sites[i].x;
  }
  return list;
}

// Sorted (neighbour atom, distance) pairs of atom i in the table.
std::vector<std::pair<int, float>> table_neighbours(int i) {
  // The result comes from the global table, so it describes the latest Print_Distances_List call
  // and must be read before the next one. The accessors take s and i from 1, but neighbour_count
  // is a plain array from 0, hence i - 1.
  std::vector<std::pair<int, float>> r;
  for (int s = 1; s <= geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)]; ++s)
    r.emplace_back(geo::neighbour_atom(s, i), geo::neighbour_distance(s, i));
  // The two searches find neighbours in different orders. Sorting by atom and then distance makes
  // the lists comparable element by element, and equal pairs stay, so multiplicity is compared
  // too.
  std::sort(r.begin(), r.end());
  return r;
}

// Independent search: every operator of the general position, every shift
// in a generous box, images told apart by their Cartesian positions.
std::vector<std::pair<int, float>> brute_force(int i, float dmax, const cm::Cell_Type& cell,
                                               const cs::Group_Symmetry_Type& g,
                                               const al::Structure_Atom_List_Type& atoms, int box) {
  // The central atom is taken as given, without symmetry; i counts from 1.
  const Vec3f xo = atoms.atom[static_cast<std::size_t>(i - 1)].x;
  std::vector<std::pair<int, float>> r;
  for (int k = 1; k <= atoms.natoms; ++k) {
    // Starts afresh for each atom k. Images of one atom that several operators put on the same
    // spot count once, whereas two different atoms sharing a spot would both count.
    std::vector<Vec3f> seen;
    for (int j = 0; j < g.Multiplicity; ++j) {
      const Vec3f y = cs::applyso(g.SymOp[static_cast<std::size_t>(j)], atoms.atom[static_cast<std::size_t>(k - 1)].x);
      for (int a = -box; a <= box; ++a)
        for (int b = -box; b <= box; ++b)
          for (int c = -box; c <= box; ++c) {
            // y is not folded into the cell, so the box has to cover both the operator's own
            // translation and the shifts that dmax calls for.
            const Vec3f d{y[0] + a - xo[0], y[1] + b - xo[1], y[2] + c - xo[2]};
            // Fractional differences are no lengths in an oblique cell, so d is turned into the
            // Cartesian vector e before measuring or comparing.
            Vec3f e{};
            for (int m = 0; m < 3; ++m)
              for (int n = 0; n < 3; ++n) e[m] += cell.Cr_Orth_cel[m][n] * d[n];
            const float dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            // The lower bound drops the central atom itself, found at distance 0 by the identity
            // with no shift. A neighbour at exactly dmax is kept.
            if (dist < 0.001f || dist > dmax) continue;
            bool again = false;
            // Two operators can reach the same image with slightly different rounding, so
            // positions are matched within a tolerance and not by equality.
            for (const Vec3f& p : seen)
              if (std::fabs(p[0] - e[0]) + std::fabs(p[1] - e[1]) + std::fabs(p[2] - e[2]) < 1e-3f) again = true;
            if (again) continue;
            seen.push_back(e);
            r.emplace_back(k, dist);
          }
    }
  }
  std::sort(r.begin(), r.end());
  return r;
}

// Compares two sorted neighbour lists; what names the case in failure messages. The fatal size
// check returns from this helper before the loop could index past the shorter list, and the
// calling test goes on with its next atom.
void expect_same_neighbours(const std::vector<std::pair<int, float>>& got,
                            const std::vector<std::pair<int, float>>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t n = 0; n < got.size(); ++n) {
    EXPECT_EQ(got[n].first, want[n].first) << what << " neighbour " << n;
    EXPECT_NEAR(got[n].second, want[n].second, 1e-4f) << what << " neighbour " << n;
  }
}

TEST(GeometryDistances, RockSaltHasSixNeighboursAtRightAngles) {
  const cm::Cell_Type cell = make_cell({5.64f, 5.64f, 5.64f}, {90, 90, 90});
  const cs::Group_Symmetry_Type g = group_of("F m -3 m");
  // Through the F centring, Cl at the cell centre is equivalent to (1/2, 0, 0), so the contact is
  // 5.64 / 2 = 2.82. The next shell, 5.64 / sqrt(2) = 3.99, lies outside the cutoff of 3.0.
  const al::Structure_Atom_List_Type atoms = atoms_of({{"Na", {0, 0, 0}}, {"Cl", {0.5f, 0.5f, 0.5f}}});
  std::string text;
  {
    // The redirection lives only in this block, so the text is copied out before the closing brace
    // destroys it.
    fio::Unit_Redirect out(unit);
    geo::Print_Distances_List(3.0f, 3.0f, cell, g, atoms, unit);
    text = out.output();
  }
  ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)], 6);
    for (int s = 1; s <= 6; ++s) {
      // 3 - i swaps 1 and 2: Na sees only Cl, and Cl only Na.
      EXPECT_EQ(geo::neighbour_atom(s, i), 3 - i);
      EXPECT_NEAR(geo::neighbour_distance(s, i), 2.820f, 1e-4f);
    }
  }
  // The angles at the central atom: 12 of 90 and 3 of 180 degrees for each atom.
  int right = 0, straight = 0, other = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Angle lines open with four blanks and a parenthesis. Distance lines also contain ")-(" but
    // begin with numbers, so the prefix test rejects them.
    if (line.rfind("    (", 0) != 0 || line.find(")-(") == std::string::npos) continue;
    // The angle fills the last eight characters, and stof skips the leading blanks of a shorter
    // value.
    const float angle = std::stof(line.substr(line.size() - 8));
    // First of the three lines: the angle at the central atom, between its neighbours.
    if (std::fabs(angle - 90.0f) < 1e-3f) ++right;
    else if (std::fabs(angle - 180.0f) < 1e-3f) ++straight;
    else if (std::fabs(angle - 45.0f) > 1e-3f && std::fabs(angle) > 1e-3f) ++other;
  }
  // Angles at the outer atoms are expected as well: 45 degrees where the central angle is 90, and
  // 0 where it is 180. Anything else lands in other.
  EXPECT_EQ(other, 0);
  // Six neighbours make 15 pairs, 3 of them opposite and 12 at right angles, and there are two
  // central atoms.
  EXPECT_GE(right, 2 * 12);
  EXPECT_GE(straight, 2 * 3);
  EXPECT_NE(text.find("    Distances less than  3.0000  to atom: Na     0.0000  0.0000  0.0000"), std::string::npos);
  EXPECT_NE(text.find("   -  Angles around atom: Cl     0.5000  0.5000  0.5000"), std::string::npos);
  EXPECT_NE(text.find(" => Symmetry operators combined with inversion centre:"), std::string::npos);
}

// Two neighbours 0.0115 degrees off a straight line through the central
// atom (O1 along x, O2 across the cell 0.0004 A off the line): both listings
// give the angles of the vectors, where the law of cosines on the three
// distances, 2, 2 and 4 in single precision, makes them 180, 0 and 0.
TEST(GeometryDistances, NearlyStraightAnglesKeepTheirDigits) {
  const cm::Cell_Type cell = make_cell({8, 8, 8}, {90, 90, 90});
  const cs::Group_Symmetry_Type g = group_of("P 1");
  // O2 at 0.75 is met as its image at -0.25, so both bonds are 2 A long. The offset is 0.00005 * 8
  // = 0.0004 A, and atan(0.0004 / 2) = 0.01146 degrees, which leaves 179.98854 at M.
  const al::Structure_Atom_List_Type atoms =
      atoms_of({{"M", {0, 0, 0}}, {"O1", {0.25f, 0, 0}}, {"O2", {0.75f, 0.00005f, 0}}});
  for (const bool with_sigmas : {false, true}) {
    std::string text;
    {
      fio::Unit_Redirect out(unit);
      if (with_sigmas)
        geo::Distances_Angles_With_Sigmas(2.5f, 2.5f, cell, g, atoms, unit);
      else
        geo::Print_Distances_List(2.5f, 2.5f, cell, g, atoms, unit);
      text = out.output();
    }
    ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
    EXPECT_NE(text.find(with_sigmas ? "( O1  )-(  M  )-( O2  ): 179.98854" : "(O1   )-(M    )-(O2   ): 179.989"),
              std::string::npos)
        << with_sigmas << "\n" << text;
    // The triangle has two equal sides, so the missing 0.01146 degrees is split evenly between O1
    // and O2, giving 0.00573 at each.
    EXPECT_NE(text.find(with_sigmas ? "(  M  )-( O2  )-( O1  ): 0.00573" : "(M    )-(O2   )-(O1   ):   0.006"),
              std::string::npos)
        << with_sigmas << "\n" << text;
    EXPECT_EQ(text.find("180.0"), std::string::npos) << with_sigmas << "\n" << text;
  }
}

TEST(GeometryDistances, OneAtomInAPrimitiveCubicCell) {
  const cm::Cell_Type cell = make_cell({3, 3, 3}, {90, 90, 90});
  const cs::Group_Symmetry_Type g = group_of("P 1");
  const al::Structure_Atom_List_Type atoms = atoms_of({{"A", {0.1f, 0.2f, 0.3f}}});
  std::string text;
  {
    fio::Unit_Redirect out(unit);
    // The cutoff of 3.1 takes in the cell edge, 3, but not the face diagonal, 4.24, which leaves
    // six neighbours. The second cutoff of 0 suppresses the angles.
    geo::Print_Distances_List(3.1f, 0.0f, cell, g, atoms, unit);
    text = out.output();
  }
  EXPECT_EQ(geo::Neighbour_Table.capacity, 465);
  ASSERT_EQ(geo::Neighbour_Table.neighbour_count[0], 6);
  // The order of the table itself is checked here, without sorting: translations rise with the
  // first index slowest and the third fastest.
  const Vec3f order[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int s = 1; s <= 6; ++s) {
    EXPECT_EQ(geo::neighbour_translation(s, 1), order[s - 1]) << s;
    EXPECT_NEAR(geo::neighbour_distance(s, 1), 3.0f, 1e-5f);
  }
  EXPECT_EQ(text.find("Angles around"), std::string::npos);
  // The first distance line, column by column.
  const std::string first = "    1   1   1  (A    )-(A    ):   3.0000    -0.9000  0.2000  0.3000  (-1,0,0)";
  // The printed position belongs to the neighbour image: x = 0.1 - 1 = -0.9 for the translation
  // (-1,0,0).
  const std::size_t at = text.find(first);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  // The operator symbol starts at column 84 counted from 0. Its five characters end at 88, and
  // only blanks may follow.
  EXPECT_EQ(line.substr(84, 6), "x,y,z ");
  EXPECT_EQ(line.find_last_not_of(' '), 88u);
}

TEST(GeometryDistances, LowSymmetryAndObliqueCellsAgreeWithABruteForceSearch) {
  struct Case {
    const char* group;
    Vec3f lengths, angles;
    float dmax;
    std::vector<Site> sites;
  };
  // Some atoms sit on special positions: O2 of the first case on an inversion centre and O of the
  // second on a twofold axis. There several operators give the same image, which must be counted
  // once.
  const std::vector<Case> cases = {
      {"P 1 21/c 1", {5.1f, 7.3f, 6.2f}, {90, 104.5f, 90}, 3.6f,
       {{"Fe1", {0.11f, 0.23f, 0.37f}}, {"O1", {0.71f, 0.05f, 0.88f}}, {"O2", {0.0f, 0.5f, 0.5f}}}},
      {"C 1 2/c 1", {9.2f, 8.4f, 5.3f}, {90, 110, 90}, 3.2f, {{"Si", {0.3f, 0.09f, 0.27f}}, {"O", {0.0f, 0.2f, 0.25f}}}},
      // Strongly oblique triclinic cell: images beyond the neighbouring cells.
      {"P -1", {4.0f, 4.5f, 5.0f}, {35, 40, 45}, 4.0f, {{"A", {0.2f, 0.3f, 0.4f}}, {"B", {0.8f, 0.1f, 0.6f}}}},
      {"P 1", {3.0f, 3.2f, 3.4f}, {30, 32, 34}, 5.0f, {{"X", {0.9f, 0.95f, 0.05f}}}},
  };
  for (const Case& c : cases) {
    const cm::Cell_Type cell = make_cell(c.lengths, c.angles);
    const cs::Group_Symmetry_Type g = group_of(c.group);
    const al::Structure_Atom_List_Type atoms = atoms_of(c.sites);
    geo::Print_Distances_List(c.dmax, 0.0f, cell, g, atoms);
    ASSERT_FALSE(geo::err_geometry) << c.group << geo::err_geometry_text;
    // A box of 8 tries 17 * 17 * 17 = 4913 shifts per operator, enough to reach far beyond the
    // adjacent cells in the oblique cases.
    for (int i = 1; i <= atoms.natoms; ++i)
      expect_same_neighbours(table_neighbours(i), brute_force(i, c.dmax, cell, g, atoms, 8),
                             std::string(c.group) + " atom " + std::to_string(i));
  }
}

TEST(GeometryDistances, ListingOffKeepsTheSameTable) {
  const cm::Cell_Type cell = make_cell({5.1f, 7.3f, 6.2f}, {90, 104.5f, 90});
  const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
  const al::Structure_Atom_List_Type atoms = atoms_of({{"Fe1", {0.11f, 0.23f, 0.37f}}, {"O1", {0.71f, 0.05f, 0.88f}}});
  {
    fio::Unit_Redirect out(unit);
    geo::Print_Distances_List(4.0f, 2.5f, cell, g, atoms, unit);
    EXPECT_FALSE(out.output().empty());
  }
  // A copy by value, because the next call overwrites the global table.
  const geo::Neighbour_Table_Type printed = geo::Neighbour_Table;
  geo::Print_Distances_List(4.0f, 2.5f, cell, g, atoms, 0);
  // Exact equality, even for the distances: switching the listing off with unit 0 must not change
  // the computation at all.
  EXPECT_EQ(geo::Neighbour_Table.neighbour_count, printed.neighbour_count);
  EXPECT_EQ(geo::Neighbour_Table.neighbour_atom, printed.neighbour_atom);
  EXPECT_EQ(geo::Neighbour_Table.neighbour_distance, printed.neighbour_distance);
  EXPECT_EQ(geo::Neighbour_Table.neighbour_translation, printed.neighbour_translation);
}

TEST(GeometryDistances, CoincidingNeighboursAreListedWithoutAngles) {
  // Two atoms of a disordered site on one spot: no division by zero.
  const cm::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
  const cs::Group_Symmetry_Type g = group_of("P 1");
  const al::Structure_Atom_List_Type atoms =
      atoms_of({{"C", {0, 0, 0}}, {"Fe", {0.5f, 0, 0}}, {"Mn", {0.5f, 0, 0}}});
  std::string text;
  {
    fio::Unit_Redirect out(unit);
    geo::Print_Distances_List(2.1f, 2.1f, cell, g, atoms, unit);
    text = out.output();
  }
  EXPECT_EQ(geo::Neighbour_Table.neighbour_count[0], 4);  // Fe and Mn on both sides
  // Besides the two spellings of not-a-number, the text is searched for asterisks, with which
  // Fortran formats fill a field too narrow for its value.
  EXPECT_EQ(text.find("NaN"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("****"), std::string::npos);
}

TEST(GeometryDistances, TooManyNeighboursIsAnError) {
  // The cutoff of 2.0 spans four cell edges of 0.5, and 256 lattice points other than the origin
  // lie within it, more than the 125 places of a row.
  const cm::Cell_Type cell = make_cell({0.5f, 0.5f, 0.5f}, {90, 90, 90});
  const cs::Group_Symmetry_Type g = group_of("P 1");
  const al::Structure_Atom_List_Type atoms = atoms_of({{"H1", {0, 0, 0}}});
  geo::Print_Distances_List(2.0f, 0.0f, cell, g, atoms);
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_EQ(geo::err_geometry_text, " => Too many distances around atom: H1");
  EXPECT_EQ(geo::Neighbour_Table.capacity, 125);
  // After the overflow the atom reports no neighbours instead of a truncated list, while its row
  // keeps the full allocated size.
  EXPECT_EQ(geo::Neighbour_Table.neighbour_count[0], 0);
  EXPECT_EQ(geo::Neighbour_Table.neighbour_atom[0].size(), 125u);
  // The error flag is global, so it is cleared here to keep it from reaching later tests.
  geo::init_err_geometry();
}

TEST(GeometryDistances, EmptyListAndRelease) {
  const cm::Cell_Type cell = make_cell({3, 3, 3}, {90, 90, 90});
  const cs::Group_Symmetry_Type g = group_of("P 1");
  geo::Print_Distances_List(3.0f, 3.0f, cell, g, al::Structure_Atom_List_Type{});
  EXPECT_FALSE(geo::err_geometry);
  EXPECT_EQ(geo::Neighbour_Table.atom_count, 0);
  // With no atoms in the table, the accessor answers 0 for an entry that does not exist.
  EXPECT_EQ(geo::neighbour_atom(1, 1), 0);
  geo::Free_Neighbour_Table();
  EXPECT_EQ(geo::Neighbour_Table.capacity, 0);
}

}  // namespace
