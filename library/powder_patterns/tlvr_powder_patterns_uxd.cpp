// Socabim UXD pattern files: underscore keyword lines, then counts or counts
// per second, with or without an angle column, on an equally spaced grid.
#include <algorithm>  // all_of
#include <array>
#include <cmath>  // fabs, isfinite
#include <new>    // bad_alloc
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;

namespace {

// Lines are read whole: a long line keeps every value it holds.
constexpr std::size_t line_width = std::string::npos;
constexpr std::string_view msg_mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view msg_instr = " Error on Socabim UXD Intensity file, check your instr parameter!";
// A scan without a step count is taken to end at this angle.
constexpr float default_last_angle = 160.0f;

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

// A comment line among the counts: one that begins with ";" or "!".
bool comment(std::string_view line) {
  const std::string_view l = detail::shifted_left(line);
  return l.starts_with(";") || l.starts_with("!");
}

// The next line that is neither blank nor a comment; false at the end or
// on a read error.
bool next_filled_line(int unit, std::string& line) {
  do {
    if (detail::read_line(unit, line, line_width) != 0) return false;
  } while (blank(line) || comment(line));
  return true;
}

// The words of a line between runs of blanks and tabs (at most `most`).
std::vector<std::string_view> spaced_words(std::string_view line, std::size_t most) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (words.size() < most && i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The values of a data line: split at the separator (at most `most` of
// them, blanks trimmed, empty pieces at the end dropped) or, with no
// separator, at blanks. Tabs space the columns as blanks do: a run of tabs
// and blanks is one separator, so that a line typed with two tabs between
// its values loses none of them.
std::vector<std::string_view> line_values(std::string_view line, char separator, std::size_t most) {
  if (separator == ' ') return detail::blank_words(line);
  if (separator == '\t') return spaced_words(line, most);
  std::vector<std::string_view> values;
  std::size_t start = 0;
  while (values.size() < most && start <= line.size()) {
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

// Reads the values of a line; false when one does not read as a number.
bool read_values(const std::vector<std::string_view>& values, std::vector<float>& out) {
  out.clear();
  for (std::string_view v : values) {
    float f = 0.0f;
    if (v.empty() || fio::read_list(v, f) != 0) return false;
    out.push_back(f);
  }
  return true;
}

}  // namespace

void Parse_Uxd_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;

  struct Header_Keyword {
    std::string_view word;
    float* field;
  };
  float step_time = 0.0f;
  float step_count = 0.0f;
  const std::array<Header_Keyword, 8> header_keywords = {{
      {"_2THETA", &pattern.x_min},
      {"_START", &pattern.x_min},
      {"_STEPSIZE", &pattern.step},
      {"_STEPTIME", &step_time},
      {"_STEPCOUNT", &step_count},
      {"_WL1", &at1(pattern.conversion, 1)},
      {"_WL2", &at1(pattern.conversion, 2)},
      {"_WLRATIO", &at1(pattern.conversion, 3)},
  }};

  std::string line;
  const Data_Keyword* data = nullptr;
  bool counted = false;
  while (data == nullptr) {
    if (detail::read_line(unit, line, line_width) != 0) {
      set_error(msg_mode);
      return;
    }
    if (blank(line)) continue;
    for (const Data_Keyword& k : data_keywords)
      if (line.starts_with(k.word)) {
        data = &k;
        break;
      }
    if (data != nullptr) break;
    for (const Header_Keyword& k : header_keywords) {
      if (!line.starts_with(k.word)) continue;
      const std::size_t equal = line.find('=');
      if (equal == std::string::npos || blank(std::string_view(line).substr(equal + 1))) break;
      float value = 0.0f;
      if (fio::read_list(std::string_view(line).substr(equal + 1), value) != 0) {
        set_error(" Error on Socabim UXD Intensity file, unreadable value of " + std::string(k.word) + ": " +
                  std::string(text::trimmed(line)));
        return;
      }
      *k.field = value;
      if (k.field == &step_count) counted = true;
      break;
    }
  }
  if (line.find('=') != std::string::npos && detail::read_line(unit, line, line_width) != 0) {
    set_error(msg_mode);
    return;
  }

  if (counted) pattern.npoints = detail::nearest_count(step_count);
  if (pattern.npoints <= 0) {
    if (!(pattern.step > 1.0e-6f)) {
      set_error(" Error in Intensity file, Number of points negative or zero!");
      return;
    }
    pattern.npoints = detail::nearest_count((default_last_angle - pattern.x_min) / pattern.step + 1.0f);
  }

  while (blank(line))
    if (detail::read_line(unit, line, line_width) != 0) {
      set_error(msg_instr);
      return;
    }
  if (!data->word.starts_with("_CPS") && line.find('=') != std::string::npos && !next_filled_line(unit, line)) {
    set_error(msg_instr);
    return;
  }

  New_Powder_Pattern(pattern);
  if (Err_Patterns) return;

  if (!next_filled_line(unit, line)) {
    set_error(msg_instr);
    return;
  }
  const char separator = separator_of(line);
  const std::size_t per_line = line_values(line, separator, std::string::npos).size();
  if (per_line == 0) {
    set_error(msg_instr);
    return;
  }

  // The intensities up to the end of the file, the header of the next range
  // (a "_" line) or a closing text (a line whose first word is no number),
  // comment lines (";" or "!") passed wherever they stand; a line of numbers
  // that does not read, or an angle without its count, is refused at its
  // line: its points and those after it would be lost.
  std::vector<float> counts;
  std::vector<float> values;
  const auto refuse_line = [&](std::string_view why) {
    set_error(" Error on Socabim UXD Intensity file, line " + std::to_string(fio::record_number(unit)) + " " +
              std::string(why) + ": " + Point_Line_Shown(line));
  };
  try {
    do {
      if (blank(line) || comment(line)) continue;
      const std::string_view l = detail::shifted_left(line);
      if (l.starts_with("_")) break;
      const std::vector<std::string_view> words = line_values(line, separator, per_line);
      float first = 0.0f;
      if (words.empty() || words.front().empty() || fio::read_list(words.front(), first) != 0) {
        if (!words.empty() && Begins_As_Number(words.front())) return refuse_line("does not read");
        break;
      }
      if (!read_values(words, values)) return refuse_line("does not read");
      // A value beyond the reals (1e39 reads as infinite) is no point.
      if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
        return refuse_line("holds a value that is not a finite number");
      if (data->angle_column && values.size() < 2) return refuse_line("holds no count after its angle");
      const std::size_t skip = data->angle_column ? 1 : 0;
      counts.insert(counts.end(), values.begin() + static_cast<std::ptrdiff_t>(skip), values.end());
    } while (detail::read_line(unit, line, line_width) == 0);
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory to read the Socabim UXD Intensity file");
    return;
  }

  const int n = detail::truncated_count(static_cast<double>(counts.size()));
  // A scan of fewer points than its _STEPCOUNT is cut.
  if (counted && n < pattern.npoints) {
    set_error(" Error on Socabim UXD Intensity file: it holds " + std::to_string(n) + " points, its _STEPCOUNT declares " +
              std::to_string(pattern.npoints));
    return;
  }
  // A scan longer than the header said grows the arrays.
  if (static_cast<std::size_t>(n) > pattern.y.size()) {
    New_Powder_Pattern(pattern, n);
    if (Err_Patterns) return;
  }
  pattern.npoints = n;
  pattern.x_max = detail::grid_x(pattern.x_min, pattern.step, n);
  const float time = data->per_second && step_time > 0.0f ? step_time : 1.0f;
  for (int i = 1; i <= n; ++i) {
    const float y = at1(counts, i);
    at1(pattern.y, i) = y;
    at1(pattern.sigma, i) = data->per_second ? std::fabs(y) / time : y;
  }
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

}  // namespace tlvr::powder_patterns
