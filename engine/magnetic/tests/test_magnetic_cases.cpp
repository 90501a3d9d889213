// The cases of the magnetic structure factors one by one: the half factor
// and sign of each kind of vector, the atoms a vector takes, the centric
// amplitude, the folding of refined phases, spherical moments, signed codes,
// domain matrices in both modes with and without shift, the cone's warnings
// and limits, the helix's axes and chirality; and the mends: each pattern
// with its own cell, reflections without vector in phases with vectors, and
// basis functions beyond the ninth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic_test_phases.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace magnetic_tests;
namespace fio = tlvr::fortran_io;

// A one-atom phase at the origin of an orthorhombic cell, identity only.
Test_Phase origin_phase() {
  Test_Phase t;
  t.cell = {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f};
  Test_Atom a;
  a.R = {1.0f, 0.0f, 0.0f};
  a.I = {0.0f, 1.0f, 0.0f};
  t.atoms = {a};
  return t;
}

std::array<std::complex<float>, 3> mhv() {
  return {Reflection_Arrays.Mhv(1, 1), Reflection_Arrays.Mhv(2, 1), Reflection_Arrays.Mhv(3, 1)};
}

// The amplitude p of the atom at the origin for h.
double amplitude(const std::array<float, 3>& h, const std::array<float, 6>& cell, double q = 0.2696) {
  return q * Mn2_Form_Factor(S2_Of(Cartesian_Of(cell), {h[0], h[1], h[2]}));
}

void expect_vector(const std::array<std::complex<float>, 3>& v, const std::array<std::complex<double>, 3>& expected,
                   const std::string& what) {
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(v[static_cast<std::size_t>(c)].real(), expected[static_cast<std::size_t>(c)].real(), 1e-6) << what << " " << c;
    EXPECT_NEAR(v[static_cast<std::size_t>(c)].imag(), expected[static_cast<std::size_t>(c)].imag(), 1e-6) << what << " " << c;
  }
}

TEST(MagneticCases, HalfFactorAndSignOfEachKindOfVector) {
  struct Case {
    const char* what;
    std::vector<std::array<float, 3>> k;
    std::vector<int> equivalent;
    bool generated;
    int hel, k_used;
    double eta;
    double sigma;  // the moment enters as R - i sigma I
    // A vector equivalent to its opposite (k = 0 among them) modulates the
    // real moment Re(R - i sigma I) = R: the imaginary moment does not enter.
    bool real_moments;
  };
  const std::vector<Case> cases = {
      {"no vector", {}, {}, false, 0, 0, 1.0, -1.0, true},
      {"vector k", {{0, 0, 0.3f}, {0, 0, -0.3f}}, {0, 0}, true, 0, 1, 0.5, -1.0, false},
      {"generated -k", {{0, 0, 0.3f}, {0, 0, -0.3f}}, {0, 0}, true, 0, 2, 0.5, 1.0, false},
      // Given by the file, -k after k is its partner, wherever the two stand
      // in the list; the other vector of its own sign.
      {"-k given after k", {{0, 0, 0.3f}, {0, 0, -0.3f}}, {0, 0}, false, 0, 2, 0.5, 1.0, false},
      {"-k1 second of k1, -k1, k2, -k2", {{0, 0, 0.3f}, {0, 0, -0.3f}, {0, 0, 0.2f}, {0, 0, -0.2f}}, {0, 0, 0, 0},
       false, 0, 2, 0.5, 1.0, false},
      {"k2 third of k1, -k1, k2, -k2", {{0, 0, 0.3f}, {0, 0, -0.3f}, {0, 0, 0.2f}, {0, 0, -0.2f}}, {0, 0, 0, 0},
       false, 0, 3, 0.5, -1.0, false},
      {"-k2 last of k1, -k1, k2, -k2", {{0, 0, 0.3f}, {0, 0, -0.3f}, {0, 0, 0.2f}, {0, 0, -0.2f}}, {0, 0, 0, 0},
       false, 0, 4, 0.5, 1.0, false},
      {"equivalent", {{0, 0, 0.5f}}, {1}, false, 0, 1, 1.0, -1.0, true},
      {"equivalent, Hel 1", {{0, 0, 0.5f}}, {1}, false, 1, 1, 0.5, -1.0, true},
      // A reflection without vector takes the atoms of every vector (Vek 0)
      // only where one of the vectors is a vector of the lattice.
      {"without vector in a phase with vectors", {{0, 0, 0.3f}, {0, 0, -0.3f}}, {0, 0}, true, 0, 0, 0.0, -1.0, true},
      {"without vector, a vector of the lattice", {{0, 0, 1.0f}}, {1}, false, 0, 0, 1.0, -1.0, true},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Test_Phase t = origin_phase();
    t.k = c.k;
    t.equivalent = c.equivalent;
    t.generated = c.generated;
    t.hel = c.hel;
    Load_Phase(t);
    at1(Phase_Space_Group, 1).Latt_Letter = 'P';
    std::array<float, 3> h = {1.0f, 0.0f, 0.0f};
    if (c.k_used > 0) h[2] += c.k[static_cast<std::size_t>(c.k_used - 1)][2];
    Routine_Intensity(Description::symmetry, h, c.k_used);
    const double p = amplitude(h, t.cell) * c.eta;
    const double imaginary = c.real_moments ? 0.0 : -c.sigma * p;
    expect_vector(mhv(), {std::complex<double>(p, 0.0), std::complex<double>(0.0, imaginary), 0.0}, c.what);
  }
}

// The refinement shifts k in place every cycle: whether it is equivalent to
// its opposite follows the value it has now. Refined from (0 0 1/2) to (0 0
// 0.5012) a vector given alone takes the half factor and the moments of a
// vector not equivalent to -k (of the sign of a single vector), as a phase
// loaded at that k does, and back at (0 0 1/2) the real moments again.
// Before, the flag set at the start kept the factors of (0 0 1/2) after the
// first shift.
TEST(MagneticCases, TheFactorsOfAVectorFollowItsRefinedValue) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t = origin_phase();
  t.k = {{0.0f, 0.0f, 0.5f}};
  t.equivalent = {1};
  Load_Phase(t);
  const auto vector_at = [&](float kz) {
    at1(Phase_Blocks, 1).K_Vector[0][2] = kz;  // as the cycle's shift writes it
    Clear_Magnetic_Moments();
    const std::array<float, 3> h = {1.0f, 0.0f, kz};
    const float I = Routine_Intensity(Description::symmetry, h, 1);
    return std::pair{I, mhv()};
  };
  const std::array<float, 3> moved = {1.0f, 0.0f, 0.5012f};
  const double p = amplitude(moved, t.cell);
  const auto [equivalent_intensity, equivalent_vector] = vector_at(0.5f);
  const auto [refined_intensity, refined_vector] = vector_at(0.5012f);
  // eta 1/2 and the imaginary moment of sign sigma = +1: (R - i I) / 2.
  expect_vector(refined_vector, {std::complex<double>(0.5 * p, 0.0), std::complex<double>(0.0, -0.5 * p), 0.0},
                "refined to 0.5012");
  Engine_Test_State fresh;
  Allocate_Test_Arrays();
  Test_Phase loaded = t;
  loaded.k = {{0.0f, 0.0f, 0.5012f}};
  loaded.equivalent = {0};
  Load_Phase(loaded);
  EXPECT_FLOAT_EQ(Routine_Intensity(Description::symmetry, moved, 1), refined_intensity);
  at1(Phase_Blocks, 1).K_Vector[0][2] = 0.5f;
  Clear_Magnetic_Moments();
  EXPECT_FLOAT_EQ(Routine_Intensity(Description::symmetry, {1.0f, 0.0f, 0.5f}, 1), equivalent_intensity);
  expect_vector(mhv(), {std::complex<double>(equivalent_vector[0].real(), equivalent_vector[0].imag()),
                        std::complex<double>(equivalent_vector[1].real(), equivalent_vector[1].imag()),
                        std::complex<double>(equivalent_vector[2].real(), equivalent_vector[2].imag())},
                "back at 1/2");
  EXPECT_NEAR(equivalent_vector[1].imag(), 0.0, 1e-7);  // real moments at (0 0 1/2)
}

// Vek -n takes vector n and the vector the list holds as its opposite: n +
// Nvk/2 in a list completed by the opposites, the vector -k_n of a list that
// gives it (here vector 4 in both).
TEST(MagneticCases, AtomsTakeTheirVectorsAndMagneticKinds) {
  struct Case {
    int vek, nt;
    bool generated;
    int k;
    bool contributes;
  };
  for (const Case c : {Case{2, 1, true, 1, false}, Case{2, 1, true, 2, true}, Case{-2, 1, true, 2, true},
                       Case{-2, 1, true, 4, true}, Case{-2, 1, true, 3, false}, Case{-2, 1, false, 3, false},
                       Case{-2, 1, false, 4, true}, Case{0, 1, true, 3, true}, Case{0, 2, true, 1, false},
                       Case{0, 0, true, 1, false}, Case{0, 1, true, 0, false}, Case{1, 1, true, 0, false}}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Test_Phase t = origin_phase();
    t.k = {{0, 0, 0.1f}, {0, 0, 0.2f}, {0, 0, -0.1f}, {0, 0, -0.2f}};
    t.equivalent = {0, 0, 0, 0};
    t.generated = c.generated;
    t.atoms[0].vek = c.vek;
    t.atoms[0].nt = c.nt;
    Load_Phase(t);
    const float I = Routine_Intensity(Description::symmetry, {1.0f, 1.0f, 0.0f}, c.k);
    EXPECT_EQ(I > 0.0f, c.contributes) << "Vek " << c.vek << " N_t " << c.nt << " k " << c.k << " generated "
                                       << c.generated;
  }
}

TEST(MagneticCases, CentricAmplitudeOfTypes10And15) {
  struct Case {
    int jbt, cen, centre;
    double q;
    int ic;
  };
  for (const Case c : {Case{10, 2, 1, 0.1348, 2}, Case{-10, 2, 1, 0.1348, 2}, Case{15, 2, 1, 0.1348, 2},
                       Case{-15, 2, 1, 0.1348, 2}, Case{1, 2, 1, 0.2696, 2}, Case{10, 2, -1, 0.2696, 1},
                       Case{10, 1, 1, 0.2696, 1}}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Test_Phase t = origin_phase();
    t.jbt = c.jbt;
    t.cen = c.cen;
    t.centre_reversal = c.centre;
    if (c.jbt < 0) {
      t.atoms[0].R = {1.0f, 90.0f, 90.0f};  // along b
      t.atoms[0].I = {1.0f, 0.0f, 90.0f};   // along a
    }
    Load_Phase(t);
    const std::array<float, 3> h = {1.0f, 1.0f, 1.0f};
    Routine_Intensity(Description::symmetry, h, 0);
    const double p = amplitude(h, t.cell, c.q);
    // ic 2 doubles the real part; a phase without vectors has real moments,
    // so the imaginary moment enters neither.
    const std::array<std::complex<double>, 3> expected =
        c.jbt < 0 ? std::array<std::complex<double>, 3>{0.0, c.ic * p, 0.0}
                  : std::array<std::complex<double>, 3>{c.ic * p, 0.0, 0.0};
    expect_vector(mhv(), expected, "Jbt " + std::to_string(c.jbt) + " cen " + std::to_string(c.cen));
  }
}

TEST(MagneticCases, RefinedPhasesAreFoldedOncePerPeriod) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t = origin_phase();
  Test_Atom b = t.atoms[0];
  t.atoms = {b, b, b};
  t.atoms[0].magph = 2.75f;
  t.atoms[1].magph = -1.25f;
  t.atoms[2].magph = 2.75f;
  Load_Phase(t);
  Refine(1, 12, 1);
  Refine(2, 12, 2);
  Routine_Intensity(Description::symmetry, {1.0f, 0.0f, 0.0f}, 0);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 12), 0.75f);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 12), -0.25f);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(3, 12), 2.75f);  // fixed
  // Within the period a new value is not folded; the next period folds it.
  Atom_Parameters.Atom_Value(1, 12) = 1.5f;
  Routine_Intensity(Description::symmetry, {1.0f, 0.0f, 0.0f}, 0);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 12), 1.5f);
  Clear_Magnetic_Moments();
  Routine_Intensity(Description::basis, {1.0f, 0.0f, 0.0f}, 0);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 12), 0.5f);
}

TEST(MagneticCases, SphericalMomentAndSignedCodes) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t = origin_phase();
  t.jbt = -1;
  t.atoms[0].R = {1.0f, 0.0f, 90.0f};
  t.atoms[0].I = {0.0f, 0.0f, 0.0f};
  Load_Phase(t);
  const std::array<float, 3> h = {0.0f, 1.0f, 0.0f};
  Routine_Intensity(Description::symmetry, h, 0);
  expect_vector(mhv(), {amplitude(h, t.cell), 0.0, 0.0}, "(1, 0, 90)");
  EXPECT_EQ(Magnetic_Rotation(-1), (math_3d::Mat3<int>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(Magnetic_Rotation(5), (math_3d::Mat3<int>{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(Magnetic_Rotation(-26), (math_3d::Mat3<int>{{{0, 1, 0}, {-1, 1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(Magnetic_Rotation(0), math_3d::Mat3<int>{});
  EXPECT_EQ(Magnetic_Rotation(37), math_3d::Mat3<int>{});
}

// A two-operator phase whose domain matrix is also given by hand: the
// transformed reflection, the magnetic matrices times M, and the moved
// positions.
TEST(MagneticCases, DomainMatrixModesAndShift) {
  const math_3d::Mat3<int> M = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};  // code 15, y,-x,z
  auto base = [] {
    Test_Phase t;
    t.cell = {5.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    t.ops = {{1, {}, {1}, {0.0f}}, {2, {0.5f, 0.0f, 0.5f}, {-2}, {0.2f}}};
    Test_Atom a;
    a.x = {0.1f, 0.3f, 0.2f};
    a.R = {1.0f, 2.0f, 0.5f};
    t.atoms = {a};
    return t;
  };
  const std::array<float, 3> h = {1.0f, 2.0f, 1.0f};
  auto intensity = [&](const Test_Phase& t, const std::array<float, 3>& hv, const Magnetic_Sf_Options& o) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Load_Phase(t);
    return Routine_Intensity(Description::symmetry, hv, 0, o);
  };
  // h M
  std::array<float, 3> hM{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) hM[static_cast<std::size_t>(j)] += h[static_cast<std::size_t>(i)] * M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  Magnetic_Sf_Options T;
  T.matrix = M;
  T.mode = 'T';
  EXPECT_FLOAT_EQ(intensity(base(), h, T), intensity(base(), hM, {})) << "T: only h changes";

  // Mode absent: Q(s) M, here 1 x 15 = 15 and (x,y,-z)(y,-x,z) = (y,-x,-z),
  // code -16.
  Magnetic_Sf_Options N;
  N.matrix = M;
  Test_Phase rotated = base();
  rotated.ops[0].mag = {15};
  rotated.ops[1].mag = {-16};
  {
    // The hand-made code matches Q M.
    const auto Q = Magnetic_Rotation(-2);
    math_3d::Mat3<int> QM{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int c = 0; c < 3; ++c) QM[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += Q[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] * M[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
    ASSERT_EQ(QM, Magnetic_Rotation(-16));
  }
  EXPECT_FLOAT_EQ(intensity(base(), h, N), intensity(rotated, h, {})) << "matrices times M";

  // A shift moves the positions to M r + shift in both modes.
  const math_3d::Vec3<float> shift = {0.25f, 0.0f, 0.5f};
  Test_Phase moved = base();
  const auto& x = moved.atoms[0].x;
  moved.atoms[0].x = {static_cast<float>(x[1] + shift[0]), static_cast<float>(-x[0] + shift[1]),
                      static_cast<float>(x[2] + shift[2])};
  Magnetic_Sf_Options TS = T;
  TS.shift = shift;
  EXPECT_NEAR(intensity(base(), h, TS), intensity(moved, hM, {}), 1e-6) << "T with shift";
  Magnetic_Sf_Options NS = N;
  NS.shift = shift;
  Test_Phase moved_rotated = rotated;
  moved_rotated.atoms[0].x = moved.atoms[0].x;
  EXPECT_NEAR(intensity(base(), h, NS), intensity(moved_rotated, h, {}), 1e-6) << "matrices with shift";
}

TEST(MagneticCases, ConeWarningsLimitsAndAngles) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t;
  t.jbt = 5;
  t.cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  t.k = {{0.0f, 0.0f, 0.3f}};
  t.equivalent = {0};
  t.ops.clear();
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.R = {2.0f, 30.0f, 0.0f};
  a.I = {0.0f, 0.0f, 0.0f};  // axis along z
  Test_Atom b = a;
  b.x = {0.4f, 0.7f, 0.6f};
  t.atoms = {a, b};
  Load_Phase(t);
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  auto cone = [&](const std::array<int, 3>& H, int k, int nsym, int cen) {
    std::array<float, 3> h = {static_cast<float>(H[0]), static_cast<float>(H[1]), static_cast<float>(H[2])};
    if (k == 1) h[2] += 0.3f;
    float I = 0.0f;
    Magnetic_Sf_Conical(1, 1, 1, nsym, 2, 0, cen, H, h, static_cast<float>(S2_Of(cart, {h[0], h[1], h[2]})), I, k);
    return I;
  };
  std::vector<float> plain;
  for (int k : {0, 1}) plain.push_back(cone({1, 1, 0}, k, 0, 1));
  {
    fio::Unit_Redirect listing(7);
    for (int cycle = 0; cycle < 2; ++cycle) {
      Clear_Magnetic_Moments();
      EXPECT_FLOAT_EQ(cone({1, 1, 0}, 0, 4, 2), plain[0]);
      EXPECT_FLOAT_EQ(cone({1, 1, 0}, 1, 4, 2), plain[1]);
    }
    const auto lines = text_lines(listing.output());
    EXPECT_EQ(lines, (std::vector<std::string>{" Warning! ICENT should be equal to 1", " Warning! NSYM should be equal to 0",
                                               " Warning! ICENT should be equal to 1",
                                               " Warning! NSYM should be equal to 0"}));
  }
  // Along the axis: no fundamental intensity, half of |A + iB|^2 on a
  // satellite (the satellite's scattering vector is along z too).
  Clear_Magnetic_Moments();
  EXPECT_NEAR(cone({0, 0, 2}, 0, 0, 1), 0.0f, 1e-7);
  const float s = cone({0, 0, 2}, 1, 0, 1);
  const double s2 = S2_Of(cart, {0, 0, 2.3});
  const double p = 0.2696 * Mn2_Form_Factor(s2) * 2.0 * std::sin(30.0 * deg);
  const std::complex<double> sum = std::polar(p, 2 * pi * 2 * 0.3) + std::polar(p, 2 * pi * 2 * 0.6);
  EXPECT_NEAR(s, 0.5 * std::norm(sum), 1e-6 * s);
  // psi 0: no satellites; psi 90: no fundamentals.
  for (int atom : {1, 2}) Atom_Parameters.Atom_Value(atom, 7) = 0.0f;
  EXPECT_NEAR(cone({1, 1, 0}, 1, 0, 1), 0.0f, 1e-7);
  EXPECT_GT(cone({1, 1, 0}, 0, 0, 1), 0.0f);
  for (int atom : {1, 2}) Atom_Parameters.Atom_Value(atom, 7) = 90.0f;
  EXPECT_NEAR(cone({1, 1, 0}, 0, 0, 1), 0.0f, 1e-7);
  EXPECT_GT(cone({1, 1, 0}, 1, 0, 1), 0.0f);
  EXPECT_FLOAT_EQ(at1(Cone_Axis, 1)[2], 0.2f);  // the unit axis in units of c
}

TEST(MagneticCases, HelixAxesAndChirality) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t = origin_phase();
  t.hel = 2;
  t.k = {{0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, -0.2f}};
  t.equivalent = {0, 0};
  t.generated = true;
  t.atoms[0].R = {1.0f, 1.0f, 0.0f};  // Mr, Mi, Chi
  t.atoms[0].I = {0.0f, 0.0f, 0.0f};  // Phi, Theta
  Load_Phase(t);
  const std::array<float, 3> h = {1.0f, 0.0f, 0.2f};
  const double p = amplitude(h, t.cell);
  Routine_Intensity(Description::helix, h, 1);
  expect_vector(mhv(), {0.5 * p, std::complex<double>(0.0, 0.5 * p), 0.0}, "u along x, v along y");
  Magnetic_Sf_Options conjugate;
  conjugate.conjugate = true;
  Routine_Intensity(Description::helix, h, 1, conjugate);
  expect_vector(mhv(), {0.5 * p, std::complex<double>(0.0, -0.5 * p), 0.0}, "conjugate");
  // With a centre the imaginary amplitude does not enter.
  at1(Phase_Symmetry, 1).Cen = 2;
  const float I1 = Routine_Intensity(Description::helix, h, 1);
  Atom_Parameters.Atom_Value(1, 7) = 3.0f;
  Clear_Magnetic_Moments();
  EXPECT_FLOAT_EQ(Routine_Intensity(Description::helix, h, 1), I1);
  EXPECT_EQ(mhv()[1].imag(), 0.0f);
}

// ------------------------------------------------------------------ mends
TEST(MagneticMends, EachPatternTakesItsOwnCell) {
  Test_Phase t = origin_phase();
  t.jbt = -1;
  t.cell = {4.0f, 5.0f, 6.0f, 90.0f, 100.0f, 90.0f};
  t.atoms[0].R = {2.0f, 40.0f, 70.0f};
  t.atoms[0].I = {0.0f, 0.0f, 0.0f};
  const std::array<float, 6> second = {4.4f, 5.2f, 6.1f, 90.0f, 112.0f, 90.0f};
  const std::array<float, 3> h = {1.0f, 1.0f, 1.0f};
  std::array<float, 2> alone{};
  for (int n = 0; n < 2; ++n) {
    Engine_Test_State state;
    Allocate_Test_Arrays(1);
    Test_Phase one = t;
    if (n == 1) one.cell = second;
    Load_Phase(one);
    alone[static_cast<std::size_t>(n)] = Routine_Intensity(Description::symmetry, h, 0);
  }
  Engine_Test_State state;
  Allocate_Test_Arrays(2);
  Load_Phase(t);
  Set_Cell(2, second);
  for (int round = 0; round < 2; ++round) {
    EXPECT_FLOAT_EQ(Routine_Intensity(Description::symmetry, h, 0, {}, 1), alone[0]);
    EXPECT_FLOAT_EQ(Routine_Intensity(Description::symmetry, h, 0, {}, 2), alone[1]);
  }
  EXPECT_NE(alone[0], alone[1]);
}

// The atom of every vector scatters into a reflection without vector when
// its vector is one of the lattice, with eta 1; off the lattice it does not.
TEST(MagneticMends, ReflectionWithoutVectorKeepsItsValueThroughTheCycle) {
  for (Description d : {Description::symmetry, Description::basis})
  for (const bool lattice : {true, false}) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Test_Phase t = origin_phase();
    t.k = {{0.0f, 0.0f, lattice ? 1.0f : 0.3f}};
    t.equivalent = {lattice ? 1 : 0};
    if (d == Description::basis) {
      t.isy = -2;
      t.nbas = 1;
      t.basr = {{{1, 0, 0}}};
      t.basi = {{{0, 0, 0}}};
      t.coefficients[0] = 1.0f;
    }
    Load_Phase(t);
    at1(Phase_Space_Group, 1).Latt_Letter = 'P';
    const std::array<float, 3> h = {1.0f, 1.0f, 0.0f};
    const float first = Routine_Intensity(d, h, 0);
    const float later = Routine_Intensity(d, h, 0);
    EXPECT_EQ(first, later);
    Routine_Intensity(d, h, 0);
    const double p = lattice ? amplitude(h, t.cell) : 0.0;  // eta 1
    EXPECT_NEAR(std::abs(mhv()[0]), p, 1e-6);
  }
}

TEST(MagneticMends, BasisFunctionsBeyondTheNinthCountWithZero) {
  auto phase = [](int nbas) {
    Test_Phase t = origin_phase();
    t.isy = -2;
    t.nbas = nbas;
    t.basr = {std::vector<std::array<float, 3>>(static_cast<std::size_t>(nbas), {0.3f, 0.2f, 0.1f})};
    t.basi = {std::vector<std::array<float, 3>>(static_cast<std::size_t>(nbas), {0.0f, 0.1f, 0.0f})};
    for (int n = 0; n < 12; ++n) t.coefficients[static_cast<std::size_t>(n)] = 0.5f + 0.1f * n;
    return t;
  };
  std::array<float, 2> I{};
  for (int n = 0; n < 2; ++n) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Load_Phase(phase(n == 0 ? 9 : 12));
    I[static_cast<std::size_t>(n)] = Routine_Intensity(Description::basis, {1.0f, 2.0f, 0.0f}, 0);
    fio::Unit_Redirect listing(7);
    Echo_Magnetic_Counts(1);
    const bool warned = listing.output().find(" => Warning! Basis functions 10 to 12 have no coefficients") != std::string::npos;
    EXPECT_EQ(warned, n == 1);
    if (n == 1) {
      EXPECT_NE(listing.output().find("in phase: 1"), std::string::npos) << listing.output();
    }
  }
  EXPECT_GT(I[0], 0.0f);
  EXPECT_FLOAT_EQ(I[1], I[0]);
}

}  // namespace
