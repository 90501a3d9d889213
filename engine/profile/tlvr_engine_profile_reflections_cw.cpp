// The quantities of one reflection of a constant-wavelength pattern in the
// general mode: position, Gaussian and Lorentzian widths, total width and
// mixing, intensity with its corrections, and the derivative row that the
// per-point sum completes.
#include <cmath>
#include <string>

#include "tlvr_engine_messages.h"  // Hold_Message
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

constexpr int listing_unit = 7;
// Degrees per radian, 180/pi; the next constant is twice this, 360/pi, which turns a change of
// theta in radians into a change of 2theta in degrees.
constexpr float to_degrees = 57.29578f;
constexpr float two_to_degrees = 114.59155f;

void negative_width_line(const char* lead, float tth, int phase, const char* tail) {
  Hold_Message();  // on a thread of a pass, written from the program's thread in its place
  fortran_io::write_record(listing_unit,
                           fortran_io::fmt("(A,F10.4,A,I3,A)", lead, tth, " for phase no. ", phase, tail));
}

}  // namespace

namespace profile_internal {

// Shared by the calculation of the reflections, which fills it, and the per-point sum. Its rows
// lie in one block, slots times width floats long.
Reflection_Ring Ring = Data_Record(Ring);

// The memory the rows of the ring may take for a pass.
constexpr double ring_bytes_budget = 128.0 * 1024.0 * 1024.0;

// A count below 1 gives one slot, and a negative number of parameters gives rows of no width. The
// storage grows but does not shrink, so a smaller pass reuses what a larger one took. Growth may
// move the rows, and a new width moves where a row starts: a row pointer taken before this call
// must not be used after it.
void Reflection_Ring::prepare(int count, int parameters) {
  // Unchanged from one reflection to the next of a pass, while the blocks
  // before read the ring on other threads: written only when they change.
  const int s = std::max(count, 1), w = std::max(parameters, 0);
  if (slots != s) slots = s;
  if (width != w) width = w;
  const std::size_t size = static_cast<std::size_t>(slots) * static_cast<std::size_t>(width);
  if (rows.size() < size) rows.resize(size);
  // One more than the slots, so that an index running from 1 to slots, as well as 0, stays inside
  // the three vectors.
  const std::size_t entries = static_cast<std::size_t>(slots) + 1;
  for (std::vector<float>* v : {&tann, &tann2, &hss})
    if (v->size() < entries) v->resize(entries);
}

// A slot costs four bytes for each parameter and for its three scalars. With 61 parameters that is
// 4 * 64 = 256 bytes, so the budget of 134217728 bytes allows 524288 slots: 1000 reflections get
// 1001, a million get 524288. MaxOVERL is a floor that wins even over the budget.
int Ring_Capacity(int reflections, int parameters) {
  const double per_slot = 4.0 * (std::max(parameters, 0) + 3);
  // The upper bound keeps the conversion to int below in range, whatever the budget is set to.
  const double fit = std::min(ring_bytes_budget / per_slot, 2.0e9);
  return std::max({Dimension_Limits.MaxOVERL, 1, std::min(reflections + 1, static_cast<int>(fit))});
}

}  // namespace profile_internal

// The counters belong to the caller and are passed on by reference, so they can add up over many
// reflections.
void Calc_Reflection_Profile_Cw(int j, int p, int& negative_gaussian, int& negative_lorentzian) {
  pi::Reflection_Profile_Cw(j, p, negative_gaussian, negative_lorentzian, pi::Cw_Variant::general);
}

// This variant uses shape 7 whatever Npr the phase has, and leaves out layer broadening and the
// phase's own shift derivatives (slots 95 to 97).
void Calc_Reflection_Profile_Pv(int j, int p, int& negative_gaussian, int& negative_lorentzian) {
  pi::Reflection_Profile_Cw(j, p, negative_gaussian, negative_lorentzian, pi::Cw_Variant::pseudo_voigt);
}

// This variant skips strain, size, peak shifts, special-reflection groups and propagation vectors,
// so it suits phases that need none of them.
void Calc_Reflection_Profile_Nuc(int j, int p, int& negative_gaussian, int& negative_lorentzian) {
  pi::Reflection_Profile_Cw(j, p, negative_gaussian, negative_lorentzian, pi::Cw_Variant::fast);
}

// The window forms store position, d-spacing and widths and stop before the intensity. Their
// counts of bad widths are local and dropped, and no warning is written, so the full calculation
// can report the same reflection without doubling it.
void Calc_Reflection_Window_Cw(int j, int p) {
  int negative_gaussian = 0, negative_lorentzian = 0;
  pi::Reflection_Profile_Cw(j, p, negative_gaussian, negative_lorentzian, pi::Cw_Variant::general, true);
}

void Calc_Reflection_Window_Pv(int j, int p) {
  int negative_gaussian = 0, negative_lorentzian = 0;
  pi::Reflection_Profile_Cw(j, p, negative_gaussian, negative_lorentzian, pi::Cw_Variant::pseudo_voigt, true);
}

void Calc_Reflection_Window_Nuc(int j, int p) {
  int negative_gaussian = 0, negative_lorentzian = 0;
  pi::Reflection_Profile_Cw(j, p, negative_gaussian, negative_lorentzian, pi::Cw_Variant::fast, true);
}

// Works from the packed code to hkl, then 1/d^2, angle, broadening, position and widths, and then
// the intensity with its derivatives. The order matters: widths need the strain and size terms,
// and the profile derivatives need the corrected intensity. An early return leaves the ring row as
// Start_Reflection gave it, since the row is filled by the last statement.
void profile_internal::Reflection_Profile_Cw(int j, int p, int& negative_gaussian, int& negative_lorentzian,
                                             Cw_Variant variant, bool window_only) {
  const bool general = variant == Cw_Variant::general, fast = variant == Cw_Variant::fast;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  const int npar = pi::Refined_Count();
  float* deriv = Derivative_Vector().data();  // DERIV(n) at deriv[n - 1]
  // The window alone touches neither DERIV nor the ring.
  const int c = window_only ? 0 : pi::Start_Reflection(j, npar);
  // Points into the shared ring; null for the window alone, which returns before the row is used.
  float* row = window_only ? nullptr : pi::Ring.row(c);

  const Reflection_Code d = Unpack_Reflection_Code(R.IREFS(j, p));
  const int ph = d.phase;
  // Must come before the lookups by phase below, which rely on ph lying within 1 to Nph.
  if (ph < 1 || ph > std::min(Run_Flags.Nph, Max_Phases)) return;
  if (Phase_Pattern(ph, p).Contribution != 1) return;
  const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
  const int code = variant == Cw_Variant::pseudo_voigt ? 7 : Phase_Pattern(ph, p).Npr;
  const auto par = [&](int slot) { return PP.Profile_Value(ph, slot, p); };

  const int atom_offset = pi::Atom_Offset(ph);
  const Metric_Upper metric = pi::Phase_Metric(ph, p);
  const float A = metric[0][0], B = metric[1][1], C = metric[2][2], D = metric[1][2], E = metric[0][2], F = metric[0][1];
  const int iw = d.wavelength == 2 ? 2 : 1;
  const bool second_widths = iw == 2 && pat.Lambda2_Uvw;
  // The second wavelength has its own U, V, W at 43, 44, 45 when Lambda2_Uvw is set; otherwise
  // both use 3, 4, 5. The derivatives go to the same su, so values and derivatives stay paired.
  const int su = second_widths ? 43 : 3;  // slots of U, V, W
  const float U = par(su), V = par(su + 1), W = par(su + 2);
  const float IG = par(34);
  // First slot of the five extra parameters of a special reflection, or 0 for none. In order they
  // add to the squared Gaussian width, the Lorentzian width, the position, the tan^2 term and the
  // 1/cos term. The group is ignored unless all five slots exist.
  const int g = R.SPEC_REF(j, p) && !fast ? R.ICOD(j, p) : 0;
  const bool group = g >= 1 && g + 4 <= Profile_Parameter_Slots;
  const float g1 = group ? par(g) : 0.0f, g2 = group ? par(g + 1) : 0.0f, g3 = group ? par(g + 2) : 0.0f;
  const float g4 = group ? par(g + 3) : 0.0f, g5 = group ? par(g + 4) : 0.0f;

  std::array<float, 3> hkl = {static_cast<float>(d.hkl[0]), static_cast<float>(d.hkl[1]), static_cast<float>(d.hkl[2])};
  const int ivk = R.IHKL(j, p);
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  // For a satellite the propagation vector is added to hkl, which then may be fractional, while
  // d.hkl keeps the integer indices of the parent reflection.
  const bool satellite = !fast && ivk >= 1 && ivk <= static_cast<int>(block.K_Vector.size());
  if (satellite)
    for (int n = 0; n < 3; ++n) hkl[n] += block.K_Vector[static_cast<std::size_t>(ivk - 1)][n];
  const float h = hkl[0], k = hkl[1], l = hkl[2];

  // This is 1/d^2. The cross terms enter without a factor 2, so the metric must already hold it.
  // For A = B = C = 0.04 and hkl 2 0 0, s2 is 0.16 and d is 2.5; with a wavelength of 1.54, sin2
  // is 0.0949 and 2theta about 35.88 degrees.
  const float s2 = A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k;
  const float lambda = pat.Lambda[static_cast<std::size_t>(iw - 1)];
  const float sin2 = s2 * lambda * lambda / 4.0f;
  // No reflection beyond 2theta 180 (or without a positive 1/d^2): the
  // record keeps what it had, the derivative row stays zero.
  if (!(s2 > 0.0f) || !(sin2 < 1.0f)) return;
  // The square of sin(theta)/lambda, the form the structure factor calls take; 0.04 in the example
  // above.
  const float ss = s2 / 4.0f;
  const float cos2 = 1.0f - sin2;
  const float tan2 = sin2 / cos2;
  const float t = std::sqrt(tan2);
  const float c1 = std::sqrt(cos2);
  const float tth = 2.0f * std::atan(t);
  const float t2 = std::tan(tth);
  if (!window_only) {
    pi::Ring.tann[static_cast<std::size_t>(c)] = t;
    pi::Ring.tann2[static_cast<std::size_t>(c)] = t2;
  }

  // Layer broadening of a layered phase.
  float layer = 0.0f;
  // Layer_Kind names the axis, 1 to 3. A reflection whose other two indices round to zero lies
  // along that axis and gets no layer broadening; rounding lets a satellite index such as 0.3
  // count as zero.
  const int axis = general ? at1(Phase_Commands, ph).Layer_Kind : 0;
  const float s = std::sqrt(s2);
  const auto rounds_to_zero = [](float x) { return std::lround(x) == 0; };
  if (axis == 1 && !(rounds_to_zero(k) && rounds_to_zero(l))) layer = h * A / s;
  if (axis == 2 && !(rounds_to_zero(h) && rounds_to_zero(l))) layer = k * B / s;
  if (axis == 3 && !(rounds_to_zero(k) && rounds_to_zero(h))) layer = l * C / s;
  const float DL = lambda * two_to_degrees * layer / c1;

  // Zero at the start, so a model that is not installed or is skipped adds neither broadening nor
  // derivatives.
  Model_Derivative_Vector dS{}, dQ{}, dZ{};
  float S = 0.0f, Q = 0.0f, Z = 0.0f;
  if (Profile_Services.Strain && !fast) Profile_Services.Strain(p, j, h, k, l, ph, S, s2, metric, &dS);
  if (Profile_Services.Size_Broadening && !fast)
    Profile_Services.Size_Broadening(p, j, iw, h, k, l, ph, Q, s2, metric, &dQ);
  float xi = 0.0f, Lx = 0.0f, Ly = 0.0f, Up = U + g4 + S;
  // Shape 7 shares the strain between the two widths by xi. With S = 0.16 and xi = 0.25 the
  // Lorentzian part gets 0.25 * 0.4 = 0.1 and the squared Gaussian part 0.16 * 0.75^2 = 0.09. This
  // Up replaces the one above, which puts all of S in the Gaussian part.
  if (code == 7) {
    xi = par(33);
    if (!window_only) pi::Ring.hss[static_cast<std::size_t>(c)] = std::sqrt(std::fabs(S));
    Lx = xi * std::sqrt(std::fabs(S)) + par(15);
    Ly = g5 + Q + par(16);
    Up = U + g4 + S * (1.0f - xi) * (1.0f - xi);
  }
  const bool shifts = !fast && pf.ModS != 0 && Profile_Services.Peak_Shift != nullptr;
  if (shifts) Profile_Services.Peak_Shift(p, j, iw, h, k, l, ph, t, Z, s2, metric, &dZ);

  const float position = g3 + Z + tth * to_degrees;
  R.REFS(j, 2, p) = position;
  R.REFS(j, 4, p) = std::sqrt(1.0f / s2);
  const bool below_limit = position <= pat.AsyLim;

  const Global_Parameters_Type& GP = Global_Parameters;
  const float sycos = GP.Global_Value(2, p), sysin = GP.Global_Value(3, p);
  const float cos_term = pat.Perp_Displacement ? std::cos(tth) : c1;
  // Decides on which side of 90 degrees the reflection falls for shape 11. The stored position
  // leaves out these two displacement terms.
  const float displaced = position + sycos * cos_term + sysin * std::sin(tth);
  // The product form gives U tan^2 + V tan + W plus the instrumental, group, size and layer terms,
  // all as squares in degrees^2. With U = 0.1, V = -0.1, W = 0.05, t = 0.5 and nothing else, it is
  // 0.025, a width of 0.158.
  float hg2 = W + R.GGI(j, p) + g1 + IG / cos2 + DL * DL + (V + Up * t) * t;
  if (code == 11 && displaced <= 90.0f) hg2 += par(41) / tan2;
  // The root is taken just when Store_Width has not dealt with the value itself, so a negative
  // square does not reach sqrt.
  if (pi::Store_Width(hg2, R.HALFG(j, p), negative_gaussian)) {
    if (!window_only)
      negative_width_line(" => Square of FWHM(G) < 0 at 2theta: ", position, ph, " -> Fixing to HG=1.0e-10");
  } else {
    R.HALFG(j, p) = std::sqrt(hg2);
  }
  float H = R.HALFG(j, p);
  if (code == 7) {
    const float hl = g2 + R.CCI(j, p) + Lx * t + Ly / c1;
    if (pi::Store_Width(hl, R.HALFL(j, p), negative_lorentzian) && !window_only)
      negative_width_line(" => Lorentzian FWHM < 0 at 2theta: ", position, ph, " -> Fixing to HL=1.0e-10");
    float eta = 0.0f;
    // Combines the two widths into one total width H and the mixing eta. For the other shapes H
    // stays the Gaussian width.
    Tch_Fwhm_Eta(R.HALFG(j, p), R.HALFL(j, p), H, eta);
    R.GAM(j, p) = eta;
  }
  if (code == 11) {
    // Shape 11 has a second width, kept in HALFL, with 46, 47, 48 in the roles of U, V, W; strain
    // and the 1/cos^2 term are common to both. Slot 41 acts on the first width up to 90 degrees,
    // slot 42 on this one above it.
    float hr2 = IG / cos2 + t * ((S + par(46)) * t + par(47)) + par(48);
    if (displaced > 90.0f) hr2 += par(42) / tan2;
    R.HALFL(j, p) = hr2 < 0.0f ? pi::Fixed_Width : std::sqrt(hr2);
  }
  R.REFS(j, 1, p) = H;
  if (window_only) return;

  // Intensity by the phase type.
  float I = 0.0f;
  const int jbt = pf.Jbt;
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
  const bool type10 = jbt == 10 || jbt == -10;
  // Type 10 splits by reflection: a fundamental one takes the nuclear path and adds its magnetic
  // part there, a satellite takes the magnetic path.
  const bool nuclear = jbt == 0 || (type10 && !satellite);
  const bool magnetic = jbt == 1 || jbt == -1 || jbt == 5 || jbt == -5 || (type10 && satellite);
  if (jbt == 2 || jbt == -2 || jbt == 3 || jbt == -3) {
    // Profile matching computes no structure factor: the stored value is read here and goes back
    // unchanged below.
    I = R.FF(j, p);
  } else if (magnetic) {
    I = pi::Full_Magnetic_Intensity(p, j, ph, d.hkl, hkl, ss);
  } else if (nuclear && Profile_Services.Structure_Factor) {
    const auto structure_factor = fast ? Structure_Factor_Nuc : Profile_Services.Structure_Factor;
    structure_factor(p, j, ph, sym.Nsym, pf.Nat, atom_offset, sym.Cen, hkl, ss, I);
    if (type10) I += pi::Reduced_Magnetic_Intensity(p, j, ph, hkl, ss);
  } else if ((jbt == 6 || jbt == -6) && Profile_Services.Structure_Factor_Jbt6) {
    Profile_Services.Structure_Factor_Jbt6(p, j, ph, sym.Nsym, pf.Nat, atom_offset, sym.Cen, hkl, ss, I);
  } else if (jbt == 4 && Profile_Services.Strf_Rigid_Body) {
    Profile_Services.Strf_Rigid_Body(p, j, ph, sym.Nsym, pf.Nat, atom_offset, sym.Cen, hkl, ss, I);
  } else if ((jbt == 15 || jbt == -15) && Profile_Services.Structure_Factor_Jbt15) {
    Profile_Services.Structure_Factor_Jbt15(p, j, ph, sym.Nsym, pf.Nat, atom_offset, sym.Cen, hkl, ss, I);
    I += pi::Reduced_Magnetic_Intensity(p, j, ph, hkl, ss);
  }
  // A phase type without a branch above, or whose service is not installed, stores zero here.
  R.FF(j, p) = I;

  // Derivatives are wanted when there are parameters and Job is -1, 0 or 1.
  const bool refined = npar > 0 && std::abs(pat.Job) < 2;
  if (Profile_Services.Preferred_Orientation) {
    Profile_Services.Preferred_Orientation(p, iw, j, ph, s2, ss, hkl, metric, sin2, I, refined ? 1 : 0);
  } else {
    // The correction scales the derivatives already in DERIV as well as the intensity. It must
    // precede the profile derivatives, which are built from the corrected Ic and would otherwise
    // be scaled twice.
    const float corr = R.CORR(j, p);
    I *= corr;
    if (refined)
      for (int n = 0; n < npar; ++n) deriv[n] *= corr;
  }
  const float Ic = I;
  if (!refined) return;

  // The profile derivatives: Ic times the derivative of the one quantity
  // each parameter moves.
  const auto add = [&](int slot, float value) { pi::Add_Profile_Derivative(ph, slot, p, value); };
  const auto add_global = [&](int slot, float value) { pi::Add_Global_Derivative(slot, p, value); };
  const float scale = par(1);
  // The intensity is proportional to the scale, so the derivative is Ic over it; a zero scale is
  // skipped to avoid the division.
  if (scale != 0.0f) add(1, Ic / scale);
  if (shifts) pi::Add_Shift_Derivatives(ph, p, dZ, Ic);
  const float K = lambda * lambda / 4.0f * two_to_degrees / (std::sqrt(sin2) * c1);
  add(6, Ic * K * h * h);
  add(7, Ic * K * k * k);
  add(8, Ic * K * l * l);
  add(9, Ic * K * k * l);
  add(10, Ic * K * h * l);
  add(11, Ic * K * k * h);
  if (satellite) pi::Add_Vector_Derivatives(ph, ivk, metric, hkl, Ic * K);
  add(su, Ic * tan2);
  add(su + 1, Ic * t);
  add(su + 2, Ic);
  add(34, Ic / cos2);
  // For shape 7 strain enters the Lorentzian width through the root of S, whose derivative is 0.5
  // dS / sqrt(S). The division by the root is not made here; the root itself is kept in the ring's
  // hss.
  for (int n = 0; n < 15; ++n) add(18 + n, code == 7 ? 0.5f * Ic * t * dS[static_cast<std::size_t>(n)]
                                                      : Ic * tan2 * dS[static_cast<std::size_t>(n)]);
  if (code == 7) {
    add(33, Ic * t * std::sqrt(std::fabs(S)));
    add(15, Ic);
    add(16, Ic / c1);
    if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3)
      for (int n = 0; n < 9; ++n) add(51 + n, Ic * dQ[static_cast<std::size_t>(n)] / c1);
  }
  // Slots 41 and 42 change meaning with the shape: here they act below the asymmetry limit, for
  // shape 4 at any angle, and for shape 11 they are the 1/tan^2 width terms.
  if ((code == 7 || code == 12) && below_limit) {
    add(41, Ic);
    add(42, Ic);
  }
  if (code == 11) {
    add(46, Ic * tan2);
    add(47, Ic * t);
    add(48, Ic);
    add(49, Ic);
    add(50, Ic * position);
  }
  if (code == 4 || code == 5 || code == 6 || code == 11 || code == 12) add(17, Ic);
  if (code != 7 && !fast) add(33, Ic * H);
  if (code == 4) add(15, Ic);
  if (code == 5 || code == 11 || code == 12) add(15, Ic * position);
  if (code == 6) add(15, 100.0f * Ic / position);
  if (code == 4) add(16, Ic);
  if (code == 6) add(16, 10000.0f * Ic / (position * position));
  if (code == 4) {
    add(41, Ic);
    add(42, Ic);
  }
  if (code == 11) {
    // The same test on the displaced position as for the widths; the two must agree, or a
    // derivative would go to a slot that did not act.
    if (displaced <= 90.0f) add(41, Ic / tan2);
    if (displaced > 90.0f) add(42, Ic / tan2);
  }
  // The factors mirror where g1 to g5 entered above: changing the use of one means changing its
  // line here.
  if (group) {
    const auto add_group = [&](int slot, float value) { add(slot, value); };
    add_group(g, Ic);
    add_group(g + 1, Ic);
    add_group(g + 2, Ic);
    add_group(g + 3, Ic * tan2);
    add_group(g + 4, Ic / c1);
  }
  add_global(1, Ic);
  add_global(2, Ic * cos_term);
  add_global(3, Ic * std::sin(tth));
  // From Bragg's law, 2theta moves by 2 tan(theta)/lambda radians per unit of wavelength: with t =
  // 0.5 and 1.54 it is about 37.2 degrees. The first wavelength divides for both components, which
  // holds when their ratio is fixed.
  if (pat.Lambda[0] != 0.0f) add_global(9, Ic * two_to_degrees * t / pat.Lambda[0]);
  if (general && Phase_Pattern(ph, p).Ph_Shift != 0) {
    add(95, Ic);
    add(96, Ic * cos_term);
    add(97, Ic * std::sin(tth));
  }
  // The asymmetry slots act up to AsyLim: 14 and 35 vary as 1/tan(theta), 36 and 37 as
  // 1/tan(2theta).
  if (below_limit) {
    add(14, -Ic / t);
    add(35, -Ic / t);
    add(36, -Ic / t2);
    add(37, -Ic / t2);
  }
  // Must stay last: DERIV is a working vector shared between reflections, and the row keeps this
  // reflection's finished values for the per-point sum.
  std::copy(deriv, deriv + npar, row);
}

}  // namespace tlvr::engine
