// Neighbour table through all operators with its update, point lists in a
// new cell and orbit labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_geometry.h"
#include "tlvr_math_general.h"

namespace geo = tlvr::geometry;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
using geo::Vec3f;

using tlvr::test_support::group_of;

namespace {

// The cell edge is 3.0 and the cutoff 3.1, so only the six images one cell away along an axis are
// found; the next ones, across a face diagonal, lie at 3 * sqrt(2) = 4.24.
TEST(NeighbourTableBuild, OneAtomInAPrimitiveCubicCell) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({3, 3, 3}, {90, 90, 90}, cell);
  const cs::Group_Symmetry_Type g = group_of("P 1");
  al::Structure_Atom_List_Type atoms;
  al::Allocate_Atom_List(1, atoms);
  atoms.atom[0].x = {0.1f, 0.2f, 0.3f};
  // The capacity given to the allocation has to be the one handed on to the build, so the same
  // variable goes through both calls.
  int capacity = 0;
  geo::Allocate_Neighbour_Table(atoms, 1, 3.1f, capacity);
  geo::Build_Neighbour_Table(capacity, 3.1f, cell, g, atoms);
  ASSERT_EQ(geo::Neighbour_Table.neighbour_count[0], 6);
  // Slots follow the translations with the first axis running slowest: -1 on x comes first, then
  // the shifts with x = 0, then +1 on x. A change of loop order in the build would break this
  // list.
  const Vec3f order[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int s = 1; s <= 6; ++s) {
    EXPECT_EQ(geo::neighbour_translation(s, 1), order[s - 1]);
    EXPECT_EQ(geo::neighbour_operator(s, 1), 1);
    EXPECT_NEAR(geo::neighbour_distance(s, 1), 3.0f, 1e-5f);
  }
}

// Takes a 1-based atom number and reads the shared Neighbour_Table, so the result describes
// whichever search ran last. Sorting by neighbour and then by distance removes the slot order,
// which may differ between two ways of filling the table.
std::vector<std::pair<int, float>> sorted_slots(int i) {
  std::vector<std::pair<int, float>> r;
  for (int s = 1; s <= geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)]; ++s)
    r.emplace_back(geo::neighbour_atom(s, i), geo::neighbour_distance(s, i));
  std::sort(r.begin(), r.end());
  return r;
}

TEST(NeighbourTableBuild, UpdateAfterAMoveEqualsARebuild) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.1f, 7.3f, 6.2f}, {90, 104.5f, 90}, cell);
  const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
  al::Structure_Atom_List_Type atoms;
  al::Allocate_Atom_List(3, atoms);
  atoms.atom[0].x = {0.11f, 0.23f, 0.37f};
  atoms.atom[1].x = {0.71f, 0.05f, 0.88f};
  atoms.atom[2].x = {0.0f, 0.5f, 0.5f};
  int capacity = 0;
  geo::Allocate_Neighbour_Table(atoms, g.Multiplicity, 3.4f, capacity);
  geo::Build_Neighbour_Table(capacity, 3.4f, cell, g, atoms);
  // Build agrees with the listing search.
  std::vector<std::vector<std::pair<int, float>>> built;
  // The slots are copied out now because the listing search below fills the same global table.
  for (int i = 1; i <= 3; ++i) built.push_back(sorted_slots(i));
  geo::Print_Distances_List(3.4f, 0.0f, cell, g, atoms);
  for (int i = 1; i <= 3; ++i) {
    const auto listed = sorted_slots(i);
    ASSERT_EQ(listed.size(), built[static_cast<std::size_t>(i - 1)].size());
    for (std::size_t n = 0; n < listed.size(); ++n)
      EXPECT_NEAR(listed[n].second, built[static_cast<std::size_t>(i - 1)][n].second, 1e-5f);
  }
  // The table now holds the result of the listing, so it is built again to let the update start
  // from the state it is meant to follow.
  geo::Build_Neighbour_Table(capacity, 3.4f, cell, g, atoms);
  // Index 1 in the vector is atom 2 in the table's 1-based numbering, hence the 2 passed to the
  // update. The move has to come before that call.
  atoms.atom[1].x = {0.31f, 0.15f, 0.48f};
  geo::Update_Neighbour_Table(2, capacity, 3.4f, cell, g, atoms);
  std::vector<std::vector<std::pair<int, float>>> updated;
  // The updated slots are saved before the full rebuild overwrites them; the rebuild is then the
  // reference.
  for (int i = 1; i <= 3; ++i) updated.push_back(sorted_slots(i));
  geo::Build_Neighbour_Table(capacity, 3.4f, cell, g, atoms);
  for (int i = 1; i <= 3; ++i) {
    const auto rebuilt = sorted_slots(i);
    ASSERT_EQ(rebuilt.size(), updated[static_cast<std::size_t>(i - 1)].size()) << i;
    for (std::size_t n = 0; n < rebuilt.size(); ++n) {
      EXPECT_EQ(rebuilt[n].first, updated[static_cast<std::size_t>(i - 1)][n].first);
      EXPECT_NEAR(rebuilt[n].second, updated[static_cast<std::size_t>(i - 1)][n].second, 1e-5f);
    }
  }
}

// Allocation only provides the room, so count is set here by hand after labels and coordinates are
// filled in.
geo::Named_Points_Type points_of(const std::vector<std::pair<const char*, Vec3f>>& pts) {
  geo::Named_Points_Type list;
  int status = 0;
  geo::Allocate_Named_Points(static_cast<int>(pts.size()), list, status);
  for (std::size_t n = 0; n < pts.size(); ++n) {
    list.label[n] = pts[n].first;
    list.x[n] = pts[n].second;
  }
  list.count = static_cast<int>(pts.size());
  return list;
}

TEST(PointsInNewCell, IdentityDoubledAxisAndSingularMatrix) {
  const geo::Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Reduced into the cell, A goes from (1.25, 0.5, -0.25) to (0.25, 0.5, 0.75), which is exactly
  // B, so the duplicate is dropped and the first label stays.
  geo::Named_Points_Type source = points_of({{"A", {1.25f, 0.5f, -0.25f}}, {"B", {0.25f, 0.5f, 0.75f}}});
  geo::Named_Points_Type target;
  int status = -1;
  geo::Get_Points_In_New_Cell(identity, {0, 0, 0}, source, target, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(target.count, 1);  // B is A one cell away
  EXPECT_EQ(target.label[0], "A_1");
  EXPECT_EQ(target.x[0], (Vec3f{0.25f, 0.5f, 0.75f}));

  // Doubling c halves z and adds a second copy half a cell up: 0.3 gives 0.3 / 2 = 0.15 and (0.3 +
  // 1) / 2 = 0.65.
  const geo::Mat3f doubled{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
  source = points_of({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {0.5f, 0.5f, 0.5f}}});
  geo::Get_Points_In_New_Cell(doubled, {0, 0, 0}, source, target, status);
  ASSERT_EQ(target.count, 4);
  // The number after the underscore counts through the whole target list and does not restart for
  // each source point, so B begins at 3.
  EXPECT_EQ(target.label, (std::vector<std::string>{"A_1", "A_2", "B_3", "B_4"}));
  EXPECT_NEAR(target.x[0][2], 0.15f, 1e-6f);
  EXPECT_NEAR(target.x[1][2], 0.65f, 1e-6f);

  // A 5 x 5 x 5 supercell of one point: 125 points, the target grows.
  const geo::Mat3f big{{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}};
  source = points_of({{"P", {0.1f, 0.1f, 0.1f}}});
  geo::Named_Points_Type small;
  geo::Get_Points_In_New_Cell(big, {0, 0, 0}, source, small, status);
  ASSERT_EQ(small.count, 125);
  EXPECT_EQ(small.label[9], "P_10");
  EXPECT_EQ(small.label[124], "P_125");

  const geo::Mat3f singular{{{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}};
  // The odd count is a marker: if it survives the call, a singular matrix has left the target as
  // it was.
  target.count = 77;
  geo::Get_Points_In_New_Cell(singular, {0, 0, 0}, source, target, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(target.count, 77);
}

TEST(PointOrbits, FlagsNumberTheOrbits) {
  const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
  std::vector<std::pair<const char*, Vec3f>> pts;
  // The first point is in a general position and has four different images. The origin is an
  // inversion centre, so its four images are two points listed twice; the repeated points must
  // still share one flag.
  for (const Vec3f x0 : {Vec3f{0.1f, 0.2f, 0.3f}, Vec3f{0.0f, 0.0f, 0.0f}})
    for (int j = 0; j < g.Multiplicity; ++j)
      pts.push_back({"X", tlvr::math_general::modulo_lat(cs::applyso(g.SymOp[static_cast<std::size_t>(j)], x0))});
  geo::Named_Points_Type list = points_of(pts);
  geo::Label_Point_Orbits(g, list);
  // Flags start at 1 and follow the order in which the orbits first appear in the list.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(list.flag[static_cast<std::size_t>(n)], 1);
  for (int n = 4; n < 8; ++n) EXPECT_EQ(list.flag[static_cast<std::size_t>(n)], 2);
}

}  // namespace
