// The atoms of pelvan's super-cell: the orbit of every atom of the asymmetric
// unit with its rotated displacement tensor, repeated over the cells of the
// super-cell.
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

// One atom of one cell, from the orbit of an atom of the asymmetric unit.
struct Cell_Entry {
  std::string label;  // Fe1_003
  Vec3f x{};
  Tensor6 u{};
  float occ = 0.0f;
  std::string chem_symbol, thermal_kind, scatterer_symbol;
};

// R U R^t of the integer rotation R.
Tensor6 rotated(const tlvr::math_3d::Mat3<int>& rotation, const Tensor6& u) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(rotation[i][j]);
  return six_of(matrix_product(matrix_product(r, symmetric_matrix(u)), r, true));
}

std::vector<Cell_Entry> one_cell() {
  const auto& job = Pdf_Job_Settings;
  const auto& group = job.space_group;
  std::vector<Cell_Entry> cell;
  for (int i = 1; i <= job.atoms.natoms; ++i) {
    const auto& atom = at1(job.atoms.atom, i);
    const std::string_view label = trimmed(atom.label);
    if (label.size() > longest_label)
      fatal_error("=> The label " + std::string(label) + " is longer than " + std::to_string(longest_label) +
                  " characters: the labels of the super-cell atoms would not name their parent");
    const float f = atom.occ / (static_cast<float>(atom.mult) / static_cast<float>(group.Multiplicity));
    int mult = 0;
    std::vector<Vec3f> orbit;
    std::vector<int> operators;
    cs::get_orbit(atom.x, group, mult, orbit, &operators, false, true);
    if (mult > longest_orbit)
      fatal_error("=> The orbit of atom " + std::string(label) + " has more than " + std::to_string(longest_orbit) +
                  " positions");
    for (int j = 1; j <= mult; ++j) {
      Cell_Entry entry;
      entry.label = std::string(label) + "_" + fio::fmt("(I3.3)", j);
      entry.x = at1(orbit, j);
      entry.u = rotated(at1(group.SymOp, at1(operators, j)).Rotation, atom.u);
      entry.chem_symbol = atom.chem_symbol;
      entry.thermal_kind = atom.thermal_kind;
      entry.scatterer_symbol = atom.scatterer_symbol;
      entry.occ = f;
      cell.push_back(std::move(entry));
    }
  }
  return cell;
}

}  // namespace

void check_cell_repeats(const std::array<int, 3>& repeats) {
  for (const int n : repeats)
    if (n < 1 || n > most_repetitions)
      fatal_error("=> The repetitions of the cell must lie between 1 and " + std::to_string(most_repetitions) +
                  ": " + std::to_string(repeats[0]) + " " +
                  std::to_string(repeats[1]) + " " + std::to_string(repeats[2]));
}

void Build_Super_Cell_Atoms() {
  auto& job = Pdf_Job_Settings;
  check_cell_repeats(job.cell_repeats);
  const std::vector<Cell_Entry> cell = one_cell();
  const auto [na, nb, nc] = job.cell_repeats;
  const std::size_t total = static_cast<std::size_t>(na) * static_cast<std::size_t>(nb) *
                            static_cast<std::size_t>(nc) * cell.size();
  if (total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    fatal_error("=> The super-cell would hold more atoms than can be counted");
  tlvr::atom_lists::Allocate_Atom_List(static_cast<int>(total), job.cell_atoms);
  const Vec3f inverse{1.0f / static_cast<float>(na), 1.0f / static_cast<float>(nb), 1.0f / static_cast<float>(nc)};
  int k = 0;
  for (int ia = 0; ia < na; ++ia)
    for (int ib = 0; ib < nb; ++ib)
      for (int ic = 0; ic < nc; ++ic)
        for (const Cell_Entry& entry : cell) {
          auto& atom = at1(job.cell_atoms.atom, ++k);
          atom.label = tlvr::text::cut_to(entry.label + "_" + fio::fmt("(3I2.2)", ia, ib, ic),
                                          tlvr::atom_lists::atom_label_width);
          atom.chem_symbol = entry.chem_symbol;
          atom.scatterer_symbol = entry.scatterer_symbol;
          atom.x = {(entry.x[0] + static_cast<float>(ia)) * inverse[0],
                    (entry.x[1] + static_cast<float>(ib)) * inverse[1],
                    (entry.x[2] + static_cast<float>(ic)) * inverse[2]};
          atom.u = entry.u;
          atom.thermal_kind = entry.thermal_kind;
          atom.occ = entry.occ;
          atom.mult = 1;
        }
  job.cell_atoms.natoms = k;
}

}  // namespace pelvan
