// A cell held against its group by every structure reader (CIF, SHELX,
// QZF): a value the group does not allow, beyond the precision of the
// digits the file gives, is refused naming the item and its line; an angle
// a CIF does not give is the one its lattice fixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::split_lines;

// A CIF block of one atom with the cell items given (an item left out
// when its text is empty) and the group of the symbol.
std::string cif_text(const std::vector<std::string>& cell, const std::string& symbol) {
  constexpr std::array<const char*, 6> items = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::string text = "data_c\n";
  for (std::size_t k = 0; k < 6; ++k)
    if (!cell[k].empty()) text += std::string(items[k]) + " " + cell[k] + "\n";
  return text + "_symmetry_space_group_name_H-M '" + symbol +
         "'\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "Si1 0.4697 0 0\nO1 0.4135 0.2669 0.1191\n";
}

TEST(CellAgainstGroup, CifCellsTheGroupAllowsOrRefuses) {
  struct Case {
    std::vector<std::string> cell;  // a b c alpha beta gamma as the file writes them ("" not given)
    std::string symbol;
    std::string refusal;  // how the message names the value, "" when the cell is read
    std::array<float, 3> angles;  // as read
  };
  const std::vector<Case> cases = {
      // No angle items: the lattice fixes them (cctbx reads gamma 120).
      {{"4.9134", "4.9134", "5.4052", "", "", ""}, "P 32 2 1", "", {90, 90, 120}},
      {{"3.2", "3.2", "5.2", "", "", ""}, "P 63 m c", "", {90, 90, 120}},
      {{"5.431", "5.431", "5.431", "", "", ""}, "F m -3 m", "", {90, 90, 90}},
      {{"5.1", "6.2", "7.3", "", "", ""}, "P 21/c", "", {90, 90, 90}},
      {{"5.1", "6.2", "7.3", "", "101.5", ""}, "P 21/c", "", {90, 101.5f, 90}},
      // Values within the precision of their digits.
      {{"5.431", "5.4312", "5.431", "90", "90", "90"}, "F m -3 m", "", {90, 90, 90}},
      {{"3.2", "3.2", "5.2", "90", "90", "120.0"}, "P 63 m c", "", {90, 90, 120}},
      {{"3.2", "3.2", "5.2", "90", "90", "119.96"}, "P 63 m c", "_cell_angle_gamma 119.96", {}},
      {{"4.2", "4.2", "6.0", "90.0", "90", "90"}, "P 4/m m m", "", {90, 90, 90}},
      // Values beyond it.
      {{"3.2", "3.2", "5.2", "90", "90", "90"}, "P 63 m c", "_cell_angle_gamma 90", {}},
      {{"5.431", "5.433", "5.431", "90", "90", "90"}, "F m -3 m", "_cell_length_b 5.433", {}},
      {{"5.431", "5.4316", "5.431", "90", "90", "90"}, "F m -3 m", "_cell_length_b 5.4316", {}},
      {{"4.2", "4.2", "6.0", "89.7", "90", "90"}, "P 4/m m m", "_cell_angle_alpha 89.7", {}},
      {{"4.2", "4.2", "6.0", "90.02", "90", "90"}, "P 4/m m m", "_cell_angle_alpha 90.02", {}},
      {{"4.2", "4.21", "6.0", "90", "90", "90"}, "P 4/m m m", "", {90, 90, 90}},  // 4.2 stands for 4.15 to 4.25
      {{"4.2", "4.26", "6.0", "90", "90", "90"}, "P 4/m m m", "_cell_length_b 4.26", {}},
      {{"5.1", "6.2", "7.3", "95", "101.5", "90"}, "P 21/c", "_cell_angle_alpha 95", {}},
      {{"5.1", "5.1", "5.1", "60", "60", "60"}, "R -3 m", "", {60, 60, 60}},
      {{"5.1", "5.1", "5.1", "60", "61", "60"}, "R -3 m :R", "_cell_angle_beta 61", {}},
  };
  for (const Case& c : cases) {
    const std::string text = cif_text(c.cell, c.symbol);
    const auto s = structure_files_test::read_lines(split_lines(text), "cell.cif", "cif");
    if (c.refusal.empty()) {
      ASSERT_FALSE(structure_error) << text << structure_error_message;
      for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(s.cell.Angles[k], c.angles[k]) << text;
      EXPECT_EQ(s.atoms.natoms, 2);
    } else {
      EXPECT_TRUE(structure_error) << text;
      EXPECT_EQ(structure_error_message.rfind(" => The cell of this data block does not have the symmetry of its "
                                              "group: " + c.refusal + " is no value of the group",
                                              0),
                0u)
          << structure_error_message;
      EXPECT_NE(structure_error_message.find("(line "), std::string::npos) << structure_error_message;
      EXPECT_EQ(s.atoms.natoms, 0);
      EXPECT_EQ(s.group.Multiplicity, 0);
    }
  }
  // The volume of quartz without its angle items, as cctbx reads it:
  //   /usr/bin/python3 -c "from iotbx import cif; xs = cif.reader(file_path='p3221.cif')
  //     .build_crystal_structures(); print([x.unit_cell().volume() for x in xs.values()])"
  const auto quartz = structure_files_test::read_lines(split_lines(cif_text(cases[0].cell, "P 32 2 1")), "q.cif", "cif");
  EXPECT_NEAR(quartz.cell.Dir_Vol, 113.00734f, 1e-3f);
  // The exact message: the value, the group's, the precision and the line.
  structure_files_test::read_lines(split_lines(cif_text({"3.2", "3.2", "5.2", "90", "90", "90"}, "P 63 m c")),
                                   "hex.cif", "cif");
  EXPECT_EQ(structure_error_message,
            " => The cell of this data block does not have the symmetry of its group: _cell_angle_gamma 90 is no "
            "value of the group P 63 m c, whose cell needs 120 (the digits given allow 0.5) (line 7) (file hex.cif)");
}

TEST(CellAgainstGroup, ShelxAndQzfCellsTheGroupRefuses) {
  struct Case {
    std::string text, mode, message;  // the message's beginning, "" when the file reads
  };
  const std::string hexagonal_symm = "SYMM -Y, X-Y, Z\nSYMM -X+Y, -X, Z\nSYMM -X, -Y, 1/2+Z\n";
  const std::string atoms = "SFAC C\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\n";
  const std::vector<Case> cases = {
      {"CELL 0.71 3.2 3.2 5.2 90 90 120\nLATT -1\n" + hexagonal_symm + atoms, "shx", ""},
      {"CELL 0.71 3.2 3.2 5.2 90 90 90\nLATT -1\n" + hexagonal_symm + atoms, "shx",
       " => CELL line 1: gamma 90 is no value of the group"},
      {"CELL 0.71 5.431 5.433 5.431 90 90 90\nLATT 4\nSYMM Z, X, Y\nSYMM -X, -Y, Z\nSYMM Y, X, -Z\n" + atoms, "shx",
       " => CELL line 1: b 5.433 is no value of the group"},
      {"CELL 0.71 5.1 6.2 7.3 91 101.5 90\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n" + atoms, "shx",
       " => CELL line 1: alpha 91 is no value of the group"},
      {"Cell 5.431 5.431 5.431 90 90 90\nSpgr F m -3 m\nAtom Si Si 0 0 0\n", "qzf", ""},
      {"Cell 5.431 5.433 5.431 90 90 90\nSpgr F m -3 m\nAtom Si Si 0 0 0\n", "qzf",
       " => Cell line 1: b 5.433 is no value of the group F m -3 m, whose cell needs"},
      {"Cell 3.2 3.2 5.2 90 90 90.0\nSpgr P 63/m m c\nAtom C1 C 0 0 0\n", "qzf",
       " => Cell line 1: gamma 90 is no value of the group P 63/m m c, whose cell needs 120 (the digits given allow 0.05)"},
      {"Cell 3.2(1) 3.2(1) 5.2 90 90 120.00(1)\nSpgr P 63/m m c\nAtom C1 C 0 0 0\n", "qzf", ""},
  };
  for (const Case& c : cases) {
    const auto s = structure_files_test::read_lines(split_lines(c.text), "cell." + c.mode, c.mode);
    if (c.message.empty()) {
      EXPECT_FALSE(structure_error) << c.text << structure_error_message;
      EXPECT_GE(s.atoms.natoms, 1);
    } else {
      EXPECT_TRUE(structure_error) << c.text;
      EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << c.text << structure_error_message;
      EXPECT_EQ(s.atoms.natoms, 0) << c.text;
    }
  }
}

}  // namespace
