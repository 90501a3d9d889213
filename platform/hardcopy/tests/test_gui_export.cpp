// Graphics export of a known drawing: the BMP reads back with the PNG's
// pixels, and the SVG, rendered by the toolkit's SVG renderer, gives the same
// picture within a small tolerance.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>  // abs
#include <filesystem>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiExport = Kit_Test;

namespace {

constexpr int Width = 120;
constexpr int Height = 80;

// Filled and outlined shapes, lines and a marker in several colours.
void known_drawing() {
  gk::IGrUnits(0.0f, 0.0f, static_cast<float>(Width), static_cast<float>(Height));
  gk::IGrAreaClear();
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrColourRGB(gk::IRGB(200, 30, 30));
  gk::IGrRectangle(10.0f, 10.0f, 50.0f, 40.0f);
  gk::IGrColourN(3);
  gk::IGrPolygonComplex({60.0f, 110.0f, 85.0f}, {10.0f, 10.0f, 60.0f});
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrColour("Green");
  gk::IGrLineWidth(3.0f);
  gk::IGrJoin(5.0f, 70.0f, 115.0f, 70.0f);
  gk::IGrCircle(30.0f, 58.0f, 10.0f);
}

QImage read_image(const fs::path& file) { return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32); }

}  // namespace

TEST_F(GuiExport, BmpAndSvgOfAKnownDrawingReadBackAsThePng) {
  Scratch_Directory dir("tlvr gui export");
  drawing_bitmap(Width, Height);
  known_drawing();
  const fs::path png = dir.path / "view.png", bmp = dir.path / "view.BMP", svg = dir.path / "view.svg";
  for (const auto& file : {png, bmp, svg}) {
    gk::IGrSaveImage(file.string());
    ASSERT_EQ(gk::InfoError(1), gk::ErrNone) << file;
  }
  QImage from_png = read_image(png);
  QImage from_bmp = read_image(bmp);
  ASSERT_EQ(from_png.size(), QSize(Width, Height));
  ASSERT_EQ(from_bmp.size(), from_png.size());
  EXPECT_TRUE(from_bmp == from_png) << "the BMP holds the PNG's pixels";

  QSvgRenderer renderer(QString::fromStdString(svg.string()));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, Width, Height));
  QImage from_svg(Width, Height, QImage::Format_RGB32);
  from_svg.fill(Qt::black);
  QPainter painter(&from_svg);
  painter.setRenderHint(QPainter::Antialiasing, false);  // as the kit draws
  renderer.render(&painter);
  painter.end();
  // Edges may move by a pixel and be smoothed: a pixel of the rendered SVG
  // agrees when its colour is near that of a PNG pixel within one pixel of it
  // or near the mean of those pixels (a smoothed edge).
  auto distance = [](int r1, int g1, int b1, QRgb b) {
    return std::abs(r1 - qRed(b)) + std::abs(g1 - qGreen(b)) + std::abs(b1 - qBlue(b));
  };
  int differing = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      QRgb s = from_svg.pixel(x, y);
      bool agrees = false;
      int n = 0, r = 0, g = 0, b = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int px = x + dx, py = y + dy;
          if (px < 0 || py < 0 || px >= Width || py >= Height) continue;
          QRgb p = from_png.pixel(px, py);
          agrees = agrees || distance(qRed(p), qGreen(p), qBlue(p), s) <= 60;
          ++n, r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
      if (!agrees && distance(r / n, g / n, b / n, s) > 120) ++differing;
    }
  EXPECT_LT(differing, Width * Height / 100) << "under 1 % of the pixels differ";
  // Inside the shapes the colours are exact.
  EXPECT_EQ(from_svg.pixel(30, Height - 25), qRgb(200, 30, 30));
  EXPECT_EQ(from_svg.pixel(85, Height - 20), from_png.pixel(85, Height - 20));
  EXPECT_EQ(from_svg.pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(GuiExport, UnwritableFileSetsTheFileError) {
  drawing_bitmap(10, 10);
  for (const char* name : {"/no/such/dir/view.bmp", "/no/such/dir/view.svg", "/no/such/dir/view.png"}) {
    gk::IGrSaveImage(name);
    EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess) << name;
  }
}
