// Least squares: a caller's model fitted by Levenberg-Marquardt (analytic or
// forward-difference Jacobian, with a trust region and variable scaling) or
// by Marquardt curve fitting, the records that describe a fit, and the
// listings of its result.
//
// Levels, from the bottom:
//   kernels  qrfac (pivoted Householder QR), qrsolv (damped least squares by
//            Givens rotations), lmpar (the Levenberg-Marquardt parameter of a
//            trust region);
//   core     lmder / lmdif (full controls), lmder1 / lmdif1 (one tolerance),
//            fdjac2 (forward-difference Jacobian);
//   drivers  lm_der, lm_derv, lm_dif: chi-square, standard deviations and an
//            outcome text from the core, reported by info_lsq_lm_vs and
//            info_lsq_lm_v;
//   curves   marquardt_fit_v1 / marquardt_fit_v2 (cycles of curfit_v1 /
//            curfit_v2 with divergence control), reported by output_cyc and
//            info_lsq_output.
// The kernels and the core exist in single precision, which every driver
// uses, and in double precision, the same steps carried out in double.
//
// Matrices of the kernels and the core are Column_Matrix: stored by columns,
// elements numbered (row, column) from 1. A permutation `perm` holds column
// numbers from 1: perm(j) = k means that column j of A P is column k of A.
//
// The model of the core and of the drivers follows the iflag protocol:
//   iflag 1  compute the residuals at x (leave the Jacobian argument alone);
//   iflag 2  with a Jacobian: compute the Jacobian, element (i, j) = d f_i /
//            d x_j, and leave the residuals alone; without one: compute the
//            residuals (an evaluation for the difference Jacobian);
//   iflag 0  print request (only when nprint > 0); nothing to compute.
// The model never changes x; it sets iflag negative to stop the fit, and the
// fit then ends with that value as its termination code.
//
// Module state: the matrices, names and values below describe the last fit
// until the next one starts, and the reports read them; one fit runs at a
// time and a model must not start another. lsq_error and lsq_error_message
// are set on a singular matrix and never cleared by the module: a caller that
// wants a flag per fit clears them itself before the fit.
//       Fit_Controls_Type c;  c.npvar = 2;  c.tol = 1.0e-5f;  c.icyc = 0;
//       Fit_Parameters_Type p;  p.np = 2;  p.code[0] = p.code[1] = 1;
//       float chi2;  std::string text;
//       lm_dif(model, m, c, p, chi2, text);
//       info_lsq_lm_vs(chi2, 6, c, p);        // correlations and final list
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::optimization_lsq {

// ---- Matrices stored by columns ---------------------------------------------

// An m x n matrix numbered (row, column) from 1 and stored by columns: column
// j is the contiguous run of `rows` elements starting at column_data(j).
template <class T>
struct Column_Matrix {
  int rows = 0;
  int cols = 0;
  std::vector<T> data;

  Column_Matrix() = default;
  Column_Matrix(int n_rows, int n_cols, T value = T{})
      : rows(n_rows > 0 ? n_rows : 0),
        cols(n_cols > 0 ? n_cols : 0),
        data(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value) {}

  T& operator()(int i, int j) { return data[offset(i, j)]; }
  const T& operator()(int i, int j) const { return data[offset(i, j)]; }
  // Element (1, j): the column runs on from there for `rows` elements.
  T* column_data(int j) { return data.data() + offset(1, j); }
  const T* column_data(int j) const { return data.data() + offset(1, j); }

 private:
  std::size_t offset(int i, int j) const {
    return zero_based(j) * static_cast<std::size_t>(rows) + zero_based(i);
  }
};

// The matrix adapters of the numerics module, so that its matrix routines
// (upper_triangular_r, for instance) take a Column_Matrix as well.
template <class T>
int rows_of(const Column_Matrix<T>& m) { return m.rows; }
template <class T>
int cols_of(const Column_Matrix<T>& m) { return m.cols; }
template <class T>
const T& element_of(const Column_Matrix<T>& m, int i, int j) { return m(i, j); }
template <class T>
T& element_of(Column_Matrix<T>& m, int i, int j) { return m(i, j); }

// ---- Machine constants of the tests -----------------------------------------

// eps: the spacing of the numbers at 1.0; dwarf: the smallest normal number.
// The double values are the 12-digit decimal forms of 2^-52 and 2^-1022 that
// the method has always carried in double precision: the difference step
// sqrt(eps) depends on them, and with them a double run takes the same path
// as other double implementations of the method.
template <std::floating_point T>
struct Lsq_Machine;
template <>
struct Lsq_Machine<float> {
  static constexpr float eps = 1.1920929e-7f;     // 2^-23
  static constexpr float dwarf = 1.1754944e-38f;  // 2^-126
};
template <>
struct Lsq_Machine<double> {
  static constexpr double eps = 2.22044604926e-16;
  static constexpr double dwarf = 2.22507385852e-308;
};

// ---- Kernels ----------------------------------------------------------------
// Vectors hold at least n elements; the outputs are enlarged to n when
// shorter. Each routine reads only the leading block that m and n describe.

// A P = Q R by Householder reflections, with column pivoting by the largest
// remaining column norm when `pivot` (ties keep the lower column). On return
// the strict upper trapezoid of R stands above the diagonal of the first
// min(m, n) rows of a, r_diag holds the diagonal of R, column j (j <= min(m,
// n)) holds from row j down the Householder vector u_j (H_j = I - u_j u_j^T /
// u_j(j)), and col_norms the norms of the columns of the input A. perm is
// written only when pivoting. A zero column gives r_diag 0 and, pivoting,
// moves to the end.
void qrfac(int m, int n, Column_Matrix<float>& a, bool pivot, std::vector<int>& perm,
           std::vector<float>& r_diag, std::vector<float>& col_norms);
void qrfac(int m, int n, Column_Matrix<double>& a, bool pivot, std::vector<int>& perm,
           std::vector<double>& r_diag, std::vector<double>& col_norms);

// x minimising |A x - b|^2 + |D x|^2, given R and perm of A P = Q R in the
// upper triangle of r, d the diagonal of D and qt_b the first n elements of
// Q^T b. S with P^T (A^T A + D D) P = S^T S: its diagonal goes to s_diag and
// the transpose of its strict upper triangle to the strict lower triangle of
// r, whose upper triangle and diagonal are restored. A singular S gives the
// least-squares solution with the components from the first zero diagonal
// element on set to zero.
void qrsolv(int n, Column_Matrix<float>& r, std::span<const int> perm, std::span<const float> d,
            std::span<const float> qt_b, std::vector<float>& x, std::vector<float>& s_diag);
void qrsolv(int n, Column_Matrix<double>& r, std::span<const int> perm, std::span<const double> d,
            std::span<const double> qt_b, std::vector<double>& x, std::vector<double>& s_diag);

// The Levenberg-Marquardt parameter lm_par (in: a first estimate, 0 or
// more) of the trust radius delta and its step x: lm_par = 0 and the
// Gauss-Newton step when |D x| <= 1.1 delta, otherwise lm_par > 0 with |D x|
// within 10 % of delta, or the last of 10 iterations. scale is the diagonal
// of D (positive). s_diag is written when qrsolv is called (lm_par > 0), and
// so is the strict lower triangle of r.
void lmpar(int n, Column_Matrix<float>& r, std::span<const int> perm, std::span<const float> scale,
           std::span<const float> qt_b, float delta, float& lm_par, std::vector<float>& x,
           std::vector<float>& s_diag);
void lmpar(int n, Column_Matrix<double>& r, std::span<const int> perm, std::span<const double> scale,
           std::span<const double> qt_b, double delta, double& lm_par, std::vector<double>& x,
           std::vector<double>& s_diag);

// ---- Core -------------------------------------------------------------------

// The model with a Jacobian (lmder, lm_der, lm_derv): (m, n, x, residuals,
// jacobian, iflag). x has n elements, residuals m; jacobian is m x n.
template <class T>
using Residuals_Jacobian_Model = std::function<void(int m, int n, std::span<const T> x, std::span<T> residuals,
                                                    Column_Matrix<T>& jacobian, int& iflag)>;
// The model without one (lmdif, fdjac2, lm_dif): (m, n, x, residuals, iflag).
template <class T>
using Residuals_Model =
    std::function<void(int m, int n, std::span<const T> x, std::span<T> residuals, int& iflag)>;

// Termination codes of lmder and lmdif.
//   0  improper input: n <= 0, m < n, a tolerance < 0, max_calls <= 0,
//      step_factor <= 0, scale_mode 2 (caller scale factors: none can be
//      given here), or x shorter than n; nothing is evaluated
//   1  actual and predicted relative reductions of the sum of squares both
//      at most ssq_tol
//   2  relative change of the scaled solution at most x_tol
//   3  1 and 2 both
//   4  residuals orthogonal to the Jacobian columns within grad_tol
//   5  nfev has reached max_calls
//   6  ssq_tol too small: no further reduction of the sum of squares
//   7  x_tol too small: no further improvement of x
//   8  grad_tol too small: orthogonal to machine precision
//   < 0  the iflag with which the model asked to stop
// On return x is the final estimate, residuals f(x) (m elements), and the
// leading n x n upper triangle of jacobian holds R of the last Jacobian with
// perm its column permutation: P^T (J^T J) P = R^T R. nfev counts the
// residual evaluations (iflag 1, and in lmdif the n of each difference
// Jacobian), njev the Jacobians. scale_mode 1 (any value but 2) scales the
// variables by the column norms of the Jacobian; the first step bound is
// step_factor |D x0| (step_factor when that is 0). With nprint > 0 the model
// gets a print request at iterations 1, 1 + nprint, ... and once at the end,
// improper input included.
void lmder(const Residuals_Jacobian_Model<float>& model, int m, int n, std::vector<float>& x,
           std::vector<float>& residuals, Column_Matrix<float>& jacobian, float ssq_tol, float x_tol,
           float grad_tol, int max_calls, int scale_mode, float step_factor, int nprint, int& info, int& nfev,
           int& njev, std::vector<int>& perm);
void lmder(const Residuals_Jacobian_Model<double>& model, int m, int n, std::vector<double>& x,
           std::vector<double>& residuals, Column_Matrix<double>& jacobian, double ssq_tol, double x_tol,
           double grad_tol, int max_calls, int scale_mode, double step_factor, int nprint, int& info,
           int& nfev, int& njev, std::vector<int>& perm);

// As lmder with the forward-difference Jacobian of fdjac2; fn_precision is
// the relative error of the residual values and sets the difference step.
void lmdif(const Residuals_Model<float>& model, int m, int n, std::vector<float>& x,
           std::vector<float>& residuals, float ssq_tol, float x_tol, float grad_tol, int max_calls,
           float fn_precision, int scale_mode, float step_factor, int nprint, int& info, int& nfev,
           Column_Matrix<float>& jacobian, std::vector<int>& perm);
void lmdif(const Residuals_Model<double>& model, int m, int n, std::vector<double>& x,
           std::vector<double>& residuals, double ssq_tol, double x_tol, double grad_tol, int max_calls,
           double fn_precision, int scale_mode, double step_factor, int nprint, int& info, int& nfev,
           Column_Matrix<double>& jacobian, std::vector<int>& perm);

// One tolerance for the sum of squares and for x, no gradient test, 100 (n +
// 1) calls (lmder1) or 200 (n + 1) (lmdif1), step factor 100; code 8 is
// reported as 4. n <= 0, m < n or tol < 0: info 0 and no call of the model.
void lmder1(const Residuals_Jacobian_Model<float>& model, int m, int n, std::vector<float>& x,
            std::vector<float>& residuals, Column_Matrix<float>& jacobian, float tol, int nprint, int& info,
            std::vector<int>& perm);
void lmder1(const Residuals_Jacobian_Model<double>& model, int m, int n, std::vector<double>& x,
            std::vector<double>& residuals, Column_Matrix<double>& jacobian, double tol, int nprint, int& info,
            std::vector<int>& perm);
void lmdif1(const Residuals_Model<float>& model, int m, int n, std::vector<float>& x,
            std::vector<float>& residuals, float tol, int nprint, int& info, std::vector<int>& perm);
void lmdif1(const Residuals_Model<double>& model, int m, int n, std::vector<double>& x,
            std::vector<double>& residuals, double tol, int nprint, int& info, std::vector<int>& perm);

// Forward-difference Jacobian at x, residuals = f(x): column j from one
// evaluation at x + h e_j, h = sqrt(max(fn_precision, eps)) |x(j)| (that
// factor alone when x(j) = 0). x is restored column by column; when the
// model sets iflag negative the routine returns at once, x(j) displaced.
void fdjac2(const Residuals_Model<float>& model, int m, int n, std::vector<float>& x,
            std::span<const float> residuals, Column_Matrix<float>& jacobian, int& iflag, float fn_precision);
void fdjac2(const Residuals_Model<double>& model, int m, int n, std::vector<double>& x,
            std::span<const double> residuals, Column_Matrix<double>& jacobian, int& iflag,
            double fn_precision);

// ---- Records of a fit -------------------------------------------------------

// Room of the records: model parameters and free parameters.
inline constexpr int max_fit_parameters = 3000;
// Width of the parameter names.
inline constexpr std::size_t parameter_name_width = 40;

// How to fit, and whether the fit converged.
struct Fit_Controls_Type {
  bool constr = false;   // Marquardt: put back parameters that moved more than percent
  bool reached = false;  // out: the fit converged
  int corrmax = 50;      // reports list correlations above this, in percent
  int nfev = 0;          // not used by the module
  int njev = 0;          // not used by the module
  int icyc = 0;          // Marquardt: cycles; LM drivers: largest number of residual evaluations
  int npvar = 0;         // free parameters (counted by the Marquardt fits)
  int iw = 0;            // 1: Marquardt weights become 1 / calculated value
  int nprint = 0;        // print interval of the LM core
  float tol = 0.0f;      // LM tolerance on the sum of squares and on the parameters
  float percent = 0.0f;  // box-constraint threshold, percent of the starting value
};

// The parameters of a caller's model; arrays of max_fit_parameters elements,
// element i - 1 for model parameter i.
struct Fit_Parameters_Type {
  int np = 0;              // model parameters
  bool code_comp = false;  // lm_der / lm_dif: codes number free parameters, with multipliers
  int code_max = 0;        // not used by the module
  std::vector<float> mul = std::vector<float>(max_fit_parameters, 0.0f);  // shift factor of a tied parameter
  std::vector<float> pv = std::vector<float>(max_fit_parameters, 0.0f);   // in: start; out: refined
  std::vector<float> spv = std::vector<float>(max_fit_parameters, 0.0f);  // out: standard deviations
  std::vector<float> dpv = std::vector<float>(max_fit_parameters, 0.0f);  // marquardt_fit_v2 derivatives
  std::vector<std::int16_t> code = std::vector<std::int16_t>(max_fit_parameters, 0);  // 0: fixed
  std::vector<std::string> nampar = std::vector<std::string>(max_fit_parameters);       // names
};

// Observations of marquardt_fit_v2; each array holds n_observations values.
struct Fit_Data_Type {
  int n_observations = 0;
  int unused = 0;  // not read by the module
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> weight;  // usually 1 / variance of y
  std::vector<float> y_calc;  // written by the model
};

// ---- Module state -----------------------------------------------------------

inline bool lsq_error = false;
inline std::string lsq_error_message;  // at most 150 characters
// After a fit, npvar x npvar: the curvature matrix of the free parameters,
// and the inverse of its normalised form (its LU factors when the inversion
// failed), which the reports turn into correlations in place.
inline math_general::Matrix<float> curvature_matrix;
inline math_general::Matrix<float> correlation_matrix;
// Name of each free parameter (element k - 1 for free parameter k); "-*" is
// appended to the name of a parameter put back by a box constraint.
inline std::vector<std::string> free_names;
// Per model parameter: the value after the last Marquardt cycle and the
// change it made (0 for a fixed or restored parameter).
inline std::vector<float> new_values;
inline std::vector<float> shifts;

// Puts back every free parameter whose relative change from its starting
// value vs.pv exceeds c.percent (starting values within 1.0e-7 of 0 are never
// constrained): values(j) = start, sigmas(j) = 0, "-*" appended to its free
// name, new_values(i) = start and shifts(i) = 0. restored tells whether any
// was. values and sigmas are numbered by free parameter.
void box_constraints(std::vector<float>& values, std::vector<float>& sigmas, bool& restored,
                     const Fit_Controls_Type& c, const Fit_Parameters_Type& vs);

// ---- Levenberg-Marquardt drivers --------------------------------------------
// m residuals, n = c.npvar free parameters. The outcome text says how the fit
// ended (blank when the model stopped it); c.reached tells convergence. chi2
// = (sum of squared residuals) / max(1, m - n), or the residual norm itself
// when that is 1.0e5 or more (kept printable in the outcome text's field).
// n < 1, m < n or tol < 0: the improper-input text, chi2 1.0e35, nothing
// else changed. Standard deviations are sqrt(|diagonal of the inverse| /
// curvature diagonal) of the normalised curvature matrix J^T J, not scaled by
// chi2. A singular matrix sets lsq_error and its message. When given,
// final_residuals receives the m residuals at the refined parameters.

// Analytic Jacobian, parameters in a Fit_Parameters_Type. c.icyc is the call
// limit as it stands; with 0 or less the core evaluates nothing, and the
// standard deviations and module matrices are cleared.
void lm_der(const Residuals_Jacobian_Model<float>& model, int m, Fit_Controls_Type& c,
            Fit_Parameters_Type& vs, float& chi2, bool no_effect, std::string& outcome,
            std::vector<float>* final_residuals = nullptr);

// Analytic Jacobian on a plain vector of free-parameter values (refined in
// place) and their standard deviations. A c.icyc below 5 n becomes
// 100 (n + 1) and is written back.
void lm_derv(const Residuals_Jacobian_Model<float>& model, int m, Fit_Controls_Type& c, std::vector<float>& v,
             std::vector<float>& vs, float& chi2, bool no_effect, std::string& outcome,
             std::vector<float>* final_residuals = nullptr);

// Forward-difference Jacobian, parameters in a Fit_Parameters_Type. A c.icyc
// below 5 n becomes 200 (n + 1) and is written back. With diagnostic_unit,
// the Jacobian factor, the curvature diagonal and the inverse diagonal and
// variances are listed on that unit.
void lm_dif(const Residuals_Model<float>& model, int m, Fit_Controls_Type& c, Fit_Parameters_Type& vs,
            float& chi2, std::string& outcome, std::vector<float>* final_residuals = nullptr,
            std::optional<int> diagnostic_unit = std::nullopt);

// ---- Levenberg-Marquardt reports --------------------------------------------
// The pairs of free parameters correlated above c.corrmax percent, the final
// list of values and standard deviations, and chi2, on an open unit. The
// npvar block of correlation_matrix becomes the correlations in percent; a
// second report on the same fit prints the same lines. A free parameter with
// a zero curvature diagonal has no correlations and none of its pairs is
// listed.

// After lm_der or lm_dif: names from free_names, the final list over the
// model parameters whose code is not zero.
void info_lsq_lm_vs(float chi2, int unit, const Fit_Controls_Type& c, const Fit_Parameters_Type& vs);
// After lm_derv: values, standard deviations and names of the free
// parameters given as vectors.
void info_lsq_lm_v(float chi2, int unit, const Fit_Controls_Type& c, std::span<const float> v,
                   std::span<const float> vs, std::span<const std::string> names);

// ---- Marquardt curve fitting ------------------------------------------------

// The model of marquardt_fit_v1, called once per observation: (i, x(i),
// calculated value out, the free-parameter values, derivatives). When the
// derivatives are asked for, element k - 1 receives the derivative with
// respect to free parameter k.
using Curve_Model = std::function<void(int i, float x, float& y_calc, std::span<const float> a,
                                       std::optional<std::span<float>> derivatives)>;
// The model of marquardt_fit_v2: (i, x(i), calculated value out, the
// parameters, derivative request). All values come from vs.pv; when the
// request is present and true, vs.dpv(m) receives the derivative with respect
// to model parameter m.
using Curve_Model_Record = std::function<void(int i, float x, float& y_calc, Fit_Parameters_Type& vs,
                                              std::optional<bool> derivatives)>;

// How a caller keeps every trial of a Marquardt cycle where its model holds
// (a mixing within 0 to 1, say): called with the free values a the cycle
// starts from and the trial b, it may shorten the shifts b - a, each by a
// fraction of its own. The model keeps its true derivatives there: a value
// held by a shorter shift is not a clamped one.
using Step_Limit = std::function<void(std::span<const float> a, std::span<float> b)>;

// A combination of the free parameters that a fit keeps within lo to hi:
// offset + the sum of factor times free value over its terms (free
// parameter k numbered from 1).
struct Bounded_Combination {
  float offset = 0.0f;
  std::vector<std::pair<int, float>> terms;
  float lo = 0.0f, hi = 1.0f;
};

// Shortens the shifts b - a of a trial (a, b the free values, numbered from
// 1 at element 0) so that every combination stays within its bounds: the
// shifts of the terms of a combination that would leave them are cut by one
// fraction, which puts it on its bound, until none leaves them. A
// combination outside its bounds at a may come nearer to them but not go
// further out. Shifts of parameters in no such combination stay whole.
void limit_shifts(std::span<const Bounded_Combination> kept, std::span<const float> a, std::span<float> b);

// Sum of w (y - yfit)^2 over the first n points, divided by f; 0 for n <= 0.
float fchisq(int f, int n, std::span<const float> y, std::span<const float> w, std::span<const float> yfit);

// One Marquardt cycle: normal matrix from the model's derivatives, trials
// with lambda multiplied by 10 until chi-square does not rise (at most 40
// trials, 20 above 2000 points), lambda divided by 10 at the end. a holds the
// free values (updated on an accepted step), sa their standard deviations.
// With lambda below 1.0e-20 no step is taken (chi2 and sa at a). ifail: 0
// success, 1 the trials ran out or lambda passed 1.0e20, 2 singular matrix
// (lsq_error set). c.iw 1 makes every weight 1 / calculated value (a zero
// value keeps its weight). `limit`, when given, shortens every trial step
// before it is tried.
void curfit_v1(const Curve_Model& model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int n, const Fit_Controls_Type& c, std::vector<float>& a,
               std::vector<float>& sa, float& flamda, std::span<float> yc, float& chi2, int& ifail, int& trials,
               const Step_Limit& limit = {});

// The same on a Fit_Data_Type: the step lands in new_values and shifts (and,
// accepted, its standard deviations in vs.spv); vs.pv is not changed.
void curfit_v2(const Curve_Model_Record& model, Fit_Data_Type& d, const Fit_Controls_Type& c,
               Fit_Parameters_Type& vs, float& flamda, float& chi2, int& ifail, int& trials);

// c.icyc Marquardt cycles from vs.pv on the n observations (x, y, w; yc
// receives the calculated values), stopping when chi-square changes by less
// than 1.0e-6 of its value, with box constraints when c.constr; a header, a
// summary line and (for at most 50 cycles) a table per cycle on the listing
// unit, then a final pass for the standard deviations and the report. The
// summary lines go to `lines` when given (one 180-character line each, the
// array growing as needed), else to standard output. Chi-square is divided
// by max(1, n - npvar). n is at most the length of x, y and w. `limit`,
// when given, shortens every trial step of every cycle (curfit_v1).
void marquardt_fit_v1(const Curve_Model& model, std::span<const float> x, std::span<const float> y,
                      std::vector<float>& w, std::vector<float>& yc, int n, Fit_Controls_Type& c,
                      Fit_Parameters_Type& vs, int ipr, float& chi2, std::vector<std::string>* lines = nullptr,
                      const Step_Limit& limit = {});
void marquardt_fit_v2(const Curve_Model_Record& model, Fit_Data_Type& d, Fit_Controls_Type& c,
                      Fit_Parameters_Type& vs, int ipr, float& chi2, std::vector<std::string>* lines = nullptr);

// ---- Marquardt reports ------------------------------------------------------

// The standard deviations of the refined parameters multiplied by
// sqrt(chi2), the reduced chi-square of the fit, so that they hold the
// misfit the weights do not. On the listing unit ipr (none when ipr < 0) a
// line after the final list of the fit, whose deviations are those of the
// weights alone, gives the factor; with `list` the refined parameters follow
// again with their scaled deviations. A chi2 below 0 counts as 0.
void scale_deviations(Fit_Parameters_Type& vs, float chi2, int ipr, bool list = false);

// The table of one cycle: names, old values, changes, new values, standard
// deviations and change / sigma of the free parameters.
void output_cyc(int cycle, int ipr, float chi2, const Fit_Parameters_Type& vs);

// The final report: R-factors (asterisks when the observations sum to 0 or
// less), lambda, correlations above c.corrmax, the final list and chi2. The
// npvar block of correlation_matrix becomes variances (diagonal) and
// correlations in percent. write_fit_file writes "LM_fit.xy" in the working
// directory: x, y-obs, y-calc and sigma = sqrt(1 / w) of every observation.
void info_lsq_output(float chi2, float flamda, int n, std::span<const float> x, std::span<const float> y,
                     std::span<const float> yc, std::span<const float> w, int ipr, const Fit_Controls_Type& c,
                     const Fit_Parameters_Type& vs, bool write_fit_file = false);

}  // namespace tlvr::optimization_lsq
