// The Levenberg-Marquardt drivers: input checks, call limits, standard
// deviations against an independent inverse, the parameter codes, the
// outcome texts and the module's error flag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_optimization_lsq.h"

namespace {

using namespace tlvr::optimization_lsq;

// A straight line y = a + b t through six points, residuals y - (a + b t).
const std::vector<float> line_t = {0, 1, 2, 3, 4, 5};
// The values lie within about 0.2 of 1 + 2 t, so a fit ends near intercept 1 and slope 2 but keeps
// a residual that is not zero. The checks on the refined values rely on the first, the checks on
// chi2 and on the convergence texts on the second.
const std::vector<float> line_y = {1.1f, 2.9f, 5.2f, 7.1f, 8.8f, 11.2f};

// Residuals of the line; a parameter beyond the first two does not enter
// them (a zero column of the Jacobian).
void line_residuals(std::span<const float> x, std::span<float> f) {
  // The loop runs over the six stored points whatever m the driver was given, so f needs room for
  // six values and x at least two.
  for (std::size_t i = 0; i < line_t.size(); ++i) f[i] = line_y[i] - (x[0] + x[1] * line_t[i]);
}

// One call does one job: iflag 1 fills the residuals and leaves j alone, iflag 2 fills the
// Jacobian and leaves f alone, and another value changes nothing. The derivatives are those of y -
// (a + b t), hence the minus signs: -1 for a and -t for b. j counts from 1 and line_t from 0, so
// row 3 uses line_t[2] = 2 and holds -1, -2.
const Residuals_Jacobian_Model<float> line_with_jacobian = [](int m, int n, std::span<const float> x,
                                                               std::span<float> f, Column_Matrix<float>& j,
                                                               int& iflag) {
  if (iflag == 1) line_residuals(x, f);
  if (iflag == 2)
    for (int i = 1; i <= m; ++i)
      for (int k = 1; k <= n; ++k) j(i, k) = k == 1 ? -1.0f : k == 2 ? -line_t[i - 1] : 0.0f;
};

// Without a Jacobian to fill, any iflag other than 0 asks for residuals; on 0 the model leaves f
// as it was.
const Residuals_Model<float> line_without_jacobian = [](int, int, std::span<const float> x, std::span<float> f,
                                                        int& iflag) {
  if (iflag != 0) line_residuals(x, f);
};

// Sets up the first entries as free parameters that start at 0.5. The code 1 in each entry is read
// as a flag here, not as a number, so the parameters stay independent; tying them takes code_comp,
// as the test of the codes shows.
Fit_Parameters_Type line_parameters(int free) {
  Fit_Parameters_Type p;
  p.np = free;
  for (int i = 0; i < free; ++i) {
    p.code[i] = 1;
    p.pv[i] = 0.5f;
    p.nampar[i] = "par" + std::to_string(i + 1);
  }
  return p;
}

// The number of free parameters stands in both records, as np in the parameters and npvar here.
// The tests pass the same count to both helpers except where they want a mismatch or a fixed
// parameter.
Fit_Controls_Type line_controls(int free) {
  Fit_Controls_Type c;
  c.npvar = free;
  c.tol = 1.0e-5f;
  c.icyc = 200;
  return c;
}

// sqrt of the diagonal of (J^T J)^-1 of the line, in double.
std::vector<double> line_sigmas() {
  // For t = 0 to 5 the sums are s0 = 6, s1 = 15 and s2 = 55, so det = 330 - 225 = 105 and the
  // results are sqrt(55/105) = 0.724 and sqrt(6/105) = 0.239. The data values do not enter: these
  // are the deviations before any scaling by chi2.
  double s0 = 0, s1 = 0, s2 = 0;
  for (float t : line_t) {
    s0 += 1;
    s1 += t;
    s2 += double(t) * t;
  }
  const double det = s0 * s2 - s1 * s1;
  return {std::sqrt(s2 / det), std::sqrt(s0 / det)};
}

TEST(LmDrivers, ImproperInputIsNamedAndChangesNothing) {
  struct Case {
    const char* what;
    int npvar, m;
    float tol;
    const char* text;
  };
  // In the expected texts n and m take five columns each and the tolerance ten, with seven
  // decimals. A negative sign uses up the blank in front of the tolerance, which is why
  // "6-0.0000100" has no gap.
  const Case cases[] = {
      {"no free parameter", 0, 6, 1.0e-5f, "Improper input parameters in LM-optimization (n,m,tol):    0    6 0.0000100"},
      {"negative tolerance", 2, 6, -1.0e-5f, "Improper input parameters in LM-optimization (n,m,tol):    2    6-0.0000100"},
      {"fewer residuals than parameters", 3, 2, 1.0e-5f,
       "Improper input parameters in LM-optimization (n,m,tol):    3    2 0.0000100"},
  };
  for (const auto& c : cases) {
    // The parameter record stays at two entries in each row; only npvar, m and tol in the call
    // make the input improper.
    Fit_Parameters_Type p = line_parameters(2);
    Fit_Controls_Type ctl = line_controls(c.npvar);
    ctl.tol = c.tol;
    // A limit of 0 would be raised by lm_dif on proper input, so finding it still 0 further down
    // shows that the input check comes before the limit is adjusted.
    ctl.icyc = 0;
    float chi2 = 0;
    std::string text;
    lm_der(line_with_jacobian, c.m, ctl, p, chi2, false, text);
    EXPECT_EQ(text, c.text) << c.what;
    // On rejected input chi2 is set to this huge value instead of keeping the 0 it came in with,
    // so a caller cannot mistake it for a perfect fit.
    EXPECT_EQ(chi2, 1.0e35f) << c.what;
    EXPECT_FALSE(ctl.reached);
    EXPECT_EQ(p.pv[0], 0.5f) << c.what;
    lm_dif(line_without_jacobian, c.m, ctl, p, chi2, text);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(ctl.icyc, 0) << "not raised on improper input";
    // The sevens are a marker: a driver that cleared or filled the deviations before checking its
    // input would overwrite them.
    std::vector<float> v = {0.5f, 0.5f}, sv = {7, 7};
    lm_derv(line_with_jacobian, c.m, ctl, v, sv, chi2, false, text);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(sv, (std::vector<float>{7, 7})) << c.what;
  }
}

// With three free parameters five calls each make 15, so a limit of 0 is too low. lm_derv raises
// it to 400, which is 100 (n + 1), and lm_dif to 800, which is 200 (n + 1). The new limit is
// written back into the caller's controls, so icyc has to be reset to 0 between the calls.
TEST(LmDrivers, CallLimitsBelowFiveCallsPerParameterAreRaised) {
  Fit_Parameters_Type p = line_parameters(3);
  Fit_Controls_Type c = line_controls(3);
  float chi2 = 0;
  std::string text;
  c.icyc = 0;
  std::vector<float> v = {0.5f, 0.5f, 0.5f}, sv;
  lm_derv(line_with_jacobian, 6, c, v, sv, chi2, false, text);
  EXPECT_EQ(c.icyc, 400);
  c.icyc = 0;
  lm_dif(line_without_jacobian, 6, c, p, chi2, text);
  EXPECT_EQ(c.icyc, 800);

  // lm_der passes 0 on: the core evaluates nothing, the fit has no result.
  p = line_parameters(3);
  c.icyc = 0;
  // Preset to a value no fit would leave, so that the 0 expected below proves the deviations are
  // cleared even when nothing was evaluated.
  p.spv[0] = 9.0f;
  lm_der(line_with_jacobian, 6, c, p, chi2, false, text);
  EXPECT_EQ(c.icyc, 0);
  EXPECT_FALSE(c.reached);
  EXPECT_EQ(text, "");
  EXPECT_EQ(p.spv[0], 0.0f);
  EXPECT_EQ(p.pv[0], 0.5f);
  // curvature_matrix belongs to the module and outlives a fit. It must take the size of the
  // present problem and hold zeros, or a caller would read the matrix of whichever fit ran before.
  EXPECT_EQ(curvature_matrix.rows, 3);
  EXPECT_EQ(curvature_matrix(1, 1), 0.0f) << "no values of an earlier fit";
}

TEST(LmDrivers, StandardDeviationsOfAStraightLine) {
  const auto exact = line_sigmas();
  struct Case {
    const char* what;
    int driver;  // 0 lm_der, 1 lm_derv, 2 lm_dif
    int free;
    // The relative tolerance is ten times wider for lm_dif, which gets no Jacobian from the model
    // and has to approximate it from residuals.
    double rel;
    float zero_column_sigma;
  };
  const Case cases[] = {
      {"lm_der", 0, 2, 1e-4, 0},
      {"lm_derv", 1, 2, 1e-4, 0},
      {"lm_dif", 2, 2, 1e-3, 0},
      {"lm_der, a parameter the residuals ignore", 0, 3, 1e-4, 0.999995f},
      {"lm_dif, a parameter the residuals ignore", 2, 3, 1e-3, 0.99995f},
  };
  for (const auto& c : cases) {
    Fit_Parameters_Type p = line_parameters(c.free);
    Fit_Controls_Type ctl = line_controls(c.free);
    float chi2 = 0;
    std::string text;
    std::vector<float> sigma(3), residuals;
    if (c.driver == 0) lm_der(line_with_jacobian, 6, ctl, p, chi2, false, text, &residuals);
    if (c.driver == 2) lm_dif(line_without_jacobian, 6, ctl, p, chi2, text, &residuals);
    // lm_derv works on bare vectors and the other two on the parameter record. Its results are
    // copied into p, and the deviations of the others into sigma, so that one set of checks serves
    // the three drivers.
    if (c.driver == 1) {
      std::vector<float> v(static_cast<std::size_t>(c.free), 0.5f);
      lm_derv(line_with_jacobian, 6, ctl, v, sigma, chi2, false, text, &residuals);
      p.pv[0] = v[0];
      p.pv[1] = v[1];
    } else {
      for (int k = 0; k < 3; ++k) sigma[k] = p.spv[k];
    }
    EXPECT_TRUE(ctl.reached) << c.what << ": " << text;
    // The deviations are compared with the bare inverse, with no factor of chi2. The same two
    // numbers hold with a third parameter, because a zero column does not couple to the other two.
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(sigma[k], exact[k], c.rel * exact[k]) << c.what << " parameter " << k + 1;
    // Zero marks a row without a third parameter. In the other rows the idle parameter still gets
    // a finite deviation, where the plain inverse of J^T J would not exist.
    if (c.zero_column_sigma != 0) {
      EXPECT_NEAR(sigma[2], c.zero_column_sigma, 2e-6f) << c.what;
      EXPECT_EQ(p.pv[2], 0.5f) << "the step leaves it alone";
    }
    // The optional residuals are those at the refined parameters, and chi2
    // their sum of squares over m - n.
    ASSERT_EQ(residuals.size(), 6u) << c.what;
    // The sum is formed again in double from the refined parameters, so it does not depend on the
    // returned residuals. The divisor counts the idle parameter too: 6 - 2 = 4 with two free
    // parameters, 6 - 3 = 3 with three.
    double ss = 0;
    for (std::size_t i = 0; i < 6; ++i) {
      const float r = line_y[i] - (p.pv[0] + p.pv[1] * line_t[i]);
      EXPECT_NEAR(residuals[i], r, 1e-5f) << c.what;
      ss += double(r) * r;
    }
    EXPECT_NEAR(chi2, ss / (6 - c.free), 1e-5 * ss) << c.what;
  }
}

TEST(LmDrivers, CodesChooseAndTieTheFreeParameters) {
  // Codes as flags: 5, 0, 9 make the first and third model parameters the
  // two free ones, in that order.
  {
    Fit_Parameters_Type p;
    p.np = 3;
    // As a flag, any code other than 0 means free, and the position in the list sets the order,
    // not the size of the code. The model therefore receives pv[0] as x[0] and pv[2] as x[1], and
    // never sees the 42 in between.
    p.code[0] = 5;
    p.code[1] = 0;
    p.code[2] = 9;
    p.pv[0] = 0.5f;
    p.pv[1] = 42.0f;
    p.pv[2] = 0.5f;
    p.nampar[0] = "intercept";
    p.nampar[1] = "fixed";
    p.nampar[2] = "slope";
    Fit_Controls_Type c = line_controls(2);
    float chi2 = 0;
    std::string text;
    lm_der(line_with_jacobian, 6, c, p, chi2, false, text);
    ASSERT_EQ(free_names.size(), 2u);
    // Only the leading characters are compared, because names in free_names can carry padding or
    // marks behind the text.
    EXPECT_EQ(free_names[0].substr(0, 9), "intercept");
    EXPECT_EQ(free_names[1].substr(0, 5), "slope");
    EXPECT_EQ(p.pv[1], 42.0f);
    EXPECT_EQ(p.spv[1], 0.0f);
    EXPECT_NEAR(p.pv[2], 2.0f, 0.1f) << "the slope";
    EXPECT_NEAR(p.pv[0], 1.0f, 0.2f) << "the intercept";
  }
  // Numbered codes with multipliers: two model parameters tied to one free
  // parameter move by equal and opposite amounts.
  {
    Fit_Parameters_Type p;
    p.np = 3;
    // Now equal codes mean one shared free parameter: entries 1 and 3 follow number 1, entry 2
    // follows number 2, which leaves two free parameters out of three entries. The multiplier acts
    // on the shift, not on the value: if pv[0] rises by 0.5, pv[2] falls from 3.0 to 2.5.
    p.code_comp = true;
    p.code[0] = 1;
    p.code[1] = 2;
    p.code[2] = 1;
    p.mul[0] = 1.0f;
    p.mul[1] = 1.0f;
    p.mul[2] = -1.0f;
    p.pv[0] = 0.5f;
    p.pv[1] = 0.5f;
    p.pv[2] = 3.0f;
    Fit_Controls_Type c = line_controls(2);
    float chi2 = 0;
    std::string text;
    lm_dif(line_without_jacobian, 6, c, p, chi2, text);
    const float moved = p.pv[0] - 0.5f;
    // Without a real movement the next check would compare 0 with 0 and hold for untied parameters
    // as well.
    EXPECT_GT(std::abs(moved), 0.1f);
    EXPECT_FLOAT_EQ(p.pv[2] - 3.0f, -moved);
    EXPECT_FLOAT_EQ(p.spv[2], -p.spv[0]) << "a negative multiplier gives a negative entry";
  }
}

TEST(LmDrivers, OutcomeTexts) {
  // The line fitted from its exact solution of a noiseless copy: residuals 0.
  const Residuals_Jacobian_Model<float> exact_line = [](int m, int, std::span<const float> x, std::span<float> f,
                                                         Column_Matrix<float>& j, int& iflag) {
    // The data are built inside the model by the same expression as the calculated values, so at x
    // = (1, 2) the differences cancel to exactly 0 and not just to rounding error.
    for (int i = 1; i <= m; ++i) {
      if (iflag == 1) f[i - 1] = (1.0f + 2.0f * line_t[i - 1]) - (x[0] + x[1] * line_t[i - 1]);
      if (iflag == 2) {
        j(i, 1) = -1.0f;
        j(i, 2) = -line_t[i - 1];
      }
    }
  };
  const Residuals_Model<float> exact_line_dif = [](int m, int, std::span<const float> x, std::span<float> f,
                                                   int& iflag) {
    if (iflag != 0)
      for (int i = 1; i <= m; ++i) f[i - 1] = (1.0f + 2.0f * line_t[i - 1]) - (x[0] + x[1] * line_t[i - 1]);
  };
  struct Case {
    const char* what;
    bool dif;
    // Added to the exact intercept: 0 starts on the solution, while 5 starts at intercept 6, where
    // each residual is -5. With icyc = 1 the first evaluation then already uses up the limit.
    float start;
    float tol;
    int icyc;
    std::string text;
    bool reached;
  };
  // The two drivers differ by one blank in this text: lm_der puts five in front of "Convergence",
  // lm_dif four. That is why the row for lm_dif spells its text out.
  const std::string orthogonal =
      "Initial Chi2:     0.00000     Convergence reached: Residuals vector is orthogonal to the columns of the "
      "Jacobian to machine precision";
  const Case cases[] = {
      {"code 4 from the solution", false, 0.0f, 1e-5f, 100, orthogonal, true},
      {"code 4 from the solution, lm_dif", true, 0.0f, 1e-5f, 100,
       "Initial Chi2:     0.00000    Convergence reached: Residuals vector is orthogonal to the columns of the "
       "Jacobian to machine precision",
       true},
      {"code 5", false, 5.0f, 1e-5f, 1,
       "Convergence NOT reached: Number of calls to model function with iflag=1 has reached      1", false},
  };
  for (const auto& c : cases) {
    Fit_Parameters_Type p = line_parameters(2);
    p.pv[0] = 1.0f + c.start;
    p.pv[1] = 2.0f;
    Fit_Controls_Type ctl = line_controls(2);
    ctl.tol = c.tol;
    ctl.icyc = c.icyc;
    float chi2 = 0;
    std::string text;
    if (c.dif)
      lm_dif(exact_line_dif, 6, ctl, p, chi2, text);
    else
      lm_der(exact_line, 6, ctl, p, chi2, false, text);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(ctl.reached, c.reached) << c.what;
  }
  // Codes 1 to 3 of the noisy line: the longest text has 167 characters.
  for (const bool dif : {false, true}) {
    Fit_Parameters_Type p = line_parameters(2);
    Fit_Controls_Type ctl = line_controls(2);
    float chi2 = 0;
    std::string text;
    if (dif)
      lm_dif(line_without_jacobian, 6, ctl, p, chi2, text);
    else
      lm_der(line_with_jacobian, 6, ctl, p, chi2, false, text);
    ASSERT_TRUE(ctl.reached) << text;
    EXPECT_EQ(text.substr(0, 13), "Initial Chi2:");
    EXPECT_EQ(text.substr(text.size() - 12), " 0.10000E-04");
    const std::string both = "Convergence reached: The relative error in the sum of squares and the difference";
    // Which of the codes ends the noisy fit is not fixed here, so the length is checked only when
    // the longest text appears. Its first 25 characters are the 13 of "Initial Chi2:" and a number
    // 12 wide; the blanks and the 11 letters of "Convergence" follow.
    if (text.find(both) != std::string::npos) {
      EXPECT_EQ(text.size(), dif ? 166u : 167u);
      EXPECT_EQ(text.substr(25, 5 - (dif ? 1 : 0) + 11), std::string(dif ? 4 : 5, ' ') + "Convergence");
    }
  }
}

TEST(LmDrivers, LargeResidualNormsAreReportedAsTheNorm) {
  // f = (x - 1, 2e5): the minimum keeps a residual of norm 2e5.
  const Residuals_Model<float> offset = [](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
    if (iflag == 0) return;
    f[0] = x[0] - 1.0f;
    f[1] = 2.0e5f;
  };
  Fit_Parameters_Type p = line_parameters(1);
  Fit_Controls_Type c = line_controls(1);
  float chi2 = 0;
  std::string text;
  lm_dif(offset, 2, c, p, chi2, text);
  // With two residuals and one parameter the divisor is 1, so the usual chi2 would be the sum of
  // squares, 4e10. The value expected is its root, 2e5. In the text it fills the 12 columns
  // completely, leaving no blank after the colon.
  EXPECT_FLOAT_EQ(chi2, 2.0e5f);
  EXPECT_EQ(text.substr(0, 25), "Initial Chi2:200000.00000");
}

TEST(LmDrivers, TheErrorFlagOfASingularFitStaysUntilTheCallerClearsIt) {
  // Nine parameters that enter only through their sum: the normalised
  // curvature matrix has a determinant of about 9e-40.
  const int nine = 9;
  const Residuals_Jacobian_Model<float> summed = [](int m, int n, std::span<const float> x, std::span<float> f,
                                                    Column_Matrix<float>& j, int& iflag) {
    // The residuals depend on the sum s alone, so the n columns of the Jacobian are equal. The
    // data still determine s, which lets the core converge although no single parameter is
    // determined.
    float s = 0;
    for (int k = 0; k < n; ++k) s += x[k];
    for (int i = 1; i <= m; ++i) {
      const float t = 0.5f * static_cast<float>(i);
      if (iflag == 1) f[i - 1] = 2.0f * t + 0.1f * static_cast<float>(i % 3) - s * t;
      if (iflag == 2)
        for (int k = 1; k <= n; ++k) j(i, k) = -t;
    }
  };
  // The flag and its message are module state shared by the tests of this program, so they are
  // cleared first; otherwise a value left by an earlier test could satisfy the checks.
  lsq_error = false;
  lsq_error_message.clear();
  Fit_Parameters_Type p = line_parameters(nine);
  Fit_Controls_Type c = line_controls(nine);
  float chi2 = 0;
  std::string text;
  lm_der(summed, 12, c, p, chi2, false, text);
  EXPECT_TRUE(lsq_error);
  EXPECT_EQ(lsq_error_message, " Singular Matrix at the end of LM_Der for calculating std deviations ...");
  // A singular matrix yields no inverse to read deviations from, so they are reported as 0, which
  // here does not mean an exactly known parameter.
  for (int k = 0; k < nine; ++k) EXPECT_EQ(p.spv[k], 0.0f);
  EXPECT_TRUE(c.reached) << "the outcome of the core replaces the singular-matrix text: " << text;

  // A regular fit afterwards: the flag is the module's, not the fit's.
  Fit_Parameters_Type q = line_parameters(2);
  Fit_Controls_Type c2 = line_controls(2);
  lm_der(line_with_jacobian, 6, c2, q, chi2, false, text);
  EXPECT_TRUE(lsq_error);
  lsq_error = false;
  lsq_error_message.clear();
  // The same regular fit with the flag cleared beforehand: it stays down, so the flag seen above
  // came from the singular fit and not from this one.
  lm_der(line_with_jacobian, 6, c2, q, chi2, false, text);
  EXPECT_FALSE(lsq_error);
}

}  // namespace
