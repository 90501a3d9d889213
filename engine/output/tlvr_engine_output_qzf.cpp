// The QZF file of a phase and its geometry and bond-valence analysis: the
// refined structure with standard deviations written in the keyword format,
// read back through the library's structure-file reader, then distances,
// angles, restraints and bond-valence sums listed in <code>_<n>.dis.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_bond_valence.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_qzf_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace bv = tlvr::bond_valence;

namespace {

}  // namespace

namespace qzf {

std::string Value_Text(float value, float sd) {
  std::string t;
  string_utilities::setnum_std(value, sd, t);
  return std::string(text::trimmed(t));
}

void Put_At(std::string& line, std::size_t column, std::string_view field) {
  const std::size_t used = text::trimmed(line).size();
  const std::size_t at = std::max(column - 1, used == 0 ? 0 : used + 1);
  if (line.size() < at) line.resize(at, ' ');
  line.resize(at);
  line += field;
}

float Refined_Sd(int number) {
  const Engine_Array<float, 1>& s = Parameter_Vector.SVALX;
  return number > 0 && s.allocated() && s.contains({number}) ? s(number) : 0.0f;
}

std::string Atom_Species(int phase, int atom) {
  const Bond_Valence_Type& b = at1(Bond_Valence, phase);
  if (text::trimmed(b.Bvs_Calc) != "BVS") return std::string(at1(Atom_Parameters.Atom_Type, atom));
  const int spc = at1(Atom_Parameters.Spc, atom);
  if (spc >= 1 && spc <= b.N_cations && spc <= Max_Bond_Valence_Ions) return at1(b.Cation_Names, spc);
  const int anion = spc - b.N_cations;
  if (anion >= 1 && anion <= Max_Bond_Valence_Ions) return at1(b.Anion_Names, anion);
  return std::string(at1(Atom_Parameters.Atom_Type, atom));
}

void Write_Kelvra_Block(int unit, int phase, bool distances) {
  const Bond_Valence_Type& b = at1(Bond_Valence, phase);
  fio::write_record(unit, "!   Kelvra instructions ");
  if (distances) {
    fio::write_record(unit, "DISTANCE ");
    fio::write_record(unit, "RESTRAINTS ");
  }
  fio::write_formatted(unit, "(A,2F8.4)", "DMAX ", b.Max_dst, b.Max_ang);
  fio::write_formatted(unit, "(A,F8.4)", "TOL  ", b.Tolerance);
}

}  // namespace qzf

namespace {

using qzf::Put_At;
using qzf::Value_Text;

// The atom line: "Atom ", the label from column 6, the species from column
// 11 (later when the label is longer, so that a blank stays between them),
// x, y, z, Biso and Occ from columns 17, 31, 45, 59 and 73, each whole: a
// text that would reach the next field moves that field on, a blank
// between them, so that the reader takes every digit back.
std::string atom_line(int phase, int atom) {
  std::string line = "Atom ";
  Put_At(line, 6, text::trimmed(at1(Atom_Parameters.Atom_Label, atom)));
  Put_At(line, 11, text::pad_to(qzf::Atom_Species(phase, atom), 4));
  constexpr std::size_t columns[] = {17, 31, 45, 59, 73};
  for (int k = 1; k <= 5; ++k)
    Put_At(line, columns[k - 1],
           Value_Text(Atom_Parameters.Atom_Value(atom, k), qzf::Refined_Sd(Atom_Parameters.Atom_Number(atom, k))));
  return std::string(text::trimmed(line));
}

// Writes B.qzf; false when the group has no name (the file then holds the
// two message lines and no analysis follows).
bool write_qzf(int phase, int offset, const std::string& file) {
  int u = -1;
  string_utilities::get_logunit(u);
  if (u < 0 || fio::open_unit(u, file, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    if (fio::is_unit_open(listing_file_unit))
      fio::write_record(listing_file_unit, " => Error opening the file: " + file);
    Note_Output_Not_Opened(file);
    return false;
  }
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  fio::write_record(u, "!");
  fio::write_record(u, "Title  QZF-file generated from Pradex for phase: " +
                           std::string(text::trimmed(at1(Phase_Commands, phase).Phase_Name)));
  fio::write_record(u, "!");
  std::string cell_line = "Cell  ";
  for (int k = 0; k < 3; ++k) cell_line += " " + Value_Text(cell.Lengths[k], cell.Lengths_Sig[k]);
  for (int k = 0; k < 3; ++k) cell_line += " " + Value_Text(cell.Angles[k], cell.Angles_Sig[k]);
  fio::write_record(u, text::trimmed(cell_line));
  fio::write_record(u, "!");
  if (g.HM_Symbol.find("unknown") != std::string::npos) {
    fio::write_record(u, " Space group unknown! Calculation impossible!");
    fio::write_record(u, " In a future release the user-given symmetry operators will be used");
    fio::close_unit(u);
    return false;
  }
  fio::write_record(u, "SpGR  " + std::string(text::trimmed(g.HM_Symbol)));
  fio::write_record(u, "!");
  if (f.Nat > 0) {
    fio::write_record(u, "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (int i = offset + 1; i <= offset + f.Nat && i <= Max_Atoms; ++i) fio::write_record(u, atom_line(phase, i));
    fio::write_record(u, "!");
  }
  qzf::Write_Kelvra_Block(u, phase, f.Jdi == 3);
  fio::flush_unit(u);
  fio::close_unit(u);
  return true;
}

void listing(std::string_view line) {
  if (fio::is_unit_open(listing_file_unit)) fio::write_record(listing_file_unit, line);
}

// Everything the call opened, closed on every way out, and the library's
// tolerance restored.
struct Analysis_Scope {
  int dis = -1;
  int cif = -1;
  bool config_made = false;
  bv::Bond_Valence_Config_Type config;
  Analysis_Scope() { math_general::set_epsg(0.001f); }
  ~Analysis_Scope() {
    if (dis > 0) fio::close_unit(dis);
    if (cif > 0) fio::close_unit(cif);
    if (config_made) bv::Free_Bond_Valence_Config(config);
    math_general::set_epsg_default();
  }
  Analysis_Scope(const Analysis_Scope&) = delete;
  Analysis_Scope& operator=(const Analysis_Scope&) = delete;
};

void write_dis_head(int u, const structure_files::File_Lines_Type& lines) {
  fio::write_record(u, "");
  fio::write_record(u, "");
  fio::write_record(u, "                      ==============================");
  fio::write_record(u, "                      ====== PROGRAM KELVRA ======");
  fio::write_record(u, "                      ==============================");
  fio::write_record(u, "    ***********************************************************************");
  fio::write_record(u, "    * Distances, angles and Bond-Valence Sums from  *.qzf or *.cif files  *");
  fio::write_record(u, "    ***********************************************************************");
  fio::write_record(u, "");
  fio::write_record(u, "            (Version: February 2010, bound to Pradex)");
  fio::write_record(u, "");
  fio::write_record(u, "");
  fio::write_record(u, " => Content of the Pradex generated QZF file: ");
  fio::write_record(u, "");
  for (int i = 1; i <= lines.nlines && i <= static_cast<int>(lines.line.size()); ++i)
    fio::write_record(u, "         " + std::string(text::trimmed(at1(lines.line, i))));
  fio::write_record(u, "");
  fio::write_formatted(u, "(A,I9,F10.3)", " => PARVAL (Numfile/Temperature): ", Numfile + 1,
                       at1(Measured_Patterns, 1).Tsamp);
  fio::write_record(u, "");
}

}  // namespace

void Write_Qzf_Phase_File(int phase) {
  if (phase < 1 || phase > Max_Phases) return;
  Analysis_Scope scope;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Bond_Valence_Type& b = at1(Bond_Valence, phase);
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += at1(Phase_Flags, k).Nat;
  const std::string base = std::string(text::trimmed(Control_Code)) + "_" + std::to_string(phase);
  const std::string qzf = base + ".qzf";
  const bool bvs = text::trimmed(b.Bvs_Calc) == "BVS";

  if (std::abs(f.Jbt) == 6) {
    // Only the file the symmetry-mode writer made in this run is analysed.
    const bool written = at1(Mode_Structure_Qzf_Written, phase);
    at1(Mode_Structure_Qzf_Written, phase) = false;
    if (!written) {
      listing("");
      listing(" => No QZF file of the final structure from symmetry modes was written for phase " +
              std::to_string(phase) + ": no distances, angles or bond-valence sums");
      return;
    }
  } else if (!write_qzf(phase, offset, qzf)) {
    return;
  }
  // A file that was not written whole (a full disk) is not read back: its
  // run fails, and what stands in its place is no structure of the run.
  if (const std::vector<std::string> lost = fio::failed_writes_so_far();
      std::find(lost.begin(), lost.end(), qzf) != lost.end()) {
    listing("");
    listing(" => The QZF file " + qzf + " was not written whole: no distances, angles or bond-valence sums");
    return;
  }

  crystal_metrics::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  atom_lists::Structure_Atom_List_Type atoms;
  structure_files::File_Lines_Type lines;
  structure_files::init_err_structure_files();
  structure_files::read_structure_file(qzf, cell, group, atoms, "QZF", std::nullopt, nullptr, &lines);
  if (structure_files::structure_error) {
    Write_Screen_Line(structure_files::structure_error_message);
    listing("");
    listing(" => " + structure_files::structure_error_message);
    listing(" => PROGRAM KELVRA finished in error!");
    listing("");
    return;
  }

  string_utilities::get_logunit(scope.dis);
  if (scope.dis < 0 || fio::open_unit(scope.dis, base + ".dis", fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    scope.dis = -1;
    listing(" => Error opening the file: " + base + ".dis," +
            " probably there are two instances of the program running simultaneuously");
    listing(" => No calculation of distances/angles/BVS have been performed ");
    Note_Output_Not_Opened(base + ".dis");
    return;
  }
  const int dis = scope.dis;
  if (Run_Flags.Rpa == -1) {
    // A CIF of the user's under the name is kept: the engine's begins with
    // its data block and the geometry's head.
    Engine_File_Mark mark{{"data_"}};
    for (const std::string& line : geometry::Cif_Geometry_Head()) mark.lines.push_back(line);
    const std::array<Engine_File_Mark, 1> marks = {mark};
    const std::string cif_name = Engine_Output_Name_Said(base + "_dis.cif", marks, "CIF of distances and angles");
    if (!cif_name.empty()) {
      string_utilities::get_logunit(scope.cif);
      if (scope.cif > 0 && fio::open_unit(scope.cif, cif_name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
        scope.cif = -1;
        Report_Output_Not_Opened(cif_name);
      }
    }
  }

  write_dis_head(dis, lines);
  crystal_metrics::write_crystal_cell(cell, dis);
  cs::write_spacegroup(group, dis, true);
  atom_lists::Print_Atom_List(atoms, 0, dis);

  if (bvs) {
    bv::New_Bond_Valence_Config(atoms, scope.config);
    scope.config_made = true;
    for (int i = 1; i <= atoms.natoms; ++i) at1(scope.config.atom, i) = at1(atoms.atom, i);
    bv::init_err_bond_valence();
    bv::Collect_Species(scope.config, group.Multiplicity, b.Tolerance);
    if (!bv::err_bond_valence) bv::Set_Species_BV_Params(scope.config);
    if (bv::err_bond_valence) {
      fio::write_record(dis, bv::err_bond_valence_text);
      fio::write_record(dis, "");
      fio::write_record(dis, " => PROGRAM KELVRA finished in error!");
      return;
    }
  }

  geometry::init_err_geometry();
  const std::string restraint_file = "TLVR_Restraints_" + std::to_string(phase) + ".tpcr";
  if (f.Jdi == 3) {
    int restraints = -1;
    string_utilities::get_logunit(restraints);
    const std::optional<int> cif = scope.cif > 0 ? std::optional<int>(scope.cif) : std::nullopt;
    // The geometry loops belong to a data block named after the phase's
    // files (a CIF name holds no blank).
    if (cif) {
      std::string block = base;
      std::replace_if(block.begin(), block.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
      fio::write_record(*cif, "data_" + block);
    }
    geometry::Distances_Angles_With_Sigmas(b.Max_dst, b.Max_ang, cell, group, atoms, dis,
                                           restraints > 0 ? std::optional<int>(restraints) : std::nullopt, cif,
                                           restraint_file);
  } else {
    geometry::Distances_Angles_With_Sigmas(b.Max_dst, b.Max_ang, cell, group, atoms);
  }
  if (geometry::err_geometry) {
    fio::write_record(dis, "");
    fio::write_record(dis, geometry::err_geometry_text);
    Write_Screen_Line(geometry::err_geometry_text);
    // A restraints file that could not be opened is an output lost: the run
    // fails under its name.
    if (f.Jdi == 3 && text::trimmed(geometry::err_geometry_text).ends_with("restraint file: " + restraint_file))
      Note_Output_Not_Opened(restraint_file);
  }

  if (bvs) {
    bv::Calc_BVS(scope.config, dis, {}, base);
    if (bv::err_bond_valence) {
      fio::write_record(dis, "");
      fio::write_record(dis, bv::err_bond_valence_text);
    }
  }
}

}  // namespace tlvr::engine
