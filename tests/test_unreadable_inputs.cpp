// Every console tool run as users run it on an input that is there but cannot
// be read: it says so, naming the file and why, ends in error where it is a
// batch run, and writes nothing beside the input. The input is a directory
// of the name the program looks for, which no one can read, a device (a link
// to /dev/zero, which would be read without end) or a pipe; a file without
// read permission (mode 000) is tried too where permissions stop reading
// (not as root). A code of any length the system takes names its input: the
// refusal names the whole name of an input in a folder 300 characters deep.
#include <gtest/gtest.h>

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // geteuid

#include <algorithm>
#include <cstdlib>  // setenv, unsetenv
#include <filesystem>
#include <string>
#include <vector>

#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
using tool_tests::Scratch_Directory;

struct Case {
  std::string executable;
  std::vector<std::string> args;
  std::string input;     // the name the program reads, in the run's folder
  std::string answers;   // its standard input
  bool batch = true;     // a run that ends in error (a dialogue goes on)
  bool in_suite = false; // the input is the data base of the installation ($PRADEX/Docs)
  bool any_length = true; // takes a code of any length (px2k refuses a command line beyond 256 characters, saying so)
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {KELVRA_EXECUTABLE, {"x"}, "x.qzf", "\n"},
      {PELVAN_EXECUTABLE, {"x"}, "x.qzf", "\n"},
      {DRAVIK_EXECUTABLE, {"x"}, "x.sat", "\n"},
      {QUELLIN_EXECUTABLE, {"x"}, "x.qzf", "\n"},
      {QUELLIN_EXECUTABLE, {"x.smb"}, "x.smb", "\n"},
      {FOURIER_EXECUTABLE, {"x"}, "x.inp", "\n"},
      {FENDRAL_EXECUTABLE, {"x.flts"}, "x.flts", "\n"},
      {TESKLAR_EXECUTABLE, {"x"}, "x.qzf", "\n"},
      {ODRIN_EXECUTABLE, {"-fil", "directives.txt"}, "directives.txt", "\n"},
      {CRYSTAL_CALCULATOR_EXECUTABLE, {}, "x.qzf", "3\n2\nx.qzf\n\n\n0\n0\n", false},
      {KESMAG_EXECUTABLE, {}, "suite/Docs/magnetic_data.txt", "0\n", true, true},
      {PX2K_EXECUTABLE, {"x"}, "x.pcr", "\n", true, false, false},
  };
  return all;
}

// The names in the folder, but for the program's own input and output.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (name[0] != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of the run 300 characters deep, in steps the system takes.
std::string deep_folder() {
  std::string folder;
  while (folder.size() < 300) folder += "f" + std::to_string(folder.size()) + std::string(20, 'x') + "/";
  return folder;
}

// Runs every case on an input made unreadable by `make`, expecting the
// reason `why`; with `deep`, the input of each case that takes its code as
// its first argument stands in the deep folder and the code names it there.
void expect_refusals(const std::string& why, void (*make)(const fs::path&), bool deep = false) {
  for (Case c : cases()) {
    if (deep) {
      if (c.args.empty() || c.args[0].starts_with('-') || c.in_suite || !c.any_length) continue;
      c.args[0] = deep_folder() + c.args[0];
      c.input = deep_folder() + c.input;
    }
    SCOPED_TRACE(fs::path(c.executable).filename().string() + " " + c.input);
    Scratch_Directory dir("unreadable_input");
    fs::create_directories((dir / c.input).parent_path());
    make(dir / c.input);
    const std::vector<std::string> before = names_in(dir.path);
    if (c.in_suite)
      setenv("PRADEX", (dir / "suite").c_str(), 1);
    else
      unsetenv("PRADEX");
    // A program that read a device without end is stopped by the watchdog.
    const auto run = tool_tests::run_program(c.executable, c.args, c.answers, dir.path, 60);
    unsetenv("PRADEX");
    const std::string named = c.in_suite ? (dir / c.input).string() : c.input;
    EXPECT_NE(run.output.find("The file " + named + " cannot be read: " + why), std::string::npos) << run.output;
    if (c.batch)
      EXPECT_NE(run.status, 0);
    else
      EXPECT_EQ(run.status, 0);
    EXPECT_EQ(names_in(dir.path), before) << "nothing is written beside the input";
    fs::permissions(dir / c.input, fs::perms::owner_all, fs::perm_options::add);
  }
}

TEST(ConsoleTools, AnInputThatIsADirectoryCannotBeRead) {
  expect_refusals("it is a directory", [](const fs::path& input) { fs::create_directory(input); });
}

TEST(ConsoleTools, AnInputThatIsADeviceOrAPipeCannotBeRead) {
  expect_refusals("it is a device, not a regular file",
                  [](const fs::path& input) { fs::create_symlink("/dev/zero", input); });
  expect_refusals("it is a pipe, not a regular file",
                  [](const fs::path& input) { ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0); });
}

TEST(ConsoleTools, ACodeOfAnyLengthNamesItsInput) {
  expect_refusals("it is a directory", [](const fs::path& input) { fs::create_directory(input); }, true);
}

TEST(ConsoleTools, AnInputWithoutReadPermissionCannotBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: permissions do not stop reading";
  expect_refusals("no read permission", [](const fs::path& input) {
    tool_tests::write_file(input, "Title a file of the right name\n");
    fs::permissions(input, fs::perms::none);
  });
}

}  // namespace
