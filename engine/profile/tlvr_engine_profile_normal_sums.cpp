// The normal-matrix sums of the per-point routine: rank-one terms buffered in
// blocks of points and folded into the upper triangle as a rank-k update,
// tiled so that a block of rows of the buffered derivatives and the columns
// being updated stay in the first-level cache.
#include <algorithm>
#include <cstring>  // memcpy

#include "tlvr_engine_profile.h"

namespace tlvr::engine {

namespace {

// Four doubles, one vector register where the machine has wide ones.
using Lane4 = double __attribute__((vector_size(32)));

// Passed by reference: a vector passed by value would take another calling
// convention in each build of the update.
inline void load4(Lane4& v, const double* p) { std::memcpy(&v, p, sizeof v); }
inline void add4(double* p, const Lane4& v) {
  Lane4 u;
  load4(u, p);
  u += v;
  std::memcpy(p, &u, sizeof u);
}

// U(k, m) += sum over the `rows` points p of W(p, k) D(p, m) for k <= m,
// U column-major (column m at U + m n), W and D point-major (point p at
// + p n). Tiles of 8 rows by 4 columns of U are summed over every point in
// registers and added once; entries below the diagonal inside a tile are
// written too and never read. Built for the wider vector units where the
// machine has them, with multiply-adds fused there.
__attribute__((target_clones("arch=x86-64-v3", "default"), optimize("fp-contract=fast"))) void rank_update(
    double* __restrict U, const double* __restrict W, const double* __restrict D, int n, int rows) {
  const std::size_t ln = static_cast<std::size_t>(n);
  int m0 = 0;
  for (; m0 + 4 <= n; m0 += 4) {
    const int kmax = m0 + 4;  // rows 0..m0+3 hold the triangle of these columns
    int k0 = 0;
    for (; k0 + 8 <= kmax; k0 += 8) {
      Lane4 a00{}, a01{}, a10{}, a11{}, a20{}, a21{}, a30{}, a31{};
      for (int p = 0; p < rows; ++p) {
        const double* w = W + static_cast<std::size_t>(p) * ln + k0;
        const double* d = D + static_cast<std::size_t>(p) * ln + m0;
        Lane4 x0, x1;
        load4(x0, w);
        load4(x1, w + 4);
        const double d0 = d[0], d1 = d[1], d2 = d[2], d3 = d[3];
        a00 += d0 * x0;
        a01 += d0 * x1;
        a10 += d1 * x0;
        a11 += d1 * x1;
        a20 += d2 * x0;
        a21 += d2 * x1;
        a30 += d3 * x0;
        a31 += d3 * x1;
      }
      double* u = U + static_cast<std::size_t>(m0) * ln + k0;
      add4(u, a00);
      add4(u + 4, a01);
      add4(u + ln, a10);
      add4(u + ln + 4, a11);
      add4(u + 2 * ln, a20);
      add4(u + 2 * ln + 4, a21);
      add4(u + 3 * ln, a30);
      add4(u + 3 * ln + 4, a31);
    }
    for (; k0 + 4 <= kmax; k0 += 4) {
      Lane4 a0{}, a1{}, a2{}, a3{};
      for (int p = 0; p < rows; ++p) {
        const double* w = W + static_cast<std::size_t>(p) * ln + k0;
        const double* d = D + static_cast<std::size_t>(p) * ln + m0;
        Lane4 x;
        load4(x, w);
        a0 += d[0] * x;
        a1 += d[1] * x;
        a2 += d[2] * x;
        a3 += d[3] * x;
      }
      double* u = U + static_cast<std::size_t>(m0) * ln + k0;
      add4(u, a0);
      add4(u + ln, a1);
      add4(u + 2 * ln, a2);
      add4(u + 3 * ln, a3);
    }
  }
  // The last columns, fewer than four, one by one.
  for (int m = m0; m < n; ++m) {
    double* u = U + static_cast<std::size_t>(m) * ln;
    for (int p = 0; p < rows; ++p) {
      const double* w = W + static_cast<std::size_t>(p) * ln;
      const double a = D[static_cast<std::size_t>(p) * ln + m];
      for (int k = 0; k <= m; ++k) u[k] += a * w[k];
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
