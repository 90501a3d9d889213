// The one call through which programs read a crystal structure from a CIF,
// SHELX, control or QZF file, and its twin for molecular crystals.
#include <algorithm>  // min
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;

namespace {

// Working lines: the caller's when its record holds lines, else the file's
// (handed to the caller's record when one is given), each whole. False with
// the error raised.
bool working_lines(std::string_view filename, File_Lines_Type* lines, std::vector<std::string>& work) {
  if (lines && lines->nlines != 0) {
    work.assign(lines->line.begin(),
                lines->line.begin() + std::min<long long>(lines->nlines, static_cast<long long>(lines->line.size())));
    return true;
  }
  File_Lines_Type read;
  file_to_lines(filename, read);
  if (structure_error || read.nlines == 0) {
    const std::string name(text::trimmed(filename));
    const std::string refusal = system_helpers::unreadable_input_message(name);
    init_err_structure_files();
    detail::set_error(refusal.empty() ? "The file " + name + " contains nothing" : refusal);
    return false;
  }
  work = read.line;
  if (lines) *lines = read;
  return true;
}

// A format reader's error names the file it was reading: the name is added
// unless the message holds it.
void name_the_file(std::string_view filename) {
  if (!structure_error) return;
  const std::string full = su::printable_excerpt(text::trimmed(filename), std::string::npos);
  if (full.empty() || structure_error_message.find(full) != std::string::npos) return;
  // A long path keeps its end, where the file's own name stands.
  constexpr std::size_t longest = 100;
  const std::string name = full.size() > longest ? "..." + full.substr(full.size() - longest) : full;
  detail::set_error(std::string(text::trimmed(structure_error_message)) + " (file " + name + ")");
}

// The reader a mode names: its first three characters in lower case.
std::string reader_kind(std::optional<std::string_view> mode) {
  return mode ? su::l_case(text::cut_to(*mode, 3)) : std::string();
}

// Hands the lines to the reader of the kind: "cif", "pcr", "shx", anything
// else QZF.
void read_by_kind(const std::string& kind, const std::vector<std::string>& work, Cell_Type& cell,
                  Group_Symmetry_Type& group, Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                  std::optional<int> phase, Job_Header_Type* job) {
  const int n = static_cast<int>(work.size());
  if (kind == "cif")
    read_structure_cif(work, n, cell, group, atoms, frame, phase);
  else if (kind == "pcr")
    read_structure_pcr(work, n, cell, group, atoms, frame, phase);
  else if (kind == "shx")
    read_structure_shx(work, n, cell, group, atoms, frame);
  else
    read_structure_qzf(work, n, cell, group, atoms, frame, phase, job);
}

}  // namespace

void read_structure_file(std::string_view filename, Cell_Type& cell, Group_Symmetry_Type& group,
                         Structure_Atom_List_Type& atoms, std::optional<std::string_view> mode,
                         std::optional<int> phase, Job_Header_Type* job, File_Lines_Type* lines,
                         std::optional<std::string_view> frame) {
  if (job) *job = Job_Header_Type{};
  atoms = Structure_Atom_List_Type{};  // no records and no count
  detail::reset_group(group);
  cell = Cell_Type{};  // a failed read leaves no cell of an earlier call
  init_err_structure_files();
  structure_notes.clear();

  std::vector<std::string> work;
  if (!working_lines(filename, lines, work)) return;
  read_by_kind(reader_kind(mode), work, cell, group, atoms, frame, phase, job);
  name_the_file(filename);
}

void read_structure_file_mol(std::string_view filename, Molecular_Structure_Type& crystal,
                             std::optional<std::string_view> mode, std::optional<int> phase, Job_Header_Type* job,
                             File_Lines_Type* lines, std::optional<std::string_view> frame) {
  if (job) *job = Job_Header_Type{};
  crystal = Molecular_Structure_Type{};
  init_err_structure_files();
  structure_notes.clear();
  Structure_Atom_List_Type atoms;

  std::vector<std::string> work;
  if (!working_lines(filename, lines, work)) return;
  const std::string kind = reader_kind(mode);
  read_by_kind(kind, work, crystal.cell, crystal.space_group, atoms, frame, phase, job);
  // Molecules are read only from a block whose cell, group and free atoms
  // were read: their success must not hide the block reader's failure.
  if (kind != "cif" && kind != "pcr" && kind != "shx" && !structure_error)
    qzf_read_molecules(work, static_cast<int>(work.size()), crystal, phase);
  if (structure_error) {
    name_the_file(filename);
    return;
  }

  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(atoms.natoms, 0)), atoms.atom.size());
  crystal.n_free_atoms = static_cast<int>(n);
  crystal.free_atoms.assign(atoms.atom.begin(), atoms.atom.begin() + static_cast<long long>(n));
  const auto& lengths = crystal.cell.Lengths;
  if (lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f)
    for (Rigid_Molecule_Type& m : crystal.molecules) m.in_crystal = true;
}

}  // namespace tlvr::structure_files
