// The kit's PNG writer: its files are read by the toolkit's own decoder, an
// outside reader, and back by the driver's.
#include <QColor>
#include <QImage>

#include <filesystem>

#include "gui_test_support.h"
#include "tlvr_gui_png.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

TEST(GuiPng, WrittenImageIsReadBackByTheToolkitsOwnDecoder) {
  gk::Rgba_Image image;
  image.width = 3;
  image.height = 2;
  // Four bytes a pixel, rows from the top, so pixel (x, y) starts at byte 4 * (3 * y + x); (1, 1)
  // starts at byte 16, which is 250, 240, 230, 128.
  image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                10, 20, 30, 255, 250, 240, 230, 128, 0, 0, 0, 0};
  std::string file = scratch_path("tlvr_gui_png_roundtrip.png").string();
  std::string error;
  ASSERT_TRUE(gk::write_png(file, image, error)) << error;
  QImage other;
  ASSERT_TRUE(other.load(QString::fromStdString(file), "PNG"));
  ASSERT_EQ(other.width(), 3);
  ASSERT_EQ(other.height(), 2);
  EXPECT_EQ(other.pixelColor(0, 0), QColor(255, 0, 0, 255));
  EXPECT_EQ(other.pixelColor(2, 0), QColor(0, 0, 255, 255));
  EXPECT_EQ(other.pixelColor(0, 1), QColor(10, 20, 30, 255));
  // A half-transparent pixel keeps its full colour parts, so a writer that multiplied them by
  // alpha would fail here.
  EXPECT_EQ(other.pixelColor(1, 1), QColor(250, 240, 230, 128));

  gk::Rgba_Image back;
  ASSERT_TRUE(drv::read_png(file, back, error)) << error;
  // Byte for byte, which also covers the fully transparent last pixel that the checks above leave
  // out.
  EXPECT_EQ(back.rgba, image.rgba);
  std::filesystem::remove(file);
}
