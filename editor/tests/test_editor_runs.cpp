// The engine run and the outside programs of the Editor menu: the argument
// vectors and folders of the starts, the data-file chooser, a start that
// fails, a real run of the console engine reloaded, the built-in and the
// outside text editor, and the model as it would be written.
#include "editor_test_support.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorRuns = Editor_Test;

void exit_program() { drv::select_menu(ed::cmd_exit); }

// Counts the recorded prompts whose title equals the given one exactly. An empty title is a real
// one here: the question about reloading the control file has none, so count_titled("") counts
// those questions.
int count_titled(const std::string& title) {
  int n = 0;
  for (const auto& p : drv::prompts()) n += p.title == title ? 1 : 0;
  return n;
}

// The file is named with its folder and extension, d/x.pcr, yet the engine must get the bare code
// x and be started in d, where x.dat lies. The driver records the start without running an engine,
// since run_processes is not switched on.
TEST_F(EditorRuns, TheEngineRunsOnTheBareCodeInTheFolderOfTheFile) {
  fs::create_directories(dir / "d");
  control_file(two_phase_text);
  fs::rename(dir / "x.pcr", dir / "d" / "x.pcr");
  tool_tests::write_file(dir / "d" / "x.dat", "data\n");
  drv::answer_button("", 2);  // no reload
  drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
  drv::user_step(exit_program);
  run_program({"d/x.pcr"});
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{PX2K_PROGRAM, "x"}));
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcBlocked);
  EXPECT_EQ(fs::path(drv::processes()[0].directory), fs::canonical(dir / "d"));
  EXPECT_EQ(fs::current_path(), fs::canonical(dir.path)) << "the working directory is back";
  ASSERT_EQ(count_titled(""), 1);
  EXPECT_EQ(drv::prompts().back().message, "Re-load PCR File?");
}

TEST_F(EditorRuns, ACodeWithABlankIsOneArgument) {
  control_file(two_phase_text, "my data");
  tool_tests::write_file(dir / "my data.int", "data\n");
  drv::answer_button("", 2);
  drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
  drv::user_step(exit_program);
  run_program({"my data.pcr"});
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{PX2K_PROGRAM, "my data"}));
}

TEST_F(EditorRuns, TheDataChooserByJobAndLayout) {
  control_file(two_phase_text);
  struct Case {
    int job;
    bool old_layout;
    bool chooser;
  };
  // No data file lies beside x.pcr in these runs, so job and layout decide: job 0 in the old
  // layout opens the chooser, while job 3 in that layout and job 0 in the other one go straight to
  // the start.
  for (const Case& c : {Case{0, true, true}, Case{3, true, false}, Case{0, false, false}}) {
    // Three runs share one test, so the driver and the editor are set back before each. The check
    // below expects one recorded process per run; one left over from the run before would make it
    // two.
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button("Pradex Files (DAT, INT, etc)", 2);  // cancelled
    drv::answer_button("", 2);
    // Job and layout are set inside the step, once the control file is loaded; set before
    // run_program, they would be replaced by what the reading of x.pcr finds.
    drv::user_step([c] {
      en::Pattern_Slot(1).Job = c.job;
      en::Old_Layout = c.old_layout;
      drv::select_menu(ed::cmd_run_engine);
    });
    drv::user_step(exit_program);
    run_program({"x"});
    EXPECT_EQ(count_titled("Pradex Files (DAT, INT, etc)"), c.chooser ? 1 : 0) << c.job << c.old_layout;
    ASSERT_EQ(drv::processes().size(), 1u);
    EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{PX2K_PROGRAM, "x"})) << "a cancel runs the code alone";
    drv::clear_failures();  // the chooser's responder of the cases without one stays unused
  }
}

// x.dat is written so that the data-file chooser has no reason to open and the scripted start
// failure is what the program meets.
TEST_F(EditorRuns, AnEngineThatCannotStartIsSaidAndNoReloadIsAsked) {
  control_file(two_phase_text);
  tool_tests::write_file(dir / "x.dat", "data\n");
  drv::script_start_failure();
  drv::answer_button("Error Message", 1);
  drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
  drv::user_step(exit_program);
  run_program({"x"});
  EXPECT_EQ(count_titled(""), 0);
  ASSERT_EQ(count_titled("Error Message"), 1);
  EXPECT_NE(drv::prompts().back().message.find("px2k"), std::string::npos);
}

TEST_F(EditorRuns, ARealRunOfTheEngineIsReloaded) {
  const fs::path demo = fs::path(EDITOR_SOURCE_DIR) / ".." / "engine" / "console" / "demo";
  fs::copy_file(demo / "silicon.pcr", dir / "si.pcr");
  fs::copy_file(demo / "silicon.dat", dir / "si.dat");
  fs::create_directories(dir / ".pxs");
  tool_tests::write_file(dir / ".pxs" / "morvet.set", std::string("  Pradex = ") + PX2K_PROGRAM + "\n");
  drv::run_processes(true);
  drv::answer_button("", 1);  // reload
  float scale_before = 0.0f;
  // The scale is taken in the same step that starts the engine, and the start blocks until the
  // engine has ended. The next step therefore sees the model after the run and the reload, and a
  // changed value shows that the rewritten control file was read.
  drv::user_step([&] {
    scale_before = en::Profile_Parameters.Profile_Value(1, 1, 1);
    drv::select_menu(ed::cmd_run_engine);
  });
  drv::user_step([&] {
    EXPECT_TRUE(fs::exists(dir / "si.out"));
    EXPECT_NE(en::Profile_Parameters.Profile_Value(1, 1, 1), scale_before) << "the refined scale is shown";
    EXPECT_EQ(drv::menu_state(40025, gk::ItemEnabled), 1) << "the listing's Editor item";
    exit_program();
  });
  run_program({"si"});
  // Real processes are switched off before the ASSERT, which leaves the test at once when it fails
  // and would otherwise hand the switch on to later tests.
  drv::run_processes(false);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{PX2K_PROGRAM, "si"}));
}

// A run that fails is told with the engine's own error lines, in the box
// before the control file is offered again.
TEST_F(EditorRuns, AFailedRunOfTheEngineSaysWhyInTheBox) {
  const fs::path demo = fs::path(EDITOR_SOURCE_DIR) / ".." / "engine" / "console" / "demo";
  fs::copy_file(demo / "silicon.pcr", dir / "si.pcr");  // and no data file beside it
  fs::create_directories(dir / ".pxs");
  tool_tests::write_file(dir / ".pxs" / "morvet.set", std::string("  Pradex = ") + PX2K_PROGRAM + "\n");
  drv::run_processes(true);
  drv::answer_button("Error Message", 1);
  drv::answer_button("", 2);  // no reload
  drv::answer_button("Pradex Files (DAT, INT, etc)", 2);  // no data file chosen
  drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
  drv::user_step(exit_program);
  run_program({"si"});
  drv::run_processes(false);
  drv::clear_failures();  // the chooser's responder stays unused when the layout asks for none
  ASSERT_EQ(count_titled("Error Message"), 1);
  std::string box;
  for (const auto& p : drv::prompts())
    if (p.title == "Error Message") box = p.message;
  // rfind with position 0 can match at the start alone, so this checks how the message begins; the
  // status number that follows is left open.
  EXPECT_EQ(box.rfind(std::string("The program ") + PX2K_PROGRAM + " ended with the status ", 0), 0u) << box;
  // The file keeps its layout of one pattern, whose data file the engine
  // opens by the control file's code.
  EXPECT_NE(box.find("\n ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=si Unit: 4"),
            std::string::npos)
      << box;
  EXPECT_EQ(drv::prompts().back().message, "Re-load PCR File?");
}

TEST_F(EditorRuns, TheFileOfACodeIsTheExactOneElseTheFirstInNameOrder) {
  ed::Settings.separator = '/';
  fs::create_directories(dir / "d");
  for (const char* name : {"abc.out", "abc1.out", "abc_2.out", "abd.out", "d/abc_3.out", "d/abc.sum"})
    tool_tests::write_file(dir / name, "text\n");
  // The exact name wins although abc1.out and abc_2.out begin with the code too. Once it is gone,
  // abc1.out comes before abc_2.out because '1' sorts before '_'. The answer keeps the folder of
  // the code, and an empty code finds nothing rather than the first file with that extension.
  EXPECT_EQ(ed::Find_Code_File("abc", "out"), "abc.out");
  fs::remove(dir / "abc.out");
  EXPECT_EQ(ed::Find_Code_File("abc", "out"), "abc1.out");
  EXPECT_EQ(ed::Find_Code_File("d/abc", "out"), "d/abc_3.out");
  EXPECT_EQ(ed::Find_Code_File("d/abc", "sum"), "d/abc.sum");
  EXPECT_EQ(ed::Find_Code_File("abc", "hkl"), "");
  EXPECT_EQ(ed::Find_Code_File("", "out"), "");
}

// No Editor is set, so the command opens the program's own text window. The listing is called
// x_2.out and not x.out, so it has to be found by the start of its name. The window is looked at
// in the step after the command that opens it.
TEST_F(EditorRuns, TheBuiltInEditorShowsTheFileUntilItsCloseRequest) {
  control_file(two_phase_text);
  tool_tests::write_file(dir / "x_2.out", "the listing\n");
  drv::user_step([] { drv::select_menu(40025); });
  drv::user_step([] {
    EXPECT_EQ(drv::window_title(1), "External Morvet Text Editor");
    EXPECT_NE(drv::editor_text(1).find("the listing"), std::string::npos) << drv::editor_text(1);
    EXPECT_FALSE(drv::editor_read_only(1));
    drv::request_close(1);
  });
  drv::user_step([] {
    EXPECT_FALSE(drv::window_open(1));
    exit_program();
  });
  run_program({"x"});
}

TEST_F(EditorRuns, AnOutsideEditorStartsOnTheFileAndWaits) {
  control_file(two_phase_text);
  fs::create_directories(dir / ".pxs");
  tool_tests::write_file(dir / ".pxs" / "morvet.set", "  Editor = myedit\n");
  // With an Editor in the settings the command starts a process in place of a window. The driver
  // records the start without running it, so no program called myedit has to exist.
  drv::user_step([] { drv::select_menu(40023); });
  drv::user_step(exit_program);
  run_program({"x"});
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"myedit", "x.pcr"}));
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcBlocked);
}

TEST_F(EditorRuns, TheUnsavedFileIsShownReadOnlyAndLeavesNothingBehind) {
  control_file(two_phase_text);
  tool_tests::write_file(dir / "Unsaved.pcr", "the user's own file\n");
  std::string shown;
  // The title changes in memory alone. The new title in the window can thus come from the model
  // but not from x.pcr, which keeps the old one because the question about saving is declined.
  drv::user_step([] {
    en::Pcr_Title = "COMM Not yet saved";
    drv::select_menu(ed::cmd_edit_unsaved);
  });
  drv::user_step([&] {
    shown = drv::editor_text(1);
    EXPECT_TRUE(drv::editor_read_only(1));
    drv::request_close(1);
  });
  drv::answer_button("Save", 2);
  drv::user_step(exit_program);
  run_program({"x"});
  EXPECT_EQ(shown.substr(0, 18), "COMM Not yet saved");
  EXPECT_EQ(read("Unsaved.pcr"), "the user's own file\n");
  EXPECT_EQ(read("x.pcr").substr(0, 30), "COMM Two phases for the editor");
  // Looks one level below the temporary folder for a leftover Unsaved.pcr. The test's own folder
  // is passed over, as it holds the user's file of that name, which has to stay.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    if (entry.path() != dir.path) {
      EXPECT_FALSE(fs::exists(entry.path() / "Unsaved.pcr")) << entry.path();
    }
}

}  // namespace
