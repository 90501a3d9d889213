// The peaks of a Fourier map: the strongest maxima (and the deepest minima)
// of the map in the asymmetric unit, their site occupancies, and the peaks
// file.
#include <algorithm>  // max

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_density_maps.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace dm = tlvr::density_maps;
namespace cs = tlvr::crystallographic_symmetry;

void Write_Peaks_File() {
  Fourier_Error = false;
  Fourier_Job_Type& job = Fourier_Job;
  peaks.clear();
  n_peaks_found = 0;
  if (job.n_peaks == 0) return fourier_error("Number of peaks to found is zero");

  int found = std::max(job.n_peaks, 0);
  tlvr::math_general::Matrix<float> candidates;
  dm::Search_Peaks_Map(Fourier_Map.rho, job.group, job.cell, found, candidates, true);
  job.n_peaks = found;
  n_peaks_found = found;
  peaks.resize(static_cast<std::size_t>(found));
  for (int i = 1; i <= found; ++i) {
    std::array<float, 5>& peak = peaks[static_cast<std::size_t>(i - 1)];
    for (int row = 1; row <= 3; ++row) peak[static_cast<std::size_t>(row - 1)] = candidates(row, i);
    peak[4] = candidates(4, i);
    peak[3] = cs::get_occ_site({peak[0], peak[1], peak[2]}, job.group);
  }

  int unit = 0;
  tlvr::string_utilities::get_logunit(unit);
  if (unit < 1 || replaces_a_file_of_the_run(job.peaks_file) || fio::open_unit(unit, job.peaks_file, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::init_err_fortran_io();
    return fourier_console_error("Opening the Peaks Information File: " + job.peaks_file);
  }
  Write_Peak_List(unit);
  fio::close_unit(unit);
}

void Write_Peak_List(int unit) {
  fio::write_formatted(unit, "(7X,A,I5)", "Number of Peaks = ", n_peaks_found);
  fio::write_record(unit, " ");
  fio::write_formatted(unit, "(T8,A,T16,A,T26,A,T36,A,T45,A,T54,A)", "Peak", "x/a", "y/b", "z/c", "Occ", "Density");
  fio::write_record(unit, " ");
  for (int i = 1; i <= n_peaks_found; ++i) {
    const std::array<float, 5>& peak = peaks[static_cast<std::size_t>(i - 1)];
    fio::write_formatted(unit, "(A11,5F10.4)", fio::fmt("(A,I0)", "Pk_", i), peak);
  }
}

tlvr::atom_lists::Structure_Atom_List_Type atoms_merged_with_peaks() {
  namespace al = tlvr::atom_lists;
  const Fourier_Job_Type& job = Fourier_Job;
  // The merge takes each peak's fourth value as the occupancy of its "Pk_"
  // atom: the occupancy factor of the site, not the density.
  std::vector<al::Map_Peak> sites;
  sites.reserve(static_cast<std::size_t>(n_peaks_found));
  for (int i = 1; i <= n_peaks_found; ++i) {
    const std::array<float, 5>& peak = peaks[static_cast<std::size_t>(i - 1)];
    sites.push_back({peak[0], peak[1], peak[2], peak[3]});
  }
  al::Structure_Atom_List_Type merged;
  al::Merge_Peaks_Into_List(job.cell, job.atoms, n_peaks_found, sites, job.group, merged);
  return merged;
}

}  // namespace fourier
