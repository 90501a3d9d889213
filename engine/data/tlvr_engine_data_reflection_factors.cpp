// The intensity factor of a reflection: the texture factor of the pattern's
// preferred-orientation model, the overall displacement factor, and by the
// kind of pattern the microabsorption factor and the wavelength weight
// (constant wavelength) or the absorption and extinction factors (time of
// flight); with the derivatives by every refined parameter that enters it.
#include <algorithm>
#include <cmath>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

constexpr int bov_slot = 2;
constexpr int pref1_slot = 12;
constexpr int pref2_slot = 13;
constexpr int p0_slot = 10;  // global slots of the microabsorption
constexpr int cp_slot = 11;
constexpr int tau_slot = 12;
constexpr float factor_floor = 1.0e-6f;
constexpr float half_pi_squared = 2.4674013f;
constexpr float two_pi = 6.2831853f;

enum class Variant { constant_wavelength, time_of_flight, energy_dispersive };

// The three stop texts of the texture models.
constexpr std::string_view illegal_model = " Illegal value of NORI  ";
constexpr std::string_view illegal_tof_model = " Illegal value of NORI for TOF ";
constexpr std::string_view model_not_available = " P.Orient. Model not available ";

// Raises the floor flag of the pattern, with its warning the first time.
void report_floor(int p) {
  bool& flag = at1(Intensity_Factor_Guards.Factor_Floored, p);
  if (flag) return;
  // On a thread of a pass the warning waits for the program's thread.
  Hold_Message();
  flag = true;
  const std::string line =
      " W A R N I N G: texture or microabsorption factor at or below 1.0E-6, taken as 1.0E-6, in pattern:" +
      fortran_io::fmt("(I3)", p);
  if (fortran_io::is_unit_open(7)) fortran_io::write_record(7, line);
  Write_Screen_Line(line);
}

// x, or the floor when x is at or below it (reported).
float floored(float x, int p, bool& was_floored) {
  if (x > factor_floor) return x;
  was_floored = true;
  report_floor(p);
  return factor_floor;
}

// Adds value to DERIV(n) with the sign of the item's codeword multiplier
// (0 counting as positive); nothing for an unrefined item.
void add_derivative(int n, float multiplier, float value) {
  if (n == 0) return;
  Derivative_Of(n) += multiplier < 0.0f ? -value : value;
}
void add_slot_derivative(int ph, int slot, int p, float value) {
  add_derivative(Profile_Parameters.Profile_Number(ph, slot, p), Profile_Parameters.Profile_Code(ph, slot, p), value);
}
void add_global_derivative(int slot, int p, float value) {
  add_derivative(Global_Parameters.Global_Number(slot, p), Global_Parameters.Global_Code(slot, p), value);
}

// The reflection and the equivalents over which the March-Dollase models
// average.
struct Texture_Context {
  std::array<float, 3> h;
  float q;
  const crystal_metrics::Mat3<float>& metric;
  const std::vector<crystallographic_symmetry::Seitz_Operator_Type>* operators;  // null: h alone
  int count;                                                                       // N
  float sin2;                                                                      // Nor 3
};

Texture_Context texture_context(Variant v, int ph, const std::array<float, 3>& h, float q,
                                const crystal_metrics::Mat3<float>& metric, float sin2) {
  Texture_Context c{h, q, metric, nullptr, 1, sin2};
  if (v == Variant::energy_dispersive) return c;
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, ph);
  const int reduced = group.Num_Reduced;
  int n = reduced * group.Centro_Code;
  if (n == 0) n = 2 * reduced;
  if (v == Variant::constant_wavelength && at1(Phase_Symmetry, ph).User_Operators) n = reduced;
  // Never more operators than the group holds; no operators: h alone.
  n = std::min(n, static_cast<int>(group.SymOp.size()));
  if (n >= 1) {
    c.operators = &group.SymOp;
    c.count = n;
  }
  return c;
}

// The average A of T^(-3/2) over the equivalents (and the azimuthal steps
// when steps > 0) with its derivative D by the March-Dollase parameter r.
struct Md_Average {
  float A = 0.0f, D = 0.0f;
};
// sin^2(2 pi j / n) of the azimuthal steps j = 1 .. n, kept for the steps of
// one call when there are not more than the table holds.
constexpr int step_table_size = 256;
struct Step_Table {
  int n = 0;
  std::array<float, step_table_size> sin2{};
  float at(int j) const {
    if (n <= step_table_size) return sin2[static_cast<std::size_t>(j - 1)];
    const float s = std::sin(two_pi * static_cast<float>(j) / static_cast<float>(n));
    return s * s;
  }
};
Step_Table step_table(int n) {
  Step_Table t;
  t.n = n;
  if (n <= step_table_size)
    for (int j = 1; j <= n; ++j) {
      const float s = std::sin(two_pi * static_cast<float>(j) / static_cast<float>(n));
      t.sin2[static_cast<std::size_t>(j - 1)] = s * s;
    }
  return t;
}

Md_Average march_dollase(const Texture_Context& c, float r, const std::array<float, 4>& axis,
                         const Step_Table* steps) {
  // T^(-3/2) and the derivative of T by r over T^(5/2), at one squared cosine.
  const auto term = [r](float kappa, double& sum, double& dsum) {
    const float t = r * r * kappa + std::abs(1.0f - kappa) / r;
    const float t32 = t * std::sqrt(t);
    sum += 1.0f / t32;
    dsum += (2.0f * r * kappa - std::abs(1.0f - kappa) / (r * r)) / (t32 * t);
  };
  double sum = 0.0, dsum = 0.0;
  for (int k = 0; k < c.count; ++k) {
    std::array<float, 3> u = c.h;
    if (c.operators) {
      const crystal_metrics::Mat3<int>& R = (*c.operators)[static_cast<std::size_t>(k)].Rotation;
      for (int j = 0; j < 3; ++j)
        u[j] = c.h[0] * static_cast<float>(R[0][j]) + c.h[1] * static_cast<float>(R[1][j]) +
               c.h[2] * static_cast<float>(R[2][j]);
    }
    const float kappa = Squared_Direction_Cosine(c.metric, u, c.q, axis);
    if (!steps) {
      term(kappa, sum, dsum);
      continue;
    }
    // The azimuthal average of the March-Dollase-Wright model.
    const float q2 = c.sin2 * c.sin2;
    const float a = kappa * q2;
    const float b = std::abs(1.0f - kappa) * std::abs(1.0f - q2);
    double step_sum = 0.0, step_dsum = 0.0;
    for (int j = 1; j <= steps->n; ++j) term(a + b * steps->at(j), step_sum, step_dsum);
    sum += step_sum / steps->n;
    dsum += step_dsum / steps->n;
  }
  return {static_cast<float>(sum / c.count), static_cast<float>(-1.5 * dsum / c.count)};
}

// What the texture factor leaves for the derivatives.
struct Texture {
  float P = 1.0f;
  bool evaluated = false;
  bool p_floored = false;   // P itself: no texture derivatives
  bool g1_floored = false;  // G1 of model 1: no derivative by G1
  int nor = 0;
  // Nor 0
  float alpha2 = 0.0f, o = 1.0f;
  // Nor 1
  float A = 1.0f, D = 0.0f;
  // Nor 2, 3: per direction
  int axes = 0;
  std::array<float, Max_Pref_Axes> f{}, Ai{}, Di{};
  std::array<bool, Max_Pref_Axes> r_floored{};
};

Texture texture_factor(Variant v, int p, int ph, const Texture_Context& c) {
  Texture t;
  t.nor = Pattern_Slot(p).Nor;
  const float g1 = Profile_Parameters.Profile_Value(ph, pref1_slot, p);
  const float g2 = Profile_Parameters.Profile_Value(ph, pref2_slot, p);
  const bool active = (v != Variant::energy_dispersive && t.nor > 1) ||
                      Profile_Parameters.Profile_Number(ph, pref1_slot, p) != 0 ||
                      Profile_Parameters.Profile_Number(ph, pref2_slot, p) != 0 || std::abs(g1) >= 1.0e-7f ||
                      std::abs(g2) >= 1.0e-7f;
  if (!active) return t;
  t.evaluated = true;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, p);
  const int last_model = v == Variant::energy_dispersive ? 2 : 3;
  if (t.nor < 0 || t.nor > last_model) Stop_Warning_Box(illegal_model, 1);
  if (v == Variant::time_of_flight && t.nor == 3) Stop_Warning_Box(illegal_tof_model, 1);
  if (v == Variant::energy_dispersive && t.nor == 2) Stop_Warning_Box(model_not_available, 1);
  switch (t.nor) {
    case 0: {
      const float kappa = Squared_Direction_Cosine(c.metric, c.h, c.q, pp.Pref_Axis[0]);
      const float threshold = v == Variant::energy_dispersive ? 1.0e-7f : 1.0e-8f;
      if (std::abs(kappa) >= threshold) {
        const float alpha = std::atan(std::sqrt(std::abs((1.0f - kappa) / kappa)));
        t.alpha2 = alpha * alpha;
      } else {
        t.alpha2 = half_pi_squared;
      }
      t.o = std::exp(g1 * t.alpha2);
      t.P = g2 + (1.0f - g2) * t.o;
      break;
    }
    case 1: {
      bool g1_floored = false;
      const float r = floored(g1, p, g1_floored);
      const Md_Average m = march_dollase(c, r, pp.Pref_Axis[0], nullptr);
      t.A = m.A;
      t.D = m.D;
      t.g1_floored = g1_floored;
      t.P = g2 + (1.0f - g2) * t.A;
      break;
    }
    default: {  // 2 and 3
      t.axes = std::clamp(pp.N_Pref_Axes, 0, Max_Pref_Axes);
      // The steps of model 3 (at least one).
      const Step_Table steps = step_table(t.nor == 3 ? std::max(pp.N_Int_steps, 1) : 0);
      float rest = 1.0f;
      t.P = 0.0f;
      for (int i = 1; i <= t.axes; ++i) {
        const int k = i - 1;
        t.f[k] = i < t.axes ? Profile_Parameters.Profile_Value(ph, 84 + 2 * i, p) : rest;
        rest -= t.f[k];
        bool r_floored = false;
        const float r = floored(Profile_Parameters.Profile_Value(ph, 83 + 2 * i, p), p, r_floored);
        t.r_floored[k] = r_floored;
        const Md_Average m = march_dollase(c, r, at1(pp.Pref_Axis, i), t.nor == 3 ? &steps : nullptr);
        t.Ai[k] = m.A;
        t.Di[k] = m.D;
        t.P += t.f[k] * m.A;
      }
      break;
    }
  }
  t.P = floored(t.P, p, t.p_floored);
  return t;
}

// The texture derivatives of step 6.4, with I the corrected intensity.
void add_texture_derivatives(Variant v, int p, int ph, const Texture& t, float I) {
  const int last_case = v == Variant::energy_dispersive ? 1 : 3;
  if (t.nor < 0 || t.nor > last_case) Stop_Warning_Box(model_not_available, 1);
  if (!t.evaluated || t.p_floored) return;  // every texture parameter fixed, or P does not move
  const float g2 = Profile_Parameters.Profile_Value(ph, pref2_slot, p);
  const float w = I / t.P;
  switch (t.nor) {
    case 0:
      add_slot_derivative(ph, pref1_slot, p, t.alpha2 * (1.0f - g2) * t.o * w);
      add_slot_derivative(ph, pref2_slot, p, (1.0f - t.o) * w);
      break;
    case 1:
      if (!t.g1_floored) add_slot_derivative(ph, pref1_slot, p, (1.0f - g2) * t.D * w);
      add_slot_derivative(ph, pref2_slot, p, (1.0f - t.A) * w);
      break;
    default:
      for (int i = 1; i <= t.axes; ++i) {
        const int k = i - 1;
        if (!t.r_floored[k]) add_slot_derivative(ph, 83 + 2 * i, p, t.f[k] * t.Di[k] * w);
        add_slot_derivative(ph, 84 + 2 * i, p, (t.Ai[k] - t.Ai[t.axes - 1]) * w);
      }
      break;
  }
}

// Stores K and corrects the intensity; when derivatives are wanted, makes
// the derivatives gathered so far refer to the corrected intensity and adds
// those of Bov and the texture. False when no derivatives follow.
bool apply_factor(Variant v, int r, int p, int ph, const Texture& t, float K, float s2, float& intensity,
                  int derivflag) {
  Reflection_Arrays.CORR(r, p) = K;
  intensity *= K;
  if (derivflag == 0 || Run_Flags.Refined_Parameter_Count <= 0) return false;
  const int np = std::min(Run_Flags.Refined_Parameter_Count, Dimension_Limits.MaxPARAM);
  for (int j = 1; j <= np; ++j) Derivative_Of(j) *= K;
  add_slot_derivative(ph, bov_slot, p, -2.0f * s2 * intensity);
  add_texture_derivatives(v, p, ph, t, intensity);
  return true;
}

}  // namespace

void Preferred_Orientation(int p, int lambda, int r, int ph, float q, float s2, const std::array<float, 3>& h,
                           const crystal_metrics::Mat3<float>& metric, float sin2, float& intensity, int derivflag) {
  const Texture_Context c = texture_context(Variant::constant_wavelength, ph, h, q, metric, sin2);
  const Texture t = texture_factor(Variant::constant_wavelength, p, ph, c);
  const Pattern_Flags_Type& pattern = Pattern_Slot(p);
  // Microabsorption.
  const bool micro = (pattern.MORE == 1 || pattern.MORE == 3) &&
                     (pattern.Ilo == 0 || pattern.Ilo == 3 || pattern.Ilo == -1 || pattern.Ilo == -2) &&
                     (pattern.Job == 0 || pattern.Job == 2);
  float F = 1.0f, tau = 0.0f, sin_theta = 0.0f;
  bool f_floored = false;
  const float cp = Global_Parameters.Global_Value(cp_slot, p);
  if (micro) {
    sin_theta = std::sqrt(sin2);
    tau = Global_Parameters.Global_Value(tau_slot, p) / sin_theta;
    F = floored(1.0f - Global_Parameters.Global_Value(p0_slot, p) - cp * tau * (1.0f - tau), p, f_floored);
  }
  // The weight of the second wavelength is the refined Lambda_rat while that
  // is refined, else the Ratio of the pattern line.
  const bool ratio_refined = Global_Parameters.Global_Number(Ratio_Slot, p) != 0;
  const float weight = lambda != 2          ? pattern.Lambda_Weight[0]
                       : ratio_refined ? Global_Parameters.Global_Value(Ratio_Slot, p)
                                       : pattern.Lambda_Weight[1];
  const float bov = Profile_Parameters.Profile_Value(ph, bov_slot, p);
  const float K = std::exp(-2.0f * bov * s2) * t.P * F * weight;
  if (!apply_factor(Variant::constant_wavelength, r, p, ph, t, K, s2, intensity, derivflag)) return;
  const float I = intensity;
  if (lambda == 2 && weight != 0.0f) add_global_derivative(Ratio_Slot, p, I / weight);
  if (micro && !f_floored) {
    add_global_derivative(p0_slot, p, -I / F);
    add_global_derivative(cp_slot, p, -tau * (1.0f - tau) * I / F);
    add_global_derivative(tau_slot, p, -cp * (1.0f - 2.0f * tau) / sin_theta * I / F);
  }
}

void Preferred_Orientation_Tof(int p, int r, int ph, float q, float s2, const std::array<float, 3>& h,
                               const crystal_metrics::Mat3<float>& metric, float& intensity, int derivflag) {
  const Texture_Context c = texture_context(Variant::time_of_flight, ph, h, q, metric, 0.0f);
  const Texture t = texture_factor(Variant::time_of_flight, p, ph, c);
  const float lambda_r = Reflection_Arrays.REFS(r, 4, p) * Global_Parameters.Global_Value(9, p);
  const Tof_Absorption a = Tof_Absorption_Factor(p, ph, lambda_r);
  const Tof_Extinction e = Tof_Extinction_Factor(p, r, ph, lambda_r);
  const float bov = Profile_Parameters.Profile_Value(ph, bov_slot, p);
  const float K = a.A * t.P * std::exp(-2.0f * bov * s2) * e.E;
  if (!apply_factor(Variant::time_of_flight, r, p, ph, t, K, s2, intensity, derivflag)) return;
  const float I = intensity;
  add_slot_derivative(ph, 41, p, a.a1 * I);
  add_slot_derivative(ph, 42, p, a.a2 * I);
  add_slot_derivative(ph, 17, p, e.e * I);
}

void Preferred_Orientation_Edx(int p, int r, int ph, float q, float s2, const std::array<float, 3>& h,
                               const crystal_metrics::Mat3<float>& metric, float& intensity, int derivflag) {
  const Texture_Context c = texture_context(Variant::energy_dispersive, ph, h, q, metric, 0.0f);
  const Texture t = texture_factor(Variant::energy_dispersive, p, ph, c);
  const float bov = Profile_Parameters.Profile_Value(ph, bov_slot, p);
  const float K = std::exp(-2.0f * bov * s2) * t.P;
  apply_factor(Variant::energy_dispersive, r, p, ph, t, K, s2, intensity, derivflag);
}

}  // namespace tlvr::engine
