// Contours of a known function: the level lines of x^2 + y^2 are circles,
// filled contours colour the centre with the lowest level's colour, saddle
// cells cut off their corners on the side the centre says, and gridding of scattered points of a plane gives
// back the plane where there are points and the marker where there are none.
#include <cmath>
#include <vector>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiContours = Kit_Test;

namespace {

constexpr int N = 50;
// f(x, y) = x^2 + y^2 over -1..1 in both directions, N x N nodes.
std::vector<float> paraboloid() {
  std::vector<float> z;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      double x = -1.0 + 2.0 * i / (N - 1), y = -1.0 + 2.0 * j / (N - 1);
      z.push_back(static_cast<float>(x * x + y * y));
    }
  return z;
}

double node_to_x(float g) { return -1.0 + 2.0 * g / (N - 1); }

}  // namespace

TEST_F(GuiContours, LevelLinesOfTheParaboloidAreCircles) {
  std::vector<float> z = paraboloid();
  const double step = 2.0 / (N - 1);
  for (float level : {0.05f, 0.25f, 0.5f, 0.9f}) {
    SCOPED_TRACE(level);
    std::vector<gk::Contour_Segment> segments = gk::contour_segments(z, N, N, level);
    ASSERT_FALSE(segments.empty());
    int quadrants[4] = {0, 0, 0, 0};
    for (const auto& s : segments)
      for (auto [gx, gy] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
        double x = node_to_x(gx), y = node_to_x(gy);
        EXPECT_NEAR(std::hypot(x, y), std::sqrt(level), step);
        ++quadrants[(x >= 0 ? 0 : 1) + (y >= 0 ? 0 : 2)];
      }
    for (int q : quadrants) EXPECT_GT(q, 0) << "the circle goes all round";
  }
  // A level outside the values has no line; a grid too small has none either.
  EXPECT_TRUE(gk::contour_segments(z, N, N, 5.0f).empty());
  EXPECT_TRUE(gk::contour_segments(z, 1, N, 0.5f).empty());
  EXPECT_TRUE(gk::contour_segments({1.0f, 2.0f}, N, N, 0.5f).empty());
}

TEST_F(GuiContours, SaddleCellsFollowTheirCentreAndMissingCornersGiveNone) {
  // Corners: low high / high low, the centre above the level.
  std::vector<float> saddle = {0.0f, 1.0f, 1.0f, 0.0f};
  auto segments = gk::contour_segments(saddle, 2, 2, 0.4f);
  ASSERT_GE(segments.size(), 2u);
  // The centre is high: the low corners (0,0) and (1,1) are cut off alone.
  for (const auto& s : segments) {
    double mx = 0.5 * (s.x1 + s.x2), my = 0.5 * (s.y1 + s.y2);
    EXPECT_TRUE((mx < 0.5 && my < 0.5) || (mx > 0.5 && my > 0.5)) << mx << " " << my;
  }
  std::vector<float> missing = {0.0f, 1.0f, -100000.0f, 0.0f};
  EXPECT_TRUE(gk::contour_segments(missing, 2, 2, 0.4f, -100000.0f).empty());
}

TEST_F(GuiContours, ContourPlotAndFilledContourShowWhereTheLevelsAre) {
  const int size = 200;
  std::vector<float> z = paraboloid();
  // Plot area the whole bitmap, so node x = -1..1 maps on pixels 0..size.
  auto px = [&](double x) { return static_cast<int>(std::lround((x + 1.0) / 2.0 * size)); };
  auto py = [&](double y) { return static_cast<int>(std::lround((1.0 - (y + 1.0) / 2.0) * size)); };
  {
    int bitmap = drawing_bitmap(size, size);
    gk::IPgArea(0.0f, 0.0f, 1.0f, 1.0f);
    gk::IPgUnits(-1.0f, -1.0f, 1.0f, 1.0f);
    gk::IPgNewGraph(gk::PgGridGraph, 1, N, N);
    gk::IPgUnitsZ(0.0f, 0.5f);  // the one level at 0.25: radius 0.5
    gk::IPgStyle(1, 0, 0, 0, gk::IRGB(255, 0, 0), 0);
    gk::IPgContourPlot(z, N, N);
    gk::Rgba_Image image;
    ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_contour.png", image));
    for (double a = 0.0; a < 6.28; a += 0.5)
      EXPECT_TRUE(colour_near(image, px(0.5 * std::cos(a)), py(0.5 * std::sin(a)), {255, 0, 0}, 2)) << a;
    EXPECT_TRUE(is_white(pixel(image, px(0.0), py(0.0))));
    EXPECT_TRUE(is_white(pixel(image, px(0.8), py(0.8))));
    gk::WBitmapDestroy(bitmap);
  }
  {
    int bitmap = drawing_bitmap(size, size);
    gk::IPgArea(0.0f, 0.0f, 1.0f, 1.0f);
    gk::IPgUnits(-1.0f, -1.0f, 1.0f, 1.0f);
    gk::IPgNewGraph(gk::PgGridGraph, 3, N, N);
    gk::IPgContourLevels({0.25f, 1.0f, 2.0f});
    gk::IPgStyle(1, gk::PgMarkerFlag, 0, 1, gk::IRGB(0, 0, 255), 0);
    gk::IPgStyle(2, gk::PgMarkerFlag, 0, 1, gk::IRGB(0, 255, 0), 0);
    gk::IPgStyle(3, gk::PgMarkerFlag, 0, 1, gk::IRGB(255, 0, 0), 0);
    gk::IPgConFillGranularity(4);
    gk::IPgConFill2(z, N, N);
    gk::Rgba_Image image;
    ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_confill.png", image));
    EXPECT_TRUE(colour_near(image, px(0.0), py(0.0), {0, 0, 255}, 0)) << "the centre, below the lowest level";
    EXPECT_TRUE(colour_near(image, px(0.0), py(0.75), {0, 255, 0}, 0)) << "between 0.25 and 1";
    EXPECT_TRUE(colour_near(image, px(0.9), py(0.9), {255, 0, 0}, 0)) << "corner, above 1";
    gk::WBitmapDestroy(bitmap);
  }
}

TEST_F(GuiContours, GriddingAPlaneGivesThePlaneBackAndTheMarkerFarFromPoints) {
  drawing_bitmap(10, 10);
  gk::IPgUnits(0.0f, 0.0f, 1.0f, 1.0f);
  // Points of v = x + 2 y on the left half only.
  std::vector<float> x, y, v;
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 10; ++i) {
      x.push_back(0.05f * i * 0.97f + 0.003f);
      y.push_back(0.05f * j * 0.97f + 0.004f);
      v.push_back(x.back() + 2.0f * y.back());
    }
  const float missing = -100000.0f;
  gk::IPgGridRadii(0.2f, 0.2f, missing);  // search within 0.1
  std::vector<float> grid;
  gk::IPgGridScattered(x, y, v, grid, 11, 11);
  ASSERT_EQ(grid.size(), 121u);
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i) {
      float value = grid[static_cast<std::size_t>(j * 11 + i)];
      float gx = 0.1f * i, gy = 0.1f * j;
      if (gx <= 0.4f) {
        EXPECT_NEAR(value, gx + 2.0f * gy, 0.1f) << i << " " << j;
      } else if (gx >= 0.7f) {
        EXPECT_EQ(value, missing) << i << " " << j;
      }
    }
  // Contours leave the missing part out.
  for (const auto& s : gk::contour_segments(grid, 11, 11, 1.0f, missing)) EXPECT_LT(s.x1, 6.0f);
}
