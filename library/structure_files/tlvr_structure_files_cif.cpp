// CIF structure reader: the single items (cell, names, formula, symbols,
// wavelength, operators, title, Z), the atom-site loops and the reading of
// one data block into a cell, a space group and an atom list. Every reader
// works on the data names and values that read_cif_text cuts from its lines,
// so that quoted values with blanks, text fields and rows over several lines
// are read as CIF writes them.
#include <algorithm>  // min, max, find
#include <array>
#include <optional>
#include <cctype>  // isalpha, toupper
#include <cmath>   // isfinite, abs, fabs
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
namespace cs = tlvr::crystallographic_symmetry;
namespace mg = tlvr::math_general;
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

// The text of lines first..last as data names and values.
Cif_Text text_of(Structure_Lines lines, int first, int last) {
  Cif_Text text;
  read_cif_text(lines, first, last, text);
  return text;
}

// An item of the text: the line of its name and its first value (nullptr
// when the name has none).
struct Item {
  int line = 0;
  const Cif_Value* value = nullptr;
  explicit operator bool() const { return line > 0; }
};

Item find_item(const Cif_Text& text, std::string_view name) {
  int column = 0;
  const Cif_Table* table = text.find(name, &column);
  if (!table) return {};
  Item item{at1(table->name_lines, column), nullptr};
  if (table->values.size() >= static_cast<std::size_t>(column)) item.value = &table->value(1, column);
  return item;
}

// The first of the names the text holds.
template <std::size_t N>
Item find_any_item(const Cif_Text& text, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names)
    if (Item item = find_item(text, name)) return item;
  return {};
}

// The text without the blanks, tabs and carriage returns around it.
std::string_view without_blanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A value as one line: a text field's lines joined by one blank each, the
// blanks around them dropped.
std::string one_line(const Cif_Value& value) {
  std::string line;
  std::string_view rest = value.text;
  for (;;) {
    const std::size_t end = rest.find('\n');
    const std::string_view part = without_blanks(rest.substr(0, end));
    if (!part.empty()) {
      if (!line.empty()) line += ' ';
      line += part;
    }
    if (end == std::string_view::npos) return line;
    rest.remove_prefix(end + 1);
  }
}

// A value that says nothing: absent, "?" or "." unquoted, or a text field
// holding only one of them.
bool says_nothing(const Cif_Value* value) {
  if (!value || value->is_placeholder()) return true;
  if (value->delimiter != ';') return false;
  const std::string line = one_line(*value);
  return line.empty() || line == "?" || line == ".";
}

// The text of a text-valued item, one line; blank when it says nothing.
template <std::size_t N>
std::string text_item(const Cif_Text& text, int& first, const std::array<std::string_view, N>& names) {
  const Item item = find_any_item(text, names);
  if (!item) return {};
  first = item.line;
  return says_nothing(item.value) ? std::string() : one_line(*item.value);
}

using detail::Number_Reading;
using detail::read_number;
using detail::refused_value;

// The value and standard deviation of a one-number item. False when the
// item is absent or unknown; a value that does not read as one finite
// number is also false, with the module's error naming the item and its
// line.
bool number_item(const Cif_Text& text, int& first, std::string_view name, float& value, float& sd) {
  const Item item = find_item(text, name);
  if (!item || says_nothing(item.value)) return false;
  const std::string word = one_line(*item.value);
  float v = 0.0f, s = 0.0f;
  if (const Number_Reading reading = read_number(word, v, s); reading != Number_Reading::read) {
    set_error(" Error reading the item " + std::string(name) + " on line " + std::to_string(item.value->line) +
              ": " + refused_value(word, reading));
    return false;
  }
  first = item.line;
  value = v;
  sd = s;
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

// The operator texts of the first symmetry item present, up to the
// capacity; the count goes beyond it when more are written. Unknown values
// are passed over. With op_lines, the line of each text kept.
int read_operators(const Cif_Text& text, int& first, std::span<std::string> ops, std::vector<int>* op_lines = nullptr) {
  int n = 0;
  if (op_lines) op_lines->clear();
  for (std::string_view name : symop_items) {
    int column = 0;
    const Cif_Table* table = text.find(name, &column);
    if (!table) continue;
    first = at1(table->name_lines, column);
    for (std::size_t row = 1; row <= table->complete_rows(); ++row) {
      const Cif_Value& v = table->value(row, column);
      if (says_nothing(&v)) continue;
      if (static_cast<std::size_t>(n) < ops.size()) {
        ops[static_cast<std::size_t>(n)] = one_line(v);
        if (op_lines) op_lines->push_back(v.line);
      }
      ++n;
    }
    break;
  }
  return n;
}

// ---- Atom-site loops ----------------------------------------------------------

// The number of a row's column (numbered from 1) with its standard
// deviation; a loop without the column, or an unknown value ("?", "."),
// gives the default. False, with the module's error naming the line, the
// item and the value, when the value is no number a real holds.
bool read_row_number(const Cif_Table& table, std::size_t row, int column, std::string_view item, float& value,
                     float& sd, float unknown) {
  value = unknown;
  sd = 0.0f;
  if (column == 0) return true;
  const Cif_Value& v = table.value(row, column);
  if (v.is_placeholder()) return true;
  const std::string word = one_line(v);
  const Number_Reading reading = read_number(word, value, sd);
  if (reading == Number_Reading::read) return true;
  set_error(" Error reading atoms: line " + std::to_string(v.line) + ", item " + std::string(item) + ", " +
            refused_value(word, reading));
  return false;
}

// False, with the module's error naming the line where the last row starts,
// when the loop's values stop in the middle of a row.
bool rows_complete(const Cif_Table& table) {
  if (table.values.size() % table.names.size() == 0) return true;
  const int line = table.values[table.complete_rows() * table.names.size()].line;
  set_error(" Error reading atoms: the row starting on line " + std::to_string(line) +
            " has fewer values than the loop has items");
  return false;
}

// The anisotropic loop, joined to the atom loop by label: the k-th row of a
// label goes to the k-th atom-loop row of the same whole label (so that
// atoms whose labels repeat each get their own tensor, in order), to
// nothing when that row was passed over (no position). `row_labels` are the
// labels of the atom loop's rows and `row_atoms` the atom each row gave
// (npos for none); `row_isotropic` says which rows the atom loop types as
// isotropic (_atom_site_adp_type Uiso or Biso): where a label names both
// kinds, its anisotropic rows go to the other rows of the label, as a
// writer that gives rows to its anisotropic atoms alone writes them. The
// tensor is read as U_ij, else B_ij, else beta_ij,
// whichever the loop gives all six of; a loop without its label or any
// complete tensor is passed over. A row whose label the atom loop does not
// hold changes nothing, and the notes say so. False, with the module's
// error, when a row does not read or a label has more rows than the atom
// loop has atoms of that label.
bool read_aniso_loop(const Cif_Text& text, const std::vector<std::string>& row_labels,
                     const std::vector<bool>& row_isotropic, const std::vector<std::size_t>& row_atoms,
                     std::vector<Structure_Atom_Type>& atoms) {
  int label_col = 0;
  const Cif_Table* table = text.find("_atom_site_aniso_label", &label_col);
  if (!table) return true;
  struct Tensor_Items {
    std::string_view kind;  // the aniso_kind of the values
    std::array<std::string_view, 6> items;
  };
  static constexpr std::array<Tensor_Items, 3> forms = {{
      {"u_ij",
       {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
        "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"}},
      {"b_ij",
       {"_atom_site_aniso_B_11", "_atom_site_aniso_B_22", "_atom_site_aniso_B_33", "_atom_site_aniso_B_12",
        "_atom_site_aniso_B_13", "_atom_site_aniso_B_23"}},
      {"beta",
       {"_atom_site_aniso_beta_11", "_atom_site_aniso_beta_22", "_atom_site_aniso_beta_33",
        "_atom_site_aniso_beta_12", "_atom_site_aniso_beta_13", "_atom_site_aniso_beta_23"}},
  }};
  const Tensor_Items* form = nullptr;
  std::array<int, 6> u_col{};
  for (const Tensor_Items& f : forms) {
    for (std::size_t k = 0; k < 6; ++k) u_col[k] = table->column(f.items[k]);
    if (std::find(u_col.begin(), u_col.end(), 0) == u_col.end()) {
      form = &f;
      break;
    }
  }
  if (!form) return true;
  if (!rows_complete(*table)) return false;
  // The atom-loop rows of each label, in order, and how many aniso rows
  // each label has had so far.
  std::unordered_map<std::string, std::vector<std::size_t>> rows_of, anisotropic_rows_of;
  for (std::size_t r = 0; r < row_labels.size(); ++r) {
    rows_of[row_labels[r]].push_back(r);
    if (!row_isotropic[r]) anisotropic_rows_of[row_labels[r]].push_back(r);
  }
  for (auto& [label, rows] : rows_of)
    if (const auto typed = anisotropic_rows_of.find(label);
        typed != anisotropic_rows_of.end() && typed->second.size() < rows.size())
      rows = typed->second;
  std::unordered_map<std::string, std::size_t> taken;
  for (std::size_t row = 1; row <= table->complete_rows(); ++row) {
    const Cif_Value& label_value = table->value(row, label_col);
    const std::string label = one_line(label_value);
    const auto found = rows_of.find(label);
    if (found == rows_of.end()) {
      detail::add_note("The anisotropic row of " + su::printable_excerpt(label) + " (line " +
                       std::to_string(label_value.line) + ") names no atom of the atom loop: it is not read");
      continue;
    }
    const std::size_t k = taken[label]++;
    if (k >= found->second.size()) {
      set_error(" Error reading atoms: line " + std::to_string(label_value.line) + ", item _atom_site_aniso_label, " +
                "the label '" + su::printable_excerpt(label) + "' has more anisotropic rows than the atom loop has " +
                "atoms of that label (" + std::to_string(found->second.size()) + ")");
      return false;
    }
    const std::size_t a = row_atoms[found->second[k]];
    if (a == std::string::npos) continue;  // an atom passed over: its tensor with it
    Structure_Atom_Type& atom = atoms[a];
    atom_lists::Tensor6 u{}, s{};
    for (std::size_t k = 0; k < 6; ++k)
      if (!read_row_number(*table, row, u_col[k], form->items[k], u[k], s[k], 0.0f)) return false;
    atom.u = u;
    atom.u_std = s;
    atom.aniso_kind = std::string(form->kind);
    atom.thermal_kind = "aniso";
    atom.biso = 0.0f;
    atom.biso_std = 0.0f;
  }
  return true;
}

// How far each atom's coordinates may lie from the values written, as
// their words say it (coordinate_allowance).
using Coordinate_Allowances = std::vector<std::array<double, 3>>;

// The atom-site loop (the one holding the fractional coordinates) and the
// anisotropic loop of the text; first moves to the loop's first name, then
// to the line after its last value. `allowances`, when asked for, gets
// those of each atom read.
void atoms_of(const Cif_Text& text, int& first, int& n, Structure_Atom_List_Type& atoms,
              Coordinate_Allowances* allowances = nullptr) {
  n = 0;
  atoms = Structure_Atom_List_Type{};  // no records and no count
  if (allowances) allowances->clear();
  constexpr std::array<std::string_view, 3> x_items = {"_atom_site_fract_x", "_atom_site_fract_y",
                                                       "_atom_site_fract_z"};
  const Cif_Table* table = nullptr;
  for (std::size_t k = 0; k < x_items.size() && !table; ++k) table = text.find(x_items[k]);
  if (!table) {
    set_error(" Error reading atoms: no loop gives fractional coordinates (_atom_site_fract_x, _y and _z)");
    return;
  }
  first = table->name_lines.front();
  const int label_col = table->column("_atom_site_label");
  const int type_col = table->column("_atom_site_type_symbol");
  const std::array<int, 3> x_col = {table->column(x_items[0]), table->column(x_items[1]), table->column(x_items[2])};
  const int occ_col = table->column("_atom_site_occupancy");
  const int u_col = table->column("_atom_site_U_iso_or_equiv");
  const int adp_col = table->column("_atom_site_adp_type");
  const int calc_col = table->column("_atom_site_calc_flag");
  const int b_col = u_col == 0 ? table->column("_atom_site_B_iso_or_equiv") : 0;  // B only without U
  if (label_col == 0 || x_col[0] == 0 || x_col[1] == 0 || x_col[2] == 0) {
    // Every item the atoms need that the loop lacks, named.
    std::string missing;
    const auto lacks = [&](int column, std::string_view item) {
      if (column == 0) missing += (missing.empty() ? "" : ", ") + std::string(item);
    };
    lacks(label_col, "_atom_site_label");
    for (std::size_t k = 0; k < x_items.size(); ++k) lacks(x_col[k], x_items[k]);
    set_error(" Error reading atoms: the atom-site loop of line " + std::to_string(first) + " has no " + missing);
    return;
  }
  if (!rows_complete(*table)) return;
  // The oxidation numbers of the atom types, by type symbol: an atom of a
  // type that has one holds it as its charge.
  std::vector<std::pair<std::string, float>> oxidation;
  int oxidation_col = 0;
  if (const Cif_Table* types = text.find("_atom_type_oxidation_number", &oxidation_col)) {
    const int symbol_col = types->column("_atom_type_symbol");
    for (std::size_t row = 1; symbol_col != 0 && row <= types->complete_rows(); ++row) {
      const Cif_Value& number = types->value(row, oxidation_col);
      if (says_nothing(&types->value(row, symbol_col)) || number.is_placeholder()) continue;
      float q = 0.0f, sd = 0.0f;
      const std::string word = one_line(number);
      if (const Number_Reading reading = read_number(word, q, sd); reading != Number_Reading::read) {
        set_error(" Error reading atoms: line " + std::to_string(number.line) +
                  ", item _atom_type_oxidation_number, " + refused_value(word, reading));
        return;
      }
      oxidation.emplace_back(one_line(types->value(row, symbol_col)), q);
    }
  }
  std::vector<Structure_Atom_Type> read;
  std::vector<std::string> row_labels;   // of every row, in order
  std::vector<bool> row_isotropic;       // typed Uiso or Biso
  std::vector<std::size_t> row_atoms;    // the atom each row gave, npos for none
  for (std::size_t row = 1; row <= table->complete_rows(); ++row) {
    Structure_Atom_Type atom;
    // The label is kept whole: atoms the file keeps apart stay apart.
    atom.label = one_line(table->value(row, label_col));
    row_labels.push_back(atom.label);
    row_atoms.push_back(std::string::npos);
    const std::string adp = adp_col != 0 ? su::l_case(one_line(table->value(row, adp_col))) : std::string();
    row_isotropic.push_back(adp == "uiso" || adp == "biso");
    // A type symbol may carry the ion's charge ("Cr3+", "O2-"); an unknown
    // one leaves the label to name the element.
    const bool typed = type_col != 0 && !says_nothing(&table->value(row, type_col));
    const std::string type = typed ? one_line(table->value(row, type_col)) : atom.label;
    atom.chem_symbol = detail::chemical_symbol_of(type);
    if (typed) atom.charge = detail::charge_of_symbol(type);
    for (const auto& [symbol, q] : oxidation)
      if (typed && symbol == type) atom.charge = q;
    atom.scatterer_symbol = typed ? text::cut_to(type, atom_lists::scatterer_symbol_width) : atom.chem_symbol;
    // A site the file flags as a dummy (_atom_site_calc_flag dum, a point
    // such as a centroid, often written at -1 -1 -1 with an occupancy of 2)
    // is no atom of the structure: passed over, and the notes say so.
    if (calc_col != 0) {
      const Cif_Value& flag = table->value(row, calc_col);
      if (!flag.is_placeholder() && su::l_case(one_line(flag)) == "dum") {
        detail::add_note("Atom " + su::printable_excerpt(atom.label) + " (line " + std::to_string(flag.line) +
                         ") is flagged a dummy site (_atom_site_calc_flag dum): it is not read");
        continue;
      }
    }
    // An atom whose position the file leaves unknown ("?" or ".", as dummy
    // atoms are written) is passed over, and the notes say so.
    const auto unknown = std::find_if(x_col.begin(), x_col.end(),
                                      [&](int c) { return table->value(row, c).is_placeholder(); });
    if (unknown != x_col.end()) {
      const Cif_Value& x = table->value(row, *unknown);
      const std::size_t k = static_cast<std::size_t>(unknown - x_col.begin());
      detail::add_note("Atom " + su::printable_excerpt(atom.label) + " (line " + std::to_string(x.line) +
                       ") has no position (" + std::string(x_items[k]) + " is '" + x.text +
                       "'): it is not read");
      continue;
    }
    std::array<double, 3> allowance{};
    for (std::size_t k = 0; k < 3; ++k) {
      if (!read_row_number(*table, row, x_col[k], x_items[k], atom.x[k], atom.x_std[k], 0.0f)) return;
      const Cif_Value& x = table->value(row, x_col[k]);
      const std::string word = one_line(x);
      if (const std::string beyond = detail::coordinate_beyond_cells("coordinate", atom.x[k], word);
          !beyond.empty()) {
        set_error(" Error reading atoms: line " + std::to_string(x.line) + ", item " + std::string(x_items[k]) +
                  ", " + beyond);
        return;
      }
      allowance[k] = detail::coordinate_allowance(word, atom.x_std[k]);
      atom.x_decimals[k] = detail::coordinate_decimals(word);
    }
    if (!read_row_number(*table, row, occ_col, "_atom_site_occupancy", atom.occ, atom.occ_std, 1.0f)) return;
    // An occupancy is the part of the site the atom fills: a negative one
    // is no occupancy, and is not taken as a full site.
    if (atom.occ < 0.0f) {
      const Cif_Value& v = table->value(row, occ_col);
      set_error(" Error reading atoms: line " + std::to_string(v.line) + ", item _atom_site_occupancy, the value '" +
                su::printable_excerpt(one_line(v)) + "' is a negative occupancy");
      return;
    }
    if (b_col != 0) {
      float b = 0.0f, sb = 0.0f;
      if (!read_row_number(*table, row, b_col, "_atom_site_B_iso_or_equiv", b, sb, 0.0f)) return;
      atom.ueq = b / mg::eight_pi2_v<float>;
      atom.biso = b;
      atom.biso_std = sb;
    } else {
      float u = 0.0f, s = 0.0f;
      if (!read_row_number(*table, row, u_col, "_atom_site_U_iso_or_equiv", u, s, 0.0f)) return;
      atom.ueq = u;
      atom.biso = u * mg::eight_pi2_v<float>;
      atom.biso_std = s * mg::eight_pi2_v<float>;
    }
    atom.aniso_kind = "u_ij";
    row_atoms.back() = read.size();
    read.push_back(std::move(atom));
    if (allowances) allowances->push_back(allowance);
  }
  first = (table->values.empty() ? table->name_lines.back() : table->values.back().line) + 1;
  if (!read_aniso_loop(text, row_labels, row_isotropic, row_atoms, read)) return;
  n = static_cast<int>(read.size());
  atoms.natoms = n;
  atoms.atom = std::move(read);
}

// ---- Cell and space group ---------------------------------------------------------

// The six cell items (1, 1, 1, 90, 90, 90 where absent); item_lines, when
// given, receives the line of each item's name (0 where absent).
void cell_of(const Cif_Text& text, int& first, std::array<float, 6>& values, std::array<float, 6>* std_devs,
             std::array<int, 6>* item_lines = nullptr) {
  values = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sd{};
  std::array<int, 6> lines{};
  int where = first;
  for (std::size_t k = 0; k < 6; ++k) {
    int at = first;
    float v = 0.0f, s = 0.0f;
    if (number_item(text, at, cell_items[k], v, s)) {
      values[k] = v;
      sd[k] = s;
      where = at;
      lines[k] = at;
    } else if (structure_error) {
      break;
    }
  }
  first = where;
  if (std_devs) *std_devs = sd;
  if (item_lines) *item_lines = lines;
}

// False, with the module's error naming the item and its line, when a cell
// value lies outside the cell a file may give (lengths above 0 and below
// 10000 angstrom, angles above 0 and below 180 degrees).
bool cell_in_range(const std::array<float, 6>& values, const std::array<int, 6>& item_lines) {
  const std::optional<std::size_t> k = cm::cell_value_out_of_range({values[0], values[1], values[2]},
                                                                  {values[3], values[4], values[5]});
  if (!k) return true;
  set_error(" Line " + std::to_string(item_lines[*k]) + ": " +
            cm::cell_value_refusal(values[*k], *k, cell_items[*k]));
  return false;
}

// a = b = c and alpha = beta = gamma, not 90 degrees: the rhombohedral axes.
bool is_rhombohedral_cell(const std::array<float, 6>& cell) {
  const auto same = [](float x, float y, float tolerance) { return std::abs(x - y) <= tolerance; };
  const float length = 1.0e-4f * cell[0];
  return same(cell[0], cell[1], length) && same(cell[0], cell[2], length) && same(cell[3], cell[4], 1.0e-3f) &&
         same(cell[3], cell[5], 1.0e-3f) && !same(cell[3], 90.0f, 1.0e-3f);
}

// A rhombohedral group built on its hexagonal axes (the default of its
// symbol and number) becomes the same group on rhombohedral axes; false when
// that setting does not build.
bool to_rhombohedral_axes(Group_Symmetry_Type& group, std::string& reason) {
  constexpr std::array<int, 7> rhombohedral = {146, 148, 155, 160, 161, 166, 167};
  if (std::find(rhombohedral.begin(), rhombohedral.end(), group.Spg_Number) == rhombohedral.end() ||
      group.Num_Latt < 3)
    return true;
  const std::string symbol = std::string(trimmed(group.HM_Symbol)) + " :R";
  Group_Symmetry_Type on_r;
  if (!detail::try_group(symbol, on_r, {}, {}, reason, {})) return false;
  group = std::move(on_r);
  return true;
}

// The group of the block: the operators the file lists define it, unless
// each of them is an operator of the group of the Hermann-Mauguin symbol,
// else the Hall symbol (a list of some of its operators, the identity
// alone among them, leaves that group whole); that group is also taken when
// the file lists no operators; the group number comes last. Listed
// operators that build no group are an error, whatever else is given. A symbol or number that
// leaves the axes of a rhombohedral group open takes the rhombohedral axes
// in a rhombohedral cell. False, with the module's error naming the first
// source that failed, when none builds a group.
bool cif_group(const Cif_Text& text, Structure_Lines lines, const std::array<float, 6>& cell,
               Group_Symmetry_Type& group) {
  std::string failed;  // the first source that failed, with its reason
  const bool rhombohedral_cell = is_rhombohedral_cell(cell);
  auto attempt = [&](std::string_view symbol, std::span<const std::string> ops, std::string_view mode,
                     std::string_view what, bool axes_open, Group_Symmetry_Type& made) {
    std::string reason;
    if (detail::try_group(symbol, made, ops, mode, reason, lines) &&
        (!axes_open || !rhombohedral_cell || to_rhombohedral_axes(made, reason)))
      return true;
    detail::reset_group(made);
    if (failed.empty()) failed = std::string(what) + " -> " + reason;
    return false;
  };

  int at = 0, hm_line = 0, hall_line = 0;
  const std::string hm_as_written = text_item(text, hm_line, hm_items);
  const std::string hm = with_setting_suffix(hm_as_written);
  // A setting suffix or a ":" in the symbol says which axes it means.
  const bool hm_axes_open = hm == hm_as_written && hm.find(':') == std::string::npos;
  const std::string hall = text_item(text, hall_line, hall_items);
  at = hall_line > 0 ? hall_line : hm_line;
  Group_Symmetry_Type named;
  bool have_named = false;
  for (const bool is_hall : {false, true}) {
    const std::string& symbol = is_hall ? hall : hm;
    if (trimmed_length(symbol) == 0) continue;
    const std::string what = "the space group symbol '" + su::printable_excerpt(trimmed(symbol)) + "' (line " +
                             std::to_string(is_hall ? hall_line : hm_line) + ")";
    // The group builder reads a symbol of limited width: a longer one is
    // not cut to a symbol the file does not give.
    if (trimmed_length(symbol) > cs::hm_symbol_width) {
      if (failed.empty())
        failed = what + " -> longer than " + std::to_string(cs::hm_symbol_width) + " characters";
      continue;
    }
    // A Hall symbol is read as one even where a Hermann-Mauguin symbol is
    // spelled the same ("P 2" is the twofold axis along c).
    if (attempt(symbol, {}, is_hall ? "HAL" : "", what, !is_hall && hm_axes_open, named)) {
      have_named = true;
      break;
    }
  }

  // Operators the block lists and the reader refuses are an error whatever
  // else the block gives: a symbol or number would give another structure
  // than the file holds.
  std::vector<std::string> ops(max_symmetry_texts);
  std::vector<int> op_lines;  // the line of each
  const int nops = read_operators(text, at, ops, &op_lines);
  if (nops > max_symmetry_texts) {
    detail::reset_group(group);
    set_error(" => Problems with the symmetry operators -> more than " + std::to_string(max_symmetry_texts) +
              " are given");
    return false;
  }
  if (nops > 0) {
    ops.resize(static_cast<std::size_t>(nops));
    Group_Symmetry_Type listed;
    std::string reason;
    // Operators that are some of those of the named group leave it whole;
    // else they are the file's whole list, completed where it misses some
    // of its group's and refused where it closes only by adding what it does
    // not hold.
    const bool named_holds = have_named && detail::try_group({}, listed, ops, "GEN", reason, lines, op_lines) &&
                             detail::holds_operators(named, listed);
    if (!named_holds) {
      if (!detail::try_listed_group(ops, listed, reason, lines, have_named ? &named : nullptr, false, op_lines)) {
        detail::reset_group(group);
        set_error(" => Problems with the symmetry operators -> " + reason);
        return false;
      }
      group = std::move(listed);
      return true;
    }
  }
  if (have_named) {
    group = std::move(named);
    return true;
  }

  for (std::string_view item : number_items) {
    float v = 0.0f, sd = 0.0f;
    if (!number_item(text, at, item, v, sd)) {
      if (structure_error) {
        detail::reset_group(group);
        return false;
      }
      continue;
    }
    // Only a whole number of the tables is turned into an integer.
    const int number = v >= 1.0f && v <= 230.0f ? static_cast<int>(v) : 0;
    if (number != 0 && static_cast<float>(number) == v &&
        attempt(std::to_string(number), {}, {}, "the space group number " + std::to_string(number), true, group))
      return true;
    if (failed.empty()) failed = "the space group number " + su::printable_excerpt(one_line(*find_item(text, item).value));
    break;
  }

  detail::reset_group(group);
  set_error(failed.empty() ? std::string(" => No Space Group/No Symmetry information in this file ")
                           : " => Problems with " + failed);
  return false;
}

// The first text field of the text that is not closed, nullptr when every
// one is: all that follows it would be read as its text.
const Cif_Value* open_text_field(const Cif_Text& text) {
  for (const Cif_Table& table : text.tables)
    for (const Cif_Value& v : table.values)
      if (v.delimiter == ';' && !v.closed) return &v;
  return nullptr;
}

}  // namespace

// ---- Single items ----------------------------------------------------------------

void cif_read_cell(Structure_Lines lines, int& first, int last, std::array<float, 6>& values,
                   std::array<float, 6>* std_devs) {
  cell_of(text_of(lines, first, last), first, values, std_devs);
}

void cif_read_chemical_name(Structure_Lines lines, int& first, int last, std::string& name) {
  name.clear();
  const Cif_Text text = text_of(lines, first, last);
  for (std::string_view item_name : {"_chemical_name_common", "_chemical_name_systematic"}) {
    const Item item = find_item(text, item_name);
    if (!item) continue;
    first = item.line;
    if (!item.value) continue;
    if (!says_nothing(item.value)) name = one_line(*item.value);
    return;
  }
}

void cif_read_formula(Structure_Lines lines, int& first, int last, int& n_types, std::span<std::string> symbols,
                      std::span<float> counts) {
  n_types = 0;
  for (auto& s : symbols) s.clear();
  for (auto& c : counts) c = 0.0f;
  const Cif_Text text = text_of(lines, first, last);
  const Item item = find_item(text, "_chemical_formula_sum");
  if (!item) return;
  first = item.line;
  if (says_nothing(item.value)) return;
  const std::string value = one_line(*item.value);
  if (value.empty() || value.front() == '?') return;
  std::array<std::string, max_formula_words> words;
  int nw = 0;
  su::getword(value, words, nw);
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
  symbol = text_item(text_of(lines, first, last), first, hall_items);
}

void cif_read_hm_symbol(Structure_Lines lines, int& first, int last, std::string& symbol) {
  symbol = with_setting_suffix(text_item(text_of(lines, first, last), first, hm_items));
}

void cif_read_wavelength(Structure_Lines lines, int& first, int last, float& wavelength) {
  wavelength = 0.71073f;
  float v = 0.0f, s = 0.0f;
  if (number_item(text_of(lines, first, last), first, "_diffrn_radiation_wavelength", v, s)) wavelength = v;
}

void cif_read_symmetry_ops(Structure_Lines lines, int& first, int last, int& n, std::span<std::string> ops) {
  for (auto& op : ops) op.clear();
  n = std::min<int>(read_operators(text_of(lines, first, last), first, ops), static_cast<int>(ops.size()));
}

void cif_read_title(Structure_Lines lines, int& first, int last, std::string& title) {
  constexpr std::array<std::string_view, 1> title_item = {"_publ_section_title"};
  title = text_item(text_of(lines, first, last), first, title_item);
}

void cif_read_phase_name(Structure_Lines lines, int& first, int last, std::string& name) {
  constexpr std::array<std::string_view, 1> phase_item = {"_pd_phase_name"};
  name = text_item(text_of(lines, first, last), first, phase_item);
}

void cif_read_z(Structure_Lines lines, int& first, int last, int& z) {
  z = 0;
  float v = 0.0f, s = 0.0f;
  // Z counts formula units: a value no integer holds is no Z.
  if (number_item(text_of(lines, first, last), first, "_cell_formula_units_Z", v, s) && std::fabs(v) < 1.0e6f)
    z = static_cast<int>(v);
}

void cif_read_atoms(Structure_Lines lines, int& first, int last, int& n, Structure_Atom_List_Type& atoms) {
  atoms_of(text_of(lines, first, last), first, n, atoms);
}

// ---- One data block ----------------------------------------------------------------

namespace {

void read_cif_structure(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> block);

}  // namespace

void read_structure_cif(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> block) {
  read_cif_structure(lines, nlines, cell, group, atoms, frame, block);
  if (!structure_error) return;
  // A block that fails leaves no part of a structure behind.
  cell = Cell_Type{};
  detail::reset_group(group);
  atoms = Structure_Atom_List_Type{};
}

namespace {

// The structure of one data block; the module's error raised on failure.
void read_cif_structure(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> block) {
  atoms = Structure_Atom_List_Type{};  // no records and no count
  detail::reset_group(group);
  structure_notes.clear();
  nlines = std::clamp<long long>(nlines, 0, static_cast<long long>(lines.size()));

  // The phases, as the phase listing numbers them; a file without any
  // block header is one block.
  std::vector<detail::Cif_Block> blocks = detail::cif_phase_blocks(lines.first(static_cast<std::size_t>(nlines)));
  if (blocks.empty()) blocks.push_back({std::string(), 1, nlines});
  const int k = block.value_or(1);
  if (k < 1 || k > static_cast<int>(blocks.size())) {
    set_error(" => Data block number " + std::to_string(k) + " is not in this file (it holds " +
              std::to_string(blocks.size()) + ")");
    return;
  }
  const int first = at1(blocks, k).first;
  const int last = at1(blocks, k).last;
  const Cif_Text text = text_of(lines, first, last);
  if (const Cif_Value* open = open_text_field(text)) {
    set_error(" => The text field opened on line " + std::to_string(open->line) +
              " is not closed: the lines after it would be read as its text");
    return;
  }
  // A fault of the syntax (an item without its value, a value of no name, a
  // loop ending in the middle of a row) leaves the items around it in doubt.
  if (!text.fault.empty()) {
    set_error(" => The data block is damaged: " + text.fault);
    return;
  }

  // Cell: its lengths must be given, as numbers; an angle not given is the
  // one its lattice fixes, else the 90 degrees of the dictionary. An angle
  // given unknown ("?", ".") is one not given where the group fixes it; a
  // length so given is no cell.
  std::array<float, 6> par = {0.0f, 0.0f, 0.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sd{};
  std::array<int, 6> cell_lines{};
  std::array<std::string, 6> unknown;  // the refusal of an angle given unknown, the group not fixing it
  detail::Given_Cell given;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::string name(cell_items[k]);
    const Item item = find_item(text, name);
    given.given[k] = static_cast<bool>(item);
    if (item && item.value) given.precision[k] = detail::digits_precision(one_line(*item.value));
    if (!item && k >= 3) continue;
    if (!item) {
      set_error(" => The cell item " + name + " is not given in this data block");
      return;
    }
    if (says_nothing(item.value)) {
      const std::string refusal = " => The cell item " + name + " on line " + std::to_string(item.line) +
                                  " has no value" +
                                  (item.value ? " ('" + su::printable_excerpt(one_line(*item.value)) + "')"
                                              : std::string());
      if (k < 3 || !item.value) {
        set_error(refusal);
        return;
      }
      unknown[k] = refusal;
      given.given[k] = false;
      continue;
    }
    int at = first;
    if (!number_item(text, at, name, par[k], sd[k])) return;
    cell_lines[k] = at;
  }
  if (!cell_in_range(par, cell_lines)) return;
  int at = first;
  cm::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, detail::frame_or_default(frame),
                       cm::Vec3<float>{sd[0], sd[1], sd[2]}, cm::Vec3<float>{sd[3], sd[4], sd[5]});
  if (cm::crys_error) {
    set_error(" => The cell of this data block is no cell: " + std::string(detail::adjusted(cm::crys_error_text)));
    return;
  }

  // Atoms.
  at = first;
  int n = 0;
  Coordinate_Allowances allowances;
  atoms_of(text, at, n, atoms, &allowances);
  if (structure_error) return;

  if (!cif_group(text, lines, par, group)) return;

  // An angle given unknown must be one the group fixes.
  for (std::size_t k = 3; k < 6; ++k)
    if (!unknown[k].empty() && !detail::group_fixes_angle(group, k, given.given)) {
      const std::string symbol(trimmed(group.HM_Symbol));
      set_error(unknown[k] + ", and the group" +
                (symbol.empty() || text::starts_with_nocase(symbol, "Unknown") ? std::string() : " " + symbol) +
                " does not fix it");
      atoms = Structure_Atom_List_Type{};
      detail::reset_group(group);
      return;
    }

  // The cell must be one of the group (beyond the precision of its digits
  // and its standard deviations); an angle not given is the one its
  // lattice fixes.
  given.values = par;
  for (std::size_t k = 0; k < 6; ++k) given.sd[k] = sd[k];
  if (const std::optional<detail::Cell_Refusal> refusal = detail::cell_against_group(given, group, cell_items)) {
    set_error(" => The cell of this data block does not have the symmetry of its group: " +
              detail::cell_refusal_text(given, *refusal, cell_items[refusal->index], group) + " (line " +
              std::to_string(cell_lines[refusal->index]) + ")");
    atoms = Structure_Atom_List_Type{};
    detail::reset_group(group);
    return;
  }
  if (given.values != par) {
    par = given.values;
    cm::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, detail::frame_or_default(frame),
                         cm::Vec3<float>{sd[0], sd[1], sd[2]}, cm::Vec3<float>{sd[3], sd[4], sd[5]});
  }

  // Multiplicities, occupancy factors and thermal parameters.
  const float m_general = static_cast<float>(group.Multiplicity);
  for (int i = 1; i <= atoms.natoms; ++i) {
    Structure_Atom_Type& a = at1(atoms.atom, i);
    // The chemical occupancy (1 where the file gives none) becomes the
    // factor of the refinement, and its deviation with it.
    a.mult = detail::place_on_site(a, group, at1(allowances, i));
    const float factor = static_cast<float>(a.mult) / m_general;
    a.occ *= factor;
    a.occ_std *= factor;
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

}  // namespace

}  // namespace tlvr::structure_files
