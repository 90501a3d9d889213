// The radial integrals of the model densities against independent truths:
// Simpson quadrature of r^2 R(r)^2 j_L(Q r) with the radial functions
// written from their definitions, closed forms of hydrogen-like <j0>, the
// normalisation at Q = 0, central differences of every derivative, the
// fatal inputs; and the tabulated integrals and MPOL atoms with published
// <j0> coefficients of free ions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model_form_factor_fixtures.h"
#include "tlvr_fixed_text.h"
#include "tlvr_scattering_chemistry.h"

namespace {

using namespace model_tests;

// A case serves both sides of a comparison: integrals() runs the library routine in single
// precision, while value() gives the reference radial function in double for the quadrature. For a
// Slater case l is not used. shape is the variable by which the derivative test differentiates.
struct Radial_Case {
  bool slater = true;
  int n = 0, l = 0;  // power (Slater) or quantum numbers (hydrogen-like)
  float shape = 1.0f;  // zeta or Zeff
  std::string name() const {
    return (slater ? "Slater n=" : "hydrogen-like (n,l)=") + std::to_string(n) + (slater ? "" : "," + std::to_string(l)) +
           " shape " + std::to_string(shape);
  }
  // The highest order the models ask of this function (2l of its orbital),
  // within the orders the closed form covers.
  int lmax() const { return slater ? std::min(6, 2 * n) : 2 * l; }
  // orders is the highest L asked for, not a number of elements: 6 fills R[0]..R[3] for L = 0, 2,
  // 4, 6, so callers passing 6 and reading the last order need four elements.
  void integrals(float Q, std::span<float> R, std::span<float> dR, int orders) const {
    if (slater)
      Slater_Radial(n, orders, shape, Q, R, dR);
    else
      Hydrogen_Like_Radial(n, l, orders, shape, Q, R, dR);
  }
  double value(double r) const { return slater ? model_tests::slater(n, shape, r) : hydrogen(n, l, shape, r); }
  // Far enough for the density to have vanished.
  double rmax() const {
    // The density is the square of the radial function, so its exponent is twice that of the
    // function: exp(-2 zeta r), or exp(-2 Zeff r / (n a0)) for the hydrogen-like one.
    const double decay = slater ? 2.0 * shape : 2.0 * shape / (n * a0);
    // At this radius the exponential has fallen to exp(-(50 + 4n)); the 4n makes up for the growth
    // of the power of r in front of it. Slater n = 0 with zeta = 2 has decay 4 and ends at 12.5.
    return (50.0 + 4.0 * n) / decay;
  }
};

// Built once and shared by several tests, so a case added here runs in all of them. Their arrays
// hold four elements and are indexed up to lmax()/2: a hydrogen-like case must keep l <= 3,
// whereas a Slater case is capped at L = 6 by lmax().
const std::vector<Radial_Case>& radial_cases() {
  static const std::vector<Radial_Case> cases = {
      {true, 0, 0, 2.0f},  {true, 1, 0, 3.5f},  {true, 2, 0, 4.0f},  {true, 3, 0, 5.0f},
      {true, 4, 0, 6.0f},  {true, 5, 0, 7.5f},  {false, 1, 0, 1.0f}, {false, 2, 0, 3.0f},
      {false, 3, 0, 5.0f}, {false, 3, 1, 4.0f}, {false, 3, 2, 6.0f}, {false, 4, 3, 12.0f},
      {false, 2, 1, 2.5f},
  };
  return cases;
}

TEST(RadialIntegrals, AgreeWithQuadratureFromZeroToFifteen) {
  for (const Radial_Case& c : radial_cases()) {
    // 1e-5 relative, or 2e-7 where an integral (of at most 1) passes
    // through zero or falls to the rounding of the single-precision closed
    // form of the library (Slater n = 5: 4e-5 relative at 0.003).
    for (int i = 0; i <= c.lmax() / 2; ++i) {
      const int L = 2 * i;
      std::vector<double> model, truth;
      // Unit steps from 0 give 16 points, so the position k in both vectors is Q itself, as the
      // failure message prints it. These values are exact in float too, so model and quadrature
      // see the same Q.
      for (double Q = 0.0; Q <= 15.0001; Q += 1.0) {
        std::array<float, 4> R{}, dR{};
        c.integrals(static_cast<float>(Q), R, dR, 6);
        model.push_back(R[static_cast<std::size_t>(i)]);
        truth.push_back(bessel_integral([&](double r) { return c.value(r) * c.value(r); }, L, Q, c.rmax()));
      }
      // The two tolerances meet at |truth| = 0.02, where 1e-5 of the value is 2e-7; below that the
      // absolute one rules.
      for (std::size_t k = 0; k < model.size(); ++k)
        EXPECT_NEAR(model[k], truth[k], std::max(1e-5 * std::abs(truth[k]), 2e-7))
            << c.name() << " L=" << L << " Q=" << 1.0 * static_cast<double>(k);
    }
  }
}

TEST(RadialIntegrals, HydrogenLikeClosedForms) {
  // 1s: <j0> = 1 / (1 + x^2)^2 with x = Q a0 / (2 Z); 2p: <j0> = (1 - x^2) /
  // (1 + x^2)^4 with x = Q a0 / Z.
  for (float Z : {1.0f, 4.0f, 11.0f})
    for (double Q = 0.0; Q <= 15.0001; Q += 1.5) {
      // The 2p call asks for orders up to 2 and so needs both elements, but only <j0> has its
      // closed form written here.
      std::array<float, 2> R{}, dR{};
      Hydrogen_Like_Radial(1, 0, 0, Z, static_cast<float>(Q), R, dR);
      const double x1 = Q * a0 / (2.0 * Z);
      // The 1s <j0> stays positive at every Q, so a purely relative tolerance works.
      EXPECT_NEAR(R[0], 1.0 / std::pow(1.0 + x1 * x1, 2), 1e-5 / std::pow(1.0 + x1 * x1, 2)) << Z << " " << Q;
      Hydrogen_Like_Radial(2, 1, 2, Z, static_cast<float>(Q), R, dR);
      const double x2 = Q * a0 / Z;
      const double j0 = (1.0 - x2 * x2) / std::pow(1.0 + x2 * x2, 4);
      // The 2p <j0> changes sign at x2 = 1, where a relative tolerance would shrink to nothing;
      // the floor of 1e-2 keeps at least 1e-7.
      EXPECT_NEAR(R[0], j0, 1e-5 * std::max(std::abs(j0), 1e-2)) << Z << " " << Q;
    }
}

// With j_0(0) = 1, R[0] at Q = 0 is the norm of the density. It is 1 for any shape, so its
// derivative by the shape must vanish as well.
TEST(RadialIntegrals, NormalisedAtZero) {
  for (const Radial_Case& c : radial_cases()) {
    std::array<float, 4> R{}, dR{};
    c.integrals(0.0f, R, dR, 6);
    EXPECT_NEAR(R[0], 1.0f, 2e-6) << c.name();
    EXPECT_NEAR(dR[0], 0.0f, 2e-5) << c.name();
    // j_L(0) = 0 for L > 0, and the test asks for exact zeros here, not for small rounding
    // residues.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(R[i], 0.0f) << c.name();
  }
}

// The factorial is (n + l)! = 13! = 6227020800, above the 32-bit signed limit of 2147483647; 12! =
// 479001600 still fits.
TEST(RadialIntegrals, FactorialsBeyondTwelveAreReal) {
  // (7, 6) needs 13!, which a 32-bit factorial overflows: the density is
  // still normalised.
  std::array<float, 1> R{}, dR{};
  Hydrogen_Like_Radial(7, 6, 0, 9.0f, 0.0f, R, dR);
  EXPECT_NEAR(R[0], 1.0f, 2e-6);
  EXPECT_NEAR(dR[0], 0.0f, 2e-5);
}

TEST(RadialIntegrals, OrdersFillTheirElementsAndClearTheRest) {
  struct Case {
    int lmax;
    std::size_t filled;
  };
  // The filled count is lmax/2 + 1 with integer division, so lmax = 1 gives only <j0>. A negative
  // lmax is a case of its own: -1/2 is 0 in C++, and the formula alone would give one element
  // instead of none.
  for (const Case& k : {Case{-1, 0}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{4, 3}}) {
    for (bool slater : {true, false}) {
      std::array<float, 6> R, dR;
      // Starting from 7 shows that the elements beyond the requested orders are set to zero and
      // not merely left untouched.
      R.fill(7.0f);
      dR.fill(7.0f);
      if (slater)
        Slater_Radial(3, k.lmax, 4.0f, 3.0f, R, dR);
      else
        Hydrogen_Like_Radial(4, 2, k.lmax, 6.0f, 3.0f, R, dR);
      for (std::size_t i = 0; i < R.size(); ++i) {
        if (i < k.filled) {
          EXPECT_NE(R[i], 0.0f) << k.lmax << " " << i;
          EXPECT_NE(dR[i], 0.0f) << k.lmax << " " << i;
        } else {
          EXPECT_EQ(R[i], 0.0f) << k.lmax << " " << i;
          EXPECT_EQ(dR[i], 0.0f) << k.lmax << " " << i;
        }
      }
    }
  }
}

TEST(RadialIntegrals, DerivativesByTheShapeAreCentralDifferences) {
  for (const Radial_Case& c : radial_cases())
    for (float Q : {0.7f, 3.0f, 8.0f}) {
      std::array<float, 4> R{}, dR{}, up{}, down{}, unused{};
      c.integrals(Q, R, dR, 6);
      // The step is 1 % of the shape, so it suits small and large exponents alike: shape 2 is
      // evaluated at 1.98 and 2.02.
      const float h = 1e-2f * c.shape;
      Radial_Case plus = c, minus = c;
      plus.shape += h;
      minus.shape -= h;
      plus.integrals(Q, up, unused, 6);
      minus.integrals(Q, down, unused, 6);
      for (int i = 0; i <= c.lmax() / 2; ++i) {
        const auto e = static_cast<std::size_t>(i);
        // Divides by the distance between the two shapes as stored, not by 2h, so the rounding of
        // the shifted floats does not enter the quotient.
        const double fd = (static_cast<double>(up[e]) - down[e]) / (plus.shape - minus.shape);
        // The relative part covers the truncation error of the difference, which grows with h
        // squared; the absolute part covers the rounding of two nearly equal floats divided by a
        // small step.
        EXPECT_NEAR(dR[e], fd, 1e-3 * std::abs(fd) + 2e-5) << c.name() << " L=" << 2 * i << " Q=" << Q;
      }
    }
}

// Contrast with the hydrogen-like functions, where a charge of zero stops the program: here the
// call must return normally.
TEST(RadialIntegrals, SlaterFunctionWithoutPositiveExponentGivesZeros) {
  for (float zeta : {0.0f, -1.0f}) {
    std::array<float, 2> R{}, dR{};
    Slater_Radial(2, 2, zeta, 2.0f, R, dR);
    EXPECT_EQ(R, (std::array<float, 2>{})) << zeta;
    EXPECT_EQ(dR, (std::array<float, 2>{})) << zeta;
  }
}

// ------------------------------------------------------------ cross term
TEST(CrossRadialIntegral, AgreesWithQuadratureAndItsDerivatives) {
  // The terms of the product of the two polynomials alternate: from n = 4
  // on their sum falls to the rounding of the single-precision Slater-Bessel
  // integrals it is made of (5e-5 relative for n = 4).
  struct Case {
    int n;
    float zp, zs;
    double relative;
  };
  for (const Case& c : {Case{2, 3.0f, 2.5f, 1e-5}, Case{3, 5.0f, 6.0f, 1e-5}, Case{4, 9.0f, 7.0f, 1e-4}}) {
    // zs goes with the l = 0 function and zp with l = 1, matching the argument order (n, Zp, Zs)
    // of the library call. The inner lambda copies its values because it is used after the
    // parameters of the outer one are gone.
    const auto product = [&](float zp, float zs) {
      return [=](double r) { return hydrogen(c.n, 0, zs, r) * hydrogen(c.n, 1, zp, r); };
    };
    // The product decays with (zp + zs)/(n a0), at least twice the slower rate used here, so its
    // exponent at rmax is 140 or more; for the first case it is 70 * 5.5 / 2.5 = 154.
    const double rmax = 70.0 / (std::min(c.zp, c.zs) / (c.n * a0));
    std::vector<std::pair<double, double>> values;
    for (double Q = 0.0; Q <= 15.0001; Q += 0.5) {
      std::array<float, 3> R, dR;
      R.fill(5.0f);
      dR.fill(5.0f);
      Hydrogen_Like_Cross_Radial(c.n, c.zp, c.zs, static_cast<float>(Q), R, dR);
      // Only R[0], dR[0] and dR[1] carry results; the elements after them must have been cleared
      // from 5 to 0.
      EXPECT_EQ(R[1], 0.0f);
      EXPECT_EQ(R[2], 0.0f);
      EXPECT_EQ(dR[2], 0.0f);
      const double truth = bessel_integral(product(c.zp, c.zs), 1, Q, rmax);
      values.emplace_back(R[0], truth);
      // At Q = 0 <j1> is zero whatever the charges, so there is nothing to difference.
      if (Q > 0.0) {
        std::array<float, 1> up{}, down{};
        // The derivative output needs two elements even when it is thrown away, one for each
        // charge; the integral needs only one.
        std::array<float, 2> unused{};
        const float hp = 1e-2f * c.zp, hs = 1e-2f * c.zs;
        Hydrogen_Like_Cross_Radial(c.n, c.zp + hp, c.zs, static_cast<float>(Q), up, unused);
        Hydrogen_Like_Cross_Radial(c.n, c.zp - hp, c.zs, static_cast<float>(Q), down, unused);
        // One charge moves while the other stays fixed, giving the partial derivative by Zp for
        // dR[0]; the second pair of calls does the same with Zs for dR[1].
        const double fd_p = (static_cast<double>(up[0]) - down[0]) / (2.0 * hp);
        Hydrogen_Like_Cross_Radial(c.n, c.zp, c.zs + hs, static_cast<float>(Q), up, unused);
        Hydrogen_Like_Cross_Radial(c.n, c.zp, c.zs - hs, static_cast<float>(Q), down, unused);
        const double fd_s = (static_cast<double>(up[0]) - down[0]) / (2.0 * hs);
        EXPECT_NEAR(dR[0], fd_p, 1e-3 * std::abs(fd_p) + 2e-5) << c.n << " Q=" << Q;
        EXPECT_NEAR(dR[1], fd_s, 1e-3 * std::abs(fd_s) + 2e-5) << c.n << " Q=" << Q;
      }
    }
    for (std::size_t k = 0; k < values.size(); ++k)
      EXPECT_NEAR(values[k].first, values[k].second, std::max(c.relative * std::abs(values[k].second), 2e-7))
          << c.n << " Q=" << 0.5 * k;
  }
}

// ---------------------------------------------------------- fatal inputs
TEST(RadialIntegrals, InvalidQuantumNumbersAndChargesStopAfterClearing) {
  struct Case {
    std::function<void(std::span<float>, std::span<float>)> call;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[](std::span<float> R, std::span<float> dR) { Hydrogen_Like_Radial(2, 2, 4, 3.0f, 1.0f, R, dR); },
       " Invalid n in hydrogen-like radial function"},
      {[](std::span<float> R, std::span<float> dR) { Hydrogen_Like_Radial(3, 1, 2, 0.0f, 1.0f, R, dR); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
      {[](std::span<float> R, std::span<float> dR) { Hydrogen_Like_Cross_Radial(1, 3.0f, 3.0f, 1.0f, R, dR); },
       " Invalid n in hydrogen-like radial function "},
      {[](std::span<float> R, std::span<float> dR) { Hydrogen_Like_Cross_Radial(0, 3.0f, 3.0f, 1.0f, R, dR); },
       " Invalid n in hydrogen-like radial function "},
      {[](std::span<float> R, std::span<float> dR) { Hydrogen_Like_Cross_Radial(3, 0.0f, 3.0f, 1.0f, R, dR); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
      {[](std::span<float> R, std::span<float> dR) { Hydrogen_Like_Cross_Radial(3, 3.0f, 0.0f, 1.0f, R, dR); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
  };
  for (const Case& c : cases) {
    // A state for every case, since the check for exactly one message box below needs the record
    // to start empty each time.
    Engine_Test_State state;
    std::array<float, 4> R, dR;
    R.fill(3.0f);
    dR.fill(3.0f);
    // The stop reaches the test as a Program_Stop exception, which is the expected outcome; the
    // failure line runs only when the call returns. The checks that follow then look at what the
    // routine left behind.
    try {
      c.call(R, dR);
      ADD_FAILURE() << "no stop: " << c.text;
    } catch (const Program_Stop&) {
    }
    // The outputs started at 3, so zeros here prove that they were cleared before the stop was
    // raised.
    EXPECT_EQ(R, (std::array<float, 4>{})) << c.text;
    EXPECT_EQ(dR, (std::array<float, 4>{})) << c.text;
    // An ASSERT, because the lines below index boxes[0]; when it fails, the remaining cases are
    // not run.
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].title, "Stop/Warning Box");
    EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
    // The box shows the text without its trailing blanks.
    EXPECT_EQ(Recorded_Messages.boxes[0].text, std::string(tlvr::text::trimmed(c.text)));
  }
}

// ------------------------------------------------- tabulated and MPOL
// Species 1 of pattern 1 with the blocks <j0>, <j2>, <j4>, <j6>.
void set_species(const std::array<std::array<float, 7>, 4>& blocks) {
  // The four blocks lie one after another in coefficients 1..28 of the species: the <j4> block, b
  // = 2, takes 15..21.
  for (std::size_t b = 0; b < 4; ++b)
    for (std::size_t k = 0; k < 7; ++k) Species_Coeff(static_cast<int>(7 * b + k + 1), 1, 1) = blocks[b][k];
}

// The order within a block is A, a, B, b, C, c, D, as block_value reads it. At s2 = 0 the first
// block gives 0.40 + 0.60 - 0.03 + 0.004 = 0.974.
const std::array<std::array<float, 7>, 4> test_blocks = {{
    {0.40f, 13.0f, 0.60f, 4.9f, -0.03f, 0.35f, 0.004f},
    {1.40f, 12.0f, 3.30f, 4.1f, 1.20f, 1.00f, 0.010f},
    {-1.30f, 9.0f, 1.80f, 5.0f, 0.20f, 1.40f, 0.002f},
    {0.50f, 8.0f, -0.30f, 3.0f, 0.10f, 1.10f, 0.001f},
}};

double block_value(const std::array<float, 7>& c, double s2) {
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}

TEST(TabulatedRadialIntegrals, BlocksOfTheSpecies) {
  Engine_Test_State state;
  Allocate_Model_Arrays();
  set_species(test_blocks);
  for (float s2 : {0.0f, 0.04f, 0.3f}) {
    std::array<float, 6> R, dR;
    R.fill(9.0f);
    dR.fill(9.0f);
    Tabulated_Radial_Integrals(1, 1, s2, R, dR);
    EXPECT_NEAR(R[0], block_value(test_blocks[0], s2), 1e-6);
    // The orders above <j0> carry a factor s2 outside the exponentials, so they vanish at s2 = 0
    // although their blocks do not.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(R[i], s2 * block_value(test_blocks[i], s2), 1e-6) << i;
    EXPECT_EQ(R[4], 0.0f);
    EXPECT_EQ(R[5], 0.0f);
    // The tabulated functions have no shape parameter, so the derivatives are zeros, again
    // replacing the 9 put in before.
    EXPECT_EQ(dR, (std::array<float, 6>{}));
    std::array<float, 2> two{}, two_d{};
    Tabulated_Radial_Integrals(1, 1, s2, two, two_d);
    // Shorter outputs only cut the list of orders; the elements that remain must be identical to
    // those of the long call.
    EXPECT_EQ(two[0], R[0]);
    EXPECT_EQ(two[1], R[1]);
  }
  // A species outside the tables gives zeros.
  std::array<float, 4> R, dR;
  R.fill(1.0f);
  dR.fill(1.0f);
  // Species count from 1, so 0 lies just before the table; 17 below tests the other side.
  Tabulated_Radial_Integrals(1, 0, 0.1f, R, dR);
  EXPECT_EQ(R, (std::array<float, 4>{}));
  Tabulated_Radial_Integrals(1, 17, 0.1f, R, dR);
  EXPECT_EQ(R, (std::array<float, 4>{}));
}

TEST(TabulatedRadialIntegrals, PublishedFreeIonFormFactorFromTheLibrarysTables) {
  // <j0> of Fe3+ as published (A, a, B, b, C, c, D).
  const std::array<float, 7> fe3 = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  namespace sc = tlvr::scattering_chemistry;
  // The tables are shared by the whole program, so they are filled only if nothing has done so
  // before.
  if (sc::magnetic_j0_table.empty()) sc::fill_magnetic_ff_tables();
  const int row = sc::magnetic_j0_row_of("MFE3");
  // Must hold before the row is used as a 1-based index into the tables.
  ASSERT_GT(row, 0);
  Engine_Test_State state;
  Allocate_Model_Arrays();
  // The <j4> and <j6> blocks stay zero, which does no harm as the calls below ask for two elements
  // only.
  std::array<std::array<float, 7>, 4> blocks{};
  blocks[0] = at1(sc::magnetic_j0_table, row).coeff;
  blocks[1] = at1(sc::magnetic_j2_table, row).coeff;
  set_species(blocks);
  for (float s : {0.0f, 0.1f, 0.3f, 0.6f}) {
    std::array<float, 2> R{}, dR{};
    Tabulated_Radial_Integrals(1, 1, s * s, R, dR);
    EXPECT_NEAR(R[0], block_value(fe3, s * s), 1e-5) << s;
  }
  std::array<float, 1> R{}, dR{};
  Tabulated_Radial_Integrals(1, 1, 0.0f, R, dR);
  // At s = 0 the exponentials are 1, leaving A + B + C + D = 0.3972 + 0.6295 - 0.0314 + 0.0044 =
  // 0.9997.
  EXPECT_NEAR(R[0], 0.9997f, 1e-6);
}

TEST(MpolFormFactor, WeightedSumAndDerivativesOfTheRefinedCoefficients) {
  Engine_Test_State state;
  Allocate_Model_Arrays();
  set_species(test_blocks);
  at1(Atom_Parameters.Atom_Type, 1) = "MPOL";
  const std::array<float, 4> c = {0.9f, -0.4f, 0.3f, 0.2f};
  // c0, c2, c4 and c6 are the atom parameters 19, 20, 21 and 22.
  for (int k = 0; k < 4; ++k) Atom_Parameters.Atom_Value(1, 19 + k) = c[static_cast<std::size_t>(k)];
  // A nonzero number marks a parameter as refined. The other three coefficients still count in F1,
  // but their derivatives must come back as zero.
  Atom_Parameters.Atom_Number(1, 19) = 4;  // only c0 refined
  for (float s2 : {0.0f, 0.09f, 0.5f}) {
    Model_Form_Factor_Derivatives d;
    // The routine has to clear these itself: any 3 left in one of the 64 slots fails the loop
    // below.
    d.dF1.fill(3.0f);
    d.dF2.fill(3.0f);
    float F1 = 7.0f, F2 = 7.0f;
    Mpol_Form_Factor(1, 1, 1, s2, F1, F2, &d);
    double sum = c[0] * block_value(test_blocks[0], s2);
    for (std::size_t i = 1; i < 4; ++i) sum += c[i] * s2 * block_value(test_blocks[i], s2);
    EXPECT_NEAR(F1, 0.2696 * sum, 1e-6) << s2;
    EXPECT_EQ(F2, 0.0f);
    EXPECT_NEAR(d.dF1_of(19), 0.2696 * block_value(test_blocks[0], s2), 1e-6);
    for (int k = 1; k <= 64; ++k) {
      if (k != 19) {
        EXPECT_EQ(d.dF1_of(k), 0.0f) << k;
      }
      EXPECT_EQ(d.dF2_of(k), 0.0f) << k;
    }
    float G1 = 0.0f, G2 = 1.0f;
    // Leaving out the derivatives must not change F1 by a single bit, and F2 is overwritten with 0
    // even when it comes in as 1.
    Mpol_Form_Factor(1, 1, 1, s2, G1, G2);
    EXPECT_EQ(G1, F1);
    EXPECT_EQ(G2, 0.0f);
  }
  // At s2 = 0 only c0 and the <j0> block count: 0.2696 c0 (A + B + C + D).
  float F1 = 0.0f, F2 = 0.0f;
  Mpol_Form_Factor(1, 1, 1, 0.0f, F1, F2);
  const auto& b = test_blocks[0];
  // In numbers: 0.2696 * 0.9 * 0.974 = 0.2363.
  EXPECT_NEAR(F1, 0.2696f * c[0] * (b[0] + b[2] + b[4] + b[6]), 1e-7);
}

}  // namespace
