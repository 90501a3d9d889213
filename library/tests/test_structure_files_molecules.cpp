// Molecular crystals in QZF files: molecule blocks written, read back and
// rejected, and molecular crystals read from any structure file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_files_test_lines.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "tlvr_molecular_crystals.h"
#include "tlvr_structure_files_molecules.h"

namespace {

using namespace tlvr::structure_files;
namespace fio = tlvr::fortran_io;
namespace mc = tlvr::molecular_crystals;

constexpr int unit = 78;

// What the writer call puts on an in-memory unit, as lines.
template <class Write>
std::vector<std::string> written(Write write) {
  fio::connect_unit_to_string(unit);
  write();
  auto lines = structure_files_test::split_lines(fio::unit_output(unit));
  fio::close_unit(unit);
  return lines;
}

// A two-atom Cartesian molecule placed by Euler angles.
Rigid_Molecule_Type placed_pair() {
  Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 2);
  m.mol_name = "Pair";
  m.coord_type = "C";
  m.rotation_kind = "E";
  m.centre = {0.25f, 0.5f, 0.125f};
  m.angles = {10.0f, 20.0f, 30.0f};
  m.centre_code = {1, 0, 0};
  m.angles_code = {0, 0, 2};
  mc::Euler_Rotation_Matrix("E", 10.0f, 20.0f, 30.0f, m.orient_matrix);
  m.has_orient_matrix = true;
  m.atom_label = {"C1", "C2"};
  m.atom_species = {"C", "C"};
  m.atom_coord = {{0.0f, 0.0f, 0.0f}, {1.39f, 0.0f, 0.0f}};
  m.atom_conn = {{0, 0, 0}, {1, 0, 0}};
  m.atom_biso = {0.5f, 0.5f};
  m.atom_occ = {1.0f, 1.0f};
  return m;
}

TEST(QzfMoleculeWriter, MoleculeBlockLayout) {
  Molecular_Structure_Type crystal;
  crystal.n_molecules = 1;
  crystal.molecules = {placed_pair()};
  const std::vector<std::string> expected = {
      "",
      "MOLEX    2  Pair  C",
      "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal",
      "    0.25000    0.50000    0.12500   10.00000   20.00000   30.00000      E          ---",
      "         1         0         0         0         0         2   ! Refinemencodes",
      "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
      "C1                    C        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000",
      "C2                    C        1.39000     0.00000     0.00000   1   0   0     0.50000     1.00000"};
  // Without free atoms the block follows at once; the atom table writer
  // still reports the missing atoms.
  EXPECT_EQ(written([&] { write_qzf_mol_blocks(crystal, unit); }), expected);
  EXPECT_EQ(written([&] { write_qzf_atom_arrays(crystal, unit); }), std::vector<std::string>{"!  No atoms ..."});

  // The whole file: the head of the crystal's own cell and group, then the block.
  tlvr::crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 100.0f, 90.0f}, crystal.cell);
  crystal.space_group.Spg_Number = 14;
  crystal.space_group.HM_Symbol = "P 1 21/c 1";
  const auto file = written([&] { write_qzf_mol_crystal(unit, crystal, "pair  "); });
  ASSERT_EQ(file.size(), 6 + expected.size());
  EXPECT_EQ(file[0], "TITLE pair");
  EXPECT_EQ(file[4], "!     Space Group #  14");
  EXPECT_EQ(file[5], "Spgr  P 1 21/c 1          ");
  EXPECT_EQ(std::vector<std::string>(file.begin() + 6, file.end()), expected);
}

TEST(QzfMoleculeWriter, HeadingsNamesAndThermalWords) {
  struct Case {
    std::string coord_type, heading;
  };
  const std::vector<Case> cases = {
      {"c", "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "},
      {"F", "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ "},
      {"s", "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "},
      {"Z", "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "},
      {"Q", "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ "}};
  for (const Case& c : cases) {
    Molecular_Structure_Type crystal;
    crystal.n_molecules = 1;
    crystal.molecules = {placed_pair()};
    crystal.molecules[0].coord_type = c.coord_type;
    EXPECT_EQ(written([&] { write_qzf_mol_blocks(crystal, unit); })[5], c.heading) << c.coord_type;
  }

  // A name with blanks is quoted; unset angle and thermal letters are written
  // as words the molecule reader takes (polar angles, no tensor); the
  // tensors a thermal type announces follow the codes line.
  Molecular_Structure_Type crystal;
  crystal.n_molecules = 2;
  crystal.molecules = {placed_pair(), placed_pair()};
  crystal.molecules[0].mol_name = "Two atoms";
  crystal.molecules[0].rotation_kind.clear();
  crystal.molecules[1].thermal_kind = "T S";
  crystal.molecules[1].t_tensor = {0.01f, 0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
  crystal.molecules[1].s_tensor = {{{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}}};
  const auto lines = written([&] { write_qzf_mol_blocks(crystal, unit); });
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[1], "MOLEX    2  \"Two atoms\"  C");
  EXPECT_EQ(lines[3].substr(66), "      P          ---");
  EXPECT_EQ(lines[11].substr(66), "      E          T-S");
  EXPECT_EQ(lines[13], "    0.01000    0.02000    0.03000    0.00000    0.00000    0.00000");
  EXPECT_EQ(lines[15].substr(0, 44), "    1.00000    0.00000    0.00000    0.00000");
  std::string nine_zero_codes;
  for (int k = 0; k < 9; ++k) nine_zero_codes += "         0";
  EXPECT_EQ(lines[16], nine_zero_codes);
  EXPECT_EQ(lines[17].substr(0, 5), "!Atom");
}

}  // namespace
