// Marquardt curve fitting: a noisy Gaussian peak against the truth and an
// independent curve fit, the trial rules of one cycle, the weights, the box
// constraint, the step limit of bounded combinations and the listing of a
// fit without cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq.h"

namespace {

using namespace tlvr::optimization_lsq;
using tlvr::fortran_io::Unit_Redirect;

// The output unit handed to the fits. A Unit_Redirect on the same number lets a test read the
// listing back as text.
constexpr int listing = 38;

struct Peak_Data {
  std::vector<float> truth, start, fit;  // background, area, position, fwhm
  std::vector<float> x, y, w;
};

// Sorts the lines of the data file by their first word. Blank lines and lines starting with # are
// skipped, and a word not known here has its numbers read and dropped. A file that cannot be
// opened leaves the vectors empty, which the size check of the first fit test catches.
Peak_Data read_peak() {
  Peak_Data d;
  std::ifstream in(std::string(TLVR_TEST_DATA_DIR) + "/gaussian_peak.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    double a, b, c, e;
    if (key == "point") {
      s >> a >> b >> c;
      d.x.push_back(static_cast<float>(a));
      d.y.push_back(static_cast<float>(b));
      // The third number enters as 1 / c^2, so c = 2 gives weight 0.25, and it must not be 0. The
      // continue below matters because the other kinds of line carry four numbers, not three.
      d.w.push_back(static_cast<float>(1.0 / (c * c)));
      continue;
    }
    s >> a >> b >> c >> e;
    std::vector<float> v = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(e)};
    if (key == "truth") d.truth = v;
    if (key == "start") d.start = v;
    if (key == "fit") d.fit = v;
  }
  return d;
}

// Background plus a Gaussian of the given area, position and full width at
// half maximum, with its derivatives.
float gaussian(float x, std::span<const float> a, std::span<float> d) {
  // The factor puts half height at half the width: at u = 0.5 the exponent is -4 ln 2 * 0.25 = -ln
  // 2, so the exponential is 0.5. The norm makes the peak integrate to 1, which is what lets a[1]
  // be the area. The width a[3] is a divisor and must not be 0.
  const float c = 4.0f * std::log(2.0f);
  const float norm = 2.0f / a[3] * std::sqrt(std::log(2.0f) / std::numbers::pi_v<float>);
  const float u = (x - a[2]) / a[3];
  const float g = norm * std::exp(-c * u * u);
  // An empty span means that only the value is wanted. The width enters through both the norm and
  // the exponent, which gives the last derivative its two terms: -1 from the norm and 2 c u^2 from
  // the exponent.
  if (!d.empty()) {
    d[0] = 1.0f;
    d[1] = g;
    d[2] = a[1] * g * 2.0f * c * u / a[3];
    d[3] = a[1] * g * (2.0f * c * u * u - 1.0f) / a[3];
  }
  return a[0] + a[1] * g;
}

// Turns the optional derivatives of the curve interface into the empty span that gaussian
// understands as "value only".
const Curve_Model peak_model = [](int, float x, float& yc, std::span<const float> a,
                                  std::optional<std::span<float>> d) {
  yc = gaussian(x, a, d ? *d : std::span<float>());
};

// start must hold four values in the order background, area, position, width, the order in which
// gaussian reads them. Code 1 leaves each of them free; a test fixes one by setting its code to 0
// afterwards.
Fit_Parameters_Type peak_parameters(const std::vector<float>& start) {
  Fit_Parameters_Type p;
  p.np = 4;
  const char* names[] = {"Background", "Area", "Position", "FWHM"};
  for (int i = 0; i < 4; ++i) {
    p.pv[i] = start[i];
    p.code[i] = 1;
    p.nampar[i] = names[i];
  }
  return p;
}

TEST(MarquardtFit, GaussianPeakAgainstTheTruthAndAnIndependentFit) {
  const Peak_Data d = read_peak();
  ASSERT_EQ(d.x.size(), 161u);
  // The same data go through both interfaces, and both must meet the same limits.
  for (const bool record_form : {false, true}) {
    Fit_Parameters_Type p = peak_parameters(d.start);
    Fit_Controls_Type c;
    c.icyc = 30;
    c.corrmax = 50;
    float chi2 = 0;
    std::vector<std::string> lines;
    Unit_Redirect out(listing);
    if (record_form) {
      Fit_Data_Type data;
      data.n_observations = static_cast<int>(d.x.size());
      data.x = d.x;
      data.y = d.y;
      data.weight = d.w;
      // In the record form the model reads its parameters from vs.pv and leaves the derivatives in
      // vs.dpv. When none are asked for, dv still holds its initial zeros and these are copied, so
      // dpv is meaningful only after a call with der set to true.
      const Curve_Model_Record model = [](int, float x, float& yc, Fit_Parameters_Type& vs, std::optional<bool> der) {
        std::vector<float> dv(4);
        yc = gaussian(x, std::span<const float>(vs.pv.data(), 4), der && *der ? std::span<float>(dv) : std::span<float>());
        for (int k = 0; k < 4; ++k) vs.dpv[k] = dv[k];
      };
      marquardt_fit_v2(model, data, c, p, listing, chi2, &lines);
    } else {
      // The weights are copied because the data are const and a curve fit can rewrite its weights,
      // as the cycle test with iw = 1 shows.
      std::vector<float> w = d.w, yc;
      marquardt_fit_v1(peak_model, d.x, d.y, w, yc, static_cast<int>(d.x.size()), c, p, listing, chi2, &lines);
    }
    const char* form = record_form ? "record form" : "array form";
    ASSERT_TRUE(c.reached) << form << "\n" << out.output();
    EXPECT_EQ(c.npvar, 4);
    // Starts at 1, so area, position and width are checked and the background is not. The first
    // check asks for agreement with the truth within three standard deviations, as noise allows;
    // the second is far tighter, because both fits minimise over the same points.
    for (int k = 1; k <= 3; ++k) {
      EXPECT_LT(std::abs(p.pv[k] - d.truth[k]), 3.0f * p.spv[k]) << form << " parameter " << k + 1;
      EXPECT_NEAR(p.pv[k], d.fit[k], 1e-4f * std::abs(d.fit[k])) << form << " parameter " << k + 1;
    }
    EXPECT_NE(lines.back().find("Convergence reached!"), std::string::npos) << form;
    EXPECT_EQ(lines.front().substr(0, 14), " => Cycle No.:") << form;
    EXPECT_EQ(lines.front().size(), 180u);
    EXPECT_NE(out.output().find(" => Final value of Chi2: "), std::string::npos);
  }
}

TEST(MarquardtFit, WithoutCyclesTheHeaderAndTheReportAreWritten) {
  const Peak_Data d = read_peak();
  Fit_Parameters_Type p = peak_parameters(d.start);
  // Fixing the background leaves three free parameters, the number expected in the header.
  p.code[0] = 0;
  Fit_Controls_Type c;
  c.icyc = 0;
  float chi2 = 0;
  std::vector<float> w = d.w, yc;
  Unit_Redirect out(listing);
  marquardt_fit_v1(peak_model, d.x, d.y, w, yc, static_cast<int>(d.x.size()), c, p, listing, chi2);
  EXPECT_FALSE(c.reached);
  const std::string dash = " -------------------------------------------------";
  const std::string head = "\n" + dash + "\n => Marquardt Least Squares Fitting for   0 cycles\n" + dash +
                           "\n\n => Number of observations   :    161\n => Number of free parameters:      3\n"
                           " => Range of variable X      : (     26.0000,     34.0000)\n";
  EXPECT_EQ(out.output().substr(0, head.size()), head);
  EXPECT_NE(out.output().find(" => There is no correlations greater than 50% "), std::string::npos);
  EXPECT_EQ(out.output().find("Cycle No."), std::string::npos);
  // With no cycle run, the area must still be the start value.
  EXPECT_EQ(p.pv[1], d.start[1]);
}

// A model whose every trial is worse until the k-th one: the cycle rejects
// trials until its last allowed one, and does not take that one either.
TEST(MarquardtCycle, TheLastAllowedTrialIsNotTaken) {
  struct Case {
    int points;
    int allowed;
  };
  // The number of trials a cycle may make depends on the number of points: 40 for 10 points, 20
  // for 2001.
  for (const Case c : {Case{10, 40}, Case{2001, 20}}) {
    int trial_passes = 0;
    const Curve_Model model = [&](int i, float, float& yc, std::span<const float>, std::optional<std::span<float>> d) {
      // The pass with derivatives returns 0 against data of 1, a squared difference of 1 per
      // point. It returns before the counter, so only passes without derivatives are counted, once
      // each at point 1.
      if (d) {
        yc = 0.0f;
        (*d)[0] = 1.0f;
        return;
      }
      if (i == 1) ++trial_passes;
      // A trial value of 11 gives a squared difference of 100 per point, worse than the 1 at the
      // start. From the last allowed trial on the model matches the data exactly, which would be
      // an improvement if the cycle took it.
      yc = trial_passes < c.allowed ? 11.0f : 1.0f;  // only the last trial fits the data
    };
    const std::vector<float> x(static_cast<std::size_t>(c.points), 0.0f), y(x.size(), 1.0f);
    std::vector<float> w(x.size(), 1.0f), yc(x.size());
    Fit_Controls_Type ctl;
    // npvar is set by hand because the cycle is called directly; in the whole fit it is worked out
    // from the parameter codes.
    ctl.npvar = 1;
    std::vector<float> a = {0.5f}, sa;
    float flamda = 2.0e-20f, chi2 = 0;
    int ifail = 0, trials = 0;
    curfit_v1(model, x, y, w, c.points, ctl, a, sa, flamda, yc, chi2, ifail, trials);
    EXPECT_EQ(ifail, 1) << c.points;
    EXPECT_EQ(trials, c.allowed) << c.points;
    EXPECT_EQ(a[0], 0.5f) << "the improving step is not taken";
  }
}

// A model undefined beyond a = 5 (NaN there): the full step to a = 10 is
// rejected as a rise of chi-square, lambda grows until the step stays
// inside, and the cycle ends on finite values.
TEST(MarquardtCycle, ATrialWhoseChiSquareIsNotANumberIsRejected) {
  const Curve_Model model = [](int, float, float& yc, std::span<const float> a, std::optional<std::span<float>> d) {
    // A NaN compares false with any number, so a rejection written only as "new chi-square greater
    // than old" would let this trial through. The data lie at 10, outside the range where the
    // model is defined, so an undamped step cannot be accepted.
    yc = a[0] > 5.0f ? std::numeric_limits<float>::quiet_NaN() : a[0];
    if (d) (*d)[0] = 1.0f;
  };
  const std::vector<float> x = {1, 2, 3}, y = {10, 10, 10};
  std::vector<float> w(3, 1.0f), yc(3);
  Fit_Controls_Type ctl;
  ctl.npvar = 1;
  std::vector<float> a = {0.0f}, sa;
  float flamda = 0.001f, chi2 = 0;
  int ifail = -1, trials = 0;
  curfit_v1(model, x, y, w, 3, ctl, a, sa, flamda, yc, chi2, ifail, trials);
  EXPECT_EQ(ifail, 0);
  EXPECT_GT(trials, 1);
  EXPECT_TRUE(std::isfinite(chi2));
  // The two bounds together show that a step was really taken and that it ended where the model is
  // defined.
  EXPECT_GT(a[0], 0.0f);
  EXPECT_LE(a[0], 5.0f);
}

TEST(MarquardtCycle, WeightsDegreesOfFreedomAndSingularMatrices) {
  // iw = 1: the weight becomes 1 / calculated value, except where that is 0.
  const Curve_Model model = [](int i, float, float& yc, std::span<const float> a, std::optional<std::span<float>> d) {
    // The calculated values are 0 at the first point and 2 * 1 = 2 at the second. The first weight
    // therefore keeps its 5, since 1/0 is not usable, and the second becomes 0.5.
    yc = i == 1 ? 0.0f : 2.0f * a[0];
    if (d) {
      (*d)[0] = i == 1 ? 1.0f : 2.0f;
      (*d)[1] = static_cast<float>(i);
    }
  };
  const std::vector<float> x = {1, 2}, y = {1, 3};
  std::vector<float> w = {5.0f, 5.0f}, yc(2);
  Fit_Controls_Type ctl;
  ctl.npvar = 2;
  ctl.iw = 1;
  std::vector<float> a = {1.0f, 0.0f}, sa;
  float flamda = 0.001f, chi2 = -1;
  int ifail = -1, trials = 0;
  curfit_v1(model, x, y, w, 2, ctl, a, sa, flamda, yc, chi2, ifail, trials);
  EXPECT_EQ(w[0], 5.0f);
  EXPECT_EQ(w[1], 0.5f);
  EXPECT_EQ(ifail, 0);
  // Two points less two parameters leave 0 degrees of freedom; dividing by that would give no
  // finite chi-square.
  EXPECT_TRUE(std::isfinite(chi2)) << "two points and two parameters: chi-square over 1 degree of freedom";

  // A parameter the model does not depend on: a singular matrix, named.
  const Curve_Model flat = [](int, float, float& yc, std::span<const float> a, std::optional<std::span<float>> d) {
    yc = a[0];
    if (d) {
      (*d)[0] = 1.0f;
      (*d)[1] = 0.0f;
    }
  };
  // The names are padded with blanks to 40 characters, as the module keeps them. The message
  // expected below ends right after "Ghost", so the padding has to be trimmed there.
  free_names = {std::string("Level") + std::string(35, ' '), std::string("Ghost") + std::string(35, ' ')};
  lsq_error = false;
  // Back to the given weights, so that this part tests only the singular matrix.
  ctl.iw = 0;
  a = {1.0f, 7.0f};
  flamda = 0.001f;
  chi2 = -1;
  curfit_v1(flat, x, y, w, 2, ctl, a, sa, flamda, yc, chi2, ifail, trials);
  EXPECT_EQ(ifail, 2);
  EXPECT_TRUE(lsq_error);
  EXPECT_EQ(lsq_error_message, " => Singular matrix!!, problem with parameter no.:    2 -> Ghost");
  // lambda and chi2 come back exactly as they went in, and ifail = 2 tells this case apart from
  // the 1 of a cycle whose trials ran out.
  EXPECT_EQ(flamda, 0.001f);
  EXPECT_EQ(chi2, -1.0f);
  lsq_error = false;
}

TEST(BoxConstraints, RelativeChangesByMagnitude) {
  Fit_Parameters_Type p;
  p.np = 3;
  // values and sigmas hold the free parameters only. With these codes values[0] belongs to pv[0] =
  // -2 and values[1] to pv[2] = 0, while pv[1] is skipped.
  p.code = {1, 0, 1};
  p.pv = {-2.0f, 5.0f, 0.0f};
  Fit_Controls_Type c;
  c.percent = 30.0f;
  free_names = {std::string("Shift") + std::string(35, ' '), std::string("Zero") + std::string(36, ' ')};
  new_values.assign(3, 9.0f);
  shifts.assign(3, 9.0f);
  // From -2 to -3 is a change of 50 %, beyond the 30 % allowed, so the value is put back. A
  // relative change from 0 has no meaning, so the 1000 passes.
  std::vector<float> values = {-3.0f, 1000.0f}, sigmas = {0.1f, 0.2f};
  bool restored = false;
  box_constraints(values, sigmas, restored, c, p);
  EXPECT_TRUE(restored);
  EXPECT_EQ(values, (std::vector<float>{-2.0f, 1000.0f})) << "a start of 0 is never constrained";
  // A parameter that was put back loses its deviation, because the fit no longer determined the
  // value it now has.
  EXPECT_EQ(sigmas, (std::vector<float>{0.0f, 0.2f}));
  EXPECT_EQ(new_values[0], -2.0f);
  EXPECT_EQ(shifts[0], 0.0f);
  EXPECT_EQ(free_names[0].substr(0, 8), "Shift-* ");
  // Again 50 %, this time towards 0: the size of the change counts, not its direction.
  values[0] = -1.0f;
  box_constraints(values, sigmas, restored, c, p);
  EXPECT_EQ(free_names[0].substr(0, 10), "Shift-*-* ") << "put back twice, marked twice";
  values[0] = -2.5f;
  box_constraints(values, sigmas, restored, c, p);
  EXPECT_FALSE(restored) << "25 % stays within 30 %";
}

TEST(MarquardtFit, DivergingParametersArePutBackAndMarked) {
  const Peak_Data d = read_peak();
  Fit_Parameters_Type p = peak_parameters(d.start);
  Fit_Controls_Type c;
  c.icyc = 3;
  c.constr = true;
  // A limit so small that ordinary shifts exceed it, so the constraint acts without a badly
  // behaved model. The listing shows it without decimals, hence the "0%" in the expected text.
  c.percent = 0.0001f;
  float chi2 = 0;
  std::vector<float> w = d.w, yc;
  std::vector<std::string> lines;
  Unit_Redirect out(listing);
  marquardt_fit_v1(peak_model, d.x, d.y, w, yc, static_cast<int>(d.x.size()), c, p, listing, chi2, &lines);
  const std::string text = out.output();
  EXPECT_NE(text.find("\n => Some parameters have been restored to their initial value \n"
                      "    because of local divergence (change >  0%)\n"
                      "    Look at the above list for parameters having a '*'\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Area-*"), std::string::npos);
}

// The shifts a step limit leaves of a trial, one row a rule.
TEST(StepLimit, ShiftsAreCutOnlyAsFarAsTheBoundsNeed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    // Each combination reads as an offset, its terms as parameter number from 1 and factor, then
    // the lower and the upper bound. The third row is 0.25 + 2 a between 0 and 1.
    std::vector<Bounded_Combination> kept;
    std::vector<float> a, b, expected;
  };
  // A cut keeps the direction of the shift and shortens it. In the third row the combination would
  // go from 0.25 to 2.25 with room for 0.75, so the fraction is 0.75/2 and the parameter stops at
  // 0.375. With two terms the sum falls from 0.5 to -1, so one third of both shifts is left: 0.25
  // - 0.5/3 = 1/12 and 0.25 - 1/3 = -1/12.
  const std::vector<Case> cases = {
      {"inside: the whole shift", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {0.5f}, {0.75f}, {0.75f}},
      {"leaving below: cut onto the bound", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {0.25f}, {-0.75f}, {0.0f}},
      {"leaving above, through an offset and a factor", {{0.25f, {{1, 2.0f}}, 0.0f, 1.0f}}, {0.0f}, {1.0f},
       {0.375f}},
      {"outside: no further out", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {-0.5f}, {-0.75f}, {-0.5f}},
      {"outside: nearer, the whole shift", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {-0.5f}, {-0.25f}, {-0.25f}},
      {"a parameter in no combination keeps its shift", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {0.5f, 3.0f},
       {-0.5f, 7.0f}, {0.0f, 7.0f}},
      {"two terms cut by one fraction", {{0.0f, {{1, 1.0f}, {2, 1.0f}}, 0.0f, 1.0f}}, {0.25f, 0.25f},
       {-0.25f, -0.75f}, {1.0f / 12.0f, -1.0f / 12.0f}},
      {"a trial that is no number: no shift", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {0.5f}, {nan}, {0.5f}},
      {"a start that is no number: the trial as it is", {{0.0f, {{1, 1.0f}}, 0.0f, 1.0f}}, {nan}, {2.0f}, {2.0f}},
      // The first combination stays within while the shared term rises; cut
      // for the second, it leaves through its own falling term: a second
      // pass cuts both of its terms.
      {"a cut shared term brings another combination out: cut as well",
       {{0.0f, {{1, 1.0f}, {2, 1.0f}}, 0.0f, 1.0f}, {0.0f, {{1, 1.0f}}, 0.0f, 1.0f}},
       {0.5f, 0.0f},
       {1.5f, -1.25f},
       {0.5f + 1.0f / 3.0f, -1.25f * 2.0f / 3.0f}},
  };
  for (const Case& c : cases) {
    // limit_shifts changes the trial in place, so it gets a copy; the start values are only read.
    std::vector<float> b = c.b;
    limit_shifts(c.kept, c.a, b);
    ASSERT_EQ(b.size(), c.expected.size()) << c.what;
    for (std::size_t k = 0; k < b.size(); ++k) EXPECT_NEAR(b[k], c.expected[k], 1e-6f) << c.what << ", value " << k + 1;
  }
}

// A line a0 + a1 x fitted to points that fall, with a1 held at 0 or more by
// a step limit: the fit converges (and says so) with a1 on its bound and a0
// the weighted mean of the points, the minimum the bound leaves; points
// that rise give the free line itself, as without the limit.
TEST(MarquardtFit, ABoundedParameterStaysOnItsBoundAndTheOthersFitThere) {
  const std::vector<float> x = {1, 2, 3, 4, 5, 6};
  const Curve_Model line = [](int, float xi, float& yc, std::span<const float> a, std::optional<std::span<float>> d) {
    yc = a[0] + a[1] * xi;
    if (d) (*d)[0] = 1.0f, (*d)[1] = xi;
  };
  // The only term is parameter 2, the slope, with factor 1. The upper bound is so large that only
  // the lower one can act here.
  const std::vector<Bounded_Combination> slope_at_least_0 = {{0.0f, {{2, 1.0f}}, 0.0f, 1.0e30f}};
  const Step_Limit limit = [&](std::span<const float> a, std::span<float> b) { limit_shifts(slope_at_least_0, a, b); };
  for (const bool falling : {true, false}) {
    std::vector<float> y;
    // The extra 0.5 at x = 3 takes the points off a perfect line, so the minimum keeps a residual
    // and the weights matter.
    for (const float xi : x) y.push_back((falling ? 20.0f - 1.5f * xi : 2.0f + 1.5f * xi) + (xi == 3.0f ? 0.5f : 0.0f));
    const std::vector<float> weights = {1.0f, 2.0f, 1.0f, 0.5f, 1.0f, 4.0f};
    // The truth: the weighted mean for falling points, the weighted line
    // for rising ones (closed forms, in double).
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sw += weights[i], sx += weights[i] * x[i], sy += weights[i] * y[i];
      sxx += weights[i] * x[i] * x[i], sxy += weights[i] * x[i] * y[i];
    }
    const double slope = (sw * sxy - sx * sy) / (sw * sxx - sx * sx);
    // With the slope held at 0 only the constant is left to fit, and its minimum is sy/sw. For the
    // falling points that is 132 / 9.5 = 13.89, far from the 20 in the formula of the data.
    const double a0 = falling ? sy / sw : (sy - slope * sx) / sw, a1 = falling ? 0.0 : slope;
    Fit_Parameters_Type p;
    p.np = 2;
    // The slope starts at 0.5, inside its bound, so for falling points the limit has to stop it on
    // the way down.
    p.pv[0] = 1.0f, p.pv[1] = 0.5f;
    p.code[0] = p.code[1] = 1;
    Fit_Controls_Type c;
    c.icyc = 20;
    std::vector<float> w = weights, yc;
    float chi2 = 0;
    Unit_Redirect out(listing);
    marquardt_fit_v1(line, x, y, w, yc, static_cast<int>(x.size()), c, p, listing, chi2, nullptr, limit);
    const char* what = falling ? "falling points" : "rising points";
    EXPECT_TRUE(c.reached) << what << "\n" << out.output();
    EXPECT_NEAR(p.pv[0], a0, 1e-4 * std::fabs(a0)) << what;
    if (falling) {
      // Exact equality is asked for: the cut must land on the bound itself, because a value a
      // rounding error below 0 would already break the limit.
      EXPECT_EQ(p.pv[1], 0.0f) << what << ": on its bound, not beyond";
    } else {
      EXPECT_NEAR(p.pv[1], a1, 1e-5) << what;
    }
  }
}

}  // namespace
