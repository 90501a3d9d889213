// The integer 4 x 4 operators of quellin's group work and the extension of
// an operator list by one generator in coset order.
#include <cmath>  // lround

#include "quellin.h"

namespace quellin {

Seitz_Matrix identity_seitz() {
  Seitz_Matrix m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

Seitz_Matrix seitz_of(const Mat3i& rotation, const Vec3f& translation) {
  Seitz_Matrix m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = rotation[i][j];
    m[i][3] = static_cast<int>(std::lround(24.0f * translation[i]));
  }
  m[3][3] = 1;
  return m;
}

Mat3i rotation_of(const Seitz_Matrix& m) {
  Mat3i r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  return r;
}

Vec3f translation_of(const Seitz_Matrix& m) {
  return {static_cast<float>(m[0][3]) / 24.0f, static_cast<float>(m[1][3]) / 24.0f,
          static_cast<float>(m[2][3]) / 24.0f};
}

Seitz_Matrix seitz_product(const Seitz_Matrix& a, const Seitz_Matrix& b) {
  Seitz_Matrix p{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

bool same_rotation(const Seitz_Matrix& a, const Seitz_Matrix& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i][j] != b[i][j]) return false;
  return true;
}

bool Extend_Group_By_Generator(const Seitz_List& source, int index, Seitz_List& list, int& next, int start) {
  const int s0 = next;
  if (s0 < 1 || s0 >= seitz_slots || index < 0 || index >= seitz_slots || start < 2) return false;
  list[s0] = source[index];  // source may be list: the generator is taken first
  const int n_h = start - 1;
  int x = s0;  // slot of the current coset representative
  while (true) {
    if (x != s0) list[x] = seitz_product(list[s0], list[x - n_h]);
    // A power of g that falls back into the list ends the extension.
    for (int s = 1; s < x; ++s)
      if (same_rotation(list[x], list[s])) return true;
    // A new coset g^s H: its representative times the elements of H.
    if (x + n_h >= seitz_slots) return false;
    const int representative = x;
    ++x;
    for (int c = 2; c <= n_h; ++c) list[x++] = seitz_product(list[representative], list[c]);
    next = x;
  }
}

}  // namespace quellin
