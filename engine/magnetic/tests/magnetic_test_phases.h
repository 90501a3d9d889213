// Magnetic phases of our own for the tests of the magnetic structure
// factors: a description that is loaded into the engine's state as the
// control-file reader would leave it, and an independent |M_perp|^2 of the
// same structure: every atom of the magnetic cell placed in real space with
// its real moment as a Cartesian vector, F summed over the magnetic cell per
// conventional cell and projected on the plane perpendicular to Q.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"  // Vector_Equivalent_To_Opposite
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace magnetic_tests {

using namespace tlvr;
using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using V3 = std::array<double, 3>;
using C3 = std::array<std::complex<double>, 3>;
constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;

// ------------------------------------------------------------- description
struct Test_Operator {
  int rotation = 1;  // signed reference index
  std::array<float, 3> t{};
  std::vector<int> mag = {1};  // magnetic-matrix codes of sets 1..
  std::vector<float> phase = {0.0f};
};
struct Test_Atom {
  std::array<float, 3> x{};
  float biso = 0.0f, occ = 1.0f;
  std::array<float, 3> R{}, I{};  // slots 6-8 and 9-11 (or the helix and cone items)
  float magph = 0.0f;             // slot 12
  std::array<float, 6> beta{};    // slots 13-18
  int set = 1, vek = 0, nt = 1;
};
// The form factor of every magnetic atom: Mn2+ <j0>.
constexpr std::array<float, 7> mn2_j0 = {0.4220f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f};

struct Test_Phase {
  int jbt = 1, isy = 0, hel = 0;
  std::array<float, 6> cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  int cen = 1;
  int centre_reversal = 1;  // time reversal of the centre when cen is 2
  std::vector<Test_Operator> ops = {Test_Operator{}};
  int magmat = 1;
  std::vector<std::array<float, 3>> centrings;  // besides the origin, for N
  std::vector<std::array<float, 3>> k;
  std::vector<int> equivalent;  // per vector
  bool generated = false;       // the second half of k are the -k partners
  std::vector<Test_Atom> atoms;
  // Basis functions (isy -2): per operator, per function, a real and an
  // imaginary vector; the real/imaginary indicators of the coefficients.
  int nbas = 0;
  std::vector<std::vector<std::array<float, 3>>> basr, basi;
  std::array<int, 12> kind{};
  std::array<float, 12> coefficients{};  // C1..C12 of every atom (when isy is -2)
};

// Arrays for two patterns with room for 60 refined parameters.
inline void Allocate_Test_Arrays(int patterns = 2) {
  Deallocate_Engine_Arrays();
  Dimension_Limits = Dimension_Limits_Type{patterns, 200, 50, 60, 10};
  Allocate_Engine_Arrays();
  Profile_Parameters = Profile_Parameters_Type(patterns);
}

inline void Set_Cell(int pattern, const std::array<float, 6>& cell) {
  for (int i = 0; i < 6; ++i) Profile_Parameters.Phase_Pattern_Cell(1, i + 1, pattern) = cell[static_cast<std::size_t>(i)];
}

// The phase as phase 1 of the engine, its cell in every pattern, species 1
// the Mn2+ form factor; nothing refined.
inline void Load_Phase(const Test_Phase& t) {
  Run_Flags.Nph = 1;
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = t.jbt;
  f.Isy = t.isy;
  f.Hel = t.hel;
  f.Nat = static_cast<int>(t.atoms.size());
  f.Nvk = static_cast<int>(t.k.size());
  f.Nvk_Minus = t.generated ? "Y" : "N";
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.Nsym = static_cast<int>(t.ops.size());
  s.Cen = t.cen;
  s.MagMat = t.magmat;
  s.N_Bas = t.nbas;
  for (std::size_t n = 0; n < 12; ++n) s.Basis_Kind[n] = t.kind[n];
  s.Rot_Index.clear();
  s.Op_Translation.clear();
  for (std::size_t i = 0; i < t.ops.size(); ++i) {
    s.Rot_Index.push_back(t.ops[i].rotation);
    s.Op_Translation.push_back({t.ops[i].t[0], t.ops[i].t[1], t.ops[i].t[2]});
    for (std::size_t j = 0; j < t.ops[i].mag.size(); ++j) {
      s.Mag_Index(static_cast<int>(j) + 1, static_cast<int>(i) + 1) = t.ops[i].mag[j];
      s.Mag_Phase(static_cast<int>(j) + 1, static_cast<int>(i) + 1) = t.ops[i].phase[j];
    }
    at1(s.Time_Reversal, static_cast<int>(i) + 1) = 1;
  }
  at1(s.Time_Reversal, s.Nsym + 1) = t.centre_reversal;
  const int nc = 1 + static_cast<int>(t.centrings.size());
  s.Sym_Factor = static_cast<float>(nc);
  s.Sym_Factor_Sq = nc * nc;
  for (std::size_t i = 0; i < t.basr.size(); ++i)
    for (std::size_t n = 0; n < t.basr[i].size(); ++n) {
      Basis_Functions.Basis_Real(static_cast<int>(n) + 1, 1, static_cast<int>(i) + 1) = t.basr[i][n];
      Basis_Functions.Basis_Imag(static_cast<int>(n) + 1, 1, static_cast<int>(i) + 1) = t.basi[i][n];
    }
  Phase_Block_Type& b = at1(Phase_Blocks, 1);
  b.K_Vector = t.k;
  // A primitive lattice unless the test names another after the load; the
  // equivalence of each vector to its opposite follows from the vectors,
  // as the phase declares it.
  at1(Phase_Space_Group, 1).Latt_Letter = 'P';
  for (std::size_t k = 0; k < t.equivalent.size() && k < t.k.size(); ++k)
    EXPECT_EQ(Vector_Equivalent_To_Opposite(1, static_cast<int>(k) + 1), t.equivalent[k] == 1) << "vector " << k + 1;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    Set_Cell(p, t.cell);
    N_Species(p) = 1;
    for (int i = 0; i < 7; ++i) Species_Coeff(i + 1, 1, p) = mn2_j0[static_cast<std::size_t>(i)];
  }
  Atom_Parameters_Type& A = Atom_Parameters;
  for (std::size_t j = 0; j < t.atoms.size(); ++j) {
    const int a = static_cast<int>(j) + 1;
    const Test_Atom& x = t.atoms[j];
    for (int c = 0; c < 3; ++c) {
      A.Atom_Value(a, c + 1) = x.x[static_cast<std::size_t>(c)];
      A.Atom_Value(a, c + 6) = x.R[static_cast<std::size_t>(c)];
      A.Atom_Value(a, c + 9) = x.I[static_cast<std::size_t>(c)];
    }
    A.Atom_Value(a, 4) = x.biso;
    A.Atom_Value(a, 5) = x.occ;
    A.Atom_Value(a, 12) = x.magph;
    for (int q = 0; q < 6; ++q) A.Atom_Value(a, 13 + q) = x.beta[static_cast<std::size_t>(q)];
    if (t.isy == -2) {
      for (int n = 1; n <= 9; ++n) A.Atom_Value(a, n <= 6 ? n + 5 : n + 6) = t.coefficients[static_cast<std::size_t>(n - 1)];
    }
    at1(A.Mag, a) = x.set;
    at1(A.Vek, a) = x.vek;
    at1(A.N_t, a) = x.nt;
    for (int p = 1; p <= Dimension_Limits.NPATT; ++p) Atom_Species(a, 2, p) = 1;
  }
  Clear_Magnetic_Moments();
}

// Refines atom slot `slot` of atom `atom` as parameter n with multiplier m.
inline void Refine(int atom, int slot, int n, float m = 1.0f) {
  Atom_Parameters.Atom_Number(atom, slot) = n;
  Atom_Parameters.Atom_Code(atom, slot) = m;
  Run_Flags.Refined_Parameter_Count = std::max(Run_Flags.Refined_Parameter_Count, n);
}

// ---------------------------------------------------- the independent side
// Cartesian basis of the cell: a along x, b in the xy plane.
struct Cartesian_Cell {
  std::array<V3, 3> axis;  // direct vectors a, b, c
  std::array<V3, 3> reciprocal;
};
inline Cartesian_Cell Cartesian_Of(const std::array<float, 6>& c) {
  const double a = c[0], b = c[1], cc = c[2];
  const double al = c[3] * deg, be = c[4] * deg, ga = c[5] * deg;
  Cartesian_Cell k;
  k.axis[0] = {a, 0, 0};
  k.axis[1] = {b * std::cos(ga), b * std::sin(ga), 0};
  const double cx = cc * std::cos(be);
  const double cy = cc * (std::cos(al) - std::cos(be) * std::cos(ga)) / std::sin(ga);
  k.axis[2] = {cx, cy, std::sqrt(cc * cc - cx * cx - cy * cy)};
  auto cross = [](const V3& u, const V3& v) {
    return V3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  };
  auto dot = [](const V3& u, const V3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  const double volume = dot(k.axis[0], cross(k.axis[1], k.axis[2]));
  for (int i = 0; i < 3; ++i) {
    const V3 r = cross(k.axis[static_cast<std::size_t>((i + 1) % 3)], k.axis[static_cast<std::size_t>((i + 2) % 3)]);
    for (int j = 0; j < 3; ++j) k.reciprocal[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = r[static_cast<std::size_t>(j)] / volume;
  }
  return k;
}
// Components along the unit vectors of the axes as a Cartesian vector.
inline V3 Cartesian_Moment(const Cartesian_Cell& k, const V3& m, const std::array<float, 6>& cell) {
  V3 v{};
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) v[static_cast<std::size_t>(c)] += m[static_cast<std::size_t>(j)] / cell[static_cast<std::size_t>(j)] * k.axis[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
  return v;
}

// One atom of the magnetic cell: its position in units of the cell, its
// amplitude p = 0.2696 f Occ exp(-B s2) and its Cartesian moment.
struct Site {
  V3 X{};
  double p = 0.0;
  V3 m{};
};

// |M_perp|^2 per conventional cell of the sites summed over `cells` cells at
// Q (reciprocal-lattice units).
inline double Independent_Perpendicular(const std::vector<Site>& sites, double cells, const Cartesian_Cell& k,
                                        const V3& Q) {
  C3 F{};
  for (const Site& s : sites) {
    const double arg = 2.0 * pi * (Q[0] * s.X[0] + Q[1] * s.X[1] + Q[2] * s.X[2]);
    const std::complex<double> e = std::polar(1.0, arg);
    for (int c = 0; c < 3; ++c) F[static_cast<std::size_t>(c)] += s.p * s.m[static_cast<std::size_t>(c)] * e;
  }
  for (auto& v : F) v /= cells;
  V3 q{};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) q[static_cast<std::size_t>(c)] += Q[static_cast<std::size_t>(i)] * k.reciprocal[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
  const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  for (auto& v : q) v /= norm;
  std::complex<double> along = 0.0;
  for (int c = 0; c < 3; ++c) along += q[static_cast<std::size_t>(c)] * F[static_cast<std::size_t>(c)];
  double total = 0.0;
  for (int c = 0; c < 3; ++c) total += std::norm(F[static_cast<std::size_t>(c)] - along * q[static_cast<std::size_t>(c)]);
  return total;
}

inline double Mn2_Form_Factor(double s2) {
  const auto& c = mn2_j0;
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}
inline double S2_Of(const Cartesian_Cell& k, const V3& Q) {
  V3 q{};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) q[static_cast<std::size_t>(c)] += Q[static_cast<std::size_t>(i)] * k.reciprocal[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
  return 0.25 * (q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
}

// The reference rotation of a signed index applied to a position.
inline V3 Rotate(int index, const V3& x) {
  const auto& R = tlvr::crystallographic_symmetry::reference_rotations[static_cast<std::size_t>(std::abs(index) - 1)];
  const double s = index < 0 ? -1.0 : 1.0;
  V3 y{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) y[static_cast<std::size_t>(i)] += s * R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
  return y;
}
inline V3 Apply_Code(int code, const V3& m) {
  const math_3d::Mat3<int> Q = Magnetic_Rotation(code);
  V3 y{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) y[static_cast<std::size_t>(i)] += Q[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * m[static_cast<std::size_t>(j)];
  return y;
}

// The magnetic cell of a phase described by operators with magnetic
// matrices, over n cells along each axis for the reflection family of
// vector k (0 none): the moment of operator s's copy of atom i in cell L is
// c Re[Q_s (R + i I) exp(-2 pi i (k.L + phi_s + MagPh))], c = 1 for a vector
// not equivalent to its opposite (the moments of both +-k families), c = 1
// otherwise with real Fourier coefficients; the centre's partners at -r with
// the centre's time reversal; centring copies with the same moments.
inline std::vector<Site> Symmetry_Magnetic_Cell(const Test_Phase& t, int k, std::array<int, 3> n, double s2) {
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  std::vector<Site> sites;
  const V3 kv = k == 0 ? V3{} : V3{t.k[static_cast<std::size_t>(k - 1)][0], t.k[static_cast<std::size_t>(k - 1)][1], t.k[static_cast<std::size_t>(k - 1)][2]};
  std::vector<std::array<float, 3>> translations = {{0, 0, 0}};
  for (const auto& c : t.centrings) translations.push_back(c);
  for (const Test_Atom& a : t.atoms) {
    if (a.nt == 0 || a.nt == 2) continue;
    const double p = 0.2696 * Mn2_Form_Factor(s2) * a.occ * std::exp(-a.biso * s2);
    for (const Test_Operator& op : t.ops) {
      V3 r = Rotate(op.rotation, {a.x[0], a.x[1], a.x[2]});
      for (int c = 0; c < 3; ++c) r[static_cast<std::size_t>(c)] += op.t[static_cast<std::size_t>(c)];
      const V3 QR = Apply_Code(op.mag[static_cast<std::size_t>(a.set - 1)], {a.R[0], a.R[1], a.R[2]});
      const V3 QI = Apply_Code(op.mag[static_cast<std::size_t>(a.set - 1)], {a.I[0], a.I[1], a.I[2]});
      for (int L0 = 0; L0 < n[0]; ++L0)
        for (int L1 = 0; L1 < n[1]; ++L1)
          for (int L2 = 0; L2 < n[2]; ++L2) {
            const double theta = 2.0 * pi * (kv[0] * L0 + kv[1] * L1 + kv[2] * L2 + op.phase[static_cast<std::size_t>(a.set - 1)] + a.magph);
            V3 m{};
            for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(c)] = QR[static_cast<std::size_t>(c)] * std::cos(theta) + QI[static_cast<std::size_t>(c)] * std::sin(theta);
            const V3 mc = Cartesian_Moment(cart, m, t.cell);
            for (const auto& tr : translations) {
              const V3 X = {L0 + r[0] + tr[0], L1 + r[1] + tr[1], L2 + r[2] + tr[2]};
              sites.push_back({X, p, mc});
              if (t.cen == 2) {
                V3 mi = mc;
                for (auto& v : mi) v *= t.centre_reversal;
                sites.push_back({{L0 - r[0] + tr[0], L1 - r[1] + tr[1], L2 - r[2] + tr[2]}, p, mi});
              }
            }
          }
    }
  }
  return sites;
}

// The intensity of reflection h of the phase loaded, for vector k, by the
// routine (reflection 1 of pattern 1).
enum class Description { symmetry, basis, helix };
inline float Routine_Intensity(Description d, const std::array<float, 3>& h, int k, const Magnetic_Sf_Options& given = {},
                               int pattern = 1) {
  Magnetic_Sf_Options o = given;
  if (!o.k) o.k = k;
  std::array<float, 6> cell{};
  for (int i = 0; i < 6; ++i) cell[static_cast<std::size_t>(i)] = Profile_Parameters.Phase_Pattern_Cell(1, i + 1, pattern);
  const Cartesian_Cell cart = Cartesian_Of(cell);
  const float s2 = static_cast<float>(S2_Of(cart, {h[0], h[1], h[2]}));
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const int nat = at1(Phase_Flags, 1).Nat;
  float I = 0.0f;
  if (d == Description::symmetry) Magnetic_Sf_Symmetry(pattern, 1, 1, s.Nsym, nat, 0, s.Cen, h, s2, I, o);
  if (d == Description::basis) Magnetic_Sf_Basis(pattern, 1, 1, s.Nsym, nat, 0, s.Cen, h, s2, I, o);
  if (d == Description::helix) Magnetic_Sf_Helix(pattern, 1, 1, s.Nsym, nat, 0, s.Cen, h, s2, I, o);
  return I;
}

}  // namespace magnetic_tests
