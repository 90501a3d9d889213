// The free-format data file (Ins 0): a heading with Thmin, Step and Thmax
// (possibly with the sample temperature after TSAMP) or a BANK line with the
// number of points, Thmin and Step, then the intensities in free format.
// A line whose first three values begin as numbers is the range line: one
// of them that does not read stops at its line (the library's rule of
// range lines), or the first line of intensities would be taken for it.
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::data_line_width;
using detail::data_unit;
// Lines that are neither comments nor a heading: the eighth one stops.
constexpr int max_unreadable_lines = 7;

template <class... T>
bool read_list_kept(std::string_view text, T&... targets) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(text, targets...) == 0;
}

// Columns first .. last (from 1) of the line, blank beyond its end.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// The points of a heading's range; a range that gives no point, or none that
// an int can count, is a damaged heading.
int points_of_range(float thmin, float step, float thmax) {
  const int count = detail::Points_Of_Range(thmin, step, thmax);
  if (count < 1) Data_File_Error_Stop();
  return count;
}

// What is wrong with a damaged range line: the first of Thmin, Step and
// Thmax that does not read, and the line.
std::string range_line_fault(std::string_view line) {
  float thmin = 0.0f, step = 0.0f;
  const char* field = !read_list_kept(line, thmin) ? "Thmin" : !read_list_kept(line, thmin, step) ? "Step" : "Thmax";
  return std::string(field) + " does not read: " + powder_patterns::Point_Line_Shown(line);
}

}  // namespace

void Read_Free_Format_Data(int n) {
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  detail::Data_File_Lines in;
  int unreadable = 0;
  for (;;) {
    std::string raw;
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_record(data_unit, raw);
    }
    if (status != 0) {
      Stop_Warning_Box(" End of file *.DAT ", 1);
      Stop_Program(" End of file *.DAT ");
    }
    ++Data_Reader_State.Line_Count;
    const std::string line = text::cut_to(raw, data_line_width);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.compare(0, 4, "BANK") == 0) {
      int bank = 0, points = 0;
      float thmin = 0.0f, step = 0.0f;
      if (!read_list_kept(columns(line, 5, 41), bank, points) || !read_list_kept(columns(line, 47, 90), thmin, step) ||
          points < 1)
        Data_File_Error_Stop();
      Data_Reader_State.Bank_Number = bank;
      m.NPTS = points;
      pattern.Thmin = thmin;
      pattern.Step = step;
      pattern.Thmax = thmin + static_cast<float>(points - 1) * step;
      break;
    }
    float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
    if (!read_list_kept(line, thmin, step, thmax)) {
      if (powder_patterns::Range_Line_Damaged(line)) in.fail("the range line", range_line_fault(line));
      if (++unreadable > max_unreadable_lines) Data_File_Error_Stop();
      continue;
    }
    pattern.Thmin = thmin;
    pattern.Step = step;
    pattern.Thmax = thmax;
    detail::Sample_Temperature_From_Heading(line, m.Tsamp);
    m.NPTS = points_of_range(thmin, step, thmax);
    break;
  }
  Check_Point_Limit(m.NPTS);
  std::vector<float> y(static_cast<std::size_t>(m.NPTS), 0.0f);
  in.read_many_values("the intensities", y);
  Pattern_Points_Type& Q = Pattern_Points;
  for (int i = 1; i <= m.NPTS; ++i) {
    Q.Y(i, n) = y[zero_based(i)];
    Q.VAR(i, n) = y[zero_based(i)];
    Q.TXV(i, n) = pattern.Thmin + static_cast<float>(i - 1) * pattern.Step;
  }
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
