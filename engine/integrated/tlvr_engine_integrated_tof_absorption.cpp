// The angle coefficients of the time-of-flight absorption models 2 and 4:
// empirical functions of one argument of the pattern, computed once at the
// set-up so that the absorption of each reflection is a short polynomial.
#include <array>
#include <cmath>  // exp, log1p, pow, sqrt

#include "tlvr_engine_integrated.h"

namespace tlvr::engine {

std::array<float, 10> Tof_Absorption_Coefficients(float a_single) {
  // In double: the large powers of the last terms fall far below the
  // single-precision range (V10 tends to 0.00044365 from a = 2 on), and the
  // negative exponent of a logarithm keeps them finite for any a.
  const double a = a_single;
  const double s = std::sqrt(a);
  const double a4 = std::sqrt(s);
  const double a2 = a * a;
  const auto inverse_power = [](double base_minus_one, double exponent) {
    return std::exp(-exponent * std::log1p(base_minus_one));
  };
  std::array<double, 10> v{};
  v[0] = 1.71133 - 0.0368 * a2;
  v[1] = -0.0927 - 0.375 * a2;
  v[2] = 1.697653;
  v[3] = (25.99978 - 0.01911 * a4) * std::exp(-0.024514 * a) - 26.0456 + 0.109561 * s;
  v[4] = (0.871081 * a * s - 0.2327 * a2 - 0.39499) * a + (1.219077 * a * s - 0.02489 - 1.31268 * a2);
  v[5] = 0.018167 * a + 0.003045 - 0.03305 * a2;
  v[6] = (((0.1002088 - 0.0336778 * a) * a - 0.0877629) * a + 0.11075504) * a + 0.01433902;
  v[7] = (0.013869 - 0.01249 * a) * std::exp(3.27094 * a) +
         (13.77317 * a + 0.337894) * inverse_power(11.53544 * a, 1.555039);
  v[8] = 1.163198 - 0.13576 * s + 1.933433 * inverse_power(23.12967 * a, 1.686715);
  v[9] = 0.00044365 - 0.004259 * inverse_power(0.41051 * a, 148.4202);
  std::array<float, 10> out{};
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v[i]);
  return out;
}

}  // namespace tlvr::engine
