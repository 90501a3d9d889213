// The listings of a fit: correlations, refined values and chi-square after a
// Levenberg-Marquardt fit, and the cycle tables, R-factors and final report
// of a Marquardt fit, with its optional file of observed and calculated
// values.
#include <algorithm>  // min
#include <cmath>      // abs, sqrt
#include <functional>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::optimization_lsq {

namespace {

using fortran_io::write_formatted;

// The block of the module matrices a report on n free parameters can read.
int reported_block(int n) {
  // The smallest of n and the four matrix dimensions bounds the loops of the reports, so a count
  // larger than the matrices cannot index past them: n = 5 with 3 x 3 matrices gives 3. A negative
  // n gives 0, and the correlation loops then do nothing.
  return std::max(0, std::min({n, correlation_matrix.rows, correlation_matrix.cols, curvature_matrix.rows,
                               curvature_matrix.cols}));
}

// True for a free parameter with a curvature diagonal: the others have no
// covariance, are left as they stand and never listed.
std::vector<bool> with_curvature(int n) {
  std::vector<bool> valid(static_cast<std::size_t>(n));
  // The flags are stored from 0 while the matrices count from 1, hence zero_based. The test is
  // false for a NaN diagonal too, so such a parameter drops out along with those at zero or below.
  for (int i = 1; i <= n; ++i) valid[zero_based(i)] = curvature_matrix(i, i) > 0.0f;
  return valid;
}

// correlation_matrix := the covariance C(i, j) / sqrt(d(i) d(j)) of the
// inverse of the normalised matrix, then the correlations in percent with
// 100 on the diagonal. Applied to percent correlations it gives them back.
std::vector<bool> percent_correlations(int n) {
  const std::vector<bool> valid = with_curvature(n);
  auto& cm = correlation_matrix;
  // This pass reads the upper triangle and mirrors it, dividing an element of a valid pair once.
  // The whole pass must end before the next one starts, because that one needs the finished
  // variances on the diagonal.
  for (int i = 1; i <= n; ++i) {
    if (!valid[zero_based(i)]) continue;
    for (int j = i; j <= n; ++j) {
      if (!valid[zero_based(j)]) continue;
      cm(i, j) = cm(i, j) / std::sqrt(curvature_matrix(i, i) * curvature_matrix(j, j));
      cm(j, i) = cm(i, j);
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (!valid[zero_based(i)]) continue;
    // The root is taken before the inner loop, whose first step, j = i, turns this diagonal
    // element into 100. The later diagonals cm(j, j) are still variances at that moment because j
    // never runs below i. With variances 4 and 9 and covariance 3, s is 2 and the result is 100 *
    // 3 / (2 * 3) = 50.
    const float s = std::sqrt(cm(i, i));
    for (int j = i; j <= n; ++j) {
      if (!valid[zero_based(j)]) continue;
      cm(i, j) = 100.0f * cm(i, j) / (s * std::sqrt(cm(j, j)));
      cm(j, i) = cm(i, j);
    }
  }
  return valid;
}

// The lines of the pairs above corrmax, then the count line; `name_pair`
// writes the two names of a pair as the report shows them.
void list_correlated_pairs(int unit, int n, int corrmax, const std::vector<bool>& valid,
                           const std::function<std::string(int, int)>& name_pair) {
  int listed = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      if (!valid[zero_based(i)] || !valid[zero_based(j)]) continue;
      const float cij = correlation_matrix(i, j);
      // Written as a negated comparison so that a NaN correlation is skipped as well. The limit
      // itself does not count as above: with corrmax 50 a value of 50.0 is left out.
      if (!(cij > static_cast<float>(corrmax))) continue;
      ++listed;
      // The printed number is rounded after the test, so 50.4 passes a limit of 50 and appears as
      // 50 > 50.
      write_formatted(unit, "(A,I4,A,I2,A,A)", "    Correlation:", detail::listed_correlation(cij), " > ", corrmax,
                      "% for parameters:   ", name_pair(i, j));
    }
  if (listed == 0)
    write_formatted(unit, "(/,A,I2,A)", " => There is no correlations greater than ", corrmax, "% ");
  else
    write_formatted(unit, "(/,A,I3,A,I2,A)", " => There are ", listed, " values of Correlation > ", corrmax, "%");
}

constexpr const char* final_list_title = "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS";
constexpr const char* final_list_rule = "      --------------------------------------------------------";
// Heads the lines written by list_record_parameters; its columns follow the widths of the format
// there, so change the two together.
constexpr const char* model_list_header =
    "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation";

// The final list of a record: one line per model parameter whose code is
// not zero, numbered among the free parameters.
void list_record_parameters(int unit, const Fit_Parameters_Type& vs) {
  int k = 0;
  // Two numberings meet here: k counts the free parameters from 1, while i is the place in the
  // model arrays. With codes 0, 3, 0, 5 the lines carry k = 1, 2 and i = 2, 4.
  for (const int i : detail::flagged_parameters(vs)) {
    ++k;
    write_formatted(unit, "(I5,A,I6,2F20.5)", k, text::pad_to("    " + at1(vs.nampar, i), 44), i, at1(vs.pv, i),
                    at1(vs.spv, i));
  }
}

}  // namespace

// Multiplies the stored deviations in place by sqrt(chi2), for fixed parameters too, so a second
// call scales them again. A chi2 of 4 turns 0.01 into 0.02; a negative one is taken as 0 and
// clears them. The scaling comes before the test of ipr: a negative unit suppresses the text, not
// the change.
void scale_deviations(Fit_Parameters_Type& vs, float chi2, int ipr, bool list) {
  const float factor = std::sqrt(std::max(chi2, 0.0f));
  for (float& s : vs.spv) s *= factor;
  if (ipr < 0) return;
  write_formatted(ipr, "(/,A,F12.4)",
                  " => The standard deviations of the results are those above multiplied by sqrt(Chi2) =", factor);
  if (!list) return;
  write_formatted(ipr, "(/,A,/,A,/)", "      REFINED PARAMETERS AND STANDARD DEVIATIONS SCALED BY SQRT(CHI2)",
                  "      --------------------------------------------------------------");
  write_formatted(ipr, "(/,A,/)", model_list_header);
  list_record_parameters(ipr, vs);
}

// Reports a fit whose parameters live in a record. percent_correlations has to run before the
// pairs are listed, since corrmax is a percentage, and it leaves the module matrix converted.
void info_lsq_lm_vs(float chi2, int unit, const Fit_Controls_Type& c, const Fit_Parameters_Type& vs) {
  const int n = reported_block(c.npvar);
  const std::vector<bool> valid = percent_correlations(n);
  write_formatted(unit, "(/,A,/)", " => Correlation Matrix: ");
  auto names = [](int i, int j) {
    auto name = [](int k) {
      // free_names is indexed by free parameter, like the matrix rows, not by model parameter. A
      // number beyond its end gives a blank name of the usual width.
      return detail::padded_name(static_cast<std::size_t>(k) <= free_names.size() ? free_names[zero_based(k)] : "");
    };
    return name(i) + " & " + name(j);
  };
  list_correlated_pairs(unit, n, c.corrmax, valid, names);
  write_formatted(unit, "(/,/,A,/,A,/,/)", final_list_title, final_list_rule);
  write_formatted(unit, "(A,/)", model_list_header);
  list_record_parameters(unit, vs);
  write_formatted(unit, "(/,A,G13.5)", " => Final value of Chi2: ", chi2);
}

// The variant for parameters held in plain arrays: here vs is the span of standard deviations, and
// names come from the caller, used without padding.
void info_lsq_lm_v(float chi2, int unit, const Fit_Controls_Type& c, std::span<const float> v,
                   std::span<const float> vs, std::span<const std::string> names) {
  const int n = reported_block(c.npvar);
  const std::vector<bool> valid = percent_correlations(n);
  write_formatted(unit, "(/,A,/)", " => Correlation Matrix: ");
  auto name = [&](int k) { return static_cast<std::size_t>(k) <= names.size() ? names[zero_based(k)] : std::string(); };
  list_correlated_pairs(unit, n, c.corrmax, valid, [&](int i, int j) { return name(i) + " & " + name(j); });
  write_formatted(unit, "(/,/,A,/,A,/,/)", final_list_title, final_list_rule);
  write_formatted(unit, "(A,/)", "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  // The list stops at the shortest of npvar, v and vs, independently of the matrix block. Missing
  // names do not shorten it; they print as empty text.
  const std::size_t listed = std::min({static_cast<std::size_t>(std::max(c.npvar, 0)), v.size(), vs.size()});
  for (std::size_t k = 0; k < listed; ++k)
    write_formatted(unit, "(A,I6,2F20.5)", "    " + (k < names.size() ? names[k] : std::string()), one_based(k),
                    v[k], vs[k]);
  write_formatted(unit, "(/,A,G13.5)", " => Final value of Chi2: ", chi2);
}

// Prints vs.pv as the old value and new_values as the new one, so it belongs before the record
// takes over the new values; afterwards both columns would agree.
void output_cyc(int cycle, int ipr, float chi2, const Fit_Parameters_Type& vs) {
  write_formatted(ipr, "(/,/,A,I5,A,F14.6)", " => Cycle No.:", cycle, "  Chi2 =", chi2);
  write_formatted(ipr, "(/,/,A,/)",
                  "    Name-Par                 No.      Old-Value          Change        New-Value         "
                  "Sigma        Change/Sigma");
  int k = 0;
  for (const int i : detail::flagged_parameters(vs)) {
    ++k;
    // shifts and new_values are indexed by model parameter i, free_names by free number k. Where
    // the arrays are too short, the line shows a shift of 0 and the unchanged value.
    const float shift = static_cast<std::size_t>(i) <= shifts.size() ? at1(shifts, i) : 0.0f;
    const float value = static_cast<std::size_t>(i) <= new_values.size() ? at1(new_values, i) : at1(vs.pv, i);
    const float sigma = at1(vs.spv, i);
    // A zero or minute sigma prints a ratio of 0 instead of dividing by it. Otherwise a shift of
    // 0.02 with sigma 0.01 gives 2.
    const float ratio = sigma > 1.0e-36f ? shift / sigma : 0.0f;
    const std::string name = static_cast<std::size_t>(k) <= free_names.size() ? free_names[zero_based(k)] : "";
    write_formatted(ipr, "(A,I6,A,5F16.6)", text::pad_to(" " + name, 41), i, " ", at1(vs.pv, i), shift, value,
                    sigma, ratio);
  }
}

// Writes the R-factors, correlations and final list, then the optional point file. It converts
// correlation_matrix itself and expects the inverse of the normalised matrix there: as the
// diagonal keeps variances, a second run on the same matrix would divide them again.
void info_lsq_output(float chi2, float flamda, int n, std::span<const float> x, std::span<const float> y,
                     std::span<const float> yc, std::span<const float> w, int ipr, const Fit_Controls_Type& c,
                     const Fit_Parameters_Type& vs, bool write_fit_file) {
  // The shortest span limits the sums and the point file, so unequal lengths are not read past
  // their end.
  const int points = std::max(0, std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size()),
                                           static_cast<int>(yc.size()), static_cast<int>(w.size())}));
  double sy = 0.0, swd = 0.0, sad = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(points); ++i) {
    const float d = y[i] - yc[i];
    sy += y[i];
    swd += w[i] * d * d;
    sad += std::abs(d);
  }
  // Observations that sum to 0 or less have no R-factors: their fields are
  // written full of asterisks, as a value too wide for them would be.
  const std::string none(8, '*');
  // The arguments are computed before the call, even for sy = 0 or a negative radicand; the flag
  // makes sure such a result is dropped and not formatted.
  auto factor = [&](double value, bool defined) {
    return defined ? fortran_io::fmt("(F8.3)", static_cast<float>(value)) : none;
  };
  // Negative when the parameters outnumber the points, and set to -1 when sy is not positive; both
  // lead to asterisks. With 104 points, 4 parameters and sy = 10000 the radicand is 0.01 and Rex
  // prints as 10.000.
  const double rex_radicand = sy > 0.0 ? (points - c.npvar) / sy : -1.0;
  write_formatted(ipr, "(/,A,A,A,A,A,A)", "  Rfact= ", factor(100.0 * sad / sy, sy > 0.0), "   Rwfact= ",
                  factor(100.0 * std::sqrt(swd / sy), sy > 0.0), "   Rex= ",
                  factor(100.0 * std::sqrt(rex_radicand), rex_radicand >= 0.0));
  write_formatted(ipr, "(/,A,F16.3)", "  Final value of Marquardt F-Lambda = ", flamda);
  write_formatted(ipr, "(/,A,/)", " => Correlation Matrix: ");

  // Covariances, then correlations in percent off the diagonal; the diagonal
  // keeps the variances.
  const int nf = reported_block(c.npvar);
  const std::vector<bool> valid = with_curvature(nf);
  auto& b = correlation_matrix;
  for (int j = 1; j <= nf; ++j)
    for (int k = 1; k <= nf; ++k)
      if (valid[zero_based(j)] && valid[zero_based(k)])
        b(j, k) = b(j, k) / std::sqrt(curvature_matrix(j, j) * curvature_matrix(k, k));
  for (int j = 1; j <= nf; ++j)
    for (int k = j + 1; k <= nf; ++k)
      if (valid[zero_based(j)] && valid[zero_based(k)]) {
        // The diagonal is not overwritten, so the order of the pairs does not matter here. The
        // upper element is converted and then mirrored.
        b(j, k) = 100.0f * b(j, k) / std::sqrt(b(j, j) * b(k, k));
        b(k, j) = b(j, k);
      }
  auto names = [](int j, int k) {
    auto name = [](int i) {
      return detail::padded_name(static_cast<std::size_t>(i) <= free_names.size() ? free_names[zero_based(i)] : "");
    };
    const std::string first = name(j);
    const std::size_t used = text::trimmed_length(first);
    // Moves the trailing blanks of the first name to its front, which sets it flush against the
    // ampersand; the second name keeps its padding on the right.
    return std::string(first.size() - used, ' ') + first.substr(0, used) + " & " + name(k);
  };
  list_correlated_pairs(ipr, nf, c.corrmax, valid, names);
  write_formatted(ipr, "(/,/,A,/,A,/)", final_list_title, final_list_rule);
  write_formatted(ipr, "(/,A,/)", model_list_header);
  list_record_parameters(ipr, vs);
  write_formatted(ipr, "(/,A,G13.5)", " => Final value of Chi2: ", chi2);

  if (!write_fit_file) return;
  int unit = -1;
  string_utilities::get_logunit(unit);
  // The unit is tested first, so no open is tried with a negative one. Either failure ends the
  // routine quietly, with the report already written. An existing LM_fit.xy is replaced.
  if (unit < 0 || fortran_io::open_unit(unit, "LM_fit.xy", fortran_io::Open_Mode::write,
                                        fortran_io::File_Status::replace) != 0)
    return;
  fortran_io::write_record(unit, "!        X             Y-obs          Y-calc           Sigma");
  // The weight is read as an inverse variance: w = 0.25 gives a Sigma of 2.
  for (std::size_t i = 0; i < static_cast<std::size_t>(points); ++i)
    write_formatted(unit, "(4F16.4)", x[i], y[i], yc[i], std::sqrt(1.0f / w[i]));
  fortran_io::close_unit(unit);
}

}  // namespace tlvr::optimization_lsq
