// Distances of a whole cell with the contact matrix and distinct distances,
// and the operator-by-operator listing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

using tlvr::test_support::group_of;

namespace {

// Redirect and print call must name the same unit, or the captured text would not hold the
// listing.
constexpr int unit = 79;

// With an edge of 3 and a radius of 3.1, only the six face neighbours at 3.0 are in range; the
// next shell lies at 3·√2 ≈ 4.24.
TEST(CellDistances, OneAtomOfAPrimitiveCubicCell) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({3, 3, 3}, {90, 90, 90}, cell);
  const cs::Group_Symmetry_Type g = group_of("P 1");
  struct Case {
    const char* label;
    int distinct;
  };
  // The label alone decides how many distances count as distinct: "O1_1" folds the six equal
  // contacts into one pair labelled "O1  O1  ", while plain "O1" keeps all six.
  for (const Case c : {Case{"O1_1", 1}, Case{"O1", 6}}) {
    al::Cell_Contents_Type record;
    al::Allocate_Cell_Contents(1, 1, 3.1f, record);
    record.labels[0] = c.label;
    record.xyz[0] = {0.1f, 0.2f, 0.3f};
    std::string text;
    {
      fio::Unit_Redirect out(unit);
      geo::P1_dist(3.1f, cell, g, record, unit);
      // The text is taken while the redirect is still in scope.
      text = out.output();
    }
    ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
    // ASSERT rather than EXPECT, because the loop below reads six entries of the neighbour arrays.
    ASSERT_EQ(record.neighbour_count[0], 6) << c.label;
    // Shifts ascend by x, then y, then z, so the check fixes the order of the contacts as well as
    // the set.
    const Vec3f order[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (int s = 0; s < 6; ++s) {
      EXPECT_EQ(record.neighbour_shift[0][static_cast<std::size_t>(s)], order[s]);
      EXPECT_NEAR(record.neighbour_distance[0][static_cast<std::size_t>(s)], 3.0f, 1e-5f);
      // Neighbour indices count from 1, although the arrays holding them are indexed from 0.
      EXPECT_EQ(record.neighbour_index[0][static_cast<std::size_t>(s)], 1);
    }
    EXPECT_EQ(record.distinct_count, c.distinct) << c.label;
    if (c.distinct == 1) {
      EXPECT_EQ(record.pair_labels[0], "O1  O1  ");
    }
    EXPECT_NE(text.find(" Neighbouring matrix\n -------------------\n\n       1\n\n  1    6\n"), std::string::npos)
        << text;
    // The label is padded to six columns: "O1_1" gets two blanks, "O1" four.
    EXPECT_NE(text.find("    1   1   (" + std::string(c.label) + std::string(6 - std::string(c.label).size(), ' ') +
                        ")-("),
              std::string::npos);
  }
}

TEST(CellDistances, TooManyContactsIsAnError) {
  cm::Cell_Type cell;
  // A radius of 2.0 around a cell of volume 0.216 takes in roughly 155 lattice points, which
  // overflows the contact list.
  cm::set_crystal_cell({0.6f, 0.6f, 0.6f}, {90, 90, 90}, cell);
  const cs::Group_Symmetry_Type g = group_of("P 1");
  al::Cell_Contents_Type record;
  al::Allocate_Cell_Contents(1, 1, 2.0f, record);
  record.labels[0] = "H_1";
  geo::P1_dist(2.0f, cell, g, record);
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_EQ(geo::err_geometry_text, "Too many connected atoms! in sub. P1_dist");
  EXPECT_EQ(record.neighbour_count[0], 0);
  // The error flag is shared state of the geometry code; left set, it would fail a later test that
  // asserts it is clear.
  geo::init_err_geometry();
}

TEST(CellDistances, OperatorListingMatchesTheNeighbourSearch) {
  struct Case {
    const char* group;
    const char* first_line;  // the first line of the operator listing
  };
  // P m m m has four operators without the inversion, so the combined ones start at 5; P -3 has
  // three, so they start at 4.
  for (const Case c : {Case{"P m m m", " => SYMM( 5): -x,-y,-z"}, Case{"P -3", ""}}) {
    const cs::Group_Symmetry_Type g = group_of(c.group);
    cm::Cell_Type cell;
    cm::set_crystal_cell({4.1f, 4.1f, 5.3f}, {90, 90, g.Hexagonal_Axes ? 120.0f : 90.0f}, cell);
    al::Structure_Atom_List_Type atoms;
    al::Allocate_Atom_List(2, atoms);
    atoms.atom[0].label = "A";
    atoms.atom[0].x = {0.1f, 0.2f, 0.3f};
    atoms.atom[1].label = "B";
    atoms.atom[1].x = {0.4f, 0.1f, 0.8f};
    std::string text;
    {
      fio::Unit_Redirect out(unit);
      geo::Print_Distances_Operators(unit, 3.5f, cell, g, atoms);
      text = out.output();
    }
    // Fills Neighbour_Table with the same radius, cell and atoms, so it has to run before the
    // counts are compared.
    geo::Print_Distances_List(3.5f, 0.0f, cell, g, atoms);
    int listed = 0;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
      if (line.find(")-(") != std::string::npos) ++listed;
    }
    EXPECT_EQ(listed, geo::Neighbour_Table.neighbour_count[0] + geo::Neighbour_Table.neighbour_count[1]) << c.group;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " => Symmetry operators combined with inversion centre:");
    if (*c.first_line != '\0') {
      EXPECT_EQ(lines[1].rfind(c.first_line, 0), 0u) << lines[1];
      // Two operators share a line, the second starting at column 35.
      EXPECT_EQ(lines[1].substr(35, 9), " => SYMM(");
    } else {
      // Three reduced operators: the fourth stands alone in the right half.
      EXPECT_EQ(lines[1].substr(0, 35), std::string(35, ' '));
      EXPECT_EQ(lines[1].substr(35, 12), " => SYMM( 4)");
    }
  }
}

}  // namespace
