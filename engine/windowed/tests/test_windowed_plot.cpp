// The live plot: its ranges from the plotted pattern, the reflection marks
// of the phases, the caption, the picture of a known fit, and the zoom and
// reset of the mouse on the plot of a run.
#include <cmath>

#include "tlvr_engine_data.h"
#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

// A pattern of n points at x = 10, 11, ... with observed values y(i), the
// engine's arrays allocated for it with room for 10 reflections.
void set_pattern(int n, const std::function<float(int)>& y) {
  // The old arrays are released before the sizes change, and the sizes are set before
  // Allocate_Engine_Arrays, which takes its dimensions from them. A test may therefore call this
  // helper again and again, as the table of ranges does.
  en::Deallocate_Engine_Arrays();
  en::Dimension_Limits = {};
  en::Dimension_Limits.NPATT = 1;
  en::Dimension_Limits.MaxPOINT = n;
  en::Dimension_Limits.MaxREFLX = 10;
  en::Dimension_Limits.MaxPARAM = 10;
  en::Dimension_Limits.MaxOVERL = 10;
  en::Allocate_Engine_Arrays();
  en::Reset_Engine_Data();
  tlvr::at1(en::Measured_Patterns, 1) = {};
  tlvr::at1(en::Measured_Patterns, 1).NPTS = n;
  for (int i = 1; i <= n; ++i) {
    // Points count from 1, so point i stands at x = 9 + i: with n = 20 they run from 10 to 29.
    en::Pattern_Points.TXV(i, 1) = 9.0f + static_cast<float>(i);
    en::Pattern_Points.Y(i, 1) = y(i);
    // The calculated value lies 20 below the observed one and the background is 10, so calculated
    // plus background is 10 below the observed curve at each point. The picture test relies on
    // this constant difference.
    en::Pattern_Points.YC(i, 1) = y(i) - 20.0f;
    en::Pattern_Points.BK(i, 1) = 10.0f;
  }
  en::Pattern_Slot(1).Plot_Range = {10.0f, 9.0f + static_cast<float>(n)};
  en::Run_Flags.Plot_Pattern = 1;
}

void exclude(std::vector<std::array<float, 2>> regions) {
  // Writes the regions into the 1-based rows of pattern 1. It must follow set_pattern, which
  // allocates these arrays and resets the data.
  en::Pattern_Slot(1).Nex = static_cast<int>(regions.size());
  for (std::size_t k = 0; k < regions.size(); ++k) {
    en::Background_Points.Excluded_Low(static_cast<int>(k) + 1, 1) = regions[k][0];
    en::Background_Points.Excluded_High(static_cast<int>(k) + 1, 1) = regions[k][1];
  }
}

using Plot = Windowed_Test;

// Each case plots the same 20 points under other limits, regions or Cry. The margin d is 0.08 of
// the height: 0.08 * 1000 = 80 for the whole pattern and 0.08 * 17 = 1.36 between the regions.
TEST_F(Plot, RangesFollowThePlotLimitsTheExcludedRegionsAndTheForm) {
  struct Case {
    const char* name;
    std::array<float, 2> limits;
    std::vector<std::array<float, 2>> regions;
    int cry;
    en::Plot_Ranges_Type expected;
  };
  // y = i, but -5 at x = 11 and 1000 at x = 28 (inside the last region).
  auto y = [](int i) { return i == 2 ? -5.0f : i == 19 ? 1000.0f : static_cast<float>(i); };
  // In the first two cases the -5 at x = 11 gives a minimum of 0, not -5. Limits of 15 and 20 give
  // ymin 5, the value at x = 14, and ymax 10, the value at x = 19. With Cry 1 the same limits are
  // not applied: the range reaches 0.02 beyond the first and last points.
  const Case cases[] = {
      {"whole", {10, 29}, {}, 0, {10, 29, 0, 1000, 80}},
      {"regions at both ends", {10, 29}, {{5, 12}, {27, 40}}, 0, {12, 27, 0, 17, 1.36f}},
      {"narrower limits", {15, 20}, {}, 0, {15, 19, 5, 10, 0.4f}},
      {"integrated", {15, 20}, {}, 1, {9.98f, 29.02f, 0, 1000, 80}},
  };
  for (const auto& c : cases) {
    set_pattern(20, y);
    exclude(c.regions);
    // Set after set_pattern, which writes the full range of the points into Plot_Range.
    en::Pattern_Slot(1).Plot_Range = c.limits;
    en::Run_Flags.Cry = c.cry;
    en::Live_Plot_Ranges();
    const auto& r = en::Plot_Ranges;
    EXPECT_NEAR(r.xmin, c.expected.xmin, 1e-4) << c.name;
    EXPECT_NEAR(r.xmax, c.expected.xmax, 1e-4) << c.name;
    EXPECT_NEAR(r.ymin, c.expected.ymin, 1e-4) << c.name;
    EXPECT_NEAR(r.ymax, c.expected.ymax, 1e-4) << c.name;
    EXPECT_NEAR(r.d, c.expected.d, 1e-4) << c.name;
  }
  set_pattern(20, [](int i) { return 10.0f + static_cast<float>(i); });
  en::Live_Plot_Ranges();
  EXPECT_FLOAT_EQ(en::Plot_Ranges.ymin, 11.0f);  // a positive minimum stays
  tlvr::at1(en::Measured_Patterns, 1).NPTS = 0;
  en::Live_Plot_Ranges();
  EXPECT_FLOAT_EQ(en::Plot_Ranges.xmin, 1e10f);  // no values: the initial extremes
  EXPECT_FLOAT_EQ(en::Plot_Ranges.ymax, -1e10f);
}

// A mark's top lies phase * h below ymin and the mark is 2 * h long. With ymin 100 and h = 2,
// phase 1 runs from 98 to 94, phase 2 from 96 to 92 and phase 9 from 82 to 78.
TEST_F(Plot, MarksHangLowerForHigherPhasesAndNoneAtTheEndsOfTheRange) {
  set_pattern(20, [](int i) { return static_cast<float>(i); });
  en::Run_Flags.Nph = 9;
  // The last two reflections sit exactly on xmin and xmax and get no mark. They stand at the end
  // of the table so that marks[k] still pairs with reflections[k].
  const struct {
    int phase;
    float x;
  } reflections[] = {{1, 15}, {2, 16}, {9, 17}, {1, 10}, {1, 29}};
  int r = 0;
  for (const auto& f : reflections) {
    ++r;
    en::Reflection_Arrays.IREFS(r, 1) = en::Pack_Reflection_Code(f.phase, 1, {1, 1, 0}).value();
    en::Reflection_Arrays.REFS(r, 2, 1) = f.x;
  }
  // The counts must agree with the table above: phase 1 has three reflections, two of them at the
  // ends of the range.
  en::Phase_Reflection_Count(1, 1) = 3;
  en::Phase_Reflection_Count(2, 1) = 1;
  en::Phase_Reflection_Count(9, 1) = 1;
  // The ranges are set by hand, so the expected marks do not depend on how Live_Plot_Ranges
  // derives them.
  en::Plot_Ranges = {10, 29, 100, 200, 20};
  const float h = 20.0f / 10.0f;
  const auto marks = en::Live_Plot_Marks();
  ASSERT_EQ(marks.size(), 3u);
  const float tops[] = {100 - h, 100 - 2 * h, 100 - 9 * h};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(marks[k].x, reflections[k].x);
    EXPECT_FLOAT_EQ(marks[k].top, tops[k]);
    EXPECT_FLOAT_EQ(marks[k].bottom, tops[k] - 2 * h);
  }
}

TEST_F(Plot, CaptionsNameCycleChi2TemperatureAndFile) {
  en::Dimension_Limits.NPATT = 1;
  tlvr::at1(en::Data_Codes, 1) = "si";
  tlvr::at1(en::Data_Extensions, 1) = ".dat";
  tlvr::at1(en::Refinement_Control.Pattern_Chi2, 1) = 1.23f;
  struct Case {
    int cry, cycle;
    float temperature;
    std::string caption;
  };
  // The cycle has a field three characters wide, so 1000 shows as asterisks. A temperature of 0
  // leaves its part out, and Cry 3 shows function evaluations in a wider field, without cycle or
  // Chi2.
  const Case cases[] = {
      {0, 3, 0.0f, "Cycle:  3     Chi2: 0.123E+01     si.dat"},
      {0, 1000, 0.0f, "Cycle:***     Chi2: 0.123E+01     si.dat"},
      {0, 3, 300.0f, "Temperature:   300.00    Cycle:  3     Chi2: 0.123E+01     si.dat"},
      {3, 1234, 0.0f, "Function evaluations:       1234           si.dat"},
  };
  for (const auto& c : cases) {
    en::Run_Flags.Cry = c.cry;
    en::Refinement_Control.Current_Cycle = c.cycle;
    tlvr::at1(en::Measured_Patterns, 1).Tsamp = c.temperature;
    EXPECT_EQ(en::Live_Plot_Caption(), c.caption);
  }
}

// Where a point of the plot lands in a picture of the window's size.
std::array<int, 2> pixel_of(float x, float y, int width, int height) {
  // The plot box takes the middle 0.7 of the window in both directions, from 0.15 to 0.85. Its
  // height runs from ymin - 3d to ymax + d, which leaves room below the curves for the marks and
  // the difference. Picture rows count from the top, hence 1 - gy.
  const auto& r = en::Plot_Ranges;
  const float gx = 0.15f + 0.7f * (x - r.xmin) / (r.xmax - r.xmin);
  const float gy = 0.15f + 0.7f * (y - (r.ymin - 3 * r.d)) / ((r.ymax + r.d) - (r.ymin - 3 * r.d));
  return {static_cast<int>(std::lround(gx * static_cast<float>(width))),
          static_cast<int>(std::lround((1.0f - gy) * static_cast<float>(height)))};
}

// Looks for the exact colour in a square of 2 * reach + 1 pixels around the point, which allows
// for rounding in pixel_of. Pixels outside the picture are skipped, and a reach of 0 tests a
// single pixel.
bool colour_near(const gk::Rgba_Image& image, std::array<int, 2> at, std::array<int, 3> rgb, int reach = 2) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = at[0] + dx, y = at[1] + dy;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const auto* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                   static_cast<std::size_t>(x)) * 4];
      if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2]) return true;
    }
  return false;
}

TEST_F(Plot, APictureOfAKnownFitShowsTheCurvesWhereTheyBelong) {
  gk::WindowOpen(0, -1, -1, 600, 500, 0, "Pradex Program");
  gk::WindowOpenChild(en::Plot_Window, 0, -1, -1, 600, 400, "plot");
  set_pattern(100, [](int i) { return 100.0f + static_cast<float>(i); });
  exclude({{80, 90}});
  en::Run_Flags.Nph = 1;
  en::Reflection_Arrays.IREFS(1, 1) = en::Pack_Reflection_Code(1, 1, {1, 1, 1}).value();
  en::Reflection_Arrays.REFS(1, 2, 1) = 40.0f;
  en::Phase_Reflection_Count(1, 1) = 1;
  en::Refinement_Control.Current_Cycle = 2;
  en::Refresh_Live_Plot(2);
  ASSERT_NE(en::Live_Plot_Bitmap, 0);

  const std::string file = (dir / "fit.png").string();
  ASSERT_TRUE(drv::render_canvas_png(en::Plot_Window, file));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error)) << error;
  const int w = image.width, h = image.height;
  const auto& r = en::Plot_Ranges;
  // The difference curve has its zero line two margins below ymin, so a difference of 10 is looked
  // for at zero + 10.
  const float zero = r.ymin - 2 * r.d;
  // x = 50 is point 41: observed 141, calculated 121 + background 10, difference 10.
  EXPECT_TRUE(colour_near(image, pixel_of(50, 141, w, h), {255, 0, 0}));
  EXPECT_TRUE(colour_near(image, pixel_of(50, 131, w, h), {0, 0, 0}));
  EXPECT_TRUE(colour_near(image, pixel_of(50, zero + 10, w, h), {0, 0, 255}));
  // Halfway between the observed 141 and the calculated 131 there must be no black.
  EXPECT_FALSE(colour_near(image, pixel_of(50, 136, w, h), {0, 0, 0}, 0));
  EXPECT_TRUE(colour_near(image, pixel_of(40, r.ymin - 2 * r.d / 4, w, h), {0, 128, 0}));
  // The excluded region is blank: no observed point at x = 85.
  EXPECT_FALSE(colour_near(image, pixel_of(85, 176, w, h), {255, 0, 0}, 3));

  // The stored form after a run draws the calculated values as they are.
  en::Draw_Live_Plot(true);
  ASSERT_TRUE(drv::render_canvas_png(en::Plot_Window, file));
  ASSERT_TRUE(drv::read_png(file, image, error)) << error;
  // Without the background the curve passes through 121 at x = 50, where the live form had 131.
  // The width and height of the first picture are used again.
  EXPECT_TRUE(colour_near(image, pixel_of(50, 121, w, h), {0, 0, 0}));
}

TEST_F(Plot, ACounterOfZeroSetsUpTheRangesButDrawsNothing) {
  gk::WindowOpen(0, -1, -1, 600, 500, 0, "Pradex Program");
  gk::WindowOpenChild(en::Plot_Window, 0, -1, -1, 600, 400, "plot");
  set_pattern(20, [](int i) { return static_cast<float>(i); });
  en::Refresh_Live_Plot(0);
  EXPECT_TRUE(en::Live_Plot_Ready);
  EXPECT_FLOAT_EQ(en::Plot_Ranges.xmax, 29.0f);
  EXPECT_EQ(en::Live_Plot_Bitmap, 0);
  // Within a run the ranges stay; after the run's end they follow the data.
  en::Pattern_Points.Y(5, 1) = 500.0f;
  // The value raised to 500 is not seen by this refresh: the ranges were fixed by the first call.
  // Live_Plot_Stale makes the next refresh take them from the data again.
  en::Refresh_Live_Plot(1);
  EXPECT_FLOAT_EQ(en::Plot_Ranges.ymax, 20.0f);
  en::Live_Plot_Stale = true;
  en::Refresh_Live_Plot(1);
  EXPECT_FLOAT_EQ(en::Plot_Ranges.ymax, 500.0f);
}

// The steps are queued here and carried out inside run, so the locals they capture must outlive
// that call. Each step reads the ranges left by the mouse events of the step before it.
TEST_F(Plot, ADragZoomsAClickDoesNotAndARightClickResets) {
  copy_demo("si", "si");
  en::Plot_Ranges_Type after_run, after_click, after_zoom, after_reset;
  float x_at_03 = 0, y_at_02 = 0, x_at_06 = 0, y_at_07 = 0;
  drv::user_step([&] {
    after_run = en::Plot_Ranges;
    gk::IGrSelect(gk::DrawWin, en::Plot_Window);
    // The corners are converted before the zoom, while the plot still has the units of the whole
    // run. After the zoom the same window positions would give other values.
    gk::IPgUnitsFromGrUnits(0.3f, 0.2f, x_at_03, y_at_02);
    gk::IPgUnitsFromGrUnits(0.6f, 0.7f, x_at_06, y_at_07);
    drv::mouse(gk::MouseButDown, en::Plot_Window, gk::LeftButton, 0.5f, 0.5f);
    // A move of 0.0004 of the window between press and release still counts as a click.
    drv::mouse(gk::MouseButUp, en::Plot_Window, gk::LeftButton, 0.5004f, 0.5f);
  });
  drv::user_step([&] {
    after_click = en::Plot_Ranges;
    // The drag runs from right to left, from 0.6 to 0.3, so the zoom has to put the two x values
    // in order: xmin must come from 0.3.
    drv::mouse(gk::MouseButDown, en::Plot_Window, gk::LeftButton, 0.6f, 0.2f);
    drv::mouse(gk::MouseMove, en::Plot_Window, gk::LeftButton, 0.5f, 0.5f);
    drv::mouse(gk::MouseButUp, en::Plot_Window, gk::LeftButton, 0.3f, 0.7f);
  });
  drv::user_step([&] {
    after_zoom = en::Plot_Ranges;
    drv::mouse(gk::MouseButDown, en::Plot_Window, gk::RightButton, 0.5f, 0.5f);
  });
  drv::user_step([&] {
    after_reset = en::Plot_Ranges;
    drv::select_menu(en::command_exit);
  });
  EXPECT_EQ(run({"si"}), 0);
  EXPECT_FLOAT_EQ(after_click.xmin, after_run.xmin);
  EXPECT_FLOAT_EQ(after_click.ymax, after_run.ymax);
  EXPECT_NEAR(after_zoom.xmin, x_at_03, 1e-3);
  EXPECT_NEAR(after_zoom.xmax, x_at_06, 1e-3);
  EXPECT_NEAR(after_zoom.ymin, y_at_02, 1e-2);
  EXPECT_NEAR(after_zoom.ymax, y_at_07, 1e-2);
  // The margin is derived again from the zoomed height, with the same factor of 0.08.
  EXPECT_NEAR(after_zoom.d, 0.08f * (y_at_07 - y_at_02), 1e-2);
  EXPECT_LT(after_reset.xmin, after_zoom.xmin);
  EXPECT_GT(after_reset.xmax, after_zoom.xmax);
}

}  // namespace
}  // namespace wpx2k_test
