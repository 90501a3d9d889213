// The normal-matrix sums of the per-point routine: each point's derivatives,
// scaled by the square root of its weight, buffered in blocks of points and
// added to the upper triangle as one symmetric rank-k update of the BLAS;
// and the sums of one block added to those of another.
#include <algorithm>
#include <cmath>  // sqrt, fabs
#include <cstdint>  // uintptr_t
#include <stdexcept>
#include <utility>  // as_const

#include "tlvr_engine_linear_algebra.h"
#include "tlvr_engine_profile.h"

namespace tlvr::engine {

const double* Normal_Sums::aligned(const std::vector<double>& v) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(v.data());
  return reinterpret_cast<const double*>((at + 63u) & ~std::uintptr_t{63u});
}

double* Normal_Sums::aligned(std::vector<double>& v) { return const_cast<double*>(aligned(std::as_const(v))); }

void Normal_Sums::reset(int n) {
  n_ = std::max(n, 0);
  rows_ = negative_rows_ = 0;
  const std::size_t nn = static_cast<std::size_t>(n_);
  upper_.assign(nn * nn + spare, 0.0);
  vector_.assign(nn, 0.0);
  if (rows_buffer_.size() < block * nn + spare) {
    rows_buffer_.resize(block * nn + spare);
    negative_buffer_.resize(block * nn + spare);
  }
}

void Normal_Sums::add(const double* d, double w, double r) {
  if (n_ == 0) return;
  const std::size_t nn = static_cast<std::size_t>(n_);
  // w d d' = (sqrt|w| d)(sqrt|w| d)', added or, for a negative weight,
  // taken away.
  const bool negative = w < 0.0;
  double* a = (negative ? aligned(negative_buffer_) + static_cast<std::size_t>(negative_rows_) * nn
                        : aligned(rows_buffer_) + static_cast<std::size_t>(rows_) * nn);
  const double s = std::sqrt(std::fabs(w));
  const double wr = w * r;
  // Four entries at a time (one vector), then the rest.
  double* __restrict row = a;
  double* __restrict v = vector_.data();
  std::size_t k = 0;
  for (; k + 4 <= nn; k += 4)
    for (std::size_t j = 0; j < 4; ++j) {
      row[k + j] = s * d[k + j];
      v[k + j] += wr * d[k + j];
    }
  for (; k < nn; ++k) {
    row[k] = s * d[k];
    v[k] += wr * d[k];
  }
  if (negative ? ++negative_rows_ == block : ++rows_ == block) fold();
}

void Normal_Sums::add_sums(const Normal_Sums& other) {
  const std::size_t nn = static_cast<std::size_t>(n_);
  if (other.n_ != n_) throw std::invalid_argument("normal sums of different sizes");
  double* upper = aligned(upper_);
  const double* other_upper = aligned(other.upper_);
  for (std::size_t m = 0; m < nn; ++m) {
    double* column = upper + m * nn;
    const double* from = other_upper + m * nn;
    for (std::size_t k = 0; k <= m; ++k) column[k] += from[k];
    vector_[m] += other.vector_[m];
  }
}

void Normal_Sums::fold() {
  if (rows_ > 0) Symmetric_Rank_Update(n_, rows_, 1.0, aligned(rows_buffer_), aligned(upper_));
  if (negative_rows_ > 0) Symmetric_Rank_Update(n_, negative_rows_, -1.0, aligned(negative_buffer_), aligned(upper_));
  rows_ = negative_rows_ = 0;
}

}  // namespace tlvr::engine
