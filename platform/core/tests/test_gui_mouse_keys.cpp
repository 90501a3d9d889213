// Mouse and key messages carry the pointer in pixels and graphics units and
// the key and button state as the user gave them; the wheel arrives as
// buttons 4 and 5, a double click as a second press marked as such.
#include <functional>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiMouseKeys = Kit_Test;

namespace {

// Gives a window of 200 by 100 pixels with units running 0 to 10 across and 0 to 5 up. The
// messages queued by opening and resizing are drained, so the first one a test reads comes from
// its own action.
void open_drawing_window() {
  open_main();
  drv::resize_window(gk::MainWindow, 200, 100);
  Kit_Test::drain_messages();
  // 200 / 10 and 100 / 5 both give 20 pixels a unit; the sums on gx and gy below rest on these
  // four limits and on the window size.
  gk::IGrUnits(0.0f, 0.0f, 10.0f, 5.0f);
}

// One message as it should arrive. The graphics position is not listed, because the test derives
// it from x and y.
struct Expected {
  int kind;
  int value1;
  int x;
  int y;
  int state;
};

}  // namespace

TEST_F(GuiMouseKeys, MouseMessagesCarryPixelsAndState) {
  open_drawing_window();
  gk::WMessageEnable(gk::MouseButUp, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<Expected> want;
  };
  // The state expected is the one after the event: a press adds its own button to what was given,
  // and a release takes it away, so Right + Left given with a left release arrives as Right.
  const Case cases[] = {
      {"left press with Ctrl", [] { drv::mouse_at_pixel(gk::MouseButDown, 0, gk::LeftButton, 40, 20, gk::StateCtrl); },
       {{gk::MouseButDown, gk::LeftButton, 40, 20, gk::StateCtrl + gk::StateLeft}}},
      {"right press with Shift",
       [] { drv::mouse_at_pixel(gk::MouseButDown, 0, gk::RightButton, 160, 80, gk::StateShift); },
       {{gk::MouseButDown, gk::RightButton, 160, 80, gk::StateShift + gk::StateRight}}},
      {"drag with the middle button held",
       [] { drv::mouse_at_pixel(gk::MouseMove, 0, 0, 100, 50, gk::StateMiddle); },
       {{gk::MouseMove, 0, 100, 50, gk::StateMiddle}}},
      {"release of the left button, right still held",
       [] { drv::mouse_at_pixel(gk::MouseButUp, 0, gk::LeftButton, 10, 90, gk::StateRight + gk::StateLeft); },
       {{gk::MouseButUp, gk::LeftButton, 10, 90, gk::StateRight}}},
      {"wheel away, one notch", [] { drv::wheel(0, 50, 50, 1); }, {{gk::MouseButDown, gk::WheelAway, 50, 50, 0}}},
      {"wheel towards, two notches with Ctrl", [] { drv::wheel(0, 150, 25, -2, gk::StateCtrl); },
       {{gk::MouseButDown, gk::WheelToward, 150, 25, gk::StateCtrl},
        {gk::MouseButDown, gk::WheelToward, 150, 25, gk::StateCtrl}}},
      {"double click", [] { drv::double_click(0, gk::LeftButton, 30, 60); },
       {{gk::MouseButDown, gk::LeftButton, 30, 60, gk::StateLeft},
        {gk::MouseButUp, gk::LeftButton, 30, 60, 0},
        {gk::MouseButDown, gk::LeftButton, 30, 60, gk::StateLeft + gk::StateDoubleClick},
        {gk::MouseButUp, gk::LeftButton, 30, 60, 0}}},
  };
  for (const auto& c : cases) {
    c.act();
    for (const auto& want : c.want) {
      gk::Win_Message m;
      // A wrong kind stops the test, since the queue would then be out of step with the list.
      ASSERT_EQ(next_message(m), want.kind) << c.what;
      EXPECT_EQ(m.win, gk::MainWindow) << c.what;
      EXPECT_EQ(m.value1, want.value1) << c.what;
      EXPECT_EQ(m.x, want.x) << c.what;
      EXPECT_EQ(m.y, want.y) << c.what;
      EXPECT_EQ(m.state, want.state) << c.what;
      // Pixels and graphics units name the same point: 20 pixels a unit, y upwards.
      EXPECT_NEAR(m.gx, want.x / 20.0f, 1e-4) << c.what;
      // Pixel rows count downwards from the top, so row 80 is 5 - 80 / 20 = 1 unit.
      EXPECT_NEAR(m.gy, 5.0f - want.y / 20.0f, 1e-4) << c.what;
    }
    gk::Win_Message m;
    // A kind of 0 means the queue is empty. Without this check a surplus message, such as a third
    // wheel notch, would be read as the next case's first.
    EXPECT_EQ(next_message(m), 0) << c.what;
  }
}

TEST_F(GuiMouseKeys, KeyMessagesCarryCtrlAndShift) {
  open_drawing_window();
  // The left button is passed in on purpose, to show that it is dropped from the state.
  drv::key(gk::MainWindow, 'a', gk::StateCtrl + gk::StateShift + gk::StateLeft);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::KeyDown);
  EXPECT_EQ(m.value1, 'a');
  EXPECT_EQ(m.state, gk::StateCtrl + gk::StateShift) << "a key message carries no buttons";
}
