// The KW3 data file (Ins 3): the number of sets, a title line, the numor, a
// line of twelve run parameters, the number of points with a second title,
// the points as pairs of counter number and intensity, ten pairs to a line,
// and the bank number. The variance of a point is its intensity divided by
// its counter number. The reader writes its own, longer DATT record.
#include <array>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

constexpr std::string_view parameter_format = "(f13.0,f9.0,1x,10(f8.3,1x))";

}  // namespace

void Read_KW3_Data(int n) {
  detail::Data_File_Lines in;
  detail::write_listing("(a)", "  -> Parameters from *.dat file:");
  int nset = 0;
  in.read_fields(in.next("the line of the number of sets"), "(i5)", "the number of sets", nset);
  detail::write_listing("(a,i5)", "     Nset:", nset);
  std::string text18, text10, title;
  in.read_fields(in.next("the title line"), "(1x,a18,a10,a)", "the title line", text18, text10, title);
  detail::write_listing("(a18,1x,a10,1x,a72)", text::pad_to(text18, 18), text::pad_to(text10, 10),
                        text::pad_to(title, 72));
  int first_integer = 0, numor = 0;
  in.read_values("the line of the numor", first_integer, numor);
  detail::write_listing("(3i8)", first_integer, numor);
  // p3 is Thmin, p9 Step and p12 Tsamp.
  std::array<float, 12> p{};
  in.read_fields(in.next("the line of run parameters"), parameter_format, "the line of run parameters", p);
  detail::write_listing(parameter_format, p);
  int npts = 0;
  in.read_fields(in.next("the line of the number of points"), "(i4,a)", "the number of points", npts, title);
  title = text::cut_to(title, detail::data_line_width);
  detail::write_listing("(i4,1x,a)", npts, title);
  if (npts < 1) in.fail("the number of points (columns 1-4) is not positive");
  const float thmin = p[2], step = p[8], tsamp = p[11];
  detail::write_listing("(a,i6,f8.4)", " -> Numor & Tsample: ", numor, tsamp);
  detail::write_summary("(a,i6,f8.2)", " => Numor & Tsample: ", numor, tsamp);

  // Every point comes from the file: the last line may hold fewer than ten.
  const int lines = (npts + 9) / 10;
  detail::write_listing("(a,i5,/)", " => Number of data lines: ", lines);
  Check_Point_Limit(10 * lines);
  detail::Gathered_Points points;
  points.resize(npts, true);
  detail::Read_Counter_Points(in, "(10(i2,f8.0))", points);
  detail::Finish_Counter_Points(points, 1.0f, thmin, step);
  int bank = 0;
  in.read_fields(in.next("the bank line"), "(i10)", "the bank number", bank);

  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Numor = numor;
  m.Tsamp = tsamp;
  Data_Reader_State.Bank_Number = bank;
  detail::Store_Points(n, thmin, step, thmin + static_cast<float>(npts - 1) * step, points);
  if (detail::Rpa_File_Ready())
    fortran_io::write_formatted(detail::rpa_unit, "(a,i8,i4,f12.2,7f8.3,a)", "DATT ", numor, 1, tsamp, p[9], p[10],
                                p[3], p[4], p[5], p[6], p[7], title);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
