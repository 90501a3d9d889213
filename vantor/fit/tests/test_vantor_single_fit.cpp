// The single-peak fits of command files and of the Calculations menu: the
// starting values taken from the displayed range, the ranges that start
// nothing, and patterns computed with the program's own peak model at
// realistic settings (Caglioti widths, a mixing linear in 2theta, a sloping
// background, the Kalpha doublet, counting noise) fitted back from those
// starting values to a convergence the fit declares, from the menu and from a
// command file, with the pattern restored to its full length afterwards.
#include <cmath>
#include <random>
#include <sstream>

#include "cw_peak_model.h"
#include "fit_test_support.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powderprofiles_finger.h"
#include "tool_tests.h"
#include "vantor_test_support.h"
#include "fit_drivers.h"
#include "fit_plots.h"
#include "fit_results.h"
#include "single_peak_fits.h"

namespace vantor {
bool run_command_file(const std::string& name);
}

using namespace vantor;
using namespace vantor_test;
namespace cw = vantor::cw_diffraction_pv;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

constexpr double pi = 3.141592653589793;

// The settings of the instrument the patterns are made with: Caglioti
// U, V, W, the mixing eta0 + X 2theta.
constexpr float U = 0.0040f, V = -0.0030f, W = 0.0025f, ETA0 = 0.35f, XETA = 0.002f;

struct Peak_Truth {
  float position, intensity;
};

// The full width of the instrument at 2theta.
float caglioti(float two_theta) {
  const double t = std::tan(two_theta * pi / 360.0);
  return static_cast<float>(std::sqrt(t * (U * t + V) + W));
}

class VantorSingleFit : public Started_Test {
 protected:
  void start() {
    start_in("single", "[OPTIONS]\nwrite_log_file = Y\n");
    open_main_window();
    cwl_fit = Cwl_Fit_Data{};  // no earlier fit's codes
    tlvr::powderprofiles_finger::init_prof_val();
    vp.run_Vantor_by_command_line = false;
    vp.run_vantor_by_command_file = false;
    drv::answer_button("Vantor message: profile fitting ", 1, true);
    drv::answer_button("Vantor message:", 1, true);
    drv::answer_button("Vantor message: Profile fitting procedure", 1, true);
    // A fit that has not converged is not continued: it must declare it.
    drv::answer_button("Profile fitting", rw::IDNO, true);
  }
  // The fit data of the instrument as an earlier fit leaves them: U, V, Z
  // and X known, nothing refined.
  static void instrument(bool doublet) {
    Cwl_Fit_Data& f = cwl_fit;
    f = Cwl_Fit_Data{};
    f.Inte = 1;
    f.Lambda1 = 1.540598f;
    f.Lambda2 = doublet ? 1.544390f : 1.540598f;
    f.lambda_ratio = f.Lambda2 / f.Lambda1;
    f.Jobt = doublet ? 1 : 2;
    at1(f.cwl_params.pv, 4) = U;
    at1(f.cwl_params.pv, 5) = V;
    at1(f.cwl_params.pv, 9) = XETA;
  }
  // The program's own model, without noise, at the points x: the peaks on a
  // background running linearly from b1 at x.front() to b2 at x.back().
  static std::vector<double> model(const std::vector<float>& x, const std::vector<Peak_Truth>& peaks, bool doublet,
                                   float b1, float b2) {
    instrument(doublet);
    Cwl_Fit_Data& f = cwl_fit;
    f.Nbac = 2;
    f.bg_pos(1) = x.front();
    f.bg_pos(2) = x.back();
    const float v[9] = {doublet ? 0.5f : 0.0f, 0, 0, U, V, W, 0, ETA0, XETA};
    for (int j = 1; j <= 9; ++j) at1(f.cwl_params.pv, j) = v[j - 1];
    at1(f.cwl_params.pv, 10) = b1;
    at1(f.cwl_params.pv, 11) = b2;
    int j = 12;
    for (const Peak_Truth& p : peaks) {
      at1(f.cwl_params.pv, j) = p.position;
      at1(f.cwl_params.pv, j + 1) = p.intensity;
      j += 4;
    }
    f.cwl_params.np = j - 1;
    std::vector<double> y;
    for (std::size_t i = 0; i < x.size(); ++i) {
      float yi = 0;
      cw::sum_pv_peaks(static_cast<int>(i) + 1, x[i], yi, {}, std::nullopt);
      y.push_back(yi);
    }
    instrument(doublet);
    return y;
  }
  static std::vector<float> counted(const std::vector<double>& mean, unsigned seed = 20261228u) {
    std::mt19937 gen(seed);
    std::vector<float> y;
    for (double m : mean) y.push_back(static_cast<float>(std::poisson_distribution<long>(m)(gen)));
    return y;
  }
  // The points as a two-column file, read as the shown pattern.
  void load(const std::string& name, const std::vector<float>& x, const std::vector<float>& y) {
    write_xy(name, x, y);
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok);
    vp.num_file_on_screen = vp.Npat;
  }
  void write_xy(const std::string& name, const std::vector<float>& x, const std::vector<float>& y) {
    std::ostringstream out;
    out.precision(9);
    for (std::size_t i = 0; i < x.size(); ++i) out << x[i] << " " << y[i] << "\n";
    write_file(dir->file(name), out.str());
  }
  static std::vector<float> grid(float from, float to, float step) {
    std::vector<float> x;
    for (int i = 0; from + step * static_cast<float>(i) <= to + 0.5f * step; ++i)
      x.push_back(from + step * static_cast<float>(i));
    return x;
  }
  static void show(float lo, float hi) {
    vp.zoom_Xmin = lo;
    vp.zoom_Xmax = hi;
  }
  // The starting values of the listing of a job: the two background lines
  // (position, height) and the peak line (position, intensity, width shift).
  struct Start {
    std::vector<std::array<float, 2>> background;
    std::array<float, 3> peak{};
  };
  static Start starting_values(const std::string& listing) {
    const std::vector<std::string> lines = lines_of_file(listing);
    Start s;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      if (lines[k].find("Scatt. Variable     Background  Flag") != std::string::npos)
        for (std::size_t b = k + 1; b < lines.size() && !trimmed(lines[b]).empty(); ++b) {
          float pos = 0, height = 0;
          int code = 0;
          if (fio::read_formatted(lines[b], "(2F18.4,I4)", pos, height, code) == 0) s.background.push_back({pos, height});
        }
      if (lines[k].find("Position      Intensity      D-Gamma") != std::string::npos && k + 2 < lines.size()) {
        float eta = 0;
        fio::read_formatted(lines[k + 2], "(F14.6,F14.2,2F14.6)", s.peak[0], s.peak[1], s.peak[2], eta);
        break;
      }
    }
    return s;
  }
};

}  // namespace

TEST_F(VantorSingleFit, StartingValuesFromTheDisplayedRange) {
  start();
  // A Gaussian on a background sloping from 500 to 300, a plateau of two
  // equal highest counts at 30.02 and 30.03 (the first of them wins).
  std::vector<float> x = grid(29.0f, 31.0f, 0.01f), y;
  for (float xi : x) {
    const float d = (xi - 30.025f) / 0.06f;
    y.push_back(std::round(500.0f - 100.0f * (xi - 29.0f) + 4000.0f * std::exp(-0.5f * d * d)));
  }
  const int top = 103;  // 30.02 and 30.03 made equal and highest
  y[top - 1] = y[top] = 5000.0f;
  load("slope.xy", x, y);
  show(29.205f, 30.805f);
  cwl_fit.IRF = 1;  // left on by an input file: the single-peak job has no IRF output
  ASSERT_TRUE(run_command(616));
  EXPECT_FALSE(fs::exists(dir->file("slope_PF.IRF")));
  EXPECT_TRUE(fs::exists(dir->file("slope_PF.ref")));
  const Start s = starting_values(dir->file("slope_PF.out"));
  ASSERT_EQ(s.background.size(), 2u);
  // The ends: the first point beyond 29.205 and the last before 30.805.
  EXPECT_NEAR(s.background[0][0], 29.21f, 1e-4f);
  EXPECT_NEAR(s.background[0][1], y[21], 1e-3f);
  EXPECT_NEAR(s.background[1][0], 30.80f, 1e-4f);
  EXPECT_NEAR(s.background[1][1], y[180], 1e-3f);
  EXPECT_NEAR(s.peak[0], 30.02f, 1e-5f) << "the first of two equal highest points";
  // The width: the full width at half maximum of the Gaussian of the second
  // moment of the net counts over the peak (within three half-height widths
  // of the top), in single precision like the program; the intensity that
  // width times the net height.
  const float slope = (y[180] - y[21]) / (x[180] - x[21]), intercept = y[21] - x[21] * slope;
  const auto net = [&](int i) { return y[i] - (intercept + slope * x[i]); };
  int left = top - 1, right = top - 1;
  while (left > 21 && net(left) > 0.5f * net(top - 1)) --left;
  while (right < 180 && net(right) > 0.5f * net(top - 1)) ++right;
  float s0 = 0, s2 = 0;
  for (int i = 21; i <= 180; ++i) {
    if (std::fabs(x[i] - 30.02f) > 3.0f * std::fabs(x[right] - x[left])) continue;
    s0 += net(i);
    s2 += (x[i] - 30.02f) * (x[i] - 30.02f) * net(i);
  }
  const float fwhm0 = std::sqrt(8.0f * std::log(2.0f)) * std::sqrt(std::fabs(s2 / s0));
  EXPECT_NEAR(s.peak[2], fwhm0, 1e-5f);
  // Which is the full width of the Gaussian, sqrt(8 ln 2) of its sigma
  // 0.06, within the plateau the two equal tops make.
  EXPECT_NEAR(s.peak[2], 2.35482f * 0.06f, 0.01f);
  EXPECT_NEAR(s.peak[1], fwhm0 * (5000.0f - (intercept + slope * 30.02f)), 0.01f);
  EXPECT_FLOAT_EQ(cwl_fit.value(6), 0.0f) << "W starts at 0: the width shift carries the width";
  EXPECT_EQ(cwl_fit.Jobt, 2);
  EXPECT_FLOAT_EQ(cwl_fit.lambda_ratio, 1.0f);
  EXPECT_EQ(cwl_fit.Ncyc, 99);
  // The job asked nothing and refined what the mode refines.
  EXPECT_EQ(prompts_titled("Starting parameters for CWL data profile fitting procedure"), 0);
  for (int j : {8, 10, 11, 12, 13, 14}) EXPECT_EQ(cwl_fit.flag(j), 1) << j;
  for (int j : {2, 3, 4, 5, 6, 7, 9}) EXPECT_EQ(cwl_fit.flag(j), 0) << j;
  // The whole pattern is back afterwards, the fit plot's observed curve.
  EXPECT_EQ(vp.nombre_de_points(1), static_cast<int>(x.size()));
  EXPECT_FLOAT_EQ(vp.X(1, 1), 29.0f);
  EXPECT_FLOAT_EQ(vp.Y(top, 1), 5000.0f);
}

TEST_F(VantorSingleFit, RangesThatStartNothing) {
  struct Case {
    const char* what;
    std::vector<float> y;
    float lo, hi;
    std::string reason;  // after " ! No single peak to fit in the displayed range: "
  };
  const std::string extent = " and the pattern's points 10.0000 - 15.0000";
  const std::vector<Case> cases = {
      {"one point in the range", {5, 9, 40, 9, 5, 4}, 11.5f, 12.5f,
       "it holds fewer than two points, the range 11.5000 - 12.5000" + extent},
      {"a range between two points", {5, 9, 40, 9, 5, 4}, 11.2f, 11.8f,
       "it holds no point, the range 11.2000 - 11.8000" + extent},
      {"a window beyond the data", {5, 9, 40, 9, 5, 4}, 16.0f, 20.0f,
       "it lies beyond the data, the range 16.0000 - 20.0000" + extent},
      {"background alone", {5, 5, 5, 5, 5, 5}, 10.5f, 14.5f,
       "no peak stands out of the background: the highest point is 0.0 sigma above the line through the ends, 5 "
       "are needed"},
      {"background with its noise", {100, 108, 95, 112, 97, 104}, 10.5f, 14.5f,
       "no peak stands out of the background: the highest point is 1.1 sigma above the line through the ends, 5 "
       "are needed"},
      {"no positive count", {0, 0, 0, 0, 0, 0}, 10.5f, 14.5f, "no point of the range has a positive count"},
  };
  start();
  for (const Case& c : cases) {
    vp.Npat = vp.nb_pattern_to_plot = 0;
    const std::vector<float> x = {10, 11, 12, 13, 14, 15};
    load("few.xy", x, c.y);
    show(c.lo, c.hi);
    const int shown = static_cast<int>(drv::prompts().size());
    ASSERT_TRUE(run_command(616));
    EXPECT_FALSE(fs::exists(dir->file("few_PF.out"))) << c.what << ": no job started";
    EXPECT_EQ(vp.Npat, 1) << c.what;
    ASSERT_EQ(vp.nombre_de_points(1), 6) << c.what;
    for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(vp.Y(i, 1), c.y[static_cast<std::size_t>(i - 1)]) << c.what;
    ASSERT_EQ(static_cast<int>(drv::prompts().size()), shown + 1) << c.what;
    EXPECT_EQ(drv::prompts().back().message, " ! No single peak to fit in the displayed range: " + c.reason + " !")
        << c.what;
    EXPECT_FALSE(fs::exists(dir->file("few_PF.RST"))) << c.what << ": nothing appended";
  }
}

TEST_F(VantorSingleFit, ACopperDoubletFromTheMenuLandsOnItsValues) {
  start();
  const std::vector<float> x = grid(44.0f, 46.5f, 0.01f);
  const Peak_Truth truth{45.2f, 30000.0f};
  const std::vector<double> mean = model(x, {truth}, true, 320.0f, 260.0f);
  load("cu.xy", x, counted(mean));
  const int full = vp.nombre_de_points(1);
  show(44.0f, 46.5f - 0.005f);
  Log_Lines log;
  ASSERT_TRUE(run_command(617));
  EXPECT_TRUE(has_line(log.since(), "> Automatic fit of a cupper Kalpha doublet:"));
  const Cwl_Fit_Data& f = cwl_fit;
  ASSERT_TRUE(f.cwl_controls.reached) << "the fit declares its convergence";
  EXPECT_EQ(f.Jobt, 1);
  EXPECT_FLOAT_EQ(f.Lambda1, 1.540598f);
  EXPECT_FLOAT_EQ(f.Lambda2, 1.544390f);
  EXPECT_FLOAT_EQ(vp.alpha1, 1.540598f);
  EXPECT_FLOAT_EQ(vp.alpha2, 1.544390f);
  EXPECT_FLOAT_EQ(vp.ratio_I, 0.5f);
  EXPECT_EQ(f.flag(1), 1) << "the ratio refined";
  EXPECT_NEAR(f.value(1), 0.5f, 0.03f);
  EXPECT_NEAR(f.value(12), truth.position, 0.003f);
  EXPECT_NEAR(f.value(12), truth.position, 3.0f * at1(f.cwl_params.spv, 12));
  EXPECT_NEAR(f.value(13), truth.intensity, 0.02f * truth.intensity);
  EXPECT_NEAR(cw::fwhm1(1), caglioti(truth.position), 0.01f * caglioti(truth.position));
  EXPECT_NEAR(f.value(8), ETA0, 0.05f) << "eta0, with X as the instrument has it";
  // The whole pattern is back, and the fit's result is on the screen.
  EXPECT_EQ(vp.nombre_de_points(1), full);
  EXPECT_FLOAT_EQ(vp.X(full, 1), x.back());
  EXPECT_TRUE(fs::exists(dir->file("cu_PF.xrf")));
  EXPECT_EQ(prompts_titled("Vantor message: profile fitting "), 1);
  EXPECT_EQ(vp.nombre_de_regions_exclues, 0) << "the fitting mode adds no excluded region";
  EXPECT_TRUE(vp.quendo_again);
  EXPECT_FALSE(vp.quendo_calcul);
}

TEST_F(VantorSingleFit, CommandFileKeywordsFitWithoutAQuestion) {
  start();
  const std::vector<float> x = grid(28.0f, 30.0f, 0.01f);
  const Peak_Truth doublet{29.0f, 20000.0f}, single{28.9f, 15000.0f};
  write_xy("CU.DAT", x, counted(model(x, {doublet}, true, 200.0f, 240.0f)));
  write_xy("SINGLE.DAT", x, counted(model(x, {single}, false, 150.0f, 150.0f), 7u));
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  const int asked = static_cast<int>(drv::prompts().size());

  write_file(dir->file("JOB.CMD"), "FILE CU.DAT 1\nFIT_SINGLE_DOUBLET_CU 28.0 29.995\n");
  ASSERT_TRUE(run_command_file(dir->file("JOB.CMD")));
  const Cwl_Fit_Data& f = cwl_fit;
  ASSERT_TRUE(f.cwl_controls.reached);
  EXPECT_EQ(f.Jobt, 1);
  EXPECT_FLOAT_EQ(f.Lambda1, 1.540598f);
  EXPECT_FLOAT_EQ(f.Lambda2, 1.544390f);
  EXPECT_NEAR(f.value(12), doublet.position, 0.003f);
  EXPECT_NEAR(f.value(13), doublet.intensity, 0.02f * doublet.intensity);
  EXPECT_NEAR(f.value(1), 0.5f, 0.03f);
  EXPECT_TRUE(fs::exists(dir->file("CU_PF.xrf")));
  EXPECT_EQ(vp.nombre_de_points(vp.num_file_on_screen), static_cast<int>(x.size())) << "no fit plot in a batch";

  write_file(dir->file("ONE.CMD"), "FILE SINGLE.DAT 1\nFIT_SINGLE_PEAK 28.0 29.995\n");
  ASSERT_TRUE(run_command_file(dir->file("ONE.CMD")));
  ASSERT_TRUE(f.cwl_controls.reached);
  EXPECT_EQ(f.Jobt, 2);
  EXPECT_FLOAT_EQ(f.lambda_ratio, 1.0f);
  EXPECT_EQ(f.flag(1), 0) << "a single line has no ratio to refine";
  EXPECT_NEAR(f.value(12), single.position, 0.002f);
  EXPECT_NEAR(f.value(13), single.intensity, 0.02f * single.intensity);
  EXPECT_NEAR(cw::fwhm1(1), caglioti(single.position), 0.01f * caglioti(single.position));
  EXPECT_EQ(vp.nombre_de_points(vp.num_file_on_screen), static_cast<int>(x.size()));
  EXPECT_EQ(static_cast<int>(drv::prompts().size()), asked) << "nothing asked, nothing shown";
}

// Ideal pseudo-Voigt peaks of 0.15 degrees (the textbook normalised
// Gaussian and Lorentzian of one full width at half maximum, not the
// program's model) on sloping backgrounds, counted with Poisson noise of a
// fixed seed and fitted by command files: from the width of the moments the
// fit comes back to the peak's position, width and mixing within a few of
// its standard deviations, declares its convergence and the run ends well.
// The ranges are narrow ones, one ending on the last point, and the whole
// of a freshly opened pattern. Where a row gives them, the fit ends on the
// values of an independent fit of the same counts (the same model and
// weights 1/y, the mixing bounded to 0 to 1): scipy.optimize.curve_fit.
TEST_F(VantorSingleFit, NoisyPseudoVoigtPeaksComeBackFromTheirMomentWidth) {
  struct Case {
    float position, eta, area, b1, b2;
    float from, to;       // the pattern's points, 0.01 apart
    const char* limits;   // the arguments of FIT_SINGLE_PEAK
    unsigned seed;
    double H = 0.15;      // the full width at half maximum
    // scipy's position, FWHM, mixing and Chi2 (over n - 6), when given.
    std::array<double, 4> scipy = {};
  };
  const std::vector<Case> cases = {
      {20.0f, 0.10f, 600.0f, 300.0f, 280.0f, 19.0f, 21.0f, "19.2 20.8", 101u},
      {31.5f, 0.25f, 500.0f, 150.0f, 170.0f, 30.0f, 33.0f, "30.5 32.5", 102u},
      {45.0f, 0.40f, 800.0f, 400.0f, 350.0f, 44.0f, 46.0f, "44.3 45.7", 103u},
      {58.2f, 0.55f, 400.0f, 120.0f, 120.0f, 57.0f, 59.5f, "57.4 59.0", 104u},
      {72.7f, 0.70f, 1200.0f, 500.0f, 450.0f, 71.5f, 74.0f, "72.0 73.4", 105u},
      {96.0f, 0.85f, 640.0f, 200.0f, 240.0f, 95.0f, 97.0f, "95.2 96.8", 106u},
      {31.0f, 0.45f, 720.0f, 250.0f, 230.0f, 28.0f, 32.0f, "28.0 32.0", 107u},  // to the last point
      {25.0f, 0.40f, 1000.0f, 100.0f, 140.0f, 10.0f, 40.0f, "", 108u},  // the whole pattern
      // A weak, nearly Gaussian peak that a start from half its width
      // took to a width of 0.042 and a mixing of 2.04.
      {20.0f, 0.05f, 100.0f, 100.0f, 100.0f, 19.0f, 21.0f, "", 7u},
      // A Gaussian whose counts a mixing below 0 fits best: a fit that held
      // its mixing at 1e-6 without a derivative drifted to -0.0266 and did
      // not converge. scipy (bounded): 31.99974, 0.2011608, 0, 1.018630.
      {32.0f, 0.0f, 500.0f, 100.0f, 100.0f, 31.0f, 33.0f, "", 12u, 0.2, {31.99974, 0.2011608, 0.0, 1.018630}},
      // A peak 0.08 before the end of the scan, which took the fit outside
      // the data (34.85, a FWHM of 1.5). scipy (bounded): 33.91969,
      // 0.1988675, 0.4208996, 0.968743.
      {33.92f, 0.4f, 500.0f, 100.0f, 100.0f, 30.0f, 34.0f, "", 1u, 0.2, {33.91969, 0.1988675, 0.4208996, 0.968743}},
  };
  start();
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE("peak at " + std::to_string(c.position) + ", eta " + std::to_string(c.eta));
    const double H = c.H, g = std::sqrt(4.0 * std::log(2.0) / pi) / H;
    const std::vector<float> x = grid(c.from, c.to, 0.01f);
    std::vector<double> mean;
    for (float xi : x) {
      const double d = (xi - c.position) / H;
      const double pv = c.eta * 2.0 / (pi * H) / (1.0 + 4.0 * d * d) +
                        (1.0 - c.eta) * g * std::exp(-4.0 * std::log(2.0) * d * d);
      const double b = c.b1 + (c.b2 - c.b1) * (xi - x.front()) / (x.back() - x.front());
      mean.push_back(b + c.area * pv);
    }
    const std::string name = "PV" + std::to_string(k + 1);
    write_xy(name + ".DAT", x, counted(mean, c.seed));
    cwl_fit = Cwl_Fit_Data{};  // no earlier fit's widths: the moments start it
    write_file(dir->file(name + ".CMD"),
               "FILE " + name + ".DAT 1\nFIT_SINGLE_PEAK " + std::string(c.limits) + "\n");
    ASSERT_TRUE(run_command_file(dir->file(name + ".CMD")));
    const Cwl_Fit_Data& f = cwl_fit;
    ASSERT_TRUE(f.cwl_controls.reached);
    EXPECT_TRUE(quendo_files.flag.empty()) << quendo_files.flag;
    const float position = f.value(12), fwhm = f.value(14), eta = f.value(8);
    const float s_position = at1(f.cwl_params.spv, 12), s_fwhm = at1(f.cwl_params.spv, 14),
                s_eta = at1(f.cwl_params.spv, 8);
    EXPECT_NEAR(cw::fwhm1(1), fwhm, 1e-6f) << "no Caglioti term: the width shift is the width";
    EXPECT_NEAR(position, c.position, 4.0f * s_position);
    EXPECT_NEAR(fwhm, H, 4.0f * s_fwhm);
    EXPECT_NEAR(eta, c.eta, 4.0f * s_eta);
    // And the deviations are those of counts of this size, not of a fit
    // that lost the peak.
    EXPECT_LT(s_position, 0.003f);
    EXPECT_LT(s_fwhm, 0.01f);
    EXPECT_LT(s_eta, 0.15f);
    if (c.scipy[1] == 0.0) continue;
    EXPECT_NEAR(position, c.scipy[0], 2e-5);
    EXPECT_NEAR(fwhm, c.scipy[1], 1e-4 * c.scipy[1]);
    EXPECT_NEAR(eta, c.scipy[2], 2e-4);
    EXPECT_GE(eta, 0.0f);
    float chi2 = 0;
    for (const std::string& l : lines_of_file(dir->file(name + "_PF.out")))
      if (l.rfind(" => Final value of Chi2:", 0) == 0) chi2 = std::stof(l.substr(l.find(':') + 1));
    EXPECT_NEAR(chi2, c.scipy[3], 1e-4 * c.scipy[3]);
  }
}

// A noise-free pseudo-Voigt (a simulated profile, an engine's calculated
// pattern) fits: its Chi2 is next to nothing, yet the fit is declared, its
// results written and the run ends well, for counts of every size. The
// profile is the textbook normalised one of 0.15 degrees at 30, mixing 0.4,
// on a flat background, 401 points from 29 to 31.
TEST_F(VantorSingleFit, AnExactProfileFitsAtEveryScale) {
  constexpr double H = 0.15, eta = 0.4, position = 30.0;
  struct Case {
    double area, background;
  };
  start();
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  const double g = std::sqrt(4.0 * std::log(2.0) / pi) / H;
  int k = 0;
  for (const Case& c : {Case{300.0, 50.0}, Case{3.0e4, 5.0e3}, Case{3.0e7, 5.0e6}}) {
    SCOPED_TRACE("area " + std::to_string(c.area));
    const std::vector<float> x = grid(29.0f, 31.0f, 0.005f);
    ASSERT_EQ(x.size(), 401u);
    std::vector<float> y;
    for (float xi : x) {
      const double d = (xi - position) / H;
      y.push_back(static_cast<float>(c.background + c.area * (eta * 2.0 / (pi * H) / (1.0 + 4.0 * d * d) +
                                                               (1.0 - eta) * g * std::exp(-4.0 * std::log(2.0) * d * d))));
    }
    const std::string name = "EXACT" + std::to_string(++k);
    write_xy(name + ".DAT", x, y);
    cwl_fit = Cwl_Fit_Data{};
    write_file(dir->file(name + ".CMD"), "FILE " + name + ".DAT 1\nFIT_SINGLE_PEAK\n");
    ASSERT_TRUE(run_command_file(dir->file(name + ".CMD"))) << last_box_message();
    const Cwl_Fit_Data& f = cwl_fit;
    ASSERT_TRUE(f.cwl_controls.reached);
    EXPECT_TRUE(quendo_files.fitted);
    EXPECT_TRUE(fs::exists(dir->file(name + "_PF.xrf")));
    EXPECT_NEAR(f.value(12), position, 1e-4);
    EXPECT_NEAR(f.value(14), H, 1e-4);
    EXPECT_NEAR(f.value(8), eta, 1e-3);
    EXPECT_NEAR(f.value(13), c.area, 1e-3 * c.area);
  }
}

TEST_F(VantorSingleFit, APatternOfAnotherSlotKeepsItsOwnSigmasWithItsPoints) {
  start_in("single", "[OPTIONS]\nwrite_log_file = Y\nsigma_arrays = Y\n");
  open_main_window();
  cwl_fit = Cwl_Fit_Data{};
  tlvr::powderprofiles_finger::init_prof_val();
  drv::answer_button("Vantor message: profile fitting ", 1, true);
  drv::answer_button("Vantor message:", 1, true);
  drv::answer_button("Profile fitting", rw::IDNO, true);
  load("flat.xy", {20.0f, 21.0f, 22.0f}, {5.0f, 5.0f, 5.0f});
  // Pattern 2 with sigmas of its own: large outside the peak's range, so
  // that sigmas left at the old places would weigh the fit wrongly.
  const std::vector<float> x = grid(33.0f, 36.0f, 0.01f);
  const Peak_Truth truth{34.5f, 25000.0f};
  const std::vector<float> y = counted(model(x, {truth}, false, 180.0f, 180.0f), 11u);
  std::ostringstream out;
  out.precision(9);
  for (std::size_t i = 0; i < x.size(); ++i)
    out << x[i] << " " << y[i] << " " << (x[i] < 34.0f ? 1000.0f : std::sqrt(y[i])) << "\n";
  write_file(dir->file("own.xy"), out.str());
  vp.current_file_name = dir->file("own.xy");
  vp.Num_file_format = 1;
  lecture_fichier();
  ASSERT_TRUE(vp.Lecture_ok);
  ASSERT_EQ(vp.Npat, 2);
  ASSERT_TRUE(vp.sigma(2));
  vp.num_file_on_screen = 2;
  show(34.005f, 35.0f);
  ASSERT_TRUE(run_command(616));
  ASSERT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_NEAR(cwl_fit.value(12), truth.position, 0.002f);
  // The fitted points carry their own sigmas: the first is 34.01.
  ASSERT_GE(fit_points.n, 2);
  EXPECT_NEAR(fit_points.x[0], 34.01f, 1e-4f);
  EXPECT_NEAR(fit_points.w[0], 1.0f / y[101], 1e-3f / y[101]);
  // The fit plot replaced the display: the whole pattern is back in its
  // first slot, the calculated curve beside it untouched.
  EXPECT_EQ(vp.num_file_on_screen, 1);
  EXPECT_EQ(vp.nombre_de_points(1), static_cast<int>(x.size()));
  EXPECT_FLOAT_EQ(vp.X(1, 1), 33.0f);
  EXPECT_NEAR(vp.sigY(1, 1), 1000.0f, 1e-3f);
  EXPECT_EQ(vp.data_file(2).name, "jzx_fit.cal");
  EXPECT_EQ(vp.nombre_de_points(2), fit_points.n);
}

TEST_F(VantorSingleFit, APatternConvertedFromARawFileNamesItsRawFile) {
  start();
  // A multi-counter raw file of 20 counters, counter 3 holding a Kalpha
  // doublet made with the program's model, the others a flat 100.
  const std::vector<float> x = grid(44.0f, 46.5f, 0.01f);
  const Peak_Truth truth{45.2f, 30000.0f};
  const std::vector<float> peak = counted(model(x, {truth}, true, 320.0f, 260.0f));
  const std::vector<float> flat = counted(std::vector<double>(x.size(), 100.0), 5u);
  std::string t = "multi-counter data\nwave lambda :: 1.540598\nline 3\nefficiencies\n";
  for (int k = 0; k < 20; ++k) t += "0 ";
  t += "\ndiv\nmon\nomega\ntemp\nowner\n-----\n2theta_1\n";
  for (std::size_t i = 0; i <= x.size(); ++i) {
    // One record more than points: the last one read does not count.
    const std::size_t r = std::min(i, x.size() - 1);
    t += fio::fmt("(F10.3)", x[r]);
    for (int k = 1; k <= 20; ++k) t += fio::fmt("(F10.1)", k == 3 ? peak[r] : flat[r]);
    t += " 0\n";
  }
  write_file(dir->file("tri.he3"), t);
  vp.current_file_name = dir->file("tri.he3");
  vp.Num_file_format = 52;
  lecture_fichier();
  ASSERT_TRUE(vp.Lecture_ok);
  ASSERT_EQ(vp.Npat, 20);
  ASSERT_EQ(vp.nombre_de_points(3), static_cast<int>(x.size()));
  EXPECT_EQ(vp.data_file(3).raw_path, dir->file("tri.he3"));
  EXPECT_EQ(vp.data_file(3).raw_format, 52);

  // Counter 3 fitted: copied as the only pattern, named by its raw file.
  vp.num_file_on_screen = 3;
  show(44.0f, 46.495f);
  ASSERT_TRUE(run_command(617));
  ASSERT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_NEAR(cwl_fit.value(12), truth.position, 0.003f);
  EXPECT_EQ(vp.fit_file_name, dir->file("tri.he3"));
  EXPECT_EQ(vp.fit_file_format, 52);
  auto xrf = lines_of_file(dir->file("tri_PF.xrf"));
  ASSERT_GE(xrf.size(), 3u);
  EXPECT_EQ(xrf[1], " => Data file name: " + dir->file("tri.he3"));
  EXPECT_EQ(xrf[2], " => Instrm        :   52");
  // The fit plot's observed curve, restored to the whole counter, keeps it
  // and names the counter's file and format again, not the file of the
  // fitted points only (a session of the plot reads the whole counter).
  EXPECT_EQ(vp.nombre_de_points(1), static_cast<int>(x.size()));
  EXPECT_EQ(vp.data_file(1).path, dir->file("tri.he3"));
  EXPECT_EQ(vp.data_file(1).format, 52);
  EXPECT_EQ(vp.data_file(1).name, "Yobs");
  EXPECT_EQ(vp.data_file(1).raw_path, dir->file("tri.he3"));
  EXPECT_EQ(vp.data_file(2).raw_path, "") << "a computed curve comes from no raw file";

  // A second fit of the curve on the screen names the raw file again, not
  // the fit plot's observed file.
  ASSERT_TRUE(run_command(617));
  ASSERT_TRUE(cwl_fit.cwl_controls.reached);
  EXPECT_EQ(vp.fit_file_name, dir->file("tri.he3"));
  EXPECT_EQ(vp.fit_file_format, 52);
  xrf = lines_of_file(dir->file("tri_PF.xrf"));
  ASSERT_GE(xrf.size(), 3u);
  EXPECT_EQ(xrf[1], " => Data file name: " + dir->file("tri.he3"));

  // Read back: the data file of the last fit reloads the raw file with its
  // format, every counter of it.
  ASSERT_TRUE(run_command(613));
  EXPECT_TRUE(vp.file_type.DHE3) << "the raw file was read as a multi-counter file";
  EXPECT_EQ(vp.current_file_name, dir->file("tri.he3"));
}

TEST_F(VantorSingleFit, EachAnodeCommandTakesItsWavelengths) {
  start();
  const std::vector<float> x = grid(44.0f, 46.5f, 0.01f);
  load("anode.xy", x, counted(model(x, {{45.2f, 30000.0f}}, true, 320.0f, 260.0f)));
  struct Case {
    int command;
    const char* log;
    std::array<float, 2> waves;
  };
  const std::vector<Case> cases = {
      {618, "> Automatic fit of a molybenum Kalpha doublet:", vp.wave_mo_Ka},
      {619, "> Automatic fit of a cobalt Kalpha doublet:", vp.wave_co_Ka},
      {620, "> Automatic fit of a iron Kalpha doublet:", vp.wave_fe_Ka},
      {616, "> Automatic fit of a single peak:", {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    vp.num_file_on_screen = 1;
    show(44.0f, 46.495f);
    Log_Lines log;
    ASSERT_TRUE(run_command(c.command)) << c.command;
    EXPECT_TRUE(has_line(log.since(), c.log)) << c.command;
    if (c.command == 616) {
      EXPECT_EQ(cwl_fit.Jobt, 2);
      EXPECT_FLOAT_EQ(cwl_fit.lambda_ratio, 1.0f);
      EXPECT_FLOAT_EQ(cwl_fit.Lambda1, vp.longueur_d_onde(1)) << "a single line takes the pattern's wavelength";
      EXPECT_FLOAT_EQ(cwl_fit.Lambda1, vp.wave_cu_Ka[0]) << "the settings' for a file without one";
      continue;
    }
    EXPECT_EQ(cwl_fit.Jobt, 1) << c.command;
    EXPECT_FLOAT_EQ(cwl_fit.Lambda1, c.waves[0]) << c.command;
    EXPECT_FLOAT_EQ(cwl_fit.Lambda2, c.waves[1]) << c.command;
    EXPECT_FLOAT_EQ(cwl_fit.lambda_ratio, c.waves[1] / c.waves[0]) << c.command;
    EXPECT_FLOAT_EQ(vp.alpha1, c.waves[0]) << c.command;
    EXPECT_FLOAT_EQ(vp.alpha2, c.waves[1]) << c.command;
    EXPECT_EQ(vp.nombre_de_points(1), static_cast<int>(x.size())) << c.command;
  }
}

namespace {

// A curve of the store as the session must give it back.
struct Curve {
  std::string name;
  std::vector<float> x, y;
  bool operator==(const Curve&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Curve& c) {
  out << "\"" << c.name << "\" of " << c.x.size() << " points";
  if (!c.x.empty()) out << " from (" << c.x.front() << ", " << c.y.front() << ") to (" << c.x.back() << ", " << c.y.back() << ")";
  return out;
}
std::vector<Curve> shown_curves() {
  std::vector<Curve> curves;
  for (int p = 1; p <= vp.Npat; ++p) {
    if (!vp.trace_pattern(p)) continue;
    Curve c;
    c.name = trimmed(vp.data_file(p).name);
    for (int i = 1; i <= vp.nombre_de_points(p); ++i) c.x.push_back(vp.X(i, p)), c.y.push_back(vp.Y(i, p));
    curves.push_back(c);
  }
  return curves;
}

}  // namespace

// The plot of a peak fit saved as a session and opened again, with the
// program run from another folder: every curve comes back with its name and
// every point as it was, whether the fit plot shows the whole pattern again
// (the single-peak fit of a bank file or of a column file) or the fitted
// points (the plot of a fit of several peaks, its intensities too wide for
// the columns of its curve files).
TEST_F(VantorSingleFit, ASessionOfAFitPlotReopensFromAnotherFolderWithEveryCurve) {
  struct Case {
    const char* what;
    std::string file;
    int format;
  };
  const std::vector<float> x = grid(44.0f, 46.5f, 0.01f);
  const std::vector<Case> cases = {
      {"a single-peak fit of a bank file", "bank.gsa", 11},
      {"a single-peak fit of a column file", "scan.xy", 1},
      {"the plot of a fit of three peaks", "three.xy", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    drv::answer_button(".UXD data:", 1, true);
  drv::answer("      Type of GSAS data       ", [](const drv::Prompt_Info& p) {
      drv::click_check(p.dialog, 1);
      return drv::Prompt_Reply{rw::IDOK};
    }, true);
    const bool three = c.file == "three.xy";
    const std::vector<float> y = counted(model(x, {{45.2f, three ? 9.0e6f : 30000.0f}}, false, 320.0f, 260.0f));
    if (c.format == 11) {
      // Constant steps in centidegrees, one x, y record a point.
      std::string t = "a bank of one peak\n" + fio::fmt("(A,2I6,A)", "BANK 1", static_cast<int>(x.size()),
                                                         static_cast<int>(x.size()), " CONST 4400 1 0 0 FXY") + "\n";
      for (std::size_t i = 0; i < x.size(); ++i) t += fio::fmt("(F10.2,F12.1)", 4400.0f + static_cast<float>(i), y[i]) + "\n";
      write_file(dir->file(c.file), t);
      vp.current_file_name = dir->file(c.file);
      vp.Num_file_format = 11;
      lecture_fichier();
      ASSERT_TRUE(vp.Lecture_ok) << (drv::prompts().empty() ? "" : drv::prompts().back().message);
      vp.num_file_on_screen = 1;
    } else {
      load(c.file, x, y);
    }
    if (three) {
      // The final plot of the fitting procedure over three peaks: the fitted
      // points, one curve a peak, the calculated, difference and positions.
      cwl_fit.Nbac = 2;
      cwl_fit.Ang_init = 44.5f, cwl_fit.Ang_fin = 46.0f;
      vp.npeak = 3;
      for (int k = 1; k <= 3; ++k) at1(cwl_fit.cwl_params.pv, cwl_fit.peak_index(k)) = 44.8f + 0.3f * static_cast<float>(k);
      std::vector<float> fx, fy, fc;
      for (std::size_t i = 50; i <= 200; ++i) fx.push_back(x[i]), fy.push_back(y[i]), fc.push_back(0.999f * y[i] + 0.125f);
      Array2<float> per_peak;
      per_peak.allocate(static_cast<int>(fx.size()), 3, 0.0f);
      for (int i = 1; i <= per_peak.rows(); ++i)
        for (int k = 1; k <= 3; ++k) per_peak(i, k) = 260.0f + 1.0e6f * static_cast<float>(k) / static_cast<float>(i);
      cwl_fit_final_plot(fx, fy, fc, per_peak, static_cast<int>(fx.size()), 0);
    } else {
      show(44.0f, 46.495f);
      ASSERT_TRUE(run_command(616));
      ASSERT_TRUE(cwl_fit.cwl_controls.reached);
    }
    const std::vector<Curve> before = shown_curves();
    ASSERT_EQ(before.size(), three ? 7u : 4u);
    EXPECT_EQ(before.front().x.size(), three ? 151u : x.size());
    // The session is saved beside the data, then opened by the program run
    // from another folder.
    vp.X_space = 1;
    drv::answer_file("Select a file name to save the plot:", dir->file("fit.jzx"));
    ASSERT_TRUE(run_command(125));
    fs::create_directories(dir->file("elsewhere"));
    fs::current_path(dir->file("elsewhere"));
    drv::answer_file("Select a template file:", dir->file("fit.jzx"));
    const std::size_t asked = drv::prompts().size();
    ASSERT_TRUE(run_command(111));
    for (std::size_t k = asked; k < drv::prompts().size(); ++k)
      if (drv::prompts()[k].kind == drv::PromptMessageBox)
        ADD_FAILURE() << "said \"" << drv::prompts()[k].title << "\": " << drv::prompts()[k].message;
    ASSERT_TRUE(vp.Lecture_ok) << vp.message_line;
    const std::vector<Curve> after = shown_curves();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k], before[k]) << "curve " << k + 1;
    fs::current_path(dir->path);
  }
}

// A copper doublet (Kalpha1 at 43.000, Kalpha2 where the wavelengths put it)
// turned into d-spacings by a command file: its doublet fit is refused
// naming the line and saying why, nothing is fitted or written, and the
// doublet commands of the menu refuse the pattern in d the same way.
TEST_F(VantorSingleFit, ADoubletOutside2ThetaIsRefusedSayingWhy) {
  start();
  const std::vector<float> x = grid(42.0f, 44.0f, 0.01f);
  write_xy("CUD.DAT", x, counted(model(x, {{43.0f, 20000.0f}}, true, 150.0f, 150.0f), 3u));
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  const std::string why = " ! No single peak to fit in the displayed range: a Kalpha doublet is fitted in 2theta only, "
                          "and the x values are in d !";
  write_file(dir->file("D.CMD"), "FILE CUD.DAT 1\nWAVE 1.540598\nTRANSF_2THETA_TO_D\nFIT_SINGLE_DOUBLET_CU\n");
  EXPECT_FALSE(run_command_file(dir->file("D.CMD")));
  EXPECT_EQ(vp.X_space, 3);
  ASSERT_GE(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[drv::prompts().size() - 2].message, why);
  EXPECT_EQ(last_box_message(), " ! FIT_SINGLE_DOUBLET_CU: no fit of the peak that can be trusted (see the log and "
                                "the listing): the command file " + dir->file("D.CMD") + " stops at line 4 !");
  EXPECT_FALSE(fs::exists(dir->file("CUD_PF.out")));
  EXPECT_FALSE(fs::exists(dir->file("CUD_PF.new")));
  EXPECT_FALSE(cwl_fit.cwl_controls.reached);
  EXPECT_EQ(vp.nombre_de_points(vp.num_file_on_screen), static_cast<int>(x.size()));

  vp.run_Vantor_by_command_line = false;
  vp.run_vantor_by_command_file = false;
  for (const int command : {617, 618, 619, 620}) {
    show(vp.X(x.size(), 1), vp.X(1, 1));  // the whole pattern, in decreasing d
    ASSERT_TRUE(run_command(command)) << command;
    EXPECT_EQ(last_box_message(), why) << command;
    EXPECT_FALSE(fs::exists(dir->file("CUD_PF.out"))) << command;
  }
}

// The refined input file of a command file's single-peak fit of an X-Y
// file, read back by "Fit with CWL .PIK/.NEW" from the menu: it carries the
// wavelengths the fit's listing gives and the instrument code of the X-Y
// format, so that the data file is asked in that format and the fit runs
// from every value it holds, which it refines no further. The data lie in a
// folder of their own: the fit's files go beside them, none into the
// working folder.
TEST_F(VantorSingleFit, TheRefinedFileOfASinglePeakFitReadsBackAndFitsAgain) {
  start();
  const std::vector<float> x = grid(31.0f, 33.0f, 0.01f);
  fs::create_directories(dir->file("data"));
  const std::string data = dir->file("data/pv1.xy");
  write_xy("data/pv1.xy", x, counted(model(x, {{32.0f, 4000.0f}}, false, 100.0f, 120.0f), 17u));
  cwl_fit = Cwl_Fit_Data{};
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  write_file(dir->file("PV1.CMD"), "FILE data/pv1.xy 1\nFIT_SINGLE_PEAK\n");
  ASSERT_TRUE(run_command_file(dir->file("PV1.CMD"))) << last_box_message();
  ASSERT_TRUE(cwl_fit.cwl_controls.reached);
  const Cwl_Fit_Data written = cwl_fit;
  EXPECT_FLOAT_EQ(written.Lambda1, vp.alpha1);
  EXPECT_FLOAT_EQ(written.Lambda2, vp.alpha2);
  // The wavelength line and the instrument code (10, the X-Y format's).
  for (const char* suffix : {"_PF.out", "_PF.new", "_PF.xrf"}) {
    EXPECT_TRUE(fs::exists(dir->file(std::string("data/pv1") + suffix))) << suffix;
    EXPECT_FALSE(fs::exists(dir->file(std::string("pv1") + suffix))) << suffix;
  }
  const std::vector<std::string> lines = lines_of_file(dir->file("data/pv1_PF.new"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], fio::fmt("(2F12.6,A)", vp.alpha1, vp.alpha2, "  <=  Lambda1 & Lambda2"));
  int inst = -1;
  {
    std::istringstream control(lines[2]);
    float lo = 0, hi = 0;
    int nbac = 0, npeak = 0, ncyc = 0, inte = 0;
    control >> lo >> hi >> nbac >> npeak >> ncyc >> inte >> inst;
  }
  EXPECT_EQ(inst, 10);

  vp.run_Vantor_by_command_line = false;
  vp.run_vantor_by_command_file = false;
  cwl_fit = Cwl_Fit_Data{};
  drv::answer_file("Select Profile fitting input file to edit", dir->file("data/pv1_PF.new"));
  drv::answer_file("Select a data file:", data);
  const std::size_t asked = drv::prompts().size();
  ASSERT_TRUE(run_command(614));
  std::string filter;
  for (std::size_t k = asked; k < drv::prompts().size(); ++k) {
    const drv::Prompt_Info& p = drv::prompts()[k];
    if (p.title == "Select a data file:") filter = p.filter;
    EXPECT_EQ(p.message.find("Wrong PIK file format"), std::string::npos) << p.message;
  }
  EXPECT_NE(filter.find("X,Y data + INSTRM=10"), std::string::npos) << filter;
  EXPECT_EQ(vp.fit_file_format, 1);
  const Cwl_Fit_Data& r = cwl_fit;
  EXPECT_TRUE(r.cwl_controls.reached);
  EXPECT_FLOAT_EQ(r.Lambda1, written.Lambda1);
  EXPECT_FLOAT_EQ(r.Lambda2, written.Lambda2);
  EXPECT_EQ(r.Nbac, written.Nbac);
  EXPECT_EQ(r.Npeak, 1);
  EXPECT_EQ(r.Jobt, written.Jobt);
  for (int j = 1; j <= 9 + written.Nbac + 4; ++j) {
    EXPECT_NEAR(r.value(j), written.value(j), 1e-4 * std::abs(written.value(j)) + 2e-6) << j;
    EXPECT_EQ(r.flag(j), written.flag(j)) << j;
  }
}

namespace {

// The independent fit of scripts/scipy_peak_fits.py: scipy's bounded least
// squares of the program's model from the program's own start, its groups
// of arguments and lines of results as the script says.
tool_tests::Program_Run independent_fits(const std::vector<std::string>& groups, const fs::path& directory) {
  std::vector<std::string> args{std::string(VANTOR_SCRIPTS_DIR) + "/scipy_peak_fits.py"};
  args.insert(args.end(), groups.begin(), groups.end());
  return tool_tests::run_program("/usr/bin/python3", args, "", directory);
}

// A number with every digit it holds, for the script.
std::string exact(double v) {
  std::ostringstream text;
  text.precision(17);
  text << v;
  return text.str();
}

// A value of the listing after its label, the first such line.
float listed_value(const std::string& listing, const std::string& label) {
  for (const std::string& l : lines_of_file(listing))
    if (l.rfind(label, 0) == 0) return std::stof(l.substr(label.size()));
  return std::nanf("");
}

// The start of the program's fit as the script takes it: the ends of the
// range as the program holds them (the listing rounds them to four
// decimals), the starting background at each, the peak (position,
// intensity, width) and the mixing of the listing, and of a doublet its
// ratio (0 for a single line).
std::vector<std::string> start_words(float b1, float b2, const std::array<float, 3>& peak, const std::string& listing,
                                     bool doublet) {
  std::vector<std::string> words;
  for (const double v : {static_cast<double>(cwl_fit.bg_pos(1)), static_cast<double>(b1),
                         static_cast<double>(cwl_fit.bg_pos(2)), static_cast<double>(b2),
                         static_cast<double>(peak[0]), static_cast<double>(peak[1]), static_cast<double>(peak[2]),
                         static_cast<double>(listed_value(listing, " => Parameter Eta0         :")),
                         doublet ? static_cast<double>(listed_value(listing, " => Kalph2/Kalph1 ratio    :")) : 0.0})
    words.push_back(exact(v));
  return words;
}

}  // namespace

// Peaks from 0.1 to 2 of their full widths from either end of a 4-degree
// scan (the end point on the peak's flank, or on its top), on a flat and a
// sloping background, counted with Poisson noise: FIT_SINGLE_PEAK of a
// command file starts its background from the points the peak does not
// reach, declares its convergence, and ends on the values scipy's bounded
// fit of the same counts reaches from the program's own start.
TEST_F(VantorSingleFit, PeaksNearEitherEndOfTheScanFitAsAnIndependentFitDoes) {
  constexpr double H = 0.1, eta = 0.4, area = 5000.0;
  struct Case {
    double widths;  // from the end
    bool at_start;
    double b1, b2;
  };
  std::vector<Case> cases;
  for (const double w : {0.1, 0.3, 0.5, 0.7, 1.0, 2.0})
    for (const bool at_start : {false, true}) cases.push_back({w, at_start, 1000.0, w < 0.6 ? 1000.0 : 1400.0});
  start();
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  const std::vector<float> x = grid(40.0f, 44.0f, 0.01f);
  std::vector<std::string> args;
  struct Result {
    double b1, b2, position, intensity, fwhm, eta, chi2;
  };
  std::vector<Result> program;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const double position = c.at_start ? 40.0 + c.widths * H : 44.0 - c.widths * H;
    SCOPED_TRACE("a peak at " + std::to_string(position));
    std::vector<double> mean;
    for (float xi : x) {
      const double d = (xi - position) / H;
      const double pv = eta * 2.0 / (pi * H) / (1.0 + 4.0 * d * d) +
                        (1.0 - eta) * std::sqrt(4.0 * std::log(2.0) / pi) / H * std::exp(-4.0 * std::log(2.0) * d * d);
      mean.push_back(c.b1 + (c.b2 - c.b1) * (xi - 40.0) / 4.0 + area * pv);
    }
    const std::string name = "END" + std::to_string(k + 1);
    write_xy(name + ".XY", x, counted(mean, 300u + static_cast<unsigned>(k)));
    cwl_fit = Cwl_Fit_Data{};
    write_file(dir->file(name + ".CMD"), "FILE " + name + ".XY 1\nFIT_SINGLE_PEAK\n");
    ASSERT_TRUE(run_command_file(dir->file(name + ".CMD"))) << last_box_message();
    const Cwl_Fit_Data& f = cwl_fit;
    ASSERT_TRUE(f.cwl_controls.reached);
    EXPECT_TRUE(quendo_files.flag.empty()) << quendo_files.flag;
    EXPECT_NEAR(f.value(12), position, 4.0f * at1(f.cwl_params.spv, 12)) << "the peak where it is";
    EXPECT_NEAR(f.value(14), H, 4.0f * at1(f.cwl_params.spv, 14));
    // The background starts from the points the peak does not reach: at
    // the end on the peak within a few of their sigmas of the truth.
    const Start s = starting_values(dir->file(name + "_PF.out"));
    ASSERT_EQ(s.background.size(), 2u);
    const float near_end = s.background[c.at_start ? 0 : 1][1];
    EXPECT_NEAR(near_end, c.at_start ? c.b1 : c.b2, 0.2 * c.b2) << "the starting background at the peak's end";
    program.push_back({f.value(10), f.value(11), f.value(12), f.value(13), f.value(14), f.value(8),
                       listed_value(dir->file(name + "_PF.out"), " => Final value of Chi2:")});
    // A single line: q = 0.
    args.insert(args.end(), {dir->file(name + ".XY"), "0"});
    const std::vector<std::string> start =
        start_words(s.background[0][1], s.background[1][1], s.peak, dir->file(name + "_PF.out"), false);
    args.insert(args.end(), start.begin(), start.end());
  }
  const tool_tests::Program_Run run = independent_fits(args, dir->path);
  if (run.status == 77 || run.status == 127 || run.status == -1) GTEST_SKIP() << "no python3 with scipy";
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream out(run.output);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k + 1));
    Result r{};
    ASSERT_TRUE(out >> r.b1 >> r.b2 >> r.position >> r.intensity >> r.fwhm >> r.eta >> r.chi2);
    const Result& p = program[k];
    EXPECT_NEAR(p.position, r.position, 2e-5);
    EXPECT_NEAR(p.intensity, r.intensity, 1e-4 * r.intensity);
    EXPECT_NEAR(p.fwhm, r.fwhm, 1e-4 * r.fwhm);
    EXPECT_NEAR(p.eta, r.eta, 3e-4);
    EXPECT_NEAR(p.b1, r.b1, 1e-4 * r.b1);
    EXPECT_NEAR(p.b2, r.b2, 1e-4 * r.b2);
    EXPECT_NEAR(p.chi2, r.chi2, 1e-3 * r.chi2);
  }
}

// A single line is fitted at the wavelength of its pattern: the settings'
// default for a file without one, a WAVE line's, a UXD file's _WL1. The
// listing, the refined input file and the results table give it, and the
// d of the table is the one the hand computes, lambda / (2 sin theta) at
// the fitted position; the second wavelength is the Kalpha2 of the anode
// whose Kalpha1 it is, else the same.
TEST_F(VantorSingleFit, ASinglePeakIsFittedAtThePatternsWavelength) {
  start();
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  const std::vector<float> x = grid(31.0f, 33.0f, 0.01f);
  const std::vector<float> y = counted(model(x, {{32.0f, 4000.0f}}, false, 100.0f, 120.0f), 29u);
  write_xy("plain.xy", x, y);
  std::string uxd = "_WL1=0.82657\n_START=31.0\n_STEPSIZE=0.01\n_STEPCOUNT=" + std::to_string(x.size()) +
                    "\n_STEPTIME=1\n_COUNTS\n";
  for (float yi : y) uxd += fio::fmt("(F10.0)", yi) + "\n";
  write_file(dir->file("synchro.uxd"), uxd);
  struct Case {
    std::string lines, stem;
    float lambda1, lambda2;
  };
  const std::vector<Case> cases = {
      {"FILE plain.xy 1\n", "plain", 1.540598f, 1.544390f},
      {"FILE plain.xy 1\nWAVE 1.78892\n", "plain", 1.78892f, 1.79285f},
      {"FILE synchro.uxd 9\n", "synchro", 0.82657f, 0.82657f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    for (const char* suffix : {"_PF.out", "_PF.new", "_PF.RST"}) fs::remove(dir->file(c.stem + suffix));
    cwl_fit = Cwl_Fit_Data{};
    write_file(dir->file("WAVE.CMD"), c.lines + "FIT_SINGLE_PEAK\n");
    ASSERT_TRUE(run_command_file(dir->file("WAVE.CMD"))) << last_box_message();
    ASSERT_TRUE(cwl_fit.cwl_controls.reached);
    const std::vector<std::string> refined = lines_of_file(dir->file(c.stem + "_PF.new"));
    ASSERT_GE(refined.size(), 4u);
    EXPECT_EQ(refined[3], fio::fmt("(2F12.6,A)", c.lambda1, c.lambda2, "  <=  Lambda1 & Lambda2"));
    EXPECT_TRUE(has_line(lines_of_file(dir->file(c.stem + "_PF.out")),
                         fio::fmt("(A,2F14.6)", " => Wave (A)               :", c.lambda1, c.lambda2)));
    const std::vector<std::string> table = lines_of_file(dir->file(c.stem + "_PF.RST"));
    EXPECT_TRUE(has_line(table, fio::fmt("(A,F8.5)", "!    wave (A): ", c.lambda1)));
    ASSERT_FALSE(table.empty());
    float position = 0, sigma = 0, d = 0;
    ASSERT_EQ(fio::read_formatted(table.back(), "(2F12.6,F12.5)", position, sigma, d), 0) << table.back();
    EXPECT_NEAR(position, 32.0f, 0.01f);
    const double by_hand = c.lambda1 / (2.0 * std::sin(0.5 * position * pi / 180.0));
    EXPECT_NEAR(d, by_hand, 6e-6) << "d at " << position;
  }
}

// The refined input file of a single-peak fit of every kind of file reads
// back and fits again to the same numbers. A file of a format an instrument
// code selects is named by its code and read again as it is; a file of a
// format no code selects (bank, CPI, PANalytical, Rigaku and SPC files,
// multiscans, multidetector files) has its fitted points written beside the
// fit's other files as x, y, sigma columns, which the refined input names
// with the code of that layout (10). "Fit with CWL .PIK/.NEW" on the file
// asks for the data in that format, reads them, and the fit from the
// refined values ends on them again.
TEST_F(VantorSingleFit, TheRefinedInputOfAFitOfEveryFormatReadsBackAndFitsAgain) {
  start();
  const std::vector<float> x = grid(31.0f, 33.0f, 0.01f);
  const std::vector<float> y = counted(model(x, {{32.0f, 4000.0f}}, false, 100.0f, 120.0f), 41u);
  const int n = static_cast<int>(x.size());
  const auto each = [&](const std::function<std::string(int)>& line) {
    std::string t;
    for (int i = 0; i < n; ++i) t += line(i);
    return t;
  };
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  const auto count = [&](int i) { return std::to_string(static_cast<long>(y[at(i)])); };
  const auto x_text = [&](int i) { return fio::fmt("(F8.3)", x[at(i)]); };
  const auto per_line = [&](int k, const std::string& gap, const std::string& end) {
    std::string t;
    for (int i = 0; i < n; ++i) t += count(i) + ((i + 1) % k == 0 || i + 1 == n ? end + "\n" : gap);
    return t;
  };
  // Ten values a line in fixed columns: (cell, count) pairs of the counter
  // formats, or a line of intensities followed by a line of their sigmas.
  const auto pairs = [&](const std::string& format, int points) {
    std::string t;
    for (int i = 0; i < points; ++i)
      t += fio::fmt(format, 1, static_cast<int>(y[at(i)])) + ((i + 1) % 10 == 0 || i + 1 == points ? "\n" : "");
    return t;
  };
  std::string with_sigmas, sigmas;
  for (int i = 0; i < n; i += 10) {
    std::vector<float> row(y.begin() + i, y.begin() + std::min(i + 10, n)), sigma;
    for (const float v : row) sigma.push_back(std::sqrt(v));
    const std::string k = std::to_string(row.size());
    with_sigmas += fio::fmt("(" + k + "F8.0)", row) + "\n" + fio::fmt("(" + k + "F8.1)", sigma) + "\n";
    sigmas += fio::fmt("(" + k + "F8.2)", sigma) + "\n";
  }
  const std::string bank = "title\nBANK 1 " + std::to_string(n) + " " + std::to_string((n + 9) / 10) +
                           " CONST 3100.0 1.0 0 0 STD\n" + pairs("(I2,I6)", n);
  std::string jcp = "## TITLE= t\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 31.0\n## LASTX= 33.0\n## DELTAX= 0.01\n"
                    "## NPOINTS= " + std::to_string(n) + "\n## XYDATA= X++<Y..Y>\n";
  for (int i = 0; i < n; i += 5) {
    std::vector<float> row(y.begin() + i, y.begin() + std::min(i + 5, n));
    jcp += fio::fmt("(F9.3,1X," + std::to_string(row.size()) + "F11.3)", x[at(i)], row) + "\n";
  }
  jcp += "## END=\n";
  const std::string xrdml_scan = "<scan>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>31.0</startPosition>\n"
                                 "<endPosition>33.0</endPosition>\n</positions>\n<commonCountingTime unit=\"seconds\">1.0"
                                 "</commonCountingTime>\n<intensities unit=\"counts\">" + each([&](int i) { return " " + count(i); }) +
                                 "</intensities>\n</scan>\n";
  const std::string xrdml = "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n";
  const std::string uxd_scan = "_START=31.0\n_STEPSIZE=0.01\n_STEPCOUNT=" + std::to_string(n) + "\n_STEPTIME=1\n_COUNTS\n" +
                               each([&](int i) { return count(i) + "\n"; });
  struct Case {
    std::string name;
    int format;
    std::string text;
    bool coded;  // its format has an instrument code: read again as it is
  };
  const std::vector<Case> cases = {
      {"cols.xy", 1, each([&](int i) { return x_text(i) + " " + count(i) + "\n"; }), true},
      {"free.dat", 2, "31.0 0.01 33.0 a title\n" + per_line(10, " ", ""), true},
      {"one.uxd", 9, uxd_scan, true},
      {"kx7.dat", 3, "31.0 0.01 33.0\n" + pairs("(I2,I6)", n), true},
      {"kw3.dat", 4, "line 1\nline 2\nline 3\n1 2 31.0 4 5 6 7 8 0.01\n" + std::to_string(n) + "\n" + pairs("(I2,I8)", n),
       true},
      {"bnl.dat", 5, "31.0 0.01 33.0\n" + with_sigmas, true},
      {"hb4.dat", 6, "HB4 title\nl2\nl3\n" + fio::fmt("(I6,1X,2F10.3,I5,2F10.1)", 3, 1.0f, 2.0f, 0, 0.5f, 0.5f) +
                         "\n31.0 0.01 33.0\n" + per_line(10, " ", ""), true},
      {"kv5.dat", 7, "KV5 title\n" + std::string(16, ' ') + "   0.010\n  31.000\n" +
                         fio::fmt("(2F8.3)", 1000.0f, 0.5f) + "\n" + pairs("(I2,I6)", n - 1) + std::string(80, '9') +
                         "\n 1 -1000\n", true},  // the full lines of the first 200 points, one not used
      {"dmc.dat", 8, "DMC title\nline 2\n31.0 0.01 33.0\n" + per_line(10, " ", "") + sigmas, true},
      {"t11.dat", 10, "l1\nl2\nl3\nl4\n31.0 0.01 33.0\n" + [&] {
         std::string t;
         for (int i = 0; i < n; ++i)
           t += fio::fmt("(F6.0,F10.0)", 1.0f, y[at(i)]) + ((i + 1) % 5 == 0 || i + 1 == n ? "\n" : "");
         return t;
       }(), true},
      {"bank.gsa", 11, bank, false},
      {"scan.cpi", 12, "comment\n31.0\n33.0\n0.01\nCu\n1.5406\nheader\nSCANDATA\n" +
                           each([&](int i) { return count(i) + "\n"; }), false},
      {"scan.csv", 13, "Title 1,s\nK-Alpha1 wavelength,1.5406\nData angle range,31.0000,33.0000\nScan step size,0.01\n"
                       "No. of points," + std::to_string(n) + "\n[Scan points]\nAngle,Intensity\n" +
                           each([&](int i) { return x_text(i) + "," + count(i) + "\n"; }), false},
      {"scan.udf", 13, "SampleIdent,s ,/\nLabdaAlpha1,1.54060,/\nLabdaAlpha2,1.54443,/\nRatioAlpha21,0.50000,/\n"
                       "DataAngleRange,31.0000,33.0000,/\nScanStepSize,0.010,/\nRawScan\n" +
                           each([&](int i) {
                             return fio::fmt("(I8)", static_cast<int>(y[at(i)])) + ((i + 1) % 8 == 0 || i + 1 == n ? ",\n" : ",");
                           }), false},
      {"scan.jcp", 13, jcp, false},
      {"scan.xrdml", 13, xrdml + xrdml_scan + "</xrdMeasurements>\n", false},
      {"scan.txt", 15, "Sample\ts\nStart\t31\nStop\t33\nStep\t0.01\n" +
                           each([&](int i) { return x_text(i) + "\t" + count(i) + "\n"; }), false},
      {"scan.asc", 15, "*SAMPLE\t= s\n*WAVE_LENGTH1\t= 1.5406\n*START\t= 31\n*STOP\t= 33\n*STEP\t= 0.01\n*COUNT\t= " +
                           std::to_string(n) + "\n" + per_line(5, ", ", "") + "*END\n", false},
      {"scan.spc", 16, each([&](int i) { return x_text(i) + " " + count(i) + "\n"; }), false},
      {"analysers.dat", 51, each([&](int i) {
         std::string l = x_text(i) + " 1 2.0 3";
         for (int k = 0; k < 10; ++k) l += " " + count(i);
         return l + " 0 0\n";
       }), false},
      {"scan.hg7", 55, "title\nFILE 12\nh1\nh2\nh3\nh4\nh5\nh6\n" +
                           each([&](int i) { return std::to_string(3100 + i) + " 0 0 0 " + count(i) + "\n"; }), false},
      {"multi.uxd", 56, uxd_scan + uxd_scan, false},
      {"multi.xrdml", 58, xrdml + xrdml_scan + xrdml_scan + "</xrdMeasurements>\n", false},
  };
  drv::answer_button(".UXD data:", 1, true);
  drv::answer("      Type of GSAS data       ", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 1);
    return drv::Prompt_Reply{rw::IDOK};
  }, true);
  drv::answer("INSTRM = 11 data file:", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  }, true);
  fs::create_directories(dir->file("data"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " (format " + std::to_string(c.format) + ")");
    const std::string data = dir->file("data/" + c.name);
    write_file(data, c.text);
    const std::string stem = dir->file("data/" + name_stem(c.name));
    vp.Npat = vp.nb_pattern_to_plot = 0;
    cwl_fit = Cwl_Fit_Data{};
    vp.run_Vantor_by_command_line = true;
    vp.run_vantor_by_command_file = true;
    write_file(dir->file("FIT.CMD"), "FILE data/" + c.name + " " + std::to_string(c.format) + "\nFIT_SINGLE_PEAK\n");
    ASSERT_TRUE(run_command_file(dir->file("FIT.CMD"))) << last_box_message();
    ASSERT_TRUE(cwl_fit.cwl_controls.reached);
    EXPECT_NEAR(cwl_fit.value(12), 32.0f, 0.01f);
    const Cwl_Fit_Data written = cwl_fit;
    const std::vector<std::string> lines = lines_of_file(stem + "_PF.new");
    ASSERT_GE(lines.size(), 4u);
    const std::string points = stem + "_PF.xys";
    EXPECT_EQ(refined_input_inst(lines, 7), c.coded ? pik_instrument_code(c.format) : 10);
    EXPECT_EQ(fs::exists(points), !c.coded);
    if (!c.coded) {
      EXPECT_EQ(lines[1], "! Data file: " + name_stem(c.name) + "_PF.xys (x, y, sigma: format 1)");
    }

    vp.run_Vantor_by_command_line = false;
    vp.run_vantor_by_command_file = false;
    vp.Npat = vp.nb_pattern_to_plot = 0;
    cwl_fit = Cwl_Fit_Data{};
    drv::answer_file("Select Profile fitting input file to edit", stem + "_PF.new");
    drv::answer_file("Select a data file:", c.coded ? data : points);
    const std::size_t asked = drv::prompts().size();
    ASSERT_TRUE(run_command(614));
    for (std::size_t k = asked; k < drv::prompts().size(); ++k)
      EXPECT_EQ(drv::prompts()[k].message.find("Error"), std::string::npos) << drv::prompts()[k].message;
    EXPECT_EQ(vp.fit_file_format, c.coded ? c.format : 1);
    const Cwl_Fit_Data& r = cwl_fit;
    EXPECT_TRUE(r.cwl_controls.reached);
    ASSERT_EQ(r.Nbac, written.Nbac);
    ASSERT_EQ(r.Npeak, 1);
    expect_same_fit(r, written, 9 + written.Nbac + 4, 1e-4, 2e-6);
  }
}

// Kalpha doublets of copper, cobalt and molybdenum from 20 to 150 degrees,
// either line from 0.05 to 3 of its widths from either end of the scan (the
// end point on the top of a line, on its flank or clear of it), Gaussian,
// Lorentzian and mixed, counted with Poisson noise: FIT_SINGLE_DOUBLET_xx of
// a command file starts its background from the points neither line
// reaches, declares its convergence, writes a refined input file of numbers
// only, and ends on the values scipy's bounded fit of the same counts
// reaches from the program's own start.
TEST_F(VantorSingleFit, KalphaDoubletsNearEitherEndOfTheScanFitAsAnIndependentFitDoes) {
  start();
  struct Case {
    std::string anode;
    double position, fwhm, eta, area;
    // The line placed (1 Kalpha1, 2 Kalpha2), its distance in widths from
    // the end (at_start: the first point) of a scan of `span` degrees.
    int line;
    double widths;
    bool at_start;
    double span, b1, b2;
  };
  const std::vector<Case> cases = {
      // The Kalpha2 line on the last point: its starting background on the line.
      {"MO", 141.366, 0.251, 1.0, 9689.0, 2, 0.05, false, 4.0, 5000.0, 5000.0},
      {"CU", 110.0, 0.15, 0.0, 5000.0, 1, 10.0, true, 3.0, 300.0, 300.0},
      {"CO", 110.0, 0.15, 0.0, 5000.0, 1, 10.0, true, 3.0, 300.0, 300.0},
      {"CU", 20.0, 0.08, 0.5, 4000.0, 1, 0.5, true, 3.0, 400.0, 380.0},
      {"CO", 40.0, 0.10, 0.3, 6000.0, 2, 1.0, false, 3.0, 250.0, 300.0},
      {"MO", 80.0, 0.12, 0.6, 8000.0, 1, 3.0, true, 4.0, 600.0, 500.0},
      {"CU", 150.0, 0.20, 0.3, 7000.0, 2, 0.1, false, 4.0, 800.0, 900.0},
      {"CO", 130.0, 0.18, 0.8, 5000.0, 1, 0.1, true, 4.0, 500.0, 500.0},
      {"MO", 30.0, 0.09, 0.2, 3000.0, 2, 2.0, false, 3.0, 200.0, 200.0},
      {"CU", 60.0, 0.10, 0.5, 5000.0, 2, 0.3, true, 3.0, 300.0, 350.0},
  };
  vp.run_Vantor_by_command_line = true;
  vp.run_vantor_by_command_file = true;
  std::vector<std::string> args;
  struct Result {
    double b1, b2, position, intensity, fwhm, eta, ratio, chi2;
  };
  std::vector<Result> program;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const std::array<float, 2> waves = c.anode == "CU" ? vp.wave_cu_Ka : c.anode == "CO" ? vp.wave_co_Ka : vp.wave_mo_Ka;
    const double q = static_cast<double>(waves[1]) / waves[0];
    const auto second = [&](double p) { return 2.0 * std::asin(q * std::sin(p * pi / 360.0)) * 180.0 / pi; };
    const double placed = c.line == 1 ? c.position : second(c.position);
    const double lo = c.at_start ? placed - c.widths * c.fwhm : placed + c.widths * c.fwhm - c.span;
    const std::vector<float> x = grid(static_cast<float>(lo), static_cast<float>(lo + c.span), 0.01f);
    SCOPED_TRACE(c.anode + " doublet at " + std::to_string(c.position) + ", scan from " + std::to_string(lo));
    std::vector<double> mean;
    const auto line = [&](double xi, double p) {
      const double d = (xi - p) / c.fwhm;
      return c.eta * 2.0 / (pi * c.fwhm) / (1.0 + 4.0 * d * d) +
             (1.0 - c.eta) * std::sqrt(4.0 * std::log(2.0) / pi) / c.fwhm * std::exp(-4.0 * std::log(2.0) * d * d);
    };
    for (const float xi : x)
      mean.push_back(c.b1 + (c.b2 - c.b1) * (xi - x.front()) / (x.back() - x.front()) +
                     c.area / 1.5 * (line(xi, c.position) + 0.5 * line(xi, second(c.position))));
    const std::string name = "DBL" + std::to_string(k + 1);
    write_xy(name + ".XY", x, counted(mean, 500u + static_cast<unsigned>(k)));
    cwl_fit = Cwl_Fit_Data{};
    write_file(dir->file(name + ".CMD"), "FILE " + name + ".XY 1\nFIT_SINGLE_DOUBLET_" + c.anode + "\n");
    ASSERT_TRUE(run_command_file(dir->file(name + ".CMD"))) << last_box_message();
    const Cwl_Fit_Data& f = cwl_fit;
    ASSERT_TRUE(f.cwl_controls.reached);
    EXPECT_TRUE(quendo_files.flag.empty()) << quendo_files.flag;
    // The refined input holds numbers only, and they read back.
    const std::string refined = read_file(dir->file(name + "_PF.new"));
    EXPECT_EQ(refined.find('*'), std::string::npos) << refined;
    const Start s = starting_values(dir->file(name + "_PF.out"));
    ASSERT_EQ(s.background.size(), 2u);
    program.push_back({f.value(10), f.value(11), f.value(12), f.value(13), f.value(14), f.value(8), f.value(1),
                       listed_value(dir->file(name + "_PF.out"), " => Final value of Chi2:")});
    args.push_back(dir->file(name + ".XY"));
    // The ratio of the wavelengths, with every digit.
    args.push_back(exact(q));
    const std::vector<std::string> start =
        start_words(s.background[0][1], s.background[1][1], s.peak, dir->file(name + "_PF.out"), true);
    args.insert(args.end(), start.begin(), start.end());
  }
  const tool_tests::Program_Run run = independent_fits(args, dir->path);
  if (run.status == 77 || run.status == 127 || run.status == -1) GTEST_SKIP() << "no python3 with scipy";
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream out(run.output);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k + 1));
    Result r{};
    ASSERT_TRUE(out >> r.b1 >> r.b2 >> r.position >> r.intensity >> r.fwhm >> r.eta >> r.ratio >> r.chi2);
    const Result& p = program[k];
    EXPECT_NEAR(p.position, r.position, 2e-5);
    EXPECT_NEAR(p.intensity, r.intensity, 1e-4 * r.intensity);
    EXPECT_NEAR(p.fwhm, r.fwhm, 1e-4 * r.fwhm);
    EXPECT_NEAR(p.eta, r.eta, 3e-4);
    EXPECT_NEAR(p.ratio, r.ratio, 1e-3 * std::max(1.0, std::fabs(r.ratio)));
    EXPECT_NEAR(p.b1, r.b1, 1e-4 * r.b1);
    EXPECT_NEAR(p.b2, r.b2, 1e-4 * r.b2);
    EXPECT_NEAR(p.chi2, r.chi2, 1e-3 * r.chi2);
  }
}
