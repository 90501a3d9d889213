// CIF reader: single items, atom loops, data blocks, damaged files, and
// inorganic structures read into groups, multiplicities and occupancy
// factors.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;

using structure_files_test::data_dir;
using structure_files_test::fixture_lines;
using structure_files_test::split_lines;

TEST(CifItems, SpaceGroupSymbolsQuotedUnquotedAndModernNames) {
  struct Case {
    std::string text;
    std::string hm;
    std::string hall;
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_H-M 'P 21/c'", "P 21/c", ""},
      {"_symmetry_space_group_name_H-M P21/c", "P21/c", ""},
      {"_symmetry_space_group_name_H-M\n'P n m a'", "P n m a", ""},
      {"_symmetry_space_group_name_H-M \"F d -3 m\"", "F d -3 m", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c H'", "R -3 c", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c R'", "R -3 c :R", ""},
      {"_symmetry_space_group_name_H-M 'P n n n Z'", "P n n n", ""},
      {"_symmetry_space_group_name_H-M 'P n n n S1'", "P n n n :1", ""},
      {"_space_group_name_H-M_alt 'R -3 m :H'", "R -3 m :H", ""},
      {"_space_group_name_H-M_alt 'P 1 21/c 1'\n_space_group_name_Hall '-P 2ybc'", "P 1 21/c 1", "-P 2ybc"},
      {"_symmetry_space_group_name_H-M ?\n_symmetry_space_group_name_Hall  -P_2ybc", "", "-P_2ybc"},
      {"_symmetry_space_group_name_H-Mx 'P 1'", "", ""},
  };
  for (const auto& c : cases) {
    const auto lines = split_lines(c.text);
    std::string hm, hall;
    int first = 1;
    cif_read_hm_symbol(lines, first, static_cast<int>(lines.size()), hm);
    first = 1;
    cif_read_hall_symbol(lines, first, static_cast<int>(lines.size()), hall);
    EXPECT_EQ(hm, c.hm) << c.text;
    EXPECT_EQ(hall, c.hall) << c.text;
  }
}

TEST(CifItems, OperatorsQuotedOrNotWithTheirLoopNames) {
  struct Case {
    std::string text;
    std::vector<std::string> ops;
  };
  const std::vector<Case> cases = {
      // A blank line does not end a loop: its rows go on to the next name.
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n\"-x, -y, -z\"\n\n'x, y, -z'",
       {"x, y, z", "-x, -y, -z", "x, y, -z"}},
      {"loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n1 x,y,z\n2 -x,-y,-z\nloop_\n_atom_site_label",
       {"x,y,z", "-x,-y,-z"}},
      {"loop_\n_space_group_symop_operation_xyz\n_space_group_symop_id\nx,y,z 1\n-x,y+1/2,-z+1/2 2\n_cell_length_a 5",
       {"x,y,z", "-x,y+1/2,-z+1/2"}},
      {"_cell_length_a 5", {}},
  };
  for (const auto& c : cases) {
    const auto lines = split_lines(c.text);
    std::vector<std::string> ops(8);
    int n = 0, first = 1;
    cif_read_symmetry_ops(lines, first, static_cast<int>(lines.size()), n, ops);
    ASSERT_EQ(n, static_cast<int>(c.ops.size())) << c.text;
    for (int k = 0; k < n; ++k) EXPECT_EQ(ops[static_cast<std::size_t>(k)], c.ops[static_cast<std::size_t>(k)]);
  }
  // More operators than the caller's table holds stop at its size.
  std::string many = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (int k = 0; k < 5; ++k) many += "'x,y,z'\n";
  const auto lines = split_lines(many);
  std::vector<std::string> ops(3);
  int n = 0, first = 1;
  cif_read_symmetry_ops(lines, first, static_cast<int>(lines.size()), n, ops);
  EXPECT_EQ(n, 3);
}

TEST(CifItems, CellWithStandardDeviations) {
  const auto lines = fixture_lines("sf_p21c.cif");
  const int last = static_cast<int>(lines.size());
  std::array<float, 6> v{}, sd{};
  int first = 1;
  cif_read_cell(lines, first, last, v, &sd);
  EXPECT_FLOAT_EQ(v[0], 5.1f);
  EXPECT_FLOAT_EQ(v[4], 101.5f);
  EXPECT_NEAR(sd[0], 0.0003f, 1e-7f);
  EXPECT_NEAR(sd[2], 0.0005f, 1e-7f);
  EXPECT_NEAR(sd[4], 0.02f, 1e-6f);
  EXPECT_EQ(sd[3], 0.0f);
}

TEST(CifItems, WavelengthWithAStandardDeviation) {
  const auto lines = fixture_lines("sf_p21c.cif");
  const int last = static_cast<int>(lines.size());
  float wavelength = 0.0f;
  int first = 1;
  cif_read_wavelength(lines, first, last, wavelength);
  EXPECT_FLOAT_EQ(wavelength, 0.71073f);
  const auto cu = split_lines("_diffrn_radiation_wavelength 1.54056(1)");
  first = 1;
  cif_read_wavelength(cu, first, 1, wavelength);
  EXPECT_FLOAT_EQ(wavelength, 1.54056f);  // a standard deviation does not hide the value
}

TEST(CifItems, FormulaUnitsZ) {
  const auto lines = fixture_lines("sf_p21c.cif");
  int z = 0;
  int first = 1;
  cif_read_z(lines, first, static_cast<int>(lines.size()), z);
  EXPECT_EQ(z, 2);
}

TEST(CifItems, FormulaSymbolsCountsAndCapacity) {
  const auto lines = fixture_lines("sf_p21c.cif");
  const int last = static_cast<int>(lines.size());
  std::vector<std::string> symbols(15);
  std::vector<float> counts(15);
  int ntypes = 0;
  int first = 1;
  cif_read_formula(lines, first, last, ntypes, symbols, counts);
  ASSERT_EQ(ntypes, 3);
  EXPECT_EQ(symbols[0], "Fe");
  EXPECT_EQ(symbols[1], "Na");
  EXPECT_FLOAT_EQ(counts[2], 4.0f);
  const auto organic = split_lines("_chemical_formula_sum 'C6 H12.5 O'");
  first = 1;
  cif_read_formula(organic, first, 1, ntypes, symbols, counts);
  ASSERT_EQ(ntypes, 3);
  EXPECT_EQ(symbols[1], "H");
  EXPECT_FLOAT_EQ(counts[1], 12.5f);
  EXPECT_FLOAT_EQ(counts[2], 1.0f);
  // Sixteen words into a table of fifteen stop at fifteen.
  const auto long_formula = split_lines("_chemical_formula_sum 'H1 H2 H3 H4 H5 H6 H7 H8 H9 H1 H2 H3 H4 H5 H6 H7'");
  first = 1;
  cif_read_formula(long_formula, first, 1, ntypes, symbols, counts);
  EXPECT_EQ(ntypes, 15);
}

TEST(CifItems, TitleAndChemicalName) {
  const auto lines = fixture_lines("sf_p21c.cif");
  const int last = static_cast<int>(lines.size());
  std::string title, name;
  int first = 1;
  cif_read_title(lines, first, last, title);
  EXPECT_EQ(title, "Test structure with a special position");
  first = 1;
  cif_read_chemical_name(lines, first, last, name);
  EXPECT_EQ(name, "Iron sodium oxide");
}

TEST(CifAtoms, AtomSiteLoopWithAnisotropicRows) {
  const auto lines = fixture_lines("sf_p21c.cif");
  Structure_Atom_List_Type atoms;
  int n = 0, first = 1;
  init_err_structure_files();
  cif_read_atoms(lines, first, static_cast<int>(lines.size()), n, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(n, 3);
  ASSERT_EQ(atoms.natoms, 3);
  const auto& fe = atoms.atom[0];
  EXPECT_EQ(fe.label, "Fe1");
  EXPECT_EQ(fe.chem_symbol, "Fe");
  EXPECT_EQ(fe.scatterer_symbol, "Fe3+");
  EXPECT_FLOAT_EQ(fe.ueq, 0.01f);
  EXPECT_NEAR(fe.biso, 0.7895683f, 1e-6f);
  const auto& o = atoms.atom[1];
  EXPECT_EQ(o.thermal_kind, "aniso");
  EXPECT_EQ(o.aniso_kind, "u_ij");
  EXPECT_FLOAT_EQ(o.u[5], -0.0005f);
  EXPECT_NEAR(o.u_std[2], 0.0004f, 1e-8f);
  EXPECT_NEAR(o.x_std[0], 0.0003f, 1e-8f);
  const auto& na = atoms.atom[2];
  EXPECT_FLOAT_EQ(na.occ, 0.5f);
  EXPECT_NEAR(na.occ_std, 0.01f, 1e-7f);
  EXPECT_EQ(na.chem_symbol, "Na");
}

TEST(CifAtoms, SplitRowsCommentsUnknownValuesAndWholeLabels) {
  // Aniso rows go to the atom of the same whole label; a row split over two
  // lines is joined; a comment between rows is passed over; "?" is unknown.
  const std::string text =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n_atom_site_calc_flag\n"
      "C1011 0.1 0.2 0.3 1 d\nC101 0.4 0.5\n 0.6 ? d\n# a comment\nca2 0.7 0.8 0.9 1 d\n\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "C101 0.01 0.02 0.03 0 0 0\nX9 0.01 0.02 0.03 0 0 0\n";
  const auto lines = split_lines(text);
  Structure_Atom_List_Type atoms;
  int n = 0, first = 1;
  init_err_structure_files();
  cif_read_atoms(lines, first, static_cast<int>(lines.size()), n, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(n, 3);
  EXPECT_EQ(atoms.atom[0].thermal_kind, "isotr");
  EXPECT_EQ(atoms.atom[1].label, "C101");
  EXPECT_EQ(atoms.atom[1].thermal_kind, "aniso");
  EXPECT_FLOAT_EQ(atoms.atom[1].x[2], 0.6f);
  EXPECT_FLOAT_EQ(atoms.atom[1].occ, 1.0f);
  EXPECT_EQ(atoms.atom[2].chem_symbol, "Ca");
}

TEST(CifAtoms, DamagedLoopsNameTheirLine) {
  struct Case {
    std::string text;
    std::string message_part;
  };
  const std::string head = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const std::vector<Case> cases = {
      {head + "O1 0.1 0.2 0.3\nO2 0.1 abc 0.3\n", "line 7, item _atom_site_fract_y"},
      {head + "O1 0.1 0.2 0.3\nO2 0.1", "row starting on line 7"},
      {"loop_\n_atom_site_label\n_atom_site_fract_x\nO1 0.1\n",
       " Error reading atoms: the atom-site loop of line 2 has no _atom_site_fract_y, _atom_site_fract_z"},
      {"loop_\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n0.1 0.2 0.3\n",
       " Error reading atoms: the atom-site loop of line 2 has no _atom_site_label"},
      {"loop_\n_atom_site_label\n_atom_site_fract_z\nO1 0.3\n",
       " Error reading atoms: the atom-site loop of line 2 has no _atom_site_fract_x, _atom_site_fract_y"},
      {"data_empty\n", " Error reading atoms: no loop gives fractional coordinates"},
  };
  for (const auto& c : cases) {
    const auto lines = split_lines(c.text);
    Structure_Atom_List_Type atoms;
    int n = 0, first = 1;
    init_err_structure_files();
    cif_read_atoms(lines, first, static_cast<int>(lines.size()), n, atoms);
    EXPECT_TRUE(structure_error) << c.text;
    EXPECT_NE(structure_error_message.find(c.message_part), std::string::npos) << structure_error_message;
    EXPECT_EQ(atoms.natoms, 0);
  }
}

TEST(CifBlocks, BlocksNumberedAsThePhaseListingAndOutOfRange) {
  const std::string bc = "_cell_length_b 8\n_cell_length_c 8\n";
  // Each phase block a structure (a failed block leaves no cell to tell it by).
  const std::string structure = bc +
                                "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                                "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  const std::string text =
      "data_global\n_cell_length_a 9.0\n" + bc +
      "data_phase1\n_cell_length_a 4.0\n" + structure +
      "  data_phase2\n_cell_length_a 5.0\n" + structure +
      "DATA_phase3\n_cell_length_a 6.0\n" + structure +
      "Data_phase4\n_cell_length_a 7.0\n" + structure;
  const auto lines = split_lines(text);
  for (int block = 1; block <= 4; ++block) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_cif(lines, static_cast<int>(lines.size()), cell, group, atoms, std::nullopt, block);
    EXPECT_FALSE(structure_error) << block << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(cell.Lengths[0], 3.0f + static_cast<float>(block)) << block;
  }
  for (int block : {0, 5, 21}) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_cif(lines, static_cast<int>(lines.size()), cell, group, atoms, std::nullopt, block);
    EXPECT_TRUE(structure_error);
    EXPECT_NE(structure_error_message.find("is not in this file (it holds 4)"), std::string::npos)
        << structure_error_message;
  }
  // Every block of a file of many is read, as the phase listing names it:
  // block k holds one atom at x = k / 100 in a cell of a = k + 3.
  std::string many;
  for (int k = 1; k <= 25; ++k)
    many += "data_b" + std::to_string(k) + "\n_cell_length_a " + std::to_string(k + 3) + "\n" + bc +
            "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
            "_atom_site_fract_y\n_atom_site_fract_z\nC" + std::to_string(k) + " " + std::to_string(k / 100.0) +
            " 0 0\n";
  const std::string file = ::testing::TempDir() + "sf_25_blocks.cif";
  {
    std::ofstream out(file);
    out << many;
  }
  std::array<std::string, 30> names;
  std::array<Phase_Line_Range, 30> ranges{};
  int n = 0;
  count_phases_in_file(file, n, names, ranges);
  ASSERT_EQ(n, 25);
  for (const int k : {1, 20, 21, 25}) {
    EXPECT_EQ(names[static_cast<std::size_t>(k - 1)], "b" + std::to_string(k));
    const auto s = structure_files_test::read_structure(file, "cif", k);
    ASSERT_FALSE(structure_error) << k << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(s.cell.Lengths[0], static_cast<float>(k + 3)) << k;
    ASSERT_EQ(s.atoms.natoms, 1) << k;
    EXPECT_EQ(s.atoms.atom[0].label, "C" + std::to_string(k));
    EXPECT_NEAR(s.atoms.atom[0].x[0], k / 100.0f, 1e-6f) << k;
  }
  structure_files_test::read_structure(file, "cif", 26);
  EXPECT_NE(structure_error_message.find("Data block number 26 is not in this file (it holds 25)"),
            std::string::npos)
      << structure_error_message;
}

// Block headers are reserved words of any case: DATA_first and Data_second
// are two blocks, the first without symmetry, the second rock salt; the
// phase listing counts the same two. A global block in any case opens none.
TEST(CifBlocks, HeadersInAnyCaseAreBlocks) {
  const std::string atoms = "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const std::string text =
      "GLOBAL_\n_journal_name_full 'x'\n"
      "DATA_first\n_cell_length_a 4.12\n_cell_length_b 4.12\n_cell_length_c 4.12\n" + atoms +
      "Cs1 0 0 0\nCl1 0.5 0.5 0.5\n"
      "Data_Global\n_journal_year 2001\n"
      "Data_second\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
      "_symmetry_space_group_name_H-M 'F m -3 m'\n" + atoms + "Na1 0 0 0\nCl1 0.5 0.5 0.5\n";
  const auto lines = split_lines(text);
  EXPECT_EQ(cif_block_header_lines(lines), (std::vector<int>{1, 3, 17, 19}));

  const std::string file = ::testing::TempDir() + "sf_block_headers.cif";
  {
    std::ofstream out(file);
    out << text;
  }
  std::array<std::string, 4> names;
  std::array<Phase_Line_Range, 4> ranges{};
  int n = 0;
  init_err_structure_files();
  count_phases_in_file(file, n, names, ranges);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(names[0], "first");
  EXPECT_EQ(names[1], "second");

  struct Case {
    int block;
    std::string error;  // the start of the message; empty: read
    float a;
    int multiplicity;
    std::vector<std::string> labels;
    std::vector<int> mult;
  };
  const std::vector<Case> cases = {
      {1, " => No Space Group/No Symmetry information in this file", 0.0f, 0, {}, {}},
      {2, "", 5.64f, 192, {"Na1", "Cl1"}, {4, 4}},
      {3, " => Data block number 3 is not in this file (it holds 2)", 0.0f, 0, {}, {}},
  };
  for (const Case& c : cases) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type read;
    init_err_structure_files();
    read_structure_cif(lines, static_cast<int>(lines.size()), cell, group, read, std::nullopt, c.block);
    EXPECT_EQ(structure_error, !c.error.empty()) << c.block << ": " << structure_error_message;
    if (!c.error.empty()) {
      EXPECT_EQ(structure_error_message.rfind(c.error, 0), 0u) << structure_error_message;
      EXPECT_EQ(group.Multiplicity, 0) << c.block;
      EXPECT_EQ(cell.Lengths[0], 0.0f) << c.block;  // a failed block leaves no cell
    }
    if (c.a > 0.0f) {
      EXPECT_FLOAT_EQ(cell.Lengths[0], c.a) << c.block;
    }
    EXPECT_EQ(group.Multiplicity, c.multiplicity) << c.block;
    ASSERT_EQ(read.natoms, static_cast<int>(c.labels.size())) << c.block;
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      EXPECT_EQ(read.atom[k].label, c.labels[k]) << c.block;
      if (!c.mult.empty()) {
        EXPECT_EQ(read.atom[k].mult, c.mult[k]) << c.block;
      }
    }
  }
}

TEST(CifBlocks, EveryTruncationFailsCleanlyOrReads) {
  const auto lines = fixture_lines("sf_p21c.cif");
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
    EXPECT_LE(atoms.natoms, 3);
    EXPECT_EQ(static_cast<std::size_t>(atoms.natoms), atoms.atom.size());
  }
}

TEST(CifGroups, InorganicStructuresInSeveralSettings) {
  struct Case {
    int block;
    float a;
    float gamma;
    int number;       // space-group number
    int general;      // general multiplicity
    std::vector<std::string> labels;
    std::vector<int> mult;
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
    ASSERT_EQ(atoms.natoms, static_cast<int>(c.labels.size())) << c.block;
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      EXPECT_EQ(atoms.atom[k].label, c.labels[k]) << c.block;
      EXPECT_EQ(atoms.atom[k].mult, c.mult[k]) << c.block << " " << c.labels[k];
      EXPECT_NEAR(atoms.atom[k].occ, c.occ[k], 1e-6f) << c.block << " " << c.labels[k];
    }
  }
}

TEST(CifGroups, RejectedSymbolIsAnErrorAndLeavesNoStructure) {
  const std::vector<std::string> lines = {
      "data_bad",
      "_cell_length_a 5",
      "_cell_length_b 5",
      "_cell_length_c 5",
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
  EXPECT_EQ(structure_error_message.rfind(" => Problems with the space group symbol 'Q 9 9' (line ", 0), 0u)
      << structure_error_message;
  EXPECT_EQ(group.Multiplicity, 0);
  // No atoms with occupancies no group scaled, and no cell.
  EXPECT_EQ(atoms.natoms, 0);
  EXPECT_TRUE(atoms.atom.empty());
  EXPECT_EQ(cell.Lengths[0], 0.0f);
}

// The group comes from the first of the Hermann-Mauguin symbol, the Hall
// symbol, the operator loop and the group number that builds one.
TEST(CifGroups, FirstSourceThatBuildsAGroupGivesIt) {
  const std::string p21c_loop =
      "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y-1/2, z-1/2'\n";
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "C1 0.1 0.2 0.3\n";
  struct Case {
    std::string items;
    int number;            // 0: an error
    int multiplicity;
    std::string message;   // the start of the error
  };
  const std::vector<Case> cases = {
      {"_symmetry_space_group_name_H-M 'P21/c'\n", 14, 4, ""},
      {"_symmetry_space_group_name_H-M 'P21/c'\n" + p21c_loop, 14, 4, ""},
      {"_symmetry_space_group_name_H-M 'P 21/x'\n" + p21c_loop, 14, 4, ""},
      {"_symmetry_space_group_name_H-M 'P 21/c with a remark after it'\n" + p21c_loop, 14, 4, ""},
      {"_symmetry_space_group_name_H-M 'P 1 with a remark after it'\n", 0, 0,
       " => Problems with the space group symbol 'P 1 with a remark after it' (line 8) -> longer than 20 characters"},
      {"_symmetry_space_group_name_H-M 'Q 9 9'\n_symmetry_space_group_name_Hall '-P 2ybc'\n", 14, 4, ""},
      {"_space_group_name_H-M_alt 'Q 9 9'\n_space_group_IT_number 62\n", 62, 8, ""},
      {"_symmetry_Int_Tables_number 225\n", 225, 192, ""},
      {"_symmetry_space_group_name_H-M 'Q 9 9'\n", 0, 0, " => Problems with the space group symbol 'Q 9 9' (line 8) -> "},
      {"_symmetry_space_group_name_H-M 'Q 9 9'\n_symmetry_Int_Tables_number 231\n", 0, 0,
       " => Problems with the space group symbol 'Q 9 9' (line 8) -> "},
      {"_symmetry_Int_Tables_number 231\n", 0, 0, " => Problems with the space group number 231"},
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-y, x, q'\n", 0, 0,
       " => Problems with the symmetry operators -> "},
      {"", 0, 0, " => No Space Group/No Symmetry information in this file"},
  };
  for (const auto& c : cases) {
    const auto group = structure_files_test::read_lines(
        // A cubic cell, which every group of the cases allows.
        split_lines("data_g\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" + c.items + atoms), "g.cif",
        "cif").group;
    EXPECT_EQ(group.Spg_Number, c.number) << c.items;
    EXPECT_EQ(group.Multiplicity, c.multiplicity) << c.items;
    EXPECT_EQ(structure_error, c.number == 0) << c.items << ": " << structure_error_message;
    if (c.number == 0) {
      EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << structure_error_message;
    }
  }
}

// An atom given B (and no U) has U = B / 8 pi^2, through the writer and back.
TEST(CifAtoms, BWithoutUGivesU) {
  auto [cell, group, atoms] = structure_files_test::read_lines(
      split_lines("data_b\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                  "_symmetry_space_group_name_H-M 'P -1'\n"
                  "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                  "_atom_site_B_iso_or_equiv\nC1 0.1 0.2 0.3 1.5(1)\nO1 0.3 0.2 0.1 3.0\n"),
      "b.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(atoms.natoms, 2);
  // 8 pi^2 = 78.956835
  const std::vector<float> u = {0.0189977f, 0.0379954f};
  EXPECT_FLOAT_EQ(atoms.atom[0].biso, 1.5f);
  EXPECT_FLOAT_EQ(atoms.atom[0].biso_std, 0.1f);
  const std::string file = ::testing::TempDir() + "sf_b_only.cif";
  write_cif_submission_form(file, 2, "b only", cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  auto back = structure_files_test::read_structure(file, "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(back.atoms.natoms, 2);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(atoms.atom[k].ueq, u[k], 1e-7f) << k;
    EXPECT_NEAR(back.atoms.atom[k].ueq, u[k], 5e-5f) << k;  // as written
  }
}

}  // namespace

// A value that does not read is an error naming the item and its line, and
// nothing is read; "?" and "." stay unknown.
TEST(CifItems, AValueThatDoesNotReadNamesItsItemAndLine) {
  const std::string atoms =
      "_symmetry_space_group_name_H-M 'P -1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  struct Case {
    std::string cell;
    std::string item;
    int line;
  };
  const std::string angles = "_cell_angle_alpha 90\n_cell_angle_gamma 90\n";
  const std::vector<Case> cases = {
      {"_cell_length_a abc\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 90\n", "_cell_length_a", 2},
      {"_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 9o\n", "_cell_angle_beta", 5},
      {"_cell_length_a 5\n_cell_length_b nan\n_cell_length_c 7\n_cell_angle_beta 90\n", "_cell_length_b", 3}};
  for (const Case& c : cases) {
    const auto s =
        structure_files_test::read_lines(split_lines("data_x\n" + c.cell + angles + atoms), "x.cif", "cif");
    EXPECT_TRUE(structure_error) << c.cell;
    EXPECT_NE(structure_error_message.find(c.item), std::string::npos) << structure_error_message;
    EXPECT_NE(structure_error_message.find("line " + std::to_string(c.line)), std::string::npos)
        << structure_error_message;
    EXPECT_EQ(s.atoms.natoms, 0);
  }
  // A length given as unknown or not given, or an angle given as unknown
  // that the group does not fix, is no cell: it is refused, naming the item
  // (never read as 1 angstrom or 90 degrees). An angle not given is the 90
  // degrees of the dictionary.
  struct Missing {
    std::string cell;
    std::string message;
  };
  const std::vector<Missing> missing = {
      {"_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta ?\n" + angles,
       " => The cell item _cell_angle_beta on line 5 has no value ('?'), and the group P -1 does not fix it"},
      {"_cell_length_a 5\n_cell_length_b .\n_cell_length_c 7\n_cell_angle_beta 90\n" + angles,
       " => The cell item _cell_length_b on line 3 has no value ('.')"},
      {"_cell_length_a 5\n_cell_length_c 7\n_cell_angle_beta 90\n" + angles,
       " => The cell item _cell_length_b is not given in this data block"},
      {"", " => The cell item _cell_length_a is not given in this data block"},
  };
  for (const Missing& m : missing) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type list;
    const auto lines = split_lines("data_x\n" + m.cell + atoms);
    init_err_structure_files();
    read_structure_cif(lines, static_cast<int>(lines.size()), cell, group, list);
    EXPECT_EQ(structure_error_message, m.message) << m.cell;
    EXPECT_EQ(list.natoms, 0) << m.cell;
    EXPECT_EQ(group.Multiplicity, 0) << m.cell;
  }
  const auto right_angles = structure_files_test::read_lines(
      split_lines("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n" + atoms),
      "x.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_FLOAT_EQ(right_angles.cell.Angles[0], 90.0f);
  EXPECT_FLOAT_EQ(right_angles.cell.Angles[1], 100.0f);
  EXPECT_FLOAT_EQ(right_angles.cell.Angles[2], 90.0f);
}

// Values that do not fit their kind are refused, naming the item and the
// line: numbers no real holds (never stored as infinity), a cell no file
// may give, a negative occupancy (not taken as a full site). Nothing is
// read of such a block.
TEST(CifItems, ValuesThatDoNotFitTheirKindAreRefusedNamingItemAndLine) {
  struct Case {
    std::string a, alpha;  // the values of _cell_length_a and _cell_angle_alpha
    std::string row;       // the atom row: label x y z occupancy U
    std::string message;   // a part of the error
  };
  const std::string digits47 = "12345678901234567890123456789012345678901234567";
  const std::vector<Case> cases = {
      {"5.0", "90", "C1 1e39 0.2 0.3 1.0 0.01",
       "line 14, item _atom_site_fract_x, the value '1e39' is too large a number"},
      {"5.0", "90", "C1 0.1 " + digits47 + " 0.3 1.0 0.01",
       "line 14, item _atom_site_fract_y, the value '" + digits47.substr(0, 40)},
      {"5.0", "90", "C1 0.1 0.2 0.3 1e40 0.01",
       "line 14, item _atom_site_occupancy, the value '1e40' is too large a number"},
      {"5.0", "90", "C1 0.1 0.2 0.3 1.0 0.01(1e39)",
       "line 14, item _atom_site_U_iso_or_equiv, the value '0.01(1e39)' is too large a number"},
      {"5.0", "90", "C1 0.1 0.2 inf 1.0 0.01", "line 14, item _atom_site_fract_z, the value 'inf' is not a number"},
      {"5.0", "90", "C1 0.1 0.2 0.3 -0.5 0.01",
       "line 14, item _atom_site_occupancy, the value '-0.5' is a negative occupancy"},
      {"1e39", "90", "C1 0.1 0.2 0.3 1.0 0.01",
       "the item _cell_length_a on line 2: the value '1e39' is too large a number"},
      {"-5.0", "90", "C1 0.1 0.2 0.3 1.0 0.01",
       " Line 2: the cell value -5 of _cell_length_a is not a cell length (above 0 and below 10000 angstrom)"},
      {"0", "90", "C1 0.1 0.2 0.3 1.0 0.01", " Line 2: the cell value 0 of _cell_length_a"},
      {"20000", "90", "C1 0.1 0.2 0.3 1.0 0.01", " Line 2: the cell value 20000 of _cell_length_a"},
      {"5.0", "-60", "C1 0.1 0.2 0.3 1.0 0.01",
       " Line 5: the cell value -60 of _cell_angle_alpha is not a cell angle (above 0 and below 180 degrees)"},
      {"5.0", "180", "C1 0.1 0.2 0.3 1.0 0.01", " Line 5: the cell value 180 of _cell_angle_alpha"},
  };
  for (const Case& c : cases) {
    const std::string text = "data_x\n_cell_length_a " + c.a + "\n_cell_length_b 6\n_cell_length_c 7\n"
                             "_cell_angle_alpha " + c.alpha + "\n_symmetry_space_group_name_H-M 'P -1'\n"
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n" + c.row + "\n";
    const auto s = structure_files_test::read_lines(split_lines(text), "x.cif", "cif");
    EXPECT_TRUE(structure_error) << c.row;
    EXPECT_NE(structure_error_message.find(c.message), std::string::npos) << c.message << "\n" << structure_error_message;
    EXPECT_NE(structure_error_message.find("x.cif"), std::string::npos) << structure_error_message;
    EXPECT_EQ(s.atoms.natoms, 0) << c.row;
    EXPECT_EQ(s.group.Multiplicity, 0) << c.row;
  }
  // The same block with values that fit reads; an occupancy given as zero
  // is the empty site the file says (only an occupancy not given is the
  // full site).
  const auto good = structure_files_test::read_lines(
      split_lines("data_x\n_cell_length_a 9999\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 179\n"
                  "_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                  "_symmetry_space_group_name_H-M 'P -1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                  "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\nC1 0.1 0.2 0.3 0\n"),
      "x.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(good.atoms.natoms, 1);
  EXPECT_FLOAT_EQ(good.atoms.atom[0].occ, 0.0f);

  // Z and the group number beyond any integer are no Z and no number.
  const auto lines = split_lines("_cell_formula_units_Z 1e30\n");
  int z = 5, first = 1;
  init_err_structure_files();
  cif_read_z(lines, first, 1, z);
  EXPECT_EQ(z, 0);
  const auto numbered = structure_files_test::read_lines(
      split_lines("data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n" + std::string(
                      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n") +
                  "_symmetry_Int_Tables_number 1e30\nloop_\n_atom_site_label\n"
                  "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n"),
      "x.cif", "cif");
  EXPECT_TRUE(structure_error);
  EXPECT_NE(structure_error_message.find("Problems with the space group number 1e30"), std::string::npos)
      << structure_error_message;
}

// A space-group item with nothing after it, before a blank line or at the
// end of the file, has no value.
// A block whose syntax is damaged is refused naming the line, and leaves no
// structure: an item that lost its value (the symbol was taken as absent
// and the block refused for want of a group, or read in the group of its
// number), a value of no name, a loop that ends in the middle of a row.
TEST(CifBlocks, DamagedSyntaxIsRefusedNamingTheLine) {
  const std::string cell =
      "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_symmetry_Int_Tables_number 221\n";
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "Cs1 0 0 0\nCl1 0.5 0.5 0.5\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {cell + "_symmetry_space_group_name_Hall\n" + atoms,
       " => The data block is damaged: the item _symmetry_space_group_name_Hall on line 6 has no value"},
      {cell + "_symmetry_space_group_name_H-M 'P m -3 m' extra\n" + atoms,
       " => The data block is damaged: the value 'extra' on line 6 belongs to no data name"},
      {cell + "_symmetry_space_group_name_H-M 'P m -3 m'\n" + atoms + "O1 0.1\n_cell_measurement_temperature 295\n",
       " => The data block is damaged: the loop_ of line 7 ends in the middle of a row on line 14"},
  };
  for (const Case& c : cases) {
    const auto lines = split_lines(c.text);
    Cell_Type cell_read;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type read;
    init_err_structure_files();
    read_structure_cif(lines, static_cast<int>(lines.size()), cell_read, group, read);
    EXPECT_EQ(structure_error_message, c.message);
    EXPECT_EQ(read.natoms, 0);
    EXPECT_EQ(group.Multiplicity, 0);
    EXPECT_EQ(cell_read.Lengths[0], 0.0f);
  }
}

TEST(CifItems, ASymbolItemWithoutValueAtABlankLineOrTheEnd) {
  for (const std::string text : {"_symmetry_space_group_name_H-M", "_symmetry_space_group_name_H-M\n\n",
                                 "_space_group_name_Hall\n   \n_cell_length_a 5"}) {
    const auto lines = split_lines(text);
    std::string hm, hall;
    int first = 1;
    cif_read_hm_symbol(lines, first, static_cast<int>(lines.size()) + 2, hm);
    first = 1;
    cif_read_hall_symbol(lines, first, static_cast<int>(lines.size()) + 2, hall);
    EXPECT_EQ(hm, "") << text;
    EXPECT_EQ(hall, "") << text;
  }
}

// Charges written in the type symbols become the atoms' charges.
TEST(CifAtoms, ChargesOfTheTypeSymbols) {
  const auto s = structure_files_test::read_lines(
      split_lines("data_c\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                  "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                  "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                  "Cr1 Cr3+ 0 0 0\nO1 O2- 0.5 0 0\nNa1 Na+ 0 0.5 0\nC1 C 0 0 0.5\n"),
      "c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(s.atoms.natoms, 4);
  const std::vector<float> charges = {3.0f, -2.0f, 1.0f, 0.0f};
  for (std::size_t k = 0; k < charges.size(); ++k) EXPECT_FLOAT_EQ(s.atoms.atom[k].charge, charges[k]) << k;
  EXPECT_EQ(s.atoms.atom[0].chem_symbol, "Cr");
}

namespace {

using structure_files_test::read_structure;

// A block that holds a structure is a phase whatever its name: the blocks
// of a mineral database named data_global_00001, data_global_00002, or
// every one data_global; a global block without atoms is none. The phase
// listing and the reader number them alike.
TEST(CifBlocks, BlocksNamedGlobalThatHoldAStructureArePhases) {
  struct Case {
    std::string file;
    int block;
    std::string name;
    float a;
    int multiplicity;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"sf_syntax_amcsd_blocks.cif", 1, "global_00001", 4.5937f, 16, {"Ti", "O"}},
      {"sf_syntax_amcsd_blocks.cif", 2, "global_00002", 5.936f, 192, {"Pb", "S"}},
      {"sf_blocks_named_global.cif", 1, "global", 5.6402f, 192, {"Na", "Cl"}},
      {"sf_blocks_named_global.cif", 2, "global", 6.2931f, 192, {"K", "Cl"}},
  };
  for (const Case& c : cases) {
    const std::string path = data_dir + "/" + c.file;
    std::array<std::string, 4> names;
    std::array<Phase_Line_Range, 4> ranges{};
    int n = 0;
    count_phases_in_file(path, n, names, ranges);
    ASSERT_EQ(n, 2) << c.file;
    EXPECT_EQ(names[static_cast<std::size_t>(c.block - 1)], c.name) << c.file;
    const auto s = read_structure(path, "cif", c.block);
    ASSERT_FALSE(structure_error) << c.file << " " << c.block << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(s.cell.Lengths[0], c.a) << c.file << " " << c.block;
    EXPECT_EQ(s.group.Multiplicity, c.multiplicity) << c.file << " " << c.block;
    std::vector<std::string> labels;
    for (const auto& atom : s.atoms.atom) labels.push_back(atom.label);
    EXPECT_EQ(labels, c.labels) << c.file << " " << c.block;
  }
}

// Displacements given as B_ij or as beta_ij are read as U_ij are: block 1
// gives B = 8 pi^2 U, block 2 the betas of the same U, of a monoclinic
// cell; both give every atom the same tensor, the U of the file.
TEST(CifAtoms, AnisotropicLoopsOfBAndOfBetaGiveTheTensor) {
  const std::string path = data_dir + "/sf_syntax_aniso_b_and_beta.cif";
  const std::vector<tlvr::atom_lists::Tensor6> u = {{0.0121f, 0.0153f, 0.0187f, 0.0012f, 0.0031f, -0.0008f},
                                              {0.0210f, 0.0180f, 0.0250f, -0.0020f, 0.0040f, 0.0015f},
                                              {0.0150f, 0.0150f, 0.0150f, 0.0f, 0.0030f, 0.0f}};
  for (const int block : {1, 2}) {
    const auto s = read_structure(path, "cif", block);
    ASSERT_FALSE(structure_error) << structure_error_message;
    ASSERT_EQ(s.atoms.natoms, 3);
    for (std::size_t i = 0; i < 3; ++i) {
      const Structure_Atom_Type& a = s.atoms.atom[i];
      ASSERT_EQ(a.thermal_kind, "aniso") << block << " " << a.label;
      EXPECT_EQ(a.aniso_kind, "beta") << block << " " << a.label;
      const tlvr::atom_lists::Tensor6 back = tlvr::crystal_metrics::convert_betas_u(a.u, s.cell);
      // B is written with five decimals: U to 1e-7.
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(back[k], u[i][k], 2e-7f) << block << " " << a.label << " " << k;
    }
  }
}

// Atoms whose position the file does not give ("." or "?") and sites the
// file flags as dummies (_atom_site_calc_flag dum, with their positions
// unknown or written as numbers, -1 -1 -1 with an occupancy of 2) are passed
// over, each with a note; the others are read, the dummy taking no part of
// any site.
TEST(CifAtoms, AtomsWithoutPositionAndDummySitesArePassedOverSayingSo) {
  const auto s = read_structure(data_dir + "/sf_syntax_dummy_atoms.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  std::vector<std::string> labels;
  for (const auto& atom : s.atoms.atom) labels.push_back(atom.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Cu1", "N1", "O1"}));
  EXPECT_EQ(structure_notes,
            (std::vector<std::string>{
                "Atom Du1 (line 24) is flagged a dummy site (_atom_site_calc_flag dum): it is not read",
                "Atom Du2 (line 25) is flagged a dummy site (_atom_site_calc_flag dum): it is not read",
                "Atom H9 (line 26) has no position (_atom_site_fract_x is '?'): it is not read"}));
  const auto numbers = read_structure(data_dir + "/sf_syntax_dummy_site_numbers.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  labels.clear();
  for (const auto& atom : numbers.atoms.atom) labels.push_back(atom.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Sr1", "Ti1", "O1"}));
  EXPECT_EQ(structure_notes,
            (std::vector<std::string>{
                "Atom H1 (line 27) is flagged a dummy site (_atom_site_calc_flag dum): it is not read"}));
  // Every other flag, any case of "dum" aside, is an atom's.
  struct Flag {
    const char* flag;
    int atoms;
  };
  for (const Flag& f : {Flag{"DUM", 3}, Flag{"Dum", 3}, Flag{"calc", 4}, Flag{"d", 4}, Flag{"difmap", 4},
                        Flag{".", 4}}) {
    std::vector<std::string> lines = fixture_lines("sf_syntax_dummy_site_numbers.cif");
    std::string& dummy = lines.back();
    ASSERT_EQ(dummy.substr(dummy.size() - 4), " dum");
    dummy.replace(dummy.size() - 3, 3, f.flag);
    const auto flagged = structure_files_test::read_lines(lines, "flag.cif", "cif");
    ASSERT_FALSE(structure_error) << structure_error_message;
    EXPECT_EQ(flagged.atoms.natoms, f.atoms) << f.flag;
  }
  // The next read starts without them.
  read_structure(data_dir + "/sf_p21c.cif", "cif");
  EXPECT_TRUE(structure_notes.empty());
}

// Atoms whose labels repeat each get their own anisotropic row, in order;
// an atom passed over (no position) takes its row with it; a row naming no
// atom is passed over, the notes say so; more rows of a label than atoms
// of it are refused naming the label and the line. Labels longer than
// twenty characters stay whole and apart.
TEST(CifAtoms, RepeatedLabelsGetTheirOwnAnisotropicRowsInOrder) {
  const auto s = structure_files_test::read_structure(data_dir + "/sf_repeated_labels.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  struct Expected {
    std::string label;
    float x, u11;  // u11 0: isotropic
  };
  const std::vector<Expected> expected = {
      {"Al1", 0.1f, 0.056f}, {"Al1", 0.3f, 0.137f}, {"O1", 0.5f, 0.0f}, {"Du1", 0.2f, 0.03f}};
  ASSERT_EQ(s.atoms.natoms, static_cast<int>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& a = s.atoms.atom[k];
    EXPECT_EQ(a.label, expected[k].label);
    EXPECT_FLOAT_EQ(a.x[0], expected[k].x) << a.label;
    EXPECT_EQ(a.thermal_kind, expected[k].u11 > 0.0f ? "aniso" : "isotr") << a.label << " " << k;
    if (expected[k].u11 > 0.0f) {
      EXPECT_NEAR(tlvr::crystal_metrics::convert_betas_u(a.u, s.cell)[0], expected[k].u11, 1e-6f) << a.label;
    }
  }
  EXPECT_EQ(structure_notes, (std::vector<std::string>{
                                 "Atom Du1 (line 19) has no position (_atom_site_fract_x is '?'): it is not read",
                                 "The anisotropic row of Zn9 (line 35) names no atom of the atom loop: it is not read"}));

  // A third Al1 row for two Al1 atoms is refused.
  auto lines = fixture_lines("sf_repeated_labels.cif");
  lines.push_back("Al1 0.01 0.01 0.01 0 0 0");
  const auto refused = structure_files_test::read_lines(lines, "three.cif", "cif");
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message,
            " Error reading atoms: line 36, item _atom_site_aniso_label, the label 'Al1' has more anisotropic rows "
            "than the atom loop has atoms of that label (2) (file three.cif)");
  EXPECT_EQ(refused.atoms.natoms, 0);

  // Long labels alike in their first twenty characters stay apart.
  const std::string long_labels =
      "data_l\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "ABCDEFGHIJKLMNOPQRST_1 0.1 0.2 0.3\nABCDEFGHIJKLMNOPQRST_2 0.4 0.5 0.6\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "ABCDEFGHIJKLMNOPQRST_2 0.01 0.02 0.03 0 0 0\n";
  const auto whole = structure_files_test::read_lines(split_lines(long_labels), "long.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(whole.atoms.natoms, 2);
  EXPECT_EQ(whole.atoms.atom[0].label, "ABCDEFGHIJKLMNOPQRST_1");
  EXPECT_EQ(whole.atoms.atom[1].label, "ABCDEFGHIJKLMNOPQRST_2");
  EXPECT_EQ(whole.atoms.atom[0].thermal_kind, "isotr");
  EXPECT_EQ(whole.atoms.atom[1].thermal_kind, "aniso");

  // A label of an isotropic and an anisotropic atom, typed so: the one row
  // of the label goes to the atom typed Uani, as the CIF writer writes it.
  const std::string typed =
      "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_U_iso_or_equiv\n_atom_site_adp_type\nk 0.1 0.2 0.3 0.01 Uiso\nk 0.4 0.5 0.6 0.02 Uani\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\nk 0.01 0.02 0.03 0 0 0\n";
  const auto kinds = structure_files_test::read_lines(split_lines(typed), "typed.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(kinds.atoms.natoms, 2);
  EXPECT_EQ(kinds.atoms.atom[0].thermal_kind, "isotr");
  EXPECT_EQ(kinds.atoms.atom[1].thermal_kind, "aniso");
}

// Operators that build no group are refused with the whole reason, never
// cut; x,y,z with -x,y,z+1/3 generate the translation (0,0,2/3), which the
// list does not hold.
TEST(CifGroups, RefusedOperatorsGiveTheWholeReason) {
  struct Case {
    std::string operators;
    std::string message;
  };
  const std::string head = "data_ops\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\nloop_\n"
                           "_symmetry_equiv_pos_as_xyz\nx,y,z\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 0.1 0.2 0.3\n";
  const std::vector<Case> cases = {
      // "2*y" is the coefficient 2 of y, as other programs write it: read
      // whole, the rotation doubles a length and is no symmetry operator.
      {"-x+1/2,2*y,-z+1/2\n",
       " => Problems with the symmetry operators -> operator '-x+1/2,2*y,-z+1/2' in line 8: The matrix "
       "corresponding to a generator has a determinant with absolute value different of 1.0 (file ops.cif)"},
      // A "*" that joins no coefficient to its letter separates components
      // as "," does: four of them.
      {"-x+1/2,y*x,-z+1/2\n",
       " => Problems with the symmetry operators -> operator '-x+1/2,y*x,-z+1/2' in line 8:  The operator "
       "'-x+1/2,y*x,-z+1/2' has more than three components (file ops.cif)"},
      {"-x+1/2,y+1/2,-z+1/2+x\n",
       " => Problems with the symmetry operators -> operator '-x+1/2,y+1/2,-z+1/2+x' in line 8: The matrix "
       "corresponding to a generator is no rotation of order 1, 2, 3, 4 or 6 (file ops.cif)"},
      // A rotation coefficient that is no whole number (once read as
      // y + 2x + 1, a shear the cell was then blamed for).
      {"-x,y+1/2x,-z\n",
       " => Problems with the symmetry operators -> operator '-x,y+1/2x,-z' in line 8:  Coefficient 1/2 of x in "
       "operator string: the rotation part of an operator is made of whole numbers (file ops.cif)"},
      {"-x,0.5x+y,-z\n",
       " => Problems with the symmetry operators -> operator '-x,0.5x+y,-z' in line 8:  Coefficient 0.5 of x in "
       "operator string: the rotation part of an operator is made of whole numbers (file ops.cif)"},
  };
  for (const Case& c : cases) {
    const auto s = structure_files_test::read_lines(split_lines(head + c.operators + atoms), "ops.cif", "cif");
    EXPECT_EQ(structure_error_message, c.message) << c.operators;
    EXPECT_EQ(s.group.Multiplicity, 0) << c.operators;
  }
  // The same operators with the twofold screw's translation of a half build
  // the group: x,y,z with -x,y,z+1/2 is P m c 21 in another setting.
  const auto good = structure_files_test::read_lines(split_lines(head + "-x,y,z+1/2\n" + atoms), "ops.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(good.group.Multiplicity, 2);
  // With a third of c the operator twice is the pure translation (0,0,2/3):
  // the list closes only into a group of 6 operators, centred by (0,0,1/3)
  // and (0,0,2/3), of which it holds 2. It is refused naming the operator.
  const auto thirds = structure_files_test::read_lines(split_lines(head + "-x,y,z+1/3\n" + atoms), "ops.cif", "cif");
  EXPECT_EQ(structure_error_message,
            " => Problems with the symmetry operators -> operator '-x,y,z+1/3' in line 8: closes the list into a group "
            "of 6 operators, of which the list holds 2: it adds the translation (0,0,1/3) (file ops.cif)");
  EXPECT_EQ(thirds.group.Multiplicity, 0);
}

}  // namespace

// Thirds written to three decimals, coordinates a few units of their last
// digit off a special position: an atom whose coordinates lie on a special
// position within what their digits (or deviations) allow is placed on it, a
// note naming it, and takes that site's multiplicity (the tabulated ones of
// P 63/m m c, as cctbx gives them); one beyond its digits keeps its place
// and the site it is on, however near another it lies.
TEST(CifAtoms, AtomsNearASpecialPositionArePlacedOnItSayingSo) {
  const auto s = read_structure(data_dir + "/sf_thirds_p63mmc.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  struct Expected {
    std::string label;
    std::array<float, 3> x;
    int mult;
  };
  constexpr float third = 1.0f / 3, two_thirds = 2.0f / 3;
  const Expected expected[] = {
      {"Fe1", {third, two_thirds, 0.341f}, 4},    // 4f, thirds to three decimals
      {"Fe2", {0.041f, 0.081f, 0.25f}, 12},       // 12j: 0.0005 off 6h x,2x,1/4, to five decimals
      {"Fe3", {0.3343f, 0.6657f, 0.2509f}, 12},   // 12k x,-x,z: 0.001 off the axis, to four decimals
      {"Co1", {0.34f, 0.66f, 0.08f}, 12},         // 12k, 0.0067 off the axis
      {"O1", {0.5f, 0.0f, 0.0f}, 6},              // 6g
      {"O2", {0.041f, 0.086f, 0.25f}, 12},        // 12j, 0.0015 off 6h
  };
  ASSERT_EQ(s.atoms.natoms, 6);
  for (std::size_t k = 0; k < 6; ++k) {
    const auto& a = s.atoms.atom[k];
    EXPECT_EQ(a.label, expected[k].label);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a.x[i], expected[k].x[i], 1e-6f) << a.label << " " << i;
    EXPECT_EQ(a.mult, expected[k].mult) << a.label;
    // The chemical occupancy 1 becomes the factor of the site.
    EXPECT_NEAR(a.occ, static_cast<float>(expected[k].mult) / 24.0f, 1e-6f) << a.label;
  }
  EXPECT_EQ(structure_notes,
            (std::vector<std::string>{"Atom Fe1 at 0.333 0.667 0.341 lies within the precision of its coordinates "
                                      "(0.0005, 0.0005, 0.002) of a special position of its group: it is placed "
                                      "there, at 0.3333333 0.6666667 0.341"}));
}
