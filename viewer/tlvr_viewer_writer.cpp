// The scene-file writer and the listing of the magnetic moments.
#include "tlvr_viewer_writer.h"

#include <fcntl.h>     // open flags
#include <sys/stat.h>  // umask, fchmod
#include <unistd.h>    // write, close, fsync

#include <algorithm>
#include <cmath>   // isfinite
#include <cstdio>  // std::rename, std::remove
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_reader.h"  // how the reader takes words back
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace fio = fortran_io;

namespace {

constexpr std::size_t group_symbol_width = 20;
constexpr std::size_t status_width = 80;

std::string nodisplay(bool hidden) { return hidden ? " NODISPLAY" : std::string(10, ' '); }

// A label or name in its field of `width` characters. One that fills its
// field is followed by a blank, so that it does not run into the next word
// and is read back whole; shorter ones keep the plain layout.
std::string name_field(std::string_view name, std::size_t width) {
  std::string field = text::pad_to(name, width);
  if (text::trimmed_length(field) == width) field += ' ';
  return field;
}

// A group the tables do not name (built from operators, whatever the case
// of its "unknown", or without a symbol) is written as its operators.
bool written_as_operators(const crystallographic_symmetry::Group_Symmetry_Type& group) {
  const std::string_view symbol = text::stripped(group.HM_Symbol);
  return symbol.empty() || text::equal_nocase(symbol, "unknown");
}

// ---- Saving --------------------------------------------------------------------------

void save_failed(const std::string& message) {
  Scene_Model& s = scene();
  s.save_error = true;
  s.save_status = text::cut_to(message, status_width);
  message_boxes::show_error_box(message);
}

// The permissions a replaced file keeps, or those of a new file.
std::filesystem::perms new_file_permissions(const std::filesystem::path& target) {
  std::error_code error;
  const auto status = std::filesystem::status(target, error);
  if (!error && std::filesystem::exists(status)) return status.permissions();
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<std::filesystem::perms>(0666 & ~mask);
}

// The text written over the file in place: for a file that may be written
// in a folder where no new file may be made.
bool overwrite_file(const std::filesystem::path& target, const std::string& text) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The text into a temporary file beside the target, renamed over it.
bool replace_file(const std::filesystem::path& target, const std::string& text) {
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    std::error_code error;
    return std::filesystem::is_regular_file(target, error) && ::access(target.c_str(), W_OK) == 0 &&
           overwrite_file(target, text);
  }
  bool ok = ::fchmod(fd, static_cast<mode_t>(new_file_permissions(target))) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace

// ---- Lines -----------------------------------------------------------------------------

namespace {

constexpr std::size_t longest_line = 256;  // what the reader takes of a line

// The first reason kept: the save is refused with it.
void refuse(Scene_File_Text& out, const std::string& reason) {
  if (out.refusal.empty()) out.refusal = reason;
}

// The records of the items with every number in a form that reads back as
// the value the scene holds (the fixed field where it does, else the
// shortest form that does); a value that is no number refuses the save,
// naming the object of the line.
template <class... Args>
std::string numbers_read_as(Scene_File_Text& out, const std::string& object, fio::Free_Read_Numbers read_as,
                            std::string_view format, const Args&... items) {
  int unwritten = -1;
  std::string text = fio::fmt_free_read(format, read_as, unwritten, items...);
  if (unwritten >= 0) refuse(out, "the line of " + object + " holds a value that is no number");
  return text;
}

template <class... Args>
std::string numbers(Scene_File_Text& out, const std::string& object, std::string_view format, const Args&... items) {
  return numbers_read_as(out, object, fio::Free_Read_Numbers::exact, format, items...);
}

// The value a field of the format shows of v, as the reader takes it; v
// itself when the field shows no number.
float shown_value(float v, std::string_view format) {
  float shown = 0.0f;
  fio::Runtime_Error_Kept kept;
  return fio::read_list(fio::fmt(format, v), shown) == 0 && std::isfinite(shown) ? shown : v;
}

Vec3f shown_position(const Vec3f& p) {
  return {shown_value(p[0], "(F9.5)"), shown_value(p[1], "(F9.5)"), shown_value(p[2], "(F9.5)")};
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(text::trimmed(s)) + "\""; }

// A word of an object line that holds an option or a switch would act as
// that keyword when the file is read.
bool keyword_free(Scene_File_Text& out, std::string_view word, const std::string& field, const std::string& object) {
  const std::string keyword = Keyword_In(word);
  if (keyword.empty()) return true;
  refuse(out, "the " + field + " " + in_quotes(word) + " of " + object + " holds the keyword " + keyword);
  return false;
}

// The label and element symbol of an ATOM or MATOM line, checked to read
// back as the scene holds them.
std::string atom_names(Scene_File_Text& out, std::string_view label, std::string_view element,
                       const std::string& object) {
  const std::string field = name_field(label, label_width) + text::pad_to(element, element_width);
  if (!keyword_free(out, label, "label", object) || !keyword_free(out, element, "element", object))
    return field;
  std::string label_back, element_back;
  Atom_Line_Names(field + " 0 0 0", label_back, element_back);
  if (text::pad_to(label_back, label_width) != text::pad_to(label, label_width) ||
      text::pad_to(element_back, element_width) != text::pad_to(element, element_width))
    refuse(out, "the label " + in_quotes(label) + " and element " + in_quotes(element) + " of " + object +
                    " would be read back as other words");
  return field;
}

// The two names of a BOND or CONN line (10 characters each), checked the same way.
std::string bond_names(Scene_File_Text& out, const Bond_Record& b, const std::string& object) {
  const std::string field = name_field(b.name1, label_width) + name_field(b.name2, label_width);
  if (!keyword_free(out, b.name1, "first name", object) || !keyword_free(out, b.name2, "second name", object))
    return field;
  std::string name1, name2;
  float dmin = 0.0f, dmax = 0.0f;
  const std::size_t width = b.is_conn ? element_width : label_width;
  const bool read = Read_Bond_Arguments(field + " 0 0", name1, name2, dmin, dmax);
  if (!read || text::pad_to(text::cut_to(name1, width), label_width) != text::pad_to(b.name1, label_width) ||
      text::pad_to(text::cut_to(name2, width), label_width) != text::pad_to(b.name2, label_width))
    refuse(out, "the names " + in_quotes(b.name1) + " and " + in_quotes(b.name2) + " of " + object +
                    " would be read back as other words");
  return field;
}

// A text of the magnetic operators holds no option or switch but the marks
// of an operator listing (an MSYM text u,v,w,0.0 holds one).
void operator_text_reads_back(Scene_File_Text& out, std::string_view text, const std::string& what) {
  const std::string keyword = Keyword_In(text);
  if (!keyword.empty() && keyword != "U,V,W" && keyword != "MX,MY,MZ" && keyword != "SHUB")
    refuse(out, what + " " + in_quotes(text) + " holds the keyword " + keyword);
  else if (!text.empty() && text.front() == ' ' && !text::trimmed(text).empty())
    refuse(out, what + " " + in_quotes(text) + " begins with a blank, which the reader drops");
}

// The operators of a group as the GENR lines give them.
std::vector<std::string> operator_texts(const crystallographic_symmetry::Group_Symmetry_Type& g) {
  const std::size_t n = std::min(g.SymopSymb.size(), static_cast<std::size_t>(std::max(0, g.Multiplicity)));
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < n; ++i) texts.emplace_back(text::trimmed(g.SymopSymb[i]));
  return texts;
}

// The same operators in the same order, to the bit: the positions they
// make are then the same.
bool same_operators(const crystallographic_symmetry::Group_Symmetry_Type& a,
                    const crystallographic_symmetry::Group_Symmetry_Type& b) {
  return a.Multiplicity == b.Multiplicity && a.SymOp == b.SymOp && a.Latt_trans == b.Latt_trans &&
         operator_texts(a) == operator_texts(b);
}

// The group by its symbol when the symbol gives it back with its operators
// in their order, else as its operators, which give it back as generators;
// else as the generators it was made from (an operator made as a product,
// x+5/6 from x+1/6, need not be, to the bit, the operator its text reads as).
void write_space_group(Scene_File_Text& out, const crystallographic_symmetry::Group_Symmetry_Type& g) {
  const std::string line = "SPACEG " + text::pad_to(g.HM_Symbol, group_symbol_width);
  if (!written_as_operators(g) && same_operators(Space_Group_Of(text::cut_to(line.substr(7), group_symbol_width)), g)) {
    out.lines.push_back(line);
    return;
  }
  std::vector<std::string> operators = operator_texts(g);
  if (!same_operators(Space_Group_Of(" ", operators, static_cast<int>(operators.size())), g)) {
    const std::vector<std::string>& generators = scene().group_generators;
    const bool plain = std::all_of(generators.begin(), generators.end(), [](const std::string& op) {
      return Keyword_In(op).empty() && !op.empty() && op.front() != ' ';
    });
    if (generators.empty() || !plain ||
        !same_operators(Space_Group_Of(" ", generators, static_cast<int>(generators.size())), g))
      refuse(out, "the operators of the space group " + in_quotes(g.HM_Symbol) + " do not make that group again");
    else
      operators = generators;
  }
  for (const std::string& op : operators) out.lines.push_back("GENR " + op);
}

// The polyhedra of the group are not all of one colour, and each has the
// colour of its centre atom (the atoms of the label, in their order).
bool own_atom_colours(const Polyhedra_Group& g) {
  std::vector<Colour> colours;
  for (const Scene_Atom& a : scene().atoms)
    if (text::pad_to(a.label, label_width) == text::pad_to(g.label, label_width)) colours.push_back(a.colour);
  if (colours.size() != g.polyhedra.size()) return false;
  bool one_colour = true;
  for (std::size_t k = 0; k < colours.size(); ++k) {
    if (g.polyhedra[k].colour != colours[k]) return false;
    one_colour = one_colour && g.polyhedra[k].colour == g.polyhedra.front().colour;
  }
  return !one_colour;
}

std::string atom_object(std::size_t n, std::string_view label) {
  return "atom " + std::to_string(n) + " " + in_quotes(label);
}

}  // namespace

void Write_Atom_Lines(Scene_File_Text& out) {
  std::size_t n = 0;
  for (const Scene_Atom& a : scene().atoms) {
    const std::string object = atom_object(++n, a.label);
    // In the precision of the fields when the atom is kept at the same
    // position from there (the reduction into the cell rounds).
    const Vec3f shown = shown_position(a.position);
    const Vec3f position = Kept_Atom_Position(shown) == a.position ? shown : a.position;
    std::string line = numbers(out, object, "(A,3F9.5)", "ATOM " + atom_names(out, a.label, a.element, object),
                               position);
    if (!a.default_colour) line = numbers(out, object, "(2A,4F6.3)", line, " COLOR", a.colour);
    out.lines.push_back(numbers(out, object, "(2A,F6.3)", line, " RADIUS", a.radius) + nodisplay(a.hidden));
  }
}

void Write_Bond_Lines(Scene_File_Text& out) {
  std::size_t n = 0;
  for (const Bond_Record& b : structure().bonds) {
    const std::string object = (b.is_conn ? "connectivity " : "bond ") + std::to_string(++n) + " " +
                               in_quotes(std::string(text::trimmed(b.name1)) + "--" + std::string(text::trimmed(b.name2)));
    const std::string head = (b.is_conn ? "CONN " : "BOND ") + bond_names(out, b, object);
    // The colour of the first pair, or the record's own when it found none.
    const std::optional<Colour> colour =
        !b.has_colour ? std::nullopt
        : !b.segments.empty() ? std::optional<Colour>(b.segments.front().colour1)
                              : b.colour;
    const std::string line =
        colour ? numbers(out, object, "(A,2F7.3,A,F7.3,A,4F6.3)", head, b.dmin, b.dmax, " RADIUS", b.radius, " COLOR",
                         *colour)
               : numbers(out, object, "(A,2F6.3,A,F6.3)", head, b.dmin, b.dmax, " RADIUS", b.radius);
    out.lines.push_back(line + nodisplay(b.hidden));
  }
}

void Write_Magnetic_Block(Scene_File_Text& out) {
  const Structure_State& st = structure();
  const Magnetic_Store& m = st.magnetic;
  out.lines.push_back("{");
  if (m.lattice) {
    // "-" would read as the request for the inverted operators.
    if (*m.lattice == '-')
      refuse(out, "the magnetic lattice letter " + in_quotes(std::string(1, *m.lattice)) +
                      " would not be read back as a lattice");
    out.lines.push_back("LATTICE " + std::string(1, *m.lattice));
  }
  if (m.k_vectors) {
    std::size_t n = 0;
    for (const Vec3f& k : *m.k_vectors)
      out.lines.push_back(numbers(out, "propagation vector " + std::to_string(++n), "(A,3F8.4)", "K ", k));
  }
  if (m.symm_texts && m.msym_texts)
    for (std::size_t w = 0; w < m.symm_texts->size(); ++w) {
      const std::string op = "magnetic operator " + std::to_string(w + 1);
      operator_text_reads_back(out, (*m.symm_texts)[w], "the text of " + op);
      out.lines.push_back("SYMM " + text::pad_to((*m.symm_texts)[w], magnetic_operator_width));
      if (w < m.msym_texts->size())
        for (const std::string& msym : (*m.msym_texts)[w]) {
          operator_text_reads_back(out, msym, "a magnetic text of " + op);
          out.lines.push_back("MSYM " + text::pad_to(msym, magnetic_operator_width));
        }
    }
  std::size_t n = 0;
  for (const Scene_Magnetic_Atom& a : st.magnetic_atoms) {
    const std::string object = "magnetic atom " + std::to_string(++n) + " " + in_quotes(a.label);
    // The position and the phases in the precision of their fields when
    // they are kept as the same from there (the reduction of the position
    // into the cell turns the phases), else as they are held.
    Vec3f position = shown_position(a.position);
    std::vector<float> phases;
    for (const Moment_Component& c : a.components) phases.push_back(shown_value(c.phase, "(F9.3)"));
    bool shown = Kept_Magnetic_Position(position) == a.position;
    for (std::size_t k = 0; shown && k < phases.size(); ++k)
      shown = Kept_Component_Phase(a.components[k].k_index, position, phases[k]) == a.components[k].phase;
    if (!shown) {
      position = a.position;
      for (std::size_t k = 0; k < phases.size(); ++k) phases[k] = a.components[k].phase;
    }
    std::string line = numbers(out, object, "(A,3F9.5,A,F5.2)", "MATOM " + atom_names(out, a.label, a.element, object),
                               position, " SCALE ", a.scale) +
                       (a.group ? " GROUP" : std::string(6, ' '));
    // Without an envelope the edge draws nothing and is not written.
    if (a.envelope) {
      line = numbers(out, object, "(2A,4F5.2)", line, " ENVELOP ENVELOPCOL ", a.envelope_colour);
      if (a.edge)
        line = numbers(out, object, "(2A,4F5.2,A,F5.2)", line, " EDGE EDGECOL ", a.edge_colour, " RADIUS ",
                       a.edge_width);
    }
    out.lines.push_back(line + nodisplay(a.hidden));
    for (std::size_t k = 0; k < a.components.size(); ++k) {
      const Moment_Component& c = a.components[k];
      const std::array<float, 7> values = {c.s[0].real(), c.s[1].real(), c.s[2].real(), c.s[0].imag(),
                                           c.s[1].imag(), c.s[2].imag(), phases[k]};
      out.lines.push_back(
          numbers(out, object, "(A,2I3,7F9.3,A,4F6.3)", "SKP ", c.k_index, c.msym_set, values, " COLOR ", c.colour));
    }
  }
  out.lines.push_back("}");
}

void Write_Polyhedra_Lines(Scene_File_Text& out) {
  // One line a group: reading a line builds the polyhedra of every atom of
  // its label again, so a label several atoms share is written once.
  std::size_t n = 0;
  for (const Polyhedra_Group& g : structure().polyhedra) {
    ++n;
    if (g.polyhedra.empty()) continue;
    const std::string object = "polyhedra group " + std::to_string(n) + " " + in_quotes(g.label);
    const std::string field = name_field(g.label, label_width);
    std::string label;
    if (keyword_free(out, g.label, "label", object) &&
        (!Read_Poly_Label(field, label) ||
         text::pad_to(text::cut_to(label, label_width), label_width) != text::pad_to(g.label, label_width)))
      refuse(out, "the label " + in_quotes(g.label) + " of " + object + " would be read back as another word");
    // Polyhedra of several colours, each its centre atom's (no colour was
    // given), are written without one, so that each takes its atom's again.
    const Polyhedron& first = g.polyhedra.front();
    std::string line = own_atom_colours(g) ? "POLY " + field
                                           : numbers(out, object, "(2A,4F6.3)", "POLY " + field, " COLOR", first.colour);
    // The edges with their colour (EDGECOL also reads as EDGE, so it is
    // written with the edges only) and the width of their lines.
    if (first.draw_edges) line = numbers(out, object, "(2A,3F6.3)", line, " EDGE EDGECOL", first.edge_colour);
    if (first.draw_edges || first.line_width != 1.0f)
      line = numbers(out, object, "(2A,F6.3)", line, " RADIUS", first.line_width);
    out.lines.push_back(line + nodisplay(g.hidden));
  }
}

Scene_File_Text Compose_Scene_File(const Quaternion& q) {
  const Scene_Model& s = scene();
  Scene_File_Text out;
  out.lines.push_back(numbers(out, "the background", "(A,4F7.3)", "BKG", view().background_colour));
  // The display settings the reader takes from keywords of their own; they
  // act on the atoms and moments read after them.
  if (s.fit_box_to_atoms) out.lines.push_back("MOLECULE");
  if (s.arrow_offset == 0.0f) out.lines.push_back("ARROW_DISP");
  if (s.cell) {
    const Scene_Cell& c = *s.cell;
    out.lines.push_back(numbers(out, "the cell", "(A,6F10.4,A,4F7.3)", "CELL ", c.a, c.b, c.c, c.alpha, c.beta,
                                c.gamma, " COLOR", c.colour) +
                        (c.multiple ? " MULTIPLE" : std::string(9, ' ')) + nodisplay(c.hidden));
  }
  if (s.box) out.lines.push_back(numbers(out, "the box", "(A,6F8.3)", "BOX", *s.box));
  const Axis_Angle view_axis = Quaternion_To_Axis_Angle(q);
  // The view in the precision of its fields: it is taken again through an
  // angle and an axis, not as the quaternion held.
  out.lines.push_back(numbers_read_as(out, "the view", fio::Free_Read_Numbers::readable, "(A,F9.3,3F9.5)", "ROTAX ",
                                      view_axis.angle, view_axis.axis));
  if (s.group) write_space_group(out, *s.group);
  Write_Atom_Lines(out);
  Write_Bond_Lines(out);
  Write_Magnetic_Block(out);
  Write_Polyhedra_Lines(out);
  // A carriage return that ends a line would be read as part of the line's
  // end: a blank after it keeps it in its text (the reader cuts its texts
  // to their widths and drops trailing blanks).
  for (std::string& line : out.lines)
    if (!line.empty() && line.back() == '\r') line += ' ';
  for (std::size_t i = 0; i < out.lines.size(); ++i)
    if (out.lines[i].size() > longest_line)
      refuse(out, "line " + std::to_string(i + 1) + " (" + out.lines[i].substr(0, out.lines[i].find(' ')) +
                      ") would be longer than the " + std::to_string(longest_line) + " characters a line may hold");
  return out;
}

bool Write_Scene_File(std::string_view file_name, const Quaternion& q) {
  const std::string name(text::trimmed(file_name));
  if (File_Open_In_Program(name)) {
    save_failed(" The file is being edited! Please close the file before saving!");
    return false;
  }
  const Scene_File_Text composed = Compose_Scene_File(q);
  if (!composed.refusal.empty()) {
    save_failed(" The scene is not saved in " + name + ": " + composed.refusal);
    return false;
  }
  std::string text;
  for (const std::string& line : composed.lines) text += line + "\n";
  std::filesystem::path target(name);
  std::error_code error;
  // A link is written through: the file it names is replaced.
  if (std::filesystem::is_symlink(target, error)) {
    const auto resolved = std::filesystem::canonical(target, error);
    if (!error) target = resolved;
  }
  if (name.empty() || std::filesystem::is_directory(target, error) || !replace_file(target, text)) {
    save_failed(" Error opening the file " + name);
    return false;
  }
  scene().save_error = false;
  scene().save_status.clear();
  return true;
}

// ---- The listing of the magnetic moments ------------------------------------------------------

std::vector<std::string> Magnetic_Moment_Listing() {
  const Structure_State& st = structure();
  const Magnetic_Store& m = st.magnetic;
  if (st.magnetic_atoms.empty()) return {"No moments found"};
  std::vector<std::string> lines;
  // A blank letter (a block without one) is no lattice to name.
  if (m.lattice && *m.lattice != ' ') lines.push_back(" Magnetic lattice type : " + std::string(1, *m.lattice));
  lines.push_back(" ");
  if (m.k_vectors) {
    lines.push_back(" Magnetic k-vectors :");
    for (const Vec3f& k : *m.k_vectors) lines.push_back(fio::fmt("(3F8.3)", k));
  }
  lines.push_back(" ");
  if (m.symm_texts && m.msym_texts) {
    lines.push_back(" Symmetry operations :");
    for (std::size_t w = 0; w < m.symm_texts->size(); ++w) {
      lines.push_back("SYMM " + text::pad_to((*m.symm_texts)[w], magnetic_operator_width));
      if (w < m.msym_texts->size())
        for (const std::string& msym : (*m.msym_texts)[w]) lines.push_back(text::pad_to(msym, magnetic_operator_width));
    }
  }
  lines.push_back(" ");
  if (!scene().box) Default_Box();
  const Box_Limits box = *scene().box;
  const auto k_vector = [&m](int index) -> Vec3f {
    if (!m.k_vectors || index < 1 || index > static_cast<int>(m.k_vectors->size())) return {};
    return (*m.k_vectors)[static_cast<std::size_t>(index - 1)];
  };
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  for (const Scene_Magnetic_Atom& a : st.magnetic_atoms) {
    lines.push_back("Atom : " + text::pad_to(a.label, label_width) + text::pad_to(a.element, element_width));
    lines.push_back(std::string(84, '-'));
    lines.push_back(
        "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
    for (std::size_t p = 0; p < a.positions.size(); ++p) {
      const Vec3f& r = a.positions[p];
      lines.push_back(fio::fmt("(3F9.3)", r));
      for (int tx = Truncated(box[0]) - 1; tx <= Truncated(box[1]) + 1; ++tx)
        for (int ty = Truncated(box[2]) - 1; ty <= Truncated(box[3]) + 1; ++ty)
          for (int tz = Truncated(box[4]) - 1; tz <= Truncated(box[5]) + 1; ++tz) {
            const Vec3f T = {static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
            if (!Inside_Box({r[0] + T[0], r[1] + T[1], r[2] + T[2]})) continue;
            lines.push_back(std::string(30, ' ') + fio::fmt("(A,I4,A,I4,A,I4,A)", "(", tx, ",", ty, ",", tz, ")"));
            Vec3f sum{};
            for (const Moment_Component& c : a.components) {
              const Vec3f moment = Component_Moment(c, static_cast<int>(p), -two_pi * Dot_Product(k_vector(c.k_index), T));
              for (std::size_t i = 0; i < 3; ++i) sum[i] += moment[i];
              lines.push_back(std::string(46, ' ') + fio::fmt("(2I5,3F9.3)", c.k_index, c.msym_set, moment));
            }
            lines.push_back(std::string(56, ' ') + std::string(36, '-'));
            lines.push_back(std::string(56, ' ') +
                            fio::fmt("(4F9.4)", sum, Vector_Norm(Cartesian_Moment(sum))));
          }
    }
  }
  return lines;
}

void List_Magnetic_Moments(std::ostream& out) {
  for (const std::string& line : Magnetic_Moment_Listing()) out << line << '\n';
}

}  // namespace tlvr::viewer
