// The formats both plotting programs open, read by each: vantor's reader of
// the format and the library's reader vantor-2006 opens it with. One table
// over every format and every way a file arrives or breaks: whole, after a
// UTF-8 byte-order mark, with CRLF line ends, a line cut short in the middle,
// a number damaged in the middle, a last record cut short. Each program
// gives every point of a good file, the same points, and refuses a damaged
// one naming its line, with the patterns shown left as they were.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tlvr_powder_patterns.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace pp = tlvr::powder_patterns;

namespace {

class VantorDamagedFiles : public Reader_Test {};

// The points every good file of the table holds: 12 points from 10 by 0.5,
// intensities 100, 110, ...
constexpr int POINTS = 12;
float x_of(int i) { return 10.0f + 0.5f * static_cast<float>(i); }
float y_of(int i) { return 100.0f + 10.0f * static_cast<float>(i); }
std::string number(float v) { return tlvr::fortran_io::fmt("(F0.2)", v); }

// The text of a format: its heading, then one data line a point (the line
// of point i given by `point`), then its end.
struct Layout {
  const char* name;  // the file, whose extension some readers need
  int format;        // vantor's
  const char* mode;  // the library's
  std::string heading;
  std::function<std::string(int)> point;
  std::string ending;
  int first_data_line;  // the line of point 0, from 1
  // The ways the file breaks that apply to it (a line of free values can
  // hold any number of them: no line of it is short).
  bool lines_of_points = true;
};

// The ways a file is given.
enum class Variant { good, byte_order_mark, crlf, short_line, damaged_number, cut_last };

struct Built {
  std::string text;
  int damaged_line = 0;  // the line a refusal names; 0: the file is good
};

Built build(const Layout& l, Variant v) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < l.heading.size();) {
    const std::size_t end = std::min(l.heading.find('\n', at), l.heading.size());
    lines.push_back(l.heading.substr(at, end - at));
    at = end + 1;
  }
  for (int i = 0; i < POINTS; ++i) lines.push_back(l.point(i));
  if (!l.ending.empty()) lines.push_back(l.ending);
  Built b;
  const std::size_t middle = static_cast<std::size_t>(l.first_data_line - 1 + POINTS / 2);
  const std::size_t last = static_cast<std::size_t>(l.first_data_line - 1 + POINTS - 1);
  switch (v) {
    case Variant::good:
    case Variant::byte_order_mark:
    case Variant::crlf: break;
    case Variant::short_line:
      // The point's x alone.
      lines[middle] = lines[middle].substr(0, lines[middle].find_first_of(" \t,", lines[middle].find_first_not_of(' ')));
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    case Variant::damaged_number: {
      const std::string y = number(y_of(POINTS / 2));
      lines[middle].replace(lines[middle].rfind(y), y.size(), "12x3");
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    }
    case Variant::cut_last:
      // The file cut inside its last point: the x of it is all that is left.
      lines.resize(last + 1);
      lines[last] = lines[last].substr(0, lines[last].find_first_of(" \t,", lines[last].find_first_not_of(' ')));
      b.damaged_line = static_cast<int>(last) + 1;
      break;
  }
  const std::string end = v == Variant::crlf ? "\r\n" : "\n";
  if (v == Variant::byte_order_mark) b.text = "\xEF\xBB\xBF";
  for (const std::string& line : lines) b.text += line + end;
  return b;
}

// Whether a message names the line: "line 8", or the "line #:" and the
// number in six columns of the UXD reader's messages.
bool names_line(const std::string& message, int line) {
  return message.find("line " + std::to_string(line)) != std::string::npos ||
         message.find("line #: " + tlvr::fortran_io::fmt("(I6)", line)) != std::string::npos;
}

const char* variant_name(Variant v) {
  switch (v) {
    case Variant::good: return "good";
    case Variant::byte_order_mark: return "byte-order mark";
    case Variant::crlf: return "CRLF";
    case Variant::short_line: return "a line cut short in the middle";
    case Variant::damaged_number: return "a damaged number in the middle";
    case Variant::cut_last: return "the last record cut";
  }
  return "";
}

std::vector<Layout> layouts() {
  const auto xy = [](int i) { return number(x_of(i)) + " " + number(y_of(i)); };
  std::string csv = "[Measurement conditions:]\nTitle 1,sample\nK-Alpha1 wavelength,1.5406\nNo. of points," +
                    std::to_string(POINTS) + "\n[Scan points]\nAngle,Intensity";
  return {
      {"scan.xy", 1, "XYSIGMA", "", xy, "", 1},
      {"tabs.xy", 1, "XYSIGMA", "", [](int i) { return number(x_of(i)) + "\t" + number(y_of(i)); }, "", 1},
      {"sigmas.xye", 1, "XYSIGMA", "",
       [](int i) { return number(x_of(i)) + "  " + number(y_of(i)) + "  " + number(1.0f + 0.25f * static_cast<float>(i)); },
       "", 1},
      {"scan.csv", 13, "PANALYTICAL", csv, [](int i) { return number(x_of(i)) + "," + number(y_of(i)); }, "", 7},
      {"scan.uxd", 9, "SOCABIM", "_START = 10.0\n_STEPSIZE = 0.5\n_STEPCOUNT = " + std::to_string(POINTS) + "\n_2THETACOUNTS",
       xy, "", 5},
      // Free format: the range, then the intensities, six a line.
      {"free.dat", 2, "", "10.0 0.5 15.5 a title",
       [](int i) { return number(y_of(i)); }, "", 2, false},
  };
}

}  // namespace

TEST_F(VantorDamagedFiles, EveryFormatOfBothProgramsGivesEveryPointOrRefusesTheLine) {
  start();
  const std::vector<Variant> variants = {Variant::good,       Variant::byte_order_mark, Variant::crlf,
                                         Variant::short_line, Variant::damaged_number,  Variant::cut_last};
  int shown = 0;
  for (const Layout& l : layouts()) {
    for (const Variant v : variants) {
      if (!l.lines_of_points && (v == Variant::short_line || v == Variant::cut_last)) continue;
      SCOPED_TRACE(std::string(l.name) + ", " + variant_name(v));
      vp.Npat = vp.nb_pattern_to_plot = 0;
      const Built b = build(l, v);
      const bool good = b.damaged_line == 0;
      // vantor.
      const Store_State before = Store_State::now();
      if (!good) expect_box(error_title(l.name));
      const bool read = load(l.name, b.text, l.format);
      EXPECT_EQ(read, good) << last_message();
      if (good && read) {
        ++shown;
        const int p = vp.Npat;
        ASSERT_EQ(n(p), POINTS);
        for (int i = 0; i < POINTS; ++i) {
          EXPECT_FLOAT_EQ(x(i + 1, p), x_of(i)) << i;
          EXPECT_FLOAT_EQ(y(i + 1, p), y_of(i)) << i;
        }
      } else if (!good) {
        EXPECT_TRUE(names_line(last_message(), b.damaged_line)) << last_message();
        EXPECT_TRUE(Store_State::now() == before) << "the patterns shown stay";
      }
      // The library's reader, vantor-2006's.
      pp::Powder_Pattern_Type pattern;
      pp::Load_Powder_Pattern(dir->file(l.name), pattern, l.mode);
      EXPECT_EQ(pp::Err_Patterns, !good) << pp::Err_Patterns_Message;
      if (good && !pp::Err_Patterns) {
        ASSERT_EQ(pattern.npoints, POINTS);
        for (int i = 0; i < POINTS; ++i) {
          EXPECT_FLOAT_EQ(pattern.x[static_cast<std::size_t>(i)], x_of(i)) << i;
          EXPECT_FLOAT_EQ(pattern.y[static_cast<std::size_t>(i)], y_of(i)) << i;
        }
      } else if (!good) {
        EXPECT_TRUE(names_line(pp::Err_Patterns_Message, b.damaged_line)) << pp::Err_Patterns_Message;
      }
    }
  }
  EXPECT_EQ(shown, 3 * static_cast<int>(layouts().size())) << "every good file opened in vantor";
}

// The range line of the free format damaged, or behind a byte-order mark:
// the one refused at its line by both programs, the other read; a line of
// intensities is never taken for the range.
TEST_F(VantorDamagedFiles, TheFreeFormatsRangeLineIsNeverADataLine) {
  start();
  std::string counts;
  for (int i = 0; i < POINTS; ++i) counts += number(y_of(i)) + (i % 6 == 5 ? "\n" : " ");
  struct Case {
    std::string range;
    bool good;
  };
  for (const Case& c : {Case{"10.0 0.5x 15.5", false}, Case{"10.0, 0.5q, 15.5", false},
                        Case{"\xEF\xBB\xBF" "10.0 0.5 15.5", true}, Case{"a title\n10.0 0.5 15.5", true}}) {
    SCOPED_TRACE(c.range);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    if (!c.good) expect_box(error_title("range.dat"));
    EXPECT_EQ(load("range.dat", c.range + "\n" + counts, 2), c.good) << last_message();
    if (c.good) {
      ASSERT_EQ(n(vp.Npat), POINTS);
      EXPECT_FLOAT_EQ(x(POINTS, vp.Npat), 15.5f);
    } else {
      EXPECT_NE(last_message().find("at line 1"), std::string::npos) << last_message();
    }
    pp::Powder_Pattern_Type pattern;
    pp::Load_Powder_Pattern(dir->file("range.dat"), pattern);
    EXPECT_EQ(pp::Err_Patterns, !c.good) << pp::Err_Patterns_Message;
    if (c.good) {
      EXPECT_EQ(pattern.npoints, POINTS);
    } else {
      EXPECT_NE(pp::Err_Patterns_Message.find("Problems reading 2Theta_ini, Step, 2Theta_end at line 1"),
                std::string::npos)
          << pp::Err_Patterns_Message;
    }
  }
}
