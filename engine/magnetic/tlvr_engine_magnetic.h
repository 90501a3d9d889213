// The engine's magnetic scattering: the magnetic structure factors of the
// four descriptions of a magnetic structure (magnetic symmetry operators with
// propagation vectors, basis functions of irreducible representations, real-
// space helices, a cone), their search variants, and the form factors of
// atoms whose density is a multipolar development or an orbital model.
//
// Magnetic structure factors
//   Each routine takes the ten arguments of every structure factor of the
//   engine (pattern, reflection, phase, operators, atoms of the phase, atoms
//   of the phases before it, centring code, scattering vector h = H + k in
//   reciprocal-lattice units, s2 = (sin theta/lambda)^2, intensity out) and
//   one record of the optional arguments:
//       Magnetic_Sf_Symmetry(p, j, ph, nsym, nat, offset, cen, h, s2, I);
//       Magnetic_Sf_Basis(p, j, ph, nsym, nat, offset, cen, h, s2, I, {.conjugate = true, .k = 2});
//   The intensity is N2 |M_perp|^2; N x F goes into Mhv(1..3, j); the
//   derivatives of the intensity by every refined atom parameter of the phase
//   are added to DERIV (times the parameter's codeword multiplier) when the
//   run refines parameters, |Cry| < 2 and the phase has atom codewords.
//   Moments in spherical form (Jbt <= -1, -15 included) are converted with
//   the cell of each pattern, once per pattern and period.
//
//   A period starts when Clear_Magnetic_Moments clears the prepared flags:
//   the least-squares cycle does so at the start of every cycle, the
//   annealing cost before every evaluation. The first call of a period for
//   a phase (and, for the moment stores, each pattern) takes up the current
//   atom parameters: refined magnetic phases are folded into (-1, 1) then.
//   Every routine keeps its own flag, so no routine reads a store that
//   another one prepared.
//
// Multipolar and orbital form factors
//   The models are not built yet: the routines below stand in for them. Each
//   records its call and gives the value its test action sets (0 without one):
//       Multipolar_Stand_In_Value = [](int pattern, int atom, float s2) { return 1.0f - s2; };
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_math_3d.h"

namespace tlvr::engine {

// ------------------------------------------------ magnetic structure factors
// The optional arguments of a magnetic structure factor. conjugate selects
// the opposite chirality; matrix is a domain or twin matrix M; shift moves
// the atom positions to M r + shift (only with a matrix); mode 'T' makes M
// transform the reflection (h' = h M) instead of the moments; k is the
// propagation-vector number of the reflection (absent: IHKL of the
// reflection; 0 a reflection without vector).
struct Magnetic_Sf_Options {
  bool conjugate = false;
  std::optional<math_3d::Mat3<int>> matrix{};
  std::optional<math_3d::Vec3<float>> shift{};
  std::optional<char> mode{};
  std::optional<int> k{};
};

// Phases described by magnetic symmetry operators with magnetic matrices and
// phases (types 1, -1, the magnetic part of 10, -10, 15, -15).
void Magnetic_Sf_Symmetry(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                          const std::array<float, 3>& h, float s2, float& intensity,
                          const Magnetic_Sf_Options& options = {});
// Phases described by basis functions (Isy -2): coefficients C1..C9 of the
// BASR/BASI vectors of each atom's representation.
void Magnetic_Sf_Basis(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<float, 3>& h, float s2, float& intensity,
                       const Magnetic_Sf_Options& options = {});
// Multi-helical structures described in real space (Hel 2): S = 1/2 (Mr u +
// i Mi v) with u, v perpendicular to the helix axis (Phi, Theta) turned by Chi.
void Magnetic_Sf_Helix(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<float, 3>& h, float s2, float& intensity,
                       const Magnetic_Sf_Options& options = {});
// The conical model of phases of type 5 and -5: moment Mom on a cone of half
// angle Phic about the axis given by P9, P10 of the phase's first atom. H is
// the integer reciprocal-lattice vector, h = H + k; no structure-factor vector
// is stored. nsym and cen only raise warnings.
void Magnetic_Sf_Conical(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                         const std::array<int, 3>& H, const std::array<float, 3>& h, float s2, float& intensity,
                         std::optional<int> k = std::nullopt);

// The variants of the searches: the form factor of atom i of the phase for
// reflection j is VAR((last - j) nat + i, 2), which the search fills before;
// own moment stores, no derivatives, k always IHKL of the reflection (the k
// of the options is not read).
void Magnetic_Sf_Symmetry_Search(int pattern, int last, int reflection, int phase, int nsym, int nat, int offset,
                                 int cen, const std::array<float, 3>& h, float s2, float& intensity,
                                 const Magnetic_Sf_Options& options = {});
void Magnetic_Sf_Basis_Search(int pattern, int last, int reflection, int phase, int nsym, int nat, int offset, int cen,
                              const std::array<float, 3>& h, float s2, float& intensity,
                              const Magnetic_Sf_Options& options = {});

// Starts a new period for every phase (phase 0) or for one phase: the next
// call of each routine takes up the atom parameters again.
void Clear_Magnetic_Moments(int phase = 0);

// The signed code of a magnetic matrix as a matrix: the reference rotation
// of |code| (1..24 cubic, 25..36 hexagonal), negated for a negative code; the
// zero matrix for 0 or a code beyond 36.
math_3d::Mat3<int> Magnetic_Rotation(int code);

// ------------------------------------------------------ multipolar models
// The multipolar or orbital model (MULT, DIPO, QUAD, HXAP, DISP) of the atom
// (global atom number) in pattern p at s2 = (sin(theta)/lambda)^2 along the
// scattering direction (Cartesian, local axes); result[0] is the form factor.
void Setup_Multipole_Atoms(int pattern, int atom, float s2, const std::array<float, 3>& direction,
                           std::array<float, 2>& result);
// The same for an atom of type MPOL: form_factor is the negative of the
// atom's magnetic form-factor number in the pattern.
void Radial_Form_Factors(int pattern, int form_factor, int atom, float s2, std::array<float, 2>& result);

// The stand-ins' record: one entry per call, "Setup_Multipole_Atoms" or
// "Radial_Form_Factors"; and the value they give.
inline std::vector<std::string> Multipolar_Stand_In_Calls;
inline std::function<float(int pattern, int atom, float s2)> Multipolar_Stand_In_Value;

}  // namespace tlvr::engine
