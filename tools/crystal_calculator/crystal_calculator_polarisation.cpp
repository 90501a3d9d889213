// The ionic dipole moment and polarisation of one symmetrised unit cell of
// the current structure, every atom a point charge: boundary atoms are
// repeated on the opposite faces, edges and corners with their charge
// shared among the copies, and the moment is the total positive charge
// times the vector between the centres of the negative and the positive
// points, each point weighted by its effective charge.
#include <array>
#include <cmath>  // fabs, sqrt

#include "crystal_calculator_internal.h"
#include "tlvr_geometry.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;

namespace {

// An atom whose charge is not above this stops the calculation.
constexpr float charge_floor = 0.001f;
// A coordinate below this in absolute value lies on the cell boundary.
constexpr float zero_coordinate = 1.0e-5f;
// A point whose effective charge is above this is positive.
constexpr float positive_point = 1.0e-5f;
// Coulomb metre per electron angstrom.
constexpr float moment_conversion = 1.6021766e-29f;
// Coulomb per square metre, and microcoulomb per square centimetre, per
// electron per square angstrom.
constexpr float polarisation_si = 16.021765f;
constexpr float polarisation_micro = 1602.1765f;
// The angles with the axes are shown only for a moment longer than this.
constexpr float angle_condition = 1.0e-5f;

// The shifts of a point with three zero coordinates, in the order the
// copies are made.
constexpr std::array<cs::Vec3<float>, 7> corner_shifts = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}};

// The points of one sign: each weighted by its share of the charge, so that
// a boundary copy counts with the fraction of it inside the cell (1/2 on a
// face, 1/4 on an edge, 1/8 at a corner) and the centre keeps the
// symmetry of the cell's contents.
struct Charge_Sum {
  cs::Vec3<double> weighted{};
  double weight = 0.0;
  int count = 0;
  void add(const cs::Vec3<float>& x, float q) {
    const double w = std::fabs(static_cast<double>(q));
    for (std::size_t i = 0; i < 3; ++i) weighted[i] += w * static_cast<double>(x[i]);
    weight += w;
    ++count;
  }
  cs::Vec3<float> centre() const {
    return {static_cast<float>(weighted[0] / weight), static_cast<float>(weighted[1] / weight),
            static_cast<float>(weighted[2] / weight)};
  }
};

float length(const cs::Vec3<float>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

cs::Vec3<float> difference(const cs::Vec3<float>& a, const cs::Vec3<float>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The lines of one atom, and its points added to the sums.
void write_atom_points(const tlvr::atom_lists::Structure_Atom_Type& atom, Charge_Sum& positive,
                       Charge_Sum& negative) {
  int n = 0;
  std::vector<cs::Vec3<float>> orbit;
  cs::get_orbit(atom.x, Structure_Group, n, orbit);
  orbit.resize(static_cast<std::size_t>(std::max(n, 0)));
  const std::vector<Charge_Point> points = modified_orbit(orbit, atom.charge);
  const std::string label = std::string(trimmed(atom.label)) + ",  Charge: ";
  write_line(fio::fmt("(A,A15,F8.2,A,I3)", " => Atom: ", label, atom.charge, "     Modified Multiplicity:",
                      static_cast<int>(points.size())));
  cs::Vec3<float> mean{};
  for (const Charge_Point& p : points) {
    write_line(fio::fmt("(A,3F9.5,A,F9.5)", " => (x,y,z): ", p.x, "  Qeff=", p.q_eff));
    (p.q_eff > positive_point ? positive : negative).add(p.x, p.q_eff);
    for (std::size_t i = 0; i < 3; ++i) mean[i] += (p.x[i] - 0.5f) / static_cast<float>(points.size());
  }
  write_line(fio::fmt("(A,3F10.5,A)", "    Average of vector positions w.r.to (1/2,1/2,1/2): (", mean, " )"));
}

void write_results(const Charge_Sum& positive, const Charge_Sum& negative) {
  const cs::Vec3<float> c_plus = positive.centre();
  const cs::Vec3<float> c_minus = negative.centre();
  const cs::Vec3<float> between = difference(c_plus, c_minus);
  const cs::Vec3<float> d = {Positive_Charge * between[0], Positive_Charge * between[1], Positive_Charge * between[2]};
  const cs::Vec3<float> p = cm::cart_vector("D", d, Structure_Cell);
  const float p_length = length(p);
  const float distance = length(cm::cart_vector("D", between, Structure_Cell));
  const float volume = Structure_Cell.Dir_Vol;
  write_line(" ");
  write_line(fio::fmt("(A,3F12.4,A)", " => Geometric centre of Q+ (fract. coordinates): (", c_plus, " )"));
  write_line(fio::fmt("(A,3F12.4,A)", " => Geometric centre of Q- (fract. coordinates): (", c_minus, " )"));
  write_line(fio::fmt("(A,F12.4)", " => Distance between  Q+  and  Q- (Angstrom): ", distance));
  write_line(fio::fmt("(A,F12.4)", " => Ionic Dipolar Moment (electron.Angstrom): ", p_length));
  write_line(fio::fmt("(A,E12.4)", " => Ionic Dipolar Moment (Coulomb.Metre): ", moment_conversion * p_length));
  write_line(fio::fmt("(A,3F12.4,A)", " => Cartesian Dipolar Moment vector   :(", p, " )"));
  write_line(fio::fmt("(A,F12.4)", " => Ionic Polarisation (Coulomb/m^2)  : ", polarisation_si * p_length / volume));
  write_line(
      fio::fmt("(A,F12.4)", " => Ionic Polarisation (uCoulomb/cm^2): ", polarisation_micro * p_length / volume));
  if (p_length <= angle_condition) return;
  constexpr std::array<std::string_view, 3> axis_texts = {" => Angle of Polarisation vector with a-axis: ",
                                                          " => Angle of Polarisation vector with b-axis: ",
                                                          " => Angle of Polarisation vector with c-axis: "};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    cs::Vec3<float> unit{};
    unit[axis] = 1.0f;
    const cs::Vec3<float> e = cm::cart_vector("D", unit, Structure_Cell);
    const float angle = tlvr::geometry::Vector_Angle(std::span<const float>(e), std::span<const float>(p));
    write_line(fio::fmt("(A,F10.3,A)", axis_texts[axis], angle, " degrees"));
  }
}

}  // namespace

std::vector<Charge_Point> modified_orbit(std::span<const cs::Vec3<float>> orbit, float q) {
  std::vector<Charge_Point> points;
  std::vector<Charge_Point> added;
  for (const cs::Vec3<float>& x : orbit) {
    std::vector<std::size_t> zeros;
    for (std::size_t i = 0; i < 3; ++i)
      if (std::fabs(x[i]) < zero_coordinate) zeros.push_back(i);
    const float q_eff = q / static_cast<float>(1 << zeros.size());
    points.push_back({x, q_eff});
    auto add_shifted = [&](const cs::Vec3<float>& shift) {
      added.push_back({{x[0] + shift[0], x[1] + shift[1], x[2] + shift[2]}, q_eff});
    };
    if (zeros.size() == 1) {
      cs::Vec3<float> s{};
      s[zeros[0]] = 1.0f;
      add_shifted(s);
    } else if (zeros.size() == 2) {
      cs::Vec3<float> first{};
      cs::Vec3<float> second{};
      first[zeros[0]] = 1.0f;
      second[zeros[1]] = 1.0f;
      add_shifted(first);
      add_shifted(second);
      add_shifted({first[0] + second[0], first[1] + second[1], first[2] + second[2]});
    } else if (zeros.size() == 3) {
      for (const cs::Vec3<float>& s : corner_shifts) add_shifted(s);
    }
  }
  points.insert(points.end(), added.begin(), added.end());
  return points;
}

void Ionic_Polarisation() {
  const std::string rule = rule_line(1, 71);
  const std::array<std::string_view, 4> head = {
      "                     Atomistic Calculations ", rule,
      " Calculating the ionic polarisation of a single symmetrized unit cell...", " "};
  clear_screen();
  write_line(" ");
  write_line(title_line(15));
  write_line(" ");
  for (std::string_view line : head) write_line(line);
  if (!Structure_Loaded) {
    write_line(no_structure_text);
    pause();
    return;
  }
  const int n_atoms = std::min(Structure_Atoms.natoms, static_cast<int>(Structure_Atoms.atom.size()));
  for (int k = 0; k < n_atoms; ++k) {
    if (std::fabs(Structure_Atoms.atom[static_cast<std::size_t>(k)].charge) <= charge_floor) {
      write_line(" => Calculation of P impossible. No charges have been provided! ");
      pause();
      return;
    }
  }
  Charge_Sum positive;
  Charge_Sum negative;
  for (int k = 0; k < n_atoms; ++k) write_atom_points(Structure_Atoms.atom[static_cast<std::size_t>(k)], positive, negative);
  if (positive.count == 0 || negative.count == 0) {
    write_line(positive.count == 0 ? " => No positive charge is present in the cell: its centre is undefined"
                                   : " => No negative charge is present in the cell: its centre is undefined");
    pause();
    return;
  }
  write_results(positive, negative);
  pause();
}

}  // namespace crystal_calculator
