// The profile file of a pattern, in its column layout (TAB-separated points
// and reflections) and its block layout, as the plotting programs read it.
#include <algorithm>  // max, min
#include <array>
#include <span>
#include <cmath>  // cos, sin
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"  // Unpack_Reflection_Code
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"  // Background_At_Point
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// Writes one pattern to profile_file_unit in either of two layouts. Write_Prf_File makes the
// column layout: it settles the variant, derives one scale from ymax for all intensities, writes
// the header lines and then puts the reflections after the points or beside them. Write_Prf_Blocks
// makes the block layout from a Prf_Blocks, which Write_Prf_Short fills from the pattern's arrays.
// Both share the count and vector helpers and read the global pattern, phase and reflection data,
// so these must hold their final values before the call. The order of the lines is part of the
// layout, since the header counts describe what follows.
constexpr std::string_view tab = "\t";
constexpr float to_radians = 0.017453292519943295f;

// The scale of the column layout: s a power of ten that brings m = s Ymax
// below 1e6 (taken from Ymax each round, so that the written values always
// fit their fields), the tick step T and the two point formats by m.
struct Intensity_Scale {
  float s = 1.0f;
  float m = 0.0f;
  int tick = 0;
  std::string short_format;
  std::string long_format;
};

// For ymax 2.5e6 one round gives s 0.1 and m 2.5e5, hence no decimals and a tick step of 15625.
// For ymax 800 s stays 1, with three decimals and a step of 50.
Intensity_Scale intensity_scale(float ymax) {
  Intensity_Scale scale;
  scale.m = ymax;
  // A power of ten below 1e-45 is 0: the loop ends there whatever ymax is.
  while (scale.m >= 1.0e6f && scale.s > 0.0f) {
    scale.s = 0.1f * scale.s;
    scale.m = ymax * scale.s;
  }
  if (!(scale.m < 1.0e6f)) scale.m = 0.0f;  // not a number: no ticks, four decimals
  scale.tick = static_cast<int>(scale.m * 0.0625f);
  const char* decimals = scale.m < 100.0f      ? "4"
                         : scale.m < 1000.0f   ? "3"
                         : scale.m < 10000.0f  ? "2"
                         : scale.m < 100000.0f ? "1"
                                               : "0";
  // The outer parenthesis is still open here: the short format closes it after the five point
  // columns, the long one after the reflection fields.
  const std::string values = std::string("(f12.4,4(a,f8.") + decimals + ")";
  scale.short_format = values + ")";
  scale.long_format = values + ",a,f12.4,a,i8,a,3i3,a,2i3)";
  return scale;
}

// The block format of the short layout, by Ymax.
std::string block_format(float ymax) {
  // The limits apply to ymax itself, as the block layout uses no scale: 5000 gives (8(f7.2,1x)),
  // eight values to a line.
  const char* decimals = ymax < 100.0f      ? "4"
                         : ymax < 1000.0f   ? "3"
                         : ymax < 10000.0f  ? "2"
                         : ymax < 100000.0f ? "1"
                                            : "0";
  return std::string("(8(f7.") + decimals + ",1x))";
}

// The points of the pattern, at most as many as its columns hold.
int points_of(int n) {
  // An array that is not allocated counts as zero points, so the loops over the points do nothing.
  const int held = Pattern_Points.Y.allocated() ? Pattern_Points.Y.extent(0) : 0;
  return std::clamp(at1(Measured_Patterns, n).NPTS, 0, held);
}
// Clamped so that the result can serve as the last index into the per-phase arrays.
int phases() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }

void put(std::string_view line) { fio::write_record(profile_file_unit, line); }

// The title and the cell and group of phase 1 on one line.
std::string title_line(int n) {
  std::string_view title = Pcr_Title;
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  // Without a phase the cell stays six zeros and the line keeps its form.
  std::array<float, 6> cell{};
  if (Run_Flags.Nph >= 1)
    for (int k = 1; k <= 6; ++k) at1(cell, k) = Profile_Parameters.Phase_Pattern_Cell(1, k, n);
  const std::string symbol = text::pad_to(Phase_Symmetry[0].Space_Group_Symbol, space_group_symbol_width);
  std::string buffer = fio::fmt("(A,3F10.5,3F10.4,A)", "  CELL: ", cell[0], cell[1], cell[2], cell[3], cell[4],
                                cell[5], "   SPGR: " + symbol);
  buffer.resize(200, ' ');
  return std::string(text::trimmed(title)) + "  " + std::string(text::trimmed(buffer));
}

// The three instrument values of the counts lines: Zero, SyCos, SySin for
// 2theta, otherwise Zero plus the resolution file's shift, Dtt1 and Dtt2.
std::array<float, 3> instrument_values(int n) {
  const Global_Parameters_Type& G = Global_Parameters;
  if (Pattern_Slot(n).Uni == 0) return {G.Global_Value(1, n), G.Global_Value(2, n), G.Global_Value(3, n)};
  return {G.Global_Value(1, n) + at1(Resolution_Table.Zero_i, n), at1(G.Effective_Dtt1, n),
          at1(G.Effective_Dtt2, n)};
}

// Counts of phases first..last, then their Nvk (and Nex when asked).
std::vector<int> phase_counts(int n, int first, int last, bool with_nex) {
  std::vector<int> v;
  // Two passes keep like numbers together: phases with 120 and 80 reflections and Nvk 0 and 1 give
  // 120, 80, 0, 1, not pairs by phase.
  for (int ph = first; ph <= last; ++ph) v.push_back(Phase_Reflection_Count(ph, n));
  for (int ph = first; ph <= last; ++ph) v.push_back(at1(Phase_Flags, ph).Nvk);
  if (with_nex) v.push_back(Pattern_Slot(n).Nex);
  return v;
}

// One line per propagation vector of every phase, in phase order.
void write_vector_lines() {
  for (int ph = 1; ph <= phases(); ++ph) {
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    const std::vector<std::array<float, 3>>& vectors = at1(Phase_Blocks, ph).K_Vector;
    for (int j = 1; j <= f.Nvk; ++j) {
      // A vector that K_Vector does not hold is written as zeros, so the number of lines agrees
      // with the Nvk values in the counts lines.
      const std::array<float, 3> k = j <= static_cast<int>(vectors.size()) ? at1(vectors, j) : std::array<float, 3>{};
      fio::write_formatted(profile_file_unit, "(3F10.5)", k);
    }
  }
}

int excluded_regions(int n) { return std::clamp(Pattern_Slot(n).Nex, 0, Max_Excluded_Regions); }

bool excluded(int n, int nex, float x) {
  // Both limits belong to the region. The caller takes nex from excluded_regions, which keeps j
  // within the arrays.
  for (int j = 1; j <= nex; ++j)
    if (Background_Points.Excluded_Low(j, n) <= x && x <= Background_Points.Excluded_High(j, n)) return true;
  return false;
}

// The position of reflection j where the profile calculation puts its peak,
// with the zero and displacement terms of the pattern and the phase.
float reflection_position(int n, int j, int ph) {
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const Global_Parameters_Type& G = Global_Parameters;
  const float r2 = Reflection_Arrays.REFS(j, 2, n);
  const float r4 = Reflection_Arrays.REFS(j, 4, n);
  switch (pat.Uni) {
    case 0: {
      // A phase number outside the arrays adds no terms of its own; the pattern's terms still
      // apply.
      const bool own = ph >= 1 && ph <= Max_Phases;
      const auto phase_value = [&](int slot) { return own ? Profile_Parameters.Profile_Value(ph, slot, n) : 0.0f; };
      const float zero = G.Global_Value(1, n) + phase_value(95);
      const float c = G.Global_Value(2, n) + phase_value(96);
      const float s = G.Global_Value(3, n) + phase_value(97);
      // r2 is 2theta in degrees. At r2 = 60 theta is 30 degrees: c is multiplied by 0.5 with
      // Perp_Displacement and by 0.866 without it, s by 0.866 either way.
      const float theta = 0.5f * r2 * to_radians;
      const float cos_term = pat.Perp_Displacement ? std::cos(2.0f * theta) : std::cos(theta);
      return r2 + zero + c * cos_term + s * std::sin(2.0f * theta);
    }
    case 1:
      // With Npr 10 column 2 is the position as it stands, without the zero and Dtt2 terms.
      if (pat.Npr == 10) return r2;
      return r2 + G.Global_Value(1, n) + at1(Resolution_Table.Zero_i, n) + at1(G.Effective_Dtt2, n) * r4 * r4;
    case 2:
      return r2 + G.Global_Value(1, n) + at1(G.Effective_Dtt2, n) / (r4 * r4);
    default:
      return r2;
  }
}

// What a reflection line carries: position, tick level, indices, vector
// number and wavelength.
struct Reflection_Item {
  float position = 0.0f;
  int level = 0;
  Reflection_Code code;
  int ihkl = 0;
};

Reflection_Item reflection_item(int n, int j, int tick) {
  Reflection_Item item;
  item.code = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, n));
  item.position = reflection_position(n, j, item.code.phase);
  // Phase 1 has level 0 and each further phase lies one tick step lower: with a step of 50, phase
  // 3 is at -100.
  item.level = tick * (1 - item.code.phase);
  item.ihkl = Reflection_Arrays.IHKL(j, n);
  return item;
}

// The four intensity columns of point i.
struct Point_Values {
  float x, obs, cal, dif, bck;
};

Point_Values point_values(int n, int i, int nex, const Intensity_Scale& sc, float d_offset, float b_offset) {
  const Pattern_Points_Type& P = Pattern_Points;
  Point_Values v{};
  v.x = P.TXV(i, n);
  const float y = P.Y(i, n), yc = P.YC(i, n);
  v.obs = sc.s * y;
  v.cal = sc.s * yc;
  // Inside an excluded region the difference runs flat along its own zero line, -d_offset, while
  // obs and cal keep their values. Both offsets arrive already scaled, so they are subtracted
  // after sc.s has been applied.
  v.dif = excluded(n, nex, v.x) ? -d_offset : sc.s * (y - yc) - d_offset;
  v.bck = sc.s * Background_At_Point(i, n) - b_offset;
  return v;
}

}  // namespace

void Write_Prf_File(int n, int nref, int nvk_total, float bmin, float ymax) {
  Pattern_Flags_Type& pat = Pattern_Slot(n);
  if (pat.Prf != 3 && pat.Prf != -3) return;
  const int npts = points_of(n);
  const int nph = phases();
  // Holds the reflection loops below to rows that exist; without an allocated array there are
  // none.
  nref = std::clamp(nref, 0, Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0);

  int listed = 0;
  for (int ph = 1; ph <= nph; ++ph) listed += Phase_Reflection_Count(ph, n);
  // Beside the points there is one line per point, so 500 reflections do not fit next to 400
  // points and the reflections then follow the points instead. pat is a reference: the new value
  // stays in the pattern's flags after the call. beside has to be set after this line, because the
  // count formats, the heading and the body all depend on it.
  if (pat.Prf == -3 && listed > npts) pat.Prf = 3;
  const bool beside = pat.Prf == -3;

  const Intensity_Scale sc = intensity_scale(ymax);
  // The difference curve is lowered by a quarter of the scaled maximum. m already includes the
  // scale but bmin does not, hence the factor s in the next line.
  const float d_offset = sc.m / 4.0f;
  const float b_offset = sc.s * bmin / 4.0f;

  put(title_line(n));
  const std::array<float, 3> inst = instrument_values(n);
  fio::write_formatted(profile_file_unit, "(I3,I7,5F12.5,I5)", nph, npts, pat.Lambda[0], pat.Lambda[1], inst,
                       pat.Uni);
  const char* counts17 = beside ? "(17I5)" : "(17I6)";
  // Eight phases give 8 + 8 + 1 = 17 numbers, just one full record. Ten phases give a line of 16
  // and then one of 2 + 2 + 1 = 5, with Nex last in both cases.
  if (nph <= 8) {
    fio::write_formatted(profile_file_unit, counts17, phase_counts(n, 1, nph, true));
  } else {
    fio::write_formatted(profile_file_unit, beside ? "(16I5)" : "(16I6)", phase_counts(n, 1, 8, false));
    fio::write_formatted(profile_file_unit, counts17, phase_counts(n, 9, nph, true));
  }
  if (nvk_total != 0) write_vector_lines();
  const int nex = excluded_regions(n);
  for (int j = 1; j <= nex; ++j)
    fio::write_formatted(profile_file_unit, "(2F14.5)", Background_Points.Excluded_Low(j, n),
                         Background_Points.Excluded_High(j, n));

  // For any other Uni the heading line is left out altogether.
  const char* first_label = pat.Uni == 0 ? " 2Theta" : pat.Uni == 1 ? " T.O.F." : pat.Uni == 2 ? " Energy" : nullptr;
  if (first_label != nullptr) {
    std::string heading = std::string(first_label) + "\tYobs\tYcal\tYobs-Ycal\tBackg";
    if (beside) heading += "\tBragg";
    heading += "\tPosr\t(hkl)\tK";
    put(heading);
  }

  if (!beside) {
    for (int i = 1; i <= npts; ++i) {
      const Point_Values v = point_values(n, i, nex, sc, d_offset, b_offset);
      fio::write_formatted(profile_file_unit, sc.short_format, v.x, tab, v.obs, tab, v.cal, tab, v.dif, tab, v.bck);
    }
    // Four blank columns, as wide as the f8 fields, stand where a point line has its intensities.
    // The tick level thus falls under Posr, while the position shares the first column with the x
    // of the points.
    constexpr std::string_view empty_column = "        ";
    for (int j = 1; j <= nref; ++j) {
      const Reflection_Item r = reflection_item(n, j, sc.tick);
      fio::write_formatted(profile_file_unit, "(F12.4,9A,I8,A,3I3,A,2I3)", r.position, tab, empty_column, tab,
                           empty_column, tab, empty_column, tab, empty_column, tab, r.level, "\t(", r.code.hkl,
                           ")\t", r.ihkl, r.code.wavelength);
    }
    return;
  }
  // Line i carries point i and reflection i, which have nothing in common but the line. Points
  // past the last reflection follow in the short format.
  const int paired = std::min(npts, nref);
  for (int i = 1; i <= paired; ++i) {
    const Point_Values v = point_values(n, i, nex, sc, d_offset, b_offset);
    const Reflection_Item r = reflection_item(n, i, sc.tick);
    fio::write_formatted(profile_file_unit, sc.long_format, v.x, tab, v.obs, tab, v.cal, tab, v.dif, tab, v.bck,
                         tab, r.position, tab, r.level, "\t(", r.code.hkl, ")\t", r.ihkl, r.code.wavelength);
  }
  for (int i = paired + 1; i <= npts; ++i) {
    const Point_Values v = point_values(n, i, nex, sc, d_offset, b_offset);
    fio::write_formatted(profile_file_unit, sc.short_format, v.x, tab, v.obs, tab, v.cal, tab, v.dif, tab, v.bck);
  }
}

void Write_Prf_Blocks(int n, const Prf_Blocks& b) {
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  // The shorter block sets the count, so the number in the header holds for both blocks and
  // first() below does not ask for more than a span has.
  const int npts = static_cast<int>(std::min(b.first.size(), b.second.size()));
  const int nph = phases();
  const int nref = std::clamp(b.nref, 0, Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0);

  put(b.title_line);
  fio::write_formatted(profile_file_unit, "(A,F9.4)", "3111   1.0000", b.zero);
  fio::write_formatted(profile_file_unit, "(2F8.3,F8.5,2I8)", pat.Thmax, pat.Thmin, pat.Step, 8, pat.Uni);
  fio::write_formatted(profile_file_unit, "(I3,I7,5F10.5)", nph, npts, pat.Lambda[0], pat.Lambda[1], b.instrument);
  if (nph <= 8) {
    fio::write_formatted(profile_file_unit, "(16I5)", phase_counts(n, 1, nph, false));
  } else {
    fio::write_formatted(profile_file_unit, "(16I5)", phase_counts(n, 1, 8, false));
    fio::write_formatted(profile_file_unit, "(16I5)", phase_counts(n, 9, nph, false));
  }
  fio::write_formatted(profile_file_unit, b.block_format, b.first.first(static_cast<std::size_t>(npts)));
  fio::write_formatted(profile_file_unit, b.block_format, b.second.first(static_cast<std::size_t>(npts)));

  std::vector<int> codes;
  std::vector<float> positions;
  std::vector<int> vectors;
  for (int j = 1; j <= nref; ++j) {
    // The codes go out packed, and the positions as column 2 holds them, without the corrections
    // of reflection_position; the zero and instrument values stand in the header lines instead.
    codes.push_back(Reflection_Arrays.IREFS(j, n));
    positions.push_back(Reflection_Arrays.REFS(j, 2, n));
    vectors.push_back(Reflection_Arrays.IHKL(j, n));
  }
  fio::write_formatted(profile_file_unit, "(8I10)", codes);
  fio::write_formatted(profile_file_unit, "(10F8.3)", positions);
  const int nex = excluded_regions(n);
  fio::write_formatted(profile_file_unit, "(I8)", pat.Nex);
  for (int j = 1; j <= nex; ++j)
    fio::write_formatted(profile_file_unit, "(2F8.2)", Background_Points.Excluded_Low(j, n),
                         Background_Points.Excluded_High(j, n));
  // The vector numbers were gathered along with the codes and positions but come last, after the
  // vector lines. With nvk_total 0 the file ends at the excluded regions.
  if (b.nvk_total == 0) return;
  write_vector_lines();
  fio::write_formatted(profile_file_unit, "(24I3)", vectors);
}

void Write_Prf_Short(int n, int nvk_total, int nref, float zero, float ymax) {
  const int npts = points_of(n);
  // A span's first() must not be given more than its length. npts is held to the extent of Y, so
  // YC has to be at least as long as Y.
  const auto column = [npts](std::span<const float> values) { return values.first(static_cast<std::size_t>(npts)); };
  Prf_Blocks b;
  b.title_line = title_line(n);
  b.zero = zero;
  b.instrument = instrument_values(n);
  b.first = column(Pattern_Points.Y.slice(n));
  b.second = column(Pattern_Points.YC.slice(n));
  b.block_format = block_format(ymax);
  b.nref = nref;
  b.nvk_total = nvk_total;
  Write_Prf_Blocks(n, b);
}

}  // namespace tlvr::engine
