// Every record of the engine is made fresh by the one reset: each variable at
// namespace scope in a header or unit of engine/ (outside the tests) that a
// run may change is declared through Program_Record, Run_Record,
// Arrays_Record or Data_Record (tlvr_engine_records.h), which registers how
// the record is made fresh, so that no list kept by hand can leave one out.
// Constants, thread-local work space, the once-flags of one-time set-ups and
// extern declarations are not records; a declaration of two names at once is
// refused, so that each one carries its own registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "source_tree_test.h"

namespace {

namespace fs = std::filesystem;
using source_checks::joined;

std::string file_text(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without comments, string and character literals and preprocessor
// lines, line breaks kept.
std::string code_of(std::string_view text) {
  std::string code;
  code.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (text.substr(i, 2) == "//") {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
      for (; i < stop; ++i)
        if (text[i] == '\n') code += '\n';
    } else if (text.substr(i, 3) == "R\"(") {
      const std::size_t end = text.find(")\"", i + 3);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
      code += "\"\"";
      for (; i < stop; ++i)
        if (text[i] == '\n') code += '\n';
    } else if (c == '"' || c == '\'') {
      code += c;
      code += c;
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '#' && (code.empty() || code.back() == '\n' ||
                            code.find_last_not_of(" \t") == std::string::npos ||
                            code[code.find_last_not_of(" \t")] == '\n')) {
      while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
      }
    } else {
      code += c;
      ++i;
    }
  }
  return code;
}

struct Statement {
  int line = 0;
  std::string text;  // blanks collapsed; a braced part as "{}"
};

// The statements at namespace scope: those that end with a semicolon while
// every open brace is a namespace's. A function body ends its statement.
std::vector<Statement> namespace_statements(const std::string& code) {
  static const std::regex namespace_head(R"((\bnamespace\b[\w:\s]*|extern\s*""\s*)$)");
  static const std::regex function_head(R"((\)|\bconst|\bnoexcept|\boverride|\])\s*$|->\s*[\w:<>]+\s*$)");
  static const std::regex type_head(R"(^\s*(struct|class|enum|union)\b)");
  std::vector<Statement> found;
  std::vector<bool> namespaces;  // one per open brace: whether a namespace's
  std::string statement;
  int line = 1, start = 1;
  const auto at_namespace_scope = [&] { return std::ranges::all_of(namespaces, [](bool n) { return n; }); };
  for (const char c : code) {
    if (c == '\n') ++line;
    if (!at_namespace_scope()) {
      if (c == '{') namespaces.push_back(false);
      if (c == '}') {
        namespaces.pop_back();
        if (at_namespace_scope()) {
          const std::string head = statement;
          const bool assigned = head.find('=') != std::string::npos;
          if (!std::regex_search(head, type_head) && !assigned && std::regex_search(head, function_head))
            statement.clear();
          else
            statement += "{}";
        }
      }
      continue;
    }
    if (c == '{') {
      const bool is_namespace = std::regex_search(statement, namespace_head);
      namespaces.push_back(is_namespace);
      if (is_namespace) statement.clear();
      continue;
    }
    if (c == '}') {
      if (!namespaces.empty()) namespaces.pop_back();
      statement.clear();
      continue;
    }
    if (c == ';') {
      std::istringstream words(statement);
      std::string collapsed;
      for (std::string word; words >> word;) collapsed += (collapsed.empty() ? "" : " ") + word;
      if (!collapsed.empty()) found.push_back({start, collapsed});
      statement.clear();
      continue;
    }
    if (statement.find_first_not_of(" \t\n") == std::string::npos && c != ' ' && c != '\t' && c != '\n') start = line;
    statement += c;
  }
  return found;
}

// The statement declares a variable that a run may change and that is not
// declared as a record: what it says wrong, or nothing.
std::string unregistered(const std::string& s) {
  static const std::regex not_a_variable(
      R"(^(using|typedef|template|struct|class|enum|union|friend|return|namespace|extern|static_assert)\b)");
  static const std::regex declaration(
      R"(^((static|inline)\s+)*[\w:]+(\s*<.*>)?(\s*[*&])?\s+[A-Za-z_]\w*\s*(=.*|\{.*|,.*)?$)");
  static const std::regex two_names(R"(^((static|inline)\s+)*[\w:]+(\s*<.*>)?(\s*[*&])?\s+[A-Za-z_]\w*\s*,)");
  if (std::regex_search(s, not_a_variable)) return {};
  const std::string head = s.substr(0, s.find('='));
  if (std::regex_search(head, std::regex(R"(\b(constexpr|const|thread_local)\b)"))) return {};
  if (std::regex_search(head, std::regex(R"(\bstd::once_flag\b)"))) return {};
  if (!std::regex_match(s, declaration)) return {};
  if (std::regex_search(s, two_names)) return "two names in one declaration";
  if (std::regex_search(s, std::regex(R"(=\s*(Program|Run|Arrays|Data)_Record\()"))) return {};
  return "not declared as a record";
}

bool is_unit(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

// Every unregistered variable of the engine's headers and units outside its
// tests: "path:line: text (why)".
std::vector<std::string> unregistered_variables(const fs::path& engine) {
  std::vector<std::string> found;
  std::vector<fs::path> units;
  for (auto entry = fs::recursive_directory_iterator(engine); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().filename().string();
    if (entry->is_directory() && (name == "tests" || name == "test_support")) {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file() && is_unit(entry->path())) units.push_back(entry->path());
  }
  std::ranges::sort(units);
  for (const fs::path& unit : units)
    for (const Statement& s : namespace_statements(code_of(file_text(unit))))
      if (const std::string why = unregistered(s.text); !why.empty())
        found.push_back(fs::relative(unit, engine).string() + ":" + std::to_string(s.line) + ": " +
                        s.text.substr(0, 120) + " (" + why + ")");
  return found;
}

using RecordDeclarations = source_checks::Source_Tree_Test;

TEST_F(RecordDeclarations, EveryVariableOfTheEngineIsARecordOfTheReset) {
  const std::vector<std::string> found = unregistered_variables(TLVR_ENGINE_SOURCE_DIR);
  EXPECT_TRUE(found.empty()) << "declare each through Program_Record, Run_Record, Arrays_Record or Data_Record:\n"
                             << joined(found);
}

// The scan on a small tree of our own: what it takes for a record, for a
// variable a reset would miss, and what it passes by.
TEST_F(RecordDeclarations, TheScanFindsTheVariablesARunMayChange) {
  write("state/a.h",
        "// a header\n"
        "#pragma once\n"
        "namespace tlvr::engine {\n"
        "inline constexpr int Limit = 3;\n"
        "inline int Counter = 0;\n"
        "inline std::array<int, 3> Table = Data_Record(Table);\n"
        "inline std::string Name = Program_Record(Name, [] { return std::string(\"x;y\"); });\n"
        "struct Row { int a = 0; float b; };\n"
        "void f(int x);\n"
        "extern Row Shared;\n"
        "inline thread_local std::vector<double> Scratch;\n"
        "}  // namespace tlvr::engine\n");
  write("state/a.cpp",
        "#include \"a.h\"\n"
        "namespace tlvr::engine {\n"
        "namespace {\n"
        "std::vector<int> first_of, last_of;\n"
        "const std::string rule = \"#\";\n"
        "std::once_flag once;\n"
        "Row kept = Run_Record(kept);\n"
        "int count_of(int n) {\n"
        "  static int calls = 0;\n"
        "  int local = n;\n"
        "  return local + calls;\n"
        "}\n"
        "std::map<int, int> cache{};\n"
        "}  // namespace\n"
        "Row Shared{};\n"
        "}  // namespace tlvr::engine\n");
  write("state/tests/test_a.cpp", "namespace { int in_a_test = 0; }\n");
  const std::vector<std::string> found = unregistered_variables(root_);
  EXPECT_EQ(found, (std::vector<std::string>{
                       "state/a.cpp:4: std::vector<int> first_of, last_of (two names in one declaration)",
                       "state/a.cpp:13: std::map<int, int> cache{} (not declared as a record)",
                       "state/a.cpp:15: Row Shared{} (not declared as a record)",
                       "state/a.h:5: inline int Counter = 0 (not declared as a record)",
                   }));
}

}  // namespace
