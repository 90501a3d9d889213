// The statistics of integrated observations and the weighting report: the
// counts above the threshold, the sums, F data turned into F^2, and the
// block of the listing for each weighting scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "integrated_test_run.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::engine::integrated_test::Integrated_Test_Run;
namespace fio = tlvr::fortran_io;

// Drives the reader of integrated-intensity files with small in-memory files and checks what it
// leaves behind: the statistics record of phase 1 in pattern 1, the converted reflection arrays
// and the listing text. The tests construct a run first, since the settings they then write
// (threshold, weighting scheme) live in engine globals that reading consults. The last test
// bypasses the file reader and calls the reset, add and close steps itself, in that order, for the
// Laue variant.
constexpr std::string_view f2_format = "(3i4,2f10.2,i4,3f8.2)";

// The lines of the listing from the statistics block on.
std::vector<std::string> statistics_block(const std::vector<std::string>& listing) {
  // Calling rfind with position 0 can match only at the start of the line, so this is a prefix
  // test; the threshold printed after the prefix may vary.
  for (std::size_t i = 0; i < listing.size(); ++i)
    if (listing[i].rfind(" -> Reflections included only when F2>", 0) == 0)
      return std::vector<std::string>(listing.begin() + static_cast<long>(i), listing.end());
  // Without the heading the result is empty, which equals none of the expected blocks, so a
  // missing report fails the comparison.
  return {};
}

// Three F^2 observations (100, 2), (50, 5), (4, 2): with RMub 3 the first two
// count.
std::vector<std::string> three_observations(int itypdata) {
  // The order is fixed: title, the format that the reflection lines are read with, then wavelength
  // and kind of data (0 for F^2, 1 for F).
  return {"t", std::string(f2_format), "1.5406 " + std::to_string(itypdata) + " 0",
          integrated_test::Reflection_Line(f2_format, 1, 0, 0, 100.0f, 2.0f, 1), integrated_test::Reflection_Line(f2_format, 0, 1, 0, 50.0f, 5.0f, 1),
          integrated_test::Reflection_Line(f2_format, 0, 0, 1, 4.0f, 2.0f, 1)};
}

TEST(IntegratedStatistics, WeightingReportOfEachScheme) {
  struct Case {
    int iwg;
    float threshold;
    std::vector<std::string> block;
  };
  // With threshold 3 the variances are 4 and 25, mean 14.5. The weighted sum is 100^2/4 + 50^2/25
  // = 2600, and scheme 1 divides it by the mean: 2600/14.5 = 179.3. SumF is 10 + 7.07 = 17.1.
  const std::vector<Case> cases = {
      {1, 3.0f,
       {" -> Reflections included only when F2> 3.0* sF2",
        " -> Nobserv (I>n*sigma):      2 -> Total Number of reflections:          3",
        " -> SumF:        17.1 SumF2:       150.0 SumF2w:       179.3", "", " => Weighting Scheme:",
        " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance",
        "    Mean Variance for unit Weighting:        14.5"}},
      {2, 3.0f,
       {" -> Reflections included only when F2> 3.0* sF2",
        " -> Nobserv (I>n*sigma):      2 -> Total Number of reflections:          3",
        " -> SumF:        17.1 SumF2:       150.0 SumF2w:      2600.0", "", " => Weighting Scheme:",
        " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)", ""}},
      {3, 3.0f,
       {" -> Reflections included only when F2> 3.0* sF2",
        " -> Nobserv (I>n*sigma):      2 -> Total Number of reflections:          3",
        " -> SumF:        17.1 SumF2:       150.0 SumF2w:      2600.0", "", " => Weighting Scheme:",
        " => Conventional weight: w(H)=1.0/Variance(GobsH)", ""}},
      // No observation above the threshold: zeros, and no division by them.
      {1, 60.0f,
       {" -> Reflections included only when F2>60.0* sF2",
        " -> Nobserv (I>n*sigma):      0 -> Total Number of reflections:          3",
        " -> SumF:         0.0 SumF2:         0.0 SumF2w:         0.0", "", " => Weighting Scheme:",
        " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance",
        "    Mean Variance for unit Weighting:         0.0"}},
  };
  for (const Case& c : cases) {
    Integrated_Test_Run run;
    // Both settings must stand before Read, which counts by the threshold and prints the report
    // for the scheme.
    Pattern_Slot(1).Iwg = c.iwg;
    Phase_Pattern(1, 1).RMub = c.threshold;
    Integrated_Test_Run::Read(three_observations(0));
    EXPECT_EQ(statistics_block(run.Listing()), c.block) << c.iwg << " " << c.threshold;
    const Integrated_Stats_Type& st = Phase_Integrated_Stats(1, 1);
    EXPECT_TRUE(std::isfinite(st.MeanVariance) && std::isfinite(st.SumF2w)) << c.iwg;
  }
}

TEST(IntegratedStatistics, ObservationAtTheThresholdCountsAndNegativeOnesNever) {
  Integrated_Test_Run run;
  Phase_Pattern(1, 1).RMub = 0.0f;
  Integrated_Test_Run::Read({"t", std::string(f2_format), "1.5406 0 0", integrated_test::Reflection_Line(f2_format, 1, 0, 0, 0.0f, 2.0f, 1),
                             integrated_test::Reflection_Line(f2_format, 0, 1, 0, -5.0f, 2.0f, 1), integrated_test::Reflection_Line(f2_format, 0, 0, 1, 6.0f, 2.0f, 0)});
  // 0 >= 0 sigma counts; a negative value never does, nor a code 0.
  EXPECT_EQ(Phase_Integrated_Stats(1, 1).Nobserv, 1);
  // Only the first observation contributes, so the mean is its own variance, 2^2 = 4.
  EXPECT_FLOAT_EQ(Phase_Integrated_Stats(1, 1).MeanVariance, 4.0f);
}

TEST(IntegratedStatistics, FDataCountAsFAndSumAsF2) {
  Integrated_Test_Run run;
  Phase_Pattern(1, 1).RMub = 1.0f;
  // F = 10 (sigma 2) counts both ways; F = 1.5 (sigma 1) counts as F but not
  // as F^2 (2.25 < 1 x 3): Nobserv and the rebuilt sums disagree.
  Integrated_Test_Run::Read({"t", std::string(f2_format), "1.5406 1 0", integrated_test::Reflection_Line(f2_format, 1, 0, 0, 10.0f, 2.0f, 1),
                             integrated_test::Reflection_Line(f2_format, 0, 1, 0, 1.5f, 1.0f, 1)});
  const Integrated_Stats_Type& st = Phase_Integrated_Stats(1, 1);
  EXPECT_EQ(st.Nobserv, 2);
  // SumF takes both observations as F, 10 + 1.5, while SumF2 below holds only the one that still
  // passes as F^2.
  EXPECT_FLOAT_EQ(st.SumF, 11.5f);
  EXPECT_FLOAT_EQ(st.SumF2, 100.0f);
  // The sigma of F^2 is 2 F sigma(F) = 2 x 10 x 2 = 40, so the term is 100^2/40^2 = 6.25.
  EXPECT_FLOAT_EQ(st.SumF2w, 100.0f * 100.0f / (40.0f * 40.0f));
  // The divisor is Nobserv, 2, although only one variance entered the sum.
  EXPECT_FLOAT_EQ(st.MeanVariance, 1600.0f / 2.0f);
  // The second reflection lies one slot below the first, as the block fills downwards from the
  // top; 1.5^2 = 2.25 and 2 x 1.5 x 1 = 3.
  EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(19, 1), 2.25f);
  EXPECT_FLOAT_EQ(Reflection_Arrays.SIGM(19, 1), 3.0f);
}

TEST(IntegratedStatistics, LaueReaderKeepsItsRatioSumsAndSplitsByVector) {
  Integrated_Test_Run run;
  Integrated_Stats_Type& st = Phase_Integrated_Stats(1, 1);
  // Nonzero values put in beforehand show which fields the reset clears and which it leaves.
  st.SumR = 3.0f;
  st.Nobserv = 7;
  // F^2 is the only kind the Laue reader closes, so its reset must turn this 2 into 0.
  Phase_Pattern(1, 1).Itypdata = 2;
  Reset_Integrated_Stats(1, 1, Integrated_Reader::laue);
  EXPECT_EQ(st.Nobserv, 0);
  EXPECT_FLOAT_EQ(st.SumR, 3.0f);
  EXPECT_EQ(Phase_Pattern(1, 1).Itypdata, 0);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const std::array<float, 2> g = {16.0f, 9.0f};
  // The loop index doubles as nvk: slot 20 gets the fundamental reflection (16, nvk 0) and slot 19
  // the satellite (9, nvk 1).
  for (int i = 0; i < 2; ++i) {
    R.FOBS(20 - i, 1) = g[static_cast<std::size_t>(i)];
    R.SIGM(20 - i, 1) = 1.0f;
    R.ICOD(20 - i, 1) = 1;
    R.IHKL(20 - i, 1) = i;
    Add_Integrated_Observation(1, 1, g[static_cast<std::size_t>(i)], 1.0f, i, 1, Integrated_Reader::laue);
  }
  // The range starts at the lowest slot: first 19 and count 2 cover 19 and 20.
  Close_Integrated_Stats(1, 1, 19, 2, Integrated_Reader::laue);
  EXPECT_EQ(st.Nobserv_Fund, 1);
  EXPECT_EQ(st.Nobserv_Sat, 1);
  // Each group sums its own square roots, sqrt(16) = 4 here and sqrt(9) = 3 for the satellite.
  EXPECT_FLOAT_EQ(st.SumF_Fund, 4.0f);
  EXPECT_FLOAT_EQ(st.SumF_Sat, 3.0f);
  EXPECT_FLOAT_EQ(st.SumF2_Sat, 9.0f);
}

}  // namespace
