// The pair kinds of pelvan: the scattering factor of each atom for the job's
// radiation, and for every pair of atoms of the asymmetric unit its label,
// factors, amplitude and displacement tensor; the formula text of the atoms.
#include <algorithm>  // find
#include <vector>

#include "pelvan.h"
#include "pelvan_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
namespace sc = tlvr::scattering_chemistry;
using tlvr::at1;
using tlvr::text::trimmed;

// Turns the atoms, cell and radiation of Pdf_Job_Settings into the shared Pair_Kind_Table.
// Set_Radiation_Factors drives the work: it checks the counts, clears the table, numbers the
// pairs, fills their columns, has Set_Pair_Tensors add the tensors and last normalises the
// amplitudes. The atoms, cell, pair count and mean scattering length of the job must therefore be
// set before it runs. The formula functions stand apart: they read atoms and leave the table
// alone.
float Radiation_Factor(int radiation, std::string_view label) {
  std::string symbol(2, ' ');
  int z = 0;
  sc::element_symbol_of(label, symbol, &z);
  if (radiation == 0) return static_cast<float>(z);
  if (radiation == 1) {
    float length = 0.0f;
    sc::neutron_fermi_length(symbol, length);
    return length;
  }
  // fatal_error throws, so a radiation other than 0 or 1 yields no factor.
  fatal_error("Don't understand the radiation type");
}

// Unordered pairs, an atom with itself included: 3 atoms give 3 * 4 / 2 = 6. The product is formed
// in 64 bits because 65536 atoms already exceed a 32-bit int. A negative count gives 0.
std::int64_t pair_kinds_of(int natoms) {
  const auto n = static_cast<std::int64_t>(std::max(natoms, 0));
  return n * (n + 1) / 2;
}

void check_pair_kinds(int natoms, std::string_view input) {
  const std::int64_t kinds = pair_kinds_of(natoms);
  if (kinds <= most_pair_kinds) return;
  fatal_error("=> The asymmetric unit" + (input.empty() ? std::string() : " of " + std::string(input)) + " holds " +
              std::to_string(natoms) + " atoms, whose " + std::to_string(kinds) + " pair kinds are more than the " +
              std::to_string(most_pair_kinds) + " a job holds (at most 1413 atoms)");
}

void Set_Radiation_Factors() {
  const auto& job = Pdf_Job_Settings;
  auto& table = Pair_Kind_Table;
  const int m = std::max(job.atoms.natoms, 0);
  // Bounded before the table is held: its M x M kind numbers and its kinds.
  check_pair_kinds(m, {});
  // The columns are sized by pair_count while the loop below numbers the pairs from m, so a
  // mismatch would index past their ends or leave empty kinds.
  if (job.pair_count != pair_kinds_of(m))
    fatal_error("=> The pair count of the job, " + std::to_string(job.pair_count) + ", is not that of its " +
                std::to_string(m) + " atoms");
  const auto n = static_cast<std::size_t>(job.pair_count);
  table = Pair_Kind_Table_Type{};
  table.n_atoms = m;
  // Zero marks a pair that has no kind yet; kinds count from 1.
  table.kind_index.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(m), 0);
  table.labels.assign(n, "");
  table.factors.assign(n, {0.0f, 0.0f});
  table.amp.assign(n, 0.0f);
  table.tensor.assign(n, Tensor6{});
  auto kind_at = [&](int i, int j) -> int& {
    return table.kind_index[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m) +
                            static_cast<std::size_t>(j - 1)];
  };

  int k = 0;
  for (int i = 1; i <= m; ++i) {
    const auto& a = at1(job.atoms.atom, i);
    const float fi = Radiation_Factor(job.radiation, a.chem_symbol);
    for (int j = 1; j <= m; ++j) {
      // Already numbered from the other side. With 3 atoms, row 1 takes kinds 1 to 3, row 2 takes
      // 4 and 5, and row 3 takes 6.
      if (kind_at(i, j) >= 1) continue;
      const auto& b = at1(job.atoms.atom, j);
      ++k;
      kind_at(i, j) = k;
      if (j != i) kind_at(j, i) = k;
      const float fj = Radiation_Factor(job.radiation, b.chem_symbol);
      at1(table.labels, k) = tlvr::text::cut_to(std::string(trimmed(a.label)) + "-" + std::string(trimmed(b.label)),
                                                tlvr::atom_lists::atom_label_width);
      at1(table.factors, k) = {fi, fj};
      at1(table.amp, k) = fi * fj;
    }
  }
  // Needs the kind numbers filled in above.
  Set_Pair_Tensors();
  // Every amplitude is divided by <b>^2: a mean length of 0 leaves none finite.
  if (m > 0 && job.mean_scattering_length == 0.0f)
    fatal_error("=> The mean scattering length of the formula " + job.formula +
                " is zero: the pair amplitudes cannot be normalised");
  for (float& amp : table.amp) {
    amp /= job.mean_scattering_length;
    amp /= job.mean_scattering_length;
  }
}

// Writes one tensor per unordered pair, enough for both orders since pair_tensor adds the two
// displacements. The smaller atom count keeps the loop inside both the atom list and the table.
void Set_Pair_Tensors() {
  const auto& job = Pdf_Job_Settings;
  auto& table = Pair_Kind_Table;
  const int m = std::min(job.atoms.natoms, table.n_atoms);
  for (int i = 1; i <= m; ++i)
    for (int j = i; j <= m; ++j) {
      const int k = table.kind_of(i, j);
      if (k >= 1 && static_cast<std::size_t>(k) <= table.tensor.size())
        at1(table.tensor, k) = pair_tensor(at1(job.atoms.atom, i).u, at1(job.atoms.atom, j).u, job.cell);
    }
}

// Sums occupancy times n per symbol, in order of first appearance. With n = 4, two Na atoms of
// occupancy 0.5 and 0.25 give 2 + 1, written Na3.000. Symbols must match exactly to be summed.
std::string formula_of_atoms(const Structure_Atom_List_Type& atoms, int n) {
  std::vector<std::string> species;
  std::vector<float> amounts;
  for (int j = 1; j <= atoms.natoms; ++j) {
    const auto& atom = at1(atoms.atom, j);
    const float amount = atom.occ * static_cast<float>(n);
    const auto found = std::find(species.begin(), species.end(), atom.chem_symbol);
    if (found == species.end()) {
      species.push_back(atom.chem_symbol);
      amounts.push_back(amount);
    } else {
      amounts[static_cast<std::size_t>(found - species.begin())] += amount;
    }
  }
  std::string text;
  for (std::size_t s = 0; s < species.size(); ++s) {
    const std::string amount = fio::fmt("(F10.3)", amounts[s]);
    text += std::string(trimmed(species[s])) + std::string(tlvr::text::stripped(amount));
  }
  return text;
}

// Scales the summed tensor by the reciprocal lengths, then multiplies by GD on both sides. On an
// orthogonal cell with edge 5, a sum of 0.01 becomes 0.01 * 0.2 * 0.2 = 0.0004, then 25 * 0.0004 *
// 25 = 0.25.
Tensor6 pair_tensor(const Tensor6& ui, const Tensor6& uj, const Cell_Type& cell) {
  Tensor6 s{};
  for (std::size_t k = 0; k < 6; ++k) s[k] = ui[k] + uj[k];
  const Mat3f u = symmetric_matrix(s);
  Mat3f p{};
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n) p[m][n] = u[m][n] * cell.Rec_Lengths[m] * cell.Rec_Lengths[n];
  return six_of(matrix_product(matrix_product(cell.GD, p), cell.GD));
}

void Formula_From_Atom_List(int n, std::string& text) { text = formula_of_atoms(Pdf_Job_Settings.atoms, n); }

}  // namespace pelvan
