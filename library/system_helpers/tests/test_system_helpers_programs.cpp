// Command texts cut into words, and programs started with an argument
// vector whose standard output goes to a file.
#include <gtest/gtest.h>

#include <cstdlib>  // getenv, setenv
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tlvr_system_helpers.h"

namespace {

using namespace tlvr::system_helpers;
using Words = std::vector<std::string>;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SystemPrograms, CommandWords) {
  struct Case {
    const char* line;
    Words words;
  };
  const Case cases[] = {
      {"7z e -y -so", {"7z", "e", "-y", "-so"}},
      {"  \"my unpacker\"\t-x  ", {"my unpacker", "-x"}},
      {"a\"b c\"d \"\"", {"ab cd", ""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_words(c.line), c.words) << c.line;
}

TEST(SystemPrograms, ArgumentsReachTheProgramUnchanged) {
  const std::string out = ::testing::TempDir() + "/system_programs_output.txt";
  // Every argument arrives whole, with what a command interpreter would act on.
  EXPECT_EQ(run_program({"printf", "%s|", "a b", ";$(touch x) `y` > z"}, out), 0);
  EXPECT_EQ(file_text(out), "a b|;$(touch x) `y` > z|");
  EXPECT_FALSE(std::filesystem::exists("z"));

  struct Case {
    Words argv;
    int status;
  };
  const Case cases[] = {
      {{"false"}, 1},
      {{"/no/such/program"}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(run_program(c.argv, out), c.status) << (c.argv.empty() ? "" : c.argv[0]);
  EXPECT_EQ(run_program({"true"}, ::testing::TempDir() + "/no/such/folder/out"), -1);
}

TEST(SystemPrograms, ProgramRunsInTheWorkingDirectoryGiven) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "system_programs_folder";
  std::filesystem::create_directories(folder);
  // The relative output file lands in the program's working directory too.
  EXPECT_EQ(run_program({"pwd"}, "where.txt", folder.string()), 0);
  EXPECT_EQ(file_text((folder / "where.txt").string()),
            std::filesystem::canonical(folder).string() + "\n");
  EXPECT_EQ(run_program({"true"}, "out.txt", (folder / "missing").string()), -1);
  std::filesystem::remove_all(folder);
}

}  // namespace

// Programs found by name: on the PATH only as executable files, beside the
// running program first, a name holding a directory as it is.
TEST(SystemPrograms, ProgramsAreFoundBesideTheRunningOneOrOnThePath) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "system_programs_path";
  fs::create_directories(folder);
  const fs::path tool = folder / "tlvr_test_tool", plain = folder / "tlvr_test_plain";
  std::ofstream(tool) << "#!/bin/sh\n";
  std::ofstream(plain) << "not a program\n";
  fs::permissions(tool, fs::perms::owner_all);
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  const char* old = std::getenv("PATH");
  const std::string kept = old ? old : "";
  ::setenv("PATH", ("/no/such/dir::" + folder.string() + ":" + kept).c_str(), 1);
  EXPECT_EQ(find_on_path("tlvr_test_tool"), tool.string());
  EXPECT_EQ(find_on_path("tlvr_test_plain"), "") << "not executable";
  EXPECT_EQ(find_on_path("no_such_tlvr_program"), "");
  EXPECT_EQ(find_on_path(tool.string()), "") << "a name with a directory is no name to look up";
  EXPECT_EQ(find_on_path(""), "");
  EXPECT_EQ(suite_program("tlvr_test_tool"), tool.string());
  EXPECT_EQ(suite_program("/opt/elsewhere/px2k"), "/opt/elsewhere/px2k");
  EXPECT_EQ(suite_program("no_such_tlvr_program"), "");
  ::setenv("PATH", kept.c_str(), 1);
  // The running test program is found beside itself.
  const std::string self = executable_directory();
  ASSERT_FALSE(self.empty());
  const std::string name = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_EQ(suite_program(name), (fs::path(self) / name).string());
}
