// The mouse of the contour and 3-D graphs, handed the main window's mouse
// messages, and the clicks of the calculation tools on the peak lists.
#include <algorithm>
#include <cmath>

#include "plot_fixtures.h"
#include "graph_and_calculation_mouse.h"
#include "peak_detection.h"
#include "plot_mouse.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

void mouse(int kind, int button, float gx, float gy) { window_mouse(kind, button, gx, gy); }

// The graphics units of the data point (x, y) of the graph last drawn.
std::array<float, 2> at_data(float x, float y) {
  float gx = 0, gy = 0;
  gk::IPgUnitsToGrUnits(x, y, gx, gy);
  return {gx, gy};
}

int shown(const std::string& message) {
  int n = 0;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.message == message) ++n;
  return n;
}

// The main window's status bar in its five parts, as the program opens it.
class Graph_Mouse : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    gk::WindowSelect(0);
    gk::WindowStatusBarParts({4500, 1500, 1500, 1500, 1000});
  }
};

TEST_F(Graph_Mouse, DraggingTurnsTheThreeDimensionalGraphWithinItsLimits) {
  profile_series(3, 20, [](int i, float x) { return static_cast<float>(i) * x; }, [](int) { return 0.0f; });
  Plot_State.PlotMode = "graph3d";
  Plot_State.DataXmax = 19.0f;
  Plot_State.DataYmax = 60.0f;
  Plot_State.Rotation3D = 180.0f;
  Plot_State.Elevation3D = 22.0f;
  mouse(gk::MouseButDown, 1, 100.0f, 100.0f);
  mouse(gk::MouseMove, 0, 200.0f, 90.0f);  // right and down
  EXPECT_EQ(Plot_State.Rotation3D, 180.0f);
  EXPECT_EQ(Plot_State.Elevation3D, 21.0f);
  mouse(gk::MouseMove, 0, 200.0f, 95.0f);  // x unchanged, up
  EXPECT_EQ(Plot_State.Rotation3D, 179.0f);
  EXPECT_EQ(Plot_State.Elevation3D, 22.0f);
  EXPECT_EQ(drv::status_text(3), " Rotation :   179.00");
  EXPECT_EQ(drv::status_text(4), " Elevation :    22.00");
  Plot_State.Elevation3D = 0.0f;
  mouse(gk::MouseMove, 0, 100.0f, 50.0f);
  EXPECT_EQ(Plot_State.Elevation3D, 0.0f);
  EXPECT_EQ(Plot_State.Rotation3D, 178.0f);
  // After the release a move turns nothing.
  mouse(gk::MouseButUp, 1, 100.0f, 50.0f);
  mouse(gk::MouseMove, 0, 300.0f, 300.0f);
  EXPECT_EQ(Plot_State.Rotation3D, 178.0f);
  EXPECT_EQ(Plot_State.Elevation3D, 0.0f);
}

TEST_F(Graph_Mouse, ContourBandClickAndFullView) {
  profile_series(21, 41, [](int i, float x) { return static_cast<float>(i) + x; }, [](int) { return 0.0f; });
  Plot_State.PlotMode = "graph2dcontour";
  bool error = false;
  std::string message;
  Prepare_MultiFile_Grid(-1.0f, 41.0f, 1, 21, error, message);
  ASSERT_FALSE(error) << message;
  ASSERT_EQ(Grid_Y_Title, "Pattern");
  plot_graph2dcontour(-1.0f, 41.0f, 1, 21);
  // The units in force on the window are those the graph was drawn in.
  auto p = at_data(10.0f, 5.2f);
  const auto [x0, x1] = std::minmax_element(Grid_X.begin(), Grid_X.end());
  EXPECT_NEAR(p[0], 180.0f + (10.0f - *x0) / (*x1 - *x0) * 840.0f, 1e-3f);
  // The read-out inside the graph.
  mouse(gk::MouseMove, 0, p[0], p[1]);
  EXPECT_EQ(drv::status_text(3), " X=      10.0000");
  EXPECT_EQ(drv::status_text(4), " Pattern:   5");
  // A band from below pattern 1 to pattern 8 over x 5 to 30.
  auto a = at_data(5.0f, 0.2f), b = at_data(30.0f, 8.0f);
  mouse(gk::MouseButDown, 1, a[0], a[1]);
  mouse(gk::MouseMove, 0, b[0], b[1]);
  mouse(gk::MouseButUp, 1, b[0], b[1]);
  EXPECT_NEAR(Plot_State.WinXmin, 5.0f, 0.01f);
  EXPECT_NEAR(Plot_State.WinXmax, 30.0f, 0.01f);
  EXPECT_EQ(Plot_State.PlottedFirstProfile, 1);
  EXPECT_EQ(Plot_State.PlottedLastProfile, 8);
  // A click (no drag in x) draws the drawn range again.
  auto c = at_data(10.0f, 4.0f), d = at_data(10.0f, 6.0f);
  mouse(gk::MouseButDown, 1, c[0], c[1]);
  mouse(gk::MouseButUp, 1, d[0], d[1]);
  EXPECT_NEAR(Plot_State.LastXmin, 5.0f, 0.01f);
  EXPECT_NEAR(Plot_State.LastXmax, 30.0f, 0.01f);
  EXPECT_EQ(Plot_State.PlottedFirstProfile, 1);
  EXPECT_EQ(Plot_State.PlottedLastProfile, 8);
  // The right button: every x and every pattern.
  mouse(gk::MouseButDown, 3, c[0], c[1]);
  EXPECT_EQ(Plot_State.WinXmin, Plot_State.DataXmin);
  EXPECT_EQ(Plot_State.WinXmax, Plot_State.DataXmax);
  EXPECT_EQ(Plot_State.PlottedFirstProfile, 1);
  EXPECT_EQ(Plot_State.PlottedLastProfile, 21);
}

// ---------------------------------------------------------------------------

class Calculation_Clicks : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    auto& p = Profile_Pattern(1);
    for (int i = 0; i <= 2000; ++i) {
      const float x = 20.0f + 0.01f * static_cast<float>(i);
      const float s = (x - 30.0f) / 0.2f;
      p.x.push_back(x);
      p.y.push_back(100.0f + 1000.0f * std::exp(-2.7725887f * s * s));
    }
    p.npoints = static_cast<int>(p.x.size());
    p.scattering_variable = "2theta";
    nperfiles = 1;
    Plot_State.WinXmin = 20.0f;
    Plot_State.WinXmax = 40.0f;
    Plot_State.WinYmin = 0.0f;
    Plot_State.WinYmax = 1000.0f;
  }
};

TEST_F(Calculation_Clicks, FittingRangeThenPeaksAddedAndDeleted) {
  Plot_State.CalcTool = 1;
  Calculation_Click(25.0f, 100.0f);
  EXPECT_EQ(drv::status_text(1), "Select now the upper limit on background points");
  Calculation_Click(24.0f, 100.0f);  // not right of the left end
  EXPECT_EQ(shown(std::string("ERROR: The maximal X-value CANNOT") + '\r' + "       be lower than the minimal X-value"),
            1);
  EXPECT_FALSE(Peak_Lists.fit_range_right.set);
  Calculation_Click(35.0f, 120.0f);
  EXPECT_TRUE(Peak_Lists.fit_range_right.set);
  EXPECT_EQ(drv::status_text(1), "From now, you only need add/delete peaks into the range define previously");
  Calculation_Click(30.0f, 1100.0f);
  ASSERT_EQ(Peak_Lists.nfit_peaks, 1);
  EXPECT_EQ(drv::status_text(1), "A peak was added");
  const auto& peak = Peak_Lists.fit_peaks[0];
  EXPECT_TRUE(peak.first_estimate);
  EXPECT_TRUE(peak.fwhm_known);
  EXPECT_NEAR(peak.fwhm, 0.2f, 0.01f);
  EXPECT_FLOAT_EQ(peak.left_half_position, 30.0f - peak.fwhm / 2.0f);
  EXPECT_FLOAT_EQ(peak.half_height, (1100.0f - 110.0f) * 0.5f + 110.0f);  // background 110 at the middle
  Calculation_Click(50.0f, 500.0f);  // outside the range: nothing
  EXPECT_EQ(Peak_Lists.nfit_peaks, 1);
  Calculation_Click(30.009f, 1100.0f);  // within 0.001 of the width 10
  EXPECT_EQ(Peak_Lists.nfit_peaks, 0);
  EXPECT_EQ(drv::status_text(1), "A peak was deleted");
  // Time of flight: no width fields.
  Profile_Pattern(1).scattering_variable = "TOF";
  Peak_Lists.fit_peaks[0] = Fit_Peak_Record{};
  Calculation_Click(30.0f, 1100.0f);
  ASSERT_EQ(Peak_Lists.nfit_peaks, 1);
  EXPECT_FALSE(Peak_Lists.fit_peaks[0].fwhm_known);
  EXPECT_EQ(Peak_Lists.fit_peaks[0].fwhm, 0.0f);
  Peak_Lists.nfit_peaks = max_fit_peaks;
  Calculation_Click(31.0f, 500.0f);
  EXPECT_EQ(shown("The maximum number of peaks to fit was reached!"), 1);
}

TEST_F(Calculation_Clicks, SelectedPeaksInsertedInOrderAndRemoved) {
  Plot_State.CalcTool = 2;
  Win_Root.peak_insert = true;
  Calculation_Click(30.0f, 1000.0f);  // into the empty list: background 0
  EXPECT_EQ(Peak_Lists.npeaks, 1);
  EXPECT_EQ(Peak_Lists.peaks[0].peak_background, 0.0f);
  Peak_Lists.peaks[0].peak_background = 100.0f;
  Calculation_Click(35.0f, 500.0f);  // after the last: its background
  EXPECT_EQ(Peak_Lists.peaks[1].peak_background, 100.0f);
  Peak_Lists.peaks[1].peak_background = 200.0f;
  Calculation_Click(25.0f, 300.0f);  // before all: the mean of the first two
  ASSERT_EQ(Peak_Lists.npeaks, 3);
  EXPECT_EQ(Peak_Lists.peaks[0].peak_position, 25.0f);
  EXPECT_EQ(Peak_Lists.peaks[0].peak_background, 150.0f);
  EXPECT_EQ(Peak_Lists.peaks[1].peak_position, 30.0f);
  EXPECT_EQ(Peak_Lists.peaks[2].peak_position, 35.0f);
  Win_Root.peak_insert = false;
  Win_Root.peak_delete = true;
  Calculation_Click(30.19f, 0.0f);  // within 1 % of the window width 20
  ASSERT_EQ(Peak_Lists.npeaks, 2);
  EXPECT_EQ(Peak_Lists.peaks[1].peak_position, 35.0f);
  Calculation_Click(32.0f, 0.0f);
  EXPECT_EQ(shown("No peaks found in this position for removing"), 1);
  Win_Root.peak_insert = true;  // both flags: nothing
  Calculation_Click(35.0f, 0.0f);
  EXPECT_EQ(Peak_Lists.npeaks, 2);
  Win_Root.peak_delete = false;
  Peak_Lists.npeaks = max_peaks;
  Calculation_Click(36.0f, 0.0f);
  EXPECT_EQ(shown("The limit number of peaks has been attained!"), 1);
  EXPECT_EQ(Peak_Lists.npeaks, max_peaks);
}

TEST_F(Calculation_Clicks, BackgroundPointsNeedBothCoordinatesNear) {
  Plot_State.CalcTool = 3;
  Win_Root.bkg_insert = true;
  Calculation_Click(30.0f, 100.0f);
  Calculation_Click(22.0f, 90.0f);
  ASSERT_EQ(Peak_Lists.nbkg_points, 2);
  EXPECT_EQ(Peak_Lists.bkg_points[0].position, 22.0f);
  Win_Root.bkg_insert = false;
  Win_Root.bkg_delete = true;
  Calculation_Click(30.0f, 500.0f);  // the right x, far in y
  EXPECT_EQ(Peak_Lists.nbkg_points, 2);
  EXPECT_EQ(shown("No background point found in this position for removing"), 1);
  Calculation_Click(30.1f, 105.0f);
  ASSERT_EQ(Peak_Lists.nbkg_points, 1);
  EXPECT_EQ(Peak_Lists.bkg_points[0].position, 22.0f);
  Win_Root.bkg_delete = false;
  Win_Root.bkg_insert = true;
  Peak_Lists.nbkg_points = max_bkg_points;
  Calculation_Click(31.0f, 100.0f);
  EXPECT_EQ(shown("The limit number of background points has been attained!"), 1);
}

}  // namespace
