// Resource dialogs: every control kind put and read back, bad numbers and
// ranges through the kit's last error, field states, modal dialogs answered
// by the driver, and push-button and field-changed messages of a shown one.
#include "gui_test_support.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiDialogs = Kit_Test;

namespace {
constexpr int Dialog = 102;
}

// All controls are put before the first is read back, so a put that disturbed another control
// would show.
TEST_F(GuiDialogs, EveryControlKindIsPutAndReadBack) {
  gk::WDialogLoad(Dialog);
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(gk::WInfoDialog(gk::CurrentDialog), Dialog);

  gk::WDialogPutString(1001, "Al2O3 at 300 K");
  gk::WDialogPutInteger(1002, 15);
  gk::WDialogPutReal(1003, 1.5406f, "(F10.4)");
  gk::WDialogPutCheckBox(1004, 1);
  // The dialog has two groups, one with 1005 and 1006, the other with 1007 and 1008. A button is
  // switched on by its own number, and the second put must leave the first group's choice alone.
  gk::WDialogPutRadioButton(1006);
  gk::WDialogPutRadioButton(1008);
  // Entries count from 1. This list has its entries from the resource, while the next one gets
  // them from the program, with the chosen entry as the last argument.
  gk::WDialogPutOption(1009, 2);
  gk::WDialogPutMenu(1010, {"a.dat", "b.dat", "c.dat"}, 3);
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);

  std::string s;
  int i = 0, check = 0, radio = 0, entry = 0;
  float r = 0.0f;
  gk::WDialogGetString(1001, s);
  EXPECT_EQ(s, "Al2O3 at 300 K");
  gk::WDialogGetInteger(1002, i);
  EXPECT_EQ(i, 15);
  // The format is ten characters wide, but the field shows the number without the leading blanks.
  EXPECT_EQ(drv::field_text(Dialog, 1003), "1.5406");
  gk::WDialogGetReal(1003, r);
  EXPECT_FLOAT_EQ(r, 1.5406f);
  gk::WDialogGetCheckBox(1004, check);
  EXPECT_EQ(check, 1);
  gk::WDialogGetRadioButton(1005, radio);  // any button of the group answers for it
  EXPECT_EQ(radio, 1006);
  gk::WDialogGetRadioButton(1007, radio);
  EXPECT_EQ(radio, 1008);
  gk::WDialogGetMenu(1009, entry, s);
  EXPECT_EQ(entry, 2);
  EXPECT_EQ(s, "D1A");
  gk::WDialogGetMenu(1010, entry, s);
  EXPECT_EQ(entry, 3);
  EXPECT_EQ(s, "c.dat");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);

  gk::WDialogPutCheckBox(1004, 0);
  gk::WDialogGetCheckBox(1004, check);
  EXPECT_EQ(check, 0);
}

TEST_F(GuiDialogs, RealPutWithoutAFormatShowsTheShortestExactText) {
  gk::WDialogLoad(Dialog);
  // The value goes in as a double with an empty format. Passed through a float, it would not be
  // exactly 0.1 and the shortest exact text would be longer.
  gk::WDialogPutDouble(1003, 0.1, "");
  EXPECT_EQ(drv::field_text(Dialog, 1003), "0.1");
}

TEST_F(GuiDialogs, BadNumbersAndValuesOutOfRangeLeaveTheVariableAndSetTheLastError) {
  gk::WDialogLoad(Dialog);
  struct Case {
    int field;
    const char* text;
    int error;
    double read;  // what the variable holds afterwards (it starts at -7)
  };
  // Field 1002 takes 0 to 100 and field 1003 takes 0.1 to 10, ends included: 100 and 10 are read,
  // 101 and 0.05 are not. A text that is no number, "nan" among them, gives the number error and
  // not the range error.
  const Case cases[] = {
      {1002, "42", gk::ErrNone, 42},         {1002, " +42 ", gk::ErrNone, 42},
      {1002, "", gk::ErrBadNumber, -7},      {1002, "4x", gk::ErrBadNumber, -7},
      {1002, "4.5", gk::ErrBadNumber, -7},   {1002, "101", gk::ErrOutOfRange, -7},
      {1002, "-1", gk::ErrOutOfRange, -7},   {1002, "100", gk::ErrNone, 100},
      {1003, "2.5", gk::ErrNone, 2.5},       {1003, "1.5D0", gk::ErrNone, 1.5},
      {1003, "abc", gk::ErrBadNumber, -7},   {1003, "0.05", gk::ErrOutOfRange, -7},
      {1003, "nan", gk::ErrBadNumber, -7},   {1003, "10", gk::ErrNone, 10},
  };
  for (const auto& c : cases) {
    // Reading the last error here, with the result unused, keeps an earlier error from being taken
    // for one of this case.
    gk::InfoError(1);
    // The text goes in as a string, because a numeric put could not place "4x" or an empty text in
    // a number field.
    gk::WDialogPutString(c.field, c.text);
    double value = -7;
    if (c.field == 1002) {
      int v = -7;
      gk::WDialogGetInteger(c.field, v);
      value = v;
    } else {
      // The real values expected here (2.5, 1.5, 10 and -7) are exact in a float, so widening to
      // double still allows the strict comparison below.
      float v = -7.0f;
      gk::WDialogGetReal(c.field, v);
      value = v;
    }
    EXPECT_EQ(gk::InfoError(1), c.error) << c.text;
    EXPECT_DOUBLE_EQ(value, c.read) << c.text;
  }
}

TEST_F(GuiDialogs, RangeSetByTheProgramReplacesTheResourcesRange) {
  gk::WDialogLoad(Dialog);
  double low = -1.0, high = -1.0;
  ASSERT_TRUE(gk::WInfoFieldRange(1002, low, high)) << "the resource's range";
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 100.0);
  ASSERT_TRUE(gk::WInfoFieldRange(1003, low, high));
  EXPECT_EQ(low, 0.1);
  EXPECT_EQ(high, 10.0);
  // The new range does not overlap the resource's 0 to 100, so 250 can only be read back if the
  // old range is really gone.
  gk::WDialogRangeInteger(1002, 200, 300);
  gk::WDialogPutInteger(1002, 250);
  int v = 0;
  gk::WDialogGetInteger(1002, v);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  EXPECT_EQ(v, 250);
  ASSERT_TRUE(gk::WInfoFieldRange(1002, low, high)) << "the program's range";
  EXPECT_EQ(low, 200.0);
  EXPECT_EQ(high, 300.0);
  // A range taken away, a field that is no number field, no field.
  gk::WDialogRangeInteger(1002, 1, 0);
  // A low bound above the high one, 1 and 0 here, takes the range away, and the query then returns
  // false.
  EXPECT_FALSE(gk::WInfoFieldRange(1002, low, high));
  EXPECT_FALSE(gk::WInfoFieldRange(1001, low, high));
  EXPECT_FALSE(gk::WInfoFieldRange(4444, low, high));
  gk::InfoError(1);
  // The 200 comes from the last query that succeeded. The three that returned false since then
  // have not written to the variables.
  EXPECT_EQ(low, 200.0) << "a field without a range leaves the bounds";
}

// The first read must come before any load, as it checks the case without a current dialog. The
// later cases need the real dialog loaded, since a missing field and a wrong kind are told apart
// only within one.
TEST_F(GuiDialogs, WrongFieldsAndKindsAreReportedNotCrashed) {
  int v = 0;
  gk::WDialogGetInteger(1002, v);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchDialog) << "nothing loaded yet";
  gk::WDialogLoad(777);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchDialog);
  gk::WDialogLoad(Dialog);
  gk::WDialogGetInteger(4444, v);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchField);
  gk::WDialogGetInteger(1001, v);
  EXPECT_EQ(gk::InfoError(1), gk::ErrFieldKind);
  gk::WDialogPutCheckBox(1009, 1);
  EXPECT_EQ(gk::InfoError(1), gk::ErrFieldKind);
  // The list of 1009 has three entries, so 4 is the first number past its end.
  gk::WDialogPutOption(1009, 4);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiDialogs, FieldStatesAreKeptAndBlockTheUser) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, 1, gk::SemiModeless);
  // Each state is checked twice, as the program's query reports it and as the driver sees it in
  // the field.
  for (int state : {gk::FieldDisabled, gk::FieldReadOnly, gk::FieldHidden, gk::FieldEnabled}) {
    gk::WDialogFieldState(1001, state);
    EXPECT_EQ(gk::WInfoFieldState(1001), state);
    EXPECT_EQ(drv::field_state(Dialog, 1001), state);
  }
  gk::WDialogFieldState(1001, gk::FieldReadOnly);
  drv::type_into(Dialog, 1001, "typed");
  gk::WDialogFieldState(1004, gk::FieldDisabled);
  drv::click_check(Dialog, 1004);
  // The driver records a refused user action as a failure: one for typing into the read-only
  // field, one for clicking the disabled check box. Both are expected, so they are counted and
  // then cleared.
  ASSERT_EQ(drv::failures().size(), 2u);
  drv::clear_failures();
  EXPECT_EQ(drv::field_text(Dialog, 1001), "");
  gk::WDialogFieldState(1001, 9);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiDialogs, ModalDialogIsAnsweredByItsTitleAndKeepsItsValues) {
  gk::WDialogLoad(Dialog);
  gk::WDialogPutInteger(1002, 5);
  // The responder runs inside the modal WDialogShow below, which returns only after the answer. It
  // must be registered before that call, and it can read and put fields as the program does.
  drv::answer("Run settings", [](const drv::Prompt_Info& info) {
    EXPECT_EQ(info.kind, drv::PromptDialog);
    EXPECT_EQ(info.dialog, Dialog);
    int cycles = 0;
    gk::WDialogGetInteger(1002, cycles);
    EXPECT_EQ(cycles, 5) << "the responder sees what the program put";
    gk::WDialogPutInteger(1002, 30);
    return drv::Prompt_Reply{gk::IdOk, ""};
  });
  gk::WDialogShow(-1, -1, gk::IdOk, gk::Modal);
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButton), gk::IdOk);
  EXPECT_FALSE(drv::dialog_shown(Dialog));
  int cycles = 0;
  // Closing the dialog does not unload it, so the value the responder put can still be read.
  gk::WDialogGetInteger(1002, cycles);
  EXPECT_EQ(cycles, 30);
}

TEST_F(GuiDialogs, ModalDialogClosedByAClickOfTheResponderSendsNoMessage) {
  gk::WDialogLoad(Dialog);
  // The responder both pushes button 9 and replies with OK. The push closes the dialog first, so 9
  // is the exit button and the reply no longer counts.
  drv::answer("Run settings", [](const drv::Prompt_Info&) {
    drv::push_button(Dialog, 9);
    return drv::Prompt_Reply{gk::IdOk, ""};
  });
  gk::WDialogShow(-1, -1, gk::IdOk, gk::Modal);
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButton), 9);
  // The same push in a semi-modeless dialog would queue a message. Here the program learns of it
  // only through the exit button.
  EXPECT_EQ(drv::queued_messages(), 0);
}

TEST_F(GuiDialogs, UnansweredModalDialogFailsTheTestAndCancels) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, gk::IdOk, gk::Modal);
  // With no answer registered the call must still return, so it acts as if Cancel had been pressed
  // and records a failure with the dialog's title.
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButton), gk::IdCancel);
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "unanswered prompt \"Run settings\"");
  drv::clear_failures();
}

TEST_F(GuiDialogs, EnterPressesTheDefaultButtonAndEscapeCancels) {
  // The keys are pressed after typing into the first field; the responder
  // then answers with a button no key presses, so the exit button is the key's.
  struct Case {
    const char* what;
    int default_button;
    int key;
    int exit_button;
  };
  // A default button of 0 means that the program names none, and Enter then falls back to OK.
  // Escape gives Cancel whatever the default is.
  for (const Case& c : {Case{"Enter presses the OK the program names", gk::IdOk, drv::KeyEnter, gk::IdOk},
                        Case{"Enter presses OK when the program names none", 0, drv::KeyEnter, gk::IdOk},
                        Case{"Enter presses another button named", 9, drv::KeyEnter, 9},
                        Case{"Escape is Cancel", gk::IdOk, drv::KeyEscape, gk::IdCancel},
                        Case{"Escape is Cancel with no default named", 0, drv::KeyEscape, gk::IdCancel}}) {
    SCOPED_TRACE(c.what);
    gk::WDialogLoad(Dialog);
    gk::WDialogPutInteger(1002, 5);
    // The case is captured by reference, which holds because the responder runs within WDialogShow
    // in the same pass of the loop.
    drv::answer("Run settings", [&c](const drv::Prompt_Info& info) {
      drv::type_into(info.dialog, 1002, "30");
      drv::dialog_key(info.dialog, c.key);
      return drv::Prompt_Reply{1010, ""};
    });
    gk::WDialogShow(-1, -1, c.default_button, gk::Modal);
    EXPECT_EQ(gk::WInfoDialog(gk::ExitButton), c.exit_button);
    EXPECT_FALSE(drv::dialog_shown(Dialog));
    int cycles = 0;
    gk::WDialogGetInteger(1002, cycles);
    EXPECT_EQ(cycles, 30) << "what was typed stays in the field";
    // Unloading makes the next case load the dialog afresh, without the 30 typed in this one.
    gk::WDialogUnload(Dialog);
  }
  EXPECT_EQ(drv::queued_messages(), 0);
  // A dialog not shown takes no keys.
  gk::WDialogLoad(Dialog);
  // The dialog is loaded but was not shown again after the loop, so the key is refused and
  // recorded as a failure.
  drv::dialog_key(Dialog, drv::KeyEnter);
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "dialog key: dialog 102 is not shown");
  drv::clear_failures();
}

TEST_F(GuiDialogs, UserChangesOfFieldsAreMessagesOnceSwitchedOn) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, gk::IdOk, gk::SemiModeless);
  EXPECT_TRUE(drv::dialog_shown(Dialog));
  gk::Win_Message m;

  // Typing done while the messages are off is not kept for later: the first message after
  // switching them on belongs to the next change.
  drv::type_into(Dialog, 1001, "no message: field changes are off");
  EXPECT_EQ(next_message(m), 0);
  gk::WMessageEnable(gk::FieldChanged, 1);
  drv::type_into(Dialog, 1001, "x");
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.win, Dialog);
  EXPECT_EQ(m.value1, 1001);
  // For a field change both values of the message name the same field, while win names the dialog.
  EXPECT_EQ(m.value2, 1001);
  gk::WDialogPutString(1001, "the program's own change");
  EXPECT_EQ(next_message(m), 0) << "only the user's changes are messages";

  drv::choose_entry(Dialog, 1009, 3);
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.value1, 1009);
  int entry = 0;
  gk::WDialogGetMenu(1009, entry);
  EXPECT_EQ(entry, 3);
  // Radio buttons are clicked through the same driver call as check boxes. The message is only
  // awaited here, and the group, asked through its other button 1008, tells which one is on.
  drv::click_check(Dialog, 1007);
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  int radio = 0;
  gk::WDialogGetRadioButton(1008, radio);
  EXPECT_EQ(radio, 1007);
}

TEST_F(GuiDialogs, ABoxOfTextHoldsItsLinesAndCanBeMadeReadOnly) {
  constexpr int Report = 190;
  gk::WDialogLoad(Report);
  gk::WDialogShow(-1, -1, 0, gk::SemiModeless);
  // The empty line in the middle and the blanks at the start of the lines would be lost if the box
  // trimmed or joined its text.
  const std::string lines = "  1:   0.100000  0.200000\n\n  2:  -0.100000 -0.200000";
  gk::WDialogPutString(1032, lines);
  std::string s;
  gk::WDialogGetString(1032, s);
  EXPECT_EQ(s, lines) << "the lines come back whole, the empty one too";
  EXPECT_EQ(drv::field_text(Report, 1032), lines);
  int width = 0, height = 0, line_width = 0, line_height = 0;
  gk::WDialogFieldSize(1032, width, height);
  // Field 1031 of the same dialog serves as the measure of a one-line field, so the check needs no
  // fixed pixel height.
  gk::WDialogFieldSize(1031, line_width, line_height);
  EXPECT_GT(height, 4 * line_height) << "six lines are taller than a one-line field";

  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::Win_Message m;
  // The typed text has a line break in it, yet it must count as one change and not as one for each
  // line.
  drv::type_into(Report, 1032, "typed\ntext");
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.value1, 1032);
  EXPECT_EQ(next_message(m), 0) << "one change is one message";
  gk::WDialogPutString(1032, "the program's own text");
  EXPECT_EQ(next_message(m), 0);
  gk::WDialogFieldState(1032, gk::FieldReadOnly);
  EXPECT_EQ(drv::field_state(Report, 1032), gk::FieldReadOnly);
  // The driver refuses the typing and records a failure, and the text put before stays as it was.
  drv::type_into(Report, 1032, "refused");
  ASSERT_EQ(drv::failures().size(), 1u) << "a read-only box takes no typing";
  drv::clear_failures();
  EXPECT_EQ(drv::field_text(Report, 1032), "the program's own text");
  // Read-only holds back the user only: the program can still clear the field in this state.
  gk::WDialogClearField(1032);
  EXPECT_EQ(drv::field_text(Report, 1032), "");
  const std::string picture = scratch_path("report_box.png").string();
  EXPECT_TRUE(drv::render_dialog_png(Report, picture));
  std::filesystem::remove(picture);
}

// The field's value is carried through the whole test, so each expected text depends on the steps
// before it. All of them keep the two decimals of the format given with the first put.
TEST_F(GuiDialogs, ARealFieldMadeASpinnerStepsWithinItsRange) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::Win_Message m;
  gk::WDialogPutReal(1003, 1.0f, "(F4.2)");
  drv::step_spinner(Dialog, 1003, 1, false);
  EXPECT_EQ(drv::field_text(Dialog, 1003), "1.00") << "no steps yet: the keys move the cursor";
  EXPECT_EQ(next_message(m), 0);
  // The first number is the arrow step and the second the page step. Three arrow steps take 1.00
  // to 1.30, and two page steps back take that to 0.30.
  gk::WDialogSpinnerStepReal(1003, 0.1, 0.5);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  drv::step_spinner(Dialog, 1003, 3, false);
  EXPECT_EQ(drv::field_text(Dialog, 1003), "1.30");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(next_message(m), gk::FieldChanged) << "each step is a change";
    EXPECT_EQ(m.value1, 1003);
  }
  drv::step_spinner(Dialog, 1003, -2, true);
  EXPECT_EQ(drv::field_text(Dialog, 1003), "0.30");
  // A page step down from 0.30 would reach -0.20, so the value is held at 0.10.
  drv::step_spinner(Dialog, 1003, -1, true);
  EXPECT_EQ(drv::field_text(Dialog, 1003), "0.10") << "the field's range starts at 0.1";
  // The page steps above have queued messages that nobody has read, and they are dropped here.
  drain_messages();
  gk::WDialogSpinnerStepReal(1003, 2.0, 4.0);
  // Nine page steps of 4 from 0.10 would reach 36.10, so the value is held at the top of the
  // range.
  drv::step_spinner(Dialog, 1003, 9, true);
  EXPECT_EQ(drv::field_text(Dialog, 1003), "10.00") << "and ends at 10; new steps replace the old";
  float r = 0.0f;
  gk::WDialogGetReal(1003, r);
  EXPECT_EQ(r, 10.0f);
  // A step of 0 would never move the value and is refused as out of range.
  gk::WDialogSpinnerStepReal(1003, 0.0, 1.0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
  gk::WDialogSpinnerStepReal(1001, 1.0, 1.0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrFieldKind) << "a text field is no spinner";
}

TEST_F(GuiDialogs, PushButtonsOfASemiModelessDialogAreMessages) {
  gk::WDialogLoad(Dialog);
  // A semi-modeless show returns at once and leaves the dialog open, so the driver can push its
  // buttons afterwards and the program reads each push from the message queue.
  gk::WDialogShow(-1, -1, gk::IdOk, gk::SemiModeless);
  gk::Win_Message m;
  drv::push_button(Dialog, 9);
  ASSERT_EQ(next_message(m), gk::PushButton);
  EXPECT_EQ(m.win, Dialog);
  EXPECT_EQ(m.value1, 9);
  drv::push_button(Dialog, 1001);  // not a button
  ASSERT_EQ(drv::failures().size(), 1u);
  drv::clear_failures();
}

TEST_F(GuiDialogs, UnloadedDialogIsNeitherShownNorCurrent) {
  gk::WDialogLoad(Dialog);
  gk::WDialogShow(-1, -1, gk::IdOk, gk::SemiModeless);
  // Without a number the call unloads the current dialog. No other takes its place here, so the
  // current dialog is 0 afterwards.
  gk::WDialogUnload();
  EXPECT_FALSE(drv::dialog_shown(Dialog));
  EXPECT_EQ(gk::WInfoDialog(gk::CurrentDialog), 0);
  // A push on a dialog that is gone is recorded as a failure of the driver and does not crash.
  drv::push_button(Dialog, 1);
  EXPECT_EQ(drv::failures().size(), 1u);
  drv::clear_failures();
}

TEST_F(GuiDialogs, ClearFieldEmptiesTextsAndLists) {
  gk::WDialogLoad(Dialog);
  gk::WDialogPutString(1001, "abc");
  gk::WDialogClearField(1001);
  EXPECT_EQ(drv::field_text(Dialog, 1001), "");
  gk::WDialogClearField(1010);
  // Starting at -1 shows that the 0 for "no entry" is written by the call.
  int entry = -1;
  gk::WDialogGetMenu(1010, entry);
  EXPECT_EQ(entry, 0);
  // Clearing a list removes its entries and not just the choice, so even entry 1 is out of range
  // afterwards.
  gk::WDialogPutOption(1010, 1);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

// A button BESIDE the control before it stands at its right in its row,
// not in the row of push buttons, and still sends its push.
TEST_F(GuiDialogs, AButtonBesideItsControlStandsInItsRow) {
  constexpr int beside = 241;
  gk::WDialogLoad(beside);
  gk::WDialogShow(-1, -1, gk::IdOk, gk::SemiModeless);
  ASSERT_TRUE(drv::render_dialog_png(beside, ::testing::TempDir() + "beside.png"));
  const auto rect = [](int field) { return drv::field_rect(beside, field); };
  // A rectangle holds left, top, width and height. Two fields share a row when their vertical
  // centres differ by at most half the taller one: with heights of 20 and 30 that allows 15
  // pixels, so fields of unequal height still pass.
  const auto same_row = [](const std::array<int, 4>& a, const std::array<int, 4>& b) {
    const int ca = a[1] + a[3] / 2, cb = b[1] + b[3] / 2;
    return std::abs(ca - cb) <= std::max(a[3], b[3]) / 2;
  };
  const auto right_of = [](const std::array<int, 4>& a, const std::array<int, 4>& b) { return a[0] >= b[0] + b[2]; };
  // Each pair names a field and the one it must stand beside. Some pairs form a chain, as 2407,
  // 2408 and 2409 each follow the one before, so a row can hold more than two fields.
  for (const auto& [button, control] :
       std::vector<std::pair<int, int>>{{2402, 2401}, {2404, 2403}, {2405, 2404}, {2407, 2406}, {2408, 2407}, {2409, 2408}}) {
    EXPECT_TRUE(same_row(rect(button), rect(control))) << button;
    EXPECT_TRUE(right_of(rect(button), rect(control))) << button;
    EXPECT_GT(rect(button)[2], 0) << button;
  }
  EXPECT_LT(rect(2404)[2], rect(2401)[2]) << "a button beside a swatch keeps its own width";
  // The top of OK must be at or below the bottom edge of 2406. The - 1 makes the strict comparison
  // accept two rows that touch.
  EXPECT_GT(rect(1)[1], rect(2406)[1] + rect(2406)[3] - 1) << "OK stays in the row of push buttons";
  EXPECT_GT(rect(2410)[1], rect(2406)[1] + rect(2406)[3] - 1) << "a control without BESIDE begins a row";
  gk::WDialogSelect(beside);
  gk::WDialogFieldState(2408, gk::FieldHidden);
  EXPECT_EQ(drv::field_state(beside, 2408), gk::FieldHidden);
  // A hidden field still takes its entries and its choice from the program. This one is a menu, so
  // BESIDE works for kinds other than buttons too.
  gk::WDialogPutMenu(2408, {"a", "b"}, 2);
  int entry = 0;
  gk::WDialogGetMenu(2408, entry);
  EXPECT_EQ(entry, 2);
  gk::Win_Message m;
  drv::push_button(beside, 2404);
  ASSERT_EQ(next_message(m), gk::PushButton);
  EXPECT_EQ(m.value1, 2404);
  // An unknown field gives a rectangle of four zeros and one recorded failure, which is expected
  // and cleared.
  EXPECT_EQ(drv::field_rect(beside, 9999), (std::array<int, 4>{}));
  ASSERT_EQ(drv::failures().size(), 1u);
  drv::clear_failures();
}
