// The cell of a phase in each pattern, derived where it is used from the
// cell that pattern holds; the pattern whose cell the phase's own
// quantities take; and the copy of every record of the engine's data and
// arrays that puts each back.
#include <gtest/gtest.h>

#include <algorithm>  // max
#include <array>
#include <thread>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_records.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace cm = tlvr::crystal_metrics;

void allocate(int npatt) {
  Dimension_Limits = {npatt, 40, 30, 12, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
}

void hold_cell(int phase, int pattern, const std::array<float, 6>& cell, const std::array<float, 6>& sigma = {}) {
  for (int k = 1; k <= 6; ++k) {
    Profile_Parameters.Phase_Pattern_Cell(phase, k, pattern) = at1(cell, k);
    Profile_Parameters.Phase_Cell_Sigma(phase, k, pattern) = at1(sigma, k);
  }
}

cm::Cell_Type cell_of(const std::array<float, 6>& c, const std::array<float, 6>& s = {}) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, "A", cm::Vec3<float>{s[0], s[1], s[2]},
                       cm::Vec3<float>{s[3], s[4], s[5]});
  return cell;
}

// Each pattern's cell is its own, with its deviations, in the frame of the
// phase's record (x along a, as the reader builds it); a pattern holding no cell (no lengths, or values that make no
// cell) gives the phase's record; the record the cycle rebuilt last plays
// no part where the pattern holds a cell.
TEST(PatternCells, EachPatternsCellIsDerivedFromTheCellItHolds) {
  Engine_Test_State state;
  allocate(3);
  const std::array<float, 6> first = {5.1f, 6.2f, 7.3f, 90.0f, 101.0f, 90.0f};
  const std::array<float, 6> second = {5.3f, 6.1f, 7.6f, 90.0f, 99.5f, 90.0f};
  const std::array<float, 6> sigma = {0.001f, 0.002f, 0.003f, 0.0f, 0.01f, 0.0f};
  hold_cell(2, 1, first);
  hold_cell(2, 2, second, sigma);
  hold_cell(2, 3, {4.0f, 4.0f, 4.0f, 30.0f, 30.0f, 70.0f});  // angles that close no cell
  at1(Phase_Cell, 2) = cell_of({9.0f, 9.0f, 9.0f, 90.0f, 90.0f, 90.0f});
  struct Case {
    int pattern;
    cm::Cell_Type expected;
  };
  for (const Case& c : {Case{1, cell_of(first)}, Case{2, cell_of(second, sigma)}, Case{3, at1(Phase_Cell, 2)}}) {
    SCOPED_TRACE(c.pattern);
    const cm::Cell_Type cell = Phase_Cell_In_Pattern(2, c.pattern);
    EXPECT_TRUE(cell == c.expected);
    EXPECT_EQ(cell.Lengths, c.expected.Lengths);
    EXPECT_EQ(cell.Lengths_Sig, c.expected.Lengths_Sig);
    EXPECT_EQ(cell.Cart_Frame, 'A');
  }
  // A phase without cells in the patterns: its record.
  at1(Phase_Cell, 5) = cell_of(first);
  EXPECT_TRUE(Phase_Cell_In_Pattern(5, 2) == at1(Phase_Cell, 5));
}

// The derivation reads the state alone: taken on several threads at once it
// gives every thread the cell one thread gets, and leaves the library's
// error state as it was.
TEST(PatternCells, TheDerivationIsTheSameOnEveryThread) {
  Engine_Test_State state;
  allocate(2);
  hold_cell(1, 2, {5.3f, 6.1f, 7.6f, 80.0f, 99.5f, 104.0f});
  const cm::Cell_Type one = Phase_Cell_In_Pattern(1, 2);
  cm::crys_error = false;
  std::vector<int> same(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < same.size(); ++t)
    threads.emplace_back([&same, &one, t] {
      bool all = true;
      for (int n = 0; n < 200; ++n) all = all && Phase_Cell_In_Pattern(1, 2) == one;
      same[t] = all ? 1 : 0;
    });
  for (std::thread& t : threads) t.join();
  for (int s : same) EXPECT_EQ(s, 1);
  EXPECT_FALSE(cm::crys_error);
}

// The phase's own quantities take the cell of the first pattern, in order,
// that is refined and that the phase contributes to; else of the first it
// contributes to; a phase that contributes to none takes its record.
TEST(PatternCells, TheReferencePatternIsTheFirstRefinedPatternThePhaseContributesTo) {
  struct Case {
    const char* what;
    std::array<int, 3> refined, contributes;
    int reference;
  };
  const Case cases[] = {{"all", {1, 1, 1}, {1, 1, 1}, 1},
                        {"pattern 1 excluded", {0, 1, 1}, {1, 1, 1}, 2},
                        {"no contribution to pattern 1", {1, 1, 1}, {0, 1, 1}, 2},
                        {"only to the excluded pattern 3", {1, 1, 0}, {0, 0, 1}, 3},
                        {"to no pattern", {1, 1, 1}, {0, 0, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    allocate(3);
    Dimension_Limits.NPATT = 3;
    const std::array<std::array<float, 6>, 3> cells = {
        {{5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, {5.1f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, {5.2f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}}};
    for (int p = 1; p <= 3; ++p) {
      Pattern_Slot(p).Pattern_Refined = at1(c.refined, p);
      Phase_Pattern(1, p).Contribution = at1(c.contributes, p);
      hold_cell(1, p, at1(cells, p));
    }
    at1(Phase_Cell, 1) = cell_of({8.0f, 8.0f, 8.0f, 90.0f, 90.0f, 90.0f});
    EXPECT_EQ(Phase_Reference_Pattern(1), c.reference);
    const cm::Cell_Type expected = c.reference >= 1 ? cell_of(at1(cells, c.reference)) : at1(Phase_Cell, 1);
    EXPECT_TRUE(Phase_Reference_Cell(1) == expected);
    const std::array<float, 6> values = Phase_Reference_Cell_Values(1);
    EXPECT_EQ(values, at1(cells, std::max(c.reference, 1)));
  }
}

// The copy of the engine's data and arrays takes every record the
// registry holds, tells each one that changes and puts every one back.
TEST(RecordCopy, EveryRecordOfTheDataAndArraysIsCopiedComparedAndPutBack) {
  Engine_Test_State state;
  allocate(2);
  Run_Flags.Nph = 3;
  Profile_Parameters.Phase_Cell_Sigma(1, 2, 2) = 0.25f;
  Pattern_Points.Y(3, 1) = 7.0f;
  const Record_Copy copy = Copy_Records({Record_Scope::arrays, Record_Scope::data});
  EXPECT_EQ(copy.Size(), Record_Count(Record_Scope::arrays) + Record_Count(Record_Scope::data));
  EXPECT_LT(copy.Uncompared(), copy.Size()) << "but the caches of work in hand, the records compare";
  EXPECT_TRUE(copy.Changed().empty());
  Reset_Engine_Data();
  Deallocate_Engine_Arrays();
  Run_Flags.Nph = 1;
  EXPECT_GE(copy.Changed().size(), 3u);
  copy.Put_Back();
  EXPECT_TRUE(copy.Changed().empty());
  EXPECT_EQ(Run_Flags.Nph, 3);
  EXPECT_EQ(Profile_Parameters.Phase_Cell_Sigma(1, 2, 2), 0.25f);
  EXPECT_EQ(Pattern_Points.Y(3, 1), 7.0f);
}

}  // namespace
