// The per-point sum of a constant-wavelength pattern in the general mode:
// the peaks of the reflections that reach the point, the derivative of the
// point by every refined parameter, the weighted terms of the normal
// equations; and the pattern driver that computes each reflection once, just
// before the first point that needs it.
#include <cmath>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"

namespace tlvr::engine {

namespace pi = profile_internal;
using namespace profile_internal;

namespace profile_internal {

// Turns reflections and their derivative rows into calculated points and normal equations.
// Calc_Profile_Dispatch first sorts the refined parameters into kinds, then Sweep_Pattern lets
// Run_Point_Pass call the reflection and point routines and flushes the sums. At a point, each
// reflection's row from the ring is scaled by the peak and corrected by one factor per kind, so
// the shape derivatives are worked out once per kind and not per parameter. The kinds are shared
// by the threads, while the cached peaks and the block store belong to one thread; the kinds must
// be ready before the points are summed.
Parameter_Kinds_Type Parameter_Kinds = Data_Record(Parameter_Kinds);

// The kind of the n-th slot, n from 0 to 4, of a group of five consecutive profile slots that
// starts at a reflection's icod. With n = 1, code 7 gives kind_tch_lorentz and the other codes
// kind_none, whose factor stays 0.
Derivative_Kind Group_Kind(int code, int n) {
  static constexpr std::array<Derivative_Kind, 5> tch = {kind_tch_gauss, kind_tch_lorentz, kind_position,
                                                         kind_tch_gauss, kind_tch_lorentz};
  static constexpr std::array<Derivative_Kind, 5> other = {kind_width_left, kind_none, kind_position,
                                                           kind_width_left, kind_none};
  return code == 7 ? tch[static_cast<std::size_t>(n)] : other[static_cast<std::size_t>(n)];
}

// Gives each refined parameter one kind per phase. Later marks overwrite earlier ones, so the
// order of the calls decides when several slots share a parameter number.
void Classify_Parameters(int p) {
  const int npar = std::clamp(Run_Flags.Refined_Parameter_Count, 0, Dimension_Limits.MaxPARAM);
  Parameter_Kinds_Type& PK = Parameter_Kinds;
  PK.pattern = p;
  PK.parameters = npar;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  for (int ph = 1; ph <= Max_Phases; ++ph) {
    std::vector<std::uint8_t>& kind = at1(PK.kind, ph);
    // Entry 0 is unused because parameter numbers start at 1. What no mark reaches stays an
    // intensity parameter, as do all entries of phases beyond Nph.
    kind.assign(static_cast<std::size_t>(npar) + 1, kind_intensity);
    if (ph > Run_Flags.Nph) continue;
    const int code = Phase_Pattern(ph, p).Npr;
    const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
    const auto mark_number = [&](int n, Derivative_Kind k) {
      // Slots without a valid parameter number fall out here, so the marks below need not test
      // whether a slot is refined.
      if (n >= 1 && n <= npar) kind[static_cast<std::size_t>(n)] = k;
    };
    const auto mark = [&](std::initializer_list<int> slots, Derivative_Kind k) {
      for (int s : slots) mark_number(PP.Profile_Number(ph, s, p), k);
    };
    const auto mark_range = [&](int first, int last, Derivative_Kind k) {
      for (int s = first; s <= last; ++s) mark_number(PP.Profile_Number(ph, s, p), k);
    };
    // Globals 1, 2 and 3 and slots 95 to 97 are the shifts from which Peak_In_Reach builds the
    // centre.
    const auto mark_positions = [&](Derivative_Kind k) {
      for (int s : {1, 2, 3, 9}) mark_number(GP.Global_Number(s, p), k);
      mark({95, 96, 97}, k);
      if (pf.ModS != 0) {
        mark_range(38, 40, k);
        mark_range(64, 84, k);
      }
    };
    // Cell parameters and propagation vector numbers share a kind whose factor is half that of
    // kind_position.
    const auto mark_cell = [&](Derivative_Kind k) {
      mark_range(6, 11, k);
      for (const auto& numbers : at1(Phase_Blocks, ph).K_Vector_Number)
        for (int n : numbers) mark_number(n, k);
    };
    const auto mark_asymmetry = [&] {
      mark({14, 36}, kind_asym_a);
      mark({35, 37}, kind_asym_b);
    };
    // Codes 7 and 12 leave the loop with their own marks, because slots 41 and 42, among others,
    // mean something else in the branch further down.
    if (code == 7) {
      mark({3, 4, 5}, kind_tch_gauss);
      mark_range(18, 32, kind_tch_strain);
      mark({34}, kind_tch_gauss);
      mark({43, 44, 45}, kind_tch_gauss);
      mark({15}, kind_tch_lorentz_tan);
      mark({16}, kind_tch_lorentz);
      if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3) mark_range(51, 59, kind_tch_lorentz);
      mark_cell(kind_cell);
      mark({33}, kind_tch_xi);
      mark_positions(kind_position);
      mark({41}, kind_s_l);
      mark({42}, kind_d_l);
      mark_asymmetry();
      continue;
    }
    if (code == 12) {
      mark({3, 4, 5}, kind_width_left);
      mark_range(18, 32, kind_width_left);
      mark({34, 43, 44, 45}, kind_width_left);
      mark_cell(kind_cell);
      mark({17, 15, 33}, kind_eta);
      mark_positions(kind_position);
      mark({41}, kind_s_l);
      mark({42}, kind_d_l);
      mark_asymmetry();
      continue;
    }
    mark({3, 4, 5}, kind_width_left);
    if (code == 11) mark({46, 47, 48}, kind_width_right);
    mark_range(18, 32, kind_width_both);
    mark({34}, kind_width_both);
    if (code == 11) {
      // For code 11 these two slots belong to the left and right widths, not to S_L and D_L as for
      // codes 7 and 12.
      mark({41}, kind_width_left);
      mark({42}, kind_width_right);
    }
    mark({43, 44, 45}, kind_width_left);
    mark_positions(kind_position);
    mark_asymmetry();
    // Marked after the positions here, so a number shared by both ends as kind_cell; in the
    // branches for codes 7 and 12 the positions come later and win.
    mark_cell(kind_cell);
    if (code == 5) mark({17, 15, 33}, kind_eta);
    if (code == 11) {
      mark({17, 15, 33}, kind_eta);
      mark({49, 50}, kind_eta_right);
    }
    if (code == 6) mark({17, 15, 16}, kind_eta);
    if (code == 4) {
      // The first of these slots that names a parameter decides its kind.
      std::vector<bool> seen(static_cast<std::size_t>(npar) + 1, false);
      // These marks overwrite the ones made above. A number held by slots 17 and 42 becomes
      // kind_tripled_eta, since slot 17 comes first.
      const std::array<std::pair<int, Derivative_Kind>, 5> rows = {
          std::pair{17, kind_tripled_eta}, std::pair{15, kind_tripled_low}, std::pair{16, kind_tripled_high},
          std::pair{41, kind_tripled_shift}, std::pair{42, kind_tripled_high_slope}};
      for (const auto& [slot, k] : rows) {
        const int n = PP.Profile_Number(ph, slot, p);
        if (n < 1 || n > npar || seen[static_cast<std::size_t>(n)]) continue;
        seen[static_cast<std::size_t>(n)] = true;
        mark_number(n, k);
      }
    }
  }
  for (int ph = 1; ph <= Max_Phases; ++ph) {
    const std::vector<std::uint8_t>& kind = at1(PK.kind, ph);
    // The exceptions to kind_intensity, with zero-based parameter indices, which the point sum
    // corrects after adding a whole row. With three parameters of which only the second is a
    // position, the list holds the single pair of 1 and kind_position.
    std::vector<std::pair<int, std::uint8_t>>& other = at1(PK.other, ph);
    other.clear();
    for (int n = 1; n <= npar; ++n)
      if (kind[static_cast<std::size_t>(n)] != kind_intensity) other.emplace_back(n - 1, kind[static_cast<std::size_t>(n)]);
  }
}

// The totals that blocks are committed to and that Flush_Normal_Sums empties into RJAC and VX.
Normal_Sums Point_Sums = Data_Record(Point_Sums);

// Depends on the widths alone and not on the point, so the point sum makes it once per cached
// peak.
Tch_Partials Tch_Partials_Of(float hg, float hl, float H) {
  Tch_Partials t;
  Tch_Derivatives(hg, hl, H, t.dH_dhg, t.dH_dhl, t.deta_dhg, t.deta_dhl);
  return t;
}

void Tch_Width_Factors(std::array<float, kind_count>& fac, float d2, float d3, float hg, float hl, float H,
                       float hss, float xi, float tann) {
  Tch_Width_Factors(fac, d2, d3, Tch_Partials_Of(hg, hl, H), hg, hl, hss, xi, tann);
}

// Chain rule from the derivatives d2 by the total width H and d3 by the mixing eta to the Gaussian
// and Lorentzian parts. DG carries 1/hg and kind_tch_gauss another 0.5, together the derivative of
// hg by hg squared.
void Tch_Width_Factors(std::array<float, kind_count>& fac, float d2, float d3, const Tch_Partials& t, float hg,
                       float hl, float hss, float xi, float tann) {
  // A width fixed after coming out negative gives its parameters nothing.
  const float DL = Lorentzian_Width_Fixed(hl) ? 0.0f : d3 * t.deta_dhl + d2 * t.dH_dhl;
  // The test also keeps the division from being reached for a width that Gaussian_Width_Fixed
  // reports.
  const float DG = Gaussian_Width_Fixed(hg) ? 0.0f : (d3 * t.deta_dhg + d2 * t.dH_dhg) / hg;
  // Without a strain width there is nothing to scale by, and the zero avoids a division by it.
  const float DS = hss > 0.0f ? DL / hss : 0.0f;
  fac[kind_tch_gauss] = 0.5f * DG;
  // xi shares the strain between the two parts: at xi = 0 only DG * tann is left, at xi = 1 only
  // DS.
  fac[kind_tch_strain] = xi * DS + DG * tann * (1.0f - xi) * (1.0f - xi);
  fac[kind_tch_lorentz] = DL;
  fac[kind_tch_lorentz_tan] = DL * tann;
  fac[kind_tch_xi] = (xi - 1.0f) * hss * DG * tann + DL;
}

}  // namespace profile_internal

namespace {

constexpr float to_degrees = 57.29578f;

// The peaks of the reflections, one per overlap slot (Peak_In_Reach), on
// each thread, and the generation of the thread's peaks: an entry of an
// older generation is taken again.
thread_local std::vector<pi::Slot_Peak> slot_peaks;
thread_local unsigned slot_generation = 1;


}  // namespace

namespace profile_internal {

// Gathers views of pattern p's columns and its shift values once, ahead of the loop over
// reflections. The shifts are copies, so the result has to be taken anew after the globals change.
Peak_Columns Pattern_Peak_Columns(int p) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Global_Parameters_Type& GP = Global_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Columns cols;
  cols.p = p;
  cols.refs = R.REFS.slice(p);
  cols.rows = static_cast<std::size_t>(R.REFS.extent(0));
  cols.halfl = R.HALFL.slice(p);
  cols.irefs = R.IREFS.slice(p);
  cols.zero = GP.Global_Value(1, p);
  cols.sycos = GP.Global_Value(2, p);
  cols.sysin = GP.Global_Value(3, p);
  cols.wdt2 = pat.Wdt * pat.Wdt;
  cols.perpendicular = pat.Perp_Displacement;
  // At least 1, because the slot of a reflection is found modulo this number.
  cols.overlap = std::max(Dimension_Limits.MaxOVERL, 1);
  return cols;
}

// The peak of reflection j in its overlap slot, taken again when anything it
// is made of has changed.
Slot_Peak* Peak_In_Reach(const Peak_Columns& cols, int j, float x, bool phase_shifts) {
  // With overlap 100, reflections 5 and 105 both use slot 6, and each evicts the other.
  return Peak_In_Reach(cols, j, j % cols.overlap + 1, x, phase_shifts);
}

// Returns null for an index outside the tables, for a reflection that does not contribute and for
// a point outside the window. The caller must pass c within 1 .. overlap, as it is not checked.
// The pointer is good until another reflection takes the slot or the vector grows.
Slot_Peak* Peak_In_Reach(const Peak_Columns& cols, int j, int c, float x, bool phase_shifts) {
  const int p = cols.p;
  const std::size_t jr = static_cast<std::size_t>(j - 1);
  if (j < 1 || jr >= cols.rows || jr >= cols.halfl.size() || jr >= cols.irefs.size()) return nullptr;
  const int overlap = cols.overlap;
  // One more than the overlap, since slots count from 1.
  if (slot_peaks.size() < static_cast<std::size_t>(overlap) + 1) slot_peaks.resize(static_cast<std::size_t>(overlap) + 1);
  Slot_Peak& peak = slot_peaks[static_cast<std::size_t>(c)];
  // The columns of REFS lie one after another: with 1000 rows, reflection 5 has its width at index
  // 4, its position at 1004 and its factor at 2004.
  const float P2 = cols.refs[jr + cols.rows], H = cols.refs[jr], HR = cols.halfl[jr];
  const int packed = cols.irefs[jr];
  // Only these values are compared. A change in GAM, CORR, FF or the asymmetry terms alone goes
  // unnoticed until Forget_Slot_Peaks raises the generation.
  if (peak.generation != slot_generation || peak.reflection != j || peak.packed != packed || peak.P2 != P2 ||
      peak.H != H || peak.HR != HR) {
    // Clearing the whole entry also drops positioned, ring_taken and tch_made, so that the parts
    // filled in on demand are made again for the new reflection.
    peak = {};
    peak.generation = slot_generation;
    peak.reflection = j;
    peak.packed = packed;
    peak.P2 = P2;
    peak.H = H;
    peak.HR = HR;
    peak.phase = Unpack_Reflection_Code(packed).phase;
    const int ph = peak.phase;
    // The phase has to be in range before Phase_Pattern is indexed with it below.
    peak.contributes = ph >= 1 && ph <= std::min(Run_Flags.Nph, Max_Phases) && H > 0.0f;
    if (peak.contributes) {
      const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
      peak.contributes = pp.Contribution == 1;
      peak.code = pp.Npr;
      peak.own_shifts = pp.Ph_Shift != 0;
      const Reflection_Arrays_Type& R = Reflection_Arrays;
      peak.hg = R.HALFG(j, p);
      peak.hl = HR;
      peak.gam = R.GAM(j, p);
      peak.s_l = R.SL_I(j, p);
      peak.d_l = R.DL_I(j, p);
      peak.factor = cols.refs[jr + 2 * cols.rows];
      peak.ff = R.FF(j, p);
      peak.corr = R.CORR(j, p);
      peak.spec_ref = R.SPEC_REF(j, p);
      peak.icod = R.ICOD(j, p);
    }
  }
  if (!peak.contributes) return nullptr;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const int ph = peak.phase;
  const float zero = cols.zero, sycos = cols.sycos, sysin = cols.sysin;
  const bool own = phase_shifts && peak.own_shifts;
  const std::array<float, 6> shifts = {zero,
                                       sycos,
                                       sysin,
                                       own ? PP.Profile_Value(ph, 95, p) : 0.0f,
                                       own ? PP.Profile_Value(ph, 96, p) : 0.0f,
                                       own ? PP.Profile_Value(ph, 97, p) : 0.0f};
  // The sines and cosines are worked out again only when a shift changes. The positioned flag is
  // needed for a new entry, whose stored shifts could equal the current ones by chance.
  if (shifts != peak.shifts || !peak.positioned) {
    peak.shifts = shifts;
    peak.positioned = true;
    const float theta = P2 / 2.0f / to_degrees;
    const float cos_term = cols.perpendicular ? std::cos(2.0f * theta) : std::cos(theta);
    peak.theta = theta;
    // With P2 = 60, zero 0.02, sysin 0.01, sycos 0.03, no phase shifts and the cos(theta) form,
    // the centre is 60 + 0.02 + 0.00866 + 0.02598 = 60.05464.
    peak.P = P2 + zero + shifts[3] + (sysin + shifts[5]) * std::sin(2.0f * theta) + (sycos + shifts[4]) * cos_term;
  }
  // The window: no peak beyond WDT widths (of the wider side).
  const float reach = std::max(H, peak.code == 11 ? HR : H);
  const float delta = x - peak.P;
  // Compared in squares, which needs neither a root nor a division: Wdt 10 and a width of 0.1 let
  // points up to 1.0 from the centre through.
  if (delta * delta > cols.wdt2 * reach * reach) return nullptr;
  return &peak;
}

// Drops all cached peaks at once without touching them. The counter is thread-local, so other
// threads keep theirs; this is why each block of a point pass calls it on its own thread.
void Forget_Slot_Peaks() { ++slot_generation; }

// Fills the shared state for one peak at one point and has to run before Peak_Shape_Value. It does
// not set Fwhm_Right or the satellite terms of code 4; the callers add those.
void Set_General_Peak_State(const Slot_Peak& peak, int p, float x, std::span<const float> profile) {
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const int ph = peak.phase, code = peak.code;
  const std::size_t phase_at = static_cast<std::size_t>(ph - 1);
  // The slice runs over phases first, then slots: phase 2, slot 3 is at 1 + 2 * Max_Phases.
  const auto par = [&](int slot) { return profile[phase_at + static_cast<std::size_t>(slot - 1) * Max_Phases]; };
  S.Phase = ph;
  S.Tth_Point = x;
  const float H = peak.H, P2 = peak.P2;
  Shape_Tables_Type& tables = Shape_Tables;
  float& eta_left = tables.Shape_Eta(ph, p);
  if (code == 5 || code == 11 || code == 12) eta_left = par(17) + par(15) * P2 + par(33) * H;
  if (code == 11) tables.Shape_Eta_Right(ph, p) = par(50) * P2 + par(49);
  if (code == 6) {
    // At P2 = 50 this is 2 * par(15) + par(17) + 4 * par(16). The value differs from reflection to
    // reflection, so the Pearson constants are made again right after it.
    eta_left = 100.0f * par(15) / P2 + par(17) + 10000.0f * par(16) / (P2 * P2);
    Pearson_Vii_Constants(p);
  }
  // Decided by the stored position P2, not by the shifted centre, so refining a zero shift does
  // not switch the asymmetry on or off.
  S.Use_Asym = P2 <= Pattern_Slot(p).AsyLim;
  S.Fwhm = H;
  S.Tth_Peak = peak.P;
  S.Delta = x - peak.P;
  if (code == 7) eta_left = peak.gam;
  if (code == 7 || code == 12) {
    S.S_L = peak.s_l + par(41);
    S.D_L = peak.d_l + par(42);
    S.Use_Hps = false;  // the half-sum rule belongs to the pseudo-Voigt modes
  }
}

// Carries the window's fade into derivatives already in the state. With x2 = Delta² / H², x2
// changes by -2 Delta / H² with the position and by -2 x2 / H with the width. The factor V is
// there because Dprof_1 and Dprof_2 are derivatives of the shape, not of its logarithm, while Dlog
// has the opposite sign to the logarithm's derivative by x2.
void Fade_Peak_Derivatives(const Window_Fade& fade, float V, float x2) {
  Peak_Shape_State_Type& S = Peak_Shape_State;
  if (fade.dln_dx2 == 0.0f) return;
  S.Dlog -= fade.dln_dx2;
  const float H = S.Fwhm;
  if (!(H > 0.0f)) return;
  S.Dprof_1 += V * (-2.0f * S.Delta * fade.dln_dx2 / (H * H));
  S.Dprof_2 += V * (-2.0f * x2 * fade.dln_dx2 / H);
}

// The four coefficients come in the order of slots 14, 35, 36, 37: the first pair is divided by
// tan(theta), the second by tan(2 theta). Within each pair the first goes with Fa and the second
// with Fb.
Asymmetry Asymmetry_At(bool use, float delta, float H, float tann, float tann2, const std::array<float, 4>& asy) {
  Asymmetry a;
  if (!use) return a;
  const float t = delta / H;
  Asymmetry_Terms(t, a.Fa, a.Fb);
  const float Sa = (asy[0] * a.Fa + asy[1] * a.Fb) / tann + (asy[2] * a.Fa + asy[3] * a.Fb) / tann2;
  a.A = 1.0f - Sa;
  // A correction that is zero or negative would wipe out or invert the peak. It is replaced by a
  // small positive one, and active stays unset so that the callers leave its derivatives out.
  if (a.A <= 0.0f) {
    a.A = 1.0e-4f;
    return a;
  }
  a.active = true;
  const float e = 2.0f * std::exp(-t * t);
  // The slopes of Fa and Fb by t; at t = 0 they are 2 and -6.
  const float dFa = e * (1.0f - 2.0f * t * t);
  const float dFb = 8.0f * t * a.Fa + (4.0f * t * t - 3.0f) * dFa;
  const float dSa = (asy[0] * dFa + asy[1] * dFb) / tann + (asy[2] * dFa + asy[3] * dFb) / tann2;
  // A derivative by t = delta / H. The callers turn it into one by the position with -1 / H and
  // into one by H squared with -delta / (2 H³).
  a.dlnA_dt = -dSa / a.A;
  return a;
}

}  // namespace profile_internal

// Sweep_Pattern hands the answer to Run_Point_Pass: when true, points that no reflection reaches
// go through the point routine as well, because they still carry background derivatives.
bool Background_Refined(int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  if (s.Bkg_Refined) return true;
  const Global_Parameters_Type& g = Global_Parameters;
  // A background given by points uses as many slots as it has points, up to the maximum; otherwise
  // every term's slot is searched.
  const int last = Background_By_Points(p) ? Background_Slot_Offset + std::min(s.Nba, Max_Background_Points)
                                           : Background_Slot_Offset + Max_Background_Terms;
  for (int slot = Background_Slot_Offset + 1; slot <= last; ++slot)
    if (g.Global_Number(slot, p) > 0) return true;
  if (Uses_Background_Profiles(p))
    for (int j = 1; j <= std::min(at1(g.Background_Profile_Count, p), Max_Background_Profiles); ++j)
      if (g.Global_Number(Background_Profile_Slot(j), p) > 0) return true;
  return false;
}

namespace profile_internal {

// The weight of a point by the pattern's scheme; a variance that is not
// positive takes the floor 1.0.
float Point_Weight(int i, int p, float y, float b) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  Pattern_Points_Type& P = Pattern_Points;
  const auto inverse = [](float v) { return v > 0.0f && std::isfinite(v) ? 1.0f / v : 1.0f; };
  const float var = P.VAR(i, p);
  switch (s.Iwg) {
    // The variance follows the calculated intensity and is also written back to VAR. With y + b =
    // 400, a divisor of 2 and a Variance_Factor of 1, it becomes 200 and the weight 0.005; a
    // divisor of 0 counts as 1.
    case 1: {
      const int divisor = P.IWW(i, p);
      float v = std::fabs((y + b) / static_cast<float>(divisor != 0 ? divisor : 1)) * s.Variance_Factor;
      if (!(v > 0.0f) || !std::isfinite(v)) v = 1.0f;
      P.VAR(i, p) = v;
      return 1.0f / v;
    }
    case 2: {
      // A fifth of the mean of two parts calculated and one part observed: 100 and 130 give q =
      // 22, so 484 is added to the variance.
      const float q = (2.0f * (y + b) + P.Y(i, p)) * 0.2f / 3.0f;
      return inverse(q * q + var);
    }
    case 3: {
      const Weight_Scheme_Type& w = Reflection_Arrays.WGHT(p);
      // The fraction f mixes observed and calculated intensity: 1 takes the observed alone, 0 the
      // calculated alone.
      const float q = P.Y(i, p) * w.f + (y + b) * (1.0f - w.f);
      const float sq = w.a * q;
      return inverse(sq * sq + var + q * w.b + w.d);
    }
    default:
      return inverse(var);
  }
}

// One per thread. A non-null sums pointer marks a block in hand, and code that asks for
// derivatives or sums is steered by it.
thread_local Point_Block_Store Block_Store;

// Inside a block the thread's own vector, otherwise the vector of Derivative_Vector. The pointer
// is also null while a block makes its reflections point by point, so the choice can change within
// one block.
std::span<float> Derivatives_In_Hand() {
  return Block_Store.sums != nullptr ? std::span<float>(Block_Store.deriv) : Derivative_Vector();
}

// Closes a point: the summed derivatives go to the float vector, the background's are added there,
// and the result is copied back to dp for the normal sums. The background step has to stay between
// the two copies or its derivatives miss the sums. Without refinement it ends once YC is stored.
void Finish_Point(int i, int p, Point_Derivatives& point, double y, bool refine, Point_Tail tail) {
  const std::span<double> dp = point.values;
  const int npar = static_cast<int>(dp.size());
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  float* deriv = Derivatives_In_Hand().data();
  // Inside a block, the columns of the block alone: the others are 0 in dp
  // and in the block's derivative store.
  if (!point.every_column())
    for (const int n : point.block->columns) deriv[n] = static_cast<float>(dp[static_cast<std::size_t>(n)]);
  else
    for (int n = 0; n < npar; ++n) deriv[n] = static_cast<float>(dp[n]);
  if (tail == Point_Tail::optimised && pat.Nba == 1 && pat.Nba_Sign >= 0) {
    // The transformed background curve gets no derivatives in these modes.
  } else {
    Add_Background_Derivatives(i, p);
  }
  Pattern_Points.YC(i, p) = static_cast<float>(y);
  if (!refine) return;
  const float yc = static_cast<float>(y);
  const float b = Background_At_Point(i, p);
  // YC holds the peaks without the background, so the background is subtracted separately.
  const float r = Pattern_Points.Y(i, p) - yc - b;
  float weight = 0.0f;
  // The optimised tail calls Point_Weight for scheme 1 alone; for the other schemes it uses the
  // stored variance directly, with weight 1 where that is not positive or not finite.
  if (tail == Point_Tail::optimised && pat.Iwg != 1) {
    const float var = Pattern_Points.VAR(i, p);
    weight = var > 0.0f && std::isfinite(var) ? 1.0f / var : 1.0f;
  } else {
    weight = Point_Weight(i, p, yc, b);
  }
  const double w = static_cast<double>(weight) * pat.W_PAT;
  Normal_Sums& sums = Sums_In_Hand();
  // Outside a block the sums in hand may still hold points of another parameter count, which are
  // flushed before the reset discards them.
  if (sums.size() != npar) {
    if (Block_Store.sums == nullptr) Flush_Normal_Sums();
    sums.reset(npar);
  }
  // The background may have given the block every column.
  if (!point.every_column()) {
    for (const int n : point.block->columns) dp[static_cast<std::size_t>(n)] = deriv[n];
    sums.add(dp.data(), point.block->columns, w, r);
    return;
  }
  for (int n = 0; n < npar; ++n) dp[static_cast<std::size_t>(n)] = deriv[n];
  sums.add(dp.data(), w, r);
}

// The flush at the end leaves RJAC and VX with this pattern's contribution, so the caller need not
// do it.
void Sweep_Pattern(int p, Reflection_Routine reflection, Point_Routine point, int& negative_gaussian,
                   int& negative_lorentzian) {
  const Point_Pass_Counts counts =
      Run_Point_Pass(p, reflection, point, Background_Refined(p), negative_gaussian, negative_lorentzian);
  at1(Point_Reflections.Points_Counted, p) = counts.points;
  at1(Point_Reflections.Points_With_Reflections, p) = counts.with_reflections;
  Flush_Normal_Sums();
}

}  // namespace profile_internal

// Sums the reflections FIRST .. LAST of the pattern at x, whose rows must already be in the ring.
// Each adds its value to y and, when refining, its row times the peak, with the logarithmic
// derivatives of the shape supplied as factors by kind.
void Calc_Profile_Points_Cw(int i, int p, float x) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const int npar = std::clamp(Run_Flags.Refined_Parameter_Count, 0, Dimension_Limits.MaxPARAM);
  // The kinds hold for one pattern and one parameter count, so a direct call with others has them
  // made first.
  if (pi::Parameter_Kinds.pattern != p || pi::Parameter_Kinds.parameters != npar) Prepare_Profile_Pattern(p);
  const bool refine = npar > 0 && std::abs(pat.Job) < 2;
  pi::Point_Derivatives point = pi::Start_Point_Derivatives(npar);
  S.Tth_Point = x;
  double y = 0.0;
  const int overlap = std::max(Dimension_Limits.MaxOVERL, 1);
  const int first = at1(Point_Reflections.FIRST, p), last = at1(Point_Reflections.LAST, p);
  const float wdt2 = pat.Wdt * pat.Wdt;
  Shape_Tables_Type& tables = Shape_Tables;
  std::array<float, kind_count> fac{};
  static constexpr std::array<float, kind_count> no_factors{};

  const std::size_t refs_rows = static_cast<std::size_t>(R.REFS.extent(0));
  const pi::Peak_Columns columns = pi::Pattern_Peak_Columns(p);
  const std::span<const float> profile = PP.Profile_Value.slice(p);
  // The overlap slot of each reflection's peak, j mod MaxOVERL + 1, and
  // its slot in the ring, j mod the ring's slots + 1, counted along.
  const int ring_slots = std::max(pi::Ring.slots, 1);
  // Both counters start one short, as the loop raises them before use. With overlap 100 and first
  // 205, o starts at 5 and is 6 for reflection 205; at 300 it passes 100 and wraps to 1. The
  // increments must stay ahead of every continue that skips a reflection.
  int o = std::max(first, 1) % overlap;
  int c = std::max(first, 1) % ring_slots;
  for (int j = std::max(first, 1); first > 0 && j <= last; ++j) {
    const std::size_t jr = static_cast<std::size_t>(j - 1);
    if (jr >= refs_rows) break;
    if (++o > overlap) o = 1;
    if (++c > ring_slots) c = 1;
    Slot_Peak* reached = pi::Peak_In_Reach(columns, j, o, x, true);
    if (reached == nullptr) continue;
    Slot_Peak& peak = *reached;
    // Copied once per cached peak, since the ring slot c and the overlap slot o are counted by
    // different lengths.
    if (!peak.ring_taken) {
      // The tangents and strain width of the reflection's slot in the ring.
      peak.tann = pi::Ring.tann[static_cast<std::size_t>(c)];
      peak.tann2 = pi::Ring.tann2[static_cast<std::size_t>(c)];
      peak.hss = pi::Ring.hss[static_cast<std::size_t>(c)];
      peak.ring_taken = true;
    }
    const int ph = peak.phase;
    const int code = peak.code;
    const std::size_t phase_at = static_cast<std::size_t>(ph - 1);
    const auto par = [&](int slot) { return profile[phase_at + static_cast<std::size_t>(slot - 1) * Max_Phases]; };
    pi::Set_General_Peak_State(peak, p, x, profile);
    const float H = peak.H;
    float& eta_left = tables.Shape_Eta(ph, p);
    const float P = peak.P;
    float HR = H, N = 1.0f;
    const float etaL = eta_left, etaR = code == 11 ? tables.Shape_Eta_Right(ph, p) : 0.0f;
    if (code == 11) {
      HR = peak.hl;
      S.Fwhm_Right = HR;
      // The normalisation of the split shape. With both etas 0 and both widths 0.1 it is 0.10645,
      // the area of a Gaussian of unit height and that width.
      N = 0.25f * ((1.0126586f * etaL + 2.128934f) * H + (1.0126586f * etaR + 2.128934f) * HR);
    }
    const bool right = code == 11 && S.Delta > 0.0f;
    const float side = right ? HR : H;
    if (!(side > 0.0f)) continue;
    const float x2 = S.Delta * S.Delta / (side * side);
    if (x2 > wdt2) continue;
    // The peak fades out over the last part of its window; the fade enters
    // the derivatives by the position and the widths through x2.
    const Window_Fade fade = Peak_Window_Fade(x2, wdt2);
    if (!(fade.value > 0.0f)) continue;
    const float fade_dP = -2.0f * S.Delta * fade.dln_dx2 / (side * side);
    const float fade_dH = -2.0f * x2 * fade.dln_dx2 / side;
    const float tann = peak.tann, tann2 = peak.tann2;
    if (code == 4) {
      S.Sat_Shift = par(41) * to_degrees * tann;
      S.Sat_Weight_High = par(42) * tann + par(16);
      S.Sat_Weight_Low = par(15);
      eta_left = par(17);
    }
    const pi::Asymmetry a = pi::Asymmetry_At(S.Use_Asym, S.Delta, H, tann, tann2, {par(14), par(35), par(36), par(37)});
    const float V = Peak_Shape_Value(p, code, x2, P);
    // The part common to the value and the derivatives; ff and corr multiply only the value, in
    // the next line.
    const float Cc = V * peak.factor * a.A * par(1) * fade.value;
    y += static_cast<double>(peak.ff) * peak.corr * Cc;
    if (!refine) continue;

    // The factors of each kind at this point.
    fac = no_factors;
    fac[kind_intensity] = 1.0f;
    const float dlnA_dP = a.active ? -a.dlnA_dt / H : 0.0f;
    const float dlnA_dH2 = a.active ? -a.dlnA_dt * S.Delta / (2.0f * H * H * H) : 0.0f;
    if (S.Use_Asym && a.active) {
      fac[kind_asym_a] = a.Fa / a.A;
      fac[kind_asym_b] = a.Fb / a.A;
    }
    if (code == 7 || code == 12) {
      // The peak has already been added to y; leaving here also avoids dividing by a vanishing V.
      if (V * a.A <= 1.0e-10f) continue;  // no derivatives where the peak vanishes
      const float d1 = S.Dprof_1 / V + fade_dP, d2 = S.Dprof_2 / V + fade_dH, d3 = S.Dprof_3 / V;
      fac[kind_position] = d1 + dlnA_dP;
      fac[kind_cell] = 0.5f * fac[kind_position];
      fac[kind_s_l] = S.Dprof_4 / V;
      fac[kind_d_l] = S.Dprof_5 / V;
      if (code == 12) {
        // The width parameters act on H squared, hence d2 / (2 H) instead of d2.
        fac[kind_width_left] = pi::Gaussian_Width_Fixed(peak.hg) ? 0.0f : 0.5f * d2 / H + dlnA_dH2;
        fac[kind_eta] = d3;
      } else {
        if (!peak.tch_made) {
          peak.tch = pi::Tch_Partials_Of(peak.hg, peak.hl, H);
          peak.tch_made = true;
        }
        pi::Tch_Width_Factors(fac, d2, d3, peak.tch, peak.hg, peak.hl, peak.hss, par(33), tann);
      }
    } else {
      // Holds minus the logarithmic slope by x2, so the fade is subtracted and the position term
      // below has a plus sign.
      const float dlog = S.Dlog - fade.dln_dx2;
      if (code == 4) {
        // Takes the 1/H normalisation out of V; the width derivative puts it back as its -1/H
        // term.
        const float shape = V * H;
        const float eta = eta_left, wl = S.Sat_Weight_Low, wh = S.Sat_Weight_High, w0 = 1.0f - wl - wh;
        // Each component has its own centre: rl is 0 at Sat_Shift below the main peak and rh at
        // Sat_Shift above it. The weights add up to 1, so 0.2 and 0.3 leave 0.5 for the middle
        // one.
        const float r0 = S.Delta / H, rl = (S.Delta + S.Sat_Shift) / H, rh = (S.Delta - S.Sat_Shift) / H;
        const float Dl = Pv_Peak_Deriv_X(eta, rl * rl), D0 = Pv_Peak_Deriv_X(eta, r0 * r0),
                    Dh = Pv_Peak_Deriv_X(eta, rh * rh);
        if (shape != 0.0f) {
          fac[kind_position] = 2.0f / H * (wl * Dl * rl + w0 * D0 * r0 + wh * Dh * rh) / shape + dlnA_dP + fade_dP;
          const float dlnS_dH = 2.0f / H * (wl * Dl * rl * rl + w0 * D0 * r0 * r0 + wh * Dh * rh * rh) / shape;
          fac[kind_width_left] = (dlnS_dH + fade_dH - 1.0f / H) / (2.0f * H) + dlnA_dH2;
          float t1 = 0.0f, t2 = 0.0f, t3 = 0.0f, t4 = 0.0f;
          Tripled_Pv_Derivative(p, 1, t1);
          Tripled_Pv_Derivative(p, 2, t2);
          Tripled_Pv_Derivative(p, 3, t3);
          Tripled_Pv_Derivative(p, 4, t4);
          fac[kind_tripled_eta] = t1 / shape;
          fac[kind_tripled_low] = t2 / shape;
          fac[kind_tripled_high] = t3 / shape;
          // Chain rule through Sat_Shift = par(41) * to_degrees * tann; the slope below gets tann
          // from Sat_Weight_High in the same way.
          fac[kind_tripled_shift] = t4 * to_degrees * tann / shape;
          fac[kind_tripled_high_slope] = t3 * tann / shape;
        }
      } else {
        fac[kind_position] = 2.0f * S.Delta * dlog / (side * side) + dlnA_dP;
        if (code == 11) {
          // The point sees only the width of its own side through x2, but both widths enter N, so
          // the normalisation term is taken on either side of the peak.
          fac[kind_width_left] = (right ? 0.0f : x2 * dlog / (H * H)) -
                                 0.125f * (1.0126586f * etaL + 2.128934f) / (N * H) + dlnA_dH2;
          fac[kind_width_right] =
              (right ? x2 * dlog / (HR * HR) : 0.0f) - 0.125f * (1.0126586f * etaR + 2.128934f) / (N * HR);
          const float unit = V != 0.0f ? Pv_Unit_Deriv_Eta(x2) / (V * N) : 0.0f;
          // 0.2531646 is a quarter of 1.0126586, the slope of N by eta per unit width; like the
          // width terms it applies on both sides.
          fac[kind_eta] = (right ? 0.0f : unit) - 0.2531646f * H / N;
          fac[kind_eta_right] = (right ? unit : 0.0f) - 0.2531646f * HR / N;
        } else {
          fac[kind_width_left] = 0.5f * (2.0f * x2 * dlog - 1.0f) / (H * H) + dlnA_dH2;
        }
        if (code == 5 && V != 0.0f) fac[kind_eta] = Pv_Peak_Deriv_Eta(x2) / H / V;
        if (code == 6) {
          const float K = tables.Pvii_Width_Factor_Bare(ph, p);
          const float q = 1.0f + K * x2;
          fac[kind_eta] = x2 * tables.Pvii_Log_A(ph, p) / q + tables.Pvii_Log_B(ph, p) - std::log(q);
        }
      }
      fac[kind_cell] = 0.5f * fac[kind_position];
      // These zeros must come before the sum for kind_width_both. For codes other than 11 the
      // right factor is still 0, so that sum equals the left one.
      if (pi::Gaussian_Width_Fixed(peak.hg)) fac[kind_width_left] = 0.0f;
      if (code == 11 && pi::Gaussian_Width_Fixed(HR)) fac[kind_width_right] = 0.0f;
      fac[kind_width_both] = fac[kind_width_left] + fac[kind_width_right];
    }

    const float* row = pi::Ring.row(c);
    // Shifted by one so that zero-based row indices can be used on kinds that are stored from 1.
    const std::uint8_t* kind = at1(pi::Parameter_Kinds.kind, ph).data() + 1;
    const double cd = Cc;
    if (fac[kind_intensity] != 0.0f) {
      // The whole row goes in with factor 1, then the exceptions get what is lacking. With cd 2, a
      // row entry of 0.5 and a factor of 3, the row adds 1 and the correction 2, together 3 * 2 *
      // 0.5.
      pi::Add_Row(point, row, cd);
      for (const auto& [n, k] : at1(pi::Parameter_Kinds.other, ph))
        pi::Add_Point_Term(point, n, static_cast<double>(fac[k] - 1.0f) * cd * row[n]);
    }
    // A special reflection has its own group of slots starting at icod. Its parameters were
    // already added with the factor of their general kind, so only the difference is added: 4
    // instead of 1 adds 3 times the row entry.
    if (peak.spec_ref) {
      const int g = peak.icod;
      for (int q = 0; q < 5 && g >= 1 && g + q <= Profile_Parameter_Slots; ++q) {
        const int n = PP.Profile_Number(ph, g + q, p);
        if (n < 1 || n > npar) continue;
        const float f = fac[pi::Group_Kind(code, q)] - fac[kind[n - 1]];
        pi::Add_Point_Term(point, n - 1, f * cd * row[n - 1]);
      }
    }
  }

  // Reached also when no reflection contributes, so that the background and the observed intensity
  // still enter the sums.
  pi::Finish_Point(i, p, point, y, refine, pi::Point_Tail::general);
}

// Adds the pending totals to the float arrays, in the upper triangle of RJAC only. The fold comes
// first so that points not yet folded are included. If the arrays are not allocated, the totals
// are discarded by the reset.
void Flush_Normal_Sums() {
  Normal_Sums& sums = pi::Point_Sums;
  const int n = sums.size();
  sums.fold();
  Parameter_Vector_Type& PV = Parameter_Vector;
  if (n > 0 && PV.RJAC.allocated() && PV.VX.allocated()) {
    // The smallest extent limits the order, so a matrix smaller than the parameter count is not
    // overrun.
    const int order = std::min({n, PV.RJAC.extent(0), PV.RJAC.extent(1), static_cast<int>(PV.VX.size())});
    for (int m = 0; m < order; ++m) {
      for (int k = 0; k <= m; ++k) PV.RJAC(k + 1, m + 1) += static_cast<float>(sums.matrix(k, m));
      PV.VX(m + 1) += static_cast<float>(sums.vector(m));
    }
  }
  // Empties the totals but keeps their size, so a second flush does not add the same points twice.
  sums.reset(n);
}

void Prepare_Profile_Pattern(int p) {
  pi::Classify_Parameters(p);
  pi::Forget_Slot_Peaks();
}

void Calc_Profile_Dispatch(int p, int& negative_gaussian, int& negative_lorentzian) {
  // Done on the calling thread before the pass starts; otherwise the check in the point routine
  // could rebuild the shared kinds while other threads read them.
  Prepare_Profile_Pattern(p);
  pi::Sweep_Pattern(p, Calc_Reflection_Profile_Cw, Calc_Profile_Points_Cw, negative_gaussian, negative_lorentzian);
}

}  // namespace tlvr::engine
