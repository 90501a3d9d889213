// The links of the documentation: every relative link of README.md and of the
// pages in docs/ (a link or a picture, inline or by reference) names a file or
// folder of the tree, taken from the page's own folder. Links with a scheme
// (https:, mailto:) and links within a page (#...) are not looked at, nor is
// anything inside code (fenced blocks and `code spans`). A broken link is
// named by its page, line and target. The files a page's example copies
// (its `cp` commands, with `<source>/` standing for the tree) are files of
// the tree too, so that the example runs as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>  // istreambuf_iterator
#include <regex>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "source_tree_test.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;

// The pages of the tree: README.md and every .md file in docs/.
std::vector<fs::path> documentation_pages(const fs::path& root) {
  std::vector<fs::path> pages;
  if (fs::exists(root / "README.md")) pages.push_back("README.md");
  if (fs::is_directory(root / "docs")) {
    for (const auto& entry : fs::recursive_directory_iterator(root / "docs"))
      if (entry.is_regular_file() && entry.path().extension() == ".md")
        pages.push_back(fs::relative(entry.path(), root));
  }
  std::ranges::sort(pages);
  return pages;
}

// A target to look at: not a URL with a scheme, not a place in the page.
bool is_relative_target(const std::string& target) {
  static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
  return !target.empty() && target[0] != '#' && !std::regex_search(target, scheme);
}

// The line without its code spans.
std::string without_code_spans(const std::string& line) {
  static const std::regex span("`[^`]*`");
  return std::regex_replace(line, span, "");
}

// Every relative link of the page that names nothing in the tree, as
// "<page>:<line>: <target>".
std::vector<std::string> broken_links(const fs::path& root, const fs::path& page) {
  static const std::regex inline_link(R"(!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\))");
  static const std::regex reference_link(R"(^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$)");
  std::vector<std::string> broken;
  std::ifstream in(root / page);
  std::string text;
  bool in_fence = false;
  for (int number = 1; std::getline(in, text); ++number) {
    const auto first = text.find_first_not_of(' ');
    if (first != std::string::npos && (text.compare(first, 3, "```") == 0 || text.compare(first, 3, "~~~") == 0)) {
      in_fence = !in_fence;
      continue;
    }
    if (in_fence) continue;
    const std::string line = without_code_spans(text);
    std::vector<std::string> targets;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), inline_link); it != std::sregex_iterator(); ++it)
      targets.push_back((*it)[1]);
    std::smatch reference;
    if (std::regex_match(line, reference, reference_link)) targets.push_back(reference[1]);
    for (const auto& target : targets) {
      if (!is_relative_target(target)) continue;
      const std::string file = target.substr(0, target.find('#'));
      if (file.empty()) continue;
      if (!fs::exists(root / page.parent_path() / file))
        broken.push_back(page.generic_string() + ":" + std::to_string(number) + ": " + target);
    }
  }
  return broken;
}

// What the check finds on every page of the tree, page by page.
std::vector<std::string> on_every_page(const fs::path& root,
                                       std::vector<std::string> (*check)(const fs::path&, const fs::path&)) {
  std::vector<std::string> found;
  for (const auto& page : documentation_pages(root)) {
    const auto on_page = check(root, page);
    found.insert(found.end(), on_page.begin(), on_page.end());
  }
  return found;
}

std::vector<std::string> broken_links_of_the_tree(const fs::path& root) { return on_every_page(root, broken_links); }

// The sources of every `cp` command of the page (the words after cp but the
// last, with `<source>/` taken away) that name nothing in the tree, as
// "<page>:<line>: <source>". A source with `*` needs one file of its folder
// to match it; options and sources outside the tree (absolute, $VAR, other
// <placeholders>) are not looked at.
std::vector<std::string> missing_copied_files(const fs::path& root, const fs::path& page) {
  static const std::regex command(R"((?:^|&&|;)\s*cp\s+([^&;]+))");
  std::vector<std::string> missing;
  std::ifstream in(root / page);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it) {
      std::istringstream words((*it)[1].str());
      std::vector<std::string> sources;
      for (std::string w; words >> w;) sources.push_back(w);
      if (!sources.empty()) sources.pop_back();  // the destination
      for (std::string source : sources) {
        const std::string written = source;
        if (source.rfind("<source>/", 0) == 0) source.erase(0, 9);
        if (source.empty() || source[0] == '-' || source[0] == '/' || source.find_first_of("$<>`") != std::string::npos)
          continue;
        bool found = false;
        const fs::path path = root / source;
        if (source.find('*') == std::string::npos) {
          found = fs::is_regular_file(path);
        } else if (fs::is_directory(path.parent_path())) {
          // The name as a pattern: * any text, every other character itself.
          std::string pattern;
          for (char c : path.filename().string()) {
            if (c == '*')
              pattern += ".*";
            else if (std::string_view(".^$|()[]{}+?\\").find(c) != std::string_view::npos)
              pattern += std::string("\\") + c;
            else
              pattern += c;
          }
          const std::regex name(pattern);
          for (const auto& entry : fs::directory_iterator(path.parent_path()))
            found = found || (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), name));
        }
        if (!found) missing.push_back(page.generic_string() + ":" + std::to_string(number) + ": " + written);
      }
    }
  }
  return missing;
}

std::vector<std::string> missing_copied_files_of_the_tree(const fs::path& root) {
  return on_every_page(root, missing_copied_files);
}

using source_checks::joined;

#ifdef TLVR_SOURCE_DIR
TEST(DocumentationLinks, EveryRelativeLinkOfTheReadmeAndTheDocsNamesAFileOfTheTree) {
  const fs::path root = TLVR_SOURCE_DIR;
  ASSERT_GT(documentation_pages(root).size(), 1u) << "README.md and the pages of docs/";
  const auto broken = broken_links_of_the_tree(root);
  EXPECT_TRUE(broken.empty()) << broken.size() << " links name nothing in the tree:\n" << joined(broken);
}

TEST(DocumentationLinks, EveryFileAPagesExampleCopiesIsAFileOfTheTree) {
  const fs::path root = TLVR_SOURCE_DIR;
  const auto missing = missing_copied_files_of_the_tree(root);
  EXPECT_TRUE(missing.empty()) << missing.size() << " copied files are not in the tree:\n" << joined(missing);
}

// The page of the layout names every folder of the library and of the engine
// (as `name/`), so that a page that refers to a module finds it there.
TEST(DocumentationLinks, TheLayoutPageNamesEveryFolderOfTheLibraryAndTheEngine) {
  const fs::path root = TLVR_SOURCE_DIR;
  std::ifstream in(root / "docs" / "layout.md");
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(page.empty());
  std::vector<std::string> unnamed;
  for (const char* part : {"library", "engine"})
    for (const auto& entry : fs::directory_iterator(root / part))
      if (entry.is_directory() && page.find("`" + entry.path().filename().string() + "/`") == std::string::npos)
        unnamed.push_back(std::string(part) + "/" + entry.path().filename().string());
  std::ranges::sort(unnamed);
  EXPECT_TRUE(unnamed.empty()) << "docs/layout.md does not name:\n" << joined(unnamed);
}
#endif

TEST(DocumentationLinks, AFileAnExampleCopiesThatIsMissingIsNamedByPageLineAndSource) {
  const tool_tests::Scratch_Directory dir("documentation_copies");
  fs::create_directories(dir / "docs" / "examples");
  tool_tests::write_file(dir / "docs" / "examples" / "a.flts", "");
  tool_tests::write_file(dir / "docs" / "examples" / "b_one.pcr", "");
  tool_tests::write_file(dir / "README.md",
                         "    cp docs/examples/a.flts .\n"
                         "    mkdir -p run && cp docs/examples/a.flts docs/examples/gone.flts run/\n"
                         "    cd /tmp/x && cp <source>/docs/examples/b_*.pcr <source>/docs/examples/c_*.pcr .\n"
                         "    cp -r $HOME/x /abs/y <build>/z docs/examples/none.dat .\n"
                         "    echo cp is a word here; cp docs/examples/missing.dat run/\n"
                         "the cp docs/examples/prose.dat of a sentence is no command\n");
  EXPECT_EQ(missing_copied_files_of_the_tree(dir.path), (std::vector<std::string>{
                                                            "README.md:2: docs/examples/gone.flts",
                                                            "README.md:3: <source>/docs/examples/c_*.pcr",
                                                            "README.md:4: docs/examples/none.dat",
                                                            "README.md:5: docs/examples/missing.dat",
                                                        }));
}

TEST(DocumentationLinks, ABrokenLinkIsNamedByPageLineAndTarget) {
  const tool_tests::Scratch_Directory dir("documentation_links");
  fs::create_directories(dir / "docs" / "pictures");
  tool_tests::write_file(dir / "docs" / "pictures" / "a.png", "");
  tool_tests::write_file(dir / "docs" / "a.md", "# A\n");
  tool_tests::write_file(dir / "README.md",
                         "# Title\n"
                         "[a page](docs/a.md), [a place](docs/a.md#usage) and [the web](https://example.org/x.md)\n"
                         "[here](#title) and ![a picture](docs/pictures/a.png \"A\")\n"
                         "`[not a link](missing.md)`\n"
                         "```\n[in a fence](missing.md)\n```\n"
                         "[gone](docs/gone.md) and ![lost](docs/pictures/lost.png)\n"
                         "[ref]: docs/none.md\n");
  tool_tests::write_file(dir / "docs" / "b.md", "[back](../README.md) [up](a.md) [wrong](README.md)\n");
  EXPECT_EQ(broken_links_of_the_tree(dir.path), (std::vector<std::string>{
                                                    "README.md:8: docs/gone.md",
                                                    "README.md:8: docs/pictures/lost.png",
                                                    "README.md:9: docs/none.md",
                                                    "docs/b.md:1: README.md",
                                                }));
}

}  // namespace
