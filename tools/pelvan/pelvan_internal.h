// What the units of pelvan share beyond the module's interface.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pelvan.h"

namespace pelvan {

// The formula text of the atoms for n formula units: each species in the
// order of its first appearance with the sum of n times the occupancies of
// its sites, written F10.3 and left-adjusted ("Ti4.000O8.000").
std::string formula_of_atoms(const Structure_Atom_List_Type& atoms, int n);

// One CPU-time line on the console, (A,F10.2,A): the text, the time in the
// unit of Cpu_Time_Units and the eight-character unit word.
void write_cpu_line(std::string_view text, float seconds);

// The most points of the r grid: the profile file counts them in six digits.
inline constexpr int most_pattern_points = 999999;
// The most pairs the search of G(r) keeps (each is listed by distance for
// the pairs file): a job beyond it would need gigabytes.
inline constexpr double most_pairs = 1.0e7;

// The most pair kinds a job holds, those of 1413 atoms in the asymmetric
// unit: the kind table of a larger unit would take gigabytes before its
// first pair.
inline constexpr std::int64_t most_pair_kinds = 1000000;
// n(n+1)/2, the pair kinds of n atoms, in a type that holds it for every n.
std::int64_t pair_kinds_of(int natoms);
// Ends the run, naming the input, when the atoms of the asymmetric unit have
// more pair kinds than a job holds.
void check_pair_kinds(int natoms, std::string_view input);

// The limits of the labels of the super-cell atoms, which Build_Super_Cell_Atoms
// builds from the label, the orbit position and the cell repetitions: refused
// with a message that names the limit.
inline constexpr std::size_t longest_label = 8;
inline constexpr int most_repetitions = 99;
inline constexpr int longest_orbit = 999;
void check_cell_repeats(const std::array<int, 3>& repeats);

// The one use of an atom's occupancy: its factor (m/M for a full site) over
// m/M of its site, so 1 for a full site and 0.5 for a half-occupied one. The super-cell atoms carry it, the pairs are weighted by the
// product of their two atoms', and the cell content is the sum over the
// super-cell atoms.
float chemical_occupancy(const tlvr::atom_lists::Structure_Atom_Type& atom, int general_multiplicity);
// The number of atoms of the super-cell: the sum of their chemical
// occupancies (the count of atoms for full sites).
float super_cell_content();

// ---- small 3 x 3 algebra of the displacement tensors ----------------------------
using Mat3f = tlvr::math_3d::Mat3<float>;

// The symmetric matrix of six values U11 U22 U33 U12 U13 U23, and back.
inline Mat3f symmetric_matrix(const Tensor6& u) {
  return {{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}};
}
inline Tensor6 six_of(const Mat3f& m) { return {m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]}; }

// a b, or a b^t.
inline Mat3f matrix_product(const Mat3f& a, const Mat3f& b, bool b_transposed = false) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * (b_transposed ? b[j][k] : b[k][j]);
  return c;
}

// The displacement tensor R = G P G, P = A U A with A = diag(a*, b*, c*), of
// two atoms moving independently (U the sum of their U values): for a pair
// vector d in fractions of the cell, of length r, d^t R d / r^2 is the
// mean-square displacement of the pair along it.
Tensor6 pair_tensor(const Tensor6& ui, const Tensor6& uj, const Cell_Type& cell);

}  // namespace pelvan
