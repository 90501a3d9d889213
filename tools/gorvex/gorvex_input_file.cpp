// The Fourier job as an input file: the writer of its directive lines in the
// order and formats fourier reads, and gorvex's own reader of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;
namespace su = tlvr::string_utilities;
using tlvr::fortran_io::fmt;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

const std::array<const char*, 9> column_tags = {"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};

// A name as the file gives it to fourier: bare when it lies in the working
// directory (fourier runs there), else as given.
std::string file_name_for_input(const std::string& name) {
  const std::string n(trimmed(name));
  std::error_code error;
  const std::filesystem::path p(n);
  if (!p.has_parent_path()) return n;
  const auto here = std::filesystem::current_path(error);
  if (!error && std::filesystem::weakly_canonical(p.parent_path(), error) == here && !error)
    return p.filename().string();
  return n;
}

std::string first_word(std::string& rest) {
  std::string word;
  su::cutst(rest, nullptr, &word);
  return word;
}

}  // namespace

Line_Numbers numbers_of(const std::string& line, std::size_t most) {
  Line_Numbers r;
  most = std::min<std::size_t>(most, r.v.size());
  su::getnum(line, std::span<float>(r.v.data(), most), std::span<int>(r.i.data(), most), r.n);
  return r;
}

std::string form_column_list(const std::array<int, 9>& columns) {
  std::string list;
  for (int p = 1; p <= 9; ++p)
    for (std::size_t c = 0; c < 9; ++c)
      if (columns[c] == p) {
        if (!list.empty()) list += ' ';
        list += column_tags[c];
      }
  return list.empty() ? "h k l fo fc phase" : list;
}

std::vector<std::string> Fourier_Input_Lines() {
  const Gorvex_Job_Type& job = Fourier_Job;
  std::vector<std::string> lines;
  const auto add = [&](std::string s) { lines.push_back(std::move(s)); };
  add(" !---- Title ----!");
  add(" Title  " + pad_to(job.title, 80));
  add(" ");
  add(" !---- Cell Parameters ----!");
  add(" Cell " + fmt("(3F8.4,3F8.2)", job.cell[0], job.cell[1], job.cell[2], job.cell[3], job.cell[4], job.cell[5]));
  add(" ");
  add(" !---- Space Group ----!");
  add(" Spgr " + pad_to(job.group_symbol, 20));
  add(" ");
  if (!trimmed(Atoms_File).empty()) {
    add(" !---- Atoms file ----!");
    add(" File atom " + file_name_for_input(Atoms_File));
    add(" ");
  } else if (job.atoms.natoms > 0) {
    add(" !---- Atoms list ----!");
    for (int n = 0; n < job.atoms.natoms; ++n) {
      const auto& a = job.atoms.atom[static_cast<std::size_t>(n)];
      std::string line = fmt("(A5,2X,A4,3F8.4)", " Atom ", pad_to(a.label, 4), a.x[0], a.x[1], a.x[2]);
      if (a.occ > 0.0f) line += fmt("(F8.3)", a.occ);
      add(line);
    }
    add(" ");
  }
  add(" !---- Fourier Calculations ----!");
  static const std::array<const char*, 6> kinds = {" Fourier fobs", " Fourier fcalc", " Fourier difference",
                                                   " Fourier patterson fosq", " Fourier patterson fcsq",
                                                   " Fourier aabb"};
  add(kinds[static_cast<std::size_t>(std::clamp(job.synthesis, 1, 6) - 1)]);
  if (job.grid[0] > 0 && job.grid[1] > 0 && job.grid[2] > 0) add(" Grid " + fmt("(3I4)", job.grid));
  add(" F000 " + fmt("(2F10.4)", job.f000, job.scale));
  if (std::abs(job.s_min) > 0.0001f || std::abs(job.s_max) > 0.0001f)
    add(" Reflec Srange " + fmt("(2F10.4)", job.s_min, job.s_max));
  if (std::abs(job.sigma_cut) > 0.0001f) add(" Reflec Sigma " + fmt("(F10.4)", job.sigma_cut));
  add(" ");
  add(" !---- Files Information ----!");
  add(" File fou " + file_name_for_input(Reflection_File));
  add(" File bin ");
  add(" Form " + form_column_list(job.columns));
  add(" ");
  if (job.list_kind != 0) {
    add(" !---- Additional List ----!");
    if (job.list_kind == 1 || job.list_kind == 3) add(" List atom");
    if (job.list_kind == 2 || job.list_kind == 3)
      add(" List dist " + fmt("(3F7.3)", job.distances[0], job.distances[1], job.distances[2]));
    add(" ");
  }
  if (job.n_peaks != 0) {
    add(" !---- Search Peaks ----!");
    add(" Scan " + fmt("(I6)", job.n_peaks));
    add(" ");
  }
  add(" !---- End of Directives ----!");
  add(" End ");
  return lines;
}

void Write_Inp_File() {
  Gorvex_Cancelled = false;
  std::string proposed;
  if (Input_Kind == 0) {
    proposed = std::string(trimmed(Input_File));
  } else if (Input_Kind == 1) {
    const std::string b(trimmed(Binary_Map_File));
    const auto dot = b.find('.');
    proposed = (dot == std::string::npos ? b + "." : b.substr(0, dot + 1)) + "inp";
  }
  std::string chosen = proposed;
  gk::WSelectFile("Fourier Input File|*.inp|", gk::SaveDialog | gk::PromptOn, chosen, "Save Input Data");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) {
    Gorvex_Cancelled = true;
    Job_Modified = false;
    return;
  }
  Input_File = std::string(trimmed(chosen));
  if (Input_File.rfind('.') == std::string::npos) Input_File += ".inp";
  if (trimmed(Reflection_File).empty()) {
    std::string refl;
    gk::WSelectFile("Fourier Reflections File|*.fou|", gk::LoadDialog, refl, "Load Reflections File");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) refl.clear();
    Reflection_File = std::string(trimmed(refl));
    if (Reflection_File.find('.') == std::string::npos) Reflection_File += ".fou";
  }
  const std::vector<std::string> lines = Fourier_Input_Lines();
  std::ofstream out(Input_File, std::ios::trunc);
  if (!out) {
    tlvr::message_boxes::show_error_box("Cannot open the input file");
    Gorvex_Error = true;
    return;
  }
  for (const auto& l : lines) out << l << '\n';
  out.close();
  if (!out) {
    tlvr::message_boxes::show_error_box("Cannot open the input file");
    Gorvex_Error = true;
  }
}

void Read_Inp_Directives(std::istream& in) {
  Gorvex_Error = false;
  Gorvex_Job_Type& job = Fourier_Job;
  const std::string title = job.title;
  job = Gorvex_Job_Type{};
  job.title = title;
  Binary_Map_File.clear();
  Reflection_File.clear();
  Atoms_File.clear();
  std::vector<tlvr::atom_lists::Structure_Atom_Type> read_atoms;
  bool said_too_many = false;

  const auto fail = [&] { Gorvex_Error = true; };
  std::string raw;
  while (!Gorvex_Error && std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // The texts the user wrote (the title, atom labels, names of files) keep
    // their case; the directives and their words are read lower case.
    std::string kept = std::string(tlvr::text::stripped(cut_to(raw, 120)));
    if (kept.empty() || kept[0] == '!') continue;
    std::string line = kept;
    su::lcase(line);
    const std::string directive = line.substr(0, std::min<std::size_t>(4, line.size()));
    std::string rest = line;
    first_word(rest);
    std::string kept_rest = kept;
    first_word(kept_rest);
    if (directive == "titl") {
      const std::string t(tlvr::text::stripped(kept_rest));
      job.title = t.empty() ? " !****  Fourier Maps Calculations Program ****!" : cut_to(t, 80);
    } else if (directive == "cell") {
      const Line_Numbers n = numbers_of(rest);
      if (n.n == 6) std::copy_n(n.v.begin(), 6, job.cell.begin());
    } else if (directive == "f000") {
      const Line_Numbers n = numbers_of(rest);
      if (n.n == 0) job.f000 = 0.0f;
      if (n.n >= 1 && n.n <= 2) job.f000 = n.v[0];
      if (n.n == 2) job.scale = n.v[1];
    } else if (directive == "spgr") {
      std::string s = cut_to(std::string(tlvr::text::stripped(rest)), 12);
      su::ucase(s);
      job.group_symbol = std::string(trimmed(s));
    } else if (directive == "atom") {
      first_word(rest);
      std::string label = cut_to(first_word(kept_rest), 4);
      if (numbers_of(label).n > 0 && !label.empty()) { fail(); break; }
      const Line_Numbers n = numbers_of(rest);
      if (n.n < 3) { fail(); break; }
      if (static_cast<int>(read_atoms.size()) < max_input_atoms) {
        tlvr::atom_lists::Structure_Atom_Type a;
        a.label = label;
        std::string symbol(2, ' ');
        tlvr::scattering_chemistry::element_symbol_of(label, symbol);
        a.chem_symbol = std::string(trimmed(symbol));
        a.x = {n.v[0], n.v[1], n.v[2]};
        a.active = true;
        a.occ = n.n == 4 ? n.v[3] : 0.0f;
        read_atoms.push_back(a);
      } else if (!said_too_many) {
        // A save would drop them without a word: say it once, as fourier does.
        tlvr::message_boxes::show_info_box("You have exceeded the maximum number of atoms, skipping...");
        said_too_many = true;
      }
    } else if (directive == "four") {
      std::string word = cut_to(first_word(rest), 4);
      if (word == "fobs") job.synthesis = 1;
      else if (word == "fcal") job.synthesis = 2;
      else if (word == "diff") job.synthesis = 3;
      else if (word == "aabb" || word == "user") job.synthesis = 6;
      else if (word == "patt") {
        const std::string next = cut_to(first_word(rest), 4);
        if (next == "fosq") job.synthesis = 4;
        if (next == "fcsq") job.synthesis = 5;
      }
    } else if (directive == "tran") {
      if (cut_to(first_word(rest), 4) == "matr") {
        const Line_Numbers n = numbers_of(rest);
        const int more = n.n == 9 ? 0 : n.n == 3 ? 2 : n.n == 0 ? 3 : 0;
        for (int r = 0; r < more && !Gorvex_Error; ++r) {
          std::string next;
          if (!std::getline(in, next) || numbers_of(cut_to(next, 120)).n != 3) fail();
        }
      }
    } else if (directive == "refl") {
      const std::string word = cut_to(first_word(rest), 4);
      const Line_Numbers n = numbers_of(rest);
      if (word == "sran") {
        if (n.n != 2) { fail(); break; }
        job.s_min = std::min(n.v[0], n.v[1]);
        job.s_max = std::max(n.v[0], n.v[1]);
      } else if (word == "smax" || word == "smin" || word == "sigm") {
        if (n.n != 1) { fail(); break; }
        (word == "smax" ? job.s_max : word == "smin" ? job.s_min : job.sigma_cut) = n.v[0];
      }
    } else if (directive == "grid") {
      const Line_Numbers n = numbers_of(rest);
      if (n.n != 3) { fail(); break; }
      job.grid = {n.i[0], n.i[1], n.i[2]};
    } else if (directive == "form") {
      std::array<std::string, 15> words;
      int count = 0;
      su::getword(rest, std::span<std::string>(words), count);
      if (count <= 0) { fail(); break; }
      job.columns = {};
      static const std::array<const char*, 9> keys = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
      for (int w = 0; w < std::min(count, 15); ++w) {
        const std::string key = pad_to(cut_to(words[static_cast<std::size_t>(w)], 5), 2).substr(0, 2);
        for (std::size_t c = 0; c < 9; ++c)
          if (key == keys[c]) job.columns[c] = w + 1;
      }
    } else if (directive == "file") {
      const std::string word = first_word(rest);
      first_word(kept_rest);
      const std::string name = first_word(kept_rest);
      if (word == "bin") {
        job.binary_wanted = true;
        if (!name.empty()) Binary_Map_File = name.find('.') == std::string::npos ? name + ".bin" : name;
      } else if (word == "fou") {
        Reflection_File = name;
      } else if (word.compare(0, 4, "atom") == 0) {
        Atoms_File = name;
      }
    } else if (directive == "scan") {
      const Line_Numbers n = numbers_of(rest);
      if (n.n != 1) { fail(); break; }
      job.n_peaks = n.i[0];
      job.peak_search = true;
    } else if (directive == "list") {
      const std::string word = cut_to(first_word(rest), 4);
      if (word == "atom") {
        job.list_kind = job.list_kind >= 2 ? 3 : 1;
      } else if (word == "dist") {
        job.list_kind = (job.list_kind == 1 || job.list_kind == 3) ? 3 : 2;
        const Line_Numbers n = numbers_of(rest);
        if (n.n == 2) {
          job.distances = {std::min(n.v[0], n.v[1]), std::max(n.v[0], n.v[1]), std::max(n.v[0], n.v[1])};
        } else if (n.n == 3) {
          job.distances = {std::min(n.v[0], n.v[1]), std::max(n.v[0], n.v[1]), n.v[2]};
        } else if (n.n != 0) {
          fail();
          break;
        }
      }
    } else if (directive == "end" || directive == "end ") {
      break;
    }
  }
  if (!Gorvex_Error && in.bad()) {
    tlvr::message_boxes::show_error_box("Reading instructions on Input File");
    Gorvex_Error = true;
  }
  // The job holds the atoms of this file only: a file without atom lines
  // leaves none (the previous job's would otherwise be saved into it).
  job.atoms.natoms = static_cast<int>(read_atoms.size());
  job.atoms.atom = std::move(read_atoms);
}

}  // namespace gorvex
