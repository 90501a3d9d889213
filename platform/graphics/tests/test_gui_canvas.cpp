// Drawing: display lists replayed onto bitmaps and saved as PNG, exclusive-or
// drawing, colours, each kind of shape where it should land, bitmaps put into
// a window, and pixels of a window's canvas in graphics units.
#include <cmath>
#include <filesystem>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiCanvas = Kit_Test;

namespace {

// A bitmap of size x size pixels, selected for drawing, one unit a pixel
// with y upwards.
int pixel_unit_bitmap(int size) {
  int bitmap = drawing_bitmap(size, size);
  gk::IGrUnits(0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size));
  return bitmap;
}

}  // namespace

TEST_F(GuiCanvas, BitmapDrawingLandsOnTheExpectedPixels) {
  drawing_bitmap(100, 50);
  gk::IGrUnits(0.0f, 0.0f, 100.0f, 50.0f);  // one unit a pixel, y upwards
  gk::IGrAreaClear();
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  gk::IGrRectangle(10.0f, 10.0f, 30.0f, 20.0f);
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColour("Red");
  gk::IGrJoin(50.0f, 5.0f, 90.0f, 5.0f);
  std::string file = scratch_path("tlvr_gui_bitmap.png").string();
  gk::IGrSaveImage(file);
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error)) << error;
  ASSERT_EQ(image.width, 100);
  ASSERT_EQ(image.height, 50);
  // The rectangle covers x 10..30 and rows 50-20..50-10 from the top.
  Rgb inside = pixel(image, 20, 35);
  EXPECT_EQ(inside.b, 255);
  EXPECT_EQ(inside.r, 0);
  EXPECT_TRUE(is_white(pixel(image, 40, 35)));
  EXPECT_TRUE(is_white(pixel(image, 20, 25)));
  EXPECT_TRUE(colour_near(image, 70, 45, {255, 0, 0}));
  EXPECT_TRUE(is_white(pixel(image, 70, 40)));
  std::filesystem::remove(file);
}

TEST_F(GuiCanvas, ExclusiveOrDrawingTwiceErasesARubberBand) {
  int bitmap = drawing_bitmap(60, 60);
  gk::IGrColour("Black");
  gk::IGrJoin(0.0f, 0.5f, 1.0f, 0.5f);  // a line that stays
  gk::IGrPlotMode("E");
  gk::IGrColour("Red");
  gk::IGrRectangle(0.2f, 0.2f, 0.8f, 0.8f);
  gk::Rgba_Image drawn;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_xor.png", drawn));
  EXPECT_FALSE(is_white(pixel(drawn, 12, 30))) << "the band is drawn";
  gk::IGrRectangle(0.2f, 0.2f, 0.8f, 0.8f);
  gk::IGrPlotMode("N");
  gk::Rgba_Image erased;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_xor.png", erased));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      Rgb c = pixel(erased, x, y);
      bool on_line = std::abs(y - 30) <= 1 && (c.r == 0 && c.g == 0 && c.b == 0);
      ASSERT_TRUE(is_white(c) || on_line) << x << "," << y;
    }
  EXPECT_TRUE(colour_near(erased, 12, 30, {0, 0, 0})) << "the line under the band is back";
}

// An arrow and a guide line drawn in exclusive-or, then erased in the same
// order (the arrow first, though the guide line was drawn after it): the
// display list is back at the line that stays, and so is the picture.
TEST_F(GuiCanvas, ExclusiveOrShapesEraseInAnyOrderAndTheArrowIsOneShape) {
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrColour("Black");
  gk::IGrJoin(0.0f, 50.0f, 100.0f, 50.0f);
  gk::IGrPlotMode("E");
  gk::IGrColour("Yellow");
  gk::IGrLineWidth(2.0f);
  gk::IGrArrowJoin(20.0f, 30.0f, 80.0f, 30.0f);
  gk::IGrLineWidth(1.0f);
  gk::IGrJoin(80.0f, 0.0f, 80.0f, 100.0f);
  auto items = drv::drawn_bitmap_items(bitmap);
  ASSERT_EQ(items.size(), 3u);
  // The shaft from its start to the head, then the two strokes of the head,
  // back to the left of the point.
  const auto& arrow = items[1];
  EXPECT_EQ(arrow.shape, 9);
  ASSERT_EQ(arrow.points.size(), 6u);
  EXPECT_NEAR(arrow.points[0][0], 0.2f, 1e-5f);
  EXPECT_NEAR(arrow.points[1][0], 0.8f, 1e-5f);
  for (std::size_t k : {2u, 4u}) {
    EXPECT_EQ(arrow.points[k], arrow.points[1]);
    EXPECT_LT(arrow.points[k + 1][0], 0.8f);
  }
  EXPECT_NE(arrow.points[3][1], arrow.points[5][1]) << "one stroke to either side";
  EXPECT_EQ(arrow.line_width, 2.0f);
  gk::Rgba_Image drawn;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_arrow.png", drawn));
  EXPECT_FALSE(is_white(pixel(drawn, 50, 70))) << "the shaft";
  gk::IGrLineWidth(2.0f);
  gk::IGrArrowJoin(20.0f, 30.0f, 80.0f, 30.0f);
  gk::IGrLineWidth(1.0f);
  gk::IGrJoin(80.0f, 0.0f, 80.0f, 100.0f);
  gk::IGrPlotMode("N");
  items = drv::drawn_bitmap_items(bitmap);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].colour, 0);
  gk::Rgba_Image erased;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_arrow.png", erased));
  EXPECT_TRUE(is_white(pixel(erased, 50, 70)));
  EXPECT_TRUE(is_white(pixel(erased, 80, 20)));
  // A normal drawing in between ends the run that may cancel.
  gk::IGrPlotMode("E");
  gk::IGrJoin(10.0f, 10.0f, 90.0f, 10.0f);
  gk::IGrPlotMode("N");
  gk::IGrJoin(10.0f, 20.0f, 90.0f, 20.0f);
  gk::IGrPlotMode("E");
  gk::IGrJoin(10.0f, 10.0f, 90.0f, 10.0f);
  EXPECT_EQ(drv::drawn_bitmap_items(bitmap).size(), 4u);
}

// A hatched band: lines in the colour across the inside only, closer with a
// higher density, and in exclusive-or the band drawn twice is gone.
TEST_F(GuiCanvas, HatchedFillDrawsLinesInsideTheShapeAndErasesInExclusiveOr) {
  auto count_inside = [](const gk::Rgba_Image& image, int x0, int x1, int y0, int y1, Rgb colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Rgb c = pixel(image, x, y);
        n += c.r == colour.r && c.g == colour.g && c.b == colour.b ? 1 : 0;
      }
    return n;
  };
  int counts[2] = {0, 0};
  for (int density : {1, 4}) {
    int bitmap = pixel_unit_bitmap(100);
    gk::IGrColour("Blue");
    gk::IGrFillPattern(gk::FillHatched, density, gk::HatchRising);
    gk::IGrRectangle(20.0f, 20.0f, 80.0f, 80.0f);
    gk::Rgba_Image image;
    ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_hatch.png", image));
    const int inside = count_inside(image, 22, 78, 22, 78, {0, 0, 255});
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 57 * 57) << "lines, not a solid fill";
    EXPECT_EQ(count_inside(image, 0, 99, 0, 17, {0, 0, 255}), 0) << "nothing outside";
    EXPECT_EQ(count_inside(image, 0, 17, 0, 99, {0, 0, 255}), 0);
    counts[density == 1 ? 0 : 1] = inside;
    const auto items = drv::drawn_bitmap_items(bitmap);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].filled);
  }
  EXPECT_GT(counts[1], 2 * counts[0]) << "denser lines";
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrPlotMode("E");
  gk::IGrColour("Yellow");
  gk::IGrFillPattern(gk::FillHatched, 3, gk::HatchRising);
  gk::IGrRectangle(20.0f, 20.0f, 80.0f, 80.0f);
  gk::IGrFillPattern(gk::FillHatched, 3, gk::HatchVertical);
  gk::IGrRectangle(20.0f, 20.0f, 80.0f, 80.0f);
  EXPECT_EQ(drv::drawn_bitmap_items(bitmap).size(), 2u) << "another direction is another shape";
  gk::IGrRectangle(20.0f, 20.0f, 80.0f, 80.0f);
  gk::IGrFillPattern(gk::FillHatched, 3, gk::HatchRising);
  gk::IGrRectangle(20.0f, 20.0f, 80.0f, 80.0f);
  gk::IGrPlotMode("N");
  gk::IGrFillPattern(gk::FillOutline);
  EXPECT_TRUE(drv::drawn_bitmap_items(bitmap).empty());
  gk::Rgba_Image erased;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_hatch.png", erased));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_TRUE(is_white(pixel(erased, x, y))) << x << "," << y;
}

TEST_F(GuiCanvas, ColoursByNameAndNumberAreRedPlus256GreenPlus65536Blue) {
  struct Case {
    const char* name;
    int rgb;
  };
  const Case cases[] = {{"Red", 255}, {"red", 255}, {"Green", 256 * 128}, {"Blue", 65536 * 255},
                        {"White", 0xFFFFFF}, {"Black", 0}, {"NoSuchColour", -1}};
  for (const auto& c : cases) EXPECT_EQ(gk::colour_from_name(c.name), c.rgb) << c.name;
  EXPECT_EQ(gk::IRGB(0, 128, 0), 32768);
  EXPECT_EQ(gk::IRGB(300, -5, 255), 255 + 65536 * 255) << "components are cut to 0..255";
}

TEST_F(GuiCanvas, FilledPolygonCoversItsInsideOnly) {
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrColourN(3);  // palette 3: blue
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrPolygonComplex({10.0f, 40.0f, 10.0f}, {60.0f, 60.0f, 90.0f});  // triangle, right angle at (10, 60)
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_polygon.png", image));
  // Inside near its right angle, outside beyond its long side.
  EXPECT_EQ(pixel(image, 15, 35).b, 255);
  EXPECT_TRUE(is_white(pixel(image, 35, 15)));
}

TEST_F(GuiCanvas, CircleOutlineIsDrawnAtItsRadiusAndHollowInside) {
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrColour("Red");
  gk::IGrCircle(70.0f, 70.0f, 15.0f);
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_circle.png", image));
  // On the outline to the right and top, hollow in the middle.
  EXPECT_TRUE(colour_near(image, 85, 30, {255, 0, 0}));
  EXPECT_TRUE(colour_near(image, 70, 15, {255, 0, 0}));
  EXPECT_TRUE(is_white(pixel(image, 70, 30)));
}

// An ellipse's half-height is its ratio times its half-width as drawn, also
// where the units of y differ from those of x; a ratio of 0 draws the circle.
TEST_F(GuiCanvas, SolidEllipseTakesItsRatioOnTheTargetWhateverTheUnitsOfY) {
  struct Case {
    float ratio;
    int half_height;  // pixels
  };
  for (Case c : {Case{0.5f, 15}, Case{0.75f, 22}, Case{0.0f, 30}}) {
    SCOPED_TRACE(c.ratio);
    int bitmap = drawing_bitmap(100, 100);
    gk::IGrUnits(0.0f, 0.0f, 100.0f, 1000.0f);  // y ten times finer than x
    gk::IGrColourRGB(gk::IRGB(0, 128, 0));
    gk::IGrFillPattern(gk::FillSolid);
    gk::IGrEllipse(50.0f, 500.0f, 30.0f, c.ratio);
    gk::Rgba_Image image;
    ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_ellipse.png", image));
    EXPECT_TRUE(colour_near(image, 50 + 27, 50, {0, 128, 0}));
    EXPECT_TRUE(colour_near(image, 50 - 27, 50, {0, 128, 0}));
    EXPECT_TRUE(colour_near(image, 50, 50 - (c.half_height - 3), {0, 128, 0}));
    EXPECT_TRUE(colour_near(image, 50, 50 + (c.half_height - 3), {0, 128, 0}));
    EXPECT_TRUE(is_white(pixel(image, 50 + 33, 50)));
    EXPECT_TRUE(is_white(pixel(image, 50, 50 - (c.half_height + 3))));
    EXPECT_TRUE(is_white(pixel(image, 50, 50 + (c.half_height + 3))));
  }
}

TEST_F(GuiCanvas, DashedLineAlternatesDrawnAndBlankPixels) {
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrColour("Black");
  gk::IGrLineType(gk::DashedLine);
  gk::IGrJoin(5.0f, 20.0f, 95.0f, 20.0f);
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_dashes.png", image));
  int black = 0, white = 0;
  for (int x = 10; x < 90; ++x) {
    if (colour_near(image, x, 80, {0, 0, 0}, 0) || colour_near(image, x, 79, {0, 0, 0}, 0))
      ++black;
    else
      ++white;
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(white, 10);
}

TEST_F(GuiCanvas, TextIsDrawnAboveItsBaseLineFromItsStart) {
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrColour("Green");
  gk::IGrCharSize(0.02f, 0.12f);
  gk::IGrCharOut(60.0f, 35.0f, "MM");
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_text.png", image));
  // Some green pixels just above the base line, to the right of the start.
  bool green = false;
  for (int y = 52; y < 65; ++y)
    for (int x = 60; x < 80; ++x)
      if (pixel(image, x, y).g > 0 && pixel(image, x, y).r == 0 && pixel(image, x, y).b == 0) green = true;
  EXPECT_TRUE(green);
}

// A level text that would reach beyond its target's edge from its point (a
// title wider than a narrow pane) is drawn smaller and whole, whatever its
// justification; one that fits keeps its size.
TEST_F(GuiCanvas, ATextWiderThanItsTargetIsDrawnWhole) {
  struct Case {
    char justify;
    float x;
    float room;  // the target's width the text may take from its point
  };
  for (const Case& c : {Case{'C', 200.0f, 1.0f}, Case{'L', 80.0f, 0.8f}, Case{'R', 280.0f, 0.7f}}) {
    SCOPED_TRACE(c.justify);
    int bitmap = pixel_unit_bitmap(400);
    gk::IGrCharSize(0.02f, 0.12f);
    gk::IGrCharJustify(c.justify);
    gk::IGrCharOut(c.x, 200.0f, "2D/3D Image Visualisation of 2D-detectors");
    gk::IGrCharOut(c.x, 80.0f, "M");
    const std::vector<drv::Drawn_Item> items = drv::drawn_bitmap_items(bitmap);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_LE(items[0].text_width, c.room + 1e-3f);
    EXPECT_GT(items[0].text_width, 0.8f * c.room) << "no smaller than it must be";
    EXPECT_GT(items[1].text_width, 0.08f) << "a text that fits keeps its height of 48 pixels";
    gk::WBitmapDestroy(bitmap);
  }
}

TEST_F(GuiCanvas, BitmapPutIntoAWindowShowsOnItsCanvas) {
  gk::WindowOpen(0, -1, -1, 120, 80, 0, "Live plot");
  drv::resize_window(gk::MainWindow, 120, 80);
  int bitmap = drawing_bitmap(120, 80);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrColour("Green");
  gk::IGrRectangle(0.0f, 0.0f, 0.5f, 1.0f);
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  gk::WBitmapPut(bitmap, 0, 0);
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_canvas_png, gk::MainWindow, "tlvr_gui_canvas.png", image));
  ASSERT_EQ(image.width, 120);
  Rgb left = pixel(image, 20, 40);
  EXPECT_EQ(left.g, 128);
  EXPECT_EQ(left.r, 0);
  EXPECT_TRUE(is_white(pixel(image, 100, 40)));
  drain_messages();
}

// A bitmap put again shows what was drawn into it since the last put.
TEST_F(GuiCanvas, BitmapPutAgainShowsTheDrawingAddedSince) {
  gk::WindowOpen(0, -1, -1, 120, 80, 0, "Live plot");
  drv::resize_window(gk::MainWindow, 120, 80);
  int bitmap = drawing_bitmap(120, 80);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrColour("Green");
  gk::IGrRectangle(0.0f, 0.0f, 0.5f, 1.0f);
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) {
      gk::IGrSelect(gk::DrawBitmap, bitmap);
      gk::IGrColour("Red");
      gk::IGrRectangle(0.5f, 0.0f, 1.0f, 1.0f);
    }
    gk::IGrSelect(gk::DrawWin, gk::MainWindow);
    gk::IGrColour("Blue");
    gk::IGrJoin(0.0f, 0.1f, 1.0f, 0.1f);  // a mark over the picture, gone at the next put
    gk::WBitmapPut(bitmap, 0, 0);
    gk::Rgba_Image image;
    ASSERT_TRUE(rendered(drv::render_canvas_png, gk::MainWindow, "tlvr_gui_canvas.png", image));
    EXPECT_EQ(pixel(image, 20, 40).g, 128) << pass;
    EXPECT_EQ(is_white(pixel(image, 100, 40)), pass < 2) << pass;
    if (pass == 2) {
      EXPECT_EQ(pixel(image, 100, 40).g, 0) << "the red drawn since";
    }
    EXPECT_EQ(drv::drawn_items(gk::MainWindow).size(), 1u) << pass;
  }
  drain_messages();
}

TEST_F(GuiCanvas, PixelsOfAWindowsCanvasAndGraphicsUnitsConvertBothWays) {
  gk::WindowOpen(gk::StatusBar, -1, -1, 400, 300, 30001, "Pradex Program", 30101);
  drv::resize_window(gk::MainWindow, 200, 100);
  drain_messages();
  gk::IGrUnits(0.0f, 0.0f, 10.0f, 5.0f);
  // A pixel near the top right of the canvas.
  int px = 0, py = 0;
  gk::IGrUnitsToPixels(8.0f, 4.0f, px, py);
  EXPECT_EQ(px, 160);
  EXPECT_EQ(py, 20);
  float x = 0.0f, y = 0.0f;
  gk::IGrUnitsFromPixels(px, py, x, y);
  EXPECT_NEAR(x, 8.0f, 1e-5);
  EXPECT_NEAR(y, 4.0f, 1e-5);
}

TEST_F(GuiCanvas, PaletteEntriesAreSetAndDrawnByNumber) {
  // At start the named colours come first, then the hues, pure at shade 0.
  EXPECT_EQ(gk::InfoGrPalette(3), gk::colour_from_name("Blue"));
  EXPECT_EQ(gk::InfoGrPalette(7), gk::colour_from_name("White"));
  EXPECT_EQ(gk::InfoGrPalette(16), gk::IRGB(255, 0, 0));
  EXPECT_EQ(gk::InfoGrPalette(16 + 16 * 5), gk::IRGB(0, 255, 0));
  struct Case {
    int number;
    int rgb;
  };
  const Case cases[] = {{0, gk::IRGB(0, 0, 0)}, {120, gk::IRGB(255, 255, 255)}, {255, gk::IRGB(10, 200, 30)}};
  int bitmap = pixel_unit_bitmap(100);
  gk::IGrAreaClear();
  gk::IGrFillPattern(gk::FillSolid);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    gk::IGrPaletteRGB(cases[i].number, cases[i].rgb);
    EXPECT_EQ(drv::palette_colour(cases[i].number), cases[i].rgb);
    gk::IGrColourN(cases[i].number);
    float x = 10.0f + 30.0f * static_cast<float>(i);
    gk::IGrRectangle(x, 40.0f, x + 20.0f, 60.0f);
  }
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "tlvr_gui_palette.png", image));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Rgb c = pixel(image, 20 + 30 * static_cast<int>(i), 50);
    EXPECT_EQ(gk::IRGB(c.r, c.g, c.b), cases[i].rgb) << "entry " << cases[i].number;
  }
  for (int bad : {-1, gk::PaletteSize}) {
    EXPECT_EQ(gk::InfoGrPalette(bad), -1);
    gk::IGrPaletteRGB(bad, 0);
    EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  }
  gk::IGrPaletteRGB(5, 0x1000000);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

// The recorded drawing of a bitmap, item by item, as a window's is read.
TEST_F(GuiCanvas, BitmapDrawingIsReadItemByItem) {
  int bitmap = drawing_bitmap(100, 50);
  gk::IGrUnits(0.0f, 0.0f, 100.0f, 50.0f);
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  gk::IGrJoin(10.0f, 10.0f, 30.0f, 10.0f);
  gk::IGrCharOut(50.0f, 25.0f, "key");
  const auto items = drv::drawn_bitmap_items(bitmap);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].shape, 1);
  EXPECT_EQ(items[0].colour, gk::IRGB(0, 0, 255));
  EXPECT_NEAR(items[0].points[0][0], 0.1f, 1e-4f);
  EXPECT_NEAR(items[0].points[0][1], 0.8f, 1e-4f);  // y from the top
  EXPECT_EQ(items[1].text, "key");
  EXPECT_TRUE(drv::drawn_bitmap_items(bitmap + 1000).empty());
  gk::WBitmapDestroy(bitmap);
  EXPECT_TRUE(drv::drawn_bitmap_items(bitmap).empty());
}
