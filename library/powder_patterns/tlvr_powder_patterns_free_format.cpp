// The module's default pattern format: a short free header with commented
// keywords, a range line (first x, step, last x) or a BANK line, and then
// every intensity in free format.
#include <algorithm>  // min, max, replace
#include <array>
#include <cmath>  // isfinite
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
namespace su = string_utilities;
using detail::set_error;
using detail::shifted_left;

namespace {

constexpr std::size_t line_width = 180;
constexpr int most_header_lines = 7;
// The range line's words are compared as the words of a 20-character field.
constexpr std::size_t word_width = 20;
constexpr std::size_t words_capacity = 10;
// A smaller step cannot be told from zero.
constexpr float smallest_step = 1.0e-6f;

bool is_comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

// t_sample from the number after TSAMP in the line; 0 when it does not read.
void read_tsamp(std::string_view line, Powder_Pattern_Type& pattern) {
  const std::size_t at = line.find("TSAMP");
  if (at == std::string_view::npos) return;
  float t = pattern.t_sample;
  if (fio::read_list(line.substr(at + 5), t) != 0) t = 0.0f;
  pattern.t_sample = t;
}

// The keywords of a comment line; several may stand on one line.
void apply_comment_keywords(std::string_view line, Powder_Pattern_Type& pattern, bool& title_set) {
  std::string value;
  if (detail::keyword_value(line, "Legend_X", value)) pattern.x_legend = text::cut_to(value, legend_width);
  if (detail::keyword_value(line, "Legend_Y", value)) pattern.y_legend = text::cut_to(value, legend_width);
  if (detail::keyword_value(line, "Scattering variable:", value))
    pattern.scattering_variable = text::cut_to(value, kind_width);
  read_tsamp(line, pattern);
  if (const std::size_t at = line.find("TITLE"); at != std::string_view::npos) {
    // The title keeps the blanks that follow the keyword.
    pattern.title = text::cut_to(line.substr(at + 5), title_width);
    title_set = true;
  }
}

// A BANK line: the number of points from columns 5-41, the first x and the
// step from columns 47-90.
bool read_bank_line(std::string_view line, int line_number, Powder_Pattern_Type& pattern) {
  const auto columns = [line](std::size_t first, std::size_t last) {
    return first > line.size() ? std::string_view() : line.substr(first - 1, last - first + 1);
  };
  int bank = 0, npoints = 0;
  float x_first = 0.0f, step = 0.0f;
  if (fio::read_list(columns(5, 41), bank, npoints) != 0 || fio::read_list(columns(47, 90), x_first, step) != 0) {
    set_error(" Error in Intensity file, the BANK line (line " + std::to_string(line_number) +
              ") does not give its bank, number of points, first x and step");
    return false;
  }
  pattern.npoints = npoints;
  pattern.x_min = x_first;
  pattern.step = step;
  pattern.x_max = x_first + (static_cast<float>(npoints) - 1.0f) * step;
  return true;
}

// Position just after the n-th word of the line, words split as getword
// splits them (a double-quoted group is one word).
std::size_t end_of_words(std::string_view line, int n) {
  std::size_t p = 0;
  for (int w = 0; w < n; ++w) {
    while (p < line.size() && line[p] == ' ') ++p;
    if (p < line.size() && line[p] == '"') {
      const std::size_t close = line.find('"', p + 1);
      p = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      while (p < line.size() && line[p] != ' ') ++p;
    }
  }
  return p;
}

enum class Header_Line { range, other, damaged };

// A line whose first three words are exactly three numbers is the range
// line: it sets first x, step, last x, the count and perhaps the title.
// Commas separate its words as they separate the intensities (free format):
// "20.0,0.05,119.95" is a range line.
Header_Line examine_words(std::string_view line, Powder_Pattern_Type& pattern, bool& step_zero) {
  std::string spaced(line);
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  std::array<std::string, words_capacity> words;
  int count = 0;
  su::getword(spaced, words, count);
  if (count < 3) return Header_Line::other;
  std::string joined;
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) joined += ' ';
    joined += text::cut_to(at1(words, i), word_width);
  }
  std::array<float, words_capacity> values{};
  std::array<int, words_capacity> integers{};
  int numbers = 0;
  su::getnum(joined, values, integers, numbers);
  if (numbers != 3) {
    // Values that begin as numbers but do not read: the range line damaged,
    // not a title, or the next line of intensities would be taken for it.
    if (Range_Line_Damaged(line)) return Header_Line::damaged;
    read_tsamp(line, pattern);
    return Header_Line::other;
  }
  pattern.x_min = values[0];
  pattern.step = values[1];
  pattern.x_max = values[2];
  if (!(pattern.step > smallest_step)) {
    step_zero = true;
    return Header_Line::range;
  }
  pattern.npoints = detail::nearest_count((pattern.x_max - pattern.x_min) / pattern.step + 1.0f);
  const std::string_view rest = text::trimmed(line.substr(end_of_words(spaced, 3)));
  if (!rest.empty()) pattern.title = text::cut_to(rest, title_width);
  return Header_Line::range;
}

// The line of the file on which the n-th intensity stands, the intensities
// beginning on line `first`: the values of each line counted as a
// list-directed read takes them (blank- or comma-separated, r*c counting
// for r values). 0 when the file cannot be read again.
long long line_of_intensity(int unit, long long first, int n) {
  if (fio::rewind_unit(unit) != 0) return 0;
  std::string record;
  for (long long l = 1; l < first; ++l)
    if (fio::read_record(unit, record) != 0) return 0;
  long long values = 0;
  for (long long l = first; fio::read_record(unit, record) == 0; ++l) {
    std::size_t at = 0;
    while ((at = record.find_first_not_of(" \t,", at)) != std::string::npos) {
      const std::size_t end = std::min(record.find_first_of(" \t,", at), record.size());
      const std::string_view word = std::string_view(record).substr(at, end - at);
      const std::size_t star = word.find('*');
      long long repeat = 1;
      if (star != std::string_view::npos && fio::read_list(word.substr(0, star), repeat) != 0) repeat = 1;
      values += std::max(repeat, 1LL);
      if (values >= n) return l;
      at = end;
    }
  }
  return 0;
}

}  // namespace

void Parse_Free_Format_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.scattering_variable = "2theta";
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
  pattern.x_min = pattern.x_max = pattern.step = 0.0f;

  int header_lines = 0;
  int line_number = 0;
  bool title_set = false;
  std::string record;
  for (;;) {
    if (detail::read_line(unit, record, line_width) != 0) {
      set_error(" End of file *.dat");
      return;
    }
    ++line_number;
    const std::string line(shifted_left(record));
    if (is_comment(line)) {
      apply_comment_keywords(line, pattern, title_set);
      continue;
    }
    if (line.starts_with("BANK")) {
      if (!read_bank_line(line, line_number, pattern)) return;
      break;
    }
    bool step_zero = false;
    const Header_Line kind = examine_words(line, pattern, step_zero);
    if (kind == Header_Line::damaged) {
      set_error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end at line " +
                std::to_string(line_number) + ": " + Point_Line_Shown(line));
      return;
    }
    if (kind == Header_Line::range) {
      if (step_zero) {
        set_error(" Error in Intensity file, Step value was zero!");
        return;
      }
      break;
    }
    if (!title_set) {
      pattern.title = text::cut_to(line, title_width);
      title_set = true;
    }
    if (++header_lines > most_header_lines) {
      set_error(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
      return;
    }
  }

  if (pattern.npoints <= 10 || pattern.x_min > pattern.x_max || pattern.step > pattern.x_max) {
    set_error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
    return;
  }
  New_Powder_Pattern(pattern);
  if (Err_Patterns) return;
  // A value that does not read, or a file that ends before the last
  // intensity, is named with its line.
  const long long first_line = fio::record_number(unit) + 1;
  if (const int status = fio::read_list(unit, pattern.y); status != 0) {
    const long long line = fio::record_number(unit);
    set_error(" Error in Intensity file, Number of intensities values is wrong!! " +
              (status < 0 ? "(the file ends after line " + std::to_string(line) + ")"
                          : "(a value of line " + std::to_string(line) + " does not read)"));
    return;
  }
  // A value beyond the reals (1e39 reads as infinite) is named with its
  // point and the line it stands on.
  for (int i = 1; i <= pattern.npoints; ++i) {
    if (fio::within_single_precision(at1(pattern.y, i))) continue;
    set_error(" Error in Intensity file, point " + std::to_string(i) + ", line " +
              std::to_string(line_of_intensity(unit, first_line, i)) + ": the intensity is not a finite number");
    return;
  }
  pattern.sigma.assign(pattern.y.begin(), pattern.y.end());  // the variance of a count is the count
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

}  // namespace tlvr::powder_patterns
