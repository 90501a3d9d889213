// Drawing and pictures: PNG files checked by a second decoder, display lists
// replayed onto bitmaps, exclusive-or drawing, colours, the XY plot of a known
// curve whose pixels lie where the curve goes, and axis ticks.
#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>

#include "gui_test_fixture.h"
#include "tlvr_gui_png.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

namespace {

// The name carries the process id but nothing of the test, so each test here uses a file name of
// its own and removes the file at its end.
std::string temp_png(const char* name) { return scratch_path(name).string(); }

// A colour without its alpha, held as ints so that bytes read from a picture compare directly with
// plain numbers.
struct Rgb {
  int r, g, b;
};

// Rows run from the top, four bytes a pixel: (20, 35) in a picture 100 wide starts at byte (35 *
// 100 + 20) * 4 = 14080. Nothing checks the range here, so callers keep x and y inside the
// picture.
Rgb pixel(const gk::Rgba_Image& image, int x, int y) {
  const auto* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                               static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

bool is_white(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// Some pixel within `reach` of (x, y) has the colour.
bool colour_near(const gk::Rgba_Image& image, int x, int y, Rgb want, int reach = 1) {
  // The search covers a square of 2 * reach + 1 pixels a side, so a reach of 0 tests the one pixel
  // alone.
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      int px = x + dx, py = y + dy;
      // Places outside the picture are skipped, since pixel() would index past the data; a point
      // on the edge can still be asked for.
      if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
      Rgb c = pixel(image, px, py);
      // The match is exact: a pixel blended with its background does not count as the colour.
      if (c.r == want.r && c.g == want.g && c.b == want.b) return true;
    }
  return false;
}

}  // namespace

TEST(GuiPng, WrittenImageIsReadBackByTheToolkitsOwnDecoder) {
  gk::Rgba_Image image;
  image.width = 3;
  image.height = 2;
  // Two rows of three pixels, 24 bytes. The last two pixels are half and fully transparent, so the
  // alpha channel is put to the test too.
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                10, 20, 30, 255, 250, 240, 230, 128, 0, 0, 0, 0};
  std::string file = temp_png("tlvr_gui_png_roundtrip.png");
  std::string error;
  ASSERT_TRUE(gk::write_png(file, image, error)) << error;
  QImage other;
  ASSERT_TRUE(other.load(QString::fromStdString(file), "PNG"));
  ASSERT_EQ(other.width(), 3);
  ASSERT_EQ(other.height(), 2);
  EXPECT_EQ(other.pixelColor(0, 0), QColor(255, 0, 0, 255));
  EXPECT_EQ(other.pixelColor(2, 0), QColor(0, 0, 255, 255));
  EXPECT_EQ(other.pixelColor(0, 1), QColor(10, 20, 30, 255));
  // The colour must come back unscaled beside its alpha; a writer that multiplied by alpha would
  // store about 125 in place of 250.
  EXPECT_EQ(other.pixelColor(1, 1), QColor(250, 240, 230, 128));

  gk::Rgba_Image back;
  ASSERT_TRUE(drv::read_png(file, back, error)) << error;
  // Compares all 24 bytes, which takes in the two pixels not looked at above, (1, 0) and (2, 1).
  EXPECT_EQ(back.rgba, image.rgba);
  std::filesystem::remove(file);
}

TEST(GuiPng, ImagesOfTheToolkitsEncoderAreReadWithEveryFilter) {
  // A gradient makes the encoder pick the predicting filters of the rows.
  QImage source(40, 30, QImage::Format_RGB888);
  // Red ends at 39 * 6 = 234 and green at 29 * 8 = 232, both within a byte; x * y reaches 1131 and
  // needs the remainder, which there is 107.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) source.setPixelColor(x, y, QColor(x * 6, y * 8, (x * y) % 256));
  std::string file = temp_png("tlvr_gui_png_foreign.png");
  ASSERT_TRUE(source.save(QString::fromStdString(file), "PNG"));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error)) << error;
  ASSERT_EQ(image.width, 40);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      Rgb c = pixel(image, x, y);
      ASSERT_EQ(c.r, x * 6);
      ASSERT_EQ(c.g, y * 8);
      ASSERT_EQ(c.b, (x * y) % 256);
    }
  std::filesystem::remove(file);
}

TEST(GuiPng, DamagedFilesAreRefusedWithTheirName) {
  std::string file = temp_png("tlvr_gui_png_damaged.png");
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    // The text begins with the true eight-byte PNG signature, so the reader gets past a check of
    // the signature and has to refuse what follows it.
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
  }
  gk::Rgba_Image image;
  std::string error;
  EXPECT_FALSE(drv::read_png(file, image, error));
  // Searching backwards from position 0 can match only at the start, so the message must begin
  // with the file's name.
  EXPECT_EQ(error.rfind(file, 0), 0u) << error;
  EXPECT_EQ(image.width, 0);
  EXPECT_FALSE(drv::read_png(file + ".missing", image, error));
  EXPECT_EQ(error, file + ".missing: cannot be opened");
  std::filesystem::remove(file);
}

TEST_F(Kit_Test, BitmapDrawingLandsOnTheExpectedPixels) {
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, 100, 50);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IGrUnits(0.0f, 0.0f, 100.0f, 50.0f);  // one unit a pixel, y upwards
  gk::IGrAreaClear();
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrColourRGB(gk::IRGB(0, 0, 255));
  // With y upwards in a bitmap 50 high, y 10..20 becomes rows 30..40. Were y not turned over, the
  // blue would lie on rows 10..20 and the pixel tested at row 35 would be white.
  gk::IGrRectangle(10.0f, 10.0f, 30.0f, 20.0f);
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColour("Red");
  gk::IGrJoin(50.0f, 5.0f, 90.0f, 5.0f);
  std::string file = temp_png("tlvr_gui_bitmap.png");
  gk::IGrSaveImage(file);
  // Checked before the file is read, so that a failed save is reported as such and not as an
  // unreadable picture.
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
  // The line at y = 5 lies on row 45; five rows higher the paper must still be white.
  EXPECT_TRUE(is_white(pixel(image, 70, 40)));
  std::filesystem::remove(file);
}

TEST_F(Kit_Test, ExclusiveOrDrawingTwiceErasesARubberBand) {
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, 60, 60);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IGrColour("Black");
  // No units are set here, and the coordinates run over 0..1 of the bitmap: 0.5 of 60 is row 30,
  // and the band's edges at 0.2 and 0.8 fall on 12 and 48.
  gk::IGrJoin(0.0f, 0.5f, 1.0f, 0.5f);  // a line that stays
  gk::IGrPlotMode("E");
  gk::IGrColour("Red");
  gk::IGrRectangle(0.2f, 0.2f, 0.8f, 0.8f);
  std::string file = temp_png("tlvr_gui_xor.png");
  ASSERT_TRUE(drv::render_bitmap_png(bitmap, file));
  gk::Rgba_Image drawn;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, drawn, error));
  EXPECT_FALSE(is_white(pixel(drawn, 12, 30))) << "the band is drawn";
  // Exclusive-or undoes itself only when the same value meets the same pixels, so corners, colour
  // and mode must all equal those of the first drawing.
  gk::IGrRectangle(0.2f, 0.2f, 0.8f, 0.8f);
  gk::IGrPlotMode("N");
  ASSERT_TRUE(drv::render_bitmap_png(bitmap, file));
  gk::Rgba_Image erased;
  ASSERT_TRUE(drv::read_png(file, erased, error));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      Rgb c = pixel(erased, x, y);
      // The line may take rows 29 to 31 but only in pure black; a trace of the band's colour
      // anywhere fails the test.
      bool on_line = std::abs(y - 30) <= 1 && (c.r == 0 && c.g == 0 && c.b == 0);
      ASSERT_TRUE(is_white(c) || on_line) << x << "," << y;
    }
  // At (12, 30) the band's left edge crosses the line, so this pixel was changed twice and must be
  // black again.
  EXPECT_TRUE(colour_near(erased, 12, 30, {0, 0, 0})) << "the line under the band is back";
  std::filesystem::remove(file);
}

TEST(GuiCanvas, ColoursByNameAndNumberAreRedPlus256GreenPlus65536Blue) {
  struct Case {
    const char* name;
    int rgb;
  };
  // An unknown name gives -1, which no colour can equal, as real ones run from 0 to 0xFFFFFF; 0
  // would be taken for black. Green is the half-bright one, 256 * 128 = 32768.
  const Case cases[] = {{"Red", 255}, {"red", 255}, {"Green", 256 * 128}, {"Blue", 65536 * 255},
                        {"White", 0xFFFFFF}, {"Black", 0}, {"NoSuchColour", -1}};
  for (const auto& c : cases) EXPECT_EQ(gk::colour_from_name(c.name), c.rgb) << c.name;
  EXPECT_EQ(gk::IRGB(0, 128, 0), 32768);
  // Uncut, 300 would carry into the green part and -5 would borrow from the blue.
  EXPECT_EQ(gk::IRGB(300, -5, 255), 255 + 65536 * 255) << "components are cut to 0..255";
}

TEST(GuiPlot, AxisTicksAreRoundStepsInsideTheRange) {
  struct Case {
    double low, high;
    std::vector<double> ticks;
  };
  // The cases include limits given in reverse, whose ticks still rise, and an empty range, which
  // keeps its one value. For 0.13..0.52 the step is 0.05, from the first multiple inside, 0.15, to
  // the last, 0.5.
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
    // The sizes must agree before the loop, which indexes the expected ticks by the count of those
    // returned.
    ASSERT_EQ(t.size(), c.ticks.size()) << c.low << " " << c.high;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-12);
  }
  EXPECT_TRUE(gk::axis_ticks(0.0, std::nan("")).empty());
}

TEST_F(Kit_Test, PlotUnitsAndGraphicsUnitsConvertBothWays) {
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, 10, 10);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
  gk::IPgUnits(10.0f, -3.0f, 30.0f, 5.0f);
  float gx = 0.0f, gy = 0.0f, x = 0.0f, y = 0.0f;
  // (20, 1) is the middle of 10..30 and of -3..5, so it must land in the middle of the area, 0.5
  // both ways.
  gk::IPgUnitsToGrUnits(20.0f, 1.0f, gx, gy);
  EXPECT_NEAR(gx, 0.5f, 1e-6);
  EXPECT_NEAR(gy, 0.5f, 1e-6);
  gk::IPgUnitsToGrUnits(10.0f, 5.0f, gx, gy);
  EXPECT_NEAR(gx, 0.15f, 1e-6);
  EXPECT_NEAR(gy, 0.85f, 1e-6);
  // Worked backwards: (0.325 - 0.15) / 0.7 = 0.25 of the width gives 10 + 0.25 * 20 = 15, and
  // (0.2375 - 0.15) / 0.7 = 0.125 of the height gives -3 + 0.125 * 8 = -2.
  gk::IPgUnitsFromGrUnits(0.325f, 0.2375f, x, y);
  EXPECT_NEAR(x, 15.0f, 1e-4);
  EXPECT_NEAR(y, -2.0f, 1e-4);
}

TEST_F(Kit_Test, XYPlotOfAParabolaPutsItsPixelsOnTheCurve) {
  // y = x^2 over 0..1 in a plot area of 0.15..0.85 of a 200 x 200 bitmap.
  const int size = 200;
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, size, size);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IGrAreaClear();
  gk::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
  gk::IPgUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgNewPlot(2);
  gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(0, 0, 0));
  gk::IPgStyle(2, gk::MarkerCross, gk::PgNoLine, gk::IRGB(255, 0, 0));
  std::vector<float> x, y;
  for (int i = 0; i <= 100; ++i) {
    x.push_back(static_cast<float>(i) / 100.0f);
    y.push_back(x.back() * x.back());
  }
  gk::IPgXYPairs(x, y, 1);
  // The marker stands at y = 0.75, well off the curve's 0.25 at that x, so the two cannot be
  // mistaken for each other.
  gk::IPgXYPairs({0.5f}, {0.75f}, 2);
  gk::IGrColour("Black");
  gk::IPgBorder();
  gk::IPgXScale("TN");
  gk::IPgYScale("TN");
  gk::IPgXLabel("2Theta", 'R');
  gk::IPgYLabel("Intensity (arb. units)");
  gk::IPgTitle("Cycle:  3     Chi2: 0.123E+01x.dat", 'R');
  std::string file = temp_png("tlvr_gui_parabola.png");
  ASSERT_TRUE(drv::render_bitmap_png(bitmap, file));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error)) << error;

  // Independent truth: the pixel of a plot point follows from the area alone.
  auto column = [&](double u) { return static_cast<int>(std::lround((0.15 + 0.7 * u) * size)); };
  // Rows count down from the top, hence the 1 minus. The curve point (0.5, 0.25) falls on column
  // 100 and row (1 - 0.325) * 200 = 135.
  auto row = [&](double v) { return static_cast<int>(std::lround((1.0 - (0.15 + 0.7 * v)) * size)); };
  for (double u : {0.2, 0.4, 0.5, 0.7, 0.9}) {
    EXPECT_TRUE(colour_near(image, column(u), row(u * u), {0, 0, 0}, 2)) << "curve at x = " << u;
    // Fifteen rows up stays inside the frame even at x = 0.9, where the curve is at row 57 and the
    // frame's top at row 30.
    EXPECT_TRUE(is_white(pixel(image, column(u), row(u * u) - 15))) << "nothing above the curve at x = " << u;
  }
  EXPECT_TRUE(colour_near(image, column(0.5), row(0.75), {255, 0, 0}, 1)) << "the marker of set 2";
  // The frame runs along the plot area.
  EXPECT_TRUE(colour_near(image, column(0.3), row(0.0), {0, 0, 0}, 1));
  EXPECT_TRUE(colour_near(image, column(1.0), row(0.6), {0, 0, 0}, 1));
  std::filesystem::remove(file);
}

TEST_F(Kit_Test, DataOutsideThePlotUnitsAreCutAtTheFrame) {
  const int size = 100;
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, size, size);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IPgArea(0.2f, 0.2f, 0.8f, 0.8f);
  gk::IPgUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(0, 0, 255));
  // Uncut, the line would run from pixel -40 to 140 and cross the whole bitmap. The plot area
  // covers only 20..80, so columns 5 and 95 tell whether it was cut.
  gk::IPgXYPairs({-1.0f, 2.0f}, {0.5f, 0.5f}, 1);  // a horizontal line far past both ends
  std::string file = temp_png("tlvr_gui_clip.png");
  ASSERT_TRUE(drv::render_bitmap_png(bitmap, file));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error));
  EXPECT_TRUE(colour_near(image, 50, 50, {0, 0, 255}, 1));
  EXPECT_TRUE(is_white(pixel(image, 5, 50)));
  EXPECT_TRUE(is_white(pixel(image, 95, 50)));
  std::filesystem::remove(file);
}

TEST_F(Kit_Test, BitmapPutIntoAWindowShowsOnItsCanvas) {
  gk::WindowOpen(0, -1, -1, 120, 80, 0, "Live plot");
  drv::resize_window(gk::MainWindow, 120, 80);
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, 120, 80);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrColour("Green");
  gk::IGrRectangle(0.0f, 0.0f, 0.5f, 1.0f);
  // WBitmapPut names no target, so the window has to be selected first; until here the drawing
  // went to the bitmap.
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  gk::WBitmapPut(bitmap, 0, 0);
  std::string file = temp_png("tlvr_gui_canvas.png");
  ASSERT_TRUE(drv::render_canvas_png(gk::MainWindow, file));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error));
  ASSERT_EQ(image.width, 120);
  Rgb left = pixel(image, 20, 40);
  EXPECT_EQ(left.g, 128);
  EXPECT_EQ(left.r, 0);
  // The green fill ends at column 60, half of 120, so column 100 shows the bitmap's untouched
  // part.
  EXPECT_TRUE(is_white(pixel(image, 100, 40)));
  // The whole window, with its frame widgets, renders too.
  ASSERT_TRUE(drv::render_window_png(gk::MainWindow, file));
  ASSERT_TRUE(drv::read_png(file, image, error));
  EXPECT_GE(image.width, 120);
  std::filesystem::remove(file);
  drain_messages();
}

TEST_F(Kit_Test, WhiteFilledRectangleInPlotUnitsHidesTheCurveUnderIt) {
  // As the live plot blanks an excluded region: curve, marks, then white fill.
  const int size = 100;
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, size, size);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IPgArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgUnits(0.0f, 0.0f, 10.0f, 10.0f);
  gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(0, 0, 0));
  gk::IPgXYPairs({0.0f, 10.0f}, {5.0f, 5.0f}, 1);
  gk::IGrColourRGB(gk::IRGB(0, 128, 0));
  gk::IPgJoin(7.0f, 2.0f, 7.0f, 8.0f);  // a reflection mark
  gk::IGrColour("White");
  gk::IGrFillPattern(gk::FillSolid);
  // One plot unit is 10 pixels here, so the fill covers columns 20..40 over the full height. It
  // must come after the curve, as later drawing covers earlier.
  gk::IPgRectangle(2.0f, 0.0f, 4.0f, 10.0f);
  gk::IGrFillPattern(gk::FillOutline);
  std::string file = temp_png("tlvr_gui_excluded.png");
  ASSERT_TRUE(drv::render_bitmap_png(bitmap, file));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error));
  EXPECT_TRUE(colour_near(image, 10, 50, {0, 0, 0}));
  EXPECT_TRUE(colour_near(image, 90, 50, {0, 0, 0}));
  // Two columns are left out at each side, so the exact place of the fill's edge does not matter.
  for (int x = 22; x <= 38; ++x) EXPECT_TRUE(is_white(pixel(image, x, 50))) << x;
  // Row 40 is y = 6, clear of the curve at row 50, so the colour found is the mark's own.
  EXPECT_TRUE(colour_near(image, 70, 40, {0, 128, 0}));
  std::filesystem::remove(file);
}

TEST_F(Kit_Test, PolygonsCirclesLineStylesAndTextDrawWhereExpected) {
  const int size = 100;
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, size, size);
  gk::IGrSelect(gk::DrawBitmap, bitmap);
  gk::IGrUnits(0.0f, 0.0f, 100.0f, 100.0f);
  gk::IGrColourN(3);  // palette 3: blue
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrPolygonComplex({10.0f, 40.0f, 10.0f}, {60.0f, 60.0f, 90.0f});  // triangle, right angle at (10, 60)
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColour("Red");
  gk::IGrCircle(70.0f, 70.0f, 15.0f);
  gk::IGrColour("Black");
  gk::IGrLineType(gk::DashedLine);
  gk::IGrJoin(5.0f, 20.0f, 95.0f, 20.0f);
  // The line type stays in force until changed, so it is put back before the drawing that follows.
  gk::IGrLineType(gk::SolidLine);
  gk::IGrColour("Green");
  gk::IGrCharSize(0.02f, 0.12f);
  gk::IGrCharOut(60.0f, 35.0f, "MM");
  std::string file = temp_png("tlvr_gui_shapes.png");
  ASSERT_TRUE(drv::render_bitmap_png(bitmap, file));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(file, image, error));
  // Triangle: inside near its right angle, outside beyond its long side.
  EXPECT_EQ(pixel(image, 15, 35).b, 255);
  // The long side joins (40, 60) and (10, 90), where x + y = 100. This pixel is the point (35, 85)
  // with sum 120, outside; the one before is (15, 65) with sum 80, inside.
  EXPECT_TRUE(is_white(pixel(image, 35, 15)));
  // Circle: on the outline to the right and top, hollow in the middle.
  EXPECT_TRUE(colour_near(image, 85, 30, {255, 0, 0}));
  EXPECT_TRUE(colour_near(image, 70, 15, {255, 0, 0}));
  EXPECT_TRUE(is_white(pixel(image, 70, 30)));
  // Dashed: black and white pixels alternate along the line.
  int black = 0, white = 0;
  for (int x = 10; x < 90; ++x) {
    // y = 20 falls on the border between rows 79 and 80, so black in either counts for the column.
    if (colour_near(image, x, 80, {0, 0, 0}, 0) || colour_near(image, x, 79, {0, 0, 0}, 0))
      ++black;
    else
      ++white;
  }
  EXPECT_GT(black, 20);
  // A solid line would leave no white among the 80 columns, and a missing one no black, so the two
  // limits together show dashes.
  EXPECT_GT(white, 10);
  // Text: some green pixels just above its base line, to the right of its start.
  bool green = false;
  // The base line y = 35 is row 65, so the search takes the 13 rows above it. White paper fails on
  // its red and black on its missing green, which leaves only the text's colour.
  for (int y = 52; y < 65; ++y)
    for (int x = 60; x < 80; ++x)
      if (pixel(image, x, y).g > 0 && pixel(image, x, y).r == 0 && pixel(image, x, y).b == 0) green = true;
  EXPECT_TRUE(green);
  std::filesystem::remove(file);
}
