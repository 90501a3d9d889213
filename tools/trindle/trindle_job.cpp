// The job's default values and its QZF file: the writer of the current job,
// the SrTiO3 template, and the loader of a QZF job file or a CIF file.
#include <algorithm>
#include <cmath>  // sin
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "trindle.h"
#include "trindle_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"

namespace trindle {

namespace fio = tlvr::fortran_io;
namespace gk = tlvr::gui_kit;
namespace su = tlvr::string_utilities;
namespace sf = tlvr::structure_files;
using tlvr::text::trimmed;

namespace {

constexpr const char* job_filter = "Powder Pattern Calculation File|*.qzf;*.cif|";
constexpr const char* job_picker_title = "Powder Pattern Calculation";

// The text of `line` from column `column` (from 1); empty beyond its end.
std::string_view from_column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view();
}

// The job lines that carry values, in the writer's formats (lines 5 to 9).
// Numbers in their fields, as the job's reader reads them back: a value
// the field's decimals would round (1/3 in F14.4) is written with the
// digits that give it back.
template <class... Args>
std::string exact(std::string_view format, const Args&... items) {
  int unwritten = -1;
  return fio::fmt_free_read(format, fio::Free_Read_Numbers::exact, unwritten, items...);
}

std::vector<std::string> value_lines() {
  return {
      "Lambda " + exact("(F12.5)", job.lambda),
      "UVWX " + exact("(4F15.5)", job.u, job.v, job.w, job.x),
      "Pattern " + exact("(3F12.2)", job.thmin, job.step, job.thmax),
      "Backgd " + exact("(F12.3)", job.background),
      "Size_LG " + exact("(2F10.2)", job.size_l, job.size_g),
  };
}

// The first word of an upper-cased, left-adjusted line.
std::string_view first_word(std::string_view key) {
  const std::size_t blank = key.find_first_of(" \t");
  return blank == std::string_view::npos ? key : key.substr(0, blank);
}

// What a keyword line holds after its keyword, however it is spaced: users
// type "UVWX 0.02 -0.02 0.12 0.01" as well as the writer's columns.
std::string_view after_keyword(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t", start);
  return end == std::string_view::npos ? std::string_view() : line.substr(end);
}

// The numbers after the keyword of a QZF job line, by
// the one rule of every keyword reader: false, with the refusal naming the
// line, what the keyword takes and what it holds, when they do not read.
bool job_numbers(const std::string& stored, int line, std::string_view keyword, std::string_view takes,
                 std::size_t count, std::vector<double>& values, std::string& refusal) {
  const su::Keyword_Numbers n = su::read_keyword_numbers(after_keyword(stored), count, count);
  if (n.read()) {
    values = n.values;
    return true;
  }
  refusal = su::keyword_line_refusal(keyword, su::keyword_line_place(line, job_file_name), takes, n.refusal, stored);
  return false;
}

// The keyword lines of a QZF job, from the first line to the first atom line.
// A line whose values do not read stops the scan: its refusal is returned
// (empty when every line was read) and the job is left as it was.
std::string scan_job_keywords(const sf::File_Lines_Type& lines) {
  const auto saved = std::make_tuple(job, supercell_n, supercell_on, save_all_atoms, save_reflections, random_b,
                                     output_data_name);
  std::string refusal;
  const auto refuse = [&] {
    std::tie(job, supercell_n, supercell_on, save_all_atoms, save_reflections, random_b, output_data_name) = saved;
    return refusal;
  };
  // A job's pattern file is its own: the one its POWfile line names, else
  // the code's, never the name of the job read before.
  output_data_name = std::string(trimmed(job_code)) + "_trindle.dat";
  const int n = std::min<int>(lines.nlines, static_cast<int>(lines.line.size()));
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    const std::string& stored = lines.line[static_cast<std::size_t>(i)];
    const std::string key = su::u_case(su::left_adjusted(stored));
    if (key.starts_with("ATOM")) break;
    const std::string keyword(first_word(key));
    const int line = i + 1;
    if (keyword == "TITLE") {
      // The text from column 6 of the left-adjusted line: "Title  text" as
      // the template writes it and "Title text" as the job writer does.
      const std::string adjusted = su::left_adjusted(stored);
      job.title = tlvr::text::cut_to(su::left_adjusted(from_column(adjusted, 6)), title_width);
      job.title = std::string(trimmed(job.title));
    } else if (keyword == "SUPCEL") {
      // Three whole numbers and Y or N; a line without its letter is passed
      // over, as before.
      const std::vector<std::string> words = su::keyword_value_words(after_keyword(stored));
      constexpr std::string_view takes = "three whole numbers and Y or N (the repetitions of the cell and whether "
                                         "all atoms are saved)";
      std::array<int, 3> repeats{};
      for (std::size_t k = 0; k < 3; ++k) {
        const std::optional<int> whole = k < words.size() ? su::keyword_whole_number(words[k]) : std::nullopt;
        if (!whole) {
          refusal = su::keyword_line_refusal(
              "SUPCEL", su::keyword_line_place(line, job_file_name), takes,
              k < words.size() ? "'" + su::printable_excerpt(words[k]) + "' is not a whole number"
                               : "it holds " + std::to_string(words.size()) + " of the three repetitions",
              stored);
          return refuse();
        }
        repeats[k] = *whole;
      }
      if (words.size() >= 4) {
        supercell_n = repeats;
        supercell_on = true;
        if (su::u_case(words[3]).front() == 'Y') save_all_atoms = true;
      }
    } else if (keyword == "UVWX") {
      if (!job_numbers(stored, line, "UVWX", "four numbers (the widths U, V, W and the Lorentzian X)", 4, v, refusal))
        return refuse();
      job.u = static_cast<float>(v[0]), job.v = static_cast<float>(v[1]), job.w = static_cast<float>(v[2]),
      job.x = static_cast<float>(v[3]);
    } else if (keyword == "REFLIST") {
      save_reflections = true;
    } else if (keyword == "RANDOMB") {
      if (!job_numbers(stored, line, "RANDOMB", "one number (the B of the random displacements)", 1, v, refusal))
        return refuse();
      random_b = static_cast<float>(v[0]);
    } else if (keyword == "LAMBDA") {
      if (!job_numbers(stored, line, "LAMBDA", "one number (the wavelength, in angstrom)", 1, v, refusal))
        return refuse();
      job.lambda = static_cast<float>(v[0]);
    } else if (keyword == "BACKGD") {
      if (!job_numbers(stored, line, "BACKGD", "one number (the background)", 1, v, refusal)) return refuse();
      job.background = static_cast<float>(v[0]);
    } else if (keyword == "JOBTYPE") {
      const std::string_view rest = tlvr::text::stripped(after_keyword(stored));
      job.job_type = !rest.empty() && (rest.front() == 'N' || rest.front() == 'n') ? 1 : 0;
    } else if (keyword == "PATTERN") {
      if (!job_numbers(stored, line, "PATTERN", "three numbers (the first 2theta, the step and the last 2theta)",
                       3, v, refusal))
        return refuse();
      job.thmin = static_cast<float>(v[0]), job.step = static_cast<float>(v[1]), job.thmax = static_cast<float>(v[2]);
    } else if (keyword == "SIZE_LG") {
      if (!job_numbers(stored, line, "SIZE_LG", "two numbers (the Lorentzian and Gaussian sizes, in angstrom)", 2,
                       v, refusal))
        return refuse();
      job.size_l = static_cast<float>(v[0]), job.size_g = static_cast<float>(v[1]);
    } else if (keyword == "POWFILE") {
      const std::string name(trimmed(su::left_adjusted(after_keyword(stored))));
      output_data_name = name.empty() ? std::string(trimmed(job_code)) + "_trindle.dat" : name;
    }
  }
  return {};
}

// Writes the lines to the file, replacing it; false after an error box
// naming the file.
bool write_lines(const std::string& file, const std::vector<std::string>& lines) {
  if (!Write_Text_File(file, lines)) {
    tlvr::message_boxes::show_error_box("The file " + file + " cannot be written");
    command_state = 1;
    return false;
  }
  return true;
}

}  // namespace

bool Write_Text_File(const std::string& file, const std::vector<std::string>& lines) {
  int unit = 0;
  su::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, file, fio::Open_Mode::write, fio::File_Status::replace) != 0) return false;
  bool ok = true;
  for (const std::string& line : lines) ok = fio::write_record(unit, line) == 0 && ok;
  fio::flush_unit(unit);
  return fio::close_unit(unit) == 0 && ok;
}

float Job_S_Max(const Powder_Pattern_Job& j) {
  const double theta_max = std::min((static_cast<double>(j.thmax) + 10.0) / 2.0, 90.0);
  return static_cast<float>(std::sin(theta_max * 3.14159265358979323846 / 180.0)) / j.lambda;
}

void Default_Pattern_Values() {
  job.title = "Default Powder Pattern (neutrons)";
  job.job_type = 1;
  job.lambda = 1.56f;
  job.u = 0.02f;
  job.v = -0.02f;
  job.w = 0.12f;
  job.x = 0.0015f;
  job.thmin = 1.0f;
  job.step = 0.05f;
  job.thmax = 140.0f;
  job.size_l = 4900.0f;
  job.size_g = 4900.0f;
  job.background = 20.0f;
  job.s_max = Job_S_Max(job);
  job_file_name.clear();
  job_code.clear();
  output_data_name.clear();
  work_directory.clear();
}

void Reset_Trindle_State() {
  job = Powder_Pattern_Job{};
  Default_Pattern_Values();
  job_cell = Cell_Type{};
  job_group = Group_Symmetry_Type{};
  job_atoms = Structure_Atom_List_Type{};
  supercell_on = false;
  supercell_n = {1, 1, 1};
  random_b = 0.0f;
  save_all_atoms = false;
  save_reflections = false;
  command_state = 0;
  supercell_seed.reset();
}

std::string Code_Of_Name(const std::string& name) {
  const std::string trimmed_name(trimmed(name));
  const std::size_t dot = trimmed_name.rfind('.');
  return dot == std::string::npos ? trimmed_name : trimmed_name.substr(0, dot);
}

std::string Name_Without_Folder(const std::string& path) {
  const std::string p(trimmed(path));
  const std::size_t sep = p.rfind(directory_separator);
  return sep == std::string::npos ? p : p.substr(sep + 1);
}

std::vector<std::string> Pattern_Qzf_Lines() {
  std::vector<std::string> lines;
  lines.push_back("Title " + std::string(trimmed(job.title)));
  lines.push_back("Cell " + exact("(3F10.4,3F10.2)", job_cell.Lengths, job_cell.Angles));
  lines.push_back("Spgr " + std::string(trimmed(tlvr::text::cut_to(job_group.HM_Symbol, 20))));
  lines.push_back(job.job_type == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  for (std::string& line : value_lines()) lines.push_back(std::move(line));
  if (save_reflections) lines.push_back("Reflist ");
  if (supercell_on) {
    lines.push_back("SupCel " + fio::fmt("(3I4)", supercell_n) + (save_all_atoms ? "    Y" : "    N"));
    lines.push_back("RandomB " + exact("(F12.3)", random_b));
  }
  // The name of the pattern file the job was given (a template's, the
  // dialog's) stays with the job: the reader takes it before the atoms.
  if (const std::string pattern(trimmed(output_data_name)); !pattern.empty()) lines.push_back("POWfile " + pattern);
  const int n = std::min<int>(job_atoms.natoms, static_cast<int>(job_atoms.atom.size()));
  for (int i = 0; i < n; ++i) {
    const auto& a = job_atoms.atom[static_cast<std::size_t>(i)];
    const std::string chem(trimmed(a.chem_symbol));
    lines.push_back("Atom " + tlvr::text::pad_to(a.label, 8) + fio::fmt("(A4)", std::string(4 - std::min<std::size_t>(4, chem.size()), ' ') + chem) +
                    exact("(3F14.4,2F12.4)", a.x, a.biso, a.occ));
  }
  return lines;
}

void Write_Pattern_Qzf() {
  std::string file;
  if (tlvr::text::trimmed_length(job_code) > 0) {
    file = std::string(trimmed(job_code)) + ".qzf";
  } else {
    std::string chosen;
    gk::WSelectFile(job_filter, gk::SaveDialog | gk::PromptOn | gk::DirChange, chosen, job_picker_title);
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0) return;
    file = std::string(trimmed(chosen));
    job_file_name = Name_Without_Folder(file);
    job_code = Code_Of_Name(job_file_name);
  }
  write_lines(file, Pattern_Qzf_Lines());
}

bool Write_Template_Qzf() {
  std::string chosen = "SrTiO3_Template.qzf";
  gk::WSelectFile("QZF file|*.qzf;*.cif|", gk::SaveDialog | gk::PromptOn | gk::DirChange, chosen,
                  "Saving Template for Powder Pattern Calculation");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0)
    return false;
  const std::string file(trimmed(chosen));
  job_file_name = Name_Without_Folder(file);
  job_code = job_file_name.substr(0, job_file_name.find('.'));
  output_data_name = job_code + "_trindle.dat";
  std::vector<std::string> lines = {
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
  };
  for (std::string& line : value_lines()) lines.push_back(std::move(line));
  lines.push_back("POWfile " + output_data_name);
  lines.push_back("Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
  lines.push_back("Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
  lines.push_back("Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
  return write_lines(file, lines);
}

void Load_Powder_Pattern_Qzf() {
  command_state = 0;
  if (tlvr::text::trimmed_length(job_file_name) == 0) {
    command_state = -1;
    return;
  }
  std::string name(trimmed(job_file_name));
  std::string mode;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    const std::string ext = su::l_case(name.substr(dot + 1, 3));
    if (ext == "cif") mode = "CIF";
    if (ext == "qzf") mode = "QZF";
  } else {
    for (const char* ext : {".cif", ".qzf"}) {
      if (std::filesystem::exists(name + ext)) {
        name += ext;
        mode = ext == std::string(".cif") ? "CIF" : "QZF";
        job_file_name = name;
        break;
      }
    }
  }
  if (mode.empty()) {
    tlvr::message_boxes::show_error_box("Extention file unknown!");
    command_state = 1;
    return;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) {
    tlvr::message_boxes::show_error_box("The file " + name + " cannot be read");
    command_state = 1;
    return;
  }

  // Read into new records: a file that fails leaves the structure in memory.
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  sf::File_Lines_Type lines;
  sf::read_structure_file(name, cell, group, atoms, mode, std::nullopt, nullptr, &lines);
  if (sf::structure_error) {
    tlvr::message_boxes::show_error_box(std::string(trimmed(sf::structure_error_message)));
    command_state = 1;
    return;
  }
  // What the reader passed over (atoms without position) is said.
  for (const std::string& note : sf::structure_notes) tlvr::message_boxes::show_warning_box(note);
  // A keyword line that does not read refuses the job, which stays as it was.
  if (mode == "QZF") {
    if (const std::string refusal = scan_job_keywords(lines); !refusal.empty()) {
      tlvr::message_boxes::show_error_box(refusal);
      command_state = 1;
      return;
    }
  }
  // A CIF file holds a structure alone: its pattern file is the code's.
  if (mode == "CIF") output_data_name = std::string(trimmed(job_code)) + "_trindle.dat";
  job_cell = std::move(cell);
  job_group = std::move(group);
  job_atoms = std::move(atoms);
  job.s_max = Job_S_Max(job);
}

}  // namespace trindle
