// The variable counting-time data file (Ins 11 and -11): four heading lines
// (the first may give TSAMP), Thmin, Step and Thmax, then every point as its
// counting time and intensity, five pairs to a line. Every intensity is
// brought to the mean counting time of the scan and is its own variance.
#include <algorithm>  // min
#include <array>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

void Read_Variable_Time_Data(int n) {
  detail::Data_File_Lines in;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  float tsamp = m.Tsamp;
  const std::string first = detail::Read_First_Heading(in, tsamp);
  detail::write_listing("(a,a)", "   -> ", first);
  for (int l = 2; l <= 4; ++l) detail::write_listing("(a,a)", "   -> ", in.next("a heading line"));
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  in.read_values("the line of Thmin, Step and Thmax", thmin, step, thmax);
  const int npts = detail::Points_Of_Range(thmin, step, thmax);
  detail::write_listing("(a,3f10.4,i8)", "   -> THMIN,STEP,THMAX, NPTS: ", thmin, step, thmax, npts);
  if (npts < 1) in.fail("the range Thmin, Step, Thmax gives no point");
  Check_Point_Limit(npts);

  detail::Gathered_Points points;
  points.resize(npts);
  std::vector<float>& time = points.var;  // the counting times until the variances replace them
  for (int f = 1; f <= npts; f += 5) {
    std::array<float, 10> pairs{};
    in.read_point_fields(in.next_points("a data line"), "(5(f6.0,f10.0))", "a data line", 2 * std::min(5, npts - f + 1),
                         pairs);
    for (int k = 0; k < 5 && f + k <= npts; ++k) {
      const int i = f + k;
      at1(time, i) = pairs[static_cast<std::size_t>(2 * k)];
      at1(points.y, i) = pairs[static_cast<std::size_t>(2 * k + 1)];
    }
  }
  double time_sum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    if (at1(time, i) < 1.0e-6f)
      detail::Stop_On_Data_File(" Zero time in *.DAT ", "data file " + in.file() + ", the counting time of point " +
                                                            std::to_string(i) + " is below 1.0E-6");
    time_sum += at1(time, i);
    at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);
  }
  const auto mean_time = static_cast<float>(time_sum / npts);
  for (int i = 1; i <= npts; ++i) {
    float& y = at1(points.y, i);
    y = y * mean_time / at1(time, i);
    at1(time, i) = y;
  }
  detail::write_listing("(a,a,f10.4)", " => Variable time data collection,", " Normalizing Time: ", mean_time);

  m.Tsamp = tsamp;
  detail::Store_Points(n, thmin, step, thmax, points);
  for (int i = 1; i <= npts; ++i) Pattern_Points.BK(i, n) = 0.0f;
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
