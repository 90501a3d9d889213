// The texts of the 2-D plot where the user reads them: a long title whole
// in a window of 1400 x 1000, and in the exported picture (a portrait page)
// the y legend clear of the tick labels and the key's file name inside the
// frame. Measured on the pictures themselves, by the pixels of each text's
// colour.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot_fixtures.h"
#include "file_commands.h"
#include "tlvr_gui_png.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// The columns and rows of the pixels of a colour (within a small distance,
// for the edges of drawn letters) inside a rectangle of the picture.
struct Extent {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
  bool empty() const { return count == 0; }
};
Extent extent_of(const gk::Rgba_Image& image, int colour, int x0, int y0, int x1, int y1) {
  Extent e;
  const int r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
      const int c = pixel(image, x, y);
      if (std::abs((c & 255) - r) + std::abs(((c >> 8) & 255) - g) + std::abs(((c >> 16) & 255) - b) > 40) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.count;
    }
  return e;
}

class TitleLegends : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    Startup_Config.os_code = "LINU";
    write_two_phase_file(work / "run.prf");
    Open_Prf_File((work / "run.prf").string());
    ASSERT_EQ(nperfiles, 1);
  }
  gk::Rgba_Image png(const std::string& file) {
    gk::Rgba_Image image;
    std::string error;
    EXPECT_TRUE(drv::read_png(file, image, error)) << error;
    return image;
  }
};

TEST_F(TitleLegends, ALongTitleShowsWholeInALargeWindow) {
  // Titles of the lengths the engine writes.
  for (const std::size_t length : {std::size_t{20}, std::size_t{80}, std::size_t{150}}) {
    SCOPED_TRACE(length);
    std::string title = "LaB6 NIST 660b standard at 295 K, Cu K-alpha doublet, 0.01 degree steps, long run ";
    while (title.size() < length) title += title;
    title.resize(length);
    Profile_Pattern(1).title = title;
    drv::resize_window(0, 1400, 1000);
    Plot_ReMake();
    const std::string file = (root / "title.png").string();
    ASSERT_TRUE(drv::render_canvas_png(0, file));
    const auto image = png(file);
    // Above the frame: the title's colour and nothing of it at the edges.
    const int frame_top = static_cast<int>((1.0f - Plot_State.plot_frame[3]) * static_cast<float>(image.height));
    const Extent t = extent_of(image, Plot_Preferences.title.colour, 0, 0, image.width, frame_top);
    ASSERT_GT(t.count, 50);
    EXPECT_GT(t.left, 2);
    EXPECT_LT(t.right, image.width - 3);
    // The short title keeps its size (the same as before the long ones).
    if (length == 20) {
      EXPECT_GT(t.bottom - t.top, 12);
    }
  }
}

TEST_F(TitleLegends, TheExportedPictureKeepsItsTextsApart) {
  Plot_ReMake();
  drv::answer("Select Graphic Format File", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(1022);
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::answer_file("Exporting Graphics", (work / "plot.png").string());
  Root_Command(40044);
  ASSERT_TRUE(fs::exists(work / "plot.png"));
  const auto image = png((work / "plot.png").string());
  const auto& f = Plot_State.plot_frame;
  const int left = static_cast<int>(f[0] * static_cast<float>(image.width));
  const int right = static_cast<int>(f[2] * static_cast<float>(image.width));
  const int top = static_cast<int>((1.0f - f[3]) * static_cast<float>(image.height));
  const int bottom = static_cast<int>((1.0f - f[1]) * static_cast<float>(image.height));
  // Left of the frame: the y legend stands clear of the tick labels.
  const Extent legend = extent_of(image, Plot_Preferences.y_label.colour, 0, top, left - 1, bottom);
  const Extent ticks = extent_of(image, Plot_Preferences.y_scale.colour, 0, top, left - 4, bottom);
  ASSERT_GT(legend.count, 30);
  ASSERT_GT(ticks.count, 30);
  EXPECT_LT(legend.right, ticks.left) << "y legend " << legend.left << "-" << legend.right << ", tick labels "
                                      << ticks.left << "-" << ticks.right;
  // The key's file name, in the profile's colour, inside the frame: none
  // of that colour right of the frame in the key's rows.
  const int key_colour = Plot_Preferences.profiles[0].line_colour;
  const Extent key = extent_of(image, key_colour, left, top, right - 2, top + (bottom - top) / 4);
  ASSERT_GT(key.count, 10);
  const Extent beyond = extent_of(image, key_colour, right + 2, top, image.width, top + (bottom - top) / 4);
  EXPECT_TRUE(beyond.empty()) << beyond.count << " pixels from column " << beyond.left;
}

}  // namespace
