// What the units of the operator names share besides the public header.
#pragma once

#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::crystallographic_symmetry::detail {

// Table entry (1..48 cubic, 1..24 hexagonal, by Hexa_Axes) of a rotation of
// the current axes; 0 when it is not there, with the error searchop sets.
int operation_entry(const Mat3<int>& rotation);

}  // namespace tlvr::crystallographic_symmetry::detail
