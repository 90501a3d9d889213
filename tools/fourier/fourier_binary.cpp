// The binary map file: the whole job and its map as one little-endian byte
// stream without record marks, as the map viewer loads it.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_atom_lists.h"
#include "tlvr_density_maps.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace fourier {

namespace dm = tlvr::density_maps;
using tlvr::text::trimmed;

void Write_Map_Binary() {
  Fourier_Error = false;
  const Fourier_Job_Type& job = Fourier_Job;
  const Fourier_Map_Type& map = Fourier_Map;
  const std::string opening_text = "Opening the Binary File: " + std::string(trimmed(job.binary_file));
  if (replaces_a_file_of_the_run(job.binary_file)) return fourier_error(opening_text);
  std::ofstream out(job.binary_file, std::ios::binary | std::ios::trunc);
  if (!out) return fourier_error(opening_text);

  // The frame around the map, field for field in the file's layout; the
  // values are written from the job's own map (no copy of it is made).
  dm::Bin_Map_File file;
  file.Title = job.title;
  file.Version = release_text;
  file.Cell = job.cell;
  file.Group = job.group;
  file.Atoms = job.atoms;
  file.File_Texts = {job.input_file, job.binary_file, job.reflection_file, job.atoms_file};
  file.File_Integers = job.columns;
  file.File_Integer = job.list_kind;
  file.File_Reals = {job.dist_min, job.dist_max, job.angle_max};
  file.Variable_Reals = {job.f000, job.scale};
  file.Variable_Integer = job.synthesis;
  file.Variable_Range = {job.s_min, job.s_max, job.sigma_cut};
  file.Peaks = n_peaks_found;
  file.Points = map.grid;
  file.Minimum = map.rho_min;
  file.Maximum = map.rho_max;
  for (std::size_t d = 0; d < 3; ++d) {
    file.Ranges[2 * d] = map.map_limits[d][0];
    file.Ranges[2 * d + 1] = map.map_limits[d][1];
  }
  file.Steps = map.map_step;
  file.Tail = {map.rho_mean, map.rho_sigma};
  dm::write_bin_map_file(file, map.rho, out);
  // The peaks follow the map, merged with the atoms, only when some were
  // found: a reader takes the list when the number of peaks is above 0.
  if (n_peaks_found > 0) tlvr::atom_lists::Save_Atom_List_Binary(atoms_merged_with_peaks(), out);
  out.close();
  if (!out) {
    // A file cut short would be taken for a map: it does not stay.
    std::error_code ignored;
    std::filesystem::remove(job.binary_file, ignored);
    tlvr::fortran_io::note_failed_write(job.binary_file);
    fourier_error("Writing the Binary File: " + std::string(trimmed(job.binary_file)));
  }
}

}  // namespace fourier
