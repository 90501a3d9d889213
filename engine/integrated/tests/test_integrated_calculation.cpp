// The calculated integrated intensities of a refinement cycle: the value of
// every observation and of a group, and their derivatives by every refined
// parameter (atom positions and betas, scale factors of two codes, domain
// populations, the lambda/2 fraction, extinction) against central
// differences; the groups of overlapped reflections and the threshold; the
// normal equations they fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "integrated_refinement_run.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::integrated_test;
using tlvr::at1;

// Reflections of P 21/c (h0l with l odd and 0k0 with k odd are absent).
std::vector<Test_Line> some_reflections(int code2 = 2) {
  return {{{1, 0, 0}, 3000.0f, 30.0f, 1}, {{0, 1, 1}, 100.0f, 5.0f, code2}, {{1, 1, 0}, 4000.0f, 40.0f, 1},
          {{-1, 1, 1}, 200.0f, 5.0f, code2}, {{0, 0, 2}, 3000.0f, 30.0f, 1}, {{-1, 0, 2}, 9000.0f, 90.0f, 1},
          {{1, 1, 1}, 3000.0f, 30.0f, code2}, {{2, 1, -3}, 800.0f, 20.0f, 1}, {{-2, 3, 1}, 600.0f, 20.0f, code2},
          {{3, 2, 2}, 900.0f, 20.0f, 1}};
}

// Compares the derivatives of every observation with central differences
// of its calculated value; `steps` gives the step of each parameter.
void expect_derivatives_match(bool domains, const std::map<int, float>& steps) {
  const int np = Integrated_Refinement_Run::Refined();
  ASSERT_GT(np, 0);
  const std::vector<Integrated_Refinement_Run::Observation> base = Integrated_Refinement_Run::Observations(domains);
  ASSERT_FALSE(base.empty());
  for (int k = 1; k <= np; ++k) {
    float* p = Integrated_Refinement_Run::Parameter(k);
    ASSERT_NE(p, nullptr) << "parameter " << k;
    const float p0 = *p;
    const float h = steps.contains(k) ? steps.at(k) : 1.0e-4f;
    *p = p0 + h;
    const auto plus = Integrated_Refinement_Run::Observations(domains, 0);
    *p = p0 - h;
    const auto minus = Integrated_Refinement_Run::Observations(domains, 0);
    *p = p0;
    ASSERT_EQ(plus.size(), base.size());
    ASSERT_EQ(minus.size(), base.size());
    for (std::size_t o = 0; o < base.size(); ++o) {
      const double numeric = (static_cast<double>(plus[o].ic) - minus[o].ic) / (2.0 * h);
      const double analytic = base[o].L[static_cast<std::size_t>(k - 1)];
      const double rounding = 8.0 * std::numeric_limits<float>::epsilon() * std::abs(base[o].ic) / h;
      EXPECT_NEAR(analytic, numeric, 1.0e-3 * std::abs(numeric) + rounding)
          << "parameter " << k << " (" << Parameter_Vector.NAMPAR(k) << "), observation at slot " << base[o].j;
    }
  }
}

// Positions, betas and B of the atoms, both scale factors, Ext1 of the
// isotropic model and the lambda/2 fraction; the reflections of code 2 take
// the second scale.
TEST(IntegratedCalculation, DerivativesOfEveryRefinedParameterMatchCentralDifferences) {
  Integrated_Refinement_Run run({{"refined", "16"},
                                 {"c_fe", " 11.00    21.00    31.00     0.00     0.00"},
                                 {"c_b", "41.00 51.00 61.00 71.00 81.00 91.00"},
                                 {"c_o1", "101.00   111.00     0.00   121.00     0.00"},
                                 {"c_scale", "131.00     141.00"},
                                 {"c_ext", "151.00       0.00"},
                                 {"lambda_half", " 0.05000"},
                                 {"c_lambda_half", "161.00"}},
                                some_reflections());
  ASSERT_EQ(Integrated_Refinement_Run::Refined(), 16);
  std::map<int, float> steps;
  for (int k = 4; k <= 9; ++k) steps[k] = 1.0e-5f;  // betas
  steps[12] = 1.0e-3f;                             // B of O1
  steps[13] = steps[14] = 1.0e-3f;                 // scales
  steps[15] = 1.0e-4f;                             // Ext1
  steps[16] = 1.0e-3f;                             // lambda/2 fraction
  expect_derivatives_match(false, steps);
  // Every parameter is felt by some observation, the lambda/2 fraction too.
  const auto obs = Integrated_Refinement_Run::Observations();
  for (std::size_t k = 0; k < 16; ++k)
    EXPECT_TRUE(std::any_of(obs.begin(), obs.end(), [&](const auto& o) { return o.L[k] != 0.0f; })) << k + 1;
}

// The Becker-Coppens Gaussian model with domain size and mosaic spread
// refined, its prefactors from the file's header (extinction type 1).
TEST(IntegratedCalculation, BeckerCoppensDerivativesMatchCentralDifferences) {
  Integrated_Refinement_Run run({{"refined", "5"},
                                 {"c_fe", " 11.00    21.00     0.00     0.00     0.00"},
                                 {"c_scale", "31.00       0.00"},
                                 {"ext", "   0.30000    0.20000"},
                                 {"ext_model", "2"},
                                 {"c_ext", " 41.00      51.00"}},
                                some_reflections(1), "1.5406 0 0 0 0 0 1 0");
  std::map<int, float> steps = {{3, 1.0e-3f}, {4, 1.0e-4f}, {5, 1.0e-4f}};
  expect_derivatives_match(false, steps);
  // The correction is felt.
  const auto obs = Integrated_Refinement_Run::Observations();
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  float lowest = 1.0f;
  for (const auto& o : obs) lowest = std::min(lowest, R.CORR(o.j, 1));
  EXPECT_LT(lowest, 0.95f);
}

// Twin domains: the first scale times the population of each reflection's
// domain, the last population dependent.
TEST(IntegratedCalculation, DomainPopulationDerivativesMatchCentralDifferences) {
  Integrated_Refinement_Run run(
      {{"refined", "4"},
       {"more_flag", "1"},
       {"more", "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                "   0   0   0   0   0   0  1.0000 1.0000 0.0000 0.0000    0    0    0    3\n"},
       {"c_fe", " 11.00    21.00     0.00     0.00     0.00"},
       {"scale_line", "   2.00000    0.30000    0.25000    0.00000    0.00000    0.00000"},
       {"c_scale", " 31.00      41.00"}},
      {{{1, 0, 0}, 3000.0f, 30.0f, 1}, {{0, 1, 1}, 100.0f, 5.0f, 2}, {{1, 1, 0}, 4000.0f, 40.0f, 3},
       {{-1, 1, 1}, 200.0f, 5.0f, 3}, {{0, 0, 2}, 3000.0f, 30.0f, 2}, {{-1, 0, 2}, 9000.0f, 90.0f, 1}});
  ASSERT_EQ(at1(Phase_Flags, 1).N_Domains, 3);
  const auto obs = Integrated_Refinement_Run::Observations(true);
  ASSERT_EQ(obs.size(), 6u);
  // 1 0 0 of domain 1: 2.0 x 0.30 x FF; 1 1 0 of domain 3: 2.0 x (1 - 0.30 - 0.25) x FF.
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_NEAR(obs[0].ic, 2.0f * 0.30f * R.FF(obs[0].j, 1) * R.CORR(obs[0].j, 1), 1.0e-3f * obs[0].ic);
  EXPECT_NEAR(obs[2].ic, 2.0f * 0.45f * R.FF(obs[2].j, 1) * R.CORR(obs[2].j, 1), 1.0e-3f * obs[2].ic);
  expect_derivatives_match(true, {{3, 1.0e-3f}, {4, 1.0e-4f}});
}

// A group of three (the first two walked with negative observations) is
// fitted once with the sum of the three; an observation below its threshold
// breaks the group that follows it, contributing nothing.
TEST(IntegratedCalculation, GroupsOfOverlappedReflectionsAndTheThreshold) {
  Integrated_Refinement_Run run({{"refined", "2"},
                                 {"more_flag", "1"},
                                 {"more", "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref "
                                          "Ph_Shift N_Domains\n"
                                          "   0   0   0   0   0   0  1.0000 1.0000 3.0000 0.0000    0    0    0    0\n"},
                                 {"c_fe", " 11.00     0.00     0.00     0.00     0.00"},
                                 {"scale_line", "   2.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1"},
                                 {"c_scale", " 21.00       0.00"}},
                                {{{1, 0, 0}, -1.0f, 1.0f, 1},
                                 {{0, 1, 1}, -1.0f, 1.0f, 1},
                                 {{1, 1, 0}, 7000.0f, 40.0f, 1},
                                 {{-1, 1, 1}, 2.0f, 1.0f, 1},  // below 3 sigma, not negative: not used
                                 {{0, 0, 2}, 3000.0f, 30.0f, 1}});
  const auto obs = Integrated_Refinement_Run::Observations();
  ASSERT_EQ(obs.size(), 2u);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  float group = 0.0f;
  for (int j = top; j >= top - 2; --j) group += 2.0f * R.FF(j, 1) * R.CORR(j, 1);
  EXPECT_EQ(obs[0].j, top - 2);
  EXPECT_NEAR(obs[0].ic, group, 1.0e-4f * group);
  EXPECT_EQ(obs[1].j, top - 4);
  expect_derivatives_match(false, {{2, 1.0e-3f}});
}

// The normal equations of one observation: VX = D g L and RJAC = g L L' on
// the upper triangle, with g = RMua W_PAT / sigma^2.
TEST(IntegratedCalculation, NormalEquationsOfTheObservations) {
  Integrated_Refinement_Run run({{"refined", "2"},
                                 {"c_fe", " 11.00     0.00     0.00     0.00     0.00"},
                                 {"scale_line", "   2.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1"},
                                 {"c_scale", " 21.00       0.00"}},
                                {{{1, 0, 0}, 3000.0f, 30.0f, 1}});
  const auto obs = Integrated_Refinement_Run::Observations();
  ASSERT_EQ(obs.size(), 1u);
  Parameter_Vector_Type& V = Parameter_Vector;
  for (int i = 1; i <= 2; ++i) {
    V.VX(i) = 0.0f;
    for (int m = 1; m <= 2; ++m) V.RJAC(i, m) = 0.0f;
  }
  Calc_Integrated_Intensities(1, 2);
  const double g = 1.0 / (30.0 * 30.0) * Pattern_Slot(1).W_PAT;
  const double d = 3000.0 - obs[0].ic;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(V.VX(i), d * g * obs[0].L[static_cast<std::size_t>(i - 1)], 1.0e-4 * std::abs(V.VX(i)) + 1.0e-6);
    for (int m = i; m <= 2; ++m) {
      const double expected = g * obs[0].L[static_cast<std::size_t>(i - 1)] * obs[0].L[static_cast<std::size_t>(m - 1)];
      EXPECT_NEAR(V.RJAC(i, m), expected, 1.0e-4 * std::abs(expected));
    }
  }
  EXPECT_EQ(V.RJAC(2, 1), 0.0f);  // the lower triangle is the solver's
}

}  // namespace
