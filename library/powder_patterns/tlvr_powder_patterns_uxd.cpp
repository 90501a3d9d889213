// Socabim UXD pattern files: underscore keyword lines, then counts or counts
// per second, with or without an angle column, on an equally spaced grid.
// Every scan of a file is read by one rule (Read_Uxd_Scans), the one every
// program that opens such files reads them with.
#include <algorithm>  // all_of, any_of
#include <array>
#include <charconv>  // to_chars: the shortest text of a value in a message
#include <cmath>     // fabs, isfinite
#include <new>       // bad_alloc
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;

namespace {

constexpr std::string_view msg_mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view msg_instr = " Error on Socabim UXD Intensity file, check your instr parameter!";
constexpr std::string_view msg_points = " Error in Intensity file, Number of points negative or zero!";
constexpr std::string_view msg_file = " Error on Socabim UXD Intensity file";

struct Data_Keyword {
  std::string_view word;
  bool angle_column;
  bool per_second;
};

// Tested in this order, before the header keywords.
constexpr std::array<Data_Keyword, 4> data_keywords = {{
    {"_COUNTS", false, false},
    {"_CPS", false, true},
    {"_2THETACOUNTS", true, false},
    {"_2THETACPS", true, true},
}};

// A line of blanks and tabs alone.
bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string_view left_adjusted(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

// A line passed among the counts: blank, or a comment that begins with ";"
// or "!".
bool passed(std::string_view line) {
  const std::string_view l = left_adjusted(line);
  return l.empty() || l.front() == ';' || l.front() == '!';
}

// The line of the header of another scan.
bool header_line(std::string_view line) { return left_adjusted(line).starts_with("_"); }

// The words of a line between runs of blanks and tabs.
std::vector<std::string_view> spaced_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The values of a count line: split at the separator, blanks trimmed, empty
// pieces at the end dropped (an empty piece between two separators stays, a
// value that does not read); with blanks or a tab as separator, at runs of
// blanks and tabs, so that a line typed with two tabs between its values
// loses none of them.
std::vector<std::string_view> line_values(std::string_view line, char separator) {
  if (separator == ' ' || separator == '\t') return spaced_words(line);
  std::vector<std::string_view> values;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t end = std::min(line.find(separator, start), line.size());
    values.push_back(text::stripped(line.substr(start, end - start)));
    start = end + 1;
  }
  while (!values.empty() && values.back().empty()) values.pop_back();
  return values;
}

char separator_of(std::string_view line) {
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string_view::npos) return c;
  return ' ';
}

// A value of a line read as a number: 0, 1 it does not read, 2 it is no
// finite number (1e39 is beyond the reals).
int read_value(std::string_view word, double& value) {
  if (word.empty() || word.find_first_of("*/") != std::string_view::npos || fio::read_list(word, value) != 0) return 1;
  return fio::within_single_precision(value) ? 0 : 2;
}

// A line of text among the counts: its first value does not begin as a
// number does and does not read as one.
bool text_line(std::string_view line, char separator) {
  const std::vector<std::string_view> values = line_values(line, separator);
  double v = 0.0;
  return !values.empty() && !Begins_As_Number(values.front()) && read_value(values.front(), v) == 1;
}

// A line that closes the counts of a scan: a text line none of whose values
// reads as a number ("end of data"). A line of a word and counts ("abc 500")
// is a line of counts with a word in it, refused at its line.
bool closing_line(std::string_view line, char separator) {
  if (!text_line(line, separator)) return false;
  double v = 0.0;
  for (const std::string_view value : line_values(line, separator))
    if (read_value(value, v) != 1) return false;
  return true;
}

// The shortest text that reads back as the value.
std::string shown(double value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value));
  return std::string(text.data(), result.ptr);
}

// The text of a keyword line after its first "=", blanks trimmed; empty for
// a line without "=".
std::string_view keyword_value(std::string_view line) {
  const std::size_t equal = line.find('=');
  return equal == std::string_view::npos ? std::string_view{} : text::stripped(line.substr(equal + 1));
}

// Reads the lines of one scan from `at` on.
class Scan_Reader {
 public:
  Scan_Reader(std::span<const std::string> lines, int first_line, Uxd_Reading& reading)
      : lines_(lines), first_line_(first_line), reading_(reading) {}

  // The header from `at` to its data keyword; false with the problem.
  bool header(std::size_t& at, Uxd_Scan& scan) {
    const Data_Keyword* data = nullptr;
    for (;; ++at) {
      if (at >= lines_.size()) return fail(Uxd_Problem::header_cut, line_of(lines_.size()), "", "");
      const std::string_view line = lines_[at];
      if (blank(line)) continue;
      for (const Data_Keyword& k : data_keywords)
        if (line.starts_with(k.word)) {
          data = &k;
          break;
        }
      if (data != nullptr) break;
      if (!header_value(line, line_of(at + 1), scan)) return false;
    }
    scan.angle_column = data->angle_column;
    scan.per_second = data->per_second;
    // A data keyword with a value: the line after it is no line of counts.
    if (!data->per_second && lines_[at].find('=') != std::string::npos) {
      do {
        if (++at >= lines_.size()) return fail(Uxd_Problem::header_cut, line_of(lines_.size()), "", "");
      } while (blank(lines_[at]));
    }
    ++at;
    return true;
  }

  // The count lines from `at` to the end of the scan; `at` is left at the
  // line that ends it (the header of the next scan, or the end).
  bool counts(std::size_t& at, Uxd_Scan& scan) {
    // The lines of counts, a last line of text closing them, and the end.
    std::vector<std::size_t> data;
    std::size_t end = at;
    while (end < lines_.size() && !header_line(lines_[end])) ++end;
    scan.next_scan_follows = end < lines_.size();
    char separator = ' ';
    for (std::size_t k = at; k < end; ++k) {
      if (passed(lines_[k])) continue;
      if (data.empty()) separator = separator_of(lines_[k]);
      data.push_back(k);
    }
    at = end;
    // A last run of lines of words alone closes the scan; a text line with
    // counts after it, or with counts in it, is damaged.
    while (!data.empty() && closing_line(lines_[data.back()], separator)) data.pop_back();
    if (data.empty()) return fail(Uxd_Problem::no_counts, line_of(end), "", "");
    // The layout from every line (of two counts held by as many lines, the
    // larger: a last line may hold fewer).
    Column_Layout layout;
    for (std::size_t j = 0; j < data.size(); ++j) {
      const std::vector<std::string_view> values = line_values(lines_[data[j]], separator);
      double v = 0.0;
      layout.add_values(static_cast<int>(values.size()),
                        std::all_of(values.begin(), values.end(), [&](std::string_view w) { return read_value(w, v) == 0; }));
    }
    const int per_line = layout.values();
    const std::size_t skip = scan.angle_column ? 1 : 0;
    int beyond_line = 0;  // the line of the first count beyond the _STEPCOUNT
    for (std::size_t j = 0; j < data.size(); ++j) {
      const std::string_view line = lines_[data[j]];
      const int number = line_of(data[j] + 1);
      const std::vector<std::string_view> values = line_values(line, separator);
      const auto held = static_cast<int>(values.size());
      if (text_line(line, separator)) return damaged(number, "holds text among the counts", line);
      std::vector<double> v(values.size());
      for (std::size_t k = 0; k < values.size(); ++k) {
        const int status = read_value(values[k], v[k]);
        if (status == 1) return damaged(number, values[k].empty() ? "holds an empty value" : "does not read", line);
        if (status == 2) return damaged(number, "holds a value that is not a finite number", line);
      }
      if (scan.angle_column && held < 2) return damaged(number, "holds no count after its angle", line);
      const bool last = j + 1 == data.size();
      if (held > per_line || (held < per_line && !last))
        return damaged(number,
                       "holds " + std::to_string(held) + (held == 1 ? " value" : " values") +
                           ", a line of this scan holds " + std::to_string(per_line),
                       line);
      const auto first_count = static_cast<int>(scan.counts.size()) + 1;
      if (first_count + (held - static_cast<int>(skip)) > 2 && scan.x_step == 0.0f)
        return fail(Uxd_Problem::no_step, number, "no _STEPSIZE gives the step of its points", "");
      if (scan.angle_column) {
        const double grid =
            static_cast<double>(scan.x_start) + static_cast<double>(first_count - 1) * static_cast<double>(scan.x_step);
        const double slack = 1.0e-6 * (std::fabs(scan.x_start) + (first_count - 1) * std::fabs(scan.x_step));
        if (std::fabs(v[0] - grid) > 2.0 * Half_Last_Digit(values[0]) * 1.0000001 + slack)
          return fail(Uxd_Problem::off_grid, number,
                      "gives point " + std::to_string(first_count) + " the angle " + std::string(values[0]) +
                          ", where the start " + shown(scan.x_start) + " and the step " + shown(scan.x_step) +
                          " put it at " + shown(grid),
                      line);
      }
      scan.counts.insert(scan.counts.end(), v.begin() + static_cast<std::ptrdiff_t>(skip), v.end());
      if (beyond_line == 0 && scan.step_count && static_cast<long long>(scan.counts.size()) > *scan.step_count)
        beyond_line = number;
    }
    if (scan.step_count && static_cast<long long>(scan.counts.size()) != *scan.step_count) {
      std::string what = "it holds " + std::to_string(scan.counts.size()) + " points, its _STEPCOUNT declares " +
                         std::to_string(*scan.step_count);
      const int where = beyond_line != 0 ? beyond_line : line_of(data.back() + 1);
      if (beyond_line != 0)
        what += ": line " + std::to_string(beyond_line) + " holds point " + std::to_string(*scan.step_count + 1);
      else
        what += ": the last stands at line " + std::to_string(where);
      return fail(Uxd_Problem::count_differs, where, what, "");
    }
    return true;
  }

 private:
  int line_of(std::size_t k) const { return first_line_ + static_cast<int>(k) - 1; }

  bool fail(Uxd_Problem problem, int line, std::string what, std::string_view text) {
    reading_.problem = problem;
    reading_.line = line;
    reading_.text = std::move(what);
    reading_.shown = Point_Line_Shown(text);
    return false;
  }
  bool damaged(int line, const std::string& what, std::string_view text) {
    return fail(Uxd_Problem::damaged_line, line, what, text);
  }

  // A header keyword line: its value stored; false when it does not read.
  bool header_value(std::string_view line, int number, Uxd_Scan& scan) {
    // The keywords of a number, compared over their length.
    struct Number_Keyword {
      std::string_view word;
      std::optional<float> Uxd_Scan::*field;
    };
    static constexpr std::array<Number_Keyword, 8> number_keywords = {{
        {"_2THETA", &Uxd_Scan::start},
        {"_START", &Uxd_Scan::start},
        {"_STEPSIZE", &Uxd_Scan::step},
        {"_STEPTIME", &Uxd_Scan::step_time},
        {"_WL1", &Uxd_Scan::wavelength_1},
        {"_WL2", &Uxd_Scan::wavelength_2},
        {"_WLRATIO", &Uxd_Scan::wavelength_ratio},
        {"_TEMPERATURE", &Uxd_Scan::temperature},
    }};
    const std::string_view value = keyword_value(line);
    const auto refuse = [&](std::string_view keyword, Uxd_Problem problem) {
      reading_.keyword = keyword;
      return fail(problem, number, "", line);
    };
    if (line.starts_with("_DRIVE")) {
      if (line.find('=') != std::string_view::npos) scan.drive = std::string(value);
    } else if (line.starts_with("_DATEMEASURED")) {
      scan.date = std::string(value);
    } else if (line.starts_with("_SAMPLE=")) {
      scan.sample = std::string(value);
    } else if (line.starts_with("_STEPCOUNT")) {
      // A count is a whole number of points, read whole (3e1 is 30).
      double count = 0.0;
      if (value.empty()) return true;
      if (value.find_first_of("*/") != std::string_view::npos || fio::read_list(value, count) != 0 ||
          !std::isfinite(count) || count < 0.0 || count != std::trunc(count) || count > 2147483647.0)
        return refuse("_STEPCOUNT", Uxd_Problem::unreadable_value);
      scan.step_count = static_cast<int>(count);
    } else {
      for (const Number_Keyword& k : number_keywords) {
        if (!line.starts_with(k.word)) continue;
        if (value.empty()) return true;
        double v = 0.0;
        const int status = read_value(value, v);
        if (status != 0) return refuse(k.word, status == 1 ? Uxd_Problem::unreadable_value : Uxd_Problem::not_finite_value);
        scan.*k.field = static_cast<float>(v);
        return true;
      }
    }
    return true;
  }

  std::span<const std::string> lines_;
  int first_line_;
  Uxd_Reading& reading_;
};

}  // namespace

Uxd_Reading Read_Uxd_Scans(std::span<const std::string> lines, int first_line, bool every_scan, float start,
                           float step, std::vector<Uxd_Scan>& scans) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Uxd_Reading reading;
  scans.clear();
  Scan_Reader reader(lines, first_line, reading);
  std::size_t at = 0;
  do {
    // Blank lines at the end of the file start no scan.
    if (!scans.empty()) {
      while (at < lines.size() && blank(lines[at])) ++at;
      if (at >= lines.size()) break;
    }
    reading.scan = static_cast<int>(scans.size()) + 1;
    Uxd_Scan& scan = scans.emplace_back();
    if (!reader.header(at, scan)) return reading;
    scan.x_start = scan.start.value_or(scans.size() > 1 ? scans[scans.size() - 2].x_start : start);
    scan.x_step = scan.step.value_or(scans.size() > 1 ? scans[scans.size() - 2].x_step : step);
    if (!reader.counts(at, scan)) return reading;
  } while (every_scan && at < lines.size());
  reading.scan = 0;
  return reading;
}

double Count_Variance(double y) {
  const double v = std::fabs(y);
  return v <= 1.0e-10 ? 1.0 : v;
}

void Parse_Uxd_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;

  std::vector<Uxd_Scan> scans;
  Uxd_Reading r;
  try {
    // Lines are read whole: a long line keeps every value it holds.
    std::vector<std::string> lines;
    for (std::string line; detail::read_line(unit, line, std::string::npos) == 0;) lines.push_back(std::move(line));
    r = Read_Uxd_Scans(lines, 1, false, 0.0f, 0.0f, scans);
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory to read the Socabim UXD Intensity file");
    return;
  }
  const std::string at_line = ", line " + std::to_string(r.line) + " ";
  switch (r.problem) {
    case Uxd_Problem::none: break;
    case Uxd_Problem::header_cut: return set_error(msg_mode);
    case Uxd_Problem::unreadable_value:
      return set_error(std::string(msg_file) + ", unreadable value of " + r.keyword + ": " + r.shown);
    case Uxd_Problem::not_finite_value:
      return set_error(std::string(msg_file) + at_line + "gives " + r.keyword +
                       " a value that is not a finite number: " + r.shown);
    case Uxd_Problem::no_counts: return set_error(msg_instr);
    case Uxd_Problem::no_step:
      if (!scans.back().step_count) return set_error(msg_points);
      return set_error(std::string(msg_file) + ": " + r.text);
    case Uxd_Problem::damaged_line:
    case Uxd_Problem::off_grid: return set_error(std::string(msg_file) + at_line + r.text + ": " + r.shown);
    case Uxd_Problem::count_differs: return set_error(std::string(msg_file) + ": " + r.text);
  }

  const Uxd_Scan& scan = scans.front();
  at1(pattern.conversion, 1) = scan.wavelength_1.value_or(at1(pattern.conversion, 1));
  at1(pattern.conversion, 2) = scan.wavelength_2.value_or(at1(pattern.conversion, 2));
  at1(pattern.conversion, 3) = scan.wavelength_ratio.value_or(at1(pattern.conversion, 3));
  const int n = detail::truncated_count(static_cast<double>(scan.counts.size()));
  New_Powder_Pattern(pattern, n);
  if (Err_Patterns) return;
  pattern.npoints = n;
  pattern.x_min = scan.x_start;
  pattern.step = scan.x_step;
  pattern.x_max = detail::grid_x(pattern.x_min, pattern.step, n);
  const float time = scan.step_time.value_or(0.0f) > 0.0f ? *scan.step_time : 1.0f;
  for (int i = 1; i <= n; ++i) {
    const double y = at1(scan.counts, i);
    at1(pattern.y, i) = y;
    // Counts per second: the variance of the count y t over t squared.
    at1(pattern.sigma, i) = scan.per_second ? Count_Variance(y * time) / (time * time) : Count_Variance(y);
  }
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

}  // namespace tlvr::powder_patterns
