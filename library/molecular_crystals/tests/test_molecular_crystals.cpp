// Molecule and molecular-crystal records: clearing, sizing, copying.
#include <gtest/gtest.h>

#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;

namespace {

// Every per-atom array must have the length of the atom count. An array added to the record needs
// a line here, or its size goes unchecked.
void expect_sized(const mc::Rigid_Molecule_Type& m, std::size_t n) {
  EXPECT_EQ(m.atom_label.size(), n);
  EXPECT_EQ(m.atom_species.size(), n);
  EXPECT_EQ(m.atom_aux_a.size(), n);
  EXPECT_EQ(m.atom_aux_b.size(), n);
  EXPECT_EQ(m.atom_coord.size(), n);
  EXPECT_EQ(m.atom_coord_mult.size(), n);
  EXPECT_EQ(m.atom_coord_code.size(), n);
  EXPECT_EQ(m.atom_biso.size(), n);
  EXPECT_EQ(m.atom_biso_mult.size(), n);
  EXPECT_EQ(m.atom_biso_code.size(), n);
  EXPECT_EQ(m.atom_occ.size(), n);
  EXPECT_EQ(m.atom_occ_mult.size(), n);
  EXPECT_EQ(m.atom_occ_code.size(), n);
  EXPECT_EQ(m.atom_aux_c.size(), n);
  EXPECT_EQ(m.atom_aux_d.size(), n);
  EXPECT_EQ(m.atom_aux_e.size(), n);
  EXPECT_EQ(m.atom_conn.size(), n);
}

}  // namespace

TEST(MoleculeRecords, ClearWithoutPositiveCountLeavesNoAtoms) {
  // An absent, a zero and a negative count must all end in the same empty molecule.
  for (std::optional<int> n : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-5}}) {
    mc::Rigid_Molecule_Type m;
    // Four atoms are put in first, so that the second clear has arrays to drop; on a new record
    // the size checks would prove little.
    mc::Clear_Molecule(m, 4);
    m.mol_name = "benzene";
    m.coord_type = "C";
    mc::Clear_Molecule(m, n);
    EXPECT_EQ(m.n_atoms, 0);
    EXPECT_TRUE(m.mol_name.empty());
    EXPECT_TRUE(m.coord_type.empty());
    expect_sized(m, 0);
  }
}

TEST(MoleculeRecords, ClearResizesAndBlanksEverything) {
  mc::Rigid_Molecule_Type m;
  // Going from 10 atoms down to 3 matters: a plain vector resize would keep the old values of the
  // first three atoms, and those set below all lie in that range.
  mc::Clear_Molecule(m, 10);
  m.mol_name = "big";
  m.coord_type = "Z";
  m.in_crystal = m.has_connectivity = m.has_orient_matrix = true;
  m.atom_label[0] = "C1";
  m.atom_occ[0] = 1.0f;
  m.atom_conn[2] = {1, 2, 0};
  m.centre = {0.5f, 0.5f, 0.5f};
  mc::Clear_Molecule(m, 3);
  EXPECT_EQ(m.n_atoms, 3);
  expect_sized(m, 3);
  // Comparing with a new record cleared to the same size also covers fields that are not checked
  // by name below.
  EXPECT_EQ(m, [] {
    mc::Rigid_Molecule_Type fresh;
    mc::Clear_Molecule(fresh, 3);
    return fresh;
  }());
  EXPECT_TRUE(m.atom_label[0].empty());
  EXPECT_EQ(m.atom_occ[0], 0.0f);
  EXPECT_EQ(m.atom_conn[2], (mc::Vec3<int>{0, 0, 0}));
  EXPECT_FALSE(m.in_crystal || m.has_connectivity || m.has_orient_matrix);
  EXPECT_EQ(m.centre, (mc::Vec3<float>{0, 0, 0}));
}

TEST(MoleculeRecords, ClearingLeavesTheErrorStateAlone) {
  // The error state belongs to the namespace, not to a molecule, so clearing a record must not
  // hide an earlier failure; Init_Err_Molec is what resets it.
  mc::set_mol_error("Not found Molecule");
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 2);
  mc::Molecular_Structure_Type crystal;
  mc::Clear_Molecular_Structure(crystal, 1, 1);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(mc::mol_error_message, "Not found Molecule");
  mc::Init_Err_Molec();
  EXPECT_FALSE(mc::mol_error);
  EXPECT_TRUE(mc::mol_error_message.empty());
}

TEST(MoleculeRecords, ErrorMessageIsCutAt150Characters) {
  mc::set_mol_error(std::string(200, 'x'));
  EXPECT_EQ(mc::mol_error_message.size(), 150u);
  // The state outlives the test, so it is reset here to keep it from leaking into later ones.
  mc::Init_Err_Molec();
}

TEST(MolecularStructure, CountsSizeTheirArraysIndependently) {
  struct Case {
    std::optional<int> free_atoms, molecules;
    std::size_t expect_free, expect_molecules;
  };
  // In {-1, 4, 0, 4} the negative atom count becomes 0 while the four molecules are still made, so
  // neither count spoils the other.
  const Case cases[] = {{2, 3, 2, 3}, {{}, {}, 0, 0}, {-1, 4, 0, 4}, {5, 0, 5, 0}};
  for (const auto& c : cases) {
    mc::Molecular_Structure_Type crystal;
    // Cell and space group get values beforehand so that the checks at the end can show that
    // clearing wipes them as well.
    crystal.cell.Lengths = {5, 5, 5};
    crystal.space_group.Spg_Number = 14;
    mc::Clear_Molecular_Structure(crystal, c.free_atoms, c.molecules);
    EXPECT_EQ(crystal.n_free_atoms, static_cast<int>(c.expect_free));
    EXPECT_EQ(crystal.n_molecules, static_cast<int>(c.expect_molecules));
    ASSERT_EQ(crystal.free_atoms.size(), c.expect_free);
    ASSERT_EQ(crystal.molecules.size(), c.expect_molecules);
    for (const auto& atom : crystal.free_atoms) EXPECT_EQ(atom, tlvr::atom_lists::Structure_Atom_Type{});
    // The molecules come out as default records without atoms; each still needs its own
    // Clear_Molecule call before atoms can be stored in it.
    for (const auto& m : crystal.molecules) EXPECT_EQ(m, mc::Rigid_Molecule_Type{});
    EXPECT_EQ(crystal.cell.Lengths, (mc::Vec3<float>{0, 0, 0}));
    EXPECT_EQ(crystal.space_group.Spg_Number, 0);
  }
}

TEST(MoleculeRecords, CopiesShareNoStorage) {
  mc::Rigid_Molecule_Type a;
  mc::Clear_Molecule(a, 2);
  a.atom_coord[1] = {1, 2, 3};
  mc::Rigid_Molecule_Type b = a;
  // Writing through the copy must leave the source at 1; shared storage would turn it into 9.
  b.atom_coord[1][0] = 9.0f;
  EXPECT_EQ(a.atom_coord[1][0], 1.0f);
  b = mc::Rigid_Molecule_Type{};
  EXPECT_TRUE(b.atom_coord.empty());
}

TEST(MoleculeRecords, SwapMovesEveryPerAtomArray) {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 3);
  m.atom_label = {"A", "B", "C"};
  m.atom_aux_d[0][9] = 7;
  // The 3 is a value to be carried along: after the swap it is still 3 in the last row, so
  // connection entries move with their atom and are not renumbered.
  m.atom_conn[0] = {3, 0, 0};
  m.atom_biso_mult[0] = 11.0f;
  // Atom positions count from 1 here, so 1 and 3 mean indices 0 and 2, and "B" in the middle stays
  // put.
  mc::swap_molecule_atoms(m, 1, 3);
  EXPECT_EQ(m.atom_label, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(m.atom_aux_d[2][9], 7);
  EXPECT_EQ(m.atom_conn[2], (mc::Vec3<int>{3, 0, 0}));
  EXPECT_EQ(m.atom_biso_mult[2], 11.0f);
}

TEST(EulerRotationMatrix, KnownMatrices) {
  struct Case {
    const char* code;
    float a1, a2, a3;
    mc::Mat3<float> expected;
  };
  const float c30 = 0.8660254f;
  // The code is case-sensitive: "e" with 0, 90, 0 gives the "P" matrix, not the "E" one. The last
  // case adds whole turns, 450 being 90 + 360, and must give the matrix of 0, 90, 0 again.
  const Case cases[] = {
      {"P", 0, 0, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"E", 0, 0, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"P", 0, 90, 0, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {"E", 0, 90, 0, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},
      {"E", 30, 0, 0, {{{c30, -0.5f, 0}, {0.5f, c30, 0}, {0, 0, 1}}}},
      {"e", 0, 90, 0, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {"P", 360, 450, -360, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
  };
  for (const auto& c : cases) {
    mc::Mat3<float> m{};
    mc::Euler_Rotation_Matrix(c.code, c.a1, c.a2, c.a3, m);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], c.expected[i][j], 2e-6f) << c.code << " " << i << j;
  }
}

TEST(EulerRotationMatrix, IsAProperRotationForAnyAngles) {
  for (const char* code : {"E", "P"}) {
    mc::Mat3<float> m{};
    // The angles have no special values, and one is negative and one above 180, so no term of the
    // matrix drops out by chance.
    mc::Euler_Rotation_Matrix(code, 37.0f, -112.5f, 251.0f, m);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // This is the dot product of columns i and j, which is 1 for a column with itself and 0
        // for two different ones when the matrix is orthogonal.
        float dot = 0.0f;
        for (int k = 0; k < 3; ++k) dot += m[k][i] * m[k][j];
        EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f);
      }
    // Orthogonal columns alone would also admit a reflection, whose determinant is -1; the value
    // +1 rules that out.
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    EXPECT_NEAR(det, 1.0f, 1e-5f);
  }
}
