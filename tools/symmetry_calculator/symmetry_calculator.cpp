// symmetry_calculator's core: the group built from a symbol or generators,
// its setting step, and the report lines of the form's buttons.
#include "symmetry_calculator.h"

#include <algorithm>
#include <array>

#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_string_utilities.h"

namespace tlvr::symmetry_calculator {

namespace cs = crystallographic_symmetry;
namespace cm = crystal_metrics;
namespace su = string_utilities;
using fortran_io::fmt;

namespace {

// Counts bytes from the front; substr stops at the end of the text by itself, so a shorter text
// comes back whole and the width is only an upper limit.
std::string cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

// Removes blanks only; tabs and line ends stay. A text of nothing but blanks becomes empty, which
// needs its own branch because find_last_not_of then gives npos.
std::string trim_right(std::string_view s) {
  const auto b = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

// An empty text counts as blank too, so callers need no separate test for it.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The item written from column `column` (numbered from 1) of the line: the
// line is padded with blanks to the column, or cut back to it when an earlier
// item reaches beyond.
void place(std::string& line, std::size_t column, std::string_view item) {
  // Column numbers start at 1, so the item at column 14 needs exactly 13 characters before it. The
  // column must be at least 1, since the subtraction is unsigned.
  line.resize(column - 1, ' ');
  line += item;
}

// The text is copied into the message, so the box keeps its words even when a later library call
// sets another error text.
Box_Message error_box(std::string_view text) { return {Box_Message::Kind::error, std::string(text)}; }

// Three numbers read free-format from the text, as a list-directed read
// takes them; false when the text does not hold them.
bool read_three(std::string_view text, std::array<float, 3>& v) {
  // Held for the whole read, so that text typed by the user which is no number comes back as a
  // status to test here.
  fortran_io::Runtime_Error_Kept kept;
  // The numbers are read into locals and handed over together, so v keeps its old values when the
  // read fails.
  float a = 0.0f, b = 0.0f, c = 0.0f;
  if (fortran_io::read_list(text, a, b, c) != 0) return false;
  v = {a, b, c};
  return true;
}

// The setting field as the setting step takes it: a blank field becomes the
// standard setting.
std::string setting_in_use(std::string& setting) {
  // The caller's string itself is changed, by the cut as well as by the blank replacement. The
  // window compares it with the text it passed in to decide whether the field must be rewritten.
  setting = cut(setting, setting_width);
  if (blank(setting)) setting = std::string(standard_setting);
  return setting;
}

}  // namespace

// ---- Building the group -------------------------------------------------------------

Box_Message build_from_symbol(std::string_view symbol, Group_Symmetry_Type& group, bool& built) {
  // Cleared before any return, so built is true only on the path that has replaced the group. The
  // caller goes on to the setting step only then.
  built = false;
  const std::string text = trim_right(cut(symbol, symbol_width));
  if (blank(text)) return {};
  Group_Symmetry_Type made;
  // The library fills a separate object, and the caller's group is replaced only after the error
  // flag has been tested. A refused symbol therefore cannot leave a half-filled group behind.
  cs::set_spacegroup(text, made);
  if (cs::symm_error) return error_box(cs::symm_error_text);
  group = std::move(made);
  built = true;
  return {};
}

// With "  -x,-y,z;x,-y,-z; " the leading blanks go first, the parts "-x,-y,z" and "x,-y,-z" are
// taken at the semicolons, and the rest " " is blank, so two generators come back.
std::vector<std::string> split_generators(std::string_view text) {
  std::vector<std::string> generators;
  std::string rest = cut(text, generators_width);
  // For a text of blanks only find_first_not_of gives npos; the minimum turns that into the full
  // length and the rest becomes empty.
  rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
  while (generators.size() < max_generators) {
    const auto semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      // The last generator needs no semicolon after it: whatever follows the last one is taken
      // here if it is not blank.
      if (!blank(rest)) generators.push_back(cut(trim_right(rest), generator_width));
      break;
    }
    generators.push_back(cut(trim_right(rest.substr(0, semicolon)), generator_width));
    rest = rest.substr(semicolon + 1);
    // A closing semicolon followed by nothing or by blanks ends the list here and adds no empty
    // generator.
    if (blank(rest)) break;
  }
  return generators;
}

Box_Message build_from_generators(std::string_view text, Group_Symmetry_Type& group, bool& built) {
  built = false;
  const std::string field = cut(text, generators_width);
  if (blank(field)) return {Box_Message::Kind::info, std::string(no_generators_text)};
  const std::vector<std::string> generators = split_generators(field);
  Group_Symmetry_Type made;
  // The symbol is passed blank because the group comes from the operator texts; "gen" selects that
  // way of building, and the count must match the list.
  cs::set_spacegroup(" ", made, generators, static_cast<int>(generators.size()), "gen");
  if (cs::symm_error) return error_box(cs::symm_error_text);
  group = std::move(made);
  built = true;
  return {};
}

// ---- The setting step -------------------------------------------------------------------

bool is_standard_setting(std::string_view setting) {
  // Blanks are packed out before the comparison, so the text the form starts with, "a,b,c ;
  // 0,0,0", is recognised as the standard setting "a,b,c;0,0,0".
  return su::pack_string(setting).starts_with(standard_setting);
}

Box_Message adopt_setting_group(const Real_Operator_Group_Type& moved, Group_Symmetry_Type& group) {
  Group_Symmetry_Type copy;
  // The conversion goes into a scratch group and is tested before the first field is assigned
  // below, which is what keeps the caller's group unchanged on a refusal.
  cs::copy_ns_spg_to_spg(moved, copy);
  if (cs::symm_error) return error_box(cs::symm_error_text);
  // The fields are assigned one by one instead of copying the whole object, because whatever is
  // not listed here, the Wyckoff set above all, has to survive in the caller's group. A new field
  // that depends on the setting must be added to this list.
  group.Spg_Number = copy.Spg_Number;
  group.HM_Symbol = copy.HM_Symbol;
  group.Hall_Symbol = copy.Hall_Symbol;
  group.Gen_Symbols = copy.Gen_Symbols;
  group.Cryst_System = copy.Cryst_System;
  group.Laue_Class = copy.Laue_Class;
  group.Point_Group = copy.Point_Group;
  group.Setting_Type = copy.Setting_Type;
  group.Latt_Letter = copy.Latt_Letter;
  group.Num_Latt = copy.Num_Latt;
  group.Latt_trans = copy.Latt_trans;
  group.Centro_Text = copy.Centro_Text;
  group.Centro_Code = copy.Centro_Code;
  group.Num_Reduced = copy.Num_Reduced;
  group.Multiplicity = copy.Multiplicity;
  group.SymopSymb = copy.SymopSymb;
  group.SymOp = copy.SymOp;
  return {};
}

// Runs on a group just built, still in the setting the library gave it. The steps are reading the
// text as a matrix and origin, moving the operators, adopting the result, then moving the special
// positions. Each step that can fail returns before the group is touched.
Box_Message apply_setting(std::string& setting, Group_Symmetry_Type& group) {
  const std::string text = setting_in_use(setting);
  if (is_standard_setting(text)) return {};
  std::array<std::array<float, 3>, 3> matrix{};
  std::array<float, 3> origin{};
  // The string error flag is shared library state; clearing it first makes the test after
  // get_transf speak of this text alone.
  su::init_err_string();
  su::get_transf(su::pack_string(text), matrix, origin);
  if (su::string_error) return error_box(su::string_error_message);
  Real_Operator_Group_Type moved;
  cs::setting_change_nonconv(matrix, origin, group, moved);
  if (cs::symm_error) return error_box(cs::symm_error_text);
  // The group before the move is kept because adopt_setting_group overwrites its operators, while
  // carry_special_positions below takes the group as built together with the matrix and origin.
  const Group_Symmetry_Type built = group;
  // The box converts to true only when it holds a message, so a refusal returns here and the
  // special positions are not carried.
  if (Box_Message box = adopt_setting_group(moved, group)) return box;
  // The special positions of the group shown, in its setting.
  cs::carry_special_positions(built, matrix, origin, group);
  return {};
}

// ---- What the form shows ------------------------------------------------------------------

int selection_count(const Group_Symmetry_Type& group, int position) {
  int count = 0;
  switch (position) {
    case 1: count = group.Multiplicity; break;
    case 2: count = group.Num_Reduced; break;
    // Centro_Code 1 is taken as acentric, any other code as centric. With Num_Reduced 4 the count
    // is 4 for an acentric group and 8 for a centric one.
    case 3: count = group.Centro_Code == 1 ? group.Num_Reduced : 2 * group.Num_Reduced; break;
    default: break;
  }
  // Callers index SymopSymb by this count, so it is held to the shorter of the two operator lists.
  // A position other than 1 to 3 gives 0.
  return std::clamp(count, 0, static_cast<int>(std::min(group.SymOp.size(), group.SymopSymb.size())));
}

std::vector<std::string> setting_lines(const Group_Symmetry_Type& group) {
  std::vector<std::string> lines{"Setting: " + trim_right(group.Setting_Type), ""};
  // The count is held to the vectors present, so the index below stays inside Latt_trans.
  const int n = std::min(group.Num_Latt, static_cast<int>(group.Latt_trans.size()));
  // Starts at 2 because the first entry is not reported, and the printed number is one less than
  // the position. With Num_Latt 4 the lines are numbered 1, 2 and 3.
  for (int l = 2; l <= n; ++l) {
    const auto& v = group.Latt_trans[static_cast<std::size_t>(l - 1)];
    lines.push_back("   Lattice centring vector # " + fmt("(I3)", l - 1) + "   " + su::frac_trans_2dig({v[0], v[1], v[2]}));
  }
  return lines;
}

// ---- Reports ------------------------------------------------------------------------------------

std::vector<std::string> operator_symbol_lines(const Group_Symmetry_Type& group, int count) {
  std::vector<std::string> lines;
  count = std::clamp(count, 0, static_cast<int>(group.SymopSymb.size()));
  for (int i = 1; i <= count; ++i) {
    const std::string text = trim_right(group.SymopSymb[static_cast<std::size_t>(i - 1)]);
    bool valid = false;
    // The geometric symbol is asked for only when the library accepts the operator text; otherwise
    // the line still appears, with nothing after "Symbol:".
    cs::check_generator(text, valid);
    std::string symbol;
    if (valid) symbol = cs::symmetry_symbol_xyz(text, 80);
    // A text refused above may have set the library's error flag. It is cleared for each operator,
    // so that a later build or setting step does not mistake it for its own failure.
    cs::init_err_symm();
    // The number takes four places, so this part is 11 characters long and the operator text at
    // column 14 follows after two blanks.
    std::string line = "SymmOp" + fmt("(I4)", i) + ":";
    place(line, 14, text);
    place(line, 45, "Symbol: " + trim_right(symbol));
    lines.push_back(trim_right(line));
  }
  return lines;
}

std::vector<std::string> special_wyckoff_lines(const Group_Symmetry_Type& group) {
  std::vector<std::string> lines;
  const auto& set = group.Wyckoff_Set;
  // The count is clamped to the size limit of the orbit table before it is used as an index; zero
  // returns an empty list without even the headings.
  const int n = std::clamp(set.Num_Orbits, 0, cs::max_orbits);
  if (n == 0) return lines;
  lines.push_back("Special Wyckoff Positions for " + trim_right(group.HM_Symbol));
  lines.push_back("    Multp    Site           Representative Coordinates (centring translations excluded)");
  // Runs backwards over the orbits, whose letters follow from their place: the third orbit is 'c'
  // and the first, printed last, is 'a'.
  for (int k = n; k >= 1; --k) {
    const auto& orbit = set.Orbits[static_cast<std::size_t>(k - 1)];
    const int points = std::clamp(orbit.Num_Points, 0, cs::max_orbit_points);
    // Seven points give lines of three, three and one. The maximum with 1 makes an orbit without
    // points still print its multiplicity and letter.
    for (int first = 0; first < std::max(points, 1); first += 3) {
      std::string line = "    ";
      if (first == 0) {
        line += fmt("(I3)", orbit.Orbit_Mult);
        place(line, 15, std::string(1, static_cast<char>('a' + k - 1)));
      }
      // Columns 30, 50 and 70; a text that reaches the next column pushes
      // the next one on, two blanks after it, so that no two run together.
      for (int j = 0; j < 3 && first + j < points; ++j) {
        std::size_t column = 30 + 20 * static_cast<std::size_t>(j);
        // With 52 characters already in the line the next item moves from column 50 to 55, leaving
        // columns 53 and 54 blank. Without this, place would cut the earlier text back.
        if (j > 0) column = std::max(column, line.size() + 3);
        place(line, column, trim_right(orbit.Point_Texts[static_cast<std::size_t>(first + j)]));
      }
      lines.push_back(trim_right(line));
    }
  }
  return lines;
}

std::vector<std::string> extinction_lines(const Group_Symmetry_Type& group) {
  int n = 0;
  std::vector<std::string> found;
  reflections_utilities::search_extinctions_file(group, n, found);
  // The count and the list come back separately from the library, so the count is held to the
  // lines really present. The loop then stops at 100 lines of at most 132 characters.
  n = std::clamp(n, 0, static_cast<int>(found.size()));
  std::vector<std::string> lines;
  for (int i = 0; i < n && i < 100; ++i) lines.push_back(trim_right(cut(found[static_cast<std::size_t>(i)], 132)));
  return lines;
}

Box_Message atom_orbit_lines(const Group_Symmetry_Type& group, std::string_view coordinates,
                             std::vector<std::string>& lines) {
  // Cleared before the text is read, so unreadable coordinates leave no lines of an earlier orbit
  // with the caller.
  lines.clear();
  std::array<float, 3> x{};
  if (!read_three(cut(coordinates, coordinates_width), x))
    return error_box("The coordinates in (x,y,z)-field are not correct!");
  int mult = 0;
  std::vector<cs::Vec3<float>> orbit;
  cs::get_orbit(x, group, mult, orbit);
  // Held both to the positions returned and to max_orbit_positions, so the loop below cannot index
  // past the orbit.
  mult = std::clamp(mult, 0, std::min(max_orbit_positions, static_cast<int>(orbit.size())));
  // Three heading lines come before the positions. The window skips exactly three when it echoes
  // the positions to standard output, so the two must change together.
  lines.push_back("  Equivalent positions of the atom provided in Orbit of an Atom");
  lines.push_back("  =============================================================");
  lines.push_back("");
  for (int i = 0; i < mult; ++i) {
    const auto& p = orbit[static_cast<std::size_t>(i)];
    lines.push_back(fmt("(I3,A,3F10.6)", i + 1, ": ", p[0], p[1], p[2]));
  }
  return {};
}

// Three outcomes must be told apart by the caller: a returned box means bad input and no report,
// no box with done false means a blank field, and done true means a report, possibly with a
// message in setting_box.
Box_Message cell_metrics_lines(std::string_view lengths, std::string_view angles, std::string& setting,
                               Cell_Type& cell, std::vector<std::string>& lines, bool& done,
                               Box_Message& setting_box) {
  lines.clear();
  done = false;
  setting_box = {};
  const std::string length_text = cut(lengths, cell_field_width);
  if (blank(length_text)) return {};
  std::array<float, 3> abc{};
  if (!read_three(length_text, abc)) return error_box("Bad unit cell parameters!");
  const std::string angle_text = cut(angles, cell_field_width);
  if (blank(angle_text)) return {};
  std::array<float, 3> angs{};
  if (!read_three(angle_text, angs)) return error_box("Bad unit cell angles!");
  Cell_Type made;
  cm::set_crystal_cell(abc, angs, made);
  if (cm::crys_error) return error_box(cm::crys_error_text);
  // The caller's cell is replaced as soon as the library accepts the lengths and angles, before
  // the setting is looked at. A refused setting therefore still leaves the new cell in place.
  cell = made;

  const std::string text = setting_in_use(setting);
  if (!is_standard_setting(text)) {
    std::array<std::array<float, 3>, 3> matrix{};
    std::array<float, 3> origin{};
    su::init_err_string();
    // The origin is read because get_transf returns both parts, but only the matrix goes on to the
    // cell: shifting the origin changes no length or angle.
    su::get_transf(su::pack_string(text), matrix, origin);
    if (su::string_error) {
      setting_box = error_box(su::string_error_message);
    } else {
      Cell_Type moved;
      // Clears the flag so that the test below reports this change of setting only. The moved cell
      // is built apart and copied over on success.
      cm::init_err_crys();
      cm::change_setting_cell(cell, matrix, moved);
      if (cm::crys_error) setting_box = error_box(cm::crys_error_text);
      else cell = moved;
    }
  }

  // Bound after the setting step, so the whole report describes the moved cell, or the cell as
  // given when the move was refused.
  const Cell_Type& c = cell;
  // Prints two matrices side by side: each line holds row i of the first, six blanks, then row i
  // of the second. The format sets the decimals of each half, so it must suit both matrices.
  const auto rows = [&](const char* format, const cs::Mat3<float>& a, const cs::Mat3<float>& b) {
    for (int i = 0; i < 3; ++i) lines.push_back(fmt(format, a[i], b[i]));
  };
  lines.push_back(" => Direct cell parameters:");
  lines.push_back(fmt("('         a = ',F12.4,'      b = ',F12.4,'      c = ',F12.4)", c.Lengths));
  lines.push_back(fmt("('     alpha = ',F12.3,'   beta = ',F12.3,'  gamma = ',F12.3)", c.Angles));
  lines.push_back(fmt("('                        Direct Cell Volume = ',F12.4)", c.Dir_Vol));
  lines.push_back("");
  lines.push_back(" => Reciprocal cell parameters:");
  lines.push_back(fmt("('         a*= ',F12.6,'      b*= ',F12.6,'      c*= ',F12.6)", c.Rec_Lengths));
  lines.push_back(fmt("('     alpha*= ',F12.3,'   beta*= ',F12.3,'  gamma*= ',F12.3)", c.Rec_Angles));
  lines.push_back(fmt("('                    Reciprocal Cell Volume = ',F12.8)", c.Rec_Vol));
  lines.push_back("");
  lines.push_back(" => Direct and Reciprocal Metric Tensors:");
  lines.push_back("                   GD                                       GR");
  rows("(3F12.4,6X,3F12.6)", c.GD, c.GR);
  lines.push_back("");
  if (c.Cart_Frame == 'A' || c.Cart_Frame == 'a')
    lines.push_back(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    lines.push_back(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  lines.push_back("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  lines.push_back("              Cr_Orth_cel                               Orth_Cr_cel  ");
  rows("(3F12.4,6X,3F12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel);
  lines.push_back("");
  lines.push_back("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  lines.push_back("                BL_M                                      BL_Minv  ");
  rows("(3F12.6,6X,3F12.4)", c.BL_M, c.BL_Minv);
  for (auto& line : lines) line = trim_right(line);
  done = true;
  return {};
}

// ---- Text helpers -------------------------------------------------------------------------------

std::string join_lines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes between lines only. One line gives no separator, an empty list gives an
    // empty text, and a caller that wants a closing line end adds it.
    if (i > 0) text += separator;
    text += trim_right(lines[i]);
  }
  return text;
}

}  // namespace tlvr::symmetry_calculator
