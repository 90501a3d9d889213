// Shared by the units of the structure factors.
#pragma once

#include <cstdlib>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

// Derivatives are formed when parameters are refined, the run is no global
// search and some atom parameter of the phase is refined.
inline bool Derivatives_Wanted(int iph) {
  return Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
         !at1(Codeword_State.No_Atom_Codes, iph);
}

}  // namespace tlvr::engine
