// SHELX instruction-file writer: a starting .ins file from a cell, a group
// and, for a refinement, the atoms; and its pieces (the symmetry lines, the
// labels an instruction file can hold, the atom lines), which the engine's
// own instruction file writes with.
#include <algorithm>  // find_if, max
#include <array>
#include <charconv>  // to_chars: the shortest text that gives a value back
#include <cctype>    // isalpha, isalnum
#include <cmath>     // fabs, floor, lround, isfinite
#include <cstdio>    // snprintf
#include <limits>    // infinity: the last place of a coordinate
#include <set>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // eight_pi2_v: B to U
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"  // element_table: the symbols SFAC may name
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace mg = tlvr::math_general;
namespace fio = tlvr::fortran_io;
using text::trimmed;

namespace {

// The longest label an instruction file holds.
constexpr std::size_t shx_label_width = 4;

// The shortest text that gives the value back as a single-precision real.
std::string shortest_text(float v) {
  std::array<char, 48> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return std::string(buffer.data(), written.ptr);
}

// Coordinates have five decimals at least, as result files write them
// (0.041 as 0.04100).
constexpr int coordinate_decimals = 5;

// The centring translations of the LATT codes 1 to 7 (P, I, R obverse, F,
// A, B, C), the origin left out.
const std::array<std::vector<std::array<float, 3>>, 8>& lattice_translations() {
  static const std::array<std::vector<std::array<float, 3>>, 8> table = {{
      {},
      {},
      {{0.5f, 0.5f, 0.5f}},
      {{2.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 3}},
      {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}},
      {{0.0f, 0.5f, 0.5f}},
      {{0.5f, 0.0f, 0.5f}},
      {{0.5f, 0.5f, 0.0f}},
  }};
  return table;
}

bool same_translation(const std::array<float, 3>& a, const crystal_metrics::Vec3<float>& b) {
  for (std::size_t k = 0; k < 3; ++k) {
    const float d = a[k] - b[k];
    if (std::fabs(d - std::round(d)) > 1.0e-4f) return false;
  }
  return true;
}

// The LATT code (1 to 7) whose centring translations are the group's; 0
// when no code names them (a centring of another setting).
int lattice_code(const Group_Symmetry_Type& group) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(group.Num_Latt, 1)),
                                              group.Latt_trans.size());
  for (int code = 1; code <= 7; ++code) {
    const auto& wanted = lattice_translations()[static_cast<std::size_t>(code)];
    if (wanted.size() + 1 != std::max<std::size_t>(n, 1)) continue;
    bool all = true;
    for (const auto& t : wanted) {
      bool found = false;
      for (std::size_t k = 1; k < n && !found; ++k) found = same_translation(t, group.Latt_trans[k]);
      all = all && found;
    }
    if (all) return code;
  }
  return 0;
}

// A label an instruction file holds: one to four letters and digits,
// opening with a letter, naming no instruction.
bool holdable_label(std::string_view label) {
  if (label.empty() || label.size() > shx_label_width || !std::isalpha(static_cast<unsigned char>(label[0])))
    return false;
  for (char c : label)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return !detail::is_shelx_instruction(label);
}

// The letters and digits of the label.
std::string cleaned(std::string_view label) {
  std::string out;
  for (char c : label)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The number k written in base 36 (digits, then capital letters).
std::string base36(int k) {
  constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out;
  do {
    out.insert(out.begin(), digits[static_cast<std::size_t>(k % 36)]);
    k /= 36;
  } while (k > 0);
  return out;
}

// The tensor of an anisotropic atom as U_ij (11 22 33 12 13 23), whatever
// kind it is held in.
cm::Tensor6 u_of(const Structure_Atom_Type& a, const Cell_Type& cell) {
  if (a.aniso_kind == "beta") return cm::convert_betas_u(a.u, cell);
  if (a.aniso_kind == "b_ij") {
    cm::Tensor6 u = a.u;
    for (float& v : u) v /= mg::eight_pi2_v<float>;
    return u;
  }
  return a.u;
}

// Whether the two upper-case characters ("FE", "O ") name an element of
// the periodic table or deuterium (not the table's zero scatterer, boron-11
// or names no longer in use), as a SHELX type is.
bool names_element(const std::string& key) {
  namespace sc = tlvr::scattering_chemistry;
  constexpr std::size_t elements = 103;  // the rows by atomic number
  if (sc::element_table.empty()) sc::fill_element_table();
  for (std::size_t r = 0; r < sc::element_table.size(); ++r)
    if (sc::element_table[r].symbol == key) return r < elements || key == "D ";
  return false;
}

// The letters, at most two and in upper case, that open a chemical symbol.
std::string opening_letters(std::string_view chem_symbol) {
  std::string letters;
  for (char c : trimmed(chem_symbol)) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || letters.size() == 2) break;
    letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return letters;
}

}  // namespace

std::string element_of(std::string_view chem_symbol) {
  const std::string letters = opening_letters(chem_symbol);
  if (letters.size() == 2 && names_element(letters)) return letters;
  if (!letters.empty() && names_element(letters.substr(0, 1) + ' ')) return letters.substr(0, 1);
  return {};
}

std::string detail::shelx_fixed_text(float p) {
  const auto gives_back = [&](const std::string& t) {
    double q = 0.0, value = 0.0;
    int m = 0;
    return read_number(t, q) == Number_Reading::read && shelx_decode(q, 0, {}, value, m) && m == 1 &&
           static_cast<float>(value) == p;
  };
  if (!std::isfinite(p) || std::fabs(p) >= 5.0f) return shortest_text(p);
  // 10 + p written digit for digit when p is not negative ("0.083333336"
  // gives "10.083333336"); else with as many decimals as p's shortest text,
  // then more, until it reads back.
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), p, std::chars_format::fixed);
  const std::string fixed(buffer.data(), written.ptr);
  if (p >= 0.0f && fixed.size() >= 1 && fixed[0] >= '0' && fixed[0] <= '4') {
    const std::string t = "1" + fixed;
    if (gives_back(t)) return t;
  }
  const std::size_t point = fixed.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(fixed.size() - point - 1);
  for (int d = std::max(decimals, 1); d <= 17; ++d) {
    std::snprintf(buffer.data(), buffer.size(), "%.*f", d, 10.0 + static_cast<double>(p));
    if (gives_back(buffer.data())) return buffer.data();
  }
  // A value 10 + p cannot give back in double precision (a p below 1e-15
  // or so): written plain, refinable, with its value kept.
  return shortest_text(p);
}

Shx_Symmetry shx_symmetry(const Group_Symmetry_Type& group) {
  const int code = lattice_code(group);
  const int reduced = std::max(group.Num_Reduced, 1);
  // The operators the reader does not add itself: the reduced set (with
  // the inverted ones when the inversion is off the origin), or, for a
  // centring no code names, every operator.
  int last = group.Centro_Code == 0 ? 2 * reduced : reduced;
  if (code == 0) last = group.Multiplicity;
  Shx_Symmetry out;
  out.latt = (code == 0 ? 1 : code) * (group.Centro_Code == 2 && code != 0 ? 1 : -1);
  for (int k = 2; k <= last && k <= static_cast<int>(group.SymopSymb.size()); ++k)
    out.symm.push_back(su::u_case(trimmed(at1(group.SymopSymb, k))));
  return out;
}

std::vector<std::string> shx_symmetry_lines(const Group_Symmetry_Type& group) {
  const Shx_Symmetry symmetry = shx_symmetry(group);
  std::vector<std::string> lines = {"LATT " + std::to_string(symmetry.latt)};
  for (const std::string& op : symmetry.symm) lines.push_back("SYMM " + op);
  return lines;
}

std::vector<std::string> shx_atom_labels(std::span<const Structure_Atom_Type> atoms, std::vector<std::string>* notes) {
  std::vector<std::string> labels(atoms.size());
  std::set<std::string> taken;  // upper case: the format ignores case
  std::vector<std::size_t> changed;
  // Labels the file holds as they are keep them; the others, cleaned of
  // what the format does not hold and cut, when that is free, else the
  // element and a number.
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const std::string label(trimmed(atoms[i].label));
    if (holdable_label(label) && taken.insert(su::u_case(label)).second) labels[i] = label;
  }
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (!labels[i].empty()) continue;
    changed.push_back(i);
    const std::string clean = cleaned(atoms[i].label).substr(0, shx_label_width);
    if (holdable_label(clean) && taken.insert(su::u_case(clean)).second) {
      labels[i] = clean;
      continue;
    }
    // The element: the letters that open the chemical symbol ("FE3+" gives FE).
    std::string element;
    for (char c : trimmed(atoms[i].chem_symbol)) {
      if (!std::isalpha(static_cast<unsigned char>(c)) || element.size() == 2) break;
      element += c;
    }
    if (element.empty()) element = "X";
    for (int k = 1; labels[i].empty(); ++k) {
      const std::string number = base36(k);
      const std::string stem = element.size() + number.size() <= shx_label_width ? element : element.substr(0, 1);
      if (stem.size() + number.size() > shx_label_width) break;
      const std::string candidate = stem + number;
      if (holdable_label(candidate) && taken.insert(su::u_case(candidate)).second) labels[i] = candidate;
    }
    if (labels[i].empty()) {
      detail::set_error(" => The atom " + su::printable_excerpt(atoms[i].label) +
                        " has no label left that an instruction file holds (four letters and digits)");
      return {};
    }
  }
  if (notes)
    for (std::size_t i : changed)
      notes->push_back("The atom '" + su::printable_excerpt(atoms[i].label) + "' is written as " + labels[i] +
                       ": a SHELX label holds at most four letters and digits, opens with a letter, names no "
                       "instruction and is not given twice");
  return labels;
}

std::vector<std::string> shx_atom_lines(std::string_view label, int type, const Structure_Atom_Type& atom,
                                        const Cell_Type& cell, const Group_Symmetry_Type* group) {
  std::string line = text::padded(label, shx_label_width) + fio::fmt("(i3)", type);
  // Coordinates beyond the plain range of the format (|x| > 5) are taken
  // back into the cell: a code would read them as another value.
  Structure_Atom_Type in_cell = atom;
  for (float& x : in_cell.x)
    if (std::fabs(x) > 5.0f) x -= std::floor(x);
  for (const std::string& x : coordinate_texts(in_cell, group, coordinate_decimals, false)) line += "  " + x;
  line += "  " + detail::shelx_fixed_text(atom.occ);
  if (atom.thermal_kind == "aniso") {
    const cm::Tensor6 u = u_of(atom, cell);
    line += "  " + shortest_text(u[0]) + "  " + shortest_text(u[1]) + " =";
    return {line, "    " + shortest_text(u[2]) + "  " + shortest_text(u[5]) + "  " + shortest_text(u[4]) + "  " +
                      shortest_text(u[3])};
  }
  return {line + "  " + shortest_text(atom.biso / mg::eight_pi2_v<float>)};
}

namespace {

// The atom with its coordinates beyond -5 to 5 taken into the cell, and
// placed there on the special position it lies on within the rounding
// single precision gave it so far out (half a unit of the last place of
// each coordinate moved): the position written keeps the site of the atom,
// which the digits of its fractions alone would not give back.
Structure_Atom_Type in_cell_on_its_site(const Structure_Atom_Type& atom, const Group_Symmetry_Type& group) {
  Structure_Atom_Type a = atom;
  std::array<double, 3> allowance{};
  bool moved = false;
  for (std::size_t k = 0; k < 3; ++k) {
    const float x = atom.x[k];
    if (!(std::fabs(x) > 5.0f) || !std::isfinite(x)) continue;
    a.x[k] = static_cast<float>(static_cast<double>(x) - std::floor(static_cast<double>(x)));
    allowance[k] = 0.5 * (static_cast<double>(std::nextafter(std::fabs(x), std::numeric_limits<float>::infinity())) - std::fabs(x));
    moved = true;
  }
  if (moved && group.Multiplicity > 0)
    a.x = crystallographic_symmetry::site_within(a.x, group, {allowance[0], allowance[1], allowance[2]}).position;
  return a;
}

}  // namespace

void write_shx_ins_file(std::string_view filename, int mode, std::string_view title, float wavelength, int z,
                        const Cell_Type& cell, const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(atoms.natoms, 0)), atoms.atom.size());
  const std::span<const Structure_Atom_Type> listed = std::span(atoms.atom).first(n);
  structure_notes.clear();
  // What the file cannot hold is refused before it is opened: its SFAC and
  // UNIT lines need atoms, each of an element.
  std::vector<std::string> notes;
  std::vector<std::string> labels;
  if (n == 0) {
    detail::set_error(" => The structure has no atom: a SHELX file names the elements of its atoms (SFAC) and "
                      "their number in the cell (UNIT); nothing is written");
    return;
  }
  std::vector<std::string> elements(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Structure_Atom_Type& a = listed[i];
    elements[i] = element_of(a.chem_symbol);
    if (elements[i].empty()) {
      detail::set_error(" => The atom " + su::printable_excerpt(a.label) + " cannot be written in a SHELX file: " +
                        "its chemical symbol '" + su::printable_excerpt(a.chem_symbol) +
                        "' names no element (SFAC); nothing is written");
      return;
    }
    if (elements[i] != opening_letters(a.chem_symbol))
      notes.push_back("The atom '" + su::printable_excerpt(a.label) + "' is written of the element " + elements[i] +
                      ": its chemical symbol '" + su::printable_excerpt(a.chem_symbol) + "' names none");
  }
  if (mode == 2) {
    for (const Structure_Atom_Type& a : listed) {
      const bool aniso = a.thermal_kind == "aniso";
      const cm::Tensor6 u = aniso ? u_of(a, cell) : cm::Tensor6{};
      const float u_iso = a.biso / mg::eight_pi2_v<float>;
      const bool u_readable =
          aniso ? std::all_of(u.begin(), u.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 5.0f; })
                : std::isfinite(u_iso) && std::fabs(u_iso) <= 5.0f && !(u_iso <= -0.5f);
      if (!std::isfinite(a.occ) || std::fabs(a.occ) >= 5.0f || !u_readable) {
        detail::set_error(" => The atom " + su::printable_excerpt(a.label) + " cannot be written in a SHELX file: " +
                          (u_readable ? "its occupancy " + shortest_text(a.occ)
                                      : std::string("its displacement parameters")) +
                          " would read back as a code of the format (it holds values from -5 to 5, an isotropic U"
                          " above -0.5)");
        return;
      }
    }
    labels = shx_atom_labels(listed, &notes);
    if (structure_error) return;
  }
  const int lun = detail::open_for_writing(filename);
  if (lun == 0) return;
  fio::write_record(lun, "TITL " + std::string(trimmed(title)));
  for (const std::string& note : notes) fio::write_record(lun, "REM " + note);
  // The cell with the digits that give it back.
  std::string cell_line = "CELL " + shortest_text(wavelength), zerr = "ZERR " + std::to_string(z);
  for (std::size_t k = 0; k < 3; ++k) cell_line += "  " + shortest_text(cell.Lengths[k]);
  for (std::size_t k = 0; k < 3; ++k) cell_line += "  " + shortest_text(cell.Angles[k]);
  for (std::size_t k = 0; k < 3; ++k) zerr += "  " + shortest_text(cell.Lengths_Sig[k]);
  for (std::size_t k = 0; k < 3; ++k) zerr += "  " + shortest_text(cell.Angles_Sig[k]);
  fio::write_record(lun, cell_line);
  fio::write_record(lun, zerr);
  for (const std::string& line : shx_symmetry_lines(group)) fio::write_record(lun, line);

  // Scattering types: the elements in order of first appearance, with the
  // number of atoms of each in the cell.
  std::vector<std::string> types;
  std::vector<float> in_cell;
  std::vector<int> type_of(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Structure_Atom_Type& a = listed[i];
    const std::string& symbol = elements[i];
    std::size_t t = 0;
    while (t < types.size() && types[t] != symbol) ++t;
    if (t == types.size()) {
      types.push_back(symbol);
      in_cell.push_back(0.0f);
    }
    in_cell[t] += a.occ * static_cast<float>(group.Multiplicity);
    type_of[i] = static_cast<int>(t) + 1;
  }
  std::string sfac = "SFAC", unit = "UNIT";
  for (std::size_t t = 0; t < types.size(); ++t) {
    sfac += " " + types[t];
    unit += " " + std::to_string(std::isfinite(in_cell[t]) ? std::lround(in_cell[t]) : 0L);
  }
  fio::write_record(lun, sfac);
  fio::write_record(lun, unit);
  if (mode == 0) fio::write_record(lun, "PATT ");
  if (mode == 1) fio::write_record(lun, "TREF ");
  if (mode == 2) {
    for (const char* l : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) fio::write_record(lun, l);
    for (std::size_t i = 0; i < n; ++i)
      for (const std::string& line :
           shx_atom_lines(labels[i], type_of[i], in_cell_on_its_site(listed[i], group), cell, &group))
        fio::write_record(lun, line);
  }
  fio::write_record(lun, "HKLF 4");
  fio::write_record(lun, "END ");
  fio::close_unit(lun);
  structure_notes = std::move(notes);
}

}  // namespace tlvr::structure_files
