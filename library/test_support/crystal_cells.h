// Cells built for the tests: a cell record from its parameters.
#pragma once

#include "tlvr_crystal_metrics.h"

namespace crystal_cells {

using tlvr::crystal_metrics::Cell_Type;
using tlvr::crystal_metrics::Vec3;

// The cell of the parameters, in the frame of the code (none: z along c).
inline Cell_Type make_cell(const Vec3<float>& lengths, const Vec3<float>& angles, const char* frame = nullptr) {
  Cell_Type c;
  if (frame)
    tlvr::crystal_metrics::set_crystal_cell(lengths, angles, c, frame);
  else
    tlvr::crystal_metrics::set_crystal_cell(lengths, angles, c);
  return c;
}

}  // namespace crystal_cells
