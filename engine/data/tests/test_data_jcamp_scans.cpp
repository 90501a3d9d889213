// JCAMP-DX scans (.jcp, Ins 13) read by the engine's data reading and by
// the library's reader of the format, which the plotting programs share:
// labels with and without the blank after "##", both spellings of the end
// line, data lines in fixed columns and in free spacing, CR LF; the same
// points, or the same refusal naming the same line, the pattern kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "jcamp_cases.h"
#include "scan_file_cases.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"
#include "tool_tests.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace pp = tlvr::powder_patterns;
using tlvr::at1;

// The lines of a text, a carriage return kept, as a program reads them.
using tool_tests::lines_of;

class JcampScans : public ::testing::Test {
 protected:
  JcampScans() { Allocate_Data_Patterns(2, 2000); }
  // Writes the text as a.jcp, byte for byte, and loads it as pattern n.
  static void load(const std::string& text, int n = 1) {
    if (n == 1) {
      tlvr::fortran_io::close_unit(4);
      Data_Reader_State.Keep_Open = false;
      std::ofstream("a.jcp", std::ios::binary) << text;
    }
    at1(Data_Codes, n) = "a";
    at1(Data_Extensions, n) = ".jcp";
    Pattern_Slot(n).Ins = 13;
    Load_Powder_Pattern_Data(n);
  }
  // The engine's points of pattern n against the library's scan.
  static void expect_points_of(const pp::Jcp_Scan& scan, int n = 1) {
    ASSERT_EQ(at1(Measured_Patterns, n).NPTS, scan.npoints);
    ASSERT_EQ(scan.x.size(), static_cast<std::size_t>(scan.npoints));
    for (int i = 1; i <= scan.npoints; ++i) {
      SCOPED_TRACE("point " + std::to_string(i));
      // The engine holds the scan's values in single precision.
      const auto x = static_cast<float>(at1(scan.x, i)), y = static_cast<float>(at1(scan.y, i));
      EXPECT_EQ(Pattern_Points.TXV(i, n), x);
      EXPECT_EQ(Pattern_Points.Y(i, n), y);
      EXPECT_EQ(Pattern_Points.VAR(i, n), y <= 1.0e-5f ? 1.0f : y);
    }
    EXPECT_EQ(Pattern_Slot(n).Thmin, static_cast<float>(scan.first_x.value_or(scan.x.front())));
    EXPECT_EQ(Pattern_Slot(n).Thmax, static_cast<float>(scan.last_x.value_or(scan.x.back())));
    EXPECT_EQ(Pattern_Slot(n).Step, static_cast<float>(scan.step));
    EXPECT_EQ(at1(Measured_Patterns, n).Constant_Step, 0);
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(JcampScans, TheEngineReadsAScanAsTheLibrarysReaderDoes) {
  Dimension_Limits.NPATT = 1;
  struct Case {
    std::string name, text;
    int refused_line;  // 0: the scan reads
    std::vector<double> y;  // the intensities of a scan read, when the table gives them
  };
  std::vector<Case> cases;
  // The scans of 12 points every program reads alike: labels with and
  // without the blank, both end spellings, fixed and free data lines, CR LF,
  // no LASTX.
  for (const scan_file_cases::Scan_File& f : scan_file_cases::scan_files()) {
    if (!f.name.ends_with(".jcp")) continue;
    std::vector<double> y;
    for (const scan_file_cases::Point& p : f.points) y.push_back(p.y);
    cases.push_back({f.name, f.text, 0, y});
  }
  const std::string head = "##TITLE= seven\n##FIRSTX= 10.0\n##DELTAX= 0.02\n##NPOINTS= 7\n##XYDATA= X++(Y..Y)\n";
  const std::string blank_head =
      "## TITLE= seven\n## FIRSTX= 10.0\n## DELTAX= 0.02\n## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n";
  const std::string fixed = tlvr::fortran_io::fmt("(F9.3,1X,5F11.3)", 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f) + "\n" +
                            tlvr::fortran_io::fmt("(F9.3,1X,2F11.3)", 10.1f, 6.0f, 7.0f) + "\n";
  const std::vector<double> seven = {1, 2, 3, 4, 0, 6, 7};
  const std::vector<Case> more = {
      {"no blank, free lines, ##END=", head + "10.00 1 2 3 4 0\n10.10 6 7\n##END=\n", 0, seven},
      {"blank, fixed lines, ## END=", blank_head + fixed + "## END=\n", 0, seven},
      {"blank, fixed lines, ##END=", blank_head + fixed + "##END=\n", 0, seven},
      {"no blank, fixed lines, ## END=, CR LF",
       "##TITLE= seven\r\n##FIRSTX= 10.0\r\n##DELTAX= 0.02\r\n##NPOINTS= 7\r\n##XYDATA= X++(Y..Y)\r\n10.00 1 2 3 4 "
       "0\r\n10.10 6 7\r\n## END=\r\n",
       0, seven},
      {"free lines of one and six intensities", head + "10.00 1\n10.02 2 3 4 0 6 7\n##END=\n", 0, seven},
      // Refused, naming the line.
      {"a line's x off the grid", head + "10.00 1 2 3 4 0\n10.200 6 7\n##END=\n", 7, {}},
      {"a record cut to its x", head + "10.00 1 2 3 4 0\n10.10\n##END=\n", 7, {}},
      {"the last record cut after its first intensity", head + "10.00 1 2 3 4 0\n10.10 6\n##END=\n", 8, {}},
      // A fixed record cut in its fourth intensity reads as four points:
      // the next record's x, 10.100, is not where the grid puts its first
      // point (10.08), within half a unit of its last digit.
      {"a fixed record cut short",
       blank_head + fixed.substr(0, fixed.find('\n') - 15) + fixed.substr(fixed.find('\n')) + "## END=\n", 7, {}},
      // A value dropped from one line and one added to the next, the count
      // kept: the second line does not start where the grid puts it.
      {"a value moved to the next line", head + "10.00 1 2 3 4\n10.10 0 6 7\n##END=\n", 7, {}},
      // A second scan after the END line, when no pattern reads on in the
      // file, is refused at its first line; so is a LINK file of blocks.
      {"a second scan after the end", head + "10.00 1 2 3 4 0\n10.10 6 7\n##END=\n##TITLE= two\n", 9, {}},
      {"a LINK file", "##TITLE= l\n##DATA TYPE= LINK\n##BLOCKS= 2\n" + head + "10.00 1 2 3 4 0\n10.10 6 7\n##END=\n",
       2, {}},
      // The factors apply: y 200 240 times 0.5, x 1000 1002 times 0.01.
      {"XFACTOR and YFACTOR", "##TITLE= f\n##XFACTOR= 0.01\n##YFACTOR= 0.5\n##FIRSTX= 10.0\n##DELTAX= 0.02\n"
                              "##NPOINTS= 3\n##XYDATA= X++(Y..Y)\n1000 200 240\n1004 270\n##END=\n",
       0, {100, 120, 135}},
      {"the file cut in the data", head + "10.00 1 2 3 4 0\n", 6, {}},
      {"the file cut before its end line", head + "10.00 1 2 3 4 0\n10.10 6 7\n", 7, {}},
      {"an unreadable intensity", head + "10.00 1 2 x 4 0\n10.10 6 7\n##END=\n", 6, {}},
      {"an intensity too many", head + "10.00 1 2 3 4 0\n10.10 6 7 8\n##END=\n", 7, {}},
      {"no point count", "##TITLE= t\n##DELTAX= 0.02\n##XYDATA= X++(Y..Y)\n10 1\n##END=\n", 3, {}},
      {"a cut FIRSTX", "##TITLE= t\n##FIRSTX=\n##DELTAX= 0.02\n##NPOINTS= 1\n", 2, {}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pp::Jcp_Scan scan;
    const pp::Jcp_Reading r = pp::Read_Jcp_Scan(lines_of(c.text), 1, scan);
    ASSERT_EQ(r.read, c.refused_line == 0) << r.problem;
    if (r.read) {
      load(c.text);
      expect_points_of(scan);
      if (!c.y.empty()) {
        EXPECT_EQ(scan.y, c.y);
      }
      continue;
    }
    EXPECT_EQ(r.line, c.refused_line) << r.problem;
    EXPECT_TRUE(scan_file_cases::names_line(r.problem, c.refused_line)) << r.problem;
    // The engine stops with the library's refusal, the file named, and the
    // pattern keeps its points.
    for (float& y : Pattern_Points.Y.slice(1)) y = -7.0f;
    const int npts = at1(Measured_Patterns, 1).NPTS;
    Recorded_Messages.screen.clear();
    EXPECT_THROW(load(c.text), Program_Stop);
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, " Program interrupted");
    EXPECT_TRUE(has_line(Recorded_Messages.screen, " => data file a.jcp, " + r.problem))
        << (Recorded_Messages.screen.empty() ? "" : Recorded_Messages.screen.back());
    // The first line of the stop says an end of the file as such.
    EXPECT_TRUE(has_line(Recorded_Messages.screen, r.file_ended ? " => Error reading a profile JCP-DATA file: end of file!"
                                                                : " => Error reading a profile JCP-DATA file:"))
        << (Recorded_Messages.screen.empty() ? "" : Recorded_Messages.screen.front());
    for (float y : Pattern_Points.Y.slice(1)) ASSERT_EQ(y, -7.0f);
    EXPECT_EQ(at1(Measured_Patterns, 1).NPTS, npts);
  }
}

// Every scan of the tables the plotting programs read alike: the engine
// holds the values the standard defines (in single precision) or stops at
// the line the library's reader names.
TEST_F(JcampScans, EveryScanOfTheTablesReadsAsInThePlottingPrograms) {
  Allocate_Data_Patterns(2, 4000);  // room for the scan of 3120 points
  Dimension_Limits.NPATT = 1;
  for (const jcamp_cases::Case& c : jcamp_cases::cases()) {
    SCOPED_TRACE(c.name);
    if (c.refused_line == 0) {
      load(c.text);
      ASSERT_EQ(at1(Measured_Patterns, 1).NPTS, static_cast<int>(c.y.size()));
      for (int i = 1; i <= static_cast<int>(c.y.size()); ++i) {
        EXPECT_EQ(Pattern_Points.TXV(i, 1), static_cast<float>(at1(c.x, i))) << "point " << i;
        EXPECT_EQ(Pattern_Points.Y(i, 1), static_cast<float>(at1(c.y, i))) << "point " << i;
      }
      continue;
    }
    Recorded_Messages.screen.clear();
    EXPECT_THROW(load(c.text), Program_Stop);
    bool named = false;
    for (const std::string& line : Recorded_Messages.screen)
      named = named || (line.find("a.jcp") != std::string::npos && scan_file_cases::names_line(line, c.refused_line));
    EXPECT_TRUE(named) << (Recorded_Messages.screen.empty() ? "" : Recorded_Messages.screen.back());
  }
}

// Two patterns in one file read on: the second scan begins after the END
// line of the first, its lines numbered from the file's first.
TEST_F(JcampScans, ASecondPatternReadsOnAfterTheEndLine) {
  Dimension_Limits.NPATT = 2;
  for (int n : {1, 2}) {
    at1(Data_Codes, n) = "a";
    at1(Data_Extensions, n) = ".jcp";
  }
  const std::string first = "##TITLE= one\n##FIRSTX= 10.0\n##DELTAX= 0.5\n##NPOINTS= 3\n##XYDATA= X++(Y..Y)\n"
                            "10.0 1 2 3\n##END=\n";
  const std::string second = "##TITLE= two\n##FIRSTX= 20.0\n##DELTAX= 0.1\n##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n"
                             "20.0 5 6\n## END=\n";
  load(first + second, 1);
  load(first + second, 2);
  pp::Jcp_Scan one, two;
  ASSERT_TRUE(pp::Read_Jcp_Scan(lines_of(first), 1, one).read);
  ASSERT_TRUE(pp::Read_Jcp_Scan(lines_of(second), 8, two).read);
  expect_points_of(one, 1);
  expect_points_of(two, 2);
  // A fault in the second scan names its line of the file.
  const std::string damaged = "##TITLE= two\n##FIRSTX= 20.0\n##DELTAX= 0.1\n##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n"
                              "20.5 5 6\n## END=\n";
  load(first + damaged, 1);
  Recorded_Messages.screen.clear();
  EXPECT_THROW(load(first + damaged, 2), Program_Stop);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "a.jcp, line 13 gives point 1 the x 20.5"))
      << (Recorded_Messages.screen.empty() ? "" : Recorded_Messages.screen.back());
}

}  // namespace
