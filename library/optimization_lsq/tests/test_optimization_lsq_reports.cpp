// The listings of the least-squares module: correlations, final lists and
// chi-square after a Levenberg-Marquardt fit, and the parts of the Marquardt
// report, text for text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq.h"

namespace {

using namespace tlvr::optimization_lsq;
using tlvr::fortran_io::Unit_Redirect;
using tlvr::math_general::Matrix;

// The same unit number goes to each Unit_Redirect and to the report it captures, so the two must
// change together.
constexpr int listing = 37;

// s followed by blanks up to `width` characters.
std::string padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

// The module state of a fit on n free parameters whose inverse normalised
// matrix is `inverse` and whose curvature diagonal is `diagonal`.
void set_fit_state(const std::vector<std::vector<float>>& inverse, const std::vector<float>& diagonal,
                   const std::vector<std::string>& names) {
  // The order comes from the diagonal alone: inverse must have at least n rows and columns, while
  // names may hold more entries than n.
  const int n = static_cast<int>(diagonal.size());
  // Both matrices are module globals and are replaced here, so no size or value carries over from
  // an earlier test. new_values and shifts are not touched; a test that needs them sets them
  // itself.
  correlation_matrix = Matrix<float>(n, n);
  curvature_matrix = Matrix<float>(n, n);
  for (int i = 1; i <= n; ++i) {
    curvature_matrix(i, i) = diagonal[i - 1];
    for (int j = 1; j <= n; ++j) correlation_matrix(i, j) = inverse[i - 1][j - 1];
  }
  free_names.clear();
  // Names are stored at the full parameter_name_width of 40, and a longer name would wrap the
  // unsigned count.
  for (const auto& s : names) free_names.push_back(s + std::string(40 - s.size(), ' '));
}

const std::string final_block =
    "\n"
    "\n"
    "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS\n"
    "      --------------------------------------------------------\n"
    "\n"
    "\n";

TEST(LmReports, PlainVectorReportTextForText) {
  // With unit diagonals the entries are the correlations themselves: 0.996 is 99.6 %, printed as
  // 100. The pair a & c at -99 % is not expected in the listing, which pins that the signed value,
  // not its magnitude, is compared with corrmax.
  set_fit_state({{1, 0.996f, -0.99f}, {0.996f, 1, 0}, {-0.99f, 0, 1}}, {1, 1, 1}, {"a", "b", "c"});
  Fit_Controls_Type c;
  c.npvar = 3;
  c.corrmax = 50;
  const std::vector<float> v = {1.0f, -2.5f, 1234.5f}, sv = {0.1f, 0.02f, 3.0f};
  const std::vector<std::string> names = {"a", "bb", "ccc"};
  const std::string expected =
      "\n"
      " => Correlation Matrix: \n"
      "\n"
      "    Correlation: 100 > 50% for parameters:   a & bb\n"
      "\n"
      " => There are   1 values of Correlation > 50%\n" +
      final_block +
      "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation\n"
      "\n"
      "    a     1             1.00000             0.10000\n"
      "    bb     2            -2.50000             0.02000\n"
      "    ccc     3          1234.50000             3.00000\n"
      "\n"
      " => Final value of Chi2:    1.5000    \n";
  // The first call overwrites correlation_matrix with percentages, so the second starts from
  // different contents and must still print the same text.
  for (int call = 1; call <= 2; ++call) {
    Unit_Redirect out(listing);
    info_lsq_lm_v(1.5f, listing, c, v, sv, names);
    EXPECT_EQ(out.output(), expected) << "call " << call << ": a second report prints the same";
  }
}

TEST(LmReports, RecordReportListsTheFreeModelParameters) {
  set_fit_state({{1, 0.2f}, {0.2f, 1}}, {4, 9}, {"Scale", "Zero"});
  Fit_Controls_Type c;
  c.npvar = 2;
  c.corrmax = 50;
  Fit_Parameters_Type p;
  p.np = 3;
  // Code 0 marks the second parameter as fixed, so it is left out of the list, and Zero appears
  // under its model number 3, not its free number 2. These assignments shrink the record's arrays
  // to three elements, so np must not exceed 3.
  p.code = {1, 0, 2};
  p.pv = {2.0f, 7.0f, -0.125f};
  p.spv = {0.01f, 0.0f, 0.002f};
  p.nampar = {"Scale", "Fixed", "Zero"};
  Unit_Redirect out(listing);
  // The chi2 field keeps five significant digits: 12345.678 prints as 12346. where 1.5 prints as
  // 1.5000.
  info_lsq_lm_vs(12345.678f, listing, c, p);
  const std::string expected =
      "\n"
      " => Correlation Matrix: \n"
      "\n"
      "\n"
      " => There is no correlations greater than 50% \n" +
      final_block +
      "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation\n"
      "\n"
      "    1" + padded("    Scale", 44) + "     1             2.00000             0.01000\n" +
      "    2" + padded("    Zero", 44) + "     3            -0.12500             0.00200\n" +
      "\n"
      " => Final value of Chi2:    12346.    \n";
  EXPECT_EQ(out.output(), expected);
}

TEST(LmReports, PairsWithoutCurvatureAndWideFields) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> inverse;
    std::vector<float> diagonal;
    int corrmax;
    std::string count_line;
  };
  // In the second case 0.9 would count as 90 % if the zero curvature were ignored. In the third,
  // 100 needs three digits in a two-character field, hence the asterisks. The last fixes the
  // comparison as strictly greater.
  const std::vector<Case> cases = {
      {"one free parameter", {{1}}, {2}, 50, " => There is no correlations greater than 50% "},
      {"a parameter without curvature is never paired", {{1, 0.9f}, {0.9f, 1}}, {1, 0}, 50,
       " => There is no correlations greater than 50% "},
      {"a threshold of 100 is too wide for its field", {{1, 0.5f}, {0.5f, 1}}, {1, 1}, 100,
       " => There is no correlations greater than **% "},
      {"50.0 % is not above 50", {{1, 0.5f}, {0.5f, 1}}, {1, 1}, 50, " => There is no correlations greater than 50% "},
  };
  for (const auto& c : cases) {
    set_fit_state(c.inverse, c.diagonal, {"p1", "p2"});
    Fit_Controls_Type ctl;
    ctl.npvar = static_cast<int>(c.diagonal.size());
    ctl.corrmax = c.corrmax;
    const std::vector<float> v(2, 1.0f), sv(2, 0.5f);
    const std::vector<std::string> names = {"p1", "p2"};
    Unit_Redirect out(listing);
    info_lsq_lm_v(1.0f, listing, ctl, v, sv, names);
    // The newlines on both sides make the match cover a whole line, trailing blank included.
    EXPECT_NE(out.output().find("\n" + c.count_line + "\n"), std::string::npos) << c.what << "\n" << out.output();
    EXPECT_EQ(out.output().find("nan"), std::string::npos) << c.what;
  }
}

TEST(MarquardtReports, CycleTableAndFinalReport) {
  set_fit_state({{0.04f, 0.01f}, {0.01f, 0.09f}}, {1, 1}, {"Area", "Width"});
  // Both vectors are numbered by model parameter, fixed ones included, and agree with pv below: 12
  // - 2 = 10 and 0.5 - 0.1 = 0.4.
  new_values = {12.0f, 3.0f, 0.5f};
  shifts = {2.0f, 0.0f, 0.1f};
  Fit_Parameters_Type p;
  p.np = 3;
  p.code = {1, 0, 1};
  p.pv = {10.0f, 3.0f, 0.4f};
  // The last sigma is tiny but not zero: 0.1 / 1.0e-37 would be about 1.0e36, and the table is
  // expected to show 0.000000 for the ratio instead. Area gives the ordinary case, 2 / 0.5 = 4.
  p.spv = {0.5f, 0.0f, 1.0e-37f};
  p.nampar = {"Area", "Fixed", "Width"};
  {
    // The inner block ends this redirect before another is opened on the same unit.
    Unit_Redirect out(listing);
    output_cyc(4, listing, 2.5f, p);
    const std::string expected =
        "\n\n => Cycle No.:    4  Chi2 =      2.500000\n"
        "\n\n"
        "    Name-Par                 No.      Old-Value          Change        New-Value         Sigma        "
        "Change/Sigma\n"
        "\n" +
        padded(" Area", 41) + "     1 " + "       10.000000        2.000000       12.000000" +
        "        0.500000        4.000000\n" + padded(" Width", 41) + "     3 " +
        "        0.400000        0.100000        0.500000        0.000000        0.000000\n";
    EXPECT_EQ(out.output(), expected);
  }
  // Covariance 0.01 / sqrt(0.04 * 0.09) is a correlation of 16.7 %.
  Fit_Controls_Type c;
  c.npvar = 2;
  c.corrmax = 10;
  // Absolute differences sum to 2 and observations to 30, so Rfact is 100 * 2 / 30 = 6.667. The
  // weighted squares sum to 1 + 0.25 = 1.25, and Rwfact is 100 * sqrt(1.25 / 30) = 20.412.
  const std::vector<float> x = {1, 2}, y = {10, 20}, yc = {9, 21}, w = {1, 0.25f};
  Unit_Redirect out(listing);
  info_lsq_output(3.0f, 0.0001f, 2, x, y, yc, w, listing, c, p);
  const std::string text = out.output();
  EXPECT_EQ(text.substr(0, 53), "\n  Rfact=    6.667   Rwfact=   20.412   Rex=    0.000");
  EXPECT_NE(text.find("\n  Final value of Marquardt F-Lambda =            0.000\n"), std::string::npos);
  // The first name is right-justified in 40 characters, 36 blanks plus Area, and the second is
  // left-justified in 40.
  EXPECT_NE(text.find("\n    Correlation:  17 > 10% for parameters:   " + std::string(36, ' ') + "Area & " +
                      padded("Width", 40) + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" => There are   1 values of Correlation > 10%\n"), std::string::npos);
  EXPECT_NEAR(correlation_matrix(1, 1), 0.04f, 1e-7f) << "the diagonal keeps the variances";
}

TEST(MarquardtReports, ObservationsSummingToZeroHaveNoRFactors) {
  set_fit_state({{1}}, {1}, {"a"});
  Fit_Controls_Type c;
  c.npvar = 1;
  Fit_Parameters_Type p;
  p.np = 1;
  p.code[0] = 1;
  // The observations 1 and -1 cancel, which leaves the R-factors without a usable denominator.
  const std::vector<float> x = {1, 2}, y = {1, -1}, yc = {0, 0}, w = {1, 1};
  Unit_Redirect out(listing);
  info_lsq_output(1.0f, 0.1f, 2, x, y, yc, w, listing, c, p);
  EXPECT_EQ(out.output().substr(0, 53), "\n  Rfact= ********   Rwfact= ********   Rex= ********");
}

// The deviations multiplied by sqrt(chi2), a chi2 below 0 taken as 0; the
// listing gives the factor and, when asked, the refined parameters again
// with their scaled deviations; nothing is listed on no unit.
TEST(MarquardtReports, DeviationsScaledBySqrtChi2) {
  struct Case {
    float chi2, factor;
  };
  // The cases lie on both sides of 1, so deviations grow, shrink or, for the negative chi2, become
  // 0.
  for (const Case c : {Case{4.0f, 2.0f}, Case{21942.0f, std::sqrt(21942.0f)}, Case{0.25f, 0.5f}, Case{-1.0f, 0.0f}}) {
    SCOPED_TRACE(c.chi2);
    // The record is rebuilt on each pass because scale_deviations multiplies spv in place; a
    // shared one would accumulate the factors.
    Fit_Parameters_Type p;
    p.np = 2;
    p.code = {1, 1};
    p.pv = {331.264f, 0.5f};
    p.spv = {0.864f, 0.01f};
    p.nampar = {"Intensity", "Width"};
    Unit_Redirect out(listing);
    scale_deviations(p, c.chi2, listing, c.chi2 > 1.0f);
    EXPECT_FLOAT_EQ(p.spv[0], 0.864f * c.factor);
    EXPECT_FLOAT_EQ(p.spv[1], 0.01f * c.factor);
    const std::string text = out.output();
    EXPECT_TRUE(text.starts_with(
        "\n => The standard deviations of the results are those above multiplied by sqrt(Chi2) =" +
        tlvr::fortran_io::fmt("(F12.4)", c.factor) + "\n"))
        << text;
    EXPECT_EQ(text.find("SCALED BY SQRT(CHI2)") != std::string::npos, c.chi2 > 1.0f) << text;
  }
  Fit_Parameters_Type p;
  p.np = 1;
  p.spv = {0.5f};
  Unit_Redirect out(listing);
  // A negative unit suppresses only the listing: the deviation is still scaled, 0.5 * sqrt(9) =
  // 1.5.
  scale_deviations(p, 9.0f, -1);
  EXPECT_FLOAT_EQ(p.spv[0], 1.5f);
  EXPECT_EQ(out.output(), "");
}

}  // namespace
