// The Fourier job as an input file: the writer of its directive lines in the
// order and formats fourier reads, and the reading of them by fourier's own
// reader, into a job put in place only when the file is read whole.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

#include "fourier.h"  // Read_Fourier_Directives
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

// The index here is the index into a job's columns array, so both have to keep the same order:
// slot 3 is fo, slot 6 is ph.
const std::array<const char*, 9> column_tags = {"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};

// A name as the file gives it to fourier: bare when it lies in the working
// directory (fourier runs there), else as given.
std::string file_name_for_input(const std::string& name) {
  // A relative folder is resolved before it is compared, so a path that leads back to the working
  // directory is also cut to its bare name. When a folder cannot be resolved, the name goes out as
  // given.
  const std::string n(trimmed(name));
  std::error_code error;
  const std::filesystem::path p(n);
  if (!p.has_parent_path()) return n;
  const auto here = std::filesystem::current_path(error);
  if (!error && std::filesystem::weakly_canonical(p.parent_path(), error) == here && !error)
    return p.filename().string();
  return n;
}

}  // namespace

Line_Numbers numbers_of(const std::string& line, std::size_t most) {
  Line_Numbers r;
  // The limit is cut to the size of r.v, so a caller asking for more cannot make the span run past
  // the array.
  most = std::min<std::size_t>(most, r.v.size());
  su::getnum(line, std::span<float>(r.v.data(), most), std::span<int>(r.i.data(), most), r.n);
  return r;
}

// Each element of columns is the place, counted from 1, of that quantity in the reflection file; 0
// leaves it out. Walking the places in order turns {1, 2, 3, 5, 4, 0, 0, 0, 0} into "h k l fc fo",
// because fc has place 4 and fo place 5.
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

// Composes the text from Fourier_Job, Atoms_File and Reflection_File without touching the disk, so
// these globals must be settled before the call.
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
  // A named atoms file takes precedence: the job's own atom list is written only when there is no
  // such name, and with neither the section is left out.
  if (!trimmed(Atoms_File).empty()) {
    add(" !---- Atoms file ----!");
    add(" File atom " + file_name_for_input(Atoms_File));
    add(" ");
  } else if (job.atoms.natoms > 0) {
    add(" !---- Atoms list ----!");
    for (int n = 0; n < job.atoms.natoms; ++n) {
      const auto& a = job.atoms.atom[static_cast<std::size_t>(n)];
      std::string line = fmt("(A5,2X,A4,3F8.4)", " Atom ", pad_to(a.label, 4), a.x[0], a.x[1], a.x[2]);
      // An occupancy of 0 stands for none given, so the field is left off instead of being written
      // as zero.
      if (a.occ > 0.0f) line += fmt("(F8.3)", a.occ);
      add(line);
    }
    add(" ");
  }
  add(" !---- Fourier Calculations ----!");
  static const std::array<const char*, 6> kinds = {" Fourier fobs", " Fourier fcalc", " Fourier difference",
                                                   " Fourier patterson fosq", " Fourier patterson fcsq",
                                                   " Fourier aabb"};
  // The synthesis number counts from 1, so 3 picks the difference map. Clamping keeps the index
  // inside the table: 0 gives fobs and 9 gives aabb.
  add(kinds[static_cast<std::size_t>(std::clamp(job.synthesis, 1, 6) - 1)]);
  if (job.grid[0] > 0 && job.grid[1] > 0 && job.grid[2] > 0) add(" Grid " + fmt("(3I4)", job.grid));
  add(" F000 " + fmt("(2F10.4)", job.f000, job.scale));
  // Limits within 0.0001 of zero count as not set. One set end is enough for the line, so a range
  // from 0 to 0.5 is written with both values.
  if (std::abs(job.s_min) > 0.0001f || std::abs(job.s_max) > 0.0001f)
    add(" Reflec Srange " + fmt("(2F10.4)", job.s_min, job.s_max));
  if (std::abs(job.sigma_cut) > 0.0001f) add(" Reflec Sigma " + fmt("(F10.4)", job.sigma_cut));
  add(" ");
  add(" !---- Files Information ----!");
  add(" File fou " + file_name_for_input(Reflection_File));
  add(" File bin ");
  add(" Form " + form_column_list(job.columns));
  add(" ");
  // Kind 1 asks for the atom list, 2 for the distances and 3 for both, hence the two overlapping
  // tests.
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

// Settles the file names by dialog, then writes the lines. Gorvex_Cancelled is reset on entry, but
// Gorvex_Error is only raised here, so a caller that tests it has to clear it first.
void Write_Inp_File() {
  Gorvex_Cancelled = false;
  std::string proposed;
  if (Input_Kind == 0) {
    proposed = std::string(trimmed(Input_File));
  } else if (Input_Kind == 1) {
    const std::string b(trimmed(Binary_Map_File));
    const auto dot = b.find('.');
    // The name is cut at its first dot, which is kept: "run.a.map" proposes "run.inp", and "run"
    // without a dot does too.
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
  // The lines are composed only now because they include Reflection_File, which the dialog above
  // may just have set.
  const std::vector<std::string> lines = Fourier_Input_Lines();
  std::ofstream out(Input_File, std::ios::trunc);
  if (!out) {
    tlvr::message_boxes::show_error_box("Cannot open the input file");
    Gorvex_Error = true;
    return;
  }
  for (const auto& l : lines) out << l << '\n';
  out.close();
  // Closing flushes what is still buffered, so a write that fails late, as on a full disk, shows
  // only in this second test.
  if (!out) {
    tlvr::message_boxes::show_error_box("Cannot open the input file");
    Gorvex_Error = true;
  }
}

// The reader leaves its result in fourier's own globals. A refused file returns before anything of
// this program's job or file names is assigned.
void Read_Inp_Directives(std::istream& in, const std::string& file_name) {
  Gorvex_Error = false;
  std::vector<std::string> messages;
  fourier::Read_Fourier_Directives(in, file_name, messages);
  if (fourier::Fourier_Error) {
    // fourier's own words: what is wrong, what the line holds instead, and
    // the line of the file; the job stays as it was.
    fourier::Fourier_Error = false;
    std::string text;
    for (const std::string& m : messages) text += (text.empty() ? "" : "\n") + m;
    tlvr::message_boxes::show_error_box(text);
    Gorvex_Error = true;
    return;
  }
  // What fourier says without refusing the file (atoms beyond 800, no
  // column of phases), once each.
  std::vector<std::string> said;
  for (const std::string& m : messages)
    if (std::find(said.begin(), said.end(), m) == said.end()) {
      tlvr::message_boxes::show_info_box(m);
      said.push_back(m);
    }

  const fourier::Fourier_Job_Type& read = fourier::Fourier_Job;
  // Starting from a new job keeps values of the previous one from surviving where the file is
  // silent; the title is the exception.
  Gorvex_Job_Type job;
  // A file without a title keeps the job's.
  job.title = read.has_title != 0 ? read.written_title : Fourier_Job.title;
  if (read.has_cell != 0)
    job.cell = {read.cell.Lengths[0], read.cell.Lengths[1], read.cell.Lengths[2],
                read.cell.Angles[0],  read.cell.Angles[1],  read.cell.Angles[2]};
  job.group_symbol = std::string(trimmed(read.group_symbol));
  // The job holds the atoms of this file only, with the occupancies given
  // (0 for none: the run takes the one of the site).
  const auto natoms = static_cast<std::size_t>(std::max(read.atoms.natoms, 0));
  // Only the first natoms entries are copied, since the reader's array may be longer than its
  // count. A negative count was raised to 0 above, before the unsigned cast could turn it into a
  // huge one.
  job.atoms.atom.assign(read.atoms.atom.begin(), read.atoms.atom.begin() + static_cast<std::ptrdiff_t>(natoms));
  job.atoms.natoms = static_cast<int>(natoms);
  job.synthesis = read.synthesis;
  job.grid = read.grid;
  job.f000 = read.f000;
  job.scale = read.scale;
  job.s_min = read.s_min;
  job.s_max = read.s_max;
  job.sigma_cut = read.sigma_cut;
  job.columns = read.columns;
  job.binary_wanted = read.write_binary != 0;
  job.list_kind = read.list_kind;
  // Without a distance list the new job keeps its default distances.
  if (read.list_kind == 2 || read.list_kind == 3) job.distances = {read.dist_min, read.dist_max, read.angle_max};
  job.peak_search = read.has_scan != 0;
  job.n_peaks = read.n_peaks;

  // The reference read points to fourier's job, not to the one replaced here, so the file names
  // below can still be taken from it after the move.
  Fourier_Job = std::move(job);
  Binary_Map_File = read.write_binary != 0 ? read.binary_file : std::string();
  Reflection_File = read.reflection_file;
  Atoms_File = read.atoms_file;
}

}  // namespace gorvex
