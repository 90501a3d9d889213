// QZF files written from structure records and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::read_structure;
using structure_files_test::written_lines;

constexpr int unit = 77;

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
  const auto lines = written_lines(unit, [&] { write_qzf_atom_lines(atoms, unit, cell); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 11), "!      Atom");
  EXPECT_EQ(lines[2].substr(0, 19), "Atom    Fe12  Fe   ");

  Structure_Atom_List_Type none;
  EXPECT_EQ(written_lines(unit, [&] { write_qzf_atom_lines(none, unit, cell); }),
            std::vector<std::string>{"!  No atoms ..."});
}

TEST(QzfWriter, WrittenFileReadsBackTheSameStructure) {
  auto [cell, group, atoms] = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // A B tensor is written as such and comes back as betas.
  Structure_Atom_Type extra = atoms.atom[2];
  extra.label = "Na2";
  extra.thermal_kind = "aniso";
  extra.aniso_kind = "b_ij";
  extra.u = {1.0f, 1.2f, 1.4f, 0.1f, 0.2f, 0.0f};
  atoms.atom.push_back(extra);
  atoms.natoms = 4;

  const auto lines = written_lines(unit, [&] { Write_QZF(unit, cell, group, atoms, "written back"); });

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
