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

// The two searched coordinates: x of O1 is atom 2, slot 1, and y of O2 is atom 3, slot 2. They are
// parameters 1 and 2 in the kept solutions, so SOLUC(1, k) and SOLUC(2, k) compare directly with
// them.
float x_o1() { return Atom_Parameters.Atom_Value(2, 1); }
float y_o2() { return Atom_Parameters.Atom_Value(3, 2); }

// Counts lines, not occurrences: a line holding the text twice counts once. Tests that expect
// exactly 1 rely on no line of an earlier run still being recorded.
int screen_count(const std::string& text) {
  return static_cast<int>(std::count_if(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Starts from a scale of 0.5 and expects about 2.0 at the end, so a search that finds the atoms
// but leaves the scale alone fails here.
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
  // The best of 5000 draws lies within 0.01 of the structure; the cost of
  // the generating structure itself is 0.
  EXPECT_LT(at1(Kept_Cost, 1), 3.0f);
  // Exact equality on purpose: the best solution's values must be copied into the atoms, not
  // recomputed on the way.
  EXPECT_EQ(Parameter_Vector.SOLUC(1, 1), x_o1());
  EXPECT_EQ(Parameter_Vector.SOLUC(2, 1), y_o2());
  {
    // Puts the generating coordinates in for one cost evaluation, then restores the found ones, so
    // that the model is the search's own result again afterwards.
    const float x = x_o1(), y = y_o2();
    Atom_Parameters.Atom_Value(2, 1) = 0.41f;
    Atom_Parameters.Atom_Value(3, 2) = 0.38f;
    const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 1);
    EXPECT_LT(Monte_Carlo_Rf2(1, 1, 0, b.last, b.first, Phase_Integrated_Stats(1, 1).SumF2, nullptr), 0.01f);
    Atom_Parameters.Atom_Value(2, 1) = x;
    Atom_Parameters.Atom_Value(3, 2) = y;
  }
  // The scale was normalised by the best solution's ratio.
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 1, 1), 2.0f, 0.3f);
  EXPECT_EQ(screen_count(" => RF2-Factor for the best solution (all reflections): "), 1);
  // One file per kept solution: three are asked for, so the fourth must be absent.
  for (const char* name : {"search.so1", "search.so2", "search.so3"}) EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists("search.so4"));
}

}  // namespace
}  // namespace tlvr::engine

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Recorded_Messages;
using test_support::Scratch_Directory;

// A snapshot of the kept list. The defaulted comparison is exact on every float and depends on the
// order, so two runs are equal only if costs and parameters agree to the last bit.
struct Kept {
  std::vector<float> cost;
  std::vector<float> values;
  bool operator==(const Kept&) const = default;
};
// Copies the list out because the next search overwrites the shared arrays. Values go in solution
// by solution: three solutions give p1, p2 of the first, then of the second, then of the third.
Kept kept(int nsolu) {
  Kept k;
  for (int s = 1; s <= nsolu; ++s) {
    k.cost.push_back(at1(Kept_Cost, s));
    for (int p = 1; p <= 2; ++p) k.values.push_back(Parameter_Vector.SOLUC(p, s));
  }
  return k;
}

TEST(MonteCarloSearch, SameSeedSameKeptListAndTheGridSearchTitle) {
  Scratch_Directory dir;
  Calculate_Intensities();
  std::vector<Kept> runs;
  for (const int cry : {2, 2, -2}) {
    Search_Run run({{"closing", monte_carlo_records(200, 3, 0, 1)}});
    // Set after the set-up, so that the three runs differ in nothing but this flag. With the seed
    // fixed again before each search, the -2 run must repeat the draws of the other two and change
    // only the title.
    Run_Flags.Cry = cry;
    Fixed_Seed();
    Monte_Carlo_Search(1);
    runs.push_back(kept(3));
    const bool grid = cry == -2;
    EXPECT_EQ(screen_count(" **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****") > 0, !grid);
    EXPECT_EQ(screen_count(" **** GRID SEARCH FOR STARTING CONFIGURATION ****") > 0, grid);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0], runs[2]);
  // A strict rise from first to third cost shows that the list holds different configurations; the
  // equalities above would also hold for a list that was never filled.
  EXPECT_LT(runs[0].cost[0], runs[0].cost[2]);
}

// RF2 of the reflections last .. lo as they stand (scale ratio 1).
float rf2_of(int last, int lo) {
  // Walks downwards and gathers calculated intensity in a until a reflection reaches rmub times
  // its sigma; that one closes the group and is compared with the sum. Example: calculated 3 on a
  // reflection below the threshold, then 4 on one observed as 8, gives a = 7, d = 1, obs = 8 and a
  // result of 12.5. At least one observed reflection is needed, as obs is the divisor.
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const float rmub = Phase_Pattern(1, 1).RMub;
  double a = 0.0, d = 0.0, obs = 0.0;
  for (int j = last; j >= lo; --j) {
    if (R.FOBS(j, 1) >= rmub * R.SIGM(j, 1) && R.FOBS(j, 1) > 0.0f) obs += R.FOBS(j, 1);
    // A zero code adds nothing to the calculated sum, but its observed intensity has already
    // entered obs, so the order of these two lines matters.
    if (R.ICOD(j, 1) == 0) continue;
    const int slot = Scale_Slot_Table[static_cast<std::size_t>(std::abs(R.ICOD(j, 1)))];
    a += Profile_Parameters.Profile_Value(1, slot, 1) * R.CORR(j, 1) * R.FF(j, 1);
    if (R.FOBS(j, 1) >= rmub * R.SIGM(j, 1)) {
      d += std::fabs(R.FOBS(j, 1) - a);
      a = 0.0;
    }
  }
  return static_cast<float>(100.0 * d / obs);
}

TEST(MonteCarloSearch, NumRefLimitsTheDrawsToTheLastReflections) {
  Scratch_Directory dir;
  Calculate_Intensities();
  // 0 and 500 both end at the full count, the first as no limit and the second as more than there
  // are; only 50 cuts the range.
  for (const int num_ref : {0, 50, 500}) {
    Search_Run run({{"closing", monte_carlo_records(1, 1, num_ref, 0)}});
    Fixed_Seed();
    Monte_Carlo_Search(1);
    const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 1);
    const int count = b.last - b.first + 1;
    const int used = num_ref == 50 ? 50 : count;
    EXPECT_EQ(Search_Control.Num_Ref, used);
    EXPECT_EQ(screen_count(" -> Configuration parameters (" + fortran_io::fmt("(I6)", used) + " reflections):"), 1);
    // The single draw is kept and loaded; its RF2 was that of the last
    // reflections only.
    EXPECT_FLOAT_EQ(x_o1(), Parameter_Vector.SOLUC(1, 1));
    // With a single draw the loaded model is the one that was scored, so its cost can be
    // recomputed here. The lower end is inclusive: a block 1 to 120 with 50 used covers 71 to 120.
    EXPECT_NEAR(at1(Kept_Cost, 1), rf2_of(b.last, b.last - used + 1), 1.0e-3f);
    if (num_ref == 50) {
      // Shows that the limited and the full RF2 really differ; otherwise the check above could not
      // tell which range was used.
      EXPECT_GT(std::fabs(at1(Kept_Cost, 1) - rf2_of(b.last, b.first)), 1.0e-3f);
    }
  }
}

TEST(MonteCarloSearch, KeptListTakesATieAfterItsEqualAndShowsTheTitleEveryFourInsertions) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Search_Run run({{"closing", monte_carlo_records(10, 3, 0, 0)}});
  Kept_Cost = {1.0f, 2.0f, 3.0f};
  int insertions = 0;
  // The return value is the place taken, or 0 for a refusal. Offering 2.0 to 1, 2, 3 lands behind
  // the equal 2 and pushes out the 3; the 5.0 that follows is worse than the last place and does
  // not count as an insertion.
  EXPECT_EQ(Offer_Configuration(1, 7, 1, 0, 3, 2.0f, insertions, "T"), 3);
  EXPECT_EQ(Offer_Configuration(1, 8, 1, 0, 3, 5.0f, insertions, "T"), 0);
  EXPECT_EQ(insertions, 1);

  Recorded_Messages.screen.clear();
  Kept_Cost.fill(Monte_Carlo_Start_Cost);
  insertions = 0;
  // The costs run 9, 8, ... 0, so every offer is a new best at place 1 and the list ends as 0, 1,
  // 2.
  for (int t = 1; t <= 10; ++t) EXPECT_EQ(Offer_Configuration(1, t, 1, 0, 3, 10.0f - t, insertions, " TITLE"), 1);
  std::vector<int> title_after;
  int seen = 0;
  for (const std::string& line : Recorded_Messages.screen) {
    // Notes how many insertions were listed before each title: 0, 4, 8 means that it precedes the
    // 1st, 5th and 9th.
    if (line.find("TITLE") != std::string::npos) title_after.push_back(seen);
    if (line.find("RF2-Factor for the best") != std::string::npos) ++seen;
  }
  EXPECT_EQ(title_after, (std::vector<int>{0, 4, 8}));
  EXPECT_EQ(at1(Kept_Cost, 1), 0.0f);
  EXPECT_EQ(at1(Kept_Cost, 3), 2.0f);
}

TEST(MonteCarloSearch, ParameterListingTakesEightParametersPerLine) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Search_Run run({{"closing", monte_carlo_records(10, 3, 0, 0)}});
  for (int i = 1; i <= 9; ++i) {
    Parameter_Vector.ILI(i) = i;
    Parameter_Vector.SOLUC(i, 1) = 0.5f * static_cast<float>(i);
  }
  for (const int np : {8, 9}) {
    Run_Flags.Nre = np;
    Recorded_Messages.screen.clear();
    List_Solution_Parameters(1);
    // Eight parameters need one line of numbers and one of values; the ninth opens a second pair,
    // hence four lines.
    ASSERT_EQ(Recorded_Messages.screen.size(), np == 8 ? 2u : 4u);
    EXPECT_EQ(Recorded_Messages.screen[1], " =>   0.5000   1.0000   1.5000   2.0000   2.5000   3.0000   3.5000   4.0000");
    if (np == 9) {
      EXPECT_EQ(Recorded_Messages.screen[2], " =>        9");
      EXPECT_EQ(Recorded_Messages.screen[3], " =>   4.5000");
    }
  }
}

TEST(MonteCarloSearch, SolutionCountAboveTenWarnsAndKeepsTen) {
  Scratch_Directory dir;
  Calculate_Intensities();
  // Forty draws are more than enough to fill ten places, which the last check of this test
  // confirms: the tenth cost has left its start value.
  Search_Run run({{"closing", monte_carlo_records(40, 12, 0, 1)}});
  Fixed_Seed();
  Monte_Carlo_Search(1);
  EXPECT_EQ(Search_Control.Nsolu, 10);
  EXPECT_EQ(screen_count("Nsolu = 12"), 1);
  for (int k = 1; k <= 9; ++k) EXPECT_TRUE(std::filesystem::exists("search.so" + std::to_string(k))) << k;
  // Ten solutions stay in the list, but only the first nine get a file.
  EXPECT_FALSE(std::filesystem::exists("search.so10"));
  for (int k = 1; k < 10; ++k) EXPECT_LE(at1(Kept_Cost, k), at1(Kept_Cost, k + 1));
  EXPECT_LT(at1(Kept_Cost, 10), Monte_Carlo_Start_Cost);
}

TEST(MonteCarloSearch, NoDrawKeepsTheModelAndOneDrawIsLoaded) {
  Scratch_Directory dir;
  Calculate_Intensities();
  {
    Search_Run run({{"closing", monte_carlo_records(0, 3, 0, 1)}});
    const float scale = Profile_Parameters.Profile_Value(1, 1, 1);
    Monte_Carlo_Search(1);
    // With no draws the starting model itself is evaluated once and takes place 1, while place 2
    // keeps the start cost.
    EXPECT_EQ(x_o1(), 0.9f);
    EXPECT_EQ(y_o2(), 0.9f);
    EXPECT_EQ(Parameter_Vector.SOLUC(1, 1), 0.9f);
    EXPECT_LT(at1(Kept_Cost, 1), Monte_Carlo_Start_Cost);
    EXPECT_EQ(at1(Kept_Cost, 2), Monte_Carlo_Start_Cost);
    EXPECT_EQ(Refinement_Control.Current_Cycle, 1);
    EXPECT_NE(Profile_Parameters.Profile_Value(1, 1, 1), scale);  // rescaled all the same
  }
  {
    Search_Run run({{"closing", monte_carlo_records(1, 3, 0, 0)}});
    Fixed_Seed();
    Monte_Carlo_Search(1);
    EXPECT_NE(x_o1(), 0.9f);
    EXPECT_EQ(x_o1(), Parameter_Vector.SOLUC(1, 1));
    EXPECT_EQ(y_o2(), Parameter_Vector.SOLUC(2, 1));
    EXPECT_LT(at1(Kept_Cost, 1), Monte_Carlo_Start_Cost);
    // The counter ends one above the number of draws: 1 after none, 2 after one.
    EXPECT_EQ(Refinement_Control.Current_Cycle, 2);
  }
}

TEST(MonteCarloSearch, SearchedMetricSlotMovesTheCost) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Search_Run run({{"closing", monte_carlo_records(2, 2, 0, 0)}});
  // Only parameter 1 is searched, and it is the metric coefficient A.
  Atom_Parameters.Atom_Number(2, 1) = 0;
  Atom_Parameters.Atom_Number(3, 2) = 0;
  // Parameter 2 is withdrawn from the atoms and from the numbering, and Nre drops to 1, so that no
  // atom moves during the search.
  Parameter_Vector.NUMPAR(2) = 0;
  Run_Flags.Nre = 1;
  const float a = Profile_Parameters.Profile_Value(1, 6, 1);
  Profile_Parameters.Profile_Number(1, 6, 1) = 1;
  Profile_Parameters.Profile_Code(1, 6, 1) = 1.0f;
  Parameter_Vector.VLIM1(1) = 0.8f * a;
  Parameter_Vector.VLIM2(1) = 1.2f * a;
  Fixed_Seed();
  Monte_Carlo_Search(1);
  EXPECT_LT(at1(Kept_Cost, 2), Monte_Carlo_Start_Cost);
  // The atoms stand still, so two draws can differ in cost only through the metric; equal costs
  // would mean that the drawn cell never reached the calculation.
  EXPECT_GT(at1(Kept_Cost, 2) - at1(Kept_Cost, 1), 1.0e-3f);
  EXPECT_NE(Profile_Parameters.Profile_Value(1, 6, 1), a);
}

TEST(MonteCarloSearch, NumRefOfTheFirstPhaseHoldsForTheLaterOnes) {
  Scratch_Directory dir;
  Calculate_Intensities();
  int first_count = 0;
  for (const int second : {60, 200}) {
    write_second_phase_reflections(second);
    Search_Run run({{"nph", "2"}, {"second_phase", second_phase}, {"closing", monte_carlo_records(1, 1, 0, 0)}});
    ASSERT_EQ(detail::Integrated_Reflection_Count(1, 2), second);
    first_count = detail::Integrated_Reflection_Count(1, 1);
    Fixed_Seed();
    Monte_Carlo_Search(1);
    // The first phase sets Num_Ref to its count; a second phase with fewer
    // reflections lowers it, one with more draws on its last ones only.
    const int used = std::min(first_count, second);
    EXPECT_EQ(Search_Control.Num_Ref, used);
    // With 60 reflections in the second phase, each count is printed once. With 200, the second
    // phase is held to the first one's count, so both lines carry the same number and both
    // expectations become 2.
    EXPECT_EQ(screen_count(" -> Configuration parameters (" + fortran_io::fmt("(I6)", first_count) + " reflections):"),
              second < first_count ? 1 : 2);
    EXPECT_EQ(screen_count(" -> Configuration parameters (" + fortran_io::fmt("(I6)", used) + " reflections):"),
              second < first_count ? 1 : 2);
    const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 2);
    // The kept list is the second phase's: its RF2 over the reflections drawn on.
    const auto rf2 = [&](int lo) {
      const Reflection_Arrays_Type& R = Reflection_Arrays;
      double a = 0.0, d = 0.0, obs = 0.0;
      for (int j = b.last; j >= lo; --j) {
        obs += R.FOBS(j, 1);
        a += Profile_Parameters.Profile_Value(2, 1, 1) * R.CORR(j, 1) * R.FF(j, 1);
        d += std::fabs(R.FOBS(j, 1) - a);
        a = 0.0;
      }
      return static_cast<float>(100.0 * d / obs);
    };
    EXPECT_NEAR(at1(Kept_Cost, 1), rf2(b.last - used + 1), 1.0e-3f);
  }
  // The first phase's count must lie between 60 and 200, or the loop would not cover both a
  // smaller and a larger second phase.
  EXPECT_LT(first_count, 200);
  EXPECT_GT(first_count, 60);
}

}  // namespace
}  // namespace tlvr::engine
