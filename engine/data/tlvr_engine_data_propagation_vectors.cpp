// Which propagation vectors of a phase are vectors of its reciprocal
// lattice, and so describe the structure of the zero vector.
#include <cmath>  // abs
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"
#include "tlvr_propagation_vectors.h"

namespace tlvr::engine {

namespace {

// Below this sum of the absolute components a propagation vector is zero, as
// the reflection generation counts it.
constexpr float zero_vector = 1.0e-5f;

}  // namespace

bool Lattice_Propagation_Vector(int phase, int v) {
  if (phase < 1 || phase > Max_Phases || v < 1) return false;
  const std::vector<std::array<float, 3>>& vectors = at1(Phase_Blocks, phase).K_Vector;
  if (v > at1(Phase_Flags, phase).Nvk || v > static_cast<int>(vectors.size())) return false;
  const std::array<float, 3>& k = vectors[static_cast<std::size_t>(v - 1)];
  if (std::abs(k[0]) + std::abs(k[1]) + std::abs(k[2]) < zero_vector) return true;
  // The lattice and centring that decide whether k is equivalent to -k.
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  return propagation_vectors::k_equivalent_mod_lattice({k[0], k[1], k[2]}, {0.0f, 0.0f, 0.0f},
                                                       std::string_view(&group.Latt_Letter, 1), group.Latt_trans);
}

bool Any_Lattice_Propagation_Vector(int phase) {
  if (phase < 1 || phase > Max_Phases) return false;
  for (int v = 1; v <= at1(Phase_Flags, phase).Nvk; ++v)
    if (Lattice_Propagation_Vector(phase, v)) return true;
  return false;
}

}  // namespace tlvr::engine
