// The magnetic structure factor of phases described by magnetic symmetry
// operators: every operator carries up to eight magnetic matrices with their
// phases, every magnetic atom the Fourier coefficient R + i I of its moment.
//
//   F = sum_i p_i eta (A_i + i B_i)(R_i - i sigma tau I_i),
//   A_i = ic sum_s Q_s C_is, B_i = sum_s Q_s S_is (B_i left out for ic 2),
//
// for a vector equivalent to its opposite the mean of the sums of both
// signs sigma, so that each copy carries the real part of its coefficient,
// and the derivatives of N2 |M_perp|^2 by positions, B, occupancy, moments
// and magnetic phase of every refined atom.
#include <algorithm>  // clamp, max
#include <cmath>
#include <numbers>
#include <vector>

#include "tlvr_engine_magnetic_internal.h"

namespace tlvr::engine {

namespace mi = magnetic_internal;

namespace {

using mi::Mat3d;
using mi::Vec3c;
using mi::Vec3d;
using mi::Times;

constexpr double two_pi = 2.0 * std::numbers::pi;

// The moments of one atom in components along the cell axes, with those of
// unit modulus and the derivatives by the angles of a spherical phase.
struct Moment_Record {
  Vec3d R{}, I{};
  Vec3d R1{}, I1{};
  Vec3d R_phi{}, R_theta{}, I_phi{}, I_theta{};
};
// One store per routine: per pattern (index p - 1) one record per atom slot.
struct Moment_Store {
  std::vector<std::vector<Moment_Record>> pattern;
  std::vector<Moment_Record>& of(int p) {
    if (pattern.size() < static_cast<std::size_t>(p)) pattern.resize(static_cast<std::size_t>(p));
    std::vector<Moment_Record>& records = pattern[static_cast<std::size_t>(p - 1)];
    if (records.size() != static_cast<std::size_t>(Max_Atoms)) records.assign(static_cast<std::size_t>(Max_Atoms), {});
    return records;
  }
};
Moment_Store refinement_store = Data_Record(refinement_store);
Moment_Store search_store = Data_Record(search_store);

// Folds the refined magnetic phases at the first call of the period and
// converts the moments of the pattern's first call.
std::vector<Moment_Record>& prepared_moments(mi::Routine routine, Moment_Store& store, int pattern, int phase,
                                             int offset, int nat) {
  if (mi::First_Call_Of_Period(routine, phase)) mi::Fold_Refined_Phases(offset, nat, 12);
  std::vector<Moment_Record>& records = store.of(pattern);
  if (!mi::First_Call_For_Pattern(routine, phase, pattern)) return records;
  const bool spherical = at1(Phase_Flags, phase).Jbt <= -1;
  const Mat3d C = spherical ? mi::Cartesian_To_Crystal(phase, pattern) : Mat3d{};
  const Vec3d L = mi::Cell_Lengths(phase, pattern);
  for (int a = offset + 1; a <= offset + nat && a <= Max_Atoms; ++a) {
    auto v = [&](int slot) { return static_cast<double>(Atom_Parameters.Atom_Value(a, slot)); };
    Moment_Record& m = records[static_cast<std::size_t>(a - 1)];
    if (!spherical) {
      m = {};
      m.R = {v(6), v(7), v(8)};
      m.I = {v(9), v(10), v(11)};
      continue;
    }
    auto convert = [&](const Vec3d& x) { return mi::Axis_Components(C, L, x); };
    m.R = convert(mi::Spherical_Vector(v(6), v(7), v(8)));
    m.R1 = convert(mi::Spherical_Vector(1.0, v(7), v(8)));
    m.R_phi = convert(mi::Spherical_dPhi(v(6), v(7), v(8)));
    m.R_theta = convert(mi::Spherical_dTheta(v(6), v(7), v(8)));
    m.I = convert(mi::Spherical_Vector(v(9), v(10), v(11)));
    m.I1 = convert(mi::Spherical_Vector(1.0, v(10), v(11)));
    m.I_phi = convert(mi::Spherical_dPhi(v(9), v(10), v(11)));
    m.I_theta = convert(mi::Spherical_dTheta(v(9), v(10), v(11)));
  }
  return records;
}

// The call's module data: operators, atom terms and phase terms.
mi::Operator_Call scratch = Data_Record(scratch);

// Whether the coefficient of some copy of atom a may not be real, so that
// its real part needs both signs of Real_Part_Signs: an imaginary moment
// that enters (ic 1), a phase of its operator plus the atom's own that is
// not a multiple of 1/2, or with derivatives a refined imaginary moment or
// phase (whose derivatives differ between the signs).
bool complex_coefficient(const mi::Operator_Table& op, int a, int ic, const Moment_Record& m, bool derivatives) {
  const auto refined = [&](int slot) { return Atom_Parameters.Atom_Number(a, slot) != 0; };
  if (derivatives && (refined(12) || (ic == 1 && (refined(9) || refined(10) || refined(11))))) return true;
  if (ic == 1 && (m.I[0] != 0.0 || m.I[1] != 0.0 || m.I[2] != 0.0)) return true;
  const auto off_half_turns = [](double t) { return std::fabs(2.0 * t - std::nearbyint(2.0 * t)) > 1.0e-6; };
  const double magph = Atom_Parameters.Atom_Value(a, 12);
  const int set = at1(Atom_Parameters.Mag, a);
  if (set < 1 || set > op.sets) return off_half_turns(magph);
  const std::vector<double>& phi = op.phi[static_cast<std::size_t>(set - 1)];
  for (int s = 0; s < op.n; ++s)
    if (off_half_turns(phi[static_cast<std::size_t>(s)] + magph)) return true;
  return false;
}

// The derivatives of the intensity by the refined parameters 1..12 of every
// contributing atom.
void add_derivatives(const mi::Reflection_Setup& r, const std::vector<Moment_Record>& moments, double N2,
                     const Vec3d& gR, const Vec3d& gI, bool spherical) {
  const mi::Operator_Table& op = scratch.op;
  const int ic = r.ic;
  auto add = [&](int atom, int slot, const Vec3c& d) {
    mi::Add_Atom_Derivative(atom, slot, N2 * mi::Gradient_Dot(gR, gI, d));
  };
  for (const mi::Operator_Atom_Term& t : scratch.atoms) {
    const int a = t.atom;
    auto refined = [&](int slot) { return Atom_Parameters.Atom_Number(a, slot) != 0; };
    bool any = false;
    for (int slot = 1; slot <= 12; ++slot) any = any || refined(slot);
    if (!any) continue;
    const Moment_Record& m = moments[static_cast<std::size_t>(a - 1)];
    const double pe = t.p * r.eta;
    const double st = t.sigma * r.tau;
    const Vec3c Fi = mi::Moment_Contribution(pe, st, ic, t.A, t.B, m.R, m.I);

    // Positions: every coordinate when a shift mixes them.
    const bool positions = refined(1) || refined(2) || refined(3);
    if (positions) {
      std::array<Vec3c, 3> d{};
      for (int p = 0; p < 3; ++p) {
        if (!r.has_shift && !refined(p + 1)) continue;
        Mat3d SS, CC;
        mi::Position_Sums(op, t.set, p, scratch.C_of(t), scratch.S_of(t), SS, CC);
        const Vec3d SR = Times(SS, m.R);
        if (ic == 2) {
          for (int c = 0; c < 3; ++c) d[p][c] = -two_pi * pe * ic * SR[c];
          continue;
        }
        const Vec3d CI = Times(CC, m.I), SI = Times(SS, m.I), CR = Times(CC, m.R);
        for (int c = 0; c < 3; ++c) d[p][c] = {-two_pi * pe * (SR[c] - st * CI[c]), two_pi * pe * (st * SI[c] + CR[c])};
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
    if (refined(5)) add(a, 5, mi::Moment_Contribution(t.p1 * r.eta, st, ic, t.A, t.B, m.R, m.I));
    for (int c = 0; c < 3; ++c) {
      if (refined(6 + c)) {
        Vec3d v{};
        if (!spherical)
          v[c] = 1.0;
        else
          v = c == 0 ? m.R1 : c == 1 ? m.R_phi : m.R_theta;
        add(a, 6 + c, mi::Moment_Contribution(pe, st, ic, t.A, t.B, v, {}));
      }
      if (refined(9 + c)) {
        Vec3d v{};
        if (!spherical)
          v[c] = 1.0;
        else
          v = c == 0 ? m.I1 : c == 1 ? m.I_phi : m.I_theta;
        add(a, 9 + c, mi::Moment_Contribution(pe, st, ic, t.A, t.B, {}, v));
      }
    }
    if (refined(12)) {
      Vec3c d{};
      if (ic == 1) {
        for (int c = 0; c < 3; ++c) d[c] = {-two_pi * t.sigma * Fi[c].imag(), two_pi * t.sigma * Fi[c].real()};
      } else {
        const Vec3d BR = Times(t.B, m.R);
        for (int c = 0; c < 3; ++c) d[c] = -two_pi * t.sigma * pe * ic * BR[c];
      }
      add(a, 12, d);
    }
  }
}

// Both routines: the search variant takes the form factors from VAR and its
// own store, and forms no derivatives.
void symmetry_structure_factor(int pattern, int last, int reflection, int phase, int nsym, int nat, int offset, int cen,
                               const std::array<float, 3>& h, float s2, float& intensity,
                               const Magnetic_Sf_Options& options, bool search) {
  intensity = 0.0f;
  if (phase < 1 || phase > Max_Phases || pattern < 1) return;
  offset = std::clamp(offset, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - offset);
  const mi::Routine routine = search ? mi::Routine::symmetry_search : mi::Routine::symmetry;
  const mi::Reflection_Setup r = mi::Prepare_Reflection(pattern, reflection, phase, nsym, cen, h, s2, options, !search);
  std::vector<Moment_Record>& moments =
      prepared_moments(routine, search ? search_store : refinement_store, pattern, phase, offset, nat);
  mi::Build_Operators(phase, nsym, r, true, scratch.op);

  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const int jbt = std::abs(f.Jbt);
  const double q = (jbt == 10 || jbt == 15) && r.ic == 2 ? 0.1348 : 0.2696;
  const bool derivatives = !search && mi::Derivatives_Wanted(phase);
  const Engine_Array<float, 2>& var = Pattern_Points.VAR;

  scratch.start(nat);
  Vec3c F{};
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    if (!mi::Magnetic_Atom(a) || !mi::Atom_Takes_Vector(phase, at1(Atom_Parameters.Vek, a), r.k)) continue;
    double ff = 0.0;
    if (search) {
      const int row = (last - reflection) * nat + j;
      ff = var.contains({row, 2}) ? var(row, 2) : 0.0;
    } else {
      ff = mi::Magnetic_Form_Factor(r, pattern, a);
    }
    const Moment_Record& m = moments[static_cast<std::size_t>(a - 1)];
    const bool complex_moment = complex_coefficient(scratch.op, a, r.ic, m, derivatives);
    for (const mi::Phase_Sign& sign : mi::Real_Part_Signs(r, complex_moment)) {
      const mi::Operator_Atom_Term& t = mi::Add_Operator_Atom(scratch, r, a, sign.weight * q, ff, sign.sigma);
      const Vec3c Fi = mi::Moment_Contribution(t.p * r.eta, t.sigma * r.tau, r.ic, t.A, t.B, m.R, m.I);
      for (int c = 0; c < 3; ++c) F[c] += Fi[c];
    }
  }

  mi::Store_Vector(reflection, sym.Sym_Factor, F);
  Vec3d gR{}, gI{};
  const double perpendicular = mi::Perpendicular_Squared(r, F, r.ic == 1, gR, gI);
  const double N2 = sym.Sym_Factor_Sq;
  intensity = static_cast<float>(N2 * perpendicular);
  if (derivatives) add_derivatives(r, moments, N2, gR, gI, f.Jbt <= -1);
}

}  // namespace

void Magnetic_Sf_Symmetry(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                          const std::array<float, 3>& h, float s2, float& intensity, const Magnetic_Sf_Options& options) {
  symmetry_structure_factor(pattern, 0, reflection, phase, nsym, nat, offset, cen, h, s2, intensity, options, false);
}

void Magnetic_Sf_Symmetry_Search(int pattern, int last, int reflection, int phase, int nsym, int nat, int offset,
                                 int cen, const std::array<float, 3>& h, float s2, float& intensity,
                                 const Magnetic_Sf_Options& options) {
  symmetry_structure_factor(pattern, last, reflection, phase, nsym, nat, offset, cen, h, s2, intensity, options, true);
}

}  // namespace tlvr::engine
