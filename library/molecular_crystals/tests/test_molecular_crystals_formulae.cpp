// Chemical formulae and formula weights of atom lists, molecules and
// molecular crystals, checked against weights from published atomic weights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_molecular_crystals.h"
#include "tlvr_scattering_chemistry.h"

namespace al = tlvr::atom_lists;
namespace mc = tlvr::molecular_crystals;
namespace sc = tlvr::scattering_chemistry;

namespace {

// Standard atomic weights (g/mol) as published, rounded as usually quoted.
constexpr float w_H = 1.008f, w_C = 12.011f, w_O = 15.999f, w_Na = 22.990f, w_Cl = 35.45f, w_Fe = 55.845f;
constexpr float weight_tolerance = 0.01f;

al::Structure_Atom_List_Type list_of(const std::vector<std::string>& symbols) {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(static_cast<int>(symbols.size()), list);
  for (std::size_t k = 0; k < symbols.size(); ++k) list.atom[k].chem_symbol = symbols[k];
  return list;
}

mc::Rigid_Molecule_Type molecule_of(const std::vector<std::string>& species) {
  mc::Rigid_Molecule_Type mol;
  mc::Clear_Molecule(mol, static_cast<int>(species.size()));
  mol.atom_species = species;
  return mol;
}

TEST(MolecularFormulae, AtomListsGiveSymbolsInOrderOfAtomicNumberWithTheirWeights) {
  struct Case {
    std::vector<std::string> symbols;
    std::string expected;  // trimmed
    float weight;
  };
  const std::vector<Case> cases = {
      {{"H", "H", "O"}, "H2O1", 2 * w_H + w_O},
      {{"O", "H", "H"}, "H2O1", 2 * w_H + w_O},
      {{"Na", "Cl"}, "Na1Cl1", w_Na + w_Cl},
      {{"C", "H", "H", "H", "H"}, "H4C1", w_C + 4 * w_H},
      {{"fe", "FE", "Fe", "o", "O", "o"}, "O3Fe3", 3 * w_Fe + 3 * w_O},  // any letter case
      {{"Fe", "", "Xx", "O"}, "O1Fe1", w_Fe + w_O},                      // no element: left out
  };
  for (const Case& c : cases) {
    std::string formula(20, 'x');
    float weight = -1.0f;
    mc::Atom_List_Formula(list_of(c.symbols), formula, &weight);
    EXPECT_EQ(formula, c.expected + std::string(20 - c.expected.size(), ' ')) << c.expected;
    EXPECT_NEAR(weight, c.weight, weight_tolerance) << c.expected;
    EXPECT_TRUE(sc::element_table.empty()) << "the table is released after the count";
  }
}

TEST(MolecularFormulae, ShortFieldsAreCutAndLargeCountsStarred) {
  std::string formula(3, ' ');
  mc::Atom_List_Formula(list_of({"C", "H", "H", "H", "H"}), formula);
  EXPECT_EQ(formula, "H4C");

  std::string wide(12, ' ');
  float weight = 0.0f;
  mc::Atom_List_Formula(list_of(std::vector<std::string>(100000, "H")), wide, &weight);
  EXPECT_EQ(wide, "H*****      ");
  EXPECT_NEAR(weight, 100000 * 1.00797f, 1.0f);
}

TEST(MolecularFormulae, NothingToCountGivesABlankFormulaAndNoWeight) {
  // No atoms at all: the element table is neither built nor released.
  std::string formula(8, 'x');
  float weight = -1.0f;
  mc::Atom_List_Formula(al::Structure_Atom_List_Type{}, formula, &weight);
  EXPECT_EQ(formula, std::string(8, ' '));
  EXPECT_EQ(weight, 0.0f);
  EXPECT_TRUE(sc::element_table.empty());

  sc::fill_element_table();
  weight = -1.0f;
  mc::Molecule_Formula(mc::Rigid_Molecule_Type{}, formula, &weight);
  EXPECT_EQ(weight, 0.0f);
  mc::Molecular_Crystal_Formula(mc::Molecular_Structure_Type{}, formula, &weight);
  EXPECT_EQ(formula, std::string(8, ' '));
  EXPECT_EQ(weight, 0.0f);
  EXPECT_FALSE(sc::element_table.empty()) << "untouched when there are no atoms";

  // Atoms that match no element: blank, 0, and the table built before is released.
  weight = -1.0f;
  formula.assign(8, 'x');
  mc::Atom_List_Formula(list_of({"", "Qq"}), formula, &weight);
  EXPECT_EQ(formula, std::string(8, ' '));
  EXPECT_EQ(weight, 0.0f);
  EXPECT_TRUE(sc::element_table.empty());

  // A crystal with only empty molecules has no atom to count either.
  mc::Molecular_Structure_Type crystal;
  mc::Clear_Molecular_Structure(crystal, 0, 2);
  weight = -1.0f;
  mc::Molecular_Crystal_Formula(crystal, formula, &weight);
  EXPECT_EQ(formula, std::string(8, ' '));
  EXPECT_EQ(weight, 0.0f);
}

TEST(MolecularFormulae, ChargedSpeciesCountInMoleculesButTwoLetterSymbolsInCrystals) {
  // Fe2O3 written with ionic species.
  const mc::Rigid_Molecule_Type oxide = molecule_of({"Fe3+", "O2-", "fe3+", "O2-", "O2-"});
  std::string formula(16, ' ');
  float weight = 0.0f;
  mc::Molecule_Formula(oxide, formula, &weight);
  EXPECT_EQ(formula, "O3Fe2           ");
  EXPECT_NEAR(weight, 2 * w_Fe + 3 * w_O, weight_tolerance);

  // In a crystal a molecule atom's symbol is its species' first two
  // characters: O2 is no element. Free atoms count by their chemical symbol,
  // and every molecule counts, placed in the crystal or not.
  mc::Molecular_Structure_Type crystal;
  mc::Clear_Molecular_Structure(crystal, 2, 2);
  crystal.free_atoms[0].chem_symbol = "Na";
  crystal.free_atoms[1].chem_symbol = "Cl";
  crystal.molecules[0] = oxide;
  crystal.molecules[0].in_crystal = true;
  crystal.molecules[1] = molecule_of({"C", "H1", "H2"});  // "H1": H followed by a digit
  crystal.molecules[1].in_crystal = false;
  mc::Molecular_Crystal_Formula(crystal, formula, &weight);
  EXPECT_EQ(formula, "C1Na1Cl1Fe2     ");
  EXPECT_NEAR(weight, w_C + w_Na + w_Cl + 2 * w_Fe, weight_tolerance);
  EXPECT_TRUE(sc::element_table.empty());
}

}  // namespace
