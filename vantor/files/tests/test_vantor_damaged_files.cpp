// The formats both plotting programs open, read by each: vantor's reader of
// the format and the library's reader vantor-2006 opens it with. One table
// over every format and every way a file arrives or breaks: whole, after a
// UTF-8 byte-order mark, with CRLF line ends, two tabs between its values, a
// line of a tab alone among its points, a line cut short in the middle, a
// number damaged in the middle (an intensity or an x), a value beyond the
// reals, an empty field on the first data line, a last record cut short.
// Each program gives every point of a good file, the same points, and
// refuses a damaged one naming its line, with the patterns shown left as
// they were.
#include "pattern_file_layouts.h"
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

// The scan every good file of the table holds.
Scan_Texts table_scan() {
  Scan_Texts scan{{}, {}, {}, "10.0", "0.5", "15.5"};
  for (int i = 0; i < POINTS; ++i) {
    scan.x.push_back(number(x_of(i)));
    scan.y.push_back(number(y_of(i)));
    scan.s.push_back(number(1.0f + 0.25f * static_cast<float>(i)));
  }
  return scan;
}

// The ways a file is given.
enum class Variant {
  good,
  byte_order_mark,
  crlf,
  two_tabs,
  tab_line,
  short_line,
  damaged_number,
  damaged_x,
  not_finite,
  empty_first_field,
  cut_last,
  first_line_last_value_dropped,
  last_value_dropped,
  value_more,
  long_line,
  comment_line,
  semicolon_comment_line,
  point_beyond_the_header
};

struct Built {
  std::string text;
  int damaged_line = 0;  // the line a refusal names; 0: the file is good
};

Built build(const Layout& l, Variant v) {
  File_Lines f = file_lines(l, table_scan(), v == Variant::two_tabs ? "\t\t" : " ");
  std::vector<std::string>& lines = f.lines;
  Built b;
  const std::size_t middle = f.first_point + POINTS / 2;
  const std::size_t last = f.first_point + POINTS - 1;
  switch (v) {
    case Variant::good:
    case Variant::byte_order_mark:
    case Variant::crlf:
    case Variant::two_tabs: break;
    case Variant::tab_line:
      // A line of a tab alone among the points: a blank line.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(middle), "\t");
      break;
    case Variant::short_line:
      // The point's x alone.
      lines[middle] = first_value_of(lines[middle]);
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    case Variant::damaged_number: {
      const std::string y = number(y_of(POINTS / 2));
      lines[middle].replace(lines[middle].rfind(y), y.size(), "12x3");
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    }
    case Variant::damaged_x:
      // The x of the point damaged (an angle the reader rebuilds from the
      // start and step among them).
      lines[middle].replace(lines[middle].find(number(x_of(POINTS / 2))), 1, "1x");
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    case Variant::not_finite: {
      const std::string y = number(y_of(POINTS / 2));
      lines[middle].replace(lines[middle].rfind(y), y.size(), "1e39");
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    }
    case Variant::empty_first_field: {
      // Nothing between two commas after the first point's x.
      std::string& first = lines[f.first_point];
      const std::size_t x_end = first_value_of(first).size();
      first.replace(x_end, first.find_first_not_of(" \t,", x_end) - x_end, ",,");
      b.damaged_line = static_cast<int>(f.first_point) + 1;
      break;
    }
    case Variant::cut_last:
      // The file cut inside its last point: the x of it is all that is left.
      lines.resize(last + 1);
      lines[last] = first_value_of(lines[last]);
      b.damaged_line = static_cast<int>(last) + 1;
      break;
    case Variant::first_line_last_value_dropped:
    case Variant::last_value_dropped: {
      // The first line, or one in the middle, without its last value (an
      // intensity, or a deviation): never read in another layout.
      const std::size_t at = v == Variant::last_value_dropped ? middle : f.first_point;
      lines[at].resize(lines[at].find_last_of(" \t,"));
      b.damaged_line = static_cast<int>(at) + 1;
      break;
    }
    case Variant::value_more:
      lines[middle] += " 999";
      b.damaged_line = static_cast<int>(middle) + 1;
      break;
    case Variant::long_line:
      // Six hundred blanks after a value: the line is read whole.
      lines[middle].insert(first_value_of(lines[middle]).size(), std::string(600, ' '));
      break;
    case Variant::comment_line:
    case Variant::semicolon_comment_line:
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(middle),
                   v == Variant::comment_line ? "! a comment" : "; a comment");
      break;
    case Variant::point_beyond_the_header:
      lines.push_back(number(x_of(POINTS)) + "," + number(y_of(POINTS)));
      b.damaged_line = static_cast<int>(lines.size());
      break;
  }
  b.text = joined_text(lines, v == Variant::crlf ? "\r\n" : "\n", v == Variant::byte_order_mark);
  return b;
}

const char* variant_name(Variant v) {
  switch (v) {
    case Variant::good: return "good";
    case Variant::byte_order_mark: return "byte-order mark";
    case Variant::crlf: return "CRLF";
    case Variant::two_tabs: return "two tabs between the values";
    case Variant::tab_line: return "a line of a tab alone among the points";
    case Variant::short_line: return "a line cut short in the middle";
    case Variant::damaged_number: return "a damaged number in the middle";
    case Variant::damaged_x: return "a damaged x in the middle";
    case Variant::not_finite: return "a value beyond the reals in the middle";
    case Variant::empty_first_field: return "an empty field on the first data line";
    case Variant::cut_last: return "the last record cut";
    case Variant::first_line_last_value_dropped: return "the first data line without its last value";
    case Variant::last_value_dropped: return "a line in the middle without its last value";
    case Variant::value_more: return "a line in the middle of a value more";
    case Variant::long_line: return "a line of 600 blanks after a value";
    case Variant::comment_line: return "a comment line among the points";
    case Variant::semicolon_comment_line: return "a comment line of \";\" among the counts";
    case Variant::point_beyond_the_header: return "a point more than the header declares";
  }
  return "";
}

std::vector<Layout> layouts() { return pattern_layouts(); }

}  // namespace

TEST_F(VantorDamagedFiles, EveryFormatOfBothProgramsGivesEveryPointOrRefusesTheLine) {
  start();
  const std::vector<Variant> variants = {
      Variant::good,           Variant::byte_order_mark, Variant::crlf,       Variant::two_tabs,
      Variant::tab_line,       Variant::short_line,      Variant::damaged_number, Variant::damaged_x,
      Variant::not_finite,     Variant::empty_first_field, Variant::cut_last,
      Variant::first_line_last_value_dropped, Variant::last_value_dropped, Variant::value_more,
      Variant::long_line, Variant::comment_line, Variant::semicolon_comment_line, Variant::point_beyond_the_header};
  int shown = 0;
  for (const Layout& l : layouts()) {
    for (const Variant v : variants) {
      if (!l.lines_of_points && v != Variant::good && v != Variant::byte_order_mark && v != Variant::crlf &&
          v != Variant::two_tabs && v != Variant::damaged_number && v != Variant::not_finite &&
          v != Variant::long_line)
        continue;
      // A value more is damage where a line holds one point of a fixed
      // number of values (the column files); ";" begins a comment of a UXD
      // scan; the CSV scan declares its points.
      const std::string name = l.name;
      if ((v == Variant::value_more && !l.comments_among_points) ||
          (v == Variant::semicolon_comment_line && name != "scan.uxd") ||
          (v == Variant::point_beyond_the_header && name != "scan.csv"))
        continue;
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
  // The four ways every file arrives, a line of 600 blanks, and a tab line
  // and a comment line among the points where a file holds a point a line
  // (all but the free format), a ";" line in the UXD scan.
  EXPECT_EQ(shown, 5 * static_cast<int>(layouts().size()) + 2 * (static_cast<int>(layouts().size()) - 1) + 1)
      << "every good file opened in vantor";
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
