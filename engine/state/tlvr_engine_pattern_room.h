// Room in the profile tables for the patterns a program adds by itself.
// The profile tables are sized by NPATT at the reset; the engine's own
// Copy_Pattern makes room for the slot it fills, and a program that raises
// NPATT without a copy (the control-file editor's Add) calls this first.
#pragma once

namespace tlvr::engine {

// Gives the profile tables room for at least `count` patterns, the held
// slices unchanged and the new ones zero; false when the memory cannot be
// had, the tables then unchanged.
bool Hold_Profile_Patterns(int count);

}  // namespace tlvr::engine
