// The console engine on damaged and hostile input, as a user meets it: the
// bundled silicon demo with values that outgrow their fields, counts beyond
// every limit, files cut short or damaged where a line was expected, cells
// without volume or too large for the reflection list, codewords above the
// declared count, asymmetry ratios out of range and damaged data; outputs
// that share a name with an input, control files behind links or
// read-only, a partial file left by a killed run, and outputs on a full disk.
#include <gtest/gtest.h>

#include <sys/stat.h>  // chmod

#include <algorithm>
#include <cmath>  // lround
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console_test_program.h"

namespace {

using namespace tlvr::engine::console_test;

const std::string px2k = PX2K_PROGRAM;
const fs::path demo_dir = PX2K_DEMO_DIR;

const std::string demo_pcr = file_text(demo_dir / "silicon.pcr");
const std::string demo_dat = file_text(demo_dir / "silicon.dat");
const std::string demo_job2_pcr = file_text(demo_dir / "silicon_job2.pcr");

// The first `count` lines of a text.
std::string first_lines(const std::string& text, std::size_t count) {
  Lines lines = lines_of(text);
  lines.resize(std::min(count, lines.size()));
  return joined(lines);
}

// The text with line `line` (from 1) replaced.
std::string with_line(const std::string& text, int line, const std::string& value) {
  Lines lines = lines_of(text);
  lines.at(static_cast<std::size_t>(line - 1)) = value;
  return joined(lines);
}

bool has_text(const Program_Result& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

// A scratch directory holding the demo's data and the given control file.
struct Demo_Run {
  Program_Directory dir;
  explicit Demo_Run(const std::string& pcr = demo_pcr) {
    dir.write("silicon.pcr", pcr);
    dir.write("silicon.dat", demo_dat);
  }
  fs::path at(const std::string& name) const { return dir.run() / name; }
  Program_Result run(const std::vector<std::string>& arguments = {"silicon"}) const { return dir.start(px2k, arguments); }
};

// The control file a run left reads: a second run gets past the reading.
bool control_file_reads(const Demo_Run& demo) {
  const Program_Result again = demo.run();
  return !has_text(again, "Error reading the PCR file") && !has_text(again, "Error during treating");
}

// Values that outgrow the fields the updated control file writes them in, or
// drive the refined values there. Whatever the run does with them, a run
// that ends with status 0 leaves a control file its reader takes back, and a
// run that changes the control file changes it only into such a file.
TEST(ConsoleDamagedInput, OverflowingValuesNeverLeaveAnUnreadableControlFile) {
  struct Case {
    int line, token;
    const char* value;
  };
  const Case cases[] = {
      {9, 2, "1e38"},       // Lambda2
      {9, 4, "99999999"},   // Bkpos
      {9, 5, "1e38"},       // Wdt
      {12, 11, "1e38"},     // Sent0
      {12, 7, "1e38"},      // Thmin
      {17, 1, "1e38"},      // Zero
      {19, 1, "1e38"},      // a background coefficient
      {19, 2, "-99999999"}, // another
      {31, 6, "99999999"},  // B
      {31, 7, "-1"},        // an occupancy of -1
      {35, 1, "1e38"},      // the scale
      {41, 2, "99999999"},  // a cell edge the refinement does not see
      {47, 2, "1e38"},      // the plotted range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ", token " + std::to_string(c.token) + " = " + c.value);
    const std::string pcr = with_field(demo_pcr, c.line, c.token, c.value);
    const Demo_Run demo(pcr);
    const Program_Result first = demo.run();
    const bool changed = file_text(demo.at("silicon.pcr")) != pcr;
    if (changed) {
      EXPECT_TRUE(control_file_reads(demo)) << first.output;
    }
    if (has_text(first, "would not read back")) {
      EXPECT_NE(first.status, 0);
      EXPECT_FALSE(changed);
      EXPECT_TRUE(fs::exists(demo.at("silicon.new")));
    }
  }
}

// A background coefficient of 1e38, refined, is too wide for its F10.3
// field: it is written whole, with the digits that read back as the same
// value, and the control file is rewritten (no stars, no .new); the file
// reads back with that value.
TEST(ConsoleDamagedInput, ValueTooWideForItsFieldIsWrittenWhole) {
  const std::string pcr = with_field(demo_pcr, 19, 1, "1e38");
  const Demo_Run demo(pcr);
  const Program_Result r = demo.run();
  const std::string rewritten = file_text(demo.at("silicon.pcr"));
  EXPECT_NE(rewritten, pcr);
  EXPECT_FALSE(has_text(r, "would not read back")) << r.output;
  EXPECT_FALSE(fs::exists(demo.at("silicon.new")));
  EXPECT_EQ(rewritten.find('*'), std::string::npos) << rewritten;
  const Lines lines = lines_of(rewritten);
  ASSERT_GT(lines.size(), 31u);
  std::istringstream background(lines.at(31));
  double first = 0.0;
  ASSERT_TRUE(background >> first) << lines.at(31);
  EXPECT_EQ(static_cast<float>(first), 1e38f) << lines.at(31);
  EXPECT_FALSE(fs::exists(demo.at("silicon.pcr.partial")));

  // A value too wide for the first field of its line gets its blank too.
  const std::string wide = with_field(demo_pcr, 47, 1, "1234567.125");
  const Demo_Run plot(wide);
  plot.run();
  const Lines plotted = lines_of(file_text(plot.at("silicon.pcr")));
  const auto line = std::find_if(plotted.begin(), plotted.end(),
                                 [](const std::string& l) { return l.find("1234567.") != std::string::npos; });
  ASSERT_NE(line, plotted.end());
  EXPECT_EQ(line->rfind(" 1234567.", 0), 0u) << *line;
}

// Counts beyond the tables they fill are refused where they are read, with
// the line and the limit, long before anything would be sized or listed by
// them (99999999 refined parameters once wrote a listing line for each).
TEST(ConsoleDamagedInput, UnboundedCountsAreRefusedWithTheLineAndTheLimit) {
  struct Case {
    int line, token;
    const char* message;
  };
  const Case cases[] = {
      {14, 1, "Number of refined parameters 99999999 outside 0..500 (MaxPARAM)"},
      {3, 4, "Too many background points"},
      {3, 5, "Too many excluded regions"},
      {3, 6, "Too many additional scattering factors"},
      {27, 1, "Number of atoms (Nat) of phase 1 99999999 outside 0..830"},
      {27, 2, "More than 500 distance restraints for phase   1"},
      {27, 3, "More than 500 angle restraints for phase   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string pcr = with_field(demo_pcr, c.line, c.token, "99999999");
    const Demo_Run demo(pcr);
    const Program_Result r = demo.run();
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_text(r, c.message)) << r.output;
    std::string line_field = "      " + std::to_string(c.line);
    line_field = line_field.substr(line_field.size() - 6);
    EXPECT_TRUE(has_text(r, "Please check your input file at line: " + line_field + " !")) << r.output;
    EXPECT_EQ(file_text(demo.at("silicon.pcr")), pcr);
  }
}

// The demo with the asymmetric pseudo-Voigt of axial divergence (Npr 7),
// S_L and D_L given at the end of the asymmetry line.
std::string with_divergence(const std::string& s_l, const std::string& d_l) {
  std::string pcr = with_field(demo_pcr, 27, 14, "7");
  Lines lines = lines_of(pcr);
  lines[43] += "  " + s_l + "  " + d_l;
  lines[44] += "     0.00     0.00";
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ConsoleDamagedInput, AxialDivergenceRatiosOutsideTheirRangeAreRefusedNamingThePhase) {
  struct Case {
    const char *s_l, *d_l, *message;
  };
  const Case cases[] = {
      {"-1", "0.02", "S_L = -1.00000000 of phase 1 (Si), pattern 1, outside 0..1"},
      {"0.02", "99999999", "D_L = 100000000. of phase 1 (Si), pattern 1, outside 0..1"},
      {"0.02", "-0.5", "D_L = -0.500000000 of phase 1 (Si), pattern 1, outside 0..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Demo_Run demo(with_divergence(c.s_l, c.d_l));
    const Program_Result r = demo.run();
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_text(r, c.message)) << r.output;
    EXPECT_TRUE(has_text(r, "Please check your input file at line:     44 !")) << r.output;
  }
  const Demo_Run sound(with_divergence("0.02", "0.02"));
  EXPECT_EQ(sound.run().status, 0);
}

// Damaged control files that once stopped without their line, ran for
// minutes or grew past a gigabyte: each is refused naming its line and what
// was expected there, on one thread within seconds of processor time and a
// bounded address space, and the control file stays as it was.
TEST(ConsoleDamagedInput, DamagedControlFilesAreRefusedWithTheirLineWithinBounds) {
  struct Case {
    const char* what;
    std::string code;  // silicon (the refinement) or silicon_job2 (the calculation)
    std::string pcr;
    std::vector<std::string> said;
  };
  const std::string si = "silicon", calc = "silicon_job2";
  const auto at_line = [](int line) {
    std::string field = "      " + std::to_string(line);
    return "Please check your input file at line: " + field.substr(field.size() - 6) + " !";
  };
  const std::vector<Case> cases = {
      {"Nph 2 with one phase block", si, with_field(demo_pcr, 3, 3, "2"),
       {"Error reading the command lines of Phase:   2",
        "The control file ends at line 47, the line taken as the name of phase 2: \"20.000     120.000       1\"",
        "Nph = 2 (line 3) asks for 2 phase blocks",
        at_line(47)}},
      {"a file cut after the atom line", si, first_lines(demo_pcr, 31),
       {"The control file ends at line 31: a line of 5 reals (the lines of atom Si of phase 1) was expected after it",
        at_line(32)}},
      {"an atom line cut after y", si, with_line(demo_pcr, 31, "Si     SI     0.12500  0.12"),
       {"Atom Si of phase  1: its line gives 2 of the 5 numbers x, y, z, Biso and Occ after the label and the type",
        at_line(31)}},
      {"a negative step in a calculation", calc, with_field(demo_job2_pcr, 14, 8, "-0.05"),
       {"The range of pattern  1 (calculated, Job 2) gives no point: Thmin 20, Step -0.05, Thmax 119.95: Step is not "
        "above 0",
        at_line(14)}},
      {"Thmax below Thmin in a calculation", calc, with_field(demo_job2_pcr, 14, 9, "10.0"),
       {"The range of pattern  1 (calculated, Job 2) gives no point: Thmin 20, Step 0.05, Thmax 10: Thmax is below "
        "Thmin",
        at_line(14)}},
      {"a cell edge of -2147483649", si, with_field(demo_pcr, 41, 1, "-2147483649"),
       {"The cell of phase 1 (Si) in pattern 1: the cell value -2.14748e+09 of a is not a cell length (above 0 and "
        "below 10000 angstrom)",
        at_line(41)}},
      {"a negative cell edge", si, with_field(demo_pcr, 41, 1, "-5.431"),
       {"the cell value -5.431 of a is not a cell length", at_line(41)}},
      {"a cell edge of 1e5", si, with_field(demo_pcr, 41, 1, "1e5"),
       {"the cell value 100000 of a is not a cell length", at_line(41)}},
      // Angles the cubic group would replace by 90 are refused as given.
      {"cell angles 120 120 120 in F d -3 m", si,
       with_field(with_field(with_field(demo_pcr, 41, 4, "120"), 41, 5, "120"), 41, 6, "120"),
       {"The cell of phase 1 (Si) in pattern 1: the angles 120, 120 and 120 give the cell no volume", at_line(41)}},
      {"cell angles 90 90 180 in F d -3 m", si, with_field(demo_pcr, 41, 6, "180"),
       {"the cell value 180 of gamma is not a cell angle (above 0 and below 180 degrees)", at_line(41)}},
      {"a cell of 1000 A: far more reflections than the list holds", si,
       with_field(with_field(with_field(demo_pcr, 41, 1, "1000"), 41, 2, "1000"), 41, 3, "1000"),
       {"Phase  1 in pattern  1: its cell (volume 1.000E+09 A**3) would give about", "more than MaxREFLX =   20000",
        "Too many reflections"}},
      {"a background coefficient of 1e400 in a calculation", calc, with_field(demo_job2_pcr, 21, 1, "1e400"),
       {"Field 1 of the line (1e400) is beyond the range of a real number", at_line(21)}},
      {"a background coefficient of 1e400 in a refinement", si, with_field(demo_pcr, 19, 1, "1e400"),
       {"Field 1 of the line (1e400) is beyond the range of a real number", at_line(19)}},
      {"a million phases", si, with_field(demo_pcr, 3, 3, "1000000"),
       {"Number of phases: 1000000", "Wrong number of phases", at_line(3)}},
      // The excluded region written after the background block: the line
      // where the region was read says what the block is and where it goes.
      {"an excluded region after the background block", si,
       with_line(with_field(demo_pcr, 3, 5, "1"), 20, lines_of(demo_pcr).at(19) + "\n        0.00       25.00"),
       {at_line(14), "Line 14 ends at its remark \"!Number of refined param ...\" after 1 value, where excluded region 1 "
                     "of pattern 1 (Nex = 1) holds 2",
        "The excluded regions follow the line of Thmin, Step and Thmax (and background points), before the number of "
        "refined parameters"}},
      {"an excluded region whose upper limit lies below its lower one", si,
       with_line(with_field(demo_pcr, 3, 5, "1"), 13, "       30.00       25.00"),
       {"Excluded region 1 of pattern 1 from 30", "its upper limit lies below its lower one", at_line(13)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program_Directory dir;
    dir.write(c.code + ".pcr", c.pcr);
    if (c.code == si) dir.write("silicon.dat", demo_dat);
    const Program_Result r = dir.start_within(px2k, {c.code}, 20, rlim_t{1} << 30);
    EXPECT_GT(r.status, 0) << r.output;  // -1: ended by the system at a bound
    for (const std::string& text : c.said) EXPECT_TRUE(has_text(r, text)) << text << "\n" << r.output;
    EXPECT_FALSE(has_text(r, "NO REFLECTIONS FOUND")) << r.output;
    EXPECT_FALSE(has_text(r, "Singular")) << r.output;
    EXPECT_EQ(file_text(dir.run() / (c.code + ".pcr")), c.pcr);
  }
}

// The excluded region where the reader takes it, after the range line:
// the run reads it, refines and keeps it in the rewritten file.
TEST(ConsoleDamagedInput, AnExcludedRegionAfterTheRangeLineIsRead) {
  const std::string pcr =
      with_line(with_field(demo_pcr, 3, 5, "1"), 12, lines_of(demo_pcr).at(11) + "\n        0.00       25.00");
  const Demo_Run demo(pcr);
  const Program_Result r = demo.run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(has_text(r, "excluded region 1")) << r.output;
  const std::string rewritten = file_text(demo.at("silicon.pcr"));
  EXPECT_NE(rewritten.find("25.00"), std::string::npos) << rewritten;
}

// A codeword above the declared number of refined parameters would leave
// its parameter where it is: each is said with its name, codeword, number
// and the count declared, on the screen and in the listing, and the run
// stops as for a hole in the matrix.
TEST(ConsoleDamagedInput, CodesAboveTheDeclaredCountAreSaidAndStopTheRun) {
  const std::string pcr = with_field(demo_pcr, 14, 1, "6");
  const Demo_Run demo(pcr);
  const Program_Result r = demo.run();
  EXPECT_NE(r.status, 0);
  const std::string declared = ": the control file declares 6 refined parameters (line 14)";
  const Lines said = {"V-Cagl_ph1_pat1 coded 71.00 (parameter 7)" + declared,
                      "W-Cagl_ph1_pat1 coded 81.00 (parameter 8)" + declared,
                      "Biso_Si_ph1 coded 91.00 (parameter 9)" + declared};
  const std::string listing = file_text(demo.at("silicon.out"));
  for (const std::string& text : said) {
    EXPECT_TRUE(has_text(r, " => Code above the number of refined parameters!, " + text)) << r.output;
    EXPECT_NE(listing.find(" => Code above the number of refined parameters!, " + text), std::string::npos);
  }
  EXPECT_TRUE(has_text(r, "Code(s) above the Number of refined parameters")) << r.output;
  EXPECT_EQ(file_text(demo.at("silicon.pcr")), pcr);
  // The count that covers every code refines them all.
  const Demo_Run sound;
  EXPECT_EQ(sound.run().status, 0);
}

// A data file under the name of an output of the run: nothing is opened for
// writing, the data stays as it was, and the message names both.
TEST(ConsoleDamagedInput, OutputNamedLikeAnInputIsRefusedBeforeAnythingIsWritten) {
  for (const std::string name : {"silicon.out", "silicon.sum", "silicon.prf", "silicon.new"}) {
    SCOPED_TRACE(name);
    Program_Directory dir;
    dir.write("silicon.pcr", demo_pcr);
    dir.write(name, demo_dat);
    const Program_Result r = dir.start(px2k, {"silicon", name});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_text(r, "the data file of pattern 1 " + name + " has the name of an output file of the run"))
        << r.output;
    EXPECT_EQ(file_text(dir.run() / name), demo_dat);
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), demo_pcr);
    const std::vector<std::string> left = {"silicon.pcr", name};
    std::vector<std::string> expected = left;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.files(), expected);
  }
}

// A control file reached through a symbolic link is written through it: the
// link stays, its target holds the refined values. A control file with a
// second hard link stays one file under both names.
TEST(ConsoleDamagedInput, ControlFileBehindLinksIsWrittenWhereTheLinksLead) {
  {
    const Demo_Run demo;
    fs::create_directories(demo.at("kept"));
    fs::rename(demo.at("silicon.pcr"), demo.at("kept/silicon.pcr"));
    fs::create_symlink("kept/silicon.pcr", demo.at("silicon.pcr"));
    const Program_Result r = demo.run();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(demo.at("silicon.pcr"))));
    EXPECT_NE(file_text(demo.at("kept/silicon.pcr")).find("! Current global Chi2"), std::string::npos);
    EXPECT_FALSE(fs::exists(demo.at("kept/silicon.pcr.partial")));
    EXPECT_FALSE(fs::exists(demo.at("silicon.pcr.partial")));
  }
  {
    const Demo_Run demo;
    fs::create_hard_link(demo.at("silicon.pcr"), demo.at("other_name.pcr"));
    const Program_Result r = demo.run();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::equivalent(demo.at("silicon.pcr"), demo.at("other_name.pcr")));
    EXPECT_NE(file_text(demo.at("other_name.pcr")).find("! Current global Chi2"), std::string::npos);
  }
}

// A read-only control file is kept: the refined values go to silicon.new and
// the run says so. A partial file that a killed run left is removed by the
// next run.
TEST(ConsoleDamagedInput, ReadOnlyControlFileIsKeptAndPartialFilesAreCleaned) {
  const Demo_Run demo;
  ASSERT_EQ(::chmod(demo.at("silicon.pcr").c_str(), 0444), 0);
  demo.dir.write("silicon.pcr.partial", "a run was killed here\n");
  const Program_Result r = demo.run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_text(demo.at("silicon.pcr")), demo_pcr);
  EXPECT_TRUE(has_text(r, "The control file silicon.pcr is read-only: it is kept as it was; the refined parameters "
                          "are in silicon.new"))
      << r.output;
  EXPECT_NE(file_text(demo.at("silicon.new")).find("! Current global Chi2"), std::string::npos);
  EXPECT_FALSE(fs::exists(demo.at("silicon.pcr.partial")));
  ::chmod(demo.at("silicon.pcr").c_str(), 0644);
}

// Outputs on a full disk (the full device behind the output's name): the
// write fails, the run says which file and ends with a failure status.
TEST(ConsoleDamagedInput, OutputsThatCannotBeWrittenFailTheRunNamingTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const std::string name : {"silicon.prf", "silicon.sum", "silicon.out"}) {
    SCOPED_TRACE(name);
    const Demo_Run demo;
    fs::create_symlink("/dev/full", demo.at(name));
    const Program_Result r = demo.run();
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_text(r, "Error writing file: " + name)) << r.output;
    // The control file is written last: it stays as it was, the refined
    // parameters go to silicon.new.
    EXPECT_EQ(file_text(demo.at("silicon.pcr")), demo_pcr);
    EXPECT_TRUE(has_text(r, "The output " + name + " could not be written whole: the control file silicon.pcr is "
                            "kept as it was; the refined parameters are in silicon.new"))
        << r.output;
    EXPECT_NE(file_text(demo.at("silicon.new")).find("! Current global Chi2"), std::string::npos);
  }
}

// Data that cannot make a pattern: the message names the data file, the line
// and what is wrong with it.
TEST(ConsoleDamagedInput, DataErrorsNameTheFileTheLineAndTheFault) {
  struct Case {
    const char* what;
    int line;  // the data line changed (from 1)
    int token;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"zero step", 12, 1, "20.2000", "data file silicon.dat, line 12: the step is 0"},
      {"decreasing 2theta", 101, 1, "5.0", "data file silicon.dat, line 101: x decreases"},
      {"a count of abc", 101, 2, "abc", "data file silicon.dat, line 101, a data line"},
      {"a count of inf", 101, 2, "inf", "data file silicon.dat, line 101, a data line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Demo_Run demo;
    demo.dir.write("silicon.dat", with_field(demo_dat, c.line, c.token, c.value));
    const Program_Result r = demo.run();
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_text(r, c.message)) << r.output;
    EXPECT_EQ(file_text(demo.at("silicon.pcr")), demo_pcr);
  }
}

// The demo's counts as whole numbers, and its pattern written as a UXD file
// (eight counts a line, the heading on lines 1 to 4) and as a free-format
// file (the range line, then ten intensities a line).
std::vector<std::string> demo_counts() {
  std::vector<std::string> counts;
  for (const std::string& line : lines_of(demo_dat)) {
    std::istringstream words(line);
    double x = 0.0, y = 0.0, sigma = 0.0;
    if (words >> x >> y >> sigma) counts.push_back(std::to_string(std::lround(y)));
  }
  return counts;
}

Lines counts_lines(const std::vector<std::string>& counts, std::size_t per_line, const std::string& separator) {
  Lines lines;
  for (std::size_t i = 0; i < counts.size(); i += per_line) {
    std::string line;
    for (std::size_t k = i; k < std::min(counts.size(), i + per_line); ++k) line += (k == i ? "" : separator) + counts[k];
    lines.push_back(line);
  }
  return lines;
}

Lines demo_uxd() {
  Lines lines = {"_2THETA=20.0", "_STEPSIZE=0.05", "_STEPCOUNT=2000", "_COUNTS"};
  for (const std::string& l : counts_lines(demo_counts(), 8, " ")) lines.push_back(l);
  return lines;
}

Lines demo_free_format() {
  Lines lines = {"20.0 0.05 119.95"};
  for (const std::string& l : counts_lines(demo_counts(), 10, " ")) lines.push_back(l);
  return lines;
}

// The demo's pattern as a UXD (Ins 9) or free-format (Ins 0) file, damaged
// or not, through px2k: a file that reads runs to its end; a damaged one
// stops the run naming the file, the line and the fault, and leaves the
// control file as it was; no line is passed over and no count lost.
TEST(ConsoleDamagedInput, UxdAndFreeFormatFilesReadWholeOrStopAtTheirLine) {
  ASSERT_EQ(demo_counts().size(), 2000u);
  struct Case {
    std::string what;
    int ins;
    Lines data;
    std::string message;  // empty: the run ends normally
  };
  auto changed = [](Lines lines, std::size_t index, const std::string& line) {
    lines.at(index) = line;
    return lines;
  };
  Lines cut = demo_free_format();
  cut.pop_back();
  Lines commented = demo_uxd();
  commented.insert(commented.begin() + 104, "; detector re-zeroed here");
  const Case cases[] = {
      {"UXD", 9, demo_uxd(), ""},
      {"UXD with a comment among the counts", 9, commented, ""},
      {"UXD with 15x9 among the counts", 9, changed(demo_uxd(), 104, "144 130 15x9 160 161 162 163 164"),
       "data file silicon.uxd, line 105, does not read: 144 130 15x9"},
      {"UXD of a line cut short", 9, changed(demo_uxd(), 104, "144 130 159"),
       "data file silicon.uxd, line 105, holds 3 values, a line of this scan holds 8"},
      {"UXD of a _STEPCOUNT above its counts", 9, changed(demo_uxd(), 2, "_STEPCOUNT=2100"),
       "it holds 2000 points, its _STEPCOUNT declares 2100"},
      {"free format", 0, demo_free_format(), ""},
      {"free format with commas in the range line", 0, changed(demo_free_format(), 0, "20.0,0.05,119.95"), ""},
      {"free format with a range line of 119.9S", 0, changed(demo_free_format(), 0, "20.0 0.05 119.9S"),
       "data file silicon.dat, line 1, the range line: Thmax does not read: 20.0 0.05 119.9S"},
      {"free format cut before its last intensity", 0, cut,
       "data file silicon.dat, the intensities from line 2 on: the file ends before the last of them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pcr = with_field(demo_pcr, 6, 11, std::to_string(c.ins));
    const Demo_Run demo(pcr);
    fs::remove(demo.at("silicon.dat"));
    demo.dir.write(c.ins == 9 ? "silicon.uxd" : "silicon.dat", joined(c.data));
    const Program_Result r = demo.run();
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << r.output;
      EXPECT_FALSE(has_text(r, "Error")) << r.output;
      EXPECT_NE(file_text(demo.at("silicon.out")).find("No. of points:   2000"), std::string::npos);
      continue;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_text(r, c.message)) << r.output;
    EXPECT_EQ(file_text(demo.at("silicon.pcr")), pcr);
  }
}

// The demo's pattern as an FXYE bank (x in hundredths of a degree, Ins 12):
// the title and the BANK line, then one record a point.
Lines demo_fxye() {
  Lines lines = {"Silicon, the demo as a GSAS bank", "BANK 1 2000 2000 CONS 2000.0 5.0 0 0 FXYE"};
  for (const std::string& line : lines_of(demo_dat)) {
    std::istringstream words(line);
    double x = 0.0, y = 0.0, sigma = 0.0;
    if (line.empty() || line[0] == '!' || !(words >> x >> y >> sigma)) continue;
    std::ostringstream record;
    record.setf(std::ios::fixed);
    record.precision(2);
    record << 100.0 * x << " " << y << " " << sigma;
    lines.push_back(record.str());
  }
  return lines;
}

// The demo's X-Y-sigma file (its first point on line 7, its last on line
// 2006) and the same pattern as an FXYE bank (records from line 3 to
// 2002), a line damaged at the first point, a middle one and the last:
// a first point line cut short or garbled is a point, refused at its line
// (never taken as a heading, the run one point short); a deviation below
// zero and, in the bank, a blank record or one of a value too many are
// refused at their line; the control file stays as it was.
TEST(ConsoleDamagedInput, XYSigmaAndFxyePointLinesAreReadWholeOrRefusedAtTheirLine) {
  struct Case {
    std::string what;
    int ins;
    int line;  // from 1
    std::string value;
    std::string message;
  };
  const std::string xy = "data file silicon.dat, line ";
  const std::string bank = "data file silicon.dat, line ";
  const std::vector<Case> cases = {
      {"the first point cut to its x", 10, 7, "   20.0000", xy + "7: the line does not hold the values"},
      {"the first point garbled", 10, 7, "   20.000x0       144.0", xy + "7, a data line"},
      {"a negative sigma at the first point", 10, 7, "   20.0000       144.0     -1.00",
       xy + "7: the standard deviation -1"},
      {"a negative sigma in the middle", 10, 1000, "   69.6500       144.0     -1.00",
       xy + "1000: the standard deviation -1"},
      {"a negative sigma at the last point", 10, 2006, "  119.9500       144.0     -1.00",
       xy + "2006: the standard deviation -1"},
      {"a blank first record of the bank", 12, 3, "", bank + "3, an x, y, e record of the FXYE bank: it is blank"},
      {"a blank record in the middle of the bank", 12, 1000, "",
       bank + "1000, an x, y, e record of the FXYE bank: it is blank, and data records follow it"},
      {"a first record of a value too many", 12, 3, "2000.00 144.00 12.00 7.0",
       bank + "3, an x, y, e record of the FXYE bank: it holds 4 values"},
      {"a middle record of a value too many", 12, 1000, "6985.00 144.00 12.00 7.0",
       bank + "1000, an x, y, e record of the FXYE bank: it holds 4 values"},
      {"the last record of a value too many", 12, 2002, "11995.00 144.00 12.00 7.0",
       bank + "2002, an x, y, e record of the FXYE bank: it holds 4 values"},
      {"a negative e in the bank", 12, 1000, "6985.00 144.00 -12.00",
       bank + "1000, an x, y, e record of the FXYE bank: the deviation e -12.0000 is negative"},
  };
  const Lines fxye = demo_fxye();
  ASSERT_EQ(fxye.size(), 2002u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pcr = with_field(demo_pcr, 6, 11, std::to_string(c.ins));
    const Demo_Run demo(pcr);
    Lines data = c.ins == 12 ? fxye : lines_of(demo_dat);
    data.at(static_cast<std::size_t>(c.line - 1)) = c.value;
    demo.dir.write("silicon.dat", joined(data));
    const Program_Result r = demo.run();
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_TRUE(has_text(r, c.message)) << r.output;
    EXPECT_FALSE(has_text(r, "Normal end")) << r.output;
    EXPECT_EQ(file_text(demo.at("silicon.pcr")), pcr);
  }
}

}  // namespace
