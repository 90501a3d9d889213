// The folder in which the build puts each program of the suite, as the
// programs that start their partners look for it (system_helpers'
// suite_program_folder), against the build's own description: every one of
// the 25 programs of the suite is declared in the CMakeLists.txt of that
// folder (by its windowed-program or console-tool rule, or as an executable
// of that name), and no declared program is missing from the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tlvr_system_helpers.h"

namespace {

namespace fs = std::filesystem;
using tlvr::system_helpers::suite_program_folder;

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The programs a CMakeLists.txt declares: the executables of its
// windowed-program and console-tool rules (under their output names), and
// the executables of its own add_executable lines that no harness names
// (tests, benchmarks, writers of test files).
std::set<std::string> programs_declared(const std::string& cmake) {
  std::set<std::string> names;
  static const std::regex windowed(R"(tlvr_windowed_program\(\s*([A-Za-z0-9_-]+)([^)]*)\))");
  static const std::regex output_name(R"(OUTPUT_NAME\s+([A-Za-z0-9_-]+))");
  static const std::regex console(R"(tlvr_console_tool\(\s*([A-Za-z0-9_-]+))");
  static const std::regex executable(R"(add_executable\(\s*([A-Za-z0-9_-]+)\s+([A-Za-z0-9_]+_main\.cpp)\s*\))");
  for (std::sregex_iterator it(cmake.begin(), cmake.end(), windowed), end; it != end; ++it) {
    const std::string rest = (*it)[2];
    std::smatch renamed;
    names.insert(std::regex_search(rest, renamed, output_name) ? renamed[1].str() : (*it)[1].str());
  }
  for (std::sregex_iterator it(cmake.begin(), cmake.end(), console), end; it != end; ++it) names.insert((*it)[1]);
  for (std::sregex_iterator it(cmake.begin(), cmake.end(), executable), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(ProgramFolders, EachProgramOfTheSuiteStandsInTheFolderTheStartsLookIn) {
  const fs::path root(TLVR_SOURCE_DIR);
  // The deliverables of the suite.
  const std::set<std::string> suite = {
      "px2k",    "wpx2k",  "vantor", "vantor-2006", "morvet",   "quorin",  "gorvex",  "trindle", "crystal_calculator",
      "sorvan",  "gkelvra", "kelvra", "pelvan",     "px_studio", "tesklar", "gquellin", "symmetry_calculator", "fendral",
      "odrin",   "fourier", "quellin", "kesmag",    "gnorlen",  "tpx",     "dravik"};
  ASSERT_EQ(suite.size(), 25u);
  std::set<std::string> folders;
  for (const std::string& program : suite) {
    SCOPED_TRACE(program);
    const std::string folder(suite_program_folder(program));
    ASSERT_FALSE(folder.empty()) << "no folder in the table";
    folders.insert(folder);
    const fs::path cmake = root / folder / "CMakeLists.txt";
    ASSERT_TRUE(fs::exists(cmake)) << cmake;
    EXPECT_EQ(programs_declared(text_of(cmake)).count(program), 1u) << cmake << " declares no " << program;
  }
  EXPECT_EQ(folders.size(), suite.size()) << "one folder per program";
  // Every program a folder of the table declares is in the table, in that folder.
  for (const std::string& folder : folders)
    for (const std::string& declared : programs_declared(text_of(root / folder / "CMakeLists.txt")))
      EXPECT_EQ(suite_program_folder(declared), folder) << declared;
  EXPECT_EQ(suite_program_folder("norlen"), "") << "no program of the suite";
}

}  // namespace
