// Species, radii and occupancies of a configuration, and the bond-valence
// parameters chosen from the built-in tables and the user's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bond_valence_testing.h"
#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_tables.h"

namespace {

using namespace tlvr::bond_valence;
using namespace tlvr::bond_valence::testing;
namespace bvt = tlvr::bond_valence_tables;

using BondValenceSpecies = Bond_Valence_Test;

// " The Atom " and the label in its 20 columns.
std::string atom_text(const std::string& label) { return " The Atom " + label + std::string(20 - label.size(), ' '); }

// Collect_Species merges atoms whose symbol and rounded charge agree and lists cations ahead of
// anions, alphabetically within each group. Upper-casing makes "Fe" and "FE" one species, and
// names are padded to four characters, hence "O-2 " with a trailing blank.
TEST_F(BondValenceSpecies, CollectedSortedAndNumberedPerAtom) {
  struct Case {
    const char* what;
    std::vector<Atom_Spec> atoms;
    std::vector<std::string> species;
    int cations;
    // Numbers count from 1 in the sorted list, not in atom order. In the first case Fe1 is FE+3
    // and gets 2, O1 gets 3, and Fe2, the last atom, gets 1 because FE+2 sorts first.
    std::vector<int> numbers;  // species of each atom
  };
  // The rounding case fixes both directions: -0.5 becomes -1, 1.4 becomes 1 and -1.6 becomes -2.
  // It also shows the grouping, since NA+1 precedes CL-1 although C sorts before N.
  const Case cases[] = {
      {"two iron charges",
       {{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"Fe2", "Fe", 2}},
       {"FE+2", "FE+3", "O-2 "},
       2,
       {2, 3, 1}},
      {"case of the symbol",
       {{"Fe1", "Fe", 3}, {"Fe2", "FE", 3}, {"O1", "o", -2}},
       {"FE+3", "O-2 "},
       1,
       {1, 1, 2}},
      {"charges round halves away from zero",
       {{"Cl1", "Cl", -0.5f}, {"Na1", "Na", 1.4f}, {"S1", "S", -1.6f}},
       {"NA+1", "CL-1", "S-2 "},
       1,
       {2, 1, 3}},
      {"anions only", {{"O1", "O", -2}}, {"O-2 "}, 0, {1}},
  };
  for (const Case& c : cases) {
    Bond_Valence_Config_Type config = config_of(c.atoms);
    Collect_Species(config);
    ASSERT_FALSE(err_bond_valence) << c.what << ": " << err_bond_valence_text;
    EXPECT_EQ(config.species, c.species) << c.what;
    EXPECT_EQ(config.num_cations, c.cations) << c.what;
    EXPECT_EQ(config.num_anions, static_cast<int>(c.species.size()) - c.cations) << c.what;
    EXPECT_EQ(config.num_species, static_cast<int>(c.species.size())) << c.what;
    for (std::size_t k = 0; k < c.numbers.size(); ++k) EXPECT_EQ(config.atom[k].aux_index[0], c.numbers[k]) << c.what;
  }
}

// A species name has room for one charge digit and a configuration holds at most 50 species. A
// call that breaks either limit must report the fault and leave the species list untouched.
TEST_F(BondValenceSpecies, FailuresLeaveTheSpeciesAsTheyWere) {
  std::vector<Atom_Spec> sixty, fifty;
  const char* elements[] = {"Fe", "Co", "Ni", "Cu", "Zn", "Mn", "Cr"};
  for (int k = 0; k < 60; ++k) {
    // Builds sixty distinct species: k / 9 picks the element and k % 9 + 1 the charge, so k = 0 is
    // FE+1, k = 9 is CO+1 and k = 59 is CR+6. No pair repeats, so the atom count equals the
    // species count.
    const Atom_Spec a{"M" + std::to_string(k + 1), elements[k / 9], static_cast<float>(k % 9 + 1)};
    sixty.push_back(a);
    if (k < 50) fifty.push_back(a);
  }
  struct Case {
    const char* what;
    std::vector<Atom_Spec> atoms;
    std::string message;  // empty: no failure
  };
  // Charges are judged after rounding: 0.4 becomes 0 and counts as no charge, while -9.6 becomes
  // -10 and needs two digits. The messages are compared in full, so their exact wording and blanks
  // matter. Fifty species is the largest accepted count.
  const Case cases[] = {
      {"charge 0.4", {{"Fe1", "Fe", 3}, {"Weak", "Na", 0.4f}}, atom_text("Weak") + "has not charge"},
      {"charge 10", {{"Os1", "Os", 10}}, atom_text("Os1") + "has a charge of more than one digit"},
      {"charge -9.6", {{"X1", "N", -9.6f}}, atom_text("X1") + "has a charge of more than one digit"},
      {"sixty species", sixty, " Too many species: more than 50"},
      {"fifty species", fifty, ""},
  };
  for (const Case& c : cases) {
    // The error flag and text are globals that outlive a call, so a failure in the previous case
    // has to be cleared first.
    init_err_bond_valence();
    Bond_Valence_Config_Type config = config_of(c.atoms);
    // A marker that no collection could produce: finding it afterwards proves that a failing call
    // did not overwrite the list.
    config.species = {"OLD "};
    Collect_Species(config);
    EXPECT_EQ(err_bond_valence, !c.message.empty()) << c.what;
    EXPECT_EQ(err_bond_valence_text, c.message) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(config.num_species, 0) << c.what;
      EXPECT_EQ(config.species, std::vector<std::string>{"OLD "}) << c.what;
    } else {
      EXPECT_EQ(config.num_species, 50) << c.what;
    }
  }
}

// The two flags choose the source: neither gives ionic radii, the first alone covalent ones, and
// both together the soft radii of the ion-properties table.
TEST_F(BondValenceSpecies, RadiiByTheirSource) {
  struct Case {
    const char* what;
    bool other, soft;
    std::vector<Atom_Spec> atoms;
    // The order differs from that of the atoms: Fe, O, Cl are collected as FE+3, CL-1, O-2, so the
    // ionic row reads 0.64 for iron, 1.67 for chlorine and 1.40 for oxygen.
    std::vector<float> radius;  // in species order
  };
  const Case cases[] = {
      // Ionic radii of the element table; the anion list's own radii.
      {"ionic", false, false, {{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"Cl1", "Cl", -1}}, {0.64f, 1.67f, 1.40f}},
      // No ionic radius at the charge: 0.8.
      {"no radius at charge 7", false, false, {{"Fe1", "Fe", 7}, {"O1", "O", -2}}, {0.8f, 1.40f}},
      // An anion outside the list takes the element table's radius at its
      // charge, as a cation would (carbon's slot for -4 holds 0.15).
      {"anion outside the list", false, false, {{"Si1", "Si", 4}, {"C1", "C", -4}}, {0.41f, 0.15f}},
      {"anion outside the list, no radius", false, false, {{"Si1", "Si", 4}, {"P1", "P", -5}}, {0.41f, 0.8f}},
      // Covalent radii (species symbol for the anion).
      {"covalent", true, false, {{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"Cl1", "Cl", -1}}, {1.17f, 1.02f, 0.73f}},
      // Ion-properties radii.
      {"soft", true, true, {{"Fe1", "Fe", 3}, {"O1", "O", -2}}, {1.26f, 1.33f}},
  };
  for (const Case& c : cases) {
    Bond_Valence_Config_Type config = config_of(c.atoms);
    Collect_Species(config, std::nullopt, std::nullopt, c.other, c.soft);
    ASSERT_FALSE(err_bond_valence) << c.what << ": " << err_bond_valence_text;
    // The loop below indexes both vectors by the same k, so a length mismatch has to stop the test
    // here.
    ASSERT_EQ(config.radius.size(), c.radius.size()) << c.what;
    for (std::size_t k = 0; k < c.radius.size(); ++k)
      EXPECT_FLOAT_EQ(config.radius[k], c.radius[k]) << c.what << " species " << config.species[k];
  }
  // The soft radii leave the ion-properties table built.
  EXPECT_FALSE(bvt::ion_table.empty());
  // The table is shared by the whole program, so it is emptied here to keep later tests from
  // depending on it.
  bvt::free_ion_table();
}

// With a general multiplicity m, an occupancy is multiplied by m and divided by the atom's own
// multiplicity; without m it is kept. The atoms per cell are then the sum of multiplicity times
// resulting occupancy.
TEST_F(BondValenceSpecies, OccupanciesScaledByTheGeneralMultiplicity) {
  struct Case {
    const char* what;
    std::optional<int> m;
    std::vector<Atom_Spec> atoms;
    std::vector<float> occupancy;
    float cell_atoms;
  };
  // Second case: iron gives 0.5 * 8 / 4 = 1 and oxygen 0.25 * 8 / 2 = 1, so the cell holds 4 * 1 +
  // 2 * 1 = 6 atoms. In the third, iron gives 0.25 * 8 / 4 = 0.5 and the cell 4 * 0.5 + 2 * 1 = 4.
  const Case cases[] = {
      {"as given", std::nullopt, {{"Fe1", "Fe", 3, 4, 1.0f, 0.01f}, {"O1", "O", -2, 8, 0.5f, 0.02f}}, {1.0f, 0.5f}, 8.0f},
      {"control-file occupancies", 8, {{"Fe1", "Fe", 3, 4, 0.5f, 0.01f}, {"O1", "O", -2, 2, 0.25f, 0.02f}},
       {1.0f, 1.0f}, 6.0f},
      {"half-occupied first atom", 8, {{"Fe1", "Fe", 3, 4, 0.25f, 0.01f}, {"O1", "O", -2, 2, 0.25f, 0.02f}},
       {0.5f, 1.0f}, 4.0f},
  };
  for (const Case& c : cases) {
    Bond_Valence_Config_Type config = config_of(c.atoms);
    Collect_Species(config, c.m);
    ASSERT_FALSE(err_bond_valence) << c.what;
    for (std::size_t k = 0; k < c.occupancy.size(); ++k) {
      EXPECT_FLOAT_EQ(config.atom[k].aux_values[0], c.occupancy[k]) << c.what;
      // The standard deviation is scaled by the same factor as its occupancy: 0.01 becomes 0.02
      // when 0.5 becomes 1. The division requires a nonzero occupancy in every row of the case
      // table.
      EXPECT_FLOAT_EQ(config.atom[k].aux_values[1], c.atoms[k].occ_std * c.occupancy[k] / c.atoms[k].occ) << c.what;
    }
    EXPECT_FLOAT_EQ(config.n_atoms_ucell, c.cell_atoms) << c.what;
  }

  // A multiplicity of 0 cannot be scaled.
  Bond_Valence_Config_Type config = config_of({{"Fe1", "Fe", 3, 4}, {"Oddity", "O", -2, 0}});
  Collect_Species(config, 8);
  EXPECT_TRUE(err_bond_valence);
  EXPECT_EQ(err_bond_valence_text, atom_text("Oddity") + "has multiplicity 0");
  // Iron comes first and could be scaled, yet its value must still be 0: a bad multiplicity
  // further down the list leaves no half-finished scaling behind.
  EXPECT_EQ(config.atom[0].aux_values[0], 0.0f);
  EXPECT_EQ(config.num_species, 0);
}

TEST_F(BondValenceSpecies, TolerancePresenceAndLifecycle) {
  Bond_Valence_Config_Type config = config_of({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  // 20 is the tolerance a configuration starts with; it stays in force until a call passes another
  // one.
  EXPECT_FLOAT_EQ(config.tolerance, 20.0f);
  Collect_Species(config, std::nullopt, 12.5f);
  EXPECT_FLOAT_EQ(config.tolerance, 12.5f);

  // No atoms: nothing changes, not even the tolerance.
  Bond_Valence_Config_Type empty = config_of(std::vector<Atom_Spec>{});
  Collect_Species(empty, std::nullopt, 5.0f);
  EXPECT_FLOAT_EQ(empty.tolerance, 20.0f);
  EXPECT_FALSE(err_bond_valence);

  Free_Bond_Valence_Config(config);
  EXPECT_TRUE(config.atom.empty());
  EXPECT_EQ(config.natoms, 0);
  EXPECT_EQ(config.num_species, 0);
  // Freeing resets the counts but leaves the names in place, so num_species, not the length of
  // species, tells whether a configuration has species.
  EXPECT_EQ(config.species.size(), 2u);

  // A configuration made again for a longer list grows its atoms.
  Bond_Valence_Config_Type grown = config_of({{"A", "Na", 1}});
  New_Bond_Valence_Config(atom_list_of({{"A", "Na", 1}, {"B", "Cl", -1}, {"C", "Cl", -1}}), grown);
  EXPECT_EQ(grown.natoms, 3);
  ASSERT_EQ(grown.atom.size(), 3u);
  // The call sizes the atoms but does not take over their labels: the first atom is blank although
  // the list names it "A".
  EXPECT_TRUE(grown.atom[0].label.empty());
}

TEST_F(BondValenceSpecies, SoftRadiusOfTheIonTable) {
  // soft_radius_of is called directly here, so the table it searches has to be filled beforehand.
  bvt::fill_ion_table();
  struct Case {
    const char* symbol;
    float radius;
  };
  // A symbol without a match gets 1.0. The match covers the whole symbol, so "FE+3X" does not pass
  // for FE+3, while "O-2" is found without its padding blank.
  for (const Case& c : {Case{"FE+3", 1.26f}, Case{"O-2", 1.33f}, Case{"AR-0", 1.0f}, Case{"XX+1", 1.0f},
                        Case{"FE+3X", 1.0f}}) {
    // A negative start value shows up if the function returns without setting its result.
    float r = -1.0f;
    soft_radius_of(c.symbol, r);
    EXPECT_FLOAT_EQ(r, c.radius) << c.symbol;
  }
  bvt::free_ion_table();
}

// ---- Parameters ---------------------------------------------------------------

using BondValenceParameters = Bond_Valence_Test;

// Parameters are stored per pair of species numbers and must read the same in either order.
// Without user lines they come from the built-in tables, with the soft table tried first when
// asked for.
TEST_F(BondValenceParameters, BuiltInPairsInBothOrders) {
  struct Case {
    const char* what;
    bool soft;
    std::vector<Atom_Spec> atoms;
    int cation, anion;
    float d0, b;
    int ref;
  };
  // An empty table entry is not an error: it yields d0 = 0, the usual b of 0.37 and reference 0.
  // In the last case AC+3 sorts before FE+3 and is species 1; missing from the soft table, it
  // falls back to the ordinary one, reference 16.
  const Case cases[] = {
      {"iron oxide", false, {{"Fe1", "Fe", 3}, {"O1", "O", -2}}, 1, 2, 1.759f, 0.37f, 1},
      {"iron nitride", false, {{"Fe1", "Fe", 3}, {"N1", "N", -3}, {"O1", "O", -2}}, 1, 2, 1.815f, 0.37f, 10},
      {"empty entry", false, {{"Fe1", "Fe", 3}, {"Br1", "Br", -1}}, 1, 2, 0.0f, 0.37f, 0},
      {"soft iron oxide", true, {{"Fe1", "Fe", 3}, {"O1", "O", -2}}, 1, 2, 1.7084f, 0.42f, 33},
      {"soft, cation not in the soft table", true, {{"Fe1", "Fe", 3}, {"Ac1", "Ac", 3}, {"Br1", "Br", -1}}, 1, 3,
       2.75f, 0.4f, 16},
  };
  for (const Case& c : cases) {
    const Bond_Valence_Config_Type config = collected(c.atoms);
    Set_Species_BV_Params(config, {}, c.soft);
    ASSERT_FALSE(err_bond_valence) << c.what << ": " << err_bond_valence_text;
    // Stops before the indexed reads below if the tables were not sized for this configuration.
    ASSERT_EQ(bv_d0.rows, config.num_species) << c.what;
    for (auto [i, k] : {std::pair{c.cation, c.anion}, std::pair{c.anion, c.cation}}) {
      EXPECT_FLOAT_EQ(bv_d0(i, k), c.d0) << c.what;
      EXPECT_FLOAT_EQ(bv_b(i, k), c.b) << c.what;
      EXPECT_EQ(bv_ref(i, k), c.ref) << c.what;
    }
    // The built-in tables are released again.
    EXPECT_TRUE(bvt::bv_table.empty()) << c.what;
    EXPECT_TRUE(bvt::bvel_anion_table.empty()) << c.what;
  }
}

// Collecting species succeeds for these configurations; the failure comes when parameters are
// chosen. C-4, for instance, can get a radius but has no place in the anion list used here.
TEST_F(BondValenceParameters, SelectionFailures) {
  struct Case {
    const char* what;
    std::vector<Atom_Spec> atoms;
    std::vector<std::string> lines;
    std::string message;
  };
  // Lines rescue a cation of no table only if they name its pair with each anion: the third case
  // gives QQ+2 with O-2 but not with F-1, so it is still reported missing. When a line itself
  // fails, its own message is the one reported.
  const Case cases[] = {
      {"anion outside the list", {{"Si1", "Si", 4}, {"C1", "C", -4}}, {}, " Anion not found on the internal list: C-4"},
      {"cation in no table", {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {}, " Cation not found on the internal list: QQ+2"},
      {"lines leave a pair of the cation unnamed",
       {{"Q1", "Qq", 2}, {"O1", "O", -2}, {"F1", "F", -1}},
       {"Qq+2 O-2 1.70 0.37"},
       " Cation not found on the internal list: QQ+2"},
      {"a failing line", {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {"Qq+2"}, "Cation-Anion D0,b parameters must be provided"},
  };
  for (const Case& c : cases) {
    init_err_bond_valence();
    const Bond_Valence_Config_Type config = collected(c.atoms);
    Set_Species_BV_Params(config, c.lines);
    EXPECT_TRUE(err_bond_valence) << c.what;
    EXPECT_EQ(err_bond_valence_text, c.message) << c.what;
  }

  // No species: the tables stay as they were.
  init_err_bond_valence();
  const Bond_Valence_Config_Type config = collected({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  // Fills the global tables with known values, so that the failing call after it has something it
  // could damage.
  Set_Species_BV_Params(config);
  Set_Species_BV_Params(Bond_Valence_Config_Type{});
  EXPECT_EQ(err_bond_valence_text, " The number of different species is zero, tables cannot be set");
  EXPECT_EQ(bv_d0.rows, 2);
  EXPECT_FLOAT_EQ(bv_d0(1, 2), 1.759f);
}

TEST_F(BondValenceParameters, LinesSupplyTheCationsOfNoTable) {
  const Bond_Valence_Config_Type config = collected({{"Q1", "Qq", 2}, {"Fe1", "Fe", 3}, {"O1", "O", -2}});
  // The blank line is skipped, and the second line puts the anion first and the cation in lower
  // case; names are matched without regard to order or case.
  const std::vector<std::string> lines = {"", "O-2 qq+2 1.70 0.40", "Fe+3 O-2 1.80"};
  Set_Species_BV_Params(config, lines);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  // FE+3 is species 1, QQ+2 species 2, O-2 species 3. The lines, applied
  // for the missing cation, also replace the table's pair of FE+3 that they
  // name; a line of three words keeps the pair's b.
  EXPECT_FLOAT_EQ(bv_d0(2, 3), 1.70f);
  EXPECT_FLOAT_EQ(bv_b(3, 2), 0.40f);
  // Reference 0 marks values taken from a line, but an empty built-in entry has it too, so 0 alone
  // does not identify the source.
  EXPECT_EQ(bv_ref(2, 3), 0);
  EXPECT_FLOAT_EQ(bv_d0(1, 3), 1.80f);
  EXPECT_FLOAT_EQ(bv_b(1, 3), 0.37f);
  EXPECT_EQ(bv_ref(1, 3), 0);
}

// A line holds two species, d0 and optionally b. It is applied to both orders of the pair and
// resets the reference to 0; a rejected line leaves the pair as it was.
TEST_F(BondValenceParameters, UserLines) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;  // empty: accepted
    float d0, b;          // of the pair FE+3 - O-2 afterwards
    int ref;
  };
  // The first case repeats the built-in numbers, so only the reference going from 1 to 0 shows
  // that the line was applied. Too few words give the bare message, while a bad number or an open
  // quote has the line appended. Lines take effect one by one, so 1.5 and 0.35 survive the failure
  // of the line after them.
  const Case cases[] = {
      {"four words", {"Fe+3 O-2 1.759 0.37"}, "", 1.759f, 0.37f, 0},
      {"swapped", {"O-2 Fe+3 1.801 0.41"}, "", 1.801f, 0.41f, 0},
      {"three words keep b", {"FE+3 O-2 1.9"}, "", 1.9f, 0.37f, 0},
      {"fifth word ignored", {"fe+3 o-2 1.7 0.38 junk"}, "", 1.7f, 0.38f, 0},
      {"empty lines skipped", {"", "   ", "Fe+3 O-2 1.6 0.36"}, "", 1.6f, 0.36f, 0},
      {"one word", {"Fe+3"}, "Cation-Anion D0,b parameters must be provided", 1.759f, 0.37f, 1},
      {"two words", {"Fe+3 O-2"}, "Cation-Anion D0,b parameters must be provided", 1.759f, 0.37f, 1},
      {"absent species", {"Fe+3 S-2 2.1 0.37"}, "The given Cation or Anion cannot be found in the atom list", 1.759f,
       0.37f, 1},
      {"two anions", {"O-2 F-1 1.0 0.37"}, "One of the given cations is not found in the atom list", 1.759f, 0.37f, 1},
      {"not a number", {"Fe+3 O-2 1.8 x0.37"},
       "Cation-Anion D0,b parameters must be provided: Fe+3 O-2 1.8 x0.37", 1.759f, 0.37f, 1},
      {"quoted word", {"\"Fe+3\" O-2 1.65 0.39"}, "", 1.65f, 0.39f, 0},
      {"quote left open", {"\"Fe+3 O-2 1.65 0.39"},
       "Cation-Anion D0,b parameters must be provided: \"Fe+3 O-2 1.65 0.39", 1.759f, 0.37f, 1},
      {"earlier lines stay", {"Fe+3 O-2 1.5 0.35", "Fe+3 Cl-1 2.0"},
       "The given Cation or Anion cannot be found in the atom list", 1.5f, 0.35f, 0},
  };
  for (const Case& c : cases) {
    init_err_bond_valence();
    const Bond_Valence_Config_Type config = collected({{"Fe1", "Fe", 3}, {"O1", "O", -2}, {"F1", "F", -1}});
    // Reloads the built-in values for every case; otherwise a pair changed by one case's lines
    // would carry over into the next, and the rejected lines could not be checked against 1.759
    // and reference 1.
    Set_Species_BV_Params(config);
    Set_User_BV_Params(config, c.lines);
    EXPECT_EQ(err_bond_valence, !c.message.empty()) << c.what;
    EXPECT_EQ(err_bond_valence_text, c.message) << c.what;
    // Sorting puts F-1 ahead of O-2, so oxygen is species 3 and the iron-oxygen pair is (1, 3).
    for (auto [i, k] : {std::pair{1, 3}, std::pair{3, 1}}) {
      EXPECT_FLOAT_EQ(bv_d0(i, k), c.d0) << c.what;
      EXPECT_FLOAT_EQ(bv_b(i, k), c.b) << c.what;
      EXPECT_EQ(bv_ref(i, k), c.ref) << c.what;
    }
  }

  // A configuration without species finds no named species.
  init_err_bond_valence();
  Set_User_BV_Params(Bond_Valence_Config_Type{}, std::vector<std::string>{"Fe+3 O-2 1.8 0.37"});
  EXPECT_EQ(err_bond_valence_text, "The given Cation or Anion cannot be found in the atom list");
}

}  // namespace
