// The peaks of a Fourier map: the strongest maxima (and the deepest minima)
// of the map in the asymmetric unit, their site occupancies, and the peaks
// file.
#include <algorithm>  // clamp, min

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_density_maps.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace dm = tlvr::density_maps;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::trimmed;

void Write_Peaks_File() {
  Fourier_Error = false;
  Fourier_Job_Type& job = Fourier_Job;
  peaks.clear();
  n_peaks_found = 0;
  if (job.n_peaks == 0) return fourier_error("Number of peaks to found is zero");

  // A Patterson map has the symmetry of the Patterson group, not that of
  // the space group: its peaks are searched, and their sites told, in it.
  cs::Group_Symmetry_Type patterson;
  const bool is_patterson = job.synthesis == patterson_fobs || job.synthesis == patterson_fcalc;
  if (is_patterson && !patterson_group(job.group, patterson)) return;
  const cs::Group_Symmetry_Type& map_group = is_patterson ? patterson : job.group;

  int found = std::clamp(job.n_peaks, 0, max_scan_peaks);
  tlvr::math_general::Matrix<float> candidates;
  dm::Search_Peaks_Map(Fourier_Map.rho, map_group, job.cell, found, candidates, true);
  job.n_peaks = found;
  n_peaks_found = found;
  peaks.resize(static_cast<std::size_t>(found));
  for (int i = 1; i <= found; ++i) {
    std::array<float, 5>& peak = peaks[static_cast<std::size_t>(i - 1)];
    for (int row = 1; row <= 3; ++row) peak[static_cast<std::size_t>(row - 1)] = candidates(row, i);
    peak[4] = candidates(4, i);
    peak[3] = cs::get_occ_site({peak[0], peak[1], peak[2]}, map_group);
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
    // The density in its field of ten while a blank is left before it;
    // a larger one is written whole after a blank, so that it never runs
    // into the occupancy before it.
    std::string density_text = fio::fmt("(F10.4)", peak[4]);
    if (density_text.front() != ' ') density_text = fio::fmt("(1X,F0.4)", peak[4]);
    fio::write_formatted(unit, "(A11,4F10.4,A)", fio::fmt("(A,I0)", "Pk_", i), peak[0], peak[1], peak[2], peak[3],
                         density_text);
  }
}

bool patterson_group(const cs::Group_Symmetry_Type& group, cs::Group_Symmetry_Type& patterson) {
  // Generators: the rotations of the reduced operators without their
  // translations, the inversion at the origin and the centring vectors.
  std::vector<std::string> generators;
  const int n_reduced = std::min<int>(group.Num_Reduced, static_cast<int>(group.SymOp.size()));
  constexpr tlvr::math_3d::Mat3<int> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int k = 1; k < n_reduced; ++k)
    generators.push_back(cs::get_symsymbi(group.SymOp[static_cast<std::size_t>(k)].Rotation, {0.0f, 0.0f, 0.0f}));
  generators.emplace_back("-x,-y,-z");
  for (int l = 1; l < std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size())); ++l)
    generators.push_back(cs::get_symsymbi(identity, group.Latt_trans[static_cast<std::size_t>(l)]));
  cs::set_spacegroup("", patterson, generators, static_cast<int>(generators.size()), "GEN");
  if (cs::symm_error && patterson.Multiplicity == 0) {
    fourier_error("The Patterson group of " + std::string(trimmed(group.HM_Symbol)) +
                  " cannot be built: " + std::string(trimmed(cs::symm_error_text)));
    cs::init_err_symm();
    return false;
  }
  cs::init_err_symm();
  return true;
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
