// The moments of the magnetic structure in real space, cell by cell, as the
// structure factors of magnetic symmetry operators and of basis functions
// take them: for vector k the copy of an atom made by operator s carries
// the coefficient
//
//   S_k = eta Q_s (R - i sigma I) exp(2 pi i sigma (phi_s + MagPh))
//
// (basis functions: eta exp(2 pi i sigma MagPh) sum_n c_n V_ns), so that
// the reflection h + k receives S_k exp(2 pi i (h + k).r); the cell at L
// then holds the real part of the sum over the vectors of S_k exp(-2 pi i
// k.L): a vector not equivalent to -k (eta 1/2) is summed with its -k
// partner, whose coefficient is the conjugate, and a vector equivalent to
// -k (eta 1, exp(-2 pi i k.L) = +-1) gives the real part of its own.
#include <algorithm>  // clamp
#include <cmath>
#include <complex>
#include <cstdlib>  // abs
#include <numbers>

#include "tlvr_engine_data.h"  // Vectors_Equivalent
#include "tlvr_engine_magnetic_internal.h"
#include "tlvr_propagation_vectors.h"  // k_commensurate_point

namespace tlvr::engine {

namespace mi = magnetic_internal;

namespace {

using cplx = std::complex<double>;
using mi::Vec3c;
using mi::Vec3d;

constexpr double two_pi = 2.0 * std::numbers::pi;

// R and I of the atom along the cell axes (spherical phases converted with
// the phase's cell in its reference pattern, else the phase's cell).
void moment_parts(int phase, int atom, Vec3d& R, Vec3d& I) {
  auto v = [&](int slot) { return static_cast<double>(Atom_Parameters.Atom_Value(atom, slot)); };
  R = {v(6), v(7), v(8)};
  I = {v(9), v(10), v(11)};
  if (at1(Phase_Flags, phase).Jbt > -1) return;
  mi::Mat3d C{};
  Vec3d lengths{};
  const int pattern = Phase_Reference_Pattern(phase);
  if (pattern >= 1 && Profile_Parameters.Phase_Pattern_Cell.contains({phase, 6, pattern})) {
    C = mi::Cartesian_To_Crystal(phase, pattern);
    lengths = mi::Cell_Lengths(phase, pattern);
  } else {
    const crystal_metrics::Cell_Type& cell = at1(Phase_Cell, phase);
    for (int i = 0; i < 3; ++i) {
      lengths[i] = cell.Lengths[i];
      for (int j = 0; j < 3; ++j) C[i][j] = cell.Orth_Cr_cel[i][j];
    }
  }
  R = mi::Axis_Components(C, lengths, mi::Spherical_Vector(R[0], R[1], R[2]));
  I = mi::Axis_Components(C, lengths, mi::Spherical_Vector(I[0], I[1], I[2]));
}

// Centricity of the magnetic structure factor: 2 drops the imaginary
// moments and sums each copy with its inverted image.
int centricity(int phase) {
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  if (sym.Cen != 2) return 1;
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  const int centre = sym.Nsym + 1;
  if ((jbt == 10 || jbt == 15) && centre <= static_cast<int>(sym.Time_Reversal.size()) &&
      at1(sym.Time_Reversal, centre) == -1)
    return 1;
  return 2;
}

// The coefficient of the copy by operator op for sign sigma, without eta.
Vec3c symmetry_coefficient(int phase, int atom, int op, double sigma, bool centric) {
  Vec3d R{}, I{};
  moment_parts(phase, atom, R, I);
  if (centric) I = {};
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const int set = at1(Atom_Parameters.Mag, atom);
  math_3d::Mat3<int> Q{};
  double phi = 0.0;
  if (set == 0) {
    for (int i = 0; i < 3; ++i) Q[i][i] = 1;
  } else if (sym.Mag_Index.contains({set, op})) {
    Q = Magnetic_Rotation(sym.Mag_Index(set, op));
    if (sym.Mag_Phase.contains({set, op})) phi = sym.Mag_Phase(set, op);
  }
  const cplx turn = std::polar(1.0, two_pi * sigma * (phi + Atom_Parameters.Atom_Value(atom, 12)));
  Vec3c S{};
  for (int i = 0; i < 3; ++i) {
    cplx m = 0.0;
    for (int j = 0; j < 3; ++j) m += static_cast<double>(Q[i][j]) * cplx(R[j], -sigma * I[j]);
    S[i] = m * turn;
  }
  return S;
}

Vec3c basis_coefficient(int phase, int atom, int op, double sigma) {
  const Vec3c b = Basis_Coefficient(phase, atom, op);
  const cplx turn = std::polar(1.0, two_pi * sigma * Atom_Parameters.Atom_Value(atom, 12));
  Vec3c S{};
  for (int i = 0; i < 3; ++i) S[i] = (sigma < 0.0 ? b[i] : std::conj(b[i])) * turn;
  return S;
}

}  // namespace

std::array<std::complex<double>, 3> Basis_Coefficient(int phase, int atom, int op) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  int base = 0;
  for (int k = 1; k < phase; ++k) base += std::abs(at1(Phase_Symmetry, k).MagMat);
  const int slot = base + at1(Atom_Parameters.Mag, atom);
  std::array<cplx, 3> m{};
  if (slot < 1 || slot > Max_Representation_Slots || op < 1 || op > Max_Symmetry_Operators) return m;
  for (int n = 1; n <= std::clamp(s.N_Bas, 0, 9); ++n) {
    const double c = Atom_Parameters.Atom_Value(atom, n <= 6 ? n + 5 : n + 6);
    const cplx cn = n <= static_cast<int>(s.Basis_Kind.size()) && at1(s.Basis_Kind, n) == 1 ? cplx(0.0, c) : cplx(c);
    const auto& re = Basis_Functions.Basis_Real(n, slot, op);
    const auto& im = Basis_Functions.Basis_Imag(n, slot, op);
    for (int r = 0; r < 3; ++r) m[r] += cn * cplx(re[r], im[r]);
  }
  return m;
}

std::array<double, 3> Modulated_Moment(int phase, int atom, int op, bool inverted, const std::array<double, 3>& L) {
  std::array<double, 3> moment{};
  if (phase < 1 || phase > Max_Phases || atom < 1 || atom > Max_Atoms) return moment;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const bool basis = f.Isy == -2;
  const int ic = centricity(phase);
  const int vek = at1(Atom_Parameters.Vek, atom);
  const std::vector<std::array<float, 3>>& vectors = at1(Phase_Blocks, phase).K_Vector;
  const int count = f.Nvk == 0 ? 0 : std::min(f.Nvk, static_cast<int>(vectors.size()));
  for (int v = f.Nvk == 0 ? 0 : 1; v <= count; ++v) {
    if (v > 0 && !mi::Atom_Takes_Vector(phase, vek, v)) continue;
    // A vector equivalent to an earlier one has that vector's satellites,
    // which the reflection list holds once.
    bool repeated = false;
    for (int u = 1; u < v && !repeated; ++u) repeated = Vectors_Equivalent(phase, u, v);
    if (repeated) continue;
    const mi::Vector_Terms t = mi::Vector_Factors(phase, v);
    Vec3c S = basis ? basis_coefficient(phase, atom, op, t.sigma)
                    : symmetry_coefficient(phase, atom, op, t.sigma, ic == 2);
    if (inverted) {
      for (cplx& c : S) c = std::conj(c);
      if (ic == 1 && !basis && std::abs(f.Jbt) >= 10)
        for (cplx& c : S) c = -c;  // the centre reverses time
    }
    // A commensurate vector modulates the cells as the point it stands for
    // (the structure its kind is decided on), an incommensurate one as it
    // stands.
    double kL = 0.0;
    if (v > 0) {
      const std::array<float, 3> k = propagation_vectors::k_commensurate_point(vectors[static_cast<std::size_t>(v - 1)]);
      kL = static_cast<double>(k[0]) * L[0] + static_cast<double>(k[1]) * L[1] + static_cast<double>(k[2]) * L[2];
    }
    const cplx wave = std::polar(1.0, -two_pi * kL);
    for (int i = 0; i < 3; ++i) moment[i] += t.eta * (S[i] * wave).real();
  }
  return moment;
}

}  // namespace tlvr::engine
