// The counter formats: the KX7 family, the old KX7 layout and NLS files.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::read_text;

namespace {

constexpr float largest = std::numeric_limits<float>::max();

class CounterFormats : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

// A data line of ten (I2,F6.0) pairs: counter numbers and intensities.
std::string pairs(const std::vector<int>& counters, const std::vector<int>& intensities) {
  std::string line;
  char pair[16];
  for (std::size_t j = 0; j < intensities.size(); ++j) {
    std::snprintf(pair, sizeof pair, "%2d%6d", counters[j % counters.size()], intensities[j]);
    line += pair;
  }
  return line + "\n";
}

std::vector<int> run(int first, int n = 10) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}

// Title, step in columns 17-24, first angle, the two monitors.
std::string kx7_head(const std::string& step) {
  return "KX7 scan\n" + std::string(16, ' ') + step + "\n   5.000\n  2000.0  1000.0\n";
}

// A block of ten values in 10F8.0.
std::string block(const std::vector<double>& values) {
  std::string line;
  char field[16];
  for (double v : values) {
    std::snprintf(field, sizeof field, "%8.2f", v);
    line += field;
  }
  return line + "\n";
}

TEST_F(CounterFormats, Kx7KeepsTheLinesBeforeTheOneBeforeTheMarker) {
  const std::string data = pairs({1, 2, 0}, run(100)) + pairs({1}, run(200)) + pairs({2}, run(300));
  const std::string marker = pairs({1}, std::vector<int>(10, -1000));
  Powder_Pattern_Type p;
  read_text(Parse_KX7_File, kx7_head("   0.100") + data + marker, p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(p.npoints, 20);  // three data lines give 10(3 - 1) points
  EXPECT_EQ(p.title, "KX7 scan");
  EXPECT_EQ(p.monitor, 2000.0f);
  EXPECT_FLOAT_EQ(p.step, 0.1f);
  EXPECT_EQ(p.x[19], 6.9) << "the decimal 5.0 + 19 x 0.1";
  EXPECT_EQ(p.x_max, static_cast<float>(p.x[19]));
  EXPECT_EQ(p.y[0], 100.0f);
  EXPECT_EQ(p.y[19], 209.0f);
  // Variances: intensity times monitor ratio 2 over the counter number (0 counts as 1).
  EXPECT_EQ(p.sigma[0], 200.0f);
  EXPECT_EQ(p.sigma[1], 101.0f * 2.0f / 2.0f);
  EXPECT_EQ(p.sigma[2], 204.0f);
  EXPECT_EQ(p.y_min, 100.0f);
  EXPECT_EQ(p.y_max, 209.0f);

  Powder_Pattern_Type none;
  read_text(Parse_KX7_File, kx7_head("   0.100") + pairs({1}, run(100)) + marker, none);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(none.npoints, 0);
  EXPECT_EQ(none.y_min, largest);
  EXPECT_EQ(none.y_max, -largest);
}

TEST_F(CounterFormats, Kx7WithoutMarkerReadsNearest18OverStepLines) {
  // 18 / 4 = 4.5 lines, rounded away from zero to 5; the fifth is dropped
  // like the line before a marker, the sixth is not read.
  std::string data;
  for (int l = 0; l < 6; ++l) data += pairs({1}, run(10 * l));
  Powder_Pattern_Type p;
  read_text(Parse_KX7_File, kx7_head("   4.000") + data, p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.npoints, 40);
  EXPECT_EQ(p.y_max, 39.0f);
  EXPECT_EQ(p.x_max, 5.0f + 39.0f * 4.0f);
}

TEST_F(CounterFormats, OldKx7ReadsItsRangeAndPairs) {
  Powder_Pattern_Type p;
  read_text(Parse_KX7_Old_File, "5.0,\n 0.5  9.7\n" + pairs({3, 0}, run(30, 10)), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(p.npoints, 10);  // (9.7 - 5.0) / 0.5 + 1.5, truncated
  EXPECT_EQ(p.title, " No title: data format -> old KX7");
  EXPECT_EQ(p.x_max, 9.7f);  // as read, not from the grid
  EXPECT_EQ(p.x[9], 9.5f);
  EXPECT_EQ(p.sigma[0], 10.0f);
  EXPECT_EQ(p.sigma[1], 31.0f);
}

TEST_F(CounterFormats, NlsBlocksOfTenAndAShortLastBlock) {
  struct Case {
    std::string range;
    int npoints;
  };
  for (const Case& c : {Case{" 10.0 0.1 19.4", 95}, Case{"10.0,0.1,19.9", 100}}) {
    SCOPED_TRACE(c.range);
    std::string text = "  ! NLS title\n! comment\n" + c.range + "\n";
    for (int b = 0; b < 10; ++b) {
      std::vector<double> y, s;
      for (int j = 0; j < 10; ++j) {
        y.push_back(10 * b + j + 1);
        s.push_back(b == 0 && j == 0 ? 0.0 : 2.0);
      }
      text += block(y) + block(s);
    }
    Powder_Pattern_Type p;
    read_text(Parse_Nls_File, text, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, c.npoints);
    EXPECT_EQ(p.title, "! NLS title");
    EXPECT_EQ(p.y[c.npoints - 1], static_cast<float>(c.npoints));
    EXPECT_EQ(p.sigma[0], 1.0f);  // a zero deviation counts as 1
    EXPECT_EQ(p.sigma[1], 4.0f);
    EXPECT_EQ(p.x[c.npoints - 1], (100 + c.npoints - 1) / 10.0) << "the decimal 10.0 + (n - 1) 0.1";
    EXPECT_EQ(p.y_max, static_cast<float>(c.npoints));
  }
}

TEST_F(CounterFormats, DamagedFilesEndWithTheirMessage) {
  using Reader = void (*)(int, Powder_Pattern_Type&);
  struct Case {
    std::string name;
    Reader reader;
    std::string text;
    std::string message;
  };
  const std::string instr = " Error in Intensity file, check your instr parameter!";
  const std::string count = " Error in Intensity file, Number of points negative or zero!";
  const Case cases[] = {
      {"KX7 empty", Parse_KX7_File, "", instr},
      {"KX7 without monitors", Parse_KX7_File, "t\n" + std::string(16, ' ') + "   0.100\n   5.000\n", instr},
      {"KX7 garbled step", Parse_KX7_File, kx7_head("   0.1x0"), instr},
      {"KX7 ends before its marker", Parse_KX7_File, kx7_head("   0.100") + pairs({1}, run(1)), instr},
      {"KX7 garbled pair", Parse_KX7_File, kx7_head("   0.100") + " x   100\n", instr},
      {"KX7 step zero", Parse_KX7_File, kx7_head("   0.000"), count},
      {"KX7 negative step", Parse_KX7_File, kx7_head("  -0.100"), count},
      {"old KX7 short range", Parse_KX7_Old_File, "5.0 0.5\n", instr},
      {"old KX7 step zero", Parse_KX7_Old_File, "5.0 0.0 9.5\n", count},
      {"old KX7 missing pairs", Parse_KX7_Old_File, "5.0 0.5 14.5\n" + pairs({1}, run(1)), instr},
      {"NLS only comments", Parse_Nls_File, "! a\n! b\n",
       " Error in (NLS) Intensity file, the file ends before its range line"},
      {"NLS garbled range", Parse_Nls_File, "! a\n10.0 zero 20\n", " Error in  Intensity file, check your instr parameter!"},
      {"NLS step zero", Parse_Nls_File, "! a\n10.0 0 20\n", count},
      {"NLS missing intensities", Parse_Nls_File, "! a\n10.0 1.0 20\n",
       " Error in (NLS) Intensity file, check your instr parameter!1"},
      {"NLS missing deviations", Parse_Nls_File, "! a\n10.0 1.0 20\n" + block(std::vector<double>(10, 1.0)),
       " Error in (NLS) Intensity file, check your instr parameter!2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(c.reader, c.text, p);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
  // A step so small that the provisional count cannot be held is refused
  // before anything is allocated.
  Powder_Pattern_Type p;
  read_text(Parse_KX7_File, kx7_head(" 1.0E-7 "), p);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_TRUE(Err_Patterns_Message.starts_with(" Attempt to allocate Diffraction_Pattern with 1"));
  EXPECT_TRUE(Err_Patterns_Message.ends_with(" points, more than 16777216"));
  EXPECT_TRUE(p.x.empty());
}

// A line that begins as data is data: in the first, a middle and the last
// line of points of the old KX7 layout, the KX7 layout and NLS, a word, a
// sign alone or a blank in the columns of an intensity (the values after it
// where they stood), or a last point left out, refuses the file; a blank
// counter number is the format's 0, which counts as 1.
TEST_F(CounterFormats, AWordASignOrABlankWhereAPointsValueStandsIsRefused) {
  using Reader = void (*)(int, Powder_Pattern_Type&);
  struct File {
    std::string name;
    Reader reader;
    std::string head;
    std::vector<std::string> lines;  // the lines of points, with their '\n'
    std::string tail;
    std::size_t width;  // of an intensity field; the first at column 2 of a pair
    std::size_t pair;   // columns of a point (its counter and intensity)
  };
  const std::string nls_values = block(std::vector<double>(10, 100.0));
  const std::string nls_sigmas = block(std::vector<double>(10, 10.0));
  const std::vector<File> files = {
      {"old KX7", Parse_KX7_Old_File, "5.0 0.5 19.5\n", {pairs({1}, run(100)), pairs({1}, run(110)), pairs({1}, run(120))},
       "", 6, 8},
      {"KX7", Parse_KX7_File, kx7_head("   0.100"), {pairs({1}, run(100)), pairs({1}, run(110)), pairs({1}, run(120))},
       pairs({1}, std::vector<int>(10, -1000)), 6, 8},
      {"NLS", Parse_Nls_File, "! a\n10.0 1.0 39\n", {nls_values, nls_sigmas, nls_values, nls_sigmas, nls_values, nls_sigmas},
       "", 8, 8},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    const auto text = [&](const std::vector<std::string>& lines) {
      std::string t = f.head;
      for (const std::string& l : lines) t += l;
      return t + f.tail;
    };
    {
      Powder_Pattern_Type p;
      read_text(f.reader, text(f.lines), p);
      ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    }
    for (const std::size_t l : {std::size_t{0}, f.lines.size() / 2, f.lines.size() - 1}) {
      const std::size_t points = (f.lines[l].size() - 1) / f.pair;
      for (const std::size_t point : {std::size_t{0}, points / 2, points - 1})
        for (const std::string word : {"abc", "-", ""}) {
          std::vector<std::string> lines = f.lines;
          const std::size_t at = point * f.pair + (f.pair - f.width);
          lines[l].replace(at, f.width, std::string(f.width - word.size(), ' ') + word);
          if (word.empty() && point + 1 == points) lines[l] = lines[l].substr(0, at) + "\n";
          SCOPED_TRACE("line " + std::to_string(l + 1) + ": " + lines[l]);
          Powder_Pattern_Type p;
          Init_Err_Patterns();
          read_text(f.reader, text(lines), p);
          EXPECT_TRUE(Err_Patterns);
        }
    }
  }
  // A blank counter number counts as 1.
  Powder_Pattern_Type p;
  std::string line = pairs({1}, run(100));
  line.replace(8, 2, "  ");
  read_text(Parse_KX7_Old_File, "5.0 0.5 9.5\n" + line, p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.y[1], 101.0);
}

}  // namespace
