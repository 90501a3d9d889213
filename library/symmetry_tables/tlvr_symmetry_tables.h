// The library's built-in space-group tables: the generators of the 230
// standard groups, the 612 tabulated settings with their Hermann-Mauguin and
// Hall symbols, the conventions of the 230 groups, the special Wyckoff
// positions of the 273 keyed settings, and the routines that fill, look up
// and free them.
//
// Units behind this header:
//   tlvr_symmetry_tables.cpp               generators, settings and conventions: filling, lookups, release
//   tlvr_symmetry_tables_data.cpp          their constant rows (generated)
//   tlvr_symmetry_tables_wyckoff.cpp       the Wyckoff table: filling, release, lookup by symbol
//   tlvr_symmetry_tables_wyckoff_data.cpp  its constant rows (generated)
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::symmetry_tables {

// ---- Module state -----------------------------------------------------------

// Error state of the module. Only get_generators sets the flag or writes the
// message; it clears the flag (not the message) at the start of every call.
inline bool tables_error = false;
inline std::string tables_error_text;  // at most 150 characters

// Generators of the 230 groups in their standard settings, row n for
// International Tables number n: columns 1-10 the short symbol, 11 ":",
// 12 a blank, from 13 the generators separated by "; ", blanks to 120.
inline constexpr int std_generator_count = 230;
inline constexpr std::size_t std_generator_width = 120;
inline std::array<std::string, std_generator_count> std_generator_table;
inline bool std_generator_table_built = false;

// One tabulated setting. Texts are fixed-width fields held without their
// trailing blanks; the widths are those of the constants below.
inline constexpr std::size_t hm_symbol_width = 12;
inline constexpr std::size_t hall_symbol_width = 16;
inline constexpr std::size_t setting_code_width = 5;

struct Setting_Row_Type {
  int it_number = 0;                // International Tables number, 1 to 230
  std::string hm_symbol;            // upper case, ":1" origin choice 1, ":R" rhombohedral axes
  std::string hall_symbol;          // explicit-origin notation, lower-case translation letters
  int laue_index = 0;               // 1 to 14, numbering of get_laue_str
  int point_group_index = 0;        // 1 to 39, numbering of get_pointgroup_str
  std::array<int, 6> asu_limits{};  // x, y, z minima then maxima, in 1/24 of the cell edges
  std::string setting_code;         // "b1", "cab", "1", "H", ... or empty

  friend bool operator==(const Setting_Row_Type&, const Setting_Row_Type&) = default;
};

// The settings table, rows numbered 1 to 612 (at1 / zero_based give row n).
// The row numbers are an interface: callers name rows by number. The table
// is "allocated" when it holds its rows and empty when it is not.
inline constexpr int spgr_info_rows = 612;
inline std::vector<Setting_Row_Type> spgr_info;

// Fixed row ranges of the crystal systems, first and last row.
inline constexpr int triclinic_rows[2] = {1, 14};
inline constexpr int monoclinic_rows[2] = {15, 162};
inline constexpr int orthorhombic_rows[2] = {163, 409};
inline constexpr int tetragonal_rows[2] = {410, 494};
inline constexpr int trigonal_rows[2] = {495, 526};
inline constexpr int hexagonal_rows[2] = {527, 553};
inline constexpr int cubic_rows[2] = {554, 612};

// Setting of each of the 230 groups in four other tabulated conventions, row
// n for group n: its Schoenflies symbol ("C1_2h", "O10_h") and the operator
// text x(K) = W x(IT) + w from the standard setting to the convention K
// ("ML", "KO", "BC", "ZA"). Texts keep their leading blank where they have
// one; widths are those of the constants below. Empty when not allocated.
inline constexpr int system_equiv_rows = 230;
inline constexpr std::size_t schoenflies_width = 6;
inline constexpr std::size_t ml_width = 17;
inline constexpr std::size_t ko_width = 18;
inline constexpr std::size_t bc_width = 32;
inline constexpr std::size_t za_width = 18;

struct System_Equiv_Type {
  std::string Schoenflies;
  std::string ML;
  std::string KO;
  std::string BC;
  std::string ZA;

  friend bool operator==(const System_Equiv_Type&, const System_Equiv_Type&) = default;
};
inline std::vector<System_Equiv_Type> system_equiv;

// ---- Generators of the standard groups --------------------------------------

// Writes the 230 rows of std_generator_table and marks the table as built.
void set_it_gen();

// The generators of a group given by its number ("14", read as a free-format
// integer: first item only) or by its symbol as tabulated, in any letter case
// ("p 21/c"). generator_text keeps its size (its declared length; callers give
// 120 or 130 characters) and receives columns 12 to 120 of the row, cut or
// blank-padded to that size. A symbol that is not tabulated leaves
// generator_text unchanged, a number outside 1..230 blanks it (there is no
// such group, so no generators); both set tables_error.
void get_generators(std::string_view group_id, std::string& generator_text);

// Number of generators of a group in its standard setting, the inversion
// and the centring translations not counted, by ranges of International
// Tables numbers: none for the triclinic groups, one for a single axis or
// plane (monoclinic; 4, -4, 4/m; 3, -3; 6, -6, 6/m), two for two
// directions, three for the cubic groups.
struct Generator_Count_Range {
  int first_number;
  int last_number;
  int generators;
};
inline constexpr std::array<Generator_Count_Range, 10> standard_generator_counts = {{{1, 2, 0},
                                                                                     {3, 15, 1},
                                                                                     {16, 74, 2},
                                                                                     {75, 88, 1},
                                                                                     {89, 142, 2},
                                                                                     {143, 148, 1},
                                                                                     {149, 167, 2},
                                                                                     {168, 176, 1},
                                                                                     {177, 194, 2},
                                                                                     {195, 230, 3}}};

// The count of standard_generator_counts for a group number; 0 outside
// 1..230.
int standard_generator_count(int it_number);

// ---- Settings table ---------------------------------------------------------

// Makes spgr_info hold its 612 rows (allocating it when it is empty, else
// rewriting every row with the same values).
void set_spgr_info();

// Frees spgr_info; nothing happens when it is not allocated.
void remove_spgr_info();

// First-match lookups in row order over an allocated spgr_info; each returns
// the row number (1 to 612) or 0 when no row matches or the table is empty.
//   by number: the first row of the number, its standard setting;
//   by Hermann-Mauguin symbol: the user text in upper case against hm_symbol,
//     trailing blanks ignored;
//   by Hall symbol: both sides in upper case when ignore_case, else the text
//     as stored.
int first_row_of_number(int it_number);
int first_row_of_hm_symbol(std::string_view symbol);
int first_row_of_hall_symbol(std::string_view symbol, bool ignore_case = true);

// A Hermann-Mauguin symbol as its spellings are compared: upper case,
// without parentheses or the underscores of subscripts ("P 2_1/c" is
// "P 21/C"), a bar written after its digit put before it ("Fm3-m" is
// "FM-3M"), each run of blanks one blank, no blank at either end or before
// a suffix.
std::string hm_symbol_spelling(std::string_view symbol);

// The row of a Hermann-Mauguin symbol however it is spelled: what
// hm_symbol_spelling drops does not count, and blanks of the tabulated
// symbol may be left out ("P21/c", "P 2(1)/c", "P 2_1/c", "Fm-3m", "Fm3-m";
// but "P 6 4" is not "P 64"); a
// suffix ":1", ":2", ":H" or ":R" chooses the origin or the axes ("I 41/a m
// d:2", "R -3 m:H", "Fd-3m:1"): the tabulated symbol with that suffix, else
// the symbol without a suffix whose setting code begins with "2" (":2") or
// is "H" (":H"). The double-glide symbols written today stand for the
// tabulated ones of their first setting ("C m c e" for "C M C A", "A e m 2"
// for "A B M 2", "C c c e:1" for "C C C A:1"), and "B b m b" for "B A M B".
// 0 when no row matches, or when rows of different Hall symbols match.
int row_of_hm_symbol_any_spelling(std::string_view symbol);

// The short Hermann-Mauguin symbol of group n in its standard setting, as the
// table writes it (upper case, "P 21/C", "R -3 M", "C M C A", "F D 3 M"):
// the shortest symbol among the rows of the standard setting's Hall symbol
// that carry no ":" suffix, the first in row order on a tie. Read from the
// constant rows, so spgr_info need not be allocated; empty outside 1..230.
std::string standard_short_symbol(int it_number);

// ---- Conventions table -----------------------------------------------------

// Makes system_equiv hold its 230 rows (allocating it when it is empty, else
// rewriting every row with the same values).
void set_system_equiv();

// Frees system_equiv; nothing happens when it is not allocated.
void remove_system_equiv();

// ---- Constant data the tables are built from (generated unit) ---------------

// Row texts of std_generator_table before their padding to 120 characters.
extern const std::array<std::string_view, std_generator_count> std_generator_rows;

// One row of spgr_info as constant data.
struct Setting_Row_Data {
  int it_number;
  std::string_view hm_symbol;
  std::string_view hall_symbol;
  int laue_index;
  int point_group_index;
  std::array<int, 6> asu_limits;
  std::string_view setting_code;
};
extern const std::array<Setting_Row_Data, spgr_info_rows> setting_rows;

// One row of system_equiv as constant data.
struct System_Equiv_Data {
  std::string_view Schoenflies;
  std::string_view ML;
  std::string_view KO;
  std::string_view BC;
  std::string_view ZA;
};
extern const std::array<System_Equiv_Data, system_equiv_rows> system_equiv_data;

// ==== Special Wyckoff positions ==============================================

// ---- Wyckoff table -----------------------------------------------------------

// Widths of the fixed-width texts of a row. Texts are held without their
// trailing blanks: a blank entry is empty. Every entry is at most 12
// characters, so at least three blanks follow it in its field.
inline constexpr std::size_t wyckoff_key_width = 12;
inline constexpr std::size_t wyckoff_entry_width = 15;
inline constexpr int max_special_positions = 26;  // one per letter a to z

// One row: the key, the Hermann-Mauguin symbol of the setting in upper case
// as the settings table spells it (":1" origin choice 1, ":R" rhombohedral
// axes); the number of special positions; one coordinate triplet of each
// ("x,2x,1/4"), in the order of the Wyckoff letters, entries 1 to
// Num_Special used and the rest blank.
struct Wyckoff_Row_Type {
  std::string Symbol;
  int Num_Special = 0;
  std::array<std::string, max_special_positions> Positions;

  friend bool operator==(const Wyckoff_Row_Type&, const Wyckoff_Row_Type&) = default;
};

// The table, rows numbered 1 to 273 (at1 / zero_based give row n). It is
// "allocated" when it holds its rows and empty when it is not; the rows
// follow the space-group numbers 1 to 230.
inline constexpr int wyckoff_info_rows = 273;
inline std::vector<Wyckoff_Row_Type> wyckoff_info;

// ---- Wyckoff routines ----------------------------------------------------------

// Makes wyckoff_info hold its 273 rows: allocates it when it is empty, and
// on every call writes every row whole (key, count and all 26 entries) from
// the constant rows, whatever the table held before.
void set_wyckoff_info();

// Frees wyckoff_info; nothing happens when it is not allocated.
void remove_wyckoff_info();

// The row of a group's Hermann-Mauguin symbol (a field of up to 20
// characters): its first 12 characters, blank-padded, are compared with the
// keys of rows 1, 2, ... 273 character for character (case and blanks
// count), and the first equal row's number is returned. A blank symbol, a
// symbol equal to no key, or a table not allocated give 0: the group then has
// no special positions, which is not an error.
int wyckoff_row_of_symbol(std::string_view group_symbol);

// ---- Constant data the Wyckoff table is built from (generated unit) ----------

struct Wyckoff_Row_Data {
  std::string_view symbol;
  int num_special;
  std::array<std::string_view, max_special_positions> positions;
};
extern const std::array<Wyckoff_Row_Data, wyckoff_info_rows> wyckoff_rows;

}  // namespace tlvr::symmetry_tables
