// The size term of the Lorentzian width of a reflection: the quadratic form,
// the broadening of classes of reflections (zones, axes, parity conditions,
// satellites), needles and platelets, the spherical-harmonic expansions per
// Laue class and the user conditions n1 h + n2 k + n3 l = n n4 + n5.
#include <cmath>
#include <cstdlib>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_models_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

constexpr int size_first_slot = 51;  // Size1 .. Size9 in slots 51 .. 59

// F by the pattern's unit and the reflection's wavelength.
float size_scale(int pattern, int wavelength) {
  const Pattern_Flags_Type& p = Pattern_Slot(pattern);
  switch (p.Uni) {
    case 0: return 0.036475625f * p.Lambda[wavelength == 2 ? 1 : 0];
    case 1: return 6.3661975e-4f * at1(Global_Parameters.Effective_Dtt1, pattern);
    case 2: return 6.3661975e-4f * Global_Parameters.Global_Value(2, pattern);
    default: return 0.0f;
  }
}

int sign_of(int n) { return (n > 0) - (n < 0); }
bool odd(int n) { return n % 2 != 0; }

// Whether the class rule of a model from -14 to 14 broadens (H, K, L).
bool class_rule(int model, int H, int K, int L, int pattern, int reflection) {
  switch (model) {
    case -14: return !((!odd(H) && !odd(K) && !odd(L)) || (odd(H) && odd(K) && odd(L)));
    case 2: return H == 0 && K == 0 && L != 0;
    case 3: return H == 0 && K != 0 && L == 0;
    case 4: return H != 0 && K == 0 && L == 0;
    case 5: return H != 0 && K != 0 && L == 0;
    case 6: return H != 0 && K == 0 && L != 0;
    case 7: return H == 0 && K != 0 && L != 0;
    case 8: return Reflection_Arrays.IHKL(reflection, pattern) != 0;
    case 9: return odd(H) && odd(K);
    case 10: return K == 0 && !odd(H + L);
    case 11: return H != K;
    case 12: return odd(H);
    case 13: return !odd(H) && odd(K);
    case 14: return (odd(H) || odd(K)) && odd(L);
    default: return true;
  }
}

// The Laue class of the harmonic terms of size models 15 to 22.
int harmonic_class(int model) {
  switch (model) {
    case 15: return 2;
    case 16: return 10;  // the -3m terms of the setting with two-fold axes along a*
    case 17: return 13;
    case 18: return 3;
    case 19: return 11;
    case 20: return 8;
    case 21: return 4;
    default: return 1;  // 22
  }
}

// w = F S with S = Z1 + sum Zi Ti over the harmonic terms of the model.
float harmonic_size(int model, int pattern, int phase, float F, float h, float k, float l, float q,
                    const Metric_Coefficients& m, Model_Derivatives* d) {
  std::array<float, 3> u{};
  const float root_q = q > 0.0f ? std::sqrt(q) : 0.0f;
  const float inverse = root_q > 0.0f ? 1.0f / root_q : 0.0f;
  if (model == 19 || model == 20) {
    u = {std::sqrt(m[0][0]) * (h + k / 2.0f) * inverse, std::sqrt(m[1][1]) * 0.8660254f * k * inverse,
         std::sqrt(m[2][2]) * l * inverse};
  } else if (model == 21) {
    u = {std::sqrt(m[0][0]) * h * inverse, std::sqrt(m[1][1]) * k * inverse, std::sqrt(m[2][2]) * l * inverse};
  } else {
    u = profile_detail::Unit_Reflection_Vector(phase, pattern, h, k, l, q);
  }
  std::array<float, 16> t{};
  const int n = profile_detail::Harmonic_Terms(harmonic_class(model), u[0], u[1], u[2], t.data());
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    s += profile_detail::slot_value(phase, size_first_slot - 1 + i, pattern) * t[i - 1];
    if (d) (*d)[i - 1] = F * t[i - 1];
  }
  return F * s;
}

// Models -2 to -9: the first holding user condition gives F Zi.
float user_conditions(int model, int pattern, int phase, float F, float h, float k, float l, int H, int K, int L,
                      Model_Derivatives* d) {
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const int n = std::abs(model) - block.N_Zero_Size_Conditions;
  const std::array<int, 3> signs = {sign_of(H), 2 * sign_of(K), 3 * sign_of(L)};
  for (int i = 1; i <= n && i <= Max_Size_Conditions; ++i) {
    const Size_Condition_Type& c = at1(block.Size_Condition, i);
    const bool zero_code = c.n[0] == 0 && c.n[1] == 0 && c.n[2] == 0;
    const bool applies = zero_code || c.n == signs;
    if (zero_code)
      Write_Standard_Output_Line(fortran_io::list_record(" hkl:", H, K, L));
    else
      Write_Standard_Output_Line(fortran_io::list_record(" hkl:", H, K, L, "  condit:", signs[0], signs[1], signs[2],
                                                         "  cod_hkl:", c.n[0], c.n[1], c.n[2], !applies));
    if (!applies) continue;
    const int s = Nearest_Index(c.v[0] * h + c.v[1] * k + c.v[2] * l);
    const int modulus = Nearest_Index(c.v[3]);
    const int r = Nearest_Index(c.v[4]);
    const bool holds = modulus == 0 ? s == r : (s - r) % modulus == 0;
    if (!holds) continue;
    if (d) (*d)[i - 1] = F;
    return F * profile_detail::slot_value(phase, size_first_slot - 1 + i, pattern);
  }
  return 0.0f;
}

}  // namespace

void Hkl_Condition_Broadening(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                              float& result, float q, const Metric_Coefficients& metric,
                              Model_Derivatives* derivatives) {
  const float F = size_scale(pattern, wavelength);
  const int H = Nearest_Index(h), K = Nearest_Index(k), L = Nearest_Index(l);
  profile_detail::clear(derivatives);
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const int model = flags.Size_Model;
  const auto Z = [&](int i) { return profile_detail::slot_value(phase, size_first_slot - 1 + i, pattern); };
  const auto derivative = [&](int i, float value) {
    if (derivatives) (*derivatives)[i - 1] = value;
  };
  result = 0.0f;
  if (flags.Str == 2 || flags.Str == 3 || model == 30) {
    const float f = q != 0.0f ? F / q : 0.0f;
    const std::array<float, 6> m = {h * h, k * k, l * l, 2.0f * k * l, 2.0f * h * l, 2.0f * h * k};
    for (int i = 1; i <= 6; ++i) {
      result += f * Z(i) * m[i - 1];
      derivative(i, f * m[i - 1]);
    }
    return;
  }
  if (model == 0) return;
  if (model <= -2 && model >= -9) {
    result = user_conditions(model, pattern, phase, F, h, k, l, H, K, L, derivatives);
    return;
  }
  if (model == 1 || model == -1) {
    const float cos2 = Squared_Direction_Cosine(metric, {h, k, l}, q, at1(Phase_Blocks, phase).Size_Axis);
    const float factor = model == 1 ? std::sqrt(cos2) : std::sqrt(std::abs(1.0f - cos2));
    result = Z(1) * F * factor;
    derivative(1, F * factor);
    return;
  }
  if (std::abs(model) >= 15 && std::abs(model) <= 22) {
    result = harmonic_size(std::abs(model), pattern, phase, F, h, k, l, q, metric, derivatives);
    return;
  }
  const bool broadened = (model >= -14 && model <= 14) ? class_rule(model, H, K, L, pattern, reflection) : true;
  if (!broadened) return;
  result = F * Z(1);
  derivative(1, F);
}

}  // namespace tlvr::engine
