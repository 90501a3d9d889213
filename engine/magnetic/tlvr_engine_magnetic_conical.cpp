// The magnetic intensity of the conical model (phase types 5 and -5): every
// atom of the phase is listed, its moment Mom turns on a cone of half angle
// Phic about one cone axis (Phi, Theta of the phase's first atom); the axial
// component gives the fundamental reflections, the rotating one the
// satellites:
//
//   I = w (A^2 + B^2),  A + i B = sum_i a_i exp(i t_i),
//   a_i = p_i Mom cos(Phic) (k = 0) or p_i Mom sin(Phic),
//   t_i = 2 pi H.r_i (k = 0) or 2 pi (H.r_i + sigma Phase_i),
//   w = |1 - q^2| (k = 0) or (1 + q^2)/4, q the cosine between axis and h.
#include <algorithm>  // clamp
#include <cmath>
#include <numbers>
#include <vector>

#include "tlvr_engine_magnetic_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace mi = magnetic_internal;

namespace {

using mi::Mat3d;
using mi::Vec3d;

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double per_degree = std::numbers::pi / 180.0;
constexpr int listing_unit = 7;

// The cone axis of each phase in each pattern's cell (index pattern - 1).
struct Cone_Record {
  // Both derivative vectors are per degree, the unit of the angle parameters, and stay zero for an
  // angle that is not refined.
  Vec3d n{}, dn_phi{}, dn_theta{};
};
std::array<std::vector<Cone_Record>, Max_Phases> cone_store = Data_Record(cone_store);

void warn(const char* text) {
  if (fortran_io::is_unit_open(listing_unit)) fortran_io::write_record(listing_unit, text);
}

// Warnings and the phase folding run on the first call of a period, the axis is rebuilt on the
// first call for a pattern, and other calls return the stored record. The reference holds until a
// call for the same phase with a higher pattern number grows the vector.
const Cone_Record& prepared_cone(int pattern, int phase, int nsym, int nat, int offset, int cen) {
  std::vector<Cone_Record>& records = cone_store[static_cast<std::size_t>(phase - 1)];
  if (records.size() < static_cast<std::size_t>(pattern)) records.resize(static_cast<std::size_t>(pattern));
  Cone_Record& cone = records[static_cast<std::size_t>(pattern - 1)];
  if (mi::First_Call_Of_Period(mi::Routine::cone, phase)) {
    if (cen != 1) warn(" Warning! ICENT should be equal to 1");
    if (nsym != 0) warn(" Warning! NSYM should be equal to 0");
    mi::Fold_Refined_Phases(offset, nat, 8);
  }
  // The angles are read from the phase's first atom, so with no atoms the record is left as it
  // stands.
  if (!mi::First_Call_For_Pattern(mi::Routine::cone, phase, pattern) || nat < 1) return cone;
  const int first = offset + 1;
  const double phi = Atom_Parameters.Atom_Value(first, 9) * per_degree;
  const double theta = Atom_Parameters.Atom_Value(first, 10) * per_degree;
  const double cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
  const Mat3d C = mi::Cartesian_To_Crystal(phase, pattern);
  // Spherical angles to a Cartesian unit vector, then to the crystal frame: Phi 0 and Theta 90
  // start as (1, 0, 0).
  cone.n = mi::Times(C, {st * cp, st * sp, ct});
  cone.dn_phi = Atom_Parameters.Atom_Number(first, 9) != 0
                    ? mi::Times(C, {-per_degree * sp * st, per_degree * cp * st, 0.0})
                    : Vec3d{};
  cone.dn_theta = Atom_Parameters.Atom_Number(first, 10) != 0
                      ? mi::Times(C, {per_degree * cp * ct, per_degree * sp * ct, -per_degree * st})
                      : Vec3d{};
  const auto i = static_cast<std::size_t>(phase - 1);
  // The shared copies hold the angles in radians and in single precision.
  Cone_Phi[i] = static_cast<float>(phi);
  Cone_Theta[i] = static_cast<float>(theta);
  for (int c = 0; c < 3; ++c) {
    Cone_Axis[i][static_cast<std::size_t>(c)] = static_cast<float>(cone.n[c]);
    Cone_Axis_dPhi[i][static_cast<std::size_t>(c)] = static_cast<float>(cone.dn_phi[c]);
    Cone_Axis_dTheta[i][static_cast<std::size_t>(c)] = static_cast<float>(cone.dn_theta[c]);
  }
  return cone;
}

}  // namespace

// One pass sums A and B and keeps each atom's terms; a second, run only when derivatives are
// wanted, combines those terms with the finished sums, which is why the two loops cannot be
// merged.
void Magnetic_Sf_Conical(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                         const std::array<int, 3>& H, const std::array<float, 3>& h, float s2, float& intensity,
                         std::optional<int> k) {
  intensity = 0.0f;
  if (phase < 1 || phase > Max_Phases || pattern < 1) return;
  // The offset is clamped first because the room left for atoms depends on it.
  offset = std::clamp(offset, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - offset);
  Magnetic_Sf_Options options;
  options.k = k;
  const mi::Reflection_Setup r = mi::Prepare_Reflection(pattern, reflection, phase, nsym, cen, h, s2, options, true);
  const Cone_Record& cone = prepared_cone(pattern, phase, nsym, nat, offset, cen);
  const bool fundamental = r.k == 0;
  const double root = 2.0 * std::sqrt(static_cast<double>(s2));
  const Vec3d hv = {h[0], h[1], h[2]};
  // root stands for the length of h. At zero length q is set to 0, giving w = 1 for a fundamental
  // and 1/4 for a satellite.
  const double q = root > 0.0 ? mi::Dot(cone.n, hv) / root : 0.0;
  const double w = fundamental ? std::fabs(1.0 - q * q) : (1.0 + q * q) / 4.0;

  struct Atom_Term {
    double p, mu, psi, t, Ai, Bi;
  };
  // The buffer keeps its capacity between reflections, one per thread; it must be cleared so that
  // entry j - 1 belongs to atom j.
  static thread_local std::vector<Atom_Term> atoms;
  atoms.clear();
  double A = 0.0, B = 0.0;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    auto v = [&](int slot) { return static_cast<double>(Atom_Parameters.Atom_Value(a, slot)); };
    Atom_Term t{};
    t.p = 0.2696 * v(5) * mi::Magnetic_Form_Factor(r, pattern, a) * std::exp(-v(4) * r.s2);
    t.mu = v(6);
    t.psi = v(7) * per_degree;
    const double amplitude = t.p * t.mu * (fundamental ? std::cos(t.psi) : std::sin(t.psi));
    double turns = H[0] * v(1) + H[1] * v(2) + H[2] * v(3) + (fundamental ? 0.0 : r.sigma * v(8));
    // Dropping whole turns leaves sine and cosine unchanged but keeps the argument small: 7.3
    // turns become 0.3.
    turns -= std::nearbyint(turns);
    t.t = two_pi * turns;
    t.Ai = amplitude * std::cos(t.t);
    t.Bi = amplitude * std::sin(t.t);
    A += t.Ai;
    B += t.Bi;
    atoms.push_back(t);
  }
  intensity = static_cast<float>(w * (A * A + B * B));
  if (!mi::Derivatives_Wanted(phase)) return;

  const double S = A * A + B * B;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    const Atom_Term& t = atoms[static_cast<std::size_t>(j - 1)];
    auto refined = [&](int slot) { return Atom_Parameters.Atom_Number(a, slot) != 0; };
    auto add = [&](int slot, double value) { mi::Add_Atom_Derivative(a, slot, value); };
    // From dA = -2 pi H Bi and dB = 2 pi H Ai, put into 2 w (A dA + B dB).
    for (int p = 0; p < 3; ++p)
      if (refined(p + 1)) add(p + 1, 2.0 * two_pi * w * H[static_cast<std::size_t>(p)] * (B * t.Ai - A * t.Bi));
    if (refined(4)) add(4, -2.0 * w * r.s2 * (A * t.Ai + B * t.Bi));
    const double angular = fundamental ? std::cos(t.psi) : std::sin(t.psi);
    const double occ = Atom_Parameters.Atom_Value(a, 5);
    if (refined(5)) {
      // The contributions for unit occupancy.
      const double unit = occ != 0.0 ? t.p / occ : 0.2696 * mi::Magnetic_Form_Factor(r, pattern, a) *
                                                       std::exp(-Atom_Parameters.Atom_Value(a, 4) * r.s2);
      const double a1 = unit * t.mu * angular;
      add(5, 2.0 * w * (A * a1 * std::cos(t.t) + B * a1 * std::sin(t.t)));
    }
    if (refined(6)) {
      // Built without the moment rather than by dividing by it, so a zero moment still gets its
      // derivative.
      const double a1 = t.p * angular;
      add(6, 2.0 * w * (A * a1 * std::cos(t.t) + B * a1 * std::sin(t.t)));
    }
    if (refined(7))
      add(7, 2.0 * w * t.p * t.mu * (A * std::cos(t.t) + B * std::sin(t.t)) * per_degree *
                 (fundamental ? -std::sin(t.psi) : std::cos(t.psi)));
    // Slot 8 is in turns, hence the factor 2 pi; a fundamental does not depend on it.
    if (refined(8) && !fundamental) add(8, two_pi * r.sigma * 2.0 * w * (B * t.Ai - A * t.Bi));
    // Only the first atom carries the axis angles, which act on the whole sum through w.
    if (j == 1) {
      // This is dw/dq, with the sign following the absolute value in w: q = 0.5 gives -1 for a
      // fundamental and 0.25 for a satellite.
      const double dw = fundamental ? (1.0 - q * q >= 0.0 ? -2.0 * q : 2.0 * q) : q / 2.0;
      if (refined(9) && root > 0.0) add(9, S * dw * mi::Dot(cone.dn_phi, hv) / root);
      if (refined(10) && root > 0.0) add(10, S * dw * mi::Dot(cone.dn_theta, hv) / root);
    }
  }
}

}  // namespace tlvr::engine
