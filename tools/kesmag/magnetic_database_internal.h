// What the units of the magnetic data base share: the values of rational
// vectors, the nine matrix elements of the files, and the counts of a
// type-4 group made to hold for both settings.
#pragma once

#include <array>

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

// True when every rational vector of the group has a denominator other than
// zero (a zero one has no value to print).
bool denominators_nonzero(const Magnetic_Group_Entry_Type& group);

// Sizes every list of the group to its count: the BNS operators to
// operator_count and the BNS positions of each site to its position_count
// (cut, or filled with blank elements), and for a type-4 group the OG lists
// likewise. Used after the OG part has given the shared counts again.
void settle_shared_counts(Magnetic_Group_Entry_Type& group);

}  // namespace magnetic_database::detail
