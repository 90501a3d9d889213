// Cylindrical Bessel functions J0, J1 and Jn of integer order.
#include "tlvr_math_general.h"

#include <cmath>  // abs, sin, cos, sqrt, trunc
#include <limits>

namespace tlvr::math_general {

namespace {

// Phase and amplitude constants of the asymptotic form, held in single.
constexpr float quarter_pi = 0.785398164f;
constexpr float three_quarter_pi = 2.356194491f;
constexpr float two_over_pi = 0.636619772f;

// Below this magnitude J0 is 1 to single precision. J1 has no such bound:
// its fit x P(x^2)/Q(x^2) is x/2 there, down to the smallest x.
constexpr float tiny_argument = 1.0e-5f;

// Scaling guard of the downward recurrence and the accuracy constant that
// sets its start order.
constexpr float big_number = 1.0e10f;
constexpr float big_inverse = 1.0e-10f;
constexpr float accuracy = 40.0f;

}  // namespace

float bessj0(float x) {
  const float ax = std::abs(x);
  if (ax < tiny_argument) return 1.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    const double p = 57568490574.0 +
                     y * (-13362590354.0 +
                          y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
    const double q = 57568490411.0 +
                     y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
    return static_cast<float>(p / q);
  }
  const float z = 8.0f / ax;
  const double y = static_cast<double>(z * z);
  const float xx = ax - quarter_pi;
  const double p0 =
      1.0 + y * (-0.001098628627 + y * (2.734510407e-5 + y * (-2.073370639e-6 + y * 2.093887211e-7)));
  const double q0 =
      -0.01562499995 +
      y * (1.430488765e-4 + y * (-6.911147651e-6 + y * (7.621095161e-7 + y * (-9.34945152e-8))));
  const float amplitude = std::sqrt(two_over_pi / ax);
  return static_cast<float>(amplitude * (std::cos(xx) * p0 - z * std::sin(xx) * q0));
}

float bessj1(float x) {
  const float ax = std::abs(x);
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    const double p = 72362614232.0 +
                     y * (-7895059235.0 +
                          y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))));
    const double q = 144725228442.0 +
                     y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
    return static_cast<float>(x * p / q);
  }
  const float z = 8.0f / ax;
  const double y = static_cast<double>(z * z);
  const float xx = ax - three_quarter_pi;
  const double p1 =
      1.0 + y * (0.00183105 + y * (-3.516396496e-5 + y * (2.457520174e-6 + y * (-2.40337019e-7))));
  const double q1 =
      0.04687499995 +
      y * (-2.002690873e-4 + y * (8.449199096e-6 + y * (-8.8228987e-7 + y * 1.05787412e-7)));
  const float amplitude = std::sqrt(two_over_pi / ax);
  const float ans = static_cast<float>(amplitude * (std::cos(xx) * p1 - z * std::sin(xx) * q1));
  return x < 0.0f ? -ans : ans;
}

float bessj(int n, float x) {
  if (n < 0) {
    // J_-n = (-1)^n J_n for integer orders.
    const float jn = bessj(-n, x);
    return (n % 2 != 0) ? -jn : jn;
  }
  if (n == 0) return bessj0(x);
  if (n == 1) return bessj1(x);
  if (x == 0.0f) return 0.0f;

  const float ax = std::abs(x);
  float ans;
  if (static_cast<double>(ax) * ax < std::numeric_limits<float>::epsilon() * (n + 1.0)) {
    // Small arguments, where the downward recurrence would step by 2j/x and
    // overflow: the power series (x/2)^n/n! (1 - (x/2)^2/(n+1) + ...) in
    // double, its second term already below single precision; the true
    // value, tiny, or 0 once it underflows.
    const double half = static_cast<double>(ax) / 2.0;
    double term = 1.0;
    for (int j = 1; j <= n; ++j) term *= half / j;
    double sum = 0.0;
    for (int k = 1; term != 0.0 && k <= 4; ++k) {
      sum += term;
      term *= -half * half / (static_cast<double>(k) * (n + k));
    }
    ans = static_cast<float>(sum);
    return (x < 0.0f && n % 2 != 0) ? -ans : ans;
  }
  const float tox = 2.0f / ax;
  if (ax > static_cast<float>(n)) {
    float bjm = bessj0(ax);
    float bj = bessj1(ax);
    for (int j = 1; j <= n - 1; ++j) {
      const float bjp = (tox * bj) * static_cast<float>(j) - bjm;
      bjm = bj;
      bj = bjp;
    }
    ans = bj;
  } else {
    const int m = 2 * ((n + static_cast<int>(std::sqrt(accuracy * static_cast<float>(n)))) / 2);
    bool jsum = false;
    float bjp = 0.0f;
    float bj = 1.0f;
    float sum = 0.0f;
    ans = 0.0f;
    for (int j = m; j >= 1; --j) {
      const float bjm = (tox * bj) * static_cast<float>(j) - bjp;
      bjp = bj;
      bj = bjm;
      if (std::abs(bj) > big_number) {
        bj *= big_inverse;
        bjp *= big_inverse;
        ans *= big_inverse;
        sum *= big_inverse;
      }
      if (jsum) sum += bj;
      jsum = !jsum;
      if (j == n) ans = bjp;
    }
    sum = 2.0f * sum - bj;
    ans = ans / sum;
  }
  return (x < 0.0f && n % 2 != 0) ? -ans : ans;
}

}  // namespace tlvr::math_general
