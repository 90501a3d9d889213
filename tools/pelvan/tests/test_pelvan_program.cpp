// The program pelvan run as users run it: the code from the command line or
// the prompt, the endings of a run, its console and listing; and the pattern
// record and the unit of the CPU-time lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    // The fixture gives chemical occupancies (1.0) for sites of 4 of 192:
    // they are read as such, and the warning says what each became.
    EXPECT_EQ(run.output.rfind(banner + " => Reading the input file ...\n"
                                        " => Warning! Occupancy factors above m/M of their sites are read as chemical "
                                        "occupancies (1 for a full site) and multiplied by m/M:\n"
                                        " => Warning!     Atom Na1: 1.00000 x 4/192 = 0.02083\n"
                                        " => Warning!     Atom Cl1: 1.00000 x 4/192 = 0.02083\n"
                                        " => Warning! The run uses the chemical occupancies (1 for a full site): "
                                        "Na1 1.00000, Cl1 1.00000\n"
                                        " => X-rays Job ....\n"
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

// The G(r) values of an .xys file.
std::vector<double> g_values(const fs::path& xys) {
  std::vector<double> g;
  for (const std::string& line : tool_tests::lines_of(tool_tests::file_text(xys))) {
    double r = 0, value = 0;
    if (std::sscanf(line.c_str(), "%lf %lf", &r, &value) == 2) g.push_back(value);
  }
  return g;
}

// Fluorite with both sites given as full (1.0), as most files give
// occupancies, is the crystal whose factors are m/M (1/48 for Ca on 4a, 1/24
// for F on 8c): the same formula and the same G(r), and the warning says
// what the run took.
TEST(PelvanProgram, ChemicalOccupanciesAreTheCrystalTheWarningNames) {
  const std::string head = "Title  Fluorite\nCell   5.4626 5.4626 5.4626 90.0 90.0 90.0\nSpgr   F m -3 m\n";
  const std::string tail = "JOBTYPE  X-rays\nPDF_R  0.5 0.01 8.0\n";
  const std::vector<std::string> inputs = {
      head + "Atom Ca1 Ca 0.0 0.0 0.0 0.5 1.0\nAtom F1 F 0.25 0.25 0.25 0.7 1.0\n" + tail,
      head + "Atom Ca1 Ca 0.0 0.0 0.0 0.5 0.0208333\nAtom F1 F 0.25 0.25 0.25 0.7 0.0416667\n" + tail};
  std::vector<std::vector<double>> g;
  std::vector<std::string> outputs;
  for (const std::string& input : inputs) {
    Scratch_Directory dir("pelvan_fluorite");
    tool_tests::write_file(dir / "caf2.qzf", input);
    const auto run = run_program(PELVAN_EXECUTABLE, {"caf2"}, "", dir.path);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(" => The calculated formula is: Ca4.000F8.000"), std::string::npos) << run.output;
    g.push_back(g_values(dir / "caf2.xys"));
    outputs.push_back(run.output);
  }
  EXPECT_NE(outputs[0].find(" => Warning!     Atom F1: 1.00000 x 8/192 = 0.04167\n"), std::string::npos);
  EXPECT_NE(outputs[0].find(" => Warning! The run uses the chemical occupancies (1 for a full site): Ca1 1.00000, "
                            "F1 1.00000\n"),
            std::string::npos)
      << outputs[0];
  EXPECT_EQ(outputs[1].find("Warning"), std::string::npos) << outputs[1];
  ASSERT_EQ(g[0].size(), g[1].size());
  ASSERT_FALSE(g[0].empty());
  for (std::size_t k = 0; k < g[0].size(); ++k) EXPECT_NEAR(g[0][k], g[1][k], 2e-4 * (1.0 + std::fabs(g[1][k]))) << k;
}

// One use of the occupancy throughout: rock salt with its Cl site described
// as two half-occupied atoms on the same place is the same crystal, so its
// G(r) (pair sums, number density and mean scattering length together) is
// that of the plain description; counting either half as a full atom in any
// one of them changes it.
TEST(PelvanProgram, AHalfOccupiedDescriptionGivesTheSameG) {
  const std::string head =
      "Title  Rock salt\nCell   5.6402  5.6402  5.6402  90.0   90.0  90.0\nSpgr   F m -3 m\n"
      "Atom  Na1   Na     0.0  0.0  0.0  0.80  0.0208333\n";
  const std::string tail = "JOBTYPE  X-rays\nPDF_R  0.5 0.01 8.0\n";
  const std::vector<std::string> inputs = {
      head + "Atom  Cl1   Cl     0.5  0.5  0.5  0.60  0.0208333\n" + tail,
      head + "Atom  Cl1   Cl     0.5  0.5  0.5  0.60  0.0104167\nAtom  Cl2   Cl     0.5  0.5  0.5  0.60  0.0104167\n" +
          tail};
  std::vector<std::vector<double>> g;
  for (const std::string& input : inputs) {
    Scratch_Directory dir("pelvan_half_occupied");
    tool_tests::write_file(dir / "salt.qzf", input);
    const auto run = run_program(PELVAN_EXECUTABLE, {"salt"}, "", dir.path);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" => The calculated formula is: Na4.000Cl4.000"), std::string::npos) << run.output;
    g.push_back(g_values(dir / "salt.xys"));
  }
  ASSERT_EQ(g[0].size(), 751u);
  ASSERT_EQ(g[1].size(), g[0].size());
  double largest = 0.0;
  for (std::size_t k = 0; k < g[0].size(); ++k) {
    EXPECT_NEAR(g[1][k], g[0][k], 1e-4 * (1.0 + std::fabs(g[0][k]))) << "point " << k + 1;
    largest = std::max(largest, std::fabs(g[0][k]));
  }
  EXPECT_GT(largest, 1.0) << "the curve has its peaks";
}

// A value that reads as infinite or not-a-number is refused where it stands,
// with its keyword and line: no G(r) of NaN is written.
TEST(PelvanProgram, NonFiniteValuesOfAKeywordAreRefused) {
  for (const std::string& line : {std::string("PDF_R 1.0 inf 4.0"), std::string("PDF_R nan 0.01 4.0"),
                                   std::string("DNS inf"), std::string("DAMP nan")}) {
    SCOPED_TRACE(line);
    Scratch_Directory dir("pelvan_non_finite");
    tool_tests::write_file(dir / "small.qzf", tool_tests::file_text(fixture("small.qzf")) + line + "\n");
    const auto run = run_program(PELVAN_EXECUTABLE, {"small"}, "", dir.path);
    EXPECT_NE(run.status, 0);
    const std::string keyword = line.substr(0, line.find(' '));
    EXPECT_NE(run.output.find(" is not a number: " + line), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" => " + keyword + " in line 8 of small.qzf takes "), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "small.xys"));
    EXPECT_FALSE(fs::exists(dir / "small.prf"));
  }
}

// A cell without a volume gives no G(r): the run says so and ends in error,
// whatever the angles (flat, beyond a closed cell, 180 degrees) or a value
// that is no number, and writes no profile.
TEST(PelvanProgram, CellsWithoutAVolumeAreRefused) {
  struct Case {
    const char* cell;
    const char* said;
  };
  for (const Case& c : {Case{"Cell 3.0 3.0 3.0 170 170 170", "the angles 170 170 170 enclose no volume"},
                        Case{"Cell 3.0 3.0 3.0 90 90 180", "180"},
                        Case{"Cell 3.0 3.0 3.0 10 10 100", "the angles 10 10 100 enclose no volume"},
                        Case{"Cell 3.0 3.0 3.0 90 90 1e400", "small.qzf"}}) {
    SCOPED_TRACE(c.cell);
    Scratch_Directory dir("pelvan_no_cell");
    std::string text = tool_tests::file_text(fixture("small.qzf"));
    text.replace(text.find("Cell   3.0  3.0  3.0  90.0  90.0  90.0"), 38, c.cell);
    tool_tests::write_file(dir / "small.qzf", text);
    const auto run = run_program(PELVAN_EXECUTABLE, {"small"}, "", dir.path);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("End of Pelvan"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "small.prf"));
    EXPECT_FALSE(fs::exists(dir / "small.xys"));
  }
}

// The searches of a run are bounded before they hold anything: a shell that
// reaches more than a million cells, and an r range that holds more atom
// pairs than the program keeps, end the run saying what to change.
TEST(PelvanProgram, SearchesBeyondWhatARunHoldsAreRefused) {
  Scratch_Directory dir("pelvan_bounds");
  std::string text = tool_tests::file_text(fixture("small.qzf"));
  text.replace(text.find("PDF_R  1.0 0.25 4.0"), 19, "PDF_R 0.5 0.5 5000");
  tool_tests::write_file(dir / "wide.qzf", text);
  auto run = run_program(PELVAN_EXECUTABLE, {"wide"}, "", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(" angstrom around the cell reaches more than a million cells: give a shorter r range "
                            "(PDF_R) or a smaller super-cell"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "wide.prf"));
  // 120 atoms in a P 1 cell of 10 A hold about 2e7 pairs up to 70 A.
  std::string many = "Title many atoms\nCell 10 10 10 90 90 90\nSpgr P 1\n";
  for (int i = 0; i < 120; ++i)
    many += "Atom C" + std::to_string(i + 1) + " C " + std::to_string((i % 5) / 5.0) + " " +
            std::to_string(((i / 5) % 5) / 5.0) + " " + std::to_string((i / 25) / 5.0) + " 0.5 1.0\n";
  tool_tests::write_file(dir / "many.qzf", many + "JOBTYPE X\nPDF_R 0.5 0.01 70\n");
  run = run_program(PELVAN_EXECUTABLE, {"many"}, "", dir.path);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("=> The r range up to 70.00 angstrom holds about "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" atom pairs, more than the 10000000 the program keeps: give a shorter r range (PDF_R) "
                            "or a smaller super-cell"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "many.prf"));
}

// A file of the run that cannot be written whole (here behind a link to a
// full device) is said by name and ends the run in error, never in its
// normal end.
TEST(PelvanProgram, AFileNotWrittenWholeEndsTheRunInError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const char* full : {"small.prf", "small_pdf.out", "small.xys", "small_pairs.lst"}) {
    SCOPED_TRACE(full);
    Scratch_Directory dir("pelvan_full");
    fs::copy_file(fixture("small.qzf"), dir / "small.qzf");
    fs::create_symlink("/dev/full", dir / full);
    const auto run = run_program(PELVAN_EXECUTABLE, {"small"}, "", dir.path);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(" => Error writing file: " + std::string(full) +
                              " (the disk is full or cannot be written): the file is incomplete"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("End of Pelvan"), std::string::npos) << run.output;
  }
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

// A run refused after its listing was opened leaves a listing that says
// why, as its console does: never the listing of a good run.
TEST(PelvanProgram, TheListingOfARefusedRunSaysWhy) {
  Scratch_Directory dir("pelvan_refused_listing");
  const std::string good = tool_tests::file_text(fixture("nacl.qzf"));
  tool_tests::write_file(dir / "n.qzf", good);
  ASSERT_EQ(run_program(PELVAN_EXECUTABLE, {"n"}, "", dir.path).status, 0);
  const std::string good_listing = tool_tests::file_text(dir / "n_pdf.out");
  for (const std::string line : {"CHEM_FORM K4 Cl4", "DNS 0", "JOBTYPE Electrons", "SUPCEL 2 2 N"}) {
    SCOPED_TRACE(line);
    tool_tests::write_file(dir / "n.qzf", good + line + "\n");
    const auto run = run_program(PELVAN_EXECUTABLE, {"n"}, "", dir.path);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string listing = tool_tests::file_text(dir / "n_pdf.out");
    EXPECT_NE(listing, good_listing);
    // The reason the console gives before its prompt closes the listing.
    const std::size_t prompt = run.output.rfind("\n" + enter);
    ASSERT_NE(prompt, std::string::npos) << run.output;
    const std::size_t reason = run.output.rfind("\n\n", prompt - 1);
    ASSERT_NE(reason, std::string::npos) << run.output;
    const std::string said = run.output.substr(reason + 1, prompt + 1 - reason - 1);
    ASSERT_GT(said.size(), 2u);
    EXPECT_TRUE(listing.ends_with(said)) << said << "\n---\n" << listing;
  }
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
