// The built-in table of special Wyckoff positions of the 273 keyed settings:
// its row record, the routines that fill and free it, and the lookup of a
// group's row by its Hermann-Mauguin symbol.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::symmetry_tables {

// ---- Module state -----------------------------------------------------------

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

// ---- Routines ----------------------------------------------------------------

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

// ---- Constant data the table is built from (generated unit) ------------------

struct Wyckoff_Row_Data {
  std::string_view symbol;
  int num_special;
  std::array<std::string_view, max_special_positions> positions;
};
extern const std::array<Wyckoff_Row_Data, wyckoff_info_rows> wyckoff_rows;

}  // namespace tlvr::symmetry_tables
