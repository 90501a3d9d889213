// CIF structure reader: the single items (cell, names, formula, symbols,
// wavelength, operators, title, Z), the atom-site loops and the reading of
// one data block into a cell, a space group and an atom list.
#include <algorithm>  // min, max
#include <array>
#include <cctype>  // isalpha, isdigit, toupper
#include <cmath>   // isfinite
#include <string>
#include <unordered_map>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // eight_pi2_v: U to B
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace mg = tlvr::math_general;
using detail::adjusted;
using detail::line_at;
using detail::set_error;
using text::trimmed;
using text::trimmed_length;

namespace {

// Item names, the older core form first.
constexpr std::array<std::string_view, 3> hm_items = {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt",
                                                      "_space_group.name_H-M_alt"};
constexpr std::array<std::string_view, 3> hall_items = {"_symmetry_space_group_name_Hall", "_space_group_name_Hall",
                                                        "_space_group.name_Hall"};
constexpr std::array<std::string_view, 3> symop_items = {
    "_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz", "_space_group_symop.operation_xyz"};
constexpr std::array<std::string_view, 3> number_items = {"_symmetry_Int_Tables_number", "_space_group_IT_number",
                                                          "_space_group.IT_number"};
constexpr std::array<std::string_view, 6> cell_items = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

std::string_view first_word(std::string_view s) {
  s = adjusted(s);
  return s.substr(0, s.find(' '));
}

std::string_view after_first_word(std::string_view s) {
  s = adjusted(s);
  const std::size_t blank = s.find(' ');
  return blank == std::string_view::npos ? std::string_view() : adjusted(s.substr(blank));
}

// The line (first..last) whose first word is the item name, case ignored;
// 0 when none is.
int find_item(Structure_Lines lines, int first, int last, std::string_view name) {
  const int stop = std::min<long long>(last, static_cast<long long>(lines.size()));
  const std::string key = su::l_case(name);
  for (int i = std::max(first, 1); i <= stop; ++i) {
    const std::string_view w = first_word(lines[zero_based(i)]);
    if (w.size() == key.size() && su::l_case(w) == key) return i;
  }
  return 0;
}

// The first of the names present; first moves to its line.
template <std::size_t N>
int find_any_item(Structure_Lines lines, int& first, int last, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names)
    if (const int at = find_item(lines, first, last, name); at > 0) {
      first = at;
      return at;
    }
  return 0;
}

// The text between the first and the last single quote, else between the
// first and last double quote; nullopt without such a pair.
std::optional<std::string> quoted_text(std::string_view v) {
  for (char q : {'\'', '"'}) {
    const std::size_t i = v.find(q);
    const std::size_t j = v.rfind(q);
    if (i != std::string_view::npos && i < j) return std::string(v.substr(i + 1, j - i - 1));
  }
  return std::nullopt;
}

bool is_placeholder(std::string_view v) { return v == "?" || v == "." || v == "#" || v == "; ?"; }

// A space-group symbol item: the rest of its line, or the next line when
// that is blank; quoted or, as CIF allows, a single unquoted word.
template <std::size_t N>
std::string symbol_value(Structure_Lines lines, int& first, int last, const std::array<std::string_view, N>& names) {
  const int at = find_any_item(lines, first, last, names);
  if (at == 0) return {};
  std::string_view value = after_first_word(line_at(lines, at));
  if (value.empty()) value = adjusted(line_at(lines, at + 1));
  // A blank line or the end of the file after the item: no value.
  if (value.empty() || is_placeholder(value)) return {};
  if (auto q = quoted_text(value)) return std::string(adjusted(*q));
  if (value.front() == '_' || value.front() == ';') return {};
  return std::string(first_word(value));
}

// The value and standard deviation of a one-number item. False when the
// item is absent or unknown; a value that does not read as one finite
// number is also false, with the module's error naming the item and its
// line.
bool number_item(Structure_Lines lines, int& first, int last, std::string_view name, float& value, float& sd) {
  const int at = find_item(lines, first, last, name);
  if (at == 0) return false;
  const std::string_view rest = after_first_word(line_at(lines, at));
  if (rest.empty() || is_placeholder(rest)) return false;
  std::array<float, 2> v{}, s{};
  int n = 0;
  const std::string_view word = first_word(rest);
  su::getnum_std(word, v, s, n);
  const bool read = !su::string_error && n == 1 && std::isfinite(v[0]) && std::isfinite(s[0]);
  su::init_err_string();
  if (!read) {
    set_error(" Error reading the item " + std::string(name) + " on line " + std::to_string(at) + ": the value '" +
              su::printable_excerpt(word) + "' is not a number");
    return false;
  }
  first = at;
  value = v[0];
  sd = s[0];
  return true;
}

// Setting suffixes of a Hermann-Mauguin symbol: "S"/"Z" choose the default
// setting, "S1"/"Z1" the first origin, "R" and "H" the rhombohedral or
// hexagonal axes (a final "H" word names the default setting). Symbols
// already carrying ":" are left as written.
std::string with_setting_suffix(std::string symbol) {
  const std::size_t len = trimmed_length(symbol);
  if (len < 2 || symbol.find(':') != std::string::npos) return symbol;
  symbol.resize(len);
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[len - 1])));
  const char before = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[len - 2])));
  if (last == '1') {
    if (before == 'Z' || before == 'S') return symbol.substr(0, len - 2) + ":1";
  } else if (last == 'S' || last == 'Z') {
    if (before == 'H') return std::string(trimmed(symbol.substr(0, len - 2)));
    if (before == 'R') return symbol.substr(0, len - 2) + ":R";
    return std::string(trimmed(symbol.substr(0, len - 1)));
  } else if (last == 'R') {
    if (before == 'H') return std::string(trimmed(symbol.substr(0, len - 2)));
    return symbol.substr(0, len - 1) + ":R";
  } else if (last == 'H' && before == ' ') {
    return std::string(trimmed(symbol.substr(0, len - 1)));  // hexagonal axes: the default setting
  }
  return symbol;
}

// An operator on a loop row: the quoted text, else the first word holding a
// comma and one of x, y, z.
std::optional<std::string> operator_on_row(std::string_view row) {
  if (auto q = quoted_text(row)) return q;
  std::string_view rest = adjusted(row);
  while (!rest.empty()) {
    const std::string_view w = first_word(rest);
    if (w.find(',') != std::string_view::npos && w.find_first_of("xyzXYZ") != std::string_view::npos)
      return std::string(w);
    rest = after_first_word(rest);
  }
  return std::nullopt;
}

// Operators of the first symmetry item present, up to the capacity; the
// count goes beyond it when more are written.
int read_operators(Structure_Lines lines, int& first, int last, std::span<std::string> ops) {
  int n = 0;
  auto add = [&](std::string op) {
    if (static_cast<std::size_t>(n) < ops.size()) ops[static_cast<std::size_t>(n)] = std::move(op);
    ++n;
  };
  const int at = find_any_item(lines, first, last, symop_items);
  if (at == 0) return 0;
  const std::string_view own = after_first_word(line_at(lines, at));
  if (!own.empty() && own.front() != '#' && own.front() != '?')
    if (auto op = operator_on_row(own)) add(*op);
  const int stop = std::min<long long>(last, static_cast<long long>(lines.size()));
  for (int i = at + 1; i <= stop; ++i) {
    const std::string_view row = adjusted(line_at(lines, i));
    if (row.empty()) {
      first = i + 1;
      break;
    }
    if (row.front() == '#' || row.front() == '?') continue;
    if (row.front() == '_') {
      if (n == 0) continue;  // further names of the loop header
      break;
    }
    if (su::starts_with_nocase(row, "loop_") || su::starts_with_nocase(row, "data_")) break;
    if (auto op = operator_on_row(row)) add(*op);
  }
  return n;
}

// ---- Atom-site loops ----------------------------------------------------------

// A loop header starting at line `at`: its item names in column order.
std::vector<std::string> loop_header(Structure_Lines lines, int at, int last, int& first_row) {
  std::vector<std::string> names;
  int i = at;
  for (; i <= last; ++i) {
    const std::string_view w = first_word(line_at(lines, i));
    if (w.empty() || w.front() != '_') break;
    names.emplace_back(w);
  }
  first_row = i;
  return names;
}

int column_of(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) return one_based(k);
  return 0;
}

// One loop row: as many words as the loop has columns, joined over lines
// when a row is split. Returns false at the end of the rows; `ending` is
// the line that ended them. A row cut short by the end sets the error.
bool next_row(Structure_Lines lines, int& i, int last, std::size_t columns, std::vector<std::string>& words,
              int& row_line) {
  std::string joined;
  words.resize(columns + 1);
  for (std::string& w : words) w.clear();
  row_line = 0;
  for (; i <= last; ++i) {
    const std::string_view line = adjusted(line_at(lines, i));
    if (line.empty() || line.front() == '_' || su::starts_with_nocase(line, "loop_") ||
        su::starts_with_nocase(line, "data_"))
      break;
    if (line.front() == '#') continue;
    if (row_line == 0) row_line = i;
    joined += ' ';
    joined += line.substr(0, line.find(" #"));
    int count = 0;
    su::getword(joined, words, count);
    if (static_cast<std::size_t>(count) >= columns) {
      ++i;
      return true;
    }
  }
  if (row_line != 0)
    set_error(" Error reading atoms: the row starting on line " + std::to_string(row_line) +
              " has fewer values than the loop has items");
  return false;
}

// A value with its standard deviation; unknown ("?", ".") gives the default.
bool cif_number(std::string_view word, float& value, float& sd, float unknown) {
  if (word == "?" || word == ".") {
    value = unknown;
    sd = 0.0f;
    return true;
  }
  std::array<float, 2> v{}, s{};
  int n = 0;
  su::getnum_std(word, v, s, n);
  value = v[0];
  sd = s[0];
  return !su::string_error && n == 1;
}

bool read_row_number(const std::vector<std::string>& words, int column, std::string_view item, int line,
                     float& value, float& sd, float unknown) {
  if (column == 0) {
    value = unknown;
    sd = 0.0f;
    return true;
  }
  const std::string& w = words[zero_based(column)];
  if (cif_number(w, value, sd, unknown)) return true;
  set_error(" Error reading atoms: line " + std::to_string(line) + ", item " + std::string(item) + ", value '" +
            su::printable_excerpt(w) + "'");
  return false;
}

// First line of first..last whose first word begins with the prefix and not
// with the excluded prefix.
int find_loop_start(Structure_Lines lines, int first, int last, std::string_view prefix, std::string_view excluded) {
  for (int i = std::max(first, 1); i <= last; ++i) {
    const std::string_view w = first_word(line_at(lines, i));
    if (w.starts_with(prefix) && (excluded.empty() || !w.starts_with(excluded))) return i;
  }
  return 0;
}

void read_aniso_loop(Structure_Lines lines, int first, int last, std::vector<Structure_Atom_Type>& atoms) {
  const int at = find_loop_start(lines, first, last, "_atom_site_aniso_", {});
  if (at == 0) return;
  int row_start = 0;
  const std::vector<std::string> names = loop_header(lines, at, last, row_start);
  constexpr std::array<std::string_view, 6> u_items = {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                                                       "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
                                                       "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  const int label_col = column_of(names, "_atom_site_aniso_label");
  std::array<int, 6> u_col{};
  for (std::size_t k = 0; k < 6; ++k) u_col[k] = column_of(names, u_items[k]);
  if (label_col == 0 || std::find(u_col.begin(), u_col.end(), 0) != u_col.end()) return;
  // Rows go to the first atom of the same whole label.
  std::unordered_map<std::string, std::size_t> by_label;
  for (std::size_t k = atoms.size(); k-- > 0;) by_label[atoms[k].label] = k;
  std::vector<std::string> words;
  int row_line = 0;
  for (int i = row_start; next_row(lines, i, last, names.size(), words, row_line);) {
    const auto found = by_label.find(words[zero_based(label_col)]);
    if (found == by_label.end()) continue;
    Structure_Atom_Type* atom = &atoms[found->second];
    atom_lists::Tensor6 u{}, s{};
    for (std::size_t k = 0; k < 6; ++k)
      if (!read_row_number(words, u_col[k], u_items[k], row_line, u[k], s[k], 0.0f)) return;
    atom->u = u;
    atom->u_std = s;
    atom->thermal_kind = "aniso";
    atom->biso = 0.0f;
    atom->biso_std = 0.0f;
  }
}

// The group of the block lines first..last: from the first of the
// Hermann-Mauguin symbol, the Hall symbol, the operator loop and the group
// number that builds one. False, with the module's error naming the first
// that failed, when none does.
bool cif_group(Structure_Lines lines, int first, int last, Group_Symmetry_Type& group) {
  std::string failed;  // the first source that failed, with its reason
  auto attempt = [&](std::string_view symbol, std::span<const std::string> ops, std::string_view what) {
    std::string reason;
    if (detail::try_group(symbol, group, ops, ops.empty() ? std::string_view() : "GEN", reason, lines)) return true;
    if (failed.empty()) failed = std::string(what) + " -> " + reason;
    return false;
  };
  std::string hm, hall;
  int at = first;
  cif_read_hm_symbol(lines, at, last, hm);
  at = first;
  cif_read_hall_symbol(lines, at, last, hall);
  for (const std::string& symbol : {hm, hall}) {
    if (trimmed_length(symbol) == 0) continue;
    const std::string what = "the space group symbol '" + su::printable_excerpt(trimmed(symbol)) + "'";
    // The group builder reads a symbol of limited width: a longer one is
    // not cut to a symbol the file does not give.
    if (trimmed_length(symbol) > crystallographic_symmetry::hm_symbol_width) {
      if (failed.empty())
        failed =
            what + " -> longer than " + std::to_string(crystallographic_symmetry::hm_symbol_width) + " characters";
      continue;
    }
    if (attempt(symbol, {}, what)) return true;
  }

  std::vector<std::string> ops(max_symmetry_texts);
  at = first;
  const int nops = read_operators(lines, at, last, ops);
  if (nops > max_symmetry_texts) {
    if (failed.empty())
      failed = "the symmetry operators -> more than " + std::to_string(max_symmetry_texts) + " are given";
  } else if (nops > 0) {
    ops.resize(static_cast<std::size_t>(nops));
    if (attempt({}, ops, "the symmetry operators")) return true;
  }

  for (std::string_view item : number_items) {
    float v = 0.0f, sd = 0.0f;
    at = first;
    if (!number_item(lines, at, last, item, v, sd)) {
      if (structure_error) {
        detail::reset_group(group);
        return false;
      }
      continue;
    }
    const int number = static_cast<int>(v);
    if (static_cast<float>(number) == v && number >= 1 && number <= 230 &&
        attempt(std::to_string(number), {}, "the space group number " + std::to_string(number)))
      return true;
    if (failed.empty())
      failed = "the space group number " + su::printable_excerpt(after_first_word(line_at(lines, at)));
    break;
  }

  detail::reset_group(group);
  set_error(failed.empty() ? std::string(" => No Space Group/No Symmetry information in this file ")
                           : " => Problems with " + failed);
  return false;
}

}  // namespace

// ---- Single items ----------------------------------------------------------------

void cif_read_cell(Structure_Lines lines, int& first, int last, std::array<float, 6>& values,
                   std::array<float, 6>* std_devs) {
  values = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sd{};
  const int entry = first;
  int where = first;
  for (std::size_t k = 0; k < 6; ++k) {
    int at = entry;
    float v = 0.0f, s = 0.0f;
    if (number_item(lines, at, last, cell_items[k], v, s)) {
      values[k] = v;
      sd[k] = s;
      where = at;
    } else if (structure_error) {
      break;
    }
  }
  first = where;
  if (std_devs) *std_devs = sd;
}

void cif_read_chemical_name(Structure_Lines lines, int& first, int last, std::string& name) {
  name.clear();
  for (std::string_view item : {"_chemical_name_common", "_chemical_name_systematic"}) {
    const int at = find_item(lines, first, last, item);
    if (at == 0) continue;
    first = at;
    const std::string_view value = after_first_word(line_at(lines, at));
    if (value.empty()) continue;
    if (is_placeholder(value)) return;
    name = quoted_text(value).value_or(std::string(value));
    return;
  }
}

void cif_read_formula(Structure_Lines lines, int& first, int last, int& n_types, std::span<std::string> symbols,
                      std::span<float> counts) {
  n_types = 0;
  for (auto& s : symbols) s.clear();
  for (auto& c : counts) c = 0.0f;
  const int at = find_item(lines, first, last, "_chemical_formula_sum");
  if (at == 0) return;
  first = at;
  std::string_view value = after_first_word(line_at(lines, at));
  if (value.empty()) value = adjusted(line_at(lines, at + 1));
  if (value.empty() || value.front() == '?') return;
  const std::size_t i = value.find('\'');
  const std::size_t j = value.rfind('\'');
  if (i == std::string_view::npos || i >= j) return;
  std::array<std::string, max_formula_words> words;
  int nw = 0;
  su::getword(value.substr(i + 1, j - i - 1), words, nw);
  const std::size_t capacity = counts.empty() ? symbols.size() : std::min(symbols.size(), counts.size());
  nw = std::min<int>(nw, static_cast<int>(capacity));
  auto number_from = [](std::string_view t, float& v) {
    if (t.empty() || std::isalpha(static_cast<unsigned char>(t[0]))) return false;
    std::array<float, 2> vals{};
    std::array<int, 2> ints{};
    int n = 0;
    su::getnum(t, vals, ints, n);
    v = vals[0];
    return n == 1;
  };
  for (int k = 0; k < nw; ++k) {
    const std::string w = std::string(trimmed(words[static_cast<std::size_t>(k)]));
    std::string symbol = w;
    float count = 1.0f;
    float v = 0.0f;
    if (w.size() >= 2 && number_from(std::string_view(w).substr(1), v)) {
      symbol = w.substr(0, 1);
      count = v;
    } else if (w.size() >= 3 && number_from(std::string_view(w).substr(2), v)) {
      symbol = w.substr(0, 2);
      count = v;
    } else if (w.size() >= 2) {
      symbol = w.substr(0, 2);
    }
    symbols[static_cast<std::size_t>(k)] = symbol;
    if (!counts.empty()) counts[static_cast<std::size_t>(k)] = count;
  }
  n_types = nw;
}

void cif_read_hall_symbol(Structure_Lines lines, int& first, int last, std::string& symbol) {
  symbol = symbol_value(lines, first, last, hall_items);
}

void cif_read_hm_symbol(Structure_Lines lines, int& first, int last, std::string& symbol) {
  symbol = with_setting_suffix(symbol_value(lines, first, last, hm_items));
}

void cif_read_wavelength(Structure_Lines lines, int& first, int last, float& wavelength) {
  wavelength = 0.71073f;
  float v = 0.0f, s = 0.0f;
  if (number_item(lines, first, last, "_diffrn_radiation_wavelength", v, s)) wavelength = v;
}

void cif_read_symmetry_ops(Structure_Lines lines, int& first, int last, int& n, std::span<std::string> ops) {
  for (auto& op : ops) op.clear();
  n = std::min<int>(read_operators(lines, first, last, ops), static_cast<int>(ops.size()));
}

void cif_read_title(Structure_Lines lines, int& first, int last, std::string& title) {
  title.clear();
  const int at = find_item(lines, first, last, "_publ_section_title");
  if (at == 0) return;
  first = at;
  std::string_view value = after_first_word(line_at(lines, at));
  if (value.empty()) value = adjusted(line_at(lines, at + 1));
  if (is_placeholder(value)) return;
  if (value.size() < 4) value = adjusted(line_at(lines, at + 2));  // a text field opened by ";"
  title = quoted_text(value).value_or(std::string(value));
}

void cif_read_z(Structure_Lines lines, int& first, int last, int& z) {
  z = 0;
  float v = 0.0f, s = 0.0f;
  if (number_item(lines, first, last, "_cell_formula_units_Z", v, s)) z = static_cast<int>(v);
}

void cif_read_atoms(Structure_Lines lines, int& first, int last, int& n, Structure_Atom_List_Type& atoms) {
  n = 0;
  atom_lists::Free_Atom_List(atoms);
  last = std::min<long long>(last, static_cast<long long>(lines.size()));
  const int at = find_loop_start(lines, first, last, "_atom_site_", "_atom_site_aniso_");
  if (at == 0) {
    set_error(" Error reading atoms");
    return;
  }
  first = at;
  int row_start = 0;
  const std::vector<std::string> names = loop_header(lines, at, last, row_start);
  const int label_col = column_of(names, "_atom_site_label");
  const int type_col = column_of(names, "_atom_site_type_symbol");
  const std::array<int, 3> x_col = {column_of(names, "_atom_site_fract_x"), column_of(names, "_atom_site_fract_y"),
                                    column_of(names, "_atom_site_fract_z")};
  const int occ_col = column_of(names, "_atom_site_occupancy");
  const int u_col = column_of(names, "_atom_site_U_iso_or_equiv");
  const int b_col = u_col == 0 ? column_of(names, "_atom_site_B_iso_or_equiv") : 0;  // B only without U
  if (label_col == 0 || x_col[0] == 0 || x_col[1] == 0 || x_col[2] == 0) {
    set_error(" Error reading atoms");
    return;
  }
  constexpr std::array<std::string_view, 3> x_items = {"_atom_site_fract_x", "_atom_site_fract_y",
                                                       "_atom_site_fract_z"};
  std::vector<Structure_Atom_Type> read;
  std::vector<std::string> words;
  int row_line = 0;
  int i = row_start;
  while (next_row(lines, i, last, names.size(), words, row_line)) {
    Structure_Atom_Type atom;
    atom.label = text::cut_to(words[zero_based(label_col)], atom_lists::atom_label_width);
    const std::string& type = type_col ? words[zero_based(type_col)] : atom.label;
    atom.chem_symbol = detail::chemical_symbol_of(type);
    // A type symbol may carry the ion's charge ("Cr3+", "O2-").
    if (type_col) atom.charge = detail::charge_of_symbol(type);
    atom.scatterer_symbol = type_col ? text::cut_to(type, atom_lists::scatterer_symbol_width) : atom.chem_symbol;
    for (std::size_t k = 0; k < 3; ++k) {
      if (words[zero_based(x_col[k])] == "?" || words[zero_based(x_col[k])] == ".") {
        set_error(" Error reading atoms: line " + std::to_string(row_line) + ", item " + std::string(x_items[k]) +
                  " has no value");
        return;
      }
      if (!read_row_number(words, x_col[k], x_items[k], row_line, atom.x[k], atom.x_std[k], 0.0f)) return;
    }
    if (!read_row_number(words, occ_col, "_atom_site_occupancy", row_line, atom.occ, atom.occ_std, 1.0f)) return;
    if (b_col != 0) {
      float b = 0.0f, sb = 0.0f;
      if (!read_row_number(words, b_col, "_atom_site_B_iso_or_equiv", row_line, b, sb, 0.0f)) return;
      atom.ueq = b / mg::eight_pi2_v<float>;
      atom.biso = b;
      atom.biso_std = sb;
    } else {
      float u = 0.0f, s = 0.0f;
      if (!read_row_number(words, u_col, "_atom_site_U_iso_or_equiv", row_line, u, s, 0.0f)) return;
      atom.ueq = u;
      atom.biso = u * mg::eight_pi2_v<float>;
      atom.biso_std = s * mg::eight_pi2_v<float>;
    }
    atom.aniso_kind = "u_ij";
    read.push_back(std::move(atom));
  }
  if (structure_error) return;
  first = i;
  read_aniso_loop(lines, i, last, read);
  if (structure_error) return;
  n = static_cast<int>(read.size());
  atoms.natoms = n;
  atoms.atom = std::move(read);
}

// ---- One data block ----------------------------------------------------------------

void read_structure_cif(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> block) {
  atom_lists::Free_Atom_List(atoms);
  detail::reset_group(group);
  nlines = std::min<long long>(nlines, static_cast<long long>(lines.size()));

  // Data blocks: lines beginning "data_" as written; data_global lines end a
  // block but are not numbered. The phase listing numbers them the same way.
  std::vector<int> starts;
  std::vector<int> ends;
  for (int i = 1; i <= nlines; ++i) {
    const std::string_view header = adjusted(line_at(lines, i));
    if (!header.starts_with("data_")) continue;
    if (!ends.empty() && ends.back() == 0) ends.back() = i - 1;
    if (header.find("data_global") != std::string_view::npos) continue;
    if (static_cast<int>(starts.size()) == max_phase_blocks) {
      set_error(" => Too many phases in this file ");
      return;
    }
    starts.push_back(i);
    ends.push_back(0);
  }
  if (starts.empty()) {
    starts.push_back(1);
    ends.push_back(nlines);
  }
  if (ends.back() == 0) ends.back() = nlines;
  const int k = block.value_or(1);
  if (k < 1 || k > static_cast<int>(starts.size())) {
    set_error(" => Data block number " + std::to_string(k) + " is not in this file (it holds " +
              std::to_string(starts.size()) + ")");
    return;
  }
  const int first = at1(starts, k);
  const int last = at1(ends, k);

  // Cell.
  std::array<float, 6> par{}, sd{};
  int at = first;
  cif_read_cell(lines, at, last, par, &sd);
  if (structure_error) return;
  cm::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, detail::frame_or_default(frame),
                       cm::Vec3<float>{sd[0], sd[1], sd[2]}, cm::Vec3<float>{sd[3], sd[4], sd[5]});
  if (cm::crys_error) {
    set_error(" => The cell of this data block is no cell: " + std::string(adjusted(cm::crys_error_text)));
    return;
  }

  // Atoms.
  at = first;
  int n = 0;
  cif_read_atoms(lines, at, last, n, atoms);
  if (structure_error) return;

  // Space group: the Hermann-Mauguin symbol when it decodes, else the Hall
  // symbol, else the operator loop, else the group number.
  if (!cif_group(lines, first, last, group)) return;

  // Multiplicities, occupancy factors and thermal parameters.
  const float m_general = static_cast<float>(group.Multiplicity);
  for (int i = 1; i <= atoms.natoms; ++i) {
    Structure_Atom_Type& a = at1(atoms.atom, i);
    a.mult = detail::site_multiplicity(a.x, group);
    const float q = a.occ * static_cast<float>(a.mult) / m_general;
    a.occ = q < 1.0e-5f ? static_cast<float>(a.mult) / m_general : q;
    if (a.thermal_kind == "aniso") {
      // The standard deviations are converted with their values (the
      // conversions are linear), so that they stay in the same units.
      if (a.aniso_kind == "u_ij") {
        a.u = cm::convert_u_betas(a.u, cell);
        a.u_std = cm::convert_u_betas(a.u_std, cell);
      } else if (a.aniso_kind == "b_ij") {
        a.u = cm::convert_b_betas(a.u, cell);
        a.u_std = cm::convert_b_betas(a.u_std, cell);
      }
      a.aniso_kind = "beta";
    } else {
      a.thermal_kind = "isotr";  // B was taken from U when the atom was read
    }
  }
}

}  // namespace tlvr::structure_files
