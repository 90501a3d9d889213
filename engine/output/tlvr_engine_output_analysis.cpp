// The analysis of a refined pattern on the summary: expected Rp from
// simulated counting noise, residuals over four regions, the reflection range
// and average width, the effective number of reflections once peak overlap
// is accounted for, and the indicators of each phase.
#include <algorithm>  // clamp, max, min
#include <bit>        // bit_cast
#include <cmath>      // fabs, sqrt, trunc
#include <cstdint>
#include <cstdlib>  // abs
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Unpack_Reflection_Code
#include "tlvr_engine_messages.h"  // Set_Random_Seed
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_analysis_internal.h"
#include "tlvr_engine_profile.h"  // Background_Refined
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"       // cosd_sp, sind_sp, locate_r
#include "tlvr_random_generators.h"  // random_poisson

namespace tlvr::engine {

namespace fio = fortran_io;
namespace mg = math_general;
using namespace analysis_detail;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr std::array<double, levels> window = {1.0, 0.5, 0.25};

// The pattern's data the analysis reads, gathered once.
struct Pattern_View {
  int p = 1;
  int npts = 0;
  bool constant_step = true;
  float thmin = 0.0f, step = 1.0f;
  int uni = 0;
  float zero = 0.0f, sycos = 0.0f, sysin = 0.0f, zero_shift = 0.0f, dtt1 = 0.0f, dtt2 = 0.0f, lambda1 = 1.0f;
  bool geometry_alt = false;
  std::span<const float> txv;  // TXV(1..npts) of the pattern

  // Point index of x: by the constant step, else the interval of TXV that
  // holds x; outside the pattern it is the nearest end point.
  int point_of(float x) const {
    if (npts < 1) return 0;
    if (constant_step) {
      // Adding 1.5 rounds to the nearest point and makes the index 1-based: with thmin 10, step
      // 0.5 and x 11.2 it is trunc(2.4 + 1.5) = 3, the point at 11.0. The clamp comes before the
      // cast because converting a double outside the int range is undefined.
      const double i = std::trunc((static_cast<double>(x) - thmin) / step + 1.5);
      return static_cast<int>(std::clamp(i, 1.0, static_cast<double>(npts)));
    }
    return std::clamp(mg::locate_r(txv, npts, x), 1, npts);
  }
};

Pattern_View view_of(int p) {
  Pattern_View v;
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Global_Parameters_Type& G = Global_Parameters;
  v.p = p;
  // NPTS is held to the allocated rows, so loops over 1..npts and the TXV subspan below stay
  // inside the arrays; a negative NPTS becomes an empty pattern.
  v.npts = std::clamp(at1(Measured_Patterns, p).NPTS, 0, Pattern_Points.Y.extent(0));
  v.constant_step = at1(Measured_Patterns, p).Constant_Step == 1;
  v.thmin = s.Thmin;
  v.step = s.Step;
  v.uni = s.Uni;
  v.zero = G.Global_Value(1, p);
  v.sycos = G.Global_Value(2, p);
  v.sysin = G.Global_Value(3, p);
  v.zero_shift = at1(Resolution_Table.Zero_i, p);
  v.dtt1 = at1(G.Effective_Dtt1, p);
  v.dtt2 = at1(G.Effective_Dtt2, p);
  v.lambda1 = s.Lambda[0];
  v.geometry_alt = s.Perp_Displacement;
  v.txv = Pattern_Points.TXV.slice(p).subspan(0, static_cast<std::size_t>(v.npts));
  return v;
}

// One reflection of the pattern as the reflection pass sees it.
struct Reflection_Entry {
  int phase = 0;
  bool code_one = false;  // first-wavelength reflection
  float fwhm = 0.0f, position = 0.0f, x = 0.0f;
};

// Reflections of other wavelengths stay in the list, so element r - 1 is reflection r of the
// tables; reflection_pass relies on that when it turns the limits from KR into list indices. count
// must not exceed the rows of the reflection arrays, which the caller ensures by clamping.
std::vector<Reflection_Entry> reflections_of(const Pattern_View& v, int count) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::vector<Reflection_Entry> list(static_cast<std::size_t>(count));
  for (int r = 1; r <= count; ++r) {
    Reflection_Entry& e = list[static_cast<std::size_t>(r - 1)];
    const Reflection_Code code = Unpack_Reflection_Code(R.IREFS(r, v.p));
    e.phase = code.phase;
    e.code_one = code.wavelength == 1;
    e.fwhm = R.REFS(r, 1, v.p);
    e.position = R.REFS(r, 2, v.p);
    const float d = R.REFS(r, 4, v.p);
    float shift = 0.0f;
    if (v.uni == 1) {
      // Quadratic in d: dtt2 2, d 1.5 and zero_shift 0.1 give 4.5 + 0.1 = 4.6. The linear term is
      // not added, since s_of takes position itself as dtt1 * d.
      shift = v.dtt2 * d * d + v.zero_shift;
    } else if (v.uni == 2) {
      shift = d != 0.0f ? v.dtt2 / (d * d) : 0.0f;
    } else {
      float zero_ph = 0.0f, sycos_ph = 0.0f, sysin_ph = 0.0f;
      // The phase comes from a packed code, so it is range-checked before it indexes the phase
      // tables. Phases without their own shifts keep the three zeros, and the pattern-wide terms
      // apply alone.
      if (e.phase >= 1 && e.phase <= Max_Phases && Phase_Pattern(e.phase, v.p).Ph_Shift != 0) {
        zero_ph = Profile_Parameters.Profile_Value(e.phase, 95, v.p);
        sycos_ph = Profile_Parameters.Profile_Value(e.phase, 96, v.p);
        sysin_ph = Profile_Parameters.Profile_Value(e.phase, 97, v.p);
      }
      // The cosine takes half the position, which is theta when position is 2theta, unless the
      // alternative geometry asks for the full angle; the sine below uses the full position in
      // both cases.
      const float psi = v.geometry_alt ? e.position : e.position / 2.0f;
      shift = zero_ph + (v.sycos + sycos_ph) * mg::cosd_sp(psi) + (v.sysin + sysin_ph) * mg::sind_sp(e.position);
    }
    // x includes zero and shift and is used for point lookup, excluded regions and the overlap
    // window, while s, Q and the printed positions use the uncorrected position.
    e.x = e.position + v.zero + shift;
  }
  return list;
}

// Parameter kinds, counts and appearances over the tables of numbers, in the
// order that gives a parameter its kind: the pattern's global slots, then
// phase by phase its profile slots, its propagation-vector components and
// the parameters of its atoms.
void classify_parameters(Analysis_Values& v) {
  const int p = v.pattern;
  // Numbers outside 1..n_refined, such as 0, are ignored. The first meeting fixes a parameter's
  // kind and counts it once; later ones raise appearances, and distinct too if the table kind
  // differs. Number 5 met in a global slot and then on an atom ends with kind global, appearances
  // 2 and distinct 1, and adds to nglob but not to nint.
  const auto meet = [&](int number, int table_kind, int phase, bool preferred) {
    if (number < 1 || number > v.n_refined) return;
    const std::size_t j = static_cast<std::size_t>(number - 1);
    ++v.appearances[j];
    if (v.kind[j] == kind_none) {
      v.kind[j] = table_kind;
      // Null for the global slots, which pass phase 0; the kind_global case does not touch it. A
      // parameter shared by several phases counts for the phase where it is met first.
      Phase_Indicators* ph = phase >= 1 ? &v.phases[static_cast<std::size_t>(phase - 1)] : nullptr;
      switch (table_kind) {
        case kind_global: ++v.nglob; break;
        case kind_profile:
        // Vector components count as profile parameters but keep their own kind, so a number
        // shared with a profile slot is still a correlation of distinct kinds.
        case kind_vector:
          ++v.nprof;
          ++ph->n_profile;
          break;
        default:
          ++v.nint;
          ++ph->n_intensity;
          if (preferred) v.preferred_orientation = true;
      }
    } else if (v.kind[j] != table_kind) {
      ++v.distinct[j];
    }
  };
  // The global slots must come first: the first meeting decides the kind, so another order would
  // move shared parameters between the counts.
  for (int k = 1; k <= Global_Parameter_Slots; ++k) meet(Global_Parameters.Global_Number(k, p), kind_global, 0, false);
  const Profile_Parameters_Type& PP = Profile_Parameters;
  // Runs on across phases, because their atoms follow one another in one table: with 3 atoms in
  // phase 1 and 2 in phase 2, the second phase reads atoms 4 and 5.
  int atom = 0;
  for (int f = 1; f <= v.nph; ++f) {
    if (p <= PP.Patterns())
      for (int a = 1; a <= Profile_Parameter_Slots; ++a) {
        // Slots 12 and 13 sit among the profile slots but are classed as intensity-affecting and
        // can set preferred_orientation, which write_warnings tests later.
        const bool preferred = a == 12 || a == 13;
        meet(PP.Profile_Number(f, a, p), preferred ? kind_intensity : kind_profile, f, preferred);
      }
    const Phase_Flags_Type& flags = at1(Phase_Flags, f);
    const auto& vectors = at1(Phase_Blocks, f).K_Vector_Number;
    const int nvk = std::clamp(flags.Nvk, 0, static_cast<int>(vectors.size()));
    for (int k = 0; k < nvk; ++k)
      for (int c = 0; c < 3; ++c) meet(vectors[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)], kind_vector, f, false);
    for (int n = 0; n < std::max(flags.Nat, 0) && atom < Max_Atoms; ++n) {
      ++atom;
      for (int k = 1; k <= Atom_Parameter_Slots; ++k)
        meet(Atom_Parameters.Atom_Number(atom, k), kind_intensity, f, false);
    }
  }
}

// The point index range [first, second] of each excluded region.
std::vector<std::array<int, 2>> excluded_points(const Pattern_View& v) {
  std::vector<std::array<int, 2>> ranges;
  const int nex = std::clamp(Pattern_Slot(v.p).Nex, 0, Max_Excluded_Regions);
  for (int k = 1; k <= nex; ++k)
    ranges.push_back({v.point_of(Background_Points.Excluded_Low(k, v.p)),
                      v.point_of(Background_Points.Excluded_High(k, v.p))});
  return ranges;
}

struct Point_Sums {
  double simulated = 0.0;  // S
  std::array<double, 4> region{};
};

// The seed of the simulated counting noise: the one a caller set, else one
// drawn from the pattern's own counts and variances, so that the expected
// Rp is the same in every run of the same input (and differs between
// patterns).
std::array<int, 2> noise_seed(const Pattern_View& v) {
  if (Simulation_Seed[0] != 0) return Simulation_Seed;
  // FNV-1a over the pattern number and the bits of every count and variance.
  std::uint64_t hash = 14695981039346656037ull;
  // Shifting feeds in the lowest byte first, so the hash does not depend on the byte order of the
  // machine. The unsigned product wraps modulo 2^64, which the hash relies on.
  const auto mix = [&hash](std::uint32_t word) {
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (word >> (8 * byte)) & 0xffu;
      hash *= 1099511628211ull;
    }
  };
  mix(static_cast<std::uint32_t>(v.p));
  mix(static_cast<std::uint32_t>(v.npts));
  const Pattern_Points_Type& P = Pattern_Points;
  for (int i = 1; i <= v.npts; ++i) {
    mix(std::bit_cast<std::uint32_t>(P.Y(i, v.p)));
    mix(std::bit_cast<std::uint32_t>(P.VAR(i, v.p)));
  }
  // A first value of 0 would leave the seed to the clock.
  const auto low = static_cast<std::uint32_t>(hash), high = static_cast<std::uint32_t>(hash >> 32);
  return {static_cast<int>(low == 0 ? 1u : low), static_cast<int>(high)};
}

Point_Sums point_sums(const Pattern_View& v) {
  // Seeding at the start of each call makes the draws below repeatable. One Poisson value is drawn
  // per point that passes the tests, so a change in which points are skipped also changes the
  // noise of later points.
  Set_Random_Seed(noise_seed(v));
  Point_Sums sums;
  const int p = v.p;
  const bool refined_background = Background_Refined(p);
  const std::int64_t max_reflx = Dimension_Limits.MaxREFLX;
  const std::vector<std::array<int, 2>> excluded = excluded_points(v);
  // Integer quarter; the last region takes the remainder. With 10 points q is 2 and the regions
  // are 1-2, 3-4, 5-6 and 7-10; with fewer than 4 points everything falls in the last one.
  const int q = v.npts / 4;
  const Pattern_Points_Type& P = Pattern_Points;
  for (int i = 1; i <= v.npts; ++i) {
    const std::int64_t kr = P.KR(i, p);
    // A KR equal to MaxREFLX leaves the point out in any case. KR 0 unpacks to an empty reflection
    // range in reflection_pass, and such a point counts only if the background is refined.
    if (kr == max_reflx || (!refined_background && kr == 0)) continue;
    bool inside = false;
    for (const auto& [i1, i2] : excluded) inside = inside || (i1 <= i && i <= i2);
    if (inside) continue;
    const float y = P.Y(i, p), var = P.VAR(i, p);
    // Converts intensity to counts, since a Poisson variance equals its mean. For y 50 and var 25,
    // a is 2 and the mean is 100 counts; a draw of 108 gives back 54 and adds |50 - 54| = 4.
    // Without a positive variance, y is taken as counts.
    float a = var > 0.0f ? y / var : 1.0f;
    // A factor this small, including the 0 that y of 0 gives, is replaced by 1, so the division by
    // a below stays finite.
    if (a < 1.0e-4f) a = 1.0f;
    const int k = random_generators::random_poisson(y * a);
    sums.simulated += std::fabs(static_cast<double>(y) - static_cast<double>(k) / a);
    const int region = i <= q ? 0 : i <= 2 * q ? 1 : i <= 3 * q ? 2 : 3;
    sums.region[static_cast<std::size_t>(region)] += static_cast<double>(y) - P.YC(i, p);
  }
  return sums;
}

struct Reflection_Pass {
  int first = 0, last = 0;  // 1-based, 0 when none counted
  double fwhm_sum = 0.0;
};

// Fills counted, effective and the reflection fields of the phases. The phase fractions must be
// set before, because they are the weights of the overlap sums.
Reflection_Pass reflection_pass(const Pattern_View& v, Analysis_Values& a, const std::vector<Reflection_Entry>& list) {
  Reflection_Pass pass;
  const int p = v.p;
  const int nex = std::clamp(Pattern_Slot(p).Nex, 0, Max_Excluded_Regions);
  // Excluded regions are widened by a multiple of the peak's own FWHM, so a peak centred just
  // outside is dropped too. With factor 2 and FWHM 0.1, a region from 30 to 31 rejects x from 29.8
  // to 31.2.
  const float margin_factor = Pattern_Slot(p).Wdt * Pattern_Slot(p).Excluded_Margin_Factor;
  // At least 1, as it serves as divisor and modulus when KR is unpacked.
  const std::int64_t max_reflx = std::max(Dimension_Limits.MaxREFLX, 1);
  const int count = static_cast<int>(list.size());
  // A phase outside 1..nph weighs 0, so its reflections neither contribute nor reduce the
  // contribution of their neighbours.
  const auto fraction = [&](int phase) {
    return phase >= 1 && phase <= a.nph ? a.phases[static_cast<std::size_t>(phase - 1)].fraction : 0.0;
  };
  for (int r = 1; r <= count; ++r) {
    const Reflection_Entry& e = list[static_cast<std::size_t>(r - 1)];
    const float margin = margin_factor * e.fwhm;
    bool skipped = false;
    for (int k = 1; k <= nex && !skipped; ++k)
      skipped = Background_Points.Excluded_Low(k, p) - margin <= e.x && e.x <= Background_Points.Excluded_High(k, p) + margin;
    if (skipped || !e.code_one) continue;
    ++a.counted;
    if (a.counted == 1) pass.first = r;
    pass.last = r;
    pass.fwhm_sum += e.fwhm;
    const int ip = v.point_of(e.x);
    const std::int64_t kr = ip >= 1 ? Pattern_Points.KR(ip, p) : 0;
    // KR holds two reflection numbers as first + MaxREFLX * last: with MaxREFLX 1000, 12007
    // unpacks to t1 7 and t2 12. The loop below tests just these candidates instead of the whole
    // list. KR 0 gives 1 and 0, so the loop does not run.
    std::int64_t t1 = kr % max_reflx;
    if (t1 <= 0) t1 = 1;
    const std::int64_t t2 = std::min<std::int64_t>((kr / max_reflx) % max_reflx, count);
    const bool own_phase = e.phase >= 1 && e.phase <= a.nph;
    if (own_phase) {
      Phase_Indicators& ph = a.phases[static_cast<std::size_t>(e.phase - 1)];
      if (e.fwhm < ph.sharpest_fwhm) {
        ph.sharpest_fwhm = e.fwhm;
        ph.sharpest_position = e.position;
        ph.sharpest_found = true;
      }
    }
    // near gathers neighbours of any phase, for the effective number of the pattern; same gathers
    // those of the reflection's own phase, for enref. A reflection inside its own candidate range
    // is part of both sums.
    Per_Level near{}, same{};
    for (std::int64_t t = t1; t <= t2; ++t) {
      const Reflection_Entry& n = list[static_cast<std::size_t>(t - 1)];
      if (!n.code_one) continue;
      for (int w = 0; w < levels; ++w) {
        // The window is sized by the width of e, not of n, so a broad peak may count a sharp one
        // as its neighbour without the reverse.
        const auto half = static_cast<float>(window[static_cast<std::size_t>(w)] * e.fwhm);
        if (!In_Range(n.x, e.x - half, e.x + half)) continue;
        near[static_cast<std::size_t>(w)] += fraction(n.phase);
        if (n.phase == e.phase) same[static_cast<std::size_t>(w)] += fraction(e.phase);
      }
    }
    const double f = fraction(e.phase);
    // For one phase with fraction 1, three peaks inside one another's windows have near 3, add 1/3
    // each and so count as one reflection. The floor of 1 keeps an isolated peak of a phase with
    // fraction 0.6 at 0.6 instead of 0.6 / 0.6 = 1.
    for (std::size_t w = 0; w < levels; ++w) a.effective[w] += f / std::max(near[w], 1.0);
    if (own_phase) {
      Phase_Indicators& ph = a.phases[static_cast<std::size_t>(e.phase - 1)];
      for (std::size_t w = 0; w < levels; ++w) ph.enref[w] += f / std::max(same[w], 1.0);
      ++ph.n_reflections;
    }
  }
  return pass;
}

// s of a reflection at P: 1/d in reciprocal angstrom.
double s_of(const Pattern_View& v, float P) {
  // Inverts P = dtt1 * d: with dtt1 5000 and P 10000, d is 2 and s is 0.5. The quadratic term is
  // ignored, and P must not be 0.
  if (v.uni == 1) return static_cast<double>(v.dtt1) / P;
  if (v.uni == 2) return static_cast<double>(P) / v.dtt1;
  return 2.0 * mg::sind_sp(P / 2.0f) / v.lambda1;
}

std::string none_fields(int count, int width) {
  std::string text;
  // width must be at least 4, the length of the word, or the unsigned conversion turns a negative
  // pad into a huge one. A width of 10 gives six blanks, which lines up with an F10.4 column.
  for (int k = 0; k < count; ++k) text += std::string(static_cast<std::size_t>(width - 4), ' ') + "none";
  return text;
}

void write_global_indicators(const Pattern_View& v, const Analysis_Values& a, const Reflection_Pass& pass,
                             const Point_Sums& sums, double expected_rp, double expected_crp) {
  const int u = summary_unit;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, v.p);
  const std::string dashes = "       ----------------------------------------------------";
  fio::write_formatted(u, "(/,/,A)", dashes);
  fio::write_formatted(u, "(A,I2,A)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", v.p, "   -");
  fio::write_formatted(u, "(A,/,/)", dashes);
  fio::write_formatted(u, "(A,/)", " => GLOBAL INDICATORS:");
  fio::write_record(u, "    The first and last reflections appears at:");
  const char* texts[] = {"    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", "    s (angstroms-1) => ",
                         "    D (angstroms  ) => ", "    sin(theta/lamb) => ", "    Q (angstroms-1) => "};
  // With nothing counted, pass.first and pass.last are still 0, which is no valid row of REFS, so
  // this test must come before they are used as indices.
  if (a.counted == 0) {
    fio::write_record(u, texts[0] + none_fields(2, 14));
    for (int k = 1; k <= 3; ++k) fio::write_record(u, texts[k] + none_fields(2, 10));
    fio::write_formatted(u, "(A,/)", texts[4] + none_fields(2, 10));
    fio::write_record(u, "    The average FWHM is: " + none_fields(1, 8) + "  Fwhm(av)/step = " + none_fields(1, 8));
  } else {
    const float P1 = R.REFS(pass.first, 2, v.p), P2 = R.REFS(pass.last, 2, v.p);
    const double s1 = s_of(v, P1), s2 = s_of(v, P2);
    fio::write_formatted(u, "(A,2F14.3)", texts[0], P1, P2);
    fio::write_formatted(u, "(A,2F10.4)", texts[1], shown(s1), shown(s2));
    // The remaining lines follow from s alone: 0.5 gives D = 2, sin(theta)/lambda = 0.25 and Q = 2
    // pi * 0.5 = 3.1416.
    fio::write_formatted(u, "(A,2F10.4)", texts[2], shown(1.0 / s1), shown(1.0 / s2));
    fio::write_formatted(u, "(A,2F10.4)", texts[3], shown(0.5 * s1), shown(0.5 * s2));
    fio::write_formatted(u, "(A,2F10.4,/)", texts[4], shown(two_pi * s1), shown(two_pi * s2));
    const double average = pass.fwhm_sum / a.counted;
    fio::write_formatted(u, "(2(A,F8.4))", "    The average FWHM is: ", average, "  Fwhm(av)/step = ",
                         shown(a.fwhm_over_step));
  }
  const auto& r = sums.region;
  fio::write_formatted(u, "(/,A,4F11.2,A,/,A,F11.2,/)", " => Sum(Yiobs-Yical): ", r[0], r[1], r[2], r[3],
                       " <- Four regions", "            Total ->  ", r[0] + r[1] + r[2] + r[3]);
  fio::write_formatted(u, "(A,F8.2,A,F8.2)", "  Expected Rp (background uncorrected): ", shown(expected_rp),
                       " Observed-> ", S.Rp);
  fio::write_formatted(u, "(A,F8.2,A,F8.2)", "  Expected cRp(background   corrected): ", shown(expected_crp),
                       " Observed-> ", S.Rp_Conv);
  fio::write_formatted(u, "(A,F8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", shown(S.Rp / expected_rp));
  fio::write_formatted(u, "(A,F8.2)", "  Weighted Average Bragg R-factor: ", shown(a.weighted_bragg));
  fio::write_formatted(u, "(A,F8.2)", "  Weighted Average      RF-factor: ", shown(a.weighted_rf));
  fio::write_formatted(u, "(A,F8.2,/)", "  Reduced Chi-square : ", S.Chi2_B);
  fio::write_formatted(u, "(A,I6)", " => Total number of \"independent\" reflections: ", a.counted);
  fio::write_formatted(u, "(A,/,3(A,F6.1,/))", "    Effective number (account for resolution) of reflections: ",
                       "                      at level p=1.00  :", a.effective[0],
                       "                      at level p=0.50  :", a.effective[1],
                       "                      at level p=0.25  :", a.effective[2]);
  fio::write_formatted(u, "(A,/,A,/,A,/,/,A,/,/,A,/)", "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                       "    is the fraction of the total area of the current phase and ",
                       "   \"nearest\" is the number of adjacent reflections verifying the formula:",
                       "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
                       "   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  fio::write_formatted(u, "(3(A,I6,/),A)", " =>             Number of global  refined parameters: ", a.nglob,
                       "                Number of profile refined parameters: ", a.nprof,
                       "    Number of intensity-affecting refined parameters: ", a.nint,
                       "      (Preferred orientation belongs to this class)   ");
  const double m = std::max(a.nint, 1);
  fio::write_formatted(u, "(/,A,3(/,A,F6.1))",
                       " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
                       "      Ratio ( Optimistic view,p=0.25): ", a.effective[2] / m,
                       "      Ratio (Pessimistic view,p=1.00): ", a.effective[0] / m,
                       "      Ratio (   Eclectic view,p=0.50): ", a.effective[1] / m);
  if (Run_Flags.Rpa > 0) {
    fio::write_formatted(rpa_unit, "(A,2F8.3)", "EXRP ", shown(expected_rp), shown(S.Rp / expected_rp));
    fio::write_formatted(rpa_unit, "(A,I5,3F8.2)", "REFL ", a.counted, a.effective);
    fio::write_formatted(rpa_unit, "(A,3I5)", "REFP ", a.nglob, a.nprof, a.nint);
    fio::write_formatted(rpa_unit, "(A,3F8.2)", "SOLV ", a.effective[0] / m, a.effective[1] / m, a.effective[2] / m);
  }
}

void write_phase_indicators(const Pattern_View& v, const Analysis_Values& a) {
  const int u = summary_unit;
  fio::write_formatted(u, "(/,A,/)", " => PHASE DEPENDENT INDICATORS:");
  fio::write_record(u, " => Positions and FWHM of the sharpest reflection");
  fio::write_formatted(u, "(/,A,/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  for (int f = 1; f <= a.nph; ++f) {
    if (!Listed_Phase(f, v.p)) continue;
    const Phase_Indicators& ph = a.phases[static_cast<std::size_t>(f - 1)];
    if (!ph.sharpest_found) {
      fio::write_record(u, fio::fmt("(I8,2X)", f) + none_fields(1, 9) + fio::fmt("(F9.4)", ph.sharpest_fwhm) +
                               none_fields(1, 9) + none_fields(2, 9) + none_fields(1, 7));
      continue;
    }
    const double P = ph.sharpest_position, H = ph.sharpest_fwhm;
    double Q = 0.0, DQ = 0.0, dd = 0.0;
    if (v.uni == 0) {
      Q = 2.0 * two_pi * mg::sind_sp(static_cast<float>(P / 2.0)) / v.lambda1;
      // The factor is 4 pi * pi / 360: Q = 4 pi sin(theta) / lambda differentiated, with the FWHM
      // in 2theta halved to theta and turned from degrees into radians.
      DQ = 0.1096622 * H * mg::cosd_sp(static_cast<float>(P / 2.0)) / v.lambda1;
      dd = 100.0 * DQ / Q;
    } else if (v.uni == 1 || v.uni == 2) {
      Q = v.uni == 1 ? two_pi * v.dtt1 / P : two_pi * P / v.dtt1;
      // Q goes as 1/P or as P, so its relative width is H / P in both cases: H 50 at P 10000 gives
      // 0.5 percent, and DQ is 0.005 Q.
      dd = 100.0 * H / P;
      DQ = Q * H / P;
    }
    float volume = Profile_Parameters.Phase_Volume_Terms(f, 1, v.p);
    // Falls back to the stored cell volume when the volume term is not positive, as the volume is
    // a divisor below.
    if (volume <= 0.0f) volume = Phase_Pattern(f, v.p).Cell_Volume;
    // The constant is 2 pi^2. Reciprocal lattice points have a density of volume * Q^2 / (2 pi^2)
    // per unit of Q, and its inverse is their mean spacing; Nsym widens it because equivalent
    // points fall on one reflection.
    const double delta = 19.739208 * at1(Phase_Symmetry, f).Nsym / (volume * Q * Q);
    fio::write_formatted(u, "(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", f, P, H, shown(Q), shown(DQ), shown(delta),
                         shown(dd));
  }
  fio::write_formatted(u, "(/,A,/,A,/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                       " Delta is the expected step between consecutive reflections at Q");
  fio::write_record(u, " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  fio::write_record(u, "                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int f = 1; f <= a.nph; ++f) {
    if (!Listed_Phase(f, v.p)) continue;
    const Phase_Indicators& ph = a.phases[static_cast<std::size_t>(f - 1)];
    fio::write_formatted(u, "(1X,I5,F8.2,3I8,3F8.2)", f, shown(100.0 * ph.fraction), ph.n_intensity, ph.n_profile,
                         ph.n_reflections, ph.enref);
    const double m = std::max(ph.n_intensity, 1);
    // The 38 blanks match 1X, I5, F8.2 and 3I8 of the row above (1 + 5 + 8 + 24), so the ratios
    // land under the Enref columns.
    fio::write_formatted(u, "(38X,3F8.2)", ph.enref[0] / m, ph.enref[1] / m, ph.enref[2] / m);
  }
  fio::write_formatted(u, "(7(A,/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                       " Nintdp: Number of intensity-affecting refined parameters",
                       " Nprofp: Number of profile refined parameters",
                       "   Nref: Number \"independent\" contributing reflections",
                       "  Enref: Effective Number of reflections for each p-value",
                       "R:p=1/n: Ratio Enref(Effective)/Nintdp");
}

}  // namespace

// The steps build on each other: the fractions of step 1 weight the reflection pass, whose widths
// feed step 5, and the writers read what was stored. sum_iobs is also an output: for phases with
// Irf other than 4 the sums are overwritten by fractions of their total.
void Analyse_Refinement(int pattern, int nph, int n_refined, std::span<float> bragg_chi2, std::span<float> r_bragg,
                        std::span<float> rf, std::span<float> sum_iobs) {
  Analysis_Values a;
  a.pattern = pattern;
  a.nph = std::clamp(nph, 0, std::min<int>({Max_Phases, static_cast<int>(bragg_chi2.size()),
                                            static_cast<int>(r_bragg.size()), static_cast<int>(rf.size()),
                                            static_cast<int>(sum_iobs.size())}));
  a.n_refined = std::max(n_refined, 0);
  a.bragg_chi2 = bragg_chi2;
  a.phases.resize(static_cast<std::size_t>(a.nph));
  a.kind.assign(static_cast<std::size_t>(a.n_refined), kind_none);
  a.appearances.assign(static_cast<std::size_t>(a.n_refined), 0);
  a.distinct.assign(static_cast<std::size_t>(a.n_refined), 0);
  const Pattern_View v = view_of(pattern);

  // 1. Phase fractions and weighted R-factors; phases of integrated data
  // keep the caller's value.
  double total = 0.0;
  for (int f = 1; f <= a.nph; ++f)
    if (Phase_Pattern(f, pattern).Irf != 4) total += sum_iobs[static_cast<std::size_t>(f - 1)];
  for (int f = 1; f <= a.nph; ++f) {
    const std::size_t i = static_cast<std::size_t>(f - 1);
    if (Phase_Pattern(f, pattern).Irf == 4) {
      a.phases[i].fraction = sum_iobs[i];
      continue;
    }
    // Sums of 300 and 100 become 0.75 and 0.25; with r_bragg 4 and 8 the weighted average is 3 + 2
    // = 5. A total of 0 gives fractions of 0 rather than a division by zero.
    const double fraction = total > 0.0 ? sum_iobs[i] / total : 0.0;
    sum_iobs[i] = static_cast<float>(fraction);
    a.phases[i].fraction = fraction;
    a.weighted_bragg += fraction * r_bragg[i];
    a.weighted_rf += fraction * rf[i];
  }

  // 2. Expected Rp and the region sums.
  const Point_Sums sums = point_sums(v);
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, pattern);
  const double expected_rp = 100.0 * sums.simulated / S.Sum_Yobs;
  const double expected_crp = 100.0 * sums.simulated / S.Sum_Ynet;

  // 3. Parameter kinds.
  classify_parameters(a);

  // 4. Reflection pass.
  int count = 0;
  // Uses the phase count of the run rather than a.nph, so the total may include phases beyond the
  // caller's arrays; those weigh 0 in the reflection pass.
  for (int f = 1; f <= std::min(Run_Flags.Nph, Max_Phases); ++f)
    if (!at1(Codeword_State.Phase_Inactive, f)) count += Phase_Reflection_Count(f, pattern);
  count = std::clamp(count, 0, Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0);
  const std::vector<Reflection_Entry> list = reflections_of(v, count);
  const Reflection_Pass pass = reflection_pass(v, a, list);

  // 5. Average width over the step.
  if (a.counted > 0) {
    const double average = pass.fwhm_sum / a.counted;
    if (v.constant_step)
      a.fwhm_over_step = average / v.step;
    else if (v.npts >= 2)
      a.fwhm_over_step = average * (v.npts - 1) / (v.txv[static_cast<std::size_t>(v.npts - 1)] - v.txv[0]);
  }

  write_global_indicators(v, a, pass, sums, expected_rp, expected_crp);
  write_phase_indicators(v, a);
  Write_Deviation_Analysis_And_Advice(a);
}

}  // namespace tlvr::engine
