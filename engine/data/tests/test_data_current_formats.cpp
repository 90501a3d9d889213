// Loading the X, Y, sigma, ISIS, GSAS, UXD and PANalytical files (Ins 9, 10,
// 12, 13 and 14): small files of our own with hand-computed points, files
// written here from known values and read back, the multi-bank files read
// by consecutive patterns, and damaged files, which stop the program with
// the file, the line and what is wrong and leave the pattern as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>  // bit_cast
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data_files_read_alike.h"
#include "data_fixture_files.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_string_utilities.h"
#include "gsas_test_files.h"
#include "xysigma_wide_values.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

struct Point {
  int i;
  float x, y, var;
  int iww = 0;  // 0: not checked
};

class CurrentFormats : public ::testing::Test {
 protected:
  CurrentFormats() { Allocate_Data_Patterns(2, 2000); }
  // Loads pattern n from the lines (written to a<extension>) with the layout
  // of `ins`; the file stays open when the next pattern reads on in it.
  static void load(int ins, const std::vector<std::string>& lines, const std::string& extension = ".dat", int n = 1) {
    if (n == 1) {
      fio::close_unit(4);
      Data_Reader_State.Keep_Open = false;
      write_file("a" + extension, lines);
    }
    at1(Data_Extensions, n) = extension;
    Pattern_Slot(n).Ins = ins;
    Load_Powder_Pattern_Data(n);
  }
  static void single_pattern() { Dimension_Limits.NPATT = 1; }
  // Loads and expects the stop with the box text, with `location` in one of
  // the screen lines; the pattern keeps its points.
  static void expect_stop(int ins, const std::vector<std::string>& lines, const std::string& box,
                          const std::string& location, const std::string& extension = ".dat") {
    for (float& y : Pattern_Points.Y.slice(1)) y = -7.0f;
    const int npts = measured().NPTS;
    Recorded_Messages.screen.clear();
    EXPECT_THROW(load(ins, lines, extension), Program_Stop);
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, box);
    EXPECT_TRUE(has_text(Recorded_Messages.screen, location))
        << location << " not in: " << (Recorded_Messages.screen.empty() ? "" : Recorded_Messages.screen.back());
    for (float y : Pattern_Points.Y.slice(1)) ASSERT_EQ(y, -7.0f);
    EXPECT_EQ(measured().NPTS, npts);
  }
  static const Measured_Pattern_Type& measured(int n = 1) { return at1(Measured_Patterns, n); }
  static void expect_points(const std::vector<Point>& points, int n = 1) {
    const Pattern_Points_Type& Q = Pattern_Points;
    for (const Point& p : points) {
      SCOPED_TRACE("point " + std::to_string(p.i));
      EXPECT_NEAR(Q.TXV(p.i, n), p.x, 1.0e-4f * std::max(1.0f, std::abs(p.x)));
      EXPECT_NEAR(Q.Y(p.i, n), p.y, 1.0e-5f * std::max(1.0f, std::abs(p.y)));
      EXPECT_NEAR(Q.VAR(p.i, n), p.var, 1.0e-5f * std::max(1.0f, std::abs(p.var)));
      if (p.iww != 0) {
        EXPECT_EQ(Q.IWW(p.i, n), p.iww);
      }
    }
  }
  static void expect_range(int npts, float thmin, float step, float thmax, int n = 1) {
    EXPECT_EQ(measured(n).NPTS, npts);
    EXPECT_NEAR(Pattern_Slot(n).Thmin, thmin, 1.0e-4f * std::max(1.0f, std::abs(thmin)));
    EXPECT_NEAR(Pattern_Slot(n).Step, step, 1.0e-5f * std::max(1.0f, std::abs(step)));
    EXPECT_NEAR(Pattern_Slot(n).Thmax, thmax, 1.0e-4f * std::max(1.0f, std::abs(thmax)));
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

const std::string interrupted = " Program interrupted";
const std::string intensity_box = " Error on Intensity file, check your instr parameter!";

// ------------------------------------------------------------ X, Y, sigma

TEST_F(CurrentFormats, XYSigmaHeadingAndPoints) {
  single_pattern();
  Run_Flags.Rpa = 1;
  Control_Code = "x";
  load(10, fixture("xy_sigma.dat"));
  fio::close_unit(2);
  // Two columns: the variances are the intensities and Cnorm 1; the line of
  // zeros is dropped; an intensity of 0 is stored as 1.0E-5.
  expect_range(4, 10.0f, 0.4f / 3.0f, 10.4f);
  expect_points({{1, 10.0f, 100.0f, 100.0f}, {2, 10.1f, 200.0f, 200.0f}, {3, 10.2f, 1.0e-5f, 1.0e-5f},
                 {4, 10.4f, 400.0f, 400.0f}});
  EXPECT_FLOAT_EQ(measured().Cnorm, 1.0f);
  EXPECT_EQ(measured().Constant_Step, 0);
  EXPECT_FLOAT_EQ(measured().Tsamp, 295.5f);
  EXPECT_EQ(measured().Numor, 1);
  EXPECT_EQ(Data_Reader_State.Bank_Number, 1);
  EXPECT_EQ(file_lines("x.rpa"), std::vector<std::string>{"DATT        1   1      295.50"});
}

// An XYSigma file of the library's writer (the summed numors of the numor
// programs) with values F14.5 cannot hold or give back -- count sums of 1e8
// and more, deviations with digits below its decimals -- reads every value
// as written.
TEST_F(CurrentFormats, XYSigmaOfTheLibraryWriterReadsBackAsWritten) {
  single_pattern();
  namespace pp = tlvr::powder_patterns;
  const pp::Powder_Pattern_Type out = xysigma_wide_values::pattern();
  const std::size_t n = xysigma_wide_values::points().size();
  pp::Save_Pattern_XYSigma("summed.xys", out);
  ASSERT_FALSE(pp::Err_Patterns) << pp::Err_Patterns_Message;
  load(10, file_lines("summed.xys"));
  ASSERT_EQ(measured().NPTS, static_cast<int>(n));
  for (std::size_t k = 0; k < n; ++k) {
    const int i = static_cast<int>(k) + 1;
    const float deviation = std::sqrt(out.sigma[k]);
    EXPECT_EQ(Pattern_Points.TXV(i, 1), out.x[k]) << i;
    EXPECT_EQ(Pattern_Points.Y(i, 1), out.y[k]) << i;
    EXPECT_EQ(Pattern_Points.VAR(i, 1), deviation * deviation) << i;
  }
}

TEST_F(CurrentFormats, XYSigmaVariants) {
  single_pattern();
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::function<void()> check;
  };
  const std::vector<std::string> six_comments = {"c1", "c2 TSAMP 12.5", "c3", "c4", "c5", "c6"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& data) {
    head.insert(head.end(), data.begin(), data.end());
    return head;
  };
  const std::vector<Case> cases = {
      {"no heading: six comments, TSAMP from line 2, deviations squared and Cnorm their mean",
       with(six_comments, {"1.0 100 10", "2.0 50 0", "3.5 0 2"}),
       [] {
         expect_range(3, 1.0f, 1.25f, 3.5f);
         // deviation 0 gives variance 1; intensity 0 becomes 1.0E-5 with variance 1
         expect_points({{1, 1.0f, 100.0f, 100.0f}, {2, 2.0f, 50.0f, 1.0f}, {3, 3.5f, 1.0e-5f, 1.0f}});
         EXPECT_NEAR(measured().Cnorm, (1.0f + 0.02f + 1000.0f) / 3.0f, 1.0e-3f);
         EXPECT_FLOAT_EQ(measured().Tsamp, 12.5f);
       }},
      {"TSAMP on line 1 only is not read",
       with({"TSAMP 99", "c2", "c3", "c4", "c5", "c6"}, {"1 10", "2 20"}),
       [] { EXPECT_FLOAT_EQ(measured().Tsamp, 0.0f); }},
      {"INTER multipliers 0 and -2 stay 1.0",
       with({"XYDATA", "INTER 0 -2 0 0", "h", "h", "h", "h"}, {"1 10 1", "2 20 1"}),
       [] { expect_points({{1, 1.0f, 10.0f, 1.0f}, {2, 2.0f, 20.0f, 1.0f}}); }},
      {"INTER multipliers scale x and intensity and deviation",
       with({"XYDATA", "INTER 2 10 0 0", "h", "h", "h", "h"}, {"1 10 1", "2 20 1"}),
       [] {
         expect_range(2, 2.0f, 2.0f, 4.0f);
         expect_points({{1, 2.0f, 100.0f, 100.0f}, {2, 4.0f, 200.0f, 100.0f}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at1(Measured_Patterns, 1) = {};
    load(10, c.lines);
    c.check();
  }
}

// Without XYDATA the first six lines are the heading whatever they hold: the
// screen says so with the first point read, and warns when heading lines
// read as numbers (a plain two-column file loses its first six points).
TEST_F(CurrentFormats, XYSigmaWithoutXydataSaysWhatItTookAsTheHeading) {
  single_pattern();
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int points;
    std::vector<std::string> screen;
  };
  std::vector<std::string> plain;
  for (int i = 0; i < 10; ++i)
    plain.push_back(fio::fmt("(F8.3,F10.1,F8.2)", 10.0f + 0.02f * static_cast<float>(i),
                             1000.0f + static_cast<float>(i), 31.6f));
  const std::string heading_line = " => X,Y,sigma data file a.dat without an XYDATA heading: its first 6 lines are"
                                   " taken as the heading";
  const std::vector<Case> cases = {
      {"six comment lines", {"c1", "c2", "c3", "c4", "c5", "c6", "1.5 10 1", "2.5 20 1"}, 2,
       {heading_line, " => First point read: x = 1.5, y = 10 at line 7"}},
      {"a plain file of ten points", plain, 4,
       {heading_line, " => First point read: x = 10.12, y = 1006 at line 7",
        " => Warning: 6 of the 6 heading lines read as numbers: they are not points of the pattern (put 6 heading"
        " lines above the data to keep every point)"}},
      {"a title and five points", {"Mn3O4 bank 2", "1 1", "2 2", "3 3", "4 4", "5 5", "6 6", "7 7"}, 2,
       {heading_line, " => First point read: x = 6, y = 6 at line 7",
        " => Warning: 5 of the 6 heading lines read as numbers: they are not points of the pattern (put 6 heading"
        " lines above the data to keep every point)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at1(Measured_Patterns, 1) = {};
    Recorded_Messages.screen.clear();
    load(10, c.lines);
    EXPECT_EQ(measured().NPTS, c.points);
    EXPECT_EQ(Recorded_Messages.screen, c.screen);
  }
  // With XYDATA the screen says nothing of the heading.
  at1(Measured_Patterns, 1) = {};
  Recorded_Messages.screen.clear();
  load(10, {"XYDATA", "h", "h", "h", "h", "h", "1 10", "2 20"});
  EXPECT_TRUE(Recorded_Messages.screen.empty());
}

// The value at x of the natural cubic spline through (xs, ys), in double.
double natural_spline(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  const std::size_t n = xs.size();
  std::vector<double> m(n, 0.0), c(n, 0.0), d(n, 0.0);
  // Tridiagonal system for the second derivatives, m(0) = m(n-1) = 0.
  std::vector<double> diag(n, 1.0), rhs(n, 0.0), upper(n, 0.0), lower(n, 0.0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double h0 = xs[i] - xs[i - 1], h1 = xs[i + 1] - xs[i];
    lower[i] = h0 / 6.0;
    diag[i] = (h0 + h1) / 3.0;
    upper[i] = h1 / 6.0;
    rhs[i] = (ys[i + 1] - ys[i]) / h1 - (ys[i] - ys[i - 1]) / h0;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const double w = lower[i] / diag[i - 1];
    diag[i] -= w * upper[i - 1];
    rhs[i] -= w * rhs[i - 1];
  }
  for (std::size_t i = n; i-- > 0;) m[i] = (rhs[i] - (i + 1 < n ? upper[i] * m[i + 1] : 0.0)) / diag[i];
  std::size_t k = 0;
  while (k + 2 < n && x > xs[k + 1]) ++k;
  const double h = xs[k + 1] - xs[k], a = (xs[k + 1] - x) / h, b = (x - xs[k]) / h;
  return a * ys[k] + b * ys[k + 1] + ((a * a * a - a) * m[k] + (b * b * b - b) * m[k + 1]) * h * h / 6.0;
}

TEST_F(CurrentFormats, XYSigmaRegriddedOnAConstantStep) {
  single_pattern();
  // Unequal steps from 10 to 20; code 1 with step 0.02 gives 501 points.
  std::vector<double> xs, ys, vs;
  std::vector<std::string> lines = {"XYDATA", "INTER 1 1 1 0.02", "h", "h", "h", "h"};
  for (double x = 10.0; x < 20.0 - 1e-9; x += (xs.size() % 2 == 0 ? 0.07 : 0.13)) {
    xs.push_back(x);
    ys.push_back(50.0 + 40.0 * std::sin(x) + (x > 15.0 ? 300.0 * std::exp(-(x - 16.0) * (x - 16.0) / 0.1) : 0.0));
    vs.push_back(4.0 + x);
  }
  xs.push_back(20.0), ys.push_back(60.0), vs.push_back(24.0);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    lines.push_back(fio::fmt("(f10.4,f12.4,f12.6)", xs[i], ys[i], std::sqrt(vs[i])));
    // the values as the file gives them
    fio::read_list(lines.back(), xs[i], ys[i], vs[i]);
    vs[i] *= vs[i];
  }
  load(10, lines);
  expect_range(501, 10.0f, 0.02f, 20.0f);
  EXPECT_EQ(measured().Constant_Step, 1);
  for (int i = 1; i <= 501; ++i) {
    const double x = 10.0 + (i - 1) * 0.02;
    const double y = std::max(1.0, natural_spline(xs, ys, x));
    const double v = std::max(1.0, natural_spline(xs, vs, x));
    ASSERT_NEAR(Pattern_Points.Y(i, 1), y, 1.0e-5 * y) << i;
    ASSERT_NEAR(Pattern_Points.VAR(i, 1), v, 1.0e-5 * v) << i;
    ASSERT_NEAR(Pattern_Points.TXV(i, 1), x, 1.0e-4) << i;
  }
  // A dip below 1 is clamped at 1.
  lines = {"XYDATA", "INTER 1 1 2 0.5", "h", "h", "h", "h", "0 10", "1 0.01", "2 0.01", "3 10"};
  load(10, lines);
  expect_range(7, 0.0f, 0.5f, 3.0f);
  for (int i = 1; i <= 7; ++i) EXPECT_GE(Pattern_Points.Y(i, 1), 1.0f);
}

TEST_F(CurrentFormats, XYSigmaDamagedFiles) {
  single_pattern();
  const std::vector<std::string> head = {"XYDATA", "h", "h", "h", "h", "h"};
  auto with = [&](std::vector<std::string> h, const std::vector<std::string>& data) {
    h.insert(h.end(), data.begin(), data.end());
    return h;
  };
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string location;
    std::string box = interrupted;
  };
  const std::vector<Case> cases = {
      {"an interpolation code of 3", with({"XYDATA", "h", "INTER 1 1 3 0.1", "h", "h", "h"}, {"1 2", "2 3"}),
       "line 3, the INTER line: the interpolation code 3 is none of 0, 1 and 2"},
      {"re-gridding with a step of 0", with({"XYDATA", "INTER 1 1 1 0", "h", "h", "h", "h"}, {"1 2", "2 3"}),
       "line 2, the INTER line: the interpolation step is not positive"},
      {"a letter in a data line", with(head, {"1 2", "2 x3"}), "line 8, a data line"},
      {"a single point", with(head, {"1 2"}), "1 point read, a pattern needs two at least"},
      {"no data line after the heading", head, "the file ends before its first data line"},
      {"the heading ends early", {"XYDATA", "h"}, "a heading line: the file ends after line 2", intensity_box},
      {"TEMP without a number", with({"XYDATA", "TEMP warm", "h", "h", "h", "h"}, {"1 2", "2 3"}),
       "line 2, the TEMP line", intensity_box},
      // The layout of the other lines: a line cut short, or without the
      // deviation the others give, is refused at its line (a 0 is never
      // read in place of a value the file does not hold).
      {"the last line holds its x alone", with(head, {"1 2 0.1", "2 3 0.1", "   40.0500"}),
       "line 9: the line does not hold the values of the file's other lines (it holds 1 value, a point needs 3)"},
      {"a middle line holds its x alone", with(head, {"1 2", "30.0000", "3 4"}),
       "line 8: the line does not hold the values of the file's other lines (it holds 1 value, a point needs 2)"},
      {"a line without the deviation of the others", with(head, {"1 2 0.1", "30.0000 150", "3 4 0.1"}),
       "line 8: the line does not hold the values of the file's other lines (it holds 2 values, a point needs 3)"},
      {"a line with a value more than the others", with(head, {"1 2", "2 3 0.1 7", "3 4"}),
       "line 8: the line does not hold the values of the file's other lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_stop(10, c.lines, c.box, c.location);
  }
  // More points than MaxPOINT: the point limit.
  Allocate_Data_Patterns(1, 5);
  std::vector<std::string> many = head;
  for (int i = 1; i <= 6; ++i) many.push_back(std::to_string(i) + " 10");
  EXPECT_THROW(load(10, many), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many points");
  ASSERT_GE(Recorded_Messages.screen.size(), 3u);
  EXPECT_EQ(Recorded_Messages.screen.end()[-3], " => Program can handle    5 points,     6 points were input");
  // The line advised holds a quarter more than the 6 points counted.
  EXPECT_EQ(Recorded_Messages.screen.back(), " => Write that line as:  MaxPOINT = 7  ! points of one pattern");
}

// A data line written plainly is read from one scan; every other line by
// the general routines. Over a table of lines, the scan takes only the
// plain ones, and what it makes of each is what the general routines make
// of it: the line of zeros, the values and their readability the layout
// counts, the layout's verdict, and the fields read after the field check
// (bit for bit, a deviation the line does not hold read as 0).
TEST(XYSigmaPlainLines, AreReadAsTheGeneralRoutinesReadThem) {
  namespace pp = tlvr::powder_patterns;
  namespace su = tlvr::string_utilities;
  struct Case {
    std::string line;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"    5.0000575      2034.0     45.10", true},
      {"1 2 3", true},
      {"-1.5 +2 .5", true},
      {"5. 0.5 -0", true},
      {"000123 0000.5000 7", true},
      {"   7.25    8   ", true},
      {"12.5", true},
      {"1 2 3 4", true},
      {"123456789012345678 1", true},
      {"0.00000000000000001 1 2", true},
      {"0 0 0", true},
      {"0.000 -0.0 +0", true},
      {"   0.   .0", true},
      {"3e1 2 1", false},
      {"1.0E+02 3 1", false},
      {"1.0D+02 3 1", false},
      {"1.0d2 3 1", false},
      {"1.0+3 2 1", false},
      {"1-2 3", false},
      {"1\t2\t3", false},
      {" \t1 2 3", false},
      {"1,2,3", false},
      {"1, 2, 3", false},
      {"1 2 3 ! a remark", false},
      {"1 2 3 # a remark", false},
      {"1 2 3 /", false},
      {"2*1 3", false},
      {"'1' 2 3", false},
      {"1 2 3\r", false},
      {"1..2 3", false},
      {"1.2.3 4", false},
      {"- 2 3", false},
      {". 2 3", false},
      {"+ 1 2", false},
      {"1 x 3", false},
      {"inf 1 1", false},
      {"nan 1 1", false},
      {"1234567890123456789 1", false},
      {"", false},
      {"   ", false},
  };
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    const std::optional<detail::Plain_Data_Line> plain = detail::Read_Plain_Data_Line(c.line);
    ASSERT_EQ(plain.has_value(), c.plain);
    if (!plain) continue;
    // A line of zeros: every blank-separated word reads as 0.
    bool zero = true;
    for (std::string_view word : detail::Blank_Separated_Words(c.line)) {
      float v = 1.0f;
      const fio::Runtime_Error_Kept kept;
      zero = zero && fio::read_list(word, v) == 0 && v == 0.0f;
    }
    EXPECT_EQ(plain->zero, zero);
    if (zero) continue;
    // The values the layout counts, all of them finite numbers.
    const int values = pp::Point_Line_Values(c.line);
    EXPECT_EQ(plain->values, values);
    std::vector<float> all(static_cast<std::size_t>(values));
    EXPECT_EQ(pp::Read_Point_Line(c.line, all).kind, pp::Point_Line::point);
    // The layout's verdict for files of two and of three values a line.
    for (int layout = 2; layout <= 3; ++layout) {
      std::vector<float> held(static_cast<std::size_t>(layout));
      const pp::Point_Line expected = values == layout  ? pp::Point_Line::point
                                      : values < layout ? pp::Point_Line::cut_short
                                                        : pp::Point_Line::too_many;
      EXPECT_EQ(pp::Read_Layout_Line(c.line, held).kind, expected) << layout;
    }
    if (values < 2) continue;
    // The fields of a line of the layout, after its field check.
    std::string line = c.line, format;
    su::findfmt(0, line, "fff", format, 0);
    ASSERT_EQ(su::findfmt_status, 0);
    float x = -1.0f, y = -1.0f, s = -1.0f;
    {
      const fio::Runtime_Error_Kept kept;
      ASSERT_EQ(fio::read_formatted(line, format, x, y, s), 0);
    }
    EXPECT_EQ(bits(plain->first[0]), bits(x));
    EXPECT_EQ(bits(plain->first[1]), bits(y));
    EXPECT_EQ(bits(values >= 3 ? plain->first[2] : 0.0f), bits(s));
    EXPECT_EQ(su::findfmt_fields_found, std::min(values, 3));
  }
}

// A file of plain lines and of lines only the general routines read (an
// exponent, a D exponent, tabs, extra blanks, a line end of CR LF) gives
// every point as its fields read.
TEST_F(CurrentFormats, XYSigmaLinesOfEveryFormReadAlike) {
  single_pattern();
  load(10, {"XYDATA", "h", "h", "h", "h", "h", "1 10 1", "  2.5   25.0   2.5  ", "3e0 30 3", "4.0D0 4.0d1 4",
            "5\t50\t5", "0 0 0", "6.0000000 60.0 6.00\r", "+7 7e1 .7e1"});
  ASSERT_EQ(measured().NPTS, 7);
  const std::vector<float> x = {1.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    const float xi = at1(x, i);
    EXPECT_EQ(Pattern_Points.TXV(i, 1), xi);
    EXPECT_EQ(Pattern_Points.Y(i, 1), 10.0f * xi);
    EXPECT_EQ(Pattern_Points.VAR(i, 1), xi * xi);
  }
}

// ------------------------------------------------------------------- ISIS

TEST_F(CurrentFormats, IsisBanksReadByConsecutivePatterns) {
  for (int n : {1, 2}) at1(Data_Codes, n) = "a";
  load(14, fixture("isis_two_banks.dat"));
  // RALF: points 1 .. 3 divided by their bin widths 10, 20 and 30 (the
  // variances by their squares), the last keeps its values.
  expect_range(4, 1000.0f, 20.0f, 1060.0f);
  expect_points({{1, 1000.0f, 1.0f, 0.01f, 100},
                 {2, 1010.0f, 1.0f, 0.01f, 100},
                 {3, 1030.0f, 1.0f, 0.01f, 100},
                 {4, 1060.0f, 40.0f, 16.0f, 1}});
  EXPECT_FLOAT_EQ(measured().Tsamp, 295.3f);
  EXPECT_EQ(measured().Numor, 12345);
  EXPECT_EQ(measured().Constant_Step, 0);
  EXPECT_TRUE(fio::is_unit_open(4));
  // The second bank starts after the BANK line that ended the first and ends
  // at its line of zeros; the heading's values stay with the file.
  load(-14, {}, ".dat", 2);
  expect_range(3, 2000.0f, 25.0f, 2050.0f, 2);
  expect_points({{1, 2000.0f, 0.25f, 0.0025f}, {2, 2020.0f, 0.2f, 1.0f / 900.0f}, {3, 2050.0f, 7.0f, 1.0f}}, 2);
  EXPECT_FALSE(fio::is_unit_open(4));
}

TEST_F(CurrentFormats, IsisVariants) {
  single_pattern();
  std::vector<std::string> lines = fixture("isis_two_banks.dat");
  // fac_y 1000 by default; without RALF the counter numbers are Y/VAR; a
  // run number before the instrument's name follows its keyword; a line of
  // zeros ends the bank.
  lines = {"Title without temperature", "Run number : 77", "Instrument: GEM", "BANK 1",
           "1000 0.010 0.001", "1010 0.020 0.0", "1020 0 0.002", "0 0 0", "1030 5 5"};
  at1(Measured_Patterns, 1).Tsamp = 4.0f;
  load(14, lines);
  expect_range(3, 1000.0f, 10.0f, 1020.0f);
  expect_points({{1, 1000.0f, 10.0f, 1.0f, 10}, {2, 1010.0f, 20.0f, 1000.0f, 1}, {3, 1020.0f, 1.0e-5f, 1000.0f, 1}});
  EXPECT_EQ(measured().Numor, 77);
  EXPECT_FLOAT_EQ(measured().Tsamp, 4.0f);
  // All deviations 0: the variances become the intensities.
  load(14, {"T", "BANK", "1000 10 0", "1010 20 0"});
  expect_points({{1, 1000.0f, 10000.0f, 10000.0f}, {2, 1010.0f, 20000.0f, 20000.0f}});
  // A TOFRG range drops the points outside it; a point at a limit stays.
  at1(Resolution_Table.Tof_min, 1) = 1010.0f;
  at1(Resolution_Table.Tof_max, 1) = 1020.0f;
  load(14, {"T", "BANK", "1000 1 1", "1010 2 1", "1020 3 1", "1030 4 1"});
  expect_range(2, 1010.0f, 10.0f, 1020.0f);
  at1(Resolution_Table.Tof_min, 1) = at1(Resolution_Table.Tof_max, 1) = 0.0f;

  expect_stop(14, {"T", "BANK", "1000 1 1", "BANK 2"}, interrupted, "1 point read, a bank needs two at least");
  expect_stop(14, {"T", "heading"}, intensity_box, "a heading line before the first BANK line: the file ends");
  expect_stop(14, {"T", "fac_y many", "BANK"}, intensity_box, "line 2, the fac_y line");
  expect_stop(14, {"T", "BANK", "1000 1 1", "1010 2 x"}, interrupted, "line 4, a data line");
  // A line of the bank cut short is refused at its line, never passed over.
  expect_stop(14, {"T", "BANK", "1000 1 1", "1010 2", "1020 3 1"}, interrupted,
              "line 4: the line does not hold the values of the bank's other lines (it holds 2 values, a point needs 3)");
  expect_stop(14, {"T", "BANK", "1000 1 1", "1010 2 1", "1020"}, interrupted,
              "line 5: the line does not hold the values of the bank's other lines (it holds 1 value, a point needs 3)");
}

// ------------------------------------------------------------------- GSAS

std::vector<std::string> gsas_std_bank(int nchan, const std::string& bank_tail, int bank = 1) {
  std::vector<std::string> lines = {fio::fmt("(a,i4,2i6,a)", "BANK", bank, nchan, (nchan + 9) / 10, bank_tail)};
  std::string row;
  for (int i = 1; i <= nchan; ++i) {
    row += fio::fmt("(i2,f6.0)", i % 3, static_cast<float>(10 * i));
    if (i % 10 == 0 || i == nchan) lines.push_back(row), row.clear();
  }
  return lines;
}

TEST_F(CurrentFormats, GsasStandardData) {
  single_pattern();
  std::vector<std::string> lines = {"GSAS test title", "Instrument parameter file: x.prm"};
  for (const std::string& l : gsas_std_bank(12, " CONST 1000 5 0 0")) lines.push_back(l);
  // Job 0: the coefficients are hundredths; counter numbers and intensities
  // in pairs; a counter number of 0 counts as 1.
  Pattern_Slot(1).Job = 0;
  load(12, lines);
  expect_range(12, 10.0f, 0.05f, 10.55f);
  expect_points({{1, 10.0f, 10.0f, 10.0f, 1}, {2, 10.05f, 20.0f, 10.0f, 2}, {3, 10.1f, 30.0f, 30.0f, 1},
                 {12, 10.55f, 120.0f, 120.0f, 1}});
  EXPECT_EQ(measured().Constant_Step, 1);
  EXPECT_EQ(Data_Reader_State.DATTYP, "STD");
  // Job -1: the same BANK line in microseconds, ten intensities a record.
  Pattern_Slot(1).Job = -1;
  lines = {"title", "BANK 1 12 2 CONST 1000 5 0 0 STD",
           fio::fmt("(10f8.0)", std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}), fio::fmt("(2f8.0)", 11.0f, 12.0f)};
  load(12, lines);
  expect_range(12, 1000.0f, 5.0f, 1055.0f);
  expect_points({{1, 1000.0f, 1.0f, 1.0f, 1}, {10, 1045.0f, 1.0f, 1.0f, 1}, {12, 1055.0f, 12.0f, 12.0f, 1}});
}

TEST_F(CurrentFormats, GsasDeviationAndTimeOfFlightData) {
  single_pattern();
  Pattern_Slot(1).Job = -1;
  // ESD: intensity 0 with deviation 2 gives VAR 4 and adds 4/0.001 to Cnorm.
  load(12, {"t", "BANK 1 3 1 CONST 1000 5 0 0 ESD", fio::fmt("(6f8.0)", std::vector<float>{0, 2, 10, 1, 20, 2})});
  expect_range(3, 1000.0f, 5.0f, 1010.0f);
  expect_points({{1, 1000.0f, 0.0f, 4.0f}, {2, 1005.0f, 10.0f, 1.0f}, {3, 1010.0f, 20.0f, 4.0f}});
  EXPECT_NEAR(measured().Cnorm, (4000.0f + 0.1f + 0.2f) / 3.0f, 1.0e-2f);

  // ALT RALF of 100 triplets: 99 points, Cnorm over 100. TOF / 32, 1000
  // times the intensity over the bin width.
  std::vector<std::string> lines = {"t", "BANK 1 100 25 RALF 32000 320 0 0 ALT"};
  // Unequal bins of whole microseconds.
  const auto tof = [](int i) { return 32000 + 320 * (i - 1) + 32 * ((i * i) % 5); };
  std::string row;
  for (int i = 1; i <= 100; ++i) {
    row += fio::fmt("(f8.0,f7.4,f5.2)", static_cast<float>(tof(i)), 1.5f, 0.5f);
    if (i % 4 == 0) lines.push_back(row), row.clear();
  }
  load(12, lines);
  EXPECT_EQ(measured().NPTS, 99);
  EXPECT_EQ(measured().Constant_Step, 0);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Step, 10.0f);
  double cnorm = 0.0;
  for (int i = 1; i <= 99; ++i) {
    const double t0 = tof(i) / 32.0, t1 = tof(i + 1) / 32.0;
    const double y = 1500.0 / (t1 - t0), v = (500.0 / (t1 - t0)) * (500.0 / (t1 - t0));
    ASSERT_NEAR(Pattern_Points.TXV(i, 1), t0, 1.0e-3) << i;
    ASSERT_NEAR(Pattern_Points.Y(i, 1), y, 1.0e-4 * y) << i;
    ASSERT_NEAR(Pattern_Points.VAR(i, 1), v, 1.0e-4 * v) << i;
    cnorm += v / y;
  }
  EXPECT_NEAR(measured().Cnorm, cnorm / 100.0, 1.0e-4 * cnorm / 100.0);
  EXPECT_NEAR(Pattern_Slot(1).Thmax, Pattern_Points.TXV(99, 1), 1.0e-3f);

  // TOFRG 2000 - 20000 on ESD data from 1000 to 30000.
  at1(Resolution_Table.Tof_min, 1) = 2000.0f;
  at1(Resolution_Table.Tof_max, 1) = 20000.0f;
  lines = {"t", "BANK 1 30 6 CONST 1000 1000 0 0 ESD"};
  row.clear();
  for (int i = 1; i <= 30; ++i) {
    row += fio::fmt("(2f8.0)", static_cast<float>(i), 1.0f);
    if (i % 5 == 0) lines.push_back(row), row.clear();
  }
  load(12, lines);
  expect_range(19, 2000.0f, 1000.0f, 20000.0f);
  expect_points({{1, 2000.0f, 2.0f, 1.0f}, {19, 20000.0f, 20.0f, 1.0f}});
  // A range that keeps no point.
  at1(Resolution_Table.Tof_min, 1) = 40000.0f;
  at1(Resolution_Table.Tof_max, 1) = 50000.0f;
  expect_stop(12, lines, intensity_box, "no point of the bank lies in the TOFRG range 40000.00 - 50000.00");
}

TEST_F(CurrentFormats, GsasTwoBanksReadByTwoPatterns) {
  for (int n : {1, 2}) at1(Data_Codes, n) = "a";
  Pattern_Slot(1).Job = Pattern_Slot(2).Job = 0;
  // The first bank is shorter than its BANK line says: its points are those
  // read and the second pattern finds the next BANK line first.
  std::vector<std::string> lines = {"title"};
  std::vector<std::string> first = gsas_std_bank(15, " CONST 1000 5 0 0 STD");
  first.pop_back();
  lines.insert(lines.end(), first.begin(), first.end());
  for (const std::string& l : gsas_std_bank(3, " CONST 2000 10 0 0 STD", 2)) lines.push_back(l);
  load(12, lines);
  expect_range(10, 10.0f, 0.05f, 10.45f);
  load(12, {}, ".dat", 2);
  expect_range(3, 20.0f, 0.1f, 20.2f, 2);
  expect_points({{2, 20.1f, 20.0f, 10.0f, 2}, {3, 20.2f, 30.0f, 30.0f, 1}}, 2);
  EXPECT_EQ(Data_Reader_State.IBANK, 2);
}

TEST_F(CurrentFormats, GsasDamagedFiles) {
  single_pattern();
  Pattern_Slot(1).Job = 0;
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string box, location;
  };
  const std::vector<Case> cases = {
      {"no BANK line in the file", {"title", "Monitor: 1", "# comment", "1 2 3"},
       " => Error in the input GSAS-file: BANK not found!", "a.dat: no line of the file is a BANK line"},
      {"a BANK line of two items", {"t", "BANK 1 10"}, intensity_box, "line 2, the BANK line: it gives 2 items"},
      {"a letter for NCHAN", {"t", "BANK 1 ten 1"}, intensity_box, "item 2 \"ten\" does not read"},
      {"a data type not read", {"t", "BANK 1 1 1 CONST 0 1 0 0 XYE", " 1 10"}, intensity_box,
       "a.dat, line 2, the BANK line: the data type \"XYE\" is none of STD, ESD, ALT, FXY and FXYE"},
      {"RALF for standard data", {"t", "BANK 1 1 1 RALF 0 1 0 0 STD"},
       " => Only BINTYP=CONST is allowed for standard data", "line 2, the BANK line"},
      {"LOG binning of ALT data", {"t", "BANK 1 1 1 LOG 0 1 0 0 ALT"},
       " => Only BINTYP=RALF or CONST is allowed for ALT data", "line 2, the BANK line"},
      {"no record", {"t", "BANK 1 1 1 CONST 0 1 0 0 STD", "BANK 2"}, intensity_box,
       "line 3: the bank holds no data record that reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_stop(12, c.lines, c.box, c.location);
  }
}

// A GSAS heading as reduction software writes it before its first BANK
// line: a title, a "Monitor" line and eleven "#" lines, the BANK line on line
// 14; with `per_bin` one of them says Y was multiplied by the bin widths.
std::vector<std::string> long_gsas_heading(bool per_bin) {
  std::vector<std::string> lines = {"Silicon, time of flight, bank 2", "Monitor: 123456  (uA-hours)"};
  for (int k = 1; k <= 11; ++k)
    lines.push_back(k == 4 && per_bin ? "# with Y multiplied by the bin widths." : "# comment line " + std::to_string(k));
  return lines;
}

// An FXYE record: x, y, e in free format.
std::string fxye_record(double x, double y, double e) { return fio::fmt("(f15.5,f18.7,f18.7)", x, y, e); }

TEST_F(CurrentFormats, GsasFxyeBanksOfEveryBinning) {
  single_pattern();
  struct Case {
    std::string name;
    int job;
    bool per_bin;
    std::string bank_tail;        // after "BANK 2 <n> <n> "
    std::vector<double> x_file;   // as written
    std::vector<double> width;    // of each bin (0: not divided)
    int npts;                     // points stored
    float step;                   // 0: the mean step of the points stored
  };
  // Logarithmic bins of Δt/t = 0.0004 from 10000 us, as the heading above.
  std::vector<double> slog;
  for (int i = 0; i < 6; ++i) slog.push_back(10000.0 * std::pow(1.0004, i));
  std::vector<double> slog_w;
  for (double x : slog) slog_w.push_back(x * 0.0004);
  const std::vector<double> uneven = {5000.0, 5003.0, 5007.0, 5012.0, 5018.0, 5025.0};
  const std::vector<Case> cases = {
      {"SLOG, multiplied by the bin widths", -1, true, "SLOG 10000 10020.01 0.0004000 0 FXYE", slog, slog_w, 6,
       0.0f},
      {"SLOG as read (no bin widths in the heading)", -1, false, "SLOG 10000 10020.01 0.0004000 0 FXYE", slog,
       {0, 0, 0, 0, 0, 0}, 6, 0.0f},
      {"CONST in microseconds, multiplied", -1, true, "CONST 2000 8 0 0 FXYE", {2000, 2008, 2016, 2024, 2032, 2040},
       {8, 8, 8, 8, 8, 8}, 6, 8.0f},
      {"CONS in centidegrees for Job 0, as read", 0, false, "CONS 1000 2 0 0 FXYE", {1000, 1002, 1004, 1006, 1008, 1010},
       {0, 0, 0, 0, 0, 0}, 6, 0.02f},
      {"TIME_MAP: widths from the next x, the last point dropped", -1, true, "TIME_MAP 1 0 0 0 FXYE", uneven,
       {3, 4, 5, 6, 7, 0}, 5, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pattern_Slot(1).Job = c.job;
    const float divisor = c.job >= 0 ? 100.0f : 1.0f;
    std::vector<std::string> lines = long_gsas_heading(c.per_bin);
    lines.push_back("BANK 2 6 6 " + c.bank_tail);
    ASSERT_EQ(lines.size(), 14u);
    std::vector<Point> expected;
    for (int i = 0; i < 6; ++i) {
      const double y = 100.0 + 10.0 * i, e = 2.0 + i;
      const double w = c.width[static_cast<std::size_t>(i)];
      const double factor = c.per_bin ? w : 1.0;
      const double x = c.x_file[static_cast<std::size_t>(i)];
      lines.push_back(fxye_record(x, y * factor, e * factor));
      if (i < c.npts) expected.push_back({i + 1, static_cast<float>((x + 0.5 * (c.per_bin ? w : 0.0)) / divisor),
                                          static_cast<float>(y), static_cast<float>(e * e)});
    }
    load(12, lines);
    const float step = c.step > 0.0f ? c.step : (expected.back().x - expected.front().x) / static_cast<float>(c.npts - 1);
    expect_range(c.npts, expected.front().x, step, expected.back().x);
    expect_points(expected);
    EXPECT_EQ(measured().Constant_Step, 0);
    EXPECT_EQ(Data_Reader_State.DATTYP, "FXYE");
    EXPECT_EQ(Data_Reader_State.IBANK, 2);
    double cnorm = 0.0;
    for (const Point& p : expected) cnorm += p.var / p.y;
    EXPECT_NEAR(measured().Cnorm, cnorm / c.npts, 1.0e-5 * cnorm);
  }
}

TEST_F(CurrentFormats, GsasFxyeZeroCountWithZeroDeviationHasNoWeight) {
  single_pattern();
  Pattern_Slot(1).Job = -1;
  // The second bin gave nothing (zero count, zero e); a zero count with an e
  // is a measured zero and stays.
  std::vector<std::string> lines = long_gsas_heading(true);
  lines.push_back("BANK 2 4 4 CONST 1000 10 0 0 FXYE");
  for (const auto& [y, e] : std::vector<std::pair<double, double>>{{500, 20}, {0, 0}, {0, 10}, {300, 30}})
    lines.push_back(fxye_record(1000.0 + 10.0 * (lines.size() - 14), y, e));
  load(12, lines);
  expect_range(3, 1005.0f, 10.0f, 1035.0f);
  expect_points({{1, 1005.0f, 50.0f, 4.0f}, {2, 1025.0f, 0.0f, 1.0f}, {3, 1035.0f, 30.0f, 9.0f}});
}

// The same pattern on constant bins, in an STD bank (intensities per bin
// centre, variance the intensity) and in an FXYE bank multiplied by the bin
// widths (x the start of each bin): both read to the same points.
TEST_F(CurrentFormats, GsasStdAndFxyeBanksOfOnePatternReadToTheSamePoints) {
  single_pattern();
  Pattern_Slot(1).Job = -1;
  constexpr int npts = 23;
  constexpr float start = 5000.0f, width = 4.0f;
  std::vector<float> y;
  for (int i = 0; i < npts; ++i) y.push_back(static_cast<float>(40 + (i * 37) % 91));
  std::vector<std::string> std_bank = {"title", fio::fmt("(a,i6,i6,a)", "BANK 1", npts, (npts + 9) / 10, " CONST 5000 4 0 0 STD")};
  for (int first = 0; first < npts; first += 10)
    std_bank.push_back(fio::fmt("(10f8.0)", std::vector<float>(y.begin() + first, y.begin() + std::min(npts, first + 10))));
  load(12, std_bank);
  std::vector<Point> points;
  for (int i = 1; i <= npts; ++i)
    points.push_back({i, Pattern_Points.TXV(i, 1), Pattern_Points.Y(i, 1), Pattern_Points.VAR(i, 1)});
  ASSERT_EQ(measured().NPTS, npts);
  EXPECT_FLOAT_EQ(points.back().x, start + (npts - 1) * width);

  std::vector<std::string> fxye_bank = long_gsas_heading(true);
  fxye_bank.push_back(fio::fmt("(a,i6,i6,a)", "BANK 1", npts, npts, " CONST 4998 4 0 0 FXYE"));
  for (int i = 0; i < npts; ++i)
    fxye_bank.push_back(fxye_record(start - 0.5 * width + i * width, y[static_cast<std::size_t>(i)] * width,
                                    std::sqrt(y[static_cast<std::size_t>(i)]) * width));
  load(12, fxye_bank);
  expect_range(npts, start, width, start + (npts - 1) * width);
  expect_points(points);
}

TEST_F(CurrentFormats, GsasFxyeBanksReadByTwoPatternsPastCommentLines) {
  for (int n : {1, 2}) at1(Data_Codes, n) = "a";
  Pattern_Slot(1).Job = Pattern_Slot(2).Job = -1;
  // The first bank holds fewer records than its BANK line says; "#" lines
  // stand before the second BANK line, which keeps the heading's bin widths.
  std::vector<std::string> lines = long_gsas_heading(true);
  lines.push_back("BANK 1 4 4 CONST 1000 10 0 0 FXYE");
  for (int i = 0; i < 3; ++i) lines.push_back(fxye_record(1000 + 10 * i, 100.0 * (i + 1), 10));
  lines.push_back("# Data for the second bank");
  lines.push_back("");
  lines.push_back("BANK 2 2 2 CONST 3000 20 0 0 FXYE");
  lines.push_back(fxye_record(3000, 400, 40));
  lines.push_back(fxye_record(3020, 800, 40));
  load(12, lines);
  expect_range(3, 1005.0f, 10.0f, 1025.0f);
  expect_points({{3, 1025.0f, 30.0f, 1.0f}});
  load(12, {}, ".dat", 2);
  expect_range(2, 3010.0f, 20.0f, 3030.0f, 2);
  expect_points({{1, 3010.0f, 20.0f, 4.0f}, {2, 3030.0f, 40.0f, 4.0f}}, 2);
  EXPECT_EQ(Data_Reader_State.IBANK, 2);
}

TEST_F(CurrentFormats, GsasDamagedFxyeBanks) {
  single_pattern();
  Pattern_Slot(1).Job = -1;
  struct Case {
    std::string name;
    std::string bank;
    std::vector<std::string> records;
    std::string location;
    bool per_bin = true;
  };
  const std::string slog = "BANK 1 3 3 SLOG 1000 1002 0.001 0 FXYE";
  const std::vector<Case> cases = {
      {"a letter in a record", slog, {"1000 10 1", "1001 ten 1"},
       "a.dat, line 16, an x, y, e record of the FXYE bank"},
      {"two values in a record", slog, {"1000 10", "1001 10 1"},
       "line 15, an x, y, e record of the FXYE bank: the line holds too few values"},
      {"one record, cut short", slog, {"1000 10"}, "line 15: the bank holds no data record that reads"},
      {"a null value", slog, {"1000,,1"}, "line 15, an x, y, e record of the FXYE bank: x, y and e must be finite numbers"},
      {"x that does not increase", slog, {"1000 10 1", "1000 10 1"}, "line 16, an x, y, e record of the FXYE bank: x 1000.00 does not follow"},
      {"a negative deviation", slog, {"1000 10 -1"}, "line 15, an x, y, e record of the FXYE bank: the deviation e -1.00000 is negative"},
      {"x of zero in SLOG bins", slog, {"0 10 1"}, "line 15, an x, y, e record of the FXYE bank: x 0.00000 is not positive"},
      {"an SLOG ratio of zero", "BANK 1 3 3 SLOG 1000 1002 0 0 FXYE", {"1000 10 1"},
       "a.dat, line 14, the BANK line: the bin ratio BCOEF3 0.00000 of SLOG binning is not positive"},
      {"a CONST width of zero", "BANK 1 3 3 CONST 1000 0 0 0 FXYE", {"1000 10 1"},
       "line 14, the BANK line: the bin width BCOEF2 0.00000 of CONST binning is not positive"},
      {"no record", slog, {}, "a.dat, line 15: the bank holds no data record that reads"},
      {"no record before the next BANK line", slog, {"BANK 2"}, "line 15: the bank holds no data record that reads"},
      {"every point without weight", slog, {"1000 0 0", "1001 0 0"}, "line 15: every point of the bank has zero count and zero e"},
      {"one point of a TIME_MAP bank", "BANK 1 3 3 TIME_MAP 1 0 0 0 FXYE", {"1000 10 1"},
       "line 15: the TIME_MAP bank holds one point, a bin width needs the next one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = long_gsas_heading(c.per_bin);
    lines.push_back(c.bank);
    lines.insert(lines.end(), c.records.begin(), c.records.end());
    expect_stop(12, lines, intensity_box, c.location);
  }
}

// A bank shorter than its BANK line: the pattern is the points read, and the
// screen says how many the BANK line declares and how many were read; a
// bank read whole says nothing.
TEST_F(CurrentFormats, GsasShortBanksAreThePointsReadAndSaySo) {
  single_pattern();
  Pattern_Slot(1).Job = 0;
  struct Case {
    std::string name;
    int written;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"whole", 30, ""},
      {"whole, a trailing blank line", 30, "\n"},
      {"a full last record missing", 20, ""},
      {"a last record of 5 of its 10 pairs", 25, ""},
      {"a last record of 5 pairs and a trailing blank line", 25, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"title", "# a comment"};
    std::vector<std::string> bank = gsas_std_bank(c.written, " CONST 1000 5 0 0 STD");
    bank.front() = "BANK 1 30 3 CONST 1000 5 0 0 STD";
    lines.insert(lines.end(), bank.begin(), bank.end());
    if (!c.after.empty()) lines.push_back("");
    Recorded_Messages.screen.clear();
    load(12, lines);
    expect_range(c.written, 10.0f, 0.05f, 10.0f + 0.05f * static_cast<float>(c.written - 1));
    expect_points({{c.written, 10.0f + 0.05f * static_cast<float>(c.written - 1), 10.0f * c.written,
                    10.0f * c.written / static_cast<float>(std::max(1, c.written % 3)), std::max(1, c.written % 3)}});
    // The reading ends after the last record, or at the record that holds
    // fewer than its ten points.
    const int last_line = 3 + (c.written + 9) / 10;
    const std::string ended = c.written % 10 == 0 ? "the file ends after line " + std::to_string(last_line)
                                                  : "line " + std::to_string(last_line) + " is cut short";
    const std::string said = " => data file a.dat, GSAS bank 1: the BANK line declares 30 points, only " +
                             std::to_string(c.written) + " were read (" + ended + ")";
    EXPECT_EQ(has_text(Recorded_Messages.screen, said), c.written < 30);
  }
}

// A record short, blank or damaged among the records of a bank: the records
// after it would be lost, so the run stops at its line (only the last record
// of a bank may be short), and the pattern stays as it was.
TEST_F(CurrentFormats, GsasAShortRecordAmongTheRecordsStopsTheRun) {
  single_pattern();
  Pattern_Slot(1).Job = 0;
  struct Case {
    std::string name, replaced;
    std::string location;
  };
  const std::vector<Case> cases = {
      {"cut short", " 1  10.0 2  20.0", "a.dat, line 4, a data record: it holds 2 of its 10 points whole, and data records follow it"},
      {"blank", "", "a.dat, line 4, a data record: it is blank, and data records follow it"},
      {"damaged", " 1   1x0", "a.dat, line 4, a data record: it does not read, and data records follow it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"title"};
    std::vector<std::string> bank = gsas_std_bank(30, " CONST 1000 5 0 0 STD");
    lines.insert(lines.end(), bank.begin(), bank.end());
    lines[3] = c.replaced;
    expect_stop(12, lines, intensity_box, c.location);
  }
}

// The listing of the BANK line: the bank number, the channels and the
// records stand apart however many digits they have (a synchrotron bank of
// 59497 points in 59498 records, one more than its points).
TEST_F(CurrentFormats, GsasBankLineListingKeepsItsNumbersApart) {
  struct Case {
    std::string name, bank;
    int points, records;
    std::string listed;
  };
  const std::vector<Case> cases = {
      {"numbers of up to four digits", "BANK 1 20 20 CONS 500.0 1.0 0 0 FXYE", 20, 20,
       " -> IBANK,NCHAN,NREC:     1   20   20"},
      {"five digits", "BANK 1 59497 59497 CONS 500.0 1.0 0 0 FXYE", 59497, 59498,
       " -> IBANK,NCHAN,NREC:      1 59497 59497"},
      {"six digits and a bank of two", "BANK 12 100000 100000 CONS 500.0 1.0 0 0 FXYE", 100000, 100000,
       " -> IBANK,NCHAN,NREC:      12 100000 100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Allocate_Data_Patterns(1, c.points);
    single_pattern();
    Pattern_Slot(1).Job = 0;
    std::vector<std::string> lines = {"A synchrotron bank, x in centidegrees", c.bank};
    for (int i = 0; i < c.records; ++i)
      lines.push_back(fio::fmt("(f10.3,f12.3,f10.3)", 500.0f + static_cast<float>(i), 100.0f, 10.0f));
    ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
    load(12, lines);
    fio::close_unit(7);
    EXPECT_EQ(measured().NPTS, c.points);
    const std::vector<std::string> out = file_lines("x.out");
    EXPECT_TRUE(has_line(out, c.listed)) << c.listed;
    EXPECT_TRUE(has_line(out, " => The BANK line declares " + std::to_string(c.points) + " points; " +
                                  std::to_string(c.points) + " were read"));
  }
}

// A BANK line declaring more points than the program holds stops it before
// any record is read: the listing and the screen give both counts whole,
// apart from the words before them, however many digits they have.
TEST_F(CurrentFormats, GsasBankOfMorePointsThanTheProgramHoldsGivesBothCounts) {
  struct Case {
    std::string name;
    int max_point;
    // The points counted and the limit advised: a quarter more, the room of
    // a refinement's lists (none past the largest integer).
    std::string nchan, advised, first, second, screen;
  };
  const std::vector<Case> cases = {
      {"counts of up to four digits", 20, "30", "37", " => Program can handle   20 points, ",
       "                         30 points were input",
       " => Program can handle   20 points,    30 points were input"},
      {"five digits", 70000, "70001", "87501", " => Program can handle 70000 points, ",
       "                      70001 points were input",
       " => Program can handle 70000 points, 70001 points were input"},
      {"more digits than the field", 70000, "2000000000", "2000000000", " => Program can handle 70000 points, ",
       "                      2000000000 points were input",
       " => Program can handle 70000 points, 2000000000 points were input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Allocate_Data_Patterns(1, c.max_point);
    single_pattern();
    Pattern_Slot(1).Job = -1;
    Recorded_Messages.screen.clear();
    ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
    EXPECT_THROW(load(12, {"t", "BANK 1 " + c.nchan + " 1 CONST 1000 5 0 0 ESD", "   100.0     2.0"}), Program_Stop);
    fio::close_unit(7);
    const std::vector<std::string> out = file_lines("x.out");
    // The counts, then the line of the dimension file to change.
    const std::vector<std::string> advice = {
        " => MaxPOINT = " + std::to_string(c.max_point) +
            " (line 1 of the dimension file pradex.dim in the working directory) holds fewer than the " + c.nchan +
            " needed",
        " => Write that line as:  MaxPOINT = " + c.advised + "  ! points of one pattern"};
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()),
              (std::vector<std::string>{c.first, c.second, advice[0], advice[1]}));
    ASSERT_GE(Recorded_Messages.screen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(Recorded_Messages.screen.end() - 3, Recorded_Messages.screen.end()),
              (std::vector<std::string>{c.screen, advice[0], advice[1]}));
    EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many points");
  }
}

// The GSAS files of a table (headings of 0 to 30 lines with "#" lines,
// CONST, CONS, RALF and SLOG binning, STD, ESD, ALT and FXYE data, whole and
// short banks, records beyond the points, a last field cut, banks 2 and 4)
// read by the engine and by the library's pattern loader give the same
// points, and both say the same of a short bank.
TEST_F(CurrentFormats, GsasFilesReadToTheSamePointsByTheEngineAndThePatternLoader) {
  single_pattern();
  for (const gsas_test_files::File& c : gsas_test_files::files()) {
    SCOPED_TRACE(c.name);
    Pattern_Slot(1).Job = c.tof ? -1 : 0;
    Recorded_Messages.screen.clear();
    load(12, c.lines);
    const int npts = measured().NPTS;
    ASSERT_GE(npts, c.written - 1);
    EXPECT_EQ(has_text(Recorded_Messages.screen, " => data file a.dat, " + c.message), !c.message.empty());

    tlvr::powder_patterns::Powder_Pattern_Type p;
    tlvr::powder_patterns::Load_Powder_Pattern("a.dat", p, c.tof ? "GSASTOF" : "GSAS");
    if (!c.message.empty()) {
      EXPECT_EQ(tlvr::powder_patterns::Err_Patterns_Message, " " + c.message);
    } else {
      ASSERT_FALSE(tlvr::powder_patterns::Err_Patterns) << tlvr::powder_patterns::Err_Patterns_Message;
    }
    ASSERT_EQ(p.npoints, npts);
    for (int i = 1; i <= npts; ++i) {
      SCOPED_TRACE("point " + std::to_string(i));
      ASSERT_EQ(at1(p.x, i), Pattern_Points.TXV(i, 1));
      ASSERT_EQ(at1(p.y, i), Pattern_Points.Y(i, 1));
      ASSERT_EQ(at1(p.sigma, i), Pattern_Points.VAR(i, 1));
    }
    // The engine keeps the coefficients of an ALT bank of CONST bins as they
    // stand (in the positions' 1/32 units, beyond its last point); the
    // pattern's range is then that of its points.
    if (Pattern_Slot(1).Thmin < Pattern_Slot(1).Thmax) {
      EXPECT_EQ(p.x_min, Pattern_Slot(1).Thmin);
      EXPECT_EQ(p.step, Pattern_Slot(1).Step);
    } else {
      EXPECT_EQ(p.x_min, Pattern_Points.TXV(1, 1));
    }
    EXPECT_EQ(p.x_max, Pattern_Slot(1).Thmax);
  }
}

// -------------------------------------------------------------------- UXD

TEST_F(CurrentFormats, UxdLayouts) {
  single_pattern();
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<float> y;
  };
  std::vector<std::string> counts = fixture("uxd_counts.uxd");
  std::vector<std::string> cps = counts;
  cps[5] = "_2THETACPS";
  std::vector<std::string> plain_cps = counts;
  plain_cps[5] = "_CPS";
  for (std::size_t i = 6; i < plain_cps.size(); ++i) plain_cps[i] = plain_cps[i].substr(6);
  // The heading without its _STEPCOUNT, for data blocks of other counts.
  const std::vector<std::string> head(counts.begin(), counts.begin() + 4);
  auto with = [&](const std::vector<std::string>& data) {
    std::vector<std::string> l = head;
    l.insert(l.end(), data.begin(), data.end());
    return l;
  };
  const std::vector<Case> cases = {
      {"2theta and counts", counts, {100, 200, 0, 400, 500}},
      {"counts per second with step time 2", cps, {200, 400, 0, 800, 1000}},
      {"_CPS keeps its values", plain_cps, {100, 200, 0, 400, 500}},
      {"comma-delimited, a 2theta value and three counts", with({"_2THETACOUNTS", "10.00,1,2,3", "10.06,4,5,6"}),
       {1, 2, 3, 4, 5, 6}},
      {"tab-delimited, the last line shorter", with({"_COUNTS", "1\t2\t3", "4\t5\t6", "7\t8"}), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"blank-separated counts, blank and comment lines pass",
       with({"_COUNTS = 3", "skipped", "1 2 3", "", "; detector re-zeroed here", "4 5 6", "! a note", "7"}),
       {1, 2, 3, 4, 5, 6, 7}},
      {"a count reads whole", with({"_COUNTS", "3e1 2.5E2", "1"}), {30, 250, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      load(9, c.lines, ".uxd");
    } catch (const Program_Stop&) {
      FAIL() << Recorded_Messages.screen.back();
    }
    const int npts = static_cast<int>(c.y.size());
    expect_range(npts, 10.0f, 0.02f, 10.0f + 0.02f * static_cast<float>(npts - 1));
    for (int i = 1; i <= npts; ++i) {
      const float y = c.y[static_cast<std::size_t>(i - 1)];
      EXPECT_FLOAT_EQ(Pattern_Points.Y(i, 1), y) << i;
      EXPECT_FLOAT_EQ(Pattern_Points.VAR(i, 1), y == 0.0f ? 1.0f : y) << i;
      EXPECT_NEAR(Pattern_Points.TXV(i, 1), 10.0f + 0.02f * static_cast<float>(i - 1), 1.0e-5f) << i;
    }
  }
}

TEST_F(CurrentFormats, UxdListingNotesAndLongLines) {
  single_pattern();
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  // Counts per second without a step time take 1; a second range is noted.
  std::string long_line;
  for (int i = 1; i <= 60; ++i) long_line += " " + std::to_string(1000 + i);  // 300 characters
  load(9, {"_2THETA=5", "_STEPSIZE=0.1", "_2THETACPS", "5.0" + long_line, "11.0 3", "; range 2", "_2THETA=50",
           "_COUNTS", "1"},
       ".uxd");
  fio::close_unit(7);
  EXPECT_EQ(measured().NPTS, 61);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(60, 1), 1060.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(61, 1), 3.0f);
  const std::vector<std::string> out = file_lines("x.out");
  EXPECT_TRUE(has_line(out, " => Counts per second without _STEPTIME: a step time of 1 is taken"));
  EXPECT_TRUE(has_line(out, " => The file holds more than one scan range: only the first one is read"));
  // _STEPCOUNT above MaxPOINT: the point limit before any data.
  Allocate_Data_Patterns(1, 50);
  single_pattern();
  EXPECT_THROW(load(9, {"_STEPCOUNT=80", "_COUNTS", "1"}, ".uxd"), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many points");
  // No data keyword, or a value that is not a number.
  const std::string box = " Error on Socabim UXD Intensity file, check your instr parameter!";
  expect_stop(9, {"_2THETA=5", "_STEPSIZE=0.1"}, box, "a heading line: the file ends after line 2", ".uxd");
  expect_stop(9, {"_STEPSIZE=small", "_COUNTS", "1"}, box, "line 1, the value of _STEPSIZE is not a number", ".uxd");
  expect_stop(9, {"_COUNTS", "x"}, box, "no intensity could be read", ".uxd");
}

// A UXD file of `n` counts (100, 101, ...) eight a line from line 5 on, on
// the grid of start 20 and step 0.05.
std::vector<std::string> uxd_file(int n, const std::string& separator = " ") {
  std::vector<std::string> lines = {"_2THETA=20.0", "_STEPSIZE=0.05", "_STEPCOUNT=" + std::to_string(n), "_COUNTS"};
  for (int i = 0; i < n; i += 8) {
    std::string line;
    for (int k = i; k < std::min(n, i + 8); ++k) line += (k == i ? "" : separator) + std::to_string(100 + k % 900);
    lines.push_back(line);
  }
  return lines;
}

// Damaged UXD files stop at the line at fault, and leave the pattern as it
// was: no data line is passed over, and no count is lost.
TEST_F(CurrentFormats, UxdDamagedFilesStopAtTheirLine) {
  Allocate_Data_Patterns(1, 2200);
  single_pattern();
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string location;
  };
  const std::vector<std::string> good = uxd_file(2000);
  auto changed = [&](std::size_t index, const std::string& line) {
    std::vector<std::string> l = good;
    l[index] = line;
    return l;
  };
  std::vector<std::string> too_many_declared = good;
  too_many_declared[2] = "_STEPCOUNT=2100";
  std::vector<std::string> fewer_declared = good;
  fewer_declared[2] = "_STEPCOUNT=1999";
  std::vector<std::string> tabs = uxd_file(24, ";");
  tabs[5] = "108;109;;111;112;113;114;115";
  const std::vector<Case> cases = {
      {"a value with a letter among the counts", changed(104, "144 130 15x9 160 161 162 163 164"),
       "line 105, does not read: 144 130 15x9 160 161 162 163 164"},
      {"a fraction is no count", changed(104, "144 130 1/2 160 161 162 163 164"), "line 105, does not read"},
      {"a text line among the counts", changed(104, "detector re-zeroed here"),
       "line 105, holds text among the counts"},
      {"a line cut short", changed(104, "144 130 159"), "line 105, holds 3 values, a line of this scan holds 8"},
      {"a value too many", changed(104, "144 130 159 160 161 162 163 164 165"),
       "line 105, holds 9 values, a line of this scan holds 8"},
      {"an empty field between two separators", tabs, "line 6, holds an empty value"},
      {"more counts declared than given", too_many_declared,
       "line 254, it holds 2000 points, its _STEPCOUNT declares 2100: the last stands at line 254"},
      {"fewer counts declared than given", fewer_declared,
       "line 254, it holds 2000 points, its _STEPCOUNT declares 1999: line 254 holds point 2000"},
      {"an angle off the grid of the heading",
       {"_2THETA=20.0", "_STEPSIZE=0.05", "_2THETACOUNTS", "20.00 1 2", "20.20 3 4"},
       "line 5, gives point 3 the angle 20.20, where the start 20 and the step 0.05 put it at 20.1"},
      {"a step size that does not read", changed(1, "_STEPSIZE=0.05x"), "line 2, the value of _STEPSIZE is not a number"},
  };
  const std::string box = " Error on Socabim UXD Intensity file, check your instr parameter!";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_stop(9, c.lines, box, "data file a.uxd, " + c.location, ".uxd");
  }
}

// The engine and the library read a UXD file to the same points, or both
// refuse it.
TEST_F(CurrentFormats, UxdEngineAndLibraryReadTheSamePoints) {
  single_pattern();
  std::vector<std::string> commented = uxd_file(2000);
  commented.insert(commented.begin() + 104, "; detector re-zeroed here");
  std::vector<std::string> damaged = uxd_file(2000);
  damaged[104] = "144 130 15x9 160 161 162 163 164";
  std::vector<std::string> declared = uxd_file(2000);
  declared[2] = "_STEPCOUNT=2100";
  const std::vector<std::vector<std::string>> files = {
      uxd_file(2000), commented, damaged, declared, uxd_file(13, ";"), uxd_file(17, "\t"), uxd_file(9, ","),
      {"_2THETA=20.0", "_STEPSIZE=0.05", "_2THETACOUNTS", "20.00 1 2 3", "20.15 4 5 6", "20.30 7"},
      {"_2THETA=20.0", "_STEPSIZE=0.05", "_COUNTS", "1 2 3", "4 5", "6"},
  };
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE("file " + std::to_string(f + 1));
    bool engine_read = true;
    try {
      load(9, files[f], ".uxd");
    } catch (const Program_Stop&) {
      engine_read = false;
    }
    fio::close_unit(4);
    test_support::expect_the_library_reads_alike(engine_read, "a.uxd", "SOCABIM");
  }
}

// ------------------------------------------------------------ PANalytical

// Files written here from known values; the reader gives them back.
std::vector<float> ramp(int n) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>((i * 37) % 1000);
  return y;
}

std::vector<std::string> udf_file(const std::vector<float>& y, float thmin, float step) {
  const float thmax = thmin + step * static_cast<float>(y.size() - 1);
  std::vector<std::string> lines = {"SampleIdent,Sample 1 ,/", "LabdaAlpha1,         1.54060,/",
                                    "DataAngleRange," + fio::fmt("(f0.4,a,f0.4)", thmin, ",", thmax) + ",/",
                                    "ScanStepSize," + fio::fmt("(f0.4)", step) + ",/", "RawScan"};
  std::string row;
  for (std::size_t i = 0; i < y.size(); ++i) {
    row += fio::fmt("(f8.0)", y[i]) + (i % 8 == 7 || i + 1 == y.size() ? "" : ",");
    if (i % 8 == 7 || i + 1 == y.size()) lines.push_back(row), row.clear();
  }
  return lines;
}

// An XRDML scan whose counts stand in the element of schema 1.x files, or of
// schema 2.x files (after their beam attenuation factors).
std::vector<std::string> xrdml_file(const std::vector<float>& y, float thmin, float thmax, bool schema_2 = false) {
  std::string values;
  for (float v : y) values += (values.empty() ? "" : " ") + fio::fmt("(i0)", static_cast<int>(v));
  std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                    "<xrdMeasurements>",
                                    "<dataPoints>",
                                    "<positions axis=\"2Theta\" unit=\"deg\">",
                                    "<startPosition>" + fio::fmt("(f0.4)", thmin) + "</startPosition>",
                                    "<endPosition>" + fio::fmt("(f0.4)", thmax) + "</endPosition>",
                                    "</positions>"};
  if (schema_2) {
    lines.push_back("<beamAttenuationFactors>1 1</beamAttenuationFactors>");
    lines.push_back("<counts unit=\"counts\">" + values + "</counts>");
  } else {
    lines.push_back("<intensities unit=\"counts\">" + values + "</intensities>");
  }
  lines.push_back("</dataPoints>");
  return lines;
}

std::vector<std::string> csv_file(const std::vector<float>& y, float thmin, float step, int announced) {
  std::vector<std::string> lines = {"[Measurement conditions]", "Title 1,my sample", "K-Alpha1 wavelength,1.5406",
                                    "Data angle range," + fio::fmt("(f0.4,a,f0.4)", thmin, ",",
                                                                   thmin + step * static_cast<float>(y.size() - 1)),
                                    "Scan step size," + fio::fmt("(f0.4)", step),
                                    "No. of points," + std::to_string(announced), "[Scan points]", "Angle,Intensity"};
  for (std::size_t i = 0; i < y.size(); ++i)
    lines.push_back(fio::fmt("(f0.4,a,f0.1)", thmin + step * static_cast<float>(i), ",", y[i]));
  return lines;
}

void expect_pattern(const std::vector<float>& y, float thmin, float step) {
  EXPECT_EQ(at1(Measured_Patterns, 1).NPTS, static_cast<int>(y.size()));
  EXPECT_NEAR(Pattern_Slot(1).Thmin, thmin, 1.0e-5f);
  EXPECT_NEAR(Pattern_Slot(1).Step, step, 1.0e-6f);
  for (int i = 1; i <= static_cast<int>(y.size()); ++i) {
    const float v = y[static_cast<std::size_t>(i - 1)];
    ASSERT_FLOAT_EQ(Pattern_Points.Y(i, 1), v) << i;
    ASSERT_FLOAT_EQ(Pattern_Points.VAR(i, 1), v <= 1.0e-5f ? 1.0f : v) << i;
    ASSERT_NEAR(Pattern_Points.TXV(i, 1), thmin + step * static_cast<float>(i - 1), 1.0e-3f) << i;
  }
}

TEST_F(CurrentFormats, PanalyticalFilesReadBack) {
  single_pattern();
  // UDF from 10 to 20 in steps of 0.02: 501 points, 62 full records and one of 5.
  const std::vector<float> y501 = ramp(501);
  load(13, udf_file(y501, 10.0f, 0.02f), ".udf");
  expect_pattern(y501, 10.0f, 0.02f);
  EXPECT_EQ(measured().Constant_Step, 1);
  // XRDML of both schemas: the same points.
  for (bool schema_2 : {false, true}) {
    SCOPED_TRACE(schema_2 ? "XRDML 2.x" : "XRDML 1.x");
    at1(Measured_Patterns, 1).NPTS = 0;
    load(13, xrdml_file(y501, 10.0f, 20.0f, schema_2), ".xrdml");
    expect_pattern(y501, 10.0f, 0.02f);
  }
  // csv: the 98 points announced.
  const std::vector<float> y98 = ramp(98);
  load(13, csv_file(y98, 5.0f, 0.05f, 98), ".csv");
  expect_pattern(y98, 5.0f, 0.05f);
  EXPECT_EQ(measured().Constant_Step, 0);
  // Case of the extension ignored.
  for (const std::string ext : {".Csv", ".cSV", ".CSV"}) {
    SCOPED_TRACE(ext);
    at1(Measured_Patterns, 1).NPTS = 0;
    load(13, csv_file(y98, 5.0f, 0.05f, 98), ext);
    EXPECT_EQ(measured().NPTS, 98);
  }
  // A csv line without a comma gives both numbers.
  load(13, {"No. of points,2", "[Scan points]", "Angle,Intensity", "1.0 5", "2.5 6"}, ".csv");
  expect_points({{1, 1.0f, 5.0f, 5.0f}, {2, 2.5f, 6.0f, 6.0f}});
  // An XRDML scan of 100,000 intensities on one line.
  Allocate_Data_Patterns(1, 100000);
  single_pattern();
  const std::vector<float> big = ramp(100000);
  load(13, xrdml_file(big, 5.0f, 5.0f + 0.001f * 99999.0f), ".xrdml");
  EXPECT_EQ(measured().NPTS, 100000);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(100000, 1), big.back());
  EXPECT_FLOAT_EQ(Pattern_Points.Y(54321, 1), big[54320]);
}

TEST_F(CurrentFormats, JcpRecordsOfFivePoints) {
  single_pattern();
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  // 11 points from 10.0 in steps of 0.02: three records, the last of the
  // one point left; points 2 .. 5 of a record follow its x by the step.
  std::vector<std::string> lines = {"## TITLE= a pattern", "##$WAVELENGTH ALPHA1=1.5406", "## FIRSTX=10.0",
                                    "## LASTX=10.2", "## DELTAX=0.02", "## NPOINTS=11", "## XYDATA= X++<Y..Y>"};
  for (int k = 0; k < 3; ++k) {
    std::vector<float> v;
    for (int j = 1; j <= (k == 2 ? 1 : 5); ++j) v.push_back(static_cast<float>(5 * k + j));
    lines.push_back(fio::fmt("(f9.3,1x,5f11.3)", 10.0f + 0.1f * k, v));
  }
  lines.push_back("## END=");
  load(13, lines, ".jcp");
  fio::close_unit(7);
  EXPECT_EQ(measured().NPTS, 11);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, 10.0f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmax, 10.2f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Step, 0.02f);
  EXPECT_EQ(measured().Constant_Step, 0);
  expect_points({{1, 10.0f, 1.0f, 1.0f}, {5, 10.08f, 5.0f, 5.0f}, {7, 10.12f, 7.0f, 7.0f}, {11, 10.2f, 11.0f, 11.0f}});
  const std::vector<std::string> out = file_lines("x.out");
  for (const std::string line :
       {" => Reading a profile DATA file in format: PANalytical-JCP", " -> Title: a pattern",
        " -> K-Alpha1 wavelength:    1.54060", " -> Initial angle:   10.00000", " -> Final   angle:   10.20000",
        " -> Scan step size:   0.020000", " -> No. of points:    11"})
    EXPECT_TRUE(has_line(out, line)) << line;
  // Without NPOINTS the data block has no count: the JCAMP-DX scan requires
  // it, and the XYDATA line is refused.
  lines.erase(lines.begin() + 5);
  expect_stop(13, lines, interrupted, "a.jcp, line 6 comes before the NPOINTS line that gives its count", ".jcp");
  // NPOINTS above MaxPOINT: the point limit, before the fault of a data line.
  Allocate_Data_Patterns(1, 50);
  single_pattern();
  EXPECT_THROW(load(13, {"## DELTAX= 0.02", "## NPOINTS= 80", "## XYDATA= X++<Y..Y>", "10.0 x", "## END="}, ".jcp"),
               Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many points");
}

TEST_F(CurrentFormats, PanalyticalDamagedFiles) {
  single_pattern();
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string extension, first_line, location;
  };
  const std::string xr = " Error reading a profile XRDML-DATA file: ";
  const std::vector<Case> cases = {
      {"unknown extension", {"1 2"}, ".raw", "", "the extension \".raw\" is none of .csv, .udf, .jcp and .xrdml"},
      {"csv heading ends", {"Title 1,x"}, ".csv", " Error reading a profile CSV-DATA file: end of file!", "line 1"},
      {"csv angle range not numbers", {"Data angle range,a,b", "[Scan points]"}, ".csv", "",
       "line 1, the value of \"Data angle range\" does not read"},
      // A CSV point is x and y on its line, neither cut nor given a third.
      {"csv point cut to its x", {"No. of points,3", "[Scan points]", "Angle,Intensity", "1.0,5", "1.5", "2.0,7"},
       ".csv", " Error reading a profile CSV-DATA file:", "line 5: \"1.5\" (it holds 1 value, a point needs 2)"},
      {"csv last point cut to its x", {"No. of points,2", "[Scan points]", "Angle,Intensity", "1.0,5", "1.5,"},
       ".csv", " Error reading a profile CSV-DATA file:", "line 5: \"1.5,\" (it holds 1 value, a point needs 2)"},
      {"csv file ending before its points", csv_file(ramp(98), 5.0f, 0.05f, 100), ".csv",
       " Error reading a profile CSV-DATA file:", "a.csv: the file ends after point 98, its heading declares 100 points"},
      {"csv point of three values", {"No. of points,2", "[Scan points]", "Angle,Intensity", "1.0,5,2", "1.5,6,1"},
       ".csv", " Error reading a profile CSV-DATA file:",
       "line 4: \"1.0,5,2\" (it holds 3 values, a point of this file holds 2)"},
      {"csv intensity not a number", {"No. of points,2", "[Scan points]", "Angle,Intensity", "1.0,5", "1.5,6x"},
       ".csv", " Error reading a profile CSV-DATA file:", "line 5: \"1.5,6x\" (its value 2 does not read as a number)"},
      {"udf heading ends", {"SampleIdent,x ,/"}, ".udf", " Error reading a profile UDF-DATA file: end of file!", ""},
      {"udf record does not read", {"DataAngleRange,1,2,/", "ScanStepSize,0.5,/", "RawScan", "  1.0 , x"}, ".udf",
       "", "line 4, a data record does not read"},
      {"jcp heading ends", {"## TITLE= t"}, ".jcp", " Error reading a profile JCP-DATA file: end of file!", ""},
      {"jcp record does not read", {"## DELTAX=0.02", "## NPOINTS=5", "## XYDATA= X++<Y..Y>", "  abc"}, ".jcp",
       " Error reading a profile JCP-DATA file:", "line 4 does not read (its value 1 does not read as a number)"},
      {"xrdml without positions", {"<a>"}, ".xrdml", xr + "end of file!", ""},
      {"xrdml one intensity", xrdml_file({5.0f}, 10, 20), ".xrdml", "", "1 intensity given, a scan needs two"},
      {"xrdml intensities not numbers",
       {"<positions axis=\"2Theta\" unit=\"deg\">", "<startPosition>1</startPosition>", "<endPosition>2</endPosition>",
        "<intensities unit=\"counts\">1 x 3</intensities>"},
       ".xrdml", xr + "error reading the intensities", ""},
      {"xrdml without counts",
       {"<positions axis=\"2Theta\" unit=\"deg\">", "<startPosition>1</startPosition>", "<endPosition>2</endPosition>",
        "<counts unit=\"cps\">1 2 3</counts>"},
       ".xrdml", xr + "<intensities unit=\"counts\"> or <counts unit=\"counts\"> string not found!", ""},
      {"xrdml 2.x counts without their closing tag",
       {"<positions axis=\"2Theta\" unit=\"deg\">", "<startPosition>1</startPosition>", "<endPosition>2</endPosition>",
        "<counts unit=\"counts\">1 2 3"},
       ".xrdml", "", "</counts> is not on the line of <counts unit=\"counts\">"},
      {"xrdml end tag on another line",
       {"<positions axis=\"2Theta\" unit=\"deg\">", "<startPosition>1", "</startPosition>"}, ".xrdml", "",
       "</startPosition> is not on the line of <startPosition>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_stop(13, c.lines, c.extension == ".raw" ? intensity_box : interrupted, c.location, c.extension);
    if (!c.first_line.empty()) {
      EXPECT_TRUE(has_text(Recorded_Messages.screen, c.first_line));
    }
  }
}

TEST_F(CurrentFormats, InvalidInstrumentCodes) {
  single_pattern();
  for (int ins : {15, -12, -1, -5, -13}) {
    SCOPED_TRACE(ins);
    EXPECT_THROW(load(ins, {"1 2 3"}), Program_Stop);
    EXPECT_EQ(Recorded_Messages.boxes.back().text, " Invalid INSTR parameter");
  }
}

}  // namespace
