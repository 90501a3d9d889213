// The 400-cell multidetector data file (Ins 2): a date line, a title, the
// numor, two text lines and forty lines of intensities. The pattern always
// has 400 points 0.2 degrees apart from twice the angle of the first data
// line; the variances are the intensities.
#include <algorithm>  // copy
#include <array>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

namespace {

constexpr int cells = 400;
constexpr float cell_step = 0.2f;
constexpr std::size_t text_width = 80;

}  // namespace

void Read_Multidetector_Data(int n) {
  detail::Data_File_Lines in;
  detail::write_listing("(a)", "  -> Parameters from *.dat file:");
  const std::string date = text::cut_to(in.next("the date line"), text_width);
  detail::write_listing("(/,a,a80)", "=> Date of experiment: ", text::pad_to(date, text_width));
  const std::string title = text::cut_to(in.next("the title line"), text_width);
  int io = 0, numor = 0;
  in.read_values("the line of IO and the numor", io, numor);
  const float tsamp = static_cast<float>(numor);
  detail::write_summary("(a,i6,f8.2)", " -> Numor & Tsample: ", numor, tsamp);
  const std::string text4 = text::cut_to(in.next("the fourth line"), text_width);
  const std::string text5 = text::cut_to(in.next("the fifth line"), text_width);
  detail::write_listing("(a,i7,a,a,/,a,a,/,a,a,a,i5)", " => Numor: ", numor, " Title of experiment: ", title,
                        "           ", text4, "           ", text::pad_to(text5, text_width), "IO: ", io);
  Check_Point_Limit(cells);

  // The first line holds the angle and ten intensities; each of the 39 lines
  // after it ten more, the first of them in the angle's field (f7.3).
  detail::Gathered_Points points;
  points.resize(cells);
  float angle = 0.0f;
  {
    std::array<float, 10> y{};
    in.read_point_fields(in.next_points("the first line of intensities"), "(f7.3,10f6.0)",
                         "the first line of intensities", 11, angle, y);
    std::copy(y.begin(), y.end(), points.y.begin());
  }
  for (int k = 1; k < cells / 10; ++k) {
    std::array<float, 10> y{};
    in.read_point_fields(in.next_points("a line of intensities"), "(f7.3,9f6.0)", "a line of intensities", 10, y);
    std::copy(y.begin(), y.end(), points.y.begin() + 10 * k);
  }
  // The first and the last cell repeat their neighbours.
  at1(points.y, 1) = at1(points.y, 2);
  at1(points.y, cells) = at1(points.y, cells - 1);
  const float thmin = 2.0f * angle;
  for (int i = 1; i <= cells; ++i) {
    at1(points.var, i) = at1(points.y, i);
    at1(points.x, i) = thmin + cell_step * static_cast<float>(i - 1);
  }

  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Numor = numor;
  m.Tsamp = tsamp;
  Data_Reader_State.Bank_Number = 1;
  detail::Store_Points(n, thmin, cell_step, thmin + 79.8f, points);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
