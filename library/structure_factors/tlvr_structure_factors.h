// Structure factors for the programs beside the engine: the scattering-factor
// tables of a structure's species for X-rays (with f' and f'' of the nearest
// anode line), electrons and neutrons, with their printed reports
// (tlvr_structure_factors_tables.cpp); |F|^2 of any reflection with the
// complex F and the derivatives with respect to the refinable atom parameters
// (_single.cpp); |F|, phase, A and B of a whole reflection list from prepared
// tables, refreshed atom by atom, and the listing of a list (_list.cpp).
//
// Two ways of working:
//       init_single_sf_tables(atoms, "XRA", 1.5406f);       // once per structure
//       single_structure_factor("S", "X", h, s2, atoms, group, q);
// or
//       init_list_sf_tables(reflections, atoms, group, "NUC");
//       list_structure_factors(atoms, group, reflections, "NUC");
//       print_structure_factors(6, reflections, "NUC");
// Callers test err_sfac after each call.
//
// Radiation codes: "XRA" (X-rays, the default wherever the code is optional),
// "ELE" (electrons), "NUC" (neutrons). Every routine compares the first three
// characters in upper case (the single-reflection routines only the first
// letter, "X", "E" or "N"); any other code is refused with err_sfac and leaves
// results untouched (Q = 0).
//
// Operator sums: the reduced operators of the group, and in a group whose
// inversion lies off the origin (centrosymmetry code 0) also their inverted
// copies (SymOp(Num_Reduced + 1 .. 2 Num_Reduced)). The multiplicity factor
// stands for the operators left out: 2 for an inversion at the origin (code 2),
// times the number of lattice centring translations.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"  // Matrix
#include "tlvr_reflections_utilities.h"

namespace tlvr::structure_factors {

using atom_lists::Structure_Atom_List_Type;
using crystallographic_symmetry::Group_Symmetry_Type;
using math_3d::Vec3;
using math_general::Matrix;
using reflections_utilities::Hkl_List_Type;

// ---- Module state -----------------------------------------------------------
// Error state: each set-up routine and each calculation clears it on entry; a
// failure sets it, stores the message (at most 150 characters) and returns.
inline bool err_sfac = false;
inline std::string err_sfac_mess;

// True once a set-up of either kind has ended without error.
inline bool sf_tables_ready = false;

// Radiation of the last single-reflection set-up, upper case ("XRA" by default).
inline std::string sf_mode = "XRA";

// Per-atom tables (numbered as the atoms): X-rays f' and f'' of the atom's
// element; neutrons the Fermi length (10^-12 cm) in AFP. In the list tables
// AFPP, and for neutrons AFP, carry the multiplicity factor.
inline std::vector<float> AFP;
inline std::vector<float> AFPP;

// Species of the single-reflection calculation: the four-Gaussian coefficients
// and the atomic number of each species, and the species (from 1) of each atom.
inline int species_count = 0;
inline std::vector<int> species_of_atom;
inline std::vector<std::array<float, 4>> sf_coef_a;
inline std::vector<std::array<float, 4>> sf_coef_b;
inline std::vector<float> sf_coef_c;
inline std::vector<float> sf_atomic_number;

// Tables of the list calculation, numbered (reflection, atom) or (reflection,
// operator) from 1 so that the atoms or operators of one reflection lie side
// by side:
//   AF0(r, i)  atomic factor of atom i at reflection r (X-rays f0 + f',
//              electrons the electron factor) times the multiplicity factor
//   HR(r, p)   h_r R_p;  HTR(r, p)  h_r . t_p
//   TH(r, i)   occupancy x exp(-B s_r^2)
//   Aj(r, i)   sum over p of T cos(phi);  Bj(r, i)  sum of T sin(phi) (zero
//              for an inversion at the origin)
// with phi = 2 pi (HR . x_i + HTR) and T the anisotropic factor.
inline Matrix<float> AF0;
inline Matrix<Vec3<int>> HR;
inline Matrix<float> HTR;
inline Matrix<float> TH;
inline Matrix<float> Aj;
inline Matrix<float> Bj;

// What the scattering tables are made from, compared by value: the
// radiation ("XRA", "ELE" or "NUC") with the chemical symbol of each atom and,
// but for neutrons, its scattering symbol; the operators summed with the centrosymmetry code and
// the number of centring translations, which make the multiplicity factor;
// the indices and s of each reflection.
struct Species_Key {
  std::string radiation;
  std::vector<std::string> scatterers;
  std::vector<std::string> elements;
  friend bool operator==(const Species_Key&, const Species_Key&) = default;
};
struct Operators_Key {
  std::vector<crystallographic_symmetry::Seitz_Operator_Type> operators;
  int centro_code = 0;
  int lattice_translations = 0;
  friend bool operator==(const Operators_Key&, const Operators_Key&) = default;
};
struct Reflections_Key {
  std::vector<Vec3<int>> hkl;
  std::vector<float> s;
  friend bool operator==(const Reflections_Key&, const Reflections_Key&) = default;
};

// What the list tables were made from, with the wavelength of the X-ray f'
// and f'' (none for the other radiations). Set only by init_list_sf_tables;
// a calculation on other inputs builds the tables again or is refused.
struct List_Tables_Key {
  bool ready = false;
  Species_Key species;
  Operators_Key group;
  Reflections_Key reflections;
  std::optional<float> wavelength;
  friend bool operator==(const List_Tables_Key&, const List_Tables_Key&) = default;
};
inline List_Tables_Key list_tables_key;

// ---- Scattering-factor tables -----------------------------------------------
// "unit" is an open formatted output unit (tlvr_fortran_io); without one
// nothing is printed.

// a1 exp(-b1 s^2) + ... + a4 exp(-b4 s^2) + c, s = sin(theta)/lambda.
float four_gaussian_value(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);

// Species tables and AFP/AFPP for the single-reflection calculation, species
// matched on the lower-cased 4-character scattering symbol. X-rays with a
// wavelength take f' and f'' of the nearest K-alpha1 line (Cr, Fe, Cu, Mo,
// Ag); electron mode takes no anomalous terms. Fails with "The Species " +
// symbol + " was not found", leaving the species tables as they were.
void set_single_factor_table(const Structure_Atom_List_Type& atoms, std::optional<float> wavelength = std::nullopt,
                             bool electron = false, std::optional<int> unit = std::nullopt);
// AFP, AFPP and AF0 (f0 + f') of the list calculation for X-rays.
void set_xray_factor_table(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                           std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);
// AF0 = 0.023934 (Z - f0) / s^2 for electrons; at s = 0 its finite part
// 0.023934 (a1 b1 + ... + a4 b4).
void set_electron_factor_table(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                               std::optional<int> unit = std::nullopt);
// AFP = the Fermi length of each atom's element; a length below 1e-4 fails
// with "The Fermi Length of Species " + symbol + " was not found".
void set_fermi_length_table(const Structure_Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);

// ---- Single reflection --------------------------------------------------------

// AFP/AFPP and the species tables of the radiation (case does not matter;
// the wavelength serves X-rays only).
void init_single_sf_tables(const Structure_Atom_List_Type& atoms, std::optional<std::string_view> radiation = std::nullopt,
                           std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);

// Q = |F(h)|^2 (mode "S") or, mode "P" (either case), the Friedel average
// (|F(h)|^2 + |F(-h)|^2) / 2, for s2 = (sin(theta)/lambda)^2. Radiation by its
// first letter. Derivatives (when the span is not empty) are added at the
// refinement code of each refined parameter (x, y, z, occupancy, B, the six
// betas; code c goes to derivatives[c - 1], codes outside the span are
// skipped), with the sign of the parameter's multiplier. complex_f gets F.
// Tables made for other species or another radiation give Q = 0 and err_sfac.
void single_structure_factor(std::string_view mode, std::string_view radiation, const Vec3<int>& h, float s2,
                             const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group, float& result,
                             std::span<float> derivatives = {}, std::complex<float>* complex_f = nullptr);

// ---- Reflection lists ---------------------------------------------------------
// Records read: Hkl and Stl; written: F_Calc, Phase (degrees, 0 to 360),
// A_Part and B_Part.

// Allocates the eight tables for the list, atoms and group (zeroed) and fills
// them through set_species_tables; on success records list_tables_key.
void init_list_sf_tables(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                         const Group_Symmetry_Type& group, std::optional<std::string_view> radiation = std::nullopt,
                         std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);
// HR, HTR and the radiation's factor tables with the multiplicity factor.
void set_species_tables(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                        const Group_Symmetry_Type& group, std::optional<std::string_view> radiation = std::nullopt,
                        std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);
// init_list_sf_tables followed by tabulate_th.
void prepare_list_tables(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                         const Group_Symmetry_Type& group, std::optional<std::string_view> radiation = std::nullopt,
                         std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);

// The whole calculation; builds the tables first when they are missing or
// were made from other inputs: another radiation, another species of an
// atom, other operators or centring, another reflection's indices or s, or
// another wavelength when one is given (without one the tables of
// init_list_sf_tables serve with the wavelength they were made for, and a
// build takes none).
void list_structure_factors(const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group,
                            Hkl_List_Type& reflections, std::optional<std::string_view> radiation = std::nullopt,
                            std::optional<float> wavelength = std::nullopt);

// The parts of the calculation, each over the whole list; each refuses
// (err_sfac) tables of another shape.
void tabulate_hr_ht(const Hkl_List_Type& reflections, const Group_Symmetry_Type& group);
void tabulate_th(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms);
void tabulate_ab(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                 const Group_Symmetry_Type& group);
// The final sums into the records: from AF0 and AFPP, or from AFP.
void ab_sums(Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms, int centro_code);
void ab_sums_neutron(Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms, int centro_code);

// Refreshes the tables of the first `count` atoms numbered (from 1) in
// atom_numbers, then the final sums. Part "CO" (the default): positions and
// anisotropic factors; "TH": occupancy and isotropic B. Refuses tables made
// from other inputs (as list_structure_factors compares them, wavelength
// aside), and atom numbers outside the list.
void update_structure_factors(Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                              const Group_Symmetry_Type& group, std::span<const int> atom_numbers, int count,
                              std::optional<std::string_view> part = std::nullopt,
                              std::optional<std::string_view> radiation = std::nullopt);

// Q of single_structure_factor for reflection n (from 1) of the prepared list,
// from AF0/AFP, AFPP, TH, HR and HTR (which carry the multiplicity factor); s2
// serves the B and occupancy derivatives. Refuses tables made for another
// structure or radiation, and n outside the list.
void list_reflection_structure_factor(std::string_view mode, std::string_view radiation, int n, float s2,
                                      const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group,
                                      float& result, std::span<float> derivatives = {},
                                      std::complex<float>* complex_f = nullptr);

// The titled table of the list's structure factors on an open unit; the
// d-spacing of s = 0 is written as asterisks.
void print_structure_factors(int unit, const Hkl_List_Type& reflections,
                             std::optional<std::string_view> radiation = std::nullopt);

}  // namespace tlvr::structure_factors
