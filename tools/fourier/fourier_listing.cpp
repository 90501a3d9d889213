// The Fourier listing: its sections, each under the same framed heading,
// and the block of the synthesis, the grid, the reflections and the
// densities.
#include <array>
#include <string>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// Fifteen is the length of the longest name, "Differ. (Fo-Fc)"; the shorter names are padded with
// blanks to it.
constexpr std::size_t synthesis_name_width = 15;

// Turns the synthesis code, counted from 1, into its name: code 4 gives index 3, "Patterson (Fo)".
// A code outside 1 to 7 falls back to index 6, "Fourier (A,B)", so the table is never read beyond
// its ends.
std::string synthesis_name(int synthesis) {
  static constexpr std::array<std::string_view, 7> names{"Fourier Fo",     "Fourier Fc",     "Differ. (Fo-Fc)",
                                                         "Patterson (Fo)", "Patterson (Fc)", "Fourier (A,B)",
                                                         "Fourier (A,B)"};
  const std::size_t i = synthesis >= 1 && synthesis <= 7 ? static_cast<std::size_t>(synthesis - 1) : 6;
  return pad_to(names[i], synthesis_name_width);
}

// Writes the frame that opens a section. It prints short_title as it stands, so Set_Short_Title
// has to run before the first heading, as Write_Fourier_Listing does.
void section_heading(int unit, std::string_view name) {
  fio::write_record(unit, " !----");
  fio::write_record(unit, " !----  FOURIER  PROGRAM " + version_text);
  fio::write_record(unit, " !----     " + std::string(name));
  fio::write_record(unit, " !----  " + std::string(trimmed(short_title)));
  fio::write_record(unit, " !----");
  fio::write_record(unit, " ");
}

// Lists the files of the run by two different tests: the input, listing, reflection and atoms
// files are named when they exist on the disk at this moment, the binary and peaks files when the
// job asks for them.
void write_files_section(int unit) {
  const Fourier_Job_Type& job = Fourier_Job;
  section_heading(unit, "Files Information");
  const auto file_line = [unit](std::string_view label, const std::string& name) {
    fio::write_formatted(unit, "(7X,2A)", label, trimmed(name));
  };
  if (file_exists(job.input_file)) file_line("  Input Data:  ", job.input_file);
  if (file_exists(job.listing_file)) file_line(" Output Data:  ", job.listing_file);
  if (file_exists(job.reflection_file)) file_line(" HKL- F Data:  ", job.reflection_file);
  if (file_exists(job.atoms_file)) file_line("   Atom Data:  ", job.atoms_file);
  // These two go by the flags of the job alone, so a line can name a file that is not on the disk.
  if (job.write_binary != 0) file_line(" Binary Data:  ", job.binary_file);
  if (job.has_scan != 0) file_line("  Peaks Data:  ", job.peaks_file);
}

// Lists the first n_reflections records in stored order. The limits and the sigma cut-off of the
// map are not applied here, so the list can be longer than the "Reflections used" of the
// statistics.
void write_reflection_list(int unit) {
  fio::write_record(unit, "");
  fio::write_record(unit, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " +
                              std::string(trimmed(Fourier_Job.reflection_file)));
  fio::write_record(unit, "  " + std::string(69, '=') + " ");
  fio::write_record(unit, "");
  fio::write_record(unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
  for (int i = 0; i < n_reflections; ++i) {
    const Hkl_Record_Type& r = reflections[static_cast<std::size_t>(i)];
    // The three indices of r.Hkl fill 3I4 and the two structure factors 2F14.5; a change of the
    // format has to keep the columns under the heading written above.
    fio::write_formatted(unit, "(5X,3I4,3X,2F14.5,F14.3,F16.5)", r.Hkl, r.F_Obs, r.F_Calc, r.Phase, r.Stl);
  }
  fio::write_record(unit, "");
  fio::write_record(unit, "");
}

// The atoms and the peaks merged into one list, with the distances and the
// angles between them. Without peaks the merged list is the atom list.
void write_distance_section(int unit) {
  namespace geo = tlvr::geometry;
  const Fourier_Job_Type& job = Fourier_Job;
  section_heading(unit, "List of Distance/Angles (Atoms - Peaks)");
  const tlvr::atom_lists::Structure_Atom_List_Type merged = atoms_merged_with_peaks();
  fio::write_record(unit, "   In the following list <Chem> corresponds to the number of the peak that ");
  fio::write_record(unit, "   is close to a given atom, or to ** when no atom is close to the found peak");
  tlvr::atom_lists::Print_Atom_List(merged, 0, unit);
  // Cleared first, so that the test after the call sees only an error of this call.
  geo::err_geometry = false;
  geo::Print_Distances_List(job.dist_max, job.angle_max, job.cell, job.group, merged, unit);
  // A failure of the distances becomes a warning in the listing. Fourier_Error is not raised, and
  // the flag is cleared again so that the error does not outlast this section.
  if (geo::err_geometry) {
    fio::write_record(unit, "");
    fio::write_record(unit, std::string(trimmed(geo::err_geometry_text)));
    fio::write_record(unit, " WARNING: Further distance calculations suppressed! ");
    geo::err_geometry = false;
  }
}

}  // namespace

// Writes the block of the synthesis, grid, reflections and densities from what Fourier_Job,
// Fourier_Map and index_range hold at the time, without calculating any map value, so the map must
// be ready before the call.
void Write_Fourier_Statistics(int unit) {
  const Fourier_Job_Type& job = Fourier_Job;
  const Fourier_Map_Type& map = Fourier_Map;
  fio::write_formatted(unit, "(7X,2A)", "Type: ", synthesis_name(job.synthesis));
  fio::write_record(unit, " ");
  const auto& n = job.grid;
  // The step is a fraction of the cell edge: 64 divisions give 0.015625, printed as 0.016. A
  // division of 0 gives 0 instead of a division by zero.
  const auto step = [](int division) { return division != 0 ? 1.0f / static_cast<float>(division) : 0.0f; };
  fio::write_formatted(unit, "(7X,A,I4,T40,A,F6.3)", "Grid Dimensions:    Nx = ", n[0], "Dx = ", step(n[0]));
  // Column 28 is where "Nx" starts in the line above (7 blanks and 20 characters before it), so
  // the three axes stand under each other.
  fio::write_formatted(unit, "(T28,A,I4,T40,A,F6.3)", "Ny = ", n[1], "Dy = ", step(n[1]));
  fio::write_formatted(unit, "(T28,A,I4,T40,A,F6.3)", "Nz = ", n[2], "Dz = ", step(n[2]));
  fio::write_record(unit, " ");
  fio::write_formatted(unit, "(7X,A,I8)", "Reflections used: ", map.n_used);
  fio::write_record(unit, " ");
  static constexpr std::array<char, 3> axes{'H', 'K', 'L'};
  // Each pair of index_range holds the minimum first and the maximum second, while the line prints
  // the maximum first.
  for (std::size_t axis = 0; axis < 3; ++axis)
    fio::write_formatted(unit, "(T28,A,I4,5X,A,I4,5X)", std::string(1, axes[axis]) + " max = ", index_range[axis][1],
                         std::string(1, axes[axis]) + " min = ", index_range[axis][0]);
  fio::write_record(unit, " ");
  fio::write_formatted(unit, "(7X,A,F10.3,T38,A,F10.3)", "F000 = ", job.f000, "Scale = ", job.scale);
  fio::write_record(unit, " ");
  fio::write_formatted(unit, "(7X,A,F12.3,T38,A,F12.3)", "Density Max: ", map.rho_max, "Density Min: ", map.rho_min);
  fio::write_formatted(unit, "(7X,A,F12.3,T38,A,F12.3)", "Average Den: ", map.rho_mean, "  Sigma Den: ",
                       map.rho_sigma);
}

// Writes the whole listing in a fixed order, from the job, the map and the peaks already found.
// Optional sections test their condition before the heading, so an empty one leaves no bare frame.
void Write_Fourier_Listing(int unit) {
  const Fourier_Job_Type& job = Fourier_Job;
  Set_Short_Title();
  write_files_section(unit);
  section_heading(unit, "Cell parameters Information");
  tlvr::crystal_metrics::write_crystal_cell(job.cell, unit);
  section_heading(unit, "Space Group Information");
  tlvr::crystallographic_symmetry::write_spacegroup(job.group, unit, false);
  section_heading(unit, "FFT Information");
  Write_Fourier_Statistics(unit);
  if (job.atoms.natoms > 0) {
    section_heading(unit, "Atoms Information");
    tlvr::atom_lists::Print_Atom_List(job.atoms, 0, unit);
  }
  // Uses the same Write_Peak_List as the peaks file, so both show the same table.
  if (n_peaks_found > 0) {
    section_heading(unit, "Scan Peaks Information");
    Write_Peak_List(unit);
  }
  // list_kind selects two lists: 1 gives the atoms in the unit cell, 2 the distances and angles, 3
  // both.
  if ((job.list_kind == 1 || job.list_kind == 3) && job.atoms.natoms > 0) {
    section_heading(unit, "Atoms List in the Unit Cell");
    tlvr::atom_lists::Structure_Atom_List_Type cell_atoms;
    // The cell is filled into a separate list, so the atoms of the job stay as they are for the
    // distance section below.
    tlvr::atom_lists::Fill_Cell_From_List(job.group, job.atoms, cell_atoms, true);
    tlvr::atom_lists::Print_Atom_List(cell_atoms, 0, unit);
  }
  if (job.list_reflections) {
    section_heading(unit, "Structure factors list in the reflections file");
    write_reflection_list(unit);
  }
  // Unlike the cell list, this does not ask for atoms, since the merged list can also hold peaks.
  if (job.list_kind == 2 || job.list_kind == 3) write_distance_section(unit);
}

}  // namespace fourier
