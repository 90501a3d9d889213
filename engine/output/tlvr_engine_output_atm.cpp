// The atom-coordinate file <code><n>.atm of a phase: every position its
// operators generate from each atom, in the phase's setting or in the one
// its transformation gives, over the supercell of a modulated phase, as
// plain labelled coordinates, as magnetic atom blocks of the control file
// (with the moment of every copy) or as ATOM and MK_P lines of the scene
// file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using math_3d::Vec3f;

namespace {

// Generates the positions of a phase's atoms from its symmetry operators and writes them in one of
// four line layouts. Write_Atm_File fills a Phase_View with the setting, centrings, operators and
// supercell, then writes the header and passes each selected atom to write_atom. There the
// operators and cells yield positions, which are checked against those already kept for that atom,
// and Position_Lines writes the accepted ones. The view must be complete, including the supercell,
// before the first atom is written. Positions are reduced twice: once in the phase's cell, where
// the shifts feed the magnetic phase, and once in the written frame.
constexpr int atm_unit = 22;
// Limits the positions kept for one atom; it also bounds the vector number used in its phase.
constexpr int max_positions = 384;
// Applied to each coordinate separately, not to their sum.
constexpr double same_position = 0.0002;

using V3 = std::array<double, 3>;
using M3 = std::array<std::array<double, 3>, 3>;

void report(const std::string& line) { detail::Report_Line(line); }

// A coordinate brought into [-0.00001, 0.99999) by one whole shift n
// (returned); a value within 0.00001 below a whole number becomes slightly
// negative.
double reduce(double& c) {
  // 1.25 gives n = 1 and 0.25; -0.25 gives n = -1 and 0.75; 0.999995 gives n = 1 and -0.000005. n
  // is what was taken off, so a phase has to subtract k.n.
  const double n = std::floor(c + 0.00001);
  c -= n;
  return n;
}

bool same(const V3& a, const V3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > same_position) return false;
  return true;
}

double determinant(const M3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

M3 inverse(const M3& m, double det) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices carry the cofactor signs by themselves, and taking rows from j and columns
      // from i gives the transposed cofactors an inverse needs. The caller has to rule out a zero
      // determinant.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  return r;
}

// The codeword of an atom value as the control file writes it.
float codeword(int atom, int k) {
  const float code = Atom_Parameters.Atom_Code(atom, k);
  // Before decoding, the stored code is already the codeword. Afterwards a parameter with number 0
  // is written as 0 unless Aut is set, and the others are encoded again from number and code.
  if (!Codeword_State.Codes_Decoded) return code;
  const int number = Atom_Parameters.Atom_Number(atom, k);
  return (!Run_Flags.Aut && number == 0) ? 0.0f : Encode_Codeword(number, code);
}

// What one call of Write_Atm_File needs to know about its phase; filled there and passed on as
// const.
struct Phase_View {
  int phase = 0;
  int jbt = 0;         // |Jbt|
  bool mag = false;    // magnetic
  bool mod = false;    // modulated
  // Half of |Nvk| when Nvk_Minus is "Y", the opposite vectors then being numbered after these.
  int nk = 0;          // propagation vectors given
  M3 t_inverse{};      // of the setting matrix T
  V3 origin{};
  // One cell in each direction unless the phase is modulated, so the cell loops then run once.
  std::array<int, 3> cells{1, 1, 1};
  cs::Group_Symmetry_Type group;  // a copy: the extension of step 7 stays here
  int n_red = 0;
  int n_ops = 1;
  bool extended = false;  // operators n_red + j are the inverted ones
  // The centring vectors 2..Lattice_Points, and twice the origin, in the
  // frame of the written positions.
  std::vector<V3> centrings;
  V3 twice_origin{};
};

V3 vector_k(int phase, int v) {
  const auto& kv = at1(Phase_Blocks, phase).K_Vector;
  if (v < 1 || v > static_cast<int>(kv.size())) return {0.0, 0.0, 0.0};
  const auto& k = at1(kv, v);
  return {k[0], k[1], k[2]};
}

void operator_of(const Phase_View& p, int s, M3& r, V3& t) {
  // With n_red = 4, operator 6 of an extended list is operator 2 with rotation and translation
  // negated. The caller checks that the base number exists in the group.
  const bool inverted = p.extended && s > p.n_red;
  const int base = inverted ? s - p.n_red : s;
  const cs::Seitz_Operator_Type& op = at1(p.group.SymOp, base);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = inverted ? -op.Rotation[i][j] : op.Rotation[i][j];
    t[i] = inverted ? -op.Translation[i] : op.Translation[i];
  }
}

// The magnetic-matrix code and phase of operator s in matrix set g.
void magnetic_matrix(const Phase_View& p, int g, int s, int& code, float& phase) {
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, p.phase);
  // An inverted operator shares the matrix code of its original, but the phase is looked up under
  // its own number s.
  const int base = p.extended && s > p.n_red ? s - p.n_red : s;
  code = sym.Mag_Index.contains({g, base}) ? sym.Mag_Index(g, base) : 0;
  phase = sym.Mag_Phase.contains({g, s}) ? sym.Mag_Phase(g, s) : 0.0f;
}

V3 times(const math_3d::Mat3<int>& r, const V3& v) {
  return {r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2], r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2],
          r[2][0] * v[0] + r[2][1] * v[1] + r[2][2] * v[2]};
}
V3 to_v3(const Vec3f& v) { return {v[0], v[1], v[2]}; }
std::array<float, 3> to_f(const V3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// The moments of an atom (step 8.1) and, for a cone, its axial part.
struct Atom_Moments {
  V3 R{}, I{}, K0{};
};

Atom_Moments moments_of(const Phase_View& p, int atom, int first_atom) {
  const Atom_Parameters_Type& a = Atom_Parameters;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(p.phase);
  const int jbt = at1(Phase_Flags, p.phase).Jbt;
  Atom_Moments m;
  const auto v = [&](int k) { return a.Atom_Value(atom, k); };
  if (p.jbt == 5) {
    // The cone angles are those of the phase's first atom, whichever atom is being written.
    const double A = a.Atom_Value(first_atom, 9), B = a.Atom_Value(first_atom, 10);
    const double ca = math_general::cosd_sp(static_cast<float>(A)), sa = math_general::sind_sp(static_cast<float>(A));
    const double cb = math_general::cosd_sp(static_cast<float>(B)), sb = math_general::sind_sp(static_cast<float>(B));
    const V3 L = {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
    // The third component of e2 is 0 in every call.
    const V3 e1 = {L[0] * ca * cb, L[1] * sa * cb, -L[2] * sb}, e2 = {-L[0] * sa, L[1] * ca, 0.0},
             e3 = {L[0] * ca * sb, L[1] * sa * sb, L[2] * cb};
    const double mm = v(6), st = math_general::sind_sp(v(7)), ct = math_general::cosd_sp(v(7));
    const auto orth = [&](const V3& e, double f) {
      V3 r{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i] += cell.Orth_Cr_cel[i][j] * f * e[j];
      return r;
    };
    m.R = orth(e1, mm * st);
    m.I = orth(e2, mm * st);
    m.K0 = orth(e3, mm * ct);
    return m;
  }
  m.R = {v(6), v(7), v(8)};
  m.I = {v(9), v(10), v(11)};
  // The signed Jbt is needed here, since p.jbt has lost the sign that tells spherical values from
  // crystal components.
  if (jbt == -1 || jbt == -10 || jbt == -15) {
    m.R = to_v3(Spherical_To_Crystal_Moment(v(6), v(7), v(8), cell.Orth_Cr_cel, cell.Lengths));
    m.I = to_v3(Spherical_To_Crystal_Moment(v(9), v(10), v(11), cell.Orth_Cr_cel, cell.Lengths));
  }
  return m;
}

void header(const Phase_View& p) {
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(p.phase);
  fio::write_formatted(atm_unit, "(A,I3)", "TITLE  Atom coordinates of phase no:", p.phase);
  fio::write_formatted(atm_unit, "(A,6F11.6)", "CELL ", cell.Lengths, cell.Angles);
  fio::write_formatted(atm_unit, "(A,A)", "SPGR ",
                       text::pad_to(at1(Phase_Symmetry, p.phase).Space_Group_Symbol, space_group_symbol_width));
  // A phase that is neither magnetic nor modulated has no vector records.
  if (!p.mag && !p.mod) return;
  fio::write_formatted(atm_unit, "(A,I3)", "JBTV ", 1);
  // A number of two digits takes two columns.
  const auto vk = [](int j, const V3& k) {
    return fio::fmt(j < 10 ? "(A,I1,A,3F9.5)" : "(A,I2,A,3F9.5)", "Vk_", j, " ", to_f(k));
  };
  // A cone with Irf 0 lists a zero vector first, for its axial part. The numbers 1 and 2 must
  // agree with those of the two MK_P lines written for each of its positions.
  if (p.jbt == 5 && Phase_Pattern(p.phase, 1).Irf == 0) {
    fio::write_formatted(atm_unit, "(A,I3)", "VECK ", p.nk + 1);
    fio::write_record(atm_unit, vk(1, {0.0, 0.0, 0.0}));
    fio::write_record(atm_unit, vk(2, vector_k(p.phase, 1)));
  } else {
    fio::write_formatted(atm_unit, "(A,I3)", "VECK ", p.nk);
    const Phase_Block_Type& block = at1(Phase_Blocks, p.phase);
    const auto flag = [](const std::vector<int>& used, int j) {
      // The tables are indexed by the vector number itself, so element 0 is not used; a vector
      // beyond the table counts as not flagged.
      return j >= 1 && j < static_cast<int>(used.size()) && used[static_cast<std::size_t>(j)] == 1;
    };
    for (int j = 1; j <= p.nk; ++j) {
      const bool magnetic = flag(block.K_Used, j), displacive = flag(block.K_Used_Dep, j);
      const char* tag = magnetic && displacive ? "DEP MAG" : magnetic ? "  MAG" : displacive ? "  DEP" : " MAG";
      fio::write_record(atm_unit, vk(j, vector_k(p.phase, j)) + "   " + text::pad_to(tag, 16));
    }
  }
}

std::string nuclear_name(int atom, int k) {
  std::string label(text::trimmed(at1(Atom_Parameters.Atom_Label, atom)));
  if (label.empty()) label = " ";
  return text::cut_to(label + "_" + std::to_string(k), 10);
}

void nuclear_line(int atom, int k, const V3& x) {
  fio::write_formatted(atm_unit, "(A8,1X,3F8.5)", text::pad_to(nuclear_name(atom, k), 8), to_f(x));
}

// Writes one generated position in the layout the phase calls for. It keeps a reference to the
// view, so it must not outlive it.
struct Position_Lines {
  const Phase_View& p;
  int atom;
  Atom_Moments moments;
  void write(int k, const V3& q_star, const V3& r_prime, const V3& R, const V3& I, double phi,
             const std::array<int, 3>& cell, const V3& u) const {
    const Phase_Flags_Type& f = at1(Phase_Flags, p.phase);
    const Atom_Parameters_Type& a = Atom_Parameters;
    const std::string label = text::pad_to(at1(a.Atom_Label, atom), 6);
    const std::string type = text::pad_to(at1(a.Atom_Type, atom), 4);
    const float biso = a.Atom_Value(atom, 4);
    const int vek = at1(a.Vek, atom);
    const std::array<float, 3> Rf = to_f(R), If = to_f(I);
    // Tested first, so a magnetic or modulated phase also gets scene lines when Jdi is -1.
    if (f.Jdi == -1) {
      if (p.jbt == 5) {
        fio::write_formatted(atm_unit, "(a,a,1x,5f9.5,5x,a)", "ATOM ", label, to_f(q_star), biso, 1.0f, type);
        if (Phase_Pattern(p.phase, 1).Irf == 0) {
          fio::write_formatted(atm_unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", 1, to_f(moments.K0),
                               std::array<float, 3>{}, 0.0f);
          fio::write_formatted(atm_unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", 2, Rf, If, static_cast<float>(phi));
        } else {
          fio::write_formatted(atm_unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", std::max(1, std::abs(vek)), Rf, If,
                               static_cast<float>(phi));
        }
      } else if (std::abs(vek) <= 1) {
        fio::write_formatted(atm_unit, "(a,a,1x,5f9.5,5x,a,/a,i3,1x,6f9.3,f9.5)", "ATOM ", label, to_f(q_star), biso,
                             1.0f, type, "MK_P ", std::max(1, std::abs(vek)), Rf, If, static_cast<float>(phi));
      } else {
        // A further vector of an atom adds a moment line without an ATOM line, so it falls under
        // the last one written.
        fio::write_formatted(atm_unit, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", std::abs(vek), Rf, If,
                             static_cast<float>(phi));
      }
      return;
    }
    if (p.mag) {
      std::vector<float> first = {codeword(atom, 1), codeword(atom, 2), codeword(atom, 3), codeword(atom, 4),
                                  codeword(atom, 5), codeword(atom, 6), codeword(atom, 7), codeword(atom, 8)};
      // Code 12 comes last because the value line above it ends with the phase, after values 13 to
      // 15.
      std::vector<float> last = {codeword(atom, 9),  codeword(atom, 10), codeword(atom, 11), codeword(atom, 13),
                                 codeword(atom, 14), codeword(atom, 15), codeword(atom, 12)};
      fio::write_formatted(atm_unit, "(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)", label, type,
                           at1(a.Mag, atom), vek, to_f(q_star), biso, 1.0f, Rf, first, If, a.Atom_Value(atom, 13),
                           a.Atom_Value(atom, 14), a.Atom_Value(atom, 15), static_cast<float>(phi), last);
      return;
    }
    // Reached only for |Jbt| 15 with Jdi 2, as the other settings of Jdi make such a phase
    // magnetic. The line holds the displaced position, the undisplaced one, the cell and the
    // displacement.
    if (p.mod) {
      fio::write_formatted(atm_unit,
                           "(a,1x,a,i3,1x,i2,1x,5f8.5,2i5,3x,3f10.5, 3f4.1,/16x,5f8.2,13x,3f10.5)", label, type,
                           at1(a.Mag, atom), vek, to_f(r_prime), biso, 1.0f, 0, 0, to_f(q_star),
                           static_cast<float>(cell[0]), static_cast<float>(cell[1]), static_cast<float>(cell[2]),
                           codeword(atom, 1), codeword(atom, 2), codeword(atom, 3), codeword(atom, 4),
                           codeword(atom, 5), to_f(u));
      return;
    }
    nuclear_line(atom, k, r_prime);
  }
};

// The positions and lines of one atom.
void write_atom(const Phase_View& p, int atom, int first_atom) {
  const Phase_Flags_Type& f = at1(Phase_Flags, p.phase);
  const Atom_Parameters_Type& a = Atom_Parameters;
  // The moments are worked out once per atom; the operators then only rotate them.
  const Position_Lines lines{p, atom, p.mag ? moments_of(p, atom, first_atom) : Atom_Moments{}};
  std::vector<int> ops;
  const int in = at1(a.In, atom), fin = at1(a.Fin, atom);
  const int total = p.extended ? 2 * p.n_red : p.n_ops;
  // A nonmagnetic atom may name its own operator range. The identity is put first and the range
  // starts at 2 at the lowest, so it is not repeated: 5 to 8 gives 1, 5, 6, 7, 8.
  if (in != 0 && fin != 0 && !p.mag) {
    ops.push_back(1);
    for (int s = std::max(in, 2); s <= fin; ++s) ops.push_back(s);
  } else {
    for (int s = 1; s <= total; ++s) ops.push_back(s);
  }
  const int group_ops = static_cast<int>(p.group.SymOp.size());
  const V3 x = {a.Atom_Value(atom, 1), a.Atom_Value(atom, 2), a.Atom_Value(atom, 3)};
  std::vector<V3> kept;
  const auto known = [&](const V3& r) {
    for (const V3& P : kept) {
      if (same(r, P)) return true;
      // Magnetic copies related by a centring stay distinct; only coinciding positions are
      // dropped.
      if (p.mag) continue;
      for (const V3& L : p.centrings)
        for (int signs = 0; signs < 8; ++signs) {
          // The shifted position is not reduced, so each component is tried with both signs: 0.75
          // and a centring of 0.5 give 1.25, which is no match for 0.25, but also 0.25, which is.
          const V3 shifted = {P[0] + ((signs & 1) ? -L[0] : L[0]), P[1] + ((signs & 2) ? -L[1] : L[1]),
                              P[2] + ((signs & 4) ? -L[2] : L[2])};
          if (same(r, shifted)) return true;
        }
    }
    return false;
  };
  int vek = at1(a.Vek, atom);
  int v = vek;
  // With nk = 2 and opposite vectors listed, -1 selects vector 3; without them it selects vector
  // 2.
  if (vek < 0) v = f.Nvk_Minus == "Y" ? std::abs(vek) + p.nk : std::abs(vek) + 1;
  if (v <= 0 || v > max_positions) v = 1;
  const V3 kv = vector_k(p.phase, v);
  // The cells of operator s; false when its first position is one kept
  // before (its other cells are then skipped) or the positions are full.
  const auto cells_of = [&](int s, const M3& r, const V3& t) {
    for (int c1 = 0; c1 < p.cells[0]; ++c1)
      for (int c2 = 0; c2 < p.cells[1]; ++c2)
        for (int c3 = 0; c3 < p.cells[2]; ++c3) {
          V3 q = x;
          if (p.jbt != 5)
            for (int i = 0; i < 3; ++i) q[i] = r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2] + t[i];
          V3 q_star = q, n{};
          // The shifts removed here are kept, because the magnetic phase below depends on them.
          for (int i = 0; i < 3; ++i) n[i] = reduce(q_star[i]);
          V3 u{}, rr = q;
          if (p.mod) {
            std::array<float, 3> m{};
            Moment_In_Cell(m, p.phase, atom, s, c1, c2, c3);
            u = {m[0], m[1], m[2]};
            // The cell number and the displacement are added to the unreduced position, so that
            // the supercell setting can tell the cells apart.
            rr = {q[0] + c1 + u[0], q[1] + c2 + u[1], q[2] + c3 + u[2]};
          }
          V3 rp{};
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rp[i] += p.t_inverse[j][i] * (rr[j] - p.origin[j]);
          for (double& c : rp) reduce(c);
          // Operator 1 is not compared, so its cells are all kept up to the limit. A false return
          // leaves all three cell loops at once.
          if (s > 1 && known(rp)) return false;
          if (static_cast<int>(kept.size()) >= max_positions) return false;
          kept.push_back(rp);
          {
            V3 R{}, I{};
            double phi = 0.0;
            if (p.mag) {
              // The sign is negative because n was taken off: from 1.25 to 0.25 with k = 0.5 the
              // phase is -0.5.
              if (f.Nvk != 0) phi = -(kv[0] * n[0] + kv[1] * n[1] + kv[2] * n[2]);
              phi += a.Atom_Value(atom, 12);
              if (p.jbt == 5) {
                // For a cone the phase also takes the atom's value 8 and loses k times the reduced
                // position.
                phi += a.Atom_Value(atom, 8) - (kv[0] * q_star[0] + kv[1] * q_star[1] + kv[2] * q_star[2]);
                R = lines.moments.R;
                I = lines.moments.I;
              } else {
                const int g = at1(a.Mag, atom);
                // Code 1 stands when the atom names no matrix set, and no operator phase is then
                // added.
                int h = 1;
                float psi = 0.0f;
                if (g != 0) magnetic_matrix(p, g, s, h, psi);
                const math_3d::Mat3<int> rot = Magnetic_Rotation(h);
                R = times(rot, lines.moments.R);
                I = times(rot, lines.moments.I);
                if (g != 0) phi += psi;
              }
            }
            lines.write(static_cast<int>(kept.size()), q_star, rp, R, I, phi, {c1, c2, c3}, u);
          }
        }
    return true;
  };
  for (int s : ops) {
    const int base = p.extended && s > p.n_red ? s - p.n_red : s;
    // The range comes from the atom table and may run past the group's operators; those are
    // skipped before operator_of indexes the list.
    if (s < 1 || base > group_ops) continue;
    M3 r{};
    V3 t{};
    operator_of(p, s, r, t);
    // The result is not needed: a repeated position ends this operator alone, and once the list is
    // full the later operators add nothing either.
    cells_of(s, r, t);
  }
  // The remaining images are made only for a nonmagnetic phase in a transformed setting.
  if (std::abs(f.Jdi) != 2 || p.mag) return;
  // The inverted and centred images in the written frame: the inversion
  // through the origin of the phase's own setting, its centring vectors.
  const auto image = [](V3 q) {
    for (double& c : q)
      if (c >= 0.99999) c -= 1.0;
    for (double& c : q)
      if (c < 0.0) c += 1.0;
    return q;
  };
  if (at1(Phase_Symmetry, p.phase).Cen == 2) {
    // A copy, because adding to kept may move its storage, and an image just added need not be
    // inverted again.
    const std::vector<V3> before = kept;
    for (const V3& P : before) {
      // With P = T'(x - o), where T' is the transposed inverse, the inverted point -x becomes -P -
      // 2T'o, hence twice the origin in the written frame.
      const V3 q = image({-P[0] - p.twice_origin[0], -P[1] - p.twice_origin[1], -P[2] - p.twice_origin[2]});
      if (known(q) || static_cast<int>(kept.size()) >= max_positions) continue;
      kept.push_back(q);
      nuclear_line(atom, static_cast<int>(kept.size()), q);
    }
  }
  if (!p.centrings.empty()) {
    const std::vector<V3> before = kept;
    for (const V3& L : p.centrings)
      for (const V3& P : before) {
        const V3 q = image({P[0] + L[0], P[1] + L[1], P[2] + L[2]});
        // Uses same and not known, since known takes a centred copy as already present and would
        // reject each image made here.
        if (std::any_of(kept.begin(), kept.end(), [&](const V3& K) { return same(q, K); }) ||
            static_cast<int>(kept.size()) >= max_positions)
          continue;
        kept.push_back(q);
        nuclear_line(atom, static_cast<int>(kept.size()), q);
      }
  }
}

}  // namespace

void Write_Atm_File(int phase, int atom_offset) {
  if (phase < 1 || phase > Max_Phases) return;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  Phase_View p;
  p.phase = phase;
  p.jbt = std::abs(f.Jbt);
  // A phase of |Jbt| 15 counts as magnetic unless Jdi is 2, which asks for its displaced atoms
  // instead.
  p.mag = p.jbt == 1 || p.jbt == 5 || p.jbt == 10 || (p.jbt == 15 && f.Jdi != 2);
  p.mod = p.jbt == 15;
  p.nk = std::abs(f.Nvk);
  if (f.Nvk_Minus == "Y") p.nk /= 2;

  // 5. The setting: a singular transformation has no inverse and gives no file.
  M3 T{};
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  for (int i = 0; i < 3; ++i) {
    // Without a transformation request T is the identity and the origin zero, so the positions
    // stay in the phase's own setting. Jdi -2 reads the stored matrix transposed.
    for (int j = 0; j < 3; ++j)
      T[i][j] = std::abs(f.Jdi) == 2 ? (f.Jdi == -2 ? block.Cell_Transform[j][i] : block.Cell_Transform[i][j])
                                     : (i == j ? 1.0 : 0.0);
    p.origin[i] = std::abs(f.Jdi) == 2 ? block.Cell_Origin[i] : 0.0;
  }
  const double det = determinant(T);
  // The negated test also catches a NaN determinant. It comes before the file is opened, so no
  // empty file is left behind.
  if (!(std::fabs(det) > 1.0e-6)) {
    report(" => ERROR: the transformation of the atom-coordinate file of phase " + std::to_string(phase) +
           " is singular (determinant 0): no " + std::string(text::trimmed(Control_Code)) + std::to_string(phase) +
           ".atm file");
    return;
  }
  p.t_inverse = inverse(T, det);

  // 1. Lattice centrings of the phase.
  Set_Phase_Lattice(phase);
  // Centrings are differences between points, so they are transformed without subtracting the
  // origin.
  const auto in_frame = [&](const V3& v) {
    V3 w{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) w[i] += p.t_inverse[j][i] * v[j];
    return w;
  };
  for (int c = 2; c <= cs::Lat_Num && c <= static_cast<int>(cs::Lat_Tr.size()); ++c) {
    const auto& L = at1(cs::Lat_Tr, c);
    p.centrings.push_back(in_frame({L[0], L[1], L[2]}));
  }
  cs::init_err_symm();
  const V3 o = in_frame(p.origin);
  p.twice_origin = {2.0 * o[0], 2.0 * o[1], 2.0 * o[2]};

  // 7. Operators, on a copy of the group.
  p.group = at1(Phase_Space_Group, phase);
  p.n_red = std::min(p.group.Num_Reduced, static_cast<int>(p.group.SymOp.size()));
  p.n_ops = (p.jbt == 5 || p.n_red <= 0) ? 1 : p.n_red;
  // Only magnetic phases get inverted operators, because each copy needs its own moment and phase;
  // n_red = 4 then gives 8.
  p.extended = p.mag && at1(Phase_Symmetry, phase).Cen == 2 && p.jbt != 5 && p.n_red > 0;

  // 2-3. The file and its header.
  Open_Run_File(18, 1, phase);
  if (Error_Flag || !fio::is_unit_open(atm_unit)) {
    Stop_On_Output_Open_Error();
    return;
  }
  header(p);

  // 6. The supercell of a modulated phase.
  if (p.mod) {
    // Sets the cell counts that the loops in write_atom run over, so it must precede the atoms.
    Supercell_Dimensions(phase, p.nk, p.cells);
    fio::write_formatted(atm_unit, "(A,3I4)", "M_CEL", p.cells);
    for (int i = 0; i < 3; ++i)
      fio::write_formatted(atm_unit, "(A,3F6.1,F8.3)", "CELL_T", static_cast<float>(T[i][0]),
                           static_cast<float>(T[i][1]), static_cast<float>(T[i][2]), static_cast<float>(p.origin[i]));
  }

  // 8. The atoms.
  const int first = std::max(atom_offset, 0) + 1;
  const int last = std::min(std::max(atom_offset, 0) + f.Nat, Max_Atoms);
  for (int i = first; i <= last; ++i) {
    const int nt = at1(Atom_Parameters.N_t, i);
    // For |Jbt| 10 or 15 with |Jdi| 1, only atoms of type 1 or 3 are written.
    if ((p.jbt == 10 || p.jbt == 15) && std::abs(f.Jdi) == 1 && nt != 1 && nt != 3) continue;
    write_atom(p, i, first);
  }
  fio::close_unit(atm_unit);  // 9
}

}  // namespace tlvr::engine
