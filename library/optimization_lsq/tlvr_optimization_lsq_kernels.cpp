// The numerical kernels of the Levenberg-Marquardt core: pivoted Householder
// QR, the damped least-squares solve by Givens rotations and the
// Levenberg-Marquardt parameter of a trust region, in both precisions.
#include <algorithm>  // max, min, swap
#include <cmath>      // abs, sqrt

#include "tlvr_optimization_lsq.h"

namespace tlvr::optimization_lsq {

namespace {

using math_general::euclidean_norm;

// Norm of the `count` elements that start at p.
template <class T>
T norm_of(int count, const T* p) {
  // With m == n the last downdate asks for m - j = 0 elements starting one past the column, so an
  // empty count has to give 0 without touching p.
  return count > 0 ? euclidean_norm(count, std::span<const T>(p, static_cast<std::size_t>(count))) : T(0);
}

// A work vector of n elements; an output shorter than n is enlarged.
template <class T>
void fit_to(std::vector<T>& v, int n) {
  // Grows only: a longer vector from the caller keeps its length and its tail.
  if (static_cast<int>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
}

// Factors A P = Q R, one reflection per column. Afterwards the strict upper triangle of a holds R
// without its diagonal, which is in r_diag, and the part from the diagonal down holds the
// Householder vectors. col_norms keeps the norms of the unpivoted columns in their original order,
// while perm(j) names the original column now at position j, counted from 1.
template <class T>
void qrfac_steps(int m, int n, Column_Matrix<T>& a, bool pivot, std::vector<int>& perm,
                 std::vector<T>& r_diag, std::vector<T>& col_norms) {
  if (n <= 0) return;
  fit_to(r_diag, n);
  fit_to(col_norms, n);
  if (pivot) fit_to(perm, n);
  std::vector<T> w(static_cast<std::size_t>(n));
  auto rd = [&](int j) -> T& { return r_diag[zero_based(j)]; };
  auto wn = [&](int j) -> T& { return w[zero_based(j)]; };

  for (int j = 1; j <= n; ++j) {
    col_norms[zero_based(j)] = norm_of(m, a.column_data(j));
    rd(j) = col_norms[zero_based(j)];
    wn(j) = rd(j);
    if (pivot) perm[zero_based(j)] = j;
  }
  const int steps = std::min(m, n);
  for (int j = 1; j <= steps; ++j) {
    T* aj = a.column_data(j);
    if (pivot) {
      int kmax = j;
      // The strict comparison lets the leftmost of equal norms win, so ties cause no exchange.
      for (int k = j; k <= n; ++k)
        if (rd(k) > rd(kmax)) kmax = k;
      if (kmax != j) {
        T* ak = a.column_data(kmax);
        for (int i = 0; i < m; ++i) std::swap(aj[i], ak[i]);
        // A one-way copy is enough: rd(j) is overwritten at the end of this step and wn(j) is not
        // read again.
        rd(kmax) = rd(j);
        wn(kmax) = wn(j);
        std::swap(perm[zero_based(j)], perm[zero_based(kmax)]);
      }
    }
    // Householder vector of column j from its diagonal element down.
    T ajnorm = norm_of(m - j + 1, aj + zero_based(j));
    if (ajnorm != T(0)) {
      // Giving the norm the sign of the diagonal element makes the scaled diagonal non-negative,
      // so adding 1 cannot cancel. Column (3, 4) has norm 5 and becomes (0.6, 0.8), then (1.6,
      // 0.8), with -5 as the diagonal of R. A next column (5, 10) gives sum 16 and t 10, and turns
      // into (-11, 2).
      if (aj[zero_based(j)] < T(0)) ajnorm = -ajnorm;
      for (int i = j; i <= m; ++i) aj[zero_based(i)] /= ajnorm;
      aj[zero_based(j)] += T(1);
      // Reflect the remaining columns and bring their norms up to date.
      for (int k = j + 1; k <= n; ++k) {
        T* ak = a.column_data(k);
        T sum = 0;
        for (int i = j; i <= m; ++i) sum += aj[zero_based(i)] * ak[zero_based(i)];
        const T t = sum / aj[zero_based(j)];
        for (int i = j; i <= m; ++i) ak[zero_based(i)] -= t * aj[zero_based(i)];
        if (!pivot || rd(k) == T(0)) continue;
        const T ratio = ak[zero_based(j)] / rd(k);
        // Removes row j from the norm without another pass over the column; the max guards against
        // a ratio that rounding pushed past 1. wn(k) remembers the last norm computed in full, so
        // the test below measures the shrinkage since then.
        rd(k) *= std::sqrt(std::max(T(0), T(1) - ratio * ratio));
        const T kept = rd(k) / wn(k);
        if (T(0.05) * (kept * kept) <= Lsq_Machine<T>::eps) {
          // The downdated norm has lost its accuracy: recompute it.
          rd(k) = norm_of(m - j, ak + j);
          wn(k) = rd(k);
        }
      }
    }
    // The diagonal of a is taken by the Householder vector, so R's own diagonal survives only here
    // and must be written into a before a can serve as r in qrsolv or lmpar.
    rd(j) = -ajnorm;
  }
}

// Least-squares solution of A x = b together with D x = 0, from the R, perm and Q^T b of a pivoted
// factorisation. The rotations build an upper triangular S with S^T S = P^T (A^T A + D D) P; its
// diagonal goes to s_diag and its strict part, transposed, below the diagonal of r.
template <class T>
void qrsolv_steps(int n, Column_Matrix<T>& r, std::span<const int> perm, std::span<const T> d,
                  std::span<const T> qt_b, std::vector<T>& x, std::vector<T>& s_diag) {
  if (n <= 0) return;
  fit_to(x, n);
  fit_to(s_diag, n);
  std::vector<T> w(static_cast<std::size_t>(n));
  auto sd = [&](int j) -> T& { return s_diag[zero_based(j)]; };
  auto wv = [&](int j) -> T& { return w[zero_based(j)]; };

  // R^T into the lower triangle; the diagonal of R is kept in x.
  for (int j = 1; j <= n; ++j) {
    // Working on the mirrored copy leaves the upper triangle of R intact, which lets lmpar call
    // this again with the same r and another d.
    for (int i = j; i <= n; ++i) r(i, j) = r(j, i);
    x[zero_based(j)] = r(j, j);
    wv(j) = qt_b[zero_based(j)];
  }
  // Eliminate the rows of D one by one with Givens rotations.
  for (int j = 1; j <= n; ++j) {
    // d is in the original parameter order, R in the pivoted one.
    const int l = perm[zero_based(j)];
    const T dl = d[zero_based(l)];
    if (dl != T(0)) {
      for (int k = j; k <= n; ++k) sd(k) = 0;
      sd(j) = dl;
      // The one element of (Q^T b, 0) beyond the first n that the
      // rotations of this row change.
      T qtbpj = 0;
      for (int k = j; k <= n; ++k) {
        if (sd(k) == T(0)) continue;
        T sin, cos;
        // Dividing by the larger magnitude keeps the ratio at most 1 and the divisor nonzero. For
        // r = 3 and sd = 4, cotan is 0.75, sin 0.8 and cos 0.6, and the new diagonal is 5.
        if (std::abs(r(k, k)) < std::abs(sd(k))) {
          const T cotan = r(k, k) / sd(k);
          sin = T(0.5) / std::sqrt(T(0.25) + T(0.25) * (cotan * cotan));
          cos = sin * cotan;
        } else {
          const T tan = sd(k) / r(k, k);
          cos = T(0.5) / std::sqrt(T(0.25) + T(0.25) * (tan * tan));
          sin = cos * tan;
        }
        r(k, k) = cos * r(k, k) + sin * sd(k);
        const T t = cos * wv(k) + sin * qtbpj;
        qtbpj = -sin * wv(k) + cos * qtbpj;
        wv(k) = t;
        // The rotation fills the rest of the row of D, and the following k eliminate those
        // elements in turn.
        for (int i = k + 1; i <= n; ++i) {
          const T ti = cos * r(i, k) + sin * sd(i);
          sd(i) = -sin * r(i, k) + cos * sd(i);
          r(i, k) = ti;
        }
      }
    }
    sd(j) = r(j, j);
    r(j, j) = x[zero_based(j)];
  }
  // A singular S: the least-squares solution, trailing components zero.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    if (sd(j) == T(0) && nsing == n) nsing = j - 1;
    if (nsing < n) wv(j) = 0;
  }
  for (int j = nsing; j >= 1; --j) {
    T sum = 0;
    // Below the diagonal r holds S^T, so r(i, j) is the element S(j, i).
    for (int i = j + 1; i <= nsing; ++i) sum += r(i, j) * wv(i);
    wv(j) = (wv(j) - sum) / sd(j);
  }
  // x served as the store for R's diagonal until here; only now can it take the solution, put back
  // in the original order.
  for (int j = 1; j <= n; ++j) x[zero_based(perm[zero_based(j)])] = wv(j);
}

// Finds the damping par for which the scaled step D x is within 10% of the length delta, by a
// safeguarded Newton iteration. For n = 1 with r = 1, qt_b = 3, scale = 1, delta = 1 and lm_par =
// 0, the undamped step 3 is too long; parl is 2 and paru 3, so par starts at 2, the step becomes 3
// / (1 + 2) = 1 and the loop ends at once. delta and every scale element must be nonzero, since
// both are divisors.
template <class T>
void lmpar_steps(int n, Column_Matrix<T>& r, std::span<const int> perm, std::span<const T> scale,
                 std::span<const T> qt_b, T delta, T& lm_par, std::vector<T>& x, std::vector<T>& s_diag) {
  if (n <= 0) {
    lm_par = 0;
    return;
  }
  fit_to(x, n);
  fit_to(s_diag, n);
  constexpr T dwarf = Lsq_Machine<T>::dwarf;
  std::vector<T> w1(static_cast<std::size_t>(n)), w2(static_cast<std::size_t>(n));
  auto v1 = [&](int j) -> T& { return w1[zero_based(j)]; };
  auto v2 = [&](int j) -> T& { return w2[zero_based(j)]; };
  auto dg = [&](int j) { return scale[zero_based(j)]; };
  auto column = [&](int j) { return perm[zero_based(j)]; };
  auto norm1 = [&] { return euclidean_norm(n, std::span<const T>(w1)); };
  auto scaled_step_norm = [&] {
    for (int j = 1; j <= n; ++j) v2(j) = dg(j) * x[zero_based(j)];
    return euclidean_norm(n, std::span<const T>(w2));
  };

  // Gauss-Newton direction; a rank-deficient R gives the least-squares one.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    v1(j) = qt_b[zero_based(j)];
    if (r(j, j) == T(0) && nsing == n) nsing = j - 1;
    if (nsing < n) v1(j) = 0;
  }
  for (int j = nsing; j >= 1; --j) {
    v1(j) /= r(j, j);
    const T t = v1(j);
    for (int i = 1; i <= j - 1; ++i) v1(i) -= r(i, j) * t;
  }
  for (int j = 1; j <= n; ++j) x[zero_based(column(j))] = v1(j);

  int iter = 0;
  T dxnorm = scaled_step_norm();
  T fp = dxnorm - delta;
  // An undamped step up to 1.1 delta is accepted as it is, and the search is skipped.
  if (fp > T(0.1) * delta) {
    // Lower bound of the parameter from the Newton step (0 when R is
    // singular).
    T parl = 0;
    if (nsing >= n) {
      for (int j = 1; j <= n; ++j) {
        const int l = column(j);
        v1(j) = dg(l) * (v2(l) / dxnorm);
      }
      for (int j = 1; j <= n; ++j) {
        T sum = 0;
        for (int i = 1; i <= j - 1; ++i) sum += r(i, j) * v1(i);
        v1(j) = (v1(j) - sum) / r(j, j);
      }
      const T t = norm1();
      // Two divisions by t avoid forming t * t, which could overflow or underflow.
      parl = ((fp / delta) / t) / t;
    }
    // Upper bound from the scaled gradient.
    for (int j = 1; j <= n; ++j) {
      T sum = 0;
      for (int i = 1; i <= j; ++i) sum += r(i, j) * qt_b[zero_based(i)];
      v1(j) = sum / dg(column(j));
    }
    const T gnorm = norm1();
    T paru = gnorm / delta;
    if (paru == T(0)) paru = dwarf / std::min(delta, T(0.1));

    // The incoming lm_par is the first guess, moved into the bracket from parl to paru.
    T par = std::max(lm_par, parl);
    par = std::min(par, paru);
    if (par == T(0)) par = gnorm / dxnorm;

    while (true) {
      ++iter;
      if (par == T(0)) par = std::max(dwarf, T(0.001) * paru);
      const T root = std::sqrt(par);
      for (int j = 1; j <= n; ++j) v1(j) = root * dg(j);
      qrsolv_steps<T>(n, r, perm, std::span<const T>(w1), qt_b, x, s_diag);
      dxnorm = scaled_step_norm();
      const T previous = fp;
      fp = dxnorm - delta;
      // Stops when the length fits, when R is singular (parl still 0) and a step already too short
      // did not get longer, or after ten trials; in the last case the latest par is kept even if
      // the length is off.
      if (std::abs(fp) <= T(0.1) * delta || (parl == T(0) && fp <= previous && previous < T(0)) || iter == 10)
        break;
      // Newton correction; the strict lower triangle of r now holds S^T.
      for (int j = 1; j <= n; ++j) {
        const int l = column(j);
        v1(j) = dg(l) * (v2(l) / dxnorm);
      }
      for (int j = 1; j <= n; ++j) {
        v1(j) /= s_diag[zero_based(j)];
        const T t = v1(j);
        for (int i = j + 1; i <= n; ++i) v1(i) -= r(i, j) * t;
      }
      const T t = norm1();
      const T parc = ((fp / delta) / t) / t;
      // A positive fp means the step is still too long, so par is a lower bound; a negative one
      // makes it an upper bound.
      if (fp > T(0)) parl = std::max(parl, par);
      if (fp < T(0)) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
    lm_par = par;
  }
  // Without a trial the Gauss-Newton step stands, and neither s_diag nor the lower triangle of r
  // has been given S.
  if (iter == 0) lm_par = 0;
}

}  // namespace

// Without pivot, perm is neither sized nor written.
void qrfac(int m, int n, Column_Matrix<float>& a, bool pivot, std::vector<int>& perm,
           std::vector<float>& r_diag, std::vector<float>& col_norms) {
  qrfac_steps(m, n, a, pivot, perm, r_diag, col_norms);
}
void qrfac(int m, int n, Column_Matrix<double>& a, bool pivot, std::vector<int>& perm,
           std::vector<double>& r_diag, std::vector<double>& col_norms) {
  qrfac_steps(m, n, a, pivot, perm, r_diag, col_norms);
}

void qrsolv(int n, Column_Matrix<float>& r, std::span<const int> perm, std::span<const float> d,
            std::span<const float> qt_b, std::vector<float>& x, std::vector<float>& s_diag) {
  qrsolv_steps(n, r, perm, d, qt_b, x, s_diag);
}
void qrsolv(int n, Column_Matrix<double>& r, std::span<const int> perm, std::span<const double> d,
            std::span<const double> qt_b, std::vector<double>& x, std::vector<double>& s_diag) {
  qrsolv_steps(n, r, perm, d, qt_b, x, s_diag);
}

// lm_par is both input and output, so passing the previous result back gives the next search its
// starting value.
void lmpar(int n, Column_Matrix<float>& r, std::span<const int> perm, std::span<const float> scale,
           std::span<const float> qt_b, float delta, float& lm_par, std::vector<float>& x,
           std::vector<float>& s_diag) {
  lmpar_steps(n, r, perm, scale, qt_b, delta, lm_par, x, s_diag);
}
void lmpar(int n, Column_Matrix<double>& r, std::span<const int> perm, std::span<const double> scale,
           std::span<const double> qt_b, double delta, double& lm_par, std::vector<double>& x,
           std::vector<double>& s_diag) {
  lmpar_steps(n, r, perm, scale, qt_b, delta, lm_par, x, s_diag);
}

}  // namespace tlvr::optimization_lsq
