// A cell held against its group by every structure reader (CIF, SHELX,
// QZF): a value the group does not allow, beyond the precision of the
// digits the file gives, is refused naming the item and its line; an angle
// a CIF does not give is the one its lattice fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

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
    std::string refusal;  // how the message names the value, "" when the cell is read; a whole
                          // message's beginning when it opens with " => "
    std::array<float, 3> angles;  // as read
    // The beginning of the note of a cell taken as the group's (values
    // within their standard deviations).
    std::string note = {};
  };
  const std::string to_group = "The cell is taken as its group ";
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
      // Edges one unit of the last digit apart: one edge (4.05005, 3.9055)
      // lies within the digits of all three, as gemmi and cctbx read them.
      {{"4.0500", "4.0501", "4.0500", "90", "90", "90"}, "F m -3 m", "", {90, 90, 90}},
      {{"3.905", "3.906", "3.905", "90", "90", "90"}, "P m -3 m", "", {90, 90, 90}},
      {{"4.0500", "4.0502", "4.0500", "90", "90", "90"}, "F m -3 m", "_cell_length_b 4.0502", {}},
      {{"5.1", "5.1", "5.1", "60.0", "60.1", "60.2"}, "R -3 m :R", "_cell_angle_alpha 60", {}},
      // Values within a few standard deviations are the group's: a
      // rhombohedral cell of a mineral database entry, a monoclinic one
      // whose right angles are refined.
      {{"8.2691(8)", "8.2693(4)", "8.26911(12)", "51.683(3)", "51.683(2)", "51.685(5)"}, "R -3 :R", "",
       {51.68321f, 51.68321f, 51.68321f},
       to_group + "R -3:r gives it, the values given lying within 3 standard deviations of it: _cell_length_a 8.2691 as "},
      {{"5.1", "6.2", "7.3", "90.006(3)", "101.5", "90.008(3)"}, "P 21/c", "", {90, 101.5f, 90},
       to_group + "P 21/c gives it, the values given lying within 3 standard deviations of it: "
                  "_cell_angle_alpha 90.006 as 90, _cell_angle_gamma 90.008 as 90"},
      // The values already within their digits of the group's cell stay
      // as written: a = b of a hexagonal cell whose gamma is set to 120.
      {{"5.4321", "5.4321", "6.1", "90", "90", "120.003(1)"}, "P 63 m c", "", {90, 90, 120},
       to_group + "P 63 m c gives it, the values given lying within 3 standard deviations of it: "
                  "_cell_angle_gamma 120.003 as 120"},
      {{"5.4321", "5.4321", "6.1", "90.002(1)", "90", "120"}, "P 63 m c", "", {90, 90, 120},
       to_group + "P 63 m c gives it, the values given lying within 3 standard deviations of it: "
                  "_cell_angle_alpha 90.002 as 90"},
      // Not within them: 11 and 16 deviations from 90 degrees.
      {{"5.1", "6.2", "7.3", "90.033(3)", "101.5", "90.048(3)"}, "P 21/c", "_cell_angle_gamma 90.048", {}},
      // An angle given unknown takes the value the lattice fixes, as one
      // not given does; one the group leaves free is refused.
      {{"5.1", "6.2", "7.3", "90", "?", "90"}, "P 21 21 21", "", {90, 90, 90}},
      {{"4.9", "4.9", "5.4", "?", "?", "120"}, "R 3", "", {90, 90, 120}},
      {{"5.1", "6.2", "7.3", "?", "?", "?"}, "C c m b", "", {90, 90, 90}},
      {{"5.1", "5.1", "5.1", "70", "?", "."}, "R -3 m :R", "", {70, 70, 70}},
      {{"5.1", "6.2", "7.3", "90", ".", "90"}, "P 21/c", " => The cell item _cell_angle_beta on line 6 has no "
                                                          "value ('.'), and the group P 21/c does not fix it", {}},
  };
  for (const Case& c : cases) {
    const std::string text = cif_text(c.cell, c.symbol);
    const auto s = structure_files_test::read_lines(split_lines(text), "cell.cif", "cif");
    const std::string notes = structure_notes_text();
    if (c.refusal.empty()) {
      ASSERT_FALSE(structure_error) << text << structure_error_message;
      for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(s.cell.Angles[k], c.angles[k]) << text;
      EXPECT_EQ(s.atoms.natoms, 2);
      if (c.note.empty()) {
        // Values within their digits are kept as written.
        EXPECT_EQ(notes.find(to_group), std::string::npos) << notes;
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(s.cell.Lengths[k], std::stof(c.cell[k])) << text;
      } else {
        // Each value within its allowance, and the cell one the group
        // holds: its values written without deviations, to their last
        // digit, are read as they are.
        EXPECT_EQ(notes.rfind(c.note, 0), 0u) << notes;
        // A length the note does not name is read as written.
        for (std::size_t k = 0; k < 3; ++k)
          if (notes.find(std::string("_cell_length_") + "abc"[k]) == std::string::npos) {
            EXPECT_EQ(s.cell.Lengths[k], std::stof(c.cell[k])) << text << k;
          }
        std::vector<std::string> exact(6);
        for (std::size_t k = 0; k < 6; ++k) {
          const float read = k < 3 ? s.cell.Lengths[k] : s.cell.Angles[k - 3];
          float value = 0.0f, sd = 0.0f;
          tlvr::structure_files::detail::read_number(c.cell[k], value, sd);
          EXPECT_LE(std::fabs(read - value), tlvr::structure_files::detail::digits_precision(c.cell[k]) + 3.0 * sd)
              << text << k;
          std::array<char, 32> digits{};
          std::snprintf(digits.data(), digits.size(), "%.9g", static_cast<double>(read));
          exact[k] = digits.data();
        }
        const auto again = structure_files_test::read_lines(split_lines(cif_text(exact, c.symbol)), "again.cif", "cif");
        EXPECT_FALSE(structure_error) << structure_error_message;
        EXPECT_EQ(structure_notes_text().find(to_group), std::string::npos) << structure_notes_text();
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_EQ(again.cell.Lengths[k], s.cell.Lengths[k]);
          EXPECT_EQ(again.cell.Angles[k], s.cell.Angles[k]);
        }
      }
    } else {
      EXPECT_TRUE(structure_error) << text;
      const std::string opening = c.refusal.starts_with(" => ")
                                      ? c.refusal
                                      : " => The cell of this data block does not have the symmetry of its group: " +
                                            c.refusal + " is no value of the group";
      EXPECT_EQ(structure_error_message.rfind(opening, 0), 0u) << structure_error_message;
      EXPECT_NE(structure_error_message.find("line "), std::string::npos) << structure_error_message;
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
    std::string note = {};  // what the notes say of a cell taken as the group's
  };
  const std::string hexagonal_symm = "SYMM -Y, X-Y, Z\nSYMM -X+Y, -X, Z\nSYMM -X, -Y, 1/2+Z\n";
  // The SYMM lines of F 2 3: the file's whole list, as the format has it.
  const std::string cubic_symm =
      "SYMM -X, -Y, Z\nSYMM -X, Y, -Z\nSYMM X, -Y, -Z\nSYMM Z, X, Y\nSYMM Z, -X, -Y\nSYMM -Z, -X, Y\n"
      "SYMM -Z, X, -Y\nSYMM Y, Z, X\nSYMM -Y, Z, -X\nSYMM Y, -Z, -X\nSYMM -Y, -Z, X\n";
  const std::string atoms = "SFAC C\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\n";
  const std::vector<Case> cases = {
      {"CELL 0.71 3.2 3.2 5.2 90 90 120\nLATT -1\n" + hexagonal_symm + atoms, "shx", ""},
      {"CELL 0.71 3.2 3.2 5.2 90 90 90\nLATT -1\n" + hexagonal_symm + atoms, "shx",
       " => CELL line 1: gamma 90 is no value of the group"},
      {"CELL 0.71 5.431 5.433 5.431 90 90 90\nLATT -4\n" + cubic_symm + atoms, "shx",
       " => CELL line 1: b 5.433 is no value of the group"},
      {"CELL 0.71 5.1 6.2 7.3 91 101.5 90\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n" + atoms, "shx",
       " => CELL line 1: alpha 91 is no value of the group"},
      {"Cell 5.431 5.431 5.431 90 90 90\nSpgr F m -3 m\nAtom Si Si 0 0 0\n", "qzf", ""},
      {"Cell 5.431 5.433 5.431 90 90 90\nSpgr F m -3 m\nAtom Si Si 0 0 0\n", "qzf",
       " => Cell line 1: b 5.433 is no value of the group F m -3 m, whose cell needs"},
      {"Cell 3.2 3.2 5.2 90 90 90.0\nSpgr P 63/m m c\nAtom C1 C 0 0 0\n", "qzf",
       " => Cell line 1: gamma 90 is no value of the group P 63/m m c, whose cell needs 120 (the digits given allow 0.05)"},
      {"Cell 3.2(1) 3.2(1) 5.2 90 90 120.00(1)\nSpgr P 63/m m c\nAtom C1 C 0 0 0\n", "qzf", ""},
      // Within its digits and three deviations (0.035 here), and beyond.
      {"Cell 3.2 3.2 5.2 90 90 120.03(1)\nSpgr P 63/m m c\nAtom C1 C 0 0 0\n", "qzf", "", "gamma 120.03 as 120"},
      {"Cell 3.2 3.2 5.2 90 90 120.04(1)\nSpgr P 63/m m c\nAtom C1 C 0 0 0\n", "qzf",
       " => Cell line 1: gamma 120.04 is no value of the group P 63/m m c, whose cell needs 120 (the digits and 3 "
       "standard deviations given allow 0.035)"},
      {"Cell 4.0500 4.0501 4.0500 90 90 90\nSpgr F m -3 m\nAtom Si Si 0 0 0\n", "qzf", ""},
      // The deviations of a ZERR line.
      {"CELL 0.71 3.2 3.2 5.2 90 90 120.02\nZERR 2 0.001 0.001 0.001 0 0 0.01\nLATT -1\n" + hexagonal_symm + atoms,
       "shx", "", "gamma 120.02 as 120"},
      {"CELL 0.71 3.2 3.2 5.2 90 90 120.02\nLATT -1\n" + hexagonal_symm + atoms, "shx",
       " => CELL line 1: gamma 120.02 is no value of the group"},
      {"CELL 0.71 4.0500 4.0501 4.0500 90 90 90\nLATT -4\n" + cubic_symm + atoms, "shx", ""},
      // An operator whose rotation is not integral is refused at its line,
      // not taken and the cell then blamed.
      {"CELL 0.71 5.1 6.2 7.3 90 101.5 90\nLATT 1\nSYMM -X,Y+1/2x,-Z\n" + atoms, "shx",
       " => Problems building the group of LATT and SYMM -> operator '-X,Y+1/2x,-Z' in line 3:  Coefficient 1/2 of x "
       "in operator string"},
  };
  for (const Case& c : cases) {
    const auto s = structure_files_test::read_lines(split_lines(c.text), "cell." + c.mode, c.mode);
    if (c.message.empty()) {
      EXPECT_FALSE(structure_error) << c.text << structure_error_message;
      EXPECT_GE(s.atoms.natoms, 1);
      // Taken within its deviations, the cell is the group's.
      if (!c.note.empty()) {
        EXPECT_EQ(s.cell.Angles[2], 120.0f) << c.text;
        EXPECT_NE(structure_notes_text().find(c.note), std::string::npos) << structure_notes_text();
      }
    } else {
      EXPECT_TRUE(structure_error) << c.text;
      EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << c.text << structure_error_message;
      EXPECT_EQ(s.atoms.natoms, 0) << c.text;
    }
  }
}

}  // namespace
