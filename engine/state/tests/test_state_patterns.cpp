// Pattern administration: a pattern column more or less in the dynamic
// arrays, copying a pattern behind the last one and removing a pattern with
// the later ones moving down, over the fixed per-pattern tables too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

// The two sizes differ, so an array built with points and reflections exchanged cannot pass the
// checks of extents and counted memory.
constexpr int points = 30;
constexpr int reflections = 20;

// The limits have to be set first, because the allocation takes its sizes from them. The pattern
// count comes first in the record, then points and reflections.
void allocate_patterns(int npatt) {
  Dimension_Limits = {npatt, points, reflections, 10, 8};
  Allocate_Engine_Arrays();
}

// Marks column p of a few dynamic arrays of every kind with p.
void mark_columns(int npatt) {
  // Each mark encodes its column, and most encode the row as well: FF(3, 2) is 203 and Y(3, 2) is
  // 2003. VAR carries the negative of Y's mark, so the two cannot be taken for each other. All the
  // numbers are whole and small enough for a float to hold exactly, which is why the tests can
  // compare them with ==.
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Pattern_Points_Type& Q = Pattern_Points;
  for (int p = 1; p <= npatt; ++p) {
    for (int i = 1; i <= reflections; ++i) {
      R.FF(i, p) = 100.0f * p + i;
      R.IREFS(i, p) = 1000 * p + i;
      R.extraSXinfo(i, p) = "pattern " + std::to_string(p) + std::string(50, '.');
      for (int v = 1; v <= Profile_Values_Per_Reflection; ++v) R.REFS(i, v, p) = 10.0f * p + v;
    }
    for (int i = 1; i <= points; ++i) {
      Q.Y(i, p) = 1000.0f * p + i;
      Q.VAR(i, p) = -1000.0f * p - i;
      Q.KR(i, p) = p;
    }
  }
}

// The pattern whose marks column j of the dynamic arrays holds, or 0 when
// its marks are not all of one pattern.
int column_pattern(int j) {
  // KR names the pattern and every other mark must then agree with it, so a column put together
  // from two patterns gives 0. An unmarked column gives 0 as well, since FF would have to equal
  // the row number. VAR is not looked at here; the tests check it separately.
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Pattern_Points_Type& Q = Pattern_Points;
  const int p = Q.KR(1, j);
  for (int i = 1; i <= reflections; ++i) {
    if (R.FF(i, j) != 100.0f * p + i || R.IREFS(i, j) != 1000 * p + i) return 0;
    if (R.extraSXinfo(i, j) != "pattern " + std::to_string(p) + std::string(50, '.')) return 0;
    for (int v = 1; v <= Profile_Values_Per_Reflection; ++v)
      if (R.REFS(i, v, j) != 10.0f * p + v) return 0;
  }
  for (int i = 1; i <= points; ++i)
    if (Q.Y(i, j) != 1000.0f * p + i || Q.KR(i, j) != p) return 0;
  return p;
}

// Element 0 stands for column 1. Three columns that lose their second one give {1, 3}, and a 0 in
// the list marks a column with mixed contents.
std::vector<int> column_patterns(int columns) {
  std::vector<int> found;
  for (int j = 1; j <= columns; ++j) found.push_back(column_pattern(j));
  return found;
}

TEST(PatternColumns, IncreaseKeepsEveryColumnAndCountsTheNewOne) {
  struct Case {
    int npatt;
    int y_columns_before;  // 2 after the annealing shape
    // The bytes that one more pattern adds to Allocated_Memory. With 20 reflections and 30 points
    // this is 121 * 20 + 24 * 30 = 3140 when going from one pattern to two, whether or not Y had
    // its second column already, and 121 * 20 + 28 * 30 = 3260 from three or more.
    std::int64_t counted;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 121 * reflections + 24 * points},
                                         {1, 2, 121 * reflections + 24 * points},
                                         {3, 3, 121 * reflections + 28 * points},
                                         {79, 79, 121 * reflections + 28 * points}}) {
    Engine_Test_State state;
    allocate_patterns(c.npatt);
    mark_columns(c.npatt);
    // The annealing arrays give Y two columns although there is one pattern. They are filled with
    // marks of their own, 7 * j + i, so that a second column lost in the enlargement would show.
    if (c.y_columns_before == 2) {
      Allocate_Annealing_Arrays();
      for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= points; ++i) Pattern_Points.Y(i, j) = 7.0f * j + i;
    }
    // Read after the annealing arrays are in place, so that the difference below holds the
    // enlargement alone.
    const std::int64_t before = Allocated_Memory;
    ASSERT_TRUE(Increase_Patterns()) << c.npatt;
    EXPECT_EQ(Allocated_Memory - before, c.counted) << c.npatt;
    // The function enlarges the arrays but leaves the count of patterns to its caller, so for a
    // while the arrays have one column more than NPATT says.
    EXPECT_EQ(Dimension_Limits.NPATT, c.npatt);
    const int columns = c.npatt + 1;
    EXPECT_EQ(Reflection_Arrays.REFS.extent(2), columns);
    EXPECT_EQ(Pattern_Points.TXV.extent(0), points + 1);
    EXPECT_EQ(Pattern_Points.TXV.extent(1), columns);
    EXPECT_EQ(Pattern_Points.Y.extent(1), std::max(columns, 2));
    EXPECT_EQ(Pattern_Points.VAR.extent(1), columns);
    // WGHT keeps one entry per old pattern here; the test of Copy_Pattern below expects it to have
    // grown by one. Code_ph has its full Max_Patterns columns from the start and needs no
    // enlarging.
    EXPECT_EQ(Reflection_Arrays.WGHT.extent(0), c.npatt) << "WGHT is not the dynamic arrays' to enlarge";
    EXPECT_EQ(Reflection_Arrays.Code_ph.extent(1), Max_Patterns);
    // column_pattern cannot serve in the annealing case: Y holds 7 * j + i there instead of the
    // pattern's mark, and the answer would be 0. One element is checked instead, Y(5, 2) = 19.
    if (c.y_columns_before == 2) {
      EXPECT_EQ(Pattern_Points.Y(5, 2), 7.0f * 2 + 5) << "both columns of the annealing shape are kept";
    } else {
      for (int p = 1; p <= c.npatt; ++p) EXPECT_EQ(column_pattern(p), p) << c.npatt;
    }
    for (int p = 1; p <= c.npatt; ++p) EXPECT_EQ(Pattern_Points.VAR(3, p), -1000.0f * p - 3);
    Deallocate_Engine_Arrays();
  }
}

TEST(PatternColumns, DecreaseDropsOneColumnAndMovesTheLaterOnesDown) {
  struct Case {
    int npatt;
    int k;
    std::vector<int> columns;  // the old pattern of each new column
    // The same amounts as for the increase between the same two counts: going from two patterns to
    // one gives back the 3140 bytes that going from one to two added.
    std::int64_t counted;
  };
  const std::vector<Case> cases = {
      {3, 2, {1, 3}, 121 * reflections + 28 * points},
      {3, 3, {1, 2}, 121 * reflections + 28 * points},
      {3, 1, {2, 3}, 121 * reflections + 28 * points},
      {2, 1, {2}, 121 * reflections + 24 * points},
      {2, 2, {1}, 121 * reflections + 24 * points},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    allocate_patterns(c.npatt);
    mark_columns(c.npatt);
    const std::int64_t before = Allocated_Memory;
    ASSERT_TRUE(Decrease_Patterns(c.k));
    EXPECT_EQ(before - Allocated_Memory, c.counted) << c.npatt << " " << c.k;
    EXPECT_EQ(Dimension_Limits.NPATT, c.npatt);
    const int columns = c.npatt - 1;
    EXPECT_EQ(Reflection_Arrays.FF.extent(1), columns);
    EXPECT_EQ(Reflection_Arrays.WGHT.extent(0), c.npatt);
    const Pattern_Points_Type& Q = Pattern_Points;
    // VAR keeps at least two columns even when one pattern is left, but its contents do move.
    // Removing pattern 1 of two puts -2002 into VAR(2, 1), while Y(4, 1) stays 1004.
    EXPECT_EQ(Q.VAR.extent(1), std::max(columns, 2));
    // With one pattern left, Y and the other arrays can disagree about whose column 1 is, which
    // column_pattern would report as 0. So FF and Y are checked one by one.
    if (c.npatt == 2) {
      // Y keeps both columns as they were, whichever pattern goes.
      EXPECT_EQ(Q.Y.extent(1), 2);
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(Q.Y(4, j), 1000.0f * j + 4);
      EXPECT_EQ(Reflection_Arrays.FF(1, 1), 100.0f * c.columns[0] + 1);
    } else {
      EXPECT_EQ(column_patterns(columns), c.columns) << c.npatt << " " << c.k;
    }
    for (int j = 1; j <= columns; ++j) EXPECT_EQ(Q.VAR(2, j), -1000.0f * c.columns[j - 1] - 2);
    Deallocate_Engine_Arrays();
  }
}

TEST(PatternColumns, RefusalsAndFailuresChangeNothing) {
  struct Case {
    std::string name;
    int npatt;
    bool increase;
    int k;
    // Raised only after the small arrays exist, so the next allocation alone sees it. At 121 bytes
    // a reflection, 1 << 30 reflections ask for about 130 thousand million bytes for a single
    // column, and the new arrays have to be refused while the old ones are still held.
    int huge_reflections;  // limits raised after the allocation, 0 none
    std::string line;
  };
  const std::vector<Case> cases = {
      {"80 patterns", 80, true, 0, 0,
       " => Error increasing the number of Patterns. You have the maximum possible!"},
      {"one pattern", 1, false, 1, 0,
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
      {"no such pattern", 3, false, 4, 0,
       " => Error decreasing the number of Patterns. There is no pattern number 4"},
      // The new arrays would not fit in memory: the old ones stay.
      {"memory", 2, true, 0, 1 << 30, " => Error Allocating the incremented Pattern Arrays"},
      {"memory", 3, false, 2, 1 << 30, " => Error Allocating the incremented Pattern Arrays"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    allocate_patterns(c.npatt);
    mark_columns(std::min(c.npatt, 3));
    if (c.huge_reflections != 0) Dimension_Limits.MaxREFLX = c.huge_reflections;
    // Taken after the limit is raised, so the raise itself does not count as a change made by the
    // refused call.
    const Engine_State_Snapshot before = engine_state_snapshot();
    EXPECT_FALSE(c.increase ? Increase_Patterns() : Decrease_Patterns(c.k)) << c.name;
    EXPECT_EQ(Recorded_Messages.screen, std::vector<std::string>{c.line}) << c.name;
    EXPECT_TRUE(differences(before, engine_state_snapshot()).empty()) << c.name;
  }
}

// Sets a datum of pattern slot p in fixed tables of every kind: whole
// records, 2-D and 3-D engine tables (slots beyond the counts included),
// texts, and the weighting scheme.
void mark_pattern(int p) {
  // The marks sit mostly at the far end of each table, such as the last phase, the last excluded
  // region or the last row, so a copy that stops at the counts in use would miss them. Tables
  // indexed with brackets count from 0 and take p - 1. Code_ph holds 8-bit numbers, which is
  // enough for a p up to 80.
  const float m = static_cast<float>(p);
  Pattern_Slot(p).Job = p;
  Pattern_Slot(p).Lambda = {m, 2 * m};
  at1(Data_Codes, p) = "data" + std::to_string(p);
  at1(Resolution_File_Names, p) = "irf" + std::to_string(p);
  at1(Vary_Fix_Lines, p).Vary_Text = "VARY ALL " + std::to_string(p);
  Phase_Pattern(16, p).Irf = p;
  Global_Parameters.Global_Value(300, p) = m;
  Global_Parameters.Background_Profile_Code[p - 1][9] = "bkg" + std::to_string(p);
  Background_Points.Excluded_High(Max_Excluded_Regions, p) = m;
  Additional_Scattering.Entry(Max_Scattering_Entries, p).Symbol = "S" + std::to_string(p);
  Resolution_Table.IRF_X(Max_Resolution_Rows, p) = m;
  Resolution_Table.Tof_max[p - 1] = m;
  at1(Measured_Patterns, p).NPTS = p;
  Profile_Parameters.Profile_Value(Max_Phases, Profile_Parameter_Slots, p) = m;
  Profile_Parameters.Profile_Number(2, 3, p) = p;
  Profile_Parameters.Phase_Cell_Sigma(Max_Phases, 6, p) = m;
  Reflection_Arrays.Code_ph(reflections, p) = static_cast<std::int8_t>(p);
  Reflection_Arrays.WGHT(p).a = m;
}

// The pattern whose marks slot s holds, 0 when they are not all of one.
int slot_pattern(int s) {
  // Job names the pattern and all the other marks must agree with it, so a table forgotten by a
  // copy or a move turns the answer into 0. The slot has to lie within WGHT, which is only as long
  // as the patterns allocated.
  const int p = Pattern_Slot(s).Job;
  const float m = static_cast<float>(p);
  const bool all = Pattern_Slot(s).Lambda == std::array<float, 2>{m, 2 * m} &&
                   at1(Data_Codes, s) == "data" + std::to_string(p) &&
                   at1(Resolution_File_Names, s) == "irf" + std::to_string(p) &&
                   at1(Vary_Fix_Lines, s).Vary_Text == "VARY ALL " + std::to_string(p) &&
                   Phase_Pattern(16, s).Irf == p && Global_Parameters.Global_Value(300, s) == m &&
                   Global_Parameters.Background_Profile_Code[s - 1][9] == "bkg" + std::to_string(p) &&
                   Background_Points.Excluded_High(Max_Excluded_Regions, s) == m &&
                   Additional_Scattering.Entry(Max_Scattering_Entries, s).Symbol == "S" + std::to_string(p) &&
                   Resolution_Table.IRF_X(Max_Resolution_Rows, s) == m && Resolution_Table.Tof_max[s - 1] == m &&
                   at1(Measured_Patterns, s).NPTS == p &&
                   Profile_Parameters.Profile_Value(Max_Phases, Profile_Parameter_Slots, s) == m &&
                   Profile_Parameters.Profile_Number(2, 3, s) == p &&
                   Profile_Parameters.Phase_Cell_Sigma(Max_Phases, 6, s) == m && Reflection_Arrays.Code_ph(reflections, s) == p &&
                   Reflection_Arrays.WGHT(s).a == m;
  return all ? p : 0;
}

void set_up_patterns(int npatt) {
  allocate_patterns(npatt);
  // The profile tables are built anew for this count of patterns, and that has to come before
  // mark_pattern, which writes into them for every slot.
  Profile_Parameters = Profile_Parameters_Type(npatt);
  mark_columns(npatt);
  for (int p = 1; p <= npatt; ++p) mark_pattern(p);
}

TEST(PatternAdministration, CopyPutsEveryDatumOfThePatternBehindTheLast) {
  struct Case {
    int npatt;
    int n;
  };
  // The cases cover a single pattern, a source in the middle, a source that is itself the last,
  // and the step from 79 to 80, the highest count allowed.
  for (const Case& c : std::vector<Case>{{1, 1}, {3, 2}, {3, 3}, {79, 1}}) {
    Engine_Test_State state;
    set_up_patterns(c.npatt);
    ASSERT_TRUE(Copy_Pattern(c.n)) << c.npatt;
    EXPECT_TRUE(Recorded_Messages.screen.empty());
    EXPECT_EQ(Dimension_Limits.NPATT, c.npatt) << "the caller raises NPATT";
    const int slot = c.npatt + 1;
    EXPECT_EQ(slot_pattern(slot), c.n) << c.npatt << " " << c.n;
    EXPECT_EQ(column_pattern(slot), c.n);
    EXPECT_EQ(Pattern_Points.VAR(7, slot), Pattern_Points.VAR(7, c.n));
    // The enlarged arrays are new ones, so the old patterns are checked as well as the copy: each
    // must still hold its own marks in the fixed tables and in the dynamic arrays.
    for (int p = 1; p <= c.npatt; ++p) {
      EXPECT_EQ(slot_pattern(p), p);
      EXPECT_EQ(column_pattern(p), p);
    }
    EXPECT_EQ(Reflection_Arrays.WGHT.extent(0), slot);
    Deallocate_Engine_Arrays();
    EXPECT_EQ(Allocated_Memory, 0) << "every counted byte is taken back by the release";
  }
}

TEST(PatternAdministration, DeleteMovesTheLaterPatternsDown) {
  struct Case {
    int npatt;
    int n;
    std::vector<int> slots;  // the old pattern in slots 1..npatt afterwards
  };
  const std::vector<Case> cases = {
      {5, 2, {1, 3, 4, 5, 5}},  // the last slot keeps its old content
      {3, 3, {1, 2, 3}},
      {3, 1, {2, 3, 3}},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    set_up_patterns(c.npatt);
    // Deleting 2 of five moves 3, 4 and 5 into slots 2, 3 and 4. Nothing is moved into slot 5, so
    // pattern 5 is then found twice. Deleting the last pattern moves nothing.
    ASSERT_TRUE(Delete_Pattern(c.n));
    EXPECT_EQ(Dimension_Limits.NPATT, c.npatt) << "the caller lowers NPATT";
    std::vector<int> slots;
    for (int s = 1; s <= c.npatt; ++s) slots.push_back(slot_pattern(s));
    EXPECT_EQ(slots, c.slots) << c.npatt << " " << c.n;
    // The dynamic arrays do lose a column, unlike the fixed tables, so the expected list drops its
    // last element: slots {1, 3, 4, 5, 5} go with columns {1, 3, 4, 5}.
    const std::vector<int> columns(c.slots.begin(), c.slots.end() - 1);
    EXPECT_EQ(column_patterns(c.npatt - 1), columns);
    Deallocate_Engine_Arrays();
  }
}

TEST(PatternAdministration, ACopyDeletedAgainLeavesThePatternsAsTheyWere) {
  Engine_Test_State state;
  set_up_patterns(3);
  // Slot 4 holds pattern 3 beforehand, as a copy deleted again leaves it.
  ASSERT_TRUE(Copy_Pattern(3));
  // Neither Copy_Pattern nor Delete_Pattern changes NPATT. The count is raised before the delete,
  // so that the copy counts as pattern 4, and lowered after it. Each pair of calls below keeps
  // this order.
  Dimension_Limits.NPATT = 4;
  ASSERT_TRUE(Delete_Pattern(4));
  Dimension_Limits.NPATT = 3;
  const Engine_State_Snapshot before = engine_state_snapshot();
  ASSERT_TRUE(Copy_Pattern(1));
  Dimension_Limits.NPATT = 4;
  ASSERT_TRUE(Delete_Pattern(1));  // 2, 3, 1
  Dimension_Limits.NPATT = 3;
  EXPECT_EQ(slot_pattern(1), 2);
  EXPECT_EQ(slot_pattern(3), 1);
  // Each round copies the first pattern to the end and deletes the original. From 2, 3, 1 the
  // first round gives 3, 1, 2 and the second 1, 2, 3, with slot 4 left holding the pattern copied
  // last, 3.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Copy_Pattern(1));
    Dimension_Limits.NPATT = 4;
    ASSERT_TRUE(Delete_Pattern(1));
    Dimension_Limits.NPATT = 3;
  }
  // Three rotations bring back 1, 2, 3 and slot 4 holds a copy of pattern 3.
  EXPECT_EQ(slot_pattern(4), 3);
  // The snapshot was taken with pattern 3 in slot 4, so even the slot beyond the count has to
  // agree. Comparing with an empty list makes a failure print what differs.
  EXPECT_EQ(differences(before, engine_state_snapshot()), std::vector<std::string>{});
}

// Clearing a pattern slot (a pattern added after the last one) gives every
// datum of that slot what the engine's reset gives it, whatever a deleted
// pattern left there: the last slot of three, and slot 1 with the copper
// wavelengths and phase 1's profile defaults. The other slots and their
// columns keep theirs; a slot outside 1..80 is refused with a line.
TEST(PatternAdministration, ClearGivesTheSlotWhatTheResetGivesIt) {
  for (int cleared : {3, 1}) {
    SCOPED_TRACE(cleared);
    Engine_Test_State state;
    set_up_patterns(3);
    // The reset wipes the marks just set, and the values it gives the slot are read off as the
    // expected ones. The marks are then written again, so that Clear_Pattern has something to
    // clear.
    Reset_Engine_Data();
    const Pattern_Flags_Type fresh_flags = Pattern_Slot(cleared);
    const float fresh_scale = Profile_Parameters.Profile_Value(1, 1, cleared);
    for (int p = 1; p <= 3; ++p) mark_pattern(p);
    mark_columns(3);
    ASSERT_TRUE(Clear_Pattern(cleared));
    EXPECT_TRUE(Pattern_Slot(cleared) == fresh_flags);
    EXPECT_EQ(at1(Data_Codes, cleared), "");
    EXPECT_EQ(at1(Resolution_File_Names, cleared), "");
    EXPECT_EQ(at1(Vary_Fix_Lines, cleared).Vary_Text, "");
    EXPECT_EQ(Phase_Pattern(16, cleared).Irf, 0);
    // A cleared slot is not simply zero. Phase 1 gets Jtyp 2 in slot 1 and 0 in slot 3, and
    // Code_ph below goes back to 1, so filling the slot with zeros would fail.
    EXPECT_EQ(Phase_Pattern(1, cleared).Jtyp, cleared == 1 ? 2 : 0);
    EXPECT_EQ(Global_Parameters.Global_Value(300, cleared), 0.0f);
    EXPECT_EQ(Global_Parameters.Background_Profile_Code[cleared - 1][9], "");
    EXPECT_EQ(Background_Points.Excluded_High(Max_Excluded_Regions, cleared), 0.0f);
    EXPECT_EQ(Additional_Scattering.Entry(Max_Scattering_Entries, cleared).Symbol, "");
    EXPECT_EQ(Resolution_Table.IRF_X(Max_Resolution_Rows, cleared), 0.0f);
    EXPECT_EQ(at1(Measured_Patterns, cleared).NPTS, 0);
    EXPECT_EQ(Profile_Parameters.Profile_Value(Max_Phases, Profile_Parameter_Slots, cleared), 0.0f);
    EXPECT_EQ(Profile_Parameters.Profile_Number(2, 3, cleared), 0);
    EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 1, cleared), fresh_scale);
    EXPECT_EQ(Reflection_Arrays.Code_ph(reflections, cleared), 1);
    EXPECT_EQ(Pattern_Points.Y(7, cleared), 0.0f);
    EXPECT_EQ(Reflection_Arrays.FF(7, cleared), 0.0f);
    for (int p = 1; p <= 3; ++p)
      if (p != cleared) {
        EXPECT_EQ(slot_pattern(p), p);
        EXPECT_EQ(column_pattern(p), p);
      }
    Deallocate_Engine_Arrays();
  }
  EXPECT_FLOAT_EQ(Fresh_Pattern_Flags()[0].Lambda[0], 1.54056f) << "slot 1 of the reset: copper";
  // The two numbers just outside the valid range, 0 and 81. No arrays are allocated here, so the
  // refusal has to come before any access to them.
  for (int outside : {0, Max_Patterns + 1}) {
    Engine_Test_State state;
    EXPECT_FALSE(Clear_Pattern(outside));
    EXPECT_EQ(Recorded_Messages.screen,
              std::vector<std::string>{" => Error clearing the Pattern. There is no pattern slot " +
                                       std::to_string(outside)});
  }
}

TEST(PatternAdministration, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    int npatt;
    bool copy;
    int n;
    std::string line;
  };
  // The last case gets the words of Decrease_Patterns' own refusal. The fixed tables must not have
  // been moved by the time it comes, or the comparison of snapshots would find them changed.
  const std::vector<Case> cases = {
      {80, true, 1, " => Error copying the Pattern. You already have the maximum number of patterns allowed!"},
      {2, true, 3, " => Error copying the Pattern. There is no pattern number 3"},
      {2, true, 0, " => Error copying the Pattern. There is no pattern number 0"},
      {2, false, 0, " => Error deleting the Pattern. There is no pattern number 0"},
      {1, false, 1, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    set_up_patterns(c.npatt);
    // Taken after all the marks are set, so a slot or column that was partly moved before the
    // refusal shows up as a difference.
    const Engine_State_Snapshot before = engine_state_snapshot();
    EXPECT_FALSE(c.copy ? Copy_Pattern(c.n) : Delete_Pattern(c.n)) << c.line;
    EXPECT_EQ(Recorded_Messages.screen, std::vector<std::string>{c.line});
    EXPECT_TRUE(differences(before, engine_state_snapshot()).empty()) << c.line;
  }
}

}  // namespace
