// The item-record face of the kit, headless under the test driver: a main
// window built from menu, toolbar and status arrays dispatching to
// `rw_control` by name, the close request and its refusal, item-built
// dialogs answered by the driver, recorded drawing replayed at a new size,
// the rubber band in portions, scrolling text windows, message boxes and
// programs started from an argument vector.
#include <fstream>
#include <iterator>
#include <regex>

#include <QApplication>
#include <QFontMetrics>
#include <QtCore/qnamespace.h>  // key codes

#include "gui_test_support.h"
#include "tlvr_gui_kit_state.h"  // the shape numbers
#include "tlvr_realwin.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace rw = tlvr::realwin;

namespace {

// What the program's command routine was called with, and whether it
// answers that it handled the command (it leaves the kit's exit to the kit).
std::vector<int> commands_seen;

}  // namespace

// Defined outside the unnamed namespace because the kit calls it by name and the linker has to
// find it. The command is recorded before the answer is worked out, so commands that the kit
// performs itself are listed too. Returning false hands the command back to the kit: with IDM_EXIT
// the list gains an entry and the kit still carries out the exit.
bool rw_control(int& command, int& /*window*/, int& /*wparam*/, int& /*lparam*/) {
  commands_seen.push_back(command);
  return !rw::realwin_knows_command(command);
}

namespace {

class GuiItems : public Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    // The list is shared by the whole program and outlives a test. Without this a test would
    // compare its own commands with those of the test that ran before it in the same process.
    commands_seen.clear();
  }
};

// The program's menu: three menus with submenus, accelerators, a separator,
// grey and checked start states.
struct Program_Menu {
  // Submenus are attached to the bar while their arrays are still unset, and the tests find the
  // entries filled in afterwards. The bar therefore goes by these arrays, so a Program_Menu has to
  // stay alive and in place while a window uses it.
  std::array<rw::Menu_Item, 3> bar;
  std::array<rw::Menu_Item, 4> file;
  std::array<rw::Menu_Item, 3> plot;
  std::array<rw::Menu_Item, 1> help;
  Program_Menu() {
    rw::set_menu_item(bar[0], "&File", "File and high-level functions", "", file);
    rw::set_menu_item(bar[1], "&Plot", "Plot on screen", "", plot);
    rw::set_menu_item(bar[2], "&Help", "Help", "", help);
    rw::set_menu_item(file[0], "&Open pattern file", "Open pattern file", "Ctrl+O", {}, 101);
    rw::set_menu_item(file[1], "&Reset", "Reset all the arrays", "", {}, 127);
    rw::set_menu_item(file[2], "", "", "", {}, 0, rw::MF_SEPARATOR);
    rw::set_menu_item(file[3], "E&xit", "Exit the program", "", {}, rw::IDM_EXIT);
    rw::set_menu_item(plot[0], "&Focus", "Change X extrema", "", {}, 201, rw::MF_GRAYED);
    // Starts grey on purpose: the session in the first test presses F5 once while this entry is
    // disabled and once after enabling it, and expects a single 202.
    rw::set_menu_item(plot[1], "&Zoom", "Change X and Y extrema", "F5", {}, 202, rw::MF_GRAYED);
    rw::set_menu_item(plot[2], "&Error bars", "Plot the sigmas", "", {}, 213, rw::MF_CHECKED);
    rw::set_menu_item(help[0], "&About", "About the program", "", {}, 1139);
  }
};

// Ten positions: standard images, two hidden buttons, separators, a resource
// image by name and a loaded bitmap.
struct Program_Toolbar {
  std::array<rw::Toolbar_Item, 10> positions;
  Program_Toolbar() {
    rw::Tool_Bitmap standard, resource, loaded;
    // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be used
    // in a constructor. A test therefore goes on after a failure here, with a toolbar whose images
    // are incomplete.
    EXPECT_TRUE(rw::set_tool_bitmap_item(standard, "", rw::IDB_STD_SMALL_COLOR));
    EXPECT_TRUE(rw::set_tool_bitmap_item(resource, "logo"));
    int bitmap = rw::load_bitmap("LOGO");
    EXPECT_NE(bitmap, 0);
    EXPECT_TRUE(rw::set_tool_bitmap_item(loaded, "", rw::NoStandardList, bitmap));
    rw::set_toolbar_item(positions[0], standard, rw::STD_FILEOPEN, 101, rw::TBSTYLE_BUTTON, rw::TBSTATE_ENABLED, "Open");
    rw::set_toolbar_item(positions[1], standard, rw::STD_FILESAVE, 129, rw::TBSTYLE_BUTTON, rw::TBSTATE_ENABLED, "Save");
    rw::set_toolbar_item(positions[2], {}, 0, 0, rw::TBSTYLE_SEP);
    // This button and the next are hidden yet keep their places, indexes 3 and 4. The tests count
    // on ten slots being reported and on these two being the ones not shown.
    rw::set_toolbar_item(positions[3], resource, 0, 2001, rw::TBSTYLE_BUTTON, rw::TBSTATE_HIDDEN, "Left stop");
    rw::set_toolbar_item(positions[4], resource, 0, 2002, rw::TBSTYLE_BUTTON, rw::TBSTATE_HIDDEN, "Left");
    rw::set_toolbar_item(positions[5], resource, 0, 917, rw::TBSTYLE_BUTTON, rw::TBSTATE_ENABLED, "Run");
    rw::set_toolbar_item(positions[6], loaded, 0, 918, rw::TBSTYLE_BUTTON, rw::TBSTATE_ENABLED, "Sequential");
    rw::set_toolbar_item(positions[7], {}, 0, 0, rw::TBSTYLE_SEP);
    rw::set_toolbar_item(positions[8], resource, 0, 127, rw::TBSTYLE_BUTTON, rw::TBSTATE_ENABLED, "Reset");
    rw::set_toolbar_item(positions[9], standard, rw::STD_DELETE, rw::IDM_EXIT, rw::TBSTYLE_BUTTON, rw::TBSTATE_ENABLED,
                         "Exit");
  }
};

struct Program_Status {
  std::array<rw::Status_Item, 3> fields;
  Program_Status() {
    // The three portions add up to 1: half for the text and a quarter each for time and date. The
    // fields are read back by position counted from 1, so the text is field 1.
    rw::set_status_item(fields[0], rw::STATUS_TEXT, 0.5f, "Ready");
    rw::set_status_item(fields[1], rw::STATUS_TIME, 0.25f);
    rw::set_status_item(fields[2], rw::STATUS_DATE, 0.25f);
  }
};

}  // namespace

TEST_F(GuiItems, MainWindowFromItemArraysCallsTheProgramByName) {
  Program_Menu menu;
  Program_Toolbar toolbar;
  Program_Status status;
  int close_asked = 0;
  // Read by the close routine at the moment of the request. It stays false through the first exit
  // and is turned true by the last step of the session, which lets one routine play both the
  // refusal and the acceptance.
  bool may_close = false;
  // The close routine captures window by reference although the variable is only being initialised
  // here. That works because the routine reads it when a close is requested, after the handle has
  // been assigned; a capture by value would hold an indeterminate number.
  int window = rw::create_main_window("Vantor [test]", menu.bar, status.fields, toolbar.positions, 0.1f, 0.1f, 0.5f,
                                      0.5f, rw::load_icon("vantor_icon"), rw::load_cursor("", rw::IDC_ARROW),
                                      rw::create_brush(rw::rgb(255, 255, 255)), {}, [&](int& w) {
                                        ++close_asked;
                                        EXPECT_EQ(w, window);
                                        return may_close;
                                      });
  ASSERT_TRUE(rw::window_exists(window));
  int core = rw::kit_window(window);
  EXPECT_EQ(drv::window_title(core), "Vantor [test]");
  const int sw = gk::WInfoScreen(gk::ScreenWidth), sh = gk::WInfoScreen(gk::ScreenHeight);
  // The expected frame is computed with the same float product and truncation as the one asked
  // for, so the test holds on any screen size. On a screen 1024 wide, 0.1 gives 102.4 and so 102.
  EXPECT_EQ(drv::window_frame(core), (std::array<int, 4>{static_cast<int>(0.1f * static_cast<float>(sw)),
                                                         static_cast<int>(0.1f * static_cast<float>(sh)),
                                                         static_cast<int>(0.5f * static_cast<float>(sw)),
                                                         static_cast<int>(0.5f * static_cast<float>(sh))}))
      << "portions of the screen, truncated";
  // A handle that names no window yields four zeros rather than an error.
  EXPECT_EQ(drv::window_frame(-1), (std::array<int, 4>{}));
  EXPECT_EQ(drv::menu_titles(core), (std::vector<std::string>{"&File", "&Plot", "&Help"}));

  // Only the entry given a check shows a check box.
  struct State_Case {
    int command;
    int enabled;
    int checked;
    bool box;
  };
  // Only the first element names its type; the loop deduces the list's type from it, and the
  // braces after it are converted. The grey entries 201 and 202 expect enabled 0, and 213 is
  // enabled although its record was given the checked state alone.
  for (const State_Case& c : {State_Case{101, 1, 0, false}, {201, 0, 0, false}, {202, 0, 0, false}, {213, 1, 1, true},
                              {1139, 1, 0, false}}) {
    EXPECT_EQ(drv::menu_state(c.command, gk::ItemEnabled), c.enabled) << c.command;
    EXPECT_EQ(drv::menu_state(c.command, gk::ItemChecked), c.checked) << c.command;
    EXPECT_EQ(drv::menu_shows_check_box(c.command), c.box) << c.command;
  }
  // A toggle keeps its box, empty once unchecked; an entry the program
  // checks later gets one; enabling a plain entry gives it none.
  rw::update_menu_item(menu.plot[2], rw::MF_ENABLED);
  // The new state replaces the old one and is not added to it: 201 was grey, and after being given
  // only the checked state it is expected to be enabled as well.
  rw::update_menu_item(menu.plot[0], rw::MF_CHECKED);
  rw::update_menu_item(menu.file[1], rw::MF_ENABLED);
  for (const State_Case& c : {State_Case{213, 1, 0, true}, {201, 1, 1, true}, {127, 1, 0, false}}) {
    EXPECT_EQ(drv::menu_state(c.command, gk::ItemEnabled), c.enabled) << c.command;
    EXPECT_EQ(drv::menu_state(c.command, gk::ItemChecked), c.checked) << c.command;
    EXPECT_EQ(drv::menu_shows_check_box(c.command), c.box) << c.command;
  }
  // Puts 201 and 213 back to the states Program_Menu gave them before the toolbar and the session
  // are looked at.
  rw::update_menu_item(menu.plot[0], rw::MF_GRAYED);
  rw::update_menu_item(menu.plot[2], rw::MF_CHECKED);
  std::vector<drv::Button_State> buttons = drv::toolbar_buttons(core, gk::ToolbarMain);
  ASSERT_EQ(buttons.size(), 10u);
  // Expected in slot order. Separators occupy a slot and report command 0, and hidden buttons are
  // listed with their commands, which is why the size is ten and not eight.
  const int commands[] = {101, 129, 0, 2001, 2002, 917, 918, 0, 127, rw::IDM_EXIT};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i].command, commands[i]) << "slot " << i + 1;
    EXPECT_EQ(buttons[i].shown, i != 3 && i != 4) << "slot " << i + 1;
  }
  EXPECT_EQ(drv::status_text(1, core), "Ready");
  // The real clock is running here, so only the shape can be checked: an hour padded with a blank,
  // as in " 9:07", and below it month, day and four-digit year. Exact values are compared in the
  // test that fixes the clock.
  EXPECT_TRUE(std::regex_match(drv::status_text(2, core), std::regex("[ 12][0-9]:[0-5][0-9]")))
      << drv::status_text(2, core);
  EXPECT_TRUE(std::regex_match(drv::status_text(3, core), std::regex("[01][0-9]-[0-3][0-9]-[0-9]{4}")))
      << drv::status_text(3, core);

  // The user's session: a menu pick, the accelerator of an entry, the
  // accelerator of a grey entry (nothing) and once it is enabled, a button
  // only the toolbar has, the exit refused, then the close accepted.
  drv::user_step([] { drv::select_menu(101); });
  drv::user_step([core] { drv::key(core, 'O', gk::StateCtrl); });
  drv::user_step([core] { drv::key(core, Qt::Key_F5); });
  // Enabling and pressing happen in one step, so the key is judged by the new state. The same key
  // one step earlier must leave no trace in commands_seen.
  drv::user_step([&menu, core] {
    rw::update_menu_item(menu.plot[1], rw::MF_ENABLED);
    drv::key(core, Qt::Key_F5);
  });
  drv::user_step([] { drv::select_menu(918); });
  drv::user_step([] { drv::select_menu(rw::IDM_EXIT); });
  // Runs after the exit command of the step before has been served. One close request has been
  // counted by then and refused; may_close has to be set before request_close, or the window would
  // stay and the loop would not end.
  drv::user_step([&, core] {
    EXPECT_TRUE(rw::window_exists(window)) << "the refused close leaves the window open";
    EXPECT_EQ(close_asked, 1);
    may_close = true;
    drv::request_close(core);
  });
  rw::realwin_loop();

  // Five entries for the steps played: the menu pick and Ctrl+O both give 101, the grey F5 gives
  // nothing, then 202, 918 and the exit. The final request_close goes to the close routine without
  // passing through rw_control, so it adds no sixth entry but makes close_asked 2.
  EXPECT_EQ(commands_seen, (std::vector<int>{101, 101, 202, 918, rw::IDM_EXIT}));
  EXPECT_EQ(close_asked, 2);
  EXPECT_FALSE(rw::window_exists(window));
  // The update is written into the program's own record as well as into the shown menu.
  EXPECT_EQ(menu.plot[1].state, rw::MF_ENABLED);
}

TEST_F(GuiItems, QueuedCommandsAreServedWithoutWaiting) {
  Program_Menu menu;
  int window = rw::create_main_window("Vantor [test]", menu.bar, {}, {}, 0.1f, 0.1f, 0.5f, 0.5f);
  // Called first with an empty queue, where a version that waits for a message would hang or be
  // recorded as a driver failure. The check on failures further down covers this call too.
  rw::serve_pending_messages();
  EXPECT_TRUE(commands_seen.empty()) << "nothing queued, nothing served, no wait";
  // Picking an entry only queues its command; rw_control runs when messages are served. That is
  // why two messages are counted before the second call and none after it, with the commands
  // arriving in the order they were picked.
  drv::select_menu(101);
  drv::select_menu(1139);
  EXPECT_EQ(drv::queued_messages(), 2);
  rw::serve_pending_messages();
  EXPECT_EQ(commands_seen, (std::vector<int>{101, 1139}));
  EXPECT_EQ(drv::queued_messages(), 0);
  EXPECT_TRUE(drv::failures().empty()) << "serving never waits on an empty queue";
  drv::select_menu(rw::IDM_EXIT);
  // rw_control answers false for the exit, so the kit closes the window itself. No close routine
  // was given to this window, hence nothing can refuse.
  rw::serve_pending_messages();
  EXPECT_FALSE(rw::window_exists(window)) << "the kit's own exit is performed as in the loop";
}

TEST_F(GuiItems, ToolbarItemsAreSwappedWithTheirStatesAndBitmapSourcesAreExclusive) {
  Program_Toolbar toolbar;
  std::array<rw::Toolbar_Item, 2> other;
  rw::Tool_Bitmap standard;
  ASSERT_TRUE(rw::set_tool_bitmap_item(standard, "", rw::IDB_STD_SMALL_COLOR));
  rw::set_toolbar_item(other[0], standard, rw::STD_FILEOPEN, 101);
  rw::set_toolbar_item(other[1], standard, rw::STD_DELETE, rw::IDM_EXIT);
  int window = rw::create_main_window("Bars", {}, {}, toolbar.positions, 0.0f, 0.0f, 0.5f, 0.5f);
  int core = rw::kit_window(window);
  // Changed while this toolbar is on show, before the swap. Slot 3 must still be visible after the
  // other toolbar has come and gone, which shows that the state lives in the record and not only
  // in the window.
  rw::update_toolbar_item(toolbar.positions[3], rw::TBSTATE_ENABLED);
  rw::set_toolbar(other);
  EXPECT_EQ(drv::toolbar_buttons(core, gk::ToolbarMain).size(), 2u);
  rw::set_toolbar(toolbar.positions);
  std::vector<drv::Button_State> buttons = drv::toolbar_buttons(core, gk::ToolbarMain);
  ASSERT_EQ(buttons.size(), 10u);
  EXPECT_TRUE(buttons[3].shown) << "a swapped-in toolbar keeps the states its items hold";
  EXPECT_FALSE(buttons[4].shown);

  rw::Tool_Bitmap record;
  struct Case {
    const char* what;
    const char* resource;
    int standard;
    int bitmap;
    bool ok;
  };
  // Exactly one source has to be given. A resource name of "" and a bitmap of 0 mean none, but a
  // standard list of 0 is a real list, so only NoStandardList leaves that source out. The row
  // "two" fails for this reason: "logo" together with list 0 makes two sources.
  for (const Case& c : {Case{"none", "", rw::NoStandardList, 0, false}, Case{"two", "logo", 0, 0, false},
                        Case{"three", "logo", 0, 3, false}, Case{"a bitmap", "", rw::NoStandardList, 3, true}})
    EXPECT_EQ(rw::set_tool_bitmap_item(record, c.resource, c.standard, c.bitmap), c.ok) << c.what;
  EXPECT_EQ(rw::load_bitmap("no_such_image"), 0);
  gk::InfoError(1);
}

// Two runs of radio buttons are two groups for the kit's queries too: asking
// which button of the second run is on names the second run's, not the first's.
TEST_F(GuiItems, ItemBuiltRadioRunsAreSeparateGroups) {
  // Fields are numbered from 1 in record order, so items[1] is field 2. The static text at
  // items[3] separates fields 2 and 3 from fields 5 and 6, and that break is what makes two groups
  // of the radio buttons.
  std::array<rw::Dialog_t, 6> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_OK, .x = 10, .y = 80, .width = 40, .height = 14});
  rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = "2theta", .value = 0, .x = 10, .y = 5, .width = 60, .height = 10});
  rw::set_dialog_item(items[2], {.kind = rw::DI_RADIO, .label = "1/d", .value = 1, .x = 10, .y = 18, .width = 60, .height = 10});
  rw::set_dialog_item(items[3], {.kind = rw::DI_STATIC, .label = "Search", .x = 10, .y = 31, .width = 60, .height = 10});
  rw::set_dialog_item(items[4], {.kind = rw::DI_RADIO, .label = "k = 0", .value = 1, .x = 10, .y = 44, .width = 60, .height = 10});
  rw::set_dialog_item(items[5], {.kind = rw::DI_RADIO, .label = "k free", .value = 0, .x = 10, .y = 57, .width = 60, .height = 10});
  int first = -1, second = -1, after_click = -1;
  // Registered before dialog_box because that call does not return until the dialog is answered.
  // The queries sit in the responder since the fields exist only while the dialog is open.
  drv::answer("Radio runs", [&](const drv::Prompt_Info& p) {
    gk::WDialogSelect(p.dialog);
    // Any button of a group can be asked about, and the answer is the field number of the one that
    // is on. Field 2 is off and field 3 is on, so asking about 2 gives 3; asking about 5 gives 5.
    gk::WDialogGetRadioButton(2, first);
    gk::WDialogGetRadioButton(5, second);
    drv::click_check(p.dialog, 6);
    // The query takes no dialog argument and works on the selected one, so the dialog is selected
    // again after the click instead of relying on the click to leave the selection alone.
    gk::WDialogSelect(p.dialog);
    gk::WDialogGetRadioButton(2, after_click);
    return drv::Prompt_Reply{rw::IDOK};
  });
  EXPECT_EQ(rw::dialog_box(items, "Radio runs", 0, 0.3f, 0.3f, 100, 100), rw::IDOK);
  EXPECT_EQ(first, 3) << "the first run's button that is on";
  EXPECT_EQ(second, 5) << "the second run's, not the first's";
  EXPECT_EQ(after_click, 3) << "a click in the second run leaves the first";
  // The states are copied back into the records on closing. Field 6 was clicked, so items[5]
  // becomes 1 and its neighbour items[4] drops to 0, while items[2] in the other run stays 1.
  EXPECT_EQ(items[2].value, 1);
  EXPECT_EQ(items[4].value, 0);
  EXPECT_EQ(items[5].value, 1);
}

TEST_F(GuiItems, ItemBuiltDialogReturnsWhatTheUserLeftInIt) {
  // The names serve as indexes into items and must stay in step with the array size of 15. The
  // driver counts fields from 1, so the index is raised by one through the field helper below.
  enum { Ok, Cancel, Yes, No, Group, Push, Radio1, Radio2, Check, Text, Integer, Real, List, Static, Scroll };
  std::array<rw::Dialog_t, 15> items;
  int pushed = 0, real_changes = 0;
  float real_seen = 0.0f;
  rw::set_dialog_item(items[Ok], {.kind = rw::DI_OK, .x = 10, .y = 120, .width = 40, .height = 14});
  rw::set_dialog_item(items[Cancel], {.kind = rw::DI_CANCEL, .x = 60, .y = 120, .width = 40, .height = 14});
  rw::set_dialog_item(items[Yes], {.kind = rw::DI_YES, .x = 110, .y = 120, .width = 40, .height = 14});
  rw::set_dialog_item(items[No], {.kind = rw::DI_NO, .x = 150, .y = 120, .width = 40, .height = 14});
  rw::set_dialog_item(items[Group], {.kind = rw::DI_GROUP, .label = "Scale", .x = 5, .y = 5, .width = 90, .height = 40});
  rw::set_dialog_item(items[Push], {.kind = rw::DI_PUSH, .label = "Apply", .x = 110, .y = 100, .width = 40, .height = 14,
                                    .change = [&](int, rw::Dialog_t&) { ++pushed; }});
  rw::set_dialog_item(items[Radio1], {.kind = rw::DI_RADIO, .label = "Linear", .value = 1, .x = 10, .y = 15, .width = 70, .height = 10});
  rw::set_dialog_item(items[Radio2], {.kind = rw::DI_RADIO, .label = "Log", .value = 0, .x = 10, .y = 28, .width = 70, .height = 10});
  rw::set_dialog_item(items[Check], {.kind = rw::DI_CHECK, .label = "Error bars", .value = 0, .x = 100, .y = 10, .width = 80, .height = 10});
  rw::set_dialog_item(items[Text], {.kind = rw::DI_EDIT, .text = "title", .x = 100, .y = 25, .width = 80, .height = 12});
  rw::set_dialog_item(items[Integer], {.kind = rw::DI_EDIT, .style = rw::DS_INTEGER, .value = 5, .x = 100, .y = 40,
                                       .width = 40, .height = 12, .min = 0, .max = 100});
  // The format is a Fortran edit descriptor: four characters with two decimals, so 0.5 is shown as
  // "0.50". The change routine notes the item's value at the time of the call, which lets the test
  // tell a call made before the update from one made after it.
  rw::set_dialog_item(items[Real], {.kind = rw::DI_EDIT, .style = rw::DS_REAL, .real = 0.5f, .x = 100, .y = 55,
                                    .width = 40, .height = 12, .format = "(F4.2)",
                                    .change = [&](int, rw::Dialog_t& item) {
                                      ++real_changes;
                                      real_seen = item.real;
                                    }});
  rw::set_dialog_item(items[List], {.kind = rw::DI_LIST, .value = 1, .x = 10, .y = 50, .width = 80, .height = 40,
                                    .entries = {"2theta", "Q", "d", "sin(theta)/lambda"}});
  rw::set_dialog_item(items[Static], {.kind = rw::DI_STATIC, .label = "Frame width", .x = 10, .y = 95, .width = 80, .height = 10});
  rw::set_dialog_item(items[Scroll], {.kind = rw::DI_HSCROLL, .value = 3, .x = 100, .y = 75, .width = 80, .height = 10,
                                      .min = 0, .max = 10, .step = 1});

  auto field = [&](int item) { return item + 1; };
  drv::answer("Plot options", [&](const drv::Prompt_Info& p) {
    int d = p.dialog;
    EXPECT_EQ(drv::field_text(d, field(Real)), "0.50") << "the real is written with its format";
    EXPECT_EQ(drv::field_text(d, field(Text)), "title");
    gk::Rgba_Image image;
    EXPECT_TRUE(rendered(drv::render_dialog_png, d, "items dialog.png", image));
    // The expected size is worked out from the font in use, so the test does not depend on the
    // fonts installed. With an average character 7 pixels wide, 200 units need (1400 + 2) / 4 =
    // 350 pixels; with lines of 16 pixels, 150 units need (2400 + 4) / 8 = 300. The added 2 and 4
    // round to the nearest pixel.
    const QFontMetrics metrics(QApplication::font());
    EXPECT_GE(image.width, (200 * metrics.averageCharWidth() + 2) / 4) << "200 dialog units of a quarter character";
    EXPECT_GE(image.height, (150 * metrics.height() + 4) / 8) << "150 dialog units of at least an eighth of a line";
    drv::type_into(d, field(Text), "new title");
    drv::type_into(d, field(Integer), "42");
    drv::type_into(d, field(Real), "0.25");
    // Only Radio2 is clicked. Radio1 is expected to be 0 afterwards, so the group has to switch
    // its other button off by itself.
    drv::click_check(d, field(Radio2));
    drv::click_check(d, field(Check));
    drv::choose_entry(d, field(List), 3);
    // Moves within the scroll bar's range of 0 to 10. List entries are counted from 1, so choosing
    // 3 in the line above stands for "d".
    drv::move_trackbar(d, field(Scroll), 7);
    // A push button runs its change routine and leaves the dialog open; the reply below is what
    // ends it, and the test can then read the values left in the records.
    drv::push_button(d, field(Push));
    return drv::Prompt_Reply{rw::IDOK};
  });
  EXPECT_EQ(rw::dialog_box(items, "Plot options", 0, 0.3f, 0.3f, 200, 150), rw::IDOK);
  EXPECT_EQ(items[Text].text, "new title");
  EXPECT_EQ(items[Integer].value, 42);
  EXPECT_FLOAT_EQ(items[Real].real, 0.25f);
  EXPECT_EQ(items[Radio1].value, 0);
  EXPECT_EQ(items[Radio2].value, 1);
  EXPECT_EQ(items[Check].value, 1);
  EXPECT_EQ(items[List].value, 3);
  EXPECT_EQ(items[Scroll].value, 7);
  EXPECT_EQ(pushed, 1);
  // Only a lower bound, as the routine may be called for intermediate texts while the number is
  // being typed. The last value it saw is compared instead.
  EXPECT_GE(real_changes, 1);
  EXPECT_FLOAT_EQ(real_seen, 0.25f) << "the change routine sees the new value";

  // Each closing button returns its code, whether the driver presses it or answers with it.
  struct Case {
    int item;
    int code;
  };
  for (const Case& c : {Case{Cancel, rw::IDCANCEL}, Case{Yes, rw::IDYES}, Case{No, rw::IDNO}}) {
    drv::answer("Plot options", [&](const drv::Prompt_Info& p) {
      // The button has closed the dialog by the time the responder returns IDOK, so the code that
      // comes back from dialog_box must be the button's. The same records are used again for each
      // round, which requires that closing releases them.
      drv::push_button(p.dialog, field(c.item));
      return drv::Prompt_Reply{rw::IDOK};
    });
    EXPECT_EQ(rw::dialog_box(items, "Plot options", 0, 0.3f, 0.3f, 200, 150), c.code);
  }
  EXPECT_EQ(items[Ok].kit_dialog, 0) << "a closed dialog leaves the records";
}

// Dialogs of records as programs write them, each shown whole at its font:
// every item inside the dialog, none over another, every text in its item,
// and each group frame around the items placed in it.
TEST_F(GuiItems, ItemBuiltDialogsShowEveryItemWhole) {
  using Items = std::vector<rw::Dialog_t>;
  // Passes the values through set_dialog_item, as the other tests do, and returns the finished
  // record, so that records can be listed in place inside the cases.
  auto item = [](rw::Dialog_t values) {
    rw::Dialog_t made;
    rw::set_dialog_item(made, std::move(values));
    return made;
  };
  auto radio_column = [&](int x, int width) {
    Items rows;
    for (const char* label : {"2theta/tof/Energy", "Q (1/A)", "d (A)", "SinTheta/l (1/A)", "s=1/d (1/A)"})
      rows.push_back(item({.kind = rw::DI_RADIO, .label = label, .x = x, .y = 10 + 11 * static_cast<int>(rows.size() + 1),
                           .width = width}));
    return rows;
  };
  struct Case {
    std::string name;
    Items items;
    // A zero leaves the width, height or font to the kit; only the cases that need a tight dialog
    // or a large font fill these in.
    int width = 0, height = 0, font = 0;
    std::vector<std::size_t> framed{};  // the items the first record, a group frame, holds
  };
  std::vector<Case> cases;
  cases.push_back({"every item at the kit's place and size",
                   {item({.kind = rw::DI_STATIC, .label = "Enter the wavelength of the pattern (A):"}),
                    item({.kind = rw::DI_RADIO, .label = "Constant wavelength data"}),
                    item({.kind = rw::DI_CHECK, .label = "Same value for every pattern"}),
                    item({.kind = rw::DI_EDIT, .style = rw::DS_REAL, .real = 1.54056f, .format = "(F10.5)"}),
                    item({.kind = rw::DI_EDIT, .style = rw::DS_INTEGER, .value = 20000}),
                    item({.kind = rw::DI_EDIT, .text = "pattern.xy"}),
                    item({.kind = rw::DI_LIST, .value = 1, .entries = {"2theta", "Q", "d"}}),
                    item({.kind = rw::DI_PUSH, .label = "Load IRF file"}), item({.kind = rw::DI_OK}),
                    item({.kind = rw::DI_CANCEL})}});
  {
    // The dialog is asked to be 150 units wide while the second frame ends at 105 + 90 = 195, so
    // it can show the items whole only by becoming wider than requested.
    Case c{"two framed columns of radio buttons in a dialog too narrow for them", {}, 150};
    c.items.push_back(item({.kind = rw::DI_GROUP, .label = "Initial space:", .x = 5, .y = 10, .width = 90}));
    for (auto& r : radio_column(10, 80)) c.items.push_back(r);
    c.items.push_back(item({.kind = rw::DI_GROUP, .label = "Final space:", .x = 105, .y = 10, .width = 90}));
    for (auto& r : radio_column(110, 80)) c.items.push_back(r);
    c.items.push_back(item({.kind = rw::DI_OK, .x = 30, .y = 87}));
    c.items.push_back(item({.kind = rw::DI_CANCEL, .x = 130, .y = 87}));
    // Indexes of the first column. Containment is measured against item 0 only, so the buttons of
    // the second frame, item 6, are covered by the check for layout faults and not by this list.
    c.framed = {1, 2, 3, 4, 5};
    cases.push_back(std::move(c));
  }
  {
    Case c{"a frame whose height is too small for the rows that begin in it", {}, 0, 0};
    // The frame reaches from 5 to 25. The first check box ends at 22 and fits, but the second
    // begins at 23 and ends at 33, so the frame has to be extended to hold a row that starts
    // inside it.
    c.items.push_back(item({.kind = rw::DI_GROUP, .label = "Peak shape", .x = 5, .y = 5, .width = 120, .height = 20}));
    c.items.push_back(item({.kind = rw::DI_CHECK, .label = "Pseudo-Voigt", .x = 10, .y = 12, .width = 100, .height = 10}));
    c.items.push_back(item({.kind = rw::DI_CHECK, .label = "Kalpha doublet", .x = 10, .y = 23, .width = 100, .height = 10}));
    c.items.push_back(item({.kind = rw::DI_OK, .x = 10, .y = 60}));
    c.framed = {1, 2};
    cases.push_back(std::move(c));
  }
  // The buttons are 30 units wide and set 60 or 50 apart, leaving room to widen them for their
  // texts without running into the next one.
  cases.push_back({"buttons narrower than their texts, in a dialog of a large font",
                   {item({.kind = rw::DI_OK, .label = "OK", .x = 10, .y = 10, .width = 30, .height = 10}),
                    item({.kind = rw::DI_PUSH, .label = "Add peak(s)", .x = 60, .y = 10, .width = 30, .height = 10}),
                    item({.kind = rw::DI_PUSH, .label = "Load IRF file", .x = 120, .y = 10, .width = 30, .height = 10})},
                   100, 30, rw::select_font("Times New Roman", 16)});

  for (Case& c : cases) {
    std::vector<std::string> faults;
    std::vector<std::array<int, 4>> rects;
    // Faults and rectangles are collected while the dialog is open and judged after it has closed,
    // since the layout can no longer be asked for then. Both lists are declared inside the loop
    // and start empty for each case.
    drv::answer("Layout", [&](const drv::Prompt_Info& p) {
      faults = drv::layout_faults(p.dialog);
      for (std::size_t i = 0; i < c.items.size(); ++i) rects.push_back(drv::field_rect(p.dialog, static_cast<int>(i) + 1));
      return drv::Prompt_Reply{rw::IDCANCEL};
    });
    rw::dialog_box(c.items, "Layout", 0, 0.1f, 0.1f, c.width, c.height, c.font);
    std::string shown;
    for (const auto& f : faults) shown += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << c.name << ":" << shown;
    // Must be a fatal check: had the responder not run, rects would be empty and the reads of
    // rects[0] and rects[i] below would go out of range.
    ASSERT_EQ(rects.size(), c.items.size()) << c.name;
    for (std::size_t i : c.framed) {
      const auto& g = rects[0];
      const auto& r = rects[i];
      // A rectangle is left, top, width and height, so the right edge is r[0] + r[2]. The
      // comparisons are strict: an item that touches its frame's border counts as outside.
      EXPECT_TRUE(r[0] > g[0] && r[1] > g[1] && r[0] + r[2] < g[0] + g[2] && r[1] + r[3] < g[1] + g[3])
          << c.name << ": item " << i << " lies inside its frame";
    }
  }
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(GuiItems, EnterPressesTheDefaultButtonAndEscapeCancels) {
  // The keys are pressed while the focus is in the text field, after typing;
  // the responder then answers with a code no key gives, so the code
  // returned is the key's.
  enum { Text, Ok, Cancel, Yes };
  struct Case {
    const char* what;
    int key;
    bool yes_is_default;
    int code;
  };
  for (const Case& c : {Case{"Enter presses OK", drv::KeyEnter, false, rw::IDOK},
                        Case{"the keypad's Enter too", Qt::Key_Enter, false, rw::IDOK},
                        Case{"Escape is Cancel", drv::KeyEscape, false, rw::IDCANCEL},
                        Case{"Enter presses the marked default", drv::KeyEnter, true, rw::IDYES},
                        Case{"Escape is Cancel beside it", drv::KeyEscape, true, rw::IDCANCEL}}) {
    SCOPED_TRACE(c.what);
    // Built afresh for every key, because a round that ends in OK or Yes stores "new" in the text
    // record and would spoil the next check of what was typed.
    std::array<rw::Dialog_t, 4> items;
    rw::set_dialog_item(items[Text], {.kind = rw::DI_EDIT, .text = "old", .x = 10, .y = 10, .width = 80, .height = 12});
    rw::set_dialog_item(items[Ok], {.kind = rw::DI_OK, .x = 10, .y = 30, .width = 40, .height = 14});
    rw::set_dialog_item(items[Cancel], {.kind = rw::DI_CANCEL, .x = 60, .y = 30, .width = 40, .height = 14});
    // Without the style the OK button answers Enter; with it Yes does, although OK comes earlier
    // in the records. Escape is expected to cancel in both arrangements.
    rw::set_dialog_item(items[Yes], {.kind = rw::DI_YES, .style = c.yes_is_default ? rw::DS_DEFAULT : 0, .x = 110,
                                     .y = 30, .width = 40, .height = 14});
    drv::answer("Keys", [&](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, Text + 1, "new");
      drv::dialog_key(p.dialog, c.key);
      return drv::Prompt_Reply{rw::IDNO};
    });
    EXPECT_EQ(rw::dialog_box(items, "Keys", 0, 0.3f, 0.3f, 160, 60), c.code);
    // After a cancel the test leaves the text unchecked; only keys that accept the dialog are
    // required to deliver it.
    if (c.code != rw::IDCANCEL) {
      EXPECT_EQ(items[Text].text, "new") << "what was typed goes with the key";
    }
  }
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(GuiItems, AnOpenDialogShowsItemsTheProgramChanges) {
  std::array<rw::Dialog_t, 3> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_EDIT, .style = rw::DS_REAL, .real = 1.5f, .format = "(F6.3)"});
  rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC, .label = "Waiting"});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK});
  // The last argument makes the call return at once, and what it returns is then the dialog's
  // handle rather than a closing code. The rest of the test works on the open dialog through that
  // handle.
  int dialog = rw::dialog_box(items, "Progress", 0, 0.1f, 0.1f, 0, 0, 0, true);
  EXPECT_TRUE(drv::dialog_shown(dialog)) << "a dialog that returns at once stays open";
  EXPECT_EQ(drv::dialog_title(dialog), "Progress");
  items[0].real = 2.25f;
  items[1].label = "Done";
  // The test writes to the record and then asks for the update; it is this call that carries the
  // value into the open dialog. The real goes through its format again, so 2.25 appears with three
  // decimals as "2.250".
  rw::update_dialog_item_s(items[0]);
  rw::update_dialog_item_s(items[1]);
  EXPECT_EQ(drv::field_text(dialog, 1), "2.250");
  EXPECT_EQ(drv::field_text(dialog, 2), "Done");
  // Field 3 is the OK button. Here no call is waiting for a code, so the press shows its effect
  // only in the dialog going away.
  drv::push_button(dialog, 3);
  EXPECT_FALSE(drv::dialog_shown(dialog));
  EXPECT_EQ(drv::dialog_title(dialog), "") << "no title once it is gone";
}

TEST_F(GuiItems, TheProgramClosesADialogThatReturnedAtOnce) {
  int pressed = 0;
  std::array<rw::Dialog_t, 1> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_PUSH, .label = "Stop", .change = [&](int, rw::Dialog_t&) { ++pressed; }});
  const int dialog = rw::dialog_box(items, "", 0, 0.1f, 0.1f, 0, 0, 0, true);
  drv::push_button(dialog, 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(drv::dialog_shown(dialog)) << "a push button does not close it";
  // The only item is a push button, which does not close the dialog, so the program has to do it.
  // The record's kit_dialog must be 0 afterwards, as after a dialog closed by its own button.
  rw::close_dialog(dialog);
  EXPECT_FALSE(drv::dialog_shown(dialog));
  EXPECT_EQ(items[0].kit_dialog, 0);
  rw::close_dialog(dialog);  // no longer open: nothing happens
}

namespace {

// One drawing in portions: a red diagonal, a blue-filled rectangle with a
// black outline and a green circle.
void draw_scene(rw::Paint& p) {
  rw::new_pen(p, rw::rgb(255, 0, 0), rw::PS_SOLID, 1);
  // A call with a single point only sets where the next line starts. It records nothing, which is
  // why the scene is later read back as four items and not five.
  rw::draw_line(p, 0.1f, 0.1f);
  rw::draw_line(p, 0.1f, 0.1f, 0.9f, 0.9f);
  rw::new_pen(p, rw::rgb(0, 0, 0));
  // With a brush selected the rectangle is recorded as two items, first the fill in the brush's
  // colour and then the outline in the pen's. Exchanging them would let the fill cover the
  // outline.
  rw::select_brush(p, rw::create_brush(rw::rgb(0, 0, 255)));
  rw::draw_rectangle(p, 0.6f, 0.1f, 0.9f, 0.3f);
  // Brush 0 means no fill. Without this line the circle would be filled with the blue still
  // selected for the rectangle.
  rw::select_brush(p, 0);
  rw::new_pen(p, rw::rgb(0, 160, 0), rw::PS_SOLID, 2);
  rw::draw_circle(p, 0.25f, 0.7f, 0.1f);
}

// The scene autopainted in the window at one size, the window then made 400 by 300.
void autopaint_then_resize(int window, int width, int height) {
  int core = rw::kit_window(window);
  // The size has to be set before recording starts and changed only after it ends: the last resize
  // is what causes the replay at 400 by 300. When the first size is also 400 by 300 the picture
  // serves as the reference.
  drv::resize_window(core, width, height);
  rw::Paint ups;
  rw::start_autopaint(window, ups);
  draw_scene(ups);
  rw::end_autopaint(ups);
  drv::resize_window(core, 400, 300);
}

}  // namespace

TEST_F(GuiItems, AutopaintedDrawingIsReplayedAtTheNewSizeInPortions) {
  int paints = 0;
  int window = rw::create_main_window("Plot", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f, 0, 0, 0, [&](rw::Paint& p) {
    ++paints;
    rw::new_font(p, "Sans Serif", 20, true, true);
    rw::write_text(p, "Vantor,", 0.0f, 0.3f, rw::rgb(0, 0, 128), rw::TRANSPARENT_TEXT, rw::TEXT_CENTRE);
    return 0;
  });
  EXPECT_GE(paints, 1) << "the paint routine draws the new window";
  autopaint_then_resize(window, 200, 100);
  int core = rw::kit_window(window);
  drv::user_step([core] { drv::request_close(core); });
  // Read after the autopaint has been recorded, so paints made at creation do not count. If the
  // recording did not replace the paint routine, the resize or the loop could raise the number.
  int paints_before = paints;
  rw::realwin_loop();
  EXPECT_EQ(paints, paints_before) << "a recorded drawing replaces the paint routine";

  // The same drawing made at the final size, and made smaller then replayed.
  window = rw::create_main_window("Plot", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  autopaint_then_resize(window, 400, 300);
  gk::Rgba_Image fresh;
  ASSERT_TRUE(rendered(drv::render_canvas_png, rw::kit_window(window), "fresh.png", fresh));
  EXPECT_EQ(fresh.width, 400);
  EXPECT_EQ(fresh.height, 300);
  window = rw::create_main_window("Plot", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  // The first size is 2 to 1 and the last 4 to 3, so stretching the old pixels would distort the
  // circle and thicken the lines. Only drawing the items again from their portions can give the
  // same bytes as the reference.
  autopaint_then_resize(window, 200, 100);
  gk::Rgba_Image replayed;
  ASSERT_TRUE(rendered(drv::render_canvas_png, rw::kit_window(window), "replayed.png", replayed));
  EXPECT_EQ(replayed.rgba, fresh.rgba) << "the replay equals the drawing made at that size";
  EXPECT_TRUE(colour_near(replayed, 200, 150, {255, 0, 0})) << "the diagonal passes the centre";
  // At 400 by 300 the rectangle runs from 240 to 360 across and from 30 to 90 down. The point 300,
  // 60 is its middle, and 240, 60 in the next check lies on its left edge.
  EXPECT_TRUE(colour_near(replayed, 300, 60, {0, 0, 255}, 0)) << "the rectangle is filled with its brush";
  EXPECT_TRUE(colour_near(replayed, 240, 60, {0, 0, 0})) << "and outlined with the pen";
  EXPECT_TRUE(is_white(pixel(replayed, 100, 210))) << "the circle is not filled without a brush";
  // The centre is at 100, 210 and the radius is 0.1 of 400, so 40 pixels, which puts the top at y
  // = 170 and the left side at x = 60. Measured by the height the radius would be 30 and both
  // checks would miss the ring.
  EXPECT_TRUE(colour_near(replayed, 100, 170, {0, 160, 0}, 2)) << "the circle's radius is a portion of the width";
  EXPECT_TRUE(colour_near(replayed, 60, 210, {0, 160, 0}, 2));
}

TEST_F(GuiItems, TheRecordedDrawingIsReadItemByItemInPortions) {
  int window = rw::create_main_window("Plot", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  autopaint_then_resize(window, 200, 100);
  const std::vector<drv::Drawn_Item> items = drv::drawn_items(rw::kit_window(window));
  // Fatal because the items are then read by index. Items come in drawing order: 0 is the line, 1
  // and 2 the rectangle's fill and outline, 3 the circle.
  ASSERT_EQ(items.size(), 4u) << "a line, a filled rectangle with its outline, a circle";
  EXPECT_EQ(items[0].shape, gk::detail::ShapeLine);
  EXPECT_EQ(items[0].colour, rw::rgb(255, 0, 0));
  ASSERT_EQ(items[0].points.size(), 2u);
  EXPECT_FLOAT_EQ(items[0].points[0][0], 0.1f);
  // The horizontal portion is compared as a float, while the vertical one is given a tolerance of
  // a millionth.
  EXPECT_NEAR(items[0].points[0][1], 0.1f, 1e-6) << "y from the top, as drawn";
  EXPECT_NEAR(items[0].points[1][1], 0.9f, 1e-6);
  EXPECT_EQ(items[1].shape, gk::detail::ShapeRectangle);
  EXPECT_TRUE(items[1].filled);
  EXPECT_EQ(items[1].colour, rw::rgb(0, 0, 255)) << "the fill in the brush's colour";
  EXPECT_FALSE(items[2].filled);
  EXPECT_EQ(items[2].colour, 0) << "then the outline in the pen's";
  EXPECT_EQ(items[3].shape, gk::detail::ShapeEllipse);
  EXPECT_FLOAT_EQ(items[3].line_width, 2.0f);
  // An unknown handle gives an empty list, so a caller can loop over the result without asking
  // first whether the window exists.
  EXPECT_TRUE(drv::drawn_items(-1).empty()) << "no window, no items";
}

TEST_F(GuiItems, RubberBandAndClicksReachTheMouseRoutineInPortions) {
  int window = rw::create_main_window("Plot", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  int core = rw::kit_window(window);
  drv::resize_window(core, 400, 300);
  struct Event {
    int code;
    float left, top, right, bottom;  // portions
    float x, y;
  };
  std::vector<Event> events;
  rw::capture_mouse_events(
      window,
      [&](int& code, rw::Point&, rw::Point& at, int& w, rw::Rect& r, int&) {
        Event e{code, rw::x_pixel_to_portion(w, r.left), rw::y_pixel_to_portion(w, r.top),
                rw::x_pixel_to_portion(w, r.right), rw::y_pixel_to_portion(w, r.bottom), 0.0f, 0.0f};
        rw::point_to_portion(w, at, e.x, e.y);
        events.push_back(e);
        return 0;
      },
      rw::MOUSE_LEFT_CLICK | rw::MOUSE_RIGHT_CLICK | rw::MOUSE_RUBBER_BAND);
  // Looks down column 100 between rows 60 and 189. The band drawn from 300, 200 to 100, 50 has its
  // left edge in that column, and as nothing else is painted in this window, any pixel that is not
  // white belongs to the band.
  auto band_drawn = [core] {
    gk::Rgba_Image image;
    EXPECT_TRUE(rendered(drv::render_canvas_png, core, "band.png", image));
    for (int y = 60; y < 190; ++y)
      if (!is_white(pixel(image, 100, y))) return true;
    return false;
  };
  drv::user_step([core] {
    // The drag starts at the lower right and goes to the upper left. The rectangle must still
    // arrive in order, with left below right and top below bottom, whichever corner was pressed
    // first.
    drv::mouse_at_pixel(gk::MouseButDown, core, gk::LeftButton, 300, 200);
    drv::mouse_at_pixel(gk::MouseMove, core, 0, 200, 120, gk::StateLeft);
    drv::mouse_at_pixel(gk::MouseMove, core, 0, 100, 50, gk::StateLeft);
  });
  // The check is in a step of its own so that the moves of the step before have been handled and
  // the band is on the canvas. The release must follow the check, because it removes the band.
  drv::user_step([&, core] {
    EXPECT_TRUE(band_drawn()) << "the kit draws the band while the button is held";
    drv::mouse_at_pixel(gk::MouseButUp, core, gk::LeftButton, 100, 50);
  });
  drv::user_step([&, core] {
    EXPECT_FALSE(band_drawn()) << "the band goes at the release";
    // Pressed and released at one point, which makes a click and not a band. At 400 by 300 the
    // point 20, 30 becomes 0.05 and 0.1, and the right button's 40, 60 becomes 0.1 and 0.2.
    drv::mouse_at_pixel(gk::MouseButDown, core, gk::LeftButton, 20, 30);
    drv::mouse_at_pixel(gk::MouseButUp, core, gk::LeftButton, 20, 30);
    drv::mouse_at_pixel(gk::MouseButDown, core, gk::RightButton, 40, 60);
    drv::mouse_at_pixel(gk::MouseButUp, core, gk::RightButton, 40, 60);
  });
  drv::user_step([core] { drv::request_close(core); });
  rw::realwin_loop();

  // One band and two clicks. The drag must not report a left click as well, and the moves on the
  // way must not report bands of their own.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].code, rw::MOUSE_RUBBER_BAND);
  // The corners 100, 50 and 300, 200 in a client area of 400 by 300: 100 / 400 is 0.25 and 300 /
  // 400 is 0.75, with 50 / 300 and 200 / 300 for the height.
  EXPECT_FLOAT_EQ(events[0].left, 0.25f);
  EXPECT_FLOAT_EQ(events[0].top, 50.0f / 300.0f);
  EXPECT_FLOAT_EQ(events[0].right, 0.75f);
  EXPECT_FLOAT_EQ(events[0].bottom, 200.0f / 300.0f);
  EXPECT_EQ(events[1].code, rw::MOUSE_LEFT_CLICK);
  EXPECT_FLOAT_EQ(events[1].x, 0.05f);
  EXPECT_FLOAT_EQ(events[1].y, 0.1f);
  EXPECT_EQ(events[2].code, rw::MOUSE_RIGHT_CLICK);
  EXPECT_FLOAT_EQ(events[2].x, 0.1f);
  EXPECT_FLOAT_EQ(events[2].y, 0.2f);
}

TEST_F(GuiItems, PortionsMapToPixelsOfTheClientArea) {
  // Asks for a window twice the size of the screen that starts in its middle. The portions checked
  // below depend on the client area set by the resize and not on this request.
  int window = rw::create_main_window("Plot", {}, {}, {}, 0.5f, 0.5f, 2.0f, 2.0f);
  int core = rw::kit_window(window);
  drv::resize_window(core, 400, 300);
  rw::Rect r = rw::get_rect(window);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 300);
  struct Case {
    int px, py;
    float x, y;
  };
  // The pixel is divided by the client size: 100 of 400 gives 0.25 and 225 of 300 gives 0.75. The
  // point 400, 300 is one past the last pixel and maps to exactly 1.
  for (const Case& c : {Case{0, 0, 0.0f, 0.0f}, Case{200, 150, 0.5f, 0.5f}, Case{400, 300, 1.0f, 1.0f},
                        Case{100, 225, 0.25f, 0.75f}}) {
    // Starting at -1, outside the expected range, makes an output that was never written fail the
    // comparison, even in the row that expects 0.
    float x = -1.0f, y = -1.0f;
    rw::point_to_portion(window, rw::Point{c.px, c.py}, x, y);
    EXPECT_FLOAT_EQ(x, c.x) << c.px;
    EXPECT_FLOAT_EQ(y, c.y) << c.py;
  }
  rw::Paint p;
  rw::start_direct_draw(window, p);
  EXPECT_GT(rw::get_text_extent(p, "a wide text"), rw::get_text_extent(p, "a"));
  rw::end_direct_draw(p);
  rw::destroy_window(window);
  EXPECT_FALSE(rw::window_exists(window));
  int again = rw::create_main_window("Plot", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  EXPECT_NE(again, window) << "a handle is never given twice";
  EXPECT_FALSE(rw::window_exists(0));
}

TEST_F(GuiItems, ScrollingTextWindowAppendsAndCopiesItsWholeText) {
  int log = rw::create_window("Log file:", rw::SCROLL_TEXT, 0.55f, 0.05f, 0.4f, 0.35f, rw::select_font("courier", 8));
  int core = rw::kit_window(log);
  ASSERT_GE(core, 0);
  // The first line is a single blank, which has to survive as a line of its own. Each line is
  // stored with its line end, the last one included.
  for (const char* line : {" ", "> Open a data file:", "format: XY"}) rw::write_scroll_line(log, line);
  EXPECT_EQ(drv::editor_text(core), " \r\n> Open a data file:\r\nformat: XY\r\n");
  EXPECT_TRUE(drv::editor_read_only(core));
  // Scrolled away from the end before copying, so the test shows that the copy does not depend on
  // the part in view. The editor separates lines with CR LF, while the clipboard text is expected
  // with LF alone.
  rw::set_scroll_position(log, 1);
  rw::copy_to_clipboard(log);
  std::string clipboard;
  gk::WClipboardGetText(clipboard);
  EXPECT_EQ(clipboard, " \n> Open a data file:\nformat: XY\n");

  Scratch_Directory dir("items text window");
  std::string file = (dir.path / "peaks.txt").string();
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the window below reads it.
  std::ofstream(file) << "  2theta  intensity\r\n  10.00   100\r\n";
  // The path is given twice, first as the title and last as the file whose text fills the window;
  // the log window above got only a title and stays empty until lines are written.
  int view = rw::create_window(file, rw::SCROLL_TEXT, 0.1f, 0.1f, 0.5f, 0.5f, 0, 0, file);
  EXPECT_EQ(drv::editor_text(rw::kit_window(view)), "  2theta  intensity\r\n  10.00   100\r\n");
  rw::destroy_window(log);
  EXPECT_FALSE(rw::window_exists(log));
  EXPECT_TRUE(rw::window_exists(view));
}

TEST_F(GuiItems, MessageBoxStylesAnswerWithTheirCodes) {
  struct Case {
    int style;
    int button;  // as the driver presses it, from 1
    int code;
    int buttons;
    int icon;
  };
  // Buttons are pressed by their position in the box, so position 2 is No in one row and Cancel in
  // another. The row with the bare number 36 expects the same buttons and icon as the row before
  // it, which shows that a style may be passed as a plain sum.
  for (const Case& c : {Case{rw::MB_OK, 1, rw::IDOK, gk::OKOnly, 0},
                        Case{rw::MB_YESNO + rw::MB_ICONQUESTION, 1, rw::IDYES, gk::YesNo, gk::QuestionIcon},
                        Case{36, 2, rw::IDNO, gk::YesNo, gk::QuestionIcon},
                        Case{rw::MB_OKCANCEL, 2, rw::IDCANCEL, gk::OKCancel, 0},
                        Case{rw::MB_YESNOCANCEL + rw::MB_ICONSTOP, 3, rw::IDCANCEL, gk::YesNoCancel, gk::StopIcon}}) {
    drv::answer_button("Vantor message: ", c.button);
    EXPECT_EQ(rw::message_box("Do you really want to quit Vantor?", "Vantor message: ", c.style), c.code) << c.style;
    EXPECT_EQ(drv::prompts().back().buttons, c.buttons) << c.style;
    EXPECT_EQ(drv::prompts().back().icon, c.icon) << c.style;
  }
}

TEST_F(GuiItems, SpawnedProgramGetsItsArgumentsExactly) {
  Scratch_Directory dir("items spawn");
  std::string out = (dir.path / "argv.bin").string();
  // These are words that a shell would split, expand or run. They arrive unchanged only if the
  // program is started straight from the vector, and the empty last argument shows that none is
  // dropped.
  const std::vector<std::string> args = {"two words", "a;b && c | d", "$HOME `id` $(id)", "\"quoted\" 'single'", "*",
                                         ""};
  std::vector<std::string> argv = {TLVR_ARGV_RECORDER, out};
  argv.insert(argv.end(), args.begin(), args.end());
  drv::run_processes(true);
  // Starts at a number that neither outcome gives, as a run ends in 0 and a failed start in -1, so
  // a status that was not written is noticed.
  int status = -5;
  // The second argument makes the call wait. Without it the recorder might still be writing when
  // its file is opened below.
  EXPECT_TRUE(rw::spawn(argv, true, &status));
  EXPECT_EQ(status, 0);
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string want;
  // The recorder's file is compared with every argument followed by a zero byte. The character
  // '\0' is needed here: appending the literal "\0" would add nothing. The empty argument shows up
  // as one extra zero byte at the end.
  for (const auto& a : args) want += a + '\0';
  EXPECT_EQ(got, want);

  // A program that cannot start: with a status it is told there, without
  // one the kit says so.
  EXPECT_FALSE(rw::spawn({"/no/such/program", "x"}, true, &status));
  EXPECT_EQ(status, -1);
  drv::answer_button("Error", 1);
  EXPECT_FALSE(rw::spawn({"/no/such/program", "x"}));
  // Fatal so that back() is not called on an empty list when no message box was shown.
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().message, "Unable to spawn process: /no/such/program");
}

TEST_F(GuiItems, DraggingOutOfATextWindowLeavesItsTextOnTheClipboard) {
  int main = rw::create_main_window("Vantor", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  int peaks = rw::create_window("Peaks", rw::SCROLL_TEXT, 0.5f, 0.1f, 0.4f, 0.4f);
  for (const char* line : {"  2theta   intensity", "  10.000      125.0"}) rw::write_scroll_line(peaks, line);
  // Known text put there first, so that the final comparison can succeed only if the drag really
  // replaced the clipboard.
  gk::WClipboardPutText("before");
  int drags = 0;
  rw::capture_mouse_events(
      peaks,
      [&](int& code, rw::Point&, rw::Point&, int& w, rw::Rect&, int&) {
        // Any other event is passed over, so drags counts drags out of the window and nothing
        // else. The copy takes the window from the handler's argument, and the drag mark is
        // cleared afterwards.
        if (code != rw::MOUSE_DRAG_OUT) return 0;
        ++drags;
        rw::copy_to_clipboard(w);
        rw::cancel_drag_mark(w);
        return 0;
      },
      rw::MOUSE_DRAG_OUT);
  int text = rw::kit_window(peaks);
  drv::user_step([text] {
    // The pointer moves 2 across and 1 down. The next step checks that no drag was reported yet,
    // then moves on to 80, 40 with the button still down, and exactly one drag is expected however
    // far it goes.
    drv::mouse_at_pixel(gk::MouseButDown, text, gk::LeftButton, 10, 10);
    drv::mouse_at_pixel(gk::MouseMove, text, 0, 12, 11, gk::StateLeft);  // within the drag distance
  });
  drv::user_step([&, text] {
    EXPECT_EQ(drags, 0);
    drv::mouse_at_pixel(gk::MouseMove, text, 0, 80, 40, gk::StateLeft);
    drv::mouse_at_pixel(gk::MouseButUp, text, gk::LeftButton, 80, 40);
  });
  // The loop runs until the main window closes, so a main window is created even though the test
  // is about the text window. This step has to be the last one, or the loop would end before the
  // drag is done.
  drv::user_step([main] { drv::request_close(rw::kit_window(main)); });
  rw::realwin_loop();
  EXPECT_EQ(drags, 1);
  std::string clipboard;
  gk::WClipboardGetText(clipboard);
  EXPECT_EQ(clipboard, "  2theta   intensity\n  10.000      125.0\n");
}

TEST_F(GuiItems, DoubleClickOverATextWindowGivesTwoClicks) {
  int main = rw::create_main_window("Vantor", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  int peaks = rw::create_window("Peaks", rw::SCROLL_TEXT, 0.5f, 0.1f, 0.4f, 0.4f);
  rw::write_scroll_line(peaks, "  2theta   intensity");
  int clicks = 0;
  rw::capture_mouse_events(
      peaks,
      [&](int& code, rw::Point&, rw::Point&, int&, rw::Rect&, int&) {
        // The handler counts plain left clicks, and one double click must add 2: the second press
        // is reported as a click as well and not swallowed as a separate kind of event.
        if (code == rw::MOUSE_LEFT_CLICK) ++clicks;
        return 0;
      },
      rw::MOUSE_LEFT_CLICK);
  int text = rw::kit_window(peaks);
  drv::user_step([text] { drv::double_click(text, gk::LeftButton, 10, 10); });
  drv::user_step([main] { drv::request_close(rw::kit_window(main)); });
  rw::realwin_loop();
  EXPECT_EQ(clicks, 2);
}

TEST_F(GuiItems, PopUpMenuCommandReachesTheProgram) {
  std::array<rw::Menu_Item, 3> popup;
  rw::set_menu_item(popup[0], "Zoom", "", "", {}, 202);
  rw::set_menu_item(popup[1], "", "", "", {}, 0, rw::MF_SEPARATOR);
  rw::set_menu_item(popup[2], "Reset", "", "", {}, 127, rw::MF_GRAYED);
  int window = rw::create_main_window("Vantor", {}, {}, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  // Set before pop_up_menu, which returns only after a choice has been made.
  drv::answer_popup(202);
  EXPECT_EQ(rw::pop_up_menu(window, popup), 202);
  EXPECT_EQ(drv::prompts().back().numbers, (std::vector<int>{202, 0, 127}));
  // The states add 1 for enabled and 4 for shown, so the Zoom entry has 5 and the grey Reset 4.
  // The separator has command 0 and state 0.
  EXPECT_EQ(drv::prompts().back().item_states, (std::vector<int>{5, 0, 4})) << "enabled + shown; grey: shown only";
  drv::user_step([window] { drv::request_close(rw::kit_window(window)); });
  rw::realwin_loop();
  // The choice is delivered twice: as the return value above and as a command to rw_control once
  // the loop runs. A program that acts on both would carry it out twice.
  EXPECT_EQ(commands_seen, std::vector<int>{202});
}

// The time and date fields show the kit's clock: the one the driver fixes
// while it does, so that a picture of the window is drawn alike on every run.
TEST_F(GuiItems, TimeAndDateFieldsShowTheClockTheDriverFixes) {
  std::array<rw::Status_Item, 3> status;
  rw::set_status_item(status[0], rw::STATUS_TIME, 0.2f);
  rw::set_status_item(status[1], rw::STATUS_DATE, 0.2f);
  rw::set_status_item(status[2], rw::STATUS_TEXT, 0.6f, "Ready");
  // Fixed before the window is created, so that its fields show this time from the start. The hour
  // 9 is padded with a blank, the 30 seconds are not shown, and the date puts the month first: 5
  // January gives "01-05-2026".
  drv::fix_clock(2026, 1, 5, 9, 7, 30);
  int window = rw::create_main_window("Vantor", {}, status, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  int core = rw::kit_window(window);
  EXPECT_EQ(drv::status_text(1, core), " 9:07");
  EXPECT_EQ(drv::status_text(2, core), "01-05-2026");
  EXPECT_EQ(drv::status_text(3, core), "Ready");
}

TEST_F(GuiItems, StatusBarLayoutsReplaceEachOther) {
  std::array<rw::Status_Item, 6> status;
  rw::set_status_item(status[0], rw::STATUS_DATE, 0.1f);
  rw::set_status_item(status[1], rw::STATUS_TIME, 0.1f);
  rw::set_status_item(status[2], rw::STATUS_NUM, 0.1f);
  rw::set_status_item(status[3], rw::STATUS_CAPS, 0.1f);
  rw::set_status_item(status[4], rw::STATUS_TEXT, 0.3f);
  rw::set_status_item(status[5], rw::STATUS_TEXT, 0.3f);
  int window = rw::create_main_window("Vantor", {}, status, {}, 0.0f, 0.0f, 0.5f, 0.5f);
  int core = rw::kit_window(window);
  EXPECT_EQ(drv::status_text(5, core), "");
  // The same records are filled again in place, so the first three change their kind while the
  // remaining three keep the old layout's values.
  rw::set_status_item(status[0], rw::STATUS_TEXT, 0.5f, "Mouse: Left : select point / Right: Valid & exit");
  rw::set_status_item(status[1], rw::STATUS_TEXT, 0.25f);
  rw::set_status_item(status[2], rw::STATUS_TEXT, 0.25f);
  // Only the first three records are passed, and their portions of 0.5, 0.25 and 0.25 fill the
  // bar. Field 4 existed in the old layout of six; it must now read as empty instead of showing a
  // leftover.
  rw::set_status_bar(window, std::span(status).first(3));
  EXPECT_EQ(drv::status_text(1, core), "Mouse: Left : select point / Right: Valid & exit");
  EXPECT_EQ(drv::status_text(2, core), "");
  EXPECT_EQ(drv::status_text(4, core), "") << "three fields are shown";
}

TEST_F(GuiItems, ChoosersFontsAndColoursAnswerThroughTheDriver) {
  Scratch_Directory dir("items choosers");
  std::string existing = (dir.path / "data.xy").string();
  std::ofstream(existing) << "10 100\n";
  struct Case {
    std::string answer;
    bool ok;
  };
  // The open chooser accepts only a file that exists. The second row answers with a path that was
  // never created and must be refused, and the name is then not looked at.
  for (const Case& c : {Case{existing, true}, Case{(dir.path / "missing.xy").string(), false}}) {
    drv::answer_file("Select a data file:", c.answer);
    std::string file;
    EXPECT_EQ(rw::get_open_file_name(file, "Select a data file:", dir.path.string(), "XY files|*.xy|"), c.ok)
        << c.answer;
    if (c.ok) {
      EXPECT_EQ(file, c.answer);
    }
  }
  std::filesystem::create_directories(dir.path / "out");
  // A file that does not exist yet is a valid answer when saving. It lies in a subfolder made for
  // the purpose, so the change of the current folder checked below can be told apart from the
  // starting folder.
  std::string chosen = (dir.path / "out" / "plot.eps").string();
  drv::answer_file("Select a file name to save as PostScript file:", chosen);
  std::string name = "plot.eps";
  ASSERT_TRUE(rw::get_save_file_name(name, "Select a file name to save as PostScript file:", dir.path.string(),
                                     "PostScript file|*.PS;*.EPS|"));
  EXPECT_EQ(name, chosen);
  EXPECT_EQ(std::filesystem::current_path(), dir.path / "out") << "the save chooser leaves the folder chosen";

  drv::answer("Colour", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(p.numbers, std::vector<int>{255});
    return drv::Prompt_Reply(gk::CommonOK, "", {rw::rgb(0, 128, 255)});
  });
  EXPECT_EQ(rw::choose_color(255), rw::rgb(0, 128, 255));
  // A cancelled choice gives -1 and not 0, because 0 is a colour itself, black.
  drv::answer_button("Colour", gk::CommonCancel);
  EXPECT_EQ(rw::choose_color(255), -1);
  // A chooser with a title of its own is answered by that title.
  drv::answer("Select color for background:", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(p.kind, drv::PromptColour);
    return drv::Prompt_Reply(gk::CommonOK, "", {rw::rgb(1, 2, 3)});
  });
  EXPECT_EQ(rw::choose_color(0, "Select color for background:"), rw::rgb(1, 2, 3));
  drv::answer_button("Select color for background:", gk::CommonCancel);
  EXPECT_EQ(rw::choose_color(0, "Select color for background:"), -1);

  int courier = rw::select_font("courier", 8, false, true, false, true);
  rw::Font_Data data;
  ASSERT_TRUE(rw::get_font_data(courier, data));
  EXPECT_EQ(data.name, "courier");
  EXPECT_EQ(data.size, 8);
  EXPECT_TRUE(data.underline);
  EXPECT_TRUE(data.bold);
  EXPECT_FALSE(data.italic);
  // Asked again, an equal font is the same one; any difference makes another.
  EXPECT_EQ(rw::select_font(" courier ", 8, false, true, false, true), courier);
  EXPECT_NE(rw::select_font("courier", 8, false, true, false, false), courier);
  EXPECT_NE(rw::select_font("Courier", 8, false, true, false, true), courier);
  drv::answer("Font", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(p.start_name, "courier");
    // The three numbers are the size, then bold, then italic, as the checks below show: 14, not
    // bold, italic. The chooser opened with the name of the font passed in.
    return drv::Prompt_Reply(gk::CommonOK, "Times", {14, 0, 1});
  });
  int times = rw::choose_font(courier);
  ASSERT_TRUE(rw::get_font_data(times, data));
  EXPECT_EQ(data.name, "Times");
  EXPECT_EQ(data.size, 14);
  EXPECT_TRUE(data.italic);
  EXPECT_FALSE(data.bold);
  EXPECT_FALSE(rw::get_font_data(9999, data));
  drv::answer_button("Select a font for the title:", gk::CommonCancel);
  // Cancelling gives 0, not the font that was passed in, so a caller has to keep its own handle if
  // it wants to go on using it.
  EXPECT_EQ(rw::choose_font(courier, "Select a font for the title:"), 0);
  EXPECT_EQ(drv::prompts().back().kind, drv::PromptFont);
  // A paint routine asking again for a font it had gets the same one.
  rw::Paint paint;
  rw::new_font(paint, "Times", 12, true);
  // The handle is saved because the next calls write to paint.font. The identical request must
  // restore the same number, and adding one more flag must give another.
  const int asked = paint.font;
  rw::new_font(paint, "Times", 12, true);
  EXPECT_EQ(paint.font, asked);
  rw::new_font(paint, "Times", 12, true, true);
  EXPECT_NE(paint.font, asked);
  ASSERT_TRUE(rw::get_font_data(paint.font, data));
  EXPECT_TRUE(data.bold);
  gk::InfoError(1);
}

TEST_F(GuiItems, BitmapIsSavedAsBmpAndAPrintJobDrawsOnItsPage) {
  Scratch_Directory dir("items bitmaps");
  int bitmap = rw::create_bitmap(64, 32);
  rw::Paint surface;
  rw::start_bitmap_draw(bitmap, surface);
  rw::new_pen(surface, rw::rgb(255, 0, 0));
  // Half the height of a bitmap 32 pixels high is row 16, so the middle of the line is the point
  // 32, 16 checked below.
  rw::draw_line(surface, 0.0f, 0.5f, 1.0f, 0.5f);
  rw::write_text(surface, "ab", 0.1f, 0.1f, 0, rw::OPAQUE_TEXT, rw::TEXT_LEFT, rw::rgb(0, 255, 0));
  // After writing, text_x has moved on by the width of the text, so a second text can follow
  // without a gap.
  EXPECT_FLOAT_EQ(surface.text_x, 0.1f + rw::get_text_extent(surface, "ab")) << "a continued text starts there";
  rw::end_bitmap_draw(surface);
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_bitmap_png, bitmap, "items bitmap.png", image));
  EXPECT_TRUE(colour_near(image, 32, 16, {255, 0, 0}));
  // The text starts at 6.4, 3.2, so 7, 5 lies just inside its top left corner, where the green
  // background shows.
  EXPECT_TRUE(colour_near(image, 7, 5, {0, 255, 0}, 2)) << "an opaque text stands on its background colour";
  int dib = rw::bitmap_to_dib(bitmap);
  // The data is passed on through a separate block, and the program must release it itself. Saving
  // must come before free_global: afterwards the same number no longer names a block, and save_dib
  // returns 0.
  std::string file = (dir.path / "plot.bmp").string();
  ASSERT_EQ(rw::save_dib(dib, file), 1);
  rw::free_global(dib);
  EXPECT_EQ(rw::save_dib(dib, file), 0) << "a freed block saves nothing";
  gk::InfoError(1);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Puts the number together from its lowest three bytes, least significant first, which is enough
  // for sizes below 16777216. The casts to unsigned keep bytes above 127 from turning negative.
  auto le32 = [&](std::size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                            static_cast<unsigned char>(bytes[at + 2]) << 16);
  };
  // In a BMP file the width is stored at byte 18 and the height at byte 22. The size check above
  // makes sure both can be read.
  EXPECT_EQ(le32(18), 64);
  EXPECT_EQ(le32(22), 32);

  std::string pdf = (dir.path / "page.pdf").string();
  // The reply names the output file, so the job goes to a PDF that can be examined. It is set
  // before start_print, which opens the dialog under the title "Print".
  drv::answer("Print", [pdf](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, pdf, {1}); });
  rw::Paint page;
  ASSERT_TRUE(rw::start_print(page));
  rw::new_pen(page, rw::rgb(0, 0, 0));
  rw::draw_rectangle(page, 0.1f, 0.1f, 0.9f, 0.9f);
  // The job has to be ended before the file is read, as the page may not be completely written
  // until then.
  rw::end_print(page);
  std::ifstream printed(pdf, std::ios::binary);
  std::string head(5, '\0');
  printed.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  drv::answer_button("Print", gk::CommonCancel);
  EXPECT_FALSE(rw::start_print(page)) << "a cancelled printer dialog starts no job";
}

TEST_F(GuiItems, FilesAreCopiedDeletedAndTimedAndTextsLowerCased) {
  Scratch_Directory dir("items files");
  std::string a = (dir.path / "a.prf").string(), b = (dir.path / "b.prf").string();
  std::ofstream(a) << "profile\n";
  EXPECT_TRUE(rw::copy_file(a, b));
  EXPECT_TRUE(std::filesystem::exists(b));
  rw::File_Time first, again;
  ASSERT_TRUE(rw::get_file_time(b, first));
  EXPECT_GE(first.year, 2020);
  // Moves the time stamp by hand instead of waiting. A quarter of a second usually leaves the
  // second unchanged, but may pass into the next one, as from 10.900 to 11.150, so a difference in
  // either the second or the millisecond is accepted.
  auto later = std::filesystem::last_write_time(b) + std::chrono::milliseconds(250);
  std::filesystem::last_write_time(b, later);
  ASSERT_TRUE(rw::get_file_time(b, again));
  EXPECT_TRUE(again.second != first.second || again.millisecond != first.millisecond)
      << "a rewrite a quarter of a second later has another time";
  EXPECT_TRUE(rw::delete_file(b));
  // The file is gone after the first call, so deleting it again, asking for its time and copying
  // from it must all report failure.
  EXPECT_FALSE(rw::delete_file(b));
  EXPECT_FALSE(rw::get_file_time(b, again));
  EXPECT_FALSE(rw::copy_file(b, a));
  EXPECT_EQ(rw::lower_case("VANTOR.Set 2Theta"), "vantor.set 2theta");
}
