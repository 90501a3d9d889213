// The neighbour table and the listing of distances and angles around every
// atom of a list, found through all operators of the space group and all
// neighbouring cells.
#include <algorithm>  // min
#include <cmath>      // fabs, floor, ceil, lround, trunc, sqrt
#include <new>        // bad_alloc

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"
#include "tlvr_one_based.h"  // zero_based
#include "tlvr_string_utilities.h"  // frac_trans_1dig

namespace tlvr::geometry {

namespace fio = fortran_io;
using atom_lists::Structure_Atom_List_Type;
using crystallographic_symmetry::Group_Symmetry_Type;

using namespace neighbour_search;


// Like the four accessors after it, this tests the size of the stored arrays rather than
// atom_count or neighbour_count, so it also works on an empty table and can read slots whose atom
// has no count yet. Hits number their atoms from 1, so a 0 here does mean an empty slot.
int neighbour_atom(int slot, int atom) {
  const auto& t = Neighbour_Table;
  if (atom < 1 || atom > static_cast<int>(t.neighbour_atom.size())) return 0;
  const auto& v = t.neighbour_atom[static_cast<std::size_t>(atom - 1)];
  return slot < 1 || slot > static_cast<int>(v.size()) ? 0 : v[static_cast<std::size_t>(slot - 1)];
}

// A 0 does not prove the slot empty: Print_Distances_List stores 0 as the operator of every slot
// it fills.
int neighbour_operator(int slot, int atom) {
  const auto& t = Neighbour_Table;
  if (atom < 1 || atom > static_cast<int>(t.neighbour_operator.size())) return 0;
  const auto& v = t.neighbour_operator[static_cast<std::size_t>(atom - 1)];
  return slot < 1 || slot > static_cast<int>(v.size()) ? 0 : v[static_cast<std::size_t>(slot - 1)];
}

float neighbour_distance(int slot, int atom) {
  const auto& t = Neighbour_Table;
  if (atom < 1 || atom > static_cast<int>(t.neighbour_distance.size())) return 0.0f;
  const auto& v = t.neighbour_distance[static_cast<std::size_t>(atom - 1)];
  return slot < 1 || slot > static_cast<int>(v.size()) ? 0.0f : v[static_cast<std::size_t>(slot - 1)];
}

// Print_Distances_List fills this array with 0, so a 0 can also belong to a slot in use.
float neighbour_distance_sigma(int slot, int atom) {
  const auto& t = Neighbour_Table;
  if (atom < 1 || atom > static_cast<int>(t.neighbour_distance_sigma.size())) return 0.0f;
  const auto& v = t.neighbour_distance_sigma[static_cast<std::size_t>(atom - 1)];
  return slot < 1 || slot > static_cast<int>(v.size()) ? 0.0f : v[static_cast<std::size_t>(slot - 1)];
}

// The zero vector is also a valid shift, that of a neighbour reached without a translation; test
// neighbour_atom to learn whether the slot is filled.
Vec3f neighbour_translation(int slot, int atom) {
  const auto& t = Neighbour_Table;
  if (atom < 1 || atom > static_cast<int>(t.neighbour_translation.size())) return {};
  const auto& v = t.neighbour_translation[static_cast<std::size_t>(atom - 1)];
  return slot < 1 || slot > static_cast<int>(v.size()) ? Vec3f{} : v[static_cast<std::size_t>(slot - 1)];
}

// The old table is released first, so its contents are lost even when the new one cannot be
// obtained. The error state is set on failure but not cleared on entry: a caller that tests it
// must clear it beforehand.
void Allocate_Neighbour_Table(const Structure_Atom_List_Type& atoms, int multiplicity, float dmax, int& capacity) {
  Free_Neighbour_Table();
  const long long natoms = atoms.natoms > 0 ? atoms.natoms : 0;
  const double by_density = std::trunc(std::pow(static_cast<double>(dmax) / 0.4, 3));
  const double by_images = static_cast<double>(natoms) * static_cast<double>(multiplicity);
  // For 10 atoms, multiplicity 8 and dmax 4 the candidates are 80 and (4/0.4)^3 = 1000, so
  // capacity is 1000. The order of the arguments matters: std::max returns its first one when the
  // second is NaN, so a dmax of NaN still gives a usable number.
  const double wanted = std::max(by_images, by_density);
  // The comparison is made in double, before the cast, because converting a value beyond the range
  // of int is undefined.
  capacity = wanted > 2.0e9 ? 2000000000 : static_cast<int>(wanted);
  auto& t = Neighbour_Table;
  try {
    const auto n = static_cast<std::size_t>(natoms);
    // Only one empty row per atom is made here; the rows grow as neighbours are stored, so a large
    // capacity costs no memory.
    t.neighbour_count.assign(n, 0);
    t.neighbour_atom.assign(n, {});
    t.neighbour_operator.assign(n, {});
    t.neighbour_distance.assign(n, {});
    t.neighbour_distance_sigma.assign(n, {});
    t.neighbour_translation.assign(n, {});
  } catch (const std::bad_alloc&) {
    Free_Neighbour_Table();
    capacity = 0;
    raise_error(err_geometry, err_geometry_text, " => Not enough memory for the table of neighbours");
    return;
  }
  // Set last, so that a nonzero atom_count implies that all the per-atom arrays exist.
  t.atom_count = static_cast<int>(natoms);
  t.capacity = capacity;
}

// Assigning a fresh record drops every row, so references into the table taken earlier are no
// longer valid.
void Free_Neighbour_Table() {
  Neighbour_Table = Neighbour_Table_Type{};
}

// All hits of all atoms are collected before the first distance block is printed; the loop then
// copies them into the table atom by atom and, when asked, forms the angles from the same slots.
void Print_Distances_List(float dmax, float dangl, const crystal_metrics::Cell_Type& cell,
                          const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms, int unit) {
  // Must precede the allocation: the test of err_geometry after it would otherwise stop on an
  // error left by an earlier call.
  init_err_geometry();
  const bool printing = unit > 0;
  int capacity = 0;
  Allocate_Neighbour_Table(atoms, group.Multiplicity, dmax, capacity);
  if (err_geometry) return;
  // The table has atoms.natoms rows, and this count can only be equal or smaller, so every atom
  // visited below has its row.
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  const bool angles = dangl > 0.001f;

  int nop = group.Num_Reduced;
  if (group.Centro_Code == 2) {
    nop *= 2;
    if (printing) list_inverted_operators(group, unit);
  }
  nop = std::min<int>(nop, static_cast<int>(group.SymOp.size()));
  const std::vector<Vec3f> lattice = lattice_of(group);

  std::vector<Vec3f> points(static_cast<std::size_t>(std::max(natoms, 0)));
  for (int k = 1; k <= natoms; ++k) points[zero_based(k)] = atoms.atom[zero_based(k)].x;
  Cell_Search search;
  if (!search.prepare(cell, Cell_Search::Operators(group.SymOp).first(static_cast<std::size_t>(std::max(nop, 0))),
                      lattice, points, dmax, [&](int k) { return atoms.atom[zero_based(k)].label; }))
    return;
  std::vector<std::vector<Neighbour_Hit>> found;
  // The angle limit is cut to dmax because no stored neighbour lies farther away: dangl 5 with
  // dmax 3 counts as 3. It is 0 when no angles will be printed, so that they cannot cause a
  // refusal.
  if (!find_listable(search, points, dmax, angles && printing ? std::min(dangl, dmax) : 0.0f, found)) return;

  auto& table = Neighbour_Table;
  // Runs parallel to the slots of the current atom: positions[a-1] is the fractional position,
  // shift included, of the neighbour in slot a. The table keeps no positions, and the angle block
  // needs them.
  std::vector<Vec3f> positions;  // neighbour positions of the current atom
  for (int i = 1; i <= natoms; ++i) {
    const auto& centre = atoms.atom[zero_based(i)];
    const Vec3f xo = centre.x;
    const std::string lab_i = label5(centre.label);
    if (printing) distance_header(unit, dmax, lab_i, xo);
    auto& slot_atom = table.neighbour_atom[zero_based(i)];
    auto& slot_dist = table.neighbour_distance[zero_based(i)];
    auto& slot_tran = table.neighbour_translation[zero_based(i)];
    const std::vector<Neighbour_Hit>& hits = found[zero_based(i)];
    const std::size_t room = std::min<std::size_t>(hits.size(), static_cast<std::size_t>(std::max(capacity, 0)));
    slot_atom.reserve(room);
    slot_dist.reserve(room);
    slot_tran.reserve(room);
    table.neighbour_operator[zero_based(i)].reserve(room);
    table.neighbour_distance_sigma[zero_based(i)].reserve(room);
    positions.clear();
    int nc = 0;
    for (const Neighbour_Hit& h : hits) {
      // The test precedes the storing, so at most capacity slots are filled. The count is written
      // only after the whole loop, which is why it stays 0 for the atom that fails.
      if (++nc > capacity) {
        raise_error(err_geometry, err_geometry_text, " => Too many distances around atom: " + lab_i);
        return;
      }
      slot_atom.push_back(h.atom);
      slot_dist.push_back(h.d);
      slot_tran.push_back(h.t);
      // Operator and sigma get 0 to keep the five slot arrays equally long; the operator number
      // h.op goes only into the printed line.
      table.neighbour_operator[zero_based(i)].push_back(0);
      table.neighbour_distance_sigma[zero_based(i)].push_back(0.0f);
      positions.push_back(h.x1);
      if (printing) {
        const std::size_t j = zero_based(h.op);
        // The list of symbols may be shorter than that of the operators; the line then ends with
        // an empty symbol.
        const std::string symop =
            j < group.SymopSymb.size() ? std::string(text::trimmed(group.SymopSymb[j])) : std::string();
        fio::write_formatted(unit, "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i, h.atom, h.op, "  (", lab_i,
                             ")-(", label5(atoms.atom[zero_based(h.atom)].label), "):", h.d, "   ", h.x1,
                             "  " + text::pad_to(shift_text(h.t), 40), symop);
      }
    }
    table.neighbour_count[zero_based(i)] = nc;
    if (!angles || !printing) continue;

    angle_header(unit, lab_i, xo);
    for (int a = 1; a <= nc; ++a) {
      const float da = slot_dist[zero_based(a)];
      // An arm of almost no length has no direction to take an angle from, so such a neighbour is
      // left out along with those beyond dangl.
      if (da < 0.001f || da > dangl) continue;
      // Starting at a + 1 takes each pair once: 4 neighbours within dangl give 6 triangles.
      for (int b = a + 1; b <= nc; ++b) {
        const float db = slot_dist[zero_based(b)];
        if (db < 0.001f || db > dangl) continue;
        const Vec3f& pa = positions[zero_based(a)];
        const Vec3f& pb = positions[zero_based(b)];
        const float dab = cartesian_length(cell.Cr_Orth_cel, {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]});
        // Two neighbours on one spot (different atoms of a disordered site)
        // make no triangle: the pair is left out.
        if (dab < 0.001f) continue;
        const std::string la = label5(atoms.atom[zero_based(slot_atom[zero_based(a)])].label);
        const std::string lb = label5(atoms.atom[zero_based(slot_atom[zero_based(b)])].label);
        const float ang1 = angle_at(cell.Cr_Orth_cel, xo, pa, pb);
        const float ang2 = angle_at(cell.Cr_Orth_cel, pb, xo, pa);
        // The third angle follows from the sum of 180. With da 3, db 4 and dab 5, ang1 at the
        // central atom is 90, ang2 at the second neighbour 36.870 and ang3 at the first 53.130.
        const float ang3 = 180.0f - ang1 - ang2;
        fio::write_record(unit, "");
        fio::write_formatted(unit, "(A,F8.4,A,F8.4,A,F8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", da,
                             "  d23 =", db, "   d13 =", dab);
        const char* angle_line = "(4X,'(',A,')-(',A,')-(',A,'):',F8.3)";
        fio::write_formatted(unit, angle_line, la, lab_i, lb, ang1);
        fio::write_formatted(unit, angle_line, lab_i, lb, la, ang2);
        fio::write_formatted(unit, angle_line, lab_i, la, lb, ang3);
        fio::write_formatted(unit, "(9X,'(',A,') :',3F8.4,'  (',A,') :',3F8.4)", la, pa, lb, pb);
      }
    }
  }
}

}  // namespace tlvr::geometry
