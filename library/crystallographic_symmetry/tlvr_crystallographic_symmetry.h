// Space-group machinery of the library: the space-group record, symmetry
// operators as records and as "x,y,z" texts, rotation kinds, lattices and
// centring, crystal systems, the Hall and Hermann-Mauguin decoders, lattice
// translations, operator codes, binary group blocks and the geometric symbols
// of operators.
//
// Units behind this header, by topic:
//   tlvr_crystallographic_symmetry_operators.cpp  texts, inverses, rotation kinds, crystal systems
//   tlvr_crystallographic_symmetry_lattice.cpp    current lattice, centring recognition, lattice translations
//   tlvr_crystallographic_symmetry_hall.cpp       Hall-symbol decoding
//   tlvr_crystallographic_symmetry_hm.cpp         Hermann-Mauguin symbol decoding
//   tlvr_crystallographic_symmetry_binary.cpp     operator codes, multiplication table, binary group blocks
//   tlvr_crystallographic_symmetry_symbols.cpp    geometric symbols of operators
//
// Representation: a rotation is math_3d::Mat3<int>, stored by rows, element
// (row i, column j) numbered from 1 is m[i-1][j-1], the coefficient of
// coordinate j in component i of the image; a translation is Vec3<float>.
// Operators, lattice vectors and orbits keep their numbers from 1 where users
// and files see them. Texts are held without their trailing blanks; the widths
// below are those of the fixed fields in which they travel (binary blocks).
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>  // std::istream, std::ostream of the binary group blocks
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_math_3d.h"  // Mat3, Vec3

namespace tlvr::crystallographic_symmetry {

using math_3d::Mat3;
using math_3d::Vec3;

// ---- Module state -----------------------------------------------------------

// Error state: a failing routine sets the flag and the message (at most 150
// characters) and returns; the caller tests the flag.
inline bool symm_error = false;
inline std::string symm_error_text;

// Sets symm_error false and blanks symm_error_text.
void init_err_symm();

// The current lattice, that of the group built (or lattice set) last; written
// only by latsym. Lat_Tr(1) is the origin, Lat_Tr(2..Lat_Num) the centring
// vectors (numbered from 1, so Lat_Tr[k-1] is vector k).
inline constexpr int max_lattice_points = 192;
inline char Lat_Symb = 'P';
inline int Lat_Type = 1;  // 1 P, 2 A, 3 B, 4 C, 5 I, 6 R, 7 F, 8 Z
inline int Lat_Num = 1;
inline std::array<Vec3<float>, max_lattice_points> Lat_Tr{};

// The operators of the group built last are referred to hexagonal axes.
inline bool Hexa_Axes = false;

// Descriptions of the centrings, numbered 1 (P) to 8 (Z) as Lat_Type.
inline constexpr std::array<std::string_view, 8> Latt_Texts = {
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};

// Crystal-system names by code 1..7 of the decoders.
inline constexpr std::array<std::string_view, 7> Crystal_System_Names = {
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};

// The 36 reference rotations: 1..24 the proper rotations of m-3m in the order
// of the general position of P m -3 m, 25..36 those of 6/mmm in the order of
// P 6/m m m. Entry k is reference_rotations[k-1].
extern const std::array<Mat3<int>, 36> reference_rotations;

// ---- Records ------------------------------------------------------------------

// One symmetry operator: x -> Rotation x + Translation.
struct Seitz_Operator_Type {
  Mat3<int> Rotation{};
  Vec3<float> Translation{};
  friend bool operator==(const Seitz_Operator_Type&, const Seitz_Operator_Type&) = default;
};

inline constexpr int max_orbit_points = 48;
inline constexpr int max_orbits = 26;

// One special (Wyckoff) position.
struct Wyckoff_Orbit_Type {
  int Orbit_Mult = 0;
  std::string Site_Label;   // at most 8 characters; not stored in binary blocks
  int Num_Points = 0;       // 0..48
  std::string Origin_Text;  // 40 characters
  std::array<std::string, max_orbit_points> Point_Texts;  // 40 characters each
  friend bool operator==(const Wyckoff_Orbit_Type&, const Wyckoff_Orbit_Type&) = default;
};

// The special positions of a group, in the order of their letters.
struct Wyckoff_Set_Type {
  int Num_Orbits = 0;  // 0..26
  std::array<Wyckoff_Orbit_Type, max_orbits> Orbits;
  friend bool operator==(const Wyckoff_Set_Type&, const Wyckoff_Set_Type&) = default;
};

// Widths of the text fields of the space-group record.
inline constexpr std::size_t hm_symbol_width = 20;
inline constexpr std::size_t hall_symbol_width = 16;
inline constexpr std::size_t gen_symbols_width = 90;
inline constexpr std::size_t cryst_system_width = 12;
inline constexpr std::size_t laue_class_width = 5;
inline constexpr std::size_t point_group_width = 5;
inline constexpr std::size_t setting_choice_width = 5;
inline constexpr std::size_t setting_type_width = 90;
inline constexpr std::size_t latt_symbol_width = 2;
inline constexpr std::size_t latt_text_width = 51;
inline constexpr std::size_t centro_text_width = 80;
inline constexpr std::size_t symop_symb_width = 50;
inline constexpr std::size_t orbit_text_width = 40;

// A space group. Operators in SymOp: the reduced set beginning with the
// identity; in a centrosymmetric group then the reduced set combined with the
// inversion; then copies of all these for each further lattice translation in
// the order of Latt_trans. An empty vector is an array not allocated.
struct Group_Symmetry_Type {
  int Spg_Number = 0;
  std::string HM_Symbol;
  std::string Hall_Symbol;
  std::string Gen_Symbols;
  std::string Cryst_System;
  std::string Laue_Class;
  std::string Point_Group;
  std::string Setting_Choice;
  std::string Setting_Type;
  bool Hexagonal_Axes = false;
  char Latt_Letter = ' ';
  std::string Latt_Symbol;
  int Num_Latt = 0;
  std::vector<Vec3<float>> Latt_trans;  // Num_Latt vectors, the first (0,0,0)
  std::string Latt_Text;
  std::string Centro_Text;
  int Centro_Code = 0;  // 0 centric off the origin, 1 acentric, 2 centric at the origin
  Vec3<float> Centre_Position{};
  int Num_Reduced = 0;
  int Multiplicity = 0;
  int Num_Generators = 0;
  std::vector<Seitz_Operator_Type> SymOp;
  std::vector<std::string> SymopSymb;
  Wyckoff_Set_Type Wyckoff_Set;
  std::array<Vec3<float>, 2> Asym_Unit{{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}};  // lower, upper
  friend bool operator==(const Group_Symmetry_Type&, const Group_Symmetry_Type&) = default;
};

// ---- Operator texts and inverses ---------------------------------------------

// Reads an operator text such as "x+1/2,-y,z" from start_pos (numbered from 1)
// into a rotation and a translation. Components are separated by "," or "*";
// terms are signed letters with an optional one-digit coefficient ("2x") and
// signed integers, fractions or decimals; blanks are ignored; a letter given
// twice in a component adds up. Text after the third component is ignored.
// Clears the error state, then fails with " Blank operator field", " Invalid
// character... " + c + " in operator string", or, when check_det holds and
// det(rotation) = 0, " The above operator is wrong: " + the text; what was read
// up to the failure stays in the outputs.
void read_xsym(std::string_view text, int start_pos, Mat3<int>& rotation, Vec3<float>& translation,
               bool check_det = true);
void read_xsym(std::string_view text, int start_pos, Mat3<int>& rotation, bool check_det = true);

// Text of an operator with integer rotation, no blanks: "-x+1/2,y,-z",
// "y,-x+y,3z"; zero translations (|t| <= 0.0002) are not written, others are
// not reduced into [0, 1). Cut to `width` characters. No errors.
std::string get_symsymbi(const Mat3<int>& rotation, const Vec3<float>& translation,
                         std::size_t width = std::string::npos);

// Text of an operator or point with real coefficients ("x-y,x,z+1/6",
// "1/2,y,0", "-x/2,..."). Cut to `width` characters. No errors.
std::string get_symsymbr(const Mat3<float>& rotation, const Vec3<float>& translation,
                         std::size_t width = std::string::npos);

// Inverse operator: inverse rotation and -inverse * translation (not reduced).
// Clears the error state; a singular rotation gives "Inversion Matrix Failed",
// one whose determinant is not 1 or -1 (no integer inverse) the error " The
// rotation of the operator has no integer inverse"; both outputs are then zero.
void inverse_symm(const Mat3<int>& rotation, const Vec3<float>& translation, Mat3<int>& inverse_rotation,
                  Vec3<float>& inverse_translation);

// ---- Rotation kinds and reference rotations -----------------------------------

// Kind of a rotation from its trace and determinant: 1, 2, 3, 4, 6 proper,
// -1, -2 (mirror), -3, -4, -6 improper, 0 for none of these.
int axes_rotation(const Mat3<int>& rotation);

// index := k when rotation equals reference rotation k in first..last, else
// -k when it equals its negative, else 0 with the error " Try to re-write your
// S.O. using a rotational part" and the suffix of the range. With last <
// first and index non-zero on entry, index is kept. Clears the error state.
void searchop(const Mat3<int>& rotation, int first, int last, int& index);

// ---- Crystal system from operators ------------------------------------------------

// Crystal-system code 1..7 and letter (a m o t h h c) from the rotations of
// the reduced operator set (each operation once, no inversion copies).
// Clears the error state; a rotation of no crystallographic kind gives
// " Axes rotation wrong" and leaves code and letter unchanged.
void get_crystal_system_r_op(std::span<const Mat3<int>> rotations, int& code, char& letter);
// The same for operator texts (translations ignored). A text that cannot be
// read ends the call with the reader's error.
void get_crystal_system_r_st(std::span<const std::string> texts, int& code, char& letter);

// ---- Lattices -------------------------------------------------------------------------

// Sets the current lattice from the first character of the symbol that is
// neither blank nor "-" (either case): P A B C I R F, or Z / X for a user
// lattice given by count vectors (at most 191). Clears the error state; fails
// with "Wrong Lattice Symbol " + letter (also for a symbol without any letter),
// or "Unconventional Lattice Symbol Z needs centring vectors".
void latsym(std::string_view symbol);
void latsym(std::string_view symbol, int count, std::span<const Vec3<float>> vectors);

// Letter (P A B C I R F Z) of the lattice whose centring vectors besides the
// origin are vectors(1..n). No errors; the current lattice is left alone.
char get_lattice_type(int n, std::span<const Vec3<float>> vectors);

// Lattice, centring and crystal system of a fixed operator list; sets the
// current lattice. given_letter ' ' (or 'P'/'p') lets the operators decide.
void get_so_from_fix(int& system_code, int& centring_code, int& lattice_index, int n,
                     std::span<const Mat3<int>> rotations, std::span<const Vec3<float>> translations,
                     std::string& lattice_symbol, Vec3<float>& centre, char& letter, char given_letter = ' ');

// A record of centring vectors, sized by allocate_lattice_centring.
struct Centring_Vectors_Type {
  int Num_Vectors = 0;
  bool Is_Set = false;
  std::vector<std::vector<float>> LTr;  // one column per vector, 3 (or 4) rows each
};
void allocate_lattice_centring(Centring_Vectors_Type& record, int n, bool four_rows = false);

// True when v is integral within epsg, or v minus a centring vector of the
// lattice named by the letter ("A".."F" either case, capital "Z" the current
// lattice) is. Trailing blanks of the letter are ignored.
bool lattice_trans(const Vec3<float>& v, std::string_view letter);

// Reduces t(1..n) into [0, 1) in place; centric_code := 2 - acentric.
void mod_trans(int n, int acentric, std::span<Vec3<float>> t);
void mod_trans(int n, int acentric, std::span<Vec3<float>> t, int& centric_code);

// Conventional lattice letter (P A B C I R F) contained in vectors(1..n).
char max_conv_lattice_type(int n, std::span<const Vec3<float>> vectors);

// ---- Hall and Hermann-Mauguin decoders ----------------------------------------------

inline constexpr int max_decoded_operators = 24;
using Decoded_Rotations = std::array<Mat3<int>, max_decoded_operators>;
using Decoded_Translations = std::array<Vec3<float>, max_decoded_operators>;

// Reduced operator set (operator 1 the identity; no centring, no inversion)
// of a Hall symbol such as "-P 2ac 2n" or "P 61 2 (0 0 -1)", with the
// crystal-system code, centring code (0 centric off the origin with centre,
// 1 acentric, 2 centric at the origin), lattice index 1..7 (P A B C I R F),
// two-letter lattice symbol and number of generators. Sets the current
// lattice. Only the first 16 characters of the symbol are read. Clears the
// error state; a failure sets it and leaves n 0.
void get_so_from_hall(int& system_code, int& centring_code, int& lattice_index, int& n,
                      Decoded_Rotations& rotations, Decoded_Translations& translations,
                      std::string& lattice_symbol, Vec3<float>& centre, int& n_generators,
                      std::string_view hall_symbol);

// The direction grid of a Hermann-Mauguin symbol: grid[j-1][k-1] is the
// character at position k of symmetry direction j.
using HM_Direction_Grid = std::array<std::array<char, 4>, 3>;

// Syntax check of a direction grid. Clears the error state; the first failed
// check sets it with its message.
void check_symbol_hm(const HM_Direction_Grid& grid);

// Operators (1 the identity; no centring, no inversion) of a Hermann-Mauguin
// symbol in its standard setting with the origin at an inversion centre, with
// crystal-system number, centric code (1 acentric, 2 inversion at the origin),
// lattice code 1..7 (P A B C I R F), count n and Bravais code ("mP", "hR").
// Only the first 20 characters are read; sets the current lattice. Clears the
// error state; a bad symbol sets it (centric code then not written).
void get_so_from_hms(int& system_number, int& centric_code, int& lattice_code, int& n,
                     Decoded_Rotations& rotations, Decoded_Translations& translations,
                     std::string& bravais, std::string_view symbol);

// ---- Operator codes, multiplication table, binary blocks ---------------------------

// "_n" with ".d1d2d3" (dk = nearest integer of t(k) + 5) when t has a non-zero
// whole-cell part; blank for n < 1 and for operator 1 without translation.
std::string write_symtrans_code(int n, const Vec3<float>& t);
// Reads such a code (characters before "_" ignored); a blank code gives n = 1
// and t = 0. A code that is not of this form sets the error state.
void read_symtrans_code(std::string_view code, int& n, Vec3<float>& t);

// "( 1/2,0, 1/4)": the components as fractions, "+" shown as a blank.
std::string get_transl_symbol(const Vec3<float>& t);
// "(1/2,0,1/4; a,b,c)": origin shift then the matrix in a, b, c.
std::string get_trasfm_symbol(const Mat3<int>& matrix, const Vec3<float>& origin);

// table(i, j) := k with operator k = operator i * operator j, modulo the
// lattice of the group (full: all Multiplicity operators modulo integer
// translations only). table is resized to n x n and held as table[i-1][j-1].
// Does not clear the error state; a product without a match sets it.
void set_spg_mult_table(const Group_Symmetry_Type& group, std::vector<std::vector<int>>& table,
                        bool full = false);

// Binary group block: the record's fields in their fixed widths, little-endian
// 4-byte integers, reals and logicals, on a stream opened in binary mode.
void write_bin_spacegroup(const Group_Symmetry_Type& group, std::ostream& out);
// Reads a block written by write_bin_spacegroup into a reset record. ok is
// false when the block is cut short or holds counts out of range (then the
// record holds what was read before).
void read_bin_spacegroup(Group_Symmetry_Type& group, std::istream& in, bool& ok);

// ---- Geometric symbols of operators ------------------------------------------------

// Symbol of the symmetry element of an operator: "1", "t (1/2,1/2,0)",
// "-1 1/4,0,1/4", "2 (0,0,1/2) 1/4,0,z", "4+ 0,0,z", "n (1/2,1/2,0) x,y,0",
// "-4- 0,0,z; 0,0,0"; blank when the rotation is no crystallographic
// rotation. Cut to `width`. Clears the error state.
std::string symmetry_symbol_str(const Mat3<int>& rotation, const Vec3<float>& translation,
                                std::size_t width = std::string::npos);
std::string symmetry_symbol_op(const Seitz_Operator_Type& op, std::size_t width = std::string::npos);
// The same for an operator text; a text that cannot be read gives a blank
// symbol and keeps the reader's error.
std::string symmetry_symbol_xyz(std::string_view text, std::size_t width = std::string::npos);

// Coordinate text of a solution of resolv_sist_3x3 (particular values,
// coefficients, free-parameter indices 1..3 or 0): "0,y,1/4", "x,-x+1/2,z".
std::string get_string_resolv(const Vec3<float>& particular, const Vec3<float>& coefficients,
                              const Vec3<int>& indices, std::size_t width = std::string::npos);

}  // namespace tlvr::crystallographic_symmetry
