// The GSAS reader: banks shorter than their BANK line (a last record
// missing, a last record cut short, inside a field too, a trailing blank
// line) read as the points the file holds and say where their reading
// ended, while a record short among the records is refused; records beyond the points a bank declares passed; banks read one
// after another and by number; the files every program reads, read as an
// outside reader (numpy) reads them; and damaged files refused with the
// kind of failure, the line and the field.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gsas_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gsas_files.h"
#include "tool_tests.h"

using namespace tlvr::gsas_files;
namespace fio = tlvr::fortran_io;

namespace {

// The unit that the texts are read through; the test that reads real files opens them on 62.
constexpr int unit = 61;

// Reads the bank from the text as a file at its start.
bool read_bank(const std::string& text, Bank& bank, Bank_Request request = {}) {
  fio::Unit_Redirect in(unit, text);
  File_Position at;
  return Read_Gsas_Bank(unit, request, at, bank);
}

// Records of the points first .. last (from 1), `per` points a record, each
// point written by `point(i)`.
template <class F>
std::string records(int first, int last, int per, F point) {
  // The count starts at `first`, so each call begins a new record, and the last record gets its
  // line end even when it is partial. Points 1 to 25 at ten a record give lines of 10, 10 and 5; a
  // separate call for points 11 to 14 gives a line of 4 that can stand among full ones.
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += point(i);
    if ((i - first + 1) % per == 0 || i == last) text += "\n";
  }
  return text;
}

// The values each data type writes for point i.
float y_of(int i) { return static_cast<float>(100 + 7 * i); }
// Deviations run from 2 to 6 and counters from 1 to 3, so neither is ever zero. Intensities start
// at 107 and rise by 7, so a lost or shifted point changes the value compared.
float e_of(int i) { return static_cast<float>(2 + i % 5); }
int counter_of(int i) { return 1 + i % 3; }

// Ten pairs of a two-column counter and a six-column intensity fill 80 columns. The variance
// expected of such a point is its intensity over its counter.
std::string std_cw(int first, int last) {
  return records(first, last, 10, [](int i) { return fio::fmt("(i2,f6.0)", counter_of(i), y_of(i)); });
}
// The same 80 columns hold ten plain intensities of eight columns here. With no counter, the
// variance is the intensity itself.
std::string std_tof(int first, int last) {
  return records(first, last, 10, [](int i) { return fio::fmt("(f8.1)", y_of(i)); });
}
// A point takes 16 columns, its deviation the last eight, so cutting a record after column 14
// damages just the deviation.
std::string esd(int first, int last) {
  return records(first, last, 5, [](int i) { return fio::fmt("(2f8.1)", y_of(i), e_of(i)); });
}
// ALT triplets at 32 (1000 + 10 i), intensities and deviations with their
// decimal points.
std::string alt(int first, int last) {
  // A point takes 20 columns, with the deviation in the last five; a record cut after 18 therefore
  // ends inside it. Point 1 stands at 32320, which reads as 1010.
  return records(first, last, 4, [](int i) {
    return fio::fmt("(f8.0,f7.1,f5.1)", static_cast<float>(32 * (1000 + 10 * i)), y_of(i), e_of(i));
  });
}
// Free-format x, y and e, one point a line. The abscissa of point i is 1000 + 10 i, so the first
// point lies at 1010 and not at the 1000 of the BANK line.
std::string fxye(int first, int last) {
  return records(first, last, 1, [](int i) {
    return fio::fmt("(f12.2,2f12.3)", static_cast<float>(1000 + 10 * i), y_of(i), e_of(i));
  });
}

TEST(GsasBanks, ShortBanksHoldThePointsOfTheFileAndNoOther) {
  // One BANK line with the records under it, the number of points that must survive, and the last
  // of them. Comparing the last point shows that the reading stopped at the right place and that
  // nothing before it moved.
  struct Case {
    std::string name, bank_line, records;
    bool tof;
    int read;
    // The last point kept: x, y, variance.
    std::array<float, 3> last;
  };
  // For constant wavelength the BANK coefficients are divided by 100: 1000 and 5 give a start of
  // 10 and a step of 0.05. Point 25 lies at 11.2 with intensity 275 and, its counter being 2,
  // variance 137.5.
  const auto cw = [](int i) -> std::array<float, 3> {
    return {10.0f + static_cast<float>(i - 1) * 0.05f, y_of(i), y_of(i) / static_cast<float>(counter_of(i))};
  };
  // For time of flight the coefficients are used as they stand, so point 13 lies at 1000 + 12 * 5
  // = 1060.
  const auto grid = [](int i, float var) -> std::array<float, 3> {
    return {1000.0f + static_cast<float>(i - 1) * 5.0f, y_of(i), var};
  };
  // A point counts when all its fields are there at full width. A pair without its intensity, or
  // with one cut inside, is dropped, so 22 begun points give 21. The same holds for a deviation
  // cut inside an ESD or ALT record. In the time-of-flight case, "     250" fills its eight
  // columns and is kept as point 11, while the six columns after it are not.
  const std::vector<Case> cases = {
      {"STD, whole", "BANK 1 25 3 CONST 1000 5 0 0 STD", std_cw(1, 25), false, 25, cw(25)},
      {"STD, whole with a trailing blank line", "BANK 1 25 3 CONST 1000 5 0 0 STD", std_cw(1, 25) + "\n", false,
       25, cw(25)},
      {"STD, its full last record missing", "BANK 1 30 3 CONST 1000 5 0 0 STD", std_cw(1, 20), false, 20, cw(20)},
      {"STD, half its records", "BANK 1 6001 601 CONST 1000 5 0 0 STD", std_cw(1, 3000), false, 3000, cw(3000)},
      {"STD, a last record of 5 of its 10 pairs", "BANK 1 30 3 CONST 1000 5 0 0 STD", std_cw(1, 25), false, 25,
       cw(25)},
      {"STD, a partial last record and a blank line", "BANK 1 30 3 CONST 1000 5 0 0 STD", std_cw(1, 25) + "\n\n",
       false, 25, cw(25)},
      {"STD, a last pair without its intensity", "BANK 1 30 3 CONST 1000 5 0 0 STD",
       std_cw(1, 20) + fio::fmt("(i2,f6.0,i2)", counter_of(21), y_of(21), 1) + "\n", false, 21, cw(21)},
      // A field cut inside: "   247   2" where "   247  254" was written.
      {"STD, a last intensity cut inside its field", "BANK 1 30 3 CONST 1000 5 0 0 STD",
       std_cw(1, 20) + fio::fmt("(i2,f6.0,i2,a)", counter_of(21), y_of(21), counter_of(22), "  2") + "\n", false,
       21, cw(21)},
      {"STD of time of flight, a last intensity cut inside its field", "BANK 1 20 2 CONST 1000 5 0 0 STD",
       std_tof(1, 10) + "     250     1\n", true, 11, {1050.0f, 250.0f, 250.0f}},
      {"ESD, a last deviation cut inside its field", "BANK 1 12 3 CONST 1000 5 0 0 ESD",
       esd(1, 10) + fio::fmt("(2f8.1)", y_of(11), e_of(11)).substr(0, 14) + "\n", true, 10,
       grid(10, e_of(10) * e_of(10))},
      {"ALT, a last deviation cut inside its field", "BANK 1 12 3 CONST 32000 320 0 0 ALT",
       alt(1, 8) + alt(9, 9).substr(0, 18) + "\n", true, 8, {1000.0f + 80.0f, y_of(8), e_of(8) * e_of(8)}},
      {"STD of time of flight, a partial last record", "BANK 1 20 2 CONST 1000 5 0 0 STD", std_tof(1, 13), true,
       13, grid(13, y_of(13))},
      {"ESD, a partial last record and a blank line", "BANK 1 12 3 CONST 1000 5 0 0 ESD", esd(1, 11) + "\n", true,
       11, grid(11, e_of(11) * e_of(11))},
      {"ESD, a last intensity without its deviation", "BANK 1 12 3 CONST 1000 5 0 0 ESD",
       esd(1, 10) + fio::fmt("(f8.1)", y_of(11)) + "\n", true, 10, grid(10, e_of(10) * e_of(10))},
      {"ALT, its last record missing", "BANK 1 12 3 CONST 32000 320 0 0 ALT", alt(1, 8), true, 8,
       {1000.0f + 80.0f, y_of(8), e_of(8) * e_of(8)}},
      {"ALT, a partial last record", "BANK 1 12 3 CONST 32000 320 0 0 ALT", alt(1, 10) + "\n", true, 10,
       {1000.0f + 100.0f, y_of(10), e_of(10) * e_of(10)}},
      {"FXYE, a trailing blank line", "BANK 1 6 6 CONST 1000 10 0 0 FXYE", fxye(1, 4) + "\n", true, 4,
       {1040.0f, y_of(4), e_of(4) * e_of(4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bank bank;
    ASSERT_TRUE(read_bank("A title\n# a comment\n" + c.bank_line + "\n" + c.records, bank, {.time_of_flight = c.tof}))
        << Err_Gsas_Message;
    EXPECT_FALSE(Err_Gsas);
    EXPECT_EQ(bank.read, c.read);
    // A bank is whole exactly when it holds as many points as its BANK line declares; here that is
    // so for the two cases of 25 points declared and 25 written.
    EXPECT_EQ(bank.whole(), c.read == bank.bank_line.NCHAN);
    ASSERT_EQ(bank.y.size(), static_cast<std::size_t>(c.read));
    // The three vectors must have one entry for each point. The sizes are asserted, not just
    // expected, because back() on an empty vector is undefined.
    ASSERT_EQ(bank.x.size(), bank.y.size());
    ASSERT_EQ(bank.variance.size(), bank.y.size());
    EXPECT_FLOAT_EQ(bank.x.back(), c.last[0]);
    EXPECT_FLOAT_EQ(bank.y.back(), c.last[1]);
    EXPECT_FLOAT_EQ(bank.variance.back(), c.last[2]);
    EXPECT_FLOAT_EQ(bank.last, c.last[0]);
    EXPECT_EQ(bank.title, "A title");
    EXPECT_EQ(bank.heading, (std::vector<std::string>{"A title", "# a comment"}));
    EXPECT_EQ(bank.bank_line_number, 3);
    // No point carries a value that is not in the file (an unread field
    // reads as 0).
    for (float y : bank.y) ASSERT_GE(y, y_of(1));
  }
}

TEST(GsasBanks, BanksReadOneAfterAnotherAndByNumber) {
  // Bank 1 declares 15 points and holds 12 (a partial record); "#" lines
  // and a blank line stand before bank 2.
  const std::string text = "Two banks\nBANK 1 15 2 CONST 1000 5 0 0 STD\n" + std_cw(1, 12) +
                           "# the second bank\n\nBANK 2 3 1 CONST 2000 10 0 0 STD\n" + std_cw(1, 3);
  fio::Unit_Redirect in(unit, text);
  // The position carries the line count and whether the heading has been passed from one call to
  // the next. Successive reads must share it, or the line numbers would start again.
  File_Position at;
  Bank bank;
  ASSERT_TRUE(Read_Gsas_Bank(unit, {}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.read, 12);
  EXPECT_EQ(bank.bank_line.NCHAN, 15);
  EXPECT_EQ(at.line, 4);
  EXPECT_TRUE(at.past_heading);
  ASSERT_TRUE(Read_Gsas_Bank(unit, {}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.bank_line.IBANK, 2);
  EXPECT_EQ(bank.bank_line_number, 7);
  EXPECT_TRUE(bank.whole());
  // The second bank has its own grid: 2000 and 10 over 100 give a start of 20 and a step of 0.1,
  // so its third point lies at 20.2.
  EXPECT_FLOAT_EQ(bank.first, 20.0f);
  EXPECT_FLOAT_EQ(bank.x[2], 20.2f);
  // The heading belongs to the first read from a position. For a later bank it must come back
  // empty, although this Bank still held the first one's heading before the call.
  EXPECT_TRUE(bank.heading.empty());
  // The end of the file where a third BANK line should stand.
  EXPECT_FALSE(Read_Gsas_Bank(unit, {}, at, bank));
  // Reading on past the last bank is a failure of the BANK line, while asking for a number that
  // does not occur is bank_not_found. Callers can tell the two apart by the kind.
  EXPECT_EQ(Err_Gsas_Kind, Gsas_Failure::bank_line);
  EXPECT_EQ(Err_Gsas_Message, "the GSAS file, the BANK line: the file ends after line 8");

  // By number: bank 2 is found past bank 1, whose lines are passed.
  ASSERT_TRUE(read_bank(text, bank, {.number = 2})) << Err_Gsas_Message;
  EXPECT_EQ(bank.bank_line_number, 7);
  EXPECT_EQ(bank.read, 3);
  EXPECT_EQ(bank.title, "Two banks");
  EXPECT_FALSE(read_bank(text, bank, {.number = 3}));
  EXPECT_EQ(Err_Gsas_Kind, Gsas_Failure::bank_not_found);
  EXPECT_EQ(Err_Gsas_Message, "the GSAS file: no BANK line of bank 3 (the file ends after line 8)");

  // A BANK line that leaves out items keeps those of the bank before.
  const std::string short_line = "t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n" + esd(1, 2) + "BANK 2 2 1\n" + esd(1, 2);
  // From here on the unit gives short_line; the first text is not read again in this test.
  fio::Unit_Redirect again(unit, short_line);
  at = {};
  // Both reads go into the same Bank. The second BANK line gives just number, channels and
  // records, so the binning and the step of 5 must come from the first one, and items must be 3.
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.bank_line.BINTYP, "CONST");
  EXPECT_FLOAT_EQ(bank.step, 5.0f);
  // ... but its data type is STD.
  EXPECT_EQ(bank.bank_line.DATTYP, "STD");
  EXPECT_EQ(bank.bank_line.items, 3);
}

// The comment in the heading announces intensities multiplied by the bin widths, and "CONS" is
// taken as constant binning. The record 1000 500 20 becomes x = 1000 + 10 / 2 = 1005, y = 500 / 10
// = 50 and e = 20 / 10 = 2, hence a variance of 4.
TEST(GsasBanks, FxyeBanksDividedByTheirBinWidths) {
  // Constant bins of 10: y and e over 10, x at the middle; a zero count of
  // zero e has no weight and is left out.
  const std::string text = "t\n# with Y multiplied by the bin widths.\nBANK 1 4 4 CONS 1000 10 0 0 FXYE\n"
                           "1000 500 20\n1010 0 0\n1020 0 10\n1030 300 30\n";
  Bank bank;
  ASSERT_TRUE(read_bank(text, bank, {.time_of_flight = true})) << Err_Gsas_Message;
  EXPECT_TRUE(bank.divided_by_bin_width);
  // read counts the records taken from the file, the point without weight included. It is
  // therefore 4 here while the vectors hold 3 entries, and the two numbers must not be used for
  // one another.
  EXPECT_EQ(bank.read, 4);
  EXPECT_EQ(bank.without_weight, 1);
  EXPECT_EQ(bank.x, (std::vector<float>{1005.0f, 1025.0f, 1035.0f}));
  EXPECT_EQ(bank.y, (std::vector<float>{50.0f, 0.0f, 30.0f}));
  EXPECT_EQ(bank.variance, (std::vector<float>{4.0f, 1.0f, 9.0f}));
  // The step stays the 10 of the BANK line, but the point left out makes the abscissae jump from
  // 1005 to 1025, so the bank may not be treated as having a constant step.
  EXPECT_FLOAT_EQ(bank.step, 10.0f);
  EXPECT_FALSE(bank.constant_step);
}

// Each case pairs a damaged text with the kind of failure and the whole message, so a change of
// wording, line number or column in the reader shows up here.
TEST(GsasBanks, DamagedFilesAreRefusedNamingTheLineAndTheField) {
  struct Case {
    std::string name, text;
    Gsas_Failure kind;
    std::string message;
  };
  const std::string bank = "BANK 1 3 1 CONST 1000 5 0 0 ";
  const std::vector<Case> cases = {
      {"an empty file", "", Gsas_Failure::no_bank_line, "the GSAS file: no line of the file is a BANK line"},
      {"no BANK line", "title\n# c\n1 2 3\n", Gsas_Failure::no_bank_line,
       "the GSAS file: no line of the file is a BANK line"},
      {"a BANK line of two items", "t\nBANK 1 10\n", Gsas_Failure::bank_line,
       "line 2, the BANK line: it gives 2 items, the bank number, the channels and the records are needed"},
      {"a letter for NCHAN", "t\nBANK 1 ten 1\n", Gsas_Failure::bank_line,
       "line 2, the BANK line: item 2 \"ten\" does not read"},
      {"a letter for a coefficient", "t\nBANK 1 3 1 CONST 1000 x5 0 0 STD\n", Gsas_Failure::bank_line,
       "line 2, the BANK line: item 6 \"x5\" does not read"},
      {"no channels", "t\nBANK 1 0 1 CONST 1000 5 0 0 STD\n", Gsas_Failure::no_channels,
       "line 2, the BANK line: the number of channels 0 is not positive"},
      {"a step of zero", "t\nBANK 1 3 1 CONST 1000 0 0 0 STD\n" + std_cw(1, 3), Gsas_Failure::bank_line,
       "line 2, the BANK line: the step BCOEF2 0.00000 of CONST binning is not positive"},
      {"RALF bins of STD data", "t\nBANK 1 3 1 RALF 1000 5 0 0 STD\n", Gsas_Failure::binning,
       "line 2, the BANK line: STD data need CONST binning, not RALF"},
      {"SLOG bins of ESD data", "t\nBANK 1 3 1 SLOG 1000 5 0 0 ESD\n", Gsas_Failure::binning,
       "line 2, the BANK line: ESD data need CONST binning, not SLOG"},
      {"LOG bins of ALT data", "t\nBANK 1 3 1 LOG 1000 5 0 0 ALT\n", Gsas_Failure::binning,
       "line 2, the BANK line: ALT data need RALF or CONST binning, not LOG"},
      {"a data type in lower case", "t\n" + bank + "std\n" + std_cw(1, 3), Gsas_Failure::data_type,
       "line 2, the BANK line: the data type \"std\" is none of STD, ESD, ALT, FXY and FXYE"},
      {"no record before the next BANK line", "t\n" + bank + "STD\nBANK 2\n", Gsas_Failure::data,
       "line 3: the bank holds no data record that reads"},
      // A record of data is read whole or refused at its line, the last one
      // too: a word or a sign alone is no number, and no record cut short.
      {"a first record that does not read", "t\n" + bank + "STD\n 1   1x0\n", Gsas_Failure::data,
       "line 3, a data record: a field holds no number (A blank inside the real number for item 1 (10f8.0) in field "
       "' 1   1x0' at column 1)"},
      {"a last record that does not read", "t\nBANK 2 30 3 CONST 1000 5 0 0 STD\n" + std_tof(1, 10) + "     1x0\n\n",
       Gsas_Failure::data,
       "line 4, a data record: a field holds no number (Bad real number for item 1 (10f8.0) in field '     1x0' at "
       "column 1)"},
      {"a sign alone in the last record, its values moved over", "t\nBANK 2 30 3 CONST 1000 5 0 0 STD\n" +
       std_tof(1, 10) + "   107.0   -   121.0\n", Gsas_Failure::data,
       "line 4, a data record: a field holds no number (A blank inside the real number for item 2 (10f8.0) in field "
       "'   -   1' at column 9)"},
      {"a last record of its full width whose last value a blank parts", "t\nBANK 2 20 2 CONST 1000 5 0 0 STD\n" +
       std_tof(1, 10) + "   100.0   101.0   102.0   103.0   104.0   105.0   106.0   107.0   108.0    1 9.\n",
       Gsas_Failure::data,
       "line 4, a data record: a field holds no number (A blank inside the real number for item 10 (10f8.0) in field "
       "'    1 9.' at column 73)"},
      {"an FXYE e of its sign alone", "t\nBANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "1030 121 -\n",
       Gsas_Failure::data,
       "line 5, an x, y, e record of the FXYE bank: Bad real number '-' for item 3 at column 10 of list input"},
      {"a deviation that is not a number", "t\n" + bank + "ESD\n   100.0     nan\n", Gsas_Failure::data,
       "line 3, point 1: the variance is not a number"},
      {"ALT positions that go back", "t\nBANK 1 2 1 CONST 32000 320 0 0 ALT\n   32000  100.0  1.0   31968  100.0  1.0\n",
       Gsas_Failure::data, "line 3, point 2: the abscissa 999.000 does not follow the one before, 1000.00"},
      {"a RALF bank of one point", "t\nBANK 1 1 1 RALF 32000 320 0 0 ALT\n   32000  100.0  1.0\n",
       Gsas_Failure::data, "line 3: a RALF bank needs two points at least"},
      {"an FXYE record of two values among the records", "t\n" + bank + "FXYE\n1000 10\n1010 10 1\n", Gsas_Failure::data,
       "line 3, an x, y, e record of the FXYE bank: the line holds too few values"},
      {"an FXYE bank of one record cut short", "t\n" + bank + "FXYE\n1000 10\n", Gsas_Failure::data,
       "line 3: the bank holds no data record that reads"},
      {"a letter in the last FXYE record", "t\n" + bank + "FXYE\n1000 10 1\n1010 ten\n", Gsas_Failure::data,
       "line 4, an x, y, e record of the FXYE bank: Bad real number 'ten' for item 2 at column 6 of list input"},
      {"an FXYE x that goes back", "t\n" + bank + "FXYE\n1000 10 1\n990 10 1\n", Gsas_Failure::data,
       "line 4, an x, y, e record of the FXYE bank: x 990.000 does not follow the x before it, 1000.00"},
      // A fixed-column record short, blank or damaged among the records of
      // its bank: the records after it would be dropped (or their points
      // shifted), so the bank is refused at its line.
      {"an STD record cut short among the records", "t\nBANK 1 30 3 CONST 1000 5 0 0 STD\n" + std_tof(1, 10) +
       std_tof(11, 14) + std_tof(15, 24), Gsas_Failure::data,
       "line 4, a data record: it holds 4 of its 10 points whole, and data records follow it; only the last record "
       "of a bank may be short"},
      {"an ESD record cut inside a field among the records", "t\nBANK 1 15 3 CONST 1000 5 0 0 ESD\n" + esd(1, 5) +
       esd(6, 8).substr(0, 40) + "\n" + esd(11, 15), Gsas_Failure::data,
       "line 4, a data record: it holds 2 of its 5 points whole, and data records follow it; only the last record "
       "of a bank may be short"},
      {"an ALT record cut short among the records", "t\nBANK 1 12 3 CONST 32000 320 0 0 ALT\n" + alt(1, 4) +
       alt(5, 7) + alt(9, 12), Gsas_Failure::data,
       "line 4, a data record: it holds 3 of its 4 points whole, and data records follow it; only the last record "
       "of a bank may be short"},
      {"a blank line among the records", "t\nBANK 1 30 3 CONST 1000 5 0 0 STD\n" + std_tof(1, 10) + "\n" +
       std_tof(11, 20), Gsas_Failure::data,
       "line 4, a data record: it is blank, and data records follow it; only the last record of a bank may be "
       "short"},
      {"a record that does not read among the records", "t\nBANK 1 30 3 CONST 1000 5 0 0 STD\n" + std_tof(1, 10) +
       " 1   1x0\n\n" + std_tof(11, 20), Gsas_Failure::data,
       "line 4, a data record: it does not read, and data records follow it; only the last record of a bank may "
       "be short"},
      {"a NaN in an FXYE record", "t\n" + bank + "FXYE\n1000 10 1\n1010 nan 1\n1020 10 1\n", Gsas_Failure::data,
       "line 4, an x, y, e record of the FXYE bank: x, y and e must be finite numbers"},
      // A blank line among the records of a free-format bank, or a record of
      // a value more than a point has (at the first, a middle and the last
      // record): a point would be lost.
      {"a blank line among the FXYE records", "t\n" + bank + "FXYE\n1000 10 1\n\n1020 10 1\n", Gsas_Failure::data,
       "line 4, an x, y, e record of the FXYE bank: it is blank, and data records follow it; only the last record "
       "of a bank may be short"},
      {"a blank first FXYE record", "t\n" + bank + "FXYE\n  \n1010 10 1\n1020 10 1\n", Gsas_Failure::data,
       "line 3, an x, y, e record of the FXYE bank: it is blank, and data records follow it; only the last record "
       "of a bank may be short"},
      {"a blank line among the FXY records", "t\n" + bank + "FXY\n1000 10\n\t\n1020 10\n", Gsas_Failure::data,
       "line 4, an x, y record of the FXY bank: it is blank, and data records follow it; only the last record of a "
       "bank may be short"},
      {"a first FXYE record of four values", "t\n" + bank + "FXYE\n1000 10 1 7.0\n1010 10 1\n1020 10 1\n",
       Gsas_Failure::data,
       "line 3, an x, y, e record of the FXYE bank: it holds 4 values, where a record holds the 3 of a point (x, y "
       "and e)"},
      {"a middle FXYE record of four values", "t\n" + bank + "FXYE\n1000 10 1\n1010,10,1,7.0\n1020 10 1\n",
       Gsas_Failure::data,
       "line 4, an x, y, e record of the FXYE bank: it holds 4 values, where a record holds the 3 of a point (x, y "
       "and e)"},
      {"a last FXYE record of four values", "t\n" + bank + "FXYE\n1000 10 1\n1010 10 1\n1020\t10\t1\t7.0\n",
       Gsas_Failure::data,
       "line 5, an x, y, e record of the FXYE bank: it holds 4 values, where a record holds the 3 of a point (x, y "
       "and e)"},
      {"an FXY record of three values", "t\n" + bank + "FXY\n1000 10\n1010 10 1\n1020 10\n", Gsas_Failure::data,
       "line 4, an x, y record of the FXY bank: it holds 3 values, where a record holds the 2 of a point (x and y)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bank read;
    // All cases are read as time of flight, so STD records are taken as ten fields of eight
    // columns.
    EXPECT_FALSE(read_bank(c.text, read, {.time_of_flight = true}));
    EXPECT_TRUE(Err_Gsas);
    // The kind is what a program can act on and the message is what a user reads; both are
    // compared, since one can be right while the other is wrong.
    EXPECT_EQ(Err_Gsas_Kind, c.kind);
    EXPECT_EQ(Err_Gsas_Message, c.message);
    // A refused bank holds no point.
    EXPECT_TRUE(read.x.empty() && read.y.empty() && read.variance.empty());
  }
}

// The declared count must not decide how much memory is taken: one vector of 2000000000 floats
// would need 8 GB. The four points in the file are read and the bank is reported as not whole.
TEST(GsasBanks, ABankLineDeclaringMorePointsThanTheFileCouldHoldReadsWhatItHolds) {
  Bank bank;
  ASSERT_TRUE(read_bank("t\nBANK 1 2000000000 1 CONST 1000 5 0 0 STD\n" + std_cw(1, 4), bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.read, 4);
  EXPECT_FALSE(bank.whole());
}

// Abscissae are divided by 100 as for the other constant-wavelength data, so 1010 reads as 10.1.
TEST(GsasBanks, FxyBanks) {
  // x and y only: the variance is |y|, and a zero count stays a point.
  const std::string text = "t\nBANK 1 3 3 CONST 1000 10 0 0 FXY\n1000 25\n1010 0\n1020 16\n";
  Bank bank;
  ASSERT_TRUE(read_bank(text, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.x, (std::vector<float>{10.0f, 10.1f, 10.2f}));
  EXPECT_EQ(bank.y, (std::vector<float>{25.0f, 0.0f, 16.0f}));
  EXPECT_EQ(bank.variance, (std::vector<float>{25.0f, 0.0f, 16.0f}));
  // Unlike an FXYE point with zero y and zero e, an FXY point of zero intensity is not counted as
  // without weight. It stays in the vectors with a variance of 0.
  EXPECT_EQ(bank.without_weight, 0);
  // A record with its x alone is refused when another record follows it, because a point inside
  // the bank would be lost.
  EXPECT_FALSE(read_bank("t\nBANK 1 3 3 CONST 1000 10 0 0 FXY\n1000\n1010 5\n", bank));
  EXPECT_EQ(Err_Gsas_Message, "line 3, an x, y record of the FXY bank: the line holds too few values");
  // Its last record cut short ends it, as it ends an FXYE bank.
  ASSERT_TRUE(read_bank("t\nBANK 1 3 3 CONST 1000 10 0 0 FXY\n1000 25\n1010 1\n102", bank)) << Err_Gsas_Message;
  EXPECT_EQ(Short_Bank_Message(bank), "GSAS bank 1: the BANK line declares 3 points, only 2 were read (line 5 is cut short)");
}

// Asks the question before the heading and again after the first bank. The answer may pass over
// comments, blank lines and surplus lines, but it must leave the next BANK line to be read.
TEST(GsasBanks, WhetherAnotherBankFollows) {
  struct Case {
    std::string name, after;
    bool follows;
    int line;  // where the file stands after the question
    // Zero stands for no further bank, and the second read is then left out.
    int next_bank = 0;  // the bank read next, when one follows
  };
  const std::string first = "t\nBANK 1 2 1 CONST 1000 5 0 0 STD\n" + std_cw(1, 2);
  const std::vector<Case> cases = {
      {"the end of the file", "", false, 3},
      {"comment and blank lines to the end", "# end\n\n   \n", false, 6},
      {"a BANK line after comments", "# next\n\nBANK 2 2 1 CONST 2000 5 0 0 STD\n" + std_cw(1, 2), true, 5, 2},
      // Lines beyond the points of the bank before belong to no bank.
      {"a line that is no BANK line", "stray text\n", false, 4},
      {"the last record written twice", std_cw(1, 2), false, 4},
      {"a record beyond the points, then a BANK line", std_cw(3, 4) + "BANK 2 2 1 CONST 2000 5 0 0 STD\n" + std_cw(1, 2),
       true, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fio::Unit_Redirect in(unit, first + c.after);
    File_Position at;
    // A position that has not reached the heading counts as having a bank ahead. The question must
    // not use up the title or the first BANK line, as the read below goes on from the same
    // position.
    EXPECT_TRUE(Another_Bank_Follows(unit, at)) << "before the heading";
    Bank bank;
    ASSERT_TRUE(Read_Gsas_Bank(unit, {}, at, bank)) << Err_Gsas_Message;
    EXPECT_EQ(Another_Bank_Follows(unit, at), c.follows);
    EXPECT_EQ(at.line, c.line);
    if (c.next_bank > 0) {
      ASSERT_TRUE(Read_Gsas_Bank(unit, {}, at, bank)) << Err_Gsas_Message;
      EXPECT_EQ(bank.bank_line.IBANK, c.next_bank);
      // The next BANK line is the one directly after the line where the question stopped.
      EXPECT_EQ(bank.bank_line_number, c.line + 1);
    }
  }
}

TEST(GsasBanks, AnFxyeBankCutShortBeforeTheNextBankLeavesItsBankLineToIt) {
  const std::string text = "t\nBANK 1 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "1030 11\n\n" +
                           "BANK 2 2 2 CONST 2000 10 0 0 FXYE\n" + fxye(1, 2);
  fio::Unit_Redirect in(unit, text);
  File_Position at;
  Bank bank;
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.read, 2);
  EXPECT_EQ(bank.ended, "line 5 is cut short");
  // Asking between the two reads must change neither the bank that comes next nor its line number.
  ASSERT_TRUE(Another_Bank_Follows(unit, at));
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.bank_line.IBANK, 2);
  EXPECT_EQ(bank.bank_line_number, 7);
  EXPECT_TRUE(bank.whole());
}

TEST(GsasBanks, RecordsBeyondTheDeclaredPointsBelongToNoBank) {
  // A neutron file that writes its last record again, and a file of one
  // record more than its points, between two banks and at the end: each
  // bank reads its own points, the next BANK line is found past them.
  const std::string text = "t\nBANK 1 12 2 CONST 1000 5 0 0 STD\n" + std_tof(1, 12) + std_tof(11, 12) +
                           "BANK 2 3 1 CONST 2000 10 0 0 ESD\n" + esd(1, 3) + esd(7, 9) + "\n";
  fio::Unit_Redirect in(unit, text);
  File_Position at;
  Bank bank;
  ASSERT_TRUE(Another_Bank_Follows(unit, at));
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  EXPECT_TRUE(bank.whole());
  // The last intensity is that of point 12, so the repeated record has neither been added nor
  // overwritten anything.
  EXPECT_EQ(bank.y.back(), y_of(12));
  ASSERT_TRUE(Another_Bank_Follows(unit, at));
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.bank_line.IBANK, 2);
  EXPECT_EQ(bank.bank_line_number, 6);
  // Points 7 to 9 of the surplus record must not appear, nor replace the three points of the bank.
  EXPECT_EQ(bank.y, (std::vector<float>{y_of(1), y_of(2), y_of(3)}));
  EXPECT_FALSE(Another_Bank_Follows(unit, at));
  // Read without the question, the end of the file stands where the next
  // BANK line should.
  EXPECT_FALSE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank));
  EXPECT_EQ(Err_Gsas_Message, "the GSAS file, the BANK line: the file ends after line 9");
}

TEST(GsasBanks, AShortBankSaysWhereItsReadingEnded) {
  struct Case {
    std::string name, text;
    bool tof;
    std::string message;
  };
  // Thirty points in three records of ten, so 10, 20 or 25 written points are one full record,
  // two, or two and a half.
  const std::string std_line = "BANK 2 30 3 CONST 1000 5 0 0 STD\n";
  // An FXYE field has no fixed width, so a cut can be seen only when the field does not read:
  // "1.5E" ends the bank, while "9." is a number and its record stays a third point. The message
  // also follows the count, "only 1 was read" against "only 2 were read", and a whole bank gives
  // an empty message even with surplus records after it.
  const std::vector<Case> cases = {
      {"the end of the file", std_line + std_cw(1, 20), false,
       "GSAS bank 2: the BANK line declares 30 points, only 20 were read (the file ends after line 3)"},
      {"a last record cut short", std_line + std_cw(1, 25), false,
       "GSAS bank 2: the BANK line declares 30 points, only 25 were read (line 4 is cut short)"},
      {"a field cut inside", "BANK 2 20 2 CONST 1000 5 0 0 STD\n" + std_tof(1, 10) + "     100     1\n", true,
       "GSAS bank 2: the BANK line declares 20 points, only 11 were read (line 3 is cut short)"},
      {"a blank line at the end", std_line + std_cw(1, 10) + "\n\n", false,
       "GSAS bank 2: the BANK line declares 30 points, only 10 were read (line 3 is blank)"},
      {"a last record cut short before the next bank", std_line + std_cw(1, 25) + "\nBANK 3 1 1 CONST 1000 5 0 0 STD\n" +
       std_cw(1, 1), false, "GSAS bank 2: the BANK line declares 30 points, only 25 were read (line 4 is cut short)"},
      {"a last ESD record cut short", "BANK 2 10 2 CONST 1000 5 0 0 ESD\n" + esd(1, 5) + esd(6, 8), false,
       "GSAS bank 2: the BANK line declares 10 points, only 8 were read (line 3 is cut short)"},
      {"a \"#\" line", std_line + std_cw(1, 10) + "# more to come\n", false,
       "GSAS bank 2: the BANK line declares 30 points, only 10 were read (line 3 is a \"#\" line)"},
      {"the next BANK line", std_line + std_cw(1, 10) + "BANK 3 1 1 CONST 1000 5 0 0 STD\n" + std_cw(1, 1), false,
       "GSAS bank 2: the BANK line declares 30 points, only 10 were read (line 3 is the next BANK line)"},
      {"an FXYE bank at the end of the file", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 1), true,
       "GSAS bank 2: the BANK line declares 6 points, only 1 was read (the file ends after line 2)"},
      {"an FXYE bank before a \"#\" line", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "# end\n", true,
       "GSAS bank 2: the BANK line declares 6 points, only 2 were read (line 4 is a \"#\" line)"},
      {"a whole bank", "BANK 2 3 1 CONST 1000 5 0 0 STD\n" + std_cw(1, 3) + std_cw(1, 3), false, ""},
      // The last record of an FXYE bank cut short: inside its second or its
      // third field, before blank lines, the next BANK line or a "#" line.
      {"an FXYE record cut inside its y", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "     1030.00     12", true,
       "GSAS bank 2: the BANK line declares 6 points, only 2 were read (line 4 is cut short)"},
      {"an FXYE record cut after its x, then blank lines", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "1030\n\n  \n",
       true, "GSAS bank 2: the BANK line declares 6 points, only 2 were read (line 4 is cut short)"},
      {"an FXYE e cut to what is no number", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "1030 121 1.5E\n", true,
       "GSAS bank 2: the BANK line declares 6 points, only 2 were read (line 4 is cut short)"},
      {"an FXYE e cut that still reads stays a point", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "1030 121 9.\n",
       true, "GSAS bank 2: the BANK line declares 6 points, only 3 were read (the file ends after line 4)"},
      {"an FXYE record cut short before a \"#\" line", "BANK 2 6 6 CONST 1000 10 0 0 FXYE\n" + fxye(1, 2) + "1030 1\n# end\n",
       true, "GSAS bank 2: the BANK line declares 6 points, only 2 were read (line 4 is cut short)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bank bank;
    ASSERT_TRUE(read_bank(c.text, bank, {.time_of_flight = c.tof})) << Err_Gsas_Message;
    EXPECT_EQ(Short_Bank_Message(bank), c.message);
    // A reason for ending must be present exactly when points are lacking.
    EXPECT_EQ(bank.ended.empty(), bank.whole());
  }
}

// ------------------------------------------------ the files every program reads

// The outside reader: the points of each GSAS file (arguments: the file and
// 1 for time of flight, 0 for constant wavelength), its fixed fields read by
// numpy from the columns of the points that each record holds whole, the
// free-format records by numpy too, and the x, y and variance of each point
// made by the rules of the data type. Prints "<file> <records read> <points>"
// and then one "x y variance" line per point. Ends with 77 without numpy.
const char* const outside_reader = R"(import sys
try:
    import numpy as np
except ImportError:
    sys.exit(77)

LAYOUTS = {'STD_CW': ([2, 6], 10), 'STD_TOF': ([8], 10), 'ESD': ([8, 8], 5), 'ALT': ([8, 7, 5], 4)}

def whole_points(record, widths, per):
    width = sum(widths)
    n = min(per, len(record.rstrip()) // width)
    if n == 0:
        return []
    values = np.genfromtxt([record[:n * width]], delimiter=widths * n, dtype=float)
    return np.atleast_1d(values).reshape(n, len(widths)).tolist()

def read(path, tof):
    lines = open(path).read().split('\n')
    k = next(i for i, l in enumerate(lines) if l.startswith('BANK'))
    per_bin = any('multiplied by' in l.lower() and 'bin width' in l.lower() for l in lines[:k])
    items = lines[k][4:80].split()
    nchan, bintyp = int(items[1]), items[3]
    c = [float(v) for v in items[4:8]]
    dattyp = items[8] if len(items) > 8 else 'STD'
    divisor = 1.0 if tof else 100.0
    rows = []
    for line in lines[k + 1:]:
        if len(rows) >= nchan or line.startswith('BANK') or line.startswith('#'):
            break
        if dattyp in ('FXYE', 'FXY'):
            fields = 3 if dattyp == 'FXYE' else 2
            values = line.split()
            if not values:
                continue
            if len(values) < fields:
                break
            row = [float(v) for v in values[:fields]]
            rows.append(row if dattyp == 'FXYE' else row + [abs(row[1]) ** 0.5])
            continue
        key = dattyp if dattyp != 'STD' else ('STD_TOF' if tof else 'STD_CW')
        widths, per = LAYOUTS[key]
        points = whole_points(line, widths, per)
        wanted = min(per, nchan - len(rows))
        rows.extend(points[:wanted])
        if len(points) < wanted:
            break
    a = np.array(rows, dtype=float)
    grid = c[0] / divisor + np.arange(len(a)) * (c[1] / divisor)
    if dattyp == 'STD':
        y = a[:, -1]
        counters = np.ones(len(a)) if tof else np.where(a[:, 0] <= 0, 1.0, a[:, 0])
        x, var = grid, np.abs(y) / counters
    elif dattyp == 'ESD':
        x, y, var = grid, a[:, 0], a[:, 1] ** 2
    elif dattyp == 'ALT':
        x, y, e = a[:, 0] / 32.0, a[:, 1], a[:, 2]
        if bintyp == 'RALF':
            d = np.diff(x)
            x, y, e = x[:-1], 1000.0 * y[:-1] / d, 1000.0 * e[:-1] / d
        var = e ** 2
    else:
        x, y, e = a[:, 0] / divisor, a[:, 1], a[:, 2]
        keep = ~((y == 0) & (e == 0)) if dattyp == 'FXYE' else np.ones(len(x), dtype=bool)
        if per_bin:
            if bintyp in ('CONST', 'CONS'):
                w = np.full(len(x), c[1] / divisor)
            elif bintyp == 'SLOG':
                w = x * c[2]
            else:
                w = np.diff(x)
                x, y, e, keep = x[:-1], y[:-1], e[:-1], keep[:-1]
            x, y, e = x + w / 2, y / w, e / w
        x, y, e = x[keep], y[keep], e[keep]
        var = e ** 2
    print(path, len(a), len(y))
    for xi, yi, vi in zip(x, y, var):
        print(repr(float(xi)), repr(float(yi)), repr(float(vi)))

for path, tof in zip(sys.argv[1::2], sys.argv[2::2]):
    read(path, tof == '1')
)";

// What the script reports for one file. `records` counts the rows read and `points` those left
// after the rules of the data type. They differ when an FXYE point has no weight, or when the last
// record just closes the last bin, as with RALF.
struct Outside_Bank {
  int records = 0;
  std::vector<std::array<double, 3>> points;
};

// Writes the test files to a scratch directory, has the script read them all in one run, and
// compares its numbers with those of Read_Gsas_Bank. Both work from the same bytes but share no
// reading code, so a wrong column or rule in either shows as a difference.
TEST(GsasBanks, TheFilesEveryProgramReadsReadAsNumpyReadsThem) {
  const tool_tests::Scratch_Directory dir("gsas_outside_reader");
  const std::vector<gsas_test_files::File> files = gsas_test_files::files();
  // The script comes first, followed by a pair of arguments for each file: its name and "1" or "0"
  // for time of flight. The names have no directory because the program is run inside the scratch
  // directory.
  std::vector<std::string> args{(dir / "outside_reader.py").string()};
  tool_tests::write_file(dir / "outside_reader.py", outside_reader);
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::string text;
    for (const std::string& line : files[k].lines) text += line + "\n";
    // The name is also the key in the script's output. It holds no blank, so the stream below
    // reads it back as one word, and the second loop builds it again from the same index.
    const std::string name = "f" + std::to_string(k) + ".gsa";
    tool_tests::write_file(dir / name, text);
    args.push_back(name);
    args.push_back(files[k].tof ? "1" : "0");
  }
  const tool_tests::Program_Run run = tool_tests::run_program("/usr/bin/python3", args, "", dir.path);
  // 77 is the script's own exit when numpy is not installed, and 127 is the usual status of a
  // command that was not found. A machine without the tools skips the test; another status than 0
  // fails it with the output shown.
  if (run.status == 77 || run.status == 127 || run.status == -1) GTEST_SKIP() << "no python3 with numpy";
  ASSERT_EQ(run.status, 0) << run.output;
  std::map<std::string, Outside_Bank> outside;
  std::istringstream out(run.output);
  // Each block is a name, the records, the number of points and then that many triples. The count
  // has to be read before the triples, as nothing else marks where the next name starts. The loop
  // ends when no further name can be read.
  for (std::string name; out >> name;) {
    Outside_Bank& b = outside[name];
    std::size_t points = 0;
    out >> b.records >> points;
    b.points.resize(points);
    for (auto& p : b.points) out >> p[0] >> p[1] >> p[2];
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    const gsas_test_files::File& f = files[k];
    SCOPED_TRACE(f.name);
    const std::string name = "f" + std::to_string(k) + ".gsa";
    // Checked before the lookup, because operator[] would insert an empty entry for a file the
    // script did not report.
    ASSERT_EQ(outside.count(name), 1u);
    const Outside_Bank& expected = outside[name];
    const int file_unit = 62;
    ASSERT_EQ(fio::open_unit(file_unit, (dir / name).string()), 0);
    File_Position at;
    Bank bank;
    const bool read = Read_Gsas_Bank(file_unit, {.time_of_flight = f.tof}, at, bank);
    // Closed before the result is asserted: a failed ASSERT leaves the test at once, and the unit
    // would stay open.
    fio::close_unit(file_unit);
    ASSERT_TRUE(read) << Err_Gsas_Message;
    EXPECT_EQ(bank.read, f.written);
    // The count must agree with the number the file was written with and, independently, with what
    // numpy found.
    EXPECT_EQ(bank.read, expected.records);
    EXPECT_EQ(bank.bank_line.IBANK, f.bank);
    EXPECT_EQ(Short_Bank_Message(bank), f.message);
    // The loop below indexes both sides with one counter, so the sizes must be equal first.
    ASSERT_EQ(bank.y.size(), expected.points.size());
    for (std::size_t i = 0; i < bank.y.size(); ++i) {
      SCOPED_TRACE("point " + std::to_string(i + 1));
      const std::array<double, 3>& p = expected.points[i];
      // The reader keeps floats and numpy doubles, so each limit has a relative part and a small
      // absolute one for values near zero. At x = 1000 the allowed difference is about 0.002.
      // Squaring a deviation doubles its relative error, and the variance is given the wider
      // factor of 5.0e-6.
      ASSERT_NEAR(bank.x[i], p[0], 2.0e-6 * std::fabs(p[0]) + 1.0e-6);
      ASSERT_NEAR(bank.y[i], p[1], 2.0e-6 * std::fabs(p[1]) + 1.0e-6);
      ASSERT_NEAR(bank.variance[i], p[2], 5.0e-6 * std::fabs(p[2]) + 1.0e-6);
    }
  }
}

}  // namespace
