// Fraction texts, axis-code combinations and setting transformations.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace su = tlvr::string_utilities;

namespace {

using Matrix3 = std::array<std::array<float, 3>, 3>;
using Vector3 = std::array<float, 3>;

// An integral value is written as an integer, otherwise as a fraction if one is found within epsg,
// otherwise as a decimal. 5/12 needs a two-digit denominator, so the one-digit text falls back to
// +0.417 while the two-digit text is +5/12.
TEST(FractionTexts, OneAndTwoDigitNumberTexts) {
  struct Case {
    float value;
    // Without a fraction this field gives three decimals after a plus and four after a minus: 0.1
    // is +0.100, -0.1 is -0.1000. Integers have two columns beside the plus but three including
    // the minus, so 123 becomes +** and -123 becomes ***.
    const char* one_digit;
    // Four decimals for both signs, and one integer column more than the one-digit field: 999
    // still fits, 1000 gives +*** and -1000 gives ****.
    const char* two_digit;
  };
  const std::vector<Case> cases = {
      {0.0f, "0", "0"},
      {1.0f, "+1", "+1"},
      {-1.0f, "-1", "-1"},
      {-0.999995f, "-1", "-1"},  // integral within epsg
      {0.5f, "+1/2", "+1/2"},  // never 2/4
      {0.75f, "+3/4", "+3/4"},
      {1.5f, "+3/2", "+3/2"},
      {-2.0f / 3.0f, "-2/3", "-2/3"},
      {1.0f / 7.0f, "+1/7", "+1/7"},
      {5.0f / 12.0f, "+0.417", "+5/12"},  // twelfths need two digits
      {1.0f / 12.0f, "+0.083", "+1/12"},
      {-7.0f / 24.0f, "-0.2917", "-7/24"},
      {13.0f / 24.0f, "+0.542", "+13/24"},
      {0.1f, "+0.100", "+1/10"},
      {-0.1f, "-0.1000", "-1/10"},
      {0.123f, "+0.123", "+0.1230"},
      {-0.123f, "-0.1230", "-0.1230"},
      {123.0f, "+**", "+123"},  // too wide for I2
      {-123.0f, "***", "-123"},
      {999.0f, "+**", "+999"},  // the widest integers of each field, and one more
      {1000.0f, "+**", "+***"},
      {-99.0f, "-99", "-99"},
      {-1000.0f, "***", "****"},
      {1234.5678f, "+*******", "+1234.5677"},  // F7.3 overflows; float value rounded
  };
  for (const Case& c : cases) {
    std::string one, two;
    su::get_fraction_1dig(c.value, one);
    su::get_fraction_2dig(c.value, two);
    EXPECT_EQ(one, c.one_digit) << c.value;
    EXPECT_EQ(two, c.two_digit) << c.value;
    // The form that returns its text must agree with the one that fills a string.
    EXPECT_EQ(su::get_fraction_2dig(c.value), c.two_digit) << c.value;
  }
}

// Inside the parentheses a component loses its plus sign and keeps its minus; otherwise it is the
// text of the single-number writer, so +1/10 becomes 1/10.
TEST(FractionTexts, TriplesInParentheses) {
  struct Case {
    Vector3 v;
    const char* one_digit;
    const char* two_digit;
  };
  const std::vector<Case> cases = {
      {{0.5f, 0.0f, -1.0f / 3.0f}, "(1/2,0,-1/3)", "(1/2,0,-1/3)"},
      {{1.0f, 0.25f, -0.1f}, "(1,1/4,-0.1000)", "(1,1/4,-1/10)"},
      {{0.1f, 0.0f, 0.0f}, "(0.100,0,0)", "(1/10,0,0)"},
      {{2.0f / 3.0f, -0.5f, 1.5f}, "(2/3,-1/2,3/2)", "(2/3,-1/2,3/2)"},
      {{5.0f / 12.0f, -1.0f / 24.0f, 0.0f}, "(0.417,-0.0417,0)", "(5/12,-1/24,0)"},
      {{0.123f, 0.0f, 0.0f}, "(0.123,0,0)", "(0.1230,0,0)"},
  };
  for (const Case& c : cases) {
    std::string one, two;
    su::frac_trans_1dig(c.v, one);
    su::frac_trans_2dig(c.v, two);
    EXPECT_EQ(one, c.one_digit);
    EXPECT_EQ(two, c.two_digit);
  }
}

// Every fraction the two-digit writer finds reads back to its value.
TEST(FractionTexts, WrittenFractionsReadBack) {
  // The quotients include unreduced ones, whole numbers and zero, so plain integers are read back
  // too: 24/2 is 12.
  for (int n = -24; n <= 24; ++n)
    for (int d = 2; d <= 24; ++d) {
      const float v = static_cast<float>(n) / static_cast<float>(d);
      // read_fract leaves an earlier error set, so without this one failure would mark the
      // quotients after it.
      su::init_err_string();
      // Lies outside the quotients, which end at 24/2 = 12, so a read that writes nothing shows
      // up.
      float back = 99.0f;
      su::read_fract(su::get_fraction_2dig(v), back);
      EXPECT_FALSE(su::string_error) << n << "/" << d;
      // Tight enough to tell a fraction from the four-decimal fallback: 7/23 is 0.304348, and
      // 0.3043 would miss it by about 4.8e-5.
      EXPECT_NEAR(back, v, 1.0e-5f) << n << "/" << d;
    }
}

// A widened epsg still gives the fraction of smallest numerator, then of
// smallest denominator, among those it accepts.
TEST(FractionTexts, WidenedToleranceKeepsTheSmallestFraction) {
  struct Case {
    float epsg;
    float value;
    const char* two_digit;
  };
  // Traced for 0.06 with epsg 0.03: 1/11 is 0.0309 away and refused, 1/12 is 0.0233 away and
  // accepted, so it wins over the nearer 1/17.
  const std::vector<Case> cases = {
      {1.0e-3f, 0.3335f, "+1/3"},
      {1.0e-3f, 0.0835f, "+1/12"},
      {0.03f, 0.52f, "+1/2"},
      {0.03f, 0.27f, "+1/4"},   // 1/3 and 1/2 are farther than epsg
      {0.03f, 0.06f, "+1/12"},  // 1/17 is nearer, 1/12 comes first
  };
  for (const Case& c : cases) {
    // The tolerance is shared state, not an argument of the writer, so it has to be set before the
    // value is written.
    tlvr::math_general::set_epsg(c.epsg);
    EXPECT_EQ(su::get_fraction_2dig(c.value), c.two_digit) << c.epsg << " " << c.value;
  }
  // Puts the shared tolerance back for the tests that run afterwards.
  tlvr::math_general::set_epsg_default();
}

// A value asked again, under another tolerance or for the other field
// widths in between, gives the text of its own tolerance and widths.
TEST(FractionTexts, RepeatedValuesUnderChangingTolerances) {
  struct Case {
    float epsg;
    float value;
    const char* one_digit;
    const char* two_digit;
  };
  // The row order matters: the same value returns directly under the other tolerance, so a text
  // kept from the call before would be wrong. 0.3335 is about 1.7e-4 from 1/3, too far for 1e-5
  // and near enough for 1e-3.
  const std::vector<Case> cases = {
      {1.0e-5f, 0.3335f, "+0.333", "+0.3335"}, {1.0e-3f, 0.3335f, "+1/3", "+1/3"},
      {1.0e-5f, -0.3335f, "-0.3335", "-0.3335"}, {1.0e-3f, -0.3335f, "-1/3", "-1/3"},
      {1.0e-5f, 5.0f / 12.0f, "+0.417", "+5/12"}, {1.0e-5f, 1.0004f, "+1.000", "+1.0004"},
      {1.0e-3f, 1.0004f, "+1", "+1"},            {1.0e-5f, 0.0f, "0", "0"},
      {1.0e-5f, -0.0f, "0", "0"},
  };
  // In the second round the values have been written before, so a result remembered by value alone
  // would show here.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      tlvr::math_general::set_epsg(c.epsg);
      EXPECT_EQ(su::get_fraction_2dig(c.value), c.two_digit) << c.epsg << " " << c.value;
      EXPECT_EQ(su::get_fraction_1dig(c.value), c.one_digit) << c.epsg << " " << c.value;
    }
  tlvr::math_general::set_epsg_default();
}

// Blank text reads as 1 and a bare sign as 1 or -1, the coefficient of a code without a written
// number, as in "-a". After an illegal symbol the value is 0, and the message names the part that
// failed: x for 1/x, 0 for 1/0.
TEST(ReadFract, ValuesAndIllegalSymbols) {
  struct Case {
    const char* text;
    float value;
    const char* error;  // "" when none
  };
  const std::vector<Case> cases = {
      {"3/4", 0.75f, ""},
      {"-0.25", -0.25f, ""},
      {"    ", 1.0f, ""},
      {"", 1.0f, ""},
      {"+", 1.0f, ""},
      {"-  ", -1.0f, ""},
      {"-1/2", -0.5f, ""},
      {" 1 / 3 ", 1.0f / 3.0f, ""},
      {"2", 2.0f, ""},
      {"1/x", 0.0f, " The provided symbol is illegal: x"},
      {"y/2", 0.0f, " The provided symbol is illegal: y"},
      {"abc", 0.0f, " The provided symbol is illegal: abc"},
      {"1/0", 0.0f, " The provided symbol is illegal: 0"},
  };
  for (const Case& c : cases) {
    su::init_err_string();
    // A start value that no row expects, so the zeros of the error rows show that read_fract wrote
    // them.
    float v = 99.0f;
    su::read_fract(c.text, v);
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    EXPECT_EQ(su::string_error, *c.error != '\0') << '"' << c.text << '"';
    EXPECT_EQ(su::string_error_message, c.error) << '"' << c.text << '"';
  }
  // The error state is not cleared by a good read.
  su::init_err_string();
  float v = 0.0f;
  su::read_fract("1/x", v);
  su::read_fract("1/2", v);
  EXPECT_TRUE(su::string_error);
  // The value is that of the second read, though the flag still reports the first.
  EXPECT_EQ(v, 0.5f);
}

// Positions count from 1. In the first text the commas stand at 2, 5, 8 and 10; the one at 5 is
// inside the quotes and is left out.
TEST(SeparatorPositions, QuotedPartsAreSkippedAndCapacityHolds) {
  std::array<int, 4> pos{};
  int n = -1;
  su::get_separator_pos("a,\"b,c\",d,e  ", ',', pos, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(pos[0], 2);
  EXPECT_EQ(pos[1], 8);
  EXPECT_EQ(pos[2], 10);
  // Room for one position, while the text has commas at 2 and 4: the count gives what was stored,
  // not what the text holds.
  std::array<int, 1> one{};
  su::get_separator_pos("1,2,3", ',', one, n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(one[0], 2);
  su::get_separator_pos("   ", ' ', pos, n);  // only up to the trimmed length
  EXPECT_EQ(n, 0);
}

// The coefficients follow the order of the codes, not of the terms: "c - a" gives {-1, 0, 1}. A
// divisor may stand before or after the code, so 1/2a and a/2 are both 0.5. A term without a code,
// as in x+1/2, adds nothing to the vector.
TEST(LinearCombinations, CoefficientsOfTheCodes) {
  struct Case {
    const char* text;
    const char* codes;
    Vector3 v;
    bool error;
  };
  const std::vector<Case> cases = {
      {"2a-b", "abc", {2, -1, 0}, false},
      {"-a+1/2c", "abc", {-1, 0, 0.5f}, false},
      {"a/2", "abc", {0.5f, 0, 0}, false},
      {"-a/2", "abc", {-0.5f, 0, 0}, false},
      {"1/2a", "abc", {0.5f, 0, 0}, false},
      {"2a/3", "abc", {2.0f / 3.0f, 0, 0}, false},
      {"+b", "abc", {0, 1, 0}, false},
      {"c - a", "abc", {-1, 0, 1}, false},
      {"x+1/2", "xyz", {1, 0, 0}, false},
      {"-y+z-x", "xyz", {-1, -1, 1}, false},
      {"0", "abc", {0, 0, 0}, false},
      {"a+a", "abc", {1, 0, 0}, true},   // a code used twice; what was read stays
      {"a+b-c+d-e", "abc", {0, 0, 0}, true},  // more signs than terms it can take
  };
  for (const Case& c : cases) {
    su::init_err_string();
    // Starts with nines, so the zeros expected for absent codes must be written by the call.
    Vector3 v{9, 9, 9};
    su::get_num_string(c.text, v, c.codes);
    EXPECT_EQ(v, c.v) << c.text;
    EXPECT_EQ(su::string_error, c.error) << c.text;
    if (c.error) {
      EXPECT_EQ(su::string_error_message, std::string(" The provided symbol is illegal: ") + c.text);
    }
  }
}

// The half that holds the codes is the matrix, wherever it stands. Its comma-separated parts are
// the rows: -a+b gives {-1, 1, 0}. Capitals, blanks and enclosing parentheses are accepted.
TEST(SettingTransformations, MatrixAndOriginInEitherOrder) {
  struct Case {
    const char* text;
    // Three axis codes, then the separator between matrix and origin: "xyz|" splits at the bar
    // instead of the semicolon.
    const char* codes;  // nullptr: the default
    Matrix3 matrix;
    Vector3 origin;
  };
  const std::vector<Case> cases = {
      {"a+b,-a+b,c;1/2,0,0", nullptr, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}},
      {"0,0,1/4;b,c,a", nullptr, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {0, 0, 0.25f}},
      {"  (A-B, A+B, C); 0, 1/2, -1/4", nullptr, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}},
       {0, 0.5f, -0.25f}},
      {"x+y,-x+y,z|0,0,0", "xyz|", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Matrix3 m{};
    Vector3 o{9, 9, 9};
    // A default argument applies only when the call omits it, so the null pointer is not passed
    // on.
    if (c.codes)
      su::get_transf(c.text, m, o, c.codes);
    else
      su::get_transf(c.text, m, o);
    // Nothing here calls init_err_string, so the flag must be clear after get_transf even if an
    // earlier test in the same process left it set.
    EXPECT_FALSE(su::string_error) << c.text << ": " << su::string_error_message;
    EXPECT_EQ(m, c.matrix) << c.text;
    EXPECT_EQ(o, c.origin) << c.text;
  }
}

// The two halves are read independently: a bad origin still lets the matrix be written, and a+a in
// the matrix still lets the origin 1/2,0,0 be read. Without a separator both keep their old
// contents.
TEST(SettingTransformations, ErrorsAndWhatStays) {
  const Matrix3 unset{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
  const Vector3 unset_origin{9, 9, 9};
  struct Case {
    const char* text;
    std::string error;
    bool matrix_written;
    // An origin with too few parts keeps its nines, while an illegal part becomes 0: 0,x,0 gives
    // {0, 0, 0}.
    Vector3 origin;
  };
  const std::vector<Case> cases = {
      {"a,b,c", " No appropriate separator (;) is present in the input string:a,b,c", false,
       unset_origin},
      {"a,b,c;0,0", " Bad origin setting...: 0,0", true, unset_origin},
      {"a,b,c;0,x,0", " Bad origing setting...:  The provided symbol is illegal: x :: 0,x,0", true,
       {0, 0, 0}},
      {"a+a,b,c;1/2,0,0", " Bad matrix setting...:  The provided symbol is illegal: a+a", true,
       {0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    Matrix3 m = unset;
    Vector3 o = unset_origin;
    su::get_transf(c.text, m, o);
    EXPECT_TRUE(su::string_error) << c.text;
    EXPECT_EQ(su::string_error_message, c.error) << c.text;
    EXPECT_EQ(m != unset, c.matrix_written) << c.text;
    EXPECT_EQ(o, c.origin) << c.text;
  }
  // A matrix needs three comma-separated rows.
  Matrix3 m = unset;
  su::get_mat_from_symb("a,b", m, "abc");
  EXPECT_TRUE(su::string_error);
  EXPECT_EQ(su::string_error_message, " The provided symbol is illegal: a,b");
}

}  // namespace
