// The `.smb` input of quellin: the cleared record, the writer (with the
// full-group irreps block when asked for) and the reader of gquellin (each
// keyword line read by the grammar quellin reads it with).
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "gquellin.h"
#include "quellin_smb_lines.h"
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
namespace smb = quellin::smb;
using message_boxes::show_error_box;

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
    const std::string& line = lines[i];
    const std::string key = smb::keyword_of(line);
    if (key.empty()) continue;
    const std::string rest = smb::text_after_keyword(line);
    if (key == "TITLE") {
      r.title = text::cut_to(text::stripped(rest), 80);
    } else if (key == "SPGR") {
      // The symbol up to a remark, whole, as quellin reads it (which builds
      // the group and refuses at its line one the builder refuses).
      const smb::Spgr_Line read = smb::read_spgr_line(rest);
      if (!read.refusal.empty()) return refuse("SPGR", number, smb::spgr_takes, read.refusal);
      r.space_group = read.symbol;
    } else if (key == "GEN") {
      r.space_group = text::cut_to(text::stripped(rest), 80);
    } else if (key == "LITTLE_GROUP" || key == "FULL_GROUP_IR") {
      r.full_irreps = true;
    } else if (key == "KVEC") {
      const smb::Kvec_Line read = smb::read_kvec_line(rest);
      if (!read.refusal.empty()) return refuse("KVEC", number, smb::kvec_takes, read.refusal);
      for (std::size_t c = 0; c < 3; ++c) r.k_vector[c] = static_cast<float>(read.k[c]);
      r.zone_label = text::stripped(read.label);
    } else if (key == "BASIR") {
      const smb::Basir_Line read = smb::read_basir_line(rest);
      if (!read.refusal.empty()) return refuse("BASIR", number, smb::basir_takes, read.refusal);
      r.polar = !read.axial;
      r.atoms_in_cell = read.in_cell;
    } else if (key == "ATOM") {
      const smb::Atom_Line read = smb::read_atom_line(rest);
      if (!read.refusal.empty()) return refuse("ATOM", number, smb::atom_takes, read.refusal);
      r.explicit_sublattices = false;
      if (!new_entry(number)) continue;
      Smb_Atom& atom = r.atoms[static_cast<std::size_t>(r.n_atoms - 1)];
      atom.label = text::cut_to(read.label, 4);
      atom.species = read.species;
      for (std::size_t c = 0; c < 3; ++c) atom.xyz[c] = static_cast<float>(read.xyz[c]);
    } else if (key == "SUBL") {
      const smb::Subl_Line read = smb::read_subl_line(rest);
      if (!read.refusal.empty()) return refuse("SUBL", number, smb::subl_takes, read.refusal);
      const int m = read.count;
      if (m < 1) return refuse("SUBL", number, smb::subl_takes, "the number of positions is " + std::to_string(m));
      r.explicit_sublattices = true;
      const std::string prefix = text::cut_to(read.prefix, 4);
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
        const smb::Position_Line position = smb::read_position_line(lines[i]);
        if (!position.refusal.empty())
          return refuse("The position " + std::to_string(k) + " of the sublattice " + prefix, i + 1,
                        smb::position_takes, position.refusal);
        if (!new_entry(i + 1)) continue;
        Smb_Atom& atom = r.atoms[static_cast<std::size_t>(r.n_atoms - 1)];
        atom.label = text::cut_to(prefix + "_" + std::to_string(k), 4);
        atom.species.clear();
        for (std::size_t c = 0; c < 3; ++c) atom.xyz[c] = static_cast<float>(position.xyz[c]);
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
