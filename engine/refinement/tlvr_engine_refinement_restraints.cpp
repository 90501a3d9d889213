// Restraints as additional observations of a cycle: general linear
// restraints among refined parameters, and the distance, angle and magnetic
// moment restraints of each phase, added to the normal matrix RJAC and the
// normal vector VX with the weight chi2 / sigma^2; and the sum of their
// squared residuals in sigmas, the part of what the least squares minimise
// that the restraints make. A distance or an angle depends on the atoms and
// on the cell: both enter its derivatives, so that the least squares move
// what the restraint asks (a refined cell included) and minimise the sum by
// which the cycles are judged.
#include <algorithm>  // min
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>  // abs
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_cycle_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

using V3 = std::array<double, 3>;

// Residual and derivative in the same unit: the angle of a restraint is in
// degrees, so is its derivative.
constexpr double degrees_per_radian = 57.29577951308232;
// Angles closer than this (as the sine) to 0 or 180 degrees have no usable
// derivative.
constexpr double smallest_sine = 1.0e-6;

// The terms of one restraint: parameter number and the derivative of the
// restrained quantity with respect to it. Terms of the same parameter are
// summed, so that a parameter shared by several atoms of the restraint (an
// atom restrained to its own image, atoms tied by codewords) gets its whole
// derivative and the right curvature.
struct Restraint_Terms {
  // Three atoms of three coordinates and the six metric terms of the cell.
  static constexpr std::size_t capacity = 16;
  std::array<int, capacity> number{};
  std::array<double, capacity> derivative{};
  std::size_t count = 0;

  void add(int n, double d, int P) {
    if (n < 1 || n > P) return;
    for (std::size_t k = 0; k < count; ++k)
      if (number[k] == n) {
        derivative[k] += d;
        return;
      }
    if (count == capacity) return;
    number[count] = n;
    derivative[count] = d;
    ++count;
  }

  // VX(p) += w r D_p and, on the upper triangle, RJAC(p, p') += w D_p D_p'.
  void accumulate(double w, double residual) const {
    Parameter_Vector_Type& V = Parameter_Vector;
    for (std::size_t k = 0; k < count; ++k) {
      V.VX(number[k]) += static_cast<float>(w * residual * derivative[k]);
      for (std::size_t m = 0; m < count; ++m) {
        if (number[m] < number[k]) continue;
        V.RJAC(number[k], number[m]) += static_cast<float>(w * derivative[k] * derivative[m]);
      }
    }
  }
};

// The cell of a phase (its reference cell): lengths and the cosines of its
// angles, and the metric of vectors scaled by the lengths (1 on the
// diagonal, cos gamma, cos beta, cos alpha off it).
struct Restraint_Cell {
  V3 length{};
  double cos_alpha = 0.0, cos_beta = 0.0, cos_gamma = 0.0;

  explicit Restraint_Cell(int phase) {
    const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
    for (std::size_t c = 0; c < 3; ++c) length[c] = cell.Lengths[c];
    cos_alpha = math_general::cosd_sp(cell.Angles[0]);
    cos_beta = math_general::cosd_sp(cell.Angles[1]);
    cos_gamma = math_general::cosd_sp(cell.Angles[2]);
  }
  // The fractional difference scaled by the cell lengths.
  V3 scaled(const V3& from, const V3& to) const {
    return {length[0] * (to[0] - from[0]), length[1] * (to[1] - from[1]), length[2] * (to[2] - from[2])};
  }
  V3 metric_times(const V3& u) const {
    return {u[0] + u[1] * cos_gamma + u[2] * cos_beta, u[1] + u[0] * cos_gamma + u[2] * cos_alpha,
            u[2] + u[1] * cos_alpha + u[0] * cos_beta};
  }
  double dot(const V3& u, const V3& v) const {
    const V3 g = metric_times(v);
    return u[0] * g[0] + u[1] * g[1] + u[2] * g[2];
  }
  // A gradient with respect to the scaled vector taken to the fractional
  // coordinates.
  V3 to_fractional(const V3& g) const { return {g[0] * length[0], g[1] * length[1], g[2] * length[2]}; }
};

// The derivatives of a scalar product p.G.r of two fractional vectors with
// respect to the reciprocal-metric terms A, B, C, D, E, F of the cell (1/d^2
// = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk), from G p and G r: the direct
// metric G is the inverse of the reciprocal one, so d(p.G.r) = -(Gp).dG*.(Gr).
using Metric_Gradient = std::array<double, 6>;
Metric_Gradient metric_gradient(const V3& Gp, const V3& Gr) {
  return {-Gp[0] * Gr[0],
          -Gp[1] * Gr[1],
          -Gp[2] * Gr[2],
          -0.5 * (Gp[1] * Gr[2] + Gp[2] * Gr[1]),
          -0.5 * (Gp[0] * Gr[2] + Gp[2] * Gr[0]),
          -0.5 * (Gp[0] * Gr[1] + Gp[1] * Gr[0])};
}

// The refined metric terms of the cell a restraint of the phase is measured
// in: those of the last refined pattern the phase contributes to, whose cell
// the phase's cell record holds after each cycle.
struct Cell_Codes {
  std::array<int, 6> number{};
  std::array<float, 6> multiplier{};
};
Cell_Codes cell_codes(int phase) {
  Cell_Codes codes;
  const Profile_Parameters_Type& P = Profile_Parameters;
  if (!Codeword_State.Codes_Decoded || !P.Profile_Number.allocated()) return codes;
  int pattern = 0;
  for (int k = 1; k <= std::min(Dimension_Limits.NPATT, P.Patterns()); ++k)
    if (cycle_internal::Pattern_In_Use(k) && Phase_Pattern(phase, k).Contribution == 1) pattern = k;
  if (pattern == 0) return codes;
  for (std::size_t m = 0; m < 6; ++m) {
    codes.number[m] = P.Profile_Number(phase, 6 + static_cast<int>(m), pattern);
    codes.multiplier[m] = P.Profile_Code(phase, 6 + static_cast<int>(m), pattern);
  }
  return codes;
}

// The operator of a restraint: rotation `code` of the reference table,
// followed by the inversion when the code is negative, then the translation.
struct Restraint_Operator {
  const math_3d::Mat3<int>* rotation = nullptr;
  double sign = 1.0;
  V3 translation{};

  static bool valid(int code) { return code != 0 && std::abs(code) <= 36; }
  Restraint_Operator(int code, const std::array<float, 3>& t) {
    rotation = &crystallographic_symmetry::reference_rotations.at(static_cast<std::size_t>(std::abs(code) - 1));
    sign = code < 0 ? -1.0 : 1.0;
    for (std::size_t c = 0; c < 3; ++c) translation[c] = t[c];
  }
  V3 apply(const V3& x) const {
    V3 y{};
    for (std::size_t r = 0; r < 3; ++r) {
      double s = 0.0;
      for (std::size_t c = 0; c < 3; ++c) s += (*rotation)[r][c] * x[c];
      y[r] = sign * s + translation[r];
    }
    return y;
  }
  // A gradient with respect to the transformed position taken back to the
  // untransformed one: s R^T g.
  V3 back(const V3& g) const {
    V3 y{};
    for (std::size_t c = 0; c < 3; ++c) {
      double s = 0.0;
      for (std::size_t r = 0; r < 3; ++r) s += (*rotation)[r][c] * g[r];
      y[c] = sign * s;
    }
    return y;
  }
};

V3 position(int atom) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  return {A.Atom_Value(atom, 1), A.Atom_Value(atom, 2), A.Atom_Value(atom, 3)};
}
V3 to_double(const std::array<float, 3>& x) { return {x[0], x[1], x[2]}; }
std::array<float, 3> to_float(const V3& x) {
  return {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
}

bool valid_atom(int atom) { return atom >= 1 && atom <= Max_Atoms; }

// The distance of a restraint and its derivatives with respect to the
// fractional coordinates of atoms i and j (d d / d x) and to the metric terms
// of the cell. False when the two positions coincide, where the distance has
// no derivative.
struct Distance_Result {
  double d = 0.0;
  V3 gi{}, gj{};
  Metric_Gradient cell{};
};
bool distance_of(const V3& xi, const V3& xj, const Restraint_Cell& cell, const Restraint_Operator& op,
                 Distance_Result& out) {
  const V3 D = cell.scaled(op.apply(xj), xi);
  out.d = std::sqrt(std::max(cell.dot(D, D), 0.0));
  if (!(out.d > 0.0)) return false;
  const V3 G = cell.metric_times(D);
  const V3 g = cell.to_fractional({G[0] / out.d, G[1] / out.d, G[2] / out.d});
  out.gi = g;
  const V3 h = op.back(g);
  out.gj = {-h[0], -h[1], -h[2]};
  // d^2 = D.G.D with G D = d g: d d = d(d^2) / (2 d).
  const V3 GD = {out.d * g[0], out.d * g[1], out.d * g[2]};
  const Metric_Gradient q = metric_gradient(GD, GD);
  for (std::size_t m = 0; m < 6; ++m) out.cell[m] = q[m] / (2.0 * out.d);
  return true;
}

// The angle i - j - l (degrees, j the vertex) and its derivatives (degrees
// per unit of fractional coordinate). False when a bond has zero length or
// the angle lies at 0 or 180 degrees.
struct Angle_Result {
  double angle = 0.0;
  V3 di{}, dj{}, dl{};
  Metric_Gradient cell{};
};
bool angle_of(const V3& xi, const V3& xj, const V3& xl, const Restraint_Cell& cell, const Restraint_Operator& opj,
              const Restraint_Operator& opl, Angle_Result& out) {
  const V3 vertex = opj.apply(xj);
  const V3 u = cell.scaled(vertex, xi);
  const V3 v = cell.scaled(vertex, opl.apply(xl));
  const double uu = cell.dot(u, u), vv = cell.dot(v, v);
  const double nu = std::sqrt(std::max(uu, 0.0)), nv = std::sqrt(std::max(vv, 0.0));
  if (!(nu > 0.0) || !(nv > 0.0)) return false;
  const double c = cell.dot(u, v) / (nu * nv);
  out.angle = math_general::acosd_sp(static_cast<float>(c));
  const double sine = std::sqrt(std::fabs(1.0 - c * c));
  if (!(sine > smallest_sine) || std::fabs(c) >= 1.0) return false;
  const double factor = -degrees_per_radian / sine;
  const V3 Gu = cell.metric_times(u), Gv = cell.metric_times(v);
  V3 du{}, dv{};
  for (std::size_t k = 0; k < 3; ++k) {
    du[k] = factor * (Gv[k] / (nu * nv) - c * Gu[k] / uu);
    dv[k] = factor * (Gu[k] / (nu * nv) - c * Gv[k] / vv);
  }
  out.di = cell.to_fractional(du);
  const V3 dl_prime = cell.to_fractional(dv);
  out.dl = opl.back(dl_prime);
  const V3 dj_prime = {-out.di[0] - dl_prime[0], -out.di[1] - dl_prime[1], -out.di[2] - dl_prime[2]};
  out.dj = opj.back(dj_prime);
  // cos = u.G.v / (|u| |v|), each product a function of the metric.
  const V3 fu = cell.to_fractional(Gu), fv = cell.to_fractional(Gv);
  const Metric_Gradient quv = metric_gradient(fu, fv), quu = metric_gradient(fu, fu), qvv = metric_gradient(fv, fv);
  for (std::size_t m = 0; m < 6; ++m)
    out.cell[m] = factor * (quv[m] / (nu * nv) - 0.5 * c * (quu[m] / uu + qvv[m] / vv));
  return true;
}

// The three coordinates of an atom into the terms of its restraint.
void add_position_terms(Restraint_Terms& terms, int atom, const V3& gradient, int P) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  for (int k = 1; k <= 3; ++k)
    terms.add(A.Atom_Number(atom, k), gradient[static_cast<std::size_t>(k - 1)] * A.Atom_Code(atom, k), P);
}

// The weighted and plain sums of the residuals of one kind in a phase.
struct Statistic_Sums {
  int count = 0;
  double weighted = 0.0;
  double plain = 0.0;
  void add(double w, double residual) {
    ++count;
    weighted += w * residual * residual;
    plain += residual * residual;
  }
  Restraint_Statistics_Type result() const {
    if (count == 0) return {};
    return {count, static_cast<float>(weighted / count), static_cast<float>(std::sqrt(plain / count))};
  }
};

// Whether the restraints enter the normal equations (a cycle) or are only
// evaluated (the model a run ends with); only the first warns of a
// restraint it cannot apply.
bool into_equations = Data_Record(into_equations, [] { return true; });

// The sum of ((target - value) / sigma)^2 over the restraints applied.
double squares = Data_Record(squares);

void skipped(const char* kind, int k) {
  if (!into_equations) return;
  Write_Screen_Line(fio::fmt_apart("(A,I3,A)", std::string(" => Warning ") + kind + " constraint: ", k, " not applied!"));
}

double weight(float chi2, float sigma) { return static_cast<double>(chi2) / (static_cast<double>(sigma) * sigma); }

// What a distance or angle restraint gives at the current positions: whether
// its atoms and operators exist, whether its value has derivatives, the value
// and target, and the derivatives for each of its atoms.
template <std::size_t N>
struct Evaluation {
  bool valid = false;
  bool usable = false;
  double value = 0.0;
  double target = 0.0;
  std::array<V3, N> gradient{};
  Metric_Gradient cell{};
};

// The restraints of one kind of a phase: each applied one enters the
// equations and the statistics; the others are skipped with their warning.
template <std::size_t N, class Restraint, class Evaluate>
Restraint_Statistics_Type apply_kind(std::vector<Restraint>& restraints, int count, const char* kind, float chi2,
                                     int P, const Cell_Codes& cell, Evaluate evaluate) {
  Statistic_Sums sums;
  for (int k = 1; k <= std::min(count, static_cast<int>(restraints.size())); ++k) {
    Restraint& r = at1(restraints, k);
    if (!(r.Sigma > 0.0f)) {
      skipped(kind, k);
      continue;
    }
    const Evaluation<N> e = evaluate(r);
    if (e.valid) r.Calculated = static_cast<float>(e.value);
    if (!e.valid || !e.usable) {
      skipped(kind, k);
      continue;
    }
    const double w = weight(chi2, r.Sigma), residual = e.target - e.value;
    sums.add(w, residual);
    squares += residual * residual / (static_cast<double>(r.Sigma) * r.Sigma);
    if (!into_equations) continue;
    Restraint_Terms terms;
    for (std::size_t a = 0; a < N; ++a) add_position_terms(terms, r.Atom[a], e.gradient[a], P);
    for (std::size_t m = 0; m < 6; ++m) terms.add(cell.number[m], e.cell[m] * cell.multiplier[m], P);
    terms.accumulate(w, residual);
  }
  return sums.result();
}

void distance_restraints(int phase, float chi2, int P) {
  Soft_Restraints_Type& R = at1(Soft_Restraints, phase);
  const Restraint_Cell cell(phase);
  R.Distance_Statistics = apply_kind<2>(R.Distances, at1(Phase_Flags, phase).Dis, "distance", chi2, P,
                                        cell_codes(phase), [&](const Distance_Restraint_Type& r) {
                                          Evaluation<2> e;
                                          e.valid = valid_atom(r.Atom[0]) && valid_atom(r.Atom[1]) &&
                                                    Restraint_Operator::valid(r.Code);
                                          if (!e.valid) return e;
                                          Distance_Result g;
                                          e.usable = distance_of(position(r.Atom[0]), position(r.Atom[1]), cell,
                                                                 Restraint_Operator(r.Code, r.Translation), g);
                                          e.value = g.d;
                                          e.target = r.Distance;
                                          e.gradient = {g.gi, g.gj};
                                          e.cell = g.cell;
                                          return e;
                                        });
}

void angle_restraints(int phase, float chi2, int P) {
  Soft_Restraints_Type& R = at1(Soft_Restraints, phase);
  const Restraint_Cell cell(phase);
  R.Angle_Statistics = apply_kind<3>(
      R.Angles, at1(Phase_Flags, phase).Ang, "angle", chi2, P, cell_codes(phase), [&](const Angle_Restraint_Type& r) {
        Evaluation<3> e;
        e.valid = valid_atom(r.Atom[0]) && valid_atom(r.Atom[1]) && valid_atom(r.Atom[2]) &&
                  Restraint_Operator::valid(r.Code[0]) && Restraint_Operator::valid(r.Code[1]);
        if (!e.valid) return e;
        Angle_Result a;
        e.usable = angle_of(position(r.Atom[0]), position(r.Atom[1]), position(r.Atom[2]), cell,
                            Restraint_Operator(r.Code[0], r.Translation[0]),
                            Restraint_Operator(r.Code[1], r.Translation[1]), a);
        e.value = a.angle;
        e.target = r.Angle;
        e.gradient = {a.di, a.dj, a.dl};
        e.cell = a.cell;
        return e;
      });
}

void moment_restraints(int phase, float chi2, int P) {
  Soft_Restraints_Type& R = at1(Soft_Restraints, phase);
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const int mom = std::min(flags.Mom, static_cast<int>(R.Moments.size()));
  if (mom == 0) return;
  const Restraint_Cell cell(phase);
  const Atom_Parameters_Type& A = Atom_Parameters;
  const int jbt = std::abs(flags.Jbt);
  const bool along_axes = jbt == 1 || jbt == 10 || jbt == 15;
  const int offset = cycle_internal::Atom_Offset(phase);
  Statistic_Sums sums;
  for (int a = offset + 1; a <= std::min(offset + flags.Nat, Max_Atoms); ++a) {
    const int nt = at1(A.N_t, a);
    if (nt == 0 || nt == 2) continue;
    const std::string_view label = at1(A.Atom_Label, a);
    for (int k = 1; k <= mom; ++k) {
      const Moment_Restraint_Type& r = at1(R.Moments, k);
      if (!text::blank_padded_equal(label.substr(0, std::min<std::size_t>(label.size(), 2)), r.Label)) continue;
      if (!(r.Sigma > 0.0f)) {
        skipped("moment", k);
        continue;
      }
      const double w = weight(chi2, r.Sigma);
      Restraint_Terms terms;
      double residual = 0.0;
      if (along_axes) {
        const V3 mu = {A.Atom_Value(a, 6), A.Atom_Value(a, 7), A.Atom_Value(a, 8)};
        const double modulus = std::sqrt(std::max(cell.dot(mu, mu), 0.0));
        if (!(modulus > 0.0)) {
          skipped("moment", k);
          continue;
        }
        residual = r.Moment - modulus;
        const V3 G = cell.metric_times(mu);
        for (int c = 6; c <= 8; ++c)
          terms.add(A.Atom_Number(a, c), G[static_cast<std::size_t>(c - 6)] / modulus * A.Atom_Code(a, c), P);
      } else {
        residual = r.Moment - A.Atom_Value(a, 6);
        terms.add(A.Atom_Number(a, 6), A.Atom_Code(a, 6), P);
      }
      sums.add(w, residual);
      squares += residual * residual / (static_cast<double>(r.Sigma) * r.Sigma);
      if (into_equations) terms.accumulate(w, residual);
    }
  }
  R.Moment_Statistics = sums.result();
}

// The refined parameters the normal equations have room for.
int refined_parameters() {
  const Parameter_Vector_Type& V = Parameter_Vector;
  if (!V.VX.allocated() || !V.RJAC.allocated()) return 0;
  return std::min({Run_Flags.Refined_Parameter_Count, V.VX.upper(0), V.RJAC.upper(0), V.RJAC.upper(1)});
}

}  // namespace

void Apply_Linear_Restraints(float chi2, Restraint_Use use) {
  Refinement_Control.Linear_Restraint_Penalty = 0.0f;
  Refinement_Control.Linear_Restraint_Squares = 0.0f;
  if (Run_Flags.NLI < 1) return;
  into_equations = use == Restraint_Use::into_equations;
  squares = 0.0;
  const int P = refined_parameters();
  const Engine_Array<float, 1>& valx = Parameter_Vector.VALX;
  double penalty = 0.0;
  const int nli = std::min(Run_Flags.NLI, static_cast<int>(Linear_Restraints.size()));
  for (int r = 1; r <= nli; ++r) {
    Linear_Restraint_Type& lr = at1(Linear_Restraints, r);
    const int n = std::clamp(lr.N_Terms, 0, Max_Linear_Terms);
    double value = 0.0;
    for (int k = 0; k < n; ++k) {
      const int q = lr.Parameter[static_cast<std::size_t>(k)];
      if (valx.contains({q})) value += static_cast<double>(lr.Coefficient[static_cast<std::size_t>(k)]) * valx(q);
    }
    lr.Current_Value = static_cast<float>(value);
    if (!(lr.Sigma > 0.0f)) {
      skipped("linear", r);
      continue;
    }
    const double w = weight(chi2, lr.Sigma);
    const double residual = lr.Value - value;
    penalty += w * residual * residual;
    squares += residual * residual / (static_cast<double>(lr.Sigma) * lr.Sigma);
    if (!into_equations) continue;
    Restraint_Terms terms;
    for (int k = 0; k < n; ++k)
      terms.add(lr.Parameter[static_cast<std::size_t>(k)], lr.Coefficient[static_cast<std::size_t>(k)], P);
    terms.accumulate(w, residual);
  }
  Refinement_Control.Linear_Restraint_Penalty = static_cast<float>(penalty);
  Refinement_Control.Linear_Restraint_Squares = static_cast<float>(squares);
  into_equations = true;
}

void Apply_Distance_Angle_Restraints(float chi2, Restraint_Use use) {
  Refinement_Control.Restraint_Squares = 0.0f;
  into_equations = use == Restraint_Use::into_equations;
  squares = 0.0;
  const int P = refined_parameters();
  for (int p = 1; p <= std::min(Run_Flags.Nph, Max_Phases); ++p) {
    Soft_Restraints_Type& R = at1(Soft_Restraints, p);
    R.Distance_Statistics = R.Angle_Statistics = R.Moment_Statistics = Restraint_Statistics_Type{};
    distance_restraints(p, chi2, P);
    angle_restraints(p, chi2, P);
    moment_restraints(p, chi2, P);
  }
  Refinement_Control.Restraint_Squares = static_cast<float>(squares);
  into_equations = true;
}

void Restraint_Distance(const std::array<float, 3>& xi, const std::array<float, 3>& xj, float& d,
                        std::array<float, 3>& gradient_i, std::array<float, 3>& gradient_j, int phase,
                        int restraint) {
  const Distance_Restraint_Type& r = at1(at1(Soft_Restraints, phase).Distances, restraint);
  d = 0.0f;
  gradient_i = gradient_j = {};
  if (!Restraint_Operator::valid(r.Code)) return;
  Distance_Result g;
  const bool usable = distance_of(to_double(xi), to_double(xj), Restraint_Cell(phase),
                                  Restraint_Operator(r.Code, r.Translation), g);
  d = static_cast<float>(g.d);
  if (!usable) return;
  // Gradients of d^2 / 2.
  for (std::size_t c = 0; c < 3; ++c) {
    g.gi[c] *= g.d;
    g.gj[c] *= g.d;
  }
  gradient_i = to_float(g.gi);
  gradient_j = to_float(g.gj);
}

void Restraint_Angle(const std::array<float, 3>& xi, const std::array<float, 3>& xj, const std::array<float, 3>& xl,
                     float& angle, std::array<float, 3>& derivative_i, std::array<float, 3>& derivative_j,
                     std::array<float, 3>& derivative_l, int phase, int restraint) {
  const Angle_Restraint_Type& r = at1(at1(Soft_Restraints, phase).Angles, restraint);
  angle = 0.0f;
  derivative_i = derivative_j = derivative_l = {};
  if (!Restraint_Operator::valid(r.Code[0]) || !Restraint_Operator::valid(r.Code[1])) return;
  Angle_Result a;
  const bool usable =
      angle_of(to_double(xi), to_double(xj), to_double(xl), Restraint_Cell(phase),
               Restraint_Operator(r.Code[0], r.Translation[0]), Restraint_Operator(r.Code[1], r.Translation[1]), a);
  angle = static_cast<float>(a.angle);
  if (!usable) return;
  derivative_i = to_float(a.di);
  derivative_j = to_float(a.dj);
  derivative_l = to_float(a.dl);
}

}  // namespace tlvr::engine
