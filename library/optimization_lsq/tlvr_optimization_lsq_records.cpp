// The records of a fit: the walk over its free parameters, their names, the
// box constraint, and the helpers the drivers and reports share.
#include <algorithm>  // min
#include <cmath>      // abs, log, lround

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq_internal.h"

namespace tlvr::optimization_lsq {

namespace detail {

int model_parameter_count(const Fit_Parameters_Type& vs) {
  const std::size_t room = std::min({vs.pv.size(), vs.spv.size(), vs.code.size(), vs.nampar.size(),
                                     vs.mul.size(), vs.dpv.size()});
  return std::max(0, std::min(vs.np, static_cast<int>(room)));
}

std::vector<int> flagged_parameters(const Fit_Parameters_Type& vs) {
  std::vector<int> model_of_free;
  const int np = model_parameter_count(vs);
  for (int i = 1; i <= np; ++i)
    if (at1(vs.code, i) != 0) model_of_free.push_back(i);
  return model_of_free;
}

void set_free_names(const Fit_Parameters_Type& vs, const std::vector<int>& model_of_free) {
  free_names.assign(model_of_free.size(), std::string(parameter_name_width, ' '));
  for (std::size_t k = 0; k < model_of_free.size(); ++k)
    if (model_of_free[k] > 0) free_names[k] = padded_name(at1(vs.nampar, model_of_free[k]));
}

namespace {

// The matrices the fits invert are normalised (unit diagonal plus the
// damping), so that their determinant is the product of their relative
// pivots: at most 1e-36 the fit counts the matrix singular, although an
// inversion exists. The product is taken as a sum of logarithms in double.
bool negligible_determinant(const math_general::Matrix<float>& a) {
  math_general::Matrix<float> lu = a;
  float parity = 1.0f;
  bool stopped = false;
  math_general::lu_decomp(lu, parity, stopped);
  if (stopped) return true;
  double log_det = 0.0;
  for (int i = 1; i <= lu.rows; ++i) log_det += std::log(std::abs(static_cast<double>(lu(i, i))));
  return log_det <= std::log(1.0e-36);
}

}  // namespace

bool invert_keeping_factors(math_general::Matrix<float>& a) {
  const math_general::Matrix<float> kept = a;
  bool singular = false;
  math_general::invert_matrix(kept, a, singular);
  if (!singular && !negligible_determinant(kept)) return false;
  // The inversion gives no result for a singular matrix; the fits read the
  // diagonal of its factors to name the parameter at fault.
  a = kept;
  float parity = 1.0f;
  bool stopped = false;
  math_general::lu_decomp(a, parity, stopped);
  return true;
}

std::string padded_name(std::string_view name) { return text::pad_to(name, parameter_name_width); }

std::string restored_name(std::string_view name) {
  return text::pad_to(std::string(text::trimmed(name)) + "-*", parameter_name_width);
}

int listed_correlation(float c) {
  return static_cast<int>(std::lround(std::min(c, 100.0f)));
}

void write_summary(std::vector<std::string>* lines, int& written, std::string_view text) {
  constexpr std::size_t summary_width = 180;
  if (lines == nullptr) {
    fortran_io::write_record(fortran_io::stdout_unit, text::trimmed(text));
    return;
  }
  if (static_cast<int>(lines->size()) <= written) lines->resize(static_cast<std::size_t>(written) + 1);
  (*lines)[static_cast<std::size_t>(written)] = text::pad_to(text, summary_width);
  ++written;
}

}  // namespace detail

void box_constraints(std::vector<float>& values, std::vector<float>& sigmas, bool& restored,
                     const Fit_Controls_Type& c, const Fit_Parameters_Type& vs) {
  restored = false;
  const float limit = 0.01f * c.percent;
  const std::vector<int> model_of_free = detail::flagged_parameters(vs);
  const std::size_t nfree = std::min(model_of_free.size(), values.size());
  for (std::size_t j = 0; j < nfree; ++j) {
    const int i = model_of_free[j];
    const float p0 = at1(vs.pv, i);
    const float p = values[j];
    if (!(std::abs(p0) > 1.0e-7f && std::abs(p - p0) / std::abs(p0) > limit)) continue;
    restored = true;
    values[j] = p0;
    if (j < sigmas.size()) sigmas[j] = 0.0f;
    if (j < free_names.size()) free_names[j] = detail::restored_name(free_names[j]);
    if (new_values.size() < vs.pv.size()) new_values.resize(vs.pv.size(), 0.0f);
    if (shifts.size() < vs.pv.size()) shifts.resize(vs.pv.size(), 0.0f);
    at1(shifts, i) = 0.0f;
    at1(new_values, i) = p0;
  }
}

}  // namespace tlvr::optimization_lsq
