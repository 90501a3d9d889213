// CIF files of inorganic structures in several settings read into groups,
// multiplicities and occupancy factors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;

// Reads CIF data through two entry points, a block of a file on disk and lines held in memory, and
// checks the group and atoms they fill in. Both report failure through the shared structure_error
// and its message, so each test looks at these before it trusts the results.
const std::string data_dir = TLVR_TEST_DATA_DIR;

TEST(CifGroups, InorganicStructuresInSeveralSettings) {
  struct Case {
    int block;
    float a;
    float gamma;
    int number;       // space-group number
    int general;      // general multiplicity
    std::vector<std::string> labels;
    std::vector<int> mult;
    // Al1 with m = 12 in a group of M = 36 and full occupancy gives 12/36; O1 of block 4 has m = M
    // = 2, so its 0.75 is the chemical occupancy itself.
    std::vector<float> occ;  // chemical occupancy times m/M
  };
  const std::vector<Case> cases = {
      {1, 5.6402f, 90.0f, 225, 192, {"Na1", "Cl1"}, {4, 4}, {4.0f / 192.0f, 4.0f / 192.0f}},
      {2, 4.5937f, 90.0f, 136, 16, {"Ti1", "O1"}, {2, 4}, {2.0f / 16.0f, 4.0f / 16.0f}},
      {3, 4.7589f, 120.0f, 167, 36, {"Al1", "O1"}, {12, 18}, {12.0f / 36.0f, 18.0f / 36.0f}},
      {4, 5.0f, 95.0f, 2, 2, {"Cu1", "O1"}, {1, 2}, {0.5f, 0.75f}},
  };
  for (const auto& c : cases) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    read_structure_file(data_dir + "/sf_inorganic.cif", cell, group, atoms, "cif", c.block);
    ASSERT_FALSE(structure_error) << c.block << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(cell.Lengths[0], c.a) << c.block;
    EXPECT_FLOAT_EQ(cell.Angles[2], c.gamma) << c.block;
    EXPECT_EQ(group.Spg_Number, c.number) << c.block;
    EXPECT_EQ(group.Multiplicity, c.general) << c.block;
    // Stops here on a wrong count, since the loop below indexes the atoms by the expected labels.
    ASSERT_EQ(atoms.natoms, static_cast<int>(c.labels.size())) << c.block;
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      EXPECT_EQ(atoms.atom[k].label, c.labels[k]) << c.block;
      EXPECT_EQ(atoms.atom[k].mult, c.mult[k]) << c.block << " " << c.labels[k];
      EXPECT_NEAR(atoms.atom[k].occ, c.occ[k], 1e-6f) << c.block << " " << c.labels[k];
    }
  }
}

TEST(CifGroups, RejectedSymbolIsAnErrorAndLeavesOccupanciesAlone) {
  const std::vector<std::string> lines = {
      "data_bad",
      "_cell_length_a 5",
      "_symmetry_space_group_name_H-M 'Q 9 9'",
      "loop_",
      "_atom_site_label",
      "_atom_site_fract_x",
      "_atom_site_fract_y",
      "_atom_site_fract_z",
      "_atom_site_occupancy",
      "C1 0.1 0.2 0.3 0.5",
  };
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  init_err_structure_files();
  read_structure_cif(lines, static_cast<int>(lines.size()), cell, group, atoms);
  EXPECT_TRUE(structure_error);
  // rfind from position 0 matches only at the start, so the reason after the arrow may vary.
  EXPECT_EQ(structure_error_message.rfind(" => Problems with the space group symbol 'Q 9 9' -> ", 0), 0u)
      << structure_error_message;
  EXPECT_EQ(group.Multiplicity, 0);
  ASSERT_EQ(atoms.natoms, 1);
  // With a multiplicity of 0 there is no m/M to scale by, so the 0.5 of the atom row must come
  // through unchanged.
  EXPECT_FLOAT_EQ(atoms.atom[0].occ, 0.5f);
}

}  // namespace
