// Multi-bank time-of-flight files: banks into their own records, the
// intensity factor, RALF bins, bank ends, and the errors of the loader.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "powder_patterns_test_files.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

class MultiBankFiles : public powder_patterns_test::Pattern_Files {};

// A bank of n points x = 1000 + 10 i, y = 2 + i, deviation `s`.
std::string bank(int number, int n, float s, const std::string& bank_words = "") {
  std::string text = "BANK " + std::to_string(number) + " " + std::to_string(n) + bank_words + "\n";
  for (int i = 0; i < n; ++i)
    text += std::to_string(1000 + 10 * i) + " " + std::to_string(2 + i) + " " + std::to_string(s) + "\n";
  return text;
}

TEST_F(MultiBankFiles, BanksFactorAndVariances) {
  std::string first = bank(1, 5, 0.01f);
  first.replace(first.find("1000 2 0.010000"), 15, "1000 2 0.0001");
  const std::string file = write_file("two.dat", "Two banks\nsome header\n" + first + "! comment\n" + bank(2, 4, 0.01f));
  std::array<Powder_Pattern_Type, 7> patterns;
  int count = 7;
  Load_Powder_Patterns_Multi(file, patterns, count, "isis");
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(count, 2);
  const Powder_Pattern_Type& a = patterns[0];
  EXPECT_EQ(a.title, "Two banks");
  EXPECT_EQ(a.npoints, 5);
  EXPECT_EQ(a.y[0], 2000.0f);  // no fac_y: times 1000
  EXPECT_EQ(a.sigma[0], 1000.0f);  // (1000 * 0.0001)^2 = 0.01 is below 0.1: the factor
  EXPECT_FLOAT_EQ(a.sigma[1], 100.0f);
  EXPECT_FLOAT_EQ(a.step, 10.0f);
  EXPECT_EQ(a.x_max, 1040.0f);
  const Powder_Pattern_Type& b = patterns[1];
  EXPECT_EQ(b.title, "Two banks");
  EXPECT_EQ(b.npoints, 4);  // the second bank starts after the second BANK line
  EXPECT_EQ(b.x[0], 1000.0f);
  EXPECT_FLOAT_EQ(b.sigma[0], 100.0f);
  EXPECT_EQ(b.kind, "neutrons_tof");
  EXPECT_EQ(patterns[5].instrument, " 14  - isis");
  EXPECT_EQ(patterns[5].scattering_variable, "TOF");
  EXPECT_FALSE(b.constant_step);
}

TEST_F(MultiBankFiles, RalfBinsEndsAndNoDeviations) {
  // Counts per bin of width 10: divided by it, the last point dropped.
  std::array<Powder_Pattern_Type, 2> patterns;
  int count = 2;
  Load_Powder_Patterns_Multi(write_file("ralf.dat", "Ralf\n fac_y 1.0\n   " + bank(1, 101, 1.0f, " RALF")), patterns,
                             count, "ISIS");
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(patterns[0].npoints, 100);
  EXPECT_FLOAT_EQ(patterns[0].y[0], 0.2f);
  EXPECT_FLOAT_EQ(patterns[0].sigma[0], 0.01f);
  EXPECT_FLOAT_EQ(patterns[0].step, 10.0f);

  // A constant-step file read after it is not read as RALF; a line 0 0 0
  // ends the bank; no deviations give sigma = |y|.
  Load_Powder_Patterns_Multi(write_file("plain.dat", "Plain\nfac_y 2\nBANK 1\n10 5 0\n20 -6 0\n0 0 0\n30 7 0\nBANK 2\n1 1 0\n"),
                             patterns, count = 2, "ISIS");
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(count, 2);
  EXPECT_EQ(patterns[0].npoints, 2);
  EXPECT_EQ(patterns[0].y[1], -12.0f);
  EXPECT_EQ(patterns[0].sigma[1], 12.0f);
  EXPECT_EQ(patterns[1].npoints, 1);
  EXPECT_EQ(patterns[1].y[0], 2.0f);
}

TEST_F(MultiBankFiles, Errors) {
  struct Case {
    std::string name, text;
    int capacity;
    std::string mode, message;
  };
  const Case cases[] = {
      {"three banks, room for two", "t\n" + bank(1, 2, 1) + bank(2, 2, 1) + bank(3, 2, 1), 2, "ISIS",
       " Error in Intensity file, wrong number of patterns !"},
      {"an unreadable line", "t\n" + bank(1, 2, 1) + "10 x 1\n", 7, "ISIS", " Error reading an ISIS profile DATA file"},
      {"no bank line", "t\n1 2 3\n", 7, "ISIS", " Error reading an ISIS profile DATA file: no BANK line"},
      {"an unreadable fac_y", "t\nfac_y ten\n" + bank(1, 2, 1), 7, "ISIS",
       " Error reading an ISIS profile DATA file: unreadable fac_y: fac_y ten"},
      {"another mode", "t\n", 7, "KX7", "Invalid Mode"},
      {"XYSIGMA", "t\n", 7, "xysigma", " Pattern files of mode XYSIGMA hold no reader of several patterns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<Powder_Pattern_Type, 7> patterns;
    int count = c.capacity;
    Load_Powder_Patterns_Multi(write_file("bad.dat", c.text), patterns, count, c.mode);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(patterns[0].file_name, "bad.dat");
  }
  std::array<Powder_Pattern_Type, 1> one;
  int count = 1;
  Load_Powder_Patterns_Multi(path("missing.dat"), one, count, "ISIS");
  EXPECT_EQ(Err_Patterns_Message, " The file " + path("missing.dat") + " doesn't exist");
  // No mode: the names are set and nothing is read.
  Load_Powder_Patterns_Multi(write_file("named.dat", "t\n" + bank(1, 2, 1)), one, count);
  EXPECT_FALSE(Err_Patterns);
  EXPECT_EQ(one[0].file_name, "named.dat");
  EXPECT_EQ(one[0].npoints, 0);
}

}  // namespace
