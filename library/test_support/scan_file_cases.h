// Scan files both plotting programs open, as instruments and programs write
// them, for the tests of each program's readers: UXD scans whole and damaged
// (a value too many or too few on the first, a middle and the last count
// line, angles off the grid of start and step, more and fewer points than
// the _STEPCOUNT), and column, CSV and JCP files with the x, y and standard
// deviations every program must give. The same files go through the readers
// of both programs.
#pragma once

#include <algorithm>  // min
#include <cctype>  // isdigit
#include <cmath>   // sqrt
#include <string>  // stof
#include <vector>

#include "tlvr_fortran_io.h"

namespace scan_file_cases {

// Whether a message names line `line` of the file ("line 9", not "line 90",
// or the " Error at line #: " form of vantor's UXD reader).
inline bool names_line(const std::string& message, int line) {
  const std::string n = std::to_string(line);
  for (std::size_t at = message.find("line " + n); at != std::string::npos; at = message.find("line " + n, at + 1)) {
    const std::size_t after = at + 5 + n.size();
    if (after >= message.size() || !std::isdigit(static_cast<unsigned char>(message[after]))) return true;
  }
  return message.find("line #: " + tlvr::fortran_io::fmt("(I6)", line)) != std::string::npos;
}

// The deviation a count is given: sqrt(|y|), 1 for a count of 0.
inline float count_sigma(float y) {
  const float s = std::sqrt(std::fabs(y));
  return s <= 1.0e-5f ? 1.0f : s;
}

// The points of a column file of x, y and sigma written at seventeen
// significant digits over every magnitude from 1e-30 to 1e30 (y of either
// sign; the sigmas 16777217, 123456789.123, 1e20 and 1e30 and the root of
// 75 among them), x from 10 by 0.25, each as it is to be kept; and the file.
struct Written_Point {
  std::string x, y, sigma;
};
inline const std::vector<Written_Point>& seventeen_digit_points() {
  static const std::vector<Written_Point> points = {
      {"10", "1.2345678901234567e-30", "1.0000000000000001e-30"},
      {"10.25", "-9.8765432109876543e-21", "3.3000000000000002e-21"},
      {"10.5", "16777217", "16777217"},
      {"10.75", "123456789.123", "123456789.123"},
      {"11", "8.6602540378443865", "8.6602540378443865"},
      {"11.25", "1e20", "1e20"},
      {"11.5", "-4.4444444444444446e+25", "2.7182818284590451e+15"},
      {"11.75", "1e30", "1e30"},
      {"12", "0.10000000000000001", "0.30000000000000004"},
      {"12.25", "271828.18284590452", "0.0001"},
  };
  return points;
}
inline std::string seventeen_digit_file() {
  std::string text;
  for (const Written_Point& p : seventeen_digit_points()) text += p.x + " " + p.y + " " + p.sigma + "\n";
  return text;
}

// ------------------------------------------------------------------ UXD

// Every UXD scan of the table: 12 points from 10 degrees in steps of 0.5,
// counts 100, 107, 114, ...
inline constexpr int uxd_points = 12;
inline float uxd_x(int i) { return 10.0f + 0.5f * static_cast<float>(i); }
inline float uxd_y(int i) { return 100.0f + 7.0f * static_cast<float>(i); }

struct Uxd_File {
  std::string name, text;
  int refused_line = 0;  // the line a refusal names; 0: the file reads
};

namespace detail {

inline std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The heading of a scan: 8 lines, the data key last; `start_key` _START or
// _2THETA (the engine's test file gives the start so).
inline std::vector<std::string> uxd_heading(const std::string& data_key, int count = uxd_points,
                                            const std::string& start_key = "_START") {
  return {"; (Data for Range number 1)", "_DRIVE = 'COUPLED'", "_STEPTIME = 1.0", "_STEPSIZE = 0.5",
          "_STEPCOUNT = " + std::to_string(count), "_WL1 = 1.540598", start_key + " = 10.0", data_key};
}

// A line of an angle and its count, the angle with three decimals.
inline std::string angle_line(float angle, int count) {
  return tlvr::fortran_io::fmt("(F0.3)", angle) + "   " + std::to_string(count);
}

}  // namespace detail

// The table: each file with the line its refusal names.
inline std::vector<Uxd_File> uxd_files() {
  using detail::angle_line;
  using detail::join;
  using detail::uxd_heading;
  constexpr int first = 9;  // the first count line
  std::vector<Uxd_File> files;
  // Angle and count, one point a line: lines 9 to 20.
  const auto angle_scan = [&](const std::string& start_key = "_START") {
    std::vector<std::string> lines = uxd_heading("_2THETACOUNTS", uxd_points, start_key);
    for (int i = 0; i < uxd_points; ++i) lines.push_back(angle_line(uxd_x(i), static_cast<int>(uxd_y(i))));
    return lines;
  };
  const auto angle_file = [&](const std::string& name, int line, auto change) {
    std::vector<std::string> lines = angle_scan();
    change(lines);
    files.push_back({name, join(lines), line});
  };
  const auto at = [](int line) { return static_cast<std::size_t>(line - 1); };
  files.push_back({"angles.uxd", join(angle_scan()), 0});
  files.push_back({"start_as_2theta.uxd", join(angle_scan("_2THETA")), 0});
  const int middle = first + uxd_points / 2, last = first + uxd_points - 1;
  for (int line : {first, middle, last}) {
    const std::string where = line == first ? "first" : line == last ? "last" : "middle";
    angle_file("a_value_more_" + where + ".uxd", line, [&](std::vector<std::string>& l) { l[at(line)] += " 999"; });
    angle_file("a_value_fewer_" + where + ".uxd", line, [&](std::vector<std::string>& l) {
      l[at(line)] = l[at(line)].substr(0, l[at(line)].find(' '));
    });
  }
  // Angles of a step of 0.52 where the header says 0.5: point 2 is off.
  angle_file("angles_off_the_grid.uxd", first + 1, [&](std::vector<std::string>& l) {
    for (int i = 0; i < uxd_points; ++i)
      l[at(first + i)] = angle_line(10.0f + 0.52f * static_cast<float>(i), static_cast<int>(uxd_y(i)));
  });
  angle_file("last_angle_off.uxd", last, [&](std::vector<std::string>& l) {
    l[at(last)] = angle_line(uxd_x(uxd_points - 1) + 0.1f, static_cast<int>(uxd_y(uxd_points - 1)));
  });
  angle_file("more_points_than_its_count.uxd", last + 1,
             [&](std::vector<std::string>& l) { l.push_back(angle_line(uxd_x(uxd_points), 184)); });
  angle_file("fewer_points_than_its_count.uxd", last - 1, [&](std::vector<std::string>& l) { l.pop_back(); });

  // Counts alone, three a line: lines 9 to 12.
  const auto counts_file = [&](const std::string& name, int line, int changed, int values) {
    std::vector<std::string> lines = uxd_heading("_COUNTS");
    for (int k = 0; k < uxd_points / 3; ++k) {
      std::string l;
      const int held = first + k == changed ? values : 3;
      for (int j = 0; j < held; ++j)
        l += (j == 0 ? "" : " ") + std::to_string(static_cast<int>(uxd_y(3 * k + j)));
      lines.push_back(l);
    }
    files.push_back({name, join(lines), line});
  };
  counts_file("counts.uxd", 0, 0, 3);
  const int counts_last = first + uxd_points / 3 - 1;
  for (int line : {first, first + 1, counts_last}) {
    const std::string where = line == first ? "first" : line == counts_last ? "last" : "middle";
    counts_file("counts_a_value_more_" + where + ".uxd", line, line, 4);
    counts_file("counts_a_value_fewer_" + where + ".uxd", line, line, 2);
  }
  // A count line of a value too many in a scan of six points.
  files.push_back({"value_too_many.uxd",
                   join({"_START=10.0", "_STEPSIZE=0.5", "_STEPCOUNT=6", "_2THETACOUNTS", "10.000 100", "10.500 107",
                         "11.000 114 999", "11.500 121", "12.000 128", "12.500 135"}),
                   7});
  return files;
}

// --------------------------------------------------- column, CSV, JCP files

struct Point {
  float x, y, sigma;
};

// The point a line of three numbers gives, as a reader of decimal text
// takes them.
inline Point point_of(const std::string& line) {
  std::size_t a = 0, b = 0;
  const float x = std::stof(line, &a);
  const float y = std::stof(line.substr(a), &b);
  return {x, y, std::stof(line.substr(a + b))};
}

struct Scan_File {
  std::string name, text;
  int vantor_format;  // vantor's format number (vantor-2006 tells it from the extension)
  std::vector<Point> points;
  int noted_line = 0;  // the first line whose sigma of 0 is said, 0 for none
};

// Files of every layout both programs read, with what each gives.
inline std::vector<Scan_File> scan_files() {
  namespace fio = tlvr::fortran_io;
  std::vector<Scan_File> files;
  // Deviations as written, however small.
  files.push_back({"tiny_sigmas.xye",
                   "10.0 0.00100 0.000005\n10.5 0.002 0.00002\n11.0 0.003 0.00002\n11.5 0.004 0.00001\n",
                   1,
                   {{10.0f, 0.001f, 0.000005f}, {10.5f, 0.002f, 0.00002f}, {11.0f, 0.003f, 0.00002f},
                    {11.5f, 0.004f, 0.00001f}}});
  {
    Scan_File f{"normalised.xye", "", 1, {}};
    for (int i = 0; i < 10; ++i) {
      const std::string line = fio::fmt("(F8.2,F8.2,F10.4)", 20.0f + 0.25f * static_cast<float>(i),
                                        0.5f + 0.01f * static_cast<float>(i), 0.0005f);
      f.text += line + "\n";
      f.points.push_back(point_of(line));
    }
    files.push_back(f);
  }
  // Deviations from 1e-30 to 1e30, each kept as written.
  {
    Scan_File f{"wide_sigmas.xye", "", 1, {}};
    const char* const sigmas[] = {"1e-30", "1e-25", "3.3e-21", "1e-20", "1", "1e20", "1e30"};
    for (int i = 0; i < 7; ++i) {
      const std::string x = fio::fmt("(F0.1)", 10.0f + 0.5f * static_cast<float>(i));
      f.text += x + " " + std::to_string(100 + i) + " " + sigmas[i] + "\n";
      f.points.push_back({std::stof(x), static_cast<float>(100 + i), std::stof(sigmas[i])});
    }
    files.push_back(f);
  }
  // A deviation of 0 is no deviation: that of a count is taken, and said.
  files.push_back({"a_zero_sigma.xye", "11.0000 100.0 10.0\n11.5000 121.0 11.0\n12.0000 129.0 0\n12.5000 135.0 11.6\n",
                   1,
                   {{11.0f, 100.0f, 10.0f}, {11.5f, 121.0f, 11.0f}, {12.0f, 129.0f, count_sigma(129.0f)},
                    {12.5f, 135.0f, 11.6f}},
                   3});
  // The point at 0 written "0.0 0 0" is read where it stands.
  {
    Scan_File f{"zero_line.xye", "", 1, {}, 11};
    for (int i = 0; i < 16; ++i) {
      const float x = -1.0f + 0.1f * static_cast<float>(i);
      const std::string xs = fio::fmt("(F0.1)", x);
      if (i == 10) {
        f.text += "0.0 0 0\n";
        f.points.push_back({0.0f, 0.0f, 1.0f});
        continue;
      }
      const float y = 50.0f + 3.0f * static_cast<float>(i);
      f.text += xs + " " + fio::fmt("(F0.1)", y) + " 2.5\n";
      f.points.push_back({std::stof(xs), y, 2.5f});
    }
    files.push_back(f);
  }
  // A first line of column headings is the title; counts give their sigmas.
  files.push_back({"saxs.xy", "DSM_Qvec I(q)\n0.010 1520\n0.012 1380\n0.014 0\n0.016 990\n", 1,
                   {{0.010f, 1520.0f, count_sigma(1520.0f)}, {0.012f, 1380.0f, count_sigma(1380.0f)},
                    {0.014f, 0.0f, 1.0f}, {0.016f, 990.0f, count_sigma(990.0f)}}});
  // The XYSigma layout the library's writer makes.
  {
    Scan_File f{"written.xys",
                "XYDATA\nTITLE Summed numors\nCOND: neutrons_cw-2theta-  3  - KW3\nFILE: written.xys   Wavelengths:  "
                "2.42000  0.00000  0.00000\nTEMP     1.500     1.500\nINTER   1.0000  1.0000  2 0.00000 <- internal "
                "multipliers for X, Y-Sigma, Interpol, StepIn\n! MONITOR & N POINTS       1000.00       5\n! Scatt. "
                "Var., Profile Intensity, Standard Deviation \n!     2theta            Y          Sigma \n",
                1,
                {}};
    for (int i = 0; i < 5; ++i) {
      const std::string line = fio::fmt("(3F14.5)", 5.0f + 0.1f * static_cast<float>(i),
                                        1000.0f + 250.5f * static_cast<float>(i), 31.25f + static_cast<float>(i));
      f.text += line + "\n";
      f.points.push_back(point_of(line));
    }
    files.push_back(f);
  }
  // A diffractometer scan in CSV; a count of 0 gets the sigma 1.
  {
    Scan_File f{"scan.csv",
                "[Measurement conditions]\nTitle 1,quartz\nK-Alpha1 wavelength,1.5405980\nData angle range,20.0000,"
                "21.0000\nScan step size,0.2000\nNo. of points,6\n[Scan points]\nAngle,Intensity\n",
                13,
                {}};
    const float y[] = {120, 135, 0, 980, 390, 140};
    for (int i = 0; i < 6; ++i) {
      const float x = 20.0f + 0.2f * static_cast<float>(i);
      f.text += fio::fmt("(F7.4,A,F0.1)", x, ",", y[i]) + "\n";
      f.points.push_back({std::stof(fio::fmt("(F7.4)", x)), y[i], count_sigma(y[i])});
    }
    files.push_back(f);
  }
  // JCAMP-DX scans of 12 points from 10.0 by 0.05, every label written with
  // and without the blank after "##", ending "##END=" or "## END=", their
  // data lines in the fixed columns of the diffractometer's writer or in
  // free spacing (four or five intensities a line), with CR LF: the same
  // points.
  {
    const float y[] = {100, 120, 150, 240, 610, 1500, 2600, 1400, 560, 230, 140, 110};
    std::vector<Point> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({static_cast<float>(10.0 + 0.05 * i), y[i], count_sigma(y[i])});
    const auto header = [](const std::string& h) {
      return h + "TITLE= twelve\n" + h + "FIRSTX= 10.0\n" + h + "LASTX= 10.55\n" + h + "DELTAX= 0.05\n" + h +
             "NPOINTS= 12\n" + h + "XYDATA= X++<Y..Y>\n";
    };
    const auto data = [&](int per_line, bool fixed) {
      std::string text;
      for (int i = 0; i < 12; i += per_line) {
        text += fixed ? fio::fmt("(F9.3,1X)", static_cast<float>(10.0 + 0.05 * i))
                      : fio::fmt("(F0.2)", static_cast<float>(10.0 + 0.05 * i));
        for (int k = i; k < std::min(12, i + per_line); ++k)
          text += fixed ? fio::fmt("(F11.3)", y[k]) : " " + std::to_string(static_cast<int>(y[k]));
        text += "\n";
      }
      return text;
    };
    const auto crlf = [](std::string text) {
      for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
      return text;
    };
    files.push_back({"blank_fixed_end.jcp", header("## ") + data(5, true) + "##END=\n", 13, twelve});
    files.push_back({"blank_fixed_blank_end.jcp", header("## ") + data(5, true) + "## END=\n", 13, twelve});
    files.push_back({"no_blank_free5.jcp", header("##") + data(5, false) + "##END=\n", 13, twelve});
    files.push_back({"no_blank_free4_blank_end.jcp", header("##") + data(4, false) + "## END=\n", 13, twelve});
    files.push_back({"crlf.jcp", crlf(header("## ") + data(5, true) + "##END=\n"), 13, twelve});
  }
  // A JCP scan without its LASTX line: the range of its points.
  {
    Scan_File f{"no_lastx.jcp",
                "## TITLE= ok8\n##$WAVELENGTH ALPHA1= 1.540598\n## FIRSTX= 10.0\n## DELTAX= 0.02\n## NPOINTS= 8\n## "
                "XYDATA= X++<Y..Y>\n",
                13,
                {}};
    const float y[] = {100, 200, 300, 0, 500, 600, 700, 800};
    f.text += fio::fmt("(F9.3,1X,5F11.3)", 10.0f, y[0], y[1], y[2], y[3], y[4]) + "\n";
    f.text += fio::fmt("(F9.3,1X,3F11.3)", 10.1f, y[5], y[6], y[7]) + "\n## END=\n";
    for (int i = 0; i < 8; ++i) {
      const double line_x = i < 5 ? 10.0 : 10.1;
      f.points.push_back({static_cast<float>(line_x + (i % 5) * 0.02), y[i], count_sigma(y[i])});
    }
    files.push_back(f);
  }
  return files;
}

}  // namespace scan_file_cases
