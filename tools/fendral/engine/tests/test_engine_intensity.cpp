// Form factors and intensities against independent truth: direct sums over
// the atoms, direct sums over explicit layer stacks, the Bragg peak of an
// N-layer stack, and the average over many random stacks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"

using namespace engine_test;

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;

// Direct form factor of a layer: sum over atoms of f occ exp(-B s^2) e^(i 2 pi (hx + ky + lz)).
Complex direct_form_factor(const Engine_Data& e, int layer, double f, int h, int k, double l) {
  // The q^2 of the point divided by 4, the s^2 that the factor exp(-B s^2) takes. recip_hk
  // multiplies h k once, so it already holds the whole cross term.
  const double s2 = (e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k + e.recip_ll * l * l) / 4.0;
  Complex sum{};
  for (const Layer_Atom& a : e.actual_layers[static_cast<std::size_t>(layer - 1)].atoms)
    sum += f * a.occupancy * std::exp(-a.biso * s2) *
           std::polar(1.0, two_pi * (h * a.position[0] + k * a.position[1] + l * a.position[2]));
  return sum;
}

// Two layer types with different atoms and vectors on a hexagonal cell.
std::unique_ptr<Engine_Data> two_layer_model() {
  auto e = two_layer_hexagonal_model();
  prepare_basics(*e);
  return e;
}

// Leaves e set up on row h k. The tests that call INTENS or INTEN2 right after this rely on it, so
// those calls must use the same h and k as the form factors.
Layer_Vector form_factors_at(Engine_Data& e, int h, int k, double l) {
  Row_Setup(e, h, k);
  Layer_Vector f{};
  const double q2 = e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k + e.recip_ll * l * l;
  Layer_Form_Factors(e, f, q2, l);
  return f;
}

}  // namespace

TEST(FormFactors, DirectSumsOverTheAtoms) {
  auto e = two_layer_model();
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  struct Case {
    int h, k;
    double l;
  };
  // The points mix signs and fractional l: at (2, -1, -0.7) the cross term of q^2 is negative, and
  // a lost sign of k or l would show in the phases.
  for (const Case& c : {Case{0, 0, 0.4}, Case{1, 0, 1.3}, Case{2, -1, -0.7}, Case{1, 2, 2.25}}) {
    const Layer_Vector f = form_factors_at(*e, c.h, c.k, c.l);
    for (int t = 1; t <= 2; ++t)
      EXPECT_LT(std::abs(f[static_cast<std::size_t>(t - 1)] - direct_form_factor(*e, t, 1.0, c.h, c.k, c.l)), 1e-12)
          << c.h << c.k << c.l;
  }
  // Both settings of single_b occur in this model, so the sums above have covered each of them.
  EXPECT_TRUE(e->actual_layers[1].single_b);
  EXPECT_FALSE(e->actual_layers[0].single_b);
}

// Each listed atom stands for itself and its inverse at -r, and e^(i phi) + e^(-i phi) = 2 cos
// phi, so the sum has no imaginary part.
TEST(FormFactors, CentrosymmetricLayersAreRealTwiceTheCosineSum) {
  auto e = model(1, 3, 3, 5, 90);
  set_atoms(*e, 1, {{"O", 0.1, 0.2, 0.15, 0.4}, {"O", 0.3, 0.0, 0.3, 0.4, 0.5}}, centrosymmetric_layer);
  set_transition(*e, 1, 1, 1.0, {0, 0, 1});
  constant_scatterer(*e, 2.0);
  prepare_basics(*e);
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  EXPECT_TRUE(e->real_intensity_form);
  // q^2 / 4 at (1, 2, 0.7), with k^2 = 4 and l^2 = 0.49. The hk term is left out because it
  // vanishes on a cell with a right angle.
  const double s2 = (e->recip_hh + 4 * e->recip_kk + 0.49 * e->recip_ll) / 4.0;
  double cosines = 0.0;
  for (const Layer_Atom& a : e->actual_layers[0].atoms)
    cosines += 2.0 * a.occupancy * std::exp(-0.4 * s2) * std::cos(two_pi * (a.position[0] + 2 * a.position[1] + 0.7 * a.position[2]));
  const Layer_Vector f = form_factors_at(*e, 1, 2, 0.7);
  EXPECT_EQ(f[0].imag(), 0.0);
  // This 2 is the constant scatterer's strength; the 2 of each inverse pair is already inside the
  // cosines.
  EXPECT_NEAR(f[0].real(), 2.0 * cosines, 1e-12);
}

TEST(FormFactors, SpeciesFactorsOfTheThreeRadiations) {
  auto e = model(1, 3, 3, 5, 90);
  set_atoms(*e, 1, {{"O", 0, 0, 0}});
  constant_scatterer(*e, 0.0);
  e->species[0].xray_coefficients = {2.0, 10.0, 1.0, 3.0, 0.5, 0.5, 0.25, 40.0, 0.3};
  e->species[0].neutron_length = 0.58;
  e->species[0].z = 8;
  prepare_basics(*e);
  // q^2 is handed over directly and does not belong to the point 0 0 0 that goes with it. That is
  // harmless here: the only atom is at the origin, where its phase is 1 at any h, k, l, so the
  // value depends on q^2 alone.
  const double q2 = 0.36, s2 = 0.09;
  const double xray = 2.0 * std::exp(-10.0 * s2) + 1.0 * std::exp(-3.0 * s2) + 0.5 * std::exp(-0.5 * s2) +
                      0.25 * std::exp(-40.0 * s2) + 0.3;
  struct Case {
    int radiation;
    double expected;
  };
  // The electron factor follows from the X-ray one by the Mott-Bethe relation, (Z - f) / s^2 times
  // a constant. Here f is about 2.361, which gives 0.023934 x 5.639 / 0.09, about 1.50. The
  // division needs s^2 above zero, one more reason not to use the q^2 of the origin.
  for (const Case& c : {Case{radiation_xray, xray}, Case{radiation_neutron, 0.58},
                        Case{radiation_electron, 0.023934 * (8 - xray) / s2}}) {
    e->radiation_type = c.radiation;
    Row_Setup(*e, 0, 0);
    Layer_Vector f{};
    Layer_Form_Factors(*e, f, q2, 0.0);
    EXPECT_NEAR(f[0].real(), c.expected, 1e-12) << c.radiation;
  }
}

// The intensity of a stack is that of its pairs of layers: every pair m, n
// interferes with the phase between their origins and the damping of the
// transitions between them, d^|m - n| (the damping of the statistical
// stacking), over N layers. Without damping it is |sum of the layers|^2 / N.
double pair_sum(const std::vector<Complex>& layers, double damping) {
  // Runs over ordered pairs, so every pair of different layers counts twice and each layer once
  // with itself. Two equal layers of amplitude 1 at damping 0.9 give (1 + 1 + 0.9 + 0.9) / 2 =
  // 1.9. The larger index comes first in the distance because unsigned subtraction would wrap. The
  // list must not be empty, since the sum is divided by its size.
  double sum = 0.0;
  for (std::size_t m = 0; m < layers.size(); ++m)
    for (std::size_t n = 0; n < layers.size(); ++n)
      sum += (layers[m] * std::conj(layers[n])).real() *
             std::pow(damping, static_cast<double>(m > n ? m - n : n - m));
  return sum / static_cast<double>(layers.size());
}

TEST(ExplicitStacking, SequenceSumsAgainstDirectStacks) {
  auto e = two_layer_model();
  e->statistical_stacking = false;
  e->explicit_stacking = true;
  // Holds all four transitions, 1-1, 1-2, 2-1 and 2-2, so every stacking vector and damping of the
  // model takes part.
  const std::vector<int> sequence = {1, 2, 2, 1, 1, 2, 1, 2, 2, 2, 1};
  for (std::size_t p = 0; p < sequence.size(); ++p) e->layer_sequence[p] = sequence[p];
  e->crystal_layer_count = static_cast<float>(sequence.size());
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  struct Case {
    int h, k;
    double l;
  };
  for (const double damping : {0.999, 1.0, 0.9}) {
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) e->transition_damping(j, i) = damping;
    for (const Case& c : {Case{0, 0, 0.3}, Case{1, 0, 0.5}, Case{1, 1, 1.37}, Case{-2, 1, 2.9}}) {
      SCOPED_TRACE(damping);
      Row_Setup(*e, c.h, c.k);
      const Layer_Vector f = form_factors_at(*e, c.h, c.k, c.l);
      // Each layer sits at the sum of the stacking vectors below it.
      std::array<double, 3> origin{};
      std::vector<Complex> layers;
      Complex sum{};
      for (std::size_t m = 0; m < sequence.size(); ++m) {
        if (m > 0) {
          // The upper layer is the first argument and the one beneath it the second: for m = 1 the
          // sequence 1, 2 reads the vector (2, 1). Swapping them would take the vector of the
          // reverse transition.
          const auto& r = e->transition_vector(sequence[m], sequence[m - 1]);
          for (int a = 0; a < 3; ++a) origin[a] += r[a];
        }
        layers.push_back(f[static_cast<std::size_t>(sequence[m] - 1)] *
                         std::polar(1.0, two_pi * (c.h * origin[0] + c.k * origin[1] + c.l * origin[2])));
        sum += layers.back();
      }
      bool ok = false;
      const double intensity = INTEN2(*e, f, c.h, c.k, c.l, ok);
      EXPECT_TRUE(ok);
      const double expected = pair_sum(layers, damping);
      EXPECT_NEAR(intensity, expected, 1e-10 * (1.0 + std::fabs(expected))) << c.h << c.k << c.l;
      // Without damping the pair sum factorises into |sum|^2 / N, which checks pair_sum itself as
      // well as the engine.
      if (damping == 1.0) {
        EXPECT_NEAR(intensity, std::norm(sum) / sequence.size(), 1e-10 * (1.0 + std::norm(sum))) << c.h << c.k << c.l;
      }
    }
  }

  // Only the count is cut, so the stack is the first entry of the sequence, layer 1. It has no
  // neighbour to interfere with, and the damping left by the loop no longer matters.
  e->crystal_layer_count = 1.0f;
  const Layer_Vector f = form_factors_at(*e, 1, 0, 0.77);
  bool ok = false;
  EXPECT_NEAR(INTEN2(*e, f, 1, 0, 0.77, ok), std::norm(f[0]), 1e-12);
}

TEST(ExplicitStacking, RepeatedLayerGivesTheBraggPeakOfNLayers) {
  auto e = two_layer_model();
  e->statistical_stacking = false;
  e->explicit_stacking = true;
  for (int p = 0; p < 5; ++p) e->layer_sequence[static_cast<std::size_t>(p)] = 2;
  e->crystal_layer_count = 5.0f;
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  ASSERT_TRUE(e->explicit_all_same);
  // Layer 2 on itself: R = (0.1, 0, 1.05), so (0, 1, 20) has the integral phase 21.
  const int h = 0, k = 1;
  const double l = 21.0 / 1.05;
  const double d = e->transition_damping(2, 2);
  // The expected peak rests on this value. With five layers the damped pairs give (5 + 2 (4d +
  // 3d^2 + 2d^3 + d^4)) / 5, about 4.992 |F|^2 instead of 5 |F|^2, a gap far wider than the
  // tolerance.
  ASSERT_EQ(d, 0.999);
  Row_Setup(*e, h, k);
  Layer_Vector f = form_factors_at(*e, h, k, l);
  bool ok = false;
  // On the peak: the pairs of N layers, each damped by its distance; N |F|^2
  // without damping.
  EXPECT_NEAR(INTEN2(*e, f, h, k, l, ok), pair_sum(std::vector<Complex>(5, f[1]), d), 1e-9 * std::norm(f[1]));
  // Off the peak: against the direct sum of the pairs of five phases, with
  // the damping of the closed form and of the layer-by-layer sum alike.
  for (const double damping : {0.999, 0.5, 1.0}) {
    e->transition_damping(2, 2) = damping;
    Row_Setup(*e, 1, 0);
    f = form_factors_at(*e, 1, 0, 0.4);
    // One step up the stack turns the phase by 0.1 + 0.42 = 0.52 of a cycle, so neighbouring
    // layers nearly cancel.
    const double phi = two_pi * (0.1 + 0.4 * 1.05);
    std::vector<Complex> layers;
    for (int m = 0; m < 5; ++m) layers.push_back(f[1] * std::polar(1.0, m * phi));
    EXPECT_NEAR(INTEN2(*e, f, 1, 0, 0.4, ok), pair_sum(layers, damping), 1e-10) << damping;
  }
  // Back on the peak without damping, every layer is in phase and the ratio of the geometric
  // series is exactly 1, where its quotient form becomes 0 / 0. The limit N |F|^2 must come out
  // instead.
  e->transition_damping(2, 2) = 1.0;
  Row_Setup(*e, h, k);
  f = form_factors_at(*e, h, k, l);
  EXPECT_NEAR(INTEN2(*e, f, h, k, l, ok), 5.0 * std::norm(f[1]), 1e-9 * std::norm(f[1]));
}

TEST(StatisticalStacking, MatchesTheAverageOfRandomStacks) {
  auto e = two_layer_model();
  e->infinite_thickness = false;
  e->crystal_layer_count = 12.0f;
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  // No damping, so that the average over real stacks is the exact target.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) e->transition_damping(j, i) = 1.0;

  std::mt19937 random(424242);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // Draws layer 1 with the given probability and otherwise layer 2, which is enough only because
  // the model has two types.
  auto draw = [&](double p_first) { return uniform(random) < p_first ? 1 : 2; };
  constexpr int stacks = 4000;
  std::vector<std::vector<int>> sequences;
  for (int s = 0; s < stacks; ++s) {
    // The bottom layer follows the existence probabilities, and each later one the probability of
    // layer 1 on top of the layer just drawn. The length must equal the crystal_layer_count of 12.
    std::vector<int> seq = {draw(e->layer_existence_prob[0])};
    while (seq.size() < 12) seq.push_back(draw(e->transition_prob(1, seq.back())));
    sequences.push_back(seq);
  }
  struct Case {
    int h, k;
    double l;
  };
  for (const Case& c : {Case{0, 0, 0.37}, Case{1, 0, 0.5}, Case{1, 1, 1.3}, Case{2, 0, 0.25}, Case{1, -1, 2.6}}) {
    Layer_Vector f = form_factors_at(*e, c.h, c.k, c.l);
    bool ok = false;
    const double statistical = INTENS(*e, f, c.h, c.k, c.l, ok);
    ASSERT_TRUE(ok);
    double average = 0.0;
    // The stacks are written straight into the sequence without preparing the model again, so the
    // flag is set by hand to have them treated as mixed layers.
    e->explicit_all_same = false;
    for (const auto& seq : sequences) {
      for (std::size_t p = 0; p < seq.size(); ++p) e->layer_sequence[p] = seq[p];
      average += INTEN2(*e, f, c.h, c.k, c.l, ok);
    }
    average /= stacks;
    // The margin is for sampling noise: if intensities scatter by about their own mean, the
    // average of 4000 stacks is off by roughly 1 / sqrt(4000), or 1.6 percent.
    EXPECT_NEAR(statistical, average, 0.04 * average) << c.h << " " << c.k << " " << c.l;
  }
}

TEST(PointIntensity, PolarisationFactorForXraysOnly) {
  auto e = two_layer_model();
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  const int h = 1, k = 1;
  const double l = 1.3;
  const Layer_Vector f = form_factors_at(*e, h, k, l);
  bool ok = false;
  const double bare = INTENS(*e, f, h, k, l, ok);
  const double q2 = e->recip_hh + e->recip_kk + e->recip_hk + e->recip_ll * l * l;
  // Bragg's law, sin(theta) = wavelength |q| / 2; the point must lie within reach of the
  // wavelength for asin to be defined.
  const double two_theta = 2.0 * std::asin(e->wavelength / 2.0 * std::sqrt(q2));
  EXPECT_NEAR(PNTINT(*e, h, k, l, ok), bare * (1.0 + std::pow(std::cos(two_theta), 2)) / 2.0, 1e-10 * bare);
  e->radiation_type = radiation_neutron;
  EXPECT_NEAR(PNTINT(*e, h, k, l, ok), bare, 1e-10 * bare) << "neutron factor 1 equals the X-ray constant here";
}

TEST(PointIntensity, SolverFailureIsReportedWithThePoint) {
  auto e = two_layer_model();
  // Each layer can now follow only itself, with a zero vector and hence phase 1 at any point.
  e->transition_prob = {};
  set_transition(*e, 1, 1, 1.0, {0, 0, 0});
  set_transition(*e, 2, 2, 1.0, {0, 0, 0});
  prepare_basics(*e);
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  // At damping 1 the recursion matrix becomes the identity, and the identity minus it is singular.
  // A damping of 0.999 would leave 0.001 on the diagonal and a solvable system, so this has to
  // come after the preparation.
  for (int t = 1; t <= 2; ++t) e->transition_damping(t, t) = 1.0;
  // Starts as true so that the check proves PNTINT itself clears it on failure.
  bool ok = true;
  const std::string out = captured([&] { EXPECT_EQ(PNTINT(*e, 1, 0, 0.5, ok), 0.0); });
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("ERROR returned from INTENS in subroutine PNTINT\n h,k,l =   1,  0,"), std::string::npos) << out;
}
