// The data file of x, intensity and deviation per point (Ins 7): a heading
// with the number of points, the sample temperature and a title, then five
// points of 22 columns to a line. The x values stand as read, so the
// pattern is not equally spaced; its step is the first interval.
#include <algorithm>  // max, min
#include <array>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

void Read_Deviation_Points_Data(int n) {
  detail::Data_File_Lines in;
  int npts = 0;
  float tsamp = 0.0f;
  std::string title;
  in.read_fields(in.next("the heading line"), "(i5,1x,f5.0,1x,a72)", "the heading line", npts, tsamp, title);
  if (npts < 1) in.fail("the number of points (columns 1-5) is not positive");
  Check_Point_Limit(npts);

  detail::Gathered_Points points;
  points.resize(npts);
  for (int first = 1; first <= npts; first += 5) {
    std::array<float, 15> fields{};  // x, intensity and deviation of five points
    in.read_point_fields(in.next_points("a data line"), "(5(f7.2,1x,f8.1,1x,f5.1))", "a data line",
                         3 * std::min(5, npts - first + 1), fields);
    for (int k = 0; k < 5 && first + k <= npts; ++k) {
      if (fields[static_cast<std::size_t>(3 * k + 2)] < 0.0f)
        in.fail("a data line", "the deviation of point " + std::to_string(first + k) + " is negative");
      at1(points.x, first + k) = fields[static_cast<std::size_t>(3 * k)];
      at1(points.y, first + k) = fields[static_cast<std::size_t>(3 * k + 1)];
      at1(points.var, first + k) = fields[static_cast<std::size_t>(3 * k + 2)];
    }
  }
  double ratio_sum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    float& v = at1(points.var, i);
    v = 0.5f * v * v;
    ratio_sum += v / std::max(at1(points.y, i), 0.001f);
  }

  // With a single point there is no interval to take as the step.
  const float step = npts >= 2 ? at1(points.x, 2) - at1(points.x, 1) : 0.0f;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Tsamp = tsamp;
  m.Constant_Step = 0;
  m.Cnorm = static_cast<float>(ratio_sum / npts);
  detail::Store_Points(n, at1(points.x, 1), step, at1(points.x, npts), points);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
