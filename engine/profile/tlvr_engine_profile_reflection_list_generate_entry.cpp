// One entry of a reflection list: its position in the pattern's x unit, its
// intensity factor, the instrumental and sample widths by the phase's
// profile function, and the starting intensity of a profile-matching phase.
#include <algorithm>
#include <cmath>

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_tof_profiles.h"

namespace tlvr::engine {

namespace {

constexpr float pi_f = 3.14159265358979f;
constexpr float to_degrees = 57.2957795f;
constexpr float eight_ln2 = 5.5451775f;  // FWHM^2 / sigma^2 of a Gaussian
// Smallest sin2 that still makes an entry. Reflection_Entry_Position turns away anything below it,
// which keeps tan2 above zero for the split profile's divisions by tan2.
constexpr float min_sin2 = 1.0e-10f;
// Keeps the pattern-based starting intensity above zero where the observed point lies exactly on
// the background.
constexpr float intensity_floor = 0.001f;
constexpr int npr_tch = 7;
constexpr int npr_split = 11;
constexpr int npr_decay_first = 8;
constexpr int npr_tof_exponentials = 9;
constexpr int npr_tof_two_regimes = 10;
constexpr int npr_tof_bank = 13;

// Width polynomials can go negative for some coefficients. A negative or NaN square fails the
// comparison and gives a zero width instead of a NaN.
float root_or_zero(float square) { return square > 0.0f ? std::sqrt(square) : 0.0f; }

// The two indices across the stacking axis both round to 0.
bool on_stacking_axis(const std::array<float, 3>& H, int axis) {
  // The axis counts from 0. Rounding makes satellites count with their nearest lattice row: with
  // axis 2, (0.3, 0, 2) is on the axis, while (0.5, 0, 2) is not, as lround takes 0.5 to 1.
  for (int i = 0; i < 3; ++i)
    if (i != axis && std::lround(H[static_cast<std::size_t>(i)]) != 0) return false;
  return true;
}

// The observed point nearest to x: by the step for equally spaced points,
// else the interval that holds x; within the points stored (0 for none).
int nearest_point(int p, float x) {
  const Pattern_Points_Type& P = Pattern_Points;
  const bool stored = P.TXV.allocated() && P.Y.allocated() && P.BK.allocated();
  // The measured count is cut to what the arrays really hold, so the index returned can be used on
  // Y and BK alike.
  const int npts = stored ? std::min({at1(Measured_Patterns, p).NPTS, P.Y.extent(0), P.BK.extent(0)}) : 0;
  if (npts < 1) return 0;
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  int i = 1;
  if (at1(Measured_Patterns, p).Constant_Step != 0 && f.Step != 0.0f) {
    // The 1.5 is 1 for the one-based index and 0.5 to round to the nearest point. With Thmin 10
    // and Step 0.02, x = 10.036 gives 1.8 + 1.5 = 3.3, so point 3, which lies at 10.04.
    const float at = (x - f.Thmin) / f.Step + 1.5f;
    // The clamp comes before the cast because converting a float outside the range of int is
    // undefined. A NaN or infinite position falls back to the first point.
    i = std::isfinite(at) ? static_cast<int>(std::clamp(at, 1.0f, static_cast<float>(npts))) : 1;
  } else {
    i = math_general::locate_r(Pattern_Points.TXV.slice(p), npts, x);
  }
  return std::clamp(i, 1, npts);
}

}  // namespace

// Gathers once, for a phase in a pattern, what the per-entry functions below read, so that they
// can run for many entries over the same constants. Parameter slots serve several x units at once:
// slots 3 to 5 fill both uvw and the Sig terms, and c.uni later decides which of them is used.
Reflection_List_Constants Prepare_Reflection_List_Constants(int p, int ph, float nu, float rho0) {
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& G = Global_Parameters;
  const Resolution_Table_Type& T = Resolution_Table;
  const auto par = [&](int slot) { return PP.Profile_Value(ph, slot, p); };
  const auto glob = [&](int slot) { return G.Global_Value(slot, p); };
  Reflection_List_Constants c;
  c.p = p;
  c.ph = ph;
  c.uni = f.Uni;
  c.npr = Phase_Pattern(ph, p).Npr;
  c.jbt = at1(Phase_Flags, ph).Jbt;
  c.nu = nu;
  c.rho0 = rho0;
  c.z0 = glob(1) + at1(T.Zero_i, p);
  c.uvw[0] = {par(3), par(4), par(5)};
  // Without its own coefficients the second wavelength takes those of the first, so later code can
  // index uvw by wavelength without a test.
  c.uvw[1] = f.Lambda2_Uvw ? std::array<float, 3>{par(43), par(44), par(45)} : c.uvw[0];
  c.X = par(15);
  c.Y = par(16);
  c.IG = par(34);
  c.xi = par(33);
  c.Ur = par(46);
  c.Vr = par(47);
  c.Wr = par(48);
  c.Shp1 = par(41);
  c.Shp2 = par(42);
  // The diagonal and the upper triangle are filled here; code that reads the metric must not
  // expect the mirrored terms below the diagonal to be set.
  c.metric[0][0] = par(6);
  c.metric[1][1] = par(7);
  c.metric[2][2] = par(8);
  c.metric[1][2] = par(9);
  c.metric[0][2] = par(10);
  c.metric[0][1] = par(11);
  c.Sig2 = par(3) + at1(T.Sig2_i, p) + par(34);
  c.Sig1 = par(4) + at1(T.Sig1_i, p);
  c.Sig0 = par(5) + at1(T.Sig0_i, p);
  c.Gam2 = par(46) + at1(T.Gamma2_i, p);
  c.Gam1 = par(47) + at1(T.Gamma1_i, p) + par(49);
  c.Gam0 = par(48) + at1(T.Gamma0_i, p);
  if (c.npr >= npr_decay_first) {
    c.a0 = par(14) + at1(T.Alpha0_i, p);
    c.b0 = par(35) + at1(T.Beta0_i, p);
    c.a1 = par(36) + at1(T.Alpha1_i, p);
    c.b1 = par(37) + at1(T.Beta1_i, p);
    c.a0t = par(60) + at1(T.Alpha0t_i, p);
    c.b0t = par(61) + at1(T.Beta0t_i, p);
    c.a1t = par(62) + at1(T.Alpha1t_i, p);
    c.b1t = par(63) + at1(T.Beta1t_i, p);
  }
  c.dtt1 = at1(G.Effective_Dtt1, p);
  c.dtt2 = at1(G.Effective_Dtt2, p);
  c.dtt1t = at1(G.Effective_Dtt1t, p);
  c.dtt2t = at1(G.Effective_Dtt2t, p);
  c.zero_epithermal = glob(1) + at1(T.Zero_i, p);
  c.zero_thermal = glob(4) + at1(T.Zerot_i, p);
  c.x_cross = glob(7) + at1(T.xcross_i, p);
  c.w_cross = glob(8) + at1(T.wcross_i, p);
  c.sycos = glob(2);
  c.sysin = glob(3);
  c.perpendicular = f.Perp_Displacement;
  c.layer_kind = at1(Phase_Commands, ph).Layer_Kind;
  c.layer_order = at1(Phase_Commands, ph).Supercell_Order;
  c.scale = par(1);
  c.g9 = glob(9);
  // In the two-regime function both zeros are already blended into x_B, so z0 is cleared to keep
  // the zero from being added twice.
  if (c.uni == 1 && c.npr == npr_tof_two_regimes) c.z0 = 0.0f;
  return c;
}

// Works out the position from s = 1/(2d) and gives no entry where the reflection cannot appear.
// The slot n is used just for the anisotropic shift, so without shifts (ModS 0) no slot is touched
// and the generator can pass 0 to test a candidate before it has a slot.
std::optional<Reflection_Entry_Place> Reflection_Entry_Position(const Reflection_List_Constants& c, int n, int j,
                                                               const std::array<float, 3>& H, float s) {
  // Written as a negation so that a NaN s is refused too, along with zero and negative values.
  if (!(s > 0.0f) || c.uni < 0 || c.uni > 4) return std::nullopt;
  Reflection_Entry_Place e;
  e.j = j;
  e.H = H;
  e.s = s;
  // For s = 0.25 this gives d = 2 and q = 0.25, which is 1/d^2.
  e.d = 0.5f / s;
  e.q = 4.0f * s * s;
  const bool shifts = at1(Phase_Flags, c.ph).ModS != 0;
  float delta = 0.0f;
  const auto shift = [&](float t) {
    if (shifts) Anisotropic_Peak_Shift(c.p, n, j, H[0], H[1], H[2], c.ph, t, delta, e.q, c.metric);
  };
  float corrections = 0.0f;
  switch (c.uni) {
    case 0: {
      const float lambda = Pattern_Slot(c.p).Lambda[static_cast<std::size_t>(std::clamp(j, 1, 2) - 1)];
      e.sin2 = s * s * lambda * lambda;
      // A sin2 of 1 or more means this wavelength cannot reach the reflection: s = 0.7 with lambda
      // = 1.54 gives about 1.16. The other wavelength may still make an entry.
      if (!(e.sin2 >= min_sin2) || !(e.sin2 < 1.0f)) return std::nullopt;
      e.sin_t = std::sqrt(e.sin2);
      e.cos_t = std::sqrt(1.0f - e.sin2);
      e.tan2 = e.sin2 / (1.0f - e.sin2);
      e.tan_t = std::sqrt(e.tan2);
      const float tth = 2.0f * std::atan(e.tan_t);
      shift(e.tan_t);
      // The angle is in radians until here, while delta is added in degrees. The shift must be
      // taken before this line, since it fills delta.
      e.x_B = tth * to_degrees + delta;
      corrections = c.sysin * std::sin(tth) + c.sycos * (c.perpendicular ? std::cos(tth) : e.cos_t);
      e.rho = c.rho0 * e.sin2 * e.cos_t;
      break;
    }
    case 1: {
      shift(e.d);
      if (c.npr == npr_tof_two_regimes) {
        // n_e is the weight of the first regime and 1 - n_e that of the second. It is kept in the
        // entry because the decay constants are blended with the same weight later.
        e.n_e = 0.5f * tof_profiles::erfcc((c.x_cross - 1.0f / e.d) * c.w_cross);
        e.x_B = e.n_e * (c.zero_epithermal + c.dtt1 * e.d) +
                (1.0f - e.n_e) * (c.zero_thermal + c.dtt1t * e.d - c.dtt2t / e.d);
        corrections = delta;
      } else {
        e.x_B = c.dtt1 * e.d;
        corrections = c.dtt2 * e.d * e.d + delta;
      }
      e.rho = c.rho0 / (e.d * e.d * e.d * e.d);
      break;
    }
    case 2:
      shift(1.0f / e.d);
      e.x_B = c.dtt1 / e.d;
      corrections = c.dtt2 / (e.d * e.d) + delta;
      e.rho = c.rho0 / (e.d * e.d);
      break;
    // The last two units take neither shifts nor corrections; their position is 2 pi/d or 1/d plus
    // the zero.
    case 3: e.x_B = 2.0f * pi_f / e.d; break;
    default: e.x_B = 1.0f / e.d; break;
  }
  // x is the position tested against the window and looked up in the pattern. x_B leaves out z0
  // and the corrections, and is what the resolution and width formulas take.
  e.x = c.z0 + corrections + e.x_B;
  return e;
}

// Fills the factor, instrumental parts and position columns of slot n. Factor_Multiplier(n, p)
// must be set beforehand, as column 3 is built from it. The returned lp is used again for the
// starting intensity.
float Set_Reflection_Entry_Factors(const Reflection_List_Constants& c, const Reflection_Entry_Place& e, int n) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int p = c.p;
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const bool two_theta = c.uni == 0;
  const float d = e.d;

  // Factor.
  const float lp = Lp_Absorption_Factor(c.ph, p, two_theta ? e.sin2 : d, e.sin_t, e.cos_t, e.x_B, e.j);
  R.REFS(n, 3, p) = lp * R.Factor_Multiplier(n, p);

  // Instrumental parts.
  R.GGI(n, p) = R.CCI(n, p) = R.ALFI(n, p) = R.BETI(n, p) = 0.0f;
  // The parts cleared above stay zero when there is no resolution function, so the width sums can
  // add them without a test.
  if (f.Res != 0) {
    if (c.uni == 0) Set_Reflection_Resolution(p, e.j, n, e.x_B, e.tan2, e.tan_t, e.cos_t);
    // For energies x_B takes the place of tan_t, and its square that of tan2, in line with the
    // width polynomials in x_B further down.
    if (c.uni == 2) Set_Reflection_Resolution(p, e.j, n, e.x_B, e.x_B * e.x_B, e.x_B, 1.0f);
    if (c.uni == 1 && (at1(Resolution_Table.IRF_SigGam_Table, p) || at1(Resolution_Table.IRF_AlfBet_Table, p)))
      Interpolate_Resolution_Table(p, n, d);
  }

  // Position columns.
  R.REFS(n, 2, p) = e.x_B;
  R.REFS(n, 4, p) = two_theta ? e.sin2 : d;
  return lp;
}

// Completes slot n in a fixed order: multiplier, factors, sample terms, widths, then the starting
// intensity, which needs the width and lp from the steps before. The entry's place must come from
// Reflection_Entry_Position with the same constants. MLT must already be stored, since the
// pattern-based intensity divides by it.
void Set_Reflection_Entry_Quantities(const Reflection_List_Constants& c, const Reflection_Entry_Place& e, int n,
                                     Starting_Intensity start) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int p = c.p;
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  const float d = e.d;

  // Layer term and multiplier.
  const std::array<float, 3>& H = e.H;
  float L = 0.0f;
  float f_layer = 1.0f;
  // Layer kinds 1 to 3 stand for axes 0 to 2; other values leave L at 0 and the multiplier at 1.
  if (c.layer_kind >= 1 && c.layer_kind <= 3) {
    const int axis = c.layer_kind - 1;
    const float along = H[static_cast<std::size_t>(axis)];
    if (!on_stacking_axis(H, axis)) {
      L = along * c.metric[static_cast<std::size_t>(axis)][static_cast<std::size_t>(axis)] * d;
    } else if (c.layer_order > 0 && std::lround(along) % c.layer_order == 0) {
      // On the axis, indices that are multiples of the order are scaled up: with order 3, an index
      // of 6 or -6 gives 3, while 5 keeps 1.
      f_layer = static_cast<float>(c.layer_order);
    }
  }

  // The factor, the instrumental parts and the position columns.
  R.Factor_Multiplier(n, p) = c.nu * f_layer;
  // The multiplier stored just above has to come first, because this call reads it. GGI and CCI
  // are read afterwards, once it has filled them.
  const float lp = Set_Reflection_Entry_Factors(c, e, n);
  const float ggi = R.GGI(n, p), cci = R.CCI(n, p);

  // Sample terms.
  float S = 0.0f, B = 0.0f;
  STRAIN(p, n, H[0], H[1], H[2], c.ph, S, e.q, c.metric);
  Hkl_Condition_Broadening(p, n, e.j, H[0], H[1], H[2], c.ph, B, e.q, c.metric);
  const float root_s = std::sqrt(std::fabs(S));

  // Widths.
  const std::array<float, 3>& uvw = c.uvw[static_cast<std::size_t>(std::clamp(e.j, 1, 2) - 1)];
  const float U = uvw[0], V = uvw[1], W = uvw[2];
  // xi shares the strain between the two parts: (1 - xi)^2 S goes to the Gaussian square and xi
  // sqrt|S| to the Lorentzian width. With S = 0.04 and xi = 0.25 these are 0.0225 and 0.05.
  const float strain_g = (1.0f - c.xi) * (1.0f - c.xi) * S;
  const auto tch = [&](float hg, float hl) {
    float h = 0.0f, eta = 0.0f;
    Tch_Fwhm_Eta(hg, hl, h, eta);
    R.HALFG(n, p) = hg;
    R.HALFL(n, p) = hl;
    R.REFS(n, 1, p) = h;
    R.GAM(n, p) = eta;
  };
  // The time-of-flight Gaussian variance and Lorentzian width, with the layer
  // term only for the profile function 7.
  const auto tof_widths = [&](float layer) {
    const float lt = layer * c.dtt1 * d;
    const float sigma2 = lt * lt / eight_ln2 + c.Sig0 + ggi + d * d * (c.Sig1 + strain_g + d * d * c.Sig2);
    const float hl = (c.Gam2 + B) * d * d + c.Gam0 + (c.Gam1 + c.xi * root_s) * d + cci;
    tch(root_or_zero(eight_ln2 * sigma2), hl);
    // Replaces the FWHM that tch has just stored: for time of flight HALFG holds the variance, so
    // this line must stay after the call.
    R.HALFG(n, p) = sigma2;
  };
  // Units 3 and 4 have no such widths, so function 7 falls through to the last branch for them.
  const bool tch_widths = c.npr == npr_tch && c.uni <= 2;
  if (tch_widths && c.uni == 0) {
    const float cos_t = e.cos_t;
    // 360/pi is twice the factor from radians to degrees. The term is squared so that it adds to
    // the other squared Gaussian widths.
    const float l2 = std::pow(L * (360.0f / pi_f) * f.Lambda[static_cast<std::size_t>(std::clamp(e.j, 1, 2) - 1)] /
                                  cos_t, 2.0f);
    const float hg2 = ggi + l2 + V * e.tan_t + W + (U + strain_g) * e.tan2 + c.IG / (cos_t * cos_t);
    const float hl = (B + c.Y) / cos_t + cci + (c.X + c.xi * root_s) * e.tan_t;
    tch(root_or_zero(hg2), hl);
  } else if (tch_widths && c.uni == 1) {
    tof_widths(L);
    R.REFS(n, 5, p) = R.REFS(n, 6, p) = 0.0f;
  } else if (tch_widths) {
    const float x = e.x_B;
    const float hg2 = ggi + W + c.IG + x * (V + x * (U + strain_g));
    const float hl = B + c.Y + cci + x * (c.X + c.xi * root_s);
    tch(root_or_zero(hg2), hl);
  } else if (c.uni == 0) {
    const float cos2 = e.cos_t * e.cos_t;
    float h2 = (U + S) * e.tan2 + V * e.tan_t + W + c.IG / cos2;
    // The split profile has two widths: h2 goes to column 1 and hr2 to HALFL. The Shp1 term is
    // added to the first up to and including 90 degrees, the Shp2 term to the second above it.
    if (c.npr == npr_split) {
      if (e.x <= 90.0f) h2 += c.Shp1 / e.tan2;
      float hr2 = (c.Ur + S) * e.tan2 + c.Vr * e.tan_t + c.Wr + c.IG / cos2;
      if (e.x > 90.0f) hr2 += c.Shp2 / e.tan2;
      R.HALFL(n, p) = root_or_zero(hr2);
    }
    R.REFS(n, 1, p) = root_or_zero(h2);
  } else if (c.uni == 1) {
    // The layer term is left out here, so L has no effect on these functions.
    tof_widths(0.0f);
    float alpha = 0.0f, beta = 0.0f;
    bool decay = true;
    switch (c.npr) {
      case npr_tof_exponentials:
        alpha = c.a0 + R.ALFI(n, p) + c.a1 / d;
        beta = c.b0 + R.BETI(n, p) + c.b1 / (d * d * d * d);
        break;
      case npr_tof_two_regimes:
        // The blended sums are times, so their reciprocal gives the decay rate; n_e is the weight
        // found with the position.
        alpha = 1.0f / ((c.a1 * d + c.a0) * e.n_e + (c.a0t - c.a1t / d) * (1.0f - e.n_e));
        beta = 1.0f / ((c.b1 * d + c.b0) * e.n_e + (c.b0t - c.b1t / d) * (1.0f - e.n_e));
        break;
      case npr_tof_bank:
        alpha = 1.0f / (c.a1 * c.g9 * d + c.a0) + R.ALFI(n, p);
        beta = R.BETI(n, p) + 1.0f / c.b0;
        break;
      // Other functions leave columns 5 and 6 of the slot as they were.
      default: decay = false; break;
    }
    if (decay) {
      R.REFS(n, 5, p) = alpha;
      R.REFS(n, 6, p) = beta;
    }
  } else if (c.uni == 2) {
    const float x = e.x_B;
    R.REFS(n, 1, p) = root_or_zero(((S + U) * x + V) * x + B + c.IG + W);
  } else {
    // A polynomial in 1/d, taken as a width and not as a square, hence no root. With U = 4, S + V
    // = 1, the constant terms 3 and d = 2 it gives (2 + 1)/2 + 3 = 4.5, times 2 pi for unit 3.
    const float w = (U / d + S + V) / d + B + c.IG + W;
    R.REFS(n, 1, p) = std::fabs(c.uni == 3 ? 2.0f * pi_f * w : w);
  }

  // Starting intensity of a profile-matching phase.
  if (std::abs(c.jbt) != 2 || start == Starting_Intensity::none) return;
  const Phase_Flags_Type& pf = at1(Phase_Flags, c.ph);
  const float ss = e.s * e.s;
  if (start == Starting_Intensity::from_phase && pf.Nat > 0) {
    int atoms_before = 0;
    // The offset of this phase's atoms after those of the earlier phases: with 4 and 3 atoms
    // before it, phase 3 gets 7.
    for (int k = 1; k < c.ph; ++k) atoms_before += at1(Phase_Flags, k).Nat;
    const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, c.ph);
    float fc2 = 0.0f;
    Structure_Factor(p, n, c.ph, sym.Nsym, pf.Nat, atoms_before, sym.Cen, H, ss, fc2);
    R.FF(n, p) = fc2;
    return;
  }
  // Without atoms, or when not started from the phase, the intensity is estimated from the
  // pattern. CORR has to be ready first, as the divisor includes it.
  float zero = 0.0f;
  switch (c.uni) {
    case 0: Preferred_Orientation(p, e.j, n, c.ph, e.q, ss, H, c.metric, e.sin2, zero, 0); break;
    case 1: Preferred_Orientation_Tof(p, n, c.ph, e.q, ss, H, c.metric, zero, 0); break;
    case 2: Preferred_Orientation_Edx(p, n, c.ph, e.q, ss, H, c.metric, zero, 0); break;
    default: R.CORR(n, p) = 1.0f; break;
  }
  const int i = nearest_point(p, e.x);
  const float net = i >= 1 ? std::fabs(Pattern_Points.Y(i, p) - Pattern_Points.BK(i, p)) : 0.0f;
  // The net height times the width approximates the peak's area, shared over about rho
  // reflections: a net of 200, a width of 0.3 and rho = 4 give 15. A rho below 1 counts as 1, so
  // the estimate is not inflated.
  const float top = std::max(net * R.REFS(n, 1, p) / std::max(1.0f, e.rho), intensity_floor);
  const float bottom = lp * c.scale * R.CORR(n, p) * static_cast<float>(R.MLT(n, p));
  // A zero divisor, or a quotient that overflows, leaves the undivided estimate instead of an
  // infinite intensity.
  R.FF(n, p) = std::fabs(bottom) > 0.0f && std::isfinite(top / bottom) ? top / bottom : top;
}

}  // namespace tlvr::engine
