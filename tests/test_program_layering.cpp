// The layering of the suite's parts: the library includes nothing but the
// library; the GUI kit (platform/) only the library and itself; the engine
// the library and, in its windowed front end alone, the kit; every program
// (vantor, vantor-2006, the viewer, each tool) itself, the library and the
// kit, and the editor the engine besides; no program includes another
// program's headers, but for a windowed front end, which reads its console
// program's files by that program's reader. The test reads the include
// lines of the whole tree, knows which part owns each header, and fails
// naming the file, the line and the include. The engine's own layers are the
// engine's layering test.
//
// Run with --list (and optionally the source tree) to print every include
// that crosses the rules, with or without a reason in the allow-list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "source_tree_test.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ the parts
// A part of the tree: the library, the kit, the engine and its windowed front
// end, each program (a tool is tools/<name>), and the harnesses that may use
// everything and that nothing includes (benchmarks, fuzz targets, these tests,
// scripts).
const std::set<std::string, std::less<>>& harnesses() {
  static const std::set<std::string, std::less<>> names = {"bench", "fuzz", "tests", "scripts"};
  return names;
}

// The top-level folders the scan knows; a new one takes its place here first.
const std::set<std::string, std::less<>>& known_top_folders() {
  static const std::set<std::string, std::less<>> names = {
      "library", "platform", "engine", "editor", "viewer", "vantor", "vantor-2006", "tools",
      "bench",   "fuzz",     "tests",  "scripts", "docs"};
  return names;
}

// The part a file belongs to, from its path relative to the tree's root.
std::string part_of(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& p : relative) parts.push_back(p.string());
  if (parts.size() > 2 && parts[0] == "tools") return "tools/" + parts[1];
  if (parts.size() > 2 && parts[0] == "engine" && parts[1] == "windowed") return "engine/windowed";
  return parts.front();
}

// A unit of a part's tests or test support (…/tests/…, …/test_support/…).
bool is_test_unit(const fs::path& relative) {
  return std::ranges::any_of(relative, [](const fs::path& p) { return p == "tests" || p == "test_support"; });
}

// The parts a part may include besides itself.
std::set<std::string> may_use(std::string_view part) {
  if (part == "library") return {};
  if (part == "platform") return {"library"};
  if (part == "engine") return {"library"};
  // The windowed front end of the engine draws and asks through the kit.
  if (part == "engine/windowed") return {"engine", "library", "platform"};
  // The editor edits the engine's control-file model with its reader and writer.
  if (part == "editor") return {"engine", "library", "platform"};
  // vantor-2006 imports a control file's phase through the engine's own
  // control-file reader (one reader of the format), with its own body of the
  // engine's message routines.
  if (part == "vantor-2006") return {"engine", "library", "platform"};
  if (part == "tools/front_ends") return {"library", "platform"};
  // A windowed front end reads its console program's input files by that
  // program's own reader (one reader of each format, shared).
  static const std::map<std::string_view, std::string_view> program_of_front_end = {
      {"tools/gorvex", "tools/fourier"}, {"tools/gkelvra", "tools/kelvra"}, {"tools/gquellin", "tools/quellin"}};
  if (const auto front_end = program_of_front_end.find(part); front_end != program_of_front_end.end())
    return {"library", "platform", "tools/front_ends", std::string(front_end->second)};
  // What the windowed front ends of console programs share is a library of
  // the tools, not a program.
  if (part.starts_with("tools/")) return {"library", "platform", "tools/front_ends"};
  return {"library", "platform"};
}

// Includes that cross the rules for a reason, in tests only: the test makes
// its fixture with the other part's own writer (or reads back with its
// reader), so that the program is checked against the real files.
struct Allowed_Crossing {
  std::string_view from;  // part of the including test unit
  std::string_view to;    // part that owns the header
  std::string_view reason;
};

const std::vector<Allowed_Crossing>& allowed_in_tests() {
  static const std::vector<Allowed_Crossing> list = {
      {"vantor", "engine",
       "the result tests read the profile, graphics and sequential files that the engine's own writers write"},
      {"vantor", "tools/pelvan", "the result tests read the pair-distance files that pelvan's own writer writes"},
      {"vantor-2006", "tools/pelvan", "the pair-distribution input is read back by pelvan's own reader"},
  };
  return list;
}

const Allowed_Crossing* allowed_crossing(std::string_view from, std::string_view to) {
  for (const auto& a : allowed_in_tests())
    if (a.from == from && a.to == to) return &a;
  return nullptr;
}

// ------------------------------------------------------------ the scan
// One include that crosses the rules.
struct Crossing {
  std::string unit;     // path of the including unit, relative to the root
  int line = 0;         // its line number
  std::string header;   // the name as written in the include
  std::string from;     // part of the unit
  std::string to;       // part that owns the header
  bool test = false;    // the unit is a test or test support
  const Allowed_Crossing* allowed = nullptr;
};

struct Scan {
  std::vector<Crossing> crossings;
  std::vector<std::string> problems;  // files outside the known folders
};

bool is_unit(const fs::path& path) {
  const auto ext = path.extension().string();
  return ext == ".h" || ext == ".cpp";
}

// The source units of the tree, relative to its root; build trees and hidden
// folders are not looked into.
std::vector<fs::path> tree_units(const fs::path& root) {
  std::vector<fs::path> units;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && is_unit(it->path())) units.push_back(fs::relative(it->path(), root));
  }
  std::ranges::sort(units);
  return units;
}

Scan scan_tree(const fs::path& root) {
  Scan scan;
  const auto units = tree_units(root);

  // Headers are included by their name alone (each part puts its folders on
  // its include path): the parts that own a header of each name.
  std::map<std::string, std::set<std::string>> owners;
  for (const auto& unit : units) {
    if (!known_top_folders().contains(unit.begin()->string())) {
      scan.problems.push_back(unit.generic_string() + " is in a folder the layering does not know");
      continue;
    }
    if (unit.extension() == ".h") owners[unit.filename().string()].insert(part_of(unit));
  }

  const std::regex include_line(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  for (const auto& unit : units) {
    if (!known_top_folders().contains(unit.begin()->string())) continue;
    const auto from = part_of(unit);
    if (harnesses().contains(from)) continue;
    const auto allowed = may_use(from);
    std::ifstream in(root / unit);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (!std::regex_search(text, match, include_line)) continue;
      const std::string header = match[1];
      const auto found = owners.find(fs::path(header).filename().string());
      // A header of the part itself, or one the part may use, wins where the
      // name is also found elsewhere: that is the one its include path finds.
      if (found == owners.end() || found->second.contains(from)) continue;
      if (std::ranges::any_of(found->second, [&](const std::string& p) { return allowed.contains(p); })) continue;
      Crossing c{unit.generic_string(), line, header, from, *found->second.begin(), is_test_unit(unit), nullptr};
      if (c.test) c.allowed = allowed_crossing(c.from, c.to);
      scan.crossings.push_back(c);
    }
  }
  return scan;
}

// ------------------------------------------------------------ the checks
std::string describe(const Crossing& c) {
  return c.unit + ":" + std::to_string(c.line) + ": #include \"" + c.header + "\": " + c.from + "/ includes a header of " +
         c.to + "/";
}

// Every crossing without a reason in the allow-list.
std::vector<std::string> violations(const Scan& scan) {
  std::vector<std::string> found;
  for (const auto& c : scan.crossings)
    if (!c.allowed) found.push_back(describe(c));
  return found;
}

// The allow-list's entries that no include needs any more.
std::vector<std::string> unused_allowances(const Scan& scan) {
  std::vector<std::string> found;
  for (const auto& a : allowed_in_tests()) {
    const bool used = std::ranges::any_of(scan.crossings, [&](const Crossing& c) { return c.allowed == &a; });
    if (!used) found.push_back(std::string(a.from) + " -> " + std::string(a.to) + " (" + std::string(a.reason) + ")");
  }
  return found;
}

using source_checks::joined;

#ifdef TLVR_SOURCE_DIR
// ------------------------------------------------------------ the suite's tree
TEST(ProgramLayering, EveryFileIsInAKnownPart) {
  const auto scan = scan_tree(TLVR_SOURCE_DIR);
  EXPECT_TRUE(scan.problems.empty()) << joined(scan.problems);
}

TEST(ProgramLayering, NoPartIncludesAHeaderItMayNotUse) {
  const auto found = violations(scan_tree(TLVR_SOURCE_DIR));
  EXPECT_TRUE(found.empty()) << found.size() << " includes cross the layering:\n" << joined(found);
}

TEST(ProgramLayering, EveryAllowedCrossingIsStillNeeded) {
  const auto found = unused_allowances(scan_tree(TLVR_SOURCE_DIR));
  EXPECT_TRUE(found.empty()) << "allowed but no longer used:\n" << joined(found);
}
#endif

// ------------------------------------------------- the checks on a small tree
class ProgramLayeringChecks : public ::testing::Test {
 protected:
  void write(const std::string& relative, const std::string& text) {
    const auto path = root_ / relative;
    fs::create_directories(path.parent_path());
    tool_tests::write_file(path, text);
  }

  tool_tests::Scratch_Directory scratch_{std::string("program_layering_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const fs::path& root_ = scratch_.path;
};

TEST_F(ProgramLayeringChecks, NameTheFileTheLineAndTheIncludeOfEachCrossing) {
  write("library/common/tlvr_common.h", "#pragma once\n");
  write("library/common/tlvr_common.cpp", "#include \"tlvr_common.h\"\n#include \"tlvr_gui_kit.h\"\n");
  write("platform/core/tlvr_gui_kit.h", "#pragma once\n#include \"tlvr_common.h\"\n");
  write("platform/core/tlvr_gui_core.cpp", "#include \"tlvr_gui_kit.h\"\n\n  #  include \"profile_list.h\"  // a list\n");
  write("engine/state/tlvr_engine_state.h", "#pragma once\n#include \"tlvr_common.h\"\n");
  write("engine/output/tlvr_engine_output.cpp", "#include \"tlvr_engine_state.h\"\n#include \"tlvr_gui_kit.h\"\n");
  write("engine/windowed/tlvr_engine_windowed.cpp",
        "#include \"tlvr_engine_state.h\"\n#include \"tlvr_gui_kit.h\"\n");
  write("editor/shell/morvet_model.cpp", "#include \"tlvr_engine_state.h\"\n#include \"tlvr_gui_kit.h\"\n");
  write("vantor-2006/profiles/profile_list.h", "#pragma once\n");
  write("vantor/files/pattern_loader.cpp",
        "#include \"tlvr_gui_kit.h\"\n#include \"profile_list.h\"\n#include \"tlvr_engine_state.h\"\n");
  write("tools/pelvan/pelvan.h", "#pragma once\n");
  write("tools/gnorlen/gnorlen_main.cpp", "#include \"tlvr_front_ends.h\"\n#include \"pelvan.h\"\n");
  write("tools/front_ends/tlvr_front_ends.h", "#pragma once\n#include \"tlvr_gui_kit.h\"\n");
  write("bench/bench_anything.cpp", "#include \"profile_list.h\"\n#include \"tlvr_engine_state.h\"\n");

  const auto scan = scan_tree(root_);
  EXPECT_TRUE(scan.problems.empty()) << joined(scan.problems);
  EXPECT_EQ(violations(scan),
            (std::vector<std::string>{
                "engine/output/tlvr_engine_output.cpp:2: #include \"tlvr_gui_kit.h\": engine/ includes a header of "
                "platform/",
                "library/common/tlvr_common.cpp:2: #include \"tlvr_gui_kit.h\": library/ includes a header of "
                "platform/",
                "platform/core/tlvr_gui_core.cpp:3: #include \"profile_list.h\": platform/ includes a header of "
                "vantor-2006/",
                "tools/gnorlen/gnorlen_main.cpp:2: #include \"pelvan.h\": tools/gnorlen/ includes a header of "
                "tools/pelvan/",
                "vantor/files/pattern_loader.cpp:2: #include \"profile_list.h\": vantor/ includes a header of "
                "vantor-2006/",
                "vantor/files/pattern_loader.cpp:3: #include \"tlvr_engine_state.h\": vantor/ includes a header of "
                "engine/",
            }));
}

TEST_F(ProgramLayeringChecks, AProgramsOwnHeaderWinsOverANameFoundElsewhere) {
  write("vantor/analysis/x_space.h", "#pragma once\n");
  write("vantor/analysis/x_space.cpp", "#include \"x_space.h\"\n");
  write("vantor-2006/profiles/x_space.h", "#pragma once\n");
  write("vantor-2006/profiles/x_space.cpp", "#include \"x_space.h\"\n");
  EXPECT_TRUE(scan_tree(root_).crossings.empty());
}

TEST_F(ProgramLayeringChecks, TestsCrossOnlyWithAReasonAndEveryReasonIsUsed) {
  write("engine/output/tlvr_engine_output.h", "#pragma once\n");
  write("vantor/engine_runs/tests/results/test_vantor_prf.cpp", "#include \"tlvr_engine_output.h\"\n");
  write("vantor/engine_runs/profile_file_reader.cpp", "#include \"tlvr_engine_output.h\"\n");
  write("viewer/tests/test_viewer_scene.cpp", "#include \"tlvr_engine_output.h\"\n");

  const auto scan = scan_tree(root_);
  ASSERT_EQ(scan.crossings.size(), 3u);
  EXPECT_EQ(violations(scan),
            (std::vector<std::string>{
                "vantor/engine_runs/profile_file_reader.cpp:1: #include \"tlvr_engine_output.h\": vantor/ includes "
                "a header of engine/",
                "viewer/tests/test_viewer_scene.cpp:1: #include \"tlvr_engine_output.h\": viewer/ includes a header "
                "of engine/",
            }));
  const auto unused = unused_allowances(scan);
  EXPECT_EQ(unused.size(), allowed_in_tests().size() - 1) << joined(unused);
}

TEST_F(ProgramLayeringChecks, AFileOutsideTheKnownFoldersIsReported) {
  write("gadgets/gadget.h", "#pragma once\n");
  write("build-asan/generated.cpp", "#include \"anything.h\"\n");
  const auto scan = scan_tree(root_);
  ASSERT_EQ(scan.problems.size(), 1u) << joined(scan.problems);
  EXPECT_EQ(scan.problems[0], "gadgets/gadget.h is in a folder the layering does not know");
}

}  // namespace

// --list [source tree]: every include that crosses the rules, with the reason
// where the allow-list gives one, instead of the tests.
int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--list") {
#ifdef TLVR_SOURCE_DIR
    const fs::path root = argc >= 3 ? fs::path(argv[2]) : fs::path(TLVR_SOURCE_DIR);
#else
    if (argc < 3) return 2;
    const fs::path root = argv[2];
#endif
    const auto scan = scan_tree(root);
    for (const auto& c : scan.crossings) {
      std::cout << describe(c);
      if (c.allowed) std::cout << " (allowed: " << c.allowed->reason << ")";
      std::cout << "\n";
    }
    for (const auto& line : scan.problems) std::cout << line << "\n";
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
