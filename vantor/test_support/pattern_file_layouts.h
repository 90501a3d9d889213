// The formats both plotting programs open, as texts built from the points
// they hold: vantor reads each with its reader of the format, vantor-2006
// with the library's. A scan is given as the texts of its values; a layout
// says how a format lays out its heading and its points; the lines built so
// are what the tests of the readers damage and join into a file.
#pragma once

#include <algorithm>
#include <cctype>  // isdigit
#include <functional>
#include <string>
#include <vector>

#include "scan_file_cases.h"
#include "tlvr_fortran_io.h"

namespace vantor_test {

// A scan as its file writes it: the texts of x, y and the deviations, one
// each a point, and the range of a format that gives the points' x by a
// range line or a start and a step.
struct Scan_Texts {
  std::vector<std::string> x, y, s;
  std::string first, step, last;
  int count() const { return static_cast<int>(y.size()); }
};

// A format: the file's name (some readers need its extension), vantor's
// format number, the library's mode, the heading's lines and the data line
// of point i with `gap` between its values.
struct Layout {
  const char* name;
  int format;
  const char* mode;
  std::function<std::vector<std::string>(const Scan_Texts&)> heading;
  std::function<std::string(const Scan_Texts&, int, const std::string&)> point;
  // A line of free values can hold any number of them: no line of it is
  // short.
  bool lines_of_points = true;
  // The x of the points come from the heading (a range, a start and step),
  // not from their lines.
  bool x_from_heading = false;
  bool sigmas = false;
  // Blank and comment lines may stand among the points.
  bool comments_among_points = false;
};

// The lines of a file: its heading, then the data lines; `first_point` is
// the index in `lines` of the data line of point 0, `per_line` points a
// line (one when the format has a line a point).
struct File_Lines {
  std::vector<std::string> lines;
  std::size_t first_point = 0;
};

inline File_Lines file_lines(const Layout& l, const Scan_Texts& scan, const std::string& gap = " ",
                             int per_line = 1) {
  File_Lines f;
  f.lines = l.heading(scan);
  f.first_point = f.lines.size();
  const int step = l.lines_of_points ? 1 : std::max(per_line, 1);
  for (int i = 0; i < scan.count(); i += step) {
    std::string line = l.point(scan, i, gap);
    for (int k = i + 1; k < std::min(i + step, scan.count()); ++k) line += gap + l.point(scan, k, gap);
    f.lines.push_back(line);
  }
  return f;
}

// The lines joined with the line end, after a UTF-8 byte-order mark when
// asked.
inline std::string joined_text(const std::vector<std::string>& lines, const std::string& end = "\n",
                               bool byte_order_mark = false) {
  std::string text = byte_order_mark ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The line's first value alone: what is left of a point line cut after its
// x.
inline std::string first_value_of(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return line.substr(0, line.find_first_of(" \t,", start == std::string::npos ? 0 : start));
}

// Whether a message names the line (the shared test cases' rule).
using scan_file_cases::names_line;

// The formats of the table: XY with blanks and with tabs, XYE with its
// deviations, the diffractometer's CSV scan, the UXD scan of start and
// step, the free format of a range line and intensities.
inline std::vector<Layout> pattern_layouts() {
  const auto none = [](const Scan_Texts&) { return std::vector<std::string>{}; };
  const auto xy = [](const Scan_Texts& s, int i, const std::string& gap) {
    return s.x[static_cast<std::size_t>(i)] + gap + s.y[static_cast<std::size_t>(i)];
  };
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  return {
      {"scan.xy", 1, "XYSIGMA", none, xy, true, false, false, true},
      {"tabs.xy", 1, "XYSIGMA", none,
       [at](const Scan_Texts& s, int i, const std::string&) { return s.x[at(i)] + "\t" + s.y[at(i)]; }, true, false,
       false, true},
      {"sigmas.xye", 1, "XYSIGMA", none,
       [at](const Scan_Texts& s, int i, const std::string& gap) {
         return s.x[at(i)] + gap + " " + s.y[at(i)] + gap + " " + s.s[at(i)];
       },
       true, false, true, true},
      {"scan.csv", 13, "PANALYTICAL",
       [](const Scan_Texts& s) {
         return std::vector<std::string>{"[Measurement conditions:]", "Title 1,sample", "K-Alpha1 wavelength,1.5406",
                                         "No. of points," + std::to_string(s.count()), "[Scan points]",
                                         "Angle,Intensity"};
       },
       [at](const Scan_Texts& s, int i, const std::string&) { return s.x[at(i)] + "," + s.y[at(i)]; }},
      {"scan.uxd", 9, "SOCABIM",
       [](const Scan_Texts& s) {
         return std::vector<std::string>{"_START = " + s.first, "_STEPSIZE = " + s.step,
                                         "_STEPCOUNT = " + std::to_string(s.count()), "_2THETACOUNTS"};
       },
       xy, true, true},
      {"free.dat", 2, "",
       [](const Scan_Texts& s) { return std::vector<std::string>{s.first + " " + s.step + " " + s.last + " a title"}; },
       [at](const Scan_Texts& s, int i, const std::string&) { return s.y[at(i)]; }, false, true},
  };
}

}  // namespace vantor_test
