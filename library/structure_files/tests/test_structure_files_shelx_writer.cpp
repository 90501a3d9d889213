// SHELX instruction files written from structure records and read back.
#include <gtest/gtest.h>

#include <string>

#include "structure_files_tests.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::read_structure;

TEST(ShelxWriter, InstructionFileReadsBackTheSameAtoms) {
  auto [cell, group, atoms] = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  const std::string file = ::testing::TempDir() + "sf_written.ins";
  write_shx_ins_file(file, 2, "written", 0.71073f, 2, cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  File_Lines_Type lines;
  file_to_lines(file, lines);
  ASSERT_GE(lines.nlines, 10);
  EXPECT_EQ(lines.line[3], "LATT  1");
  EXPECT_EQ(lines.line[5], "SFAC FE O NA");
  EXPECT_EQ(lines.line[6], "UNIT 2 4 2");
  auto [cell2, group2, atoms2] = read_structure(file, "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(group2.Multiplicity, 4);
  EXPECT_NEAR(cell2.Angles[1], 101.5f, 1e-3f);
  ASSERT_EQ(atoms2.natoms, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(atoms2.atom[i].label, atoms.atom[i].label);
    EXPECT_EQ(atoms2.atom[i].chem_symbol, atoms.atom[i].chem_symbol);
    EXPECT_NEAR(atoms2.atom[i].occ, atoms.atom[i].occ, 1e-5f);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(atoms2.atom[i].x[j], atoms.atom[i].x[j], 1e-5f);
  }
  // A group whose inversion centre is off the origin has no LATT line.
  Group_Symmetry_Type off = group;
  off.Centro_Code = 0;
  write_shx_ins_file(file, 2, "off", 0.71073f, 2, cell, off, atoms);
  file_to_lines(file, lines);
  ASSERT_EQ(lines.nlines, 4);
  EXPECT_EQ(lines.line[3], " ERROR: Origin not at -1");
}

}  // namespace
