// The neighbour table through all operators, kept up to date when one atom
// moves, and named point lists re-expressed in a new cell with their orbits.
#include <algorithm>  // max, min
#include <cmath>      // trunc, round
#include <vector>

#include "tlvr_crystallographic_symmetry.h"  // applyso
#include "tlvr_error_state.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"
#include "tlvr_math_general.h"  // modulo_lat
#include "tlvr_one_based.h"

namespace tlvr::geometry {

using namespace neighbour_search;
using atom_lists::Structure_Atom_List_Type;

namespace {

// The search through every operator of the general position, whole-cell
// shifts only; false (error state set) for input it refuses.
bool prepare_search(Cell_Search& search, float dmax, const crystal_metrics::Cell_Type& cell,
                    const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms) {
  // Both counts are held to what the vectors really contain and never go below zero, so a declared
  // count of 10 with 8 stored atoms searches 8.
  const int natoms = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  const int nops = std::max(0, std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size())));
  std::vector<Vec3f> points(static_cast<std::size_t>(natoms));
  for (int k = 1; k <= natoms; ++k) points[zero_based(k)] = atoms.atom[zero_based(k)].x;
  // The single zero translation is needed: prepare treats an empty lattice list as nothing to
  // search and would find no neighbours at all. It adds no centring of its own, so images come
  // from the operators and whole-cell shifts.
  const std::vector<Vec3f> no_centring{{0.0f, 0.0f, 0.0f}};
  return search.prepare(cell, Cell_Search::Operators(group.SymOp).first(static_cast<std::size_t>(nops)), no_centring,
                        points, dmax, [&](int k) { return atoms.atom[zero_based(k)].label; });
}

// Searches the neighbours of atom i and stores them; false when the table's
// capacity is exceeded (error state set).
bool search_atom(int i, Cell_Search& search, const Structure_Atom_List_Type& atoms, bool with_shifts,
                 std::vector<Neighbour_Hit>& hits) {
  auto& table = Neighbour_Table;
  const std::size_t ii = zero_based(i);
  search.find(atoms.atom[ii].x, hits);
  // Checked before the row is touched, so an atom with too many neighbours keeps its former
  // entries and count.
  if (static_cast<long long>(hits.size()) > table.capacity) {
    raise_error(err_geometry, err_geometry_text, " => Too many distances around atom: " + label5(atoms.atom[ii].label));
    return false;
  }
  const std::size_t n = hits.size();
  table.neighbour_atom[ii].resize(n);
  table.neighbour_operator[ii].resize(n);
  table.neighbour_distance[ii].resize(n);
  // The standard deviations, and without with_shifts the translations, of
  // the slots kept keep their values.
  table.neighbour_distance_sigma[ii].resize(n, 0.0f);
  table.neighbour_translation[ii].resize(n, Vec3f{});
  for (std::size_t s = 0; s < n; ++s) {
    table.neighbour_atom[ii][s] = hits[s].atom;
    table.neighbour_operator[ii][s] = hits[s].op;
    table.neighbour_distance[ii][s] = hits[s].d;
    if (with_shifts) table.neighbour_translation[ii][s] = hits[s].t;
  }
  table.neighbour_count[ii] = static_cast<int>(n);
  return true;
}

// Sizes the table for the list unless it is; false when it holds fewer
// atoms than the list (storage refused).
bool make_room(const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group, float dmax) {
  // A table that already covers at least as many atoms is reused as it stands. The new dmax plays
  // no part in this test, so a larger limit meets the old capacity and is caught, if at all, in
  // search_atom.
  if (Neighbour_Table.atom_count < atoms.natoms || Neighbour_Table.capacity <= 0) {
    int capacity = 0;
    Allocate_Neighbour_Table(atoms, group.Multiplicity, dmax, capacity);
  }
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  return static_cast<int>(Neighbour_Table.neighbour_count.size()) >= natoms;
}

// Joins label and number, as in O1 and 3 giving O1_3, and then cuts the whole, so a long label
// loses the end of its number first.
std::string point_label(const std::string& label, int n) {
  return text::cut_to(std::string(text::trimmed(label)) + "_" + std::to_string(n), point_label_width);
}

}  // namespace

// Fills the rows in atom order and stops at the first failure: rows before that atom are then new,
// while its own and the later ones are as they were. The limit per atom is the capacity stored in
// the table, not the argument.
void Build_Neighbour_Table(int /*capacity*/, float dmax, const crystal_metrics::Cell_Type& cell,
                           const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms) {
  if (!make_room(atoms, group, dmax)) return;
  Cell_Search search;
  if (!prepare_search(search, dmax, cell, group, atoms)) return;
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  std::vector<Neighbour_Hit> hits;
  for (int i = 1; i <= natoms; ++i)
    if (!search_atom(i, search, atoms, true, hits)) return;
}

// Only rows that contain atom ia, before or after its move, can change, so the work is one search
// for ia and one for each old or new neighbour. This holds only if no other atom has moved since
// the table was last brought up to date. An ia outside the list returns without an error.
void Update_Neighbour_Table(int ia, int /*capacity*/, float dmax, const crystal_metrics::Cell_Type& cell,
                            const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms) {
  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  if (ia < 1 || ia > natoms) return;
  if (!make_room(atoms, group, dmax)) return;
  Cell_Search search;
  if (!prepare_search(search, dmax, cell, group, atoms)) return;
  std::vector<Neighbour_Hit> hits;
  // Must stay a reference: the second pass over the row of ia has to see what search_atom has just
  // written there.
  const auto& table = Neighbour_Table;
  std::vector<char> old_mark(static_cast<std::size_t>(natoms), 0), new_mark(static_cast<std::size_t>(natoms), 0);
  old_mark[zero_based(ia)] = 1;
  // The old neighbours have to be marked before search_atom overwrites this row. An atom that ia
  // has moved away from appears nowhere else, and its own row would go on listing ia.
  for (int k : table.neighbour_atom[zero_based(ia)])
    if (k >= 1 && k <= natoms) old_mark[zero_based(k)] = 1;
  if (!search_atom(ia, search, atoms, false, hits)) return;
  // The row of ia is already done. It is searched again only if ia is its own neighbour through an
  // operator, which gives the same row.
  old_mark[zero_based(ia)] = 0;
  for (int k : table.neighbour_atom[zero_based(ia)])
    if (k >= 1 && k <= natoms) new_mark[zero_based(k)] = 1;
  for (int b = 1; b <= natoms; ++b)
    if (old_mark[zero_based(b)] || new_mark[zero_based(b)])
      if (!search_atom(b, search, atoms, false, hits)) return;
}

// The rows of t are the new axes in the old cell and o is the new origin. Every source point is
// shifted over the old cells the new one spans, transformed, reduced and kept if not yet present.
// With a doubled first axis and no origin shift, x = 0.2 gives 0.1, 0.6 and 1.1; the last repeats
// the first, so two points remain. A singular t sets status to 1 and leaves target untouched.
void Get_Points_In_New_Cell(const Mat3f& t, const Vec3f& o, const Named_Points_Type& source,
                            Named_Points_Type& target, int& status) {
  status = 0;
  Mat3f u{};
  int fail = 0;
  math_3d::matrix_inverse(t, u, fail);
  if (fail != 0) {
    status = 1;
    return;
  }
  int lo[3], hi[3];
  for (int m = 0; m < 3; ++m) {
    const float a = t[0][m], b = t[1][m], c = t[2][m];
    // Seven corners of the new cell; the eighth, the origin, is the starting value of mn. Since mx
    // starts at 1, the range is at least 0 to 1. Components -1, 1 and 0 along an old axis give
    // shifts from -1 to 1.
    const float corners[] = {a, b, c, a + b, a + c, b + c, a + b + c};
    float mn = 0.0f, mx = 1.0f;
    for (float v : corners) {
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
    lo[m] = static_cast<int>(std::lround(mn));
    hi[m] = static_cast<int>(std::lround(mx));
  }
  // Results are collected here and copied only at the end, so source and target may be the same
  // object.
  std::vector<Vec3f> points;
  std::vector<std::string> labels;
  const int count = std::min<int>(source.count, static_cast<int>(std::min(source.x.size(), source.label.size())));
  for (int s = 0; s < count; ++s)
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const Vec3f& x = source.x[static_cast<std::size_t>(s)];
          const Vec3f d{x[0] + static_cast<float>(t1) - o[0], x[1] + static_cast<float>(t2) - o[1],
                        x[2] + static_cast<float>(t3) - o[2]};
          Vec3f p{};
          for (int r = 0; r < 3; ++r) p[r] = u[0][r] * d[0] + u[1][r] * d[1] + u[2][r] * d[2];
          p = math_general::modulo_lat(p);
          bool seen = false;
          // The comparison runs over the points of all sources, so where two sources coincide the
          // first one's label stays.
          for (auto q = points.rbegin(); q != points.rend() && !seen; ++q)
            seen = crystallographic_symmetry::lattice_trans({(*q)[0] - p[0], (*q)[1] - p[1], (*q)[2] - p[2]}, "P");
          if (seen) continue;
          points.push_back(p);
          // The number is the running count over all sources: if O1 yields two points, the first
          // of C1 becomes C1_3.
          labels.push_back(point_label(source.label[static_cast<std::size_t>(s)], static_cast<int>(points.size())));
        }
  // The target grows to hold every point found; its flags keep their values.
  if (target.x.size() < points.size()) {
    target.x.resize(points.size());
    target.label.resize(points.size());
    target.flag.resize(points.size(), 0);
  }
  for (std::size_t n = 0; n < points.size(); ++n) {
    target.x[n] = points[n];
    target.label[n] = labels[n];
  }
  target.count = static_cast<int>(points.size());
}

// Gives each point the number of its orbit, counted from 1 in list order; flag 0 means not yet
// assigned. One pass from the first point of an orbit is enough, because the operators of a group
// lead from it to every other member. With x and -x, the points 0.1, 0.9 and 0.3 get 1, 1 and 2.
void Label_Point_Orbits(const Group_Symmetry_Type& group, Named_Points_Type& list) {
  const std::size_t count = static_cast<std::size_t>(
      std::max(0, std::min<int>(list.count, static_cast<int>(std::min(list.x.size(), list.flag.size())))));
  for (auto& f : list.flag) f = 0;
  const std::string letter(1, group.Latt_Letter == ' ' ? 'P' : group.Latt_Letter);
  const int nops = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  int norb = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (list.flag[i] != 0) continue;
    list.flag[i] = ++norb;
    for (int j = 1; j <= nops; ++j) {
      const Vec3f y = math_general::modulo_lat(crystallographic_symmetry::applyso(group.SymOp[zero_based(j)], list.x[i]));
      // The lattice letter is passed on, so points that differ by a centring translation share an
      // orbit too.
      for (std::size_t k = 0; k < count; ++k)
        if (list.flag[k] == 0 &&
            crystallographic_symmetry::lattice_trans({list.x[k][0] - y[0], list.x[k][1] - y[1], list.x[k][2] - y[2]},
                                                     letter))
          list.flag[k] = norb;
    }
  }
}

}  // namespace tlvr::geometry
