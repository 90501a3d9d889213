// Helpers shared by the units of the cell module.
#pragma once

#include "tlvr_crystal_metrics.h"

namespace tlvr::crystal_metrics::detail {

// Lengths and angles of the cell whose axes are the rows of r in the basis of
// the metric gd (metric r gd r^t), as set_crystal_cell would store them.
void transformed_parameters(const Mat3<float>& gd, const Mat3<float>& r, Vec3<float>& lengths, Vec3<float>& angles);

}  // namespace tlvr::crystal_metrics::detail
