// The Socabim UXD data file (Ins 9): a heading of keyword lines (start
// angle, step, step time, step count) up to the keyword of the data block,
// then intensities, with or without a 2theta column, blank-separated or
// split by a tab, ";" or ",". The lines of one scan are read here (the
// heading echoed to the listing, TSAMP taken from it); its counts are read
// by the library's UXD reader, the rule of every program that opens such
// files: a line that does not read, or does not hold the scan's layout, and
// a count that differs from the _STEPCOUNT stop naming the line. The x grid
// comes from the heading.
#include <algorithm>  // min
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace pp = tlvr::powder_patterns;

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

bool is_data_keyword(std::string_view line) {
  return starts(line, "_COUNTS") || starts(line, "_CPS") || starts(line, "_2THETACOUNTS") || starts(line, "_2THETACPS");
}

// A line that begins the heading of another scan.
bool next_scan_heading(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '_';
}

// What the library's reader found wrong with the scan, as the stop says it
// after the file and the line.
std::string refusal(const pp::Uxd_Reading& r) {
  switch (r.problem) {
    case pp::Uxd_Problem::none: break;
    case pp::Uxd_Problem::header_cut: return "the file ends in the heading";
    case pp::Uxd_Problem::unreadable_value: return "the value of " + r.keyword + " is not a number: " + r.shown;
    case pp::Uxd_Problem::not_finite_value: return "the value of " + r.keyword + " is not a finite number: " + r.shown;
    case pp::Uxd_Problem::no_counts: return "no intensity could be read after the data keyword";
    case pp::Uxd_Problem::no_step:
    case pp::Uxd_Problem::count_differs: return r.text;
    case pp::Uxd_Problem::damaged_line:
    case pp::Uxd_Problem::off_grid: return r.text + ": " + r.shown;
  }
  return {};
}

}  // namespace

void Read_Uxd_Data(int n) {
  write_listing("(/,a,/)", " => Reading intensity in a UXD file, the heading of the file is written below:");
  detail::Data_File_Lines in;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  float tsamp = m.Tsamp;

  // The lines of the scan: the heading up to the data keyword, echoed to the
  // listing, then the lines up to the heading of another scan (left for the
  // next pattern) or the end of the file.
  const int first_line = Data_Reader_State.Line_Count + 1;
  std::vector<std::string> lines;
  for (;;) {
    std::string line = next_line(in, "a heading line");
    if (const std::size_t k = line.find("TSAMP"); k != std::string::npos) {
      const std::size_t from = k + 5, last = std::min(line.size(), detail::data_line_width);
      const std::string_view rest = from < last ? std::string_view(line).substr(from, last - from) : std::string_view{};
      const fio::Runtime_Error_Kept kept;
      if (fio::read_list(rest, tsamp) != 0) uxd_stop(in, "the temperature after TSAMP is not a number");
    }
    write_listing("(a,a)", "    ", text::trimmed(line));
    if (!is_data_keyword(line)) {
      lines.push_back(std::move(line));
      continue;
    }
    // A data keyword with "=": the line after it is no data line, whatever
    // the keyword (it stands blank for the library's reader, which keeps the
    // numbering of the lines).
    const std::size_t eq = line.find('=');
    lines.push_back(line.substr(0, eq));
    if (eq != std::string::npos) {
      next_line(in, "the line after the data keyword");
      lines.emplace_back();
    }
    break;
  }
  bool another_scan = false;
  for (std::string line; in.next_or_end(line, "a data line", true);) {
    if (next_scan_heading(line)) {
      another_scan = true;
      in.step_back();
      break;
    }
    lines.push_back(std::move(line));
  }

  std::vector<pp::Uxd_Scan> scans;
  const pp::Uxd_Reading r = pp::Read_Uxd_Scans(lines, first_line, false, pattern.Thmin, pattern.Step, scans);
  // The point limit, by the _STEPCOUNT and by the counts read, before any
  // fault of the scan.
  if (!scans.empty()) {
    if (scans.front().step_count) Check_Point_Limit(*scans.front().step_count);
    Check_Point_Limit(static_cast<int>(scans.front().counts.size()));
  }
  if (r.problem != pp::Uxd_Problem::none)
    detail::Stop_On_Data_File(uxd_box, "data file " + in.file() + ", line " + std::to_string(r.line) + ", " + refusal(r));
  const pp::Uxd_Scan& scan = scans.front();
  if (another_scan && !detail::Next_Pattern_Reads_On(n))
    write_listing("(a)", " => The file holds more than one scan range: only the first one is read");

  std::vector<float> y(scan.counts.begin(), scan.counts.end());  // the engine's single precision
  const int npts = static_cast<int>(y.size());
  // Counts per second are counts for _2THETACPS alone; _CPS values are taken
  // as they stand.
  if (scan.angle_column && scan.per_second) {
    float step_time = scan.step_time.value_or(0.0f);
    if (!scan.step_time) {
      step_time = 1.0f;
      write_listing("(a)", " => Counts per second without _STEPTIME: a step time of 1 is taken");
    }
    for (float& v : y) v *= step_time;
  }
  const float thmin = scan.x_start, step = scan.x_step;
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
