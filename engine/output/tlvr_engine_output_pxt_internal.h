// Shared by the units of the scene-file writer: the line kinds of the scene
// file and the texts that go into them, one writer of each.
#pragma once

#include <string>
#include <string_view>

#include "tlvr_math_3d.h"

namespace tlvr::engine::scene {

// The fixed lines of the grammar.
inline constexpr std::string_view header_line = "!   FILE for Pradex Studio: generated automatically by Pradex ";
inline constexpr std::string_view identity_symm_line = "SYMM  x,y,z";
inline constexpr std::string_view identity_msym_line = "MSYM  u,v,w,0.0";
inline constexpr std::string_view default_box_line = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
inline constexpr std::string_view default_cell_display = " DISPLAY MULTIPLE";
inline constexpr std::string_view zero_k_line = "K     0.00000   0.00000   0.00000";

// The colour rule of ATOM and SKP display texts: with "COLOR" in the
// upper-cased text, the first of the colour names tried from GOLD back to
// BLACK that occurs in it (upper-cased) and everything behind it become the
// four numbers red, green, blue, 1.0 (4F5.2). Without "COLOR" the text is
// returned unchanged.
std::string Apply_Colour_Rule(std::string_view text);
// The background rule: the first colour name (GOLD back to BLACK) that occurs
// in the text as written (upper case only) makes the whole text its four
// numbers; otherwise the text is returned unchanged.
std::string Apply_Background_Colour(std::string_view text);

// The part of an atom's "#" text that goes on its ATOM line: behind the "#"
// (from the start without one) up to before BOND, else CONN, else POLY, else
// to the end; the colour rule is not applied.
std::string Atom_Display_Text(std::string_view info);
// The bond, connectivity and polyhedron commands of the atoms of the phase
// (its atoms follow `offset` atoms): for each atom with a "#" text, each of
// BOND, CONN and POLY found in it gives a line, the text from that word to
// its end as written.
void Write_Bond_Commands(int unit, int phase, int offset);

// The element of a magnetic form-factor code: characters 2 and 3 of the code
// and two blanks, cut to the first of them when the second is a digit
// ("MFE3" -> "FE  ", "MV3 " -> "V").
std::string Magnetic_Element(std::string_view type);

// The cell line (and the box line that follows it) from the phase's cell
// values and its "#" text: without BOX the text after "#" (the default
// display text when there is no "#"), then the default box line; with BOX
// the text between "#" and "BOX", then the text from "BOX" on as written.
// `trim` removes the trailing blanks of both texts.
void Write_Cell_And_Box(int unit, const float (&cell)[6], std::string_view cell_info, bool trim);

// "CELL " a, b, c (3F12.6), alpha, beta, gamma (3F9.4), two blanks and the text.
std::string Cell_Line(const float (&cell)[6], std::string_view text);
// "K  " kx, ky, kz (3F10.5).
std::string K_Line(float kx, float ky, float kz);
// "MATOM " label (at least 6 characters), 2 blanks, element (4 characters),
// 2 blanks, x, y, z (3F9.5), "  SCALE 1.0 GROUP " and the envelope text
// trimmed.
std::string Matom_Line(std::string_view label, std::string_view element, const math_3d::Vec3f& x,
                       std::string_view envelope);
// "SKP" and 9 blanks, k (I3), set (I3), the real and imaginary parts (3F9.5
// each, 2 blanks between), 2 blanks, the phase (F9.5); then, when `with_text`,
// 2 blanks and the display text trimmed.
std::string Skp_Line(int k, int set, const math_3d::Vec3f& re, const math_3d::Vec3f& im, float phase,
                     std::string_view display, bool with_text = true);

// The display and envelope texts of a magnetic atom from its "#" text:
// ENVELOP makes the envelope text (from ENVELOP on) and blanks the display
// text; otherwise the display text is behind "#" up to before BOND, else
// CONN (else POLY when `stop_at_poly`), with the colour rule, and the
// envelope text stays that of the atom before.
struct Magnetic_Atom_Texts {
  std::string envelope;
  std::string display;
};
void Take_Magnetic_Atom_Texts(std::string_view info, bool stop_at_poly, Magnetic_Atom_Texts& texts);

// The moment of atom `atom` (global slot) of the phase along the cell axes,
// real and imaginary parts: ellipse axes (Hel 2: moduli in places 6 and 7,
// angles psi, phi, theta in places 8 to 10), spherical components (phase
// type -1 and -10: places 6 to 8 and 9 to 11) or the components themselves.
void Moment_Components(int phase, int atom, math_3d::Vec3f& re, math_3d::Vec3f& im);
// The moment of a basis-function atom under operator `op` of the phase's
// group: the sum over the basis functions of its representation (the
// representations of the earlier phases come first) weighted by C1 to C9
// (places 6 to 11 and 13 to 15), imaginary where the phase marks them so.
void Basis_Moment(int phase, int atom, int op, math_3d::Vec3f& re, math_3d::Vec3f& im);
// Operator `op` of the group applied to x (not brought into the cell).
math_3d::Vec3f Apply_Operator(int phase, int op, const math_3d::Vec3f& x);
// The operators the basis-function atoms are expanded over.
int Basis_Operator_Count(int phase);
// The label of the copy of an atom by operator j: label, "_" and j, blanks
// removed ("Fe1_2").
std::string Copy_Label(std::string_view label, int j);
// The K lines of a phase other than type 5: the zero line without vectors,
// else its vectors (half of them when the opposites were added).
void Write_K_Lines(int unit, int phase);
// The letter of the lattice of a phase (Set_Phase_Lattice) for the LATTICE
// line and the centring generators: "P" for a rhombohedral group on
// rhombohedral axes, whatever its symbol begins with.
std::string Phase_Lattice_Letter(int phase);

// The magnetic block of phase `phase` (its atoms follow `offset` atoms) on
// the open unit, from the line with one blank to "}". `appended` marks the
// block appended to the file of another phase.
void Write_Magnetic_Block(int phase, int offset, int unit, bool appended);

}  // namespace tlvr::engine::scene
