// The numbers of keyword lines by the one rule of every keyword reader: the
// words, their numbers, their count and the refusal of what they hold
// instead; the limit lines of the dimension file, read by the same rule.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_string_utilities.h"
#include "tlvr_string_utilities_dimension.h"
#include "tool_tests.h"

namespace {

namespace su = tlvr::string_utilities;

// A word is a number only if the whole of it reads as one; a sign, a bare leading or trailing
// point and an exponent with E or D are allowed. Size counts as well: 3.4e38 passes and 1e39 is
// refused.
TEST(KeywordNumbers, WordsAreNumbersOrAreNot) {
  struct Case {
    const char* word;
    std::optional<double> value;
  };
  for (const Case& c : {Case{"2", 2.0}, Case{"-0.5", -0.5}, Case{"+3", 3.0}, Case{".5", 0.5}, Case{"5.", 5.0},
                        Case{"1e3", 1000.0}, Case{"1.5D-2", 0.015}, Case{"2E+1", 20.0},
                        Case{"2x", std::nullopt}, Case{"3..5", std::nullopt}, Case{"1e", std::nullopt},
                        Case{"0.5.5", std::nullopt}, Case{".", std::nullopt}, Case{"abc", std::nullopt},
                        Case{"nan", std::nullopt}, Case{"inf", std::nullopt}, Case{"-", std::nullopt},
                        Case{"1e39", std::nullopt}, Case{"3.4e38", 3.4e38}}) {
    const std::optional<double> got = su::keyword_number(c.word);
    // Ends the test on a mismatch, so the comparison below does not dereference an empty expected
    // value.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.word;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.value) << c.word;
    }
  }
  EXPECT_EQ(su::keyword_whole_number("3"), 3);
  // Wholeness is judged by value, not by spelling.
  EXPECT_EQ(su::keyword_whole_number("3.0"), 3);
  EXPECT_EQ(su::keyword_whole_number("2.5"), std::nullopt);
  // Beyond the largest whole number, 2147483647, the result is empty rather than a wrapped
  // integer.
  EXPECT_EQ(su::keyword_whole_number("99999999999"), std::nullopt);
}

// A keyword ends at a blank, a tab or a comma alike, and the run of them
// after it is one separator; what follows the run is the rest, and the
// values it holds split as the rule splits them whatever the separators.
TEST(KeywordLines, AKeywordEndsAtABlankATabOrAComma) {
  struct Case {
    std::string line;
    std::string keyword, rest;
    // Offset from 0 of the keyword's first character; a line of blanks gives its own length, 3 for
    // three blanks.
    std::size_t keyword_start;
  };
  // A remark stays in the rest: the cut takes off the keyword and one run of separators, and
  // read_keyword_numbers drops the remark later.
  const Case cases[] = {
      {"QMAX 25", "QMAX", "25", 0},
      {"QMAX\t25", "QMAX", "25", 0},
      {"QMAX,25", "QMAX", "25", 0},
      {"  QMAX 25 ! remark", "QMAX", "25 ! remark", 2},
      {"\tQMAX\t\t25", "QMAX", "25", 1},
      {"QMAX , 25", "QMAX", "25", 0},
      {"QMAX \t25", "QMAX", "25", 0},
      {"QMAX,\t 25 ! remark", "QMAX", "25 ! remark", 0},
      {"QMAX\t", "QMAX", "", 0},
      {"QMAX , ", "QMAX", "", 0},
      {"VDIST", "VDIST", "", 0},
      {"VDIST ", "VDIST", "", 0},
      {"   ", "", "", 3},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    const su::Keyword_Line_Cut cut = su::cut_keyword_line(c.line);
    EXPECT_EQ(cut.keyword, c.keyword) << c.line;
    EXPECT_EQ(cut.rest, c.rest) << c.line;
    EXPECT_EQ(cut.keyword_start, c.keyword_start) << c.line;
    // Holds for an empty rest too: rest_start is then the length of the line, which substr
    // accepts, whereas an offset beyond it would throw.
    EXPECT_EQ(c.line.substr(cut.rest_start), c.rest) << c.line;
  }
  for (const char* line : {"PDF_R 2.0 0.01 3.0", "PDF_R\t2.0\t0.01\t3.0", "PDF_R,2.0,0.01,3.0", "PDF_R, 2.0 ,0.01\t3.0"}) {
    // The bounds 3 and 3 ask for exactly three values. In the last line the comma with a blank
    // before it is one separator, so no empty value arises between 2.0 and 0.01.
    const su::Keyword_Numbers n = su::read_keyword_numbers(su::cut_keyword_line(line).rest, 3, 3);
    ASSERT_TRUE(n.read()) << line << n.refusal;
    EXPECT_EQ(n.values, (std::vector<double>{2.0, 0.01, 3.0})) << line;
  }
  // Every run of one to three blanks, tabs and commas after the keyword is
  // one separator: the rest is the same text whatever the run.
  const std::vector<std::string> runs = tool_tests::separator_runs();
  // Three separators give 3 runs of one, 9 of two and 27 of three, 39 together; the check keeps
  // the loop below from passing on a shorter list.
  EXPECT_EQ(runs.size(), 3u + 9u + 27u);
  for (const std::string& run : runs) {
    // The rest contains blanks of its own, so the cut has to stop after the first run and leave
    // the later ones in place.
    const std::string line = "  JOBTYPE" + run + "Neutrons ! remark";
    const su::Keyword_Line_Cut cut = su::cut_keyword_line(line);
    EXPECT_EQ(cut.keyword, "JOBTYPE") << tool_tests::shown_run(run);
    EXPECT_EQ(cut.rest, "Neutrons ! remark") << tool_tests::shown_run(run);
    EXPECT_EQ(line.substr(cut.rest_start), cut.rest) << tool_tests::shown_run(run);
    EXPECT_EQ(su::cut_keyword_line("VDIST" + run).rest, "") << tool_tests::shown_run(run);
  }
}

// A line is refused for a word that is no number or for a count outside least to most, after its
// remark is dropped. A refusal returns no values even where the words were numbers: "1 2" for a
// field of one gives an empty list.
TEST(KeywordNumbers, LinesHoldTheNumbersTheyTakeOrAreRefused) {
  struct Case {
    const char* text;
    // Both bounds are inclusive: with 1 and 3, "1 2" is read.
    std::size_t least, most;
    std::vector<double> values;
    // Empty when the line was read. The hint about a decimal comma appears when a comma joins the
    // last two values into a possible number: 0,05 suggests 0.05, and 0.5 -1,25 suggests -1.25. In
    // "1,5 2" the comma is not at the end, so there is no hint.
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {" 0.05", 1, 1, {0.05}, ""},
      {"\t1  2\t3 ", 3, 3, {1, 2, 3}, ""},
      {"1,2, 3", 3, 3, {1, 2, 3}, ""},
      {"25 ! the largest Q", 1, 1, {25}, ""},
      {"1 2", 1, 3, {1, 2}, ""},
      {"2x", 1, 1, {}, "'2x' is not a number"},
      {"0,05", 1, 1, {}, "it holds 2 values, more than the 1 it takes (a decimal comma separates two values: write 0.05)"},
      {"1 2", 1, 1, {}, "it holds 2 values, more than the 1 it takes"},
      // A comma that joins no two digit groups at the end is no decimal comma.
      {"5e-1,25E-2 7", 2, 2, {}, "it holds 3 values, more than the 2 it takes"},
      {"1,5 2", 2, 2, {}, "it holds 3 values, more than the 2 it takes"},
      {"0.5 -1,25", 2, 2, {}, "it holds 3 values, more than the 2 it takes (a decimal comma separates two values: "
                                "write -1.25)"},
      {"1,5 ! two, three", 1, 1, {}, "it holds 2 values, more than the 1 it takes (a decimal comma separates two "
                                       "values: write 1.5)"},
      {"", 1, 1, {}, "it holds no value, fewer than the 1 it takes"},
      {"! nothing", 2, 2, {}, "it holds no value, fewer than the 2 it takes"},
      {"1", 2, 2, {}, "it holds 1 value, fewer than the 2 it takes"},
      {"abc def", 2, 2, {}, "'abc' is not a number"},
  };
  for (const Case& c : cases) {
    const su::Keyword_Numbers n = su::read_keyword_numbers(c.text, c.least, c.most);
    EXPECT_EQ(n.refusal, c.refusal) << c.text;
    EXPECT_EQ(n.read(), c.refusal.empty()) << c.text;
    EXPECT_EQ(n.values, c.values) << c.text;
  }
  // The place text brings its own leading blank, so the sentence reads on from the keyword. The
  // quoted line loses its outer blanks.
  EXPECT_EQ(su::keyword_line_refusal("DAMP", su::keyword_line_place(7, "job.qzf"), "one number", "'x' is not a number",
                                     "  DAMP x  "),
            "DAMP in line 7 of job.qzf takes one number: 'x' is not a number: DAMP x");
  // Where a field takes fractions, a fraction is its value; elsewhere it is
  // no number.
  EXPECT_EQ(su::read_keyword_numbers("1/2 0 -1/4", 3, 3, true).values, (std::vector<double>{0.5, 0.0, -0.25}));
  // Fractions are off unless the fourth argument asks for them, so a word that gave 0.5 above is
  // refused here.
  EXPECT_EQ(su::read_keyword_numbers("1/2 0 0", 3, 3).refusal, "'1/2' is not a number");
  // A zero denominator makes the word no number, instead of yielding an infinity.
  EXPECT_EQ(su::read_keyword_numbers("1/0 0 0", 3, 3, true).refusal, "'1/0' is not a number");
  // A line number of 0 gives an empty place even with a file name; an empty file name drops just
  // the "of" part.
  EXPECT_EQ(su::keyword_line_place(0, "job.qzf"), "");
  EXPECT_EQ(su::keyword_line_place(3, ""), " in line 3");
}

// Each word goes through two readings. 2.5 fails as a whole number and passes as a field value;
// 1/2 is "not a number" to the first and 0.5 to the second.
TEST(KeywordNumbers, WholeNumbersAndFractionsOfAField) {
  struct Case {
    const char* word;
    std::string whole_refusal;        // "" for a whole number
    std::optional<double> fraction;   // as a field that takes fractions reads it
  };
  // The range ends between 2147483647 and 2147483648. An exponent is worked out before wholeness
  // is judged, so 30e-1 is the whole number 3. A fraction has one slash with a number on both
  // sides, and the denominator may carry the sign: 1/-4 is -0.25.
  const std::vector<Case> cases = {
      {"16", "", 16.0},
      {"3e1", "", 30.0},
      {"1.6E1", "", 16.0},
      {"30e-1", "", 3.0},
      {"-7", "", -7.0},
      {"2147483647", "", 2147483647.0},
      {"2.5", "'2.5' is not a whole number", 2.5},
      {"2147483648", "'2147483648' is beyond the largest whole number, 2147483647", 2147483648.0},
      {"-1e10", "'-1e10' is beyond the largest whole number, 2147483647", -1e10},
      {"abc", "'abc' is not a number", std::nullopt},
      {"1/2", "'1/2' is not a number", 0.5},
      {"-3/4", "'-3/4' is not a number", -0.75},
      {"1/-4", "'1/-4' is not a number", -0.25},
      {"1/0", "'1/0' is not a number", std::nullopt},
      {"1//2", "'1//2' is not a number", std::nullopt},
      {"1/2/3", "'1/2/3' is not a number", std::nullopt},
      {"/2", "'/2' is not a number", std::nullopt},
      {"1/", "'1/' is not a number", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(su::keyword_whole_number_refusal(c.word), c.whole_refusal);
    // The refusal text and the optional must agree: a value exists exactly when the refusal is
    // empty.
    EXPECT_EQ(su::keyword_whole_number(c.word).has_value(), c.whole_refusal.empty());
    const std::optional<double> got = su::keyword_number_or_fraction(c.word);
    ASSERT_EQ(got.has_value(), c.fraction.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.fraction);
    }
  }
}


// A name decides which limit a line sets, whatever its letter case; a line without a name takes
// the limit of its place, so a bare 777 on the second line sets MaxREFLX. A line with another
// name, such as shorten, does not fall back to its place.
TEST(DimensionLines, EachLineSetsTheLimitItNamesOrThatOfItsPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // The limits stand in the order MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL, as in the two arrays
    // below.
    std::array<std::optional<int>, 4> value;
    // Counted from 1, with 0 when no line set the limit. For the two MaxPARAM lines it is 2, the
    // later one.
    std::array<int, 4> line;
    std::array<int, 4> problem_line;
  };
  const std::optional<int> no;
  const std::array<std::optional<int>, 4> none{no, no, no, no};
  const std::vector<Case> cases = {
      {"four lines in order",
       {"MaxPOINT = 50000 ! p", "MaxREFLX = 8000 ! r", "MaxPARAM = 300 ! a", "MaxOVERL = 1024 ! o"},
       {50000, 8000, 300, 1024}, {1, 2, 3, 4}, {0, 0, 0, 0}},
      {"a real with an exponent reads whole", {"MaxPOINT = 8.0e4 ! p"}, {80000, no, no, no}, {1, 0, 0, 0}, {0, 0, 0, 0}},
      {"a named line out of its place", {"maxreflx = 5000 ! r", "MaxPOINT = 6D4"}, {60000, 5000, no, no},
       {2, 1, 0, 0}, {0, 0, 0, 0}},
      {"no name: the limit of the place", {"MaxPOINT = 1", "  777  ! r"}, {1, 777, no, no}, {1, 2, 0, 0}, {0, 0, 0, 0}},
      {"a name that is no limit sets nothing", {"shorten = 0.7", "MaxREFLX = 9"}, {no, 9, no, no}, {0, 2, 0, 0}, {0, 0, 0, 0}},
      {"a fraction, two values and a remark", {"MaxPOINT = 1/2", "MaxREFLX = 1 2", "! MaxPARAM = 5", "MaxOVERL = 2.5"},
       none, {0, 0, 0, 0}, {0, 2, 0, 4}},
      {"the fifth line is not read", {"a = 1", "b = 2", "c = 3", "d = 4", "MaxPOINT = 5"}, none, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"a later line for the same limit wins", {"MaxPARAM = 5", "MaxPARAM = 6"}, {no, no, 6, no}, {0, 0, 2, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const su::Dimension_Limits_Read read = su::read_dimension_limits(c.lines);
    EXPECT_EQ(read.value, c.value);
    EXPECT_EQ(read.line, c.line);
    EXPECT_EQ(read.problem_line, c.problem_line);
    // A problem text must be present exactly for the limits that have a problem line.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(read.problem[k].empty(), c.problem_line[k] == 0);
  }
  // The message counts all three values but quotes the first two, then "...".
  EXPECT_EQ(su::dimension_line_read("MaxREFLX = 1 2 3 ! r").problem, "it gives 3 values (1 2 ...), a limit is one");
  EXPECT_EQ(su::dimension_line_read("MaxOVERL = 2.5").problem, "its value 2.5 is no whole number a limit can be");
}

}  // namespace
