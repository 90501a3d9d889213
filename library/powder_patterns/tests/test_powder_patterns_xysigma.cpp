// XYSigma files: written and read back, the free header, the INTER line's
// multipliers and re-gridding (against a natural cubic spline computed here
// in double precision), and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_powder_patterns.h"
#include "xysigma_wide_values.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::Pattern_Files;
using powder_patterns_test::read_text;

namespace {

// The natural cubic spline through the points: moments from the tridiagonal
// system solved by elimination, values from the moment form on each
// interval (the end intervals continued outside).
class Natural_Spline {
 public:
  Natural_Spline(std::vector<double> x, std::vector<double> y) : x_(std::move(x)), y_(std::move(y)), m_(x_.size()) {
    const std::size_t n = x_.size();
    std::vector<double> diag(n, 1.0), upper(n, 0.0), rhs(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double h0 = x_[i] - x_[i - 1], h1 = x_[i + 1] - x_[i];
      const double lower = h0 / diag[i - 1];
      diag[i] = 2.0 * (h0 + h1) - lower * upper[i - 1];
      upper[i] = h1;
      rhs[i] = 6.0 * ((y_[i + 1] - y_[i]) / h1 - (y_[i] - y_[i - 1]) / h0) - lower * rhs[i - 1];
    }
    for (std::size_t i = n - 1; i-- > 1;) m_[i] = (rhs[i] - upper[i] * m_[i + 1]) / diag[i];
  }
  double operator()(double t) const {
    const auto it = std::upper_bound(x_.begin(), x_.end(), t);
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - x_.begin()), 1, x_.size() - 1) - 1;
    const double h = x_[i + 1] - x_[i], a = x_[i + 1] - t, b = t - x_[i];
    return m_[i] * a * a * a / (6 * h) + m_[i + 1] * b * b * b / (6 * h) + (y_[i] / h - m_[i] * h / 6) * a +
           (y_[i + 1] / h - m_[i + 1] * h / 6) * b;
  }

 private:
  std::vector<double> x_, y_, m_;
};

std::string data_line(double x, double y, double s) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%14.5f%14.5f%14.5f", x, y, s);
  return buf;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A pattern of n points at a variable step from 10 to 20.
struct Variable_Step_Points {
  std::vector<double> x, y;
  explicit Variable_Step_Points(int n) {
    for (int k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / (n - 1);
      // Values as a file holds them: five decimals.
      x.push_back(std::round((10.0 + 10.0 * (t + 0.05 * std::sin(2.0 * M_PI * t))) * 1e5) / 1e5);
      y.push_back(std::round((100.0 + 50.0 * std::sin(x.back())) * 1e5) / 1e5);
    }
  }
  std::string file(const std::string& inter) const {
    std::string text = "XYDATA\nTITLE variable step\nCOND: x\nFILE: y\nTEMP   10.0\n" + inter + "\n";
    for (std::size_t k = 0; k < x.size(); ++k) text += data_line(x[k], y[k], std::sqrt(y[k])) + "\n";
    return text;
  }
};

class XYSigma : public Pattern_Files {
 protected:
  static Powder_Pattern_Type read(const std::string& text) {
    Powder_Pattern_Type p;
    read_text(Parse_XYSigma_File, text, p);
    return p;
  }
};

Powder_Pattern_Type sample_pattern(int n, bool constant_step) {
  Powder_Pattern_Type p;
  New_Powder_Pattern(p, n);
  p.title = "Written pattern";
  p.kind = "xrays_cw";
  p.scattering_variable = "2theta";
  p.instrument = " 10  - XYSIGMA";
  p.conversion = {1.54056f, 1.54439f, 0.5f, 0.0f, 0.0f};
  p.t_sample = 295.5f;
  p.t_setting = 300.0f;
  p.monitor = 12345.0f;
  p.constant_step = constant_step;
  for (int i = 0; i < n; ++i) {
    p.x[i] = 5.0f + 0.1f * static_cast<float>(i) + (constant_step ? 0.0f : 0.003f * static_cast<float>(i * i));
    p.y[i] = 1000.0f / (1.0f + static_cast<float>(i)) - 17.25f;
    p.sigma[i] = i == 3 ? 4.0e-7f : 0.25f * static_cast<float>(i + 1);  // point 4 written as 0.000632456
  }
  return p;
}

TEST_F(XYSigma, WrittenPatternReadsBack) {
  for (const bool constant_step : {true, false}) {
    SCOPED_TRACE(constant_step);
    const Powder_Pattern_Type out = sample_pattern(14, constant_step);
    const std::string file = path("written.xys");
    Save_Pattern_XYSigma(file, out);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    const std::string text = file_text(file);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 9u + 14u);
    EXPECT_EQ(lines[3], "FILE: " + file + "   Wavelengths:   1.54056  1.54439  0.50000");
    EXPECT_EQ(lines[4], "TEMP   295.500   300.000");
    EXPECT_EQ(lines[5], std::string("INTER   1.0000  1.0000  ") + (constant_step ? "2" : "0") +
                            " 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
    EXPECT_EQ(lines[6], "! MONITOR & N POINTS     12345.00      14");
    EXPECT_EQ(lines[8], "!     2theta            Y          Sigma ");

    const Powder_Pattern_Type in = read(text);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(in.npoints, 14);
    EXPECT_EQ(in.title, "Written pattern");
    EXPECT_EQ(in.t_sample, 295.5f);
    EXPECT_EQ(in.t_setting, in.t_sample);
    EXPECT_EQ(in.constant_step, constant_step);
    EXPECT_EQ(in.monitor, 0.0f);  // neither monitor nor conversion come back
    EXPECT_EQ(in.conversion[0], 0.0f);
    for (int i = 0; i < 14; ++i) {
      // Every value reads back as written, every deviation however small.
      EXPECT_EQ(in.x[i], out.x[i]);
      EXPECT_EQ(in.y[i], out.y[i]);
      const double written = std::sqrt(out.sigma[i]);
      EXPECT_EQ(in.sigma[i], static_cast<double>(written) * written) << "point " << i + 1;
    }
    EXPECT_FLOAT_EQ(in.sigma[3], 4.0e-7f);
    EXPECT_EQ(Patterns_Note, "") << "nothing taken in place of a value of the file";
  }
}

TEST_F(XYSigma, ExcludedPointsAreLeftOutButCounted) {
  const Powder_Pattern_Type out = sample_pattern(12, true);
  std::vector<bool> excluded(12, false);
  excluded[0] = excluded[5] = excluded[11] = true;
  const std::string file = path("excluded.xys");
  Save_Pattern_XYSigma(file, out, excluded);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  const std::vector<std::string> lines = lines_of(file_text(file));
  ASSERT_EQ(lines.size(), 9u + 9u);
  EXPECT_EQ(lines[6], "! MONITOR & N POINTS     12345.00      12");
  // The first line is the second point, each value read back as itself.
  std::istringstream first(lines[9]);
  float x = 0.0f, y = 0.0f, s = 0.0f;
  ASSERT_TRUE(first >> x >> y >> s) << lines[9];
  EXPECT_EQ(x, out.x[1]);
  EXPECT_EQ(y, out.y[1]);
  EXPECT_EQ(s, static_cast<float>(std::sqrt(out.sigma[1])));  // read back in single precision
}

// Values F14.5 cannot give back -- count sums of 1e8 and more (beyond its
// field), deviations with digits below its decimals, the largest reals --
// are written so that they read back as themselves, each point on its line;
// a point F14.5 holds keeps its columns. Header numbers beyond their fields
// read back too.
TEST_F(XYSigma, ValuesTooWideForTheFieldReadBackAsWritten) {
  // The values every reader takes, and reals beyond them: the largest, an x
  // of 1e9, deviations whose square the library's reader alone takes.
  std::vector<xysigma_wide_values::Point> points = {
      {9.0f, 3.0e38f, 1.7e19f}, {9.1f, -1.5e9f, 38729.8f}, {9.2f, 0.000123456f, 0.0011f},
      {9.3f, 123.456789f, 0.0023456789f}, {1.0e9f, 7.0f, 2.6457513f}};
  for (const xysigma_wide_values::Point& p : xysigma_wide_values::points()) points.push_back(p);
  Powder_Pattern_Type out = xysigma_wide_values::pattern(points);
  out.title = "Wide values";
  out.scattering_variable = "TOF";
  out.conversion = {7476.98f, -2.5f, 0.0f, 0.0f, 0.0f};
  out.t_sample = 2.5e7f;
  out.t_setting = 300.0f;
  const std::string file = path("wide.xys");
  Save_Pattern_XYSigma(file, out);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  const std::string text = file_text(file);
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 9u + points.size());
  EXPECT_EQ(lines[3], "FILE: " + file + "   TOF Dtt1, Dtt2:   7476.98 -2.50000");
  EXPECT_EQ(lines[6], "! MONITOR & N POINTS      1.5e+12      " + std::to_string(points.size()));
  EXPECT_EQ(lines.back(), data_line(13.0, 482.75, 2.5));

  const Powder_Pattern_Type in = read(text);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(in.npoints, static_cast<int>(points.size()));
  EXPECT_EQ(in.t_sample, out.t_sample);
  for (std::size_t k = 0; k < points.size(); ++k) {
    SCOPED_TRACE(lines[9 + k]);
    EXPECT_EQ(in.x[k], out.x[k]);
    EXPECT_EQ(in.y[k], out.y[k]);
    // The deviation written is the square root of the variance held.
    const double written = std::sqrt(out.sigma[k]);
    EXPECT_EQ(in.sigma[k], static_cast<double>(written) * written);
  }
}

// The monitor is written as the count it stands for: the largest count a
// counter gives (2147483647, held as the single real 2^31) reads back as a
// count and as the same real; other monitors as their fields write them.
TEST_F(XYSigma, TheMonitorIsWrittenAsTheCountItStandsFor) {
  struct Case {
    float monitor;
    std::string written;
    bool count;  // within the counts a counter gives
  };
  const Case cases[] = {{2147483647.0f, "2147483647", true}, {2147483520.0f, "2147483520", true},
                        {12345.0f, "12345.00", true}, {0.0f, "0.00", true}, {1.5e12f, "1.5e+12", false}};
  for (const Case& c : cases) {
    Powder_Pattern_Type p = sample_pattern(11, true);
    p.monitor = c.monitor;
    const std::string file = path("monitor.xys");
    Save_Pattern_XYSigma(file, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    const std::string line = lines_of(file_text(file))[6];
    std::istringstream in(line.substr(std::string("! MONITOR & N POINTS ").size()));
    std::string monitor_text;
    int points = 0;
    ASSERT_TRUE(in >> monitor_text >> points) << line;
    EXPECT_EQ(monitor_text, c.written) << line;
    EXPECT_EQ(points, 11) << line;
    const double value = std::stod(monitor_text);
    EXPECT_EQ(static_cast<float>(value), c.monitor) << line;
    if (c.count) {
      EXPECT_LE(value, 2147483647.0) << line;
    }
  }
}

TEST_F(XYSigma, FileLineFollowsTheScatteringVariable) {
  struct Case {
    std::string variable;
    std::string tail;
  };
  const Case cases[] = {{"2Theta", "   Wavelengths:   1.54056  1.54439  0.50000"},
                        {"tof", "   TOF Dtt1, Dtt2:   1.54056  1.54439"},
                        {"Q", ""}};
  for (const Case& c : cases) {
    Powder_Pattern_Type p = sample_pattern(11, true);
    p.scattering_variable = c.variable;
    const std::string file = path("variable.xys");
    Save_Pattern_XYSigma(file, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(lines_of(file_text(file))[3], "FILE: " + file + c.tail);
  }
}

TEST_F(XYSigma, ColumnsAndFreeHeaders) {
  std::string two = "x y file\n";
  std::string three = "! deviations on some lines\n";
  for (int i = 0; i < 12; ++i) {
    two += std::to_string(10 + i) + " " + std::to_string(i - 2) + "\n";
    three += std::to_string(10 + i) + " 5" + (i % 2 ? " 0.5\n" : "\n");
  }
  const Powder_Pattern_Type p2 = read(two);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(p2.npoints, 12);
  EXPECT_EQ(p2.title, "x y file");
  EXPECT_EQ(p2.sigma[0], 2.0f);  // the variance of a count when the file gives no deviation
  EXPECT_EQ(p2.sigma[2], 1.0f);  // 1 for a count of 0
  EXPECT_EQ(p2.step, 1.0f);
  EXPECT_FALSE(p2.constant_step);

  // Deviations on some lines only: the file's layout is x, y and a
  // deviation (as many lines give three values as two, and a line cut short
  // is likelier than one of a value more), and the first line without one
  // is refused at its line; no deviation is made up for it.
  read(three);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message,
            " Error in Intensity file, the line does not hold the values of the file's other lines (it holds 2 "
            "values, a point needs 3) at line 2: \"10 5\"");

  // Keywords work inside comments.
  const Powder_Pattern_Type p4 =
      read("scan 7\n!   TITLE   my title\n# Scattering variable: Q\n" + two.substr(9));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p4.npoints, 12);
  EXPECT_EQ(p4.title, "my title");
  EXPECT_EQ(p4.scattering_variable, "Q");
  EXPECT_EQ(p4.x[0], 10.0f);
}

TEST_F(XYSigma, FileWithoutHeadingKeepsItsFirstPoint) {
  // A first line from which two numbers read is the first point; the
  // pattern then has no title.
  struct Case {
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {"blank-separated", "20.0 100\n21.0 500\n22.0 300\n23.0 200\n"},
      {"leading blanks, x y sigma", "   20.0 100 10\n21.0 500 22.36\n22.0 300 17.32\n23.0 200 14.14\n"},
      {"tabs, last line without its end", "20.0\t100\n21.0\t500\n22.0\t300\n23.0\t200"},
      {"a comment after the first point", "20.0 100\n! between\n21.0 500\n22.0 300\n23.0 200\n"},
  };
  const float x[] = {20.0f, 21.0f, 22.0f, 23.0f};
  const float y[] = {100.0f, 500.0f, 300.0f, 200.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Powder_Pattern_Type p = read(c.text);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, 4);
    EXPECT_EQ(p.title, "");
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(p.x[i], x[i]) << "point " << i + 1;
      EXPECT_EQ(p.y[i], y[i]) << "point " << i + 1;
    }
    EXPECT_EQ(p.x_min, 20.0f);
    EXPECT_EQ(p.x_max, 23.0f);
    EXPECT_EQ(p.y_max, 500.0f);
  }
}

// A line of zeros is a point where it stands, at the start, among the
// points and after them; its deviation of 0 is none, and that of a count (1
// for a count of 0) is taken and said.
TEST_F(XYSigma, ALineOfZerosIsAPointWhereItStands) {
  std::string text = "zeros\n";
  for (int i = 1; i <= 12; ++i) text += (i == 4 ? std::string("0 0 0") : std::to_string(i) + " 3 1") + "\n";
  text += "0.0 0.0 0.0\n99 99 9\n";
  const Powder_Pattern_Type p = read(text);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(p.npoints, 14);
  EXPECT_EQ(p.x[3], 0.0f);
  EXPECT_EQ(p.sigma[3], 1.0f);
  EXPECT_EQ(p.x[12], 0.0f);
  EXPECT_EQ(p.sigma[12], 1.0f);
  EXPECT_EQ(p.x[13], 99.0f);
  EXPECT_EQ(p.sigma[13], 81.0f);
  EXPECT_EQ(p.x_max, 99.0f);
  EXPECT_EQ(Patterns_Note, Zero_Sigma_Note(5, 2));
  EXPECT_EQ(Patterns_Note,
            "line 5 gives the sigma 0, which is no deviation: the sigma of a count of its y (sqrt(|y|), 1 for a y of "
            "0) is taken for it (and for 1 more line)");
}

// The deviations of a file: each above zero as written (however small or
// large: its square held in double precision), one of 0 taken as that of a
// count and said, one below zero refused at its line.
TEST_F(XYSigma, DeviationsAsWrittenAZeroSaidANegativeRefused) {
  struct Case {
    std::string name, text;
    std::vector<double> variances;
    std::string note, error;
  };
  // Each deviation as written, in double precision, squared.
  const auto sq = [](double d) { return d * d; };
  const Case cases[] = {
      {"deviations below 0.001", "10.0 0.00100 0.000005\n10.5 0.002 0.00002\n11.0 0.003 0.00002\n11.5 0.004 0.00001\n",
       {sq(0.000005), sq(0.00002), sq(0.00002), sq(0.00001)}, "", ""},
      {"a deviation of 0", "11.0 100.0 10.0\n11.5 121.0 11.0\n12.0 129.0 0\n12.5 135.0 11.6\n",
       {100.0, 121.0, 129.0, sq(11.6)}, Zero_Sigma_Note(3, 1), ""},
      {"every deviation 0", "title\n1.0 4.0 0\n2.0 9.0 0\n3.0 0.0 0\n", {4.0, 9.0, 1.0}, Zero_Sigma_Note(2, 3), ""},
      {"a deviation below zero", "11.0 100.0 10.0\n11.5 121.0 -11.0\n12.0 129.0 11.4\n", {}, "",
       " Error in Intensity file, a standard deviation below zero at line 2: \"11.5 121.0 -11.0\""},
      {"deviations from 1e-30 to 1e30", "11.0 100.0 1e-30\n11.5 121.0 3.3e-21\n12.0 129.0 1e20\n12.5 135.0 1e30\n",
       {sq(1e-30), sq(3.3e-21), sq(1e20), sq(1e30)}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Powder_Pattern_Type p = read(c.text);
    if (!c.error.empty()) {
      EXPECT_TRUE(Err_Patterns);
      EXPECT_EQ(Err_Patterns_Message, c.error);
      continue;
    }
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, static_cast<int>(c.variances.size()));
    for (std::size_t k = 0; k < c.variances.size(); ++k) EXPECT_EQ(p.sigma[k], c.variances[k]) << k;
    EXPECT_EQ(Patterns_Note, c.note);
  }
}

TEST_F(XYSigma, InterLineScalesAndRegrids) {
  const Variable_Step_Points points(250);
  const Powder_Pattern_Type p = read(points.file("INTER   1.0000  1.0000  1 0.05000"));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(p.npoints, 201);
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_NEAR(p.x_max, 20.0f, 2e-5f);
  const Natural_Spline spline(points.x, points.y);
  for (int i = 0; i < 201; ++i) {
    EXPECT_EQ(p.x[i], (1000 + 5 * i) / 100.0) << "the decimal 10 + 0.05 i";
    const double expected = spline(p.x[i]);
    EXPECT_NEAR(p.y[i], expected, 1e-5 * std::fabs(expected)) << "point " << i + 1;
  }

  // A step that would need more points than the file has lines: the points
  // read, at their mean step.
  const Powder_Pattern_Type fine = read(points.file("INTER   1.0000  1.0000  1 0.00100"));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(fine.npoints, 250);
  EXPECT_FLOAT_EQ(fine.step, 10.0f / 249.0f);

  // Multipliers of 0 or below act as 1.
  struct Case {
    std::string inter;
    float x_factor, y_factor;
  };
  const Case cases[] = {{"INTER 0.0 -2.0 0 0.0", 1.0f, 1.0f}, {"INTER 2.0 0.5 2 0.0", 2.0f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inter);
    const Powder_Pattern_Type s = read(points.file(c.inter));
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(s.npoints, 250);
    EXPECT_NEAR(s.x[7], c.x_factor * points.x[7], 1e-4);
    EXPECT_NEAR(s.y[7], c.y_factor * points.y[7], 1e-4);
    EXPECT_NEAR(s.sigma[7], c.y_factor * c.y_factor * points.y[7], 1e-3);
    EXPECT_EQ(s.t_sample, 10.0f);
  }
}

TEST_F(XYSigma, OnePointHasStepZero) {
  const Powder_Pattern_Type p = read("one\n12.5 100 10\n");
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 1);
  EXPECT_EQ(p.step, 0.0f);
  EXPECT_EQ(p.x_min, 12.5f);
  EXPECT_EQ(p.x_max, 12.5f);
}

TEST_F(XYSigma, DamagedFilesEndWithTheirMessage) {
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  const std::string header = "XYDATA\nTITLE t\nCOND: c\nFILE: f\nTEMP 1.0\n";
  const Case cases[] = {
      {"empty", "", " Error in Intensity file, Number of points negative or zero!"},
      {"short XYDATA header", "XYDATA\nTITLE t\nCOND: c\n", " Error reading a profile DATA file of XYSigma format"},
      {"free header without data", "title\n! comment\nno numbers here\n",
       " Error reading a profile DATA file of XYSigma format"},
      {"header without points", header + "INTER 1.0 1.0 0 0.0\n! only comments\n",
       " Error reading a profile DATA file of XYSigma format"},
      {"broken INTER line", header + "INTER 1.0 x1.0 0 0.0\n1 2 3\n", " Error reading"},
      {"re-gridding without a step", header + "INTER 1.0 1.0 1 0.0\n1 2 3\n2 3 4\n",
       " Error in Intensity file, INTER line: interpolation code 1 needs a StepIn above 0"},
      {"re-gridding a decreasing pattern", header + "INTER 1.0 1.0 1 0.5\n2 2 3\n1 3 4\n",
       " Error in Intensity file, INTER line: the x values must increase to be interpolated"},
      // The line of the file, counted over the heading and comment lines.
      {"malformed number", header + "INTER 1.0 1.0 0 0.0\n1 2 3\n2 3x 4\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file at line 8: \"2 3x 4\""},
      {"malformed number after a free heading and comments",
       "A title\n! a comment\n# another\n1 2 3\n2 3 4\n! between\n3 abc 5\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file at line 7: \"3 abc 5\""},
      {"malformed number in a file without heading", "1 2 3\n2 3 4\n3 4 5\n 4 5 " + std::string(80, '6') + "x\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file at line 4: \"4 5 " + std::string(56, '6') + " ...\""},
      // Values beyond the reals (1e39 reads as infinite), as read or once
      // multiplied; words for what is no number are malformed numbers.
      {"an intensity of 1e39", "A title\n1 2 3\n2 1e39 4\n3 4 5\n",
       " Error in Intensity file, a value is not a finite number at line 3: \"2 1e39 4\""},
      {"a deviation of 1e39", "A title\n1 2 3\n2 3 1e39\n",
       " Error in Intensity file, a value is not a finite number at line 3: \"2 3 1e39\""},
      {"an x of 1e39", "A title\n1 2 3\n1e39 3 4\n",
       " Error in Intensity file, a value is not a finite number at line 3: \"1e39 3 4\""},
      {"a calculated intensity of -1e39", "A title\n1 2 3 2\n2 3 4 -1e39\n",
       " Error in Intensity file, a value is not a finite number at line 3: \"2 3 4 -1e39\""},
      {"an x beyond the reals once multiplied", header + "INTER 1.0e30 1.0 0 0.0\n1 2 3\n1.0e9 3 4\n",
       " Error in Intensity file, a value is not a finite number at line 8: \"1.0e9 3 4\""},
      {"an intensity that is no number", "A title\n1 2 3\n2 nan 4\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file at line 3: \"2 nan 4\""},
      {"an infinite intensity", "A title\n1 2 3\n2 inf 4\n",
       " Error reading X,Y, Sigma Ycalc in profile DATA file at line 3: \"2 inf 4\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read(c.text);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
  // An unreadable temperature is no error: both temperatures are 0.
  const Powder_Pattern_Type p = read("XYDATA\nTITLE t\nCOND: c\nFILE: f\nTEMP warm\nINTER 1 1 0 0\n1 2 3\n");
  EXPECT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.t_sample, 0.0f);
  EXPECT_EQ(p.t_setting, 0.0f);
}

// The heading of an XYDATA file, as every reader takes it: after the five
// heading lines, comment lines, blank lines and lines of words (the
// headings of the columns) are heading; any line that holds a number is a
// point line, read whole or refused at its line.
TEST(XydataHeading, ALineThatHoldsANumberIsNeverAHeading) {
  struct Case {
    std::string line;
    bool words;    // Word_Line
    bool heading;  // Xydata_Heading_Line
  };
  const Case cases[] = {
      {"2theta counts sigma", true, true},
      {"  Angle, Intensity, Error", true, true},
      {"DSM_Qvec I Error ! the columns", true, true},
      {"! a comment", false, true},
      {"# another", false, true},
      {"", false, true},
      {"   \t ", false, true},
      {"20.0000 144.0 12.00", false, false},
      {"20.0000 144.0 abc", false, false},
      {"20.0000 abc 12.00", false, false},
      {"abc 144.0 12.00", false, false},
      {"20.0000 144.0 -", false, false},
      {"20.0000 144.0 12.00 abc", false, false},
      {"20.0000 abc", false, false},
      {"20.000x0 144.0", false, false},
      {"20.0000", false, false},
      {"20.0000,,12.00", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Word_Line(c.line), c.words) << c.line;
    EXPECT_EQ(Xydata_Heading_Line(c.line), c.heading) << c.line;
  }
}

// The library's reader of XYDATA files takes the headings of the columns
// after the five heading lines, and refuses a first point line with a word
// in any of its values at its line, as the engine and vantor do.
TEST_F(XYSigma, AFirstPointLineWithAWordIsRefusedAtItsLine) {
  const std::string header = "XYDATA\nTITLE t\nCOND: c\nFILE: f\nTEMP 1.0\nINTER 1.0 1.0 0 0.0\n";
  const Powder_Pattern_Type p = read(header + "! x y sigma\n2theta counts sigma\n1 2 3\n2 3 4\n");
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 2);
  EXPECT_FLOAT_EQ(p.x[0], 1.0f);
  for (const std::string first : {"abc 2 3", "1 abc 3", "1 2 abc", "1 2 -"}) {
    SCOPED_TRACE(first);
    read(header + "2theta counts sigma\n" + first + "\n2 3 4\n3 4 5\n");
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, " Error reading X,Y, Sigma Ycalc in profile DATA file at line 8: \"" + first + "\"");
  }
}

TEST_F(XYSigma, WriterReportsFilesItCannotWrite) {
  const Powder_Pattern_Type p = sample_pattern(11, true);
  const std::string missing_dir = path("no/such/dir.xys");
  Save_Pattern_XYSigma(missing_dir, p);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, " Error opening the file: " + missing_dir + " for writing!");
  if (std::filesystem::exists("/dev/full")) {
    Save_Pattern_XYSigma("/dev/full", p);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, " Error writing the file: /dev/full");
  }
  // A point that is no number is refused with nothing written.
  struct Damage {
    int point;
    char column;  // x, y or s (the variance)
    float value;
  };
  for (const Damage& d : std::vector<Damage>{{3, 'y', std::nanf("")},
                                             {1, 'x', INFINITY},
                                             {11, 'y', -INFINITY},
                                             {7, 's', -4.0f},
                                             {5, 's', INFINITY}}) {
    Powder_Pattern_Type damaged = p;
    const auto k = static_cast<std::size_t>(d.point - 1);
    if (d.column == 's')
      damaged.sigma[k] = d.value;
    else
      (d.column == 'x' ? damaged.x : damaged.y)[k] = d.value;
    const std::string file = path("damaged.xys");
    Save_Pattern_XYSigma(file, damaged);
    EXPECT_TRUE(Err_Patterns) << d.point;
    EXPECT_EQ(Err_Patterns_Message, " Point " + std::to_string(d.point) +
                                        " holds a value that is not a finite number: nothing written to " + file);
    EXPECT_FALSE(std::filesystem::exists(file)) << d.point;
  }
  Powder_Pattern_Type trimmed = p;
  Trim_Powder_Pattern(trimmed, "DATA");
  const std::string file = path("trimmed.xys");
  Save_Pattern_XYSigma(file, trimmed);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message,
            " Error writing the file: " + file + ", the pattern holds fewer points than npoints");
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
