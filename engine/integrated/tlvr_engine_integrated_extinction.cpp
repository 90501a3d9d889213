// Extinction corrections of integrated intensities: the Becker-Coppens
// factor of one reflection from its ingredients, and the correction of a
// reflection of integrated data under its phase's model with the derivatives
// by the refined extinction parameters.
#include <array>
#include <cmath>  // abs, asin, isfinite, pow, sin, sqrt
#include <string>
#include <string_view>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

constexpr int first_extinction_slot = 13;  // Ext1 .. Ext6 in the slots 13 .. 18
constexpr std::array<std::string_view, 5> model_names = {"No correction", "Shelx-like Isotropic",
                                                         "Becker-Coppens Gaussian", "Becker-Coppens Lorentzian",
                                                         "Shelx-like Anisotropic"};

// The Becker-Coppens factor and its derivatives by the domain size r and the
// mosaic spread g, for x = a C eta with C = 1.5 r / L. The derivatives are
// written in forms that stay finite at r = 0 and g = 0: x / r = 1.5 a eta / L,
// and eta / g of the Gaussian and Lorentzian reductions in closed form.
// `formed` is false where the expression has no real value (a negative or
// vanishing base, a Lorentzian reduction with 1.5 g + C = 0).
struct Becker_Coppens_Factor {
  float y = 1.0f;
  float dy_dr = 0.0f;
  float dy_dg = 0.0f;
  float a_dy_da = 0.0f;  // a dy/da: the intensity factor's share (x dy/dx)
  float dy_dq_per_a = 0.0f;  // dy/da, formed without dividing by a
  bool formed = true;
};

Becker_Coppens_Factor becker_coppens(float a, float r, float path, float g, float coef_a, float coef_b, int mosaic) {
  Becker_Coppens_Factor f;
  if (mosaic != 1 && mosaic != 2) return f;  // no extinction
  const float c = 1.5f * r / path;
  float eta = 1.0f;
  float c_eta_n = 0.0f;  // C eta N
  float dx_dg = 0.0f;
  if (mosaic == 1) {
    if (g == 0.0f)
      eta = c == 0.0f ? 1.0f : 0.0f;
    else
      eta = 1.0f / std::sqrt(1.0f + c * c / (2.0f * g * g));
    const float base = g * g + 0.5f * c * c;
    if (base > 0.0f) {
      c_eta_n = 0.5f * c * c / base;
      dx_dg = (g < 0.0f ? -0.5f : 0.5f) * a * c * c * c / (base * std::sqrt(base));
    }
  } else if (!(g == 0.0f && c == 0.0f)) {
    const float d = 1.5f * g + c;
    if (d == 0.0f) {
      f.formed = false;
      return f;
    }
    eta = 1.5f * g / d;
    c_eta_n = c / d;
    dx_dg = 1.5f * a * c * c / (d * d);
  }
  const float x = a * c * eta;
  const float dx_dr = a * eta * (1.5f / path) * (1.0f - c_eta_n);
  const float bx = 1.0f + coef_b * x;
  const float base = 1.0f + 2.0f * x + coef_a * x * x / bx;
  if (bx == 0.0f || !(base > 0.0f) || !std::isfinite(base) || !std::isfinite(dx_dr) || !std::isfinite(dx_dg)) {
    f.formed = false;
    return f;
  }
  f.y = 1.0f / std::sqrt(base);
  const float y_prime = -f.y * f.y * f.y * (1.0f + coef_a * x * (2.0f + coef_b * x) / (2.0f * bx * bx));
  f.dy_dr = y_prime * dx_dr;
  f.dy_dg = y_prime * dx_dg;
  f.a_dy_da = y_prime * x;
  f.dy_dq_per_a = y_prime * c * eta;
  return f;
}

// The propagation vectors the user gave: a phase given with -Nvk holds twice
// as many once their opposites are added.
int given_propagation_vectors(const Phase_Flags_Type& flags) {
  const int nvk = std::abs(flags.Nvk);
  return flags.Nvk_Minus == "Y" && flags.K_Pairs_Completed ? nvk / 2 : nvk;
}

// DERIV(number) = value for a refined parameter (number > 0).
void set_derivative(int number, float value) {
  Engine_Array<float, 1>& deriv = Parameter_Vector.DERIV;
  if (number <= 0 || !deriv.allocated() || number > deriv.upper(0)) return;
  deriv(number) = value;
}

}  // namespace

void Raise_Extinction_Warning(const std::array<float, 3>& hkl) {
  Extinction_Warning_Line =
      text::cut_to(fortran_io::fmt("(A,3F8.2,A)", " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                                   hkl, "  Check cell parameters !!!"),
                   extinction_warning_width);
  Extinction_Warning_Raised = true;
}

namespace detail {

Shelx_Extinction Shelx_Extinction_Of(int pattern, int phase, float ff, float lambda, float sin_2theta, float s2,
                                     const std::array<float, 3>& hkl) {
  Profile_Parameters_Type& P = Profile_Parameters;
  const auto ext = [&](int i) -> float& { return P.Profile_Value(phase, first_extinction_slot + i - 1, pattern); };
  const int model = at1(Phase_Flags, phase).Ext_Model;
  const float lambda3 = lambda * lambda * lambda;
  Shelx_Extinction e;
  if (model == 1) {
    const float mm = 0.001f * lambda3 * ff / sin_2theta;
    if (ext(1) < 0.0f) ext(1) = 1.0e-5f;
    const float base = 1.0f + ext(1) * mm;
    if (!(base > 0.0f) || !std::isfinite(base)) {
      e.formed = false;
      return e;
    }
    e.y = 1.0f / std::sqrt(base);
    e.dlny_dext[0] = -0.5f * mm * e.y * e.y;
    e.dlny_dlnff = -0.5f * ext(1) * mm * e.y * e.y;
  } else if (model == 4) {
    const int jtyp = Phase_Pattern(phase, pattern).Jtyp;
    const float k = (jtyp == 0 || jtyp == 2) ? 1.0e-6f : 1.0e-3f;
    const float mm = 0.25f * k * lambda3 * ff / (sin_2theta * s2);
    const std::array<float, 6> t = {hkl[0] * hkl[0], hkl[1] * hkl[1], hkl[2] * hkl[2],
                                    hkl[0] * hkl[1], hkl[0] * hkl[2], hkl[1] * hkl[2]};
    float q = 0.0f;
    for (int i = 1; i <= 6; ++i) q += ext(i) * at1(t, i);
    const float base = 1.0f + mm * q;
    if (!(base > 0.0f) || !std::isfinite(base)) {
      e.formed = false;
      return e;
    }
    e.y = 1.0f / std::sqrt(base);
    for (int i = 1; i <= 6; ++i) at1(e.dlny_dext, i) = -0.5f * mm * e.y * e.y * at1(t, i);
    e.dlny_dlnff = -0.5f * mm * q * e.y * e.y;
  }
  return e;
}

}  // namespace detail

std::string_view Extinction_Model_Name(int model) {
  return model >= 1 && model <= 4 ? model_names[static_cast<std::size_t>(model)] : model_names[0];
}

void Mosaic_Extinction_Factor(float q, const std::array<float, 4>& path, float r, float g, int mosaic, float& y,
                              float* dy_dr, float* dy_dg, float* dy_dq) {
  Becker_Coppens_Factor f = becker_coppens(path[0] * q / 1.5f, r, path[1], g, path[2], path[3], mosaic);
  if (!f.formed) f = Becker_Coppens_Factor{};
  y = f.y;
  if (dy_dr) *dy_dr = f.dy_dr;
  if (dy_dg) *dy_dg = f.dy_dg;
  if (dy_dq) *dy_dq = f.formed ? f.dy_dq_per_a * path[0] / 1.5f : 0.0f;
}

void Extinction_Correction(int pattern, int reflection, int phase, const std::array<float, 3>& hkl, float s2,
                           float lambda, float* ff_dcorr_dff) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Profile_Parameters_Type& P = Profile_Parameters;
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  float& corr = R.CORR(reflection, pattern);
  float slope = 0.0f;  // FF dCORR/dFF
  struct Slope_Out {
    float* out;
    const float& value;
    ~Slope_Out() {
      if (out) *out = value;
    }
  } slope_out{ff_dcorr_dff, slope};

  // The multiplier: the effective moment of a satellite of a phase given with
  // -Nvk, and the time-of-flight factor of the reflection.
  float m = 1.0f;
  if (flags.Nvk_Minus == "Y" && at1(Phase_Commands, phase).Eff_Moment && R.IHKL(reflection, pattern) != 0)
    m = static_cast<float>(given_propagation_vectors(flags));
  const float tof_factor = R.REFS(reflection, 6, pattern);
  if (pp.Jtyp == -1 && tof_factor > 0.0f) m *= tof_factor;

  if (std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]) <= 1.0e-5f) {
    corr = m;
    return;
  }
  if (std::abs(pp.iPow) > 1) {
    corr = R.REFS(reflection, 1, pattern);
    return;
  }
  const int model = flags.Ext_Model;
  if (model < 1 || model > 4) {
    corr = m;
    return;
  }
  const float sin_theta = lambda * std::sqrt(s2);
  if (!(std::abs(sin_theta) <= 1.0f)) {
    corr = m;
    Raise_Extinction_Warning(hkl);
    return;
  }
  const float theta = std::asin(sin_theta);
  const float sin_2theta = std::sin(2.0f * theta);
  const float ff = R.FF(reflection, pattern);
  const auto ext = [&](int i) -> float& { return P.Profile_Value(phase, first_extinction_slot + i - 1, pattern); };
  const auto code = [&](int i) { return P.Profile_Number(phase, first_extinction_slot + i - 1, pattern); };
  // A correction without a real value is fixed like one out of reach.
  const auto not_formed = [&] {
    corr = m;
    Raise_Extinction_Warning(hkl);
  };

  switch (model) {
    case 1:
    case 4: {
      const detail::Shelx_Extinction e = detail::Shelx_Extinction_Of(pattern, phase, ff, lambda, sin_2theta, s2, hkl);
      if (!e.formed) return not_formed();
      corr = m * e.y;
      slope = m * e.y * e.dlny_dlnff;
      // d(FF y)/dExt relative to y: DERIV times the scale and CORR is the
      // derivative of the calculated intensity, the multiplier included.
      for (int i = 1; i <= (model == 1 ? 1 : 6); ++i) set_derivative(code(i), ff * at1(e.dlny_dext, i));
      return;
    }
    default: {
      // Becker-Coppens: the path length lambda / sin(2 theta), or (lambda /
      // sin(theta))^2 for time of flight.
      const float path = pp.Jtyp == -1 ? (lambda / sin_theta) * (lambda / sin_theta) : lambda / sin_2theta;
      const Becker_Coppens_Factor f =
          becker_coppens(R.REFS(reflection, 1, pattern) * ff / 1.5f, ext(1), path, ext(2),
                         R.REFS(reflection, 2, pattern), R.REFS(reflection, 3, pattern), model == 2 ? 1 : 2);
      if (!f.formed || !std::isfinite(path)) return not_formed();
      corr = m * f.y;
      slope = m * f.a_dy_da;
      set_derivative(code(1), ff * f.dy_dr / f.y);
      set_derivative(code(2), ff * f.dy_dg / f.y);
      return;
    }
  }
}

void Write_Extinction_Warning() {
  if (Extinction_Warning_Raised) Write_Screen_Line(Extinction_Warning_Line);
}

}  // namespace tlvr::engine
