// Socabim UXD files: header keywords, the four data layouts and their
// separators, scans longer than announced, and damaged headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "scan_file_cases.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::read_text;

namespace {

// Feeds UXD text to Parse_Uxd_File through read_text and checks either the record it fills or the
// message it refuses with. Good scans are checked for their grid, intensities and variances,
// damaged ones for the error they leave in the globals Err_Patterns and Err_Patterns_Message,
// which are reset around each test. The last test calls Read_Uxd_Scans directly, which takes the
// lines of a file and returns its problem as a value, to see how several scans share header
// values.
class UxdFiles : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

// n counts 100, 101, ... `per` a line, values joined by `separator`; with
// `angle` each line starts with the angle of its first count on the grid of
// start 10 and step 0.02.
std::string counts(int n, int per, const std::string& separator = " ", bool angle = false) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const bool first = i % per == 0;
    // Two decimals hold the 0.02 grid exactly. With three counts a line and ";" the text starts
    // "10.00;100;101;102" and goes on "10.06;103;104;105", since the fourth count stands at 10 + 3
    // * 0.02.
    if (first && angle) text += tlvr::fortran_io::fmt("(F0.2)", 10.0f + 0.02f * static_cast<float>(i)) + separator;
    else if (!first) text += separator;
    text += std::to_string(100 + i);
    // The last count closes its line even when the line is not full: 3501 counts at 8 a line give
    // 437 full lines and one of 5.
    if ((i + 1) % per == 0 || i + 1 == n) text += "\n";
  }
  return text;
}

TEST_F(UxdFiles, LayoutsAndGrid) {
  struct Case {
    std::string name, text;
    int npoints;
    float x_min, step, x_max;
    // Variance of point 1 and of the last point.
    float first_variance, last_variance;
  };
  // The comment and the blank line among the keywords go into each case, so the header reader must
  // pass over both before it reaches the data keyword.
  const std::string head = "; a comment\n_START = 10.0\n\n_STEPSIZE = 0.02\n";
  // The variance of a count is the count itself; for counts per second it is divided by the step
  // time: 100 / 2 = 50 and 119 / 2 = 59.5 with _STEPTIME 2, while a missing step time acts as 1.
  // The last x is the start plus one step fewer than there are points: 10 + 3500 * 0.02 = 80 in
  // the first case.
  const Case cases[] = {
      {"3501 counts", head + "_STEPCOUNT = 3501\n_COUNTS\n" + counts(3501, 8), 3501, 10.0f, 0.02f, 80.0f, 100.0f,
       3600.0f},
      // Sized for (160 - 10) / 0.02 + 1 = 7501 points, 9000 are read.
      {"no step count, a longer scan", head + "_COUNTS\n" + counts(9000, 8), 9000, 10.0f, 0.02f, 189.98f, 100.0f,
       9099.0f},
      {"counts per second", head + "_STEPTIME = 2.0\n_STEPCOUNT = 20\n_CPS\n" + counts(20, 5), 20, 10.0f, 0.02f,
       10.38f, 50.0f, 59.5f},
      {"counts per second without step time", head + "_STEPCOUNT = 20\n_CPS\n" + counts(20, 5), 20, 10.0f, 0.02f,
       10.38f, 100.0f, 119.0f},
      {"tab-separated angle and count", head + "_2THETACOUNTS\n" + counts(12, 1, "\t", true), 12, 10.0f, 0.02f,
       10.22f, 100.0f, 111.0f},
      {"semicolons, angle and three counts", head + "_2THETACPS\n" + counts(12, 3, ";", true), 12, 10.0f, 0.02f,
       10.22f, 100.0f, 111.0f},
      {"blank lines inside the data", head + "_COUNTS\n100 101\n\n102 103\n", 4, 10.0f, 0.02f, 10.06f, 100.0f,
       103.0f},
      // A closing text line ends the data; its line is not counted.
      {"a closing text", head + "_COUNTS\n100 101\n102 103\nend of data\n", 4, 10.0f, 0.02f, 10.06f, 100.0f,
       103.0f},
      // Comment lines among the counts are passed; the scan goes on after them.
      {"comment lines inside the data", head + "_COUNTS\n100 101\n! a comment\n; another\n102 103\n", 4, 10.0f,
       0.02f, 10.06f, 100.0f, 103.0f},
      {"the header of the next range ends the data",
       head + "_COUNTS\n100 101\n102 103\n; (Data for Range number 2)\n_DRIVE = 'COUPLED'\n_COUNTS\n9 9\n", 4,
       10.0f, 0.02f, 10.06f, 100.0f, 103.0f},
      {"a line read whole", head + "_2THETACOUNTS\n10.0" + std::string(510, ' ') + "100\n10.02 101\n", 2, 10.0f,
       0.02f, 10.02f, 100.0f, 101.0f},
      {"lower-case or indented keywords are not read", "_start = 20.0\n _START = 30.0\n" + head + "_COUNTS\n1 2\n",
       2, 10.0f, 0.02f, 10.02f, 1.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    // A value left from earlier use of the record: the parser must set it to 0, which the end of
    // this loop checks.
    p.monitor = 5.0f;
    read_text(Parse_Uxd_File, c.text, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    // A wrong count ends the whole test here, because the indices below are taken from the
    // expected count and could run past the arrays.
    ASSERT_EQ(p.npoints, c.npoints);
    EXPECT_FLOAT_EQ(p.x_min, c.x_min);
    EXPECT_FLOAT_EQ(p.step, c.step);
    // The tolerance is a twentieth of the step: wide enough for single-precision rounding at the
    // end of a long scan, narrow enough that an end one point off fails.
    EXPECT_NEAR(p.x_max, c.x_max, 1.0e-3f);
    const auto last = static_cast<std::size_t>(c.npoints - 1);
    EXPECT_EQ(static_cast<float>(p.x[0]), c.x_min);
    EXPECT_EQ(static_cast<float>(p.x[last]), p.x_max);
    // The intensities of each case rise by 1 a point, so the difference equals the last index:
    // 8999 for 9000 points. For counts per second this also shows that the step time changes the
    // variance and leaves the intensity as read.
    EXPECT_EQ(p.y[last] - p.y[0], static_cast<float>(last)) << "every intensity kept, in order";
    EXPECT_FLOAT_EQ(p.sigma[0], c.first_variance);
    EXPECT_FLOAT_EQ(p.sigma[last], c.last_variance);
    // With rising intensities the extremes are the first and the last point.
    EXPECT_EQ(p.y_min, p.y[0]);
    EXPECT_EQ(p.y_max, p.y[last]);
    EXPECT_EQ(p.monitor, 0.0f);
  }
}

TEST_F(UxdFiles, WavelengthsAndTheStartAs2Theta) {
  Powder_Pattern_Type p;
  // The start comes from _2THETA in place of _START, and the keywords stand both with and without
  // blanks around their "=".
  read_text(Parse_Uxd_File,
            "_WL1 = 1.5406\n_WL2=1.5444\n_WLRATIO = 0.5\n_2THETA=5.0\n_STEPSIZE=1\n_STEPCOUNT=2\n_2THETACOUNTS\n5\t7\n6\t8\n",
            p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.conversion[0], 1.5406f);
  EXPECT_EQ(p.conversion[1], 1.5444f);
  EXPECT_EQ(p.conversion[2], 0.5f);
  ASSERT_EQ(p.npoints, 2);
  // Start 5 and step 1 put the second point at 6, which is also the angle its line gives; the two
  // must agree for the file to be read.
  EXPECT_EQ(p.x[1], 6.0f);
  EXPECT_EQ(p.y[1], 8.0f);
}

TEST_F(UxdFiles, DamagedHeaders) {
  struct Case {
    std::string name, text, message;
  };
  // The mode text answers a header in which no data keyword is accepted, the instr text a data
  // keyword with no count line after it.
  const std::string mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
  const std::string instr = " Error on Socabim UXD Intensity file, check your instr parameter!";
  const std::string head = "_START=10.0\n_STEPSIZE=0.5\n_STEPCOUNT=3\n";
  // Several refusals have an accepted twin in LayoutsAndGrid. Text after the last counts ends a
  // scan, but with counts after it the file is refused, as they would be lost. A scan may be
  // longer than its angles suggest when no _STEPCOUNT is given, but not longer or shorter than a
  // declared one.
  const Case cases[] = {
      {"no data keyword", "_START = 10\n_STEPSIZE = 0.02\n", mode},
      {"nothing after a data keyword with =", "_STEPSIZE = 0.02\n_COUNTS = 3\n", mode},
      {"no step and no count", "_START = 10\n_COUNTS\n1 2\n", " Error in Intensity file, Number of points negative or zero!"},
      {"no data line", "_STEPSIZE = 0.02\n_COUNTS\n\n\n", instr},
      {"unreadable value", "_STEPSIZE = 0.0x2\n_COUNTS\n1\n",
       " Error on Socabim UXD Intensity file, unreadable value of _STEPSIZE: _STEPSIZE = 0.0x2"},
      // Damaged data: refused at the line rather than ending the scan there
      // (the points of the line, and after it, would be lost).
      {"a line of counts that does not read", "_START = 10\n_STEPSIZE = 0.02\n_COUNTS\n100 101\n102 1x3\n104 105\n",
       " Error on Socabim UXD Intensity file, line 5 does not read: 102 1x3"},
      {"a last line that does not read", "_START = 10\n_STEPSIZE = 0.02\n_COUNTS\n100 101\n102 1x3\n",
       " Error on Socabim UXD Intensity file, line 5 does not read: 102 1x3"},
      {"an angle without its count", "_START = 10\n_STEPSIZE = 0.02\n_2THETACOUNTS\n10.00\t100\n10.02\n10.04\t102\n",
       " Error on Socabim UXD Intensity file, line 5 holds no count after its angle: 10.02"},
      {"a scan cut before its step count", "_START = 10\n_STEPSIZE = 0.02\n_STEPCOUNT = 6\n_COUNTS\n100 101\n102 103\n",
       " Error on Socabim UXD Intensity file: it holds 4 points, its _STEPCOUNT declares 6: the last stands at line 6"},
      // The rules of the count lines, each in its words.
      {"a value more", head + "_2THETACOUNTS\n10.000 100\n10.500 107 999\n11.000 114\n",
       " Error on Socabim UXD Intensity file, line 6 holds 3 values, a line of this scan holds 2: 10.500 107 999"},
      {"off the grid", head + "_2THETACOUNTS\n10.00 100\n10.52 107\n11.04 114\n",
       " Error on Socabim UXD Intensity file, line 6 gives point 2 the angle 10.52, where the start 10 and the step "
       "0.5 put it at 10.5: 10.52 107"},
      {"a count beyond", head + "_COUNTS\n100 107\n114 121\n",
       " Error on Socabim UXD Intensity file: it holds 4 points, its _STEPCOUNT declares 3: line 6 holds point 4"},
      {"text among the counts", "_START=10.0\n_STEPSIZE=0.5\n_COUNTS\n100 107\nend of scan\n114 121\n",
       " Error on Socabim UXD Intensity file, line 5 holds text among the counts: end of scan"},
      {"an empty value", "_START=10.0\n_STEPSIZE=0.5\n_COUNTS\n100;107;114\n121;;135\n",
       " Error on Socabim UXD Intensity file, line 5 holds an empty value: 121;;135"},
      {"no whole count", "_STEPCOUNT=2.5\n_COUNTS\n1 2\n",
       " Error on Socabim UXD Intensity file, unreadable value of _STEPCOUNT: _STEPCOUNT=2.5"},
      // Without start and step every angle of the file would be placed at 0.
      {"angles without start and step", "_STEPCOUNT=2\n_2THETACOUNTS\n5\t7\n6\t8\n",
       " Error on Socabim UXD Intensity file, line 3 gives point 1 the angle 5, where the start 0 and the step 0 "
       "put it at 0: 5\t7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(Parse_Uxd_File, c.text, p);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
}

// The scans both plotting programs read (library/test_support): every good
// one on its grid with every count, every damaged one refused at its line.
TEST_F(UxdFiles, TheScansOfEveryProgramReadOrAreRefusedAtTheirLine) {
  for (const scan_file_cases::Uxd_File& f : scan_file_cases::uxd_files()) {
    SCOPED_TRACE(f.name);
    Powder_Pattern_Type p;
    read_text(Parse_Uxd_File, f.text, p);
    // A refused_line of 0 marks a good file; another value is the line the message has to name.
    // The wording is left open here, unlike in DamagedHeaders, where the whole message is
    // compared.
    if (f.refused_line != 0) {
      EXPECT_TRUE(Err_Patterns);
      EXPECT_TRUE(scan_file_cases::names_line(Err_Patterns_Message, f.refused_line)) << Err_Patterns_Message;
      continue;
    }
    // The flag is not reset between the files of this loop, so a good file after a refused one
    // passes only if reading it clears the earlier error.
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, scan_file_cases::uxd_points);
    for (int i = 0; i < p.npoints; ++i) {
      EXPECT_FLOAT_EQ(p.x[static_cast<std::size_t>(i)], scan_file_cases::uxd_x(i)) << i;
      EXPECT_EQ(p.y[static_cast<std::size_t>(i)], scan_file_cases::uxd_y(i)) << i;
      // sigma holds the variance, not the deviation, and the variance of a count is the count.
      EXPECT_EQ(p.sigma[static_cast<std::size_t>(i)], scan_file_cases::uxd_y(i)) << i;
    }
  }
}

// The scans of one file, each by its own header: the second, without its
// step, keeps the first one's, and its angles are checked against its own
// start.
TEST_F(UxdFiles, TheScansOfAFileEachByItsOwnHeader) {
  // The second header gives a new start, count and data keyword but no step. Its angles 20.0 and
  // 20.5 fit the grid only with the step 0.5 of the first scan; with a step of 0 the second angle
  // would be off it.
  const std::vector<std::string> lines = {"_START=10.0", "_STEPSIZE=0.5",  "_2THETACOUNTS", "10.0 1", "10.5 2",
                                          "; scan 2",    "_START=20.0",    "_STEPCOUNT=2",  "_2THETACPS",
                                          "20.0 3",      "20.5 4",         ""};
  std::vector<Uxd_Scan> scans;
  const Uxd_Reading r = Read_Uxd_Scans(lines, 1, true, 0.0f, 0.0f, scans);
  // The problem comes back in the return value, so the test looks there and not at Err_Patterns;
  // the text is shown when it fails.
  ASSERT_EQ(r.problem, Uxd_Problem::none) << r.text;
  ASSERT_EQ(scans.size(), 2u);
  EXPECT_TRUE(scans[0].next_scan_follows);
  EXPECT_EQ(scans[1].x_start, 20.0f);
  EXPECT_EQ(scans[1].x_step, 0.5f);
  // The kind of data belongs to each scan: the first is given by _2THETACOUNTS, this one by
  // _2THETACPS.
  EXPECT_TRUE(scans[1].per_second);
  EXPECT_EQ(scans[1].counts, (std::vector<double>{3.0, 4.0}));
}

}  // namespace
