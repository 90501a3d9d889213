// symmetry_calculator: a space group given by its symbol, number or
// generators, optionally moved to another setting, and the reports about it
// (operator symbols, special Wyckoff positions, reflection conditions, the
// orbit of a position, the metrics of a cell). All crystallography is the
// library's; this core orders the library calls and lays out the report
// lines. Nothing here opens a window: messages for boxes are handed back to
// the caller, which shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::symmetry_calculator {

using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Group_Symmetry_Type;
using crystallographic_symmetry::Real_Operator_Group_Type;

// What a step asks the program to show: an information or an error box.
struct Box_Message {
  enum class Kind { none, info, error };
  Kind kind = Kind::none;
  std::string text;
  explicit operator bool() const { return kind != Kind::none; }
};

// Widths of the input fields; longer texts are cut to them.
inline constexpr std::size_t symbol_width = 40;
inline constexpr std::size_t generators_width = 512;
// A generator of a setting may have a coefficient before every letter.
inline constexpr std::size_t generator_width = 80;
inline constexpr std::size_t max_generators = 10;
inline constexpr std::size_t setting_width = 90;
inline constexpr std::size_t cell_field_width = 40;
inline constexpr std::size_t coordinates_width = 90;
inline constexpr int max_orbit_positions = 192;

// The standard setting as the setting field is filled when it is blank.
inline constexpr std::string_view standard_setting = "a,b,c;0,0,0";

// The message of the blank generators field.
inline constexpr std::string_view no_generators_text = "You need introduce generators separed by \";\" !";

// ---- Building the group ---------------------------------------------------------

// "Go!": the group of a Hermann-Mauguin symbol, Hall symbol or number. A
// blank symbol does nothing (built false, no box); a symbol the library
// refuses gives its message and leaves the group as it was.
Box_Message build_from_symbol(std::string_view symbol, Group_Symmetry_Type& group, bool& built);

// The generators of the generators field: its leading blanks removed, the
// parts before each ";" in turn and a non-blank rest, at most ten of 60
// characters each; splitting ends at a blank rest.
std::vector<std::string> split_generators(std::string_view text);

// "SG from Generators": a blank field gives the information box of
// no_generators_text (built false); otherwise the group of the generators,
// or the library's message with the group left as it was.
Box_Message build_from_generators(std::string_view text, Group_Symmetry_Type& group, bool& built);

// ---- The setting step -------------------------------------------------------------

// True when the text without blanks begins with "a,b,c;0,0,0".
bool is_standard_setting(std::string_view setting);

// Moves a group just built to the setting of the setting field. A blank
// field becomes the standard setting (the text is set to it); the standard
// setting leaves the group as built. A text get_transf cannot read, a change
// setting_change_nonconv refuses and a setting whose rotations are not
// integral give the library's message, and the group stays as built.
Box_Message apply_setting(std::string& setting, Group_Symmetry_Type& group);

// Copies the group in the new setting into the current group: its number,
// symbols, crystal system, Laue class, point group, setting text, lattice
// letter and centring translations, centrosymmetry text and code, operator
// counts, operator texts and operators; the Wyckoff set stays that of the
// group as it was built. The operators are copied only when every rotation
// element is an integer within the library's tolerance: a setting such as
// "a,a+2b,c" of a hexagonal group has rotations with halves, which rounding
// would turn into wrong operators. Then the library's copy message is
// returned and the group is left unchanged.
Box_Message adopt_setting_group(const Real_Operator_Group_Type& moved, Group_Symmetry_Type& group);

// ---- What the form shows --------------------------------------------------------------

// The number of operators of a radio position: 1 "Full List" the
// multiplicity, 2 "Reduced set" the reduced count, 3 "No centring" the
// reduced count of an acentric group and twice that of a centric one. Held
// to the operators the group has.
int selection_count(const Group_Symmetry_Type& group, int position);

// The lines of the report area after a build: "Setting: " and the setting
// text, an empty line, and one line per centring translation 2..n.
std::vector<std::string> setting_lines(const Group_Symmetry_Type& group);

// ---- Reports -------------------------------------------------------------------------

// "Symbol Operators": one line per operator 1..count, its text from column
// 14 and its geometric symbol from column 45.
std::vector<std::string> operator_symbol_lines(const Group_Symmetry_Type& group, int count);

// "Wyckoff positions": the special orbits, the last letter first, three
// representative positions to a line; no lines without special orbits.
std::vector<std::string> special_wyckoff_lines(const Group_Symmetry_Type& group);

// "Systematic Extinctions": the library's reflection-condition lines, which
// depend on the group's operators alone (a group in a setting of the user's
// has the conditions of its own axes, a six-fold screw along b among them).
std::vector<std::string> extinction_lines(const Group_Symmetry_Type& group);

// "Orbit of an Atom": the equivalent positions of the coordinates read from
// the text (three numbers); an unreadable text gives the coordinate error.
Box_Message atom_orbit_lines(const Group_Symmetry_Type& group, std::string_view coordinates,
                             std::vector<std::string>& lines);

// "Metrics Data": the cell of the lengths and angles, moved to the setting
// of the setting field when that is not the standard one (a blank setting
// becomes the standard setting, as in the setting step), and its report. A
// blank lengths or angles field does nothing (done false). Unreadable
// lengths or angles, or a cell the library refuses, give their message and
// no report; a refused setting gives its message in `setting_box` and the
// report of the cell as given.
Box_Message cell_metrics_lines(std::string_view lengths, std::string_view angles, std::string& setting,
                               Cell_Type& cell, std::vector<std::string>& lines, bool& done,
                               Box_Message& setting_box);

// ---- Text helpers -------------------------------------------------------------------------

// The lines joined by the separator, each without its trailing blanks.
std::string join_lines(const std::vector<std::string>& lines, std::string_view separator);

}  // namespace tlvr::symmetry_calculator
