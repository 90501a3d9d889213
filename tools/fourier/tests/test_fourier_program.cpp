// The program fourier run as users run it: the names its command line and
// its prompts give, the banner and the end block, and the endings of good
// and failed runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::lines_of;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

constexpr const char* finished_ok = "       Fourier Program finished OK";
constexpr const char* finished_in_error = "       Fourier Program finished in Error";

// Holds no file directive: the tests put their own lines in front of it, which also fixes the line
// numbers that error messages quote.
const std::string good_job =
    "titl Rock salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n"
    "four fobs\nend\n";
// A heading and two reflections, the count that the message about the sin(theta)/lambda limits
// repeats.
const std::string good_reflections = "   h   k   l    Fobs   Fcalc  Phase\n 1 1 1 20.0 19.0 0\n 2 0 0 60.0 61.0 0\n";

TEST(FourierProgram, NamesOfTheFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string input, listing, stem;
  };
  // An input name without an extension gets .inp. The stem ends at the first dot of the file name,
  // so a.b.inp gives a, while dots in the directory part do not count. A second argument names the
  // listing and gets .fout if it has no extension; a blank one counts as absent.
  for (const Case& c : std::vector<Case>{{{"abc"}, "abc.inp", "abc.fout", "abc"},
                                         {{"abc.xyz", "out"}, "abc.xyz", "out.fout", "abc"},
                                         {{"abc", "out.lst"}, "abc.inp", "out.lst", "abc"},
                                         {{"abc", " "}, "abc.inp", "abc.fout", "abc"},
                                         {{"a.b.inp"}, "a.b.inp", "a.fout", "a"},
                                         {{"../run.2/abc"}, "../run.2/abc.inp", "../run.2/abc.fout", "../run.2/abc"},
                                         {{"../run.2/a.b", "../out"}, "../run.2/a.b", "../out.fout", "../run.2/a"}}) {
    SCOPED_TRACE(c.args[0]);
    // The job and the stem are globals, so each case starts from fresh data and cannot pass on the
    // names of the case before.
    fourier::Init_Fourier_Data();
    fourier::Get_Fourier_Command_Line(c.args);
    const fourier::Fourier_Job_Type& job = fourier::Fourier_Job;
    EXPECT_FALSE(fourier::Fourier_Error);
    EXPECT_EQ(job.input_file, c.input);
    EXPECT_EQ(job.listing_file, c.listing);
    EXPECT_EQ(fourier::file_stem, c.stem);
    // These three names follow the stem of the input file even when the listing is named apart:
    // abc.xyz with out gives abc.pks beside out.fout.
    EXPECT_EQ(job.peaks_file, c.stem + ".pks");
    EXPECT_EQ(job.binary_file, c.stem + ".bin");
    EXPECT_EQ(job.reflection_file, c.stem + ".fou");
  }
  // Too many arguments, an empty first one, and a blank first one, which a valid second argument
  // does not rescue.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"a", "b", "c"}, {""}, {" ", "x"}}) {
    // Unit 6 is the console. Its whole output is compared, so any further line would fail the
    // test.
    tlvr::fortran_io::Unit_Redirect console(6);
    fourier::Init_Fourier_Data();
    fourier::Get_Fourier_Command_Line(args);
    EXPECT_TRUE(fourier::Fourier_Error);
    EXPECT_EQ(console.output(), " => Message Error: Wrong arguments in command line\n");
  }
}

TEST(FourierProgram, AGoodRunWithItsBannerAndEndBlock) {
  Scratch_Directory dir("fourier_good_run");
  // The directive file fou without a name takes the reflections from the stem of the input, here
  // salt.fou.
  write_file(dir / "salt.inp", "file fou\n" + good_job);
  write_file(dir / "salt.fou", good_reflections);
  // The program runs inside the scratch directory, so the bare name salt is looked up there and
  // the results are written there.
  const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string listing = file_text(dir / "salt.fout");
  const std::vector<std::string> lines = lines_of(listing);
  // Stops the test before the fixed indices below, up to 6 from the front and 9 from the back,
  // could leave the vector.
  ASSERT_GE(lines.size(), 12u) << listing;

  // Two characters, 75 stars and the closing mark make the 78 columns of the framed lines.
  const std::string stars = " !" + std::string(75, '*') + "!";
  // Fills the 63 columns inside the frame exactly: 16 for the date, 33 blanks and 14 for the time.
  const std::regex date_time("Date: \\d\\d/\\d\\d/\\d{4} {33}Time: \\d\\d:\\d\\d:\\d\\d");
  // Banner: seven lines, the framed ones 78 characters wide.
  EXPECT_EQ(lines[0], stars);
  EXPECT_EQ(lines[1], " !****  FOURIER MAPS CALCULATION PROGRAM (Version: Windows XP/Vista/7)   ****!");
  for (int i = 2; i <= 4; ++i) {
    // 8 columns of left border, 63 of text and 7 of right border. The size is asserted first
    // because substr throws when its start lies beyond the end of the string.
    ASSERT_EQ(lines[i].size(), 78u) << lines[i];
    EXPECT_EQ(lines[i].substr(0, 8), " !****  ");
    EXPECT_EQ(lines[i].substr(71), "  ****!");
  }
  EXPECT_NE(lines[2].find("04.06"), std::string::npos);
  EXPECT_EQ(lines[3], " !****  " + std::string(63, ' ') + "  ****!");
  EXPECT_TRUE(std::regex_match(lines[4].substr(8, 63), date_time)) << lines[4];
  EXPECT_EQ(lines[5], stars);
  EXPECT_EQ(lines[6], "");

  // End block: the processor time, the ending, and the frame with the
  // short title and the date.
  const std::size_t n = lines.size();
  EXPECT_TRUE(std::regex_match(lines[n - 9], std::regex("       Cpu Time: [ 0-9]{5}\\.[0-9]{2} secs"))) << lines[n - 9];
  EXPECT_EQ(lines[n - 7], finished_ok);
  EXPECT_EQ(lines[n - 5], stars);
  // The title comes back in lower case, although the job gives it as Rock salt.
  EXPECT_EQ(lines[n - 4], " !****  " + tlvr::text::pad_to("rock salt", 63) + "  ****!");
  EXPECT_TRUE(std::regex_match(lines[n - 3].substr(8, 63), date_time)) << lines[n - 3];
  EXPECT_EQ(lines[n - 2], lines[3]);
  EXPECT_EQ(lines[n - 1], stars);
  // The exports of the map; no peaks file without scan, no binary map file
  // without its file directive.
  for (const char* name : {"salt.vts", "salt.pdb", "salt.pgrid"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
  // The two inputs, the listing and the three exports. The exact count also catches a file that
  // should not have been written.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 6);
}

TEST(FourierProgram, RunsThatEndInError) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string answers;
    // Left empty when the case is judged by its listing instead.
    std::string message;  // on the console
    bool listing;         // the listing was opened
  };
  for (const Case& c : std::vector<Case>{
           {"three arguments", {"salt", "out", "more"}, "", " => Message Error: Wrong arguments in command line", false},
           {"an empty first argument", {""}, "", " => Message Error: Wrong arguments in command line", false},
           {"no input name answered", {}, "\n", " Input Data File (.inp): ", false},
           {"no listing name answered", {}, "salt\n", " Input Data File (.inp):  Output Data File (.out): ", false},
           {"no answer at all", {}, "", " Input Data File (.inp): ", false},
           {"no input file", {"nothing"}, "", " => Message Error: Input Control File does not exist", false},
           {"a failing step", {"broken"}, "", "", true},
       }) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir("fourier_error_run");
    // The salt files are valid and present in all cases, so the runs naming salt fail through
    // their arguments or answers and not for want of input.
    write_file(dir / "salt.inp", "file fou\n" + good_job);
    write_file(dir / "salt.fou", good_reflections);
    // The atoms file ends in an empty line: the reflections are not read.
    write_file(dir / "broken.inp", "file fou salt.fou\nfile atom broken.atm\n" + good_job);
    write_file(dir / "broken.atm", "Na 0 0 0\n\n");
    const auto run = run_program(FOURIER_EXECUTABLE, c.args, c.answers, dir.path);
    EXPECT_NE(run.status, 0);
    if (!c.message.empty()) {
      EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // Once the listing is open the end of the run is reported there; before that it goes to the
    // console.
    const std::string& ending = c.listing ? file_text(dir / "broken.fout") : run.output;
    EXPECT_TRUE(has_line(ending, finished_in_error)) << ending;
    // A run refused over its names must not leave a listing behind under either name.
    EXPECT_EQ(fs::exists(dir / "salt.fout") || fs::exists(dir / "out.fout"), false);
    if (c.listing) {
      EXPECT_TRUE(has_line(ending, " => Message Error: In coordinates of the atom")) << ending;
      // The banner stands again before the end block of a failed run.
      int banners = 0;
      for (const std::string& line : lines_of(ending)) banners += line.find("FOURIER MAPS CALCULATION") != std::string::npos;
      EXPECT_EQ(banners, 2);
    }
  }
}

TEST(FourierProgram, TheNamesOfThePromptsAndOfOtherDirectories) {
  Scratch_Directory dir("fourier_prompts");
  write_file(dir / "salt.inp", "file fou\n" + good_job);
  write_file(dir / "salt.fou", good_reflections);
  // The first answer names the input and the second the listing. The blanks before salt must be
  // dropped for salt.inp to be found.
  auto run = run_program(FOURIER_EXECUTABLE, {}, "  salt\nresult\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(file_text(dir / "result.fout"), finished_ok));

  // A stem in a directory whose name holds a dot.
  fs::create_directories(dir / "run.2");
  fs::create_directories(dir / "work");
  write_file(dir / "run.2" / "abc.inp", "file fou\n" + good_job);
  write_file(dir / "run.2" / "abc.fou", good_reflections);
  // Started from a sibling directory, so the path has dots in both .. and run.2. The reflections
  // and the listing must still be found beside the input and not in the working directory.
  run = run_program(FOURIER_EXECUTABLE, {"../run.2/abc"}, "", dir / "work");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(has_line(file_text(dir / "run.2" / "abc.fout"), finished_ok));
}

// A map of no reflection is no answer: the run ends in error with the
// reason in the listing, and leaves no map.
TEST(FourierProgram, NoReflectionUsedEndsInError) {
  struct Case {
    std::string name, directives, reflections, message;
  };
  for (const Case& c : std::vector<Case>{
           {"an empty reflection file", "", "   h   k   l    Fobs   Fcalc  Phase\n",
            " => Message Error: No reflection has been read from the file salt.fou"},
           {"none within the sin(theta)/lambda limits", "refl sran 0.9 1.0\n", good_reflections,
            " => Message Error: None of the 2 reflections read lies within the limits of sin(theta)/lambda and above "
            "the sigma cut-off: no map is calculated"},
           // Directives that leave nothing to calculate a map of, named at their line.
           {"an Fobs synthesis without amplitudes", "Form h k l\n", good_reflections,
            " => Line 3 of salt.inp: Form h k l"},
           {"cell angles of 0", "cell 5.64 5.64 5.64 0 0 0\n", good_reflections,
            " => Message Error: Cell Parameters in Input File: the cell value 0 of alpha is not a cell angle (above 0 "
            "and below 180 degrees)"},
           {"a grid of 0", "grid 0 0 0\n", good_reflections,
            " => Message Error: In Grid values: the divisions are whole numbers of at least 1, not 0"},
       }) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir("fourier_no_reflection");
    // The binary map is asked for, so its absence below shows that the run stopped before writing
    // it and not that nobody wanted it.
    write_file(dir / "salt.inp", "file fou\nfile bin\n" + c.directives + good_job);
    write_file(dir / "salt.fou", c.reflections);
    const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
    EXPECT_NE(run.status, 0);
    const std::string listing = file_text(dir / "salt.fout");
    EXPECT_TRUE(has_line(listing, c.message)) << listing;
    EXPECT_TRUE(has_line(listing, finished_in_error)) << listing;
    // The two endings exclude each other: a failed run must not also claim success.
    EXPECT_FALSE(has_line(listing, finished_ok));
    for (const char* name : {"salt.bin", "salt.vts", "salt.pgrid"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

// The page's rock salt with its first reflection cut short, with a
// heading above it or none, six columns named by Form or by the default
// form: the run ends in error naming the line, and leaves no map.
TEST(FourierProgram, AShortFirstReflectionEndsTheRunNamingItsLine) {
  struct Case {
    std::string name, form, reflections, line;
  };
  const std::string heading = "   h   k   l    Fobs   Fcalc  Phase\n";
  // A complete reflection follows the short one, so a reader that merely skipped the bad line
  // would still have data for a map and the run would end well.
  const std::string rest = " 2 2 0 40.0 41.0 0\n";
  for (const Case& c : std::vector<Case>{
           {"111 cut to four values, below a heading", "Form h k l fo fc phase\n", heading + " 1 1 1 20.0\n" + rest,
            " => Line 2 of salt.fou:  1 1 1 20.0"},
           {"200 cut to four values, alone first", "Form h k l fo fc phase\n", " 2 0 0 60.0\n" + rest,
            " => Line 1 of salt.fou:  2 0 0 60.0"},
           {"111 cut to its indices", "Form h k l fo fc phase\n", heading + " 1 1 1\n" + rest,
            " => Line 2 of salt.fou:  1 1 1"},
           {"111 cut to four values, the default form", "", " 1 1 1 20.0\n" + rest,
            " => Line 1 of salt.fou:  1 1 1 20.0"},
       }) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir("fourier_short_first");
    // An empty form leaves the directive out, so the default columns apply and must refuse the
    // short line as well.
    write_file(dir / "salt.inp", "file fou\nfile bin\n" + c.form + good_job);
    write_file(dir / "salt.fou", c.reflections);
    const auto run = run_program(FOURIER_EXECUTABLE, {"salt"}, "", dir.path);
    EXPECT_NE(run.status, 0);
    const std::string listing = file_text(dir / "salt.fout");
    EXPECT_TRUE(has_line(listing, " => Message Error: In the Reflections File")) << listing;
    EXPECT_TRUE(has_line(listing, c.line)) << listing;
    EXPECT_TRUE(has_line(listing, finished_in_error)) << listing;
    // The summary of the reflections must not appear, since reading stopped at the bad line.
    EXPECT_EQ(listing.find("Reflections used"), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(dir / "salt.bin"));
  }
}

}  // namespace
