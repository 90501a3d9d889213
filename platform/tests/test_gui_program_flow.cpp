// A windowed program driven from end to end: its main loop takes a menu
// command, opens a dialog the user fills in, asks a yes/no question, writes
// to a text window and leaves on a close request.
#include "gui_test_fixture.h"
#include "tlvr_message_boxes.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace mb = tlvr::message_boxes;

namespace {

// Each default differs from the value the first test expects, so a read that never happens shows
// up as a failed comparison.
struct Program_Result {
  std::vector<int> commands;
  int cycles = 0;
  float wavelength = 0.0f;
  int refine = -1;
  int radiation = 0;
  int format = 0;
  bool confirmed = false;
  int info_window = -1;
};

// The loop of a typical windowed program of the suite.
Program_Result run_program() {
  Program_Result r;
  gk::WindowOpen(gk::StatusBar, -1, -1, 500, 400, 30001, "Pradex Program");
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // A close request is not recorded, so a session ended this way leaves only the menu commands
    // in the list.
    if (kind == gk::CloseRequest) break;
    if (kind != gk::MenuSelect) continue;
    r.commands.push_back(m.value1);
    // Command 40004 is recorded before it ends the loop, unlike a close request.
    if (m.value1 == 40004) break;
    if (m.value1 == 40001) {
      gk::WDialogLoad(102);
      // The test types 25 over this 10, so reading 25 back shows that the user's edit reached the
      // field.
      gk::WDialogPutInteger(1002, 10);
      gk::WDialogShow(-1, -1, gk::IdOk, gk::Modal);
      if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
        gk::InfoError(1);
        gk::WDialogGetInteger(1002, r.cycles);
        gk::WDialogGetReal(1003, r.wavelength);
        gk::WDialogGetCheckBox(1004, r.refine);
        gk::WDialogGetRadioButton(1005, r.radiation);
        gk::WDialogGetMenu(1009, r.format);
      }
      // The fields have to be read before this point, while the dialog is still loaded.
      gk::WDialogUnload();
      mb::ask_yes_no_box("Run now?", "Pradex");
      r.confirmed = mb::last_box_button == 1;
      for (const char* line : {"Cycles read", "Wavelength read", "Run confirmed"}) mb::append_info_window(line);
      r.info_window = mb::info_window_handle;
      gk::WindowSelect(gk::MainWindow);
      gk::WindowOutStatusBar(1, "Loaded");
    }
  }
  return r;
}

}  // namespace

TEST_F(Kit_Test, ProgramLoopRunsFromMenuThroughDialogAndQuestionToClose) {
  // What the user will do, scripted before the program runs.
  drv::answer("Run settings", [](const drv::Prompt_Info&) {
    drv::type_into(102, 1002, "25");
    drv::type_into(102, 1003, "1.5406");
    drv::click_check(102, 1004);
    // The program asks for the radio button through 1005 and is expected to get 1006, the member
    // of the group that was clicked.
    drv::click_check(102, 1006);
    drv::choose_entry(102, 1009, 3);
    return drv::Prompt_Reply{gk::IdOk, ""};
  });
  drv::answer_button("Pradex", 1);
  drv::user_step([] { drv::select_menu(40001); });
  // A message of a kind the loop does not handle: it must be skipped without ending the loop or
  // adding a command.
  drv::user_step([] { drv::mouse(gk::MouseButDown, gk::MainWindow, gk::LeftButton, 0.5f, 0.5f); });
  drv::user_step([] { drv::request_close(gk::MainWindow); });

  Program_Result r = run_program();
  ASSERT_EQ(r.commands, (std::vector<int>{40001}));
  EXPECT_EQ(r.cycles, 25);
  EXPECT_FLOAT_EQ(r.wavelength, 1.5406f);
  EXPECT_EQ(r.refine, 1);
  EXPECT_EQ(r.radiation, 1006);
  EXPECT_EQ(r.format, 3);
  EXPECT_TRUE(r.confirmed);
  EXPECT_EQ(drv::editor_text(r.info_window), "Cycles read\r\nWavelength read\r\nRun confirmed\r\n");
  EXPECT_EQ(drv::window_title(r.info_window), "Info Window");
  EXPECT_EQ(drv::status_text(1), "Loaded");
  mb::close_info_window();
}

// No close request is scripted and 40005 does not end the loop, so run_program can return only if
// the empty wait yields CloseRequest besides recording its failure.
TEST_F(Kit_Test, ProgramWaitingAfterTheLastUserStepFailsTheTest) {
  drv::user_step([] { drv::select_menu(40005); });
  Program_Result r = run_program();
  EXPECT_EQ(r.commands, (std::vector<int>{40005}));
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "the program waited for a message with none queued");
  drv::clear_failures();
}
