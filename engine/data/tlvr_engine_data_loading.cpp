// The loading of a pattern's measured data: the data file opened (or read
// on from the previous pattern), the reader of its layout chosen by Ins, and
// what every reader shares: the point limit, the DATT record, the common end
// after the last point and the stop on a damaged file.
#include <algorithm>  // max
#include <cstdlib>    // abs
#include <limits>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::data_unit;
using detail::listing_unit;
using detail::rpa_unit;
using detail::write_listing;
constexpr std::size_t screen_line_width = 80;

std::string data_file_of(int n) {
  return std::string(text::trimmed(at1(Data_Codes, n))) + std::string(text::trimmed(at1(Data_Extensions, n)));
}

// Keeps the data file open when the next pattern names the same file.
void keep_or_close_data_file(int n) {
  Data_Reader_State.Keep_Open = detail::Next_Pattern_Reads_On(n);
  if (!Data_Reader_State.Keep_Open) fio::close_unit(data_unit);
}

// One point in every Ste survives (point 1 stays); nothing is summed.
void thin_points(int n) {
  const int ste = Pattern_Slot(n).Ste;
  if (ste < 2) return;
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  Pattern_Points_Type& Q = Pattern_Points;
  m.NPTS /= ste;
  pattern.Step *= static_cast<float>(ste);
  pattern.Thmax = pattern.Thmin + static_cast<float>(m.NPTS - 1) * pattern.Step;
  for (int k = 2; k <= m.NPTS; ++k) {
    const int old = 1 + (k - 1) * ste;
    Q.Y(k, n) = Q.Y(old, n);
    Q.VAR(k, n) = Q.VAR(old, n);
    Q.IWW(k, n) = Q.IWW(old, n);
    Q.TXV(k, n) = Q.TXV(old, n);
  }
}

}  // namespace

bool detail::Next_Pattern_Reads_On(int n) {
  const int npatt = Dimension_Limits.NPATT;
  return npatt >= 2 && n < npatt && n < Max_Patterns && data_file_of(n + 1) == data_file_of(n);
}

void Load_Powder_Pattern_Data(int n) {
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Constant_Step = 1;
  m.Cnorm = 1.0f;
  if (!Data_Reader_State.Keep_Open) {
    Data_Reader_State.Line_Count = 0;
    string_utilities::init_findfmt();
    Open_Run_File(5, n, 0);
    if (Error_Flag) Stop_Warning_Box(Error_Message, 1);
  }
  write_listing("(/,a,/)", " => Reading Intensity data  =>>");
  for (int& w : Pattern_Points.IWW.slice(n)) w = 1;
  switch (Pattern_Slot(n).Ins) {
    case 0: Read_Free_Format_Data(n); break;
    case 1: Read_Old_KX7_Data(n); break;
    case 2: Read_Multidetector_Data(n); break;
    case 3: Read_KW3_Data(n); break;
    case 4: Read_Synchrotron_Scan_Data(n); break;
    case -4: Read_Synchrotron_Scans_Data(n); break;
    case 5: Read_HB4_Data(n); break;
    case 6: Read_KV5_Data(n); break;
    case 7: Read_Deviation_Points_Data(n); break;
    case 8: Read_Dmc_Hrpt_Data(n); break;
    case 9: Read_Uxd_Pattern(n); break;
    case 10: Read_XY_Sigma_Data(n); break;
    case 11:
    case -11: Read_Variable_Time_Data(n); break;
    case 12:
      Read_Gsas_Data(n);
      Finish_Powder_Pattern(n);
      break;
    case 13: Read_Panalytical_Data(n); break;
    case 14:
    case -14: Read_Isis_Data(n); break;
    default:
      Stop_Warning_Box(" Invalid INSTR parameter ", 1);
      Stop_Program(" Invalid INSTR parameter ");
  }
}

void Check_Point_Limit(int m) {
  const int max_point = Dimension_Limits.MaxPOINT;
  if (m <= max_point) return;
  // A standard limit is no limit of the data: the stores grow to the points
  // read, by a quarter at least, so that a reader that checks point by point
  // grows them a few times only.
  if (!Limit_From_Dimension_File(Dimension_Limit::MaxPOINT) &&
      Grow_Point_Arrays(std::max(m, max_point + std::max(max_point / 4, 1))))
    return;
  // The counts whole, whatever their digits.
  const std::string can_handle = Text_And_Count(" => Program can handle", max_point, 5) + " points, ";
  if (fio::is_unit_open(listing_unit)) {
    fio::write_record(listing_unit, can_handle);
    fio::write_record(listing_unit, Text_And_Count(std::string(22, ' '), m, 5) + " points were input");
  }
  Write_Screen_Line(text::cut_to(Text_And_Count(can_handle, m, 5) + " points were input", screen_line_width));
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPOINT, m)) {
    if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, line);
    Write_Screen_Line(line);
  }
  Stop_Warning_Box(" Too many points ", 1);
  Stop_Program(" Too many points ");
}

void Write_Datt_Record(int n) {
  if (!detail::Rpa_File_Ready()) return;
  const Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  fio::write_formatted(rpa_unit, "(a,i8,i4,f12.2)", "DATT ", m.Numor, Data_Reader_State.Bank_Number, m.Tsamp);
}

void Finish_Powder_Pattern(int n) {
  keep_or_close_data_file(n);
  thin_points(n);
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  Pattern_Points_Type& Q = Pattern_Points;
  // The largest intensity of this pattern's points, not of slots an earlier,
  // longer pattern left behind.
  float ymax = std::numeric_limits<float>::lowest();
  for (int i = 1; i <= m.NPTS; ++i) ymax = std::max(ymax, Q.Y(i, n));
  m.Ymax = ymax;
  for (float& y : Q.YC.slice(n)) y = 0.0f;
  // One x past the last point; the column has a spare slot for it.
  if (m.NPTS >= 2)
    Q.TXV(m.NPTS + 1, n) = 2.0f * Q.TXV(m.NPTS, n) - Q.TXV(m.NPTS - 1, n);
  else if (m.NPTS == 1)
    Q.TXV(2, n) = Q.TXV(1, n) + Pattern_Slot(n).Step;
}

void Data_File_Error_Stop(std::string_view location) {
  detail::Stop_On_Data_File(" Error on Intensity file, check your instr parameter! ", location);
}

}  // namespace tlvr::engine
