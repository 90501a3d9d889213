// Helpers shared by the units of the space-group constructor; not part of
// the module's interface.
#pragma once

#include <array>
#include <cmath>  // lround
#include <vector>

#include "tlvr_crystallographic_symmetry_groups.h"

namespace tlvr::crystallographic_symmetry::detail {

inline constexpr Mat3<int> identity_rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr Mat3<int> minus_identity_rotation{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
inline constexpr Mat3<int> zero_rotation{};

// Translations in integer twelfths of the cell edges.
using Twelfths = std::array<int, 3>;
inline int nint(float x) { return static_cast<int>(std::lround(x)); }
inline int mod12(int i) { return ((i % 12) + 12) % 12; }

// The product a b of two rotations.
inline Mat3<int> multiply(const Mat3<int>& a, const Mat3<int>& b) {
  Mat3<int> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}

// Number, Hermann-Mauguin symbol, Laue class, point group, setting code and
// asymmetric unit of setting-table row `row` (numbered from 1).
void copy_setting_row(Group_Symmetry_Type& group, int row);

// The full operator list of a group from its reduced set: the reduced set,
// the inverted set when centro_code is 0 or 2, then the whole list shifted
// by each centring vector (lattice[1..]; lattice[0] is the origin), every
// translation reduced into [0, 1).
std::vector<Seitz_Operator_Type> expand_operators(std::span<const Mat3<int>> rotations,
                                                  std::span<const Vec3<float>> translations, int centro_code,
                                                  const Vec3<float>& centre,
                                                  std::span<const Vec3<float>> lattice);

// The two lists hold the same operators, translations compared modulo whole
// cells within 0.0002 per component.
bool same_operator_sets(std::span<const Seitz_Operator_Type> a, std::span<const Seitz_Operator_Type> b);

// A vector differs from an integral one by a lattice point of the group
// (group.Latt_trans), within the integrality tolerance of the numerics.
bool is_group_lattice_vector(const Group_Symmetry_Type& group, const Vec3<float>& v, bool with_centring);

}  // namespace tlvr::crystallographic_symmetry::detail
