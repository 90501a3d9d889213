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
// Model form factors
//   Atoms whose magnetisation density is a model (types MULT, DIPO, QUAD,
//   HXAP, DISP) get their form factor along a direction of the scattering
//   vector in the atom's local frame from the dispatch, already in units of
//   the magnetic scattering length (x 0.2696); MPOL atoms from their weighted
//   <j0>..<j6> sum:
//       Model_Form_Factor_Derivatives d;
//       float F1 = 0, F2 = 0;
//       Multipole_Type_Dispatch(pattern, atom, s2, u, F1, F2, &d);   // d.dF1_of(19) ...
//       Mpol_Form_Factor(pattern, species, atom, s2, F1, F2);        // no derivatives
//   The radial integrals <j_L>(Q) of Slater, hydrogen-like and tabulated
//   radial functions are the building blocks of the models. The hydrogen-like
//   functions stop the program on invalid quantum numbers or charges, after
//   clearing their outputs; an orbital of zero norm shows its error box and
//   gives zeros. The orbital models write their phases back reduced modulo
//   360. Model_Exponent_Fault tells the run set-up whether the powers of an
//   atom's model need factorials beyond the exact single-precision range.
#pragma once

#include <array>
#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_density_maps.h"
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

// Whether moments of the phase scatter into its reflections without vector
// (the fundamental reflections): it has no propagation vectors, or one of
// them is a vector of its reciprocal lattice (Lattice_Propagation_Vector),
// which describes the same structure.
bool Fundamentals_Take_Moments(int phase);

// Lists on the run's listing (unit 7) the crystallographic components of the
// real and imaginary Fourier coefficients of the moments of every atom of a
// phase given in spherical form (slots 6-8 and 9-11 as modulus, phi, theta)
// with the moment phase as stored: two header lines, then one line
// (T6,A,7F10.4) per atom. The annealing calls it after a phase of negative
// Jbt.
void Write_Moment_Fourier_Components(int pattern, int phase, int offset);

// The real moment, along the cell axes, that the magnetic symmetry or
// basis-function description of the phase gives the copy of atom `atom`
// made by operator `op` (at R x + t, or with `inverted` at -(R x + t), its
// image by the centre) in the nuclear cell at lattice translation L: the
// moment whose Fourier coefficients the structure factors take. With S_k
// the coefficient of the copy for vector k, as the reflections of k get it
// (its half factor, magnetic matrix and phases, moments R - i sigma I; the
// inverted copy the conjugate, without I for a centric phase), it is the sum
// over the vectors of the list the atom takes of Re[S_k exp(-2 pi i k.L)],
// a vector equivalent to an earlier one left out (its satellites are that
// vector's): a vector not equivalent to -k and its -k partner, whose
// coefficient is the conjugate, give Re of the one, each with its half
// factor 1/2; a phase without vectors has k = 0 alone. An atom of
// magnetic-matrix set 0 turns with the identity.
// The basis-function moment of the copy by operator op of atom `atom`:
// sum over n of c_n (BASR_n + i BASI_n) of the atom's representation, c_n
// its coefficient Cn (slots 6..11, 13..15), times i for a basis function
// the phase marks imaginary.
std::array<std::complex<double>, 3> Basis_Coefficient(int phase, int atom, int op);
std::array<double, 3> Modulated_Moment(int phase, int atom, int op, bool inverted, const std::array<double, 3>& L);

// The signed code of a magnetic matrix as a matrix: the reference rotation
// of |code| (1..24 cubic, 25..36 hexagonal), negated for a negative code; the
// zero matrix for 0 or a code beyond 36.
math_3d::Mat3<int> Magnetic_Rotation(int code);

// ------------------------------------------------------- model form factors
// The derivatives of a model form factor by the atom's parameters (1..64):
// dF1_of(k) and dF2_of(k) are those of F1 and F2 by parameter k.
inline constexpr int Model_Parameter_Slots = 64;
struct Model_Form_Factor_Derivatives {
  std::array<float, Model_Parameter_Slots> dF1{}, dF2{};
  float& dF1_of(int parameter) { return dF1.at(static_cast<std::size_t>(parameter - 1)); }
  float& dF2_of(int parameter) { return dF2.at(static_cast<std::size_t>(parameter - 1)); }
  float dF1_of(int parameter) const { return dF1.at(static_cast<std::size_t>(parameter - 1)); }
  float dF2_of(int parameter) const { return dF2.at(static_cast<std::size_t>(parameter - 1)); }
  void clear() {
    dF1.fill(0.0f);
    dF2.fill(0.0f);
  }
};

// Radial integrals. Element i (from 0) of R holds <j_L>, L = 2i, and of dR
// its derivative by the function's shape parameter; only the elements up to
// lmax/2 are computed, every other element of both arrays is zero. Q = 4 pi
// sin(theta)/lambda in reciprocal angstrom.
// The density of the normalised Slater function r^n exp(-zeta r) (n >= 0);
// dR by zeta.
void Slater_Radial(int n, int lmax, float zeta, float Q, std::span<float> R, std::span<float> dR);
// The density of the normalised hydrogen-like function (n, l) of effective
// charge Zeff; dR by Zeff. n <= l or Zeff <= 0 stop the program.
void Hydrogen_Like_Radial(int n, int l, int lmax, float Zeff, float Q, std::span<float> R, std::span<float> dR);
// <j1> of the cross density R_n0(Zs) R_n1(Zp) in R[0]; dR[0] by Zp, dR[1] by
// Zs (dR needs two elements). n < 2 or a charge <= 0 stop the program.
void Hydrogen_Like_Cross_Radial(int n, float Zp, float Zs, float Q, std::span<float> R, std::span<float> dR);
// The <j0>, <j2>, <j4>, <j6> of magnetic form-factor species `species` of the
// pattern at s2 (its analytic coefficient blocks); dR all zero. A species or
// pattern outside the tables gives zeros.
void Tabulated_Radial_Integrals(int pattern, int species, float s2, std::span<float> R, std::span<float> dR);

// The form factor of an MPOL atom: 0.2696 (c0 <j0> + c2 <j2> + c4 <j4> + c6
// <j6>) of the species, with c0..c6 its parameters 19..22; F2 = 0. The
// derivatives (when asked) are cleared, then 0.2696 <jL> for the refined
// coefficients.
void Mpol_Form_Factor(int pattern, int species, int atom, float s2, float& F1, float& F2,
                      Model_Form_Factor_Derivatives* d = nullptr);

// The models, before the factor 0.2696 (the dispatch applies it). u is the
// direction of the scattering vector in the atom's local frame.
// p, d and f orbitals (DIPO, QUAD, HXAP): Occ, the amplitudes and phases of
// the 2l+1 real harmonics and Zeff; the radial code (second exponent of the
// atom's model record) selects Slater (< 0), tabulated (0..l) or
// hydrogen-like (> l) functions.
void Orbital_Scattering_P(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                          Model_Form_Factor_Derivatives* d = nullptr);
void Orbital_Scattering_D(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                          Model_Form_Factor_Derivatives* d = nullptr);
void Orbital_Scattering_F(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                          Model_Form_Factor_Derivatives* d = nullptr);
// The sp hybrid (DISP): the p and s densities and their cross term (F2).
void Orbital_Scattering_SP(int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                           Model_Form_Factor_Derivatives* d = nullptr);
// The multipole expansion to order 4 (MULT).
void Multipole_Model(int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                     Model_Form_Factor_Derivatives* d = nullptr);

// The model of the atom by its type code, in units of the magnetic
// scattering length: the derivatives (when asked) are cleared, the model
// runs, the derivatives of its fixed parameters among 19..32 are cleared, and
// everything is multiplied by 0.2696. Another type code runs no model: F1 and
// F2 come back as passed, times 0.2696.
void Multipole_Type_Dispatch(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                             Model_Form_Factor_Derivatives* d = nullptr);

// The fault of the atom's model powers: empty when every factorial its
// radial functions need is exact in single precision (up to 13!), else the
// message naming the atom.
std::string Model_Exponent_Fault(int atom);

// ------------------------------------------ magnetisation-density maps
// The maps of the model atoms of a phase at the end of a run whose data are
// flipping ratios: the densities of its DIPO, QUAD, HXAP, DISP and MULT atoms
// on a grid over the cell (given, or 5 points per angstrom within 32 .. 61
// on each axis; point i at i/(N-1), the last repeating the first), spread
// by every operator of the phase's space group (the map is not divided by
// their number), written as <code>_dens_<phase>.bin (the binary map of the
// Fourier-map programs, with the model atoms, OCTU and MPOL included, in its
// atom block), .vts and .pgrid. A file that cannot be written is reported
// ("Error opening the file: " and its name) and the others are still
// written.
void Magnetization_Density_Maps(int phase, int atom_offset, int atoms,
                                std::optional<std::array<int, 3>> dimensions = std::nullopt);

// The density of one model atom added on the points 1 .. N-1 of each axis of
// rho (the grid spans the fractional limits of the axes, its last point on
// the far limit): (site occupancy) Occ R^2 |psi|^2 of a normalised orbital
// (p, d, f), of the sp hybrid, or the multipole density (linear in its
// coefficients, no occupation parameter). The nearest image of the atom
// is taken for every point.
void Orbital_Density_P(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, density_maps::Density_Map& rho);
void Orbital_Density_D(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, density_maps::Density_Map& rho);
void Orbital_Density_F(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, density_maps::Density_Map& rho);
void Sp_Hybrid_Density(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, density_maps::Density_Map& rho);
void Multipole_Density(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, density_maps::Density_Map& rho);
// The hydrogen-like radial function R(n, l, Zeff; r), r in angstrom,
// normalised over r^2 dr in angstrom; 0 unless n > l >= 0.
float Hydrogen_Radial_Value(int l, int n, float Zeff, float r);

}  // namespace tlvr::engine
