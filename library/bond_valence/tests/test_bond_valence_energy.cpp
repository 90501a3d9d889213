// Morse parameters of the bond-valence-energy landscape: the per-cation table
// against oxide, the soft mode's derived Rmin and D0, and the user's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bond_valence_testing.h"
#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_tables.h"

namespace {

using namespace tlvr::bond_valence;
using namespace tlvr::bond_valence::testing;
namespace bvt = tlvr::bond_valence_tables;

using BondValenceEnergy = Bond_Valence_Test;

// The six tables and the reference at one pair, checked in both orders.
struct Expected_Pair {
  float nc, r0, rcut, d0, rmin, alpha;
  int ref;
};

void expect_pair(int i, int k, const Expected_Pair& e, const char* what, float tolerance = 1e-5f) {
  // The tables must be symmetric in the species numbers, which count from 1, so a value stored in
  // one order only fails here.
  for (auto [a, b] : {std::pair{i, k}, std::pair{k, i}}) {
    EXPECT_NEAR(bvel_nc(a, b), e.nc, tolerance) << what;
    EXPECT_NEAR(bvel_r0(a, b), e.r0, tolerance) << what;
    EXPECT_NEAR(bvel_rcut(a, b), e.rcut, tolerance) << what;
    EXPECT_NEAR(bvel_d0(a, b), e.d0, tolerance) << what;
    EXPECT_NEAR(bvel_rmin(a, b), e.rmin, tolerance) << what;
    EXPECT_NEAR(bvel_alpha(a, b), e.alpha, tolerance) << what;
    EXPECT_EQ(bv_ref(a, b), e.ref) << what;
  }
}

// Rmin and D0 of the soft mode by their formulas from the two ions' rows.
void soft_rmin_d0(const char* cation, const char* anion, double r0, double b, double n, Expected_Pair& e) {
  // ion_row_of counts rows from 1, hence the - 1 below. Both c and a refer into the table, so it
  // is released only after their last use.
  bvt::fill_ion_table();
  const bvt::Ion_Row_Type& c = bvt::ion_table[static_cast<std::size_t>(bvt::ion_row_of(cation) - 1)];
  const bvt::Ion_Row_Type& a = bvt::ion_table[static_cast<std::size_t>(bvt::ion_row_of(anion) - 1)];
  const double v = std::fabs(double(c.oxidation_state) * a.oxidation_state);
  const double quantum = std::sqrt(double(c.principal_quantum_number) * a.principal_quantum_number);
  // The logarithm is negative while the cation's charge is below the coordination n, which
  // lengthens Rmin: Fe3+ with n = 5.733 and b = 0.42 adds 0.42 * 0.648 = 0.272.
  const double rmin = (0.9185 + 0.2285 * std::fabs(double(c.softness) - a.softness)) * r0 -
                      b * std::log(c.oxidation_state / n);
  e.rmin = static_cast<float>(rmin);
  // Classes up to 1 take v / 2, the others sqrt(v): the two agree at v = 4, while v = 6 gives 3
  // and 2.449. The soft iron oxide value in TablePairs follows the second form: 14.4 * 2.449 *
  // 0.42^2 / (1.86647 * sqrt(8)) = 1.1786.
  e.d0 = static_cast<float>(c.element_class <= 1 ? 14.4 * v * b * b / (2 * rmin * quantum)
                                                  : 14.4 * std::sqrt(v) * b * b / (rmin * quantum));
  bvt::free_ion_table();
}

TEST_F(BondValenceEnergy, TablePairs) {
  struct Case {
    const char* what;
    bool soft;
    std::vector<Atom_Spec> atoms;
    int cation, anion;
    // A d0 of 0 means that D0 and Rmin are not given here but computed by soft_rmin_d0.
    Expected_Pair pair;
  };
  const Case cases[] = {
      {"hydrogen in oxide", false, {{"H1", "H", 1}, {"O1", "O", -2}}, 1, 2,
       {1.923f, 0.87045f, 4.0f, 1.8858f, 1.12768f, 2.188184f, 33}},
      {"iron in oxide", false, {{"Fe1", "Fe", 3}, {"O1", "O", -2}}, 1, 2,
       {5.733f, 1.7084f, 5.0f, 1.66681f, 1.86647f, 2.380952f, 33}},
      // The soft mode's D0 of a transition metal is sqrt(2) smaller than the
      // per-cation table's for the same pair.
      {"soft iron in oxide", true, {{"Fe1", "Fe", 3}, {"O1", "O", -2}}, 1, 2,
       {5.733f, 1.7084f, 5.0f, 1.17861f, 1.86647f, 1.0f / 0.42f, 33}},
      {"soft iron fluoride", true, {{"Fe1", "Fe", 3}, {"F1", "F", -1}}, 1, 2,
       {5.992f, 1.63674f, 5.0f, 0.0f, 0.0f, 1.0f / 0.411f, 34}},
  };
  for (const Case& c : cases) {
    init_err_bond_valence();
    const Bond_Valence_Config_Type config = collected(c.atoms);
    Set_Species_BVEL_Params(config, {}, c.soft);
    ASSERT_FALSE(err_bond_valence) << c.what << ": " << err_bond_valence_text;
    Expected_Pair e = c.pair;
    // Only the fluoride case gets here, so its ions and numbers are written out: r0 and n repeat
    // the case's pair, and b = 0.411 is the inverse of its alpha.
    if (e.d0 == 0.0f) soft_rmin_d0("FE+3", "F-1 ", 1.63674, 0.411, 5.992, e);
    expect_pair(c.cation, c.anion, e, c.what);
    EXPECT_TRUE(bvt::bvel_cation_table.empty()) << c.what;
    EXPECT_TRUE(bvt::bvel_anion_table.empty()) << c.what;
    EXPECT_TRUE(bvt::ion_table.empty()) << c.what;
  }
}

TEST_F(BondValenceEnergy, SoftModeFillsGapsOfTheTable) {
  // No average coordination in the table: 6.
  Bond_Valence_Config_Type config = collected({{"Ag1", "Ag", 1}, {"Se1", "Se", -2}});
  Set_Species_BVEL_Params(config, {}, true);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  Expected_Pair e{6.0f, 2.17409f, 5.0f, 0.0f, 0.0f, 1.0f / 0.385f, 0};
  soft_rmin_d0("AG+1", "SE-2", 2.17409, 0.385, 6.0, e);
  // The expected reference is taken from the result itself, so expect_pair checks only that both
  // orders agree; the check after it then demands a reference above 0.
  e.ref = bv_ref(1, 2);
  expect_pair(1, 2, e, "no average coordination");
  EXPECT_GT(e.ref, 0);

  // An empty entry (iron against sulphide) is no source: every table keeps 0.
  config = collected({{"Fe1", "Fe", 3}, {"S1", "S", -2}});
  Set_Species_BVEL_Params(config, {}, true);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  // Species 1 and 2 held the silver selenide values just before, so the zeros also show that the
  // call clears the tables. The missing entry raises no error.
  expect_pair(1, 2, {0, 0, 0, 0, 0, 0, 0}, "empty entry");
}

TEST_F(BondValenceEnergy, TheIonTableIsReleasedByTheSoftModeEvenWhenCollectedWithIt) {
  Bond_Valence_Config_Type config = config_of({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  Collect_Species(config, std::nullopt, std::nullopt, true, true);
  EXPECT_FALSE(bvt::ion_table.empty());
  Set_Species_BVEL_Params(config, {}, true);
  EXPECT_TRUE(bvt::ion_table.empty());
}

// Both selections write the same bv_ref, so the later call decides: 1 after the bond-valence one,
// 33 after the energy one.
TEST_F(BondValenceEnergy, ResetsTheReferencesOfTheBondValenceSelection) {
  const Bond_Valence_Config_Type config = collected({{"Fe1", "Fe", 3}, {"O1", "O", -2}});
  Set_Species_BV_Params(config);
  EXPECT_EQ(bv_ref(1, 2), 1);
  Set_Species_BVEL_Params(config);
  EXPECT_EQ(bv_ref(1, 2), 33);
}

TEST_F(BondValenceEnergy, Failures) {
  struct Case {
    const char* what;
    bool soft;
    std::vector<Atom_Spec> atoms;
    std::vector<std::string> lines;
    // Compared as whole text, so the leading blank in some messages counts.
    std::string message;
  };
  // A user line needs eight words, two species and six numbers: the first faulty line has seven,
  // the second has eight but ends in "two". In the last two cases the words are well formed and
  // the species are not usable: no atom is S-2, and F-1 O-2 names no cation.
  const Case cases[] = {
      {"fluoride without the soft mode", false, {{"Fe1", "Fe", 3}, {"F1", "F", -1}}, {},
       " Anion not found on the internal list: F-1"},
      {"cation in no table", false, {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {},
       " Cation not found on the internal list: QQ+2"},
      {"soft, cation in no table", true, {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {},
       " Cation not found on the internal list: QQ+2"},
      {"soft, anion outside the list", true, {{"Fe1", "Fe", 3}, {"C1", "C", -4}}, {},
       " Anion not found on the internal list: C-4"},
      {"seven words", false, {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {"Qq+2 O-2 6 1.7 5 1.2 1.9"},
       "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided"},
      {"a word that is no number", false, {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {"Qq+2 O-2 6 1.7 5 1.2 1.9 two"},
       "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided: Qq+2 O-2 6 1.7 5 1.2 1.9 two"},
      {"absent species", false, {{"Q1", "Qq", 2}, {"O1", "O", -2}}, {"Qq+2 S-2 6 1.7 5 1.2 1.9 2.5"},
       "The given Cation or Anion cannot be found in the atom list"},
      {"two anions", false, {{"Q1", "Qq", 2}, {"O1", "O", -2}, {"F1", "F", -1}}, {"F-1 O-2 6 1.7 5 1.2 1.9 2.5"},
       "One of the given cations is not found in the atom list"},
  };
  for (const Case& c : cases) {
    init_err_bond_valence();
    const Bond_Valence_Config_Type config = collected(c.atoms);
    Set_Species_BVEL_Params(config, c.lines, c.soft);
    EXPECT_TRUE(err_bond_valence) << c.what;
    EXPECT_EQ(err_bond_valence_text, c.message) << c.what;
    // Whatever tables a failed call leaves filled are released here, so that no case starts with
    // those of the one before.
    bvt::free_bvel_cation_table();
    bvt::free_bvel_anion_table();
    bvt::free_ion_table();
  }
  // Cleared first, so that the message checked below is this call's own.
  init_err_bond_valence();
  Set_Species_BVEL_Params(Bond_Valence_Config_Type{});
  EXPECT_EQ(err_bond_valence_text, " The number of different species is zero, tables cannot be set");
}

TEST_F(BondValenceEnergy, UserLinesSupplyTheMissingCations) {
  // Qq stands first among the atoms but is numbered after Fe. The lines passed below hold an empty
  // one, then one with the anion first and the cation in lower case; the matching has to accept
  // both.
  const Bond_Valence_Config_Type config = collected({{"Q1", "Qq", 2}, {"Fe1", "Fe", 3}, {"O1", "O", -2}});
  // FE+3 is species 1, QQ+2 species 2, O-2 species 3; the ninth word is
  // ignored.
  Set_Species_BVEL_Params(config, std::vector<std::string>{"", "O-2 qq+2 6.1 1.71 5.5 1.2 1.95 2.4 extra"});
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  expect_pair(2, 3, {6.1f, 1.71f, 5.5f, 1.2f, 1.95f, 2.4f, 0}, "user pair");
  expect_pair(1, 3, {5.733f, 1.7084f, 5.0f, 1.66681f, 1.86647f, 2.380952f, 33}, "table pair");

  // Lines that do not name a pair of the missing cation leave it 0.
  const Bond_Valence_Config_Type two = collected({{"Q1", "Qq", 2}, {"O1", "O", -2}, {"F1", "F", -1}});
  Set_Species_BVEL_Params(two, std::vector<std::string>{"Qq+2 O-2 6 1.7 5 1.2 1.9 2.5"});
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  // Species 2 is F-1 although O1 comes first among the atoms: the O-2 pair would hold 6 and 1.7
  // here. A pair that the lines leave out is no error.
  expect_pair(1, 2, {0, 0, 0, 0, 0, 0, 0}, "unnamed pair");
}

}  // namespace
