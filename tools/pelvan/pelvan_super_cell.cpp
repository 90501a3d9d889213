// The atoms of pelvan's super-cell: the orbit of every atom of the asymmetric
// unit with its rotated displacement tensor, repeated over the cells of the
// super-cell.
#include <algorithm>  // min, max
#include <limits>
#include <vector>

#include "pelvan.h"
#include "pelvan_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

// R U R^t of the integer rotation R.
Tensor6 rotated(const tlvr::math_3d::Mat3<int>& rotation, const Tensor6& u) {
  // The integer matrix is copied to float because the product works on float matrices; the last
  // argument, true, makes the second product use the transpose of r. For a twofold rotation with
  // diagonal (-1, -1, 1), the 12 element keeps its sign while the 13 and 23 elements change
  // theirs.
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(rotation[i][j]);
  return six_of(matrix_product(matrix_product(r, symmetric_matrix(u)), r, true));
}

// The atoms of one cell: the orbit of every atom of the asymmetric unit, each
// position with the tensor rotated by its operator and the occupancy factor
// of its parent.
Cell_Atom_Entries one_cell() {
  const auto& job = Pdf_Job_Settings;
  const auto& group = job.space_group;
  // The lists of this record grow in step: entry m of each one describes the same atom, and
  // Replicate_Cell_Atoms reads them by that common index. A new field needs its own push_back in
  // the inner loop below.
  Cell_Atom_Entries cell;
  for (int i = 1; i <= job.atoms.natoms; ++i) {
    const auto& atom = at1(job.atoms.atom, i);
    const std::string_view label = trimmed(atom.label);
    if (label.size() > longest_label)
      fatal_error("=> The label " + std::string(label) + " is longer than " + std::to_string(longest_label) +
                  " characters: the labels of the super-cell atoms would not name their parent");
    const float f = chemical_occupancy(atom, group.Multiplicity);
    int mult = 0;
    std::vector<Vec3f> orbit;
    std::vector<int> operators;
    // The orbit of the site the structure reader gave the atom: one it kept
    // off every special position, however near one, keeps its full orbit.
    cs::get_orbit(atom.x, group, {0.0, 0.0, 0.0}, mult, orbit, &operators, false, true);
    if (mult > longest_orbit)
      fatal_error("=> The orbit of atom " + std::string(label) + " has more than " + std::to_string(longest_orbit) +
                  " positions");
    for (int j = 1; j <= mult; ++j) {
      // The number of the position is written with three digits, so the third position of Fe1
      // becomes Fe1_003.
      cell.labels.push_back(std::string(label) + "_" + fio::fmt("(I3.3)", j));
      cell.coordinates.push_back(at1(orbit, j));
      // operators holds, for position j, the number of the symmetry operator that produced it, so
      // the tensor turns with the same operator as its position.
      cell.u.push_back(rotated(at1(group.SymOp, at1(operators, j)).Rotation, atom.u));
      cell.chem_symbols.push_back(atom.chem_symbol);
      cell.thermal_kinds.push_back(atom.thermal_kind);
      cell.scatterer_symbols.push_back(atom.scatterer_symbol);
      cell.occupancies.push_back(f);
    }
  }
  return cell;
}

}  // namespace

// Takes the site's share of the general multiplicity out of the occupancy: occ 0.5 on a site of
// multiplicity 4 in a group of 8 gives 0.5 / (4 / 8) = 1. Both multiplicities are made float
// first, as the integer quotient 4 / 8 would be 0. atom.mult must not be zero.
float chemical_occupancy(const tlvr::atom_lists::Structure_Atom_Type& atom, int general_multiplicity) {
  return atom.occ / (static_cast<float>(atom.mult) / static_cast<float>(general_multiplicity));
}

float super_cell_content() {
  const auto& list = Pdf_Job_Settings.cell_atoms;
  double sum = 0.0;
  for (int j = 1; j <= list.natoms; ++j) sum += static_cast<double>(at1(list.atom, j).occ);
  return static_cast<float>(sum);
}

// Replicate_Cell_Atoms divides by these numbers, so a zero must be stopped here.
void check_cell_repeats(const std::array<int, 3>& repeats) {
  for (const int n : repeats)
    if (n < 1 || n > most_repetitions)
      fatal_error("=> The repetitions of the cell must lie between 1 and " + std::to_string(most_repetitions) +
                  ": " + std::to_string(repeats[0]) + " " +
                  std::to_string(repeats[1]) + " " + std::to_string(repeats[2]));
}

// The repeats are checked before any orbit is generated. The full entry count is handed on, so no
// atom of the cell is left out.
void Build_Super_Cell_Atoms() {
  check_cell_repeats(Pdf_Job_Settings.cell_repeats);
  const Cell_Atom_Entries cell = one_cell();
  Replicate_Cell_Atoms(cell, static_cast<int>(cell.labels.size()), Pdf_Job_Settings.cell_atoms);
}

void Replicate_Cell_Atoms(const Cell_Atom_Entries& entries, int n, Structure_Atom_List_Type& list) {
  const auto [na, nb, nc] = Pdf_Job_Settings.cell_repeats;
  check_cell_repeats(Pdf_Job_Settings.cell_repeats);
  // The shortest list sets the number of atoms taken, so no index runs past an end. A negative n
  // becomes 0 before the cast, which would otherwise turn it into a huge count.
  const std::size_t per_cell =
      std::min({static_cast<std::size_t>(std::max(n, 0)), entries.labels.size(), entries.chem_symbols.size(),
                entries.scatterer_symbols.size(), entries.thermal_kinds.size(), entries.occupancies.size(),
                entries.coordinates.size(), entries.u.size()});
  // Each factor is widened before multiplying, so the product is not formed in int; the limit
  // below then protects the cast to int.
  const std::size_t total = static_cast<std::size_t>(na) * static_cast<std::size_t>(nb) *
                            static_cast<std::size_t>(nc) * per_cell;
  if (total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    fatal_error("=> The super-cell would hold more atoms than can be counted");
  tlvr::atom_lists::Allocate_Atom_List(static_cast<int>(total), list);
  const Vec3f inverse{1.0f / static_cast<float>(na), 1.0f / static_cast<float>(nb), 1.0f / static_cast<float>(nc)};
  int k = 0;
  // ic runs fastest and the atoms of one cell stay together: entry m of cell (ia, ib, ic) gets the
  // number ((ia * nb + ib) * nc + ic) * per_cell + m + 1.
  for (int ia = 0; ia < na; ++ia)
    for (int ib = 0; ib < nb; ++ib)
      for (int ic = 0; ic < nc; ++ic)
        for (std::size_t m = 0; m < per_cell; ++m) {
          auto& atom = at1(list.atom, ++k);
          const Vec3f& x = entries.coordinates[m];
          // Two digits for each cell index: Fe1_003 in cell (0, 1, 0) becomes Fe1_003_000100.
          atom.label = tlvr::text::cut_to(std::string(trimmed(entries.labels[m])) + "_" +
                                              fio::fmt("(3I2.2)", ia, ib, ic),
                                          tlvr::atom_lists::atom_label_width);
          atom.chem_symbol = entries.chem_symbols[m];
          atom.scatterer_symbol = entries.scatterer_symbols[m];
          // From fractions of the cell to fractions of the super-cell: with na = 2, x = 0.5 gives
          // 0.25 for ia = 0 and 0.75 for ia = 1.
          atom.x = {(x[0] + static_cast<float>(ia)) * inverse[0], (x[1] + static_cast<float>(ib)) * inverse[1],
                    (x[2] + static_cast<float>(ic)) * inverse[2]};
          atom.u = entries.u[m];
          atom.thermal_kind = entries.thermal_kinds[m];
          atom.occ = entries.occupancies[m];
          // Every position is listed by itself, so the atom counts once and its occupancy carries
          // no site multiplicity.
          atom.mult = 1;
        }
  list.natoms = k;
}

}  // namespace pelvan
