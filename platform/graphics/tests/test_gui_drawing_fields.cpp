// Drawing fields of a dialog: a picture that takes the dialog's spare room,
// reports the mouse over it with the field's pixels and its new sizes when
// the window it fills is resized; pictures on radios, boxes and buttons; a
// bold text; the timed wait; the size of a field.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QWidget>

#include "gui_test_support.h"
#include "tlvr_gui_kit_state.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiDrawingFields = Kit_Test;

namespace {

// The dialog's id and that of its drawing field in the program's resources; a message from the
// field carries Panel in win and Field in value2.
constexpr int Panel = 231, Field = 1401;

// The panel as the client area of the test program's main window.
void open_panel() {
  // The order matters: WindowClientDialog needs a current window and a dialog already loaded, else
  // it returns without showing anything. Draining last drops the messages of opening, so the first
  // one a test reads comes from its own actions.
  open_main();
  gk::WDialogLoad(Panel);
  gk::WindowClientDialog(Panel);
  Kit_Test::drain_messages();
}

// Load the dialog first: indexing the kit's map with an id it does not hold adds an empty record
// instead of failing.
QWidget* widget_of(int dialog, int field) { return gk::detail::kit().dialogs[dialog].fields[field].widget; }

}  // namespace

TEST_F(GuiDrawingFields, TheFieldTakesTheSpareRoomAndReportsItsNewSize) {
  open_panel();
  std::array<int, 2> size = drv::field_size(Panel, Field);
  EXPECT_GE(size[0], 150) << "at least SIZE 100 80 dialog units";
  EXPECT_GE(size[1], 120);
  int width = 0, height = 0;
  gk::WDialogSelect(Panel);
  gk::WDialogFieldSize(Field, width, height);
  EXPECT_EQ(width, size[0]) << "the program sees the size the user sees";
  EXPECT_EQ(height, size[1]);
  drv::resize_window(gk::MainWindow, 700, 600);
  std::array<int, 2> grown = drv::field_size(Panel, Field);
  EXPECT_GT(grown[0], 500) << "the field grows with the window";
  EXPECT_GT(grown[1], 350);
  // The last size message of the field tells the size it has now.
  gk::Win_Message m, last;
  // Reads the queue until it is empty and keeps the last match, since one resize of the window may
  // send the field several sizes and only the final one must equal grown.
  bool resized = false;
  for (int kind = next_message(m); kind != 0; kind = next_message(m))
    if (kind == gk::Resize && m.win == Panel && m.value2 == Field) {
      last = m;
      resized = true;
    }
  // Stops here when no size message came, as last would then hold nothing from the field.
  ASSERT_TRUE(resized);
  EXPECT_EQ(last.nwidth, grown[0]);
  EXPECT_EQ(last.nheight, grown[1]);
}

TEST_F(GuiDrawingFields, TheMouseOverTheFieldArrivesWithItsPixels) {
  open_panel();
  std::array<int, 2> size = drv::field_size(Panel, Field);
  // Moves and button releases are switched on here; the press is expected without that.
  gk::WMessageEnable(gk::MouseMove, 1);
  gk::WMessageEnable(gk::MouseButUp, 1);
  drv::mouse_in_field(gk::MouseButDown, Panel, Field, gk::LeftButton, 30, 40);
  drv::mouse_in_field(gk::MouseMove, Panel, Field, 0, 35, 50, gk::StateLeft);
  drv::mouse_in_field(gk::MouseButUp, Panel, Field, gk::LeftButton, 36, 51);
  struct Want {
    int kind, button, x, y;
  };
  // Messages must come in the order the mouse acted. A wrong kind ends the test, because the later
  // comparisons would be against the wrong message.
  for (const Want w : {Want{gk::MouseButDown, gk::LeftButton, 30, 40}, Want{gk::MouseMove, 0, 35, 50},
                       Want{gk::MouseButUp, gk::LeftButton, 36, 51}}) {
    gk::Win_Message m;
    ASSERT_EQ(next_message(m), w.kind);
    EXPECT_EQ(m.win, Panel);
    EXPECT_EQ(m.value2, Field);
    EXPECT_EQ(m.value1, w.button);
    EXPECT_EQ(m.x, w.x);
    EXPECT_EQ(m.y, w.y);
    // gx and gy are fractions of the field, with y upwards while pixels count from the top: in a
    // field of 150 x 120, pixel (30, 40) gives gx 0.2 and gy 1 - 40/120 = 0.667.
    EXPECT_NEAR(m.gx, static_cast<float>(w.x) / size[0], 1e-6);
    EXPECT_NEAR(m.gy, 1.0f - static_cast<float>(w.y) / size[1], 1e-6);
    if (w.kind == gk::MouseMove) {
      EXPECT_EQ(m.state, gk::StateLeft) << "dragged with the left button";
    }
  }
}

TEST_F(GuiDrawingFields, ButtonsShowTheirPictureAndTextsCanBeBold) {
  // Loading alone creates the widgets, so their icons and fonts can be read without showing the
  // dialog.
  gk::WDialogLoad(Panel);
  for (int field : {1402, 1403, 1404, 1405}) {
    // The cast is unchecked, so the list may hold only ids of button fields.
    auto* button = static_cast<QAbstractButton*>(widget_of(Panel, field));
    EXPECT_FALSE(button->icon().isNull()) << field;
    EXPECT_EQ(button->iconSize(), QSize(6, 4)) << "bitmap 5, 6 x 4 pixels";
  }
  EXPECT_TRUE(widget_of(Panel, 1406)->font().bold());
  EXPECT_FALSE(widget_of(Panel, 1403)->font().bold());
  // The parsed resource keeps the size in dialog units as written, unlike field_size, which gives
  // pixels.
  const gk::Resource_Control* field = gk::find_control(*gk::find_dialog(gk::program_resources(), Panel), Field);
  EXPECT_TRUE(field->drawing);
  EXPECT_EQ(field->width, 100);
  EXPECT_EQ(field->height, 80);
}

TEST_F(GuiDrawingFields, DamagedPictureOptionsAreRefusedNamingTheField) {
  struct Case {
    const char* text;
    const char* fault;
  };
  for (const Case c : {Case{"DIALOG 1 \"x\"\n PICTURE 2 \"\" SIZE 10\nEND\n", "picture height"},
                       Case{"DIALOG 1 \"x\"\n PICTURE 2 \"\" SIZE 0 5\nEND\n", "picture size"},
                       Case{"DIALOG 1 \"x\"\n PICTURE 2 \"\" DRAWING SIZE 5 5\nEND\n", "word"},
                       Case{"DIALOG 1 \"x\"\n STRING 2 \"\" BITMAP 5\nEND\n", "word"}}) {
    gk::Resource_Set set;
    EXPECT_FALSE(gk::parse_resources(c.text, "bad.tres", set)) << c.text;
    EXPECT_NE(gk::gui_kit_error_message.find(c.fault), std::string::npos) << gk::gui_kit_error_message;
    EXPECT_NE(gk::gui_kit_error_message.find("line 2"), std::string::npos) << gk::gui_kit_error_message;
  }
}

TEST_F(GuiDrawingFields, ATimedWaitUnderTheDriverReturnsAtOnceKeepingTheQueue) {
  open_panel();
  // Queued after open_panel has drained, so it is the only input waiting; the wait may neither
  // take it nor drop it.
  drv::mouse_in_field(gk::MouseButDown, Panel, Field, gk::LeftButton, 5, 5);
  QElapsedTimer clock;
  clock.start();
  gk::IOsWait(200);
  EXPECT_LT(clock.elapsed(), 1000) << "nothing waits under the driver";
  gk::Win_Message m;
  EXPECT_EQ(next_message(m), gk::MouseButDown) << "the message stays queued";
}
