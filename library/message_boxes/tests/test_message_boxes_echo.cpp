// The echo lines the message boxes write to a listing unit, the scroll-line
// text, and the end of a program after a fatal error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace mb = tlvr::message_boxes;
namespace fio = tlvr::fortran_io;

namespace {

// Expected texts are compared whole, so the carriage blank in front of each line and any trailing
// blanks count too.
TEST(MessageEcho, InfoWarningAndErrorLinesToAUnit) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each one carries its
    // own message and flags.
    void (*echo)(int);
    std::string expected;
  };
  // Two blanks can add up: "Cell refined   " is trimmed, gets one blank from echo_info_lines and
  // another from the 1X of the format. Likewise a " " line comes out as two blanks, but the ""
  // line before the stop message as one.
  const std::vector<Case> cases = {
      {"info", [](int u) { mb::echo_info_lines(u, "Cell refined   "); },
       "  \n  Cell refined\n  \n"},
      {"info, blank message", [](int u) { mb::echo_info_lines(u, "    "); }, "  \n  \n  \n"},
      {"warning", [](int u) { mb::echo_warning_lines(u, "Negative Biso  "); },
       " ****\n **** WARNING: Negative Biso\n ****\n"},
      {"warning, blank message", [](int u) { mb::echo_warning_lines(u, ""); },
       " ****\n **** WARNING: \n ****\n"},
      {"error, no routine", [](int u) { mb::echo_error_lines(u, "No atoms ", std::nullopt, false); },
       " ****\n **** ERROR: No atoms\n ****\n  \n"},
      {"error with routine, not fatal",
       [](int u) { mb::echo_error_lines(u, "No atoms", "read_atoms   ", false); },
       " ****\n **** ERROR: No atoms\n ****\n  \n **** Subroutine: read_atoms\n"},
      {"error with routine, fatal",
       [](int u) { mb::echo_error_lines(u, "No atoms", "read_atoms", true); },
       " ****\n **** ERROR: No atoms\n ****\n  \n **** Subroutine: read_atoms\n \n"
       " **** The Program Will Stop Here.\n"},
  };
  constexpr int listing_unit = 17;
  for (const Case& c : cases) {
    // A new redirect for each case keeps the lines of earlier cases out of the compared output.
    fio::Unit_Redirect out(listing_unit);
    c.echo(listing_unit);
    EXPECT_EQ(out.output(), c.expected) << c.name;
  }
}

TEST(MessageEchoDeathTest, FatalEchoThenStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so its exit does not end the test run. The pattern is
  // matched against the child's stderr, which is why the echo goes to stderr_unit, and its final $
  // lets nothing follow the stop line.
  EXPECT_EXIT(
      {
        mb::echo_error_lines(fio::stderr_unit, "Singular matrix", "invert", true);
        mb::end_program_after_fatal_error(fio::stderr_unit);
      },
      ::testing::ExitedWithCode(mb::fatal_exit_status), "The Program Will Stop Here\\.\n$");
}

TEST(MessageEcho, ScrollLineWithAnotherArrow) {
  // The arrow changes only the prefixed case.
  EXPECT_EQ(mb::scroll_line_text(" Cycle 3"), " => Cycle 3");
  // Only trailing blanks are trimmed: the blank of " => " and the leading one of " Cycle 3" both
  // stay.
  EXPECT_EQ(mb::scroll_line_text(" Cycle 3", " => "), " =>  Cycle 3");
  // The second character is already "=", so no second arrow is added.
  EXPECT_EQ(mb::scroll_line_text(" => Done", " => "), " => Done");
  EXPECT_EQ(mb::scroll_line_text("   ", " => "), "  ");
}

}  // namespace
