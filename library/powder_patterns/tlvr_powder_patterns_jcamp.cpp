// JCAMP-DX scans (.jcp) as their writers write them, read by one reader for
// every program: labelled lines "##LABEL= value", then the X++(Y..Y) lines
// of the data, each an x and the intensities from it on, in free spacing.
// A value of the table is the number written times its factor (XFACTOR,
// YFACTOR); the header's FIRSTX, LASTX, DELTAX and FIRSTY are in real units.
#include <algorithm>  // min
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
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;

namespace {

constexpr std::string_view msg_jcp = " Error reading a profile JCP-DATA file: ";

// The rounding of the double-precision arithmetic that places a point (the
// written number times its factor against FIRSTX plus the steps), relative
// to the size of the numbers: far below any digit a file writes.
constexpr double placing_rounding = 1.0e-12;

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

// Whether a value lies within the reals every program holds.
bool within_reals(double v) { return fio::within_single_precision(v); }

// A word read as a number in double precision, with every digit it is
// written with, when it is one within the single-precision reals.
std::optional<double> number_of(std::string_view word) {
  const fio::Runtime_Error_Kept kept;
  double v = 0.0;
  if (text::trimmed_length(word) == 0 || fio::read_list(word, v) != 0 || !within_reals(v)) return std::nullopt;
  return v;
}

// Whether a word reads as a number at all (one beyond the reals included).
bool number_of_any(std::string_view word) {
  const fio::Runtime_Error_Kept kept;
  double v = 0.0;
  return text::trimmed_length(word) != 0 && fio::read_list(word, v) == 0;
}

// Whether a word is written in the compressed forms of the standard (ASDF):
// digits and the pseudo-digits of the squeezed (@, A-I, a-i), difference
// (%, J-R, j-r) and duplicate (S-Z, s) forms, at least one of each
// ("1000A00B12", "@J3j4").
bool compressed_word(std::string_view word) {
  const auto pseudo_digit = [](char c) {
    return c == '@' || c == '%' || c == 's' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'r');
  };
  bool digit = false, pseudo = false;
  for (const char c : word) {
    if (c >= '0' && c <= '9') digit = true;
    else if (pseudo_digit(c)) pseudo = true;
    else if (c != '.') return false;
  }
  return digit && pseudo;
}

// The shortest text that reads back as the value in single precision: the
// values messages show.
std::string shown(double value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value));
  return std::string(text.data(), result.ptr);
}

// A number of the header with the text it was written as and its line.
struct Written_Number {
  double value = 0.0;
  std::string word;
  int line = 0;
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
        if (!check_first_y()) return reading_;
        return after_end(at);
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
      } else if (l->label == "XFACTOR" || l->label == "YFACTOR") {
        std::optional<Written_Number>& factor = l->label == "XFACTOR" ? x_factor_ : y_factor_;
        if (!header_number(number, l->label, *l, factor)) return reading_;
        if (factor->value == 0.0)
          return refuse(number, "gives the factor 0, which would make every value of the table 0", lines_[at]);
      } else if (l->label == "FIRSTY") {
        if (!header_number(number, "FIRSTY", *l, first_y_)) return reading_;
      } else if (l->label == "NPOINTS") {
        std::optional<Written_Number> n;
        if (!header_number(number, "NPOINTS", *l, n)) return reading_;
        if (n->value < 1.0 || n->value != static_cast<double>(static_cast<long long>(n->value)) ||
            n->value > static_cast<double>(max_pattern_points))
          return refuse(number,
                        "gives no count of points from 1 to " + std::to_string(max_pattern_points), lines_[at]);
        scan_.npoints = static_cast<int>(n->value);
      } else if (l->label == "BLOCKS" || (l->label == "DATATYPE" && text::stripped(l->value).starts_with("LINK"))) {
        return refuse(number,
                      "declares a file of several blocks (a LINK block): a scan file holds one scan, and the "
                      "blocks are not read",
                      lines_[at]);
      } else if (l->label == "XYPOINTS" || l->label == "PEAKTABLE" || l->label == "NTUPLES" ||
                 l->label == "DATATABLE") {
        return refuse(number,
                      "holds a table of another kind than XYDATA= (X++(Y..Y)), which is the one read", lines_[at]);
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
  std::size_t zero(int number) const { return static_cast<std::size_t>(number - first_line_); }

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

  // The lines after the END line at `at`: a file holds one scan, and a
  // second one (or anything else after the end) would not be read.
  Jcp_Reading after_end(std::size_t at) {
    for (std::size_t k = at + 1; k < lines_.size(); ++k)
      if (text::trimmed_length(without_comment(lines_[k])) != 0)
        return refuse(line_of(k),
                      "follows the END line " + std::to_string(line_of(at)) +
                          " of the scan: a second scan, or a block of a LINK file, is not read (a scan file holds one)",
                      lines_[k]);
    return reading_;
  }

  // The one number of a labelled line; false, refused, when it is missing,
  // does not read or is no finite number.
  bool header_number(int number, const std::string& name, const Labelled_Line& l, std::optional<Written_Number>& into) {
    const std::vector<std::string_view> w = words_of(l.value);
    if (w.empty()) return refuse(number, "gives no value of " + name, lines_[zero(number)]), false;
    const std::optional<double> v = number_of(w.front());
    if (!v || w.size() > 1)
      return refuse(number, "gives no number as the value of " + name, lines_[zero(number)]), false;
    into = Written_Number{*v, std::string(w.front()), number};
    return true;
  }
  bool header_value(int number, const std::string& name, const Labelled_Line& l, std::optional<float>& into) {
    std::optional<Written_Number> n;
    if (!header_number(number, name, l, n)) return false;
    into = static_cast<float>(n->value);
    return true;
  }

  static std::string factor_word(const std::optional<Written_Number>& factor) {
    return factor ? factor->word : "1";
  }
  double x_factor() const { return x_factor_ ? x_factor_->value : 1.0; }
  double y_factor() const { return y_factor_ ? y_factor_->value : 1.0; }
  // How a number of the table shows its factor in a message: " (times the
  // XFACTOR 0.01: 10)", nothing for a factor of 1.
  static std::string times_factor(const std::optional<Written_Number>& factor, const std::string& name, double real) {
    if (!factor || factor->value == 1.0) return "";
    return " (times the " + name + " " + factor->word + ": " + shown(real) + ")";
  }

  // FIRSTY against the first intensity of the table times its factor,
  // within half a unit of the last digit of each.
  bool check_first_y() {
    if (!first_y_ || !first_y_word_) return true;
    const double y = scan_.y.front();
    const double within = Half_Last_Digit(first_y_->word) + Half_Last_Digit(*first_y_word_) * std::fabs(y_factor()) +
                          placing_rounding * (std::fabs(y) + std::fabs(first_y_->value));
    if (std::fabs(y - first_y_->value) <= within) return true;
    return refuse(first_y_->line,
                  "gives the first y " + first_y_->word + ", where the first intensity " + *first_y_word_ +
                      " of line " + std::to_string(first_y_line_) + times_factor(y_factor_, "YFACTOR", y) +
                      " puts it at " + shown(y),
                  lines_[zero(first_y_->line)]),
           false;
  }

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
    if (delta_x_) {
      step_ = delta_x_->value;
    } else if (first_x_ && last_x_ && n > 1) {
      step_ = (last_x_->value - first_x_->value) / (n - 1);
    } else if (n > 1) {
      return refuse(number, "has no step for its points: neither DELTAX nor FIRSTX and LASTX is given", lines_[at]),
             false;
    }
    scan_.step = step_;
    scan_.x.clear();
    scan_.y.clear();
    std::optional<double> start = first_x_ ? std::optional<double>(first_x_->value) : std::nullopt;
    std::optional<std::string> start_word;
    int before_line = 0;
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
                          " points its NPOINTS declares" +
                          (before_line > 0 ? ", the last on line " + std::to_string(before_line) : std::string()),
                      lines_[at]),
               false;
      std::vector<std::string_view> values = words_of(line);
      for (std::size_t k = 0; k < values.size(); ++k)
        if (!number_of(values[k])) {
          if (const std::optional<std::vector<std::string_view>> fixed = fixed_columns(line)) {
            values = *fixed;
            break;
          }
          const std::string what = number_of_any(values[k])    ? "is not a finite number"
                                   : compressed_word(values[k]) ? "is written in a compressed form of the standard "
                                                                  "(ASDF), which is not read"
                                                                : "does not read as a number";
          return refuse(here, "does not read (its value " + std::to_string(k + 1) + " " + what + ")", lines_[at]),
                 false;
        }
      if (values.size() < 2) return refuse(here, "holds no intensity after its x", lines_[at]), false;
      const int first = static_cast<int>(scan_.y.size());
      if (first + static_cast<int>(values.size()) - 1 > n) return beyond_count(here, lines_[at]), false;
      const std::string x_word(values.front());
      const double x = Scaled_Value(*number_of(x_word), x_factor());
      if (!within_reals(x))
        return refuse(here, "gives the x " + x_word + ", which times its XFACTOR " + factor_word(x_factor_) +
                                " lies beyond the reals",
                      lines_[at]),
               false;
      // Without FIRSTX the first line's x is the start of the grid.
      if (!start) {
        start = x;
        start_word = x_word;
      }
      // The line's x tells where its first intensity lies: at point `first`
      // of the grid, within half a unit of its last digit.
      const double due = Grid_X(*start, step_, first);
      const double within = Half_Last_Digit(x_word) * std::fabs(x_factor()) +
                            placing_rounding * (std::fabs(*start) + first * std::fabs(step_) + std::fabs(x));
      if (std::fabs(x - due) > within)
        return refuse(here,
                      "gives point " + std::to_string(first + 1) + " the x " + x_word +
                          times_factor(x_factor_, "XFACTOR", x) + ", where " +
                          (first_x_ ? "FIRSTX " + first_x_->word : "the first line's x") + " and the step " +
                          shown(step_) + " put it at " + shown(due) + ", more than half a unit of its last digit away",
                      lines_[at]),
               false;
      for (std::size_t k = 1; k < values.size(); ++k) {
        const double y = Scaled_Value(*number_of(values[k]), y_factor());
        if (!within_reals(y))
          return refuse(here,
                        "does not read (its value " + std::to_string(k + 1) + " times the YFACTOR " +
                            factor_word(y_factor_) + " lies beyond the reals)",
                        lines_[at]),
                 false;
        if (scan_.y.empty()) {
          first_y_word_ = std::string(values[k]);
          first_y_line_ = here;
        }
        scan_.x.push_back(Grid_X(*start, step_, static_cast<long long>(scan_.y.size())));
        scan_.y.push_back(y);
      }
      before_line = here;
      last_line_x_ = x;
      last_line_word_ = x_word;
      last_line_first_ = first;
    }
    // LASTX where the last point lies: as FIRSTX (else the first line's x),
    // the step and NPOINTS put it, and as the last data line and the step
    // do, within the digits of the numbers written.
    if (last_x_ && delta_x_) {
      const double step_digit = Half_Last_Digit(delta_x_->word);
      const auto misplaced = [&](double from, double from_digit, int steps) -> std::optional<double> {
        const double due = from + steps * step_;
        const double within = Half_Last_Digit(last_x_->word) + from_digit + steps * step_digit +
                              placing_rounding * (std::fabs(due) + std::fabs(last_x_->value));
        if (std::fabs(last_x_->value - due) > within) return due;
        return std::nullopt;
      };
      const auto refuse_last = [&](double due, const std::string& by) {
        return refuse(last_x_->line, "gives the last x " + last_x_->word + ", where " + by + " put it at " + shown(due),
                      lines_[zero(last_x_->line)]),
               false;
      };
      const double start_digit =
          first_x_ ? Half_Last_Digit(first_x_->word) : Half_Last_Digit(*start_word) * std::fabs(x_factor());
      if (const std::optional<double> due = misplaced(*start, start_digit, n - 1))
        return refuse_last(*due, std::string(first_x_ ? "FIRSTX" : "the first line's x") + ", DELTAX and NPOINTS");
      if (const std::optional<double> due =
              misplaced(last_line_x_, Half_Last_Digit(last_line_word_) * std::fabs(x_factor()), n - 1 - last_line_first_))
        return refuse_last(*due, "the x " + last_line_word_ + " of line " + std::to_string(before_line) +
                                     " and the step");
    }
    scan_.first_x = start;
    scan_.last_x = last_x_ ? std::optional<double>(last_x_->value) : std::nullopt;
    return true;
  }

  std::span<const std::string> lines_;
  int first_line_;
  Jcp_Scan& scan_;
  Jcp_Reading reading_;
  std::optional<Written_Number> first_x_, last_x_, delta_x_, x_factor_, y_factor_, first_y_;
  double step_ = 0.0;
  // The x of the last data line, as written and times XFACTOR, and the
  // number (from 0) of its first point.
  double last_line_x_ = 0.0;
  std::string last_line_word_;
  int last_line_first_ = 0;
  std::optional<std::string> first_y_word_;
  int first_y_line_ = 0;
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
  Powder_Pattern_Type read = pattern;
  read.t_sample = read.t_setting = read.spare = read.monitor = 0.0f;
  read.constant_step = false;
  read.title = scan.title;
  if (scan.alpha1) at1(read.conversion, 1) = *scan.alpha1;
  if (scan.alpha2) at1(read.conversion, 2) = *scan.alpha2;
  if (scan.ratio) at1(read.conversion, 3) = *scan.ratio;
  read.step = static_cast<float>(scan.step);
  New_Powder_Pattern(read, scan.npoints);
  if (Err_Patterns) return;
  for (int i = 1; i <= scan.npoints; ++i) {
    at1(read.x, i) = at1(scan.x, i);
    at1(read.y, i) = at1(scan.y, i);
    at1(read.sigma, i) = Count_Variance(at1(scan.y, i));
  }
  // A header that gives no range: that of the points.
  read.x_min = static_cast<float>(scan.first_x.value_or(scan.x.front()));
  read.x_max = static_cast<float>(scan.last_x.value_or(scan.x.back()));
  detail::set_y_range(read);
  pattern = std::move(read);
}

}  // namespace tlvr::powder_patterns
