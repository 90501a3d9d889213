// The X, Y, sigma data file (Ins 10): a heading of five lines after
// "XYDATA" (an INTER line with multipliers and a re-gridding request, a TEMP
// line) or six comment lines, then x, intensity and optionally a standard
// deviation on every line. The x values need not be equally spaced; the
// INTER line may ask for the pattern on a constant step, interpolated by a
// natural cubic spline.
#include <algorithm>  // max
#include <climits>  // INT_MAX
#include <cmath>      // abs, isfinite
#include <optional>
#include <string>
#include <utility>  // move
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_powder_patterns.h"  // the layout rule of column files
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

using detail::write_listing;

constexpr int heading_lines = 5;
constexpr int comment_lines = 6;
constexpr float tiny = 1.0e-5f;
constexpr float natural_end = 0.99e33f;

// Lines with "!" or "#" in column 1, and blank lines, are no data.
bool is_comment_or_blank(std::string_view line) {
  return text::trimmed_length(line) == 0 || line[0] == '!' || line[0] == '#';
}

// Checks line `number` of the file by the field mask and reads its fields by
// the format the check builds; a line that fails the check stops with its
// location (`location` makes it, asked only then).
template <class Location, class... T>
void read_checked(const Location& location, long long number, std::string line, std::string_view mask,
                  std::string_view what, T&... targets) {
  std::string format;
  su::findfmt_line_number = static_cast<int>(number) - 1;
  su::findfmt(0, line, mask, format, 0);
  if (su::findfmt_status != 0) detail::Stop_On_Profile_Data(location() + ", " + std::string(what));
  int status = 0;
  {
    const fio::Runtime_Error_Kept kept;
    status = fio::read_formatted(line, format, targets...);
  }
  if (status > 0) detail::Stop_On_Profile_Data(location() + ", " + std::string(what) + ": a field does not read");
}

// A line of zeros, which the reader passes over whatever its values.
bool zero_line(std::string_view line) {
  const std::vector<std::string_view> words = detail::Blank_Separated_Words(line);
  if (words.empty()) return false;
  for (std::string_view word : words) {
    float v = 1.0f;
    const fio::Runtime_Error_Kept kept;
    if (fio::read_list(word, v) != 0 || v != 0.0f) return false;
  }
  return true;
}

// A data line of the file with its number; `zero` when it is a line of
// zeros, which holds no point; `plain` what one scan made of a line written
// plainly (none for another line).
struct Numbered_Line {
  std::string text;
  long long number = 0;
  bool zero = false;
  std::optional<detail::Plain_Data_Line> plain = std::nullopt;
};

// The first data line after the heading lines of "XYDATA", by the rule of
// every reader of these files: the first line that is neither passed nor a
// line of words ("2theta counts sigma"), a point line perhaps damaged
// ("20.0000" cut after its x, "20.000x0 144.0", "20.0000 144.0 abc", "abc
// 144.0 12.00"), which the data loop reads whole or refuses at its line.
bool starts_the_data(std::string_view line) { return !powder_patterns::Xydata_Heading_Line(line); }

// A heading line of a file without "XYDATA" that reads as a point: its
// first two items read as numbers.
bool is_first_data_line(std::string_view line) {
  const std::string_view t = text::stripped(line);
  if (t.empty() || t[0] == '!' || t[0] == '#') return false;
  float a = 0.0f, b = 0.0f;
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(t, a, b) == 0;
}

struct Inter_Request {
  float fac_x = 1.0f, fac_y = 1.0f;
  int code = 0;
  float step = 0.0f;
  std::string location;  // of the INTER line
};

// The natural cubic spline through (x(1..m), v(1..m)) at the grid points,
// each value at least 1.0.
std::vector<float> regrid(const std::vector<float>& x, const std::vector<float>& v, float thmin, float step,
                          int npts) {
  const int m = static_cast<int>(x.size());
  std::vector<float> second(x.size(), 0.0f);
  math_general::spline(x, v, m, natural_end, natural_end, second);
  std::vector<float> out(static_cast<std::size_t>(npts), 0.0f);
  for (int i = 1; i <= npts; ++i) {
    float value = 0.0f;
    math_general::splint(x, v, second, m, detail::Constant_Step_X(thmin, step, i), value);
    at1(out, i) = std::max(1.0f, value);
  }
  return out;
}

// A file without the XYDATA heading gives its first six lines to the heading
// whatever they hold: the screen says so, with the first point read, and
// warns when heading lines read as points of the pattern, which are then
// not in it.
void say_heading_without_xydata(const std::string& file, int numbers_in_heading, long long first_point_line,
                                const detail::Gathered_Points& points) {
  Write_Screen_Line(" => X,Y,sigma data file " + file + " without an XYDATA heading: its first " +
                    std::to_string(comment_lines) + " lines are taken as the heading");
  Write_Screen_Line(" => First point read: x = " + fio::detail::shortest_text(points.x.front()) +
                    ", y = " + fio::detail::shortest_text(points.y.front()) + " at line " +
                    std::to_string(first_point_line));
  if (numbers_in_heading == 0) return;
  Write_Screen_Line(" => Warning: " + std::to_string(numbers_in_heading) + " of the " + std::to_string(comment_lines) +
                    " heading lines read as numbers: they are not points of the pattern (put " +
                    std::to_string(comment_lines) + " heading lines above the data to keep every point)");
}

}  // namespace

void Read_XY_Sigma_Data(int n) {
  detail::Data_File_Lines in;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  Inter_Request inter;
  float tsamp = m.Tsamp;
  bool temp_line = false;
  Numbered_Line pending;  // the first data line, found while reading the heading

  const std::string first = in.next("the first line");
  const bool xydata = first.compare(0, 6, "XYDATA") == 0;
  int numbers_in_heading = 0;  // heading lines without XYDATA that read as a point
  if (!xydata) {
    write_listing("(a)", " -> No recognizable heading in input data file X,Y,sigma");
    write_listing("(a)", "    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
    write_listing("(a,a)", " -> COMMENT: ", first);
    if (is_first_data_line(first)) ++numbers_in_heading;
    for (int i = 2; i <= comment_lines; ++i) {
      const std::string line = in.next("a comment line of the heading");
      detail::Sample_Temperature_From_Heading(line, tsamp);
      write_listing("(a,a)", " -> COMMENT: ", line);
      if (is_first_data_line(line)) ++numbers_in_heading;
    }
  } else {
    write_listing("(a,/)", " => Heading of input data file X,Y,sigma");
    for (int i = 1; i <= heading_lines; ++i) {
      const std::string line = in.next("a heading line");
      write_listing("(a,a)", " -> ", line);
      if (line.compare(0, 5, "INTER") == 0) {
        std::string keyword;
        read_checked([&in] { return in.location(); }, Data_Reader_State.Line_Count, line, "5ffif", "the INTER line",
                     keyword, inter.fac_x, inter.fac_y, inter.code, inter.step);
        inter.location = in.location() + ", the INTER line";
        if (inter.fac_x <= 0.0f) inter.fac_x = 1.0f;
        if (inter.fac_y <= 0.0f) inter.fac_y = 1.0f;
        write_listing("(a,f12.4)", " -> Input X-values multiplied internally by ", inter.fac_x);
        write_listing("(a,f12.4)", " -> Input Y & Sigma-values multiplied internally by ", inter.fac_y);
      } else if (line.compare(0, 4, "TEMP") == 0) {
        const std::string value = line.size() > 4 ? line.substr(4, 76) : std::string();
        const fio::Runtime_Error_Kept kept;
        if (fio::read_list(value, tsamp) != 0) in.fail("the TEMP line", "the temperature does not read");
        temp_line = true;
      }
    }
    for (;;) {
      std::string line;
      if (!in.next_or_end(line, "the first data line"))
        detail::Stop_On_Profile_Data("data file " + in.file() + ": the file ends before its first data line");
      if (starts_the_data(line)) {
        pending = {line, Data_Reader_State.Line_Count};
        break;
      }
    }
  }

  // Codes other than 0, 1 and 2 mean nothing; re-gridding needs a step.
  if (inter.code < 0 || inter.code > 2)
    detail::Stop_On_Profile_Data(inter.location + ": the interpolation code " + std::to_string(inter.code) +
                                 " is none of 0, 1 and 2");
  if (inter.code != 0 && !(inter.step > 0.0f))
    detail::Stop_On_Profile_Data(inter.location + ": the interpolation step is not positive");
  if (inter.code == 1) write_listing("(a,f9.5)", " -> Internal interpolation for constant STEP =", inter.step);
  if (inter.code == 2) write_listing("(a,f9.5)", " -> XY-DATA are supplied with constant STEP =", inter.step);

  const float tof_min = at1(Resolution_Table.Tof_min, n);
  const float tof_max = at1(Resolution_Table.Tof_max, n);
  // The data lines, read whole, and their layout from all of them: x and y,
  // with a standard deviation on every line or on none (the library's rule
  // of column files): a line cut short, or one without the deviation the
  // others give, is refused at its line, never read with a 0 in its place.
  std::vector<Numbered_Line> data;
  if (!pending.text.empty()) data.push_back(std::move(pending));
  for (std::string line; in.next_or_end(line, "a data line");)
    if (!is_comment_or_blank(line)) data.push_back({std::move(line), Data_Reader_State.Line_Count});
  powder_patterns::Column_Layout layout;
  for (Numbered_Line& l : data) {
    l.plain = detail::Read_Plain_Data_Line(l.text);
    l.zero = l.plain ? l.plain->zero : zero_line(l.text);
    if (l.zero) continue;
    if (l.plain)
      layout.add_values(l.plain->values, true);
    else
      layout.add(l.text);
  }
  std::vector<float> layout_values(static_cast<std::size_t>(std::max(layout.values(), 2)), 0.0f);

  detail::Gathered_Points points;
  points.x.reserve(data.size());
  points.y.reserve(data.size());
  points.var.reserve(data.size());
  long long first_point_line = 0;
  double cnorm = 0.0, variance_sum = 0.0, step_sum = 0.0;
  for (Numbered_Line& l : data) {
    if (l.zero) continue;
    const auto location = [&in, &l] { return "data file " + in.file() + ", line " + std::to_string(l.number); };
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (l.plain && l.plain->values == static_cast<int>(layout_values.size())) {
      // A plain line of the layout: its fields are its numbers, as the
      // field check finds them (a deviation it does not hold reads 0).
      su::findfmt_status = 0;
      su::findfmt_line_number = static_cast<int>(l.number);
      su::findfmt_fields_found = std::min(l.plain->values, 3);
      x = l.plain->first[0];
      y = l.plain->first[1];
      if (l.plain->values >= 3) s = l.plain->first[2];
    } else {
      // The layout check stops, with its words, only for a line it refuses.
      const powder_patterns::Point_Line kind = powder_patterns::Read_Layout_Line(l.text, layout_values).kind;
      if (kind == powder_patterns::Point_Line::cut_short || kind == powder_patterns::Point_Line::too_many)
        detail::Read_Layout_Line_Or_Stop(location(), "the file's other lines", l.text, layout_values);
      read_checked(location, l.number, std::move(l.text), "fff", "a data line", x, y, s);
    }
    // A deviation below zero is no deviation (one of 0 is taken as none:
    // the point weighs 1, or every point by its count when no line gives
    // one).
    if (s < 0.0f)
      detail::Stop_On_Profile_Data(location() + ": the standard deviation " + fio::detail::shortest_text(s) +
                                   " is negative");
    if ((tof_min > 1.0f && x < tof_min) || (tof_max > 1.0f && x > tof_max)) continue;
    if (std::abs(x) < tiny && y < tiny && s < tiny) continue;
    float v = (inter.fac_y * s) * (inter.fac_y * s);
    variance_sum += v;
    if (v < tiny) v = 1.0f;
    float yy = inter.fac_y * y;
    if (yy < tiny) {
      yy = tiny;
      v = 1.0f;
    }
    cnorm += v / std::max(yy, 0.001f);
    const float xx = inter.fac_x * x;
    if (!std::isfinite(xx) || !std::isfinite(y) || !std::isfinite(s))
      detail::Stop_On_Profile_Data(location() + ": a value is not a finite number");
    if (inter.code == 0 && !points.x.empty() && !(xx > points.x.back()))
      detail::Stop_On_Profile_Data(location() + (xx == points.x.back() ? ": the step is 0 (x as on the line before)"
                                                                       : ": x decreases (below the line before)"));
    if (!points.x.empty()) step_sum += xx - points.x.back();
    if (points.x.empty()) first_point_line = l.number;
    points.x.push_back(xx);
    points.y.push_back(yy);
    points.var.push_back(v);
  }
  const int read = static_cast<int>(points.y.size());
  if (read < 2)
    detail::Stop_On_Profile_Data("data file " + in.file() + ": " + std::to_string(read) +
                                 (read == 1 ? " point" : " points") + " read, a pattern needs two at least");
  if (!xydata) say_heading_without_xydata(in.file(), numbers_in_heading, first_point_line, points);

  if (variance_sum < tiny) {
    points.var = points.y;
    cnorm = 1.0;
  } else {
    cnorm /= read;
  }
  const float thmin = points.x.front();
  float step = 0.0f, thmax = points.x.back();
  if (inter.code == 0) {
    step = static_cast<float>(step_sum / (read - 1));
  } else {
    for (int i = 2; i <= read; ++i)
      if (!(at1(points.x, i) > at1(points.x, i - 1)))
        detail::Stop_On_Profile_Data("data file " + in.file() + ": the x values do not increase at data point " +
                                     std::to_string(i) + ", so they cannot be interpolated");
    step = inter.step;
    const double count = (static_cast<double>(points.x.back()) - points.x.front()) / step + 1.05;
    const int npts = std::isfinite(count) && count < 2.0e9 ? static_cast<int>(count) : INT_MAX;
    Check_Point_Limit(npts);
    detail::Gathered_Points grid;
    grid.y = regrid(points.x, points.y, thmin, step, npts);
    grid.var = regrid(points.x, points.var, thmin, step, npts);
    grid.x.resize(static_cast<std::size_t>(npts));
    for (int i = 1; i <= npts; ++i) at1(grid.x, i) = detail::Constant_Step_X(thmin, step, i);
    points = std::move(grid);
    thmax = thmin + static_cast<float>(npts - 1) * step;
  }

  m.Constant_Step = inter.code == 0 ? 0 : 1;
  m.Cnorm = static_cast<float>(cnorm);
  m.Tsamp = tsamp;
  detail::Store_Points(n, thmin, step, thmax, points);
  if (temp_line) {
    Data_Reader_State.Bank_Number = 1;
    m.Numor = 1;
    Write_Datt_Record(n);
  }
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
