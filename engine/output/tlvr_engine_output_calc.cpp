// The calculated-pattern file .calc of a file of a sequential series, beside
// the data file: the total calculated profile over the pattern's plot range,
// at constant step or as x-y pairs.
#include <algorithm>
#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

namespace {

std::string block_format(float ymax) {
  if (ymax < 100.0f) return "(8(f7.4,1x))";
  if (ymax < 1000.0f) return "(8(f7.3,1x))";
  if (ymax < 10000.0f) return "(8(f7.2,1x))";
  if (ymax < 100000.0f) return "(8(f7.1,1x))";
  return "(8(f9.0,1x))";
}

}  // namespace

void Write_Calc_File(int n, float ymax) {
  const std::string data_name(text::trimmed(at1(Data_Codes, n)));
  const std::string title(text::trimmed(Pcr_Title));
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const int npts = detail::Points_Of(n);
  const float th1 = pat.Plot_Range[0], th2 = pat.Plot_Range[1];
  const int u = pf::Open_Pattern_File(data_name + ".calc");
  if (u == 0) return;
  const auto yc = [n](int i) { return Pattern_Points.YC(i, n); };
  if (at1(Measured_Patterns, n).Constant_Step == 1) {
    fio::write_record(u, "! Calculated Pattern for " + data_name);
    fio::write_record(u, "! TITLE: " + title);
    const auto index = [&](float x) {
      return pat.Step != 0.0f ? pf::Truncated((x - pat.Thmin) / pat.Step + 1.05f) : 1;
    };
    const int i0 = index(th1), i1 = index(th2);
    // A plot range beyond the data is cut to the points the pattern has;
    // the range line then gives the x of the first and last point written.
    const int c0 = std::clamp(i0, 1, std::max(npts, 1)), c1 = std::clamp(i1, 1, std::max(npts, 1));
    const auto x_of = [&](int i) { return pat.Thmin + static_cast<float>(i - 1) * pat.Step; };
    fio::write_formatted(u, "(3F15.6,A,F10.3)", c0 == i0 ? th1 : x_of(c0), pat.Step, c1 == i1 ? th2 : x_of(c1),
                         "   TSAMP ", at1(Measured_Patterns, n).Tsamp);
    if (npts >= 1 && c1 >= c0) {
      std::vector<float> values;
      for (int i = c0; i <= c1; ++i) values.push_back(yc(i));
      fio::write_formatted(u, block_format(ymax), values);
    }
  } else {
    fio::write_record(u, "XYDATA");
    fio::write_record(u, "! Calculated pattern for data  file: " + data_name);
    fio::write_record(u, "! Calculated pattern using PCR file: " + pf::Run_Code());
    fio::write_record(u, "! Step size is not constant");
    fio::write_record(u, "! TITLE: " + title);
    fio::write_formatted(u, "(A,F10.3)", "TEMP  ", at1(Measured_Patterns, n).Tsamp);
    if (npts >= 1) {
      const std::span<const float> x = Pattern_Points.TXV.slice(n);
      const int i0 = math_general::locate_r(x, npts, th1), i1 = math_general::locate_r(x, npts, th2);
      for (int i = std::max(i0, 1); i <= std::min(i1, npts); ++i)
        fio::write_formatted(u, "(2F14.4)", Pattern_Points.TXV(i, n), yc(i));
    }
  }
  fio::close_unit(u);
}

}  // namespace tlvr::engine
