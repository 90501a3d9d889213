// The bond-valence configuration: its species and radii, and the pair tables
// of bond-valence parameters from the built-in tables or the user's lines.
#include <algorithm>  // count, find, min, max
#include <array>
#include <cmath>  // fabs, isfinite, lround
#include <cstdlib>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_internal.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"         // read_list
#include "tlvr_math_general.h"       // sort_strings
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"  // ionic_radius_of, covalent_radius_of
#include "tlvr_string_utilities.h"   // u_case, pack_string, getword

namespace tlvr::bond_valence {

namespace bvt = bond_valence_tables;
using namespace detail;

namespace {

constexpr std::string_view msg_d0_b = "Cation-Anion D0,b parameters must be provided";
constexpr std::string_view msg_too_many_species = " Too many species: more than 50";

// A bond-valence user line: at most five words of ten characters, d0 and
// b from words 3 and 4.
constexpr User_Line_Layout bv_line = {5, 10, 3, 2, msg_d0_b};

// Charges beyond this magnitude round to two digits, which a species symbol
// cannot hold.
constexpr float largest_one_digit_charge = 9.5f;

std::string atom_text(const atom_lists::Structure_Atom_Type& atom) {
  return " The Atom " + text::padded(atom.label, atom_lists::atom_label_width);
}

// Element (before the sign) and signed charge of a species symbol.
struct Species_Parts {
  std::string element;
  int charge = 0;
};

// The symbol is split at its first '+', or at the first '-' when it has no '+': "FE+3" gives
// {"FE", 3} and "O-2" gives {"O", -2}. Without a sign the whole trimmed symbol is the element and
// the charge is 0. A sign followed by nothing, or by something other than a digit, also gives
// charge 0.
Species_Parts parts_of(std::string_view symbol) {
  std::size_t sign = symbol.find('+');
  if (sign == std::string_view::npos) sign = symbol.find('-');
  if (sign == std::string_view::npos) return {std::string(text::trimmed(symbol)), 0};
  const char digit = sign + 1 < symbol.size() ? symbol[sign + 1] : '0';
  const int magnitude = digit >= '0' && digit <= '9' ? digit - '0' : 0;
  return {std::string(symbol.substr(0, sign)), symbol[sign] == '-' ? -magnitude : magnitude};
}

// Radius of a species by the element table or the ion-properties table, as
// cations are given theirs.
float cation_radius(std::string_view symbol, bool other_radii, bool soft_radii) {
  const Species_Parts p = parts_of(symbol);
  float r = 0.0f;
  if (!other_radii)
    scattering_chemistry::ionic_radius_of(p.element, p.charge, r);
  else if (soft_radii)
    soft_radius_of(symbol, r);
  else
    scattering_chemistry::covalent_radius_of(p.element, r);
  // A radius under 0.01 is taken as not found and becomes 0.8. This does not arise on the soft
  // branch, because soft_radius_of has already put 1.0 in place of such a value.
  return r < 0.01f ? 0.8f : r;
}

float anion_radius(std::string_view symbol, bool other_radii, bool soft_radii) {
  // Column 0 means the symbol is not among the tabulated anions; it is then treated like a cation,
  // 0.8 fallback included. A tabulated anion gets its value as read, with no such fallback here.
  const int column = bvt::bv_anion_column_of(symbol);
  if (column == 0) return cation_radius(symbol, other_radii, soft_radii);
  float r = 0.0f;
  if (!other_radii)
    r = at1(bv_anion_radius, column);
  else if (soft_radii)
    soft_radius_of(symbol, r);
  else
    scattering_chemistry::covalent_radius_of(symbol, r);
  return r;
}

// Applies the bond-valence user lines; marks in `named` (when given) the
// pairs they name. False when a line fails (error state set).
bool apply_bv_lines(const Bond_Valence_Config_Type& config, std::span<const std::string> lines,
                    math_general::Matrix<char>* named) {
  return apply_user_lines(config, lines, bv_line, [named](const Named_Pair& pair, std::span<const float> values) {
    set_pair(bv_d0, pair.lo, pair.hi, values[0]);
    // A line with three words carries d0 alone, so b keeps what the table already holds for the
    // pair. The reference number is set to 0 in either case, since the values no longer come from
    // a numbered table entry.
    if (values.size() > 1) set_pair(bv_b, pair.lo, pair.hi, values[1]);
    set_pair(bv_ref, pair.lo, pair.hi, 0);
    if (named) set_pair(*named, pair.lo, pair.hi, char{1});
  });
}

}  // namespace

// ---- Error state ------------------------------------------------------------

void init_err_bond_valence() { clear_error(err_bond_valence, err_bond_valence_text); }

// ---- Configuration ----------------------------------------------------------

void New_Bond_Valence_Config(const atom_lists::Structure_Atom_List_Type& atom_list,
                             Bond_Valence_Config_Type& config) {
  // Only the atom count is taken from the list; the entries are cleared, not copied. The vector
  // grows when needed but is not shrunk, so it may be longer than natoms, and loops over atoms
  // must stop at natoms rather than at its size.
  config.natoms = atom_list.natoms;
  config.num_species = 0;
  config.num_anions = 0;
  config.num_cations = 0;
  config.tolerance = 20.0f;
  config.n_atoms_ucell = 0.0f;
  const std::size_t n = config.natoms > 0 ? static_cast<std::size_t>(config.natoms) : 0;
  if (config.atom.size() < n) config.atom.resize(n);
  for (std::size_t k = 0; k < n; ++k) atom_lists::Clear_Structure_Atom(config.atom[k]);
}

void Free_Bond_Valence_Config(Bond_Valence_Config_Type& config) {
  // Swapping with an empty temporary gives the storage back, which clear() alone need not do.
  std::vector<atom_lists::Structure_Atom_Type>().swap(config.atom);
  config.natoms = 0;
  config.num_species = 0;
  config.num_anions = 0;
  config.num_cations = 0;
}

void Collect_Species(Bond_Valence_Config_Type& config, std::optional<int> general_multiplicity,
                     std::optional<float> tolerance, bool other_radii, bool soft_radii) {
  // With no atoms this is a quiet return, not an error, and a tolerance passed in is not stored.
  if (config.natoms == 0) return;
  if (tolerance) config.tolerance = *tolerance;
  const int natoms = config.natoms;
  if (natoms < 0 || config.atom.size() < static_cast<std::size_t>(natoms)) {
    fail(msg_fewer_atoms);
    return;
  }

  // Occupancies. Those of a control file are site occupancy x mult / M.
  if (general_multiplicity) {
    // Multiplicities are checked for every atom before any occupancy is computed, because the loop
    // below divides by them. Without a general multiplicity there is no division, so 0 is
    // accepted.
    for (int i = 1; i <= natoms; ++i) {
      if (at1(config.atom, i).mult == 0) {
        fail(atom_text(at1(config.atom, i)) + "has multiplicity 0");
        return;
      }
    }
  }
  float total = 0.0f;
  for (int i = 1; i <= natoms; ++i) {
    atom_lists::Structure_Atom_Type& a = at1(config.atom, i);
    const float g =
        general_multiplicity ? static_cast<float>(*general_multiplicity) / static_cast<float>(a.mult) : 1.0f;
    // Example: with M = 8, mult = 4 and a file occupancy of 0.25, g is 2, the site occupancy is
    // 0.5 and the atom adds 4 x 0.5 = 2 to the cell total. The result goes to aux_values and occ
    // itself is left alone, so a second call does not scale twice.
    a.aux_values[0] = a.occ * g;
    a.aux_values[1] = a.occ_std * g;
    total += static_cast<float>(a.mult) * a.aux_values[0];
  }
  config.n_atoms_ucell = total;

  // The ion table must be loaded before the radii are assigned further down, as soft_radius_of
  // searches it without filling it. It is loaded once and reused by later calls.
  if (soft_radii && bvt::ion_table.empty()) bvt::fill_ion_table();

  // Species, in the order first met, and each atom's symbol.
  std::vector<std::string> cations, anions, symbol_of_atom;
  for (int i = 1; i <= natoms; ++i) {
    const atom_lists::Structure_Atom_Type& a = at1(config.atom, i);
    // From 0.5 up, lround gives at least 1 in magnitude, so each atom that passes is clearly a
    // cation or an anion. Both this test and the next return before the species list and its
    // counts are touched.
    if (std::fabs(a.charge) < 0.5f) {
      fail(atom_text(a) + "has not charge");
      return;
    }
    // Written as a negated "less than" so that a NaN charge, which slips through the test above,
    // is rejected here. 9.4 rounds to 9 and passes; 9.5 would round to 10 and fails.
    if (!(std::fabs(a.charge) < largest_one_digit_charge)) {
      fail(atom_text(a) + "has a charge of more than one digit");
      return;
    }
    // Charges that round alike share a species: atoms of one element with charges 2.6 and 3.0 both
    // get "+3".
    const int q = static_cast<int>(std::lround(a.charge));
    const std::string element =
        string_utilities::u_case(std::string_view(a.chem_symbol).substr(0, atom_lists::chem_symbol_width));
    std::string symbol = species_symbol(element, q);
    std::vector<std::string>& kind = q > 0 ? cations : anions;
    if (std::find(kind.begin(), kind.end(), symbol) == kind.end()) {
      // The limit is tested just before a new symbol is added, so exactly max_species symbols are
      // accepted and repeated ones do not count.
      if (static_cast<int>(cations.size() + anions.size()) == max_species) {
        fail(msg_too_many_species);
        return;
      }
      kind.push_back(symbol);
    }
    symbol_of_atom.push_back(std::move(symbol));
  }

  // Each kind is sorted by itself and the cations are placed first, so species 1 to num_cations
  // are cations and the rest are anions. The pair loops of Set_Species_BV_Params and the two-anion
  // test of apply_user_lines depend on this order.
  math_general::sort_strings(cations);
  math_general::sort_strings(anions);
  config.num_cations = static_cast<int>(cations.size());
  config.num_anions = static_cast<int>(anions.size());
  config.num_species = config.num_cations + config.num_anions;
  config.species = cations;
  config.species.insert(config.species.end(), anions.begin(), anions.end());
  config.radius.assign(config.species.size(), 0.0f);
  for (int s = 1; s <= config.num_species; ++s)
    at1(config.radius, s) = s <= config.num_cations ? cation_radius(at1(config.species, s), other_radii, soft_radii)
                                                    : anion_radius(at1(config.species, s), other_radii, soft_radii);

  for (int i = 1; i <= natoms; ++i) {
    // Sorting has moved the species, so the index can be found only now, from the symbol kept for
    // each atom. The search succeeds because each kept symbol was also put in one of the two
    // lists.
    const auto found = std::find(config.species.begin(), config.species.end(), at1(symbol_of_atom, i));
    at1(config.atom, i).aux_index[0] = one_based(static_cast<std::size_t>(found - config.species.begin()));
  }
}

void soft_radius_of(std::string_view symbol, float& radius) {
  radius = 0.0f;
  // A symbol longer than the table's key is not looked up. That case, a symbol without a row and a
  // tabulated radius under 0.01 all end with 1.0.
  if (text::trimmed_length(symbol) <= bvt::ion_symbol_width) {
    const int row = bvt::ion_row_of(text::pad_to(symbol, bvt::ion_symbol_width));
    if (row > 0) radius = at1(bvt::ion_table, row).radius;
  }
  if (radius < 0.01f) radius = 1.0f;
}

// ---- Bond-valence parameters ------------------------------------------------

void Set_Species_BV_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines, bool soft) {
  if (!species_counted(config)) return;
  const int n = config.num_species;
  // The pair tables are rebuilt from scratch, so parameters set earlier by Set_User_BV_Params are
  // lost; user lines meant to override the built-in values have to be applied after this call.
  bv_d0 = pair_table(n, 0.0f);
  bv_b = pair_table(n, 0.37f);
  bv_ref = pair_table(n, 0);
  bvt::fill_bv_table();
  if (soft) bvt::fill_bvel_anion_table();

  for (int i = 1; i <= config.num_cations; ++i) {
    const std::string& cation = at1(config.species, i);
    const std::array<float, bvt::bv_anion_count>* r0 = nullptr;
    const std::array<float, bvt::bv_anion_count>* b = nullptr;
    const std::array<int, bvt::bv_anion_count>* ref = nullptr;
    // With `soft`, a cation missing from the first table is still looked for in the plain one, so
    // a single run may mix parameters from both.
    if (const int row = soft ? bvt::bvel_anion_row_of(cation) : 0; row > 0) {
      const bvt::Bvel_Anion_Table_Type& r = at1(bvt::bvel_anion_table, row);
      r0 = &r.r0;
      b = &r.b;
      ref = &r.refnum;
    } else if (const int bv_row = bvt::bv_row_of(cation); bv_row > 0) {
      const bvt::Bv_Table_Type& r = at1(bvt::bv_table, bv_row);
      r0 = &r.r0;
      b = &r.b;
      ref = &r.refnum;
    }
    if (r0 == nullptr) {
      // A cation of no table takes every one of its pairs from the lines.
      if (lines.empty()) {
        fail(std::string(msg_cation_not_found) + cation);
        return;
      }
      // The whole list is applied, not just the lines for this cation, and `named` starts empty
      // for each such cation. Flags are needed because a d0 of 0 could be either the initial value
      // or one the user gave. A pair given without b keeps the initial 0.37.
      math_general::Matrix<char> named(n, n, char{0});
      if (!apply_bv_lines(config, lines, &named)) return;
      for (int a = config.num_cations + 1; a <= n; ++a) {
        if (!named(i, a)) {
          fail(std::string(msg_cation_not_found) + cation);
          return;
        }
      }
      continue;
    }
    for (int a = config.num_cations + 1; a <= n; ++a) {
      // The anion is checked here, inside the cation loop, so one without a column is an error
      // only when it meets a cation that has a table row.
      const int k = bvt::bv_anion_column_of(at1(config.species, a));
      if (k == 0) {
        fail(std::string(msg_anion_not_found) + at1(config.species, a));
        return;
      }
      set_pair(bv_d0, i, a, at1(*r0, k));
      set_pair(bv_b, i, a, at1(*b, k));
      set_pair(bv_ref, i, a, at1(*ref, k));
    }
  }
  // r0, b and ref point into these tables, so they may be released only after the last pair has
  // been copied.
  bvt::free_bv_table();
  if (soft) bvt::free_bvel_anion_table();
}

void Set_User_BV_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines) {
  // Without species every named pair is missing, which the lines report.
  if (config.num_species >= 1 && !bv_tables_fit(config.num_species)) {
    fail(msg_tables_not_set);
    return;
  }
  // The returned flag is not needed, as a failure is already in the error state. Lines ahead of
  // the failing one stay applied.
  apply_bv_lines(config, lines, nullptr);
}

// ---- Shared machinery -------------------------------------------------------

std::string species_symbol(std::string_view element, int charge) {
  // I2 gives two characters: 3 becomes " 3" and then "+3", while -2 is already "-2". A charge of
  // 10 would lose its first digit to the sign, which is why Collect_Species limits charges to one
  // digit. Padding to species_width lets symbols be compared with plain equality, as species_named
  // does.
  std::string digits = fortran_io::fmt("(I2)", charge);
  if (charge > 0) digits[0] = '+';
  return text::pad_to(string_utilities::pack_string(std::string(element) + digits), species_width);
}

namespace detail {

namespace {

// Reads one word as a number in free format; false for anything else (an
// empty or null value included).
bool read_value(std::string_view word, float& value) {
  // The runtime's error state reports this read only: it is given back.
  const bool had_error = fortran_io::fortran_io_error;
  const std::string had_message = fortran_io::fortran_io_error_message;
  // A null value in list-directed input leaves the variable unchanged and still reports success.
  // Starting from NaN makes that case fail the isfinite test. `value` is written only when the
  // read succeeds.
  float v = std::nanf("");
  const int status = fortran_io::read_list(word, v);
  fortran_io::fortran_io_error = had_error;
  fortran_io::fortran_io_error_message = had_message;
  if (status != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The species a word of a user line names by its first 4 characters, in any
// case; the last equal species, 0 for none.
int species_named(const Bond_Valence_Config_Type& config, std::string_view word) {
  // The word is brought to the same form as the stored symbols, upper case and blank-padded, so
  // "fe+3" finds "FE+3" and "o-2" finds "O-2 ".
  const std::string key =
      text::pad_to(string_utilities::u_case(word.substr(0, std::min(word.size(), species_width))), species_width);
  int found = 0;
  for (int s = 1; s <= config.num_species && static_cast<std::size_t>(s) <= config.species.size(); ++s)
    if (at1(config.species, s) == key) found = s;
  return found;
}

}  // namespace

// Lines are handled in order, and each is parsed completely before `apply` is called, so a failing
// line changes nothing itself but earlier ones have taken effect. Blank lines are skipped. A
// layout needs least_words of at least 2: the first two words are species names and count - 2 must
// not become negative.
bool apply_user_lines(const Bond_Valence_Config_Type& config, std::span<const std::string> lines,
                      const User_Line_Layout& layout,
                      const std::function<void(const Named_Pair&, std::span<const float>)>& apply) {
  std::vector<std::string> words(layout.most_words);
  std::vector<float> values;
  for (const std::string& line : lines) {
    const std::string quoted_line = std::string(layout.message) + ": " + std::string(text::stripped(line));
    // A quote left open would hide the rest of the line.
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
      fail(quoted_line);
      return false;
    }
    int count = 0;
    string_utilities::getword(line, words, count);
    if (count == 0) continue;
    if (count < layout.least_words) {
      fail(layout.message);
      return false;
    }
    for (std::string& w : words) w = text::cut_to(w, layout.word_width);
    const int c = species_named(config, words[0]);
    const int a = species_named(config, words[1]);
    if (c == 0 || a == 0) {
      fail(msg_species_not_in_list);
      return false;
    }
    // The two species may be written in either order; the pair is stored with the smaller index
    // first. With three cations, (2, 5) is accepted, whereas (4, 5) has lo = 4 > 3 and must be two
    // anions. Two cations are not refused here.
    const Named_Pair pair{std::min(c, a), std::max(c, a)};
    if (pair.lo > config.num_cations) {
      fail(msg_two_anions);
      return false;
    }
    // For bond-valence lines, three words give one value and four give two. A fifth word is
    // ignored, as most_values caps the count at 2.
    values.assign(std::min(layout.most_values, static_cast<std::size_t>(count - 2)), 0.0f);
    for (std::size_t n = 0; n < values.size(); ++n) {
      if (!read_value(words[n + 2], values[n])) {
        fail(quoted_line);
        return false;
      }
    }
    apply(pair, values);
  }
  return true;
}

// Checks the counts and the species list, but not the radii or atoms, which filling the pair
// tables does not use. An empty configuration gets its own message, apart from one whose sizes
// disagree.
bool species_counted(const Bond_Valence_Config_Type& config) {
  const int n = config.num_species;
  if (n == 0) {
    fail(msg_no_species);
    return false;
  }
  if (n < 0 || config.species.size() < static_cast<std::size_t>(n) || config.num_cations < 0 ||
      config.num_cations > n) {
    fail(msg_tables_not_set);
    return false;
  }
  return true;
}

bool bv_tables_fit(int n) { return sized_for(bv_d0, n) && sized_for(bv_b, n) && sized_for(bv_ref, n); }

bool species_arrays_fit(const Bond_Valence_Config_Type& config) {
  const int n = config.num_species;
  // Stricter than species_counted: cations and anions must add up to the species count, and a
  // radius is required for each species.
  if (n < 1 || config.num_cations < 0 || config.num_anions < 0 || config.num_cations + config.num_anions != n ||
      config.species.size() < static_cast<std::size_t>(n) || config.radius.size() < static_cast<std::size_t>(n)) {
    fail(msg_tables_not_set);
    return false;
  }
  if (config.natoms < 0 || config.atom.size() < static_cast<std::size_t>(config.natoms)) {
    fail(msg_fewer_atoms);
    return false;
  }
  return true;
}

bool species_tables_fit(const Bond_Valence_Config_Type& config) {
  const int n = config.num_species;
  // The pair tables are tested first, but only when the counts agree with each other; inconsistent
  // counts are left for species_arrays_fit to report. That call must come before the loop, which
  // indexes the atoms up to natoms.
  if (n >= 1 && config.num_cations >= 0 && config.num_anions >= 0 && config.num_cations + config.num_anions == n &&
      !bv_tables_fit(n)) {
    fail(msg_tables_not_set);
    return false;
  }
  if (!species_arrays_fit(config)) return false;
  for (int i = 1; i <= config.natoms; ++i) {
    const int s = at1(config.atom, i).aux_index[0];
    // The index comes from Collect_Species and selects rows and columns of the pair tables, so a
    // value outside 1 to n would read beyond them.
    if (s < 1 || s > n) {
      fail(atom_text(at1(config.atom, i)) + "has no species");
      return false;
    }
  }
  return true;
}

}  // namespace detail

}  // namespace tlvr::bond_valence
