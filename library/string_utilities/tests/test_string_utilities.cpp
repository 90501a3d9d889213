// String utilities: case, blanks, substrings, words, numbers of a line and
// file-name pieces.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>  // strtof
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

using namespace tlvr::string_utilities;

TEST(StringCase, ConvertsOnlyAsciiLettersAndKeepsLength) {
  const std::string in = "Ab_9 z\xC3\xA9Z-  ";
  EXPECT_EQ(l_case(in), "ab_9 z\xC3\xA9z-  ");
  EXPECT_EQ(u_case(in), "AB_9 Z\xC3\xA9Z-  ");
  std::string t = "MiXeD 1";
  lcase(t);
  EXPECT_EQ(t, "mixed 1");
  ucase(t);
  EXPECT_EQ(t, "MIXED 1");
  EXPECT_EQ(l_case(u_case("round Trip")), "round trip");
}

TEST(StringCase, PrefixTestIgnoresLetterCase) {
  struct Case {
    std::string_view text, prefix;
    bool starts;
  };
  // A text shorter than the prefix ("Loo" against "loop") gives false even though the part it has
  // matches, and an empty prefix matches.
  const Case cases[] = {{"loop_ x", "LOOP_", true}, {"Data_1", "data_", true}, {"ATOM", "atom", true},
                        {"Loo", "loop", false},     {"_cell", "cell", false},  {"anything", "", true}};
  for (const Case& c : cases) EXPECT_EQ(starts_with_nocase(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
}

TEST(StringBlanks, LeftAdjustedMovesLeadingBlanksToTheEnd) {
  EXPECT_EQ(left_adjusted("  ab c"), "ab c  ");
  EXPECT_EQ(left_adjusted("ab  "), "ab  ");
  EXPECT_EQ(left_adjusted("   "), "   ");
  EXPECT_EQ(left_adjusted(""), "");
}

TEST(StringBlanks, PackStringKeepsTrimmedLength) {
  // The last non-blank, z, is at column 9, so the result is "xyz" plus six blanks; the three
  // trailing blanks of the input are dropped. An all-blank text has trimmed length 0 and gives an
  // empty string.
  EXPECT_EQ(pack_string("  x y   z   "), "xyz      ");  // trimmed length 9
  EXPECT_EQ(pack_string("    "), "");
  EXPECT_EQ(pack_string("abc"), "abc");
}

TEST(StringBlanks, PrintableExcerptShowsControlBytesAndMarksTheCut) {
  struct Case {
    std::string text;
    std::size_t max_length;
    std::string expected;
  };
  // The mark comes on top of max_length: eight characters cut at 5 give 5 + 3 = 8, while a text of
  // exactly 5 gets no mark. The text with a zero byte needs the explicit length 3, as a plain
  // literal would end at that byte.
  const Case cases[] = {
      {"P 21/c", 40, "P 21/c"},
      {std::string("a\tb\x01\x7f\n", 6), 40, "a\\x09b\\x01\\x7F\\x0A"},
      {std::string("x\0y", 3), 40, "x\\x00y"},
      {"abcdefgh", 5, "abcde..."},
      {"abcde", 5, "abcde"},
      {"caf\xc3\xa9", 40, "caf\xc3\xa9"},  // bytes of a UTF-8 letter are not control bytes
      {"", 40, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_excerpt(c.text, c.max_length), c.expected) << c.text;
}

TEST(StringCount, CountsOverlappingOccurrencesAndEnds) {
  struct Case {
    const char* text;
    const char* sub;
    int expected;
  };
  // "aa" starts at columns 1, 2 and 3 of "aaaa", so matches may share characters and the count is
  // 3. A blank or empty substring counts as 0, not as a match at every position.
  const Case cases[] = {
      {"aaaa", "aa", 3},   {"ababa", "aba", 2}, {"a.b.c.", ".", 3},  {"xxxx", "x", 4},
      {"abc", "d", 0},     {"abc   ", "c  ", 1}, {"abc", "   ", 0}, {"abc", "", 0},
      {"", "a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(string_count(c.text, c.sub), c.expected) << c.text << "|" << c.sub;
}

TEST(StripString, PartBeforeLastOccurrence) {
  // The tail is blanked, not cut: 8 characters kept of 11 leave three blanks. Without an
  // occurrence the text comes back whole, but only to its trimmed length, so the 13 characters of
  // the next input give 11.
  EXPECT_EQ(strip_string("file.tar.gz", "."), "file.tar   ");
  EXPECT_EQ(strip_string("file.tar.gz  ", "#"), "file.tar.gz");
  EXPECT_EQ(strip_string("a--b--c", "--"), "a--b   ");
}

TEST(SubstringPositions, OverlapsAndCapacity) {
  std::array<int, 8> pos{};
  int n = -1;
  init_err_string();
  get_substring_positions("aaaa", "aa", pos, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], 2);
  EXPECT_EQ(pos[2], 3);
  get_substring_positions("    ", "a", pos, n);
  EXPECT_EQ(n, 0);
  get_substring_positions("abc", " ", pos, n);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(string_error);

  // More occurrences than the array holds: the array is filled, not overrun.
  std::array<int, 2> small{};
  // The x stands at 1, 3, 5 and 7. The count reports what was stored, 2, not the four present, and
  // string_error is what tells a caller that the list is incomplete.
  get_substring_positions("x,x,x,x", "x", small, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(small[1], 3);
  EXPECT_TRUE(string_error);
}

TEST(SstringReplace, BothBranches) {
  std::string warning = "old";
  {
    // The replacement holds the substring: cut into pieces and joined.
    std::string t = "x\\y\\z     ";
    // In characters, x\y\z plus five blanks (10) becomes x\\y\\z plus three (10): the added
    // characters use up trailing blanks and the size stays. The old warning text is cleared by a
    // call that succeeds.
    sstring_replace(t, "\\", "\\\\", warning);
    EXPECT_EQ(t, "x\\\\y\\\\z   ");
    EXPECT_EQ(t.size(), 10u);
    EXPECT_TRUE(warning.empty());
  }
  {
    // Blanks before an occurrence stay in the simple branch...
    std::string t = "a b ,c";
    sstring_replace(t, ",", ";", warning);
    EXPECT_EQ(t, "a b ;c");
  }
  {
    // ...and are dropped in the piece branch.
    std::string t = "a  ,b       ";
    sstring_replace(t, ",", ",,", warning);
    EXPECT_EQ(t, "a,,b        ");
  }
  {
    std::string t = "one two one   ";
    sstring_replace(t, "one", "1", warning);
    EXPECT_EQ(t, "1 two 1       ");
    std::string u = "keep";
    sstring_replace(u, " ", "_", warning);  // a blank substring changes nothing
    EXPECT_EQ(u, "keep");
    sstring_replace(u, "z", "zz", warning);  // no occurrence in the piece branch
    EXPECT_EQ(u, "keep");
  }
  {
    // Occurrences farther apart than a piece holds give the warning.
    std::string t = "\\" + std::string(1100, 'a') + "\\b";
    // The text fills its 1103 characters (1 + 1100 + 2), so there is no trailing blank to take up
    // a longer result; the size still stays, and the first occurrence is doubled in spite of the
    // warning.
    sstring_replace(t, "\\", "\\\\", warning);
    EXPECT_EQ(warning, " => Warning! ... string too long to be fetch into the splitted_string");
    EXPECT_EQ(t.size(), 1103u);
    EXPECT_EQ(t.substr(0, 3), "\\\\a");
  }
}

TEST(EqualSetsText, MembersCountsAndLengths) {
  const std::vector<std::string> a{"Fe  ", "O   ", "Cu  "};
  const std::vector<std::string> b{"Cu  ", "Fe  ", "O   "};
  const std::vector<std::string> shorter{"Cu", "Fe", "O "};
  const std::vector<std::string> repeated{"Fe  ", "Fe  ", "Fe  "};
  EXPECT_TRUE(equal_sets_text(a, 3, b, 3));
  EXPECT_FALSE(equal_sets_text(a, 3, b, 2));
  EXPECT_FALSE(equal_sets_text(a, 3, shorter, 3));  // element lengths differ
  EXPECT_TRUE(equal_sets_text(a, 0, b, 0));
  // Each element of the first list is looked up in the second. All three "Fe  " are in a, but the
  // "O   " of a is not in repeated, so swapping the arguments changes the answer.
  EXPECT_TRUE(equal_sets_text(repeated, 3, a, 3));   // looks one way only
  EXPECT_FALSE(equal_sets_text(a, 3, repeated, 3));
  EXPECT_FALSE(equal_sets_text(a, 4, b, 4));         // counts beyond the arrays
}

TEST(Cutst, CutsFirstWord) {
  std::string line = "   alpha beta  gamma";
  int rest = -1, wlen = -1;
  std::string word = "old";
  // The line keeps its 20 characters: the word and the blanks around it are removed, the remainder
  // "beta  gamma" moves to column 1 and blanks fill the end. rest is the length of that remainder,
  // 4 + 2 + 5 = 11.
  cutst(line, &rest, &word, &wlen);
  EXPECT_EQ(word, "alpha");
  EXPECT_EQ(wlen, 5);
  EXPECT_EQ(rest, 11);
  EXPECT_EQ(line.substr(0, 11), "beta  gamma");
  EXPECT_EQ(line.size(), 20u);

  std::string one_char = "x";
  cutst(one_char, &rest, &word, &wlen);
  EXPECT_EQ(word, "x");
  EXPECT_EQ(wlen, 1);
  EXPECT_EQ(one_char, " ");

  std::string blank = "    ";
  cutst(blank, &rest, &word, &wlen);
  EXPECT_EQ(wlen, 0);
  EXPECT_EQ(word, "");
  EXPECT_EQ(rest, 0);

  std::string commas = "a,b\tc d";
  // A blank ends the word, while comma and tab stay inside it. Outputs the caller does not need
  // may be null.
  cutst(commas, nullptr, &word, nullptr);
  EXPECT_EQ(word, "a,b\tc");
  EXPECT_EQ(commas.substr(0, 1), "d");
}

TEST(Getword, QuotedWordsAndErrors) {
  std::array<std::string, 5> words;
  int n = 0;
  getword("alpha \"beta gamma\" delta", words, n);
  EXPECT_FALSE(string_error);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(words[0], "alpha");
  EXPECT_EQ(words[1], "beta gamma");
  EXPECT_EQ(words[2], "delta");

  getword("a b\"c d", words, n);  // a quote inside a word is ordinary
  ASSERT_EQ(n, 3);
  EXPECT_EQ(words[1], "b\"c");

  getword("one \"two three", words, n);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(string_error_message, "Non balanced quotes!");
  EXPECT_EQ(n, 1);

  std::array<std::string, 2> two;
  getword("w1 w2 w3", two, n);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(string_error_message, "Dimension of DIRE exceeded");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(two[1], "w2");
}

TEST(Getnum, TableOfWords) {
  struct Case {
    const char* line;
    std::vector<float> values;
    std::vector<int> ints;
  };
  // The integer output is the digits before the point as written, not the value rounded: 1.5E2
  // gives 150 and 1, 2e-1 gives 0.2 and 2, -0.25 gives 0. A lone sign or point, or an exponent
  // without digits in front, reads as 0 without an error.
  const Case cases[] = {
      {"12.5", {12.5f}, {12}},
      {"-3.7", {-3.7f}, {-3}},
      {"1.5E2", {150.0f}, {1}},
      {"2e-1", {0.2f}, {2}},
      {"1.0E+05 -2 3.", {100000.0f, -2.0f, 3.0f}, {1, -2, 3}},
      {"-", {0.0f}, {0}},
      {".", {0.0f}, {0}},
      {"  7   -0.25  ", {7.0f, -0.25f}, {7, 0}},
      {"E5", {0.0f}, {0}},
      {"4E", {4.0f}, {4}},
  };
  for (const Case& c : cases) {
    std::array<float, 6> v{};
    std::array<int, 6> iv{};
    int n = -1;
    getnum(c.line, v, iv, n);
    EXPECT_FALSE(string_error) << c.line;
    // ASSERT, not EXPECT: n bounds the loop below, which indexes the expected vectors, and a
    // larger n would read past their end.
    ASSERT_EQ(n, static_cast<int>(c.values.size())) << c.line;
    for (int k = 0; k < n; ++k) {
      EXPECT_FLOAT_EQ(v[k], c.values[k]) << c.line << " #" << k;
      EXPECT_EQ(iv[k], c.ints[k]) << c.line << " #" << k;
    }
    for (std::size_t k = static_cast<std::size_t>(n); k < v.size(); ++k) EXPECT_EQ(v[k], 0.0f);
  }
}

// A number reads as the real nearest to the decimal it writes, however
// many digits it has: the step 21/1024 of a free-format range line read
// digit by digit in single precision came out two units of the last place
// low, and every x of the pattern after it drifted.
TEST(Getnum, EveryNumberReadsAsTheNearestReal) {
  // 16777217 is 2^24 + 1, which single precision cannot hold; the tie between 16777216 and
  // 16777218 goes to the even 16777216.
  for (const char* word : {"0.0205078125", "0.0009765625", "123456.7", "1.2345678E-05", "9.999999e-7", "0.1",
                           "3.4028234E38", "1.17549435E-38", "-7.0000005", "16777217", "2.5e+8", "0.000001234567"}) {
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    getnum(word, v, iv, n);
    ASSERT_EQ(n, 1) << word;
    // The comparison has to be exact: EXPECT_FLOAT_EQ accepts four units of the last place and
    // would let an error of two pass.
    EXPECT_EQ(v[0], std::strtof(word, nullptr)) << word;
  }
}

TEST(Getnum, BadWordsKeepWhatCameBefore) {
  struct Case {
    const char* line;
    const char* message;
    int count;
  };
  // count is the number of words read before the bad one. A plus sign is refused in front of a
  // number though it is valid in an exponent, a comma does not separate numbers, and D is no
  // exponent letter here.
  const Case cases[] = {
      {"1 +5", "The variable cannot be computed as a number in GETNUM ", 1},
      {"1,2", "The variable cannot be computed as a number in GETNUM ", 0},
      {"2 3 1D4", "The variable cannot be computed as a number in GETNUM ", 2},
      {"1-2", "Limits of digit variable exceeded in GETNUM", 0},
      {"5 1E2.5", "Limits of digit variable exceeded in GETNUM", 1},
      {"1E3-", "Limits of digit variable exceeded in GETNUM", 0},
      {"1E-+3", "The variable cannot be computed as a number in GETNUM ", 0},
  };
  for (const Case& c : cases) {
    std::array<float, 4> v{};
    std::array<int, 4> iv{};
    int n = -1;
    getnum(c.line, v, iv, n);
    EXPECT_TRUE(string_error) << c.line;
    EXPECT_TRUE(tlvr::text::blank_padded_equal(string_error_message, c.message)) << c.line;
    EXPECT_EQ(n, c.count) << c.line;
  }
}

TEST(Getnum, StopsAtTheArraysAndSaturatesTheIntegerPart) {
  std::array<float, 2> v{};
  std::array<int, 3> iv{};
  int n = 0;
  getnum("1 2 3", v, iv, n);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(v[1], 2.0f);

  std::array<float, 1> big{};
  std::array<int, 1> ibig{};
  getnum("123456789012345", big, ibig, n);
  // The flag is false again without init_err_string, so getnum itself clears the error of the
  // previous call.
  EXPECT_FALSE(string_error);
  EXPECT_EQ(ibig[0], 2147483647);
  // Neighbouring single-precision values are 2^23 = 8388608 apart at this size, so the tolerance
  // of 1.0e8 is about twelve steps.
  EXPECT_NEAR(big[0], 1.23456789012345e14, 1.0e8);
}

TEST(FileNames, BaseDirAndExtension) {
  std::string s;
  get_dirname("c:\\a\\b.txt", s);
  EXPECT_EQ(s, "c:\\a");
  get_dirname("/home/u/run.pcr", s);
  EXPECT_EQ(s, "/home/u");
  get_dirname("plain", s);
  EXPECT_EQ(s, "plain");
  get_basename("c:\\a\\b.txt", "\\", s);
  EXPECT_EQ(s, "b.txt");
  get_basename("noseparator", "/", s);
  EXPECT_EQ(s, "noseparator");
  get_basename("a::b", "::", s);  // starts one character after the separator's start
  EXPECT_EQ(s, ":b");
  get_extension("c:\\work\\run.pcr", s);
  EXPECT_EQ(s, ".pcr");
  get_extension("c:\\work\\run.pcr   ", s, false);
  EXPECT_EQ(s, "pcr");
  get_extension("makefile", s);
  EXPECT_EQ(s, "");
}

namespace {
// The checks below depend on the file's five lines, in order: "first line", "  second line",
// "third", one that matches the start text "end", and "after the end".
const std::string lines_file = std::string(TLVR_TEST_DATA_DIR) + "/string_lines_with_end.txt";
}

TEST(TextFiles, NumberLinesWithAndWithoutStartText) {
  int n = -1;
  number_lines(lines_file, n);
  EXPECT_EQ(n, 5);
  number_lines(lines_file, n, "end");
  EXPECT_EQ(n, 3);
  // The second line is "  second line", so leading blanks and letter case do not matter; the
  // matching line itself is not counted.
  number_lines(lines_file, n, "SECOND");
  EXPECT_EQ(n, 1);
  number_lines(lines_file, n, "   ");  // a blank start text stops at once
  EXPECT_EQ(n, 0);
  init_err_string();
  // A missing file counts as 0 lines and is no error here, unlike in reading_lines, which reports
  // it.
  number_lines(lines_file + ".missing", n);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(string_error);
}

TEST(TextFiles, ReadingLinesStaysInsideFileAndArray) {
  std::vector<std::string> lines(6, "junk");
  reading_lines(lines_file, 3, lines);
  EXPECT_FALSE(string_error);
  EXPECT_EQ(lines[0], "first line");
  EXPECT_EQ(lines[1], "  second line");
  EXPECT_EQ(lines[2], "third");
  EXPECT_EQ(lines[3], "junk");

  // More lines than the file holds: the rest is blank and the fault reported.
  reading_lines(lines_file, 6, lines);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(lines[4], "after the end");
  EXPECT_EQ(lines[5], "");

  // More lines than the array holds: the array is filled, not overrun.
  std::vector<std::string> two(2);
  reading_lines(lines_file, 4, two);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(two[1], "  second line");

  std::vector<std::string> narrow(1);
  reading_lines(lines_file, 1, narrow, 5);
  EXPECT_EQ(narrow[0], "first");

  reading_lines("no_such_file.txt", 1, lines);
  EXPECT_TRUE(string_error);
  EXPECT_EQ(string_error_message, "The fileno_such_file.txt does not exist");
}

TEST(TextFiles, LogunitSkipsOpenUnitsAndFileIsClosedAfterReading) {
  int lun = 0;
  get_logunit(lun);
  // Unit 1 is expected because no unit should be open at this point; an earlier test that left it
  // open would shift the numbers here.
  EXPECT_EQ(lun, 1);
  ASSERT_EQ(tlvr::fortran_io::open_unit(1, lines_file), 0);
  get_logunit(lun);
  EXPECT_EQ(lun, 2);
  int n = 0;
  number_lines(lines_file, n);  // reads on unit 2 and closes it
  EXPECT_FALSE(tlvr::fortran_io::is_unit_open(2));
  tlvr::fortran_io::close_unit(1);
  get_logunit(lun);
  EXPECT_EQ(lun, 1);
}
