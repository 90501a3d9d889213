// What the raw-data readers share.
#include "reader_support.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_powder_patterns.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor::reading {

namespace pp = tlvr::powder_patterns;

// Reads go through the one shared channel, so a place taken by position() and the lines consumed
// here belong to the same stream.
int next_line(std::string& line) { return data_channel().next(line); }

long long position() {
  Data_Channel& c = data_channel();
  if (!c.is_open()) return 0;
  // A read that met the end of the file leaves the stream's fail state set, and tellg() would then
  // give -1; clearing it first gives the real position.
  c.stream().clear();
  return static_cast<long long>(c.stream().tellg());
}

// `where` must come from position() on the same open file. The state is cleared here too, so that
// a step back from the end of the file lets reading go on.
void back_to(long long where) {
  Data_Channel& c = data_channel();
  if (!c.is_open()) return;
  c.stream().clear();
  c.stream().seekg(static_cast<std::streamoff>(where));
}

// Counts by reading the file again from its first line up to the current position. After the third
// line has been read the loop takes three lines and gives 3, the number of the line last read,
// which is what the messages quote. The cost grows with the position, so it suits error reports
// rather than loops.
int lines_before() {
  const long long here = position();
  rewind_file();
  int count = 0;
  std::string line;
  while (position() < here && next_line(line) == 0) ++count;
  back_to(here);
  return count;
}

void rewind_file() { data_channel().rewind(); }

// The result is Lecture_ok as it stands after the call, not a test of `status`; header_line also
// comes here with status 0, when its line was read.
bool report(int status, std::string_view message) {
  vp.ier = status;
  gestion_des_erreurs(vp.current_file_name, message);
  return vp.Lecture_ok;
}

bool report_plain(int status) {
  vp.ier = status;
  gestion_des_erreurs(vp.current_file_name);
  return vp.Lecture_ok;
}

bool header_line(std::string& line, std::string_view message) {
  return report(next_line(line) != 0 ? 1 : 0, message);
}

std::string not_finite_part(int status) {
  return status == NOT_FINITE ? ": a value is not a finite number" : std::string();
}

// 0 stands both for the first element and for no such value, so the result means something only
// once a read has returned NOT_FINITE.
int first_not_finite(const std::vector<double>& values) {
  for (std::size_t k = 0; k < values.size(); ++k)
    if (!finite_values(values[k])) return static_cast<int>(k);
  return 0;
}

// The failing line has already been consumed when this is called, so lines_before() gives its own
// number; at the end of the file the same count is the number of the last line.
bool data_error(int point, int status) {
  const int line = lines_before();
  report(1, "Error reading the data: point " + std::to_string(point) +
                (status < 0 ? ", the file ends after line " + std::to_string(line) : ", line " + std::to_string(line)) +
                (status == NOT_FINITE ? ", a value that is not a finite number" : ""));
  return false;
}

std::string file_caption() { return "Vantor message: " + trimmed(vp.current_file_name); }

// Unlike report(), this sets Lecture_ok itself and leaves vp.ier alone. The constant false lets a
// check end with "return own_message(...)".
bool own_message(const std::string& text, const std::string& caption, const std::string& log_text) {
  vp.info_box = message_box(text, caption);
  if (vp.log_file) {
    write_log_file(log_text);
    write_log_file(" ");
  }
  vp.Lecture_ok = false;
  return false;
}

bool erroneous_format() { return own_message("! Erroneous format !", file_caption(), " => ! Erroneous format !"); }

void max_patterns_warning() {
  vp.info_text = "!! Max_Patterns = " + fio::fmt("(I3)", vp.MaxCourbes) + " in Vantor.set !!";
  vp.info_box = message_box(vp.info_text, "Vantor warning:");
  if (vp.log_file) {
    write_log_file(" => WARNING: " + vp.info_text);
    write_log_file(" ");
  }
  vp.format_correct = false;
}

// A count of 100 gives 10 and a count of 0 gives 1, so an empty channel never carries a sigma of
// zero; the absolute value keeps the root defined for negative intensities.
double count_sigma(double y) {
  const double s = std::sqrt(std::fabs(y));
  return s <= 1.0e-5 ? 1.0 : s;
}

bool text_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to the bytes really read: the '\0' filling of the buffer would otherwise make every file
  // shorter than 4096 bytes look binary. An empty file, or one that does not open, leaves nothing
  // to count and passes as text.
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  int control = 0;
  for (char c : head) {
    // Compared as unsigned, since accented letters above 0x7F can be negative as plain char and
    // would count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u == 0) return false;
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && u != 0x1A) ++control;
  }
  // Text of another code page may hold a stray control byte; binary data
  // hold many.
  return control * 20 <= static_cast<int>(head.size());
}

// Each line is first read as a whole, then word by word if that fails or the line holds
// list-directed shorthand. With count 5 and three words a line, the first line gives 3 values, the
// second 2, and its third word is ignored.
int read_free(std::vector<double>& values, int count, int& read) {
  values.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  read = 0;
  std::string line;
  while (read < count) {
    if (next_line(line) != 0) return -1;
    // Done before the cut into words, because `w` holds views into `line`.
    replace_car(line, "\t", " ");
    const std::vector<std::string_view> w = value_words(line);
    const int take = std::min(static_cast<int>(w.size()), count - read);
    if (take <= 0) continue;
    std::vector<double> part(static_cast<std::size_t>(take));
    // One "3*1.5" can fill several values of a list-directed read, which would break the match
    // between words and values; such lines go to the loop below, where a word counts as one value.
    if (list_values(line, part) == 0 && w.size() >= static_cast<std::size_t>(take)) {
      bool plain = true;  // no repeat counts, nulls or slash: one value a word
      for (int k = 0; k < take; ++k)
        if (w[static_cast<std::size_t>(k)].find_first_of("*/") != std::string_view::npos) plain = false;
      if (plain) {
        for (int k = 0; k < take; ++k) values[static_cast<std::size_t>(read + k)] = part[static_cast<std::size_t>(k)];
        read += take;
        continue;
      }
    }
    // Word by word: the first that does not read stops the read.
    for (int k = 0; k < take; ++k) {
      double v = 0.0;
      const int status = list_values(w[static_cast<std::size_t>(k)], v);
      if (status != 0) return status == NOT_FINITE ? NOT_FINITE : 1;
      // Stored and counted only after the word has read, so `read` is exactly the number of good
      // values when the function returns early.
      values[static_cast<std::size_t>(read)] = v;
      ++read;
    }
  }
  return 0;
}

bool read_free_points(std::vector<double>& values, int points, int per_point) {
  int read = 0;
  const int status = read_free(values, points * per_point, read);
  // With two values a point and 7 values read, 7 / 2 + 1 names point 4, whose second value is the
  // one that failed.
  if (status != 0) return data_error(read / per_point + 1, status);
  return true;
}

bool parse_points(std::string_view text, int count, std::vector<double>& values) {
  values.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0.0);
  if (count <= 0) return true;
  const std::vector<std::string_view> w = value_words(text);
  // The word count is checked as well, since a repeat count or a slash can satisfy the list read
  // with fewer words than values. The loop below then fails at the first point without a word of
  // its own.
  if (list_values(text, values) == 0 && w.size() >= values.size()) return true;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int status = k < w.size() ? list_values(w[k], values[k]) : 1;
    if (status != 0) return data_error(static_cast<int>(k) + 1, status);
  }
  return true;
}

bool cut_line_error(int point, std::string_view line) {
  report(1, "Error reading the data: point " + std::to_string(point) + ", line " + std::to_string(lines_before()) +
                " is cut short: \"" + pp::Point_Line_Shown(line) + "\"");
  return false;
}

bool holds_fields(std::string_view line, int first_point, int groups, int group_width, int value_end) {
  // Trailing blanks do not count as data. For ten groups of 8 columns, a line of 70 characters
  // holds eight whole groups, and the ninth, which needs 72, is reported.
  const auto length = static_cast<int>(tlvr::text::trimmed_length(line));
  for (int k = 0; k < groups; ++k)
    if (length < k * group_width + value_end) return cut_line_error(first_point + k, line);
  return true;
}

bool read_fixed_groups(std::vector<double>& values, int groups, int per_line, std::string_view group_format,
                       int fields, int group_width, int value_end) {
  values.assign(static_cast<std::size_t>(groups > 0 ? groups * fields : 0), 0.0);
  if (value_end <= 0) value_end = group_width;
  std::string line;
  for (int first = 0; first < groups; first += per_line) {
    if (next_line(line) != 0) return data_error(first + 1, -1);
    // The last line may hold fewer groups: 25 groups at 10 a line are read as 10, 10 and 5, and
    // the format is built for that number.
    const int g = std::min(per_line, groups - first);
    std::vector<double> part(static_cast<std::size_t>(g * fields));
    const std::string format = "(" + std::to_string(g) + std::string(group_format) + ")";
    // The whole line tells only that something failed, so its groups are read again one at a time
    // to find the point; if none fails alone, the first of the line is named.
    if (formatted_values(line, format, part) != 0) {
      for (int k = 0; k < g; ++k) {
        const std::size_t at = static_cast<std::size_t>(k * group_width);
        const std::string field = at < line.size() ? line.substr(at, static_cast<std::size_t>(group_width)) : "";
        std::vector<double> one(static_cast<std::size_t>(fields));
        const int status = formatted_values(field, group_format, one);
        if (status > 0) return data_error(first + k + 1, status);
      }
      return data_error(first + 1);
    }
    // Must follow the read, which takes fields missing from a short line as 0 and reports no
    // error.
    if (!holds_fields(line, first + 1, g, group_width, value_end)) return false;
    std::copy(part.begin(), part.end(), values.begin() + static_cast<std::ptrdiff_t>(first * fields));
  }
  return true;
}

int grid_count(float min, float step, float max) {
  if (!(step != 0.0f) || !std::isfinite(step) || !std::isfinite(min) || !std::isfinite(max)) return 0;
  // From 10 to 10.1 by 0.02 this is about 6.5, cut to 6 points; the extra half absorbs the
  // rounding of the division. A negative step with max below min counts the same way.
  const double d = (static_cast<double>(max) - min) / step + 1.5;
  if (!(d >= 0.0)) return 0;
  // Tested before the cast, because converting a double beyond the range of int is undefined.
  if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(d);
}

void fill_grid(Scan& scan, float min, float step) {
  // The step 0.02 held as a float is slightly less than 0.02, an error that would grow with i; the
  // decimal values avoid it. The scan must already have its size.
  const double start = fio::written_value(min), by = fio::written_value(step);
  for (int i = 0; i < scan.size(); ++i) scan.x[static_cast<std::size_t>(i)] = pp::Grid_X(start, by, i);
}

bool fits(int count) {
  if (count <= vp.MaxPoints) return true;
  increase_maxpoints(count);
  return false;
}

bool enough_points(int count) {
  // This also catches the 0 that grid_count gives for a zero step or one of the wrong sign.
  if (count >= 2) return true;
  return own_message("! Problem with THmin, step & THmax !", file_caption(),
                     " => ! Problem with THmin, step & THmax !");
}

bool range_in_order(float min, float max, const std::string& log_text) {
  // Equal ends are refused too, as is a NaN, for which the comparison is false.
  if (max > min) return true;
  return own_message("! THmin <= THmax !", file_caption(), log_text);
}

bool finite_points(const Scan& scan, const std::string& of) {
  for (int i = 0; i < scan.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const char* what = !fio::within_single_precision(scan.x[k])   ? "X"
                       : !fio::within_single_precision(scan.y[k]) ? "Y"
                       : k < scan.s.size() && !fio::within_single_precision(scan.s[k]) ? "sigma"
                                                                         : nullptr;
    if (what == nullptr) continue;
    report(1, "Error reading the data: point " + std::to_string(i + 1) + of + ", its " + what +
                  " is not a finite number");
    return false;
  }
  return true;
}

bool commit(int p, const Scan& scan) {
  // Comes before the first write, so a refused scan leaves the pattern's old points and count in
  // place. The size is not checked here; the count must have passed fits().
  if (!finite_points(scan)) return false;
  const int n = scan.size();
  // Patterns beyond the columns of sigY share its first column.
  const int column = p <= vp.sigY.columns() ? p : 1;
  vp.nombre_de_points(p) = n;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    vp.X(i, p) = scan.x[k];
    vp.Y(i, p) = scan.y[k];
    vp.sigY(i, column) = scan.s[k];
  }
  return true;
}

std::string after_first(std::string_view text, char c) {
  const std::size_t i = text.find(c);
  return i == std::string_view::npos ? std::string() : std::string(text.substr(i + 1));
}

// Only blanks separate here, so a tab or comma stays inside its word, unlike in value_words().
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) w.emplace_back(text.substr(start, i - start));
  }
  return w;
}

// The words are views into the caller's text, which must outlive them and stay unchanged while
// they are used.
std::vector<std::string_view> value_words(std::string_view line) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t') ++i;
    if (i > start) w.push_back(line.substr(start, i - start));
  }
  return w;
}

}  // namespace vantor::reading
