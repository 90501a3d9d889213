// The library's built-in tables for the bond-valence calculations: per-ion
// properties, Morse parameters of each cation against oxide, bond-valence
// parameters and soft bond-valence parameters of cations against fourteen
// anions. Each table is filled on demand from constants and released by its
// free routine; the readers index the rows in place.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::bond_valence_tables {

// ---- Module state -----------------------------------------------------------
// Four tables, each an array of rows numbered from 1 (at1 / zero_based give
// row n); an empty vector is an absent table. A fill allocates an absent table
// and writes every row; on a present table it keeps the storage and restores
// every row to its built-in values. A free releases a present table and does
// nothing to an absent one. Fill and free may come in any order. The module
// keeps no error state: the fills read no input, and storage that cannot be
// had ends the program with the out-of-memory failure of the run time.
//
// Keys are fixed-width texts, held blank-padded to their width: the element
// symbol in capitals, the sign and one digit of the oxidation state ("H+1 ",
// "FE+3", "O-2 "; a charge of zero is written "-0"). Readers scan from row 1
// and take the first row whose key equals theirs, case and blanks counting.

// One ion: atomic number (-1 for the pseudo-ions NH+1 and DU-1), key,
// oxidation state, one oxidation state of the element as a whole, atomic mass
// (amu), principal quantum number, group of the short periodic table (1 to 8,
// 0 for lanthanum to ytterbium, thorium and uranium), class (0 hydrogen and
// the pseudo-ions, 1 main group, 2 transition metal, 3 lanthanum to
// ytterbium, thorium and uranium), radius (angstrom; one value for the
// cations of an element, a larger one for its anions) and softness. Atomic
// number, element oxidation state, principal quantum number, group and class
// are the same in every row of one element.
inline constexpr std::size_t ion_symbol_width = 4;
inline constexpr int ion_table_rows = 183;

struct Ion_Row_Type {
  int atomic_number = 0;
  std::string symbol;
  int oxidation_state = 0;
  int element_oxidation_state = 0;
  float atomic_mass = 0.0f;
  int principal_quantum_number = 0;
  int periodic_group = 0;
  int element_class = 0;
  float radius = 0.0f;
  float softness = 0.0f;

  friend bool operator==(const Ion_Row_Type&, const Ion_Row_Type&) = default;
};

// Rows 1-181 the ions of 82 elements by atomic number (H+1, HX+1, D+1 first;
// OX-2 beside O-2), then NH+1 (ammonium) and DU-1 (dummy anion).
inline std::vector<Ion_Row_Type> ion_table;

// One cation against oxide: key of 5 characters (NH4+1 fills them all),
// average coordination, bond-valence r0 (angstrom), cut-off distance
// (angstrom), Morse well depth d0 (eV), distance of lowest energy rmin
// (angstrom), steepness alpha (1/angstrom), reference number (33 throughout).
// The pair energy at distance d is d0 ((exp(alpha (rmin - d)) - 1)^2 - 1).
inline constexpr std::size_t bvel_cation_symbol_width = 5;
inline constexpr int bvel_cation_table_rows = 132;

struct Bvel_Cation_Table_Type {
  std::string symbol;
  float av_coord = 0.0f;
  float r0 = 0.0f;
  float r_cutoff = 0.0f;
  float d0 = 0.0f;
  float rmin = 0.0f;
  float alpha = 0.0f;
  int reference = 0;

  friend bool operator==(const Bvel_Cation_Table_Type&, const Bvel_Cation_Table_Type&) = default;
};

inline std::vector<Bvel_Cation_Table_Type> bvel_cation_table;

// The two cation-by-anion tables: a 4-character cation key and, in column j
// (1 to 14, at1 gives column j), the parameters of the cation against anion j
// of bv_anion_list. Every parameter set names its source by a number of
// bv_references.
inline constexpr int bv_anion_count = 14;
inline constexpr std::array<std::string_view, bv_anion_count> bv_anion_list = {
    "O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ", "S-2 ", "SE-2", "TE-2", "N-3 ", "P-3 ", "AS-3", "H-1 ", "O-1 ", "SE-1"};

// Citations of the parameter sources by reference number 0 to 35 (the
// position in the list); 0 is "Unknown" for entries without a named source.
// Each text has at most bv_reference_width characters and no trailing blank.
inline constexpr std::size_t bv_reference_width = 80;
inline constexpr int bv_reference_count = 36;
extern const std::array<std::string_view, bv_reference_count> bv_references;

// Bond-valence parameters r0 and b (angstrom) of s = exp((r0 - d) / b) and the
// reference number; an empty entry holds r0 0.0, b 0.37 and reference 0.
// Rows 1-247 sorted by key in character code, except row 43, which repeats
// the key CF+3 of row 38 with its chloride entry alone and is never found;
// keys with the state 9 stand for a cation of unstated oxidation state.
struct Bv_Table_Type {
  std::string Symb;
  std::array<float, bv_anion_count> r0{};
  std::array<float, bv_anion_count> b{};
  std::array<int, bv_anion_count> refnum{};

  friend bool operator==(const Bv_Table_Type&, const Bv_Table_Type&) = default;
};

inline constexpr int bv_table_rows = 247;
inline std::vector<Bv_Table_Type> bv_table;

// Soft bond-valence parameters r0 and b (angstrom; the Morse steepness is
// 1/b), average coordination (0.0 where none is given), cut-off distance
// (angstrom) and reference number; an empty entry holds zero in all five.
// Rows 1-168 in strictly ascending key order; the columns P-3 to SE-1 are
// empty throughout.
struct Bvel_Anion_Table_Type {
  std::string Symb;
  std::array<float, bv_anion_count> r0{};
  std::array<float, bv_anion_count> b{};
  std::array<float, bv_anion_count> avcoor{};
  std::array<float, bv_anion_count> rcutoff{};
  std::array<int, bv_anion_count> refnum{};

  friend bool operator==(const Bvel_Anion_Table_Type&, const Bvel_Anion_Table_Type&) = default;
};

inline constexpr int bvel_anion_table_rows = 168;
inline std::vector<Bvel_Anion_Table_Type> bvel_anion_table;

// ---- Ion table --------------------------------------------------------------

void fill_ion_table();
void free_ion_table();

// Row (1 to 183) of the first ion whose key equals the text in all four
// characters ("FE+3" finds 51; "Fe+3", "AR+0" and "H+1" without its blank
// find nothing); 0 when none does or the table is absent.
int ion_row_of(std::string_view symbol);

// ---- Per-cation table against oxide -----------------------------------------

void fill_bvel_cation_table();
void free_bvel_cation_table();

// Row (1 to 132) of the first cation whose key equals the species after the
// shorter of the two is blank-padded ("FE+3" finds the key "FE+3 ", row 40;
// "fe+3" and "O-2 " find nothing); 0 when none does or the table is absent.
// The species "NH+1", the name of ammonium everywhere else, finds NH4+1.
int bvel_cation_row_of(std::string_view species);

// ---- Cation-by-anion tables -------------------------------------------------

// Column (1 to 14) of the anion whose key equals the text in all four
// characters; 0 when none does.
int bv_anion_column_of(std::string_view anion);

void fill_bv_table();
void free_bv_table();
void fill_bvel_anion_table();
void free_bvel_anion_table();

// Row of the first cation whose key equals the text in all four characters
// ("FE+3" finds bv_table row 72, "FE+9" row 75; "fe+3" and "H+1" without its
// blank find nothing; no other charge or "+9" row stands in); 0 when none
// does or the table is absent.
int bv_row_of(std::string_view cation);
int bvel_anion_row_of(std::string_view cation);

// ---- Constant data the tables are built from (generated units) -------------

struct Ion_Row_Data {
  int atomic_number;
  std::string_view symbol;
  int oxidation_state, element_oxidation_state;
  float atomic_mass;
  int principal_quantum_number, periodic_group, element_class;
  float radius, softness;
};
extern const std::array<Ion_Row_Data, ion_table_rows> ion_rows;

struct Bvel_Cation_Row_Data {
  std::string_view symbol;
  float av_coord, r0, r_cutoff, d0, rmin, alpha;
  int reference;
};
extern const std::array<Bvel_Cation_Row_Data, bvel_cation_table_rows> bvel_cation_rows;

struct Bv_Row_Data {
  std::string_view Symb;
  std::array<float, bv_anion_count> r0, b;
  std::array<int, bv_anion_count> refnum;
};
extern const std::array<Bv_Row_Data, bv_table_rows> bv_rows;

struct Bvel_Anion_Row_Data {
  std::string_view Symb;
  std::array<float, bv_anion_count> r0, b, avcoor, rcutoff;
  std::array<int, bv_anion_count> refnum;
};
extern const std::array<Bvel_Anion_Row_Data, bvel_anion_table_rows> bvel_anion_rows;

}  // namespace tlvr::bond_valence_tables
