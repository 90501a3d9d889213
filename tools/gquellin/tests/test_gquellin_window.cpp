// The program as the user meets it: start-up with a file, the check of the
// form with its messages, the atoms grid, Run with its start and the view of
// the listing, the result views, help, and runs of the quellin built beside
// it, with and without the irreps of the full group. Run on an edited form
// asks first whether to save it (quellin runs on the file as saved).
#include "gquellin_test_support.h"

namespace gquellin_test {
namespace {

using Window = Gquellin_Test;
constexpr int form = gq::form_dialog;
namespace f = gq::field;

void write_job(const fs::path& file) {
  write_file(file, {"TITLE job", "SPGR P -1", "KVEC 0.5 0.0 0.0 X", "BASIR", "ATOM Fe Fe 0.1 0.2 0.3"});
}

// Escape on the form of the main window leaves it as it is: shown, with
// what the user typed, and no chooser opened; the program goes on.
TEST_F(Window, EscapeLeavesTheMainWindowAsItIs) {
  write_job(dir / "abc.smb");
  bool shown = false;
  int client = 0;
  std::string title;
  drv::user_step([&] {
    drv::type_into(form, f::title, "typed");
    drv::dialog_key(form, drv::KeyEscape);
  });
  drv::user_step([&] {
    shown = drv::dialog_shown(form);
    client = drv::client_dialog(0);
    title = drv::field_text(form, f::title);
  });
  drv::answer_button("Save", 2);  // Exit asks about the typed title: No
  then_exit();
  EXPECT_EQ(run({"abc.smb"}), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(client, form);
  EXPECT_EQ(title, "typed");
  ASSERT_EQ(drv::prompts().size(), 1u) << "no chooser, only the question at Exit";
  EXPECT_EQ(drv::prompts().front().title, "Save");
}

TEST_F(Window, AnArgumentGivesTheCodeTheStemAndTheForm) {
  fs::create_directories(dir / "mydir");
  write_job(dir / "mydir" / "abc.smb");
  std::string stem, working, title, png_error;
  drv::user_step([&] {
    stem = drv::field_text(form, f::stem);
    working = drv::field_text(form, f::working_directory);
    title = drv::window_title(0);
    EXPECT_TRUE(drv::render_window_png(0, (dir / "gquellin.png").string()));
  });
  then_exit();
  EXPECT_EQ(run({"mydir/abc.smb"}), 0);
  EXPECT_EQ(gq::Code, "mydir/abc");
  EXPECT_EQ(gq::Stem, "abc");
  EXPECT_EQ(stem, "abc");
  EXPECT_EQ(working, dir.string());
  EXPECT_EQ(title, "Quellin Gui Interface");
  EXPECT_EQ(gq::Smb_Data.space_group, "P -1");
  EXPECT_EQ(gq::Smb_Data.n_atoms, 1);
  gk::Rgba_Image image;
  ASSERT_TRUE(drv::read_png((dir / "gquellin.png").string(), image, png_error)) << png_error;

  next_case();
  then_exit();
  EXPECT_EQ(run({"abc"}), 0);
  EXPECT_EQ(gq::Code, "") << "no \".\": an empty form";
  EXPECT_TRUE(errors().empty());
  next_case();
  then_exit();
  EXPECT_EQ(run({"my.dir/abc.smb"}), 0);
  EXPECT_EQ(gq::Code, "my") << "cut at the first \".\"";
  EXPECT_EQ(errors(), (std::vector<std::string>{"File not exists (my.smb)"}));
}

// The window opens whole on a screen of 1280 x 1024: its frame within it,
// the form inside the frame and every control of the form whole.
TEST_F(Window, TheWindowOpensWholeOnAScreenOf1280By1024) {
  write_job(dir / "abc.smb");
  std::vector<std::string> faults;
  drv::user_step([&] { faults = drv::screen_faults(); });
  then_exit();
  EXPECT_EQ(run({"abc.smb"}), 0);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST_F(Window, TheCheckShowsEveryMessageAndNothingIsWrittenOrStarted) {
  drv::user_step([&] {
    gk::WDialogSelect(form);
    gk::WDialogPutString(f::stem, "");
    gk::WDialogPutString(f::space_group, "");
    gk::WGridClearCell(f::k_vector, 2, 1);
    gk::WDialogPutInteger(f::n_atoms, 1);
    gk::WDialogFieldState(f::atoms, gk::FieldEnabled);
    gk::WGridPutCellString(f::atoms, 1, 1, "Fe");  // its coordinates left empty
    gk::WGridClearCell(f::atoms, 2, 1);
    drv::select_menu(gq::cmd_run);
  });
  drv::user_step([&] { drv::select_menu(gq::cmd_save); });
  drv::answer_button("Save", 2);  // Exit with the edits: No
  then_exit();
  EXPECT_EQ(run({}), 0);
  const std::vector<std::string> one_check{"Codefil isn't defined", "Space Group isn't defined", "K-Vector isn't defined",
                                           "Maybe some cells on Atoms informations aren't defined"};
  std::vector<std::string> twice = one_check;
  twice.insert(twice.end(), one_check.begin(), one_check.end());
  EXPECT_EQ(errors(), twice);
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Window, AWorkingDirectoryThatCannotBeEnteredIsReported) {
  write_job(dir / "abc.smb");
  drv::user_step([&] {
    gk::WDialogSelect(form);
    gk::WDialogPutString(f::working_directory, (dir / "nowhere").string());
    drv::select_menu(gq::cmd_save);
  });
  then_exit();
  EXPECT_EQ(run({"abc.smb"}), 0);
  EXPECT_EQ(errors(), (std::vector<std::string>{"The working directory " + (dir / "nowhere").string() +
                                                " cannot be entered"}));
  EXPECT_EQ(file_lines(dir / "abc.smb").front(), "TITLE job") << "nothing written";
}

TEST_F(Window, TheNumberOfAtomsSetsTheRowsOfTheGrid) {
  std::vector<std::string> labels;
  int rows_at_zero = 0, state_at_zero = -1, rows_at_five = 0;
  drv::user_step([&] { drv::type_into(form, f::n_atoms, "5"); });
  drv::user_step([&] {
    rows_at_five = gk::WInfoGrid(f::atoms, gk::GridRows);
    for (int i = 1; i <= 5; ++i) labels.push_back(drv::grid_row_label(form, f::atoms, i));
    drv::type_into(form, f::n_atoms, "0");
  });
  drv::user_step([&] {
    rows_at_zero = gk::WInfoGrid(f::atoms, gk::GridRows);
    state_at_zero = drv::field_state(form, f::atoms);
  });
  drv::answer_button("Save", 2);
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(rows_at_five, 5);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[0], "Atom #             1");
  EXPECT_EQ(labels[4], "Atom #             5");
  EXPECT_EQ(rows_at_zero, 3);
  EXPECT_EQ(state_at_zero, gk::FieldDisabled);
}

TEST_F(Window, RunWritesTheFileStartsQuellinHiddenAndShowsTheListing) {
  write_job(dir / "abc.smb");
  write_file(dir / "abc.qln", {"the listing"});
  write_file(dir / "abc.px", {"the blocks"});
  fs::remove(dir / "abc.smb");
  std::string title, listing;
  bool main_open = false;
  drv::user_step([&] {
    gk::WDialogSelect(form);
    gk::WDialogPutString(f::stem, "abc");
    gk::WDialogPutString(f::space_group, "P -1");
    drv::answer_button("Save", 1);  // Run on the edited form: Yes, save it first
    drv::select_menu(gq::cmd_run);
  });
  // Run, Exit and the main window's close box while the listing is open
  // are not carried out, and the user is told so.
  drv::answer_button("Information Message", 1, true);
  drv::user_step([&] {
    title = drv::window_title(1);
    listing = drv::editor_text(1);
    drv::select_menu(gq::cmd_run);
  });
  drv::user_step([&] { drv::select_menu(gq::cmd_exit); });
  drv::user_step([&] { drv::request_close(0); });
  drv::user_step([&] {
    main_open = drv::window_open(0);
    EXPECT_EQ(drv::processes().size(), 1u) << "quellin was not run again";
    drv::request_close(1);
  });
  std::vector<std::string> views;
  for (int command : {gq::cmd_qln, gq::cmd_px, gq::cmd_edit_input}) {
    drv::user_step([command] { drv::select_menu(command); });
    drv::user_step([&] {
      views.push_back(drv::editor_text(1));
      drv::request_close(1);
    });
  }
  drv::user_step([&] {
    drv::script_start(1);
    drv::select_menu(gq::cmd_run);
  });
  drv::user_step([&] { drv::request_close(1); });
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(file_lines(dir / "abc.smb"),
            (std::vector<std::string>{"TITLE ", "SPGR  P -1", "KVEC   0.0000  0.0000  0.0000   ", "BASIR"}));
  ASSERT_EQ(drv::processes().size(), 2u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"quellin", "abc"}));
  EXPECT_EQ(drv::processes()[0].program, QUELLIN_PROGRAM) << "quellin found in its folder of the build tree";
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcHide | gk::ProcBlocked);
  EXPECT_EQ(drv::processes()[0].directory, dir.string());
  EXPECT_EQ(title, "Quellin Text Editor");
  EXPECT_NE(listing.find("the listing"), std::string::npos);
  EXPECT_TRUE(main_open);
  ASSERT_EQ(views.size(), 3u);
  EXPECT_NE(views[0].find("the listing"), std::string::npos);
  EXPECT_NE(views[1].find("the blocks"), std::string::npos);
  EXPECT_NE(views[2].find("SPGR  P -1"), std::string::npos);
  EXPECT_EQ(errors(), (std::vector<std::string>{"The program quellin ended with the status 1"}));
  std::vector<std::string> told;
  for (const auto& p : drv::prompts())
    if (p.title == "Information Message") told.push_back(p.message);
  EXPECT_EQ(told, std::vector<std::string>(3, "The window \"Quellin Text Editor\" is open: close it first, then choose "
                                              "the command again"));
}

TEST_F(Window, NewKeepsTheTwoOptionsAndACancelledSaveAsWritesUnderTheCurrentName) {
  write_file(dir / "abc.smb", {"TITLE job", "SPGR P -1", "FULL_GROUP_IR    2   2  1  1", "KVEC 0.5 0.0 0.0 X",
                               "BASIR", "SUBL Fe 1", "At 0.1 0.2 0.3"});
  int full = 0, sublattices = 0;
  std::string title, stem;
  drv::user_step([&] {
    drv::answer("Quellin Gui Interface", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
    drv::select_menu(gq::cmd_save_as);
  });
  drv::user_step([&] { drv::select_menu(gq::cmd_new); });
  drv::user_step([&] {
    gk::WDialogSelect(form);
    gk::WDialogGetCheckBox(f::full_irreps, full);
    gk::WDialogGetCheckBox(f::explicit_sublattices, sublattices);
    title = drv::field_text(form, f::title);
    stem = drv::field_text(form, f::stem);
  });
  then_exit();
  EXPECT_EQ(run({"abc.smb"}), 0);
  const auto lines = file_lines(dir / "abc.smb");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "TITLE job");
  EXPECT_EQ(lines[2], gq::irreps_warning_line) << "written again under its name, the option kept (no table here)";
  EXPECT_EQ(lines.back(), "At     0.10000  0.20000  0.30000");
  EXPECT_EQ(full, 1);
  EXPECT_EQ(sublattices, 1);
  EXPECT_EQ(title, "");
  EXPECT_EQ(stem, "");
}

TEST_F(Window, HelpOpensTheHtmlPageOfTheSuiteDirectory) {
  drv::user_step([] { drv::select_menu(gq::cmd_help); });
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(drv::help_pages().empty()) << "nothing without PRADEX";
  next_case();
  setenv("PRADEX", "/opt/px", 1);
  drv::user_step([] { drv::select_menu(gq::cmd_help); });
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(drv::help_pages(), (std::vector<std::string>{"/opt/px/Html/quellin.html"}));
}

// quellin itself, from the folder it was built in.
class End_To_End : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    const char* path = std::getenv("PATH");
    saved_path = path ? path : "";
    setenv("PATH", (fs::path(QUELLIN_PROGRAM).parent_path().string() + ":" + saved_path).c_str(), 1);
    drv::run_processes(true);
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    Window::TearDown();
  }
  std::string saved_path;
};

TEST_F(End_To_End, QuellinRunsOnTheWrittenJob) {
  write_job(dir / "job.smb");
  std::string listing;
  drv::user_step([] { drv::select_menu(gq::cmd_run); });
  drv::user_step([&] {
    listing = drv::editor_text(1);
    drv::request_close(1);
  });
  then_exit();
  EXPECT_EQ(run({"job.smb"}), 0);
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_NE(listing.find(" => Propagation vector:   0.5000  0.0000  0.0000"), std::string::npos) << listing;
}

// A magnetic job written as quellin's page writes it (BASIR AXI) stays
// magnetic through the form, the run and the saved file.
TEST_F(End_To_End, AnAxialJobStaysAxialThroughTheFormTheFileAndTheRun) {
  write_file(dir / "job.smb", {"TITLE job", "SPGR P -1", "KVEC 0.5 0.0 0.0 X", "BASIR AXI", "ATOM Fe Fe 0.1 0.2 0.3"});
  std::string listing;
  drv::user_step([] { drv::select_menu(gq::cmd_run); });
  drv::user_step([&] {
    listing = drv::editor_text(1);
    drv::request_close(1);
  });
  drv::user_step([] { drv::select_menu(gq::cmd_save); });  // Run leaves the file as it is
  then_exit();
  EXPECT_EQ(run({"job.smb"}), 0);
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_FALSE(gq::Smb_Data.polar) << "the form showed axial vectors";
  const auto lines = file_lines(dir / "job.smb");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "BASIR AXIAL"), lines.end());
  EXPECT_NE(listing.find(" => Calculation for axial vectors"), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" => Calculation for polar vectors"), std::string::npos);
}

// quellin stops on a group it cannot build; why stands on its console,
// which gquellin's hidden run keeps for the error box.
TEST_F(End_To_End, AFailedRunSaysWhyInTheBox) {
  write_file(dir / "job.smb", {"TITLE job", "SPGR Q 9 z", "KVEC 0.5 0.0 0.0 X", "BASIR", "ATOM Fe Fe 0.1 0.2 0.3"});
  drv::user_step([] { drv::select_menu(gq::cmd_run); });
  drv::user_step([] { drv::request_close(1); });
  then_exit();
  EXPECT_EQ(run({"job.smb"}), 0);
  const std::vector<std::string> boxes = errors();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& box = boxes.front();
  EXPECT_EQ(box.rfind("The program quellin ended with the status 1:\n", 0), 0u) << box;
  EXPECT_NE(box.find("Q 9 z not determined!\n => Please provide the generators in a XX.in file"),
            std::string::npos)
      << box;
}

// Run on a job as it was opened runs quellin on the user's file untouched;
// Save writes every digit read and each species as the file gave it, and
// quellin analyses the vector the file gave.
TEST_F(End_To_End, RunLeavesTheFileAndSaveKeepsEveryDigitAndSpecies) {
  const std::vector<std::string> job = {"TITLE Mn and Co", "SPGR P n m a", "KVEC 0.123456 0 0.0004 GP", "BASIR",
                                        "ATOM Mn1 Mn 0.05 0.25 0.98", "ATOM Co1 Co 0.123457 0.75 0.333333"};
  write_file(dir / "mn.smb", job);
  const std::optional<gq::Smb_Input_Type> read = gq::Read_Smb_Job("mn");
  ASSERT_TRUE(read);
  std::vector<std::string> listings, after_run;
  const auto run_and_keep = [&] {
    drv::user_step([] { drv::select_menu(gq::cmd_run); });
    drv::user_step([&] {
      listings.push_back(drv::editor_text(1));
      after_run = file_lines(dir / "mn.smb");
      drv::request_close(1);
    });
  };
  run_and_keep();
  drv::user_step([] { drv::select_menu(gq::cmd_save); });
  run_and_keep();
  then_exit();
  EXPECT_EQ(run({"mn.smb"}), 0);
  EXPECT_TRUE(errors().empty()) << errors().front();
  ASSERT_EQ(listings.size(), 2u);
  for (const std::string& listing : listings)
    EXPECT_NE(listing.find(" The propagation vector is k=( 0.12346, 0.00000, 0.00040)"), std::string::npos)
        << listing;
  const std::vector<std::string> saved = file_lines(dir / "mn.smb");
  ASSERT_EQ(saved.size(), 6u);
  EXPECT_EQ(saved[4].substr(0, 15), "ATOM Mn1  Mn   ") << "the species stays the species";
  EXPECT_EQ(saved[5].substr(0, 15), "ATOM Co1  Co   ");
  // What Save wrote reads back as the job the file gave, every value.
  const std::optional<gq::Smb_Input_Type> back = gq::Read_Smb_Job("mn");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->k_vector, read->k_vector);
  EXPECT_EQ(back->zone_label, "GP");
  ASSERT_EQ(back->n_atoms, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back->atoms[i].xyz, read->atoms[i].xyz) << i;
    EXPECT_EQ(back->atoms[i].species, read->atoms[i].species) << i;
  }
}

// A job whose file is not saved yet: Run asks, and No runs nothing and
// writes nothing.
TEST_F(Window, RunOnAJobNeverSavedAsksAndNoWritesNothing) {
  drv::user_step([&] {
    drv::type_into(form, f::stem, "fresh");
    drv::type_into(form, f::space_group, "P -1");
  });
  drv::user_step([] {
    drv::answer_button("Save", 2);
    drv::select_menu(gq::cmd_run);
  });
  drv::answer_button("Save", 2);
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "The input fresh.smb is not saved: quellin runs on the input as it is saved"}));
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(End_To_End, QuellinReadsTheFullGroupIrrepsBlock) {
  write_file(dir / "job.smb", {"TITLE job", "SPGR P -1", "KVEC 0.0 0.0 0.0 GM", "BASIR", "ATOM Fe Fe 0.1 0.2 0.3"});
  write_table(dir / "PIR_data.txt", p_1_bar_gamma());
  setenv("PRADEX", dir.c_str(), 1);
  std::string listing;
  drv::user_step([] {
    drv::click_check(form, f::full_irreps);
    drv::answer_button("Save", 1);
    drv::select_menu(gq::cmd_run);
  });
  drv::user_step([&] {
    listing = drv::editor_text(1);
    drv::request_close(1);
  });
  then_exit();
  EXPECT_EQ(run({"job.smb"}), 0);
  EXPECT_TRUE(errors().empty()) << errors().front();
  const auto lines = file_lines(dir / "job.smb");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FULL_GROUP_IR    2   2  1  1"), lines.end());
  EXPECT_NE(listing.find("SG_SYMM: -x,-y,-z"), std::string::npos) << listing;
}

}  // namespace
}  // namespace gquellin_test
