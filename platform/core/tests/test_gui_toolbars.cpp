// Menus and toolbars at run time: toolbars loaded, swapped and emptied by
// resource number in their slots, buttons hidden without gaps, the menu bar
// removed and put back, pop-up menus of the resources answering a command,
// child windows with bars of their own, windows kept on top.
#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiToolbars = Kit_Test;

namespace {

// Hidden buttons are dropped and the toolbar's order is kept. A shown separator stays in the list
// as command 0, so the main toolbar reads {40001, 0, 40010}.
std::vector<int> commands_of(const std::vector<drv::Button_State>& buttons) {
  std::vector<int> commands;
  for (const auto& b : buttons)
    if (b.shown) commands.push_back(b.command);
  return commands;
}

}  // namespace

// One window goes through all the rows, so their order matters: each row expects what the earlier
// ones left in the slot it does not touch. Emptying slot 4, for example, must still find 40001,
// 40020, 40021 in slot 1.
TEST_F(GuiToolbars, ToolbarsSwappedByNumberLeaveTheButtonsTheDriverReads) {
  open_main();
  struct Case {
    const char* what;
    int toolbar;
    int slot;
    std::vector<int> first;   // shown buttons of slot 1, separators as 0
    std::vector<int> second;  // shown buttons of slot 4
  };
  const Case cases[] = {
      {"at start", -1, 0, {40001, 0, 40010}, {}},
      {"main toolbar swapped", 30102, 1, {40001, 40020, 40021}, {}},
      {"second slot filled", 30103, 4, {40001, 40020, 40021}, {40030, 0, 40031}},
      {"second slot swapped", 30102, 4, {40001, 40020, 40021}, {40001, 40020, 40021}},
      {"second slot emptied", 0, 4, {40001, 40020, 40021}, {}},
      {"main toolbar back", 30101, 1, {40001, 0, 40010}, {}},
  };
  for (const auto& c : cases) {
    // The first row's -1 makes no call and reads the toolbar the window opened with. Toolbar 0
    // does go through, since it is the number that empties a slot.
    if (c.toolbar >= 0) gk::WMenuToolbar(c.toolbar, c.slot);
    // InfoError(1) hands back the last error and resets it to ErrNone, so an error raised in one
    // row is not reported again in the next.
    EXPECT_EQ(gk::InfoError(1), gk::ErrNone) << c.what;
    EXPECT_EQ(commands_of(drv::toolbar_buttons(gk::MainWindow, 1)), c.first) << c.what;
    EXPECT_EQ(commands_of(drv::toolbar_buttons(gk::MainWindow, 4)), c.second) << c.what;
  }
  // The menu's own commands outlive the swaps; a removed toolbar's commands are gone.
  EXPECT_EQ(drv::menu_text(40005), "Sequential");
  gk::Win_Message m;
  drv::select_menu(40010);
  ASSERT_EQ(next_message(m), gk::MenuSelect);
  EXPECT_EQ(m.value1, 40010);
  // With the list emptied first, the single failure counted below can only come from choosing
  // 40030.
  drv::clear_failures();
  drv::select_menu(40030);
  EXPECT_EQ(drv::failures().size(), 1u) << "40030 went with its toolbar";
  drv::clear_failures();
  gk::WMenuToolbar(39999, 1);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
}

TEST_F(GuiToolbars, ButtonStatesAreReadAndHiddenButtonsLeaveNoGap) {
  open_main();
  gk::WMenuToolbar(30102, 1);
  // Both positions are taken while every button is shown. They are the reference for the two
  // checks at the end: 40020 must move to first_left while 40001 is hidden and return to
  // second_left afterwards.
  const int first_left = drv::toolbar_button_left(gk::MainWindow, 1, 40001);
  const int second_left = drv::toolbar_button_left(gk::MainWindow, 1, 40020);
  ASSERT_GT(second_left, first_left);
  gk::WMenuSetState(40020, gk::ItemEnabled, 0);
  gk::WMenuSetState(40021, gk::ItemChecked, 1);
  gk::WMenuSetState(40001, gk::ItemShown, 0);
  auto buttons = drv::toolbar_buttons(gk::MainWindow, 1);
  // The driver lists a hidden button too, with shown false, so the count stays at three and the
  // indexes below still match 40001, 40020 and 40021.
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_FALSE(buttons[0].shown);
  EXPECT_TRUE(buttons[1].shown && !buttons[1].enabled);
  EXPECT_TRUE(buttons[2].shown && buttons[2].enabled && buttons[2].checked);
  EXPECT_EQ(gk::WMenuGetState(40001, gk::ItemShown), 0);
  // The hidden button takes no room: the next one moves into its place.
  EXPECT_EQ(drv::toolbar_button_left(gk::MainWindow, 1, 40020), first_left);
  gk::WMenuSetState(40001, gk::ItemShown, 1);
  EXPECT_EQ(drv::toolbar_button_left(gk::MainWindow, 1, 40020), second_left);
}

TEST_F(GuiToolbars, DeletedMenuItemLeavesItsMenuAndToolbar) {
  open_main();
  // The insertion looks for a menu among the places that show 40001 and puts the new item right
  // after it there. The toolbar showing 40001 gets no button for 40050.
  gk::WMenuItemInsert(40001, 40050, "Recent file");
  EXPECT_EQ(drv::popup_commands(40001), (std::vector<int>{40001, 40050, 0, 40004}));
  for (int command : {40050, 40001}) {
    gk::WMenuItemDelete(command);
    EXPECT_EQ(gk::InfoError(1), gk::ErrNone) << command;
  }
  // A popup is looked up by a command it holds. With 40001 deleted, the same popup has to be asked
  // for through 40004, and its separator is now the first entry.
  EXPECT_EQ(drv::popup_commands(40004), (std::vector<int>{0, 40004}));
  EXPECT_EQ(commands_of(drv::toolbar_buttons(gk::MainWindow, 1)), (std::vector<int>{0, 40010}));
  // The first deletion took the command itself away, so deleting it a second time finds nothing
  // and reports ErrNoSuchItem.
  gk::WMenuItemDelete(40001);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
}

TEST_F(GuiToolbars, MenuIsRemovedAndRestored) {
  open_main();
  EXPECT_EQ(drv::menu_titles(gk::MainWindow), (std::vector<std::string>{"File", "Mode"}));
  gk::WindowMenu(0);
  EXPECT_TRUE(drv::menu_titles(gk::MainWindow).empty());
  EXPECT_EQ(drv::toolbar_buttons(gk::MainWindow, 1).front().command, 40001) << "the toolbar keeps its button";
  // The command is still reachable through its toolbar button, so choosing it sends MenuSelect
  // although no menu bar is there.
  drv::select_menu(40001);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::MenuSelect);
  EXPECT_EQ(m.value1, 40001);
  gk::WindowMenu(30002);
  EXPECT_EQ(drv::menu_titles(gk::MainWindow), (std::vector<std::string>{"View"}));
  gk::WindowMenu(30001);
  EXPECT_EQ(drv::menu_titles(gk::MainWindow), (std::vector<std::string>{"File", "Mode"}));
  EXPECT_EQ(drv::menu_state(40006, gk::ItemChecked), 1) << "restored as the resources give it";
}

TEST_F(GuiToolbars, PopupMenuOfTheResourcesAnswersItsCommand) {
  open_main();
  struct Case {
    int answer;
    int want_kind;
  };
  // Answer 40041 chooses that entry and must send MenuSelect. Answer 0 closes the pop-up without a
  // choice, and the kind 0 expected then means that no message is waiting.
  for (const Case& c : {Case{40041, gk::MenuSelect}, Case{0, 0}}) {
    drv::answer_popup(c.answer);
    gk::WMenuFloating(30002);
    gk::Win_Message m;
    ASSERT_EQ(next_message(m), c.want_kind) << c.answer;
    if (c.want_kind) {
      EXPECT_EQ(m.value1, 40041);
    }
  }
  // The pop-up closed without a choice is recorded as well, hence two prompts for two openings.
  ASSERT_EQ(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[0].kind, drv::PromptPopupMenu);
  EXPECT_EQ(drv::prompts()[0].dialog, 30002);
  EXPECT_EQ(drv::prompts()[0].numbers, (std::vector<int>{40040, 0, 40041}));
  gk::WMenuFloating(39999);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
}

TEST_F(GuiToolbars, PopupEntriesShowTheStatesTheProgramGaveTheirCommands) {
  open_main();
  // 40040 and 40041 are only in the pop-up resource: their states wait for
  // the pop-up; a command in no menu at all is refused.
  gk::WMenuSetState(40040, gk::ItemChecked, 1);
  gk::WMenuSetState(40041, gk::ItemEnabled, 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  // No window shows 40040 yet, so the value comes from the state kept for the pop-up. A state the
  // program has not set falls back to the resource, as the check mark of 40041 does below.
  EXPECT_EQ(gk::WMenuGetState(40040, gk::ItemChecked), 1);
  EXPECT_EQ(gk::WMenuGetState(40041, gk::ItemEnabled), 0);
  EXPECT_EQ(gk::WMenuGetState(40041, gk::ItemChecked), 0) << "as the resource gives it";
  gk::WMenuSetState(39998, gk::ItemEnabled, 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
  struct Case {
    const char* what;
    int enable_40041;  // -1 leaves it
    int want_kind;
    // Entry 40040 is enabled, checked and shown: 1 + 2 + 4 = 7. The separator gives 0. Entry 40041
    // gives 4 while grayed and 1 + 4 = 5 once enabled.
    std::vector<int> states;  // enabled 1 + checked 2 + shown 4, per entry
  };
  const Case cases[] = {
      {"grayed entry cannot be chosen", -1, 0, {7, 0, 4}},
      {"enabled again", 1, gk::MenuSelect, {7, 0, 5}},
  };
  // The first row relies on 40041 having been disabled above. Both rows give the same answer, so
  // only the entry's state decides whether a message arrives.
  for (const Case& c : cases) {
    if (c.enable_40041 >= 0) gk::WMenuSetState(40041, gk::ItemEnabled, c.enable_40041);
    drv::answer_popup(40041);
    gk::WMenuFloating(30002);
    gk::Win_Message m;
    EXPECT_EQ(next_message(m), c.want_kind) << c.what;
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().item_states, c.states) << c.what;
  }
  // A command the window's menu shows: the pop-up follows the menu's item.
  gk::WindowMenu(30002);
  // With the menu in the window the command has an item there, and the call changes both that item
  // and the state kept for pop-ups. Entry 40040 loses its check: 7 - 2 = 5.
  gk::WMenuSetState(40040, gk::ItemChecked, 0);
  drv::answer_popup(0);
  gk::WMenuFloating(30002);
  EXPECT_EQ(drv::prompts().back().item_states, (std::vector<int>{5, 0, 5}));
}

TEST_F(GuiToolbars, ChildWindowHasItsOwnMenuToolbarAndStatusBar) {
  open_main();
  int child = 0;
  gk::WindowOpenChild(child, gk::StatusBar, -1, -1, 300, 200, "Graphics in 2D", 30002, 30103);
  ASSERT_GT(child, 0);
  EXPECT_EQ(drv::menu_titles(child), (std::vector<std::string>{"View"}));
  EXPECT_EQ(commands_of(drv::toolbar_buttons(child, 1)), (std::vector<int>{40030, 0, 40031}));
  // The status bar calls take no handle and act on the current window, which the child became on
  // opening. The first part is at least 100 pixels wide, the second stretches over the rest, and
  // parts are counted from 1.
  gk::WindowStatusBarParts({100, -1});
  gk::WindowOutStatusBar(2, "frame 3");
  EXPECT_EQ(drv::status_text(2, child), "frame 3");
  // Showing and sizing the child's canvas can queue Expose and Resize messages, which would
  // otherwise be read before the MenuSelect expected below.
  drain_messages();
  drv::select_menu(40031);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::MenuSelect);
  EXPECT_EQ(m.win, child) << "the command says its window";
  gk::WindowCloseChild(child);
  drv::clear_failures();
  drv::select_menu(40031);
  EXPECT_EQ(drv::failures().size(), 1u) << "its commands went with it";
  drv::clear_failures();
}

TEST_F(GuiToolbars, WindowStylesAreReadBack) {
  struct Case {
    int flags;
    bool on_top;
  };
  // The second window opens without the flag, which shows that staying on top does not carry over
  // from the window before it.
  for (const Case& c : {Case{gk::StatusBar + gk::AlwaysOnTop, true}, Case{gk::StatusBar, false}}) {
    open_main(c.flags);
    EXPECT_EQ(drv::window_on_top(gk::MainWindow), c.on_top) << c.flags;
  }
}

// Popups with command numbers are greyed, checked and read by number; they
// send nothing themselves, their items do; deleting one takes its entries
// with it, and a menu shown again starts from its resource.
TEST_F(GuiToolbars, NumberedPopupsTakeStatesByTheirNumbers) {
  open_main();
  gk::WindowMenu(30003);
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(drv::menu_state(40060, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40060, gk::ItemChecked), 0);
  gk::WMenuSetState(40060, gk::ItemChecked, 1);
  gk::WMenuSetState(40062, gk::ItemEnabled, 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(drv::menu_state(40060, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40062, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40060, gk::ItemEnabled), 1) << "the other states stay";
  EXPECT_EQ(drv::popup_commands(40061), (std::vector<int>{40061, 40062})) << "the inner popup is an entry by number";
  // The popup was checked above and is still enabled, so the empty queue is due to its being a
  // popup and not to a grayed state.
  drv::select_menu(40060);
  EXPECT_EQ(drv::queued_messages(), 0) << "a popup sends no command";
  drv::select_menu(40061);
  gk::Win_Message m;
  ASSERT_EQ(next_message(m), gk::MenuSelect);
  EXPECT_EQ(m.value1, 40061);
  // Now 40060 and 40062 are both disabled, so finding them enabled after the change of menus shows
  // that the resource's states were taken again.
  gk::WMenuSetState(40060, gk::ItemEnabled, 0);
  EXPECT_EQ(drv::menu_state(40060, gk::ItemEnabled), 0);
  // Another menu and back: the resource's states again.
  gk::WindowMenu(30001);
  gk::WindowMenu(30003);
  EXPECT_EQ(drv::menu_state(40060, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40062, gk::ItemEnabled), 1);
  gk::WMenuItemDelete(40060);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  // An empty list means that no popup holds the command any more. Both 40061 and 40063 must be
  // gone once 40060 is deleted.
  EXPECT_TRUE(drv::popup_commands(40061).empty()) << "its entries went with it";
  EXPECT_TRUE(drv::popup_commands(40063).empty());
  gk::WindowMenu(30001);
  EXPECT_EQ(drv::menu_titles(gk::MainWindow), (std::vector<std::string>{"File", "Mode"}));
}
