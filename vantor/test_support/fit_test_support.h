// What the tests of the profile fitting share: the lines of a file and of a
// text window, and searches among them.
#pragma once

#include <cmath>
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
// The instrument code of a refined input file: value `item` (from 1) of its
// control line, the first line after the title that is no comment; -1 when
// there is none.
inline int refined_input_inst(const std::vector<std::string>& lines, int item) {
  bool title = false;
  for (const std::string& l : lines) {
    if (l.empty() || l[0] == '!') continue;
    if (!title) {
      title = true;
      continue;
    }
    std::istringstream control(l);
    std::string value;
    for (int k = 1; k <= item && control >> value; ++k)
      if (k == item) return std::stoi(value);
    return -1;
  }
  return -1;
}
// Two fits end on the same values and codes: parameters 1 to count of the
// fit data of either kind (value(j), flag(j)), within rel of the value
// and abs.
template <class Fit_Data>
void expect_same_fit(const Fit_Data& again, const Fit_Data& first, int count, double rel, double abs) {
  for (int j = 1; j <= count; ++j) {
    EXPECT_NEAR(again.value(j), first.value(j), rel * std::abs(first.value(j)) + abs) << j;
    EXPECT_EQ(again.flag(j), first.flag(j)) << j;
  }
}

}  // namespace vantor_test
