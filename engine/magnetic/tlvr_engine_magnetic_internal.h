// What the magnetic structure factors share: the prepared flags of each
// routine, the reflection's preparation (k, chirality, domain matrix,
// centricity, half factor and sign, cell), the operator tables of a call, the
// phase terms of an atom, the magnetic form factor, |M_perp|^2 with its
// gradient, and the derivative adder.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <vector>

#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine::magnetic_internal {

using Vec3d = std::array<double, 3>;
using Mat3d = std::array<Vec3d, 3>;
using Vec3c = std::array<std::complex<double>, 3>;

// --------------------------------------------------------- prepared flags
// Each routine keeps its own flags: one per phase (the first call of the
// period, where the magnetic phases are folded) and one per phase and
// pattern (the moment store of that pattern's cell). Clear_Magnetic_Moments
// clears them together.
enum class Routine { symmetry, symmetry_search, basis, basis_search, helix, cone };
inline constexpr int routine_count = 6;
// True at the first call of the period for the phase, which it marks.
bool First_Call_Of_Period(Routine routine, int phase);
// True at the first call of the period for the phase in the pattern.
bool First_Call_For_Pattern(Routine routine, int phase, int pattern);

// ---------------------------------------------------------- the reflection
struct Reflection_Setup {
  int k = 0;
  double tau = 1.0, sigma = -1.0, eta = 1.0;
  // The vector is equivalent to its opposite (k = 0 among them): the moments
  // are real in every cell, each copy carrying the real part of its
  // coefficient (Real_Part_Signs).
  bool real_moments = false;
  int ic = 1;
  Vec3d h{};  // after a "T" transform
  double s2 = 0.0;
  bool has_matrix = false, rotate_moments = false, has_shift = false;
  Mat3d M{};  // the domain matrix (identity without one)
  Vec3d shift{};
  Vec3d lengths{};  // a, b, c
  Mat3d G{};        // metric of the unit axis vectors
  Vec3d w{};        // h_j / a_j
  bool tabulated = false;  // the pattern has tabulated form factors (Nsc < 0)
  int tabulated_count = 0;
  float x_tab = 0.0f;  // 2000 sqrt(s2)
};
// The preparation of every magnetic routine: k from the options (unless
// `k_from_options` is false) or IHKL, tau, the transform of h by a "T"
// matrix, ic (1 for |Jbt| 10 or 15 whose centre reverses time), eta and
// sigma (a reflection without vector counts as equivalent to its opposite),
// the cell of the phase in the pattern and the tabulated abscissa.
Reflection_Setup Prepare_Reflection(int pattern, int reflection, int phase, int nsym, int cen,
                                    const std::array<float, 3>& h, float s2, const Magnetic_Sf_Options& options,
                                    bool k_from_options);
// Whether vector k of the phase is equivalent to its opposite (k = 0: yes).
bool Equivalent_To_Minus(int phase, int k);
// The signs of the moment phases a reflection sums, each with its weight.
// For a vector equivalent to its opposite the moment of each copy in the
// cell at L is Re(S exp(-2 pi i k.L)) = Re(S) (+1 or -1), S its
// coefficient; Re(S) = (S + S*)/2, and S* is the coefficient with the sign
// sigma of its phases and of its imaginary moment reversed, the position
// phases unchanged. Such a reflection sums both signs with weight 1/2,
// unless S is real already (`complex_coefficient` false), where the one sign
// gives the same. Every other reflection takes its own sign with weight 1.
struct Phase_Sign {
  double sigma = -1.0, weight = 1.0;
};
struct Phase_Signs {
  std::array<Phase_Sign, 2> sign{};
  int count = 1;
  const Phase_Sign* begin() const { return sign.data(); }
  const Phase_Sign* end() const { return sign.data() + count; }
};
Phase_Signs Real_Part_Signs(const Reflection_Setup& r, bool complex_coefficient);
// The half factor eta and the sign sigma of the reflections of vector k
// (0: none) of the phase, and whether k is equivalent to -k.
struct Vector_Terms {
  double eta = 1.0, sigma = -1.0;
  bool equivalent = true;
};
Vector_Terms Vector_Factors(int phase, int k);
// Whether an atom with propagation-vector item vek (0: every vector of the
// phase) contributes to reflections of vector k: its own vector, with -n
// the vector the list holds as its opposite, and every vector equivalent to
// one of those (their satellites are the same points). A reflection without
// vector (k = 0) of a phase with vectors takes only the atoms of a vector of
// the reciprocal lattice, whose moments repeat from cell to cell; an atom of
// vek 0 takes it when the phase has no vectors or one of them is such a
// vector. Magnetic_Atom: whether the atom is magnetic (N_t not 0 nor 2).
bool Atom_Takes_Vector(int phase, int vek, int k);
bool Magnetic_Atom(int atom);

// The Cartesian-to-crystallographic matrix of the phase's cell in the pattern
// (the phase's Cartesian frame), and the cell lengths.
Mat3d Cartesian_To_Crystal(int phase, int pattern);
Vec3d Cell_Lengths(int phase, int pattern);
// (a (C x)_1, b (C x)_2, c (C x)_3): a Cartesian vector in components along
// the unit vectors of the cell axes.
Vec3d Axis_Components(const Mat3d& C, const Vec3d& lengths, const Vec3d& x);

// Folds atom slot `slot` of every atom of the phase into (-1, 1) when it is
// refined.
void Fold_Refined_Phases(int offset, int nat, int slot);

// ------------------------------------------------------- operator tables
// Per operator s (0-based): u_s = h R_s, h.t_s; per magnetic-matrix set j
// the nine elements of Q(s, j) (right-multiplied by M when the moments are
// rotated) and the phases phi(s, j).
struct Operator_Table {
  int n = 0;
  int sets = 0;
  std::vector<double> u1, u2, u3, ht;
  std::array<std::array<std::vector<double>, 9>, Max_Operator_Matrices> q;
  std::array<std::vector<double>, Max_Operator_Matrices> phi;
};
void Build_Operators(int phase, int nsym, const Reflection_Setup& r, bool magnetic_matrices, Operator_Table& op);

// The phase terms of an atom for every operator: a_s = 2 pi (sigma (phi(s,
// set) + magph) + h.t_s + u_s . x), C_s = T_s cos a_s, S_s = T_s sin a_s with
// T_s the anisotropic factor of the betas (none when all are 0).
void Atom_Phase_Terms(const Operator_Table& op, int set, double sigma, double magph, const Vec3d& x,
                      const std::array<double, 6>& beta, double* C, double* S);
// A = ic sum Q_s C_s and B = sum Q_s S_s, row-major (the callers leave B out
// of the value when ic is 2).
void Matrix_Sums(const Operator_Table& op, int set, int ic, const double* C, const double* S, Mat3d& A, Mat3d& B);
// SS = sum u_s,p Q_s S_s and CC = sum u_s,p Q_s C_s for coordinate p (0..2).
void Position_Sums(const Operator_Table& op, int set, int p, const double* C, const double* S, Mat3d& SS, Mat3d& CC);

// What the routines of operators with magnetic matrices keep of each
// contributing atom for their derivatives, and their module data of a call.
struct Operator_Atom_Term {
  int atom = 0;
  int set = 0;
  double sigma = -1.0;       // the sign of its moment phases
  double p = 0.0, p1 = 0.0;  // amplitude, and for unit occupancy
  Mat3d A{}, B{};
  std::size_t first = 0;  // of its C and S in the call's term arrays
};
struct Operator_Call {
  Operator_Table op;
  std::vector<Operator_Atom_Term> atoms;
  std::vector<double> C, S;
  // Room for the terms of nat atoms of the operators of the table, each
  // atom with its one or two signs of Real_Part_Signs.
  void start(int nat);
  const double* C_of(const Operator_Atom_Term& t) const { return C.data() + t.first; }
  const double* S_of(const Operator_Atom_Term& t) const { return S.data() + t.first; }
};
// The phase terms (with the atom's betas and magnetic phase, of sign sigma,
// r.sigma when not given), amplitude p = q Occ f exp(-B s2) and sums A, B of
// atom a with form factor f, added to the call's atoms.
const Operator_Atom_Term& Add_Operator_Atom(Operator_Call& call, const Reflection_Setup& r, int a, double q, double f,
                                            std::optional<double> sigma = std::nullopt);

// The atom's position, moved by a domain matrix and shift when given.
Vec3d Atom_Position(const Reflection_Setup& r, int atom);
// Maps the derivatives by the three moved coordinates back to those by the
// atom's own coordinates (M transposed) when a shift moved them.
void Map_Position_Derivatives(const Reflection_Setup& r, std::array<Vec3c, 3>& d);

// --------------------------------------------------------- form factors
// The magnetic form factor of the atom in the pattern: the tabulated value at
// x_tab for a tabulated species, otherwise the <j0> form of its coefficients
// (0 for an atom without magnetic species).
double Magnetic_Form_Factor(const Reflection_Setup& r, int pattern, int atom);

// ----------------------------------------------------- |M_perp|^2
// |F|^2 - |e.F|^2 in the metric of the unit axis vectors, from the real parts
// and, when `imaginary`, the imaginary parts; gR and gI its derivatives by
// Re F and Im F (gI 0 without the imaginary parts).
double Perpendicular_Squared(const Reflection_Setup& r, const Vec3c& F, bool imaginary, Vec3d& gR, Vec3d& gI);

// Whether derivatives are formed for the phase: parameters refined, no
// global search, atom codewords in the phase.
bool Derivatives_Wanted(int phase);
// DERIV(number of the atom's slot) += its multiplier x value.
void Add_Atom_Derivative(int atom, int slot, double value);
// gR . Re d + gI . Im d.
inline double Gradient_Dot(const Vec3d& gR, const Vec3d& gI, const Vec3c& d) {
  return gR[0] * d[0].real() + gR[1] * d[1].real() + gR[2] * d[2].real() + gI[0] * d[0].imag() +
         gI[1] * d[1].imag() + gI[2] * d[2].imag();
}

// Mhv(1..3, reflection) = N F.
void Store_Vector(int reflection, double N, const Vec3c& F);

// Small vector algebra.
inline Vec3d Times(const Mat3d& m, const Vec3d& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}
inline double Dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The contribution of one operator's image to the magnetic vector: amplitude
// p times (A + i B)(R - i st I) for moments R + i I, with st = sigma x tau
// the sign of the pair (k, -k); ic 2 (the centrosymmetric form) keeps p A R.
inline Vec3c Moment_Contribution(double p, double st, int ic, const Mat3d& A, const Mat3d& B, const Vec3d& R,
                                 const Vec3d& I) {
  const Vec3d AR = Times(A, R);
  Vec3c F{};
  if (ic == 2) {
    for (int c = 0; c < 3; ++c) F[c] = p * AR[c];
    return F;
  }
  const Vec3d BI = Times(B, I), BR = Times(B, R), AI = Times(A, I);
  for (int c = 0; c < 3; ++c) F[c] = {p * (AR[c] + st * BI[c]), p * (BR[c] - st * AI[c])};
  return F;
}

// The spherical form (modulus, azimuth phi, polar angle theta, degrees) as a
// Cartesian vector, and its derivatives by phi and theta per degree.
Vec3d Spherical_Vector(double m, double phi, double theta);
Vec3d Spherical_dPhi(double m, double phi, double theta);
Vec3d Spherical_dTheta(double m, double phi, double theta);

}  // namespace tlvr::engine::magnetic_internal
