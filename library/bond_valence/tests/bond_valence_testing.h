// Shared by the bond-valence tests: configurations of hand-made atoms, a
// neighbour table written by hand, and a fixture that starts every test with
// a clear error state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_bond_valence.h"
#include "tlvr_geometry.h"

namespace tlvr::bond_valence::testing {

// One atom as a test gives it.
struct Atom_Spec {
  std::string label;
  std::string chem_symbol;
  float charge = 0.0f;
  int mult = 1;
  float occ = 1.0f;
  float occ_std = 0.0f;
};

inline atom_lists::Structure_Atom_List_Type atom_list_of(const std::vector<Atom_Spec>& specs) {
  atom_lists::Structure_Atom_List_Type list;
  atom_lists::Allocate_Atom_List(static_cast<int>(specs.size()), list);
  for (std::size_t k = 0; k < specs.size(); ++k) {
    atom_lists::Structure_Atom_Type& a = list.atom[k];
    a.label = specs[k].label;
    a.chem_symbol = specs[k].chem_symbol;
    a.charge = specs[k].charge;
    a.mult = specs[k].mult;
    a.occ = specs[k].occ;
    a.occ_std = specs[k].occ_std;
  }
  return list;
}

// The configuration of the caller's sequence: made from the list, then the
// list's atoms copied in.
inline Bond_Valence_Config_Type config_of(const atom_lists::Structure_Atom_List_Type& list) {
  Bond_Valence_Config_Type config;
  New_Bond_Valence_Config(list, config);
  for (int i = 0; i < list.natoms; ++i) config.atom[static_cast<std::size_t>(i)] = list.atom[static_cast<std::size_t>(i)];
  return config;
}

inline Bond_Valence_Config_Type config_of(const std::vector<Atom_Spec>& specs) {
  return config_of(atom_list_of(specs));
}

// A configuration whose species are collected, which must succeed.
inline Bond_Valence_Config_Type collected(const std::vector<Atom_Spec>& specs) {
  Bond_Valence_Config_Type config = config_of(specs);
  Collect_Species(config);
  EXPECT_FALSE(err_bond_valence) << err_bond_valence_text;
  return config;
}

// One neighbour slot: atom number (from 1), distance and its standard
// deviation.
struct Slot {
  int atom = 0;
  float distance = 0.0f;
  float sigma = 0.0f;
};

// Writes geometry::Neighbour_Table by hand: the slots of atom i+1 in
// neighbours[i].
inline void set_neighbours(const std::vector<std::vector<Slot>>& neighbours) {
  geometry::Neighbour_Table_Type& t = geometry::Neighbour_Table;
  t = geometry::Neighbour_Table_Type{};
  t.atom_count = static_cast<int>(neighbours.size());
  t.capacity = 64;
  for (const std::vector<Slot>& slots : neighbours) {
    t.neighbour_count.push_back(static_cast<int>(slots.size()));
    t.neighbour_atom.emplace_back();
    t.neighbour_operator.emplace_back();
    t.neighbour_distance.emplace_back();
    t.neighbour_distance_sigma.emplace_back();
    t.neighbour_translation.emplace_back();
    for (const Slot& s : slots) {
      t.neighbour_atom.back().push_back(s.atom);
      t.neighbour_operator.back().push_back(1);
      t.neighbour_distance.back().push_back(s.distance);
      t.neighbour_distance_sigma.back().push_back(s.sigma);
      t.neighbour_translation.back().push_back({0.0f, 0.0f, 0.0f});
    }
  }
}

// Every test starts and ends with a clear error state.
class Bond_Valence_Test : public ::testing::Test {
 protected:
  void SetUp() override { init_err_bond_valence(); }
  void TearDown() override { init_err_bond_valence(); }
};

}  // namespace tlvr::bond_valence::testing
