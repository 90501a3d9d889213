// The peak of one reflection at one point of a pattern, evaluated as the
// per-point sums of the general calculation mode evaluate it.
#include <algorithm>
#include <cmath>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

// Evaluates one reflection's profile at one abscissa, without intensity, scale or derivatives.
// Reflection_Peak_At checks the indices and picks one of three routines by the pattern's Uni; each
// finds the contributing phase, places the peak, writes the shared shape state and asks a shape
// routine for the value. The result holds phase, value and centre, and is an empty Point_Peak
// where nothing contributes. Peak_Shape_State, Shape_Tables and tof_lorentz_on keep what was
// written after the return.
constexpr float to_degrees = 57.29578f;

// Uses the same thread-local peak slots, state set-up and asymmetry as Calc_Profile_Points_Cw, but
// leaves out the scale par(1), peak.factor, ff and corr, so the value is the bare shape times
// asymmetry and fade.
Point_Peak peak_2theta(int p, int j, float x) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const pi::Peak_Columns columns = pi::Pattern_Peak_Columns(p);
  const pi::Slot_Peak* reached = pi::Peak_In_Reach(columns, j, x, true);
  if (reached == nullptr) return {};
  // A copy, because the pointer leads into a thread-local slot that a later lookup may refill.
  const pi::Slot_Peak peak = *reached;
  const int ph = peak.phase, code = peak.code;
  const auto par = [&](int slot) { return Profile_Parameters.Profile_Value(ph, slot, p); };
  pi::Set_General_Peak_State(peak, p, x, Profile_Parameters.Profile_Value.slice(p));
  const float H = peak.H, P2 = peak.P2;
  float side = H;
  if (code == 11) {
    S.Fwhm_Right = R.HALFL(j, p);
    if (S.Delta > 0.0f) side = S.Fwhm_Right;
  }
  // Written as a negated comparison so that a NaN width is turned away together with zero and
  // negative ones.
  if (!(side > 0.0f)) return {};
  const float x2 = S.Delta * S.Delta / (side * side);
  // Peak_In_Reach admits by the wider side, so a split peak is tested again with the side in hand.
  // With H 0.1, right width 0.2 and Wdt 10, a point 1.5 to the left passes there (reach 2.0) but
  // has x2 = 225 here, above 100.
  if (x2 > pat.Wdt * pat.Wdt) return {};
  const Window_Fade fade = Peak_Window_Fade(x2, pat.Wdt * pat.Wdt);
  if (!(fade.value > 0.0f)) return {};
  // The tangents only where the asymmetry or the shape of code 4 takes them.
  float tann = 0.0f, tann2 = 0.0f;
  if (S.Use_Asym || code == 4) {
    const float theta = P2 / 2.0f / to_degrees;
    tann = std::tan(theta);
    tann2 = std::fabs(P2 - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(2.0f * theta);
  }
  if (code == 4) {
    S.Sat_Shift = par(41) * to_degrees * tann;
    S.Sat_Weight_High = par(42) * tann + par(16);
    S.Sat_Weight_Low = par(15);
    Shape_Tables.Shape_Eta(ph, p) = par(17);
  }
  const pi::Asymmetry a = pi::Asymmetry_At(S.Use_Asym, S.Delta, H, tann, tann2, {par(14), par(35), par(36), par(37)});
  const float V = Peak_Shape_Value(p, code, x2, peak.P);
  return {ph, V * a.A * fade.value, peak.P};
}

Point_Peak peak_tof(int p, int r, float t) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Global_Parameters_Type& GP = Global_Parameters;
  const int ph = pi::Contributing_Phase(R.IREFS(r, p), p);
  if (ph == 0) return {};
  const int code = Phase_Pattern(ph, p).Npr;
  const float d = R.REFS(r, 4, p), gamma = R.HALFL(r, p), eta = R.GAM(r, p);
  const float H = R.REFS(r, 1, p), alpha = R.REFS(r, 5, p), beta = R.REFS(r, 6, p);
  const float zero = GP.Global_Value(1, p) + at1(Resolution_Table.Zero_i, p);
  // Code 10 takes the stored position as it is; the others add the zero and a d squared term. With
  // zero 5, stored 10000, Effective_Dtt2 2 and d 1.5, T = 10009.5.
  const float T = code == 10 ? R.REFS(r, 2, p) : zero + R.REFS(r, 2, p) + at1(GP.Effective_Dtt2, p) * d * d;
  const float dt = t - T;
  // Must be set for this reflection before the profile call, since the flag keeps the value of the
  // last one.
  tof_profiles::tof_lorentz_on = gamma > 0.001f;
  float omega = 0.0f;
  switch (code) {
    case 9:
    case 10:
      tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, H, eta, omega);
      break;
    case 13: {
      const float kappa = at1(Resolution_Table.Beta1_i, p) + Profile_Parameters.Profile_Value(ph, 37, p);
      tof_profiles::tof_ikeda_carpenter(dt, d, alpha, beta, H, eta, kappa, GP.Global_Value(9, p), omega);
      break;
    }
    case 7: {
      float d1 = 0.0f, d2 = 0.0f, d3 = 0.0f, d4 = 0.0f, d5 = 0.0f;
      powderprofiles_finger::prof_val(eta, H, 0.0f, 0.0f, t, T, d1, d2, d3, d4, d5, omega, false, false);
      break;
    }
    default:
      return {};
  }
  return {ph, omega, T};
}

Point_Peak peak_energy(int p, int r, float e) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Global_Parameters_Type& GP = Global_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const int ph = pi::Contributing_Phase(R.IREFS(r, p), p);
  if (ph == 0) return {};
  const int code = Phase_Pattern(ph, p).Npr;
  S.Tth_Point = e;
  S.Use_Asym = false;
  S.Phase = ph;
  if (code == 5)
    Shape_Tables.Shape_Eta(ph, p) =
        Profile_Parameters.Profile_Value(ph, 15, p) * R.REFS(r, 2, p) + Profile_Parameters.Profile_Value(ph, 17, p);
  const float H = R.REFS(r, 1, p), d = R.REFS(r, 4, p);
  if (!(H > 0.0f)) return {};
  S.Fwhm = H;
  // The correction here goes with 1/d squared, not d squared as in peak_tof: 0.02 at d = 2 adds
  // 0.005.
  const float Ep = GP.Global_Value(1, p) + R.REFS(r, 2, p) + at1(GP.Effective_Dtt2, p) / (d * d);
  S.Delta = e - Ep;
  S.Tth_Peak = Ep;
  if (code == 7) Shape_Tables.Shape_Eta(ph, p) = R.GAM(r, p);
  const float u = S.Delta * S.Delta / (H * H);
  if (u > pat.Wdt * pat.Wdt) return {};
  const Window_Fade fade = Peak_Window_Fade(u, pat.Wdt * pat.Wdt);
  if (!(fade.value > 0.0f)) return {};
  return {ph, Peak_Shape_Value(p, code, u, Ep) * fade.value, Ep};
}

}  // namespace

// Both indices count from 1. Unallocated tables or an index out of range give an empty peak, and
// each Uni other than 1 and 2 is handled as 2theta.
Point_Peak Reflection_Peak_At(int pattern, int reflection, float x) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  if (!R.REFS.allocated() || reflection < 1 || reflection > R.REFS.extent(0) || pattern < 1 ||
      pattern > R.REFS.extent(2))
    return {};
  switch (Pattern_Slot(pattern).Uni) {
    case 1: return peak_tof(pattern, reflection, x);
    case 2: return peak_energy(pattern, reflection, x);
    default: return peak_2theta(pattern, reflection, x);
  }
}

}  // namespace tlvr::engine
