// The magnetic structure factor of multi-helical structures described in
// real space: the Fourier coefficient of each atom's moment is
// S = 1/2 (Mr u + i Mi v), u and v the first two columns of
// Rz(Phi) Ry(Theta) Rz(Chi) in the phase's Cartesian frame (the helix axis
// the third), with the magnetic symmetry of the operators' matrices:
//
//   F = sum_i p_i/2 (A_i + i B_i)(U_i - i sigma tau V_i).
#include <algorithm>  // clamp, max
#include <cmath>
#include <numbers>
#include <vector>

#include "tlvr_engine_magnetic_internal.h"

namespace tlvr::engine {

namespace mi = magnetic_internal;

namespace {

using mi::Mat3d;
using mi::Times;
using mi::Vec3c;
using mi::Vec3d;

// Turns the amplitudes and angles of each helical atom into two moment vectors, sums their
// contributions to the magnetic vector of one reflection, and returns the intensity of its
// perpendicular part. The moment vectors are kept per pattern and formed again only when the
// prepared flag of the phase and pattern is clear, so later reflections just read them. Each call
// refills one shared set of operator tables and atom terms. The derivatives are taken from that
// set after the sum, so they must be formed before the next call starts.
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double per_degree = std::numbers::pi / 180.0;

// U and V of one atom in components along the cell axes, for unit amplitudes
// (U1, V1) and their derivatives by Chi, Phi and Theta (per degree).
struct Helix_Record {
  Vec3d U{}, V{}, U1{}, V1{};
  std::array<Vec3d, 3> dU{}, dV{};  // by Chi, Phi, Theta
};
std::vector<std::vector<Helix_Record>> helix_store = Data_Record(helix_store);  // per pattern, per atom slot

// Gives the stored vectors of the pattern, working them out for the atoms of this phase only at a
// call that finds its flag clear. Records are indexed by the absolute atom number, a - 1, so
// phases with separate atom ranges share one array. The reference points into helix_store and
// holds until a call with a higher pattern number resizes it.
std::vector<Helix_Record>& prepared_helices(int pattern, int phase, int offset, int nat) {
  // This flag is per phase and not per pattern, so slot 12 is folded once a period, before the
  // phase terms of the reflection read it.
  if (mi::First_Call_Of_Period(mi::Routine::helix, phase)) mi::Fold_Refined_Phases(offset, nat, 12);
  if (helix_store.size() < static_cast<std::size_t>(pattern)) helix_store.resize(static_cast<std::size_t>(pattern));
  std::vector<Helix_Record>& records = helix_store[static_cast<std::size_t>(pattern - 1)];
  if (records.size() != static_cast<std::size_t>(Max_Atoms)) records.assign(static_cast<std::size_t>(Max_Atoms), {});
  if (!mi::First_Call_For_Pattern(mi::Routine::helix, phase, pattern)) return records;
  const Mat3d C = mi::Cartesian_To_Crystal(phase, pattern);
  const Vec3d L = mi::Cell_Lengths(phase, pattern);
  auto convert = [&](const Vec3d& x) { return mi::Axis_Components(C, L, x); };
  for (int a = offset + 1; a <= offset + nat && a <= Max_Atoms; ++a) {
    auto v = [&](int slot) { return static_cast<double>(Atom_Parameters.Atom_Value(a, slot)); };
    const double mr = v(6), mi_ = v(7);
    const double chi = v(8) * per_degree, phi = v(9) * per_degree, theta = v(10) * per_degree;
    const double cc = std::cos(chi), sc = std::sin(chi), cp = std::cos(phi), sp = std::sin(phi);
    const double ct = std::cos(theta), stt = std::sin(theta);
    // With all angles 0, u = (1, 0, 0) and w = (0, 1, 0). Theta = 90 alone gives u = (0, 0, -1)
    // and leaves w, which tips the helix axis to (1, 0, 0).
    const Vec3d u = {cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -stt * cc};
    const Vec3d w = {-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, stt * sc};
    // Derivatives by Chi, Phi, Theta (radians): du/dChi = v, dv/dChi = -u.
    const std::array<Vec3d, 3> du = {w, Vec3d{-sp * ct * cc - cp * sc, cp * ct * cc - sp * sc, 0.0},
                                     Vec3d{-cp * stt * cc, -sp * stt * cc, -ct * cc}};
    const std::array<Vec3d, 3> dv = {Vec3d{-u[0], -u[1], -u[2]}, Vec3d{sp * ct * sc - cp * cc, -sp * cc - cp * ct * sc, 0.0},
                                     Vec3d{cp * stt * sc, sp * stt * sc, ct * sc}};
    Helix_Record& m = records[static_cast<std::size_t>(a - 1)];
    m.U1 = convert(u);
    m.V1 = convert(w);
    for (int c = 0; c < 3; ++c) {
      m.U[c] = mr * m.U1[c];
      m.V[c] = mi_ * m.V1[c];
    }
    for (int q = 0; q < 3; ++q) {
      Vec3d a1{}, b1{};
      for (int c = 0; c < 3; ++c) {
        // The columns are differentiated in radians but the parameters are in degrees; the factor
        // converts before the linear change of axes.
        a1[c] = mr * per_degree * du[static_cast<std::size_t>(q)][c];
        b1[c] = mi_ * per_degree * dv[static_cast<std::size_t>(q)][c];
      }
      m.dU[static_cast<std::size_t>(q)] = convert(a1);
      m.dV[static_cast<std::size_t>(q)] = convert(b1);
    }
  }
  return records;
}

mi::Operator_Call scratch = Data_Record(scratch);

void add_derivatives(const mi::Reflection_Setup& r, const std::vector<Helix_Record>& helices, double N2,
                     const Vec3d& gR, const Vec3d& gI) {
  const mi::Operator_Table& op = scratch.op;
  const double st = r.sigma * r.tau;
  const int ic = r.ic;
  // The intensity is N2 times the perpendicular square, so the chain rule needs only its gradient
  // by F (gR, gI) and the change d of F with the parameter.
  auto add = [&](int atom, int slot, const Vec3c& d) {
    mi::Add_Atom_Derivative(atom, slot, N2 * mi::Gradient_Dot(gR, gI, d));
  };
  for (const mi::Operator_Atom_Term& t : scratch.atoms) {
    const int a = t.atom;
    // Slot 11 does not enter the sum, so a number on it alone does not bring the atom into the
    // work below.
    auto refined = [&](int slot) { return slot != 11 && Atom_Parameters.Atom_Number(a, slot) != 0; };
    bool any = false;
    for (int slot = 1; slot <= 12; ++slot) any = any || refined(slot);
    if (!any) continue;
    const Helix_Record& m = helices[static_cast<std::size_t>(a - 1)];
    const double ph = 0.5 * t.p;
    const Vec3c Fi = mi::Moment_Contribution(ph, st, ic, t.A, t.B, m.U, m.V);

    if (refined(1) || refined(2) || refined(3)) {
      std::array<Vec3c, 3> d{};
      for (int p = 0; p < 3; ++p) {
        // With a shift, the three moved coordinates mix through the domain matrix, so all are
        // needed even when one is refined.
        if (!r.has_shift && !refined(p + 1)) continue;
        Mat3d SS, CC;
        mi::Position_Sums(op, t.set, p, scratch.C_of(t), scratch.S_of(t), SS, CC);
        const Vec3d SU = Times(SS, m.U);
        // A is ic times the cosine sum and B is left out of the value, so only the sine sum
        // remains and d is real, like F.
        if (ic == 2) {
          for (int c = 0; c < 3; ++c) d[p][c] = -two_pi * ic * ph * SU[c];
          continue;
        }
        const Vec3d CV = Times(CC, m.V), CU = Times(CC, m.U), SV = Times(SS, m.V);
        // Re F is A U + st B V and Im F is B U - st A V. Moving the atom turns each cosine into
        // minus its sine and each sine into its cosine, which gives these signs.
        for (int c = 0; c < 3; ++c) d[p][c] = {-two_pi * ph * (SU[c] - st * CV[c]), two_pi * ph * (CU[c] + st * SV[c])};
      }
      mi::Map_Position_Derivatives(r, d);
      for (int p = 0; p < 3; ++p)
        if (refined(p + 1)) add(a, p + 1, d[p]);
    }
    if (refined(4)) {
      Vec3c d = Fi;
      for (auto& e : d) e *= -r.s2;
      add(a, 4, d);
    }
    if (refined(5)) add(a, 5, mi::Moment_Contribution(0.5 * t.p1, st, ic, t.A, t.B, m.U, m.V));
    // F is linear in slots 6 and 7, so the unit-amplitude vector is the derivative itself and
    // stays usable when the amplitude is 0.
    if (refined(6)) add(a, 6, mi::Moment_Contribution(ph, st, ic, t.A, t.B, m.U1, {}));
    if (refined(7)) add(a, 7, mi::Moment_Contribution(ph, st, ic, t.A, t.B, {}, m.V1));
    for (int q = 0; q < 3; ++q)
      if (refined(8 + q)) {
        const auto k = static_cast<std::size_t>(q);
        add(a, 8 + q, mi::Moment_Contribution(ph, st, ic, t.A, t.B, m.dU[k], m.dV[k]));
      }
    if (refined(12)) {
      // dA = -2 pi sigma ic sum Q S, dB = 2 pi sigma sum Q C = 2 pi sigma A / ic.
      Mat3d dA{}, dB{};
      // With ic 2 only dA reaches the result. It is built from B, so B has to be filled even
      // though the value leaves it out.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          dA[i][j] = -two_pi * r.sigma * ic * t.B[i][j];
          dB[i][j] = two_pi * r.sigma * t.A[i][j] / ic;
        }
      add(a, 12, mi::Moment_Contribution(ph, st, ic, dA, dB, m.U, m.V));
    }
  }
}

}  // namespace

void Magnetic_Sf_Helix(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<float, 3>& h, float s2, float& intensity, const Magnetic_Sf_Options& options) {
  intensity = 0.0f;
  if (phase < 1 || phase > Max_Phases || pattern < 1) return;
  offset = std::clamp(offset, 0, Max_Atoms);
  // Keeps offset + nat within Max_Atoms so that a - 1 stays inside the records; a negative nat
  // becomes 0.
  nat = std::clamp(nat, 0, Max_Atoms - offset);
  const mi::Reflection_Setup r = mi::Prepare_Reflection(pattern, reflection, phase, nsym, cen, h, s2, options, true);
  const std::vector<Helix_Record>& helices = prepared_helices(pattern, phase, offset, nat);
  // The table must be built before scratch.start, which makes room according to the operators it
  // holds.
  mi::Build_Operators(phase, nsym, r, true, scratch.op);

  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  // The smaller constant is half the larger. A already carries the factor ic = 2 in that case, so
  // 2 x 0.1348 = 0.2696 matches the constant used when ic is 1.
  const double q = (jbt == 10 || jbt == 15) && r.ic == 2 ? 0.1348 : 0.2696;
  const double st = r.sigma * r.tau;

  scratch.start(nat);
  Vec3c F{};
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    // A skipped atom is not added to scratch.atoms either, so it gets no derivatives for this
    // reflection.
    if (!mi::Magnetic_Atom(a) || !mi::Atom_Takes_Vector(phase, at1(Atom_Parameters.Vek, a), r.k)) continue;
    const mi::Operator_Atom_Term& t = mi::Add_Operator_Atom(scratch, r, a, q, mi::Magnetic_Form_Factor(r, pattern, a));
    const Helix_Record& m = helices[static_cast<std::size_t>(a - 1)];
    const Vec3c Fi = mi::Moment_Contribution(0.5 * t.p, st, r.ic, t.A, t.B, m.U, m.V);
    for (int c = 0; c < 3; ++c) F[c] += Fi[c];
  }

  mi::Store_Vector(reflection, sym.Sym_Factor, F);
  Vec3d gR{}, gI{};
  // F is still without the symmetry factor, which enters squared through N2 below and in the
  // derivatives alike.
  const double perpendicular = mi::Perpendicular_Squared(r, F, r.ic == 1, gR, gI);
  const double N2 = sym.Sym_Factor_Sq;
  intensity = static_cast<float>(N2 * perpendicular);
  if (mi::Derivatives_Wanted(phase)) add_derivatives(r, helices, N2, gR, gI);
}

}  // namespace tlvr::engine
