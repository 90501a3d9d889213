// XYSigma pattern files: one point per line (x, y, standard deviation,
// calculated intensity) after the six-line "XYDATA" header or a free header
// of keywords; the INTER line scales the values and may ask for the points
// to be brought onto a constant step by cubic splines. Read and written.
#include <algorithm>  // max
#include <cmath>      // sqrt, fabs, isfinite
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_math_general.h"  // spline, splint
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
namespace su = string_utilities;
using detail::set_error;

namespace {

// Lines are read whole: a long line keeps every value it holds.
constexpr std::size_t line_width = std::string::npos;
constexpr std::string_view msg_format = " Error reading a profile DATA file of XYSigma format";
// An end slope above 1e30 asks the spline for a natural end.
constexpr float natural_end = 9.9e32f;

// Interpolation codes of the INTER line.
constexpr int variable_step = 0;
constexpr int onto_step = 1;
constexpr int constant_step_code = 2;

bool interpolates(int code) { return code != variable_step && code != constant_step_code; }

// What the header tells the reading of the points.
struct Inter_Line {
  float x_factor = 1.0f;
  float y_factor = 1.0f;
  int code = variable_step;
  float step_in = 0.0f;
};

void apply_header_keywords(std::string_view line, Powder_Pattern_Type& pattern) {
  std::string value;
  if (detail::keyword_value(line, "TITLE", value)) pattern.title = text::cut_to(value, title_width);
  if (detail::keyword_value(line, "Scattering variable:", value))
    pattern.scattering_variable = text::cut_to(value, kind_width);
  if (detail::keyword_value(line, "Legend_X", value)) pattern.x_legend = text::cut_to(value, legend_width);
  if (detail::keyword_value(line, "Legend_Y", value)) pattern.y_legend = text::cut_to(value, legend_width);
}

// The INTER line just read, read again through the data-line reader with
// the fields keyword, two multipliers, code and step.
bool read_inter_line(int unit, int line_number, Inter_Line& inter) {
  if (fio::backspace_unit(unit) != 0) return false;
  su::init_findfmt(line_number - 1);
  std::string line, format;
  su::findfmt(unit, line, "5ffif", format);
  if (su::findfmt_status != 0) return false;
  std::string keyword;
  if (fio::read_formatted(line, format, keyword, inter.x_factor, inter.y_factor, inter.code, inter.step_in) != 0)
    return false;
  if (!(inter.x_factor > 0.0f)) inter.x_factor = 1.0f;
  if (!(inter.y_factor > 0.0f)) inter.y_factor = 1.0f;
  return true;
}

// Lines 2 to 6 after "XYDATA". False with the error raised.
bool read_xydata_header(int unit, Powder_Pattern_Type& pattern, Inter_Line& inter) {
  std::string line;
  for (int line_number = 2; line_number <= 6; ++line_number) {
    if (detail::read_line(unit, line, line_width) != 0) {
      set_error(msg_format);
      return false;
    }
    apply_header_keywords(line, pattern);
    if (line.starts_with("INTER") && !read_inter_line(unit, line_number, inter)) {
      set_error(" Error reading");
      return false;
    }
    if (line.starts_with("TEMP")) {
      float t = 0.0f;
      const std::string_view columns = std::string_view(line).substr(4, 76);
      if (fio::read_list(columns, t) != 0) t = 0.0f;
      pattern.t_sample = pattern.t_setting = t;
    }
  }
  return true;
}

// The value k (from 1) of a data line, its values cut at blanks, tabs and
// commas.
std::string_view value_word(std::string_view line, int k) {
  std::size_t at = 0;
  for (int found = 0; (at = line.find_first_not_of(" \t,", at)) != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_of(" \t,", at), line.size());
    if (++found == k) return line.substr(at, end - at);
    at = end;
  }
  return {};
}

// A data line, perhaps a damaged one: a line of values each of which
// begins as a number does or reads as one ("10.5 107", "10.0" cut after its
// x, "10.5 1x7", "nan 107"). "2theta intensity" and "Sample 12" are text.
bool is_data_line(std::string_view line) { return Point_Line_Values(line) >= 1 && !Text_Line(line); }

// A free header after the title line, up to the first data line; the file
// is left before that line. False with the error.
bool read_free_header(int unit, Powder_Pattern_Type& pattern, int& lines_read) {
  std::string record;
  for (;;) {
    if (detail::read_line(unit, record, line_width) != 0) {
      set_error(msg_format);
      return false;
    }
    ++lines_read;
    const std::string_view line = detail::shifted_left(record);
    std::string value;
    if (detail::keyword_value(line, "TITLE", value)) {
      pattern.title = text::cut_to(value, title_width);
    } else if (detail::keyword_value(line, "Scattering variable:", value)) {
      pattern.scattering_variable = text::cut_to(value, kind_width);
    } else if (detail::keyword_value(line, "Legend_X", value)) {
      pattern.x_legend = text::cut_to(value, legend_width);
    } else if (detail::keyword_value(line, "Legend_Y", value)) {
      pattern.y_legend = text::cut_to(value, legend_width);
    } else if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      continue;
    } else if (is_data_line(line)) {
      break;
    }
  }
  --lines_read;  // the data line is read again
  if (fio::backspace_unit(unit) != 0) {
    set_error(msg_format);
    return false;
  }
  return true;
}

// A data line that does not read: the message names the line of the file
// and shows what it holds (its first 60 characters).
void data_line_error(std::string_view message, long long number, std::string_view line) {
  set_error(std::string(message) + " at line " + std::to_string(number) + ": \"" + Point_Line_Shown(line) + "\"");
}

// Values of the spline through (x, v) at the grid of the pattern's first
// npoints points, replacing v there.
template <class Value>
void spline_onto_grid(const std::vector<float>& x, const std::vector<float>& v, const Powder_Pattern_Type& pattern,
                      std::vector<Value>& out, bool magnitude) {
  const int n = static_cast<int>(x.size());
  std::vector<float> second(x.size());
  math_general::spline(x, v, n, natural_end, natural_end, second);
  for (int i = 1; i <= pattern.npoints; ++i) {
    float value = 0.0f;
    math_general::splint(x, v, second, n, detail::grid_x(pattern.x_min, pattern.step, i), value);
    at1(out, i) = magnitude ? std::fabs(value) : value;
  }
}

// Brings the n points read onto the constant step StepIn (or, when that
// would take more points than the file has lines, onto their mean step).
bool regrid(Powder_Pattern_Type& pattern, int n, int lines, float step_in) {
  const float x_first = at1(pattern.x, 1);
  const float x_last = at1(pattern.x, n);
  const float m = (x_last - x_first) / step_in + 1.05f;
  if (!(m >= 1.0f)) {
    set_error(" Error in Intensity file, INTER line: the x values must increase to be interpolated");
    return false;
  }
  if (m > static_cast<float>(lines)) {
    pattern.npoints = n;
    pattern.step = n > 1 ? (x_last - x_first) / static_cast<float>(n - 1) : 0.0f;
  } else {
    pattern.npoints = static_cast<int>(m);
    pattern.step = step_in;
  }
  const std::vector<float> x(pattern.x.begin(), pattern.x.begin() + n);
  const std::vector<float> y(pattern.y.begin(), pattern.y.begin() + n);
  const std::vector<float> variance(pattern.sigma.begin(), pattern.sigma.begin() + n);
  spline_onto_grid(x, y, pattern, pattern.y, false);
  spline_onto_grid(x, variance, pattern, pattern.sigma, true);
  detail::fill_grid_x(pattern);
  pattern.x_max = detail::grid_x(pattern.x_min, pattern.step, pattern.npoints);
  return true;
}

}  // namespace

void Parse_XYSigma_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
  pattern.scattering_variable.clear();
  Inter_Line inter;

  // The line count bounds the number of points.
  int lines = 0;
  std::string line;
  while (lines <= max_pattern_points && fio::read_record(unit, line) == 0) ++lines;
  pattern.npoints = lines;
  if (lines < 1) {
    set_error(" Error in Intensity file, Number of points negative or zero!");
    return;
  }

  if (fio::rewind_unit(unit) != 0 || detail::read_line(unit, line, line_width) != 0) {
    set_error(msg_format);
    return;
  }
  int header_lines = 1;
  if (line.starts_with("XYDATA")) {
    pattern.title = text::cut_to(line, title_width);
    if (!read_xydata_header(unit, pattern, inter)) return;
    header_lines = 6;
    // The heading goes on over comment lines and the headings of the
    // columns (Xydata_Heading_Line), the rule of every reader of these
    // files; the first point line is read again below.
    bool more = false;
    while (detail::read_line(unit, line, std::string::npos) == 0) {
      more = true;
      if (!Xydata_Heading_Line(line)) break;
      ++header_lines;
      more = false;
    }
    if (more && fio::backspace_unit(unit) != 0) {
      set_error(msg_format);
      return;
    }
  } else if (is_data_line(detail::shifted_left(line))) {
    // A file without heading: its first line is its first point, and the
    // pattern has no title.
    pattern.title.clear();
    header_lines = 0;
    if (fio::rewind_unit(unit) != 0) {
      set_error(msg_format);
      return;
    }
  } else {
    pattern.title = text::cut_to(line, title_width);
    if (!read_free_header(unit, pattern, header_lines)) return;
  }

  if (inter.code == variable_step) pattern.constant_step = false;
  if (inter.code == onto_step || inter.code == constant_step_code) pattern.constant_step = true;
  if (interpolates(inter.code) && !(inter.step_in > 0.0f)) {
    set_error(" Error in Intensity file, INTER line: interpolation code " + std::to_string(inter.code) +
              " needs a StepIn above 0");
    return;
  }

  New_Powder_Pattern(pattern, lines);
  if (Err_Patterns) return;

  // The data lines, read whole, and their layout from all of them: every
  // line holds x and y, with a deviation, and a calculated intensity, on
  // every line or on none.
  std::vector<std::string> data;
  for (std::string record; data.size() < static_cast<std::size_t>(lines) &&
                           detail::read_line(unit, record, std::string::npos) == 0;)
    data.push_back(std::move(record));
  Column_Layout layout;
  for (const std::string& record : data) layout.add(record);
  // Each value in double precision with the digits it is written with.
  std::vector<double> values(static_cast<std::size_t>(std::max(layout.values(), 2)), 0.0);

  // The deviations as every program takes them: one above zero as written,
  // one of 0 said and taken as that of a count, one below zero refused; a
  // file of x and y alone gets the deviations of counts.
  const bool deviations = values.size() > 2;
  long long zero_sigma_line = 0, zero_sigmas = 0;
  int n = 0;
  double step_total = 0.0;
  for (std::size_t l = 0; l < data.size(); ++l) {
    line = data[l];
    const long long number = header_lines + static_cast<long long>(l) + 1;
    const Point_Line_Reading r = Read_Layout_Line(line, values);
    if (r.kind == Point_Line::passed) continue;
    // A word that reads as no number ("nan", "inf") is a malformed number;
    // a number beyond the reals ("1e39") a value that is no finite number.
    if (r.kind == Point_Line::unreadable || (r.kind == Point_Line::not_finite && !Begins_As_Number(value_word(line, r.value)))) {
      data_line_error(" Error reading X,Y, Sigma Ycalc in profile DATA file", number, line);
      return;
    }
    // A point needs its x and its intensity: a line of an x alone ("12.5",
    // a last line cut short) would read its intensity as 0.
    if (r.kind == Point_Line::cut_short && r.value < 2) {
      data_line_error(" Error in Intensity file, a point needs x and y: the line is cut short", number, line);
      return;
    }
    if (r.kind == Point_Line::cut_short || r.kind == Point_Line::too_many) {
      data_line_error(" Error in Intensity file, the line does not hold the values of the file's other lines (" +
                          Point_Line_Problem(r, static_cast<int>(values.size())) + ")", number,
                      line);
      return;
    }
    if (r.kind == Point_Line::not_finite) {
      data_line_error(" Error in Intensity file, a value is not a finite number", number, line);
      return;
    }
    const double x = values[0], y = values[1];
    const double deviation = deviations ? values[2] : 0.0;
    const double calc = values.size() > 3 ? values[3] : 0.0;
    if (deviation < 0.0) {
      data_line_error(" Error in Intensity file, a standard deviation below zero", number, line);
      return;
    }
    // A value beyond the reals (1e39 reads as infinite) is no point.
    // The internal multipliers as written (1.0 of a file of no INTER line).
    const double x_factor = fio::written_value(inter.x_factor), y_factor = fio::written_value(inter.y_factor);
    const double scaled_x = Scaled_Value(x, x_factor), scaled_y = Scaled_Value(y, y_factor);
    const double scaled_deviation = Scaled_Value(deviation, y_factor);
    if (!fio::within_single_precision(scaled_x) || !fio::within_single_precision(scaled_y) ||
        !fio::within_single_precision(y_factor * calc) || !fio::within_single_precision(scaled_deviation)) {
      data_line_error(" Error in Intensity file, a value is not a finite number", number, line);
      return;
    }
    // The square of any finite deviation is a number in double precision,
    // and gives the deviation back exactly.
    const double variance = scaled_deviation * scaled_deviation;
    ++n;
    at1(pattern.x, n) = scaled_x;
    at1(pattern.y, n) = scaled_y;
    at1(pattern.calc, n) = static_cast<float>(y_factor * calc);
    if (deviations && deviation > 0.0) {
      at1(pattern.sigma, n) = variance;
    } else {
      at1(pattern.sigma, n) = Count_Variance(at1(pattern.y, n));
      if (deviations && zero_sigmas++ == 0) zero_sigma_line = number;
    }
    if (n >= 2) step_total += at1(pattern.x, n) - at1(pattern.x, n - 1);
  }
  if (n == 0) {
    set_error(msg_format);
    return;
  }
  pattern.x_min = at1(pattern.x, 1);
  pattern.x_max = at1(pattern.x, n);
  if (zero_sigmas > 0) Patterns_Note = Zero_Sigma_Note(zero_sigma_line, zero_sigmas);

  if (interpolates(inter.code)) {
    if (!regrid(pattern, n, lines, inter.step_in)) return;
  } else {
    pattern.npoints = n;
    pattern.step = n > 1 ? static_cast<float>(step_total / (n - 1)) : 0.0f;
  }
  detail::set_y_range(pattern);
}

// ---------------------------------------------------------------------------

namespace {

constexpr std::string_view inter_note = " <- internal multipliers for X, Y-Sigma, Interpol, StepIn";

// A header text of the format: a number its field cannot hold is written in
// the shortest form that reads back (the others as the format writes them).
template <class... Args>
std::string header_text(std::string_view format, const Args&... items) {
  return fio::fmt_readable(format, items...);
}

// A point: x, y and the deviation in 3F14.5 where that reads back as the
// value itself, else each in the shortest form that does (an exponent form
// for a count sum too wide for the field, every digit of a deviation below
// the field's decimals, up to seventeen significant digits), with a blank
// before it.
std::string point_text(double x, double y, double deviation) {
  int unwritten = -1;
  return fio::fmt_free_read("(3F14.5)", fio::Free_Read_Numbers::exact, unwritten, x, y, deviation);
}

// The monitor line. A counter's largest monitor, 2147483647, is held as the
// single real 2^31: it is written as the count it stands for, which reads
// back as the same real and as a count, never as 2147483648, which no
// counter gives; other monitors in the shortest form of their single real.
std::string monitor_line(const Powder_Pattern_Type& p) {
  constexpr std::string_view format = "(A,F12.2,I8)";
  constexpr std::string_view label = "! MONITOR & N POINTS ";
  constexpr double largest_count = 2147483647.0;
  if (p.monitor == static_cast<float>(largest_count)) return header_text(format, label, largest_count, p.npoints);
  return header_text(format, label, p.monitor, p.npoints);
}

// The nine header lines; false when a write fails.
bool write_xysigma_header(int unit, std::string_view filename, const Powder_Pattern_Type& p) {
  using text::trimmed;
  const std::string scattering = su::u_case(p.scattering_variable);
  std::string file_line = "FILE: " + std::string(filename);
  if (scattering.find("THET") != std::string::npos)
    file_line += header_text("(A,3F9.5)", "   Wavelengths: ", p.conversion[0], p.conversion[1], p.conversion[2]);
  else if (scattering.find("TOF") != std::string::npos)
    file_line += header_text("(A,2F9.5)", "   TOF Dtt1, Dtt2: ", p.conversion[0], p.conversion[1]);
  const int code = p.constant_step ? constant_step_code : variable_step;
  return fio::write_record(unit, "XYDATA") == 0 &&
         fio::write_record(unit, "TITLE " + std::string(trimmed(p.title))) == 0 &&
         fio::write_record(unit, "COND: " + std::string(trimmed(p.kind)) + "-" +
                                     std::string(trimmed(p.scattering_variable)) + "-" +
                                     std::string(trimmed(p.instrument))) == 0 &&
         fio::write_record(unit, file_line) == 0 &&
         fio::write_record(unit, header_text("(A,2F10.3)", "TEMP", p.t_sample, p.t_setting)) == 0 &&
         fio::write_formatted(unit, "(A,2F8.4,I3,F8.5,A)", "INTER ", 1.0f, 1.0f, code, 0.0f, inter_note) == 0 &&
         fio::write_record(unit, monitor_line(p)) == 0 &&
         fio::write_record(unit, "! Scatt. Var., Profile Intensity, Standard Deviation ") == 0 &&
         fio::write_formatted(unit, "(A,A10,A)", "!     ", text::pad_to(p.scattering_variable, kind_width),
                              "        Y          Sigma ") == 0;
}

}  // namespace

void Save_Pattern_XYSigma(std::string_view filename, const Powder_Pattern_Type& pattern,
                          const std::vector<bool>& excluded) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const std::string name(text::trimmed(filename));
  const auto held = static_cast<std::size_t>(std::max(pattern.npoints, 0));
  if (pattern.x.size() < held || pattern.y.size() < held || pattern.sigma.size() < held) {
    set_error(" Error writing the file: " + name + ", the pattern holds fewer points than npoints");
    return;
  }
  const auto kept = [&excluded](std::size_t k) { return k >= excluded.size() || !excluded[k]; };
  // A point that is no number (a variance below zero among them) would be
  // written as a text no reader takes: nothing is written.
  for (int i = 1; i <= pattern.npoints; ++i) {
    const std::size_t k = zero_based(i);
    if (kept(k) && !(fio::within_single_precision(pattern.x[k]) && fio::within_single_precision(pattern.y[k]) &&
                     fio::within_single_precision(std::sqrt(pattern.sigma[k])))) {
      detail::set_not_finite_error(name, i);
      return;
    }
  }
  const int unit = detail::open_for_writing(name);
  if (unit < 0) return;
  bool written = write_xysigma_header(unit, name, pattern);
  for (int i = 1; written && i <= pattern.npoints; ++i) {
    const std::size_t k = zero_based(i);
    if (kept(k)) written = fio::write_record(unit, point_text(pattern.x[k], pattern.y[k], std::sqrt(pattern.sigma[k]))) == 0;
  }
  if (fio::close_unit(unit) != 0) written = false;
  if (!written) set_error(" Error writing the file: " + name);
}

}  // namespace tlvr::powder_patterns
