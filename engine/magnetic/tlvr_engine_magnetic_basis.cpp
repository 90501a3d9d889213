// The magnetic structure factor of phases described by basis functions of
// irreducible representations: for every operator s each representation has
// up to twelve basis vectors V_ns = BASR - i tau sigma BASI, and every atom
// mixes those of its representation with coefficients C1..C9 (real or
// imaginary by the phase's indicators):
//
//   F = sum_i p_i M sum_n c_n G_in,  G_in = sum_s exp(i a_is) V_ns,
//   c_n = eta Cn ((1 - rho_n) - i sigma rho_n),
//
// for a vector equivalent to its opposite the mean of the sums of both
// signs sigma, so that each copy carries the real part of its moment.
//
// Basis functions 10 to 12 have no coefficient on the atom lines and count
// with 0.
#include <algorithm>  // clamp, max, min
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tlvr_engine_magnetic_internal.h"

namespace tlvr::engine {

namespace mi = magnetic_internal;

namespace {

using mi::Mat3d;
using mi::Vec3c;
using mi::Vec3d;
using cplx = std::complex<double>;

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int coefficient_count = 9;

// The atom slot of coefficient n (1..9).
int coefficient_slot(int n) { return n <= 6 ? n + 5 : n + 6; }

// The first representation slot of the phase: the slots of the phases
// before it, as the symmetry reader gives them out.
int representation_offset(int phase) {
  int g0 = 0;
  for (int k = 1; k < phase; ++k) g0 += std::abs(at1(Phase_Symmetry, k).MagMat);
  return g0;
}

Vec3c times(const Mat3d& m, const Vec3c& v) {
  Vec3c r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

struct Call_Scratch {
  mi::Operator_Table op;
  std::vector<cplx> phase_factor;       // exp(i a_s) of the atom in hand
  std::vector<std::array<Vec3c, 12>> V;  // V_ns of the atom's representation, per operator
};
Call_Scratch scratch = Data_Record(scratch);

void basis_structure_factor(int pattern, int last, int reflection, int phase, int nsym, int nat, int offset, int cen,
                            const std::array<float, 3>& h, float s2, float& intensity,
                            const Magnetic_Sf_Options& options, bool search) {
  intensity = 0.0f;
  if (phase < 1 || phase > Max_Phases || pattern < 1) return;
  offset = std::clamp(offset, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - offset);
  const mi::Routine routine = search ? mi::Routine::basis_search : mi::Routine::basis;
  const mi::Reflection_Setup r = mi::Prepare_Reflection(pattern, reflection, phase, nsym, cen, h, s2, options, !search);
  if (mi::First_Call_Of_Period(routine, phase)) mi::Fold_Refined_Phases(offset, nat, 12);
  mi::Build_Operators(phase, nsym, r, false, scratch.op);
  const mi::Operator_Table& op = scratch.op;

  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const int jbt = std::abs(f.Jbt);
  const double q = (jbt == 10 || jbt == 15) && r.ic == 2 ? 0.1348 : 0.2696;
  const int nbas = std::clamp(sym.N_Bas, 0, Max_Basis_Functions);
  const int g0 = representation_offset(phase);
  Mat3d Mm{};
  for (int i = 0; i < 3; ++i) Mm[i][i] = 1.0;
  if (r.rotate_moments) Mm = r.M;
  const bool derivatives = !search && mi::Derivatives_Wanted(phase);
  const Engine_Array<float, 2>& var = Pattern_Points.VAR;
  const Basis_Functions_Type& bf = Basis_Functions;
  const auto imaginary_kind = [&](int n) { return sym.Basis_Kind[static_cast<std::size_t>(n - 1)] == 1; };

  // The contributing atoms, each with its one or two signs of the moment
  // phases, and what their derivatives need.
  struct Atom_Term {
    int atom;
    double sigma;
    double p, p1;
    std::array<cplx, 12> kind;  // (1 - rho_n) - i sigma rho_n
    std::array<Vec3c, 12> G;  // sum_s exp(i a_s) V_ns
    Vec3c Fi;                 // M sum_n c_n G_n
    std::array<std::array<Vec3c, 12>, 3> H;  // sum_s u_s,p exp(i a_s) V_ns, for refined positions
    std::array<bool, 3> positions;
  };
  static thread_local std::vector<Atom_Term> atoms;
  atoms.clear();

  const std::size_t n_ops = static_cast<std::size_t>(op.n);
  scratch.phase_factor.resize(n_ops);
  scratch.V.resize(n_ops);
  Vec3c F{};
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    if (!mi::Magnetic_Atom(a) || !mi::Atom_Takes_Vector(phase, at1(Atom_Parameters.Vek, a), r.k)) continue;
    auto v = [&](int slot) { return static_cast<double>(Atom_Parameters.Atom_Value(a, slot)); };
    auto refined = [&](int slot) { return Atom_Parameters.Atom_Number(a, slot) != 0; };
    const int representation = g0 + at1(Atom_Parameters.Mag, a);
    if (representation < 1 || representation > Max_Representation_Slots) continue;
    const Vec3d x = mi::Atom_Position(r, a);
    const double magph = v(12);
    double ff = 0.0;
    if (search) {
      const int row = (last - reflection) * nat + j;
      ff = var.contains({row, 2}) ? var(row, 2) : 0.0;
    } else {
      ff = mi::Magnetic_Form_Factor(r, pattern, a);
    }
    // The coefficients of the atom's copies may be complex: an imaginary
    // coefficient or basis vector in use, a phase off the multiples of 1/2,
    // or a refined phase (whose derivative differs between the signs).
    bool complex_moment = std::fabs(2.0 * magph - std::nearbyint(2.0 * magph)) > 1.0e-6 || (derivatives && refined(12));
    for (int n = 1; n <= nbas && !complex_moment; ++n) {
      const bool used = n > coefficient_count ? false : v(coefficient_slot(n)) != 0.0 || (derivatives && refined(coefficient_slot(n)));
      if (!used) continue;
      complex_moment = imaginary_kind(n);
      for (int s = 1; s <= op.n && !complex_moment; ++s) {
        const auto& im = bf.Basis_Imag(n, representation, s);
        complex_moment = im[0] != 0.0f || im[1] != 0.0f || im[2] != 0.0f;
      }
    }
    for (const mi::Phase_Sign& sign : mi::Real_Part_Signs(r, complex_moment)) {
      Atom_Term t{};
      t.atom = a;
      t.sigma = sign.sigma;
      const double ts = r.tau * t.sigma;
      for (int n = 1; n <= nbas; ++n) {
        const double rho = imaginary_kind(n) ? 1.0 : 0.0;
        t.kind[static_cast<std::size_t>(n - 1)] = {1.0 - rho, -t.sigma * rho};
      }
      for (int s = 0; s < op.n; ++s) {
        const auto i = static_cast<std::size_t>(s);
        double turns = op.u1[i] * x[0] + op.u2[i] * x[1] + op.u3[i] * x[2] + op.ht[i] + t.sigma * magph;
        turns -= std::nearbyint(turns);
        scratch.phase_factor[i] = std::polar(1.0, two_pi * turns);
        for (int n = 1; n <= nbas; ++n) {
          const auto& re = bf.Basis_Real(n, representation, s + 1);
          const auto& im = bf.Basis_Imag(n, representation, s + 1);
          Vec3c& Vn = scratch.V[i][static_cast<std::size_t>(n - 1)];
          for (int c = 0; c < 3; ++c) Vn[c] = {re[static_cast<std::size_t>(c)], -ts * im[static_cast<std::size_t>(c)]};
        }
      }
      for (int p = 0; p < 3; ++p) t.positions[p] = derivatives && refined(p + 1);
      if (r.has_shift && (t.positions[0] || t.positions[1] || t.positions[2])) t.positions = {true, true, true};
      for (int s = 0; s < op.n; ++s) {
        const auto i = static_cast<std::size_t>(s);
        const cplx e = scratch.phase_factor[i];
        const double u[3] = {op.u1[i], op.u2[i], op.u3[i]};
        for (int n = 0; n < nbas; ++n) {
          const Vec3c& Vn = scratch.V[i][static_cast<std::size_t>(n)];
          for (int c = 0; c < 3; ++c) {
            const cplx ev = e * Vn[c];
            t.G[static_cast<std::size_t>(n)][c] += ev;
            for (int p = 0; p < 3; ++p)
              if (t.positions[p]) t.H[p][static_cast<std::size_t>(n)][c] += u[p] * ev;
          }
        }
      }
      Vec3c sum{};
      for (int n = 1; n <= std::min(nbas, coefficient_count); ++n) {
        const cplx c_n = r.eta * v(coefficient_slot(n)) * t.kind[static_cast<std::size_t>(n - 1)];
        for (int c = 0; c < 3; ++c) sum[c] += c_n * t.G[static_cast<std::size_t>(n - 1)][c];
      }
      t.Fi = times(Mm, sum);
      t.p1 = sign.weight * q * ff * std::exp(-v(4) * r.s2);
      t.p = v(5) * t.p1;
      for (int c = 0; c < 3; ++c) F[c] += t.p * t.Fi[c];
      if (derivatives) atoms.push_back(t);
    }
  }

  mi::Store_Vector(reflection, sym.Sym_Factor, F);
  Vec3d gR{}, gI{};
  const double perpendicular = mi::Perpendicular_Squared(r, F, r.ic == 1, gR, gI);
  const double N2 = sym.Sym_Factor_Sq;
  intensity = static_cast<float>(N2 * perpendicular);
  if (!derivatives) return;

  auto add = [&](int atom, int slot, const Vec3c& d) {
    mi::Add_Atom_Derivative(atom, slot, N2 * mi::Gradient_Dot(gR, gI, d));
  };
  auto scaled = [](const Vec3c& v, cplx s) {
    Vec3c r{};
    for (int c = 0; c < 3; ++c) r[c] = s * v[c];
    return r;
  };
  for (const Atom_Term& t : atoms) {
    const int a = t.atom;
    auto refined = [&](int slot) { return Atom_Parameters.Atom_Number(a, slot) != 0; };
    if (t.positions[0] || t.positions[1] || t.positions[2]) {
      std::array<Vec3c, 3> d{};
      for (int p = 0; p < 3; ++p) {
        if (!t.positions[p]) continue;
        Vec3c sum{};
        for (int n = 1; n <= std::min(nbas, coefficient_count); ++n) {
          const cplx c_n = r.eta * static_cast<double>(Atom_Parameters.Atom_Value(a, coefficient_slot(n))) *
                           t.kind[static_cast<std::size_t>(n - 1)];
          for (int c = 0; c < 3; ++c) sum[c] += c_n * t.H[p][static_cast<std::size_t>(n - 1)][c];
        }
        d[p] = scaled(times(Mm, sum), cplx(0.0, two_pi * t.p));
      }
      mi::Map_Position_Derivatives(r, d);
      for (int p = 0; p < 3; ++p)
        if (refined(p + 1)) add(a, p + 1, d[p]);
    }
    if (refined(4)) add(a, 4, scaled(t.Fi, -r.s2 * t.p));
    if (refined(5)) add(a, 5, scaled(t.Fi, t.p1));
    for (int n = 1; n <= std::min(nbas, coefficient_count); ++n) {
      const int slot = coefficient_slot(n);
      if (!refined(slot)) continue;
      const Vec3c D = times(Mm, scaled(t.G[static_cast<std::size_t>(n - 1)], t.kind[static_cast<std::size_t>(n - 1)]));
      add(a, slot, scaled(D, r.eta * t.p));
    }
    if (refined(12)) add(a, 12, scaled(t.Fi, cplx(0.0, two_pi * t.sigma * t.p)));
  }
}

}  // namespace

void Magnetic_Sf_Basis(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<float, 3>& h, float s2, float& intensity, const Magnetic_Sf_Options& options) {
  basis_structure_factor(pattern, 0, reflection, phase, nsym, nat, offset, cen, h, s2, intensity, options, false);
}

void Magnetic_Sf_Basis_Search(int pattern, int last, int reflection, int phase, int nsym, int nat, int offset, int cen,
                              const std::array<float, 3>& h, float s2, float& intensity,
                              const Magnetic_Sf_Options& options) {
  basis_structure_factor(pattern, last, reflection, phase, nsym, nat, offset, cen, h, s2, intensity, options, true);
}

}  // namespace tlvr::engine
