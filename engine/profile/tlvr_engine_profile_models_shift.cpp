// The hkl-dependent shift of a reflection's peak position: a coefficient of
// the reflection's own times tan theta, the cosine or sine of the angle to a
// direction, the shift conditions of stacking and twin faults, and quadratic
// plus quartic forms in h, k, l per Laue class.
#include <cmath>
#include <cstdlib>

#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_models_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

// Computes how far one reflection's peak moves and, on request, the derivatives by the model's
// parameters. Anisotropic_Peak_Shift zeroes the outputs, then the phase's ModS picks one route:
// Shift1 times a factor of the reflection, or hkl-dependent parameters scaled by F, taken from the
// first matching condition or summed over Laue-class terms. The shift is linear in these
// parameters, so a derivative is simply the factor that multiplies its parameter.
constexpr int shift1_slot = 38;
constexpr int hkl_shift_first_slot = 64;  // S1 .. S21 in slots 64 .. 84
constexpr int quartic_first = 7;          // S7: the first quartic term

// F by the pattern's unit.
float shift_scale(int pattern, float t, float q) {
  // A zero divisor gives no shift instead of a division by zero. The time-of-flight sign is
  // negative because d falls as 1/d^2 grows; in case 2, t is 1/d, so t / q reduces to 1 / t.
  switch (Pattern_Slot(pattern).Uni) {
    case 0: return q != 0.0f ? 0.02f * t / q : 0.0f;
    case 1: return q != 0.0f ? -0.01f * at1(Global_Parameters.Effective_Dtt1, pattern) * t / q : 0.0f;
    case 2: return t != 0.0f ? 0.005f * Global_Parameters.Global_Value(2, pattern) / t : 0.0f;
    default: return 0.0f;
  }
}

// The quadratic terms of a Laue class; their number. The cubic classes take
// h^2 + k^2 + l^2, the only quadratic form the cubic groups leave invariant.
int quadratic_terms(int laue_class, float h, float k, float l, float* m) {
  switch (laue_class) {
    case 1: m[0] = h * h, m[1] = k * k, m[2] = l * l, m[3] = k * l, m[4] = h * l, m[5] = h * k; return 6;
    case 2: m[0] = h * h, m[1] = k * k, m[2] = l * l, m[3] = h * l; return 4;
    case -2: m[0] = h * h, m[1] = k * k, m[2] = l * l, m[3] = h * k; return 4;
    case 3: m[0] = h * h, m[1] = k * k, m[2] = l * l; return 3;
    case 4:
    case 5: m[0] = h * h + k * k, m[1] = l * l; return 2;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: m[0] = h * h + h * k + k * k, m[1] = l * l; return 2;
    case 13:
    case 14: m[0] = h * h + k * k + l * l; return 1;
    default: return 0;
  }
}

float user_shift(int model, int pattern, int phase, float F, float h, float k, float l, Model_Derivatives* d) {
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const int n = std::abs(model) - block.N_Zero_Shift_Conditions;
  for (int i = 1; i <= n && i <= Max_Shift_Conditions; ++i) {
    const std::array<int, 5>& c = at1(block.Shift_Condition, i);
    // Rounding follows the sum so that fractional satellite indices combine first: with
    // coefficients 1, 1, 0, h = k = 0.5 gives s = 1, whereas rounding each index would give 2.
    const int s = Nearest_Index(static_cast<float>(c[0]) * h + static_cast<float>(c[1]) * k +
                                static_cast<float>(c[2]) * l);
    bool holds = false;
    if (c[3] == c[4]) {
      holds = s == 0;
    } else if (s == 0) {
      // A zero sum ends the whole search without a shift, even if a later condition would match.
      return 0.0f;
    } else {
      // With c[3] = 3 and c[4] = 1, both s = 4 and s = -2 match, since 3 and -3 leave no
      // remainder. Testing c[3] = 0 first avoids a modulus of zero.
      holds = c[3] == 0 ? s == c[4] : (s - c[4]) % c[3] == 0;
    }
    if (!holds) continue;
    if (d) (*d)[i - 1] = F;
    return F * profile_detail::slot_value(phase, hkl_shift_first_slot - 1 + i, pattern);
  }
  return 0.0f;
}

float laue_shift(int laue_class, int pattern, int phase, float F, float h, float k, float l, Model_Derivatives* d) {
  std::array<float, 21> m{};
  const int quadratic = quadratic_terms(laue_class, h, k, l, m.data());
  // Quartic terms start at entry 7 however few quadratic ones there are. Class 4 thus uses S1, S2
  // and S7 to S10, slots 64, 65 and 70 to 73, while class 1 fills all 21 entries.
  const int quartic = profile_detail::Quartic_Monomials(laue_class, h, k, l, m.data() + quartic_first - 1);
  float shift = 0.0f;
  const auto term = [&](int n) {
    shift += profile_detail::slot_value(phase, hkl_shift_first_slot - 1 + n, pattern) * m[n - 1];
    if (d) (*d)[n - 1] = F * m[n - 1];
  };
  for (int n = 1; n <= quadratic; ++n) term(n);
  for (int n = quartic_first; n < quartic_first + quartic; ++n) term(n);
  return F * shift;
}

}  // namespace

void Anisotropic_Peak_Shift(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                            float t, float& result, float q, const Metric_Coefficients& metric,
                            Model_Derivatives* derivatives) {
  result = 0.0f;
  profile_detail::clear(derivatives);
  const int model = at1(Phase_Flags, phase).ModS;
  if (model == 0) return;
  const float F = shift_scale(pattern, t, q);
  const float shift1 = profile_detail::slot_value(phase, shift1_slot, pattern);
  const auto derivative1 = [&](float value) {
    if (derivatives) (*derivatives)[0] = value;
  };
  if (model == 2) {
    const float lambda = Pattern_Slot(pattern).Lambda[wavelength == 2 ? 1 : 0];
    const float sin2 = q * lambda * lambda / 4.0f;
    // tan theta is rebuilt from q and the chosen wavelength, not taken from t: q = 0.25 and lambda
    // = 2 give sin2 = 0.25 and tau = 0.577.
    const float tau = std::sqrt(std::abs(sin2 / (1.0f - sin2)));
    const float coefficient = Reflection_Arrays.Shift_Coefficient(reflection, pattern);
    result = shift1 * tau * coefficient;
    derivative1(tau * coefficient);
  } else if (model == 1 || model == -1) {
    const float cos2 = Squared_Direction_Cosine(metric, {h, k, l}, q, at1(Phase_Blocks, phase).Shift_Axis);
    // A cos2 of 0.36 gives 0.6 for model 1 and 0.8 for model -1. The absolute value keeps the root
    // real if rounding lifts cos2 just above 1.
    const float factor = model == 1 ? std::sqrt(cos2) : std::sqrt(std::abs(1.0f - cos2));
    result = shift1 * factor;
    derivative1(factor);
  } else if (model <= -2 && model >= -10) {
    result = user_shift(model, pattern, phase, F, h, k, l, derivatives);
  } else if ((model >= 101 && model <= 114) || model == -102) {
    result = laue_shift(model == -102 ? -2 : model - 100, pattern, phase, F, h, k, l, derivatives);
  }
}

}  // namespace tlvr::engine
