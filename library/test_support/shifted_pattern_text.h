// A pattern text of "x y sigma" lines with every x moved: a pattern that
// lies off its model's peaks, whose refinement then diverges, for the tests
// of the programs that run series of refinements.
#pragma once

#include <sstream>
#include <string>

namespace shifted_pattern_text {

// The text with the x of every line that reads as three numbers moved by
// `shift` (written with four decimals); other lines as they are.
inline std::string shifted(const std::string& text, double shift) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    double x = 0.0, y = 0.0, sigma = 0.0;
    if (!(in >> x >> y >> sigma)) {
      out += line + "\n";
      continue;
    }
    std::ostringstream moved;
    moved.setf(std::ios::fixed);
    moved.precision(4);
    moved << x + shift << "  " << y << "  " << sigma;
    out += moved.str() + "\n";
  }
  return out;
}

}  // namespace shifted_pattern_text
