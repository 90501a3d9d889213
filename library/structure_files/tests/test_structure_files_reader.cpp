// The reading of any structure file: the lines it works on, the reader of
// each format, one structure in four formats, and molecular crystals read
// from formats without molecule blocks.
#include <gtest/gtest.h>

#include <array>
#include <cctype>  // toupper
#include <cmath>   // fmod
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::read_structure;

TEST(StructureFile, MissingFileIsReportedByItsName) {
  Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  read_structure_file(data_dir + "/no_such_file.qzf", cell, group, atoms);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, "The file " + data_dir + "/no_such_file.qzf contains nothing");
  EXPECT_EQ(cell.Lengths[0], 0.0f);  // no cell of an earlier call survives
}

// An input that is there but cannot be read (here a directory of that name,
// which no one can read) is said to be so, naming it, in every format; the
// structure of an earlier call does not survive.
TEST(StructureFile, AnInputThatCannotBeReadIsSaidToBe) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "unreadable_structures";
  std::filesystem::remove_all(dir);
  for (const char* name : {"x.qzf", "x.cif", "x.res", "x.pcr"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(dir / name);
    Cell_Type cell;
    tlvr::crystal_metrics::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_file((dir / name).string(), cell, group, atoms);
    EXPECT_TRUE(structure_error);
    EXPECT_EQ(structure_error_message, "The file " + (dir / name).string() + " cannot be read: it is a directory");
    EXPECT_EQ(cell.Lengths[0], 0.0f);
    EXPECT_EQ(atoms.natoms, 0);
    File_Lines_Type lines;
    init_err_structure_files();
    file_to_lines((dir / name).string(), lines);
    EXPECT_EQ(structure_error_message, "The file " + (dir / name).string() + " cannot be read: it is a directory");
    EXPECT_EQ(lines.nlines, 0);
  }
  std::filesystem::remove_all(dir);
}

// Lines of any length are read whole: long comments, a comment after an
// atom row and a long text field leave the structure as it is; the same
// block without any group information fails naming the file.
TEST(StructureFile, LongLinesAreReadWhole) {
  const std::vector<std::string> block = {
      "data_long",
      "# " + std::string(300, 'c'),
      "_publ_section_comment",
      ";",
      std::string(1000, 't'),
      ";",
      "_cell_length_a 5.0 # " + std::string(200, 'a'),
      "_cell_length_b 6.0",
      "_cell_length_c 7.0",
      "_cell_angle_beta 100.0",
      "_symmetry_space_group_name_H-M 'P 21/c'",
      "loop_",
      "_atom_site_label",
      "_atom_site_fract_x",
      "_atom_site_fract_y",
      "_atom_site_fract_z",
      "_atom_site_U_iso_or_equiv",
      "C1 0.1 0.2 0.3 0.02 # " + std::string(300, 'r'),
      "O1 0.3 0.2 0.1 0.03",
  };
  auto [cell, group, atoms] = structure_files_test::read_lines(block, "long.cif", "CIF");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_FLOAT_EQ(cell.Lengths[0], 5.0f);
  EXPECT_EQ(group.Spg_Number, 14);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_FLOAT_EQ(atoms.atom[0].ueq, 0.02f);
  EXPECT_EQ(atoms.atom[1].label, "O1");

  std::vector<std::string> no_group = block;
  no_group.erase(no_group.begin() + 10);  // the symbol
  structure_files_test::read_lines(no_group, "long.cif", "CIF");
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, " => No Space Group/No Symmetry information in this file (file long.cif)");
}

// A symbol the group builder rejects is this reader's error, not a group
// without operators.
TEST(StructureFile, RejectedSpaceGroupSymbolIsTheReadersError) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  File_Lines_Type lines;
  lines.line = {"Cell 5 6 7 90 90 90", "Spgr Q 9 9", "Atom C1 C 0 0 0"};
  lines.nlines = 3;
  read_structure_file("not read", cell, group, atoms, "QZF", std::nullopt, nullptr, &lines);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message.rfind(" => Problems with the space group 'Q 9 9'", 0), 0u) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 0);
}

// An operator that is no crystallographic operator (determinant 2 read as
// written, or a matrix of determinant 1 whose powers never repeat) stops
// every reader, which names the operator and its line.
TEST(StructureFile, OperatorsOfNoSpaceGroupAreRefusedWithTheirLine) {
  struct Case {
    const char* mode;
    std::vector<std::string> lines;
    const char* named;
  };
  const Case cases[] = {
      {"SHX", {"TITL bad", "CELL 0.71 5 6 7 90 90 90", "LATT 1", "SYMM X, Y+Y, Z", "SFAC C", "UNIT 1", "C1 1 0.1 0.2 0.3 11.0 0.02", "END"},
       "operator 'X, Y+Y, Z' in line 4: "},
      {"CIF", {"data_bad", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "_cell_angle_alpha 90",
               "_cell_angle_beta 90", "_cell_angle_gamma 90", "loop_", "_space_group_symop_operation_xyz", "'x,y,z'",
               "'y,x+y,z'", "", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
               "_atom_site_fract_z", "C1 0.1 0.2 0.3"},
       "operator 'y,x+y,z' in line 11: "},
      {"QZF", {"Cell 5 6 7 90 90 90", "Gen -x,-y,z", "Gen z,x,y+2z", "Atom C1 C 0.1 0.2 0.3 0.5 1.0"},
       "operator 'z,x,y+2z' in line 3: "},
  };
  for (const Case& c : cases) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    File_Lines_Type lines;
    lines.line = c.lines;
    lines.nlines = static_cast<int>(c.lines.size());
    init_err_structure_files();
    read_structure_file("not read", cell, group, atoms, c.mode, std::nullopt, nullptr, &lines);
    EXPECT_TRUE(structure_error) << c.mode;
    EXPECT_NE(structure_error_message.find(c.named), std::string::npos) << structure_error_message;
    EXPECT_EQ(group.Multiplicity, 0) << c.mode;
  }
}

// An operator cut short after any of its parts is refused naming its own
// line, never an earlier line (a title, a remark) that holds the same text.
TEST(StructureFile, ACutOperatorIsNamedAtItsOwnLine) {
  struct Case {
    const char* mode;
    std::vector<std::string> lines;  // "@" stands for the cut operator
    int line;                        // the line of the operator
  };
  const Case cases[] = {
      {"SHX", {"TITL -x,y+1/2 and x", "CELL 0.71 5 6 7 90 101 90", "ZERR 2 0.001 0.001 0.001 0 0.01 0", "LATT 1",
               "REM -x,y+1/2", "SYMM @", "SFAC C", "UNIT 2", "C1 1 0.1 0.2 0.3 11.0 0.02", "END"},
       6},
      {"CIF", {"data_x", "# -x,y+1/2 and x", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7",
               "_cell_angle_alpha 90", "_cell_angle_beta 101", "_cell_angle_gamma 90", "loop_",
               "_space_group_symop_operation_xyz", "'x,y,z'", "'@'", "", "loop_", "_atom_site_label",
               "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "C1 0.1 0.2 0.3"},
       12},
      {"QZF", {"Title -x,y+1/2 and x", "Cell 5 6 7 90 101 90", "! -x,y+1/2", "Symm x,y,z", "Symm @",
               "Atom C1 C 0.1 0.2 0.3 0.5 1.0"},
       5},
  };
  for (const Case& c : cases)
    for (const std::string cut : {"-x", "-x,y+1/2", "-x,y+1/2,", "x"}) {
      SCOPED_TRACE(std::string(c.mode) + ": " + cut);
      File_Lines_Type lines;
      for (std::string line : c.lines) {
        const std::size_t at = line.find('@');
        if (at != std::string::npos) line.replace(at, 1, std::string(c.mode) == "SHX" ? tlvr::string_utilities::u_case(cut) : cut);
        lines.line.push_back(line);
      }
      lines.nlines = static_cast<int>(lines.line.size());
      Cell_Type cell;
      Group_Symmetry_Type group;
      Structure_Atom_List_Type atoms;
      init_err_structure_files();
      read_structure_file("not read", cell, group, atoms, c.mode, std::nullopt, nullptr, &lines);
      ASSERT_TRUE(structure_error);
      EXPECT_NE(structure_error_message.find("' in line " + std::to_string(c.line) + ": "), std::string::npos)
          << structure_error_message;
      EXPECT_EQ(group.Multiplicity, 0);
    }
}

// The group of a structure file given as its lines and its format.
Group_Symmetry_Type group_of_lines(const std::vector<std::string>& text, const char* mode) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  File_Lines_Type lines;
  lines.line = text;
  lines.nlines = static_cast<int>(text.size());
  init_err_structure_files();
  read_structure_file("not read", cell, group, atoms, mode, std::nullopt, nullptr, &lines);
  return group;
}

// One grammar of operators in every structure file: each malformed form is
// refused at its line, saying why, whether a CIF loop, a SHELX SYMM line or
// a QZF Gen line holds it, and nothing of the group is kept.
TEST(StructureFile, MalformedOperatorsAreRefusedAtTheirLineSayingWhy) {
  struct Case {
    const char* op;  // as a CIF and QZF hold it; SHELX takes it in capitals
    const char* why;
  };
  const Case cases[] = {
      {"-x,y+1/2,-z+1/0", "has a fraction whose denominator is 0"},
      {"-x,y+1/2,-z,x", "has more than three components"},
      {"-x,y+1/2,-z+", "ends a component with a sign"},
      {"-x,y+1/2,+-z", "has two signs one after the other"},
      {"-x,y+1//2,-z", "has a fraction without its denominator"},
      {"-x,y++1/2,-z", "has two signs one after the other"},
      {"-x,y+1/2,-z*1", "has more than three components"},
      {"-x,y+1/2,-z 1", "has two terms not joined by a sign"},
      {"-x,y+1/2,-z+1/2/2", "has a fraction whose denominator is no whole number"},
  };
  for (const Case& c : cases) {
    std::string upper = c.op;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::vector<std::pair<const char*, std::vector<std::string>>> files = {
        {"CIF", {"data_bad", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7", "_cell_angle_alpha 90",
                 "_cell_angle_beta 90", "_cell_angle_gamma 90", "loop_", "_space_group_symop_operation_xyz", "'x,y,z'",
                 std::string("'") + c.op + "'", "", "loop_", "_atom_site_label", "_atom_site_fract_x",
                 "_atom_site_fract_y", "_atom_site_fract_z", "C1 0.1 0.2 0.3"}},
        {"SHX", {"TITL bad", "CELL 0.71 5 6 7 90 90 90", "LATT -1", "SYMM " + upper, "SFAC C", "UNIT 1",
                 "C1 1 0.1 0.2 0.3 11.0 0.02", "END"}},
        {"QZF", {"Cell 5 6 7 90 90 90", std::string("Gen ") + c.op, "Atom C1 C 0.1 0.2 0.3 0.5 1.0"}},
    };
    const std::map<std::string, int> line_of = {{"CIF", 11}, {"SHX", 4}, {"QZF", 2}};
    for (const auto& [mode, text] : files) {
      const Group_Symmetry_Type group = group_of_lines(text, mode);
      const std::string shown = std::string(mode) == "SHX" ? upper : c.op;
      EXPECT_TRUE(structure_error) << mode << " " << c.op;
      EXPECT_NE(structure_error_message.find("in line " + std::to_string(line_of.at(mode)) + ":"), std::string::npos)
          << mode << ": " << structure_error_message;
      EXPECT_NE(structure_error_message.find("The operator '" + shown + "' " + c.why), std::string::npos)
          << mode << ": " << structure_error_message;
      EXPECT_EQ(group.Multiplicity, 0) << mode << " " << c.op;
    }
  }
}

// Thirds written to three decimals are thirds: P 31 2 1 and P 62 2 2 from
// their operators so written read as the tabulated groups.
TEST(StructureFile, ThirdsWrittenToThreeDecimalsAreThirds) {
  struct Case {
    std::vector<std::string> ops;
    int number;
  };
  const Case cases[] = {
      {{"x,y,z", "-y,x-y,z+0.333", "-x+y,-x,z+0.667", "y,x,-z", "x-y,-y,-z+0.667", "-x,-x+y,-z+0.333"}, 152},
      // The whole list: one of half the group's operators is no group's list.
      {{"x,y,z", "x-y,x,z+0.333", "-y,x-y,z+0.667", "-x,-y,z", "-x+y,-x,z+0.333", "y,-x+y,z+0.667", "y,x,-z+0.667",
        "-x+y,y,-z", "-x,-x+y,-z+0.333", "-y,-x,-z+0.667", "x-y,-y,-z", "x,x-y,-z+0.333"},
       180},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text = {"data_thirds", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 7",
                                     "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 120", "loop_",
                                     "_space_group_symop_operation_xyz"};
    for (const std::string& op : c.ops) text.push_back("'" + op + "'");
    for (const char* line : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                             "_atom_site_fract_z", "C1 0.1 0.2 0.3"})
      text.push_back(line);
    const Group_Symmetry_Type group = group_of_lines(text, "CIF");
    ASSERT_FALSE(structure_error) << c.ops[1] << ": " << structure_error_message;
    EXPECT_EQ(group.Spg_Number, c.number) << c.ops[1];
    for (const auto& op : group.SymOp)
      for (float t : op.Translation) EXPECT_NEAR(std::fmod(t * 3.0f + 0.5f, 1.0f) - 0.5f, 0.0f, 1.0e-6f) << c.ops[1];
  }
}

TEST(StructureFile, EmptyLinesRecordReceivesTheFileLines) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  File_Lines_Type received;
  read_structure_file(data_dir + "/sf_p21c.qzf", cell, group, atoms, std::nullopt, std::nullopt, nullptr, &received);
  EXPECT_EQ(received.nlines, 10);
  EXPECT_FLOAT_EQ(cell.Lengths[1], 6.2f);
}

// One structure written by hand as CIF, SHELX, control and QZF files.
TEST(StructureFile, OneStructureInFourFormats) {
  struct Format {
    std::string file;
    std::string mode;
  };
  const std::vector<Format> formats = {
      {"sf_p21c.cif", "CIF"}, {"sf_p21c.res", "shx"}, {"sf_p21c.pcr", "pcr"}, {"sf_p21c.qzf", "qzf"}};
  // Occupancy factors (chemical occupancy times m/M), Biso of the isotropic
  // atoms and betas of O1 computed by hand from U in this cell.
  const std::vector<std::string> labels = {"Fe1", "O1", "Na1"};
  const std::vector<std::array<float, 3>> x = {{0, 0, 0}, {0.25f, 0.12f, 0.34f}, {0.6f, 0.3f, 0.1f}};
  const std::vector<float> occ = {0.5f, 1.0f, 0.5f};
  const std::vector<int> mult = {2, 4, 4};
  const std::vector<float> biso = {0.7895683f, 0.0f, 1.5791366f};
  const std::array<float, 6> betas = {0.0094839f, 0.0077026f, 0.0069434f, 0.0006371f, 0.0011043f, -0.0002225f};
  for (const auto& f : formats) {
    auto [cell, group, atoms] = read_structure(data_dir + "/" + f.file, f.mode);
    ASSERT_FALSE(structure_error) << f.file << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(cell.Lengths[0], 5.1f) << f.file;
    EXPECT_FLOAT_EQ(cell.Angles[1], 101.5f) << f.file;
    EXPECT_EQ(group.Multiplicity, 4) << f.file;
    EXPECT_EQ(group.Spg_Number, 14) << f.file;
    ASSERT_EQ(atoms.natoms, 3) << f.file;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& a = atoms.atom[k];
      EXPECT_EQ(a.label, labels[k]) << f.file;
      for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(a.x[j], x[k][j], 1e-6f) << f.file;
      EXPECT_NEAR(a.occ, occ[k], 1e-5f) << f.file << " " << a.label;
      EXPECT_EQ(a.mult, mult[k]) << f.file << " " << a.label;
      if (k == 1) {
        EXPECT_EQ(a.thermal_kind, "aniso") << f.file;
        EXPECT_EQ(a.aniso_kind, "beta") << f.file;
        for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(a.u[j], betas[j], 2e-7f) << f.file << " beta " << j;
      } else {
        EXPECT_EQ(a.thermal_kind, "isotr") << f.file;
        EXPECT_NEAR(a.biso, biso[k], 2e-5f) << f.file << " " << a.label;
      }
    }
  }
}

TEST(MolecularStructureFile, OtherFormatsGiveCellGroupAndFreeAtoms) {
  const std::string file = data_dir + "/sf_p21c.cif";
  auto [cell, group, atoms] = read_structure(file, "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  Molecular_Structure_Type crystal;
  read_structure_file_mol(file, crystal, "CIF");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(crystal.cell.Lengths, cell.Lengths);
  EXPECT_EQ(crystal.space_group.HM_Symbol, group.HM_Symbol);
  ASSERT_EQ(crystal.n_free_atoms, atoms.natoms);
  EXPECT_EQ(crystal.free_atoms, std::vector<Structure_Atom_Type>(atoms.atom.begin(), atoms.atom.begin() + atoms.natoms));
  EXPECT_EQ(crystal.n_molecules, 0);

  read_structure_file_mol("no_such_file.qzf", crystal);
  ASSERT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, "The file no_such_file.qzf contains nothing");
  EXPECT_EQ(crystal.n_free_atoms, 0);
  EXPECT_TRUE(crystal.free_atoms.empty());
  EXPECT_EQ(crystal.n_molecules, 0);
  EXPECT_EQ(crystal.cell.Lengths[0], 0.0f);
}

}  // namespace
