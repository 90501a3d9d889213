// Trackbars with their range and steps, progress bars, pictures of a bitmap
// resource and of PNG and BMP files, colour swatches and control colours,
// and the programs' text-to-number helpers.
#include <fstream>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiControls = Kit_Test;
using GuiNumberTexts = Kit_Test;

namespace {

constexpr int Dialog = 230, Elevation = 1263, Progress = 1221, Preview = 1311, Picture = 1287, Swatch = 1101;

// The match is exact, without tolerance, so blended or smoothed pixels are not counted. The exact
// counts expected below therefore also show that a picture is drawn pixel for pixel, not scaled.
int pixels_of(const gk::Rgba_Image& image, Rgb want) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      Rgb c = pixel(image, x, y);
      if (c.r == want.r && c.g == want.g && c.b == want.b) ++n;
    }
  return n;
}

int shown_pixels(Rgb want) {
  gk::Rgba_Image image;
  // A failed rendering gives -1, which no count can equal. With 0 instead, the check that a colour
  // has vanished would pass without any picture.
  if (!rendered(drv::render_dialog_png, Dialog, "tlvr_gui_controls.png", image)) return -1;
  return pixels_of(image, want);
}

// A BMP of 3 x 2 pixels of one colour, 24 bits a pixel, rows padded to 4 bytes.
void write_bmp(const fs::path& path, Rgb c) {
  // Three pixels take 9 bytes, padded to a row of 12, so the file has 54 + 2 * 12 = 78 bytes.
  const int width = 3, height = 2, row = 12, size = 54 + row * height;
  std::vector<unsigned char> b(static_cast<std::size_t>(size), 0);
  // Writes the four bytes lowest first, as BMP stores its numbers: 78 becomes 78, 0, 0, 0.
  auto put32 = [&](int at, int v) {
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<unsigned char>((v >> (8 * i)) & 255);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  // The pixels start at byte 54, after the 14 bytes of the file header and the 40 of the info
  // header.
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  // The plane count and the bits per pixel are 16-bit fields. Their values fit the low byte, and
  // the high byte keeps the zero it was filled with.
  b[26] = 1;
  b[28] = 24;
  put32(34, row * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The last pixel (x = 2, y = 1) starts at 54 + 12 + 6 = 72. Its colours go in as blue,
      // green, red, the order of a 24-bit BMP.
      std::size_t at = static_cast<std::size_t>(54 + y * row + x * 3);
      b[at] = static_cast<unsigned char>(c.b);
      b[at + 1] = static_cast<unsigned char>(c.g);
      b[at + 2] = static_cast<unsigned char>(c.r);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

}  // namespace

// Each step starts from the value the one before left: 0 + 3 * 2 = 6, then 6 - 2 * 10 = -14, then
// -14 - 20 * 10 = -214, which is held at -89. Steps of the user stop at the end of the range
// without an error.
TEST_F(GuiControls, TrackbarKeepsItsRangeAndMovesByItsArrowAndPageSteps) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, 0, gk::SemiModeless);
  gk::WDialogPutTrackbar(Elevation, 0);
  drv::step_trackbar(Dialog, Elevation, 3, false);
  int value = 0;
  gk::WDialogGetTrackbar(Elevation, value);
  EXPECT_EQ(value, 6) << "arrow step 2";
  drv::step_trackbar(Dialog, Elevation, -2, true);
  gk::WDialogGetTrackbar(Elevation, value);
  EXPECT_EQ(value, -14) << "page step 10";
  drv::step_trackbar(Dialog, Elevation, -20, true);
  gk::WDialogGetTrackbar(Elevation, value);
  EXPECT_EQ(value, -89) << "held at the low end";

  // A value put by the program is treated differently from a user's step: outside the range it
  // sets the last error.
  gk::WDialogPutTrackbar(Elevation, 90);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  // The range has to be widened first, as 170 would be refused under the old one.
  gk::WDialogRangeTrackbar(Elevation, -180, 180);
  gk::WDialogStepsTrackbar(Elevation, 20, 5, 30);
  gk::WDialogPutTrackbar(Elevation, 170);
  // One arrow step takes 170 to 175, so 5 is the arrow step now and the resource's step of 2 is
  // gone.
  drv::step_trackbar(Dialog, Elevation, 1, false);
  gk::WDialogGetTrackbar(Elevation, value);
  EXPECT_EQ(value, 175);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);

  gk::WMessageEnable(gk::FieldChanged, 1);
  // A move made through the driver counts as the user's and queues a message naming the field. The
  // put further down changes the same trackbar and queues nothing.
  drv::move_trackbar(Dialog, Elevation, 40);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.value1, Elevation);
  gk::WDialogPutTrackbar(Elevation, 10);
  EXPECT_EQ(next_message(m), 0) << "the program's own moves are no messages";
}

TEST_F(GuiControls, ProgressBarTakesValuesOfItsRangeOnly) {
  gk::WDialogLoad(Dialog);
  int value = 0;
  // Nothing has been put yet, so this reads the value the bar has straight after loading.
  gk::WDialogGetProgressBar(Progress, value);
  EXPECT_EQ(value, 1) << "starts at the low end of the resource's range";
  gk::WDialogPutProgressBar(Progress, 40);
  gk::WDialogGetProgressBar(Progress, value);
  EXPECT_EQ(value, 40);
  // 40 was accepted and 41 is refused, which places the top of the resource's range at 40.
  gk::WDialogPutProgressBar(Progress, 41);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  gk::WDialogRangeProgressBar(Progress, 1, 300);
  gk::WDialogPutProgressBar(Progress, 300);
  EXPECT_EQ(drv::field_text(Dialog, Progress), "300");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
}

TEST_F(GuiControls, PicturesShowTheBitmapResourceAndPngAndBmpFiles) {
  Scratch_Directory dir("tlvr gui pictures");
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, 0, gk::SemiModeless);
  EXPECT_EQ(shown_pixels({0, 128, 255}), 6 * 4) << "bitmap 5 of the resources, 6 x 4 pixels";

  // A PNG the kit writes itself, and a BMP of our own.
  drawing_bitmap(5, 5);
  gk::IGrColourRGB(gk::IRGB(200, 30, 90));
  gk::IGrFillPattern(gk::FillSolid);
  // The rectangle covers the whole drawing area, so all 5 x 5 pixels take the colour and 25 are
  // counted later.
  gk::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
  fs::path png = dir.path / "abc.png";
  gk::IGrSaveImage(png.string());
  fs::path bmp = dir.path / "abc.bmp";
  write_bmp(bmp, {10, 220, 40});
  // The field calls carry no dialog number and act on the current dialog, so it is selected before
  // them.
  gk::WDialogSelect(Dialog);
  gk::WDialogPutImageFile(Picture, png.string());
  gk::WDialogPutImageFile(Preview, bmp.string());
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(shown_pixels({200, 30, 90}), 25);
  EXPECT_EQ(shown_pixels({10, 220, 40}), 6);
  EXPECT_EQ(shown_pixels({0, 128, 255}), 0) << "the file replaced the resource picture";

  gk::WDialogPutImage(Preview, 5);
  EXPECT_EQ(shown_pixels({0, 128, 255}), 24) << "the resource picture put back";

  fs::path text = dir.path / "abc.txt";
  std::ofstream(text) << "not a picture\n";
  // A file that exists but holds no picture and a file that does not exist must end in the same
  // error.
  for (const fs::path& bad : {text, dir.path / "missing.png"}) {
    gk::WDialogPutImageFile(Picture, bad.string());
    EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess) << bad;
  }
  gk::WDialogPutImage(Picture, 77);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
}

TEST_F(GuiControls, ColourSwatchAndFieldColoursShowInThePicture) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, 0, gk::SemiModeless);
  gk::WDialogPutColour(Swatch, gk::IRGB(12, 34, 56));
  int rgb = 0;
  gk::WDialogGetColour(Swatch, rgb);
  EXPECT_EQ(rgb, gk::IRGB(12, 34, 56));
  // The size of the swatch is not fixed by this test, so only a lower bound on its pixels is
  // checked.
  EXPECT_GT(shown_pixels({12, 34, 56}), 100);
  gk::WDialogColour(1214, -1, gk::IRGB(255, 255, 0));  // a count field on yellow
  EXPECT_GT(shown_pixels({255, 255, 0}), 100);
  // IRGB gives no negative value for components from 0 to 255, so a negative number is refused as
  // a colour.
  gk::WDialogPutColour(Swatch, -5);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiNumberTexts, NumbersAndTextsConvertWithTheProgramsFormats) {
  std::string text;
  // The format's width counts: 1.5406 has 6 characters and gets 6 blanks before it to fill 12. An
  // empty format, as in the last call of this group, adds no padding.
  gk::IRealToString(1.5406f, text, "(f12.4)");
  EXPECT_EQ(text, "      1.5406");
  gk::IRealToString(-2048.3f, text, "(f12.1)");
  EXPECT_EQ(text, "     -2048.3");
  gk::IntegerToString(42, text, "(i6)");
  EXPECT_EQ(text, "    42");
  gk::IntegerToString(7, text, "");
  EXPECT_EQ(text, "7");

  struct Case {
    const char* text;
    int error;
    float value;  // the value afterwards (it starts at -1)
  };
  // Blanks around a number, a plus sign and a D exponent are accepted. A text must be one number
  // as a whole: "1.5 2" is refused, not read as 1.5.
  const Case cases[] = {{" 12.5 ", gk::ErrNone, 12.5f}, {"1.5D0", gk::ErrNone, 1.5f},
                        {"+3", gk::ErrNone, 3.0f},      {"", gk::ErrBadNumber, -1.0f},
                        {"1.5 2", gk::ErrBadNumber, -1.0f}, {"abc", gk::ErrBadNumber, -1.0f}};
  for (const auto& c : cases) {
    // None of the accepted texts gives -1, so a refused text shows by the variable keeping it.
    float v = -1.0f;
    gk::InfoError(1);
    gk::IStringToReal(c.text, v);
    EXPECT_EQ(gk::InfoError(1), c.error) << c.text;
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
  }
}

TEST_F(GuiNumberTexts, NextRealTakesEachNumberOutOfTheText) {
  std::string text = "  0.5000  0.0000, 0.5  x";
  std::vector<float> read;
  // The text has three numbers and the loop allows four calls. The fourth meets the x, sets the
  // error and leaves the loop before anything is added.
  for (int i = 0; i < 4; ++i) {
    float v = -1.0f;
    gk::INextReal(text, v);
    if (gk::InfoError(1) != gk::ErrNone) break;
    read.push_back(v);
  }
  EXPECT_EQ(read, (std::vector<float>{0.5f, 0.0f, 0.5f}));
  // Blanking keeps the length of the text, so the next call finds the next number at its old
  // place. The first 16 characters become blank, the comma stays, and the 6 up to the x become
  // blank.
  EXPECT_EQ(text, std::string(16, ' ') + "," + std::string(6, ' ') + "x")
      << "the numbers read are blanked out, the rest stays";
  std::string blank = "   ";
  float v = 2.0f;
  gk::INextReal(blank, v);
  EXPECT_EQ(gk::InfoError(1), gk::ErrBadNumber);
  EXPECT_FLOAT_EQ(v, 2.0f);
}
