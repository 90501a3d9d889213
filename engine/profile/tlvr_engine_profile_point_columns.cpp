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
constexpr int sparse_share_numerator = 1, sparse_share_denominator = 2;

bool block_columns_in_use() { return Block_Store.sums != nullptr && !Block_Store.every_column; }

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
  const auto mark = [&](std::size_t k) {
    if (s.in_columns[k] == 0) {
      s.in_columns[k] = 1;
      s.columns.push_back(static_cast<int>(k));
    }
  };
  // Every term of a reflection at a point is a multiple of its row; the
  // background's terms and the pattern's other terms of one column join the
  // columns as they come (Add_Block_Column).
  if (Ring.width != npar || Ring.slots < 1) return;
  for (int j = std::max(first, 1); j <= last; ++j) {
    const float* row = Ring.row(Ring.slot(j));
    for (std::size_t k = 0; k < n; ++k)
      if (row[k] != 0.0f) mark(k);
  }
  s.every_column = too_many(s.columns.size(), n);
}

bool Add_Block_Column(int k, bool nonzero) {
  Point_Block_Store& s = Block_Store;
  if (!block_columns_in_use() || static_cast<std::size_t>(k) >= s.in_columns.size() ||
      s.in_columns[static_cast<std::size_t>(k)] != 0)
    return true;
  if (!nonzero) return false;
  s.in_columns[static_cast<std::size_t>(k)] = 1;
  s.columns.push_back(k);
  if (too_many(s.columns.size(), s.in_columns.size())) Use_Every_Column();
  return true;
}

std::span<double> Start_Point_Derivatives(int npar) {
  Point_Block_Store& s = Block_Store;
  std::vector<double>& d = s.point;
  if (block_columns_in_use() && d.size() == static_cast<std::size_t>(npar)) {
    for (const int k : s.columns) d[static_cast<std::size_t>(k)] = 0.0;
  } else {
    d.assign(static_cast<std::size_t>(std::max(npar, 0)), 0.0);
  }
  return d;
}

void Use_Every_Column() { Block_Store.every_column = true; }

// Four entries at a time, so that the compiler keeps them in one vector,
// then the rest one by one: each entry's sum is the same either way. Over
// the block's columns, the row's other entries are 0 and would add nothing.
TLVR_TARGET_CLONES void Add_Row(double* __restrict d, const float* __restrict row, double a, int n) {
  if (block_columns_in_use()) {
    if (std::isfinite(a)) {
      for (const int k : Block_Store.columns) d[k] += a * static_cast<double>(row[k]);
      return;
    }
    Use_Every_Column();
  }
  int k = 0;
  for (; k + 4 <= n; k += 4)
    for (int j = 0; j < 4; ++j) d[k + j] += a * static_cast<double>(row[k + j]);
  for (; k < n; ++k) d[k] += a * static_cast<double>(row[k]);
}

void Add_Point_Term(double* d, int k, double value) {
  if (Add_Block_Column(k, value != 0.0)) d[k] += value;
}

}  // namespace tlvr::engine::profile_internal
