// X-ray scans written as text by the diffractometer software: CSV files
// (keyword lines, then "x,y" points), UDF files (keyword lines ending in
// ",/", then intensities in fixed columns on a constant step) and XRDML
// files, read line by line for a fixed sequence of tags (JCP files have a
// unit of their own).
#include <algorithm>  // min, max
#include <array>
#include <charconv>  // to_chars: the shortest text of an x in a message
#include <cmath>      // fabs
#include <optional>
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

// CSV lines are read whole: a long line keeps every value it holds.
constexpr std::size_t csv_line_width = std::string::npos;
constexpr std::size_t udf_line_width = 132;
constexpr std::string_view msg_csv_end = " Error reading a profile CSV-DATA file: end of file";
constexpr std::string_view msg_csv_points = " Error in (Csv)Intensity file, Number of points negative or zero!";
constexpr std::string_view msg_udf_end = " Error reading a profile UDF-DATA file: end of file";
constexpr std::string_view msg_xrdml_end = " Error reading a profile XRDML-DATA file: end of file";

// What every reader of the family sets on entry.
void start_reading(Powder_Pattern_Type& pattern) {
  Init_Err_Patterns();
  pattern.t_sample = pattern.t_setting = pattern.spare = pattern.monitor = 0.0f;
}

// The text from column `column` (from 1) on, or "" when the line is shorter.
std::string_view from_column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view{};
}

// One number read in free format from the text; nothing when it does not read.
std::optional<float> number_of(std::string_view text) {
  if (text::trimmed_length(text) == 0) return std::nullopt;
  float value = 0.0f;
  if (fio::read_list(text, value) != 0) return std::nullopt;
  return value;
}

// A wavelength or ratio slot: the value read, or 0 when it does not read.
void set_slot(Powder_Pattern_Type& pattern, int slot, std::string_view text) {
  at1(pattern.conversion, slot) = number_of(text).value_or(0.0f);
}

// The first word of a line, cut at a blank, tab or comma.
std::string_view first_word(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t,", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The variances of counts (Count_Variance) and the intensity range of the
// points 1..npoints.
void count_variances(Powder_Pattern_Type& pattern) {
  for (int i = 1; i <= pattern.npoints; ++i) at1(pattern.sigma, i) = Count_Variance(at1(pattern.y, i));
  detail::set_y_range(pattern);
}

// The value of a UDF keyword line: from the column on, without the last two
// characters of the line's text (the ",/" that ends it).
std::string_view udf_value(std::string_view line, std::size_t column) {
  const std::size_t end = text::trimmed_length(line);
  if (end < column + 1) return {};
  return line.substr(column - 1, end - 2 - (column - 1));
}

// The text between the opening tag and its closing tag on the line; nothing
// when the line lacks either.
std::optional<std::string_view> tagged_text(std::string_view line, std::string_view open, std::string_view close) {
  const std::size_t start = line.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + open.size();
  const std::size_t end = line.find(close, from);
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(from, end - from);
}

}  // namespace

void Parse_Csv_Scan_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  start_reading(pattern);
  pattern.constant_step = false;
  std::string line;
  bool range_given = false;
  for (;;) {
    if (detail::read_line(unit, line, csv_line_width) != 0) {
      set_error(msg_csv_end);
      return;
    }
    const std::string_view l = line;
    if (l.starts_with("Title 1")) {
      pattern.title = text::cut_to(from_column(l, 8), title_width);
    } else if (l.starts_with("K-Alpha1 wavelength")) {
      set_slot(pattern, 1, from_column(l, 21));
    } else if (l.starts_with("K-Alpha2 wavelength")) {
      set_slot(pattern, 2, from_column(l, 21));
    } else if (l.starts_with("Ratio K-Alpha2/K-Alpha1")) {
      set_slot(pattern, 3, from_column(l, 25));
    } else if (l.starts_with("Data angle range")) {
      float low = 0.0f, high = 0.0f;
      const std::string_view value = from_column(l, 18);
      if (text::trimmed_length(value) == 0 || fio::read_list(value, low, high) != 0) {
        set_error(" Error reading a profile CSV-DATA file: unreadable Data angle range: " +
                  std::string(text::trimmed(l)));
        return;
      }
      pattern.x_min = low;
      pattern.x_max = high;
      range_given = true;
    } else if (l.starts_with("Scan step size")) {
      if (const std::optional<float> v = number_of(from_column(l, 16))) pattern.step = *v;
    } else if (l.starts_with("No. of points")) {
      int n = 0;
      const std::string_view value = from_column(l, 15);
      if (text::trimmed_length(value) != 0 && fio::read_list(value, n) == 0) pattern.npoints = n;
    } else if (l.starts_with("[Scan points]")) {
      break;
    }
  }
  // The column headings.
  if (detail::read_line(unit, line, csv_line_width) != 0) {
    set_error(msg_csv_end);
    return;
  }
  if (pattern.npoints <= 0) {
    set_error(msg_csv_points);
    return;
  }
  New_Powder_Pattern(pattern);
  if (Err_Patterns) return;
  // The points the header announces, by the rule of every file of one point
  // a line: a damaged line is refused at its line, and so is a file that
  // ends before the last point.
  const int announced = pattern.npoints;
  int n = 0;
  std::array<double, 2> point{};  // as written, in double precision
  Scan_Point_Order order;
  while (n < announced) {
    if (detail::read_line(unit, line, csv_line_width) != 0) {
      set_error(" Error reading a profile CSV-DATA file: the file ends after point " + std::to_string(n) +
                ", its header declares " + std::to_string(announced) + " points");
      return;
    }
    // Two values a line: a third column is no part of a point.
    const Point_Line_Reading r = Read_Layout_Line(line, point);
    if (r.kind == Point_Line::passed) continue;
    const auto refuse_point = [&](const std::string& why) {
      set_error(" Error reading a profile CSV-DATA file: point " + std::to_string(n + 1) + ", line " +
                std::to_string(fio::record_number(unit)) + ": \"" + Point_Line_Shown(line) + "\" (" + why + ")");
    };
    if (r.kind != Point_Line::point) return refuse_point(Point_Line_Problem(r, 2));
    if (!order.add(static_cast<float>(point[0]))) return refuse_point(order.problem());
    ++n;
    at1(pattern.x, n) = point[0];
    at1(pattern.y, n) = point[1];
  }
  // Nor more: a point after those announced would be lost.
  while (detail::read_line(unit, line, csv_line_width) == 0) {
    if (Read_Point_Line(line, point).kind == Point_Line::passed || !Begins_As_Number(first_word(line))) continue;
    set_error(" Error reading a profile CSV-DATA file: line " + std::to_string(fio::record_number(unit)) +
              " holds a point beyond the " + std::to_string(announced) + " its header declares: \"" +
              Point_Line_Shown(line) + "\"");
    return;
  }
  pattern.npoints = n;
  // A header that gives the range under another key ("Scan range" of some
  // versions of the software) or none: the range is that of the points.
  if (!range_given && n > 0) {
    pattern.x_min = pattern.x_max = at1(pattern.x, 1);
    for (int i = 2; i <= n; ++i) {
      pattern.x_min = std::min(pattern.x_min, static_cast<float>(at1(pattern.x, i)));
      pattern.x_max = std::max(pattern.x_max, static_cast<float>(at1(pattern.x, i)));
    }
  }
  count_variances(pattern);
}

void Parse_Udf_Scan_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  start_reading(pattern);
  pattern.constant_step = true;
  std::string line;
  bool first = true;
  for (;;) {
    if (detail::read_line(unit, line, udf_line_width) != 0) {
      set_error(msg_udf_end);
      return;
    }
    const std::string_view l = line;
    if (first) pattern.title = text::cut_to(l, title_width);
    first = false;
    if (l.starts_with("LabdaAlpha1,")) {
      set_slot(pattern, 1, udf_value(l, 23));
    } else if (l.starts_with("LabdaAlpha2,")) {
      set_slot(pattern, 2, udf_value(l, 23));
    } else if (l.starts_with("RatioAlpha21,")) {
      set_slot(pattern, 3, udf_value(l, 14));
    } else if (l.starts_with("DataAngleRange,")) {
      const std::string_view value = udf_value(l, 16);
      const std::size_t comma = value.find(',');
      const std::optional<float> low = number_of(value.substr(0, comma));
      const std::optional<float> high =
          comma == std::string_view::npos ? std::nullopt : number_of(value.substr(comma + 1));
      if (!low || !high) {
        set_error(" Error reading a profile UDF-DATA file: unreadable DataAngleRange: " +
                  std::string(text::trimmed(l)));
        return;
      }
      pattern.x_min = *low;
      pattern.x_max = *high;
    } else if (l.starts_with("ScanStepSize,")) {
      const std::optional<float> step = number_of(udf_value(l, 14));
      if (!step) {
        set_error(" Error reading a profile UDF-DATA file: unreadable ScanStepSize: " +
                  std::string(text::trimmed(l)));
        return;
      }
      pattern.step = *step;
      pattern.npoints = detail::truncated_count((pattern.x_max - pattern.x_min) / pattern.step + 1.2f);
      if (pattern.npoints <= 0) {
        set_error(msg_udf_end);
        return;
      }
    } else if (l.starts_with("RawScan")) {
      break;
    }
  }
  if (pattern.npoints <= 0) {
    set_error(msg_udf_end);
    return;
  }
  New_Powder_Pattern(pattern);
  if (Err_Patterns) return;
  // Eight intensities of eight columns each, one separator column between.
  constexpr int per_line = 8;
  const int n = pattern.npoints;
  for (int i = 0; i < n; i += per_line) {
    if (detail::read_line(unit, line, udf_line_width) != 0) {
      set_error(msg_udf_end);
      return;
    }
    for (int k = 0; k < per_line && i + k < n; ++k) {
      const std::optional<float> y = detail::fixed_field(line, static_cast<std::size_t>(9 * k + 1), 8, "(F8.0)");
      if (!y) {
        set_error(msg_udf_end);
        return;
      }
      at1(pattern.y, i + k + 1) = *y;
    }
  }
  detail::fill_grid_x(pattern);
  count_variances(pattern);
}

bool Scan_Point_Order::add(float x) {
  ++points_;
  previous_ = last_;
  last_ = x;
  if (points_ == 1) return true;
  if (points_ == 2) ascending_ = x > previous_;
  return ascending_ ? x > previous_ : x < previous_;
}

std::string Scan_Point_Order::problem() const {
  const auto text = [](float v) {
    std::array<char, 32> t{};
    return std::string(t.data(), std::to_chars(t.data(), t.data() + t.size(), v).ptr);
  };
  if (last_ == previous_) return "its x " + text(last_) + " is the x of the point before it";
  return "its x " + text(last_) + " does not follow " + text(previous_) + " in the " +
         (ascending_ ? "ascending" : "descending") + " order of the points before it";
}

std::optional<Xrdml_Counts_Element> Xrdml_Counts_On(std::string_view line) {
  std::optional<Xrdml_Counts_Element> first;
  std::size_t at = std::string_view::npos;
  for (const Xrdml_Counts_Element& element : Xrdml_Counts_Elements) {
    const std::size_t here = line.find(element.open);
    if (here < at) at = here, first = element;
  }
  return first;
}

void Parse_Xrdml_Scan_File(int unit, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  start_reading(pattern);
  std::string line;
  // Lines are read whole, however long the intensities line is.
  const auto next_line = [&] { return detail::read_line(unit, line, std::string::npos) == 0; };
  const auto fail = [] { set_error(msg_xrdml_end); };

  // The wavelength block: four tags on four consecutive lines; a line that
  // breaks the sequence starts the search for K-alpha1 again on the next.
  struct Tag {
    std::string_view open, close;
    int slot;
  };
  static constexpr Tag wavelength_tags[] = {
      {R"(<kAlpha1 unit="Angstrom">)", "</kAlpha1>", 1},
      {R"(<kAlpha2 unit="Angstrom">)", "</kAlpha2>", 2},
      {R"(<kBeta unit="Angstrom">)", "</kBeta>", 4},
      {"<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>", 3},
  };
  std::size_t step = 0;
  while (step < std::size(wavelength_tags)) {
    if (!next_line()) return fail();
    const Tag& tag = wavelength_tags[step];
    const std::optional<std::string_view> text = tagged_text(line, tag.open, tag.close);
    if (!text) {
      step = 0;
      continue;
    }
    const std::optional<float> v = number_of(*text);
    if (!v) return fail();
    at1(pattern.conversion, tag.slot) = *v;
    ++step;
  }

  do {
    if (!next_line()) return fail();
  } while (line.find(R"(<positions axis="2Theta" unit="deg">)") == std::string::npos);
  const auto value_after = [&](std::string_view open, std::string_view close, float& field) {
    std::optional<std::string_view> text;
    do {
      if (!next_line()) return false;
      text = tagged_text(line, open, close);
    } while (!text);
    const std::optional<float> v = number_of(*text);
    if (v) field = *v;
    return v.has_value();
  };
  if (!value_after("<startPosition>", "</startPosition>", pattern.x_min)) return fail();
  if (!value_after("<endPosition>", "</endPosition>", pattern.x_max)) return fail();

  std::optional<std::string_view> counts;
  do {
    if (!next_line()) return fail();
    if (const std::optional<Xrdml_Counts_Element> element = Xrdml_Counts_On(line))
      counts = tagged_text(line, element->open, element->close);
  } while (!counts);
  const std::vector<std::string_view> words = detail::blank_words(*counts);
  const int n = detail::truncated_count(static_cast<double>(words.size()));
  if (n < 2) {
    // One intensity gives no step.
    set_error(" Error reading a profile XRDML-DATA file: fewer than two intensities");
    return;
  }
  pattern.npoints = n;
  New_Powder_Pattern(pattern);
  if (Err_Patterns) return;
  pattern.step = (pattern.x_max - pattern.x_min) / static_cast<float>(n - 1);
  for (int i = 1; i <= n; ++i) {
    const std::optional<float> y = number_of(words[static_cast<std::size_t>(i - 1)]);
    if (!y) return fail();
    at1(pattern.y, i) = *y;
  }
  detail::fill_grid_x(pattern);
  count_variances(pattern);
}

}  // namespace tlvr::powder_patterns
