// Structure factors of the engine: the scattering species of every pattern
// (built once per run from the atoms' Typ and the library's tables, echoed to
// the run listing), the interpolation of tabulated scattering factors, the
// form factors of harmonic (SASH) atoms and of geometric objects, and the
// structure factor of ordinary phases with its derivatives.
//
// Species (tlvr_engine_structure_factors_species.cpp)
//   The run set-up completes the declared species of type 2 and then builds
//   the list of every phase in every pattern it feeds, phases in order:
//       Set_User_Scattering(j, p);
//       Set_Scattering_Tables(p, phase, nat, std::abs(nsc), column, std::abs(jtyp));
//   Atom_Species, Species_Coeff and the other fields live in the engine's
//   state (Additional_Scattering).
//
// Structure factor (tlvr_engine_structure_factors_ordinary.cpp)
//   Every structure-factor routine of the engine takes the same ten
//   arguments: pattern, reflection, phase, operators of the reduced list,
//   atoms of the phase, atoms of the phases before it, centring code (1
//   acentric), the scattering vector h (reals), s^2 = (sin theta/lambda)^2 and
//   the intensity factor out. It writes ASFA/BSFA (unless the phase brings
//   them), FHASEN when phase angles are wanted and adds its derivatives to
//   DERIV.
//       Structure_Factor(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2);
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

inline constexpr int Form_Factor_Slots = 64;
using Form_Factor_Derivatives = std::array<float, Form_Factor_Slots>;  // slot q at [q - 1]

// ---------------------------------------------------------- species
// The sixteen object codes of the Typ column, in code order (index k at
// [k - 1]): 1..8 objects of the nuclear and X-ray structure factor, 9..15
// magnetic and multipolar ones.
inline constexpr std::array<std::string_view, 15> Object_Code = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                                 "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                                 "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
// The code index of a Typ as written (trailing blanks not counting), 0 when
// it is no object code.
int Object_Code_Index(std::string_view typ);

// Gives the atoms of a phase their species in pattern p (Atom_Species), adds
// the new species to the pattern's list and echoes them to the run listing
// (unit 7). jtyp: 1 or 3 neutrons (with the magnetic pass for phase types
// 1, 5, 10, 15), 4 electrons, any other X-rays; column: the dispersion column
// 1..5 of f' and f''. The list restarts with phase 1. An unknown symbol or a
// seventeenth species ends the run through Stop_Warning_Box.
void Set_Scattering_Tables(int pattern, int phase, int nat, int n_user, int column, int jtyp);

// Completes declared species j of pattern p from the internal X-ray table:
// its symbol in lower case, coefficients, f(0) and Z; f' and f'' stay those
// of the control file. An unknown symbol ends the run.
void Set_User_Scattering(int j, int p);

// The tabulated scattering factor of species j of pattern p at x = R* (1000/d):
// the first or last value outside the table, linear inside. A table whose
// abscissas do not increase gives the end value nearest to x.
void Interpolate_Scattering_Table(int p, float x, int j, float& value);

// f = sum of a_k exp(-b_k s^2) + c + f' of species j of pattern p, and for
// electrons (electron true) the Mott-Bethe factor 0.023934 (Z - f) / s^2.
float Species_Form_Factor(int j, int p, float ss, bool electron);

// ------------------------------------------------------ form factors
// The call of every form-factor routine: pattern, phase, the atom's (negative)
// species, its global number, s^2, the rotated scattering vector h' (reals),
// the form factor out, and the derivatives by the atom's slots (cleared, then
// set for the parameters the atom refines) when both arrays are given.
void Harmonic_Form_Factor(int ipat, int iph, int species, int atom, float ss, const std::array<float, 3>& h,
                          float& fr, float& fi, Form_Factor_Derivatives* dff_real, Form_Factor_Derivatives* dff_imag);
void Form_Factor_Objects(int ipat, int iph, int species, int atom, float ss, const std::array<float, 3>& h,
                         float& fr, float& fi, Form_Factor_Derivatives* dff_real, Form_Factor_Derivatives* dff_imag);

// The shape factor of an oriented object (ELLI, CYLI, PARA; other codes 1)
// for the scattering vector of length q at the polar angles theta and phi of
// the object's frame, from its slots 19..31 (slots[0] is slot 19). With want
// not 0, d receives the derivatives by the angles Phi, Th., Chi (d[0..2],
// from the theta and phi derivatives and the derivatives of theta and phi by
// the angles passed in angle_derivatives: d theta / d(Phi, Th., Chi) then
// d phi / d(Phi, Th., Chi)), by slots 19..24 (d[3..8]) and by the weights in
// slots 29..31 (d[9..11]).
void Object_Shape_Factor(std::string_view typ, float q, const std::array<float, 13>& slots, float theta, float phi,
                         const std::array<float, 6>& angle_derivatives, int want, float& fr,
                         std::array<float, 12>& d);
// One parallelepiped of half-edges lx, ly, lz: 8 lx ly lz times the three sinc
// terms of its projections; with want not 0, its derivatives by lx, ly, lz,
// theta and phi.
void Box_Form_Factor(float lx, float ly, float lz, float q, float theta, float phi, int want, float& box,
                     std::array<float, 5>& d);

// ---------------------------------------------------- structure factor
void Structure_Factor(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                      const std::array<float, 3>& hkl, float ss, float& fc2);

// A phase of type 6 or -6: the atoms at their reference positions moved by
// the polarisation vectors of their labels times the mode amplitudes (slot
// 97 + k of the phase in pattern 1), built at the first call after
// Clear_Symmetry_Mode_Positions (the least-squares cycle calls it at the
// start of every cycle); the derivatives of a fixed coordinate go to the
// refined amplitudes that move it.
void Structure_Factor_Jbt6(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                           const std::array<float, 3>& hkl, float ss, float& fc2);
void Clear_Symmetry_Mode_Positions();
// The rigid-body groups and the orientations of oriented objects are
// prepared once per value of the cycle counter: forgetting them makes the
// next structure factor prepare them again from the current parameters (a
// model calculated once more within a cycle, after shifts or put back).
void Forget_Prepared_Geometry();
// The positions and amplitude routes of the atoms of phase iph from the
// current amplitudes (Symmetry_Mode_Positions, its Built flag set).
void Build_Symmetry_Mode_Positions(int iph, int nat, int iat0);

// Modulated phases (types 15 and -15).
// The supercell multiplicities along a, b and c spanned by the first n
// propagation vectors of the phase: per axis the least common multiple of
// the denominators of the components (1 for an integer component and for
// the vectors that carry magnetic order). The run stops, naming the vector,
// when a component is no fraction p/q (p <= 500, q <= 1000) within 0.001 or
// the supercell grows beyond Max_Supercell_Cells.
inline constexpr int Max_Supercell_Cells = 4096;
void Supercell_Dimensions(int phase, int n, std::array<int, 3>& dims);
// The displacement of global atom `atom` in cell (i, j, k) of the supercell
// under operator `op` of the phase: the sum of its modulation terms, each
// rotated by its entry's matrix and taken at 2 pi (k.L + psi + phi), in
// fractions of the cell edges of the first pattern.
void Moment_In_Cell(std::array<float, 3>& vector, int phase, int atom, int op, int i, int j, int k);
// The nuclear structure factor summed over the supercell and the operators
// with every atom displaced in every cell; no symmetry multiplier applied.
void Structure_Factor_Jbt15(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                            const std::array<float, 3>& hkl, float ss, float& fc2);

// ------------------------------------------------- rigid-body phases
// Phases of type 4: free atoms (labels without a digit 1..9) and rigid-body
// groups (a label numbered 1 opens a group, every other number continues
// it) whose atoms are placed from the group's origin, angles (radians) and
// internal coordinates, satellite groups hung on atoms of an earlier group,
// groups given in fractional coordinates, Z-matrix molecules and TLS groups
// (tlvr_engine_structure_factors_rigid*.cpp). The groups are prepared once
// per phase and value of the cycle counter (Rigid_Body_State.Rb_Stamp):
//     Strf_Rigid_Body(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2);
//     Partial_Sf_Rigid_Body(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2);
// The first is the refinement's structure factor (derivatives by the group
// origin, angles, internal coordinates and TLS parameters; the .ort file of
// the first call of the run); the second is that of the searches and the
// single-crystal simulation (no derivatives). Errors in the groups end the
// run through Stop_Warning_Box.
void Strf_Rigid_Body(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                     const std::array<float, 3>& hkl, float ss, float& fc2);
void Partial_Sf_Rigid_Body(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                           const std::array<float, 3>& hkl, float ss, float& fc2);

// The letters of a label before its first digit (2 characters, blank-padded
// or cut) and its number: 0 when no digit 1..9 occurs, 1 when the label tests
// of the control-file reader see a first atom, -1 for any other numbered
// label whose tail is not an integer 2 or more, else that integer.
void Split_Label(std::string_view label, std::string& prefix, int& number);

// The group set-up of phase iph in pattern ipat with its banner, listings,
// centres of mass, TLS tensors, Uij conversion and the opening of the .ort
// file; and the same decisions without output for the searches.
void Setup_Rigid_Body_Option(int ipat, int iph, int nat, int iat0);
void Check_Rigid_Body_Groups(int phase, int natoms, int offset);
// Places the atoms of the Z-matrix groups of a phase from their molecules.
void Rigid_Body_Group_Atoms(int phase);
// The positions of the `natoms` atoms of a rigid-body phase (after
// `offset` atoms) as its groups place them from the current values (angles
// in radians), the state left as it is: an atom outside any group, or of a
// group whose atom lines give the positions (option 3), keeps its line's.
std::vector<std::array<float, 3>> Rigid_Body_Positions(int phase, int natoms, int offset);

// J(6(i-1) + k) = dP_i/dq_k of P = Rz(phi_g) Ry(theta_g) u, u = (r sin ta
// cos(pa + chi_g), r sin ta sin(pa + chi_g), r cos ta), q = (theta_g, phi_g,
// chi_g, r, ta, pa).
void Rigid_Body_Position_Jacobian(float theta_g, float phi_g, float chi_g, float r, float theta_a, float phi_a,
                                  std::array<float, 18>& j);
// J[k][i]: the derivative of coordinate i of atom a of group g (Cartesian,
// relative to the origin) by the group angles theta, phi, chi (k = 0..2) and
// by the atom's internal coordinates in the kind of its Coord_Kind (k = 3..5).
void Group_Atom_Derivatives(int g, int a, std::array<std::array<float, 3>, 6>& j);

// TLS: U (U11 U22 U33 U12 U13 U23) of an atom at Cartesian p relative to the
// TLS origin; its betas 2 pi^2 O U O^T with O = Orth_Cr_cel; the
// coefficients -dq/dp_k of the exponent q = 2 pi^2 g^T U g, g = O^T h', by
// the 21 parameters T11 .. S32 (S22 follows -(S11 + S33) and gets none).
std::array<float, 6> Tls_Tensor_U(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                  const std::array<float, 9>& s, const std::array<float, 3>& p);
std::array<float, 6> Tls_Betas(const std::array<float, 6>& u, const crystal_metrics::Mat3<float>& o);
void Tls_Derivative_Coefficients(const std::array<float, 3>& h, const crystal_metrics::Mat3<float>& o, float x,
                                 float y, float z, std::array<float, 21>& coef);
// The tensor table of a TLS group (unit 7 and the screen).
void List_Tls_Tensors(const std::array<float, 6>& t, const std::array<float, 6>& l, const std::array<float, 9>& s);
// The principal values and axes of 100 T and of L in square degrees on
// `unit`, and on unit2 too in the last cycle (cycle = ncycles).
void List_TL_Eigen(std::string_view label, const std::array<float, 6>& t, const std::array<float, 6>& l, int group,
                   int unit, int unit2, int cycle, int ncycles);
// The mass of an element of the centre-of-mass table; the symbol comes back
// in upper case; error 1 (mass unchanged) for a symbol not in the table.
void Atomic_Mass(std::string& symbol, float& mass, int& error);

// The engine's molecules of its Z-matrix groups (Rb_Molecule_Type of the
// state), apart from the library's molecular-crystal records. The error
// state is Rigid_Body_State.Molecule_Error and its message; each conversion
// clears it on entry.
namespace rb_molecule {
void Rb_Allocate_Molecule(Rb_Molecule_Type& m, int n);
void Rb_Clear_Molecule(Rb_Molecule_Type& m, int n);
void Rb_Zmatrix_to_Cartesian(Rb_Molecule_Type& m);
void Rb_Cartesian_to_Fractional(Rb_Molecule_Type& m, const crystal_metrics::Cell_Type& cell);
void Connectivity(Rb_Molecule_Type& m, float dmin = 0.6f, float dmax = 3.0f);
void Cartesian_to_Zmatrix(Rb_Molecule_Type& m, const crystal_metrics::Cell_Type& cell, float dmin = 0.6f,
                          float dmax = 3.0f);
// The listing of a molecule on `unit` (6: the screen).
void List_Molecule(const Rb_Molecule_Type& m, int unit = 6);
}  // namespace rb_molecule

}  // namespace tlvr::engine
