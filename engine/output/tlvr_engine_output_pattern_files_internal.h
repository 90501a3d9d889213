// Shared by the writers of the pattern files (phase contributions, plot
// files, graphics and anomalous-difference files, IGOR and Grace files, the
// point listing, the profile-contribution file): small questions they ask of
// a pattern.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::pattern_files {

inline constexpr float degrees_per_radian = 57.2958f;

// The excluded regions of pattern n that its arrays hold.
inline int Excluded_Regions(int n) { return std::clamp(Pattern_Slot(n).Nex, 0, Max_Excluded_Regions); }

// x lies in one of the excluded regions of pattern n, limits included.
inline bool In_Excluded_Region(int n, float x) {
  for (int j = 1; j <= Excluded_Regions(n); ++j)
    if (Background_Points.Excluded_Low(j, n) <= x && x <= Background_Points.Excluded_High(j, n)) return true;
  return false;
}

// "" in a run of one pattern, otherwise "_" and the pattern number in as
// many digits as it has.
inline std::string Pattern_Name_Suffix(int n) {
  return Dimension_Limits.NPATT <= 1 ? std::string() : "_" + std::to_string(n);
}

// The 2theta shift of a reflection at r2 degrees by the pattern's SyCos and
// SySin (cos 2theta in place of cos theta when the geometry flag is on),
// with the angle turned into radians by 57.2958 degrees.
inline float Displacement_Shift(int n, float r2, float sycos, float sysin) {
  const float two_theta = r2 / degrees_per_radian;
  const float cos_term = Pattern_Slot(n).Perp_Displacement ? std::cos(two_theta) : std::cos(0.5f * two_theta);
  return sycos * cos_term + sysin * std::sin(two_theta);
}

// The first and last reflection that reach point i of pattern n, from KR
// (both 0 when none does).
struct Reflection_Range {
  int first = 0, last = 0;
};
inline Reflection_Range Point_Reflection_Range(int n, int i) {
  const std::int64_t none = Dimension_Limits.MaxREFLX;
  const std::int64_t kr = Pattern_Points.KR(i, n);
  if (none <= 0 || kr == none) return {};
  Reflection_Range r{static_cast<int>(kr % none), static_cast<int>((kr / none) % none)};
  const int rows = Reflection_Arrays.REFS.allocated() ? Reflection_Arrays.REFS.extent(0) : 0;
  r.last = std::min(r.last, rows);
  return r;
}

// The run's code without trailing blanks.
inline std::string Run_Code() { return std::string(text::trimmed(Control_Code)); }

// Opens `name` for writing (replacing an older file) on a free unit and
// gives the unit; when it cannot be opened, " => Error opening file: "
// and the name go to the screen, the run is to fail (Report_Output_Not_Opened)
// and the result is 0.
inline int Open_Pattern_File(const std::string& name) {
  int unit = -1;
  string_utilities::get_logunit(unit);
  const fortran_io::Runtime_Error_Kept kept;
  if (unit < 1 ||
      fortran_io::open_unit(unit, name, fortran_io::Open_Mode::write, fortran_io::File_Status::replace) != 0) {
    Report_Output_Not_Opened(name);
    return 0;
  }
  return unit;
}

// A real truncated toward zero, held within the range of int (0 for a value
// that is not a number).
inline int Truncated(float v) { return Truncated_Int(v); }

// unit x (1 - phase), the tick height of a phase, held within int.
inline int Tick_Height(int unit, int phase) {
  const long long h = static_cast<long long>(unit) * (1LL - phase);
  return static_cast<int>(std::clamp<long long>(h, -2147483647LL, 2147483647LL));
}

}  // namespace tlvr::engine::pattern_files
