// The limits report: the run's dimensions, the memory count and the table of
// fixed limits, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {
namespace {

namespace fio = tlvr::fortran_io;
using namespace test_support;

constexpr int unit = 77;

// Each call connects the unit afresh, takes the text out as lines while the unit is still
// connected, then closes it, so the loop over cases below can call this again with the same
// number.
std::vector<std::string> report() {
  fio::connect_unit_to_string(unit);
  Write_Memory_Report(unit);
  std::vector<std::string> lines = text_lines(fio::unit_output(unit));
  fio::close_unit(unit);
  return lines;
}

// Pads with blanks on the right, but also cuts: a text longer than width loses its end, so width
// must be at least the text's length.
std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST(LimitsReport, DefaultDimensionsAndFixedLimits) {
  Engine_Test_State state;
  const std::vector<std::string> lines = report();
  const std::string long_rule = " " + std::string(66, '-');
  const std::string short_rule = " " + std::string(58, '-');
  const std::vector<std::string> head = {
      "",
      long_rule,
      " => Number of bytes for floating point variables: 4",
      " => Dimensions of dynamic allocated arrays in this run of Pradex:",
      long_rule,
      "",
      " => Total approximate array memory (dynamic + static):  97726916 bytes",
      "",
      "    MaxPOINT=    70000" + padded(" Max.num. of points(+int. Inten.)/diffraction pattern", 60),
      "    MaxREFLT=    20000" + padded(" Max.num. of reflections/diffraction pattern", 59),
      "    MaxPARAM=      500" + padded(" Max.num. of refinable parameters", 59),
      "    MaxOVERL=     2024" + padded(" Max.num. of overlapping reflections", 59),
      "",
      short_rule,
      " => Number of bytes for floating point arrays: 4",
      " => Dimensions of fixed arrays in this release of Pradex:",
      short_rule,
      "",
  };
  // Fatal on a mismatch, because the indexing below needs all 38 lines: the 18 of head and 20 rows
  // of fixed limits.
  ASSERT_EQ(lines.size(), head.size() + 20);
  for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(lines[k], head[k]) << "line " << k + 1;
  const std::string& first = lines[head.size()];
  EXPECT_EQ(first, "    NPATT   =       80" + padded(" Max.num. of powder diffraction patterns", 60));
  // 22 characters up to the value and 60 of description; the trailing blanks count.
  EXPECT_EQ(first.size(), 82u);
  // Written out without padded(): the description has 65 characters, and a width of 60 would cut
  // it.
  EXPECT_EQ(lines[head.size() + 9],
            "    N_EQ    =      384 Max.num. of user-supplied symmetry operators/propagation vectors");
  EXPECT_EQ(lines[head.size() + 11], "    N_LINC  =       30" + padded(" Max.num. of global linear restraints", 61));
  EXPECT_EQ(lines.back(),
            "    NSOL    =       10" + padded(" Max.num. of solutions to be stored in Montecarlo searchs", 60));
}

TEST(LimitsReport, MemoryCountIsWideEnoughForLargeRuns) {
  Engine_Test_State state;
  struct Case {
    std::int64_t dynamic;
    std::string field;
  };
  // The report adds the static 97726916 bytes to the dynamic count: 902273083 gives 999999999,
  // which just fills the nine-character field.
  const std::vector<Case> cases = {
      {0, " 97726916"},
      {902273083, "999999999"},
      {4902273084, "5000000000"},  // beyond 32 bits, the field widens
  };
  for (const Case& c : cases) {
    Allocated_Memory = c.dynamic;
    // Index 6 is the total's line, as in head above.
    EXPECT_EQ(report()[6], " => Total approximate array memory (dynamic + static): " + c.field + " bytes");
  }
  // The loop wrote to shared engine state, so the count goes back to zero.
  Allocated_Memory = 0;
}

}  // namespace
}  // namespace tlvr::engine
