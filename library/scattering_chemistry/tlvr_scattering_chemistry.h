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

// ---- Anomalous-dispersion table ---------------------------------------------
// f' and f'' (electrons) in columns 1-5 for the Cr, Fe, Cu, Mo and Ag K-alpha
// lines (2.29, 1.94, 1.54, 0.71, 0.56 angstrom). Row Z holds element Z for
// Z = 1 to 97 (symbol in lower case, "fe", "h "); row 98 is the zero scatterer
// "ze". Rows 1, 2 and 98 are zero. Readers take row Z directly, or the first
// row whose symbol equals a lower-case symbol.
inline constexpr std::size_t dispersion_symbol_width = 2;
inline constexpr int dispersion_columns = 5;

struct Dispersion_Row_Type {
  std::string symbol;
  std::array<float, dispersion_columns> f_prime{};
  std::array<float, dispersion_columns> f_double_prime{};

  friend bool operator==(const Dispersion_Row_Type&, const Dispersion_Row_Type&) = default;
};

inline constexpr int dispersion_table_rows = 98;
inline std::vector<Dispersion_Row_Type> dispersion_table;

void fill_dispersion_table();
void free_dispersion_table();

// Row (1 to 98) of the first row whose symbol equals the text, trailing blanks
// not counting and case counting ("fe" finds 26, "Fe" nothing); 0 when none
// does or the table is not built.
int dispersion_row_of(std::string_view symbol);

// The two column rules of the table's users, for a wavelength in angstrom.
// The engine's: the first of 2.28962, 1.93597, 1.54051 and 0.70926 that is
// smaller than wavelength + 0.1, else 5 (1.44 gives the Mo column 4). The
// tools': the nearest of 2.28988, 1.93631, 1.54059, 0.70932 and 0.55942, the
// lower column on a tie (1.2 gives the Cu column 3).
int engine_dispersion_column(float wavelength);
int nearest_dispersion_column(float wavelength);
// The K-alpha1 wavelengths (angstrom) of columns 1-5 that the tools' rule
// measures against: Cr, Fe, Cu, Mo, Ag.
inline constexpr std::array<float, dispersion_columns> tool_dispersion_wavelengths = {2.28988f, 1.93631f, 1.54059f,
                                                                                      0.70932f, 0.55942f};

// ---- Magnetic form-factor tables --------------------------------------------
// Coefficients A, a, B, b, C, c, D of
//   <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D,
//   <jl>(s) = s^2 (A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D), l = 2, 4, 6,
// with s = sin(theta)/lambda. Codes are 4 characters, upper case, blank-padded:
// "M" + symbol + charge digit in rows 1-100 of <j0> ("J" in rows 101-119),
// symbol + charge digit in the other tables. Rows 1-97 of <j2> and <j4> hold
// the ion of the same <j0> row; row i - 58 of <j6> that of <j0> row i for
// i = 59 to 97. Rows 98-119 of <j0> ("MO1 " oxygen, the all-zero "MXX1" and
// "MXX2", the J-rows, among them "JHO2" twice) have no other rows.
inline constexpr std::size_t magnetic_code_width = 4;

struct Magnetic_Ff_Row_Type {
  std::string code;
  std::array<float, 7> coeff{};

  friend bool operator==(const Magnetic_Ff_Row_Type&, const Magnetic_Ff_Row_Type&) = default;
};

inline constexpr int magnetic_j0_rows = 119;
inline constexpr int magnetic_j2_rows = 97;
inline constexpr int magnetic_j4_rows = 97;
inline constexpr int magnetic_j6_rows = 39;
inline constexpr int magnetic_j6_offset = 58;  // <j6> row = <j0> row - 58
inline std::vector<Magnetic_Ff_Row_Type> magnetic_j0_table;
inline std::vector<Magnetic_Ff_Row_Type> magnetic_j2_table;
inline std::vector<Magnetic_Ff_Row_Type> magnetic_j4_table;
inline std::vector<Magnetic_Ff_Row_Type> magnetic_j6_table;

// Builds the four tables in the order <j0>, <j2>, <j4>, <j6>; releases them.
void fill_magnetic_ff_tables();
void free_magnetic_ff_tables();

// Row (1 to 119) of the first <j0> row whose code equals the text exactly over
// four characters (upper case, blanks counting: "MV0 " finds 8, "MV0" and
// "mv0 " nothing); 0 when none does or the table is not built.
int magnetic_j0_row_of(std::string_view code);

// ---- X-ray form-factor table ------------------------------------------------
// Four-Gaussian coefficients of
//   f0(s) = a1 exp(-b1 s^2) + a2 exp(-b2 s^2) + a3 exp(-b3 s^2) + a4 exp(-b4 s^2) + c.
// Keys are 4 characters, lower case, blank-padded: element, then sign and
// charge for an ion ("fe+3"), or a valence form ("cv  ", "siv "). Rows 1-211
// run from "h" to "cf"; 212 "o-2", 213 "ze" (zero scatterer, Z 1), 214 "d"
// (deuterium, Z 1, the coefficients of "h"). Z selects the dispersion row.
inline constexpr std::size_t xray_ff_symbol_width = 4;

struct Xray_Ff_Row_Type {
  std::string symbol;
  int z = 0;
  std::array<float, 4> a{};
  std::array<float, 4> b{};
  float c = 0.0f;

  friend bool operator==(const Xray_Ff_Row_Type&, const Xray_Ff_Row_Type&) = default;
};

inline constexpr int xray_ff_table_rows = 214;
inline std::vector<Xray_Ff_Row_Type> xray_ff_table;

void fill_xray_ff_table();
void free_xray_ff_table();

// Row (1 to 214) of the first row whose symbol equals the text exactly over
// four characters: callers lower the letters and pad to 4 first ("fe+3"
// finds 54; "fe3+", "FE+3" and "fe" find nothing); 0 when none does or the
// table is not built.
int xray_ff_row_of(std::string_view symbol);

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

struct Dispersion_Row_Data {
  std::string_view symbol;
  std::array<float, dispersion_columns> f_prime, f_double_prime;
};
extern const std::array<Dispersion_Row_Data, dispersion_table_rows> dispersion_rows;

struct Magnetic_Ff_Row_Data {
  std::string_view code;
  std::array<float, 7> coeff;
};
extern const std::array<Magnetic_Ff_Row_Data, magnetic_j0_rows> magnetic_j0_data;
extern const std::array<Magnetic_Ff_Row_Data, magnetic_j2_rows> magnetic_j2_data;
extern const std::array<Magnetic_Ff_Row_Data, magnetic_j4_rows> magnetic_j4_data;
extern const std::array<Magnetic_Ff_Row_Data, magnetic_j6_rows> magnetic_j6_data;

struct Xray_Ff_Row_Data {
  std::string_view symbol;
  int z;
  std::array<float, 4> a, b;
  float c;
};
extern const std::array<Xray_Ff_Row_Data, xray_ff_table_rows> xray_ff_rows;

}  // namespace tlvr::scattering_chemistry
