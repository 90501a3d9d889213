// The phase-contribution file .sub: the part of the calculated profile of a
// pattern that one phase produces at every point, alone or on the
// background, recomputed from the final reflections with the profile's own
// peak shapes.
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

namespace {

constexpr int sub_unit = 23;

// The nearest integer, halves away from zero, held within the range of int
// (0 for a value that is not a number).
int nearest(float v) {
  // Only a NaN differs from itself, and it has to leave here because it would pass both limit
  // tests below and reach std::lround.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31, so a value that gets past both limits fits an int
  // after rounding: 2.5 gives 3, -2.5 gives -3.
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483520.0f) return -2147483647;
  return static_cast<int>(std::lround(v));
}

}  // namespace

// Element k-1 of the result belongs to point k. Points that no reflection reaches stay 0, and the
// background is left to the caller.
std::vector<float> Phase_Contribution(int n, int phase) {
  const int npts = detail::Points_Of(n);
  std::vector<float> c(static_cast<std::size_t>(npts), 0.0f);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const float scale = Profile_Parameters.Profile_Value(phase, 1, n);
  for (int k = 1; k <= npts; ++k) {
    const pf::Reflection_Range range = pf::Point_Reflection_Range(n, k);
    if (range.first == 0 || range.last < range.first) continue;
    const float x = Pattern_Points.TXV(k, n);
    double sum = 0.0;
    for (int j = range.first; j <= range.last; ++j) {
      // The phase is unpacked from the reflection's code first, so that no peak shape is computed
      // for reflections of other phases.
      if (Unpack_Reflection_Code(R.IREFS(j, n)).phase != phase) continue;
      const Point_Peak peak = Reflection_Peak_At(n, j, x);
      if (peak.Phase != phase) continue;
      // Summed in double, since many small peak tails may add up at one point; the result is
      // narrowed to float once, after the loop.
      sum += static_cast<double>(R.FF(j, n)) * R.CORR(j, n) * (peak.Value * R.REFS(j, 3, n) * scale);
    }
    c[static_cast<std::size_t>(k - 1)] = static_cast<float>(sum);
  }
  return c;
}

void Write_Sub_File(int n, int phase) {
  // The open error is checked before the first write to the unit, and the unit stays open until
  // the end of the function.
  Open_Run_File(19, n, phase);
  Stop_On_Output_Open_Error();
  Write_Message_Value(" Contribution to Yi for phase: ", phase, 0.0f, 1);
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const float zero = Global_Parameters.Global_Value(1, n);
  const std::string name = text::pad_to(at1(Phase_Commands, phase).Phase_Name, 30);
  const bool constant_step = at1(Measured_Patterns, n).Constant_Step == 1;
  // With a constant step the header carries start, step and end, less the zero shift: Thmin 10.0
  // and zero 0.02 print 9.98. Otherwise each row carries its own position.
  if (constant_step)
    fio::write_formatted(sub_unit, "(F10.4,F10.6,F10.4,A,I3,1X,A30)", pat.Thmin - zero, pat.Step, pat.Thmax - zero,
                         "   ! Phase No: ", phase, name);
  else
    fio::write_formatted(sub_unit, "(A,I3,1X,A30)", "! Phase No: ", phase, name);

  std::vector<float> values = Phase_Contribution(n, phase);
  // Ipr 2 gives the phase alone; other values put it on the background of the same point.
  if (pat.Ipr != 2)
    for (std::size_t k = 0; k < values.size(); ++k) values[k] += Background_At_Point(static_cast<int>(k) + 1, n);

  if (constant_step) {
    std::vector<int> counts;
    counts.reserve(values.size());
    for (const float v : values) counts.push_back(nearest(v));
    // Ten whole counts to a line, with no positions, as the header's range and step imply them.
    if (!counts.empty()) fio::write_formatted(sub_unit, "(10I8)", counts);
  } else if (pat.Uni == 0 || pat.Uni == 1) {
    const float sycos = Global_Parameters.Global_Value(2, n), sysin = Global_Parameters.Global_Value(3, n);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const float x = Pattern_Points.TXV(static_cast<int>(k) + 1, n);
      // Uni 0 also takes off the displacement shift, which depends on x; Uni 1 takes off the zero
      // alone.
      const float corrected = pat.Uni == 0 ? x - (zero + pf::Displacement_Shift(n, x, sycos, sysin)) : x - zero;
      fio::write_formatted(sub_unit, "(F14.6,F14.4)", corrected, values[k]);
    }
  }
  fio::close_unit(sub_unit);
}

}  // namespace tlvr::engine
