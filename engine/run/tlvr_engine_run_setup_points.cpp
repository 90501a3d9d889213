// The points of each pattern: the grid of a calculated pattern, or the
// measured data loaded, normalised, with the variances of the weighting
// scheme, the range echo and the sample temperature of a series; and the
// check that the points fit the arrays.
#include <algorithm>  // min, max
#include <array>
#include <cmath>      // fabs, isfinite
#include <cstdio>     // snprintf
#include <limits>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::listing_unit;
using detail::summary_unit;
using detail::to_listing;
using detail::to_unit;
constexpr int temperature_unit = 53;
constexpr std::size_t temperature_line_width = 132;

using detail::to_both;

std::string data_file_name(int n) {
  return std::string(text::trimmed(at1(Data_Codes, n))) + std::string(text::trimmed(at1(Data_Extensions, n)));
}

// The points of the range first, first + step, ... up to last: the integer
// part of (last - first)/step + 1.5; none for a step that is not positive or
// not finite, or a range that gives none.
int grid_points(float first, float step, float last) {
  if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(first) || !std::isfinite(last)) return 0;
  const float count = (last - first) / step + 1.5f;
  if (!std::isfinite(count) || count < 1.0f) return 0;
  if (count >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(count);
}

void set_grid(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Constant_Step = 1;
  m.NPTS = grid_points(p.Thmin, p.Step, p.Thmax);
  // A standard MaxPOINT grows to the grid; beyond a MaxPOINT the dimension
  // file gives, or the machine's memory, the grid is refused below and
  // nothing is stored.
  if (m.NPTS > Dimension_Limits.MaxPOINT && !Limit_From_Dimension_File(Dimension_Limit::MaxPOINT))
    Grow_Point_Arrays(m.NPTS);
  if (m.NPTS > Dimension_Limits.MaxPOINT) return;
  for (int i = 1; i <= m.NPTS; ++i) Pattern_Points.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}

void echo_range(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  const int npts = at1(Measured_Patterns, n).NPTS;
  const std::string count = fio::fmt("(a,i6)", "    No. of points: ", npts);
  switch (p.Uni) {
    case 1:
      to_both(" ==> T.O.F. range, and number of points:");
      to_both(fio::fmt_apart("(a,f14.6,a,f14.6)", "    TOFmin: ", p.Thmin, "  TOFmax: ", p.Thmax));
      to_both(count);
      break;
    case 2:
      to_both(" ==> Energy range, and number of points:");
      to_both(fio::fmt_apart("(a,f14.6,a,f14.6)", "   Emin: ", p.Thmin, "  Emax: ", p.Thmax));
      to_both(count);
      break;
    default:
      to_both(" ==> Angular range, step and number of points:");
      to_both(fio::fmt_apart("(a,f14.6,a,f14.6,a,f14.6,a,i6)", "     2Thmin: ", p.Thmin, "  2Thmax: ", p.Thmax,
                             "  Step: ", p.Step, "  No. of points: ", npts));
      break;
  }
}

// Why the points of pattern n are taken as of a variable step: the steps of
// the data differ (the smallest and the largest said), or the data file's
// format gives the x of each point, which the reader does not take as a
// constant step even when the steps are equal.
std::string variable_step_reason(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  const int npts = std::min(at1(Measured_Patterns, n).NPTS, Pattern_Points.TXV.allocated() ? Pattern_Points.TXV.extent(0) : 0);
  float smallest = std::numeric_limits<float>::max(), largest = std::numeric_limits<float>::lowest(), reach = 0.0f;
  for (int i = 2; i <= npts; ++i) {
    const float step = Pattern_Points.TXV(i, n) - Pattern_Points.TXV(i - 1, n);
    smallest = std::min(smallest, step);
    largest = std::max(largest, step);
    reach = std::max({reach, std::fabs(Pattern_Points.TXV(i, n)), std::fabs(Pattern_Points.TXV(i - 1, n))});
  }
  // The rounding of the x values as reals, and a thousandth of the step.
  const float tolerance = std::max(0.001f * std::fabs(largest), 4.0f * std::numeric_limits<float>::epsilon() * reach);
  // Four digits: the steps as the data file gives them, without the
  // rounding of their differences.
  const auto shown = [](float x) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.4g", static_cast<double>(x));
    return std::string(text.data());
  };
  if (npts >= 2 && largest - smallest > tolerance)
    return "the x step of the data is not constant (from " + shown(smallest) + " to " + shown(largest) + ")";
  std::string reason = "the data file (Ins " + std::to_string(p.Ins) +
                       ") gives the x of each point without declaring a constant step, though its steps are equal";
  if (p.Ins == 10) reason += " (an XYDATA heading with an INTER line of code 2 declares it)";
  return reason;
}

void load_measured_points(int n) {
  Pattern_Flags_Type& p = Pattern_Slot(n);
  Write_Screen_Line(fio::fmt_apart("(a,i2)", " => Reading intensity file of pattern ", n) + "  " + data_file_name(n));
  Load_Powder_Pattern_Data(n);
  const Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  if (p.Cor == 2 && at1(Correction_Tables, n).Cor_Mode == 2) Normalize_By_Incident_Spectrum(n);
  if (m.Constant_Step == 0 && p.Prf == 1) {
    // The block layout of Prf 1 needs a constant step.
    p.Prf = -3;
    to_listing(" => Prf 1 of pattern " + std::to_string(n) + ": " + variable_step_reason(n) +
               ", so the profile file is written as Prf -3 and the control file is rewritten with Prf -3");
  }
  if (p.Iwg == 2)
    for (int i = 1; i <= m.NPTS; ++i) Pattern_Points.VAR(i, n) = 1.0f;
  else if (p.Iwg == 3)
    Read_Variance_Correction(n, m.NPTS);
  if (p.Ste > 1)
    to_listing(fio::fmt_apart("(a,i2)", " => The number of data points has been reduced by a factor of ", p.Ste));
  echo_range(n);
}

// The sample temperature of pattern n from the series' temperature file:
// the number after "TSAMP" on the first line that names the data file. A
// temperature that cannot be read is said in the listing and by the
// messages (the series' log during a series), and kept for the front end's
// screen; the temperature stays as it was.
void read_sample_temperature(int n) {
  const std::string file(text::trimmed(Temperature_File_Name));
  to_listing(" => Trying to read temperature in the external file: " + file);
  const std::string name = data_file_name(n);
  bool opened = false, found = false;
  float temperature = 0.0f;
  if (fio::open_unit(temperature_unit, file, fio::Open_Mode::read, fio::File_Status::old) == 0) {
    opened = true;
    std::string line;
    for (;;) {
      {
        const fio::Runtime_Error_Kept kept;
        if (fio::read_record(temperature_unit, line) != 0) break;
      }
      line = text::cut_to(line, temperature_line_width);
      const std::size_t tsamp = line.find("TSAMP");
      if (name.empty() || line.find(name) == std::string::npos || tsamp == std::string::npos) continue;
      const fio::Runtime_Error_Kept kept;
      found = fio::read_list(std::string_view(line).substr(tsamp + 5), temperature) == 0;
      break;
    }
  } else {
    fio::init_err_fortran_io();
  }
  fio::close_unit(temperature_unit);
  if (found) {
    at1(Measured_Patterns, n).Tsamp = temperature;
    to_listing(fio::fmt_apart("(a,i3,a,f8.2)", " => The temperature of pattern ", n, " is ", temperature));
    return;
  }
  const std::string why = opened ? " (no line that names " + name + " gives a number after TSAMP)"
                                 : " (the file cannot be opened)";
  const std::string line = fio::fmt("(a,i3,a)", " => Unable to read the temperature of pattern ", n, ":  ") + file + why;
  to_listing(line);
  Write_Screen_Line(line);
  if (Temperature_File_Failure.empty()) Temperature_File_Failure = line;
}

void check_point_count(int n) {
  const int npts = at1(Measured_Patterns, n).NPTS;
  const int max_point = Dimension_Limits.MaxPOINT;
  if (npts <= max_point) return;
  to_listing(Text_And_Count(" => Program can handle only", max_point, 5) + " points");
  to_listing(Text_And_Count("     ", npts, 5) + " points were input");
  Write_Screen_Line(" Too many data points NPTS>MaxPOINT!");
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPOINT, npts)) {
    to_listing(line);
    Write_Screen_Line(line);
  }
  Stop_Warning_Box(" Too many data points ", 1);
  Stop_Program(" Too many data points ");
}

}  // namespace

void Set_Pattern_Points(int n) {
  if (Is_Calculated_Pattern(n))
    set_grid(n);
  else
    load_measured_points(n);
  if (Use_Temperature_File) read_sample_temperature(n);
  check_point_count(n);
}

}  // namespace tlvr::engine
