// The job's default values and its QZF file: the writer of the current job,
// the SrTiO3 template, and the loader of a QZF job file or a CIF file.
#include <algorithm>
#include <cmath>  // sin
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Numbers in their fields, as the job's reader reads them back: a value
// the field's decimals would round (1/3 in F14.4) is written with the
// digits that give it back (fmt_exact).
using fio::fmt_exact;

// The job lines that carry values, in the writer's formats (lines 5 to 9).
std::vector<std::string> value_lines(const Powder_Pattern_Job& j) {
  return {
      "Lambda " + fmt_exact("(F12.5)", j.lambda),
      "UVWX " + fmt_exact("(4F15.5)", j.u, j.v, j.w, j.x),
      "Pattern " + fmt_exact("(3F12.2)", j.thmin, j.step, j.thmax),
      "Backgd " + fmt_exact("(F12.3)", j.background),
      "Size_LG " + fmt_exact("(2F10.2)", j.size_l, j.size_g),
  };
}

// The keyword of an upper-cased line: its first word, which a blank, a tab
// or a comma ends alike.
std::string_view first_word(std::string_view key) { return su::cut_keyword_line(key).keyword; }

// What a keyword line holds after its keyword, however it is spaced: users
// type "UVWX 0.02 -0.02 0.12 0.01" as well as the writer's columns.
std::string_view after_keyword(std::string_view line) { return su::cut_keyword_line(line).rest; }

// The numbers after the keyword of a QZF job line, by
// the one rule of every keyword reader: false, with the refusal naming the
// line, what the keyword takes and what it holds, when they do not read.
bool job_numbers(const std::string& stored, int line, const std::string& file, std::string_view keyword,
                 std::string_view takes, std::size_t count, std::vector<double>& values, std::string& refusal) {
  const su::Keyword_Numbers n = su::read_keyword_numbers(after_keyword(stored), count, count);
  if (n.read()) {
    values = n.values;
    return true;
  }
  refusal = su::keyword_line_refusal(keyword, su::keyword_line_place(line, file), takes, n.refusal, stored);
  return false;
}

// The keyword lines of a QZF job, from the first line to the first atom line,
// into the job being read: the refusal of the first line whose values do not
// read (empty when every line was read).
std::string scan_job_keywords(const sf::File_Lines_Type& lines, Powder_Pattern_Job& j) {
  std::string refusal;
  // A job's pattern file is its own: the one its POWfile line names, else
  // the code's.
  j.output_data_name = std::string(trimmed(j.job_code)) + "_trindle.dat";
  const int n = std::min<int>(lines.nlines, static_cast<int>(lines.line.size()));
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    const std::string& stored = lines.line[static_cast<std::size_t>(i)];
    const std::string key = su::u_case(su::left_adjusted(stored));
    if (key.starts_with("ATOM")) break;
    const std::string keyword(first_word(key));
    const int line = i + 1;
    if (keyword == "TITLE") {
      // The text after the keyword, left-adjusted: "Title  text" as the
      // template writes it and "Title text" as the job writer does; a blank
      // title is written as the keyword alone.
      j.title = tlvr::text::cut_to(su::left_adjusted(after_keyword(stored)), title_width);
      j.title = std::string(trimmed(j.title));
    } else if (keyword == "SUPCEL") {
      // Three whole numbers and Y or N, all four required.
      const std::vector<std::string> words = su::keyword_value_words(after_keyword(stored));
      constexpr std::string_view takes = "three whole numbers and Y or N (the repetitions of the cell and whether "
                                         "all atoms are saved)";
      std::array<int, 3> repeats{};
      for (std::size_t k = 0; k < 3; ++k) {
        const std::optional<int> whole = k < words.size() ? su::keyword_whole_number(words[k]) : std::nullopt;
        if (!whole) {
          return su::keyword_line_refusal(
              "SUPCEL", su::keyword_line_place(line, j.job_file_name), takes,
              k < words.size() ? "'" + su::printable_excerpt(words[k]) + "' is not a whole number"
                               : "it holds " + std::to_string(words.size()) + " of the three repetitions",
              stored);
        }
        repeats[k] = *whole;
      }
      if (words.size() < 4)
        return su::keyword_line_refusal("SUPCEL", su::keyword_line_place(line, j.job_file_name), takes,
                                        "it holds the three repetitions without Y or N", stored);
      j.supercell_n = repeats;
      j.supercell_on = true;
      if (su::u_case(words[3]).front() == 'Y') j.save_all_atoms = true;
    } else if (keyword == "UVWX") {
      if (!job_numbers(stored, line, j.job_file_name, "UVWX", "four numbers (the widths U, V, W and the Lorentzian X)",
                       4, v, refusal))
        return refusal;
      j.u = static_cast<float>(v[0]), j.v = static_cast<float>(v[1]), j.w = static_cast<float>(v[2]),
      j.x = static_cast<float>(v[3]);
    } else if (keyword == "REFLIST") {
      j.save_reflections = true;
    } else if (keyword == "RANDOMB") {
      if (!job_numbers(stored, line, j.job_file_name, "RANDOMB", "one number (the B of the random displacements)", 1,
                       v, refusal))
        return refusal;
      j.random_b = static_cast<float>(v[0]);
    } else if (keyword == "LAMBDA") {
      if (!job_numbers(stored, line, j.job_file_name, "LAMBDA", "one number (the wavelength, in angstrom)", 1, v,
                       refusal))
        return refusal;
      j.lambda = static_cast<float>(v[0]);
    } else if (keyword == "BACKGD") {
      if (!job_numbers(stored, line, j.job_file_name, "BACKGD", "one number (the background)", 1, v, refusal))
        return refusal;
      j.background = static_cast<float>(v[0]);
    } else if (keyword == "JOBTYPE") {
      // The radiation by its first letter: N or n neutrons, any other X-rays;
      // a line that names none is refused, as a job without the line is not
      // one of X-rays.
      const std::vector<std::string> words = su::keyword_value_words(after_keyword(stored));
      if (words.empty())
        return su::keyword_line_refusal("JOBTYPE", su::keyword_line_place(line, j.job_file_name),
                                        "the radiation (X-rays or Neutrons)", "it holds no value", stored);
      j.job_type = words[0].front() == 'N' || words[0].front() == 'n' ? 1 : 0;
    } else if (keyword == "PATTERN") {
      if (!job_numbers(stored, line, j.job_file_name, "PATTERN",
                       "three numbers (the first 2theta, the step and the last 2theta)", 3, v, refusal))
        return refusal;
      j.thmin = static_cast<float>(v[0]), j.step = static_cast<float>(v[1]), j.thmax = static_cast<float>(v[2]);
    } else if (keyword == "SIZE_LG") {
      if (!job_numbers(stored, line, j.job_file_name, "SIZE_LG",
                       "two numbers (the Lorentzian and Gaussian sizes, in angstrom)", 2, v, refusal))
        return refusal;
      j.size_l = static_cast<float>(v[0]), j.size_g = static_cast<float>(v[1]);
    } else if (keyword == "POWFILE") {
      const std::string name(trimmed(su::left_adjusted(after_keyword(stored))));
      j.output_data_name = name.empty() ? std::string(trimmed(j.job_code)) + "_trindle.dat" : name;
    }
  }
  return {};
}

// Which atoms of a QZF job take their occupancy from their site: those whose
// atom line gives no occupancy (chemical occupancy 1). The atom lines are
// read by the library's line reader, in the order its structure reader
// keeps them; when the counts disagree every factor counts as given.
std::vector<std::optional<float>> qzf_site_occupancies(const sf::File_Lines_Type& lines, int natoms) {
  std::vector<std::optional<float>> site;
  const int n = std::min<int>(lines.nlines, static_cast<int>(lines.line.size()));
  for (int i = 0; i < n; ++i) {
    const std::string& stored = lines.line[static_cast<std::size_t>(i)];
    if (!su::u_case(su::left_adjusted(stored)).starts_with("ATOM")) continue;
    tlvr::atom_lists::Structure_Atom_Type atom;
    int given = 0;
    sf::qzf_read_atom_line(stored, atom, given);
    if (sf::structure_error) {
      sf::structure_error = false;
      continue;
    }
    site.push_back(given >= 5 ? std::nullopt : std::optional<float>(1.0f));
  }
  if (static_cast<int>(site.size()) != natoms) site.assign(static_cast<std::size_t>(std::max(natoms, 0)), std::nullopt);
  return site;
}

// The chemical occupancy each atom of a CIF gives (1 where none is given):
// the factor the reader made of it over its site's.
std::vector<std::optional<float>> cif_site_occupancies(const Structure_Atom_List_Type& atoms,
                                                       const Group_Symmetry_Type& group) {
  std::vector<std::optional<float>> site;
  for (int i = 0; i < atoms.natoms && i < static_cast<int>(atoms.atom.size()); ++i) {
    const auto& a = atoms.atom[static_cast<std::size_t>(i)];
    // The factor of the full site the reader gave the atom (its
    // multiplicity), not of a site its position lies near.
    const float full = group.Multiplicity > 0
                           ? static_cast<float>(std::max(1, a.mult)) / static_cast<float>(group.Multiplicity)
                           : 1.0f;
    site.push_back(full > 0.0f ? std::optional<float>(a.occ / full) : std::nullopt);
  }
  return site;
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

Powder_Pattern_Job Default_Pattern_Job() {
  Powder_Pattern_Job j;
  j.s_max = Job_S_Max(j);
  return j;
}

float Site_Occupancy_Factor(const tlvr::math_3d::Vec3<float>& x, float chemical, const Group_Symmetry_Type& group) {
  if (group.Multiplicity <= 0) return chemical;
  return chemical * static_cast<float>(tlvr::crystallographic_symmetry::get_multip_pos(x, group)) /
         static_cast<float>(group.Multiplicity);
}

void Reset_Trindle_State() {
  job = Default_Pattern_Job();
  command_state = 0;
  supercell_seed.reset();
  Forget_Shown_Form();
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

std::vector<std::string> Pattern_Qzf_Lines(const Powder_Pattern_Job& j) {
  std::vector<std::string> lines;
  lines.push_back("Title " + std::string(trimmed(j.title)));
  lines.push_back("Cell " + fmt_exact("(3F10.4,3F10.2)", j.cell.Lengths, j.cell.Angles));
  lines.push_back("Spgr " + std::string(trimmed(tlvr::text::cut_to(j.group.HM_Symbol, 20))));
  lines.push_back(j.job_type == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  for (std::string& line : value_lines(j)) lines.push_back(std::move(line));
  if (j.save_reflections) lines.push_back("Reflist ");
  if (j.supercell_on) {
    lines.push_back("SupCel " + fio::fmt("(3I4)", j.supercell_n) + (j.save_all_atoms ? "    Y" : "    N"));
    lines.push_back("RandomB " + fmt_exact("(F12.3)", j.random_b));
  }
  // The name of the pattern file the job was given (a template's, the
  // dialog's) stays with the job: the reader takes it before the atoms.
  if (const std::string pattern(trimmed(j.output_data_name)); !pattern.empty()) lines.push_back("POWfile " + pattern);
  const int n = std::min<int>(j.atoms.natoms, static_cast<int>(j.atoms.atom.size()));
  for (int i = 0; i < n; ++i) {
    const auto& a = j.atoms.atom[static_cast<std::size_t>(i)];
    const std::string chem(trimmed(a.chem_symbol));
    std::string line = "Atom " + tlvr::text::pad_to(a.label, 8) +
                       fio::fmt("(A4)", std::string(4 - std::min<std::size_t>(4, chem.size()), ' ') + chem);
    // The coordinates as the structure writers write them: four decimals at
    // least, those they were read with, and as many as the readers' site
    // rule needs to place the atom where it stands in the job's group.
    for (const std::string& x : sf::coordinate_texts(a, &j.group, 4, false))
      line += x.size() < 14 ? std::string(14 - x.size(), ' ') + x : ' ' + x;
    line += fmt_exact("(F12.4)", a.biso);
    // An occupancy the file never gave is not written: the reader takes it
    // from the site again, wherever the atom stands then.
    const auto site = static_cast<std::size_t>(i) < j.site_occupancy.size() ? j.site_occupancy[static_cast<std::size_t>(i)]
                                                                            : std::nullopt;
    if (!site || *site != 1.0f) line += fmt_exact("(F12.4)", a.occ);
    lines.push_back(std::move(line));
  }
  return lines;
}

bool Write_Pattern_Qzf() {
  std::string file, file_name, code = job.job_code;
  if (tlvr::text::trimmed_length(job.job_code) > 0) {
    file = std::string(trimmed(job.job_code)) + ".qzf";
    file_name = job.job_file_name;
  } else {
    std::string chosen;
    gk::WSelectFile(job_filter, gk::SaveDialog | gk::PromptOn | gk::DirChange, chosen, job_picker_title);
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0) return false;
    file = std::string(trimmed(chosen));
    file_name = Name_Without_Folder(file);
    code = Code_Of_Name(file_name);
  }
  if (!write_lines(file, Pattern_Qzf_Lines(job))) return false;
  job.job_file_name = file_name;
  job.job_code = code;
  return true;
}

std::optional<std::string> Write_Template_Qzf() {
  std::string chosen = "SrTiO3_Template.qzf";
  gk::WSelectFile("QZF file|*.qzf;*.cif|", gk::SaveDialog | gk::PromptOn | gk::DirChange, chosen,
                  "Saving Template for Powder Pattern Calculation");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0)
    return std::nullopt;
  const std::string file(trimmed(chosen));
  const std::string name = Name_Without_Folder(file);
  const std::string code = name.substr(0, name.find('.'));
  std::vector<std::string> lines = {
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
  };
  for (std::string& line : value_lines(job)) lines.push_back(std::move(line));
  lines.push_back("POWfile " + code + "_trindle.dat");
  lines.push_back("Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
  lines.push_back("Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
  lines.push_back("Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
  if (!write_lines(file, lines)) return std::nullopt;
  return file;
}

std::optional<Powder_Pattern_Job> Read_Powder_Pattern_Qzf(const std::string& file_name, const std::string& code) {
  command_state = 0;
  if (tlvr::text::trimmed_length(file_name) == 0) {
    command_state = -1;
    return std::nullopt;
  }
  std::string name(trimmed(file_name));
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
        break;
      }
    }
  }
  const auto refuse = [](const std::string& message) -> std::optional<Powder_Pattern_Job> {
    tlvr::message_boxes::show_error_box(message);
    command_state = 1;
    return std::nullopt;
  };
  if (mode.empty()) return refuse("Extention file unknown!");
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return refuse("The file " + name + " cannot be read");

  // The job of the file alone: its own values, the defaults for the rest.
  Powder_Pattern_Job read = Default_Pattern_Job();
  read.job_file_name = name;
  read.job_code = code;
  sf::File_Lines_Type lines;
  sf::read_structure_file(name, read.cell, read.group, read.atoms, mode, std::nullopt, nullptr, &lines);
  if (sf::structure_error) return refuse(std::string(trimmed(sf::structure_error_message)));
  // What the reader passed over (atoms without position) is said.
  for (const std::string& note : sf::structure_notes) tlvr::message_boxes::show_warning_box(note);
  if (mode == "QZF") {
    // A keyword line that does not read refuses the job.
    if (const std::string refusal = scan_job_keywords(lines, read); !refusal.empty()) return refuse(refusal);
    read.site_occupancy = qzf_site_occupancies(lines, read.atoms.natoms);
  } else {
    // A CIF file holds a structure alone: its pattern file is the code's.
    read.output_data_name = std::string(trimmed(code)) + "_trindle.dat";
    read.site_occupancy = cif_site_occupancies(read.atoms, read.group);
  }
  read.s_max = Job_S_Max(read);
  return read;
}

void Load_Powder_Pattern_Qzf(const std::string& file_name, const std::string& code) {
  if (std::optional<Powder_Pattern_Job> read = Read_Powder_Pattern_Qzf(file_name, code)) job = std::move(*read);
}

}  // namespace trindle
