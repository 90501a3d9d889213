// The `.smb` input of quellin: the cleared record, the writer (with the
// full-group irreps block when asked for) and the reader of gquellin (keys
// on four upper-cased letters after left adjustment; every value of a
// keyword line read whole, by the rule of every keyword reader).
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>
#include <system_error>

#include "gquellin.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // read_text_lines

namespace tlvr::gquellin {

namespace {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
namespace su = tlvr::string_utilities;
using message_boxes::show_error_box;

// A line without the blanks and tabs that lead it.
std::string left_adjust(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return std::string(text::trimmed(s.substr(b)));
}

// The text of a left-adjusted line after its first word and the blanks or
// tabs that follow it.
std::string after_first_word(std::string_view line) {
  const std::size_t end = line.find_first_of(" \t");
  if (end == std::string_view::npos) return {};
  const std::size_t first = line.find_first_not_of(" \t", end);
  return first == std::string_view::npos ? std::string() : std::string(line.substr(first));
}

// One value of a keyword line: its name in the refusals and what it takes.
struct Field {
  enum Kind { text, label, number, whole };
  const char* name;
  Kind kind;
};

// Why the words of a keyword line are not its fields, each read whole: the
// line ends before a field (the first `required` must be given), a number
// is written as no number or fraction, a count as no whole number, a label
// is a number, or a word is one too many; empty when they are.
std::string fields_refusal(const std::vector<std::string>& words, std::span<const Field> fields,
                           std::size_t required) {
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const Field& field = fields[f];
    if (f >= words.size()) {
      if (f < required) return std::string("the line ends before the ") + field.name;
      return {};
    }
    const std::string& word = words[f];
    const std::string written = "'" + su::printable_excerpt(word) + "'";
    const std::string of_field = std::string(" (the ") + field.name + ")";
    switch (field.kind) {
      case Field::text:
        break;
      case Field::label:
        if (su::keyword_number_or_fraction(word)) return "it holds a value too many, " + written;
        break;
      case Field::number:
        if (!su::keyword_number_or_fraction(word)) return written + " is not a number or a fraction" + of_field;
        break;
      case Field::whole:
        if (const std::string why = su::keyword_whole_number_refusal(word); !why.empty()) return why + of_field;
        break;
    }
  }
  if (words.size() > fields.size())
    return "it holds a value too many, '" + su::printable_excerpt(words[fields.size()]) + "'";
  return {};
}

// A word that fields_refusal took as a number or fraction.
float value_of(const std::string& word) { return static_cast<float>(*su::keyword_number_or_fraction(word)); }

// The text of a sublattice label before its first "_".
std::string prefix_of(const std::string& label) {
  const std::size_t bar = label.find('_');
  return bar == std::string::npos ? std::string() : label.substr(0, bar);
}

std::string where(const std::string& file, std::size_t line) {
  return "the file " + file + ", line " + std::to_string(line);
}

}  // namespace

void Reset_Gquellin_State() {
  Smb_Data = Smb_Input_Type{};
  Code.clear();
  Stem.clear();
  Working_Directory.clear();
  Pradex_Directory.clear();
  Os_Code.clear();
  Separator = '/';
  Data_Error = false;
  Pir_Table_Loaded = false;
}

void Clear_Smb_Data() {
  // New keeps the user's two options; a file's job takes them from the file.
  Smb_Input_Type cleared;
  cleared.full_irreps = Smb_Data.full_irreps;
  cleared.explicit_sublattices = Smb_Data.explicit_sublattices;
  Smb_Data = std::move(cleared);
  Data_Error = false;
  Code.clear();
  Stem.clear();
  Working_Directory.clear();
}

bool Read_Smb_Lines(const std::vector<std::string>& lines, const std::string& file, Smb_Input_Type& into) {
  // The lines are read into a copy: a refused file leaves `into` as it was.
  Smb_Input_Type r = into;
  bool limit_reported = false;
  // One more entry, or false (reported once) when the record is full.
  auto new_entry = [&](std::size_t line_number) {
    if (r.n_atoms < max_atoms) {
      ++r.n_atoms;
      return true;
    }
    if (!limit_reported)
      show_error_box("More than " + std::to_string(max_atoms) + " atoms in " + where(file, line_number) +
                     ": the first " + std::to_string(max_atoms) + " are kept");
    limit_reported = true;
    return false;
  };
  // A refused line: its keyword, the file and line, what it takes and why.
  auto refuse = [&](std::string_view keyword, std::size_t line_number, std::string_view takes, const std::string& why) {
    show_error_box(su::keyword_line_refusal(keyword, su::keyword_line_place(static_cast<int>(line_number), file),
                                            takes, why, lines[line_number - 1]));
    return false;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    const std::string line = left_adjust(lines[i]);
    std::string key = su::u_case(text::pad_to(line, 4));
    std::replace(key.begin(), key.end(), '\t', ' ');  // "GEN" and a tab is "GEN "
    const std::string rest = after_first_word(line);
    if (key == "TITL") {
      r.title = text::cut_to(rest, 80);
    } else if (key == "SPGR" || key == "GEN ") {
      r.space_group = text::cut_to(rest, 80);
    } else if (key == "LITT" || key == "FULL") {
      r.full_irreps = true;
    } else if (key == "KVEC") {
      constexpr std::string_view takes =
          "three numbers or fractions (the propagation vector) and, when given, a label";
      static constexpr std::array<Field, 4> fields{{{"first component", Field::number},
                                                    {"second component", Field::number},
                                                    {"third component", Field::number},
                                                    {"label", Field::label}}};
      const std::vector<std::string> words = su::keyword_value_words(rest);
      if (const std::string why = fields_refusal(words, fields, 3); !why.empty())
        return refuse("KVEC", number, takes, why);
      for (std::size_t c = 0; c < 3; ++c) r.k_vector[c] = value_of(words[c]);
      r.zone_label = words.size() > 3 ? text::cut_to(words[3], 2) : std::string();
    } else if (key == "BASI") {
      // The options as quellin reads them: AXI (so AXI and AXIAL) and CEL in
      // a word, in any case; a word that is neither is no option.
      bool polar = true, atoms_in_cell = false;
      for (const std::string& word : su::keyword_value_words(rest)) {
        const std::string upper = su::u_case(word);
        const bool axial = upper.find("AXI") != std::string::npos, cell = upper.find("CEL") != std::string::npos;
        if (!axial && !cell)
          return refuse("BASIR", number, "the options AXIAL and CEL",
                        "'" + su::printable_excerpt(word) + "' is not an option");
        polar = polar && !axial;
        atoms_in_cell = atoms_in_cell || cell;
      }
      r.polar = polar;
      r.atoms_in_cell = atoms_in_cell;
    } else if (key == "ATOM") {
      static constexpr std::array<Field, 5> fields{{{"label", Field::text},
                                                    {"species", Field::text},
                                                    {"x coordinate", Field::number},
                                                    {"y coordinate", Field::number},
                                                    {"z coordinate", Field::number}}};
      const std::vector<std::string> words = su::keyword_value_words(rest);
      if (const std::string why = fields_refusal(words, fields, fields.size()); !why.empty())
        return refuse("ATOM", number, "a label, a species and three coordinates (numbers or fractions)", why);
      r.explicit_sublattices = false;
      if (!new_entry(number)) continue;
      Smb_Atom& atom = r.atoms[static_cast<std::size_t>(r.n_atoms - 1)];
      atom.label = text::cut_to(words[0], 4);
      atom.species = words[1];
      for (std::size_t c = 0; c < 3; ++c) atom.xyz[c] = value_of(words[c + 2]);
    } else if (key == "SUBL") {
      constexpr std::string_view takes = "a prefix and the number of its positions (a whole number, at least 1)";
      static constexpr std::array<Field, 2> fields{{{"prefix", Field::text}, {"number of positions", Field::whole}}};
      const std::vector<std::string> words = su::keyword_value_words(rest);
      if (const std::string why = fields_refusal(words, fields, fields.size()); !why.empty())
        return refuse("SUBL", number, takes, why);
      const int m = *su::keyword_whole_number(words[1]);
      if (m < 1) return refuse("SUBL", number, takes, "the number of positions is " + words[1]);
      r.explicit_sublattices = true;
      const std::string prefix = text::cut_to(words[0], 4);
      if (prefix.size() > 3) {
        show_error_box("The sublattice prefix " + prefix + " of " + where(file, number) +
                       " is longer than 3 characters");
        return false;
      }
      for (int k = 1; k <= m; ++k) {
        if (i + 1 >= lines.size()) {
          show_error_box("The sublattice " + prefix + " of " + where(file, number) + " announces " +
                         std::to_string(m) + " positions; the file ends after " + std::to_string(k - 1));
          return false;
        }
        ++i;
        // Three coordinates from column 5 (an "At   " before them is passed
        // over by its place), each read whole, and nothing more.
        static constexpr std::array<Field, 3> position{
            {{"x coordinate", Field::number}, {"y coordinate", Field::number}, {"z coordinate", Field::number}}};
        const std::string_view at = lines[i];
        const std::vector<std::string> xyz = su::keyword_value_words(at.size() > 4 ? at.substr(4) : std::string_view());
        if (const std::string why = fields_refusal(xyz, position, position.size()); !why.empty())
          return refuse("The position " + std::to_string(k) + " of the sublattice " + prefix, i + 1,
                        "three coordinates (numbers or fractions) from column 5", why);
        if (!new_entry(i + 1)) continue;
        Smb_Atom& atom = r.atoms[static_cast<std::size_t>(r.n_atoms - 1)];
        atom.label = text::cut_to(prefix + "_" + std::to_string(k), 4);
        atom.species.clear();
        for (std::size_t c = 0; c < 3; ++c) atom.xyz[c] = value_of(xyz[c]);
      }
    }
  }
  into = std::move(r);
  return true;
}

std::optional<Smb_Input_Type> Read_Smb_Job(const std::string& file_code) {
  const std::string code(text::trimmed(file_code));
  if (code.empty()) return std::nullopt;
  const std::string name = code + ".smb";
  std::error_code ec;
  if (!fs::is_regular_file(name, ec)) {
    show_error_box("File not exists (" + name + ")");
    return std::nullopt;
  }
  // A file that is no text (an image, an archive) is no input file: it is
  // refused, naming it.
  std::vector<std::string> lines;
  if (const std::string why = system_helpers::read_text_lines(name, lines); !why.empty()) {
    show_error_box(why);
    return std::nullopt;
  }
  // The job of the file alone: what it gives, the cleared state for the rest.
  Smb_Input_Type read;
  if (!Read_Smb_Lines(lines, name, read)) return std::nullopt;
  return read;
}

void Read_Smb_File() {
  std::optional<Smb_Input_Type> read = Read_Smb_Job(Code);
  if (!read) return;
  Smb_Data = std::move(*read);
  Show_Smb_Data();
  Settle_Smb_Form();
}

std::vector<std::string> Smb_File_Lines(const Smb_Input_Type& r) {
  std::vector<std::string> out;
  out.push_back("TITLE " + std::string(text::trimmed(r.title)));
  const std::string group(text::trimmed(r.space_group));
  out.push_back((group.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + group);
  if (r.full_irreps) {
    std::string directory = std::string(text::trimmed(Pradex_Directory)) + Separator;
    if (!Write_Full_Group_Irreps(out, directory, r.space_group, r.k_vector, Pir_Table_Loaded))
      out.push_back(irreps_warning_line);
  }
  out.push_back("KVEC " + fio::fmt_exact("(3F8.4)", r.k_vector) + " " + text::pad_to(r.zone_label, 2));
  out.push_back(std::string("BASIR") + (r.polar ? "" : " AXIAL") + (r.atoms_in_cell ? " CEL" : ""));
  const int n = std::clamp(r.n_atoms, 0, max_atoms);
  if (!r.explicit_sublattices) {
    for (int i = 0; i < n; ++i) {
      const Smb_Atom& a = r.atoms[static_cast<std::size_t>(i)];
      const std::string species = text::trimmed(a.species).empty() ? a.label : a.species;
      out.push_back("ATOM " + text::pad_to(a.label, 4) + " " + text::pad_to(species, 4) + fio::fmt_exact("(3F9.5)", a.xyz));
    }
    return out;
  }
  for (int i = 0; i < n;) {
    const std::string prefix = prefix_of(r.atoms[static_cast<std::size_t>(i)].label);
    int end = i;
    while (end < n && prefix_of(r.atoms[static_cast<std::size_t>(end)].label) == prefix) ++end;
    out.push_back("SUBL " + text::pad_to(prefix, 4) + fio::fmt("(I6)", end - i));
    for (; i < end; ++i) out.push_back("At   " + fio::fmt_exact("(3F9.5)", r.atoms[static_cast<std::size_t>(i)].xyz));
  }
  return out;
}

bool Write_Smb_File() {
  const std::string target = std::string(text::trimmed(Stem)) + ".smb";
  if (front_ends::write_lines_replacing(target, Smb_File_Lines())) return true;
  show_error_box("The file " + target + " cannot be written");
  return false;
}

bool Save_Smb_File_As() {
  std::string name;
  gui_kit::WSelectFile("Quellin Input File|*.smb|", gui_kit::SaveDialog, name, "Quellin Gui Interface");
  if (gui_kit::WInfoDialog(gui_kit::ExitButtonCommon) == gui_kit::CommonOK) {
    name = text::cut_to(name, 250);
    const std::size_t dot = name.rfind('.');
    Code = text::cut_to(dot == std::string::npos ? std::string(text::trimmed(name)) : name.substr(0, dot), 150);
  }
  // A cancelled chooser writes under the current name; without one the
  // name the check took from the form stays (no file ".smb").
  if (!text::trimmed(Code).empty()) Stem = Code;
  return Write_Smb_File();
}

}  // namespace tlvr::gquellin
