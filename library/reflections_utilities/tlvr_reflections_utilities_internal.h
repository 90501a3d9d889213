// What the units of the reflection module share among themselves only.
#pragma once

#include <cmath>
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

// sin(theta)/lambda of h by the reciprocal metric (hs_i, hs_r).
template <class T>
float stl_of(const Vec3<T>& h, const Cell_Type& cell) {
  const auto& g = cell.GR;
  const float x = static_cast<float>(h[0]), y = static_cast<float>(h[1]), z = static_cast<float>(h[2]);
  const float q = g[0][0] * x * x + g[1][1] * y * y + g[2][2] * z * z +
                  2.0f * (g[0][1] * x * y + g[0][2] * x * z + g[1][2] * y * z);
  return 0.5f * std::sqrt(q);
}

// The indices h as a row times the rotation of the operator (hr_i, hr_r).
template <class T>
Vec3<T> row_times_rotation(const Vec3<T>& h, const Seitz_Operator_Type& op) {
  Vec3<T> k{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) k[j] += h[i] * static_cast<T>(op.Rotation[i][j]);
  return k;
}

// hkl_absenti(h, spg), and when h is not absent its hkl_multi(h, spg,
// friedel) in mult, from one pass over the operations where it can.
bool absent_or_multiplicity(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult);

// The asymmetric-unit test of a group, decided once for a whole list:
// in_asu(filter, h, spg) is asu_hkl(h, spg) == h.
struct Asu_Filter {
  int region = 0;
  bool rhombohedral = false;
};
Asu_Filter asu_filter(const Group_Symmetry_Type& spg);
bool in_asu(const Asu_Filter& filter, const Vec3<int>& h, const Group_Symmetry_Type& spg);

// Lowest h, k, l of the loops over the asymmetric unit of the group, for the
// highest indices m: 0 where the region is cut at zero, -m where it is not.
Vec3<int> unique_minima(const Group_Symmetry_Type& spg, const Vec3<int>& m);

}  // namespace tlvr::reflections_utilities::detail
