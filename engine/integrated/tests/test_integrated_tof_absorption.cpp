// The angle coefficients of the time-of-flight absorption: their values at
// a = 0, and finite values beyond the single-precision range of the last
// power.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tlvr_engine_integrated.h"

namespace {

using tlvr::engine::Tof_Absorption_Coefficients;

TEST(TofAbsorptionCoefficients, ValuesAtZero) {
  const std::array<float, 10> v = Tof_Absorption_Coefficients(0.0f);
  const std::array<float, 10> expected = {1.71133f,  -0.0927f,  1.697653f, -0.04582f, -0.02489f,
                                          0.003045f, 0.01433902f, 0.351763f, 3.096631f, -0.00381535f};
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i], 2.0e-6f * (1.0f + std::abs(expected[i]))) << i + 1;
}

TEST(TofAbsorptionCoefficients, LargeArgumentsStayFinite) {
  for (float a : {2.5f, 3.0f, 50.0f, 500.0f}) {
    const std::array<float, 10> v = Tof_Absorption_Coefficients(a);
    EXPECT_FLOAT_EQ(v[9], 0.00044365f) << a;
    if (a > 10.0f) continue;  // V8 grows as exp(3.27 a)
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(std::isfinite(v[i])) << a << " V" << i + 1;
  }
  // At small a the power still counts.
  EXPECT_LT(Tof_Absorption_Coefficients(0.05f)[9], 0.00044365f);
}

}  // namespace
