// The global parameters and points of each pattern: the calculated grid and
// the point limit, the measured data with their variances, range echo and
// sample temperature, the conversion lines, and the anomalous-dispersion
// column.
#include <gtest/gtest.h>

#include <algorithm>  // find, count
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

std::vector<std::string> trimmed_listing() {
  fio::close_unit(7);
  fio::close_unit(8);
  std::vector<std::string> lines = file_lines("x.out");
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(SetupGrid, CalculatedPatternsGetTheirPoints) {
  struct Case {
    float first, step, last;
    int npts;
  };
  for (const Case& c : std::vector<Case>{{10.0f, 0.05f, 20.0f, 201}, {10.0f, 0.0f, 20.0f, 0}, {10.0f, -0.05f, 20.0f, 0},
                                         {20.0f, 0.05f, 10.0f, 0}, {5.0f, 1.0f, 5.0f, 1}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1, 2);
    Pattern_Slot(1).Thmin = c.first;
    Pattern_Slot(1).Step = c.step;
    Pattern_Slot(1).Thmax = c.last;
    Set_Pattern_Points(1);
    EXPECT_EQ(at1(Measured_Patterns, 1).NPTS, c.npts) << c.step;
    EXPECT_EQ(at1(Measured_Patterns, 1).Constant_Step, 1);
    if (c.npts > 0) {
      EXPECT_FLOAT_EQ(Pattern_Points.TXV(1, 1), c.first);
      EXPECT_NEAR(Pattern_Points.TXV(c.npts, 1), c.last, 1.0e-4f);
    }
    EXPECT_TRUE(Recorded_Messages.boxes.empty());
  }
}

TEST(SetupGrid, MorePointsThanTheArraysHoldStopWithNothingStored) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Dimension_Limits.MaxPOINT = 70000;
  Setup_Test_Run run(1, 1, 2);
  Pattern_Slot(1).Thmin = 0.0f;
  Pattern_Slot(1).Step = 1.0f;
  Pattern_Slot(1).Thmax = 70000.0f;  // 70001 points
  Pattern_Points.TXV(1, 1) = -7.0f;
  EXPECT_NE(Run_Until_Stop([] { Set_Pattern_Points(1); }), 0);
  EXPECT_FLOAT_EQ(Pattern_Points.TXV(1, 1), -7.0f);
  const std::vector<std::string> listing = trimmed_listing();
  EXPECT_TRUE(contains(listing, " => Program can handle only70000 points"));
  EXPECT_TRUE(contains(listing, "     70001 points were input"));
  ASSERT_FALSE(Recorded_Messages.screen.empty());
  EXPECT_EQ(Recorded_Messages.screen.back(), " => Too many data points NPTS>MaxPOINT!");
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Too many data points");
}

TEST(SetupMeasuredData, LoadedWithVariancesRangeAndReduction) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Pattern_Slot(1).Iwg = 2;
  Pattern_Slot(1).Ste = 2;
  Set_Pattern_Points(1);
  const int npts = at1(Measured_Patterns, 1).NPTS;
  EXPECT_EQ(npts, 100);
  for (int i = 1; i <= npts; ++i) EXPECT_FLOAT_EQ(Pattern_Points.VAR(i, 1), 1.0f);
  EXPECT_EQ(Pattern_Slot(1).Prf, 1);  // equal steps keep the profile-file format
  EXPECT_EQ(Recorded_Messages.screen.front(), " => Reading intensity file of pattern  1  p1");
  const std::vector<std::string> listing = trimmed_listing();
  EXPECT_TRUE(contains(listing, " => The number of data points has been reduced by a factor of  2"));
  EXPECT_TRUE(contains(listing, " ==> Angular range, step and number of points:"));
  // The range of the thinned points, as the reader leaves it.
  const Pattern_Flags_Type& p = Pattern_Slot(1);
  EXPECT_FLOAT_EQ(p.Step, 0.1f);
  EXPECT_TRUE(contains(listing, fio::fmt("(a,f14.6,a,f14.6,a)", "     2Thmin: ", 10.0f, "  2Thmax: ", p.Thmax,
                                         "  Step:       0.100000  No. of points:    100")));
  const std::vector<std::string> summary = file_lines("x.sum");
  EXPECT_TRUE(contains(summary, " ==> Angular range, step and number of points:"));
}

TEST(SetupMeasuredData, SampleTemperatureFromTheSeriesFile) {
  struct Case {
    std::vector<std::string> file;
    std::string line;
    float temperature;
  };
  // A temperature that cannot be read is said with the reason, in the
  // listing, by the messages and to the front end.
  const std::string unable = " => Unable to read the temperature of pattern   1:  temps.txt";
  const std::string no_entry = unable + " (no line that names p1.dat gives a number after TSAMP)";
  const std::vector<Case> cases = {
      {{"p1.dat without the keyword 300.0", "other.dat TSAMP 10.0", "run: p1.dat TSAMP 293.5 K"},
       " => The temperature of pattern   1 is   293.50", 293.5f},
      {{"p1.dat TSAMP warm"}, no_entry, 0.0f},
      {{"nothing here"}, no_entry, 0.0f},
      {{}, unable + " (the file cannot be opened)", 0.0f},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    at1(Data_Extensions, 1) = ".dat";
    Use_Temperature_File = true;
    Temperature_File_Name = "temps.txt";
    if (!c.file.empty()) write_file("temps.txt", c.file);
    Set_Pattern_Points(1);
    EXPECT_FLOAT_EQ(at1(Measured_Patterns, 1).Tsamp, c.temperature) << c.line;
    EXPECT_FALSE(fio::is_unit_open(53));
    const std::vector<std::string> listing = trimmed_listing();
    EXPECT_TRUE(contains(listing, " => Trying to read temperature in the external file: temps.txt")) << c.line;
    EXPECT_TRUE(contains(listing, c.line)) << c.line;
    const bool read = c.temperature != 0.0f;
    EXPECT_EQ(contains(Recorded_Messages.screen, c.line), !read) << c.line;
    EXPECT_EQ(Temperature_File_Failure, read ? std::string() : c.line);
  }
}

TEST(SetupGlobalParameters, BannerZeroPointAndRefinedWavelength) {
  struct Case {
    int uni;
    float value, code;
    bool refined;
  };
  for (const Case& c : std::vector<Case>{{0, 1.54f, 91.0f, true}, {0, 0.005f, 91.0f, false}, {0, 1.54f, 0.0f, false},
                                         {1, 1.54f, 91.0f, false}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pattern_Slot(1).Uni = c.uni;
    Global_Parameters.Global_Value(9, 1) = c.value;
    Global_Parameters.Global_Code(9, 1) = c.code;
    Global_Parameters.Global_Value(1, 1) = -0.05f;
    Echo_Global_Parameters(1);
    EXPECT_EQ(Pattern_Slot(1).Lambda[1] == c.value, c.refined);
    const std::vector<std::string> listing = trimmed_listing();
    EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.begin() + 6),
              (std::vector<std::string>{"", " =>--------------------------->", " =>------->  PATTERN number:  1",
                                        " =>--------------------------->", " => Global parameters and codes ==>",
                                        " => Zero-point:    -0.0500    0.0000"}));
    EXPECT_EQ(contains(listing, " => Refined Wavelength:  1.540000   91.00"), c.refined);
  }
}

TEST(SetupGlobalParameters, ConversionLinesOfTimeOfFlight) {
  struct Case {
    int uni, npr;
    int lines;  // listing lines after the conversion's first line, up to the end
  };
  for (const Case& c : std::vector<Case>{{1, 9, 3}, {1, 10, 9}, {2, 10, 3}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pattern_Slot(1).Uni = c.uni;
    Pattern_Slot(1).Npr = c.npr;
    Pattern_Slot(1).Nba = 6;  // no background lines
    Global_Parameters.Global_Value(2, 1) = 7000.0f;
    Echo_Pattern_Models(1);
    const std::vector<std::string> listing = trimmed_listing();
    ASSERT_EQ(static_cast<int>(listing.size()), c.lines) << c.npr;
    EXPECT_EQ(listing.front(), c.uni == 1 ? " => D-spacing to T.O.F. coefficient dtt1 and code:   7000.000     0.000"
                                          : " =>    s=1/d to Energy(Kev) coefficient dtt1 and code:   7000.000     0.000");
    if (c.lines == 9) {
      EXPECT_EQ(listing.back(), "");
    }
  }
}

TEST(SetupGlobalParameters, AnomalousDispersionColumnByWavelength) {
  struct Case {
    int job;
    float lambda;
    int column;
  };
  for (const Case& c : std::vector<Case>{{0, 2.5f, 1}, {0, 1.9f, 2}, {0, 1.5406f, 3}, {2, 1.44f, 4}, {-4, 0.5f, 5},
                                         {1, 1.5406f, 0}, {-3, 1.5406f, 0}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1, c.job);
    Pattern_Slot(1).Lambda[0] = c.lambda;
    at1(Anomalous_Column, 2) = 4;  // a slot beyond the run's patterns
    Set_Anomalous_Dispersion_Columns();
    EXPECT_EQ(at1(Anomalous_Column, 1), c.column) << c.lambda;
    EXPECT_EQ(at1(Anomalous_Column, 2), 0);
  }
}

}  // namespace
