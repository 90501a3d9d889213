// Values that are no finite number ("nan", "inf", and values beyond the
// reals such as 1e39 or 1e400 for a real) in every raw-data format the
// loader reads: each file is refused with a message naming the line, the
// point or the header field, the store keeps what it showed, and the same
// file with an ordinary value in that place reads.
#include <functional>

#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

class VantorFiniteValues : public Reader_Test {};

// The text right-justified in `width` columns.
std::string r(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A file of the format with `v` in one place: the good value that reads
// there, the caption of the box that refuses the others ("E": the error
// routine's, "F": the reader's own with the file, otherwise as given) and
// its text, "{}" standing for the value; `prefix` when the text must begin
// so (the value follows in the reader's own notation).
struct Case {
  std::string name;
  int format;
  std::function<std::string(const std::string&)> text;
  std::string good;
  std::string caption, message;
  bool prefix = false;
};

std::string replaced(std::string text, const std::string& value) {
  const std::size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string he3_head(const std::string& first_shift) {
  std::string t = "HE3 data\nno wavelength\nline 3\nefficiencies\n" + first_shift;
  for (int k = 2; k <= 20; ++k) t += " " + std::to_string(0.1 * k);
  return t + "\ndiv\nmon\nomega\ntemp\nowner\n-----\n2theta_1\n";
}
std::string he3_record(float angle, const std::string& first_count) {
  std::string t = std::to_string(angle) + " " + first_count;
  for (int k = 2; k <= 20; ++k) t += " " + std::to_string(100 * k);
  return t + " 0\n";
}
std::string mpd_record(const std::string& first_angle, const std::string& first_count) {
  std::string t = "1 0.5 " + first_angle;
  for (int g = 1; g < 7; ++g) t += " " + std::to_string(10 + 20 * g);
  t += "\n" + first_count;
  for (int d = 2; d <= 70; ++d) t += (d % 10 == 1 ? "\n" : " ") + std::to_string(100 + d);
  return t + "\n";
}
const std::string xrdml_head = "<xrdMeasurements>\n<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n";
std::string xrdml_scan(const std::string& end, const std::string& counts) {
  return "<scan>\n<startPosition>10.0</startPosition>\n<endPosition>" + end +
         "</endPosition>\n<commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n<intensities unit=\"counts\">" +
         counts + "</intensities>\n</scan>\n";
}
// 400 cells of HB4 in 50 records of eight, the second value of the second
// record `v`; the start angle in columns 19 to 25 of line 7.
std::string hb4_file(const std::string& v) {
  std::string t = "t\nl2\nl3\nl4\nl5\nl6\n" + std::string(18, ' ') + "  22000\n";
  for (int record = 1; record <= 50; ++record) {
    t += fio::fmt("(I3)", record);
    for (int k = 1; k <= 8; ++k) t += r(record == 2 && k == 2 ? v : std::to_string(100 + k), 9);
    t += "\n";
  }
  return t;
}
std::string hb4_line4(const std::string& a) {
  return fio::fmt("(I6,1X,2F10.3,I5)", 3, 1.0f, 2.0f, 1) + r(a, 10) + r("4.0", 10) + "\n";
}

std::vector<Case> cases() {
  // The data refused at their point and the line it stands on.
  const auto point2_at = [](int line) {
    return "Error reading the data: point 2, line " + std::to_string(line) + ", a value that is not a finite number";
  };
  const std::string not_finite = ": a value is not a finite number";
  const std::string range = " Error reading the \"2Theta_min step 2Theta_max\" line" + not_finite;
  // The free format's range line is named with its line and shown.
  const auto range_at = [&](const std::string& line) {
    return " Error reading the \"2Theta_min step 2Theta_max\" line at line 1: \"" + line + "\"" + not_finite;
  };
  const auto f = [](std::string text) { return [text](const std::string& v) { return replaced(text, v); }; };
  const std::string uxd = "_START=10\n_STEPSIZE=0.1\n_STEPTIME=1\n_COUNTS\n";
  const std::string udf = "SampleIdent,S ,/\nLabdaAlpha1,{},/\nDataAngleRange,10.0,10.2,/\nScanStepSize,0.1,/\nRawScan\n";
  const std::string asc = "*SAMPLE\t= s\n*START\t= 10\n*STOP\t= 10.2\n*STEP\t= 0.1\n*COUNT\t= 3\n";
  const std::string kv5_pairs = " 1   100" + std::string(" 1   100") + " 1   100 1   100 1   100 1   100 1   100 1   100 1   100 1   100\n";
  return {
      // Columns: x, y, sigma.
      {"y.xy", 1, f("10 1 1\n11 {} 1\n12 3 1\n"), "2", "E", "Error reading X, Y and sigmas data at line 2: \"11 {} 1\" (its value 2 is not a finite number)"},
      {"x.xy", 1, f("10 1 1\n{} 2 1\n12 3 1\n"), "11", "E", "Error reading X, Y and sigmas data at line 2: \"{} 2 1\" (its value 1 is not a finite number)"},
      {"s.xy", 1, f("10 1 1\n11 2 {}\n12 3 1\n"), "1", "E", "Error reading X, Y and sigmas data at line 2: \"11 2 {}\" (its value 3 is not a finite number)"},
      {"y.spc", 16, f("10 0 1\n11 0 {}\n12 0 3\n"), "2", "E", "Error reading X, Y and sigmas data at line 2: \"11 0 {}\" (its value 3 is not a finite number)"},
      // Free format: start, step, end, intensities.
      {"y.dat", 2, f("10.0 0.1 10.2\n1 {} 3\n"), "2", "E", point2_at(2)},
      {"start.dat", 2, f("{} 0.1 10.2\n1 2 3\n"), "10.0", "E", range_at("{} 0.1 10.2")},
      {"step.dat", 2, f("10.0 {} 10.2\n1 2 3\n"), "0.1", "E", range_at("10.0 {} 10.2")},
      {"end.dat", 2, f("10.0 0.1 {}\n1 2 3\n"), "10.2", "E", range_at("10.0 0.1 {}")},
      // Old KX7: counters and intensities in fixed fields.
      {"y.kx7", 3, [](const std::string& v) { return "10.0 0.1 10.2\n 1   100 1" + r(v, 6) + " 1   300\n"; }, "200", "E",
       point2_at(2)},
      {"start.kx7", 3, f("{} 0.1 10.2\n 1   100 1   200 1   300\n"), "10.0", "E",
       " Error reading the \"2Theta_min step 2theta_max\" line" + not_finite},
      // KW3: the start on line 4, the counts in fixed fields.
      {"y.kw3", 4,
       [](const std::string& v) {
         return "line 1\n" + std::string(32, 'x') + "title\nline 3\n1 2 10.0 4 5 6 7 8 0.1\n   3\n 2     100 2" + r(v, 8) +
                " 2     300\n";
       },
       "200", "E", point2_at(6)},
      {"start.kw3", 4, f("line 1\nline 2\nline 3\n1 2 {} 4 5 6 7 8 0.1\n   3\n 2     100 2     200 2     300\n"), "10.0",
       "E", "Error reading line 4" + not_finite},
      // Synchrotron: a line of intensities, a line of their sigmas.
      {"y.bnl", 5, [](const std::string& v) { return "20.0 0.01 20.02\n" + r("100", 8) + r(v, 8) + r("120", 8) + "\n" + r("10", 8) + r("10", 8) + r("10", 8) + "\n"; },
       "110", "E", point2_at(2)},
      {"s.bnl", 5, [](const std::string& v) { return "20.0 0.01 20.02\n" + r("100", 8) + r("110", 8) + r("120", 8) + "\n" + r("10", 8) + r(v, 8) + r("10", 8) + "\n"; },
       "10", "E", point2_at(3)},
      // HB4 and D1A: intensities in free format, their sigmas in fixed fields.
      {"y.d1a", 6, [](const std::string& v) { return "t\nl2\nl3\n" + hb4_line4("2.0") + "10 0.1 10.2\n400 " + v + " 16\n" + r("1", 8) + r("1", 8) + r("1", 8) + "\n"; },
       "100", "E", point2_at(6)},
      {"s.d1a", 6, [](const std::string& v) { return "t\nl2\nl3\n" + hb4_line4("2.0") + "10 0.1 10.2\n400 100 16\n" + r("1", 8) + r(v, 8) + r("1", 8) + "\n"; },
       "1", "E", point2_at(7)},
      {"monitor.d1a", 6, [](const std::string& v) { return "t\nl2\nl3\n" + hb4_line4(v) + "10 0.1 10.2\n400 100 16\n" + r("1", 8) + r("1", 8) + r("1", 8) + "\n"; },
       "2.0", "E", "Error reading line 4" + not_finite},
      {"end.d1a", 6, [](const std::string& v) { return "t\nl2\nl3\n" + hb4_line4("2.0") + "10 0.1 " + v + "\n400 100 16\n" + r("1", 8) + r("1", 8) + r("1", 8) + "\n"; },
       "10.2", "E", range.substr(1)},
      // KV5: the step, start and monitors in fixed fields, pairs of ten.
      {"y.kv5", 7, [kv5_pairs](const std::string& v) { return "t\n" + std::string(16, ' ') + "   0.100\n  10.000\n   1.000   1.000\n 1   100 1" + r(v, 6) + kv5_pairs.substr(16) + kv5_pairs + " 1 -1000\n"; },
       "200", "E", point2_at(5)},
      {"step.kv5", 7, [kv5_pairs](const std::string& v) { return "t\n" + std::string(16, ' ') + r(v, 8) + "\n  10.000\n   1.000   1.000\n" + kv5_pairs + kv5_pairs + " 1 -1000\n"; },
       "0.100", "E", "Error reading the \"Step\" parameter" + not_finite},
      // DMC and HRPT: intensities, then their sigmas, in free format.
      {"y.hrpt", 8, f("title\nline 2\n10 0.1 10.2\n100 {} 300\n10 10 10\n"), "200", "E", point2_at(4)},
      {"s.hrpt", 8, f("title\nline 2\n10 0.1 10.2\n100 200 300\n10 {} 10\n"), "10", "E", point2_at(5)},
      {"step.hrpt", 8, f("title\nline 2\n10 {} 10.2\n100 200 300\n10 10 10\n"), "0.1", "E",
       "Error reading the \"2Theta_min step 2Theta_max\" line" + not_finite},
      // A counting time per point: times and intensities in fixed fields.
      {"y.tv", 10, [](const std::string& v) { return "l1\nl2\nl3\nl4\n10 0.1 10.2\n" + r("1", 6) + r("100", 10) + r("1", 6) + r(v, 10) + r("1", 6) + r("300", 10) + "\n"; },
       "200", "E", point2_at(6)},
      {"t.tv", 10, [](const std::string& v) { return "l1\nl2\nl3\nl4\n10 0.1 10.2\n" + r("1", 6) + r("100", 10) + r(v, 6) + r("200", 10) + r("1", 6) + r("300", 10) + "\n"; },
       "1", "E", point2_at(6)},
      // CPI: the range and wavelength a value a line, then the intensities.
      {"y.cpi", 12, f("comment\n10.0\n10.2\n0.1\nCu\n1.5406\nSCANDATA\n1\n{}\n3\n"), "2", "E", point2_at(9)},
      {"start.cpi", 12, f("comment\n{}\n10.2\n0.1\nCu\n1.5406\nSCANDATA\n1\n2\n3\n"), "10.0", "E",
       ": line 2 (2Theta_min)" + not_finite},
      {"wave.cpi", 12, f("comment\n10.0\n10.2\n0.1\nCu\n{}\nSCANDATA\n1\n2\n3\n"), "1.5406", "E",
       ": line 6 (wavelength)" + not_finite},
      // Keyed laboratory files.
      {"wave.udf", 13, [udf](const std::string& v) { return replaced(udf, v) + "     101,     102,     103,\n"; }, "1.5406", "E",
       "Error reading the \"LabdaAlpha1\" value" + not_finite},
      {"count.udf", 13, [udf](const std::string& v) { return replaced(udf, "1.5406") + "     101," + r(v, 8) + ",     103,\n"; }, "102", "E",
       point2_at(6)},
      {"y.jcp", 13, [](const std::string& v) { return "## NPOINTS= 3\n## DELTAX= 0.1\n## XYDATA= X++<Y..Y>\n" + r("10.000", 9) + " " + r("1.000", 11) + r(v, 11) + r("3.000", 11) + "\n## END=\n"; },
       "2.000", "E", "Error reading the data: line 4 does not read (its value 3 is not a finite number): ", true},
      {"y.csv", 13, f("Data angle range,10.0,10.2\nScan step size,0.1\nNo. of points,3\n[Scan points]\nAngle,Intensity\n10.0,100\n10.1,{}\n10.2,300\n"), "200",
       "E", "Error reading the data: point 2, line 7: \"10.1,{}\" (its value 2 is not a finite number)"},
      {"range.csv", 13, f("Data angle range,10.0,{}\nScan step size,0.1\nNo. of points,3\n[Scan points]\nAngle,Intensity\n10.0,100\n10.1,200\n10.2,300\n"), "10.2",
       "E", "Error reading the \"Data angle range\" line" + not_finite},
      {"y.xrdml", 13, [](const std::string& v) { return xrdml_head + xrdml_scan("10.2", "5 " + v + " 7") + "</xrdMeasurements>\n"; }, "6",
       "E", point2_at(7)},
      {"end.xrdml", 13, [](const std::string& v) { return xrdml_head + xrdml_scan(v, "5 6 7") + "</xrdMeasurements>\n"; }, "10.2", "E",
       "Error reading the value of <endPosition> at line 5" + not_finite},
      {"y", 13, f("2\n1\n1000\n100\n102\n1\n{}\n3\n"), "2", "E", point2_at(7)},
      {"monitor", 13, f("2\n1\n{}\n100\n102\n1\n2\n3\n"), "1000", "E", "Error reading the monitor of block 1" + not_finite},
      // Normalised banks.
      {"y.isis", 14, f("title\nBANK 1\n1000 1 0.1\n1010 {} 0.1\n1020 3 0.1\n"), "2", "E",
       "Error reading the data of bank 1 at line 4: \"1010 {} 0.1\" (its value 2 is not a finite number)"},
      // Text exports.
      {"y.txt", 15, f("Sample\tS\nStart\t10\nStop\t10.2\nStep\t0.1\n10.0\t5\n10.1\t{}\n10.2\t7\n"), "6", "E",
       "Error reading Y data at line 6" + not_finite},
      {"x.txt", 15, f("10.0\t5\n{}\t6\n10.2\t7\n"), "10.1", "E", "Error reading X data at line 2" + not_finite},
      {"start.txt", 15, f("Sample\tS\nStart\t{}\nStop\t10.2\nStep\t0.1\n10.0\t5\n10.1\t6\n10.2\t7\n"), "10", "E",
       "Error readind the \"Start\" field at line 2" + not_finite},
      {"y.asc", 15, [asc](const std::string& v) { return asc + "1, " + v + ", 3\n*END\n"; }, "2", "E", point2_at(6)},
      {"step.asc", 15, f("*START\t= 10\n*STOP\t= 10.2\n*STEP\t= {}\n*COUNT\t= 3\n1, 2, 3\n"), "0.1", "E",
       "Error readind the \"*STEP\" field at line 3" + not_finite},
      // Counts of .uxd files, and their header.
      {"y.uxd", 9, [uxd](const std::string& v) { return uxd + "1 " + v + " 3\n"; }, "2", "E",
       " Error at line #:      5: \"1 {} 3\" holds a value that is not a finite number"},
      {"start.uxd", 9, [uxd](const std::string& v) { return "_START = " + v + uxd.substr(9) + "1 2 3\n"; }, "10", "E",
       "Error reading the _START value at line 1" + not_finite},
      {"step.uxd", 9, f("_START=10\n_STEPSIZE={}\n_STEPTIME=1\n_COUNTS\n1 2 3\n"), "0.1", "E",
       "Error reading the _STEPSIZE value at line 2" + not_finite},
      {"y.dql", 9, f("Alpha1=1.54\n[Data]\nAngle,I\n10.0,100\n10.1,{}\n"), "200", "E", point2_at(5)},
      // Multi-detector files.
      {"y.esrf", 51, f("10.0 1 2.0 3 1 2 0 0\n10.5 1 2.0 3 {} 2 0 0\n"), "5", "E",
       "Error reading \"ESRF multi analysers\" format at line 2" + not_finite},
      {"y.he3", 52, [](const std::string& v) { return he3_head("0.1") + he3_record(10.0f, "100") + he3_record(10.1f, v) + he3_record(10.2f, "100"); },
       "100", "E", point2_at(14)},
      {"shift.he3", 52, [](const std::string& v) { return he3_head(v) + he3_record(10.0f, "100") + he3_record(10.1f, "100") + he3_record(10.2f, "100"); },
       "0.1", "E", " line #5: detectors shift" + not_finite},
      {"y.mpd", 53, [](const std::string& v) { return "h1\nh2\nh3\nh4\nh5\nh6\nh7\n" + mpd_record("10", "100") + mpd_record("10.1", v); },
       "100", "E", point2_at(17)},
      {"angle.mpd", 53, [](const std::string& v) { return "h1\nh2\nh3\nh4\nh5\nh6\nh7\n" + mpd_record("10", "100") + mpd_record(v, "100"); },
       "10.1", "E", point2_at(16)},
      {"y.hb4", 54, hb4_file, "2", "E", "Error reading the data: point 10, line 9, a value that is not a finite number"},
      {"y.hg7", 55, f("FILE\n1\n2\n3\n4\n5\n6\n1000 0 0 0 50\n1005 0 0 0 {}\n"), "60", "E", point2_at(9)},
      {"y.uxdm", 56, [uxd](const std::string& v) { return "; scan\n" + uxd + "1 2 3\n; scan\n" + uxd + "1 " + v + " 3\n"; }, "2", "E",
       " Error at line #:     12: \"1 {} 3\" holds a value that is not a finite number"},
      {"y.hf5", 57, f("FILE scan\nl1\n2 points\nl3\nscan mode: 1\nl5\nl6\n1 2 3 4 1 0 0\n1000 500 0 0 5\n1010 505 0 0 {}\n"), "6",
       "E", point2_at(10)},
      {"hkl.hf5", 57, f("FILE scan\nl1\n2 points\nl3\nscan mode: 1\nl5\nl6\n1 2 3 4 {} 0 0\n1000 500 0 0 5\n1010 505 0 0 6\n"),
       "1", "E", "Error reading the reflection of scan 1" + not_finite},
      {"y.xrdmlm", 58, [](const std::string& v) { return xrdml_head + xrdml_scan("10.2", "5 6 7") + xrdml_scan("10.2", "5 " + v + " 7") + "</xrdMeasurements>\n"; },
       "6", "E", point2_at(13)},
      // Banks: records of free values and of fixed fields, and a BANK line.
      {"y.gsa", 11, f("t\nBANK 1 3 3 CONST 1000 10 0 0 FXYE\n1000 5 1\n1010 {} 1\n1020 5 1\n"), "5", "Vantor message: GSAS data",
       "! Error in the GSAS file !\ndata file {file}, line 4, an x, y, e record of the FXYE bank: x, y and e must be finite numbers"},
      {"std.gsa", 11, [](const std::string& v) { return "t\nBANK 1 3 1 CONST 1000 2 0 0 STD\n 4   400 4" + r(v, 6) + " 4   400\n"; }, "400",
       "Vantor message: GSAS data", "! Error in the GSAS file !\ndata file {file}, line 3, point 2: the intensity is not a number"},
      {"esd.gsa", 11, [](const std::string& v) { return "t\nBANK 1 2 1 CONST 1000 2 0 0 ESD\n" + r("100", 8) + r("10", 8) + r("110", 8) + r(v, 8) + "\n"; },
       "10", "Vantor message: GSAS data", "! Error in the GSAS file !\ndata file {file}, line 3, point 2: the variance is not a number"},
      {"start.gsa", 11, f("t\nBANK 1 3 1 CONST {} 2 0 0 STD\n 4   400 4   400 4   400\n"), "1000", "Vantor message: GSAS data",
       "! Error in the GSAS file !\ndata file {file}, line 2, the BANK line: the start BCOEF1 ", true},
  };
}

}  // namespace

TEST_F(VantorFiniteValues, EveryReaderRefusesAValueThatIsNoFiniteNumber) {
  drv::answer("      Type of GSAS data       ", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 1);
    return drv::Prompt_Reply{tlvr::realwin::IDOK};
  }, true);
  // A fresh store showing one pattern.
  const auto fresh = [this] {
    vp = Vantor_Params{};
    start();
    return load("shown.xy", "10 1\n11 2\n", 1);
  };
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fresh());
    // The file with an ordinary value in the place reads.
    ASSERT_TRUE(load(c.name, c.text(c.good), c.format)) << last_message();
    ASSERT_TRUE(fresh());
    const Store_State before = Store_State::now();
    // A fixed field with implied decimals reads 1e39 as 1e39 / 10^d (1e36
    // in an F8.3 field), a finite number: there 1e42 is the value beyond
    // the reals.
    const bool implied_decimals = c.name == "s.bnl" || c.name == "s.d1a" || c.name == "monitor.d1a" ||
                                  c.name == "step.kv5";
    for (const std::string bad : {"nan", implied_decimals ? "1e42" : "1e39", "1e400", "inf", "-inf"}) {
      SCOPED_TRACE(bad);
      const std::string caption = c.caption == "E"   ? error_title(c.name)
                                  : c.caption == "F" ? file_title(c.name)
                                                     : c.caption;
      expect_box(caption);
      std::string message = replaced(c.message, bad);
      if (const std::size_t at = message.find("{file}"); at != std::string::npos)
        message.replace(at, 6, dir->file(c.name));
      EXPECT_FALSE(load(c.name, c.text(bad), c.format));
      EXPECT_EQ(last_title(), caption);
      if (c.prefix) EXPECT_EQ(last_message().substr(0, message.size()), message);
      else EXPECT_EQ(last_message(), message);
      EXPECT_TRUE(Store_State::now() == before) << "the pattern shown and the counters stay";
    }
  }
}

// Finite values of the file whose products are not (an intensity scaled by
// a bank's factor, a step over a range beyond the reals, so that the first
// X is -3e38 + 0 x infinity): refused at the point, with the store as it
// was.
TEST_F(VantorFiniteValues, ValuesMadeBeyondTheRealsAreRefusedAtTheirPoint) {
  start();
  ASSERT_TRUE(load("shown.xy", "10 1\n11 2\n", 1));
  const Store_State before = Store_State::now();
  struct Product {
    std::string name;
    int format;
    std::string text, message;
  };
  const std::vector<Product> products = {
      {"banks.isis", 14, "title\nBANK 1\n1000 1 0.1\n1010 1e36 0.1\n1020 3 0.1\n",
       "Error reading the data: point 2 of bank 1, its Y is not a finite number"},
      {"range.xrdml", 13, xrdml_head + "<scan>\n<startPosition>-3e38</startPosition>\n<endPosition>3e38</endPosition>\n"
                          "<commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n<intensities unit=\"counts\">"
                          "5 6 7</intensities>\n</scan>\n</xrdMeasurements>\n",
       "Error reading the data: point 1, its X is not a finite number"},
  };
  for (const Product& p : products) {
    SCOPED_TRACE(p.name);
    expect_box(error_title(p.name));
    EXPECT_FALSE(load(p.name, p.text, p.format));
    EXPECT_EQ(last_message(), p.message);
    EXPECT_TRUE(Store_State::now() == before);
  }
}
