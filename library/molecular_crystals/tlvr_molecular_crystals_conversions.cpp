// Molecule conversions out of Z-matrix and Cartesian form, and the chained
// conversions through Cartesian coordinates.
#include "tlvr_molecular_crystals.h"
#include "tlvr_molecular_crystals_internal.h"

#include <algorithm>  // min
#include <cmath>      // sqrt, fabs
#include <string>

#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::molecular_crystals {

namespace {

using math_3d::difference;
using math_3d::euclidean_length;
using math_3d::times;

using math_3d::cross_product_sp;
using math_general::cosd_sp;
using math_general::sind_sp;

// A unit vector perpendicular to the unit vector e: e crossed with the axis
// along which e is shortest.
Vec3<float> unit_perpendicular(const Vec3<float>& e) {
  std::size_t k = 0;
  for (std::size_t i = 1; i < 3; ++i)
    if (std::fabs(e[i]) < std::fabs(e[k])) k = i;
  Vec3<float> axis{};
  axis[k] = 1.0f;
  const Vec3<float> p = cross_product_sp(e, axis);
  const float lp = euclidean_length(p);
  return {p[0] / lp, p[1] / lp, p[2] / lp};
}

// Position of an atom at distance d from r1, bond angle theta at r1 towards
// r2 and torsion tau about r1->r2 measured from r3, all angles in degrees.
// When r1 and r2 coincide the bond axis is taken along +x; when the three
// reference atoms are on one line any plane through that line serves (the
// torsion has no meaning there): the distance and the bond angle still hold.
Vec3<float> placed_from_references(float d, float theta, float tau, const Vec3<float>& r1, const Vec3<float>& r2,
                                   const Vec3<float>& r3) {
  // Sines from the sine routine, not from 1 - cos^2, which loses them near 0
  // and 180 degrees; the torsion's sign alone sets the side.
  const float ct = cosd_sp(theta);
  const float st = std::fabs(sind_sp(theta));
  const float cp = cosd_sp(tau);
  const float sign = tau < 0.0f ? -1.0f : 1.0f;
  const float lx = d * ct;
  const float ly = d * st * cp;
  const float lz = sign * d * st * std::fabs(sind_sp(tau));

  const Vec3<float> bond = difference(r2, r1);
  const float lb = euclidean_length(bond);
  const Vec3<float> e1 = lb > 0.0f ? Vec3<float>{bond[0] / lb, bond[1] / lb, bond[2] / lb} : Vec3<float>{1.0f, 0.0f, 0.0f};
  const Vec3<float> w = cross_product_sp(bond, difference(r3, r2));
  const float lw = euclidean_length(w);
  const Vec3<float> en = lw > 0.0f ? Vec3<float>{w[0] / lw, w[1] / lw, w[2] / lw} : unit_perpendicular(e1);
  const Vec3<float> e2 = cross_product_sp(en, e1);
  Vec3<float> x{};
  for (std::size_t r = 0; r < 3; ++r) x[r] = lx * e1[r] + ly * e2[r] + lz * en[r] + r1[r];
  return x;
}

// Atom number from a connectivity entry, when it names an atom of the
// molecule.
bool is_atom_number(int number, int n) { return number >= 1 && number <= n; }

}  // namespace

// ---- Z-matrix to Cartesian -------------------------------------------------------

void Zmatrix_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{"Z", "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                                          "Error in Zmatrix_to_Cartesian: Not atoms are defined", {}};
  run_conversion(molecule, result, frame, [](Rigid_Molecule_Type& w) {
    const int n = std::min({w.n_atoms, static_cast<int>(w.atom_coord.size()), static_cast<int>(w.atom_conn.size())});
    auto& xyz = w.atom_coord;
    auto& conn = w.atom_conn;
    if (n >= 1) {
      xyz[0] = {0.0f, 0.0f, 0.0f};
      conn[0] = {0, 0, 0};
    }
    if (n >= 2) {
      xyz[1] = {xyz[1][0], 0.0f, 0.0f};
      conn[1] = {1, 0, 0};
    }
    if (n >= 3) {
      const float d3 = xyz[2][0];
      const float theta3 = xyz[2][1];
      if (conn[2][0] == 1) {
        conn[2] = {1, 2, 0};
        xyz[2] = {d3 * cosd_sp(theta3), d3 * sind_sp(theta3), 0.0f};
      } else {
        conn[2] = {2, 1, 0};
        const float t = 180.0f - theta3;
        xyz[2] = {xyz[1][0] + d3 * cosd_sp(t), d3 * sind_sp(t), 0.0f};
      }
    }
    for (int i = 4; i <= n; ++i) {
      const Vec3<int>& refs = at1(conn, i);
      if (!is_atom_number(refs[0], n) || !is_atom_number(refs[1], n) || !is_atom_number(refs[2], n)) continue;
      Vec3<float>& atom = at1(xyz, i);
      atom = placed_from_references(atom[0], atom[1], atom[2], at1(xyz, refs[0]), at1(xyz, refs[1]),
                                    at1(xyz, refs[2]));
    }
    w.coord_type = std::string(1, 'C');
    return true;
  });
}

// ---- Cartesian to fractional -----------------------------------------------------

void Cartesian_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "C", "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable", {}};
  run_conversion(molecule, result, frame, [&cell](Rigid_Molecule_Type& w) {
    if (!w.in_crystal) {
      set_mol_error("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
      return false;
    }
    if (!w.has_orient_matrix) {
      Euler_Rotation_Matrix(w.rotation_kind, w.angles[0], w.angles[1], w.angles[2], w.orient_matrix);
      w.has_orient_matrix = true;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(w.n_atoms), w.atom_coord.size());
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3<float> f = times(cell.Orth_Cr_cel, times(w.orient_matrix, w.atom_coord[i]));
      for (std::size_t r = 0; r < 3; ++r) w.atom_coord[i][r] = w.centre[r] + f[r];
    }
    w.coord_type = std::string(1, 'F');
    return true;
  });
}

// ---- Cartesian to spherical ------------------------------------------------------

void Cartesian_to_Spherical(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "C", "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Spherical: No atoms are defined", {}};
  run_conversion(molecule, result, frame, [](Rigid_Molecule_Type& w) {
    const std::size_t n = std::min(static_cast<std::size_t>(w.n_atoms), w.atom_coord.size());
    for (std::size_t i = 0; i < n; ++i) {
      Vec3<float>& atom = w.atom_coord[i];
      float r = 0.0f, theta = 0.0f, phi = 0.0f;
      math_3d::get_spheric_coord_sp(atom, r, theta, phi, "D");
      atom = {r, theta, phi};
    }
    w.coord_type = std::string(1, 'S');
    return true;
  });
}

// ---- Chained through Cartesian coordinates -------------------------------------------

void Zmatrix_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                           Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "Z", "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Fractional: No atoms found", {}};
  // The two steps run without a test between or after them: a molecule that
  // is not placed in a crystal is handed out in its Cartesian form, with the
  // error state of the refused second step.
  run_conversion(molecule, result, frame, [&cell](Rigid_Molecule_Type& w) {
    Zmatrix_to_Cartesian(w);
    Cartesian_to_Fractional(w, cell);
    return true;
  });
}

void Spherical_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "S", "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Fractional: No atoms are defined", {}};
  run_chained_conversion(
      molecule, result, frame, [](Rigid_Molecule_Type& w) { Spherical_to_Cartesian(w); },
      "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!",
      [&cell](Rigid_Molecule_Type& w) { Cartesian_to_Fractional(w, cell); },
      "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
}

void Zmatrix_to_Spherical(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "Z", "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Spherical: No atoms are defined", {}};
  run_chained_conversion(
      molecule, result, frame, [](Rigid_Molecule_Type& w) { Zmatrix_to_Cartesian(w); },
      "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
      [](Rigid_Molecule_Type& w) { Cartesian_to_Spherical(w); },
      "Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!");
}

void Fractional_to_Spherical(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "F", "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Spherical: No atoms are defined", {}};
  run_chained_conversion(
      molecule, result, frame, [&cell](Rigid_Molecule_Type& w) { Fractional_to_Cartesian(w, cell); },
      "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!",
      [](Rigid_Molecule_Type& w) { Cartesian_to_Spherical(w); },
      "Error in Fractional_to_Spherical: Intermediate procedure fail (II)!");
}

void Fractional_to_Zmatrix(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                           Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "F", "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Zmatrix: No atoms are defined", {}};
  run_chained_conversion(
      molecule, result, frame, [&cell](Rigid_Molecule_Type& w) { Fractional_to_Cartesian(w, cell); },
      "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!",
      [&cell](Rigid_Molecule_Type& w) { Cartesian_to_Zmatrix(w, nullptr, &cell); },
      "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
}

}  // namespace tlvr::molecular_crystals
