// The derivatives the magnetic structure factors add to DERIV against
// central differences of their intensities (Richardson-extrapolated, so that
// neither the truncation nor the single-precision result limits them), for
// every refined atom parameter of the four descriptions: direct and
// spherical moments, the opposite chirality, centric phases, domains with a
// shift in both modes, type -15, and zero moments and occupancies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "magnetic_test_phases.h"

namespace {

using namespace magnetic_tests;

// One entry of the atom table to refine. Atom and slot count from 1, step is the larger of the two
// difference steps in the units of the value itself, and multiplier is the factor handed to
// Refine, by which DERIV is expected to be scaled.
struct Parameter {
  int atom, slot;
  double step;
  float multiplier = 1.0f;
};

using Intensity = std::function<float()>;

// The analytic pass and every shifted evaluation go through here, so each starts from cleared
// moments and they differ only in the value of the parameter.
double intensity_at(const Intensity& I) {
  Clear_Magnetic_Moments();
  return I();
}

// The central difference of the intensity by the parameter with step d.
double central_difference(const Intensity& I, const Parameter& p, double d) {
  // A reference into the global table, so the routines see the shift without loading the phase
  // again. The old value goes back before the return, and the next parameter is differenced at the
  // loaded values.
  float& v = Atom_Parameters.Atom_Value(p.atom, p.slot);
  const float v0 = v;
  // The shifted values are rounded when stored, so the quotient below divides by their true
  // distance and not by 2d. Near 0.8 floats lie 6e-8 apart, which over a span of 1e-2 could shift
  // the quotient by 6e-6 of itself.
  const float up = static_cast<float>(v0 + d), down = static_cast<float>(v0 - d);
  v = up;
  const double Iu = intensity_at(I);
  v = down;
  const double Id = intensity_at(I);
  v = v0;
  return (Iu - Id) / (static_cast<double>(up) - static_cast<double>(down));
}

// Each parameter refined as its own number: DERIV(n) = multiplier x dI/dp to
// 1e-3 relative (of the largest derivative for those that vanish).
void check_derivatives(const Intensity& I, const std::vector<Parameter>& parameters, const std::string& what) {
  Atom_Parameters_Type& A = Atom_Parameters;
  // Numbers run from 1 in list order, and no two parameters share one, so each DERIV element holds
  // a single derivative.
  for (std::size_t n = 0; n < parameters.size(); ++n)
    Refine(parameters[n].atom, parameters[n].slot, static_cast<int>(n) + 1, parameters[n].multiplier);
  // The routines add to DERIV, so it must be zero before the one evaluation that yields the
  // analytic values.
  Parameter_Vector.DERIV.fill(0.0f);
  intensity_at(I);
  std::vector<double> analytic, numeric;
  // Copied out before any differencing: the codes are still set during the shifted evaluations,
  // which go on adding to DERIV.
  for (std::size_t n = 0; n < parameters.size(); ++n) analytic.push_back(Parameter_Vector.DERIV(static_cast<int>(n) + 1));
  for (const Parameter& p : parameters) {
    // The error of a central difference goes as the square of the step, so (4 d2 - d1) / 3 cancels
    // its leading term. For p cubed at p = 1 with step 0.2, d1 = 3.04 and d2 = 3.01 give exactly
    // 3.
    const double d1 = central_difference(I, p, p.step), d2 = central_difference(I, p, p.step / 2.0);
    numeric.push_back(p.multiplier * (4.0 * d2 - d1) / 3.0);
  }
  double largest = 0.0;
  for (double d : numeric) largest = std::max(largest, std::fabs(d));
  // If every derivative vanished, the tolerances below would be zero and the comparison would say
  // nothing, so a list needs at least one parameter that changes the intensity.
  ASSERT_GT(largest, 0.0) << what;
  for (std::size_t n = 0; n < parameters.size(); ++n) {
    // The floor is 1e-5 of the largest derivative. With a largest of 200, a derivative of 50 is
    // held to 0.05, while one of 0.5 is held to 0.002 instead of 0.0005.
    const double tolerance = 1e-3 * std::max(std::fabs(numeric[n]), 1e-2 * largest);
    EXPECT_NEAR(analytic[n], numeric[n], tolerance)
        << what << ": atom " << parameters[n].atom << " slot " << parameters[n].slot;
  }
  // The next call on the same phase numbers its own list from 1 again. Codes left here would add
  // the derivatives of these parameters to the new ones.
  for (const Parameter& p : parameters) {
    A.Atom_Number(p.atom, p.slot) = 0;
    A.Atom_Code(p.atom, p.slot) = 0.0f;
  }
}

// Slots 1..12 of an atom; steps for positions, B, occupancy, moments and
// angles, phases.
std::vector<Parameter> first_twelve(int atom, bool spherical) {
  std::vector<Parameter> p;
  for (int s = 1; s <= 3; ++s) p.push_back({atom, s, 1e-2});
  p.push_back({atom, 4, 5e-2});
  // A factor other than 1, and negative, shows that both its size and its sign reach DERIV: dI/dp
  // = 8 must appear as -4.
  p.push_back({atom, 5, 5e-2, -0.5f});
  for (int s = 6; s <= 11; ++s) {
    // In spherical form slots 6 and 9 are moduli and the other four are angles. Angles have values
    // of tens, and a step of 5e-2 would change the intensity too little against single-precision
    // rounding, so they take 1.0.
    const bool angle = spherical && s != 6 && s != 9;
    p.push_back({atom, s, angle ? 1.0 : 5e-2});
  }
  p.push_back({atom, 12, 1e-2});
  return p;
}

// A two-atom phase of a monoclinic cell with both families of an
// incommensurate vector, anisotropic betas and magnetic phases.
Test_Phase monoclinic(int jbt) {
  Test_Phase t;
  t.jbt = jbt;
  t.cell = {5.0f, 6.0f, 7.0f, 90.0f, 105.0f, 90.0f};
  // The operator -1 has to stay last: the centric test and the basis-function phases remove it
  // with pop_back.
  t.ops = {{1, {}, {1}, {0.0f}}, {3, {0.0f, 0.5f, 0.0f}, {3}, {0.25f}}, {-1, {}, {-1}, {0.1f}}};
  t.k = {{0.3f, 0.0f, 0.1f}, {-0.3f, 0.0f, -0.1f}};
  t.equivalent = {0, 0};
  t.generated = true;
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.biso = 0.4f;
  a.occ = 0.8f;
  a.R = {1.0f, 0.5f, 2.0f};
  a.I = {0.0f, 1.5f, -0.5f};
  // A negative jbt makes each triple a modulus and two angles, so these numbers replace the
  // Cartesian components set above.
  if (jbt < 0) {
    a.R = {2.0f, 30.0f, 60.0f};
    a.I = {1.0f, 100.0f, 45.0f};
  }
  a.magph = 0.1f;
  a.beta = {0.002f, 0.003f, 0.001f, 0.0005f, 0.0f, 0.0002f};
  a.vek = -1;
  // Copied after everything shared is set: b keeps the B factor, occupancy, imaginary moment,
  // betas and vek of a, and only position, real moment and phase differ.
  Test_Atom b = a;
  b.x = {0.6f, 0.1f, 0.8f};
  b.R = jbt < 0 ? std::array<float, 3>{1.5f, -20.0f, 110.0f} : std::array<float, 3>{-0.5f, 1.0f, 0.0f};
  b.magph = -0.3f;
  t.atoms = {a, b};
  return t;
}

float symmetry_intensity(const std::array<float, 3>& h, int k, const Magnetic_Sf_Options& o = {}) {
  return Routine_Intensity(Description::symmetry, h, k, o);
}

// Integer indices plus the vectors of monoclinic(): (1, 1, 1) + (0.3, 0, 0.1) and (0, 2, 1) +
// (-0.3, 0, -0.1). They go with vector numbers 1 and 2.
const std::array<float, 3> satellite_plus = {1.3f, 1.0f, 1.1f}, satellite_minus = {-0.3f, 2.0f, 0.9f};

TEST(MagneticDerivatives, SymmetryOperatorsDirectMoments) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Load_Phase(monoclinic(1));
  check_derivatives([] { return symmetry_intensity(satellite_plus, 1); }, first_twelve(1, false), "k");
  check_derivatives([] { return symmetry_intensity(satellite_minus, 2); }, first_twelve(2, false), "-k");
  Magnetic_Sf_Options conjugate;
  conjugate.conjugate = true;
  check_derivatives([&] { return symmetry_intensity(satellite_plus, 1, conjugate); }, first_twelve(1, false),
                    "conjugate");
}

TEST(MagneticDerivatives, SymmetryOperatorsSphericalMomentsAndType15) {
  for (int jbt : {-1, -15}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Load_Phase(monoclinic(jbt));
    const std::string what = "Jbt " + std::to_string(jbt);
    check_derivatives([] { return symmetry_intensity(satellite_plus, 1); }, first_twelve(1, true), what);
    check_derivatives([] { return symmetry_intensity(satellite_minus, 2); }, first_twelve(2, true), what + " -k");
  }
}

TEST(MagneticDerivatives, ZeroMomentsAndOccupanciesHaveFiniteDerivatives) {
  for (int jbt : {1, -1}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Test_Phase t = monoclinic(jbt);
    // A derivative got by dividing the atom's contribution by its occupancy or modulus would be
    // 0/0 here. The true one is generally not zero, since the other scattering contributions
    // interfere with the shifted one.
    t.atoms[0].occ = 0.0f;
    t.atoms[1].R[0] = 0.0f;  // Rx, or the modulus Rm
    Load_Phase(t);
    std::vector<Parameter> p = {{1, 5, 5e-2}, {2, 6, 5e-2}, {2, 4, 5e-2}};
    Parameter_Vector.DERIV.fill(0.0f);
    check_derivatives([] { return symmetry_intensity(satellite_plus, 1); }, p, "zero items, Jbt " + std::to_string(jbt));
  }
}

TEST(MagneticDerivatives, CentricPhaseOfType10) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t = monoclinic(10);
  t.cen = 2;
  // The centre now enters through cen = 2, so the explicit inversion operator goes. Vectors, their
  // flags and the vek of the atoms are cleared together, which leaves integer reflections with
  // vector number 0.
  t.ops.pop_back();
  t.k.clear();
  t.equivalent.clear();
  t.generated = false;
  for (Test_Atom& a : t.atoms) a.vek = 0;
  Load_Phase(t);
  check_derivatives([] { return symmetry_intensity({1.0f, 1.0f, 1.0f}, 0); }, first_twelve(1, false), "ic 2");
  check_derivatives([] { return symmetry_intensity({2.0f, 0.0f, -1.0f}, 0); }, first_twelve(2, false), "ic 2");
}

TEST(MagneticDerivatives, DomainMatrixWithShiftInBothModes) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Load_Phase(monoclinic(1));
  // Both modes run on one loaded phase, which works because check_derivatives puts back the values
  // and clears the codes.
  for (const char mode : {'N', 'T'}) {
    Magnetic_Sf_Options o;
    o.matrix = math_3d::Mat3<int>{{{-1, 0, 0}, {0, 1, 0}, {1, 0, -1}}};
    o.shift = math_3d::Vec3<float>{0.1f, 0.25f, 0.05f};
    o.mode = mode;
    check_derivatives([&] { return symmetry_intensity(satellite_plus, 1, o); }, first_twelve(1, false),
                      std::string("domain, mode ") + mode);
  }
}

TEST(MagneticDerivatives, BasisFunctions) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t = monoclinic(1);
  t.isy = -2;
  // basr and basi hold one set of functions per operator, two sets here, so the third operator has
  // to go.
  t.ops.pop_back();
  t.nbas = 3;
  t.kind = {0, 1, 0};
  t.basr = {{{1, 0, 0}, {0, 1, 0}, {0.5f, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0.3f, -1}}};
  t.basi = {{{0, 0.2f, 0}, {0, 0, 0}, {0.1f, 0, 0}}, {{0, 0, 0}, {0.4f, 0, 0}, {0, 0, 0.2f}}};
  t.coefficients = {1.5f, 0.8f, -0.6f};
  Load_Phase(t);
  std::vector<Parameter> p;
  for (int s : {1, 2, 3}) p.push_back({1, s, 1e-2});
  p.push_back({1, 4, 5e-2});
  p.push_back({1, 5, 5e-2, -0.5f});
  // One slot for each of the three basis functions; slots 9 to 11 are not refined in this
  // description.
  for (int s : {6, 7, 8}) p.push_back({1, s, 5e-2});
  p.push_back({1, 12, 1e-2});
  check_derivatives([] { return Routine_Intensity(Description::basis, satellite_plus, 1); }, p, "basis k");
  check_derivatives([] { return Routine_Intensity(Description::basis, satellite_minus, 2); }, p, "basis -k");
  Magnetic_Sf_Options o;
  o.conjugate = true;
  o.matrix = math_3d::Mat3<int>{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  o.shift = math_3d::Vec3<float>{0.2f, 0.0f, 0.1f};
  check_derivatives([&] { return Routine_Intensity(Description::basis, satellite_plus, 1, o); }, p,
                    "basis, conjugate and domain");
  // Written straight into the table after loading and not restored, so this check comes last. The
  // second atom still scatters, and its interference makes the derivative nonzero; alone, an
  // intensity quadratic in the occupancy would have slope 0 at zero.
  Atom_Parameters.Atom_Value(1, 5) = 0.0f;
  check_derivatives([] { return Routine_Intensity(Description::basis, satellite_plus, 1); }, {{1, 5, 5e-2}},
                    "basis, zero occupancy");
}

Test_Phase helix_phase(int cen) {
  Test_Phase t;
  t.jbt = cen == 2 ? 10 : 1;
  t.hel = 2;
  t.cen = cen;
  t.cell = {6.0f, 7.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  t.ops = {{1, {}, {1}, {0.0f}}, {15, {0.5f, 0.0f, 0.0f}, {15}, {0.1f}}};
  t.k = {{0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, -0.2f}};
  t.equivalent = {0, 0};
  t.generated = true;
  Test_Atom a;
  a.x = {0.1f, 0.05f, 0.2f};
  a.biso = 0.3f;
  a.R = {2.0f, 1.2f, 30.0f};
  a.I = {20.0f, 60.0f, 0.0f};
  a.magph = 0.15f;
  a.vek = -1;
  t.atoms = {a};
  return t;
}

std::vector<Parameter> helix_parameters(int atom) {
  std::vector<Parameter> p;
  for (int s : {1, 2, 3}) p.push_back({atom, s, 1e-2});
  p.push_back({atom, 4, 5e-2});
  p.push_back({atom, 5, 5e-2});
  p.push_back({atom, 6, 5e-2, -0.5f});
  p.push_back({atom, 7, 5e-2});
  for (int s : {8, 9, 10}) p.push_back({atom, s, 1.0});
  p.push_back({atom, 12, 1e-2});
  return p;
}

TEST(MagneticDerivatives, Helices) {
  for (int cen : {1, 2}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Load_Phase(helix_phase(cen));
    const std::string what = "helix, cen " + std::to_string(cen);
    // The indices need not be a satellite of (0, 0, 0.2): the check compares the routine with
    // itself at one fixed h.
    check_derivatives([] { return Routine_Intensity(Description::helix, satellite_plus, 1); }, helix_parameters(1), what);
    if (cen == 1) {
      check_derivatives([] { return Routine_Intensity(Description::helix, satellite_minus, 2); }, helix_parameters(1),
                        what + " -k");
      Magnetic_Sf_Options o;
      o.conjugate = true;
      o.matrix = math_3d::Mat3<int>{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
      o.shift = math_3d::Vec3<float>{0.0f, 0.5f, 0.1f};
      check_derivatives([&] { return Routine_Intensity(Description::helix, satellite_plus, 1, o); },
                        helix_parameters(1), what + ", conjugate and domain");
      // The phase has a single atom, but its second amplitude of 1.2 still scatters, and the cross
      // term of the two amplitudes gives the derivative at Mr = 0.
      Atom_Parameters.Atom_Value(1, 6) = 0.0f;
      check_derivatives([] { return Routine_Intensity(Description::helix, satellite_plus, 1); }, {{1, 6, 5e-2}},
                        "helix, zero Mr");
    }
  }
}

// The monoclinic phase described by two basis functions, the second
// imaginary, and the parameters of its first atom they refine.
Test_Phase two_basis_functions() {
  Test_Phase t = monoclinic(1);
  t.isy = -2;
  t.ops.pop_back();
  t.nbas = 2;
  t.kind = {0, 1};
  t.basr = {{{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}};
  t.basi = {{{0, 0.2f, 0}, {0, 0, 0}}, {{0, 0, 0}, {0.4f, 0, 0}}};
  t.coefficients = {1.5f, 0.8f};
  return t;
}
// Slots 6 and 7 are the coefficients of the two functions. All multipliers stay 1, as
// BasisFunctions already tries another.
std::vector<Parameter> two_basis_parameters() {
  std::vector<Parameter> p;
  for (int s : {1, 2, 3}) p.push_back({1, s, 1e-2});
  p.push_back({1, 4, 5e-2});
  p.push_back({1, 5, 5e-2});
  for (int s : {6, 7}) p.push_back({1, s, 5e-2});
  p.push_back({1, 12, 1e-2});
  return p;
}

// A phase whose vector is k = 0, or another vector of its reciprocal
// lattice, whose atoms belong to that vector: in the reflections without
// vector of their own (integer h) those atoms scatter, and every derivative
// agrees with the central differences, in each description.
TEST(MagneticDerivatives, ReflectionsOfAZeroOrLatticeVector) {
  const std::array<float, 3> h = {1.0f, 1.0f, 2.0f};
  for (const std::array<float, 3>& k : {std::array<float, 3>{0.0f, 0.0f, 0.0f}, std::array<float, 3>{1.0f, 0.0f, -1.0f}}) {
    const std::string vector = k[0] == 0.0f ? "k = 0" : "k = (1 0 -1)";
    const auto on_vector = [&](Test_Phase t) {
      // The phase is taken by value, so the caller's copy is untouched. One vector replaces the
      // generated pair, so the flags shrink to one and vek names vector 1 directly. The flag is 1
      // because k and -k differ by 2k, a lattice vector, (2, 0, -2) for the second case.
      t.k = {k};
      t.equivalent = {1};
      t.generated = false;
      for (Test_Atom& a : t.atoms) a.vek = 1;
      Load_Phase(t);
      // The centring decides which integer vectors belong to the reciprocal lattice; in a
      // primitive lattice all do, (1 0 -1) included.
      at1(Phase_Space_Group, 1).Latt_Letter = 'P';
    };
    for (int jbt : {1, -1}) {
      Engine_Test_State state;
      Allocate_Test_Arrays();
      on_vector(monoclinic(jbt));
      const std::string what = vector + ", Jbt " + std::to_string(jbt);
      check_derivatives([&] { return symmetry_intensity(h, 0); }, first_twelve(1, jbt < 0), what);
      check_derivatives([&] { return symmetry_intensity(h, 0); }, first_twelve(2, jbt < 0), what + ", atom 2");
    }
    {
      // Each description has its own block, so one state is destroyed before the next is built.
      Engine_Test_State state;
      Allocate_Test_Arrays();
      on_vector(two_basis_functions());
      check_derivatives([&] { return Routine_Intensity(Description::basis, h, 0); }, two_basis_parameters(),
                        vector + ", basis");
    }
    {
      Engine_Test_State state;
      Allocate_Test_Arrays();
      on_vector(helix_phase(1));
      check_derivatives([&] { return Routine_Intensity(Description::helix, h, 0); }, helix_parameters(1),
                        vector + ", helix");
    }
  }
}

// Satellites of a vector equivalent to its opposite, k = (1/2 0 0), whose
// atoms carry moment phases and operator phases off the multiples of 1/2:
// the real modulation sums both signs of the phases, and every derivative
// agrees with the central differences, by operators and by basis functions.
TEST(MagneticDerivatives, SatellitesOfAVectorEquivalentToItsOpposite) {
  // (1, 1, 2) + k, and equally (2, 1, 2) - k, since 2k = (1, 0, 0) is an integer vector.
  const std::array<float, 3> satellite = {1.5f, 1.0f, 2.0f};
  const auto on_half = [](Test_Phase t) {
    t.k = {{0.5f, 0.0f, 0.0f}};
    t.equivalent = {1};
    t.generated = false;
    for (Test_Atom& a : t.atoms) a.vek = 1;
    Load_Phase(t);
  };
  for (int jbt : {1, -1}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    on_half(monoclinic(jbt));
    const std::string what = "k = (1/2 0 0), Jbt " + std::to_string(jbt);
    check_derivatives([&] { return symmetry_intensity(satellite, 1); }, first_twelve(1, jbt < 0), what);
    check_derivatives([&] { return symmetry_intensity(satellite, 1); }, first_twelve(2, jbt < 0), what + ", atom 2");
  }
  Engine_Test_State state;
  Allocate_Test_Arrays();
  on_half(two_basis_functions());
  check_derivatives([&] { return Routine_Intensity(Description::basis, satellite, 1); }, two_basis_parameters(),
                    "k = (1/2 0 0), basis");
}

TEST(MagneticDerivatives, Cone) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t;
  t.jbt = 5;
  t.cell = {5.0f, 5.5f, 6.0f, 90.0f, 100.0f, 90.0f};
  t.k = {{0.0f, 0.0f, 0.25f}};
  t.equivalent = {0};
  t.ops.clear();
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.biso = 0.2f;
  a.occ = 0.9f;
  a.R = {3.0f, 40.0f, 0.1f};
  a.I = {30.0f, 50.0f, 0.0f};
  Test_Atom b = a;
  b.x = {0.6f, 0.4f, 0.8f};
  b.R = {2.0f, 25.0f, 0.3f};
  t.atoms = {a, b};
  Load_Phase(t);
  std::vector<Parameter> p;
  for (int atom : {1, 2})
    for (int s = 1; s <= 8; ++s) p.push_back({atom, s, s <= 3 ? 1e-2 : s == 7 ? 1.0 : 5e-2});
  // The axis angles are refined on the first atom only, as one cone axis serves both atoms.
  p.push_back({1, 9, 1.0, -0.5f});
  p.push_back({1, 10, 1.0});
  for (const int k : {0, 1}) {
    const std::array<int, 3> H = {1, 1, 2};
    const std::array<float, 3> h = {1.0f, 1.0f, k == 1 ? 2.25f : 2.0f};
    // The conical routine returns its intensity through a reference and needs both H and h, so it
    // is wrapped here. The cell is written out again for S2_Of and must match t.cell; the captures
    // are copies of this pass's H, h and k.
    const Intensity I = [=] {
      const Cartesian_Cell cart = Cartesian_Of({5.0f, 5.5f, 6.0f, 90.0f, 100.0f, 90.0f});
      float value = 0.0f;
      Magnetic_Sf_Conical(1, 1, 1, 0, 2, 0, 1, H, h, static_cast<float>(S2_Of(cart, {h[0], h[1], h[2]})), value, k);
      return value;
    };
    std::vector<Parameter> q = p;
    // Without a vector only the moment component along the axis scatters, the rotating part
    // averaging out, so the phase in slot 8 has no effect and is dropped.
    if (k == 0) q.erase(std::remove_if(q.begin(), q.end(), [](const Parameter& x) { return x.slot == 8; }), q.end());
    check_derivatives(I, q, "cone, k " + std::to_string(k));
    // One atom without occupancy, then one without moment: each keeps a
    // finite derivative while the other atom scatters.
    Atom_Parameters.Atom_Value(2, 5) = 0.0f;
    // At zero occupancy the derivative by the moment vanishes, and the one by the occupancy sets
    // the scale of the tolerance.
    check_derivatives(I, {{2, 5, 5e-2}, {2, 6, 5e-2}}, "cone, zero occupancy");
    Atom_Parameters.Atom_Value(2, 5) = 0.9f;
    Atom_Parameters.Atom_Value(1, 6) = 0.0f;
    check_derivatives(I, {{1, 6, 5e-2}, {1, 7, 1.0}}, "cone, zero moment");
    // Both atoms are back at their loaded values for the pass with k = 1.
    Atom_Parameters.Atom_Value(1, 6) = 3.0f;
  }
}

}  // namespace
