// The columns of a block of a point pass: the parameters its points may give
// a derivative other than 0, so that a point of one pattern of many costs in
// the parameters of its reflections and of its pattern, not in all of them;
// and the derivatives of the point in hand, summed over those columns.
#include <algorithm>  // max
#include <cmath>      // isfinite
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_target_clones.h"

namespace tlvr::engine::profile_internal {

namespace {

// The block's columns, where no more than this share of all of them (the
// loops over every column run faster beyond it).
constexpr std::size_t sparse_share_numerator = 1, sparse_share_denominator = 2;

bool too_many(std::size_t columns, std::size_t all) {
  return sparse_share_denominator * columns > sparse_share_numerator * all;
}

}  // namespace

void Start_Block_Columns(int first, int last, int npar, bool every) {
  Point_Block_Store& s = Block_Store;
  npar = std::max(npar, 0);
  const std::size_t n = static_cast<std::size_t>(npar);
  s.point.assign(n, 0.0);
  s.columns.clear();
  s.in_columns.assign(n, 0);
  s.every_column = true;
  if (every || npar == 0) return;
  // Every term of a reflection at a point is a multiple of its row; the
  // background's terms and the pattern's other terms of one column join the
  // columns as they come (Join_Block_Column).
  if (Ring.width != npar || Ring.slots < 1) return;
  for (int j = std::max(first, 1); j <= last; ++j) {
    const float* row = Ring.row(Ring.slot(j));
    for (std::size_t k = 0; k < n; ++k)
      if (row[k] != 0.0f && s.in_columns[k] == 0) {
        s.in_columns[k] = 1;
        s.columns.push_back(static_cast<int>(k));
      }
  }
  s.every_column = too_many(s.columns.size(), n);
}

bool Join_Block_Column(Point_Block_Store& s, int k, bool nonzero) {
  if (!nonzero) return false;
  s.in_columns[static_cast<std::size_t>(k)] = 1;
  s.columns.push_back(k);
  if (too_many(s.columns.size(), s.in_columns.size())) s.every_column = true;
  return true;
}

Point_Derivatives Start_Point_Derivatives(int npar) {
  Point_Block_Store& s = Block_Store;
  std::vector<double>& d = s.point;
  const std::size_t n = static_cast<std::size_t>(std::max(npar, 0));
  Point_Derivatives point;
  if (s.sums != nullptr) point.block = &s;
  if (!point.every_column() && d.size() == n) {
    for (const int k : s.columns) d[static_cast<std::size_t>(k)] = 0.0;
  } else {
    d.assign(n, 0.0);
  }
  point.values = d;
  return point;
}

// Four entries at a time, so that the compiler keeps them in one vector,
// then the rest one by one: each entry's sum is the same either way.
TLVR_TARGET_CLONES void Add_Row(Point_Derivatives& point, const float* __restrict row, double a) {
  double* __restrict d = point.values.data();
  if (!point.every_column()) {
    if (std::isfinite(a)) {
      for (const int k : point.block->columns) d[k] += a * static_cast<double>(row[k]);
      return;
    }
    point.block->every_column = true;
  }
  const int n = static_cast<int>(point.values.size());
  int k = 0;
  for (; k + 4 <= n; k += 4)
    for (int j = 0; j < 4; ++j) d[k + j] += a * static_cast<double>(row[k + j]);
  for (; k < n; ++k) d[k] += a * static_cast<double>(row[k]);
}

}  // namespace tlvr::engine::profile_internal
