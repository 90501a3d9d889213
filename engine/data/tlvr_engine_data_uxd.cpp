// The Socabim UXD data file (Ins 9): a heading of keyword lines (start
// angle, step, step time, step count) up to the keyword of the data block,
// then intensities, with or without a 2theta column, blank-separated or
// split by a tab, ";" or ",". The x grid comes from the heading.
#include <algorithm>  // min
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::write_listing;

const std::string_view uxd_box = " Error on Socabim UXD Intensity file, check your instr parameter! ";

[[noreturn]] void uxd_stop(const detail::Data_File_Lines& in, std::string_view what) {
  detail::Stop_On_Data_File(uxd_box, in.location() + ", " + std::string(what));
}

std::string next_line(detail::Data_File_Lines& in, std::string_view what) {
  std::string line;
  if (!in.next_or_end(line, what, true))
    detail::Stop_On_Data_File(uxd_box, "data file " + in.file() + ", " + std::string(what) + ": the file ends after line " +
                                           std::to_string(Data_Reader_State.Line_Count));
  return line;
}

bool starts(std::string_view line, std::string_view keyword) { return line.compare(0, keyword.size(), keyword) == 0; }

template <class T>
bool read_one(std::string_view text, T& value) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(text, value) == 0;
}

// The value of a keyword line: the text after its first "=" (the whole line
// without one); false when that text is blank. A value that is not a number
// stops.
template <class T>
bool keyword_value(const detail::Data_File_Lines& in, std::string_view line, std::string_view keyword, T& value) {
  const std::size_t eq = line.find('=');
  const std::string_view text = eq == std::string_view::npos ? line : line.substr(eq + 1);
  if (text::trimmed_length(text) == 0) return false;
  if (!read_one(text, value)) uxd_stop(in, "the value of " + std::string(keyword) + " is not a number");
  return true;
}

bool is_data_keyword(std::string_view line) {
  return starts(line, "_COUNTS") || starts(line, "_CPS") || starts(line, "_2THETACOUNTS") || starts(line, "_2THETACPS");
}

std::vector<std::string_view> split(std::string_view line, char delimiter) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = line.find(delimiter, at);
    fields.push_back(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return fields;
    at = next + 1;
  }
}

}  // namespace

void Read_Uxd_Data(int n) {
  write_listing("(/,a,/)", " => Reading intensity in a UXD file, the heading of the file is written below:");
  detail::Data_File_Lines in;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  float thmin = pattern.Thmin, step = pattern.Step, step_time = 0.0f, tsamp = m.Tsamp;
  bool step_time_given = false, two_theta = false, per_second = false;

  for (;;) {
    const std::string line = next_line(in, "a heading line");
    if (const std::size_t k = line.find("TSAMP"); k != std::string::npos) {
      const std::size_t from = k + 5, last = std::min(line.size(), detail::data_line_width);
      const std::string_view rest = from < last ? std::string_view(line).substr(from, last - from) : std::string_view{};
      if (!read_one(rest, tsamp)) uxd_stop(in, "the temperature after TSAMP is not a number");
    }
    write_listing("(a,a)", "    ", text::trimmed(line));
    if (is_data_keyword(line)) {
      two_theta = starts(line, "_2THETA");
      per_second = starts(line, "_2THETACPS");
      if (line.find('=') != std::string::npos) next_line(in, "the line after the data keyword");
      break;
    }
    if (starts(line, "_2THETA") || starts(line, "_START")) {
      keyword_value(in, line, starts(line, "_START") ? "_START" : "_2THETA", thmin);
    } else if (starts(line, "_STEPSIZE")) {
      keyword_value(in, line, "_STEPSIZE", step);
    } else if (starts(line, "_STEPTIME")) {
      if (keyword_value(in, line, "_STEPTIME", step_time)) step_time_given = true;
    } else if (starts(line, "_STEPCOUNT")) {
      int count = 0;
      if (keyword_value(in, line, "_STEPCOUNT", count)) Check_Point_Limit(count);
    }
  }

  // The first data line decides the delimiter and the fields of every line.
  const std::string first = next_line(in, "the first data line");
  char delimiter = ' ';
  for (char d : {'\t', ';', ','})
    if (first.find(d) != std::string::npos) {
      delimiter = d;
      break;
    }
  const std::size_t fields_per_line = delimiter == ' ' ? 0 : split(first, delimiter).size();

  std::vector<float> y;
  std::string line = first;
  bool ended_in_file = false;
  for (;;) {
    if (delimiter == ' ') {
      const std::vector<std::string_view> words = detail::Blank_Separated_Words(line);
      const std::size_t skip = two_theta ? 1 : 0;
      if (words.size() <= skip) {
        ended_in_file = true;
        break;
      }
      std::vector<float> values(words.size(), 0.0f);
      bool all = true;
      for (std::size_t i = 0; i < words.size() && all; ++i) all = read_one(words[i], values[i]);
      if (!all) {
        ended_in_file = true;
        break;
      }
      y.insert(y.end(), values.begin() + static_cast<std::ptrdiff_t>(skip), values.end());
    } else {
      const std::vector<std::string_view> fields = split(line, delimiter);
      bool stopped = false;
      for (std::size_t i = 0; i < fields.size() && i < fields_per_line; ++i) {
        float value = 0.0f;
        if (text::trimmed_length(fields[i]) == 0 || !read_one(fields[i], value)) {
          stopped = true;
          break;
        }
        if (i == 0 && two_theta) continue;
        y.push_back(value);
      }
      if (stopped) {
        ended_in_file = true;
        break;
      }
    }
    if (!in.next_or_end(line, "a data line", true)) break;
  }
  if (y.empty()) uxd_stop(in, "no intensity could be read after the data keyword");
  if (ended_in_file && !detail::Next_Pattern_Reads_On(n)) {
    // Only one scan range is read; say so when the file holds another.
    std::string rest;
    while (in.next_or_end(rest, "a line after the data", true))
      if (is_data_keyword(rest)) {
        write_listing("(a)", " => The file holds more than one scan range: only the first one is read");
        break;
      }
  }

  const int npts = static_cast<int>(y.size());
  if (per_second) {
    if (!step_time_given) {
      step_time = 1.0f;
      write_listing("(a)", " => Counts per second without _STEPTIME: a step time of 1 is taken");
    }
    for (float& v : y) v *= step_time;
  }
  detail::Gathered_Points points;
  points.resize(npts);
  for (int i = 1; i <= npts; ++i) {
    at1(points.y, i) = at1(y, i);
    at1(points.var, i) = at1(y, i) <= 1.0e-5f ? 1.0f : at1(y, i);
    at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);
  }
  m.Tsamp = tsamp;
  detail::Store_Points(n, thmin, step, thmin + static_cast<float>(npts - 1) * step, points);
  for (int i = npts + 1; i <= Dimension_Limits.MaxPOINT; ++i)
    if (Pattern_Points.VAR(i, n) <= 1.0e-5f) Pattern_Points.VAR(i, n) = 1.0f;
}

void Read_Uxd_Pattern(int n) {
  Read_Uxd_Data(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
