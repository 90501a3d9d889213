// Operator codes, texts of translations and setting changes, the
// multiplication table of a group, and the binary group block in which map
// and diagram files carry a space group.
#include <bit>       // bit_cast
#include <charconv>  // from_chars
#include <cmath>     // lround
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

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

// ---- Little-endian fields ----

void put_int(std::ostream& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const char bytes[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                         static_cast<char>((u >> 16) & 0xff), static_cast<char>((u >> 24) & 0xff)};
  out.write(bytes, 4);
}
void put_real(std::ostream& out, float v) { put_int(out, std::bit_cast<std::int32_t>(v)); }
void put_text(std::ostream& out, std::string_view s, std::size_t width) {
  const std::string field = text::pad_to(s, width);
  out.write(field.data(), static_cast<std::streamsize>(width));
}

bool get_int(std::istream& in, std::int32_t& v) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}
bool get_real(std::istream& in, float& v) {
  std::int32_t w = 0;
  if (!get_int(in, w)) return false;
  v = std::bit_cast<float>(w);
  return true;
}
bool get_text(std::istream& in, std::string& s, std::size_t width) {
  std::string field(width, ' ');
  if (!in.read(field.data(), static_cast<std::streamsize>(width))) return false;
  s = std::string(text::trimmed(field));
  return true;
}
bool get_vector(std::istream& in, Vec3<float>& v) { return get_real(in, v[0]) && get_real(in, v[1]) && get_real(in, v[2]); }
bool get_char(std::istream& in, char& c) {
  std::string s;
  if (!get_text(in, s, 1)) return false;
  c = s.empty() ? ' ' : s[0];
  return true;
}

// Reads a count and stores it only when it lies in low..high.
bool get_count(std::istream& in, int& count, int low, int high) {
  std::int32_t v = 0;
  if (!get_int(in, v) || v < low || v > high) return false;
  count = v;
  return true;
}

}  // namespace

std::string write_symtrans_code(int n, const Vec3<float>& t) {
  if (n < 1) return {};
  std::string code = "_" + std::to_string(n);
  const long i1 = std::lround(t[0]), i2 = std::lround(t[1]), i3 = std::lround(t[2]);
  // One digit per component, shift + 5; a shift outside -5..4 cannot be coded and shows "*".
  const auto digit = [](long i) { return (i >= -5 && i <= 4) ? static_cast<char>('0' + (i + 5)) : '*'; };
  if (i1 != 0 || i2 != 0 || i3 != 0) code += std::string{'.', digit(i1), digit(i2), digit(i3)};
  return code == "_1" ? std::string() : code;
}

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
  if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
    bad();
    return;
  }
  n = value;
  if (point == std::string_view::npos) return;
  const std::string_view digits = text::stripped(work.substr(point + 1));
  int m = 0;
  auto [end2, ec2] = std::from_chars(digits.data(), digits.data() + digits.size(), m);
  if (digits.size() != 3 || ec2 != std::errc() || end2 != digits.data() + digits.size() || m < 0) {
    bad();
    return;
  }
  t = {static_cast<float>(m / 100 - 5), static_cast<float>((m % 100) / 10 - 5), static_cast<float>(m % 10 - 5)};
}

std::string get_transl_symbol(const Vec3<float>& t) {
  std::string work = fraction_list(t);
  work.back() = ' ';
  work = replaced(work, '+', ' ');
  return "(" + std::string(text::trimmed(work)) + ")";
}

std::string get_trasfm_symbol(const Mat3<int>& matrix, const Vec3<float>& origin) {
  std::string matrix_text = get_symsymbi(matrix, {0.0f, 0.0f, 0.0f}, 25);
  matrix_text = replaced(replaced(replaced(matrix_text, 'x', 'a'), 'y', 'b'), 'z', 'c');
  std::string origin_text = fraction_list(origin);
  origin_text.back() = ';';
  origin_text = detail::without_blanks(replaced(origin_text, '+', ' '));
  return "(" + origin_text + " " + std::string(text::trimmed(matrix_text)) + ")";
}

void set_spg_mult_table(const Group_Symmetry_Type& group, std::vector<std::vector<int>>& table, bool full) {
  std::string letter(1, group.Latt_Letter);
  int n = group.Centro_Code == 1 ? group.Num_Reduced : 2 * group.Num_Reduced;
  if (full) {
    letter = "P";
    n = group.Multiplicity;
  }
  if (n > static_cast<int>(group.SymOp.size())) n = static_cast<int>(group.SymOp.size());
  table.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::vector<int>(static_cast<std::size_t>(n > 0 ? n : 0), 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Seitz_Operator_Type& a = group.SymOp[i];
      const Seitz_Operator_Type& b = group.SymOp[j];
      Mat3<int> r{};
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
  put_int(out, g.Spg_Number);
  put_text(out, g.HM_Symbol, hm_symbol_width);
  put_text(out, g.Hall_Symbol, hall_symbol_width);
  put_text(out, g.Cryst_System, cryst_system_width);
  put_text(out, g.Laue_Class, laue_class_width);
  put_text(out, g.Point_Group, point_group_width);
  put_text(out, g.Setting_Choice, setting_choice_width);
  put_text(out, g.Setting_Type, setting_type_width);
  put_int(out, g.Hexagonal_Axes ? -1 : 0);
  put_text(out, std::string_view(&g.Latt_Letter, 1), 1);
  put_text(out, g.Latt_Symbol, latt_symbol_width);
  put_int(out, g.Num_Latt);
  for (int k = 0; k < g.Num_Latt; ++k) {
    const Vec3<float> v = static_cast<std::size_t>(k) < g.Latt_trans.size() ? g.Latt_trans[k] : Vec3<float>{};
    for (float c : v) put_real(out, c);
  }
  put_text(out, g.Latt_Text, latt_text_width);
  put_text(out, g.Centro_Text, centro_text_width);
  put_int(out, g.Centro_Code);
  for (float c : g.Centre_Position) put_real(out, c);
  put_int(out, g.Num_Reduced);
  put_int(out, g.Multiplicity);
  put_int(out, g.Num_Generators);
  for (int k = 0; k < g.Multiplicity; ++k) {
    const Seitz_Operator_Type op = static_cast<std::size_t>(k) < g.SymOp.size() ? g.SymOp[k] : Seitz_Operator_Type{};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) put_int(out, op.Rotation[i][j]);  // column by column
    for (float c : op.Translation) put_real(out, c);
    put_text(out, static_cast<std::size_t>(k) < g.SymopSymb.size() ? std::string_view(g.SymopSymb[k]) : std::string_view{},
             symop_symb_width);
  }
  for (const Vec3<float>& limits : g.Asym_Unit)
    for (float c : limits) put_real(out, c);
  put_int(out, g.Wyckoff_Set.Num_Orbits);
  for (int k = 0; k < g.Wyckoff_Set.Num_Orbits && k < max_orbits; ++k) {
    const Wyckoff_Orbit_Type& orbit = g.Wyckoff_Set.Orbits[k];
    put_int(out, orbit.Num_Points);
    put_text(out, orbit.Origin_Text, orbit_text_width);
    for (int p = 0; p < orbit.Num_Points && p < max_orbit_points; ++p)
      put_text(out, orbit.Point_Texts[p], orbit_text_width);
  }
}

void read_bin_spacegroup(Group_Symmetry_Type& g, std::istream& in, bool& ok) {
  g = Group_Symmetry_Type{};
  g.Asym_Unit = {};
  ok = false;
  int logical = 0;
  if (!get_int(in, g.Spg_Number) || !get_text(in, g.HM_Symbol, hm_symbol_width) ||
      !get_text(in, g.Hall_Symbol, hall_symbol_width) || !get_text(in, g.Cryst_System, cryst_system_width) ||
      !get_text(in, g.Laue_Class, laue_class_width) || !get_text(in, g.Point_Group, point_group_width) ||
      !get_text(in, g.Setting_Choice, setting_choice_width) || !get_text(in, g.Setting_Type, setting_type_width) ||
      !get_int(in, logical))
    return;
  if (logical != 0 && logical != -1) return;
  g.Hexagonal_Axes = logical == -1;
  if (!get_char(in, g.Latt_Letter) || !get_text(in, g.Latt_Symbol, latt_symbol_width) ||
      !get_count(in, g.Num_Latt, 0, max_block_lattice_points))
    return;
  g.Latt_trans.resize(static_cast<std::size_t>(g.Num_Latt));
  for (Vec3<float>& v : g.Latt_trans)
    if (!get_vector(in, v)) return;
  if (!get_text(in, g.Latt_Text, latt_text_width) || !get_text(in, g.Centro_Text, centro_text_width) ||
      !get_int(in, g.Centro_Code) || !get_vector(in, g.Centre_Position) || !get_int(in, g.Num_Reduced) ||
      !get_count(in, g.Multiplicity, 0, max_block_operators) || !get_int(in, g.Num_Generators))
    return;
  g.SymOp.resize(static_cast<std::size_t>(g.Multiplicity));
  g.SymopSymb.resize(static_cast<std::size_t>(g.Multiplicity));
  for (int k = 0; k < g.Multiplicity; ++k) {
    Seitz_Operator_Type& op = g.SymOp[k];
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!get_int(in, op.Rotation[i][j])) return;
    if (!get_vector(in, op.Translation) || !get_text(in, g.SymopSymb[k], symop_symb_width)) return;
  }
  if (!get_vector(in, g.Asym_Unit[0]) || !get_vector(in, g.Asym_Unit[1]) ||
      !get_count(in, g.Wyckoff_Set.Num_Orbits, 0, max_orbits))
    return;
  for (int k = 0; k < g.Wyckoff_Set.Num_Orbits; ++k) {
    Wyckoff_Orbit_Type& orbit = g.Wyckoff_Set.Orbits[k];
    if (!get_count(in, orbit.Num_Points, 0, max_orbit_points) || !get_text(in, orbit.Origin_Text, orbit_text_width)) return;
    for (int p = 0; p < orbit.Num_Points; ++p)
      if (!get_text(in, orbit.Point_Texts[p], orbit_text_width)) return;
  }
  ok = true;
}

}  // namespace tlvr::crystallographic_symmetry
