// Coordinate conversions of molecules: the shared conversion frame, spherical
// to Cartesian, connectivity, Cartesian and spherical to Z-matrix, and the
// Z-matrix coordinates of one atom.
#include "tlvr_molecular_crystals.h"
#include "tlvr_molecular_crystals_internal.h"

#include <algorithm>  // all_of
#include <cmath>      // sqrt, fabs
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"    // stripped, pad_to
#include "tlvr_geometry.h"      // Metric_Distance_Cart, Torsion_Angle, Vector_Angle, Get_PhiTheChi
#include "tlvr_math_3d.h"       // cross_product_sp
#include "tlvr_math_general.h"  // sind_sp, cosd_sp
#include "tlvr_one_based.h"

namespace tlvr::molecular_crystals {

// ---- The conversion frame -----------------------------------------------------

void empty_conversion_result(Rigid_Molecule_Type* result) {
  if (result) *result = Rigid_Molecule_Type{};
}

bool conversion_input_accepted(const Rigid_Molecule_Type& molecule, const Conversion_Frame& frame) {
  if (molecule.coord_type != frame.from_kind) {
    set_mol_error(frame.wrong_kind_message);
    return false;
  }
  if (molecule.n_atoms < 1) {
    set_mol_error(frame.no_atoms_message);
    return false;
  }
  return true;
}

void deliver_conversion(const Rigid_Molecule_Type& work, Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result,
                        std::string_view not_dimensioned_message) {
  if (!result) {
    molecule = work;
    return;
  }
  Clear_Molecule(*result, work.n_atoms);
  if (result->n_atoms <= 0) {
    set_mol_error(not_dimensioned_message);
    return;
  }
  *result = work;
}

// ---- Conversions ----------------------------------------------------------------

void Spherical_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "S", "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Cartesian: No atoms are defined",
      "Error in Spherical to Cartesian: The optional variable was not dimensioned!"};
  run_conversion(molecule, result, frame, [](Rigid_Molecule_Type& work) {
    for (auto& xyz : work.atom_coord) {
      const float r = xyz[0], theta = xyz[1], phi = xyz[2];
      const float st = math_general::sind_sp(theta), ct = math_general::cosd_sp(theta);
      const float sp = math_general::sind_sp(phi), cp = math_general::cosd_sp(phi);
      xyz = {st * cp * r, st * sp * r, ct * r};
    }
    work.coord_type = std::string(1, 'C');  // from a temporary: a literal trips a false -Wrestrict of gcc 12
    return true;
  });
}

// ---- Connectivity ---------------------------------------------------------------

namespace {

using math_3d::difference;
using math_3d::dot;
using math_3d::euclidean_length;
using math_3d::scaled;

using math_3d::Vec3f;

// Angle in degrees between two vectors, by the arc tangent of Vector_Angle:
// exact also for bonds near 0 and 180 degrees.
float angle_between(const Vec3f& a, const Vec3f& b) {
  return geometry::Vector_Angle(std::span<const float>(a), std::span<const float>(b));
}

// A torsion within 0.001 of -180 is stored as 180.
float stored_torsion(float t) { return std::fabs(t + 180.0f) <= 0.001f ? 180.0f : t; }

// Hydrogen is the species "H" alone (leading blanks allowed, upper case only).
bool is_hydrogen(const std::string& species) { return text::stripped(species) == "H"; }

// The neighbour and distance tables of one connectivity search, n by n,
// addressed by atom numbers from 1. A neighbour pair i < j holds i (the lower
// number) in both cells of the neighbour table and its distance in both
// cells of the distance table; everything else is 0.
struct Neighbour_Tables {
  int n = 0;
  std::vector<int> neighbour;
  std::vector<float> distance;

  int& cell(int i, int j) { return neighbour[zero_based(i) * static_cast<std::size_t>(n) + zero_based(j)]; }
  float& dist(int i, int j) { return distance[zero_based(i) * static_cast<std::size_t>(n) + zero_based(j)]; }
};

Neighbour_Tables neighbour_tables(const Rigid_Molecule_Type& m, int n, float dmin, float dmax) {
  Neighbour_Tables t;
  t.n = n;
  t.neighbour.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
  t.distance.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f);
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const float d = geometry::Metric_Distance_Cart(at1(m.atom_coord, i), at1(m.atom_coord, j));
      if (d < dmin || d > dmax) continue;
      if (is_hydrogen(at1(m.atom_species, i)) && is_hydrogen(at1(m.atom_species, j))) continue;
      t.cell(i, j) = t.cell(j, i) = i;
      t.dist(i, j) = t.dist(j, i) = d;
    }
  }
  return t;
}

// True when every atom from 2 on has a neighbour numbered below it.
bool order_acceptable(Neighbour_Tables& t) {
  for (int i = 2; i <= t.n; ++i) {
    bool found = false;
    for (int j = 1; j < i && !found; ++j) found = t.cell(i, j) != 0;
    if (!found) return false;
  }
  return true;
}

// New order: atom 1, then each atom the first time it appears as a
// neighbour in a scan of the rows in numbering order. Atoms without any
// neighbour never appear there; they follow at the end in their old order,
// so that no atom is lost (they cannot get reference atoms and fail later).
std::vector<int> renumbered_order(Neighbour_Tables& t) {
  const int n = t.n;
  std::vector<int> order{1};
  std::vector<bool> placed(static_cast<std::size_t>(n), false);
  placed[0] = true;
  for (int k = 1; k <= n; ++k) {
    for (int m = 1; m <= n; ++m) {
      if (t.cell(k, m) != 0 && !placed[zero_based(m)]) {
        placed[zero_based(m)] = true;
        order.push_back(m);
      }
    }
  }
  for (int m = 2; m <= n; ++m)
    if (!placed[zero_based(m)]) order.push_back(m);
  return order;
}

// Puts the atom numbered order[p] (old numbering) at position p + 1, moving
// every per-atom array together.
void renumber_atoms(Rigid_Molecule_Type& m, const std::vector<int>& order) {
  const int n = static_cast<int>(order.size());
  std::vector<int> atom_at(order.size()), position_of(order.size());  // old number <-> present position
  for (int p = 1; p <= n; ++p) at1(atom_at, p) = at1(position_of, p) = p;
  for (int p = 1; p <= n; ++p) {
    const int wanted = at1(order, p);
    const int q = at1(position_of, wanted);
    if (q == p) continue;
    swap_molecule_atoms(m, p, q);
    const int displaced = at1(atom_at, p);
    at1(atom_at, q) = displaced;
    at1(position_of, displaced) = q;
    at1(atom_at, p) = wanted;
    at1(position_of, wanted) = p;
  }
}

// The reference atoms of atom i among the atoms 1 .. i-1.
struct Reference_Search {
  Neighbour_Tables& t;
  int i;

  static bool left_out(int j, int x1, int x2) { return j == x1 || j == x2; }

  // Nearest candidate at a positive distance from r, not x1 or x2; 0 if none.
  int nearest(int r, int x1 = 0, int x2 = 0) const {
    int best = 0;
    for (int j = 1; j < i; ++j) {
      if (left_out(j, x1, x2) || t.dist(r, j) <= 0.0f) continue;
      if (best == 0 || t.dist(r, j) < t.dist(r, best)) best = j;
    }
    return best;
  }

  // Candidates in row r whose neighbour cell is set and holds neither x1 nor x2.
  int count(int r, int x1, int x2 = 0) const {
    int c = 0;
    for (int j = 1; j < i; ++j)
      if (t.cell(r, j) != 0 && !left_out(t.cell(r, j), x1, x2)) ++c;
    return c;
  }

  // Lowest-numbered candidate other than x1 and x2.
  int lowest(int x1, int x2 = 0) const {
    for (int j = 1; j < i; ++j)
      if (!left_out(j, x1, x2)) return j;
    return 0;
  }
};

}  // namespace

void Connectivity(Rigid_Molecule_Type& molecule, std::optional<float> dmin, std::optional<float> dmax) {
  if (molecule.coord_type != "C") {
    set_mol_error("Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  const int n = molecule.n_atoms;
  if (n < 1) return;
  const float low = dmin.value_or(0.6f), high = dmax.value_or(3.0f);
  Neighbour_Tables t = neighbour_tables(molecule, n, low, high);
  if (n >= 2 && !order_acceptable(t)) {
    renumber_atoms(molecule, renumbered_order(t));
    t = neighbour_tables(molecule, n, low, high);
  }

  std::vector<Vec3<int>> references(static_cast<std::size_t>(n), Vec3<int>{});
  for (int i = 2; i <= n; ++i) {
    const Reference_Search s{t, i};
    const int n1 = s.nearest(i);
    if (n1 == 0) {
      set_mol_error("Error in Connectivity: Some Index are zeros");
      return;
    }
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      if (s.count(n1, n1) >= 1)
        n2 = s.nearest(n1, n1);
      else if (s.count(i, n1) >= 1)
        n2 = s.nearest(i, n1);
      if (n2 == 0) n2 = s.lowest(n1);
    }
    if (i >= 4) {
      if (s.count(n2, n1, n2) >= 1)
        n3 = s.nearest(n2, n1, n2);
      else if (s.count(n1, n1, n2) >= 1)
        n3 = s.nearest(n1, n1, n2);
      else if (s.count(i, n1, n2) >= 1)
        n3 = s.nearest(i, n1, n2);
      if (n3 == 0) n3 = s.lowest(n1, n2);
    }
    at1(references, i) = {n1, n2, n3};
  }
  for (int i = 1; i <= n; ++i) at1(molecule.atom_conn, i) = at1(references, i);
}

// ---- Cartesian and spherical to Z-matrix -------------------------------------------

namespace {

// The orientation a molecule placed in a crystal had before the conversion.
Mat3<float> old_orientation(const Rigid_Molecule_Type& m) {
  if (m.has_orient_matrix) return m.orient_matrix;
  Mat3<float> r{};
  Euler_Rotation_Matrix(m.rotation_kind, m.angles[0], m.angles[1], m.angles[2], r);
  return r;
}

Vec3f times(const Mat3<float>& a, const Vec3f& v) {
  Vec3f r{};
  for (int j = 0; j < 3; ++j) r[j] = a[j][0] * v[0] + a[j][1] * v[1] + a[j][2] * v[2];
  return r;
}

// Re-expresses the orientation (and, with a cell, the centre) of a molecule
// placed in a crystal for the Z-matrix frame: origin at atom 1, x towards
// atom 2, atom 3 in the xy plane on the +y side. Positions come from `mol`,
// the results go into `work`. False (error set) when atom 1 is off the
// origin and no cell can move the centre there.
bool reorient_for_zmatrix(const Rigid_Molecule_Type& mol, Rigid_Molecule_Type& work,
                          const crystal_metrics::Cell_Type* cell) {
  const Vec3f& r1 = mol.atom_coord[0];
  const Vec3f& r2 = mol.atom_coord[1];
  const Vec3f& r3 = mol.atom_coord[2];
  const Mat3<float> m = old_orientation(mol);

  const math_3d::Orthonormal_Frame frame = math_3d::orthonormal_frame(difference(r2, r1), difference(r3, r1));
  const Vec3f &e1 = frame.e1, &e2 = frame.e2, &e3 = frame.e3;
  const Mat3<float> f = {{{e1[0], e2[0], e3[0]}, {e1[1], e2[1], e3[1]}, {e1[2], e2[2], e3[2]}}};

  Mat3<float> mf{};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) mf[j][k] = m[j][0] * f[0][k] + m[j][1] * f[1][k] + m[j][2] * f[2][k];
  work.orient_matrix = mf;
  work.has_orient_matrix = true;
  // A matrix that is not orthogonal (only from a caller's own non-orthogonal
  // matrix) yields no angles: the old ones are kept.
  geometry::Get_PhiTheChi(mf, work.angles[0], work.angles[1], work.angles[2], "D");

  if (cell) {
    // Atom 1 sits at centre + Orth_Cr_cel (M r1); it becomes the new origin.
    const Vec3f shift = times(cell->Orth_Cr_cel, times(m, r1));
    for (int c = 0; c < 3; ++c) work.centre[c] = mol.centre[c] + shift[c];
  } else if (r1[0] * r1[0] + r1[1] * r1[1] + r1[2] * r1[2] > 1.0e-5f) {
    set_mol_error("Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
    return false;
  }
  return true;
}

}  // namespace

void Cartesian_to_Zmatrix(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result,
                          const crystal_metrics::Cell_Type* cell, std::optional<float> dmin,
                          std::optional<float> dmax) {
  static constexpr Conversion_Frame frame{
      "C", "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Zmatrix: Not atoms are defined",
      "Error in Cartesian_to_Zmatrix: The optional variable was not dimensioned!"};
  if (result == &molecule) result = nullptr;  // the molecule as its own result: convert in place
  empty_conversion_result(result);
  if (!conversion_input_accepted(molecule, frame)) return;
  const int n = molecule.n_atoms;
  if (n < 3) {
    set_mol_error("Error in Cartesian_to_Zmatrix: You need at least three atoms");
    return;
  }
  if (!molecule.has_connectivity) {
    Connectivity(molecule, dmin, dmax);
    if (mol_error) {
      set_mol_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    molecule.has_connectivity = true;
  }

  Rigid_Molecule_Type work;
  Clear_Molecule(work, n);
  work = molecule;
  const auto& r = molecule.atom_coord;
  work.atom_coord[0] = {0.0f, 0.0f, 0.0f};
  work.atom_conn[0] = {0, 0, 0};
  work.atom_coord[1] = {euclidean_length(difference(r[1], r[0])), 0.0f, 0.0f};
  work.atom_conn[1] = {1, 0, 0};
  if (molecule.atom_conn[2][0] == 1) {
    work.atom_conn[2] = {1, 2, 0};
    work.atom_coord[2] = {euclidean_length(difference(r[2], r[0])), angle_between(difference(r[2], r[0]), difference(r[1], r[0])), 0.0f};
  } else {
    work.atom_conn[2] = {2, 1, 0};
    work.atom_coord[2] = {euclidean_length(difference(r[2], r[1])), angle_between(difference(r[2], r[1]), difference(r[0], r[1])), 0.0f};
  }

  if (molecule.in_crystal && !reorient_for_zmatrix(molecule, work, cell)) return;

  for (int i = 4; i <= n; ++i) {
    const Vec3<int>& refs = at1(molecule.atom_conn, i);
    // Reference atoms must be earlier atoms of this molecule; 0 or a number
    // outside it leaves the atom without a place.
    const bool usable = std::all_of(refs.begin(), refs.end(), [n](int k) { return k >= 1 && k <= n; });
    if (!usable) {
      set_mol_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                    text::pad_to(at1(molecule.atom_label, i), mol_atom_label_width));
      return;
    }
    Cartesian_Point_To_Zmatrix(at1(work.atom_coord, i), at1(r, i), at1(r, refs[0]), at1(r, refs[1]),
                               at1(r, refs[2]));
  }
  work.coord_type = "Z";
  deliver_conversion(work, molecule, result, frame.not_dimensioned_message);
}

void Spherical_to_ZMatrix(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result,
                          const crystal_metrics::Cell_Type* cell) {
  static constexpr Conversion_Frame frame{
      "S", "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_ZMatrix: No atoms are defined",
      "Error in Spherical to ZMatrix: The optional variable was not dimensioned!"};
  run_chained_conversion(
      molecule, result, frame, [](Rigid_Molecule_Type& work) { Spherical_to_Cartesian(work); },
      "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!",
      [cell](Rigid_Molecule_Type& work) { Cartesian_to_Zmatrix(work, nullptr, cell); },
      "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
}

// ---- One atom ---------------------------------------------------------------------

void Zmatrix_Point_To_Cartesian(const Vec3<float>& zm, Vec3<float>& x, const Vec3<float>& ref_dist,
                                const Vec3<float>& ref_angle, const Vec3<float>& ref_torsion) {
  const float d = zm[0], theta = zm[1], tau = zm[2];
  // Sines from the sine routine, not from 1 - cos^2, which loses them near 0
  // and 180 degrees.
  const float ca = math_general::cosd_sp(theta);
  const float sa = std::fabs(math_general::sind_sp(theta));  // the bond angle's sine is taken non-negative
  const float ct = math_general::cosd_sp(tau);
  const float sign = tau < 0.0f ? -1.0f : 1.0f;                // the torsion's sign alone sets the side
  const float q1 = d * ca, q2 = d * sa * ct, q3 = d * sa * std::fabs(math_general::sind_sp(tau)) * sign;

  const math_3d::Orthonormal_Frame frame =
      math_3d::orthonormal_frame(difference(ref_angle, ref_dist), difference(ref_torsion, ref_angle));
  const Vec3f &e1 = frame.e1, &e2 = frame.e2, &nrm = frame.e3;
  for (int c = 0; c < 3; ++c) x[c] = ref_dist[c] + q1 * e1[c] + q2 * e2[c] + q3 * nrm[c];
}

void Cartesian_Point_To_Zmatrix(Vec3<float>& zm, const Vec3<float>& x, const Vec3<float>& ref_dist,
                                const Vec3<float>& ref_angle, const Vec3<float>& ref_torsion) {
  const Vec3f u = difference(x, ref_dist);
  const float d = euclidean_length(u);
  const float theta = angle_between(u, difference(ref_angle, ref_dist));
  const float tau = stored_torsion(geometry::Torsion_Angle(x, ref_dist, ref_angle, ref_torsion));
  zm = {d, theta, tau};
}

}  // namespace tlvr::molecular_crystals
