// Helpers shared by the units of the cell module.
#pragma once

#include <cmath>  // sqrt

#include "tlvr_crystal_metrics.h"

namespace tlvr::crystal_metrics::detail {

inline float dot(const Vec3<float>& x, const Vec3<float>& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; }

inline float norm(const Vec3<float>& x) { return std::sqrt(dot(x, x)); }

// m v.
inline Vec3<float> times(const Mat3<float>& m, const Vec3<float>& v) { return {dot(m[0], v), dot(m[1], v), dot(m[2], v)}; }

inline Mat3<float> transposed(const Mat3<float>& m) {
  Mat3<float> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// Lengths and angles of the cell whose axes are the rows of r in the basis of
// the metric gd (metric r gd r^t), as set_crystal_cell would store them.
void transformed_parameters(const Mat3<float>& gd, const Mat3<float>& r, Vec3<float>& lengths, Vec3<float>& angles);

}  // namespace tlvr::crystal_metrics::detail
