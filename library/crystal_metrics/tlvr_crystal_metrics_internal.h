// Helpers shared by the units of the cell module.
#pragma once

#include <cmath>  // sqrt

#include "tlvr_crystal_metrics.h"

namespace tlvr::crystal_metrics::detail {

using math_3d::dot;
using math_3d::times;

inline float norm(const Vec3<float>& x) { return math_3d::euclidean_length(x); }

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
