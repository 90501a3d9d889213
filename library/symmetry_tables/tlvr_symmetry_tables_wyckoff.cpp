// The built-in table of special Wyckoff positions: filling, release and the
// lookup of a group's row.
#include "tlvr_symmetry_tables.h"

#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::symmetry_tables {

void set_wyckoff_info() {
  // An allocated table keeps its storage; each row is rewritten whole, the
  // blank entries beyond the count included.
  if (wyckoff_info.empty()) wyckoff_info.resize(wyckoff_info_rows);
  for (std::size_t k = 0; k < wyckoff_rows.size(); ++k) {
    const Wyckoff_Row_Data& data = wyckoff_rows[k];
    Wyckoff_Row_Type& row = wyckoff_info[k];
    row.Symbol.assign(data.symbol);
    row.Num_Special = data.num_special;
    for (std::size_t e = 0; e < row.Positions.size(); ++e) row.Positions[e].assign(data.positions[e]);
  }
}

void remove_wyckoff_info() { std::vector<Wyckoff_Row_Type>().swap(wyckoff_info); }

int wyckoff_row_of_symbol(std::string_view group_symbol) {
  if (text::trimmed_length(group_symbol) == 0) return 0;
  // Keys are held without their trailing blanks, so two 12-character fields
  // are equal when the symbol's first 12 characters, trimmed, are the key.
  const std::string_view wanted = text::trimmed(group_symbol.substr(0, wyckoff_key_width));
  // Most rows differ from the key in its last character or have fewer
  // characters, which two loads tell without trimming the row.
  // A key of blanks only (the symbol's first characters) is compared in full.
  const std::size_t n = wanted.size();
  const char last = n > 0 ? wanted[n - 1] : ' ';
  for (std::size_t k = 0; k < wyckoff_info.size(); ++k) {
    const std::string& symbol = wyckoff_info[k].Symbol;
    if (n > 0 && (symbol.size() < n || symbol[n - 1] != last)) continue;
    if (text::trimmed(symbol) == wanted) return one_based(k);
  }
  return 0;
}

}  // namespace tlvr::symmetry_tables
