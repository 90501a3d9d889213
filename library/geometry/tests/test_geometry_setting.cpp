// Change of setting of a structure: identity, supercells with split orbits,
// the two matrix conventions, failures and the debug listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_string_utilities.h"

namespace geo = tlvr::geometry;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
namespace fs = std::filesystem;
using geo::Mat3f;
using geo::Vec3f;

using tlvr::test_support::group_of;

namespace {

// Builds the symmetry images that Change_Setting_SG takes as input. The cell is fixed, with only
// beta off 90, so it suits both groups used in this file, P 1 and P 1 21/c 1.
al::Site_Images_Set_Type images_of(const cs::Group_Symmetry_Type& g, const std::vector<std::pair<const char*, Vec3f>>& sites) {
  al::Structure_Atom_List_Type atoms;
  al::Allocate_Atom_List(static_cast<int>(sites.size()), atoms);
  for (std::size_t n = 0; n < sites.size(); ++n) {
    atoms.atom[n].label = sites[n].first;
    atoms.atom[n].x = sites[n].second;
  }
  cm::Cell_Type cell;
  cm::set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell);
  al::Site_Images_Set_Type images;
  al::Build_Site_Images(g, cell, atoms, images);
  return images;
}

const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(ChangeOfSetting, IdentityGivesBackTheAtoms) {
  const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
  // The label suffix "_3" and the x of 1.1 are there to be undone: the atom comes back as Fe1 with
  // x = 0.1.
  const al::Site_Images_Set_Type images = images_of(g, {{"Fe1_3", {1.1f, 0.2f, 0.3f}}, {"O1", {0, 0, 0}}});
  al::Structure_Atom_List_Type list;
  geo::init_err_geometry();
  geo::Change_Setting_SG(g, images, identity, {0, 0, 0}, list);
  ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
  ASSERT_EQ(list.natoms, 2);
  EXPECT_EQ(list.atom[0].label, "Fe1");
  EXPECT_NEAR(list.atom[0].x[0], 0.1f, 1e-6f);
  // Fe1 is in a general position, with all four images different. O1 sits on an inversion centre
  // with two, and its occupancy is the ratio 2 / 4 = 0.5.
  EXPECT_EQ(list.atom[0].mult, 4);
  EXPECT_EQ(list.atom[0].occ, 1.0f);
  EXPECT_EQ(list.atom[1].label, "O1");
  EXPECT_EQ(list.atom[1].mult, 2);
  EXPECT_EQ(list.atom[1].occ, 0.5f);
}

// In P 1 no operator links the copies of an atom in a larger cell, so each becomes an atom of its
// own with multiplicity 1. The first keeps the plain label and the next ones add a, b and so on.
TEST(ChangeOfSetting, SupercellsSplitOrbitsIntoLetteredAtoms) {
  const cs::Group_Symmetry_Type p1 = group_of("P 1");
  const al::Site_Images_Set_Type images = images_of(p1, {{"Fe1_1", {0.1f, 0.2f, 0.3f}}});
  struct Case {
    Mat3f trans;
    std::vector<std::string> labels;
    std::vector<float> z;
  };
  // The new z is (0.3 + n) divided by the factor: 0.15 and 0.65 for two cells, 0.1, 0.4333 and
  // 0.7667 for three.
  const Case cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, {"Fe1", "Fe1a"}, {0.15f, 0.65f}},
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 3}}}, {"Fe1", "Fe1a", "Fe1b"}, {0.1f, 0.4333333f, 0.7666667f}},
  };
  for (const Case& c : cases) {
    al::Structure_Atom_List_Type list;
    geo::Change_Setting_SG(p1, images, c.trans, {0, 0, 0}, list);
    ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
    ASSERT_EQ(list.natoms, static_cast<int>(c.labels.size()));
    for (std::size_t n = 0; n < c.labels.size(); ++n) {
      EXPECT_EQ(list.atom[n].label, c.labels[n]);
      EXPECT_NEAR(list.atom[n].x[2], c.z[n], 1e-5f);
      EXPECT_EQ(list.atom[n].mult, 1);
    }
  }
  // 27 extra orbits: the letters start again.
  al::Structure_Atom_List_Type list;
  // Atom 0 has no letter and atom n takes the n-th one, so index 26 ends the alphabet with z and
  // index 27 is back at a. Labels are therefore no longer unique in this list.
  geo::Change_Setting_SG(p1, images, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 28}}}, {0, 0, 0}, list);
  ASSERT_EQ(list.natoms, 28);
  EXPECT_EQ(list.atom[26].label, "Fe1z");
  EXPECT_EQ(list.atom[27].label, "Fe1a");
}

TEST(ChangeOfSetting, BothConventionsOfTheMatrix) {
  const cs::Group_Symmetry_Type p1 = group_of("P 1");
  const al::Site_Images_Set_Type images = images_of(p1, {{"A", {0.1f, 0.2f, 0.3f}}});
  // By default the rows of the matrix are the new axes. With "IT" the columns are, so the
  // transpose must lead to the same atoms.
  const Mat3f t{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  Mat3f tt{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tt[i][j] = t[j][i];
  al::Structure_Atom_List_Type rows, columns, mixed;
  geo::Change_Setting_SG(p1, images, t, {0, 0, 0}, rows);
  geo::Change_Setting_SG(p1, images, tt, {0, 0, 0}, columns, "IT");
  // Any other text counts as the default, and the case of the letters matters. Read by rows, the
  // transpose means a' = a and b' = a + b, which gives x' = x - y and y' = y.
  geo::Change_Setting_SG(p1, images, tt, {0, 0, 0}, mixed, "It");
  ASSERT_EQ(rows.natoms, 1);
  ASSERT_EQ(columns.natoms, 1);
  EXPECT_EQ(rows.atom[0].x, columns.atom[0].x);
  // New axes a' = a + b, b' = b: x' = x, y' = y - x.
  EXPECT_NEAR(rows.atom[0].x[0], 0.1f, 1e-6f);
  EXPECT_NEAR(rows.atom[0].x[1], 0.1f, 1e-6f);
  EXPECT_NE(mixed.atom[0].x, rows.atom[0].x);  // "It" is not the other convention
}

TEST(ChangeOfSetting, FailuresLeaveTheListEmpty) {
  const cs::Group_Symmetry_Type p1 = group_of("P 1");
  const al::Site_Images_Set_Type images = images_of(p1, {{"A", {0.1f, 0.2f, 0.3f}}});
  al::Structure_Atom_List_Type list;
  // The list starts with three atoms so that the checks below can tell an emptied list from an
  // untouched one.
  al::Allocate_Atom_List(3, list);
  geo::init_err_geometry();
  // The first two rows are equal, so the determinant is zero and the matrix has no inverse.
  geo::Change_Setting_SG(p1, images, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, list);
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_EQ(geo::err_geometry_text, "Inversion Matrix Failed on: Change_Setting_SG");
  EXPECT_EQ(list.natoms, 0);
  EXPECT_TRUE(list.atom.empty());
  // Without this reset the flag from the first failure would still be set and would hide whether
  // the second call reports its own.
  geo::init_err_geometry();
  geo::Change_Setting_SG(p1, al::Site_Images_Set_Type{}, identity, {0, 0, 0}, list);
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_EQ(geo::err_geometry_text, " Error allocating PL for        0 values");
  geo::init_err_geometry();
}

TEST(ChangeOfSetting, DebugListingIsWrittenAndClosed) {
  const fs::path dir = fs::temp_directory_path() / "tlvr_geometry_setting";
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  // The listing is written under a bare name in the current directory, so the test moves into its
  // own directory first.
  fs::current_path(dir);
  int free_unit = 0;
  // Notes which unit is free before the call; getting the same number again afterwards shows that
  // the listing was closed.
  tlvr::string_utilities::get_logunit(free_unit);
  const cs::Group_Symmetry_Type p1 = group_of("P 1");
  const al::Site_Images_Set_Type images = images_of(p1, {{"A", {0.1f, 0.2f, 0.3f}}});
  al::Structure_Atom_List_Type list;
  geo::Change_Setting_SG(p1, images, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, {0, 0, 0}, list, {}, true);
  int after = 0;
  tlvr::string_utilities::get_logunit(after);
  EXPECT_EQ(after, free_unit);  // the unit was released
  std::ifstream in(dir / "similar_debug.lis");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The old directory is restored before the temporary one is deleted, since some platforms refuse
  // to remove the directory in use and later tests rely on the original path.
  fs::current_path(before);
  EXPECT_EQ(all.rfind("  Debugging SIMILAR calculations  \n  ============================== \n\n", 0), 0u);
  // The spelling and spacing have to match the listing exactly. With c doubled, z goes from 0.3 to
  // 0.15.
  EXPECT_NE(all.find("   1  Atom: A            at (  0.1000  0.2000  0.3000) trasform to (  0.1000  0.2000  0.1500)\n"),
            std::string::npos)
      << all;
  fs::remove_all(dir);
}

}  // namespace
