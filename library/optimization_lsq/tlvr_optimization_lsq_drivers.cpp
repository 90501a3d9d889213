// The Levenberg-Marquardt drivers: a caller's model fitted through the core,
// with chi-square, standard deviations from the final factor R, the
// write-back into the caller's parameters and the outcome text.
#include <algorithm>  // max, min
#include <cmath>      // abs, sqrt

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq_internal.h"

namespace tlvr::optimization_lsq {

namespace {

using fortran_io::fmt;
using fortran_io::write_formatted;
using math_general::Matrix;

enum class Driver { der, derv, dif };

// Above this residual norm the drivers report the norm itself as chi2, which
// keeps the figure printable in the outcome text.
constexpr float chi2_norm_limit = 1.0e5f;

float reported_chi2(int m, int n, std::span<const float> residuals) {
  const float fnorm = math_general::euclidean_norm(m, residuals);
  if (fnorm >= chi2_norm_limit) return fnorm;
  return fnorm * fnorm / static_cast<float>(std::max(1, m - n));
}

// Steps common to every driver's entry: the outcome is reset, and improper
// input is named in the outcome text.
bool proper_input(int m, Fit_Controls_Type& c, float& chi2, std::string& outcome) {
  c.reached = false;
  chi2 = 1.0e35f;
  outcome.clear();
  const int n = c.npvar;
  if (n < 1 || m < n || c.tol < 0.0f) {
    outcome = fmt("(A,2I5,F10.7)", "Improper input parameters in LM-optimization (n,m,tol):", n, m, c.tol);
    return false;
  }
  return true;
}

// The free vector of a record: x(k) and the model parameter behind it (0
// when no model parameter carries that code), as the two code modes read it.
struct Free_Mapping {
  std::vector<float> x;
  std::vector<float> x0;
  std::vector<float> pv0;
  std::vector<int> model_of_free;
};

Free_Mapping map_free_parameters(const Fit_Parameters_Type& vs, int n) {
  Free_Mapping f;
  const int np = detail::model_parameter_count(vs);
  f.model_of_free.assign(static_cast<std::size_t>(n), 0);
  if (vs.code_comp) {
    // Code k ties model parameters to free parameter k; the first one gives
    // its starting value and name.
    for (int i = np; i >= 1; --i) {
      const int k = at1(vs.code, i);
      if (k >= 1 && k <= n) at1(f.model_of_free, k) = i;
    }
  } else {
    const std::vector<int> flagged = detail::flagged_parameters(vs);
    for (std::size_t k = 0; k < flagged.size() && k < f.model_of_free.size(); ++k) f.model_of_free[k] = flagged[k];
  }
  f.x.assign(static_cast<std::size_t>(n), 0.0f);
  for (int k = 1; k <= n; ++k)
    if (const int i = at1(f.model_of_free, k); i > 0) at1(f.x, k) = at1(vs.pv, i);
  f.x0 = f.x;
  f.pv0.assign(vs.pv.begin(), vs.pv.begin() + np);
  return f;
}

void write_back(Fit_Parameters_Type& vs, const Free_Mapping& f, const std::vector<float>& s) {
  const int np = detail::model_parameter_count(vs);
  const int n = static_cast<int>(f.x.size());
  if (vs.code_comp) {
    for (int i = 1; i <= np; ++i) {
      const int k = at1(vs.code, i);
      at1(vs.spv, i) = 0.0f;
      if (k < 1 || k > n) continue;
      at1(vs.pv, i) = at1(f.pv0, i) + at1(vs.mul, i) * (at1(f.x, k) - at1(f.x0, k));
      at1(vs.spv, i) = at1(s, k) * at1(vs.mul, i);
    }
    return;
  }
  for (int i = 1; i <= np; ++i) at1(vs.spv, i) = 0.0f;
  for (int k = 1; k <= n; ++k) {
    const int i = at1(f.model_of_free, k);
    if (i == 0) continue;
    at1(vs.pv, i) = at1(f.x, k);
    at1(vs.spv, i) = at1(s, k);
  }
}

// The first diagnostic block of lm_dif, before the inversion.
void list_factor_and_curvature(int unit, int n, const Column_Matrix<float>& fjac) {
  write_formatted(unit, "(A,I5,A,/)", "  Output pseudo-Jacobian for ", n, " free parameters");
  std::vector<float> row(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) at1(row, j) = fjac(i, j);
    write_formatted(unit, "(100G10.3)", row);
  }
  write_formatted(unit, "(/,A,I5,A,/)", "  Diagonal of the calculated Curvature matrix for ", n, " free parameters");
  for (int j = 1; j <= n; ++j) at1(row, j) = curvature_matrix(j, j);
  write_formatted(unit, "(100G10.3)", row);
  const auto [lowest, highest] = std::minmax_element(correlation_matrix.data.begin(), correlation_matrix.data.end());
  write_formatted(unit, "(A,G14.4)", "  Maxvalue of Correl before inversion: ", *highest);
  write_formatted(unit, "(A,G14.4)", "  Minvalue of Correl before inversion: ", *lowest);
}

// The second diagnostic block of lm_dif, after the inversion.
void list_inverse_and_variances(int unit, int n) {
  std::vector<float> row(static_cast<std::size_t>(n));
  write_formatted(unit, "(/,A,I5,A,/)", "  Diagonal of the Inverse Correlation matrix for ", n, " free parameters");
  for (int j = 1; j <= n; ++j) at1(row, j) = correlation_matrix(j, j);
  write_formatted(unit, "(100G10.3)", row);
  write_formatted(unit, "(/,A,I5,A,/)", "  Variances for ", n, " free parameters");
  for (int j = 1; j <= n; ++j) at1(row, j) = correlation_matrix(j, j) / curvature_matrix(j, j);
  write_formatted(unit, "(100G10.3)", row);
}

// Curvature matrix P R^T R P^T of the last Jacobian, its normalised inverse
// and the standard deviations s of the free parameters. The outcome text is
// changed only when lm_der or lm_derv meets a singular matrix.
void covariance_step(Driver kind, int n, const Column_Matrix<float>& fjac, std::span<const int> perm,
                     std::vector<float>& s, std::string& outcome, std::optional<int> diagnostic_unit) {
  const Matrix<float> r = math_general::upper_triangular_r(fjac, n);
  curvature_matrix = Matrix<float>(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      float sum = 0.0f;
      for (int k = 1; k <= std::min(i, j); ++k) sum += r(k, i) * r(k, j);
      curvature_matrix(perm[zero_based(i)], perm[zero_based(j)]) = sum;
    }

  std::vector<float> d(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) at1(d, i) = curvature_matrix(i, i) > 0.0f ? curvature_matrix(i, i) : 1.0f;
  correlation_matrix = Matrix<float>(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) correlation_matrix(i, j) = curvature_matrix(i, j) / std::sqrt(at1(d, i) * at1(d, j));
  const float diagonal = kind == Driver::dif ? 1.0001f : 1.00001f;
  for (int i = 1; i <= n; ++i) correlation_matrix(i, i) = diagonal;

  if (diagnostic_unit) list_factor_and_curvature(*diagnostic_unit, n, fjac);
  const bool singular = detail::invert_keeping_factors(correlation_matrix);

  s.assign(static_cast<std::size_t>(n), 0.0f);
  if (!singular) {
    for (int k = 1; k <= n; ++k) at1(s, k) = std::sqrt(std::abs(correlation_matrix(k, k) / at1(d, k)));
  } else if (kind == Driver::dif) {
    for (int k = 1; k <= n; ++k)
      at1(s, k) = curvature_matrix(k, k) > 0.0f
                      ? std::sqrt(std::abs(correlation_matrix(k, k) / curvature_matrix(k, k)))
                      : 99999.9f;
    raise_error(lsq_error, lsq_error_message,
                " => Singular Matrix at the end of LM_Der for calculating std deviations ... "
                "provided sigmas are dubious!");
  } else {
    for (int k = 1; k <= n; ++k)
      if (correlation_matrix(k, k) <= 0.0f) {
        outcome = fmt("(A,I3)", "Final Singular Matrix!, problem with parameter #", k);
        break;
      }
    raise_error(lsq_error, lsq_error_message,
                " Singular Matrix at the end of LM_Der for calculating std deviations ...");
  }
  if (diagnostic_unit) list_inverse_and_variances(*diagnostic_unit, n);
}

// The outcome text of a termination code; codes 0 and negative leave it.
void set_outcome(Driver kind, int info, float chi2_0, const Fit_Controls_Type& c, std::string& outcome,
                 bool& reached) {
  const char* lead = kind == Driver::dif && (info == 3 || info == 4 || info == 8) ? "    " : "     ";
  const std::string reached_text = std::string(lead) + "Convergence reached: ";
  switch (info) {
    case 1:
      outcome = fmt("(A,F12.5,A,E12.5)", "Initial Chi2:", chi2_0,
                    "     Convergence reached: The relative error in the sum of squares is at most ", c.tol);
      break;
    case 2:
      outcome = fmt("(A,F12.5,A,E12.5)", "Initial Chi2:", chi2_0,
                    "     Convergence reached: The relative error between x and the solution is at most ", c.tol);
      break;
    case 3:
      outcome = fmt("(A,F12.5,A,E12.5)", "Initial Chi2:", chi2_0,
                    reached_text +
                        "The relative error in the sum of squares and the difference between x and the "
                        "solution are both at most ",
                    c.tol);
      break;
    case 4:
    case 8:
      outcome = fmt("(A,F12.5,A)", "Initial Chi2:", chi2_0,
                    reached_text +
                        "Residuals vector is orthogonal to the columns of the Jacobian to machine precision");
      break;
    case 5:
      outcome = fmt("(A,I6)",
                    "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                    c.icyc);
      break;
    case 6:
      outcome = fmt("(A,E12.5,A)", "Convergence NOT reached: Provided tolerance ", c.tol,
                    " is too small! No further reduction in the sum of squares is possible");
      break;
    case 7:
      outcome = fmt("(A,E12.5,A)", "Convergence NOT reached: Provided tolerance ", c.tol,
                    " is too small! No further improvement in the approximate solution x is possible");
      break;
    default:
      break;
  }
  reached = (info >= 1 && info <= 4) || info == 8;
}

// Steps 4 on of every driver, on the free vector x (refined in place): the
// call limit, chi-square at the start, the core, chi-square at the end, the
// covariance step and the outcome. s receives the standard deviations.
void fit_free_vector(Driver kind, const Residuals_Jacobian_Model<float>* jac_model,
                     const Residuals_Model<float>* res_model, int m, Fit_Controls_Type& c, std::vector<float>& x,
                     float& chi2, std::string& outcome, std::vector<float>& s, std::vector<float>* final_residuals,
                     std::optional<int> diagnostic_unit) {
  const int n = c.npvar;
  if (kind == Driver::derv && c.icyc < 5 * n) c.icyc = 100 * (n + 1);
  if (kind == Driver::dif && c.icyc < 5 * n) c.icyc = 200 * (n + 1);

  std::vector<float> fvec(static_cast<std::size_t>(m));
  Column_Matrix<float> fjac(m, n);
  const std::span<const float> xs(x.data(), static_cast<std::size_t>(n));
  int iflag = 1;
  if (jac_model != nullptr)
    (*jac_model)(m, n, xs, std::span<float>(fvec), fjac, iflag);
  else
    (*res_model)(m, n, xs, std::span<float>(fvec), iflag);
  const float chi2_0 = reported_chi2(m, n, fvec);

  int info = 0, nfev = 0, njev = 0;
  std::vector<int> perm;
  if (jac_model != nullptr)
    lmder(*jac_model, m, n, x, fvec, fjac, c.tol, c.tol, 0.0f, c.icyc, 1, 100.0f, c.nprint, info, nfev, njev, perm);
  else
    lmdif(*res_model, m, n, x, fvec, c.tol, c.tol, 0.0f, c.icyc, 0.0f, 1, 100.0f, c.nprint, info, nfev, fjac, perm);
  chi2 = reported_chi2(m, n, fvec);

  if (info == 0) {
    // The core evaluated nothing (a call limit of 0 or less): there is no R
    // to take standard deviations from, and the reports see no earlier fit.
    s.assign(static_cast<std::size_t>(n), 0.0f);
    curvature_matrix = Matrix<float>(n, n);
    correlation_matrix = Matrix<float>(n, n);
  } else {
    covariance_step(kind, n, fjac, perm, s, outcome, diagnostic_unit);
  }
  set_outcome(kind, info, chi2_0, c, outcome, c.reached);
  if (final_residuals != nullptr && m >= 1) final_residuals->assign(fvec.begin(), fvec.end());
}

}  // namespace

void lm_der(const Residuals_Jacobian_Model<float>& model, int m, Fit_Controls_Type& c, Fit_Parameters_Type& vs,
            float& chi2, bool /*no_effect*/, std::string& outcome, std::vector<float>* final_residuals) {
  if (!proper_input(m, c, chi2, outcome)) return;
  Free_Mapping f = map_free_parameters(vs, c.npvar);
  detail::set_free_names(vs, f.model_of_free);
  std::vector<float> s;
  fit_free_vector(Driver::der, &model, nullptr, m, c, f.x, chi2, outcome, s, final_residuals, std::nullopt);
  write_back(vs, f, s);
}

void lm_derv(const Residuals_Jacobian_Model<float>& model, int m, Fit_Controls_Type& c, std::vector<float>& v,
             std::vector<float>& vs, float& chi2, bool /*no_effect*/, std::string& outcome,
             std::vector<float>* final_residuals) {
  if (!proper_input(m, c, chi2, outcome)) return;
  const auto n = static_cast<std::size_t>(c.npvar);
  if (v.size() < n) v.resize(n, 0.0f);
  std::vector<float> s;
  fit_free_vector(Driver::derv, &model, nullptr, m, c, v, chi2, outcome, s, final_residuals, std::nullopt);
  if (vs.size() < n) vs.resize(n);
  std::fill(vs.begin(), vs.end(), 0.0f);
  std::copy(s.begin(), s.end(), vs.begin());
}

void lm_dif(const Residuals_Model<float>& model, int m, Fit_Controls_Type& c, Fit_Parameters_Type& vs,
            float& chi2, std::string& outcome, std::vector<float>* final_residuals,
            std::optional<int> diagnostic_unit) {
  if (!proper_input(m, c, chi2, outcome)) return;
  Free_Mapping f = map_free_parameters(vs, c.npvar);
  detail::set_free_names(vs, f.model_of_free);
  std::vector<float> s;
  fit_free_vector(Driver::dif, nullptr, &model, m, c, f.x, chi2, outcome, s, final_residuals, diagnostic_unit);
  write_back(vs, f, s);
}

}  // namespace tlvr::optimization_lsq
