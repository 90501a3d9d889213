// The quantities of one reflection of a time-of-flight pattern: d-spacing,
// peak position in time of flight, the rise and decay coefficients of the
// moderator exponentials, the Gaussian variance and the Lorentzian width,
// total width and mixing, intensity with its corrections and the derivative
// row that the per-point sum completes; and the check that a pattern's
// phases and profile codes have a calculation in its x unit.
#include <cmath>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_tof_profiles.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

constexpr int listing_unit = 7;

void negative_width_line(const char* lead, float value, int phase, float tof, const char* tail) {
  Hold_Message();  // on a thread of a pass, written from the program's thread in its place
  fortran_io::write_record(listing_unit, fortran_io::fmt("(A,F8.3,A,I4,A,F14.4,A)", lead, value, " for phase no. ",
                                                         phase, " at TOF:", tof, tail));
}

// The text goes to the listing, the screen and the warning box before Stop_Program. The noreturn
// mark lets callers omit any handling after the call, so the last call here must not come back.
[[noreturn]] void refuse(const std::string& text) {
  Hold_Message();
  fortran_io::write_record(listing_unit, text);
  Write_Screen_Line(text);
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

}  // namespace

namespace profile_internal {

// Fills the diagonal and the upper triangle from slots 6 to 11; the lower triangle stays zero. The
// off-diagonal terms are whole coefficients of x2*x3, x1*x3 and x1*x2, with no factor 2 to add.
// With 0.0625 in slots 6 to 8 and zeros elsewhere, (1 1 0) has Q = 0.125.
Metric_Upper Phase_Metric(int ph, int p) {
  const Profile_Parameters_Type& PP = Profile_Parameters;
  Metric_Upper m{};
  m[0][0] = PP.Profile_Value(ph, 6, p);
  m[1][1] = PP.Profile_Value(ph, 7, p);
  m[2][2] = PP.Profile_Value(ph, 8, p);
  m[1][2] = PP.Profile_Value(ph, 9, p);
  m[0][2] = PP.Profile_Value(ph, 10, p);
  m[0][1] = PP.Profile_Value(ph, 11, p);
  return m;
}

// Clears DERIV and the reflection's ring row and returns the slot that the caller uses for tann,
// hss and the row. It must run before the intensity, whose derivatives gather in DERIV.
int Start_Reflection(int r, int npar) {
  const std::span<float> deriv = Derivative_Vector();
  std::fill(deriv.begin(), deriv.end(), 0.0f);
  // A ring the pass prepared stays as it is; outside a pass it takes the
  // reflections a point may need.
  if (Ring.slots < std::max(Dimension_Limits.MaxOVERL, 1) || Ring.width != npar)
    Ring.prepare(std::max(Ring.slots, std::max(Dimension_Limits.MaxOVERL, 1)), npar);
  const int n = Ring.slot(r);
  float* row = Ring.row(n);
  // Cleared at once, so a reflection that returns early leaves zeros instead of what the row held
  // before.
  std::fill(row, row + npar, 0.0f);
  return n;
}

// IHKL is a 1-based index into the phase's propagation vectors; a value outside their range means
// a fundamental reflection with whole indices. For (1 0 0) and the vector (0 0 0.5) the result is
// (1 0 0.5) with satellite set.
Scattering_Vector Reflection_Vector(const Reflection_Code& code, int r, int p, int ph) {
  Scattering_Vector v;
  for (int q = 0; q < 3; ++q) v.x[static_cast<std::size_t>(q)] = static_cast<float>(code.hkl[static_cast<std::size_t>(q)]);
  const int ivk = Reflection_Arrays.IHKL(r, p);
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  if (ivk >= 1 && ivk <= static_cast<int>(block.K_Vector.size())) {
    v.ivk = ivk;
    v.satellite = true;
    for (int q = 0; q < 3; ++q) v.x[static_cast<std::size_t>(q)] += block.K_Vector[static_cast<std::size_t>(ivk - 1)][q];
  }
  return v;
}

// DA is read from its first element whichever slots apply: 38 to 40 for the direction models, 64
// to 84 for the others. The factor carries the intensity and the caller's sign for position
// entries.
void Add_Shift_Derivatives(int ph, int p, const Model_Derivative_Vector& DA, float factor) {
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const bool direction_models = pf.ModS == 2 || pf.ModS == 1 || pf.ModS == -1;
  for (int k = 1; k <= (direction_models ? 3 : 21); ++k) {
    const int slot = direction_models ? 37 + k : 63 + k;
    if (slot == 39 && pf.Chirality_Domains) continue;  // slot 39 holds the chiral fraction
    Add_Derivative(Profile_Parameters.Profile_Number(ph, slot, p), Profile_Parameters.Profile_Code(ph, slot, p),
                   DA[static_cast<std::size_t>(k - 1)] * factor);
  }
}

// Since the indices are hkl plus k, the derivative of Q by a component of k equals that by the
// same index. P already holds the intensity times the position's change with Q, so the product
// completes the chain. With A = 0.0625, x[0] = 1.5 and the other coefficients zero, dk[0] is
// 0.1875.
void Add_Vector_Derivatives(int ph, int ivk, const Metric_Upper& M, const std::array<float, 3>& x, float P) {
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  const std::size_t v = static_cast<std::size_t>(ivk - 1);
  const float A = M[0][0], B = M[1][1], C = M[2][2], D = M[1][2], E = M[0][2], F = M[0][1];
  const std::array<float, 3> dk = {2.0f * A * x[0] + F * x[1] + E * x[2], F * x[0] + 2.0f * B * x[1] + D * x[2],
                                   E * x[0] + D * x[1] + 2.0f * C * x[2]};
  for (std::size_t q = 0; q < 3; ++q) {
    // The code and number arrays may be shorter than the list of vectors; a vector beyond their
    // end gets the sign 1 and the parameter number 0.
    const float sign = v < block.K_Vector_Code.size() ? multiplier_sign(block.K_Vector_Code[v][q]) : 1.0f;
    const int number = v < block.K_Vector_Number.size() ? block.K_Vector_Number[v][q] : 0;
    Add_Derivative(number, sign, dk[q] * P);
  }
}

// Atoms of all phases are counted in one sequence, so the offset is the sum of Nat over the phases
// before this one: with 4 and 6 atoms in phases 1 and 2, phase 3 starts after atom 10. Phase 1 has
// offset 0.
int Atom_Offset(int ph) {
  int offset = 0;
  for (int n = 1; n < ph && n <= Max_Phases; ++n) offset += at1(Phase_Flags, n).Nat;
  return offset;
}

// Chooses the calculation by Jbt. A type without a branch, or one whose service is not set, yields
// zero intensity and no message, which is why Check_Phases_For_Unit screens the types beforehand.
float Tof_Edx_Intensity(int p, int r, int ph, const std::array<float, 3>& x, float ss, bool satellite) {
  const int jbt = at1(Phase_Flags, ph).Jbt;
  // These types bring their intensity with them: FF is input here, and the callers write the same
  // uncorrected value back.
  if (jbt == 2 || jbt == -2 || jbt == 3 || jbt == -3) return Reflection_Arrays.FF(r, p);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const int nat = at1(Phase_Flags, ph).Nat;
  float I = 0.0f;
  const bool type10 = jbt == 10 || jbt == -10;
  // A satellite of a type 10 phase is purely magnetic and belongs here; its fundamental
  // reflections fall to the next branch, where the nuclear and magnetic parts are added. The order
  // of the tests keeps the two apart.
  if (jbt == 1 || jbt == -1 || jbt == 5 || jbt == -5 || (type10 && satellite)) {
    const Reflection_Code code = Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, p));
    I = Full_Magnetic_Intensity(p, r, ph, code.hkl, x, ss);
  } else if ((jbt == 0 || type10) && Profile_Services.Structure_Factor) {
    Profile_Services.Structure_Factor(p, r, ph, sym.Nsym, nat, Atom_Offset(ph), sym.Cen, x, ss, I);
    if (type10) I += Reduced_Magnetic_Intensity(p, r, ph, x, ss);
  } else if ((jbt == 6 || jbt == -6) && Profile_Services.Structure_Factor_Jbt6)
    Profile_Services.Structure_Factor_Jbt6(p, r, ph, sym.Nsym, nat, Atom_Offset(ph), sym.Cen, x, ss, I);
  else if (jbt == 4 && Profile_Services.Strf_Rigid_Body)
    Profile_Services.Strf_Rigid_Body(p, r, ph, sym.Nsym, nat, Atom_Offset(ph), sym.Cen, x, ss, I);
  return I;
}

void Correct_Orientation(Orientation_Service service, int p, int r, int ph, float Q, float ss,
                         const std::array<float, 3>& x, const Metric_Upper& M, float& I, float* deriv, int npar) {
  if (service) {
    service(p, r, ph, Q, ss, x, M, I, npar > 0 ? 1 : 0);
    return;
  }
  const float corr = Reflection_Arrays.CORR(r, p);
  I *= corr;
  for (int k = 0; k < npar; ++k) deriv[k] *= corr;
}

// Callers pass the derivative for a slot without asking whether the slot is refined; its number
// and code go along to Add_Derivative.
void Add_Profile_Derivative(int ph, int slot, int p, float value) {
  Add_Derivative(Profile_Parameters.Profile_Number(ph, slot, p), Profile_Parameters.Profile_Code(ph, slot, p), value);
}

void Add_Global_Derivative(int slot, int p, float value) {
  Add_Derivative(Global_Parameters.Global_Number(slot, p), Global_Parameters.Global_Code(slot, p), value);
}

// Patterns in other units pass unchecked, as do phases that do not contribute to this one.
// Energy-dispersive patterns admit only Jbt 0, 2 and 3 with either sign of the last two; time of
// flight adds the magnetic types and 6.
void Check_Phases_For_Unit(int p) {
  const int uni = Pattern_Slot(p).Uni;
  if (uni != 1 && uni != 2) return;
  const char* unit = uni == 1 ? "time-of-flight" : "energy-dispersive";
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    if (Phase_Pattern(ph, p).Contribution != 1) continue;
    const int jbt = at1(Phase_Flags, ph).Jbt;
    const bool given = jbt == 2 || jbt == -2 || jbt == 3 || jbt == -3;
    const bool magnetic = jbt == 1 || jbt == -1 || jbt == 5 || jbt == -5 || jbt == 10 || jbt == -10;
    const bool nuclear = jbt == 0 || (uni == 1 && (magnetic || jbt == 6 || jbt == -6));
    if (!given && !nuclear)
      refuse(fortran_io::fmt("(A,A,A,I3,A,I4,A,I3)", " => No structure factor in ", unit, " patterns for phase ", ph,
                             " of type Jbt=", jbt, " in pattern ", p));
    const int code = Phase_Pattern(ph, p).Npr;
    // These are the codes with a case in reflection_tof. Another code would keep the position
    // already in REFS and get zero exponential coefficients.
    if (uni == 1 && code != 7 && code != 9 && code != 10 && code != 13)
      refuse(fortran_io::fmt("(A,I3,A,I3,A,I3)", " => Illegal profile function for time-of-flight: Npr=", code,
                             " of phase ", ph, " in pattern ", p));
  }
}

}  // namespace profile_internal

namespace {

// The reflection's quantities; with `window_only` its position and widths
// alone (Calc_Reflection_Window_Tof).
void reflection_tof(int r, int p, int& negative_gaussian, int& negative_lorentzian, bool window_only) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  const Resolution_Table_Type& RT = Resolution_Table;
  const int npar = pi::Refined_Count();
  float* deriv = Derivative_Vector().data();  // DERIV(n) at deriv[n - 1]
  // The window alone touches neither DERIV nor the ring.
  const int n = window_only ? 0 : pi::Start_Reflection(r, npar);

  const Reflection_Code code_of = Unpack_Reflection_Code(R.IREFS(r, p));
  const int ph = pi::Contributing_Phase(R.IREFS(r, p), p);
  if (ph == 0) return;
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const int code = Phase_Pattern(ph, p).Npr;
  const auto par = [&](int slot) { return PP.Profile_Value(ph, slot, p); };
  const Metric_Upper M = pi::Phase_Metric(ph, p);
  const float A = M[0][0], B = M[1][1], C = M[2][2];

  // The reflection's own parameters.
  const int c0 = R.SPEC_REF(r, p) ? R.ICOD(r, p) : 0;
  // The reflection owns five consecutive slots starting at c0, and the whole block must fit: c0 =
  // 20 uses 20 to 24. In order they add to the constant Gaussian variance, the constant Lorentzian
  // width, the position, the d*d term of the variance and the d*d term of the Lorentzian width.
  const bool own = c0 >= 1 && c0 + 4 <= Profile_Parameter_Slots;
  const float Sp0 = own ? par(c0) : 0.0f, Sp1 = own ? par(c0 + 1) : 0.0f, Sp2 = own ? par(c0 + 2) : 0.0f;
  const float Sp3 = own ? par(c0 + 3) : 0.0f, Sp4 = own ? par(c0 + 4) : 0.0f;

  // Effective widths (instrumental plus the phase's shifts).
  const float sig2 = at1(RT.Sig2_i, p) + par(3), sig1 = at1(RT.Sig1_i, p) + par(4), sig0 = at1(RT.Sig0_i, p) + par(5);
  const float gam2 = at1(RT.Gamma2_i, p) + par(46), gam1 = at1(RT.Gamma1_i, p) + par(47);
  const float gam0 = at1(RT.Gamma0_i, p) + par(48);
  const float Z1 = par(34), LStr = par(49), Xi = par(33);
  // Code 7 has no exponentials, so its coefficients are forced to zero whatever the resolution
  // table and the slots hold.
  const bool exponentials = code > 7;
  const auto effective = [&](const std::array<float, Max_Patterns>& instrumental, int slot) {
    return exponentials ? at1(instrumental, p) + par(slot) : 0.0f;
  };
  const float alph0 = effective(RT.Alpha0_i, 14), beta0 = effective(RT.Beta0_i, 35);
  const float alph1 = effective(RT.Alpha1_i, 36), beta1 = effective(RT.Beta1_i, 37);
  const float alph0t = effective(RT.Alpha0t_i, 60), beta0t = effective(RT.Beta0t_i, 61);
  const float alph1t = effective(RT.Alpha1t_i, 62), beta1t = effective(RT.Beta1t_i, 63);

  const pi::Scattering_Vector sv = pi::Reflection_Vector(code_of, r, p, ph);
  const std::array<float, 3>& x = sv.x;
  const bool satellite = sv.satellite;
  const float x1 = x[0], x2 = x[1], x3 = x[2];

  const float Q = pi::Inverse_D2(M, x);
  if (!(Q > 0.0f)) return;  // no (0 0 0) reflection
  const float inv_d = std::sqrt(Q);
  const float ss = Q / 4.0f;
  const float d = 1.0f / inv_d;
  const float bank = GP.Global_Value(9, p);  // 2 sin(theta) of the bank
  // Bragg's law, lambda = 2 d sin(theta): the wavelength at which this bank sees the reflection.
  // Code 13 alone uses it, for the rise coefficient.
  const float lambda = bank * d;
  const float dtt1 = at1(GP.Effective_Dtt1, p), dtt2 = at1(GP.Effective_Dtt2, p);
  const float dtt1t = at1(GP.Effective_Dtt1t, p), dtt2t = at1(GP.Effective_Dtt2t, p);

  // Layer broadening.
  float w = 0.0f;
  // Indices are rounded before the test, so a satellite component of 0.3 counts as zero while 0.5
  // rounds to 1 and does not. A reflection along the layer axis itself gets no layer broadening.
  const auto off_zero = [](float v) { return std::lround(v) != 0; };
  switch (at1(Phase_Commands, ph).Layer_Kind) {
    case 1:
      if (off_zero(x2) || off_zero(x3)) w = x1 * A * d;
      break;
    case 2:
      if (off_zero(x3) || off_zero(x1)) w = x2 * B * d;
      break;
    case 3:
      if (off_zero(x2) || off_zero(x1)) w = x3 * C * d;
      break;
    default:
      break;
  }
  // A width in time of flight, which is why sigma2 divides its square by 5.5451775, the square of
  // 2.35482, to get a variance.
  const float e = dtt1 * d * d * w;

  Model_Derivative_Vector DS{}, DC{}, DA{};
  float W = 0.0f, Ch = 0.0f, Sa = 0.0f;
  if (Profile_Services.Strain) Profile_Services.Strain(p, r, x1, x2, x3, ph, W, Q, M, &DS);
  if (Profile_Services.Size_Broadening) Profile_Services.Size_Broadening(p, r, 1, x1, x2, x3, ph, Ch, Q, M, &DC);
  const bool shifts = pf.ModS != 0 && Profile_Services.Peak_Shift != nullptr;
  if (shifts) Profile_Services.Peak_Shift(p, r, 1, x1, x2, x3, ph, d, Sa, Q, M, &DA);
  // W is a variance and 2.35482 turns its root into a full width at half maximum: W = 4 gives
  // 4.70964. The absolute value keeps the root defined when the strain model returns a negative W.
  const float hss = 2.35482f * std::sqrt(std::fabs(W));
  if (!window_only) pi::Ring.hss[static_cast<std::size_t>(n)] = hss;

  // Position and exponential coefficients.
  float T = R.REFS(r, 2, p), alpha = 0.0f, beta = 0.0f;
  float nn = 0.0f, g = 0.0f, We = 0.0f, u = 0.0f;
  switch (code) {
    case 10: {
      We = GP.Global_Value(8, p) + at1(RT.wcross_i, p);
      const float Xe = GP.Global_Value(7, p) + at1(RT.xcross_i, p);
      u = Xe - inv_d;
      const float z = We * u;
      // nn is the weight of the Te branch and 1 - nn that of Tt. At 1/d = Xe, z is 0 and both
      // weigh 0.5; with a positive We, a larger d moves the peak towards Tt.
      nn = 0.5f * tof_profiles::erfcc(z);
      const float Te = GP.Global_Value(1, p) + at1(RT.Zero_i, p) + dtt1 * d;
      const float Tt = GP.Global_Value(4, p) + at1(RT.Zerot_i, p) - dtt2t / d + dtt1t * d;
      T = Sp2 + nn * Te + (1.0f - nn) * Tt;
      // The blend is made on the reciprocals of alpha and beta, and the result is then inverted.
      // The derivative entries for code 10 carry -a2 and -b2 for this reason.
      alpha = 1.0f / ((alph0t - alph1t / d) * (1.0f - nn) + (alph0 + alph1 * d) * nn);
      beta = 1.0f / ((beta0t - beta1t / d) * (1.0f - nn) + (beta0 + beta1 * d) * nn);
      // The change of T with z, needed below for the crossover parameters and, through 1/d, for
      // the cell.
      g = (Te - Tt) * 0.5f * tof_profiles::erfccp(z);
      break;
    }
    // Here the coefficients add directly, without a reciprocal: at d = 2, alph1 counts with 1/2
    // and beta1 with 1/16.
    case 9:
      alpha = alph0 + alph1 / d + R.ALFI(r, p);
      beta = beta0 + beta1 / (d * d * d * d) + R.BETI(r, p);
      T = Sa + R.SL_I(r, p) + Sp2 + dtt1 * d;
      break;
    case 13:
      alpha = 1.0f / (alph0 + alph1 * lambda) + R.ALFI(r, p);
      beta = 1.0f / beta0 + R.BETI(r, p);
      T = Sa + R.SL_I(r, p) + Sp2 + dtt1 * d;
      break;
    case 7:
      T = Sa + R.SL_I(r, p) + Sp2 + dtt1 * d;
      break;
    default:
      break;
  }
  // T, d and the two coefficients are stored before the window returns, so a window calculation
  // refreshes them too.
  R.REFS(r, 2, p) = T;
  R.REFS(r, 4, p) = d;
  R.REFS(r, 5, p) = alpha;
  R.REFS(r, 6, p) = beta;

  // A polynomial in d. With gam1 = 0.5, gam2 = 0.25, d = 2 and the rest zero, gamma is 4 * 0.25 +
  // 2 * 0.5 = 2. The strain enters through Xi * hss, its Gaussian share being in sigma2.
  const float gamma = Sp1 + gam0 + R.CCI(r, p) + d * d * (Sp4 + Ch + gam2) + d * (gam1 + LStr + Xi * hss);
  // A variance with constant, d^2 and d^4 terms. With sig0 = 1, sig1 = 2, sig2 = 0.5, d = 2 and
  // the rest zero, it is 1 + 4 * (2 + 4 * 0.5) = 17.
  const float sigma2 = Sp0 + R.GGI(r, p) + sig0 + e * e / 5.5451775f +
                       d * d * (Sp3 + sig1 + d * d * (sig2 + Z1) + (1.0f - Xi) * (1.0f - Xi) * W);
  if (pi::Store_Width(sigma2, R.HALFG(r, p), negative_gaussian) && !window_only)
    negative_width_line(" => Square of Gaussian-FWHM <0 :", sigma2, ph, T, " Fixing to HG=1.0e-10");
  if (pi::Store_Width(gamma, R.HALFL(r, p), negative_lorentzian) && !window_only)
    negative_width_line(" => Lorentzian-FWHM <0 :", gamma, ph, T, " Fixing to HL=1.0e-10");
  // Taken from HALFG rather than sigma2, so that a negative variance does not reach the root once
  // Store_Width has replaced it.
  const float HG = 2.35482f * std::sqrt(R.HALFG(r, p));
  float H = HG, eta = 0.0f;
  // A gamma of 0.001 or less, negative ones included, leaves a pure Gaussian with H = HG and eta =
  // 0.
  if (gamma > 0.001f) Tch_Fwhm_Eta(HG, gamma, H, eta);
  R.GAM(r, p) = eta;
  R.REFS(r, 1, p) = H;
  if (window_only) return;

  // Intensity by the phase type, corrected for preferred orientation.
  float I = pi::Tof_Edx_Intensity(p, r, ph, x, ss, satellite);
  R.FF(r, p) = I;
  pi::Correct_Orientation(Profile_Services.Preferred_Orientation_Tof, p, r, ph, Q, ss, x, M, I, deriv, npar);
  if (npar == 0) return;
  const float Fi = I;  // the corrected intensity

  const auto add = [&](int slot, float value) { pi::Add_Profile_Derivative(ph, slot, p, value); };
  const auto add_global = [&](int slot, float value) { pi::Add_Global_Derivative(slot, p, value); };
  const bool tch = code == 7;
  const float sign = tch ? 1.0f : -1.0f;  // position entries: +dT for code 7, -dT otherwise
  const float scale = par(1);
  if (scale != 0.0f) add(1, Fi / scale);
  float P = 0.0f;
  if (code == 9 || code == 13 || code == 7) {
    add_global(1, sign * Fi);
    add_global(2, sign * d * Fi);
    add_global(3, sign * d * d * Fi);
    // T falls with Q because d = 1 / sqrt(Q) changes by -0.5 * d^3, which gives the leading minus.
    // For code 7 with dtt1 = 100, dtt2 = 0 and d = 2, P is -400 * Fi.
    P = -sign * (0.5f * dtt1 + dtt2 * d) * d * d * d * Fi;
  } else if (code == 10) {
    add_global(1, -nn * Fi);
    add_global(2, -nn * d * Fi);
    add_global(4, -(1.0f - nn) * Fi);
    add_global(5, -(1.0f - nn) * d * Fi);
    // Tt contains -dtt2t / d, so the negated position entry turns positive here while its
    // neighbours stay negative.
    add_global(6, (1.0f - nn) * Fi / d);
    add_global(7, -We * g * Fi);
    add_global(8, -u * g * Fi);
    // The chain through Q for the blended position: both branches by their weights, plus the shift
    // of the weight itself through We * g.
    P = 0.5f * d * d * d * Fi * (nn * dtt1 + (1.0f - nn) * (dtt1t + dtt2t / (d * d)) + We * g / (d * d));
  }
  const float a2 = alpha * alpha, b2 = beta * beta;
  if (code == 9) {
    add(14, Fi);
    add(35, Fi);
    add(36, Fi / d);
    add(37, Fi / (d * d * d * d));
  } else if (code == 13) {
    // Alpha is a reciprocal here, so its slope is -alpha^2: for alpha = 0.5 each unit of alph0
    // changes it by about -0.25, and alph1 adds the factor lambda.
    add(14, -a2 * Fi);
    add(35, -b2 * Fi);
    add(36, -lambda * a2 * Fi);
    add(37, Fi);
  } else if (code == 10) {
    add(14, -a2 * nn * Fi);
    add(35, -b2 * nn * Fi);
    add(36, -a2 * nn * d * Fi);
    add(37, -b2 * nn * d * Fi);
    add(60, -a2 * (1.0f - nn) * Fi);
    add(61, -b2 * (1.0f - nn) * Fi);
    // Positive because alph1t and beta1t are subtracted inside the reciprocals.
    add(62, a2 * (1.0f - nn) * Fi / d);
    add(63, b2 * (1.0f - nn) * Fi / d);
  }
  // The entries repeat the factors with which Sp0 to Sp4 enter sigma2, gamma and T. Only the third
  // is a position and takes the sign.
  if (own) {
    add(c0, Fi);
    add(c0 + 1, Fi);
    add(c0 + 2, sign * Fi);
    add(c0 + 3, d * d * Fi);
    add(c0 + 4, d * d * Fi);
  }
  // Code 10 places the peak without the shift model: its parameters get no
  // derivative there.
  if (shifts && code != 10) pi::Add_Shift_Derivatives(ph, p, DA, sign * Fi);
  add(6, x1 * x1 * P);
  add(7, x2 * x2 * P);
  add(8, x3 * x3 * P);
  add(9, x2 * x3 * P);
  add(10, x1 * x3 * P);
  add(11, x1 * x2 * P);
  // A satellite also moves with its propagation vector, in addition to the cell entries above.
  if (satellite) pi::Add_Vector_Derivatives(ph, sv.ivk, M, x, P);
  const float d2 = d * d, d4 = d2 * d2;
  // Slots 3 and 34 are summed in the d^4 term of sigma2, so their entries are equal; slots 4 and 5
  // follow the d^2 and constant terms.
  add(3, d4 * Fi);
  add(4, d2 * Fi);
  add(5, Fi);
  add(34, d4 * Fi);
  for (int k = 0; k < 15; ++k) add(18 + k, DS[static_cast<std::size_t>(k)] * d * Fi);
  add(33, d * Fi);
  // These follow gamma: slots 47 and 49 are summed in its d term and get equal entries.
  add(46, d2 * Fi);
  add(47, d * Fi);
  add(48, Fi);
  add(49, d * Fi);
  // Ch is multiplied by d * d in gamma, hence d2. The nine entries take slots 51 to 59, just below
  // the code 10 coefficients at 60 to 63.
  for (int k = 0; k < 9; ++k) add(51 + k, DC[static_cast<std::size_t>(k)] * d2 * Fi);

  // Copied once the row is complete; DERIV is shared working space that the next full calculation
  // clears.
  std::copy(deriv, deriv + npar, pi::Ring.row(n));
}

}  // namespace

void Calc_Reflection_Profile_Tof(int r, int p, int& negative_gaussian, int& negative_lorentzian) {
  reflection_tof(r, p, negative_gaussian, negative_lorentzian, false);
}

// The window pass prints no width messages and drops its counts, so a later full calculation
// reports each case once.
void Calc_Reflection_Window_Tof(int r, int p) {
  int negative_gaussian = 0, negative_lorentzian = 0;
  reflection_tof(r, p, negative_gaussian, negative_lorentzian, true);
}

}  // namespace tlvr::engine
