// The normalised peak of every profile code with its logarithmic derivative,
// the derivatives of the three-component pseudo-Voigt, the two asymmetry
// functions and the Pearson VII constants.
#include <cmath>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"

namespace tlvr::engine {

namespace {

constexpr int listing_unit = 7;
constexpr float four_ln2 = 2.7725887f;
constexpr float gauss_norm = 0.93943727f;  // 2 sqrt(ln 2 / pi)
constexpr float lorentz_norm = 0.63661975f;  // 2 / pi
constexpr float half_gauss_area = 2.128934f;  // sqrt(pi / ln 2)
constexpr float lorentz_excess = 1.0126586f;  // pi - sqrt(pi / ln 2)

// Takes the squared ratio x = (Delta/H)^2, not the distance itself. At half the width from the
// centre x = 0.25, and both this and the Gaussian below give 0.5, with 1 at x = 0.
float lorentz(float x) { return 1.0f / (1.0f + 4.0f * x); }
float gauss(float x) { return std::exp(-four_ln2 * x); }

// Code 8: the tabulated profile of unit width at t = Delta/H for a peak at s.
float numerical_profile(float t, float s, float& dlog) {
  const Numerical_Profile_Type& N = Numerical_Profile;
  // The counts are capped at the array capacities, so the one-based searches and lookups below
  // stay inside the tables.
  const int npts = std::min(N.Num_Prof_Npts, Max_Num_Prof_Points);
  const int ntab = std::min(N.Num_Prof_Ntab, Max_Num_Prof_Tables);
  dlog = 0.0f;
  if (npts < 2 || ntab < 1) return 0.0f;
  int b = 1;
  float u = 0.0f;
  if (ntab > 1) {
    b = math_general::locate_r(N.Num_Prof_Angles, ntab, s);
    // At or above the last angle the last table stands alone; below the
    // first the first one does.
    if (b >= ntab) {
      b = ntab;
    } else {
      const float a0 = N.Num_Prof_Angles[static_cast<std::size_t>(b - 1)];
      const float a1 = N.Num_Prof_Angles[static_cast<std::size_t>(b)];
      // With angles 20 and 40 and s = 25, u = 0.25, so the result mixes 0.75 of table b with 0.25
      // of the next. Coinciding angles give u = 0 rather than a division by zero.
      u = a1 > a0 ? std::clamp((s - a0) / (a1 - a0), 0.0f, 1.0f) : 0.0f;
    }
  }
  const auto& abscissa = N.Num_Prof_Abscissa;
  // The negated comparison also sends a NaN to the zero return.
  if (!(t >= abscissa[0])) return 0.0f;
  const int i = math_general::locate_r(abscissa, npts, t);
  // The last tabulated point already counts as outside, because the interpolation needs point i +
  // 1.
  if (i >= npts) return 0.0f;
  const auto P = [&](int j) {
    const float v0 = N.Num_Prof_Values(j, b);
    // Testing b < ntab first keeps the lookup from reading a table past the last one.
    return b < ntab && u > 0.0f ? (1.0f - u) * v0 + u * N.Num_Prof_Values(j, b + 1) : v0;
  };
  const float t0 = abscissa[static_cast<std::size_t>(i - 1)];
  const float t1 = abscissa[static_cast<std::size_t>(i)];
  if (!(t1 > t0)) return 0.0f;
  const float J = (P(i + 1) - P(i)) / (t1 - t0);
  const float F = P(i) + (t - t0) * J;
  // Dlog is -d ln F / dx with x = t^2; since dx = 2t dt, the slope J in t is divided by 2t. Near
  // the centre or where F is tiny the quotient would blow up, so it stays zero.
  if (std::fabs(t) > 1.0e-5f && F > 1.0e-5f) dlog = -J / (2.0f * t * F);
  return F;
}

}  // namespace

// Returns the peak height at x = (Delta/H)^2 and leaves its companion -d ln P / dx, at fixed
// width, in the shared S.Dlog. Phase, widths and the other shape parameters are read from
// Peak_Shape_State, so they must be set for the current reflection first; H must be nonzero. Codes
// 7, 9, 10, 12 and 13 do not set Dlog here, so it stays at the zero written on entry.
float Peak_Shape_Value(int pattern, int code, float x, float s) {
  Peak_Shape_State_Type& S = Peak_Shape_State;
  S.Dlog = 0.0f;
  const float H = S.Fwhm;
  switch (code) {
    case 0:
      S.Dlog = four_ln2;
      return gauss_norm * gauss(x) / H;
    case 1: {
      const float L = lorentz(x);
      S.Dlog = 4.0f * L;
      return lorentz_norm * L / H;
    }
    case 2: {
      // A Lorentzian form raised to the power 2: the factor is 4(sqrt 2 - 1), so at x = 0.25 d is
      // sqrt 2 and the peak is at half height. Dlog is the power times the factor over d.
      const float d = 1.0f + 1.6568543f * x;
      S.Dlog = 3.3137085f / d;
      return 0.81944966f / (d * d) / H;
    }
    case 3: {
      // The same form with power 1.5, where the factor is 4(2^(2/3) - 1); d sqrt(d) avoids a call
      // to pow.
      const float d = 1.0f + 2.3496041f * x;
      S.Dlog = 3.5244062f / d;
      return 0.76642096f / (d * std::sqrt(d)) / H;
    }
    case 4: {
      const float eta = Shape_Tables.Shape_Eta(S.Phase, pattern);
      // The central weight is what the two satellites leave, so the three sum to 1 and the total
      // area is unchanged by moving intensity between them.
      const float wl = S.Sat_Weight_Low, wh = S.Sat_Weight_High, w0 = 1.0f - wl - wh;
      // The satellites are placed from S.Delta while the central peak uses the argument x, so the
      // two must describe the same point.
      const float rl = (S.Delta + S.Sat_Shift) / H, rh = (S.Delta - S.Sat_Shift) / H;
      const float xl = rl * rl, xh = rh * rh;
      const float shape = wl * Pv_Peak(eta, xl) + w0 * Pv_Peak(eta, x) + wh * Pv_Peak(eta, xh);
      if (shape != 0.0f)
        S.Dlog = (wl * Pv_Peak_Deriv_X(eta, xl) + w0 * Pv_Peak_Deriv_X(eta, x) + wh * Pv_Peak_Deriv_X(eta, xh)) /
                 shape;
      return shape / H;
    }
    case 5: {
      const float eta = Shape_Tables.Shape_Eta(S.Phase, pattern);
      const float v = Pv_Peak(eta, x);
      if (v != 0.0f) S.Dlog = Pv_Peak_Deriv_X(eta, x) / v;
      return v / H;
    }
    case 6: {
      const float m = Shape_Tables.Shape_Eta(S.Phase, pattern);
      // K makes d^m equal 2 at x = 0.25 for any m; m = 1 gives K = 4, the Lorentzian. Pvii_Norm is
      // only read here, so Pearson_Vii_Constants must have run for this phase and pattern with the
      // present m.
      const float K = 4.0f * (std::exp2(1.0f / m) - 1.0f);
      const float d = 1.0f + K * x;
      S.Dlog = m * K / d;
      return Shape_Tables.Pvii_Norm(S.Phase, pattern) / std::pow(d, m) / H;
    }
    case 7:
    case 12: {
      const float eta = Shape_Tables.Shape_Eta(S.Phase, pattern);
      float value = 0.0f;
      powderprofiles_finger::prof_val(eta, H, S.S_L, S.D_L, S.Tth_Point, S.Tth_Peak, S.Dprof_1, S.Dprof_2,
                                      S.Dprof_3, S.Dprof_4, S.Dprof_5, value, S.Use_Asym, S.Use_Hps);
      return value;
    }
    case 8: {
      float dlog = 0.0f;
      const float F = numerical_profile(S.Delta / H, s, dlog);
      S.Dlog = dlog;
      return F / H;
    }
    case 9:
    case 10: {
      float value = 0.0f;
      tof_profiles::tof_jorgensen_vondreele(S.Delta, S.Tof_Alpha, S.Tof_Beta, S.Tof_Fwhm, S.Tof_Eta, value);
      return value;
    }
    case 11: {
      const float etaL = Shape_Tables.Shape_Eta(S.Phase, pattern);
      const float etaR = Shape_Tables.Shape_Eta_Right(S.Phase, pattern);
      const float eta = S.Delta <= 0.0f ? etaL : etaR;
      const float L = lorentz(x), G = gauss(x);
      const float F = eta * L + (1.0f - eta) * G;
      // N is the area under the unit-height curve: half a pseudo-Voigt of width H on the left plus
      // half of one of width Fwhm_Right on the right. With both etas 0 and both widths 2, N =
      // 2.1289, the area of a Gaussian of width 2. Both halves equal 1 at the centre, so the peak
      // is continuous there.
      const float N = 0.25f * ((lorentz_excess * etaL + half_gauss_area) * H +
                               (lorentz_excess * etaR + half_gauss_area) * S.Fwhm_Right);
      if (std::fabs(F) > 1.0e-6f) S.Dlog = (4.0f * eta * L * L + four_ln2 * (1.0f - eta) * G) / F;
      return F / N;
    }
    case 13: {
      float value = 0.0f;
      tof_profiles::tof_ikeda_carpenter(S.Delta, S.Tof_Ic_Scale, S.Tof_Alpha, S.Tof_Beta, S.Tof_Fwhm, S.Tof_Eta,
                                        S.Tof_Ic_Param, Global_Parameters.Global_Value(9, pattern), value);
      return value;
    }
    default:
      Stop_Warning_Box(illegal_profile_text, 1);
      return 0.0f;
  }
}

Window_Fade Peak_Window_Fade(float x2, float wdt2) {
  // In u = x2 / wdt2 the fade starts at 0.8^2 of the window and is the
  // cubic (1 - t)^2 (1 + 2t) of t = (u - u0) / (1 - u0), whose slope
  // vanishes at both ends; written so, it keeps its precision up to the end.
  constexpr float u0 = 0.64f;
  if (!(wdt2 > 0.0f)) return {0.0f, 0.0f};
  const float u = x2 / wdt2;
  if (u <= u0) return {};
  if (!(u < 1.0f)) return {0.0f, 0.0f};
  const float t = (u - u0) / (1.0f - u0), r = 1.0f - t;
  const float value = r * r * (1.0f + 2.0f * t);
  // Just inside the edge t can round to 1 and make r zero; leaving here avoids dividing by it in
  // the logarithmic slope.
  if (!(value > 0.0f)) return {0.0f, 0.0f};
  const float dln_dt = -6.0f * t / (r * (1.0f + 2.0f * t));
  // The second member is d ln(fade) / d x2, the chain rule turning t back into x2. At u = 0.82, t
  // = 0.5, the fade is 0.5 and the slope is -3 / (0.36 wdt2).
  return {value, dln_dt / ((1.0f - u0) * wdt2)};
}

// For codes 7 and 12 this takes the value without passing the Dprof fields, so do not read those
// derivatives as belonging to this point. Other codes go through the full evaluation and do set
// Dlog.
float Peak_Shape_Value_Only(int pattern, int code, float x, float s) {
  if (code != 7 && code != 12) return Peak_Shape_Value(pattern, code, x, s);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  S.Dlog = 0.0f;
  return powderprofiles_finger::prof_val_value(Shape_Tables.Shape_Eta(S.Phase, pattern), S.Fwhm, S.S_L, S.D_L,
                                               S.Tth_Point, S.Tth_Peak, S.Use_Asym, S.Use_Hps);
}

// Differentiates the code 4 sum before its division by H: which = 1 is by eta, 2 by the low
// weight, 3 by the high weight and 4 by the satellite shift. Any other value leaves out untouched.
void Tripled_Pv_Derivative(int pattern, int which, float& out) {
  const Peak_Shape_State_Type& S = Peak_Shape_State;
  const float H = S.Fwhm;
  const float eta = Shape_Tables.Shape_Eta(S.Phase, pattern);
  const float wl = S.Sat_Weight_Low, wh = S.Sat_Weight_High;
  const float r0 = S.Delta / H, rl = (S.Delta + S.Sat_Shift) / H, rh = (S.Delta - S.Sat_Shift) / H;
  const float x0 = r0 * r0, xl = rl * rl, xh = rh * rh;
  switch (which) {
    case 1:
      out = wl * Pv_Peak_Deriv_Eta(xl) + (1.0f - wl - wh) * Pv_Peak_Deriv_Eta(x0) + wh * Pv_Peak_Deriv_Eta(xh);
      break;
    case 2:
      // Raising one satellite weight lowers the central one equally, hence the difference of two
      // peaks.
      out = Pv_Peak(eta, xl) - Pv_Peak(eta, x0);
      break;
    case 3:
      out = Pv_Peak(eta, xh) - Pv_Peak(eta, x0);
      break;
    case 4:
      // Pv_Peak_Deriv_X is minus the slope, and the shift enters rl with a plus and rh with a
      // minus, which fixes the signs here.
      out = 2.0f * (wh * rh * Pv_Peak_Deriv_X(eta, xh) - wl * rl * Pv_Peak_Deriv_X(eta, xl)) / H;
      break;
    default:
      break;
  }
}

// Both functions are odd in z: they vanish at the centre and change sign across it.
void Asymmetry_Terms(float z, float& Fa, float& Fb) {
  Fa = 2.0f * z * std::exp(-z * z);
  Fb = Fa * (4.0f * z * z - 3.0f);
}

void Pearson_Vii_Constants(int pattern) {
  const int ph = Peak_Shape_State.Phase;
  Shape_Tables_Type& T = Shape_Tables;
  const float m = T.Shape_Eta(ph, pattern);
  // Written negated so that a NaN exponent is refused too; the tables are then left as they were.
  if (!(m >= 0.6f)) {
    Hold_Message();
    fortran_io::write_record(listing_unit, fortran_io::fmt("(A,F6.2)",
                                                           " => Unacceptable M value in calculating Pearson VII function", m));
    Stop_Warning_Box(pearson_vii_stop_text, 1);
    return;
  }
  if (T.Pvii_Exponent(ph, pattern) == m) return;  // the tables hold this exponent already
  // Splits m into whole steps k and a remainder mp in the tabulated range from 0.6 to about 1.6.
  // For m = 2.75, k = 2, mp = 0.75, j = 8 (the node at 0.74) and o = 0.01, halfway to the next
  // node.
  const int k = static_cast<int>(m - 0.6f);
  const float mp = m - static_cast<float>(k);
  int j = static_cast<int>((mp - 0.6f) / 0.02f + 1.0001f);
  // Keeps node j + 1 inside the table.
  j = std::clamp(j, 1, Pvii_Gamma_Nodes - 1);
  const float o = mp - 0.58f - 0.02f * static_cast<float>(j);
  const auto at = [](const std::array<double, Pvii_Gamma_Nodes>& t, int n) {
    return static_cast<float>(t[static_cast<std::size_t>(n - 1)]);
  };
  float G = at(Pvii_Gamma_Ratio, j) + (at(Pvii_Gamma_Ratio, j + 1) - at(Pvii_Gamma_Ratio, j)) * o / 0.02f;
  float Gp = at(Pvii_Gamma_Ratio_Slope, j) +
             (at(Pvii_Gamma_Ratio_Slope, j + 1) - at(Pvii_Gamma_Ratio_Slope, j)) * o / 0.02f;
  float x = mp;
  // Climbs from mp back to m with Gamma(x+1) = x Gamma(x), each step multiplying the ratio G by x
  // / (x - 0.5). Gp must be updated first because its product rule needs the old G.
  for (int n = 0; n < k; ++n, x += 1.0f) {
    const float h = x - 0.5f;
    Gp = Gp * x / h - 0.5f * G / (h * h);
    G = G * x / h;
  }
  const float u = std::exp2(1.0f / m);
  const float s = std::sqrt(u - 1.0f);
  const float aux = 0.6931472f * u / (2.0f * s * s);
  T.Pvii_Log_A(ph, pattern) = four_ln2 * u / m;
  T.Pvii_Auxiliary(ph, pattern) = aux;
  // Check: m = 1 gives G = 0.5642 and s = 1, so the norm is 0.6366, the 2 / pi of the Lorentzian.
  T.Pvii_Norm(ph, pattern) = 2.0f * G * s / 1.7724538f;
  T.Pvii_Root(ph, pattern) = s;
  T.Pvii_Width_Factor(ph, pattern) = 4.0f * m * s * s;
  // This is d ln(Pvii_Norm) / dm: the first term comes from G, the second from s.
  T.Pvii_Log_B(ph, pattern) = Gp / G - aux / (m * m);
  T.Pvii_Width_Factor_Bare(ph, pattern) = 4.0f * s * s;
  // Stored last, as the key that the early return compares; changing how the other entries are
  // computed does not refresh them while m stays the same.
  T.Pvii_Exponent(ph, pattern) = m;
}

}  // namespace tlvr::engine
