// The quantities of one reflection of an energy-dispersive pattern: position
// in energy, Gaussian and Lorentzian widths, total width and mixing,
// intensity with its corrections and the derivative row that the per-point
// sum completes.
#include <cmath>

#include "tlvr_engine_messages.h"  // Hold_Message
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

constexpr int listing_unit = 7;

void negative_width_line(const char* lead, float energy, int phase, const char* tail) {
  Hold_Message();  // on a thread of a pass, written from the program's thread in its place
  fortran_io::write_record(listing_unit,
                           fortran_io::fmt("(A,F8.3,A,I4,A)", lead, energy, " for phase no. ", phase, tail));
}

// The reflection's quantities; with `window_only` its position and widths
// alone (Calc_Reflection_Window_Edx).
void reflection_edx(int r, int p, int& negative_gaussian, int& negative_lorentzian, bool window_only) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  const int npar = pi::Refined_Count();
  float* deriv = Derivative_Vector().data();  // DERIV(n) at deriv[n - 1]
  // The window alone touches neither DERIV nor the ring.
  const int n = window_only ? 0 : pi::Start_Reflection(r, npar);

  const Reflection_Code code_of = Unpack_Reflection_Code(R.IREFS(r, p));
  // A phase number of 0 ends the work after Start_Reflection has cleared the ring row, so such a
  // reflection leaves zero derivatives and its REFS entries as they were.
  const int ph = pi::Contributing_Phase(R.IREFS(r, p), p);
  if (ph == 0) return;
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const int code = Phase_Pattern(ph, p).Npr;
  const int iw = code_of.wavelength;
  const auto par = [&](int slot) { return PP.Profile_Value(ph, slot, p); };
  const Metric_Upper M = pi::Phase_Metric(ph, p);

  const pi::Scattering_Vector sv = pi::Reflection_Vector(code_of, r, p, ph);
  const std::array<float, 3>& x = sv.x;
  const bool satellite = sv.satellite;
  const float x1 = x[0], x2 = x[1], x3 = x[2];
  const float Q = pi::Inverse_D2(M, x);
  // The negated test also stops a NaN, which a plain Q <= 0 would let through. A satellite of (0 0
  // 0) has a non-zero vector and can go on.
  if (!(Q > 0.0f)) return;  // no (0 0 0) reflection
  const float inv_d = std::sqrt(Q);
  const float ss = Q / 4.0f;
  const float d = 1.0f / inv_d;
  const float dtt1 = at1(GP.Effective_Dtt1, p), dtt2 = at1(GP.Effective_Dtt2, p);
  // The energy is linear in 1/d: dtt1 = 6 and d = 2 give 3, before the shift Sa is added.
  const float En = dtt1 * inv_d;
  if (!window_only) pi::Ring.tann[static_cast<std::size_t>(n)] = En;

  // The zeros stand for no broadening and no shift when a service is not set.
  Model_Derivative_Vector DS{}, DC{}, DA{};
  float S = 0.0f, Ch = 0.0f, Sa = 0.0f;
  if (Profile_Services.Strain) Profile_Services.Strain(p, r, x1, x2, x3, ph, S, Q, M, &DS);
  if (Profile_Services.Size_Broadening) Profile_Services.Size_Broadening(p, r, iw, x1, x2, x3, ph, Ch, Q, M, &DC);
  const bool shifts = pf.ModS != 0 && Profile_Services.Peak_Shift != nullptr;
  if (shifts) Profile_Services.Peak_Shift(p, r, iw, x1, x2, x3, ph, inv_d, Sa, Q, M, &DA);
  const bool tch = code == 7;
  const float xi = par(33);
  float Sg = S, L0 = 0.0f, L1 = 0.0f;
  if (tch) {
    if (!window_only) pi::Ring.hss[static_cast<std::size_t>(n)] = std::sqrt(std::fabs(S));
    // Code 7 shares the strain between both widths: with xi = 0.25 and S = 4 the Gaussian square
    // gets 0.5625 * 4 = 2.25 and the Lorentzian 0.25 * 2 = 0.5, before their scaling with energy.
    Sg = (1.0f - xi) * (1.0f - xi) * S;
    L0 = xi * std::sqrt(std::fabs(S)) + par(15);
    L1 = Ch + par(16);
  }
  R.REFS(r, 2, p) = Sa + En;
  R.REFS(r, 4, p) = d;

  const float hg2 = R.GGI(r, p) + par(5) + par(34) + par(4) * En + (Sg + par(3)) * En * En;
  if (pi::Store_Width(hg2, R.HALFG(r, p), negative_gaussian)) {
    if (!window_only)
      negative_width_line(" => Square of FWHM(G) < 0 at 2theta: ", R.REFS(r, 2, p), ph, " -> Fixing to HG=1.0e-10");
  } else {
    // The root makes HALFG a width here, whereas the time-of-flight calculation keeps a variance
    // in the same array.
    R.HALFG(r, p) = std::sqrt(hg2);
  }
  float H = R.HALFG(r, p);
  if (tch) {
    const float gamma = L0 * En + R.CCI(r, p) + L1;
    if (pi::Store_Width(gamma, R.HALFL(r, p), negative_lorentzian) && !window_only)
      negative_width_line(" => Lorentzian FWHM < 0 at Energy: ", R.REFS(r, 2, p), ph, " -> Fixing to HL=1.0e-10");
    float eta = 0.0f;
    Tch_Fwhm_Eta(R.HALFG(r, p), R.HALFL(r, p), H, eta);
    R.GAM(r, p) = eta;
  }
  R.REFS(r, 1, p) = H;
  if (window_only) return;

  // Intensity by the phase type (the pattern's check admits 0, 2 and 3),
  // corrected for preferred orientation.
  float I = pi::Tof_Edx_Intensity(p, r, ph, x, ss, satellite);
  // FF takes the intensity before the orientation correction. Phases with Jbt 2 or 3 read their
  // intensity back from FF, so a corrected value stored here would be corrected again at the next
  // calculation.
  R.FF(r, p) = I;
  pi::Correct_Orientation(Profile_Services.Preferred_Orientation_Edx, p, r, ph, Q, ss, x, M, I, deriv, npar);
  if (npar == 0) return;
  const float Fi = I;

  const auto add = [&](int slot, float value) { pi::Add_Profile_Derivative(ph, slot, p, value); };
  const auto add_global = [&](int slot, float value) { pi::Add_Global_Derivative(slot, p, value); };
  const float scale = par(1);
  // The intensity is proportional to the scale, hence Fi / scale; a zero scale gets no entry
  // rather than a division by zero.
  if (scale != 0.0f) add(1, Fi / scale);
  if (shifts) pi::Add_Shift_Derivatives(ph, p, DA, Fi);
  // Slots 3, 4, 5 and 34 enter hg2 with the factors En * En, En, 1 and 1, and their entries repeat
  // these factors. A change to hg2 must be matched here.
  add(3, En * En * Fi);
  add(4, En * Fi);
  add(5, Fi);
  add(34, Fi);
  for (int k = 0; k < 15; ++k)
    add(18 + k, DS[static_cast<std::size_t>(k)] * (tch ? 0.5f * En * Fi : En * En * Fi));
  if (tch) {
    add(33, pi::Ring.hss[static_cast<std::size_t>(n)] * En * Fi);
    add(15, Fi);
    add(16, Fi);
    if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3)
      for (int k = 0; k < 9; ++k) add(51 + k, DC[static_cast<std::size_t>(k)] * Fi);
  } else {
    // Y moves no peak of these codes: no entry.
    add(17, Fi);
    add(15, En * Fi);
  }
  add_global(1, Fi);
  add_global(2, Fi / d);
  add_global(3, Fi / (d * d));
  // P is the intensity times the change of position with Q. For the dtt1 term, dtt1 * sqrt(Q) has
  // the slope 0.5 * dtt1 * d: with dtt1 = 6 and d = 2 this is 6.
  const float P = Fi * (0.5f * dtt1 * d + dtt2);
  if (!satellite) {
    // Each metric coefficient multiplies one product of indices in Q, so that product times P is
    // its entry.
    add(6, x1 * x1 * P);
    add(7, x2 * x2 * P);
    add(8, x3 * x3 * P);
    add(9, x2 * x3 * P);
    add(10, x1 * x3 * P);
    add(11, x1 * x2 * P);
  } else {
    pi::Add_Vector_Derivatives(ph, sv.ivk, M, x, P);
  }
  // The row is saved last, after all contributions are in DERIV, because the next full calculation
  // clears DERIV.
  std::copy(deriv, deriv + npar, pi::Ring.row(n));
}

}  // namespace

void Calc_Reflection_Profile_Edx(int r, int p, int& negative_gaussian, int& negative_lorentzian) {
  reflection_edx(r, p, negative_gaussian, negative_lorentzian, false);
}

// The two counters are local and dropped, so negative widths met while finding a window are not
// added to the caller's counts.
void Calc_Reflection_Window_Edx(int r, int p) {
  int negative_gaussian = 0, negative_lorentzian = 0;
  reflection_edx(r, p, negative_gaussian, negative_lorentzian, true);
}

}  // namespace tlvr::engine
