// The windowed bodies of the engine's message routines: lines at the end of
// the screen text window, or in the file Message_Unit names; the stop box
// that ends the program, the error box with its title, the blank answer.
#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

namespace fio = tlvr::fortran_io;

// Gives each test a main window with an empty text window as its child, so that the message
// routines can write without a whole run of the engine. Tests call the routines directly, then
// read back the window's text through screen(), a log file, or the boxes recorded by
// drv::prompts().
class Messages : public Windowed_Test {
 protected:
  // The order matters: the child needs its parent open, and en::Text_Window must hold the child's
  // handle before screen() reads from it.
  void SetUp() override {
    Windowed_Test::SetUp();
    gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
    gk::WindowOpenChild(en::Text_Window, 0, -1, -1, 400, 200, "text");
    gk::WEditFile("", 8388652, 4);
  }
  static std::vector<std::string> screen() { return screen_lines(drv::editor_text(en::Text_Window)); }
};

TEST_F(Messages, LinesGoToTheEndOfTheScreenTextWithTheArrowUnlessTheyBeginWithEquals) {
  struct Case {
    std::string text;
    std::string line;
  };
  // A text starting with neither "=" nor the arrow gets " =>" put straight before it, so "abc"
  // gives " =>abc" while " abc   " keeps its own blank and gives " => abc".
  const Case cases[] = {
      {" ", ""},  // two blanks, shown without trailing blanks
      {"", ""},
      {"abc", " =>abc"},
      {" => Reading control file *.PCR ...", " => Reading control file *.PCR ..."},
      {"=x", "=x"},
      {" abc   ", " => abc"},
  };
  for (const auto& c : cases) en::Write_Screen_Line(c.text);
  const auto lines = screen();
  // The count shows that blank and empty texts take a line each; it also keeps the index into
  // cases in range.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], cases[k].line) << cases[k].text;
}

TEST_F(Messages, ValuesTakeTheirFieldsAndAnEqualsSignGetsThreeBlanks) {
  // With a last argument of 1 the integer follows the trimmed text in a field of eight: seven
  // blanks and "5" here. With 4, neither 3 nor 1.5f is shown.
  en::Write_Message_Value("=cycle", 5, 0.0f, 1);
  en::Write_Message_Value(" Number of processed files: ", 3, 0.0f, 1);
  en::Write_Message_Value(" text alone", 3, 1.5f, 4);
  const auto lines = screen();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "   =cycle       5");
  EXPECT_EQ(lines[1], " => Number of processed files:       3");
  EXPECT_EQ(lines[2], " => text alone");
}

TEST_F(Messages, LinesForAnotherUnitGoIntoItsFileAtOnce) {
  ASSERT_EQ(fio::open_unit(en::windowed_log_unit, "x.log", fio::Open_Mode::write, fio::File_Status::replace), 0);
  // Message_Unit chooses the destination of both routines. The file keeps the two blanks written
  // for " ".
  en::Message_Unit = en::windowed_log_unit;
  en::Write_Screen_Line(" ");
  en::Write_Screen_Line("abc");
  en::Write_Message_Value(" value", 7, 0.0f, 1);
  // Read while the unit is still open: every line is flushed as written.
  EXPECT_EQ(file_lines(dir / "x.log"), (std::vector<std::string>{"  ", " =>abc", " => value       7"}));
  // Nothing sent to the log may have reached the window as well.
  en::Message_Unit = en::screen_unit;
  EXPECT_TRUE(screen().empty());
}

TEST_F(Messages, StopBoxReturnsWithoutStopFlagAndEndsTheProgramWithIt) {
  drv::answer_button("Stop/Warning Box", 1, true);
  en::Stop_Warning_Box(" a warning  ", 0);
  bool ended = false;
  try {
    // With a nonzero flag the box is shown first, then Program_Stop is thrown carrying the exit
    // status, hence two prompts below.
    en::Stop_Warning_Box(" fatal", 1);
  } catch (const en::Program_Stop& stop) {
    ended = true;
    EXPECT_EQ(stop.exit_status, en::stop_failure_status);
  }
  EXPECT_TRUE(ended);
  const auto& prompts = drv::prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].message, " a warning");
  EXPECT_EQ(prompts[0].icon, gk::StopIcon);
  EXPECT_EQ(prompts[0].buttons, gk::OKOnly);
  EXPECT_EQ(prompts[1].message, " fatal");
}

TEST_F(Messages, ErrorBoxHasItsDefaultOrGivenTitleAndNoAnswerIsTyped) {
  drv::answer_button("Error Message", 1, true);
  // The 90-character title given below is cut to 80, so the answer is scripted under the cut
  // title.
  drv::answer_button(std::string(80, 't'), 1, true);
  en::Error_Message_Box("! Error reading the x.pcr file !");
  en::Error_Message_Box("long", std::string(90, 't'));
  const auto& prompts = drv::prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].title, "Error Message");
  EXPECT_EQ(prompts[0].icon, gk::ExclamationIcon);
  EXPECT_EQ(prompts[1].title, std::string(80, 't'));
  // Starts non-empty to show that the routine clears the answer rather than leaving it untouched.
  std::string answer = "old";
  en::Get_Answer_Text(answer);
  EXPECT_EQ(answer, "");
}

}  // namespace
}  // namespace wpx2k_test
