// The structure of every phase of a control file as the engine's reader
// reads it, for the programs that import a phase (the cell, the space group
// and the atoms) and must read the file as the engine runs it.
#include <algorithm>  // min, max, clamp
#include <cctype>     // toupper, tolower, isalpha
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {

namespace fs = std::filesystem;
namespace cs = tlvr::crystallographic_symmetry;
namespace su = tlvr::string_utilities;

// The reader's error lines, one text.
std::string reader_lines() {
  std::string text;
  for (int k = 0; k < su::findfmt_messages.count && k < su::message_lines_capacity; ++k)
    text += (text.empty() ? "" : "\n") + std::string(text::stripped(su::findfmt_messages.lines[static_cast<std::size_t>(k)]));
  for (const std::string& line : Engine_Error_State.Lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// The phase's structure from the engine's data: its cell as its line of
// pattern 1 gives it, its group, its atoms (the Nat after those of the
// phases before it), occupancies as the file gives them, Biso, and the six
// betas of an anisotropic atom.
Control_File_Phase phase_structure(int phase, int offset) {
  Control_File_Phase p;
  p.name = std::string(text::stripped(at1(Phase_Commands, phase).Phase_Name));
  const std::array<float, 6> c = Phase_Reference_Cell_Values(phase);
  crystal_metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, p.cell, "A");
  p.group = at1(Phase_Space_Group, phase);
  const int nat = std::clamp(at1(Phase_Flags, phase).Nat, 0, std::max(Max_Atoms - offset, 0));
  atom_lists::Allocate_Atom_List(nat, p.atoms);
  const Atom_Parameters_Type& a = Atom_Parameters;
  for (int k = 1; k <= nat; ++k) {
    const int i = offset + k;
    atom_lists::Structure_Atom_Type& atom = at1(p.atoms.atom, k);
    atom.label = std::string(text::trimmed(at1(a.Atom_Label, i)));
    const std::string type(text::trimmed(at1(a.Atom_Type, i)));
    atom.chem_symbol.clear();
    if (!type.empty()) atom.chem_symbol += static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    if (type.size() > 1 && std::isalpha(static_cast<unsigned char>(type[1])))
      atom.chem_symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(type[1])));
    atom.x = {a.Atom_Value(i, 1), a.Atom_Value(i, 2), a.Atom_Value(i, 3)};
    atom.mult = p.group.Multiplicity > 0 ? std::max(1, cs::get_multip_pos(atom.x, p.group)) : 1;
    atom.biso = a.Atom_Value(i, 4);
    atom.occ = a.Atom_Value(i, 5);
    atom.thermal_kind = "isotr";
    atom.aniso_kind = "beta";
    if (at1(a.N_t, i) == 2) {
      atom.thermal_kind = "aniso";
      for (int j = 0; j < 6; ++j) atom.u[static_cast<std::size_t>(j)] = a.Atom_Value(i, 13 + j);
    }
  }
  return p;
}

}  // namespace

std::string Read_Control_File_Phases(const std::string& path, std::vector<Control_File_Phase>& phases) {
  phases.clear();
  const fs::path file(path);
  std::error_code missing;
  if (!fs::is_regular_file(file, missing))
    return "The control file " + path + " is not there or is no regular file";
  if (su::l_case(file.extension().string()) != ".pcr")
    return "The control file " + path + " has no .pcr extension, which the engine reads";
  std::string failure;
  {
    Reading_Folder here(file.parent_path());
    try {
      Control_Code = text::cut_to(file.stem().string(), file_name_width);
      Error_Flag = false;
      Error_Message.clear();
      at1(Data_Codes, 1).clear();
      at1(Data_Extensions, 1).clear();
      su::findfmt_status = 0;
      su::findfmt_messages = {};
      Open_Run_File(1, 1, 1);
      if (!Error_Flag) {
        Read_Control_File({});
        fortran_io::close_unit(1);
      }
      if (Error_Flag)
        failure = std::string(text::stripped(Error_Message));
      else if (su::findfmt_status != 0 || Engine_Error_State.Code > 0)
        failure = reader_lines();
    } catch (const Program_Stop& stop) {
      failure = std::string(text::stripped(stop.text));
    } catch (const std::exception& error) {
      failure = error.what();
    }
    if (fortran_io::is_unit_open(1)) fortran_io::close_unit(1);
  }
  if (!failure.empty() || Error_Flag)
    return "Error reading the control file " + path + ": " + (failure.empty() ? std::string("no reason given") : failure);
  int offset = 0;
  for (int n = 1; n <= Run_Flags.Nph && n <= Max_Phases; ++n) {
    phases.push_back(phase_structure(n, offset));
    offset += std::max(at1(Phase_Flags, n).Nat, 0);
  }
  return {};
}

}  // namespace tlvr::engine
