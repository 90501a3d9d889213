// The space-group report of the listings and the list of special Wyckoff
// positions.
#include <algorithm>  // max, min
#include <array>
#include <cmath>  // floor

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"  // write_record, fmt
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::crystallographic_symmetry {

namespace {

using fortran_io::fmt;
using fortran_io::write_record;

constexpr std::size_t half_line = 50;
constexpr std::string_view wyckoff_letters = "abcdefghijklmnopqrstuvwxyz";

// Two entries side by side in halves of 50 columns; an entry longer than its
// half pushes the next one along instead of being cut or overwritten.
std::string two_columns(const std::string& left, const std::string& right) {
  return text::pad_to(left, std::max(half_line, left.size())) + right;
}

// Texts placed at tab columns (numbered from 1), each written at its full
// width; a text running past the next tab pushes the next text along by one
// blank instead of being cut.
std::string tabbed(std::string line, std::span<const std::pair<std::size_t, std::string>> items) {
  std::size_t previous_end = 0;
  for (const auto& [column, item] : items) {
    std::size_t start = column - 1;
    // An item that reaches the next one's column is kept apart by a blank.
    if (previous_end > 0 && previous_end >= start) start = previous_end + 1;
    if (line.size() < start) line.resize(start, ' ');
    line.resize(start);
    line += item;
    previous_end = start + text::trimmed_length(item);
  }
  return line;
}

}  // namespace

void write_spacegroup(const Group_Symmetry_Type& g, int unit, bool full) {
  write_record(unit, "");
  write_record(unit, "");
  write_record(unit, "        Information on Space Group: ");
  write_record(unit, "        --------------------------- ");
  write_record(unit, "");
  auto text_line = [&](std::string_view label, std::string_view item) {
    write_record(unit, std::string(label) + std::string(text::trimmed(item)));
  };
  auto number_line = [&](std::string_view label, int n) { write_record(unit, fmt("(A,I3)", label, n)); };
  number_line(" =>  Number of Space group: ", g.Spg_Number);
  text_line(" => Hermann-Mauguin Symbol: ", g.HM_Symbol);
  // Written as it reads back where a Hermann-Mauguin symbol is read too.
  text_line(" =>            Hall Symbol: ", unambiguous_hall_symbol(g.Hall_Symbol));
  text_line(" =>   Table Setting Choice: ", g.Setting_Choice);
  text_line(" =>           Setting Type: ", g.Setting_Type);
  text_line(" =>         Crystal System: ", g.Cryst_System);
  text_line(" =>             Laue Class: ", g.Laue_Class);
  text_line(" =>            Point Group: ", g.Point_Group);
  text_line(" =>        Bravais Lattice: ", std::string(1, g.Latt_Letter));
  text_line(" =>         Lattice Symbol: ", g.Latt_Symbol);
  number_line(" => Reduced Number of S.O.: ", g.Num_Reduced);
  number_line(" =>   General multiplicity: ", g.Multiplicity);
  text_line(" =>         Centrosymmetry: ", g.Centro_Text);
  number_line(" => Generators (exc. -1&L): ", g.Num_Generators);
  // A group whose unit is not known (one moved to another basis holds an
  // empty box) is shown without one.
  const std::array<std::string_view, 3> axes = {" <= x <= ", " <= y <= ", " <= z <= "};
  bool has_unit = true;
  for (int i = 0; i < 3; ++i) has_unit = has_unit && g.Asym_Unit[0][i] < g.Asym_Unit[1][i];
  for (int i = 0; i < 3 && has_unit; ++i)
    write_record(unit, fmt("(A,F6.3,A,F6.3)", i == 0 ? " =>        Asymmetric unit: " : std::string(28, ' '),
                           g.Asym_Unit[0][i], axes[i], g.Asym_Unit[1][i]));
  if (g.Centro_Code == 0)
    text_line(" =>              Centre at: ", string_utilities::frac_trans_1dig(g.Centre_Position, 100));

  const int nlatt = std::min<int>(g.Num_Latt, static_cast<int>(g.Latt_trans.size()));
  if (g.Latt_Letter == 'Z' || full) {
    // Both counts are of the vectors listed below, the null translation not
    // among them.
    number_line(g.Latt_Letter == 'Z' ? " => Non-conventional Centring vectors:" : " => Centring vectors:",
                g.Num_Latt - 1);
    // Two vectors a line; the line after the last full one is written too,
    // blank when the count is even.
    std::string left;
    for (int i = 2; i <= nlatt; ++i) {
      const int j = i - 1;
      const std::string entry =
          fmt("(A,I2,A)", " => Latt(", j, "): ") + string_utilities::frac_trans_1dig(g.Latt_trans[zero_based(i)], 40);
      if (j % 2 == 1) {
        left = entry;
      } else {
        write_record(unit, text::pad_to(two_columns(left, entry), 2 * half_line));
        left.clear();
      }
    }
    write_record(unit, text::pad_to(left, 2 * half_line));
  }

  const int mult = std::min<int>(g.Multiplicity, static_cast<int>(g.SymopSymb.size()));
  if (full) {
    write_record(unit, "");
    write_record(unit, " => List of all Symmetry Operators and Symmetry Symbols");
    write_record(unit, "");
    for (int i = 1; i <= mult; ++i) {
      const std::string& op_text = g.SymopSymb[zero_based(i)];
      Mat3<int> r{};
      Vec3<float> t{};
      read_xsym(op_text, 1, r, t);
      const std::string symbol = symmetry_symbol_str(r, t, 100);
      const std::array<std::pair<std::size_t, std::string>, 2> items = {
          {{1, fmt("(A,I3,A)", " => SYMM(", i, "): ") + std::string(text::trimmed(op_text))},
           {50, "Symbol: " + std::string(text::trimmed(symbol))}}};
      write_record(unit, tabbed("", items));
    }
    write_wyckoff(g.Wyckoff_Set, g.HM_Symbol, unit);
    return;
  }

  write_record(unit, "");
  write_record(unit, " => List of S.O. without inversion and lattice centring translations");
  const int nred = std::min(g.Num_Reduced, mult);
  std::string left;
  for (int i = 1; i <= nred; ++i) {
    const std::string entry = fmt("(A,I3,A)", " => SYMM(", i, "): ") + std::string(text::trimmed(g.SymopSymb[zero_based(i)]));
    if (i % 2 == 1) {
      left = entry;
    } else {
      write_record(unit, text::trimmed(two_columns(left, entry)));
      left.clear();
    }
  }
  write_record(unit, text::trimmed(left));
}

void write_wyckoff(const Wyckoff_Set_Type& wyckoff, std::string_view symbol, int unit, bool sort) {
  const int w = std::clamp(wyckoff.Num_Orbits, 0, max_orbits);
  if (w == 0) return;
  std::vector<int> order(w);
  std::vector<int> keys(w);
  for (int k = 0; k < w; ++k) {
    order[k] = k + 1;
    keys[k] = wyckoff.Orbits[k].Num_Points;
  }
  if (sort) math_general::sort_i(keys, w, order);
  write_record(unit, "");
  write_record(unit, " => Special Wyckoff Positions for " + std::string(text::trimmed(symbol)));
  write_record(unit, " ");
  write_record(unit, "    Multp     Site        Representative Coordinates (centring translations excluded)");
  for (int m = w; m >= 1; --m) {
    const auto& orbit = wyckoff.Orbits[zero_based(order[zero_based(m)])];
    std::string mult_field = fmt("(I3)", orbit.Orbit_Mult);
    std::string site_field = text::pad_to(std::string(1, wyckoff_letters[zero_based(m)]), 12);
    const int points = std::clamp(orbit.Num_Points, 0, max_orbit_points);
    for (int l = 0; l < (points + 2) / 3; ++l) {
      std::array<std::pair<std::size_t, std::string>, 5> items;
      items[0] = {5, mult_field};
      items[1] = {15, site_field};
      for (int q = 0; q < 3; ++q) {
        const int index = 3 * l + q;
        const std::string point = index < max_orbit_points ? orbit.Point_Texts[index] : std::string();
        items[2 + q] = {static_cast<std::size_t>(30 + 20 * q), text::pad_to(point, orbit_text_width)};
      }
      write_record(unit, tabbed("    ", items));
      mult_field = "   ";
      site_field = std::string(12, ' ');
    }
    write_record(unit, " ");
  }
}

}  // namespace tlvr::crystallographic_symmetry
