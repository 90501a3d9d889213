// The symbols of the settings table with a word, a remark or a lone "!"
// appended, for the tests of every reader of a group's symbol: each such
// text is refused, or read as the symbol alone where the format has a "!"
// begin a remark, or, where the whole text is itself a symbol of the table
// ("I -4 2" and "d" make "I -4 2 d"), read as that symbol.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace tlvr::test_support {

struct Appended_Symbol {
  std::string symbol;              // as the table spells it
  std::string text;                // the symbol with what is appended
  bool remark = false;             // what is appended begins with "!"
  bool whole_is_a_symbol = false;  // the text as a whole is a symbol of the table
};

// What is appended: words a Hall symbol's letters could be read from, a
// lone "!" and a remark.
inline constexpr std::string_view appended_words[] = {" remark", " dark", " d", " !", " ! remark"};

// Every Hall and Hermann-Mauguin symbol of every row whose place in the
// table is a multiple of `stride` (every row for 1), with each word.
inline std::vector<Appended_Symbol> appended_symbols(int stride = 1) {
  namespace st = tlvr::symmetry_tables;
  if (st::spgr_info.empty()) st::set_spgr_info();
  std::vector<Appended_Symbol> cases;
  for (std::size_t row = 0; row < st::spgr_info.size(); row += static_cast<std::size_t>(stride)) {
    for (const std::string& field : {st::spgr_info[row].hm_symbol, st::spgr_info[row].hall_symbol}) {
      const std::string symbol(text::stripped(field));
      for (const std::string_view word : appended_words) {
        Appended_Symbol c;
        c.symbol = symbol;
        c.text = symbol + std::string(word);
        c.remark = word.find('!') != std::string_view::npos;
        const std::string key = string_utilities::u_case(c.text);
        c.whole_is_a_symbol = st::first_row_of_hm_symbol(key) > 0 || st::first_row_of_hall_symbol(key) > 0;
        cases.push_back(c);
      }
    }
  }
  return cases;
}

// The operator texts of a group, as a set.
inline std::set<std::string> operator_texts(const crystallographic_symmetry::Group_Symmetry_Type& g) {
  std::set<std::string> s;
  for (int k = 0; k < g.Multiplicity && k < static_cast<int>(g.SymopSymb.size()); ++k)
    s.insert(std::string(text::trimmed(g.SymopSymb[static_cast<std::size_t>(k)])));
  return s;
}

}  // namespace tlvr::test_support
