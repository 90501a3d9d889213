// The structure imports: SHELX, CIF and QZF files read by the library's
// readers into a structure of their own, checked whole, and only then put
// into the control-file model in place of what it held.
#include "morvet_imports.h"

#include <algorithm>
#include <cctype>  // tolower
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>

#include "morvet_shell.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace sf = tlvr::structure_files;
namespace su = tlvr::string_utilities;
namespace cs = tlvr::crystallographic_symmetry;
namespace cm = tlvr::crystal_metrics;

namespace {

// 8 pi^2: B from U.
constexpr float eight_pi_squared = 78.956825f;
constexpr std::size_t phase_name_width = 164;
// The choosers leave the working directory as it is: a control file named
// on the command line by its code alone stays the one of that directory.
constexpr int chooser_flags = gk::PromptOn;

// The lines of a text file, or the fault that makes it no structure file
// to read (missing, unreadable, empty, binary, a line beyond any structure
// file's width).
std::string file_lines(const std::string& file, std::vector<std::string>& lines) {
  lines.clear();
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::string(missing_file_text) + ": " + file;
  std::ifstream in(file, std::ios::binary);
  if (!in) return "The file " + file + " cannot be opened";
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "The file " + file + " cannot be read";
  int line = 1;
  for (char c : content) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\n') ++line;
    if (u < 32 && u != '\n' && u != '\r' && u != '\t' && u != '\f')
      return "The file " + file + " is not a text file (a control byte in line " + std::to_string(line) + ")";
  }
  sf::init_err_structure_files();
  sf::File_Lines_Type read;
  sf::file_to_lines(file, read);
  sf::init_err_structure_files();
  bool blank = true;
  for (std::size_t i = 0; i < read.line.size(); ++i) {
    if (read.line[i].size() > max_structure_line)
      return "Line " + std::to_string(i + 1) + " of the file " + file + " is longer than " +
             std::to_string(max_structure_line) + " characters";
    if (!text::trimmed(read.line[i]).empty()) blank = false;
  }
  if (read.line.empty() || blank) return std::string(no_lines_text) + ": " + file;
  lines = std::move(read.line);
  return {};
}

std::string reader_fault(const std::string& file) {
  return "Error reading the file " + file + ":\n" + std::string(text::stripped(sf::structure_error_message));
}

std::string too_many_atoms(const std::string& file, std::size_t n) {
  return "The file " + file + " holds " + std::to_string(n) + " atoms, more than the " +
         std::to_string(en::Max_Atoms) + " the control file holds; nothing was imported";
}

std::string first_characters(std::string_view text, std::size_t n) {
  const std::string_view t = text::stripped(text);
  return std::string(t.substr(0, std::min(n, t.size())));
}

// An element as the control file's atom lines write it: "FE" as "Fe".
std::string element_as_written(std::string element) {
  for (std::size_t k = 1; k < element.size(); ++k)
    element[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(element[k])));
  return element;
}

// The species of a CIF atom, the scattering symbol (or, for an atom of no
// type symbol, the chemical symbol its label gives) without its charge: Fe3+
// gives Fe, O2- gives O. One that names no element the engine's tables hold
// is taken as the element its letters begin with, as the library's SHELX
// writer takes it ("Ow" is O), and said; with none the atom is refused.
std::string cif_species(const sf::Structure_Atom_Type& a, const std::string& file, std::vector<std::string>& notes,
                        std::string& fault) {
  const std::string given(text::trimmed(a.scatterer_symbol.empty() ? a.chem_symbol : a.scatterer_symbol));
  std::string type;
  for (char c : given) type += std::string_view("0123456789+-").find(c) == std::string_view::npos ? c : ' ';
  type = std::string(text::trimmed(first_characters(type, en::atom_type_width)));
  const std::string element = sf::element_of(type);
  if (element.empty()) {
    fault = "The file " + file + ": the atom " + std::string(text::trimmed(a.label)) + " is of no element (its " +
            (given.empty() ? std::string("label names none") : "species '" + given + "' names none") +
            "), which the engine's scattering tables need; nothing was imported";
    return {};
  }
  if (element == su::u_case(type)) return type;
  notes.push_back("The atom " + std::string(text::trimmed(a.label)) + " is taken as " + element_as_written(element) +
                  ", the element its species '" + given + "' begins with: '" + type + "' names no element");
  return element_as_written(element);
}

// The atoms of a list as the SHELX and CIF imports take them; the fault of
// an atom the control file cannot hold (empty when every one is taken).
std::string take_atoms(const sf::Structure_Atom_List_Type& list, Imported_Structure& s, bool cif,
                       const std::string& file) {
  s.atoms.clear();
  for (int i = 1; i <= list.natoms; ++i) {
    const sf::Structure_Atom_Type& a = tlvr::at1(list.atom, i);
    Imported_Atom t;
    t.label = first_characters(a.label, en::atom_label_width);
    if (cif) {
      std::string fault;
      t.type = cif_species(a, file, s.notes, fault);
      if (!fault.empty()) return fault;
    } else {
      t.type = first_characters(a.chem_symbol, 2);
    }
    t.x = a.x[0];
    t.y = a.x[1];
    t.z = a.x[2];
    t.occ = a.occ;
    const bool aniso = a.thermal_kind == "aniso";
    t.n_t = aniso ? 2 : 0;
    // The readers leave the six values of an anisotropic atom as betas.
    if (aniso)
      for (std::size_t k = 0; k < 6; ++k) t.betas[k] = a.u[k];
    if (cif) {
      t.biso = aniso ? 0.0f : a.biso;
    } else {
      t.biso = a.ueq * eight_pi_squared;
      if (t.biso < 0.0f) t.biso = 1.0f;
    }
    s.atoms.push_back(t);
  }
  return {};
}

// A cell that is no cell (cm::cell_value_out_of_range): the fault names the
// file, the line of the value and its item (a, b, c, alpha, beta, gamma).
std::string cell_fault(const std::string& file, const std::array<float, 6>& cell, const std::array<int, 6>& lines,
                       const std::array<std::string, 6>& items) {
  const std::optional<std::size_t> k =
      cm::cell_value_out_of_range({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]});
  if (!k) return {};
  return "The file " + file + ", line " + std::to_string(lines[*k]) + ": " +
         cm::cell_value_refusal(cell[*k], *k, items[*k]) + "; nothing was imported";
}

// The six values of a cell on one line of the keyword, and their names there.
std::array<std::string, 6> cell_items_on_line(std::string_view keyword) {
  std::array<std::string, 6> items;
  const std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (std::size_t k = 0; k < 6; ++k) items[k] = std::string(names[k]) + " on the " + std::string(keyword) + " line";
  return items;
}

// The number of the first line (from 1) whose first word, in lower case, is
// the word; 0 when none is.
int line_starting_with(std::span<const std::string> lines, std::string_view word) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string first = su::l_case(text::stripped(lines[i]));
    first = first.substr(0, first.find_first_of(" \t"));
    if (first == word) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The name of a CIF's structure, for the title line and the phase: its
// publication title, else the first that it gives of its powder phase's
// name, the compound's common or systematic name, its formula (as
// "Fe2 O3"), the name of its first data block; else the file's name
// without its folder and extension.
std::string cif_structure_name(std::span<const std::string> all, const std::string& file) {
  const int n = static_cast<int>(all.size());
  const auto given = [](std::string text) { return std::string(text::stripped(text)); };
  std::string name;
  int first = 1;
  sf::cif_read_title(all, first, n, name);
  sf::init_err_structure_files();
  if (!given(name).empty()) return given(name);
  first = 1;
  sf::cif_read_phase_name(all, first, n, name);
  sf::init_err_structure_files();
  if (!given(name).empty()) return given(name);
  first = 1;
  sf::cif_read_chemical_name(all, first, n, name);
  sf::init_err_structure_files();
  if (!given(name).empty()) return given(name);
  first = 1;
  int types = 0;
  std::array<std::string, 20> symbols;
  std::array<float, 20> counts{};
  sf::cif_read_formula(all, first, n, types, symbols, counts);
  sf::init_err_structure_files();
  for (int k = 0; k < std::min<int>(types, static_cast<int>(symbols.size())); ++k) {
    const float count = counts[static_cast<std::size_t>(k)];
    std::string part(text::stripped(symbols[static_cast<std::size_t>(k)]));
    if (part.empty()) continue;
    if (count > 0.0f && count != 1.0f) {
      std::ostringstream digits;
      digits << count;
      part += digits.str();
    }
    name += (name.empty() ? "" : " ") + part;
  }
  if (!name.empty()) return name;
  for (int line : sf::cif_block_header_lines(all)) {
    const std::string header(text::stripped(all[static_cast<std::size_t>(line - 1)]));
    if (sf::cif_global_header(header) || header.size() <= 5) continue;
    const std::string block = header.substr(5, header.find_first_of(" \t") == std::string::npos
                                                    ? std::string::npos
                                                    : header.find_first_of(" \t") - 5);
    if (!block.empty()) return block;
  }
  const std::string stem = std::filesystem::path(file).stem().string();
  return stem.empty() ? file : stem;
}

// A distance under which an atom and its own image under an operator of the
// group are taken for an atom a hair off a symmetry element, in angstrom;
// below the library's integrality tolerance the image is the atom itself
// (an atom on the element, of the site's multiplicity).
constexpr double hair_distance = 0.1;
constexpr double same_position = 1.0e-3;

// The atoms that lie within hair_distance of one of their own images: each
// is named with the distance and the operator, and with what the import
// took (the positions the file's coordinates give in the cell). An atom
// the control file's rule places (control_file_places) is said there.
std::vector<std::string> atoms_off_their_elements(const sf::Structure_Atom_List_Type& list,
                                                  const cs::Group_Symmetry_Type& group, const cm::Cell_Type& cell) {
  std::vector<std::string> notes;
  const int ops = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  for (int i = 1; i <= list.natoms; ++i) {
    const sf::Structure_Atom_Type& a = tlvr::at1(list.atom, i);
    if (cs::get_site_position(a.x, group) != a.x) continue;
    double nearest = hair_distance;
    int by = 0;
    for (int k = 2; k <= ops; ++k) {
      const cs::Seitz_Operator_Type& op = tlvr::at1(group.SymOp, k);
      math_3d::Vec3<float> d{};
      for (std::size_t r = 0; r < 3; ++r) {
        double image = op.Translation[r];
        for (std::size_t c = 0; c < 3; ++c) image += op.Rotation[r][c] * static_cast<double>(a.x[c]);
        const double diff = image - a.x[r];
        d[r] = static_cast<float>(diff - std::round(diff));
      }
      const math_3d::Vec3<float> v = cm::cart_vector("d", d, cell);
      const double distance = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                        static_cast<double>(v[2]) * v[2]);
      if (distance > same_position && distance < nearest) nearest = distance, by = k;
    }
    if (by == 0) continue;
    std::ostringstream said;
    said.setf(std::ios::fixed);
    said.precision(3);
    said << "The atom " << text::trimmed(a.label) << " lies " << nearest << " angstrom from its own image under "
         << text::trimmed(tlvr::at1(group.SymopSymb, by)) << ": it is taken where the file puts it, on "
         << std::max(1, a.mult) << " positions of the cell (its occupancy as given, "
         << a.occ * static_cast<float>(group.Multiplicity) / static_cast<float>(std::max(1, a.mult))
         << "), not on the symmetry element";
    notes.push_back(said.str());
  }
  return notes;
}

// A coordinate triplet as the import's notes write it.
std::string triplet_text(const math_3d::Vec3<float>& x) {
  std::ostringstream t;
  t.precision(7);
  t << x[0] << ' ' << x[1] << ' ' << x[2];
  return t.str();
}

// The atoms of the structure that the control file's rule places: the
// engine's reader places every atom within site_tolerance of a special
// position of its group on it (get_site_position) whenever it reads the
// control file, where the file's digits may keep the atom off it (0.4995(1)
// beside a mirror at 1/2). Each is named with where the import takes it,
// where the control file then holds it, the positions of the cell it stands
// on there, and its occupancy factor, kept as the import takes it (so the
// cell holds as many atoms, its site that many times over).
std::vector<std::string> atoms_the_control_file_places(const Imported_Structure& s,
                                                       const cs::Group_Symmetry_Type& group) {
  std::vector<std::string> notes;
  if (group.Multiplicity < 1) return notes;
  for (const Imported_Atom& a : s.atoms) {
    const math_3d::Vec3<float> x{a.x, a.y, a.z};
    const math_3d::Vec3<float> site = cs::get_site_position(x, group);
    if (site == x) continue;
    const int m = std::max(1, cs::get_multip_pos(site, group));
    std::ostringstream said;
    said << "The atom " << text::trimmed(a.label) << ", which the import takes at " << triplet_text(x)
         << " where the file's digits put it, lies within " << cs::site_tolerance
         << " of a special position of its group: the control file's rule places it there, at "
         << triplet_text(site) << ", on " << m << " positions of the cell, its occupancy factor " << a.occ
         << " kept (" << a.occ * static_cast<float>(group.Multiplicity) / static_cast<float>(m)
         << " times its site)";
    notes.push_back(said.str());
  }
  return notes;
}

std::string directory_start() {
  return Settings.last_directory.empty() ? std::string() : Settings.last_directory + Settings.separator;
}

// A confirmed choice of the format's chooser (the last directory follows
// it), blank when cancelled.
std::string chosen_file(Structure_Format format) {
  std::string name = directory_start();
  std::string_view filter = shelx_filter;
  if (format == Structure_Format::cif) filter = cif_filter, name += "*.cif";
  if (format == Structure_Format::qzf) filter = ascii_filter, name += "*.*";
  gk::WSelectFile(std::string(filter), chooser_flags, name, std::string(import_chooser_title));
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  const std::string chosen(text::trimmed(name));
  if (!chosen.empty()) Settings.last_directory = Folder_Of(chosen);
  return chosen;
}

// The file a format's import reads for a stem: the stem + ".ins", else +
// ".res" (an instruction file wins over a result file of its stem), the
// stem + ".cif"; empty when it is not there.
std::string structure_file(Structure_Format format, const std::string& stem) {
  if (stem.empty()) return {};
  const std::string file = stem + (format == Structure_Format::cif ? ".cif" : ".ins");
  if (gk::IOsExists(file)) return file;
  if (format == Structure_Format::shelx && gk::IOsExists(stem + ".res")) return stem + ".res";
  return {};
}

std::string missing_structure_text(Structure_Format format, const std::string& stem) {
  return std::string(missing_file_text) + ": " + stem + (format == Structure_Format::cif ? ".cif" : ".ins (or .res)");
}

// A file read by its format's reader; what the reader said (atoms without
// position passed over, atoms placed on the special position they lie
// near) and what the import noticed, one text.
std::string read_structure(Structure_Format format, const std::string& file, Imported_Structure& s,
                           std::string& notes) {
  // Only this file's notes: the QZF import reads without the library's
  // structure reader, which would clear them.
  sf::structure_notes.clear();
  const std::string fault = format == Structure_Format::cif     ? Read_Cif_Structure(file, s)
                            : format == Structure_Format::shelx ? Read_Shelx_Structure(file, s)
                                                                : Read_Qzf_Structure(file, s);
  notes.clear();
  notes = sf::structure_notes_text();
  for (const std::string& note : s.notes) notes += (notes.empty() ? "" : "\n") + note;
  return fault;
}

}  // namespace

std::string Read_Shelx_Structure(const std::string& file, Imported_Structure& s) {
  s = Imported_Structure{};
  std::vector<std::string> lines;
  if (std::string fault = file_lines(file, lines); !fault.empty()) return fault;
  const std::span<const std::string> all(lines);
  const int n = static_cast<int>(lines.size());
  sf::init_err_structure_files();
  int first = 1;
  int nsymm = 0;
  std::vector<std::string> symm(max_shelx_symm_lines + 1);
  sf::shx_read_symm(all, first, n, nsymm, symm);
  if (nsymm > max_shelx_symm_lines)
    return "The file " + file + " holds more than " + std::to_string(max_shelx_symm_lines) +
           " SYMM lines; nothing was imported";
  sf::init_err_structure_files();
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
  sf::read_structure_shx(all, n, cell, group, atoms);
  if (sf::structure_error) return reader_fault(file);
  if (atoms.natoms > en::Max_Atoms) return too_many_atoms(file, static_cast<std::size_t>(atoms.natoms));
  cs::init_err_symm();
  cs::get_hallsymb_from_gener(group);
  cs::init_err_symm();
  first = 1;
  sf::shx_read_titl(all, first, n, s.title);
  first = 1;
  float wavelength = 0.0f;
  sf::shx_read_cell(all, first, n, s.cell, nullptr, &wavelength);
  sf::init_err_structure_files();
  const int cell_line = line_starting_with(all, "cell");
  if (std::string fault = cell_fault(file, s.cell, {cell_line, cell_line, cell_line, cell_line, cell_line, cell_line},
                                     cell_items_on_line("CELL"));
      !fault.empty())
    return fault;
  s.title = std::string(text::trimmed(s.title));
  s.has_wavelength = true;
  s.wavelength = wavelength;
  s.symbol = text::cut_to(text::trimmed(group.HM_Symbol), en::space_group_symbol_width);
  if (std::string fault = take_atoms(atoms, s, false, file); !fault.empty()) return fault;
  s.notes = atoms_the_control_file_places(s, group);
  return {};
}

std::string Read_Cif_Structure(const std::string& file, Imported_Structure& s) {
  s = Imported_Structure{};
  std::vector<std::string> lines;
  if (std::string fault = file_lines(file, lines); !fault.empty()) return fault;
  const std::span<const std::string> all(lines);
  const int n = static_cast<int>(lines.size());
  sf::init_err_structure_files();
  int first = 1;
  int nops = 0;
  std::vector<std::string> ops(max_cif_operators + 1);
  sf::cif_read_symmetry_ops(all, first, n, nops, ops);
  if (nops > max_cif_operators)
    return "The file " + file + " holds more than " + std::to_string(max_cif_operators) +
           " symmetry operators; nothing was imported";
  sf::init_err_structure_files();
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  sf::Structure_Atom_List_Type atoms;
  sf::read_structure_cif(all, n, cell, group, atoms);
  if (sf::structure_error) return reader_fault(file);
  if (atoms.natoms > en::Max_Atoms) return too_many_atoms(file, static_cast<std::size_t>(atoms.natoms));
  // A powder CIF names its phase where it has no title: the name is then
  // the title and the phase's name. A CIF with neither is named by what it
  // has: the compound's name, its formula, its data block, the file.
  if (s.title.empty()) s.title = cif_structure_name(all, file);
  for (std::size_t k = 0; k < 3; ++k) {
    s.cell[k] = cell.Lengths[k];
    s.cell[k + 3] = cell.Angles[k];
  }
  // The values as the file gives them: the cell built from them takes an
  // angle below 1e-5, -1e38 among them, for 90.
  std::array<float, 6> given{};
  first = 1;
  sf::cif_read_cell(all, first, n, given);
  sf::init_err_structure_files();
  const std::array<std::string, 6> tags = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::array<int, 6> tag_lines{};
  for (std::size_t k = 0; k < 6; ++k) tag_lines[k] = line_starting_with(all, tags[k]);
  if (std::string fault = cell_fault(file, given, tag_lines, tags); !fault.empty()) return fault;
  s.symbol = text::cut_to(text::trimmed(group.HM_Symbol), en::space_group_symbol_width);
  // A group that no symbol of the tables names (a setting of its own, an
  // origin shifted) goes into the control file as its operators, the
  // symmetry lines of the phase, under the lattice letter and generators of
  // its Hall symbol; a group whose lattice has no letter cannot, and is
  // refused.
  if (s.symbol.empty() || s.symbol == "Unknown") {
    const std::string hall(text::stripped(group.Hall_Symbol));
    const char letter = hall.empty() ? ' ' : hall[hall.front() == '-' && hall.size() > 1 ? 1 : 0];
    if (std::string_view("PABCIFR").find(letter) == std::string_view::npos || group.Multiplicity < 1)
      return "The file " + file + " gives a space group that no symbol names and whose lattice has no letter (" +
             (hall.empty() ? std::string("no Hall symbol") : "Hall symbol " + hall) +
             "): the control file cannot hold it; nothing was imported";
    s.symbol = text::cut_to(hall, en::space_group_symbol_width);
    // The engine adds the centring translations of the symbol's lattice
    // letter itself (its factor restores them): the operators written are
    // those of one lattice point, the inversion's among them.
    const int ops = std::min<int>(group.Multiplicity / std::max(1, group.Num_Latt),
                                  static_cast<int>(group.SymopSymb.size()));
    for (int k = 1; k <= ops; ++k) s.operators.push_back(std::string(text::stripped(tlvr::at1(group.SymopSymb, k))));
    // The Laue classes as the symmetry lines number them, 1 to 14.
    s.laue = cs::get_laue_num(group.Laue_Class);
    if (s.laue >= 15) s.laue -= 2;
  }
  s.notes = atoms_off_their_elements(atoms, group, cell);
  if (std::string fault = take_atoms(atoms, s, true, file); !fault.empty()) return fault;
  for (std::string& note : atoms_the_control_file_places(s, group)) s.notes.push_back(std::move(note));
  return {};
}

std::string Read_Qzf_Structure(const std::string& file, Imported_Structure& s) {
  s = Imported_Structure{};
  s.phase_name = false;
  std::vector<std::string> lines;
  if (std::string fault = file_lines(file, lines); !fault.empty()) return fault;
  const std::span<const std::string> all(lines);
  const int n = static_cast<int>(lines.size());
  int first = 1;
  su::read_key_str(all, first, n, "title", s.title);
  s.title = std::string(text::trimmed(s.title));
  // The line that begins with the keyword (a title may hold the word): six
  // numbers, each with its standard deviation in parentheses or without,
  // 5.1000(3) giving 5.1.
  std::array<float, 12> values{}, deviations{};
  int count = 0;
  const int cell_line = line_starting_with(all, "cell");
  if (cell_line > 0) {
    const std::string line(text::stripped(all[static_cast<std::size_t>(cell_line - 1)]));
    su::getnum_std(line.substr(std::min(line.size(), line.find_first_of(" \t"))), values, deviations, count);
    su::init_err_string();
  }
  if (count != 6)
    return std::string(no_cell_text) + "\nThe file " + file +
           (cell_line > 0 ? ", line " + std::to_string(cell_line) + ": " + std::to_string(count) +
                                " numbers after \"cell\", where six are read"
                          : std::string(": no line begins with \"cell\"")) +
           "; nothing was imported";
  std::copy_n(values.begin(), 6, s.cell.begin());
  if (std::string fault = cell_fault(file, s.cell, {cell_line, cell_line, cell_line, cell_line, cell_line, cell_line},
                                     cell_items_on_line("cell"));
      !fault.empty())
    return fault;
  first = 1;
  std::string symbol;
  su::read_key_str(all, first, n, "spgr", symbol);
  s.symbol = text::cut_to(text::trimmed(symbol), en::space_group_symbol_width);
  // Every atom line from the top, those with three numbers or more taken.
  for (int at = 1; at <= n;) {
    int found = at;
    std::string rest;
    su::read_key_str(all, found, n, "atom", rest);
    if (text::trimmed(rest).empty()) {
      std::string line = su::l_case(text::stripped(all[static_cast<std::size_t>(found - 1)]));
      std::string word;
      su::cutst(line, nullptr, &word);
      if (word != "atom") break;
    }
    at = found + 1;
    std::string label, type;
    su::cutst(rest, nullptr, &label);
    su::cutst(rest, nullptr, &type);
    std::array<float, 20> numbers{};
    std::array<int, 20> integers{};
    int k = 0;
    su::getnum(rest, numbers, integers, k);
    su::init_err_string();
    if (k < 3) continue;
    if (s.atoms.size() >= static_cast<std::size_t>(en::Max_Atoms)) return too_many_atoms(file, s.atoms.size() + 1);
    Imported_Atom a;
    a.label = first_characters(label, en::atom_label_width);
    a.type = first_characters(type, 2);
    a.x = numbers[0];
    a.y = numbers[1];
    a.z = numbers[2];
    a.biso = k >= 4 ? numbers[3] : 1.0f;
    a.occ = k >= 5 ? numbers[4] : 1.0f;
    s.atoms.push_back(a);
  }
  // The group the control file's symbol gives, for the atoms its rule places.
  cs::Group_Symmetry_Type group;
  cs::set_spacegroup(text::trimmed(s.symbol), group);
  if (!cs::symm_error) s.notes = atoms_the_control_file_places(s, group);
  cs::init_err_symm();
  return {};
}

void Put_Structure_In_Model(const Imported_Structure& s) {
  Set_One_Pattern_Model();
  en::Run_Flags.Aut = true;
  en::Pcr_Title = text::cut_to("COMM " + s.title, en::title_width);
  if (s.phase_name) tlvr::at1(en::Phase_Commands, 1).Phase_Name = text::cut_to(s.title, phase_name_width);
  for (int k = 1; k <= 6; ++k)
    en::Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = s.cell[static_cast<std::size_t>(k - 1)];
  en::Phase_Symmetry_Type& symmetry = tlvr::at1(en::Phase_Symmetry, 1);
  symmetry.Space_Group_Symbol = s.symbol;
  if (!s.operators.empty()) {
    // The inversion's operators are listed, so none stands for it (Cen 1).
    tlvr::at1(en::Phase_Flags, 1).Isy = -1;
    symmetry.Nsym = static_cast<int>(s.operators.size());
    symmetry.Cen = 1;
    symmetry.Laue = s.laue;
    symmetry.MagMat = 0;
    symmetry.DepMat = 0;
    symmetry.Sym_Text.clear();
    for (const std::string& op : s.operators) symmetry.Sym_Text.push_back("SYMM " + op);
    symmetry.Sym_Text_Count = static_cast<int>(symmetry.Sym_Text.size());
  }
  tlvr::at1(en::Phase_Flags, 1).Nat = static_cast<int>(s.atoms.size());
  en::Atom_Parameters_Type& A = en::Atom_Parameters;
  for (std::size_t i = 0; i < s.atoms.size(); ++i) {
    const Imported_Atom& a = s.atoms[i];
    const int slot = static_cast<int>(i) + 1;
    tlvr::at1(A.Atom_Label, slot) = a.label;
    tlvr::at1(A.Atom_Type, slot) = a.type;
    const std::array<float, 5> values = {a.x, a.y, a.z, a.biso, a.occ};
    for (int k = 1; k <= 5; ++k) A.Atom_Value(slot, k) = values[static_cast<std::size_t>(k - 1)];
    tlvr::at1(A.N_t, slot) = a.n_t;
    if (a.n_t == 2)
      for (int k = 0; k < 6; ++k) A.Atom_Value(slot, 13 + k) = a.betas[static_cast<std::size_t>(k)];
  }
  if (s.has_wavelength) {
    en::Pattern_Flags_Type& p = en::Pattern_Slot(1);
    p.Lambda = {s.wavelength, s.wavelength};
    p.Lambda_Weight = {1.0f, 1.0f};
  }
}

std::optional<Chosen_Structure> Choose_Structure(Structure_Format format) {
  const std::string chosen = chosen_file(format);
  if (chosen.empty()) return std::nullopt;
  Chosen_Structure c;
  c.stem = Stem_Of_Chosen_File(chosen);
  const std::string file = format == Structure_Format::qzf ? chosen : structure_file(format, c.stem);
  if (file.empty()) {
    mb::show_error_box(missing_structure_text(format, c.stem));
    return std::nullopt;
  }
  std::string notes;
  if (const std::string fault = read_structure(format, file, c.structure, notes); !fault.empty()) {
    mb::show_error_box(fault);
    return std::nullopt;
  }
  if (!notes.empty()) mb::show_warning_box(notes);
  return c;
}

void Take_Structure(const Chosen_Structure& chosen) {
  Editor.Pcr_File_Stem = chosen.stem;
  Put_Structure_In_Model(chosen.structure);
  // The model as the reader gives it back, so that a save at once reads back
  // the same; should its text not read, the structure is put in again.
  if (!Settle_New_Model(Editor.Pcr_File_Stem)) Put_Structure_In_Model(chosen.structure);
  Editor.Model_Present = true;
  Editor.Read_Failed = false;
  Editor.Pcr_Saved = false;
  Editor.Pcr_File_Stamp = {};
  // Nothing of the new model is saved yet: Exit asks before it is lost.
  Editor.Last_Rendering.clear();
  Editor.Has_Rendering = true;
  Editor.Save_Chooser_Pending = true;
  Enable_File_Menus(true);
  Show_Pcr_Summary();
}

namespace {

// The import of the stem's file at once: the structure in the model, or the
// fault in its box with the model as it was (a missing file leaves no stem).
bool import_stem_file(Structure_Format format) {
  const std::string file = structure_file(format, Editor.Pcr_File_Stem);
  if (file.empty()) {
    mb::show_error_box(missing_structure_text(format, Editor.Pcr_File_Stem));
    Editor.Pcr_File_Stem.clear();
    return false;
  }
  Chosen_Structure c;
  c.stem = Editor.Pcr_File_Stem;
  std::string notes;
  if (const std::string fault = read_structure(format, file, c.structure, notes); !fault.empty()) {
    mb::show_error_box(fault);
    return false;
  }
  Take_Structure(c);
  if (!notes.empty()) mb::show_warning_box(notes);
  return true;
}

bool import_chosen_file(Structure_Format format) {
  const std::optional<Chosen_Structure> c = Choose_Structure(format);
  if (c) Take_Structure(*c);
  return c.has_value();
}

}  // namespace

bool Import_Shelx_File() { return import_stem_file(Structure_Format::shelx); }

bool Import_Cif_File() { return import_stem_file(Structure_Format::cif); }

bool Import_Qzf_File(const std::string& file) {
  Chosen_Structure c;
  c.stem = Stem_Of_Chosen_File(file);
  std::string notes;
  if (const std::string fault = read_structure(Structure_Format::qzf, file, c.structure, notes); !fault.empty()) {
    mb::show_error_box(fault);
    return false;
  }
  Take_Structure(c);
  if (!notes.empty()) mb::show_warning_box(notes);
  return true;
}

bool Import_Shelx_Menu() { return import_chosen_file(Structure_Format::shelx); }

bool Import_Cif_Menu() { return import_chosen_file(Structure_Format::cif); }

bool Import_Ascii_Menu() { return import_chosen_file(Structure_Format::qzf); }

}  // namespace tlvr::editor
