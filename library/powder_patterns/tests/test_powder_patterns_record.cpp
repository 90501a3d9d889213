// The pattern record: sizing, clearing and trimming of its per-point arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

// Checks how a pattern record is sized, refused a bad size and trimmed. The tests size a record
// with New_Powder_Pattern, change some of its contents, call the routine under test, then compare
// array sizes, contents and the has_ and alloc_ flags. Errors are reported through the globals
// Err_Patterns and Err_Patterns_Message, so Init_Err_Patterns runs before and after each test to
// keep one test's refusal out of the next.
class PatternRecord : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

TEST_F(PatternRecord, FreshRecordIsBlankAndEmpty) {
  const Powder_Pattern_Type p;
  EXPECT_TRUE(p.title.empty() && p.kind.empty() && p.instrument.empty() && p.file_path.empty());
  EXPECT_EQ(p.npoints, 0);
  EXPECT_EQ(p.x_min, 0.0f);
  EXPECT_FALSE(p.constant_step || p.has_y || p.alloc_x || p.alloc_status);
  EXPECT_TRUE(p.x.empty() && p.y.empty() && p.status.empty() && p.merged_count.empty());
  for (float c : p.conversion) EXPECT_EQ(c, 0.0f);
}

TEST_F(PatternRecord, SizingGivesFreshClearedArraysEachTime) {
  Powder_Pattern_Type p;
  p.x_min = 5.0f;
  New_Powder_Pattern(p, 4);
  ASSERT_FALSE(Err_Patterns);
  // The values put in here differ from the cleared ones (7 against 0 for y, 0 against 1 for
  // status, 3 against 0 for merged_count), so a second sizing that kept the old contents would
  // fail below.
  for (double& v : p.y) v = 7.0;
  p.status[2] = 0;
  p.merged_count[1] = 3;
  New_Powder_Pattern(p);  // the record's own count
  ASSERT_FALSE(Err_Patterns);
  EXPECT_EQ(p.npoints, 4);
  for (const auto* a : {&p.x, &p.y}) EXPECT_EQ(*a, std::vector<double>(4, 0.0));
  for (const auto* a : {&p.calc, &p.background}) EXPECT_EQ(*a, std::vector<float>(4, 0.0f));
  EXPECT_EQ(p.sigma, std::vector<double>(4, 0.0));
  // A cleared status is 1, unlike the other arrays compared here, which clear to 0.
  EXPECT_EQ(p.status, std::vector<int>(4, 1));
  EXPECT_EQ(p.merged_count, std::vector<int>(4, 0));
  EXPECT_TRUE(p.has_y && p.has_calc && p.has_background && p.has_sigma);
  EXPECT_TRUE(p.alloc_x && p.alloc_y && p.alloc_calc && p.alloc_background && p.alloc_sigma && p.alloc_status);
  EXPECT_EQ(p.x_min, 5.0f);  // scalars are the readers' business
}

TEST_F(PatternRecord, CountsOutsideTheRangeLeaveTheArraysAlone) {
  struct Case {
    int count;
    std::string message;
  };
  // The last row also pins the value of max_pattern_points through the numbers in its message:
  // changing the constant means changing this text.
  const Case cases[] = {
      {0, " Attempt to allocate Diffraction_Pattern with 0-dimension "},
      {-3, " Attempt to allocate Diffraction_Pattern with 0-dimension "},
      {max_pattern_points + 1,
       " Attempt to allocate Diffraction_Pattern with 16777217 points, more than 16777216"},
  };
  for (const Case& c : cases) {
    Powder_Pattern_Type p;
    New_Powder_Pattern(p, 3);
    p.y = {1.0f, 2.0f, 3.0f};
    // The pass before left the flag set by its refused count, so it is cleared here and what is
    // checked below comes from this count.
    Init_Err_Patterns();
    New_Powder_Pattern(p, c.count);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    // After a refusal npoints is therefore no measure of the arrays: with a count of -3 it is -3
    // while x still holds 3 points.
    EXPECT_EQ(p.npoints, c.count);  // a given count is stored all the same
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(p.x.size(), 3u);
  }
}

TEST_F(PatternRecord, TrimFreesWhatTheUseDoesNotNeed) {
  struct Kept {
    bool x, y, sigma, status, calc, background, merged_count;
  };
  struct Case {
    std::string mode;
    Kept kept;
    bool has_sigma, has_calc;
  };
  // DATA and data must act alike, so the mode is matched whatever its case. DATAS differs from
  // DATA by keeping sigma, so the whole word decides, not its first letters.
  const Case cases[] = {
      {"DATA", {true, true, false, false, false, false, true}, false, false},
      {"data", {true, true, false, false, false, false, true}, false, false},
      {"DATAS", {true, true, true, false, false, false, true}, true, false},
      {"RIETV", {true, true, true, false, true, true, true}, true, true},
      {"Graph", {true, true, true, true, false, false, true}, true, false},
      {"PRF", {true, true, true, true, true, true, true}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Powder_Pattern_Type p;
    New_Powder_Pattern(p, 5);
    p.x_max = 9.0f;
    Trim_Powder_Pattern(p, c.mode);
    EXPECT_EQ(!p.x.empty(), c.kept.x);
    EXPECT_EQ(!p.y.empty(), c.kept.y);
    EXPECT_EQ(!p.sigma.empty(), c.kept.sigma);
    EXPECT_EQ(!p.status.empty(), c.kept.status);
    EXPECT_EQ(!p.calc.empty(), c.kept.calc);
    EXPECT_EQ(!p.background.empty(), c.kept.background);
    EXPECT_EQ(!p.merged_count.empty(), c.kept.merged_count);
    // The flags are joined by "and": a true row needs both of them set, while a false row passes
    // as soon as one is cleared.
    EXPECT_EQ(p.has_sigma && p.alloc_sigma, c.has_sigma);
    EXPECT_EQ(p.has_calc && p.alloc_calc && p.has_background && p.alloc_background, c.has_calc);
    // The count stays at 5 although some arrays are now empty, so code using a trimmed record must
    // check an array before indexing it up to npoints.
    EXPECT_EQ(p.npoints, 5);
    EXPECT_EQ(p.x_max, 9.0f);
    EXPECT_FALSE(Err_Patterns);
  }
}

}  // namespace
