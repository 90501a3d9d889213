// The profile-contribution file .spr of a pattern: at the points where the
// reflections of the profile-matching phases lie, the reflections that reach
// the point and the share of each in the calculated profile there. A later
// run reads it back (Ipr -2, the annealing on profile intensities), so its
// columns are fixed.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"  // Spr_File_Path
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

namespace {

// Must agree with the repeat count in the 8F12.4 format below and with the column heading that
// announces blocks of eight.
constexpr int contributions_per_line = 8;

// Takes degrees; the product and the cosine are in double precision and only the result is rounded
// to float.
float cosd(float x) { return static_cast<float>(std::cos(x * 0.017453292519943295)); }
float sind(float x) { return static_cast<float>(std::sin(x * 0.017453292519943295)); }

// The position of reflection r of phase ph with the zero and the shifts of
// the pattern and the phase.
float working_position(int p, int r, int ph) {
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  const Global_Parameters_Type& G = Global_Parameters;
  const float P = Reflection_Arrays.REFS(r, 2, p);
  const float zero = G.Global_Value(1, p);
  float D = 0.0f;
  if (pat.Uni == 0) {
    const auto V = [&](int slot) { return Profile_Parameters.Profile_Value(ph, slot, p); };
    // The cosine shift uses either the full angle or its half, while the sine shift takes the full
    // angle in both cases. With P = 60, psi is 60 or 30, so a cosine coefficient of 0.1 moves the
    // position by 0.05 or 0.087.
    const float psi = pat.Perp_Displacement ? P : P / 2.0f;
    D = V(95) + (G.Global_Value(2, p) + V(96)) * cosd(psi) + (G.Global_Value(3, p) + V(97)) * sind(P);
  } else if (pat.Uni == 1) {
    const float d = Reflection_Arrays.REFS(r, 4, p);
    // For Npr 10 the -zero cancels the zero added in the return, leaving the stored position
    // unshifted. Other functions add a term in d squared and the pattern's Zero_i.
    D = Phase_Pattern(ph, p).Npr == 10 ? -zero : at1(G.Effective_Dtt2, p) * d * d + at1(Resolution_Table.Zero_i, p);
  }
  return P + zero + D;
}

// The reflections of the pattern, with the phase of each and the sequence
// number of each code-1 reflection of a profile-matching phase.
struct Listed_Reflections {
  // Holds 0 for a reflection whose wavelength code is not 1, so comparisons with a phase number,
  // which starts at 1, pass over it.
  std::vector<int> phase;     // per reflection
  std::vector<int> sequence;  // per reflection, 0 when not listed
};

// Fills only the phases; the sequence numbers stay 0 until Write_Spr_File assigns them in its
// first pass.
Listed_Reflections list_reflections(int p, int total) {
  Listed_Reflections L;
  L.phase.resize(static_cast<std::size_t>(total));
  L.sequence.assign(static_cast<std::size_t>(total), 0);
  for (int r = 1; r <= total; ++r) {
    const Reflection_Code code = Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, p));
    L.phase[static_cast<std::size_t>(r - 1)] = code.wavelength == 1 ? code.phase : 0;
  }
  return L;
}

// The point of pattern p nearest x, 0 when x lies outside the points.
int point_of(int p, float x, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  int i = 0;
  // Adding 1 makes the index start at one and the extra 0.5 turns truncation into rounding: with
  // Thmin 10 and Step 0.1, x = 10.27 gives 2.7 + 1.5 = 4.2, hence point 4 at 10.3.
  if (at1(Measured_Patterns, p).Constant_Step == 1 && pat.Step != 0.0f)
    i = pf::Truncated((x - pat.Thmin) / pat.Step + 1.5f);
  else
    i = math_general::locate_r(Pattern_Points.TXV.slice(p), npts, x);
  return i >= 1 && i <= npts ? i : 0;
}

}  // namespace

// Works in two passes: the first numbers the reflections and collects the points, the second
// evaluates the peaks at those points. The second depends on the sequence numbers and on
// last_matching left by the first.
void Write_Spr_File(int p, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  // Keeps the point indices used below within the points the pattern holds.
  npts = std::clamp(npts, 0, detail::Points_Of(p));
  const int nph = std::clamp(Run_Flags.Nph, 0, Max_Phases);
  int total = 0;
  for (int ph = 1; ph <= nph; ++ph) total += Phase_Reflection_Count(ph, p);
  // Reflection indices run to total, so it may not pass the extent of IREFS; with no array
  // allocated it is 0 and the reflection loops do nothing.
  total = std::min(total, Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0);

  // 1. The listed reflections and the points they collect.
  Listed_Reflections L = list_reflections(p, total);
  std::vector<int> points;
  int last_matching = 0;
  for (int ph = 1; ph <= nph; ++ph) {
    if (at1(Phase_Flags, ph).Jbt != 2) continue;
    last_matching = ph;
    int number = 0;
    for (int r = 1; r <= total; ++r) {
      if (L.phase[static_cast<std::size_t>(r - 1)] != ph) continue;
      // Numbering restarts in each phase and comes before the range tests, so a reflection that is
      // left out still uses up its number: if the third is excluded, the next one is 4.
      L.sequence[static_cast<std::size_t>(r - 1)] = ++number;
      const float x = working_position(p, r, ph);
      if (x > pat.Thmax || pf::In_Excluded_Region(p, x)) continue;
      const int i = point_of(p, x, npts);
      if (i == 0) continue;
      std::size_t k = points.size();
      while (k > 0 && points[k - 1] > i) --k;
      if (k > 0 && points[k - 1] == i) continue;
      if (static_cast<int>(points.size()) < npts) points.push_back(i);
    }
  }

  const std::string name = Spr_File_Path(p);
  const int unit = pf::Open_Pattern_File(name);
  if (unit == 0) return;
  const int npoi = static_cast<int>(points.size());
  int neff = 0;
  if (npoi > 0) {
    // The lower bound of 1 avoids a division by zero, and the 64-bit type carries the arithmetic
    // on KR in 64 bits.
    const std::int64_t m = std::max(Dimension_Limits.MaxREFLX, 1);
    // Takes the second digit of KR in base m: with m = 1000, a KR of 12034 gives 12.
    neff = static_cast<int>((Pattern_Points.KR(points.back(), p) / m) % m);
  }
  fio::write_record(unit, "! Npoi  Neff x-unit");
  fio::write_formatted(unit, "(3I6)", npoi, neff, pat.Uni);
  // For other x units the file ends after the line of counts.
  if (pat.Uni != 0 && pat.Uni != 1) {
    fio::close_unit(unit);
    return;
  }
  fio::write_formatted(unit, "(A,A)",
                       "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ",
                       pat.Uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2");
  fio::write_record(unit, "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");

  // 2.-5. Each collected point with the reflections of the last
  // profile-matching phase that reach it.
  bool unsupported_reported = false;
  std::vector<float> contributions;
  // The capacity reserved here is also the limit on contributions per point tested below; clear()
  // leaves it unchanged, so it holds for each point.
  contributions.reserve(static_cast<std::size_t>(std::max(Dimension_Limits.MaxOVERL, 1)));
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int k = 1; k <= npoi; ++k) {
    const int i = points[static_cast<std::size_t>(k - 1)];
    const float x = Pattern_Points.TXV(i, p);
    const float b = Background_At_Point(i, p);
    const pf::Reflection_Range range = pf::Point_Reflection_Range(p, i);
    contributions.clear();
    int nref1 = 0;
    // A point that no listed reflection reaches keeps its own x in both position columns.
    float first_position = x, last_position = x;
    double S = 0.0;
    for (int t = std::max(range.first, 1); range.last >= 1 && t <= std::min(range.last, total); ++t) {
      if (last_matching == 0 || L.phase[static_cast<std::size_t>(t - 1)] != last_matching) continue;
      const int ph = last_matching;
      // Sequence numbers start at 1, so 0 means that no reflection has been found yet for this
      // point.
      if (nref1 == 0) {
        nref1 = L.sequence[static_cast<std::size_t>(t - 1)];
        first_position = working_position(p, t, ph);
      }
      last_position = working_position(p, t, ph);
      const int npr = Phase_Pattern(ph, p).Npr;
      // The message is given once per file, and the reflection still goes through the evaluation
      // below.
      if (pat.Uni == 1 && npr != 7 && npr != 9 && npr != 10 && npr != 13 && !unsupported_reported) {
        Write_Message_Value(" => No profile contribution in the .spr file for the time-of-flight profile function",
                            npr, 0.0f, 1);
        unsupported_reported = true;
      }
      const Point_Peak peak = Reflection_Peak_At(p, t, x);
      // The stored share leaves out the phase's profile value 1 and FF, which enter only the sum
      // S. A share of 0.5 with a profile value of 2 and FF of 30 adds 30 to S.
      const float value = peak.Phase == ph ? peak.Value * R.REFS(t, 3, p) * R.CORR(t, p) : 0.0f;
      // A contribution beyond the limit is not listed but still counts in S.
      if (contributions.size() < contributions.capacity()) contributions.push_back(value);
      S += static_cast<double>(Profile_Parameters.Profile_Value(ph, 1, p)) * value * R.FF(t, p);
    }
    const int m = static_cast<int>(contributions.size());
    // NRef2 is NRef1 + m - 1, which holds because reflections of one phase carry consecutive
    // numbers: a first number of 12 with three contributions gives 14. With none, the pair is 1
    // and 0.
    if (nref1 == 0) nref1 = 1;  // no reflection: NRef2 = NRef1 - 1
    // A point measured below its background is written as 0, not as a negative intensity.
    const float net = std::max(0.0f, Pattern_Points.Y(i, p) - b);
    const float var = Pattern_Points.VAR(i, p);
    if (pat.Uni == 0 || nph > 1)
      fio::write_formatted(unit, "(4I6,7F12.3)", k, i, nref1, nref1 + m - 1, static_cast<float>(S), var, net, b, x,
                           first_position, last_position);
    else
      fio::write_formatted(unit, "(4I6,7F12.3)", k, i, nref1, nref1 + m - 1, net, var, Pattern_Points.YC(i, p), b, x,
                           first_position, last_position);
    // Nineteen contributions give lines of 8, 8 and 3; a point without contributions gets no line
    // here.
    for (int c = 0; c < m; c += contributions_per_line) {
      const int count = std::min(contributions_per_line, m - c);
      fio::write_formatted(unit, "(24X,8F12.4)",
                           std::span<const float>(contributions).subspan(static_cast<std::size_t>(c),
                                                                         static_cast<std::size_t>(count)));
    }
  }
  fio::close_unit(unit);
}

}  // namespace tlvr::engine
