// Command texts cut into words, and programs started with an argument
// vector whose standard output goes to a file.
#include <gtest/gtest.h>

#include <cstdlib>  // getenv, setenv
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_system_helpers.h"
#include "tool_tests.h"

namespace {

using namespace tlvr::system_helpers;
using Words = std::vector<std::string>;

using tool_tests::file_text;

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
  // A folder of this test's own, so that test programs running at once do
  // not share the output file.
  const tool_tests::Scratch_Directory scratch("system_programs_arguments");
  const std::string out = (scratch / "output.txt").string();
  // Every argument arrives whole, with what a command interpreter would act on.
  EXPECT_EQ(run_program({"printf", "%s|", "a b", ";$(touch x) `y` > z"}, out, scratch.path.string()), 0);
  EXPECT_EQ(file_text(out), "a b|;$(touch x) `y` > z|");
  EXPECT_FALSE(std::filesystem::exists(scratch / "z"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "x"));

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
  EXPECT_EQ(run_program({"true"}, (scratch / "no/such/folder/out").string()), -1);
}

TEST(SystemPrograms, ProgramRunsInTheWorkingDirectoryGiven) {
  const tool_tests::Scratch_Directory scratch("system_programs_folder");
  const std::filesystem::path& folder = scratch.path;
  // The relative output file lands in the program's working directory too.
  EXPECT_EQ(run_program({"pwd"}, "where.txt", folder.string()), 0);
  EXPECT_EQ(file_text((folder / "where.txt").string()),
            std::filesystem::canonical(folder).string() + "\n");
  EXPECT_EQ(run_program({"true"}, "out.txt", (folder / "missing").string()), -1);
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

// A partner of the suite is found as a program of a build tree finds it:
// beside the caller first, then in the partner's own folder of the tree that
// holds the caller's folder, then on the PATH; what is looked at is told.
TEST(SystemPrograms, PartnersAreFoundInTheirFoldersOfTheBuildTree) {
  namespace fs = std::filesystem;
  const tool_tests::Scratch_Directory scratch("system_programs_build_tree");
  const fs::path root = scratch.path / "build";
  const auto program = [&](const std::string& relative, bool executable = true) {
    const fs::path file = root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  program("tools/fourier/fourier");
  program("engine/console/px2k");
  program("vantor-2006/vantor-2006");
  program("editor/morvet");
  program("tools/kelvra/kelvra", false);  // not executable
  program("tools/gquellin/quellin");      // beside gquellin
  program("tools/quellin/quellin");
  for (const char* caller : {"tools/gorvex", "tools/trindle", "editor", "engine/windowed", "tools/gquellin", "elsewhere"})
    fs::create_directories(root / caller);
  const char* old = std::getenv("PATH");
  const std::string kept = old ? old : "";
  ::setenv("PATH", (scratch / "empty").c_str(), 1);

  struct Case {
    const char* caller;  // under the build tree
    const char* name;
    const char* found;   // under the build tree; "" found nowhere
  };
  const Case cases[] = {
      {"tools/gorvex", "fourier", "tools/fourier/fourier"},
      {"tools/gorvex/", "fourier", "tools/fourier/fourier"},  // a final separator
      {"tools/trindle", "vantor-2006", "vantor-2006/vantor-2006"},
      {"editor", "px2k", "engine/console/px2k"},
      {"engine/windowed", "morvet", "editor/morvet"},
      {"tools/gquellin", "quellin", "tools/gquellin/quellin"},  // beside comes first
      {"tools/gorvex", "kelvra", ""},                           // not executable
      {"tools/gorvex", "norlen", ""},                           // no program of the suite
      {"elsewhere", "fourier", ""},                             // the caller's folder is no program's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caller) + " " + c.name);
    const std::string expected = *c.found ? (root / c.found).string() : std::string();
    EXPECT_EQ(suite_program_from(c.name, (root / c.caller).string()), expected);
  }
  EXPECT_EQ(build_tree_root((root / "engine/console").string()), root.string());
  EXPECT_EQ(build_tree_root((root / "console").string()), "");
  EXPECT_EQ(suite_program_folder("vantor-2006"), "vantor-2006");
  EXPECT_EQ(suite_program_folder("norlen"), "");
  EXPECT_EQ(suite_program_places("fourier", (root / "tools/gorvex").string()),
            "beside the running program (" + (root / "tools/gorvex").string() + "), in its folder of the build tree (" +
                (root / "tools/fourier").string() + ") or on the PATH");
  EXPECT_EQ(suite_program_places("norlen", (root / "tools/gnorlen").string()),
            "beside the running program (" + (root / "tools/gnorlen").string() + ") or on the PATH");
  // The running test program stands in the build tree beside the programs
  // of its folder: what it is told names its folders.
  const std::string self = executable_directory();
  EXPECT_EQ(suite_program_not_found("no_such_tlvr_program"),
            "it was found neither beside the running program (" + self + "), nor on the PATH");
  EXPECT_EQ(suite_program_not_found("/opt/px/fourier"), "") << "a path is no name to look for";
  ::setenv("PATH", kept.c_str(), 1);
}

namespace {

// The places of a data file of the suite, in their order, for each way
// PRADEX is given and each place a program stands in; and the first that
// holds the file is the one taken.
TEST(SystemPrograms, DataFilesAreFoundWhereTheInstallationOrTheBuildPutsThem) {
  using Places = std::vector<std::string>;
  struct Case {
    const char* name;
    std::optional<std::string> pradex;
    std::string program, relative;
    Places places;
  };
  const std::vector<Case> cases = {
      {"PRADEX unset, no program folder", std::nullopt, "", "data.sfc", {"data.sfc"}},
      {"PRADEX blank", std::string("   "), "", "Docs/magnetic_data.txt", {"Docs/magnetic_data.txt"}},
      {"PRADEX with and without its separator", std::string("/opt/x/"), "", "data.sfc", {"/opt/x/data.sfc"}},
      {"a program of the build tree", std::string("/opt/x"), "/b/tools/kesmag", "Docs/magnetic_data.txt",
       {"/opt/x/Docs/magnetic_data.txt", "/b/tools/kesmag/Docs/magnetic_data.txt", "/b/tools/kesmag/magnetic_data.txt",
        "/b/Docs/magnetic_data.txt", "/b/tools/Docs/magnetic_data.txt"}},
      {"an installed program", std::nullopt, "/usr/local/bin", "Docs/magnetic_data.txt",
       {"Docs/magnetic_data.txt", "/usr/local/bin/Docs/magnetic_data.txt", "/usr/local/bin/magnetic_data.txt",
        "/usr/local/Docs/magnetic_data.txt"}},
      {"a file beside the program itself", std::nullopt, "/b/tools/fendral", "data.sfc",
       {"data.sfc", "/b/tools/fendral/data.sfc", "/b/data.sfc", "/b/tools/data.sfc"}},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> pradex =
        c.pradex ? std::optional<std::string_view>(*c.pradex) : std::nullopt;
    EXPECT_EQ(suite_data_places(c.relative, pradex, c.program), c.places) << c.name;
  }
  // The first place where something of the name stands, a folder of its name
  // included (the caller refuses it naming why); none: the first place.
  tool_tests::Scratch_Directory dir("system_data_file");
  const std::filesystem::path program = dir / "build" / "tools" / "kesmag";
  std::filesystem::create_directories(program);
  // Without PRADEX the first place is in the working directory: the test's
  // own, which holds nothing.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  EXPECT_EQ(suite_data_file("Docs/magnetic_data.txt", std::nullopt, program.string()), "Docs/magnetic_data.txt");
  std::filesystem::create_directories(program / "magnetic_data.txt");  // a folder, not the file
  EXPECT_EQ(suite_data_file("Docs/magnetic_data.txt", std::nullopt, program.string()),
            (program / "magnetic_data.txt").string());
  std::filesystem::remove(program / "magnetic_data.txt");
  std::filesystem::create_directories(dir / "build" / "Docs");
  tool_tests::write_file(dir / "build" / "Docs" / "magnetic_data.txt", "tables\n");
  EXPECT_EQ(suite_data_file("Docs/magnetic_data.txt", std::nullopt, program.string()),
            (dir / "build" / "Docs" / "magnetic_data.txt").string());
  std::filesystem::create_directories(dir / "suite" / "Docs");
  tool_tests::write_file(dir / "suite" / "Docs" / "magnetic_data.txt", "tables\n");
  EXPECT_EQ(suite_data_file("Docs/magnetic_data.txt", (dir / "suite").string(), program.string()),
            (dir / "suite").string() + "/Docs/magnetic_data.txt");
  std::filesystem::current_path(previous);
}

}  // namespace
