// The group lines of the structure files read whole: every symbol of the
// table with a word, a remark or a "!" appended is refused by the QZF, CIF
// and control-file readers, naming its line; every operator list of the
// table with one operator damaged is refused by the CIF reader naming the
// operator and its line, and the SYMM lines of QZF and SHELX files alike; a
// list missing an operator is completed, and a note says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appended_symbols.h"
#include "space_groups.h"
#include "structure_files_tests.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::structure_files;
using structure_files_test::read_lines;
using tlvr::test_support::appended_symbols;
using tlvr::test_support::operator_texts;

namespace {

const std::vector<std::string> atom_loop = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                            "_atom_site_fract_z", "C1 0.1 0.2 0.3"};

std::vector<std::string> cif_with(const std::vector<std::string>& group_lines) {
  std::vector<std::string> lines = {"data_g", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7"};
  lines.insert(lines.end(), group_lines.begin(), group_lines.end());
  lines.insert(lines.end(), atom_loop.begin(), atom_loop.end());
  return lines;
}

// Every symbol of the table with what is appended, in the group line of a
// QZF file, the Hermann-Mauguin and the Hall item of a CIF and the symbol
// line of a control file's phase: none of these formats has a remark after
// a symbol, so each is refused naming the line (a text that is itself a
// symbol of the table aside).
TEST(GroupLinesReadWhole, EverySymbolWithAWordAppendedIsRefusedAtItsLine) {
  int refused = 0;
  for (const auto& c : appended_symbols()) {
    if (c.whole_is_a_symbol) continue;
    const std::string shown = tlvr::string_utilities::printable_excerpt(c.text);
    read_lines({"Title t", "Cell 5 6 7 90 90 90", "Spgr  " + c.text, "Atom C1 C 0.1 0.2 0.3"}, "g.qzf", "qzf");
    EXPECT_TRUE(structure_error) << c.text;
    EXPECT_NE(structure_error_message.find("Problems with the space group '" + shown + "'"), std::string::npos)
        << structure_error_message;
    EXPECT_NE(structure_error_message.find("(line 3)"), std::string::npos) << structure_error_message;
    for (const char* item : {"_symmetry_space_group_name_H-M", "_symmetry_space_group_name_Hall"}) {
      if (c.text.size() > 20) continue;  // refused as longer than the field
      read_lines(cif_with({std::string(item) + " '" + c.text + "'"}), "g.cif", "cif");
      EXPECT_TRUE(structure_error) << c.text;
      EXPECT_NE(structure_error_message.find("(line 5)"), std::string::npos) << structure_error_message;
    }
    refused += structure_error ? 1 : 0;
  }
  EXPECT_GT(refused, 6000);
}

// The symbol line of a control file's phase, with a word after the symbol
// before its comment: refused naming the line.
TEST(GroupLinesReadWhole, TheSymbolLineOfAControlFileIsReadWhole) {
  File_Lines_Type f;
  file_to_lines(structure_files_test::data_dir + "/sf_p21c.pcr", f);
  int refused = 0;
  for (const auto& c : appended_symbols(7)) {
    if (c.whole_is_a_symbol) continue;
    std::vector<std::string> lines = f.line;
    for (std::string& l : lines)
      if (l.find("<--Space") != std::string::npos) l = c.text + "   <--Space group symbol";
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_pcr(lines, static_cast<int>(lines.size()), cell, group, atoms);
    EXPECT_TRUE(structure_error) << c.text;
    EXPECT_NE(structure_error_message.find("on PCR file (line 16)"), std::string::npos) << structure_error_message;
    refused += structure_error ? 1 : 0;
  }
  EXPECT_GT(refused, 800);
}

// A lone blank group line with nothing else to give the group is named.
TEST(GroupLinesReadWhole, ABlankGroupLineIsNamed) {
  read_lines({"Title t", "Cell 5 6 7 90 90 90", "Spgr   ", "Atom C1 C 0.1 0.2 0.3"}, "blank.qzf", "qzf");
  EXPECT_EQ(structure_error_message,
            " Problems reading the Space Group symbol/number: the Spgr line gives no symbol (line 3) (file blank.qzf)");
}

// A kelvra QZF of the published case: the triclinic remark is refused at
// its line; the symbol alone is P -1.
TEST(GroupLinesReadWhole, TheRemarkOfAQzfGroupLineIsRefused) {
  const auto s = read_lines({"Title t", "Cell 5 6 7 90 90 90", "Spgr  P -1 ! triclinic", "Atom S1 S 0.1 0.2 0.3"},
                            "t.qzf", "qzf");
  EXPECT_TRUE(structure_error);
  EXPECT_NE(structure_error_message.find("(line 3)"), std::string::npos) << structure_error_message;
  EXPECT_EQ(s.group.Multiplicity, 0);
  // A symbol longer than the record's field is read whole.
  const auto hall = read_lines({"Title t", "Cell 5 5 5 90 90 90", "Spgr  P 2 2 -1n (1 0 0)", "Atom S1 S 0.1 0.2 0.3"},
                               "h.qzf", "qzf");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(hall.group.Multiplicity, 8);
}


// Every list of the table in a CIF symmetry loop with the group's Hall
// symbol, one operator (the middle one) given a third of c more: refused
// naming that operator and its line, the group empty. A damaged list that
// is itself another group's whole list (-x,-y,-z+1/3 with x,y,z: the
// centre of P -1 at (0,0,1/6)) is no damage to find.
TEST(OperatorListsOfFiles, EveryCifListWithADamagedOperatorIsRefusedNamingIt) {
  if (tlvr::symmetry_tables::spgr_info.empty()) tlvr::symmetry_tables::set_spgr_info();
  int refused = 0, whole = 0;
  for (const auto& row : tlvr::symmetry_tables::spgr_info) {
    const std::string hall(tlvr::text::stripped(row.hall_symbol));
    std::vector<std::string> ops = tlvr::test_support::whole_operator_list(hall);
    const std::size_t k = ops.size() / 2;
    ops[k] += "+1/3";  // the last component: z+1/3
    {
      tlvr::crystallographic_symmetry::Group_Symmetry_Type g;
      tlvr::crystallographic_symmetry::Listed_Group_Completion completion;
      tlvr::crystallographic_symmetry::set_spacegroup_from_list(ops, g, completion);
      if (!tlvr::crystallographic_symmetry::symm_error && completion.added.empty()) {
        ++whole;
        continue;
      }
    }
    std::vector<std::string> group_lines = {"_symmetry_space_group_name_Hall '" + hall + "'", "loop_",
                                            "_symmetry_equiv_pos_as_xyz"};
    for (const std::string& op : ops) group_lines.push_back("'" + op + "'");
    const auto s = read_lines(cif_with(group_lines), "d.cif", "cif");
    ASSERT_TRUE(structure_error) << hall << ": " << ops[k];
    EXPECT_NE(structure_error_message.find("operator '" + ops[k] + "' in line " + std::to_string(8 + k) + ": closes"),
              std::string::npos)
        << hall << ": " << structure_error_message;
    EXPECT_EQ(s.group.Multiplicity, 0);
    ++refused;
  }
  EXPECT_EQ(refused + whole, 612);
  EXPECT_LT(whole, 40);
}

// The published case through the CIF reader, and the same lists as the
// SYMM lines of a QZF file and of a SHELX file (whose LATT gives the
// centring and the inversion); a list missing an operator is completed
// with a note naming what was added.
TEST(OperatorListsOfFiles, DamagedAndIncompleteListsOfEachFormat) {
  const std::vector<std::string> loop = {"loop_", "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x+1/2,-y,z+1/2",
                                         "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z+1/3"};
  read_lines(cif_with(loop), "p.cif", "cif");
  EXPECT_EQ(structure_error_message,
            " => Problems with the symmetry operators -> operator 'x+1/2,-y+1/2,-z+1/3' in line 10: closes the list "
            "into a group of 12 operators, of which the list holds 4: it adds the translation (0,0,1/3) (file p.cif)");
  read_lines({"Title t", "Cell 5 6 7 90 90 90", "Symm x,y,z", "Symm -x+1/2,-y,z+1/2", "Symm -x,y+1/2,-z+1/2",
              "Symm x+1/2,-y+1/2,z", "Atom C1 C 0.1 0.2 0.3"},
             "p.qzf", "qzf");
  EXPECT_NE(structure_error_message.find(" => Problems with the symm lines -> operator 'x+1/2,-y+1/2,z' in line 6: "
                                         "closes the list into a group of 8 operators"),
            std::string::npos)
      << structure_error_message;
  read_lines({"TITL t", "CELL 0.71 5 6 7 90 90 90", "LATT -1", "SYMM 1/2-X, -Y, 1/2+Z", "SYMM -X, 1/2+Y, 1/2-Z",
              "SYMM 1/2+X, 1/2-Y, 1/3-Z", "SFAC C", "C1 1 0.1 0.2 0.3 11.0 0.02", "HKLF 4"},
             "p.shx", "shx");
  EXPECT_NE(structure_error_message.find("operator '1/2+X, 1/2-Y, 1/3-Z' in line 6: closes the list into a group of "
                                         "12 operators"),
            std::string::npos)
      << structure_error_message;

  // The fourth operator left out: completed, and said.
  std::vector<std::string> three(loop.begin(), loop.end() - 1);
  const auto completed = read_lines(cif_with(three), "m.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(completed.group.Multiplicity, 4);
  EXPECT_NE(structure_notes_text().find("The symmetry operators given hold 3 of the 4 operators of their group, which "
                                        "is completed with x+1/2,-y+1/2,-z"),
            std::string::npos)
      << structure_notes_text();
  // A SHELX list of P 21/c, its centre from LATT 1: whole, no note.
  const auto shelx = read_lines({"TITL t", "CELL 0.71 5 6 7 90 100 90", "LATT 1", "SYMM -X, 1/2+Y, 1/2-Z", "SFAC C",
                                 "C1 1 0.1 0.2 0.3 11.0 0.02", "HKLF 4"},
                                "c.shx", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(shelx.group.Multiplicity, 4);
  EXPECT_EQ(structure_notes_text().find("completed"), std::string::npos) << structure_notes_text();
}

}  // namespace
