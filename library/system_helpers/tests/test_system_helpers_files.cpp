// A text file replaced whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tlvr_system_helpers.h"

namespace {

namespace fs = std::filesystem;
using tlvr::system_helpers::write_lines_whole;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SystemHelpersFiles, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path dir = fs::path(::testing::TempDir()) / "whole_lines";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "list.buf";
  std::ofstream(file) << "old contents\nsecond\n";
  ASSERT_TRUE(write_lines_whole(file.string(), {"a", "", "b c"}));
  EXPECT_EQ(text_of(file), "a\n\nb c\n");
  ASSERT_TRUE(write_lines_whole(file.string(), {}));
  EXPECT_EQ(text_of(file), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(SystemHelpersFiles, AFailedWriteKeepsTheOldFile) {
  const fs::path dir = fs::path(::testing::TempDir()) / "whole_lines_fail";
  fs::remove_all(dir);
  fs::create_directories(dir / "target_is_a_folder");
  // The target names a folder with a file in it: the rename fails.
  std::ofstream(dir / "target_is_a_folder" / "kept") << "kept\n";
  EXPECT_FALSE(write_lines_whole((dir / "target_is_a_folder").string(), {"x"}));
  EXPECT_EQ(text_of(dir / "target_is_a_folder" / "kept"), "kept\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A folder that does not exist: nothing is written anywhere.
  EXPECT_FALSE(write_lines_whole((dir / "missing" / "f.txt").string(), {"x"}));
  fs::remove_all(dir);
}

}  // namespace
