// The normal-matrix sums of the per-point routine: each point's derivatives,
// scaled by the square root of its weight, buffered in blocks of points and
// added to the upper triangle as one symmetric rank-k update of the BLAS.
#include <algorithm>
#include <cmath>  // sqrt, fabs

#include "tlvr_engine_linear_algebra.h"
#include "tlvr_engine_profile.h"

namespace tlvr::engine {

void Normal_Sums::reset(int n) {
  n_ = std::max(n, 0);
  rows_ = negative_rows_ = 0;
  const std::size_t nn = static_cast<std::size_t>(n_);
  upper_.assign(nn * nn, 0.0);
  vector_.assign(nn, 0.0);
  if (rows_buffer_.size() < block * nn) {
    rows_buffer_.resize(block * nn);
    negative_buffer_.resize(block * nn);
  }
}

void Normal_Sums::add(const double* d, double w, double r) {
  if (n_ == 0) return;
  const std::size_t nn = static_cast<std::size_t>(n_);
  // w d d' = (sqrt|w| d)(sqrt|w| d)', added or, for a negative weight,
  // taken away.
  const bool negative = w < 0.0;
  double* a = (negative ? negative_buffer_.data() + static_cast<std::size_t>(negative_rows_) * nn
                        : rows_buffer_.data() + static_cast<std::size_t>(rows_) * nn);
  const double s = std::sqrt(std::fabs(w));
  const double wr = w * r;
  for (std::size_t k = 0; k < nn; ++k) {
    a[k] = s * d[k];
    vector_[k] += wr * d[k];
  }
  if (negative ? ++negative_rows_ == block : ++rows_ == block) fold();
}

void Normal_Sums::fold() {
  if (rows_ > 0) Symmetric_Rank_Update(n_, rows_, 1.0, rows_buffer_.data(), upper_.data());
  if (negative_rows_ > 0) Symmetric_Rank_Update(n_, negative_rows_, -1.0, negative_buffer_.data(), upper_.data());
  rows_ = negative_rows_ = 0;
}

}  // namespace tlvr::engine
