// The command line of the console engine: the codes and the extension taken
// from the arguments, the third part, the text handed to the sequential mode,
// the banner and the refusal of a command line too long.
#include <gtest/gtest.h>

#include <algorithm>  // all_of, find
#include <string>
#include <vector>

#include "console_test_lines.h"
#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
namespace fio = tlvr::fortran_io;

// A single argument serves as both control and data code, but its own extension is dropped:
// "xx.new" leaves the data extension empty. Only a second argument fills that field.
TEST(EngineConsoleCommandLine, CodesExtensionAndThirdPart) {
  struct Case {
    std::vector<std::string> arguments;
    std::string control, data, extension, third;
  };
  // An extension starts at the last dot after the last slash, so "../data.d/yy.1.dat" gives
  // "../data.d/yy.1" and ".dat", while "../runs.v2/xx" has none. It is cut to six characters with
  // its dot: ".abcdefg" becomes ".abcde". Arguments are trimmed and empty ones dropped before they
  // are counted, which makes " yy" the second part in the last case. Whatever follows the second
  // part is joined with blanks into the third.
  const std::vector<Case> cases = {
      {{"xx"}, "xx", "xx", "", ""},
      {{"xx.pcr", "yy.dat"}, "xx", "yy", ".dat", ""},
      {{"xx.new"}, "xx", "xx", "", ""},
      {{"xx", "yy.xrdml"}, "xx", "yy", ".xrdml", ""},
      {{"xx", "yy.abcdefg"}, "xx", "yy", ".abcde", ""},
      {{"xx", "y y"}, "xx", "y y", "", ""},
      {{"x x.pcr", "y y.dat", "run 1"}, "x x", "y y", ".dat", "run 1"},
      {{"xx", "../data/yy"}, "xx", "../data/yy", "", ""},
      {{"../runs.v2/xx"}, "../runs.v2/xx", "../runs.v2/xx", "", ""},
      {{"../runs/xx.pcr", "../data.d/yy.1.dat"}, "../runs/xx", "../data.d/yy.1", ".dat", ""},
      {{"xx", "yy", "lprompt"}, "xx", "yy", "", "lprompt"},
      {{"xx", "yy", "my", "log"}, "xx", "yy", "", "my log"},
      {{"  xx ", "", " yy"}, "xx", "yy", "", ""},
  };
  for (const Case& c : cases) {
    const Console_Command_Line line = Read_Console_Arguments(c.arguments);
    const std::string shown = c.arguments.front();
    EXPECT_EQ(line.control_code, c.control) << shown;
    EXPECT_EQ(line.data_code, c.data) << shown;
    EXPECT_EQ(line.data_extension, c.extension) << shown;
    EXPECT_EQ(line.third_part, c.third) << shown;
  }
}

// The sequential mode is chosen by the whole first word, "seq" or "cyc" in either case; a longer
// word that merely contains one, such as "seq.pcr" or "xseq", remains an ordinary code.
TEST(EngineConsoleCommandLine, JoinedTextAndTheSequentialCommandText) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text, after_first_word;
    bool sequential;
  };
  // The joined text puts quotes around an argument with an inner blank, so "b c" can still be told
  // from two arguments once the text is a single string.
  const std::vector<Case> cases = {
      {{}, "", "", false},
      {{" ", ""}, "", "", false},
      {{"seq", "cu", "cu_", "1", "25", "yynny"}, "seq cu cu_ 1 25 yynny", "cu cu_ 1 25 yynny", true},
      {{"SEQ", "a"}, "SEQ a", "a", true},
      {{"Cyc", "a"}, "Cyc a", "a", true},
      {{"cYC"}, "cYC", "", true},
      {{"sequence1", "a", "b c"}, "sequence1 a \"b c\"", "a \"b c\"", false},
      {{"sequence"}, "sequence", "", false},
      {{"cycle1"}, "cycle1", "", false},
      {{"seq.pcr"}, "seq.pcr", "", false},
      {{"se", "a"}, "se a", "a", false},
      {{"xseq"}, "xseq", "", false},
  };
  for (const Case& c : cases) {
    const Console_Command_Line line = Read_Console_Arguments(c.arguments);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.after_first_word, c.after_first_word) << c.text;
    EXPECT_EQ(Selects_Sequential_Mode(line.first_word), c.sequential) << c.text;
  }
}

TEST(EngineConsoleCommandLine, ALineLongerThanItsFieldIsRefused) {
  const std::vector<std::string> fits = {std::string(250, 'c'), "yyyy.dat"};  // 259 characters joined
  // The blank between the arguments counts too: 247 + 1 + 8 = 256, exactly the longest line
  // accepted.
  const std::vector<std::string> at_limit = {std::string(247, 'c'), "yyyy.dat"};
  EXPECT_EQ(Read_Console_Arguments(at_limit).control_code, std::string(247, 'c'));

  fio::Unit_Redirect out(fio::stdout_unit);
  // The refusal stops the program rather than returning, so the call runs inside Run_Until_Stop,
  // which hands back the stop's status and lets the test go on to the message.
  const int status = Run_Until_Stop([&] { Read_Console_Arguments(fits); });
  EXPECT_NE(status, 0);
  EXPECT_EQ(out.output(), " => The command line is longer than 256 characters: give shorter codes\n");
}

TEST(EngineConsoleCommandLine, BannerLinesAndTheVariantOfTheSystem) {
  struct Case {
    std::string os_code, variant;
  };
  // A system code without a variant of its own, here "AIX", falls back to the generic line.
  const std::vector<Case> cases = {
      {"WIN", "                 (Multi_Pattern: WindowsConsole-version)"},
      {"LIN", console_test::linux_variant},
      {"MAC", "                     (Multi_Pattern: MacIntosh-version)"},
      {"SOL", "                     (Multi_Pattern: Solaris-version)"},
      {"AIX", "                     (Multi_Pattern: generic-version)"},
  };
  for (const Case& c : cases) {
    OS_Code = c.os_code;
    std::string expected;
    for (const std::string& line : console_test::banner_lines(c.variant)) expected += line + "\n";
    // A new redirect for each case keeps the earlier banners out of the compared output.
    fio::Unit_Redirect out(fio::stdout_unit);
    Write_Console_Banner();
    EXPECT_EQ(out.output(), expected) << c.os_code;
  }
  // Running_System_Code does not follow OS_Code: it still answers "LIN" after the assignment, an
  // expectation tied to running the tests on Linux.
  OS_Code = "WIN";
  EXPECT_EQ(Running_System_Code(), "LIN");
}

TEST(EngineConsoleCommandLine, BuildTagNamesMonthYearAndSite) {
  const std::string tag(Console_Build_Tag());
  const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Three letters, four digits, the hyphen and at least one character of site make nine; the
  // assertion ends the test before the fixed positions below could reach past a shorter tag.
  ASSERT_GE(tag.size(), 9u) << tag;
  EXPECT_NE(std::find(months.begin(), months.end(), tag.substr(0, 3)), months.end()) << tag;
  EXPECT_TRUE(std::all_of(tag.begin() + 3, tag.begin() + 7, [](char c) { return c >= '0' && c <= '9'; })) << tag;
  EXPECT_EQ(tag[7], '-') << tag;
}

}  // namespace
