// The text routines of pelvan: word splits, blanks, case, numbers with their
// status, trailing zeros, brackets, significant lines and small edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pelvan_text.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace pelvan;
namespace fio = tlvr::fortran_io;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

// The count may exceed the number of places, as it tells the words found and not those stored; the
// list is therefore cut to the smaller of the two.
std::vector<std::string> words_of(const std::string& text, const std::string& delimiters, int places = 10) {
  std::vector<std::string> words(static_cast<std::size_t>(places));
  int count = 0;
  Split_Into_Words(text, delimiters, words, count);
  words.resize(static_cast<std::size_t>(std::min(count, places)));
  return words;
}

TEST(PelvanText, WordsBetweenDelimiters) {
  struct Case {
    std::string text, delimiters;
    std::vector<std::string> words;
  };
  // A delimiter at the start or two in a row give an empty word, one at the end gives none. Blanks
  // around a delimiter are swallowed, a tab separates like a blank, and a backslash turns the
  // delimiter after it into plain text.
  for (const Case& c : std::vector<Case>{
           {"(SO4)3", "()", {"", "SO4", "3"}},
           {"K2(SO4)", "()", {"K2", "SO4"}},
           {"a,  b , c", " ,", {"a", "b", "c"}},
           {"A\\(B", "()", {"A(B"}},
           {"a,,b", ",", {"a", "", "b"}},
           {"a,", ",", {"a"}},
           {"   ", ",", {}},
           {"one\ttwo", " ", {"one", "two"}},
       })
    EXPECT_EQ(words_of(c.text, c.delimiters), c.words) << c.text;
}

TEST(PelvanText, WordSplitNeverWritesPastItsList) {
  std::vector<std::string> words(2, "old");
  int count = 0;
  // Four words are found for two places: the count still says 4, and the surplus words are
  // dropped. The last argument is the length of a word's place.
  Split_Into_Words("a b c d", " ", words, count, 40);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b"}));
  // A word longer than its place is cut to it.
  Split_Into_Words("abcdef", " ", words, count, 3);
  // The second place held "b" from the call before; places without a word are emptied.
  EXPECT_EQ(words, (std::vector<std::string>{"abc", ""}));
}

TEST(PelvanText, FirstWordKeepsEscapesAndNamesItsDelimiter) {
  // The word loses its leading blanks but keeps the backslash and the blank before the comma. The
  // rest moves to the front of the text, which keeps its length of 20.
  std::string text = pad_to("  A\\,B , rest", 20), word;
  char delimiter = 'x';
  Split_First_Word(text, ",", word, &delimiter);
  EXPECT_EQ(word, "A\\,B ");
  EXPECT_EQ(delimiter, ',');
  EXPECT_EQ(text, pad_to("rest", 20));
  std::string blank(5, ' ');
  word = "kept";
  // A blank text has no word to give: the old word stays, while the delimiter is set to a blank.
  Split_First_Word(blank, ",", word, &delimiter);
  EXPECT_EQ(word, "kept");
  EXPECT_EQ(delimiter, ' ');
}

TEST(PelvanText, BlanksCompactedAndRemoved) {
  struct Case {
    std::string text, compacted, removed;
  };
  // Leading blanks vanish but a leading tab leaves one blank, and other control characters are
  // dropped. The byte e9 must survive although it is negative where char is signed.
  for (const Case& c : std::vector<Case>{{"  a  b", "a b", "ab"},
                                         {"a\tb", "a b", "ab"},
                                         {"\ta", " a", "a"},
                                         {"a\x01\x02 \x03 b", "a b", "ab"},
                                         {"x\xe9y", "x\xe9y", "x\xe9y"}}) {
    std::string text = c.text;
    Compact_Blanks(text);
    // The text keeps its length, and the places won are filled with blanks at the end.
    EXPECT_EQ(text, pad_to(c.compacted, c.text.size())) << c.text;
    text = c.text;
    Remove_Blanks(text);
    EXPECT_EQ(text, pad_to(c.removed, c.text.size())) << c.text;
  }
  std::string escaped = "a\\\\b\\c\\";
  Remove_Escapes(escaped);
  EXPECT_EQ(trimmed(escaped), "a\\bc");
}

TEST(PelvanText, CaseChangesLeaveQuotedPartsAlone) {
  // The apostrophe inside the double quotes opens no quote of its own, and trailing blanks are cut
  // from the result.
  EXPECT_EQ(Upper_Case_Unquoted("ab 'cd' \"e'f\" g  "), "AB 'cd' \"e'f\" G");
  EXPECT_EQ(Lower_Case_Unquoted("QZF"), "qzf");
  // A quote that is never closed protects everything up to the end of the text.
  EXPECT_EQ(Lower_Case_Unquoted("A 'B"), "a 'B");
}

TEST(PelvanText, TextsToNumbers) {
  struct Case {
    std::string text;
    int status;
    double value;  // the value after the call; 99 when left unchanged
  };
  // Halves round away from zero. 2147483647 must come out exact, which a detour through float
  // would spoil by giving 2147483648.
  for (const Case& c : std::vector<Case>{{"2.5", 0, 3},
                                         {"-2.5", 0, -3},
                                         {"2.49", 0, 2},
                                         {"3e9", number_out_of_range, 99},
                                         {"2147483647", 0, 2147483647.0},
                                         {"1.5e", exponent_without_digits, 99},
                                         {"abc", 1, 99}}) {
    int value = 99, status = 0;
    Text_To_Integer(c.text, value, status);
    // Status 1 in the table stands for any positive status, as the exact number is left open.
    if (c.status == 1)
      EXPECT_GT(status, 0) << c.text;
    else
      EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(value, static_cast<int>(c.value)) << c.text;
  }
  // The 7.0 has to outlast the three failing reads that follow: an exponent without digits, a
  // blank text with its negative status, and 1e39, which is beyond the range of float.
  float real = 7.0f;
  int status = 0;
  Text_To_Real("1.5e", real, status);
  EXPECT_EQ(status, exponent_without_digits);
  Text_To_Real("   ", real, status);
  EXPECT_LT(status, 0);
  Text_To_Real("1e39", real, status);
  EXPECT_EQ(status, number_out_of_range);
  EXPECT_EQ(real, 7.0f);
  Text_To_Real("1.25E+01", real, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(real, 12.5f);
  long long big = 0;
  Text_To_Integer8("-2.5", big, status);
  EXPECT_EQ(big, -3);
  // 1e19 lies above the largest 64-bit integer, about 9.22e18.
  Text_To_Integer8("1e19", big, status);
  EXPECT_EQ(status, number_out_of_range);
  double d = 0.0;
  Text_To_Double("0.1d0", d, status);
  EXPECT_EQ(status, 0);
  // Exact equality shows that the text is read in double precision; 0.1 taken through float would
  // differ.
  EXPECT_EQ(d, 0.1);
}

TEST(PelvanText, NumbersToTextsAndNamedValues) {
  // The fill characters reveal places that are not overwritten: the number must start at the left,
  // with blanks after it.
  std::string text(12, '#');
  Format_Real(2.5f, text, "F8.3");
  EXPECT_EQ(text, pad_to("2.500", 12));
  Format_Integer(42, text, "I6");
  EXPECT_EQ(text, pad_to("42", 12));
  Format_Integer(42, text, "Q6");  // a descriptor the runtime refuses: unchanged
  EXPECT_EQ(text, pad_to("42", 12));
  fio::Unit_Redirect out(6);
  // The descriptor does not fix the final look: F10.4 yields 1.5000, printed as 1.5, and F8.0
  // yields 100., printed as 100.0. Blanks after the name are dropped too.
  Write_Named_Real(6, "scale", 1.5f, "F10.4");
  Write_Named_Double(6, "r  ", 100.0, "F8.0");
  Write_Named_Integer8(6, "n", 12LL, "I5");
  EXPECT_EQ(out.output(), " scale = 1.5\n r = 100.0\n n = 12\n");
}

TEST(PelvanText, TrailingZeros) {
  struct Case {
    std::string text, trimmed_text;
  };
  // Zeros go only after a decimal point, where one digit always stays, and before an exponent. The
  // whole number 100 keeps its zeros, since cutting them would change its value.
  for (const Case& c : std::vector<Case>{{"12.5000", "12.5"},
                                         {"100.", "100.0"},
                                         {"0.1000E+01", "0.1E+01"},
                                         {"100", "100"},
                                         {"0.000", "0.0"}}) {
    std::string text = pad_to(c.text, 16);
    Trim_Trailing_Zeros(text);
    EXPECT_EQ(trimmed(text), c.trimmed_text) << c.text;
  }
}

TEST(PelvanText, MatchingDelimiters) {
  struct Case {
    std::string text;
    int position, matching;
    std::string message;
  };
  // Positions count from 1. An opening delimiter is matched forwards and a closing one backwards,
  // with nested pairs skipped: in ((a)b) position 1 belongs to 6 and not to 4.
  for (const Case& c : std::vector<Case>{{"((a)b)", 1, 6, ""},
                                         {"((a)b)", 6, 1, ""},
                                         {"((a)b)", 2, 4, ""},
                                         {"[<x>]", 2, 4, ""},
                                         {")ab", 1, -1, ") has no matching delimiter\n"},
                                         {"(ab", 1, -1, "( has no matching delimiter\n"},
                                         {"ab", 1, -1, "a is not a valid delimiter\n"}}) {
    // A new redirect per case, so that the output holds the message of this case alone.
    fio::Unit_Redirect out(6);
    int matching = -1;
    Find_Matching_Delimiter(c.text, c.position, matching);
    EXPECT_EQ(matching, c.matching) << c.text << " " << c.position;
    EXPECT_EQ(out.output(), c.message);
  }
}

TEST(PelvanText, SignificantLines) {
  // Comment lines and blank lines are passed over, and a note after "!" is cut from a line with
  // data. The third read finds the end of the input and reports it by a negative status.
  fio::Unit_Redirect in(41, "! comment\n\n   \n  data 1 ! note\nnext\n");
  std::string line;
  int status = -9;
  Read_Significant_Line(41, line, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(trimmed(line), "data 1");
  Read_Significant_Line(41, line, status);
  EXPECT_EQ(line, "next");
  Read_Significant_Line(41, line, status);
  EXPECT_LT(status, 0);
}

TEST(PelvanText, Edits) {
  std::string text = "abcdef";
  // Negative shifts go left and positive ones right. The length stays, so characters pushed over
  // an edge are lost, and a shift by the full length leaves blanks.
  Shift_Text(text, -2);
  EXPECT_EQ(text, "cdef  ");
  Shift_Text(text, 1);
  EXPECT_EQ(text, " cdef ");
  Shift_Text(text, 6);
  EXPECT_EQ(text, "      ");

  struct Insert_Case {
    int position;
    std::string result;
  };
  // At 6 the Y falls off the end of the field. The positions 0, 8 and -3 lie outside and change
  // nothing.
  for (const Insert_Case& c : std::vector<Insert_Case>{{1, "XYabcd"}, {3, "abXYcd"}, {5, "abcdXY"},
                                                       {6, "abcd X"}, {0, "abcd  "}, {8, "abcd  "}, {-3, "abcd  "}}) {
    std::string field = "abcd  ";
    // The trailing blanks of the inserted text do not count; otherwise position 3 would push "cd"
    // out of the field.
    Insert_Text(field, "XY  ", c.position);
    EXPECT_EQ(field, c.result) << c.position;
  }

  std::string removed = "a-b-c-d";
  // Takes out the first occurrence only and closes the gap, with a blank added at the end.
  Remove_Substring(removed, "-");
  EXPECT_EQ(removed, "ab-c-d ");
  Remove_All_Substrings(removed, "-");
  EXPECT_EQ(removed, "abcd   ");
  Remove_All_Substrings(removed, "   ");  // a blank substring: unchanged, and the call ends
  EXPECT_EQ(removed, "abcd   ");
  // Removing the inner "ab" brings a new "ab" together, which has to go as well.
  std::string nested = "aabb";
  Remove_All_Substrings(nested, "ab");
  EXPECT_EQ(nested, "    ");

  // Just the first character is tested, and an empty text is no digit.
  EXPECT_TRUE(Is_Letter("q1"));
  EXPECT_FALSE(Is_Letter("1q"));
  EXPECT_TRUE(Is_Digit("7a"));
  EXPECT_FALSE(Is_Digit(""));
}

}  // namespace
