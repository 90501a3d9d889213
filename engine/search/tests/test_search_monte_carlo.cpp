// The Monte Carlo search on intensities the engine calculated itself: the
// structure found from random draws, the kept list in order, its listings,
// the counts of draws and solutions, and the grid-search title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "search_test_run.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Recorded_Messages;
using test_support::Scratch_Directory;

float x_o1() { return Atom_Parameters.Atom_Value(2, 1); }
float y_o2() { return Atom_Parameters.Atom_Value(3, 2); }

int screen_count(const std::string& text) {
  return static_cast<int>(std::count_if(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(MonteCarloSearch, FindsTheStructureOfCalculatedIntensities) {
  Scratch_Directory dir;
  Calculate_Intensities();
  ASSERT_TRUE(std::filesystem::exists("calc.int"));
  Search_Run run({{"closing", monte_carlo_records(5000, 3, 0, 1)}, {"scale", " 0.50000"}});
  Fixed_Seed();
  Monte_Carlo_Search(1);
  EXPECT_NEAR(x_o1(), 0.41f, 0.02f);
  EXPECT_NEAR(y_o2(), 0.38f, 0.02f);
  for (int k = 1; k < 3; ++k) EXPECT_LE(at1(Kept_Cost, k), at1(Kept_Cost, k + 1));
  EXPECT_LT(at1(Kept_Cost, 1), 10.0f);
  EXPECT_EQ(Parameter_Vector.SOLUC(1, 1), x_o1());
  EXPECT_EQ(Parameter_Vector.SOLUC(2, 1), y_o2());
  // The scale was normalised by the best solution's ratio.
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 1, 1), 2.0f, 0.3f);
  EXPECT_EQ(screen_count(" => RF2-Factor for the best solution (all reflections): "), 1);
  for (const char* name : {"search.so1", "search.so2", "search.so3"}) EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists("search.so4"));
}

}  // namespace
}  // namespace tlvr::engine
