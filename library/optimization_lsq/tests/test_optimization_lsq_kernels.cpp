// The kernels of the Levenberg-Marquardt core: the pivoted QR factorisation
// against its own reconstruction and a second pivoted factorisation, the
// damped solve and the Levenberg-Marquardt parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tlvr_optimization_lsq.h"

namespace {

using namespace tlvr::optimization_lsq;

// The column count comes from the first row, so there must be at least one row and the others must
// be no shorter. Lists count from 0 and the matrix from 1.
Column_Matrix<float> from_rows(const std::vector<std::vector<float>>& rows) {
  Column_Matrix<float> a(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int i = 1; i <= a.rows; ++i)
    for (int j = 1; j <= a.cols; ++j) a(i, j) = rows[i - 1][j - 1];
  return a;
}

// Q R from the factored form of qrfac: R from the upper trapezoid and
// r_diag, Q applied as H_1 ... H_k.
Column_Matrix<double> q_times_r(int m, int n, const Column_Matrix<float>& f, const std::vector<float>& r_diag) {
  Column_Matrix<double> qr(m, n);
  // The diagonal of R comes from r_diag because f(h, h) holds the leading component of the
  // Householder vector instead.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= std::min(j, m); ++i) qr(i, j) = i == j ? r_diag[i - 1] : f(i, j);
  // Q is H_1 H_2 ... H_k, so the reflection next to R, the last one, has to be applied first.
  // Running h upwards would build the transpose's product and not give the matrix back.
  for (int h = std::min(m, n); h >= 1; --h) {
    if (f(h, h) == 0.0f) continue;  // a zero column was not reflected
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int i = h; i <= m; ++i) s += f(i, h) * qr(i, j);
      // Dividing by the leading component is enough to normalise, given how the vectors are
      // scaled. The column (3, 4) has norm 5 and the vector (1.6, 0.8): s = 1.6*3 + 0.8*4 = 8, t =
      // 8/1.6 = 5, and the column becomes (3 - 8, 4 - 4) = (-5, 0).
      const double t = s / f(h, h);
      for (int i = h; i <= m; ++i) qr(i, j) -= t * f(i, h);
    }
  }
  return qr;
}

// A second pivoted factorisation: modified Gram-Schmidt in double, taking at
// each step the remaining column of largest norm (the first on ties).
void gram_schmidt_pivoted(const Column_Matrix<float>& a, std::vector<double>& r_abs, std::vector<int>& perm) {
  const int m = a.rows, n = a.cols;
  std::vector<std::vector<double>> cols(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(m)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) cols[j][i] = a(i + 1, j + 1);
  perm.resize(static_cast<std::size_t>(n));
  // perm counts from 1, like the permutation of qrfac, so the two can be compared directly.
  for (int j = 0; j < n; ++j) perm[j] = j + 1;
  r_abs.assign(static_cast<std::size_t>(n), 0.0);
  auto norm = [&](int j) {
    double s = 0;
    for (double v : cols[j]) s += v * v;
    return std::sqrt(s);
  };
  for (int j = 0; j < std::min(m, n); ++j) {
    int best = j;
    // The strict comparison keeps the earlier column on a tie. With >= the later one would win and
    // the permutation could differ from that of qrfac.
    for (int k = j + 1; k < n; ++k)
      if (norm(k) > norm(best)) best = k;
    std::swap(cols[j], cols[best]);
    std::swap(perm[j], perm[best]);
    const double rjj = norm(j);
    r_abs[j] = rjj;
    // The pivot is the largest remaining column, so a norm of 0 means the rest are zero too;
    // skipping avoids a division by zero and leaves r_abs at 0.
    if (rjj == 0) continue;
    for (double& v : cols[j]) v /= rjj;
    // The remaining columns are reduced at once, so the next search for a pivot compares what is
    // left of them after this direction is taken out, not their original norms.
    for (int k = j + 1; k < n; ++k) {
      double s = 0;
      for (int i = 0; i < m; ++i) s += cols[j][i] * cols[k][i];
      for (int i = 0; i < m; ++i) cols[k][i] -= s * cols[j][i];
    }
  }
}

TEST(Qrfac, PivotedFactorsReconstructTheMatrixAndAgreeWithASecondFactorisation) {
  struct Case {
    const char* what;
    Column_Matrix<float> a;
  };
  Column_Matrix<float> wide(6, 4);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 4; ++j) wide(i, j) = std::sin(1.3f * i + 0.7f * j * j) * static_cast<float>(j);
  const std::vector<Case> cases = {
      {"well conditioned 6x4", wide},
      {"graded columns", from_rows({{1e-3f, 2, 30}, {2e-3f, -1, 10}, {1e-3f, 4, -20}, {3e-3f, 1, 5}})},
      {"nearly dependent", from_rows({{1, 1, 0.5f}, {1, 1.01f, 0.5f}, {2, 1.99f, 0.5f}, {0, 0, 1}})},
  };
  for (const auto& c : cases) {
    // qrfac overwrites its matrix with the factors, so it works on a copy and c.a stays available
    // for the comparison.
    Column_Matrix<float> f = c.a;
    std::vector<int> perm;
    std::vector<float> r_diag, norms;
    const int m = c.a.rows, n = c.a.cols;
    qrfac(m, n, f, true, perm, r_diag, norms);
    const auto qr = q_times_r(m, n, f, r_diag);
    for (int j = 1; j <= n; ++j) {
      double col_norm = 0;
      for (int i = 1; i <= m; ++i) col_norm += double(c.a(i, j)) * c.a(i, j);
      // norms refers to the columns in their original order and before any reduction, whereas
      // column j of the product belongs to original column perm[j - 1].
      EXPECT_NEAR(norms[j - 1], std::sqrt(col_norm), 1e-6 * std::sqrt(col_norm)) << c.what;
      for (int i = 1; i <= m; ++i)
        EXPECT_NEAR(qr(i, j), c.a(i, perm[j - 1]), 1e-5 * std::max(1.0, norms[perm[j - 1] - 1] * 1.0)) << c.what;
    }
    std::vector<double> r_abs;
    std::vector<int> perm2;
    gram_schmidt_pivoted(c.a, r_abs, perm2);
    EXPECT_EQ(perm, perm2) << c.what;
    // Householder reflections may give a negative diagonal, Gram-Schmidt does not, so only
    // magnitudes are compared. The tolerance is relative to the first, largest entry, because the
    // small last entry of a nearly dependent matrix loses relative accuracy.
    for (int j = 0; j < n; ++j) EXPECT_NEAR(std::abs(r_diag[j]), r_abs[j], 2e-4 * r_abs[0]) << c.what;
  }
}

TEST(Qrfac, TiesKeepTheLowerColumnAndZeroColumnsMoveLast) {
  struct Case {
    const char* what;
    Column_Matrix<float> a;
    std::vector<int> perm;
    int zero_at;  // position whose r_diag must be 0 (0: none)
  };
  // In the second row the norms are 0.5, 1, 1. Column 2 wins the tie and changes places with
  // column 1, giving 2, 1, 3; then column 3 beats column 1, giving 2, 3, 1. The row with the zero
  // column leaves perm empty because only the last place is checked.
  const std::vector<Case> cases = {
      {"columns 1 and 2 tie in front", from_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}}), {1, 2, 3}, 0},
      {"columns 2 and 3 tie before column 1", from_rows({{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}), {2, 3, 1}, 0},
      {"a zero column", from_rows({{0, 1, 2}, {0, 3, 1}, {0, 1, 1}, {0, 2, 0}}), {}, 3},
  };
  for (const auto& c : cases) {
    Column_Matrix<float> f = c.a;
    std::vector<int> perm;
    std::vector<float> r_diag, norms;
    qrfac(c.a.rows, c.a.cols, f, true, perm, r_diag, norms);
    if (c.zero_at) {
      EXPECT_EQ(perm[c.zero_at - 1], 1) << c.what;
      EXPECT_EQ(r_diag[c.zero_at - 1], 0.0f) << c.what;
    } else {
      EXPECT_EQ(perm, c.perm) << c.what;
    }
  }
}

// R of a small full-rank problem, its permutation and Q^T b.
struct Factored {
  Column_Matrix<float> r;
  std::vector<int> perm;
  std::vector<float> qtb;
};

Factored factor_example() {
  Column_Matrix<float> a = from_rows({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}, {1, 0, 1}});
  const std::vector<float> b = {1, 2, 3, 4};
  Factored f;
  std::vector<float> r_diag, norms;
  qrfac(4, 3, a, true, f.perm, r_diag, norms);
  // Q^T b with the Householder vectors, then R in the upper triangle.
  std::vector<float> w = b;
  // The transpose of Q applies the reflections in rising order, the reverse of q_times_r. The
  // division by a(j, j) needs no guard because this matrix has full rank.
  for (int j = 1; j <= 3; ++j) {
    float s = 0;
    for (int i = j; i <= 4; ++i) s += a(i, j) * w[i - 1];
    const float t = -s / a(j, j);
    for (int i = j; i <= 4; ++i) w[i - 1] += a(i, j) * t;
  }
  f.r = Column_Matrix<float>(3, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= j; ++i) f.r(i, j) = i == j ? r_diag[j - 1] : a(i, j);
  // Only three of the four components are kept. The fourth belongs to the part of b that no choice
  // of x can reach, so the solves have no use for it.
  f.qtb.assign(w.begin(), w.begin() + 3);
  return f;
}

TEST(Qrsolv, ASecondSolveOnTheSameFactorEqualsOneSolve) {
  Factored f = factor_example();
  const std::vector<float> d1 = {0.5f, 2.0f, 1.0f}, d2 = {3.0f, 0.25f, 0.0f};
  std::vector<float> x_twice, s_twice, x_once, s_once;
  // One copy of R goes through both solves on purpose: whatever the first solve leaves in it must
  // not influence the second. The results are compared for exact equality with a solve on a fresh
  // copy, since the same operations on the same numbers give the same floats.
  Column_Matrix<float> r = f.r;
  qrsolv(3, r, f.perm, d1, f.qtb, x_twice, s_twice);
  qrsolv(3, r, f.perm, d2, f.qtb, x_twice, s_twice);
  Column_Matrix<float> fresh = f.r;
  qrsolv(3, fresh, f.perm, d2, f.qtb, x_once, s_once);
  EXPECT_EQ(x_twice, x_once);
  EXPECT_EQ(s_twice, s_once);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= j; ++i) EXPECT_EQ(r(i, j), f.r(i, j)) << "upper triangle restored";

  // With D = 0 the result solves R P^T x = Q^T b.
  std::vector<float> x, s;
  Column_Matrix<float> plain = f.r;
  qrsolv(3, plain, f.perm, std::vector<float>(3, 0.0f), f.qtb, x, s);
  for (int i = 1; i <= 3; ++i) {
    float lhs = 0;
    // x is in the original order of the parameters while the columns of R are permuted, so column
    // j multiplies x[perm[j - 1] - 1].
    for (int j = i; j <= 3; ++j) lhs += f.r(i, j) * x[f.perm[j - 1] - 1];
    EXPECT_NEAR(lhs, f.qtb[i - 1], 1e-5f);
    EXPECT_EQ(s[i - 1], f.r(i, i));
  }
}

TEST(Lmpar, ShortGaussNewtonStepsAndZeroRightHandSides) {
  Factored f = factor_example();
  const std::vector<float> scale = {1.0f, 2.0f, 0.5f};
  // The Gauss-Newton step and its scaled length.
  std::vector<float> gn, s;
  Column_Matrix<float> r = f.r;
  qrsolv(3, r, f.perm, std::vector<float>(3, 0.0f), f.qtb, gn, s);
  float dx = 0;
  // The region limits the length of D x, not of x, so the components are scaled before squaring.
  for (int j = 0; j < 3; ++j) dx += (scale[j] * gn[j]) * (scale[j] * gn[j]);
  dx = std::sqrt(dx);

  struct Case {
    const char* what;
    float delta;
    float start;
  };
  // The first row starts with lambda 5 to show that a step inside the region resets it to 0. In
  // the second the step is 1.09 delta long, which the 10 % margin still accepts without damping.
  const Case cases[] = {{"inside the region", 2.0f * dx, 5.0f}, {"just inside 1.1 delta", dx / 1.09f, 0.0f}};
  for (const auto& c : cases) {
    Column_Matrix<float> rr = f.r;
    float par = c.start;
    std::vector<float> x, sd;
    lmpar(3, rr, f.perm, scale, f.qtb, c.delta, par, x, sd);
    EXPECT_EQ(par, 0.0f) << c.what;
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], gn[j], 1e-5f * std::abs(gn[j]) + 1e-6f) << c.what;
  }

  // A long step: lambda > 0 puts |D x| within 10 % of delta.
  {
    Column_Matrix<float> rr = f.r;
    float par = 0.0f;
    std::vector<float> x, sd;
    // The full step is five times too long for this region, so damping is needed.
    const float delta = 0.2f * dx;
    lmpar(3, rr, f.perm, scale, f.qtb, delta, par, x, sd);
    float len = 0;
    for (int j = 0; j < 3; ++j) len += (scale[j] * x[j]) * (scale[j] * x[j]);
    EXPECT_GT(par, 0.0f);
    EXPECT_NEAR(std::sqrt(len), delta, 0.1f * delta);
  }

  // Q^T b = 0: no step, lambda 0.
  {
    Column_Matrix<float> rr = f.r;
    // The start value 3 must be replaced by 0 here too; with nothing to solve for, damping has no
    // meaning.
    float par = 3.0f;
    std::vector<float> x, sd;
    lmpar(3, rr, f.perm, scale, std::vector<float>(3, 0.0f), 1.0f, par, x, sd);
    EXPECT_EQ(par, 0.0f);
    EXPECT_EQ(x, std::vector<float>(3, 0.0f));
  }
}

}  // namespace
