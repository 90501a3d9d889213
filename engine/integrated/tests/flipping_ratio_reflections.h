// The flipping-ratio file shared by the tests that calculate ratios of an
// orthorhombic (6.1 x 7.2 x 8.3 A) P 21 21 21 crystal of neutrons of 0.84 A
// and read them back as observations: its reflections up to s = 0.42
// without the absences of the screw axes, q spread over 0.3 .. 1 by the
// indices, and its text.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"

namespace tlvr::engine::flipping_test {

struct Ratio_Line {
  std::array<int, 3> hkl{};
  float ratio = 1.0f, q = 0.0f;
};

inline std::vector<Ratio_Line> Ratio_Reflections() {
  std::vector<Ratio_Line> lines;
  for (int h = -2; h <= 3; ++h)
    for (int k = 0; k <= 3; ++k)
      for (int l = 0; l <= 4; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        if ((k == 0 && l == 0 && h % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0) || (h == 0 && k == 0 && l % 2 != 0))
          continue;
        const double s2 = 0.25 * (h * h / (6.1 * 6.1) + k * k / (7.2 * 7.2) + l * l / (8.3 * 8.3));
        if (std::sqrt(s2) > 0.42) continue;
        const double t = 0.37 * h + 0.51 * k + 0.23 * l;
        lines.push_back({{h, k, l}, 1.0f, static_cast<float>(0.3 + 0.7 * (t - std::floor(t)))});
      }
  return lines;
}

// The file of the ratios with standard deviations sigma x ratio, titled.
inline std::string Ratio_File(const std::string& title, const std::vector<Ratio_Line>& lines, float sigma) {
  std::string text = title + "\n(3i4,2f12.6,i4,5f8.4)\n";
  text += "! Lambda Itypdata iPow polarp polarm UB_mat ext nsf\n  0.8400   2   0   0.920   0.870   0   1   0\n";
  for (const Ratio_Line& r : lines)
    text += fortran_io::fmt("(3I4,2F12.6,I4,5F8.4)", r.hkl, r.ratio, sigma * r.ratio, 1, r.q, 0.0f, 0.0f, 0.0f, 0.0f) +
            "\n";
  return text;
}

}  // namespace tlvr::engine::flipping_test
