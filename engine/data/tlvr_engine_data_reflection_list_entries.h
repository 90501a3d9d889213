// The entries of a generated reflection list, for the profile's list builder
// and the tests: the entries that a list of generated reflections gives a
// phase with or without propagation vectors, in their order (origin
// satellites first, then per reflection the reflection itself and its
// satellites h + k, then -h + k), the layer rule applied and the duplicate
// satellites removed. A propagation vector of the reciprocal lattice gives
// the entries of the zero vector.
//
//     detail::Satellite_Rules rules;
//     rules.k = {{0.5f, 0.0f, 0.0f}};
//     detail::Enumerate_Reflection_Entries(generated, rules, [&](const detail::Entry_Candidate& e) {
//       return make_entries(e);  // true when an entry was made for some wavelength
//     });
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace tlvr::engine::detail {

struct Generated_Reflection {
  std::array<int, 3> hkl{};
  int multiplicity = 0;
};

struct Satellite_Rules {
  std::vector<std::array<float, 3>> k;  // the phase's propagation vectors
  // Per vector, whether it is a vector of the phase's reciprocal lattice.
  // Such a vector enters as the zero vector does: no origin satellite; when
  // the reflections themselves are entered, no satellites either (they fall
  // on the reflections, which carry the vector's moments); with Irf -1 its
  // satellites of h are +-h themselves, with the progenitor +-h - k so that
  // progenitor + k gives the real indices.
  std::vector<bool> lattice;
  bool satellites_only = false;         // Irf -1: the reflections themselves are not entered
  bool opposite_only = false;           // negative-Nvk mark with EFF_MOMENT: only H = -S is a duplicate
  float tau = 1.0e-4f;                  // tolerance of the duplicate test
  // Per pair of vectors u, w (0..Nvk, 0 the reflections themselves), whether
  // a satellite of u can be the point of a satellite of w (k_u equivalent to
  // k_w by the rule of the kind of a vector), and of the opposite of one
  // (k_u equivalent to -k_w). Two entries within tau of each other whose
  // vectors cannot give one point are two points, both entered: k within
  // 1e-4 of (1/2 0 0) but not equivalent to its opposite puts h - k and
  // (h - 1 0 0) + k 2e-5 apart. Left empty, every pair can.
  std::vector<std::vector<char>> same_point, opposite_point;
  int layer_kind = 0;                   // 1, 2, 3: stacking axis a, b, c
  int layer_order = 0;                  // order N of the supercell along it
};

// One candidate entry: the real indices H, the progenitor indices packed in
// the code, the propagation-vector number (0 for none), whether it is an
// origin satellite (no range or duplicate test, no list limit).
struct Entry_Candidate {
  std::array<float, 3> H{};
  std::array<int, 3> progenitor{};
  int vector = 0;
  int multiplicity = 0;
  bool origin = false;
};

// Calls make for every candidate that passes the layer rule and the
// duplicate test; make returns whether it made an entry, which then joins
// the satellites met so far.
void Enumerate_Reflection_Entries(std::span<const Generated_Reflection> generated, const Satellite_Rules& rules,
                                  const std::function<bool(const Entry_Candidate&)>& make);

// The layer rule: false for a reflection on the stacking axis whose index
// along it is not a multiple of the order N.
bool Passes_Layer_Rule(const std::array<int, 3>& hkl, int layer_kind, int layer_order);

}  // namespace tlvr::engine::detail
