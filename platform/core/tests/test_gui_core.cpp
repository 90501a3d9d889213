// Core of the kit: main window with menu, toolbar and status bar, child
// windows and their handles, the message loop with its switches, mouse
// events in graphics units, and the operating-system query.
#include <QCursor>
#include <QGuiApplication>

#include <optional>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiCore = Kit_Test;

TEST_F(GuiCore, MenuAndToolbarCommandsArriveAsMenuMessages) {
  open_main();
  for (int command : {40001, 40004, 40005, 40010}) {
    drv::select_menu(command);
    gk::Win_Message m;
    ASSERT_EQ(next_message(m), gk::MenuSelect) << command;
    EXPECT_EQ(m.value1, command);
    EXPECT_EQ(m.win, gk::MainWindow);
  }
  // The loop takes one message per pick, so an empty queue here shows that no pick sent a second
  // one.
  EXPECT_EQ(drv::queued_messages(), 0);
}

TEST_F(GuiCore, GrayedCommandSendsNothingUntilEnabled) {
  open_main();
  // The item is gray from the menu's own definition; nothing in the test has disabled it.
  EXPECT_EQ(gk::WMenuGetState(40007, gk::ItemEnabled), 0);
  drv::select_menu(40007);
  // Looks at the queue itself, so a message held back for later would show up here as well.
  EXPECT_EQ(drv::queued_messages(), 0);
  gk::WMenuSetState(40007, gk::ItemEnabled, 1);
  drv::select_menu(40007);
  gk::Win_Message m;
  EXPECT_EQ(next_message(m), gk::MenuSelect);
}

TEST_F(GuiCore, CheckMarksAreTheProgramsToSetNotThePicksOfTheUser) {
  open_main();
  // These two start out opposite, 40006 checked and 40005 not, so the swap further down changes
  // both and neither final check can pass by default.
  EXPECT_EQ(drv::menu_state(40006, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40005, gk::ItemChecked), 0);
  drv::select_menu(40005);  // picking an item does not tick it ...
  EXPECT_EQ(drv::menu_state(40005, gk::ItemChecked), 0);
  gk::WMenuSetState(40005, gk::ItemChecked, 1);  // ... the program does
  gk::WMenuSetState(40006, gk::ItemChecked, 0);
  EXPECT_EQ(drv::menu_state(40005, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40006, gk::ItemChecked), 0);
}

TEST_F(GuiCore, OnlyItemsThatTheResourceOrTheProgramChecksShowACheckBox) {
  open_main();
  // The resource's checked item and the items the program checks or
  // unchecks are toggles; the others are plain commands.
  gk::WMenuSetState(40005, gk::ItemChecked, 0);
  struct Case {
    // `box` is whether the item shows a check box, `checked` its expected state. They differ for
    // 40005: it was explicitly unchecked above, which makes it a toggle with box true and state 0.
    int command;
    bool box;
    int checked;
  };
  for (const Case& c : {Case{40001, false, 0}, {40004, false, 0}, {40005, true, 0}, {40006, true, 1}, {40007, false, 0}}) {
    EXPECT_EQ(drv::menu_shows_check_box(c.command), c.box) << c.command;
    EXPECT_EQ(drv::menu_state(c.command, gk::ItemChecked), c.checked) << c.command;
  }
  // Enabling or picking a plain command gives it none.
  gk::WMenuSetState(40007, gk::ItemEnabled, 1);
  drv::select_menu(40001);
  EXPECT_FALSE(drv::menu_shows_check_box(40007));
  EXPECT_FALSE(drv::menu_shows_check_box(40001));
  // Asking about an unknown command answers false, the same as for a plain command.
  EXPECT_FALSE(drv::menu_shows_check_box(99999)) << "no such command";
}

TEST_F(GuiCore, MenuTextIsReplacedAndAnUnknownCommandIsTheLastError) {
  open_main();
  gk::WMenuSetString(40001, "Load file");
  EXPECT_EQ(drv::menu_text(40001), "Load file");
  // Reading clears the last error, so whatever is read next must come from the WMenuSetState call
  // that follows.
  gk::InfoError(1);
  gk::WMenuSetState(49999, gk::ItemEnabled, 1);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone) << "reading the error clears it";
}

TEST_F(GuiCore, StatusBarPartsReadBackAndAMissingPartIsAnError) {
  open_main();
  // Three entries make three parts, numbered from 1. That is why part 3 takes text below and part
  // 4 is refused.
  gk::WindowStatusBarParts({120, 200, -1});
  gk::WindowOutStatusBar(1, "Cycle 3");
  gk::WindowOutStatusBar(3, "Chi2 1.25");
  EXPECT_EQ(drv::status_text(1), "Cycle 3");
  EXPECT_EQ(drv::status_text(2), "");
  EXPECT_EQ(drv::status_text(3), "Chi2 1.25");
  gk::WindowOutStatusBar(4, "no such part");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
  EXPECT_EQ(drv::status_style(1), gk::StatusFlat);
  // The driver answers -1 for a missing part, which keeps it apart from a part that is flat.
  EXPECT_EQ(drv::status_style(4), -1);
  // Parts with styles: sunken where asked, flat where not or not given.
  gk::WindowStatusBarParts({90, 500, 72, -1}, {0, 1, 0});
  // Four widths but three styles were given, so part 4 checks the fallback to flat. The new
  // division replaces the old one, and part 4 now exists.
  EXPECT_EQ(drv::status_style(1), gk::StatusFlat);
  EXPECT_EQ(drv::status_style(2), gk::StatusSunken);
  EXPECT_EQ(drv::status_style(3), gk::StatusFlat);
  EXPECT_EQ(drv::status_style(4), gk::StatusFlat);
  // The two blanks between the numbers must survive, since programs line up their columns with
  // them.
  gk::WindowOutStatusBar(2, "5.0  5.0");
  EXPECT_EQ(drv::status_text(2), "5.0  5.0");
}

TEST_F(GuiCore, WindowTitleReadsBackAndIsReplaced) {
  open_main();
  EXPECT_EQ(drv::window_title(gk::MainWindow), "Pradex Program");
  gk::WindowTitle("Pradex Program: x.pcr");
  EXPECT_EQ(drv::window_title(gk::MainWindow), "Pradex Program: x.pcr");
}

TEST_F(GuiCore, ChildWindowsGetTheLowestFreeHandle) {
  open_main();
  int a = 0, b = 0, c = 0;
  gk::WindowOpenChild(a, 0, -1, -1, 200, 100, "Plot");
  gk::WindowOpenChild(b, 0, -1, -1, 200, 100, "Info Window");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // Handle 2 stays open while 1 is closed. A counter that just went up would give 3 to the next
  // window; the lowest free handle is 1.
  gk::WindowCloseChild(a);
  EXPECT_FALSE(drv::window_open(1));
  gk::WindowOpenChild(c, 0, -1, -1, 200, 100, "Again");
  EXPECT_EQ(c, 1) << "a closed handle is given out again";
  EXPECT_EQ(drv::window_title(1), "Again");
}

TEST_F(GuiCore, CurrentWindowFollowsOpeningAndSelecting) {
  open_main();
  int a = 0, b = 0;
  gk::WindowOpenChild(a, 0, -1, -1, 200, 100, "Plot");
  gk::WindowOpenChild(b, 0, -1, -1, 200, 100, "Info Window");
  // The window opened last becomes the current one without a WindowSelect, hence 2 and not 1.
  EXPECT_EQ(gk::WInfoWindow(gk::CurrentWindow), 2);
  gk::WindowSelect(gk::MainWindow);
  EXPECT_EQ(gk::WInfoWindow(gk::CurrentWindow), gk::MainWindow);
  gk::WindowCloseChild(gk::MainWindow);  // the main window is no child
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchWindow);
  // Selecting a handle that is not open sets the error and must leave the selection alone; the
  // last check still finds the main window current.
  gk::WindowSelect(7);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchWindow);
  EXPECT_EQ(gk::WInfoWindow(gk::CurrentWindow), gk::MainWindow);
}

TEST_F(GuiCore, CloseRequestsLeaveTheWindowOpenForTheProgramToDecide) {
  open_main();
  int child = 0;
  gk::WindowOpenChild(child, 0, -1, -1, 200, 100, "Plot");
  // Messages queued by opening the windows are removed first, so that the next one read can be the
  // close request.
  drain_messages();
  for (int window : {child, gk::MainWindow}) {
    drv::request_close(window);
    gk::Win_Message m;
    ASSERT_EQ(next_message(m), gk::CloseRequest);
    EXPECT_EQ(m.win, window);
    // The request is just a message. The window must still be open after it has been read, as the
    // program closes it by a call of its own.
    EXPECT_TRUE(drv::window_open(window));
  }
}

TEST_F(GuiCore, MouseMessageKindsAreSwitchedOnAndOff) {
  open_main();
  gk::Win_Message m;
  // At start: button presses come, releases and moves do not.
  drv::mouse(gk::MouseButDown, 0, gk::LeftButton, 0.25f, 0.75f);
  drv::mouse(gk::MouseButUp, 0, gk::LeftButton, 0.25f, 0.75f);
  drv::mouse(gk::MouseMove, 0, 0, 0.3f, 0.7f);
  ASSERT_EQ(next_message(m), gk::MouseButDown);
  EXPECT_EQ(m.value1, gk::LeftButton);
  EXPECT_FLOAT_EQ(m.gx, 0.25f);
  EXPECT_FLOAT_EQ(m.gy, 0.75f);
  // Three events went in and one came out: with their switches off, the release and the move were
  // dropped, not kept for later.
  EXPECT_EQ(next_message(m), 0);

  EXPECT_EQ(gk::WInfoMessageEnabled(gk::MouseButDown), 1);
  EXPECT_EQ(gk::WInfoMessageEnabled(gk::MouseButUp), 0);
  EXPECT_EQ(gk::WInfoMessageEnabled(gk::FieldChanged), 0);
  // Numbers that are no message kind, here 0 and 999, read as switched off.
  EXPECT_EQ(gk::WInfoMessageEnabled(0), 0);
  EXPECT_EQ(gk::WInfoMessageEnabled(999), 0);
  gk::WMessageEnable(gk::MouseButUp, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
  // All three switches are now the reverse of the start. The press sent next must vanish, so the
  // first message read is the move.
  gk::WMessageEnable(gk::MouseButDown, 0);
  EXPECT_EQ(gk::WInfoMessageEnabled(gk::MouseButUp), 1);
  EXPECT_EQ(gk::WInfoMessageEnabled(gk::MouseButDown), 0);
  drv::mouse(gk::MouseButDown, 0, gk::RightButton, 0.5f, 0.5f);
  drv::mouse(gk::MouseMove, 0, 0, 0.6f, 0.4f);
  drv::mouse(gk::MouseButUp, 0, gk::RightButton, 0.6f, 0.4f);
  EXPECT_EQ(next_message(m), gk::MouseMove);
  ASSERT_EQ(next_message(m), gk::MouseButUp);
  EXPECT_EQ(m.value1, gk::RightButton);
  EXPECT_EQ(next_message(m), 0);
}

TEST_F(GuiCore, MenuItemsInsertedAtRunTimeFollowTheirItemAndSendTheirCommand) {
  open_main();
  gk::WMenuItemInsert(40001, 40145, "Tool two");
  gk::WMenuItemInsert(40001, 40146, "Tool three");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(drv::menu_text(40146), "Tool three");
  // Both items were inserted after 40001, so the later one pushes the earlier one down: 40146
  // comes before 40145.
  EXPECT_EQ(drv::popup_commands(40145), (std::vector<int>{40001, 40146, 40145, 0, 40004}))
      << "each new item directly after 40001";
  drv::select_menu(40145);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::MenuSelect);
  EXPECT_EQ(m.value1, 40145);
  gk::WMenuSetState(40146, gk::ItemEnabled, 0);
  EXPECT_EQ(drv::menu_state(40146, gk::ItemEnabled), 0);
  gk::WMenuItemInsert(49999, 40147, "x");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
  // A command number may occur once in the menu. Reusing 40004 gives a different error from the
  // unknown neighbour 49999 above, so a program can tell the two mistakes apart.
  gk::WMenuItemInsert(40001, 40004, "a command the menu has");
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiCore, TimerMessagesAreSwitchedOnAndOff) {
  open_main();
  gk::Win_Message m;
  gk::WMessageEnable(gk::TimerExpired, 0);
  drv::fire_timer();
  // A tick that comes while the switch is off is not queued at all, so the message read at the end
  // stems from the second tick.
  EXPECT_EQ(next_message(m), 0);
  gk::WMessageEnable(gk::TimerExpired, 1);
  drv::fire_timer();
  EXPECT_EQ(next_message(m), gk::TimerExpired);
}

TEST_F(GuiCore, ResizedCanvasSendsItsNewSizeAndReportsIt) {
  open_main();
  drv::resize_window(gk::MainWindow, 200, 100);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::Resize);
  EXPECT_EQ(m.nwidth, 200);
  EXPECT_EQ(m.nheight, 100);
  // The size carried by the message and the size the query reports must agree.
  EXPECT_EQ(gk::WInfoWindow(gk::WindowWidth), 200);
  EXPECT_EQ(gk::WInfoWindow(gk::WindowHeight), 100);
}

TEST_F(GuiCore, MousePositionsOfARealClickArriveInGraphicsUnits) {
  open_main();
  drv::resize_window(gk::MainWindow, 200, 100);
  // Resizing queues a Resize message, which would otherwise be read in place of the click.
  drain_messages();
  // The expected positions are worked out from exactly 200 by 100 pixels, so another size ends the
  // test here instead of failing later with puzzling numbers.
  ASSERT_EQ(gk::WInfoWindow(gk::WindowWidth), 200);
  ASSERT_EQ(gk::WInfoWindow(gk::WindowHeight), 100);
  gk::IGrUnits(0.0f, 0.0f, 10.0f, 5.0f);
  // A click near the top right arrives in those units; the release only once enabled.
  drv::mouse_at_pixel(gk::MouseButDown, gk::MainWindow, gk::RightButton, 160, 20);
  drv::mouse_at_pixel(gk::MouseButUp, gk::MainWindow, gk::RightButton, 160, 20);
  gk::WMessageEnable(gk::MouseMove, 1);
  drv::mouse_at_pixel(gk::MouseMove, gk::MainWindow, 0, 50, 50);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::MouseButDown);
  EXPECT_EQ(m.value1, gk::RightButton);
  // Pixel 160 of 200 across 10 units is 8. Pixels count down from the top and units up from the
  // bottom, so row 20 is 80 of 100 from below, and 0.8 times 5 units is 4.
  EXPECT_NEAR(m.gx, 8.0f, 1e-5);
  EXPECT_NEAR(m.gy, 4.0f, 1e-5);
  ASSERT_EQ(next_message(m), gk::MouseMove);
  // Pixel 50 is a quarter of the width, 2.5 of 10 units, and half of the height, 2.5 of 5 units.
  EXPECT_NEAR(m.gx, 2.5f, 1e-5);
  EXPECT_NEAR(m.gy, 2.5f, 1e-5);
  EXPECT_EQ(next_message(m), 0);
}

TEST_F(GuiCore, ProgramEndingThroughExitWithWindowsOpenEndsNormally) {
  // The block runs in a child process, so std::exit ends that process and not the test run. Exit
  // also runs the static destructors while the windows are still open, and a crash there would
  // spoil the expected code 0.
  EXPECT_EXIT(
      {
        open_main();
        int child = 0;
        gk::WindowOpenChild(child, 0, -1, -1, 100, 100, "Info Window");
        gk::WEditFile("", 0);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(GuiCore, OperatingSystemIsLinuxWithSlash) {
  EXPECT_EQ(gk::InfoOpSystemName(), "LINU");
  EXPECT_EQ(gk::InfoOpSystemSeparator(), '/');
}

TEST_F(GuiCore, ScreenHasASizeUnderTheOffscreenPlatform) {
  // The size depends on the platform plugin, so the test asks for no particular value.
  EXPECT_GT(gk::WInfoScreen(gk::ScreenWidth), 0);
  EXPECT_GT(gk::WInfoScreen(gk::ScreenHeight), 0);
}

// The numbered cursor shapes: the cross-hair and the hand are shown over the
// program's windows, the busy cursor while it works, and the arrow (1, 0 or
// an unknown number) gives the windows back their own cursors.
TEST_F(GuiCore, CursorShapesByTheirNumbers) {
  open_main();
  struct Case {
    int shape;
    std::optional<Qt::CursorShape> shown;  // none: no override, the windows' own
  };
  // The order matters. Cross, hand and busy follow one another without a reset, so the arrow after
  // them must remove everything at once; 0 and 99 each come after a shape, so they have an
  // override to take off.
  const Case cases[] = {{gk::CursorCross, Qt::CrossCursor}, {gk::CursorHand, Qt::PointingHandCursor},
                        {gk::CursorBusy, Qt::WaitCursor},   {gk::CursorArrow, std::nullopt},
                        {gk::CursorHand, Qt::PointingHandCursor}, {0, std::nullopt},
                        {gk::CursorCross, Qt::CrossCursor}, {99, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    gk::WCursorShape(c.shape);
    // Qt keeps override cursors on a stack and returns null when it is empty, so null here means
    // that the windows show their own cursors.
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (c.shown) {
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->shape(), *c.shown);
      // If the repeat pushed a second override, a single restore would uncover the first, and the
      // next case that expects none would fail.
      gk::WCursorShape(c.shape);  // again: still one override to take off
    } else {
      EXPECT_EQ(shown, nullptr);
    }
  }
  gk::WCursorShape(gk::CursorCross);
  gk::WCursorShape(gk::CursorArrow);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a repeated shape leaves no override behind";
}
