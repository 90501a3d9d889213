// The engine's layers: every include between the folders of engine/ points
// from a higher layer to a lower one or stays within a layer, and the folder
// graph has no circle. The layer order is the engine's house plan (README,
// "Layout"); a folder that is not in it is an error, so that a new folder
// takes its place in the table before it takes includes.
//
// Run with --counts (and optionally the engine's source folder) to list how
// many units of each folder include headers of each other folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "source_tree_test.h"

namespace {

namespace fs = std::filesystem;
using source_checks::joined;

// ----------------------------------------------------------- layer order
// From the bottom up; a layer may include its own folders and those below.
// Tests (each folder's tests/, test_support/, this folder) sit above the front
// ends, which sit above everything else.
struct Layer {
  std::string_view name;
  std::vector<std::string_view> folders;
};

const std::vector<Layer>& engine_layers() {
  static const std::vector<Layer> layers = {
      {"messages", {"messages"}},
      {"state", {"state"}},
      {"input", {"control_file", "data"}},
      {"parameters", {"codewords"}},
      {"calculation", {"profile", "structure_factors", "magnetic", "integrated"}},
      {"refinement and search", {"refinement", "search", "phase_copy"}},
      {"results", {"output"}},
      {"run", {"run", "sequential"}},
      {"front ends", {"console", "windowed"}},
      {"tests", {"tests", "test_support"}},
  };
  return layers;
}

// The tests are the top layer.
std::size_t tests_layer() { return engine_layers().size() - 1; }

// ------------------------------------------------------------ the scan
// One include of an engine header by a unit.
struct Include {
  std::string unit;     // path of the including unit, relative to engine/
  std::string header;   // the name as written in the include
  std::string from;     // folder of the unit ("output", "output/tests", ...)
  std::string to;       // folder of the header
};

struct Scan {
  std::vector<Include> includes;      // between different folders only
  std::vector<std::string> problems;  // folders without a layer, ambiguous headers
};

// The folder a unit belongs to: its first path component, with "/tests" when
// it lies in that folder's tests/ (the engine's own tests/ is "tests").
std::string folder_of(const fs::path& relative) {
  auto part = relative.begin();
  std::string folder = part->string();
  if (std::next(part) != relative.end() && std::next(part)->string() == "tests" && folder != "tests") {
    folder += "/tests";
  }
  return folder;
}

// The layer of a folder; tests of a folder are in the tests layer.
std::optional<std::size_t> layer_of(std::string_view folder) {
  if (folder.ends_with("/tests")) return tests_layer();
  const auto& layers = engine_layers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (std::ranges::find(layers[i].folders, folder) != layers[i].folders.end()) return i;
  }
  return std::nullopt;
}

bool is_unit(const fs::path& path) {
  const auto ext = path.extension().string();
  return ext == ".h" || ext == ".cpp";
}

std::vector<fs::path> engine_units(const fs::path& root) {
  std::vector<fs::path> units;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && is_unit(entry.path())) units.push_back(fs::relative(entry.path(), root));
  }
  std::ranges::sort(units);
  return units;
}

Scan scan_engine(const fs::path& root) {
  Scan scan;
  const auto units = engine_units(root);

  // Headers are included by their name alone (every folder is on the include
  // path), so a name must be unique across the engine.
  std::map<std::string, std::string> folder_of_header;
  for (const auto& unit : units) {
    if (unit.extension() != ".h") continue;
    const auto name = unit.filename().string();
    const auto folder = folder_of(unit);
    const auto [it, inserted] = folder_of_header.emplace(name, folder);
    if (!inserted && it->second != folder) {
      scan.problems.push_back("header " + name + " is in both " + it->second + "/ and " + folder + "/");
    }
  }

  std::set<std::string> folders_without_layer;
  const std::regex include_line(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  for (const auto& unit : units) {
    const auto from = folder_of(unit);
    if (!layer_of(from)) folders_without_layer.insert(from);
    std::ifstream in(root / unit);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch match;
      if (!std::regex_search(line, match, include_line)) continue;
      const std::string header = match[1];
      const auto found = folder_of_header.find(fs::path(header).filename().string());
      if (found == folder_of_header.end() || found->second == from) continue;
      scan.includes.push_back({unit.generic_string(), header, from, found->second});
    }
  }
  for (const auto& folder : folders_without_layer) {
    scan.problems.push_back("folder " + folder + "/ has no layer in the engine's layer table");
  }
  return scan;
}

// ------------------------------------------------------------ the checks
std::string layer_name(std::string_view folder) {
  const auto layer = layer_of(folder);
  return layer ? std::string(engine_layers()[*layer].name) : std::string("no layer");
}

// Every include from a lower layer to a higher one, naming the unit, the
// header and both folders.
std::vector<std::string> upward_includes(const Scan& scan) {
  std::vector<std::string> found;
  for (const auto& include : scan.includes) {
    const auto from = layer_of(include.from);
    const auto to = layer_of(include.to);
    if (!from || !to || *to <= *from) continue;
    found.push_back(include.unit + " includes " + include.header + ": " + include.from + "/ (" +
                    layer_name(include.from) + ") uses " + include.to + "/ (" + layer_name(include.to) +
                    "), a higher layer");
  }
  return found;
}

// Every circle of the folder graph: the folders of each strongly connected
// set of more than one folder, with one unit for each include between them.
std::vector<std::string> folder_circles(const Scan& scan) {
  std::map<std::string, std::set<std::string>> uses;
  std::map<std::pair<std::string, std::string>, std::string> example;
  for (const auto& include : scan.includes) {
    uses[include.from].insert(include.to);
    uses[include.to];
    example.emplace(std::pair(include.from, include.to), include.unit + " includes " + include.header);
  }

  // Tarjan's strongly connected components over the folders.
  std::map<std::string, int> index;
  std::map<std::string, int> low;
  std::set<std::string> on_stack;
  std::vector<std::string> stack;
  std::vector<std::set<std::string>> components;
  int next_index = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    index[folder] = low[folder] = next_index++;
    stack.push_back(folder);
    on_stack.insert(folder);
    for (const auto& used : uses[folder]) {
      if (!index.contains(used)) {
        visit(used);
        low[folder] = std::min(low[folder], low[used]);
      } else if (on_stack.contains(used)) {
        low[folder] = std::min(low[folder], index[used]);
      }
    }
    if (low[folder] != index[folder]) return;
    std::set<std::string> component;
    std::string member;
    do {
      member = stack.back();
      stack.pop_back();
      on_stack.erase(member);
      component.insert(member);
    } while (member != folder);
    if (component.size() > 1) components.push_back(component);
  };
  for (const auto& [folder, used] : uses) {
    if (!index.contains(folder)) visit(folder);
  }

  std::vector<std::string> found;
  for (const auto& component : components) {
    std::ostringstream text;
    text << "circle between folders:";
    for (const auto& folder : component) text << ' ' << folder << '/';
    for (const auto& from : component) {
      for (const auto& to : uses[from]) {
        if (component.contains(to)) {
          text << "\n    " << from << "/ -> " << to << "/: " << example[{from, to}];
        }
      }
    }
    found.push_back(text.str());
  }
  return found;
}

// Number of units of each folder that include at least one header of each
// other folder.
std::map<std::pair<std::string, std::string>, int> include_counts(const Scan& scan) {
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  std::map<std::pair<std::string, std::string>, int> counts;
  for (const auto& include : scan.includes) {
    if (seen.emplace(include.from, include.to, include.unit).second) ++counts[{include.from, include.to}];
  }
  return counts;
}

#ifdef TLVR_ENGINE_SOURCE_DIR
// -------------------------------------------------------- the engine's tree
TEST(EngineLayering, EveryFolderHasALayerAndEveryHeaderOneName) {
  const auto scan = scan_engine(TLVR_ENGINE_SOURCE_DIR);
  EXPECT_TRUE(scan.problems.empty()) << joined(scan.problems);
  EXPECT_FALSE(scan.includes.empty()) << "no include between the engine's folders found";
}

TEST(EngineLayering, NoIncludePointsUp) {
  const auto found = upward_includes(scan_engine(TLVR_ENGINE_SOURCE_DIR));
  EXPECT_TRUE(found.empty()) << found.size() << " includes point up:\n" << joined(found);
}

TEST(EngineLayering, FolderGraphHasNoCircle) {
  const auto found = folder_circles(scan_engine(TLVR_ENGINE_SOURCE_DIR));
  EXPECT_TRUE(found.empty()) << joined(found);
}
#endif

// ------------------------------------------------- the checks on a small tree
class LayeringChecks : public source_checks::Source_Tree_Test {};

TEST_F(LayeringChecks, NameTheUnitTheHeaderAndBothFoldersOfAnUpwardInclude) {
  write("messages/tlvr_engine_messages.h", "#pragma once\n");
  write("state/tlvr_engine_state.h", "#pragma once\n#include \"tlvr_engine_messages.h\"\n");
  write("profile/tlvr_engine_profile.h", "#pragma once\n#include <vector>\n");
  write("state/tlvr_engine_state_arrays.cpp",
        "#include \"tlvr_engine_state.h\"\n  #  include \"tlvr_engine_profile.h\"  // a shape\n");
  write("profile/tests/test_profile.cpp", "#include \"tlvr_engine_profile.h\"\n#include \"tlvr_engine_state.h\"\n");

  const auto scan = scan_engine(root_);
  EXPECT_TRUE(scan.problems.empty()) << joined(scan.problems);
  const auto found = upward_includes(scan);
  ASSERT_EQ(found.size(), 1u) << joined(found);
  EXPECT_EQ(found[0],
            "state/tlvr_engine_state_arrays.cpp includes tlvr_engine_profile.h: state/ (state) uses "
            "profile/ (calculation), a higher layer");
  EXPECT_TRUE(folder_circles(scan).empty());

  const auto counts = include_counts(scan);
  EXPECT_EQ(counts.at({"state", "messages"}), 1);
  EXPECT_EQ(counts.at({"state", "profile"}), 1);
  EXPECT_EQ(counts.at({"profile/tests", "state"}), 1);
}

TEST_F(LayeringChecks, FindACircleWithinOneLayer) {
  write("profile/tlvr_engine_profile.h", "#pragma once\n#include \"tlvr_engine_structure_factors.h\"\n");
  write("structure_factors/tlvr_engine_structure_factors.h", "#pragma once\n");
  write("structure_factors/tlvr_engine_structure_factors_ordinary.cpp", "#include \"tlvr_engine_profile.h\"\n");

  const auto scan = scan_engine(root_);
  EXPECT_TRUE(upward_includes(scan).empty());
  const auto found = folder_circles(scan);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0],
            "circle between folders: profile/ structure_factors/\n"
            "    profile/ -> structure_factors/: profile/tlvr_engine_profile.h includes "
            "tlvr_engine_structure_factors.h\n"
            "    structure_factors/ -> profile/: structure_factors/tlvr_engine_structure_factors_ordinary.cpp "
            "includes tlvr_engine_profile.h");
}

TEST_F(LayeringChecks, ReportAFolderWithoutLayerAndAHeaderNamedTwice) {
  write("gadgets/tlvr_engine_gadgets.h", "#pragma once\n");
  write("state/tlvr_engine_shared.h", "#pragma once\n");
  write("profile/tlvr_engine_shared.h", "#pragma once\n");

  const auto problems = scan_engine(root_).problems;
  ASSERT_EQ(problems.size(), 2u) << joined(problems);
  EXPECT_NE(problems[0].find("tlvr_engine_shared.h is in both"), std::string::npos) << problems[0];
  EXPECT_EQ(problems[1], "folder gadgets/ has no layer in the engine's layer table");
}

}  // namespace

// --counts [engine folder]: the table of includes between folders instead of
// the tests.
int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--counts") {
#ifdef TLVR_ENGINE_SOURCE_DIR
    const fs::path root = argc >= 3 ? fs::path(argv[2]) : fs::path(TLVR_ENGINE_SOURCE_DIR);
#else
    if (argc < 3) return 2;
    const fs::path root = argv[2];
#endif
    const auto scan = scan_engine(root);
    const auto upward = upward_includes(scan);
    for (const auto& [pair, count] : include_counts(scan)) {
      const auto from = layer_of(pair.first);
      const auto to = layer_of(pair.second);
      const bool up = from && to && *to > *from;
      std::cout << pair.first << " -> " << pair.second << " " << count << (up ? " UP" : "") << "\n";
    }
    std::cout << "upward includes: " << upward.size() << "\n";
    for (const auto& line : folder_circles(scan)) std::cout << line << "\n";
    for (const auto& line : scan.problems) std::cout << line << "\n";
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
