// Formatted and list-directed input. The values expected were read by a
// Fortran compiler from the same records and formats.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"  // read_whole_fields

namespace fio = tlvr::fortran_io;

namespace {

class FortranRead : public ::testing::Test {
 protected:
  void SetUp() override { fio::init_err_fortran_io(); }
  void TearDown() override { fio::init_err_fortran_io(); }
};

TEST_F(FortranRead, RealFields) {
  struct Case {
    const char* record;
    const char* format;
    float expected;
  };
  const Case cases[] = {
      {" 12345  ", "(F8.3)", 12.345f},     // no point: the last d digits are decimals
      {"123", "(F3.5)", 0.00123f},
      {"  1.5   ", "(F8.3)", 1.5f},        // a point overrides d
      {"1.0+3", "(F5.0)", 1000.0f},        // exponent without its letter
      {"1.5e2", "(F5.0)", 150.0f},
      {"12.5d-1", "(E7.3)", 1.25f},
      {"-12E1", "(F5.1)", -12.0f},         // 12 with one decimal, times 10
      {"1 2.5", "(F5.1)", 12.5f},          // blanks ignored by default
      {"1.0 ", "(BZ,F4.3)", 1.0f},
      {"1 2", "(BZ,F3.0)", 102.0f},        // blanks as zeros
      {"     ", "(F5.2)", 0.0f},           // an empty field is zero
      {"", "(F5.2)", 0.0f},                // so is a short record
      {" -.5", "(G4.1)", -0.5f},
      {"2.5E+01", "(ES7.1)", 25.0f},
      {"  .", "(F3.0)", 0.0f},             // a lone point is zero
  };
  for (const auto& c : cases) {
    float x = -99.0f;
    EXPECT_EQ(fio::read_formatted(c.record, c.format, x), 0) << c.record;
    EXPECT_EQ(x, c.expected) << c.record << " " << c.format;
  }
  float big = 0;
  EXPECT_EQ(fio::read_formatted("1e50", "(F5.0)", big), 0);  // beyond single precision
  EXPECT_TRUE(std::isinf(big));
  double tiny = 1;
  EXPECT_EQ(fio::read_formatted("1d-400", "(D8.0)", tiny), 0);
  EXPECT_EQ(tiny, 0.0);
  double third = 0;
  EXPECT_EQ(fio::read_formatted("0.33333333333333331", "(F20.0)", third), 0);
  EXPECT_EQ(third, 1.0 / 3.0);  // correctly rounded, not accumulated digit by digit
}

// Records of data read whole: a number field holds one number or nothing.
// A field whose characters a blank parts (a word or a sign alone in place
// of a value, the values after it moved over) is no number there, where
// read_formatted joins its characters (BN); a blank field is 0 and a sign
// alone no number for both; after BZ blanks are zeros for both.
TEST_F(FortranRead, WholeFieldsOfDataRecords) {
  struct Case {
    const char* record;
    const char* format;
    bool whole;        // read_whole_fields reads it
    float expected;    // what it reads
    bool formatted;    // read_formatted reads it
    float joined;      // what read_formatted reads
  };
  const Case cases[] = {
      {"  - 1 ", "(F6.0)", false, 0.0f, true, -1.0f},
      {"  12 5", "(F6.0)", false, 0.0f, true, 125.0f},
      {"  1 2.5", "(F7.1)", false, 0.0f, true, 12.5f},
      {"  12.5", "(F6.0)", true, 12.5f, true, 12.5f},
      {"   -12", "(F6.1)", true, -1.2f, true, -1.2f},
      {"      ", "(F6.0)", true, 0.0f, true, 0.0f},
      {"     -", "(F6.0)", false, 0.0f, false, 0.0f},
      {"   abc", "(F6.0)", false, 0.0f, false, 0.0f},
      {" - ", "(F3.0)", false, 0.0f, false, 0.0f},
      {"1 2", "(BZ,F3.0)", true, 102.0f, true, 102.0f},
      // A real field left blank before a value is no number; at the end of
      // the record it is the 0 of a record that ends early.
      {"      12.5", "(F6.0,F4.0)", false, 0.0f, true, 0.0f},
      {"  12.5", "(F6.0,F4.0)", true, 12.5f, true, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.record + "' " + c.format);
    float x = -99.0f, y = -99.0f;
    EXPECT_EQ(fio::read_whole_fields(c.record, c.format, x) == 0, c.whole);
    if (c.whole) {
      EXPECT_EQ(x, c.expected);
    }
    EXPECT_EQ(fio::read_formatted(c.record, c.format, y) == 0, c.formatted);
    if (c.formatted) {
      EXPECT_EQ(y, c.joined);
    }
  }
  // A record of counter numbers and intensities: the refusal names the item
  // and its column.
  int counter = 0, next = 0;
  float y = 0.0f, z = 0.0f;
  fio::init_err_fortran_io();
  EXPECT_EQ(fio::read_whole_fields(" 1  100. 2  101.", "(2(I2,F6.0))", counter, y, next, z), 0);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(z, 101.0f);
  EXPECT_GT(fio::read_whole_fields(" 1  - 2  101.", "(2(I2,F6.0))", counter, y, next, z), 0);
  EXPECT_NE(fio::fortran_io_error_message.find("item 2 (F6.0) in field '  - 2 ' at column 3"), std::string::npos)
      << fio::fortran_io_error_message;
  fio::init_err_fortran_io();
  EXPECT_GT(fio::read_whole_fields(" -  100.", "(I2,F6.0)", counter, y), 0);
  fio::init_err_fortran_io();
  // A blank counter number is the 0 of a blank field; the items held are
  // those up to the last field that holds characters.
  struct Held {
    const char* record;
    int status;  // 0, or > 0 refused
    int held;
  };
  const Held held_cases[] = {
      {"    100. 2  101.", 0, 4}, {" 1  100. 2", 0, 3}, {" 1  100.", 0, 2}, {"", 0, 0}, {" 1      2  101.", 1, 0}};
  for (const Held& h : held_cases) {
    SCOPED_TRACE(std::string("'") + h.record + "'");
    int held = -1;
    const int status = fio::read_whole_fields_held(h.record, "(2(I2,F6.0))", held, counter, y, next, z);
    EXPECT_EQ(status > 0, h.status > 0);
    if (status == 0) {
      EXPECT_EQ(held, h.held);
    }
    fio::init_err_fortran_io();
  }
}

TEST_F(FortranRead, IntegerLogicalAndTextFields) {
  int i = -1, j = -1;
  EXPECT_EQ(fio::read_formatted("1 2", "(I3)", i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(fio::read_formatted("1 2", "(BZ,I3)", i), 0);
  EXPECT_EQ(i, 102);
  EXPECT_EQ(fio::read_formatted("12", "(I3,I3)", i, j), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(j, 0);  // padded field
  long long big = 0;
  EXPECT_EQ(fio::read_formatted("-9223372036854775808", "(I20)", big), 0);
  EXPECT_EQ(big, std::numeric_limits<long long>::min());

  bool t = false, f = true;
  EXPECT_EQ(fio::read_formatted(" .tru    F", "(L5,L5)", t, f), 0);
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);

  std::string a, b, rest;
  EXPECT_EQ(fio::read_formatted("Fe1  0.25 rest of it", "(A3,T6,A4,1X,A)", a, b, rest), 0);
  EXPECT_EQ(a, "Fe1");
  EXPECT_EQ(b, "0.25");
  EXPECT_EQ(rest, "rest of it");
  EXPECT_EQ(fio::read_formatted("ab", "(A4)", a), 0);
  EXPECT_EQ(a, "ab  ");  // a short record is padded with blanks
  EXPECT_EQ(fio::read_formatted("abcdef", "(T4,A2,TL4,A1,TR2,A1)", a, b, rest), 0);
  EXPECT_EQ(a + b + rest, "debe");
}

TEST_F(FortranRead, RecordsGroupsAndVectors) {
  std::vector<int> v(5, -1);
  EXPECT_EQ(fio::read_formatted("  1  2  3\n  4  5", "(3I3)", v), 0);  // reversion: next record
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5}));
  int i = 0, j = 0;
  EXPECT_EQ(fio::read_formatted("1\n\n3", "(I1,2/I1)", i, j), 0);
  EXPECT_EQ(j, 3);
  EXPECT_LT(fio::read_formatted("1 2", "(I1,/,I1)", i, j), 0);  // no second record
  EXPECT_EQ(i, 1);
  std::array<float, 4> a{};
  EXPECT_EQ(fio::read_formatted(" 1.0 2.0 3.0 4.0", "(2(2F4.1))", a), 0);
  EXPECT_EQ(a[3], 4.0f);
}

TEST_F(FortranRead, ErrorsNameTheItemFieldAndColumn) {
  struct Case {
    const char* record;
    const char* format;
    const char* in_message;
  };
  const Case cases[] = {
      {"  1abc", "(I3,I3)", "Bad integer for item 2 (I3) in field 'abc' at column 4"},
      {"99999999999", "(I11)", "Bad integer"},  // beyond int
      {"5", "(A1)", "Cannot read the integer item 1 with A1"},
      {"5", "(F1.0)", "Cannot read the integer item 1 with F1.0"},
      {"5", "('x',I1)", "Text literal 'x' in an input format"},
      {"5", "(I0)", "Zero width I0"},
      {"5", "(I1", "unbalanced '('"},
      {"  1\n  2\n  3", "(I3,())", "reverts to has no data edit descriptor"},
      {"1", "(I1,1000000(1000000(1000000(BN))))", "a group repeats without end"},
  };
  for (const auto& c : cases) {
    int i = 7, j = 7;
    EXPECT_GT(fio::read_formatted(c.record, c.format, i, j), 0) << c.record;
    EXPECT_NE(fio::fortran_io_error_message.find(c.in_message), std::string::npos)
        << fio::fortran_io_error_message;
    EXPECT_EQ(j, 7);  // nothing stored from the bad field on
    fio::init_err_fortran_io();
  }
  float x = 0;
  bool b = false;
  EXPECT_GT(fio::read_formatted("  1.2.3", "(F3.0,F4.0)", x, x), 0);
  EXPECT_EQ(fio::fortran_io_error_message,
            "Bad real number for item 2 (F4.0) in field '.2.3' at column 4");
  fio::init_err_fortran_io();
  EXPECT_GT(fio::read_formatted("1.0E", "(F4.0)", x), 0);
  EXPECT_GT(fio::read_formatted("    ", "(L4)", b), 0);  // a blank logical field is an error
  EXPECT_NE(fio::fortran_io_error_message.find("Bad logical value for item 1 (L4)"), std::string::npos);
}

TEST_F(FortranRead, WriterAndReaderRoundTrip) {
  const float values[] = {0.0f, 1.0f, -2.5f, 123.456f, 1.0e-7f, 6.02214e23f, -0.001f};
  for (float x : values) {
    float back = 0;
    ASSERT_EQ(fio::read_formatted(fio::fmt("(ES15.8)", x), "(ES15.8)", back), 0);
    EXPECT_EQ(back, x);  // nine significant digits identify a float
    ASSERT_EQ(fio::read_formatted(fio::fmt("(E16.9)", x), "(E16.9)", back), 0);
    EXPECT_EQ(back, x);
  }
  const double d = 0.1;
  double back = 0;
  ASSERT_EQ(fio::read_formatted(fio::fmt("(ES24.16E3)", d), "(ES24.16E3)", back), 0);
  EXPECT_EQ(back, d);
}

TEST_F(FortranRead, ListDirected) {
  int i = -1, j = -1, k = -1;
  struct Case {
    const char* line;
    int status;
    std::array<int, 3> expected;
  };
  const Case cases[] = {
      {"1,,3", 0, {1, -1, 3}},      // a null value leaves its target as it was
      {"2*5 /", 0, {5, 5, -1}},     // repeat, then a slash ends the input
      {"2* 7", 0, {-1, -1, 7}},     // r* gives r nulls
      {", 4,", -1, {-1, 4, -1}},    // a leading comma is a null
      {"5 , , 6", 0, {5, -1, 6}},
      {"1 2", -1, {1, 2, -1}},      // the text ends too early
      {"1 2,", -1, {1, 2, -1}},
      {"1\n 2\n3 9", 0, {1, 2, 3}}, // values go on over records
      {"  8\t9,10", 0, {8, 9, 10}},
      {"4/5", 0, {4, -1, -1}},
  };
  for (const auto& c : cases) {
    i = j = k = -1;
    EXPECT_EQ(fio::read_list(c.line, i, j, k), c.status) << c.line;
    EXPECT_EQ((std::array<int, 3>{i, j, k}), c.expected) << c.line;
  }

  std::string s1, s2, s3;
  EXPECT_EQ(fio::read_list("'it''s' \"a, b\" abc/def", s1, s2, s3), 0);
  EXPECT_EQ(s1, "it's");
  EXPECT_EQ(s2, "a, b");
  EXPECT_EQ(s3, "abc");
  bool l1 = false, l2 = true, l3 = false;
  EXPECT_EQ(fio::read_list(".true. F tRUE", l1, l2, l3), 0);
  EXPECT_TRUE(l1);
  EXPECT_FALSE(l2);
  EXPECT_TRUE(l3);
  float x = 0;
  double d = 0;
  EXPECT_EQ(fio::read_list("3 1.0D2", x, d), 0);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(d, 100.0);
  EXPECT_EQ(fio::read_list("1+3", x), 0);
  EXPECT_EQ(x, 1000.0f);
  std::vector<double> v(4, 0.0);
  EXPECT_EQ(fio::read_list("3*0.5 2", v), 0);
  EXPECT_EQ(v, (std::vector<double>{0.5, 0.5, 0.5, 2.0}));
}

TEST_F(FortranRead, ListDirectedErrors) {
  struct Case {
    const char* line;
    const char* in_message;
  };
  const Case cases[] = {
      {"1.5", "Bad integer '1.5' for item 1 at column 1"},
      {"1 abc", "Bad real number 'abc' for item 2 at column 3"},
      {"1 2 x", "Bad logical value 'x' for item 3 at column 5"},
      {"1 '2'", "Bad real number '2' for item 2"},
      {"1 2 'T", "Unterminated quoted text at column 5"},
      {"0*1", "Bad repeat count at column 1"},
  };
  for (const auto& c : cases) {
    int i = 0;
    float x = 0;
    bool b = false;
    EXPECT_GT(fio::read_list(c.line, i, x, b), 0) << c.line;
    EXPECT_NE(fio::fortran_io_error_message.find(c.in_message), std::string::npos)
        << fio::fortran_io_error_message;
    fio::init_err_fortran_io();
  }
}

TEST_F(FortranRead, ReadingFromUnits) {
  fio::Unit_Redirect in(5, "  3  4\n 1.5 2.5\n0.25\nlast\n");
  int a = 0, b = 0;
  EXPECT_EQ(fio::read_formatted(5, "(2I3)", a, b), 0);
  EXPECT_EQ(a * 10 + b, 34);
  float x = 0, y = 0, z = 0;
  EXPECT_EQ(fio::read_list(5, x, y, z), 0);  // list input continues on the next record
  EXPECT_EQ(x + y + z, 4.25f);
  std::string line;
  EXPECT_EQ(fio::read_formatted(5, "(A)", line), 0);
  EXPECT_EQ(line, "last");
  EXPECT_LT(fio::read_formatted(5, "(A)", line), 0);
  EXPECT_LT(fio::read_list(5, x), 0);
}

}  // namespace
