// Integration along a streak against independent truth: polynomials the
// 16-point rule integrates exactly, an intensity that does not depend on l,
// the closed-form integral of the Bragg peak of an ordered crystal, and the
// average over random explicit stacks; the refusals and their messages, and
// the overflow of the adaptive stack.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "fendral_engine_internal.h"

using namespace engine_test;

namespace {

// One layer of one atom at the origin with B = 0 scattering neutrons with
// length b, stacked as an explicit sequence of one layer: I = b^2 whatever l.
std::unique_ptr<Engine_Data> flat_prepared_model(double b) {
  auto e = flat_model(3.0, 5.0, b);
  prepare_basics(*e);
  EXPECT_EQ(prepared(*e), Preparation_Status::done);
  return e;
}

// An ordered crystal: one layer of one atom at the origin scattering with
// f = 1, each layer right above the last. Along a row the intensity is the
// Poisson kernel (1 - d^2) / (1 - 2 d cos 2 pi l + d^2) of the damping d.
std::unique_ptr<Engine_Data> ordered_crystal() {
  auto e = ordered_model(3.0, 3.0, 4.0, 90);
  prepare_basics(*e);
  EXPECT_EQ(prepared(*e), Preparation_Status::done);
  return e;
}

// The integral of the Poisson kernel over [peak - half, peak + half].
double poisson_integral(double d, double half) {
  return 2.0 / std::numbers::pi * std::atan((1.0 + d) / (1.0 - d) * std::tan(std::numbers::pi * half));
}

// Two layer types stacked at random in crystals of 12 layers.
std::unique_ptr<Engine_Data> random_two_layer_crystal() {
  auto e = two_layer_hexagonal_model();
  e->infinite_thickness = false;
  e->crystal_layer_count = 12.0f;
  prepare_basics(*e);
  EXPECT_EQ(prepared(*e), Preparation_Status::done);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) e->transition_damping(j, i) = 1.0;
  return e;
}

}  // namespace

TEST(GaussLegendre16, IntegratesPolynomialsUpToDegree31Exactly) {
  for (int degree = 0; degree <= 32; ++degree) {
    double sum = 0.0;
    for (std::size_t i = 0; i < 8; ++i)
      sum += tlvr::fendral::detail::glq16_weights[i] *
             (std::pow(tlvr::fendral::detail::glq16_nodes[i], degree) + std::pow(-tlvr::fendral::detail::glq16_nodes[i], degree));
    const double exact = degree % 2 == 0 ? 2.0 / (degree + 1) : 0.0;
    if (degree <= 31)
      EXPECT_NEAR(sum, exact, 2e-15) << "x^" << degree;
    else
      EXPECT_GT(std::abs(sum - exact), 1e-12) << "degree 32 is beyond a 16-point rule";
  }
}

TEST(StreakIntegration, IntensityIndependentOfLIntegratesToItsLength) {
  const double b = 0.58;
  auto e = flat_prepared_model(b);
  struct Case {
    int h, k;
    double l0, l1;
  };
  for (const Case& c : {Case{1, 0, 0.2, 1.7}, Case{0, 0, 0.05, 0.3}, Case{1, -1, -2.0, 3.5}}) {
    Row_Setup(*e, c.h, c.k);
    bool ok = false;
    std::string out = captured([&] {
      EXPECT_NEAR(GLQ16(*e, c.h, c.k, c.l0, c.l1, ok), b * b * (c.l1 - c.l0), 1e-14) << c.l0;
      EXPECT_TRUE(ok);
      EXPECT_NEAR(AGLQ16(*e, c.h, c.k, c.l0, c.l1, ok), b * b * (c.l1 - c.l0), 1e-14) << c.l0;
      EXPECT_TRUE(ok);
    });
    EXPECT_EQ(out, "");
  }
}

TEST(StreakIntegration, EmptyAndReversedIntervals) {
  auto e = flat_prepared_model(1.0);
  Row_Setup(*e, 1, 0);
  bool ok = false;
  std::string out = captured([&] { EXPECT_EQ(GLQ16(*e, 1, 0, 0.75, 0.75, ok), 0.0); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
  out = captured([&] { EXPECT_EQ(GLQ16(*e, 1, 0, 2.0, 1.0, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "GLQ16: Illegal integration interval!\nh =    1, k =    0, l0 =   2.0000    , l1 =   1.0000    \n");
  out = captured([&] { EXPECT_EQ(AGLQ16(*e, 1, 0, 2.0, 1.0, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("GLQ16 returned an error to AGLQ16.\n   at: h =   1 k =   0 l1 =   2.0000     l2 =   1.5000    \n"),
            std::string::npos)
      << out;
}

TEST(StreakIntegration, IntervalBelowTheResolutionUsesOneFormFactor) {
  auto e = ordered_crystal();
  Row_Setup(*e, 1, 0);
  const double l0 = 0.3, l1 = std::nextafter(0.3, 1.0);
  bool ok = false;
  double value = 0.0;
  const std::string out = captured([&] { value = GLQ16(*e, 1, 0, l0, l1, ok); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "") << "no interpolation through coinciding abscissas";
  Layer_Vector f{};
  Layer_Form_Factors(*e, f, e->recip_hh + e->recip_ll * l0 * l0, l0);
  bool point_ok = false;
  const double intensity = INTENS(*e, f, 1, 0, l0, point_ok);
  EXPECT_NEAR(value, (l1 - l0) * intensity, 1e-9 * (l1 - l0) * intensity);
}

TEST(StreakIntegration, AdaptiveBisectionResolvesANarrowBraggPeak) {
  auto e = ordered_crystal();
  Row_Setup(*e, 1, 0);
  const double exact = poisson_integral(0.999, 0.4);
  bool ok = false;
  std::string out = captured([&] {
    EXPECT_NEAR(AGLQ16(*e, 1, 0, 0.6, 1.4, ok), exact, 1e-3 * exact);
    EXPECT_GT(std::abs(GLQ16(*e, 1, 0, 0.6, 1.4, ok) - exact), 0.2 * exact) << "one rule alone misses the peak";
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
}

TEST(StreakIntegration, StackOverflowKeepsWhatIsKnown) {
  // With the stack cut down the bisection of a long streak overflows: the
  // value still stands for the whole interval.
  auto e = random_two_layer_crystal();
  Row_Setup(*e, 1, 0);
  bool ok = false;
  double full = 0.0, cut = 0.0;
  const std::string quiet = captured([&] { full = AGLQ16(*e, 1, 0, 0.0, 4.0, ok); });
  ASSERT_TRUE(ok);
  ASSERT_EQ(quiet, "");
  for (int pending : {0, 1, 2}) {
    const std::string out = captured([&] { cut = tlvr::fendral::detail::adaptive_glq16(*e, 1, 0, 0.0, 4.0, ok, pending); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "Stack overflow in AGLQ16.\n") << pending;
    EXPECT_NEAR(cut, full, 0.03 * full) << pending;
  }
}

TEST(StreakIntegration, SolverFailureFailsTheIntegral) {
  auto e = ordered_crystal();
  e->transition_vector(1, 1) = {0, 0, 0};
  e->transition_damping(1, 1) = 1.0;
  Row_Setup(*e, 1, 0);
  bool ok = true;
  std::string out = captured([&] { EXPECT_EQ(AGLQ16(*e, 1, 0, 0.0, 1.0, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find(" GET_S: Solving for sequence produces a singular matrix."), std::string::npos);
  EXPECT_NE(out.find("GLQ16 returned an error to AGLQ16.\n   at: h =   1 k =   0 l1 =   0.0000     l2 =  0.50000    \n"),
            std::string::npos)
      << out;
}

TEST(StreakIntegration, StatisticalRowIntegralIsTheAverageOfRandomStacks) {
  auto e = random_two_layer_crystal();
  std::mt19937 random(91);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  auto draw = [&](double p_first) { return uniform(random) < p_first ? 1 : 2; };
  struct Case {
    int h, k;
    double l0, l1;
  };
  for (const Case& c : {Case{1, 0, 0.2, 2.2}, Case{0, 0, 0.1, 1.6}, Case{1, 1, 0.0, 1.5}}) {
    e->statistical_stacking = true;
    Row_Setup(*e, c.h, c.k);
    bool ok = false;
    const double statistical = AGLQ16(*e, c.h, c.k, c.l0, c.l1, ok);
    ASSERT_TRUE(ok);
    e->statistical_stacking = false;
    e->explicit_all_same = false;
    constexpr int stacks = 2000;
    double average = 0.0;
    for (int s = 0; s < stacks; ++s) {
      e->layer_sequence[0] = draw(e->layer_existence_prob[0]);
      for (int p = 1; p < 12; ++p) e->layer_sequence[static_cast<std::size_t>(p)] = draw(e->transition_prob(1, e->layer_sequence[static_cast<std::size_t>(p - 1)]));
      average += AGLQ16(*e, c.h, c.k, c.l0, c.l1, ok);
    }
    average /= stacks;
    EXPECT_NEAR(statistical, average, 0.03 * average) << c.h << " " << c.k;
  }
}

TEST(Interpolation, PolintIsExactForPolynomialsThroughItsSamples) {
  // A complex cubic through four samples is reproduced anywhere.
  auto cubic = [](double x) { return Complex(1.0 - 2.0 * x + 0.5 * x * x * x, 3.0 * x * x - x); };
  const std::vector<double> xa = {-0.3, 0.1, 0.7, 1.6};
  std::vector<Complex> ya;
  for (double x : xa) ya.push_back(cubic(x));
  for (double x : {-1.0, 0.1, 0.42, 2.5}) {
    Complex y;
    bool ok = false;
    POLINT(xa, ya, 4, x, y, ok);
    EXPECT_TRUE(ok);
    EXPECT_LT(std::abs(y - cubic(x)), 1e-12) << x;
  }
  const std::vector<double> repeated = {0.2, 0.2, 0.9};
  Complex y;
  bool ok = true;
  const std::string out = captured([&] { POLINT(repeated, ya, 3, 0.5, y, ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "ERROR: Zero denominator in POLINT.\n");
}

TEST(Interpolation, ApprFWithEveryAbscissaASampleInterpolatesNothing) {
  auto e = random_two_layer_crystal();
  const int h = 1, k = 1;
  Row_Setup(*e, h, k);
  std::array<double, glq16_points> abscissas{};
  std::array<int, glq16_points> index{};
  for (int i = 0; i < glq16_points; ++i) {
    abscissas[static_cast<std::size_t>(i)] = 0.3 + 0.17 * i;
    index[static_cast<std::size_t>(i)] = i + 1;
  }
  Abscissa_Form_Factors f{};
  bool ok = false;
  APPR_F(*e, f, h, k, abscissas, abscissas, glq16_points, index, ok);
  EXPECT_TRUE(ok);
  for (int i = 0; i < glq16_points; ++i) {
    const double l = abscissas[static_cast<std::size_t>(i)];
    Layer_Vector direct{};
    Layer_Form_Factors(*e, direct, e->recip_hh + e->recip_kk + e->recip_hk + e->recip_ll * l * l, l);
    EXPECT_EQ(f[static_cast<std::size_t>(i)], direct) << i;
  }
}
