// Loading the instrument layouts of Ins 1 to 8 and 11: small files of our own
// with hand-computed points, variances and Cnorm, the DATT record of each
// layout, the variations each layout's edge cases name, and damaged files,
// which stop the program with the file and the line and leave the pattern
// as it was.
#include <gtest/gtest.h>

#include <algorithm>  // max
#include <cmath>      // abs
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data_fixture_files.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

const std::string error_box = " Error on Intensity file, check your instr parameter!";

// A point with its expected values; iww 0 leaves IWW unchecked.
struct Point {
  // Counts from 1, like the columns it indexes.
  int i;
  float x, y, var;
  int iww = 0;
};

class InstrumentLayouts : public ::testing::Test {
 protected:
  // The longest run loaded under this limit has 1235 points. Tests that need a tighter limit or a
  // second pattern call allocate again before they load.
  InstrumentLayouts() { allocate(2000); }
  static void allocate(int max_point, int npatt = 1) { Allocate_Data_Patterns(npatt, max_point); }
  // Loads pattern 1 from the lines with the layout of `ins`.
  void load(int ins, const std::vector<std::string>& lines) {
    // An earlier stop may have left unit 4 open. Without these two lines the loader could read on
    // in the old file instead of opening the a.dat written below.
    fio::close_unit(4);
    Data_Reader_State.Keep_Open = false;
    Pattern_Slot(1).Ins = ins;
    write_file("a.dat", lines);
    Load_Powder_Pattern_Data(1);
  }
  // Loads and expects the stop with the box text; the screen line before it
  // names the location.
  void expect_stop(int ins, const std::vector<std::string>& lines, const std::string& box,
                   const std::string& location) {
    // -7.0 marks the whole column, so a single intensity stored before the stop would show.
    for (float& y : Pattern_Points.Y.slice(1)) y = -7.0f;
    // Copies, not references: measured() and Pattern_Slot return the live globals, and a reference
    // would compare the values after the load with themselves.
    const Measured_Pattern_Type before = measured();
    const Pattern_Flags_Type flags = Pattern_Slot(1);
    EXPECT_THROW(load(ins, lines), Program_Stop);
    // A failed ASSERT returns from this helper and keeps back() from being called on an empty
    // vector; the calling test goes on.
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, box);
    ASSERT_FALSE(Recorded_Messages.screen.empty());
    // Looks at the last screen line only, and a part of it is enough, whereas the box text above
    // must match in full.
    EXPECT_NE(Recorded_Messages.screen.back().find(location), std::string::npos) << Recorded_Messages.screen.back();
    // Nothing of the damaged file reaches the pattern.
    for (float y : Pattern_Points.Y.slice(1)) ASSERT_EQ(y, -7.0f);
    EXPECT_EQ(measured().NPTS, before.NPTS);
    EXPECT_EQ(measured().Tsamp, before.Tsamp);
    // Picked fields rather than the whole struct, since load itself sets Ins after the copy was
    // taken.
    EXPECT_EQ(Pattern_Slot(1).Thmin, flags.Thmin);
    EXPECT_EQ(Pattern_Slot(1).Step, flags.Step);
  }
  static const Measured_Pattern_Type& measured() { return at1(Measured_Patterns, 1); }
  // The tolerance for intensity and variance is relative above 1 and absolute below it: 2000.0 may
  // be off by 0.2, while 0.005 may be off by 0.0001.
  static void expect_points(const std::vector<Point>& points) {
    const Pattern_Points_Type& Q = Pattern_Points;
    for (const Point& p : points) {
      SCOPED_TRACE("point " + std::to_string(p.i));
      EXPECT_NEAR(Q.TXV(p.i, 1), p.x, 1.0e-4f);
      EXPECT_NEAR(Q.Y(p.i, 1), p.y, 1.0e-4f * std::max(1.0f, std::abs(p.y)));
      EXPECT_NEAR(Q.VAR(p.i, 1), p.var, 1.0e-4f * std::max(1.0f, std::abs(p.var)));
      if (p.iww != 0) {
        EXPECT_EQ(Q.IWW(p.i, 1), p.iww);
      }
    }
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(InstrumentLayouts, HandComputedPatterns) {
  struct Case {
    std::string file;
    int ins;
    int npts;
    float thmin, step, thmax, cnorm;
    // Chosen points, not the whole pattern: mostly the two ends and those where a rule of the
    // layout changes the value read.
    std::vector<Point> points;
    int constant_step = 1;
    float tsamp = 0.0f;
  };
  // Where counter numbers are given, the variance is intensity * Cnorm / counters. Point 2 of
  // old_kx7.dat has 200 * 1 / 2 = 100, and point 5 of kv5.dat has 50 * 2 / 4 = 25. For variable
  // times the count is first brought to the mean time: point 3 of variable_time.dat is 40 / 2 *
  // 4/3 = 26.667.
  const std::vector<Case> cases = {
      // Blank and negative counter numbers count as 1, an intensity of 0 or
      // below becomes 1.0, "123" in f6.0 is 123.
      {"old_kx7.dat", 1, 15, 10.0f, 0.1f, 11.4f, 1.0f,
       {{1, 10.0f, 100.0f, 100.0f, 1},
        {2, 10.1f, 200.0f, 100.0f, 2},
        {3, 10.2f, 50.0f, 50.0f, 1},
        {4, 10.3f, 30.0f, 30.0f, 1},
        {5, 10.4f, 1.0f, 0.25f, 4},
        {6, 10.5f, 123.0f, 123.0f, 1},
        {8, 10.7f, 1.0f, 1.0f, 1},
        {15, 11.4f, 15.0f, 7.5f, 2}}},
      // The first and last cells repeat their neighbours; the intensity of
      // cell 21 stands in the f7.3 field without a decimal point.
      {"multidetector.dat", 2, 400, 10.0f, 0.2f, 89.8f, 1.0f,
       {{1, 10.0f, 2.0f, 2.0f},
        {2, 10.2f, 2.0f, 2.0f},
        {11, 12.0f, 11.0f, 11.0f},
        {21, 14.0f, 21.0f, 21.0f},
        {399, 89.6f, 399.0f, 399.0f},
        {400, 89.8f, 399.0f, 399.0f}},
       1, 4711.0f},
      // 13 points on two lines, the second holding three; "1500" in f8.3 is
      // 1.5 (p4); counters of 0 and -2 count as 1.
      {"kw3.dat", 3, 13, 10.0f, 0.05f, 10.6f, 1.0f,
       {{1, 10.0f, 100.0f, 100.0f, 1},
        {2, 10.05f, 200.0f, 200.0f, 1},
        {3, 10.1f, 300.0f, 300.0f, 1},
        {4, 10.15f, 400.0f, 200.0f, 2},
        {5, 10.2f, 1.0f, 1.0f, 1},
        {6, 10.25f, 1234.0f, 1234.0f, 1},
        {13, 10.6f, 13.0f, 13.0f / 3.0f, 3}},
       1, 295.25f},
      // Two blocks for 20 points; "123" in f8.1 is 12.3; the zero
      // intensities of points 5 and 6 take point 4's; a deviation of 0 is 1.
      {"synchrotron_scan.dat", 4, 20, 10.0f, 0.1f, 11.9f, 0.1706197f,
       {{1, 10.0f, 100.0f, 151.29f},
        {3, 10.2f, 300.0f, 1.0f},
        {5, 10.4f, 400.0f, 100.0f},
        {6, 10.5f, 400.0f, 100.0f},
        {20, 11.9f, 2000.0f, 25.0f}}},
      // AUG86: monitor before detector; the second scan leaves out its first
      // point and builds x with its own step; 0.005 becomes 1.0.
      {"synchrotron_aug86.dat", -4, 5, 10.0f, 0.2f, 10.6f, 0.7058058f,
       {{1, 10.0f, 100.024627f, 100.049260f},
        {2, 10.1f, 200.098532f, 200.197113f},
        {3, 10.2f, 1.0f, 0.005f},
        {4, 10.6f, 199.098532f, 100.098556f},
        {5, 10.8f, 98.012312f, 100.024625f}}},
      // No deviations: Cnorm = M1/M2 = 2, a zero intensity's variance is 1.0;
      // Thmax as read, over two lines.
      {"hb4.dat", 5, 5, 10.0f, 0.5f, 12.0f, 2.0f,
       {{1, 10.0f, 100.0f, 200.0f}, {3, 11.0f, 0.0f, 1.0f}, {5, 12.0f, 500.0f, 1000.0f}},
       1, 295.5f},
      // Fields without a decimal point: hundredths of x, tenths of intensity
      // and deviation; variance half the square; unequal steps stay.
      {"deviations.dat", 7, 6, 10.0f, 0.05f, 10.4f, 83.3726f,
       {{1, 10.0f, 50.0f, 2.0f},
        {2, 10.05f, 100.0f, 8.0f},
        {3, 10.15f, 0.0f, 0.5f},
        {6, 10.4f, 10.0f, 0.5f}},
       0, 295.5f},
      // Times 1, 1, 2: the mean time 4/3 brings 10, 10, 40 to 13.333,
      // 13.333, 26.667.
      {"variable_time.dat", 11, 3, 10.0f, 1.0f, 12.0f, 1.0f,
       {{1, 10.0f, 13.33333f, 13.33333f}, {2, 11.0f, 13.33333f, 13.33333f}, {3, 12.0f, 26.66667f, 26.66667f}},
       1, 12.5f},
      // Thmax 6.9 gives 20 points; deviations 2 and intensities 4.
      {"dmc_hrpt.dat", 8, 20, 5.0f, 0.1f, 6.9f, 1.0f,
       {{1, 5.0f, 4.0f, 4.0f}, {20, 6.9f, 4.0f, 4.0f}},
       1, 1.5f},
      // Five data lines and a terminator: 40 points; Cnorm = 2000/1000 = 2,
      // a zero intensity becomes 1, counters of 0 and -2 count as 1.
      {"kv5.dat", 6, 40, 10.0f, 0.05f, 11.95f, 2.0f,
       {{1, 10.0f, 10.0f, 20.0f, 1},
        {2, 10.05f, 20.0f, 40.0f, 1},
        {3, 10.1f, 30.0f, 60.0f, 1},
        {4, 10.15f, 1.0f, 2.0f, 1},
        {5, 10.2f, 50.0f, 25.0f, 4},
        {40, 11.95f, 400.0f, 800.0f, 1}},
       1, 4.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this a temperature read from the file before could pass for one of this file. Files
    // that give none are expected to show 0.0, the value left by this line.
    at1(Measured_Patterns, 1) = {};
    load(c.ins, fixture(c.file));
    EXPECT_EQ(measured().NPTS, c.npts);
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, c.thmin);
    EXPECT_NEAR(Pattern_Slot(1).Step, c.step, 1.0e-6f);
    EXPECT_NEAR(Pattern_Slot(1).Thmax, c.thmax, 1.0e-4f);
    // Relative to the expected value, because Cnorm runs from about 0.17 to 83.4 in this table.
    EXPECT_NEAR(measured().Cnorm, c.cnorm, 1.0e-5f * c.cnorm);
    EXPECT_EQ(measured().Constant_Step, c.constant_step);
    EXPECT_FLOAT_EQ(measured().Tsamp, c.tsamp);
    expect_points(c.points);
    EXPECT_FALSE(fio::is_unit_open(4));
  }
}

TEST_F(InstrumentLayouts, ListingAndSummaryLines) {
  struct Case {
    std::string file;
    int ins;
    // An empty last entry is a blank line that closes the block, so it belongs to the comparison.
    std::vector<std::string> listing;  // after " => Reading Intensity data  =>>" and its blank line
    std::vector<std::string> summary;
  };
  // Neighbouring literals without a comma form one line. The blanks added with std::string are
  // part of the expected text, since the title fields are printed at full width with their
  // trailing blanks.
  const std::vector<Case> cases = {
      {"kw3.dat", 3,
       {"  -> Parameters from *.dat file:", "     Nset:    1",
        "KW3 powder run     12-MAR-90  Title of line two" + std::string(55, ' '), "       2    5123",
        "      100000.      25.   10.000    1.500    2.500    3.500    4.500    5.500    0.050    6.500    7.500  "
        "295.250",
        "  13  Second title", " -> Numor & Tsample:   5123295.2500", " => Number of data lines:     2", ""},
       {" => Numor & Tsample:   5123  295.25"}},
      {"multidetector.dat", 2,
       {"  -> Parameters from *.dat file:", "", "=> Date of experiment: 05-JUN-85 10:42" + std::string(65, ' '),
        " => Numor:    4711 Title of experiment: Multidetector test pattern", "           first text line",
        "           second text line" + std::string(64, ' ') + "IO:     7"},
       {" -> Numor & Tsample:   4711 4711.00"}},
      {"hb4.dat", 5,
       {" -> Heading of input data:", "", "   -> HB4 test title", "   -> second line", "   -> third line",
        "   -> 5  295.5  300.0  0  2.0E6  1.0E6", "   -> NPTS:     5 Temperature (Sample & Regul):   295.50  300.00",
        "   -> THMIN,STEP,THMAX,MONITs:     10.00000     0.50000    12.00000   2000000.0   1000000.0",
        "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ", ""},
       {}},
      {"variable_time.dat", 11,
       {" -> Heading of input data:", "", "   -> Variable time scan TSAMP 12.5", "   -> heading 2", "   -> heading 3",
        "   -> heading 4", "   -> THMIN,STEP,THMAX, NPTS:    10.0000    1.0000   12.0000       3",
        " => Variable time data collection, Normalizing Time:     1.3333"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Both files are replaced for each case, so the lines of the layout before are gone, and both
    // must be closed before file_lines reads them.
    ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
    ASSERT_EQ(fio::open_unit(8, "x.sum", fio::Open_Mode::write, fio::File_Status::replace), 0);
    load(c.ins, fixture(c.file));
    fio::close_unit(7);
    fio::close_unit(8);
    // These three lines come before the layout's own. The whole file is compared, so a surplus
    // line fails as much as a lacking one.
    std::vector<std::string> expected = {"", " => Reading Intensity data  =>>", ""};
    expected.insert(expected.end(), c.listing.begin(), c.listing.end());
    EXPECT_EQ(file_lines("x.out"), expected);
    EXPECT_EQ(file_lines("x.sum"), c.summary);
  }
}

TEST_F(InstrumentLayouts, TheDattRecordOfEachLayout) {
  struct Case {
    std::string file;
    int ins;
    // An empty list means that the layout writes no record although Rpa is 1.
    std::vector<std::string> rpa;  // with Rpa 1
  };
  // The record of a layout that reads no run number, bank or temperature: it shows the presets 77,
  // 5 and 3.00 from the loop below. The other rows differ where the file supplies its own values,
  // as kw3.dat does for all three.
  const std::string plain = "DATT       77   5        3.00";
  const std::vector<Case> cases = {
      {"old_kx7.dat", 1, {plain}},
      {"multidetector.dat", 2, {"DATT     4711   1     4711.00"}},
      {"kw3.dat", 3,
       {"DATT     5123   1      295.25   6.500   7.500   1.500   2.500   3.500   4.500   5.500 Second title"}},
      {"synchrotron_scan.dat", 4, {plain}},
      {"synchrotron_aug86.dat", -4, {plain}},
      {"hb4.dat", 5, {"DATT       77   5      295.50"}},
      {"kv5.dat", 6, {"DATT       77   5        4.20"}},
      {"deviations.dat", 7, {"DATT       77   5      295.50"}},
      {"dmc_hrpt.dat", 8, {"DATT       77   5        1.50"}},
      {"variable_time.dat", 11, {}},
  };
  Control_Code = "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (int rpa : {0, 1}) {
      // A record file left from the pass before would hide whether this one wrote anything; with
      // Rpa 0 no line is expected.
      std::filesystem::remove("x.rpa");
      Run_Flags.Rpa = rpa;
      at1(Measured_Patterns, 1) = {};
      at1(Measured_Patterns, 1).Numor = 77;
      at1(Measured_Patterns, 1).Tsamp = 3.0f;
      Data_Reader_State.Bank_Number = 5;
      load(c.ins, fixture(c.file));
      fio::close_unit(2);
      EXPECT_EQ(file_lines("x.rpa"), rpa == 0 ? std::vector<std::string>{} : c.rpa);
    }
  }
  // This sees the last row of the table, so variable_time.dat has to stay the last one.
  EXPECT_EQ(Data_Reader_State.Bank_Number, 5);  // the variable-time file leaves it
}

TEST_F(InstrumentLayouts, KW3ReadsEveryPointFromTheFile) {
  // 1234 points need 124 lines, the last holding four pairs; 1235 points
  // need 124 lines as well.
  for (int npts : {1234, 1235}) {
    SCOPED_TRACE(npts);
    std::vector<std::string> lines = fixture("kw3.dat");
    // Keeps the four heading lines; the line with the number of points, the points and the bank
    // line are built anew below.
    lines.resize(4);
    lines.push_back(fio::fmt("(i4,a)", npts, " Long run"));
    std::string row;
    for (int i = 1; i <= npts; ++i) {
      // One pair takes ten columns. The counters run 2, 3, 1, so that a variance computed without
      // them would show: point 1234 has counter 1 + 1234 % 3 = 2 and the variance 617.
      row += fio::fmt("(i2,f8.0)", 1 + i % 3, static_cast<float>(i));
      if (i % 10 == 0 || i == npts) lines.push_back(row), row.clear();
    }
    lines.push_back("         7");
    load(3, lines);
    EXPECT_EQ(measured().NPTS, npts);
    EXPECT_EQ(Data_Reader_State.Bank_Number, 7);
    // 1230 ends the last full line and 1231 starts the partly filled one; the third is the end of
    // the run.
    for (int i : {1230, 1231, npts}) {
      EXPECT_FLOAT_EQ(Pattern_Points.Y(i, 1), static_cast<float>(i)) << i;
      EXPECT_FLOAT_EQ(Pattern_Points.VAR(i, 1), static_cast<float>(i) / static_cast<float>(1 + i % 3)) << i;
    }
    // One line fewer is a damaged file: the bank line, read in place of the
    // last line of points, ends before its points do.
    lines.erase(lines.end() - 2);
    expect_stop(3, lines, error_box,
                "line 129, a line of counter numbers and intensities: the line ends before the values of its points do");
  }
}

TEST_F(InstrumentLayouts, LayoutVariations) {
  struct Case {
    std::string name;
    std::string file;
    int ins;
    // Edits the test's own list of lines, so the rows do not affect each other.
    std::function<void(std::vector<std::string>&)> change;
    // Captures nothing and reads the global state, so it holds only straight after the load of its
    // own row.
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"Ins 4: a zero intensity at point 1 becomes 1.0",
       "synchrotron_scan.dat", 4, [](auto& l) { l[3].replace(0, 8, "      0."); },
       [] { EXPECT_FLOAT_EQ(Pattern_Points.Y(1, 1), 1.0f); }},
      {"Ins -4: OCT85 reads the same counts as AUG86 (detector first)",
       "synchrotron_oct85.dat", -4, [](auto&) {},
       [] {
         EXPECT_NEAR(Pattern_Points.Y(4, 1), 199.098532f, 1.0e-3f);
         EXPECT_NEAR(at1(Measured_Patterns, 1).Cnorm, 0.7058058f, 1.0e-5f);
       }},
      {"Ins 5: M2 = 1.0 gives Cnorm 1", "hb4.dat", 5, [](auto& l) { l[3] = "5 295.5 300.0 0 2.0E6 1.0"; },
       [] {
         // The heading gives M1 = 2.0E6, so a plain quotient would be 2.0E6; M2 = 1.0 is taken as
         // no scaling, and the variance of point 2 stays at its intensity 200.
         EXPECT_FLOAT_EQ(at1(Measured_Patterns, 1).Cnorm, 1.0f);
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(2, 1), 200.0f);
       }},
      {"Ins 5: deviations read, a deviation of 0 is 1 and a zero intensity 1.0E-4", "hb4.dat", 5,
       [](auto& l) {
         // The fourth value, changed from 0 to 1, announces deviations after the intensities.
         l[3] = "5 295.5 300.0 1 2.0E6 1.0E6";
         // Squared, these give the variances 100, 1 (for the deviation 0), 4, 400 and 100. Cnorm
         // is the mean of variance over intensity, and the replaced zero intensity outweighs the
         // rest: 4 / 1.0E-4 = 40000 of a sum of 40002.205.
         l.push_back(" 10 0 2 20 10");
       },
       [] {
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(1, 1), 100.0f);
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(2, 1), 1.0f);
         EXPECT_FLOAT_EQ(Pattern_Points.Y(3, 1), 1.0e-4f);
         // (1 + 1/200 + 4/1.0E-4 + 1 + 100/500) / 5
         EXPECT_NEAR(at1(Measured_Patterns, 1).Cnorm, 8000.441f, 0.01f);
       }},
      {"Ins 8: no deviations, the variances are the intensities", "dmc_hrpt.dat", 8,
       [](auto& l) {
         // Keeps the three lines before the data and the two lines of ten intensities, and cuts
         // off the deviations.
         l.resize(5);
         // Columns 73 to 80 are the tenth field of the second intensity line, which is point 20.
         // The 9.0 is needed to tell the sources apart, since the fixture's intensity 4 and
         // deviation 2 both lead to the variance 4.
         l[4].replace(72, 8, "     9.0");
       },
       [] {
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(20, 1), 9.0f);
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(1, 1), 4.0f);
       }},
      {"Ins 8: deviations that end early", "dmc_hrpt.dat", 8,
       [](auto& l) {
         // One line of deviations stays, enough for points 1 to 10. Points without a deviation
         // fall back on their intensity, so point 20 gets 9.0.
         l.resize(6);
         l[4].replace(72, 8, "     9.0");
       },
       [] {
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(10, 1), 4.0f);
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(20, 1), 9.0f);
       }},
      {"Ins 6: M2 = 0 gives Cnorm 1", "kv5.dat", 6, [](auto& l) { l[3] = "  2000.0     0.0"; },
       [] {
         // A quotient with M2 = 0 has no value, so the variances are left unscaled: 10 for the
         // intensity 10 with one counter.
         EXPECT_FLOAT_EQ(at1(Measured_Patterns, 1).Cnorm, 1.0f);
         EXPECT_FLOAT_EQ(Pattern_Points.VAR(1, 1), 10.0f);
       }},
      {"Ins 11: TSAMP without a number is 0 and the reading goes on", "variable_time.dat", 11,
       [](auto& l) { l[0] = "Scan TSAMP warm"; },
       [] {
         EXPECT_FLOAT_EQ(at1(Measured_Patterns, 1).Tsamp, 0.0f);
         EXPECT_EQ(at1(Measured_Patterns, 1).NPTS, 3);
       }},
      {"Ins -11 reads like 11", "variable_time.dat", -11, [](auto&) {},
       [] { EXPECT_NEAR(Pattern_Points.Y(3, 1), 26.66667f, 1.0e-4f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = fixture(c.file);
    c.change(lines);
    load(c.ins, lines);
    c.check();
  }
}

TEST_F(InstrumentLayouts, DamagedFilesStopWithTheirLine) {
  struct Case {
    std::string name;
    std::string file;
    int ins;
    std::function<void(std::vector<std::string>&)> change;
    std::string location;
    // Stands last so that a row can leave it out; the zero counting time is the one row with
    // another box text.
    std::string box = error_box;
  };
  const std::string zero_time = " Zero time in *.DAT";
  const std::vector<Case> cases = {
      {"Ins 1: a letter among the pairs", "old_kx7.dat", 1, [](auto& l) { l[2][20] = 'x'; },
       "a.dat, line 3, a line of counter numbers and intensities: Bad real number for item 6"},
      {"Ins 1: fewer pairs than points", "old_kx7.dat", 1, [](auto& l) { l.pop_back(); },
       "a data line: the file ends after line 3"},
      {"Ins 1: a step of 0", "old_kx7.dat", 1, [](auto& l) { l[0] = " 10.0 0.0"; }, "gives no point"},
      {"Ins 2: 39 lines of intensities", "multidetector.dat", 2, [](auto& l) { l.pop_back(); },
       "a line of intensities: the file ends after line 44"},
      {"Ins 3: no points", "kw3.dat", 3, [](auto& l) { l[4] = "   0 Empty"; }, "line 5, the number of points"},
      {"Ins 3: a negative number of points", "kw3.dat", 3, [](auto& l) { l[4] = "  -5 Empty"; },
       "is not positive"},
      {"Ins 3: an unreadable bank line", "kw3.dat", 3, [](auto& l) { l[7] = "     three"; },
       "line 8, the bank number"},
      {"Ins 4: only comments", "synchrotron_scan.dat", 4, [](auto& l) { l.resize(2); }, "the heading line"},
      {"Ins 4: a block without its deviations", "synchrotron_scan.dat", 4, [](auto& l) { l.pop_back(); },
       "a line of standard deviations: the file ends after line 6"},
      {"Ins -4: no scan", "synchrotron_aug86.dat", -4, [](auto& l) { l[1].replace(0, 8, "       0"); },
       "there is no scan"},
      {"Ins -4: an unknown date code", "synchrotron_aug86.dat", -4, [](auto& l) { l[0].replace(0, 5, "JAN90"); },
       "\"JAN90\" is none of OCT85, FEB86, AUG86"},
      {"Ins -4: a monitor count equal to c2", "synchrotron_aug86.dat", -4,
       [](auto& l) { l[9].replace(51, 10, "      100."); }, "line 10, the counts and the scan constants"},
      {"Ins -4: a scan that ends early", "synchrotron_aug86.dat", -4, [](auto& l) { l.pop_back(); },
       "a point line: the file ends after line 9"},
      {"Ins 5: a line of conditions with five values", "hb4.dat", 5,
       [](auto& l) { l[3] = "5 295.5 300.0 0 2.0E6"; }, "line 4, the line of NPTS"},
      {"Ins 5: fewer intensities than points", "hb4.dat", 5, [](auto& l) { l.pop_back(); },
       "the intensities from line 7 on: the file ends before the last of them"},
      {"Ins 5: a text among the intensities", "hb4.dat", 5, [](auto& l) { l[6] = " 100 abc 0"; },
       "the intensities from line 7 on, line 7: Bad real number 'abc' for item 2"},
      {"Ins 5: no points", "hb4.dat", 5, [](auto& l) { l[3] = "0 295.5 300.0 0 2.0E6 1.0E6"; },
       "the number of points (NPTS) is not positive"},
      {"Ins 6: the terminator on the second data line", "kv5.dat", 6,
       [](auto& l) { l.erase(l.begin() + 5, l.end() - 1); }, "no point is left before the terminator"},
      {"Ins 6: no terminator before the end", "kv5.dat", 6, [](auto& l) { l.pop_back(); },
       "a data line before the terminator: the file ends after line 9"},
      {"Ins 6: a step of 0", "kv5.dat", 6, [](auto& l) { l[1] = ""; }, "the step (columns 17-24) gives no data line"},
      {"Ins 7: a letter in an x field", "deviations.dat", 7, [](auto& l) { l[2][3] = 'y'; },
       "line 3, a data line: Bad real number for item 1"},
      {"Ins 7: no points", "deviations.dat", 7, [](auto& l) { l[0].replace(0, 5, "    0"); },
       "the number of points (columns 1-5) is not positive"},
      {"Ins 8: Thmax 6.85 gives 19 points", "dmc_hrpt.dat", 8, [](auto& l) { l[2] = "  5.0 0.1 6.85"; },
       "fewer than 20 points"},
      {"Ins 8: an intensity block that ends early", "dmc_hrpt.dat", 8, [](auto& l) { l.resize(4); },
       "the block of intensities: the file ends before its last value"},
      {"Ins 8: a letter among the deviations", "dmc_hrpt.dat", 8, [](auto& l) { l[5][7] = 'z'; },
       "line 6, the block of standard deviations: Bad real number"},
      {"Ins 11: a zero time", "variable_time.dat", 11, [](auto& l) { l[5].replace(0, 6, "    0."); },
       "the counting time of point 1 is below 1.0E-6", zero_time},
      {"Ins 11: fewer pairs than points", "variable_time.dat", 11, [](auto& l) { l[4] = " 10.0 1.0 17.0"; },
       "line 6, a data line: the line ends before the values of its points do (it holds values in 6 of the 10 fields "
       "of its points)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = fixture(c.file);
    c.change(lines);
    // Each row is expected to stop, so the values compared before and after are those the pattern
    // had when the test began.
    expect_stop(c.ins, lines, c.box, c.location);
  }
}

TEST_F(InstrumentLayouts, TruncatedFilesEitherLoadOrStopCleanly) {
  // Every layout's file cut after each of its lines, and cut inside its last
  // line: the reader loads what is complete or stops, never reads beyond.
  const std::vector<std::pair<std::string, int>> files = {
      {"old_kx7.dat", 1}, {"multidetector.dat", 2}, {"kw3.dat", 3},  {"synchrotron_scan.dat", 4},
      {"synchrotron_aug86.dat", -4}, {"hb4.dat", 5}, {"kv5.dat", 6}, {"deviations.dat", 7},
      {"dmc_hrpt.dat", 8}, {"variable_time.dat", 11}};
  for (const auto& [file, ins] : files) {
    const std::vector<std::string> full = fixture(file);
    // Runs from 0, half of the first line, up to the whole file with its last line halved.
    for (std::size_t keep = 0; keep < full.size(); ++keep) {
      SCOPED_TRACE(file + " cut to " + std::to_string(keep) + " lines");
      std::vector<std::string> lines(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep));
      // The length is halved by integer division, so an empty line stays empty and a line of one
      // character becomes empty.
      lines.push_back(full[keep].substr(0, full[keep].size() / 2));
      try {
        load(ins, lines);
        // A cut can still leave a loadable file, for instance when it falls behind the last value
        // needed; such a load must give at least one point.
        EXPECT_GE(measured().NPTS, 1);
      } catch (const Program_Stop& stop) {
        // Program_Stop is the one exception accepted here. Another kind would leave the test body
        // and fail the test.
        EXPECT_FALSE(stop.text.empty());
      }
    }
  }
}

TEST_F(InstrumentLayouts, ThePointLimitComesBeforeThePoints) {
  // Each layout with MaxPOINT below what its file needs: the point-limit stop.
  struct Case {
    std::string file;
    int ins;
    int max_point;
  };
  // The place needed can exceed the number of points that come out. kw3.dat gives 13 points but
  // has two lines of ten pairs, so a limit of 19 is already too low. The AUG86 file gives 5 points
  // after leaving one out, and it stops at a limit of 5.
  for (const Case& c : std::vector<Case>{{"old_kx7.dat", 1, 14},
                                         {"multidetector.dat", 2, 399},
                                         {"kw3.dat", 3, 19},
                                         {"synchrotron_scan.dat", 4, 19},
                                         {"synchrotron_aug86.dat", -4, 5},
                                         {"hb4.dat", 5, 4},
                                         {"kv5.dat", 6, 45},
                                         {"deviations.dat", 7, 5},
                                         {"dmc_hrpt.dat", 8, 19},
                                         {"variable_time.dat", 11, 2}}) {
    SCOPED_TRACE(c.file);
    // The limit is the one of the latest allocation, so it has to be set before each load.
    allocate(c.max_point);
    EXPECT_THROW(load(c.ins, fixture(c.file)), Program_Stop);
    EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many points");
  }
}

}  // namespace

namespace {

TEST_F(InstrumentLayouts, TwoPatternsReadOnInOneFile) {
  // Two KW3 runs in one file: the second pattern starts on the line after
  // the first one's bank line, and a fault in it names the line of the file.
  allocate(100, 2);
  std::vector<std::string> lines = fixture("kw3.dat");
  std::vector<std::string> second = fixture("kw3.dat");
  // The first run keeps its bank number 3. A different one here shows which of the two bank lines
  // was read last.
  second[7] = "         4";
  lines.insert(lines.end(), second.begin(), second.end());
  // Set by hand, because load would close unit 4 between the two patterns and serve pattern 1
  // only.
  for (int n = 1; n <= 2; ++n) Pattern_Slot(n).Ins = 3;
  write_file("a.dat", lines);
  Load_Powder_Pattern_Data(1);
  // Still open, as pattern 2 reads on in the same file; after the second load no pattern is left
  // and the unit is closed.
  EXPECT_TRUE(fio::is_unit_open(4));
  EXPECT_EQ(Data_Reader_State.Bank_Number, 3);
  Load_Powder_Pattern_Data(2);
  EXPECT_FALSE(fio::is_unit_open(4));
  EXPECT_EQ(Data_Reader_State.Bank_Number, 4);
  EXPECT_EQ(at1(Measured_Patterns, 2).NPTS, 13);
  EXPECT_FLOAT_EQ(Pattern_Points.VAR(4, 2), 200.0f);

  lines[12] = "  -1 No points";
  write_file("a.dat", lines);
  Load_Powder_Pattern_Data(1);
  EXPECT_THROW(Load_Powder_Pattern_Data(2), Program_Stop);
  // The number counts from the start of the file: 13, not the 5 it would be within the second run.
  EXPECT_NE(Recorded_Messages.screen.back().find("line 13, the number of points"), std::string::npos)
      << Recorded_Messages.screen.back();
}

}  // namespace
