// Space-group machinery, names and products of single operators: the tables
// of the 48 cubic and 24 hexagonal operations with their triplet, element,
// label, moment and Seitz texts; magnetic operator texts; Seitz and
// symmetry-element symbols; products of operators given as text; the
// relations an operator imposes on the six beta coefficients; and the
// one-operator listing.
//
// Units behind this header, by topic:
//   tlvr_crystallographic_symmetry_seitz.cpp     the operation tables, Seitz and element symbols
//   tlvr_crystallographic_symmetry_magnetic.cpp  moment rotations from text, magnetic symbols
//   tlvr_crystallographic_symmetry_products.cpp  products from text, beta relations
//   tlvr_crystallographic_symmetry_listing.cpp   the listing of one operator
//   tlvr_crystallographic_symmetry_settings.cpp  changes to the tabulated conventions
//   tlvr_crystallographic_symmetry_realops.cpp   changes to any basis, real-operator groups
//
// Which of the cubic or hexagonal tables applies is chosen by the module flag
// Hexa_Axes (that of the group built last). Table entries keep their numbers
// from 1: entry k of a table is table[k-1].
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::crystallographic_symmetry {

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
// the 192 the module holds.
void setting_change_nonconv(const Mat3<float>& matrix, const Vec3<float>& origin, const Group_Symmetry_Type& group,
                            Real_Operator_Group_Type& new_group, std::string_view matkind = {});

// The group with integer rotations when every rotation element is within
// 0.005 of an integer (elements are rounded); otherwise "No copy was possible
// for SpgN to Spg" and an empty group. Clears the error state.
void copy_ns_spg_to_spg(const Real_Operator_Group_Type& real_group, Group_Symmetry_Type& group);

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
// for the new group, the error " Error in generators" stands with the
// group complete.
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

}  // namespace tlvr::crystallographic_symmetry
