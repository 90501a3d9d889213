// CIF syntax as the structure reader reads it: data names and values cut by
// the CIF rules (quotes, text fields, loops over several lines), and what
// the structure reader makes of files that use them: Hall symbols read as
// Hall symbols, rhombohedral axes from the operators or the cell, text
// fields that hold item-like lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "space_groups.h"
#include "structure_files_tests.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
namespace cs = tlvr::crystallographic_symmetry;

using structure_files_test::data_dir;
using structure_files_test::read_lines;
using structure_files_test::split_lines;

// The names and values of a text, each table as "name name: value | value".
std::vector<std::string> tables_of(const std::string& cif, std::string* fault = nullptr) {
  const auto lines = split_lines(cif);
  Cif_Text text;
  read_cif_text(lines, 1, static_cast<int>(lines.size()), text);
  if (fault) *fault = text.fault;
  std::vector<std::string> shown;
  for (const Cif_Table& t : text.tables) {
    std::string s;
    for (const std::string& n : t.names) s += (s.empty() ? "" : " ") + n;
    s += ":";
    for (std::size_t k = 0; k < t.values.size(); ++k) s += (k == 0 ? " " : " | ") + t.values[k].text;
    shown.push_back(s);
  }
  return shown;
}

TEST(CifSyntax, NamesAndValuesByTheCifRules) {
  struct Case {
    std::string cif;
    std::vector<std::string> tables;
  };
  const std::vector<Case> cases = {
      // Quotes end at the same quote followed by a blank or the line's end.
      {"_a 'Fe 1'\n_b \"O 2\"  # a comment\n_c 'O'Neil' _d x#y", {"_a: Fe 1", "_b: O 2", "_c: O'Neil", "_d: x#y"}},
      {"_a \"it's\"\n_b 'say \"no\"'\n_c ''", {"_a: it's", "_b: say \"no\"", "_c: "}},
      // The value on the next line; tabs separate as blanks do.
      {"_a\n\t'P n m a'\n_b\t5", {"_a: P n m a", "_b: 5"}},
      // A text field is one value whatever its lines hold.
      {"_a\n;\n_b 99\nloop_\ndata_x\n'\n;\n_c 5", {"_a: _b 99\nloop_\ndata_x\n'", "_c: 5"}},
      {"_a\n;first line\n second\n;", {"_a: first line\n second"}},
      // Loop rows over several lines, blank lines and comments among them,
      // and text fields as values.
      {"loop_\n_x\n_y\n_z\n1 2\n\n3\n# comment\n4\n;\nfive\n;\n6\n_n 7",
       {"_x _y _z: 1 | 2 | 3 | 4 | five | 6", "_n: 7"}},
      {"loop_\n_x\n_y\n'a b' \"c d\" 'e'f' g\nloop_\n_z\n?\n.", {"_x _y: a b | c d | e'f | g", "_z: ? | ."}},
      // A block header or "loop_" inside a quoted value is a value.
      {"_a 'data_x'\n_b 'loop_'", {"_a: data_x", "_b: loop_"}},
      // Reserved words in any case.
      {"LOOP_\n_x\n_y\n1 2\nLoop_\n_z\n3\nSTOP_\nSAVE_f\n_w 4\nSave_", {"_x _y: 1 | 2", "_z: 3", "_w: 4"}},
  };
  for (const Case& c : cases) {
    std::string fault;
    EXPECT_EQ(tables_of(c.cif, &fault), c.tables) << c.cif;
    EXPECT_EQ(fault, "") << c.cif;
  }
}

TEST(CifSyntax, DamagedTextSaysWhereAndKeepsWhatItRead) {
  struct Case {
    std::string cif;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"_a 5\n_b\n;\nnever closed\n_c 6", "the text field opened on line 3 is not closed"},
      {"_a 'open\n_b 6", "the quoted value on line 1 is not closed"},
      {"_a 5\n_b\n_c 6", "the item _b on line 2 has no value"},
      {"_a 5 6", "the value '6' on line 1 belongs to no data name"},
      {"loop_\n_x\n_y\n1 2\n3", "ends in the middle of a row on line 5"},
      {"loop_\n1 2", "the loop_ on line 1 has no data names"},
  };
  for (const Case& c : cases) {
    std::string fault;
    const auto tables = tables_of(c.cif, &fault);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.cif << "\n -> " << fault;
    EXPECT_FALSE(tables.empty()) << c.cif;
  }
}

TEST(CifSyntax, BlockHeadersOutsideTextFieldsOnly) {
  const auto lines =
      split_lines("data_a\n_t\n;\ndata_other\n;\n  data_b\n_u 'data_c'\nDATA_d\n\tData_e\nGlobal_\n_v\n;\nGLOBAL_\n;\n");
  EXPECT_EQ(cif_block_header_lines(lines), (std::vector<int>{1, 6, 8, 9, 10}));
  for (const char* global : {"data_global", "DATA_GLOBAL", "  Data_Global_x", "global_", "GLOBAL_"})
    EXPECT_TRUE(cif_global_header(global)) << global;
  for (const char* block : {"data_globe", "global_x", "data_a"}) EXPECT_FALSE(cif_global_header(block)) << block;
}

// The structures of the syntax fixtures, as read from the files (the same
// files read by an outside reader in the outside-reader checks).
TEST(CifSyntax, FixturesReadAsTheFilesHoldThem) {
  struct Atom {
    std::string label;
    std::array<float, 3> x;
  };
  struct Case {
    std::string file;
    std::array<float, 6> cell;
    int multiplicity;
    std::string same_group_as;  // a symbol whose group has the same operators
    std::vector<Atom> atoms;
  };
  const std::vector<Case> cases = {
      {"sf_syntax_hall_p2.cif", {5.2f, 6.3f, 7.4f, 90, 90, 101}, 2, "", {{"C1", {0.1f, 0.2f, 0.3f}}}},
      {"sf_syntax_hall_c2.cif", {5.2f, 6.3f, 7.4f, 90, 90, 101}, 4, "", {{"O1", {0.1f, 0.2f, 0.3f}}}},
      {"sf_syntax_rhombohedral_operators.cif",
       {5.1f, 5.1f, 5.1f, 80, 80, 80},
       12,
       "R -3 m :R",
       {{"Bi1", {0.2f, 0.2f, 0.2f}}, {"Se1", {0, 0, 0}}}},
      {"sf_syntax_rhombohedral_symbol.cif",
       {5.1f, 5.1f, 5.1f, 55.3f, 55.3f, 55.3f},
       12,
       "R -3 c :R",
       {{"Al1", {0.35f, 0.35f, 0.35f}}, {"O1", {0.55f, -0.05f, 0.25f}}}},
      {"sf_syntax_text_fields.cif",
       {5.4f, 5.4f, 5.4f, 90, 90, 90},
       48,
       "P m -3 m",
       {{"Cs1", {0, 0, 0}}, {"Cl1", {0.5f, 0.5f, 0.5f}}}},
      {"sf_syntax_quoted_values.cif",
       {5.431f, 6.5f, 7.6f, 90, 90, 90},
       4,
       "P 1 21/c 1",
       {{"Fe 1", {0.1234f, 0.2345f, 0.3456f}},
        {"O 2", {0.4f, 0.1f, 0.2f}},
        {"O'3", {0.25f, 0.125f, 0.375f}},
        {"O'4", {0.7f, 0.6f, 0.1f}}}},
  };
  for (const Case& c : cases) {
    init_err_structure_files();
    const auto s = structure_files_test::read_structure(data_dir + "/" + c.file, "cif");
    ASSERT_FALSE(structure_error) << c.file << ": " << structure_error_message;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(s.cell.Lengths[k], c.cell[k]) << c.file;
      EXPECT_FLOAT_EQ(s.cell.Angles[k], c.cell[k + 3]) << c.file;
    }
    EXPECT_EQ(s.group.Multiplicity, c.multiplicity) << c.file;
    if (!c.same_group_as.empty()) {
      EXPECT_TRUE(cs::spgr_equal(s.group, tlvr::test_support::group_of(c.same_group_as))) << c.file;
    }
    ASSERT_EQ(s.atoms.natoms, static_cast<int>(c.atoms.size())) << c.file;
    for (std::size_t k = 0; k < c.atoms.size(); ++k) {
      EXPECT_EQ(s.atoms.atom[k].label, c.atoms[k].label) << c.file;
      for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.atoms.atom[k].x[i], c.atoms[k].x[i]) << c.file;
    }
  }
}

// A Hall symbol is decoded as one, also where a Hermann-Mauguin symbol is
// spelled the same: the twofold axis of P 2 is along c, whatever the cell.
TEST(CifSyntax, HallSymbolsThatAreAlsoHermannMauguinSymbols) {
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  for (const char* hall : {"P 2", "A 2", "I 2", "C 2", "-P 2", "P 2 2"}) {
    // A cell the group allows: gamma free about the twofold along c, 90
    // for the orthorhombic P 2 2.
    const std::string cell = "_cell_length_a 5.2\n_cell_length_b 6.3\n_cell_length_c 7.4\n_cell_angle_gamma " +
                             std::string(std::string_view(hall) == "P 2 2" ? "90" : "101") + "\n";
    for (const char* item : {"_space_group_name_Hall", "_symmetry_space_group_name_Hall"}) {
      const auto s = read_lines(split_lines("data_h\n" + cell + item + " '" + hall + "'\n" + atoms), "h.cif", "cif");
      ASSERT_FALSE(structure_error) << hall << ": " << structure_error_message;
      EXPECT_TRUE(cs::spgr_equal(s.group, tlvr::test_support::group_of_hall(hall))) << hall;
      // The twofold along c: -x, -y, z.
      bool twofold_c = false;
      for (int k = 0; k < s.group.Multiplicity; ++k)
        twofold_c = twofold_c || s.group.SymOp[static_cast<std::size_t>(k)].Rotation ==
                                     cs::Mat3<int>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
      EXPECT_TRUE(twofold_c) << hall;
    }
  }
}

// A rhombohedral group given by its symbol or number alone takes the
// rhombohedral axes in a rhombohedral cell, the hexagonal axes in a
// hexagonal cell; a suffix that names the axes is kept; operators on
// rhombohedral axes listed by the file give those axes whatever the symbol.
TEST(CifSyntax, RhombohedralGroupsTakeTheAxesOfTheCell) {
  const std::string rhombohedral_cell =
      "_cell_length_a 5.1\n_cell_length_b 5.1\n_cell_length_c 5.1\n"
      "_cell_angle_alpha 80\n_cell_angle_beta 80\n_cell_angle_gamma 80\n";
  const std::string hexagonal_cell =
      "_cell_length_a 5.1\n_cell_length_b 5.1\n_cell_length_c 13.1\n_cell_angle_gamma 120\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  struct Case {
    std::string symbol;
    int number;
  };
  const std::vector<Case> groups = {{"R 3", 146},   {"R -3", 148},  {"R 3 2", 155}, {"R 3 m", 160},
                                    {"R 3 c", 161}, {"R -3 m", 166}, {"R -3 c", 167}};
  for (const Case& g : groups) {
    const cs::Group_Symmetry_Type on_r = tlvr::test_support::group_of(g.symbol + " :R");
    const cs::Group_Symmetry_Type on_h = tlvr::test_support::group_of(g.symbol);
    ASSERT_EQ(on_h.Multiplicity, 3 * on_r.Multiplicity) << g.symbol;
    // The operators on rhombohedral axes, listed by the file.
    std::string rhombohedral_operators = "loop_\n_space_group_symop_operation_xyz\n";
    for (int k = 0; k < on_r.Multiplicity; ++k)
      rhombohedral_operators += "'" + on_r.SymopSymb[static_cast<std::size_t>(k)] + "'\n";
    struct Reading {
      std::string items;
      const cs::Group_Symmetry_Type* expected;
    };
    const std::vector<Reading> readings = {
        {rhombohedral_cell + "_symmetry_space_group_name_H-M '" + g.symbol + "'\n", &on_r},
        {rhombohedral_cell + "_space_group_IT_number " + std::to_string(g.number) + "\n", &on_r},
        {hexagonal_cell + "_symmetry_space_group_name_H-M '" + g.symbol + "'\n", &on_h},
        // A suffix that names the other axes than the cell's is a cell the
        // group does not allow: refused.
        {rhombohedral_cell + "_symmetry_space_group_name_H-M '" + g.symbol + " H'\n", nullptr},
        {hexagonal_cell + "_symmetry_space_group_name_H-M '" + g.symbol + " R'\n", nullptr},
        {rhombohedral_cell + "_symmetry_space_group_name_H-M '" + g.symbol + " H'\n" + rhombohedral_operators,
         &on_r},
        {rhombohedral_cell + rhombohedral_operators, &on_r},
    };
    for (const Reading& r : readings) {
      const auto s = read_lines(split_lines("data_r\n" + r.items + atoms), "r.cif", "cif");
      if (!r.expected) {
        EXPECT_TRUE(structure_error) << r.items;
        EXPECT_NE(structure_error_message.find("does not have the symmetry of its group: _cell_"), std::string::npos)
            << r.items << ": " << structure_error_message;
        continue;
      }
      ASSERT_FALSE(structure_error) << r.items << ": " << structure_error_message;
      EXPECT_EQ(s.group.Spg_Number, g.number) << r.items;
      EXPECT_TRUE(cs::spgr_equal(s.group, *r.expected)) << r.items << " gives " << s.group.Multiplicity;
    }
  }
}

// The operators of the file define the group: the symbol names it only
// when it holds each of them.
TEST(CifSyntax, TheOperatorsOfTheFileDefineTheGroup) {
  const std::string head =
      "data_o\n_cell_length_a 5.1\n_cell_length_b 6.1\n_cell_length_c 7.1\n_cell_angle_beta 100\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  struct Case {
    std::string items;
    std::string same_group_as;
  };
  const std::vector<Case> cases = {
      // The symbol's group holds every operator listed: the symbol's group.
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n",
       "P 1 21/c 1"},
      {"_symmetry_space_group_name_H-M 'C 1 2/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n", "C 1 2/c 1"},
      // An operator the symbol's group does not hold: the operators' group.
      {"_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n", "P -1"},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n"
       "x,y,z\n-x,y+1/2,-z\n-x,-y,-z\nx,-y+1/2,z\n",
       "P 1 21/m 1"},
  };
  for (const Case& c : cases) {
    const auto s = read_lines(split_lines(head + c.items + atoms), "o.cif", "cif");
    ASSERT_FALSE(structure_error) << c.items << ": " << structure_error_message;
    EXPECT_TRUE(cs::spgr_equal(s.group, tlvr::test_support::group_of(c.same_group_as))) << c.items;
  }
}

// Operators the file lists that build no group are an error naming the
// operator and its line, whatever symbol or number the block also gives:
// neither may stand in for them.
TEST(CifSyntax, ListedOperatorsThatBuildNoGroupAreRefusedWhateverElseIsGiven) {
  const std::string head =
      "data_o\n_cell_length_a 5.1\n_cell_length_b 6.1\n_cell_length_c 7.1\n_cell_angle_beta 100\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  const std::string fifth = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x+1/5,-y,-z\n";
  const std::string unreadable = "loop_\n_space_group_symop_operation_xyz\n'x,y,z'\n'x,y,q'\n";
  struct Case {
    std::string items;
    std::string message;
  };
  const std::vector<Case> cases = {
      {fifth, " => Problems with the symmetry operators -> operator '-x+1/5,-y,-z' in line 9: "},
      {"_space_group_IT_number 14\n" + fifth,
       " => Problems with the symmetry operators -> operator '-x+1/5,-y,-z' in line 10: "},
      {"_symmetry_Int_Tables_number 2\n" + fifth, " => Problems with the symmetry operators -> operator '-x+1/5"},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" + fifth,
       " => Problems with the symmetry operators -> operator '-x+1/5"},
      {"_space_group_name_Hall '-P 2ybc'\n" + fifth, " => Problems with the symmetry operators -> operator '-x+1/5"},
      {"_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" + unreadable,
       " => Problems with the symmetry operators -> operator 'x,y,q' in line 10: "},
  };
  for (const Case& c : cases) {
    const auto s = read_lines(split_lines(head + c.items + atoms), "o.cif", "cif");
    EXPECT_TRUE(structure_error) << c.items;
    EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << c.items << "\n" << structure_error_message;
    EXPECT_EQ(s.group.Multiplicity, 0) << c.items;
  }
}

// Lines of a text field are its text: an item, a loop header or a block
// header there changes nothing of the structure.
TEST(CifSyntax, TextFieldsHideWhatLooksLikeItems) {
  const std::string structure =
      "_cell_length_a 5.4\n_cell_length_b 5.4\n_cell_length_c 5.4\n_symmetry_space_group_name_H-M 'P m -3 m'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nCs1 0 0 0\n"
      "Cl1 0.5 0.5 0.5\n";
  for (const std::string text : {"_cell_length_a 99", "_atom_site_label", "data_other", "loop_\n_cell_length_b 7",
                                 "_symmetry_space_group_name_H-M 'P 1'", "'unbalanced"}) {
    for (const bool before : {true, false}) {
      const std::string field = "_publ_section_comment\n;\n" + text + "\n;\n";
      const auto lines = split_lines("data_t\n" + (before ? field + structure : structure + field));
      const auto s = read_lines(lines, "t.cif", "cif");
      ASSERT_FALSE(structure_error) << text << ": " << structure_error_message;
      EXPECT_FLOAT_EQ(s.cell.Lengths[0], 5.4f) << text;
      EXPECT_FLOAT_EQ(s.cell.Lengths[1], 5.4f) << text;
      EXPECT_EQ(s.group.Multiplicity, 48) << text;
      ASSERT_EQ(s.atoms.natoms, 2) << text;
      EXPECT_EQ(s.atoms.atom[1].label, "Cl1") << text;
      EXPECT_TRUE(cif_block_header_lines(lines) == std::vector<int>{1}) << text;
    }
  }
  // A text field left open would swallow the rest of the block: an error
  // naming its line, and no atoms.
  const auto open = read_lines(split_lines("data_t\n" + structure + "_publ_section_comment\n;\nnever closed\n"),
                               "t.cif", "cif");
  EXPECT_TRUE(structure_error);
  EXPECT_NE(structure_error_message.find("text field opened on line 14 is not closed"), std::string::npos)
      << structure_error_message;
  EXPECT_EQ(open.atoms.natoms, 0);
}

// Single items read by their own readers from values written in any form.
TEST(CifSyntax, ItemReadersTakeValuesInEveryForm) {
  const auto lines = split_lines(
      "_publ_section_title\n;\n Two lines\n of title\n;\n_chemical_name_common \"Iron 'rust' oxide\"\n"
      "_chemical_formula_sum\n;\nFe2 O3\n;\n_symmetry_space_group_name_H-M \"P n m a\"\n"
      "_cell_length_a '5.43(2)'\n_pd_phase_name 'Haematite, Fe2O3'\n");
  const int last = static_cast<int>(lines.size());
  std::string title, name, hm, phase;
  int first = 1;
  cif_read_title(lines, first, last, title);
  EXPECT_EQ(title, "Two lines of title");
  EXPECT_EQ(first, 1);
  first = 1;
  cif_read_phase_name(lines, first, last, phase);
  EXPECT_EQ(phase, "Haematite, Fe2O3");
  EXPECT_EQ(first, 13);
  first = 1;
  cif_read_chemical_name(lines, first, last, name);
  EXPECT_EQ(name, "Iron 'rust' oxide");
  EXPECT_EQ(first, 6);
  first = 1;
  cif_read_hm_symbol(lines, first, last, hm);
  EXPECT_EQ(hm, "P n m a");
  std::vector<std::string> symbols(4);
  std::vector<float> counts(4);
  int n = 0;
  first = 1;
  cif_read_formula(lines, first, last, n, symbols, counts);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(symbols[0], "Fe");
  EXPECT_FLOAT_EQ(counts[1], 3.0f);
  std::array<float, 6> cell{}, sd{};
  first = 1;
  init_err_structure_files();
  cif_read_cell(lines, first, last, cell, &sd);
  EXPECT_FALSE(structure_error) << structure_error_message;
  EXPECT_FLOAT_EQ(cell[0], 5.43f);
  EXPECT_NEAR(sd[0], 0.02f, 1e-7f);
}

// Every cut of every syntax fixture reads or fails with a message, never
// more atoms than the file holds.
TEST(CifSyntax, EveryTruncationOfTheFixturesFailsCleanlyOrReads) {
  for (const char* name : {"sf_syntax_text_fields.cif", "sf_syntax_quoted_values.cif",
                           "sf_syntax_rhombohedral_operators.cif", "sf_syntax_block_headers.cif"}) {
    const auto lines = structure_files_test::fixture_lines(name);
    for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
      std::vector<std::string> part(lines.begin(), lines.begin() + static_cast<long>(cut));
      if (cut > 0) part.back() = part.back().substr(0, part.back().size() / 2);
      Cell_Type cell;
      Group_Symmetry_Type group;
      Structure_Atom_List_Type atoms;
      init_err_structure_files();
      read_structure_cif(part, static_cast<int>(part.size()), cell, group, atoms);
      if (structure_error) {
        EXPECT_FALSE(structure_error_message.empty());
      }
      EXPECT_LE(atoms.natoms, 4) << name << " " << cut;
      EXPECT_EQ(static_cast<std::size_t>(atoms.natoms), atoms.atom.size());
    }
  }
}

}  // namespace
