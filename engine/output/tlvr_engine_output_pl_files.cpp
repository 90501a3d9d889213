// The plot files .pl1 (one line per point) and .pl2 (one line per
// reflection) of a pattern, for outside plotting programs: free-format
// numbers (variant 4), integer intensities (5) or fixed-format reals (6).
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Unpack_Reflection_Code
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

namespace {

// Both files of pattern n, open; closed when the object goes.
struct Plot_Files {
  int pl1 = 0, pl2 = 0;
  explicit Plot_Files(int n) {
    const std::string base = pf::Run_Code() + pf::Pattern_Name_Suffix(n);
    pl1 = pf::Open_Pattern_File(base + ".pl1");
    if (pl1 != 0) pl2 = pf::Open_Pattern_File(base + ".pl2");
  }
  ~Plot_Files() {
    if (pl1 != 0) fio::close_unit(pl1);
    if (pl2 != 0) fio::close_unit(pl2);
  }
  Plot_Files(const Plot_Files&) = delete;
  Plot_Files& operator=(const Plot_Files&) = delete;
  bool open() const { return pl1 != 0 && pl2 != 0; }
};

// The corrected position of reflection j: REFS column 2 with the pattern's
// zero and displacement terms (no per-phase terms).
float plot_position(int n, int j) {
  const Global_Parameters_Type& G = Global_Parameters;
  const float r2 = Reflection_Arrays.REFS(j, 2, n);
  return r2 + G.Global_Value(1, n) + pf::Displacement_Shift(n, r2, G.Global_Value(2, n), G.Global_Value(3, n));
}

int reflections_held(int n, int nref) {
  const int rows = Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0;
  return n >= 1 && nref > 0 ? std::min(nref, rows) : 0;
}

// The .pl2 line of variants 5 and 6.
void write_reflection_line(int unit, int n, int j, int height) {
  const Reflection_Code code = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, n));
  fio::write_formatted(unit, "(F14.4,I8,A,3I3,A,I3)", plot_position(n, j), height, " (", code.hkl, ") ",
                       Reflection_Arrays.IHKL(j, n));
}

// Variants 5 and 6: the point lines with their offsets, the reflection
// lines with their tick heights.
void write_fixed(int n, int nref, float bmin, float ymax, bool integers) {
  Plot_Files files(n);
  if (!files.open()) return;
  const Pattern_Points_Type& P = Pattern_Points;
  const int npts = detail::Points_Of(n);
  const float d_offset = ymax / 4.0f, b_offset = bmin / 4.0f, tick = 0.0625f * ymax;
  for (int i = 1; i <= npts; ++i) {
    const float x = P.TXV(i, n);
    const float d = pf::In_Excluded_Region(n, x) ? 0.0f : P.Y(i, n) - P.YC(i, n);
    if (integers)
      fio::write_formatted(files.pl1, "(F14.4,4(1X,I8))", x, pf::Truncated(P.Y(i, n)), pf::Truncated(P.YC(i, n)),
                           pf::Truncated(d) - pf::Truncated(d_offset),
                           pf::Truncated(P.BK(i, n)) - pf::Truncated(b_offset));
    else
      fio::write_formatted(files.pl1, "(5F14.4)", x, P.Y(i, n), P.YC(i, n), d - d_offset, P.BK(i, n) - b_offset);
  }
  const int whole_tick = pf::Truncated(tick);
  for (int j = 1; j <= reflections_held(n, nref); ++j) {
    const int phase = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, n)).phase;
    const int height =
        integers ? pf::Tick_Height(whole_tick, phase) : pf::Truncated(tick * static_cast<float>(1 - phase));
    write_reflection_line(files.pl2, n, j, height);
  }
}

// A number in its shortest form that reads back to the same value.
std::string shortest(float v) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return std::string(buffer.data(), result.ptr);
}

std::string free_line(std::initializer_list<float> values) {
  std::string line;
  for (const float v : values) {
    line += ' ';
    line += shortest(v);
  }
  return line;
}

// The first and last point of excluded region e of pattern n.
std::array<int, 2> region_points(int n, int e, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const std::array<float, 2> limits = {Background_Points.Excluded_Low(e, n), Background_Points.Excluded_High(e, n)};
  std::array<int, 2> at{};
  for (std::size_t k = 0; k < 2; ++k) {
    int i = 0;
    if (at1(Measured_Patterns, n).Constant_Step == 1 && pat.Step != 0.0f)
      i = pf::Truncated((limits[k] - pat.Thmin) / pat.Step + 1.5f);
    else
      i = math_general::locate_r(Pattern_Points.TXV.slice(n), npts, limits[k]);
    at[k] = std::clamp(i, 1, std::max(npts, 1));
  }
  return at;
}

}  // namespace

void Write_Pl_Files_Alt6(int n, int nref, float bmin, float ymax) { write_fixed(n, nref, bmin, ymax, false); }

void Write_Pl_Files_Alt5(int n, int nref, float bmin, float ymax) { write_fixed(n, nref, bmin, ymax, true); }

void Write_Pl_Files(int n, int nref, float bmin, float ymax) {
  if (!(ymax - bmin > 0.0f)) return;
  const Pattern_Points_Type& P = Pattern_Points;
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const int npts = detail::Points_Of(n);
  // The curves go to zero inside the excluded regions in copies of their
  // own: the pattern's arrays stay as they are for the later files.
  std::vector<float> y(static_cast<std::size_t>(npts)), yc(static_cast<std::size_t>(npts));
  for (int i = 1; i <= npts; ++i) {
    y[static_cast<std::size_t>(i - 1)] = P.Y(i, n);
    yc[static_cast<std::size_t>(i - 1)] = P.YC(i, n);
  }
  const int nex = pf::Excluded_Regions(n);
  for (int e = 1; e <= nex && npts > 0; ++e) {
    const std::array<int, 2> at = region_points(n, e, npts);
    for (int i = at[0]; i <= at[1]; ++i) y[static_cast<std::size_t>(i - 1)] = yc[static_cast<std::size_t>(i - 1)] = 0.0f;
  }

  Plot_Files files(n);
  if (!files.open()) return;
  for (int i = 1; i <= npts; ++i) {
    const float x = P.TXV(i, n);
    const float yo = y[static_cast<std::size_t>(i - 1)], ycal = yc[static_cast<std::size_t>(i - 1)];
    fio::write_record(files.pl1, free_line({x, yo, ycal, yo - ycal}));
    for (int e = 1; e <= nex; ++e) {
      const float lo = Background_Points.Excluded_Low(e, n), hi = Background_Points.Excluded_High(e, n);
      const int tenths = pf::Truncated(10.0f * x);
      if (pf::Truncated(10.0f * (lo - pat.Step)) == tenths)
        fio::write_record(files.pl1, free_line({lo - pat.Step, 0.0f, 0.0f, 0.0f}));
      else if (pf::Truncated(10.0f * hi) == tenths)
        fio::write_record(files.pl1, free_line({hi + pat.Step, 0.0f, 0.0f, 0.0f}));
    }
  }
  for (int j = 1; j <= reflections_held(n, nref); ++j) {
    const int tenths = pf::Truncated(10.0f * Reflection_Arrays.REFS(j, 2, n));
    bool inside = false;
    for (int e = 1; e <= nex && !inside; ++e)
      inside = pf::Truncated(10.0f * Background_Points.Excluded_Low(e, n)) < tenths &&
               tenths < pf::Truncated(10.0f * Background_Points.Excluded_High(e, n));
    if (inside) continue;
    const int phase = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, n)).phase;
    fio::write_record(files.pl2, free_line({plot_position(n, j), static_cast<float>(10 - phase), 0.8f}));
  }
}

}  // namespace tlvr::engine
