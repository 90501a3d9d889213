// The scene file of a phase for the structure viewer: the header, cell, box,
// view and background lines, the ATOM lines with their display texts and the
// bond, connectivity and polyhedron lines; the magnetic block is written by
// tlvr_engine_output_pxt_magnetic.cpp. The line kinds are written here and
// only here.
#include <algorithm>  // copy
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tlvr_engine_output.h"
#include "tlvr_engine_output_pxt_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// The records of a scene-file line for the viewer's reader, which takes its
// numbers in free format: a value wider than its fixed field, or a negative
// one that would run into the field before it, is written in the shortest
// form that reads back, with a blank before it.
template <class... Args>
std::string scene_numbers(std::string_view format, const Args&... items) {
  return fio::fmt_readable(format, items...);
}

}  // namespace
using string_utilities::u_case;

namespace scene {

namespace {

struct Colour_Entry {
  std::string_view name;
  float red, green, blue;
};

// Searched from the last entry to the first, so that a longer name is found
// before a name it contains (DARKGREEN before GREEN, DEEPPINK before PINK).
constexpr std::array<Colour_Entry, 19> Colour_Table = {{
    {"BLACK", 0.00f, 0.00f, 0.00f},    {"WHITE", 1.00f, 1.00f, 1.00f},   {"YELLOW", 1.00f, 1.00f, 0.00f},
    {"RED", 1.00f, 0.00f, 0.00f},      {"GREEN", 0.00f, 1.00f, 0.00f},   {"BLUE", 0.00f, 0.00f, 1.00f},
    {"GREY", 0.50f, 0.50f, 0.50f},     {"VIOLET", 0.90f, 0.50f, 0.90f},  {"CYAN", 0.00f, 1.00f, 1.00f},
    {"BROWN", 0.54f, 0.27f, 0.07f},    {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.00f, 0.64f, 0.00f},   {"SALMON", 0.97f, 0.50f, 0.44f},  {"PINK", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK", 1.00f, 0.08f, 0.57f}, {"MAGENTA", 1.00f, 0.00f, 1.00f}, {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.00f, 0.84f, 0.00f},
}};

// The first colour (from the last entry back) whose name occurs in `text`,
// with its position.
const Colour_Entry* find_colour(std::string_view text, std::size_t& position) {
  for (auto it = Colour_Table.rbegin(); it != Colour_Table.rend(); ++it) {
    position = text.find(it->name);
    if (position != std::string_view::npos) return &*it;
  }
  return nullptr;
}

std::string colour_numbers(const Colour_Entry& c) { return fio::fmt("(4F5.2)", c.red, c.green, c.blue, 1.0f); }

}  // namespace

std::string Apply_Colour_Rule(std::string_view text) {
  const std::string upper = u_case(text);
  if (upper.find("COLOR") == std::string::npos) return std::string(text);
  std::size_t at = 0;
  const Colour_Entry* c = find_colour(upper, at);
  if (c == nullptr) return std::string(text);
  return std::string(text.substr(0, at)) + colour_numbers(*c);
}

std::string Apply_Background_Colour(std::string_view text) {
  std::size_t at = 0;
  const Colour_Entry* c = find_colour(text, at);
  return c == nullptr ? std::string(text) : colour_numbers(*c);
}

std::string Magnetic_Element(std::string_view type) {
  std::string e = text::pad_to(type, 4).substr(1, 2) + "  ";
  if (e[1] >= '0' && e[1] <= '9') e.resize(1);
  return e;
}

std::string Cell_Line(const float (&cell)[6], std::string_view text) {
  return scene_numbers("(A,3F12.6,3F9.4,2X,A)", "CELL ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5], text);
}

void Write_Cell_And_Box(int unit, const float (&cell)[6], std::string_view cell_info, bool trim) {
  const std::string upper = u_case(cell_info);
  const std::size_t hash = upper.find('#');
  const std::size_t box = upper.find("BOX");
  const auto cut = [trim](std::string_view s) { return trim ? std::string(text::trimmed(s)) : std::string(s); };
  if (box == std::string::npos) {
    const std::string display =
        hash == std::string::npos ? std::string(default_cell_display) : cut(cell_info.substr(hash + 1));
    fio::write_record(unit, Cell_Line(cell, display));
    fio::write_record(unit, default_box_line);
    return;
  }
  const std::size_t from = hash == std::string::npos || hash > box ? 0 : hash + 1;
  fio::write_record(unit, Cell_Line(cell, cut(cell_info.substr(from, box - from))));
  fio::write_record(unit, cut(cell_info.substr(box)));
}

std::string K_Line(float kx, float ky, float kz) { return scene_numbers("(A,3F10.5)", "K  ", kx, ky, kz); }

std::string Matom_Line(std::string_view label, std::string_view element, const math_3d::Vec3f& x,
                       std::string_view envelope) {
  // A longer label (a copy of a basis-function atom, up to 10 characters)
  // is written whole.
  const std::string field = text::pad_to(label, std::max<std::size_t>(label.size(), 6));
  return scene_numbers("(4A,3F9.5,2A)", "MATOM ", field + "  ", text::pad_to(element, 4), "  ", x[0], x[1], x[2],
                       "  SCALE 1.0 GROUP ", text::trimmed(envelope));
}

std::string Skp_Line(int k, int set, const math_3d::Vec3f& re, const math_3d::Vec3f& im, float phase,
                     std::string_view display, bool with_text) {
  std::string line = scene_numbers("(A,2I3,3F9.5,2X,3F9.5,2X,F9.5)", "SKP         ", k, set, re[0], re[1], re[2],
                                   im[0], im[1], im[2], phase);
  if (with_text) line += "  " + std::string(text::trimmed(display));
  return line;
}

std::string Atom_Display_Text(std::string_view info) {
  const std::string upper = u_case(info);
  const std::size_t hash = upper.find('#');
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  std::size_t to = std::string::npos;
  for (std::string_view key : {"BOND", "CONN", "POLY"}) {
    to = upper.find(key);
    if (to != std::string::npos) break;
  }
  if (to == std::string::npos || to < from) to = info.size();
  return std::string(info.substr(from, to - from));
}

void Write_Bond_Commands(int unit, int phase, int offset) {
  const int nat = at1(Phase_Flags, phase).Nat;
  const Atom_Parameters_Type& a = Atom_Parameters;
  for (int i = offset + 1; i <= offset + nat && i <= Max_Atoms; ++i) {
    const std::string& info = at1(a.Atom_Remark, i);
    if (text::trimmed(info).empty()) continue;
    const std::string upper = u_case(info);
    for (std::string_view key : {"BOND", "CONN", "POLY"}) {
      const std::size_t at = upper.find(key);
      if (at != std::string::npos) fio::write_record(unit, text::trimmed(std::string_view(info).substr(at)));
    }
  }
}

}  // namespace scene

namespace {

using namespace scene;

// The view text of the phase name (the last of ROTAX, VIEW, SVIEW, ROTXYZ
// found gives the name from its first occurrence on) and the background
// text behind "BKG".
struct View_Texts {
  std::string view;
  std::string background;
};

View_Texts view_texts(std::string_view name) {
  View_Texts v;
  const std::string upper = u_case(name);
  for (std::string_view key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"}) {
    const std::size_t at = upper.find(key);
    if (at != std::string::npos) v.view = std::string(name.substr(at));
  }
  if (!text::trimmed(v.view).empty()) {
    const std::size_t at = u_case(v.view).find("BKG");
    if (at != std::string::npos) {
      v.background = v.view.substr(at + 3);
      v.view.resize(at);
    }
  } else {
    const std::size_t at = upper.find("BKG");
    if (at != std::string::npos) v.background = upper.substr(at + 3);
  }
  return v;
}

// Cell values of the phase in its reference pattern.
void first_pattern_cell(int phase, float (&cell)[6]) {
  const std::array<float, 6> values = Phase_Reference_Cell_Values(phase);
  std::copy(values.begin(), values.end(), cell);
}

void write_atom_lines(int unit, int phase, int offset, bool magnetic_elements) {
  const int nat = at1(Phase_Flags, phase).Nat;
  const Atom_Parameters_Type& a = Atom_Parameters;
  for (int i = offset + 1; i <= offset + nat && i <= Max_Atoms; ++i) {
    const int nt = at1(a.N_t, i);
    const std::string type = magnetic_elements && (nt == 1 || nt == 3) ? Magnetic_Element(at1(a.Atom_Type, i))
                                                                         : std::string(at1(a.Atom_Type, i));
    const std::string display = Apply_Colour_Rule(Atom_Display_Text(at1(a.Atom_Remark, i)));
    fio::write_record(unit, scene_numbers("(A,A6,2X,A4,2X,3F9.5,2X,A)", "ATOM ",
                                          text::pad_to(at1(a.Atom_Label, i), 6), text::pad_to(type, 4),
                                          a.Atom_Value(i, 1), a.Atom_Value(i, 2), a.Atom_Value(i, 3),
                                          text::trimmed(display)));
  }
  Write_Bond_Commands(unit, phase, offset);
}

// Cell, box, view and background lines.
void write_cell_view_background(int unit, int phase, const View_Texts& v, bool trim) {
  float cell[6];
  first_pattern_cell(phase, cell);
  Write_Cell_And_Box(unit, cell, at1(Phase_Blocks, phase).Cell_Info, trim);
  if (!text::trimmed(v.view).empty()) fio::write_record(unit, text::trimmed(v.view));
  if (!text::trimmed(v.background).empty())
    fio::write_record(unit, "BKG " + std::string(text::trimmed(Apply_Background_Colour(v.background))));
}

// The space-group operator of one of the user's symmetry lines, blank for
// a line that gives none. In the Shubnikov form (`Isy` 2) every line is an
// operator: word 2, without the time inversion after its last comma when
// the line has no third word. Otherwise only a SYMM line (or a GEN line of
// generator mode) is an operator, the word after its keyword; the MSYM,
// DSYM, BASR and BASI lines after it act on moments, displacements and
// basis functions, not on positions, and make no generator.
std::string space_group_operator(std::string_view raw, bool shubnikov) {
  std::string line = string_utilities::left_adjusted(raw);
  if (shubnikov) {
    const std::size_t bang = line.find('!');
    if (bang != std::string::npos && bang > 0) line.resize(bang);
  }
  std::istringstream words(line);
  std::string keyword, op, third;
  if (!(words >> keyword >> op)) return {};
  if (shubnikov) {
    if (!(words >> third)) {
      const std::size_t comma = op.rfind(',');
      op = comma == std::string::npos ? std::string() : op.substr(0, comma);
    }
    return op;
  }
  const std::string key = u_case(keyword);
  return key == "SYMM" || key.starts_with("GEN") ? op : std::string();
}

// The generators of a type-10 phase whose operators the user gave: its
// operators, the centre and the centring translations. The magnetic
// operators go to the magnetic block.
void write_generators(int unit, int phase) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const bool shubnikov = at1(Phase_Flags, phase).Isy == 2;
  for (const std::string& raw : s.Sym_Text) {
    const std::string op = space_group_operator(raw, shubnikov);
    if (!op.empty()) fio::write_record(unit, "GENR " + op);
  }
  if (s.Cen == 2) fio::write_record(unit, "GENR -x,-y,-z");
  switch (Phase_Lattice_Letter(phase)[0]) {
    case 'A': fio::write_record(unit, "GENR x,y+1/2,z+1/2"); break;
    case 'B': fio::write_record(unit, "GENR x+1/2,y,z+1/2"); break;
    case 'C': fio::write_record(unit, "GENR x+1/2,y+1/2,z"); break;
    case 'I': fio::write_record(unit, "GENR x+1/2,y+1/2,z+1/2"); break;
    case 'R':
      fio::write_record(unit, "GENR x+2/3,y+1/3,z+1/3");
      fio::write_record(unit, "GENR x+1/3 ,y+2/3,z+2/3");
      break;
    case 'F':
      fio::write_record(unit, "GENR x+1/2,y+1/2,z");
      fio::write_record(unit, "GENR x+1/2,y,z+1/2");
      break;
    default: break;
  }
}

}  // namespace

void Write_Pxt_File(int phase, int atom_offset, int unit, int magnetic_selector) {
  if (phase < 1 || phase > Max_Phases) return;
  const std::string& name = at1(Phase_Commands, phase).Phase_Name;
  const View_Texts v = view_texts(name);
  const std::string symbol = text::pad_to(at1(Phase_Symmetry, phase).Space_Group_Symbol, space_group_symbol_width);
  if (magnetic_selector == 0 || magnetic_selector == -1) {
    fio::write_record(unit, header_line);
    fio::write_record(unit, "!Title: " + text::pad_to(name, 164));
    fio::write_record(unit, "SPACEG " + symbol);
    write_cell_view_background(unit, phase, v, false);
    if (magnetic_selector == 0)
      write_atom_lines(unit, phase, atom_offset, false);
    else
      Write_Magnetic_Block(phase, atom_offset, unit, false);
    return;
  }
  if (magnetic_selector == -10) {
    fio::write_record(unit, header_line);
    fio::write_record(unit, "!Title: " + std::string(text::trimmed(name)));
    const int isy = at1(Phase_Flags, phase).Isy;
    if (isy == -1 || isy == 2)
      write_generators(unit, phase);
    else
      fio::write_record(unit, "SPACEG " + symbol);
    write_cell_view_background(unit, phase, v, true);
    write_atom_lines(unit, phase, atom_offset, true);
    Write_Magnetic_Block(phase, atom_offset, unit, false);
    return;
  }
  Write_Magnetic_Block(phase, atom_offset, unit, true);
}

}  // namespace tlvr::engine
