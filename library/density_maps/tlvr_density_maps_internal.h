// Machinery the units of the density-map module share: grid indices wrapped
// around the periodic cell, rounding to the nearest whole number, and the
// test that a grid size fits the map it reads.
#pragma once

#include <algorithm>  // max, min
#include <cmath>      // lround
#include <utility>    // move

#include "tlvr_density_maps.h"

namespace tlvr::density_maps::detail {

// Grid index i brought into 1..n (n >= 1) along a periodic axis.
inline int wrapped(long long i, int n) {
  const long long r = (i - 1) % n;
  return static_cast<int>(r < 0 ? r + n : r) + 1;
}

// The nearest whole number, halves away from zero, held within +-2^30;
// NaN gives 0.
inline int nearest_int(float v) {
  constexpr float limit = 1073741824.0f;
  if (!(v == v)) return 0;
  if (v >= limit) return static_cast<int>(limit);
  if (v <= -limit) return -static_cast<int>(limit);
  return static_cast<int>(std::lround(v));
}

// True when the grid size nx, ny, nz is at least 1 and within the map's extents.
template <class T>
bool grid_fits(const Grid_3D<T>& map, int nx, int ny, int nz) {
  return nx >= 1 && ny >= 1 && nz >= 1 && nx <= map.nx() && ny <= map.ny() && nz <= map.nz();
}

// Gives the matrix at least `rows` rows and `cols` columns, keeping the
// elements it holds.
inline void make_room(Matrix<float>& m, int rows, int cols) {
  if (m.rows >= rows && m.cols >= cols) return;
  Matrix<float> grown(std::max(m.rows, rows), std::max(m.cols, cols));
  for (int r = 1; r <= m.rows; ++r)
    for (int c = 1; c <= m.cols; ++c) grown(r, c) = m(r, c);
  m = std::move(grown);
}

}  // namespace tlvr::density_maps::detail
