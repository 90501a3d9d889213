// The console engine on damaged and hostile input, as a user meets it: the
// bundled silicon demo with values that outgrow their fields, counts beyond
// every limit, asymmetry ratios out of range and damaged data; outputs that
// share a name with an input, control files behind links or read-only, a
// partial file left by a killed run, and outputs on a full disk.
#include <gtest/gtest.h>

#include <sys/stat.h>  // chmod

#include <algorithm>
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

// The demo's control file with token `token` (from 1) of line `line` (from
// 1) replaced; the line is written again with blanks between its tokens.
std::string with_field(std::string text, int line, int token, const std::string& value) {
  Lines lines = lines_of(text);
  std::istringstream words(lines.at(static_cast<std::size_t>(line - 1)));
  std::vector<std::string> tokens;
  for (std::string w; words >> w;) tokens.push_back(w);
  tokens.at(static_cast<std::size_t>(token - 1)) = value;
  std::string rebuilt = " ";
  for (const std::string& t : tokens) rebuilt += " " + t;
  lines[static_cast<std::size_t>(line - 1)] = rebuilt;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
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

// A background coefficient of 1e38 is refined to a value that its F10.3
// field shows as asterisks: the control file is kept, the text goes to
// silicon.new, the run fails and says where.
TEST(ConsoleDamagedInput, ValueTooWideForItsFieldKeepsTheControlFile) {
  const std::string pcr = with_field(demo_pcr, 19, 1, "1e38");
  const Demo_Run demo(pcr);
  const Program_Result r = demo.run();
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(file_text(demo.at("silicon.pcr")), pcr);
  EXPECT_TRUE(has_text(r, "The updated control file silicon.new would not read back: a value does not fit its field at "
                          "line 32, columns 1-12: \"************\""))
      << r.output;
  EXPECT_TRUE(has_text(r, "The control file silicon.pcr is kept as it was; the refined parameters are in silicon.new"));
  EXPECT_EQ(lines_of(file_text(demo.at("silicon.new"))).at(31).substr(0, 12), "************");
  EXPECT_FALSE(fs::exists(demo.at("silicon.pcr.partial")));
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

}  // namespace
