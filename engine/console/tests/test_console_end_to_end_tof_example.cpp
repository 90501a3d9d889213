// The guide's time-of-flight example as a user varies it: a bank angle that
// no bank can have stops the run at once, naming the line and the field;
// back-to-back exponentials whose rise and decay grow until the peaks are
// Gaussians keep every peak's area, so the calculated pattern keeps its sum.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

std::string example(const std::string& name) { return file_text(fs::path(PX2K_EXAMPLES_DIR) / name); }

// The 1-based number of the line of the text that holds `part`.
int line_of(const std::string& text, const std::string& part) {
  const Lines lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(part) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

const std::string instrument_line = "   5.0000    0.0  10000.000  0.0  -2.000   0.0  150.000  0.0   0";
const std::string refined_instrument_line = "   0.0000   21.0  10000.000  0.0  -2.000   0.0  150.000  0.0   0";

TEST(ConsoleTimeOfFlightExample, ABankAngleNoBankHasStopsTheRunNamingTheLineAndTheField) {
  struct Case {
    std::string written, read;
  };
  const std::vector<Case> cases = {
      {"-99999", "-99999.0"}, {"0.000", "0.00000"}, {"180.000", "180.000"}, {"1e38", "0.100000E+39"}};
  for (const Case& c : cases)
    for (const std::string code : {"time_of_flight_calc", "time_of_flight"}) {
      SCOPED_TRACE(code + ", 2ThetaBank " + c.written);
      const Program_Directory dir;
      const bool calculation = code == "time_of_flight_calc";
      const std::string& line = calculation ? instrument_line : refined_instrument_line;
      const std::string bad = replaced(line, "150.000", c.written);
      const std::string pcr = replaced(example(code + ".pcr"), line, bad);
      dir.write(code + ".pcr", pcr);
      if (!calculation) dir.write("time_of_flight.dat", "XYDATA\nTITLE t\n!\n!\n!\n!\n6000 100 10\n6005 100 10\n");
      const Program_Result run = dir.start(px2k, {code});
      EXPECT_NE(run.status, 0) << run.output;
      EXPECT_NE(run.output.find(" 2ThetaBank (field 7) " + c.read +
                                " of pattern 1 gives no bank angle inside (0, 180) degrees"),
                std::string::npos)
          << run.output;
      char at[64];
      std::snprintf(at, sizeof at, " => Please check your input file at line: %6d !", line_of(pcr, bad));
      EXPECT_NE(run.output.find(at), std::string::npos) << run.output;
    }
}

// The sum of the calculated column of the profile file.
double calculated_sum(const fs::path& prf) {
  const std::vector<std::array<double, 5>> points = profile_points(prf);
  EXPECT_EQ(points.size(), 5401u) << "6000 to 33000 microseconds by 5";
  double sum = 0.0;
  for (const auto& p : points) sum += p[2];
  return sum;
}

TEST(ConsoleTimeOfFlightExample, FastRiseAndDecayKeepTheAreaOfEveryPeak) {
  // No background, a scale that keeps the calculated column below 1e6 in
  // every case (the profile file writes it unscaled then).
  std::string pcr = example("time_of_flight_calc.pcr");
  pcr = replaced(pcr, "   200.000      0.000      0.000      0.000      0.000      0.000",
                 "     0.000      0.000      0.000      0.000      0.000      0.000");
  const std::string rise_decay = "  0.00000  0.00000  0.00000  0.03000  0.60000  0.01000";
  struct Case {
    std::string beta0, alpha1;
  };
  // From the example's constants to rise and decay so fast that the peaks are
  // Gaussians of their width (beta1 and alph0 as in the example).
  const std::vector<Case> cases = {{"0.03000", "0.60000"}, {"1.00000", "6.00000"}, {"3.00000", "20.00000"},
                                   {"10.00000", "60.00000"}};
  double first = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE("beta0 " + c.beta0 + ", alph1 " + c.alpha1);
    const Program_Directory dir;
    dir.write("time_of_flight_calc.pcr",
              replaced(pcr, rise_decay, "  0.00000  0.00000  0.00000  " + c.beta0 + "  " + c.alpha1 + "  0.01000"));
    const Program_Result run = dir.start(px2k, {"time_of_flight_calc"});
    ASSERT_EQ(run.status, 0) << run.output;
    const double sum = calculated_sum(dir.run() / "time_of_flight_calc.prf");
    if (first == 0.0) first = sum;
    EXPECT_GT(sum, 0.0);
    EXPECT_NEAR(sum / first, 1.0, 2.0e-3) << sum << " against " << first;
  }
}

// A time-of-flight run without a resolution file writes the table of its
// peak widths under its own code: two runs in one folder keep a table each.
TEST(ConsoleTimeOfFlightExample, EachRunWritesItsResolutionTableUnderItsCode) {
  const Program_Directory dir;
  const std::string pcr = example("time_of_flight_calc.pcr");
  dir.write("time_of_flight_calc.pcr", pcr);
  dir.write("bank2.pcr", pcr);
  for (const std::string code : {"time_of_flight_calc", "bank2"}) {
    const Program_Result run = dir.start(px2k, {code});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  for (const std::string code : {"time_of_flight_calc", "bank2"}) {
    const Lines irf = lines_of(file_text(dir.run() / (code + "_tof.irf")));
    ASSERT_FALSE(irf.empty()) << code;
    EXPECT_EQ(irf.front(), "  Instrumental Resolution Parameters for TOF (numerical look-up table)") << code;
    EXPECT_EQ(irf.back(), "END") << code;
  }
  EXPECT_FALSE(fs::exists(dir.run() / "TOF_irf_file.irf"));
}

}  // namespace
