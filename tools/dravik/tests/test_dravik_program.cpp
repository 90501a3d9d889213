// The program dravik run as users run it: names from the argument or the
// prompts, the listing, the endings and the wait for Enter.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "dravik.h"
#include "dravik_testing.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using dravik_testing::fixture;
using tool_tests::has_line;
using tool_tests::file_text;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;

// Runs are expected to end on exactly this text, after success and after failure alike. It carries
// no newline of its own at the end, so the tests look for it with ends_with and not as a whole
// line.
constexpr const char* enter_prompt = "\n => Press <enter> to finish ";

// The length is compared first: for a text shorter than the ending the subtraction would wrap
// round to a huge position, and compare would throw instead of answering false.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The processor time differs from run to run.
std::string without_cpu_values(const std::string& text) {
  // The label is kept and the blanks before the number go with it, so neither the digits nor the
  // width of the field matter: "CPU-seconds:    0.05" becomes "CPU-seconds: <t>". The two blanks
  // after "hours" belong to the label as the program prints it.
  return std::regex_replace(text, std::regex("(CPU-(seconds|minutes|hours  ): ) *[0-9.]+"), "$1<t>");
}

// Calls names_from_argument directly, so no file has to exist. A name without an extension gains
// .sat; a given extension stays for the input and gives way to .kup for the listing. Only the last
// dot behind the last slash or backslash counts: "a.b.sat" gives "a.b.kup", while the dot in
// "../run.1/abc" belongs to the directory and leaves the name without extension. Blanks at the end
// are dropped.
TEST(DravikNames, ArgumentGivesTheInputAndTheListing) {
  struct Case {
    const char* argument;
    const char* input;
    const char* listing;
  };
  for (const Case& c : std::vector<Case>{{"abc", "abc.sat", "abc.kup"},
                                         {"abc.dat", "abc.dat", "abc.kup"},
                                         {"abc.sat  ", "abc.sat", "abc.kup"},
                                         {"a.b.sat", "a.b.sat", "a.b.kup"},
                                         {"../run.1/abc", "../run.1/abc.sat", "../run.1/abc.kup"},
                                         {"../run.1/abc.sat", "../run.1/abc.sat", "../run.1/abc.kup"},
                                         {"..\\run.1\\abc", "..\\run.1\\abc.sat", "..\\run.1\\abc.kup"}}) {
    const dravik::File_Names names = dravik::names_from_argument(c.argument);
    EXPECT_EQ(names.input, c.input) << c.argument;
    EXPECT_EQ(names.listing, c.listing) << c.argument;
  }
}

TEST(DravikProgram, ArgumentRunWritesTheListingAndWaitsForEnter) {
  Scratch_Directory dir("dravik_argument_run");
  fs::copy_file(fixture("half_zero_half.sat"), dir / "abc.sat");
  // The scratch directory is the working directory of the run, so the bare name "abc" finds
  // abc.sat and puts abc.kup there; the newline on standard input answers the final prompt.
  const auto run = run_program(DRAVIK_EXECUTABLE, {"abc"}, "\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(ends_with(run.output, enter_prompt));
  EXPECT_TRUE(has_line(run.output, "   *            PROGRAM DRAVIK             *"));
  // The whole listing, the processor time aside.
  EXPECT_EQ(without_cpu_values(file_text(dir / "abc.kup")), file_text(fixture("half_zero_half.kup")));
  EXPECT_TRUE(has_line(without_cpu_values(run.output), "             CPU-seconds: <t>"));

  // With abc.sat renamed and the first listing removed, a listing found afterwards can only come
  // from the second run, which had to take abc.dat as named.
  fs::rename(dir / "abc.sat", dir / "abc.dat");
  fs::remove(dir / "abc.kup");
  EXPECT_EQ(run_program(DRAVIK_EXECUTABLE, {"abc.dat"}, "\n", dir.path).status, 0);
  EXPECT_TRUE(fs::exists(dir / "abc.kup"));
}

TEST(DravikProgram, DotsOfDirectoriesDoNotCutTheListingName) {
  Scratch_Directory dir("dravik_directory_dots");
  fs::create_directories(dir / "run.1");
  fs::create_directories(dir / "work");
  fs::copy_file(fixture("c_centred_100.sat"), dir / "run.1/abc.sat");
  // Run from "work", a name cut at the dot of the directory would become "../run" and leave
  // run.kup beside run.1, which is the file looked for below. Standard input is empty, so the last
  // prompt meets the end of the input and the status must still be 0.
  const auto run = run_program(DRAVIK_EXECUTABLE, {"../run.1/abc"}, "", dir / "work");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "run.1/abc.kup"));
  EXPECT_FALSE(fs::exists(dir / "run.kup"));
}

TEST(DravikProgram, PromptsGiveTheNamesOrTheirDefaults) {
  Scratch_Directory dir("dravik_prompts");
  fs::copy_file(fixture("c_centred_100.sat"), dir / "dravik.sat");
  // Three empty answers: the input name, the listing name and the final Enter. The first two fall
  // back to dravik.sat and dravik.kup.
  const auto defaults = run_program(DRAVIK_EXECUTABLE, {}, "\n\n\n", dir.path);
  EXPECT_EQ(defaults.status, 0) << defaults.output;
  // The prompts stand side by side because they end without a newline and piped answers are not
  // echoed.
  EXPECT_NE(defaults.output.find(" => Name of the  input file:  => Name of the output file: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "dravik.kup"));

  // Typed names are used as they are; the end of the input answers every
  // question that is left.
  fs::copy_file(fixture("c_centred_100.sat"), dir / "my peaks");
  // A blank argument counts as none, so the names are asked for. "my peaks" gets no .sat added,
  // unlike the same name given as an argument, and the missing newline after "out.lis" leaves the
  // final prompt without an answer.
  const auto typed = run_program(DRAVIK_EXECUTABLE, {"  "}, "my peaks\nout.lis", dir.path);
  EXPECT_EQ(typed.status, 0) << typed.output;
  EXPECT_TRUE(fs::exists(dir / "out.lis"));
  EXPECT_TRUE(ends_with(typed.output, enter_prompt));

  // Removed so that the check below sees the listing of the next run and not that of the first.
  fs::remove(dir / "dravik.kup");
  const auto no_input = run_program(DRAVIK_EXECUTABLE, {}, "", dir.path);
  EXPECT_EQ(no_input.status, 0);
  EXPECT_TRUE(fs::exists(dir / "dravik.kup"));
}

// A refused input writes nothing: no listing is created, and an older one of
// the same name is removed (it is no result of this input); a missing input
// leaves an older listing as it was.
TEST(DravikProgram, InputErrorsWriteNoListingAndFailAfterEnter) {
  Scratch_Directory dir("dravik_input_errors");
  // Three observations are announced and two rows follow, so the file is refused only once its end
  // is reached. old.sat is a copy, which gives the same message under another file name.
  tool_tests::write_file(dir / "bad.sat", "CELL 5 6 7 90 90 90\nCWTOL 1.5406 0.1\n2THETA_LIST 3\n10.0\n12.0\n");
  tool_tests::write_file(dir / "old.kup", "an older listing\n");
  fs::copy_file(dir / "bad.sat", dir / "old.sat");
  tool_tests::write_file(dir / "empty.sat", "");
  struct Case {
    const char* argument;
    const char* listing;
    std::string message;
    bool older;  // an older listing of that name exists before the run
    bool stays;  // and after it
  };
  for (const Case& c :
       std::vector<Case>{{"bad", "bad.kup",
                          " => 2THETA_LIST in line 3 of bad.sat announces 3 observations but only 2 lines follow it",
                          false, false},
                         {"old", "old.kup",
                          " => 2THETA_LIST in line 3 of old.sat announces 3 observations but only 2 lines follow it",
                          true, false},
                         {"none", "none.kup", " => Warning! ... File: none.sat, not found! ", true, true},
                         {"empty", "empty.kup", " => The file empty.sat contains nothing", true, false}}) {
    SCOPED_TRACE(c.argument);
    if (c.older) tool_tests::write_file(dir / c.listing, "an older listing\n");
    const auto run = run_program(DRAVIK_EXECUTABLE, {c.argument}, "\n", dir.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has_line(run.output, c.message)) << run.output;
    EXPECT_TRUE(has_line(run.output, " => Some errors have been found "));
    EXPECT_TRUE(ends_with(run.output, enter_prompt));
    // One comparison serves all cases: it fails both when a refused input leaves a listing behind
    // and when a missing input takes the older one away.
    EXPECT_EQ(fs::exists(dir / c.listing), c.stays);
    if (c.stays) {
      EXPECT_EQ(file_text(dir / c.listing), "an older listing\n");
    }
  }
  // A listing that cannot be created, for an input that is read.
  fs::copy_file(fixture("c_centred_100.sat"), dir / "blocked.sat");
  // A directory of the listing's name cannot be opened as a file, whatever rights the user has, so
  // the failure does not depend on who runs the test.
  fs::create_directory(dir / "blocked.kup");
  const auto no_listing = run_program(DRAVIK_EXECUTABLE, {"blocked"}, "", dir.path);
  EXPECT_EQ(no_listing.status, 1);
  EXPECT_TRUE(has_line(no_listing.output, " => The listing file blocked.kup cannot be created")) << no_listing.output;
  EXPECT_TRUE(ends_with(no_listing.output, enter_prompt));
}

// A listing that cannot be written whole (behind a link to a full device) is
// named on the console and the run ends in error.
TEST(DravikProgram, AListingNotWrittenWholeIsSaidAndFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  Scratch_Directory dir("dravik_full");
  fs::copy_file(fixture("half_zero_half.sat"), dir / "abc.sat");
  // Opening /dev/full succeeds and writing to it fails, so the program can notice the trouble only
  // by checking its output after writing, not when it creates the listing.
  fs::create_symlink("/dev/full", dir / "abc.kup");
  const auto run = run_program(DRAVIK_EXECUTABLE, {"abc"}, "\n", dir.path);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(has_line(run.output,
                       " => Error writing file: abc.kup (the disk is full or cannot be written): the file is incomplete"))
      << run.output;
  EXPECT_TRUE(ends_with(run.output, enter_prompt));
}

TEST(DravikProgram, CommensurateSearchWithoutMatchEndsWithTheTimeLines) {
  Scratch_Directory dir("dravik_commensurate");
  std::string text = file_text(fixture("incommensurate_a.sat"));
  // The keyword limits the search to commensurate vectors, for which these peaks have no match.
  // Finding nothing is a result and not an error, hence status 0.
  text.insert(0, "K_COMMENSURATE\n");
  tool_tests::write_file(dir / "abc.sat", text);
  const auto run = run_program(DRAVIK_EXECUTABLE, {"abc"}, "\n", dir.path);
  EXPECT_EQ(run.status, 0);
  // Listing and console must close with the same lines; the console alone adds the prompt, which
  // therefore must not reach the listing.
  const std::string ending =
      "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!\n"
      "\n"
      "                  Total CPU-Time \n"
      "\n"
      "             CPU-seconds: <t>\n"
      "             CPU-minutes: <t>\n"
      "             CPU-hours  : <t>\n";
  EXPECT_TRUE(ends_with(without_cpu_values(file_text(dir / "abc.kup")), ending));
  EXPECT_TRUE(ends_with(without_cpu_values(run.output), ending + enter_prompt));
}

}  // namespace
