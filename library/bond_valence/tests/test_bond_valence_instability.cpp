// Instability figures: the index over the atoms taken into account and the
// repulsion between ions of one sign, against hand computations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bond_valence_testing.h"
#include "tlvr_bond_valence.h"

namespace {

using namespace tlvr::bond_valence;
using namespace tlvr::bond_valence::testing;

using BondValenceInstability = Bond_Valence_Test;

// Two sodium ions and a chloride, d0 2.5 for the pair: each bond at 2.5
// angstrom has valence 1, so each sodium sums to its charge and the chloride
// to twice its own. The sodium ions are 0.8 (r + r) apart.
struct Salt {
  Bond_Valence_Config_Type config;
  float contact = 0.0f;
};

Salt salt() {
  Salt s;
  s.config = config_of({{"Na1", "Na", 1}, {"Na2", "Na", 1}, {"Cl1", "Cl", -1}});
  Collect_Species(s.config);
  Set_Species_BV_Params(s.config);
  Set_User_BV_Params(s.config, std::vector<std::string>{"Na+1 Cl-1 2.5"});
  EXPECT_FALSE(err_bond_valence) << err_bond_valence_text;
  s.contact = 0.8f * (s.config.radius[0] + s.config.radius[0]);
  set_neighbours({{{2, s.contact}, {3, 2.5f}}, {{1, s.contact}, {3, 2.5f}}, {{1, 2.5f}, {2, 2.5f}}});
  return s;
}

TEST_F(BondValenceInstability, SumsEqualToTheChargesGiveZero) {
  Bond_Valence_Config_Type config = config_of({{"Na1", "Na", 1}, {"Cl1", "Cl", -1}});
  Collect_Species(config);
  Set_Species_BV_Params(config);
  Set_User_BV_Params(config, std::vector<std::string>{"Na+1 Cl-1 2.5 0.37"});
  set_neighbours({{{2, 2.5f}}, {{1, 2.5f}}});
  float gii = -1.0f, repulsion = -1.0f;
  GII_With_Repulsion(config, gii, &repulsion);
  EXPECT_FLOAT_EQ(gii, 0.0f);
  EXPECT_FLOAT_EQ(repulsion, 0.0f);
  GII_With_Repulsion(config, gii, nullptr, true);
  EXPECT_FLOAT_EQ(gii, 0.0f);
  GII_With_Coulomb(config, gii, repulsion);
  EXPECT_FLOAT_EQ(gii, 0.0f);
  EXPECT_FLOAT_EQ(repulsion, 0.0f);
  EXPECT_FLOAT_EQ(config.atom[0].aux_values[2], 1.0f);
  EXPECT_FALSE(err_bond_valence);
}

TEST_F(BondValenceInstability, RepulsionOfLikeIonsAndTheIndex) {
  Salt s = salt();
  // The chloride sums to 2 against its charge 1: Ga = 1, Gc = 1 over three
  // atoms of the cell.
  float gii = 0.0f, repulsion = 0.0f;
  GII_With_Repulsion(s.config, gii, &repulsion);
  EXPECT_NEAR(repulsion, 2.0f, 1e-5f);  // 1 for each listing of the pair
  EXPECT_NEAR(gii, 100.0f / 3.0f, 1e-4f);
  GII_With_Repulsion(s.config, gii, &repulsion, true);
  EXPECT_NEAR(gii, 100.0f * std::sqrt(1.0f / 3.0f), 1e-4f);
  EXPECT_FLOAT_EQ(s.config.atom[2].aux_values[2], 2.0f);

  // Coulomb terms q q / d + ((r + r) / d)^18, twice.
  GII_With_Coulomb(s.config, gii, repulsion);
  const double one = 1.0 / s.contact + std::pow(1.25, 18);
  EXPECT_NEAR(repulsion, 2 * one, 2 * one * 1e-5);
  EXPECT_NEAR(gii, 100.0f / 3.0f, 1e-4f);
  EXPECT_FALSE(err_bond_valence);
}

TEST_F(BondValenceInstability, MarkedAtomsAreLeftOutOfTheRepulsionIndexOnly) {
  Salt s = salt();
  s.config.atom[2].aux_values[4] = 1.0f;
  s.config.atom[2].aux_values[2] = -7.0f;
  float gii = -1.0f, repulsion = -1.0f;
  GII_With_Repulsion(s.config, gii, &repulsion);
  EXPECT_FLOAT_EQ(s.config.atom[2].aux_values[2], -7.0f);
  EXPECT_NEAR(gii, 0.0f, 1e-5f);
  EXPECT_NEAR(repulsion, 2.0f, 1e-5f);
  GII_With_Coulomb(s.config, gii, repulsion);
  EXPECT_FLOAT_EQ(s.config.atom[2].aux_values[2], 2.0f);
  EXPECT_NEAR(gii, 100.0f / 3.0f, 1e-4f);
}

TEST_F(BondValenceInstability, NoCellAtomsGiveZeroAndTheErrorState) {
  Salt s = salt();
  s.config.n_atoms_ucell = 0.0f;
  float gii = -1.0f, repulsion = -1.0f;
  GII_With_Repulsion(s.config, gii, &repulsion);
  EXPECT_EQ(gii, 0.0f);
  EXPECT_NEAR(repulsion, 2.0f, 1e-5f);
  EXPECT_TRUE(err_bond_valence);
  EXPECT_EQ(err_bond_valence_text, " The GII is not computed: N_Atoms_UCell is zero");
  init_err_bond_valence();
  GII_With_Coulomb(s.config, gii, repulsion);
  EXPECT_EQ(gii, 0.0f);
  EXPECT_TRUE(err_bond_valence);
}

}  // namespace
