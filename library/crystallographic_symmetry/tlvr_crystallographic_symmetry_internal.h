// Small helpers the units of the space-group machinery share: products of
// integer rotations with rotations and with translations, and texts without
// blanks.
#pragma once

#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::crystallographic_symmetry::detail {

// a b, exact in integers.
inline Mat3<int> rotation_product(const Mat3<int>& a, const Mat3<int>& b) {
  Mat3<int> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// a v in single precision.
inline Vec3<float> rotated(const Mat3<int>& a, const Vec3<float>& v) {
  Vec3<float> w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += static_cast<float>(a[i][k]) * v[k];
  return w;
}

// The text with every blank removed.
inline std::string without_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

}  // namespace tlvr::crystallographic_symmetry::detail
