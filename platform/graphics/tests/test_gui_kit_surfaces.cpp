// 3-D graphs: a Gaussian surface is highest at its centre in the projected
// picture and its top shows the high colour over the far facets; 3-D curves
// land where the projection of their points says.
#include <cmath>
#include <vector>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiSurfaces = Kit_Test;

namespace {

constexpr int Size = 300;

int px(float gx) { return static_cast<int>(std::lround(gx * Size)); }
int py(float gy) { return static_cast<int>(std::lround((1.0f - gy) * Size)); }

}  // namespace

TEST_F(GuiSurfaces, GaussianSurfaceIsHighestAtItsCentre) {
  const int n = 41;
  std::vector<float> z;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double x = -2.0 + 4.0 * i / (n - 1), y = -2.0 + 4.0 * j / (n - 1);
      z.push_back(static_cast<float>(std::exp(-(x * x + y * y))));
    }
  struct Case {
    float rotation, elevation;
  };
  for (Case c : {Case{0.0f, 22.0f}, Case{30.0f, 35.0f}, Case{-120.0f, 30.0f}}) {
    SCOPED_TRACE(c.rotation);
    int bitmap = drawing_bitmap(Size, Size);
    gk::IPgArea(0.1f, 0.1f, 0.9f, 0.9f);
    gk::IPgUnits(-2.0f, -2.0f, 2.0f, 2.0f);
    gk::IPgUnitsZ(0.0f, 1.0f);
    gk::IPgNewGraph(gk::PgGridGraph, 2, n, n, gk::SurfaceHeightColour);
    gk::IPgStyle(1, 0, 0, 1, gk::IRGB(0, 0, 255), 0);
    gk::IPgStyle(2, 0, 0, 1, gk::IRGB(255, 0, 0), 0);
    gk::IPgViewAngles(c.rotation, c.elevation);
    gk::IPgSurface(z, n, n);
    gk::Rgba_Image image;
    ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_surface.png", image));
    // Seen from below 35 degrees nothing of the box rises above the peak:
    // the topmost painted pixel is the projected top of the peak.
    int top_row = -1, top_column = -1;
    for (int y = 0; y < Size && top_row < 0; ++y)
      for (int x = 0; x < Size; ++x)
        if (!is_white(pixel(image, x, y))) {
          top_row = y;
          top_column = x;
          break;
        }
    float gx = 0.0f, gy = 0.0f;
    gk::IPgUnitsToGrUnits3D(0.0f, 0.0f, 1.0f, gx, gy);
    EXPECT_NEAR(top_row, py(gy), 3);
    EXPECT_NEAR(top_column, px(gx), 8);
    Rgb peak = pixel(image, px(gx), py(gy) + 3);
    EXPECT_GT(peak.r, 200) << "the top wears the high colour";
    EXPECT_LT(peak.b, 60);
    gk::WBitmapDestroy(bitmap);
  }
}

TEST_F(GuiSurfaces, CurvesOfA3DLineGraphLandOnTheirProjectedPoints) {
  int bitmap = drawing_bitmap(Size, Size);
  gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
  gk::IPgUnits(0.0f, 10.0f, 2.0f, 20.0f);
  gk::IPgUnitsZ(0.0f, 100.0f);
  gk::IPgNewGraph(gk::PgLine3DGraph, 3, 2);
  gk::IPgViewAngles(0.0f, 22.0f);
  const int colours[] = {gk::IRGB(255, 0, 0), gk::IRGB(0, 160, 0), gk::IRGB(0, 0, 255)};
  for (int s = 1; s <= 3; ++s) {
    gk::IPgStyle(s, 0, 0, 0, colours[s - 1], 0);
    float a = static_cast<float>(s - 1);
    gk::IPgXYZTriples({a, a}, {10.0f, 20.0f}, {50.0f, 50.0f}, s);
  }
  gk::IGrColour("Black");
  gk::IPgZScale("TN");
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_lines3d.png", image));
  for (int s = 1; s <= 3; ++s) {
    float gx = 0.0f, gy = 0.0f;
    gk::IPgUnitsToGrUnits3D(static_cast<float>(s - 1), 15.0f, 50.0f, gx, gy);
    int c = colours[s - 1];
    EXPECT_TRUE(colour_near(image, px(gx), py(gy), {c & 255, (c >> 8) & 255, c >> 16}, 1)) << "set " << s;
  }
}
