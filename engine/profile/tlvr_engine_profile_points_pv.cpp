// The per-point derivative terms of pseudo-Voigt peaks, shared by the
// energy-dispersive sum and the optimised modes, and the per-point sum of
// the pseudo-Voigt modes with its pattern driver.
#include <cmath>
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_powderprofiles_finger.h"

namespace tlvr::engine {

namespace pi = profile_internal;
using namespace profile_internal;

namespace {

// Scratch sums in double for the two entry points that add to the derivatives in hand. Each thread
// has its own, and the contents last for one call only.
thread_local std::vector<double> terms;

// Only the pattern and the parameter count are compared. New parameter numbers with the same count
// need Classify_Parameters to be run explicitly.
void ensure_kinds(int p) {
  if (Parameter_Kinds.pattern != p || Parameter_Kinds.parameters != Refined_Count()) Classify_Parameters(p);
}

// The asymmetry factor of the peak in hand (reflection of phase ph in slot
// n), from the phase's Asy1 .. Asy4.
Asymmetry asymmetry_of(int p, int ph, int n) {
  const Peak_Shape_State_Type& S = Peak_Shape_State;
  // The default Asymmetry is returned when asymmetry is off or the width is not positive.
  // Otherwise Delta and Fwhm in the shared state must already belong to the peak in slot n.
  if (!S.Use_Asym || !(S.Fwhm > 0.0f)) return {};
  const auto par = [&](int slot) { return Profile_Parameters.Profile_Value(ph, slot, p); };
  return Asymmetry_At(true, S.Delta, S.Fwhm, Ring.tann[static_cast<std::size_t>(n)], Ring.tann2[static_cast<std::size_t>(n)],
                      {par(14), par(35), par(36), par(37)});
}

}  // namespace

void profile_internal::Apply_Factors(Point_Derivatives& d, int p, int ph, int n, int c0, int code, float G,
                                     const std::array<float, kind_count>& fac) {
  // Works in two passes: every parameter first gets the factor of its kind, then the five
  // parameters from slot c0 on are moved to the factor of their group kind.
  const int npar = Parameter_Kinds.parameters;
  const float* row = Ring.row(n);
  const double g = G;
  if (fac[kind_intensity] != 0.0f) {
    Add_Row(d, row, g);
    for (const auto& [k, kind] : at1(Parameter_Kinds.other, ph))
      Add_Point_Term(d, k, static_cast<double>(fac[kind] - 1.0f) * g * row[k]);
  }
  // c0 below 1 means the reflection has no parameter group of its own; the upper test keeps c0 + 4
  // inside the slot table.
  if (c0 < 1 || c0 + 4 > Profile_Parameter_Slots) return;
  // The table is filled from index 1, so the shifted pointer lets kind[k] be read with the same k,
  // counted from 0, as row[k].
  const std::uint8_t* kind = at1(Parameter_Kinds.kind, ph).data() + 1;
  for (int q = 0; q < 5; ++q) {
    const int k = Profile_Parameters.Profile_Number(ph, c0 + q, p) - 1;
    if (k < 0 || k >= npar) continue;
    // Adds only the difference to what the first pass put in. If the general kind gave 0.4 and the
    // group kind is 0.9, another 0.5 is added and the total is 0.9.
    Add_Point_Term(d, k, static_cast<double>(fac[Group_Kind(code, q)] - fac[kind[k]]) * g * row[k]);
  }
}

Asymmetry_Shares profile_internal::Asymmetry_Rows(std::array<float, kind_count>& fac, int p, int ph, int n, float V,
                                                  const Asymmetry* known) {
  const Peak_Shape_State_Type& S = Peak_Shape_State;
  if (!S.Use_Asym) {
    // A factor of 1 leaves these rows at the plain weight, as for an intensity parameter, and the
    // empty shares add nothing to position or width.
    fac[kind_asym_a] = fac[kind_asym_b] = fac[kind_s_l] = fac[kind_d_l] = 1.0f;
    return {};
  }
  // A caller that already has the asymmetry passes it in, which saves working it out again from
  // the state.
  const Asymmetry a = known != nullptr ? *known : asymmetry_of(p, ph, n);
  fac[kind_asym_a] = a.active ? a.Fa / a.A : 0.0f;
  fac[kind_asym_b] = a.active ? a.Fb / a.A : 0.0f;
  // V must not be 0 here; tch_terms and pv_terms return before this call when V * A is at most
  // 1.0e-10.
  fac[kind_s_l] = S.Dprof_4 / V;
  fac[kind_d_l] = S.Dprof_5 / V;
  if (!a.active) return {};
  const float H = S.Fwhm;
  // Chain rule through t = Delta / H, first by the peak position and then by H squared. With H =
  // 0.5, Delta = 0.25 and dlnA_dt = 0.1 the shares are -0.2 and -0.1.
  return {-a.dlnA_dt / H, -a.dlnA_dt * S.Delta / (2.0f * H * H * H)};
}

namespace {

// The terms of a code 7 peak into d. The relative derivatives are those of
// the peak V itself (the weight G carries A); the asymmetry factor adds its
// share of the position factor.
void tch_terms(Point_Derivatives& d, int p, int r, int n, int c0, float G, float V, float A, const Asymmetry* known) {
  const Peak_Shape_State_Type& S = Peak_Shape_State;
  // Peaks this small give no derivative terms, which also keeps the divisions by V below from
  // meeting a zero.
  if (V * A <= 1.0e-10f) return;
  const int ph = S.Phase;
  std::array<float, kind_count> fac{};
  fac[kind_intensity] = 1.0f;
  const Asymmetry_Shares shares = Asymmetry_Rows(fac, p, ph, n, V, known);
  const float dp = S.Dprof_1 / V + shares.position;
  fac[kind_position] = dp;
  // The 2theta rows of the metric carry twice the derivative of the
  // position; the energy rows the derivative itself.
  fac[kind_cell] = Pattern_Slot(p).Uni == 0 ? 0.5f * dp : dp;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  Tch_Width_Factors(fac, S.Dprof_2 / V, S.Dprof_3 / V, R.HALFG(r, p), R.HALFL(r, p), S.Fwhm,
                    Ring.hss[static_cast<std::size_t>(n)], Profile_Parameters.Profile_Value(ph, 33, p), Ring.tann[static_cast<std::size_t>(n)]);
  Apply_Factors(d, p, ph, n, c0, 7, G, fac);
}

// The terms of a code 12 peak into d.
void pv_terms(Point_Derivatives& d, int p, int n, int c0, float G, float V, float A, const Asymmetry* known) {
  const Peak_Shape_State_Type& S = Peak_Shape_State;
  if (V * A <= 1.0e-10f) return;
  const int ph = S.Phase;
  std::array<float, kind_count> fac{};
  fac[kind_intensity] = 1.0f;
  const Asymmetry_Shares shares = Asymmetry_Rows(fac, p, ph, n, V, known);
  fac[kind_position] = S.Dprof_1 / V + shares.position;
  // The factor is halved whatever the unit of the pattern, unlike in tch_terms, where it depends
  // on Uni.
  fac[kind_cell] = 0.5f * fac[kind_position];
  // The width of a code 12 peak is its Gaussian width: 0 while it is fixed.
  fac[kind_width_left] = Gaussian_Width_Fixed(S.Fwhm) ? 0.0f : 0.5f * S.Dprof_2 / (V * S.Fwhm) + shares.width2;
  // Dprof_3 is the derivative by eta itself, so dividing by V is enough; the width factor above
  // also needs 1 / (2 H) to pass from H to H squared.
  fac[kind_eta] = S.Dprof_3 / V;
  Apply_Factors(d, p, ph, n, c0, 12, G, fac);
}

void add_terms_to_deriv(int npar) {
  // Adds to the derivatives in hand and does not clear them, so several peaks can be summed by
  // repeated calls. The sums are narrowed to float only here.
  float* deriv = Derivatives_In_Hand().data();
  for (int k = 0; k < npar; ++k) deriv[k] += static_cast<float>(terms[static_cast<std::size_t>(k)]);
}

}  // namespace

void Tch_Pv_Point_Derivatives(int p, int r, int n, int c0, float G, float V, float Fa, float Fb, float A, bool) {
  ensure_kinds(p);
  const int npar = Parameter_Kinds.parameters;
  // Sized and zeroed on each call, before the Point_Derivatives is built on it, so no terms of the
  // previous peak are added twice.
  terms.assign(static_cast<std::size_t>(npar), 0.0);
  (void)Fa, (void)Fb;  // the asymmetry functions are taken again from the state
  Point_Derivatives d{terms};
  tch_terms(d, p, r, n, c0, G, V, A, nullptr);
  add_terms_to_deriv(npar);
}

void Pv_Point_Derivatives(int p, int n, int c0, float G, float V, float Fa, float Fb, float P, float A) {
  ensure_kinds(p);
  const int npar = Parameter_Kinds.parameters;
  terms.assign(static_cast<std::size_t>(npar), 0.0);
  (void)Fa, (void)Fb, (void)P;
  Point_Derivatives d{terms};
  pv_terms(d, p, n, c0, G, V, A, nullptr);
  add_terms_to_deriv(npar);
}

namespace profile_internal {

// Adds straight into the caller's sums, without the scratch vector and the float step of
// Tch_Pv_Point_Derivatives. The peak state must still hold the phase, width and derivatives of
// this peak.
void Tch_Pv_Terms(Point_Derivatives& d, int p, int r, int n, int c0, float G, float V, float A, const Asymmetry* known) {
  ensure_kinds(p);
  tch_terms(d, p, r, n, c0, G, V, A, known);
}

void Pv_Terms(Point_Derivatives& d, int p, int n, int c0, float G, float V, float A, const Asymmetry* known) {
  ensure_kinds(p);
  pv_terms(d, p, n, c0, G, V, A, known);
}

}  // namespace profile_internal

void Calc_Profile_Points_Pv(int i, int p, float x) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const int npar = Refined_Count();
  ensure_kinds(p);
  const bool refine = npar > 0 && std::abs(pat.Job) <= 1;
  Point_Derivatives point = Start_Point_Derivatives(npar);
  S.Tth_Point = x;
  double y = 0.0;
  // At least 1, because it is used as a divisor for the remainder below.
  const int overlap = std::max(Dimension_Limits.MaxOVERL, 1);
  const int first = at1(Point_Reflections.FIRST, p), last = at1(Point_Reflections.LAST, p);
  const float wdt2 = pat.Wdt * pat.Wdt;
  const int nrefl = R.REFS.extent(0);
  const Peak_Columns columns = Pattern_Peak_Columns(p);
  const std::span<const float> profile = PP.Profile_Value.slice(p);
  // The overlap slot of each reflection's peak, r mod MaxOVERL + 1, and
  // its slot in the ring, r mod the ring's slots + 1, counted along.
  const int ring_slots = std::max(Ring.slots, 1);
  // Starts one step behind, since the loop counts up before use. With 10 slots and first = 23, o
  // starts at 3 and becomes 4, which is 23 mod 10 + 1.
  int o = std::max(first, 1) % overlap;
  int n = std::max(first, 1) % ring_slots;
  for (int r = std::max(first, 1); first > 0 && r <= last && r <= nrefl; ++r) {
    // Both counters must advance before any continue, or every later reflection would read the
    // slot of another one.
    if (++o > overlap) o = 1;
    if (++n > ring_slots) n = 1;
    const Slot_Peak* peak = Peak_In_Reach(columns, r, o, x, false);
    if (peak == nullptr) continue;
    const int ph = peak->phase;
    // Only reflections flagged in SPEC_REF carry a parameter group; 0 makes Apply_Factors stop
    // after its first pass.
    const int c0 = R.SPEC_REF(r, p) ? R.ICOD(r, p) : 0;
    const float T = peak->P2, H = peak->H;
    S.Phase = ph;
    S.Use_Asym = T <= pat.AsyLim;
    S.Fwhm = H;
    S.Tth_Peak = peak->P;
    S.Delta = x - S.Tth_Peak;
    const float eta = R.GAM(r, p);
    // Reads the slice of the pattern directly, with the phase running fastest: phase 2 and slot 3
    // lie at 1 + 2 * Max_Phases.
    const auto par = [&](int slot) { return profile[static_cast<std::size_t>(ph - 1) + static_cast<std::size_t>(slot - 1) * Max_Phases]; };
    S.D_L = R.DL_I(r, p) + par(42);
    S.S_L = R.SL_I(r, p) + par(41);
    // A D_L below 1.0e-5, negative values included, is set to exactly 0 and reported to prof_val
    // through Use_Hps.
    S.Use_Hps = S.D_L < 1.0e-5f;
    if (S.Use_Hps) S.D_L = 0.0f;
    const float xsq = S.Delta * S.Delta / (H * H);
    if (xsq > wdt2) continue;
    const Window_Fade fade = Peak_Window_Fade(xsq, wdt2);
    if (!(fade.value > 0.0f)) continue;
    // Worked out once per peak and used twice, for the weight wr and, through tch_terms, for the
    // derivatives.
    const Asymmetry a = Asymmetry_At(S.Use_Asym, S.Delta, H, Ring.tann[static_cast<std::size_t>(n)], Ring.tann2[static_cast<std::size_t>(n)],
                                     {par(14), par(35), par(36), par(37)});
    float om = 0.0f;
    // Fills om and the five derivatives in the state. The fade has to be applied to them before
    // tch_terms reads them.
    powderprofiles_finger::prof_val(eta, H, S.S_L, S.D_L, S.Tth_Point, S.Tth_Peak, S.Dprof_1, S.Dprof_2, S.Dprof_3,
                                    S.Dprof_4, S.Dprof_5, om, S.Use_Asym, S.Use_Hps);
    Fade_Peak_Derivatives(fade, om, xsq);
    // The weight carries the asymmetry and the fade, while om is handed on without them, because
    // tch_terms takes its relative derivatives from the bare peak.
    const float wr = a.A * om * par(1) * R.REFS(r, 3, p) * fade.value;
    y += static_cast<double>(wr) * R.FF(r, p) * R.CORR(r, p);
    if (refine) tch_terms(point, p, r, n, c0, wr, om, a.A, &a);
  }
  // Runs for points without any peak as well, so these are also completed with y = 0.
  Finish_Point(i, p, point, y, refine, Point_Tail::optimised);
}

void Calc_Profile_Dispatch_Pv(int p, int& negative_gaussian, int& negative_lorentzian) {
  // Prepares the pattern before the first point, so the check in Calc_Profile_Points_Pv normally
  // finds the kinds up to date.
  Prepare_Profile_Pattern(p);
  Sweep_Pattern(p, Calc_Reflection_Profile_Pv, Calc_Profile_Points_Pv, negative_gaussian, negative_lorentzian);
}

}  // namespace tlvr::engine
