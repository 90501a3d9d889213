// Shared by kelvra's tests: a clear run state for each test, neighbour
// tables written by hand, and the small structures of our own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvra.h"
#include "tlvr_bond_valence.h"
#include "tlvr_geometry.h"
#include "tlvr_math_3d.h"

namespace kelvra::testing {

// Every test starts from the run state before the keyword scan, with clear
// error states.
class Kelvra_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kelvra::Run = Kelvra_Run_Flags{};
    tlvr::bond_valence::init_err_bond_valence();
    tlvr::geometry::init_err_geometry();
    tlvr::geometry::Neighbour_Table = tlvr::geometry::Neighbour_Table_Type{};
  }
  void TearDown() override { tlvr::geometry::Neighbour_Table = tlvr::geometry::Neighbour_Table_Type{}; }
};

// One neighbour of an atom: its atom number (from 1), distance, operator
// number and lattice translation.
struct Slot {
  int atom = 0;
  float distance = 0.0f;
  int op = 1;
  tlvr::math_3d::Vec3f translation{};
};

// Writes the neighbour table by hand: the slots of atom i+1 in neighbours[i].
inline void set_neighbours(const std::vector<std::vector<Slot>>& neighbours) {
  tlvr::geometry::Neighbour_Table_Type& t = tlvr::geometry::Neighbour_Table;
  t = tlvr::geometry::Neighbour_Table_Type{};
  t.atom_count = static_cast<int>(neighbours.size());
  t.capacity = 64;
  for (const std::vector<Slot>& slots : neighbours) {
    t.neighbour_count.push_back(static_cast<int>(slots.size()));
    std::vector<int> atom, op;
    std::vector<float> distance, sigma;
    std::vector<tlvr::math_3d::Vec3f> translation;
    for (const Slot& s : slots) {
      atom.push_back(s.atom);
      op.push_back(s.op);
      distance.push_back(s.distance);
      sigma.push_back(0.0f);
      translation.push_back(s.translation);
    }
    t.neighbour_atom.push_back(atom);
    t.neighbour_operator.push_back(op);
    t.neighbour_distance.push_back(distance);
    t.neighbour_distance_sigma.push_back(sigma);
    t.neighbour_translation.push_back(translation);
  }
}

// Cubic perovskite SrTiO3, a = 3.905 angstrom, with the keyword lines given.
inline std::string srtio3_qzf(const std::string& keywords) {
  return "Title  Cubic SrTiO3\n"
         "Cell  3.905 3.905 3.905 90 90 90\n"
         "Spgr  P m -3 m\n"
         "Atom Sr  Sr2+  0.5 0.5 0.5  0.5\n"
         "Atom Ti  Ti4+  0.0 0.0 0.0  0.3\n"
         "Atom O   O2-   0.5 0.0 0.0  0.6\n" +
         keywords;
}

}  // namespace kelvra::testing
