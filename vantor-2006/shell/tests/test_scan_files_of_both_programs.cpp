// The scan files both plotting programs open, each read as its user opens
// it: through "Open Pattern file" of vantor-2006's window, and by vantor's
// batch mode, the program itself run on a command file that reads the file
// and saves it as an X-Y file. A good file gives the same x, y and sigma in
// both; a damaged one is refused by both at its line, with nothing saved.
#include <sstream>

#include "jcamp_cases.h"
#include "pattern_loading.h"
#include "scan_file_cases.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace sfc = scan_file_cases;

class ScanFilesOfBothPrograms : public Vantor2006_Test {
 protected:
  // vantor run on a command file of these lines in the work folder: its
  // status, and what it said (its boxes go to its standard error when
  // nobody answers them) in `said`.
  int run_vantor(const std::string& lines, std::string& said) {
    tool_tests::write_file(work / "job.cmd", lines);
    const tool_tests::Program_Run run = tool_tests::run_program(VANTOR_PROGRAM, {"job.cmd"}, "", work, 60);
    said = run.output;
    return run.status;
  }
  // The points of the X-Y file vantor saved: its lines of three numbers
  // after its "!" lines.
  static std::vector<sfc::Point> saved_points(const fs::path& file) {
    std::vector<sfc::Point> points;
    std::istringstream lines(file_text(file));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      sfc::Point p{};
      if (!line.empty() && line[0] != '!' && fields >> p.x >> p.y >> p.sigma) points.push_back(p);
    }
    return points;
  }
  // vantor's save of a file: name_ext.XY.
  static std::string xy_name(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "_" + name.substr(dot + 1) + ".XY";
  }
  // The points of profile 1 of vantor-2006: x, y and the deviation (the
  // square root of the variance).
  static std::vector<sfc::Point> profile_points() {
    std::vector<sfc::Point> points;
    const Powder_Pattern_Type& p = Profile_Pattern(1);
    for (int i = 0; i < p.npoints; ++i) {
      const auto k = static_cast<std::size_t>(i);
      points.push_back({static_cast<float>(p.x[k]), static_cast<float>(p.y[k]), static_cast<float>(std::sqrt(p.sigma[k]))});
    }
    return points;
  }
  // The x and y of the X-Y file vantor saved, in double precision.
  static std::vector<std::pair<double, double>> saved_values(const fs::path& file) {
    std::vector<std::pair<double, double>> values;
    std::istringstream lines(file_text(file));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      double x = 0.0, y = 0.0;
      if (!line.empty() && line[0] != '!' && fields >> x >> y) values.push_back({x, y});
    }
    return values;
  }
  static std::string last_error() {
    const std::vector<std::string> errors = box_messages("Error Message");
    return errors.empty() ? std::string() : errors.back();
  }
};

void expect_points(const std::vector<sfc::Point>& got, const std::vector<sfc::Point>& want, const std::string& who) {
  ASSERT_EQ(got.size(), want.size()) << who;
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].x, want[k].x) << who << ", point " << k + 1;
    EXPECT_EQ(got[k].y, want[k].y) << who << ", point " << k + 1;
    EXPECT_EQ(got[k].sigma, want[k].sigma) << who << ", point " << k + 1;
  }
}

}  // namespace

// The UXD scans of the table: a value too many or too few on the first, a
// middle and the last count line, angles off the grid of start and step,
// more and fewer points than the _STEPCOUNT, each refused at its line; the
// good ones, with the start given as _START or as _2THETA, on their grid.
TEST_F(ScanFilesOfBothPrograms, EveryUxdScanReadsOrIsRefusedAtItsLineInBoth) {
  std::vector<sfc::Point> grid;
  for (int i = 0; i < sfc::uxd_points; ++i)
    grid.push_back({sfc::uxd_x(i), sfc::uxd_y(i), sfc::count_sigma(sfc::uxd_y(i))});
  for (const sfc::Uxd_File& f : sfc::uxd_files()) {
    SCOPED_TRACE(f.name);
    tool_tests::write_file(work / f.name, f.text);
    // vantor's batch mode.
    std::string said;
    const int status = run_vantor("FILE " + f.name + " 9\nSAVE_AS_XY\n", said);
    if (f.refused_line == 0) {
      EXPECT_EQ(status, 0) << said;
      expect_points(saved_points(work / xy_name(f.name)), grid, "vantor");
    } else {
      EXPECT_NE(status, 0) << said;
      EXPECT_TRUE(sfc::names_line(said, f.refused_line)) << said;
      EXPECT_FALSE(fs::exists(work / xy_name(f.name))) << "nothing saved";
    }
    // vantor-2006's open command.
    reset_program_state();
    Open_Pattern_Files((work / f.name).string());
    if (f.refused_line == 0) {
      ASSERT_EQ(nperfiles, 1) << last_error();
      expect_points(profile_points(), grid, "vantor-2006");
    } else {
      EXPECT_EQ(nperfiles, 0);
      EXPECT_TRUE(sfc::names_line(last_error(), f.refused_line)) << last_error();
    }
  }
}

// Column files (deviations as written however small, a deviation of 0, a
// line "0.0 0 0", a first line of headings, the XYSigma layout of the
// library's writer), a diffractometer's CSV scan and a JCP scan without its
// LASTX: the same x, y and sigma in both programs, and the same note on a
// deviation of 0.
TEST_F(ScanFilesOfBothPrograms, TheSameFileGivesTheSameXYAndSigmaInBoth) {
  for (const sfc::Scan_File& f : sfc::scan_files()) {
    SCOPED_TRACE(f.name);
    tool_tests::write_file(work / f.name, f.text);
    std::string said;
    ASSERT_EQ(run_vantor("FILE " + f.name + " " + std::to_string(f.vantor_format) + "\nSAVE_AS_XY\n", said), 0) << said;
    const std::vector<sfc::Point> by_vantor = saved_points(work / xy_name(f.name));
    expect_points(by_vantor, f.points, "vantor");
    reset_program_state();
    Open_Pattern_Files((work / f.name).string());
    ASSERT_EQ(nperfiles, 1) << last_error();
    expect_points(profile_points(), f.points, "vantor-2006");
    expect_points(profile_points(), by_vantor, "vantor-2006 beside vantor");
    const std::string note = "line " + std::to_string(f.noted_line) + " gives the sigma 0";
    if (f.noted_line != 0) {
      EXPECT_NE(said.find(note), std::string::npos) << said;
      EXPECT_NE(drv::status_text(1).find(note), std::string::npos) << drv::status_text(1);
    } else {
      EXPECT_EQ(said.find("gives the sigma 0"), std::string::npos) << said;
    }
  }
}

// Damaged scans: each refused by both programs at its line, nothing saved:
// a deviation below zero; JCP lines of more or fewer intensities than their
// NPOINTS leaves them (a short last line, a last line of intensities beyond
// the count, a line of five under an NPOINTS of 4), a line's x off the grid
// and a scan without its END line; CSV points of a third column or out of
// order.
TEST_F(ScanFilesOfBothPrograms, DamagedScansAreRefusedAtTheirLineInBoth) {
  const std::string jcp_head = "## TITLE= damaged\n## FIRSTX= 10.0\n## DELTAX= 0.02\n";
  const std::string five = "   10.000    100.000    200.000    300.000    400.000    500.000\n";
  const std::string csv_head = "[Measurement conditions]\nK-Alpha1 wavelength,1.5405980\nNo. of points,4\n"
                               "[Scan points]\nAngle,Intensity\n";
  struct Case {
    std::string name, text;
    int format, line;
  };
  const Case cases[] = {
      {"negative.xye", "10.0 100 10\n10.5 121 -11\n11.0 144 12\n", 1, 2},
      {"short_last.jcp", jcp_head + "## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n" + five + "   10.100    600.000\n## END=\n", 13,
       7},
      {"beyond_last.jcp",
       jcp_head + "## NPOINTS= 6\n## XYDATA= X++<Y..Y>\n" + five + "   10.100    600.000    700.000    800.000\n## END=\n",
       13, 7},
      {"beyond_one.jcp", jcp_head + "## NPOINTS= 4\n## XYDATA= X++<Y..Y>\n" + five + "## END=\n", 13, 6},
      // A line's x where FIRSTX and DELTAX do not put its first point (10.1
      // is due), and a scan without its END line.
      {"off_grid.jcp",
       jcp_head + "## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n" + five + "   10.200    600.000    700.000\n## END=\n", 13, 7},
      {"no_end.jcp", jcp_head + "##NPOINTS= 7\n##XYDATA= X++<Y..Y>\n" + five + "   10.100    600.000    700.000\n", 13,
       7},
      {"third_column.csv", csv_head + "20.0,100\n20.2,110,7\n20.4,120\n20.6,130\n", 13, 7},
      {"out_of_order.csv", csv_head + "20.0,100\n20.2,110\n20.1,120\n20.6,130\n", 13, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool_tests::write_file(work / c.name, c.text);
    std::string said;
    EXPECT_NE(run_vantor("FILE " + c.name + " " + std::to_string(c.format) + "\nSAVE_AS_XY\n", said), 0);
    EXPECT_TRUE(sfc::names_line(said, c.line)) << said;
    EXPECT_FALSE(fs::exists(work / xy_name(c.name)));
    reset_program_state();
    Open_Pattern_Files((work / c.name).string());
    EXPECT_EQ(nperfiles, 0);
    EXPECT_TRUE(sfc::names_line(last_error(), c.line)) << last_error();
  }
}

// A JCP scan named on the command line opens as from the chooser.
TEST_F(ScanFilesOfBothPrograms, AJcpScanOnTheCommandLineOpens) {
  for (const sfc::Scan_File& f : sfc::scan_files()) {
    if (f.name != "no_lastx.jcp") continue;
    tool_tests::write_file(work / f.name, f.text);
    start_program({(work / f.name).string()});
    ASSERT_EQ(nperfiles, 1) << last_error();
    EXPECT_TRUE(box_messages("Vantor-2006").empty());
    expect_points(profile_points(), f.points, "vantor-2006");
    EXPECT_EQ(Profile_Pattern(1).x_max, f.points.back().x) << "the range of its points";
  }
}

// The JCAMP-DX scans of the tables (factors of 1, 0.5, 0.01 and 1000, line
// starts to 1 to 6 decimals on and off their points, a value moved to the
// next line, the files and forms no program reads): each gives the values
// the standard defines in both programs, to the last bit, or is refused by
// both at the line the table names, nothing saved.
TEST_F(ScanFilesOfBothPrograms, EveryJcampScanOfTheTablesReadsAsTheStandardDefinesItInBoth) {
  int k = 0;
  for (const jcamp_cases::Case& c : jcamp_cases::cases()) {
    SCOPED_TRACE(c.name);
    const std::string name = "t" + std::to_string(++k) + ".jcp";
    tool_tests::write_file(work / name, c.text);
    std::string said;
    const int status = run_vantor("FILE " + name + " 13\nSAVE_AS_XY\n", said);
    reset_program_state();
    Open_Pattern_Files((work / name).string());
    if (c.refused_line != 0) {
      EXPECT_NE(status, 0) << said;
      EXPECT_TRUE(sfc::names_line(said, c.refused_line)) << said;
      EXPECT_FALSE(fs::exists(work / xy_name(name))) << "nothing saved";
      EXPECT_EQ(nperfiles, 0);
      EXPECT_TRUE(sfc::names_line(last_error(), c.refused_line)) << last_error();
      continue;
    }
    ASSERT_EQ(status, 0) << said;
    const std::vector<std::pair<double, double>> saved = saved_values(work / xy_name(name));
    ASSERT_EQ(saved.size(), c.y.size()) << "vantor";
    ASSERT_EQ(nperfiles, 1) << last_error();
    const Powder_Pattern_Type& p = Profile_Pattern(1);
    ASSERT_EQ(p.npoints, static_cast<int>(c.y.size())) << "vantor-2006";
    for (std::size_t i = 0; i < c.y.size(); ++i) {
      EXPECT_EQ(saved[i].first, c.x[i]) << "vantor, point " << i + 1;
      EXPECT_EQ(saved[i].second, c.y[i]) << "vantor, point " << i + 1;
      EXPECT_EQ(p.x[i], c.x[i]) << "vantor-2006, point " << i + 1;
      EXPECT_EQ(p.y[i], c.y[i]) << "vantor-2006, point " << i + 1;
    }
  }
}
