// The library's built-in element and scattering tables: the chemical table of
// the elements with its lookups by symbol, the anomalous-dispersion table, the
// magnetic form-factor tables and the X-ray form-factor table, each filled on
// demand from constants and released by its free routine.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::scattering_chemistry {

// ---- Module state -----------------------------------------------------------
// The tables keep no error state: a lookup that finds nothing yields a fixed
// value. Each table is an array of rows numbered from 1 (zero_based / at1 give
// row n); an empty vector is a table that is not built. A fill on a built table
// rewrites its rows in the same storage. Texts are fixed-width fields, held
// blank-padded to their width: comparisons count the trailing blanks.

// One element: symbol in upper case ("H ", "FE"), name, Z, atomic weight
// (g/mol), covalent and van der Waals radii (angstrom), atomic volume
// (cm3/mol), up to five oxidation states packed from the first slot (0 marks
// an empty slot) with the ionic radius of each (0 where none is tabulated),
// coherent scattering length (10^-12 cm), incoherent and absorption
// cross-sections (barns). An empty cell holds 0.
inline constexpr std::size_t element_symbol_width = 2;
inline constexpr std::size_t element_name_width = 12;

struct Element_Row_Type {
  std::string symbol;
  std::string name;
  int atomic_number = 0;
  float atomic_weight = 0.0f;
  float covalent_radius = 0.0f;
  float van_der_waals_radius = 0.0f;
  float atomic_volume = 0.0f;
  std::array<int, 5> oxidation_states{};
  std::array<float, 5> ionic_radii{};
  float fermi_length = 0.0f;
  float incoherent_xs = 0.0f;
  float absorption_xs = 0.0f;

  friend bool operator==(const Element_Row_Type&, const Element_Row_Type&) = default;
};

// Rows 1-103 the elements by atomic number, 104 KU, 105 HA, 106 BS (boron-11),
// 107 ZE (zero scatterer), 108 D (deuterium). Symbols are unique, atomic
// numbers are not (Z 1 three times, Z 5 twice): readers scan by symbol.
inline constexpr int element_table_rows = 108;
inline std::vector<Element_Row_Type> element_table;

// ---- Chemical table ---------------------------------------------------------

// Builds element_table (allocating it when absent, else rewriting every row).
void fill_element_table();
// Releases element_table; nothing happens when it is absent.
void free_element_table();

// ---- Element lookups --------------------------------------------------------
// Each takes the first two characters of the symbol (a shorter text is
// blank-padded), turns them to upper case, builds the table when absent and
// takes the first row whose symbol equals them over both characters. All but
// atomic_mass_of and atomic_volume_of first blank a second character that is
// not a letter A to Z ("O2" looks up "O "). A symbol that no row holds gives
// 1.4 for the covalent radius and 0 for every other value.
void atomic_mass_of(std::string_view symbol, float& mass);
void atomic_volume_of(std::string_view symbol, float& volume);
void covalent_radius_of(std::string_view symbol, float& radius);
void neutron_fermi_length(std::string_view symbol, float& fermi_length);
void incoherent_xs_of(std::string_view symbol, float& cross_section);
void absorption_xs_of(std::string_view symbol, float& cross_section);
// The ionic radius in the slot of the first oxidation state equal to `state`;
// 0 when no slot holds it (a listed state without a radius gives 0 as well).
void ionic_radius_of(std::string_view symbol, int state, float& radius);

// Turns an atom label into a chemical symbol: leading blanks removed, the
// first two characters (blanks where missing), a second character among
// "1234567890+-." blanked, then first letter upper and second lower case
// ("  fe12" gives "Fe", "O2-" gives "O "). The symbol keeps its size (its
// declared length): blank-padded, or cut when shorter than 2. With an atomic
// number asked for, the table is built and the Z of the row whose symbol is
// the upper-cased first two characters is stored; no such row leaves it
// unchanged ("Ow1" gives "Ow").
void element_symbol_of(std::string_view label, std::string& symbol, int* atomic_number = nullptr);

// ---- Constant data the tables are built from (generated units) -------------

struct Element_Row_Data {
  std::string_view symbol;
  std::string_view name;
  int atomic_number;
  float atomic_weight, covalent_radius, van_der_waals_radius, atomic_volume;
  std::array<int, 5> oxidation_states;
  std::array<float, 5> ionic_radii;
  float fermi_length, incoherent_xs, absorption_xs;
};
extern const std::array<Element_Row_Data, element_table_rows> element_rows;

}  // namespace tlvr::scattering_chemistry
