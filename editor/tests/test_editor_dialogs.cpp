// The General dialog and the simulated-annealing page under the driver:
// what they show for the stored values, how their controls follow the
// choices at once, what OK stores and Cancel leaves, and the edit read back
// by the engine's reader from the saved file; and the resources the editor
// addresses.
#include "editor_test_support.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorDialogs = Editor_Test;

// Passed by name as a whole user step, or called as the last act inside one. Steps queued after it
// would find the program already leaving.
void exit_program() { drv::select_menu(ed::cmd_exit); }

// Reads which radio button of the General dialog is on. The query names no dialog, so 103 has to
// be made the current one first. It is asked with 1001, the first button of the group, and gives
// back the identifier of the selected one: 1001, 1002 or 1003.
int selected_radio() {
  gk::WDialogSelect(ed::general_dialog);
  int selected = 0;
  gk::WDialogGetRadioButton(1001, selected);
  return selected;
}

// The text of the file with one line replaced by another.
std::string with_line(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced, and from may span several lines to pin down one row of
  // figures. A text that is not found is reported and the input returned unchanged, since replace
  // at npos would throw.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The steps are queued first and played while run_program runs, one after the other as the program
// comes back for input. The original is read before that, because Save overwrites x.pcr.
TEST_F(EditorDialogs, TheTitleEditIsReadBackByTheEngineAndNothingElseChanges) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_general); });
  drv::user_step([] {
    // The field leaves out the COMM that the stored title carries. The new title is typed without
    // it as well, and OK puts it back.
    EXPECT_EQ(drv::field_text(103, 1023), "Two phases for the editor");
    drv::type_into(103, 1023, "Edited title");
    drv::push_button(103, 1);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  drv::user_step(exit_program);
  run_program({"x"});
  // The whole rendering is compared, not just the title, so a save that disturbed any other
  // rendered value would fail here.
  EXPECT_EQ(rendering_of("x"), with_line(original, "COMM Two phases for the editor", "COMM Edited title"));
  // rendering_of leaves what it read in the engine's globals, so this is the title taken from the
  // file and not the one the dialog stored.
  EXPECT_EQ(en::Pcr_Title, "COMM Edited title");
}

// Two rounds on one file: the second opens what the first saved, which is why Opt must still be on
// at the very end, beside the new Cry.
TEST_F(EditorDialogs, TheKindOfCalculationAndOptAreReadBackByTheEngine) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  // Opt alone: the engine reads it back, and every other field as before.
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_general); });
  drv::user_step([] {
    EXPECT_EQ(selected_radio(), 1001);
    drv::click_check(103, 1038);
    drv::push_button(103, 1);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  drv::user_step(exit_program);
  run_program({"x"});
  // The search text runs on into the following comment lines, because a row of small figures alone
  // could match elsewhere. Only the fourth figure changes, from 0 to 1.
  EXPECT_EQ(rendering_of("x"), with_line(original, "   0   0   0   0   1\n!\n!Ipr", "   0   0   0   1   1\n!\n!Ipr"));
  EXPECT_TRUE(en::Run_Flags.Opt);
  // Cry 0 to 1: the engine reads an integrated-intensity job.
  drv::start();
  // The editor's state is global and outlives run_program. A second run in the same test needs it
  // reset, and the driver started again, before new steps are queued.
  ed::Reset_Editor_State();
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_general); });
  drv::user_step([] {
    drv::click_check(103, 1002);
    drv::push_button(103, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(en::Run_Flags.Cry, 1);
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step(exit_program);
  run_program({"x"});
  std::string failure;
  // The reader's reason comes back through failure. An empty one means the file was accepted.
  rendering_of("x", &failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(en::Run_Flags.Cry, 1);
  EXPECT_TRUE(en::Run_Flags.Opt);
}

TEST_F(EditorDialogs, GeneralTable) {
  control_file(two_phase_text);
  struct Case {
    int cry;
    std::string title;
    // Decides whether OK stores the title with COMM in front. With true, "COMM abc" is shown as
    // "abc" and stored as "COMM abc"; with false the same title is stored as "abc". The prefix is
    // matched by case: "comm abc" is shown whole and becomes "COMM comm abc".
    bool old_layout;
    int radio;        // selected at opening
    std::string shown;
    std::string stored;  // after OK
  };
  const std::string long_title = "COMM " + std::string(120, 't');
  for (const Case& c : {Case{0, "COMM abc", true, 1001, "abc", "COMM abc"},
                        Case{1, "COMM abc", false, 1002, "abc", "abc"},
                        Case{3, "comm abc", true, 1003, "comm abc", "COMM comm abc"},
                        Case{2, "plain", false, 1001, "plain", "plain"},
                        Case{0, long_title, true, 1001, std::string(120, 't'), long_title}}) {
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button("Information Message", 1);
    // The case's values are set inside a step, when x.pcr has already been loaded; set any
    // earlier, the loading would replace them.
    drv::user_step([c] {
      en::Run_Flags.Cry = c.cry;
      en::Pcr_Title = c.title;
      en::Old_Layout = c.old_layout;
      drv::push_button(ed::main_dialog, ed::button_general);
    });
    drv::user_step([c] {
      EXPECT_EQ(drv::field_text(103, 1023), c.shown) << c.cry;
      EXPECT_EQ(selected_radio(), c.radio) << c.cry;
      // The annealing button is open for Cry 3 alone. Cry 2 has no radio button of its own and
      // opens on 1001, yet OK must leave it at 2.
      EXPECT_EQ(drv::field_state(103, 1040), c.cry == 3 ? gk::FieldEnabled : gk::FieldDisabled) << c.cry;
      drv::push_button(103, 1);
    });
    drv::user_step([c] {
      EXPECT_EQ(en::Run_Flags.Cry, c.cry) << "OK without a choice keeps the kind, the Monte Carlo search too";
      EXPECT_EQ(en::Pcr_Title, c.stored);
      // The file's own values go back into the model before the exit, for which this test queues
      // no answer to a "Save" question.
      en::Pcr_Title = "COMM Two phases for the editor";
      en::Old_Layout = true;
      en::Run_Flags.Cry = 0;
      exit_program();
    });
    run_program({"x"});
    int information = 0;
    for (const auto& p : drv::prompts())
      if (p.message == "Option not available in Morvet") ++information;
    EXPECT_EQ(information, c.cry == 2 ? 1 : 0);
    drv::clear_failures();
  }
}

TEST_F(EditorDialogs, TheAnnealingButtonFollowsTheChoiceAndCancelStoresNothing) {
  control_file(two_phase_text);
  drv::user_step([] {
    en::Run_Flags.Cry = 3;
    drv::push_button(ed::main_dialog, ed::button_general);
  });
  // A click and its effect are in separate steps: the program handles the click between them, so
  // the field state is only worth reading in the next step.
  drv::user_step([] {
    drv::click_check(103, 1001);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(103, 1040), gk::FieldDisabled) << "1001 disables it at once";
    drv::click_check(103, 1003);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(103, 1040), gk::FieldEnabled);
    drv::type_into(103, 1023, "not stored");
    drv::push_button(103, 9);
  });
  drv::user_step([] { drv::push_button(103, 2); });
  drv::user_step([] {
    EXPECT_EQ(en::Pcr_Title, "COMM Two phases for the editor");
    EXPECT_EQ(en::Run_Flags.Cry, 3);
    exit_program();
  });
  // Cry 3 was set in the model and is not in the file, so the exit asks about saving; button 2
  // declines. Answers are queued too and only have to be there before run_program.
  drv::answer_button("Save", 2);
  run_program({"x"});
  EXPECT_EQ(drv::help_pages(), (std::vector<std::string>{"/morvet_htman/dialog_general.htm"}));
}

// Opens the General dialog (Cry 3) and the annealing page over it.
void open_annealing_page() {
  // Cry has to be 3 before the dialog opens, otherwise button 1040 is disabled and the page cannot
  // be reached.
  drv::user_step([] {
    en::Run_Flags.Cry = 3;
    drv::push_button(ed::main_dialog, ed::button_general);
  });
  drv::user_step([] { drv::push_button(103, 1040); });
}

TEST_F(EditorDialogs, AnnealingTable) {
  control_file(two_phase_text);
  drv::user_step([] {
    en::Search_Control_Type& s = en::Search_Control;
    s.NAlgor = 2;
    s.ISwap = 0;
    s.Seed.fill(0);
    s.Var_Real_Imag = 3;
    s.Switch_Coefficients = {1, 0, 1};
    s.T_ini = 4.5f;
    s.Accept = 0.01f;
    s.Nsolu = 1;
  });
  open_annealing_page();
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(146));
    EXPECT_EQ(drv::field_text(146, 1009), "Percentage of accepted configurations for convergence:");
    gk::WDialogSelect(146);
    int item = 0;
    gk::WDialogGetMenu(1220, item);
    // The menu entry is not the stored number: NAlgor 2 is entry 1, and entry 3 stores NAlgor 1.
    // The label 1009 changes with the entry.
    EXPECT_EQ(item, 1);
    EXPECT_EQ(drv::field_state(146, 1229), gk::FieldDisabled);
    EXPECT_EQ(drv::field_text(146, 1029), "0");
    EXPECT_EQ(drv::field_text(146, 1221), "4.500");
    EXPECT_EQ(gk::WInfoGrid(1231, gk::GridRows), 3);
    EXPECT_EQ(drv::field_state(146, 1231), gk::FieldDisabled) << "until 1230 is named";
    for (int row = 1; row <= 3; ++row) {
      // Starts at -1, which is neither state, so a query that fills in nothing cannot pass for an
      // unticked box.
      int checked = -1;
      gk::WGridGetCellCheckBox(1231, 1, row, checked);
      EXPECT_EQ(checked, row == 2 ? 0 : 1) << row;
    }
    drv::choose_entry(146, 1220, 3);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(146, 1009), "Lowest admissible average step for convergence:");
    drv::type_into(146, 1230, "13");
  });
  drv::user_step([] {
    gk::WDialogSelect(146);
    EXPECT_EQ(gk::WInfoGrid(1231, gk::GridRows), 3) << "13 is refused";
    drv::type_into(146, 1230, "4");
  });
  drv::user_step([] {
    gk::WDialogSelect(146);
    EXPECT_EQ(gk::WInfoGrid(1231, gk::GridRows), 4);
    EXPECT_EQ(drv::field_state(146, 1231), gk::FieldEnabled);
    drv::push_button(146, 2);  // Cancel
  });
  drv::user_step([] {
    EXPECT_EQ(en::Search_Control.NAlgor, 2) << "Cancel changes nothing";
    EXPECT_EQ(en::Search_Control.Var_Real_Imag, 3);
    // The General dialog is still open under the page, so the page can be opened again from it and
    // shows the stored values, not the cancelled ones.
    drv::push_button(103, 1040);
  });
  drv::user_step([] {
    drv::type_into(146, 1230, "0");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(146, 1231), gk::FieldDisabled);
    drv::push_button(146, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(en::Search_Control.Var_Real_Imag, 3) << "OK with 0 keeps the stored count";
    EXPECT_EQ(en::Search_Control.Switch_Coefficients, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(en::Search_Control.Seed[0], 0) << "seed 0 stays 0";
    EXPECT_EQ(en::Search_Control.ISwap, 0);
    drv::push_button(103, 2);  // the page's OK stays after the General Cancel
  });
  drv::user_step([] {
    EXPECT_EQ(en::Search_Control.Var_Real_Imag, 3);
    exit_program();
  });
  drv::answer_button("Save", 2);
  run_program({"x"});
}

TEST_F(EditorDialogs, TheAnnealingLinesAreReadBackByTheEngine) {
  control_file(two_phase_text);
  open_annealing_page();
  drv::user_step([] {
    drv::choose_entry(146, 1220, 3);
    drv::click_check(146, 1228);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(146, 1229), gk::FieldEnabled);
    drv::type_into(146, 1229, "5");
    // The count typed here gives the grid its three rows and enables it, so the cells can be
    // ticked only in the next step.
    drv::type_into(146, 1230, "3");
  });
  drv::user_step([] {
    // Column 1, rows 1 and 3 are ticked and row 2 is left alone, which gives the stored
    // coefficients 1, 0, 1.
    drv::click_cell_check(146, 1231, 1, 1);
    drv::click_cell_check(146, 1231, 1, 3);
    drv::push_button(146, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(en::Search_Control.NAlgor, 1);
    EXPECT_EQ(en::Search_Control.ISwap, 5);
    EXPECT_EQ(en::Search_Control.Var_Real_Imag, 3);
    EXPECT_EQ(en::Search_Control.Switch_Coefficients, (std::vector<int>{1, 0, 1}));
    drv::push_button(103, 1);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  drv::user_step(exit_program);
  run_program({"x"});
  std::string failure;
  rendering_of("x", &failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(en::Run_Flags.Cry, 3);
  EXPECT_EQ(en::Search_Control.NAlgor, 1);
  EXPECT_EQ(en::Search_Control.ISwap, 5);
  EXPECT_EQ(en::Search_Control.Var_Real_Imag, 3);
}

TEST(EditorResources, EveryDialogAndControlTheEditorAddressesExists) {
  namespace gk = tlvr::gui_kit;
  // Each entry is a dialog, a control and the kind of field expected. The check returns one text
  // for each mismatch, so an empty list passes and a failure prints what is wrong. No window is
  // opened. A control newly addressed by the editor has to be added here to be covered.
  std::vector<gk::Control_Use> uses;
  for (int b : ed::main_buttons) uses.push_back({181, b, gk::FieldButton});
  for (int l : {1010, 1011, 1012, 1013, 1014, 1015, 1021, 1056, 1389}) uses.push_back({181, l, gk::FieldLabel});
  uses.push_back({181, 1287, gk::FieldPicture});
  uses.push_back({102, 1351, gk::FieldLabel});
  uses.push_back({102, 1312, gk::FieldLabel});
  uses.push_back({102, 1289, gk::FieldPicture});
  for (int l = 1011; l <= 1015; ++l) uses.push_back({102, l, gk::FieldLabel});
  uses.push_back({103, 1023, gk::FieldString});
  for (int r : {1001, 1002, 1003}) uses.push_back({103, r, gk::FieldRadio});
  uses.push_back({103, 1038, gk::FieldCheckBox});
  for (int b : {1040, 1, 2, 9}) uses.push_back({103, b, gk::FieldButton});
  for (int m : {1220, 1223}) uses.push_back({146, m, gk::FieldMenu});
  for (int r : {1221, 1285, 1225}) uses.push_back({146, r, gk::FieldReal});
  for (int i : {1224, 1226, 1227, 1217, 1218, 1029, 1229, 1230}) uses.push_back({146, i, gk::FieldInteger});
  for (int c : {1219, 1228}) uses.push_back({146, c, gk::FieldCheckBox});
  uses.push_back({146, 1009, gk::FieldLabel});
  uses.push_back({146, 1231, gk::FieldGrid});
  for (int b : {1, 2, 9}) uses.push_back({146, b, gk::FieldButton});
  EXPECT_EQ(gk::check_control_uses(gk::program_resources(), uses), std::vector<std::string>{});
  EXPECT_EQ(gk::WResourceString(40039), "Run Quellin profram");
  EXPECT_EQ(gk::WResourceString(40102), "Gorvex Program");
}

}  // namespace
