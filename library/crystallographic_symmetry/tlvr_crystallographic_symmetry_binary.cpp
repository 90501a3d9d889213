// Operator codes, texts of translations and setting changes, the
// multiplication table of a group, and the binary group block in which map
// and diagram files carry a space group.
#include <charconv>  // from_chars
#include <cmath>     // lround
#include <string>

#include "tlvr_binary_records.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // rotation_product, rotated, without_blanks
#include "tlvr_error_state.h"                 // raise_error
#include "tlvr_fixed_text.h"                  // pad_to, trimmed, stripped
#include "tlvr_string_utilities.h"  // get_fraction_2dig

namespace tlvr::crystallographic_symmetry {

namespace {

// Largest counts a binary block may hold: the lattice points of Lat_Tr and
// every operator of a group on the largest lattice.
constexpr int max_block_lattice_points = max_lattice_points;
constexpr int max_block_operators = max_lattice_points * 48;

std::string replaced(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

// Fraction texts of the three components, each followed by a comma.
std::string fraction_list(const Vec3<float>& t) {
  std::string work;
  for (float c : t) work += string_utilities::get_fraction_2dig(c) + ",";
  return work;
}

// The fields of the binary group block in file order, for both directions.
// Counts come before the lists they size; the writer writes the lists as long
// as their counts say, the reader refuses counts beyond what a group can hold.
// Site labels, orbit multiplicities and the generator symbols do not travel.
template <class Io, class Group>
void group_block_fields(Io& io, Group& g) {
  using binary_records::by_columns;
  using binary_records::counted;
  using binary_records::fixed_text;
  // The order and widths in this function are the file layout for writer and reader alike; moving
  // a field or changing a width makes blocks already written unreadable.
  io.fields(g.Spg_Number, fixed_text(g.HM_Symbol, hm_symbol_width), fixed_text(g.Hall_Symbol, hall_symbol_width),
            fixed_text(g.Cryst_System, cryst_system_width), fixed_text(g.Laue_Class, laue_class_width),
            fixed_text(g.Point_Group, point_group_width), fixed_text(g.Setting_Choice, setting_choice_width),
            fixed_text(g.Setting_Type, setting_type_width), g.Hexagonal_Axes, g.Latt_Letter,
            fixed_text(g.Latt_Symbol, latt_symbol_width), counted(g.Num_Latt, max_block_lattice_points));
  // On reading, Num_Latt has its value only after the fields above, so the list cannot be sized
  // earlier.
  io.size_to(g.Latt_trans, g.Num_Latt);
  for (int k = 0; k < g.Num_Latt && io.good(); ++k) io.fields(io.element(g.Latt_trans, k));
  io.fields(fixed_text(g.Latt_Text, latt_text_width), fixed_text(g.Centro_Text, centro_text_width), g.Centro_Code,
            g.Centre_Position, g.Num_Reduced, counted(g.Multiplicity, max_block_operators), g.Num_Generators);
  io.size_to(g.SymOp, g.Multiplicity);
  io.size_to(g.SymopSymb, g.Multiplicity);
  // The test of io.good() ends the loop at the first failed record instead of running through the
  // remaining operators.
  for (int k = 0; k < g.Multiplicity && io.good(); ++k) {
    auto& op = io.element(g.SymOp, k);
    io.fields(by_columns(op.Rotation), op.Translation, fixed_text(io.element(g.SymopSymb, k), symop_symb_width));
  }
  io.fields(g.Asym_Unit, counted(g.Wyckoff_Set.Num_Orbits, max_orbits));
  // Orbits and Point_Texts are indexed directly, so both loops are bounded by the array limits as
  // well as by the stored counts.
  for (int k = 0; k < g.Wyckoff_Set.Num_Orbits && k < max_orbits && io.good(); ++k) {
    auto& orbit = g.Wyckoff_Set.Orbits[static_cast<std::size_t>(k)];
    io.fields(counted(orbit.Num_Points, max_orbit_points), fixed_text(orbit.Origin_Text, orbit_text_width));
    for (int p = 0; p < orbit.Num_Points && p < max_orbit_points && io.good(); ++p)
      io.fields(fixed_text(orbit.Point_Texts[static_cast<std::size_t>(p)], orbit_text_width));
  }
}

}  // namespace

// Makes the code "_n.abc" for operator n (from 1) followed by a shift of whole cells: operator 3
// with the shift (1,0,-1) gives "_3.654". Components are rounded to whole cells first, and a zero
// shift drops the part after the point. The identity without shift, like n below 1, gives an empty
// text.
std::string write_symtrans_code(int n, const Vec3<float>& t) {
  if (n < 1) return {};
  std::string code = "_" + std::to_string(n);
  const long i1 = std::lround(t[0]), i2 = std::lround(t[1]), i3 = std::lround(t[2]);
  // One digit per component, shift + 5; a shift outside -5..4 cannot be coded and shows "*".
  const auto digit = [](long i) { return (i >= -5 && i <= 4) ? static_cast<char>('0' + (i + 5)) : '*'; };
  if (i1 != 0 || i2 != 0 || i3 != 0) code += std::string{'.', digit(i1), digit(i2), digit(i3)};
  return code == "_1" ? std::string() : code;
}

// Reverses write_symtrans_code. An empty code means operator 1 without shift, and the underscore
// may be left out, so "3.654" reads like "_3.654". A wrong code raises the module error and gives
// back operator 1 without shift.
void read_symtrans_code(std::string_view code, int& n, Vec3<float>& t) {
  n = 1;
  t = {0.0f, 0.0f, 0.0f};
  const std::string_view work = text::stripped(code).substr(0, 20);
  if (work.empty()) return;
  const auto bad = [&] {
    raise_error(symm_error, symm_error_text, " Wrong operator code: " + std::string(work));
    n = 1;
    t = {0.0f, 0.0f, 0.0f};
  };
  const std::size_t underscore = work.find('_');
  const std::size_t begin = underscore == std::string_view::npos ? 0 : underscore + 1;
  const std::size_t point = work.find('.', begin);
  const std::string_view number = text::stripped(work.substr(begin, point == std::string_view::npos ? work.npos : point - begin));
  int value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars stops at the first character that is no digit, so the end must also be checked:
  // "3a" would otherwise pass as 3.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
    bad();
    return;
  }
  n = value;
  if (point == std::string_view::npos) return;
  const std::string_view digits = text::stripped(work.substr(point + 1));
  int m = 0;
  auto [end2, ec2] = std::from_chars(digits.data(), digits.data() + digits.size(), m);
  // Exactly three characters are needed, one per component. The sign test refuses a text such as
  // "-12", which has three characters and reads as a number; the "*" of a shift that could not be
  // coded fails here too.
  if (digits.size() != 3 || ec2 != std::errc() || end2 != digits.data() + digits.size() || m < 0) {
    bad();
    return;
  }
  // Each decimal digit less 5 is one shift: 654 gives 6-5=1, 5-5=0 and 4-5=-1.
  t = {static_cast<float>(m / 100 - 5), static_cast<float>((m % 100) / 10 - 5), static_cast<float>(m % 10 - 5)};
}

std::string get_transl_symbol(const Vec3<float>& t) {
  std::string work = fraction_list(t);
  // fraction_list ends in a comma whatever the values, so there is always a last character to
  // replace and the list loses its surplus separator.
  work.back() = ' ';
  work = replaced(work, '+', ' ');
  return "(" + std::string(text::trimmed(work)) + ")";
}

// Writes the origin shift first, a semicolon, then the matrix as a combination of the axes a, b,
// c. The matrix text is made with a zero translation, so the shift appears only in the origin
// part.
std::string get_trasfm_symbol(const Mat3<int>& matrix, const Vec3<float>& origin) {
  std::string matrix_text = get_symsymbi(matrix, {0.0f, 0.0f, 0.0f}, 25);
  matrix_text = replaced(replaced(replaced(matrix_text, 'x', 'a'), 'y', 'b'), 'z', 'c');
  std::string origin_text = fraction_list(origin);
  origin_text.back() = ';';
  // Plus signs become blanks first, so that removing the blanks takes them away as well.
  origin_text = detail::without_blanks(replaced(origin_text, '+', ' '));
  return "(" + origin_text + " " + std::string(text::trimmed(matrix_text)) + ")";
}

// Entry [i][j] is the number, counted from 1, of the operator equal to operator i times operator j
// modulo the lattice. The full table covers all Multiplicity operators and allows only the
// translations of lattice P. The short one takes the reduced set, doubled unless Centro_Code is 1,
// modulo the group's own lattice: with Num_Reduced 4 and Centro_Code 2 it has 8 rows. It relies on
// those operators standing first in SymOp.
void set_spg_mult_table(const Group_Symmetry_Type& group, std::vector<std::vector<int>>& table, bool full) {
  std::string letter(1, group.Latt_Letter);
  int n = group.Centro_Code == 1 ? group.Num_Reduced : 2 * group.Num_Reduced;
  if (full) {
    letter = "P";
    n = group.Multiplicity;
  }
  if (n > static_cast<int>(group.SymOp.size())) n = static_cast<int>(group.SymOp.size());
  // Zero marks an entry not filled, since operator numbers start at 1.
  table.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::vector<int>(static_cast<std::size_t>(n > 0 ? n : 0), 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Seitz_Operator_Type& a = group.SymOp[i];
      const Seitz_Operator_Type& b = group.SymOp[j];
      Mat3<int> r{};
      // The product's translation is a's own plus b's turned by a's rotation, as in product_symop.
      // It may leave the cell, because only its difference from a listed translation is tested
      // below.
      Vec3<float> t = a.Translation;
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          for (int s = 0; s < 3; ++s) r[p][q] += a.Rotation[p][s] * b.Rotation[s][q];
          t[p] += static_cast<float>(a.Rotation[p][q]) * b.Translation[q];
        }
      int found = 0;
      for (int k = 0; k < n && found == 0; ++k) {
        const Seitz_Operator_Type& c = group.SymOp[k];
        const Vec3<float> d = {t[0] - c.Translation[0], t[1] - c.Translation[1], t[2] - c.Translation[2]};
        if (c.Rotation == r && lattice_trans(d, letter)) found = k + 1;
      }
      // A product missing from the list means the first n operators are not closed modulo the
      // lattice. The table then keeps the entries found so far and zeros from this one on.
      if (found == 0) {
        raise_error(symm_error, symm_error_text,
                    " Problems constructing the multiplication Table of the space group: " +
                        std::string(text::trimmed(group.HM_Symbol)));
        return;
      }
      table[i][j] = found;
    }
}

void write_bin_spacegroup(const Group_Symmetry_Type& g, std::ostream& out) {
  binary_records::Record_Writer writer(out);
  group_block_fields(writer, g);
}

void read_bin_spacegroup(Group_Symmetry_Type& g, std::istream& in, bool& ok) {
  // The group is reset first, so members that the block does not carry hold their defaults and
  // nothing of an earlier group remains.
  g = Group_Symmetry_Type{};
  g.Asym_Unit = {};
  binary_records::Record_Reader reader(in);
  group_block_fields(reader, g);
  // When ok is false, g may be filled only in part and must not be used as a group.
  ok = reader.good();
}

}  // namespace tlvr::crystallographic_symmetry
