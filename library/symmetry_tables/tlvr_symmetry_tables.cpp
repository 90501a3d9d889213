// The built-in space-group tables: filling, lookups and release of the
// generator table, the settings table and the conventions table.
#include "tlvr_symmetry_tables.h"

#include <cctype>  // isdigit
#include <climits>
#include <string>
#include <functional>  // equal_to, hash
#include <unordered_map>
#include <utility>  // move

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::symmetry_tables {

namespace {

// Columns 12 to 120 of a generator row: the blank after the colon, then the
// generators.
constexpr std::size_t generator_column = 11;
constexpr std::size_t symbol_columns = 10;

constexpr std::string_view bad_group_message = " Error in the symbol or number of the space group";

// Reads the first item of a free-format integer: leading blanks skipped, the
// item ended by a blank, a comma, a slash or the end of the text, an optional
// sign and decimal digits. False when the item is empty or not an integer.
// Numbers too large for an int saturate: they are out of every table's range.
bool read_first_integer(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = i;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '/') ++end;
  std::string_view item = text.substr(i, end - i);
  bool negative = false;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  if (item.empty()) return false;
  long long magnitude = 0;
  for (char c : item) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > INT_MAX) magnitude = INT_MAX;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

// The generators of a row, cut or blank-padded to the caller's length.
void copy_generators(int number, std::string& generator_text) {
  const std::string& row = std_generator_table[zero_based(number)];
  generator_text = text::pad_to(std::string_view(row).substr(generator_column), generator_text.size());
}

// The written symbol is the tabulated one with none or some of its blanks
// left out ("FM-3M" and "F M-3M" are "F M -3 M"), so a blank the table does
// not have ("P 6 4" for "P 64") is no match.
bool spells_tabulated_symbol(std::string_view written, std::string_view tabulated) {
  std::size_t i = 0;
  for (char c : written) {
    while (i < tabulated.size() && tabulated[i] == ' ' && c != ' ') ++i;
    if (i == tabulated.size() || tabulated[i] != c) return false;
    ++i;
  }
  return text::trimmed_length(tabulated.substr(i)) == 0;
}

// Symbols written today with the double glide "e" (and B b m b of group
// 66), each with the symbol the table writes for its first setting. Both
// sides in upper case with single blanks.
struct Written_Today {
  std::string_view written;
  std::string_view tabulated;
};
constexpr std::array<Written_Today, 25> symbols_written_today = {{
    {"A E M 2", "A B M 2"}, {"B M E 2", "B M A 2"}, {"B 2 E M", "B 2 C M"}, {"C 2 M E", "C 2 M B"},
    {"C M 2 E", "C M 2 A"}, {"A E 2 M", "A C 2 M"},  // 39
    {"A E A 2", "A B A 2"}, {"B B E 2", "B B A 2"}, {"B 2 E B", "B 2 C B"}, {"C 2 C E", "C 2 C B"},
    {"C C 2 E", "C C 2 A"}, {"A E 2 A", "A C 2 A"},  // 41
    {"C M C E", "C M C A"}, {"C C M E", "C C M B"}, {"A E M A", "A B M A"}, {"A E A M", "A C A M"},
    {"B B E M", "B B C M"}, {"B M E B", "B M A B"},  // 64
    {"B B M B", "B A M B"},                          // 66
    {"C M M E", "C M M A"}, {"A E M M", "A B M M"}, {"B M E M", "B M C M"},  // 67
    {"C C C E", "C C C A"}, {"A E A A", "A B A A"}, {"B B E B", "B B C B"},  // 68
}};

// The tabulated spelling of a symbol written today (its suffix kept);
// empty for any other symbol.
std::string tabulated_form_of_today(std::string_view written) {
  const std::size_t colon = written.find(':');
  const std::string_view base = written.substr(0, colon);
  for (const Written_Today& w : symbols_written_today)
    if (spells_tabulated_symbol(base, w.written))
      return std::string(w.tabulated) + std::string(colon == std::string_view::npos ? "" : written.substr(colon));
  return {};
}

Setting_Row_Type row_of(const Setting_Row_Data& data) {
  return Setting_Row_Type{data.it_number,
                          std::string(data.hm_symbol),
                          std::string(data.hall_symbol),
                          data.laue_index,
                          data.point_group_index,
                          data.asu_limits,
                          std::string(data.setting_code)};
}

}  // namespace

// ---- Generators of the standard groups --------------------------------------

void set_it_gen() {
  for (std::size_t k = 0; k < std_generator_table.size(); ++k)
    std_generator_table[k] = text::pad_to(std_generator_rows[k], std_generator_width);
  std_generator_table_built = true;
}

void get_generators(std::string_view group_id, std::string& generator_text) {
  tables_error = false;
  if (!std_generator_table_built) set_it_gen();

  int number = 0;
  if (read_first_integer(group_id, number)) {
    if (number >= 1 && number <= std_generator_count) {
      copy_generators(number, generator_text);
      return;
    }
    generator_text.assign(generator_text.size(), ' ');
    raise_error(tables_error, tables_error_text, bad_group_message);
    return;
  }

  // Leading and inner blanks count; trailing blanks do not.
  const std::string symbol = string_utilities::u_case(group_id);
  for (int n = 1; n <= std_generator_count; ++n) {
    std::string_view columns = std::string_view(std_generator_table[zero_based(n)]).substr(0, symbol_columns);
    if (text::blank_padded_equal(symbol, string_utilities::u_case(columns))) {
      copy_generators(n, generator_text);
      return;
    }
  }
  raise_error(tables_error, tables_error_text, bad_group_message);
}

int standard_generator_count(int it_number) {
  for (const Generator_Count_Range& range : standard_generator_counts)
    if (it_number >= range.first_number && it_number <= range.last_number) return range.generators;
  return 0;
}

// ---- Settings table ---------------------------------------------------------

void set_spgr_info() {
  if (spgr_info.empty()) spgr_info.resize(spgr_info_rows);
  for (std::size_t k = 0; k < setting_rows.size(); ++k) spgr_info[k] = row_of(setting_rows[k]);
}

void remove_spgr_info() { std::vector<Setting_Row_Type>().swap(spgr_info); }

int first_row_of_number(int it_number) {
  for (std::size_t k = 0; k < spgr_info.size(); ++k)
    if (spgr_info[k].it_number == it_number) return one_based(k);
  return 0;
}

int first_row_of_hm_symbol(std::string_view symbol) {
  const std::string wanted = string_utilities::u_case(symbol);
  if (text::trimmed_length(wanted) > hm_symbol_width) return 0;
  for (std::size_t k = 0; k < spgr_info.size(); ++k)
    if (text::blank_padded_equal(spgr_info[k].hm_symbol, wanted)) return one_based(k);
  return 0;
}

std::string hm_symbol_spelling(std::string_view symbol) {
  std::string spelling;
  const std::string upper = string_utilities::u_case(symbol);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const char c = upper[i];
    if (c == '(' || c == ')' || c == '_') continue;
    if (c == ' ' && (spelling.empty() || spelling.back() == ' ')) continue;
    if (c == ':' && !spelling.empty() && spelling.back() == ' ') spelling.pop_back();
    // A bar written after its digit ("3-" for "-3") goes before it; a minus
    // sign before a digit is a bar already.
    const bool next_is_digit = i + 1 < upper.size() && upper[i + 1] >= '0' && upper[i + 1] <= '9';
    if (c == '-' && !next_is_digit && !spelling.empty() && spelling.back() >= '1' && spelling.back() <= '6') {
      spelling.insert(spelling.end() - 1, '-');
      continue;
    }
    spelling.push_back(c);
  }
  if (!spelling.empty() && spelling.back() == ' ') spelling.pop_back();
  return spelling;
}

int row_of_hm_symbol_any_spelling(std::string_view symbol) {
  const std::string written = hm_symbol_spelling(symbol);
  const std::size_t colon = written.find(':');
  const std::string_view base = std::string_view(written).substr(0, colon);
  const std::string_view suffix =
      colon == std::string::npos ? std::string_view() : std::string_view(written).substr(colon + 1);
  if (base.empty()) return 0;
  // A suffix the table does not write: ":2" and ":H" name the rows of
  // origin choice 2 and of hexagonal axes, whose symbols carry no suffix.
  const auto chosen_by_code = [&](const Setting_Row_Type& r) {
    if (suffix != "2" && suffix != "H") return false;
    const bool code_fits = suffix == "H" ? r.setting_code == "H" : r.setting_code.starts_with('2');
    return code_fits && spells_tabulated_symbol(base, r.hm_symbol);
  };
  int found = 0;
  for (std::size_t k = 0; k < spgr_info.size(); ++k) {
    const Setting_Row_Type& r = spgr_info[k];
    if (!spells_tabulated_symbol(written, r.hm_symbol) && !chosen_by_code(r)) continue;
    if (found != 0 && spgr_info[zero_based(found)].hall_symbol != r.hall_symbol) return 0;
    if (found == 0) found = one_based(k);
  }
  if (found == 0)
    if (const std::string tabulated = tabulated_form_of_today(written); !tabulated.empty())
      return row_of_hm_symbol_any_spelling(tabulated);
  return found;
}

std::string standard_short_symbol(int it_number) {
  // The standard setting is the first row of the number without a suffix.
  const Setting_Row_Data* standard = nullptr;
  for (const Setting_Row_Data& row : setting_rows)
    if (row.it_number == it_number && row.hm_symbol.find(':') == std::string_view::npos) {
      standard = &row;
      break;
    }
  if (standard == nullptr) return {};
  std::string_view shortest = standard->hm_symbol;
  for (const Setting_Row_Data& row : setting_rows)
    if (row.it_number == it_number && row.hall_symbol == standard->hall_symbol &&
        row.hm_symbol.find(':') == std::string_view::npos && row.hm_symbol.size() < shortest.size())
      shortest = row.hm_symbol;
  return std::string(shortest);
}

namespace {

char upper_letter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The row holds the symbol (without trailing blanks; both in upper case
// when ignore_case).
bool row_holds_hall_symbol(const Setting_Row_Type& row, std::string_view wanted, bool ignore_case) {
  const std::string_view stored = text::trimmed(row.hall_symbol);
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if ((ignore_case ? upper_letter(stored[i]) : stored[i]) != wanted[i]) return false;
  return true;
}

// The first row of each Hall symbol of the settings table, as stored and in
// upper case, for the table as it was when the index was made. The table is
// public and may change since: a row the index gives is checked to hold the
// symbol, and a symbol the index does not give, or gives a row that no
// longer holds it, is looked for in the table itself. Each thread keeps its
// own index, as the library's other kept tables are kept.
struct Text_Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using Rows_By_Symbol = std::unordered_map<std::string, int, Text_Hash, std::equal_to<>>;

struct Hall_Symbol_Index {
  const Setting_Row_Type* rows = nullptr;
  std::size_t size = 0;
  Rows_By_Symbol as_stored;
  Rows_By_Symbol upper_case;
};

const Hall_Symbol_Index& hall_symbol_index() {
  thread_local Hall_Symbol_Index index;
  if (index.rows != spgr_info.data() || index.size != spgr_info.size()) {
    index.as_stored.clear();
    index.upper_case.clear();
    for (std::size_t k = 0; k < spgr_info.size(); ++k) {
      std::string symbol(text::trimmed(spgr_info[k].hall_symbol));
      index.as_stored.emplace(symbol, one_based(k));
      for (char& c : symbol) c = upper_letter(c);
      index.upper_case.emplace(std::move(symbol), one_based(k));
    }
    index.rows = spgr_info.data();
    index.size = spgr_info.size();
  }
  return index;
}

}  // namespace

int first_row_of_hall_symbol(std::string_view symbol, bool ignore_case) {
  const std::string wanted = ignore_case ? string_utilities::u_case(symbol) : std::string(symbol);
  if (text::trimmed_length(wanted) > hall_symbol_width) return 0;
  const std::string_view w = text::trimmed(wanted);
  if (spgr_info.empty()) return 0;
  const Hall_Symbol_Index& index = hall_symbol_index();
  const auto& rows = ignore_case ? index.upper_case : index.as_stored;
  if (const auto found = rows.find(w); found != rows.end()) {
    const int row = found->second;
    if (row >= 1 && static_cast<std::size_t>(row) <= spgr_info.size() &&
        row_holds_hall_symbol(spgr_info[zero_based(row)], w, ignore_case))
      return row;
  }
  for (std::size_t k = 0; k < spgr_info.size(); ++k)
    if (row_holds_hall_symbol(spgr_info[k], w, ignore_case)) return one_based(k);
  return 0;
}

// ---- Conventions table -----------------------------------------------------

void set_system_equiv() {
  if (system_equiv.empty()) system_equiv.resize(system_equiv_rows);
  for (std::size_t k = 0; k < system_equiv_data.size(); ++k) {
    const System_Equiv_Data& d = system_equiv_data[k];
    system_equiv[k] = System_Equiv_Type{std::string(d.Schoenflies), std::string(d.ML), std::string(d.KO),
                                        std::string(d.BC), std::string(d.ZA)};
  }
}

void remove_system_equiv() { std::vector<System_Equiv_Type>().swap(system_equiv); }

}  // namespace tlvr::symmetry_tables
