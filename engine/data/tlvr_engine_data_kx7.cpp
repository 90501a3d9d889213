// The old KX7 data file (Ins 1): Thmin, Step and Thmax in free format, then
// every point as a pair of counter number and intensity, ten pairs to a
// line. The counter number is the number of detector cells summed into the
// point; the variance is the intensity divided by it.
#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

void Read_Old_KX7_Data(int n) {
  detail::Data_File_Lines in;
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  in.read_values("the line of Thmin, Step and Thmax", thmin, step, thmax);
  const int npts = detail::Points_Of_Range(thmin, step, thmax);
  if (npts < 1) in.fail("the range Thmin, Step, Thmax gives no point");
  Check_Point_Limit(npts);

  detail::Gathered_Points points;
  points.resize(npts, true);
  detail::Read_Counter_Points(in, "(10(i2,f6.0))", points);
  detail::Finish_Counter_Points(points, 1.0f, thmin, step);

  detail::Store_Points(n, thmin, step, thmax, points);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
