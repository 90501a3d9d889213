// px2k on the demo's silicon given as a JCAMP-DX scan (.jcp, Ins 13), as
// the plotting programs open it: labels with and without the blank after
// "##", both spellings of the end line, data lines in the fixed columns of
// the diffractometer's writer or in free spacing, CR LF; each run ends
// normally with the same Chi2, also with the values written under a YFACTOR
// or an XFACTOR (each value the number written times its factor). A damaged scan stops the run naming the file
// and the line, and writes no profile file.
#include <gtest/gtest.h>

#include <algorithm>  // min
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine::console_test;
namespace fio = tlvr::fortran_io;

struct Count {
  float x, y;
};

// The points of the demo's silicon (x and counts, under its six heading
// lines).
std::vector<Count> silicon_counts() {
  std::vector<Count> counts;
  std::istringstream in(file_text(demo_dir / "silicon.dat"));
  std::string line;
  for (int k = 0; k < 6; ++k) std::getline(in, line);
  float x = 0, y = 0, sigma = 0;
  while (in >> x >> y >> sigma) counts.push_back({x, y});
  return counts;
}

// The counts as a JCAMP-DX scan: `h` the start of every label ("##" or
// "## "), `fixed` the writer's columns (five counts a line) or free spacing
// (eight a line), the end line as given, `eol` the line end.
std::string jcamp_scan(const std::vector<Count>& counts, const std::string& h, bool fixed, const std::string& end,
                       const std::string& eol = "\n") {
  std::string text = h + "TITLE= Silicon" + eol + h + "$WAVELENGTH ALPHA1= 1.54056" + eol + h + "FIRSTX= 20.0" +
                     eol + h + "LASTX= " + fio::fmt("(F0.2)", counts.back().x) + eol + h + "DELTAX= 0.05" + eol + h +
                     "NPOINTS= " + std::to_string(counts.size()) + eol + h + "XYDATA= X++(Y..Y)" + eol;
  const std::size_t per_line = fixed ? 5 : 8;
  for (std::size_t i = 0; i < counts.size(); i += per_line) {
    text += fixed ? fio::fmt("(F9.3,1X)", counts[i].x) : fio::fmt("(F0.2)", counts[i].x);
    for (std::size_t k = i; k < std::min(counts.size(), i + per_line); ++k)
      text += fixed ? fio::fmt("(F11.3)", counts[k].y) : " " + std::to_string(static_cast<int>(counts[k].y));
    text += eol;
  }
  return text + end + eol;
}

// The demo's control file reading its data as Ins 13.
std::string jcp_control_file() { return with_field(file_text(demo_dir / "silicon.pcr"), 6, 11, "13"); }

TEST(ConsoleEndToEndJcamp, EverySpellingOfTheScanGivesTheSameRun) {
  const std::vector<Count> counts = silicon_counts();
  ASSERT_EQ(counts.size(), 2000u);
  struct Case {
    std::string name, text;
  };
  // The counts written twice their value under a YFACTOR of 0.5, and the
  // x under an XFACTOR of 0.01 (x 2000 for 20.00): the same points.
  std::vector<Count> doubled = counts;
  for (Count& c : doubled) c.y *= 2.0f;
  std::string factors = jcamp_scan(doubled, "##", false, "##END=");
  factors.insert(factors.find('\n') + 1, "##YFACTOR= 0.5\n");
  std::string hundredths = "##TITLE= Silicon\n##$WAVELENGTH ALPHA1= 1.54056\n##XFACTOR= 0.01\n##FIRSTX= 20.0\n"
                           "##DELTAX= 0.05\n##NPOINTS= " + std::to_string(counts.size()) + "\n##XYDATA= X++(Y..Y)\n";
  for (std::size_t i = 0; i < counts.size(); i += 8) {
    hundredths += std::to_string(2000 + 5 * i);
    for (std::size_t k = i; k < std::min(counts.size(), i + 8); ++k)
      hundredths += " " + std::to_string(static_cast<int>(counts[k].y));
    hundredths += "\n";
  }
  hundredths += "##END=\n";
  const std::vector<Case> cases = {
      {"blank, fixed, ## END=", jcamp_scan(counts, "## ", true, "## END=")},
      {"counts written doubled under a YFACTOR of 0.5", factors},
      {"x written in hundredths under an XFACTOR of 0.01", hundredths},
      {"blank, fixed, ##END=", jcamp_scan(counts, "## ", true, "##END=")},
      {"no blank, free, ##END=", jcamp_scan(counts, "##", false, "##END=")},
      {"no blank, free, ## END=, CR LF", jcamp_scan(counts, "##", false, "## END=", "\r\n")},
  };
  std::optional<double> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    dir.write("si.pcr", jcp_control_file());
    dir.write("si.jcp", c.text);
    Program_Result run;
    const Listing out = converged_run(dir, {"si", "si.jcp"}, "si", run);
    EXPECT_TRUE(out.has(" => Reading a profile DATA file in format: PANalytical-JCP"));
    EXPECT_TRUE(out.has(" -> Title: Silicon"));
    EXPECT_TRUE(out.has(" -> No. of points:  2000"));
    const std::optional<double> chi2 = out.chi2();
    ASSERT_TRUE(chi2.has_value());
    if (!first) first = chi2;
    EXPECT_EQ(*chi2, *first) << "the same points give the same run";
  }
}

TEST(ConsoleEndToEndJcamp, ADamagedScanStopsTheRunAtItsLine) {
  const std::vector<Count> counts = silicon_counts();
  const std::string sound = jcamp_scan(counts, "##", false, "##END=");
  Lines lines = lines_of(sound);
  struct Case {
    std::string name;
    int line;  // from 1
    std::string damaged, message;
  };
  // Line 8 holds the points from 20.00, line 9 those from 20.40.
  const std::vector<Case> cases = {
      {"a line's x off the grid", 9, "20.50 1 2 3 4 5 6 7 8",
       " => data file si.jcp, line 9 gives point 9 the x 20.50, where FIRSTX 20.0 and the step 0.05 put it at 20.4, "
       "more than half a unit of its last digit away"},
      {"a line cut to its x", 9, "20.40", " => data file si.jcp, line 9 holds no intensity after its x: 20.40"},
      {"an intensity that does not read", 9, "20.40 1 2 3 4x 5 6 7 8",
       " => data file si.jcp, line 9 does not read (its value 5 does not read as a number)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines damaged = lines;
    damaged.at(static_cast<std::size_t>(c.line - 1)) = c.damaged;
    std::string text;
    for (const std::string& l : damaged) text += l + "\n";
    const Program_Directory dir;
    dir.write("si.pcr", jcp_control_file());
    dir.write("si.jcp", text);
    const Program_Result run = dir.start(px2k, {"si", "si.jcp"});
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(screen_has_prefix(run, c.message)) << run.output;
    EXPECT_FALSE(fs::exists(dir.run() / "si.prf"));
  }
  // The file cut after a line of its data: the end of the file is said.
  const Program_Directory dir;
  dir.write("si.pcr", jcp_control_file());
  dir.write("si.jcp", sound.substr(0, sound.find('\n', sound.size() / 2) + 1));
  const Program_Result run = dir.start(px2k, {"si", "si.jcp"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Error reading a profile JCP-DATA file: end of file!"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir.run() / "si.prf"));
}

}  // namespace
