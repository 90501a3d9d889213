// Presentation graphics: axis ticks, plot units against graphics units, the
// XY plot of a known curve whose pixels lie where the curve goes, data cut at
// the frame, and filled rectangles in plot units.
#include <cmath>
#include <vector>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiPlot = Kit_Test;

TEST_F(GuiPlot, AxisTicksAreRoundStepsInsideTheRange) {
  struct Case {
    double low, high;
    std::vector<double> ticks;
  };
  // The ticks are multiples of a round step that lie inside the range: 0.13 to 0.52 with step 0.05
  // starts at 0.15 and ends at 0.5. A range given backwards, 95 to 5, still gives rising ticks,
  // and two equal ends give that one value.
  const Case cases[] = {
      {0.0, 7.0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {-3.0, 3.0, {-3, -2, -1, 0, 1, 2, 3}},
      {10.0, 90.0, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {0.13, 0.52, {0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5}},
      {95.0, 5.0, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {2.0, 2.0, {2.0}},
  };
  for (const auto& c : cases) {
    std::vector<double> t = gk::axis_ticks(c.low, c.high);
    // Asserted, because the loop uses the index of one list for the other.
    ASSERT_EQ(t.size(), c.ticks.size()) << c.low << " " << c.high;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-12);
  }
  // An end that is not a number gives no ticks at all.
  EXPECT_TRUE(gk::axis_ticks(0.0, std::nan("")).empty());
}

TEST_F(GuiPlot, PlotUnitsAndGraphicsUnitsConvertBothWays) {
  drawing_bitmap(10, 10);
  gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
  gk::IPgUnits(10.0f, -3.0f, 30.0f, 5.0f);
  float gx = 0.0f, gy = 0.0f, x = 0.0f, y = 0.0f;
  // (20, 1) is the middle of both unit ranges, so it must land in the middle of the area.
  gk::IPgUnitsToGrUnits(20.0f, 1.0f, gx, gy);
  EXPECT_NEAR(gx, 0.5f, 1e-6);
  EXPECT_NEAR(gy, 0.5f, 1e-6);
  // The lowest x with the highest y is the upper left corner, which would come out wrong if the
  // axes were swapped or y turned over.
  gk::IPgUnitsToGrUnits(10.0f, 5.0f, gx, gy);
  EXPECT_NEAR(gx, 0.15f, 1e-6);
  EXPECT_NEAR(gy, 0.85f, 1e-6);
  // 0.325 is a quarter of the way across the area, so x is 10 + 0.25 * 20 = 15. 0.2375 is an
  // eighth of the way up, so y is -3 + 0.125 * 8 = -2.
  gk::IPgUnitsFromGrUnits(0.325f, 0.2375f, x, y);
  EXPECT_NEAR(x, 15.0f, 1e-4);
  EXPECT_NEAR(y, -2.0f, 1e-4);
}

TEST_F(GuiPlot, XYPlotOfAParabolaPutsItsPixelsOnTheCurve) {
  // y = x^2 over 0..1 in a plot area of 0.15..0.85 of a 200 x 200 bitmap.
  const int size = 200;
  int bitmap = drawing_bitmap(size, size);
  gk::IGrAreaClear();
  gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
  gk::IPgUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgNewPlot(2);
  // Set 1 is a line without markers and set 2 a marker without a line, so each can be found by its
  // own colour.
  gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(0, 0, 0));
  gk::IPgStyle(2, gk::MarkerCross, gk::PgNoLine, gk::IRGB(255, 0, 0));
  std::vector<float> x, y;
  // The area is 140 pixels wide, so 101 points lie 1.4 pixels apart and the chords stay on the
  // curve within the tolerance.
  for (int i = 0; i <= 100; ++i) {
    x.push_back(static_cast<float>(i) / 100.0f);
    y.push_back(x.back() * x.back());
  }
  gk::IPgXYPairs(x, y, 1);
  gk::IPgXYPairs({0.5f}, {0.75f}, 2);
  // The frame and scales are drawn in the current colour, and the last checks look for a black
  // frame.
  gk::IGrColour("Black");
  gk::IPgBorder();
  gk::IPgXScale("TN");
  gk::IPgYScale("TN");
  gk::IPgXLabel("2Theta", 'R');
  gk::IPgYLabel("Intensity (arb. units)");
  gk::IPgTitle("Cycle:  3     Chi2: 0.123E+01x.dat", 'R');
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_parabola.png", image));

  // Independent truth: the pixel of a plot point follows from the area alone.
  auto column = [&](double u) { return static_cast<int>(std::lround((0.15 + 0.7 * u) * size)); };
  auto row = [&](double v) { return static_cast<int>(std::lround((1.0 - (0.15 + 0.7 * v)) * size)); };
  // Even at u = 0.9 the curve is about 27 pixels below the top of the frame, so the probe 15
  // pixels above it does not meet the border.
  for (double u : {0.2, 0.4, 0.5, 0.7, 0.9}) {
    EXPECT_TRUE(colour_near(image, column(u), row(u * u), {0, 0, 0}, 2)) << "curve at x = " << u;
    EXPECT_TRUE(is_white(pixel(image, column(u), row(u * u) - 15))) << "nothing above the curve at x = " << u;
  }
  EXPECT_TRUE(colour_near(image, column(0.5), row(0.75), {255, 0, 0}, 1)) << "the marker of set 2";
  // The frame runs along the plot area.
  EXPECT_TRUE(colour_near(image, column(0.3), row(0.0), {0, 0, 0}, 1));
  EXPECT_TRUE(colour_near(image, column(1.0), row(0.6), {0, 0, 0}, 1));
}

TEST_F(GuiPlot, DataOutsideThePlotUnitsAreCutAtTheFrame) {
  int bitmap = drawing_bitmap(100, 100);
  gk::IPgArea(0.2f, 0.2f, 0.8f, 0.8f);
  gk::IPgUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(0, 0, 255));
  // The area covers columns 20 to 80, while the uncut line would run from -40 to 140 and colour
  // the probes at columns 5 and 95.
  gk::IPgXYPairs({-1.0f, 2.0f}, {0.5f, 0.5f}, 1);  // a horizontal line far past both ends
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_clip.png", image));
  EXPECT_TRUE(colour_near(image, 50, 50, {0, 0, 255}, 1));
  EXPECT_TRUE(is_white(pixel(image, 5, 50)));
  EXPECT_TRUE(is_white(pixel(image, 95, 50)));
}

TEST_F(GuiPlot, WhiteFilledRectangleInPlotUnitsHidesTheCurveUnderIt) {
  // As the live plot blanks an excluded region: curve, marks, then white fill.
  int bitmap = drawing_bitmap(100, 100);
  // The area is the whole bitmap, so one plot unit is 10 pixels and the positions below can be
  // read off directly.
  gk::IPgArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgUnits(0.0f, 0.0f, 10.0f, 10.0f);
  gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(0, 0, 0));
  gk::IPgXYPairs({0.0f, 10.0f}, {5.0f, 5.0f}, 1);
  gk::IGrColourRGB(gk::IRGB(0, 128, 0));
  gk::IPgJoin(7.0f, 2.0f, 7.0f, 8.0f);  // a reflection mark
  gk::IGrColour("White");
  gk::IGrFillPattern(gk::FillSolid);
  // The rectangle covers columns 20 to 40. It has to come after the curve, since later drawing
  // covers earlier drawing.
  gk::IPgRectangle(2.0f, 0.0f, 4.0f, 10.0f);
  // The fill pattern stays set on the target, so it is put back for the shapes that follow.
  gk::IGrFillPattern(gk::FillOutline);
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_excluded.png", image));
  EXPECT_TRUE(colour_near(image, 10, 50, {0, 0, 0}));
  EXPECT_TRUE(colour_near(image, 90, 50, {0, 0, 0}));
  // The range stops two pixels short of each edge of the rectangle.
  for (int x = 22; x <= 38; ++x) EXPECT_TRUE(is_white(pixel(image, x, 50))) << x;
  EXPECT_TRUE(colour_near(image, 70, 40, {0, 128, 0}));
}
