// The program on a real display (a virtual X server in the test suite): the
// window is shown and its plot agrees with the one drawn offscreen.
#include <cstdlib>

#include "vantor_test_support.h"

using namespace vantor_test;

namespace {

// Frame (black) and curve (blue) pixels of a picture of the window.
std::pair<int, int> frame_and_curve_pixels(const std::string& png) {
  tlvr::gui_kit::Rgba_Image image;
  std::string error;
  EXPECT_TRUE(drv::read_png(png, image, error)) << error;
  int frame = 0, curve = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Pixel p = pixel_at(image, x, y);
      frame += is_colour(p, 0, 0, 0, 30) ? 1 : 0;
      curve += is_colour(p, 0, 0, 255, 30) ? 1 : 0;
    }
  return {frame, curve};
}

}  // namespace

TEST(VantorRealWindow, ThePlotOnADisplayAgreesWithTheOffscreenOne) {
  if (!std::getenv("VANTOR_REAL_DISPLAY") || !std::getenv("DISPLAY")) GTEST_SKIP() << "no display given";
  Scratch_Directory dir("real window");
  write_file(dir.file("scan.xy"), gaussian_pattern());
  const std::string env = "VANTOR=" + dir.path.string();
  const vantor_test::Run real = run_vantor(dir.path, {"scan.xy"}, {env, "QT_QPA_PLATFORM=xcb", "VANTOR_SCRIPT_GRAB=1"}, dir.file("real.png"));
  const vantor_test::Run offscreen = run_vantor(dir.path, {"scan.xy"}, {env, "QT_QPA_PLATFORM=offscreen", "VANTOR_SCRIPT_GRAB=1"}, dir.file("off.png"));
  EXPECT_EQ(real.status, 0);
  ASSERT_EQ(real.windows.size(), 1u) << "the window was shown";
  const auto [real_frame, real_curve] = frame_and_curve_pixels(dir.file("real.png"));
  const auto [off_frame, off_curve] = frame_and_curve_pixels(dir.file("off.png"));
  EXPECT_GT(off_curve, 1000);
  EXPECT_NEAR(real_curve, off_curve, 0.05 * off_curve);
  EXPECT_NEAR(real_frame, off_frame, 0.1 * off_frame + 50);
}
