// Formatted output: the records expected were written by a Fortran compiler
// from the same formats and values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"

namespace fio = tlvr::fortran_io;

namespace {

// Checks formatted output by comparing whole records, blanks included, with fixed texts. In a Case
// of this type the format call runs while the table is being built, so got already holds the
// result, and an error check after the loop covers every row. Tests whose calls need an output
// argument, or a cleared error state between them, keep a std::function in a local type and call
// it inside the loop. Others read the text back with read_list and compare values, or capture what
// a unit receives with Unit_Redirect.
struct Case {
  std::string got;
  const char* expected;
};

const float inf_sp = std::numeric_limits<float>::infinity();
const float nan_sp = std::numeric_limits<float>::quiet_NaN();

// The error state is global and a failed call leaves it set, so it is cleared on both sides of a
// test; otherwise a check that no error was raised could fail because of an earlier test.
class FortranWrite : public ::testing::Test {
 protected:
  void SetUp() override { fio::init_err_fortran_io(); }
  void TearDown() override { fio::init_err_fortran_io(); }
};

TEST_F(FortranWrite, IntegersAndTexts) {
  // In Iw.m, m is the least number of digits and the sign comes on top: -7 under I5.3 is "-007"
  // after one blank, while under I3.3 the same four characters do not fit and the field is filled
  // with asterisks. With m = 0 a zero is written as blanks.
  const Case cases[] = {
      {fio::fmt("(I3)", 1000), "***"},
      {fio::fmt("(I5.3)", -7), " -007"},
      {fio::fmt("(I5.0)", 0), "     "},
      {fio::fmt("(I3.3)", -7), "***"},
      {fio::fmt("(I4)", -999), "-999"},
      {fio::fmt("(I0,'|',I0)", -17, 0), "-17|0"},
      {fio::fmt("(I20)", std::numeric_limits<long long>::min()), "-9223372036854775808"},
      {fio::fmt("(SP,I4,SS,I4)", 5, 5), "  +5   5"},
      {fio::fmt("(A5,'|',A2,'|',A)", "ab", "abcd", "xyz"), "   ab|ab|xyz"},
      {fio::fmt("(A)", std::string("")), ""},
      {fio::fmt("(A,A3)", 'x', 'y'), "x  y"},  // a char is a text of one character
      {fio::fmt("(L3,L1)", true, false), "  TF"},
      {fio::fmt("('It''s',\"a \"\"q\"\"\")"), "It'sa \"q\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  // Asterisks are a regular result and not an error, although two rows above produce them.
  EXPECT_FALSE(fio::fortran_io_error);
}

TEST_F(FortranWrite, FixedPointRoundingAndLeadingZero) {
  // The zero before the point is optional and is given up when the width is short by one: -0.5
  // with five decimals needs eight characters, fits F8.5 in full and F7.5 as "-.50000". F5.5 has
  // no room even for ".50000", which takes six, so it gives asterisks. F0.d takes the smallest
  // width and drops that zero as well.
  const Case cases[] = {
      {fio::fmt("(F7.5)", -0.5f), "-.50000"},
      {fio::fmt("(F6.5)", 0.5f), ".50000"},
      {fio::fmt("(F8.5)", -0.5f), "-0.50000"},
      {fio::fmt("(F5.5)", 0.5f), "*****"},
      {fio::fmt("(F8.3)", 2.0005f), "   2.000"},  // the float lies below 2.0005
      {fio::fmt("(F8.3)", 2.0005), "   2.001"},   // the double lies above it
      {fio::fmt("(F5.2,F5.2)", 0.125, 0.375), " 0.12 0.38"},  // exact ties go to even
      {fio::fmt("(F3.0,F3.0)", 2.5, 3.5), " 2. 4."},
      {fio::fmt("(F5.2)", -0.001f), "-0.00"},
      {fio::fmt("(F5.2,F5.1)", -0.0f, -0.0f), "-0.00 -0.0"},
      {fio::fmt("(F0.3,'|',F0.3,'|',F0.3,'|',F0.0)", 0.5f, -0.5f, 12.25f, 3.0f), ".500|-.500|12.250|3."},
      {fio::fmt("(F8.3,'|',F7.3,'|',F4.1)", inf_sp, -inf_sp, inf_sp), "Infinity|   -Inf| Inf"},
      {fio::fmt("(F8.3,'|',E10.3,'|',F2.1)", nan_sp, nan_sp, inf_sp), "     NaN|       NaN|**"},
      {fio::fmt("(SP,F6.2)", 1.5f), " +1.50"},
      {fio::fmt("(F10.2)", 1.0e12f), "**********"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(FortranWrite, ExponentForms) {
  // The mantissa lies between 0.1 and 1 for E and between 1 and 10 for ES, so 1234.56 has exponent
  // 4 in one and 3 in the other. A three-digit exponent in the default form pushes out the letter:
  // 1e100 is 0.1 times 10 to the 101, written "0.1000+101". With E1 only one exponent digit is
  // allowed, so 1e15 fills the field with asterisks.
  const Case cases[] = {
      {fio::fmt("(E12.4)", 1234.5f), "  0.1234E+04"},  // the float 1234.5 is a tie: to even
      {fio::fmt("(E12.4)", 1234.56f), "  0.1235E+04"},
      {fio::fmt("(ES12.4)", 1234.56f), "  1.2346E+03"},
      {fio::fmt("(E12.4,'|',ES12.4)", -0.0f, -0.0f), " -0.0000E+00| -0.0000E+00"},
      {fio::fmt("(E12.4E1,'|',E12.4E3)", 1234.0f, 1234.0f), "   0.1234E+4| 0.1234E+004"},
      {fio::fmt("(E14.4,'|',E14.4)", 1e100, 1e-100), "    0.1000+101|    0.1000E-99"},
      {fio::fmt("(ES10.3E1)", 1e15f), "**********"},
      {fio::fmt("(D12.4)", 1234.5), "  0.1234D+04"},
      {fio::fmt("(E9.4)", 0.5f), ".5000E+00"},  // leading zero dropped for room
      {fio::fmt("(E8.4)", 0.5f), "********"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(FortranWrite, GeneralFormAtMagnitudeBoundaries) {
  // The choice between fixed and exponent form is made on the rounded value. With four digits
  // 9999.4 becomes 9999 and stays fixed, followed by four blanks in the place of the exponent,
  // while 9999.5 rounds to 10000 and needs the exponent. At the lower end 0.099996 rounds up to
  // 0.1000 and becomes fixed, and 0.09999 does not.
  const Case cases[] = {
      {fio::fmt("(G12.4)", 0.0f), "   0.000    "},
      {fio::fmt("(G12.4)", 0.1f), "  0.1000    "},
      {fio::fmt("(G12.4)", 1.0f), "   1.000    "},
      {fio::fmt("(G12.4)", 9999.5f), "  0.1000E+05"},
      {fio::fmt("(G12.4)", 9999.4f), "   9999.    "},
      {fio::fmt("(G12.4)", 1e5f), "  0.1000E+06"},
      {fio::fmt("(G12.4)", 0.09999f), "  0.9999E-01"},
      {fio::fmt("(G12.4)", 0.099996f), "  0.1000    "},  // rounds up into fixed form
      {fio::fmt("(G12.4)", 1234.5f), "   1234.    "},
      {fio::fmt("(G12.4)", -0.5f), " -0.5000    "},
      {fio::fmt("(G5.2,'|',G5.2,'|',G6.3)", 12, false, "ab"), "   12|    F|    ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(FortranWrite, PositioningRepeatsGroupsAndReversion) {
  // When items remain at the end of the format, a new record starts and the format resumes at its
  // last group, with that group's repeat count. In (I2,2(I3,1X),'|') seven items give 1, 2, 3,
  // then 4, 5, then 6, 7, and I2 is used once. Adding (I4) makes that the last group, so each
  // later item gets a record of its own. A colon stops the output when no item is left, which is
  // why ' and' is missing in one row and present in the next.
  const Case cases[] = {
      {fio::fmt("(A,I3,5X)", "[", 1), "[  1"},  // trailing skips write nothing
      {fio::fmt("(A,I3,5X,A)", "[", 1, "]"), "[  1     ]"},
      {fio::fmt("('abc',T2,'X',TR3,'Y',TL2,'Z')"), "aXc ZY"},
      {fio::fmt("(TL5,'a',T3,'b')"), "a b"},
      {fio::fmt("(3F8.3)", std::vector<float>{1, 2, 3, 4, 5}), "   1.000   2.000   3.000\n   4.000   5.000"},
      {fio::fmt("(I2,2(I3,1X),'|')", 1, 2, 3, 4, 5, 6, 7), " 1  2   3 |\n  4   5 |\n  6   7 |"},
      {fio::fmt("(I2,2(I3,1X),'|',(I4))", 1, 2, 3, 4, 5, 6, 7, 8), " 1  2   3 |   4\n   5\n   6\n   7\n   8"},
      {fio::fmt("(I1,2/I1)", 1, 2), "1\n\n2"},
      {fio::fmt("(I2,:,' and',I2)", 1), " 1"},
      {fio::fmt("(I2,' and',I2)", 1), " 1 and"},
      {fio::fmt("('none')"), "none"},
      {fio::fmt("()"), ""},
      {fio::fmt("i3 , f6.2", 4, 1.0f), "  4  1.00"},  // no outer parentheses, lower case
      {fio::fmt("(2I3)", std::array<int, 2>{7, 8}), "  7  8"},
      {fio::fmt("(3A2)", std::vector<std::string>{"a", "bc", "def"}), " abcde"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  const int widths[] = {3, 6};
  EXPECT_EQ(fio::fmt("(I" + std::to_string(widths[1]) + ")", 42), "    42");  // built at run time
}

// Fields wider than any fixed buffer: the exact digits (the expected texts
// are Python's %-formatting of the same doubles), or asterisks when the
// digits asked for do not fit the width.
TEST_F(FortranWrite, WideFieldsAndManyDigitsAreWrittenInFull) {
  // The number 1e308 has 309 digits before its point. With the point and 100 decimals that makes
  // 410 characters, so F420.100 leaves ten blanks in front.
  const std::string e308 =
      "100000000000000001097906362944045541740492309677311846336810682903157585404911491537163328978494688899061249"
      "669721172515611590283743140088328307009198146046031271664502933027185697489699588559043338384466165001178426"
      "897626212945177628091195786707458122783970171784415105291802893207873272974885715430223118336";
  EXPECT_EQ(fio::fmt("(F420.100)", 1.0e308), std::string(10, ' ') + e308 + "." + std::string(100, '0'));
  EXPECT_EQ(fio::fmt("(F0.1)", -1.0e308), "-" + e308 + ".0");
  // These are the 55 decimals of the double nearest to 0.1; the other 95 of the 150 asked for are
  // zeros. "0." with 150 digits and "E+00" take 156 characters, which leaves four blanks in a
  // width of 160.
  const std::string tenth = "1000000000000000055511151231257827021181583404541015625";
  EXPECT_EQ(fio::fmt("(E160.150)", 0.1),
            "    0." + tenth + std::string(150 - tenth.size(), '0') + "E+00");
  // Here the digits asked for far exceed the width. The result is exactly nine asterisks, as wide
  // as the field and not as long as the digits, and no error is raised.
  EXPECT_EQ(fio::fmt("(E9.395)", 1.0), "*********");
  EXPECT_EQ(fio::fmt("(ES9.395)", -2.5f), "*********");
  EXPECT_EQ(fio::fmt("(G9.395)", 1.0e300), "*********");
  EXPECT_FALSE(fio::fortran_io_error);
}

TEST_F(FortranWrite, BadFormatsAndItemsRaiseTheErrorState) {
  // The call is stored and not made at once, so that each one starts from a cleared error state
  // and its message can be read before the next call replaces it.
  struct Bad {
    std::function<std::string()> write;
    const char* in_message;
  };
  // The last rows need limits, because a short format can ask for endless work: three nested
  // counts of 1000000 repeat an empty step 10 to the 18 times, and 100 texts in fields of 1000000
  // would take 100 million characters. Both must end in an error and not in a long wait or a huge
  // string.
  const Bad cases[] = {
      {[] { return fio::fmt("(F8.3)", 1); }, "integer item 1 with F8.3"},
      {[] { return fio::fmt("(I3)", 1.5f); }, "single real item 1 with I3"},
      {[] { return fio::fmt("(A)", 2.0); }, "double real item 1 with A"},
      {[] { return fio::fmt("(F8.3", 1.0); }, "unbalanced '('"},
      {[] { return fio::fmt("(F8.3))", 1.0); }, "unbalanced ')'"},
      {[] { return fio::fmt("(F8)", 1.0); }, "missing '.d'"},
      {[] { return fio::fmt("(I)", 1); }, "missing field width"},
      {[] { return fio::fmt("(Q5)", 1); }, "unknown descriptor"},
      {[] { return fio::fmt("('abc)"); }, "unterminated text literal"},
      {[] { return fio::fmt("(E10.0)", 1.0f); }, "no significant digits"},
      {[] { return fio::fmt("(0I3)", 1); }, "zero repeat count"},
      {[] { return fio::fmt("('x')", 1); }, "no descriptor for the items"},
      {[] { return fio::fmt("(,)", 1); }, "no descriptor for the items"},
      // Items remain and the group the format reverts to takes none of them.
      {[] { return fio::fmt("(I3,())", 1, 2); }, "reverts to has no data edit descriptor"},
      {[] { return fio::fmt("(A,166(S:,))", "a", "b"); }, "reverts to has no data edit descriptor"},
      // Groups that repeat without end, and output beyond any listing.
      {[] { return fio::fmt("(1000000(1000000(1000000(SP))))"); }, "a group repeats without end"},
      {[] { return fio::fmt("(100A1000000)", std::vector<std::string>(100, "x")); }, "Output of more than"},
      {[] { return fio::fmt("(100(1000000X),A)", "x"); }, "Output of more than"},
  };
  for (const auto& c : cases) {
    // A failed call returns an empty text, never the part written before the fault. An empty text
    // is also a valid result, of "()" for instance, so the error flag has to be looked at to tell
    // them apart.
    EXPECT_EQ(c.write(), "") << c.in_message;
    EXPECT_TRUE(fio::fortran_io_error) << c.in_message;
    EXPECT_NE(fio::fortran_io_error_message.find(c.in_message), std::string::npos)
        << fio::fortran_io_error_message;
    fio::init_err_fortran_io();
  }
}

TEST_F(FortranWrite, FieldsOfTheItemsAreReported) {
  using Fields = std::vector<fio::Item_Field>;
  struct Case {
    const char* what;
    std::function<std::string(Fields&)> write;
    std::string text;
    Fields fields;  // record, column, width, number
  };
  // Records and columns count from 0, and the fields come in the order of the items, not of their
  // places: with (T6,I2,T1,I2) the first item is reported at column 5 and the second at column 0.
  // The position is that of the whole field, so the blanks that fill it are included, as in F8.5
  // at column 4 for a number of seven characters.
  const Case cases[] = {
      {"a number too wide", [](Fields& f) { return fio::fmt_fields("(I3,F6.2)", f, 1234, 2.5f); }, "***  2.50",
       {{0, 0, 3, true}, {0, 3, 6, true}}},
      {"a text and a number", [](Fields& f) { return fio::fmt_fields("(A,2X,F8.5)", f, "Si", 1.88565164f); },
       "Si   1.88565", {{0, 0, 2, false}, {0, 4, 8, true}}},
      {"a range over two records",
       [](Fields& f) { return fio::fmt_fields("(2F4.1)", f, std::vector<float>{1.0f, 2.0f, 3.0f}); },
       " 1.0 2.0\n 3.0", {{0, 0, 4, true}, {0, 4, 4, true}, {1, 0, 4, true}}},
      {"tabs", [](Fields& f) { return fio::fmt_fields("(T6,I2,T1,I2)", f, 7, 8); }, " 8    7",
       {{0, 5, 2, true}, {0, 0, 2, true}}},
      {"a bad format", [](Fields& f) { return fio::fmt_fields("(Q5)", f, 1); }, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list starts with an entry that no case expects, so a call that added to it instead of
    // replacing it would show. The bad format must leave it empty.
    Fields f = {{9, 9, 9, false}};
    EXPECT_EQ(c.write(f), c.text);
    // The sizes have to agree before the loop, which indexes both lists with the same number.
    ASSERT_EQ(f.size(), c.fields.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_EQ(f[i].record, c.fields[i].record) << "item " << i;
      EXPECT_EQ(f[i].column, c.fields[i].column) << "item " << i;
      EXPECT_EQ(f[i].width, c.fields[i].width) << "item " << i;
      EXPECT_EQ(f[i].number, c.fields[i].number) << "item " << i;
    }
  }
  fio::init_err_fortran_io();
}

// Records for a free-format reader: each number reads back, the fields that
// already do are kept as they are.
TEST_F(FortranWrite, NumbersForAFreeFormatReader) {
  using fio::Free_Read_Numbers;
  constexpr Free_Read_Numbers readable = Free_Read_Numbers::readable, exact = Free_Read_Numbers::exact;
  struct Case {
    const char* what;
    std::function<std::string(int&)> write;
    std::string text;
    // This is the place, counted from 0, of the first item that could not be written as a readable
    // number, or -1. For "V", 1.0, NaN and infinity it is 2, as the text counts as an item too.
    int unwritten;
  };
  // A field changes only when it would not read back. In F6.3 the value -1.0 fills all six
  // characters of "-1.000" and would touch its neighbour, so the shorter "-1" is put into the same
  // width. Where no shorter form fits, the field grows. The readable form accepts 0.123 for
  // 0.1234, the exact form does not.
  const Case cases[] = {
      {"fields that read back stay", [&](int& u) { return fio::fmt_free_read("(A,3F9.5)", exact, u, "ATOM", std::array{0.1f, -0.25f, 1.0f}); },
       "ATOM  0.10000 -0.25000  1.00000", -1},
      {"a negative value that runs into the one before",
       [&](int& u) { return fio::fmt_free_read("(A,4F6.3)", readable, u, "COLOR", std::array{0.62f, 0.31f, -1.0f, 1.0f}); },
       "COLOR 0.620 0.310    -1 1.000", -1},
      {"a value too wide for its field", [&](int& u) { return fio::fmt_free_read("(A,6F10.4)", readable, u, "CELL ", std::array{4.3f, 4.3f, 99999999.0f, 90.0f, 90.0f, 90.0f}); },
       "CELL     4.3000    4.3000     1e+08   90.0000   90.0000   90.0000", -1},
      {"a text that runs into the field after it",
       [&](int& u) { return fio::fmt_free_read("(F6.3,A)", readable, u, 1.0e38f, "RADIUS"); }, " 1e+38 RADIUS", -1},
      {"a first value too wide for its field, after a blank",
       [&](int& u) { return fio::fmt_free_read("(F6.3,F8.3)", readable, u, 12345678.0f, -0.009f); },
       " 12345678  -0.009", -1},
      {"a full field after a text without a blank",
       [&](int& u) { return fio::fmt_free_read("(A,F5.2)", readable, u, "K", -99.5f); }, "K -99.5", -1},
      {"precision lost is kept when readable", [&](int& u) { return fio::fmt_free_read("(F6.3)", readable, u, 0.1234f); },
       " 0.123", -1},
      {"precision lost is mended when exact", [&](int& u) { return fio::fmt_free_read("(F6.3)", exact, u, 0.1234f); },
       "0.1234", -1},
      {"a value below the last decimal", [&](int& u) { return fio::fmt_free_read("(A,F9.5)", exact, u, "X", 1.0e-8f); },
       "X    1e-08", -1},
      {"integers too wide and joined", [&](int& u) { return fio::fmt_free_read("(A,2I3)", readable, u, "SKP", 1234, -10); },
       "SKP 1234 -10", -1},
      {"doubles", [&](int& u) { return fio::fmt_free_read("(2F5.1)", exact, u, 0.1, -123456.0); }, "  0.1 -123456", -1},
      {"a value that is no number", [&](int& u) { return fio::fmt_free_read("(A,3F6.2)", readable, u, "V", 1.0f, nan_sp, inf_sp); },
       "V  1.00   NaN   Inf", 2},
      {"over two records", [&](int& u) { return fio::fmt_free_read("(2F4.1)", readable, u, std::vector{1.0f, -10.0f, 100.0f}); },
       " 1.0 -10\n 100", -1},
      {"readable, without its place of a value unwritten",
       [&](int& u) { u = -1; return fio::fmt_readable("(A,F6.3)", "B =", 123456.5f); }, "B = 123456.5", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A starting value that no case expects shows that the call sets the argument in success as
    // well. The fmt_readable row has no such argument and sets -1 itself.
    int unwritten = 7;
    EXPECT_EQ(c.write(unwritten), c.text);
    EXPECT_EQ(unwritten, c.unwritten);
  }
  EXPECT_FALSE(fio::fortran_io_error);
}

// Whatever the value, what is written reads back list-directed as the
// values written, in their number.
TEST_F(FortranWrite, EveryFreeFormatRecordReadsBackAsItsValues) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 9.99999f, -9.99999f, 99.99999f, -99.99999f,
                          1000.0f, -1000.0f, 99999999.0f, -99999.0f, 1.0e38f, -1.0e38f, 1.0e-38f, 3.4028235e38f,
                          1.4e-45f, 0.1f, 1.0f / 3.0f, 123456.7f, -0.000049f, 0.000051f};
  // The narrowest of these, F4.1, cannot hold even -10.0, so most of the large values below must
  // take another form there, while the wider ones keep more fields as they are.
  for (const char* format : {"(A,6F9.5)", "(A,6F6.3)", "(A,2F5.2,2F6.3,2F7.3)", "(A,6F8.4)", "(A,6F10.4)", "(A,6F4.1)"}) {
    for (const fio::Free_Read_Numbers numbers : {fio::Free_Read_Numbers::readable, fio::Free_Read_Numbers::exact}) {
      for (std::size_t start = 0; start < std::size(values); ++start) {
        std::vector<float> items;
        // A step of 5 through the 24 values puts different magnitudes and signs side by side: from
        // start 0 the places are 0, 5, 10, 15, 20 and 1. As the start runs over the whole table,
        // each value also appears in each of the six columns.
        for (std::size_t k = 0; k < 6; ++k) items.push_back(values[(start + 5 * k) % std::size(values)]);
        int unwritten = 0;
        const std::string text = fio::fmt_free_read(format, numbers, unwritten, "KEY", items);
        SCOPED_TRACE(text);
        EXPECT_EQ(unwritten, -1);
        ASSERT_EQ(text.substr(0, 3), "KEY");
        // One more target than values, and a "/" after them: it stays as it was.
        std::vector<float> back(items.size() + 1, 77.0f);
        {
          fio::Runtime_Error_Kept kept;
          EXPECT_EQ(fio::read_list(text.substr(3) + " /", back), 0);
        }
        // The extra target catches a wrong count. A number split in two would fill it with a
        // seventh value; two numbers run together would leave the sixth target at 77 or make the
        // read fail.
        EXPECT_EQ(back.back(), 77.0f) << "six numbers, no more";
        for (std::size_t k = 0; k < items.size(); ++k) {
          // The exact form must give back the same float. The readable form may lose what the
          // field's decimals lose, at most 0.05 with the single decimal of F4.1; the relative part
          // allows for large values written with fewer digits.
          if (numbers == fio::Free_Read_Numbers::exact)
            EXPECT_EQ(back[k], items[k]) << "item " << k;
          else
            EXPECT_NEAR(back[k], items[k], 0.05f + std::fabs(items[k]) * 1e-6f) << "item " << k;
        }
      }
    }
  }
}

// Data columns that must read back whole: the field as Fw.d writes it where
// that reads back, more decimals where the value needs them, a wider field
// where it needs one, and a blank before every field.
TEST_F(FortranWrite, ExactFixedFieldsReadBackAsTheirValues) {
  struct Field_Case {
    float value;
    int width, decimals;
    const char* expected;
  };
  // The width and decimals are lower limits. 1.54056 needs a fifth decimal and still fits ten
  // characters, while 100000 with four decimals takes eleven, so the field grows to twelve with
  // its blank. 123456789 is not a float: neighbours of that size are 8 apart, and the nearest,
  // 123456792, is what gets written.
  const Field_Case cases[] = {
      {10.0f, 10, 4, "   10.0000"},          // as F10.4 writes it
      {57.999f, 10, 0, "    57.999"},          // F10.0 would give 58.
      {1234.56f, 10, 0, "   1234.56"},
      {100000.0f, 10, 4, " 100000.0000"},      // F10.4 would give asterisks
      {200000.0f, 10, 4, " 200000.0000"},
      {123456.5f, 10, 4, " 123456.5000"},
      {0.5f, 4, 3, " 0.500"},                  // the leading zero kept
      {-0.5f, 4, 3, " -0.500"},
      {1.5404f, 10, 4, "    1.5404"},
      {1.54056f, 10, 4, "   1.54056"},
      {1.2345678e-12f, 10, 4, " 1.2345678e-12"},  // nine more decimals are not enough
      {123456789.0f, 10, 0, " 123456792."},    // the float's own value, whole
      {0.0f, 10, 0, "        0."},
  };
  for (const Field_Case& c : cases) {
    const std::string text = fio::exact_fixed_field(c.value, c.width, c.decimals);
    EXPECT_EQ(text, c.expected) << c.value;
    float back = 0.0f;
    EXPECT_EQ(fio::read_list(text, back), 0) << text;
    EXPECT_EQ(back, c.value) << text;
  }
  // Values that are not finite have no digits to keep, so they are written as words, right-aligned
  // in the width, and are not read back here.
  EXPECT_EQ(fio::exact_fixed_field(nan_sp, 10, 4), "       NaN");
  EXPECT_EQ(fio::exact_fixed_field(-inf_sp, 10, 4), " -Infinity");
  // Every value of a wide sample, in the fields the pattern writers use.
  const float values[] = {0.1f, 1.0f / 3.0f, 99.99999f, 9.99999f, -99999.0f, 1.0e38f, -1.0e38f, 3.4028235e38f,
                          1.4e-45f, 1.0e-38f, -0.000049f, 0.000051f, 5463.123f, 199999.98f, 0.7093f};
  for (const float v : values) {
    // Width and decimals are tried in four pairs, with and without decimals, so that small values
    // must gain decimals and large ones must widen the field.
    for (const auto& [w, d] : {std::pair{10, 4}, std::pair{10, 0}, std::pair{15, 5}, std::pair{14, 4}}) {
      const std::string text = fio::exact_fixed_field(v, w, d);
      SCOPED_TRACE(text);
      EXPECT_EQ(text.front(), ' ');
      // The field may grow beyond the width asked for but never shrinks below it, so columns stay
      // aligned as long as the values fit.
      EXPECT_GE(static_cast<int>(text.size()), w);
      float back = 0.0f;
      EXPECT_EQ(fio::read_list(text, back), 0);
      EXPECT_EQ(back, v);
    }
  }
  EXPECT_FALSE(fio::fortran_io_error);
}

TEST_F(FortranWrite, ListDirectedRecords) {
  // List-directed fields have widths fixed by the type: 12 characters for an int and 21 for a long
  // long. Reals show 9 significant digits in single and 17 in double precision, enough to identify
  // the value, so 0.1f appears as 0.100000001. Values below 0.1 or too large for those digits take
  // an exponent, and the fixed form has four blanks in its place. A record starts with a blank.
  const Case cases[] = {
      {fio::list_record("IER: ", 5), " IER:            5"},
      {fio::list_record("a", "b"), " ab"},  // no separator between adjacent texts
      {fio::list_record(1, 2, -3), "           1           2          -3"},
      {fio::list_record(true, false, "x", 7, "y"), " T F x           7 y"},
      {fio::list_record(1LL, -123456789012LL), "                    1        -123456789012"},
      {fio::list_record(1.0f, -2.5f, 0.0f), "   1.00000000      -2.50000000       0.00000000    "},
      {fio::list_record(1.0e-5f, 1.0e10f, 123456.7f), "   9.99999975E-06   1.00000000E+10   123456.703    "},
      {fio::list_record(0.1f, 1.0e8f, 0.09999f), "  0.100000001       100000000.       9.99900028E-02"},
      {fio::list_record(1.0, 0.1), "   1.0000000000000000       0.10000000000000001     "},
      {fio::list_record(-1.0e-300, 1.0e16), "  -1.0000000000000000E-300   10000000000000000.     "},
      {fio::list_record("x", 1.5f, "y"), " x   1.50000000     y"},
      {fio::list_record(" "), "  "},
      {fio::list_record(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  fio::Unit_Redirect out(6);
  // The elements of the vector are written as separate items, each in its own 12 characters, just
  // as if they had been passed one by one.
  EXPECT_EQ(fio::write_list(6, "n =", std::vector<int>{1, 2}), 0);
  EXPECT_EQ(out.output(), " n =           1           2\n");
}

TEST_F(FortranWrite, WriteFormattedSendsRecordsToAUnit) {
  fio::Unit_Redirect out(6);
  EXPECT_EQ(fio::write_formatted(6, "(' Cycle:',I4/' R=',F6.2)", 3, 12.5f), 0);
  // An empty format still ends a record, so the unit receives an empty line, the second line end
  // in the text below.
  EXPECT_EQ(fio::write_formatted(6, "()"), 0);
  EXPECT_EQ(out.output(), " Cycle:   3\n R= 12.50\n\n");
  // The text is formatted in full before anything is sent, so a failing item leaves the unit's
  // output as it was instead of with half a record.
  EXPECT_GT(fio::write_formatted(6, "(I3)", "text"), 0);
  EXPECT_EQ(out.output(), " Cycle:   3\n R= 12.50\n\n");  // nothing written on error
  EXPECT_TRUE(fio::fortran_io_error);
}

// Numbers for people who read them one by one: a number that fills its
// field and runs into the number before it gets a blank; a number too wide
// for its field is written whole, never as asterisks; a number after a
// text, a literal or a blank keeps its column. Every record then splits at
// its blanks into the values written.
TEST_F(FortranWrite, NumbersKeptApartForReaders) {
  // Only a number that would touch another number is moved: -6.969 in E12.5 fills its twelve
  // characters and gets a blank, while "moment:-123.457" stays joined because a text stands before
  // it. A number too wide for its field gets a blank on either side, even next to a text, as in
  // "n= 1234 !". After a slash the first number of the new record has no neighbour and starts at
  // the margin.
  const std::vector<Case> cases = {
      {fio::fmt_apart("(6E12.5)", 49.425f, -6.969f, 0.0f, -1.0e-3f, 1.0f, -1.0f),
       " 0.49425E+02 -0.69690E+01 0.00000E+00 -0.10000E-02 0.10000E+01 -0.10000E+01"},
      {fio::fmt_apart("(2F10.5)", 2.0f, -123.4567f), "   2.00000 -123.45670"},
      {fio::fmt_apart("(3F8.3)", -123.457f, -999.999f, 1.5f), "-123.457 -999.999   1.500"},
      {fio::fmt_apart("(2I3)", 123, -45), "123 -45"},
      {fio::fmt_apart("(F6.2,F6.2)", 1.0e5f, 1.0e5f), " 1e+05 1e+05"},
      {fio::fmt_apart("(A,F6.2)", "B", 123456.5f), "B 123456.5"},
      {fio::fmt_apart("(F8.3,I3,F8.3)", 1.5f, 12345, -1.0e7f), "   1.500 12345  -1e+07"},
      {fio::fmt_apart("(A,I3,A)", "n=", 1234, "!"), "n= 1234 !"},
      {fio::fmt_apart("(F10.2)", 1.0e12f), "     1e+12"},
      {fio::fmt_apart("(A,F8.3)", "moment:", -123.457f), "moment:-123.457"},
      {fio::fmt_apart("(F8.3,' x',F8.3)", -123.457f, -123.457f), "-123.457 x-123.457"},
      {fio::fmt_apart("(2F8.3/2F8.3)", 1.0f, -100.0f, -100.0f, -100.0f), "   1.000 -100.000\n-100.000 -100.000"},
      {fio::fmt_apart("(2F8.3)", 1.0f, 2.0f), "   1.000   2.000"},
  };
  // The second case of the table would glue without the blank.
  EXPECT_EQ(fio::fmt("(2F10.5)", 2.0f, -123.4567f), "   2.00000-123.45670");
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(FortranWrite, AUnitThatKeepsItsNumbersApart) {
  // The setting belongs to the unit, is off at first and acts on the records written while it is
  // on. The same format and values therefore give a joined line before the switch and a parted one
  // after it, without any change in the calls that write.
  fio::Unit_Redirect out(6);
  EXPECT_FALSE(fio::numbers_kept_apart(6));
  EXPECT_EQ(fio::write_formatted(6, "(2F8.3)", 2.0f, -123.457f), 0);
  fio::keep_numbers_apart(6, true);
  EXPECT_TRUE(fio::numbers_kept_apart(6));
  EXPECT_EQ(fio::write_formatted(6, "(2F8.3)", 2.0f, -123.457f), 0);
  fio::keep_numbers_apart(6, false);
  EXPECT_EQ(out.output(), "   2.000-123.457\n   2.000 -123.457\n");
}

}  // namespace
