// Graph kinds of the presentation graphics, each rendered and checked where
// its data must show: error bars, histogram bars, a polar point, pie slices,
// keys, and the clipping option.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiGraphs = Kit_Test;

namespace {

// At this size one plot unit is 16 pixels, and the plot area runs from pixel 20 to pixel 180 both
// ways.
constexpr int Size = 200;
const Rgb Red{255, 0, 0}, Blue{0, 0, 255}, Green{0, 128, 0};

// Plot area 0.1 .. 0.9 of a Size x Size bitmap, plot units 0..10 both ways.
int column(double x) { return static_cast<int>(std::lround((0.1 + 0.08 * x) * Size)); }
// Rows count downwards while plot units grow upwards, hence the 1.0 minus: row(0) is 180, row(10)
// is 20.
int row(double y) { return static_cast<int>(std::lround((1.0 - (0.1 + 0.08 * y)) * Size)); }

// One graph kind: draw runs once the bitmap, area and units are set, and check sees just the
// rendered picture. The name goes into the trace of a failure.
struct Case {
  const char* name;
  std::function<void()> draw;
  std::function<void(const gk::Rgba_Image&)> check;
};

}  // namespace

TEST_F(GuiGraphs, EachKindShowsItsDataWhereItShould) {
  const Case cases[] = {
      {"error bars",
       [] {
         gk::IPgNewGraph(gk::PgScatterGraph, 1, 2);
         gk::IPgStyle(1, 0, 0, 0, gk::IRGB(255, 0, 0), gk::IRGB(255, 0, 0));
         // Each point has its x, its lower end and its upper end, so the bars run from 2 to 6 at x
         // = 3 and from 5 to 9 at x = 7. The probes at 4 and 8.5 fall on them, those at 7.5 and 4
         // fall clear.
         gk::IPgErrorBars({3.0f, 7.0f}, {2.0f, 5.0f}, {6.0f, 9.0f}, 1);
       },
       [](const gk::Rgba_Image& im) {
         EXPECT_TRUE(colour_near(im, column(3), row(4), Red, 1)) << "bar of the first point";
         EXPECT_TRUE(colour_near(im, column(7), row(8.5), Red, 1));
         EXPECT_TRUE(colour_near(im, column(3) + 1, row(6), Red, 1)) << "its cap";
         EXPECT_TRUE(is_white(pixel(im, column(3), row(7.5)))) << "nothing above the bar";
         EXPECT_TRUE(is_white(pixel(im, column(7), row(4)))) << "nothing below the second bar";
       }},
      {"histogram",
       [] {
         gk::IPgNewGraph(gk::PgHistogram, 1, 3);
         gk::IPgStyle(1, 0, 0, 1, gk::IRGB(0, 0, 0), gk::IRGB(0, 0, 255));
         gk::IPgHistogram({2.0f, 4.0f, 6.0f}, {3.0f, 8.0f, 5.0f}, 1);
       },
       [](const gk::Rgba_Image& im) {
         // The outline is black and the fill blue, so the probe must lie well inside the bar.
         // Height 7 is below the 8 of this bar but above the 3 and 5 of its neighbours.
         EXPECT_TRUE(colour_near(im, column(4), row(7), Blue, 0)) << "inside the tall bar";
         EXPECT_TRUE(colour_near(im, column(2), row(1), Blue, 0)) << "inside the first bar";
         EXPECT_TRUE(is_white(pixel(im, column(2), row(4)))) << "above the first bar";
         EXPECT_TRUE(is_white(pixel(im, column(8), row(1)))) << "past the last bar";
       }},
      {"polar",
       [] {
         gk::IPgNewGraph(gk::PgPolarGraph, 1, 2);
         gk::IPgStyle(1, gk::PgMarkerFlag, -1, 0, gk::IRGB(0, 128, 0), 0);
         gk::IPgMarker(1, gk::MarkerSquare);
         gk::IPgPolar({10.0f, 5.0f}, {90.0f, 0.0f}, 1);  // top of the area; half way to the right
       },
       [](const gk::Rgba_Image& im) {
         // The pole is the middle of the area, (5, 5), and radius 10 reaches its edge, so one
         // radius unit is half a plot unit. Radius 10 at 90 degrees lands on (5, 10), radius 5 at
         // 0 degrees on (7.5, 5).
         EXPECT_TRUE(colour_near(im, column(5), row(10), Green, 2)) << "radius 10 at 90 degrees";
         EXPECT_TRUE(colour_near(im, column(7.5), row(5), Green, 2)) << "radius 5 at 0 degrees";
         EXPECT_TRUE(is_white(pixel(im, column(5), row(5)))) << "no line joins them";
       }},
      {"pie",
       [] {
         gk::IPgNewGraph(gk::PgPieChart, 2, 2);
         gk::IPgStyle(1, 0, 0, 1, gk::IRGB(255, 0, 0), gk::IRGB(255, 0, 0));
         gk::IPgStyle(2, 0, 0, 1, gk::IRGB(0, 0, 255), gk::IRGB(0, 0, 255));
         gk::IPgPieChart({1.0f, 3.0f});  // a quarter from 12 to 3 o'clock, then the rest
       },
       [](const gk::Rgba_Image& im) {
         EXPECT_TRUE(colour_near(im, column(7), row(7), Red, 0)) << "upper right quarter";
         EXPECT_TRUE(colour_near(im, column(3), row(3), Blue, 0)) << "lower left";
         EXPECT_TRUE(colour_near(im, column(7), row(3), Blue, 0)) << "lower right";
         // This corner point is about 6.4 units from the middle, while a disc that fits the area
         // has a radius of 5 at most.
         EXPECT_TRUE(is_white(pixel(im, column(0.5), row(9.5)))) << "outside the disc";
       }},
      {"keys",
       [] {
         gk::IPgNewGraph(gk::PgLineGraph, 2, 2);
         gk::IPgStyle(1, 0, 0, 0, gk::IRGB(255, 0, 0), 0);
         gk::IPgStyle(2, 0, 0, 1, gk::IRGB(0, 0, 255), gk::IRGB(0, 0, 255));
         // Keys are placed in fractions of the bitmap, not in plot units, so their checks multiply
         // by Size instead of using column and row.
         gk::IPgKeySingle(1, 0.2f, 0.8f, "first.dat");
         // Two entries share the height from 0.1 to 0.5, which gives each 0.2. The second
         // therefore fills 0.1 to 0.3, where the probe at 0.15 finds the fill of set 2.
         gk::IPgKeyAll({"1 Min", "  2 Max"}, 0.6f, 0.1f, 0.9f, 0.5f);
       },
       [](const gk::Rgba_Image& im) {
         // The sample line of the single entry, 0.04 wide from x = 0.2.
         EXPECT_TRUE(colour_near(im, static_cast<int>(0.22 * Size), static_cast<int>((1 - 0.81) * Size), Red, 2));
         // The second box of the key: from y = 0.1 up, at the left of the area.
         EXPECT_TRUE(colour_near(im, static_cast<int>(0.62 * Size), static_cast<int>((1 - 0.15) * Size), Blue, 0));
       }},
      {"no clipping",
       [] {
         gk::IPgNewGraph(gk::PgLineGraph, 1, 2);
         gk::IPgStyle(1, 0, 0, 0, gk::IRGB(0, 0, 255), 0);
         gk::IPgClipRectangle("N");
         gk::IPgXYPairs({-1.0f, 11.0f}, {5.0f, 5.0f}, 1);
         gk::IPgClipRectangle("P");
       },
       [](const gk::Rgba_Image& im) {
         // x = -0.5 is pixel column 12, left of the frame at column 20 but still on the bitmap. A
         // line cut at the frame would leave it white.
         EXPECT_TRUE(colour_near(im, column(-0.5), row(5), Blue, 1)) << "the line goes past the frame";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int bitmap = drawing_bitmap(Size, Size);
    gk::IGrAreaClear();
    gk::IPgArea(0.1f, 0.1f, 0.9f, 0.9f);
    // Units and area must stand before the draw step, because column and row assume exactly these
    // values.
    gk::IPgUnits(0.0f, 0.0f, 10.0f, 10.0f);
    c.draw();
    gk::Rgba_Image image;
    // ASSERT ends the whole test when nothing could be rendered, as the checks would have no
    // pixels to read. A failed EXPECT inside a check lets the other kinds still run.
    ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_graph_kind.png", image));
    c.check(image);
    gk::WBitmapDestroy(bitmap);
  }
}

TEST_F(GuiGraphs, NewGraphKeepsItsKindAndSizes) {
  drawing_bitmap(10, 10);
  gk::IPgNewGraph(gk::PgGridGraph, 10, 50, 40, gk::PgGrossLines);
  // Item 1 is the graph kind, and items 2 to 5 are the remaining arguments of IPgNewGraph in their
  // order.
  EXPECT_EQ(gk::InfoPgGraph(1), gk::PgGridGraph);
  EXPECT_EQ(gk::InfoPgGraph(2), 10);
  EXPECT_EQ(gk::InfoPgGraph(3), 50);
  EXPECT_EQ(gk::InfoPgGraph(4), 40);
  EXPECT_EQ(gk::InfoPgGraph(5), gk::PgGrossLines);
  // Read without a check to take out an error left by earlier calls, so that the next read speaks
  // of IPgStyle alone.
  gk::InfoError(1);
  // Data sets are numbered from 1, so set 0 is refused.
  gk::IPgStyle(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  gk::IPgClipRectangle("X");
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}
