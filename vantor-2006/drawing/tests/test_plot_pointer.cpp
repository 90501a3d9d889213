// The plot's own mouse handed the main window's mouse messages: read-out,
// band zoom in either direction, clicks, the full view, the spectral-line
// markers and the pattern under a click.
#include <cmath>

#include "graph_and_calculation_mouse.h"
#include "plot_pointer.h"
#include "tlvr_math_general.h"
#include "plot_mouse.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// Drives the plot's mouse handling with press, move and release events given in data coordinates,
// then checks the shared plot state, the status bar and the window's drawn items. The fixture
// draws one profile over 0 to 100 on both axes, so each test starts from a known window. A zoom
// needs a press before its release, and the plot mode and tool flags set beforehand decide what
// the same events do.
void mouse(int kind, int button, float x, float y) { plot_mouse(kind, button, x, y); }
void profile(int slot, float offset) { line_profile(slot, offset); }

class Plot_Mouse : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    gk::WindowSelect(0);
    // The read-out tests look at parts 2 to 4, so the bar is divided before any mouse message.
    gk::WindowStatusBarParts({4500, 1500, 1500, 1500, 1000});
    profile(1, 0.0f);
    auto& s = Plot_State;
    s.PlotMode = "single";
    s.DataXmin = 0.0f;
    s.DataXmax = 100.0f;
    s.DataYmin = 0.0f;
    s.DataYmax = 100.0f;
    plot_graph2d(1, 0.0f, 100.0f, 0.0f, 100.0f);
  }
};

TEST_F(Plot_Mouse, ReadOutInsideAndBlankOutside) {
  mouse(gk::MouseMove, 0, 50.5f, 40.0f);
  EXPECT_EQ(drv::status_text(2), " N=     51");
  EXPECT_EQ(drv::status_text(3), " X=      50.5000");
  EXPECT_EQ(drv::status_text(4), " Y=         40.0");
  // x is still inside; y = 140 above the limit of 100 is enough to blank all three parts.
  mouse(gk::MouseMove, 0, 50.0f, 140.0f);
  for (int part = 2; part <= 4; ++part) EXPECT_EQ(drv::status_text(part), " ");
}

TEST_F(Plot_Mouse, BandsInEitherDirectionZoomAlikeAndAClickRestores) {
  std::array<float, 4> window[2];
  for (int pass = 0; pass < 2; ++pass) {
    // Back to the full range, since the first pass leaves a window of 20 to 60 that would already
    // satisfy the checks of the second.
    plot_graph2d(1, 0.0f, 100.0f, 0.0f, 100.0f);
    const float a = pass == 0 ? 20.0f : 60.0f, b = pass == 0 ? 60.0f : 20.0f;
    mouse(gk::MouseButDown, 1, a, pass == 0 ? 10.0f : 70.0f);
    mouse(gk::MouseMove, 0, 40.0f, 40.0f);
    mouse(gk::MouseButUp, 1, b, pass == 0 ? 70.0f : 10.0f);
    const auto& s = Plot_State;
    window[pass] = {s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax};
    EXPECT_NEAR(s.LastXmin, 20.0f, 0.05f);
    EXPECT_NEAR(s.LastXmax, 60.0f, 0.05f);
  }
  EXPECT_EQ(window[0], window[1]);
  EXPECT_NEAR(window[0][2], 10.0f, 0.1f);
  EXPECT_NEAR(window[0][3], 70.0f, 0.1f);
  // 0.002 apart in x, far in y: a click, which restores the drawn window.
  const float x0 = Plot_State.LastXmin, x1 = Plot_State.LastXmax;
  // A value no zoom here gives, so the check below passes only if the click writes the limit back.
  Plot_State.WinXmin = -1.0f;
  mouse(gk::MouseButDown, 1, 30.0f, 20.0f);
  mouse(gk::MouseButUp, 1, 30.001f, 60.0f);
  EXPECT_EQ(Plot_State.WinXmin, x0);
  EXPECT_EQ(Plot_State.WinXmax, x1);
}

// The rubber band in the window's display list: drawn at the press, drawn
// again (erased) and drawn anew at each move, one band while the button is
// held, gone with the zoomed picture.
TEST_F(Plot_Mouse, TheBandIsOneExclusiveOrShapeWhileItIsDragged) {
  constexpr int yellow = 0x00FFFF;
  mouse(gk::MouseButDown, 1, 20.0f, 10.0f);
  ASSERT_EQ(window_items(3, yellow).size(), 1u);
  mouse(gk::MouseMove, 0, 40.0f, 40.0f);
  mouse(gk::MouseMove, 0, 60.0f, 70.0f);
  const auto bands = window_items(3, yellow);
  // Stops here on an empty list, as the lines below index the first band.
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_FALSE(bands[0].filled);
  EXPECT_NEAR(bands[0].points[0][0], (180.0f + 0.2f * 840.0f) / 1200.0f, 1e-4f);
  // The far corner follows the last move: 60 gives (180 + 504) / 1200 = 0.57, where the earlier
  // move to 40 would give 0.43.
  EXPECT_NEAR(bands[0].points[1][0], (180.0f + 0.6f * 840.0f) / 1200.0f, 1e-4f);
  mouse(gk::MouseButUp, 1, 60.0f, 70.0f);
  EXPECT_TRUE(window_items(3, yellow).empty());
  EXPECT_NEAR(Plot_State.LastXmin, 20.0f, 0.05f);
}

TEST_F(Plot_Mouse, CalculationClicksActAtThePressAndTheRightButtonShowsAll) {
  Plot_State.PlotMode = "calculation";
  Plot_State.CalcTool = 3;
  Win_Root.bkg_insert = true;
  mouse(gk::MouseMove, 0, 30.0f, 20.0f);
  mouse(gk::MouseButDown, 1, 30.0f, 20.0f);
  mouse(gk::MouseButUp, 1, 30.0f, 80.0f);
  // Still one point after the release, so press and release together insert only once.
  ASSERT_EQ(Peak_Lists.nbkg_points, 1);
  EXPECT_NEAR(Peak_Lists.bkg_points[0].position, 30.0f, 0.1f);
  // The height is that of the press, 20, not the 80 of the release.
  EXPECT_NEAR(Peak_Lists.bkg_points[0].background, 20.0f, 0.1f);
  mouse(gk::MouseButDown, 3, 30.0f, 20.0f);
  EXPECT_EQ(Plot_State.WinXmin, 0.0f);
  EXPECT_EQ(Plot_State.WinXmax, 100.0f);
  // y gets a margin of 5 on each side, 5 % of the span of 100, while x gets none.
  EXPECT_FLOAT_EQ(Plot_State.WinYmin, -5.0f);
  EXPECT_FLOAT_EQ(Plot_State.WinYmax, 105.0f);
}

TEST_F(Plot_Mouse, SpectralLinesFollowTheDragAndNeverZoom) {
  // Positions are 2theta, so 40 enters the sine as 20 degrees; the longer wavelength moves the
  // line to about 40.10.
  EXPECT_FLOAT_EQ(Spectral_Line_Position(40.0f, 1.5406f, 1.5444f),
                  2.0f * tlvr::math_general::asind_sp(1.5444f / 1.5406f * tlvr::math_general::sind_sp(20.0f)));
  // 2 * sin(85 degrees) is about 1.99, which has no arcsine, so the position stops at 180.
  EXPECT_EQ(Spectral_Line_Position(170.0f, 1.0f, 2.0f), 180.0f);
  Win_Root.spectral_lines = true;
  Win_Root.line_flags = {true, true, true, false};
  mouse(gk::MouseButDown, 1, 20.0f, 50.0f);
  mouse(gk::MouseMove, 0, 60.0f, 50.0f);
  mouse(gk::MouseButUp, 1, 60.0f, 50.0f);
  // A drag 40 wide would otherwise have zoomed to 20 to 60.
  EXPECT_EQ(Plot_State.LastXmin, 0.0f);
  EXPECT_EQ(Plot_State.LastXmax, 100.0f);
}

TEST_F(Plot_Mouse, PointedPatternInMulti) {
  profile(2, 10.0f);
  profile(3, 20.0f);
  Plot_State.PlotMode = "multi";
  plot_graph2d(3, 0.0f, 100.0f, 0.0f, 130.0f);
  // Profiles 1 and 2 equally near at point 51 (50 and 60 about 55): the
  // lower.
  int pattern = 0;
  Search_Pointed_Pattern(50.5f, 55.0f, pattern);
  EXPECT_EQ(pattern, 1);
  Search_Pointed_Pattern(50.5f, 71.0f, pattern);
  EXPECT_EQ(pattern, 3);
  // A preset no search would return, showing that a point outside the window leaves the argument
  // untouched.
  pattern = 7;
  Search_Pointed_Pattern(150.0f, 50.0f, pattern);
  EXPECT_EQ(pattern, 7);
  // At point 51 the profiles stand at 50, 60 and 70, so 62 is nearest to the second.
  mouse(gk::MouseButDown, 1, 50.5f, 62.0f);
  mouse(gk::MouseButUp, 1, 50.5f, 62.0f);
  EXPECT_EQ(drv::status_text(2), "Pointed Pattern    2");
  // x = 50 stays inside the window but now lies past the end of all three profiles, so the click
  // reports 0.
  for (int k = 1; k <= 3; ++k) Profile_Pattern(k).x_max = 40.0f;
  mouse(gk::MouseButDown, 1, 50.0f, 62.0f);
  mouse(gk::MouseButUp, 1, 50.0f, 62.0f);
  EXPECT_EQ(drv::status_text(2), "Pointed Pattern    0");
}

}  // namespace
