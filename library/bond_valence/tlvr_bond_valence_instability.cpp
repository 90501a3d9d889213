// Single figures of a configuration's stability: a global instability index
// with a sum of repulsion terms between ions of the same charge sign.
#include <cmath>  // fabs, pow, sqrt

#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_internal.h"
#include "tlvr_one_based.h"

namespace tlvr::bond_valence {

using namespace detail;

namespace {

constexpr std::string_view msg_no_cell_atoms = " The GII is not computed: N_Atoms_UCell is zero";

// The sums over the atoms taken into account.
struct Instability_Sums {
  float ga = 0.0f;  // sum |r1| w
  float gc = 0.0f;  // sum r1^2 w
  float repulsion = 0.0f;
};

// Adds atom i: its effective coordination goes to aux_values[2], its
// deviation from the valence-sum rule to the sums, and term(k, d) of every
// like-signed neighbour to the repulsion.
template <class Term>
void add_atom(Bond_Valence_Config_Type& config, int i, double factor, Instability_Sums& sums, Term term) {
  // A vacant site holds no ion: it adds nothing.
  if (vacant(config, i)) {
    at1(config.atom, i).aux_values[2] = 0.0f;
    return;
  }
  const Atom_Neighbours found = neighbours_of(config, i, factor);
  for (const Like_Neighbour& like : found.like) sums.repulsion += term(like.atom, like.distance);
  float n_eff = 0.0f, bvs = 0.0f;
  for (const Bond& bond : found.bonds) {
    const float o = occupancy_of(config, bond.atom);
    n_eff += o;
    bvs += o * bond.s;
  }
  atom_lists::Structure_Atom_Type& atom = at1(config.atom, i);
  atom.aux_values[2] = n_eff;
  const float r1 = bvs - std::fabs(atom.charge);
  const float w = static_cast<float>(atom.mult) * occupancy_of(config, i);
  sums.ga += std::fabs(r1) * w;
  sums.gc += r1 * r1 * w;
}

float radius_sum(const Bond_Valence_Config_Type& config, int i, int k) {
  return at1(config.radius, species_of(config, i)) + at1(config.radius, species_of(config, k));
}

float power_18(float x) { return static_cast<float>(std::pow(static_cast<double>(x), 18)); }

// The index of the sums, or 0 with the error state when the cell count is 0.
float index_of(const Bond_Valence_Config_Type& config, float sum, bool root) {
  if (config.n_atoms_ucell == 0.0f) {
    fail(msg_no_cell_atoms);
    return 0.0f;
  }
  return root ? 100.0f * std::sqrt(sum / config.n_atoms_ucell) : 100.0f * sum / config.n_atoms_ucell;
}

}  // namespace

void GII_With_Repulsion(Bond_Valence_Config_Type& config, float& gii, float* repulsion, bool use_squares) {
  gii = 0.0f;
  if (repulsion) *repulsion = 0.0f;
  if (!neighbours_fit(config)) return;
  const double factor = bonding_factor(config.tolerance);
  Instability_Sums sums;
  for (int i = 1; i <= config.natoms; ++i) {
    if (at1(config.atom, i).aux_values[4] > 0.01f) continue;
    add_atom(config, i, factor, sums,
             [&](int k, float d) { return power_18(0.8f * radius_sum(config, i, k) / d); });
  }
  if (repulsion) *repulsion = sums.repulsion;
  gii = index_of(config, use_squares ? sums.gc : sums.ga, use_squares);
}

void GII_With_Coulomb(Bond_Valence_Config_Type& config, float& gii, float& repulsion) {
  gii = 0.0f;
  repulsion = 0.0f;
  if (!neighbours_fit(config)) return;
  const double factor = bonding_factor(config.tolerance);
  Instability_Sums sums;
  for (int i = 1; i <= config.natoms; ++i) {
    const float qi = at1(config.atom, i).charge;
    add_atom(config, i, factor, sums, [&](int k, float d) {
      return qi * at1(config.atom, k).charge / d + power_18(radius_sum(config, i, k) / d);
    });
  }
  repulsion = sums.repulsion;
  gii = index_of(config, sums.ga, false);
}

}  // namespace tlvr::bond_valence
