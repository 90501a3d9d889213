// What the kit's tests share: the fixture that runs each test under the test
// driver, scratch paths and directories of this test process, and pictures
// rendered by the driver and read back with their pixels.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>  // getpid

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"

// A path in the temporary directory that no other test process uses, so that
// several test runs on one machine never meet in their files.
inline std::filesystem::path scratch_path(const std::string& name) {
  return std::filesystem::temp_directory_path() / (std::to_string(getpid()) + " " + name);
}

// A fresh scratch directory, removed at the end with the current directory
// of the test put back.
struct Scratch_Directory {
  std::filesystem::path path;
  std::filesystem::path keep = std::filesystem::current_path();
  explicit Scratch_Directory(const char* name) : path(scratch_path(name)) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Scratch_Directory() {
    std::filesystem::current_path(keep);
    std::filesystem::remove_all(path);
  }
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;
};

// Each test runs under the test driver and leaves no unanswered prompt or
// waited-for message behind.
class Kit_Test : public testing::Test {
 protected:
  void SetUp() override { tlvr::gui_kit::driver::start(); }
  void TearDown() override {
    for (const auto& f : tlvr::gui_kit::driver::failures()) ADD_FAILURE() << "driver: " << f;
    tlvr::gui_kit::driver::stop();
  }

 public:
  // Empties the queue of what opening windows sent (resize, expose).
  static void drain_messages() {
    int kind = 0;
    tlvr::gui_kit::Win_Message m;
    do tlvr::gui_kit::WMessagePeek(kind, m);
    while (kind != 0);
  }
  // The next message, which the test expects to be waiting.
  static int next_message(tlvr::gui_kit::Win_Message& m) {
    int kind = 0;
    tlvr::gui_kit::WMessagePeek(kind, m);
    return kind;
  }
};

// The test program's main window, 400 by 300 with menu 30001 and toolbar
// 30101, the messages of its opening drained.
inline void open_main(int flags = tlvr::gui_kit::StatusBar) {
  tlvr::gui_kit::WindowOpen(flags, -1, -1, 400, 300, 30001, "Pradex Program", 30101);
  Kit_Test::drain_messages();
}

// ---- pictures

// A new off-screen bitmap of that size in pixels, selected for drawing.
inline int drawing_bitmap(int width, int height) {
  int bitmap = 0;
  tlvr::gui_kit::WBitmapCreate(bitmap, width, height);
  tlvr::gui_kit::IGrSelect(tlvr::gui_kit::DrawBitmap, bitmap);
  return bitmap;
}

struct Rgb {
  int r, g, b;
};

inline Rgb pixel(const tlvr::gui_kit::Rgba_Image& image, int x, int y) {
  const auto* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                               static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

inline bool is_white(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// Some pixel within `reach` of (x, y) has the colour.
inline bool colour_near(const tlvr::gui_kit::Rgba_Image& image, int x, int y, Rgb want, int reach = 1) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
      Rgb c = pixel(image, px, py);
      if (c.r == want.r && c.g == want.g && c.b == want.b) return true;
    }
  return false;
}

// The picture a driver call (render_bitmap_png, render_canvas_png,
// render_window_png) writes of a bitmap or window, read back from a scratch
// file that is removed again.
inline testing::AssertionResult rendered(bool (*render)(int, const std::string&), int handle, const char* name,
                                         tlvr::gui_kit::Rgba_Image& image) {
  std::string file = scratch_path(name).string();
  if (!render(handle, file)) return testing::AssertionFailure() << "nothing rendered of " << handle;
  std::string error;
  bool read = tlvr::gui_kit::driver::read_png(file, image, error);
  std::filesystem::remove(file);
  if (!read) return testing::AssertionFailure() << error;
  return testing::AssertionSuccess();
}

// ---- the 3-D model store

inline int brightness(Rgb c) { return c.r + c.g + c.b; }

// A sphere of radius 1 alone in the model store, seen from 10 along +z, the
// light at the upper right in front.
inline void lit_sphere() {
  tlvr::gui_kit::W3dReset();
  tlvr::gui_kit::W3dDefineMaterial(1, tlvr::gui_kit::IRGB(220, 220, 220));
  tlvr::gui_kit::W3dSelectMaterial(1);
  tlvr::gui_kit::W3dSphere(1.0f, 48, 24);
  tlvr::gui_kit::W3dCamera(0.0f, 0.0f, 10.0f);
  tlvr::gui_kit::W3dLight(10.0f, 10.0f, 10.0f);
}

// The lit sphere at 600 x 480: its disc at the centre (radius 1 at distance
// 10 under a 30 degree field: about 90 pixels), brighter towards the light.
inline void expect_lit_disc(const tlvr::gui_kit::Rgba_Image& image) {
  ASSERT_EQ(image.width, 600);
  ASSERT_EQ(image.height, 480);
  for (auto [dx, dy] : {std::pair{0, 0}, {80, 0}, {-80, 0}, {0, 80}, {0, -80}})
    EXPECT_FALSE(is_white(pixel(image, 300 + dx, 240 + dy))) << dx << " " << dy;
  for (auto [dx, dy] : {std::pair{100, 0}, {-100, 0}, {0, 100}, {0, -100}})
    EXPECT_TRUE(is_white(pixel(image, 300 + dx, 240 + dy))) << dx << " " << dy;
  int lit = brightness(pixel(image, 300 + 40, 240 - 40));
  int dark = brightness(pixel(image, 300 - 60, 240 + 60));
  int middle = brightness(pixel(image, 300, 240));
  EXPECT_GT(lit, middle - 5);
  EXPECT_GT(middle, dark + 60) << "shaded away from the light";
}
