// Which propagation vectors of a phase are vectors of its reciprocal
// lattice, and so describe the structure of the zero vector.
#include <cctype>  // toupper
#include <cmath>   // abs
#include <span>
#include <string>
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
  // The lattice of the reflections the phase is generated with: that of its
  // space group, or, for a phase given by its operators (Isy not 0), the
  // lattice letter of its symbol, since a centring listed among the
  // operators enters the structure factors as an operator.
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  std::string_view letter(&group.Latt_Letter, 1);
  std::span<const decltype(group.Latt_trans)::value_type> centring = group.Latt_trans;
  if (at1(Phase_Flags, phase).Isy != 0) {
    const std::string& symbol = at1(Phase_Symmetry, phase).Space_Group_Symbol;
    const std::size_t at = symbol.find_first_not_of(' ');
    constexpr std::string_view letters = "PABCIFR";
    const std::size_t which =
        at == std::string::npos ? std::string_view::npos
                                : letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[at]))));
    if (which != std::string_view::npos) {
      letter = letters.substr(which, 1);
      centring = {};
    }
  }
  return propagation_vectors::k_equivalent_mod_lattice({k[0], k[1], k[2]}, {0.0f, 0.0f, 0.0f}, letter, centring);
}

bool Any_Lattice_Propagation_Vector(int phase) {
  if (phase < 1 || phase > Max_Phases) return false;
  for (int v = 1; v <= at1(Phase_Flags, phase).Nvk; ++v)
    if (Lattice_Propagation_Vector(phase, v)) return true;
  return false;
}

}  // namespace tlvr::engine
