// The engine's dynamic arrays: the shapes that NPATT and the limits give, the
// byte count of the allocation against the sum of the array table, the
// annealing shape of Y, the release, and the report of a failed allocation;
// and the tables' index checks and pattern slices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;

// The sum of the byte column of the array table, written out per group.
std::int64_t table_bytes(std::int64_t npatt, std::int64_t point, std::int64_t reflx, std::int64_t param,
                         std::int64_t overl) {
  // The first six terms come to 20 + 20 + 8 + 1 + 12 + 8 = 69 bytes per parameter, the figure the
  // failed allocation test relies on. The square term is the normal matrix, so param soon
  // outweighs the other limits.
  const std::int64_t parameters = 20 * param + 5 * 4 * param + 2 * 4 * param + param + 3 * 4 * param + 2 * 4 * param +
                                  4 * param * param + 3 * 4 * overl + 4 * overl * param + 40 * param;
  // Two terms, 80 * reflx and 12 * reflx, have no npatt factor: their arrays do not grow with the
  // patterns. The term 25 * npatt has no reflx: it fits one weighting scheme per pattern, six
  // floats and a flag counted without padding.
  const std::int64_t reflections = 2 * 4 * reflx * npatt + 60 * reflx * npatt + 25 * npatt + 3 * 4 * reflx * npatt +
                                   80 * reflx + 17 * 4 * reflx * npatt + 24 * reflx * npatt + 12 * reflx;
  // The last term never drops below two columns, even for one pattern. The spare row of TXV is not
  // counted: the formula uses point, not point + 1.
  const std::int64_t points = 6 * 4 * point * npatt + 4 * point * std::max<std::int64_t>(npatt, 2);
  return parameters + reflections + points;
}

// The allocation takes no arguments and reads its sizes from Dimension_Limits, so the limits must
// be set first. They stay set when the allocation stops.
void allocate_with(int npatt, int point = Standard_MaxPOINT, int reflx = Standard_MaxREFLX,
                   int param = Standard_MaxPARAM, int overl = Standard_MaxOVERL) {
  Dimension_Limits = {npatt, point, reflx, param, overl};
  Allocate_Engine_Arrays();
}

TEST(EngineArrays, StandardLimitsCountTheBytesOfTheArrayTable) {
  Engine_Test_State state;
  allocate_with(1);
  // The three groups give 5,126,788 + 5,280,025 + 2,240,000 = 12,646,813. The literal pins the
  // formula itself, which the next line then compares with the count.
  EXPECT_EQ(Allocated_Memory, 12646813);
  EXPECT_EQ(Allocated_Memory, table_bytes(1, 70000, 20000, 500, 2024));
  Deallocate_Engine_Arrays();
  EXPECT_EQ(Allocated_Memory, 0);
  // With one pattern a lost npatt factor would not show; three patterns and five different limits
  // make each factor count. The release before it is needed, as allocating over live arrays stops
  // the run.
  allocate_with(3, 1000, 200, 30, 40);
  EXPECT_EQ(Allocated_Memory, table_bytes(3, 1000, 200, 30, 40));
}

TEST(EngineArrays, ShapesFollowThePatternsAndTheLimits) {
  struct Case {
    int npatt;
    int var_columns;
  };
  // VAR has max(npatt, 2) columns, so one and two patterns both give 2, and 3 is the first count
  // that widens it.
  for (const Case& c : std::vector<Case>{{1, 2}, {2, 2}, {3, 3}}) {
    Engine_Test_State state;
    allocate_with(c.npatt, 100, 50, 7, 9);
    const Pattern_Points_Type& Q = Pattern_Points;
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    const Parameter_Vector_Type& P = Parameter_Vector;
    EXPECT_EQ(Q.VAR.extent(1), c.var_columns) << c.npatt;
    for (const Engine_Array<float, 2>* a : {&Q.TXV, &Q.Y, &Q.YC, &Q.BK, &R.FF, &R.CORR}) {
      EXPECT_EQ(a->extent(1), c.npatt);
    }
    EXPECT_EQ(Q.Y.extent(0), 100);
    EXPECT_EQ(Q.TXV.extent(0), 101);  // one x past the last point
    EXPECT_EQ(R.REFS.extent(0), 50);
    EXPECT_EQ(R.REFS.extent(1), 6);
    EXPECT_EQ(R.REFS.extent(2), c.npatt);
    EXPECT_EQ(R.Code_ph.extent(1), 80);
    EXPECT_EQ(R.Mhv.extent(0), 3);
    EXPECT_EQ(R.Mhv.extent(1), 50);
    EXPECT_EQ(R.WGHT.extent(0), c.npatt);
    EXPECT_EQ(P.RJAC.extent(0), 7);
    EXPECT_EQ(P.RJAC.extent(1), 7);
    EXPECT_EQ(P.DERSTO.extent(0), 9);
    EXPECT_EQ(P.DERSTO.extent(1), 7);
    EXPECT_EQ(P.SOLUC.extent(1), 10);
    // VALX runs from 0 to the parameter limit, so it holds one element more than there are
    // parameters: 8 for a limit of 7.
    EXPECT_EQ(P.VALX.lower(0), 0);
    EXPECT_EQ(P.VALX.upper(0), 7);
    // A fresh weighting scheme of every pattern.
    for (int p = 1; p <= c.npatt; ++p) {
      const Weight_Scheme_Type& w = R.WGHT(p);
      EXPECT_FALSE(w.Refine);
      EXPECT_EQ(w.a, 0.2f);
      EXPECT_EQ(w.b + w.c + w.d + w.e, 0.0f);
      EXPECT_EQ(w.f, 1.0f / 3.0f);
    }
  }
}

TEST(EngineArrays, LimitsBelowOneGiveEmptyArrays) {
  Engine_Test_State state;
  // Zero and a negative limit are both tried: -5 reflections must give extent 0, not a negative or
  // wrapped size.
  allocate_with(1, 0, -5, 0, 0);
  const Parameter_Vector_Type& P = Parameter_Vector;
  // Allocated and empty are different states: an array of no elements still counts as allocated.
  EXPECT_TRUE(P.NAMPAR.allocated());
  EXPECT_EQ(P.NAMPAR.size(), 0u);
  EXPECT_EQ(P.RJAC.size(), 0u);
  // The index range 0..0 leaves one element, which must read as zero.
  EXPECT_EQ(P.VALX.size(), 1u);
  EXPECT_EQ(P.VALX(0), 0.0f);
  EXPECT_EQ(P.SVALX.size(), 1u);
  EXPECT_EQ(Reflection_Arrays.FF.size(), 0u);
  EXPECT_EQ(Pattern_Points.YC.size(), 0u);
  EXPECT_THROW(Pattern_Points.YC(1, 1), std::out_of_range);
  // Sized by the patterns alone, so the zero limits do not empty it.
  EXPECT_EQ(Reflection_Arrays.WGHT.size(), 1u);
}

TEST(EngineArrays, SimulatedAnnealingGivesTheObservedProfileTwoColumns) {
  Engine_Test_State state;
  allocate_with(1);
  const std::int64_t plain = Allocated_Memory;
  Allocate_Annealing_Arrays();
  EXPECT_EQ(Pattern_Points.Y.extent(1), 2);
  EXPECT_EQ(Pattern_Points.Y.extent(0), Standard_MaxPOINT);
  // Y leaves the count when it takes its annealing shape: its one counted column, 4 * 70000 =
  // 280000 bytes, is taken off and the two new columns are not added.
  EXPECT_EQ(Allocated_Memory, plain - 4 * Standard_MaxPOINT);
  Deallocate_Engine_Arrays();
  // Reaching exactly 0 shows that the release does not subtract the uncounted Y as well.
  EXPECT_EQ(Allocated_Memory, 0);
}

// The point arrays grow to a pattern of more points than MaxPOINT: every
// column keeps the points it holds, the count follows the new rows and the
// release takes it all back; the annealing shape of Y keeps its two
// uncounted columns.
TEST(EngineArrays, ThePointArraysGrowKeepingThePointsTheyHold) {
  for (const bool annealing : {false, true}) {
    SCOPED_TRACE(annealing ? "annealing" : "refinement");
    Engine_Test_State state;
    allocate_with(3, 100, 50, 7, 9);
    if (annealing) Allocate_Annealing_Arrays();
    Pattern_Points_Type& Q = Pattern_Points;
    // The bound is the column count of Y, which is 2 under annealing and 3 otherwise; KR is filled
    // over the same columns.
    for (int p = 1; p <= Q.Y.extent(1); ++p)
      for (int i = 1; i <= 100; ++i) {
        // Each cell gets its own value, 2003 for point 3 of pattern 2. The first index runs
        // fastest, so a block copied without regard to the new row count would put points in the
        // wrong columns.
        Q.Y(i, p) = static_cast<float>(1000 * p + i);
        Q.KR(i, p) = 7 * i + p;
      }
    for (int p = 1; p <= 3; ++p) Q.TXV(101, p) = -static_cast<float>(p);  // the spare slot
    const std::int64_t before = Allocated_Memory;
    // The checks below index up to row 250, so the test ends here if the growth fails.
    ASSERT_TRUE(Grow_Point_Arrays(250));
    EXPECT_EQ(Dimension_Limits.MaxPOINT, 250);
    EXPECT_EQ(Q.Y.extent(0), 250);
    EXPECT_EQ(Q.Y.extent(1), annealing ? 2 : 3);
    EXPECT_EQ(Q.TXV.extent(0), 251);
    EXPECT_EQ(Q.VAR.extent(1), 3);
    for (const Engine_Array<float, 2>* a : {&Q.TXV, &Q.VAR, &Q.YC, &Q.BK}) EXPECT_EQ(a->extent(1), 3);
    for (int p = 1; p <= Q.Y.extent(1); ++p)
      for (int i = 1; i <= 100; ++i) {
        ASSERT_EQ(Q.Y(i, p), static_cast<float>(1000 * p + i)) << i << " " << p;
        ASSERT_EQ(Q.KR(i, p), 7 * i + p);
      }
    // The spare slot keeps its row number: it stays at 101 and does not move to the new last row,
    // 251.
    EXPECT_EQ(Q.TXV(101, 2), -2.0f);
    EXPECT_EQ(Q.Y(250, 1), 0.0f);
    // The reflection and parameter arrays stay as they were.
    EXPECT_EQ(Reflection_Arrays.FF.extent(0), 50);
    if (annealing) {
      // The 150 new rows add 28 bytes for each of three patterns, 12600, less the 1800 of the
      // uncounted Y: 10800 in all.
      EXPECT_EQ(Allocated_Memory - before, (6 * 4 + 4) * 150 * 3 - 4 * 150 * 3);
    } else {
      EXPECT_EQ(Allocated_Memory, table_bytes(3, 250, 50, 7, 9));
    }
    // Fewer points than the rows: nothing changes.
    EXPECT_TRUE(Grow_Point_Arrays(120));
    EXPECT_EQ(Q.Y.extent(0), 250);
    Deallocate_Engine_Arrays();
    EXPECT_EQ(Allocated_Memory, 0);
  }
}

TEST(EngineArrays, PointArraysLargerThanTheMachineAreRefusedAndNothingChanges) {
  Engine_Test_State state;
  allocate_with(2, 100, 50, 7, 9);
  Pattern_Points.Y(5, 2) = 3.5f;
  const std::int64_t before = Allocated_Memory;
  // The number still fits an int, as does the extra row of TXV, so the refusal concerns memory:
  // about 112 GB for two patterns. Unlike the first allocation, growth reports failure by its
  // return value and does not stop the run.
  EXPECT_FALSE(Grow_Point_Arrays(2'000'000'000));
  EXPECT_EQ(Recorded_Messages.screen.back(), " => Error allocating the point arrays for 2000000000 points");
  // Limit, rows, contents and count are checked together, because a growth that stopped halfway
  // would leave arrays of different lengths under one MaxPOINT.
  EXPECT_EQ(Dimension_Limits.MaxPOINT, 100);
  EXPECT_EQ(Pattern_Points.Y.extent(0), 100);
  EXPECT_EQ(Pattern_Points.Y(5, 2), 3.5f);
  EXPECT_EQ(Allocated_Memory, before);
}

TEST(EngineArrays, RunsOneAfterTheOtherReleaseAndAllocateAgain) {
  Engine_Test_State state;
  for (int run = 0; run < 3; ++run) {
    // One state object serves all three runs, so each run must release the arrays of the one
    // before. In the first pass nothing is allocated yet and the release must do no harm.
    Deallocate_Engine_Arrays();
    allocate_with(run + 1, 200, 100, 20, 10);
    EXPECT_EQ(Allocated_Memory, table_bytes(run + 1, 200, 100, 20, 10)) << run;
  }
  Deallocate_Engine_Arrays();
  // A second release finds nothing to free and must not take the count below zero.
  Deallocate_Engine_Arrays();
  EXPECT_EQ(Allocated_Memory, 0);
  EXPECT_FALSE(Pattern_Points.IWW.allocated());
  EXPECT_FALSE(Reflection_Arrays.WGHT.allocated());
}

TEST(EngineArrays, AFailedAllocationReportsReleasesAndStops) {
  struct Case {
    std::string name;
    int param;
    bool allocated_before;
    std::vector<std::string> screen;
  };
  const std::vector<Case> cases = {
      // RJAC of a million parameters is 4 TB, beyond any machine's memory;
      // arrays 1 to 14 hold 69 bytes per parameter.
      {"normal matrix too large",
       1000000,
       false,
       {" => Error allocating RJAC", " =>    Already allocated memory:   69000000 bytes",
        " =>    Deallocation of memory and stop proceeds"}},
      {"arrays still allocated",
       500,
       true,
       {" => Error allocating NAMPAR", " =>    Already allocated memory:   12646813 bytes",
        " =>    Deallocation of memory and stop proceeds"}},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    if (c.allocated_before) allocate_with(1);
    // In the second case the limits equal those of the live arrays, so the refusal comes from
    // NAMPAR being allocated already, not from its size. The reported bytes are then those of the
    // earlier allocation.
    const int status = Run_Until_Stop([&] { allocate_with(1, Standard_MaxPOINT, Standard_MaxREFLX, c.param); });
    EXPECT_NE(status, 0) << c.name;
    // The whole list is compared, so an extra message or a changed order fails too.
    EXPECT_EQ(Recorded_Messages.screen, c.screen) << c.name;
    EXPECT_TRUE(Recorded_Messages.boxes.empty()) << c.name;
    EXPECT_FALSE(Parameter_Vector.NAMPAR.allocated()) << c.name;
    EXPECT_FALSE(Pattern_Points.IWW.allocated()) << c.name;
    EXPECT_EQ(Allocated_Memory, 0) << c.name;
  }
}

TEST(EngineTables, IndicesAreCheckedAndAPatternIsOneSlice) {
  Engine_Array<float, 3> table({2, 3, 4});
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 2; ++i) table(i, j, k) = static_cast<float>(100 * k + 10 * j + i);
  // The first index runs fastest: pattern 3 is elements 12..17.
  const std::span<float> third = table.slice(3);
  // One pattern is 2 * 3 = 6 elements, so pattern 3 starts at (3 - 1) * 6 = 12. The value 321 at
  // position 2 shows the second index moving on after two steps of the first.
  ASSERT_EQ(third.size(), 6u);
  EXPECT_EQ(third.data(), table.elements().data() + 12);
  EXPECT_EQ(third[0], 311.0f);
  EXPECT_EQ(third[1], 312.0f);
  EXPECT_EQ(third[2], 321.0f);
  EXPECT_EQ(third[5], 332.0f);
  // Each index needs its own check: (3, 1, 1) would land on offset 2, a valid element that belongs
  // to (1, 2, 1), so a check of the offset alone would miss it.
  for (const auto& bad : std::vector<std::array<int, 3>>{{0, 1, 1}, {3, 1, 1}, {1, 4, 1}, {1, 1, 5}, {1, -1, 1}})
    EXPECT_THROW(table(bad[0], bad[1], bad[2]), std::out_of_range);
  EXPECT_THROW(table.slice(5), std::out_of_range);
  EXPECT_THROW(table.slice(0), std::out_of_range);

  // The second list gives the lower bounds: four elements from 0 are indexed 0..3, and 4 is
  // already outside.
  Engine_Array<int, 1> from_zero({4}, {0});
  from_zero(0) = 5;
  from_zero(3) = 8;
  EXPECT_EQ(from_zero.elements()[0], 5);
  EXPECT_THROW(from_zero(4), std::out_of_range);
  EXPECT_THROW(from_zero(-1), std::out_of_range);

  // A copy is its own storage, equal until one of them changes.
  Engine_Array<float, 3> copy = table;
  EXPECT_TRUE(copy == table);
  copy(2, 3, 4) = -1.0f;
  EXPECT_FALSE(copy == table);
  EXPECT_EQ(table(2, 3, 4), 432.0f);
}

TEST(EngineTables, AnAllocatedTableIsNotAllocatedAgainAndOverflowingSizesFail) {
  Engine_Array<float, 2> table;
  EXPECT_FALSE(table.allocated());
  EXPECT_TRUE(table.allocate({3, 3}));
  table(1, 1) = 2.0f;
  // The refusal leaves the shape and the contents as they were; a new shape needs a release first.
  EXPECT_FALSE(table.allocate({5, 5}));
  EXPECT_EQ(table.size(), 9u);
  EXPECT_EQ(table(1, 1), 2.0f);
  Engine_Array<float, 3> huge;
  // The product, 8e27, exceeds 64 bits. Unchecked, it could wrap to a small size that allocates
  // and is then indexed far beyond its end.
  EXPECT_FALSE(huge.allocate({2000000000, 2000000000, 2000000000}));
  EXPECT_FALSE(huge.allocated());
}

}  // namespace
