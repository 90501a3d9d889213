// The test driver: a windowed program driven from end to end by scripted
// user steps and answers, waits that would hang ending the program's loop
// instead, responders that answer once or always, the process and help-page
// logs, and pictures of whole windows.
#include <filesystem>

#include "gui_test_support.h"
#include "tlvr_message_boxes.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace mb = tlvr::message_boxes;
namespace fs = std::filesystem;

using GuiTestDriver = Kit_Test;

namespace {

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

// The loop of a typical windowed program of the suite: it takes a menu
// command, opens a dialog the user fills in, asks a yes/no question, writes
// to a text window and leaves on a close request.
Program_Result run_program() {
  Program_Result r;
  gk::WindowOpen(gk::StatusBar, -1, -1, 500, 400, 30001, "Pradex Program");
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::CloseRequest) break;
    if (kind != gk::MenuSelect) continue;
    r.commands.push_back(m.value1);
    if (m.value1 == 40004) break;
    if (m.value1 == 40001) {
      gk::WDialogLoad(102);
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

TEST_F(GuiTestDriver, ProgramLoopRunsFromMenuThroughDialogAndQuestionToClose) {
  // What the user will do, scripted before the program runs.
  drv::answer("Run settings", [](const drv::Prompt_Info&) {
    drv::type_into(102, 1002, "25");
    drv::type_into(102, 1003, "1.5406");
    drv::click_check(102, 1004);
    drv::click_check(102, 1006);
    drv::choose_entry(102, 1009, 3);
    return drv::Prompt_Reply{gk::IdOk, ""};
  });
  drv::answer_button("Pradex", 1);
  drv::user_step([] { drv::select_menu(40001); });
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

TEST_F(GuiTestDriver, ProgramWaitingAfterTheLastUserStepFailsTheTest) {
  drv::user_step([] { drv::select_menu(40005); });
  Program_Result r = run_program();
  EXPECT_EQ(r.commands, (std::vector<int>{40005}));
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "the program waited for a message with none queued");
  drv::clear_failures();
}

TEST_F(GuiTestDriver, BlockingWaitOnAnEmptyQueueFailsInsteadOfHanging) {
  gk::WindowOpen(gk::StatusBar, -1, -1, 400, 300, 30001, "Pradex Program", 30101);
  drain_messages();
  drv::key(gk::MainWindow, 'q');
  int kind = 0;
  gk::Win_Message m;
  gk::WMessage(kind, m);
  EXPECT_EQ(kind, gk::KeyDown);
  EXPECT_EQ(m.value1, 'q');
  gk::WMessage(kind, m);
  EXPECT_EQ(kind, gk::CloseRequest) << "the program's loop is ended";
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "the program waited for a message with none queued");
  drv::clear_failures();
}

// The keys of an item's accelerator choose it as the menu does, and only
// while it is enabled.
TEST_F(GuiTestDriver, AcceleratorKeysChooseTheirCommandWhileItIsEnabled) {
  gk::WindowOpen(gk::StatusBar, -1, -1, 400, 300, 30001, "Pradex Program", 30101);
  drain_messages();
  drv::press_accelerator(gk::MainWindow, "Ctrl+L");
  int kind = 0;
  gk::Win_Message m;
  gk::WMessagePeek(kind, m);
  EXPECT_EQ(kind, gk::MenuSelect);
  EXPECT_EQ(m.value1, 40001);
  gk::WMenuSetState(40001, gk::ItemEnabled, 0);
  drv::press_accelerator(gk::MainWindow, "Ctrl+L");
  gk::WMessagePeek(kind, m);
  EXPECT_EQ(kind, 0) << "a greyed command is not chosen";
  EXPECT_TRUE(drv::failures().empty());
  drv::press_accelerator(gk::MainWindow, "Ctrl+K");
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "accelerator: no command of window 0 takes Ctrl+K");
  drv::clear_failures();
}

// A program that works in stretches and serves its window between them
// (WMessagePeek until nothing is queued) meets one busy step per stretch:
// the step's messages are served in that stretch, a step that gives none
// leaves the stretch at once, and the steps left over stay unused.
TEST_F(GuiTestDriver, BusyStepsAreTakenOnePerStretchOfWork) {
  gk::WindowOpen(gk::StatusBar, -1, -1, 400, 300, 30001, "Pradex Program", 30101);
  drain_messages();
  std::vector<int> served_in_stretch;
  drv::busy_step([] {
    drv::key(gk::MainWindow, 'a');
    drv::key(gk::MainWindow, 'b');
  });
  drv::busy_step([] {});
  drv::busy_step([] { drv::key(gk::MainWindow, 'c'); });
  drv::busy_step([] { drv::key(gk::MainWindow, 'd'); });
  for (int stretch = 0; stretch < 3; ++stretch) {
    int served = 0, kind = 0;
    do {
      gk::Win_Message m;
      gk::WMessagePeek(kind, m);
      if (kind == gk::KeyDown) ++served;
    } while (kind != 0);
    served_in_stretch.push_back(served);
  }
  EXPECT_EQ(served_in_stretch, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(drv::busy_steps_left(), 1);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(GuiTestDriver, ResponderAnswersOnceUnlessRepeated) {
  drv::answer_button("Q", 1);
  drv::answer_button("R", 2, true);
  gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, "first", "Q");
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), 1);
  for (int k = 0; k < 3; ++k) {
    gk::WMessageBox(gk::YesNoCancel, gk::QuestionIcon, 1, "again", "R");
    EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), 2);
  }
  gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, "second", "Q");
  EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), 2) << "unanswered: the last button";
  ASSERT_EQ(drv::failures().size(), 1u);
  EXPECT_EQ(drv::failures()[0], "unanswered prompt \"Q\"");
  drv::clear_failures();
}

TEST_F(GuiTestDriver, ProcessesAreRecordedNotRunUnlessTheTestAsks) {
  Scratch_Directory dir("tlvr gui recorded");
  fs::path out = dir.path / "never.bin";
  gk::IOsCommand({TLVR_ARGV_RECORDER, out.string(), "x.pcr"}, 0);
  gk::IOsCommandLine("morvet x.pcr", 0);
  EXPECT_FALSE(fs::exists(out));
  ASSERT_EQ(drv::processes().size(), 2u);
  EXPECT_EQ(drv::processes()[1].argv, (std::vector<std::string>{"morvet", "x.pcr"}));
  EXPECT_EQ(drv::processes()[1].flags, 0);
  EXPECT_EQ(drv::processes()[1].directory, fs::current_path().string());
}

TEST_F(GuiTestDriver, TheKitKnowsWhenASessionAnswersItsPrompts) {
  EXPECT_TRUE(gk::hook::installed());
  drv::stop();
  EXPECT_FALSE(gk::hook::installed());
  drv::start();
  EXPECT_TRUE(gk::hook::installed());
}

TEST_F(GuiTestDriver, HelpPagesAreRecordedNotOpened) {
  gk::WHelpFile("/opt/pradex/Html/sorvan.html   ");
  ASSERT_EQ(drv::help_pages().size(), 1u);
  EXPECT_EQ(drv::help_pages()[0], "/opt/pradex/Html/sorvan.html");
}

TEST_F(GuiTestDriver, WholeWindowRendersWithItsFrameWidgets) {
  gk::WindowOpen(0, -1, -1, 120, 80, 0, "Live plot");
  drv::resize_window(gk::MainWindow, 120, 80);
  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_window_png, gk::MainWindow, "tlvr_gui_window.png", image));
  EXPECT_GE(image.width, 120);
  drain_messages();
}
