// Shared by the units of the rigid-body phases: the working copy of a
// phase's values that one pass over its atoms places, and what the pass
// leaves.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine::detail {

// The values of the atoms of phase iph (atom j of the phase at slot[j - 1],
// its Par slot s at [s]) and of its profile slots in pattern ipat ([s]).
struct Rigid_Phase_Values {
  int ipat = 1, iph = 1, nat = 0, iat0 = 0;
  std::vector<std::array<float, Atom_Parameter_Slots + 1>> slot;
  std::vector<float> profile;
};
Rigid_Phase_Values Take_Rigid_Phase_Values(int ipat, int iph, int nat, int iat0);

// The set-up of the refinement (talks, converts option 3 into option 1),
// the check of the searches (the decisions alone: no centre of mass, no TLS,
// options 3 and 5 left in place) and a probe (the set-up's placement of
// already prepared groups, silent).
enum class Rigid_Pass { setup, check, probe };

// What a pass leaves, per atom of the phase (index j - 1) and per group
// (group k at groups[k - 1]); the pass also rewrites the positions (slots
// 1..3) and the slots the options rewrite in the values.
struct Rigid_Placement {
  std::vector<std::array<float, 3>> cart, sph;
  std::vector<std::array<float, 6>> beta;
  std::vector<int> group, tls_group, number;
  std::vector<std::string> prefix;
  std::vector<int> respherical;  // atoms whose slots 9..11 became spherical
  std::array<Rigid_Group_Type, Max_Rigid_Groups> groups{};
  int first_group = 0, last_group = 0, molecule_base = 0;
  std::vector<int> molecule_first, molecule_count;  // global first atom and count of each Z-matrix group
};
void Place_Rigid_Phase(Rigid_Phase_Values& v, Rigid_Pass pass, Rigid_Placement& out);

// The atoms of the Z-matrix groups (first atoms and counts as the pass
// found them) placed from their molecules into the values' slots 1..3 and
// into cart and sph; with `store` the molecule records of the state are
// written and, when `listing`, listed on unit 7.
void Place_Rigid_Molecules(Rigid_Phase_Values& v, const std::vector<int>& first, const std::vector<int>& count,
                           int molecule_base, Rigid_Placement& out, bool store, bool listing);

}  // namespace tlvr::engine::detail
