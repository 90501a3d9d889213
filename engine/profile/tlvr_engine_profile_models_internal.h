// Machinery shared by the units of the microstructure terms: the Laue-class
// monomials of the quartic forms, the harmonic terms per Laue class, and the
// lookups of the values the routines read.
#pragma once

#include <array>
#include <cmath>

#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine::profile_detail {

inline constexpr float degrees_to_radians = 0.017453292f;

// The derivative vector, zeroed when given.
inline void clear(Model_Derivatives* d) {
  if (d) d->fill(0.0f);
}

// The value of profile slot `slot` of the phase in the pattern.
inline float slot_value(int phase, int slot, int pattern) {
  return Profile_Parameters.Profile_Value(phase, slot, pattern);
}

// The direct cell of the phase in the pattern: a, b, c, alpha, beta, gamma.
inline std::array<float, 6> direct_cell(int phase, int pattern) {
  std::array<float, 6> cell{};
  for (int k = 0; k < 6; ++k) cell[k] = Profile_Parameters.Phase_Pattern_Cell(phase, k + 1, pattern);
  return cell;
}

// The quartic monomials of a Laue class in parameter order (class codes 1 to
// 14 and -2 for 2/m with the two-fold axis along c); their number, 0 for any
// other code.
int Quartic_Monomials(int laue_class, float h, float k, float l, float* m);

// T1 = 1 and the harmonic terms T2 .. Tn of a Laue class at the unit vector
// (x, y, z), in parameter order; n, or 0 for a code without terms.
int Harmonic_Terms(int laue_class, float x, float y, float z, float* t);

// The unit Cartesian vector of the reflection in the phase's cell in the
// pattern (x along a): each pattern's directions from its own cell.
std::array<float, 3> Unit_Reflection_Vector(int phase, int pattern, float h, float k, float l, float q);

}  // namespace tlvr::engine::profile_detail
