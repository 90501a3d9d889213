// The default free format: header keywords, range and BANK lines, and the
// intensities read in free format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_fixed_text.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::read_text;

namespace {

class FreeFormat : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
  static Powder_Pattern_Type read(const std::string& text) {
    Powder_Pattern_Type p;
    read_text(Parse_Free_Format_File, text, p);
    return p;
  }
};

// n intensities 1, 2, 3 ..., eight a line.
std::string intensities(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + (i % 8 == 0 || i == n ? "\n" : " ");
  return s;
}

TEST_F(FreeFormat, RangeLineGivesTheGridAndTheTitleAfterIt) {
  const Powder_Pattern_Type p = read("Old title\n  10.0 0.05 80.0 Sample A  \n" + intensities(1401));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(p.npoints, 1401);
  EXPECT_EQ(p.title, " Sample A");  // the rest of the line after the third number
  EXPECT_EQ(p.x_min, 10.0f);
  EXPECT_EQ(p.x_max, 80.0f);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_EQ(p.x[0], 10.0f);
  EXPECT_NEAR(p.x[1400], 80.0f, 1e-4f);
  EXPECT_EQ(p.x[700], 10.0f + 700.0f * p.step);
  EXPECT_EQ(p.y[1400], 1401.0f);
  EXPECT_EQ(p.sigma, std::vector<double>(p.y.begin(), p.y.end()));  // counting statistics
  EXPECT_EQ(p.y_min, 1.0f);
  EXPECT_EQ(p.y_max, 1401.0f);
  EXPECT_EQ(p.scattering_variable, "2theta");
}

// The range reads as the reals nearest to its digits, whatever their
// number: a step of 21/1024 is that fraction exactly, and every x of the
// grid the decimal the start and the step make (vantor reads the same file
// so).
TEST_F(FreeFormat, TheRangeReadsAsTheRealsItsDigitsWrite) {
  for (const char* range :
       {"0 0.0205078125 0.41015625", "1.5E-01 2.05078125e-2 5.6015625E-1", "0.15 0.0205078125 0.56015625"}) {
    SCOPED_TRACE(range);
    const Powder_Pattern_Type p = read(std::string(range) + "\n" + intensities(21));
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, 21);
    EXPECT_EQ(p.step, 21.0f / 1024.0f);
    // Each x the decimal start + i 0.0205078125, in units of 1e-10.
    const double start = p.x_min == 0.0f ? 0.0 : 1.5e9;
    for (int i = 0; i < 21; ++i) EXPECT_EQ(p.x[static_cast<std::size_t>(i)], (start + i * 205078125.0) / 1e10) << i;
  }
}

// Commas separate the values of the range line as they separate the
// intensities: the engine reads such a file so.
TEST_F(FreeFormat, CommasSeparateTheRangeValues) {
  for (const char* range : {"20.0,0.05,20.75", "20.0, 0.05 ,20.75 Sample A", "  20.0 ,0.05, 20.75"}) {
    SCOPED_TRACE(range);
    const Powder_Pattern_Type p = read(std::string(range) + "\n" + intensities(16));
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.npoints, 16);
    EXPECT_EQ(p.x_min, 20.0f);
    EXPECT_EQ(p.step, 0.05f);
    EXPECT_EQ(p.x_max, 20.75f);
    EXPECT_EQ(p.y[15], 16.0f);
  }
}

TEST_F(FreeFormat, HeaderKeywordsAndTitles) {
  const Powder_Pattern_Type p = read(
      "! Legend_X   Two-theta (deg)\n"
      "#  Scattering variable:  2th  TSAMP 295.5\n"
      "! Legend_Y counts\n"
      "!TITLE   kept blanks\n"
      "a header line that is no title now\n"
      "+1.0 0.1 2.0\n"  // a plus sign is not part of a number: a header line
      "1.0 0.1 2.0\n" +
      intensities(11));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.x_legend, "Two-theta (deg)");
  EXPECT_EQ(p.y_legend, "counts");
  EXPECT_EQ(p.scattering_variable, "2th  TSAMP 295.5");
  EXPECT_EQ(p.t_sample, 295.5f);
  EXPECT_EQ(p.title, "   kept blanks");
  EXPECT_EQ(p.npoints, 11);
}

TEST_F(FreeFormat, FirstHeaderLineIsTheTitleAndTsampNeedNotRead) {
  struct Case {
    std::string header;
    std::string title;
    float t_sample;
  };
  const Case cases[] = {
      {"  My sample  \nsecond line\n", "My sample", 0.0f},
      {"! TSAMP kelvin\nrun 7 TSAMP 12.5\n", "run 7 TSAMP 12.5", 12.5f},  // three words or more
      {"TSAMP 12.5\n", "TSAMP 12.5", 0.0f},                             // two words: no temperature
      {"! TSAMP kelvin\n", "", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Powder_Pattern_Type p = read(c.header + "1.0 0.1 2.0\n" + intensities(11));
    EXPECT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.title, c.title);
    EXPECT_EQ(p.t_sample, c.t_sample);
  }
}

TEST_F(FreeFormat, BankLineTakesFirstXAndStepAsWritten) {
  const std::string bank = "BANK" + tlvr::text::pad_to(" 1 20", 37) + "     " + " 1500.0 2.5";
  const Powder_Pattern_Type p = read("TOF pattern\n" + bank + "\n" + intensities(20));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 20);
  EXPECT_EQ(p.x_min, 1500.0f);
  EXPECT_EQ(p.step, 2.5f);
  EXPECT_EQ(p.x_max, 1547.5f);
  EXPECT_EQ(p.x[19], 1547.5f);
}

TEST_F(FreeFormat, PointCountRoundsHalvesAwayFromZero) {
  // (2.375 - 0) / 0.25 + 1 = 10.5 exactly: 11 points, enough to be read.
  const Powder_Pattern_Type p = read("0.0 0.25 2.375\n" + intensities(11));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 11);
}

TEST_F(FreeFormat, ExtraIntensitiesAreNotRead) {
  const Powder_Pattern_Type p = read("1.0 0.1 2.0\n" + intensities(15));
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 11);
  EXPECT_EQ(p.y.size(), 11u);
}

TEST_F(FreeFormat, DamagedFilesEndWithTheirMessage) {
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  const std::string seven = "1\n2\n3\n4\n5\n6\n7\n";
  const Case cases[] = {
      {"empty", "", " End of file *.dat"},
      {"no range line", "title\n! comment\n", " End of file *.dat"},
      {"ten points", "1.0 0.1 1.9\n" + intensities(10),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
      {"first x above last x", "5.0 0.1 2.0\n" + intensities(40),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
      {"step zero", "1.0 0.0 2.0\n" + intensities(11), " Error in Intensity file, Step value was zero!"},
      {"step negative", "1.0 -0.1 2.0\n" + intensities(11), " Error in Intensity file, Step value was zero!"},
      {"eight header lines", seven + "8\n1.0 0.1 2.0\n" + intensities(11),
       " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"},
      {"too few intensities", "1.0 0.1 2.0\n" + intensities(10),
       " Error in Intensity file, Number of intensities values is wrong!! (the file ends after line 3)"},
      {"garbled intensity", "1.0 0.1 2.0\n1 2 3 x5 6 7 8 9 10 11\n",
       " Error in Intensity file, Number of intensities values is wrong!! (a value of line 2 does not read)"},
      // A range line damaged is refused at its line, not taken for a title
      // that would let the line of intensities be read as the range.
      {"damaged range line", "1.0 0.1x 2.0\n100 110 120\n" + intensities(11),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end at line 1: 1.0 0.1x 2.0"},
      {"bank line without numbers", "BANK 1 abc\n1\n",
       " Error in Intensity file, the BANK line (line 1) does not give its bank, number of points, first x and step"},
      {"absurd range", "0.0 0.0001 1e30\n1\n",
       " Attempt to allocate Diffraction_Pattern with 2147483647 points, more than 16777216"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read(c.text);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
  // Seven header lines and any number of comments are accepted.
  read(seven + "!a\n!b\n!c\n1.0 0.1 2.0\n" + intensities(11));
  EXPECT_FALSE(Err_Patterns) << Err_Patterns_Message;
}

}  // namespace
