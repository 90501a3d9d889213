// The console bodies of the message routines: the lines they write, where
// they write them, the answers they read and the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
namespace fio = tlvr::fortran_io;

// What one call writes to standard output.
template <class Call>
std::string console_output(Call call) {
  // The redirect lives only for this call, so its text must be read before the function returns.
  fio::Unit_Redirect out(fio::stdout_unit);
  call();
  return out.output();
}

TEST(EngineConsoleMessages, LinesOfText) {
  struct Case {
    std::string text;
    std::string line;
  };
  // Trailing blanks are dropped first. Text whose first nonblank is "=" then stands as it is,
  // blank text becomes two blanks, and other text follows " => " with its own leading blanks kept,
  // so "  ab" has three blanks after the arrow.
  const std::vector<Case> cases = {
      {"", "  "}, {"   ", "  "}, {" =x  ", " =x"}, {"=x", "=x"}, {"  ab", " =>   ab"}, {"abc", " => abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(console_output([&] { Write_Screen_Line(c.text); }), c.line + "\n") << '"' << c.text << '"';
}

TEST(EngineConsoleMessages, LinesWithANumberTakeTheRealInF16) {
  // The last argument picks what follows the text: 1 the integer in 8 columns, 2 the real, 3 both
  // joined by "and", 4 neither. Here the text's own leading blank separates it from the arrow.
  EXPECT_EQ(console_output([] { Write_Message_Value(" word", 12, 0.0f, 1); }), " => word      12\n");
  EXPECT_EQ(console_output([] { Write_Message_Value(" chi2", 0, 1.5f, 2); }), " => chi2          1.5000\n");
  EXPECT_EQ(console_output([] { Write_Message_Value(" n", 3, 2.5f, 3); }), " => n       3and           2.5000\n");
  EXPECT_EQ(console_output([] { Write_Message_Value(" text  ", 7, 1.0f, 4); }), " => text\n");
}

TEST(EngineConsoleMessages, LinesGoToTheMessageUnit) {
  fio::Unit_Redirect log(42);
  Message_Unit = 42;
  const std::string on_screen = console_output([] {
    Write_Screen_Line(" in the log");
    Write_Message_Value(" cycle", 3, 0.0f, 1);
  });
  // The unit is shared state: left at 42, it would send the lines of later tests away from the
  // captured screen.
  Message_Unit = screen_unit;
  EXPECT_EQ(on_screen, "");
  EXPECT_EQ(log.output(), " =>  in the log\n => cycle       3\n");
}

TEST(EngineConsoleMessages, StopLineAndTheEndOfTheProgram) {
  bool after_stop = false;
  int status = 0;
  const std::string out = console_output([&] {
    Stop_Warning_Box(" warning only", 0);
    // Code 0 returns to the caller, while code 1 leaves the lambda at once and comes back here as
    // a nonzero status.
    status = Run_Until_Stop([&] {
      Stop_Warning_Box(" Program interrupted", 1);
      after_stop = true;
    });
  });
  EXPECT_EQ(out, " =>  warning only\n =>  Program interrupted\n");
  EXPECT_FALSE(after_stop);
  EXPECT_NE(status, 0);
}

TEST(EngineConsoleMessages, TypedAnswers) {
  fio::Unit_Redirect in(fio::stdin_unit, "abcdefghijklmn\n\nlast");
  std::string answer = "old";
  Get_Answer_Text(answer, 10);
  // The letters past the limit of 10, "klmn", are discarded with their line, so the next read
  // meets the empty line.
  EXPECT_EQ(answer, "abcdefghij");
  Get_Answer_Text(answer, 10);
  EXPECT_EQ(answer, "");
  Get_Answer_Text(answer, 10);
  EXPECT_EQ(answer, "last");
  Get_Answer_Text(answer, 10);  // end of input
  EXPECT_EQ(answer, "");
}

TEST(EngineConsoleMessages, TimerWritesOnlyItsReport) {
  for (int mode : {0, 1, 3, -2}) EXPECT_EQ(console_output([&] { Cpu_Time_Report(mode); }), "") << mode;
}

}  // namespace
