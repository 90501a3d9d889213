// System services: programs started with an argument vector (arguments arrive
// exactly, shell characters and blanks included), the process log, command
// lines split into words, environment, directories and files, and the date
// and time now.
#include <stdlib.h>  // setenv, unsetenv

#include <array>
#include <ctime>  // localtime_r
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

using GuiSystem = Kit_Test;

namespace {

// Reads the recorder's file, in which a zero byte ends each argument. An argument cannot contain
// that byte, so the split is exact and empty arguments survive: "ab", zero, zero gives "ab" and
// "". A file that cannot be opened gives an empty list.
std::vector<std::string> recorded_arguments(const fs::path& file) {
  // Binary mode, so that no byte is translated on reading.
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      // The next argument begins after the zero byte; two such bytes in a row give an empty one.
      start = i + 1;
    }
  return args;
}

}  // namespace

// The folder and the output file have blanks and shell characters in their own names, so the path
// of the record is tested along with the arguments. One argument would create the file pwned if a
// shell expanded it.
TEST_F(GuiSystem, StartedProgramGetsItsArgumentsExactly) {
  Scratch_Directory dir("tlvr gui process");
  fs::path out = dir.path / "args out; $(x).bin";
  std::vector<std::vector<std::string>> cases = {
      {"plain.pcr"},
      {"my file.pcr", "two  blanks", " lead", "trail "},
      {"a;b&c|d", "$(touch " + (dir.path / "pwned").string() + ")", "`id`", "*.dat", "'single'", "\"double\"",
       "back\\slash", "~", "<in", ">out"},
      {"", "empty before"},
  };
  drv::run_processes(true);
  for (const auto& args : cases) {
    // The recorder takes the output file as its first argument and writes down only those after
    // it.
    std::vector<std::string> argv = {TLVR_ARGV_RECORDER, out.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The start must wait for the program to end, because its file is read straight afterwards.
    gk::IOsCommand(argv, gk::ProcBlocked + gk::ProcHide);
    ASSERT_EQ(gk::InfoError(1), gk::ErrNone);
    EXPECT_EQ(recorded_arguments(out), args);
  }
  EXPECT_FALSE(fs::exists(dir.path / "pwned")) << "no shell ever saw the arguments";
  ASSERT_EQ(drv::processes().size(), cases.size());
  // Starts are recorded even when they are really run. Indices 0 and 1 are the recorder and its
  // output file, so the case's own first argument is at 2.
  EXPECT_EQ(drv::processes()[1].argv[2], "my file.pcr");
  // 3 is the sum of the two flags passed above.
  EXPECT_EQ(drv::processes()[1].flags, 3);
}

TEST_F(GuiSystem, CommandLineIsSplitIntoWordsWithoutAShell) {
  Scratch_Directory dir("tlvr gui command line");
  fs::path out = dir.path / "out file.bin";
  drv::run_processes(true);
  // The output path is quoted because it holds blanks. The semicolon has no meaning here, so a;b
  // stays one word.
  gk::IOsCommandLine(std::string(TLVR_ARGV_RECORDER) + " \"" + out.string() + "\" morvet \"x y.pcr\" a;b", gk::ProcBlocked);
  EXPECT_EQ(recorded_arguments(out), (std::vector<std::string>{"morvet", "x y.pcr", "a;b"}));
}

TEST_F(GuiSystem, ProgramThatCannotStartSetsTheCommandError) {
  drv::run_processes(true);
  gk::IOsCommand({"/no/such/program/anywhere"}, gk::ProcBlocked);
  EXPECT_EQ(gk::InfoError(1), gk::ErrCommand);
  // An empty argument vector names no program and is answered with the same error as one that
  // cannot be started.
  gk::IOsCommand({}, 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrCommand);
}

TEST_F(GuiSystem, CommandLineSplitsAtBlanksAndKeepsQuotedWordsWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes group but do not split: a"b c"d is the one word ab cd. A quoted nothing is still a
  // word, while an empty line has none, and an unclosed quote runs to the end of the line.
  const Case cases[] = {
      {"morvet x.pcr", {"morvet", "x.pcr"}},
      {"  wpx2k   \"my code\"  ", {"wpx2k", "my code"}},
      {"norlen  code", {"norlen", "code"}},
      {"\"C:/Program Files/ed\"  file.txt", {"C:/Program Files/ed", "file.txt"}},
      {"a\"b c\"d", {"ab cd"}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(gk::command_line_words(c.line), c.words) << c.line;
}

TEST_F(GuiSystem, EnvironmentVariableIsReadByItsNameWithoutTrailingBlanks) {
  setenv("TLVR_GUI_TEST_VARIABLE", "/opt/pradex/", 1);
  std::string value = "old";
  gk::IOsVariable("TLVR_GUI_TEST_VARIABLE", value);
  EXPECT_EQ(value, "/opt/pradex/");
  gk::IOsVariable("TLVR_GUI_TEST_VARIABLE   ", value);
  EXPECT_EQ(value, "/opt/pradex/") << "trailing blanks of the name do not count";
  unsetenv("TLVR_GUI_TEST_VARIABLE");
  // The variable is gone but value still holds the old path, so the call has to overwrite it with
  // an empty text.
  gk::IOsVariable("TLVR_GUI_TEST_VARIABLE", value);
  EXPECT_EQ(value, "");
}

TEST_F(GuiSystem, DirectoriesAreMadeChangedToAndNamed) {
  Scratch_Directory dir("tlvr gui files");
  gk::InfoError(1);
  // The folder "a b" does not exist yet, so the missing parent has to be made as well.
  gk::IOsDirMake((dir.path / "a b" / "c").string());
  gk::IOsDirChange((dir.path / "a b").string());
  std::string here;
  gk::IOsDirName(here);
  EXPECT_EQ(here, (dir.path / "a b").string());
  EXPECT_TRUE(fs::is_directory(dir.path / "a b" / "c"));
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  gk::IOsDirChange("   ");
  gk::IOsDirName(here);
  EXPECT_EQ(here, (dir.path / "a b").string()) << "a blank directory changes nothing";
  gk::IOsDirChange((dir.path / "none").string());
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
}

TEST_F(GuiSystem, FilesAreCopiedMeasuredDatedAndDeleted) {
  Scratch_Directory dir("tlvr gui files");
  gk::IOsDirChange(dir.path.string());
  gk::InfoError(1);
  {
    // The inner block closes the stream, so that the five bytes are written out before the file is
    // copied.
    std::ofstream f("x.new");
    f << "12345";
  }
  gk::IOsCopyFile("x.new", "x.pcr");
  EXPECT_EQ(gk::IOsFileSize("x.pcr"), 5);
  gk::IOsCopyFile("x.new", "x.pcr");  // an existing target is replaced
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
  // The time starts at -1 because 0 is a valid hour, minute and second, and an untouched value
  // would otherwise pass.
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  gk::IOsFileTime("x.pcr", year, month, day, hour, minute, second);
  EXPECT_GE(year, 2020);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
  // Second 60 is let through, as C's calendar time allows it for a leap second.
  EXPECT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 61);
  gk::IOsDeleteFile("x.pcr");
  EXPECT_FALSE(gk::IOsExists("x.pcr"));
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);
}

// The date and time now: the system clock's, local, read between two looks
// at that clock; those the driver fixes while it does, whatever the clock
// says; the system clock's again after the driver starts anew.
TEST_F(GuiSystem, TheDateAndTimeAreTheClocksUnlessTheDriverFixesThem) {
  // The fields run from year to second, so comparing two arrays element by element also orders
  // them in time.
  auto local_now = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::array<int, 6>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour,        local.tm_min,     local.tm_sec};
  };
  auto kit_now = [] {
    std::array<int, 6> v{};
    gk::IOsDate(v[0], v[1], v[2]);
    gk::IOsTime(v[3], v[4], v[5]);
    return v;
  };
  // Both ends are inclusive, since the three readings often fall within the same second.
  auto between_two_looks = [&] {
    const std::array<int, 6> before = local_now();
    const std::array<int, 6> seen = kit_now();
    const std::array<int, 6> after = local_now();
    return before <= seen && seen <= after;
  };
  EXPECT_TRUE(between_two_looks());
  drv::fix_clock(2026, 1, 15, 10, 30, 5);
  EXPECT_EQ(kit_now(), (std::array<int, 6>{2026, 1, 15, 10, 30, 5}));
  drv::fix_clock(1999, 12, 31, 23, 59, 59);
  EXPECT_EQ(kit_now(), (std::array<int, 6>{1999, 12, 31, 23, 59, 59}));
  drv::start();
  EXPECT_TRUE(between_two_looks()) << "a new session lets the clock run";
}

TEST_F(GuiSystem, MissingFilesSetTheFileAccessError) {
  Scratch_Directory dir("tlvr gui files");
  gk::IOsDirChange(dir.path.string());
  gk::InfoError(1);
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(gk::IOsFileSize("x.pcr"), -1);
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
  gk::IOsDeleteFile("x.pcr");
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
  gk::IOsCopyFile("missing", "y");
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
  // Starting at -1 shows that a failed call still writes its results: the year comes back as 0.
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  gk::IOsFileTime("missing", year, month, day, hour, minute, second);
  EXPECT_EQ(gk::InfoError(1), gk::ErrFileAccess);
  EXPECT_EQ(year, 0);
}
