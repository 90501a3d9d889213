// Pattern files of particular diffractometers: the two-axis, HB4, DMC/HRPT
// and time-variable formats, their variances and their damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::read_text;
namespace fio = tlvr::fortran_io;

namespace {

// The base supplies write_file, which the loader test needs because Load_Powder_Pattern takes a
// path; the other tests hand their text straight to one parser through read_text.
class InstrumentFiles : public powder_patterns_test::Pattern_Files {};

// These three messages differ only in their blanks: one or two after "in", and one at the end of
// hb4_error. The tests compare whole strings, so tidying the spacing here breaks them.
const std::string instr = " Error in Intensity file, check your instr parameter!";
const std::string instr2 = " Error in  Intensity file, check your instr parameter!";
const std::string hb4_error = " Error in Intensity file, check your instr parameter! ";

// A two-axis file of 12 points: x_min written 12345 without a decimal point
// (12.345), step 20 (0.020); counters 0, -1, 2, then 1; counts 100 + 10 i.
std::string two_axis_file(bool trailing_item = true) {
  std::string text = "instrument header\ntitle A   \ntitle B\n";
  // The fields sit in fixed columns: monitor in 1-13, start in 24-31, then from column 77 four
  // fields of nine. The integers carry three implied decimals, so 20 is the step 0.020, 300000 the
  // setting temperature 300.0 and 10500 the sample temperature 10.5. No expectation covers the 0
  // between the temperatures.
  text += fio::fmt("(F13.0,10X,I8,45X,4I9)", 1000.0f, 12345, 20, 300000, 0, 10500) + "\n";
  text += fio::fmt("(I4)", 12) + "\n";
  for (int i = 0; i < 12; ++i) {
    const int counters = i == 0 ? 0 : i == 1 ? -1 : i == 2 ? 2 : 1;
    // Each pair takes ten columns, two for the counters and eight for the count. With ten pairs a
    // line, the 12 points fill one line and leave two pairs on the next.
    text += fio::fmt("(I2,I8)", counters, 100 + 10 * i);
    if (i % 10 == 9 || i == 11) text += "\n";
  }
  // The parser wants something to read after the last pair: without this line the same file is
  // refused with instr.
  if (trailing_item) text += "0\n";
  return text;
}

TEST_F(InstrumentFiles, TwoAxisHeaderPairsAndVariances) {
  Powder_Pattern_Type p;
  read_text(Parse_KW3_KU9_File, two_axis_file(), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.title, "title A title B");
  EXPECT_EQ(p.monitor, 1000.0f);
  EXPECT_FLOAT_EQ(p.x_min, 12.345f);
  EXPECT_FLOAT_EQ(p.step, 0.02f);
  EXPECT_FLOAT_EQ(p.t_setting, 300.0f);
  EXPECT_FLOAT_EQ(p.t_sample, 10.5f);
  EXPECT_EQ(p.npoints, 12);
  // Twelve points span eleven steps: 12.345 + 11 * 0.02 = 12.565.
  EXPECT_FLOAT_EQ(p.x_max, 12.345f + 11 * 0.02f);
  EXPECT_FLOAT_EQ(p.x[11], p.x_max);
  // Counters of 0 and -1 count as 1; intensities are never divided.
  EXPECT_EQ(p.sigma[0], 100.0f);
  EXPECT_EQ(p.sigma[1], 110.0f);
  // Point 3 has 120 counts from 2 counters, hence the variance 120 / 2 = 60, while its intensity
  // stays 120.
  EXPECT_EQ(p.sigma[2], 60.0f);
  EXPECT_EQ(p.y[2], 120.0f);
  EXPECT_EQ(p.y_max, 210.0f);

  struct Case {
    std::string name, text, message;
  };
  std::string bad_pair = two_axis_file();
  // This is the count field of point 5 (100 + 10 * 4). The replacement is also eight characters
  // wide, so the other pairs keep their columns and this field alone fails to read.
  bad_pair.replace(bad_pair.find("     140"), 8, "  xx 140");
  const Case cases[] = {
      {"nothing after the data", two_axis_file(false), instr},
      {"a header line missing", "header\ntitle\n", instr2},
      {"no points", "h\nt\nt\n" + fio::fmt("(F13.0)", 1.0f) + "\n   0\n", " Error in Intensity file, Number of points negative or zero!"},
      {"an unreadable pair", bad_pair, instr2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type q;
    read_text(Parse_KW3_KU9_File, c.text, q);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
}

// The values line holds the number of points, sample temperature, setting temperature, deviations
// flag, monitor and measured monitor. The flag and deviations_block are set separately, so that a
// test can announce deviations the file does not hold.
std::string hb4_file(const std::string& values_line, bool deviations_block) {
  std::string text = "HB4 title\nline 2\nline 3\n! a comment\n   ! an indented comment\n" + values_line + "\n";
  // The range is written with commas and the five counts run over two lines, so the reader may not
  // rely on one record holding all the points.
  text += "10.0, 0.1, 10.4\n100 200 300\n400 0\n";
  if (deviations_block) text += "10 0 0.0001 20 30\n";
  return text;
}

TEST_F(InstrumentFiles, Hb4VariancesFromMonitorsOrDeviations) {
  struct Case {
    std::string name, values;
    bool deviations;
    float monitor;
    std::vector<float> variances;
  };
  // Without deviations the variance is the count times monitor over measured monitor, 100 * 2000 /
  // 1000 = 200, and a count of 0 keeps the variance 0. A measured monitor of 1.0 switches the
  // scaling off. Deviations are squared without that factor: 10 gives 100, while 0 and 0.0001
  // (squared, 1e-8) fall under the limit and give 1.
  const Case cases[] = {
      {"counts scaled by 2000/1000", "5 295.0 300.0 0 2000 1000", false, 2000.0f, {200, 400, 600, 800, 0}},
      {"a measured monitor of 1 or less", "5 295.0 300.0 0 2000 1.0", false, 2000.0f, {100, 200, 300, 400, 0}},
      // Deviations squared; below 1.0e-6 the variance is 1.
      {"with deviations", "5 295.0 300.0 1 2000 1000", true, 2000.0f, {100, 1, 1, 400, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(Parse_HB4_File, hb4_file(c.values, c.deviations), p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.title, "HB4 title");
    EXPECT_EQ(p.npoints, 5);
    EXPECT_FLOAT_EQ(p.t_sample, 295.0f);
    EXPECT_FLOAT_EQ(p.t_setting, 300.0f);
    EXPECT_EQ(p.monitor, c.monitor);
    EXPECT_FLOAT_EQ(p.x[4], 10.4f);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(p.sigma[i], c.variances[i]) << i;
  }
  struct Failure {
    std::string name, text, message;
  };
  const Failure failures[] = {
      {"five values on the values line", hb4_file("5 295.0 300.0 0 2000", false), hb4_error},
      {"the file ends among the comments", "t\n2\n3\n! only comments\n", hb4_error},
      {"no points", hb4_file("0 295.0 300.0 0 2000 1000", false),
       " Error in Intensity file, Number of points negative or zero!"},
      {"deviations flagged but missing", hb4_file("5 295.0 300.0 1 2000 1000", false), hb4_error},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Powder_Pattern_Type p;
    read_text(Parse_HB4_File, f.text, p);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, f.message);
  }
}

// A DMC file of the range with counts 100 + i (point 3 negative), ten a
// line in columns of eight, and optionally deviations laid out alike.
std::string dmc_file(float x_max, bool deviations) {
  // The same rounding as the expected point count, so the file holds as many values as its range
  // asks for and a refusal comes from the range, not from missing data. For x_max 20.0 it gives 20
  // + 1.005 = 21.005, hence 21.
  const int n = static_cast<int>((x_max - 10.0f) / 0.5f + 1.005f);
  std::string text = "DMC title\nsecond line\n10.0 0.5 " + fio::fmt("(F8.3)", x_max) + "\n";
  for (int pass = 0; pass < (deviations ? 2 : 1); ++pass)
    for (int i = 0; i < n; ++i) {
      // The second pass writes the deviations, all 3, whose squares give the variance 9 expected
      // below.
      const int value = pass == 0 ? (i == 2 ? -50 : 100 + i) : 3;
      text += fio::fmt("(I8)", value);
      if (i % 10 == 9 || i == n - 1) text += "\n";
    }
  return text;
}

TEST_F(InstrumentFiles, DmcPointCountAndOptionalDeviations) {
  Powder_Pattern_Type p;
  // The range ends at 19.498, which F8.3 writes without loss. This is just enough for 20 points,
  // the fewest accepted: the failure case with 18.99 steps gives 19.995, truncated to 19, and is
  // refused.
  read_text(Parse_Dmc_Hrpt_File, dmc_file(10.0f + 0.5f * 18.996f, false), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 20);  // 18.996 + 1.005, truncated
  EXPECT_EQ(p.title, "DMC title");
  EXPECT_EQ(p.sigma[0], 100.0f);
  EXPECT_EQ(p.sigma[2], 50.0f);  // a negative count takes its magnitude
  EXPECT_EQ(p.y[19], 119.0f);

  Powder_Pattern_Type q;
  read_text(Parse_Dmc_Hrpt_File, dmc_file(20.0f, true), q);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(q.npoints, 21);
  EXPECT_EQ(q.sigma[0], 9.0f);
  EXPECT_EQ(q.sigma[20], 9.0f);

  struct Failure {
    std::string name, text, message;
  };
  std::string bad_sigma = dmc_file(20.0f, true);
  // Searching from the end finds the deviation of the last point, and the eight-character
  // replacement keeps the column width. A missing block of deviations is accepted, with variances
  // taken from the counts, but a damaged one is an error.
  bad_sigma.replace(bad_sigma.rfind("       3"), 8, "   three");
  const Failure failures[] = {
      {"18.99 steps: 19 points", dmc_file(10.0f + 0.5f * 18.99f, false),
       " Number of points too low! check your instr parameter!"},
      {"no range", "t\n2\nten\n", " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!"},
      {"no second line", "t\n", " Error in Intensity file (second line), check your instr parameter!"},
      {"a damaged deviation", bad_sigma, " Error in Intensity file (sigmas), check your instr parameter!"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Powder_Pattern_Type r;
    read_text(Parse_Dmc_Hrpt_File, f.text, r);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, f.message);
  }
}

std::string time_variable_file(const std::vector<int>& times) {
  std::string text = "Time title\n2\n3\n4\n10.0 0.1 10.3\n";
  // Each point is a time in six columns and a count of 10 in ten, all on one line. The range line
  // above asks for four points, so times needs four entries.
  for (std::size_t i = 0; i < times.size(); ++i) text += fio::fmt("(I6,I10)", times[i], 10);
  return text + "\n";
}

TEST_F(InstrumentFiles, TimeVariableCountsBroughtToTheMeanTime) {
  Powder_Pattern_Type p;
  read_text(Parse_Time_Variable_File, time_variable_file({1, 1, 2, 2}), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 4);
  // The mean time is (1 + 1 + 2 + 2) / 4 = 1.5. Each count is multiplied by it and divided by its
  // own time: 10 * 1.5 / 1 = 15 and 10 * 1.5 / 2 = 7.5. The variances equal the scaled
  // intensities.
  const std::vector<float> expected = {15.0f, 15.0f, 7.5f, 7.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(p.y[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(p.sigma[i], expected[i]) << i;
  }
  EXPECT_FLOAT_EQ(p.x[3], 10.3f);

  Powder_Pattern_Type q;
  // The third time is 0, by which no count can be divided, so the reading ends in an error.
  read_text(Parse_Time_Variable_File, time_variable_file({1, 1, 0, 2}), q);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, " Zero time in *.DAT ");
  EXPECT_FLOAT_EQ(q.x[1], 10.1f);  // points before the zero time have their x
}

// The loader reads each format by its mode; the label is cut to 20.
TEST_F(InstrumentFiles, LoaderReadsEveryInstrumentMode) {
  struct Case {
    std::string mode, text, instrument;
    int npoints;
  };
  // The label is the format number, a dash and the mode as the caller spelled it, so "hrpt" stays
  // in lower case. The prefix " 11  - " takes 7 of the 20 characters and leaves 13 for the mode,
  // which drops the final Y of TimeVariableXY.
  const Case cases[] = {
      {"KU9", two_axis_file(), "  3  - KU9", 12},
      {"HB4", hb4_file("5 295.0 300.0 0 2000 1000", false), "  5  - HB4", 5},
      {"hrpt", dmc_file(20.0f, false), "  8  - hrpt", 21},
      {"TimeVariableXY", time_variable_file({1, 1, 2, 2}), " 11  - TimeVariableX", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Powder_Pattern_Type p;
    // Every case is written under the same name, so the file name cannot tell the loader which
    // format it is given.
    Load_Powder_Pattern(write_file("scan.dat", c.text), p, c.mode);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.npoints, c.npoints);
    EXPECT_EQ(p.instrument, c.instrument);
  }
}

}  // namespace
