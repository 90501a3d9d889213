// Text split into lines for the structure-file tests.
#pragma once

#include <string>
#include <vector>

namespace structure_files_test {

// The lines of the text, without their '\n'; a final '\n' opens no line.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace structure_files_test
