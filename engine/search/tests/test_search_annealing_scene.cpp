// The scene file of the current structure of an annealed mode phase: its
// atom lines with the colours of their attributes and the BOND, CONN and
// POLY lines, read back as lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_test_run.h"
#include "tlvr_engine_output.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Scratch_Directory;

TEST(AnnealingScene, AtomLinesCarryColoursAndTheBondAndConnectionLinesFollow) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Search_Run run({{"closing", monte_carlo_records(1, 1, 0, 0)}});
  at1(Atom_Parameters.Atom_Remark, 2) = "# COLOR red CONN O Fe 0 2.2 BOND O1 Fe 2.0";
  at1(Atom_Parameters.Atom_Remark, 3) = "# color DarkGreen";
  at1(Atom_Parameters.Atom_Remark, 1) = "";
  fortran_io::connect_unit_to_string(61);
  Write_Annealing_Pxt(1, 61);
  const std::vector<std::string> lines = split_lines(fortran_io::unit_output(61));
  fortran_io::close_unit(61);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "!Title: Current Structure output by Simulated Annealing");
  EXPECT_EQ(lines[1].substr(0, 27), "SPACEG P 1 21/c 1          ");
  EXPECT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // Label from column 6, type from 13, coordinates from 17, 29 and 41.
  EXPECT_EQ(lines[5].substr(0, 16), "Atom O1     O   ");
  EXPECT_EQ(lines[5].substr(16, 12), " 0.90000    ");
  EXPECT_NE(lines[5].find("  COLOR  1.00 0.00 0.00 1.00"), std::string::npos) << lines[5];
  EXPECT_EQ(lines[5].find("CONN"), std::string::npos);
  EXPECT_NE(lines[6].find("0.00 0.39 0.00 1.00"), std::string::npos) << lines[6];
  // BOND first, then CONN, each to the end of the 80-character text.
  EXPECT_EQ(text::trimmed(lines[7]), "BOND O1 Fe 2.0");
  EXPECT_EQ(text::trimmed(lines[8]), "CONN O Fe 0 2.2 BOND O1 Fe 2.0");
  EXPECT_EQ(lines[8].size(), 80u - 12u);  // CONN stands at column 13
}

}  // namespace
}  // namespace tlvr::engine
