// Pattern files of the two-axis counter diffractometers: the KX7 family and
// its old layout, both ten (counter number, intensity) pairs a line, and the
// NLS layout of blocks of ten intensities and ten deviations.
#include <algorithm>  // clamp, min, max
#include <array>
#include <climits>  // INT_MIN, INT_MAX
#include <cmath>    // fabs
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"  // read_whole_fields
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;

namespace {

constexpr std::size_t line_width = 180;
constexpr std::size_t nls_line_width = 132;
constexpr int points_per_line = 10;
constexpr std::string_view msg_instr = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view msg_count = " Error in Intensity file, Number of points negative or zero!";

// One data line of ten (I2,F6.0) pairs: counter numbers and intensities.
struct Counter_Line {
  std::array<int, points_per_line> counters{};
  std::array<float, points_per_line> intensities{};
};

// False at the end of the file, when a pair does not read (each number
// whole in its field, read_whole_fields: a word, a sign alone or a blank
// intensity before the values after it is no number) or when the line ends
// before its first `pairs` pairs do (the terminator's first pair alone must
// stand).
bool read_counter_line(int unit, Counter_Line& data, int pairs) {
  std::string line;
  if (fio::read_record(unit, line) != 0) return false;
  if (line.size() > line_width) line.resize(line_width);
  auto& c = data.counters;
  auto& y = data.intensities;
  int held = 0;
  return fio::read_whole_fields_held(line, "(10(I2,F6.0))", held, c[0], y[0], c[1], y[1], c[2], y[2], c[3], y[3], c[4],
                                     y[4], c[5], y[5], c[6], y[6], c[7], y[7], c[8], y[8], c[9], y[9]) == 0 &&
         (held >= 2 * pairs || (pairs == points_per_line && Counter_Scan_Ends(data.intensities[0])));
}

// A record of values in (10F8.0), each whole in its field and the first
// `count` there; false at the end of the file or when a value does not read.
bool read_ten_values(int unit, std::array<float, points_per_line>& values, int count) {
  std::string line;
  if (fio::read_record(unit, line) != 0) return false;
  int held = 0;
  return fio::read_whole_fields_held(line, "(10F8.0)", held, values) == 0 && held >= count;
}

// Stores the pairs of a data line at points first..first + count - 1.
void store_counter_line(const Counter_Line& data, int first, int count, Powder_Pattern_Type& pattern,
                        std::vector<int>& counters) {
  for (int j = 0; j < count; ++j) {
    at1(counters, first + j) = data.counters[static_cast<std::size_t>(j)];
    at1(pattern.y, first + j) = data.intensities[static_cast<std::size_t>(j)];
  }
}

// Variances of counts summed over several counters, scaled by `factor`.
void counter_variances(Powder_Pattern_Type& pattern, const std::vector<int>& counters, float factor) {
  for (int i = 1; i <= pattern.npoints; ++i) {
    const int c = at1(counters, i) == 0 ? 1 : at1(counters, i);
    at1(pattern.sigma, i) = std::fabs(at1(pattern.y, i)) * factor / static_cast<float>(c);
  }
}

void zero_conditions(Powder_Pattern_Type& pattern) {
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
}

// The number of points of a range first x, step, last x; 0 for a step of 0.
int range_count(const Powder_Pattern_Type& pattern) {
  if (pattern.step == 0.0f) return 0;
  return detail::truncated_count((pattern.x_max - pattern.x_min) / pattern.step + 1.5f);
}

// Sizes the pattern for its npoints; false, with the error raised, for a
// count of 0 or less or one that cannot be allocated.
bool size_pattern(Powder_Pattern_Type& pattern) {
  if (pattern.npoints <= 0) {
    set_error(msg_count);
    return false;
  }
  New_Powder_Pattern(pattern);
  return !Err_Patterns;
}

}  // namespace

bool Counter_Scan_Ends(float first_intensity) { return std::fabs(first_intensity + 1000.0f) < 0.001f; }

void Parse_KX7_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  std::string line;
  if (detail::read_line(unit, line, line_width) != 0) {
    set_error(msg_instr);
    return;
  }
  pattern.title = text::cut_to(line, title_width);
  zero_conditions(pattern);
  float monitor = 0.0f, reference_monitor = 0.0f;
  if (fio::read_formatted(unit, "(16X,F8.3)", pattern.step) != 0 ||
      fio::read_formatted(unit, "(F8.3)", pattern.x_min) != 0 ||
      fio::read_formatted(unit, "(2F8.0)", monitor, reference_monitor) != 0) {
    set_error(msg_instr);
    return;
  }
  pattern.monitor = monitor;
  const float factor = reference_monitor < 1.0f ? 1.0f : monitor / reference_monitor;

  // At most 180 degrees of ten points a line.
  const int most_lines = pattern.step == 0.0f ? 0 : detail::nearest_count(18.0f / pattern.step);
  const long long provisional = static_cast<long long>(points_per_line) * most_lines;
  pattern.npoints = static_cast<int>(std::clamp<long long>(provisional, INT_MIN, INT_MAX));
  if (!size_pattern(pattern)) return;
  std::vector<int> counters(static_cast<std::size_t>(pattern.npoints), 0);

  int kept = points_per_line * most_lines;
  Counter_Line data;
  for (int l = 1; l <= most_lines; ++l) {
    if (!read_counter_line(unit, data, points_per_line)) {
      set_error(msg_instr);
      return;
    }
    store_counter_line(data, points_per_line * (l - 1) + 1, points_per_line, pattern, counters);
    if (Counter_Scan_Ends(data.intensities[0])) {
      kept = points_per_line * (l - 1);
      break;
    }
  }
  // The line before the marker (or the last line read) is not kept.
  pattern.npoints = std::max(kept - points_per_line, 0);
  pattern.x_max = detail::grid_x(pattern.x_min, pattern.step, pattern.npoints);
  detail::fill_grid_x(pattern);
  counter_variances(pattern, counters, factor);
  detail::set_y_range(pattern);
}

void Parse_KX7_Old_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  if (fio::read_list(unit, pattern.x_min, pattern.step, pattern.x_max) != 0) {
    set_error(msg_instr);
    return;
  }
  pattern.title = " No title: data format -> old KX7";
  zero_conditions(pattern);
  pattern.npoints = range_count(pattern);
  if (!size_pattern(pattern)) return;
  std::vector<int> counters(static_cast<std::size_t>(pattern.npoints), 0);
  Counter_Line data;
  for (int first = 1; first <= pattern.npoints; first += points_per_line) {
    if (!read_counter_line(unit, data, std::min(points_per_line, pattern.npoints - first + 1))) {
      set_error(msg_instr);
      return;
    }
    store_counter_line(data, first, std::min(points_per_line, pattern.npoints - first + 1), pattern, counters);
  }
  detail::fill_grid_x(pattern);
  counter_variances(pattern, counters, 1.0f);
  detail::set_y_range(pattern);
}

void Parse_Nls_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  zero_conditions(pattern);
  std::string record;
  std::string line;
  bool first = true;
  do {
    if (detail::read_line(unit, record, nls_line_width) != 0) {
      set_error(" Error in (NLS) Intensity file, the file ends before its range line");
      return;
    }
    line = std::string(detail::shifted_left(record));
    if (first) pattern.title = text::cut_to(line, title_width);
    first = false;
  } while (line.starts_with("!"));
  if (fio::read_list(line, pattern.x_min, pattern.step, pattern.x_max) != 0) {
    set_error(" Error in  Intensity file, check your instr parameter!");
    return;
  }
  pattern.npoints = range_count(pattern);
  if (!size_pattern(pattern)) return;
  std::array<float, points_per_line> values{};
  for (int first_point = 1; first_point <= pattern.npoints; first_point += points_per_line) {
    const int count = std::min(points_per_line, pattern.npoints - first_point + 1);
    if (!read_ten_values(unit, values, count)) {
      set_error(" Error in (NLS) Intensity file, check your instr parameter!1");
      return;
    }
    for (int j = 0; j < count; ++j) at1(pattern.y, first_point + j) = values[static_cast<std::size_t>(j)];
    if (!read_ten_values(unit, values, count)) {
      set_error(" Error in (NLS) Intensity file, check your instr parameter!2");
      return;
    }
    for (int j = 0; j < count; ++j) at1(pattern.sigma, first_point + j) = values[static_cast<std::size_t>(j)];
  }
  for (int i = 1; i <= pattern.npoints; ++i) {
    double& s = at1(pattern.sigma, i);
    if (s < 1.0e-5f) s = 1.0;
    s *= s;
  }
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

}  // namespace tlvr::powder_patterns
