// Production code names no scaffolding: no header or unit of the engine, the
// library, the tools, the editor and the viewer (and of the GUI kit, where its
// folder is present) outside tests/,
// test_support/, fuzz/ and bench/ calls itself a stand-in or a stub, in its
// text or in its file name. A routine a test replaces holds a Test_Override,
// which says what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>  // move
#include <vector>

#include "source_tree_test.h"

namespace {

namespace fs = std::filesystem;
using source_checks::joined;

// "stand-in", "stand_in", "standin" (not "standing"), and "stub" as a word
// or a part of a name ("Setup_Stub", "stubs"), in any case.
bool names_scaffolding(const std::string& text) {
  static const std::regex word(R"(stand[-_]?in(?!g)|(^|[^a-z0-9])stub(s|bed|bing)?(?![a-z]))",
                               std::regex::ECMAScript | std::regex::icase);
  return std::regex_search(text, word);
}

// The folders whose tests, test helpers, fuzz targets and benchmarks may
// speak of stand-ins and stubs (a stand-in program a test starts, say).
bool is_test_folder(const fs::path& name) {
  static const std::array<std::string_view, 4> folders = {"tests", "test_support", "fuzz", "bench"};
  return std::ranges::find(folders, name.string()) != folders.end();
}

bool is_unit(const fs::path& path) {
  static const std::array<std::string_view, 5> extensions = {".h", ".hpp", ".cpp", ".cc", ".inc"};
  return std::ranges::find(extensions, path.extension().string()) != extensions.end();
}

// Every header or unit under `folder` (outside the test folders) whose name
// or one of whose lines names a stand-in or a stub: "path: file name" or
// "path:line: text", the path relative to `root`.
std::vector<std::string> scaffolding_lines(const fs::path& root, const fs::path& folder) {
  std::vector<std::string> found;
  std::vector<fs::path> units;
  for (auto entry = fs::recursive_directory_iterator(root / folder); entry != fs::recursive_directory_iterator();
       ++entry) {
    if (entry->is_directory() && is_test_folder(entry->path().filename())) {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file() && is_unit(entry->path())) units.push_back(fs::relative(entry->path(), root));
  }
  std::ranges::sort(units);
  for (const fs::path& unit : units) {
    const std::string path = unit.generic_string();
    if (names_scaffolding(path)) found.push_back(path + ": file name");
    std::ifstream in(root / unit);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
      if (names_scaffolding(line)) found.push_back(path + ":" + std::to_string(number) + ": " + line);
  }
  return found;
}

// The folders the check reads: the first always, the second when present.
struct Checked_Folders {
  std::vector<std::string_view> required;
  std::vector<std::string_view> if_present;
};

std::vector<std::string> scaffolding_in(const fs::path& root, const Checked_Folders& folders) {
  std::vector<std::string> found;
  for (std::string_view folder : folders.required) {
    if (!fs::is_directory(root / folder)) {
      found.push_back(std::string(folder) + "/: no such folder");
      continue;
    }
    for (std::string& line : scaffolding_lines(root, folder)) found.push_back(std::move(line));
  }
  for (std::string_view folder : folders.if_present)
    if (fs::is_directory(root / folder))
      for (std::string& line : scaffolding_lines(root, folder)) found.push_back(std::move(line));
  return found;
}

#ifdef TLVR_PROJECT_SOURCE_DIR
TEST(ScaffoldingWords, NoProductionHeaderOrUnitNamesAStandInOrAStub) {
  const Checked_Folders folders{{"engine", "library", "tools", "editor", "viewer", "vantor", "vantor-2006", "platform"}, {}};
  const std::vector<std::string> found = scaffolding_in(TLVR_PROJECT_SOURCE_DIR, folders);
  EXPECT_TRUE(found.empty()) << found.size() << " lines name a stand-in or a stub:\n" << joined(found);
}
#endif

TEST(ScaffoldingWords, TheWordsInTheirForms) {
  struct Case {
    std::string_view text;
    bool scaffolding;
  };
  const Case cases[] = {
      {"// a stand-in until the reader exists", true},
      {"inline std::function<void()> Read_Phase_Blocks_Stand_In;", true},
      {"tlvr_engine_integrated_stand_ins.cpp", true},
      {"// Stand-Ins", true},
      {"StandIn archiver", true},
      {"a standin", true},
      {"// a stub of the program", true},
      {"// the stubs", true},
      {"Setup_Stub_Trace.clear();", true},
      {"STUB", true},
      {"// each standing for f*f", false},
      {"// the understanding of the user", false},
      {"// a stubborn fault", false},
      {"// the values stand in thousandths", false},
      {"Test_Override<void()> Read_Phase_Blocks_Override;", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names_scaffolding(std::string(c.text)), c.scaffolding) << c.text;
}

// The check over a small tree of our own.
class ScaffoldingTree : public source_checks::Source_Tree_Test {};

TEST_F(ScaffoldingTree, NameTheFileTheLineAndTheTextOutsideTheTestFolders) {
  write("engine/run/tlvr_engine_run.cpp", "// The run.\n\n// Steps whose routine is still a stand-in.\n");
  write("engine/run/tests/test_run.cpp", "// A stand-in stage.\n");
  write("engine/test_support/tlvr_engine_test_support.cpp", "Setup_Stub_Trace.clear();\n");
  write("library/fft/tlvr_fft.h", "// each factor standing for its square\n");
  write("library/fft/stand_ins/tlvr_fft_plan.h", "// plans\n");
  write("library/fft/tlvr_fft_notes.txt", "a stub\n");
  write("tools/odrin/tests/odrin_testing.h", "struct Stand_In_Archiver {};\n");
  write("tools/fuzz/fuzz_odrin.cpp", "// a stub\n");
  write("tools/bench/bench_odrin.cpp", "// a stub\n");
  write("vantor/jzx_cmd.cpp", "void stub();\n");

  const std::vector<std::string> found =
      scaffolding_in(root_, {{"engine", "library", "tools"}, {"vantor", "vantor-2006"}});
  EXPECT_EQ(found, (std::vector<std::string>{"engine/run/tlvr_engine_run.cpp:3: // Steps whose routine is still a stand-in.",
                                             "library/fft/stand_ins/tlvr_fft_plan.h: file name",
                                             "vantor/jzx_cmd.cpp:1: void stub();"}))
      << joined(found);
}

TEST_F(ScaffoldingTree, AMissingRequiredFolderIsReported) {
  write("engine/tlvr_engine.h", "#pragma once\n");
  const std::vector<std::string> found = scaffolding_in(root_, {{"engine", "viewer"}, {"platform"}});
  EXPECT_EQ(found, std::vector<std::string>{"viewer/: no such folder"});
}

}  // namespace
