// Bond valence of ionic structures: the configuration of one structure with
// its species and effective radii, and the pair tables of bond-valence
// parameters chosen from the built-in tables or from the user's lines
// (tlvr_bond_valence_species.cpp); bond-valence sums with the coordination
// and distortion report and the global instability indices (_sums.cpp); the
// Morse parameters of the bond-valence-energy landscape (_energy.cpp); single
// instability figures with repulsion terms (_instability.cpp); the
// bond-valence-energy landscape and the bond-valence-sum map of a mobile ion
// on a grid, with their map files and viewer grids (_maps.cpp).
//
// The sequence of a caller:
//       Bond_Valence_Config_Type cfg;
//       New_Bond_Valence_Config(atoms, cfg);
//       for (int i = 1; i <= atoms.natoms; ++i) at1(cfg.atom, i) = at1(atoms.atom, i);
//       init_err_bond_valence();
//       Collect_Species(cfg, group.Multiplicity, tolerance);
//       if (!err_bond_valence) Set_Species_BV_Params(cfg);
//       if (err_bond_valence) { report err_bond_valence_text; skip the rest }
//       geometry::Distances_Angles_With_Sigmas(dmax, 0.0f, cell, group, atoms);
//       Calc_BVS(cfg, lun, {}, code);
//       Free_Bond_Valence_Config(cfg);
//
// Species are texts of 4 characters: the element symbol in capitals, the sign
// and the one digit of the formal charge, blank-padded ("FE+3", "O-2 ",
// "CL-1"); the same keys as the tables of tlvr_bond_valence_tables. They are
// numbered from 1: cations 1..num_cations in character order, then the anions
// num_cations+1..num_species in character order.
#pragma once

#include <array>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"  // Matrix

namespace tlvr::bond_valence {

// ---- Module state -----------------------------------------------------------

// Error state: a failing routine sets the flag and its message (at most 150
// characters) and returns at once; nothing is printed. Only Calc_BVS clears
// it on entry: callers clear it before the sequence and test it after each
// step.
inline bool err_bond_valence = false;
inline std::string err_bond_valence_text;

// Sets err_bond_valence false and blanks err_bond_valence_text.
void init_err_bond_valence();

// Most species a configuration may hold.
inline constexpr int max_species = 50;
inline constexpr std::size_t species_width = 4;

// Radius (angstrom) a species gets by default when it is the anion of
// column j (1 to 14) of bond_valence_tables::bv_anion_list.
inline constexpr std::array<float, bond_valence_tables::bv_anion_count> bv_anion_radius = {
    1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f, 2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f};

// The one anion of the per-cation bond-valence-energy table.
inline constexpr std::string_view bv_oxide_anion = "O-2 ";

// Pair tables, num_species x num_species, element (cation, anion) numbered
// from 1 and filled symmetrically; each selection replaces them and they hold
// for the species numbering of the configuration they were built for.
// Bond-valence parameters d0 and b (angstrom) of s = exp((d0 - d) / b):
inline math_general::Matrix<float> bv_d0;
inline math_general::Matrix<float> bv_b;
// Source of a pair's parameters, a number of bond_valence_tables::
// bv_references (0 for the user's values); shared by both selections, so the
// later one decides the references a listing shows.
inline math_general::Matrix<int> bv_ref;
// Morse parameters of the bond-valence-energy landscape, whose pair energy at
// distance d is bvel_d0 ((exp(bvel_alpha (bvel_rmin - d)) - 1)^2 - 1): the
// average coordination of the cation, R0 (angstrom), the cut-off distance
// (angstrom), the well depth (eV), the distance of the minimum (angstrom) and
// the steepness (1/angstrom). A pair no source fills holds 0 in all six.
inline math_general::Matrix<float> bvel_nc;
inline math_general::Matrix<float> bvel_r0;
inline math_general::Matrix<float> bvel_rcut;
inline math_general::Matrix<float> bvel_d0;
inline math_general::Matrix<float> bvel_rmin;
inline math_general::Matrix<float> bvel_alpha;

// ---- Configuration ----------------------------------------------------------

// One structure: its atoms (the asymmetric unit) and its species. Besides
// label, chem_symbol, mult, occ, occ_std and charge of every atom the module
// writes aux_index[0] (species number), aux_values[0] (the occupancy every
// calculation uses), aux_values[1] (its standard deviation) and aux_values[2]
// (effective coordination, the instability figures), and reads aux_values[4]
// (an exclusion mark of GII_With_Repulsion).
struct Bond_Valence_Config_Type {
  int natoms = 0;             // atoms of the asymmetric unit ("Num_Atoms")
  int num_species = 0;        // num_cations + num_anions
  int num_anions = 0;
  int num_cations = 0;
  float tolerance = 20.0f;    // percent on the sum of two radii within which two ions bond
  float n_atoms_ucell = 0.0f; // sum of mult x occupancy: atoms in the cell ("N_Atoms_UCell")
  std::vector<std::string> species;  // numbered from 1, cations first
  std::vector<float> radius;         // effective radius (angstrom) of each species
  std::vector<atom_lists::Structure_Atom_Type> atom;  // numbered from 1
};

// Sets natoms to the list's count, the species counts to 0, tolerance to 20
// and n_atoms_ucell to 0, and clears atom records 1..natoms (the array is
// made when empty and grown when shorter). Copies no atom: the caller then
// copies its records into atom.
void New_Bond_Valence_Config(const atom_lists::Structure_Atom_List_Type& atom_list,
                             Bond_Valence_Config_Type& config);

// Releases the atoms and sets natoms and the species counts to 0; species,
// radius, tolerance and n_atoms_ucell stay.
void Free_Bond_Valence_Config(Bond_Valence_Config_Type& config);

// Collects the species of the atoms, their radii and every atom's species
// number and occupancy; does nothing when natoms is 0.
// - tolerance, when given, replaces the configuration's.
// - Occupancies: without general_multiplicity (M, of the space group) an atom
//   takes occ and occ_std as they stand. With it, occupancies are those of a
//   control file, site occupancy x mult / M, and are scaled back by M / mult.
//   n_atoms_ucell is the sum of mult x occupancy.
// - Species: charge rounded to the nearest integer, halves away from zero;
//   positive makes a cation, negative an anion.
// - Radii of cations: by default the element table's ionic radius at the
//   charge; with other_radii and soft_radii that of the ion-properties table
//   (1.0 where it has none); with other_radii alone the covalent radius. A
//   radius below 0.01 becomes 0.8. Anions of bv_anion_list: bv_anion_radius
//   by default, the ion-properties radius with both flags, the covalent radius
//   with other_radii alone; other anions are given radii as cations are.
// - soft_radii builds the ion-properties table when it is absent; it stays
//   until Set_Species_BVEL_Params in the soft mode releases it.
// Fails (error state, species and counts as before; occupancies and
// n_atoms_ucell set) for an atom whose charge rounds to 0 (" The Atom " +
// label in 20 columns + "has not charge") or to 10 or more in magnitude, for
// multiplicity 0 with M given, and when there are more than 50 species.
// The species symbol of an element and a charge already rounded, as the
// species table names its species and the maps their test ion: "FE" and 3
// give "FE+3", "O" and -2 give "O-2 ".
std::string species_symbol(std::string_view element, int charge);

void Collect_Species(Bond_Valence_Config_Type& config, std::optional<int> general_multiplicity = std::nullopt,
                     std::optional<float> tolerance = std::nullopt, bool other_radii = false,
                     bool soft_radii = false);

// Radius of the ion of the ion-properties table whose key is the symbol; 0
// when none is, and 1.0 for a radius below 0.01 (so also when the table is
// absent or holds no such ion). The caller builds the table.
void soft_radius_of(std::string_view symbol, float& radius);

// ---- Bond-valence parameters ------------------------------------------------
// User lines name a pair and give its values, in words split at blanks (a
// double-quoted word stays whole); cation and anion in either order, by
// their first 4 characters in any case:
//       Fe+3 O-2 1.759 0.37         (bond valence: d0, and b when given)
//       Fe+3 O-2 5.733 1.7084 5.0 1.66681 1.86647 2.380952
//                                   (energy: Nc, R0, cut-off, D0, Rmin, alpha)
// Lines without words are skipped. The lines before a failing one stay
// applied.

// Builds bv_d0 (0 to start), bv_b (0.37) and bv_ref (0) for the species of
// the configuration from the bond-valence table, or first from the soft
// bond-valence table with soft. A cation in neither takes its pairs from the
// lines, which must name every pair of it. An empty table entry is a found
// pair with d0 0, b 0.37 and reference 0. Fails (tables partly filled, the
// built-in tables left built) with " The number of different species is
// zero, tables cannot be set", " Cation not found on the internal list: " +
// symbol, " Anion not found on the internal list: " + symbol, or a message of
// Set_User_BV_Params.
void Set_Species_BV_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines = {},
                           bool soft = false);

// Writes the pairs the lines name into bv_d0, bv_b and bv_ref (0); a line of
// three words keeps the pair's b. Fails with "Cation-Anion D0,b parameters
// must be provided" for a line of 1 or 2 words or (followed by the line) a
// value that does not read as a number or a quote left open, "The given Cation or Anion cannot be
// found in the atom list", "One of the given cations is not found in the
// atom list" for two anions.
void Set_User_BV_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines);

// ---- Bond-valence sums ------------------------------------------------------

// s = exp((d0 - d) / b) and its standard deviation s sigma_d / b.
void Bond_Valence_With_Sigma(float d0, float b, float d, float sigma_d, float& s, float& sigma_s);

// The bond-valence report of the configuration on unit lun (nothing when lun
// < 1): the pair parameters with their references and radii; for every atom
// its bonds, coordination, mean distance and distortion, sum with standard
// deviation, the deviations from the valence-sum and equal-valence rules;
// four global instability indices. Two ions bond when their charges differ
// in sign and their distance is at most (r_i + r_k)(1 + t), t = tolerance /
// 100 (0.2 when tolerance is at most 0.1). Lines, when given, override the
// tables for the pairs they name (Set_User_BV_Params). The summary, one line
// per coordinated atom and the indices, replaces the file filecode +
// "_sum.bvs" ("summary.bvs" in the working directory without a code).
// Needs Collect_Species and Set_Species_BV_Params for this configuration and
// geometry::Neighbour_Table holding its atoms' neighbours in the same order;
// the standard deviations come from the table, so it is filled by
// geometry::Distances_Angles_With_Sigmas (the plain listing leaves them 0).
// Clears the error state; sets it when the configuration, the pair tables
// and the neighbour table do not fit together (nothing written), when a user
// line fails, and when the summary cannot be opened (the listing is
// written).
void Calc_BVS(const Bond_Valence_Config_Type& config, int lun, std::span<const std::string> lines = {},
              std::string_view filecode = {});

// ---- Bond-valence-energy parameters -----------------------------------------

// Builds the six bvel_* tables and bv_ref, all 0 to start. Without soft: from
// the per-cation table, for oxide anions only. With soft: from the soft
// bond-valence table and the ion-properties table, alpha = 1 / b, Rmin =
// (0.9185 + 0.2285 |softness_c - softness_a|) r0 - b ln(V_c / N) (N the
// average coordination, 6 where the table gives none), D0 = 14.4 |V_c V_a|
// b^2 / (2 Rmin sqrt(n_c n_a)) for a cation of class 0 or 1 and 14.4
// sqrt(|V_c V_a|) b^2 / (Rmin sqrt(n_c n_a)) for higher classes (V
// oxidation states, n principal quantum numbers); a pair whose entry is empty
// keeps 0, and the ion-properties table is released at the end. A cation in
// no table takes its pairs from the lines (pairs they do not name keep 0).
// Fails (tables partly filled, the built-in tables left built) with " The
// number of different species is zero, tables cannot be set", " Cation not
// found on the internal list: " + symbol, " Anion not found on the internal
// list: " + symbol, or a message of Set_User_BVEL_Params.
void Set_Species_BVEL_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines = {},
                             bool soft = false);

// Writes the pairs the lines name (words 3 to 8: Nc, R0, cut-off, D0, Rmin,
// alpha; a ninth word is ignored) into the bvel_* tables, with bv_ref 0.
// Fails with "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be
// provided" for a line of 1 to 7 words or (followed by the line) a value that
// does not read as a number or a quote left open, and with the species messages of
// Set_User_BV_Params.
void Set_User_BVEL_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines);

// ---- Instability figures ----------------------------------------------------
// Over the atoms of the configuration with the neighbour table as Calc_BVS
// reads them: each atom's effective coordination N_eff (sum of the
// occupancies of its bonded neighbours) goes to aux_values[2], and with r1 =
// BVS - |q| and w = mult x occupancy, Ga = sum |r1| w and Gc = sum r1^2 w. A
// neighbour of the same charge sign adds a repulsion term at any distance; a
// pair listed under both its atoms adds it twice. When n_atoms_ucell is 0,
// gii is 0 with the error state set. The error state is also set when the
// configuration and the tables do not fit together (results 0).

// gii = 100 Ga / n_atoms_ucell, or 100 sqrt(Gc / n_atoms_ucell) with
// use_squares; atoms whose aux_values[4] exceeds 0.01 are left out. Terms
// (0.8 (r_i + r_k) / d)^18.
void GII_With_Repulsion(Bond_Valence_Config_Type& config, float& gii, float* repulsion = nullptr,
                        bool use_squares = false);

// gii = 100 Ga / n_atoms_ucell over every atom. Terms q_i q_k / d +
// ((r_i + r_k) / d)^18 (charges in electrons, d in angstrom).
void GII_With_Coulomb(Bond_Valence_Config_Type& config, float& gii, float& repulsion);

// ---- Bond-valence maps ------------------------------------------------------
// The cell sampled on a grid of ndimx x ndimy x ndimz points, point (i, j, k)
// at ((i-1)/ndimx, (j-1)/ndimy, (k-1)/ndimz), for a mobile ion: the point
// atom, a species of the configuration named in any case ("li+1"). Its own
// sites are taken out and the other atoms expanded to the conventional cell
// (atom_lists::Fill_Cell_From_List); every image of them within drmax
// (angstrom, inclusive; images nearer than 1e-4 count at 1e-4) adds to a
// point. The map goes to the viewer grid filecode + "_bvel.pgrid" or
// "_bvs.pgrid" (viewer_export::export_grid_stream), and to the text map file
// filecode + ".map", which both maps name alike: the later call replaces it.
// Needs Collect_Species and the pair tables of this configuration
// (Set_Species_BVEL_Params for the energy, Set_Species_BV_Params for the
// sum). Nothing happens when natoms or a division count is below 1. Fails,
// with nothing written and the outputs untouched, for a point atom of no
// species ("The point atom " + point_atom + " is not in the Species Table"),
// a cell atom without species ("The atom " + label + " is not in the
// Species Table"), pair tables of another configuration, more grid points
// than 2^31 - 1, a cut-off of more than 50 cells, and a map file or grid
// that cannot be written (the message names the file). The error state is
// never cleared.

// The energy landscape, eV: per point the Morse energy D0 f ((exp(alpha
// (Rmin - d)) - 1)^2 - 1) towards every counter-ion (f its occupancy), plus
// 14.39964485 times the screened Coulomb sum over like ions f q_p q /
// sqrt(n_p n) (erfc(d / rho) / d - erfc(drmax / rho) / drmax), rho = 0.74
// (R_p + R), n the principal quantum numbers of the ion-properties table
// (built when absent; every species of the point atom's sign needs one: "The
// species " + symbol + " is not in the ion table"). With delta, volume, emin
// and npix: emin the lowest energy, npix the points at most delta above it,
// volume npix times the volume of a grid cell. The map file only with
// density_block: the values ten per line when true, one line per point with
// its coordinates when false.
void BVEL_Map_Grid(const Bond_Valence_Config_Type& config,
                   const crystallographic_symmetry::Group_Symmetry_Type& space_group,
                   const crystal_metrics::Cell_Type& cell, std::string_view filecode, int ndimx, int ndimy, int ndimz,
                   std::string_view point_atom, float drmax, std::optional<float> delta = std::nullopt,
                   float* volume = nullptr, float* emin = nullptr, int* npix = nullptr,
                   std::optional<bool> density_block = std::nullopt);

// The bond-valence sum of the point atom over the counter-ions, f exp((d0 -
// d) / b). With delta a point keeps its sum only when it is within delta of
// the ideal valence (the number of the species symbol) and the repulsion
// sum over like ions ((0.99 (R_p + R) / d)^18) is at most 0.01, and volume
// (when given) is the volume of those points. Without delta every point
// keeps its sum, and the map file lists the favourable positions: points
// within 0.15 of the ideal valence, one per 0.8 angstrom (the closer to the
// ideal valence kept), at most ndimx of them, by increasing deviation.
void BVS_Map_Grid(const Bond_Valence_Config_Type& config,
                  const crystallographic_symmetry::Group_Symmetry_Type& space_group,
                  const crystal_metrics::Cell_Type& cell, std::string_view filecode, int ndimx, int ndimy, int ndimz,
                  std::string_view point_atom, float drmax, std::optional<float> delta = std::nullopt,
                  float* volume = nullptr);

}  // namespace tlvr::bond_valence
