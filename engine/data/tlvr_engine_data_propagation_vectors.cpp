// Which propagation vectors of a phase are vectors of its reciprocal
// lattice, and so describe the structure of the zero vector; which are
// equivalent to their opposites, and which vector of the list holds the
// opposite of another, from the vectors as they stand, each decided by the
// rule of the kind of a vector (tlvr_propagation_vectors.h).
#include <algorithm>  // max
#include <cctype>     // toupper
#include <cstdlib>    // abs
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"
#include "tlvr_propagation_vectors.h"

namespace tlvr::engine {

namespace {

// The phase's vector v (1..Nvk, within the list held), or nothing.
const std::array<float, 3>* vector_of(int phase, int v) {
  if (phase < 1 || phase > Max_Phases || v < 1) return nullptr;
  const std::vector<std::array<float, 3>>& vectors = at1(Phase_Blocks, phase).K_Vector;
  if (v > at1(Phase_Flags, phase).Nvk || v > static_cast<int>(vectors.size())) return nullptr;
  return &vectors[static_cast<std::size_t>(v - 1)];
}

// a - b is a vector of the reciprocal lattice of the phase's space group
// (its lattice letter, and its centring vectors for an unconventional one).
bool equivalent_in_group(int phase, const std::array<float, 3>& a, const std::array<float, 3>& b) {
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  return propagation_vectors::k_equivalent_mod_lattice({a[0], a[1], a[2]}, {b[0], b[1], b[2]},
                                                       std::string_view(&group.Latt_Letter, 1), group.Latt_trans);
}

std::array<float, 3> opposite(const std::array<float, 3>& k) { return {-k[0], -k[1], -k[2]}; }

}  // namespace

bool Vector_Equivalent_To_Opposite(int phase, int v) {
  if (v == 0) return true;
  const std::array<float, 3>* k = vector_of(phase, v);
  if (k == nullptr) return false;
  return propagation_vectors::k_stands_for_zero(*k) || equivalent_in_group(phase, *k, opposite(*k));
}

int Opposite_Vector(int phase, int v) {
  const std::array<float, 3>* k = vector_of(phase, v);
  if (k == nullptr) return 0;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  if (f.Nvk_Minus == "Y") {
    const int half = f.Nvk / 2;
    return v <= half ? v + half : v - half;
  }
  if (Vector_Equivalent_To_Opposite(phase, v)) return v;
  for (int u = 1; u <= f.Nvk; ++u) {
    const std::array<float, 3>* other = vector_of(phase, u);
    if (u != v && other != nullptr && equivalent_in_group(phase, *other, opposite(*k))) return u;
  }
  return 0;
}

bool Vectors_Equivalent(int phase, int u, int v) {
  const std::array<float, 3>* a = vector_of(phase, u);
  const std::array<float, 3>* b = vector_of(phase, v);
  return a != nullptr && b != nullptr && equivalent_in_group(phase, *a, *b);
}

bool Vector_Equivalent_To_Opposite_Of(int phase, int u, int v) {
  const std::array<float, 3>* a = vector_of(phase, u);
  const std::array<float, 3>* b = vector_of(phase, v);
  return a != nullptr && b != nullptr && equivalent_in_group(phase, *b, opposite(*a));
}

void Satellite_Points(int phase, int nvk, std::vector<std::vector<char>>& same, std::vector<std::vector<char>>& opposite) {
  const auto count = static_cast<std::size_t>(std::max(nvk, 0) + 1);
  same.assign(count, std::vector<char>(count, 0));
  opposite.assign(count, std::vector<char>(count, 0));
  for (int u = 0; u <= nvk; ++u)
    for (int w = 0; w <= nvk; ++w) {
      char& s = same[static_cast<std::size_t>(u)][static_cast<std::size_t>(w)];
      char& o = opposite[static_cast<std::size_t>(u)][static_cast<std::size_t>(w)];
      if (u == 0 || w == 0) {
        // The zero vector and its opposite: a vector of the lattice.
        const bool zero = (u == 0 || Lattice_Propagation_Vector(phase, u)) && (w == 0 || Lattice_Propagation_Vector(phase, w));
        s = o = zero ? 1 : 0;
        continue;
      }
      s = u == w || Vectors_Equivalent(phase, u, w) ? 1 : 0;
      o = Vector_Equivalent_To_Opposite_Of(phase, w, u) ? 1 : 0;
    }
}

bool Vectors_Need_Opposites(int phase) {
  if (phase < 1 || phase > Max_Phases) return false;
  const int j = std::abs(at1(Phase_Flags, phase).Jbt);
  return j == 1 || j == 10 || j == 15;
}

bool Lattice_Propagation_Vector(int phase, int v) {
  if (phase < 1 || phase > Max_Phases || v < 1) return false;
  const std::vector<std::array<float, 3>>& vectors = at1(Phase_Blocks, phase).K_Vector;
  if (v > at1(Phase_Flags, phase).Nvk || v > static_cast<int>(vectors.size())) return false;
  const std::array<float, 3>& k = vectors[static_cast<std::size_t>(v - 1)];
  if (propagation_vectors::k_stands_for_zero(k)) return true;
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
  return propagation_vectors::k_on_reciprocal_lattice({k[0], k[1], k[2]}, letter, centring);
}

bool Any_Lattice_Propagation_Vector(int phase) {
  if (phase < 1 || phase > Max_Phases) return false;
  for (int v = 1; v <= at1(Phase_Flags, phase).Nvk; ++v)
    if (Lattice_Propagation_Vector(phase, v)) return true;
  return false;
}

}  // namespace tlvr::engine
