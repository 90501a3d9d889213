// The products of the reciprocal-metric coefficients of a phase: the scalar
// product of two reciprocal vectors and the squared direction cosine of a
// reflection.
#include "tlvr_engine_state.h"

namespace tlvr::engine {

float Reciprocal_Scalar_Product(const Metric_Coefficients& metric, const std::array<float, 3>& u,
                                const std::array<float, 3>& v) {
  float s = 0.0f;
  for (int j = 0; j < 3; ++j) {
    s += metric[j][j] * u[j] * v[j];
    for (int m = j + 1; m < 3; ++m) s += 0.5f * metric[j][m] * (u[j] * v[m] + u[m] * v[j]);
  }
  return s;
}

float Squared_Direction_Cosine(const Metric_Coefficients& metric, const std::array<float, 3>& h, float q,
                               const std::array<float, 4>& direction) {
  const std::array<float, 3> s = {direction[0], direction[1], direction[2]};
  const float denominator = q * Reciprocal_Scalar_Product(metric, s, s);
  if (!(denominator > 0.0f)) return 0.0f;
  const float t = Reciprocal_Scalar_Product(metric, h, s);
  return t * t / denominator;
}

}  // namespace tlvr::engine
