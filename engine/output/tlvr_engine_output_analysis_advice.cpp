// The second half of the analysis of a refined pattern: the standard
// deviations per phase with the SCOR estimates, the refined parameters shared
// by refinable items of several kinds, the warnings and the closing verdict.
#include <algorithm>  // max
#include <cmath>      // fabs, sqrt, trunc
#include <cstdlib>    // abs
#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_output_analysis_internal.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::analysis_detail {

namespace fio = fortran_io;

namespace {

// The two verdict codes the chi-square and the weighted R-Bragg give, and
// whether the warning raised the score.
struct Fit_Codes {
  // At most one of the two is nonzero. a grades a low R-Bragg as 1, 5 or 10, b a higher one as 1
  // or 5; both stay 0 when the reduced chi-square is above 10, and write_verdict then has no
  // closing line for them.
  int a = 0, b = 0;
};

void write_deviations(Analysis_Values& v, const Per_Level& scott) {
  const int u = summary_unit;
  const int p = v.pattern;
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, p);
  fio::write_formatted(u, "(/,A,/)", " => ANALYSIS OF STANDARD DEVIATIONS");
  for (int f = 1; f <= v.nph; ++f) {
    if (!Listed_Phase(f, p)) continue;
    Phase_Indicators& ph = v.phases[static_cast<std::size_t>(f - 1)];
    for (std::size_t w = 0; w < levels; ++w) {
      // The floor of 1 keeps the division below finite when a phase has no more effective
      // reflections than intensity parameters: 12.5 against 8 leaves 4.5, while 5 against 8 gives
      // 1. The results stay in v.phases because the SCOR loop further down reads chi2 again.
      ph.dof[w] = std::max(ph.enref[w] - ph.n_intensity, 1.0);
      ph.chi2[w] = v.bragg_chi2[static_cast<std::size_t>(f - 1)] / ph.dof[w];
    }
    fio::write_formatted(u, "(A,I2,A,3F8.2)", "    Phase: ", f, " Degrees of freedom for p=1, 1/2, 1/4: ", ph.dof);
    fio::write_formatted(u, "(A,A,3F8.2)", "             ", " Chi2 based on integrated intensities: ", ph.chi2);
  }
  fio::write_formatted(u, "(A,A,3F8.2)", "             ", " Calculated with Scott'S FORMULA     : ", shown(scott[0]),
                       shown(scott[1]), shown(scott[2]));
  fio::write_formatted(u, "(/,A,/,A,/,A,/,A)", " => Standard deviations concern the PRECISION of parameters and",
                       "    represent ACCURACY only if there is no systematic errors",
                       "    A better estimate of the accuracy of structural parameters",
                       "    is obtained multiplying sigmas by the parameter SCOR");
  fio::write_formatted(u, "(A,F8.4,A)", " -> SCOR = ", S.Scor, " { Berar'S FORMULA}");
  // An average width of 16 steps gives sqrt(16) = 4 as the factor for the sigmas.
  fio::write_formatted(u, "(A,F8.4,A)", " -> SCOR = ", shown(std::sqrt(v.fwhm_over_step)), " {Pawley'S FORMULA}");
  if (Run_Flags.Rpa > 0) fio::write_formatted(rpa_unit, "(A,F10.4)", "SCOR ", S.Scor);
  fio::write_record(u, " -> Application of modified Scott'S FORMULA");
  const double chi2_bragg = S.Chi2_B;
  for (int f = 1; f <= v.nph; ++f) {
    if (Phase_Pattern(f, p).Irf == 4) continue;
    const Phase_Indicators& ph = v.phases[static_cast<std::size_t>(f - 1)];
    Per_Level scor{};
    // With chi2 of 8 and a reduced chi-square of 2 the factor is sqrt(4) = 2.
    for (std::size_t w = 0; w < levels; ++w) scor[w] = shown(std::sqrt(ph.chi2[w] / chi2_bragg));
    fio::write_formatted(u, "(A,3F8.4)", "    SCOR(p=1,1/2,1/4) = ", scor);
    if (Run_Flags.Rpa > 0) fio::write_formatted(rpa_unit, "(A,2X,3F8.2)", Rpa_Key_With_Number("SCOR", f), scor);
  }
  Per_Level expected{};
  for (std::size_t w = 0; w < levels; ++w) expected[w] = shown(std::sqrt(scott[w] / chi2_bragg));
  fio::write_formatted(u, "(A,3F8.4)", "    SCOR(expected Si) = ", expected);
  fio::write_formatted(u, "(A,/,A)", "   Warning! Do not take into account Scott'S SCOR",
                       "            These indicators are under test....");
}

int write_correlated_parameters(const Analysis_Values& v) {
  const int u = summary_unit;
  fio::write_formatted(u, "(/,A,/)", " => ANALYSIS OF CORRELATED PARAMETERS ");
  int shared = 0;
  for (int j = 1; j <= v.n_refined; ++j) {
    // Repeats are reported here whatever their kind and leave the score alone; the second loop
    // scores just those that cross kinds.
    const int n = v.appearances[static_cast<std::size_t>(j - 1)];
    if (n <= 1) continue;
    ++shared;
    fio::write_formatted(u, "(A,I4,A,I4,A)", "  -> The parameter: ", j, " appears", n, " times");
  }
  fio::write_formatted(u, "(A,I4,/)", "  -> The number of correlated parameters is :", shared);
  int score = 0;
  for (int j = 1; j <= v.n_refined; ++j) {
    if (v.distinct[static_cast<std::size_t>(j - 1)] <= 0) continue;
    fio::write_formatted(u, "(A,I4,A)", " => WARNING!!!  Parameter: ", j, " -> correlation of distinct kind");
    // A single such parameter already reaches the limit of 4 at which write_verdict asks for a
    // careful check and skips the other closing lines.
    score += 4;
  }
  return score;
}

// Adds to the score passed in, so the points from the correlated parameters must already be there,
// and returns the codes for the closing line separately.
Fit_Codes write_warnings(const Analysis_Values& v, int& score) {
  const int u = summary_unit;
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, v.pattern);
  const double chi = S.Chi2_B, B = v.weighted_bragg;
  if (chi < 0.9) {
    fio::write_formatted(u, "(A,/,A,/,A,/,A)", " => WARNING!:",
                         "  Reduced Chi-square  TOO LOW, probably the standard deviations",
                         "  of the data are not correct and/or you are using an excessive", "  number of parameters");
    ++score;
  }
  if (v.preferred_orientation && std::abs(Pattern_Slot(v.pattern).Job) == 1) {
    fio::write_formatted(u, "(A,/,A)", " => WARNING!:", "  Are you really dealing with a preferred orientation problem?");
    ++score;
  }
  Fit_Codes c;
  // A high chi-square with a low R-Bragg points at the peak profile rather than the structure, so
  // it warns without raising the score; with an R-Bragg of 8 or more the model itself is in doubt
  // and the score rises.
  if (chi > 10.0) {
    if (B < 8.0) {
      fio::write_formatted(u, "(A,/,A,/,A)", " => WARNING!:",
                           "  Reduced Chi-square  TOO HIGH, the model is probably good but",
                           "  the residuals are dominated by systematic errors in profile.");
      if (B > 5.0) fio::write_record(u, "  Try to improve the peak shape model!");
    } else {
      fio::write_formatted(u, "(A,/,A,/,A)", " => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
                           "  the model should be improved  ");
      ++score;
    }
  } else if (B < 5.0) {
    // Chi-square 2.1 with a weighted R-Bragg of 3.4 gives 10; chi-square 4 with the same R-Bragg
    // gives 5.
    c.a = chi < 3.0 ? 10 : chi > 3.0 ? 5 : 1;
  } else if (B < 8.0) {
    c.a = 1;
  } else if (B < 15.0) {
    c.b = chi < 3.0 ? 5 : 1;
  } else {
    c.b = 1;
  }
  // Element 1 is the p=0.50 level: 30 effective reflections for 10 intensity parameters give 3 and
  // a warning.
  if (v.effective[1] / std::max(v.nint, 1) < 4.0) {
    fio::write_formatted(u, "(A,/,A)", " => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
                         "  your intensity-affecting parameters could be rather inaccurate !");
    ++score;
  }
  return c;
}

void write_verdict(const Fit_Codes& c, int score) {
  const int u = summary_unit;
  if (score >= 4) {
    fio::write_record(u, " => Please, check carefully what are you doing!");
    return;
  }
  // Scores of 2 and 3 leave the printed warnings as the last word. A score of 1 still lets the
  // codes speak, except for the best grade, which needs 0.
  if (score >= 2) return;
  if (c.a == 1) fio::write_record(u, " => Your refinement could still be improved!");
  if (c.a == 5) fio::write_record(u, " => Your refinement seems to be rather good!");
  if (c.a == 10 && score == 0) fio::write_record(u, " => Your refinement seems to be very good!");
  if (c.b == 1)
    fio::write_formatted(u, "(A,/,A)", " => Your Chi-square is NOT HIGH but the model could be improved",
                         "    if the statistic is good enough!");
  if (c.b == 5)
    fio::write_formatted(u, "(A,/,A)", " => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                         "    a bad structural model and/or a rather poor statistic");
}

}  // namespace

// The calls print in the order of the report and pass the score along: the correlated parameters
// start it, the warnings add to it, and the verdict reads the total.
void Write_Deviation_Analysis_And_Advice(Analysis_Values& v) {
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, v.pattern);
  const double x = std::trunc(static_cast<double>(v.nglob + v.nprof - S.N_B) + S.Residual_B);
  Per_Level scott{};
  // With x 300, 80 effective reflections and 20 intensity parameters this is 300 / 60 + 1 = 6. The
  // absolute value keeps the square root in write_deviations from getting a negative argument when
  // parameters outnumber effective reflections.
  for (std::size_t w = 0; w < levels; ++w) scott[w] = std::fabs(x / (v.effective[w] - v.nint) + 1.0);
  write_deviations(v, scott);
  int score = write_correlated_parameters(v);
  const Fit_Codes codes = write_warnings(v, score);
  write_verdict(codes, score);
}

}  // namespace tlvr::engine::analysis_detail
