// The one call through which programs read a crystal structure from a CIF,
// SHELX, control or QZF file.
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;

void read_structure_file(std::string_view filename, Cell_Type& cell, Group_Symmetry_Type& group,
                         Structure_Atom_List_Type& atoms, std::optional<std::string_view> mode,
                         std::optional<int> phase, Job_Header_Type* job, File_Lines_Type* lines,
                         std::optional<std::string_view> frame) {
  if (job) *job = Job_Header_Type{};
  atom_lists::Free_Atom_List(atoms);
  detail::reset_group(group);
  cell = Cell_Type{};  // a failed read leaves no cell of an earlier call
  init_err_structure_files();

  // Working lines: the caller's, else the file's. Lines longer than the
  // readers' width are reported, not cut silently.
  std::vector<std::string> work;
  if (lines && lines->nlines != 0) {
    work.assign(lines->line.begin(), lines->line.begin() + std::min<long long>(lines->nlines, static_cast<long long>(lines->line.size())));
  } else {
    File_Lines_Type read;
    file_to_lines(filename, read);
    if (structure_error || read.nlines == 0) {
      init_err_structure_files();
      detail::set_error("The file " + std::string(text::trimmed(filename)) + " contains nothing");
      return;
    }
    work = read.line;
    if (lines) *lines = read;
  }
  for (std::size_t k = 0; k < work.size(); ++k)
    if (text::trimmed_length(work[k]) > structure_line_width) {
      detail::set_error("The line " + std::to_string(k + 1) + " of " + std::string(text::trimmed(filename)) +
                        " is longer than " + std::to_string(structure_line_width) + " characters");
      return;
    }
  const int n = static_cast<int>(work.size());

  const std::string kind = mode ? su::l_case(text::cut_to(*mode, 3)) : std::string();
  if (kind == "cif")
    read_structure_cif(work, n, cell, group, atoms, frame, phase);
  else if (kind == "pcr")
    read_structure_pcr(work, n, cell, group, atoms, frame, phase);
  else if (kind == "shx")
    read_structure_shx(work, n, cell, group, atoms, frame);
  else {
    read_structure_qzf(work, n, cell, group, atoms, frame, phase, job);
  }
}

}  // namespace tlvr::structure_files
