// The GSAS reader: banks shorter than their BANK line (a last record
// missing, a last record cut short, a trailing blank line) read as the
// points the file holds; banks read one after another and by number; and
// damaged files refused with the kind of failure, the line and the field.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_gsas_files.h"

using namespace tlvr::gsas_files;
namespace fio = tlvr::fortran_io;

namespace {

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
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += point(i);
    if ((i - first + 1) % per == 0 || i == last) text += "\n";
  }
  return text;
}

// The values each data type writes for point i.
float y_of(int i) { return static_cast<float>(100 + 7 * i); }
float e_of(int i) { return static_cast<float>(2 + i % 5); }
int counter_of(int i) { return 1 + i % 3; }

std::string std_cw(int first, int last) {
  return records(first, last, 10, [](int i) { return fio::fmt("(i2,f6.0)", counter_of(i), y_of(i)); });
}
std::string std_tof(int first, int last) {
  return records(first, last, 10, [](int i) { return fio::fmt("(f8.1)", y_of(i)); });
}
std::string esd(int first, int last) {
  return records(first, last, 5, [](int i) { return fio::fmt("(2f8.1)", y_of(i), e_of(i)); });
}
// ALT triplets at 32 (1000 + 10 i), intensities and deviations with their
// decimal points.
std::string alt(int first, int last) {
  return records(first, last, 4, [](int i) {
    return fio::fmt("(f8.0,f7.1,f5.1)", static_cast<float>(32 * (1000 + 10 * i)), y_of(i), e_of(i));
  });
}
std::string fxye(int first, int last) {
  return records(first, last, 1, [](int i) {
    return fio::fmt("(f12.2,2f12.3)", static_cast<float>(1000 + 10 * i), y_of(i), e_of(i));
  });
}

TEST(GsasBanks, ShortBanksHoldThePointsOfTheFileAndNoOther) {
  struct Case {
    std::string name, bank_line, records;
    bool tof;
    int read;
    // The last point kept: x, y, variance.
    std::array<float, 3> last;
  };
  const auto cw = [](int i) -> std::array<float, 3> {
    return {10.0f + static_cast<float>(i - 1) * 0.05f, y_of(i), y_of(i) / static_cast<float>(counter_of(i))};
  };
  const auto grid = [](int i, float var) -> std::array<float, 3> {
    return {1000.0f + static_cast<float>(i - 1) * 5.0f, y_of(i), var};
  };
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
    EXPECT_EQ(bank.whole(), c.read == bank.bank_line.NCHAN);
    ASSERT_EQ(bank.y.size(), static_cast<std::size_t>(c.read));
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
  EXPECT_FLOAT_EQ(bank.first, 20.0f);
  EXPECT_FLOAT_EQ(bank.x[2], 20.2f);
  EXPECT_TRUE(bank.heading.empty());
  // The end of the file where a third BANK line should stand.
  EXPECT_FALSE(Read_Gsas_Bank(unit, {}, at, bank));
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
  fio::Unit_Redirect again(unit, short_line);
  at = {};
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  ASSERT_TRUE(Read_Gsas_Bank(unit, {.time_of_flight = true}, at, bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.bank_line.BINTYP, "CONST");
  EXPECT_FLOAT_EQ(bank.step, 5.0f);
  // ... but its data type is STD.
  EXPECT_EQ(bank.bank_line.DATTYP, "STD");
  EXPECT_EQ(bank.bank_line.items, 3);
}

TEST(GsasBanks, FxyeBanksDividedByTheirBinWidths) {
  // Constant bins of 10: y and e over 10, x at the middle; a zero count of
  // zero e has no weight and is left out.
  const std::string text = "t\n# with Y multiplied by the bin widths.\nBANK 1 4 4 CONS 1000 10 0 0 FXYE\n"
                           "1000 500 20\n1010 0 0\n1020 0 10\n1030 300 30\n";
  Bank bank;
  ASSERT_TRUE(read_bank(text, bank, {.time_of_flight = true})) << Err_Gsas_Message;
  EXPECT_TRUE(bank.divided_by_bin_width);
  EXPECT_EQ(bank.read, 4);
  EXPECT_EQ(bank.without_weight, 1);
  EXPECT_EQ(bank.x, (std::vector<float>{1005.0f, 1025.0f, 1035.0f}));
  EXPECT_EQ(bank.y, (std::vector<float>{50.0f, 0.0f, 30.0f}));
  EXPECT_EQ(bank.variance, (std::vector<float>{4.0f, 1.0f, 9.0f}));
  EXPECT_FLOAT_EQ(bank.step, 10.0f);
  EXPECT_FALSE(bank.constant_step);
}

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
       "line 2, the BANK line: the data type \"std\" is none of STD, ESD, ALT and FXYE"},
      {"no record before the next BANK line", "t\n" + bank + "STD\nBANK 2\n", Gsas_Failure::data,
       "line 3: the bank holds no data record that reads"},
      {"a first record that does not read", "t\n" + bank + "STD\n 1   1x0\n", Gsas_Failure::data,
       "line 3: the bank holds no data record that reads"},
      {"a deviation that is not a number", "t\n" + bank + "ESD\n   100.0     nan\n", Gsas_Failure::data,
       "line 3, point 1: the variance is not a number"},
      {"ALT positions that go back", "t\nBANK 1 2 1 CONST 32000 320 0 0 ALT\n   32000  100.0  1.0   31968  100.0  1.0\n",
       Gsas_Failure::data, "line 3, point 2: the abscissa 999.000 does not follow the one before, 1000.00"},
      {"a RALF bank of one point", "t\nBANK 1 1 1 RALF 32000 320 0 0 ALT\n   32000  100.0  1.0\n",
       Gsas_Failure::data, "line 3: a RALF bank needs two points at least"},
      {"an FXYE record of two values", "t\n" + bank + "FXYE\n1000 10\n", Gsas_Failure::data,
       "line 3, an x, y, e record of the FXYE bank: the line holds too few values"},
      {"an FXYE x that goes back", "t\n" + bank + "FXYE\n1000 10 1\n990 10 1\n", Gsas_Failure::data,
       "line 4, an x, y, e record of the FXYE bank: x 990.000 does not follow the x before it, 1000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bank read;
    EXPECT_FALSE(read_bank(c.text, read, {.time_of_flight = true}));
    EXPECT_TRUE(Err_Gsas);
    EXPECT_EQ(Err_Gsas_Kind, c.kind);
    EXPECT_EQ(Err_Gsas_Message, c.message);
    // A refused bank holds no point.
    EXPECT_TRUE(read.x.empty() && read.y.empty() && read.variance.empty());
  }
}

TEST(GsasBanks, ABankLineDeclaringMorePointsThanTheFileCouldHoldReadsWhatItHolds) {
  Bank bank;
  ASSERT_TRUE(read_bank("t\nBANK 1 2000000000 1 CONST 1000 5 0 0 STD\n" + std_cw(1, 4), bank)) << Err_Gsas_Message;
  EXPECT_EQ(bank.read, 4);
  EXPECT_FALSE(bank.whole());
}

}  // namespace
