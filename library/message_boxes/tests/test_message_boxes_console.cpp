// Message routines of the console twin: lines on the console or a unit,
// answers read from the console, and the fatal error box.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace mb = tlvr::message_boxes;
namespace fio = tlvr::fortran_io;

namespace {

constexpr int listing_unit = 17;

TEST(ConsoleMessages, LinesOnTheConsoleOrTheUnitGiven) {
  struct Case {
    const char* name;
    void (*call)();
    std::string on_stdout;
    std::string on_listing;
  };
  const std::vector<Case> cases = {
      {"info keeps trailing blanks, unit 6 by default", [] { mb::show_info_box("Done  "); },
       " => Done  \n", ""},
      {"info to a unit", [] { mb::show_info_box("Done", listing_unit); }, "", " => Done\n"},
      {"error with text only", [] { mb::show_error_box("Bad cell   "); },
       " => Message Error: Bad cell\n", ""},
      {"error with routine, fatal false",
       [] { mb::show_error_box("Bad cell", listing_unit, "set_cell  ", false); }, "",
       " => Error in Subroutine: set_cell\n => Message Error: Bad cell\n"},
      {"warning on the console", [] { mb::show_warning_box("Low counts  "); },
       " ****\n **** WARNING: Low counts\n ****\n", ""},
      {"information window is the console", [] { mb::append_info_window("  Cycle 1   ", 1); },
       "  Cycle 1\n", ""},
      {"plain line", [] { mb::Show_Plain_Line("  R-factor 3.2   "); }, "  R-factor 3.2\n", ""},
  };
  for (const Case& c : cases) {
    fio::Unit_Redirect out(fio::stdout_unit);
    fio::Unit_Redirect listing(listing_unit);
    c.call();
    EXPECT_EQ(out.output(), c.on_stdout) << c.name;
    EXPECT_EQ(listing.output(), c.on_listing) << c.name;
  }
}

TEST(ConsoleMessages, ScrollLines) {
  struct Case {
    std::string text;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"", "  "},
      {"     ", "  "},
      {"Cycle 3  ", " =>Cycle 3"},
      {" Cycle 3", " => Cycle 3"},
      {"=> Done  ", "=> Done"},
      {" => Done", " => Done"},
      {"=", "="},
      {"a=b", "a=b"},
      {"ab=c", " =>ab=c"},
  };
  for (const Case& c : cases) {
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::Show_Scroll_Line(c.text);
    EXPECT_EQ(out.output(), c.line + "\n") << '"' << c.text << '"';
  }
}

TEST(ConsoleMessages, PauseForEnterWaitsForOneLine) {
  {
    fio::Unit_Redirect in(fio::stdin_unit, "\nnext\n");
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::Pause_For_Enter();
    EXPECT_EQ(out.output(), " \n");
    std::string rest;
    EXPECT_EQ(fio::read_record(fio::stdin_unit, rest), 0);
    EXPECT_EQ(rest, "next");  // exactly one line was taken
  }
  {
    fio::Unit_Redirect in(fio::stdin_unit, "");  // end of input ends the wait
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::Pause_For_Enter(" Press <Enter> ");
    EXPECT_EQ(out.output(), " \n Press <Enter> ");
  }
}

TEST(ConsoleMessages, QuestionsLeaveTheAnswerAndTheirOwnTitle) {
  struct Case {
    const char* input;
    int button;
  };
  const std::vector<Case> cases = {{"y\n", 1}, {"Yes\n", 1}, {"n\n", 2}, {"\n", 2}, {"", 2}, {" y\n", 2}};
  for (const Case& c : cases) {
    fio::Unit_Redirect in(fio::stdin_unit, c.input);
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::ask_yes_no_box("Overwrite the file?  ");
    EXPECT_EQ(mb::last_box_button, c.button) << '"' << c.input << '"';
    EXPECT_EQ(out.output(), " => Overwrite the file? ");
  }
  {
    fio::Unit_Redirect in(fio::stdin_unit, "y\nn\n");
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::ask_yes_no_box("Go on?", "Refinement");
    EXPECT_EQ(mb::yes_no_title, "Refinement");
    EXPECT_EQ(mb::last_box_button, 1);
    mb::ask_yes_no_box("Go on?");
    EXPECT_EQ(mb::yes_no_title, "");  // not the previous call's title
    EXPECT_EQ(mb::last_box_button, 2);
    EXPECT_EQ(out.output(), " =>Refinement\n => Go on?  => Go on? ");
  }
  {
    fio::Unit_Redirect in(fio::stdin_unit, "y\n");
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::show_stop_box("Stop now?", std::string(100, 'T'));
    EXPECT_EQ(mb::stop_title, std::string(80, 'T'));
    EXPECT_EQ(mb::last_box_button, 1);
  }
}

// The question whose No loses something: only an answer starting with y
// is Yes and only one starting with n is No; anything else (an empty line,
// the end of input, another word) is Cancel, which keeps what the user has.
TEST(ConsoleMessages, TheQuestionWithCancelTakesOnlyYesAndNoAsAnswers) {
  struct Case {
    const char* input;
    int button;
  };
  const std::vector<Case> cases = {{"y\n", 1}, {"Yes\n", 1}, {"n\n", 2}, {"No\n", 2},
                                   {"\n", 3},  {"", 3},        {"x\n", 3}, {" y\n", 3}};
  for (const Case& c : cases) {
    fio::Unit_Redirect in(fio::stdin_unit, c.input);
    fio::Unit_Redirect out(fio::stdout_unit);
    mb::ask_yes_no_cancel_box("Save the changes?", "Save");
    EXPECT_EQ(mb::last_box_button, c.button) << '"' << c.input << '"';
    EXPECT_EQ(mb::yes_no_title, "Save");
    EXPECT_EQ(out.output(), " =>Save\n => Save the changes? ");
  }
}

TEST(ConsoleMessages, ClosingTheInformationWindowAlwaysResetsIt) {
  mb::info_window_open = true;
  mb::info_window_handle = 7;
  mb::close_info_window();
  EXPECT_FALSE(mb::info_window_open);
  EXPECT_EQ(mb::info_window_handle, -1);
  mb::close_info_window();  // closing a closed window is harmless
  EXPECT_FALSE(mb::info_window_open);
  EXPECT_EQ(mb::info_window_handle, -1);
}

// The fatal error box ends the program with a failure status, whatever the
// input holds; the lines go to unit 0 (standard error) so that they can be
// matched here.
TEST(ConsoleMessagesDeathTest, FatalErrorEndsTheProgramWithFailureStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fio::Unit_Redirect in(fio::stdin_unit, "\n");
        fio::Unit_Redirect out(fio::stdout_unit);
        mb::show_error_box("No phases  ", fio::stderr_unit, "read_pcr ", true);
      },
      ::testing::ExitedWithCode(mb::fatal_exit_status),
      "^ => Error in Subroutine: read_pcr\n => Message Error: No phases\n"
      " => Fatal error: the program stops here\\.\n$");
  EXPECT_EXIT(
      {
        fio::Unit_Redirect in(fio::stdin_unit, "");  // end of input: stops all the same
        fio::Unit_Redirect out(fio::stdout_unit);
        mb::show_error_box("No phases", std::nullopt, std::nullopt, true);
      },
      ::testing::ExitedWithCode(mb::fatal_exit_status), "");
}

}  // namespace
