// The powder pattern record: the module's error state, sizing and trimming
// of the per-point arrays, and the small pieces every reader of the module
// shares.
#include <algorithm>  // min
#include <cmath>    // floor, trunc, isnan
#include <climits>  // INT_MAX, INT_MIN
#include <filesystem>  // exists
#include <limits>
#include <new>      // bad_alloc
#include <string>
#include <system_error>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::powder_patterns {

namespace {

// Errors are not thrown or returned here: set_error raises a module-wide flag and message that
// stay until Init_Err_Patterns clears them, so a caller clears first and looks at the flag
// afterwards. New_Powder_Pattern gives the arrays their length, and fill_grid_x and set_y_range
// then walk points 1 to npoints, so they need arrays at least that long. The remaining helpers cut
// values out of header lines and hold the logical units that files are read and written through.
constexpr std::string_view zero_dimension = " Attempt to allocate Diffraction_Pattern with 0-dimension ";

// A vector emptied and given back its memory.
template <class T>
void free_array(std::vector<T>& v) {
  // clear() would keep the capacity; the temporary takes the old buffer and frees it at the end of
  // the statement.
  std::vector<T>().swap(v);
}

}  // namespace

void Init_Err_Patterns() {
  Err_Patterns = false;
  Err_Patterns_Message.clear();
  Err_Patterns_Points_Kept = false;
  Patterns_Note.clear();
}

void New_Powder_Pattern(Powder_Pattern_Type& pattern, std::optional<int> npoints) {
  // Without a count, the record's own npoints gives the size.
  if (npoints) pattern.npoints = *npoints;
  const int n = pattern.npoints;
  if (n <= 0) {
    detail::set_error(zero_dimension);
    return;
  }
  if (n > max_pattern_points) {
    detail::set_error(" Attempt to allocate Diffraction_Pattern with " + std::to_string(n) +
                      " points, more than " + std::to_string(max_pattern_points));
    return;
  }
  const auto size = static_cast<std::size_t>(n);
  // All arrays are made before any is replaced, so that running out of
  // memory leaves the record as it was.
  try {
    std::vector<float> calc(size, 0.0f), background(size, 0.0f);
    std::vector<double> x(size, 0.0), y(size, 0.0), sigma(size, 0.0);
    std::vector<int> status(size, 1), merged_count(size, 0);
    // Swapping vectors allocates nothing, so no failure can come between these lines; the old
    // arrays end up in the locals and are freed with them.
    pattern.y.swap(y);
    pattern.calc.swap(calc);
    pattern.background.swap(background);
    pattern.x.swap(x);
    pattern.sigma.swap(sigma);
    pattern.status.swap(status);
    pattern.merged_count.swap(merged_count);
  } catch (const std::bad_alloc&) {
    detail::set_error(" Not enough memory to allocate Diffraction_Pattern with " + std::to_string(n) +
                      " points");
    return;
  }
  pattern.has_y = pattern.alloc_y = true;
  pattern.has_calc = pattern.alloc_calc = true;
  pattern.has_background = pattern.alloc_background = true;
  pattern.alloc_x = true;
  pattern.has_sigma = pattern.alloc_sigma = true;
  pattern.alloc_status = true;
}

// x and y stay in every mode. DATAS differs from DATA by keeping sigma, RIETV drops only the
// status, and GRAPH only the calculated and background arrays. A mode that matches none of the
// four changes nothing.
void Trim_Powder_Pattern(Powder_Pattern_Type& pattern, std::string_view mode) {
  const std::string m(text::trimmed(string_utilities::u_case(mode)));
  const auto drop_calc_and_background = [&pattern] {
    free_array(pattern.calc);
    free_array(pattern.background);
    pattern.has_calc = pattern.alloc_calc = false;
    pattern.has_background = pattern.alloc_background = false;
  };
  if (m == "DATA") {
    drop_calc_and_background();
    free_array(pattern.sigma);
    pattern.has_sigma = pattern.alloc_sigma = false;
    free_array(pattern.status);
  } else if (m == "DATAS") {
    drop_calc_and_background();
    free_array(pattern.status);
  } else if (m == "RIETV") {
    free_array(pattern.status);
  } else if (m == "GRAPH") {
    drop_calc_and_background();
  }
}

// ---------------------------------------------------------------------------

namespace detail {

void set_error(std::string_view message) {
  // Kept as written, trailing blanks included, and whole: a reader's message
  // names the file, its line and what is wrong there, which a cut would
  // lose (a file's name may take 150 characters alone).
  Err_Patterns = true;
  // Each error resets this flag, so code that wants it true has to set it after calling set_error.
  Err_Patterns_Points_Kept = false;
  Err_Patterns_Message.assign(message);
}

void set_not_finite_error(std::string_view name, int point) {
  set_error(" Point " + std::to_string(point) + " holds a value that is not a finite number: nothing written to " +
            std::string(name));
}

namespace {

// Casting a double outside the int range is undefined, so the ends are pinned first and a NaN
// becomes 0.
int held_in_int(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The sign is handled apart because
// floor(-2.5 + 0.5) would give -2.
int nearest_count(double value) {
  return held_in_int(value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

int truncated_count(double value) { return held_in_int(std::trunc(value)); }

float grid_x(float x_min, float step, int i) { return x_min + static_cast<float>(i - 1) * step; }

void fill_grid_x(Powder_Pattern_Type& pattern) {
  // The start and the step as the header wrote them, the x of each point
  // their decimal result.
  const double start = fortran_io::written_value(pattern.x_min), step = fortran_io::written_value(pattern.step);
  // Grid_X counts steps from 0, points count from 1. With start 10 and step 0.05, point 3 is 10 +
  // 2 * 0.05 rounded to two decimals, 10.1.
  for (int i = 1; i <= pattern.npoints; ++i) at1(pattern.x, i) = Grid_X(start, step, i - 1);
}

// The count that can be indexed in both x and y: npoints 100 with 80 x and 90 y gives 80, and a
// negative npoints gives 0.
int points_held(const Powder_Pattern_Type& pattern) {
  const std::size_t held = std::min(pattern.x.size(), pattern.y.size());
  return std::clamp(pattern.npoints, 0, static_cast<int>(std::min<std::size_t>(held, INT_MAX)));
}

void set_y_range(Powder_Pattern_Type& pattern) {
  // The limits start reversed so that the first ordinary value replaces both. A NaN fails both
  // comparisons and is passed over; with no points the reversed limits remain.
  pattern.y_min = std::numeric_limits<float>::max();
  pattern.y_max = -std::numeric_limits<float>::max();
  for (int i = 1; i <= pattern.npoints; ++i) {
    const float v = at1(pattern.y, i);
    if (v < pattern.y_min) pattern.y_min = v;
    if (v > pattern.y_max) pattern.y_max = v;
  }
}

// Takes the first occurrence anywhere in the line, case included; `value` is left untouched when
// there is none.
bool keyword_value(std::string_view line, std::string_view keyword, std::string& value) {
  const std::size_t at = line.find(keyword);
  if (at == std::string_view::npos) return false;
  value = std::string(shifted_left(line.substr(at + keyword.size())));
  return true;
}

std::string_view shifted_left(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// The words are views into `text`, which must outlive them. Only blanks separate, so a tab stays
// inside a word.
std::vector<std::string_view> blank_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // Trailing blanks end the scan with i equal to start, which would otherwise add an empty word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// `first` counts columns from 1: first 9 and width 8 take columns 9 to 16.
std::optional<float> fixed_field(std::string_view line, std::size_t first, std::size_t width,
                                 std::string_view format) {
  std::string field = first - 1 < line.size() ? std::string(line.substr(first - 1, width)) : std::string();
  // A line that ends early is filled with blanks, so the format still meets a field of full width.
  field.resize(width, ' ');
  float value = 0.0f;
  if (fortran_io::read_formatted(field, format, value) != 0) return std::nullopt;
  return value;
}

// The caller has to close the unit returned; -1 means the error is already set.
int open_for_writing(const std::string& name) {
  int unit = -1;
  string_utilities::get_logunit(unit);
  if (unit < 1 || fortran_io::open_unit(unit, name, fortran_io::Open_Mode::write, fortran_io::File_Status::replace) != 0) {
    set_error(" Error opening the file: " + name + " for writing!");
    return -1;
  }
  return unit;
}

int read_line(int unit, std::string& line, std::size_t width) {
  const int status = fortran_io::read_record(unit, line);
  if (line.size() > width) line.resize(width);
  return status;
}

Input_File::Input_File(const std::string& name) {
  std::error_code ec;
  // With the error_code form a failed query does not throw; it counts as a file that doesn't
  // exist.
  if (!std::filesystem::exists(name, ec)) {
    set_error(" The file " + name + " doesn't exist");
    return;
  }
  string_utilities::get_logunit(unit_);
  if (unit_ < 1 ||
      fortran_io::open_unit(unit_, name, fortran_io::Open_Mode::read, fortran_io::File_Status::old) != 0) {
    // Keeps the destructor from closing a unit that was not opened here.
    unit_ = -1;
    set_error(" Error opening the file: " + name);
  }
}

Input_File::~Input_File() {
  if (unit_ > 0) fortran_io::close_unit(unit_);
}

// Closing by hand lets the caller see the status, which the destructor discards; unit_ becomes -1
// so that the destructor does not close it again.
int Input_File::close() {
  const int status = fortran_io::close_unit(unit_);
  unit_ = -1;
  return status;
}

}  // namespace detail

}  // namespace tlvr::powder_patterns
