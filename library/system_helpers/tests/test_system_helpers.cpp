// Directory test and date stamp.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <string>

#include "tlvr_fortran_io.h"
#include "tlvr_system_helpers.h"

namespace {

using namespace tlvr::system_helpers;

TEST(SystemHelpers, DirectoryTest) {
  const std::string dir = ::testing::TempDir();
  // Trailing slashes are stripped so that the next two checks are sure to cover the name both
  // without and with its final separator.
  std::string bare = dir;
  while (!bare.empty() && bare.back() == '/') bare.pop_back();
  EXPECT_TRUE(test_directory(bare));
  EXPECT_TRUE(test_directory(bare + "/"));
  EXPECT_FALSE(test_directory(""));
  EXPECT_FALSE(test_directory("   "));
  const std::string file = bare + "/sys_helpers_plain_file.txt";
  // The temporary stream closes at the end of this statement, so the file exists on disk before it
  // is tested as a directory.
  std::ofstream(file) << "x\n";
  EXPECT_FALSE(test_directory(file));
  EXPECT_FALSE(test_directory(bare + "/no_such_directory_here"));
}

// Digits where the stamp "dd/mm/yyyy  Time: hh:mm:ss.sss" has them.
bool is_stamp(const std::string& s) {
  // A '0' in the shape stands for any digit; every other character must match exactly. The length
  // test comes first, so s[k] stays in range.
  const std::string shape = "00/00/0000  Time: 00:00:00.000";
  if (s.size() != shape.size()) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (shape[k] == '0' ? !std::isdigit(static_cast<unsigned char>(s[k])) : s[k] != shape[k]) return false;
  return true;
}

TEST(SystemHelpers, DateStampShapes) {
  std::string text;
  print_date_time(std::nullopt, &text);
  ASSERT_EQ(text.rfind("#   Date: ", 0), 0u);
  EXPECT_TRUE(is_stamp(text.substr(10))) << text;

  constexpr int unit = 78;
  tlvr::fortran_io::connect_unit_to_string(unit);
  print_date_time(unit);
  const std::string out = tlvr::fortran_io::unit_output(unit);
  tlvr::fortran_io::close_unit(unit);
  ASSERT_EQ(out.rfind("\n => Date: ", 0), 0u) << out;
  // The prefix takes 11 characters, its leading newline included, and the record ends in one more
  // newline: 42 characters less 12 leave the 30 of the stamp.
  EXPECT_TRUE(is_stamp(out.substr(11, out.size() - 12))) << out;
  EXPECT_EQ(out.back(), '\n');
}

TEST(SystemHelpers, DateValuesAreALocalDateAndTime) {
  const std::array<int, 8> v = date_time_values();
  EXPECT_GE(v[0], 2000);
  EXPECT_TRUE(v[1] >= 1 && v[1] <= 12);
  EXPECT_TRUE(v[2] >= 1 && v[2] <= 31);
  EXPECT_TRUE(v[3] >= -14 * 60 && v[3] <= 14 * 60);
  EXPECT_TRUE(v[4] >= 0 && v[4] <= 23);
  EXPECT_TRUE(v[5] >= 0 && v[5] <= 59);
  // 60 is allowed because tm_sec can hold a leap second.
  EXPECT_TRUE(v[6] >= 0 && v[6] <= 60);
  EXPECT_TRUE(v[7] >= 0 && v[7] <= 999);
}

}  // namespace
