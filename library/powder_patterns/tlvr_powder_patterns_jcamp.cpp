// JCAMP-DX scans (.jcp) as their writers write them, read by one reader for
// every program: labelled lines "##LABEL= value", then the X++(Y..Y) lines
// of the data, each an x and the intensities from it on, in free spacing.
#include <algorithm>  // find_if, remove_if
#include <array>
#include <charconv>  // to_chars
#include <cctype>    // toupper
#include <cmath>     // fabs, isfinite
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
using detail::set_error;

namespace {

constexpr std::string_view msg_jcp = " Error reading a profile JCP-DATA file: ";

// The label of a "##" line as the standard compares labels: without its
// blanks, dashes, slashes and underscores, upper-cased ("## FIRSTX" and
// "##FIRSTX" alike); the value is the text after the first "=". Nothing for
// a line that is no labelled line.
struct Labelled_Line {
  std::string label;
  std::string_view value;
};
std::optional<Labelled_Line> labelled_line(std::string_view line) {
  if (!line.starts_with("##")) return std::nullopt;
  const std::size_t equal = line.find('=');
  if (equal == std::string_view::npos) return std::nullopt;
  Labelled_Line l;
  for (const char c : line.substr(2, equal - 2))
    if (c != ' ' && c != '\t' && c != '-' && c != '/' && c != '_')
      l.label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  l.value = line.substr(equal + 1);
  return l;
}

// A line without the comment the standard begins with "$$", and without a
// carriage return at its end.
std::string_view without_comment(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t comment = line.find("$$");
  return comment == std::string_view::npos ? line : line.substr(0, comment);
}

// The words of a text, ended by blanks, tabs or commas.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> w;
  std::size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t,", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = text.find_first_of(" \t,", at);
    w.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return w;
}

// A word read as a number in double precision (so that a grid from the
// numbers written lands on the nearest single-precision value), when it is
// one the single-precision reals hold.
std::optional<double> number_of(std::string_view word) {
  const fio::Runtime_Error_Kept kept;
  double v = 0.0;
  if (text::trimmed_length(word) == 0 || fio::read_list(word, v) != 0 || !std::isfinite(static_cast<float>(v)))
    return std::nullopt;
  return v;
}

// The shortest text that reads back as the value.
std::string shown(double value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value));
  return std::string(text.data(), result.ptr);
}

// A number of the header with the text it was written as.
struct Written_Number {
  double value = 0.0;
  std::string word;
};

// The values of a data line in the fixed columns of the diffractometer's
// writer (F9.3,1X,5F11.3), for a line whose fields touch (an intensity of
// eleven digits leaves no blank before it): each field read as written.
std::optional<std::vector<std::string_view>> fixed_columns(std::string_view line) {
  const std::size_t length = text::trimmed_length(line);
  if (length < 10) return std::nullopt;
  std::vector<std::string_view> fields = {line.substr(0, 9)};
  for (std::size_t first = 10; first < length; first += 11)
    fields.push_back(line.substr(first, std::min<std::size_t>(11, length - first)));
  for (std::string_view& f : fields) {
    f = text::stripped(f);
    if (f.empty() || f.find(' ') != std::string_view::npos || !number_of(f)) return std::nullopt;
  }
  return fields;
}

class Jcp_Reader {
 public:
  Jcp_Reader(std::span<const std::string> lines, int first_line, Jcp_Scan& scan)
      : lines_(lines), first_line_(first_line), scan_(scan) {}

  Jcp_Reading read() {
    bool data_read = false;
    for (std::size_t at = 0; at < lines_.size(); ++at) {
      const std::string_view line = without_comment(lines_[at]);
      const int number = line_of(at);
      if (at == 0) scan_.title = text::cut_to(text::stripped(line), title_width);
      const std::optional<Labelled_Line> l = labelled_line(line);
      if (!l) {
        // A data line after those of the points declared: intensities the
        // count leaves out would be lost.
        if (data_read && text::trimmed_length(line) != 0) return beyond_count(number, lines_[at]);
        continue;
      }
      if (l->label == "END") {
        if (!data_read) return refuse(number, "ends the scan before its XYDATA line", lines_[at]);
        return {};
      }
      if (data_read && (l->label == "NPOINTS" || l->label == "XYDATA"))
        return refuse(number, "declares a second data block: a scan file holds one", lines_[at]);
      if (l->label == "TITLE") {
        scan_.title = text::cut_to(text::stripped(l->value), title_width);
      } else if (l->label == "FIRSTX") {
        if (!header_number(number, "FIRSTX", *l, first_x_)) return reading_;
      } else if (l->label == "LASTX") {
        if (!header_number(number, "LASTX", *l, last_x_)) return reading_;
      } else if (l->label == "DELTAX") {
        if (!header_number(number, "DELTAX", *l, delta_x_)) return reading_;
        if (delta_x_->value == 0.0) return refuse(number, "gives the step 0", lines_[at]);
      } else if (l->label == "NPOINTS") {
        std::optional<Written_Number> n;
        if (!header_number(number, "NPOINTS", *l, n)) return reading_;
        if (n->value < 1.0 || n->value != static_cast<double>(static_cast<long long>(n->value)) ||
            n->value > static_cast<double>(max_pattern_points))
          return refuse(number,
                        "gives no count of points from 1 to " + std::to_string(max_pattern_points), lines_[at]);
        scan_.npoints = static_cast<int>(n->value);
      } else if (l->label == "$WAVELENGTHALPHA1") {
        if (!header_value(number, "$WAVELENGTH ALPHA1", *l, scan_.alpha1)) return reading_;
      } else if (l->label == "$WAVELENGTHALPHA2") {
        if (!header_value(number, "$WAVELENGTH ALPHA2", *l, scan_.alpha2)) return reading_;
      } else if (l->label == "$INTENSITYRATIOALPHA2ALPHA1") {
        if (!header_value(number, "$INTENSITY RATIO ALPHA2/ALPHA1", *l, scan_.ratio)) return reading_;
      } else if (l->label == "XYDATA") {
        if (!data(at, *l)) return reading_;
        data_read = true;
      }
    }
    reading_.file_ended = true;
    return refuse(line_of(lines_.size() - 1) + (lines_.empty() ? 1 : 0),
                  data_read ? "ends the file: its END line is missing" : "ends the file before its XYDATA line", "");
  }

 private:
  int line_of(std::size_t at) const { return first_line_ + static_cast<int>(at); }

  Jcp_Reading refuse(int number, const std::string& why, std::string_view line) {
    reading_.read = false;
    reading_.line = number;
    reading_.problem = "line " + std::to_string(number) + " " + why;
    if (!line.empty()) reading_.problem += ": " + Point_Line_Shown(without_comment(line));
    return reading_;
  }
  Jcp_Reading beyond_count(int number, std::string_view line) {
    return refuse(number, "holds more intensities than its NPOINTS (" + std::to_string(scan_.npoints) + ") declares",
                  line);
  }

  // The one number of a labelled line; false, refused, when it is missing,
  // does not read or is no finite number.
  bool header_number(int number, const std::string& name, const Labelled_Line& l, std::optional<Written_Number>& into) {
    const std::vector<std::string_view> w = words_of(l.value);
    if (w.empty()) return refuse(number, "gives no value of " + name, lines_[zero(number)]), false;
    const std::optional<double> v = number_of(w.front());
    if (!v || w.size() > 1)
      return refuse(number, "gives no number as the value of " + name, lines_[zero(number)]), false;
    into = Written_Number{*v, std::string(w.front())};
    return true;
  }
  bool header_value(int number, const std::string& name, const Labelled_Line& l, std::optional<float>& into) {
    std::optional<Written_Number> n;
    if (!header_number(number, name, l, n)) return false;
    into = static_cast<float>(n->value);
    return true;
  }
  std::size_t zero(int number) const { return static_cast<std::size_t>(number - first_line_); }

  // The XYDATA line at `at` and the data lines after it, up to the last of
  // the NPOINTS points; `at` is left at the last line read.
  bool data(std::size_t& at, const Labelled_Line& l) {
    const int number = line_of(at);
    // The form of the table: X++(Y..Y), brackets of either kind.
    std::string form;
    for (const char c : l.value)
      if (c != ' ' && c != '\t' && c != '(' && c != ')' && c != '<' && c != '>')
        form += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (form != "X++Y..Y")
      return refuse(number, "holds a table of another form than X++(Y..Y), which is the one read", lines_[at]), false;
    if (scan_.npoints < 1) return refuse(number, "comes before the NPOINTS line that gives its count", lines_[at]), false;
    const int n = scan_.npoints;
    // The step: DELTAX, else that of FIRSTX to LASTX over the points.
    double step = 0.0, step_half_digit = 0.0;
    if (delta_x_) {
      step = delta_x_->value;
      step_half_digit = Half_Last_Digit(delta_x_->word);
    } else if (first_x_ && last_x_ && n > 1) {
      step = (last_x_->value - first_x_->value) / (n - 1);
      step_half_digit = (Half_Last_Digit(first_x_->word) + Half_Last_Digit(last_x_->word)) / (n - 1);
    } else if (n > 1) {
      return refuse(number, "has no step for its points: neither DELTAX nor FIRSTX and LASTX is given", lines_[at]),
             false;
    }
    scan_.step = static_cast<float>(step);
    scan_.x.clear();
    scan_.y.clear();
    std::optional<Written_Number> start = first_x_;
    // Where `steps` steps from a number written put a number written, within
    // the digits of both and of the step; nothing when they put it there.
    const auto misplaced = [&](const Written_Number& at, const Written_Number& from,
                               int steps) -> std::optional<double> {
      const double due = from.value + steps * step;
      const double within = Half_Last_Digit(at.word) + Half_Last_Digit(from.word) + steps * step_half_digit +
                            1.0e-6 * (std::fabs(from.value) + steps * std::fabs(step));
      if (std::fabs(at.value - due) > within) return due;
      return std::nullopt;
    };
    // The line before, and the number of its first point (from 0).
    std::optional<Written_Number> before;
    int before_first = 0, before_line = 0;
    while (static_cast<int>(scan_.y.size()) < n) {
      if (++at >= lines_.size()) {
        reading_.file_ended = true;
        return refuse(line_of(lines_.size() - 1),
                      "ends the file after " + std::to_string(scan_.y.size()) + " of the " + std::to_string(n) +
                          " points its NPOINTS declares",
                      ""),
               false;
      }
      const std::string_view line = without_comment(lines_[at]);
      const int here = line_of(at);
      if (text::trimmed_length(line) == 0) continue;
      if (labelled_line(line))
        return refuse(here,
                      "ends the data after " + std::to_string(scan_.y.size()) + " of the " + std::to_string(n) +
                          " points its NPOINTS declares, the last on line " + std::to_string(before_line),
                      lines_[at]),
               false;
      std::vector<std::string_view> values = words_of(line);
      for (std::size_t k = 0; k < values.size(); ++k)
        if (!number_of(values[k])) {
          if (const std::optional<std::vector<std::string_view>> fixed = fixed_columns(line)) {
            values = *fixed;
            break;
          }
          return refuse(here,
                        "does not read (its value " + std::to_string(k + 1) + " " +
                            (number_of_any(values[k]) ? "is not a finite number" : "does not read as a number") + ")",
                        lines_[at]),
                 false;
        }
      if (values.size() < 2) return refuse(here, "holds no intensity after its x", lines_[at]), false;
      const int first = static_cast<int>(scan_.y.size());
      if (first + static_cast<int>(values.size()) - 1 > n) return beyond_count(here, lines_[at]), false;
      const Written_Number x{*number_of(values.front()), std::string(values.front())};
      if (!start) start = x;
      // The line's x is where the start and the step put its first point,
      // and where the line before and the step put it (a line left out
      // moves the x of the next by its points).
      const auto refuse_x = [&](double due, const std::string& by) {
        return refuse(here,
                      "gives point " + std::to_string(first + 1) + " the x " + x.word + ", where " + by +
                          " and the step " + shown(step) + " put it at " + shown(due),
                      lines_[at]),
               false;
      };
      if (const std::optional<double> due = misplaced(x, *start, first))
        return refuse_x(*due, "the start " + shown(start->value));
      if (before)
        if (const std::optional<double> due = misplaced(x, *before, first - before_first))
          return refuse_x(*due, "the x " + before->word + " of line " + std::to_string(before_line));
      for (std::size_t k = 1; k < values.size(); ++k) {
        scan_.x.push_back(static_cast<float>(x.value + static_cast<double>(k - 1) * step));
        scan_.y.push_back(static_cast<float>(*number_of(values[k])));
      }
      before = x;
      before_first = first;
      before_line = here;
    }
    // The last point against LASTX, as the first against FIRSTX: from the
    // start and from the last data line.
    if (last_x_) {
      const auto refuse_last = [&](double due, const std::string& by) {
        return refuse(last_x_line(), "gives the last x " + last_x_->word + ", where " + by + " put it at " + shown(due),
                      lines_[zero(last_x_line())]),
               false;
      };
      if (const std::optional<double> due = misplaced(*last_x_, *start, n - 1))
        return refuse_last(*due, "FIRSTX, the step and NPOINTS");
      if (const std::optional<double> due = misplaced(*last_x_, *before, n - 1 - before_first))
        return refuse_last(*due, "the x " + before->word + " of line " + std::to_string(before_line) + " and the step");
    }
    scan_.first_x = start ? std::optional<float>(static_cast<float>(start->value)) : std::nullopt;
    scan_.last_x = last_x_ ? std::optional<float>(static_cast<float>(last_x_->value)) : std::nullopt;
    return true;
  }

  // Whether a word reads as a number at all (one beyond the reals included).
  static bool number_of_any(std::string_view word) {
    const fio::Runtime_Error_Kept kept;
    double v = 0.0;
    return text::trimmed_length(word) != 0 && fio::read_list(word, v) == 0;
  }

  int last_x_line() const {
    for (std::size_t at = 0; at < lines_.size(); ++at)
      if (const std::optional<Labelled_Line> l = labelled_line(without_comment(lines_[at])); l && l->label == "LASTX")
        return line_of(at);
    return first_line_;
  }

  std::span<const std::string> lines_;
  int first_line_;
  Jcp_Scan& scan_;
  Jcp_Reading reading_;
  std::optional<Written_Number> first_x_, last_x_, delta_x_;
};

}  // namespace

bool Jcp_End_Line(std::string_view line) {
  const std::optional<Labelled_Line> l = labelled_line(without_comment(line));
  return l && l->label == "END";
}

Jcp_Reading Read_Jcp_Scan(std::span<const std::string> lines, int first_line, Jcp_Scan& scan) {
  scan = Jcp_Scan{};
  return Jcp_Reader(lines, first_line, scan).read();
}

void Parse_Jcp_Scan_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  std::vector<std::string> lines;
  for (std::string line; detail::read_line(unit, line, std::string::npos) == 0;) lines.push_back(std::move(line));
  Jcp_Scan scan;
  const Jcp_Reading r = Read_Jcp_Scan(lines, 1, scan);
  if (!r.read) return set_error(std::string(msg_jcp) + r.problem);
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
  pattern.constant_step = false;
  pattern.title = scan.title;
  if (scan.alpha1) at1(pattern.conversion, 1) = *scan.alpha1;
  if (scan.alpha2) at1(pattern.conversion, 2) = *scan.alpha2;
  if (scan.ratio) at1(pattern.conversion, 3) = *scan.ratio;
  pattern.step = scan.step;
  New_Powder_Pattern(pattern, scan.npoints);
  if (Err_Patterns) return;
  for (int i = 1; i <= scan.npoints; ++i) {
    at1(pattern.x, i) = at1(scan.x, i);
    at1(pattern.y, i) = at1(scan.y, i);
    at1(pattern.sigma, i) = Count_Variance(at1(scan.y, i));
  }
  // A header that gives no range: that of the points.
  pattern.x_min = scan.first_x.value_or(scan.x.front());
  pattern.x_max = scan.last_x.value_or(scan.x.back());
  detail::set_y_range(pattern);
}

}  // namespace tlvr::powder_patterns
