// The correlation block and the final parameter list of the listing, from
// small inverse matrices whose correlations are known by construction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;

namespace {

// n refined parameters named P1, P2 ...; RJAC diagonal 200 (so that an
// off-diagonal c gives the correlation c / 2 percent exactly).
struct Refined {
  Engine_Test_State state;
  // The limits must be set between the deallocation and the allocation, since the arrays are made
  // for the limits in force. n has to fit in capacity, so the test with 1000 parameters passes
  // 1000 in place of the default 80.
  explicit Refined(int n, int capacity = 80) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 10, 10, capacity, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Refined_Parameter_Count = n;
    for (int i = 1; i <= n; ++i) {
      Parameter_Vector.NAMPAR(i) = "P" + std::to_string(i);
      Parameter_Vector.RJAC(i, i) = 200.0f;
      Parameter_Vector.VX(i) = 0.001f * static_cast<float>(i);
      // Parameter 2 gets the value 3.0, which the final list prints as 0.30000000E+01; the sigma
      // 0.01f has no exact float and prints as 0.99999998E-02.
      Parameter_Vector.VALX(i) = 1.5f * static_cast<float>(i);
      Parameter_Vector.SVALX(i) = 0.01f;
    }
  }
  // Sets both halves, so the matrix stays symmetric whichever triangle the listing reads; the
  // diagonal keeps its 200.
  void correlate(int i, int j, float c) {
    Parameter_Vector.RJAC(i, j) = c;
    Parameter_Vector.RJAC(j, i) = c;
  }
  // The redirection lasts for this call only, so a test can change the matrix and call again
  // without seeing earlier lines.
  std::vector<std::string> correlations() {
    fio::Unit_Redirect out(listing_file_unit);
    List_Correlations();
    return text_lines(out.output());
  }
};

// The 18 blanks fill a two-character name to 20 columns, so i and j must be below 10: P10 would
// make the field 21 wide.
std::string pair_line(int i, int j, int k) {
  return fio::fmt("(A,A,A,A,I4,A)", " -> Correlation of parameter: ", "P" + std::to_string(i) + std::string(18, ' '),
                  "      with: ", "P" + std::to_string(j) + std::string(18, ' ') + "  -> ", k, "%");
}

TEST(Correlations, PairsBeyondFiftyPercentEitherWayAreListedWithTheirSign) {
  Refined r(3);
  // Mat 1 lists the pairs alone, Mat 3 puts the inverse matrix before them, and Mat 0 writes
  // nothing.
  Run_Flags.Mat = 1;
  r.correlate(1, 2, 40.0f);    // 20 %
  r.correlate(1, 3, 102.0f);   // 51 %
  r.correlate(2, 3, -180.0f);  // -90 %
  const std::vector<std::string> lines = r.correlations();
  const std::vector<std::string> expected = {"", "", " => Parameters with Correlation greater that 50% ==>",
                                             pair_line(1, 3, 51), pair_line(2, 3, -90)};
  EXPECT_EQ(lines, expected);
  // One line is spelled out in full, so that a wrong layout in pair_line cannot pass by standing
  // on both sides of the comparison.
  EXPECT_EQ(lines[3], " -> Correlation of parameter: P1                        with: P3                    ->   51%");

  // 50.5 % rounds to 51 and is listed, 50.4 % to 50 and is not; a parameter
  // with no variance correlates with nothing.
  r.correlate(1, 3, 101.0f);
  r.correlate(2, 3, 100.8f);
  r.correlate(1, 2, 0.0f);
  EXPECT_EQ(r.correlations(), (std::vector<std::string>{"", "", expected[2], pair_line(1, 3, 51)}));
  // Pair 1-3 was the last one listed. With a zero diagonal it drops out, and the two blank lines
  // and the heading remain.
  Parameter_Vector.RJAC(3, 3) = 0.0f;
  EXPECT_EQ(r.correlations().size(), 3u);

  Run_Flags.Mat = 0;
  EXPECT_TRUE(r.correlations().empty());
  // A single parameter has no pair, and even the matrix is left out. This second object
  // reallocates the shared arrays, so r must not be used after it.
  Refined one(1);
  Run_Flags.Mat = 3;
  EXPECT_TRUE(one.correlations().empty());
}

TEST(Correlations, InverseMatrixRowsStandOnOneLineForAnyNumberOfParameters) {
  for (int n : {3, 60, 1000}) {
    SCOPED_TRACE(n);
    Refined r(n, 1000);
    Run_Flags.Mat = 3;
    r.correlate(1, 2, -150.0f);  // -75 %
    const std::vector<std::string> lines = r.correlations();
    // Column numbers stand 50 to a line, rounded up: 3 parameters take 1 line, 60 take 2 and 1000
    // take 20.
    const int column_lines = (n + 49) / 50;
    // Three opening lines, the column numbers, n rows, then two blanks, the heading and the one
    // pair: 11 lines for n = 3, 69 for n = 60.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + 1 + 1 + column_lines + n + 2 + 1 + 1));
    EXPECT_EQ(lines[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
    EXPECT_EQ(lines[3].size(), 4u + 11u * static_cast<std::size_t>(std::min(n, 50)));
    EXPECT_EQ(lines[3].substr(0, 26), "              1          2");
    if (n > 50) {
      EXPECT_EQ(lines[4].substr(0, 15), "             51");
    }
    const std::size_t first_row = 3 + static_cast<std::size_t>(column_lines);
    for (std::size_t i : {first_row, first_row + static_cast<std::size_t>(n) - 1}) {
      // Four columns of row number, 11 for each element and 14 more at the end: a row of 1000
      // parameters is 11018 characters long and must not be wrapped.
      EXPECT_EQ(lines[i].size(), 4u + 11u * static_cast<std::size_t>(n) + 14u) << lines[i].substr(0, 40);
      // A number too wide for its Fortran field would print as asterisks.
      EXPECT_EQ(lines[i].find('*'), std::string::npos);
    }
    EXPECT_EQ(lines[first_row].substr(0, 26), fio::fmt("(i4,2g11.3)", 1, 200.0f, -150.0f));
    EXPECT_EQ(lines.back(), pair_line(1, 2, -75));
  }
}

TEST(Correlations, FinalListHasItsHeadingAlwaysAndOneLinePerParameter) {
  struct Case {
    int n;
    int cry;
    const char* title;
    std::size_t rule;
  };
  // The rule is as long as the title with its leading blank, 65 or 87 dashes. The case of no
  // parameters still expects the five heading lines.
  const Case cases[] = {
      {2, 0, " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:", 65},
      {0, 0, " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:", 65},
      {1, 3, " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:", 87},
  };
  for (const Case& c : cases) {
    Refined r(c.n);
    Run_Flags.Cry = c.cry;
    fio::Unit_Redirect out(listing_file_unit);
    List_Refined_Parameters();
    const std::vector<std::string> lines = text_lines(out.output());
    ASSERT_EQ(lines.size(), 5u + static_cast<std::size_t>(c.n));
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "     " + std::string(c.rule, '-'));
    EXPECT_EQ(lines[2], std::string("     ") + c.title);
    EXPECT_EQ(lines[3], lines[1]);
    EXPECT_EQ(lines[4], "");
    // Only the first case has a second parameter; its line is index 6, after five heading lines
    // and P1.
    if (c.n >= 2) {
      EXPECT_EQ(lines[6], std::string("      ->  Parameter number    2 : ") + "P2" + std::string(18, ' ') +
                              "    0.30000000E+01( +/-    0.99999998E-02 )");
    }
  }
}

}  // namespace
