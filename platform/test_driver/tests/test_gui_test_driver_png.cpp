// The driver's PNG reader: images of another encoder with every row filter,
// and damaged or missing files refused with their name.
#include <QColor>
#include <QImage>

#include <cstdio>
#include <filesystem>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

TEST(GuiTestDriverPng, ImagesOfTheToolkitsEncoderAreReadWithEveryFilter) {
  // A gradient makes the encoder pick the predicting filters of the rows.
  QImage source(40, 30, QImage::Format_RGB888);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) source.setPixelColor(x, y, QColor(x * 6, y * 8, (x * y) % 256));
  std::string file = scratch_path("tlvr_gui_png_foreign.png").string();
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

TEST(GuiTestDriverPng, DamagedFilesAreRefusedWithTheirName) {
  std::string file = scratch_path("tlvr_gui_png_damaged.png").string();
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
  }
  gk::Rgba_Image image;
  std::string error;
  EXPECT_FALSE(drv::read_png(file, image, error));
  EXPECT_EQ(error.rfind(file, 0), 0u) << error;
  EXPECT_EQ(image.width, 0);
  EXPECT_FALSE(drv::read_png(file + ".missing", image, error));
  EXPECT_EQ(error, file + ".missing: cannot be opened");
  std::filesystem::remove(file);
}
