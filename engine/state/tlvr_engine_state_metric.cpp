// The products of the reciprocal-metric coefficients of a phase: the scalar
// product of two reciprocal vectors and the squared direction cosine of a
// reflection; and the cell of a phase in one pattern.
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

crystal_metrics::Cell_Type Phase_Cell_In_Pattern(int ph, int p) {
  const crystal_metrics::Cell_Type& phase_cell = at1(Phase_Cell, ph);
  const Engine_Array<float, 3>& held = Profile_Parameters.Phase_Pattern_Cell;
  if (!held.contains({ph, 1, p}) || !held.contains({ph, 6, p})) return phase_cell;
  crystal_metrics::Vec3<float> lengths{}, angles{};
  for (int k = 0; k < 3; ++k) {
    lengths[static_cast<std::size_t>(k)] = held(ph, k + 1, p);
    angles[static_cast<std::size_t>(k)] = held(ph, k + 4, p);
  }
  if (!(lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f)) return phase_cell;
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell(lengths, angles, cell, "A");
  if (crystal_metrics::crys_error) {
    crystal_metrics::init_err_crys();
    return phase_cell;
  }
  return cell;
}

}  // namespace tlvr::engine
