// Real spherical and cubic harmonics: published values, a second method
// (the standard library's Legendre functions), orthonormality by quadrature
// and invariance of the cubic harmonics under the cubic point groups.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // pi
#include "tlvr_spherical_harmonics.h"

namespace sh = tlvr::spherical_harmonics;

namespace {

using Vec = std::array<float, 3>;
using tlvr::math_general::pi;

// Gauss-Legendre nodes and weights on [-1, 1] by Newton iteration.
std::vector<std::pair<double, double>> gauss_legendre(int n) {
  std::vector<std::pair<double, double>> r;
  for (int i = 0; i < n; ++i) {
    // Starting guess for root i, counted down from x near 1. For n = 2 and i = 0 it gives
    // cos(0.942) = 0.588, close to the root 0.57735, so Newton settles on the intended root and no
    // root is found twice.
    double x = std::cos(pi * (i + 0.75) / (n + 0.5));
    double dp = 0;
    for (int it = 0; it < 100; ++it) {
      // P_0 and P_1 start the three-term recurrence; after the loop p1 holds P_n and p0 holds
      // P_(n-1), which the derivative needs as well.
      double p0 = 1, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // The derivative of P_n from P_n and P_(n-1). The divisor is not zero because the roots lie
      // strictly inside (-1, 1).
      dp = n * (x * p1 - p0) / (x * x - 1);
      const double dx = p1 / dp;
      x -= dx;
      if (std::abs(dx) < 1e-15) break;
    }
    // The derivative comes from the last pass, just before the final step in x, which is below
    // 1e-15 once converged. For n = 2, x^2 = 1/3 and P_2' = 3x give a weight of 2 / (2/3 * 3) = 1.
    r.emplace_back(x, 2.0 / ((1 - x * x) * dp * dp));
  }
  return r;
}

// Directions of a product rule over the sphere (Gauss-Legendre in cos theta,
// equal steps in phi) exact for harmonics up to degree 2n - 1.
struct Sphere_Point {
  // Each point holds one direction twice, in degrees for the angle routines and as a unit vector
  // for the vector routines, so both can be integrated with the same weight. The weights add up to
  // 4 pi.
  float theta_deg, phi_deg;
  Vec u;
  double w;
};
std::vector<Sphere_Point> sphere_rule(int n) {
  std::vector<Sphere_Point> pts;
  // With 2n equal steps the sums of cos(m phi) and sin(m phi) vanish for m = 1 to 2n - 1, which
  // matches the degree the Gauss rule in cos theta integrates exactly.
  const int nphi = 2 * n;
  for (const auto& [x, wx] : gauss_legendre(n)) {
    const double theta = std::acos(x);
    for (int k = 0; k < nphi; ++k) {
      const double phi = 2 * pi * (k + 0.5) / nphi;
      // Everything is computed in double and narrowed only here, since the routines under test
      // take single precision.
      pts.push_back({static_cast<float>(theta * 180 / pi), static_cast<float>(phi * 180 / pi),
                     {static_cast<float>(std::sin(theta) * std::cos(phi)),
                      static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(x)},
                     wx * 2 * pi / nphi});
    }
  }
  return pts;
}

// A spread of directions, none along the axes.
std::vector<Vec> sample_directions() {
  std::vector<Vec> v;
  for (int i = 0; i < 12; ++i) {
    // Theta runs from 0.13 to 2.77 and phi from 0.41 to 6.24 radians, so the points go from near
    // one pole towards the other and nearly once around. Being fixed, they make failures
    // repeatable.
    const double t = 0.13 + 0.24 * i, p = 0.41 + 0.53 * i;
    v.push_back({static_cast<float>(std::sin(t) * std::cos(p)), static_cast<float>(std::sin(t) * std::sin(p)),
                 static_cast<float>(std::cos(t))});
  }
  return v;
}

TEST(Legendre, PublishedValuesAndOutOfRange) {
  struct Case {
    int l, m;
    float x;
    float expected;
  } cases[] = {
      {1, 1, 0.5f, -0.8660254f}, {2, 0, 0.5f, -0.125f}, {3, 4, 0.1f, 0.0f}, {2, 1, 1.5f, 0.0f},
      {2, -1, 0.3f, 0.0f},       {0, 0, 0.7f, 1.0f},    {3, 3, 0.0f, -15.0f}, {4, 2, 1.0f, 0.0f},
      {3, 0, -1.0f, -1.0f},      {2, 2, 0.6f, 1.92f},
  };
  // The expected values include the factor (-1)^m: P_1^1(0.5) = -sqrt(0.75) = -0.866 and P_3^3(0)
  // = -15, while P_2^2(0.6) = 3 * 0.64 = 1.92 stays positive. An order above l, a negative order
  // or |x| above 1 must give 0.
  for (const auto& c : cases) EXPECT_NEAR(sh::legendre_plm(c.l, c.m, c.x), c.expected, 2e-6f) << c.l << "," << c.m;
}

// The standard library's functions lack the (-1)^m factor.
TEST(Legendre, AgreesWithStandardLibrary) {
  for (int l = 0; l <= 12; ++l)
    for (int m = 0; m <= l; ++m)
      for (float x : {-0.95f, -0.5f, -0.1f, 0.0f, 0.33f, 0.8f, 0.999f}) {
        const double truth = ((m % 2) ? -1.0 : 1.0) * std::assoc_legendre(l, m, static_cast<double>(x));
        // Relative above 1 and absolute below it: at l = m = 12 the leading factor is 23!! =
        // 3.2e11, so an absolute limit would be out of reach of single precision, while a purely
        // relative one would fail near the zeros.
        EXPECT_NEAR(sh::legendre_plm(l, m, x), truth, 3e-5 * std::max(1.0, std::abs(truth)))
            << "l=" << l << " m=" << m << " x=" << x;
      }
}

TEST(TesseralHarmonics, PublishedValuesOfTheVectorForm) {
  // The zero vector has no direction, so degree 1 must give 0 there, but the constant harmonic
  // keeps its value 1/sqrt(4 pi) = 0.28209478. Vectors such as {0, 0, 2} and {0, 5, 0} must give
  // the same result as their unit vectors, and the negative values along x and y come from the
  // (-1)^m phase.
  struct Case {
    int l, m, p;
    Vec u;
    float expected;
  } cases[] = {
      {1, 0, 1, {0, 0, 2}, 0.48860252f},  {1, 1, 1, {0, 0, 1}, 0.0f},   {0, 0, 1, {0, 0, 0}, 0.28209478f},
      // The sine harmonic of order 0 vanishes, as in the angle form.
      {0, 0, -1, {3, 1, 2}, 0.0f}, {1, 0, 1, {0, 0, 0}, 0.0f},   {1, 1, 1, {1, 0, 0}, -0.48860252f},
      {1, 1, -1, {1, 0, 0}, 0.0f},        {1, 1, -1, {0, 5, 0}, -0.48860252f},
      {1, 0, 1, {0, 0, -1}, -0.48860252f}, {2, 3, 1, {1, 1, 1}, 0.0f}, {2, -1, 1, {1, 1, 1}, 0.0f},
      // A vector within the unit-length tolerance and a rounding above the pole.
      {1, 0, 1, {0, 0, 1.000005f}, 0.48860252f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(sh::tesseral_harmonic_vector(c.l, c.m, c.p, c.u), c.expected, 1e-6f)
        << c.l << "," << c.m << "," << c.p;
}

// The vector form takes only the direction: at every length from 1e-30 to
// 3e38, and as close to the poles as single precision goes, it gives the
// harmonic of the angles (mpmath, legenp with its Condon-Shortley phase,
// at the directions' angles, all exact in single but 0.2 and 0.01); so
// does the angle form near the poles.
TEST(TesseralHarmonics, EveryLengthAndTheNeighbourhoodOfThePoles) {
  struct Case {
    int l, m, p;
    double theta, phi;  // degrees
    double expected;    // mpmath
    const char* form;   // "y", "density", "cubic"
  };
  // The density row expects the "y" value for the same l, m and p times the normalisation
  // 0.68646848 of l = 2, m = 2, which NormalisationCheckValues also lists.
  const Case cases[] = {
      {1, 0, 1, 30, 100, 0.423142187661, "y"},
      {2, 2, -1, 30, 100, -0.0467091963527, "y"},
      {2, 2, 1, 30, 100, -0.12833246226, "y"},
      {2, 2, -1, 30, 100, -0.0467091963527 * 0.68646848, "density"},
      {4, 1, 1, 30, 100, 0.0344905063493, "cubic"},
      // Within 0.26 degrees of a pole, where the azimuth still counts.
      {1, 1, -1, 0.2, 90, -0.00170554104966, "y"},
      {1, 1, 1, 0.2, 90, 0.0, "y"},
      {3, 1, 1, 0.01, 45, -0.000225622321863, "y"},
      {2, 1, -1, 179.875, -60, -0.0020642264175, "y"},
  };
  for (const Case& c : cases) {
    const double t = c.theta * pi / 180, f = c.phi * pi / 180;
    const double unit[3] = {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
    // The upward recurrence in single loses a few digits to cancellation
    // (P_4 at 30 degrees): 1e-5 of the value.
    const double tol = 1e-5 * std::abs(c.expected) + 1e-9;
    // The extremes defeat a plain sum of squares in single precision: 1e-30 squared underflows to
    // 0 and 2e19 squared is 4e38, above the largest float of about 3.4e38. The last length, 3e38,
    // lies just under that limit itself.
    for (double length : {1e-30, 1e-5, 3.1e-3, 1.0, 2e19, 1e30, 3e38}) {
      // Scaling happens in double, so only the narrowing of each component rounds.
      const Vec u = {static_cast<float>(unit[0] * length), static_cast<float>(unit[1] * length),
                     static_cast<float>(unit[2] * length)};
      const std::string form = c.form;
      // The cubic form takes p as its index j; the m of that row serves only the failure message.
      const double got = form == "y"         ? sh::tesseral_harmonic_vector(c.l, c.m, c.p, u)
                         : form == "density" ? sh::tesseral_harmonic_density(c.l, c.m, c.p, u)
                                             : sh::cubic_harmonic_vector(c.l, c.p, u);
      // The constant 1e-9 in tol carries the case whose expected value is 0, where the relative
      // part vanishes.
      EXPECT_NEAR(got, c.expected, tol) << form << " " << c.l << "," << c.m << "," << c.p << " at |u| " << length;
    }
    // Angles carry no length, so this form is checked once for each case, outside the length loop.
    if (std::string(c.form) == "y") {
      EXPECT_NEAR(sh::tesseral_harmonic_angles(c.l, c.m, c.p, static_cast<float>(c.theta), static_cast<float>(c.phi)),
                  c.expected, tol)
          << "angles " << c.l << "," << c.m << "," << c.p;
    }
  }
  // A vector with a component that is no number has no direction.
  EXPECT_TRUE(std::isnan(sh::tesseral_harmonic_vector(2, 1, 1, {0, 0, std::nanf("")})));
}

// Y_lm of the standard library (with its phase) gives the real harmonics:
// y_lm+ = sqrt(2) Y_lm(theta, 0) cos(m phi), y_lm- = sqrt(2) Y_lm(theta, 0) sin(m phi).
TEST(TesseralHarmonics, AnglesAndVectorAgreeWithStandardLibrary) {
  for (int l = 0; l <= 20; ++l)
    for (int m = 0; m <= l; ++m)
      for (int p : {1, -1}) {
        // The sine harmonic of order 0 is zero by definition, while the formula below would take
        // its m == 0 branch and return the cosine one.
        if (m == 0 && p == -1) continue;
        for (const Vec& u : sample_directions()) {
          // The angles are recovered from the rounded components, so the reference belongs to the
          // very direction the routine receives and not to the one before rounding.
          const double theta = std::acos(static_cast<double>(u[2]));
          const double phi = std::atan2(static_cast<double>(u[1]), static_cast<double>(u[0]));
          const double ylm = std::sph_legendre(l, m, theta);
          const double truth =
              m == 0 ? ylm : std::sqrt(2.0) * ylm * (p == 1 ? std::cos(m * phi) : std::sin(m * phi));
          // The allowance grows with the degree, from 2e-5 at l = 0 to 1.2e-4 at l = 20.
          const double tol = 2e-5 * (1.0 + l / 4.0);
          EXPECT_NEAR(sh::tesseral_harmonic_vector(l, m, p, u), truth, tol) << l << "," << m << "," << p;
          const auto td = static_cast<float>(theta * 180 / pi), pd = static_cast<float>(phi * 180 / pi);
          EXPECT_NEAR(sh::tesseral_harmonic_angles(l, m, p, td, pd), truth, tol) << l << "," << m << "," << p;
        }
      }
  EXPECT_NEAR(sh::tesseral_harmonic_angles(2, 2, 1, 90, 0), sh::tesseral_harmonic_vector(2, 2, 1, {1, 0, 0}),
              1e-6f);
}

TEST(TesseralHarmonics, OrthonormalOverTheSphere) {
  // With n = 16 the rule is exact up to degree 31, and a product of two harmonics of degree 8
  // reaches only 16. What is left over is therefore rounding, not quadrature error.
  const auto rule = sphere_rule(16);
  struct Index {
    int l, m, p;
  };
  std::vector<Index> idx;
  for (int l = 0; l <= 8; ++l)
    for (int m = 0; m <= l; ++m) {
      // A degree l contributes 2l + 1 functions: l + 1 cosine ones and l sine ones, without the
      // vanishing sine of order 0. Degrees 0 to 8 give 81 functions.
      idx.push_back({l, m, 1});
      if (m > 0) idx.push_back({l, m, -1});
    }
  // Values of every harmonic at every point, by both routines.
  std::vector<std::vector<double>> by_vector, by_angles;
  // The values are tabulated once, 81 functions at 16 * 32 = 512 points, because the pair loop
  // below uses each of them many times.
  for (const auto& h : idx) {
    by_vector.emplace_back();
    by_angles.emplace_back();
    for (const auto& q : rule) {
      by_vector.back().push_back(sh::tesseral_harmonic_vector(h.l, h.m, h.p, q.u));
      by_angles.back().push_back(sh::tesseral_harmonic_angles(h.l, h.m, h.p, q.theta_deg, q.phi_deg));
    }
  }
  for (std::size_t a = 0; a < idx.size(); ++a)
    for (std::size_t b = a; b < idx.size(); ++b) {
      // Since b starts at a, each pair is integrated once; the overlap is symmetric.
      double s_vec = 0, s_ang = 0;
      for (std::size_t q = 0; q < rule.size(); ++q) {
        s_vec += rule[q].w * by_vector[a][q] * by_vector[b][q];
        s_ang += rule[q].w * by_angles[a][q] * by_angles[b][q];
      }
      const double expected = a == b ? 1.0 : 0.0;
      EXPECT_NEAR(s_vec, expected, 2e-5) << idx[a].l << idx[a].m << idx[a].p << " " << idx[b].l << idx[b].m;
      EXPECT_NEAR(s_ang, expected, 2e-5) << idx[a].l << idx[a].m << idx[a].p << " " << idx[b].l << idx[b].m;
    }
}

// D(l, m) recovered as density / harmonic at a direction where both are large.
TEST(DensityHarmonics, NormalisationCheckValues) {
  struct Case {
    int l, m;
    double d;
  } cases[] = {
      {1, 0, 0.65147001},  {1, 1, 0.65146995},  {2, 0, 0.65552908},  {2, 1, 0.68646836},  {2, 2, 0.68646848},
      {3, 0, 0.65613419},  {3, 1, 0.70087814},  {3, 2, 0.69189525},  {3, 3, 0.71929145},  {4, 0, 0.65620995},
      {4, 1, 0.70847464},  {4, 2, 0.69879586},  {4, 3, 0.70616263},  {4, 4, 0.74899834},  {10, 0, 0.65590489},
      {10, 1, 0.72189069}, {10, 2, 0.71663243}, {10, 3, 0.71390414}, {10, 4, 0.71415144}, {5, 5, 0.77591383},
      {6, 6, 0.80047959},  {7, 7, 0.82308108},  {8, 8, 0.84402764},  {9, 9, 0.86356682},  {10, 10, 0.88188988},
  };
  // Not a unit vector, which does no harm: both functions in the ratio depend on the direction
  // alone.
  const Vec u = {0.3f, 0.5f, 0.6f};
  for (const auto& c : cases)
    for (int p : {1, -1}) {
      if (c.m == 0 && p == -1) continue;
      const double y = sh::tesseral_harmonic_vector(c.l, c.m, p, u);
      // Guards the division below: close to a node of the harmonic the ratio would magnify
      // rounding beyond the tolerance.
      ASSERT_GT(std::abs(y), 1e-3) << c.l << "," << c.m;
      EXPECT_NEAR(sh::tesseral_harmonic_density(c.l, c.m, p, u) / y, c.d, 1.3e-5 * c.d) << c.l << "," << c.m;
      // This function names the component 1 for cosine and 2 for sine, while the harmonics take p
      // = 1 and -1.
      EXPECT_NEAR(sh::density_normalisation(c.l, c.m, p == 1 ? 1 : 2), c.d, 1.3e-5 * c.d) << c.l << "," << c.m;
    }
  EXPECT_DOUBLE_EQ(sh::density_normalisation(0, 0, 1), 0.28209481);
  // The rejected cases are a sine component of order 0, an order above the degree, a degree above
  // 10, a negative degree, a negative order and a component other than 1 or 2.
  for (const auto& [l, m, c] : {std::array{2, 0, 2}, {3, 4, 1}, {11, 0, 1}, {-1, 0, 1}, {2, -1, 1}, {2, 1, 3}})
    EXPECT_EQ(sh::density_normalisation(l, m, c), 0.0) << l << "," << m << "," << c;
}

TEST(DensityHarmonics, MonopoleAndOutOfRange) {
  // 0.0795775 is 1/(4 pi), the product of D(0, 0) and the constant harmonic, 0.28209^2. The
  // monopole thus integrates to 1 over the sphere, unlike the higher functions in the next test.
  for (const Vec& u : sample_directions()) EXPECT_NEAR(sh::tesseral_harmonic_density(0, 0, 1, u), 0.0795775f, 1e-7f);
  const Vec u = {0.3f, 0.5f, 0.6f};
  EXPECT_EQ(sh::tesseral_harmonic_density(11, 0, 1, u), 0.0f);
  EXPECT_EQ(sh::tesseral_harmonic_density(3, 4, 1, u), 0.0f);
  EXPECT_EQ(sh::tesseral_harmonic_density(3, -1, 1, u), 0.0f);
  EXPECT_EQ(sh::tesseral_harmonic_density(3, 0, -1, u), 0.0f);
}

// The absolute integral of each density function over the sphere is 2.
TEST(DensityHarmonics, AbsoluteIntegralIsTwo) {
  // The absolute value puts kinks at the nodes, so a Gauss rule would lose its exactness; a fine
  // midpoint grid with a tolerance of 1e-3 is used instead.
  const int n_theta = 400, n_phi = 400;
  for (auto [l, m, p] : {std::array{1, 0, 1}, std::array{2, 1, -1}, std::array{3, 2, 1}, std::array{5, 3, -1}}) {
    double s = 0;
    for (int i = 0; i < n_theta; ++i) {
      const double t = pi * (i + 0.5) / n_theta;
      for (int k = 0; k < n_phi; ++k) {
        const double f = 2 * pi * (k + 0.5) / n_phi;
        const Vec u = {static_cast<float>(std::sin(t) * std::cos(f)), static_cast<float>(std::sin(t) * std::sin(f)),
                       static_cast<float>(std::cos(t))};
        // The factor sin(t) is the surface element; the constant steps in theta and phi are
        // multiplied in once, after the loops.
        s += std::abs(sh::tesseral_harmonic_density(l, m, p, u)) * std::sin(t);
      }
    }
    EXPECT_NEAR(s * (pi / n_theta) * (2 * pi / n_phi), 2.0, 1e-3) << l << "," << m << "," << p;
  }
}

// ---- Cubic harmonics ----

using Mat = std::array<std::array<int, 3>, 3>;

// Integer entries keep the products exact, so equal operations compare equal in the set that
// builds the group.
Mat multiply(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Closure of a set of generators.
std::vector<Mat> group_from(const std::vector<Mat>& generators) {
  // Starts from the identity and multiplies by the generators on the right until a whole round
  // adds nothing. In a finite group inverses are powers, so they need no separate step; generators
  // of an infinite group would never let the loop end.
  std::set<Mat> g = {Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  bool grown = true;
  while (grown) {
    grown = false;
    // Runs over a snapshot, because the set grows while its elements are being multiplied.
    for (const Mat& a : std::vector<Mat>(g.begin(), g.end()))
      for (const Mat& b : generators)
        if (g.insert(multiply(a, b)).second) grown = true;
  }
  return {g.begin(), g.end()};
}

Vec apply(const Mat& r, const Vec& u) {
  Vec v{};
  for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(r[i][0]) * u[0] + static_cast<float>(r[i][1]) * u[1] +
                                     static_cast<float>(r[i][2]) * u[2];
  return v;
}

// Each matrix acts on a column vector, so its rows give the new components: two_z sends (x, y, z)
// to (-x, -y, z), three_111 to (z, x, y), four_z to (-y, x, z) and minus_four_z to (y, -x, -z).
const Mat two_z = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
const Mat three_111 = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
const Mat four_z = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
const Mat minus_four_z = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}};
const Mat inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

bool invariant(int l, int j, const std::vector<Mat>& group) {
  for (const Vec& u : sample_directions()) {
    // The value at the original direction is the reference for every operation; the first one that
    // shifts it by more than 2e-5 settles the answer.
    const float k0 = sh::cubic_harmonic_vector(l, j, u);
    for (const Mat& r : group)
      if (std::abs(sh::cubic_harmonic_vector(l, j, apply(r, u)) - k0) > 2e-5f) return false;
  }
  return true;
}

// Each group's list is exactly the set of harmonics of degree <= 10 that its
// operations leave unchanged.
TEST(CubicHarmonics, AllowedListsAreTheInvariantHarmonics) {
  // The order matters, because the routine's list is compared pair by pair: rising degree, then
  // rising j.
  const std::vector<std::pair<int, int>> all = {{0, 1}, {3, 1}, {4, 1}, {6, 1},  {6, 2}, {7, 1},
                                                {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}};
  struct Case {
    const char* symbol;
    std::vector<Mat> generators;
    // The number of operations the generators must produce. It is asserted before the group is
    // used, so a wrong matrix shows up here and not as a wrong list of harmonics.
    int count;
  } cases[] = {
      {"23", {two_z, three_111}, 12},
      {"m3", {two_z, three_111, inversion}, 24},
      {"432", {four_z, three_111}, 24},
      {"-43m", {minus_four_z, three_111}, 24},
      {"m3m", {four_z, three_111, inversion}, 48},
  };
  for (const auto& c : cases) {
    const auto group = group_from(c.generators);
    ASSERT_EQ(static_cast<int>(group.size()), c.count) << c.symbol;
    // Derived from the symmetry alone, independently of the lists in the routine. For m3m the
    // inversion removes the odd degrees and leaves (0 1), (4 1), (6 1), (8 1) and (10 1).
    std::vector<std::array<int, 2>> expected;
    for (auto [l, j] : all)
      if (invariant(l, j, group)) expected.push_back({l, j});
    sh::Cubic_Pairs lj{};
    // An impossible count, so a call that leaves it unwritten is noticed.
    int nlj = -1;
    sh::pikout_lj_cubic(c.symbol, lj, nlj);
    EXPECT_FALSE(sh::spher_harm_error);
    // Asserted because the loop below indexes both lists up to nlj.
    ASSERT_EQ(nlj, static_cast<int>(expected.size())) << c.symbol;
    for (int k = 0; k < nlj; ++k) EXPECT_EQ(lj[k], expected[k]) << c.symbol << " pair " << k + 1;
  }
}

TEST(CubicHarmonics, HighDegreesAreInvariantUnderFullCubicGroup) {
  const auto oh = group_from({four_z, three_111, inversion});
  for (int l : {12, 14, 16, 18, 20})
    for (int j : {1, 2}) EXPECT_TRUE(invariant(l, j, oh)) << "l=" << l << " j=" << j;
}

TEST(CubicHarmonics, NormalisedOverTheSphere) {
  // Exact up to degree 47, enough for the square of a degree-20 harmonic, which has degree 40.
  const auto rule = sphere_rule(24);
  for (int l : {0, 3, 4, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20})
    for (int j : {1, 2}) {
      double s = 0, s_ang = 0;
      for (const auto& q : rule) {
        const double k = sh::cubic_harmonic_vector(l, j, q.u);
        const double ka = sh::cubic_harmonic_angles(l, j, q.theta_deg, q.phi_deg);
        s += q.w * k * k;
        s_ang += q.w * ka * ka;
      }
      EXPECT_NEAR(s, 1.0, 1e-4) << "l=" << l << " j=" << j;
      // The angle form covers degrees up to 10 and returns 0 above them, so its integral must
      // vanish for 12 to 20 while the vector form stays normalised.
      EXPECT_NEAR(s_ang, l <= 10 ? 1.0 : 0.0, 1e-4) << "l=" << l << " j=" << j;
    }
}

TEST(CubicHarmonics, PinnedValuesAndMissingDegrees) {
  const Vec u = {0.2f, -0.7f, 0.4f};
  EXPECT_EQ(sh::cubic_harmonic_vector(5, 1, u), 0.0f);
  EXPECT_EQ(sh::cubic_harmonic_vector(11, 2, u), 0.0f);
  EXPECT_EQ(sh::cubic_harmonic_angles(12, 1, 30.0f, 40.0f), 0.0f);
  EXPECT_EQ(sh::cubic_harmonic_angles(2, 1, 30.0f, 40.0f), 0.0f);
  EXPECT_NEAR(sh::cubic_harmonic_vector(4, 1, {0, 0, 1}), 0.6463f, 1e-4f);
  // Degree 0 has a single harmonic, so the index j is ignored, even a value such as 7.
  EXPECT_NEAR(sh::cubic_harmonic_vector(0, 7, u), 0.28209478f, 1e-7f);
  // K_3 is proportional to xyz: sqrt(105/(4 pi)) xyz on the unit sphere.
  const float n = std::sqrt(0.04f + 0.49f + 0.16f);
  // Dividing by n^3 turns the product xyz into that of the unit direction; here n^2 = 0.69. The
  // call passes j = 2 although degree 3 has one harmonic, so j must not matter here either.
  EXPECT_NEAR(sh::cubic_harmonic_vector(3, 2, u), std::sqrt(105.0 / (4 * pi)) * 0.2 * -0.7 * 0.4 / (n * n * n), 1e-5);
  for (const Vec& v : sample_directions()) {
    const double theta = std::acos(static_cast<double>(v[2])) * 180 / pi;
    const double phi = std::atan2(static_cast<double>(v[1]), static_cast<double>(v[0])) * 180 / pi;
    for (int l : {4, 6, 9, 10})
      for (int j : {1, 2})
        EXPECT_NEAR(sh::cubic_harmonic_angles(l, j, static_cast<float>(theta), static_cast<float>(phi)),
                    sh::cubic_harmonic_vector(l, j, v), 2e-5f);
  }
}

TEST(CubicPointGroups, ListingOnAUnit) {
  sh::Cubic_Pairs lj{};
  int nlj = 0;
  {
    tlvr::fortran_io::Unit_Redirect out(6);
    // The last argument is the output unit; it is the same unit 6 that the redirect above
    // captures.
    sh::pikout_lj_cubic("m3m", lj, nlj, 6);
    EXPECT_EQ(out.output(),
              " => Allowed cubic harmonics for point group < Oh, m3m >\n"
              " => Five coefficients\n"
              "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
  }
  {
    tlvr::fortran_io::Unit_Redirect out(6);
    // Unit 0 and an omitted unit both have to stay silent. The trailing blanks in "23  " must not
    // stop the symbol from matching.
    sh::pikout_lj_cubic("23  ", lj, nlj, 0);
    sh::pikout_lj_cubic("432", lj, nlj);
    EXPECT_EQ(out.output(), "");
  }
  // Left by the last call, for 432. It is one more than for m3m because without the inversion a
  // harmonic of degree 9 is allowed too.
  EXPECT_EQ(nlj, 6);
  EXPECT_FALSE(sh::spher_harm_error);
}

TEST(CubicPointGroups, UnknownSymbolIsReportedAndChangesNothing) {
  // Symbols are matched in their short lower-case form: the barred form, capitals, an empty text,
  // a leading blank and the full symbol are all refused.
  for (const char* bad : {"m-3m", "M3M", "", " m3m", "4/m-32/m"}) {
    sh::Cubic_Pairs lj{};
    // Recognisable values in both outputs show that a refused symbol leaves them untouched.
    lj[0] = {7, 7};
    int nlj = 99;
    tlvr::fortran_io::Unit_Redirect out(6);
    sh::pikout_lj_cubic(bad, lj, nlj, 6);
    EXPECT_TRUE(sh::spher_harm_error) << bad;
    EXPECT_EQ(tlvr::text::trimmed(sh::spher_harm_error_message),
              " Wrong cubic point group passed to subroutine: pikout_lj_cubic");
    EXPECT_EQ(nlj, 99);
    EXPECT_EQ(lj[0], (std::array<int, 2>{7, 7}));
    // A refused symbol prints nothing either, although unit 6 was asked for; the error is reported
    // only through the flag and the message.
    EXPECT_EQ(out.output(), "");
  }
  // The flag and the message are shared state, so this reset is tested here and also keeps the
  // error from lingering after the test.
  sh::init_err_spher_harm();
  EXPECT_FALSE(sh::spher_harm_error);
  EXPECT_TRUE(sh::spher_harm_error_message.empty());
}

}  // namespace
