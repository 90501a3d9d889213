// The numor block format over numors built in memory: counting and locating
// blocks, the value and text rules of each kind, and damaged blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::Numor_Lines;

namespace {

class NumorBlocks : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Numor(); }
};

int n_of(const std::vector<std::string>& lines) { return static_cast<int>(lines.size()); }

void locate(const std::vector<std::string>& lines) {
  Count_Blocks(lines, n_of(lines));
  Locate_Blocks(lines, n_of(lines));
}

// A data line of given fields of `width` columns.
std::string fields(const std::vector<std::string>& texts, int width) {
  std::string line;
  for (const std::string& t : texts) line += std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t;
  return line;
}

TEST_F(NumorBlocks, CountsAndPlacesOfEveryBlock) {
  Numor_Lines n;
  n.R(4711, {"one text line"}).A("KX7 first").A("second").S().F({1.0f, 2.0f}).I({1, 2, 3}).I({4, 5});
  locate(n.lines);
  EXPECT_EQ(block_counts, (std::array<int, 7>{1, 2, 1, 1, 2, 0, 0}));
  const auto a = numor_test::marker_lines(n.lines, 'A');
  const auto i = numor_test::marker_lines(n.lines, 'I');
  EXPECT_EQ(block_place(Block_Kind::R, 1), (Block_Place{1, a[0] - 1}));
  EXPECT_EQ(block_place(Block_Kind::A, 1), (Block_Place{a[0], a[1] - 1}));
  EXPECT_EQ(block_place(Block_Kind::I, 1), (Block_Place{i[0], i[1] - 1}));
  EXPECT_EQ(block_place(Block_Kind::I, 2), (Block_Place{i[1], n_of(n.lines)}));
  EXPECT_EQ(block_lines.occurrences, 2);
  // Occurrences the numor lacks come back as 0, 0.
  EXPECT_EQ(block_place(Block_Kind::R, 2), Block_Place{});
  EXPECT_EQ(block_place(Block_Kind::J, 1), Block_Place{});
  EXPECT_EQ(block_place(Block_Kind::F, 0), Block_Place{});
}

TEST_F(NumorBlocks, MarkerLines) {
  struct Case {
    std::string line;
    int r_count;
  };
  const Case cases[] = {
      {std::string(80, 'R'), 1},
      {"RRRRRRRRRR anything after column 10", 1},
      {"RRRRRRRRR ", 0},
      {"RRRRRRRRR", 0},
      {" RRRRRRRRRR", 0},
      {"rrrrrrrrrr", 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines{c.line, "    4711       0"};
    Count_Blocks(lines, 2);
    EXPECT_EQ(block_counts[0], c.r_count) << c.line;
  }
  // No marker at all: the table stays absent.
  const std::vector<std::string> plain{"just text", "more"};
  locate(plain);
  EXPECT_FALSE(block_lines.allocated);
  EXPECT_EQ(block_place(Block_Kind::R, 1), Block_Place{});
}

TEST_F(NumorBlocks, ValuesOfFIandJBlocks) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Block_Kind kind;
    std::vector<double> expected;
  };
  std::vector<float> twelve;
  for (int k = 1; k <= 12; ++k) twelve.push_back(static_cast<float>(k));
  std::vector<int> twenty_five;
  for (int k = 1; k <= 25; ++k) twenty_five.push_back(k);
  std::vector<double> twelve_d(twelve.begin(), twelve.end()), twenty_five_d(twenty_five.begin(), twenty_five.end());
  Numor_Lines f12, f10, i25, j9;
  f12.F(twelve);
  f10.F(std::vector<float>(twelve.begin(), twelve.begin() + 10));
  i25.I(twenty_five);
  j9.J({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Blank lines after the data lines hold no values.
  std::vector<std::string> f2_blank_after{"FFFFFFFFFF", "       2       0", fields({"1.5", "2.5"}, 16), "", "   "};
  const Case cases[] = {
      {"F, N = 12 on three lines", f12.lines, Block_Kind::F, twelve_d},
      {"F, N = 10 on two lines", f10.lines, Block_Kind::F,
       std::vector<double>(twelve_d.begin(), twelve_d.begin() + 10)},
      {"F, N = 2 with blank lines after", f2_blank_after, Block_Kind::F, {1.5, 2.5}},
      {"I, N = 25 on three lines", i25.lines, Block_Kind::I, twenty_five_d},
      {"J, N = 9 on two lines", j9.lines, Block_Kind::J, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    const int end = n_of(c.lines);
    std::vector<double> got;
    if (c.kind == Block_Kind::F) {
      Parse_Block_F(c.lines, 1, end);
      EXPECT_EQ(n_block_reals, static_cast<int>(c.expected.size())) << c.what;
      got.assign(block_reals.begin(), block_reals.end());
    } else {
      c.kind == Block_Kind::I ? Parse_Block_I(c.lines, 1, end) : Parse_Block_J(c.lines, 1, end);
      EXPECT_EQ(n_block_ints, static_cast<int>(c.expected.size())) << c.what;
      got.assign(block_ints.begin(), block_ints.end());
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_FALSE(err_numor) << c.what;
  }
}

TEST_F(NumorBlocks, FieldRules) {
  // Reals without a decimal point carry 8 implied decimals; exponent forms
  // read as written; a number may stand anywhere in its columns. A blank
  // field, or blanks between the characters of one, is no value the header
  // declares (DamagedBlocks).
  const std::vector<std::string> f{"FFFFFFFFFF", "       5       0",
                                   fields({"123456789", "0", "-2.5E+02", "1.25", "3"}, 16)};
  Parse_Block_F(f, 1, 3);
  ASSERT_EQ(block_reals.size(), 5u);
  EXPECT_EQ(block_reals[0], 1.23456789f);
  EXPECT_EQ(block_reals[1], 0.0f);
  EXPECT_EQ(block_reals[2], -250.0f);
  EXPECT_EQ(block_reals[3], 1.25f);
  EXPECT_EQ(block_reals[4], 3.0e-8f);
  const std::vector<std::string> i{"IIIIIIIIII", "       3       0", "  12    " + std::string(7, ' ') + "0" + "-17     "};
  Parse_Block_I(i, 1, 3);
  EXPECT_EQ(block_ints, (std::vector<int>{12, 0, -17}));
  EXPECT_FALSE(err_numor);
}

TEST_F(NumorBlocks, TextOfRSAandVBlocks) {
  // R with M = 3 but only two text lines in the block: both kept, and the
  // two-blank message.
  std::vector<std::string> r{"RRRRRRRRRR", "    4711       3      99", "first", "second"};
  int numor = 0, value3 = 0;
  Parse_Block_R(r, 1, 4, numor, value3);
  EXPECT_EQ(numor, 4711);
  EXPECT_EQ(value3, 99);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message, "  Impossible to read a line for this block!");
  EXPECT_EQ(n_block_text, 3);
  EXPECT_EQ(block_text, (std::vector<std::string>{"first", "second", ""}));

  // S: the header values 1-4 and 6 come out, value 5 is M; one blank.
  std::vector<std::string> s{"SSSSSSSSSS", numor_test::records("(6I8)", std::vector<int>{7, 8, 9, 10, 2, 12})[0], "t1"};
  int v1 = 0, v2 = 0, v3 = 0, v4 = 0, v6 = 0;
  Parse_Block_S(s, 1, 3, v1, v2, v3, v4, v6);
  EXPECT_EQ((std::array<int, 5>{v1, v2, v3, v4, v6}), (std::array<int, 5>{7, 8, 9, 10, 12}));
  EXPECT_EQ(err_numor_message, " Impossible to read a line for this block!");
  EXPECT_EQ(block_text, (std::vector<std::string>{"t1", ""}));

  // A: N = 100 on two data lines; a text of 80 characters keeps the first
  // line exactly, a larger one joins the lines with line feeds.
  const std::string line1(80, 'x'), line2 = std::string(19, 'y') + "z";
  Numor_Lines a;
  a.A(line1 + line2);
  int n_chars = 0;
  std::string text;
  Parse_Block_A(a.lines, 1, n_of(a.lines), n_chars, text, 80);
  EXPECT_EQ(n_chars, 100);
  EXPECT_EQ(text, line1);
  EXPECT_FALSE(err_numor);
  Parse_Block_A(a.lines, 1, n_of(a.lines), n_chars, text, 1024);
  EXPECT_EQ(text, line1 + "\n" + line2 + std::string(60, ' ') + "\n");

  // V: every line after the marker; a marker on the last line gives none.
  const std::vector<std::string> v{"VVVVVVVVVV", "v one", "v two"};
  Parse_Block_V(v, 1, 3);
  EXPECT_EQ(block_text, (std::vector<std::string>{"v one", "v two"}));
  const std::vector<std::string> v_last{"IIIIIIIIII", "       0       0", "VVVVVVVVVV"};
  Parse_Block_V(v_last, 3, 3);
  EXPECT_EQ(n_block_text, 0);
  EXPECT_TRUE(block_text.empty());
  EXPECT_FALSE(err_numor);
}

TEST_F(NumorBlocks, EachReaderClearsTheFlagAlone) {
  const std::vector<std::string> r{"RRRRRRRRRR", "    4711       2", "only one"};
  int numor = 0, value3 = 0;
  Parse_Block_R(r, 1, 3, numor, value3);
  ASSERT_TRUE(err_numor);
  const std::vector<std::string> i{"IIIIIIIIII", "       1       0", "       5"};
  Parse_Block_I(i, 1, 3);
  EXPECT_FALSE(err_numor);
  EXPECT_EQ(err_numor_message, "  Impossible to read a line for this block!");
}

TEST_F(NumorBlocks, DamagedBlocks) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Block_Kind kind;
    int start, end;
    std::string message;
  };
  const Case cases[] = {
      {"missing block", {"FFFFFFFFFF", "       1       0", "1.0"}, Block_Kind::I, 0, 0,
       " A bad Block I-Type has been found"},
      {"start beyond the lines", {"FFFFFFFFFF"}, Block_Kind::F, 7, 9, " A bad Block F-Type has been found"},
      {"wrong kind", {"FFFFFFFFFF", "       0       0"}, Block_Kind::J, 1, 2, " A bad Block J-Type has been found"},
      {"text for a real", {"FFFFFFFFFF", "       2       0", fields({"1.0", "abc"}, 16)}, Block_Kind::F, 1, 3,
       " Block F-Type, line 3, field 2: not a number: 'abc'"},
      {"integer of 33 bits", {"JJJJJJJJJJ", "       2       0", fields({"1", "9999999999"}, 10)}, Block_Kind::J, 1, 3,
       " Block J-Type, line 3, field 2: not an integer of 32 bits: '9999999999'"},
      {"real in an integer field", {"IIIIIIIIII", "       1       0", fields({"2.5"}, 8)}, Block_Kind::I, 1, 3,
       " Block I-Type, line 3, field 1: not an integer of 32 bits: '2.5'"},
      {"text in the header", {"IIIIIIIIII", "      x1       0", "       4"}, Block_Kind::I, 1, 3,
       " Block I-Type, line 2, field 1: not an integer of 32 bits: 'x1'"},
      {"huge value count", {"IIIIIIIIII", "99999999       0", "       4"}, Block_Kind::I, 1, 3,
       " Block I-Type at line 1 announces 99999999 values, more than the numor holds"},
      {"huge text count", {"FFFFFFFFFF", "       199999999"}, Block_Kind::F, 1, 2,
       " Block F-Type at line 1 announces 99999999 text lines, more than the numor holds"},
      // A block cut short is refused, never padded with zeros.
      {"values cut short", {"FFFFFFFFFF", "      12       0", fields({"1", "2", "3", "4", "5"}, 16),
                            fields({"6", "7"}, 16)},
       Block_Kind::F, 1, 4,
       " Block F-Type at line 1 is short: 12 values, 0 text lines in 2 lines"},
      {"text lines cut short", {"JJJJJJJJJJ", "       2       3", "text", "JJJJJJJJJJ"}, Block_Kind::J, 1, 3,
       " Block J-Type at line 1 is short: 2 values, 3 text lines in 1 lines"},
      {"marker alone", {"IIIIIIIIII", "FFFFFFFFFF"}, Block_Kind::I, 1, 1, " Block I-Type at line 1 has no header line"},
      // Lines that hold another count of values than the header declares:
      // a value missing or blank, run out of its columns or shifted out of
      // them, values or lines beyond the count, a count below 0.
      {"last value missing", {"IIIIIIIIII", "      12       0", fields({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 8),
                              fields({"11"}, 8)},
       Block_Kind::I, 1, 4, " Block I-Type, line 4, field 2: blank: a value of the 12 its header declares is missing"},
      {"blank value", {"FFFFFFFFFF", "       3       0", fields({"1.0", "", "3.0"}, 16)}, Block_Kind::F, 1, 3,
       " Block F-Type, line 3, field 2: blank: a value of the 3 its header declares is missing"},
      {"value wider than its columns", {"IIIIIIIIII", "       3       0", "2147483648     602     603"}, Block_Kind::I, 1, 3,
       " Block I-Type, line 3, field 2: '48     6' is not one number in its 8 columns"},
      {"values shifted right", {"IIIIIIIIII", "       3       0", "      601     602     603"}, Block_Kind::I, 1, 3,
       " Block I-Type, line 3, field 2: '1     60' is not one number in its 8 columns"},
      {"blanks inside a real", {"FFFFFFFFFF", "       1       0", "        1.5   25"}, Block_Kind::F, 1, 3,
       " Block F-Type, line 3, field 1: '1.5   25' is not one number in its 16 columns"},
      {"a value after the last", {"FFFFFFFFFF", "       2       0", fields({"1.5", "2.5", "3.5"}, 16)}, Block_Kind::F,
       1, 3, " Block F-Type, line 3: '3.5' stands after the last of the 2 values its header declares"},
      {"a line after the last", {"FFFFFFFFFF", "       2       0", fields({"1.5", "2.5"}, 16), fields({"9", "9"}, 16)},
       Block_Kind::F, 1, 4, " Block F-Type at line 1 declares 2 values, but line 4 holds more: '9'"},
      {"a count of none before values", {"IIIIIIIIII", "       0       0", fields({"5", "6"}, 8)}, Block_Kind::I, 1, 3,
       " Block I-Type at line 1 declares 0 values, but line 3 holds more: '5       6'"},
      {"a blank header before values", {"JJJJJJJJJJ", "", fields({"5", "6"}, 10)}, Block_Kind::J, 1, 3,
       " Block J-Type, line 2, field 1: blank: the header line holds 2 values"},
      {"a count below 0", {"FFFFFFFFFF", "      -1       0", fields({"1.5"}, 16)}, Block_Kind::F, 1, 3,
       " Block F-Type at line 1 declares -1 values, a count below 0"},
      {"text lines below 0", {"IIIIIIIIII", "       1      -2", fields({"5"}, 8)}, Block_Kind::I, 1, 3,
       " Block I-Type at line 1 declares -2 text lines, a count below 0"},
  };
  for (const Case& c : cases) {
    Init_Err_Numor();
    tlvr::fortran_io::fortran_io_error = false;
    if (c.kind == Block_Kind::F) Parse_Block_F(c.lines, c.start, c.end);
    if (c.kind == Block_Kind::I) Parse_Block_I(c.lines, c.start, c.end);
    if (c.kind == Block_Kind::J) Parse_Block_J(c.lines, c.start, c.end);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    EXPECT_FALSE(tlvr::fortran_io::fortran_io_error) << c.what << ": the runtime's own error state is not disturbed";
  }
  // A bad value leaves its place at 0 and the others read.
  const std::vector<std::string> bad{"FFFFFFFFFF", "       3       0", fields({"1.0", "abc", "3.0"}, 16)};
  Parse_Block_F(bad, 1, 3);
  EXPECT_EQ(block_reals, (std::vector<float>{1.0f, 0.0f, 3.0f}));
  // The runtime's own error state is not disturbed.
  EXPECT_FALSE(tlvr::fortran_io::fortran_io_error);
  // A bad marker decodes nothing.
  const std::vector<std::string> r{"AAAAAAAAAA", "    4711       0"};
  int numor = -1, value3 = -1;
  Parse_Block_R(r, 1, 2, numor, value3);
  EXPECT_EQ(err_numor_message, " A bad Block R-Type has been found");
  EXPECT_EQ(numor, 0);
  EXPECT_EQ(value3, 0);
  int n_chars = -1;
  std::string text = "old";
  Parse_Block_A(r, 0, 0, n_chars, text, 80);
  EXPECT_EQ(err_numor_message, " A bad Block A-Type has been found");
  EXPECT_EQ(n_chars, 0);
  EXPECT_EQ(text, "");
}

// Every header line holds exactly the values of its kind (R three, A two,
// S six, F, I and J two): cut after any of them, or with a value too many,
// it is refused naming its line (and the field of a value cut away); a
// block without its header line is refused too. The sound line reads.
TEST_F(NumorBlocks, EveryHeaderLineHoldsExactlyItsValues) {
  struct Kind {
    Block_Kind kind;
    std::vector<std::string> values;  // of the sound header line
    std::vector<std::string> rest;    // the lines after the header
  };
  const Kind kinds[] = {
      {Block_Kind::R, {"4711", "0", "0"}, {}},
      {Block_Kind::A, {"5", "0"}, {"KU9 x"}},
      {Block_Kind::S, {"1", "2", "3", "4", "0", "6"}, {}},
      {Block_Kind::F, {"2", "0"}, {fields({"1.5", "2.5"}, 16)}},
      {Block_Kind::I, {"2", "0"}, {fields({"1", "2"}, 8)}},
      {Block_Kind::J, {"2", "0"}, {fields({"1", "2"}, 10)}},
  };
  constexpr std::string_view markers = "RASFIJ";
  const auto parse = [](Block_Kind kind, const std::vector<std::string>& lines) {
    Init_Err_Numor();
    const int end = n_of(lines);
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    std::string text;
    switch (kind) {
      case Block_Kind::R: Parse_Block_R(lines, 1, end, a, b); break;
      case Block_Kind::A: Parse_Block_A(lines, 1, end, a, text, 80); break;
      case Block_Kind::S: Parse_Block_S(lines, 1, end, a, b, c, d, e); break;
      case Block_Kind::F: Parse_Block_F(lines, 1, end); break;
      case Block_Kind::I: Parse_Block_I(lines, 1, end); break;
      default: Parse_Block_J(lines, 1, end); break;
    }
  };
  for (const Kind& k : kinds) {
    const char letter = markers[static_cast<std::size_t>(k.kind) - 1];
    const std::string marker(10, letter);
    const std::string name = std::string(" Block ") + letter + "-Type";
    SCOPED_TRACE(name);
    const auto block = [&](const std::string& header) {
      std::vector<std::string> lines{marker, header};
      lines.insert(lines.end(), k.rest.begin(), k.rest.end());
      return lines;
    };
    parse(k.kind, block(fields(k.values, 8)));
    EXPECT_FALSE(err_numor) << err_numor_message;
    // Cut after each value: the first value cut away is named.
    for (std::size_t cut = 0; cut < k.values.size(); ++cut) {
      const std::vector<std::string> kept(k.values.begin(), k.values.begin() + static_cast<long>(cut));
      parse(k.kind, block(fields(kept, 8)));
      EXPECT_TRUE(err_numor) << cut;
      EXPECT_EQ(err_numor_message, name + ", line 2, field " + std::to_string(cut + 1) + ": blank: the header line holds " +
                                       std::to_string(k.values.size()) + " values")
          << cut;
    }
    // A value too many, an integer or a real.
    for (const std::string& more : {std::string("7"), std::string("99.00000")}) {
      std::vector<std::string> values = k.values;
      values.push_back(more);
      parse(k.kind, block(fields(values, 8)));
      EXPECT_TRUE(err_numor) << more;
      EXPECT_EQ(err_numor_message, name + ", line 2: '" + more + "' stands after the " +
                                       std::to_string(k.values.size()) + " values of its header line")
          << more;
    }
    // The marker alone.
    parse(k.kind, std::vector<std::string>{marker});
    EXPECT_TRUE(err_numor);
    EXPECT_EQ(err_numor_message, name + " at line 1 has no header line");
  }
}

// A real of an F block is a finite number of single precision: NaN, the
// infinities and a value beyond the largest single real are refused naming
// the line and the field, wherever they stand.
TEST_F(NumorBlocks, EveryRealIsAFiniteNumberOfSinglePrecision) {
  for (const std::string word : {"nan", "NaN", "inf", "-inf", "Infinity", "3.5e38", "-1.0e39", "1.0e400"}) {
    for (std::size_t at = 0; at < 3; ++at) {
      std::vector<std::string> values{"1.5", "2.5", "3.5"};
      values[at] = word;
      const std::vector<std::string> lines{"FFFFFFFFFF", "       3       0", fields(values, 16)};
      Parse_Block_F(lines, 1, 3);
      EXPECT_TRUE(err_numor) << word << " " << at;
      EXPECT_EQ(err_numor_message, " Block F-Type, line 3, field " + std::to_string(at + 1) + ": '" + word +
                                       "' is not a finite number of single precision")
          << word << " " << at;
    }
  }
  // The largest single real and values next to it read.
  const std::vector<std::string> largest{"FFFFFFFFFF", "       2       0", fields({"3.4e38", "-3.4028e38"}, 16)};
  Parse_Block_F(largest, 1, 3);
  EXPECT_FALSE(err_numor) << err_numor_message;
}

}  // namespace
