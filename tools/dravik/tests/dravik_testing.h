// Helpers of the dravik tests: reading satellites files from lines or from
// the fixtures, and runs of the search with the console and the listing
// captured.
#pragma once

#include <string>
#include <vector>

#include "dravik.h"
#include "tool_tests.h"
#include "tlvr_fortran_io.h"

namespace dravik_testing {

inline constexpr int listing_unit = 31;

inline std::string fixture(const std::string& name) { return std::string(DRAVIK_TEST_DATA_DIR) + "/" + name; }

// Reads the lines as the satellites file "test.sat", from the program-start
// settings.
inline bool read_lines(const std::vector<std::string>& lines) {
  dravik::Search_Settings = dravik::Search_Settings_Type{};
  return dravik::read_sat_lines(lines, "test.sat");
}

struct Run_Text {
  std::string console;
  std::string listing;
};

// Read_Sat_File on a file, and the search when it succeeds.
struct Search_Run {
  int error = -1;
  Run_Text text;
};

inline Search_Run read_and_search(const std::string& file) {
  Search_Run run;
  dravik::Search_Settings = dravik::Search_Settings_Type{};
  dravik::Input_File_Name = file;
  dravik::Listing_Unit = listing_unit;
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect listing(listing_unit);
  dravik::Read_Sat_File(run.error);
  if (run.error == 0) dravik::Search_Propagation_Vectors();
  run.text = {console.output(), listing.output()};
  return run;
}

// The search on lines read as the satellites file "test.sat".
inline Search_Run search_lines(const std::vector<std::string>& lines) {
  Search_Run run;
  dravik::Listing_Unit = listing_unit;
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect listing(listing_unit);
  run.error = read_lines(lines) ? 0 : 1;
  if (run.error == 0) dravik::Search_Propagation_Vectors();
  run.text = {console.output(), listing.output()};
  return run;
}

// The lines of a text that begin with the prefix.
inline std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& l : tool_tests::lines_of(text))
    if (l.compare(0, prefix.size(), prefix) == 0) found.push_back(l);
  return found;
}

}  // namespace dravik_testing
