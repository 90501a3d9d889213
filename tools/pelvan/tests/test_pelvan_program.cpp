// The program pelvan run as users run it: the code from the command line or
// the prompt, the endings of a run, its console and listing; and the pattern
// record and the unit of the CPU-time lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using pelvan_testing::fixture;
using tool_tests::has_line;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;

const std::string banner =
    "\n\n                      ------ PROGRAM: PELVAN ------\n"
    "                     ---- Version 0.2 October  2013----\n"
    "    **********************************************************************\n"
    "    *           Calculation of PDF patterns from *.QZF files             *\n"
    "    **********************************************************************\n"
    "    *         Pair distribution functions of crystal structures          *\n\n";
const std::string enter = "\n => Press <enter> to finish \n";

// The files a run left, apart from the program's own input and output.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PelvanProgram, CodesOfTheCommandLine) {
  struct Case {
    std::string argument, code;
  };
  for (const Case& c : std::vector<Case>{{"xx.qzf", "xx"},
                                         {"xx.dat", "xx"},
                                         {"xx", "xx"},
                                         {"a.b.qzf", "a.b"},
                                         {"../run/xx", "../run/xx"},
                                         {"../run.d/xx.qzf", "../run.d/xx"}})
    EXPECT_EQ(pelvan::code_of_argument(c.argument), c.code) << c.argument;
}

TEST(PelvanProgram, AWholeRun) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"nacl.qzf"}, std::vector<std::string>{"nacl"}}) {
    Scratch_Directory dir("pelvan_run");
    fs::copy_file(fixture("nacl.qzf"), dir / "nacl.qzf");
    tool_tests::write_file(dir / "nacl.prf", "a profile of an earlier run\n");
    const auto run = run_program(PELVAN_EXECUTABLE, args, "", dir.path);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind(banner + " => Reading the input file ...\n => X-rays Job ....\n"
                                        " => The calculated formula is: Na4.000Cl4.000\n"
                                        " => Number density of the compound is  0.044587\n"
                                        " => Initializing and allocating resources...\n"
                                        " => Setting initial indices within a spherical shell...\n"
                                        " => A total of     203 unit cells will be considered\n"
                                        " => Calculating G(r)...\n"
                                        " => CPU-time used to calculate PDF: ",
                                0),
              0u)
        << run.output;
    for (const char* text : {" => CPU-time used to construct Pairs_PDF histogram: ",
                             " seconds\n => Writing the PRF file\n => CPU-time used for everything: ",
                             " seconds\n => End of Pelvan \n\n => Press <enter> to finish \n"})
      EXPECT_NE(run.output.find(text), std::string::npos) << text << run.output;
    EXPECT_EQ(files_in(dir.path),
              (std::vector<std::string>{"nacl.prf", "nacl.qzf", "nacl.xys", "nacl_pairs.lst", "nacl_pdf.out"}));
    const std::string listing = tool_tests::file_text(dir / "nacl_pdf.out");
    EXPECT_EQ(listing.rfind(banner + "    Initial information taken from 'nacl.qzf' file\n", 0), 0u);
    EXPECT_NE(listing.find(" Atoms information:"), std::string::npos);
    // The profile carries the calculated curve in both columns, sigma 0.
    const auto lines = tool_tests::lines_of(tool_tests::file_text(dir / "nacl.prf"));
    ASSERT_EQ(lines.size(), 6u + 951u);
    for (std::size_t k = 6; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].substr(11, 12), lines[k].substr(35, 12));
      EXPECT_EQ(lines[k].substr(23, 12), "    0.000000");
    }
  }
  // The code from the prompt, and a code with a point.
  Scratch_Directory dir("pelvan_prompt");
  fs::copy_file(fixture("nacl.qzf"), dir / "a.b.qzf");
  auto run = run_program(PELVAN_EXECUTABLE, {}, "a.b\n\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" => Code of the file xx.qzf (give xx):  => Reading the input file ..."), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "a.b_pdf.out"));
  run = run_program(PELVAN_EXECUTABLE, {"a.b.qzf"}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(PelvanProgram, OutputFilesOfASmallRun) {
  // Golden files of a run of two atoms on a grid of 13 points; a PAIRFILE
  // keyword changes nothing of the names.
  Scratch_Directory dir("pelvan_small");
  tool_tests::write_file(dir / "small.qzf",
                         tool_tests::file_text(fixture("small.qzf")) + "PAIRFILE elsewhere.lst\n");
  const auto run = run_program(PELVAN_EXECUTABLE, {"small"}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* name : {"small.prf", "small.xys", "small_pairs.lst"})
    EXPECT_EQ(tool_tests::file_text(dir / name), tool_tests::file_text(fixture(std::string("golden/") + name))) << name;
  EXPECT_FALSE(fs::exists(dir / "elsewhere.lst"));
}

TEST(PelvanProgram, RunsThatEndBeforeTheListing) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    std::string ending;
  };
  const std::string aborted = " => Pelvan aborted! \n" + enter;
  for (const Case& c : std::vector<Case>{
           {{"xx.qzf"}, "", banner + "\n =>  File: xx.qzf does'nt exist!\n" + aborted},
           {{"xx"}, "", banner + "\n =>  File: xx.qzf does'nt exist!\n" + aborted},
           {{}, "   \n", banner + " => Code of the file xx.qzf (give xx): \n => \n" + aborted},
           {{}, "", banner + " => Code of the file xx.qzf (give xx): \n => \n" + aborted},
       }) {
    Scratch_Directory dir("pelvan_abort");
    const auto run = run_program(PELVAN_EXECUTABLE, c.args, c.answers, dir.path);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output, c.ending);
    EXPECT_TRUE(files_in(dir.path).empty());
  }
}

TEST(PelvanProgram, FatalEndingsOfTheRun) {
  Scratch_Directory dir("pelvan_fatal");
  // A structure the reader rejects, and a listing that cannot be created.
  tool_tests::write_file(dir / "bad.qzf", "Spgr P 1\nAtom Fe1 Fe 0 0 0\n");
  auto run = run_program(PELVAN_EXECUTABLE, {"bad"}, "", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("\n  Bad Cell Parameters... (file bad.qzf)\n" + enter), std::string::npos) << run.output;
  fs::create_directory(dir / "locked_pdf.out");
  fs::copy_file(fixture("nacl.qzf"), dir / "locked.qzf");
  run = run_program(PELVAN_EXECUTABLE, {"locked"}, "", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("\n => The listing file locked_pdf.out cannot be opened\n" + enter), std::string::npos)
      << run.output;
}

TEST(PelvanProgram, DamagedInputsEndCleanly) {
  // Cut and overwritten copies of a good input: every run ends with a status
  // and its Enter prompt, never by a signal.
  const std::string good = tool_tests::file_text(fixture("nacl.qzf"));
  std::mt19937 random(20131001);
  Scratch_Directory dir("pelvan_damaged");
  for (int trial = 0; trial < 40; ++trial) {
    tool_tests::write_file(dir / "d.qzf", tool_tests::damaged_copy(good, trial % 5, random));
    const auto run = run_program(PELVAN_EXECUTABLE, {"d"}, "", dir.path);
    EXPECT_GE(run.status, 0) << trial;
    EXPECT_NE(run.output.find(enter), std::string::npos) << trial << run.output;
  }
}

TEST(PelvanPattern, Allocation) {
  pelvan::PDF_Pattern_Type pattern;
  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Allocate_Pdf_Pattern(pattern, 1991);
  for (const auto* a : {&pattern.x, &pattern.yobs, &pattern.ycalc, &pattern.sigma}) {
    EXPECT_EQ(a->size(), 1991u);
    EXPECT_EQ(std::count(a->begin(), a->end(), 0.0f), 1991);
  }
  pattern.ycalc[5] = 3.0f;
  pelvan::Allocate_Pdf_Pattern(pattern, 10);
  EXPECT_EQ(pattern.ycalc, std::vector<float>(10, 0.0f));
  pattern.npts = 4;
  pelvan::Allocate_Pdf_Pattern(pattern);
  EXPECT_EQ(pattern.sigma.size(), 4u);
  EXPECT_EQ(console.output(), "");
  for (const int n : {0, -1}) {
    pelvan::Allocate_Pdf_Pattern(pattern, n);
    EXPECT_EQ(pattern.npts, n);
    EXPECT_EQ(pattern.x.size(), 4u);
  }
  EXPECT_EQ(console.output(),
            "    Attempt to allocate PDF_Pattern with 0-dimension \n"
            "    Attempt to allocate PDF_Pattern with 0-dimension \n");
}

TEST(PelvanPattern, CpuTimeUnits) {
  struct Case {
    float seconds;
    float factor;
    std::string unit;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{{59.4f, 1.0f, " seconds", " => t:      59.40 seconds"},
                                         {59.5f, 1.0f / 60.0f, " minutes", " => t:       0.99 minutes"},
                                         {3600.4f, 1.0f / 60.0f, " minutes", " => t:      60.01 minutes"},
                                         {3600.5f, 1.0f / 3600.0f, " hours  ", " => t:       1.00 hours  "},
                                         {0.0f, 1.0f, " seconds", " => t:       0.00 seconds"},
                                         {-3.0f, 1.0f, " seconds", " => t:      -3.00 seconds"}}) {
    float factor = 0.0f;
    std::string unit;
    pelvan::Cpu_Time_Units(c.seconds, factor, unit);
    EXPECT_EQ(factor, c.factor) << c.seconds;
    EXPECT_EQ(unit, c.unit) << c.seconds;
    EXPECT_EQ(tlvr::fortran_io::fmt("(A,F10.2,A)", " => t: ", c.seconds * factor, unit), c.line);
  }
}

}  // namespace
