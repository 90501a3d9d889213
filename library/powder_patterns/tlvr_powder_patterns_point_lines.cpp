// Point lines: the verdict on a data line of a file of one point a line, and
// the words that say what is wrong with a damaged one.
#include <array>
#include <cctype>  // isdigit
#include <charconv>  // from_chars
#include <algorithm>  // max
#include <cmath>   // isfinite, pow, floor, log10, fabs
#include <span>
#include <string>
#include <string_view>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;

namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// The next value of the line from `at` on: the text up to the next
// separator. Two commas with only blanks between them (or a comma first)
// give an empty value, which does not read. False at the end of the line.
bool next_value(std::string_view line, std::size_t& at, bool& after_comma, std::string_view& value) {
  while (at < line.size() && separator(line[at])) {
    if (line[at] == ',') {
      if (after_comma) {
        value = {};
        ++at;
        return true;
      }
      after_comma = true;
    }
    ++at;
  }
  if (at >= line.size()) return false;
  const std::size_t start = at;
  while (at < line.size() && !separator(line[at])) ++at;
  value = line.substr(start, at - start);
  after_comma = false;
  return true;
}

// A value of the line read as a real: a plain number, or nothing when it
// does not read (a repeat count or a slash of list-directed input is no
// number of a point line).
template <class T>
bool read_value(std::string_view word, T& value) {
  if (word.empty() || word.find_first_of("*/") != std::string_view::npos) return false;
  return fio::read_list(word, value) == 0;
}

// A value of a point: a finite number within the single-precision reals,
// in whichever precision it is held.
template <class T>
bool point_value(T value) {
  return fio::within_single_precision(value);
}

bool passed_line(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && blank(line[first])) ++first;
  return first == line.size() || line[first] == '!' || line[first] == '#';
}

// A word that begins a comment after the values of a line.
bool comment_word(std::string_view word) { return !word.empty() && (word.front() == '!' || word.front() == '#'); }

// The values of the line read into `values`; `at` and `after_comma` are
// left after the last of them.
template <class T>
Point_Line_Reading read_values(std::string_view line, std::span<T> values, std::size_t& at, bool& after_comma) {
  int found = 0;
  for (T& v : values) {
    std::string_view word;
    if (!next_value(line, at, after_comma, word)) return {Point_Line::cut_short, found};
    ++found;
    if (!read_value(word, v)) return {Point_Line::unreadable, found};
    if (!point_value(v)) return {Point_Line::not_finite, found};
  }
  return {Point_Line::point, found};
}

template <class T>
Point_Line_Reading read_point_line(std::string_view line, std::span<T> values) {
  const fio::Runtime_Error_Kept kept;
  if (passed_line(line)) return {Point_Line::passed, 0};
  std::size_t at = 0;
  bool after_comma = true;  // the line's start counts as a comma
  return read_values(line, values, at, after_comma);
}

template <class T>
Point_Line_Reading read_layout_line(std::string_view line, std::span<T> values) {
  const fio::Runtime_Error_Kept kept;
  if (passed_line(line)) return {Point_Line::passed, 0};
  std::size_t at = 0;
  bool after_comma = true;
  const Point_Line_Reading r = read_values(line, values, at, after_comma);
  if (r.kind != Point_Line::point) return r;
  std::string_view word;
  if (next_value(line, at, after_comma, word) && !comment_word(word))
    return {Point_Line::too_many, Point_Line_Values(line)};
  return r;
}

}  // namespace

Point_Line_Reading Read_Point_Line(std::string_view line, std::span<float> values) {
  return read_point_line(line, values);
}
Point_Line_Reading Read_Point_Line(std::string_view line, std::span<double> values) {
  return read_point_line(line, values);
}

int Point_Line_Values(std::string_view line) {
  if (passed_line(line)) return 0;
  std::size_t at = 0;
  bool after_comma = true;
  int count = 0;
  std::string_view word;
  while (next_value(line, at, after_comma, word) && !comment_word(word)) ++count;
  return count;
}

void Column_Layout::add(std::string_view line) {
  if (passed_line(line)) return;
  const fio::Runtime_Error_Kept kept;
  std::size_t at = 0;
  bool after_comma = true;
  int values = 0;
  bool readable = true;
  std::string_view word;
  while (next_value(line, at, after_comma, word) && !comment_word(word)) {
    ++values;
    double v = 0.0;
    if (!read_value(word, v) || !point_value(v)) readable = false;
  }
  add_values(values, readable);
}

void Column_Layout::add_values(int values, bool readable) {
  if (values < 1) return;
  std::vector<long long>& lines = readable ? readable_ : damaged_;
  const auto k = static_cast<std::size_t>(values);
  if (lines.size() <= k) lines.resize(k + 1, 0);
  ++lines[k];
}

int Column_Layout::values() const {
  // Damaged lines have no say while a line reads whole.
  const std::vector<long long>& lines = readable_.empty() ? damaged_ : readable_;
  int layout = 0;
  for (std::size_t k = 1; k < lines.size(); ++k)
    if (lines[k] > 0 && (layout == 0 || lines[k] >= lines[static_cast<std::size_t>(layout)]))
      layout = static_cast<int>(k);
  return layout;
}

Point_Line_Reading Read_Layout_Line(std::string_view line, std::span<float> values) {
  return read_layout_line(line, values);
}
Point_Line_Reading Read_Layout_Line(std::string_view line, std::span<double> values) {
  return read_layout_line(line, values);
}

std::string Point_Line_Problem(const Point_Line_Reading& reading, int needed) {
  const std::string value = std::to_string(reading.value);
  switch (reading.kind) {
    case Point_Line::cut_short:
      return "it holds " + value + (reading.value == 1 ? " value" : " values") + ", a point needs " +
             std::to_string(needed);
    case Point_Line::unreadable: return "its value " + value + " does not read as a number";
    case Point_Line::not_finite: return "its value " + value + " is not a finite number";
    case Point_Line::too_many:
      return "it holds " + value + " values, a point of this file holds " + std::to_string(needed);
    case Point_Line::point:
    case Point_Line::passed: break;
  }
  return {};
}

bool Range_Line_Damaged(std::string_view line) {
  std::array<float, 3> values{};
  if (Read_Point_Line(line, values).kind == Point_Line::point) return false;
  std::size_t at = 0;
  bool after_comma = true;
  for (int k = 0; k < 3; ++k) {
    std::string_view word;
    if (!next_value(line, at, after_comma, word) || !Begins_As_Number(word)) return false;
  }
  return true;
}

namespace {

// Whether some value of a line (before a comment) passes the test; false
// for a line passed.
template <class Test>
bool some_value(std::string_view line, Test test) {
  if (passed_line(line)) return false;
  const fio::Runtime_Error_Kept kept;
  std::size_t at = 0;
  bool after_comma = true;
  std::string_view word;
  while (next_value(line, at, after_comma, word) && !comment_word(word))
    if (test(word)) return true;
  return false;
}

bool reads_as_a_number(std::string_view word) {
  float v = 0.0f;
  return read_value(word, v);
}

}  // namespace

bool Text_Line(std::string_view line) {
  return some_value(line, [](std::string_view word) {
    return !word.empty() && !Begins_As_Number(word) && !reads_as_a_number(word);
  });
}

bool Word_Line(std::string_view line) { return Point_Line_Values(line) > 0 && !some_value(line, reads_as_a_number); }

bool Xydata_Heading_Line(std::string_view line) { return passed_line(line) || Word_Line(line); }

bool Begins_As_Number(std::string_view word) {
  std::size_t c = 0;
  if (c < word.size() && (word[c] == '+' || word[c] == '-')) ++c;
  if (c < word.size() && word[c] == '.') ++c;
  return c < word.size() && std::isdigit(static_cast<unsigned char>(word[c]));
}

std::string Zero_Sigma_Note(long long first_line, long long lines) {
  std::string note = "line " + std::to_string(first_line) +
                     " gives the sigma 0, which is no deviation: the sigma of a count of its y (sqrt(|y|), 1 for a y "
                     "of 0) is taken for it";
  if (lines > 1) note += " (and for " + std::to_string(lines - 1) + (lines == 2 ? " more line)" : " more lines)");
  return note;
}

std::string Point_Line_Shown(std::string_view line) {
  std::string shown(text::stripped(line));
  if (shown.size() > 60) shown = shown.substr(0, 60) + " ...";
  return shown;
}

namespace {

// The decimals of the shortest text of a value: 2 for 10.05, 5 for 1e-05,
// -3 for 1e+03 (a value of no decimals counts its trailing zeros).
int shortest_decimals(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific).ptr;
  const std::string_view t(text.data(), static_cast<std::size_t>(end - text.data()));
  const std::size_t e = t.find('e');
  const std::size_t point = t.find('.');
  const int fraction = point == std::string_view::npos || point > e ? 0 : static_cast<int>(e - point - 1);
  int exponent = 0;
  std::from_chars(t.data() + e + 1 + (t[e + 1] == '+' ? 1 : 0), t.data() + t.size(), exponent);
  return fraction - exponent;
}

// The value rounded to `decimals` decimals when it holds at most 15
// significant digits there; the value itself otherwise.
double rounded_to_decimals(double value, int decimals) {
  if (!std::isfinite(value) || value == 0.0) return value;
  const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
  if (leading + decimals > 15 || decimals > 40) return value;
  std::array<char, 96> text{};
  const auto end = decimals >= 0
                       ? std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals).ptr
                       : std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific,
                                       std::max(leading + decimals - 1, 0)).ptr;
  double rounded = value;
  std::from_chars(text.data(), end, rounded);
  return rounded;
}

}  // namespace

double Grid_X(double start, double step, long long i) {
  const double x = start + static_cast<double>(i) * step;
  return rounded_to_decimals(x, std::max(shortest_decimals(start), shortest_decimals(step)));
}

double Scaled_Value(double value, double factor) {
  if (factor == 1.0) return value;
  return rounded_to_decimals(value * factor, shortest_decimals(value) + shortest_decimals(factor));
}

double Half_Last_Digit(std::string_view word) {
  const std::size_t exponent = word.find_first_of("eEdD");
  const std::string_view mantissa = word.substr(0, exponent);
  const std::size_t point = mantissa.find('.');
  int power = point == std::string_view::npos ? 0 : -static_cast<int>(mantissa.size() - point - 1);
  if (exponent != std::string_view::npos) {
    int e = 0;
    const std::string_view digits = word.substr(exponent + 1);
    const char* from = digits.data() + (digits.starts_with('+') ? 1 : 0);
    std::from_chars(from, digits.data() + digits.size(), e);
    power += e;
  }
  return 0.5 * std::pow(10.0, power);
}

}  // namespace tlvr::powder_patterns
