// Helpers of the quellin tests: the reader run on an input text with the
// listing and the console captured, the program run in a scratch directory,
// and point groups closed by brute force as an independent truth.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "quellin.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace quellin_testing {

// The text of a fixture of the tests.
inline std::string fixture(const std::string& name) {
  return tool_tests::file_text(std::string(QUELLIN_TEST_DATA_DIR) + "/" + name);
}

struct Reading {
  int status = 0;  // the status of a stop, 0 when the reader returned
  std::string listing;
  std::string console;
};

// Read_Irreps_Input on the lines of the text, from fresh program data.
inline Reading read_input(const std::string& text) {
  quellin::reset_quellin_data();
  const int n_lines = static_cast<int>(tool_tests::lines_of(text).size());
  tlvr::fortran_io::Unit_Redirect input(quellin::input_unit, text);
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
  Reading reading;
  try {
    quellin::Read_Irreps_Input(n_lines);
  } catch (const quellin::Program_Stop& stop) {
    reading.status = stop.status;
  }
  reading.listing = listing.output();
  reading.console = console.output();
  return reading;
}

// The input read, then the representations of site 1 and their
// decomposition; the listing and the console of the analysis alone.
inline Reading analyse_first_site(const std::string& text) {
  Reading reading = read_input(text);
  if (reading.status != 0) return reading;
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
  quellin::Site_Representations(1);
  quellin::Decompose_Representations();
  reading.listing = listing.output();
  reading.console = console.output();
  return reading;
}

// The lines of the text that begin with the prefix.
inline std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : tool_tests::lines_of(text))
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// The quellin program in the directory, with the arguments and the answers.
inline tool_tests::Program_Run run_quellin(const tool_tests::Scratch_Directory& dir,
                                           const std::vector<std::string>& args, const std::string& answers = "") {
  return tool_tests::run_program(QUELLIN_EXECUTABLE, args, answers, dir.path);
}

using Rotation = quellin::Mat3i;

inline Rotation product(const Rotation& a, const Rotation& b) {
  Rotation p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// The group of rotations the given ones generate, closed by products.
inline std::set<Rotation> closure(const std::vector<Rotation>& generators) {
  Rotation one{};
  for (int i = 0; i < 3; ++i) one[i][i] = 1;
  std::set<Rotation> group{one};
  bool grown = true;
  while (grown && group.size() <= 48) {
    grown = false;
    const std::vector<Rotation> now(group.begin(), group.end());
    for (const Rotation& a : now)
      for (const Rotation& g : generators) grown |= group.insert(product(a, g)).second;
  }
  return group;
}

}  // namespace quellin_testing
