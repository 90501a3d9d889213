// The magnetic intensities of the four descriptions against an independent
// sum over the magnetic cell in real space (Cartesian moments, Cartesian
// projection on the plane perpendicular to Q): a ferromagnet of a centred
// cubic cell, an antiferromagnet with k = (0, 0, 1/2) given once by magnetic
// matrices and once by basis functions, an incommensurate structure of a
// monoclinic cell with both k and -k, a Shubnikov phase, a circular and an
// elliptic helix and a cone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "magnetic_test_phases.h"

namespace {

using namespace magnetic_tests;

struct Reflection {
  std::array<float, 3> H;  // integer part
  int k;                    // vector number, 0 none
};

std::array<float, 3> scattering_vector(const Test_Phase& t, const Reflection& r) {
  std::array<float, 3> h = r.H;
  if (r.k > 0)
    for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] += t.k[static_cast<std::size_t>(r.k - 1)][static_cast<std::size_t>(c)];
  return h;
}

// Every reflection agrees to 1e-5 of the case's largest intensity, and to
// 1e-5 relative where the intensity is not small.
void expect_agreement(const std::vector<double>& routine, const std::vector<double>& independent, const std::string& what) {
  ASSERT_EQ(routine.size(), independent.size());
  const double largest = *std::max_element(independent.begin(), independent.end());
  ASSERT_GT(largest, 0.0) << what;
  for (std::size_t i = 0; i < routine.size(); ++i) {
    const double tolerance = std::max(1e-5 * std::fabs(independent[i]), 2e-6 * largest);
    EXPECT_NEAR(routine[i], independent[i], tolerance) << what << ", reflection " << i;
  }
}

// The routine and the independent sum of a phase of magnetic matrices (or
// basis functions) over its reflections.
void check_symmetry_phase(const Test_Phase& t, Description d, const std::vector<Reflection>& list,
                          std::array<int, 3> cells, const std::string& what) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Load_Phase(t);
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  const double n_cells = static_cast<double>(cells[0]) * cells[1] * cells[2];
  std::vector<double> routine, independent;
  for (const Reflection& r : list) {
    const std::array<float, 3> h = scattering_vector(t, r);
    const V3 Q = {h[0], h[1], h[2]};
    routine.push_back(Routine_Intensity(d, h, r.k));
    // The magnetic cell is that of the first vector of a generated pair.
    const int half = static_cast<int>(t.k.size()) / 2;
    const int structure_k = t.generated && r.k > half ? r.k - half : r.k;
    independent.push_back(
        Independent_Perpendicular(Symmetry_Magnetic_Cell(t, structure_k, cells, S2_Of(cart, Q)), n_cells, cart, Q));
  }
  expect_agreement(routine, independent, what);
}

Test_Phase ferromagnet() {
  Test_Phase t;
  t.cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  t.ops = {{1, {}, {1}, {0}}, {2, {}, {2}, {0}}, {3, {}, {-3}, {0}}, {4, {}, {-4}, {0}}};
  t.centrings = {{0.5f, 0.5f, 0.5f}};
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.biso = 0.3f;
  a.R = {0.0f, 0.0f, 2.5f};
  t.atoms = {a};
  return t;
}

// The reflections of the body-centred lattice only: the generation leaves
// the absent ones out, and the centring enters as N = 2.
TEST(MagneticIntensities, CollinearFerromagnetOfACentredCubicCell) {
  check_symmetry_phase(ferromagnet(), Description::symmetry,
                       {{{1, 1, 0}, 0}, {{1, 0, 1}, 0}, {{0, 0, 2}, 0}, {{2, 1, 1}, 0}, {{1, 2, 3}, 0},
                        {{3, 2, 1}, 0}, {{0, 1, 1}, 0}},
                       {1, 1, 1}, "ferromagnet");
}

Test_Phase antiferromagnet(bool basis) {
  Test_Phase t;
  t.cell = {5.0f, 6.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  t.ops = {{1, {}, {1}, {0}}, {2, {0.0f, 0.0f, 0.5f}, {2}, {0}}};
  t.k = {{0.0f, 0.0f, 0.5f}};
  t.equivalent = {1};
  Test_Atom a;
  a.x = {0.25f, 0.1f, 0.15f};
  a.biso = 0.2f;
  a.R = {2.0f, 0.0f, 1.0f};
  t.atoms = {a};
  if (basis) {
    t.isy = -2;
    t.nbas = 2;
    t.basr = {{{1, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}}};
    t.basi = {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    t.coefficients[0] = 2.0f;
    t.coefficients[1] = 1.0f;
    t.atoms[0].R = {};
  }
  return t;
}

const std::vector<Reflection> antiferro_reflections = {{{1, 0, 0}, 1}, {{0, 1, 0}, 1}, {{1, 1, 1}, 1},
                                                       {{2, 1, -1}, 1}, {{0, 0, 0}, 1}, {{1, 2, 2}, 1}};

TEST(MagneticIntensities, AntiferromagnetByMatricesAndByBasisFunctionsAlike) {
  check_symmetry_phase(antiferromagnet(false), Description::symmetry, antiferro_reflections, {1, 1, 2}, "matrices");
  // The basis functions give the same moments (2, 0, 1) and (-2, 0, 1).
  Test_Phase as_moments = antiferromagnet(false);
  Test_Phase as_basis = antiferromagnet(true);
  std::vector<double> matrices, functions;
  for (const Reflection& r : antiferro_reflections) {
    {
      Engine_Test_State state;
      Allocate_Test_Arrays();
      Load_Phase(as_moments);
      matrices.push_back(Routine_Intensity(Description::symmetry, scattering_vector(as_moments, r), r.k));
    }
    {
      Engine_Test_State state;
      Allocate_Test_Arrays();
      Load_Phase(as_basis);
      functions.push_back(Routine_Intensity(Description::basis, scattering_vector(as_basis, r), r.k));
    }
  }
  expect_agreement(functions, matrices, "basis functions");
}

// k = (0, 0, 1/2) is its own opposite: with a moment phase, an imaginary
// moment and an operator phase off the multiples of 1/2 the cells hold the
// real modulation Re[Q (R + i I) exp(-2 pi i (k.L + phi))], and the routine
// gives its intensities, the same at Q and -Q; the basis functions of the
// same moments give the same. Before, the complex coefficient scattered
// otherwise at Q and -Q.
TEST(MagneticIntensities, AVectorEquivalentToItsOppositeWithPhasesScattersAsItsRealModulation) {
  const std::vector<Reflection> pairs = {{{1, 0, 0}, 1},  {{-1, 0, -1}, 1}, {{1, 1, 1}, 1},  {{-1, -1, -2}, 1},
                                         {{2, 1, -1}, 1}, {{-2, -1, 0}, 1}, {{0, 0, 0}, 1},  {{0, 0, -1}, 1}};
  Test_Phase matrices = antiferromagnet(false);
  matrices.atoms[0].magph = 0.1f;
  matrices.atoms[0].I = {0.0f, 1.5f, 0.5f};
  matrices.ops[1].phase = {0.15f};
  check_symmetry_phase(matrices, Description::symmetry, pairs, {1, 1, 2}, "matrices with phases");
  Test_Phase basis = antiferromagnet(true);
  basis.atoms[0].magph = 0.1f;
  matrices.atoms[0].I = {};
  matrices.ops[1].phase = {0.0f};
  std::vector<double> by_matrices, by_basis;
  for (const Reflection& r : pairs) {
    for (auto [t, d, out] : {std::tuple{&matrices, Description::symmetry, &by_matrices},
                             std::tuple{&basis, Description::basis, &by_basis}}) {
      Engine_Test_State state;
      Allocate_Test_Arrays();
      Load_Phase(*t);
      out->push_back(Routine_Intensity(d, scattering_vector(*t, r), r.k));
    }
  }
  expect_agreement(by_basis, by_matrices, "basis functions with a phase");
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    EXPECT_NEAR(by_basis[i], by_basis[i + 1], 1e-5 * by_basis[i]) << "pair " << i / 2;
    EXPECT_NEAR(by_matrices[i], by_matrices[i + 1], 1e-5 * by_matrices[i]) << "pair " << i / 2;
  }
}

TEST(MagneticIntensities, IncommensurateStructureOfAMonoclinicCellWithBothFamilies) {
  Test_Phase t;
  t.cell = {5.0f, 6.0f, 7.0f, 90.0f, 105.0f, 90.0f};
  t.ops = {{1, {}, {1}, {0.0f}}, {3, {0.0f, 0.5f, 0.0f}, {3}, {0.25f}}};
  t.k = {{0.3f, 0.0f, 0.1f}, {-0.3f, 0.0f, -0.1f}};
  t.equivalent = {0, 0};
  t.generated = true;
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.biso = 0.4f;
  a.R = {1.0f, 0.5f, 2.0f};
  a.I = {0.0f, 1.5f, -0.5f};
  a.magph = 0.1f;
  a.vek = -1;  // vector 1 and its partner
  Test_Atom b = a;
  b.x = {0.6f, 0.1f, 0.8f};
  b.R = {-0.5f, 1.0f, 0.0f};
  b.I = {0.7f, 0.0f, 0.3f};
  b.magph = -0.3f;
  t.atoms = {a, b};
  check_symmetry_phase(t, Description::symmetry,
                       {{{1, 0, 0}, 1}, {{0, 1, 0}, 1}, {{1, 1, 1}, 1}, {{2, 1, -1}, 1}, {{1, 0, 0}, 2}, {{0, 1, 1}, 2},
                        {{-1, 2, 1}, 2}, {{0, 0, 0}, 1}},
                       {10, 1, 10}, "monoclinic");
}

TEST(MagneticIntensities, ShubnikovPhaseWithACentreTakesTheRealPartsOnly) {
  Test_Phase t;
  t.cell = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 90.0f};
  t.cen = 2;
  t.centre_reversal = 1;
  // Operator 2 reverses time: its magnetic matrix is minus the rotation.
  t.ops = {{1, {}, {1}, {0}}, {2, {0.5f, 0.5f, 0.0f}, {-2}, {0}}};
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.R = {1.0f, 2.0f, 0.5f};
  a.I = {0.3f, 0.0f, 0.0f};  // not read with a centre
  t.atoms = {a};
  check_symmetry_phase(t, Description::symmetry,
                       {{{1, 0, 0}, 0}, {{0, 1, 1}, 0}, {{1, 1, 0}, 0}, {{2, 1, 1}, 0}, {{1, 2, 3}, 0}, {{0, 0, 1}, 0}},
                       {1, 1, 1}, "Shubnikov");
}

// ------------------------------------------------------------- helices
struct Helix_Atom {
  std::array<float, 3> x;
  float mr, mi, chi, phi, theta, magph;
};

// The columns u and v of Rz(phi) Ry(theta) Rz(chi).
std::array<V3, 2> helix_axes(double chi, double phi, double theta) {
  auto rz = [](double a) {
    return std::array<V3, 3>{V3{std::cos(a), -std::sin(a), 0}, V3{std::sin(a), std::cos(a), 0}, V3{0, 0, 1}};
  };
  auto ry = [](double a) {
    return std::array<V3, 3>{V3{std::cos(a), 0, std::sin(a)}, V3{0, 1, 0}, V3{-std::sin(a), 0, std::cos(a)}};
  };
  auto mul = [](const std::array<V3, 3>& A, const std::array<V3, 3>& B) {
    std::array<V3, 3> C{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) C[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += A[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * B[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
    return C;
  };
  const auto R = mul(mul(rz(phi * deg), ry(theta * deg)), rz(chi * deg));
  return {V3{R[0][0], R[1][0], R[2][0]}, V3{R[0][1], R[1][1], R[2][1]}};
}

void check_helix(float mi_amplitude) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t;
  t.hel = 2;
  t.cell = {6.0f, 7.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  t.k = {{0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, -0.2f}};
  t.equivalent = {0, 0};
  t.generated = true;
  const std::vector<Helix_Atom> helices = {{{0.0f, 0.0f, 0.0f}, 2.0f, mi_amplitude, 30.0f, 20.0f, 60.0f, 0.0f},
                                           {{0.5f, 0.5f, 0.3f}, 2.0f, mi_amplitude, -40.0f, 20.0f, 60.0f, 0.2f}};
  for (const Helix_Atom& h : helices) {
    Test_Atom a;
    a.x = h.x;
    a.R = {h.mr, h.mi, h.chi};
    a.I = {h.phi, h.theta, 0.0f};
    a.magph = h.magph;
    a.vek = -1;
    t.atoms.push_back(a);
  }
  Load_Phase(t);
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  const std::vector<Reflection> list = {{{1, 0, 0}, 1}, {{0, 1, 0}, 2}, {{1, 1, 1}, 1}, {{2, 1, 1}, 2}, {{0, 0, 1}, 1},
                                        {{1, 2, -1}, 1}};
  std::vector<double> routine, independent;
  for (const Reflection& r : list) {
    const std::array<float, 3> h = scattering_vector(t, r);
    const V3 Q = {h[0], h[1], h[2]};
    const double s2 = S2_Of(cart, Q);
    routine.push_back(Routine_Intensity(Description::helix, h, r.k));
    std::vector<Site> sites;
    for (const Helix_Atom& a : helices) {
      const auto uv = helix_axes(a.chi, a.phi, a.theta);
      for (int L = 0; L < 5; ++L) {
        const double theta = 2.0 * pi * (0.2 * L + a.magph);
        V3 m{};
        for (int c = 0; c < 3; ++c)
          m[static_cast<std::size_t>(c)] = a.mr * uv[0][static_cast<std::size_t>(c)] * std::cos(theta) + a.mi * uv[1][static_cast<std::size_t>(c)] * std::sin(theta);
        sites.push_back({{a.x[0], a.x[1], L + a.x[2]}, 0.2696 * Mn2_Form_Factor(s2), m});
      }
    }
    independent.push_back(Independent_Perpendicular(sites, 5.0, cart, Q));
  }
  expect_agreement(routine, independent, mi_amplitude == 2.0f ? "circular helix" : "elliptic helix");
}

TEST(MagneticIntensities, CircularAndEllipticHelices) {
  check_helix(2.0f);
  check_helix(1.0f);
}

// ---------------------------------------------------------------- cone
TEST(MagneticIntensities, ConeOfTwoAtoms) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t;
  t.jbt = 5;
  t.cell = {5.0f, 5.5f, 6.0f, 90.0f, 90.0f, 90.0f};
  t.k = {{0.0f, 0.0f, 0.25f}};
  t.equivalent = {0};
  t.ops.clear();
  const double mu = 3.0, psi = 40.0, phi = 30.0, theta = 50.0;
  Test_Atom a;
  a.x = {0.1f, 0.2f, 0.3f};
  a.biso = 0.2f;
  a.R = {3.0f, 40.0f, 0.0f};
  a.I = {30.0f, 50.0f, 0.0f};
  Test_Atom b = a;
  b.x = {0.6f, 0.4f, 0.8f};
  b.R = {3.0f, 40.0f, 0.3f};
  b.I = {};
  t.atoms = {a, b};
  Load_Phase(t);
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  const V3 n = {std::sin(theta * deg) * std::cos(phi * deg), std::sin(theta * deg) * std::sin(phi * deg), std::cos(theta * deg)};
  // Two unit vectors perpendicular to the axis.
  const V3 e1 = {std::cos(theta * deg) * std::cos(phi * deg), std::cos(theta * deg) * std::sin(phi * deg), -std::sin(theta * deg)};
  const V3 e2 = {-std::sin(phi * deg), std::cos(phi * deg), 0.0};
  const std::vector<Reflection> list = {{{1, 0, 0}, 0}, {{1, 1, 1}, 0}, {{0, 1, 2}, 0},
                                        {{1, 0, 0}, 1}, {{0, 1, 1}, 1}, {{2, 1, -1}, 1}};
  std::vector<double> routine, independent;
  for (const Reflection& r : list) {
    const std::array<float, 3> h = scattering_vector(t, r);
    const V3 Q = {h[0], h[1], h[2]};
    const double s2 = S2_Of(cart, Q);
    float I = 0.0f;
    const std::array<int, 3> H = {static_cast<int>(r.H[0]), static_cast<int>(r.H[1]), static_cast<int>(r.H[2])};
    Magnetic_Sf_Conical(1, 1, 1, 0, 2, 0, 1, H, h, static_cast<float>(s2), I, r.k);
    routine.push_back(I);
    std::vector<Site> sites;
    for (const Test_Atom& x : t.atoms) {
      for (int L = 0; L < 4; ++L) {
        const V3 X = {x.x[0], x.x[1], L + x.x[2]};
        // A single vector (Nvk 1) not equivalent to its opposite takes the
        // phases with sigma +1.
        const double rot = 2.0 * pi * (0.25 * X[2] - x.R[2]);
        V3 m{};
        for (int c = 0; c < 3; ++c)
          m[static_cast<std::size_t>(c)] = mu * (std::cos(psi * deg) * n[static_cast<std::size_t>(c)] +
                                                  std::sin(psi * deg) * (e1[static_cast<std::size_t>(c)] * std::cos(rot) + e2[static_cast<std::size_t>(c)] * std::sin(rot)));
        sites.push_back({X, 0.2696 * Mn2_Form_Factor(s2) * std::exp(-x.biso * s2), m});
      }
    }
    independent.push_back(Independent_Perpendicular(sites, 4.0, cart, Q));
  }
  expect_agreement(routine, independent, "cone");
}

}  // namespace
