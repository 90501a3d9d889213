// The windowed message module: each box with its title, buttons, icon and
// default button, the echo lines on a listing unit, the end of the program
// after a fatal error, and the "Info Window" with its height and lines.
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "gui_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace mb = tlvr::message_boxes;
namespace fio = tlvr::fortran_io;

namespace {

// Runs the windowed message routines and checks both ends: what the kit was asked to show, read
// from the driver's prompt log, and what the routines left in last_box_button, the kept titles and
// the info window's state. Answers are scripted before a box is raised, because a box without a
// responder is logged as a failure. Echo lines are caught by a redirect of the listing unit, or by
// a real file when the program ends in a child process. The info window's handle and flag are
// shared by the tests, so the fixture resets them.
constexpr int listing = 17;

class GuiMessageBoxes : public Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    // The handle and the open flag outlive a test; if one were left set, append_info_window would
    // skip opening a window and write to a stale handle.
    mb::close_info_window();
    gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
    drain_messages();
  }
  void TearDown() override {
    // Done before the base class is torn down, the reverse of SetUp, so the close still runs in
    // the session that was set up for the test.
    mb::close_info_window();
    Kit_Test::TearDown();
  }
};

// The last box shown has these values, and the first button as default.
void expect_last_box(const std::string& title, int buttons, int icon, const std::string& message) {
  // Guards back() on an empty log. A failed ASSERT leaves this helper only; the calling test goes
  // on.
  ASSERT_FALSE(drv::prompts().empty());
  const drv::Prompt_Info& p = drv::prompts().back();
  EXPECT_EQ(p.kind, drv::PromptMessageBox);
  EXPECT_EQ(p.title, title);
  EXPECT_EQ(p.buttons, buttons);
  EXPECT_EQ(p.icon, icon);
  EXPECT_EQ(p.default_button, 1);
  EXPECT_EQ(p.message, message);
}

// Reads records until read_record reports a non-zero status. A file that cannot be opened gives an
// empty list, so the caller's comparison fails instead of the read.
std::vector<std::string> lines_of_file(const std::string& file) {
  const int unit = 23;
  std::vector<std::string> lines;
  if (fio::open_unit(unit, file, fio::Open_Mode::read) != 0) return lines;
  std::string line;
  while (fio::read_record(unit, line) == 0) lines.push_back(line);
  fio::close_unit(unit, true);
  return lines;
}

}  // namespace

TEST_F(GuiMessageBoxes, InformationWarningAndErrorBoxesAreShownAndEchoTheirLines) {
  struct Case {
    void (*show)(std::optional<int> unit);
    const char* title;
    int icon;
    const char* message;
    const char* echo;
  };
  // Trailing blanks test the trimming: "Cell read   " must reach both box and echo as "Cell read".
  // A message of blanks alone still echoes its three warning lines, with nothing after the colon.
  const Case cases[] = {
      {[](std::optional<int> u) { mb::show_info_box("Cell read   ", u); }, "Information Message",
       gk::InformationIcon, "Cell read", "  \n  Cell read\n  \n"},
      {[](std::optional<int> u) { mb::show_warning_box("Negative width  ", u); }, "Warning Message",
       gk::ExclamationIcon, "Negative width", " ****\n **** WARNING: Negative width\n ****\n"},
      {[](std::optional<int> u) { mb::show_error_box("No phase  ", u); }, "Error Message", gk::ExclamationIcon,
       "No phase", " ****\n **** ERROR: No phase\n ****\n  \n"},
      {[](std::optional<int> u) { mb::show_error_box("No phase", u, "Read_Pcr  ", false); }, "Error Message",
       gk::ExclamationIcon, "No phase", " ****\n **** ERROR: No phase\n ****\n  \n **** Subroutine: Read_Pcr\n"},
      {[](std::optional<int> u) { mb::show_warning_box("     ", u); }, "Warning Message", gk::ExclamationIcon, "",
       " ****\n **** WARNING: \n ****\n"},
  };
  for (const auto& c : cases) {
    for (bool with_unit : {true, false}) {
      // Scripted anew for each showing, since a responder that does not repeat is erased by its
      // first reply.
      drv::answer_button(c.title, 1);
      fio::Unit_Redirect out(listing);
      // No button has the number 0, so the check for 1 below proves that this box stored its
      // answer and did not just keep that of the round before.
      mb::last_box_button = 0;
      c.show(with_unit ? std::optional<int>(listing) : std::nullopt);
      expect_last_box(c.title, gk::OKOnly, c.icon, c.message);
      EXPECT_EQ(mb::last_box_button, 1);
      EXPECT_EQ(out.output(), with_unit ? c.echo : "") << c.title << " " << c.message;
    }
  }
}

TEST_F(GuiMessageBoxes, FatalErrorEchoesItsLinesAndEndsTheProgramWithAFailureStatus) {
  // The dying part runs in a process of its own, which must find the same
  // name: the test's working directory, not a per-process scratch name.
  std::string file = (std::filesystem::current_path() / "fatal error echo.out").string();
  // The block runs in a child process, so nothing it changes in memory comes back; only the exit
  // status, stderr and the file do. The pattern "^$" wants stderr empty, so a return from
  // show_error_box would show up as "went on".
  EXPECT_EXIT(
      {
        drv::answer_button("Error Message", 1);
        fio::open_unit(listing, file, fio::Open_Mode::write);
        mb::show_error_box("Fatal here", listing, "Run_Driver", true);
        std::fprintf(stderr, "went on\n");
      },
      testing::ExitedWithCode(mb::fatal_exit_status), "^$");
  // The block never closes the unit itself, so finding all seven records also shows that they
  // reached the file before the process ended.
  EXPECT_EQ(lines_of_file(file), (std::vector<std::string>{" ****", " **** ERROR: Fatal here", " ****", "  ",
                                                           " **** Subroutine: Run_Driver", " ",
                                                           " **** The Program Will Stop Here."}));
  // Without a unit the box is shown and the program ends all the same.
  EXPECT_EXIT(
      {
        drv::answer_button("Error Message", 1);
        mb::show_error_box("Fatal here", std::nullopt, std::nullopt, true);
        std::fprintf(stderr, "went on\n");
      },
      testing::ExitedWithCode(mb::fatal_exit_status), "^$");
}

TEST_F(GuiMessageBoxes, QuestionBoxesUseTheirTitleArgumentOrABlankTitle) {
  struct Case {
    bool stop_box;
    // No value means that the title argument is left out, which must give a blank title.
    std::optional<std::string> title;
    const char* shown_title;
    int icon;
    int answer;
  };
  // The order counts: the second row follows a titled call, so a title left over in yes_no_title
  // would show there. The hundred letters of the last row must come back cut to box_title_width.
  const Case cases[] = {
      {false, "Running DICVOL06", "Running DICVOL06", gk::QuestionIcon, 2},
      {false, std::nullopt, "", gk::QuestionIcon, 1},  // not the title of the previous call
      {true, "Stop   ", "Stop", gk::StopIcon, 1},
      {true, std::nullopt, "", gk::StopIcon, 2},
      {false, std::string(100, 't'), "tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt",
       gk::QuestionIcon, 1},
  };
  for (const auto& c : cases) {
    drv::answer_button(c.shown_title, c.answer);
    // The view points into the string held by the case, which outlives the call.
    std::optional<std::string_view> title;
    if (c.title) title = *c.title;
    if (c.stop_box)
      mb::show_stop_box("Go on?  ", title);
    else
      mb::ask_yes_no_box("Go on?  ", title);
    expect_last_box(c.shown_title, gk::YesNo, c.icon, "Go on?");
    EXPECT_EQ(mb::last_box_button, c.answer);
    EXPECT_EQ(gk::WInfoDialog(gk::ExitButtonCommon), c.answer) << "the kit keeps the answer too";
    // The two kinds of box keep their titles in separate variables, so the one to read depends on
    // the kind.
    EXPECT_EQ(c.stop_box ? mb::stop_title : mb::yes_no_title, c.shown_title);
  }
}

// The question whose No loses something shows Yes, No and Cancel; each
// button answers itself, and Escape or the close box answers Cancel.
TEST_F(GuiMessageBoxes, TheQuestionWithCancelAnswersCancelToEscape) {
  struct Case {
    std::function<void()> answer;
    int button;
  };
  const std::vector<Case> cases = {{[] { drv::answer_button("Save", 1); }, 1},
                                   {[] { drv::answer_button("Save", 2); }, 2},
                                   {[] { drv::answer_button("Save", 3); }, 3},
                                   {[] { drv::answer_escape("Save"); }, 3}};
  for (const Case& c : cases) {
    c.answer();
    mb::ask_yes_no_cancel_box("Save the changes?  ", "Save");
    expect_last_box("Save", gk::YesNoCancel, gk::QuestionIcon, "Save the changes?");
    EXPECT_EQ(mb::last_box_button, c.button);
    EXPECT_EQ(mb::yes_no_title, "Save");
  }
  // Escape on a box of Yes and No answers No, its last button.
  drv::answer_escape("Go on");
  mb::ask_yes_no_box("Go on?", "Go on");
  EXPECT_EQ(mb::last_box_button, 2);
}

TEST_F(GuiMessageBoxes, InfoWindowOpensAtHalfTheScreenHeightAndCollectsLines) {
  EXPECT_FALSE(mb::info_window_open);
  EXPECT_EQ(mb::info_window_handle, -1);
  mb::append_info_window("first line   ");
  ASSERT_TRUE(mb::info_window_open);
  int window = mb::info_window_handle;
  EXPECT_EQ(drv::window_title(window), "Info Window");
  EXPECT_TRUE(drv::editor_read_only(window)) << "style 0";
  mb::append_info_window("second line");
  mb::append_info_window("");
  // The trailing blanks of the first line are gone, while the empty message still adds a line
  // break of its own.
  EXPECT_EQ(drv::editor_text(window), "first line\r\nsecond line\r\n\r\n");
  EXPECT_EQ(gk::WInfoWindow(gk::CurrentWindow), gk::MainWindow) << "the main window is current again";
  // The height is asked of the current window, so the info window is selected for the reading and
  // the main window put back afterwards.
  gk::WindowSelect(window);
  // The same rounding as in append_info_window: a screen height of 1023 halves to 511.5 and gives
  // 512.
  long expected_height = std::lround(gk::WInfoScreen(gk::ScreenHeight) / 2.0);
  EXPECT_EQ(gk::WInfoWindow(gk::WindowHeight), expected_height);
  gk::WindowSelect(gk::MainWindow);
}

TEST_F(GuiMessageBoxes, ClosedInfoWindowIsGoneAndReopensInTheStyleAsked) {
  mb::append_info_window("first line");
  // Copied first, because closing sets the module's handle to -1 and the old number is needed to
  // ask whether the window is gone.
  int window = mb::info_window_handle;
  mb::close_info_window();
  EXPECT_FALSE(mb::info_window_open);
  EXPECT_EQ(mb::info_window_handle, -1);
  EXPECT_FALSE(drv::window_open(window));
  mb::close_info_window();  // closing a closed window does nothing
  EXPECT_EQ(mb::info_window_handle, -1);
  // The style counts only for the call that opens the window, which this one does again after the
  // close.
  mb::append_info_window("new window", 1);
  ASSERT_TRUE(mb::info_window_open);
  EXPECT_FALSE(drv::editor_read_only(mb::info_window_handle)) << "style 1";
  EXPECT_EQ(drv::editor_text(mb::info_window_handle), "new window\r\n");
}

TEST_F(GuiMessageBoxes, InfoWindowOfAnotherStyleHasNoEditor) {
  // Styles 0 and 1 alone create an editor, so with 2 the window opens but the line has nowhere to
  // go.
  mb::append_info_window("lost", 2);
  ASSERT_TRUE(mb::info_window_open);
  EXPECT_TRUE(drv::window_open(mb::info_window_handle));
  EXPECT_EQ(drv::editor_text(mb::info_window_handle), "");
  EXPECT_EQ(gk::InfoError(1), gk::ErrNoSuchWindow) << "the kit reports the line it could not put";
}

TEST_F(GuiMessageBoxes, ConsoleRoutinesWriteToTheInfoWindowAndPauseInABox) {
  mb::Show_Scroll_Line("abc");
  mb::Show_Scroll_Line(" => Reading control file");
  mb::Show_Plain_Line("plain   ");
  // "abc" gets the arrow because neither of its first two characters is '='. The second line has
  // '=' in second place and passes unchanged, and the plain line is only trimmed.
  EXPECT_EQ(drv::editor_text(mb::info_window_handle), " =>abc\r\n => Reading control file\r\nplain\r\n");
  drv::answer_button("Information Message", 1);
  mb::Pause_For_Enter(" => Press <Enter> to continue");
  expect_last_box("Information Message", gk::OKOnly, gk::InformationIcon, " => Press <Enter> to continue");
}
