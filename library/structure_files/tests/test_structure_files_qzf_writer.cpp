// QZF files written from structure records and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "structure_files_test_lines.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
namespace fio = tlvr::fortran_io;

const std::string data_dir = TLVR_TEST_DATA_DIR;
constexpr int unit = 77;

std::vector<std::string> written_lines_of(int u) { return structure_files_test::split_lines(fio::unit_output(u)); }
std::vector<std::string> written_lines() { return written_lines_of(unit); }

TEST(QzfWriter, AtomTableLayout) {
  Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  Structure_Atom_List_Type atoms;
  atoms.natoms = 2;
  atoms.atom.resize(2);
  atoms.atom[0].label = "O1";
  atoms.atom[0].chem_symbol = "O";
  atoms.atom[1].label = "Fe12";
  atoms.atom[1].chem_symbol = "Fe";
  atoms.atom[1].x = {0.5f, 0.25f, 0.125f};
  atoms.atom[1].occ = 1.0f;
  fio::connect_unit_to_string(unit);
  write_qzf_atom_lines(atoms, unit, cell);
  const auto lines = written_lines();
  fio::close_unit(unit);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 11), "!      Atom");
  EXPECT_EQ(lines[2].substr(0, 19), "Atom    Fe12  Fe   ");

  Structure_Atom_List_Type none;
  fio::connect_unit_to_string(unit);
  write_qzf_atom_lines(none, unit, cell);
  EXPECT_EQ(written_lines(), std::vector<std::string>{"!  No atoms ..."});
  fio::close_unit(unit);
}

TEST(QzfWriter, WrittenFileReadsBackTheSameStructure) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  read_structure_file(data_dir + "/sf_p21c.cif", cell, group, atoms, "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // A B tensor is written as such and comes back as betas.
  Structure_Atom_Type extra = atoms.atom[2];
  extra.label = "Na2";
  extra.thermal_kind = "aniso";
  extra.aniso_kind = "b_ij";
  extra.u = {1.0f, 1.2f, 1.4f, 0.1f, 0.2f, 0.0f};
  atoms.atom.push_back(extra);
  atoms.natoms = 4;

  fio::connect_unit_to_string(unit);
  Write_QZF(unit, cell, group, atoms, "written back");
  const auto lines = written_lines();
  fio::close_unit(unit);

  Cell_Type cell2;
  Group_Symmetry_Type group2;
  Structure_Atom_List_Type atoms2;
  init_err_structure_files();
  read_structure_qzf(lines, static_cast<int>(lines.size()), cell2, group2, atoms2);
  ASSERT_FALSE(structure_error) << structure_error_message;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(cell2.Lengths[k], cell.Lengths[k]);
    EXPECT_FLOAT_EQ(cell2.Angles[k], cell.Angles[k]);
    EXPECT_NEAR(cell2.Lengths_Sig[k], cell.Lengths_Sig[k], 1e-7f);
  }
  EXPECT_EQ(group2.Spg_Number, 14);
  EXPECT_EQ(group2.Multiplicity, group.Multiplicity);
  ASSERT_EQ(atoms2.natoms, 4);
  const auto betas = tlvr::crystal_metrics::convert_b_betas(extra.u, cell);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& a = atoms.atom[i];
    const auto& b = atoms2.atom[i];
    EXPECT_EQ(b.label, a.label);
    EXPECT_EQ(b.chem_symbol, a.chem_symbol);
    EXPECT_EQ(b.mult, a.mult);
    EXPECT_NEAR(b.occ, a.occ, 1e-4f) << a.label;
    EXPECT_NEAR(b.biso, a.biso, std::max(1e-5f, a.biso_std)) << a.label;  // rounded to its su
    EXPECT_EQ(b.thermal_kind, a.thermal_kind) << a.label;
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(b.x[j], a.x[j], std::max(1e-5f, a.x_std[j])) << a.label;
    if (a.thermal_kind == "aniso") {
      EXPECT_EQ(b.aniso_kind, "beta");
      for (std::size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(b.u[j], i == 3 ? betas[j] : a.u[j], std::max(2e-6f, a.u_std[j])) << a.label << j;
    }
  }
}

}  // namespace

namespace {

TEST(ShelxWriter, InstructionFileReadsBackTheSameAtoms) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  read_structure_file(data_dir + "/sf_p21c.cif", cell, group, atoms, "cif");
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
  Cell_Type cell2;
  Group_Symmetry_Type group2;
  Structure_Atom_List_Type atoms2;
  read_structure_file(file, cell2, group2, atoms2, "shx");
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

namespace {

TEST(CifWriter, StructuralCifReadsBackTheSameStructure) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  read_structure_file(data_dir + "/sf_p21c.res", cell, group, atoms, "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // A half-occupied first atom leaves the others' occupancies as they are.
  atoms.atom[0].occ *= 0.5f;
  const std::string file = ::testing::TempDir() + "sf_written.cif";
  write_cif_submission_form(file, 2, "written", cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  Cell_Type cell2;
  Group_Symmetry_Type group2;
  Structure_Atom_List_Type atoms2;
  read_structure_file(file, cell2, group2, atoms2, "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(group2.Multiplicity, 4);
  EXPECT_EQ(group2.Spg_Number, 14);
  EXPECT_FLOAT_EQ(cell2.Angles[1], cell.Angles[1]);
  ASSERT_EQ(atoms2.natoms, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& a = atoms.atom[i];
    const auto& b = atoms2.atom[i];
    EXPECT_EQ(b.label, a.label);
    EXPECT_EQ(b.mult, a.mult);
    EXPECT_NEAR(b.occ, a.occ, 1e-5f) << a.label;
    EXPECT_EQ(b.thermal_kind, a.thermal_kind);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(b.x[j], a.x[j], 1e-5f);
    if (a.thermal_kind == "aniso")
      for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(b.u[j], a.u[j], 1e-6f) << a.label << j;
    else
      EXPECT_NEAR(b.biso, a.biso, 1e-4f) << a.label;
  }

  // An atom of unknown thermal type keeps the row's columns, and a unit the
  // caller holds (61 here) is not taken over by the writer.
  atoms.atom[2].thermal_kind = "other";
  fio::connect_unit_to_string(61);
  fio::write_record(61, "caller");
  write_cif_submission_form(file, 2, "written", cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  fio::write_record(61, "still the caller's");
  EXPECT_EQ(written_lines_of(61), (std::vector<std::string>{"caller", "still the caller's"}));
  fio::close_unit(61);
  File_Lines_Type rows;
  file_to_lines(file, rows);
  auto words_of_row = [&](const std::string& label) {
    std::vector<std::string> words;
    for (const std::string& l : rows.line)
      if (l.starts_with(" " + label + " ")) {
        std::istringstream in(l);
        for (std::string w; in >> w;) words.push_back(w);
        break;
      }
    return words;
  };
  const auto fe = words_of_row("Fe1"), na = words_of_row("Na1");
  ASSERT_FALSE(fe.empty());
  ASSERT_EQ(na.size(), fe.size());
  EXPECT_EQ(na[4], "?");
  EXPECT_EQ(na[6], ".");
}

}  // namespace

namespace {

TEST(PowderCif, SkeletonBlockAndBlockNumbers) {
  const std::string file = ::testing::TempDir() + "sf_powder.cif";
  struct Case {
    int block;
    std::string id_line;
  };
  for (const Case& c : std::vector<Case>{{0, "_pd_block_id      ?"},
                                         {7, "_pd_block_id         7"},
                                         {1000, "_pd_block_id       ***"}}) {
    write_powder_cif(file, c.block);
    ASSERT_FALSE(structure_error) << structure_error_message;
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 18u);  // a second call replaces the first file
    EXPECT_EQ(lines[0], "data_profile");
    EXPECT_EQ(lines[2], c.id_line);
    EXPECT_EQ(lines[12], "?     ?     ?     ?     ?     ?     ?");
    EXPECT_EQ(lines[17], "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    EXPECT_EQ(lines[17].size(), 35u);
  }
}

}  // namespace
