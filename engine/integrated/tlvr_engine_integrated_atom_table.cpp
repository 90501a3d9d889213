// The atom-reflection table of the searches and the simulations, and the
// structure factors that read it: the scattering factor (column 1) and the
// magnetic form factor (column 2) of every atom of one phase at every
// reflection of the phase's block, kept in the first two columns of VAR, so
// that a cost evaluation recomputes only the phase sums. The extinction
// correction of every reflection is formed once with the table.
#include <algorithm>  // clamp, min, any_of
#include <array>
#include <cmath>  // abs, exp, sqrt
#include <cstddef>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_internal.h"  // sincos_turns, cos_turns
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

constexpr int nuclear_column = 1;
constexpr int magnetic_column = 2;

using detail::Operator_Table;

// The sums over the operators of one atom at x: sum D cos(2 pi t) and, for
// an acentric phase, sum D sin(2 pi t), t = h'.x + h.t, D the anisotropic
// factor. In chunks whose loops the compiler can keep in vector registers.
void operator_sums(const Operator_Table& op, const double x[3], const double beta[6], bool aniso, bool acentric,
                   double& ca, double& sa) {
  constexpr int chunk = 64;
  double cs[chunk], sn[chunk];
  for (int k0 = 0; k0 < op.n; k0 += chunk) {
    const int m = std::min(chunk, op.n - k0);
    const double* h1 = op.h1 + k0;
    const double* h2 = op.h2 + k0;
    const double* h3 = op.h3 + k0;
    const double* ht = op.ht + k0;
    if (acentric) {
      for (int k = 0; k < m; ++k) detail::sincos_turns(h1[k] * x[0] + h2[k] * x[1] + h3[k] * x[2] + ht[k], sn[k], cs[k]);
    } else {
      for (int k = 0; k < m; ++k) {
        cs[k] = detail::cos_turns(h1[k] * x[0] + h2[k] * x[1] + h3[k] * x[2] + ht[k]);
        sn[k] = 0.0;
      }
    }
    if (aniso) {
      for (int k = 0; k < m; ++k) {
        const double d = std::exp(-(beta[0] * h1[k] * h1[k] + beta[1] * h2[k] * h2[k] + beta[2] * h3[k] * h3[k] +
                                    2.0 * (beta[3] * h1[k] * h2[k] + beta[4] * h1[k] * h3[k] + beta[5] * h2[k] * h3[k])));
        cs[k] *= d;
        sn[k] *= d;
      }
    }
    double c0 = 0.0, c1 = 0.0, s0 = 0.0, s1 = 0.0;
    int k = 0;
    for (; k + 1 < m; k += 2) {
      c0 += cs[k];
      c1 += cs[k + 1];
      s0 += sn[k];
      s1 += sn[k + 1];
    }
    for (; k < m; ++k) {
      c0 += cs[k];
      s0 += sn[k];
    }
    ca += c0 + c1;
    sa += s0 + s1;
  }
}

// The table's row of atom i (1..nat) at reflection h of a block whose
// highest slot is top.
inline int table_row(int top, int h, int nat, int i) { return (top - h) * nat + i; }

// The partial structure factor of reflection h with the atoms at their slots
// 1..3, or at `positions` (global atom a at index a - 1) when given.
void partial_sum(int pattern, int top, int h, int phase, int nsym, int nat, int offset, int cen,
                 const std::array<float, 3>& hkl, float s2, float& value,
                 const std::vector<std::array<float, 3>>* positions) {
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  static thread_local Operator_Table op;
  detail::Fill_Operator_Table(sym, nsym, hkl, op);
  const bool acentric = cen == 1;
  offset = std::clamp(offset, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - offset);

  const Atom_Parameters_Type& ap = Atom_Parameters;
  const Engine_Array<float, 2>& var = Pattern_Points.VAR;
  double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;  // A', B', A'', B''
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    auto p = [&](int slot) { return static_cast<double>(ap.Atom_Value(a, slot)); };
    double x[3] = {p(1), p(2), p(3)};
    if (positions && static_cast<std::size_t>(a) <= positions->size())
      for (int c = 0; c < 3; ++c) x[c] = (*positions)[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c)];
    const double beta[6] = {p(13), p(14), p(15), p(16), p(17), p(18)};
    const bool aniso = std::any_of(beta, beta + 6, [](double b) { return b != 0.0; });
    const double f = var(table_row(top, h, nat, i), nuclear_column);
    const double u = p(5) * std::exp(-p(4) * s2);
    const int species = std::abs(Atom_Species(a, 1, pattern));
    const double fpp = species >= 1 && species <= Max_Scattering_Entries ? Species_Dfpp(species, pattern) : 0.0;
    const double w = u * fpp;
    double ca = 0.0, sa = 0.0;
    operator_sums(op, x, beta, aniso, acentric, ca, sa);
    a1 += ca * f * u;
    b1 += sa * f * u;
    a2 += ca * w;
    b2 += sa * w;
  }

  // The fixed part and the stored structure factor are those of the whole
  // cell, as the nuclear structure factor keeps them: the sums times the
  // group's factor.
  Reflection_Arrays_Type& ra = Reflection_Arrays;
  const double m = sym.Sym_Factor;
  if (pp.Irf == 3 || pp.Irf == -4) {
    if (m != 0.0) {
      a1 += ra.ASFA(h, pattern) / m;
      b1 += ra.BSFA(h, pattern) / m;
    }
  } else {
    ra.ASFA(h, pattern) = static_cast<float>(m * (a1 - b2));
    ra.BSFA(h, pattern) = static_cast<float>(m * (b1 + a2));
  }
  double f2 = a1 * a1 + b1 * b1 + a2 * a2 + b2 * b2;
  if (std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2) f2 += 2.0 * (b1 * a2 - b2 * a1);
  value = static_cast<float>(sym.Sym_Factor_Sq * f2);
}

}  // namespace

void Precompute_Atom_Reflection_Table(int pattern, int phase, int offset, int top, int low,
                                      const Metric_Coefficients& metric) {
  const int nat = at1(Phase_Flags, phase).Nat;
  const int rows = (top - low + 1) * nat;
  // The table sits in the point rows of VAR: a standard MaxPOINT grows to it.
  if (rows > Dimension_Limits.MaxPOINT && !Limit_From_Dimension_File(Dimension_Limit::MaxPOINT))
    Grow_Point_Arrays(rows);
  if (rows > Dimension_Limits.MaxPOINT) {
    Write_Message_Value("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", rows, 0.0f, 1);
    for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPOINT, rows)) Write_Screen_Line(line);
    Stop_Warning_Box(" To overcome this problem increase MaxPOINT above NATM x NREF in pradex.dim", 1);
    return;
  }
  if (top < low) return;
  const Pattern_Flags_Type& pattern_flags = Pattern_Slot(pattern);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const bool electron = std::abs(pp.Jtyp) == 4;
  const int n_user = std::abs(pattern_flags.Nsc);
  const float lambda = Integrated_Wavelength(pattern, phase);
  Engine_Array<float, 2>& var = Pattern_Points.VAR;
  Reflection_Arrays_Type& ra = Reflection_Arrays;
  for (int h = top; h >= low; --h) {
    const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(h, pattern, phase);
    const std::array<float, 3>& q = r.q;
    const float s2 = 0.25f * (metric[0][0] * q[0] * q[0] + metric[1][1] * q[1] * q[1] + metric[2][2] * q[2] * q[2] +
                              metric[0][1] * q[0] * q[1] + metric[0][2] * q[0] * q[2] + metric[1][2] * q[1] * q[2]);
    const float wavelength = pp.Jtyp == -1 ? ra.REFS(h, 5, pattern) : lambda;
    Extinction_Correction(pattern, h, phase, q, s2, wavelength);
    const float x_table = 2000.0f * std::sqrt(std::max(s2, 0.0f));
    for (int i = 1; i <= nat; ++i) {
      const int a = offset + i;
      const int row = table_row(top, h, nat, i);
      const int n = Atom_Species(a, 1, pattern);
      float f = 0.0f;
      if (n >= 1 && n <= Max_Scattering_Entries) {
        if (pattern_flags.Nsc < 0 && n <= n_user && Species_Table_N(n, pattern) > 0) {
          Interpolate_Scattering_Table(pattern, x_table, n, f);
          f += Species_Dfp(n, pattern);
        } else {
          f = Species_Form_Factor(n, pattern, s2, electron);
        }
      }
      var(row, nuclear_column) = f;
      const int m = std::abs(Atom_Species(a, 2, pattern));
      if (m < 1 || m > Max_Scattering_Entries) continue;
      float g = 0.0f;
      if (pattern_flags.Nsc < 0 && m <= n_user) {
        Interpolate_Scattering_Table(pattern, x_table, m, g);
      } else {
        auto c = [&](int k) { return Species_Coeff(k, m, pattern); };
        g = c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
      }
      var(row, magnetic_column) = g;
    }
  }
}

void Annealing_Partial_Sf(int pattern, int top, int h, int phase, int nsym, int nat, int offset, int cen,
                          const std::array<float, 3>& hkl, float s2, float& value) {
  partial_sum(pattern, top, h, phase, nsym, nat, offset, cen, hkl, s2, value, nullptr);
}

void Precompute_Moments(int pattern, int top, int h, int phase, int nsym, int nat, int offset, int cen,
                        const std::array<float, 3>& hkl, float s2, float& value) {
  if (phase < 1 || phase > Max_Phases) {
    value = 0.0f;
    return;
  }
  if (at1(Symmetry_Mode_Positions.Built, phase) == 0) Build_Symmetry_Mode_Positions(phase, nat, offset);
  partial_sum(pattern, top, h, phase, nsym, nat, offset, cen, hkl, s2, value, &Symmetry_Mode_Positions.X);
}

}  // namespace tlvr::engine
