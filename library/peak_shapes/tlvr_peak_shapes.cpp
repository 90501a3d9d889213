// The nine analytic peak shapes with their derivatives.
#include "tlvr_peak_shapes.h"

#include <array>
#include <cmath>  // abs, exp, isfinite, pow
#include <cstddef>

namespace tlvr::peak_shapes {

namespace {

// Zero value and derivatives: a point outside the shape's domain.
void zero_out(float& value, const std::optional<Dpar_View>& dpar, int count) {
  // count is the number of parameters plus one, as slot 1 holds the slope by x. A caller can write
  // return zero_out(...) because both functions return void.
  value = 0.0f;
  if (dpar)
    for (int k = 1; k <= count; ++k) dpar->set(k, 0.0f);
}

// A value or a derivative that is not finite (an underflowed factor times
// an overflowed one) stands for a point outside the domain.
bool all_finite(float value, const std::optional<Dpar_View>& dpar, int count) {
  // Call this after all count slots have been set, since it reads them back through the view.
  // Without dpar the value alone decides.
  if (!std::isfinite(value)) return false;
  if (dpar)
    for (int k = 1; k <= count; ++k)
      if (!std::isfinite(dpar->get(k))) return false;
  return true;
}

// The pseudo-Voigt at (H, eta) with its derivatives by x, H and eta; H > 0.
void pseudo_voigt(float x, float h, float eta, float& value, float* d_x, float* d_h, float* d_eta) {
  // Both parts have unit area and share the full width H, so mixing them linearly by eta keeps the
  // area at 1.
  const float d = 1.0f / h;
  const float e = four_ln2 * d * d;
  const float g = gaussian_height * d * std::exp(-e * x * x);
  const float a = lorentzian_height * d;
  const float b = 4.0f * d * d;
  const float l = a / (1.0f + b * x * x);
  value = (1.0f - eta) * g + eta * l;
  // One null pointer stands for all three: callers pass either three valid pointers or none. The
  // slopes below reuse g and l, for example dl/dx = -2 b x l^2 / a, which follows from l = a / (1
  // + b x^2).
  if (d_x == nullptr) return;
  *d_x = -eta * 2.0f * b * x * l * l / a - (1.0f - eta) * 2.0f * e * x * g;
  *d_h = d * ((1.0f - eta) * (2.0f * e * x * x - 1.0f) * g + eta * (2.0f * b * x * x * l / a - 1.0f) * l);
  *d_eta = l - g;
}

// g(u) = (e^u - 1 - u - u^2/2)/u^3 = sum u^k/(k+3)! and its derivative
// g'(u) = sum (k+1) u^k/(k+4)!, for |u| < 1: 18 terms leave a remainder
// below 1e-17 of g(0) = 1/6.
struct Ic_Series {
  double g;
  double dg;
};

// 1/(k+3)! for k = 0..18.
constexpr std::array<double, 19> ic_series_coefficients = [] {
  // Evaluated at compile time. Each coefficient is the one before divided by k + 3, so c[1] =
  // (1/6)/4 = 1/24 = 1/4!.
  std::array<double, 19> c{};
  c[0] = 1.0 / 6.0;
  for (std::size_t k = 1; k < c.size(); ++k) c[k] = c[k - 1] / static_cast<double>(k + 3);
  return c;
}();

// Horner's rule from the highest power down, for both sums in one pass. At u = 0 it returns g =
// 1/6 and dg = 1/24, so equal alpha and beta need no special case.
Ic_Series ic_series(double u) {
  const auto& c = ic_series_coefficients;
  double g = 0.0, dg = 0.0;
  // k is unsigned, so it is tested before it is decremented and the body sees 17 down to 0.
  // Starting one below the last coefficient keeps c[k + 1] inside the array.
  for (std::size_t k = c.size() - 1; k-- > 0;) {
    g = g * u + c[k];
    dg = dg * u + static_cast<double>(k + 1) * c[k + 1];
  }
  return {g, dg};
}

// The value form of a shape: its derivative form without dpar.
template <void (*Der)(float, Par_View, float&, std::optional<Dpar_View>)>
float value_form(float x, Par_View par) {
  // The function is a template argument, so each shape gets its own wrapper with the signature of
  // a value form, and domain tests and arithmetic exist in one place for both forms.
  float value = 0.0f;
  Der(x, par, value, std::nullopt);
  return value;
}

}  // namespace

// ---- Thompson-Cox-Hastings rule ---------------------------------------------

float Tch_Sum(float hg, float hl) {
  // The fifth power of the total width: hg^5 + 2.69269 hg^4 hl + 2.42843 hg^3 hl^2 + 4.47163 hg^2
  // hl^3 + 0.07842 hg hl^4 + hl^5, grouped to save multiplications. Tch_Rule_Slopes holds the
  // derivatives of the same polynomial, so a coefficient changed here must change there too.
  const float hl2 = hl * hl;
  const float hg2 = hg * hg;
  const float hl4 = hl2 * hl2;
  const float hg4 = hg2 * hg2;
  return ((2.42843f * hg + 4.47163f * hl) * hl2 * hg + (0.07842f * hl4 + hg4)) * hg + (hl4 + 2.69269f * hg4) * hl;
}

void Tch_Rule(float hg, float hl, float& h, float& eta, float& q) {
  // Negative widths can make the sum negative, and pow of a negative base with a fractional
  // exponent is NaN, hence the absolute value.
  h = std::pow(std::abs(Tch_Sum(hg, hl)), 0.2f);
  // Two zero widths give h = 0; q is then set to 0 to avoid 0/0, and callers recognise the case by
  // h.
  q = h > 0.0f ? hl / h : 0.0f;
  eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  if (eta < tch_eta_floor) eta = tch_eta_floor;
}

// Expects h and q as Tch_Rule returned them for the same hg and hl. From h^5 = S follows dh = dS /
// (5 h^4), which is the factor 0.2 / h4 below.
void Tch_Rule_Slopes(float hg, float hl, float h, float q, float& dh_dhg, float& dh_dhl, float& deta_dq) {
  // Set before the early return, so all three outputs are written on both paths. The factors are 2
  // * 0.47719 and 3 * 0.11116.
  deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  const float h2 = h * h;
  const float h4 = h2 * h2;
  // h^4 can underflow to 0 for a positive h: h = 1e-12 gives 1e-48, below the single range. The
  // slopes are then set to 0 instead of dividing by zero.
  if (h4 <= 0.0f) {
    dh_dhg = 0.0f;
    dh_dhl = 0.0f;
    return;
  }
  const float f = 0.2f / h4;
  const float hg2 = hg * hg, hl2 = hl * hl;
  // Term by term the slope of the sum by hg, for example 4 * 2.69269 = 10.77076 and 2 * 4.47163 =
  // 8.94326.
  dh_dhg = f * (5.0f * hg2 * hg2 + 10.77076f * hg2 * hg * hl + 7.2852902f * hg2 * hl2 + 8.94326f * hg * hl2 * hl +
                0.07842f * hl2 * hl2);
  // The same by hl, for example 2 * 2.42843 = 4.85686 and 3 * 4.47163 = 13.41489.
  dh_dhl = f * (2.69269f * hg2 * hg2 + 4.85686f * hg2 * hg * hl + 13.41489f * hg2 * hl2 + 0.31368f * hg * hl2 * hl +
                5.0f * hl2 * hl2);
}

// ---- Back-to-back exponentials ----------------------------------------------

void Back_To_Back_Exp_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float alpha = par(1), beta = par(2);
  // Written as negated comparisons so that a NaN parameter is rejected as well; alpha <= 0 would
  // let it through.
  if (!(alpha > 0.0f) || !(beta > 0.0f) || !(alpha + beta > 0.0f)) return zero_out(value, dpar, 3);
  const float n = alpha * beta / (2.0f * (alpha + beta));
  // Both sides have the height n at x = 0, so the value is continuous. The slope jumps there, and
  // x = 0 itself reports the slope of the right side.
  if (x < 0.0f) {
    value = n * std::exp(alpha * x);
    if (dpar) {
      dpar->set(1, alpha * value);
      // 2 n / alpha^2 is the logarithmic slope of n by alpha, beta / (alpha (alpha + beta)). For
      // alpha = 1 and beta = 2, n = 1/3 and both expressions give 2/3. The term x comes from the
      // exponential, which depends on alpha on this side alone.
      dpar->set(2, value * (2.0f * n / (alpha * alpha) + x));
      dpar->set(3, value * 2.0f * n / (beta * beta));
    }
  } else {
    value = n * std::exp(-beta * x);
    if (dpar) {
      dpar->set(1, -beta * value);
      dpar->set(2, value * 2.0f * n / (alpha * alpha));
      dpar->set(3, value * (2.0f * n / (beta * beta) - x));
    }
  }
  if (!all_finite(value, dpar, 3)) zero_out(value, dpar, 3);
}

float Back_To_Back_Exp_Shape(float x, Par_View par) { return value_form<Back_To_Back_Exp_Shape_Der>(x, par); }

// ---- Exponential -------------------------------------------------------------

void Exponential_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float alpha = par(1);
  // x = 0 belongs to the domain and gives the top, alpha. A NaN x passes this test and is turned
  // into zeros by the check at the end.
  if (!(alpha > 0.0f) || x < 0.0f) return zero_out(value, dpar, 2);
  value = alpha * std::exp(-alpha * x);
  if (dpar) {
    dpar->set(1, -alpha * value);
    dpar->set(2, value * (1.0f / alpha - x));
  }
  if (!all_finite(value, dpar, 2)) zero_out(value, dpar, 2);
}

float Exponential_Shape(float x, Par_View par) { return value_form<Exponential_Shape_Der>(x, par); }

// ---- Gaussian ------------------------------------------------------------------

void Gaussian_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float h = par(1);
  if (!(h > 0.0f)) return zero_out(value, dpar, 2);
  const float k = four_ln2 / (h * h);
  value = gaussian_height / h * std::exp(-k * x * x);
  if (dpar) {
    dpar->set(1, -2.0f * k * x * value);
    dpar->set(2, (2.0f * k * x * x - 1.0f) * value / h);
  }
  // Catches widths whose square underflows: h = 1e-23 passes the test above, but h * h is 0, k is
  // infinite and k * x is NaN at x = 0.
  if (!all_finite(value, dpar, 2)) zero_out(value, dpar, 2);
}

float Gaussian_Shape(float x, Par_View par) { return value_form<Gaussian_Shape_Der>(x, par); }

// ---- Hat -----------------------------------------------------------------------

void Hat_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float h = par(1);
  // Both edges count as inside, so x = +-H/2 still returns 1/H.
  if (!(h > 0.0f) || x < -0.5f * h || x > 0.5f * h) return zero_out(value, dpar, 2);
  value = 1.0f / h;
  if (dpar) {
    // The slope by x is reported as 0 at the edges too, where the height jumps.
    dpar->set(1, 0.0f);
    dpar->set(2, -1.0f / (h * h));
  }
  if (!all_finite(value, dpar, 2)) zero_out(value, dpar, 2);
}

float Hat_Shape(float x, Par_View par) { return value_form<Hat_Shape_Der>(x, par); }

// ---- Ikeda-Carpenter -------------------------------------------------------------

void Ikeda_Carpenter_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float alpha_f = par(1), beta_f = par(2);
  if (!(alpha_f > 0.0f) || !(beta_f > 0.0f) || x < 0.0f) return zero_out(value, dpar, 4);
  // In double: with e^(-beta x) = e^(-alpha x) e^(u), u = delta x, the second
  // term is 2 R beta x^3 e^(-alpha x) g(u), g(u) = (e^u - 1 - u - u^2/2)/u^3,
  // whose closed form cancels as delta -> 0; below |u| = 1 g and g' come from
  // their power series, which hold down to (and at) alpha = beta.
  const double xd = x, alpha = alpha_f, beta = beta_f, r = par(3);
  const double delta = alpha - beta;
  const double u = delta * xd;
  const double ga = std::exp(-alpha * xd);
  // The three quantities below are filled by one of two branches and then used alike, so both
  // branches must give them the same meaning, with the factor e^(-alpha x) already included.
  double a3 = 0.0;     // e^(-alpha x) x^3 g(u)
  double b4 = 0.0;     // e^(-alpha x) x^4 g'(u)
  double da3dx = 0.0;  // d a3 / dx
  if (std::abs(u) < 1.0) {
    const Ic_Series s = ic_series(u);
    a3 = ga * xd * xd * xd * s.g;
    b4 = ga * xd * xd * xd * xd * s.dg;
    // Product rule on e^(-alpha x) x^3 g(delta x): the exponential gives -alpha a3, the rest gives
    // x^2 (3 g + u g').
    da3dx = ga * xd * xd * (3.0 * s.g + u * s.dg) - alpha * a3;
  } else {
    // Computed directly and not as ga * e^u: for alpha = 3, beta = 1e-6 and x = 300, ga underflows
    // to 0 while e^900 overflows, and their product would be NaN.
    const double gb = std::exp(-beta * xd);
    const double a2 = (gb - ga * (1.0 + u)) / (delta * delta);
    a3 = (gb - ga * (1.0 + u + 0.5 * u * u)) / (delta * delta * delta);
    // From g'(u) = (e^u - 1 - u)/u^3 - 3 g(u)/u, multiplied by e^(-alpha x) x^4; a2 carries the
    // first numerator over delta^2. Dividing by delta is allowed here because |u| >= 1 excludes
    // delta = 0.
    b4 = (xd * a2 - 3.0 * a3) / delta;
    da3dx = (alpha * ga * (1.0 + u + 0.5 * u * u) - beta * gb - ga * delta * (1.0 + u)) / (delta * delta * delta);
  }
  const double p = 0.5 * alpha * alpha * alpha;
  const double x2ga = xd * xd * ga;
  const double v = p * ((1.0 - r) * x2ga + 2.0 * r * beta * a3);
  // Narrowing comes last, so intermediate results may lie far below the single range. A final
  // 6.75e-60 simply becomes 0.
  value = static_cast<float>(v);
  if (dpar) {
    dpar->set(1, static_cast<float>(p * ((1.0 - r) * ga * xd * (2.0 - alpha * xd) + 2.0 * r * beta * da3dx)));
    // alpha enters in three places: the factor alpha^3 gives 3 v / alpha, the exponential gives -x
    // v, and u = (alpha - beta) x inside g gives the term with b4.
    dpar->set(2, static_cast<float>(3.0 * v / alpha - xd * v + 2.0 * p * r * beta * b4));
    // beta enters as a factor and, with the opposite sign, through u, hence a3 - beta b4.
    dpar->set(3, static_cast<float>(2.0 * p * r * (a3 - beta * b4)));
    // The shape is linear in R, so this slope does not depend on R.
    dpar->set(4, static_cast<float>(p * (2.0 * beta * a3 - x2ga)));
  }
  if (!all_finite(value, dpar, 4)) zero_out(value, dpar, 4);
}

float Ikeda_Carpenter_Shape(float x, Par_View par) { return value_form<Ikeda_Carpenter_Shape_Der>(x, par); }

// ---- Lorentzian -------------------------------------------------------------------

void Lorentzian_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float h = par(1);
  if (!(h > 0.0f)) return zero_out(value, dpar, 2);
  const float a = lorentzian_height / h;
  const float b = 4.0f / (h * h);
  value = a / (1.0f + b * x * x);
  if (dpar) {
    // Uses 1 / (1 + b x^2) = value / a, so the denominator is not formed again.
    dpar->set(1, -2.0f * b * x * value * value / a);
    dpar->set(2, (2.0f * b * x * x * value / a - 1.0f) * value / h);
  }
  if (!all_finite(value, dpar, 2)) zero_out(value, dpar, 2);
}

float Lorentzian_Shape(float x, Par_View par) { return value_form<Lorentzian_Shape_Der>(x, par); }

// ---- Pseudo-Voigt -------------------------------------------------------------------

void Pseudo_Voigt_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float h = par(1), eta = par(2);
  // eta is not limited to 0..1; values outside are evaluated by the same formula.
  if (!(h > 0.0f)) return zero_out(value, dpar, 3);
  if (!dpar) {
    pseudo_voigt(x, h, eta, value, nullptr, nullptr, nullptr);
  } else {
    float d_x = 0.0f, d_h = 0.0f, d_eta = 0.0f;
    pseudo_voigt(x, h, eta, value, &d_x, &d_h, &d_eta);
    dpar->set(1, d_x);
    dpar->set(2, d_h);
    dpar->set(3, d_eta);
  }
  if (!all_finite(value, dpar, 3)) zero_out(value, dpar, 3);
}

float Pseudo_Voigt_Shape(float x, Par_View par) {
  const float h = par(1), eta = par(2);
  // Repeats the domain test and the finiteness check of the derivative form instead of going
  // through value_form, so a change to either must be made in both functions.
  if (!(h > 0.0f)) return 0.0f;
  float value = 0.0f;
  pseudo_voigt(x, h, eta, value, nullptr, nullptr, nullptr);
  return std::isfinite(value) ? value : 0.0f;
}

// ---- Split pseudo-Voigt ----------------------------------------------------------------

void Split_Pseudo_Voigt_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float h1 = par(1), h2 = par(2), eta1 = par(3), eta2 = par(4);
  if (!(h1 > 0.0f) || !(h2 > 0.0f)) return zero_out(value, dpar, 5);
  // Area of the profile with unit height at x = 0, each side adding its half. It depends on both
  // widths and both etas, so the parameters of the far side also influence the value at x.
  const float d = 0.25f * (h1 * (split_area_slope * eta1 + split_gaussian_area) +
                           h2 * (split_area_slope * eta2 + split_gaussian_area));
  // Positive widths alone do not make the area positive, since the etas are not restricted.
  if (!(d > 0.0f)) return zero_out(value, dpar, 5);
  const bool left = x < 0.0f;
  // The suffix s marks the side that x lies on, o the other one. x = 0 counts as right, but both
  // sides give 1/d there because e and f are 1.
  const float hs = left ? h1 : h2, etas = left ? eta1 : eta2;
  const float ho = left ? h2 : h1, etao = left ? eta2 : eta1;
  const float e = std::exp(-four_ln2 * x * x / (hs * hs));
  const float f = 1.0f / (1.0f + 4.0f * x * x / (hs * hs));
  value = ((1.0f - etas) * e + etas * f) / d;
  if (dpar) {
    const float hs2 = hs * hs, hs3 = hs2 * hs;
    // Quotient rule: the first two terms are the change of the profile with its own width, the
    // last one is the change of the area d.
    const float d_own_h = ((1.0f - etas) * e * 2.0f * four_ln2 * x * x / hs3 + etas * f * f * 8.0f * x * x / hs3 -
                           value * 0.25f * (split_area_slope * etas + split_gaussian_area)) /
                          d;
    const float d_own_eta = ((f - e) - value * split_area_slope_4 * hs) / d;
    // The far side acts through the area alone: widening it enlarges d and lowers the value here
    // in proportion.
    const float d_other_h = -value * 0.25f * (split_area_slope * etao + split_gaussian_area) / d;
    const float d_other_eta = -value * split_area_slope_4 * ho / d;
    dpar->set(1, -((1.0f - etas) * e * 2.0f * four_ln2 * x / hs2 + etas * f * f * 8.0f * x / hs2) / d);
    // The slots are fixed as x, h1, h2, eta1, eta2, so own and other must be mapped back. For x >
    // 0 the own width is h2 and goes to slot 3, its eta to slot 5.
    dpar->set(left ? 2 : 3, d_own_h);
    dpar->set(left ? 3 : 2, d_other_h);
    dpar->set(left ? 4 : 5, d_own_eta);
    dpar->set(left ? 5 : 4, d_other_eta);
  }
  if (!all_finite(value, dpar, 5)) zero_out(value, dpar, 5);
}

float Split_Pseudo_Voigt_Shape(float x, Par_View par) { return value_form<Split_Pseudo_Voigt_Shape_Der>(x, par); }

// ---- Thompson-Cox-Hastings pseudo-Voigt ---------------------------------------------------

void TCH_Pseudo_Voigt_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar) {
  const float hg = par(1), hl = par(2);
  float h = 0.0f, eta = 0.0f, q = 0.0f;
  Tch_Rule(hg, hl, h, eta, q);
  // The widths are not tested one by one; the combined width decides, so one of them may be 0.
  if (!(h > 0.0f)) return zero_out(value, dpar, 3);
  if (!dpar) {
    pseudo_voigt(x, h, eta, value, nullptr, nullptr, nullptr);
  } else {
    float d_x = 0.0f, v_h = 0.0f, v_eta = 0.0f;
    pseudo_voigt(x, h, eta, value, &d_x, &v_h, &v_eta);
    float dh_dhg = 0.0f, dh_dhl = 0.0f, deta_dq = 0.0f;
    // Needs the h and q that Tch_Rule has just produced.
    Tch_Rule_Slopes(hg, hl, h, q, dh_dhg, dh_dhl, deta_dq);
    dpar->set(1, d_x);
    // Chain rule through h and eta. With q = hl / h the slope of q by hg is -(q / h) dh/dhg.
    dpar->set(2, v_h * dh_dhg - (q / h) * dh_dhg * deta_dq * v_eta);
    // hl also stands in the numerator of q, so here the slope of q is (1 - q dh/dhl) / h.
    dpar->set(3, v_h * dh_dhl + (1.0f / h) * (1.0f - q * dh_dhl) * deta_dq * v_eta);
  }
  if (!all_finite(value, dpar, 3)) zero_out(value, dpar, 3);
}

float TCH_Pseudo_Voigt_Shape(float x, Par_View par) { return value_form<TCH_Pseudo_Voigt_Shape_Der>(x, par); }

}  // namespace tlvr::peak_shapes
