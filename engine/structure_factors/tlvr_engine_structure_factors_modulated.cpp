// Commensurately modulated phases (types 15 and -15): the supercell that the
// propagation vectors span, the displacement an atom carries in one cell of
// it, and the nuclear structure factor summed over the cells of the
// supercell and the operators, every atom displaced in every cell by the sum
// of its modulation terms.
//
// A term j of an atom (its count Nki, its entry m_j = Dep of the operator's
// displacement matrices and phases, its propagation vector n_j = Dvek) holds
// the cosine amplitudes C (slots 19 + 7(j - 1) .. 21 + 7(j - 1), in angstrom
// along the cell axes), the sine amplitudes S (the next three) and the phase
// phi in cycles (the seventh). In cell L under operator o it moves the phase
// of the atom's wave by 2 pi G.(C cos theta + S sin theta)/(a, b, c), with
// theta = 2 pi (k.L + psi(o, m_j) + phi) and G = h R'(o, m_j).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fortran_io.h"
#include "tlvr_engine_structure_factors_internal.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr int first_term_slot = 19;
constexpr int term_slots = 7;

// sign(r) R(|r|) of a signed reference index; the identity for 0 (an entry
// the symmetry lines left empty) or an index outside the table.
crystallographic_symmetry::Mat3<int> signed_rotation(int r) {
  const int k = std::abs(r);
  if (k < 1 || k > static_cast<int>(crystallographic_symmetry::reference_rotations.size()))
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto m = crystallographic_symmetry::reference_rotations[static_cast<std::size_t>(k - 1)];
  if (r < 0)
    for (auto& row : m)
      for (int& e : row) e = -e;
  return m;
}

// The rotation code and phase shift of entry m of operator o of the phase's
// displacement table; code 0 outside the table.
void table_entry(const Phase_Symmetry_Type& sym, int o, int m, int& code, double& psi) {
  code = 0;
  psi = 0.0;
  if (m < 1 || m > Max_Operator_Matrices || o < 1 || o > Max_Symmetry_Operators) return;
  if (!sym.Dsp_Index.allocated()) return;
  code = sym.Dsp_Index(m, o);
  psi = sym.Dsp_Phase(m, o);
}

// The cell edges of the phase in the pattern (those of its cell record when
// the pattern has none).
std::array<double, 3> cell_edges(int iph, int ipat) {
  std::array<double, 3> l{};
  const auto& cell = at1(Phase_Cell, iph);
  for (int c = 0; c < 3; ++c) {
    double v = 0.0;
    if (Profile_Parameters.Phase_Pattern_Cell.allocated() && ipat >= 1 &&
        ipat <= Profile_Parameters.Phase_Pattern_Cell.extent(2))
      v = Profile_Parameters.Phase_Pattern_Cell(iph, c + 1, ipat);
    l[c] = v > 0.0 ? v : cell.Lengths[c];
    if (!(l[c] > 0.0)) l[c] = 1.0;
  }
  return l;
}

// The number of vectors that span the supercell: Nvk, half of it for a
// phase whose vectors come in k, -k pairs, one of each pair counted.
int supercell_vectors(int iph) {
  const Phase_Flags_Type& pf = at1(Phase_Flags, iph);
  int n = pf.Nvk;
  if (pf.Nvk_Minus == "Y") n /= 2;
  return n;
}

std::array<double, 3> vector_of(int iph, int n) {
  const auto& k = at1(Phase_Blocks, iph).K_Vector;
  if (n < 1 || n > static_cast<int>(k.size())) return {0.0, 0.0, 0.0};
  const auto& v = at1(k, n);
  return {v[0], v[1], v[2]};
}

bool magnetic_switch(int iph, int n) {
  const auto& used = at1(Phase_Blocks, iph).K_Used;
  return n >= 1 && n < static_cast<int>(used.size()) && used[static_cast<std::size_t>(n)] == 1;
}

// The first q of the search over p = 1..500 (outer) and q = 2..1000 (inner)
// with |p/q - x| < 0.001; 0 when none matches. For each p only the q around
// p/x can match, so the search steps up from the lowest such q.
int denominator_of(float x) {
  for (int p = 1; p <= 500; ++p) {
    const double lowest = static_cast<double>(p) / (static_cast<double>(x) + 0.001);
    int q = std::max(2, static_cast<int>(std::floor(lowest)) - 1);
    for (; q <= 1000; ++q) {
      const float ratio = static_cast<float>(p) / static_cast<float>(q);
      if (std::fabs(ratio - x) < 0.001f) return q;
      if (ratio < x - 0.001f) break;
    }
  }
  return 0;
}

struct Term {
  int entry = 0;
  std::array<double, 3> k{};
  std::array<double, 3> c{}, s{};  // amplitudes divided by the cell edges
  double phi = 0.0;
  int slot = 0;  // its first slot
};

}  // namespace

namespace {

[[noreturn]] void stop_with(const std::string& text) {
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

std::string vector_text(int phase, int v) {
  const std::array<double, 3> k = vector_of(phase, v);
  return fortran_io::fmt("(I2)", v) + " (" + fortran_io::fmt("(3F9.5)", static_cast<float>(k[0]),
                                                             static_cast<float>(k[1]), static_cast<float>(k[2])) +
         ") of phase" + fortran_io::fmt("(I3)", phase);
}

}  // namespace

void Supercell_Dimensions(int phase, int n, std::array<int, 3>& dims) {
  dims = {1, 1, 1};
  if (phase < 1 || phase > Max_Phases) return;
  for (int v = 1; v <= n; ++v) {
    const std::array<double, 3> k = vector_of(phase, v);
    const bool magnetic = magnetic_switch(phase, v);
    for (int c = 0; c < 3; ++c) {
      const float x = static_cast<float>(k[c]);
      int d = 1;
      if (!magnetic && !math_general::zbelongn(x)) {
        d = denominator_of(std::fabs(x));
        if (d == 0) stop_with(" The propagation vector" + vector_text(phase, v) + " is incommensurate");
      }
      dims[c] = math_general::ppcm(dims[c], d);
    }
    // Every reflection sums over all the cells: a supercell beyond the bound
    // would not end in reasonable time.
    const long cells = static_cast<long>(dims[0]) * dims[1] * dims[2];
    if (cells > Max_Supercell_Cells)
      stop_with(" The propagation vector" + vector_text(phase, v) + " makes a supercell of" +
                fortran_io::fmt("(I12)", static_cast<int>(std::min<long>(cells, 2000000000L))) + " cells (at most" +
                fortran_io::fmt("(I6)", Max_Supercell_Cells) + ")");
  }
}

void Moment_In_Cell(std::array<float, 3>& vector, int phase, int atom, int op, int i, int j, int k) {
  vector = {0.0f, 0.0f, 0.0f};
  if (phase < 1 || phase > Max_Phases || atom < 1 || atom > Max_Atoms) return;
  const Atom_Parameters_Type& ap = Atom_Parameters;
  const int terms = std::clamp(ap.Nki[zero_based(atom)], 0, Max_Further_Moment_Sets);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const std::array<double, 3> edges = cell_edges(phase, 1);
  double v[3] = {0, 0, 0};
  for (int t = 1; t <= terms; ++t) {
    const int base = first_term_slot + term_slots * (t - 1);
    int code = 0;
    double psi = 0.0;
    table_entry(sym, op, ap.Dep[zero_based(atom)][zero_based(t)], code, psi);
    const auto r = signed_rotation(code);
    const std::array<double, 3> kv = vector_of(phase, ap.Dvek[zero_based(atom)][zero_based(t)]);
    const double theta = two_pi * (kv[0] * i + kv[1] * j + kv[2] * k + psi + ap.Atom_Value(atom, base + 6));
    double cp[3], sp[3];
    for (int c = 0; c < 3; ++c) {
      cp[c] = ap.Atom_Value(atom, base + c) / edges[c];
      sp[c] = ap.Atom_Value(atom, base + 3 + c) / edges[c];
    }
    for (int row = 0; row < 3; ++row) {
      double rc = 0, rs = 0;
      for (int c = 0; c < 3; ++c) {
        rc += r[row][c] * cp[c];
        rs += r[row][c] * sp[c];
      }
      v[row] += rc * std::cos(theta) + rs * std::sin(theta);
    }
  }
  for (int c = 0; c < 3; ++c) vector[c] = static_cast<float>(v[c]);
}

void Structure_Factor_Jbt15(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                            const std::array<float, 3>& hkl, float ss, float& fc2) {
  fc2 = 0.0f;
  if (iph < 1 || iph > Max_Phases) return;
  iat0 = std::clamp(iat0, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - iat0);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, iph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(iph, ipat);
  const Pattern_Flags_Type& pattern = Pattern_Slot(ipat);
  Atom_Parameters_Type& ap = Atom_Parameters;

  // The supercell, found again only when the vectors changed (they may be
  // refined).
  Modulated_Supercell_Type& cached = at1(Modulated_Supercell, iph);
  const int n_vectors = supercell_vectors(iph);
  static thread_local std::vector<std::array<float, 3>> vectors;
  vectors.clear();
  for (int v = 1; v <= n_vectors; ++v) {
    const auto k = vector_of(iph, v);
    vectors.push_back({static_cast<float>(k[0]) + (magnetic_switch(iph, v) ? 10.0f : 0.0f), static_cast<float>(k[1]),
                       static_cast<float>(k[2])});
  }
  if (!cached.Known || cached.Vectors != vectors) {
    Supercell_Dimensions(iph, n_vectors, cached.Dims);
    cached.Vectors = vectors;
    cached.Known = true;
  }
  const std::array<int, 3> dims = cached.Dims;
  const double nc = static_cast<double>(dims[0]) * dims[1] * dims[2];

  // Once per run: a refined slot 12 keeps only its fractional part.
  if (!at1(Modulated_Phase_Set_Up, iph)) {
    for (int j = 1; j <= nat; ++j) {
      const int a = iat0 + j;
      if (ap.Atom_Number(a, 12) != 0) {
        float& v = ap.Atom_Value(a, 12);
        v -= std::trunc(v);
      }
    }
    at1(Modulated_Phase_Set_Up, iph) = true;
  }

  // Operator tables: h' = h R(o), h.t(o), and G(o, m) for every entry.
  const int n_ops = std::clamp(nsym, 0, std::min<int>(static_cast<int>(sym.Rot_Index.size()), Max_Symmetry_Operators));
  const double h[3] = {hkl[0], hkl[1], hkl[2]};
  struct Op_Row {
    double hp[3];
    double ht;
    std::array<std::array<double, 3>, Max_Operator_Matrices + 1> g;  // entry m at [m], [0] for no entry
    std::array<double, Max_Operator_Matrices + 1> psi;
  };
  static thread_local std::vector<Op_Row> ops;
  ops.assign(static_cast<std::size_t>(n_ops), Op_Row{});
  for (int o = 1; o <= n_ops; ++o) {
    Op_Row& row = ops[static_cast<std::size_t>(o - 1)];
    const auto r = o == 1 ? signed_rotation(1) : signed_rotation(sym.Rot_Index[static_cast<std::size_t>(o - 1)]);
    for (int c = 0; c < 3; ++c) row.hp[c] = h[0] * r[0][c] + h[1] * r[1][c] + h[2] * r[2][c];
    const auto& t = sym.Op_Translation[static_cast<std::size_t>(o - 1)];
    row.ht = o == 1 ? 0.0 : h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    for (int m = 0; m <= Max_Operator_Matrices; ++m) {
      int code = 0;
      double psi = 0.0;
      table_entry(sym, o, m, code, psi);
      const auto rm = o == 1 ? signed_rotation(1) : signed_rotation(code);
      for (int c = 0; c < 3; ++c) row.g[m][c] = h[0] * rm[0][c] + h[1] * rm[1][c] + h[2] * rm[2][c];
      row.psi[m] = psi;
    }
  }

  const bool derivs = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2;
  const bool electron = std::abs(pp.Jtyp) == 4;
  const int n_user = std::abs(pattern.Nsc);
  const std::array<double, 3> edges = cell_edges(iph, ipat);
  const int* atom_species = Additional_Scattering.Atom_Species.slice(ipat).data();

  // Derivatives of the atom's sums by its slots, and the terms of the phase.
  struct Refined_Slot {
    int slot, number;
    float sign;
    double dx1, dx2, dx3, dx4;
  };
  static thread_local std::vector<Refined_Slot> refined_terms;
  refined_terms.clear();
  double X1 = 0, X2 = 0, X3 = 0, X4 = 0;

  for (int j = 1; j <= nat; ++j) {
    const int a = iat0 + j;
    auto p = [&](int slot) { return static_cast<double>(ap.Atom_Value(a, slot)); };
    const double x[3] = {p(1), p(2), p(3)};
    const double beta[6] = {p(13), p(14), p(15), p(16), p(17), p(18)};
    const double tiso = std::exp(-p(4) * ss);
    const int species = atom_species[a - 1];
    double f = 1.0, fpp = 0.0;
    if (species >= 1 && species <= Max_Scattering_Entries) {
      if (pattern.Nsc < 0 && species <= n_user && Species_Table_N(species, ipat) > 0) {
        float v = 0.0f;
        Interpolate_Scattering_Table(ipat, 2000.0f * std::sqrt(ss), species, v);
        f = v + Species_Dfp(species, ipat);
      } else {
        f = Species_Form_Factor(species, ipat, ss, electron);
      }
      fpp = Species_Dfpp(species, ipat);
    }
    const int nt = ap.N_t[zero_based(a)];
    const int n_terms = std::clamp(ap.Nki[zero_based(a)], 0, Max_Further_Moment_Sets);
    static thread_local std::vector<Term> terms;
    terms.assign(static_cast<std::size_t>(n_terms), Term{});
    for (int t = 1; t <= n_terms; ++t) {
      Term& term = terms[static_cast<std::size_t>(t - 1)];
      term.slot = first_term_slot + term_slots * (t - 1);
      term.entry = ap.Dep[zero_based(a)][zero_based(t)];
      if (term.entry < 0 || term.entry > Max_Operator_Matrices) term.entry = 0;
      term.k = vector_of(iph, ap.Dvek[zero_based(a)][zero_based(t)]);
      for (int c = 0; c < 3; ++c) {
        term.c[c] = p(term.slot + c) / edges[c];
        term.s[c] = p(term.slot + 3 + c) / edges[c];
      }
      term.phi = p(term.slot + 6);
    }
    const int last_term_slot = first_term_slot + term_slots * n_terms - 1;

    // The slots whose derivatives are wanted, each once: positions and the
    // modulation slots for every atom, Biso and Occ, and from 13 on the
    // betas and form-factor slots only for N_t 2 or 3.
    std::array<bool, Form_Factor_Slots + 1> wanted{};
    if (derivs)
      for (int q = 1; q <= Form_Factor_Slots; ++q) {
        if (ap.Atom_Number(a, q) == 0) continue;
        const bool modulation = q >= first_term_slot && q <= last_term_slot;
        wanted[q] = q <= 5 || modulation || (q >= 13 && (nt == 2 || nt == 3));
      }
    std::array<double, Form_Factor_Slots + 1> dC{}, dS{};
    double C = 0.0, S = 0.0;
    double fi_last = 0.0;
    Form_Factor_Derivatives dff_r{}, dff_i{};

    for (int o = 1; o <= n_ops; ++o) {
      const Op_Row& row = ops[static_cast<std::size_t>(o - 1)];
      // Phases in turns (cycles); sines and cosines of 2 pi t by the fast
      // evaluation the ordinary structure factor uses.
      const double phi0 = row.hp[0] * x[0] + row.hp[1] * x[1] + row.hp[2] * x[2] + row.ht;
      double fr = 1.0;
      bool object = false;
      if (species < 0) {
        const std::array<float, 3> hp = {static_cast<float>(row.hp[0]), static_cast<float>(row.hp[1]),
                                         static_cast<float>(row.hp[2])};
        float ffr = 1.0f, ffi = 0.0f;
        Form_Factor_Objects(ipat, iph, species, a, ss, hp, ffr, ffi, derivs ? &dff_r : nullptr,
                            derivs ? &dff_i : nullptr);
        fr = ffr;
        fi_last = ffi;
        object = true;
      }
      const double g1 = row.hp[0], g2 = row.hp[1], g3 = row.hp[2];
      const double gg[6] = {g1 * g1, g2 * g2, g3 * g3, 2 * g1 * g2, 2 * g1 * g3, 2 * g2 * g3};
      const double T = fr * std::exp(-(beta[0] * gg[0] + beta[1] * gg[1] + beta[2] * gg[2] + beta[3] * gg[3] +
                                       beta[4] * gg[4] + beta[5] * gg[5]));
      const bool centre = icent == 2;
      // Per term: theta, theta' and their sines and cosines (every field
      // is written before it is read).
      struct Wave {
        double ct, st, ctc, stc;
        const std::array<double, 3>* g;
      };
      std::array<Wave, Max_Further_Moment_Sets> waves;
      const double w = centre ? T / (2.0 * nc) : T / nc;
      for (int i1 = 0; i1 < dims[0]; ++i1)
        for (int i2 = 0; i2 < dims[1]; ++i2)
          for (int i3 = 0; i3 < dims[2]; ++i3) {
            const double hl = h[0] * i1 + h[1] * i2 + h[2] * i3;
            double phase = phi0 + hl, phase_c = -phi0 + hl;
            for (std::size_t t = 0; t < terms.size(); ++t) {
              const Term& term = terms[t];
              const auto& g = row.g[static_cast<std::size_t>(term.entry)];
              const double theta = term.k[0] * i1 + term.k[1] * i2 + term.k[2] * i3 +
                                   row.psi[static_cast<std::size_t>(term.entry)] + term.phi;
              Wave& wv = waves[t];
              detail::sincos_turns(theta, wv.st, wv.ct);
              wv.ctc = wv.stc = 0.0;
              wv.g = &g;
              double delta = 0.0;
              for (int c = 0; c < 3; ++c) delta += g[c] * (term.c[c] * wv.ct + term.s[c] * wv.st);
              phase += delta;
              if (centre) {
                const double theta_c = theta - (term.k[0] + term.k[1] + term.k[2]);
                detail::sincos_turns(theta_c, wv.stc, wv.ctc);
                double delta_c = 0.0;
                for (int c = 0; c < 3; ++c) delta_c += g[c] * (term.c[c] * wv.ctc + term.s[c] * wv.stc);
                phase_c -= delta_c;
              }
            }
            double cs = 0.0, sn = 0.0, csc = 0.0, snc = 0.0;
            detail::sincos_turns(phase, sn, cs);
            if (centre) detail::sincos_turns(phase_c, snc, csc);
            C += w * (cs + csc);
            S += w * (sn + snc);
            if (!derivs) continue;
            // d/dq of the cell's terms from the phase derivatives dP (of
            // Phi) and dPc (of Phi').
            auto phase_slot = [&](int q, double dP, double dPc) {
              dC[q] += -w * (sn * dP + snc * dPc);
              dS[q] += w * (cs * dP + csc * dPc);
            };
            for (int c = 0; c < 3; ++c)
              if (wanted[c + 1]) phase_slot(c + 1, two_pi * row.hp[c], -two_pi * row.hp[c]);
            for (std::size_t t = 0; t < terms.size(); ++t) {
              const Term& term = terms[t];
              const Wave& wv = waves[t];
              const auto& g = *wv.g;
              for (int c = 0; c < 3; ++c) {
                const double scale = two_pi * g[c] / edges[c];
                if (wanted[term.slot + c]) phase_slot(term.slot + c, scale * wv.ct, -scale * wv.ctc);
                if (wanted[term.slot + 3 + c]) phase_slot(term.slot + 3 + c, scale * wv.st, -scale * wv.stc);
              }
              if (wanted[term.slot + 6]) {
                double d = 0.0, dc = 0.0;
                for (int c = 0; c < 3; ++c) {
                  d += g[c] * (-term.c[c] * wv.st + term.s[c] * wv.ct);
                  dc += g[c] * (-term.c[c] * wv.stc + term.s[c] * wv.ctc);
                }
                phase_slot(term.slot + 6, two_pi * two_pi * d, -two_pi * two_pi * dc);
              }
            }
            // The Debye-Waller exponent and the object's form factor scale
            // the whole cell term.
            for (int q = 13; q <= 18; ++q)
              if (wanted[q]) {
                dC[q] -= gg[q - 13] * w * (cs + csc);
                dS[q] -= gg[q - 13] * w * (sn + snc);
              }
            if (object && std::fabs(fr) > 1.0e-6)
              for (int q = 19; q <= Form_Factor_Slots; ++q)
                if (wanted[q] && !(q >= first_term_slot && q <= last_term_slot)) {
                  const double ratio = dff_r[static_cast<std::size_t>(q - 1)] / fr;
                  dC[q] += ratio * w * (cs + csc);
                  dS[q] += ratio * w * (sn + snc);
                }
          }
    }
    // A form-factor atom takes the imaginary part of its last operator's
    // form factor in the place of f''.
    if (species < 0) fpp = fi_last;
    const double occ = p(5);
    const double Fr = occ * tiso * f, Fi = occ * tiso * fpp;
    X1 += Fr * C;
    X2 += Fr * S;
    X3 += Fi * C;
    X4 += Fi * S;
    if (!derivs) continue;
    for (int q = 1; q <= Form_Factor_Slots; ++q) {
      if (!wanted[q]) continue;
      double d1, d2, d3, d4;
      if (q == 4) {
        d1 = -ss * Fr * C, d2 = -ss * Fr * S, d3 = -ss * Fi * C, d4 = -ss * Fi * S;
      } else if (q == 5) {
        d1 = tiso * f * C, d2 = tiso * f * S, d3 = tiso * fpp * C, d4 = tiso * fpp * S;
      } else {
        d1 = Fr * dC[q], d2 = Fr * dS[q], d3 = Fi * dC[q], d4 = Fi * dS[q];
      }
      refined_terms.push_back({q, ap.Atom_Number(a, q), ap.Atom_Code(a, q) < 0.0f ? -1.0f : 1.0f, d1, d2, d3, d4});
    }
  }

  Reflection_Arrays_Type& ra = Reflection_Arrays;
  const bool stored = pp.Irf == 3 || pp.Irf == -4;
  if (stored) {
    X1 += ra.ASFA(iref, ipat);
    X2 += ra.BSFA(iref, ipat);
  }
  const double A = X1 - X4, B = X3 + X2;
  if (!stored) {
    ra.ASFA(iref, ipat) = static_cast<float>(A);
    ra.BSFA(iref, ipat) = static_cast<float>(B);
  }
  const bool exact = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) <= 1;
  fc2 = static_cast<float>(exact ? A * A + B * B : X1 * X1 + X2 * X2 + X3 * X3 + X4 * X4);

  if (pattern.Fou != 0) {
    const double f2 = A * A + B * B;
    double xs = 0.0, psi = 0.0;
    if (std::fabs(f2) >= 1.0e-5) {
      xs = std::clamp(B / std::sqrt(f2), -1.0, 1.0);
      psi = std::asin(xs);
    }
    if (A < 0.0) psi = std::numbers::pi - psi;
    if (psi < 0.0) psi += 2.0 * std::numbers::pi;
    ra.FHASEN(iref, ipat) = static_cast<float>(psi);
  }

  if (!derivs) return;
  const std::span<float> deriv = Parameter_Vector.DERIV.elements();
  const int first_number = Parameter_Vector.DERIV.allocated() ? Parameter_Vector.DERIV.lower(0) : 1;
  for (const Refined_Slot& t : refined_terms) {
    const double d = exact ? 2.0 * (A * (t.dx1 - t.dx4) + B * (t.dx3 + t.dx2))
                           : 2.0 * (X1 * t.dx1 + X2 * t.dx2 + X3 * t.dx3 + X4 * t.dx4);
    const long at = static_cast<long>(t.number) - first_number;
    if (at >= 0 && at < static_cast<long>(deriv.size()))
      deriv[static_cast<std::size_t>(at)] += static_cast<float>(t.sign * d);
  }
}

}  // namespace tlvr::engine
