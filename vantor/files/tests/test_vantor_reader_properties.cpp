// The readers of the formats both plotting programs open, over their whole
// input space: any file of any number of points, values from 1e-6 to 1e9 in
// fixed or exponent form, any spacing, line ends, byte-order mark, heading,
// blank and comment lines a format allows, read by vantor's reader of the
// format and by the library's, which vantor-2006 opens it with, gives those
// points, the same in both; the same file damaged at any line is refused by
// both, naming that line, with vantor's patterns shown left as they were and
// nothing written. And what vantor saves as an XY file, values too wide
// for its columns among them, it reads back as the same floats, a value
// that is no finite number never written.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <cstdlib>  // strtof
#include <filesystem>
#include <limits>
#include <map>

#include "pattern_file_layouts.h"
#include "pattern_writers.h"
#include "property_values.h"
#include "tlvr_powder_patterns.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace pp = tlvr::powder_patterns;

namespace {

class VantorReaderProperties : public Reader_Test {
 protected:
  void SetUp() override {
    Reader_Test::SetUp();
    start();
  }
  // The files of the scratch directory with their sizes.
  std::map<std::string, std::uintmax_t> files() const {
    std::map<std::string, std::uintmax_t> out;
    for (const auto& e : std::filesystem::directory_iterator(dir->path))
      out[e.path().filename().string()] = e.is_regular_file() ? e.file_size() : 0;
    return out;
  }
};

// A value as written, in double precision, which both programs keep.
double value_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

long long power_of_ten(int n) {
  long long p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// units * 10^-decimals written with its decimals.
std::string decimal_text(long long units, int decimals) {
  if (decimals <= 0) return std::to_string(units);
  const long long p = power_of_ten(decimals);
  std::string fraction = std::to_string(units % p);
  return std::to_string(units / p) + "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') +
         fraction;
}

// A multiple of 2^-10 written exactly (every one of them reads as itself in
// a float below 2^14).
std::string binary_fraction_text(long long units) {
  std::string t = decimal_text(units * 9765625LL, 10);  // 2^-10 = 9765625e-10
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

// A positive value of 1 to 7 significant digits from 1e-6 to below 1e9,
// in fixed form or in an exponent form of either case and sign.
std::string magnitude_text() {
  const int digits = *rc::gen::inRange(1, 8);
  const int exponent = *rc::gen::inRange(-6, 9);
  const long long m = *rc::gen::inRange(power_of_ten(digits - 1), power_of_ten(digits));
  const int power = exponent - digits + 1;  // the value is m * 10^power
  switch (*rc::gen::inRange(0, 3)) {
    case 0: {
      const std::string mantissa = decimal_text(m, digits - 1);
      const std::string e = std::to_string(std::abs(exponent));
      return mantissa + "E" + (exponent < 0 ? "-" : "+") + (e.size() < 2 ? "0" : "") + e;
    }
    case 1: return decimal_text(m, digits - 1) + "e" + std::to_string(exponent);
    default:
      return power >= 0 ? std::to_string(m * power_of_ten(power)) : decimal_text(m, -power);
  }
}

// The blanks and tabs between two values.
std::string gap_text() {
  return *rc::gen::element<std::string>(" ", " ", "  ", "\t", " \t ", "    ", "\t\t", "   \t");
}

// A scan of n points for the layout: x increasing (on a grid of binary
// fractions when the heading gives x by its start and step, so that every
// reader's x(i) = start + (i - 1) step is exact), y and deviations over
// their magnitudes.
Scan_Texts scan_of(const Layout& l, int n) {
  Scan_Texts scan;
  if (l.x_from_heading) {
    const long long limit = std::max<long long>(1, std::min<long long>(64, 150LL * 1024 / n));
    const long long step = *rc::gen::inRange<long long>(1, limit + 1);
    const long long start = *rc::gen::inRange<long long>(0, 321) * 64;  // 0 to 20 by 1/16
    scan.first = binary_fraction_text(start);
    scan.step = binary_fraction_text(step);
    scan.last = binary_fraction_text(start + step * (n - 1));
    for (int i = 0; i < n; ++i) scan.x.push_back(binary_fraction_text(start + step * i));
  } else {
    // x by steps of 0.002 to 0.042 in units of the decimals written, from
    // 0.5 to 20: below 180, where vantor takes x for a time of flight, and
    // two neighbours never the same float.
    const int decimals = *rc::gen::inRange(2, 6);
    const long long unit = power_of_ten(decimals);
    long long at = *rc::gen::inRange<long long>(unit / 2, 20 * unit);
    const long long least = std::max<long long>(1, 2 * unit / 1000);
    for (int i = 0; i < n; ++i) {
      scan.x.push_back(decimal_text(at, decimals));
      at += *rc::gen::inRange<long long>(least, least + 4 * unit / 100 + 1);
    }
  }
  for (int i = 0; i < n; ++i) {
    scan.y.push_back(magnitude_text());
    scan.s.push_back(magnitude_text());
  }
  return scan;
}

// A comment or blank line of the column formats.
std::string comment_line() {
  switch (*rc::gen::inRange(0, 4)) {
    case 0: return "";
    case 1: return *rc::gen::element<std::string>(" ", "\t", "   ");
    case 2: return "# " + *rc::gen::container<std::string>(rc::gen::inRange(' ', '~'));
    default: return "! " + *rc::gen::container<std::string>(rc::gen::inRange(' ', '~'));
  }
}

// A long heading of the column formats: comment lines of up to 250
// characters.
std::vector<std::string> heading_lines() {
  std::vector<std::string> lines;
  const int count = *rc::gen::inRange(0, 25);
  for (int k = 0; k < count; ++k) {
    const int length = *rc::gen::inRange(0, 250);
    std::string text = *rc::gen::container<std::string>(static_cast<std::size_t>(length), rc::gen::inRange(' ', '~'));
    lines.push_back(*rc::gen::element<std::string>("# ", "!", "#") + text);
  }
  return lines;
}

// The file of the layout as a user's file of it: the lines with line ends
// LF or CRLF each, after an optional byte-order mark.
std::string file_text(const std::vector<std::string>& lines) {
  std::string text = *rc::gen::arbitrary<bool>() ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : lines) text += line + *rc::gen::element<std::string>("\n", "\r\n");
  return text;
}

// The lines of a scan in the layout: a heading and blank and comment lines
// among the points where the format allows them; `line_of` gives the line
// (from 1) of each data line.
struct Built_File {
  std::vector<std::string> lines;
  std::vector<std::size_t> data_lines;  // index in `lines` of each data line
};

Built_File built_file(const Layout& l, const Scan_Texts& scan) {
  const int per_line = l.lines_of_points ? 1 : *rc::gen::inRange(1, 7);
  const File_Lines f = file_lines(l, scan, gap_text(), per_line);
  Built_File b;
  if (l.comments_among_points) b.lines = heading_lines();
  b.lines.insert(b.lines.end(), f.lines.begin(), f.lines.begin() + static_cast<std::ptrdiff_t>(f.first_point));
  for (std::size_t k = f.first_point; k < f.lines.size(); ++k) {
    if (l.comments_among_points && k > f.first_point && *rc::gen::inRange(0, 10) == 0) b.lines.push_back(comment_line());
    b.data_lines.push_back(b.lines.size());
    b.lines.push_back(f.lines[k]);
  }
  return b;
}

// The lines of a file about its line k (from 1), each line end shown, for
// the message of a failing case.
std::string shown_near(const std::string& text, int line) {
  std::string out;
  int at = 1;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (at >= line - 3 && at <= line + 3) {
      if (text[k] == '\r') out += "\\r";
      else if (text[k] == '\t') out += "\\t";
      else if (text[k] == '\n') out += "\\n\n";
      else out += text[k];
    }
    if (text[k] == '\n') ++at;
  }
  return out;
}

// The line number a message names after "line ", 0 when none.
int line_named(const std::string& message) {
  const std::size_t at = message.find("line ");
  return at == std::string::npos ? 0 : std::atoi(message.c_str() + at + 5);
}

// The deviation both programs keep for a point: the file's as written (that
// of a count for a deviation of 0), or the square root of the count.
double vantor_sigma(const Layout& l, double y, double s) {
  if (l.sigmas && s > 0.0) return s;
  const double root = std::sqrt(std::fabs(y));
  return root <= 1.0e-5 ? 1.0 : root;
}

// The variances the library keeps for the points of the file's deviations:
// their squares, every one however small.
std::vector<double> library_variances(const Scan_Texts& scan) {
  std::vector<double> out;
  for (const std::string& t : scan.s) {
    const double s = value_of(t);
    out.push_back(s * s);
  }
  return out;
}

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> all = pattern_layouts();
  return all;
}

// The fewest points a file of the layout holds: a range of one point has
// no step, and the free format's range covers more than ten points.
int fewest_points(const Layout& l) { return !l.lines_of_points ? 11 : l.x_from_heading ? 2 : 1; }

// One of the layouts, each as likely whatever the size of the case.
const Layout& any_layout() {
  return layouts()[*rc::gen::resize(100, rc::gen::inRange<std::size_t>(0, layouts().size()))];
}

}  // namespace

// Any good file gives its points in both programs: x and y as their texts
// read, the deviations the file gives, the same points in both.
RC_GTEST_FIXTURE_PROP(VantorReaderProperties, AnyGoodFileGivesItsPointsInBothPrograms, ()) {
  const Layout& l = any_layout();
  const int count = *rc::gen::inRange(fewest_points(l), 3001);
  const Scan_Texts scan = scan_of(l, count);
  const Built_File b = built_file(l, scan);
  RC_TAG(l.name);
  const std::string text = file_text(b.lines);

  vp.Npat = vp.nb_pattern_to_plot = 0;
  const bool read = load(l.name, text, l.format);
  if (!drv::failures().empty())
    RC_FAIL("vantor showed " + drv::failures().front() + ": " + last_message() + "\n" +
            shown_near(text, line_named(last_message())));
  if (!read)
    RC_FAIL("vantor refused " + std::string(l.name) + ": " + last_message() + "\n" +
            shown_near(text, line_named(last_message())));
  const int p = vp.Npat;
  RC_ASSERT(n(p) == count);

  pp::Powder_Pattern_Type pattern;
  pp::Load_Powder_Pattern(dir->file(l.name), pattern, l.mode);
  if (pp::Err_Patterns)
    RC_FAIL("the library refused " + std::string(l.name) + ": " + pp::Err_Patterns_Message + "\n" +
            shown_near(text, line_named(pp::Err_Patterns_Message)));
  RC_ASSERT(pattern.npoints == count);

  const std::vector<double> variances = library_variances(scan);
  const auto same = [&](double got, double want, const char* what, int i) {
    if (got != want)
      RC_FAIL(std::string(l.name) + ": " + what + " of point " + std::to_string(i + 1) + " of " +
              std::to_string(count) + " is " + tlvr::fortran_io::fmt("(ES16.8)", got) + ", the file gives " +
              tlvr::fortran_io::fmt("(ES16.8)", want));
  };
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double x_read = value_of(scan.x[k]), y_read = value_of(scan.y[k]), s_read = value_of(scan.s[k]);
    same(vp.X(i + 1, p), x_read, "vantor's x", i);
    same(vp.Y(i + 1, p), y_read, "vantor's y", i);
    same(pattern.x[k], x_read, "the library's x", i);
    same(pattern.y[k], y_read, "the library's y", i);
    if (l.sigmas) {
      same(vp.sigY(i + 1, p), vantor_sigma(l, y_read, s_read), "vantor's sigma", i);
      same(pattern.sigma[k], variances[k], "the library's variance", i);
    }
  }
}

namespace {

// The ways a data line is damaged.
enum class Damage { cut_short, letter, empty_field, not_finite, file_cut };

const char* damage_name(Damage d) {
  switch (d) {
    case Damage::cut_short: return "the line cut short after its x";
    case Damage::letter: return "a letter inside a number";
    case Damage::empty_field: return "an empty field";
    case Damage::not_finite: return "a value that is no finite number";
    case Damage::file_cut: return "the file cut in the middle of the line";
  }
  return "";
}

// Where the values of a line stand: [start, end) of each.
std::vector<std::pair<std::size_t, std::size_t>> value_spans(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t,", at)) != std::string::npos) {
    const std::size_t end = std::min(line.find_first_of(" \t,", at), line.size());
    spans.emplace_back(at, end);
    at = end;
  }
  return spans;
}

// Whether a refusal says the file ended before its points.
bool names_the_end(const std::string& message) {
  return message.find("ends") != std::string::npos || message.find("end of") != std::string::npos ||
         message.find("End of") != std::string::npos;
}

}  // namespace

// A file damaged at any data line k is refused by both programs, naming
// line k (a file cut inside it may be named by its end instead); vantor's
// patterns shown stay as they were and nothing is written.
RC_GTEST_FIXTURE_PROP(VantorReaderProperties, AFileDamagedAtAnyLineIsRefusedNamingIt, ()) {
  const Layout& l = any_layout();
  const int count = *rc::gen::inRange(std::max(2, fewest_points(l)), 400);
  const Scan_Texts scan = scan_of(l, count);
  Built_File b = built_file(l, scan);
  std::vector<Damage> kinds = {Damage::letter, Damage::not_finite, Damage::file_cut};
  if (l.lines_of_points) kinds.insert(kinds.end(), {Damage::cut_short, Damage::empty_field});
  const Damage damage = *rc::gen::elementOf(kinds);
  RC_TAG(l.name, damage_name(damage));
  // Every data line may be damaged, the first among them: a column file
  // takes its layout from all its lines. A file cut inside its first data
  // line alone is no damaged file but a good one of fewer values (a file of
  // one intensity), so the cut falls on a later line.
  std::vector<std::size_t> lines = b.data_lines;
  if (damage == Damage::file_cut && l.comments_among_points) lines.erase(lines.begin());
  const std::size_t at = *rc::gen::elementOf(lines);
  const int k = static_cast<int>(at) + 1;
  std::string& line = b.lines[at];
  const auto spans = value_spans(line);
  RC_PRE(!spans.empty());
  const auto [from, to] = *rc::gen::elementOf(spans);
  switch (damage) {
    case Damage::cut_short: line = first_value_of(line); break;
    case Damage::letter: {
      // A letter no number holds (e, d and q are exponent letters).
      const std::size_t inside = from + *rc::gen::inRange<std::size_t>(1, std::max<std::size_t>(2, to - from));
      line.insert(std::min(inside, to), 1, *rc::gen::element('x', 'z', 'g', 'k', 'w'));
      break;
    }
    case Damage::empty_field:
      // An empty value between the first two: two commas with nothing
      // between them.
      line.replace(spans[0].second, spans.size() > 1 ? spans[1].first - spans[0].second : 0, ",,");
      break;
    case Damage::not_finite:
      line.replace(from, to - from,
                   *rc::gen::element<std::string>("nan", "NaN", "inf", "-inf", "Infinity", "1e39", "-1.0E+40", "1e400"));
      break;
    case Damage::file_cut: break;
  }
  std::string text;
  if (damage == Damage::file_cut) {
    // The file ends inside line k: in its first value (lines of a point), or
    // before one of its values after the first (lines of free values, where
    // a number cut at its end would read as another number).
    std::size_t keep = 0;
    if (l.lines_of_points) {
      keep = *rc::gen::inRange<std::size_t>(spans[0].first + 1, spans[0].second + 1);
    } else {
      keep = spans.size() > 1 ? spans[*rc::gen::inRange<std::size_t>(1, spans.size())].first : 0;
    }
    line.resize(keep);
    b.lines.resize(at + 1);
    text = file_text(b.lines);
    // The last line loses its line end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  } else {
    text = file_text(b.lines);
  }

  // vantor: a pattern shown before, then the damaged file.
  RC_ASSERT(load("shown.xy", "10 1\n11 2\n12 3\n", 1));
  for (const std::string& title : {error_title(l.name), file_title(l.name), std::string("Vantor message:")})
    drv::answer_button(title, 1, true);
  write_file(dir->file(l.name), text);
  const Store_State before = Store_State::now();
  const auto files_before = files();
  const std::size_t prompts_before = drv::prompts().size();
  const bool read = load(l.name, "", l.format);
  const std::string said = drv::prompts().size() > prompts_before ? last_message() : "";
  const auto described = [&](const std::string& who, const std::string& message) {
    return who + " " + std::string(l.name) + " with " + damage_name(damage) + " at line " + std::to_string(k) +
           ": \"" + message + "\"\n" + shown_near(text, k);
  };
  if (read) RC_FAIL(described("vantor read", ""));
  if (!(names_line(said, k) || (damage == Damage::file_cut && names_the_end(said))))
    RC_FAIL(described("vantor's refusal of", said));
  RC_ASSERT(Store_State::now() == before);
  RC_ASSERT(files() == files_before);
  RC_ASSERT(drv::failures().empty());

  // The library.
  pp::Powder_Pattern_Type pattern;
  pp::Load_Powder_Pattern(dir->file(l.name), pattern, l.mode);
  if (!pp::Err_Patterns) RC_FAIL(described("the library read", ""));
  const std::string message = pp::Err_Patterns_Message;
  if (!(names_line(message, k) || (damage == Damage::file_cut && names_the_end(message))))
    RC_FAIL(described("the library's refusal of", message));
  RC_ASSERT(files() == files_before);
}

// ---------------------------------------------------------------------------
// The XY writer: what vantor saves, its reader reads back as the same floats.

namespace {

class VantorWriterProperties : public Reader_Test {
 protected:
  void SetUp() override {
    Reader_Test::SetUp();
    start("[OPTIONS]\nsigma_arrays         = Y\n");
    for (const std::string& title : {std::string("Vantor message:"), file_title("written.xye")})
      drv::answer_button(title, 1, true);
  }
  // A pattern of n points with its deviations shown as pattern 1, then
  // given x increasing from 10^-3 to 10^2 by steps that grow with x (into
  // the 10^26 over a long pattern; vantor takes a pattern for a time of
  // flight by its first x only), intensities of either sign and deviations
  // over the magnitudes 10^-30 to 10^30.
  void show_any_pattern(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + " 1 1\n";
    RC_ASSERT(load("written.xye", text, 1));
    const std::vector<float> x = property_values::increasing_x(n);
    for (int i = 1; i <= n; ++i) {
      vp.X(i, 1) = x[static_cast<std::size_t>(i - 1)];
      vp.Y(i, 1) = property_values::any_signed_magnitude();
      vp.sigY(i, 1) = property_values::any_magnitude();
    }
    vp.num_file_on_screen = 1;
    vp.Theta_ini = -std::numeric_limits<float>::max();
    vp.Theta_fin = std::numeric_limits<float>::max();
  }
};

}  // namespace

RC_GTEST_FIXTURE_PROP(VantorWriterProperties, XyFilesReadBackAsTheFloatsWritten, ()) {
  const int count = *rc::gen::inRange(1, 80);
  show_any_pattern(count);
  const Store_State written = Store_State::now();
  RC_ASSERT(save_as_xy_file("CMD", "", 1.0f));
  RC_ASSERT(load("written_xye.XY", "", 1));
  RC_ASSERT(vp.Npat == 2);
  RC_ASSERT(n(2) == count);
  for (int i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    RC_ASSERT(x(i, 2) == written.x[k]);
    RC_ASSERT(y(i, 2) == written.y[k]);
    // The reader keeps every deviation as written.
    RC_ASSERT(s(i, 2) == written.s[k]);
  }
  RC_ASSERT(drv::failures().empty());
}

RC_GTEST_FIXTURE_PROP(VantorWriterProperties, AValueThatIsNoFiniteNumberIsNeverWritten, ()) {
  const int count = *rc::gen::inRange(1, 80);
  show_any_pattern(count);
  const int i = *rc::gen::inRange(1, count + 1);
  const float bad = *rc::gen::element(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity());
  switch (*rc::gen::inRange(0, 3)) {
    case 0: vp.X(i, 1) = bad; break;
    case 1: vp.Y(i, 1) = bad; break;
    default: vp.sigY(i, 1) = bad; break;
  }
  write_file(dir->file("written_xye.XY"), "an earlier file\n");
  RC_ASSERT(!save_as_xy_file("CMD", "", 1.0f));
  RC_ASSERT(last_message().find("Point " + std::to_string(i) + " ") != std::string::npos);
  RC_ASSERT(read_file(dir->file("written_xye.XY")) == "an earlier file\n");
  RC_ASSERT(drv::failures().empty());
}
