// The nine analytic peak shapes: unit area (one half for the back-to-back
// exponentials) by numerical integration, the values at their switch points,
// the limits where one shape becomes another, the Ikeda-Carpenter shape as
// beta approaches alpha against high-precision values, every derivative against a
// central difference of the value form, views of stride 2, and zeros outside
// the domain.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_peak_shapes.h"

using namespace tlvr::peak_shapes;

namespace {

using Value_Form = float (*)(float, Par_View);
using Der_Form = void (*)(float, Par_View, float&, std::optional<Dpar_View>);

// One row of the table the tests loop over. All shapes share the two signatures, so plain function
// pointers are enough and a test can be written once for every row.
struct Shape {
  std::string name;
  Value_Form value;
  Der_Form der;
  // Number of parameters. The derivative form fills npar + 1 slots, the slope by x first and then
  // one slope per parameter, so the tests size their buffers from this.
  int npar;
};

// The table is a function-local static, built on the first call and kept until the program ends,
// so the references handed out by shape() stay valid.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"Back_To_Back_Exp", Back_To_Back_Exp_Shape, Back_To_Back_Exp_Shape_Der, 2},
      {"Exponential", Exponential_Shape, Exponential_Shape_Der, 1},
      {"Gaussian", Gaussian_Shape, Gaussian_Shape_Der, 1},
      {"Hat", Hat_Shape, Hat_Shape_Der, 1},
      {"Ikeda_Carpenter", Ikeda_Carpenter_Shape, Ikeda_Carpenter_Shape_Der, 3},
      {"Lorentzian", Lorentzian_Shape, Lorentzian_Shape_Der, 1},
      {"Pseudo_Voigt", Pseudo_Voigt_Shape, Pseudo_Voigt_Shape_Der, 2},
      {"Split_Pseudo_Voigt", Split_Pseudo_Voigt_Shape, Split_Pseudo_Voigt_Shape_Der, 4},
      {"TCH_Pseudo_Voigt", TCH_Pseudo_Voigt_Shape, TCH_Pseudo_Voigt_Shape_Der, 2},
  };
  return all;
}

// Linear lookup by name. An unknown name throws, so a misspelled entry in a case table ends the
// test instead of being passed over.
const Shape& shape(const std::string& name) {
  for (const Shape& s : shapes())
    if (s.name == name) return s;
  throw std::runtime_error(name);
}

// Two parameter sets of each shape, and the length scale of each set.
struct Param_Case {
  std::string shape;
  // In the order in which the shape reads par(1), par(2) and so on; the tests hand this vector
  // over where a Par_View is expected.
  std::vector<float> par;
  // Rough width of the peak. area() uses it as the factor c of its substitution, and the
  // derivative test places its x values and its x step by it. For the exponential with alpha = 7.5
  // it is 0.13, about 1/alpha.
  double scale;
};

// The Ikeda-Carpenter sets are chosen by delta = alpha - beta. With (2, 0.5) the code leaves its
// power series at x = 1/1.5 = 0.67, so the derivative test meets both branches; with (3, 2.997)
// that happens near x = 333, and with (1.5, 1.5) it does not happen at all.
const std::vector<Param_Case>& param_cases() {
  static const std::vector<Param_Case> all = {
      {"Back_To_Back_Exp", {1.0f, 2.0f}, 1.0},
      {"Back_To_Back_Exp", {0.3f, 5.0f}, 3.0},
      {"Exponential", {1.0f}, 1.0},
      {"Exponential", {7.5f}, 0.13},
      {"Gaussian", {0.1f}, 0.1},
      {"Gaussian", {2.5f}, 2.5},
      {"Hat", {0.2f}, 0.2},
      {"Hat", {3.0f}, 3.0},
      {"Ikeda_Carpenter", {2.0f, 0.5f, 0.3f}, 2.0},
      {"Ikeda_Carpenter", {0.8f, 1.6f, 0.7f}, 2.0},
      {"Ikeda_Carpenter", {3.0f, 2.997f, 0.5f}, 1.0},
      {"Ikeda_Carpenter", {1.5f, 1.5f, 0.4f}, 2.0},
      {"Lorentzian", {0.1f}, 0.1},
      {"Lorentzian", {1.7f}, 1.7},
      {"Pseudo_Voigt", {0.15f, 0.3f}, 0.15},
      {"Pseudo_Voigt", {1.2f, 0.9f}, 1.2},
      {"Split_Pseudo_Voigt", {0.1f, 0.3f, 0.2f, 0.7f}, 0.2},
      {"Split_Pseudo_Voigt", {1.5f, 0.6f, 0.9f, 0.1f}, 1.0},
      {"TCH_Pseudo_Voigt", {0.1f, 0.05f}, 0.1},
      {"TCH_Pseudo_Voigt", {0.4f, 1.1f}, 1.0},
  };
  return all;
}

// Integral over the whole line by the trapezoid rule in s, x = c sinh(s):
// fine steps near the centre, reach of about 1e10 widths for the
// Lorentzian tails.
double area(const Shape& s, const std::vector<float>& par, double c) {
  // The range of 50 in t takes 2.5 million evaluations per parameter set. Near the centre the
  // spacing in x is c * ds, which also limits how well the jumps at the edges of the hat are
  // resolved.
  const double ds = 2e-5;
  double sum = 0.0;
  for (double t = -25.0; t <= 25.0; t += ds) {
    const double x = c * std::sinh(t);
    // c * cosh(t) * ds is the length in x that belongs to one step in t. The abscissa is narrowed
    // to float for the shape, while the sum is kept in double so that millions of small terms do
    // not lose digits.
    sum += static_cast<double>(s.value(static_cast<float>(x), par)) * c * std::cosh(t) * ds;
  }
  return sum;
}

TEST(PeakShapes, EveryShapeHasUnitAreaAndTheBackToBackExponentialsOneHalf) {
  for (const Param_Case& c : param_cases()) {
    // The two sides of the back-to-back shape contribute n/alpha and n/beta with n = alpha beta /
    // (2 (alpha + beta)), which add up to 1/2 for any positive pair.
    const double expected = c.shape == "Back_To_Back_Exp" ? 0.5 : 1.0;
    EXPECT_NEAR(area(shape(c.shape), c.par, c.scale), expected, 1e-4) << c.shape << " " << c.par[0];
  }
}

// Half widths: where the peak falls to half its top.
TEST(PeakShapes, GaussianLorentzianAndPseudoVoigtFallToHalfTheirTopAtHalfTheirWidth) {
  for (const std::string name : {"Gaussian", "Lorentzian", "Pseudo_Voigt"}) {
    // H = 0.8, so the half height lies at x = 0.4. The Gaussian and the Lorentzian read par(1)
    // alone and ignore the second entry, which serves as eta = 0.4 for the pseudo-Voigt.
    const std::vector<float> par = {0.8f, 0.4f};
    const float top = shape(name).value(0.0f, par);
    EXPECT_NEAR(shape(name).value(0.4f, par) / top, 0.5f, 2e-6) << name;
    EXPECT_NEAR(shape(name).value(-0.4f, par) / top, 0.5f, 2e-6) << name;
  }
}

TEST(PeakShapes, SwitchPointsAndKnownValues) {
  // For H = 0.5 the edges are at +-0.25, which is exact in binary. The edges themselves belong to
  // the hat and give 1/H = 2, while the very next float outwards must give 0.
  const std::array<float, 1> h{0.5f};
  EXPECT_FLOAT_EQ(Hat_Shape(0.25f, h), 2.0f);
  EXPECT_FLOAT_EQ(Hat_Shape(-0.25f, h), 2.0f);
  EXPECT_EQ(Hat_Shape(std::nextafter(0.25f, 1.0f), h), 0.0f);
  EXPECT_EQ(Hat_Shape(std::nextafter(-0.25f, -1.0f), h), 0.0f);

  const std::array<float, 1> alpha{1.7f};
  const std::array<float, 3> ic{1.7f, 0.4f, 0.5f};
  // x = 0 lies inside both domains: the exponential starts at its top, alpha, and the
  // Ikeda-Carpenter shape starts at 0 because its terms carry x^2 and x^3.
  EXPECT_FLOAT_EQ(Exponential_Shape(0.0f, alpha), 1.7f);
  EXPECT_EQ(Ikeda_Carpenter_Shape(0.0f, ic), 0.0f);
  for (const float x : {-1e-6f, -0.3f, -40.0f}) {
    // The outputs start at nonzero values, so the zeros checked below prove that the functions
    // wrote every slot.
    float v = 1.0f;
    std::array<float, 2> d2{9.0f, 9.0f};
    std::array<float, 4> d4{9.0f, 9.0f, 9.0f, 9.0f};
    Exponential_Shape_Der(x, alpha, v, d2);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d2, (std::array<float, 2>{}));
    Ikeda_Carpenter_Shape_Der(x, ic, v, d4);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d4, (std::array<float, 4>{}));
  }

  const std::array<float, 2> b2b{1.0f, 2.0f};
  // n = 1 * 2 / (2 * (1 + 2)) = 1/3, the common height of both sides at x = 0.
  EXPECT_FLOAT_EQ(Back_To_Back_Exp_Shape(0.0f, b2b), 1.0f / 3.0f);
}

// The Ikeda-Carpenter shape from beta far from alpha to beta = alpha, and
// from x = 1e-30 to the far tail. Expected values: the formula of the header
// (at alpha = beta its limit) in 300-digit decimal arithmetic at the
// single-precision inputs, by scripts/generate_numerics_reference_values.py.
TEST(PeakShapes, IkedaCarpenterHoldsAsBetaApproachesAlphaAndAtTheirLimit) {
  struct Case {
    float x, alpha, beta, r;
    // Held in double because the last case, 6.75e-60, has no single-precision counterpart.
    double value;
  };
  // With u = (alpha - beta) x, the rows near alpha = beta stay in the power series, for example u
  // = 0.009 at x = 3 and beta = 2.997. The rows (10, 2, 0.5) and (5, 3, 1e-06) have u of about 15
  // and (0.3, 0.01, 50) has u of about -15, so these use the closed form.
  const std::vector<Case> cases = {
      {0.0001f, 3.0f, 2.997f, 0.5f, 6.74864908556198003e-08},
      {0.1f, 3.0f, 2.997f, 0.5f, 5.50011284846775306e-02},
      {3.0f, 3.0f, 2.997f, 0.5f, 3.00167374164147724e-02},
      {0.7f, 3.0f, 2.97f, 0.5f, 6.87186498795064660e-01},
      {0.001f, 3.0f, 2.88f, 0.5f, 6.73624176711310048e-06},
      {0.01f, 3.0f, 2.9f, 0.5f, 6.61384446550058644e-04},
      {0.5f, 3.0f, 3.003f, 0.5f, 5.64915835589361981e-01},
      {1e-15f, 3.0f, 2.9999f, 0.5f, 6.75000004897115137e-30},
      {0.4f, 3.0f, 3.0f, 0.5f, 4.55405655778985896e-01},
      {2.0f, 1.5f, 1.5f, 0.4f, 3.36062711483081589e-01},
      {10.0f, 2.0f, 0.5f, 0.3f, 2.39619753494273603e-03},
      {40.0f, 2.0f, 0.5f, 0.3f, 7.32854650432513449e-10},
      {0.3f, 0.01f, 50.0f, 0.7f, 4.09617197851137465e-08},
      {5.0f, 3.0f, 1e-06f, 0.9f, 1.12241667746961374e-05},
      {1e-18f, 3.0f, 2.0f, 0.5f, 6.75000061848503121e-36},
      {1e-30f, 3.0f, 2.0f, 0.5f, 6.75000004280953756e-60},  // below the single range: 0
  };
  for (const Case& c : cases) {
    const std::array<float, 3> par{c.alpha, c.beta, c.r};
    // The reference is narrowed to float before the comparison, so both sides carry the same
    // rounding and 6.75e-60 becomes 0.
    EXPECT_FLOAT_EQ(Ikeda_Carpenter_Shape(c.x, par), static_cast<float>(c.value))
        << "x=" << c.x << " alpha=" << c.alpha << " beta=" << c.beta;
  }
  // Never negative on a dense grid for beta about alpha.
  for (const float beta : {2.88f, 2.9f, 2.97f, 2.997f, 2.9997f, 3.0f, 3.0003f, 3.03f}) {
    const std::array<float, 3> par{3.0f, beta, 0.5f};
    for (int i = 0; i <= 20000; ++i) {
      // Quadratic spacing from 0 to 1e-6 * 20000^2 = 400 crowds the points near 0. For beta = 2.88
      // the grid crosses the change from series to closed form at x = 1/0.12 = 8.3.
      const float x = 1e-6f * static_cast<float>(i) * static_cast<float>(i);
      EXPECT_GE(Ikeda_Carpenter_Shape(x, par), 0.0f) << "beta=" << beta << " x=" << x;
    }
  }
}

TEST(PeakShapes, TheSplitPseudoVoigtOfEqualSidesIsTheGaussianOrTheLorentzian) {
  const float h = 0.35f;
  const std::array<float, 4> gauss{h, h, 0.0f, 0.0f};
  const std::array<float, 4> lorentz{h, h, 1.0f, 1.0f};
  const std::array<float, 1> width{h};
  const std::array<float, 2> mixed_pv{h, 0.5f};
  // Same width and eta for both shapes, yet their tops differ: the pseudo-Voigt averages two
  // unit-area heights, about 0.788/H, whereas the split form divides a unit height by the averaged
  // area, about 0.759/H.
  const std::array<float, 4> mixed{h, h, 0.5f, 0.5f};
  for (const float x : {-1.0f, -0.2f, 0.0f, 0.1f, 0.7f}) {
    // The tolerance is a fraction of the top, so the far tail is compared on the scale of the peak
    // and not relative to its own tiny value.
    EXPECT_NEAR(Split_Pseudo_Voigt_Shape(x, gauss), Gaussian_Shape(x, width), 2e-6f * Gaussian_Shape(0.0f, width));
    EXPECT_NEAR(Split_Pseudo_Voigt_Shape(x, lorentz), Lorentzian_Shape(x, width),
                2e-6f * Lorentzian_Shape(0.0f, width));
  }
  // Its mixing is of unit-height parts: for eta = 1/2 it differs from the pseudo-Voigt.
  EXPECT_GT(std::abs(Split_Pseudo_Voigt_Shape(0.0f, mixed) - Pseudo_Voigt_Shape(0.0f, mixed_pv)), 1e-3f);
}

TEST(PeakShapes, TheTchRuleAtItsTwoLimits) {
  float h = 0.0f, eta = 0.0f, q = 0.0f;
  // Without a Lorentzian width q is 0 and the polynomial for eta gives 0, which the rule raises to
  // its floor. The width is the fifth root of hg^5, that is hg.
  Tch_Rule(0.3f, 0.0f, h, eta, q);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_FLOAT_EQ(eta, 1.0e-6f);
  // Without a Gaussian width q is 1 and the coefficients add up to 1.36603 - 0.47719 + 0.11116 =
  // 1.
  Tch_Rule(0.0f, 0.25f, h, eta, q);
  EXPECT_FLOAT_EQ(h, 0.25f);
  EXPECT_NEAR(eta, 1.0f, 1e-5f);
  const std::array<float, 2> only_gauss{0.3f, 0.0f};
  const std::array<float, 1> width{0.3f};
  const std::array<float, 2> pv{0.3f, 1.0e-6f};
  for (const float x : {0.0f, 0.1f, -0.45f}) {
    EXPECT_FLOAT_EQ(TCH_Pseudo_Voigt_Shape(x, only_gauss), Pseudo_Voigt_Shape(x, pv));
    // A looser bound than the line above, since the floor of eta leaves a trace of Lorentzian in
    // the profile.
    EXPECT_NEAR(TCH_Pseudo_Voigt_Shape(x, only_gauss), Gaussian_Shape(x, width), 1e-5f);
  }
  const std::array<float, 2> only_lorentz{0.0f, 0.25f};
  const std::array<float, 1> lwidth{0.25f};
  EXPECT_NEAR(TCH_Pseudo_Voigt_Shape(0.1f, only_lorentz), Lorentzian_Shape(0.1f, lwidth), 1e-4f);
}

// Derivatives against central differences of the value form, in double
// from single-precision evaluations, at points away from the switch points
// x = 0 and x = +-H/2.
TEST(PeakShapes, EveryDerivativeAgreesWithACentralDifferenceAndReturnsTheValue) {
  for (const Param_Case& c : param_cases()) {
    const Shape& s = shape(c.shape);
    // For the hat, whose scale is H, two of these points fall inside and three outside. The
    // nearest one to an edge is 0.13 H away, far more than the steps taken below.
    for (const double fraction : {-1.3, -0.37, 0.21, 0.8, 2.2}) {
      const float x = static_cast<float>(fraction * c.scale);
      float value = -1.0f;
      std::vector<float> d(static_cast<std::size_t>(s.npar + 1), -7.0f);
      s.der(x, c.par, value, Dpar_View(d.data(), d.size()));
      // Exact equality is meant: both forms run the same arithmetic for the value, so a difference
      // of one bit shows that they have parted.
      EXPECT_EQ(value, s.value(x, c.par)) << c.shape << " x=" << x;
      for (int k = 0; k <= s.npar; ++k) {
        std::vector<float> plus = c.par, minus = c.par;
        float xp = x, xm = x;
        double step = 0.0;
        if (k == 0) {
          step = 1e-3 * c.scale;
          xp = static_cast<float>(x + step);
          xm = static_cast<float>(x - step);
          // The step is measured again from the rounded floats. Using the nominal step would put
          // the rounding of x + step and x - step into the slope.
          step = 0.5 * (static_cast<double>(xp) - xm);
        } else {
          float& p = plus[static_cast<std::size_t>(k - 1)];
          float& m = minus[static_cast<std::size_t>(k - 1)];
          const float base = p;
          // A relative step of 0.1 % keeps a positive parameter positive. It needs a nonzero
          // parameter, because at 0 both points would coincide and the difference quotient would
          // divide by zero.
          p = base * 1.001f;
          m = base * 0.999f;
          step = 0.5 * (static_cast<double>(p) - m);
        }
        const double numeric = (static_cast<double>(s.value(xp, plus)) - s.value(xm, minus)) / (2.0 * step);
        // A relative part, a part on the natural slope scale value / width for places where the
        // slope crosses zero, and a small constant for places where both vanish, such as outside
        // the hat.
        const double tolerance = 2e-3 * (std::abs(numeric) + std::abs(value) / c.scale + 1e-3);
        EXPECT_NEAR(d[static_cast<std::size_t>(k)], numeric, tolerance)
            << c.shape << " par " << c.par[0] << " x=" << x << " dpar(" << k + 1 << ")";
      }
    }
  }
}

TEST(PeakShapes, ParametersAndDerivativesAsViewsOfStrideTwoAndNothingWrittenBesides) {
  for (const Param_Case& c : param_cases()) {
    const Shape& s = shape(c.shape);
    std::vector<float> interleaved;
    for (const float p : c.par) {
      interleaved.push_back(p);
      // For shapes with several parameters a view that ignored its stride would read -99 as the
      // second one, and the values would no longer agree.
      interleaved.push_back(-99.0f);  // not a parameter
    }
    const Par_View par(interleaved.data(), c.par.size(), 2);
    const float x = static_cast<float>(0.3 * c.scale);
    EXPECT_EQ(s.value(x, par), s.value(x, c.par)) << c.shape;

    const std::size_t n = static_cast<std::size_t>(s.npar + 1);
    // n slots with a gap after each, and one more element as a guard at the end. The fill value 5
    // must survive in all the places between the slots.
    std::vector<float> contiguous(n, 0.0f), strided(2 * n + 1, 5.0f);
    float v1 = 0.0f, v2 = 0.0f, v3 = 0.0f;
    s.der(x, c.par, v1, Dpar_View(contiguous.data(), n));
    s.der(x, par, v2, Dpar_View(strided.data(), n, 2));
    // Leaving out the derivatives must not change the value.
    s.der(x, par, v3, std::nullopt);
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(v1, v3);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(strided[2 * k], contiguous[k]) << c.shape << " " << k;
      EXPECT_EQ(strided[2 * k + 1], 5.0f) << c.shape << " gap " << k;
    }
    EXPECT_EQ(strided[2 * n], 5.0f);
  }
}

TEST(PeakShapes, OutsideTheDomainValueAndDerivativesAreZero) {
  const float inf = std::numeric_limits<float>::infinity();
  // The scale is not used here. The infinite Gaussian width passes the test h > 0 and reaches zero
  // by arithmetic, as 1/H and 1/H^2 are both 0.
  const std::vector<Param_Case> outside = {
      {"Back_To_Back_Exp", {0.0f, 2.0f}, 1}, {"Back_To_Back_Exp", {1.0f, -1.0f}, 1},
      {"Back_To_Back_Exp", {-3.0f, 2.0f}, 1}, {"Exponential", {0.0f}, 1},
      {"Exponential", {-2.0f}, 1},            {"Gaussian", {0.0f}, 1},
      {"Gaussian", {-0.1f}, 1},               {"Hat", {0.0f}, 1},
      {"Ikeda_Carpenter", {-1.0f, 1.0f, 0.5f}, 1},
      {"Ikeda_Carpenter", {1.0f, 0.0f, 0.5f}, 1}, {"Lorentzian", {-1.0f}, 1},
      {"Pseudo_Voigt", {0.0f, 0.5f}, 1},      {"Split_Pseudo_Voigt", {0.0f, 0.3f, 0.5f, 0.5f}, 1},
      {"Split_Pseudo_Voigt", {0.3f, -0.2f, 0.5f, 0.5f}, 1}, {"TCH_Pseudo_Voigt", {0.0f, 0.0f}, 1},
      {"Gaussian", {inf}, 1},
  };
  for (const Param_Case& c : outside) {
    const Shape& s = shape(c.shape);
    for (const float x : {-0.5f, 0.0f, 0.5f}) {
      EXPECT_EQ(s.value(x, c.par), 0.0f) << c.shape << " x=" << x;
      // Filled with 3 so that a slot left untouched shows up. A negative zero passes, because it
      // compares equal to 0.
      std::vector<float> d(static_cast<std::size_t>(s.npar + 1), 3.0f);
      float v = 1.0f;
      s.der(x, c.par, v, Dpar_View(d.data(), d.size()));
      EXPECT_EQ(v, 0.0f);
      for (const float dk : d) EXPECT_EQ(dk, 0.0f) << c.shape;
    }
  }
  // Far out in the tails every value stays finite.
  for (const Param_Case& c : param_cases())
    for (const float x : {-1e30f, -1e6f, 1e6f, 1e30f}) EXPECT_TRUE(std::isfinite(shape(c.shape).value(x, c.par)));
}

}  // namespace
