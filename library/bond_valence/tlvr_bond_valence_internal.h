// Machinery the bond-valence units share: the error texts they raise, the
// species of a user line, the checks that a configuration, its pair tables
// and the neighbour table fit together, and the walk over one atom's
// neighbours that the sums and the instability figures both make.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_bond_valence.h"
#include "tlvr_error_state.h"

namespace tlvr::bond_valence::detail {

inline constexpr std::string_view msg_no_species = " The number of different species is zero, tables cannot be set";
inline constexpr std::string_view msg_cation_not_found = " Cation not found on the internal list: ";
inline constexpr std::string_view msg_anion_not_found = " Anion not found on the internal list: ";
inline constexpr std::string_view msg_species_not_in_list = "The given Cation or Anion cannot be found in the atom list";
inline constexpr std::string_view msg_two_anions = "One of the given cations is not found in the atom list";
inline constexpr std::string_view msg_tables_not_set =
    " The pair tables are not set for the species of this configuration";
inline constexpr std::string_view msg_fewer_atoms = " The configuration holds fewer atoms than Num_Atoms";

inline void fail(std::string_view text) { raise_error(err_bond_valence, err_bond_valence_text, text); }

// The pair a user line names, as species numbers lo <= hi.
struct Named_Pair {
  int lo = 0;
  int hi = 0;
};

// A kind of user line: the most words read and their width, the fewest
// words a line needs, the most values read from word 3 on, and the message
// of a line of too few words (followed by the line for a value that does not
// read as a number).
struct User_Line_Layout {
  std::size_t most_words = 0;
  std::size_t word_width = 0;
  int least_words = 0;
  std::size_t most_values = 0;
  std::string_view message;
};

// Calls apply(pair, values) for every line with words, in order, values
// being its numbers from word 3 on; lines without words are skipped. False
// at the first line that fails (error state set): too few words, a word that
// names no species, two anions, a value that is no number or a quote left
// open (the message followed by the line for the last two).
bool apply_user_lines(const Bond_Valence_Config_Type& config, std::span<const std::string> lines,
                      const User_Line_Layout& layout,
                      const std::function<void(const Named_Pair&, std::span<const float>)>& apply);

// A square pair table sized for n species, every entry `value`.
template <class T>
math_general::Matrix<T> pair_table(int n, T value) {
  return math_general::Matrix<T>(n, n, value);
}

template <class T>
bool sized_for(const math_general::Matrix<T>& table, int n) {
  return table.rows == n && table.cols == n;
}

// Sets a pair table at (lo, hi) and (hi, lo).
template <class T>
void set_pair(math_general::Matrix<T>& table, int i, int k, T value) {
  table(i, k) = value;
  table(k, i) = value;
}

// The configuration has species to select parameters for: else the error
// state is set (" The number of different species is zero ..." for none).
bool species_counted(const Bond_Valence_Config_Type& config);
// The species counts and arrays agree with each other and the atom array
// holds natoms records; else the error state is set.
bool species_arrays_fit(const Bond_Valence_Config_Type& config);
// The pair tables of each selection are sized for n species.
bool bv_tables_fit(int n);
bool bvel_tables_fit(int n);
// The citation of a reference number of bond_valence_tables::bv_references
// ("Unknown" for a number outside the list).
std::string_view reference_text(int number);
// The listing lines of the cation i and the anion l: their bond-valence
// parameters with the reference, and their effective radii.
std::string bv_pair_record(const Bond_Valence_Config_Type& config, int i, int l);
std::string pair_radii_record(const Bond_Valence_Config_Type& config, int i, int l);
// The bond-valence tables exist for the configuration's species, the species
// and radius arrays match their counts and every atom carries a species
// number; else the error state is set.
bool species_tables_fit(const Bond_Valence_Config_Type& config);
// The same, and geometry::Neighbour_Table holds the configuration's atoms
// with neighbours among them.
bool neighbours_fit(const Bond_Valence_Config_Type& config);

// 1 + t with t = tolerance / 100, or 1.2 when t is at most 0.001.
double bonding_factor(float tolerance);

// One bond of an atom: neighbour number, distance and its standard
// deviation, the bond valence s of the pair and its standard deviation.
struct Bond {
  int atom = 0;
  float distance = 0.0f;
  float distance_sigma = 0.0f;
  float s = 0.0f;
  float s_sigma = 0.0f;
};

// A neighbour of the same charge sign, bonded or not.
struct Like_Neighbour {
  int atom = 0;
  float distance = 0.0f;
};

// What the neighbours of one atom give: its bonds (opposite sign, within
// the bonding limit) and its like-signed neighbours, in neighbour order.
struct Atom_Neighbours {
  std::vector<Bond> bonds;
  std::vector<Like_Neighbour> like;
  int vacant_bonds = 0;  // the bonds to vacant sites left out
};

// The neighbours of atom i (from 1) split as above, with the limit factor of
// bonding_factor, vacant sites left out. Needs neighbours_fit.
Atom_Neighbours neighbours_of(const Bond_Valence_Config_Type& config, int i, double factor);

// Occupancy, species number and charge sign of atom i (from 1).
float occupancy_of(const Bond_Valence_Config_Type& config, int i);
// A site that holds no atom: its occupancy is 0 or below a millionth of a
// full site (no structure gives one so small). It has no bonds, bonds to no
// atom and is left out of the sums and the indices.
inline constexpr float vacant_occupancy = 1.0e-6f;
bool vacant(const Bond_Valence_Config_Type& config, int i);
int species_of(const Bond_Valence_Config_Type& config, int i);
int sign_of(const Bond_Valence_Config_Type& config, int i);

}  // namespace tlvr::bond_valence::detail
