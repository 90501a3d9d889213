// The detection of peaks, satellites and background points on profiles made
// here, the lists the four calculation commands fill from it, the files they
// write, and the sort of point lists.
#include <cmath>
#include <functional>
#include <random>
#include <sstream>

#include "peak_detection.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

struct Gaussian {
  float position, height, fwhm;
};

// Profile 1 on a grid from x0 to x1 in steps `step`: a flat background and
// Gaussian peaks, with counting noise from a fixed seed when asked.
Powder_Pattern_Type& make_profile(float x0, float x1, float step, float background,
                                  const std::vector<Gaussian>& peaks, bool noise = false,
                                  const std::string& variable = "2theta") {
  auto& p = Profile_Pattern(1);
  Reset_Pattern(p);
  Reset_Profile(Profile_Record(1));
  std::mt19937 random(141);
  const int n = static_cast<int>(std::lround((x1 - x0) / step)) + 1;
  for (int i = 0; i < n; ++i) {
    const double x = x0 + static_cast<double>(i) * step;
    double y = background;
    for (const auto& g : peaks) {
      const double s = (x - g.position) / g.fwhm;
      y += g.height * std::exp(-4.0 * std::log(2.0) * s * s);
    }
    if (noise) y = static_cast<double>(std::poisson_distribution<int>(y)(random));
    p.x.push_back(static_cast<float>(x));
    p.y.push_back(static_cast<float>(y));
  }
  p.npoints = n;
  p.alloc_x = p.alloc_y = true;
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.scattering_variable = variable;
  p.file_name = "synthetic.dat";
  p.instrument = "  3  - KW3";
  p.conversion[0] = 1.5406f;
  Profile_Record(1).file_name = "synthetic.dat";
  Profile_Record(1).kind = "DATA";
  nperfiles = 1;
  Plot_State.WinXmin = p.x_min;
  Plot_State.WinXmax = p.x_max;
  return p;
}

// The next dialog of that title closed with `button`, after `fill` put its
// fields.
void answer_dialog(const std::string& title, int button = gk::IdOk, std::function<void()> fill = {}) {
  drv::answer(title, [=](const drv::Prompt_Info&) {
    if (fill) fill();
    return drv::Prompt_Reply(button);
  });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class Peak_Detection : public Vantor2006_Test {};

// Three peaks found within 0.01 degrees. The background points are the
// lowest points of their segments, so counting noise of 10 % pulls the
// backgrounds under the peaks down by up to about two deviations of the
// noise; without noise they are within 5 %.
class Three_Peaks : public Vantor2006_Test, public ::testing::WithParamInterface<bool> {};

TEST_P(Three_Peaks, FoundAndWritten) {
  const bool noise = GetParam();
  make_profile(25.0f, 55.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}, {40, 1000, 0.1f}, {50, 1000, 0.1f}}, noise);
  // Noisy data need a threshold above the noise: 20 % of the largest swing
  // and of the background.
  answer_dialog("Peaks detection condition", gk::IdOk, [] { gk::WDialogPutReal(field_peak_threshold, 0.2f); });
  bool err = true;
  std::string message = "x";
  Peaks_AutoDetect(err, message);
  ASSERT_FALSE(err) << message;
  EXPECT_EQ(message, "");
  ASSERT_EQ(Peak_Lists.npeaks, 3);
  const float expected[] = {30.0f, 40.0f, 50.0f};
  for (int i = 0; i < 3; ++i) {
    const auto& peak = Peak_Lists.peaks[static_cast<std::size_t>(i)];
    EXPECT_NEAR(peak.peak_position, expected[i], 0.01f);
    EXPECT_NEAR(peak.peak_background, 100.0f, noise ? 15.0f : 5.0f);
    EXPECT_GT(peak.peak_intensity, 900.0f);
  }
  // Single peaks: both wavelengths are the profile's.
  EXPECT_FLOAT_EQ(Peak_Lists.lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(Peak_Lists.lambda2, 1.5406f);
  EXPECT_FLOAT_EQ(Peak_Lists.alpha2_ratio, 1.0f);
  const auto lines = lines_of(file_text(work / "peak.aps"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "! Data file: synthetic.dat");
  EXPECT_EQ(lines[1], "! Format:      3  - KW3");
  EXPECT_EQ(lines[2], "! peak_position   peak_intensity   background");
  for (int i = 0; i < 3; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(3 + i)];
    ASSERT_EQ(line.size(), 45u) << line;
    const auto& peak = Peak_Lists.peaks[static_cast<std::size_t>(i)];
    char field[3][32];
    std::snprintf(field[0], sizeof field[0], "%15.5f", static_cast<double>(peak.peak_position));
    std::snprintf(field[1], sizeof field[1], "%15.5f", static_cast<double>(peak.peak_intensity));
    std::snprintf(field[2], sizeof field[2], "%15.5f", static_cast<double>(peak.peak_background));
    EXPECT_EQ(line, std::string(field[0]) + field[1] + field[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Noise, Three_Peaks, ::testing::Values(true, false));

// Cu doublets: the second member of a pair whose sine ratio is that of the
// doublet goes only when its net height is near half of the first's.
TEST_F(Peak_Detection, AlphaTwoPartnersByTypeAndHeightRatio) {
  struct Case {
    int type;
    float second_height;  // of a first net height 1000
    int expected;
  };
  for (const Case& c : std::vector<Case>{{2, 500, 1}, {1, 500, 2}, {2, 750, 2}, {2, 600, 1}, {3, 500, 1}, {5, 500, 2}}) {
    make_profile(29.5f, 30.6f, 0.002f, 100.0f, {{30.0f, 1000, 0.02f}, {30.075f, c.second_height, 0.02f}});
    Peak_Lists.peak_type = c.type;
    Detection_Result result;
    Auto_Detect(Profile_Pattern(1), 29.5f, 30.6f, " ", result);
    ASSERT_FALSE(detect_error) << detect_message;
    ASSERT_EQ(result.count, c.expected) << "type " << c.type << " height " << c.second_height;
    EXPECT_NEAR(result.positions[0], 30.0f, 0.002f);
    if (c.expected == 2) {
      EXPECT_NEAR(result.positions[1], 30.075f, 0.002f);
    }
  }
}

// A peak before the first background point (0.1 and 0.15 degrees from the
// start of the range, the first point never being a background point) is
// found, with the background that the line of the spline's end slope gives
// it (within 2 counts: the first background points lie on the peak's tail).
TEST_F(Peak_Detection, APeakBeforeTheFirstBackgroundPointIsFound) {
  for (const float first : {30.0f, 30.05f}) {
    SCOPED_TRACE(first);
    make_profile(29.9f, 40.0f, 0.01f, 100.0f, {{first, 1000, 0.1f}, {35.0f, 1000, 0.1f}});
    Detection_Result result;
    Auto_Detect(Profile_Pattern(1), 29.9f, 40.0f, " ", result);
    ASSERT_FALSE(detect_error) << detect_message;
    ASSERT_EQ(result.count, 2);
    EXPECT_NEAR(result.positions[0], first, 0.01f);
    EXPECT_NEAR(result.positions[1], 35.0f, 0.01f);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(result.backgrounds[static_cast<std::size_t>(i)], 100.0f, 2.0f) << i;
    // The same through the user's command and its dialog: both in the list.
    answer_dialog("Peaks detection condition");
    bool err = true;
    std::string message;
    Peaks_AutoDetect(err, message);
    ASSERT_FALSE(err) << message;
    ASSERT_EQ(Peak_Lists.npeaks, 2);
    EXPECT_NEAR(Peak_Lists.peaks[0].peak_position, first, 0.01f);
    EXPECT_NEAR(Peak_Lists.peaks[1].peak_position, 35.0f, 0.01f);
  }
}

// A run whose filters leave nothing is no failure: the list is emptied and
// the earlier file stays as it was. The one maximum is a spike of about a
// point, whose neighbours do not stand 90 % above the background.
TEST_F(Peak_Detection, NothingLeftKeepsTheEarlierFile) {
  make_profile(29.9f, 32.0f, 0.01f, 100.0f, {{31.0f, 1000, 0.006f}});
  tool_tests::write_file(work / "peak.aps", "earlier run\n");
  Peak_Lists.npeaks = 2;
  answer_dialog("Peaks detection condition", gk::IdOk, [] { gk::WDialogPutReal(field_peak_threshold, 0.9f); });
  bool err = true;
  std::string message;
  Peaks_AutoDetect(err, message);
  EXPECT_FALSE(err) << message;
  EXPECT_EQ(Peak_Lists.npeaks, 0);
  EXPECT_EQ(file_text(work / "peak.aps"), "earlier run\n");
}

TEST_F(Peak_Detection, ZonesTooSmallForTwoBackgroundPoints) {
  make_profile(10.0f, 20.0f, 1.0f, 100.0f, {});
  for (const auto& [xmin, xmax] : std::vector<std::pair<float, float>>{{10, 12}, {10, 10}, {30, 40}, {15.5f, 15.6f}}) {
    Detection_Result result;
    result.count = 7;
    Auto_Detect(Profile_Pattern(1), xmin, xmax, " ", result);
    EXPECT_TRUE(detect_error);
    EXPECT_EQ(detect_message,
              " The number of determined background points is too low, peak search impossible!");
    EXPECT_EQ(result.count, 7);
  }
  EXPECT_FALSE(fs::exists(work / "peak.aps"));
  EXPECT_FALSE(fs::exists(work / "background.xy"));
}

TEST_F(Peak_Detection, BackgroundPointsAndTheirFile) {
  auto& p = make_profile(25.0f, 55.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}, {40, 1000, 0.1f}}, true);
  answer_dialog("Background detect condition");
  bool err = true;
  std::string message;
  Background_AutoDetect(err, message);
  ASSERT_FALSE(err) << message;
  ASSERT_GE(Peak_Lists.nbkg_points, 20);
  for (int i = 0; i < Peak_Lists.nbkg_points; ++i) {
    const auto& b = Peak_Lists.bkg_points[static_cast<std::size_t>(i)];
    EXPECT_GT(b.position, p.x.front());
    EXPECT_LT(b.position, p.x.back());
    EXPECT_NEAR(b.background, 100.0f, 15.0f);
    if (i > 0) {
      EXPECT_GT(b.position, Peak_Lists.bkg_points[static_cast<std::size_t>(i - 1)].position);
    }
  }
  const auto lines = lines_of(file_text(work / "background.xy"));
  ASSERT_EQ(lines.size(), 3u + static_cast<std::size_t>(Peak_Lists.nbkg_points));
  EXPECT_EQ(lines[0], "! Data file: synthetic.dat");
  EXPECT_EQ(lines[1], "! Format:      3  - KW3");
  EXPECT_EQ(lines[2], "! position      background_value");
  EXPECT_EQ(lines[3].size(), 30u);

  // A profile falling to its end: the lowest point of the last segment is
  // the last but one, never the last.
  std::vector<float> falling;
  for (int i = 0; i < 100; ++i) falling.push_back(100.0f + 100.0f * std::exp(-0.1f * static_cast<float>(i)));
  p.y.assign(falling.begin(), falling.end());
  p.x.resize(100);
  p.npoints = 100;
  Detection_Result result;
  Auto_Detect(p, p.x.front(), p.x.back(), "background", result);
  ASSERT_FALSE(detect_error) << detect_message;
  ASSERT_GE(result.count, 2);
  EXPECT_FLOAT_EQ(result.positions.back(), p.x[98]);
  EXPECT_TRUE(result.backgrounds.empty());
}

// One segment per background point on a flat profile with one peak: a zone
// of 90,000 points gives 300 points, one of 90,601 gives 301.
TEST_F(Peak_Detection, BackgroundListCapacity) {
  make_profile(0.0f, 906.0f, 0.01f, 100.0f, {{450.0f, 1000, 0.1f}});
  Peak_Lists.nbkg_points = 1;
  answer_dialog("Background detect condition");
  Plot_State.WinXmax = 899.995f;
  bool err = true;
  std::string message;
  Background_AutoDetect(err, message);
  ASSERT_FALSE(err) << message;
  EXPECT_EQ(Peak_Lists.nbkg_points, 300);
  answer_dialog("Background detect condition");
  Plot_State.WinXmax = 906.0f;
  Background_AutoDetect(err, message);
  EXPECT_TRUE(err);
  EXPECT_EQ(message, "Max num. points for background");
  EXPECT_EQ(Peak_Lists.nbkg_points, 300);
}

std::vector<Gaussian> comb(int count) {
  std::vector<Gaussian> peaks;
  for (int i = 0; i < count; ++i) peaks.push_back({10.0f + 0.5f * static_cast<float>(i), 1000.0f, 0.1f});
  return peaks;
}

TEST_F(Peak_Detection, PeakListCapacity) {
  make_profile(9.5f, 111.0f, 0.01f, 100.0f, comb(201));
  Plot_State.WinXmax = 109.8f;
  answer_dialog("Peaks detection condition");
  bool err = true;
  std::string message;
  Peaks_AutoDetect(err, message);
  ASSERT_FALSE(err) << message;
  ASSERT_EQ(Peak_Lists.npeaks, 200);
  EXPECT_NEAR(Peak_Lists.peaks[199].peak_position, 109.5f, 0.01f);
  Plot_State.WinXmax = 111.0f;
  answer_dialog("Peaks detection condition");
  Peaks_AutoDetect(err, message);
  EXPECT_TRUE(err);
  EXPECT_EQ(message, "Maximum number of peaks reached!");
  EXPECT_EQ(Peak_Lists.npeaks, 200);
  EXPECT_NEAR(Peak_Lists.peaks[199].peak_position, 109.5f, 0.01f);
}

TEST_F(Peak_Detection, FittingDetectionCutsToItsTable) {
  make_profile(9.5f, 86.0f, 0.01f, 100.0f, comb(150));
  answer_dialog("Peaks detection condition");
  FitPeaks_AutoDetect();
  int boxes = 0;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.message == "The maximum number of peaks to fit was reached!") ++boxes;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(Peak_Lists.npeaks, 100);
  EXPECT_EQ(Peak_Lists.nfit_peaks, 100);
  EXPECT_TRUE(Peak_Lists.fit_range_left.set);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_left.x, 9.5f);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_right.x, 86.0f);
  EXPECT_NEAR(Peak_Lists.fit_range_left.y, 100.0f, 0.01f);
}

TEST_F(Peak_Detection, FittingWidthsByScatteringVariable) {
  for (const std::string variable : {"2Theta", "TOF"}) {
    make_profile(25.0f, 45.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}, {40, 1000, 0.1f}}, false, variable);
    Peak_Lists.fit_peaks[0].fwhm = 9.0f;
    answer_dialog("Peaks detection condition");
    FitPeaks_AutoDetect();
    ASSERT_EQ(Peak_Lists.nfit_peaks, 2) << variable;
    for (int i = 0; i < 2; ++i) {
      const auto& fit = Peak_Lists.fit_peaks[static_cast<std::size_t>(i)];
      const auto& peak = Peak_Lists.peaks[static_cast<std::size_t>(i)];
      EXPECT_TRUE(fit.first_estimate);
      EXPECT_EQ(fit.position, peak.peak_position);
      EXPECT_EQ(fit.intensity, peak.peak_intensity);
      if (variable == "TOF") {
        EXPECT_FALSE(fit.fwhm_known);
        EXPECT_EQ(fit.fwhm, 0.0f);
        EXPECT_EQ(fit.left_half_position, 0.0f);
        EXPECT_EQ(fit.half_height, 0.0f);
      } else {
        EXPECT_TRUE(fit.fwhm_known);
        EXPECT_NEAR(fit.fwhm, 0.1f, 0.005f);
        EXPECT_FLOAT_EQ(fit.left_half_position, peak.peak_position - fit.fwhm / 2.0f);
        EXPECT_FLOAT_EQ(fit.half_height,
                        (peak.peak_intensity - peak.peak_background) / 2.0f + peak.peak_background);
      }
    }
  }
}

TEST_F(Peak_Detection, CancelledDialogsKeepTheListsAndShowTheLastValues) {
  make_profile(25.0f, 45.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}});
  // OK with new parameters: they are kept for the next dialog.
  answer_dialog("Peaks detection condition", gk::IdOk, [] {
    gk::WDialogPutReal(field_peak_threshold, 0.03f);
    gk::WDialogPutInteger(field_iterations, 4);
    gk::WDialogPutRadioButton(radio_mo_doublets);
  });
  bool err = true;
  std::string message;
  Satellites_AutoDetect(err, message);
  EXPECT_FLOAT_EQ(Peak_Lists.peak_threshold, 0.03f);
  EXPECT_EQ(Peak_Lists.iterations, 4);
  EXPECT_EQ(Peak_Lists.peak_type, 3);
  EXPECT_FLOAT_EQ(Peak_Lists.lambda1, 0.0f);  // satellites leave the wavelengths
  Peak_Lists.npeaks = 1;
  Peak_Lists.peaks[0].peak_position = 5.0f;
  float shown = 0.0f;
  int iterations = 0, radio = 0;
  answer_dialog("Peaks detection condition", gk::IdCancel, [&] {
    gk::WDialogGetReal(field_peak_threshold, shown);
    gk::WDialogGetInteger(field_iterations, iterations);
    gk::WDialogGetRadioButton(radio_single_peaks, radio);
  });
  Peaks_AutoDetect(err, message);
  EXPECT_TRUE(err);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_FLOAT_EQ(shown, 0.03f);
  EXPECT_EQ(iterations, 4);
  EXPECT_EQ(radio, radio_mo_doublets);
  answer_dialog("Background detect condition", gk::IdCancel);
  Background_AutoDetect(err, message);
  EXPECT_EQ(message, "Cancelled");
  // The fitting range follows the window even when cancelled.
  Plot_State.WinXmin = 26.0f;
  Plot_State.WinXmax = 44.0f;
  answer_dialog("Peaks detection condition", gk::IdCancel);
  FitPeaks_AutoDetect();
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_left.x, 26.0f);
  EXPECT_FLOAT_EQ(Peak_Lists.fit_range_right.x, 44.0f);
  EXPECT_TRUE(Peak_Lists.fit_range_right.set);
  EXPECT_EQ(Peak_Lists.npeaks, 1);
  EXPECT_EQ(Peak_Lists.peaks[0].peak_position, 5.0f);
}

// Satellites are searched in observed - calculated + background, negative
// values taken as 0; a profile without calculated or background values
// counts them as 0.
TEST_F(Peak_Detection, SatellitesInTheResidual) {
  auto& p = make_profile(25.0f, 45.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}, {35, 200, 0.1f}, {40, 1000, 0.1f}});
  Powder_Pattern_Type main_peaks = make_profile(25.0f, 45.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}, {40, 1000, 0.1f}});
  make_profile(25.0f, 45.0f, 0.01f, 100.0f, {{30, 1000, 0.1f}, {35, 200, 0.1f}, {40, 1000, 0.1f}});
  p.calc.assign(main_peaks.y.begin(), main_peaks.y.end());
  for (float& c : p.calc) c += 50.0f;  // a residual below zero off the satellite
  p.background = std::vector<float>(p.x.size(), 100.0f);
  Detection_Result result;
  Auto_Detect(p, 25.0f, 45.0f, "satellites", result);
  ASSERT_FALSE(detect_error) << detect_message;
  ASSERT_EQ(result.count, 1);
  EXPECT_NEAR(result.positions[0], 35.0f, 0.01f);
  p.calc.clear();
  p.background.clear();
  Auto_Detect(p, 25.0f, 45.0f, "satellites", result);
  ASSERT_FALSE(detect_error) << detect_message;
  EXPECT_EQ(result.count, 3);
}

TEST(Sort_Xpoints, AscendingWithCompanions) {
  std::vector<float> x{3, 1, 2}, y{30, 10, 20}, z{300, 100, 200};
  Sort_Xpoints(x, y, 3, z);
  EXPECT_EQ(x, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(y, (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(z, (std::vector<float>{100, 200, 300}));
  std::vector<float> a{2, 1}, b{20, 10};
  Sort_Xpoints(a, b, 1);
  EXPECT_EQ(a, (std::vector<float>{2, 1}));
  std::array<Peak_Record, max_peaks> peaks{};
  peaks[0] = {3, 30, 300};
  peaks[1] = {1, 10, 100};
  peaks[2] = {1, 11, 110};
  Sort_Xpoints(peaks, 3);
  EXPECT_EQ(peaks[0].peak_intensity, 10);  // equal positions keep their order
  EXPECT_EQ(peaks[1].peak_intensity, 11);
  EXPECT_EQ(peaks[2].peak_background, 300);
}

}  // namespace
