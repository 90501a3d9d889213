// The engine's molecules of its Z-matrix groups: the record's two
// initialisers, Z-matrix to Cartesian coordinates in the molecule frame,
// the molecule frame to fractional coordinates, the connectivity and the
// Cartesian to Z-matrix conversion, the listing, and the placing of the
// atoms of every Z-matrix group of a phase.
#include <algorithm>
#include <array>
#include <cctype>  // toupper
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_rigid_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::engine {

namespace {

namespace fio = tlvr::fortran_io;
namespace mc = tlvr::molecular_crystals;
using M3 = crystal_metrics::Mat3<float>;
using V3 = std::array<float, 3>;
// The atom slots hold angles in radians while the molecule records hold them in degrees;
// Place_Rigid_Molecules converts with this factor as it fills a record.
constexpr double to_degrees = 57.29577951308232;

V3 times(const M3& m, const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
V3 minus(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float length(const V3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// A vector of zero length comes back as zero instead of being divided by 0, so coincident atoms
// give no NaN here.
V3 unit(const V3& a) {
  const float l = length(a);
  return l > 0.0f ? V3{a[0] / l, a[1] / l, a[2] / l} : V3{0, 0, 0};
}
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Only records the error in the shared state. The caller must still return by itself, and a later
// call replaces the earlier message, as Cartesian_to_Zmatrix does with the one from Connectivity.
void fail(std::string_view message) {
  Rigid_Body_State.Molecule_Error = true;
  Rigid_Body_State.Molecule_Error_Message = text::cut_to(message, 132);
}
void clear_error() {
  Rigid_Body_State.Molecule_Error = false;
  Rigid_Body_State.Molecule_Error_Message.clear();
}

// Reference number k of atom i (numbered from 1) when it names an atom placed
// before it.
bool usable(int k, int i) { return k >= 1 && k < i; }

}  // namespace

namespace rb_molecule {

// Sizes the per-atom arrays to n zeroed or empty entries and leaves the other fields, such as the
// name and the Euler matrix, as they were. For n <= 0 the arrays end up empty and Natoms keeps its
// old value, which is why the loops elsewhere are bounded by the smaller of Natoms and the size of
// I_Coor.
void Rb_Allocate_Molecule(Rb_Molecule_Type& m, int n) {
  m.AtName.clear();
  m.AtSymb.clear();
  m.I_Coor.clear();
  m.Biso.clear();
  m.Occ.clear();
  m.Conn.clear();
  m.Allocated = false;
  if (n <= 0) return;
  const std::size_t s = static_cast<std::size_t>(n);
  m.Natoms = n;
  m.AtName.assign(s, std::string());
  m.AtSymb.assign(s, std::string());
  m.I_Coor.assign(s, V3{});
  m.Biso.assign(s, 0.0f);
  m.Occ.assign(s, 0.0f);
  m.Conn.assign(s, {0, 0, 0});
  m.Allocated = true;
}

// Unlike Rb_Allocate_Molecule alone, this also resets the fields that are not per atom.
void Rb_Clear_Molecule(Rb_Molecule_Type& m, int n) {
  m = Rb_Molecule_Type{};
  Rb_Allocate_Molecule(m, n);
}

// Expects I_Coor as distance, bond angle and torsion, angles in degrees. The atoms are built in
// order into x while the Z-matrix values are still read from m, so m changes only at the final
// assignment. The first three atoms fix the frame: atom 1 at the origin, atom 2 on the x axis,
// atom 3 in the xy plane.
void Rb_Zmatrix_to_Cartesian(Rb_Molecule_Type& m) {
  Rb_Molecule_Type w;
  Rb_Clear_Molecule(w, m.Natoms);
  w = m;
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.I_Coor.size()));
  std::vector<V3> x(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const V3 z = m.I_Coor[k];
    auto& conn = w.Conn[k];
    if (i == 1) {
      x[k] = {0, 0, 0};
      conn = {0, 0, 0};
    } else if (i == 2) {
      x[k] = {z[0], 0, 0};
      conn = {1, 0, 0};
    } else if (i == 3) {
      const float d = z[0], a = z[1];
      if (conn[0] == 1) {
        conn = {1, 2, 0};
        x[k] = {d * math_general::cosd_sp(a), d * math_general::sind_sp(a), 0};
      } else {
        conn = {2, 1, 0};
        // The bond angle sits at atom 2, whose partner atom 1 lies towards -x, hence the
        // supplement. With atom 2 at x = 1.5, d = 1 and a = 120, the direction is 60 degrees from
        // +x and the atom lands at (2.0, 0.866, 0).
        x[k] = {d * math_general::cosd_sp(180.0f - a) + x[1][0], d * math_general::sind_sp(180.0f - a), 0};
      }
    } else if (usable(conn[0], i) && usable(conn[1], i) && usable(conn[2], i)) {
      // The three references are numbered below i, so their entries in x are already filled; a
      // forward reference would read a position still at zero.
      mc::Zmatrix_Point_To_Cartesian(z, x[k], x[static_cast<std::size_t>(conn[0] - 1)],
                                     x[static_cast<std::size_t>(conn[1] - 1)], x[static_cast<std::size_t>(conn[2] - 1)]);
    } else {
      x[k] = z;  // an atom without its references keeps its three values
    }
  }
  for (int i = 1; i <= n; ++i) w.I_Coor[static_cast<std::size_t>(i - 1)] = x[static_cast<std::size_t>(i - 1)];
  w.Coor_Type = "C";
  m = w;
}

void Rb_Cartesian_to_Fractional(Rb_Molecule_Type& m, const crystal_metrics::Cell_Type& cell) {
  Rb_Molecule_Type w;
  Rb_Clear_Molecule(w, m.Natoms);
  w = m;
  for (V3& x : w.I_Coor) {
    // The order matters: Euler turns the molecule frame into the Cartesian crystal frame,
    // Orth_Cr_cel turns that into cell fractions, and only then can Xcentre, itself in fractions,
    // be added. Coor_Type is not checked, so the caller must pass Cartesian coordinates.
    const V3 f = times(cell.Orth_Cr_cel, times(m.Euler, x));
    for (int k = 0; k < 3; ++k) x[static_cast<std::size_t>(k)] = f[static_cast<std::size_t>(k)] + m.Xcentre[static_cast<std::size_t>(k)];
  }
  w.Coor_Type = "F";
  m = w;
}

// Rewrites Conn from distances, so I_Coor must be Cartesian. References always point to
// lower-numbered atoms, as Rb_Zmatrix_to_Cartesian needs. In a chain 1-2-3-4 atom 4 gets (3, 2,
// 1); when atoms 2, 3 and 4 are bonded only to atom 1, it gets (1, 2, 3) through the fallbacks.
void Connectivity(Rb_Molecule_Type& m, float dmin, float dmax) {
  clear_error();
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.I_Coor.size()));
  if (n < 1) return;
  const std::size_t s = static_cast<std::size_t>(n);
  // An entry of 0 means "no bond". Each accepted distance is stored both ways round, so bonded()
  // can be asked in either order.
  std::vector<float> dist(s * s, 0.0f);
  auto d = [&](int i, int j) -> float& { return dist[static_cast<std::size_t>(i - 1) * s + static_cast<std::size_t>(j - 1)]; };
  auto is_h = [&](int i) { return text::stripped(m.AtName[static_cast<std::size_t>(i - 1)]) == "H"; };
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float r = geometry::Metric_Distance_Cart(m.I_Coor[static_cast<std::size_t>(i - 1)], m.I_Coor[static_cast<std::size_t>(j - 1)]);
      if (r >= dmin && r <= dmax && !(is_h(i) && is_h(j))) d(i, j) = d(j, i) = r;
    }
  auto bonded = [&](int i, int j) { return i != j && d(i, j) > 0.0f; };
  bool zeros = false;
  m.Conn[0] = {0, 0, 0};
  for (int i = 2; i <= n; ++i) {
    int n1 = 0;
    // The first reference is the nearest bonded atom before i; the strict comparison keeps the
    // lower number when two distances are equal. Without such a bond atom 1 is taken.
    for (int j = 1; j < i; ++j)
      if (bonded(i, j) && (n1 == 0 || d(i, j) < d(i, n1))) n1 = j;
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    // The lowest-numbered earlier atom bonded to `to` that precedes `before`
    // and is none of the excluded ones.
    auto lowest_bonded = [&](int to, int before, int ex1, int ex2) {
      for (int k = 1; k < before; ++k)
        if (k != ex1 && k != ex2 && bonded(to, k)) return k;
      return 0;
    };
    // The last resort, which asks for no bond. From atom 3 on one number is left after one
    // exclusion, and from atom 4 on after two, so it then finds a reference.
    auto lowest_free = [&](int ex1, int ex2) {
      for (int k = 1; k < i; ++k)
        if (k != ex1 && k != ex2) return k;
      return 0;
    };
    if (i >= 3) {
      // Preference for the angle reference: an atom bonded to n1 and numbered below it, then
      // another atom bonded to i itself, then any other earlier atom.
      n2 = lowest_bonded(n1, n1, n1, 0);
      if (n2 == 0) n2 = lowest_bonded(i, i, n1, 0);
      if (n2 == 0) n2 = lowest_free(n1, 0);
    }
    if (i >= 4) {
      // The torsion reference follows the same idea one bond further out: first a neighbour of n2,
      // then of n1, then of i. n1 and n2 are excluded throughout, since a torsion needs distinct
      // atoms.
      n3 = lowest_bonded(n2, n2, n1, n2);
      if (n3 == 0) n3 = lowest_bonded(n1, n1, n1, n2);
      if (n3 == 0) n3 = lowest_bonded(i, i, n1, n2);
      if (n3 == 0) n3 = lowest_free(n1, n2);
    }
    m.Conn[static_cast<std::size_t>(i - 1)] = {n1, n2, n3};
    if (n1 == 0 || (i >= 3 && n2 == 0) || (i >= 4 && n3 == 0)) zeros = true;
  }
  if (zeros) fail("Error in Connectivity: Some Index are zeros");
}

// Needs Cartesian coordinates; dmin and dmax matter only when the connectivity has yet to be
// built. The results gather in w, so on an error the coordinates, the Euler matrix and the centre
// of m stay as they were, though Conn may already be new. The caller learns of a failure from
// Molecule_Error.
void Cartesian_to_Zmatrix(Rb_Molecule_Type& m, const crystal_metrics::Cell_Type& cell, float dmin, float dmax) {
  clear_error();
  if (!m.Connect_Set) {
    Connectivity(m, dmin, dmax);
    if (Rigid_Body_State.Molecule_Error) {
      fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    m.Connect_Set = true;
  }
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.I_Coor.size()));
  if (n < 1) return;
  Rb_Molecule_Type w;
  Rb_Clear_Molecule(w, m.Natoms);
  w = m;
  const auto& x = m.I_Coor;
  // The Z-matrix frame: atom 1 at the origin, atom 2 on x, atom 3 in the xy
  // plane (any frame with e1 along atom 2 for two atoms).
  V3 e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1};
  if (n >= 2) {
    e1 = unit(minus(x[1], x[0]));
    V3 side = n >= 3 ? minus(x[2], x[0]) : V3{0, 0, 0};
    // With two atoms, or three on a line, there is no plane to define e3. A helper axis replaces
    // the third atom: x, unless e1 lies nearly along x, then y. For e1 = (1, 0, 0) the helper is
    // y, which gives e3 = z and e2 = y. Otherwise e3 would be zero and the matrix below no
    // rotation.
    if (length(cross(e1, side)) < 1e-6f) side = std::fabs(e1[0]) < 0.9f ? V3{1, 0, 0} : V3{0, 1, 0};
    e3 = unit(cross(e1, side));
    e2 = cross(e3, e1);
  }
  // The axes are the columns, so f takes Z-matrix coordinates to the old molecule frame: (1, 0, 0)
  // becomes e1. As rows they would give the inverse rotation.
  const M3 f = {{{e1[0], e2[0], e3[0]}, {e1[1], e2[1], e3[1]}, {e1[2], e2[2], e3[2]}}};
  w.I_Coor[0] = {0, 0, 0};
  w.Conn[0] = {0, 0, 0};
  if (n >= 2) {
    w.I_Coor[1] = {length(minus(x[1], x[0])), 0, 0};
    w.Conn[1] = {1, 0, 0};
  }
  if (n >= 3) {
    // Atom 3 can only refer to atoms 1 and 2; any first reference other than 1 counts as 2, the
    // same choice Rb_Zmatrix_to_Cartesian makes.
    const int n1 = m.Conn[2][0] == 1 ? 1 : 2, n2 = n1 == 1 ? 2 : 1;
    w.Conn[2] = {n1, n2, 0};
    const V3 b = minus(x[2], x[static_cast<std::size_t>(n1 - 1)]), c = minus(x[static_cast<std::size_t>(n2 - 1)], x[static_cast<std::size_t>(n1 - 1)]);
    const float dd = length(b);
    // The cosine of the angle at n1 between atom 3 and n2. If either distance is 0 the value 1
    // stands in, giving an angle of 0 instead of a division by zero.
    const float cosine = dd * length(c) > 0.0f ? (b[0] * c[0] + b[1] * c[1] + b[2] * c[2]) / (dd * length(c)) : 1.0f;
    w.I_Coor[2] = {dd, math_general::acosd_sp(cosine), 0};
  }
  for (int i = 4; i <= n; ++i) {
    const auto& conn = m.Conn[static_cast<std::size_t>(i - 1)];
    if (!usable(conn[0], i) || !usable(conn[1], i) || !usable(conn[2], i)) {
      fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " + m.AtName[static_cast<std::size_t>(i - 1)]);
      return;
    }
    // Reads the untouched Cartesian positions in x, not the entries of w already converted.
    // Distances, angles and torsions do not depend on the frame, so the old one serves.
    mc::Cartesian_Point_To_Zmatrix(w.I_Coor[static_cast<std::size_t>(i - 1)], x[static_cast<std::size_t>(i - 1)],
                                   x[static_cast<std::size_t>(conn[0] - 1)], x[static_cast<std::size_t>(conn[1] - 1)],
                                   x[static_cast<std::size_t>(conn[2] - 1)]);
  }
  // Crystal vector = Euler x: the new frame turns Z-matrix coordinates into
  // the old molecule frame (F y + x_1), so Euler' = Euler F and the centre
  // moves to the old place of atom 1.
  M3 euler{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) euler[i][j] = m.Euler[i][0] * f[0][j] + m.Euler[i][1] * f[1][j] + m.Euler[i][2] * f[2][j];
  w.Euler = euler;
  w.Euler_Set = true;
  // The polar angles are derived again, in degrees, so that they describe the new matrix and not
  // the old orientation.
  geometry::Get_PhiTheChi(euler, w.Orient[0], w.Orient[1], w.Orient[2], "D");
  // Atom 1 is given in the old frame, so the old matrix m.Euler has to turn it, not the new one.
  // The shift is then in cell fractions like Xcentre.
  const V3 shift = times(cell.Orth_Cr_cel, times(m.Euler, x[0]));
  for (int k = 0; k < 3; ++k) w.Xcentre[static_cast<std::size_t>(k)] = shift[static_cast<std::size_t>(k)] + m.Xcentre[static_cast<std::size_t>(k)];
  w.Coor_Type = "Z";
  m = w;
}

void List_Molecule(const Rb_Molecule_Type& m, int unit) {
  const auto out = [unit](std::string_view line) { fio::write_record(unit, line); };
  const std::string name(text::trimmed(m.Name));
  const std::string lead(28, ' ');
  // Only the first letter of Coor_Type counts, in either case; an empty type gives a blank and is
  // listed as unknown.
  const char kind = m.Coor_Type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(m.Coor_Type[0])));
  out("");
  out("");
  out(" =>  MOLECULE of name :  " + name);
  const std::string description = kind == 'C'   ? "CARTESIAN COORDINATES"
                                  : kind == 'F' ? "FRACTIONAL COORDINATES"
                                  : kind == 'S' ? "SPHERICAL COORDINATES"
                                  : kind == 'Z' ? "Z-MATRIX"
                                                : "UNKNOWN ";
  out("            Type of Molecular description: " + description);
  out("                          Number of atoms: " + fio::fmt("(I3)", m.Natoms));
  out("         Fractional coordinates of centre: " + fio::fmt("(3F11.5)", m.Xcentre));
  out("   Orientation POLAR angles (PHI,THE,CHI): " + fio::fmt("(3F11.5)", m.Orient) + " (radians:" +
      fio::fmt("(3F9.5)", m.Orient[0] * 0.017453292519943295, m.Orient[1] * 0.017453292519943295,
               m.Orient[2] * 0.017453292519943295) +
      ")");
  // Each tensor is printed only if its letter stands at its own position. "ISO" prints none: its S
  // is second, while the S-tensor is looked for in third place.
  const std::string therm = text::pad_to(m.Therm_Type, 3);
  if (therm[0] == 'T') out("       T-tensor (T11,T22,T33,T12,T13,T23): " + fio::fmt("(6F11.5)", m.T_Tls));
  if (therm[1] == 'L') out("       L-tensor (L11,L22,L33,L12,L13,L23): " + fio::fmt("(6F11.5)", m.L_Tls));
  if (therm[2] == 'S') {
    out("       S-tensor             (S11,S12,S13): " + fio::fmt("(3F11.5)", m.S_Tls[0]));
    out("     + Refinement codes     (S21,S22,S23): " + fio::fmt("(3F11.5)", m.S_Tls[1]));
    out("                            (S31,S32,S33): " + fio::fmt("(3F11.5)", m.S_Tls[2]));
  }
  const std::string header =
      kind == 'C'   ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
      : kind == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
      : kind == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
      : kind == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                    : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  out(lead + header);
  const int n = std::min<int>(m.Natoms, static_cast<int>(m.I_Coor.size()));
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    out(lead + text::pad_to(m.AtName[k], 6) + "  " + text::pad_to(m.AtSymb[k], 4) + fio::fmt("(3F12.5)", m.I_Coor[k]) +
        fio::fmt("(3I4)", m.Conn[k]) + fio::fmt("(2F12.5)", m.Biso[k], m.Occ[k]));
  }
  // Averaging makes sense only for positions, so the distances and angles of a Z-matrix get no
  // centre. Atoms of type ZE are left out of the mean, and if no others remain the centre is
  // printed as zeros.
  if (kind == 'C' || kind == 'F') {
    V3 centre{};
    int count = 0;
    for (int i = 0; i < n; ++i) {
      if (text::trimmed(m.AtSymb[static_cast<std::size_t>(i)]) == "ZE") continue;
      for (int c = 0; c < 3; ++c) centre[static_cast<std::size_t>(c)] += m.I_Coor[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
      ++count;
    }
    if (count > 0)
      for (float& c : centre) c /= static_cast<float>(count);
    out("");
    out("");
    out("  => Geometrical centre of molecule ( " + name + " ):" + fio::fmt("(3F10.5)", centre));
  }
  out("");
  out("  => Euler Matrix of molecule ( " + name + " ):");
  for (int r = 0; r < 3; ++r) out(lead + fio::fmt("(3F10.5)", m.Euler[static_cast<std::size_t>(r)]));
}

}  // namespace rb_molecule

namespace detail {

// The caller must have sized out.cart and out.sph to v.nat, as they are written by index. Without
// store each molecule is built in a local record, so the probes behind the derivative routes can
// run repeatedly without changing the stored molecules. Labels and types come from the global atom
// table, all numeric values from v.
void Place_Rigid_Molecules(Rigid_Phase_Values& v, const std::vector<int>& first, const std::vector<int>& count,
                           int molecule_base, Rigid_Placement& out, bool store, bool listing) {
  using namespace rb_molecule;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(v.iph);
  const auto& A = Atom_Parameters;
  // Takes a global atom number: with iat0 = 10, atom 11 is row 0 of the working copy.
  auto slot = [&](int a, int s) -> float& {
    return v.slot[static_cast<std::size_t>(a - v.iat0 - 1)][static_cast<std::size_t>(s)];
  };
  for (std::size_t k = 0; k < first.size() && k < count.size(); ++k) {
    const int t = first[k];
    // Cuts a group off at the last atom of the phase. With iat0 = 10, nat = 5, t = 14 and a count
    // of 4, only the 2 atoms 14 and 15 are placed.
    const int n = std::clamp(count[k], 0, v.iat0 + v.nat - t + 1);
    if (t <= v.iat0 || n < 1) continue;
    const std::size_t index = static_cast<std::size_t>(molecule_base) + k;
    if (index >= Rigid_Body_State.Rb_Molecules.size()) break;
    Rb_Molecule_Type local;
    Rb_Molecule_Type& m = store ? Rigid_Body_State.Rb_Molecules[index] : local;
    if (!m.Allocated || m.Natoms != n) Rb_Allocate_Molecule(m, n);
    std::string prefix;
    int number = 0;
    Split_Label(at1(A.Atom_Label, t), prefix, number);
    m.Name = "RGB_" + prefix;
    m.Coor_Type = "Z";
    m.Therm_Type = "ISO";
    m.Connect_Set = true;
    m.Xcentre = {slot(t, 12), slot(t, 13), slot(t, 14)};
    m.Orient = {static_cast<float>(slot(t, 8) * to_degrees), static_cast<float>(slot(t, 7) * to_degrees),
                static_cast<float>(slot(t, 15) * to_degrees)};
    // Built straight from the radians in the slots, whereas Orient above holds the same three
    // angles in degrees. The first atom of the group carries the orientation and the centre for
    // the whole molecule.
    m.Euler = geometry::PhiTheChi_Matrix(slot(t, 8), slot(t, 7), slot(t, 15));
    m.Euler_Set = true;
    for (int j = 1; j <= n; ++j) {
      const int a = t + j - 1;
      const std::size_t i = static_cast<std::size_t>(j - 1);
      m.AtName[i] = at1(A.Atom_Label, a);
      m.AtSymb[i] = at1(A.Atom_Type, a);
      m.I_Coor[i] = {slot(a, 9), static_cast<float>(slot(a, 10) * to_degrees), static_cast<float>(slot(a, 11) * to_degrees)};
      m.Biso[i] = slot(a, 4);
      m.Occ[i] = slot(a, 5);
      m.Conn[i] = {Nint(slot(a, 6)), Nint(slot(a, 7)), Nint(slot(a, 8))};
    }
    // On the first atom slots 7 and 8 hold orientation angles, not references, so the rounded
    // values just stored there have no meaning as connectivity.
    m.Conn[0] = {0, 0, 0};
    Rb_Molecule_Type w;
    Rb_Clear_Molecule(w, n);
    // The conversions run on a copy, so the record m, which may be the stored one, remains a
    // Z-matrix.
    w = m;
    if (listing) List_Molecule(w, 7);
    Rb_Zmatrix_to_Cartesian(w);
    if (listing) List_Molecule(w, 7);
    for (int j = 1; j <= n; ++j) {
      const std::size_t i = static_cast<std::size_t>(j - 1);
      const std::size_t p = static_cast<std::size_t>(t + j - 1 - v.iat0 - 1);
      const V3 x = w.I_Coor[i];
      // Has to happen before Rb_Cartesian_to_Fractional overwrites the coordinates. cart is turned
      // into the crystal frame but still relative to the molecule's centre; sph is taken from the
      // unturned molecule frame.
      out.cart[p] = times(w.Euler, x);
      math_3d::get_spheric_coord_sp(x, out.sph[p][0], out.sph[p][1], out.sph[p][2]);
    }
    Rb_Cartesian_to_Fractional(w, cell);
    for (int j = 1; j <= n; ++j)
      for (int c = 0; c < 3; ++c) slot(t + j - 1, 1 + c) = w.I_Coor[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)];
    if (listing) List_Molecule(w, 7);
  }
}

}  // namespace detail

// Runs after Setup_Rigid_Body_Option or Check_Rigid_Body_Groups in this phase's preparation. It
// places the phase's Z-matrix groups in a working copy and then copies the results back to the
// global atoms.
void Rigid_Body_Group_Atoms(int phase) {
  int iat0 = 0;
  // Atoms are numbered through all phases: if phases 1 and 2 have 4 and 6 atoms, phase 3 starts
  // after atom 10. The molecules are counted on in the same way by base below.
  for (int q = 1; q < phase && q <= Max_Phases; ++q) iat0 += std::max(0, at1(Phase_Flags, q).Nat);
  const int nat = at1(Phase_Flags, phase).Nat;
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  int base = 0;
  for (int q = 1; q < phase; ++q) base += at1(rb.Rb_Molecules_In_Phase, q);
  std::vector<int> first, count;
  for (int k = 1; k <= at1(rb.Rb_Molecules_In_Phase, phase) && base + k <= Max_Rigid_Groups; ++k) {
    first.push_back(at1(rb.Rb_First_Atom, base + k));
    count.push_back(at1(rb.Rb_Atom_Count, base + k));
  }
  if (first.empty()) return;
  rb.Rb_Molecule_Base = base;
  rb.Rb_Molecule_Index = base + static_cast<int>(first.size());
  // Pattern 1 serves for any pattern here, because the placing of molecules reads no profile
  // values.
  detail::Rigid_Phase_Values v = detail::Take_Rigid_Phase_Values(1, phase, nat, iat0);
  detail::Rigid_Placement out;
  out.cart.assign(static_cast<std::size_t>(v.nat), V3{});
  out.sph.assign(static_cast<std::size_t>(v.nat), V3{});
  // Stores the molecules, but lists them only while the stamp, a copy of the cycle counter, is 1,
  // so later cycles do not repeat the listing.
  detail::Place_Rigid_Molecules(v, first, count, base, out, true, rb.Rb_Stamp == 1);
  for (std::size_t k = 0; k < first.size(); ++k)
    for (int a = first[k]; a < first[k] + count[k] && a <= v.iat0 + v.nat; ++a) {
      const std::size_t p = static_cast<std::size_t>(a - v.iat0 - 1);
      for (int c = 1; c <= 3; ++c) Atom_Parameters.Atom_Value(a, c) = v.slot[p][static_cast<std::size_t>(c)];
      at1(rb.Rb_Cart, a) = out.cart[p];
      at1(rb.Rb_Sph_Coor, a) = out.sph[p];
    }
}

}  // namespace tlvr::engine
