// JCAMP-DX scans: the spellings of their labels and end line, data lines in
// free spacing and in the fixed columns of the diffractometer's writer,
// lines of CR LF, each giving the same points; the damaged ones refused at
// their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>  // strtod
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jcamp_cases.h"
#include "powder_patterns_test_files.h"
#include "scan_file_cases.h"
#include "tool_tests.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::read_text;

namespace {

class JcampFiles : public powder_patterns_test::Pattern_Files {};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The header of the scan of 12 points from 10.0 by 0.05, each label written
// with or without the blank after "##".
std::string header(bool blank, bool lastx = true) {
  const std::string h = blank ? "## " : "##";
  return h + "TITLE= twelve points\n" + h + "$WAVELENGTH ALPHA1= 1.540598\n" + h + "$WAVELENGTH ALPHA2= 1.544426\n" +
         h + "$INTENSITY RATIO ALPHA2/ALPHA1= 0.5\n" + h + "FIRSTX= 10.0\n" + (lastx ? h + "LASTX= 10.55\n" : "") + h +
         "DELTAX= 0.05\n" + h + "NPOINTS= 12\n";
}
const std::vector<float> twelve = {100, 120, 150, 240, 610, 1500, 2600, 1400, 560, 230, 140, 110};
// The x of point i (from 0) as the header's numbers give it: the decimal
// 10.00 + 0.05 i.
double x_of(int i) { return (1000 + 5 * i) / 100.0; }

// Data lines of `per_line` intensities each in free spacing (the values
// apart by the separator), or in the fixed columns F9.3,1X,5F11.3.
std::string data_lines(int per_line, const std::string& separator) {
  std::string text;
  for (int i = 0; i < 12; i += per_line) {
    text += tlvr::fortran_io::fmt("(F6.2)", static_cast<float>(x_of(i))).substr(1);
    for (int k = i; k < std::min(12, i + per_line); ++k)
      text += separator + std::to_string(static_cast<int>(twelve[static_cast<std::size_t>(k)]));
    text += "\n";
  }
  return text;
}
std::string fixed_lines() {
  std::string text;
  for (int i = 0; i < 12; i += 5) {
    text += tlvr::fortran_io::fmt("(F9.3,1X)", static_cast<float>(x_of(i)));
    for (int k = i; k < std::min(12, i + 5); ++k) text += tlvr::fortran_io::fmt("(F11.3)", twelve[static_cast<std::size_t>(k)]);
    text += "\n";
  }
  return text;
}

std::string crlf(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  return text;
}

// Every spelling the standard and the diffractometer's writer use gives the
// same twelve points, exactly where the header puts them.
TEST_F(JcampFiles, EverySpellingGivesTheSamePoints) {
  struct Case {
    std::string name, text;
    bool lastx = true;
  };
  const std::string xy_pan = "## XYDATA= X++<Y..Y>\n", xy_std = "##XYDATA=(X++(Y..Y))\n";
  const std::vector<Case> cases = {
      {"blanks, fixed columns, ## END=", header(true) + xy_pan + fixed_lines() + "## END=\n"},
      {"blanks, fixed columns, ##END=", header(true) + xy_pan + fixed_lines() + "##END=\n"},
      {"no blanks, free lines of five", header(false) + xy_std + data_lines(5, " ") + "##END=\n"},
      {"no blanks, free lines of four, ## END=", header(false) + xy_std + data_lines(4, " ") + "## END=\n"},
      {"free lines of one", header(true) + xy_pan + data_lines(1, " ") + "##END=\n"},
      {"tabs between the values", header(false) + xy_std + data_lines(6, "\t") + "##END=\n"},
      {"commas between the values", header(false) + xy_std + data_lines(3, ",") + "##END=\n"},
      {"CR LF", crlf(header(true) + xy_pan + fixed_lines() + "##END=\n")},
      {"CR LF, no LASTX", crlf(header(false, false) + xy_std + data_lines(5, " ") + "##END=\n"), false},
      {"comments", header(false) + "$$ the data\n" + xy_std + data_lines(5, " ") + "$$ done\n##END= $$ end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(Parse_Jcp_Scan_File, c.text, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.title, "twelve points");
    EXPECT_EQ(p.conversion[0], 1.540598f);
    EXPECT_EQ(p.conversion[1], 1.544426f);
    EXPECT_EQ(p.conversion[2], 0.5f);
    ASSERT_EQ(p.npoints, 12);
    for (int i = 0; i < 12; ++i) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_EQ(p.x[k], x_of(i)) << "point " << i + 1;
      EXPECT_EQ(p.y[k], twelve[k]) << "point " << i + 1;
      EXPECT_EQ(p.sigma[k], twelve[k]) << "the variance of a count";
    }
    EXPECT_EQ(p.x_min, 10.0f);
    EXPECT_EQ(p.x_max, c.lastx ? 10.55f : static_cast<float>(x_of(11))) << "LASTX, else the last point";
  }
}

// An intensity that fills its fixed field leaves no blank before it: the
// line is read in its columns.
TEST_F(JcampFiles, TouchingFixedFieldsReadInTheirColumns) {
  const std::string text = "t\n##DELTAX= 0.02\n##NPOINTS= 3\n##XYDATA= X++<Y..Y>\n" +
                           tlvr::fortran_io::fmt("(F9.3,1X,3F11.3)", 20.0f, 100.5f, 1234567.0f, 7654321.0f) +
                           "\n##END=\n";
  Jcp_Scan scan;
  const Jcp_Reading r = Read_Jcp_Scan(lines_of(text), 1, scan);
  ASSERT_TRUE(r.read) << r.problem;
  ASSERT_EQ(scan.y.size(), 3u);
  EXPECT_EQ(scan.y[1], 1234567.0f);
  EXPECT_EQ(scan.y[2], 7654321.0f);
  EXPECT_EQ(scan.x[2], 20.0 + 2 * 0.02) << "the first line's x and twice DELTAX";
}

// Lines of five intensities from 10 by 0.02 in fixed columns, the last the
// ones the count leaves; the intensity of a line's first point is its
// number from 0.
std::string many_lines(int n) {
  std::string text;
  for (int i = 0; i < n; i += 5) {
    text += tlvr::fortran_io::fmt("(F9.3,1X)", static_cast<float>(10.0 + 0.02 * i));
    for (int k = i; k < std::min(n, i + 5); ++k)
      text += tlvr::fortran_io::fmt("(F11.3)", k == i ? static_cast<float>(i / 5) : static_cast<float>(k - i + 1));
    text += "\n";
  }
  return text;
}
// The lines without line k (from 0).
std::string without_line(const std::string& text, int k) {
  std::size_t from = 0;
  for (int j = 0; j < k; ++j) from = text.find('\n', from) + 1;
  return text.substr(0, from) + text.substr(text.find('\n', from) + 1);
}

// A damaged scan: refused, naming its line and what is wrong, and the
// pattern is left as it was.
TEST_F(JcampFiles, DamagedScansAreRefusedAtTheirLine) {
  const std::string head = "t\n##FIRSTX= 10.0\n##DELTAX= 0.02\n##NPOINTS= 7\n##XYDATA= X++(Y..Y)\n";  // lines 1-5
  struct Case {
    std::string name, text, message;
  };
  const std::string pre = " Error reading a profile JCP-DATA file: line ";
  const std::vector<Case> cases = {
      {"an x off the grid", head + "10.00 1 2 3 4 5\n10.200 6 7\n##END=\n",
       pre + "7 gives point 6 the x 10.200, where FIRSTX 10.0 and the step 0.02 put it at 10.1, more than half a unit "
             "of its last digit away: 10.200 6 7"},
      // FIRSTX written to the hundredth: 10.02 is off it by more than the
      // half hundredths of both.
      {"a first x off FIRSTX", "t\n##FIRSTX= 10.00\n##DELTAX= 0.02\n##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n10.02 1 2\n##END=\n",
       pre + "6 gives point 1 the x 10.02, where FIRSTX 10.00 and the step 0.02 put it at 10, more than half a unit of "
             "its last digit away: 10.02 1 2"},
      {"LASTX off the grid", "t\n##FIRSTX= 10.00\n##LASTX= 10.20\n##DELTAX= 0.02\n##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n"
                             "10.00 1 2\n##END=\n",
       pre + "3 gives the last x 10.20, where FIRSTX, DELTAX and NPOINTS put it at 10.02: ##LASTX= 10.20"},
      // A step written to the hundredth leaves the start far apart over
      // many points; the last data line pins the last point.
      {"LASTX off the last line", "t\n##FIRSTX= 10.0\n##LASTX= 99.0\n##DELTAX= 0.02\n##NPOINTS= 4501\n"
                                  "##XYDATA= X++(Y..Y)\n" + many_lines(4501) + "##END=\n",
       pre + "3 gives the last x 99.0, where the x 100.000 of line 907 and the step put it at 100: ##LASTX= 99.0"},
      // A line left out: the next line's x is not where FIRSTX and the step
      // put its first point, within the precision it is written with.
      {"a line left out", "t\n##FIRSTX= 10.0\n##DELTAX= 0.02\n##NPOINTS= 4501\n##XYDATA= X++(Y..Y)\n" +
                              without_line(many_lines(4501), 300) + "##END=\n",
       pre + "306 gives point 1501 the x 40.100, where FIRSTX 10.0 and the step 0.02 put it at 40, more than half a "
             "unit of its last digit away: 40.100    301.000      2.000      3.000      4.000      5.00 ..."},
      {"an end before the last point", head + "10.00 1 2 3 4 5\n10.10 6\n##END=\n",
       pre + "8 ends the data after 6 of the 7 points its NPOINTS declares, the last on line 7: ##END="},
      {"no end line", head + "10.00 1 2 3 4 5\n10.10 6 7\n", pre + "7 ends the file: its END line is missing"},
      {"the file ends in the data", head + "10.00 1 2 3 4 5\n",
       pre + "6 ends the file after 5 of the 7 points its NPOINTS declares"},
      {"an end before the data", "t\n##NPOINTS= 3\n##END=\n", pre + "3 ends the scan before its XYDATA line: ##END="},
      {"no XYDATA line", "t\n##NPOINTS= 3\n", pre + "2 ends the file before its XYDATA line"},
      {"no point count", "t\n##XYDATA= X++(Y..Y)\n10 1\n##END=\n",
       pre + "2 comes before the NPOINTS line that gives its count: ##XYDATA= X++(Y..Y)"},
      {"a count of 0", "t\n##NPOINTS= 0\n", pre + "2 gives no count of points from 1 to 16777216: ##NPOINTS= 0"},
      {"a cut FIRSTX", "t\n##FIRSTX=\n", pre + "2 gives no value of FIRSTX: ##FIRSTX="},
      {"an unreadable DELTAX", "t\n## DELTAX= ten\n", pre + "2 gives no number as the value of DELTAX: ## DELTAX= ten"},
      {"a step of 0", "t\n##DELTAX= 0.000\n", pre + "2 gives the step 0: ##DELTAX= 0.000"},
      {"no step", "t\n##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n10 1 2\n##END=\n",
       pre + "3 has no step for its points: neither DELTAX nor FIRSTX and LASTX is given: ##XYDATA= X++(Y..Y)"},
      {"another table form", "t\n##NPOINTS= 2\n##XYDATA= (XY..XY)\n", pre + "3 holds a table of another form than "
                                                                            "X++(Y..Y), which is the one read: ##XYDATA= (XY..XY)"},
      {"an unreadable value", head + "10.00 1 2 x 4 5\n",
       pre + "6 does not read (its value 4 does not read as a number): 10.00 1 2 x 4 5"},
      {"a value beyond the reals", head + "10.00 1 2 1e39 4 5\n",
       pre + "6 does not read (its value 4 is not a finite number): 10.00 1 2 1e39 4 5"},
      {"an x alone", head + "10.00\n", pre + "6 holds no intensity after its x: 10.00"},
      {"a line beyond the count", head + "10.00 1 2 3 4 5\n10.10 6 7 8\n##END=\n",
       pre + "7 holds more intensities than its NPOINTS (7) declares: 10.10 6 7 8"},
      {"a data line after the points", head + "10.00 1 2 3 4 5\n10.10 6 7\n10.14 8\n##END=\n",
       pre + "8 holds more intensities than its NPOINTS (7) declares: 10.14 8"},
      {"a second block", head + "10.00 1 2 3 4 5\n10.10 6 7\n##NPOINTS= 3\n##END=\n",
       pre + "8 declares a second data block: a scan file holds one: ##NPOINTS= 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    p.npoints = 3;
    p.x = {1, 2, 3};
    p.title = "kept";
    read_text(Parse_Jcp_Scan_File, c.text, p);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(p.npoints, 3);
    EXPECT_EQ(p.x.size(), 3u);
    EXPECT_EQ(p.title, "kept");
  }
}

// Lines numbered from where the caller's lines begin (a program that read
// lines before them).
TEST_F(JcampFiles, LinesAreNumberedFromTheFirstGiven) {
  Jcp_Scan scan;
  const Jcp_Reading r = Read_Jcp_Scan(lines_of("t\n##NPOINTS= 0\n"), 11, scan);
  EXPECT_FALSE(r.read);
  EXPECT_EQ(r.line, 12);
  EXPECT_EQ(r.problem.rfind("line 12 ", 0), 0u) << r.problem;
}

}  // namespace

// A refused reading says whether the file ended before the scan did (a
// program tells an end of the file from a damaged line); the END line is
// known in every spelling, so that a program reading on after the scan
// stops its lines there.
TEST_F(JcampFiles, TheReadingTellsAnEarlyEndOfTheFileAndTheEndLine) {
  const std::string head = "t\n##FIRSTX= 10.0\n##DELTAX= 0.02\n##NPOINTS= 7\n##XYDATA= X++(Y..Y)\n";  // lines 1-5
  struct Case {
    std::string name, text;
    int line;
    bool file_ended;
  };
  const std::vector<Case> cases = {
      {"no end line", head + "10.00 1 2 3 4 5\n10.10 6 7\n", 7, true},
      {"the file ends in the data", head + "10.00 1 2 3 4 5\n", 6, true},
      {"no XYDATA line", "t\n##NPOINTS= 3\n", 2, true},
      {"an end before the last point", head + "10.00 1 2 3 4 5\n10.10 6\n##END=\n", 8, false},
      {"a cut data line", head + "10.00 1 2 3 4 5\n10.10\n", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Jcp_Scan scan;
    const Jcp_Reading r = Read_Jcp_Scan(lines_of(c.text), 1, scan);
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.line, c.line) << r.problem;
    EXPECT_EQ(r.file_ended, c.file_ended) << r.problem;
  }
  struct End {
    std::string line;
    bool end;
  };
  const std::vector<End> ends = {{"##END=", true},      {"## END=", true},      {"##END=\r", true},
                                 {"##end= $$ last", true}, {"##END", false},       {"## ENDX=", false},
                                 {"$$ ##END=", false},   {"10.0 1 2 ##END=", false}, {"", false}};
  for (const End& e : ends) EXPECT_EQ(Jcp_End_Line(e.line), e.end) << e.line;
}

// An independent reader of the XY table the standard defines, in Python:
// each value the number written times its factor in exact decimals, each x
// FIRSTX + n DELTAX, both taken to the nearest double by numpy. It prints
// "file x y" for every point of every file named.
constexpr const char* outside_reader = R"(
import sys
from decimal import Decimal, getcontext
import numpy as np
getcontext().prec = 80
for path in sys.argv[1:]:
    labels, words, data = {}, [], False
    for line in open(path).read().splitlines():
        line = line.split('$$')[0].rstrip('\r')
        if line.startswith('##'):
            key, _, value = line[2:].partition('=')
            key = ''.join(c for c in key if c not in ' \t-/_').upper()
            if key == 'END':
                break
            if key == 'XYDATA':
                data = True
            labels[key] = value.strip()
        elif data and line.strip():
            words.extend(line.replace(',', ' ').split()[1:])
    factor = Decimal(labels.get('YFACTOR', '1'))
    first, step = Decimal(labels['FIRSTX']), Decimal(labels['DELTAX'])
    x = np.array([float(first + n * step) for n in range(len(words))], dtype=np.float64)
    y = np.array([float(Decimal(w) * factor) for w in words], dtype=np.float64)
    for a, b in zip(x, y):
        print(path, repr(float(a)), repr(float(b)))
)";

// Every scan of the tables: the values the standard defines (those of the
// table, and those of the independent reader), or the refusal at the line
// it names, the pattern left as it was.
TEST_F(JcampFiles, EveryScanOfTheTablesReadsAsTheStandardDefinesIt) {
  std::vector<std::string> read_files;
  std::map<std::string, std::vector<std::pair<double, double>>> ours;
  int k = 0;
  for (const jcamp_cases::Case& c : jcamp_cases::cases()) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    p.title = "kept";
    read_text(Parse_Jcp_Scan_File, c.text, p);
    if (c.refused_line != 0) {
      EXPECT_TRUE(Err_Patterns);
      EXPECT_TRUE(scan_file_cases::names_line(Err_Patterns_Message, c.refused_line)) << Err_Patterns_Message;
      EXPECT_EQ(p.title, "kept");
      EXPECT_EQ(p.npoints, 0);
      continue;
    }
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, static_cast<int>(c.y.size()));
    for (std::size_t i = 0; i < c.y.size(); ++i) {
      EXPECT_EQ(p.x[i], c.x[i]) << "point " << i + 1;
      EXPECT_EQ(p.y[i], c.y[i]) << "point " << i + 1;
    }
    const std::string name = "case" + std::to_string(++k) + ".jcp";
    write_file(name, c.text);
    read_files.push_back(name);
    for (std::size_t i = 0; i < c.y.size(); ++i) ours[name].push_back({p.x[i], p.y[i]});
  }
  ASSERT_GE(read_files.size(), 20u);
  // The same values from the independent reader.
  write_file("reader.py", outside_reader);
  std::vector<std::string> args = {"reader.py"};
  args.insert(args.end(), read_files.begin(), read_files.end());
  const tool_tests::Program_Run run = tool_tests::run_program("/usr/bin/python3", args, "", path(""), 120);
  if (run.status == 127 || run.output.find("No module named") != std::string::npos)
    GTEST_SKIP() << "no python3 with numpy: " << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  std::map<std::string, std::vector<std::pair<double, double>>> theirs;
  std::istringstream out(run.output);
  for (std::string file, x, y; out >> file >> x >> y;)
    theirs[file].push_back({std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr)});
  EXPECT_EQ(theirs, ours);
}
