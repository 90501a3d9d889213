// Space-group machinery of the library: the space-group record, symmetry
// operators as records and as "x,y,z" texts, rotation kinds, lattices and
// centring, crystal systems, the Hall and Hermann-Mauguin decoders, lattice
// translations, operator codes, binary group blocks, the geometric symbols
// of operators; space groups as wholes (closure of generators, the
// constructor set_spacegroup, Laue classes and point groups, the operator
// algebra, orbits, Hall symbols derived from operators, subgroups and the
// printed report); and the names and products of single operators (the
// cubic and hexagonal operation tables, Seitz, element and magnetic symbols,
// beta relations) with the changes of setting.
//
// Units behind this header, by topic:
//   tlvr_crystallographic_symmetry_operators.cpp     texts, inverses, rotation kinds, crystal systems
//   tlvr_crystallographic_symmetry_lattice.cpp       current lattice, centring recognition, lattice translations
//   tlvr_crystallographic_symmetry_hall.cpp          Hall-symbol decoding
//   tlvr_crystallographic_symmetry_hm.cpp            Hermann-Mauguin symbol decoding
//   tlvr_crystallographic_symmetry_hm_full.cpp       full Hermann-Mauguin symbols: short form, axes named
//   tlvr_crystallographic_symmetry_binary.cpp        operator codes, multiplication table, binary group blocks
//   tlvr_crystallographic_symmetry_symbols.cpp       geometric symbols of operators
//   tlvr_crystallographic_symmetry_algebra.cpp       applying, multiplying and comparing operators and groups
//   tlvr_crystallographic_symmetry_closure.cpp       centring vectors and groups closed from generators
//   tlvr_crystallographic_symmetry_construction.cpp  set_spacegroup, Laue classes and point groups
//   tlvr_crystallographic_symmetry_generators.cpp    generator checks, Hall symbols of groups
//   tlvr_crystallographic_symmetry_gensymb.cpp       the line of generator symbols
//   tlvr_crystallographic_symmetry_orbits.cpp        orbits, stabilisers, site multiplicities
//   tlvr_crystallographic_symmetry_subgroups.cpp     translationengleiche subgroups
//   tlvr_crystallographic_symmetry_report.cpp        the space-group report and Wyckoff listings
//   tlvr_crystallographic_symmetry_seitz.cpp         the operation tables, Seitz and element symbols
//   tlvr_crystallographic_symmetry_magnetic.cpp      moment rotations from text, magnetic symbols
//   tlvr_crystallographic_symmetry_products.cpp      products from text, beta relations
//   tlvr_crystallographic_symmetry_listing.cpp       the listing of one operator
//   tlvr_crystallographic_symmetry_settings.cpp      changes to the tabulated conventions
//   tlvr_crystallographic_symmetry_realops.cpp       changes to any basis, real-operator groups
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
#include <optional>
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
// lattice. The whole symbol is read; the origin shift that may end it is
// three whole numbers of twelfths ("(0 0 -1)", "(0 0 10)") or the operator
// of a pure translation ("(x,y,z-1/12)"), and any other change of basis is
// refused saying so. Clears the error state; a failure sets it and leaves n 0.
void get_so_from_hall(int& system_code, int& centring_code, int& lattice_index, int& n,
                      Decoded_Rotations& rotations, Decoded_Translations& translations,
                      std::string& lattice_symbol, Vec3<float>& centre, int& n_generators,
                      std::string_view hall_symbol);

// A Hall symbol written so that a field that takes a number, a
// Hermann-Mauguin or a Hall symbol (set_spacegroup without a mode) reads it
// as this Hall symbol: one that is also the tabulated Hermann-Mauguin symbol
// of another setting (" P 2" of P 1 1 2 is the symbol "P 2" of P 1 2 1) has
// the axis of its first rotation written (" P 2z"); any other text, "From:"
// texts and blanks among them, as it stands. Reads only the settings table.
std::string unambiguous_hall_symbol(std::string_view hall_symbol);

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

// ==== Space groups as wholes ====================================================

// ---- Limits of the construction ---------------------------------------------

// Operators of a reduced set (no inversion, no centring): 24 in every space
// group; the closure table may hold twice as many before the inversion is
// taken out.
inline constexpr int max_reduced_operators = 24;
// Texts read as user operators in one call (generators, or a full list).
inline constexpr int max_user_operators = 384;
// Centring vectors besides the origin.
inline constexpr int max_centring_vectors = max_lattice_points - 1;

// ---- Operator algebra ---------------------------------------------------------

// R v + t, not reduced into the cell.
Vec3<float> applyso(const Seitz_Operator_Type& op, const Vec3<float>& v);
// Equal rotations and translations within 0.0002 per component (0 and 1 differ).
bool equal_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2);
// Equal rotations and translations differing by a translation of the lattice
// named by the letter (lattice_trans).
bool equiv_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2, std::string_view latt);
// True when no list(1..n) is equal_symop to op; n is bounded by the list.
bool is_new_op(const Seitz_Operator_Type& op, int n, std::span<const Seitz_Operator_Type> list);
// op1 after op2: (R1 R2, R1 t2 + t1), translation as it comes.
Seitz_Operator_Type product_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2);
// The same with the translation reduced into [0, 1) unless modlat is false.
Seitz_Operator_Type sym_prod(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2,
                             bool modlat = true);
// Same operator count and the same operator texts in any order; a group
// without operators equals none.
bool spgr_equal(const Group_Symmetry_Type& g1, const Group_Symmetry_Type& g2);
// One-character tests of the symbol readers (blank-padded comparisons).
bool is_axis(std::string_view text);
bool is_plane(std::string_view text);
bool is_xyz(std::string_view text);
bool is_digit(std::string_view text);
// Some rotation 2..n has a first or second column with more than one
// non-zero entry (hexagonal axes).
bool is_hexa(int n, std::span<const Mat3<int>> rotations);

// ---- Centring vectors and closure ---------------------------------------------

// Completes a list of pure translations into the set of centring vectors of
// a lattice (null vector excluded, each reduced into [0, 1)) and names it:
// P, A, B, C, I, R, F or Z. No errors; at most max_centring_vectors are kept.
void get_centring_vectors(int& n_centring, std::vector<Vec3<float>>& centring, char& latt_letter);

// Closes generators (rotations(1..n), translations(1..n)) into the reduced
// operator set of a group: pure translations become the centring, inversions
// the centre, the rest are multiplied to closure modulo the lattice. On
// return n is the number of reduced operators (identity first, translations
// in [0, 1)), the current lattice is the one found, lattice_symbol the family
// and lattice letters ("mC"). Failures set symm_error (not cleared on entry):
// more operators than a space group has (" Dimension of Table exceeded
// (II): " and the count), which generators of an infinite group reach, or
// products whose entries outgrow the integers before that.
void get_so_from_gener(int& system_code, int& centring_code, int& lattice_index, int& n,
                       std::vector<Mat3<int>>& rotations, std::vector<Vec3<float>>& translations,
                       std::string& lattice_symbol, Vec3<float>& centre, int& n_generators, char& lattice_letter);
// The same, also returning the centring vectors.
void get_so_from_gener(int& system_code, int& centring_code, int& lattice_index, int& n,
                       std::vector<Mat3<int>>& rotations, std::vector<Vec3<float>>& translations,
                       std::string& lattice_symbol, Vec3<float>& centre, int& n_generators, char& lattice_letter,
                       int& n_centring, std::vector<Vec3<float>>& centring_vectors);

// ---- Generators -------------------------------------------------------------------

// Checks that the rotation part of a generator text, read as read_xsym reads
// it, is a rotation of a crystallographic kind: determinant +1 or -1, and
// its power of order 1, 2, 3, 4 or 6 the identity. Names its kind ("2 or 21
// [undet. loc.]"). Clears the error state; a refused generator sets it
// (the reader's message for a text that cannot be read).
void check_generator(std::string_view gen_text, bool& is_ok);
void check_generator(std::string_view gen_text, bool& is_ok, std::string& gen_kind);

// One line of symbols for gen(1..ngen): lattice part, the element symbol of
// each generator, and "-1(...)" for an inversion off the origin; cut to width.
void get_gensymb_from_gener(std::span<const std::string> gen, int ngen, std::string& gensymb,
                            std::size_t width = gen_symbols_width);

// Writes the Hall symbol of a group from its reduced operators, centre and
// lattice, and completes number, symbols, classes, setting and asymmetric
// unit from the first setting of the table that has it ("Unknown" / "User-"
// when none). Every symbol written gives the group's operators again when
// decoded: in a setting the table does not hold, one is searched among the
// group's operators with the axes and origin shift they need, and written
// so that every reader of Hall symbols reads it as the same group: each
// element whose axis Hall's rules do not give has its axis written, a
// face-diagonal two-fold follows only elements about z (or the body
// diagonal), and an origin shift is written "(0 -1 1)". The symbol is
// written whole, of any length. A group that has no such symbol (its
// lattice centred otherwise than a letter says, a rotation no written
// element gives, translations off the twelfths of the cell edges, face
// diagonals of x or y) sets " The group has no Hall symbol on these axes"
// and is left unchanged.
// hall receives the symbol cut to width (whole by default).
void get_hallsymb_from_gener(Group_Symmetry_Type& group);
void get_hallsymb_from_gener(Group_Symmetry_Type& group, std::string& hall, std::size_t width = std::string::npos);

// ---- Laue class and point group --------------------------------------------------

int get_laue_num(std::string_view symbol);
int get_pointgroup_num(std::string_view symbol);
// Clear the error state; a number outside the table leaves the symbol as it
// was and sets " Laue Number Incorrect" / " Point Group Number Incorrect".
void get_laue_str(int number, std::string& symbol);
void get_pointgroup_str(int number, std::string& symbol);
// Laue class and point group from the kinds of the reduced operators; the
// classes whose symbols name directions of the cell (-62m and -6m2, 32 and
// 312, 3m and 31m, -4m2 and -42m) by whether their two-fold axes or mirror
// normals lie along the cell edges about the principal axis, in any
// setting; m m 2 by the axis of its two-fold (2mm along x, m2m along y, mm2
// otherwise).
void get_laue_pg(const Group_Symmetry_Type& group, std::string& laue, std::string& point_group);

// The Hermann-Mauguin symbol of the group as a structure file names it: with
// the suffix of its tabulated setting where the symbol alone does not say it,
// ":2" for origin choice 2 ("F D -3 M:2") and ":H" for the hexagonal axes of
// a rhombohedral group ("R -3 M:H"); the symbols of origin choice 1 and of
// rhombohedral axes carry their ":1" and ":R" already, and the cell choices
// and axes of the monoclinic and orthorhombic settings are spelled in the
// symbol itself ("C 1 2/C 1", "A 1 2/N 1", "P N C B:2"). The symbol without
// trailing blanks; "Unknown" and user groups as they are.
std::string hm_symbol_with_setting(const Group_Symmetry_Type& group);

// ---- Construction ---------------------------------------------------------------------

// Builds the group from a number, a Hermann-Mauguin or Hall symbol, user
// generators (mode "GEN") or a complete operator list (mode "FIX"). The
// generators count as given when the span is not empty; n_generators (at most
// the span's size) says how many are used. Mode "HMS", "ITC", "HAL", "GEN" or
// "FIX", any case. use_hall builds a tabulated Hermann-Mauguin symbol from the
// row's Hall symbol; so are, in every mode, the seven tabulated symbols the
// symbol decoder would place at another origin or make another group, so
// that a row's symbol and its Hall symbol always give the same operators.
// A group from generators that no Hall symbol writes is built with its Hall
// symbol blank and the name "Unknown" ("User-"), without an error.
// Clears the error state; failures set it and leave no operators.
void set_spacegroup(std::string_view spg_text, Group_Symmetry_Type& group,
                    std::span<const std::string> generators = {}, std::optional<int> n_generators = std::nullopt,
                    std::string_view mode = {}, bool use_hall = false);

// The group of a list of operators given as a group's whole list (the
// symmetry loop of a CIF, the SYMM lines of a structure file, the identity
// among them), closed from them as set_spacegroup closes generators. The
// list holds an operator when it gives it or one of its copies by a whole
// cell; with lattice_copies also the copies of its operators by a centring
// translation or an inversion the list gives (the lattice line of a SHELX
// file stands for those of the SYMM lines). A list that holds
// more than half of the operators its closure builds is that group's list
// with operators missing: each missing one is a product of two it holds,
// and the group is built, the closure's additions named in `added` (empty
// when the list is whole). A list that holds half or fewer is no group's
// list: a damaged operator (x+1/2,-y+1/2,-z+1/3 among those of P 21 21 21)
// closes it only by adding translations or rotations it does not hold. It
// is refused naming that operator, the one without which the others close
// into the smallest group (of those that tie, the one without which they
// close into a subgroup of `named`, the group the file names, when given;
// else the latest), as it is written, and what its closure adds:
// " The operator 'x+1/2,-y+1/2,-z+1/3' (4 of the list) closes the list into
// a group of 12 operators, of which the list holds 4: it adds the
// translation (0,0,1/3)". Clears the error state; a list that builds no
// group at all keeps the closure's error, the operator named in it where
// one is to blame. The group is left empty on every refusal.
struct Listed_Group_Completion {
  int held = 0;                     // operators of the group the list holds
  std::vector<std::string> added;  // the texts of those the closure added
  int refused_operator = 0;         // the operator blamed, from 1; 0 when none is
  std::string refusal;              // what the message says of it ("closes the list into ...")
};
void set_spacegroup_from_list(std::span<const std::string> operators, Group_Symmetry_Type& group,
                              Listed_Group_Completion& completion, const Group_Symmetry_Type* named = nullptr,
                              bool lattice_copies = false);

// ---- Orbits, stabilisers, site multiplicity ------------------------------------------
//
// One rule decides the site of a position for every routine here that takes
// the position alone (site_within, and the get_orbit given an allowance, take
// the precision the position is known to in its place): a position
// whose coordinates each lie within site_tolerance of a special position is
// taken as on it (a third written 0.333 or 0.667, a coordinate a hair off a
// mirror), placed at the point of it nearest in the crystal's metric, and
// placed again from there until it stays (on a line that passes within the
// tolerance of a point of higher symmetry it goes on to that point); one
// farther from every special position keeps its full orbit.
// The site's stabiliser is the group of the operators that fix the special
// position, its multiplicity the group's order over the stabiliser's, and its
// orbit has one point per coset of the stabiliser: the orbit's size always
// divides the group's order.

inline constexpr float site_tolerance = 0.001f;

// The farthest a fractional coordinate lies from the origin, in cells, for
// its site to be sought: beyond 2^13 cells single precision holds a
// coordinate to no better than the site tolerance (its reals are 0.001 of a
// cell apart there), so that no position means a site. A position beyond it
// is on no special position here, and the structure readers refuse it at
// its line.
inline constexpr float max_site_coordinate = 8192.0f;

// The special position x is taken on: the common fixed point of its site's
// stabiliser nearest x, or x itself when it is on no special position. The
// position given back is its own site.
Vec3<float> get_site_position(const Vec3<float>& x, const Group_Symmetry_Type& group);

// The site of a position known to within `allowance` in each coordinate
// (what a file's digits say of it, half a unit of the last one written, or
// its standard deviation), in place of site_tolerance: the largest group of
// operators whose images of the position lie within what those allowances
// allow and whose fixed point nearest it, in the crystal's metric, lies
// within the allowance of every coordinate. Each allowance is widened by
// half the spacing of single-precision reals at its coordinate (the
// coordinate read lies within it of its digits) and is never less than that
// spacing, the precision the coordinate is held in; the operators'
// translations are taken as the fractions they stand for (a third, not its
// single-precision value). So where the digits say more than single
// precision holds (0.33333333), the site is decided at the precision the
// coordinate is held in. The position is
// placed there once, moving no coordinate by more than its allowance (0.532
// written to three decimals stays where 0.531 would be special, a third
// written 0.333 or 0.6667 is one); one already on its site within that
// rounding stays as it is. The multiplicity is that of the site: the
// group's order over the order of those operators. A position off every
// such site, or beyond max_site_coordinate, stays as it is, with its full
// orbit. held_precision_decides says that an allowance lies below the
// precision held and the digits alone would have given another site.
struct Site_Within {
  Vec3<float> position{};
  int multiplicity = 1;
  bool held_precision_decides = false;
};
Site_Within site_within(const Vec3<float>& x, const Group_Symmetry_Type& group, const Vec3<double>& allowance);
// The orbit of x on the site site_within gives it, as get_orbit lays it out.
// An allowance of 0 keeps a position a structure reader placed on the site
// it was placed on (within the rounding of single precision) and one the
// reader kept off every special position, however near one, on its full
// orbit: the orbit of an atom as its file gives it.
void get_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, const Vec3<double>& allowance, int& mult,
               std::vector<Vec3<float>>& orbit, std::vector<int>* op_index = nullptr, bool primitive = false,
               bool centred_box = false);
// Orbit of x: column 1 x itself, then the images of x reduced into [0, 1),
// one per coset of its site's stabiliser: points are one when they differ by
// a lattice translation of the group (with primitive, by its centring
// vectors too). op_index(k) numbers the first operator that made point k.
// centred_box moves the points into [-1/2, 1/2).
void get_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, int& mult, std::vector<Vec3<float>>& orbit,
               std::vector<int>* op_index = nullptr, bool primitive = false, bool centred_box = false);
// The operators fixing the site of x, with the whole-cell shift that makes
// them fix it; the identity first, then by shift (each component from -1 up,
// the first slowest) and by their place in the group.
void get_stabilizer(const Vec3<float>& x, const Group_Symmetry_Type& group, int& order, std::vector<int>& op_index,
                    std::vector<Vec3<float>>& lattice_shift);
// Multiplicity of the site of x in the conventional cell, the group's order
// over its stabiliser's, and the occupancy factor that follows from it (1 on
// a general position). The caller's integrality tolerance is kept.
int get_multip_pos(const Vec3<float>& x, const Group_Symmetry_Type& group);
float get_occ_site(const Vec3<float>& x, const Group_Symmetry_Type& group);
// Orbit of x and, for each point, the number of the sub-orbit of the subgroup
// sub_ops (operator numbers, ended by 0 or by the end of the list).
void get_suborbits(const Vec3<float>& x, const Group_Symmetry_Type& group, std::span<const int> sub_ops, int& mult,
                   std::vector<Vec3<float>>& orbit, std::vector<int>& sub_index, bool conventional = false);

// ---- Subgroups -----------------------------------------------------------------------------

// Translationengleiche subgroups made of the centring and up to two further
// operators, with and without the inversion; subgroups keeps its size, which
// bounds the count. A subgroup without a Hall symbol (its operators in a
// setting that no Hall symbol writes) is kept with the symbol blank. The
// error state is clear at return.
void get_t_subgroups(const Group_Symmetry_Type& group, std::vector<Group_Symmetry_Type>& subgroups, int& count);

// ---- Report ----------------------------------------------------------------------------------

// The space-group report on a unit, short or full.
void write_spacegroup(const Group_Symmetry_Type& group, int unit = 6, bool full = false);
// The special positions, the last letter first.
void write_wyckoff(const Wyckoff_Set_Type& wyckoff, std::string_view symbol, int unit = 6, bool sort = false);
// Distinct images of a point text ("x,1/2,0") under the group, as texts; at
// most orbit.size() are kept.
void wyckoff_orbit(const Group_Symmetry_Type& group, std::string_view position, int& count,
                   std::vector<std::string>& orbit);

// ==== Names and products of single operators ==================================
//
// Which of the cubic or hexagonal tables applies is chosen by the module flag
// Hexa_Axes (that of the group built last). Table entries keep their numbers
// from 1: entry k of a table is table[k-1].

// ---- Tables of the cubic and hexagonal operations ---------------------------

// Cubic holohedry in the order of the general position of P m -3 m; entry
// i + 24 is entry i combined with the inversion.
extern const std::array<std::string_view, 48> xyz_cub;    // "( x, y, z)", 10 characters
extern const std::array<std::string_view, 48> symel_cub;  // "  2 ( 0, 0, z)", 14 characters
extern const std::array<std::string_view, 48> kov_cub;    // " h4", 3 characters
extern const std::array<std::string, 48> mag_cub;         // "( Mx, My, Mz)", padded to 19
// Hexagonal holohedry in the order of P 6/m m m; entry k + 12 is entry k
// combined with the inversion.
extern const std::array<std::string_view, 24> xyz_hex;    // "( x  ,   y, z)", 14 characters
extern const std::array<std::string_view, 24> mag_hex;    // "( Mx   ,    My, Mz)", 19 characters
extern const std::array<std::string_view, 24> symel_hex;  // 14 characters
extern const std::array<std::string_view, 24> kov_hex;    // 3 characters
// Rotation labels of the compact Seitz symbol, in a numbering of their own.
extern const std::array<std::string_view, 48> seitz_cub;  // "2z", "3xyz-1", ...
extern const std::array<std::string_view, 24> seitz_hex;  // "6z", "m1", ...
// Translation fractions of the Seitz symbol and their 3-character texts.
extern const std::array<float, 16> trans_frac;
extern const std::array<std::string_view, 16> trans_frac_text;

// ---- Seitz and symmetry-element symbols ----------------------------------------

// "{-x,-y, z|  0   0  1/2}": operator text n of the current axes (1..48 cubic,
// 1..24 hexagonal) without its parentheses, then each component of t that
// is one of the 16 fractions (within 2.0e-4 of |t|) as a sign position and
// its text; a component that is none of them adds nothing. An n outside the
// table gives an empty text. No errors.
std::string get_seitz(int n, const Vec3<float>& t);

// "(2z|0,0,1/2)": label n of seitz_cub or seitz_hex and the fractions of t;
// time_flag -1 appends a prime. An n outside the table gives an empty text.
std::string get_seitz_symbol(int n, int time_flag, const Vec3<float>& t);

// Symmetry-element text of a rotation of the current axes ("  2 ( 0, 0, z)",
// 14 characters), and the same followed by " -> " and its label in the
// h1..h48 numbering (21 characters). Clears the error state; a rotation of
// neither sign in the table sets it (the message names P m -3 m or
// P 6/m m m) and gives a blank text of the same width.
std::string get_symel(const Mat3<int>& rotation);
std::string get_symkov(const Mat3<int>& rotation);

// ---- Magnetic operators ------------------------------------------------------------

// Reads "[MSYM|DSYM] u,-v,w,value": row i of the rotation from component i,
// each letter u, v, w setting column 1, 2, 3 to its sign; value the real after
// the last comma (0 when it cannot be read). A text that ends inside a
// component repeats it for the remaining rows. Clears the error state; an
// invalid character, an empty component or no comma at all, and with
// check_det a zero determinant, set it; what was read stays in the outputs.
void read_msymm(std::string_view text, Mat3<int>& rotation, float& value, bool check_det = false);

// "(-x,-y,z+1/2;-u,-v,w)"; with second_style "-x,-y,z+1/2 -mx,-my,mz +1",
// the sign -1 when the moment rotation is not det(rotation) x rotation
// (time reversal). No errors.
std::string get_shubnikov_operator_symbol(const Mat3<int>& rotation, const Mat3<int>& moment_rotation,
                                          const Vec3<float>& translation, bool second_style = false);

// How a rotation transforms the moment components, "(-Mx,-My,-Mz)      "
// (19 characters), looked up among all 36 reference rotations. Clears the
// error state; a rotation of neither sign in the table sets it and gives 19
// blanks.
std::string decodmatmag(const Mat3<int>& rotation);

// ---- Products and beta relations ------------------------------------------------------

// The product of two operator texts, operator 2 applied first: (R1 R2,
// R1 t2 + t1), the translation reduced into [0, 1) unless reduce is false.
// The whole product text is returned. A text that cannot be read leaves the
// reader's error set (that of text1 when both fail) and gives an empty text.
std::string sym_prod_st(std::string_view text1, std::string_view text2, bool reduce = true);

// Relations of the beta coefficients (b11, b22, b33, b12, b13, b23) of an atom
// that the operator leaves in place: component i equals multipliers(i) times
// component codes(i) (numbered from 1); codes(i) = i with multiplier 1 is a
// free component, with multiplier 0 one fixed at zero. The relations are the
// full solution of R beta R^T = beta (the operator takes the indices h to
// h R and leaves exp(-h beta h^T) unchanged): the free components are the first
// ones that the others can be expressed in. Clears the error state; when a
// component depends on more than one free component (a rotation of a
// sheared basis), its code is -1 and the error "Symmetry relations in B
// Factors are wrong!" is set.
using Beta_Codes = std::array<int, 6>;
using Beta_Multipliers = std::array<float, 6>;
void sym_b_relations_op(const Seitz_Operator_Type& op, Beta_Codes& codes, Beta_Multipliers& multipliers);
// The same for an operator text; a text that cannot be read keeps the
// reader's error and gives codes -1 and multipliers 0.
void sym_b_relations_st(std::string_view text, Beta_Codes& codes, Beta_Multipliers& multipliers);

// ---- Changes of setting --------------------------------------------------------------

// Moves a group between the standard setting ("IT") and the tabulated
// conventions "ML", "KO", "BC" and "ZA" (codes in either case), or between
// two conventions: with T(K) the operator of row Spg_Number of the
// conventions table that takes standard coordinates to those of K, every
// operator g becomes P g P^-1 (translations reduced into [0, 1)), P =
// T(target) T(source)^-1, every text of SymopSymb is rewritten and the
// setting text becomes "Changed from IT to KO". table_text is the table
// text applied last, inverse_text the text of its inverse; with equal codes
// only the setting text changes and both texts stay empty. Clears the error state; a blank code (" Blank Option"), a
// group number outside 1..230 (" Space Group Not Defined..."), a code that
// is none of the five, and a table text that does not keep the cell volume
// (determinant other than 1 or -1, so that the conjugates are no operators
// of the same lattice) fail and leave the group as it was.
void setting_change_conv(std::string_view source, std::string_view target, Group_Symmetry_Type& group,
                         std::string& table_text, std::string& inverse_text);

// A group in an arbitrary basis: its operators carry real rotations. Fields
// as in Group_Symmetry_Type, without the hexagonal flag, the Wyckoff
// positions and the asymmetric unit.
struct Real_Seitz_Operator_Type {
  Mat3<float> Rotation{};
  Vec3<float> Translation{};
  friend bool operator==(const Real_Seitz_Operator_Type&, const Real_Seitz_Operator_Type&) = default;
};
struct Real_Operator_Group_Type {
  int Spg_Number = 0;
  std::string HM_Symbol;
  std::string Hall_Symbol;
  std::string Gen_Symbols;
  std::string Cryst_System;
  std::string Laue_Class;
  std::string Point_Group;
  std::string Setting_Choice;
  std::string Setting_Type;
  char Latt_Letter = ' ';
  std::string Latt_Symbol;
  int Num_Latt = 0;
  std::vector<Vec3<float>> Latt_trans;
  std::string Latt_Text;
  std::string Centro_Text;
  int Centro_Code = 0;
  Vec3<float> Centre_Position{};
  int Num_Reduced = 0;
  int Multiplicity = 0;
  int Num_Generators = 0;
  std::vector<Real_Seitz_Operator_Type> SymOp;
  std::vector<std::string> SymopSymb;
  friend bool operator==(const Real_Operator_Group_Type&, const Real_Operator_Group_Type&) = default;
};

// "a'=a, b'=b, c'=c  -> Origin: (0,0,0)": the new basis vectors in a, b, c and
// the origin shift. The matrix has the new basis vectors as rows, or as
// columns when matkind begins with "it" or "IT". No errors.
std::string get_setting_info(const Mat3<float>& matrix, const Vec3<float>& origin, std::string_view matkind = {});

// The group in the basis and origin given by matrix and origin (as for
// get_setting_info): with S the matrix whose columns are the new basis
// vectors, operators become S^-1 R S, S^-1 (t + R p - p), the lattice
// translations of the new cell are found and named, and the centre, symbols
// and texts are rewritten. Clears the error state; fails, leaving new_group
// empty, on a singular matrix ("Inversion Matrix Failed on:
// Setting_Change_NonConv"), on new basis vectors that are no lattice
// translations of the group, and when the lattice translations of the new
// cell (|det S| times those of the old one) cannot all be found or exceed
// the 192 the module holds, and on a group without operators. The Hall
// symbol of the new group is "From:" and the whole Hall symbol of the old.
void setting_change_nonconv(const Mat3<float>& matrix, const Vec3<float>& origin, const Group_Symmetry_Type& group,
                            Real_Operator_Group_Type& new_group, std::string_view matkind = {});

// The group with integer rotations when every rotation element is within
// 0.005 of an integer (elements are rounded); otherwise "No copy was possible
// for SpgN to Spg" and an empty group. Clears the error state.
void copy_ns_spg_to_spg(const Real_Operator_Group_Type& real_group, Group_Symmetry_Type& group);

// The special positions of `built` in the basis and origin given by matrix
// and origin (as for setting_change_nonconv, which gave `group` from
// `built`): each orbit's representative carried to x' = S^-1 (x - origin),
// its free parameters renamed to the coordinates they stand for, and its
// distinct images under `group` (centring copies excluded) become the
// orbit of the same letter in group.Wyckoff_Set, with the multiplicity of
// the new cell. A singular matrix leaves no special positions. Clears the
// error state.
void carry_special_positions(const Group_Symmetry_Type& built, const Mat3<float>& matrix, const Vec3<float>& origin,
                             Group_Symmetry_Type& group);

// The group in the basis and origin given by matrix and origin, rebuilt with
// integer operators, its own lattice and Hall symbol: the operators of
// setting_change_nonconv whose rotations are integral in the new basis, with
// the new centring vectors (those of the letter lat_ch when one is given)
// and the inversion, are the generators handed to set_spacegroup; the
// rebuilt group is checked to hold exactly those operators. Operators whose
// rotations are not integral in the new basis cannot be kept, so such a
// basis gives a subgroup. The setting text is that of get_setting_info.
// Clears the error state; a singular matrix ("Inversion Matrix Failed on:
// similar_SG"), the refusals of setting_change_nonconv and a group that
// cannot be rebuilt leave new_group empty. When no Hall symbol can be found
// for the new group, the error " The group has no Hall symbol on these axes"
// stands with the group complete.
void similar_transf_sg(const Mat3<float>& matrix, const Vec3<float>& origin, const Group_Symmetry_Type& group,
                       Group_Symmetry_Type& new_group, std::string_view matkind = {}, std::string_view lat_ch = {});

// ---- Listing of one operator ----------------------------------------------------------

// One line on the unit: the number (I4), then " :: " before each of the
// element symbol, the label, the operator text and the Seitz symbol; with
// moment_flag a second line "      (nn): " + the moment text + " MPhas: " +
// the phase (F12.4). Clears the error state; a rotation that is not in the
// table of the current axes sets it and nothing is written.
void write_sym(int unit, int number, const Mat3<int>& rotation, const Vec3<float>& translation, float phase,
               bool moment_flag);

namespace detail {
// Makes a record equal to a default one in place: its texts and lists keep
// their storage, so a record filled again and again (by this module or by a
// reader of structure files) allocates its orbit texts once.
void clear_group(Group_Symmetry_Type& group);
}  // namespace detail

}  // namespace tlvr::crystallographic_symmetry
