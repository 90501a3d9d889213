// Time-of-flight peak shapes and their derivatives, evaluated in double and
// returned in single precision.
#include "tlvr_tof_profiles.h"

#include <cmath>      // exp, abs, sqrt, isfinite
#include <numbers>    // inv_sqrtpi, inv_pi, egamma

#include "tlvr_math_general.h"  // pi

namespace tlvr::tof_profiles {

namespace {

constexpr double inv_8ln2 = 0.18033688011112042;  // sigma^2 = H^2 / (8 ln2)
constexpr double inv_4ln2 = 0.36067376022224085;  // d sigma^2 / dH = H / (4 ln2)
constexpr double two_over_sqrt_pi = 2.0 * std::numbers::inv_sqrtpi;
constexpr double two_over_pi = 2.0 * std::numbers::inv_pi;
constexpr double sqrt_pi = 1.7724538509055159;
constexpr double euler_gamma = std::numbers::egamma;
using math_general::pi;

// The rational erfc: erfc(|x|) = t e^(-x^2 - 1.26551223 + erfc_series(t))
// with t = 1/(1 + |x|/2), of fractional error below 1.2e-7 for every x, so
// that t e^(-1.26551223 + erfc_series(t)) is erfcx(|x|) = e^(x^2) erfc(|x|)
// to the same accuracy.
constexpr double erfc_constant = 1.26551223;

template <class T>
T erfc_series(T t) {
  return t * (T(1.00002368) +
              t * (T(0.37409196) +
                   t * (T(0.09678418) +
                        t * (T(-0.18628806) +
                             t * (T(0.27886807) +
                                  t * (T(-1.13520398) +
                                       t * (T(1.48851587) + t * (T(-0.82215223) + T(0.17087277) * t))))))));
}

template <class T>
T erfc_of(T x) {
  const T z = std::abs(x);
  const T t = T(1) / (T(1) + T(0.5) * z);
  const T r = t * std::exp(-z * z - T(erfc_constant) + erfc_series(t));
  return x < T(0) ? T(2) - r : r;
}

// e^v erfc'(z) for the shapes' pairs, where v - z^2 = -dt^2/(2 sigma^2)
// exactly: the product never overflows and needs no stepping.
double exp_times_erfc_slope(double dt, double sigma2) {
  return -two_over_sqrt_pi * std::exp(-dt * dt / (2.0 * sigma2));
}

// x T + S/2 of a shape term T = e^w erfc(x) whose slope term e^w erfc'(x) is
// S, the term's derivative by its rate over l. For large x the two parts
// nearly cancel (each tends to e^(w - x^2)/sqrt(pi)); their difference then
// comes from the asymptotic series of x erfcx(x) - 1/sqrt(pi), (1/sqrt(pi))
// sum over n >= 1 of (-1)^n (2n - 1)!! / (2 x^2)^n, whose eighth term is
// below 1e-9 of the first from x = 10 on.
double rate_term(double x, double term, double slope) {
  if (x < 10.0) return x * term + 0.5 * slope;
  const double r = 1.0 / (2.0 * x * x);
  double sum = 0.0, power = 1.0;
  for (int n = 1; n <= 8; ++n) {
    power *= -(2.0 * n - 1.0) * r;
    sum += power;
  }
  return -0.5 * slope * sum;  // e^(w - x^2) = -(sqrt(pi)/2) S
}

// The Gaussian back-to-back shape and its derivatives in double. With
// E = e^u erfc(y), M = e^v erfc(z), their common slope term P and the rate
// terms RY = y E + P/2 and RZ = z M + P/2, the derivatives are formed
// without the cancellations of their textbook forms (which lose every digit
// when the rise and decay are fast against the width):
//   by alpha:   N (l RY + 2 value/alpha^2)
//   by dt:      N ((2/l)(RY - RZ) - (2 dt/l^2)(E + M))
//   by sigma^2: N ((alpha/l - 2 dt/l^3) RY + (beta/l + 2 dt/l^3) RZ + (2 dt^2/l^4)(E + M))
struct Jorgensen {
  double value = 0, n = 0;
  double d_alpha = 0, d_beta = 0, d_dt = 0, d_sigma2 = 0;
};

Jorgensen jorgensen(double dt, double alpha, double beta, double sigma2, bool with_derivs) {
  Jorgensen j;
  const double l = std::sqrt(2.0 * sigma2);
  const double u = 0.5 * alpha * (alpha * sigma2 + 2.0 * dt);
  const double y = (dt + alpha * sigma2) / l;
  const double v = 0.5 * beta * (beta * sigma2 - 2.0 * dt);
  const double z = (beta * sigma2 - dt) / l;
  j.n = alpha * beta / (2.0 * (alpha + beta));
  const double e = exp_times_erfc(u, y);
  const double m = exp_times_erfc(v, z);
  j.value = j.n * (e + m);
  if (!with_derivs || j.value <= 1.0e-30) return j;
  const double p = exp_times_erfc_slope(dt, sigma2);  // e^u erfc'(y) and e^v erfc'(z)
  const double ry = rate_term(y, e, p), rz = rate_term(z, m, p);
  const double l2 = l * l;
  j.d_alpha = j.n * (ry * l + 2.0 * j.value / (alpha * alpha));
  j.d_beta = j.n * (rz * l + 2.0 * j.value / (beta * beta));
  j.d_dt = j.n * ((2.0 / l) * (ry - rz) - (2.0 * dt / l2) * (e + m));
  j.d_sigma2 = j.n * ((alpha / l - 2.0 * dt / (l * l2)) * ry + (beta / l + 2.0 * dt / (l * l2)) * rz +
                      (2.0 * dt * dt / (l2 * l2)) * (e + m));
  return j;
}

bool usable(double alpha, double beta, double fwhm_or_sigma2) {
  return std::isfinite(alpha) && std::isfinite(beta) && alpha + beta > 0.0 && fwhm_or_sigma2 > 0.0 &&
         std::isfinite(fwhm_or_sigma2);
}

}  // namespace

double exp_times_erfc(double v, double z) {
  if (z < 0.0) return std::exp(v) * erfc_of(z);  // erfc(z) lies between 1 and 2
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double exponent = v - z * z - erfc_constant + erfc_series(t);  // e^(v - z^2) erfcx(z) = t e^exponent
  // Near the top of the range t joins the exponent, so that a product that
  // fits does not overflow on the way.
  return exponent < 700.0 ? t * std::exp(exponent) : std::exp(exponent + std::log(t));
}

double derfcc(double x) { return erfc_of(x); }
float erfcc(float x) { return erfc_of(x); }
double derfccp(double x) { return -two_over_sqrt_pi * std::exp(-x * x); }
float erfccp(float x) { return -1.1283792f * std::exp(-x * x); }

namespace {

// k / w for a real k: the plain quotient k conj(w) / |w|^2. The arguments of
// the continued fraction stay far from zero and from overflow, so the general
// complex division (with its scaling and its checks for infinities, many
// times slower) is not needed.
std::complex<double> real_over(double k, std::complex<double> w) {
  const double scale = k / (w.real() * w.real() + w.imag() * w.imag());
  return {scale * w.real(), -scale * w.imag()};
}

}  // namespace

std::complex<double> expi_e1(std::complex<double> z) {
  const double r = std::abs(z);
  if (r == 0.0) return {1.0e300, 0.0};
  if (r <= 10.0 || (z.real() <= 0.0 && r < 20.0)) {
    std::complex<double> s = 1.0, h = 1.0;
    for (int k = 1; k <= 150; ++k) {
      const double kp1 = k + 1.0;
      h = -h * static_cast<double>(k) * z / (kp1 * kp1);
      s += h;
      // |h| <= 1e-15 |s|, compared squared (std::norm would take the
      // square root of a hypot first).
      const double h2 = h.real() * h.real() + h.imag() * h.imag(), s2 = s.real() * s.real() + s.imag() * s.imag();
      if (h2 <= 1.0e-30 * s2) break;
    }
    const std::complex<double> e1 = -euler_gamma - std::log(z) + z * s;
    return std::exp(z) * e1;
  }
  // The continued fraction 1/g, g = z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...)))),
  // with g evaluated forward (modified Lentz) so that it stops as soon as the
  // next convergent no longer changes the value, and at the latest at the
  // depth of 120 pairs of levels.
  constexpr double tiny = 1.0e-300;
  const auto nonzero = [](std::complex<double> w) {
    return (w.real() == 0.0 && w.imag() == 0.0) ? std::complex<double>(tiny, 0.0) : w;
  };
  std::complex<double> g = nonzero(z), c = g, d = 0.0;
  for (int level = 1; level <= 240; ++level) {
    const double a = static_cast<double>((level + 1) / 2);
    const std::complex<double> b = (level % 2 == 1) ? std::complex<double>(1.0, 0.0) : z;
    d = real_over(1.0, nonzero(b + a * d));
    c = nonzero(b + real_over(a, c));
    const std::complex<double> delta = c * d;
    g *= delta;
    const double re = delta.real() - 1.0, im = delta.imag();
    if (re * re + im * im <= 1.0e-32) break;
  }
  std::complex<double> result = real_over(1.0, g);
  if (z.real() <= 0.0 && std::abs(z.imag()) <= 1.0e-9) result -= std::complex<double>(0.0, pi) * std::exp(z);
  return result;
}

void tof_jorgensen(float dt, float alpha, float beta, float sigma2, float& value, Tof_Shape_Derivs_Type* derivs) {
  if (!usable(alpha, beta, sigma2)) {
    value = 0.0f;
    if (derivs) derivs->Alpha = derivs->Beta = derivs->Dt = derivs->Sigma2 = derivs->Fwhm = 0.0f;
    return;
  }
  const Jorgensen j = jorgensen(dt, alpha, beta, sigma2, derivs != nullptr);
  value = static_cast<float>(j.value);
  if (!derivs) return;
  derivs->Alpha = static_cast<float>(j.d_alpha);
  derivs->Beta = static_cast<float>(j.d_beta);
  derivs->Dt = static_cast<float>(j.d_dt);
  derivs->Sigma2 = static_cast<float>(j.d_sigma2);
  derivs->Fwhm = static_cast<float>(2.0 * std::sqrt(static_cast<double>(sigma2) * inv_8ln2) * j.d_sigma2);
}

void tof_jorgensen_vondreele(float dt_in, float alpha_in, float beta_in, float fwhm, float eta_in, float& value,
                             Tof_Shape_Derivs_Type* derivs) {
  if (!usable(alpha_in, beta_in, fwhm)) {
    value = 0.0f;
    if (derivs) derivs->Alpha = derivs->Beta = derivs->Dt = derivs->Sigma2 = derivs->Fwhm = derivs->Eta = 0.0f;
    return;
  }
  const double dt = dt_in, alpha = alpha_in, beta = beta_in, h = fwhm, eta = eta_in;
  const double sigma2 = h * h * inv_8ln2;
  const Jorgensen g = jorgensen(dt, alpha, beta, sigma2, derivs != nullptr);
  const double g_h = 2.0 * h * inv_8ln2 * g.d_sigma2;
  if (!tof_lorentz_on) {
    value = static_cast<float>(g.value);
    if (!derivs) return;
    derivs->Alpha = static_cast<float>(g.d_alpha);
    derivs->Beta = static_cast<float>(g.d_beta);
    derivs->Dt = static_cast<float>(g.d_dt);
    derivs->Fwhm = static_cast<float>(g_h);
    derivs->Eta = 0.0f;
    derivs->Sigma2 = static_cast<float>(g_h / (h * inv_4ln2));
    return;
  }
  const std::complex<double> fp = expi_e1({alpha * dt, 0.5 * alpha * h});
  const std::complex<double> fq = expi_e1({-beta * dt, 0.5 * beta * h});
  const double lp = -two_over_pi * fp.imag(), lq = -two_over_pi * fq.imag();
  const double l = g.n * (lp + lq);
  value = static_cast<float>((1.0 - eta) * g.value + eta * l);
  if (!derivs) return;
  const double rp = -two_over_pi * fp.real(), rq = -two_over_pi * fq.real();
  const double d_fwhm = eta * g.n * 0.5 * (alpha * rp + beta * rq) + (1.0 - eta) * g_h;
  derivs->Dt = static_cast<float>(eta * g.n * (alpha * lp - beta * lq) + (1.0 - eta) * g.d_dt);
  derivs->Alpha =
      static_cast<float>(eta * g.n * (0.5 * h * rp + 2.0 * l / (alpha * alpha) + dt * lp) + (1.0 - eta) * g.d_alpha);
  derivs->Beta =
      static_cast<float>(eta * g.n * (0.5 * h * rq + 2.0 * l / (beta * beta) - dt * lq) + (1.0 - eta) * g.d_beta);
  derivs->Fwhm = static_cast<float>(d_fwhm);
  derivs->Eta = static_cast<float>(l - g.value);
  derivs->Sigma2 = static_cast<float>(d_fwhm / (h * inv_4ln2));
}

namespace {

// One exponential term of the moderator shape, T(a) = e^v erfc(z), with its
// partial derivatives by a, dt and sigma^2.
struct Pulse_Term {
  double t = 0, d_a = 0, d_dt = 0, d_sigma2 = 0;
};

Pulse_Term pulse_term(double a, double dt, double sigma2, bool with_derivs) {
  Pulse_Term p;
  const double l = std::sqrt(2.0 * sigma2);
  const double v = 0.5 * a * (a * sigma2 - 2.0 * dt);
  const double z = (a * sigma2 - dt) / l;
  if (z >= 27.0) {
    // Asymptotic erfc: e^v erfc(z) = e^(v - z^2)/(sqrt(pi) z) (1 - 1/w + 3/w^2 - 15/w^3), w = 2 z^2.
    const double w = 2.0 * z * z;
    p.t = std::exp(v - z * z) / (sqrt_pi * z) * (1.0 - 1.0 / w + 3.0 / (w * w) - 15.0 / (w * w * w));
  } else {
    p.t = exp_times_erfc(v, z);
  }
  if (!with_derivs) return p;
  // As the decay term M of the back-to-back shape, with its rate a.
  const double slope = exp_times_erfc_slope(dt, sigma2);  // e^v erfc'(z)
  const double rate = rate_term(z, p.t, slope);
  const double l2 = l * l;
  p.d_a = rate * l;
  p.d_dt = -(2.0 / l) * rate - (2.0 * dt / l2) * p.t;
  p.d_sigma2 = (a / l + 2.0 * dt / (l * l2)) * rate + (2.0 * dt * dt / (l2 * l2)) * p.t;
  return p;
}

}  // namespace

void tof_ikeda_carpenter(float dt_in, float wavelength_1, float alpha_in, float beta_in, float fwhm, float eta_in,
                         float kappa_in, float wavelength_2, float& value, Tof_Shape_Derivs_Type* derivs) {
  const double dt = dt_in, alpha = alpha_in, beta = beta_in, h = fwhm, eta = eta_in, kappa = kappa_in;
  const double lambda = static_cast<double>(wavelength_1) * wavelength_2;
  const double a1 = 0.95 * alpha, a2 = 1.05 * alpha;
  const double kl2 = kappa * lambda * lambda;
  if (!usable(alpha, beta, h) || !(kl2 > 0.0) || a1 == beta || a2 == beta || alpha == beta) {
    value = 0.0f;
    if (derivs) *derivs = Tof_Shape_Derivs_Type{};
    return;
  }
  const bool with_derivs = derivs != nullptr;
  const double r = std::exp(-81.799 / kl2);
  const double sigma2 = h * h * inv_8ln2;
  const double x1 = a1 - beta, x0 = alpha - beta, x2 = a2 - beta;
  const double cb0 = 0.005 * alpha * alpha * beta / (x1 * x0 * x2);  // cb / R
  // Coefficients of the terms a1, a2, alpha, beta.
  const double c[4] = {1.0 - r * a1 / x1, 1.0 - r * a2 / x2, -2.0 * (1.0 - r * alpha / x0), r * cb0};
  const double a[4] = {a1, a2, alpha, beta};
  const double scale = 99.75 * alpha;  // 0.249375 alpha / 0.05^2

  Pulse_Term t[4];
  double g = 0.0;
  for (int i = 0; i < 4; ++i) {
    t[i] = pulse_term(a[i], dt, sigma2, with_derivs);
    g += c[i] * t[i].t;
  }
  double lor = 0.0;
  std::complex<double> f[4];
  if (tof_lorentz_on) {
    for (int i = 0; i < 4; ++i) {
      f[i] = expi_e1({-a[i] * dt, 0.5 * a[i] * h});
      lor += c[i] * f[i].imag();
    }
    lor *= -two_over_pi;
  }
  const double shape = tof_lorentz_on ? (1.0 - eta) * g + eta * lor : g;
  value = static_cast<float>(scale * shape);
  if (!with_derivs) return;

  // Derivatives of the coefficients by alpha, beta and R.
  const double dc_alpha[4] = {r * 0.95 * beta / (x1 * x1), r * 1.05 * beta / (x2 * x2), -2.0 * r * beta / (x0 * x0),
                              r * cb0 * (2.0 / alpha - 0.95 / x1 - 1.0 / x0 - 1.05 / x2)};
  const double dc_beta[4] = {-r * a1 / (x1 * x1), -r * a2 / (x2 * x2), 2.0 * r * alpha / (x0 * x0),
                             r * (0.005 * alpha * alpha / (x1 * x0 * x2) + cb0 * (1.0 / x1 + 1.0 / x0 + 1.0 / x2))};
  const double dc_r[4] = {-a1 / x1, -a2 / x2, 2.0 * alpha / x0, cb0};
  const double dr_kappa = r * 81.799 / (kappa * kl2);
  const double da_alpha[4] = {0.95, 1.05, 1.0, 0.0};  // d a_i / d alpha

  double g_alpha = 0, g_beta = 0, g_dt = 0, g_sigma2 = 0, g_r = 0;
  if (g > 1.0e-35) {
    for (int i = 0; i < 4; ++i) {
      g_alpha += dc_alpha[i] * t[i].t + c[i] * t[i].d_a * da_alpha[i];
      g_beta += dc_beta[i] * t[i].t;
      g_dt += c[i] * t[i].d_dt;
      g_sigma2 += c[i] * t[i].d_sigma2;
      g_r += dc_r[i] * t[i].t;
    }
    g_beta += c[3] * t[3].d_a;
  }
  const double dsigma2_dh = h * inv_4ln2;
  double s_alpha = g_alpha, s_beta = g_beta, s_dt = g_dt, s_h = g_sigma2 * dsigma2_dh, s_r = g_r, s_eta = 0.0;
  if (tof_lorentz_on) {
    // d(e^p E1(p))/dp = e^p E1(p) - 1/p, with p = a (-dt + i H/2).
    double l_alpha = 0, l_beta = 0, l_dt = 0, l_h = 0, l_r = 0;
    for (int i = 0; i < 4; ++i) {
      const std::complex<double> p(-a[i] * dt, 0.5 * a[i] * h);
      const std::complex<double> slope = f[i] - 1.0 / p;
      const double im_by_a = (slope * std::complex<double>(-dt, 0.5 * h)).imag();
      const double im_by_dt = (slope * (-a[i])).imag();
      const double im_by_h = (slope * std::complex<double>(0.0, 0.5 * a[i])).imag();
      const double im = f[i].imag();
      l_alpha += dc_alpha[i] * im + c[i] * im_by_a * da_alpha[i];
      l_beta += dc_beta[i] * im;
      l_dt += c[i] * im_by_dt;
      l_h += c[i] * im_by_h;
      l_r += dc_r[i] * im;
    }
    const std::complex<double> pb(-beta * dt, 0.5 * beta * h);
    l_beta += c[3] * ((f[3] - 1.0 / pb) * std::complex<double>(-dt, 0.5 * h)).imag();
    s_alpha = (1.0 - eta) * g_alpha - eta * two_over_pi * l_alpha;
    s_beta = (1.0 - eta) * g_beta - eta * two_over_pi * l_beta;
    s_dt = (1.0 - eta) * g_dt - eta * two_over_pi * l_dt;
    s_h = (1.0 - eta) * g_sigma2 * dsigma2_dh - eta * two_over_pi * l_h;
    s_r = (1.0 - eta) * g_r - eta * two_over_pi * l_r;
    s_eta = lor - g;
  }
  derivs->Alpha = static_cast<float>(99.75 * shape + scale * s_alpha);
  derivs->Beta = static_cast<float>(scale * s_beta);
  derivs->Dt = static_cast<float>(scale * s_dt);
  derivs->Fwhm = static_cast<float>(scale * s_h);
  derivs->Sigma2 = static_cast<float>(scale * s_h / dsigma2_dh);
  derivs->Eta = static_cast<float>(scale * s_eta);
  derivs->Kappa = static_cast<float>(scale * s_r * dr_kappa);
}

}  // namespace tlvr::tof_profiles
