// The dimension file: where it is found, how each of its four lines gives its
// limit, and the warnings and standard values of everything that cannot be
// read.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fs = std::filesystem;

// Every value here differs from its standard one (70000, 20000, 500, 2024), so a result shows
// whether a limit was read or fell back. The order POINT, REFLX, PARAM, OVERL is also the order of
// limits() and of the expected arrays below.
const std::vector<std::string> good_file = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 8000      ! Maximum number of reflections per pattern",
    "MaxPARAM  = 300       ! Maximum number of refinable parameters",
    "MaxOVERL  = 1024      ! Maximum number of overlapping reflections",
};

std::array<int, 4> limits() {
  return {Dimension_Limits.MaxPOINT, Dimension_Limits.MaxREFLX, Dimension_Limits.MaxPARAM, Dimension_Limits.MaxOVERL};
}

// The texts are compared character by character, so their uneven spacing counts: the MaxPOINT line
// has one blank before "in", the others two. The two halves are kept apart because a line giving
// the reason can stand between them, as in the MaxOVERL cases below.
const std::vector<std::string> point_warning = {"=>       WARNING: error reading MaxPOINT in file pradex.dim",
                                                " =>                  Standard value MaxPOINT = 70000 adopted"};
const std::vector<std::string> param_warning = {"=>       WARNING: error reading MaxPARAM  in file pradex.dim",
                                                " =>                  Standard value MaxPARAM = 500 adopted"};
const std::vector<std::string> overl_warning = {"=>       WARNING: error reading MaxOVERL  in file pradex.dim",
                                                " =>                  Standard value MaxOVERL = 2024 adopted"};

// Keeps the order of its parts. The expected warnings therefore have to be passed in the order of
// the limits, which is the order they reach the screen in.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each case writes one file, reads it and compares all four limits, so a bad line must cost only
// its own limit. An empty expected screen is a check too: a line that reads must not warn.
TEST(DimensionFile, EachLineGivesItsLimitOrItsStandardValue) {
  struct Case {
    std::string name;
    std::vector<std::string> file;
    std::array<int, 4> limits;
    std::vector<std::string> screen;
  };
  const auto with_line = [](std::size_t k, const std::string& line) {
    std::vector<std::string> file = good_file;
    file[k] = line;
    return file;
  };
  const std::vector<std::string> three_lines(good_file.begin(), good_file.begin() + 3);
  // Two cases need counting. In "one named line" the lower-case name still matches, so only
  // MaxREFLX gets 9000 and the three other limits bring six warning lines. In the 80-character
  // case "MaxPOINT  = " takes 12 columns and the blanks 70 more, so 50000 starts in column 83 and
  // the value counts as blank.
  const std::vector<Case> cases = {
      {"four good lines", good_file, {50000, 8000, 300, 1024}, {}},
      {"800 before the comment", with_line(2, "MaxPARAM  = 800  ! parameters"), {50000, 8000, 800, 1024}, {}},
      // A line is read as written: without its comment, and for the limit
      // it names wherever it stands.
      {"no comment mark", with_line(2, "MaxPARAM  = 800"), {50000, 8000, 800, 1024}, {}},
      {"named lines out of their places",
       {"MaxREFLX = 5", "MaxPOINT = 60000  ! points", good_file[2], good_file[3]},
       {60000, 5, 300, 1024},
       {}},
      {"one named line", {"maxreflx = 9000"}, {70000, 9000, 500, 2024},
       joined({point_warning, param_warning, overl_warning})},
      {"a name that is no limit", with_line(2, "MaxPARAMS = 800  ! parameters"), {50000, 8000, 500, 1024},
       param_warning},
      {"no equals sign", with_line(0, "   90000   ! points"), {90000, 8000, 300, 1024}, {}},
      // A value reads as the control file reads its numbers (tabs as blanks,
      // a whole number written as a real), and holds one value.
      {"a real with an exponent", with_line(0, "MaxPOINT  = 7.0E4  ! points"), {70000, 8000, 300, 1024}, {}},
      {"tabs around the value", with_line(3, "MaxOVERL\t=\t4602\t! r"), {50000, 8000, 300, 4602}, {}},
      {"a whole number with its point", with_line(3, "MaxOVERL = 4602.  ! r"), {50000, 8000, 300, 4602}, {}},
      {"an exponent of E", with_line(3, "MaxOVERL = 4.602e3  ! r"), {50000, 8000, 300, 4602}, {}},
      {"an exponent of D", with_line(3, "MaxOVERL = 4.602D3  ! r"), {50000, 8000, 300, 4602}, {}},
      {"a value that is no whole number", with_line(3, "MaxOVERL = 4602.5  ! r"), {50000, 8000, 300, 2024},
       {overl_warning[0],
        " =>                  line 4 of pradex.dim, \"MaxOVERL = 4602.5  ! r\": its value 4602.5 is no whole number a "
        "limit can be",
        overl_warning[1]}},
      {"a value too many", with_line(3, "MaxOVERL = 4602 5000  ! r"), {50000, 8000, 300, 2024},
       {overl_warning[0],
        " =>                  line 4 of pradex.dim, \"MaxOVERL = 4602 5000  ! r\": it gives 2 values (4602 5000), a "
        "limit is one",
        overl_warning[1]}},
      {"comment mark before the equals sign",
       with_line(0, "MaxPOINT ! = 50000"),
       {70000, 8000, 300, 1024},
       point_warning},
      {"unreadable fourth line",
       with_line(3, "MaxOVERL  = many  ! reflections"),
       {50000, 8000, 300, 2024},
       overl_warning},
      {"blank value", with_line(2, "MaxPARAM  =   ! nothing"), {50000, 8000, 500, 1024}, param_warning},
      {"only the first 80 characters count",
       with_line(0, "MaxPOINT  = " + std::string(70, ' ') + "50000 ! beyond column 80"),
       {70000, 8000, 300, 1024},
       point_warning},
      {"three lines", three_lines, {50000, 8000, 300, 2024}, overl_warning},
  };
  for (const Case& c : cases) {
    // The whole recorded screen is compared below, so each case needs its own state object:
    // messages left from the case before would fail it.
    Engine_Test_State state;
    Scratch_Directory dir;
    // With PRADEX unset no installation directory can supply a file, and the one written here is
    // the only one to be found.
    Pradex_Variable pradex(std::nullopt);
    write_file("pradex.dim", c.file);
    // NPATT sits in the same record as the four limits but has no line in the file. The 7 is a
    // marker that shows the reading leaves it alone.
    Dimension_Limits.NPATT = 7;
    Read_Dimension_File();
    EXPECT_EQ(limits(), c.limits) << c.name;
    EXPECT_EQ(Recorded_Messages.screen, c.screen) << c.name;
    EXPECT_EQ(Dimension_Limits.NPATT, 7) << c.name;
  }
}

// Where each limit comes from, and what a user writes when one holds too
// little: the file's line to change, the line that does not read, or the
// whole file to write when there is none.
// The line advised holds the need with a quarter more (132992 points advise
// 166240, 45000 reflections 56250), the room of a refinement that remakes
// its lists; parameters are advised as counted (800).
TEST(DimensionFile, EachLimitSaysWhereItComesFromAndTheLineToWrite) {
  struct Case {
    std::string name;
    std::optional<std::vector<std::string>> file;
    std::array<int, 4> lines;
    Dimension_Limit limit;
    long long needed;
    std::vector<std::string> advice;
  };
  std::vector<std::string> unreadable = good_file;
  unreadable[1] = "MaxREFLX = lots ! reflections";
  const std::vector<Case> cases = {
      {"a limit of the file",
       good_file,
       {1, 2, 3, 4},
       Dimension_Limit::MaxPOINT,
       132992,
       {" => MaxPOINT = 50000 (line 1 of the dimension file pradex.dim in the working directory) holds fewer than the "
        "132992 needed",
        " => Write that line as:  MaxPOINT = 166240  ! points of one pattern"}},
      {"a named line out of its place",
       std::vector<std::string>{"MaxREFLX = 5000 ! reflections", "MaxPOINT = 60000 ! points", good_file[2],
                                good_file[3]},
       {2, 1, 3, 4},
       Dimension_Limit::MaxREFLX,
       45000,
       {" => MaxREFLX = 5000 (line 1 of the dimension file pradex.dim in the working directory) holds fewer than the "
        "45000 needed",
        " => Write that line as:  MaxREFLX = 56250  ! reflections of one pattern"}},
      {"a line that does not read",
       unreadable,
       {1, 0, 3, 4},
       Dimension_Limit::MaxREFLX,
       45000,
       {" => MaxREFLX is the standard 20000, fewer than the 45000 needed",
        " => Line 2 of the dimension file pradex.dim in the working directory does not give it; write that line as:  "
        "MaxREFLX = 56250  ! reflections of one pattern"}},
      {"no file",
       std::nullopt,
       {0, 0, 0, 0},
       Dimension_Limit::MaxPARAM,
       800,
       {" => MaxPARAM is the standard 500, fewer than the 800 needed",
        " => Write a dimension file pradex.dim (in the working directory or the directory PRADEX names)",
        "    of four lines, MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL (standard 70000, 20000, 500, 2024), its line 3:  "
        "MaxPARAM = 800  ! refinable parameters"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State state;
    Scratch_Directory dir;
    Pradex_Variable pradex(std::nullopt);
    // The relative name lands in the scratch directory, which is the working directory while dir
    // lives. Without a file in the case that directory stays empty and the reading finds nothing.
    if (c.file) write_file("pradex.dim", *c.file);
    Read_Dimension_File();
    EXPECT_EQ(Dimension_Source.line, c.lines);
    // A file of the working directory is recorded by its bare name, and an empty path means that
    // no file was found.
    EXPECT_EQ(Dimension_Source.path, c.file ? "pradex.dim" : "");
    // The enumerators count from 1 and the array from 0, hence the subtraction: MaxPOINT is 1 and
    // looks at lines[0]. A new limit has to keep this numbering or the lookup goes wrong.
    for (const Dimension_Limit l : {Dimension_Limit::MaxPOINT, Dimension_Limit::MaxREFLX, Dimension_Limit::MaxPARAM,
                                    Dimension_Limit::MaxOVERL})
      EXPECT_EQ(Limit_From_Dimension_File(l), c.lines[static_cast<std::size_t>(l) - 1] != 0);
    EXPECT_EQ(Dimension_Limit_Advice(c.limit, c.needed), c.advice);
  }
  // The installation directory's file is named by its path.
  Engine_Test_State state;
  Scratch_Directory dir;
  fs::create_directories("install");
  write_file("install/pradex.dim", good_file);
  // The scratch directory itself holds no pradex.dim here, so the search goes on to the directory
  // PRADEX names and the advice has to give the joined path instead of the words about the working
  // directory.
  Pradex_Variable pradex((dir.path() / "install").string());
  Read_Dimension_File();
  EXPECT_EQ(Dimension_Limit_Advice(Dimension_Limit::MaxOVERL, 5000).front(),
            " => MaxOVERL = 1024 (line 4 of the dimension file " + (dir.path() / "install" / "pradex.dim").string() +
                ") holds fewer than the 5000 needed");
}

// An empty file is still found and opened, so it brings the four reading warnings, eight lines in
// the order of the limits. A missing file gives the same standard values but no warning at all.
TEST(DimensionFile, EmptyFileGivesEveryWarningPair) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex(std::nullopt);
  write_file("pradex.dim");
  Read_Dimension_File();
  EXPECT_EQ(limits(), (std::array<int, 4>{70000, 20000, 500, 2024}));
  EXPECT_EQ(Recorded_Messages.screen, joined({point_warning,
                                              {"=>       WARNING: error reading MaxREFLX  in file pradex.dim",
                                               " =>                  Standard value MaxREFLX = 20000 adopted"},
                                              param_warning,
                                              overl_warning}));
}

TEST(DimensionFile, TheCurrentDirectoryComesBeforeTheInstallationDirectory) {
  Engine_Test_State state;
  Scratch_Directory dir;
  fs::create_directory("install");
  // Only MaxREFLX differs between the two files, so that one number tells the source: 8000 is the
  // local file, 4000 the installed one and 20000 the standard value when neither is found.
  std::vector<std::string> installed = good_file;
  installed[1] = "MaxREFLX  = 4000      ! reflections";
  write_file("install/pradex.dim", installed);
  const std::string install = (dir.path() / "install").string();

  struct Case {
    std::string name;
    std::optional<std::string> pradex;
    bool local_file;
    int reflections;
  };
  const std::vector<Case> cases = {
      {"local file", install, true, 8000},
      {"installation directory", install, false, 4000},
      {"installation directory with its separator", install + "/", false, 4000},
      {"installation directory with trailing blanks", install + "   ", false, 4000},
      {"no PRADEX", std::nullopt, false, 20000},
      {"blank PRADEX", std::string("   "), false, 20000},
      {"PRADEX without the file", dir.path().string(), false, 20000},
  };
  for (const Case& c : cases) {
    // State and directory are shared by all the cases of this test, so the messages are emptied by
    // hand before each reading.
    Recorded_Messages = {};
    Pradex_Variable pradex(c.pradex);
    // The local file of the first case would hide the installed one from the later cases, so it is
    // removed. Removing a file that is already gone is no error for fs::remove, which lets each
    // later case do it again.
    if (c.local_file)
      write_file("pradex.dim", good_file);
    else
      fs::remove("pradex.dim");
    Read_Dimension_File();
    EXPECT_EQ(Dimension_Limits.MaxREFLX, c.reflections) << c.name;
    EXPECT_TRUE(Recorded_Messages.screen.empty()) << c.name;
  }
}

TEST(DimensionFile, AFileThatCannotBeOpenedGivesTheStandardDimensions) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex(std::nullopt);
  // A value that is neither standard nor from a file: it shows that a failed opening sets the
  // limits to their standard values and does not just leave what was there.
  Dimension_Limits.MaxPOINT = 5;
  // A directory of that name exists but cannot be read as a file. This separates "found but not
  // opened", which warns once for the whole file, from "not found", which is silent.
  fs::create_directory("pradex.dim");
  Read_Dimension_File();
  EXPECT_EQ(limits(), (std::array<int, 4>{70000, 20000, 500, 2024}));
  EXPECT_EQ(Recorded_Messages.screen,
            (std::vector<std::string>{"=>       WARNING: error opening file pradex.dim",
                                      " =>                  Standard dimensions are adopted"}));
}

TEST(DimensionFile, AnEditedFileTakesEffectAtTheNextReading) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex(std::nullopt);
  write_file("pradex.dim", good_file);
  Read_Dimension_File();
  EXPECT_EQ(Dimension_Limits.MaxPARAM, 300);
  std::vector<std::string> edited = good_file;
  // Zero is a value like any other: it must be taken as 0 and not be treated like a blank value,
  // which would give the standard 500. It also differs from the 300 read before, so a result kept
  // from the first reading would show.
  edited[2] = "MaxPARAM  = 0  ! no parameters";
  write_file("pradex.dim", edited);
  Read_Dimension_File();
  EXPECT_EQ(Dimension_Limits.MaxPARAM, 0);
}

}  // namespace
