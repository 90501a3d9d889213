// The constant-step scans written in blocks of ten after a short heading.
// Ins 8: two heading lines (the first may give TSAMP), Thmin, Step and
// Thmax, a block of intensities and a block of standard deviations, ten
// values of eight columns to a line. Ins 6: a title, the step, Thmin and two
// monitor counts on lines of their own, then lines of ten pairs of counter
// number and intensity closed by a line whose first intensity is -1000.
#include <algorithm>  // max, min
#include <array>
#include <cmath>  // lround, isfinite
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_powder_patterns.h"  // Counter_Scan_Ends

namespace tlvr::engine {

namespace {

// Reads the block of values, ten of eight columns to a line, from the next
// lines; returns how many were read before the end of the file (all of
// them unless it ends inside the block, blank lines at its end counting as
// its end). A blank line with lines of the block after it stops there, and
// so does a standard deviation below zero.
int read_block(detail::Data_File_Lines& in, std::string_view what, std::vector<float>& values,
               bool deviations = false) {
  const int count = static_cast<int>(values.size());
  int read = 0;
  std::string line;
  while (read < count && in.next_or_end(line, what)) {
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (in.only_blank_records_follow()) break;
      in.fail(what, "the line is blank, where the values of its points stand");
    }
    std::array<float, 10> v{};
    in.read_point_fields(line, "(10f8.0)", what, std::min(10, count - read), v);
    for (int k = 0; k < 10 && read < count; ++k) {
      const float value = v[static_cast<std::size_t>(k)];
      if (deviations && value < 0.0f)
        in.fail(what, "the standard deviation of point " + std::to_string(read + 1) + " is negative");
      at1(values, ++read) = value;
    }
  }
  return read;
}

}  // namespace

void Read_Dmc_Hrpt_Data(int n) {
  detail::Data_File_Lines in;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  float tsamp = m.Tsamp;
  const std::string first = detail::Read_First_Heading(in, tsamp);
  const std::string second = in.next("the second heading line");
  detail::write_listing("(a,a)", "   -> ", first);
  detail::write_listing("(a,a,/)", "   -> ", second);
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  in.read_values("the line of Thmin, Step and Thmax", thmin, step, thmax);
  const int npts = detail::Points_Of_Range(thmin, step, thmax, 1.005);
  if (npts < 20) in.fail("the range Thmin, Step, Thmax gives fewer than 20 points");
  Check_Point_Limit(npts);

  detail::Gathered_Points points;
  points.resize(npts);
  if (read_block(in, "the block of intensities", points.y) < npts)
    in.fail("the block of intensities", "the file ends before its last value");
  // Points without a standard deviation (the file ends before or inside
  // that block) take their intensity as the variance.
  const int deviations = read_block(in, "the block of standard deviations", points.var, true);
  double ratio_sum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    float& v = at1(points.var, i);
    v = i <= deviations ? v * v : at1(points.y, i);
    ratio_sum += v / std::max(at1(points.y, i), 0.001f);
    at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);
  }

  m.Tsamp = tsamp;
  m.Cnorm = static_cast<float>(ratio_sum / npts);
  detail::Store_Points(n, thmin, step, thmax, points);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

void Read_KV5_Data(int n) {
  detail::Data_File_Lines in;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  float tsamp = m.Tsamp;
  const std::string title = detail::Read_First_Heading(in, tsamp);
  detail::write_listing("(a,a,/)", "   ->   Title: ", title);
  float step = 0.0f, thmin = 0.0f, monitor1 = 0.0f, monitor2 = 0.0f;
  in.read_fields(in.next("the step line"), "(16x,f8.3)", "the step (columns 17-24)", step);
  detail::write_listing("(a,f6.3)", "   ->    Step: ", step);
  in.read_fields(in.next("the Thmin line"), "(f8.3)", "Thmin (columns 1-8)", thmin);
  detail::write_listing("(a,f8.3)", "   ->   Thmin: ", thmin);
  in.read_fields(in.next("the monitor line"), "(2f8.0)", "the monitors (columns 1-16)", monitor1, monitor2);
  float cnorm = 1.0f;
  if (monitor2 < 1.0f)
    monitor2 = monitor1;
  else
    cnorm = monitor1 / monitor2;
  detail::write_listing("(a,2f8.0)", "   -> Monitors: ", monitor1, monitor2);
  // At most 180 degrees of ten points a line.
  const double most = 18.0 / static_cast<double>(step);
  if (!std::isfinite(most) || most < 0.5 || most > 1.0e8) in.fail("the step (columns 17-24) gives no data line");
  const long max_lines = std::lround(most);

  // The pairs up to the terminator; the line before it is not used.
  detail::Gathered_Points points;
  int read = 0;
  for (long l = 1; l <= max_lines; ++l) {
    const std::string line = in.next_points("a data line before the terminator");
    Check_Point_Limit(read + 10);
    // The terminator's first pair alone must stand; a line of points holds ten.
    const detail::Counter_Line pairs = detail::Read_Counter_Line(in, line, "(10(i2,f6.0))", 1);
    if (powder_patterns::Counter_Scan_Ends(pairs.y[0])) break;
    in.require_items("a line of counter numbers and intensities", pairs.items_held, 20);
    points.counters.insert(points.counters.end(), pairs.counters.begin(), pairs.counters.end());
    points.y.insert(points.y.end(), pairs.y.begin(), pairs.y.end());
    read += 10;
  }
  const int npts = read - 10;
  if (npts < 1) in.fail("no point is left before the terminator (a line whose first intensity is -1000)");
  points.counters.resize(static_cast<std::size_t>(npts));
  points.y.resize(static_cast<std::size_t>(npts));
  points.var.resize(static_cast<std::size_t>(npts));
  points.x.resize(static_cast<std::size_t>(npts));
  detail::Finish_Counter_Points(points, cnorm, thmin, step);

  m.Tsamp = tsamp;
  m.Cnorm = cnorm;
  detail::Store_Points(n, thmin, step, thmin + static_cast<float>(npts - 1) * step, points);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
