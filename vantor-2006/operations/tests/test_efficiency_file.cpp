// The efficiency file's reader on damaged input and its writer's layout read
// back, without windows (so that it also runs alone under the sanitizers).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "efficiency.h"

namespace {

namespace fs = std::filesystem;
using vantor2006::Efficiency_Table;

// Owns one file in the temporary folder and removes it on destruction. The name depends on the
// process id alone, so two objects alive at once would share, and overwrite, the same file.
struct Temp_File {
  fs::path path;
  explicit Temp_File(const std::string& text) {
    path = fs::temp_directory_path() / ("v2006_eff_" + std::to_string(::getpid()) + ".eff");
    // Binary mode keeps line ends and odd bytes as given, and the unnamed stream closes at the end
    // of the statement, before the file is read.
    std::ofstream(path, std::ios::binary) << text;
  }
  ~Temp_File() { fs::remove(path); }
};

TEST(EfficiencyFile, DamagedTablesNeverReachBeyondTheirEntries) {
  struct Case {
    std::string text;
    std::vector<float> shifts, divisors;
  };
  // The length is passed because the literal contains a zero byte, at which construction from the
  // pointer alone would stop.
  const std::string garbage("\x01\xff\x00 3 0.5 \xfe", 12);
  // An index of 2147483648 is skipped and the next line still counts, while one of twenty digits
  // ends the reading, as does 1e39, which no float can hold. A divisor of 1e-5 falls back to 1,
  // but 0.0001 is kept. For a repeated index the last entry read wins.
  const std::vector<Case> cases{
      {"", {0, 0, 0}, {1, 1, 1}},
      {"   \n\n", {0, 0, 0}, {1, 1, 1}},
      {"3 0.5 2.0", {0, 0, 0.5f}, {1, 1, 2}},  // no final line end
      {"3 0.5", {0, 0, 0}, {1, 1, 1}},         // cut short
      {"2147483648 1 1\n1 1 2", {1, 0, 0}, {2, 1, 1}},
      {"99999999999999999999 1 1\n1 1 2", {0, 0, 0}, {1, 1, 1}},
      {"1 1e39 2\n2 1 2", {0, 0, 0}, {1, 1, 1}},
      {"1 -inf 2", {0, 0, 0}, {1, 1, 1}},
      {"1 0 1e-5\n2 0 0.0001\n3 0 -0", {0, 0, 0}, {1, 0.0001f, 1}},
      {"1 2 3\n1 4 5\n1 6 7\n2 8 9", {6, 0, 0}, {7, 1, 1}},  // at most three reads
      {garbage, {0, 0, 0}, {1, 1, 1}},
      {"1\t0.5\t2\r\n2,,0.25,,4\r\n", {0.5f, 0.25f, 0}, {2, 4, 1}},
  };
  for (const Case& c : cases) {
    const Temp_File f(c.text);
    Efficiency_Table t;
    ASSERT_TRUE(vantor2006::Read_Efficiency_File(f.path.string(), 3, t)) << c.text;
    EXPECT_EQ(t.shifts, c.shifts) << c.text;
    EXPECT_EQ(t.divisors, c.divisors) << c.text;
  }
  Efficiency_Table t;
  EXPECT_FALSE(vantor2006::Read_Efficiency_File("/nonexistent/dir/x.eff", 3, t));
  const Temp_File f("1 2 3\n");
  // A count of zero succeeds with empty tables, although the file has a line to offer.
  EXPECT_TRUE(vantor2006::Read_Efficiency_File(f.path.string(), 0, t));
  EXPECT_TRUE(t.shifts.empty());
}

TEST(EfficiencyFile, WrittenLinesReadBack) {
  const Temp_File f("");
  // The writer puts the divisors down as given; turning a multiplier into a divisor is left to its
  // caller.
  ASSERT_TRUE(vantor2006::Write_Efficiency_File(f.path.string(), {0.1f, -2.5f}, {1.0f, 0.25f}));
  std::ifstream in(f.path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "    1       0.10000       1.00000\n    2      -2.50000       0.25000\n");
  Efficiency_Table t;
  ASSERT_TRUE(vantor2006::Read_Efficiency_File(f.path.string(), 2, t));
  EXPECT_EQ(t.shifts, (std::vector<float>{0.1f, -2.5f}));
  EXPECT_EQ(t.divisors, (std::vector<float>{1.0f, 0.25f}));
}

}  // namespace
