// Helpers shared by the units of the diffractometer-geometry module.
#pragma once

#include <cmath>

#include "tlvr_diffractometer_geometry.h"
#include "tlvr_math_general.h"

namespace tlvr::diffractometer_geometry::detail {

using math_3d::cross_product_sp;
using math_3d::dot;
using math_3d::times;
using math_3d::transpose_times;
using math_general::acosd_sp;
using math_general::asind_sp;
using math_general::atan2d_sp;
using math_general::cosd_sp;
using math_general::sind_sp;
using math_general::tand_sp;

inline Mat3f transposed(const Mat3f& m) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

inline Mat3f product(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
  return c;
}

inline float length(const Vec3f& v) { return std::sqrt(dot(v, v)); }

// x - 360 trunc((x + 180 s) / 360), s the sign of x (0 counts as positive):
// (-180, 180) unchanged, 180 and -180 exchanged.
float reduce_angle_symmetric(float x);

// The wavelength and UB of the current instrument: the stored orientation,
// or the instrument's lambda_min with a zero UB when none is stored.
float current_wavelength();
Mat3f current_ub();

}  // namespace tlvr::diffractometer_geometry::detail
