// The products of the reciprocal-metric coefficients of a phase: the scalar
// product of two reciprocal vectors and the squared direction cosine of a
// reflection; and the cell of a phase in one pattern and in the pattern
// its own quantities take.
#include <algorithm>  // clamp
#include <string_view>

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
  const Profile_Parameters_Type& P = Profile_Parameters;
  const Engine_Array<float, 3>& held = P.Phase_Pattern_Cell;
  if (!held.contains({ph, 1, p}) || !held.contains({ph, 6, p})) return phase_cell;
  crystal_metrics::Vec3<float> lengths{}, angles{}, lengths_sig{}, angles_sig{};
  const bool sigmas = P.Phase_Cell_Sigma.contains({ph, 6, p});
  for (int k = 0; k < 3; ++k) {
    const std::size_t c = static_cast<std::size_t>(k);
    lengths[c] = held(ph, k + 1, p);
    angles[c] = held(ph, k + 4, p);
    if (sigmas) {
      lengths_sig[c] = P.Phase_Cell_Sigma(ph, k + 1, p);
      angles_sig[c] = P.Phase_Cell_Sigma(ph, k + 4, p);
    }
  }
  if (!(lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f)) return phase_cell;
  // The Cartesian frame is the phase's convention (x along a, as the reader
  // builds its record), the cell the pattern's.
  const char frame[2] = {phase_cell.Cart_Frame, '\0'};
  crystal_metrics::Cell_Type cell;
  if (!crystal_metrics::crystal_cell_built(lengths, angles, cell, std::string_view(frame, 1), lengths_sig, angles_sig))
    return phase_cell;
  return cell;
}

int Phase_Reference_Pattern(int ph) {
  const int npatt = std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns);
  for (int p = 1; p <= npatt; ++p)
    if (Pattern_Slot(p).Pattern_Refined == 1 && Phase_Pattern(ph, p).Contribution != 0) return p;
  for (int p = 1; p <= npatt; ++p)
    if (Phase_Pattern(ph, p).Contribution != 0) return p;
  return 0;
}

std::array<float, 6> Phase_Reference_Cell_Values(int ph) {
  const int p = std::max(Phase_Reference_Pattern(ph), 1);
  const Engine_Array<float, 3>& held = Profile_Parameters.Phase_Pattern_Cell;
  std::array<float, 6> cell{};
  for (int k = 1; k <= 6; ++k)
    if (held.contains({ph, k, p})) at1(cell, k) = held(ph, k, p);
  return cell;
}

crystal_metrics::Cell_Type Phase_Reference_Cell(int ph) {
  const int p = Phase_Reference_Pattern(ph);
  return p >= 1 ? Phase_Cell_In_Pattern(ph, p) : at1(Phase_Cell, ph);
}

}  // namespace tlvr::engine
