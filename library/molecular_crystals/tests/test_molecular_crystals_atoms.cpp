// Molecules and molecular crystals as atom lists: the fields each atom takes,
// the coordinate kind asked for (checked against positions worked out by hand
// in an orthorhombic cell), and the layout of a whole crystal's list.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crystal_cells.h"
#include "tlvr_atom_lists.h"
#include "tlvr_molecular_crystals.h"
#include "tlvr_one_based.h"

namespace al = tlvr::atom_lists;
namespace cm = tlvr::crystal_metrics;
namespace mc = tlvr::molecular_crystals;

namespace {

using Point = std::array<float, 3>;

constexpr float tolerance = 1e-4f;

// a = 10, b = 12, c = 8 at right angles: fractional = Cartesian / (10, 12, 8).
const cm::Cell_Type& box() {
  static const cm::Cell_Type cell = crystal_cells::make_cell({10.0f, 12.0f, 8.0f}, {90.0f, 90.0f, 90.0f});
  return cell;
}

// A molecule placed at (0.5, 0.25, 0.5), turned by 90 degrees about z, with
// its own Cartesian coordinates; every atom carries its own values.
mc::Rigid_Molecule_Type placed_molecule() {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 3);
  m.coord_type = "C";
  m.in_crystal = true;
  m.centre = {0.5f, 0.25f, 0.5f};
  m.has_orient_matrix = true;
  m.orient_matrix = {{{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  m.atom_coord = {Point{1.0f, 0.0f, 0.0f}, Point{0.0f, 1.2f, 0.0f}, Point{0.0f, 0.0f, 0.8f}};
  m.atom_label = {"Fe1", "O1", "O2"};
  m.atom_species = {"Fe3+", "O2-", "o"};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto v = static_cast<float>(k + 1);
    m.atom_aux_a[k] = 10 * static_cast<int>(k + 1);
    m.atom_coord_mult[k] = {v, 2 * v, 3 * v};
    m.atom_coord_code[k] = {static_cast<int>(k) + 1, 0, 7};
    m.atom_occ[k] = 0.5f * v;
    m.atom_occ_mult[k] = 11.0f * v;
    m.atom_occ_code[k] = 4;
    m.atom_biso[k] = 1.5f * v;
    m.atom_biso_mult[k] = 21.0f * v;
    m.atom_biso_code[k] = 5;
    m.atom_aux_c[k] = 9;  // neighbour data: not carried into the list
  }
  return m;
}

// R x for the three atoms (R: x -> y, y -> -x), then centre + x / (10, 12, 8).
const std::vector<Point> placed_fractional = {
    {0.5f, 0.25f + 1.0f / 12.0f, 0.5f}, {0.5f - 0.12f, 0.25f, 0.5f}, {0.5f, 0.25f, 0.6f}};

std::vector<Point> positions(const al::Structure_Atom_List_Type& list) {
  std::vector<Point> p;
  for (int i = 1; i <= list.natoms; ++i) p.push_back(tlvr::at1(list.atom, i).x);
  return p;
}

void expect_points(const std::vector<Point>& got, const std::vector<Point>& expected, std::string_view what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], expected[i][k], tolerance) << what << " atom " << i + 1;
}

TEST(MoleculeAtomsToList, EachAtomTakesItsMoleculeValuesInFractionalCoordinates) {
  const mc::Rigid_Molecule_Type mol = placed_molecule();
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(5, list);  // whatever the list held goes
  mc::Init_Err_Molec();
  mc::Molecule_Atoms_To_List(mol, list, std::nullopt, &box());
  EXPECT_FALSE(mc::mol_error) << mc::mol_error_message;
  ASSERT_EQ(list.natoms, 3);
  ASSERT_EQ(list.atom.size(), 3u);
  expect_points(positions(list), placed_fractional, "absent target");
  EXPECT_EQ(mol, placed_molecule()) << "the molecule itself is never converted";

  for (std::size_t k = 0; k < 3; ++k) {
    const al::Structure_Atom_Type& a = list.atom[k];
    al::Structure_Atom_Type expected;  // a cleared atom with the molecule's values
    expected.label = mol.atom_label[k];
    expected.scatterer_symbol = mol.atom_species[k];
    expected.chem_symbol = std::array{"Fe", "O", "O"}[k];
    expected.z = mol.atom_aux_a[k];
    expected.mult = 1;
    expected.x = a.x;
    expected.x_mult = mol.atom_coord_mult[k];
    expected.x_code = mol.atom_coord_code[k];
    expected.occ = mol.atom_occ[k];
    expected.occ_mult = mol.atom_occ_mult[k];
    expected.occ_code = 4;
    expected.biso = mol.atom_biso[k];
    expected.biso_mult = mol.atom_biso_mult[k];
    expected.biso_code = 5;
    EXPECT_EQ(a, expected) << "atom " << k + 1;
  }
}

TEST(MoleculeAtomsToList, TheTargetKindChoosesTheConversion) {
  const cm::Cell_Type& cell = box();
  mc::Rigid_Molecule_Type cartesian = placed_molecule();
  mc::Rigid_Molecule_Type fractional = cartesian;
  fractional.coord_type = "F";
  fractional.atom_coord.assign(placed_fractional.begin(), placed_fractional.end());
  // (r, theta, phi) of the Cartesian atoms (1,0,0), (0,1.2,0), (0,0,0.8).
  mc::Rigid_Molecule_Type spherical = cartesian;
  spherical.coord_type = "S";
  spherical.atom_coord = {Point{1.0f, 90.0f, 0.0f}, Point{1.2f, 90.0f, 90.0f}, Point{0.8f, 0.0f, 0.0f}};

  struct Case {
    const mc::Rigid_Molecule_Type* mol;
    std::optional<std::string_view> target;
    std::vector<Point> expected;
  };
  const std::vector<Case> cases = {
      {&cartesian, "F", placed_fractional},
      {&cartesian, "  F", placed_fractional},
      {&spherical, "F", placed_fractional},
      {&fractional, "F", placed_fractional},
      {&fractional, "C", cartesian.atom_coord},
      {&spherical, "Cartesian", cartesian.atom_coord},
      {&cartesian, "S", spherical.atom_coord},
      {&fractional, "S", spherical.atom_coord},
      // Kinds not recognised: the molecule's own coordinates, without error.
      {&cartesian, "f", cartesian.atom_coord},
      {&cartesian, "X", cartesian.atom_coord},
      {&cartesian, "", cartesian.atom_coord},
      {&cartesian, "   ", cartesian.atom_coord},
      {&spherical, "S", spherical.atom_coord},
  };
  for (const Case& c : cases) {
    const std::string what = c.mol->coord_type + " to '" + std::string(c.target.value_or("(absent)")) + "'";
    const mc::Rigid_Molecule_Type before = *c.mol;
    al::Structure_Atom_List_Type list;
    mc::Init_Err_Molec();
    mc::Molecule_Atoms_To_List(*c.mol, list, c.target, &cell);
    EXPECT_FALSE(mc::mol_error) << what << ": " << mc::mol_error_message;
    expect_points(positions(list), c.expected, what);
    EXPECT_EQ(*c.mol, before) << what;
  }

  // A lower-case kind letter of the molecule is never converted.
  mc::Rigid_Molecule_Type lower = cartesian;
  lower.coord_type = "c";
  al::Structure_Atom_List_Type list;
  mc::Init_Err_Molec();
  mc::Molecule_Atoms_To_List(lower, list);
  EXPECT_FALSE(mc::mol_error);
  expect_points(positions(list), cartesian.atom_coord, "lower-case c, no cell");
}

TEST(MoleculeAtomsToList, ZmatrixTargetsGiveWhatTheZmatrixConversionsGive) {
  // Atoms 1 and 2 1.5 apart on x, atom 3 1.0 from atom 2 at right angles.
  mc::Rigid_Molecule_Type cartesian;
  mc::Clear_Molecule(cartesian, 3);
  cartesian.coord_type = "C";
  cartesian.atom_species = {"C", "C", "H"};
  cartesian.atom_coord = {Point{0.0f, 0.0f, 0.0f}, Point{1.5f, 0.0f, 0.0f}, Point{1.5f, 1.0f, 0.0f}};

  mc::Rigid_Molecule_Type spherical = cartesian;
  mc::Cartesian_to_Spherical(spherical);
  mc::Rigid_Molecule_Type expected = cartesian;
  mc::Cartesian_to_Zmatrix(expected);
  ASSERT_EQ(expected.coord_type, "Z");
  EXPECT_NEAR(expected.atom_coord[1][0], 1.5f, tolerance);

  // Already in the frame of its atoms 1, 2, 3: the same atoms in fractional
  // coordinates of the box come back to the same Cartesian ones.
  mc::Rigid_Molecule_Type fractional = cartesian;
  fractional.coord_type = "F";
  for (auto& x : fractional.atom_coord) x = {x[0] / 10.0f, x[1] / 12.0f, x[2] / 8.0f};

  mc::Init_Err_Molec();
  for (const mc::Rigid_Molecule_Type* mol : {&cartesian, &spherical, &fractional}) {
    al::Structure_Atom_List_Type list;
    // No cell where the conversion does without one.
    mc::Molecule_Atoms_To_List(*mol, list, "Z", mol == &fractional ? &box() : nullptr);
    EXPECT_FALSE(mc::mol_error) << mol->coord_type << ": " << mc::mol_error_message;
    expect_points(positions(list), expected.atom_coord, mol->coord_type + " to Z");
  }

  // And back: a Z-matrix molecule gives the Cartesian atoms again.
  al::Structure_Atom_List_Type list;
  mc::Molecule_Atoms_To_List(expected, list, "C");
  EXPECT_FALSE(mc::mol_error) << mc::mol_error_message;
  ASSERT_EQ(list.natoms, 3);
  EXPECT_NEAR(tlvr::at1(list.atom, 2).x[0], 1.5f, tolerance);
}

TEST(MoleculeAtomsToList, FailuresLeaveAnEmptyList) {
  const mc::Rigid_Molecule_Type placed = placed_molecule();
  al::Structure_Atom_List_Type list;

  // Fractional coordinates need the cell.
  for (std::string_view kind : {"C", "S", "Z"}) {
    mc::Rigid_Molecule_Type mol = placed;
    mol.coord_type = std::string(kind);
    al::Allocate_Atom_List(2, list);
    mc::Init_Err_Molec();
    mc::Molecule_Atoms_To_List(mol, list);
    EXPECT_TRUE(mc::mol_error) << kind;
    EXPECT_EQ(mc::mol_error_message, "You need the Cell_Type on this routine") << kind;
    EXPECT_EQ(list.natoms, 0) << kind;
    EXPECT_TRUE(list.atom.empty()) << kind;
  }

  // A fractional molecule asked for fractional coordinates needs no cell.
  mc::Rigid_Molecule_Type fractional = placed;
  fractional.coord_type = "F";
  mc::Init_Err_Molec();
  mc::Molecule_Atoms_To_List(fractional, list, "F");
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(list.natoms, 3);

  // A molecule not placed in a crystal has no fractional coordinates: the
  // conversion's own message stays.
  mc::Rigid_Molecule_Type free_molecule = placed;
  free_molecule.in_crystal = false;
  mc::Init_Err_Molec();
  mc::Molecule_Atoms_To_List(free_molecule, list, "F", &box());
  EXPECT_TRUE(mc::mol_error);
  EXPECT_NE(mc::mol_error_message, "");
  EXPECT_EQ(list.natoms, 0);
  EXPECT_EQ(free_molecule.coord_type, "C");

  // No atoms: an empty list and the error state left as it was.
  mc::set_mol_error("earlier failure");
  al::Allocate_Atom_List(2, list);
  mc::Molecule_Atoms_To_List(mc::Rigid_Molecule_Type{}, list, "C", &box());
  EXPECT_EQ(list.natoms, 0);
  EXPECT_TRUE(list.atom.empty());
  EXPECT_EQ(mc::mol_error_message, "earlier failure");

  // An error already set when a conversion is needed: the list stays empty.
  mc::Molecule_Atoms_To_List(placed, list, "F", &box());
  EXPECT_EQ(list.natoms, 0);
  EXPECT_TRUE(mc::mol_error);
  mc::Init_Err_Molec();
}

// Two free atoms, a placed molecule and a molecule not placed.
mc::Molecular_Structure_Type small_crystal() {
  mc::Molecular_Structure_Type crystal;
  mc::Clear_Molecular_Structure(crystal, 2, 2);
  crystal.cell = box();
  crystal.free_atoms[0].label = "Na1";
  crystal.free_atoms[0].chem_symbol = "Na";
  crystal.free_atoms[0].x = {0.0f, 0.0f, 0.0f};
  crystal.free_atoms[0].mult = 4;
  crystal.free_atoms[1].label = "Cl1";
  crystal.free_atoms[1].chem_symbol = "Cl";
  crystal.free_atoms[1].x = {0.5f, 0.5f, 0.5f};
  crystal.molecules[0] = placed_molecule();
  crystal.molecules[1] = placed_molecule();
  crystal.molecules[1].in_crystal = false;
  return crystal;
}

TEST(MolecularStructureToList, FreeAtomsThenPlacedMoleculesWithRoomForEveryMolecule) {
  const mc::Molecular_Structure_Type crystal = small_crystal();
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(20, list);
  mc::Init_Err_Molec();
  mc::Molecular_Structure_To_List(crystal, list);
  EXPECT_FALSE(mc::mol_error) << mc::mol_error_message;
  ASSERT_EQ(list.natoms, 8);
  ASSERT_EQ(list.atom.size(), 8u);
  EXPECT_EQ(list.atom[0], crystal.free_atoms[0]);
  EXPECT_EQ(list.atom[1], crystal.free_atoms[1]);
  std::vector<Point> molecule_positions;
  for (std::size_t k = 2; k < 5; ++k) {
    molecule_positions.push_back(list.atom[k].x);
    EXPECT_EQ(list.atom[k].label, crystal.molecules[0].atom_label[k - 2]);
    EXPECT_EQ(list.atom[k].mult, 1);
  }
  expect_points(molecule_positions, placed_fractional, "placed molecule");
  for (std::size_t k = 5; k < 8; ++k) EXPECT_EQ(list.atom[k], al::Structure_Atom_Type{}) << "entry " << k + 1;
  EXPECT_EQ(crystal.free_atoms, small_crystal().free_atoms);
  EXPECT_EQ(crystal.molecules, small_crystal().molecules);

  // With the error state set on entry no molecule atom reaches the list.
  mc::set_mol_error("earlier failure");
  mc::Molecular_Structure_To_List(crystal, list);
  ASSERT_EQ(list.natoms, 8);
  EXPECT_EQ(list.atom[1], crystal.free_atoms[1]);
  for (std::size_t k = 2; k < 8; ++k) EXPECT_EQ(list.atom[k], al::Structure_Atom_Type{}) << "entry " << k + 1;
  EXPECT_EQ(mc::mol_error_message, "earlier failure");
  mc::Init_Err_Molec();
}

TEST(MolecularStructureToList, NothingToListGivesAnEmptyList) {
  mc::Molecular_Structure_Type crystal;
  mc::Clear_Molecular_Structure(crystal, 0, 2);  // molecules without atoms
  for (const mc::Molecular_Structure_Type& c : {mc::Molecular_Structure_Type{}, crystal}) {
    al::Structure_Atom_List_Type list;
    al::Allocate_Atom_List(3, list);
    mc::Molecular_Structure_To_List(c, list);
    EXPECT_EQ(list.natoms, 0);
    EXPECT_TRUE(list.atom.empty());
  }

  // Counts larger than the arrays, or negative, never read or write past them.
  mc::Molecular_Structure_Type damaged = small_crystal();
  damaged.n_free_atoms = 5;
  damaged.n_molecules = 3;
  damaged.molecules[1].n_atoms = -3;
  al::Structure_Atom_List_Type list;
  mc::Init_Err_Molec();
  mc::Molecular_Structure_To_List(damaged, list);
  EXPECT_FALSE(mc::mol_error) << mc::mol_error_message;
  ASSERT_EQ(list.natoms, 5);
  expect_points({list.atom[2].x, list.atom[3].x, list.atom[4].x}, placed_fractional, "damaged counts");
}

}  // namespace
