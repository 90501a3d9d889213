// Molecule and molecular-crystal records: clearing, sizing, copying.
#include <gtest/gtest.h>

#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;

namespace {

// Uses EXPECT rather than ASSERT, so one call reports each array of the wrong length. A new
// per-atom array in the record needs its own line here, or a wrong length in it goes unnoticed in
// the clearing to zero atoms.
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
  // A missing count, zero and a negative count must all end alike: n_atoms is 0, not -5, and the
  // arrays are empty.
  for (std::optional<int> n : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-5}}) {
    mc::Rigid_Molecule_Type m;
    // Four atoms are made first, so that the second clearing has arrays to shrink.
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
  // Starts larger than the final size: going from 10 atoms to 3 keeps indices 0 to 2 in range, so
  // a plain resize would leave the old label, occupancy and connectivity in place and fail below.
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
  // Comparing with a fresh record cleared to the same size also covers the fields that this test
  // does not name.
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
  // The error is set before both clearing calls and must survive them with its text unchanged;
  // only Init_Err_Molec resets it.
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
  // 200 characters go in and 150 are kept. The error state is shared by the whole namespace, so it
  // is reset afterwards.
  mc::set_mol_error(std::string(200, 'x'));
  EXPECT_EQ(mc::mol_error_message.size(), 150u);
  mc::Init_Err_Molec();
}

TEST(MolecularStructure, CountsSizeTheirArraysIndependently) {
  struct Case {
    std::optional<int> free_atoms, molecules;
    std::size_t expect_free, expect_molecules;
  };
  // Each row gives the two requested counts, then the two expected sizes. In {-1, 4, 0, 4} the
  // negative atom count becomes 0 while the four molecules are still made.
  const Case cases[] = {{2, 3, 2, 3}, {{}, {}, 0, 0}, {-1, 4, 0, 4}, {5, 0, 5, 0}};
  for (const auto& c : cases) {
    mc::Molecular_Structure_Type crystal;
    // Cell and space group get non-blank values first, so the checks at the end of the loop show
    // that clearing resets them whatever the counts are.
    crystal.cell.Lengths = {5, 5, 5};
    crystal.space_group.Spg_Number = 14;
    mc::Clear_Molecular_Structure(crystal, c.free_atoms, c.molecules);
    EXPECT_EQ(crystal.n_free_atoms, static_cast<int>(c.expect_free));
    EXPECT_EQ(crystal.n_molecules, static_cast<int>(c.expect_molecules));
    ASSERT_EQ(crystal.free_atoms.size(), c.expect_free);
    ASSERT_EQ(crystal.molecules.size(), c.expect_molecules);
    for (const auto& atom : crystal.free_atoms) EXPECT_EQ(atom, tlvr::atom_lists::Structure_Atom_Type{});
    // A new molecule equals a default record, so it has no atoms until it is sized by itself.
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
  // Writing through the copy must leave a's value at 1; a shared array would show 9.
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
  m.atom_conn[0] = {3, 0, 0};
  m.atom_biso_mult[0] = 11.0f;
  // Atom numbers count from 1 here: swapping 1 and 3 exchanges indices 0 and 2, and B stays in the
  // middle. The connectivity {3, 0, 0} moves as stored, without renumbering.
  mc::swap_molecule_atoms(m, 1, 3);
  EXPECT_EQ(m.atom_label, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(m.atom_aux_d[2][9], 7);
  EXPECT_EQ(m.atom_conn[2], (mc::Vec3<int>{3, 0, 0}));
  EXPECT_EQ(m.atom_biso_mult[2], 11.0f);
}
