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

// The indices h as a row times the rotation of the operator (hr_i, hr_r).
template <class T>
Vec3<T> row_times_rotation(const Vec3<T>& h, const Seitz_Operator_Type& op) {
  Vec3<T> k{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) k[j] += h[i] * static_cast<T>(op.Rotation[i][j]);
  return k;
}

// Lowest h, k, l of the loops over the asymmetric unit of the group, for the
// highest indices m: 0 where the region is cut at zero, -m where it is not.
Vec3<int> unique_minima(const Group_Symmetry_Type& spg, const Vec3<int>& m);

}  // namespace tlvr::reflections_utilities::detail
