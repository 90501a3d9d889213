// What the units of the magnetic data base share: the values of rational
// vectors, the nine matrix elements of the files, and the counts of a
// type-4 group made to hold for both settings.
#pragma once

#include <array>
#include <vector>

#include "magnetic_database.h"

namespace magnetic_database::detail {

// The components as single-precision reals, numerators over the denominator.
inline Vec3<float> real_components(const Rational_Vector_Type& v) {
  const float d = static_cast<float>(v.denominator);
  return {static_cast<float>(v.numerators[0]) / d, static_cast<float>(v.numerators[1]) / d,
          static_cast<float>(v.numerators[2]) / d};
}

// The files give a matrix as its nine elements column after column:
// (1,1), (2,1), (3,1), (1,2), ... This is the one place where that order
// meets the matrices stored by rows.
inline Mat3<int> matrix_from_columns(const int* elements) {
  Mat3<int> m{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m[i][j] = elements[3 * j + i];
  return m;
}
inline std::array<int, 9> columns_of(const Mat3<int>& m) {
  std::array<int, 9> elements{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) elements[3 * j + i] = m[i][j];
  return elements;
}

// The lists of one setting of a group: the BNS setting (the common
// description of types 1 to 3) or the OG setting of a type-4 group. The
// operator count, the site count and the site headers are shared.
struct Setting_Lists {
  const char* prefix;  // of the names of its items in messages: "" or "OG "
  std::vector<Magnetic_Operator_Type> Magnetic_Group_Entry_Type::*operators;
  int Magnetic_Group_Entry_Type::*lattice_count;
  std::vector<Rational_Vector_Type> Magnetic_Group_Entry_Type::*lattice;
  std::vector<Magnetic_Position_Type> Wyckoff_Site_Entry_Type::*positions;
};
inline constexpr Setting_Lists bns_setting{"", &Magnetic_Group_Entry_Type::bns_operators,
                                           &Magnetic_Group_Entry_Type::bns_lattice_count,
                                           &Magnetic_Group_Entry_Type::bns_lattice,
                                           &Wyckoff_Site_Entry_Type::bns_positions};
inline constexpr Setting_Lists og_setting{"OG ", &Magnetic_Group_Entry_Type::og_operators,
                                          &Magnetic_Group_Entry_Type::og_lattice_count,
                                          &Magnetic_Group_Entry_Type::og_lattice, &Wyckoff_Site_Entry_Type::og_positions};

// True when every rational vector of the group has a denominator other than
// zero (a zero one has no value to print).
bool denominators_nonzero(const Magnetic_Group_Entry_Type& group);

// Sizes every list of the group to its count: the BNS operators to
// operator_count and the BNS positions of each site to its position_count
// (cut, or filled with blank elements), and for a type-4 group the OG lists
// likewise. Used after the OG part has given the shared counts again.
void settle_shared_counts(Magnetic_Group_Entry_Type& group);

}  // namespace magnetic_database::detail
