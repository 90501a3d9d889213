// Cell contents, label pairs, the equivalent positions of atom lists, their
// expansion to the cell and the merging of map peaks into them.
#include "tlvr_atom_lists.h"

#include <algorithm>  // max, min
#include <cmath>      // pow, round, fabs, sqrt
#include <new>        // bad_alloc

#include "tlvr_crystallographic_symmetry.h"  // applyso
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // modulo_lat

namespace tlvr::atom_lists {

namespace fio = fortran_io;
namespace cs = crystallographic_symmetry;

namespace {

// The label of position t of an atom: label_t, the label and the number
// written in full (cut, the positions of a long label would share a name).
std::string position_label(const std::string& label, int t) {
  // The "_" written here is the separator that base_label later cuts at, so the two must keep the
  // same character. Label "Fe1" with t = 3 gives "Fe1_3".
  return std::string(text::trimmed(label)) + "_" + std::to_string(t);
}

// A label without "_" comes back whole, because find then returns npos and substr takes
// everything. The cut is at the first "_", so "O_a_3" gives "O".
std::string base_label(const std::string& label) { return label.substr(0, label.find('_')); }

Vec3f reduced(const Vec3f& x) { return math_general::modulo_lat(x); }

void cell_heading(int unit) {
  fio::write_record(unit, "");
  fio::write_record(unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
  fio::write_record(unit, "     =============================================== ");
  fio::write_record(unit, "");
}

// The difference b - a brought to the nearest lattice translation.
Vec3f nearest_difference(const Vec3f& a, const Vec3f& b) {
  // Each component is folded on its own, so points on opposite sides of a cell face come out
  // close: a = 0.02 and b = 0.98 give 0.96, then 0.96 - 1 = -0.04.
  Vec3f d{};
  for (int l = 0; l < 3; ++l) {
    d[l] = b[l] - a[l];
    d[l] -= std::round(d[l]);
  }
  return d;
}

// Two reduced positions are one site when they differ by a lattice
// translation within 1e-5 in every component.
bool same_site(const Vec3f& a, const Vec3f& b) {
  // Folding first is what lets 0.999999 and 0.0 count as one site; a plain subtraction would see
  // them almost a whole cell apart.
  const Vec3f d = nearest_difference(a, b);
  return std::fabs(d[0]) <= 1.0e-5f && std::fabs(d[1]) <= 1.0e-5f && std::fabs(d[2]) <= 1.0e-5f;
}

// Operators the expansion uses: the reduced set, doubled for a centre at the
// origin, or the whole general position; never more than the group holds.
int expansion_operator_count(const cs::Group_Symmetry_Type& group, bool conventional) {
  // With Num_Reduced = 4 and Centro_Code = 2 this gives 8 operators; the conventional flag then
  // replaces that number by Multiplicity.
  int n = group.Centro_Code == 2 ? 2 * group.Num_Reduced : group.Num_Reduced;
  if (conventional) n = group.Multiplicity;
  // Callers index SymOp[k - 1] for k up to this number, so the upper bound keeps them inside the
  // vector, and a negative count becomes 0.
  return std::clamp<int>(n, 0, static_cast<int>(group.SymOp.size()));
}

// The mark of a model atom in the two columns of its chemical symbol.
std::string mark_text(int mark) { return mark > 99 ? std::string("**") : fortran_io::fmt("(i2)", mark); }

// Distance between two fractional points folded through the cell edges.
float folded_gap(const Vec3f& a, const Vec3f& b) {
  // This is the sum of the three folded component differences in fractional units, not a Euclidean
  // length: points that differ by 0.001 in x and 0.001 in y have a gap of 0.002.
  float s = 0.0f;
  for (int l = 0; l < 3; ++l) {
    const float d = a[l] - b[l];
    s += std::fabs(d - std::round(d));
  }
  return s;
}

}  // namespace

void Allocate_Cell_Contents(int nasym, int nops, float dmax, Cell_Contents_Type& record) {
  // The product is formed in 64 bits so that it cannot overflow int while being computed, and a
  // negative product counts as no atoms.
  const long long n = std::max(0LL, static_cast<long long>(nasym) * static_cast<long long>(nops));
  // With dmax = 3.3 the ratio is 3, its cube 27, and 0.74048 x 27 rounds to 20. For nasym = 2 and
  // nops = 4, natoms is 8 and capacity is the larger value, 20.
  const double packing = std::round(0.74048 * std::pow(static_cast<double>(dmax) / 1.1, 3));
  record.natoms = static_cast<int>(n);
  record.capacity = static_cast<int>(std::max(static_cast<double>(n), packing));
  const auto size = static_cast<std::size_t>(n);
  // Only empty arrays are sized. A record used before keeps its old lengths, which may differ from
  // the new natoms, so code that walks the arrays has to check their sizes as well as the count.
  if (record.labels.empty()) record.labels.resize(size);
  if (record.xyz.empty()) record.xyz.resize(size);
  if (record.charges.empty()) record.charges.resize(size);
  if (record.moments.empty()) record.moments.resize(size);
  if (record.var.empty()) record.var.resize(size);
  if (record.neighbour_count.empty()) record.neighbour_count.resize(size);
  if (record.neighbour_index.empty()) record.neighbour_index.resize(size);
  if (record.neighbour_distance.empty()) record.neighbour_distance.resize(size);
  if (record.neighbour_shift.empty()) record.neighbour_shift.resize(size);
  // Clearing covers whole arrays, including those kept from an earlier call, so no old atom or
  // neighbour shows through. The per-atom neighbour vectors become empty and grow again as slots
  // are added.
  for (auto& l : record.labels) l.clear();
  for (auto& x : record.xyz) x = {};
  for (auto& c : record.charges) c = 0.0f;
  for (auto& m : record.moments) m = 0.0f;
  for (auto& v : record.var) v = {};
  for (auto& c : record.neighbour_count) c = 0;
  for (auto& v : record.neighbour_index) v.clear();
  for (auto& v : record.neighbour_distance) v.clear();
  for (auto& v : record.neighbour_shift) v.clear();
  record.distinct_distances.clear();
  record.pair_labels.clear();
}

void Free_Cell_Contents(Cell_Contents_Type& record) {
  // The counts are saved because assigning a fresh record resets them together with the arrays.
  // Afterwards natoms can be positive while the arrays are empty; the next Allocate_Cell_Contents
  // sizes them again for that reason.
  const int natoms = record.natoms, capacity = record.capacity, distinct = record.distinct_count;
  record = Cell_Contents_Type{};
  record.natoms = natoms;
  record.capacity = capacity;
  record.distinct_count = distinct;
}

void Cell_Contents_To_List(const Cell_Contents_Type& record, Structure_Atom_List_Type& list) {
  list.natoms = record.natoms;
  // The copy stops at the shortest of the count, the list and the labels, with a negative count
  // taken as 0. The list is not resized here, so it needs its storage beforehand. Only the labels
  // are measured; the other record arrays are taken to be as long.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(record.natoms, 0)), list.atom.size(),
                                  record.labels.size()});
  for (std::size_t i = 0; i < n; ++i) {
    Structure_Atom_Type& a = list.atom[i];
    a.label = record.labels[i];
    // The symbol is cut straight from the label: "Fe1_2" gives "Fe", while "O1_2" gives "O1".
    a.chem_symbol = text::cut_to(record.labels[i], 2);
    a.x = record.xyz[i];
    a.aux_values = record.var[i];
    a.charge = record.charges[i];
    a.moment = record.moments[i];
    a.occ = 1.0f;
    a.biso = 0.0f;
    a.mult = 1;
    a.z = 0;
  }
}

void List_To_Cell_Contents(const Structure_Atom_List_Type& list, Cell_Contents_Type& record) {
  record.natoms = list.natoms;
  // The record is not resized either, so atoms beyond its labels are left out. Charges and moments
  // of the record keep their earlier values.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(list.natoms, 0)), list.atom.size(),
                                  record.labels.size()});
  for (std::size_t i = 0; i < n; ++i) {
    record.labels[i] = list.atom[i].label;
    record.xyz[i] = list.atom[i].x;
    record.var[i] = list.atom[i].aux_values;
  }
}

std::string Label_Pair_Text(const std::string& label1, const std::string& label2) {
  // The text starts as eight blanks and each replace swaps equal lengths, so the result stays
  // eight characters long. "Fe1_2" and "O2_1" give "Fe1 O2  ".
  std::string pair(8, ' ');
  const std::string p1 = label1.find('_') == std::string::npos ? text::pad_to(label1, 4) : base_label(label1);
  const std::string p2 = label2.find('_') == std::string::npos ? text::pad_to(label2, 4) : base_label(label2);
  pair.replace(0, std::min<std::size_t>(p1.size(), 8), p1.substr(0, 8));
  // The second label must be written last: a first label longer than four characters runs into
  // column 5, and this step overwrites it there. "Abcde_1" with "O2_1" gives "AbcdO2  ".
  pair.replace(4, std::min<std::size_t>(p2.size(), 4), p2.substr(0, 4));
  return pair;
}

bool Same_Label_Pair(const std::string& label1, const std::string& label2, const std::string& pair) {
  if (label1.find('_') == std::string::npos || label2.find('_') == std::string::npos) return false;
  const std::string p1 = base_label(label1), p2 = base_label(label2);
  // Padding lets a pair text that lost its trailing blanks be compared at column 5 without running
  // past its end.
  const std::string padded = text::pad_to(pair, 8);
  // The length test keeps compare inside the eight characters, so a base label of more than four
  // characters never matches in the second half.
  const auto starts = [&](const std::string& part, std::size_t at) {
    return at + part.size() <= padded.size() && padded.compare(at, part.size(), part) == 0;
  };
  return (starts(p1, 0) && starts(p2, 4)) || (starts(p1, 4) && starts(p2, 0));
}

void Print_Atoms_In_Cell(int unit, bool print, bool conventional, const cs::Group_Symmetry_Type& group,
                         Structure_Atom_List_Type& atoms, Cell_Contents_Type& cell_atoms) {
  int n = group.Centro_Code == 2 ? 2 * group.Num_Reduced : group.Num_Reduced;
  if (conventional) n = group.Multiplicity;
  // No lower bound is needed here, since the operator loop starts at 2 and does not run for
  // smaller n.
  n = std::min<int>(n, static_cast<int>(group.SymOp.size()));
  if (print) {
    if (conventional) {
      cell_heading(unit);
    } else {
      fio::write_record(unit, "");
      fio::write_record(unit, "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
      fio::write_record(unit, "     =========================================== ");
      fio::write_record(unit, "");
    }
  }
  // A blank lattice letter is treated as primitive, so the test for repeated positions gets a
  // definite lattice type.
  const std::string letter(1, group.Latt_Letter == ' ' ? 'P' : group.Latt_Letter);
  // m runs on through all atoms and is the next free slot of cell_atoms; full makes the lack of
  // room raise the error once rather than for each position.
  int m = 0;
  bool full = false;
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  for (int i = 0; i < natoms; ++i) {
    Structure_Atom_Type& a = atoms.atom[static_cast<std::size_t>(i)];
    // kept holds the distinct positions of this atom, beginning with the unreduced original; its
    // size is both the number in the next label and the final multiplicity.
    std::vector<Vec3f> kept{a.x};
    if (print) {
      fio::write_record(unit, "");
      fio::write_record(unit, " => Equivalent positions of atom: " + text::cut_to(a.label, 5));
    }
    const auto store = [&](const Vec3f& x, int t) {
      const std::string label = position_label(a.label, t);
      // All four arrays are checked because they may have different lengths. A position that finds
      // no room is still listed, and it still counts in the multiplicity because kept grows
      // independently of this storage.
      if (m < static_cast<int>(cell_atoms.labels.size()) && m < static_cast<int>(cell_atoms.xyz.size()) &&
          m < static_cast<int>(cell_atoms.charges.size()) && m < static_cast<int>(cell_atoms.moments.size())) {
        cell_atoms.labels[static_cast<std::size_t>(m)] = label;
        cell_atoms.xyz[static_cast<std::size_t>(m)] = x;
        cell_atoms.charges[static_cast<std::size_t>(m)] = a.charge;
        cell_atoms.moments[static_cast<std::size_t>(m)] = a.moment;
        ++m;
      } else if (!full) {
        full = true;
        raise_error(err_atom_lists, err_atom_lists_text,
                    " => The cell-contents record has no room for atom " + label);
      }
      if (print)
        fio::write_formatted(unit, "(A,A,A,3F10.5,2(A,F6.3))", "       ", text::pad_to(label, 5), "  ", x, "   M = ",
                             a.moment, " Q = ", a.charge);
    };
    store(a.x, 1);
    // SymOp[0] is not applied: the atom's own position, stored as number 1, stands for it, so the
    // group must have the identity first.
    for (int k = 2; k <= n; ++k) {
      // Each image is reduced and then compared with the positions kept so far. An atom at the
      // origin under a pure inversion falls on itself, so nothing is added and its multiplicity
      // stays 1.
      const Vec3f y = reduced(cs::applyso(group.SymOp[static_cast<std::size_t>(k - 1)], a.x));
      bool seen = false;
      for (const Vec3f& p : kept)
        if (cs::lattice_trans({p[0] - y[0], p[1] - y[1], p[2] - y[2]}, letter)) {
          seen = true;
          break;
        }
      if (seen) continue;
      kept.push_back(y);
      store(y, static_cast<int>(kept.size()));
    }
    // This changes the caller's asymmetric-unit list, not only the cell record.
    a.mult = static_cast<int>(kept.size());
  }
  if (print) {
    fio::write_record(unit, "");
    fio::write_record(unit, "");
  }
  // The count is of stored positions, so it is below the sum of the multiplicities when the record
  // ran out of room.
  cell_atoms.natoms = m;
}

void Fill_Cell_From_List(const cs::Group_Symmetry_Type& group, const Structure_Atom_List_Type& source,
                         Structure_Atom_List_Type& target, bool conventional) {
  // The target is emptied before the source is read, so the two must not be the same list: natoms
  // would already be 0 and nothing would be expanded.
  Free_Atom_List(target);
  target.natoms = 0;
  const int n = expansion_operator_count(group, conventional);
  const int natoms = std::max(0, std::min<int>(source.natoms, static_cast<int>(source.atom.size())));
  // The result is built aside and moved into the target only when complete. If memory runs out,
  // the target stays empty with natoms 0 instead of holding part of the cell.
  std::vector<Structure_Atom_Type> work;
  try {
    work.reserve(static_cast<std::size_t>(natoms) * static_cast<std::size_t>(std::max(n, 1)));
    std::vector<Vec3f> kept;
    kept.reserve(static_cast<std::size_t>(std::max(n, 1)));
    for (int i = 0; i < natoms; ++i) {
      const Structure_Atom_Type& a = source.atom[static_cast<std::size_t>(i)];
      if (!a.active) continue;
      // Position j of this atom is kept[j] and also work[first + j]; both vectors must grow
      // together for the occupancy sum below to reach the right entry.
      const std::size_t first = work.size();
      const Vec3f x0 = reduced(a.x);
      // The first entry keeps the atom's own label and multiplicity; further positions get a
      // numbered label and mult 1.
      work.push_back(a);
      work.back().x = x0;
      kept.assign(1, x0);
      for (int k = 2; k <= n; ++k) {
        const Vec3f y = reduced(cs::applyso(group.SymOp[static_cast<std::size_t>(k - 1)], x0));
        std::size_t j = 0;
        while (j < kept.size() && !same_site(kept[j], y)) ++j;
        if (j < kept.size()) {
          // An image that lands on a known site adds its occupancy there. An atom with occ 0.5 on
          // an inversion centre, with two operators, ends as one entry with occ 1.0.
          work[first + j].occ += a.occ;
          continue;
        }
        kept.push_back(y);
        Structure_Atom_Type copy = a;
        copy.label = position_label(a.label, static_cast<int>(kept.size()));
        copy.x = y;
        copy.active = true;
        copy.mult = 1;
        work.push_back(std::move(copy));
      }
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  target.atom = std::move(work);
  target.natoms = static_cast<int>(target.atom.size());
}

void Merge_Peaks_Into_List(const crystal_metrics::Cell_Type& cell, const Structure_Atom_List_Type& atoms,
                           int npeaks, std::span<const Map_Peak> peaks, const cs::Group_Symmetry_Type& group,
                           Structure_Atom_List_Type& target) {
  // As in Fill_Cell_From_List, the target must be a different list from atoms, because it is reset
  // before atoms is read.
  Free_Atom_List(target);
  target.natoms = 0;
  const int natoms = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  const int np = std::max(0, std::min<int>(npeaks, static_cast<int>(peaks.size())));
  const int nops = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  // Peaks are numbered from 1 here, which leaves 0 free in mark to mean that no peak lies at the
  // atom.
  const auto position_of = [&](int j) {
    const Map_Peak& p = peaks[static_cast<std::size_t>(j - 1)];
    return Vec3f{p[0], p[1], p[2]};
  };
  // The images of every peak, reduced into the cell, computed once.
  std::vector<std::vector<Vec3f>> images(static_cast<std::size_t>(np));
  for (int j = 1; j <= np; ++j) {
    std::vector<Vec3f>& im = images[static_cast<std::size_t>(j - 1)];
    // Without operators the peak itself is its only image, so the distance search still has a
    // point to test.
    if (nops < 1) im.push_back(reduced(position_of(j)));
    for (int k = 1; k <= nops; ++k) im.push_back(reduced(cs::applyso(group.SymOp[static_cast<std::size_t>(k - 1)], position_of(j))));
  }
  std::vector<int> mark(static_cast<std::size_t>(natoms), 0);
  std::vector<bool> near_atom(static_cast<std::size_t>(np) + 1, false);
  for (int i = 0; i < natoms; ++i) {
    const Vec3f xa = reduced(atoms.atom[static_cast<std::size_t>(i)].x);
    for (int j = 1; j <= np; ++j) {
      for (const Vec3f& y : images[static_cast<std::size_t>(j - 1)]) {
        // The fractional difference is folded to the nearest lattice translation and then made
        // Cartesian, so the 0.25 limit is a true length and holds across cell faces.
        const Vec3f c = crystal_metrics::cart_vector("D", nearest_difference(xa, y), cell);
        if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) <= 0.25f) {
          // A later peak overwrites an earlier one, so the atom carries the last peak that
          // matched, not the nearest. If peaks 2 and 5 both match, the mark is 5, yet both are
          // flagged and neither is added as new. The break leaves only the loop over images.
          mark[static_cast<std::size_t>(i)] = j;
          near_atom[static_cast<std::size_t>(j)] = true;
          break;
        }
      }
    }
  }
  std::vector<int> new_peaks;
  for (int j = 1; j <= np; ++j)
    if (!near_atom[static_cast<std::size_t>(j)]) new_peaks.push_back(j);

  bool failed = false;
  // The size is exact: marked and unmarked atoms together make natoms, and each unmatched peak
  // adds one, so the three loops below fill every slot through the shared index t.
  Allocate_Atom_List(natoms + static_cast<int>(new_peaks.size()), target, &failed);
  if (failed) return;
  std::size_t t = 0;
  for (int i = 0; i < natoms; ++i)
    if (mark[static_cast<std::size_t>(i)] > 0) {
      target.atom[t] = atoms.atom[static_cast<std::size_t>(i)];
      // The index advances here, after the copy above has used the same slot. Peak 7 is written as
      // " 7" and peak 100 as "**".
      target.atom[t++].chem_symbol = mark_text(mark[static_cast<std::size_t>(i)]);
    }
  for (int i = 0; i < natoms; ++i)
    if (mark[static_cast<std::size_t>(i)] == 0) target.atom[t++] = atoms.atom[static_cast<std::size_t>(i)];
  for (int j : new_peaks) {
    Structure_Atom_Type& p = target.atom[t++];
    // t has already moved on, so the number is the entry's place in the target counted from 1, not
    // the peak number: after three atoms the first new peak is "Pk_4".
    p.label = "Pk_" + std::to_string(t);
    p.chem_symbol = "**";
    p.x = position_of(j);
    // The fourth value of a peak is stored as the occupancy; the first three are its coordinates,
    // which are kept unreduced.
    p.occ = peaks[static_cast<std::size_t>(j - 1)][3];
    p.active = true;
    p.mult = cs::get_multip_pos(p.x, group);
  }
}

void Build_Site_Images(const cs::Group_Symmetry_Type& group, const crystal_metrics::Cell_Type& cell,
                       const Structure_Atom_List_Type& atoms, Site_Images_Set_Type& equivalents, int unit) {
  const bool printing = unit > 0;
  const int natoms = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  // Earlier contents are replaced, and entry i always belongs to source atom i, since inactive
  // atoms are not skipped here.
  equivalents.atom.assign(static_cast<std::size_t>(natoms), Site_Images_Type{});
  equivalents.natoms = natoms;
  if (printing) cell_heading(unit);
  const int nops = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  auto cartesian = [&](const Vec3f& x) {
    Vec3f c{};
    for (int r = 0; r < 3; ++r)
      c[r] = cell.Cr_Orth_cel[r][0] * x[0] + cell.Cr_Orth_cel[r][1] * x[1] + cell.Cr_Orth_cel[r][2] * x[2];
    return c;
  };
  for (int i = 0; i < natoms; ++i) {
    const Structure_Atom_Type& a = atoms.atom[static_cast<std::size_t>(i)];
    Site_Images_Type& images = equivalents.atom[static_cast<std::size_t>(i)];
    images.chem_symbol = a.chem_symbol;
    const Vec3f x0 = reduced(a.x);
    if (printing) {
      fio::write_record(unit, "");
      fio::write_record(unit, " => Equivalent positions of atom: " + text::padded(a.label, atom_label_width));
      fio::write_record(unit, "                                    x         y         z          Xc        Yc        Zc");
    }
    // The position is added before its label is made, so the size already counts it and the first
    // label ends in "_1".
    const auto keep = [&](const Vec3f& x) {
      images.x.push_back(x);
      images.labels.push_back(position_label(a.label, static_cast<int>(images.x.size())));
      if (printing)
        fio::write_formatted(unit, "(3A,3F10.5,A,3F10.5)", "       ", text::padded(images.labels.back(), atom_label_width),
                             "  ", x, "  ", cartesian(x));
    };
    keep(x0);
    for (int k = 2; k <= nops; ++k) {
      // Operators act on the reduced position x0, with SymOp[0] again taken as the identity
      // because x0 is kept directly.
      const Vec3f y = reduced(cs::applyso(group.SymOp[static_cast<std::size_t>(k - 1)], x0));
      // The search must finish before keep is called, since keep appends to images.x, the vector
      // being walked. Images with a folded gap under 0.002 count as one, so 0.3333 and 0.3334 in
      // one component merge.
      bool seen = false;
      for (const Vec3f& p : images.x)
        if (folded_gap(p, y) < 0.002f) {
          seen = true;
          break;
        }
      if (!seen) keep(y);
    }
    images.mult = static_cast<int>(images.x.size());
  }
  if (printing) {
    fio::write_record(unit, "");
    fio::write_record(unit, "");
  }
}

}  // namespace tlvr::atom_lists
