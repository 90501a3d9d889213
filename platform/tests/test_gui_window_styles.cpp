// Window styles, each opened headless and read back: on top, without a
// menu, a dialog as the whole client area, and a client area split into a
// dialog pane and a drawing pane whose divider the user moves.
#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiWindowStyles = Kit_Test;

namespace {

constexpr int Dialog = 102;

}  // namespace

TEST_F(GuiWindowStyles, EachStyleIsReadBack) {
  struct Case {
    const char* what;
    int flags;
    int menu;
    int client;  // 0 drawing area, 1 dialog as client area, 2 split
    bool on_top;
    std::vector<std::string> menus;
  };
  const Case cases[] = {
      {"on top, one row of buttons", gk::StatusBar + gk::AlwaysOnTop, 30001, 0, true, {"File", "Mode"}},
      {"ordinary window without menu", gk::StatusBar, 0, 0, false, {}},
      {"dialog as client area", gk::StatusBar, 30001, 1, false, {"File", "Mode"}},
      {"split into dialog and drawing panes", 0, 30002, 2, false, {"View"}},
  };
  for (const auto& c : cases) {
    gk::WindowOpen(c.flags, -1, -1, 600, 400, c.menu, c.what, 30101);
    if (c.client != 0) {
      gk::WDialogLoad(Dialog);
      if (c.client == 1) gk::WindowClientDialog(Dialog);
      else gk::WindowSplit(Dialog);
      EXPECT_EQ(gk::InfoError(1), gk::ErrNone) << c.what;
    }
    EXPECT_EQ(drv::window_on_top(gk::MainWindow), c.on_top) << c.what;
    EXPECT_EQ(drv::menu_titles(gk::MainWindow), c.menus) << c.what;
    EXPECT_EQ(drv::client_dialog(gk::MainWindow), c.client == 0 ? 0 : Dialog) << c.what;
    EXPECT_EQ(drv::divider_position(gk::MainWindow) >= 0, c.client == 2) << c.what;
    if (c.client != 0) {
      // The dialog answers as a modeless one while it is part of the window.
      drain_messages();
      drv::type_into(Dialog, 1001, "in the window");
      EXPECT_EQ(drv::field_text(Dialog, 1001), "in the window") << c.what;
      drv::push_button(Dialog, 9);
      gk::Win_Message m;
      ASSERT_EQ(next_message(m), gk::PushButton) << c.what;
      EXPECT_EQ(m.win, Dialog);
      EXPECT_EQ(m.value1, 9);
      gk::WDialogUnload(Dialog);
    }
    gk::WindowClose();
  }
}

TEST_F(GuiWindowStyles, MovedDividerGivesTheDrawingPaneTheRest) {
  gk::WindowOpen(0, -1, -1, 600, 400, 0, "Graphics in 2D");
  gk::WDialogLoad(Dialog);
  gk::WindowSplit(Dialog);
  drain_messages();
  int total = drv::divider_position(gk::MainWindow) + gk::WInfoWindow(gk::WindowWidth);
  for (int at : {total / 2 + 20, total / 2 + 100}) {
    drv::move_divider(gk::MainWindow, at);
    EXPECT_EQ(drv::divider_position(gk::MainWindow), at);
    EXPECT_EQ(gk::WInfoWindow(gk::WindowWidth), total - at) << "the drawing pane has the rest";
    gk::Win_Message m;
    int kind = 0;
    do kind = next_message(m);
    while (kind != 0 && kind != gk::Resize);
    ASSERT_EQ(kind, gk::Resize) << at;
    EXPECT_EQ(m.nwidth, total - at);
  }
  // The drawing pane still takes the mouse.
  drv::mouse_at_pixel(gk::MouseButDown, gk::MainWindow, gk::LeftButton, 10, 10);
  gk::Win_Message m;
  int kind = 0;
  do kind = next_message(m);
  while (kind != 0 && kind != gk::MouseButDown);
  EXPECT_EQ(kind, gk::MouseButDown);
  EXPECT_EQ(m.x, 10);
}
