// The microstrain term of the squared Gaussian width of a reflection: the
// simple directional models, the quartic forms and the spherical harmonics
// per Laue class, and the models built on the variances and correlations of
// the cell parameters.
#include <cmath>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_models_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

using profile_detail::degrees_to_radians;

// Computes, for one reflection, the strain part W of the squared peak width and its derivatives by
// the strain parameters. STRAIN picks the scale K for the pattern's unit, bundles the inputs in a
// Strain_Call and dispatches on the phase's Str and Strain_Model to one of four evaluators. These
// read their parameters from consecutive profile slots and write the derivatives back through the
// same object. STRAIN clears the derivatives first, so those a model does not set stay zero.
// Strain_Term_Set stands apart and only maps a model code to a set number.
constexpr int strain_first_slot = 18;  // Strain1 .. Strain15 in slots 18 .. 32

// K by the pattern's unit.
float strain_scale(int pattern) {
  const Pattern_Flags_Type& p = Pattern_Slot(pattern);
  const float dtt1 = at1(Global_Parameters.Effective_Dtt1, pattern);
  switch (p.Uni) {
    case 0: return 1.8203743e-4f;
    case 1: return 2.5e-9f * dtt1 * dtt1;
    case 2: return 1.0e-8f * dtt1;
    // With K = 0 the width and its derivatives vanish in every model but simple model 9, which
    // does not use K.
    default: return 0.0f;
  }
}

// Holds the inputs of one evaluation; metric is a reference, so the object must not outlive the
// call that made it.
struct Strain_Call {
  int phase, pattern;
  float h, k, l, q, K;
  const Metric_Coefficients& metric;
  Model_Derivatives* d;
  // Parameters count from 1: P(1) reads slot 18 and P(15) slot 32.
  float P(int i) const { return profile_detail::slot_value(phase, strain_first_slot - 1 + i, pattern); }
  // The index is the one P takes, stored one lower, so derivative(3, v) fills entry 2. Without a
  // derivative array the call does nothing, and the models need no check of their own.
  void derivative(int i, float value) const {
    if (d) (*d)[i - 1] = value;
  }
};

// W = K (P1 g)^2 and its derivative by P1.
float width_squared(const Strain_Call& c, float g) {
  const float p1 = c.P(1);
  // Written with P1 rather than as 2 W / P1, so it stays finite at P1 = 0, where both W and the
  // slope are zero.
  c.derivative(1, 2.0f * c.K * p1 * g * g);
  return c.K * p1 * p1 * g * g;
}

float simple_model(const Strain_Call& c, int model) {
  const std::array<float, 6> cell = profile_detail::direct_cell(c.phase, c.pattern);
  const float a = cell[0], b = cell[1], cc = cell[2], gamma = cell[5] * degrees_to_radians;
  const float h = c.h, k = c.k, l = c.l, q = c.q, K = c.K;
  const float q2 = q * q;
  const float P1 = c.P(1), P2 = c.P(2), P3 = c.P(3);
  switch (model) {
    // Reflections with |h| = |k| get no width. With a = 4 and q = 0.25, the reflection 200 gives g
    // = 2 * 4 / (16 * 0.25) = 2, hence W = 4 K P1^2.
    case 1: return width_squared(c, 2.0f * std::abs(h * h - k * k) / (a * a * q));
    case 2: return width_squared(c, 2.0f * h * h / (a * a * q));
    case 3: {
      const float u = std::abs(h + k) / (a * std::cos(gamma / 2.0f));
      return width_squared(c, u * u / (2.0f * q));
    }
    case 4: {
      const float u = std::abs(h + k) / (a * std::cos(gamma / 2.0f));
      const float v = std::abs(h - k) / (b * std::sin(gamma / 2.0f));
      const float u4 = u * u * u * u, v4 = v * v * v * v;
      // W has no cross term here, so each derivative holds its own parameter only.
      c.derivative(1, 2.0f * K * P1 * u4 / (16.0f * q2));
      c.derivative(2, 2.0f * K * P2 * v4 / (16.0f * q2));
      return K * (P1 * P1 * u4 + P2 * P2 * v4) / (16.0f * q2);
    }
    case 5: {
      const float x2 = (h / a) * (h / a), y2 = (k / b) * (k / b);
      // P3 weighs the cross term of P1 x2 and P2 y2: at P3 = 1 the sum is the perfect square (P1
      // x2 + P2 y2)^2, at P3 = -1 that of their difference.
      const float f = 4.0f * K / q2;
      c.derivative(1, f * (2.0f * P1 * x2 * x2 + 2.0f * P2 * P3 * x2 * y2));
      c.derivative(2, f * (2.0f * P1 * P3 * x2 * y2 + 2.0f * P2 * y2 * y2));
      c.derivative(3, f * 2.0f * P1 * P2 * x2 * y2);
      return f * (P1 * P1 * x2 * x2 + 2.0f * P1 * P2 * P3 * x2 * y2 + P2 * P2 * y2 * y2);
    }
    case 6: {
      const float x2 = (h / a) * (h / a), y2 = (k / b) * (k / b), z2 = (l / cc) * (l / cc);
      const float f = 4.0f * K / q2;
      c.derivative(1, f * (2.0f * P1 * x2 * x2 - 2.0f * P2 * x2 * y2 + 2.0f * P3 * x2 * z2));
      c.derivative(2, f * (2.0f * P2 * y2 * y2 - 2.0f * P1 * x2 * y2));
      c.derivative(3, f * (2.0f * P3 * z2 * z2 + 2.0f * P1 * x2 * z2));
      return f * (P1 * P1 * x2 * x2 + P2 * P2 * y2 * y2 + P3 * P3 * z2 * z2 - 2.0f * P1 * P2 * x2 * y2 +
                  2.0f * P1 * P3 * x2 * z2);
    }
    case 7: {
      const float cos2 = Squared_Direction_Cosine(c.metric, {h, k, l}, q, at1(Phase_Blocks, c.phase).Strain_Axis);
      // The factor is squared once more in width_squared: cos2 = 0.5 gives W = 0.25 K P1^2.
      return width_squared(c, cos2);
    }
    case 8: {
      // The same form as model 5, with m and l^2 as the two terms and P3 weighing their product.
      const float m = h * h + h * k + k * k, l2 = l * l;
      const float f = K / q2;
      c.derivative(1, f * (2.0f * P1 * m * m + 2.0f * P2 * P3 * m * l2));
      c.derivative(2, f * (2.0f * P1 * P3 * m * l2 + 2.0f * P2 * l2 * l2));
      c.derivative(3, f * 2.0f * P1 * P2 * m * l2);
      return f * (P1 * P1 * m * m + 2.0f * P1 * P2 * P3 * m * l2 + P2 * P2 * l2 * l2);
    }
    case 9: {
      const float n = h * h + k * k + l * l;
      // The tests on n2 keep the ratios at 0 for h = k = l = 0, where W is just P1.
      const float n2 = n * n;
      const float t2 = n2 > 0.0f ? l * l * l * l / n2 : 0.0f;
      const float t3 = n2 > 0.0f ? (h * h * k * k + k * k * l * l) / n2 : 0.0f;
      const float t4 = n2 > 0.0f ? h * h * k * k / n2 : 0.0f;
      // This model is linear in its parameters and takes neither K nor q, so the derivatives are
      // the bare ratios and W can come out negative.
      c.derivative(1, 1.0f);
      c.derivative(2, t2);
      c.derivative(3, t3);
      c.derivative(4, t4);
      return P1 + P2 * t2 + P3 * t3 + c.P(4) * t4;
    }
    case 10: {
      const float h2 = h * h, k2 = k * k, l2 = l * l;
      // P4, P5 and P6 weigh the products of the pairs (P1, P2), (P1, P3) and (P2, P3); with all
      // three at 1, W is K (P1 h2 + P2 k2 + P3 l2)^2 / q2.
      const float P4 = c.P(4), P5 = c.P(5), P6 = c.P(6);
      const float f = K / q2;
      c.derivative(1, f * (2.0f * P1 * h2 * h2 + 2.0f * P2 * P4 * h2 * k2 + 2.0f * P3 * P5 * h2 * l2));
      c.derivative(2, f * (2.0f * P2 * k2 * k2 + 2.0f * P1 * P4 * h2 * k2 + 2.0f * P3 * P6 * k2 * l2));
      c.derivative(3, f * (2.0f * P3 * l2 * l2 + 2.0f * P1 * P5 * h2 * l2 + 2.0f * P2 * P6 * k2 * l2));
      c.derivative(4, f * 2.0f * P1 * P2 * h2 * k2);
      c.derivative(5, f * 2.0f * P1 * P3 * h2 * l2);
      c.derivative(6, f * 2.0f * P2 * P3 * k2 * l2);
      return f * (P1 * P1 * h2 * h2 + P2 * P2 * k2 * k2 + P3 * P3 * l2 * l2 + 2.0f * P1 * P2 * P4 * h2 * k2 +
                  2.0f * P1 * P3 * P5 * h2 * l2 + 2.0f * P2 * P3 * P6 * k2 * l2);
    }
    case 11: {
      // hkl2 keeps the sign of h k, so the P8 term tells h k l from -h k l, while the other terms
      // hold even powers only.
      const float h2 = h * h, k2 = k * k, l2 = l * l, hkl2 = h * k * l2;
      const float P4 = c.P(4), P5 = c.P(5), P6 = c.P(6), P7 = c.P(7), P8 = c.P(8);
      const float f = K / q2;
      c.derivative(1, f * (2.0f * P1 * h2 * h2 + 2.0f * P2 * P5 * h2 * k2 + 2.0f * P3 * P6 * h2 * l2));
      c.derivative(2, f * (2.0f * P2 * k2 * k2 + 2.0f * P1 * P5 * h2 * k2 + 2.0f * P3 * P7 * k2 * l2));
      c.derivative(3, f * (2.0f * P3 * l2 * l2 + 2.0f * P1 * P6 * h2 * l2 + 2.0f * P2 * P7 * k2 * l2 +
                           2.0f * P4 * P8 * hkl2));
      c.derivative(4, f * (2.0f * P4 * h2 * k2 + 2.0f * P3 * P8 * hkl2));
      c.derivative(5, f * 2.0f * P1 * P2 * h2 * k2);
      c.derivative(6, f * 2.0f * P1 * P3 * h2 * l2);
      c.derivative(7, f * 2.0f * P2 * P3 * k2 * l2);
      c.derivative(8, f * 2.0f * P3 * P4 * hkl2);
      return f * (P1 * P1 * h2 * h2 + P2 * P2 * k2 * k2 + P3 * P3 * l2 * l2 + P4 * P4 * h2 * k2 +
                  2.0f * P1 * P2 * P5 * h2 * k2 + 2.0f * P1 * P3 * P6 * h2 * l2 + 2.0f * P2 * P3 * P7 * k2 * l2 +
                  2.0f * P3 * P4 * P8 * hkl2);
    }
    default: return 0.0f;
  }
}

float quartic_form(const Strain_Call& c, int laue_class) {
  // Room for 15 monomials, as many as there are strain slots; only the first n are used.
  std::array<float, 15> m{};
  const int n = profile_detail::Quartic_Monomials(laue_class, c.h, c.k, c.l, m.data());
  const float f = c.K / (c.q * c.q);
  float w = 0.0f;
  for (int i = 1; i <= n; ++i) {
    w += c.P(i) * m[i - 1];
    // W is linear in the parameters, so this slope does not depend on them and can be nonzero even
    // when all of them are 0.
    c.derivative(i, f * m[i - 1]);
  }
  return f * w;
}

float harmonic_expansion(const Strain_Call& c, int laue_class) {
  const std::array<float, 3> u = profile_detail::Unit_Reflection_Vector(c.phase, c.pattern, c.h, c.k, c.l, c.q);
  std::array<float, 16> t{};
  const int n = profile_detail::Harmonic_Terms(laue_class, u[0], u[1], u[2], t.data());
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) s += c.P(i) * t[i - 1];
  // A second loop, because each derivative needs the finished sum s. When s is 0, as with all
  // parameters at 0, every derivative is 0 too.
  for (int i = 1; i <= n; ++i) c.derivative(i, 2.0f * c.K * s * t[i - 1]);
  return c.K * s * s;
}

// W = K Var(Q) / Q^2 with the derivatives di of Q by the cell parameters,
// sigmas s[i] and correlations rho[i][j].
template <int N>
float variance_term(const Strain_Call& c, const std::array<float, N>& d, const std::array<float, N>& s,
                    const std::array<std::array<float, N>, N>& rho) {
  float variance = 0.0f;
  for (int i = 0; i < N; ++i) {
    float row = 0.0f;
    for (int j = 0; j < N; ++j) row += rho[i][j] * s[j] * d[j];
    variance += s[i] * d[i] * row;
    // The row sum serves both the variance and its derivative by s[i], which holds only if rho is
    // symmetric. For s d = (3, 4) the variance is 25 at correlation 0 and 49 at correlation 1.
    c.derivative(i + 1, 2.0f * c.K * d[i] * row / (c.q * c.q));
  }
  return c.K * variance / (c.q * c.q);
}

float cell_variance(const Strain_Call& c) {
  const std::array<float, 6> cell = profile_detail::direct_cell(c.phase, c.pattern);
  const float a = cell[0], b = cell[1], cc = cell[2];
  const float h = c.h, k = c.k, l = c.l, q2 = c.q * c.q;
  const int laue = at1(Phase_Symmetry, c.phase).Laue;
  // Codes 6 to 12 use a hexagonal cell with two sigmas and one correlation; all other codes, 13
  // and 14 included, take the four-parameter branch below.
  if (laue >= 6 && laue <= 12) {
    const std::array<float, 2> d = {-8.0f * (h * h + h * k + k * k) / (3.0f * a * a * a), -2.0f * l * l / (cc * cc * cc)};
    const std::array<float, 2> s = {c.P(1), c.P(2)};
    const float angle = c.P(3) * degrees_to_radians;
    // The correlation is the sine of an angle in degrees, which keeps it within -1 and 1 for any
    // P3: 30 gives 0.5. At 90 the derivative by P3 vanishes.
    const float rho = std::sin(angle);
    const float w = variance_term<2>(c, d, s, {{{1.0f, rho}, {rho, 1.0f}}});
    c.derivative(3, 2.0f * c.K * s[0] * s[1] * std::cos(angle) * d[0] * d[1] * degrees_to_radians / q2);
    return w;
  }
  // Monoclinic metric with beta; dQ/dbeta is written in a form that stays
  // finite at beta = 90.
  const float beta = cell[4] * degrees_to_radians;
  const float sb = std::sin(beta), cb = std::cos(beta), sb2 = sb * sb;
  // The last entry is per degree, so P4 is a sigma of beta in degrees. Its bracket takes the k
  // part out of q, which must therefore belong to this same cell.
  const std::array<float, 4> d = {
      (-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * cc)) / sb2, -2.0f * k * k / (b * b * b),
      (-2.0f * l * l / (cc * cc * cc) + 2.0f * h * l * cb / (a * cc * cc)) / sb2,
      (2.0f * h * l / (a * cc * sb) - 2.0f * (cb / sb) * (c.q - k * k / (b * b))) * degrees_to_radians};
  const std::array<float, 4> s = {c.P(1), c.P(2), c.P(3), c.P(4)};
  // Pn (n = 5 .. 10) correlates the pair (i, j) of a, b, c, beta.
  constexpr std::array<std::array<int, 2>, 6> pairs = {{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
  std::array<std::array<float, 4>, 4> rho{};
  for (int i = 0; i < 4; ++i) rho[i][i] = 1.0f;
  for (int n = 0; n < 6; ++n) {
    const auto [i, j] = pairs[n];
    // Both halves are filled because variance_term relies on symmetry. For n = 1, P6 correlates a
    // with c.
    rho[i][j] = rho[j][i] = std::sin(c.P(5 + n) * degrees_to_radians);
  }
  const float w = variance_term<4>(c, d, s, rho);
  for (int n = 0; n < 6; ++n) {
    const auto [i, j] = pairs[n];
    // The factor 2 comes from rho[i][j] and rho[j][i] both entering the variance. variance_term
    // has set derivatives 1 to 4; this loop adds 5 to 10.
    c.derivative(5 + n, 2.0f * c.K * s[i] * s[j] * std::cos(c.P(5 + n) * degrees_to_radians) * d[i] * d[j] *
                            degrees_to_radians / q2);
  }
  return w;
}

// Tells a Laue code from other model numbers; STRAIN uses it to choose or refuse an expansion.
bool laue_code(int code) { return code == -2 || (code >= 1 && code <= 14); }

}  // namespace

void STRAIN(int pattern, int reflection, float h, float k, float l, int phase, float& result, float q,
            const Metric_Coefficients& metric, Model_Derivatives* derivatives) {
  const float K = strain_scale(pattern);
  if (reflection > Dimension_Limits.MaxREFLX) Stop_Warning_Box("  Too many reflections passed to STRAIN!", 1);
  profile_detail::clear(derivatives);
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  // Filled by position: h, k, l, q and K are all floats, so a swapped pair would still compile.
  const Strain_Call c{phase, pattern, h, k, l, q, K, metric, derivatives};
  result = 0.0f;
  switch (flags.Str) {
    case 0: result = simple_model(c, flags.Strain_Model); return;
    case 1:
      // Under Str = 1 a model number that is no Laue code, such as 0, falls back to the cell
      // variances.
      result = laue_code(flags.Strain_Model) ? quartic_form(c, flags.Strain_Model) : cell_variance(c);
      return;
    case 4:
      // Here such a number leaves the result and the derivatives at zero instead.
      if (laue_code(flags.Strain_Model)) result = harmonic_expansion(c, flags.Strain_Model);
      return;
    default: result = cell_variance(c); return;
  }
}

// Several codes share a set, for instance 8 to 12 give 7. Zero is returned for exactly the codes
// that laue_code rejects, so the two must change together.
int Strain_Term_Set(int strain_model) {
  switch (strain_model) {
    case -2: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4:
    case 5: return 5;
    case 6:
    case 7: return 6;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return 7;
    case 13:
    case 14: return 8;
    default: return 0;
  }
}

}  // namespace tlvr::engine
