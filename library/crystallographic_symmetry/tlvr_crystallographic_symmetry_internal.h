// Machinery the units of the space-group module share; not part of the
// module's interface: products of integer rotations, translations in
// twelfths, texts without blanks, lattices as values, the reduced sets the
// decoders hand to the constructor, the expansion and comparison of operator
// lists, the copy of a setting-table row and the table entry of a rotation.
#pragma once

#include <array>
#include <cmath>  // lround
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::crystallographic_symmetry::detail {

inline constexpr Mat3<int> identity_rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr Mat3<int> minus_identity_rotation{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
inline constexpr Mat3<int> zero_rotation{};

// a b, exact in integers.
inline Mat3<int> rotation_product(const Mat3<int>& a, const Mat3<int>& b) {
  Mat3<int> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// The proper rotation of a rotation or rotoinversion: minus it when it is
// improper.
inline Mat3<int> proper_rotation(const Mat3<int>& r) {
  if (math_3d::determ_a_i(r) > 0) return r;
  Mat3<int> m = r;
  for (auto& row : m)
    for (int& e : row) e = -e;
  return m;
}

// a b in integers, checked: false (and c unchanged) when an entry of the
// product does not fit an int, as the powers of a rotation of no
// crystallographic kind soon do.
inline bool checked_rotation_product(const Mat3<int>& a, const Mat3<int>& b, Mat3<int>& c) {
  Mat3<int> p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        int term = 0;
        if (__builtin_mul_overflow(a[i][k], b[k][j], &term) || __builtin_add_overflow(p[i][j], term, &p[i][j]))
          return false;
      }
  c = p;
  return true;
}

// The order of a rotation of a crystallographic kind: the first n of 1, 2,
// 3, 4, 6 whose power is the identity (an improper rotation by its own
// powers: -1 and m 2, -4 4, -3 and -6 6); 0 for an integer matrix with no
// such power, which no space group holds.
int crystallographic_order(const Mat3<int>& rotation);

// a v in single precision.
inline Vec3<float> rotated(const Mat3<int>& a, const Vec3<float>& v) {
  Vec3<float> w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += static_cast<float>(a[i][k]) * v[k];
  return w;
}

// The rotation has the finite order its kind (axes_rotation) implies: a
// shear with the trace and determinant of the identity has not.
inline bool has_order_of_kind(const Mat3<int>& r, int kind) {
  const int order = kind > 0 ? kind : (kind == -1 || kind == -2) ? 2 : kind == -3 ? 6 : -kind;
  Mat3<int> power = r;
  for (int k = 1; k < order; ++k) power = rotation_product(power, r);
  return power == identity_rotation;
}

// Translations in integer twelfths of the cell edges.
using Twelfths = std::array<int, 3>;
inline int nint(float x) { return static_cast<int>(std::lround(x)); }
// Remainder in 0..11 of any integer.
inline int mod12(int i) {
  const int r = i % 12;
  return r < 0 ? r + 12 : r;
}

// The closure of generators counts translations in steps of 1/24 of the
// cell edges. A component within 0.001 of the cell edge of such a step is
// that step: "0.333" and "0.667", as thirds are often written, are 8 and 16
// steps.
inline constexpr int closure_steps = 24;
inline constexpr float closure_step_tolerance = 0.001f;
inline bool in_closure_steps(float t) {
  const float x = static_cast<float>(closure_steps) * t;
  return std::isfinite(x) && std::fabs(x - std::round(x)) <= closure_step_tolerance * closure_steps;
}

// The refusal of generator n (from 1), shown as `text`, whose translation
// is no step of the closure.
inline constexpr std::string_view translation_off_steps_opening = "The translation of generator ";
inline std::string translation_off_steps_message(int n, std::string_view text) {
  return " " + std::string(translation_off_steps_opening) + std::to_string(n) + ", " + std::string(text) +
         ", is no multiple of 1/24 of the cell edges (within 0.001), in which the closure counts";
}

// A group closed from generator operators, as set_spacegroup closes the
// generators a user writes, for operators that no text needs to carry
// (rotations of any integer entries, as a change of setting gives them).
// Clears the error state; a rotation of no crystallographic kind and the
// failures of the closure leave the error set.
void set_spacegroup_from_generators(std::span<const Seitz_Operator_Type> generators, Group_Symmetry_Type& group);

// The text with every blank removed.
inline std::string without_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

// get_symsymbi and get_symsymbr written into a text that keeps its storage.
void write_symsymbi(const Mat3<int>& rotation, const Vec3<float>& translation, std::size_t width,
                    std::string& text);
void write_symsymbr(const Mat3<float>& rotation, const Vec3<float>& translation, std::size_t width,
                    std::string& text);

// ---- Lattices as values ------------------------------------------------------

// A lattice: its letter (P A B C I R F, or Z for centring vectors given by
// the user), its number 1..8 as Lat_Type and its points, the origin first.
struct Lattice {
  char letter = 'P';
  int type = 1;
  std::vector<Vec3<float>> points{{0.0f, 0.0f, 0.0f}};
};

// The lattice of a letter: a conventional letter in either case gives its
// own points (the centrings are not read), Z or X (either case) the origin
// and the centrings. Nothing for any other letter, or for more centrings than
// the current lattice holds.
std::optional<Lattice> lattice_of_letter(char letter, std::span<const Vec3<float>> centrings);

// Makes a lattice the current one: Lat_Symb, Lat_Type, Lat_Num and Lat_Tr.
void make_current(const Lattice& lattice);

// latsym, returning the lattice it made current; nothing when it failed
// (the error state then says why).
std::optional<Lattice> set_current_lattice(std::string_view symbol, int count, std::span<const Vec3<float>> vectors);

// The special positions of a finished group, written into its cleared
// Wyckoff_Set: each representative of the Wyckoff table's row of its symbol
// and its distinct images, centring copies excluded. A setting the table does
// not key (a number or Hall symbol read as "P 1 21/C 1", "P 1 21/N 1", "P B
// N M") takes the representatives of a keyed setting of the same number,
// carried through the change of basis (entries -1, 0, 1) and origin (in 1/24
// of the edges) that takes its operators to the group's, and is left without
// special positions when no such change exists. The positions of a group
// (its number, symbol and operators) are made once and kept for every later
// construction of it, in any thread. The module state (current lattice, axes
// flag, error) is kept.
void fill_special_positions(Group_Symmetry_Type& group);

// ---- What the decoders hand to the constructor -------------------------------

// A reduced operator set (the identity first; no inversion, no centring
// copies) with what its decoder says of the group: crystal-system code 1..7,
// centring code (0 centric off the origin, 1 acentric, 2 centric at the
// origin), lattice index, two-letter lattice symbol, centre, number of
// generators, and the lattice.
struct Reduced_Set {
  std::vector<Mat3<int>> rotations;
  std::vector<Vec3<float>> translations;
  int system_code = 0;
  int centring_code = 1;
  int lattice_index = 0;
  std::string lattice_symbol = "  ";
  Vec3<float> centre{};
  int n_generators = 0;
  Lattice lattice;
};

// The Bravais-lattice symbol of a reduced set: its two-letter lattice symbol,
// except that a trigonal set on a primitive cell whose three-fold axis is a
// body diagonal of the cell (rhombohedral axes, as "R -3 m :R" and "R 3 :R"
// are given) has the rhombohedral lattice hR, as on hexagonal axes.
std::string bravais_lattice_symbol(const Reduced_Set& r);

// get_so_from_hall without its effect on the current lattice: the reduced set
// of a Hall symbol, the symbol's lattice in the result. A failure sets the
// error state and leaves no operators (the scalar results as far as they
// were found).
Reduced_Set decode_hall(std::string_view hall_symbol);
// How the decoder's message on a character it does not read begins (after
// its leading blank); the character follows.
inline constexpr std::string_view hall_character_not_understood = "The character ";
// The decoder's message (after its leading blank) on a symbol that is a
// lattice letter alone.
inline constexpr std::string_view hall_symbol_without_matrix =
    "The Hall symbol is a lattice letter alone: it holds at least one matrix symbol, as P 1 does";
// How the decoder's message (after its leading blank) on a word after an
// inversion off the origin begins; the inversion and the word follow.
inline constexpr std::string_view hall_word_after_inversion = "Only an origin shift may follow the inversion ";

// get_so_from_fix, also handing back the lattice it makes current.
void get_so_from_fix(int& system_code, int& centring_code, int& lattice_index, int n,
                     std::span<const Mat3<int>> rotations, std::span<const Vec3<float>> translations,
                     std::string& lattice_symbol, Vec3<float>& centre, char& letter, char given_letter,
                     Lattice& lattice);

// ---- Groups and setting rows ---------------------------------------------------

// Number, Hermann-Mauguin symbol, Laue class, point group, setting code and
// asymmetric unit of setting-table row `row` (numbered from 1).
void copy_setting_row(Group_Symmetry_Type& group, int row);

// The full operator list of a group from its reduced set: the reduced set,
// the inverted set when centro_code is 0 or 2, then the whole list shifted
// by each centring vector (lattice[1..]; lattice[0] is the origin), every
// translation reduced into [0, 1).
std::vector<Seitz_Operator_Type> expand_operators(std::span<const Mat3<int>> rotations,
                                                  std::span<const Vec3<float>> translations, int centro_code,
                                                  const Vec3<float>& centre,
                                                  std::span<const Vec3<float>> lattice);
// The same into a list that keeps its storage.
void expand_operators(std::span<const Mat3<int>> rotations, std::span<const Vec3<float>> translations,
                      int centro_code, const Vec3<float>& centre, std::span<const Vec3<float>> lattice,
                      std::vector<Seitz_Operator_Type>& ops);

// The two lists hold the same operators, translations compared modulo whole
// cells within 0.0002 per component.
bool same_operator_sets(std::span<const Seitz_Operator_Type> a, std::span<const Seitz_Operator_Type> b);

// A vector differs from an integral one by a lattice point of the group
// (group.Latt_trans), within the integrality tolerance of the numerics.
bool is_group_lattice_vector(const Group_Symmetry_Type& group, const Vec3<float>& v, bool with_centring);

// ---- Full Hermann-Mauguin symbols ------------------------------------------------

// An axis a full symbol names at one of its positions (1..3) beyond its short
// form: order 2, 4 or 6 and screw digit (0 for a rotation axis, 1 for 21,
// 2 for 42, ...), with the family whose symmetry directions the positions
// name.
enum class Symbol_Family { orthorhombic, principal_axis, cubic };
struct Full_Symbol_Axis {
  Symbol_Family family = Symbol_Family::orthorhombic;
  int position = 0;
  int order = 0;
  int screw = 0;
  int principal_order = 0;  // order of the principal axis of a principal_axis family
};

// A full symbol read: its short form as the settings table writes it
// ("P N M A" of "P 21/n 21/m 21/a", "F D -3 M:2" of "F 41/d -3 2/m:2") and
// the axes the full form adds.
struct Full_Symbol_Reading {
  std::string short_symbol;
  std::vector<Full_Symbol_Axis> axes;
};

// The reading of a symbol written in full form (some position "X/y" that the
// short form writes "y"); nothing for any other text, for a one-position
// symbol and for a monoclinic symbol with its two "1" positions (the table
// holds those as written).
std::optional<Full_Symbol_Reading> read_full_hm_symbol(std::string_view symbol);

// The group has each axis: along the symmetry direction of its position, an
// operator of that order turning in the positive sense whose screw part is
// the screw digit over the order of the shortest lattice translation there.
bool group_has_full_symbol_axes(const Group_Symmetry_Type& group, std::span<const Full_Symbol_Axis> axes);

// ---- Hall symbols of groups ---------------------------------------------------

// What get_hallsymb_from_gener says of a group it finds no Hall symbol for:
// the group is complete and its generators right, only its setting is one
// that no Hall symbol writes.
inline constexpr std::string_view no_hall_symbol_message = " The group has no Hall symbol on these axes";

// The error state says only that the group built has no Hall symbol.
bool only_hall_symbol_missing();

// ---- Rows of the settings table found by their operators ---------------------

// The first row of the settings table whose Hall symbol gives the group's
// operators again, among the rows of its lattice letter and centrosymmetry;
// 0 when none does or the table is empty.
int row_of_group_operators(const Group_Symmetry_Type& group);

// Table entry (1..48 cubic, 1..24 hexagonal, by Hexa_Axes) of a rotation of
// the current axes; 0 when it is not there, with the error searchop sets.
int operation_entry(const Mat3<int>& rotation);


}  // namespace tlvr::crystallographic_symmetry::detail
