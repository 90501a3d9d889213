// Batch lines over the whole range of their arguments and of the values of
// a pattern: every value from 1e-30 to 1e30 at seventeen significant digits
// read, moved or scaled and saved as the same computation in numpy gives
// it, with a header that says the factor with every digit it has; every
// argument of magnitude 0, 1e-7, 1e-5, 1, 1e6 and below zero applied or
// refused naming its line; PLOT alone after a range; the INSTRM=0 save and
// the wavelength refused naming their line.
#include <algorithm>  // find
#include <array>
#include <cmath>
#include <filesystem>
#include <cstdlib>  // strtod
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scan_file_cases.h"
#include "start_up.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

using scan_file_cases::Written_Point;
const std::vector<Written_Point>& wide_points() { return scan_file_cases::seventeen_digit_points(); }
std::string wide_file() { return scan_file_cases::seventeen_digit_file(); }

// The lines of three numbers and the header lines of a saved X-Y file.
struct Saved_Xy {
  std::vector<std::array<double, 3>> points;
  std::vector<std::string> header;
};

// The expected values of each case from numpy: for case k the lines
// "k x y sigma", the data file's values read as float64 and the line's
// operation done in float64.
constexpr const char* numpy_cases = R"(
import sys
import numpy as np
data = np.loadtxt(sys.argv[1], dtype=np.float64, ndmin=2)
for line in open(sys.argv[2]):
    k, command, argument = line.split()
    a = np.float64(argument)
    x, y, s = data[:, 0].copy(), data[:, 1].copy(), data[:, 2].copy()
    if command == 'MULTIPLY_Y':
        y, s = y * a, s * np.abs(a)
    elif command == 'MULTIPLY_X':
        x = x * a
    elif command == 'OFFSET_Y':
        y = y + a
    elif command == 'OFFSET_X':
        x = x + a
    for i in range(len(x)):
        print(k, repr(float(x[i])), repr(float(y[i])), repr(float(s[i])))
)";

class VantorBatchValues : public Reader_Test {
 protected:
  void SetUp() override {
    Reader_Test::SetUp();
    start();
    answer_batch_boxes();
    write_file(dir->file("W.XYE"), wide_file());
  }
  bool run(const std::string& text) {
    write_file(dir->file("job.cmd"), text);
    return run_command_file(dir->file("job.cmd"));
  }
  Saved_Xy saved(const std::string& name) const {
    Saved_Xy s;
    std::istringstream lines(read_file(dir->file(name)));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line[0] == '!') {
        s.header.push_back(line);
        continue;
      }
      std::istringstream fields(line);
      std::string x, y, sigma;
      if (fields >> x >> y >> sigma)
        s.points.push_back({std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                            std::strtod(sigma.c_str(), nullptr)});
    }
    return s;
  }
  std::string job() const { return dir->file("job.cmd"); }
};

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// Every value read and saved as written, and through every line that moves
// or scales it, with every argument: the saved file holds the values numpy
// computes, to the last bit, and its header the factor the values carry
// with every digit it has; a factor of 0 is refused at its line with
// nothing saved; a shift of the one pattern shown moves nothing (it moves
// the patterns after the first) and the values are saved as read.
TEST_F(VantorBatchValues, EveryLineWithEveryArgumentKeepsEveryValueAsNumpyComputesIt) {
  struct Case {
    std::string command, argument;
  };
  const std::vector<std::string> commands = {"NONE",     "MULTIPLY_Y", "MULTIPLY_X", "OFFSET_Y",
                                             "OFFSET_X", "SHIFT_X",    "SHIFT_Y"};
  const std::vector<std::string> arguments = {"0", "1e-7", "1e-5", "1", "1e6", "-1.5", "-123456"};
  // The header line of each factor of MULTIPLY_Y: the factor with its
  // digits, F10.4 where that gives it back.
  const std::map<std::string, std::string> factor_line = {
      {"1e-7", "! REM : data have been multiplied by  0.0000001"},
      {"1e-5", "! REM : data have been multiplied by    0.00001"},
      {"1", "! REM : data have been multiplied by     1.0000"},
      {"1e6", "! REM : data have been multiplied by  1000000.0000"},
      {"-1.5", "! REM : data have been multiplied by    -1.5000, sigmas by     1.5000"},
      {"-123456", "! REM : data have been multiplied by  -123456.0000, sigmas by  123456.0000"},
  };
  std::vector<Case> cases;
  for (const std::string& c : commands)
    for (const std::string& a : c == "NONE" ? std::vector<std::string>{"1"} : arguments) cases.push_back({c, a});
  std::string spec;
  std::map<int, Saved_Xy> ours;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.command + " " + c.argument);
    std::filesystem::remove(dir->file("W_XYE.XY"));
    const std::string line = c.command == "NONE" ? "" : c.command + " " + c.argument + "\n";
    const bool ran = run("RESET\nFILE W.XYE 1\n" + line + "SAVE_AS_XY\n");
    if (c.command.starts_with("MULTIPLY") && c.argument == "0") {
      EXPECT_FALSE(ran);
      EXPECT_EQ(last_message(), " ! " + c.command + ": the factor 0 would make every " +
                                    (c.command == "MULTIPLY_Y" ? "intensity and every sigma 0" : "x value 0") +
                                    ": nothing multiplied: the command file " + job() + " stops at line 3 !");
      EXPECT_FALSE(std::filesystem::exists(dir->file("W_XYE.XY")));
      continue;
    }
    ASSERT_TRUE(ran) << last_message();
    const Saved_Xy s = saved("W_XYE.XY");
    ASSERT_EQ(s.points.size(), wide_points().size());
    const std::string& factor = factor_line.at(c.command == "MULTIPLY_Y" ? c.argument : "1");
    EXPECT_TRUE(has_line(s.header, factor)) << factor;
    ours[static_cast<int>(k)] = s;
    spec += std::to_string(k) + " " + (c.command.starts_with("SHIFT") ? "NONE" : c.command) + " " + c.argument + "\n";
  }
  // The same computations in numpy.
  write_file(dir->file("cases.py"), numpy_cases);
  write_file(dir->file("cases.txt"), spec);
  const tool_tests::Program_Run numpy =
      tool_tests::run_program("/usr/bin/python3", {"cases.py", "W.XYE", "cases.txt"}, "", dir->path, 120);
  if (numpy.status == 127 || numpy.output.find("No module named") != std::string::npos)
    GTEST_SKIP() << "no python3 with numpy: " << numpy.output;
  ASSERT_EQ(numpy.status, 0) << numpy.output;
  std::map<int, std::vector<std::array<double, 3>>> theirs;
  std::istringstream out(numpy.output);
  for (std::string k, x, y, s; out >> k >> x >> y >> s;)
    theirs[std::stoi(k)].push_back(
        {std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr), std::strtod(s.c_str(), nullptr)});
  ASSERT_EQ(theirs.size(), ours.size());
  for (const auto& [k, s] : ours) {
    SCOPED_TRACE(cases[static_cast<std::size_t>(k)].command + " " + cases[static_cast<std::size_t>(k)].argument);
    ASSERT_EQ(theirs[k].size(), s.points.size());
    // The save writes the points in the order read.
    const std::vector<std::array<double, 3>>& expected = theirs[k];
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      EXPECT_EQ(s.points[i][0], expected[i][0]) << "x of point " << i + 1;
      EXPECT_EQ(s.points[i][1], expected[i][1]) << "y of point " << i + 1;
      EXPECT_EQ(s.points[i][2], expected[i][2]) << "sigma of point " << i + 1;
    }
  }
}

// The values a file gives, kept as written from 1e-30 to 1e30 at seventeen
// significant digits: the issue's sigmas 16777217, 123456789.123, 1e20 and
// 1e30, the intensity 123456789.123 and the root of 75 come back whole.
TEST_F(VantorBatchValues, TheSavedFileHoldsEveryValueAsWritten) {
  ASSERT_TRUE(run("FILE W.XYE 1\nSAVE_AS_XY\n"));
  const Saved_Xy s = saved("W_XYE.XY");
  ASSERT_EQ(s.points.size(), wide_points().size());
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    const Written_Point& p = wide_points()[i];
    EXPECT_EQ(s.points[i][0], std::strtod(p.x.c_str(), nullptr)) << i;
    EXPECT_EQ(s.points[i][1], std::strtod(p.y.c_str(), nullptr)) << i;
    EXPECT_EQ(s.points[i][2], std::strtod(p.sigma.c_str(), nullptr)) << i;
  }
  const std::string text = read_file(dir->file("W_XYE.XY"));
  for (const char* written : {"16777217.00000", "123456789.12300", "100000000000000000000.00000", "8.66025403784438"})
    EXPECT_NE(text.find(written), std::string::npos) << written << " in\n" << text;
}

// A WAVE line gives the wavelength of the patterns the last FILE line
// read; none gives copper K-alpha1; one below 0.001 (0, below zero) is no
// wavelength and is refused at its line, the wavelength kept.
TEST_F(VantorBatchValues, AWavelengthBelowAThousandthIsRefusedAtItsLine) {
  for (const char* w : {"-1.5", "0.0005", "0", "1e-7"}) {
    SCOPED_TRACE(w);
    EXPECT_FALSE(run("RESET\nFILE W.XYE 1\nWAVE 0.7093\nWAVE " + std::string(w) + "\n"));
    EXPECT_EQ(last_message(), " ! WAVE: the wavelength " + std::string(w) +
                                  " is below 0.001, which is no wavelength: the command file " + job() +
                                  " stops at line 4 !");
    EXPECT_FLOAT_EQ(vp.longueur_d_onde(vp.Npat), 0.7093f);
  }
  for (const char* w : {"1", "1e6", "0.001"}) {
    SCOPED_TRACE(w);
    ASSERT_TRUE(run("RESET\nFILE W.XYE 1\nWAVE " + std::string(w) + "\n")) << last_message();
    EXPECT_EQ(vp.longueur_d_onde(vp.Npat), std::stof(w));
  }
  ASSERT_TRUE(run("RESET\nFILE W.XYE 1\nWAVE\n"));
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(vp.Npat), 1.540598f);
}

// PLOT alone takes the data's range, also after a PLOT of a range; the
// picture after it is drawn over the data's range.
TEST_F(VantorBatchValues, PlotAloneTakesTheDataRangeAfterARange) {
  ASSERT_TRUE(run("FILE W.XYE 1\nPLOT 10.5 11\n"));
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.5f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 11.0f);
  ASSERT_TRUE(run("FILE W.XYE 1\nPLOT 10.5 11\nPLOT\n"));
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 12.25f);
  EXPECT_FALSE(vp.focus);
  ASSERT_TRUE(run("FILE W.XYE 1\nPLOT 10.5 11\nPLOT\nBMP\n")) << last_message();
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 12.25f);
}

// An INSTRM=0 save of a pattern that gives no grid is refused at its line,
// naming the file and why: d values after a conversion run downward, and a
// file of four points holds fewer than the twelve the batch resamples.
TEST_F(VantorBatchValues, AnInstrmZeroSaveWithoutAGridIsRefusedAtItsLine) {
  std::string four;
  for (int i = 0; i < 4; ++i) four += tlvr::fortran_io::fmt("(F8.2,F10.1)", 20.0f + i, 100.0f + i) + "\n";
  write_file(dir->file("F.DAT"), four);
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += tlvr::fortran_io::fmt("(F8.2,F10.1)", 20.0f + i, 100.0f + i) + "\n";
  write_file(dir->file("D.DAT"), thirty);
  struct Case {
    std::string lines, why, file;
  };
  const Case cases[] = {
      {"RESET\nFILE F.DAT 1\nSAVE_AS_INSTRM_0\n", "the pattern holds 4 points, and the file is resampled from 12 or more",
       "F_INSTRM0.dat"},
      {"RESET\nFILE D.DAT 1\nTRANSF_2THETA_TO_D\nSAVE_AS_INSTRM_0\n",
       "its x values run downward (from 4.43", "D_INSTRM0.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_FALSE(run(c.lines));
    const std::string m = last_message();
    EXPECT_EQ(m.rfind(" ! SAVE_AS_INSTRM_0: " + c.why, 0), 0u) << m;
    EXPECT_NE(m.find("nothing written to " + c.file + ": "), std::string::npos) << m;
    EXPECT_NE(m.find("the command file " + job() + " stops at line"), std::string::npos) << m;
    EXPECT_FALSE(std::filesystem::exists(dir->file(c.file)));
  }
}
