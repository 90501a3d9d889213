// Reference atoms, the own Cartesian frame of a molecule, and fractional to
// Cartesian coordinates.
#include "tlvr_molecular_crystals.h"
#include "tlvr_molecular_crystals_internal.h"

#include <cmath>    // sqrt
#include <string>
#include <utility>  // move

#include "tlvr_math_3d.h"

namespace tlvr::molecular_crystals {

namespace {

using math_3d::dot;
using math_3d::euclidean_length;
using math_3d::scaled;
using math_3d::times;
using math_3d::transpose_times;


// An atom number that is not already at its place must name an atom.
bool names_atom_or_stays(int number, int place, int n_atoms) {
  return number == place || (number >= 1 && number <= n_atoms);
}

// Moves atom k to place t (t < k); atoms t..k-1 move one place up. With a
// connectivity, every entry follows its atom: k becomes t, t..k-1 rise by one.
void move_atom_down(Rigid_Molecule_Type& w, int k, int t) {
  for (int j = k; j > t; --j) swap_molecule_atoms(w, j - 1, j);
  if (!w.has_connectivity) return;
  for (auto& links : w.atom_conn)
    for (int& n : links) {
      if (n == k)
        n = t;
      else if (n >= t && n < k)
        ++n;
    }
}

}  // namespace

void Fix_Reference(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result, std::optional<int> origin_atom,
                   std::optional<int> xaxis_atom, std::optional<int> xyplane_atom) {
  // A result that is the molecule itself means in place: emptying it first
  // would lose the input.
  if (result == &molecule) result = nullptr;
  empty_conversion_result(result);
  int o = origin_atom.value_or(1);
  int x = xaxis_atom.value_or(2);
  int p = xyplane_atom.value_or(3);
  Init_Err_Molec();

  if (o == x) {
    set_mol_error("The atom defining origin and X axis is the same");
    return;
  }
  if (p == o || p == x) {
    set_mol_error("The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  const int n = molecule.n_atoms;
  if (!names_atom_or_stays(o, 1, n) || !names_atom_or_stays(x, 2, n) || !names_atom_or_stays(p, 3, n)) {
    set_mol_error("Error in Fix_Reference: A reference atom number is outside the atoms of the molecule");
    return;
  }

  Rigid_Molecule_Type w = molecule;
  if (o != 1) {
    move_atom_down(w, o, 1);
    if (x < o) ++x;
    if (p < o) ++p;
  }
  if (x != 2) {
    move_atom_down(w, x, 2);
    if (p < x) ++p;
  }
  if (p != 3) move_atom_down(w, p, 3);

  if (result) {
    Clear_Molecule(*result, w.n_atoms);
    if (result->n_atoms <= 0) {
      set_mol_error("Error in Fix_Reference: The optional variable was not dimensioned!");
      return;
    }
    *result = std::move(w);
  } else {
    molecule = std::move(w);
  }
}

void Fix_Orient_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result, std::optional<int> origin_atom,
                          std::optional<int> xaxis_atom, std::optional<int> xyplane_atom, Mat3<float>* axes_matrix) {
  if (result == &molecule) result = nullptr;
  empty_conversion_result(result);
  Rigid_Molecule_Type w;
  Fix_Reference(molecule, &w, origin_atom.value_or(1), xaxis_atom.value_or(2), xyplane_atom.value_or(3));
  if (mol_error) return;

  auto& p = w.atom_coord;
  if (w.n_atoms < 3 || p.size() < 3) {
    set_mol_error("Error in Fix_Orient_Cartesian: Three reference atoms are needed to fix the frame");
    return;
  }
  const Vec3<float> origin = p[0];
  for (std::size_t i = 1; i < p.size(); ++i)
    for (int k = 0; k < 3; ++k) p[i][k] -= origin[k];
  p[0] = {0.0f, 0.0f, 0.0f};

  const float x_length = euclidean_length(p[1]);
  if (!(x_length > frame_min_distance)) {
    set_mol_error("Error in Fix_Orient_Cartesian: The origin and X axis atoms are at the same place");
    return;
  }
  const Vec3<float> normal = math_3d::cross_product_sp(scaled(p[1], 1.0f / x_length), p[2]);
  const float normal_length = euclidean_length(normal);
  if (!(normal_length > frame_min_distance)) {
    set_mol_error("Error in Fix_Orient_Cartesian: The three reference atoms lie on one line");
    return;
  }
  // The axes themselves in double, orthonormal also for reference atoms
  // close to one line.
  const math_3d::Orthonormal_Frame frame = math_3d::orthonormal_frame(p[1], p[2]);
  const Vec3<float> &e1 = frame.e1, &e2 = frame.e2, &e3 = frame.e3;

  if (axes_matrix)
    for (int i = 0; i < 3; ++i) (*axes_matrix)[i] = {e1[i], e2[i], e3[i]};
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = {dot(e1, p[i]), dot(e2, p[i]), dot(e3, p[i])};

  if (result)
    *result = std::move(w);
  else
    molecule = std::move(w);
}

void Fractional_to_Cartesian(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "F", "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
      "Error in Fractional_to_Cartesian: No atoms are defined",
      "Error in Fractional to Cartesian: The optional variable was not dimensioned!"};
  if (result == &molecule) result = nullptr;
  run_conversion(molecule, result, frame, [&cell](Rigid_Molecule_Type& w) {
    const Mat3<float>& to_cartesian = cell.Cr_Orth_cel;
    if (w.in_crystal) {
      if (!w.has_orient_matrix) {
        Euler_Rotation_Matrix(w.rotation_kind, w.angles[0], w.angles[1], w.angles[2], w.orient_matrix);
        w.has_orient_matrix = true;
      }
      for (auto& x : w.atom_coord) {
        const Vec3<float> d = {x[0] - w.centre[0], x[1] - w.centre[1], x[2] - w.centre[2]};
        x = transpose_times(w.orient_matrix, times(to_cartesian, d));
      }
    } else {
      for (auto& x : w.atom_coord) x = times(to_cartesian, x);
      Fix_Orient_Cartesian(w);
      if (mol_error) return false;
    }
    w.coord_type = std::string(1, 'C');  // from a temporary: a literal trips a false -Wrestrict of gcc 12
    return true;
  });
}

}  // namespace tlvr::molecular_crystals
