// The machinery the magnetic structure factors share: prepared flags, the
// preparation of a reflection, operator tables, phase terms, form factors,
// |M_perp|^2 and the derivative adder.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"  // Lattice_Propagation_Vector, Opposite_Vector, Vectors_Equivalent
#include "tlvr_engine_magnetic_internal.h"
#include "tlvr_engine_structure_factors.h"

namespace tlvr::engine {

namespace magnetic_internal {

namespace {

// Turns one reflection and the atoms of a phase into the sums, the squared perpendicular moment
// and the derivatives that magnetic intensities are built from. Prepare_Reflection gathers the
// indices, signs, cell metric and optional matrix. Build_Operators then spreads the indices over
// the symmetry operators, Operator_Call::start sizes the buffers from that table, and
// Add_Operator_Atom adds atoms to them, so these steps keep that order. Perpendicular_Squared
// yields gradients whose products with the atom terms reach the shared derivative vector through
// Add_Atom_Derivative. The first-call flags outlive the calls until Clear_Magnetic_Moments resets
// them.
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double per_degree = std::numbers::pi / 180.0;

// The flags of every routine: per phase, and per phase and pattern (index
// pattern - 1, grown as patterns are met).
struct Prepared_Flags {
  std::array<std::array<bool, Max_Phases>, routine_count> phase{};
  std::array<std::array<std::vector<char>, Max_Phases>, routine_count> pattern;
};
Prepared_Flags flags = Data_Record(flags);

std::size_t routine_index(Routine routine) { return static_cast<std::size_t>(routine); }

}  // namespace

// Tests and sets the flag in one step, so a second query in the same period answers false. A
// caller that needs the answer twice has to keep it. A phase out of range also answers false.
bool First_Call_Of_Period(Routine routine, int phase) {
  if (phase < 1 || phase > Max_Phases) return false;
  bool& f = flags.phase[routine_index(routine)][static_cast<std::size_t>(phase - 1)];
  if (f) return false;
  f = true;
  return true;
}

bool First_Call_For_Pattern(Routine routine, int phase, int pattern) {
  if (phase < 1 || phase > Max_Phases || pattern < 1) return false;
  std::vector<char>& f = flags.pattern[routine_index(routine)][static_cast<std::size_t>(phase - 1)];
  const auto p = static_cast<std::size_t>(pattern - 1);
  // The list grows to the highest pattern met and the new entries start at 0. Meeting pattern 3
  // first gives three entries, of which only the third is then marked, so patterns 1 and 2 still
  // get their own first call.
  if (f.size() <= p) f.resize(p + 1, 0);
  if (f[p] != 0) return false;
  f[p] = 1;
  return true;
}

bool Equivalent_To_Minus(int phase, int k) { return Vector_Equivalent_To_Opposite(phase, k); }

Vector_Terms Vector_Factors(int phase, int k) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  Vector_Terms t;
  t.equivalent = Equivalent_To_Minus(phase, k);
  // Without vectors the factor is 1. With vectors it is 1/2, except for a vector equivalent to its
  // opposite in a phase whose Hel is not 1, which counts in full.
  t.eta = f.Nvk == 0 ? 1.0 : (f.Hel == 1 || !t.equivalent) ? 0.5 : 1.0;
  // The opposite of an earlier vector of the list carries the conjugate
  // coefficient: its moment phases and imaginary moment enter with the
  // other sign, the vector itself with its own, wherever the two stand. A
  // vector whose opposite the list does not hold (the single vector of a
  // cone, a refined k that left (1/2 0 0)) takes the sign of its half of
  // the list, the second half the other.
  if (!t.equivalent && k >= 1) {
    const int partner = Opposite_Vector(phase, k);
    // Partner 0 means the list holds no opposite. The division is an integer one: with Nvk 4,
    // vectors 3 and 4 get sigma 1, and with Nvk 1 the limit is 0, so the single vector gets sigma
    // 1 too.
    if (partner == 0 ? k > f.Nvk / 2 : partner < k) t.sigma = 1.0;
  }
  return t;
}

// Half the sum of a term and of its copy with the opposite sign leaves the real part: (a + ib)/2 +
// (a - ib)/2 = a. The weights add up to 1, so a real coefficient gives the same result from one
// sign at half the work.
Phase_Signs Real_Part_Signs(const Reflection_Setup& r, bool complex_coefficient) {
  Phase_Signs s;
  s.sign[0] = {r.sigma, 1.0};
  if (r.real_moments && complex_coefficient) {
    s.sign = {Phase_Sign{r.sigma, 0.5}, Phase_Sign{-r.sigma, 0.5}};
    s.count = 2;
  }
  return s;
}

bool Atom_Takes_Vector(int phase, int vek, int k) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  // Vek -n: vector n and the vector the list holds as its opposite.
  const int partner = vek < 0 ? Opposite_Vector(phase, -vek) : 0;
  if (k == 0) {
    // A reflection without vector in a phase with vectors: only the atoms
    // of a vector of the reciprocal lattice scatter there. An atom of every
    // vector (vek 0) has that structure only when one of them is such a
    // vector; without vectors it has the structure of the zero vector.
    if (vek == 0) return f.Nvk == 0 || Any_Lattice_Propagation_Vector(phase);
    return Lattice_Propagation_Vector(phase, std::abs(vek)) || (partner != 0 && Lattice_Propagation_Vector(phase, partner));
  }
  // With vek -1 and vector 2 as the opposite of 1, the atom scatters at k 1 and k 2. With vek 1 it
  // takes k 1 and whatever is equivalent to it.
  if (vek == 0 || std::abs(vek) == k || (partner != 0 && k == partner)) return true;
  // A vector equivalent to the atom's has the same satellites: the opposite
  // the reader added to a vector equivalent to its opposite, a vector of the
  // list repeated. The reflection list enters each such satellite once,
  // under whichever of the vectors reaches it first.
  return Vectors_Equivalent(phase, std::abs(vek), k) || (partner != 0 && Vectors_Equivalent(phase, partner, k));
}

// N_t 0 and 2 are skipped. Every other value counts as magnetic, negative ones included.
bool Magnetic_Atom(int atom) {
  const int nt = at1(Atom_Parameters.N_t, atom);
  return nt != 0 && nt != 2;
}

Vec3d Cell_Lengths(int phase, int pattern) {
  const Engine_Array<float, 3>& cell = Profile_Parameters.Phase_Pattern_Cell;
  // Unit lengths stand in for a phase or pattern outside the array, so later divisions by a length
  // stay defined.
  if (!cell.contains({phase, 6, pattern})) return {1.0, 1.0, 1.0};
  return {cell(phase, 1, pattern), cell(phase, 2, pattern), cell(phase, 3, pattern)};
}

// Falls back to the identity when the cell is out of range or has a length that is not positive,
// so callers always get a usable matrix. The cell is set up in a local record, which leaves the
// phase's own cell as it was.
Mat3d Cartesian_To_Crystal(int phase, int pattern) {
  const Engine_Array<float, 3>& cell = Profile_Parameters.Phase_Pattern_Cell;
  Mat3d C{};
  for (int i = 0; i < 3; ++i) C[i][i] = 1.0;
  if (!cell.contains({phase, 6, pattern})) return C;
  const crystal_metrics::Vec3<float> lengths = {cell(phase, 1, pattern), cell(phase, 2, pattern),
                                                cell(phase, 3, pattern)};
  const crystal_metrics::Vec3<float> angles = {cell(phase, 4, pattern), cell(phase, 5, pattern),
                                               cell(phase, 6, pattern)};
  // Written as a negated test so that a NaN length is turned away as well.
  if (!(lengths[0] > 0.0f && lengths[1] > 0.0f && lengths[2] > 0.0f)) return C;
  crystal_metrics::Cell_Type record;
  const char frame = at1(Phase_Cell, phase).Cart_Frame;
  const std::string code(1, frame);
  crystal_metrics::set_crystal_cell(lengths, angles, record, code);
  crystal_metrics::init_err_crys();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) C[i][j] = record.Orth_Cr_cel[i][j];
  return C;
}

// Multiplying by the lengths turns fractional components into components along axes of unit
// length: 0.2 on an axis of 5 becomes 1. That is the basis which the metric G and the vector w of
// Reflection_Setup expect.
Vec3d Axis_Components(const Mat3d& C, const Vec3d& lengths, const Vec3d& x) {
  const Vec3d f = Times(C, x);
  return {lengths[0] * f[0], lengths[1] * f[1], lengths[2] * f[2]};
}

void Fold_Refined_Phases(int offset, int nat, int slot) {
  for (int a = offset + 1; a <= offset + nat; ++a) {
    if (Atom_Parameters.Atom_Number(a, slot) == 0) continue;
    float& v = Atom_Parameters.Atom_Value(a, slot);
    // Drops whole turns, which do not change the phase factor, and keeps the sign: 1.25 becomes
    // 0.25 and -1.25 becomes -0.25. Only refined values are touched, and they change in place.
    v -= std::trunc(v);
  }
}

Reflection_Setup Prepare_Reflection(int pattern, int reflection, int phase, int nsym, int cen,
                                    const std::array<float, 3>& h, float s2, const Magnetic_Sf_Options& options,
                                    bool k_from_options) {
  Reflection_Setup r;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Engine_Array<int, 2>& ihkl = Reflection_Arrays.IHKL;
  // The caller's k counts only when the routine allows it; the basis search does not. Otherwise
  // the reflection list decides, and a reflection outside it is treated as having no vector (k 0).
  if (k_from_options && options.k)
    r.k = *options.k;
  else
    r.k = ihkl.contains({reflection, pattern}) ? ihkl(reflection, pattern) : 0;
  r.tau = options.conjugate ? -1.0 : 1.0;

  for (int i = 0; i < 3; ++i) r.M[i][i] = 1.0;
  Vec3d hv = {h[0], h[1], h[2]};
  if (options.matrix) {
    r.has_matrix = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.M[i][j] = (*options.matrix)[i][j];
    const bool transform = options.mode && (*options.mode == 'T' || *options.mode == 't');
    if (transform) {
      Vec3d t{};
      // The indices multiply the matrix from the left as a row. A matrix that swaps the first two
      // axes turns (1 2 3) into (2 1 3). In this mode the moments are not rotated.
      for (int j = 0; j < 3; ++j) t[j] = hv[0] * r.M[0][j] + hv[1] * r.M[1][j] + hv[2] * r.M[2][j];
      hv = t;
    } else {
      r.rotate_moments = true;
    }
    // A shift is read only together with a matrix, because Atom_Position applies both to the
    // coordinates.
    if (options.shift) {
      r.has_shift = true;
      r.shift = {(*options.shift)[0], (*options.shift)[1], (*options.shift)[2]};
    }
  }
  r.h = hv;
  r.s2 = s2;

  r.ic = cen == 2 ? 2 : 1;
  const int jbt = std::abs(f.Jbt);
  const int centre = nsym + 1;
  // The centre stands right after the nsym operators. When it reverses time, the doubling of the
  // cosine sums that ic 2 brings in Matrix_Sums does not hold, so ic goes back to 1.
  if ((jbt == 10 || jbt == 15) && centre >= 1 && centre <= static_cast<int>(sym.Time_Reversal.size()) &&
      at1(sym.Time_Reversal, centre) == -1)
    r.ic = 1;

  const Vector_Terms terms = Vector_Factors(phase, r.k);
  r.eta = terms.eta;
  r.sigma = terms.sigma;
  r.real_moments = terms.equivalent;

  r.lengths = Cell_Lengths(phase, pattern);
  const Engine_Array<float, 3>& cell = Profile_Parameters.Phase_Pattern_Cell;
  double ca = 0.0, cb = 0.0, cg = 0.0;
  if (cell.contains({phase, 6, pattern})) {
    ca = std::cos(cell(phase, 4, pattern) * per_degree);
    cb = std::cos(cell(phase, 5, pattern) * per_degree);
    cg = std::cos(cell(phase, 6, pattern) * per_degree);
  }
  // Metric of the unit axes: its elements are the cosines of the cell angles. With gamma 120 the
  // components (1 1 0) have the squared length 1 + 1 - 1 = 1. Without a cell all angles count as
  // 90 degrees.
  r.G = {Vec3d{1.0, cg, cb}, Vec3d{cg, 1.0, ca}, Vec3d{cb, ca, 1.0}};
  // Dividing by the length makes w times a moment in unit-axis components the product of the
  // scattering vector and the moment. A zero length gives 0 instead of a division by zero.
  for (int j = 0; j < 3; ++j) r.w[j] = r.lengths[j] != 0.0 ? r.h[j] / r.lengths[j] : 0.0;

  const int nsc = Pattern_Slot(pattern).Nsc;
  // A negative Nsc marks tabulated form factors and its size says for how many leading species: -3
  // means species 1 to 3, while later ones use the coefficients.
  r.tabulated = nsc < 0;
  r.tabulated_count = std::abs(nsc);
  // An s2 of 0.04 gives 2000 * 0.2 = 400. The max keeps the root defined for a negative s2.
  r.x_tab = 2000.0f * std::sqrt(std::max(s2, 0.0f));
  return r;
}

void Build_Operators(int phase, int nsym, const Reflection_Setup& r, bool magnetic_matrices, Operator_Table& op) {
  namespace cs = tlvr::crystallographic_symmetry;
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  op.n = std::clamp(nsym, 0, Max_Symmetry_Operators);
  // At least one operator may remain even when Rot_Index is empty, since the first one never reads
  // it.
  op.n = std::min(op.n, std::max(static_cast<int>(sym.Rot_Index.size()), 1));
  const auto n = static_cast<std::size_t>(op.n);
  op.u1.resize(n);
  op.u2.resize(n);
  op.u3.resize(n);
  op.ht.resize(n);
  for (int s = 0; s < op.n; ++s) {
    Vec3d u = r.h;
    double ht = 0.0;
    // The first operator is the identity: it keeps the indices as they are and has no translation
    // phase.
    if (s > 0) {
      const int index = sym.Rot_Index[static_cast<std::size_t>(s)];
      const int code = std::abs(index);
      const double sign = index < 0 ? -1.0 : 1.0;
      u = {0.0, 0.0, 0.0};
      if (code >= 1 && code <= static_cast<int>(cs::reference_rotations.size())) {
        const auto& R = cs::reference_rotations[static_cast<std::size_t>(code - 1)];
        // The row h times R, so that u.x equals h.(R x) and each atom needs only its untransformed
        // position. A negative index stands for the rotation combined with the inversion.
        for (int j = 0; j < 3; ++j) u[j] = sign * (r.h[0] * R[0][j] + r.h[1] * R[1][j] + r.h[2] * R[2][j]);
      }
      if (static_cast<std::size_t>(s) < sym.Op_Translation.size()) {
        const auto& t = sym.Op_Translation[static_cast<std::size_t>(s)];
        ht = r.h[0] * t[0] + r.h[1] * t[1] + r.h[2] * t[2];
      }
    }
    op.u1[static_cast<std::size_t>(s)] = u[0];
    op.u2[static_cast<std::size_t>(s)] = u[1];
    op.u3[static_cast<std::size_t>(s)] = u[2];
    op.ht[static_cast<std::size_t>(s)] = ht;
  }

  // Callers that bring their own moments per operator, such as the basis functions, ask for no
  // matrices and get 0 sets.
  op.sets = magnetic_matrices ? std::clamp(sym.MagMat, 0, Max_Operator_Matrices) : 0;
  for (int j = 1; j <= op.sets; ++j) {
    auto& q = op.q[static_cast<std::size_t>(j - 1)];
    auto& phi = op.phi[static_cast<std::size_t>(j - 1)];
    for (auto& e : q) e.resize(n);
    phi.resize(n);
    for (int s = 1; s <= op.n; ++s) {
      const math_3d::Mat3<int> Q = Magnetic_Rotation(sym.Mag_Index(j, s));
      Mat3d Qd{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          double v = 0.0;
          // The moment matrix is folded in here as Q M, so the later sums need no further
          // rotation.
          if (r.rotate_moments)
            for (int c = 0; c < 3; ++c) v += Q[a][c] * r.M[c][b];
          else
            v = Q[a][b];
          Qd[a][b] = v;
        }
      // Each element has its own array over the operators, which lets the sums run along
      // contiguous memory. Element e is row e / 3 and column e % 3: 5 is row 1, column 2.
      for (int e = 0; e < 9; ++e) q[static_cast<std::size_t>(e)][static_cast<std::size_t>(s - 1)] = Qd[e / 3][e % 3];
      phi[static_cast<std::size_t>(s - 1)] = sym.Mag_Phase(j, s);
    }
  }
}

// Writes op.n values to both C and S, so the caller must provide that much room. The phase is
// counted in turns, and sigma flips only its magnetic part, never the one from position and
// translation.
void Atom_Phase_Terms(const Operator_Table& op, int set, double sigma, double magph, const Vec3d& x,
                      const std::array<double, 6>& beta, double* C, double* S) {
  const bool aniso = std::any_of(beta.begin(), beta.end(), [](double b) { return b != 0.0; });
  const double* phi = set >= 1 && set <= op.sets ? op.phi[static_cast<std::size_t>(set - 1)].data() : nullptr;
  for (int s = 0; s < op.n; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const double u1 = op.u1[i], u2 = op.u2[i], u3 = op.u3[i];
    double t = sigma * ((phi ? phi[i] : 0.0) + magph) + op.ht[i] + u1 * x[0] + u2 * x[1] + u3 * x[2];
    // Removes whole turns and leaves at most half a turn either way: 3.75 becomes -0.25. This
    // keeps the arguments of cos and sin small.
    t -= std::nearbyint(t);
    double T = 1.0;
    if (aniso)
      T = std::exp(-(beta[0] * u1 * u1 + beta[1] * u2 * u2 + beta[2] * u3 * u3 +
                     2.0 * (beta[3] * u1 * u2 + beta[4] * u1 * u3 + beta[5] * u2 * u3)));
    C[s] = T * std::cos(two_pi * t);
    S[s] = T * std::sin(two_pi * t);
  }
}

namespace {

// Keeps two running sums and adds an odd last element by itself: for n 5 the pairs (0 1) and (2
// 3), then 4. For n 0 the result is 0.
double dot(const double* a, const double* b, int n) {
  double s0 = 0.0, s1 = 0.0;
  int s = 0;
  for (; s + 1 < n; s += 2) {
    s0 += a[s] * b[s];
    s1 += a[s + 1] * b[s + 1];
  }
  if (s < n) s0 += a[s] * b[s];
  return s0 + s1;
}

}  // namespace

// A collects the cosine sums times ic, B the sine sums without that factor. A set out of range
// leaves both at zero, so the atom adds nothing.
void Matrix_Sums(const Operator_Table& op, int set, int ic, const double* C, const double* S, Mat3d& A, Mat3d& B) {
  A = {};
  B = {};
  if (set < 1 || set > op.sets) return;
  const auto& q = op.q[static_cast<std::size_t>(set - 1)];
  for (int e = 0; e < 9; ++e) {
    const double* qe = q[static_cast<std::size_t>(e)].data();
    A[e / 3][e % 3] = ic * dot(qe, C, op.n);
    B[e / 3][e % 3] = dot(qe, S, op.n);
  }
}

// The sums of Matrix_Sums with each operator weighted by its index along axis p, as the derivative
// by a coordinate needs them. The factor 2 pi, the sign and ic are not included.
void Position_Sums(const Operator_Table& op, int set, int p, const double* C, const double* S, Mat3d& SS, Mat3d& CC) {
  SS = {};
  CC = {};
  if (set < 1 || set > op.sets) return;
  const auto& q = op.q[static_cast<std::size_t>(set - 1)];
  const std::vector<double>& u = p == 0 ? op.u1 : p == 1 ? op.u2 : op.u3;
  static thread_local std::vector<double> us, uc;
  us.resize(static_cast<std::size_t>(op.n));
  uc.resize(static_cast<std::size_t>(op.n));
  for (int s = 0; s < op.n; ++s) {
    us[static_cast<std::size_t>(s)] = u[static_cast<std::size_t>(s)] * S[s];
    uc[static_cast<std::size_t>(s)] = u[static_cast<std::size_t>(s)] * C[s];
  }
  for (int e = 0; e < 9; ++e) {
    const double* qe = q[static_cast<std::size_t>(e)].data();
    SS[e / 3][e % 3] = dot(qe, us.data(), op.n);
    CC[e / 3][e % 3] = dot(qe, uc.data(), op.n);
  }
}

void Operator_Call::start(int nat) {
  atoms.clear();
  // Room for two terms per atom, one for each sign: 4 operators and 3 atoms give 24 values. The
  // operator table must be built first, and Add_Operator_Atom relies on this size without checking
  // it.
  C.resize(static_cast<std::size_t>(op.n) * static_cast<std::size_t>(2 * std::max(nat, 1)));
  S.resize(C.size());
}

// The reference points into the atom list, so use it before another atom is added.
const Operator_Atom_Term& Add_Operator_Atom(Operator_Call& call, const Reflection_Setup& r, int a, double q, double f,
                                            std::optional<double> sigma) {
  auto v = [&](int slot) { return static_cast<double>(Atom_Parameters.Atom_Value(a, slot)); };
  Operator_Atom_Term t;
  t.atom = a;
  t.set = at1(Atom_Parameters.Mag, a);
  t.sigma = sigma.value_or(r.sigma);
  // Start of this term's stretch in C and S: with 4 operators the third term begins at 8. It has
  // to be taken before the term joins the list.
  t.first = call.atoms.size() * static_cast<std::size_t>(call.op.n);
  double* C = call.C.data() + t.first;
  double* S = call.S.data() + t.first;
  const std::array<double, 6> beta = {v(13), v(14), v(15), v(16), v(17), v(18)};
  Atom_Phase_Terms(call.op, t.set, t.sigma, v(12), Atom_Position(r, a), beta, C, S);
  // p1 leaves out slot 5, which makes it the derivative of p by that slot, and it stays valid when
  // the slot's value is 0.
  t.p1 = q * f * std::exp(-v(4) * r.s2);
  t.p = v(5) * t.p1;
  Matrix_Sums(call.op, t.set, r.ic, C, S, t.A, t.B);
  call.atoms.push_back(t);
  return call.atoms.back();
}

Vec3d Atom_Position(const Reflection_Setup& r, int atom) {
  const Vec3d x = {Atom_Parameters.Atom_Value(atom, 1), Atom_Parameters.Atom_Value(atom, 2),
                   Atom_Parameters.Atom_Value(atom, 3)};
  // A matrix without a shift leaves the coordinates alone and acts only on the indices or the
  // moments.
  if (!r.has_shift) return x;
  Vec3d moved = Times(r.M, x);
  for (int i = 0; i < 3; ++i) moved[i] += r.shift[i];
  return moved;
}

void Map_Position_Derivatives(const Reflection_Setup& r, std::array<Vec3c, 3>& d) {
  if (!r.has_shift) return;
  std::array<Vec3c, 3> mapped{};
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) mapped[j][c] += r.M[k][j] * d[k][c];
  d = mapped;
}

double Magnetic_Form_Factor(const Reflection_Setup& r, int pattern, int atom) {
  const int j = std::abs(Atom_Species(atom, 2, pattern));
  if (j < 1 || j > Max_Scattering_Entries) return 0.0;
  if (r.tabulated && j <= r.tabulated_count) {
    float v = 0.0f;
    Interpolate_Scattering_Table(pattern, r.x_tab, j, v);
    return v;
  }
  const double s2 = r.s2;
  auto c = [&](int i) { return static_cast<double>(Species_Coeff(i, j, pattern)); };
  // Three Gaussians and a constant; at s2 0 the value is c1 + c3 + c5 + c7.
  return c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
}

// Computes |F|^2 - (w.F)^2 / (4 s2), which requires s2 above 0. For h (2 0 0), a = 4 and F (3 0
// 0), w is 0.5 and s2 is 0.0625, so 9 - 4 * 2.25 = 0: a moment along the scattering vector does
// not scatter. gR and gI are the gradients by the real and imaginary parts.
double Perpendicular_Squared(const Reflection_Setup& r, const Vec3c& F, bool imaginary, Vec3d& gR, Vec3d& gI) {
  const double q = 0.25 / r.s2;
  const Vec3d re = {F[0].real(), F[1].real(), F[2].real()};
  const Vec3d Gre = Times(r.G, re);
  const double wre = Dot(r.w, re);
  double m2 = Dot(re, Gre), P = wre * wre;
  for (int j = 0; j < 3; ++j) gR[j] = 2.0 * (Gre[j] - r.w[j] * wre * q);
  gI = {0.0, 0.0, 0.0};
  // Without the imaginary part gI stays zero, so the derivatives leave it out just as the
  // intensity does.
  if (imaginary) {
    const Vec3d im = {F[0].imag(), F[1].imag(), F[2].imag()};
    const Vec3d Gim = Times(r.G, im);
    const double wim = Dot(r.w, im);
    m2 += Dot(im, Gim);
    P += wim * wim;
    for (int j = 0; j < 3; ++j) gI[j] = 2.0 * (Gim[j] - r.w[j] * wim * q);
  }
  return m2 - q * P;
}

bool Derivatives_Wanted(int phase) {
  return Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
         !at1(Codeword_State.No_Atom_Codes, phase);
}

void Add_Atom_Derivative(int atom, int slot, double value) {
  const int number = Atom_Parameters.Atom_Number(atom, slot);
  if (number == 0) return;
  Engine_Array<float, 1>& deriv = Parameter_Vector.DERIV;
  if (!deriv.contains({number})) return;
  // Adds instead of assigning, because several atoms or slots may share one parameter number, each
  // with its own code as multiplier.
  deriv(number) += static_cast<float>(Atom_Parameters.Atom_Code(atom, slot) * value);
}

void Store_Vector(int reflection, double N, const Vec3c& F) {
  Engine_Array<std::complex<float>, 2>& mhv = Reflection_Arrays.Mhv;
  // Checking the third component covers the two before it.
  if (!mhv.contains({3, reflection})) return;
  for (int c = 0; c < 3; ++c) mhv(c + 1, reflection) = std::complex<float>(N * F[static_cast<std::size_t>(c)]);
}

// Angles are in degrees, theta from the third axis and phi around it. m 2 with both angles 90
// gives (0 2 0).
Vec3d Spherical_Vector(double m, double phi, double theta) {
  const double p = phi * per_degree, t = theta * per_degree;
  return {m * std::sin(t) * std::cos(p), m * std::sin(t) * std::sin(p), m * std::cos(t)};
}

Vec3d Spherical_dPhi(double m, double phi, double theta) {
  const double p = phi * per_degree, t = theta * per_degree;
  // per_degree carries the derivative from radians to degrees, the unit of the angles. The third
  // component does not depend on phi.
  return {-per_degree * m * std::sin(t) * std::sin(p), per_degree * m * std::sin(t) * std::cos(p), 0.0};
}

Vec3d Spherical_dTheta(double m, double phi, double theta) {
  const double p = phi * per_degree, t = theta * per_degree;
  return {per_degree * m * std::cos(t) * std::cos(p), per_degree * m * std::cos(t) * std::sin(p),
          -per_degree * m * std::sin(t)};
}

}  // namespace magnetic_internal

math_3d::Mat3<int> Magnetic_Rotation(int code) {
  namespace cs = tlvr::crystallographic_symmetry;
  const int c = std::abs(code);
  // A code out of range gives an empty matrix. A negative one negates every element of a copy, so
  // the shared table stays unchanged.
  if (c < 1 || c > static_cast<int>(cs::reference_rotations.size())) return {};
  math_3d::Mat3<int> m = cs::reference_rotations[static_cast<std::size_t>(c - 1)];
  if (code < 0)
    for (auto& row : m)
      for (int& e : row) e = -e;
  return m;
}

// The rule Atom_Takes_Vector applies to an atom of every vector at k 0, asked here for the whole
// phase; the two must agree.
bool Fundamentals_Take_Moments(int phase) {
  if (phase < 1 || phase > Max_Phases) return false;
  return at1(Phase_Flags, phase).Nvk == 0 || Any_Lattice_Propagation_Vector(phase);
}

// Phase 0 resets all phases, any other number only that one. Afterwards each routine sees its next
// call as the first again, for instance to fold the refined phases anew.
void Clear_Magnetic_Moments(int phase) {
  using namespace magnetic_internal;
  for (std::size_t r = 0; r < routine_count; ++r) {
    for (int ph = 1; ph <= Max_Phases; ++ph) {
      if (phase != 0 && ph != phase) continue;
      flags.phase[r][static_cast<std::size_t>(ph - 1)] = false;
      flags.pattern[r][static_cast<std::size_t>(ph - 1)].clear();
    }
  }
}

}  // namespace tlvr::engine
