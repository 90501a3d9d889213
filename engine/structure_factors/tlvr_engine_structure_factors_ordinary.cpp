// The structure factor of an ordinary phase for one reflection: A and B, the
// intensity factor (the Friedel mean of |F(h)|^2 and |F(-h)|^2, or |F(h)|^2
// for integrated data that ask for it), the phase angle and the derivatives
// of the intensity factor by every refined atom parameter.
//
// With the per-atom sums over the atom's operator terms
//   C_R + i C_I = sum T (FR + i FI) cos(phi),  S_R + i S_I = sum T (FR + i FI) sin(phi)
// and its factor F_r + i F_i = Occ exp(-B s^2) (f + i f''), the phase sums
//   P = sum F_r C_R - F_i C_I    Q = sum F_r S_I + F_i S_R
//   R = sum F_i C_R + F_r C_I    W = sum F_r S_R - F_i S_I
// give F(h) = (P - Q) + i (R + W) and F(-h) = (P + Q) + i (R - W), so the
// Friedel mean is P^2 + Q^2 + R^2 + W^2. A stored part (A0, B0) of the
// reflection joins P and W.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_internal.h"

namespace tlvr::engine {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
using detail::cos_turns;
using detail::sincos_turns;

// The contribution of one refined atom parameter: its number, the sign of
// its multiplier and the derivatives of P, Q, R and W.
struct Derivative_Term {
  int number;
  float sign;
  double dp, dq, dr, dw;
};

// The pairs (u, v) of beta slots 13..18.
constexpr int beta_u[6] = {0, 1, 2, 0, 0, 1};
constexpr int beta_v[6] = {0, 1, 2, 1, 2, 2};

using detail::Operator_Table;

// Sums of one atom over its operator terms.
struct Atom_Sums {
  double cr = 0, ci = 0, sr = 0, si = 0;
  double ur[3] = {}, ui[3] = {}, vr[3] = {}, vi[3] = {};        // positions
  double bur[6] = {}, bui[6] = {}, bvr[6] = {}, bvi[6] = {};    // betas
};
// The sums of a form-factor atom by its slots: T cos Dff and T sin Dff.
struct Form_Factor_Sums {
  double fcr[Form_Factor_Slots] = {}, fci[Form_Factor_Slots] = {};
  double fsr[Form_Factor_Slots] = {}, fsi[Form_Factor_Slots] = {};
};

// Terms of a plain scatterer (FR = 1, FI = 0) for operators [b, e).
void plain_terms(const Operator_Table& op, int b, int e, const double x[3], const double beta[6], bool aniso,
                 bool acentric, bool d_xyz, bool d_beta, Atom_Sums& s) {
  constexpr int chunk = 64;
  double cs[chunk], sn[chunk], tt[chunk];
  for (int k0 = b; k0 < e; k0 += chunk) {
    const int m = std::min(chunk, e - k0);
    const double* h1 = op.h1 + k0;
    const double* h2 = op.h2 + k0;
    const double* h3 = op.h3 + k0;
    const double* ht = op.ht + k0;
    if (acentric || d_xyz) {
      for (int k = 0; k < m; ++k) sincos_turns(h1[k] * x[0] + h2[k] * x[1] + h3[k] * x[2] + ht[k], sn[k], cs[k]);
    } else {
      for (int k = 0; k < m; ++k) {
        cs[k] = cos_turns(h1[k] * x[0] + h2[k] * x[1] + h3[k] * x[2] + ht[k]);
        sn[k] = 0.0;
      }
    }
    if (aniso) {
      for (int k = 0; k < m; ++k) {
        const double a = beta[0] * h1[k] * h1[k] + beta[1] * h2[k] * h2[k] + beta[2] * h3[k] * h3[k] +
                         2.0 * (beta[3] * h1[k] * h2[k] + beta[4] * h1[k] * h3[k] + beta[5] * h2[k] * h3[k]);
        tt[k] = std::exp(-a);
        cs[k] *= tt[k];
        sn[k] *= tt[k];
      }
    }
    // Sums over four lanes, which the compiler can keep in vector registers.
    constexpr int lanes = 4;
    const int whole = m - m % lanes;
    double cl[lanes] = {}, sl[lanes] = {};
    for (int k = 0; k < whole; k += lanes)
      for (int l = 0; l < lanes; ++l) {
        cl[l] += cs[k + l];
        sl[l] += sn[k + l];
      }
    for (int k = whole; k < m; ++k) {
      cl[0] += cs[k];
      sl[0] += sn[k];
    }
    s.cr += (cl[0] + cl[1]) + (cl[2] + cl[3]);
    if (acentric) s.sr += (sl[0] + sl[1]) + (sl[2] + sl[3]);
    int k = 0;
    if (d_xyz) {
      double u0[lanes] = {}, u1[lanes] = {}, u2[lanes] = {}, v0[lanes] = {}, v1[lanes] = {}, v2[lanes] = {};
      for (k = 0; k < whole; k += lanes)
        for (int l = 0; l < lanes; ++l) {
          u0[l] += sn[k + l] * h1[k + l];
          u1[l] += sn[k + l] * h2[k + l];
          u2[l] += sn[k + l] * h3[k + l];
          v0[l] += cs[k + l] * h1[k + l];
          v1[l] += cs[k + l] * h2[k + l];
          v2[l] += cs[k + l] * h3[k + l];
        }
      for (k = whole; k < m; ++k) {
        u0[0] += sn[k] * h1[k];
        u1[0] += sn[k] * h2[k];
        u2[0] += sn[k] * h3[k];
        v0[0] += cs[k] * h1[k];
        v1[0] += cs[k] * h2[k];
        v2[0] += cs[k] * h3[k];
      }
      auto total = [](const double (&x)[lanes]) { return (x[0] + x[1]) + (x[2] + x[3]); };
      s.ur[0] += total(u0);
      s.ur[1] += total(u1);
      s.ur[2] += total(u2);
      if (acentric) {
        s.vr[0] += total(v0);
        s.vr[1] += total(v1);
        s.vr[2] += total(v2);
      }
    }
    if (d_beta) {
      for (k = 0; k < m; ++k) {
        const double g[3] = {h1[k], h2[k], h3[k]};
        for (int q = 0; q < 6; ++q) {
          const double gg = g[beta_u[q]] * g[beta_v[q]];
          s.bur[q] += cs[k] * gg;
          if (acentric) s.bvr[q] += sn[k] * gg;
        }
      }
    }
  }
}

// Terms of a form-factor atom for operators [b, e): its form factor is
// evaluated for every rotated h'.
void form_factor_terms(int ipat, int iph, int species, int atom, float ss, const Operator_Table& op, int b, int e,
                       const double x[3], const double beta[6], bool acentric, bool derivs, bool d_xyz, bool d_beta,
                       Atom_Sums& s, Form_Factor_Sums& fs) {
  const bool sash = Atom_Parameters.Atom_Type[zero_based(atom)] == "SASH";
  Form_Factor_Derivatives dr{}, di{};
  for (int k = b; k < e; ++k) {
    const double g[3] = {op.h1[k], op.h2[k], op.h3[k]};
    double sn = 0, cs = 0;
    sincos_turns(g[0] * x[0] + g[1] * x[1] + g[2] * x[2] + op.ht[k], sn, cs);
    const double a = beta[0] * g[0] * g[0] + beta[1] * g[1] * g[1] + beta[2] * g[2] * g[2] +
                     2.0 * (beta[3] * g[0] * g[1] + beta[4] * g[0] * g[2] + beta[5] * g[1] * g[2]);
    const double t = std::exp(-a);
    const std::array<float, 3> hp = {static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2])};
    float fr = 1.0f, fi = 0.0f;
    if (sash)
      Harmonic_Form_Factor(ipat, iph, species, atom, ss, hp, fr, fi, derivs ? &dr : nullptr, derivs ? &di : nullptr);
    else
      Form_Factor_Objects(ipat, iph, species, atom, ss, hp, fr, fi, derivs ? &dr : nullptr, derivs ? &di : nullptr);
    const double tc = t * cs, ts = t * sn;
    s.cr += tc * fr;
    s.ci += tc * fi;
    if (acentric) {
      s.sr += ts * fr;
      s.si += ts * fi;
    }
    if (!derivs) continue;
    if (d_xyz) {
      for (int i = 0; i < 3; ++i) {
        s.ur[i] += ts * fr * g[i];
        s.ui[i] += ts * fi * g[i];
        if (acentric) {
          s.vr[i] += tc * fr * g[i];
          s.vi[i] += tc * fi * g[i];
        }
      }
    }
    if (d_beta) {
      for (int q = 0; q < 6; ++q) {
        const double gg = g[beta_u[q]] * g[beta_v[q]];
        s.bur[q] += tc * fr * gg;
        s.bui[q] += tc * fi * gg;
        if (acentric) {
          s.bvr[q] += ts * fr * gg;
          s.bvi[q] += ts * fi * gg;
        }
      }
    }
    for (int q = 18; q < Form_Factor_Slots; ++q) {
      fs.fcr[q] += tc * dr[q];
      fs.fci[q] += tc * di[q];
      if (acentric) {
        fs.fsr[q] += ts * dr[q];
        fs.fsi[q] += ts * di[q];
      }
    }
  }
}

}  // namespace

void detail::Fill_Operator_Table(const Phase_Symmetry_Type& sym, int nsym, const std::array<float, 3>& hkl,
                                 Operator_Table& op) {
  namespace cs = tlvr::crystallographic_symmetry;
  op.n = std::clamp(nsym, 0, std::min({static_cast<int>(sym.Rot_Index.size()),
                                       static_cast<int>(sym.Op_Translation.size()), Max_Symmetry_Operators}));
  const double h[3] = {hkl[0], hkl[1], hkl[2]};
  for (int k = 0; k < op.n; ++k) {
    const int index = sym.Rot_Index[static_cast<std::size_t>(k)];
    const int r = std::abs(index);
    const double sign = index < 0 ? -1.0 : 1.0;
    double hp[3] = {0, 0, 0};
    if (r >= 1 && r <= static_cast<int>(cs::reference_rotations.size())) {
      const auto& rot = cs::reference_rotations[static_cast<std::size_t>(r - 1)];
      for (int i = 0; i < 3; ++i) hp[i] = sign * (h[0] * rot[0][i] + h[1] * rot[1][i] + h[2] * rot[2][i]);
    }
    op.h1[k] = hp[0];
    op.h2[k] = hp[1];
    op.h3[k] = hp[2];
    const auto& t = sym.Op_Translation[static_cast<std::size_t>(k)];
    op.ht[k] = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
  }
}

void Structure_Factor(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                      const std::array<float, 3>& hkl, float ss, float& fc2) {
  detail::Structure_Factor_Sum(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2, nullptr);
}

void detail::Structure_Factor_Sum(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                                  const std::array<float, 3>& hkl, float ss, float& fc2,
                                  const Position_Override* moved) {
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, iph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(iph, ipat);
  const bool acentric = icent == 1;
  const bool derivs = moved ? moved->derivatives : Derivatives_Wanted(iph);
  const double m = sym.Sym_Factor;
  const double m2 = sym.Sym_Factor_Sq;

  static thread_local Operator_Table op;
  detail::Fill_Operator_Table(sym, nsym, hkl, op);

  const Pattern_Flags_Type& pattern = Pattern_Slot(ipat);
  const bool electron = std::abs(pp.Jtyp) == 4;
  const int n_user = std::abs(pattern.Nsc);
  const float s = std::sqrt(ss);
  static thread_local std::vector<Derivative_Term> terms;
  terms.clear();

  // The scattering factor of each species at this reflection, formed once.
  std::array<double, Max_Scattering_Entries + 1> species_f{}, species_fpp{};
  std::array<bool, Max_Scattering_Entries + 1> species_done{};

  double P = 0, Q = 0, R = 0, W = 0;
  iat0 = std::clamp(iat0, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - iat0);
  const Atom_Parameters_Type& ap = Atom_Parameters;
  // The atom tables run the atom fastest (Max_Atoms rows, 64 slot columns);
  // the atoms and slots below stay inside them.
  const float* values = ap.Atom_Value.elements().data();
  const float* multipliers = ap.Atom_Code.elements().data();
  const int* numbers = ap.Atom_Number.elements().data();
  const int* atom_species = Additional_Scattering.Atom_Species.slice(ipat).data();  // kind 1 first
  auto cell = [](int a, int slot) { return static_cast<std::size_t>(a - 1) + std::size_t{Max_Atoms} * (slot - 1); };
  for (int j = 1; j <= nat; ++j) {
    const int a = iat0 + j;
    auto p = [&](int slot) { return static_cast<double>(values[cell(a, slot)]); };
    double x[3] = {p(1), p(2), p(3)};
    std::span<const Position_Route> routes;
    std::span<const Rigid_Route_Block> group_routes, beta_routes;
    const std::size_t ai = static_cast<std::size_t>(a - 1);
    const bool placed = moved && !moved->placed.empty() && moved->placed[ai] != 0;
    if (moved) {
      if (!moved->positions.empty()) {
        const auto& xm = moved->positions[ai];
        for (int i = 0; i < 3; ++i) x[i] = xm[i];
      }
      if (derivs && !moved->routes.empty()) routes = moved->routes[ai];
      if (derivs && placed && !moved->group_routes.empty()) group_routes = moved->group_routes[ai];
      if (derivs && placed && !moved->beta_routes.empty()) beta_routes = moved->beta_routes[ai];
    }
    double beta[6] = {p(13), p(14), p(15), p(16), p(17), p(18)};
    if (placed)
      for (int q = 0; q < 6; ++q) beta[q] = moved->betas.empty() ? 0.0 : moved->betas[ai][static_cast<std::size_t>(q)];
    const bool aniso = std::any_of(beta, beta + 6, [](double b) { return b != 0.0; });
    const double tiso = std::exp(-p(4) * ss);
    const double occ = p(5);

    const int k = atom_species[a - 1];
    double f = 1.0, fpp = 0.0;
    if (k >= 1 && k <= Max_Scattering_Entries) {
      if (!species_done[k]) {
        if (pattern.Nsc < 0 && k <= n_user && Species_Table_N(k, ipat) > 0) {
          float v = 0.0f;
          Interpolate_Scattering_Table(ipat, 2000.0f * s, k, v);
          species_f[k] = v + Species_Dfp(k, ipat);
        } else {
          species_f[k] = Species_Form_Factor(k, ipat, ss, electron);
        }
        species_fpp[k] = Species_Dfpp(k, ipat);
        species_done[k] = true;
      }
      f = species_f[k];
      fpp = species_fpp[k];
    }

    int first = ap.In[zero_based(a)], last = ap.Fin[zero_based(a)];
    if (first == 0 || last == 0) {
      first = 1;
      last = op.n;
    }
    last = std::min(last, op.n);

    const int nt = ap.N_t[zero_based(a)];
    auto refined = [&](int slot) { return derivs && numbers[cell(a, slot)] != 0 && !(placed && slot <= 3); };
    const bool d_xyz = refined(1) || refined(2) || refined(3) || !routes.empty() || !group_routes.empty();
    bool d_beta = !beta_routes.empty();
    if (nt > 1 && !placed)
      for (int q = 13; q <= 18; ++q) d_beta = d_beta || refined(q);

    Atom_Sums sums;
    static thread_local Form_Factor_Sums fsums;
    if (k < 0) fsums = Form_Factor_Sums{};
    if (last >= first && first >= 1) {
      // Operator 1, then operators first+1 .. last.
      if (k < 0) {
        form_factor_terms(ipat, iph, k, a, ss, op, 0, 1, x, beta, acentric, derivs, d_xyz, d_beta, sums, fsums);
        form_factor_terms(ipat, iph, k, a, ss, op, first, last, x, beta, acentric, derivs, d_xyz, d_beta, sums, fsums);
      } else if (first == 1) {
        plain_terms(op, 0, last, x, beta, aniso, acentric, d_xyz, d_beta, sums);
      } else {
        plain_terms(op, 0, 1, x, beta, aniso, acentric, d_xyz, d_beta, sums);
        plain_terms(op, first, last, x, beta, aniso, acentric, d_xyz, d_beta, sums);
      }
    }

    const double fr = occ * tiso * f, fi = occ * tiso * fpp;
    P += fr * sums.cr - fi * sums.ci;
    Q += fr * sums.si + fi * sums.sr;
    R += fi * sums.cr + fr * sums.ci;
    W += fr * sums.sr - fi * sums.si;
    if (!derivs) continue;

    // One parameter: derivatives of the atom factor (dfr, dfi) and of the
    // sums, scaled by the derivative of the slot by the parameter.
    auto add_to = [&](int number, float sign, double scale, double dfr, double dfi, double dcr, double dci,
                      double dsr, double dsi) {
      const double dp = dfr * sums.cr + fr * dcr - dfi * sums.ci - fi * dci;
      const double dq = dfr * sums.si + fr * dsi + dfi * sums.sr + fi * dsr;
      const double dr = dfi * sums.cr + fi * dcr + dfr * sums.ci + fr * dci;
      const double dw = dfr * sums.sr + fr * dsr - dfi * sums.si - fi * dsi;
      terms.push_back({number, sign, scale * dp, scale * dq, scale * dr, scale * dw});
    };
    auto add = [&](int slot, double dfr, double dfi, double dcr, double dci, double dsr, double dsi) {
      add_to(numbers[cell(a, slot)], multipliers[cell(a, slot)] < 0.0f ? -1.0f : 1.0f, 1.0, dfr, dfi, dcr, dci, dsr,
             dsi);
    };
    // The derivatives of the sums by each position and beta.
    double dpos[3][4], dbeta[6][4];
    for (int i = 0; i < 3; ++i) {
      dpos[i][0] = -two_pi * sums.ur[i];
      dpos[i][1] = -two_pi * sums.ui[i];
      dpos[i][2] = two_pi * sums.vr[i];
      dpos[i][3] = two_pi * sums.vi[i];
      if (refined(i + 1)) add(i + 1, 0, 0, dpos[i][0], dpos[i][1], dpos[i][2], dpos[i][3]);
    }
    for (int q = 0; q < 6; ++q) {
      const double c = q >= 3 ? -2.0 : -1.0;
      dbeta[q][0] = c * sums.bur[q];
      dbeta[q][1] = c * sums.bui[q];
      dbeta[q][2] = c * sums.bvr[q];
      dbeta[q][3] = c * sums.bvi[q];
    }
    // A coordinate moved by refined parameters of the phase (mode
    // amplitudes) passes its derivative on to each of them; the routes of
    // one amplitude that follow one another give one term.
    for (std::size_t k = 0; k < routes.size();) {
      const Position_Route& first_route = routes[k];
      double sum[4] = {};
      bool any = false;
      for (; k < routes.size() && routes[k].number == first_route.number && routes[k].sign == first_route.sign; ++k) {
        const int q = routes[k].coordinate - 1;
        if (q < 0 || q > 2 || refined(q + 1)) continue;
        for (int t = 0; t < 4; ++t) sum[t] += routes[k].coefficient * dpos[q][t];
        any = true;
      }
      if (any) add_to(first_route.number, first_route.sign, 1.0, 0, 0, sum[0], sum[1], sum[2], sum[3]);
    }
    // The positions and betas of a group atom move with the refined
    // parameters of its group: one term per parameter.
    auto pass_on = [&](std::span<const Rigid_Route_Block> blocks, int count, const double (*d)[4]) {
      for (const Rigid_Route_Block& b : blocks) {
        double sum[4] = {};
        for (int q = 0; q < count; ++q)
          for (int t = 0; t < 4; ++t) sum[t] += b.coefficient[static_cast<std::size_t>(q)] * d[q][t];
        add_to(b.number, b.sign, 1.0, 0, 0, sum[0], sum[1], sum[2], sum[3]);
      }
    };
    pass_on(group_routes, 3, dpos);
    pass_on(beta_routes, 6, dbeta);
    if (refined(4)) add(4, -ss * fr, -ss * fi, 0, 0, 0, 0);
    if (refined(5)) add(5, tiso * f, tiso * fpp, 0, 0, 0, 0);
    if (nt > 1 && !placed) {
      for (int q = 0; q < 6; ++q) {
        if (!refined(13 + q)) continue;
        const double c = q >= 3 ? 2.0 : 1.0;
        add(13 + q, 0, 0, -c * sums.bur[q], -c * sums.bui[q], -c * sums.bvr[q], -c * sums.bvi[q]);
      }
      if (k < 0)
        for (int q = 19; q <= Form_Factor_Slots; ++q)
          if (refined(q))
            add(q, 0, 0, fsums.fcr[q - 1], fsums.fci[q - 1], fsums.fsr[q - 1], fsums.fsi[q - 1]);
    }
  }

  Reflection_Arrays_Type& ra = Reflection_Arrays;
  if (pp.Irf == 3 || pp.Irf == -4) {
    if (m != 0.0) {
      P += ra.ASFA(iref, ipat) / m;
      W += ra.BSFA(iref, ipat) / m;
    }
  }
  const double A = P - Q, B = R + W;
  if (!(pp.Irf == 3 || pp.Irf == -4)) {
    ra.ASFA(iref, ipat) = static_cast<float>(m * A);
    ra.BSFA(iref, ipat) = static_cast<float>(m * B);
  }
  const bool exact = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) <= 1;
  const double intensity = exact ? A * A + B * B : P * P + Q * Q + R * R + W * W;
  fc2 = static_cast<float>(m2 * intensity);

  if (pattern.Fou != 0 || Run_Flags.Rpa == -1) {
    const double f2 = A * A + B * B;
    double xs = std::fabs(f2) >= 1.0e-5 ? B / std::sqrt(f2) : 0.0;
    xs = std::clamp(xs, -1.0, 1.0);
    double psi = std::fabs(f2) >= 1.0e-6 ? std::asin(xs) : 0.0;
    if (A < 0.0) psi = std::numbers::pi - psi;
    if (psi < 0.0) psi += 2.0 * std::numbers::pi;
    ra.FHASEN(iref, ipat) = static_cast<float>(psi);
  }

  if (!derivs) return;
  const std::span<float> deriv = Derivative_Vector();
  const int first_number = Parameter_Vector.DERIV.allocated() ? Parameter_Vector.DERIV.lower(0) : 1;
  for (const Derivative_Term& t : terms) {
    const double d = exact ? 2.0 * (A * (t.dp - t.dq) + B * (t.dr + t.dw))
                           : 2.0 * (P * t.dp + Q * t.dq + R * t.dr + W * t.dw);
    const long at = static_cast<long>(t.number) - first_number;
    if (at >= 0 && at < static_cast<long>(deriv.size())) deriv[static_cast<std::size_t>(at)] += static_cast<float>(t.sign * m2 * d);
  }
}

}  // namespace tlvr::engine
