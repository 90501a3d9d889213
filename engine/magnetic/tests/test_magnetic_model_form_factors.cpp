// The model form factors (p, d and f orbitals, sp hybrids, the multipole
// expansion) and their dispatch against independent truths: a direct 3-D
// numerical Fourier transform of the model densities written out from their
// definitions, the published Gaunt coefficients of the orbital densities,
// the closed results of simple orbitals, the invariances of the
// normalisation, and central differences of every derivative.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model_form_factor_fixtures.h"
#include "tlvr_engine_magnetic_models_internal.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_spherical_harmonics.h"

namespace {

using namespace model_tests;
namespace mi = tlvr::engine::magnetic_internal;
namespace sh = tlvr::spherical_harmonics;

// --------------------------------------------------- reference harmonics
// The real harmonic y(l, m, p) from the standard library's spherical
// Legendre functions (Condon-Shortley sign, as the engine's harmonics).
double reference_y(int l, int m, int p, double theta, double phi) {
  const double Y = std::sph_legendre(static_cast<unsigned>(l), static_cast<unsigned>(m), theta);
  // With m = 0 there is no sine partner, so p = 0 gives 0. Returning here also keeps the factor
  // sqrt(2) away from m = 0; it belongs to the cosine and sine pair of m > 0 and would make the
  // zonal harmonic 1.414 times too large.
  if (m == 0) return p >= 1 ? Y : 0.0;
  return std::sqrt(2.0) * Y * (p >= 1 ? std::cos(m * phi) : std::sin(m * phi));
}

// The density normalisation of a multipole harmonic: 1/(4 pi) over y00 for
// the monopole, otherwise 2 over the integral of |y(l, m, p)| over the
// sphere (midpoint rule in theta and phi).
double reference_density_norm(int l, int m, int p) {
  // y(0,0) is 1/sqrt(4 pi) = 0.2821, so the norm is 0.0796/0.2821 = 0.2821 and norm times harmonic
  // is 1/(4 pi). That integrates to 1 over the sphere: a monopole population of 1 is one electron.
  if (l == 0) return 1.0 / (4.0 * pi * reference_y(0, 0, 1, 0.0, 0.0));
  constexpr int n_theta = 600, n_phi = 600;
  double sum = 0.0;
  for (int a = 0; a < n_theta; ++a) {
    const double theta = pi * (a + 0.5) / n_theta;
    for (int b = 0; b < n_phi; ++b)
      sum += std::abs(reference_y(l, m, p, theta, 2.0 * pi * (b + 0.5) / n_phi)) * std::sin(theta);
  }
  // The constant cell size d(theta) d(phi) is taken out of the loops and applied here. With this
  // norm the integral of the absolute value is 2; for l > 0 the lobes cancel, so the positive ones
  // hold +1 and the negative ones -1.
  return 2.0 / (sum * (pi / n_theta) * (2.0 * pi / n_phi));
}

// ---------------------------------------------- the 3-D Fourier transform
// A density as a sum of separable terms f_k(r) g_k(direction).
struct Density_Term {
  // Takes r alone. The factor r^2 of the volume element is left out here because fourier_transform
  // supplies it.
  std::function<double(double)> radial;
  std::function<double(double theta, double phi)> angular;
};

struct Transform {
  double re = 0.0, im = 0.0;
};

// The Gauss-Legendre nodes and weights of order 60 on (-1, 1), from the
// library's table of quadrature orders.
void gauss_legendre(std::vector<double>& x, std::vector<double>& w) {
  namespace pf = tlvr::powderprofiles_finger;
  constexpr int index = 4;
  // The index is a position in the library's table of orders. The assertion stops the build if
  // that table is reordered, instead of letting the reference integrate with another order
  // unnoticed.
  static_assert(pf::gl_order[index] == 60);
  const pf::Gauss_Legendre_Half rule = pf::gl_rule(index);
  x.clear();
  w.clear();
  // The library stores half of the symmetric rule, so the nodes are mirrored with the same
  // weights. An even order such as 60 has no node at 0, hence the mirroring counts no point twice.
  for (int sign : {-1, 1})
    for (std::size_t k = 0; k < rule.abscissa.size(); ++k) {
      x.push_back(sign * static_cast<double>(rule.abscissa[k]));
      w.push_back(static_cast<double>(rule.weight[k]));
    }
}

// The integral of rho(r) exp(i q.r) over space, q = Q u (u a unit vector):
// Gauss-Legendre in cos(theta), equal steps in phi, Simpson's rule in r up
// to rmax.
Transform fourier_transform(const std::vector<Density_Term>& rho, double Q, const std::array<double, 3>& u, double rmax) {
  std::vector<double> x, w;
  constexpr int n_phi = 128, n_r = 800;
  gauss_legendre(x, w);
  const int n_theta = static_cast<int>(x.size());
  const double h = rmax / n_r;
  std::vector<std::vector<double>> f(rho.size(), std::vector<double>(n_r + 1));
  for (std::size_t k = 0; k < rho.size(); ++k)
    for (int i = 0; i <= n_r; ++i) {
      const double r = i * h;
      // The radial factor is tabulated once, since it does not depend on the direction. It
      // includes r^2 of the volume element and Simpson's weights h/3 times 1, 4, 2, 4, .., 4, 1;
      // this pattern needs an even number of steps, so n_r must stay even.
      f[k][static_cast<std::size_t>(i)] = r * r * rho[k].radial(r) * (i == 0 || i == n_r ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0)) * h / 3.0;
    }
  Transform t;
  for (int a = 0; a < n_theta; ++a) {
    const double c = x[static_cast<std::size_t>(a)], theta = std::acos(c), s = std::sqrt(1.0 - c * c);
    for (int b = 0; b < n_phi; ++b) {
      const double phi = 2.0 * pi * b / n_phi;
      // No sin(theta) appears in the weight: the nodes run in c = cos(theta), and dc already
      // contains it. The weights of w add up to 2 and the phi steps to 2 pi, so the whole sphere
      // counts 4 pi.
      const double weight = w[static_cast<std::size_t>(a)] * 2.0 * pi / n_phi;
      // The cosine of the angle between the direction of r and u, so that q.r = Q r along. It
      // relies on u having length 1.
      const double along = s * std::cos(phi) * u[0] + s * std::sin(phi) * u[1] + c * u[2];
      std::vector<double> g(rho.size());
      for (std::size_t k = 0; k < rho.size(); ++k) g[k] = rho[k].angular(theta, phi);
      double re = 0.0, im = 0.0;
      for (int i = 0; i <= n_r; ++i) {
        double value = 0.0;
        for (std::size_t k = 0; k < rho.size(); ++k) value += f[k][static_cast<std::size_t>(i)] * g[k];
        const double phase = Q * i * h * along;
        re += value * std::cos(phase);
        im += value * std::sin(phase);
      }
      t.re += weight * re;
      t.im += weight * im;
    }
  }
  return t;
}

// ------------------------------------------------------------ model atoms
// An orbital of l: Occ, then (amplitude, phase) pairs in parameter order
// (the first amplitude without phase), then Zeff.
struct Orbital {
  int l = 1;
  // Negative codes select the Slater function with the power |code|, so -3 is r^3. Positive codes
  // above l are the shell of a hydrogen-like function, and codes from 1 to l take the tabulated
  // integrals of the species.
  int code = -1;  // radial code
  float occ = 1.0f;
  std::vector<float> amplitudes, phases;  // 2l+1 each (phases[0] unused)
  float zeff = 3.0f;
  std::string type() const { return l == 1 ? "DIPO" : l == 2 ? "QUAD" : "HXAP"; }
  // The result starts at parameter 19. For l = 1 the order is Occ 19, first amplitude 20, then
  // amplitude and phase at 21/22 and 23/24, and Zeff 25. The first phase has no slot, as a common
  // phase of the orbital drops out of its density.
  std::vector<float> parameters() const {
    std::vector<float> p = {occ, amplitudes[0]};
    for (std::size_t a = 1; a < amplitudes.size(); ++a) {
      p.push_back(amplitudes[a]);
      p.push_back(phases[a]);
    }
    p.push_back(zeff);
    return p;
  }
  // The slot of Zeff, the orbital's last parameter: 25 for l = 1, 29 for l = 2 and 33 for l = 3.
  // The f orbital therefore reaches past parameter 32, which matters for the fixed parameters in
  // the dispatch.
  int last() const { return 19 + 2 * (2 * l + 1); }
};

void load(int atom, const Orbital& o) { Set_Model_Atom(atom, o.type(), {0, o.code, 0, 0, 0, 0}, o.parameters()); }

// The harmonic of amplitude a of an orbital of l.
mi::Orbital_Harmonic amplitude_harmonic(int l, int a) {
  return mi::Orbital_Amplitude_Harmonics(l).at(static_cast<std::size_t>(a));
}

// The orbital's density as one term, Occ R(r)^2 |sum c_a y_a|^2.
Density_Term orbital_density(const Orbital& o, std::function<double(double)> R) {
  // The amplitudes are normalised here as the model does it, so that Occ alone sets the number of
  // electrons. Amplitudes (0, 0, 2) have the norm 2 and become (0, 0, 1). They must not all be 0,
  // because the angular part divides by this norm.
  double norm = 0.0;
  for (float A : o.amplitudes) norm += static_cast<double>(A) * A;
  norm = std::sqrt(norm);
  Density_Term t;
  t.radial = [R, occ = static_cast<double>(o.occ)](double r) { return occ * R(r) * R(r); };
  // The orbital and its norm are captured by value. The term outlives this call, and a captured
  // reference to o could dangle when the term is evaluated later.
  t.angular = [o, norm](double theta, double phi) {
    double re = 0.0, im = 0.0;
    for (std::size_t a = 0; a < o.amplitudes.size(); ++a) {
      const mi::Orbital_Harmonic y = amplitude_harmonic(o.l, static_cast<int>(a));
      const double c = o.amplitudes[a] / norm * reference_y(o.l, y.M, y.P, theta, phi);
      const double angle = a == 0 ? 0.0 : o.phases[a] * pi / 180.0;
      re += c * std::cos(angle);
      im += c * std::sin(angle);
    }
    return re * re + im * im;
  };
  return t;
}

// s2 is (sin(theta)/lambda)^2, so Q = 4 pi sqrt(s2): s2 = 0.04 gives Q = 4 pi 0.2 = 2.513.
float Q_of(float s2) { return static_cast<float>(4.0 * pi * std::sqrt(static_cast<double>(s2))); }

struct Result {
  float F1 = 0.0f, F2 = 0.0f;
  Model_Form_Factor_Derivatives d;
};

// F1 and F2 start at 0 here, which matters because a type without a model hands back what was
// passed, scaled. Without derivatives a null pointer is passed and r.d keeps its initial values.
Result dispatch(int atom, float s2, const std::array<float, 3>& u, bool derivatives = true) {
  Result r;
  Multipole_Type_Dispatch(1, atom, s2, u, r.F1, r.F2, derivatives ? &r.d : nullptr);
  return r;
}

// Unit vectors: 0.48^2 + 0.6^2 + 0.64^2 = 0.2304 + 0.36 + 0.4096 = 1. The first two have phi = 0,
// where the sine harmonics vanish, so an error in a (M,-) term can show up in the third direction
// alone.
const std::vector<std::array<float, 3>> three_directions = {
    {0.0f, 0.0f, 1.0f}, {0.6f, 0.0f, 0.8f}, {0.48f, -0.6f, 0.64f}};

// ----------------------------------------------------------- Gaunt table
TEST(OrbitalGaunt, PublishedCoefficientsOfTheDensities) {
  // The p orbital: amplitudes (1,1,+), (1,1,-), (1,0,+); density harmonics
  // (2,2,-), (2,1,-), (2,0,+), (2,1,+), (2,2,+).
  EXPECT_NEAR(2.0f * mi::Orbital_Gaunt(1, 0, 1, 0), 0.4370194f, 2e-7);
  // Products of two different amplitudes occur twice in the square of the orbital, as (a,b) and
  // (b,a), hence the factor 2. The squares of a single amplitude below are compared without it.
  EXPECT_NEAR(2.0f * mi::Orbital_Gaunt(1, 1, 2, 1), 0.4370194f, 2e-7);
  EXPECT_NEAR(mi::Orbital_Gaunt(1, 2, 2, 2), 0.2523133f, 2e-7);
  // The two values of -0.12616 and the 0.25231 above add up to 0: three equally filled p orbitals
  // leave no (2,0,+) term, as a closed shell must.
  EXPECT_NEAR(mi::Orbital_Gaunt(1, 0, 0, 2), -0.12615664f, 2e-7);
  EXPECT_NEAR(mi::Orbital_Gaunt(1, 1, 1, 2), -0.12615664f, 2e-7);
  EXPECT_NEAR(2.0f * mi::Orbital_Gaunt(1, 0, 2, 3), 0.4370194f, 2e-7);
  EXPECT_NEAR(mi::Orbital_Gaunt(1, 0, 0, 4), 0.2185097f, 2e-7);
  EXPECT_NEAR(mi::Orbital_Gaunt(1, 1, 1, 4), -0.2185097f, 2e-7);
  // The product of (1,1,+) and (1,1,-) goes as sin(2 phi), so it has no part in (2,0,+). The zero
  // is compared exactly because a forbidden coupling must not leave a rounding remainder.
  EXPECT_EQ(mi::Orbital_Gaunt(1, 0, 1, 2), 0.0f);

  // d and f: the harmonics are found by name, the density of L first (the
  // highest order first, each as (L,L,-) .. (L,0,+) .. (L,L,+)).
  const auto amplitude = [](int l, int m, int p) {
    // The position is searched instead of written down, so the checks of d and f do not depend on
    // the order inside the amplitude list. P is 1 for the cosine and 0 for the sine harmonic; -1
    // means that the list has no such harmonic.
    const auto h = mi::Orbital_Amplitude_Harmonics(l);
    for (std::size_t a = 0; a < h.size(); ++a)
      if (h[a].M == m && h[a].P == p) return static_cast<int>(a);
    return -1;
  };
  const auto density = [](int l, int L, int M, int P) {
    const auto h = mi::Orbital_Density_Harmonics(l);
    for (std::size_t k = 0; k < h.size(); ++k)
      if (h[k].L == L && h[k].M == M && h[k].P == P) return static_cast<int>(k);
    return -1;
  };
  EXPECT_NEAR(mi::Orbital_Gaunt(2, amplitude(2, 0, 1), amplitude(2, 0, 1), density(2, 4, 0, 1)), 0.2417955f, 2e-7);
  EXPECT_NEAR(mi::Orbital_Gaunt(2, amplitude(2, 2, 1), amplitude(2, 2, 0), density(2, 4, 4, 0)), 0.2384136f, 2e-7);
  EXPECT_NEAR(mi::Orbital_Gaunt(3, amplitude(3, 0, 1), amplitude(3, 0, 1), density(3, 6, 0, 1)), 0.2370879f, 2e-7);
}

TEST(OrbitalHarmonics, ReferenceHarmonicsShareTheEnginesConvention) {
  // Orders up to 6 are needed because the density of an f orbital, a product of two harmonics of l
  // = 3, reaches L = 6. The other tests mix reference_y with the engine's coefficients, so a
  // differing sign convention would spoil them.
  for (int l = 0; l <= 6; ++l)
    for (int m = 0; m <= l; ++m)
      for (int p = m == 0 ? 1 : 0; p <= 1; ++p)
        for (const auto& u : three_directions) {
          // Along z both arguments of atan2 are 0 and phi comes out as 0. The value does not
          // matter there, since the harmonics with m > 0 vanish at the pole.
          const double theta = std::acos(u[2]), phi = std::atan2(u[1], u[0]);
          EXPECT_NEAR(sh::tesseral_harmonic_vector(l, m, p, u), reference_y(l, m, p, theta, phi), 2e-6)
              << l << " " << m << " " << p;
        }
}

// ---------------------------------------------------------- the orbitals
TEST(OrbitalFormFactors, DensitiesAgreeWithADirectFourierTransform) {
  Engine_Test_State state;
  Allocate_Model_Arrays(3);
  struct Case {
    Orbital o;
    std::function<double(double)> R;
  };
  const std::vector<Case> cases = {
      // 2p hydrogen-like, Z = 3.
      {{1, 2, 0.8f, {0.5f, 0.7f, -0.4f}, {0.0f, 40.0f, -75.0f}, 3.0f}, [](double r) { return hydrogen(2, 1, 3.0, r); }},
      // 3d hydrogen-like (one radial node-free), Z = 6.
      {{2, 3, 1.1f, {0.3f, -0.5f, 0.6f, 0.2f, 0.45f}, {0.0f, 30.0f, 110.0f, -60.0f, 15.0f}, 6.0f},
       [](double r) { return hydrogen(3, 2, 6.0, r); }},
      // f orbital on the Slater function r^3 exp(-5 r).
      {{3, -3, 0.9f, {0.2f, 0.4f, -0.3f, 0.5f, 0.1f, -0.35f, 0.6f}, {0.0f, 20.0f, -45.0f, 100.0f, 170.0f, -130.0f, 65.0f}, 5.0f},
       [](double r) { return slater(3, 5.0, r); }},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const int atom = static_cast<int>(k) + 1;
    load(atom, cases[k].o);
    const Density_Term rho = orbital_density(cases[k].o, cases[k].R);
    for (float s2 : {0.04f, 0.12f})
      for (const auto& u : three_directions) {
        const Result r = dispatch(atom, s2, u, false);
        const Transform t = fourier_transform({rho}, Q_of(s2), {u[0], u[1], u[2]}, 9.0);
        // The dispatch multiplies the model's result by 0.2696, so the transform is scaled by the
        // same factor. The tolerance is relative, 1e-4 of the expected value.
        EXPECT_NEAR(r.F1, 0.2696 * t.re, 1e-4 * 0.2696 * std::abs(t.re)) << cases[k].o.type() << " s2=" << s2;
        // Both harmonics in a product have the same l, so the density is unchanged under inversion
        // and has even orders L alone. Its transform is real, and the imaginary part is expected
        // to be exactly 0.
        EXPECT_EQ(r.F2, 0.0f);
        EXPECT_NEAR(t.im, 0.0, 1e-8);
      }
  }
}

TEST(OrbitalFormFactors, POrbitalAlongZ) {
  Engine_Test_State state;
  Allocate_Model_Arrays(1);
  // The amplitude 2 on (1,0,+) is normalised to 1, and the phases 10 and 20 must have no effect:
  // one belongs to a zero amplitude, the other is common to the whole orbital.
  const Orbital o{1, -1, 0.7f, {0.0f, 0.0f, 2.0f}, {0.0f, 10.0f, 20.0f}, 3.0f};
  load(1, o);
  for (float s2 : {0.02f, 0.1f, 0.3f}) {
    std::array<float, 2> R{}, dR{};
    Slater_Radial(1, 2, 3.0f, Q_of(s2), R, dR);
    float F1 = 0.0f, F2 = 0.0f;
    Orbital_Scattering_P(1, 1, s2, {0.0f, 0.0f, 1.0f}, F1, F2);
    // R holds <j0> and <j2>. The second order contributes i^2 4 pi 0.25231 y(2,0,+), and y(2,0,+)
    // along z is 0.63078, which makes -2. Across the axis the harmonic is half as large with the
    // opposite sign, hence +1 below. The routine is called directly, so the factor 0.2696 is
    // absent.
    EXPECT_NEAR(F1, 0.7f * (R[0] - 2.0f * R[1]), 2e-6) << s2;
    Orbital_Scattering_P(1, 1, s2, {1.0f, 0.0f, 0.0f}, F1, F2);
    EXPECT_NEAR(F1, 0.7f * (R[0] + R[1]), 2e-6) << s2;
    EXPECT_EQ(F2, 0.0f);
  }
}

TEST(OrbitalFormFactors, PhasesReducedAndWrittenBack) {
  Engine_Test_State state;
  Allocate_Model_Arrays(2);
  Orbital o{2, 3, 1.0f, {0.3f, -0.5f, 0.6f, 0.2f, 0.45f}, {0.0f, 10.0f, -10.0f, 0.0f, 55.0f}, 6.0f};
  load(1, o);
  // The same angles as in atom 1 with full turns added: 370 is 10, -370 is -10 and 720 is 0.
  o.phases = {0.0f, 370.0f, -370.0f, 720.0f, 55.0f};
  load(2, o);
  const Result reduced = dispatch(1, 0.1f, three_directions[2]);
  const Result wrapped = dispatch(2, 0.1f, three_directions[2]);
  // Slots 22, 24, 26 and 28 are the four phases of a d orbital. The reduced angle replaces the
  // stored parameter and keeps its sign: -370 becomes -10, not 350. Evaluating the form factor
  // therefore changes the atom's parameters.
  EXPECT_EQ(Atom_Parameters.Atom_Value(2, 22), 10.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Value(2, 24), -10.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Value(2, 26), 0.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Value(2, 28), 55.0f);
  EXPECT_FLOAT_EQ(wrapped.F1, reduced.F1);
}

TEST(OrbitalFormFactors, ScalingTheAmplitudesChangesNothing) {
  Engine_Test_State state;
  Allocate_Model_Arrays(2);
  Orbital o{3, -3, 0.9f, {0.2f, 0.4f, -0.3f, 0.5f, 0.1f, -0.35f, 0.6f}, {0.0f, 20.0f, -45.0f, 100.0f, 170.0f, -130.0f, 65.0f}, 5.0f};
  load(1, o);
  for (float& A : o.amplitudes) A *= 3.5f;
  load(2, o);
  // The parameters have to be refined for the sum below, because the dispatch clears the
  // derivatives of fixed parameters up to 32.
  Refine_Model_Parameters(1, o.last());
  const Result one = dispatch(1, 0.15f, three_directions[1]);
  const Result scaled = dispatch(2, 0.15f, three_directions[1]);
  EXPECT_NEAR(scaled.F1, one.F1, 1e-6);
  // The form factor does not change along the amplitudes themselves.
  double along = 0.0, size = 0.0;
  for (std::size_t a = 0; a < o.amplitudes.size(); ++a) {
    const int slot = a == 0 ? 20 : 19 + 2 * static_cast<int>(a);
    // A function that does not change when its amplitudes are scaled together satisfies sum A
    // dF/dA = 0. The amplitudes sit at slots 20, 21, 23, .., 31, and the derivative array counts
    // from 0, hence slot - 1. The values are read from atom 1, since o was scaled after loading
    // it.
    const double term = static_cast<double>(Atom_Parameters.Atom_Value(1, slot)) * one.d.dF1[static_cast<std::size_t>(slot - 1)];
    along += term;
    size += std::abs(term);
  }
  // Without this check the sum would also vanish if the derivatives were all 0, and the test would
  // prove nothing.
  EXPECT_GT(size, 1e-3);
  EXPECT_NEAR(along, 0.0, 1e-6);
}

TEST(OrbitalFormFactors, AtZeroOnlyTheMonopoleAndZeroNormsGiveNothing) {
  Engine_Test_State state;
  Allocate_Model_Arrays(2);
  load(1, {2, 3, 0.6f, {0.3f, -0.5f, 0.6f, 0.2f, 0.45f}, {0.0f, 30.0f, 110.0f, -60.0f, 15.0f}, 6.0f});
  // At Q = 0 the integrals of the orders above 0 vanish and <j0> is 1, so the result is 0.2696
  // times Occ = 0.16176 in each of the three directions.
  for (const auto& u : three_directions) EXPECT_NEAR(dispatch(1, 0.0f, u).F1, 0.2696f * 0.6f, 1e-6);

  load(2, {1, 2, 0.6f, {0.0f, 0.0f, 0.0f}, {0.0f, 370.0f, 0.0f}, 3.0f});
  Refine_Model_Parameters(2, 25);
  Result r;
  // Filled with values other than 0, so that the zeros expected below show that the call cleared
  // them and did not just leave them alone.
  r.d.dF1.fill(2.0f);
  r.d.dF2.fill(2.0f);
  r.F1 = r.F2 = 5.0f;
  testing::internal::CaptureStdout();
  Multipole_Type_Dispatch(1, 2, 0.1f, three_directions[0], r.F1, r.F2, &r.d);
  const std::string echo = testing::internal::GetCapturedStdout();
  EXPECT_NE(echo.find("**** ERROR: Zero norm of an orbital, nothing is calculated"), std::string::npos) << echo;
  EXPECT_EQ(r.F1, 0.0f);
  EXPECT_EQ(r.F2, 0.0f);
  EXPECT_EQ(r.d.dF1, (std::array<float, Model_Parameter_Slots>{}));
  EXPECT_EQ(r.d.dF2, (std::array<float, Model_Parameter_Slots>{}));
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].title, "Error Message");
  EXPECT_EQ(Recorded_Messages.boxes[0].text, "Zero norm of an orbital, nothing is calculated");
  // With stop 0 the message is reported and the calculation goes on: the call returns normally,
  // with zero results.
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 0);
  // The phases were reduced before the norm was found to vanish.
  EXPECT_EQ(Atom_Parameters.Atom_Value(2, 22), 10.0f);
}

TEST(OrbitalFormFactors, RadialCodesUpToTheOrbitalsLUseTheTables) {
  Engine_Test_State state;
  Allocate_Model_Arrays(6);
  // Species 2 of pattern 1: <j0> .. <j6> blocks of our own.
  const std::array<std::array<float, 7>, 4> blocks = {{
      {0.40f, 13.0f, 0.60f, 4.9f, -0.03f, 0.35f, 0.004f},
      {1.40f, 12.0f, 3.30f, 4.1f, 1.20f, 1.00f, 0.010f},
      {-1.30f, 9.0f, 1.80f, 5.0f, 0.20f, 1.40f, 0.002f},
      {0.50f, 8.0f, -0.30f, 3.0f, 0.10f, 1.10f, 0.001f},
  }};
  // The coefficients of one species lie in a single column, seven for each order and counted from
  // 1: the first one of <j4> (b = 2) is 7 * 2 + 0 + 1 = 15.
  for (std::size_t b = 0; b < 4; ++b)
    for (std::size_t k = 0; k < 7; ++k) Species_Coeff(static_cast<int>(7 * b + k + 1), 2, 1) = blocks[b][k];
  struct Case {
    int l, code;
    bool tabulated;
  };
  const std::vector<Case> cases = {{1, 1, true}, {2, 2, true}, {3, 2, true}, {3, 3, true}, {2, 3, false}, {3, 4, false}};
  const float s2 = 0.09f;
  std::array<float, 4> table{}, unused{};
  Tabulated_Radial_Integrals(1, 2, s2, table, unused);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const int atom = static_cast<int>(k) + 1;
    const Case& c = cases[k];
    Orbital o{c.l, c.code, 1.0f, std::vector<float>(static_cast<std::size_t>(2 * c.l + 1), 0.0f),
              std::vector<float>(static_cast<std::size_t>(2 * c.l + 1), 0.0f), 7.0f};
    o.amplitudes.back() = 1.0f;  // (l,0,+) alone
    load(atom, o);
    // The atom is tied to species 2, whose coefficients were filled above, by the negative entry
    // -2.
    Atom_Species(atom, 2, 1) = -2;
    // Along z the (l,0,+) density sees every order: its F1 is a fixed sum of
    // the integrals; compare the model with the same sum of the table.
    float F1 = 0.0f, F2 = 0.0f;
    Multipole_Type_Dispatch(1, atom, s2, {0.0f, 0.0f, 1.0f}, F1, F2);
    std::array<float, 4> R{}, dR{};
    if (c.tabulated) {
      R = table;
    } else {
      // The orders 0, 2, .., 2l need l + 1 integrals, so the spans cover that many entries of R:
      // three for l = 2. The last entry then stays 0 and is not read in the sum below.
      Hydrogen_Like_Radial(c.code, c.l, 2 * c.l, 7.0f, Q_of(s2), std::span<float>(R.data(), static_cast<std::size_t>(c.l + 1)),
                           std::span<float>(dR.data(), static_cast<std::size_t>(c.l + 1)));
    }
    // The density of y(l,0,+)^2 along z: sum over L of i^L R_L 4 pi G_L
    // y(L,0,+)(z), with G_L its Gaunt coefficient.
    double expect = R[0];
    const auto h = mi::Orbital_Density_Harmonics(c.l);
    for (std::size_t i = 0; i < h.size(); ++i) {
      // The sum started with R[0], which is the whole term of L = 0. Along z the harmonics with M
      // other than 0 vanish, so one harmonic remains for each higher order.
      if (h[i].M != 0) continue;
      // 2l is the position of (l,0,+), the last of the 2l + 1 amplitudes, which is the one set to
      // 1 above.
      const float G = mi::Orbital_Gaunt(c.l, 2 * c.l, 2 * c.l, static_cast<int>(i));
      // i^L for even L: -1 for L = 2, +1 for L = 4 and -1 for L = 6. L/2 is also the position of
      // the integral in R.
      const double sign = (h[i].L / 2) % 2 == 0 ? 1.0 : -1.0;
      expect += sign * R[static_cast<std::size_t>(h[i].L / 2)] * 4.0 * pi * G *
                sh::tesseral_harmonic_vector(h[i].L, 0, 1, {0.0f, 0.0f, 1.0f});
    }
    EXPECT_NEAR(F1, 0.2696 * expect, 2e-6) << c.l << " code " << c.code;
  }
}

// ------------------------------------------------------------- sp hybrid
struct Hybrid {
  // With the radial code 0, np and ns are the shells of hydrogen-like functions; with -1 they are
  // the powers of r in Slater functions.
  std::array<int, 3> exponents{};  // np, ns, radial code
  // Occ is 19, the p amplitudes are 20, 21 and 23 with phases 22 and 24 for the last two, the s
  // amplitude is 25 with phase 26, and the exponents of p and s are 27 and 28.
  std::vector<float> parameters;   // 19..28
};

TEST(SpHybridFormFactor, DensityWithItsCrossTermAgreesWithADirectFourierTransform) {
  Engine_Test_State state;
  Allocate_Model_Arrays(2);
  struct Case {
    Hybrid h;
    std::function<double(double)> Rp, Rs;
  };
  const std::vector<Case> cases = {
      {{{2, 2, 0}, {0.9f, 0.5f, -0.3f, 35.0f, 0.6f, -70.0f, 0.55f, 120.0f, 3.0f, 2.5f}},
       [](double r) { return hydrogen(2, 1, 3.0, r); },
       [](double r) { return hydrogen(2, 0, 2.5, r); }},
      {{{1, 1, -1}, {1.2f, -0.4f, 0.6f, 80.0f, 0.3f, 25.0f, 0.7f, -40.0f, 4.0f, 3.0f}},
       [](double r) { return slater(1, 4.0, r); },
       [](double r) { return slater(1, 3.0, r); }},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const int atom = static_cast<int>(k) + 1;
    const Hybrid& h = cases[k].h;
    Set_Model_Atom(atom, "DISP", {h.exponents[0], h.exponents[1], h.exponents[2], 0, 0, 0}, h.parameters);
    const std::vector<float>& p = h.parameters;
    // One norm covers the p amplitudes and the s amplitude together. In the first case the squares
    // 0.25 + 0.09 + 0.36 + 0.3025 add up to 1.0025. Separate norms would change the share of s
    // against p.
    const double norm = std::sqrt(p[1] * p[1] + p[2] * p[2] + p[4] * p[4] + p[6] * p[6]);
    // c_a of y(1,1,+), y(1,1,-), y(1,0,+) and of the s function.
    const std::array<double, 4> amplitude = {p[1] / norm, p[2] / norm, p[4] / norm, p[6] / norm};
    const std::array<double, 4> phase = {0.0, p[3] * pi / 180.0, p[5] * pi / 180.0, p[7] * pi / 180.0};
    const std::array<std::array<int, 2>, 3> harmonics = {{{1, 1}, {1, 0}, {0, 1}}};  // m, p of l = 1
    const auto p_part = [=](double theta, double phi, bool imaginary) {
      double sum = 0.0;
      for (std::size_t a = 0; a < 3; ++a)
        sum += amplitude[a] * reference_y(1, harmonics[a][0], harmonics[a][1], theta, phi) *
               (imaginary ? std::sin(phase[a]) : std::cos(phase[a]));
      return sum;
    };
    const double occ = p[0], y00 = 0.5 / std::sqrt(pi);
    const auto Rp = cases[k].Rp, Rs = cases[k].Rs;
    // |Rp sum c_a y_a + Rs c_s y00|^2 as three separable terms.
    const std::vector<Density_Term> rho = {
        {[=](double r) { return occ * Rp(r) * Rp(r); },
         [=](double t, double f) { return std::pow(p_part(t, f, false), 2) + std::pow(p_part(t, f, true), 2); }},
        {[=](double r) { return occ * Rs(r) * Rs(r); }, [=](double, double) { return amplitude[3] * amplitude[3] * y00 * y00; }},
        {[=](double r) { return occ * Rp(r) * Rs(r); },
         [=](double t, double f) {
           // Twice the real part of the product of the p part with the conjugate s part. It
           // depends on the phase between them: a p part of a single phase 90 degrees away from
           // that of s gives no cross term.
           return 2.0 * amplitude[3] * y00 * (p_part(t, f, false) * std::cos(phase[3]) + p_part(t, f, true) * std::sin(phase[3]));
         }},
    };
    for (float s2 : {0.03f, 0.1f})
      for (const auto& u : three_directions) {
        const Result r = dispatch(atom, s2, u, false);
        const Transform t = fourier_transform(rho, Q_of(s2), {u[0], u[1], u[2]}, 12.0);
        EXPECT_NEAR(r.F1, 0.2696 * t.re, 1e-4 * 0.2696 * std::abs(t.re)) << k << " s2=" << s2;
        // The cross term changes sign under inversion, so it feeds the imaginary part and the two
        // squares feed the real one. The tolerance is taken from the real part, because the
        // imaginary part can be much smaller.
        EXPECT_NEAR(r.F2, 0.2696 * t.im, 1e-4 * 0.2696 * std::abs(t.re)) << k << " s2=" << s2;
        EXPECT_GT(std::abs(t.im), 1e-3) << "the cross term is seen";
      }
  }
}

TEST(SpHybridFormFactor, PureSAndPureOrbitals) {
  Engine_Test_State state;
  Allocate_Model_Arrays(4);
  // A pure s orbital: Occ <j0>_s for every direction, no imaginary part.
  Set_Model_Atom(1, "DISP", {2, 3, 0, 0, 0, 0}, {0.8f, 0.0f, 0.0f, 40.0f, 0.0f, 0.0f, 1.3f, 75.0f, 3.0f, 4.0f});
  for (const auto& u : three_directions) {
    float F1 = 0.0f, F2 = 0.0f;
    Orbital_Scattering_SP(1, 0.1f, u, F1, F2);
    std::array<float, 1> R{}, dR{};
    Hydrogen_Like_Radial(3, 0, 0, 4.0f, Q_of(0.1f), R, dR);
    // The single amplitude 1.3 is normalised to 1 and its phase 75 drops out, which leaves Occ
    // times <j0>. The direct call does not apply the factor 0.2696.
    EXPECT_NEAR(F1, 0.8f * R[0], 1e-6);
    EXPECT_EQ(F2, 0.0f);
  }
  // A pure p orbital is the DIPO orbital with the same radial function.
  for (const int code : {-1, 2}) {
    // The two types write the same radial function differently. DIPO packs the Slater power into
    // its code, so -1 is r^1; DISP keeps the power in np = 1 and uses -1 as a switch. The shell 2
    // is code 2 there, but np = 2 with code 0 here.
    const int np = code < 0 ? 1 : 2;
    Set_Model_Atom(2, "DISP", {np, 2, code < 0 ? -1 : 0, 0, 0, 0},
                   {0.8f, 0.5f, -0.3f, 35.0f, 0.6f, -70.0f, 0.0f, 0.0f, 3.0f, 2.5f});
    load(3, {1, code, 0.8f, {0.5f, -0.3f, 0.6f}, {0.0f, 35.0f, -70.0f}, 3.0f});
    for (const auto& u : three_directions) {
      const Result sp = dispatch(2, 0.12f, u, false), orbital = dispatch(3, 0.12f, u, false);
      EXPECT_NEAR(sp.F1, orbital.F1, 1e-6) << code;
      EXPECT_EQ(sp.F2, 0.0f);
    }
  }
  // Scaling the four amplitudes changes nothing, and the form factor does
  // not change along them.
  const std::vector<float> base = {1.2f, -0.4f, 0.6f, 80.0f, 0.3f, 25.0f, 0.7f, -40.0f, 4.0f, 3.0f};
  std::vector<float> scaled = base;
  // Positions 1, 2, 4 and 6 are parameters 20, 21, 23 and 25. The phases and exponents in between
  // must stay as they are, since scaling them would change the density.
  for (int k : {1, 2, 4, 6}) scaled[static_cast<std::size_t>(k)] *= 2.5f;
  Set_Model_Atom(2, "DISP", {1, 1, -1, 0, 0, 0}, base);
  Set_Model_Atom(3, "DISP", {1, 1, -1, 0, 0, 0}, scaled);
  Refine_Model_Parameters(2, 28);
  const Result one = dispatch(2, 0.08f, three_directions[2]), two = dispatch(3, 0.08f, three_directions[2]);
  EXPECT_NEAR(two.F1, one.F1, 1e-6);
  EXPECT_NEAR(two.F2, one.F2, 1e-6);
  for (const auto* dF : {&one.d.dF1, &one.d.dF2}) {
    double along = 0.0;
    for (int slot : {20, 21, 23, 25})
      along += static_cast<double>(base[static_cast<std::size_t>(slot - 19)]) * (*dF)[static_cast<std::size_t>(slot - 1)];
    EXPECT_NEAR(along, 0.0, 1e-6);
  }
}

TEST(SpHybridFormFactor, HydrogenLikeCrossTermNeedsTwoShells) {
  Engine_Test_State state;
  Allocate_Model_Arrays(1);
  // The p function of shell 2 and the s function of shell 1: the cross
  // integral needs a common shell of at least 2.
  Set_Model_Atom(1, "DISP", {2, 1, 0, 0, 0, 0}, {1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 2.0f, 2.0f});
  float F1 = 0.0f, F2 = 0.0f;
  // This failure throws, unlike the zero norm of an orbital, and the message is recorded before
  // the exception leaves the routine.
  EXPECT_THROW(Orbital_Scattering_SP(1, 0.1f, {0.0f, 0.0f, 1.0f}, F1, F2), Program_Stop);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Invalid n in hydrogen-like radial function");
}

// ------------------------------------------------------------ multipoles
// Exponents per bohr of the six terms (parameters 20, 22, 26, 32, 40, 50).
struct Multipole {
  // The powers n of r in the radial functions r^n exp(-zeta r), in the order of the six terms: two
  // monopoles, then l = 1 to 4.
  std::array<int, 6> powers{};
  std::vector<float> parameters = std::vector<float>(32, 0.0f);  // 19..50
  float& at(int parameter) { return parameters[static_cast<std::size_t>(parameter - 19)]; }
};

Multipole full_multipole() {
  Multipole m;
  m.powers = {0, 2, 2, 2, 4, 4};
  m.at(19) = 1.0f;
  m.at(20) = 3.0f;
  m.at(21) = 0.3f;
  m.at(22) = 2.2f;
  const std::array<float, 3> dipole = {0.05f, 0.12f, -0.08f};
  for (int k = 0; k < 3; ++k) m.at(23 + k) = dipole[static_cast<std::size_t>(k)];
  m.at(26) = 2.6f;
  // Gives -0.06, -0.02, 0.02, 0.06 and 0.10. The five values differ, so two exchanged harmonics
  // would change the result of the comparison.
  for (int k = 0; k < 5; ++k) m.at(27 + k) = 0.04f * static_cast<float>(k - 2) + 0.02f;
  m.at(32) = 2.4f;
  for (int k = 0; k < 7; ++k) m.at(33 + k) = 0.03f * static_cast<float>(3 - k) - 0.01f;
  m.at(40) = 3.2f;
  for (int k = 0; k < 9; ++k) m.at(41 + k) = 0.02f * static_cast<float>(k % 3) - 0.015f;
  m.at(50) = 3.6f;
  return m;
}

TEST(MultipoleModel, AgreesWithADirectFourierTransform) {
  Engine_Test_State state;
  Allocate_Model_Arrays(1);
  Multipole m = full_multipole();
  Set_Model_Atom(1, "MULT", m.powers, m.parameters);
  struct Term {
    int l, first, exponent, power;
  };
  // Two spherical terms come first, followed by one term for each l from 1 to 4. For l = 2 the
  // populations are 27 to 31 and the exponent 32, directly behind them; the last number selects
  // the power of r.
  const std::array<Term, 6> terms = {
      {{0, 19, 20, 0}, {0, 21, 22, 1}, {1, 23, 26, 2}, {2, 27, 32, 3}, {3, 33, 40, 4}, {4, 41, 50, 5}}};
  std::vector<Density_Term> rho;
  std::array<std::array<double, 9>, 5> norms{};  // by l and m + l
  for (int l = 0; l <= 4; ++l)
    for (int mm = -l; mm <= l; ++mm)
      norms[static_cast<std::size_t>(l)][static_cast<std::size_t>(mm + l)] = reference_density_norm(l, std::abs(mm), mm < 0 ? 0 : 1);
  for (const Term& t : terms) {
    // The parameters are exponents per bohr; dividing by a0 expresses them in the length unit of r
    // used by the transform.
    const double zeta = m.at(t.exponent) / a0;
    const int n = m.powers[static_cast<std::size_t>(t.power)];
    // Normalises the radial function: the integral of r^(n+2) exp(-zeta r) is (n+2)!/zeta^(n+3).
    // For n = 2 this gives N = zeta^5/24. The populations then count electrons, whatever the
    // exponent is.
    const double N = std::pow(zeta, n + 3) / factorial(n + 2);
    std::vector<double> populations;
    for (int k = 0; k <= 2 * t.l; ++k) populations.push_back(m.at(t.first + k));
    rho.push_back({[=](double r) { return N * std::pow(r, n) * std::exp(-zeta * r); },
                   [=, l = t.l](double theta, double phi) {
                     double sum = 0.0;
                     for (int mm = -l; mm <= l; ++mm) {
                       const auto k = static_cast<std::size_t>(mm + l);
                       sum += populations[k] * norms[static_cast<std::size_t>(l)][k] *
                              reference_y(l, std::abs(mm), mm < 0 ? 0 : 1, theta, phi);
                     }
                     return sum;
                   }});
  }
  for (float s2 : {0.03f, 0.1f})
    for (const auto& u : three_directions) {
      const Result r = dispatch(1, s2, u, false);
      const Transform t = fourier_transform(rho, Q_of(s2), {u[0], u[1], u[2]}, 14.0);
      EXPECT_NEAR(r.F1, 0.2696 * t.re, 2e-4 * 0.2696 * std::abs(t.re)) << s2;
      // The dipole and octupole are odd under inversion and make up the imaginary part, while the
      // even orders make up the real one. The real part sets the scale of this tolerance too.
      EXPECT_NEAR(r.F2, 0.2696 * t.im, 2e-4 * 0.2696 * std::abs(t.re)) << s2;
    }
}

TEST(MultipoleModel, TermsWithoutExponentMonopoleAndEvenOrders) {
  Engine_Test_State state;
  Allocate_Model_Arrays(4);
  // Exponents 0 or below drop their terms, whatever their populations.
  Multipole m = full_multipole();
  Set_Model_Atom(1, "MULT", m.powers, m.parameters);
  Multipole dropped = m, cleared = m;
  // One atom loses the dipole through the exponent 0 and the octupole through -1, the other has
  // the populations of the same two terms set to 0. Equal results show that the exponent alone
  // switches a term off.
  dropped.at(26) = 0.0f;
  dropped.at(40) = -1.0f;
  for (int k = 23; k <= 25; ++k) cleared.at(k) = 0.0f;
  for (int k = 33; k <= 39; ++k) cleared.at(k) = 0.0f;
  Set_Model_Atom(2, "MULT", m.powers, dropped.parameters);
  Set_Model_Atom(3, "MULT", m.powers, cleared.parameters);
  // Refining up to 50 makes the zeros checked below meaningful: they come from the dropped terms
  // and not from the clearing of fixed parameters.
  Refine_Model_Parameters(2, 50);
  for (const auto& u : three_directions) {
    const Result a = dispatch(2, 0.1f, u), b = dispatch(3, 0.1f, u);
    EXPECT_NEAR(a.F1, b.F1, 1e-7);
    // With the two odd terms gone, the even orders that remain have no imaginary part.
    EXPECT_EQ(a.F2, 0.0f);
    for (int k : {23, 24, 25, 26, 33, 36, 39, 40}) {
      EXPECT_EQ(a.d.dF1_of(k), 0.0f) << k;
      EXPECT_EQ(a.d.dF2_of(k), 0.0f) << k;
    }
  }
  // The monopole alone: 1 at s2 = 0 in every direction, also for a power
  // whose normalisation needs 13! (beyond a 32-bit factorial).
  for (int power : {2, 11}) {
    // The other five exponents keep their default 0, which drops their terms, so the powers 0
    // given for them have no effect.
    Multipole mono;
    mono.powers = {power, 0, 0, 0, 0, 0};
    mono.at(19) = 1.0f;
    mono.at(20) = 2.5f;
    Set_Model_Atom(4, "MULT", mono.powers, mono.parameters);
    float F1 = 0.0f, F2 = 0.0f;
    for (const auto& u : three_directions) {
      Multipole_Model(4, 0.0f, u, F1, F2);
      EXPECT_NEAR(F1, 1.0f, 1e-6) << power;
      EXPECT_EQ(F2, 0.0f);
    }
  }
}

// ----------------------------------------------------------- derivatives
// Every refined parameter's derivative of F1 and F2 against a central
// difference through the dispatch.
void expect_central_differences(int atom, int last, float s2, const std::array<float, 3>& u, const std::string& name) {
  Refine_Model_Parameters(atom, last);
  const Result r = dispatch(atom, s2, u);
  for (int k = 19; k <= last; ++k) {
    // A reference to the stored parameter, because the dispatch reads the atom's parameters from
    // there. It has to be put back after the two evaluations, or the following differences would
    // be taken around a shifted model.
    float& p = Atom_Parameters.Atom_Value(atom, k);
    const float value = p;
    // One percent of the value, but at least 0.01, so that a small or zero parameter still gets a
    // usable step: 40 degrees moves by 0.4, a population of 0.05 by 0.01.
    const float h = std::max(1e-2f * std::abs(value), 1e-2f);
    p = value + h;
    const Result up = dispatch(atom, s2, u, false);
    p = value - h;
    const Result down = dispatch(atom, s2, u, false);
    p = value;
    const double step = 2.0 * static_cast<double>(h);
    const double fd1 = (static_cast<double>(up.F1) - down.F1) / step, fd2 = (static_cast<double>(up.F2) - down.F2) / step;
    // The absolute part 2e-5 covers derivatives near 0, where the difference of two
    // single-precision results is mostly rounding and a relative bound could not be met.
    EXPECT_NEAR(r.d.dF1_of(k), fd1, 1e-3 * std::abs(fd1) + 2e-5) << name << " dF1 by " << k;
    EXPECT_NEAR(r.d.dF2_of(k), fd2, 1e-3 * std::abs(fd2) + 2e-5) << name << " dF2 by " << k;
  }
}

TEST(ModelDerivatives, EveryParameterAgainstCentralDifferences) {
  Engine_Test_State state;
  Allocate_Model_Arrays(7);
  load(1, {1, 2, 0.8f, {0.5f, 0.7f, -0.4f}, {0.0f, 40.0f, -75.0f}, 3.0f});
  load(2, {2, 3, 1.1f, {0.3f, -0.5f, 0.6f, 0.2f, 0.45f}, {0.0f, 30.0f, 110.0f, -60.0f, 15.0f}, 6.0f});
  load(3, {3, -3, 0.9f, {0.2f, 0.4f, -0.3f, 0.5f, 0.1f, -0.35f, 0.6f}, {0.0f, 20.0f, -45.0f, 100.0f, 170.0f, -130.0f, 65.0f}, 5.0f});
  load(4, {2, -2, 1.0f, {0.3f, -0.5f, 0.6f, 0.2f, 0.45f}, {0.0f, 30.0f, 110.0f, -60.0f, 15.0f}, 4.0f});
  Set_Model_Atom(5, "DISP", {2, 2, 0, 0, 0, 0}, {0.9f, 0.5f, -0.3f, 35.0f, 0.6f, -70.0f, 0.55f, 120.0f, 3.0f, 2.5f});
  Set_Model_Atom(6, "DISP", {1, 1, -1, 0, 0, 0}, {1.2f, -0.4f, 0.6f, 80.0f, 0.3f, 25.0f, 0.7f, -40.0f, 4.0f, 3.0f});
  Multipole m = full_multipole();
  Set_Model_Atom(7, "MULT", m.powers, m.parameters);
  // Atom and its last parameter: Zeff of the p, d and f orbitals (25, 29, 33), the s exponent of
  // the hybrids (28) and the last exponent of the multipole expansion (50). A larger number would
  // test slots that the model does not use.
  const std::vector<std::pair<int, int>> atoms = {{1, 25}, {2, 29}, {3, 33}, {4, 29}, {5, 28}, {6, 28}, {7, 50}};
  for (const auto& [atom, last] : atoms)
    for (float s2 : {0.05f, 0.2f})
      expect_central_differences(atom, last, s2, three_directions[2], at1(Atom_Parameters.Atom_Type, atom) + " atom " +
                                                                          std::to_string(atom) + " s2 " + std::to_string(s2));
}

// --------------------------------------------------------------- dispatch
TEST(ModelDispatch, FixedParametersUpTo32AndOtherTypes) {
  Engine_Test_State state;
  Allocate_Model_Arrays(4);
  load(1, {3, -3, 0.9f, {0.2f, 0.4f, -0.3f, 0.5f, 0.1f, -0.35f, 0.6f}, {0.0f, 20.0f, -45.0f, 100.0f, 170.0f, -130.0f, 65.0f}, 5.0f});
  Multipole m = full_multipole();
  Set_Model_Atom(2, "MULT", m.powers, m.parameters);
  for (int atom : {1, 2}) {
    // The models' parameters start at 19, so refining up to 18 leaves the whole model fixed.
    Refine_Model_Parameters(atom, 18);  // all fixed
    Result r;
    r.d.dF1.fill(4.0f);
    r.d.dF2.fill(4.0f);
    Multipole_Type_Dispatch(1, atom, 0.1f, three_directions[2], r.F1, r.F2, &r.d);
    for (int k = 1; k <= 32; ++k) {
      EXPECT_EQ(r.d.dF1_of(k), 0.0f) << atom << " " << k;
      EXPECT_EQ(r.d.dF2_of(k), 0.0f) << atom << " " << k;
    }
    // Above 32 the model's derivatives stay: Zeff of the f orbital, the
    // octupole and hexadecapole of the expansion.
    EXPECT_NE(atom == 1 ? r.d.dF1_of(33) : r.d.dF2_of(33), 0.0f) << atom;
    if (atom == 2) {
      EXPECT_NE(r.d.dF2_of(35), 0.0f);
      // Slot 45 is the hexadecapole population with m = 0 (41 + 4). Its order is even, so it is
      // seen in F1.
      EXPECT_NE(r.d.dF1_of(45), 0.0f);
    }
    // Asking for derivatives must not alter the form factor itself, hence the exact comparison.
    const Result plain = dispatch(atom, 0.1f, three_directions[2], false);
    EXPECT_EQ(plain.F1, r.F1);
    EXPECT_EQ(plain.F2, r.F2);
  }
  // Other types run no model: what was passed, times 0.2696.
  at1(Atom_Parameters.Atom_Type, 3) = "XYZW";
  // The name does not select a model, so this atom behaves as the one of type XYZW.
  at1(Atom_Parameters.Atom_Type, 4) = "OCTU";
  Result r;
  r.d.dF1.fill(4.0f);
  r.F1 = 2.0f;
  r.F2 = -1.0f;
  Multipole_Type_Dispatch(1, 3, 0.1f, three_directions[0], r.F1, r.F2, &r.d);
  EXPECT_FLOAT_EQ(r.F1, 2.0f * 0.2696f);
  EXPECT_FLOAT_EQ(r.F2, -0.2696f);
  // The derivatives were filled with 4 before the call and are cleared even though no model runs,
  // so the caller does not read old values.
  EXPECT_EQ(r.d.dF1, (std::array<float, Model_Parameter_Slots>{}));
  r.F1 = r.F2 = 0.0f;
  Multipole_Type_Dispatch(1, 4, 0.1f, three_directions[0], r.F1, r.F2);
  EXPECT_EQ(r.F1, 0.0f);
  EXPECT_EQ(r.F2, 0.0f);
}

}  // namespace
