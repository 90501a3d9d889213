// Pattern files of particular powder diffractometers: the two-axis format
// (fixed-column header, counter and intensity pairs), the HB4 format (the
// counting conditions on one line, free-format data), the DMC/HRPT format
// (free-format range, fixed-column intensities and deviations) and the
// time-variable format (each point counted for its own time). All give
// equally spaced points and variances in sigma.
#include <cmath>  // fabs, sqrt
#include <new>    // bad_alloc
#include <optional>
#include <span>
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
using detail::fixed_field;
using detail::set_error;

namespace {

constexpr std::size_t line_width = 180;
constexpr std::size_t time_variable_head_width = 132;
constexpr std::string_view msg_instr = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view msg_instr_two_blanks = " Error in  Intensity file, check your instr parameter!";
constexpr std::string_view msg_hb4 = " Error in Intensity file, check your instr parameter! ";
constexpr std::string_view msg_points = " Error in Intensity file, Number of points negative or zero!";

// The first npoints values of an array sized by New_Powder_Pattern.
template <class T>
std::span<T> first_points(std::vector<T>& v, int npoints) {
  return {v.data(), static_cast<std::size_t>(npoints)};
}

// Reads lines of `per_line` fixed fields of `width` columns (the fields of a
// point given by `read_point` from the line and the point's position in
// it) until n points are read. False at the end of the file or at a field
// that does not read; `read` tells how many points were read.
template <class Read_Point>
bool read_fixed_lines(int unit, int n, int per_line, Read_Point&& read_point, int& read) {
  std::string line;
  read = 0;
  while (read < n) {
    if (detail::read_line(unit, line, line_width) != 0) return false;
    for (int k = 0; k < per_line && read < n; ++k, ++read)
      if (!read_point(line, k, read + 1)) return false;
  }
  return true;
}

// The point count of a file from its range; holds within int, NaN gives 0.
int count_from_range(float x_min, float step, float x_max, float add) {
  return detail::truncated_count((x_max - x_min) / step + add);
}

// Sizes the arrays for npoints; false (with the error raised) when it fails.
bool sized(Powder_Pattern_Type& pattern) {
  New_Powder_Pattern(pattern);
  return !Err_Patterns;
}

// The npoints (a, y) pairs of a file in fixed columns, `per_line` a line:
// a in `a_width` columns, y in the next `y_width`, read with their formats;
// a goes into `first` (sized here), y into the pattern. False with the
// error raised: the memory message naming `what`, or `failure`.
struct Pair_Layout {
  int per_line;
  std::size_t a_width;
  std::string_view a_format;
  std::size_t y_width;
  std::string_view y_format;
};
bool read_pairs(int unit, Powder_Pattern_Type& pattern, const Pair_Layout& layout, std::vector<float>& first,
                std::string_view what, std::string_view failure) {
  try {
    first.assign(static_cast<std::size_t>(pattern.npoints), 0.0f);
  } catch (const std::bad_alloc&) {
    set_error(" Not enough memory to read the " + std::string(what) + " of the Intensity file");
    return false;
  }
  const std::size_t pair_width = layout.a_width + layout.y_width;
  int read = 0;
  const bool complete = read_fixed_lines(
      unit, pattern.npoints, layout.per_line,
      [&](std::string_view l, int k, int i) {
        const std::size_t at = pair_width * static_cast<std::size_t>(k) + 1;
        const std::optional<float> a = fixed_field(l, at, layout.a_width, layout.a_format);
        const std::optional<float> y = fixed_field(l, at + layout.a_width, layout.y_width, layout.y_format);
        if (!a || !y) return false;
        at1(first, i) = *a;
        at1(pattern.y, i) = *y;
        return true;
      },
      read);
  if (!complete) set_error(failure);
  return complete;
}

}  // namespace

void Parse_KW3_KU9_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  std::string line, second, third;
  if (detail::read_line(unit, line, line_width) != 0 || detail::read_line(unit, second, line_width) != 0 ||
      detail::read_line(unit, third, line_width) != 0) {
    set_error(msg_instr_two_blanks);
    return;
  }
  pattern.title = text::cut_to(std::string(text::trimmed(second)) + " " + std::string(text::trimmed(third)),
                               title_width);
  // Monitor, first x, step and the two temperatures in fixed columns, three
  // implied decimals but for the monitor; then the number of points.
  float unused = 0.0f;
  int npoints = 0;
  if (detail::read_line(unit, line, line_width) != 0 ||
      fio::read_formatted(line, "(F13.0,10X,F8.3,45X,4F9.3)", pattern.monitor, pattern.x_min, pattern.step,
                          pattern.t_setting, unused, pattern.t_sample) != 0 ||
      detail::read_line(unit, line, line_width) != 0 || fio::read_formatted(line, "(I4)", npoints) != 0) {
    set_error(msg_instr);
    return;
  }
  pattern.npoints = npoints;
  if (pattern.npoints <= 0) {
    set_error(msg_points);
    return;
  }
  if (!sized(pattern)) return;
  // Ten pairs a line: the number of counters (2 columns), the intensity (8).
  std::vector<float> counters;
  if (!read_pairs(unit, pattern, {10, 2, "(F2.0)", 8, "(F8.0)"}, counters, "counters", msg_instr_two_blanks)) return;
  pattern.x_max = pattern.x_min + static_cast<float>(pattern.npoints - 1) * pattern.step;
  // The format carries one more item after the data.
  std::string trailing;
  if (fio::read_list(unit, trailing) != 0) {
    set_error(msg_instr);
    return;
  }
  for (int i = 1; i <= pattern.npoints; ++i) {
    const int c = static_cast<int>(at1(counters, i));
    at1(pattern.sigma, i) = std::fabs(at1(pattern.y, i)) / static_cast<float>(c <= 0 ? 1 : c);
  }
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

void Parse_HB4_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  std::string line;
  if (detail::read_line(unit, line, line_width) != 0) {
    set_error(msg_hb4);
    return;
  }
  pattern.title = text::cut_to(line, title_width);
  for (int k = 0; k < 2; ++k)
    if (detail::read_line(unit, line, line_width) != 0) {
      set_error(msg_hb4);
      return;
    }
  // Comment lines, indented or not, before the line of counting conditions.
  do {
    if (detail::read_line(unit, line, line_width) != 0) {
      set_error(msg_hb4);
      return;
    }
  } while (detail::shifted_left(line).starts_with("!"));
  int npoints = 0, deviations = 0;
  float normalisation = 0.0f, measured = 0.0f;
  if (fio::read_list(line, npoints, pattern.t_sample, pattern.t_setting, deviations, normalisation, measured) != 0) {
    set_error(msg_hb4);
    return;
  }
  pattern.monitor = normalisation;
  pattern.npoints = npoints;
  if (pattern.npoints <= 0) {
    set_error(msg_points);
    return;
  }
  if (!sized(pattern)) return;
  if (fio::read_list(unit, pattern.x_min, pattern.step, pattern.x_max) != 0) {
    set_error(msg_hb4);
    return;
  }
  std::span<double> y = first_points(pattern.y, pattern.npoints);
  std::vector<double> written(y.size());  // the deviations as the file writes them
  if (fio::read_list(unit, y) != 0 || (deviations != 0 && fio::read_list(unit, std::span<double>(written)) != 0)) {
    set_error(msg_hb4);
    return;
  }
  // Counts scaled to the normalisation monitor keep the variance of the
  // counts measured.
  const float factor = normalisation > 1.0f && measured > 1.0f ? normalisation / measured : 1.0f;
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (deviations != 0) {
      const double v = written[i] * written[i];
      pattern.sigma[i] = v < 1.0e-6 ? 1.0 : v;
    } else {
      pattern.sigma[i] = factor * y[i];
    }
  }
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

void Parse_Dmc_Hrpt_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  std::string line;
  if (detail::read_line(unit, line, line_width) != 0) {
    set_error(" Error in Intensity file (first line), check your instr parameter!");
    return;
  }
  pattern.title = text::cut_to(line, title_width);
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
  if (detail::read_line(unit, line, line_width) != 0) {
    set_error(" Error in Intensity file (second line), check your instr parameter!");
    return;
  }
  if (fio::read_list(unit, pattern.x_min, pattern.step, pattern.x_max) != 0) {
    set_error(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
    return;
  }
  pattern.npoints = count_from_range(pattern.x_min, pattern.step, pattern.x_max, 1.005f);
  if (pattern.npoints < 20) {
    set_error(" Number of points too low! check your instr parameter!");
    return;
  }
  if (!sized(pattern)) return;
  // Value k (from 0) of a line of ten values of eight columns.
  const auto value_of = [](std::string_view l, int k) {
    return fixed_field(l, static_cast<std::size_t>(8 * k + 1), 8, "(F8.0)");
  };
  // Stores value k of a line as point `offset` + i of the array.
  const auto into = [&value_of](auto& values, int offset) {
    return [&values, offset, &value_of](std::string_view l, int k, int i) {
      const std::optional<float> v = value_of(l, k);
      if (!v) return false;
      at1(values, offset + i) = *v;
      return true;
    };
  };
  // Ten intensities a line; the end of the file leaves the points not read
  // at 0.
  const int n = pattern.npoints;
  std::string data_line;
  int read = 0;
  while (read < n && detail::read_line(unit, data_line, line_width) == 0) {
    for (int k = 0; k < 10 && read < n; ++k, ++read)
      if (!into(pattern.y, 0)(data_line, k, read + 1)) {
        set_error(" Error in Intensity file (intensities), check your instr parameter!");
        return;
      }
  }
  // Deviations follow when the first line after the intensities reads as
  // ten of them; then that line holds the first ten deviations.
  bool with_deviations = false;
  if (read == n && detail::read_line(unit, data_line, line_width) == 0) {
    with_deviations = true;
    for (int k = 0; k < 10 && with_deviations; ++k) with_deviations = into(pattern.sigma, 0)(data_line, k, k + 1);
  }
  if (with_deviations) {
    int more = 0;
    if (n > 10 && !read_fixed_lines(unit, n - 10, 10, into(pattern.sigma, 10), more)) {
      set_error(" Error in Intensity file (sigmas), check your instr parameter!");
      return;
    }
    for (int i = 1; i <= n; ++i) at1(pattern.sigma, i) = at1(pattern.sigma, i) * at1(pattern.sigma, i);
  } else {
    // The variance of a count; a negative intensity takes its magnitude.
    for (int i = 1; i <= n; ++i) at1(pattern.sigma, i) = std::fabs(at1(pattern.y, i));
  }
  detail::fill_grid_x(pattern);
  detail::set_y_range(pattern);
}

void Parse_Time_Variable_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
  std::string line;
  if (detail::read_line(unit, line, line_width) != 0) {
    set_error(msg_instr_two_blanks);
    return;
  }
  pattern.title = text::cut_to(line, title_width);
  for (int k = 0; k < 3; ++k)
    if (detail::read_line(unit, line, time_variable_head_width) != 0) {
      set_error(msg_instr_two_blanks);
      return;
    }
  if (fio::read_list(unit, pattern.x_min, pattern.step, pattern.x_max) != 0) {
    set_error(msg_instr_two_blanks);
    return;
  }
  pattern.npoints = count_from_range(pattern.x_min, pattern.step, pattern.x_max, 1.5f);
  if (pattern.npoints <= 0) {
    set_error(msg_instr_two_blanks);
    return;
  }
  if (!sized(pattern)) return;
  // Five points a line: the counting time (6 columns), the counts (10).
  std::vector<float> times;
  if (!read_pairs(unit, pattern, {5, 6, "(F6.0)", 10, "(F10.0)"}, times, "counting times", msg_instr_two_blanks))
    return;
  float sum = 0.0f;
  for (int i = 1; i <= pattern.npoints; ++i) {
    if (at1(times, i) < 1.0e-6f) {
      set_error(" Zero time in *.DAT ");
      return;
    }
    at1(pattern.x, i) = detail::grid_x(pattern.x_min, pattern.step, i);
    sum += at1(times, i);
  }
  const float mean_time = sum / static_cast<float>(pattern.npoints);
  for (int i = 1; i <= pattern.npoints; ++i) {
    at1(pattern.y, i) = at1(pattern.y, i) * mean_time / at1(times, i);
    at1(pattern.sigma, i) = at1(pattern.y, i);
  }
  detail::set_y_range(pattern);
}

}  // namespace tlvr::powder_patterns
