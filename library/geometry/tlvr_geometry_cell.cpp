// Distances between the atoms of a whole cell with the matrix of contacts,
// and the operator-by-operator distance listing of an atom list.
#include <algorithm>  // min, clamp
#include <cmath>      // pow, round, isnan
#include <string>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"
#include "tlvr_one_based.h"

namespace tlvr::geometry {

using namespace neighbour_search;


// One Cell_Search is prepared over the atoms of the record and then asked for the hits of each
// atom in turn. A hit feeds the contact matrix, the slots of its atom and, when new, the list of
// distinct distances. Slots and counts are written atom by atom but the distinct list only at the
// end, so after an error the record can hold new slots beside an earlier distinct list.
void P1_dist(float dmax, const crystal_metrics::Cell_Type& cell, const Group_Symmetry_Type& group,
             atom_lists::Cell_Contents_Type& record, int unit) {
  init_err_geometry();
  const bool printing = unit > 0;
  // A limit of no number (refused below) or beyond any count stays in range.
  const double by_volume = 0.74048 * std::pow(static_cast<double>(dmax) / 1.1, 3);
  // For dmax 3.3 the estimate is 0.74048 x 27 = 19.99, rounded to 20, so an atom may have 60
  // neighbours. NaN is caught first because lround has no defined result for it.
  const long maxcon = std::isnan(by_volume) ? 0 : 3 * std::lround(std::clamp(by_volume, -1.0e15, 1.0e15));
  // A count larger than either array is cut to the shorter one and a negative count to 0, which
  // keeps the span and every access by atom number below inside the arrays.
  const int natoms = std::max(0, std::min<int>(record.natoms, static_cast<int>(std::min(record.labels.size(),
                                                                                         record.xyz.size()))));
  const std::vector<Vec3f> lattice = lattice_of(group);
  std::vector<int> matrix(static_cast<std::size_t>(natoms) * static_cast<std::size_t>(natoms), 0);
  // Both numbers run from 1 and rows come first: with natoms 3, contacts(2, 3) is element 1 x 3 +
  // 2 = 5 of the flat array.
  const auto contacts = [&](int i, int k) -> int& {
    return matrix[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(natoms) + static_cast<std::size_t>(k - 1)];
  };
  // resize leaves existing entries alone, so a count from an earlier call stays until its atom is
  // finished in this one.
  record.neighbour_count.resize(static_cast<std::size_t>(natoms), 0);
  record.neighbour_index.resize(static_cast<std::size_t>(natoms));
  record.neighbour_distance.resize(static_cast<std::size_t>(natoms));
  record.neighbour_shift.resize(static_cast<std::size_t>(natoms));
  std::vector<float> distinct;
  std::vector<std::string> pairs;
  Cell_Search search;
  if (!search.prepare(cell, std::nullopt, lattice, std::span(record.xyz).first(static_cast<std::size_t>(natoms)), dmax,
                      [&](int k) { return record.labels[zero_based(k)]; }))
    return;
  std::vector<Neighbour_Hit> hits;
  for (int i = 1; i <= natoms; ++i) {
    const Vec3f xo = record.xyz[zero_based(i)];
    const std::string li = text::pad_to(record.labels[zero_based(i)], 6);
    if (printing)
      distance_header(unit, dmax, li, xo,
                      " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    auto& index = record.neighbour_index[zero_based(i)];
    auto& dist = record.neighbour_distance[zero_based(i)];
    auto& shift = record.neighbour_shift[zero_based(i)];
    index.clear();
    dist.clear();
    shift.clear();
    long nc = 0;
    bool too_many = false;
    search.find(xo, hits);
    for (const Neighbour_Hit& h : hits) {
      const int k = h.atom;
      const float d = h.d;
      if (printing)
        fio::write_formatted(unit, "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)", " ", i, k, "   (", li, ")-(",
                             text::pad_to(record.labels[zero_based(k)], 6), "):", d,
                             "  " + text::pad_to(shift_text(h.t), 40), h.x1);
      // Counts hits, not pairs of atoms: two images of atom k within dmax add 2 to the element.
      ++contacts(i, k);
      // The test comes after the listing and the matrix but before the slots: with maxcon 60 the
      // 61st hit is still printed, yet only 60 are stored.
      if (++nc > maxcon) {
        too_many = true;
        break;
      }
      index.push_back(k);
      dist.push_back(d);
      shift.push_back(h.t);
      const std::string& full_i = record.labels[zero_based(i)];
      const std::string& full_k = record.labels[zero_based(k)];
      bool known = false;
      // Value and label pair must both match: 1.5402 and 1.5409 between the same labels merge into
      // the one found first, while an equal length between other labels gets its own entry.
      // distinct and pairs grow together, so pairs[l] belongs to distinct[l].
      for (std::size_t l = 0; l < distinct.size() && !known; ++l)
        known = std::fabs(d - distinct[l]) <= 0.001f && atom_lists::Same_Label_Pair(full_i, full_k, pairs[l]);
      if (known) continue;
      distinct.push_back(d);
      pairs.push_back(atom_lists::Label_Pair_Text(full_i, full_k));
    }
    if (too_many) {
      raise_error(err_geometry, err_geometry_text, "Too many connected atoms! in sub. P1_dist");
      return;
    }
    record.neighbour_count[zero_based(i)] = static_cast<int>(nc);
  }
  record.distinct_count = static_cast<int>(distinct.size());
  record.distinct_distances = distinct;
  record.pair_labels = pairs;
  if (!printing) return;
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit, " -------------------");
  fio::write_record(unit, " Neighbouring matrix");
  fio::write_record(unit, " -------------------");
  fio::write_record(unit, "");
  // Five blanks cover the row number (3) and its gap (2) of the lines below, which keeps the
  // 3-wide columns aligned.
  std::string head = "     ";
  for (int k = 1; k <= natoms; ++k) head += fio::fmt("(I3)", k);
  fio::write_record(unit, head);
  fio::write_record(unit, "");
  for (int j = 1; j <= natoms; ++j) {
    std::string line = fio::fmt("(I3)", j) + "  ";
    for (int k = 1; k <= natoms; ++k) line += fio::fmt("(I3)", contacts(j, k));
    fio::write_record(unit, line);
  }
  fio::write_record(unit, "");
}

// The search is prepared once for all atoms, then each atom's hits are found and written before
// the next atom is searched. Neighbour_Table is not touched.
void Print_Distances_Operators(int unit, float dmax, const crystal_metrics::Cell_Type& cell,
                               const Group_Symmetry_Type& group, const atom_lists::Structure_Atom_List_Type& atoms) {
  int nop = group.Num_Reduced;
  const int natoms = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  if (group.Centro_Code == 2) nop *= 2;
  // With Num_Reduced 4 and Centro_Code 2, nop becomes 8. It is held to the size of SymOp because
  // first(nop) on a span must not ask for more elements than there are. Centring translations are
  // not in this count; they enter through lattice.
  nop = std::max(0, std::min<int>(nop, static_cast<int>(group.SymOp.size())));
  const std::vector<Vec3f> lattice = lattice_of(group);
  std::vector<Vec3f> points(static_cast<std::size_t>(natoms));
  for (int k = 1; k <= natoms; ++k) points[zero_based(k)] = atoms.atom[zero_based(k)].x;
  Cell_Search search;
  if (!search.prepare(cell, Cell_Search::Operators(group.SymOp).first(static_cast<std::size_t>(nop)), lattice, points,
                      dmax, [&](int k) { return atoms.atom[zero_based(k)].label; }))
    return;
  if (group.Centro_Code == 2) list_inverted_operators(group, unit, false);
  std::vector<Neighbour_Hit> hits;
  for (int i = 1; i <= natoms; ++i) {
    const Vec3f xo = atoms.atom[zero_based(i)].x;
    const std::string li = label5(atoms.atom[zero_based(i)].label);
    distance_header(unit, dmax, li, xo,
                    " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    search.find(xo, hits);
    for (const Neighbour_Hit& h : hits)
      fio::write_formatted(unit, "(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)", " ", i, h.atom, h.op, "   (", li, ")-(",
                           label5(atoms.atom[zero_based(h.atom)].label), "):", h.d,
                           "  " + text::pad_to(shift_text(h.t), 40), h.x1);
  }
}

}  // namespace tlvr::geometry
