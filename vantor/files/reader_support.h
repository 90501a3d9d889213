// What the raw-data readers share: the lines of the open data file with the
// step back one line, the report of a failed read through the common error
// routine, the reader's own message boxes, the reads of list-directed values
// and of fixed fields repeated over lines (the library's formatted text
// runtime), the regular grid of a start-step-end header, and a pattern read
// into buffers first and written into the store only when the whole file
// has read, so that a failed load leaves the store as it was.
#pragma once

#include <cmath>  // isfinite, fabs
#include <limits>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"

namespace vantor::reading {

namespace fio = tlvr::fortran_io;

// One pattern as a reader builds it: points 1..n are elements 0..n-1.
struct Scan {
  std::vector<double> x, y, s;
  int size() const { return static_cast<int>(y.size()); }
  void resize(int n) {
    const auto m = static_cast<std::size_t>(n > 0 ? n : 0);
    x.resize(m);
    y.resize(m);
    s.resize(m);
  }
};

// The next line of the data file: 0, or -1 at its end.
int next_line(std::string& line);
// Where the file stands, and back there (the step back one line).
long long position();
void back_to(long long where);
// The number of lines before the current position (the lines the loader
// skipped as comments and those read since).
int lines_before();
// Back to the first line.
void rewind_file();

// The status of a read reported as every reader reports it (vp.ier, then
// gestion_des_erreurs with the message); false when the reader must end.
bool report(int status, std::string_view message);
// The same without a message of the reader ("! Problem !").
bool report_plain(int status);
// The next header line: the end of the file there is reported with the
// message like a read error (a header cut short is a damaged file).
bool header_line(std::string& line, std::string_view message);
// The position (from 0) of the first value of the list that is no finite
// number, 0 when every one is.
int first_not_finite(const std::vector<double>& values);
// A data block that ends or does not read at a point: "Error reading the
// data: point " + the number of the first point not read, then ", line " +
// the line it stands on, or for the end of the file (a status below 0)
// ", the file ends after line " + its last line, and for a value that reads
// as no finite number (the status NOT_FINITE) ", a value that is not a
// finite number". Always false.
bool data_error(int point, int status = 1);
// A message box of the reader: the text with the caption, the log text (when
// the log is on) and a blank log line; Lecture_ok false. Always false.
bool own_message(const std::string& text, const std::string& caption, const std::string& log_text);
// The caption "Vantor message: " + the file name.
std::string file_caption();
// "! Erroneous format !" with the caption of the file, logged.
bool erroneous_format();
// The "!! Max_Patterns = ..." warning of a file of more patterns than the
// store holds (caption "Vantor warning:"); format_correct is cleared.
void max_patterns_warning();

// Whether the file reads as text: its first 4096 bytes hold no NUL byte and
// few other control characters (tabs, line and page ends, and the end-of-file
// mark of old editors do not count). A binary file opened in a text format
// is told apart by it before its bytes are taken for lines.
bool text_file(const std::string& name);

// sqrt(|y|), 1.0 when not above 1.0e-5.
double count_sigma(double y);

// The status of a read that gave a real that is no finite number ("nan",
// "inf", or a value beyond the reals, such as 1e39 or 1e400 for a real of
// single precision): a value that does not read, told apart from the others
// so that a reader can say so.
constexpr int NOT_FINITE = 9001;

// Whether every real of the read targets (reals, or ranges of them) is a
// finite number within the single-precision reals (a value read in double
// precision gets the verdict it gets in single precision); other targets
// (integers, texts) are.
template <class T>
bool finite_values(const T& target) {
  if constexpr (std::is_floating_point_v<T>) {
    return fio::within_single_precision(target);
  } else if constexpr (std::ranges::range<T> && !std::is_convertible_v<const T&, std::string_view>) {
    for (const auto& value : target)
      if (!finite_values(value)) return false;
    return true;
  } else {
    return true;
  }
}

// List-directed values of a text; the runtime's status (0, < 0 the text
// ended first, > 0 a value that does not read, NOT_FINITE a real read that
// is no finite number), its error state kept.
template <class... Args>
int list_values(std::string_view text, Args&&... values) {
  fio::Runtime_Error_Kept kept;
  const int status = fio::read_list(text, values...);
  if (status <= 0 && !(finite_values(values) && ...)) return NOT_FINITE;
  return status;
}
// Fixed fields of a text by the format, with the same status.
template <class... Args>
int formatted_values(std::string_view text, std::string_view format, Args&&... values) {
  fio::Runtime_Error_Kept kept;
  const int status = fio::read_formatted(text, format, values...);
  if (status <= 0 && !(finite_values(values) && ...)) return NOT_FINITE;
  return status;
}
// What a message adds for the status of a read: ": a value is not a finite
// number" for NOT_FINITE, nothing otherwise.
std::string not_finite_part(int status);

// A list-directed read from the file of `count` values: it starts on a new
// line and takes as many lines as it needs (tabs read as blanks); the rest
// of its last line is skipped. The status: 0, < 0 the file ended first, > 0
// a value that does not read (NOT_FINITE one that is no finite number);
// `read` is how many values were read before it.
int read_free(std::vector<double>& values, int count, int& read);
// The same for the point values of a data block: a value that does not read
// or the end of the file before the last fails through data_error with the
// point of the first value not read (values per point given).
bool read_free_points(std::vector<double>& values, int points, int per_point = 1);

// `count` list-directed values of a text held in memory; the first that does
// not read, or a text of fewer values, fails through data_error.
bool parse_points(std::string_view text, int count, std::vector<double>& values);

// A block of fixed fields, `groups` groups of the fields in `group_format`
// (e.g. "(F2.0,F6.0)", `fields` values of `group_width` columns), `per_line`
// groups a line: values[k * fields + j] is field j of group k. Each line
// must hold the fields of its groups whole, up to column `value_end` of
// its last group (the group's width when 0; less when the group ends in
// blanks, as "(F8.0,1X)"): a line cut short, which would read its missing
// fields as 0, fails through cut_line_error at the first point it lacks. A
// field that does not read or the end of the file before the last group
// fails through data_error at the group's point.
bool read_fixed_groups(std::vector<double>& values, int groups, int per_line, std::string_view group_format,
                       int fields, int group_width, int value_end = 0);
// Whether the line holds `groups` groups of fixed fields whole, group k
// (from 0) up to its column k * group_width + value_end; otherwise the
// first point it lacks (first_point + k) fails through cut_line_error.
bool holds_fields(std::string_view line, int first_point, int groups, int group_width, int value_end);
// A data line cut short: "Error reading the data: point " + the first point
// it lacks + ", line " + its number + " is cut short: " + the line quoted.
// Always false.
bool cut_line_error(int point, std::string_view line);

// The number of points of a start-step-end header, int((max - min)/step +
// 1.5); a step of 0 or of the wrong sign gives 0, a count beyond what an int
// holds gives the largest int.
int grid_count(float min, float step, float max);
// X(i) = min + (i - 1) step, as the decimal numbers of the header give it
// (Grid_X of the values they were written as).
void fill_grid(Scan& scan, float min, float step);
// Refuses a count above MaxPoints with increase_maxpoints; true when it fits.
bool fits(int count);
// "! Problem with THmin, step & THmax !" unless the count is at least 2.
bool enough_points(int count);
// "! THmin <= THmax !" when the range is reversed, with its log text.
bool range_in_order(float min, float max, const std::string& log_text);

// Whether every X, Y and sigma of the scan is a finite number (a header
// value of the file, or a product of the file's values, may give one that
// is not); otherwise the first that is not is reported ("Error reading the
// data: point " + its number + `of` (" of bank 2" among several) + ", its
// X (Y, sigma) is not a finite number") and false.
bool finite_points(const Scan& scan, const std::string& of = {});
// Writes the scan into pattern p: its point count, X, Y and the sigmas in
// the pattern's own column of sigY, so that each pattern of a file of
// several keeps its own; a scan of values that are no finite numbers is
// refused by finite_points first (false, the store untouched).
[[nodiscard]] bool commit(int p, const Scan& scan);

// The text after the first occurrence of c (empty without one).
std::string after_first(std::string_view text, char c);
// The values of a line: its words cut at blanks, commas and tabs.
std::vector<std::string_view> value_words(std::string_view line);
// The words of a text cut at blanks.
std::vector<std::string> words(std::string_view text);

}  // namespace vantor::reading
