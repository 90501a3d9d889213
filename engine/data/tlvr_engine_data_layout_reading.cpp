// What the readers of the data layouts share: counted records of the data
// file, the stop of a damaged file with its location, the point count of a
// range, the sample temperature of a heading and the storing of the points.
#include <algorithm>  // min, replace
#include <climits>    // INT_MAX
#include <cmath>      // isfinite
#include <limits>
#include <map>
#include <string>
#include <utility>  // pair

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"  // the layout rule of column files
#include "tlvr_string_utilities.h"

namespace tlvr::engine::detail {

namespace fio = tlvr::fortran_io;

void Stop_On_Data_File(std::string_view box_text, std::string_view location) {
  if (!location.empty()) {
    const std::string line = " => " + std::string(location);
    Write_Screen_Line(line);
    write_listing("(a)", line);
  }
  Stop_Warning_Box(box_text, 1);
  Stop_Program(box_text);
}

Data_File_Lines::Data_File_Lines() : file_(fio::file_of_unit(data_unit)) {}

std::string Data_File_Lines::next(std::string_view what) {
  std::string line;
  if (!next_or_end(line, what))
    Stop_On_Data_File(" Error on Intensity file, check your instr parameter! ",
                      "data file " + file_ + ", " + std::string(what) + ": the file ends " +
                          (Data_Reader_State.Line_Count == 0 ? std::string("before it")
                                                             : "after line " + std::to_string(Data_Reader_State.Line_Count)));
  return line;
}

bool Data_File_Lines::next_or_end(std::string& line, std::string_view what, bool whole) {
  int status = 0;
  {
    const fio::Runtime_Error_Kept kept;
    status = fio::read_record(data_unit, line);
  }
  if (status < 0) return false;
  ++Data_Reader_State.Line_Count;
  if (status > 0) fail(what, "the line cannot be read");
  // Cut to its width and its trailing blanks, in place.
  if (!whole) line.resize(text::trimmed_length(std::string_view(line).substr(0, data_line_width)));
  return true;
}

std::string Data_File_Lines::next_points(std::string_view what) {
  std::string line = next(what);
  if (line.find_first_not_of(" \t") == std::string::npos)
    fail(what, "the line is blank, where the values of its points stand");
  return line;
}

bool Data_File_Lines::only_blank_records_follow() {
  int read = 0;
  bool blank = true;
  std::string line;
  for (;;) {
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_record(data_unit, line);
    }
    if (status != 0) break;
    ++read;
    if (line.find_first_not_of(" \t") != std::string::npos) {
      blank = false;
      break;
    }
  }
  const fio::Runtime_Error_Kept kept;
  for (int k = 0; k < read; ++k) fio::backspace_unit(data_unit);
  return blank;
}

void Data_File_Lines::step_back() {
  const fio::Runtime_Error_Kept kept;
  if (fio::backspace_unit(data_unit) == 0 && Data_Reader_State.Line_Count > 0) --Data_Reader_State.Line_Count;
}

void Read_Layout_Line_Or_Stop(std::string_view location, std::string_view others, const std::string& line,
                              std::vector<float>& values) {
  const powder_patterns::Point_Line_Reading r = powder_patterns::Read_Layout_Line(line, values);
  if (r.kind != powder_patterns::Point_Line::cut_short && r.kind != powder_patterns::Point_Line::too_many) return;
  Stop_On_Profile_Data(std::string(location) + ": the line does not hold the values of " + std::string(others) + " (" +
                       powder_patterns::Point_Line_Problem(r, static_cast<int>(values.size())) + ")");
}

void Stop_On_Profile_Data(std::string_view location) {
  Stop_On_Profile_Data(" Error reading a profile DATA file:", location);
}

void Stop_On_Profile_Data(std::string_view first_line, std::string_view location) {
  Write_Screen_Line(first_line);
  const auto& stored = string_utilities::findfmt_messages;
  if (string_utilities::findfmt_status != 0 && string_utilities::findfmt_status != -1)
    for (int i = 0; i < stored.count && i < static_cast<int>(stored.lines.size()); ++i)
      Write_Screen_Line(stored.lines[static_cast<std::size_t>(i)]);
  if (!location.empty()) {
    const std::string line = " => " + std::string(location);
    Write_Screen_Line(line);
    write_listing("(a)", line);
  }
  Stop_Warning_Box(" Program interrupted", 1);
  Stop_Program(" Program interrupted");
}

std::vector<std::string_view> Blank_Separated_Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t first = text.find_first_not_of(' ', at);
    if (first == std::string_view::npos) break;
    const std::size_t last = std::min(text.find(' ', first), text.size());
    words.push_back(text.substr(first, last - first));
    at = last;
  }
  return words;
}

std::optional<Plain_Data_Line> Read_Plain_Data_Line(std::string_view line) {
  constexpr int most_digits = 18;  // far from the float's range at either end
  Plain_Data_Line plain;
  plain.zero = true;
  std::size_t at = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (at < n && line[at] == ' ') ++at;
    if (at == n) break;
    if (line[at] == '+' || line[at] == '-') ++at;
    int digits = 0;
    bool point = false;
    for (; at < n && line[at] != ' '; ++at) {
      const char c = line[at];
      if (c >= '0' && c <= '9') {
        if (++digits > most_digits) return std::nullopt;
        if (c != '0') plain.zero = false;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        return std::nullopt;
      }
    }
    if (digits == 0) return std::nullopt;
    ++plain.values;
  }
  if (plain.values == 0) return std::nullopt;
  const auto read = static_cast<std::size_t>(std::min(plain.values, 3));
  const fio::Runtime_Error_Kept kept;
  if (fio::read_list(line, std::span<float>(plain.first.data(), read)) != 0) return std::nullopt;
  return plain;
}

namespace {

std::string number_text(float x) { return std::string(text::stripped(fio::list_record(x))); }

// The values a record of list-directed values holds (an r*value counts r),
// or why they cannot be counted: a null value (two commas with only blanks
// between, a comma first, r*) or a slash, which would leave the values after
// it unread, each a point lost.
struct Record_Values {
  std::size_t count = 0;
  std::string problem;
};
Record_Values values_of_record(std::string_view line) {
  Record_Values r;
  bool after_comma = true;  // a comma before the first value gives a null one
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == ' ' || c == '\t') {
      ++at;
      continue;
    }
    if (c == ',') {
      if (after_comma) {
        r.problem = "an empty value between two commas";
        return r;
      }
      after_comma = true;
      ++at;
      continue;
    }
    const std::size_t end = std::min(line.find_first_of(" \t,", at), line.size());
    const std::string_view word = line.substr(at, end - at);
    if (word.find('/') != std::string_view::npos) {
      r.problem = "a slash, which ends the values there";
      return r;
    }
    std::size_t repeat = 1;
    if (const std::size_t star = word.find('*'); star != std::string_view::npos) {
      int n = 0;
      const fio::Runtime_Error_Kept kept;
      if (star + 1 == word.size()) {
        r.problem = "a repeat count without its value (" + std::string(word) + ")";
        return r;
      }
      if (fio::read_list(word.substr(0, star), n) == 0 && n >= 1) repeat = static_cast<std::size_t>(n);
    }
    r.count += repeat;
    after_comma = false;
    at = end;
  }
  return r;
}

// The record of a value too many among records of list-directed values
// (their numbers and the counts each holds, the last the record where the
// values ran over): the first one that holds more than most of the others
// do (a writer puts as many on each record, the last may hold fewer), or
// the last when none stands out.
std::size_t record_of_value_too_many(const std::vector<std::pair<long long, std::size_t>>& records) {
  std::map<std::size_t, int> counts;
  for (std::size_t k = 0; k + 1 < records.size(); ++k) ++counts[records[k].second];
  if (counts.empty()) return records.size() - 1;
  std::size_t usual = 0;
  int most = 0;
  for (const auto& [count, times] : counts)
    if (times > most) usual = count, most = times;
  for (std::size_t k = 0; k < records.size(); ++k)
    if (records[k].second > usual) return k;
  return records.size() - 1;
}

}  // namespace

void Data_File_Lines::read_many_values(std::string_view what, std::span<float> values, bool deviations) {
  const std::string where =
      "data file " + file_ + ", " + std::string(what) + " from line " + std::to_string(Data_Reader_State.Line_Count + 1) + " on";
  constexpr std::string_view box = " Error on Intensity file, check your instr parameter! ";
  const auto at_line = [&](long long line) { return where + ", line " + std::to_string(line) + ": "; };
  // The records that hold the values, read one at a time. Records holding
  // more values than are wanted are refused at the record of the value too
  // many when that record holds more than the others (the values after it
  // would move by one and the last be lost); the values after the last one
  // on the record that ends them are the rest of that record, which is not
  // read (a last record filled out). Blank records pass.
  std::vector<std::pair<long long, std::size_t>> records;  // line and count of each record of values
  std::string line;
  std::size_t got = 0;
  while (got < values.size()) {
    if (!next_or_end(line, what, true)) Stop_On_Data_File(box, where + ": the file ends before the last of them");
    std::replace(line.begin(), line.end(), '\t', ' ');
    const long long here = Data_Reader_State.Line_Count;
    const Record_Values held = values_of_record(line);
    if (!held.problem.empty()) Stop_On_Data_File(box, at_line(here) + held.problem);
    if (held.count == 0) continue;
    records.emplace_back(here, held.count);
    const std::size_t wanted = std::min(held.count, values.size() - got);
    if (held.count > wanted) {
      const std::size_t k = record_of_value_too_many(records);
      if (k + 1 < records.size())
        Stop_On_Data_File(box, at_line(records[k].first) + "the line holds " + std::to_string(records[k].second) +
                                   " values, where the other lines hold fewer: a value too many (the " +
                                   std::to_string(values.size()) + " values end before the end of line " +
                                   std::to_string(here) + ")");
    }
    const std::span<float> these = values.subspan(got, wanted);
    int status = 0;
    std::string detail;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_list(std::string_view(line), these);
      detail = fio::fortran_io_error_message;
    }
    if (status != 0) Stop_On_Data_File(box, at_line(here) + (status < 0 ? std::string("the line holds too few values") : detail));
    for (std::size_t k = 0; k < these.size(); ++k)
      if (deviations && these[k] < 0.0f)
        Stop_On_Data_File(box, at_line(here) + "the standard deviation " + number_text(these[k]) + " of point " +
                                   std::to_string(got + k + 1) + " is negative");
    got += wanted;
  }
}

std::string Data_File_Lines::location() const {
  return "data file " + file_ + ", line " + std::to_string(Data_Reader_State.Line_Count);
}

void Data_File_Lines::fail(std::string_view what, std::string_view detail) const {
  std::string text = location() + ", " + std::string(what);
  if (!detail.empty()) text += ": " + std::string(detail);
  Stop_On_Data_File(" Error on Intensity file, check your instr parameter! ", text);
}

void Data_File_Lines::require_items(std::string_view what, int held, int items) const {
  if (held < items)
    fail(what, "the line ends before the values of its points do (it holds values in " + std::to_string(held) +
                   " of the " + std::to_string(items) + " fields of its points)");
}

Counter_Line Read_Counter_Line(Data_File_Lines& in, std::string_view line, std::string_view format, int pairs) {
  Counter_Line l;
  auto& c = l.counters;
  auto& y = l.y;
  l.items_held = in.read_point_fields(line, format, "a line of counter numbers and intensities", 2 * pairs, c[0], y[0],
                                      c[1], y[1], c[2], y[2], c[3], y[3], c[4], y[4], c[5], y[5], c[6], y[6], c[7],
                                      y[7], c[8], y[8], c[9], y[9]);
  return l;
}

std::string Read_First_Heading(Data_File_Lines& in, float& tsamp) {
  write_listing("(a,/)", " -> Heading of input data:");
  std::string line = in.next("the first heading line");
  Sample_Temperature_From_Heading(line, tsamp);
  return line;
}

int Points_Of_Range(float thmin, float step, float thmax, double add) {
  const double count = (static_cast<double>(thmax) - thmin) / step + add;
  if (!std::isfinite(count) || count < 1.0 || count >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
    return 0;
  return static_cast<int>(count);
}

bool Sample_Temperature_From_Heading(std::string_view heading, float& tsamp) {
  const std::size_t at = heading.find("TSAMP");
  if (at == std::string_view::npos) return false;
  float t = 0.0f;
  {
    const fio::Runtime_Error_Kept kept;
    if (fio::read_list(heading.substr(at + 5), t) != 0) t = 0.0f;
  }
  tsamp = t;
  return true;
}

float Constant_Step_X(float thmin, float step, int i) { return thmin + static_cast<float>(i - 1) * step; }

void Gathered_Points::resize(int npts, bool with_counters) {
  const auto size = static_cast<std::size_t>(npts < 0 ? 0 : npts);
  x.assign(size, 0.0f);
  y.assign(size, 0.0f);
  var.assign(size, 0.0f);
  counters.assign(with_counters ? size : 0, 0);
}

namespace {

// What makes the points unusable (a step of 0 or one that is not a number,
// abscissae that do not increase, a value that is not finite), or nothing.
std::string fault_of_points(float step, const Gathered_Points& points) {
  if (!std::isfinite(step)) return "the step is not a number";
  const std::size_t npts = points.y.size();
  for (std::size_t i = 0; i < npts; ++i) {
    const std::string at = " at data point " + std::to_string(i + 1);
    const float x = i < points.x.size() ? points.x[i] : 0.0f;
    if (!std::isfinite(x)) return "the abscissa is not a number" + at;
    if (!std::isfinite(points.y[i])) return "the intensity is not a number" + at;
    if (i < points.var.size() && !std::isfinite(points.var[i])) return "the variance is not a number" + at;
    if (i > 0 && i < points.x.size() && !(x > points.x[i - 1])) {
      if (x == points.x[i - 1]) return "the step is 0" + at + " (two points at " + number_text(x) + ")";
      return "the abscissa decreases" + at + " (" + number_text(x) + " after " + number_text(points.x[i - 1]) + ")";
    }
  }
  return {};
}

}  // namespace

void Store_Points(int n, float thmin, float step, float thmax, const Gathered_Points& points) {
  if (const std::string fault = fault_of_points(step, points); !fault.empty())
    Stop_On_Profile_Data("data file " + fio::file_of_unit(data_unit) + ": " + fault);
  const int npts = static_cast<int>(std::min<std::size_t>(points.y.size(), INT_MAX));
  // Room for every point read (the stores grow to a standard MaxPOINT).
  Check_Point_Limit(npts);
  Pattern_Points_Type& Q = Pattern_Points;
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  pattern.Thmin = thmin;
  pattern.Step = step;
  pattern.Thmax = thmax;
  at1(Measured_Patterns, n).NPTS = npts;
  for (int i = 1; i <= npts; ++i) {
    Q.TXV(i, n) = at1(points.x, i);
    Q.Y(i, n) = at1(points.y, i);
    Q.VAR(i, n) = at1(points.var, i);
    if (!points.counters.empty()) Q.IWW(i, n) = at1(points.counters, i);
  }
}

void Read_Counter_Points(Data_File_Lines& in, std::string_view format, Gathered_Points& points) {
  const int npts = static_cast<int>(points.y.size());
  for (int first = 1; first <= npts; first += 10) {
    const Counter_Line line = Read_Counter_Line(in, in.next_points("a data line"), format, std::min(10, npts - first + 1));
    for (int k = 0; k < 10 && first + k <= npts; ++k) {
      at1(points.counters, first + k) = line.counters[static_cast<std::size_t>(k)];
      at1(points.y, first + k) = line.y[static_cast<std::size_t>(k)];
    }
  }
}

void Finish_Counter_Points(Gathered_Points& points, float factor, float thmin, float step) {
  for (int i = 1; i <= static_cast<int>(points.y.size()); ++i) {
    float& y = at1(points.y, i);
    int& counters = at1(points.counters, i);
    if (y <= 1.0e-5f) y = 1.0f;
    if (counters <= 0) counters = 1;
    at1(points.var, i) = y * factor / static_cast<float>(counters);
    at1(points.x, i) = Constant_Step_X(thmin, step, i);
  }
}

bool Rpa_File_Ready() {
  if (Run_Flags.Rpa < 1) return false;
  if (!fio::is_unit_open(rpa_unit)) {
    Open_Run_File(4, 0, 0);
    if (Error_Flag) Stop_Warning_Box(Error_Message, 1);
  }
  return true;
}

}  // namespace tlvr::engine::detail
