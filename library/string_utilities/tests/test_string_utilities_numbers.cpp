// Numbers with standard deviations, value(digits), and keyword lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

using namespace tlvr::string_utilities;

TEST(SetnumStd, TableOfValues) {
  struct Case {
    float value;
    float sigma;
    const char* expected;
  };
  const Case cases[] = {
      {1.23456f, 0.0034f, " 1.235(3)"},
      {-12.3456f, 0.015f, "-12.346(15)"},
      {8.0f, 0.0f, " 8.00000"},
      {152.7f, 2.6f, " 153(3)"},
      {0.5f, 0.00019f, " 0.50000(19)"},
      {5.4321f, 0.0012f, " 5.4321(12)"},    // 1.2 is below 2: one more decimal
      {0.0015f, 0.0015f, " 0.0015(15)"},
      {12.0f, 25.3f, " 12(25)"},
      {-0.25f, 0.0f, "-0.25000"},
      {1234567.0f, 0.0f, " 1234567.00"},    // beyond 999999: free format
      {3.0e9f, 0.0f, " 3.00000000E+09"},
      {2.5f, 2.0f, " 2(2)"},                // 2 needs no factor; F13.0 rounds half to even
      {7.25f, 1.0e-8f, " 7.25000"},         // below 1e-7: no standard deviation
  };
  for (const Case& c : cases) {
    std::string t;
    setnum_std(c.value, c.sigma, t);
    EXPECT_EQ(t, c.expected) << c.value << " " << c.sigma;
  }
}

// Writing drops digits, so equality is not expected: 1.23456 with 0.0034 comes back as 1.235 and
// 0.003.
TEST(SetnumStd, RoundTripThroughGetnumStd) {
  struct Case {
    float value;
    float sigma;
  };
  const Case cases[] = {{1.23456f, 0.0034f}, {-12.3456f, 0.015f}, {0.5f, 0.00019f}, {152.7f, 2.6f}};
  for (const Case& c : cases) {
    std::string t;
    setnum_std(c.value, c.sigma, t);
    std::array<float, 2> v{}, s{};
    int n = 0;
    getnum_std(t, v, s, n);
    ASSERT_EQ(n, 1) << t;
    EXPECT_NEAR(v[0], c.value, s[0]) << t;    // within one standard deviation
    // Rounding 0.0034 to 0.003 is off by 0.0004, inside half the deviation read back, 0.0015.
    EXPECT_NEAR(s[0], c.sigma, 0.5f * s[0]) << t;
  }
}

// The sign of the deviation is dropped. NaN and infinity have no digits to write, so a star stands
// for them and the value gets five decimals.
TEST(SetnumStd, NegativeAndNonFiniteDeviationsEnd) {
  std::string t;
  setnum_std(1.23456f, -0.0034f, t);
  EXPECT_EQ(t, " 1.235(3)");
  setnum_std(1.5f, std::numeric_limits<float>::quiet_NaN(), t);
  EXPECT_EQ(t, " 1.50000(*)");
  setnum_std(1.5f, std::numeric_limits<float>::infinity(), t);
  EXPECT_EQ(t, " 1.50000(*)");
  // So large a deviation leaves the value no decimals, and 1.5 is rounded to 2.
  setnum_std(1.5f, 3.0e12f, t);
  EXPECT_EQ(t, " 2(3000000053248)");  // the float nearest 3e12, whole
}

TEST(SetnumStd, NarrowTextGetsStarredDeviation) {
  std::string t;
  // The room is counted after the value's field of 13 columns and its "(".
  setnum_std(-12.3456f, 0.015f, t, 16);
  // Of 16 columns, 13 go to the value and one to "(", which leaves 2; "15)" needs 3, so a star
  // replaces the digits.
  EXPECT_EQ(t, "-12.346(*)");
  setnum_std(-12.3456f, 0.015f, t, 17);
  EXPECT_EQ(t, "-12.346(15)");
}

// The digits in parentheses count units of the value's last decimal: 5.4321(12) means 12 times
// 0.0001, or 0.0012, and 12(3) has no decimals, so 3. A number without parentheses gets 0.
TEST(GetnumStd, TableOfLines) {
  struct Case {
    const char* line;
    std::vector<float> values;
    std::vector<float> sigmas;
  };
  const Case cases[] = {
      {"5.4321(12)", {5.4321f}, {0.0012f}},
      {"12(3)", {12.0f}, {3.0f}},
      {"7.2", {7.2f}, {0.0f}},
      {"0.123(45)", {0.123f}, {0.045f}},
      {"  1.5(2) -3.25(11) 4  ", {1.5f, -3.25f, 4.0f}, {0.2f, 0.11f, 0.0f}},
      {"2.0(5)xyz", {2.0f}, {0.5f}},  // text after the ")" is ignored
  };
  for (const Case& c : cases) {
    std::array<float, 4> v{}, s{};
    int n = -1;
    getnum_std(c.line, v, s, n);
    EXPECT_FALSE(string_error) << c.line;
    // The loop below indexes the expected lists up to n, so a wrong count must end the test first.
    ASSERT_EQ(n, static_cast<int>(c.values.size())) << c.line;
    for (int k = 0; k < n; ++k) {
      EXPECT_FLOAT_EQ(v[k], c.values[k]) << c.line;
      EXPECT_FLOAT_EQ(s[k], c.sigmas[k]) << c.line;
    }
  }
}

// The count covers the numbers completed before the error: "5.4321(12) 90 1.5(" keeps two, "3 4)"
// keeps one.
TEST(GetnumStd, ErrorsKeepWhatCameBefore) {
  struct Case {
    const char* line;
    const char* message;
    int count;
  };
  const Case cases[] = {
      {"5.4321(12) 90 1.5(", "Wrong format using Standard values", 2},
      {"1.5)2(", "Wrong format using Standard values", 0},
      {"3 4)", "Wrong format using Standard values", 1},
      {"   ", "Blank line", 0},
      {"abc", "Bad format", 0},
      {"1.5(x)", "Bad format", 0},
      {"(12)", "Bad format", 0},
      {"1 2 3 4 5", "Dimension of numeric arrays exceeded in GETNUM_STD", 4},
  };
  for (const Case& c : cases) {
    // Four places, so the fifth number of the last line meets the capacity limit.
    std::array<float, 4> v{}, s{};
    int n = -1;
    getnum_std(c.line, v, s, n);
    EXPECT_TRUE(string_error) << c.line;
    EXPECT_EQ(string_error_message, c.message) << c.line;
    EXPECT_EQ(n, c.count) << c.line;
  }
}

namespace {
// The keyword stands behind a "!" in the first line and in capitals in the second: a search for
// cell must pass over the one and match the other.
const std::vector<std::string> cell_lines = {
    "! cell 1 2 3",
    "   CELL 5.1 5.2 5.3 90 90 120",
    "cell 1 1 1",
};
}

TEST(KeywordReaders, ReadKeyValueSkipsCommentsAndReadsNumbers) {
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int n = 0;
  // Goes in as the line to start from, counted from 1, and comes back as the line where the
  // keyword was found.
  int first = 1;
  std::string text;
  read_key_value(cell_lines, first, 3, "cell", v, iv, n, ' ', &text);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 6);
  EXPECT_FLOAT_EQ(v[0], 5.1f);
  EXPECT_FLOAT_EQ(v[5], 120.0f);
  EXPECT_EQ(text, "5.1 5.2 5.3 90 90 120");

  // The search window ends at `last`, and never past the array.
  first = 3;
  read_key_value(cell_lines, first, 99, "cell", v, iv, n);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(n, 3);
  first = 1;
  // The window holds the remark line alone, so nothing is found: the count becomes 0 and first
  // keeps its value.
  read_key_value(cell_lines, first, 1, "cell", v, iv, n);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(n, 0);
}

TEST(KeywordReaders, CommentCharacterAndWholeWords) {
  const std::vector<std::string> lines = {
      "# cell 1 2 3",
      "unitcell 9 9 9",
      "cellvolume 100",
      "Title  Cell Of Mine",
      "  cell 4.5 4.5 4.5",
  };
  std::array<float, 4> v{};
  std::array<int, 4> iv{};
  int n = 0;
  int first = 1;
  read_key_value(lines, first, 5, "cell", v, iv, n, '#');
  // "Title  Cell Of Mine" holds cell as a word: "of" is not a number, and
  // first stays where it was.
  EXPECT_TRUE(string_error);
  EXPECT_EQ(first, 1);

  first = 1;
  std::string text;
  read_key_str(lines, first, 5, "title", text, '#');
  EXPECT_EQ(first, 4);
  EXPECT_EQ(text, "Cell Of Mine");  // letters as written

  first = 1;
  // text still holds "Cell Of Mine" here; a keyword that is not found must empty it.
  read_key_str(lines, first, 5, "nothing", text);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(text, "");

  first = 1;
  read_key_strval(lines, first, 5, "cellvolume", text, v, iv, n);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(v[0], 100.0f);
}

TEST(KeywordReaders, ReadKeyValuestd) {
  const std::vector<std::string> lines = {
      "a 1", "CELL 5.4321(12)  90", "cell 1(x)", "cell 2(1)",
  };
  std::array<float, 4> v{}, s{};
  int n = 0;
  int first = 1;
  read_key_valuestd(lines, first, 3, "cell", v, s, n);
  EXPECT_FALSE(string_error);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(n, 2);
  EXPECT_FLOAT_EQ(v[0], 5.4321f);
  EXPECT_FLOAT_EQ(s[0], 0.0012f);

  first = 3;
  read_key_valuestd(lines, first, 4, "cell", v, s, n);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(string_error_message, "Bad format");
  EXPECT_EQ(first, 3);  // unchanged on an error
}
