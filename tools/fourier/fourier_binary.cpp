// The binary map file: the whole job and its map as one little-endian byte
// stream without record marks, as the map viewer loads it.
#include <fstream>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_atom_lists.h"
#include "tlvr_binary_records.h"
#include "tlvr_fixed_text.h"

namespace fourier {

namespace br = tlvr::binary_records;
using tlvr::text::trimmed;

namespace {

constexpr std::size_t file_name_width = 150;
constexpr std::size_t release_width = 5;

}  // namespace

void Write_Map_Binary() {
  Fourier_Error = false;
  const Fourier_Job_Type& job = Fourier_Job;
  const Fourier_Map_Type& map = Fourier_Map;
  const std::string opening_text = "Opening the Binary File: " + std::string(trimmed(job.binary_file));
  if (replaces_a_file_of_the_run(job.binary_file)) return fourier_error(opening_text);
  std::ofstream out(job.binary_file, std::ios::binary | std::ios::trunc);
  if (!out) return fourier_error(opening_text);

  br::Record_Writer w(out);
  w.fields(br::fixed_text(job.title, title_width), br::fixed_text(release_text, release_width));
  tlvr::crystal_metrics::write_bin_crystal_cell(job.cell, out);
  tlvr::crystallographic_symmetry::write_bin_spacegroup(job.group, out);
  tlvr::atom_lists::Save_Atom_List_Binary(job.atoms, out);
  w.fields(br::fixed_text(job.input_file, file_name_width), br::fixed_text(job.binary_file, file_name_width),
           br::fixed_text(job.reflection_file, file_name_width), br::fixed_text(job.atoms_file, file_name_width),
           job.columns, job.list_kind, job.dist_min, job.dist_max, job.angle_max);
  w.fields(job.f000, job.scale, job.synthesis, job.s_min, job.s_max, job.sigma_cut, n_peaks_found);
  w.fields(map.grid, map.rho_min, map.rho_max, map.map_limits[0], map.map_limits[1], map.map_limits[2],
           map.map_step);
  w.fields(map.rho_mean, map.rho_sigma);
  for (const float value : map.rho.values()) w.fields(value);
  // The peaks follow the map, merged with the atoms, only when some were
  // found: a reader takes the list when the number of peaks is above 0.
  if (n_peaks_found > 0) tlvr::atom_lists::Save_Atom_List_Binary(atoms_merged_with_peaks(), out);
  out.close();
  if (!out) fourier_error("Writing the Binary File: " + std::string(trimmed(job.binary_file)));
}

}  // namespace fourier
