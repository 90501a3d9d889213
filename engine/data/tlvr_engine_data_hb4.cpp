// The HB4 data file (Ins 5): three text lines, a line of the counting
// conditions (number of points, sample and regulation temperatures, the
// deviations flag and two monitor counts), Thmin, Step and Thmax, the
// intensities and, when flagged, their standard deviations, all in free
// format. Without deviations the variance is the intensity scaled by the
// ratio of the two monitors.
#include <algorithm>  // max, min
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

void Read_HB4_Data(int n) {
  detail::Data_File_Lines in;
  detail::write_listing("(a,/)", " -> Heading of input data:");
  for (int l = 1; l <= 3; ++l) detail::write_listing("(a,a)", "   -> ", in.next("a heading line"));
  std::string conditions = in.next("the line of the counting conditions");
  conditions.erase(0, std::min(conditions.find_first_not_of(' '), conditions.size()));
  detail::write_listing("(a,a)", "   -> ", conditions);
  int npts = 0, deviations = 0;
  float tsamp = 0.0f, regulation = 0.0f, monitor1 = 0.0f, monitor2 = 0.0f;
  in.read_line_values(conditions, "the line of NPTS, the temperatures, the deviations flag and the monitors", npts,
                      tsamp, regulation, deviations, monitor1, monitor2);
  detail::write_listing("(a,i5,a,2f8.2)", "   -> NPTS: ", npts, " Temperature (Sample & Regul): ", tsamp, regulation);
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  in.read_values("the line of Thmin, Step and Thmax", thmin, step, thmax);
  detail::write_listing("(a,3f12.5,2f12.1)", "   -> THMIN,STEP,THMAX,MONITs: ", thmin, step, thmax, monitor1,
                        monitor2);
  if (npts < 1) in.fail("the number of points (NPTS) is not positive");
  Check_Point_Limit(npts);

  detail::Gathered_Points points;
  points.resize(npts);
  in.read_many_values("the intensities", points.y);
  double ratio_sum = 0.0;
  float cnorm = 1.0f;
  if (deviations != 0) {
    detail::write_listing("(a,/)", "   -> Standard deviations of Yi read from file ");
    in.read_many_values("the standard deviations", points.var, true);
    for (int i = 1; i <= npts; ++i) {
      float& v = at1(points.var, i);
      float& y = at1(points.y, i);
      v *= v;
      if (v < 1.0e-6f) v = 1.0f;
      y = std::max(y, 1.0e-4f);
      ratio_sum += v / y;
    }
    cnorm = static_cast<float>(ratio_sum / npts);
  } else {
    if (monitor1 > 1.0f && monitor2 > 1.0f) {
      cnorm = monitor1 / monitor2;
      detail::write_listing("(a,/)", "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      detail::write_listing("(a,/)", "   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    // A variance not above 1.0E-5 (a zero count) would weigh without end.
    for (int i = 1; i <= npts; ++i) {
      const float v = cnorm * at1(points.y, i);
      at1(points.var, i) = v <= 1.0e-5f ? 1.0f : v;
    }
  }
  for (int i = 1; i <= npts; ++i) at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);

  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Tsamp = tsamp;
  m.Cnorm = cnorm;
  detail::Store_Points(n, thmin, step, thmax, points);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
