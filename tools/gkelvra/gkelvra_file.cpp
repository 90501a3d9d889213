// The job's keyword file: chosen (Open), read back into the job, written
// (Save, Save as), and made from a CIF (Import CIF).
#include <algorithm>  // find
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gkelvra.h"
#include "kelvra.h"  // Read_Dmax_Line, Read_Tol_Line
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"

namespace gkelvra {

namespace gk = tlvr::gui_kit;
namespace sf = tlvr::structure_files;
namespace fio = tlvr::fortran_io;
namespace mb = tlvr::message_boxes;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

namespace {

constexpr const char* picker_title = "Kelvra GU-Interface";
constexpr const char* no_atoms_message = "The number of atoms is zero!, Check the CIF file ";

bool file_exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

std::string left_adjusted(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(trimmed(s.substr(b)));
}

// A line of the keyword file as kelvra matches it: its keyword from column 1,
// ended by a blank (a tab or comma after it read as a blank).
std::string keyword_line(std::string_view s) { return std::string(trimmed(kelvra::Keyword_Line_At_Start(s))); }

// The keys (the first four characters of a line, upper case) of the lines
// the form shows.
bool shown_on_the_form(std::string_view k4) {
  static constexpr std::string_view keys[] = {"TITL", "CELL", "SPGR", "ATOM", "BVPA", "PXT_", "DMAX",
                                              "TOL ", "DIST", "REST", "SOFT", "MAP ", "OUTM", "BVEL"};
  return std::find(std::begin(keys), std::end(keys), k4) != std::end(keys);
}

std::string from(std::string_view s, std::size_t position) {
  return position < s.size() ? std::string(s.substr(position)) : std::string();
}

// Input stem up to the last "." and the code after the last separator.
void stem_and_code_of(const std::string& chosen) {
  const std::string name(trimmed(chosen));
  const auto dot = name.rfind('.');
  job.input_stem = cut_to(dot == std::string::npos ? name : name.substr(0, dot), code_width);
  const auto sep = job.input_stem.rfind(directory_separator);
  job.code = cut_to(sep == std::string::npos ? job.input_stem : job.input_stem.substr(sep + 1), code_width);
}

// The two limits of the Dmax text, each in six columns with three decimals,
// a blank between them; a value too wide for its columns takes those it
// needs, so that the text reads back to the same two numbers.
std::string limits_text(double dmax, double dangle) {
  const auto field = [](double v) {
    const std::string f = Fixed_Field(v, 6, 3);
    return f.find('*') == std::string::npos ? f : " " + left_adjusted(Fixed_Field(v, 40, 3));
  };
  const std::string first = field(dmax), second = field(dangle);
  return first + (second.front() == ' ' ? second : " " + second);
}

bool write_lines(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::trunc);
  if (out)
    for (const auto& line : lines) out << line << '\n';
  out.close();
  if (!out) {
    mb::show_error_box("The file " + name + " cannot be written");
    return false;
  }
  return true;
}

}  // namespace

std::string Fixed_Field(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  std::string s(buffer);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return s;
}

void Open_Kelvra_Qzf() {
  std::string chosen;
  gk::WSelectFile("Kelvra Input File|*.qzf|", gk::LoadDialog | gk::PromptOn | gk::DirChange, chosen, picker_title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0) return;
  stem_and_code_of(cut_to(chosen, 250));
}

bool Read_Kelvra_Qzf() {
  if (tlvr::text::trimmed_length(job.input_stem) == 0) return false;
  if (const std::string name = std::string(trimmed(job.input_stem)) + ".qzf"; !file_exists(name)) {
    mb::show_error_box("Operation Cancelled: File does not exist (" + name + ")");
    return false;
  }
  job.lines = sf::File_Lines_Type{};
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  sf::File_Lines_Type lines;
  sf::init_err_structure_files();
  const std::string file_name = std::string(trimmed(job.code)) + ".qzf";
  sf::read_structure_file(file_name, cell, group, atoms, "QZF", std::nullopt, nullptr, &lines);
  if (sf::structure_error || atoms.natoms <= 0) {
    const std::string message(trimmed(sf::structure_error_message));
    mb::show_error_box(sf::structure_error && !message.empty() ? message : no_atoms_message);
    // The job keeps its texts, its atom count and its atom table.
    Show_Kelvra_Job();
    return false;
  }
  // The DMAX and TOL lines as kelvra reads them: the first that kelvra
  // refuses is refused here too, before the job changes.
  for (int i = 0; i < lines.nlines; ++i) {
    const std::string& written = lines.line[static_cast<std::size_t>(i)];
    const std::string key = tlvr::string_utilities::u_case(keyword_line(written));
    std::string error;
    if (key.starts_with("DMAX")) error = kelvra::Read_Dmax_Line(written, i + 1, file_name).error;
    else if (key.starts_with("TOL")) error = kelvra::Read_Tol_Line(written, i + 1, file_name).error;
    if (!error.empty()) {
      mb::show_error_box(error);
      Show_Kelvra_Job();
      return false;
    }
  }
  // The file has read: the job takes its lines.
  job.lines = lines;
  job.natoms = atoms.natoms;
  job.atoms.assign(static_cast<std::size_t>(job.natoms), std::string());
  job.kept_instructions.clear();
  job.kept_after_atom.assign(static_cast<std::size_t>(job.natoms), {});

  // The two other tables hold as many rows as their lines, counted after
  // left adjustment as the keys below are matched.
  int nbvs = 0, npxt = 0;
  for (int i = 0; i < lines.nlines; ++i) {
    const std::string key = tlvr::string_utilities::u_case(keyword_line(lines.line[static_cast<std::size_t>(i)]).substr(0, 4));
    if (key == "BVPA") ++nbvs;
    if (key == "PXT_") ++npxt;
  }
  job.nbvs = nbvs < max_table_rows ? nbvs : max_table_rows;
  job.npxt = npxt < max_table_rows ? npxt : max_table_rows;
  if (job.nbvs != 0) job.bvs.assign(static_cast<std::size_t>(job.nbvs), std::string());
  if (job.npxt != 0) job.pxt.assign(static_cast<std::size_t>(job.npxt), std::string());

  std::size_t atom_row = 0, bvs_row = 0, pxt_row = 0;
  // The atom row whose Atom line the line before was: an anisotropic line
  // right after it belongs to that atom (as the structure reader takes it).
  std::optional<std::size_t> after_atom;
  for (int i = 0; i < lines.nlines; ++i) {
    std::string& line = job.lines.line[static_cast<std::size_t>(i)];
    line = keyword_line(line);
    const std::string key = tlvr::string_utilities::u_case(line.substr(0, 140));
    const std::string k4 = key.substr(0, 4);
    const std::optional<std::size_t> atom_before = after_atom;
    after_atom.reset();
    if (line.empty() || line.front() == '!') continue;
    if (key.starts_with("BVELPAR") || !shown_on_the_form(k4)) {
      // A line the form does not show is kept where it stands: an atom's
      // anisotropic line after its Atom line, any other with the
      // instructions.
      const bool anisotropic = k4 == "U_IJ" || k4 == "B_IJ" || k4 == "BETA";
      if (anisotropic && atom_before && *atom_before < job.kept_after_atom.size())
        job.kept_after_atom[*atom_before].push_back(line);
      else
        job.kept_instructions.push_back(line);
    } else if (k4 == "TITL") {
      job.title = cut_to(left_adjusted(from(line, 5)), title_width);
    } else if (k4 == "CELL") {
      job.cell = cut_to(left_adjusted(from(key, 4)), long_text_width);
    } else if (k4 == "SPGR") {
      job.space_group = cut_to(left_adjusted(from(line, 5)), title_width);
    } else if (k4 == "ATOM") {
      if (atom_row < job.atoms.size()) {
        after_atom = atom_row;
        job.atoms[atom_row++] = cut_to(left_adjusted(from(line, 4)), long_text_width);
      }
    } else if (k4 == "BVPA") {
      const auto blank = key.find(' ');
      if (bvs_row < job.bvs.size())
        job.bvs[bvs_row++] = cut_to(blank == std::string::npos ? std::string() : left_adjusted(from(key, blank)), row_width);
    } else if (k4 == "PXT_") {
      const auto blank = key.find(' ');
      if (pxt_row < job.pxt.size())
        job.pxt[pxt_row++] = cut_to(blank == std::string::npos ? std::string() : left_adjusted(from(line, blank)), row_width);
    } else if (k4 == "DMAX") {
      const kelvra::Dmax_Limits limits = kelvra::Read_Dmax_Line(line, i + 1, file_name);
      job.dmax_text = limits_text(limits.dmax, limits.dangle);
    } else if (k4 == "TOL ") {
      job.tolerance_text = Fixed_Field(kelvra::Read_Tol_Line(line, i + 1, file_name).tol, 8, 3);
    } else if (k4 == "DIST") {
      job.distances = 1;
    } else if (k4 == "REST") {
      job.restraints = 1;
    } else if (k4 == "SOFT") {
      job.softbvs = 1;
    } else if (k4 == "MAP ") {
      job.map_kind = 1;
      job.map_text = cut_to(left_adjusted(from(line, 4)), long_text_width);
    } else if (k4 == "OUTM") {
      job.map_output = key.find("GORV") != std::string::npos ? 3 : 2;
    } else if (k4 == "BVEL") {
      job.map_kind = 2;
      job.map_text = cut_to(left_adjusted(from(line, 5)), long_text_width);
    }
  }
  Show_Kelvra_Job();
  return true;
}

std::vector<std::string> Kelvra_Qzf_Lines() {
  std::vector<std::string> out;
  out.push_back("Title " + std::string(trimmed(job.title)));
  out.push_back("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
  out.push_back("Cell  " + std::string(trimmed(job.cell)));
  out.push_back("!     Space Group");
  out.push_back("Spgr  " + std::string(trimmed(job.space_group)));
  if (job.natoms > 0) {
    out.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (int i = 0; i < job.natoms; ++i) {
      const std::size_t r = static_cast<std::size_t>(i);
      out.push_back("Atom " + std::string(trimmed(r < job.atoms.size() ? job.atoms[r] : std::string())));
      if (r < job.kept_after_atom.size())
        for (const std::string& kept : job.kept_after_atom[r]) out.push_back(std::string(trimmed(kept)));
    }
  }
  out.push_back("!   Kelvra instructions ");
  for (const std::string& kept : job.kept_instructions) out.push_back(std::string(trimmed(kept)));
  if (job.distances == 1 && job.map_kind == 3) out.push_back("DISTANCE ");
  if (job.restraints == 1 && job.map_kind == 3) out.push_back("RESTRAINTS ");
  if (job.map_kind == 1) {
    out.push_back("SOFTBVS");
    out.push_back("!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used "
                  "for fractional volume estimation");
    out.push_back("MAP " + std::string(trimmed(job.map_text)));
  }
  if (job.map_kind == 2) {
    if (job.softbvs == 1) out.push_back("SOFTBVS");
    out.push_back("!   Nx, Ny, Nz, Species, Dmax, Delta(eV): Values within Emin+delta are counted for fractional "
                  "volume estimation");
    out.push_back("BVEL " + std::string(trimmed(job.map_text)));
  }
  if (job.map_output == 2) out.push_back("OUTMAP");
  if (job.map_output == 3) out.push_back("OUTMAP GORV");
  for (int i = 0; i < job.nbvs && static_cast<std::size_t>(i) < job.bvs.size(); ++i)
    out.push_back("BVPARM " + std::string(trimmed(job.bvs[static_cast<std::size_t>(i)])));
  if (job.map_kind == 3) {
    out.push_back("DMAX " + tlvr::text::pad_to(job.dmax_text, long_text_width));
    out.push_back("TOL  " + tlvr::text::pad_to(job.tolerance_text, long_text_width));
  }
  for (int i = 0; i < job.npxt && static_cast<std::size_t>(i) < job.pxt.size(); ++i)
    out.push_back("PXT_CMD " + std::string(trimmed(job.pxt[static_cast<std::size_t>(i)])));
  return out;
}

bool Write_Kelvra_Qzf() { return write_lines(std::string(trimmed(job.code)) + ".qzf", Kelvra_Qzf_Lines()); }

bool Save_Kelvra_Qzf_As() {
  std::string chosen;
  gk::WSelectFile("Kelvra Input File|*.qzf|", gk::SaveDialog | gk::PromptOn | gk::DirChange, chosen, picker_title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK && tlvr::text::trimmed_length(chosen) != 0)
    stem_and_code_of(cut_to(chosen, code_width));
  // A job without a name, given none, is not written (not as ".qzf").
  if (tlvr::text::trimmed_length(job.code) == 0) return false;
  const bool written = Write_Kelvra_Qzf();
  Show_Kelvra_Job();
  return written;
}

void Import_Cif_To_Qzf() {
  std::string chosen;
  gk::WSelectFile("Kelvra Input File|*.cif|", gk::LoadDialog | gk::PromptOn | gk::DirChange, chosen, picker_title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0) {
    job.code.clear();
    return;
  }
  stem_and_code_of(cut_to(chosen, 250));
  const std::string code(trimmed(job.code));
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  sf::init_err_structure_files();
  sf::read_structure_file(code + ".cif", cell, group, atoms, "CIF");
  if (sf::structure_error || atoms.natoms <= 0) {
    const std::string message(trimmed(sf::structure_error_message));
    mb::show_error_box(sf::structure_error && !message.empty() ? message : no_atoms_message);
    return;  // the code stays the CIF's
  }
  // What the reader passed over (atoms without position) is said.
  if (!sf::structure_notes.empty()) mb::show_warning_box(sf::structure_notes_text());
  job.natoms = atoms.natoms;

  const std::string name = code + "_qzf.qzf";
  int unit = 0;
  tlvr::string_utilities::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    mb::show_error_box("The file " + name + " cannot be written");
    return;
  }
  fio::write_record(unit, "Title   QZF-file imported from CIF-file:" + code + ".cif");
  sf::Write_QZF(unit, cell, group, atoms);
  fio::write_record(unit, "DISTANCE");
  fio::write_record(unit, "DMAX   3.200  0.000");
  fio::flush_unit(unit);
  if (fio::close_unit(unit) != 0) {
    mb::show_error_box("The file " + name + " cannot be written");
    return;
  }
  job.code = cut_to(code + "_qzf", code_width);
  job.input_stem = job.code;
}

}  // namespace gkelvra
