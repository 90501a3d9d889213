// Resource files: the compiled-in resources of the test program, the errors
// of damaged files, and the check of the (dialog, control) pairs in use.
#include <gtest/gtest.h>

#include "tlvr_gui_kit.h"

namespace gk = tlvr::gui_kit;

// Menus and their items are reached by position, in the order they are expected to stand in the
// resource, so a change to the test program's menus has to be followed here.
TEST(GuiResources, CompiledInMenuHoldsPopupsSeparatorsAndItemStates) {
  const gk::Resource_Set& r = gk::program_resources();
  // The sizes are asserted rather than expected, because the lines after them index into the
  // vectors.
  ASSERT_EQ(r.menus.size(), 3u);
  const gk::Resource_Menu& menu = r.menus[0];
  EXPECT_EQ(menu.id, 30001);
  EXPECT_EQ(r.menus[1].id, 30002);
  EXPECT_EQ(r.menus[2].id, 30003);
  // The path goes through a popup without a number to popup 40060, whose second entry is itself a
  // popup, 40062, with item 40063 inside. A popup's number sits in the same command field as an
  // item's.
  const auto& fitting = r.menus[2].items[0].items[0];
  EXPECT_EQ(fitting.command, 40060) << "a numbered popup";
  EXPECT_EQ(fitting.text, "Fitting");
  ASSERT_EQ(fitting.items.size(), 2u);
  EXPECT_EQ(fitting.items[1].command, 40062);
  EXPECT_EQ(fitting.items[1].items[0].command, 40063);
  EXPECT_EQ(r.menus[2].items[0].command, 0) << "a popup without a number";
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].text, "File");
  ASSERT_EQ(menu.items[0].items.size(), 3u);
  EXPECT_EQ(menu.items[0].items[0].command, 40001);
  EXPECT_EQ(menu.items[0].items[0].accelerator, "Ctrl+L");
  EXPECT_EQ(menu.items[0].items[2].accelerator, "") << "no keys unless ACCEL gives them";
  // A separator takes a place of its own among the items, so the entry after it has index 2, not
  // 1.
  EXPECT_TRUE(menu.items[0].items[1].separator);
  const auto& mode = menu.items[1].items;
  ASSERT_EQ(mode.size(), 3u);
  EXPECT_FALSE(mode[0].checked);
  EXPECT_TRUE(mode[1].checked);
  EXPECT_TRUE(mode[2].grayed);
}

// In a toolbar a separator is a button whose command is 0, and it counts towards the size: three
// entries here are two real buttons and the gap between them.
TEST(GuiResources, CompiledInToolbarHoldsButtonsAndSeparators) {
  const gk::Resource_Set& r = gk::program_resources();
  ASSERT_EQ(r.toolbars.size(), 3u);
  EXPECT_EQ(r.toolbars[2].id, 30103);
  ASSERT_EQ(r.toolbars[0].buttons.size(), 3u);
  EXPECT_EQ(r.toolbars[0].buttons[1].command, 0);  // separator
  EXPECT_EQ(r.toolbars[0].buttons[2].command, 40010);
}

// These texts hold the characters that could go wrong on the way in: quotes, the comment sign, a
// semicolon, a backslash and something that looks like a variable to expand.
TEST(GuiResources, CompiledInStringsReadBackByteForByte) {
  EXPECT_EQ(gk::WResourceString(1), "Pradex Program");
  EXPECT_EQ(gk::WResourceString(2), "Text with \"quotes\" and # inside");
  EXPECT_EQ(gk::WResourceString(3), "semi;colon, back\\slash and ${HOME}") << "compiled in byte for byte";
  // Called for its effect, with the result dropped: an error left from earlier must not pass for
  // the one string 99 is to set.
  gk::InfoError(1);
  EXPECT_EQ(gk::WResourceString(99), "");
  // The empty text alone would not tell a missing string from one that is empty; the error does.
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchItem);
}

// The pointers from find_dialog and find_control are null when the number is unknown, so they are
// asserted before their fields are read.
TEST(GuiResources, CompiledInDialogHoldsControlsRangesRadioGroupsAndEntries) {
  const gk::Resource_Dialog* d = gk::find_dialog(gk::program_resources(), 102);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->title, "Run settings");
  const gk::Resource_Control* cycles = gk::find_control(*d, 1002);
  ASSERT_NE(cycles, nullptr);
  EXPECT_EQ(cycles->kind, gk::FieldInteger);
  EXPECT_TRUE(cycles->has_range);
  EXPECT_EQ(cycles->high, 100.0);
  // Radio buttons: two groups split by GROUP.
  EXPECT_EQ(gk::find_control(*d, 1005)->radio_group, gk::find_control(*d, 1006)->radio_group);
  // Only equality of the group values is checked, not the values themselves: 1005 and 1006 exclude
  // each other, while 1007 starts another choice.
  EXPECT_NE(gk::find_control(*d, 1006)->radio_group, gk::find_control(*d, 1007)->radio_group);
  EXPECT_EQ(gk::find_control(*d, 1009)->items, (std::vector<std::string>{"Free", "D1A", "Instrument"}));
  EXPECT_EQ(gk::find_control(*d, 0), nullptr);  // labels of number 0 are not addressable
}

TEST(GuiResources, DamagedTextsNameSourceLineAndField) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The first fault met is the one told: the grid with ROWS -1 also lacks its END, yet the message
  // is about the row count. Faults in page lists are reported at the TAB line, even when the
  // dialog that matters is defined further down, as dialog 8 with its own tab is.
  const Case cases[] = {
      {"MENU 1\n  ITEM x \"Load\"\nEND\n", "prog.tres, line 2: command number: \"x\" is not an integer"},
      {"MENU 1\n  ITEM 5 Load\nEND\n", "prog.tres, line 2: item text: \"Load\" is not a quoted text"},
      {"MENU 1\n  ITEM 5 \"A\"\n  ITEM 5 \"B\"\nEND\n", "prog.tres, line 3: command number: command 5 appears twice in the menu"},
      {"MENU 1\n  POPUP 0 \"A\"\n  END\nEND\n", "prog.tres, line 2: popup number: must be positive"},
      {"MENU 1\n  ITEM 5 \"A\"\n  POPUP 5 \"B\"\n  END\nEND\n", "prog.tres, line 3: popup number: command 5 appears twice in the menu"},
      {"MENU 1\n  POPUP x \"A\"\n  END\nEND\n", "prog.tres, line 2: popup number: \"x\" is not an integer"},
      {"MENU 1\n  POPUP 7 A\n  END\nEND\n", "prog.tres, line 2: popup text: \"A\" is not a quoted text"},
      {"MENU 1\n  POPUP 7 \"A\" GRAYED\n  END\nEND\n", "prog.tres, line 2: word 4: unexpected \"GRAYED\""},
      {"MENU 1\n  ITEM 5 \"Save\" ACCEL\nEND\n", "prog.tres, line 2: accelerator: missing"},
      {"MENU 1\n  ITEM 5 \"Save\" ACCEL Ctrl+S\nEND\n", "prog.tres, line 2: accelerator: \"Ctrl+S\" is not a quoted text"},
      {"MENU 1\n  ITEM 5 \"Save\" ACCEL \"\"\nEND\n", "prog.tres, line 2: accelerator: \"\" names no key"},
      {"DIALOG 7 \"T\"\n  SLIDER 3 \"x\"\nEND\n", "prog.tres, line 2: word 1: unknown control kind \"SLIDER\""},
      {"DIALOG 7 \"T\"\n  INTEGER 3 \"n\" RANGE 5 1\nEND\n", "prog.tres, line 2: range: low end above high end"},
      {"DIALOG 7 \"T\"\n  STRING 3 \"a\"\n  REAL 3 \"b\"\nEND\n", "prog.tres, line 3: control number: control 3 appears twice in dialog 7"},
      {"DIALOG 7 \"T\"\n  BUTTON 0 \"OK\"\nEND\n", "prog.tres, line 2: control number: only a label may have the number 0"},
      {"DIALOG 7 \"T\"\n", "prog.tres, line 2: END: missing at the end of the file"},
      {"END\n", "prog.tres, line 1: END: no block to end"},
      {"STRINGS\n  1 \"open\nEND\n", "prog.tres, line 2: text: the closing double quote is missing"},
      {"DIALOG 7 \"T\"\nEND\nDIALOG 7 \"U\"\nEND\n", "prog.tres, line 3: dialog number: dialog 7 is defined twice"},
      {"WINDOW 3\n", "prog.tres, line 1: word 1: unknown keyword \"WINDOW\""},
      {"TOOLBAR 2\n  BUTTON 4 \"a\" extra\nEND\n", "prog.tres, line 2: word 4: unexpected \"extra\""},
      {"DIALOG 7 \"T\"\n  GRID 3 \"g\" ROWS 2\n  END\nEND\n", "prog.tres, line 3: GRID: a grid needs at least one COLUMN"},
      {"DIALOG 7 \"T\"\n  GRID 3 \"g\"\n    COLUMN RADIO \"r\"\n  END\nEND\n",
       "prog.tres, line 3: column kind: \"RADIO\" is not STRING, INTEGER, REAL, CHECKBOX or MENU"},
      {"DIALOG 7 \"T\"\n  GRID 3 \"g\" ROWS -1\n", "prog.tres, line 2: row count: must not be negative"},
      {"DIALOG 7 \"T\"\n  STRING 3 \"t\" LINES -2\nEND\n", "prog.tres, line 2: line count: must not be negative"},
      {"DIALOG 7 \"T\"\n  REAL 3 \"t\" LINES 2\nEND\n", "prog.tres, line 2: word 4: unexpected \"LINES\""},
      {"DIALOG 7 \"T\"\n  GRID 3 \"g\"\n    COLUMN REAL \"x\" FORMAT (f8.3)\n  END\nEND\n",
       "prog.tres, line 3: real format: \"(f8.3)\" is not a quoted text"},
      {"DIALOG 7 \"T\"\n  GRID 3 \"g\"\n    COLUMN STRING \"x\"\n", "prog.tres, line 4: END: missing at the end of the file"},
      {"DIALOG 7 \"T\"\n  TAB 3 \"\" PAGES 8\nEND\n", "prog.tres, line 2: page 8: no dialog of that number"},
      {"DIALOG 7 \"T\"\n  TAB 3 \"\" PAGES 7\nEND\n", "prog.tres, line 2: page 7: a dialog is not a page of itself"},
      {"DIALOG 7 \"T\"\n  TAB 3 \"\" PAGES 8\nEND\nDIALOG 8 \"P\"\n  TAB 4 \"\" PAGES 7\nEND\n",
       "prog.tres, line 2: page 8: a page holds no tab control of its own"},
      {"DIALOG 7 \"T\"\n  TAB 3 \"\"\nEND\n", "prog.tres, line 2: PAGES: a tab control names its pages"},
      {"DIALOG 7 \"T\"\n  TRACKBAR 3 \"t\"\nEND\n", "prog.tres, line 2: RANGE: a trackbar needs its range"},
      {"DIALOG 7 \"T\"\n  TRACKBAR 3 \"t\" RANGE 0 10 STEP 0\nEND\n", "prog.tres, line 2: trackbar steps: must be positive"},
      {"BITMAP 4 \"a.png\"\nBITMAP 4 \"b.png\"\n", "prog.tres, line 2: bitmap number: bitmap 4 is defined twice"},
      {"DIALOG 7 \"T\"\n  STRING 2 \"a\"\n  GRID 3 \"g\" BESIDE\n", "prog.tres, line 3: BESIDE: a grid or a tab control stands in a row of its own"},
      {"DIALOG 7 \"T\"\n  BUTTON 3 \"a\" BESIDE\nEND\n", "prog.tres, line 2: BESIDE: no control before it"},
  };
  for (const auto& c : cases) {
    // The error flag and message are global to the kit, so they are reset before each parse;
    // otherwise a text wrongly accepted could still show the error of the case before.
    gk::init_err_gui_kit();
    gk::Resource_Set set;
    // The set starts with a string in it, so the check for emptiness below shows that a failed
    // parse also clears what the caller had there, not just what it had read itself.
    set.strings.push_back({1, "left over"});
    EXPECT_FALSE(gk::parse_resources(c.text, "prog.tres", set)) << c.text;
    EXPECT_TRUE(gk::gui_kit_error) << c.text;
    EXPECT_EQ(gk::gui_kit_error_message, c.message);
    EXPECT_TRUE(set.strings.empty() && set.dialogs.empty() && set.menus.empty()) << "nothing kept: " << c.text;
  }
  // The last case leaves the error set on purpose; clearing it keeps it from reaching the tests
  // that run later in the same process.
  gk::init_err_gui_kit();
}

// Command 1 appears in both menus and is accepted, because command numbers need to be unique
// within one menu only. The first END closes popup B, the second A and the third the menu, which
// is why item 2 lands beside B and not in it.
TEST(GuiResources, CommentsBlankLinesAndNestedPopupsParse) {
  const char* text =
      "# a comment\n\nMENU 5   # trailing comment\n POPUP \"A\"\n  POPUP \"B\"\n   ITEM 1 \"x\"\n  END\n"
      "  ITEM 2 \"y\"\n END\nEND\nMENU 6\n ITEM 1 \"other menu\"\nEND\n";
  gk::Resource_Set set;
  gk::init_err_gui_kit();
  ASSERT_TRUE(gk::parse_resources(text, "n.tres", set)) << gk::gui_kit_error_message;
  ASSERT_EQ(set.menus.size(), 2u);
  // Popup A is the menu's only direct entry; B and item 2 hang below it.
  ASSERT_EQ(set.menus[0].items.size(), 1u);
  const auto& a = set.menus[0].items[0];
  ASSERT_EQ(a.items.size(), 2u);
  EXPECT_EQ(a.items[0].text, "B");
  EXPECT_EQ(a.items[0].items[0].command, 1);
  EXPECT_EQ(a.items[1].command, 2);
  EXPECT_EQ(set.menus[1].items[0].text, "other menu");
}

// A toolbar button may carry a tip of its own after its text.
TEST(GuiResources, ToolbarButtonsTakeAnOptionalTip) {
  // The two buttons cover both forms: a second quoted text becomes the tip, and without one the
  // tip stays empty and does not repeat the button's text.
  const char* text = "TOOLBAR 30\n  BUTTON 1 \"2D\" \"Contour 2D\"\n  BUTTON 2 \"Exit\"\nEND\n";
  gk::Resource_Set set;
  gk::init_err_gui_kit();
  ASSERT_TRUE(gk::parse_resources(text, "t.tres", set)) << gk::gui_kit_error_message;
  ASSERT_EQ(set.toolbars.at(0).buttons.size(), 2u);
  EXPECT_EQ(set.toolbars[0].buttons[0].tip, "Contour 2D");
  EXPECT_EQ(set.toolbars[0].buttons[1].tip, "");
  gk::init_err_gui_kit();
  // The tip is the last thing a button line may hold. BUTTON, 1, "a" and "b" are words 1 to 4, so
  // the stray c is word 5.
  EXPECT_FALSE(gk::parse_resources("TOOLBAR 30\n  BUTTON 1 \"a\" \"b\" c\nEND\n", "t.tres", set));
  EXPECT_EQ(gk::gui_kit_error_message, "t.tres, line 2: word 5: unexpected \"c\"");
}

// The entries of a drop-down list end at a word that ends any control.
TEST(GuiResources, ListEntriesEndAtTheWordsThatEndAControl) {
  // ITEMS takes quoted texts until an unquoted word comes; BESIDE and BOLD then apply to the
  // control and do not become entries. The label before the menu is needed, as BESIDE is refused
  // on a dialog's first control.
  const char* text = "DIALOG 7 \"T\"\n  LABEL 1 \"Kind:\"\n  MENU 2 \"\" ITEMS \"a\" \"b c\" BESIDE BOLD\nEND\n";
  gk::Resource_Set set;
  gk::init_err_gui_kit();
  ASSERT_TRUE(gk::parse_resources(text, "l.tres", set)) << gk::gui_kit_error_message;
  // Index 1, because the label counts as control 0 of the dialog.
  const auto& menu = set.dialogs.at(0).controls.at(1);
  EXPECT_EQ(menu.items, (std::vector<std::string>{"a", "b c"}));
  EXPECT_TRUE(menu.beside);
  EXPECT_TRUE(menu.bold);
  gk::init_err_gui_kit();
  // An unquoted word that is no known ending is an error instead of an entry: MENU, 2, "", ITEMS
  // and "a" are five words, so b is word 6.
  EXPECT_FALSE(gk::parse_resources("DIALOG 7 \"T\"\n  MENU 2 \"\" ITEMS \"a\" b\nEND\n", "l.tres", set));
  EXPECT_EQ(gk::gui_kit_error_message, "l.tres, line 2: word 6: an entry is a quoted text");
}

// Covers the kinds with settings of their own: the grid with its column templates, the tab control
// with its pages, the trackbar with its steps and the picture with its bitmap.
TEST(GuiResources, CompiledInControlsOfTheSecondKindKeepTheirTemplates) {
  const gk::Resource_Set& r = gk::program_resources();
  const gk::Resource_Control* grid = gk::find_control(*gk::find_dialog(r, 200), 1427);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->kind, gk::FieldGrid);
  EXPECT_EQ(grid->rows, 100);
  // With 24 columns the last index is 23, which is the one read for the title, entries and width
  // further down.
  ASSERT_EQ(grid->columns.size(), 24u);
  EXPECT_EQ(grid->columns[1].kind, gk::FieldInteger);
  EXPECT_EQ(grid->columns[1].high, 10.0);
  EXPECT_EQ(grid->columns[2].format, "(f10.5)");
  EXPECT_EQ(grid->columns[3].kind, gk::FieldCheckBox);
  EXPECT_EQ(grid->columns[23].title, "Variable 10");
  // The leading empty entry must survive, or the positions of Scale and Zero in the list would
  // shift by one.
  EXPECT_EQ(grid->columns[23].items, (std::vector<std::string>{"", "Scale", "Zero"}));
  EXPECT_EQ(grid->columns[23].width, 85);
  EXPECT_EQ(gk::find_control(*gk::find_dialog(r, 210), 1002)->pages,
            (std::vector<int>{211, 212, 213, 214, 215, 216, 217, 218}));
  const gk::Resource_Control* bar = gk::find_control(*gk::find_dialog(r, 230), 1263);
  EXPECT_EQ(bar->low, -89.0);
  EXPECT_EQ(bar->tick, 10);
  EXPECT_EQ(bar->step, 2);
  EXPECT_EQ(bar->page_step, 10);
  EXPECT_EQ(gk::find_control(*gk::find_dialog(r, 230), 1311)->bitmap, 5);
  ASSERT_EQ(r.bitmaps.size(), 1u);
  // A PNG file begins with one byte that is not a letter, followed by the letters PNG, hence three
  // characters from position 1. This shows that the contents were compiled in and not merely the
  // file's name.
  EXPECT_EQ(gk::bitmap_resource_bytes(5).substr(1, 3), "PNG") << "the file compiled in";
  // The check returns one text for each problem, so an empty list means that every pair exists and
  // has the kind it is used as.
  EXPECT_TRUE(gk::check_control_uses(r, {{200, 1427, gk::FieldGrid},
                                         {210, 1002, gk::FieldTab},
                                         {221, 1446, gk::FieldTreeView},
                                         {230, 1263, gk::FieldTrackbar},
                                         {230, 1221, gk::FieldProgressBar},
                                         {230, 1287, gk::FieldPicture},
                                         {230, 1101, gk::FieldColour}})
                  .empty());
  EXPECT_EQ(gk::check_control_uses(r, {{230, 1263, gk::FieldProgressBar}}),
            (std::vector<std::string>{"dialog 230, control 1263: is of kind trackbar, used as progress bar"}));
}

TEST(GuiResources, ControlUsesAreCheckedForExistenceAndKind) {
  const gk::Resource_Set& r = gk::program_resources();
  EXPECT_TRUE(gk::check_control_uses(r, {{102, 1001, gk::FieldString},
                                         {102, 1002, gk::FieldInteger},
                                         {102, 1009, gk::FieldMenu},
                                         {102, 1, gk::FieldButton}})
                  .empty());
  // The three uses fail at successive stages: the dialog, the control in it, and the control's
  // kind. Each gives one line, in the order of the uses, and a missing dialog is not also reported
  // as a missing control.
  std::vector<std::string> problems = gk::check_control_uses(
      r, {{103, 1, gk::FieldButton}, {102, 1099, gk::FieldString}, {102, 1003, gk::FieldInteger}});
  // Kinds have to match exactly: a real field used as an integer is a problem although both hold
  // numbers.
  EXPECT_EQ(problems, (std::vector<std::string>{"dialog 103, control 1: no such dialog",
                                                "dialog 102, control 1099: no such control",
                                                "dialog 102, control 1003: is of kind real, used as integer"}));
}
