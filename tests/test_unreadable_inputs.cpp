// Every console tool run as users run it on an input that is there but cannot
// be read: it says so, naming the file and why, ends in error where it is a
// batch run, and writes nothing beside the input. The input is a directory
// of the name the program looks for, which no one can read; a file without
// read permission (mode 000) is tried too where permissions stop reading
// (not as root).
#include <gtest/gtest.h>

#include <unistd.h>  // geteuid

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

// Runs every case on an input made unreadable by `make`, expecting the
// reason `why`.
void expect_refusals(const std::string& why, void (*make)(const fs::path&)) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(fs::path(c.executable).filename().string() + " " + c.input);
    Scratch_Directory dir("unreadable_input");
    fs::create_directories((dir / c.input).parent_path());
    make(dir / c.input);
    const std::vector<std::string> before = names_in(dir.path);
    if (c.in_suite)
      setenv("PRADEX", (dir / "suite").c_str(), 1);
    else
      unsetenv("PRADEX");
    const auto run = tool_tests::run_program(c.executable, c.args, c.answers, dir.path);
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

TEST(ConsoleTools, AnInputWithoutReadPermissionCannotBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: permissions do not stop reading";
  expect_refusals("no read permission", [](const fs::path& input) {
    tool_tests::write_file(input, "Title a file of the right name\n");
    fs::permissions(input, fs::perms::none);
  });
}

}  // namespace
