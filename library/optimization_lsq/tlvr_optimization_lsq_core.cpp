// The Levenberg-Marquardt core: minimisation of a sum of squares with a
// trust region and variable scaling, with the caller's Jacobian (lmder) or a
// forward-difference one (lmdif), their one-tolerance entries and the
// difference Jacobian, in both precisions.
#include <algorithm>  // max, min
#include <cmath>      // abs, sqrt

#include "tlvr_optimization_lsq.h"

namespace tlvr::optimization_lsq {

namespace {

using math_general::euclidean_norm;

// Passes the whole vector as a span and the first count elements as the length to use, so v must
// hold at least count values; storage that was larger on entry is fine.
template <class T>
T norm_of(int count, const std::vector<T>& v) {
  return euclidean_norm(count, std::span<const T>(v));
}

// The controls of one run, as the caller gave them.
template <class T>
struct Lm_Controls {
  // Each must be zero or positive; a negative one makes the run improper. Zero is allowed and
  // leaves the corresponding test to be met only at its limit.
  T ssq_tol, x_tol, grad_tol;
  // Compared with the residual count after each trial step, not before a call, so a run can end
  // above it.
  int max_calls;
  T fn_precision;  // lmdif only
  // Only the value 2 is told apart, and it is rejected; any other value gets the scaling derived
  // from the Jacobian's column norms.
  int scale_mode;
  T step_factor;
  // Zero or negative turns print calls off.
  int nprint;
};

// Forward differences, one model call per column. fvec must already hold the residuals at x,
// because each column is the change from it divided by h. x is shifted in place one component at a
// time.
template <class T>
void fdjac2_steps(const Residuals_Model<T>& model, int m, int n, std::vector<T>& x, std::span<const T> fvec,
                  Column_Matrix<T>& jacobian, int& iflag, T fn_precision) {
  // The relative step is the square root of the larger of fn_precision and machine precision, so
  // passing 0 selects machine precision. With fn_precision 1e-6, x = 2 is shifted by 0.002.
  const T eps = std::sqrt(std::max(fn_precision, Lsq_Machine<T>::eps));
  std::vector<T> w(static_cast<std::size_t>(m));
  for (int j = 1; j <= n; ++j) {
    T& xj = x[zero_based(j)];
    const T t = xj;
    T h = eps * std::abs(t);
    // A zero component has no scale of its own and would give a division by zero, so the relative
    // step serves as an absolute one.
    if (h == T(0)) h = eps;
    xj = t + h;
    model(m, n, std::span<const T>(x.data(), static_cast<std::size_t>(n)), std::span<T>(w), iflag);
    if (iflag < 0) return;
    // Puts back the saved value rather than subtracting h, which could leave a rounding error in
    // x.
    xj = t;
    T* column = jacobian.column_data(j);
    for (int i = 0; i < m; ++i) column[i] = (w[static_cast<std::size_t>(i)] - fvec[static_cast<std::size_t>(i)]) / h;
  }
}

// lmder when `with_jacobian`, lmdif otherwise: one algorithm whose outer
// iteration differs only in how the Jacobian is formed.
template <class T>
void lm_steps(const Residuals_Jacobian_Model<T>* jac_model, const Residuals_Model<T>* res_model, int m, int n,
              std::vector<T>& x, std::vector<T>& fvec, Column_Matrix<T>& fjac, const Lm_Controls<T>& ctl,
              int& info, int& nfev, int& njev, std::vector<int>& perm) {
  constexpr T eps = Lsq_Machine<T>::eps;
  // Exactly one of the two model pointers is set by the entries; this flag decides which one is
  // dereferenced from here on.
  const bool with_jacobian = jac_model != nullptr;
  info = 0;
  int iflag = 0;
  nfev = 0;
  njev = 0;

  // Every call of the model goes through here: the Jacobian form passes the
  // work array along.
  auto call_model = [&](std::vector<T>& at, std::vector<T>& into, int& flag) {
    const std::span<const T> xs(at.data(), static_cast<std::size_t>(n));
    const std::span<T> fs(into.data(), static_cast<std::size_t>(m));
    // In the Jacobian form fjac goes along on residual and print calls too. Between trial steps it
    // holds the factor R, so the model may write to it only when the flag is 2.
    if (with_jacobian)
      (*jac_model)(m, n, xs, fs, fjac, flag);
    else
      (*res_model)(m, n, xs, fs, flag);
  };

  // An improper call keeps info at 0 and both counts at 0, and leaves the caller's arrays unsized.
  // The size of x is checked because later code indexes its first n elements.
  const bool improper = n <= 0 || m < n || ctl.ssq_tol < T(0) || ctl.x_tol < T(0) || ctl.grad_tol < T(0) ||
                        ctl.max_calls <= 0 || ctl.step_factor <= T(0) || ctl.scale_mode == 2 ||
                        static_cast<int>(x.size()) < n;
  if (!improper) {
    // Outputs are only grown, never shrunk, so a larger fvec or fjac keeps its extra elements.
    // perm is always reset to exactly n entries.
    if (static_cast<int>(fvec.size()) < m) fvec.resize(static_cast<std::size_t>(m));
    if (fjac.rows < m || fjac.cols < n) fjac = Column_Matrix<T>(m, n);
    perm.assign(static_cast<std::size_t>(n), 0);
  }

  // Work vectors: scale factors D, Q^T f, and w1..w4 (w4 of m elements).
  const auto nn = static_cast<std::size_t>(improper ? 0 : n);
  // Zero lengths for improper input keep a negative m or n from turning into a huge unsigned size.
  const auto mm = static_cast<std::size_t>(improper ? 0 : m);
  std::vector<T> diag(nn), qtf(nn), w1(nn), w2(nn), w3(nn), w4(mm);
  auto at = [](std::vector<T>& v, int j) -> T& { return v[zero_based(j)]; };

  // The iteration runs inside a lambda so that each return leaves only the loops and still reaches
  // the termination code below.
  [&] {
    if (improper) return;
    iflag = 1;
    call_model(x, fvec, iflag);
    nfev = 1;
    if (iflag < 0) return;
    T fnorm = norm_of(m, fvec);
    T par = 0;
    T delta = 0;
    T xnorm = 0;
    int iter = 1;

    while (true) {  // outer iteration: one Jacobian each
      // The flag tells the model why it is called: 1 for residuals, 2 for the Jacobian, 0 for
      // printing. In the difference form the 2 reaches the residual model as well. A negative
      // value set by the model ends the run.
      iflag = 2;
      if (with_jacobian) {
        // fvec is passed along writable, but the model must leave it alone here: it is used for
        // Q^T f below while fnorm is not recomputed.
        call_model(x, fvec, iflag);
        ++njev;
      } else {
        fdjac2_steps(*res_model, m, n, x, std::span<const T>(fvec.data(), mm), fjac, iflag, ctl.fn_precision);
        // Each difference Jacobian costs n residual calls. With n = 3 the count is 1 + 3 + 1 = 5
        // after the first trial step.
        nfev += n;
      }
      if (iflag < 0) return;
      if (ctl.nprint > 0) {
        iflag = 0;
        // Has to come before qrfac, which overwrites fjac, so that the Jacobian form can print the
        // true matrix. With nprint = 3 it prints at iterations 1, 4, 7; rejected trial steps do
        // not advance the count.
        if ((iter - 1) % ctl.nprint == 0) call_model(x, fvec, iflag);
        if (iflag < 0) return;
      }

      // Factorises with column pivoting. w1 receives R's diagonal, w2 the column norms in original
      // column order, and perm[j] the original 1-based column now in place j.
      qrfac(m, n, fjac, true, perm, w1, w2);

      if (iter == 1) {
        // A zero column would give a zero scale factor, so it gets 1.
        for (int j = 1; j <= n; ++j) at(diag, j) = at(w2, j) == T(0) ? T(1) : at(w2, j);
        for (int j = 1; j <= n; ++j) at(w3, j) = at(diag, j) * at(x, j);
        xnorm = norm_of(n, w3);
        delta = ctl.step_factor * xnorm;
        // Starting from x = 0 the scaled norm is zero and would allow no step; the step factor
        // itself is then the first radius.
        if (delta == T(0)) delta = ctl.step_factor;
      }

      // Q^T f into qtf, R's diagonal back onto the diagonal of fjac.
      for (int i = 1; i <= m; ++i) at(w4, i) = at(fvec, i);
      // Applies the stored Householder vectors one by one to w4. Column j from row j down is still
      // needed for its own reflection, so R's diagonal entry may replace fjac(j, j) only
      // afterwards. A zero pivot means there is no reflection to apply.
      for (int j = 1; j <= n; ++j) {
        const T* uj = fjac.column_data(j);
        if (fjac(j, j) != T(0)) {
          T sum = 0;
          for (int i = j; i <= m; ++i) sum += uj[zero_based(i)] * at(w4, i);
          const T t = -sum / fjac(j, j);
          for (int i = j; i <= m; ++i) at(w4, i) += uj[zero_based(i)] * t;
        }
        fjac(j, j) = at(w1, j);
        at(qtf, j) = at(w4, j);
      }

      // Scaled gradient measure.
      T gnorm = 0;
      // gnorm is the largest cosine between the residual vector and a Jacobian column. When fnorm
      // is zero it stays 0, which meets the non-negative grad_tol and ends the run before the
      // divisions by fnorm further down.
      if (fnorm != T(0)) {
        for (int j = 1; j <= n; ++j) {
          // R's columns are in pivoted order but w2 is not, hence the lookup through perm.
          const int l = perm[zero_based(j)];
          if (at(w2, l) == T(0)) continue;
          T sum = 0;
          for (int i = 1; i <= j; ++i) sum += fjac(i, j) * (at(qtf, i) / fnorm);
          gnorm = std::max(gnorm, std::abs(sum / at(w2, l)));
        }
      }
      if (gnorm <= ctl.grad_tol) info = 4;
      if (info != 0) return;

      // Scale factors can only grow, so a column whose norm shrinks for a while does not loosen
      // the bound on its variable.
      for (int j = 1; j <= n; ++j) at(diag, j) = std::max(at(diag, j), at(w2, j));

      while (true) {  // inner iteration: one trial step each
        // Finds par and the step for the current radius, overwriting w1 and w2. A rejected trial
        // comes back here with the same fjac, qtf and perm, so the upper triangle must survive the
        // call.
        lmpar(n, fjac, perm, diag, qtf, delta, par, w1, w2);
        for (int j = 1; j <= n; ++j) {
          // lmpar's solution is the step with opposite sign. After this loop w1 is the step, w2
          // the trial point and w3 the scaled step.
          at(w1, j) = -at(w1, j);
          at(w2, j) = at(x, j) + at(w1, j);
          at(w3, j) = at(diag, j) * at(w1, j);
        }
        const T pnorm = norm_of(n, w3);
        // Until the first step is accepted, the initial radius, a mere guess, is cut to the length
        // of the step actually tried.
        if (iter == 1) delta = std::min(delta, pnorm);

        iflag = 1;
        call_model(w2, w4, iflag);
        ++nfev;
        if (iflag < 0) return;
        const T fnorm1 = norm_of(m, w4);

        T actred = -1;
        // Relative drop in the sum of squares: norms 10 then 5 give 1 - 0.25 = 0.75. If the trial
        // norm is ten times the old one or more, the value stays at -1 and the quotient is not
        // squared, which avoids overflow.
        if (T(0.1) * fnorm1 < fnorm) {
          const T q = fnorm1 / fnorm;
          actred = T(1) - q * q;
        }
        // Predicted reduction and directional derivative, from R P^T p.
        for (int j = 1; j <= n; ++j) {
          at(w3, j) = 0;
          const T t = at(w1, perm[zero_based(j)]);
          for (int i = 1; i <= j; ++i) at(w3, i) += fjac(i, j) * t;
        }
        const T temp1 = norm_of(n, w3) / fnorm;
        const T temp2 = (std::sqrt(par) * pnorm) / fnorm;
        // Dividing by 0.5 doubles the par term, so prered is temp1² + 2·temp2², whereas dirder has
        // each square once.
        const T prered = temp1 * temp1 + (temp2 * temp2) / T(0.5);
        const T dirder = -(temp1 * temp1 + temp2 * temp2);
        T ratio = 0;
        if (prered != T(0)) ratio = actred / prered;

        // Step bound.
        if (ratio <= T(0.25)) {
          // When the residuals grew, the shrink factor comes from a parabola through the known
          // values and slope. With dirder = -0.5 and actred = -0.5 it is -0.25 / -0.75, about
          // 0.33, so the radius falls to a third and par triples. The factor is never below 0.1.
          T t = actred >= T(0) ? T(0.5) : T(0.5) * dirder / (dirder + T(0.5) * actred);
          if (T(0.1) * fnorm1 >= fnorm || t < T(0.1)) t = T(0.1);
          delta = t * std::min(delta, pnorm / T(0.1));
          par = par / t;
        } else if (par == T(0) || ratio >= T(0.75)) {
          delta = pnorm / T(0.5);
          par = T(0.5) * par;
        }

        // Only here do x, fvec and fnorm move, together. w2 is reused for the scaled x that xnorm
        // needs. If the run ends after this, fjac still belongs to the previous point.
        if (ratio >= T(0.0001)) {  // successful step
          for (int j = 1; j <= n; ++j) {
            at(x, j) = at(w2, j);
            at(w2, j) = at(diag, j) * at(x, j);
          }
          for (int i = 1; i <= m; ++i) at(fvec, i) = at(w4, i);
          xnorm = norm_of(n, w2);
          fnorm = fnorm1;
          ++iter;
        }

        // A ratio above 2 means the linear model foresaw far less than was gained, so small
        // reductions do not yet count as convergence.
        const bool ssq_met = std::abs(actred) <= ctl.ssq_tol && prered <= ctl.ssq_tol && T(0.5) * ratio <= T(1);
        if (ssq_met) info = 1;
        if (delta <= ctl.x_tol * xnorm) info = 2;
        if (ssq_met && info == 2) info = 3;
        if (info != 0) return;

        // Tested only when the caller's tolerances are not met. A later test overwrites an earlier
        // one, so 8 wins over 5.
        if (nfev >= ctl.max_calls) info = 5;
        if (std::abs(actred) <= eps && prered <= eps && T(0.5) * ratio <= T(1)) info = 6;
        if (delta <= eps * xnorm) info = 7;
        if (gnorm <= eps) info = 8;
        if (info != 0) return;

        // An accepted step needs a new Jacobian; otherwise the inner loop retries with the smaller
        // radius.
        if (ratio >= T(0.0001)) break;
      }
    }
  }();

  // Termination: every path ends here, improper input included.
  if (iflag < 0) info = iflag;
  // Cleared for the final print call. info is already settled, so a negative flag set during that
  // call has no effect on it.
  iflag = 0;
  if (ctl.nprint > 0) {
    if (improper) {
      // Nothing is sized for an improper call: the print request sees the
      // caller's arrays as they are.
      std::vector<T> xs = x, fs = fvec;
      // Spans cannot have negative lengths, though the model still receives m and n as given.
      const auto nx = static_cast<std::size_t>(std::max(n, 0));
      const auto mf = static_cast<std::size_t>(std::max(m, 0));
      if (xs.size() < nx) xs.resize(nx);
      if (fs.size() < mf) fs.resize(mf);
      if (with_jacobian) {
        if (fjac.rows < m || fjac.cols < n) fjac = Column_Matrix<T>(std::max(m, 0), std::max(n, 0));
        (*jac_model)(m, n, std::span<const T>(xs.data(), nx), std::span<T>(fs.data(), mf), fjac, iflag);
      } else {
        (*res_model)(m, n, std::span<const T>(xs.data(), nx), std::span<T>(fs.data(), mf), iflag);
      }
    } else {
      call_model(x, fvec, iflag);
    }
  }
}

template <class T>
void lmder_entry(const Residuals_Jacobian_Model<T>& model, int m, int n, std::vector<T>& x, std::vector<T>& fvec,
                 Column_Matrix<T>& fjac, T ssq_tol, T x_tol, T grad_tol, int max_calls, int scale_mode,
                 T step_factor, int nprint, int& info, int& nfev, int& njev, std::vector<int>& perm) {
  // The zero fills fn_precision, which is not read when the model supplies the Jacobian.
  const Lm_Controls<T> ctl{ssq_tol, x_tol, grad_tol, max_calls, T(0), scale_mode, step_factor, nprint};
  lm_steps<T>(&model, nullptr, m, n, x, fvec, fjac, ctl, info, nfev, njev, perm);
}

template <class T>
void lmdif_entry(const Residuals_Model<T>& model, int m, int n, std::vector<T>& x, std::vector<T>& fvec,
                 T ssq_tol, T x_tol, T grad_tol, int max_calls, T fn_precision, int scale_mode, T step_factor,
                 int nprint, int& info, int& nfev, Column_Matrix<T>& fjac, std::vector<int>& perm) {
  const Lm_Controls<T> ctl{ssq_tol, x_tol, grad_tol, max_calls, fn_precision, scale_mode, step_factor, nprint};
  // Counts Jacobian calls, which this form never makes, so the value is dropped.
  int njev = 0;
  lm_steps<T>(nullptr, &model, m, n, x, fvec, fjac, ctl, info, nfev, njev, perm);
}

// Improper m, n or tol return with info 0 and without a print call, unlike lmder. The rest is
// fixed: no gradient tolerance, internal scaling, step factor 100, and 100 * (n + 1) calls, which
// is 400 for n = 3.
template <class T>
void lmder1_entry(const Residuals_Jacobian_Model<T>& model, int m, int n, std::vector<T>& x, std::vector<T>& fvec,
                  Column_Matrix<T>& fjac, T tol, int nprint, int& info, std::vector<int>& perm) {
  info = 0;
  if (n <= 0 || m < n || tol < T(0)) return;
  int nfev = 0, njev = 0;
  lmder_entry<T>(model, m, n, x, fvec, fjac, tol, tol, T(0), 100 * (n + 1), 1, T(100), nprint, info, nfev, njev,
                 perm);
  // Both codes report residuals orthogonal to the Jacobian's columns, exactly or to machine
  // precision, so callers here see only 4.
  if (info == 8) info = 4;
}

template <class T>
void lmdif1_entry(const Residuals_Model<T>& model, int m, int n, std::vector<T>& x, std::vector<T>& fvec, T tol,
                  int nprint, int& info, std::vector<int>& perm) {
  info = 0;
  if (n <= 0 || m < n || tol < T(0)) return;
  int nfev = 0;
  // The Jacobian is local, so the caller gets perm but not the factor it belongs to.
  Column_Matrix<T> fjac(m, n);
  // Twice the limit of lmder1, since the difference Jacobians count against it. fn_precision 0
  // falls back to machine precision.
  lmdif_entry<T>(model, m, n, x, fvec, tol, tol, T(0), 200 * (n + 1), T(0), 1, T(100), nprint, info, nfev, fjac,
                 perm);
  if (info == 8) info = 4;
}

}  // namespace

// On return info is negative if the model stopped the run, 0 for improper input, and otherwise 1
// to 8 for the test that ended it. jacobian holds the factorised form, with R in its upper
// triangle, unless the model rewrote it in a final print call.
void lmder(const Residuals_Jacobian_Model<float>& model, int m, int n, std::vector<float>& x,
           std::vector<float>& residuals, Column_Matrix<float>& jacobian, float ssq_tol, float x_tol,
           float grad_tol, int max_calls, int scale_mode, float step_factor, int nprint, int& info, int& nfev,
           int& njev, std::vector<int>& perm) {
  lmder_entry<float>(model, m, n, x, residuals, jacobian, ssq_tol, x_tol, grad_tol, max_calls, scale_mode,
                     step_factor, nprint, info, nfev, njev, perm);
}
void lmder(const Residuals_Jacobian_Model<double>& model, int m, int n, std::vector<double>& x,
           std::vector<double>& residuals, Column_Matrix<double>& jacobian, double ssq_tol, double x_tol,
           double grad_tol, int max_calls, int scale_mode, double step_factor, int nprint, int& info,
           int& nfev, int& njev, std::vector<int>& perm) {
  lmder_entry<double>(model, m, n, x, residuals, jacobian, ssq_tol, x_tol, grad_tol, max_calls, scale_mode,
                      step_factor, nprint, info, nfev, njev, perm);
}

// residuals and jacobian are enlarged when too small, so the caller may pass them empty; x must
// already hold n starting values.
void lmdif(const Residuals_Model<float>& model, int m, int n, std::vector<float>& x,
           std::vector<float>& residuals, float ssq_tol, float x_tol, float grad_tol, int max_calls,
           float fn_precision, int scale_mode, float step_factor, int nprint, int& info, int& nfev,
           Column_Matrix<float>& jacobian, std::vector<int>& perm) {
  lmdif_entry<float>(model, m, n, x, residuals, ssq_tol, x_tol, grad_tol, max_calls, fn_precision, scale_mode,
                     step_factor, nprint, info, nfev, jacobian, perm);
}
void lmdif(const Residuals_Model<double>& model, int m, int n, std::vector<double>& x,
           std::vector<double>& residuals, double ssq_tol, double x_tol, double grad_tol, int max_calls,
           double fn_precision, int scale_mode, double step_factor, int nprint, int& info, int& nfev,
           Column_Matrix<double>& jacobian, std::vector<int>& perm) {
  lmdif_entry<double>(model, m, n, x, residuals, ssq_tol, x_tol, grad_tol, max_calls, fn_precision, scale_mode,
                      step_factor, nprint, info, nfev, jacobian, perm);
}

void lmder1(const Residuals_Jacobian_Model<float>& model, int m, int n, std::vector<float>& x,
            std::vector<float>& residuals, Column_Matrix<float>& jacobian, float tol, int nprint, int& info,
            std::vector<int>& perm) {
  lmder1_entry<float>(model, m, n, x, residuals, jacobian, tol, nprint, info, perm);
}
void lmder1(const Residuals_Jacobian_Model<double>& model, int m, int n, std::vector<double>& x,
            std::vector<double>& residuals, Column_Matrix<double>& jacobian, double tol, int nprint, int& info,
            std::vector<int>& perm) {
  lmder1_entry<double>(model, m, n, x, residuals, jacobian, tol, nprint, info, perm);
}
void lmdif1(const Residuals_Model<float>& model, int m, int n, std::vector<float>& x,
            std::vector<float>& residuals, float tol, int nprint, int& info, std::vector<int>& perm) {
  lmdif1_entry<float>(model, m, n, x, residuals, tol, nprint, info, perm);
}
void lmdif1(const Residuals_Model<double>& model, int m, int n, std::vector<double>& x,
            std::vector<double>& residuals, double tol, int nprint, int& info, std::vector<int>& perm) {
  lmdif1_entry<double>(model, m, n, x, residuals, tol, nprint, info, perm);
}

// Bad sizes return with iflag and jacobian untouched, so the caller gets no signal. iflag is
// handed to the model as it comes in; the caller sets its value.
void fdjac2(const Residuals_Model<float>& model, int m, int n, std::vector<float>& x,
            std::span<const float> residuals, Column_Matrix<float>& jacobian, int& iflag, float fn_precision) {
  if (n <= 0 || m <= 0 || static_cast<int>(x.size()) < n || static_cast<int>(residuals.size()) < m) return;
  if (jacobian.rows < m || jacobian.cols < n) jacobian = Column_Matrix<float>(m, n);
  fdjac2_steps<float>(model, m, n, x, residuals, jacobian, iflag, fn_precision);
}
void fdjac2(const Residuals_Model<double>& model, int m, int n, std::vector<double>& x,
            std::span<const double> residuals, Column_Matrix<double>& jacobian, int& iflag,
            double fn_precision) {
  if (n <= 0 || m <= 0 || static_cast<int>(x.size()) < n || static_cast<int>(residuals.size()) < m) return;
  // A matrix that is too small is replaced and its contents lost; a larger one is kept, and
  // entries outside the leading m by n block are not written.
  if (jacobian.rows < m || jacobian.cols < n) jacobian = Column_Matrix<double>(m, n);
  fdjac2_steps<double>(model, m, n, x, residuals, jacobian, iflag, fn_precision);
}

}  // namespace tlvr::optimization_lsq
