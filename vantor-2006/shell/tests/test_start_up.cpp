// vantor-2006 started as from a terminal: the preferences box, the main
// window, the start screen, the command line's file and size, and the exit
// sequence with the files it writes.
#include <fstream>

#include "plot_fixtures.h"
#include "file_commands.h"
#include "pattern_loading.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class StartUp : public Vantor2006_Test {};

std::vector<int> toolbar_commands(int id) {
  std::vector<int> out;
  for (const auto& t : gk::program_resources().toolbars)
    if (t.id == id)
      for (const auto& b : t.buttons) out.push_back(b.command);
  return out;
}
std::vector<int> shown_commands(int slot) {
  std::vector<int> out;
  for (const auto& b : drv::toolbar_buttons(0, slot)) out.push_back(b.command);
  return out;
}

TEST_F(StartUp, WithoutPreferencesTheStatusLineTheTitleTheModeAndTheStartScreen) {
  start_program({});
  // A first start says so in one line of the status bar, without a box.
  EXPECT_TRUE(box_messages("Loading preferences file").empty());
  EXPECT_TRUE(box_messages("Warning").empty());
  EXPECT_EQ(drv::status_text(1), "No preferences file: default preferences used");
  // One version text: the title's, the preferences file's.
  EXPECT_EQ(drv::window_title(0), "Vantor-2006 Version: 0.50 June 2013");
  EXPECT_EQ(Program_Version_Text(), "Vantor-2006 Version: 0.50 June 2013");
  EXPECT_EQ(drv::status_text(5), "none");
  EXPECT_EQ(Plot_State.PlotMode, "none");
  EXPECT_EQ(shown_commands(1), toolbar_commands(toolbar_none));
  EXPECT_TRUE(drv::toolbar_buttons(0, toolbar_view_slot).empty());
  const auto png = (root / "start.png").string();
  ASSERT_TRUE(drv::render_canvas_png(0, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  EXPECT_EQ(pixel(image, 3, 3), Startup_Config.welcome_back_colour);
  // The open commands are offered at start (plot mode "none", not "calculation").
  EXPECT_EQ(drv::menu_state(40016, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40014, gk::ItemEnabled), 1);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(StartUp, AFirstStartWithoutTheSuiteSaysBothInOneStatusLine) {
  unsetenv("PRADEX");
  start_program({});
  EXPECT_TRUE(box_messages("Loading preferences file").empty());
  EXPECT_TRUE(box_messages("Warning").empty());
  EXPECT_EQ(drv::status_text(1), "Pradex path not found, no preferences file: defaults used");
  // The line shows whole in its part, 45 % of the window's width: the
  // empty second part (to 60 %) stays empty beside it, the pointer's read-out
  // shows in the third.
  gk::WindowSelect(0);
  gk::WindowOutStatusBar(3, " X=      50.5000");
  const std::string png = (root / "status.png").string();
  ASSERT_TRUE(drv::render_window_png(0, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  const auto dark_column = [&](int x) {
    for (int y = image.height - 18; y < image.height - 2; ++y) {
      const int c = pixel(image, x, y);
      if (c >= 0 && (c & 255) < 110 && ((c >> 8) & 255) < 110 && ((c >> 16) & 255) < 110) return true;
    }
    return false;
  };
  const int w = image.width;
  int first_part = 0, second_part = 0, third_part = 0;
  for (int x = 0; x < w; ++x) {
    if (!dark_column(x)) continue;
    if (x < w * 45 / 100) ++first_part;
    else if (x > w * 45 / 100 + 3 && x < w * 60 / 100 - 3) ++second_part;
    else if (x > w * 60 / 100 && x < w * 75 / 100) ++third_part;
  }
  EXPECT_GT(first_part, 100);
  EXPECT_EQ(second_part, 0);
  EXPECT_GT(third_part, 10);
  // With its preferences saved, the next start says nothing.
  int ierr = 0;
  std::string message;
  Write_Preferences(ierr, message, "global");
  ASSERT_EQ(ierr, 0) << message;
  setenv("PRADEX", suite.c_str(), 1);
  start_program({});
  EXPECT_EQ(drv::status_text(1), "");
  EXPECT_TRUE(box_messages("Loading preferences file").empty());
}

TEST_F(StartUp, AGsasFileOnTheCommandLineAsksForItsFormat) {
  tool_tests::write_file(work / "bank.gsa", "LaB6\nBANK 1 3 3 CONST 1000.0 1.0 0 0 FXYE\n1000 5 1\n1001 6 1\n1002 7 1\n");
  drv::start();
  drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(radio_format_first + 10);  // GSAS (TOF)
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::answer_button("Information Message", 1, true);
  drv::answer_button("Vantor-2006", 1, true);
  reset_program_state();
  Start_Up({"vantor-2006", (work / "bank.gsa").string()});
  EXPECT_TRUE(box_messages("Vantor-2006").empty());
  ASSERT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Pattern(1).npoints, 3);
  EXPECT_EQ(Profile_Record(1).data_format, "GSASTOF");
}

TEST_F(StartUp, ADamagedPreferencesFileGivesTheDefaults) {
  fs::create_directories(home / ".pxs");
  write_lines(home / ".pxs" / preferences_file_name(Startup_Config.about.version), {"garbage", "1 2 3"});
  Plot_Preferences.multi_title = "changed";
  start_program({});
  const auto boxes = box_messages("Loading preferences file");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("ERROR: loading preferences file.\n", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("\nDefault preferences will be used"), std::string::npos);
  EXPECT_TRUE(Plot_Preferences == Plot_Preferences_Type{});
}

// The command lines of a table: the file each opens and the window's size.
TEST_F(StartUp, CommandLines) {
  const fs::path spaced = work / "my run.prf";
  write_two_phase_file(spaced);
  const int screen_w = gk::WInfoScreen(gk::ScreenWidth), screen_h = gk::WInfoScreen(gk::ScreenHeight);
  struct Case {
    std::vector<std::string> args;
    bool prefs;
    int width, height;
    int profiles;
    std::string pattern_file;
    bool format_box;
  };
  const std::vector<Case> cases{
      {{"\"" + spaced.string() + "\""}, false, 800, 500, 1, "", false},
      {{"run.xy", "1000", "700"}, false, 1000, 700, 0, "run.xy", false},
      {{"run.xy", "1000", "700"}, true, 900, 640, 0, "run.xy", false},
      {{"run.xy", "abc", "700"}, false, 800, 700, 0, "run.xy", false},
      {{"run.xy", "  1000 ", " 700"}, false, 1000, 700, 0, "run.xy", false},
      {{"run.xy", "1000 x", std::string(30, ' ') + "7"}, false, 800, 500, 0, "run.xy", false},
      {{"run.XRDML"}, false, 800, 500, 0, "run.XRDML", false},
      {{"run"}, false, 800, 500, 0, "", true},
      {{"run.txt"}, false, 800, 500, 0, "", true},
      {{"run.xy", "0", "0"}, false, screen_w * 8 / 10, screen_h * 8 / 10, 0, "run.xy", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.prefs ? " with preferences" : ""));
    fs::remove_all(home / ".pxs");
    if (c.prefs) {
      init_configure();
      Startup_Config.window_width = 900;
      Startup_Config.window_height = 640;
      int ierr = 0;
      std::string message;
      Write_Preferences(ierr, message, "global");
      ASSERT_EQ(ierr, 0) << message;
    }
    start_program(c.args);
    // The size the window was opened with, as the kit sizes it.
    EXPECT_EQ(drv::window_frame(0)[2], c.width);
    EXPECT_EQ(drv::window_frame(0)[3], c.height);
    EXPECT_EQ(nperfiles, c.profiles);
    // The pattern file named (not there) was sought in the current folder.
    const auto errors = box_messages("Error Message");
    const bool sought = std::any_of(errors.begin(), errors.end(), [&](const std::string& m) {
      return !c.pattern_file.empty() && m.rfind("ERROR in file: " + c.pattern_file, 0) == 0;
    });
    EXPECT_EQ(sought, !c.pattern_file.empty());
    const auto boxes = box_messages("Vantor-2006");
    EXPECT_EQ(boxes.size(), c.format_box ? 1u : 0u);
    if (c.format_box && !boxes.empty()) {
      // Without an extension the text alone; an extension no reader takes
      // is named with its file.
      EXPECT_EQ(boxes[0], c.args.front() == "run" ? std::string("ERROR: Unknown Data File format")
                                                  : "ERROR: Unknown Data File format\n" + c.args.front());
    }
  }
}

TEST_F(StartUp, ExitWritesTheDirectoryFileAndTheRecentFilesAfterTheQuestion) {
  start_program({});
  recent_file(1) = "/data/one.prf";
  recent_file(2) = "/data/two files.dat";
  // No keeps the program running and writes the recent files not yet.
  drv::answer_button("Exit", 2);
  Root_Command(40005);
  EXPECT_FALSE(Win_Root.program_ended);
  EXPECT_EQ(file_text(suite / "vantor.dir"), work.string() + "\n");
  EXPECT_FALSE(fs::exists(work / "vantor.mlf"));
  // Yes ends it, after the recent files.
  drv::answer_button("Exit", 1);
  drv::request_close(0);
  Event_Loop();
  EXPECT_TRUE(Win_Root.program_ended);
  EXPECT_EQ(file_text(work / "vantor.mlf"), "/data/one.prf\n/data/two files.dat\n-\n-\n-\n");
  // The next start reads them back into the File menu.
  start_program({});
  EXPECT_EQ(recent_file(2), "/data/two files.dat");
  EXPECT_EQ(drv::menu_text(40067), "2. /data/two files.dat");
}

TEST_F(StartUp, WithoutConfirmExitTheProgramEndsAtOnce) {
  start_program({});
  Startup_Config.confirm_exit = false;
  Root_Command(40005);
  EXPECT_TRUE(Win_Root.program_ended);
  EXPECT_TRUE(fs::exists(suite / "vantor.dir"));
  EXPECT_TRUE(fs::exists(work / "vantor.mlf"));
  EXPECT_TRUE(box_messages("Exit").empty());
}

}  // namespace
