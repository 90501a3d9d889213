// What the tests of kesmag share: a generated data base in the layout of the
// text file (the point operators taken from the library's own tables, 1651
// small groups of all four types, written with quoted texts, records broken
// over lines and trailing text), its installation under a PRADEX folder, and
// PRADEX set for the length of a test.
#pragma once

#include <cstdlib>  // setenv, unsetenv, getenv
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "magnetic_database.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tool_tests.h"

namespace kesmag_testing {

namespace mdb = magnetic_database;
namespace cs = tlvr::crystallographic_symmetry;

// ---- The tables ----------------------------------------------------------------

// Row k: the Seitz label k of the library as the name, the coordinate
// triplet k of the library's operation table as the symbol and its matrix.
// The two tables number the operations differently, so a row's name and
// matrix need not belong together; the reports never print these rows, and
// the tests only ask that they are read back as written.
template <std::size_t N>
std::array<mdb::Point_Operator_Row_Type, N> point_rows(const std::array<std::string_view, N>& labels,
                                                       const std::array<std::string_view, N>& triplets) {
  std::array<mdb::Point_Operator_Row_Type, N> rows{};
  for (std::size_t k = 0; k < N; ++k) {
    std::string triplet;
    for (char c : triplets[k])
      if (c != ' ' && c != '(' && c != ')') triplet += c;
    rows[k].number = static_cast<int>(k) + 1;
    rows[k].name = std::string(labels[k]);
    rows[k].symbol = triplet.substr(0, mdb::operator_symbol_width);
    cs::read_xsym(triplet, 1, rows[k].matrix, false);
  }
  return rows;
}

inline std::array<mdb::Point_Operator_Row_Type, 48> nonhexagonal_rows() {
  return point_rows(cs::seitz_cub, cs::xyz_cub);
}
inline std::array<mdb::Point_Operator_Row_Type, 24> hexagonal_rows() {
  return point_rows(cs::seitz_hex, cs::xyz_hex);
}

inline bool hexagonal_family(int family) {
  return family >= mdb::first_hexagonal_family && family <= mdb::last_hexagonal_family;
}

// Entry k of the generated data base. Families run 1..230 over and over, so
// every family has seven or eight groups; the types run 2, 3, 4, 1, ...; the
// Litvin numbers swap neighbours (k odd takes k + 1), so that a search by it
// finds the entry next to the number.
inline mdb::Magnetic_Group_Entry_Type fixture_group(int k) {
  mdb::Magnetic_Group_Entry_Type g;
  const int family = 1 + (k - 1) % 230;
  const int serial = 1 + (k - 1) / 230;
  const int litvin = k == mdb::group_count ? k : (k % 2 == 1 ? k + 1 : k - 1);
  g.magnetic_type = 1 + k % 4;
  g.bns_number = {family, serial};
  g.bns_label = std::to_string(family) + "." + std::to_string(serial);
  g.bns_symbol = "B" + std::to_string(k) + (k % 7 == 0 ? "/m'" : "");
  g.og_number = {family, serial + 1, litvin};
  g.og_label = std::to_string(family) + "." + std::to_string(serial + 1) + "." + std::to_string(litvin);
  g.og_symbol = "O" + std::to_string(k) + (k % 11 == 0 ? ",c" : "");
  const bool type4 = g.magnetic_type == 4;
  const int rows = hexagonal_family(family) ? 24 : 48;
  auto operators = [&](int shift) {
    std::vector<mdb::Magnetic_Operator_Type> ops;
    for (int j = 0; j < g.operator_count; ++j)
      ops.push_back({1 + (j * 5 + k + shift) % rows, {{j % 2, 0, (j * k + shift) % 3}, 6},
                     (g.magnetic_type >= 3 && j % 2 == 1) ? -1 : 1});
    return ops;
  };
  auto lattice = [](int m) {
    const std::vector<mdb::Rational_Vector_Type> all = {{{0, 0, 0}, 1}, {{1, 1, 0}, 2}, {{1, 0, 1}, 2}};
    return std::vector<mdb::Rational_Vector_Type>(all.begin(), all.begin() + m);
  };
  g.operator_count = 1 + k % 8;
  g.bns_operators = operators(0);
  g.bns_lattice_count = 1 + k % 3;
  g.bns_lattice = lattice(g.bns_lattice_count);
  if (type4) {
    g.og_bns_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
    g.og_bns_origin = {{0, 0, 1}, 4};
    g.og_operators = operators(1);
    g.og_lattice_count = 1 + (k + 1) % 3;
    g.og_lattice = lattice(g.og_lattice_count);
  }
  g.site_count = 1 + k % 3;
  for (int i = 0; i < g.site_count; ++i) {
    mdb::Wyckoff_Site_Entry_Type site;
    site.position_count = 1 + (i + k) % 4;
    site.multiplicity = site.position_count * g.bns_lattice_count;
    site.letter = std::string(1, static_cast<char>('a' + i));
    auto positions = [&](int shift) {
      std::vector<mdb::Magnetic_Position_Type> list;
      for (int j = 0; j < site.position_count; ++j) {
        mdb::Magnetic_Position_Type p;
        p.translation = {{i, 0, j + shift}, 4};
        p.crystal_matrix = cs::reference_rotations[static_cast<std::size_t>((k + j + shift) % 24)];
        const int sign = (g.magnetic_type >= 3 && j % 2 == 1) ? -1 : 1;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) p.magnetic_matrix[r][c] = sign * p.crystal_matrix[r][c];
        list.push_back(p);
      }
      return list;
    };
    site.bns_positions = positions(0);
    if (type4) site.og_positions = positions(1);
    g.sites.push_back(site);
  }
  return g;
}

inline std::vector<mdb::Magnetic_Group_Entry_Type> fixture_groups() {
  std::vector<mdb::Magnetic_Group_Entry_Type> groups;
  for (int k = 1; k <= mdb::group_count; ++k) groups.push_back(fixture_group(k));
  return groups;
}

// ---- The text ----------------------------------------------------------------------

// A text value in one of the file's three forms: bare when it can be, in
// apostrophes (doubled inside) or in quotation marks.
inline std::string text_value(const std::string& text, int style) {
  const bool bare_possible = !text.empty() && text.find_first_of(" ,/'\"") == std::string::npos;
  if (style % 3 == 0 && bare_possible) return text;
  if (style % 3 == 1 || text.find('"') != std::string::npos) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  }
  return "\"" + text + "\"";
}

inline std::string joined(const std::vector<int>& values, const std::string& separator) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? separator : "") + std::to_string(values[i]);
  return line;
}

inline std::vector<int> columns(const mdb::Mat3<int>& m) {
  std::vector<int> v;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) v.push_back(m[i][j]);
  return v;
}

inline std::vector<int> rational_values(const mdb::Rational_Vector_Type& t) {
  return {t.numerators[0], t.numerators[1], t.numerators[2], t.denominator};
}

struct Database_Text {
  std::string rows;                 // the two point-operator tables
  std::vector<std::string> blocks;  // block k at blocks[k - 1]
  std::string whole() const {
    std::string text = rows;
    for (const std::string& b : blocks) text += b;
    return text;
  }
};

template <std::size_t N>
std::string rows_text(const std::array<mdb::Point_Operator_Row_Type, N>& rows) {
  std::string text;
  for (const mdb::Point_Operator_Row_Type& r : rows) {
    const int k = r.number;
    text += std::to_string(k) + " " + text_value(r.name, k) + (k % 4 == 0 ? ", " : " ") + text_value(r.symbol, k + 1);
    // Some rows carry their matrix on the next line, some trailing text.
    text += k % 5 == 0 ? "\n" : " ";
    text += joined(columns(r.matrix), k % 2 ? " " : ",") + (k % 3 == 0 ? "   row " + std::to_string(k) : "") + "\n";
  }
  return text;
}

// A group block in the varied forms a data base may take: commas or blanks,
// records broken over lines, trailing text after the last value. For a
// type-4 group a second entry may give the BNS part (its operators, lattice
// and sites with their headers) while the OG part comes from the first.
inline std::string block_text(const mdb::Magnetic_Group_Entry_Type& g, int k,
                              const mdb::Magnetic_Group_Entry_Type* bns_part = nullptr) {
  const mdb::Magnetic_Group_Entry_Type& b = bns_part ? *bns_part : g;
  const std::string sep = k % 3 == 0 ? ", " : " ";
  std::string t;
  t += std::to_string(g.bns_number[0]) + sep + std::to_string(g.bns_number[1]) + sep + text_value(g.bns_label, k) +
       sep + text_value(g.bns_symbol, k + 1) + (k % 5 == 0 ? "\n" : sep);
  t += joined({g.og_number[0], g.og_number[1], g.og_number[2]}, sep) + sep + text_value(g.og_label, k + 2) + sep +
       text_value(g.og_symbol, k) + (k % 5 == 0 ? "   trailing words\n" : "\n");
  t += std::to_string(g.magnetic_type) + "\n";
  const bool type4 = g.magnetic_type == 4;
  if (type4) {
    std::vector<int> v = columns(g.og_bns_matrix);
    for (int x : rational_values(g.og_bns_origin)) v.push_back(x);
    t += joined(v, sep) + "  ! transformation\n";
  }
  auto operators = [&](const std::vector<mdb::Magnetic_Operator_Type>& ops) {
    t += std::to_string(ops.size()) + "\n";
    for (std::size_t j = 0; j < ops.size(); ++j) {
      std::vector<int> v = {ops[j].point_operator};
      for (int x : rational_values(ops[j].translation)) v.push_back(x);
      v.push_back(ops[j].time_reversal);
      t += (j ? (k % 2 == 0 ? "\n" : sep) : "") + joined(v, sep);
    }
    t += "\n";
  };
  auto lattice = [&](const std::vector<mdb::Rational_Vector_Type>& list) {
    t += std::to_string(list.size()) + (k % 4 == 1 ? " translations\n" : "\n");
    for (std::size_t j = 0; j < list.size(); ++j) t += (j ? sep : "") + joined(rational_values(list[j]), sep);
    t += "\n";
  };
  auto sites = [&](const mdb::Magnetic_Group_Entry_Type& from, bool og) {
    t += std::to_string(from.sites.size()) + "\n";
    for (const mdb::Wyckoff_Site_Entry_Type& s : from.sites) {
      t += std::to_string(s.position_count) + sep + std::to_string(s.multiplicity) + sep + text_value(s.letter, k) + "\n";
      for (const mdb::Magnetic_Position_Type& p : og ? s.og_positions : s.bns_positions) {
        std::vector<int> v = rational_values(p.translation);
        for (int x : columns(p.crystal_matrix)) v.push_back(x);
        const std::vector<int> magnetic = columns(p.magnetic_matrix);
        t += joined(v, sep) + (k % 4 == 0 ? "\n" : sep) + joined(magnetic, sep) + "\n";
      }
    }
  };
  operators(b.bns_operators);
  lattice(b.bns_lattice);
  sites(b, false);
  if (type4) {
    operators(g.og_operators);
    lattice(g.og_lattice);
    sites(g, true);
  }
  return t;
}

inline Database_Text database_text(const std::vector<mdb::Magnetic_Group_Entry_Type>& groups) {
  Database_Text text;
  text.rows = rows_text(nonhexagonal_rows()) + rows_text(hexagonal_rows());
  for (std::size_t k = 0; k < groups.size(); ++k) text.blocks.push_back(block_text(groups[k], static_cast<int>(k) + 1));
  return text;
}

// Writes the text as <directory>/Docs/magnetic_data.txt.
inline void install_database(const std::filesystem::path& directory, const std::string& text) {
  std::filesystem::create_directories(directory / "Docs");
  tool_tests::write_file(directory / "Docs" / "magnetic_data.txt", text);
}

// The working directory changed for the life of the object.
class Working_Directory {
 public:
  explicit Working_Directory(const std::filesystem::path& directory) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~Working_Directory() { std::filesystem::current_path(saved_); }
  Working_Directory(const Working_Directory&) = delete;
  Working_Directory& operator=(const Working_Directory&) = delete;

 private:
  std::filesystem::path saved_;
};

// PRADEX set (or removed) for the life of the object, then as it was.
class Pradex_Setting {
 public:
  explicit Pradex_Setting(std::optional<std::string> value) {
    if (const char* old = std::getenv("PRADEX")) saved_ = old;
    if (value) setenv("PRADEX", value->c_str(), 1);
    else unsetenv("PRADEX");
  }
  ~Pradex_Setting() {
    if (saved_) setenv("PRADEX", saved_->c_str(), 1);
    else unsetenv("PRADEX");
  }
  Pradex_Setting(const Pradex_Setting&) = delete;
  Pradex_Setting& operator=(const Pradex_Setting&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The module data emptied, as at the start of the program.
inline void clear_module_data() {
  mdb::Nonhexagonal_Point_Operators = {};
  mdb::Hexagonal_Point_Operators = {};
  mdb::Magnetic_Groups.clear();
  mdb::Mxmymz_Operators = false;
  cs::Hexa_Axes = false;
}

}  // namespace kesmag_testing
