// The journal (window and file) and the close of the main window.
#include "command_dispatcher.h"
#include "start_up.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// Drives the log and the quit sequence through the program's own routines, then reads back what
// they leave in the log window, in files and in the list of prompts. The first fixture cuts the
// window's text into lines, to be set beside the text of the log file, which is indented
// differently. The second opens the main window and takes the verdict of shutdown_check. Answers
// and user steps are queued before the call that raises the box. State lives in the global vp, so
// a test plays a new run by assigning a fresh Vantor_Params and calling start_store again.
class VantorLog : public Started_Test {
 protected:
  // The text of the log window, one line each.
  std::vector<std::string> window_lines() {
    // Carriage returns are dropped and each newline closes a line, so "a\r\nb" gives a and b. Text
    // after the last newline is kept if it is not empty, so a final newline adds no empty entry.
    std::vector<std::string> out;
    std::string text = drv::editor_text(rw::kit_window(vp.log_file_window));
    std::string line;
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }
  std::string log_text() { return read_file(vp.log_file_name); }
};

}  // namespace

TEST_F(VantorLog, CommandLinesFollowABlankLineAndOtherLinesAreIndented) {
  start_in("log lines", "");
  write_log_file("> Quit");
  write_log_file("=> WARNING: Command not yet implemented !");
  write_log_file("     ");
  write_log_file(" > not a command");
  // A leading > brings a blank line before the command, each line gets one blank in front, and a
  // line of blanks shrinks to one. The last line starts with a blank, not with >, so it counts as
  // ordinary text. The window has the same lines without the added blank.
  EXPECT_EQ(log_text(), " \n > Quit\n => WARNING: Command not yet implemented !\n \n  > not a command\n");
  EXPECT_EQ(window_lines(), (std::vector<std::string>{" ", "> Quit", "=> WARNING: Command not yet implemented !", " ",
                                                       " > not a command"}));
  // A closed window is made again at its place with the new lines only.
  const int first = vp.log_file_window;
  const std::array<int, 4> frame = drv::window_frame(rw::kit_window(first));
  rw::destroy_window(first);
  write_log_file("> again");
  EXPECT_NE(vp.log_file_window, first);
  EXPECT_EQ(window_lines(), (std::vector<std::string>{" ", "> again"}));
  EXPECT_EQ(drv::window_frame(rw::kit_window(vp.log_file_window)), frame);
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.log_file_window)), "Log file:");
  const int sw = gk::WInfoScreen(gk::ScreenWidth), sh = gk::WInfoScreen(gk::ScreenHeight);
  EXPECT_NEAR(frame[2], 0.40 * sw, 30.0);
  EXPECT_NEAR(frame[3], 0.35 * sh, 60.0);
  // The tail is 2 characters for the blank line and 9 for the command with its newline, 11 in all.
  EXPECT_EQ(log_text().substr(log_text().size() - 11), " \n > again\n") << "the file keeps every line";
}

TEST_F(VantorLog, AnUnwritableLogIsToldOncePerRunAndTheWindowHasItsLines) {
  start_in("log unwritable", "");
  // A directory cannot be opened for writing whatever rights the user has, which removed write
  // permission would not ensure for root.
  vp.log_file_name = dir->path.string();  // a directory
  drv::answer_button("Vantor message: ", 1);
  write_log_file("> one");
  write_log_file("> two");
  int boxes = 0;
  for (const drv::Prompt_Info& p : drv::prompts())
    boxes += p.message == "The log file " + dir->path.string() + " cannot be written: the log goes to the window only.";
  EXPECT_EQ(boxes, 1);
  // Two commands, each with its blank line, make 4.
  EXPECT_EQ(window_lines().size(), 4u);
}

TEST_F(VantorLog, ASettingsFileStartsANewLogEachRunWithoutOneTheLinesFollow) {
  start_in("log runs", "[OPTIONS]\nwrite_log_file = Y\n");
  write_log_file("> first run");
  vp = Vantor_Params{};
  start_store();
  write_log_file("> second run");
  EXPECT_EQ(log_text(), " \n > second run\n");
  fs::remove(dir->file("vantor.set"));
  vp = Vantor_Params{};
  start_store();
  write_log_file("> third run");
  EXPECT_EQ(log_text(), " \n > second run\n \n > third run\n");
}

namespace {

class VantorShutdown : public Started_Test {
 protected:
  int window = 0;
  void start(const std::string& settings) {
    start_in("shutdown", settings);
    window = open_main_window();
  }
  bool close() {
    // The handle goes in as a local copy, so window keeps its value for a later close or check
    // whatever the call does to its argument.
    int w = window;
    return shutdown_check(w);
  }
};

}  // namespace

TEST_F(VantorShutdown, NoKeepsEverythingAndYesEndsWithTheFilesWritten) {
  start("[OPTIONS]\nwrite_log_file = Y\n");
  vp.Npat = 2;
  drv::answer_button("Vantor message: ", 2);  // No
  EXPECT_FALSE(close());
  EXPECT_EQ(drv::prompts().back().message, "Do you really want to quit Vantor?");
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_FALSE(fs::exists(dir->file("last.pgf")));
  // Yes: the picked points offered, vantor.dir, the scratch files, the log
  // and the last plot.
  write_file("bragg.hkl", "x");
  write_file("info.hkl", "y");
  // Three background points and no selected point: the first question must come up and the second
  // must not.
  vp.BG_num = 3;
  vp.selected_points_number = 0;
  vp.data_directory = dir->path.string() + "/data/";
  vp.scroll_name(SCROLL_VIEW) = dir->path.string() + "/data/scan.xy";
  vp.Num_file_format = 16;
  drv::answer_button("Vantor message: ", 1);
  drv::answer_button("", 2);  // "Save background points ?": No
  EXPECT_TRUE(close());
  int asked_background = 0, asked_points = 0;
  for (const auto& prompt : drv::prompts()) {
    asked_background += prompt.message == "Save background points ?" ? 1 : 0;
    asked_points += prompt.message == "Save selected points ?" ? 1 : 0;
  }
  EXPECT_EQ(asked_background, 1);
  EXPECT_EQ(asked_points, 0);
  // The directory, the file name stripped of that directory, and the format number right-aligned
  // in 4 columns.
  EXPECT_EQ(read_file(dir->file("vantor.dir")), dir->path.string() + "/data/\nscan.xy\n  16\n");
  EXPECT_FALSE(fs::exists("bragg.hkl"));
  EXPECT_FALSE(fs::exists("info.hkl"));
  // The plot kept in last.pgf of the program's directory.
  const std::string last = read_file(dir->file("last.pgf"));
  // rfind with start position 0 can match at the beginning alone, which makes it a prefix test.
  EXPECT_EQ(last.rfind("# .PGF (Vantor Graphics file) created by Vantor:\n", 0), 0u) << last;
  EXPECT_NE(last.find("# NUMBER OF PATTERNS:"), std::string::npos) << last;
  EXPECT_EQ(last.substr(last.size() - 14), "# END OF FILE\n");
  const std::string log = read_file(vp.log_file_name);
  const std::size_t quit = log.rfind(" > Quit Vantor\n");
  // A failed search must stop the test here, as substr would throw on npos.
  ASSERT_NE(quit, std::string::npos);
  const std::string tail = log.substr(quit);
  // " > Quit Vantor", " Date: dd/mm/yyyy     Time: hh:mm:ss" and a one-blank line.
  ASSERT_EQ(tail.size(), 15u + 38u + 2u) << tail;
  // The date line is 8 + 10 + 11 + 8 characters and a newline, 38. The day starts at 23 of the
  // tail, so the first slash is at 25 and the time label at 33.
  EXPECT_EQ(tail.substr(15, 8), "  Date: ");
  EXPECT_EQ(tail.substr(25, 1), "/");
  EXPECT_EQ(tail.substr(33, 11), "     Time: ");
  EXPECT_EQ(tail.substr(tail.size() - 2), " \n");
}

TEST_F(VantorShutdown, SkippedQuestionAndTheWorkingDirectoryFileKinds) {
  start("[OPTIONS]\nskip_exit_message = Y\n");
  vp.data_directory = "/data/here/";
  EXPECT_TRUE(close());
  EXPECT_EQ(read_file(dir->file("vantor.dir")), "/data/here/\n") << "one line without a file name";
  EXPECT_TRUE(drv::prompts().empty()) << "no question";
  EXPECT_FALSE(fs::exists(dir->file("last.pgf"))) << "nothing loaded, no last plot";
  // A blank data directory, or no program directory, leaves vantor.dir.
  write_file(dir->file("vantor.dir"), "kept\n");
  vp.data_directory.clear();
  EXPECT_TRUE(close());
  vp.data_directory = "/data/here/";
  vp.vantor_path_name.clear();
  EXPECT_TRUE(close());
  EXPECT_EQ(read_file(dir->file("vantor.dir")), "kept\n");
}

TEST_F(VantorShutdown, TheKitsExitEndsTheLoopWhenTheAnswerIsYes) {
  start("");
  // Steps and answers are queued before realwin_loop, which does not return until the window is
  // closed. They are taken in order: the menu's exit meets No and the loop goes on, then the
  // window's own close meets Yes.
  drv::user_step([] { drv::select_menu(rw::IDM_EXIT); });
  drv::answer_button("Vantor message: ", 2);
  drv::user_step([] { drv::request_close(0); });
  drv::answer_button("Vantor message: ", 1);
  rw::realwin_loop();
  EXPECT_FALSE(rw::window_exists(window)) << "the second close ends the program";
  EXPECT_EQ(drv::prompts().size(), 2u);
}

TEST_F(VantorShutdown, TheProgramClosedByTheUserEndsWithStatusZero) {
  Scratch_Directory d("close run");
  write_file(d.file("vantor.set"), "[OPTIONS]\nwrite_log_file = Y\n");
  const vantor_test::Run r = run_vantor(d.path, {}, {"VANTOR=" + d.path.string(), "VANTOR_SCRIPT_CLOSE=1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.prompted("Vantor message: ", "Do you really want to quit Vantor?"));
  const std::string log = read_file(d.file("vantor.log"));
  EXPECT_NE(log.find(" \n > Quit Vantor\n  Date: "), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 2), " \n");
  EXPECT_EQ(read_file(d.file("vantor.dir")), d.path.string() + "/\n");
}
