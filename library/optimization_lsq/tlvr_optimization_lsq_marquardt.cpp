// Marquardt curve fitting: cycles on scaled normal equations with a damping
// lambda raised on every rejected trial, divergence control by box
// constraints, and the listing of every cycle.
#include <algorithm>  // max, min
#include <cmath>      // abs, sqrt, lround

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq_internal.h"

namespace tlvr::optimization_lsq {

namespace {

using fortran_io::fmt;
using fortran_io::write_formatted;
using math_general::Matrix;

constexpr const char* dash_line = " -------------------------------------------------";
constexpr const char* converged_text = " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
constexpr const char* converged_at_limit_text =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";

// Trials of one cycle: fewer for large data sets.
int largest_trials(int n) { return n <= 2000 ? 40 : 20; }

// Degrees of freedom of the chi-square: never 0, also when every
// observation is used up by a free parameter.
int degrees_of_freedom(int n, int nf) { return std::max(1, n - nf); }

std::string free_name(int k) {
  return static_cast<std::size_t>(k) <= free_names.size() ? free_names[zero_based(k)] : std::string();
}

void raise_singular(int j) {
  raise_error(lsq_error, lsq_error_message,
              fmt("(A,I5,A,A)", " => Singular matrix!!, problem with parameter no.:", j, " -> ",
                  std::string(text::trimmed(free_name(j)))));
}

// The parameter a failed inversion is blamed on: the first diagonal element
// of the factors below 1.0e-20, otherwise the smallest one in magnitude.
int blamed_parameter(const Matrix<float>& factors, int nf) {
  int smallest = 1;
  for (int j = 1; j <= nf; ++j) {
    if (factors(j, j) < 1.0e-20f) return j;
    if (std::abs(factors(j, j)) < std::abs(factors(smallest, smallest))) smallest = j;
  }
  return smallest;
}

// How a cycle reaches the model: the values and derivatives at the current
// parameters, the values at a trial vector, and what a rejected trial
// undoes.
struct Cycle_Model {
  std::function<void(int i, float& y_calc, std::span<float> derivatives)> at_current;
  std::function<void(std::span<const float> b)> set_trial;
  std::function<void(int i, float& y_calc)> at_trial;
  std::function<void()> after_rejected = [] {};
  Step_Limit limit_step;  // shortens a trial before it is tried
};

// The damped step of the scaled normal equations (alpha, beta, lambda) for
// the free parameters not `held`, those keeping the shifts b - a they have:
// b of the others from a. False (b left as it was) when that system is
// singular.
bool step_around_held(const Matrix<float>& alpha, const std::vector<float>& beta, float flamda,
                      const std::vector<float>& a, const std::vector<char>& held, std::vector<float>& b) {
  const int nf = static_cast<int>(held.size());
  std::vector<int> open;
  for (int j = 1; j <= nf; ++j)
    if (!at1(held, j)) open.push_back(j);
  const int m = static_cast<int>(open.size());
  if (m == 0) return true;
  const auto scale = [&](int j) { return std::sqrt(static_cast<double>(alpha(j, j))); };
  Matrix<float> reduced(m, m);
  for (int p = 1; p <= m; ++p)
    for (int q = 1; q <= m; ++q) {
      const int j = at1(open, p), k = at1(open, q);
      reduced(p, q) = p == q ? 1.0f + flamda : static_cast<float>(alpha(j, k) / (scale(j) * scale(k)));
    }
  if (detail::invert_keeping_factors(reduced)) return false;
  // The right side without what the held shifts already account for.
  std::vector<double> rhs(static_cast<std::size_t>(m));
  for (int p = 1; p <= m; ++p) {
    const int j = at1(open, p);
    double r = at1(beta, j);
    for (int k = 1; k <= nf; ++k)
      if (at1(held, k)) r -= static_cast<double>(alpha(j, k)) * (static_cast<double>(at1(b, k)) - at1(a, k));
    at1(rhs, p) = r / scale(j);
  }
  for (int p = 1; p <= m; ++p) {
    double u = 0.0;
    for (int q = 1; q <= m; ++q) u += static_cast<double>(reduced(p, q)) * at1(rhs, q);
    const int j = at1(open, p);
    at1(b, j) = static_cast<float>(at1(a, j) + u / scale(j));
  }
  return true;
}

// The trial b kept where the model holds: the caller's limit shortens its
// shifts, and the parameters it shortened keep those shifts while the
// others take the step of the system without them, until the limit
// shortens no other (a parameter held on a bound does not drag the others
// along the direction it cannot go).
void limit_trial(const Step_Limit& limit, const Matrix<float>& alpha, const std::vector<float>& beta, float flamda,
                 int nf, const std::vector<float>& a, std::vector<float>& b) {
  const auto cut = [&] {
    limit(std::span<const float>(a.data(), static_cast<std::size_t>(nf)),
          std::span<float>(b.data(), static_cast<std::size_t>(nf)));
  };
  std::vector<char> held(static_cast<std::size_t>(nf), 0);
  for (int round = 1; round <= nf; ++round) {
    const std::vector<float> before = b;
    cut();
    bool more = false;
    for (int j = 1; j <= nf; ++j)
      if (!at1(held, j) && at1(b, j) != at1(before, j)) {
        at1(held, j) = 1;
        more = true;
      }
    if (!more || !step_around_held(alpha, beta, flamda, a, held, b)) return;
  }
  cut();
}

struct Cycle_Outcome {
  int ifail = 0;
  int trials = 0;
  bool accepted = false;
  std::vector<float> last_trial;  // the accepted or last rejected vector; a itself without a step
};

// One Marquardt cycle on n points and nf free parameters (a, sa).
Cycle_Outcome marquardt_cycle(const Cycle_Model& model, std::span<const float> y, std::span<float> w,
                              std::span<float> yc, int n, int nf, int iw, std::vector<float>& a,
                              std::vector<float>& sa, float& flamda, float& chi2) {
  Cycle_Outcome out;
  const int max_trials = largest_trials(n);
  const int dof = degrees_of_freedom(n, nf);
  if (static_cast<int>(a.size()) < nf) a.resize(static_cast<std::size_t>(nf), 0.0f);
  if (static_cast<int>(sa.size()) < nf) sa.resize(static_cast<std::size_t>(nf), 0.0f);

  // Normal equations, point by point: alpha (curvature_matrix, lower
  // triangle) and beta.
  std::vector<float> beta(static_cast<std::size_t>(nf), 0.0f), deriv(static_cast<std::size_t>(nf), 0.0f);
  curvature_matrix = Matrix<float>(nf, nf);
  auto& alpha = curvature_matrix;
  for (int i = 1; i <= n; ++i) {
    std::fill(deriv.begin(), deriv.end(), 0.0f);
    model.at_current(i, yc[zero_based(i)], deriv);
    float& wi = w[zero_based(i)];
    if (iw == 1 && yc[zero_based(i)] != 0.0f) wi = 1.0f / yc[zero_based(i)];
    const float residual = y[zero_based(i)] - yc[zero_based(i)];
    for (int j = 1; j <= nf; ++j) {
      at1(beta, j) += wi * residual * at1(deriv, j);
      for (int k = 1; k <= j; ++k) alpha(j, k) += wi * at1(deriv, j) * at1(deriv, k);
    }
  }
  for (int j = 1; j <= nf; ++j)
    if (alpha(j, j) < 1.0e-30f) {
      raise_singular(j);
      out.ifail = 2;
      return out;
    }
  for (int j = 1; j <= nf; ++j)
    for (int k = 1; k < j; ++k) alpha(k, j) = alpha(j, k);
  const float chi1 = fchisq(dof, n, y, w, yc);

  std::vector<float> b = a;
  int t = 1;
  while (true) {
    correlation_matrix = Matrix<float>(nf, nf);
    for (int j = 1; j <= nf; ++j)
      for (int k = 1; k <= nf; ++k) correlation_matrix(j, k) = alpha(j, k) / std::sqrt(alpha(j, j) * alpha(k, k));
    for (int j = 1; j <= nf; ++j) correlation_matrix(j, j) = 1.0f + flamda;
    if (detail::invert_keeping_factors(correlation_matrix)) {
      raise_singular(blamed_parameter(correlation_matrix, nf));
      out.ifail = 2;
      return out;
    }
    if (flamda < 1.0e-20f) {  // no step: chi-square and sigmas at a
      chi2 = chi1;
      b = a;
      break;
    }
    for (int j = 1; j <= nf; ++j) {
      float sum = 0.0f;
      for (int k = 1; k <= nf; ++k)
        sum += correlation_matrix(j, k) * at1(beta, k) / std::sqrt(alpha(j, j) * alpha(k, k));
      at1(b, j) = at1(a, j) + sum;
    }
    if (model.limit_step) limit_trial(model.limit_step, alpha, beta, flamda, nf, a, b);
    model.set_trial(b);
    for (int i = 1; i <= n; ++i) model.at_trial(i, yc[zero_based(i)]);
    chi2 = fchisq(dof, n, y, w, yc);
    if (t == max_trials || flamda > 1.0e20f) {
      out.ifail = 1;
      break;
    }
    // A trial whose chi-square is not a number (a model undefined at the
    // step) is rejected like one that raises it.
    if (!(chi2 <= chi1)) {
      flamda *= 10.0f;
      ++t;
      model.after_rejected();
      continue;
    }
    out.accepted = true;
    break;
  }
  out.trials = t;
  for (int j = 1; j <= nf; ++j) at1(sa, j) = std::sqrt(std::abs(correlation_matrix(j, j) / alpha(j, j)));
  if (out.accepted) a = b;
  out.last_trial = b;
  flamda /= 10.0f;
  return out;
}

void write_fit_header(int ipr, int icyc, int n, int npvar, float x_first, float x_last) {
  write_formatted(ipr, "(/,A)", dash_line);
  write_formatted(ipr, "(A,I3,A)", " => Marquardt Least Squares Fitting for ", icyc, " cycles");
  write_formatted(ipr, "(A,/)", dash_line);
  write_formatted(ipr, "(A,I6)", " => Number of observations   : ", n);
  write_formatted(ipr, "(A,I6)", " => Number of free parameters: ", npvar);
  write_formatted(ipr, "(A,F12.4,A,F12.4,A)", " => Range of variable X      : (", x_first, ",", x_last, ")");
}

void blank_lines(std::vector<std::string>* lines) {
  if (lines == nullptr) return;
  for (auto& line : *lines) line.assign(line.size(), ' ');
}

// The start of a fit: the free parameters counted into c.npvar and named,
// the module arrays sized to the fit and empty of any earlier one, the header
// on the listing and the line array blanked. Returns the model parameter of
// each free parameter.
std::vector<int> open_fit(const Fit_Parameters_Type& vs, Fit_Controls_Type& c, int ipr, int n, float x_first,
                          float x_last, float& chi2, std::vector<std::string>* lines) {
  c.reached = false;
  chi2 = 0.0f;
  std::vector<int> model_of_free = detail::flagged_parameters(vs);
  const int nf = static_cast<int>(model_of_free.size());
  c.npvar = nf;
  new_values.assign(vs.pv.size(), 0.0f);
  shifts.assign(vs.pv.size(), 0.0f);
  curvature_matrix = Matrix<float>(nf, nf);
  correlation_matrix = Matrix<float>(nf, nf);
  detail::set_free_names(vs, model_of_free);
  write_fit_header(ipr, c.icyc, n, nf, x_first, x_last);
  blank_lines(lines);
  return model_of_free;
}

// The advice after a failed fit and the diagonal of its normal matrix.
void write_divergence_advice(int ipr, int nf) {
  write_formatted(ipr, "(A)", "    If Chi2 is reasonably low, you may have reached the minimum");
  write_formatted(ipr, "(A)", "    within the precision of the machine.                       ");
  write_formatted(ipr, "(A)", "    Otherwise, look at the output file to search for the reason ");
  write_formatted(ipr, "(A,/)", "    of anomalous behaviour and try to start from new parameters");
  write_formatted(ipr, "(/,A,/)", " =>  Diagonal elements of LSQ-matrix before inversion");
  for (int k = 1; k <= std::min({nf, curvature_matrix.rows, curvature_matrix.cols}); ++k)
    write_formatted(ipr, "(A,I3,A,I3,A,F16.6)", "    " + detail::padded_name(free_name(k)) + "  (", k, ",", k, ")",
                    curvature_matrix(k, k));
}

// Relative change of chi-square in percent.
float percent_change(float chi2, float chiold) { return std::abs(chi2 - chiold) * 100.0f / chi2; }

// Puts back the free parameters whose value moved more than `percent` from
// its value before the cycle; `moved(k)` is the value after the cycle and
// `put_back(k, i, p0)` restores it. Tells whether any was.
bool restore_diverging(const Fit_Controls_Type& c, const Fit_Parameters_Type& vs,
                       const std::vector<int>& model_of_free, const std::function<float(int)>& moved,
                       const std::function<void(int, int, float)>& put_back) {
  const float limit = c.percent / 100.0f;
  bool any = false;
  for (int k = 1; k <= static_cast<int>(model_of_free.size()); ++k) {
    const int i = at1(model_of_free, k);
    const float p0 = at1(vs.pv, i);
    if (!(std::abs(p0) > 1.0e-7f && std::abs(moved(k) - p0) / std::abs(p0) > limit)) continue;
    any = true;
    put_back(k, i, p0);
    at1(new_values, i) = p0;
    at1(shifts, i) = 0.0f;
    if (static_cast<std::size_t>(k) <= free_names.size()) at1(free_names, k) = detail::restored_name(at1(free_names, k));
  }
  return any;
}

void write_restored_notice(int ipr, float percent) {
  write_formatted(ipr, "(/,A,/,A,I2,A)", " => Some parameters have been restored to their initial value ",
                  "    because of local divergence (change > ", static_cast<int>(std::lround(percent)), "%)");
  write_formatted(ipr, "(A,/)", "    Look at the above list for parameters having a '*'");
}

std::string cycle_summary(int cycle, float chi2, float flamda, int trials) {
  return fmt("(A,I5,A,F14.6,A,F14.6,A,I3)", " => Cycle No.:", cycle, "  Chi2 =", chi2, "  Marquardt-Lambda: ", flamda,
             "  Ntrials: ", trials);
}

std::string ifail_summary(int ifail) {
  return fmt("(A,I3,A)", " => IFAIL /= 0 : ", ifail, " " + std::string(text::trimmed(lsq_error_message)));
}

// The end of a cycle that did not converge: the box constraint (`moved`
// and `put_back` as restore_diverging takes them), the summary line, the
// cycle table, and the new values as the start of the next cycle.
void close_cycle(int cycle, float chi2, float flamda, int trials, const Fit_Controls_Type& c, Fit_Parameters_Type& vs,
                 const std::vector<int>& model_of_free, const std::function<float(int)>& moved,
                 const std::function<void(int, int, float)>& put_back, int ipr, std::vector<std::string>* lines,
                 int& written) {
  if (c.constr && restore_diverging(c, vs, model_of_free, moved, put_back)) write_restored_notice(ipr, c.percent);
  detail::write_summary(lines, written, cycle_summary(cycle, chi2, flamda, trials));
  if (c.icyc <= 50) output_cyc(cycle, ipr, chi2, vs);
  const int np = detail::model_parameter_count(vs);
  for (int i = 1; i <= np; ++i) at1(vs.pv, i) = at1(new_values, i);
}

// The summary of a failed cycle. True when the failure counts as
// convergence: the lambda search ran out while chi-square changed by at
// most 1.0e-5 of its value; both texts are then written.
bool failure_converged(int ifail, float chi2, float chiold, int ipr, std::vector<std::string>* lines, int& written) {
  if (lines != nullptr || ifail != 1) detail::write_summary(lines, written, ifail_summary(ifail));
  if (!(ifail == 1 && percent_change(chi2, chiold) <= 0.001f)) return false;
  detail::write_summary(lines, written, converged_at_limit_text);
  write_formatted(ipr, "(/,A,/)", converged_at_limit_text);
  return true;
}

// The convergence test after a successful cycle, with its texts.
bool cycle_converged(float chi2, float chiold, int ipr, std::vector<std::string>* lines, int& written) {
  if (!(percent_change(chi2, chiold) < 1.0e-4f)) return false;
  detail::write_summary(lines, written, converged_text);
  write_formatted(ipr, "(/,A,/)", converged_text);
  return true;
}

// The number of observations the arrays can hold.
int observations_held(int n, std::size_t x, std::size_t y, std::size_t w) {
  return std::max(0, std::min({n, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w)}));
}

// What the cycle loop of a fit asks of its form: one cycle, the listing of a
// failure that is not convergence, the record update after a successful
// cycle, and the value of free parameter k after it and how to put it back.
struct Fit_Cycles {
  std::function<void(float& flamda, int& ifail, int& trials)> cycle;
  std::function<void(int cycle, int trials, float flamda)> diverged;
  std::function<void()> accepted = [] {};
  std::function<float(int)> moved;
  std::function<void(int, int, float)> put_back = [](int, int, float) {};
};

// Cycles from lambda and chi-square as they stand until convergence, a
// failure or c.icyc cycles; c.reached tells which.
void run_cycles(const Fit_Cycles& steps, Fit_Controls_Type& c, Fit_Parameters_Type& vs,
                const std::vector<int>& model_of_free, int ipr, std::vector<std::string>* lines, int& written,
                float& chi2, float& flamda) {
  float chiold = 1.0e30f;
  for (int cycle = 1; cycle <= c.icyc; ++cycle) {
    int ifail = 0, trials = 0;
    steps.cycle(flamda, ifail, trials);
    if (ifail != 0) {
      c.reached = failure_converged(ifail, chi2, chiold, ipr, lines, written);
      if (!c.reached) {
        steps.diverged(cycle, trials, flamda);
        write_divergence_advice(ipr, c.npvar);
      }
      return;
    }
    if (cycle_converged(chi2, chiold, ipr, lines, written)) {
      c.reached = true;
      return;
    }
    chiold = chi2;
    c.reached = false;
    steps.accepted();
    close_cycle(cycle, chi2, flamda, trials, c, vs, model_of_free, steps.moved, steps.put_back, ipr, lines, written);
  }
}

// The record after a cycle of marquardt_fit_v1 (a and sa of the free
// parameters): fixed parameters keep their values with no sigma; with
// `final` the values become the refined ones and the names lose their marks.
void record_cycle_values(Fit_Parameters_Type& vs, const std::vector<int>& model_of_free, const std::vector<float>& a,
                         const std::vector<float>& sa, bool final) {
  const int np = detail::model_parameter_count(vs);
  for (int i = 1; i <= np; ++i) {
    at1(vs.spv, i) = 0.0f;
    at1(shifts, i) = 0.0f;
    at1(new_values, i) = at1(vs.pv, i);
  }
  for (int k = 1; k <= static_cast<int>(model_of_free.size()); ++k) {
    const int i = at1(model_of_free, k);
    at1(new_values, i) = at1(a, k);
    at1(vs.spv, i) = at1(sa, k);
    at1(shifts, i) = at1(a, k) - at1(vs.pv, i);
    if (final) {
      at1(free_names, k) = detail::padded_name(at1(vs.nampar, i));
      at1(vs.pv, i) = at1(a, k);
    }
  }
}

}  // namespace

void limit_shifts(std::span<const Bounded_Combination> kept, std::span<const float> a, std::span<float> b) {
  const std::size_t nf = std::min(a.size(), b.size());
  // The fraction of its shift each free parameter keeps.
  std::vector<double> fraction(nf, 1.0);
  const auto value = [&](const Bounded_Combination& c, bool trial) {
    double v = c.offset;
    for (const auto& [k, factor] : c.terms) {
      if (k < 1 || static_cast<std::size_t>(k) > nf) continue;
      const std::size_t j = zero_based(k);
      const double shift = trial && fraction[j] > 0.0 ? fraction[j] * (static_cast<double>(b[j]) - a[j]) : 0.0;
      v += static_cast<double>(factor) * (a[j] + shift);
    }
    return v;
  };
  // Cutting the shifts of one combination can move another that shares a
  // term outward: passes until none leaves its bounds. After the first ones
  // a combination still out loses its shifts whole, which ends the passes
  // (each such pass sets one fraction more to 0; with all of its own at 0 a
  // combination is where it starts).
  constexpr int passes = 20;
  for (int pass = 1;; ++pass) {
    bool cut = false;
    for (const Bounded_Combination& c : kept) {
      const double v0 = value(c, false), v1 = value(c, true);
      if (!std::isfinite(v0)) continue;  // a start with no value: nothing to keep it near
      const double low = std::min(static_cast<double>(c.lo), v0), high = std::max(static_cast<double>(c.hi), v0);
      // A value on its bound within the rounding of the sums is on it.
      const auto slack = [](double bound) { return 1.0e-12 * (1.0 + std::fabs(bound)); };
      double t = 1.0;
      if (!std::isfinite(v1))
        t = 0.0;
      else if (v1 < low - slack(low))
        t = (low - v0) / (v1 - v0);
      else if (v1 > high + slack(high))
        t = (high - v0) / (v1 - v0);
      if (t >= 1.0) continue;
      if (pass > passes) t = 0.0;
      cut = true;
      for (const auto& [k, factor] : c.terms)
        if (k >= 1 && static_cast<std::size_t>(k) <= nf && factor != 0.0f) fraction[zero_based(k)] *= std::max(t, 0.0);
    }
    if (!cut) break;
  }
  for (std::size_t j = 0; j < nf; ++j) {
    if (fraction[j] >= 1.0) continue;
    b[j] = fraction[j] > 0.0 ? static_cast<float>(a[j] + fraction[j] * (static_cast<double>(b[j]) - a[j])) : a[j];
  }
}

float fchisq(int f, int n, std::span<const float> y, std::span<const float> w, std::span<const float> yfit) {
  const int points = std::min({n, static_cast<int>(y.size()), static_cast<int>(w.size()), static_cast<int>(yfit.size())});
  if (points <= 0) return 0.0f;
  float sum = 0.0f;
  for (std::size_t i = 0; i < static_cast<std::size_t>(points); ++i) {
    const float d = y[i] - yfit[i];
    sum += w[i] * (d * d);
  }
  return sum / static_cast<float>(f);
}

void curfit_v1(const Curve_Model& model, std::span<const float> x, std::span<const float> y, std::span<float> w,
               int n, const Fit_Controls_Type& c, std::vector<float>& a, std::vector<float>& sa, float& flamda,
               std::span<float> yc, float& chi2, int& ifail, int& trials, const Step_Limit& limit) {
  n = std::max(0, std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size()), static_cast<int>(w.size()),
                            static_cast<int>(yc.size())}));
  const int nf = std::max(0, c.npvar);
  std::span<const float> trial;
  Cycle_Model access;
  access.at_current = [&](int i, float& value, std::span<float> d) {
    model(i, x[zero_based(i)], value, std::span<const float>(a.data(), static_cast<std::size_t>(nf)), d);
  };
  access.set_trial = [&](std::span<const float> b) { trial = b; };
  access.at_trial = [&](int i, float& value) { model(i, x[zero_based(i)], value, trial, std::nullopt); };
  access.limit_step = limit;
  if (static_cast<int>(a.size()) < nf) a.resize(static_cast<std::size_t>(nf), 0.0f);
  const Cycle_Outcome out = marquardt_cycle(access, y, w, yc, n, nf, c.iw, a, sa, flamda, chi2);
  ifail = out.ifail;
  trials = out.trials;
}

void curfit_v2(const Curve_Model_Record& model, Fit_Data_Type& d, const Fit_Controls_Type& c,
               Fit_Parameters_Type& vs, float& flamda, float& chi2, int& ifail, int& trials) {
  const int n = observations_held(d.n_observations, d.x.size(), d.y.size(), d.weight.size());
  if (static_cast<int>(d.y_calc.size()) < n) d.y_calc.resize(static_cast<std::size_t>(n), 0.0f);
  const std::vector<int> model_of_free = detail::flagged_parameters(vs);
  const int nf = static_cast<int>(model_of_free.size());
  if (new_values.size() < vs.pv.size()) new_values.resize(vs.pv.size(), 0.0f);
  if (shifts.size() < vs.pv.size()) shifts.resize(vs.pv.size(), 0.0f);

  Fit_Parameters_Type work = vs;
  std::vector<float> a(static_cast<std::size_t>(nf)), sa(static_cast<std::size_t>(nf));
  for (int k = 1; k <= nf; ++k) at1(a, k) = at1(vs.pv, at1(model_of_free, k));
  Cycle_Model access;
  access.at_current = [&](int i, float& value, std::span<float> der) {
    model(i, at1(d.x, i), value, work, true);
    for (int k = 1; k <= nf; ++k) der[zero_based(k)] = at1(work.dpv, at1(model_of_free, k));
  };
  access.set_trial = [&](std::span<const float> b) {
    for (int k = 1; k <= nf; ++k) at1(work.pv, at1(model_of_free, k)) = b[zero_based(k)];
  };
  access.at_trial = [&](int i, float& value) { model(i, at1(d.x, i), value, work, std::nullopt); };
  access.after_rejected = [&] { work = vs; };
  const Cycle_Outcome out =
      marquardt_cycle(access, d.y, d.weight, std::span<float>(d.y_calc.data(), static_cast<std::size_t>(n)), n, nf,
                      c.iw, a, sa, flamda, chi2);
  ifail = out.ifail;
  trials = out.trials;
  if (ifail == 2) return;

  const std::vector<bool> flagged = [&] {
    std::vector<bool> f(vs.pv.size(), false);
    for (const int i : model_of_free) f[zero_based(i)] = true;
    return f;
  }();
  const int np = detail::model_parameter_count(vs);
  for (int i = 1; i <= np; ++i) {
    if (flagged[zero_based(i)]) continue;
    at1(new_values, i) = at1(vs.pv, i);
    at1(shifts, i) = 0.0f;
    at1(vs.spv, i) = 0.0f;
  }
  for (int k = 1; k <= nf; ++k) {
    const int i = at1(model_of_free, k);
    at1(new_values, i) = at1(out.last_trial, k);
    at1(shifts, i) = at1(new_values, i) - at1(vs.pv, i);
    if (out.accepted) at1(vs.spv, i) = at1(sa, k);
  }
}

void marquardt_fit_v1(const Curve_Model& model, std::span<const float> x, std::span<const float> y,
                      std::vector<float>& w, std::vector<float>& yc, int n, Fit_Controls_Type& c,
                      Fit_Parameters_Type& vs, int ipr, float& chi2, std::vector<std::string>* lines,
                      const Step_Limit& limit) {
  n = observations_held(n, x.size(), y.size(), w.size());
  if (static_cast<int>(yc.size()) < n) yc.resize(static_cast<std::size_t>(n), 0.0f);
  int written = 0;
  const std::vector<int> model_of_free =
      open_fit(vs, c, ipr, n, n > 0 ? x[0] : 0.0f, n > 0 ? x[zero_based(n)] : 0.0f, chi2, lines);
  const int nf = c.npvar;
  std::vector<float> a(static_cast<std::size_t>(nf)), sa(static_cast<std::size_t>(nf));
  const std::span<float> ws(w.data(), static_cast<std::size_t>(n));
  const std::span<float> ycs(yc.data(), static_cast<std::size_t>(n));

  Fit_Cycles steps;
  steps.cycle = [&](float& flamda, int& ifail, int& trials) {
    for (int k = 1; k <= nf; ++k) at1(a, k) = at1(vs.pv, at1(model_of_free, k));
    curfit_v1(model, x, y, ws, n, c, a, sa, flamda, ycs, chi2, ifail, trials, limit);
  };
  steps.diverged = [&](int, int, float) {
    detail::write_summary(lines, written,
                          " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    write_formatted(ipr, "(/,A)", " => Marquardt convergence not reached (F-lambda increased too much).");
  };
  steps.accepted = [&] { record_cycle_values(vs, model_of_free, a, sa, false); };
  steps.moved = [&](int k) { return at1(a, k); };
  steps.put_back = [&](int k, int, float p0) { at1(a, k) = p0; };
  float flamda = 0.001f;
  run_cycles(steps, c, vs, model_of_free, ipr, lines, written, chi2, flamda);

  if (c.reached) {
    // A last pass without a step: normal matrix, chi-square and standard
    // deviations at the converged values.
    flamda = 0.0f;
    int ifail = 0, trials = 0;
    curfit_v1(model, x, y, ws, n, c, a, sa, flamda, ycs, chi2, ifail, trials);
    record_cycle_values(vs, model_of_free, a, sa, true);
  }
  info_lsq_output(chi2, flamda, n, x, y, ycs, ws, ipr, c, vs);
}

void marquardt_fit_v2(const Curve_Model_Record& model, Fit_Data_Type& d, Fit_Controls_Type& c,
                      Fit_Parameters_Type& vs, int ipr, float& chi2, std::vector<std::string>* lines) {
  const int n = observations_held(d.n_observations, d.x.size(), d.y.size(), d.weight.size());
  if (static_cast<int>(d.y_calc.size()) < n) d.y_calc.resize(static_cast<std::size_t>(n), 0.0f);
  int written = 0;
  const std::vector<int> model_of_free =
      open_fit(vs, c, ipr, n, n > 0 ? d.x[0] : 0.0f, n > 0 ? at1(d.x, n) : 0.0f, chi2, lines);
  const int nf = c.npvar;

  Fit_Cycles steps;
  steps.cycle = [&](float& flamda, int& ifail, int& trials) {
    curfit_v2(model, d, c, vs, flamda, chi2, ifail, trials);
  };
  steps.diverged = [&](int cycle, int trials, float flamda) {
    // Chi-square of the values the failed cycle started from.
    for (int i = 1; i <= n; ++i) model(i, at1(d.x, i), at1(d.y_calc, i), vs, std::nullopt);
    chi2 = fchisq(degrees_of_freedom(n, nf), n, d.y, d.weight, d.y_calc);
    const std::string last =
        fmt("(A,I5,A,F14.6,A,F14.6,A,I3)", " => Marquardt convergence not reached! Cycle No.:", cycle,
            "  Last Chi2 =", chi2, "  Marquardt-Lambda: ", flamda, "  Ntrials: ", trials);
    detail::write_summary(lines, written, last);
    write_formatted(ipr, "(/,A)", last);
  };
  steps.moved = [&](int k) { return at1(new_values, at1(model_of_free, k)); };
  float flamda = 0.001f;
  run_cycles(steps, c, vs, model_of_free, ipr, lines, written, chi2, flamda);

  if (c.reached) {
    flamda = 0.0f;
    int ifail = 0, trials = 0;
    curfit_v2(model, d, c, vs, flamda, chi2, ifail, trials);
  }
  info_lsq_output(chi2, flamda, n, d.x, d.y, d.y_calc, d.weight, ipr, c, vs);
}

}  // namespace tlvr::optimization_lsq
