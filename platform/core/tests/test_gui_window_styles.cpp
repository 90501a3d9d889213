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

TEST_F(GuiWindowStyles, DrawingPaneCarriesItsOwnToolbarThatMovesWithTheDivider) {
  gk::WindowOpen(0, -1, -1, 600, 400, 0, "Graphics in 2D");
  gk::WMenuToolbar(30103, gk::ToolbarDrawingPane);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchWindow) << "only a split window has a drawing pane";
  gk::WDialogLoad(Dialog);
  gk::WindowSplit(Dialog);
  drain_messages();
  const int height_without = gk::WInfoWindow(gk::WindowHeight);
  gk::WMenuToolbar(30103, gk::ToolbarDrawingPane);
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
  std::vector<int> commands;
  for (const auto& b : drv::toolbar_buttons(gk::MainWindow, gk::ToolbarDrawingPane)) commands.push_back(b.command);
  EXPECT_EQ(commands, (std::vector<int>{40030, 0, 40031}));
  drain_messages();
  EXPECT_LT(gk::WInfoWindow(gk::WindowHeight), height_without) << "the bar stands above the drawing area";
  // The bar starts right of the divider wherever the user puts it.
  const int total = drv::divider_position(gk::MainWindow) + gk::WInfoWindow(gk::WindowWidth);
  for (int at : {total / 2, total / 2 + 120}) {
    drv::move_divider(gk::MainWindow, at);
    const int left = drv::toolbar_left_in_window(gk::MainWindow, gk::ToolbarDrawingPane);
    EXPECT_GE(left, at) << at;
    EXPECT_LE(left, at + 12) << at;
  }
  drain_messages();
  drv::select_menu(40031);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::MenuSelect);
  EXPECT_EQ(m.win, gk::MainWindow);
  EXPECT_EQ(m.value1, 40031);
  // Splitting again keeps the pane with its bar; the dialog as the whole
  // client area takes the pane's bar and its commands away.
  gk::WindowSplit(Dialog);
  EXPECT_EQ(drv::toolbar_buttons(gk::MainWindow, gk::ToolbarDrawingPane).size(), 3u);
  gk::WindowClientDialog(Dialog);
  EXPECT_TRUE(drv::toolbar_buttons(gk::MainWindow, gk::ToolbarDrawingPane).empty());
  drv::clear_failures();
  drv::select_menu(40031);
  EXPECT_EQ(drv::failures().size(), 1u) << "40031 went with the pane's bar";
  drv::clear_failures();
  gk::WDialogUnload(Dialog);
  gk::WindowClose();
}

// What keeps the windows shown from opening whole on a screen of 1280 x
// 1024 is named: a window whose frame is larger than that screen, and what
// of a dialog shown in a window does not show whole, with the dialog's
// number.
TEST_F(GuiWindowStyles, TheScreenCheckNamesWhatDoesNotOpenWhole) {
  struct Case {
    const char* what;
    int width, height;
    std::string typed;  // into an atom cell of the layout dialog as the client area; no dialog when empty
    std::string fault;  // the start of the one fault named, none when empty
  };
  const Case cases[] = {
      {"a window that fits the screen", 1200, 900, "", ""},
      {"a window wider than the screen", 1400, 400, "", "the window \"Screen\" is 14"},
      {"a window taller than the screen", 600, 1100, "", "the window \"Screen\" is 6"},
      {"a dialog whose texts show whole", 600, 400, "Fe1", ""},
      {"a dialog with a cell text wider than its column", 600, 400,
       "La1 La 0.04820(17) 0.25 0.54870(9) 0.51(3) 1.0 0.0 3.0",
       "dialog 250: control 1501: the text of the cell of column 1, row 2 does not fit its 45 pixels"},
  };
  for (const auto& c : cases) {
    gk::WindowOpen(0, 0, 0, c.width, c.height, 0, "Screen");
    if (!c.typed.empty()) {
      gk::WDialogLoad(250);
      gk::WindowClientDialog(250);
      drv::edit_cell(250, 1501, 1, 2, c.typed);
    }
    const std::vector<std::string> faults = drv::screen_faults();
    if (c.fault.empty()) {
      EXPECT_EQ(faults, std::vector<std::string>{}) << c.what;
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.what;
      EXPECT_TRUE(faults[0].starts_with(c.fault)) << c.what << ": " << faults[0];
      if (c.typed.empty()) {
        EXPECT_TRUE(faults[0].ends_with(" pixels, larger than a screen of 1280x1024")) << faults[0];
      }
    }
    if (!c.typed.empty()) gk::WDialogUnload(250);
    gk::WindowClose();
  }
}

// Escape closes a dialog as its Cancel button does, and never the content of
// a main window: a dialog shown as a window's client area or in its dialog
// pane stays shown with no Cancel sent, and so does a modeless dialog that
// stands for the program's window (none is open); Escape on a page of a tab
// control closes the dialog that holds the page.
TEST_F(GuiWindowStyles, EscapeClosesADialogAndNeverAMainWindowsContent) {
  enum Where { client_area, dialog_pane, modeless_without_window, modeless_over_window, modal_page };
  struct Case {
    const char* what;
    Where where;
    bool closed;
  };
  const Case cases[] = {
      {"the client area of the main window", client_area, false},
      {"the dialog pane of a split window", dialog_pane, false},
      {"a modeless dialog standing for the program's window", modeless_without_window, false},
      {"a modeless dialog over the main window", modeless_over_window, true},
      {"a page of a modal dialog's tabs", modal_page, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.where != modeless_without_window) gk::WindowOpen(gk::StatusBar, -1, -1, 600, 400, 30001, c.what, 30101);
    if (c.where == modal_page) {
      gk::WDialogLoad(210);
      drv::answer("Input Data", [](const drv::Prompt_Info& info) {
        drv::dialog_key(211, drv::KeyEscape);
        return drv::Prompt_Reply{info.dialog == 210 && drv::dialog_shown(210) ? 1 : 2, ""};
      });
      gk::WDialogShow(-1, -1, gk::IdOk, gk::Modal);
      EXPECT_EQ(gk::WInfoDialog(gk::ExitButton), gk::IdCancel);
      EXPECT_FALSE(drv::dialog_shown(210));
      gk::WDialogUnload(210);
    } else {
      gk::WDialogLoad(Dialog);
      if (c.where == client_area) gk::WindowClientDialog(Dialog);
      if (c.where == dialog_pane) gk::WindowSplit(Dialog);
      if (c.where == modeless_without_window || c.where == modeless_over_window)
        gk::WDialogShow(-1, -1, gk::IdOk, gk::Modeless);
      drain_messages();
      drv::dialog_key(Dialog, drv::KeyEscape);
      EXPECT_EQ(drv::dialog_shown(Dialog), !c.closed);
      gk::Win_Message m;
      int kind = next_message(m);
      while (kind == gk::KeyDown) kind = next_message(m);  // the key as the window saw it
      if (c.closed) {
        ASSERT_EQ(kind, gk::PushButton);
        EXPECT_EQ(m.value1, gk::IdCancel);
      } else {
        EXPECT_EQ(kind, 0) << "no Cancel";
        if (c.where == client_area || c.where == dialog_pane) {
          EXPECT_EQ(drv::client_dialog(gk::MainWindow), Dialog);
        }
      }
      gk::WDialogUnload(Dialog);
    }
    if (c.where != modeless_without_window) gk::WindowClose();
  }
}
