// GSAS files: finding the bank, the three data types and their bin types,
// variances, and banks that are damaged or cut short, as the library's GSAS
// reader reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

class GsasFiles : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

void read_gsas(const std::string& text, Powder_Pattern_Type& p, std::optional<std::string> tof = std::nullopt) {
  tlvr::fortran_io::Unit_Redirect unit(powder_patterns_test::reader_unit, text);
  if (tof)
    Parse_Gsas_File(powder_patterns_test::reader_unit, p, *tof);
  else
    Parse_Gsas_File(powder_patterns_test::reader_unit, p);
}

// Records of `per` points each, every point printed by `point(i)` (i from 0).
template <class F>
std::string records(int n, int per, F point) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += point(i);
    if ((i + 1) % per == 0 || i + 1 == n) text += "\n";
  }
  return text;
}

std::string fixed(const char* format, double value) {
  char f[32];
  std::snprintf(f, sizeof f, format, value);
  return f;
}

std::string std_cw(int n, int counter = 1) {
  return records(n, 10, [counter](int i) {
    char f[16];
    std::snprintf(f, sizeof f, "%2d%6d", counter, 100 + i);
    return std::string(f);
  });
}

// ALT triples: positions 32 (1000 + 10 i) for a step of 10 units of x; the
// intensity and deviation fields, written without a decimal point, have
// four and two implied decimals (f7.4, f5.2): 50 + i and 5 read as
// (50 + i) / 10000 and 0.05.
std::string alt(int n) {
  return records(n, 4, [](int i) {
    char f[32];
    std::snprintf(f, sizeof f, "%8d%7d%5d", 32 * (1000 + 10 * i), 50 + i, 5);
    return std::string(f);
  });
}

TEST_F(GsasFiles, BankRecordsAndDataTypes) {
  struct Case {
    std::string name, text;
    std::optional<std::string> tof;
    int npoints;
    float x_min, step, x_max;
    bool constant_step;
    // Point 1 and point npoints: x, y, variance.
    std::vector<float> first, last;
  };
  const std::string cw_bank = "BANK 1 25 3 CONST 1000.0 5.0 0 0 STD\n";
  const Case cases[] = {
      {"first record is the BANK record", cw_bank + std_cw(25), std::nullopt, 25, 10.0f, 0.05f, 11.2f, true,
       {10.0f, 100.0f, 100.0f}, {11.2f, 124.0f, 124.0f}},
      {"constant wavelength STD, counters 4", "title\n" + cw_bank + std_cw(25, 4), std::nullopt, 25, 10.0f, 0.05f,
       11.2f, true, {10.0f, 100.0f, 25.0f}, {11.2f, 124.0f, 31.0f}},
      {"counter 0 gives the variance |y|", "title\n" + cw_bank + std_cw(25, 0), std::nullopt, 25, 10.0f, 0.05f,
       11.2f, true, {10.0f, 100.0f, 100.0f}, {11.2f, 124.0f, 124.0f}},
      {"negative counters count as 1", "title\n" + cw_bank + std_cw(25, -2), std::nullopt, 25, 10.0f, 0.05f,
       11.2f, true, {10.0f, 100.0f, 100.0f}, {11.2f, 124.0f, 124.0f}},
      {"bank 2 then bank 1", "title\nBANK 2 25 3 CONST 2000.0 5.0 0 0 STD\n" + std_cw(25, 9) + cw_bank + std_cw(25),
       std::nullopt, 25, 10.0f, 0.05f, 11.2f, true, {10.0f, 100.0f, 100.0f}, {11.2f, 124.0f, 124.0f}},
      {"time-of-flight STD, bank 2", "title\nBANK 2 12 2 CONST 1000.0 5.0 0 0\n" +
           records(12, 10, [](int i) { return fixed("%8.1f", 300.5 + i); }),
       "TOF2", 12, 1000.0f, 5.0f, 1055.0f, true, {1000.0f, 300.5f, 300.5f}, {1055.0f, 311.5f, 311.5f}},
      // A file of one bank that is not bank 1 (time-of-flight files of bank
      // 2 or 4 alone): that bank, for "TOF" and for constant wavelength.
      {"time-of-flight STD, bank 4 alone, no bank named", "title\nBANK 4 12 2 CONST 1000.0 5.0 0 0\n" +
           records(12, 10, [](int i) { return fixed("%8.1f", 300.5 + i); }),
       "TOF", 12, 1000.0f, 5.0f, 1055.0f, true, {1000.0f, 300.5f, 300.5f}, {1055.0f, 311.5f, 311.5f}},
      {"constant-wavelength STD, bank 2 alone", "t\nBANK 2 25 3 CONST 1000.0 5.0 0 0 STD\n" + std_cw(25, 4),
       std::nullopt, 25, 10.0f, 0.05f, 11.2f, true, {10.0f, 100.0f, 25.0f}, {11.2f, 124.0f, 31.0f}},
      {"ESD", "t\nBANK 1 6 2 CONST 1000.0 5.0 0 0 ESD\n" +
           records(6, 5, [](int i) { return fixed("%8.1f", 40.0 + i) + fixed("%8.1f", 2.0 + i); }),
       "TOF", 6, 1000.0f, 5.0f, 1025.0f, true, {1000.0f, 40.0f, 4.0f}, {1025.0f, 45.0f, 49.0f}},
      // Bins 10 wide: counts per 1000 units are 100 times the counts.
      {"ALT RALF, 100 positions", "t\nBANK 1 100 25 RALF 32000 320 0 0 ALT\n" + alt(100), "TOF", 99, 1000.0f,
       10.0f, 1980.0f, false, {1000.0f, 0.5f, 25.0f}, {1980.0f, 1.48f, 25.0f}},
      // x is scaled; the coefficients, in the positions' 1/32 units, would
      // start the range beyond its end: the range is that of the points.
      {"ALT CONST", "t\nBANK 1 8 2 CONST 32000 320 0 0 ALT\n" + alt(8), "TOF", 8, 1000.0f, 10.0f, 1070.0f, true,
       {1000.0f, 0.005f, 0.0025f}, {1070.0f, 0.0057f, 0.0025f}},
      // The first BANK line after a heading of any length.
      {"BANK on record 8", "t\n1\n2\n3\n4\n5\n# 6\n" + cw_bank + std_cw(25), std::nullopt, 25, 10.0f, 0.05f, 11.2f,
       true, {10.0f, 100.0f, 100.0f}, {11.2f, 124.0f, 124.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    p.monitor = 7.0f;
    read_gsas(c.text, p, c.tof);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.npoints, c.npoints);
    EXPECT_FLOAT_EQ(p.x_min, c.x_min);
    EXPECT_FLOAT_EQ(p.step, c.step);
    EXPECT_FLOAT_EQ(p.x_max, c.x_max);
    EXPECT_EQ(p.constant_step, c.constant_step);
    EXPECT_EQ(p.monitor, 0.0f);
    const std::size_t last = static_cast<std::size_t>(c.npoints) - 1;
    EXPECT_FLOAT_EQ(p.x[0], c.first[0]);
    EXPECT_FLOAT_EQ(p.y[0], c.first[1]);
    EXPECT_FLOAT_EQ(p.sigma[0], c.first[2]);
    EXPECT_FLOAT_EQ(p.x[last], c.last[0]);
    EXPECT_FLOAT_EQ(p.y[last], c.last[1]);
    EXPECT_FLOAT_EQ(p.sigma[last], c.last[2]);
    EXPECT_EQ(p.y_min, std::min(p.y[0], p.y[last]));
    EXPECT_EQ(p.y_max, std::max(p.y[0], p.y[last]));
  }
  Powder_Pattern_Type p;
  read_gsas(cw_bank + std_cw(25), p);
  EXPECT_EQ(p.title, "BANK 1 25 3 CONST 1000.0 5.0 0 0 STD");
}

TEST_F(GsasFiles, FailuresNameWhatIsWrong) {
  struct Case {
    std::string name, text, message;
    int npoints;
  };
  const Case cases[] = {
      {"empty file", "", " => Error in the input GSAS-file: BANK not found!", 0},
      {"bank named and absent", "t\nBANK 2 25 3 CONST 1000.0 5.0 0 0 STD\n" + std_cw(25),
       " Error in Intensity file, BANK number:  3 not found!", 0},
      {"no channels", "t\nBANK 1 0 3 CONST 1000.0 5.0 0 0 STD\n",
       " Error in Intensity file, check your instr parameter!", 0},
      // The step that the BANK line leaves out is 0 in the first bank of a file.
      {"too few words", "t\nBANK 1 25 3 CONST 1000.0\n",
       "line 2, the BANK line: the step BCOEF2 0.00000 of CONST binning is not positive", 0},
      {"unreadable bank number", "t\nBANK one 25 3 CONST 1000.0 5.0\n",
       " Error in the input GSAS-file, unreadable BANK record: BANK one 25 3 CONST 1000.0 5.0", 0},
      {"unreadable channels", "t\nBANK 1 2x5 3 CONST 1000.0 5.0\n",
       " Error in the input GSAS-file, unreadable BANK record: BANK 1 2x5 3 CONST 1000.0 5.0", 0},
      {"lower-case data type", "t\nBANK 1 25 3 CONST 1000.0 5.0 0 0 std\n" + std_cw(25),
       " => DATTYP std of the GSAS-file is not STD, ESD, ALT, FXY or FXYE", 25},
      {"STD with RALF bins", "t\nBANK 1 25 3 RALF 1000.0 5.0 0 0 STD\n" + std_cw(25),
       " => Only BINTYP=CONST is allowed for STD data", 25},
      {"ESD with RALF bins", "t\nBANK 1 25 3 RALF 1000.0 5.0 0 0 ESD\n" + std_cw(25),
       " => Only BINTYP=CONST is allowed for ESD data", 25},
      {"ALT with other bins", "t\nBANK 1 4 1 LOG6 1000.0 5.0 0 0 ALT\n" + alt(4),
       " =>  Only BINTYP=RALF or CONST is allowed for ALT data", 4},
      {"ALT RALF, one position", "t\nBANK 1 1 1 RALF 32000 320 0 0 ALT\n" + alt(1),
       "line 3: a RALF bank needs two points at least", 0},
      {"STD cut after 40 of 100 points", "t\nBANK 1 100 10 CONST 1000.0 5.0 0 0 STD\n" + std_cw(40),
       " GSAS bank 1: the BANK line declares 100 points, only 40 were read (the file ends after line 6)", 40},
      // A word in the last record: a record of data is read whole or
      // refused at its line, the last one too.
      {"garbled last record after 20 points", "t\nBANK 1 100 10 CONST 1000.0 5.0 0 0 STD\n" + std_cw(20) + " 1   1x0\n",
       "line 5, a data record: a field holds no number (Bad real number for item 2 (f6.0) in field '   1x0' at column "
       "3)",
       0},
      // A garbled record with records after it: those would be lost.
      {"garbled record after 20 points, before more records",
       "t\nBANK 1 100 10 CONST 1000.0 5.0 0 0 STD\n" + std_cw(20) + " 1   1x0\n" + std_cw(30),
       "line 5, a data record: it does not read, and data records follow it; only the last record of a bank may be "
       "short",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_gsas(c.text, p, c.name.ends_with("named and absent") ? std::optional<std::string>("TOF3") : std::nullopt);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(p.npoints, c.npoints);
    ASSERT_GE(p.y.size(), static_cast<std::size_t>(c.npoints));
    // Only a bank cut short leaves a pattern a caller may keep.
    EXPECT_EQ(Err_Patterns_Points_Kept, c.message.starts_with(" GSAS bank 1: the BANK line declares "));
    // Points read before the cut are kept.
    if (c.name.starts_with("STD cut")) {
      EXPECT_EQ(p.y[39], 139.0f);
      EXPECT_FLOAT_EQ(p.x_max, 10.0f + 39 * 0.05f);
      EXPECT_EQ(p.y_max, 139.0f);
    }
  }
}

}  // namespace
