// The global parameters and points of each pattern: the calculated grid and
// the point limit, the measured data with their variances, range echo and
// sample temperature, the conversion lines, and the anomalous-dispersion
// column.
#include <gtest/gtest.h>

#include <algorithm>  // find, count
#include <array>
#include <string>
#include <vector>

#include "setup_test_runs.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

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

// The listing gives both counts whole, apart from the words before them.
TEST(SetupGrid, MorePointsThanTheArraysHoldStopWithNothingStored) {
  struct Case {
    float thmax;
    std::string input, advised;  // a quarter more than the points input
  };
  for (const Case& c : {Case{70000.0f, "     70001 points were input", "87501"},
                        Case{999999.0f, "     1000000 points were input", "1250000"}}) {
    SCOPED_TRACE(c.input);
    Engine_Test_State state;
    Scratch_Directory dir;
    Dimension_Limits.MaxPOINT = 70000;
    Setup_Test_Run run(1, 1, 2);
    Dimension_Source = Dimension_Source_Type{"pradex.dim", {1, 2, 3, 4}};
    Pattern_Slot(1).Thmin = 0.0f;
    Pattern_Slot(1).Step = 1.0f;
    Pattern_Slot(1).Thmax = c.thmax;
    Pattern_Points.TXV(1, 1) = -7.0f;
    EXPECT_NE(Run_Until_Stop([] { Set_Pattern_Points(1); }), 0);
    EXPECT_FLOAT_EQ(Pattern_Points.TXV(1, 1), -7.0f);
    const std::vector<std::string> listing = trimmed_listing();
    EXPECT_TRUE(contains(listing, " => Program can handle only 70000 points"));
    EXPECT_TRUE(contains(listing, c.input));
    ASSERT_GE(Recorded_Messages.screen.size(), 3u);
    EXPECT_EQ(Recorded_Messages.screen.end()[-3], " => Too many data points NPTS>MaxPOINT!");
    EXPECT_TRUE(contains(listing, " => Write that line as:  MaxPOINT = " + c.advised + "  ! points of one pattern"));
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " Too many data points");
  }
}

// Without a dimension file the points of a calculated pattern are its
// grid, however many.
TEST(SetupGrid, AStandardMaxPointGrowsToTheGrid) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Dimension_Limits.MaxPOINT = 70000;
  Setup_Test_Run run(1, 1, 2);
  Dimension_Source = Dimension_Source_Type{};
  Pattern_Slot(1).Thmin = 10.0f;
  Pattern_Slot(1).Step = 0.5f;
  Pattern_Slot(1).Thmax = 75009.5f;  // 150000 points
  EXPECT_EQ(Run_Until_Stop([] { Set_Pattern_Points(1); }), 0);
  EXPECT_EQ(at1(Measured_Patterns, 1).NPTS, 150000);
  EXPECT_EQ(Dimension_Limits.MaxPOINT, 150000);
  EXPECT_FLOAT_EQ(Pattern_Points.TXV(150000, 1), 75009.5f);
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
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

// Prf 1 needs a constant step: data of x, y, sigma columns take Prf -3,
// which the listing says with the reason, as the rewritten control file
// shows: steps that differ, or x given point by point whose steps are equal
// (the reader takes no constant step without an INTER line declaring it).
TEST(SetupMeasuredData, PrfOneOfDataWithoutAConstantStepBecomesMinusThreeAndTheListingSaysWhy) {
  const std::string lead = " => Prf 1 of pattern 1: ";
  const std::string rest = ", so the profile file is written as Prf -3 and the control file is rewritten with Prf -3";
  struct Case {
    std::string name;
    std::string inter;             // the second heading line
    std::vector<std::string> points;
    std::string reason;            // empty: Prf 1 kept
  };
  const std::vector<std::string> equal = {"10.00 100 10", "10.05 100 10", "10.10 100 10"};
  const std::vector<Case> cases = {
      {"x given point by point, equal steps", "h", equal,
       "the data file (Ins 10) gives the x of each point without declaring a constant step, though its steps are "
       "equal (an XYDATA heading with an INTER line of code 2 declares it)"},
      {"steps that differ", "h", {"10.00 100 10", "10.05 100 10", "10.15 100 10"},
       "the x step of the data is not constant (from 0.05 to 0.1)"},
      {"a constant step the INTER line declares", "INTER 1 1 2 0.05", equal, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pattern_Slot(1).Ins = 10;
    Pattern_Slot(1).Prf = 1;
    at1(Data_Extensions, 1) = ".dat";
    std::vector<std::string> file = {"XYDATA", c.inter, "h", "h", "h", "h"};
    file.insert(file.end(), c.points.begin(), c.points.end());
    write_file("p1.dat", file);
    Set_Pattern_Points(1);
    const std::vector<std::string> listing = trimmed_listing();
    EXPECT_EQ(Pattern_Slot(1).Prf, c.reason.empty() ? 1 : -3);
    if (c.reason.empty())
      EXPECT_FALSE(std::any_of(listing.begin(), listing.end(), [&](const std::string& l) { return l.starts_with(lead); }));
    else
      EXPECT_TRUE(contains(listing, lead + c.reason + rest));
  }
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

// Numbers at the edge of their fields, negative or wide, stay apart in the
// listing: the background coefficients in E12.5 and the zero and its code in
// F10.4 that fill their fields.
TEST(SetupGlobalParameters, ListingKeepsNumbersThatFillTheirFieldsApart) {
  struct Case {
    std::array<float, 6> background;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{49.425f, -6.969f, 0.0f, 0.0f, 0.0f, 0.0f},
       " 0.49425E+02 -0.69690E+01 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00"},
      {{-1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f},
       "-0.10000E+01 -0.20000E+01 -0.30000E+01 -0.40000E+01 -0.50000E+01 -0.60000E+01"},
      {{1.0e30f, -1.0e-30f, 12345.678f, -0.5f, 1.0f, -99999.0f},
       " 0.10000E+31 -0.10000E-29 0.12346E+05 -0.50000E+00 0.10000E+01 -0.99999E+05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Global_Parameters.Global_Value(1, 1) = -1234.5625f;  // exact in binary
    Global_Parameters.Global_Code(1, 1) = -1001.0f;
    for (int k = 1; k <= 6; ++k) Global_Parameters.Global_Value(Background_Slot_Offset + k, 1) = c.background[k - 1];
    Echo_Global_Parameters(1);
    Echo_Pattern_Models(1);
    const std::vector<std::string> listing = trimmed_listing();
    EXPECT_TRUE(contains(listing, " => Zero-point: -1234.5625 -1001.0000"));
    EXPECT_TRUE(contains(listing, c.line));
  }
}

// The origin of the background polynomial in any unit: a time-of-flight
// origin of 10,000 microseconds or more, too wide for its F8.3, is written
// whole, never as asterisks.
TEST(SetupGlobalParameters, TheOriginOfThePolynomialIsWrittenWholeInEveryUnit) {
  struct Case {
    int uni;
    float origin;
    std::string line;
  };
  const std::string head = " => Origin of polynomial at 2theta/TOF/E(KeV): ";
  const std::vector<Case> cases = {
      {0, 40.0f, head + "  40.000"},   {2, 12.5f, head + "  12.500"},  {1, 9999.5f, head + "9999.500"},
      {1, 20000.0f, head + "   20000"}, {1, 123456.5f, head + " 123456.5"}, {1, -12345.25f, head + " -12345.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pattern_Slot(1).Uni = c.uni;
    Pattern_Slot(1).Nba = 0;
    Pattern_Slot(1).Bkpos = c.origin;
    Echo_Pattern_Models(1);
    const std::vector<std::string> listing = trimmed_listing();
    EXPECT_TRUE(contains(listing, c.line)) << [&] {
      std::string all;
      for (const std::string& l : listing) all += l + "\n";
      return all;
    }();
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

// An X-ray wavelength off the tabulated line of its column takes that line's
// f' and f'' for every element the pattern does not give itself: the
// listing names them and says how to give the wavelength's own; a wavelength
// on its line, elements all given, electrons and neutrons say nothing.
TEST(SetupGlobalParameters, ElementsThatTakeTheTermsOfAnotherLineAreNamed) {
  struct Case {
    int job;
    float lambda;
    int given;  // the pattern's own scattering factors, first among the species
    std::string first;  // "" when nothing is said
  };
  const std::string head = " => Anomalous dispersion of pattern  1: f' and f'' of ";
  const std::vector<Case> cases = {
      {0, 0.413128f, 0,
       head + "La, B are those of the Ag Ka1 line of the internal table (0.55942 A), not of the pattern's wavelength "
              "0.41313 A"},
      {2, 1.78897f, 1,
       head + "B are those of the Cu Ka1 line of the internal table (1.54059 A), not of the pattern's wavelength "
              "1.78897 A"},
      {0, 0.413128f, 2, ""},
      {0, 1.54056f, 0, ""},
      {0, 0.70930f, 0, ""},
      {4, 0.0251f, 0, ""},
      {1, 0.413f, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lambda) + ", " + std::to_string(c.given) + " given");
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1, c.job);
    Pattern_Slot(1).Lambda[0] = c.lambda;
    Pattern_Slot(1).Nsc = c.given;
    N_Species(1) = 2;
    Species_Symbol(1, 1) = "la";
    Species_Symbol(2, 1) = "b";
    Set_Anomalous_Dispersion_Columns();
    Write_Anomalous_Dispersion_Notes();
    const std::vector<std::string> listing = trimmed_listing();
    const bool said = contains(listing, " => For the terms of this wavelength give each element as an additional "
                                        "scattering factor of type 2:");
    EXPECT_EQ(said, !c.first.empty());
    if (c.first.empty()) continue;
    EXPECT_TRUE(contains(listing, c.first));
    EXPECT_TRUE(contains(listing, "    its symbol, f', f'' and 2 (\"La  -0.510  2.340  2\"), one line per element, "
                                  "their count in Nsc"));
  }
}

}  // namespace
