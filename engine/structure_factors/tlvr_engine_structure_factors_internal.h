// Shared by the units of the structure factors.
#pragma once

#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

// Derivatives are formed when parameters are refined, the run is no global
// search and some atom parameter of the phase is refined.
inline bool Derivatives_Wanted(int iph) {
  return Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
         !at1(Codeword_State.No_Atom_Codes, iph);
}

namespace detail {

// A refined parameter that moves coordinate `coordinate` (1..3) of an atom by
// `coefficient` per unit: its number and the sign of its multiplier.
using Position_Route = Mode_Position_Route;
// Positions of every global atom (index a - 1) that replace slots 1..3, and
// the parameters each coordinate depends on when its own slot is fixed.
struct Position_Override {
  std::span<const std::array<float, 3>> positions;
  std::span<const std::vector<Position_Route>> routes;
  bool derivatives = false;
};

// The structure factor of Structure_Factor with the atoms placed at the
// override's positions when one is given.
void Structure_Factor_Sum(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                          const std::array<float, 3>& hkl, float ss, float& fc2, const Position_Override* moved);

}  // namespace detail

}  // namespace tlvr::engine
