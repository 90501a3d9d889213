// The simulation of the integrated data without normal equations on
// intensities the engine calculated itself: the ratio of the observed to
// the calculated sums that the run set-up rescales by, and the observations
// it leaves alone outside a calculation run; the simulation of
// single-crystal intensities from the atom-reflection table against the
// refinement's calculator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "search_test_run.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Scratch_Directory;

std::vector<float> observations(const detail::Integrated_Block& b) {
  std::vector<float> fo;
  for (int j = b.last; j >= b.first; --j) fo.push_back(Reflection_Arrays.FOBS(j, 1));
  return fo;
}

TEST(ScaleRatio, ObservedOverCalculatedSumsAndTheObservationsLeftAlone) {
  Scratch_Directory dir;
  Calculate_Intensities();
  // The generating structure with a quarter of its scale.
  Search_Run run({{"scale", " 0.50000"}, {"x_o1", "0.41000"}, {"y_o2", "0.38000"},
                  {"closing", monte_carlo_records(1, 1, 0, 0)}});
  const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 1);
  ASSERT_GT(b.last - b.first, 10);
  const std::vector<float> before = observations(b);
  std::array<float, 16> ratio{};
  ratio.fill(7.0f);
  Simulate_Flipping_Ratios(1, ratio);
  EXPECT_NEAR(ratio[0], 4.0f, 0.04f);
  EXPECT_EQ(ratio[1], 7.0f);  // a phase not treated keeps its entry
  EXPECT_EQ(observations(b), before);
  // FF and CORR of the block are those of the refinement's calculator.
  std::vector<float> ff, corr;
  for (int j = b.last; j >= b.first; --j) {
    ff.push_back(Reflection_Arrays.FF(j, 1));
    corr.push_back(Reflection_Arrays.CORR(j, 1));
  }
  Calc_Integrated_Intensities(1, 0);
  for (int j = b.last, k = 0; j >= b.first; --j, ++k) {
    EXPECT_NEAR(ff[static_cast<std::size_t>(k)], Reflection_Arrays.FF(j, 1), 1e-5f * std::max(1.0f, ff[static_cast<std::size_t>(k)]));
    EXPECT_NEAR(corr[static_cast<std::size_t>(k)], Reflection_Arrays.CORR(j, 1), 1e-6f);
  }
  // Every observation below its threshold: nothing to compare, ratio 0.
  Phase_Pattern(1, 1).RMub = 1.0e9f;
  Simulate_Flipping_Ratios(1, ratio);
  EXPECT_EQ(ratio[0], 0.0f);
}

// A run on the generating structure started at a quarter of its refined
// scale: the set-up's simulation finds the ratio 4 and the scale
// starts at the value that made the data; within 50 % it is left alone.
TEST(ScaleRatio, SetUpRescalesARefinedScaleOffByMoreThanHalf) {
  struct Case {
    const char* scale;
    float expected;
  };
  for (const Case& c : {Case{" 0.50000", 2.0f}, Case{" 1.50000", 1.5f}}) {
    SCOPED_TRACE(c.scale);
    Scratch_Directory dir;
    Calculate_Intensities();
    Search_Run run({{"refined", " 3"}, {"c_scale", "31.00"}, {"scale", c.scale}, {"x_o1", "0.41000"},
                    {"y_o2", "0.38000"}, {"closing", monte_carlo_records(1, 1, 0, 0)}});
    ASSERT_NE(Profile_Parameters.Profile_Number(1, 1, 1), 0);
    EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 1, 1), c.expected, 1e-3f * c.expected);
  }
}

std::vector<std::array<float, 2>> ff_and_corr(const detail::Integrated_Block& b) {
  std::vector<std::array<float, 2>> v;
  for (int j = b.last; j >= b.first; --j) v.push_back({Reflection_Arrays.FF(j, 1), Reflection_Arrays.CORR(j, 1)});
  return v;
}

// Centric and acentric (where the anomalous term of Fe tells |F(h)|^2 from
// the Friedel mean), with the extinction of the intensities themselves.
TEST(SxtalSimulation, IntensitiesAreThoseOfTheRefinementsCalculator) {
  for (const char* group : {"P 1 21/c 1", "P 1 21 1"}) {
    SCOPED_TRACE(group);
    Scratch_Directory dir;
    Calculate_Intensities({{"group", group}});
    Search_Run run({{"group", group}, {"x_o1", "0.41000"}, {"y_o2", "0.38000"},
                    {"closing", monte_carlo_records(1, 1, 0, 0)}});
    const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 1);
    ASSERT_GT(b.last - b.first, 50);
    for (int j = b.last; j >= b.first; --j) Reflection_Arrays.FF(j, 1) = -1.0f;
    Simulate_Sxtal_Intensities(1);
    const std::vector<std::array<float, 2>> simulated = ff_and_corr(b);
    Calc_Integrated_Intensities(1, 0);
    const std::vector<std::array<float, 2>> calculated = ff_and_corr(b);
    float smallest_y = 1.0f;
    for (std::size_t k = 0; k < simulated.size(); ++k) {
      EXPECT_NEAR(simulated[k][0], calculated[k][0], 1e-5f * std::max(1.0f, calculated[k][0])) << k;
      EXPECT_NEAR(simulated[k][1], calculated[k][1], 1e-5f) << k;
      smallest_y = std::min(smallest_y, calculated[k][1]);
    }
    EXPECT_LT(smallest_y, 0.9f);
    // The .int file of the calculation run holds these intensities: the
    // observations read back are scale x FF x CORR.
    for (int j = b.last, k = 0; j >= b.first; --j, ++k) {
      const float i = 2.0f * simulated[static_cast<std::size_t>(k)][0] * simulated[static_cast<std::size_t>(k)][1];
      EXPECT_NEAR(Reflection_Arrays.FOBS(j, 1), i, 1e-4f + 1e-5f * i) << k;
    }
  }
}

// A phase type the simulation has no routine for calculates 0.
TEST(SxtalSimulation, PhaseTypeWithoutARoutineCalculatesNothing) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Search_Run run({{"closing", monte_carlo_records(1, 1, 0, 0)}});
  const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 1);
  for (const int jbt : {15, 2}) {
    at1(Phase_Flags, 1).Jbt = jbt;
    for (int j = b.last; j >= b.first; --j) Reflection_Arrays.FF(j, 1) = 5.0f;
    Simulate_Sxtal_Intensities(1);
    for (int j = b.last; j >= b.first; --j) EXPECT_EQ(Reflection_Arrays.FF(j, 1), 0.0f) << jbt << " " << j;
  }
}

}  // namespace
}  // namespace tlvr::engine
