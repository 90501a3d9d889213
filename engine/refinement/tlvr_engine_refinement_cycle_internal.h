// What the units of the least-squares cycle share.
#pragma once

#include "tlvr_engine_state.h"

namespace tlvr::engine::cycle_internal {

// The pattern takes part in the run (1 on the NPATT line).
inline bool Pattern_In_Use(int k) { return Pattern_Slot(k).Pattern_Refined == 1; }

// The atom slots of the phases before `phase`.
inline int Atom_Offset(int phase) {
  int offset = 0;
  for (int q = 1; q < phase; ++q) offset += at1(Phase_Flags, q).Nat;
  return offset;
}

}  // namespace tlvr::engine::cycle_internal
