// The simulation of the integrated data without normal equations on
// intensities the engine calculated itself: the ratio of the observed to
// the calculated sums that the run set-up rescales by, and the observations
// it leaves alone outside a calculation run.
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

}  // namespace
}  // namespace tlvr::engine
