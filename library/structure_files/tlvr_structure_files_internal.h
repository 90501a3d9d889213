// Helpers shared by the structure-file readers: error raising, line tests,
// and the one place where a reader's symbol or operators become a group.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_structure_files.h"

namespace tlvr::structure_files::detail {

// Raises the module's error with the message.
void set_error(std::string_view message);

// Line i (numbered from 1) of the lines, blank beyond the array.
std::string_view line_at(Structure_Lines lines, int i);
// The line without its leading and trailing blanks and tabs (a tab
// separates words as a blank does).
std::string_view adjusted(std::string_view line);

// The first line of first..last, not a comment, whose first word is the
// keyword (case ignored; a blank or a tab ends it); 0 when none is. `rest`
// gets the text after that word, leading blanks and tabs removed.
int keyword_line(Structure_Lines lines, int first, int last, std::string_view keyword, std::string* rest = nullptr);

// Opens the file for writing (an older one is replaced) on a free unit and
// returns the unit; 0, with the module's error raised, when it cannot.
int open_for_writing(std::string_view filename);

// The head of a QZF file: the title line when one is given, the cell with
// its standard deviations and the space group.
void write_qzf_head(int unit, const Cell_Type& cell, const Group_Symmetry_Type& group,
                    std::optional<std::string_view> title);
// Whether every label and chemical symbol of the atoms can be written so
// that the QZF reader takes it back (bare or between quotes); false, with
// the module's error naming the first that cannot.
bool qzf_atoms_writable(std::span<const Structure_Atom_Type> atoms);
// The QZF atom table of the atoms ("!  No atoms ..." when there are none);
// anisotropic values are converted in the cell, coordinates written as
// coordinate_texts gives them in the group when there is one. Nothing is
// written when an atom's label cannot be (qzf_atoms_writable).
void write_qzf_atom_table(int unit, std::span<const Structure_Atom_Type> atoms, const Cell_Type& cell,
                          const Group_Symmetry_Type* group = nullptr);

// Lines first and last of phase block `phase` (1 when absent): a block runs
// from its "phase_" line to the next one, a file without such a line is one
// block. False, with the module's error raised, for more blocks than the
// table holds or a phase the file does not have.
bool qzf_phase_block(Structure_Lines lines, int nlines, std::optional<int> phase, int& first, int& last);

// How a word reads as one number with an optional standard deviation in
// parentheses ("0.071(2)"). A number is written [sign] digits [. digits]
// [e [sign] digits] (".5" and "5." are numbers; "3..5", "0.5.5", "1e", "."
// and "0.5abc" are none); one no real holds (1e39) is too large, and its
// value or deviation is then infinite.
enum class Number_Reading { read, not_a_number, too_large };
Number_Reading read_number(std::string_view word, float& value, float& sd);
// A word that holds one number and nothing else (no deviation), read in
// double precision: the decoding of codes such as SHELX's 10m + p needs the
// digits of p, which a single-precision 9.99998 loses. A number beyond
// every single-precision real is too large.
Number_Reading read_number(std::string_view word, double& value);
// Half a unit of the last digit a number's word gives (0.5 for "90",
// 0.0005 for "5.431" and "5.431(2)", 5e-7 for "1.2e-5"): how far the value
// it stands for may lie from the one written. 0 for a word that is no
// number.
double digits_precision(std::string_view word);
// The words of a refusal: "the value '1e39' is too large a number".
std::string refused_value(std::string_view word, Number_Reading reading);

// Whether the word names a SHELX instruction (its first four characters,
// case ignored, as "DFIX_CCF3" is DFIX): a line that opens with one is no
// atom, and no atom label may be one.
bool is_shelx_instruction(std::string_view word);

// SHELX's coding of an atom parameter (coordinate, occupancy, U): a value
// q with |q| <= 5 is the parameter itself; beyond, q = 10m + p, m the
// nearest whole number to |q| / 10 (halves away from zero) and p = |q| -
// 10m, from -5 to 5. m = 1 fixes the parameter at p, m >= 2 ties it to free
// variable m as p fv(m); a negative q gives p (1 - fv(m)), 0 for m = 1 (the
// variable of a fixed parameter is 1). So 10.5 is 0.5 fixed, 9.99998 is
// -0.00002 fixed and -21.0 is 1 - fv(2). False, with m the free variable,
// for one the fvar values (n_fvar of them) do not define, and with m -1
// for a value beyond every code (|q| of a million or more).
bool shelx_decode(double q, int n_fvar, std::span<const float> fvar, double& value, int& m);
// The text of a parameter fixed at p (10 + p), whose decoding gives p back
// exactly as a single-precision real: "10.5" for 0.5, "9.99998" for
// -0.00002.
std::string shelx_fixed_text(float p);

// A value with its standard deviation as the writers put it, value(digits)
// rounded to the deviation, after a sign column (a blank before a value
// that is not negative); without a deviation (or with one too small for
// its digits) the value is written with the digits that give it back, so
// that an occupancy of 1/12 is not written 0.08333 nor a small one
// 0.00000.
std::string value_with_sd(float value, float sd);

// The value with its standard deviation as value_with_sd writes it when
// those digits give both back, else with the decimals that do (the
// deviation in units of the last of them): 0.1991 with 0.0049 is
// "0.1991(49)", not 0.199(5), and a beta of 0.0031748 keeps its digits; a
// file that holds a structure to be read back writes its values so.
std::string value_with_sd_kept(float value, float sd);

// A real in the fixed field Fw.d (right-justified in `width` columns) when
// those digits give it back, else the digits that do, right-justified in
// the field, or after a blank where they are wider: a column of values
// keeps its layout and none is rounded (a moment of 1.2345 is not 1.23).
std::string real_field(float value, int width, int decimals);

// A CIF value as CIF requires it to be written: bare when it can be, else
// between single quotes, else between double quotes (a quote followed by a
// blank would end it); empty when neither quote can hold it (it then needs
// a text field, see cif_text_field).
std::string cif_value(std::string_view value);
// The lines of a text field holding the value: ";value" and ";".
std::array<std::string, 2> cif_text_field(std::string_view value);

// What the last structure read passed over, one sentence each (an atom
// without a position, for example); emptied when a read starts.
void add_note(std::string note);

// A data block of a CIF that holds a phase: its name (the header's text
// after "data_") and its lines first..last, numbered from 1.
struct Cif_Block {
  std::string name;
  int first = 0;
  int last = 0;
};
// The phases of a CIF, in order: every data block, but for a global one
// ("data_global...", "global_") that holds no atom sites: a block that
// holds a structure is a phase whatever its name. Each block ends on the
// line before the next header, the last on the last line. Empty when the
// lines hold no header.
std::vector<Cif_Block> cif_phase_blocks(Structure_Lines lines);

// The phases of a control file's lines: the count its job line declares
// (the "!Nph" line of a multi-pattern file), 0 when none is found, and the
// name line of each, where its block starts; empty when not every phase is
// found. A phase is found by the name line after a "Data for PHASE"
// comment, else before the "!Nat" comment over its flag line, else before
// its space-group line ("<--Space"): the first data line going back that
// is no line of numbers, a commands block passed over. When no kind finds
// them all, the most any finds, and complete is false.
struct Pcr_Phases {
  int declared = 0;
  std::vector<int> starts;
  bool complete = false;
};
Pcr_Phases pcr_phases(const std::vector<std::string>& lines);

// Empties the group record (no operators).
void reset_group(Group_Symmetry_Type& group);

// Builds the group from a symbol (ops empty; the mode "HAL" reads it as a
// Hall symbol, an empty mode as set_spacegroup takes any symbol) or from
// operator texts with the mode "GEN" or "FIX". A failure, or a group without
// operators, gives the
// reason and leaves the group empty; the module's error is not raised. When
// an operator is no crystallographic operator the reason names it and its
// line: the one `op_lines` gives (numbered from 1; 0 for an operator the
// reader adds, which names none), or without them the first of `lines` that
// holds its text.
bool try_group(std::string_view symbol, Group_Symmetry_Type& group, std::span<const std::string> ops,
               std::string_view mode, std::string& reason, Structure_Lines lines = {},
               std::span<const int> op_lines = {});

// Builds the group from a symbol (ops empty) or from operator texts with the
// mode "GEN" or "FIX". A failure, or a group without operators, raises the
// module's error: the context text, then the reason (as try_group gives
// it); the group is empty.
bool build_group(std::string_view symbol, Group_Symmetry_Type& group, std::span<const std::string> ops,
                 std::string_view mode, std::string_view context, Structure_Lines lines = {},
                 std::span<const int> op_lines = {});

// The same for a file's whole list of operators (a CIF's symmetry loop, the
// SYMM lines of a file), by cs::set_spacegroup_from_list: a list missing
// operators of its group is completed and a note says which the closure
// added; a list that closes only by adding translations or rotations it
// does not hold is refused naming the operator to blame and its line (the
// group the file names, when given, decides between operators that tie).
// A SHELX list gives its centring and inversion by its lattice line, which
// stands for their copies of the operators (lattice_copies). An operator
// is named at its line as try_group names it (op_lines).
bool try_listed_group(std::span<const std::string> ops, Group_Symmetry_Type& group, std::string& reason,
                      Structure_Lines lines = {}, const Group_Symmetry_Type* named = nullptr,
                      bool lattice_copies = false, std::span<const int> op_lines = {});
bool build_listed_group(std::span<const std::string> ops, Group_Symmetry_Type& group, std::string_view context,
                        Structure_Lines lines = {}, bool lattice_copies = false, std::span<const int> op_lines = {});

// Every operator of `part` is one of `group`, translations compared modulo
// whole cells; false when either has no operators.
bool holds_operators(const Group_Symmetry_Type& group, const Group_Symmetry_Type& part);

// A cell as a file gives it, to be held against its group: the six values
// (a, b, c, alpha, beta, gamma), half a unit of the last digit of each
// (digits_precision), their standard deviations (0 where none is given),
// and which the file gives (an angle it does not give is the lattice's to
// fix).
struct Given_Cell {
  std::array<float, 6> values{};
  std::array<double, 6> precision{};
  std::array<double, 6> sd{};
  std::array<bool, 6> given{true, true, true, true, true, true};
};
// How many of its standard deviations a cell value may lie from the
// group's beyond the precision of its digits.
inline constexpr double sd_allowance = 3.0;
// A cell value the group does not allow: its index (0 a ... 5 gamma) and
// the value the group's metric gives it.
struct Cell_Refusal {
  std::size_t index = 0;
  double wanted = 0.0;
};
// Holds the cell against the group's rotations (each R leaves the metric
// G unchanged: R^T G R = G). Each value given may lie from the group's cell
// by the precision of its digits, sd_allowance standard deviations and the
// rounding of single precision; the cell is allowed when one invariant cell
// lies within every allowance (a cubic 4.0500, 4.0501, 4.0500 is the edge
// 4.05005). A value the digits alone do not allow makes the whole cell the
// group's (the nearest invariant one), the notes saying which values
// changed, named by `names`; a value within its digits is kept as given.
// An angle not given takes the invariant cell's value (120 degrees for the
// gamma of hexagonal axes, else 90). When no invariant cell lies within
// every allowance, the value furthest, in units of its allowance, from the
// invariant cell of the weighted least change is returned. A group without
// operators allows every cell.
std::optional<Cell_Refusal> cell_against_group(Given_Cell& cell, const Group_Symmetry_Type& group,
                                               std::span<const std::string_view> names = {});
// Whether the group fixes the angle (3 alpha, 4 beta, 5 gamma) of every
// cell it allows, once the values `given` are: gamma of hexagonal axes,
// every angle of an orthorhombic cell, beta and gamma of rhombohedral axes
// from alpha; not beta of a monoclinic cell (b unique).
bool group_fixes_angle(const Group_Symmetry_Type& group, std::size_t angle, const std::array<bool, 6>& given);
// The refusal's words: "gamma 90 is no value of the group P 63 m c, whose
// cell needs 120 (the digits given allow 0.5)", the value named by `name`;
// "(the digits and 3 standard deviations given allow 0.0155)" for a value
// given with its deviation.
std::string cell_refusal_text(const Given_Cell& cell, const Cell_Refusal& refusal, std::string_view name,
                              const Group_Symmetry_Type& group);

// How far from the value it is written as a coordinate may lie, as its
// word says it: half a unit of its last digit, or its standard deviation
// when that is larger ("0.532" 0.0005, "0.5320(4)" 0.0004); a whole number
// written without decimals or an exponent ("0", "1", "-1.") is exact.
double coordinate_allowance(std::string_view word, double sd);
// The decimals of a coordinate's word, the places of its last digit after
// the point ("0.2500" 4, "0" 0, "2.5e-1" 2, "25e-2" 2, "5e2" 0).
int coordinate_decimals(std::string_view word);
// The refusal of a coordinate beyond max_site_coordinate cells from the
// origin (crystallographic_symmetry), naming it ("x") and its word; empty
// for one within them.
std::string coordinate_beyond_cells(std::string_view name, float value, std::string_view word);


// The atom placed on the special position of the group its coordinates lie
// on within the allowance of each (coordinate_allowance; once, moving no
// coordinate by more than its allowance: crystallographic_symmetry's
// site_within), a note saying so naming the atom; the multiplicity of its
// site, at least 1. An atom beyond the allowances of every special position
// keeps where the file puts it and its full orbit. Where the digits say
// more than single precision holds and the precision held decides the site,
// a note says so naming the atom, moved or not.
int place_on_site(Structure_Atom_Type& atom, const Group_Symmetry_Type& group, const std::array<double, 3>& allowance);
// The atom placed by the site tolerance of the group routines, as the
// engine places the atoms of its control file.
int place_on_site(Structure_Atom_Type& atom, const Group_Symmetry_Type& group);

// The axis convention to hand set_crystal_cell.
inline std::string_view frame_or_default(std::optional<std::string_view> frame) {
  return frame ? *frame : std::string_view("A");
}

// Chemical symbol of a type word or label: first letter upper case, the
// second lower case unless it is a digit or a sign.
std::string chemical_symbol_of(std::string_view word);

// The charge written in a symbol word: the sign with the digit next to it,
// or 1 when no digit is written (Fe3+, Fe+3 and O2- give 3, 3 and -2; Na+
// gives 1); 0 without a sign.
float charge_of_symbol(std::string_view word);

}  // namespace tlvr::structure_files::detail
