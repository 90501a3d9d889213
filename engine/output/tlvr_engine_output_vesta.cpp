// The scene description <code>.vesta of phase 1 for the 3-D viewer: it
// imports the run's CIF report and density grid and adds the boundary, the
// bond searches and the polyhedra the user wrote as comments of the control
// file.
#include <algorithm>
#include <filesystem>  // is_regular_file
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"
#include "tlvr_engine_output_structure_inputs_internal.h"  // Run_Title_Text
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// The text from position `from` (0-based) to the end, shifted left over its
// leading blanks.
std::string rest_from(const std::string& s, std::size_t from) {
  if (from >= s.size()) return std::string();
  const std::size_t b = s.find_first_not_of(' ', from);
  return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

void Write_Phase_Vesta() {
  const std::string code(text::trimmed(Control_Code));
  const int nat = Run_Flags.Nph >= 1 ? std::clamp(at1(Phase_Flags, 1).Nat, 0, Max_Atoms) : 0;
  std::vector<std::string> bonds;
  std::vector<std::string> marks(static_cast<std::size_t>(nat), "  ");
  bool polyhedra = false;
  for (int a = 1; a <= nat; ++a) {
    const std::string info = text::pad_to(Atom_Parameters.Atom_Remark[static_cast<std::size_t>(a - 1)], atom_remark_width);
    if (text::trimmed_length(info) == 0) continue;
    const std::string U = string_utilities::u_case(info);
    if (const std::size_t i = U.find("CONN"); i != std::string::npos) bonds.push_back(rest_from(info, i + 4));
    if (const std::size_t j = U.find("POLY"); j != std::string::npos) {
      marks[static_cast<std::size_t>(a - 1)] = text::pad_to(rest_from(info, j + 4), 2);
      polyhedra = true;
    }
  }
  // The report the file imports: that of pattern 1, under the name it is
  // written with (in a run of several powder patterns the reports are
  // numbered; a file of the user's under the name sends it beside).
  const std::string report = Cif_Report_File(1);
  std::vector<std::string> L = {"#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE"};
  // The title whole: only a leading "COMM" is the control file's mark.
  L.push_back("  " + std::string(text::stripped(structure_inputs::Run_Title_Text())));
  L.emplace_back(" ");
  L.emplace_back("IMPORT_STRUCTURE");
  L.push_back(report.empty() ? code + ".cif" : report);
  L.emplace_back(" ");
  // A density the viewer can show: the grid of the run's code when one was
  // made (a map of the Fourier program from this run's reflections), never
  // a file that is not there.
  std::error_code ec;
  if (std::filesystem::is_regular_file(code + ".pgrid", ec)) {
    L.emplace_back("IMPORT_DENSITY 1");
    L.push_back("+1.000000E+000 " + code + ".pgrid");
    L.emplace_back(" ");
  }
  L.emplace_back("BOUND");
  const std::string cell_info =
      Run_Flags.Nph >= 1 ? text::pad_to(at1(Phase_Blocks, 1).Cell_Info, cell_info_width) : std::string(cell_info_width, ' ');
  if (const std::size_t i = string_utilities::u_case(cell_info).find("BOX"); i != std::string::npos)
    L.push_back(cell_info.substr(i + 3));
  else
    L.emplace_back("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  L.emplace_back("  0   0   0   0  0");
  L.emplace_back("SBOND");
  for (std::size_t m = 0; m < bonds.size(); ++m) {
    const std::string& spec = bonds[m];
    const std::string word = text::pad_to(spec.substr(0, spec.find(' ')), 2);
    const bool poly = std::find(marks.begin(), marks.end(), word) != marks.end() && text::trimmed_length(word) > 0;
    L.push_back(fio::fmt("(I3,A)", static_cast<int>(m + 1), "  " + std::string(text::trimmed(spec))) +
                fio::fmt("(5I3)", 0, 1, poly ? 1 : 0, 0, 1));
  }
  L.emplace_back("  0 0 0 0");
  L.emplace_back(" ");
  L.emplace_back("STYLE");
  L.emplace_back("MODEL   2  1  0");
  L.emplace_back("SURFS   0  1  1");
  L.emplace_back("SECTS  96  0");
  L.push_back(std::string("POLYS  ") + (polyhedra ? "1" : "0"));
  const std::string name = code + ".vesta";
  Write_Output_Lines(name, L);
}

}  // namespace tlvr::engine
