// The ISIS multi-bank file of normalised time-of-flight data (Ins 14 and
// -14): a title (possibly with the temperature as "T=...K"), heading lines up
// to the first BANK line, then one block of (time of flight, intensity,
// deviation) lines per bank. Consecutive patterns naming the same file read
// its banks one after another: the heading is read with the first bank, and
// each bank ends at the next BANK line or a line of zeros, which is consumed.
#include <algorithm>  // max
#include <cmath>      // abs, sqrt, lround
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"  // the layout rule of column files
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

using detail::write_listing;

constexpr float tiny = 1.0e-5f;

// The text after the first occurrence of the keyword in the line.
std::string_view after(std::string_view line, std::size_t at, std::size_t length) {
  return at + length <= line.size() ? line.substr(at + length) : std::string_view{};
}

template <class T>
bool read_kept(std::string_view text, T& value) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(text, value) == 0;
}

// Nearest integer, halves away from zero, kept within an int.
int nearest(double v) {
  if (!(v < 2.0e9)) return 2000000000;
  if (!(v > -2.0e9)) return -2000000000;
  return static_cast<int>(std::lround(v));
}

// What the first bank's heading gives the file and its first pattern.
struct Isis_Heading {
  float fac_y = 1000.0f;
  std::string instrument;
  bool ralf = false;
  bool tsamp_given = false, numor_given = false;
  float tsamp = 0.0f;
  int numor = 0;
};

Isis_Heading read_heading(detail::Data_File_Lines& in) {
  Isis_Heading h;
  const std::string title = in.next("the title line");
  float t = -1.0f;
  const std::size_t at_t = title.find("T=");
  const std::size_t at_k = title.rfind('K');
  if (at_t != std::string::npos && at_k != std::string::npos && at_k > at_t + 2) {
    // The temperature field holds 14 characters at most.
    const std::string field = "    " + text::pad_to(title.substr(at_t + 2, at_k - at_t - 2), 14) + "   ";
    float value = 0.0f;
    if (read_kept(field, value)) {
      t = value;
      h.tsamp = value;
      h.tsamp_given = true;
    }
  }
  write_listing("(a)", " -> Format ISIS multi-bank ");
  write_listing("(a,a)", " -> Title: ", title);
  if (t > 0.0f) write_listing("(a,f8.2)", " -> Temperature read in Kelvin:", h.tsamp);

  for (;;) {
    const std::string line = in.next("a heading line before the first BANK line");
    if (line.compare(0, 4, "BANK") == 0) {
      h.ralf = line.find("RALF") != std::string::npos;
      return h;
    }
    if (const std::size_t at = line.find("fac_y"); at != std::string::npos)
      if (!read_kept(after(line, at, 5), h.fac_y)) in.fail("the fac_y line", "the factor does not read");
    if (const std::size_t at = line.find("Instrument:"); at != std::string::npos)
      h.instrument = std::string(text::stripped(after(line, at, 11)));
    if (const std::size_t at = line.find("Run number :"); at != std::string::npos) {
      // The number follows the instrument's name; without a name known yet,
      // or when the line does not hold it, the keyword.
      const std::string_view name = text::trimmed(h.instrument);
      const std::size_t j = name.empty() ? std::string::npos : line.find(name);
      const std::string_view rest = j == std::string::npos ? after(line, at, 12) : after(line, j, name.size());
      if (!read_kept(rest, h.numor)) in.fail("the run-number line", "the run number does not read");
      h.numor_given = true;
    }
    if (const std::size_t at = line.find("TEMP2"); at != std::string::npos) {
      if (!read_kept(after(line, at, 5), h.tsamp)) in.fail("the TEMP2 line", "the temperature does not read");
      h.tsamp_given = true;
    } else if (const std::size_t at5 = line.find("TSAMP"); at5 != std::string::npos) {
      if (!read_kept(after(line, at5, 5), h.tsamp)) h.tsamp = 0.0f;
      h.tsamp_given = true;
    }
    write_listing("(a,a)", " -> COMMENT: ", line);
  }
}

}  // namespace

void Read_Isis_Data(int n) {
  detail::Data_File_Lines in;
  const bool first_bank = !Data_Reader_State.Keep_Open;
  Isis_Heading heading;
  if (first_bank) {
    heading = read_heading(in);
  } else {
    heading.fac_y = Data_Reader_State.Isis_Fac_y;
    heading.instrument = Data_Reader_State.Isis_Instrument_Name;
    heading.ralf = Data_Reader_State.Isis_Ralf;
  }
  const float fac_y = heading.fac_y;
  if (heading.ralf) {
    write_listing("(a)", " => Input Data for RALF binning type are internally modified");
    write_listing("(a)", "    Intensities and Standard deviations are trasformed as:");
    write_listing("(a)", "          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    write_listing("(a)", "          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }

  const float tof_min = at1(Resolution_Table.Tof_min, n);
  const float tof_max = at1(Resolution_Table.Tof_max, n);
  // The lines of the bank, to its BANK line or its line of zeros (both
  // consumed), and their layout from all of them: time of flight and
  // intensity, with a deviation on every line or on none (the library's
  // rule of column files). A line cut short is refused at its line, never
  // passed over or read with a 0 in its place.
  struct Bank_Line {
    std::string text;
    long long number = 0;
  };
  const auto in_range = [&](float x) { return !((tof_min > 1.0f && x < tof_min) || (tof_max > 1.0f && x > tof_max)); };
  std::vector<Bank_Line> bank;
  for (std::string line; in.next_or_end(line, "a data line");) {
    if (text::trimmed_length(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    if (line.compare(0, 4, "BANK") == 0) break;
    float x = 0.0f, y = 0.0f, s = 0.0f;
    bool zeros = false;
    {
      const fio::Runtime_Error_Kept kept;
      zeros = fio::read_list(line, x, y, s) == 0 && in_range(x) && std::abs(x) < tiny && y < tiny && s < tiny;
    }
    if (zeros) break;
    bank.push_back({line, Data_Reader_State.Line_Count});
  }
  powder_patterns::Column_Layout layout;
  for (const Bank_Line& l : bank) layout.add(l.text);
  std::vector<float> layout_values(static_cast<std::size_t>(std::max(layout.values(), 2)), 0.0f);

  detail::Gathered_Points points;
  double variance_sum = 0.0, step_sum = 0.0;
  for (const Bank_Line& l : bank) {
    const std::string& line = l.text;
    const std::string location = "data file " + in.file() + ", line " + std::to_string(l.number);
    detail::Read_Layout_Line_Or_Stop(location, "the bank's other lines", line, layout_values);
    std::string checked = line, format;
    su::findfmt_line_number = static_cast<int>(l.number) - 1;
    su::findfmt(0, checked, "fff", format, 0);
    if (su::findfmt_status != 0) detail::Stop_On_Profile_Data(location + ", a data line");
    float x = 0.0f, y = 0.0f, s = 0.0f;
    {
      const fio::Runtime_Error_Kept kept;
      fio::read_formatted(checked, format, x, y, s);
    }
    if (s < 0.0f)
      detail::Stop_On_Profile_Data(location + ": the standard deviation " + fio::detail::shortest_text(s) +
                                   " is negative");
    if (!in_range(x)) continue;
    const float yy = fac_y * y;
    const float v = (fac_y * s) * (fac_y * s);
    variance_sum += v;
    float y_stored = yy, var_stored = v < tiny ? fac_y : v;
    if (yy < tiny) y_stored = tiny, var_stored = fac_y;
    if (!points.x.empty()) step_sum += x - points.x.back();
    points.x.push_back(x);
    points.y.push_back(y_stored);
    points.var.push_back(var_stored);
    points.counters.push_back(heading.ralf ? 1 : std::max(1, nearest(static_cast<double>(y_stored) / var_stored)));
  }
  const int npts = static_cast<int>(points.y.size());
  if (npts < 2)
    detail::Stop_On_Profile_Data("data file " + in.file() + ", the bank ending at line " +
                                 std::to_string(Data_Reader_State.Line_Count) + ": " + std::to_string(npts) +
                                 (npts == 1 ? " point" : " points") + " read, a bank needs two at least");
  const int m = npts - 1;
  if (heading.ralf) {
    for (int i = 1; i <= m; ++i) {
      const float delta = at1(points.x, i + 1) - at1(points.x, i);
      if (delta == 0.0f)
        detail::Stop_On_Profile_Data("data file " + in.file() + ": points " + std::to_string(i) + " and " +
                                     std::to_string(i + 1) + " of the bank have the same time of flight");
      at1(points.y, i) /= delta;
      at1(points.var, i) /= delta * delta;
      at1(points.counters, i) = std::max(1, nearest(static_cast<double>(at1(points.y, i)) / at1(points.var, i)));
    }
  }
  write_listing("(a,e14.6)", "    Sum of variances: ", static_cast<float>(variance_sum));
  if (variance_sum < tiny) {
    points.var = points.y;
    write_listing("(a)", "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  } else {
    double sum = 0.0;
    for (int i = 1; i <= npts; ++i) sum += static_cast<double>(at1(points.y, i)) * at1(points.y, i) / at1(points.var, i);
    write_listing("(a,f12.4)", "    Maximum R-expected: ", static_cast<float>(100.0 * std::sqrt(npts / sum)));
  }

  Measured_Pattern_Type& pattern = at1(Measured_Patterns, n);
  if (first_bank) {
    Data_Reader_State.Isis_Fac_y = heading.fac_y;
    Data_Reader_State.Isis_Instrument_Name = heading.instrument;
    Data_Reader_State.Isis_Ralf = heading.ralf;
    if (heading.tsamp_given) pattern.Tsamp = heading.tsamp;
    if (heading.numor_given) pattern.Numor = heading.numor;
  }
  pattern.Constant_Step = 0;
  pattern.Cnorm = 1.0f;
  detail::Store_Points(n, points.x.front(), static_cast<float>(step_sum / m), points.x.back(), points);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
