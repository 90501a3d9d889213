// Raw two-axis multi-detector files of our own for the reader's and the
// loader's tests, written in the edit descriptors of the instruments' files.
#pragma once

#include <string>
#include <vector>

#include "tlvr_fortran_io.h"

namespace raw_fixtures {

namespace fio = tlvr::fortran_io;

// A raw file of our own: the detectors' efficiencies and shifts, and data
// lines of a step angle, one count per detector and a last number.
struct Raw_File {
  int detectors = 50;
  std::string lambda_line = "  lambda :   1.5940";
  std::vector<float> efficiencies;  // empty: 0.5 + 0.01 j
  std::vector<float> shifts;        // empty: 2.5 j
  int steps = 4;
  bool blank_between = false;

  float efficiency(int j) const { return efficiencies.empty() ? 0.5f + 0.01f * j : efficiencies[j - 1]; }
  float shift(int j) const { return shifts.empty() ? 2.5f * j : shifts[j - 1]; }
  static float angle(int p) { return 10.0f + 0.05f * p; }
  static float count(int p, int j) { return static_cast<float>(100 * p + j); }

  std::vector<std::string> header() const {
    std::string effic, shift_line;
    for (int j = 1; j <= (efficiencies.empty() ? detectors : static_cast<int>(efficiencies.size())); ++j)
      effic += fio::fmt("(F8.4)", efficiency(j));
    for (int j = 1; j <= (shifts.empty() ? detectors : static_cast<int>(shifts.size())); ++j)
      shift_line += fio::fmt("(F8.3)", shift(j));
    return {"HE3 raw scan of sample 7", lambda_line, "not used", effic, shift_line, "  alpha1 : 10'",
            "  monitor : 50000", "  omega : 45.0", "  T : 295.0", "  owner : lab", "", "  2theta  counts ..."};
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out = header();
    for (int p = 1; p <= steps; ++p) {
      std::string line = fio::fmt("(F9.3)", angle(p));
      for (int j = 1; j <= detectors; ++j) line += fio::fmt("(F8.0)", count(p, j));
      out.push_back(line + "  99");
      if (blank_between) out.push_back("   ");
    }
    return out;
  }
};

}  // namespace raw_fixtures
