// The main road: a two-phase profile file of ours drawn by the 2-D plot,
// checked in the canvas picture against positions computed here; the plot
// ranges, the tick layout and the label box.
#include <cmath>

#include "plot_fixtures.h"
#include "file_commands.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class Graph2D : public Vantor2006_Test {
 protected:
  gk::Rgba_Image canvas() {
    const auto png = (root / "canvas.png").string();
    EXPECT_TRUE(drv::render_canvas_png(0, png));
    gk::Rgba_Image image;
    std::string error;
    EXPECT_TRUE(drv::read_png(png, image, error)) << error;
    return image;
  }
  // A point in plot units to a pixel of the canvas.
  std::array<int, 2> to_pixel(const gk::Rgba_Image& image, float x, float y) const {
    const auto& s = Plot_State;
    const float gx = 180.0f + (x - s.LastXmin) / (s.LastXmax - s.LastXmin) * 840.0f;
    const float gy = 120.0f + (y - s.LastYmin) / (s.LastYmax - s.LastYmin) * 560.0f;
    return {static_cast<int>(std::lround(gx / 1200.0f * static_cast<float>(image.width))),
            static_cast<int>(std::lround((1.0f - gy / 800.0f) * static_cast<float>(image.height)))};
  }
  void check_main_road() {
    EXPECT_EQ(Plot_State.PlotMode, "single");
    EXPECT_TRUE(Plot_State.PrfLoaded);
    EXPECT_EQ(Plot_State.ProfilePRFactive, 1);
    EXPECT_EQ(drv::menu_state(40042, gk::ItemEnabled), 1);
    EXPECT_EQ(drv::menu_state(40087, gk::ItemEnabled), 1);
    EXPECT_EQ(drv::menu_state(40088, gk::ItemEnabled), 0);
    EXPECT_EQ(Plot_State.XLegend, "2theta (deg)");
    EXPECT_EQ(Plot_State.YLegend, "Intensity (arb. units)");

    const auto image = canvas();
    const auto& s = Plot_State;
    EXPECT_EQ(pixel(image, 3, 3), rgb(150, 200, 150));
    const auto empty = to_pixel(image, 12.0f, 900.0f);
    EXPECT_EQ(pixel(image, empty[0], empty[1]), rgb(235, 235, 235));
    // Observed points in red, the calculated curve in black 30 above them,
    // the difference curve in blue about DiffBase.
    for (float x : {15.0f, 22.5f, 47.5f}) {
      SCOPED_TRACE(x);
      const auto obs = to_pixel(image, x, fixture_observed(x));
      EXPECT_TRUE(colour_near(image, obs[0], obs[1], rgb(255, 0, 0)));
      const auto calc = to_pixel(image, x, fixture_observed(x) + 30.0f);
      EXPECT_TRUE(colour_near(image, calc[0], calc[1], rgb(0, 0, 0)));
      const auto diff = to_pixel(image, x, s.DiffBase - 30.0f);
      EXPECT_TRUE(colour_near(image, diff[0], diff[1], rgb(0, 0, 255)));
    }
    // Every reflection's tick in its column, in the rows of its phase:
    // row k from 8(k-1)+10 to 8(k-1)+17 steps below DataYmin.
    const float R = s.DataYmax - s.DataYmin;
    const float step = 0.14f * R / (8.0f * 2.0f + 20.0f);
    struct Tick {
      float x;
      int phase;
    };
    for (const Tick t : {Tick{20.0f, 1}, Tick{30.0f, 1}, Tick{25.0f, 2}, Tick{35.0f, 2}}) {
      SCOPED_TRACE(t.x);
      const float top = s.DataYmin - static_cast<float>(8 * (t.phase - 1) + 10) * step;
      const float bottom = s.DataYmin - static_cast<float>(8 * (t.phase - 1) + 17) * step;
      const auto middle = to_pixel(image, t.x, 0.5f * (top + bottom));
      EXPECT_TRUE(colour_near(image, middle[0], middle[1], rgb(0, 128, 0), 1));
      // Not in the other phase's row.
      const float other = t.phase == 1 ? s.DataYmin - 21.5f * step : s.DataYmin - 13.5f * step;
      const auto elsewhere = to_pixel(image, t.x, other);
      EXPECT_FALSE(colour_near(image, elsewhere[0], elsewhere[1], rgb(0, 128, 0), 1));
    }
    // The excluded region's points in grey.
    const auto excluded = to_pixel(image, 52.5f, fixture_observed(52.5f));
    EXPECT_TRUE(colour_near(image, excluded[0], excluded[1], rgb(192, 192, 192)));
  }
};

TEST_F(Graph2D, AProfileFileOnTheCommandLine) {
  const fs::path file = write_two_phase_file(work / "two phases.prf");
  start_program({file.string()});
  ASSERT_EQ(nperfiles, 1);
  check_main_road();
}

TEST_F(Graph2D, AProfileFileThroughTheFileMenu) {
  const fs::path file = write_two_phase_file(work / "two.prf");
  start_program({});
  drv::answer_file("Select PRF files to open", file.string());
  Root_Command(40016);
  ASSERT_EQ(nperfiles, 1);
  check_main_road();
  // The whole window shows the plot with its bars; a resize gives a picture
  // of the new size.
  const auto png = (root / "window.png").string();
  ASSERT_TRUE(drv::render_window_png(0, png));
  drv::resize_window(0, 900, 700);
  int kind = 0;
  gk::Win_Message message;
  gk::WMessagePeek(kind, message);
  ASSERT_EQ(kind, gk::Resize);
  ihand_winroot(kind, message);
  const auto image = canvas();
  gk::WindowSelect(0);
  EXPECT_EQ(image.width, gk::WInfoWindow(gk::WindowWidth));
  EXPECT_EQ(image.height, gk::WInfoWindow(gk::WindowHeight));
  check_main_road();
}

TEST_F(Graph2D, FocusRangesAndTheLabelBox) {
  // One profile of y 100 to 1100 inside the window, no profile file.
  nperfiles = 1;
  auto& p = Profile_Pattern(1);
  p.npoints = 3;
  p.x = {1.0f, 2.0f, 3.0f};
  p.y = {100.0f, 1100.0f, 600.0f};
  Plot_State.WinXmin = 0.0f;
  Plot_State.WinXmax = 4.0f;
  Plot_State.DataYmin = 100.0f;
  Plot_State.DataYmax = 1100.0f;
  Focus_Yrange();
  EXPECT_FLOAT_EQ(Plot_State.WinYmin, 50.0f);
  EXPECT_FLOAT_EQ(Plot_State.WinYmax, 1150.0f);
  // With a two-phase profile file, the difference off and the ticks on.
  Plot_State.PrfLoaded = true;
  Plot_State.PrfPhases = 2;
  Plot_State.PrfShowDiff = false;
  Plot_State.PrfShowRefl = true;
  Focus_Yrange();
  EXPECT_NEAR(Plot_State.WinYmin, 50.0f - 25.0f * 154.0f / 36.0f, 1e-3);
  // A window with no point inside changes nothing.
  const float before = Plot_State.WinYmin;
  Plot_State.WinXmin = 10.0f;
  Plot_State.WinXmax = 20.0f;
  Focus_Yrange();
  EXPECT_EQ(Plot_State.WinYmin, before);

  // Excluded regions at the ends.
  p.x_min = 5.0f;
  p.x_max = 120.0f;
  auto& r = Profile_Record(1);
  r.nexcl = 2;
  r.excl_min[0] = 0.0f;
  r.excl_max[0] = 10.0f;
  r.excl_min[1] = 110.0f;
  r.excl_max[1] = 130.0f;
  float lo = 0.0f, hi = 0.0f;
  Profiles_Xrange(lo, hi);
  EXPECT_EQ(lo, 10.0f);
  EXPECT_EQ(hi, 110.0f);
  // A region holding one point is not drawn.
  Plot_State.LastXmin = 0.0f;
  Plot_State.LastXmax = 4.0f;
  r.nexcl = 1;
  r.excl_min[0] = 1.5f;
  r.excl_max[0] = 2.5f;
  std::vector<float> ex, ey;
  Excluded_Region_Points(1, 1, ex, ey);
  EXPECT_TRUE(ex.empty());
  r.excl_max[0] = 3.5f;
  Excluded_Region_Points(1, 1, ex, ey);
  EXPECT_EQ(ex.size(), 2u);
}

TEST_F(Graph2D, TheLabelBoxIs180By40Units) {
  Plot_State.LastXmin = 0.0f;
  Plot_State.LastXmax = 10.0f;
  Plot_State.LastYmin = 0.0f;
  Plot_State.LastYmax = 10.0f;
  gk::IGrSelect(gk::DrawWin, 0);
  Draw_Refl_LabelBox(5.0f, 5.0f, 30, {std::string(30, 'a'), std::string(30, 'b')});
  bool found = false;
  for (const auto& item : drv::drawn_items(0))
    if (item.shape == 3 && item.filled && item.colour == rgb(220, 220, 220)) {
      found = true;
      ASSERT_EQ(item.points.size(), 2u);
      EXPECT_NEAR(std::abs(item.points[1][0] - item.points[0][0]) * 1200.0f, 180.0f, 0.5f);
      EXPECT_NEAR(std::abs(item.points[1][1] - item.points[0][1]) * 800.0f, 40.0f, 0.5f);
      EXPECT_NEAR(std::min(item.points[0][0], item.points[1][0]) * 1200.0f, 600.0f, 0.5f);
    }
  EXPECT_TRUE(found);
}

// The background tool's points: two discs each, olive under blue, drawn as
// solid ellipses of aspect 0.75 centred on the points; one point draws none.
TEST_F(Graph2D, BackgroundPointsAreSolidEllipsesOnThePoints) {
  auto& s = Plot_State;
  s.PlotMode = "calculation";
  s.CalcTool = 3;
  s.WinXmin = 0.0f;
  s.WinXmax = 100.0f;
  s.WinYmin = 0.0f;
  s.WinYmax = 1000.0f;
  s.LastXmin = s.WinXmin;
  s.LastXmax = s.WinXmax;
  s.LastYmin = s.WinYmin;
  s.LastYmax = s.WinYmax;
  auto discs = [] {
    std::vector<drv::Drawn_Item> found;
    for (const auto& item : drv::drawn_items(0))
      if (item.shape == 5 && item.filled) found.push_back(item);
    return found;
  };
  Peak_Lists.nbkg_points = 1;
  Peak_Lists.bkg_points[0] = {20.0f, 200.0f};
  gk::IGrSelect(gk::DrawWin, 0);
  gk::IGrAreaClear();
  Plot_Refresh_Markers();
  EXPECT_TRUE(discs().empty()) << "a single point draws nothing";
  Peak_Lists.nbkg_points = 2;
  Peak_Lists.bkg_points[1] = {80.0f, 600.0f};
  gk::IGrAreaClear();
  Plot_Refresh_Markers();
  const auto found = discs();
  ASSERT_EQ(found.size(), 4u);
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_EQ(found[i].colour, i % 2 == 0 ? rgb(128, 128, 0) : rgb(0, 0, 200)) << i;
  const auto image = canvas();
  for (const auto& point : {Peak_Lists.bkg_points[0], Peak_Lists.bkg_points[1]}) {
    const auto at = to_pixel(image, point.position, point.background);
    EXPECT_TRUE(colour_near(image, at[0], at[1], rgb(0, 0, 200), 1)) << at[0] << "," << at[1];
  }
}

}  // namespace
