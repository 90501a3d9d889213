// The normal-matrix sums of the per-point routine: rank-one terms buffered in
// blocks of points and folded into the upper triangle as a rank-k update,
// tiled so that a block of rows of the buffered derivatives and the columns
// being updated stay in the first-level cache.
#include <algorithm>

#include "tlvr_engine_profile.h"

namespace tlvr::engine {

namespace {

constexpr int row_tile = 128;

// U(k, m) += sum over the `rows` points p of W(p, k) D(p, m) for k <= m,
// U column-major (column m at U + m n), W and D point-major (point p at
// + p n). Built for the wider vector units where the machine has them.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void rank_update(double* __restrict U,
                                                                              const double* __restrict W,
                                                                              const double* __restrict D, int n,
                                                                              int rows) {
  const std::size_t ln = static_cast<std::size_t>(n);
  for (int k0 = 0; k0 < n; k0 += row_tile) {
    const int k1 = std::min(n, k0 + row_tile);
    int m = k0;
    for (; m + 1 < n; m += 2) {
      double* __restrict u0 = U + static_cast<std::size_t>(m) * ln;
      double* __restrict u1 = u0 + ln;
      const int kend = std::min(k1, m + 1);  // rows k0..kend-1 of both columns
      int p = 0;
      for (; p + 4 <= rows; p += 4) {
        const double* w0 = W + static_cast<std::size_t>(p) * ln;
        const double* w1 = w0 + ln;
        const double* w2 = w1 + ln;
        const double* w3 = w2 + ln;
        const double* d0 = D + static_cast<std::size_t>(p) * ln;
        const double* d1 = d0 + ln;
        const double* d2 = d1 + ln;
        const double* d3 = d2 + ln;
        const double a0 = d0[m], a1 = d1[m], a2 = d2[m], a3 = d3[m];
        const double b0 = d0[m + 1], b1 = d1[m + 1], b2 = d2[m + 1], b3 = d3[m + 1];
        for (int k = k0; k < kend; ++k) {
          const double x0 = w0[k], x1 = w1[k], x2 = w2[k], x3 = w3[k];
          u0[k] += a0 * x0 + a1 * x1 + a2 * x2 + a3 * x3;
          u1[k] += b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3;
        }
        if (m + 1 < k1) u1[m + 1] += b0 * w0[m + 1] + b1 * w1[m + 1] + b2 * w2[m + 1] + b3 * w3[m + 1];
      }
      for (; p < rows; ++p) {
        const double* w = W + static_cast<std::size_t>(p) * ln;
        const double* d = D + static_cast<std::size_t>(p) * ln;
        const double a = d[m], b = d[m + 1];
        for (int k = k0; k < kend; ++k) {
          u0[k] += a * w[k];
          u1[k] += b * w[k];
        }
        if (m + 1 < k1) u1[m + 1] += b * w[m + 1];
      }
    }
    if (m < n) {  // the last column alone
      double* u = U + static_cast<std::size_t>(m) * ln;
      const int kend = std::min(k1, m + 1);
      for (int p = 0; p < rows; ++p) {
        const double* w = W + static_cast<std::size_t>(p) * ln;
        const double a = D[static_cast<std::size_t>(p) * ln + m];
        for (int k = k0; k < kend; ++k) u[k] += a * w[k];
      }
    }
  }
}

}  // namespace

void Normal_Sums::reset(int n) {
  n_ = std::max(n, 0);
  rows_ = 0;
  const std::size_t nn = static_cast<std::size_t>(n_);
  upper_.assign(nn * nn, 0.0);
  vector_.assign(nn, 0.0);
  if (weighted_.size() < block * nn) {
    weighted_.resize(block * nn);
    plain_.resize(block * nn);
  }
}

void Normal_Sums::add(const double* d, double w, double r) {
  if (n_ == 0) return;
  const std::size_t nn = static_cast<std::size_t>(n_);
  double* a = weighted_.data() + static_cast<std::size_t>(rows_) * nn;
  double* b = plain_.data() + static_cast<std::size_t>(rows_) * nn;
  const double wr = w * r;
  for (std::size_t k = 0; k < nn; ++k) {
    a[k] = w * d[k];
    b[k] = d[k];
    vector_[k] += wr * d[k];
  }
  if (++rows_ == block) fold();
}

void Normal_Sums::fold() {
  if (rows_ > 0) rank_update(upper_.data(), weighted_.data(), plain_.data(), n_, rows_);
  rows_ = 0;
}

}  // namespace tlvr::engine
