// The scene-file writer and the listing of the magnetic moments.
#include "tlvr_viewer_writer.h"

#include <fcntl.h>     // open flags
#include <sys/stat.h>  // umask, fchmod
#include <unistd.h>    // write, close, fsync

#include <cstdio>  // std::rename, std::remove
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_viewer_graphics.h"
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

void append(std::vector<std::string>& lines, std::vector<std::string> more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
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

std::vector<std::string> Atom_Lines() {
  std::vector<std::string> lines;
  for (const Scene_Atom& a : scene().atoms) {
    std::string line = "ATOM " + name_field(a.label, label_width) + text::pad_to(a.element, element_width) +
                       fio::fmt("(3F9.5)", a.position);
    if (!a.default_colour) line += fio::fmt("(A,4F6.3)", " COLOR", a.colour);
    line += fio::fmt("(A,F6.3)", " RADIUS", a.radius) + nodisplay(a.hidden);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> Bond_Lines() {
  std::vector<std::string> lines;
  for (const Bond_Record& b : structure().bonds) {
    std::string line = (b.is_conn ? "CONN " : "BOND ") + name_field(b.name1, label_width) +
                       name_field(b.name2, label_width);
    // The colour of the first pair, or the record's own when it found none.
    const std::optional<Colour> colour =
        !b.has_colour ? std::nullopt
        : !b.segments.empty() ? std::optional<Colour>(b.segments.front().colour1)
                              : b.colour;
    if (colour)
      line += fio::fmt("(2F7.3,A,F7.3,A,4F6.3)", b.dmin, b.dmax, " RADIUS", b.radius, " COLOR", *colour);
    else
      line += fio::fmt("(2F6.3,A,F6.3)", b.dmin, b.dmax, " RADIUS", b.radius);
    lines.push_back(line + nodisplay(b.hidden));
  }
  return lines;
}

std::vector<std::string> Magnetic_Block_Lines() {
  const Structure_State& st = structure();
  const Magnetic_Store& m = st.magnetic;
  std::vector<std::string> lines{"{"};
  if (m.lattice) lines.push_back("LATTICE " + std::string(1, *m.lattice));
  if (m.k_vectors)
    for (const Vec3f& k : *m.k_vectors) lines.push_back(fio::fmt("(A,3F8.4)", "K ", k));
  if (m.symm_texts && m.msym_texts)
    for (std::size_t w = 0; w < m.symm_texts->size(); ++w) {
      lines.push_back("SYMM " + text::pad_to((*m.symm_texts)[w], magnetic_operator_width));
      if (w < m.msym_texts->size())
        for (const std::string& msym : (*m.msym_texts)[w])
          lines.push_back("MSYM " + text::pad_to(msym, magnetic_operator_width));
    }
  for (const Scene_Magnetic_Atom& a : st.magnetic_atoms) {
    std::string line = "MATOM " + name_field(a.label, label_width) + text::pad_to(a.element, element_width) +
                       fio::fmt("(3F9.5,A,F5.2)", a.position, " SCALE ", a.scale) +
                       (a.group ? " GROUP" : std::string(6, ' '));
    // Without an envelope the edge draws nothing and is not written.
    if (a.envelope) {
      line += fio::fmt("(A,4F5.2)", " ENVELOP ENVELOPCOL ", a.envelope_colour);
      if (a.edge) line += fio::fmt("(A,4F5.2,A,F5.2)", " EDGE EDGECOL ", a.edge_colour, " RADIUS ", a.edge_width);
    }
    lines.push_back(line + nodisplay(a.hidden));
    for (const Moment_Component& c : a.components) {
      const std::array<float, 7> values = {c.s[0].real(), c.s[1].real(), c.s[2].real(), c.s[0].imag(),
                                           c.s[1].imag(), c.s[2].imag(), c.phase};
      lines.push_back(fio::fmt("(A,2I3,7F9.3,A,4F6.3)", "SKP ", c.k_index, c.msym_set, values, " COLOR ", c.colour));
    }
  }
  lines.push_back("}");
  return lines;
}

std::vector<std::string> Polyhedra_Lines() {
  std::vector<std::string> lines;
  // One line a group: reading a line builds the polyhedra of every atom of
  // its label again, so a label several atoms share is written once.
  for (const Polyhedra_Group& g : structure().polyhedra) {
    if (g.polyhedra.empty()) continue;
    lines.push_back("POLY " + name_field(g.label, label_width) +
                    fio::fmt("(A,4F6.3)", " COLOR", g.polyhedra.front().colour) + nodisplay(g.hidden));
  }
  return lines;
}

std::vector<std::string> Scene_File_Lines(const Quaternion& q) {
  const Scene_Model& s = scene();
  std::vector<std::string> lines;
  lines.push_back(fio::fmt("(A,4F7.3)", "BKG", view().background_colour));
  if (s.cell) {
    const Scene_Cell& c = *s.cell;
    lines.push_back(fio::fmt("(A,6F10.4,A,4F7.3)", "CELL ", c.a, c.b, c.c, c.alpha, c.beta, c.gamma, " COLOR", c.colour) +
                    (c.multiple ? " MULTIPLE" : std::string(9, ' ')) + nodisplay(c.hidden));
  }
  if (s.box) lines.push_back(fio::fmt("(A,6F8.3)", "BOX", *s.box));
  const Axis_Angle view_axis = Quaternion_To_Axis_Angle(q);
  lines.push_back(fio::fmt("(A,F9.3,3F9.5)", "ROTAX ", view_axis.angle, view_axis.axis));
  if (s.group) {
    const auto& g = *s.group;
    if (written_as_operators(g)) {
      const std::size_t n = std::min(g.SymopSymb.size(), static_cast<std::size_t>(std::max(0, g.Multiplicity)));
      for (std::size_t i = 0; i < n; ++i) lines.push_back("GENR " + std::string(text::trimmed(g.SymopSymb[i])));
    } else {
      lines.push_back("SPACEG " + text::pad_to(g.HM_Symbol, group_symbol_width));
    }
  }
  append(lines, Atom_Lines());
  append(lines, Bond_Lines());
  append(lines, Magnetic_Block_Lines());
  append(lines, Polyhedra_Lines());
  return lines;
}

bool Write_Scene_File(std::string_view file_name, const Quaternion& q) {
  const std::string name(text::trimmed(file_name));
  if (File_Open_In_Program(name)) {
    save_failed(" The file is being edited! Please close the file before saving!");
    return false;
  }
  std::string text;
  for (const std::string& line : Scene_File_Lines(q)) text += line + "\n";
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
