// Small phases for the tests of the scene and structure-file writers: a
// phase from its group symbol and cell, and atoms with their values.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine::structure_test {

namespace cs = tlvr::crystallographic_symmetry;

// Phase ph of the run: its group (Nsym the reduced operators, Cen 2 for an
// inversion at the origin), its cell in pattern 1 and in the cell record,
// nat atoms.
inline void Set_Phase(int ph, std::string_view symbol, const std::array<float, 6>& cell, int nat) {
  Run_Flags.Nph = std::max(Run_Flags.Nph, ph);
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, ph);
  s.Space_Group_Symbol = std::string(symbol);
  cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, ph);
  cs::set_spacegroup(symbol, g);
  s.Nsym = g.Num_Reduced;
  s.Cen = g.Centro_Code == 2 ? 2 : 1;
  crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, at1(Phase_Cell, ph), "A");
  for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(ph, k, 1) = cell[static_cast<std::size_t>(k - 1)];
  at1(Phase_Flags, ph).Nat = nat;
}

// Atom i (global slot) with label, type, x, y, z, Biso, Occ and its "#" text.
inline void Set_Atom(int i, std::string_view label, std::string_view type, float x, float y, float z, float biso = 0.5f,
                     float occ = 1.0f, std::string_view remark = {}) {
  Atom_Parameters_Type& a = Atom_Parameters;
  at1(a.Atom_Label, i) = std::string(label);
  at1(a.Atom_Type, i) = std::string(type);
  at1(a.Atom_Remark, i) = std::string(remark);
  a.Atom_Value(i, 1) = x;
  a.Atom_Value(i, 2) = y;
  a.Atom_Value(i, 3) = z;
  a.Atom_Value(i, 4) = biso;
  a.Atom_Value(i, 5) = occ;
}

}  // namespace tlvr::engine::structure_test
