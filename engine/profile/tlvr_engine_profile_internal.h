// What the units of the profile calculation share: the point index of an x
// value, the sign a refined quantity carries into DERIV, and the per-pattern
// module values of the point loop.
#pragma once

#include "tlvr_engine_profile.h"

namespace tlvr::engine::profile_internal {

// The point of pattern p at x: int((x - Thmin)/Step + 1.5) for equally spaced
// points, otherwise the interval locate_r finds over TXV(1..NPTS); not
// clamped (the callers clamp to their own rules). Values beyond the range of
// int give 0 or NPTS + 1.
int Point_Index(int pattern, float x);

// +1 or -1: the sign of a decoded multiplier, 0 counting as positive.
inline float multiplier_sign(float multiplier) { return multiplier < 0.0f ? -1.0f : 1.0f; }

// Adds sign x value to DERIV(number) when the number is a refined parameter.
void Add_Derivative(int number, float multiplier, float value);

}  // namespace tlvr::engine::profile_internal
