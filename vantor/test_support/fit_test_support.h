// What the tests of the profile fitting share: the lines of a file and of a
// text window, and searches among them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "vantor_kit.h"
#include "vantor_test_support.h"

namespace vantor_test {

inline std::vector<std::string> lines_of_file(const std::string& name) {
  std::istringstream in(read_file(name));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
// The lines of a scrolling text window, in the program's Latin-1.
inline std::vector<std::string> window_lines(int window) {
  std::istringstream in(vantor::program_text(drv::editor_text(rw::kit_window(window))));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}
inline int count_of(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}
inline bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return count_of(lines, text) > 0;
}

}  // namespace vantor_test
