// The per-point sum of the fast calculation modes (plain nuclear and X-ray
// phases of codes 5, 7 and 12 on a 2theta axis) with its pattern driver, its
// peak value and the structure factor of its phases.
#include <cmath>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"

namespace tlvr::engine {

using namespace profile_internal;

namespace {

// Sums the peaks of profile codes 5, 7 and 12 at one pattern point and drives that sum over a
// pattern. The dispatcher prepares the pattern and hands Sweep_Pattern a reflection routine, which
// leaves derivative rows and tangents in Ring, and the point routine, which reads them. For each
// peak the point routine fills Peak_Shape_State first; the shape value reads that state and leaves
// its derivatives there for the refinement terms.
[[noreturn]] void illegal_code() {
  Stop_Warning_Box(illegal_profile_text, 1);
  Stop_Program(illegal_profile_text);
}

// The terms of a code 5 peak (value V = Om H, Dlog from the state) into d.
void pseudo_voigt_terms(Point_Derivatives& d, int p, int ph, int n, float G, float om, float xsq, const Asymmetry& a) {
  const Peak_Shape_State_Type& S = Peak_Shape_State;
  const float H = S.Fwhm, V = om * H;
  std::array<float, kind_count> fac{};
  fac[kind_intensity] = 1.0f;
  // Comes before the position and width factors, which add the shares it returns; kinds left at 0
  // in fac contribute nothing.
  const Asymmetry_Shares shares = Asymmetry_Rows(fac, p, ph, n, om, &a);
  const float dlog = S.Dlog;
  fac[kind_position] = 2.0f * S.Delta * dlog / (H * H) + shares.position;
  fac[kind_cell] = 0.5f * fac[kind_position];
  // Relative derivative of om by H squared: -0.5/H^2 from the 1/H scale and xsq Dlog/H^2 from the
  // reduced distance. A fixed width no longer follows its parameters, so its factor is 0.
  fac[kind_width_left] = Gaussian_Width_Fixed(H) ? 0.0f : 0.5f * (2.0f * xsq * dlog - 1.0f) / (H * H) + shares.width2;
  fac[kind_width_both] = fac[kind_width_left];
  fac[kind_eta] = V != 0.0f ? Pv_Peak_Deriv_Eta(xsq) / V : 0.0f;
  Apply_Factors(d, p, ph, n, 0, 5, G, fac);
}

}  // namespace

void Structure_Factor_Nuc(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                          const std::array<float, 3>& hkl, float ss, float& fc2) {
  Structure_Factor(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2);
}

// Needs Tth_Peak already set in the peak-shape state. Any code but 5, 7 or 12 stops the program.
float Peak_Shape_Value_Fast(int pattern, int code, float xsq) {
  Peak_Shape_State.Dlog = 0.0f;
  if (code != 5 && code != 7 && code != 12) illegal_code();
  return Peak_Shape_Value(pattern, code, xsq, Peak_Shape_State.Tth_Peak);
}

void Calc_Profile_Points_Nuc(int i, int p, float x) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const int npar = Refined_Count();
  // The kinds are kept between points and made again when the pattern or the number of refined
  // parameters differs.
  if (Parameter_Kinds.pattern != p || Parameter_Kinds.parameters != npar) Classify_Parameters(p);
  const bool refine = npar > 0 && std::abs(pat.Job) <= 1;
  Point_Derivatives point = Start_Point_Derivatives(npar);
  S.Tth_Point = x;
  S.Use_Hps = false;  // the half-sum rule belongs to the pseudo-Voigt modes
  double y = 0.0;
  const int overlap = std::max(Dimension_Limits.MaxOVERL, 1);
  const int first = at1(Point_Reflections.FIRST, p), last = at1(Point_Reflections.LAST, p);
  const float wdt2 = pat.Wdt * pat.Wdt;
  const int nrefl = R.REFS.extent(0);
  const Peak_Columns columns = Pattern_Peak_Columns(p);
  const std::span<const float> profile = PP.Profile_Value.slice(p);
  // The overlap slot of each reflection's peak, r mod MaxOVERL + 1, and
  // its slot in the ring, r mod the ring's slots + 1, counted along.
  const int ring_slots = std::max(Ring.slots, 1);
  // Starts one step early because the loop increments before use: with first = 7 and 5 slots, o
  // starts at 2 and becomes 3 = 7 mod 5 + 1; at r = 10 it wraps to 1. Both counters must advance
  // before any continue, or later reflections would read another's slot.
  int o = std::max(first, 1) % overlap;
  int n = std::max(first, 1) % ring_slots;
  for (int r = std::max(first, 1); first > 0 && r <= last && r <= nrefl; ++r) {
    if (++o > overlap) o = 1;
    if (++n > ring_slots) n = 1;
    const Slot_Peak* peak = Peak_In_Reach(columns, r, o, x, false);
    if (peak == nullptr) continue;
    const int ph = peak->phase, code = peak->code;
    const float T = peak->P2, H = peak->H;
    S.Phase = ph;
    S.Use_Asym = T <= pat.AsyLim;
    S.Fwhm = H;
    S.Tth_Peak = peak->P;
    S.Delta = x - S.Tth_Peak;
    // Slots and phases count from 1 and phases run fastest: phase 2, slot 17 is entry 1 + 16
    // Max_Phases.
    const auto par = [&](int slot) { return profile[static_cast<std::size_t>(ph - 1) + static_cast<std::size_t>(slot - 1) * Max_Phases]; };
    // Code 7 takes the reflection's own mixing; the others a line in T, so 0.5 and 0.01 at T = 40
    // give 0.9.
    Shape_Tables.Shape_Eta(ph, p) = code == 7 ? R.GAM(r, p) : par(17) + par(15) * T;
    S.S_L = R.SL_I(r, p) + par(41);
    S.D_L = R.DL_I(r, p) + par(42);
    const float xsq = S.Delta * S.Delta / (H * H);
    // Cuts by H alone: Wdt = 8 and H = 0.2 keep points within 1.6 of the peak.
    if (xsq > wdt2) continue;
    const Window_Fade fade = Peak_Window_Fade(xsq, wdt2);
    if (!(fade.value > 0.0f)) continue;
    const Asymmetry a = Asymmetry_At(S.Use_Asym, S.Delta, H, Ring.tann[static_cast<std::size_t>(n)], Ring.tann2[static_cast<std::size_t>(n)],
                                     {par(14), par(35), par(36), par(37)});
    const float om = Peak_Shape_Value_Fast(p, code, xsq);
    // Must follow the shape value, which sets Dlog, and precede the terms that read it. om stays
    // unfaded; wr carries the fade instead.
    Fade_Peak_Derivatives(fade, om, xsq);
    const float wr = a.A * R.REFS(r, 3, p) * om * par(1) * fade.value;
    // FF and CORR enter only here; the derivative terms scale the ring rows by wr, which lacks
    // them.
    y += static_cast<double>(R.FF(r, p)) * R.CORR(r, p) * wr;
    if (!refine) continue;
    if (code == 12) {
      Pv_Terms(point, p, n, 0, wr, om, a.A, &a);
    } else if (code == 7) {
      Tch_Pv_Terms(point, p, r, n, 0, wr, om, a.A, &a);
    } else {
      pseudo_voigt_terms(point, p, ph, n, wr, om, xsq, a);
    }
  }
  // Reached even when no reflection contributes, so the point still gets its calculated value.
  Finish_Point(i, p, point, y, refine, Point_Tail::optimised);
}

// True when pattern p and its contributing phases use nothing that the optimised modes leave out;
// one such feature is enough for false.
bool Optimised_Modes_Keep_Model(int p, bool pseudo_voigt) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  if (s.Uni != 0 || s.Iwg == 2 || s.Iwg == 3) return false;
  // A transformed background curve with a refined parameter.
  if (s.Nba == 1 && s.Nba_Sign >= 0)
    for (int slot = 14; slot <= 17; ++slot)
      if (Global_Parameters.Global_Number(slot, p) > 0) return false;
  if (!pseudo_voigt && s.Nsc < 0) return false;  // tabulated scattering factors
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
    if (pp.Contribution != 1) continue;
    const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
    // Tested for both modes, since the point sum asks Peak_In_Reach for positions without the
    // phase's own shifts.
    if (pp.Ph_Shift != 0 || at1(Phase_Commands, ph).Layer_Kind != 0) return false;
    if (pseudo_voigt) continue;
    if (pp.Nsp_Ref > 0 || pf.Nvk != 0 || pf.ModS != 0 || pf.Special_Form_Factor_Atoms > 0) return false;
    // The fast sum builds the mixing from slots 17 and 15 alone, so a nonzero slot 33 would be
    // ignored; code 7 is exempt because it reads GAM.
    if (pp.Npr != 7 && Profile_Parameters.Profile_Value(ph, 33, p) != 0.0f) return false;  // eta by the width
  }
  return true;
}

void Calc_Profile_Dispatch_Nuc(int p, int& negative_gaussian, int& negative_lorentzian) {
  Prepare_Profile_Pattern(p);
  Sweep_Pattern(p, Calc_Reflection_Profile_Nuc, Calc_Profile_Points_Nuc, negative_gaussian, negative_lorentzian);
}

}  // namespace tlvr::engine
