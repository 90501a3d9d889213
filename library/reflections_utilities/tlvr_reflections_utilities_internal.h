// What the units of the reflection module share among themselves only.
#pragma once

#include <string_view>

#include "tlvr_reflections_utilities.h"

namespace tlvr::reflections_utilities::detail {

// The Laue class of the group has an asymmetric unit of reflections.
bool group_has_asymmetric_unit(const Group_Symmetry_Type& spg);

// Unique-axis letter of a monoclinic setting: the first two characters of
// the setting, left-adjusted, a leading "-" dropped; ' ' when blank.
char unique_axis_letter(std::string_view setting);

// A rhombohedral group described on rhombohedral axes (primitive lattice).
bool rhombohedral_axes(const Group_Symmetry_Type& spg);

}  // namespace tlvr::reflections_utilities::detail
