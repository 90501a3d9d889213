// The bond-length distribution: the contacts of the neighbour table grouped
// by ordered pair of chemical species and by length.
#include <algorithm>
#include <string>
#include <vector>

#include "kelvra.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace kelvra {

namespace fio = tlvr::fortran_io;
namespace geo = tlvr::geometry;
using tlvr::at1;
using tlvr::text::pad_to;

namespace {

constexpr int max_distribution_species = 20;
// The limit holds for one ordered pair at a time, since the list of lengths is emptied before the
// next pair.
constexpr int max_pair_distances = 8000;
// Lengths within this of a group's first length belong to the group.
constexpr float same_length = 0.001f;

}  // namespace

// Numbers the species, marks the pairs in contact, then collects, sorts and groups the lengths of
// one ordered pair after another. It reads the shared neighbour table, which must already be
// filled for these atoms. Either overflow ends the report there, leaving what was already written.
void Bonds_Distribution(const tlvr::atom_lists::Structure_Atom_List_Type& atoms, float dmax, int unit) {
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  if (natoms < 1) return;
  fio::write_record(unit, "");
  fio::write_record(unit, "  ---------------------------------------------");
  fio::write_formatted(unit, "(a,f6.3,a)", "  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}");
  fio::write_record(unit, "  ---------------------------------------------");

  // Species: upper-case chemical symbols in order of first appearance.
  std::vector<std::string> species;
  std::vector<int> species_of(static_cast<std::size_t>(natoms), 0);
  for (int i = 1; i <= natoms; ++i) {
    // Padding and upper case make symbols comparable, so "O" and "O " or "Li" and "LI" are one
    // species.
    const std::string symbol = tlvr::string_utilities::u_case(pad_to(at1(atoms.atom, i).chem_symbol, 2));
    std::size_t k = 0;
    while (k < species.size() && species[k] != symbol) ++k;
    if (k == species.size()) {
      // The test comes before the insertion, so 20 species fit and the 21st stops the report.
      if (static_cast<int>(species.size()) == max_distribution_species) {
        fio::write_record(unit, "");
        fio::write_record(unit, "Overflow the number of different species the program can use");
        return;
      }
      species.push_back(symbol);
    }
    at1(species_of, i) = static_cast<int>(k) + 1;
  }

  // Pairs with at least one contact, seen from either end.
  const int nspecies = static_cast<int>(species.size());
  const geo::Neighbour_Table_Type& table = geo::Neighbour_Table;
  const int covered = std::min({natoms, table.atom_count, static_cast<int>(table.neighbour_count.size())});
  auto species_of_neighbour = [&](int slot, int i) {
    const int j = geo::neighbour_atom(slot, i);
    // Species count from 1, so 0 marks a neighbour outside the atom list, and both passes over the
    // table skip it.
    return j >= 1 && j <= natoms ? at1(species_of, j) : 0;
  };
  tlvr::math_general::Matrix<int> pairs(nspecies, nspecies, 0);
  for (int i = 1; i <= covered; ++i) {
    for (int slot = 1; slot <= at1(table.neighbour_count, i); ++slot) {
      const int l = at1(species_of, i), m = species_of_neighbour(slot, i);
      if (m == 0) continue;
      // Later code tests these counts against zero and nothing more, so it does no harm that a
      // contact between like species adds 2 to one entry.
      ++pairs(l, m);
      ++pairs(m, l);
    }
  }

  std::vector<float> lengths;
  std::vector<int> order;
  for (int l = 1; l <= nspecies; ++l) {
    for (int m = 1; m <= nspecies; ++m) {
      if (pairs(l, m) == 0) continue;
      lengths.clear();
      for (int i = 1; i <= covered; ++i) {
        if (at1(species_of, i) != l) continue;
        for (int slot = 1; slot <= at1(table.neighbour_count, i); ++slot) {
          if (species_of_neighbour(slot, i) != m) continue;
          if (static_cast<int>(lengths.size()) == max_pair_distances) {
            fio::write_formatted(unit, "(a,i6)", "Overflow the number of distances the program can handle: ",
                                 max_pair_distances);
            fio::write_record(unit, "");
            return;
          }
          lengths.push_back(geo::neighbour_distance(slot, i));
        }
      }
      const int n = static_cast<int>(lengths.size());
      // The lengths are read through order, which holds positions from 1; the grouping below
      // relies on them running from short to long.
      tlvr::math_general::sort_r(lengths, n, order);
      fio::write_record(unit, "");
      fio::write_formatted(unit, "(a,i4)",
                           pad_to(" Bond type: " + at1(species, l) + " - " + at1(species, m) + "      Num: ", 30), n);
      fio::write_record(unit, "  Num. Bonds         Distance");
      int k = 1;
      while (k <= n) {
        const float first = at1(lengths, at1(order, k));
        int count = 0;
        // The comparison is with the first length of the group, not the previous one, so a group
        // cannot drift: 2.0000, 2.0008 and 2.0015 give two bonds at 2.0000 and one at 2.0015. The
        // first length differs from itself by 0, so k moves on in every round.
        while (k <= n && at1(lengths, at1(order, k)) - first <= same_length) {
          ++count;
          ++k;
        }
        fio::write_formatted(unit, "(3x,i3,12x,f12.4)", count, first);
      }
    }
  }
}

}  // namespace kelvra
