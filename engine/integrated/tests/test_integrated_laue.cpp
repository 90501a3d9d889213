// The Laue reflection files (the stored columns, codes and listing lines, a
// multiphase file, damaged files), the matching of observations to the
// unique reflections with the wavelength histogram, and the
// wavelength-dependent corrections against values worked by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "integrated_test_run.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr;
using namespace tlvr::engine;
using integrated_test::Integrated_Test_Run;
using test_support::Recorded_Messages;
using test_support::write_file;

// Pattern 1 a Laue pattern of `files` over the wavelengths [lo, hi] with
// `phases` phases.
void set_laue_pattern(const std::vector<std::string>& files, int phases, float lo = 0.8f, float hi = 1.6f) {
  Pattern_Slot(1).Uni = 10;
  Run_Flags.Nph = phases;
  Laue_Pattern_Type& laue = at1(Laue_Patterns, 1);
  laue.Laue_Sets = static_cast<int>(files.size());
  laue.File_Names = files;
  laue.Lambda_min = lo;
  laue.Lambda_max = hi;
  laue.Lambda_norm = 0.5f * (lo + hi);
  laue.Delta = 0.01f;
}

bool listed(const std::vector<std::string>& listing, const std::string& line) {
  for (const std::string& l : listing)
    if (l == line) return true;
  return false;
}

bool screen_holds(const std::string& text) {
  for (const std::string& l : Recorded_Messages.screen)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(LaueReader, TwoFilesOfOnePhaseWithTheirCodesColumnsAndListingLines) {
  Integrated_Test_Run run;
  Integrated_Test_Run::Set_Phase(1, 5.0f, "I m -3 m");
  Integrated_Test_Run::Set_Phase(2, 5.0f, "P 1");
  set_laue_pattern({"a.laue", "b.laue"}, 2);
  Phase_Pattern(1, 1).dlim = 1.0f;
  write_file("a.laue", {"first image", "  1 1 0   50.0  0.0   0.1  2.0 0.3 10.0 0.80 0.6 0.7",
                        "  1 0 0  100.0  2.0   0 1.5 0 0 1.2 0 0", "! a comment", "# another",
                        "  2 0 0   30.0  1.0  0 1.0 0 0 1.7 0 0", "  0 0 0  0 0 0 0 0 0 0 0 0",
                        "  2 2 0   30.0  1.0  0 1.0 0 0 1.2 0 0"});
  write_file("b.laue", {"second image", "  1 0 1  40.0 3.0  0 0.9 0 20.0 1.6 0 0",
                        "  2 1 1  70.0 3.0  0 1.2 0 20.0 1.6 0 0"});
  Read_Laue_Raw_Data(1, 1);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  ASSERT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 4);
  // From the top down: 110 (sigma 0 stored as 2, lambda at the low end),
  // 100 (forbidden), 200 (d = dmin, lambda beyond the range) and 211 of the
  // second file (lambda at the high end); 101 has d below dmin.
  const std::vector<std::array<int, 3>> hkl = {{1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 1}};
  const std::vector<int> codes = {1, 0, 0, 1}, files = {1, 1, 1, 2};
  for (int k = 0; k < 4; ++k) {
    const int i = 20 - k;
    EXPECT_EQ(Unpack_Reflection_Code(R.IREFS(i, 1)).hkl, hkl[static_cast<std::size_t>(k)]) << i;
    EXPECT_EQ(Unpack_Reflection_Code(R.IREFS(i, 1)).phase, 1) << i;
    EXPECT_EQ(R.ICOD(i, 1), codes[static_cast<std::size_t>(k)]) << i;
    EXPECT_EQ(R.IWW(i, 1), files[static_cast<std::size_t>(k)]) << i;
    EXPECT_EQ(R.Code_ph(i, 1), 1) << i;
  }
  EXPECT_FLOAT_EQ(R.SIGM(20, 1), 2.0f);
  EXPECT_FLOAT_EQ(R.FOBS(20, 1), 50.0f);
  EXPECT_FLOAT_EQ(R.REFS(20, 4, 1), 0.25f);
  EXPECT_FLOAT_EQ(R.REFS(20, 5, 1), 0.8f);
  EXPECT_FLOAT_EQ(R.REFS(20, 3, 1), 25.0f);  // 4 (d / lambda)^2 = 1 / sin^2(theta)
  EXPECT_FLOAT_EQ(R.HALFG(20, 1), 0.1f);
  EXPECT_FLOAT_EQ(R.HALFL(20, 1), 2.0f);
  EXPECT_FLOAT_EQ(R.ALFI(20, 1), 0.3f);
  EXPECT_FLOAT_EQ(R.BETI(20, 1), 10.0f);
  EXPECT_FLOAT_EQ(R.SL_I(20, 1), 0.6f);
  EXPECT_FLOAT_EQ(R.DL_I(20, 1), 0.7f);
  EXPECT_EQ(Phase_Integrated_Stats(1, 1).Nobserv, 2);
  const std::vector<std::string> listing = run.Listing();
  EXPECT_TRUE(listed(listing, " => Reading Laue (or monochromatic) raw intensity data:"));
  EXPECT_TRUE(listed(listing, " => Only reflections with d > dmin:  1.0000 Angstroms are considered"));
  EXPECT_TRUE(listed(listing, " -> Reflection: (   1   0   0) with intensity:      100.00(        2.00)  of set  1 is "
                              "forbidden (excluded)"));
  EXPECT_TRUE(listed(listing, " -> Reflection: (   2   0   0) with intensity:       30.00(        1.00)  of set  1 is "
                              "excluded"));
  EXPECT_TRUE(listed(listing, "    because it is outside then considered wavelength range. Observed Lambda = 1.70000"));
  EXPECT_TRUE(screen_holds(" => Reading Laue intensities from file b.laue"));

  // The second phase of the pattern reopens no file and gets nothing.
  std::filesystem::remove("a.laue");
  std::filesystem::remove("b.laue");
  Phase_Integrated_Stats(2, 1).Nobserv = 7;
  EXPECT_NO_THROW(Read_Laue_Raw_Data(1, 2));
  EXPECT_EQ(Phase_Pattern(2, 1).NRefl_Obs, 0);
  EXPECT_EQ(Phase_Integrated_Stats(2, 1).Nobserv, 0);
}

TEST(LaueReader, AMultiphaseFileFillsTheBlockOfEachPhase) {
  Integrated_Test_Run run;
  set_laue_pattern({"m.laue"}, 2);
  at1(Laue_Patterns, 1).Multiphase = true;
  write_file("m.laue", {"two phases", "  1 0 0  10.0 1.0  0 2.0 0 0 1.0 0 0  1.0", "  0 1 0  20.0 1.0  0 2.0 0 0 1.0 0 0  2.7",
                        "  0 0 1  30.0 1.0  0 2.0 0 0 1.0 0 0  2"});
  Read_Laue_Raw_Data(1, 1);
  Read_Laue_Raw_Data(1, 2);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 1);
  EXPECT_EQ(Phase_Pattern(2, 1).NRefl_Obs, 2);
  EXPECT_EQ(R.Code_ph(20, 1), 1);
  EXPECT_EQ(R.Code_ph(19, 1), 2);
  EXPECT_EQ(R.Code_ph(18, 1), 2);
  EXPECT_EQ(Unpack_Reflection_Code(R.IREFS(19, 1)).phase, 2);
  EXPECT_FLOAT_EQ(R.FOBS(18, 1), 30.0f);
  EXPECT_EQ(Phase_Integrated_Stats(2, 1).Nobserv, 2);
}

TEST(LaueReader, DamagedFilesEndTheRunNamingFileLineAndField) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;  // empty: the file is not written
    bool written = true;
    bool multiphase = false;
    std::string message;
  };
  const std::string good = "  1 0 0  10.0 1.0  0 2.0 0 0 1.0 0 0";
  const std::vector<Case> cases = {
      {"missing file", {}, false, false, "the Laue reflection file d.laue of pattern 1 cannot be opened"},
      {"empty file", {}, true, false, "the Laue reflection file d.laue of pattern 1 is empty"},
      {"index beyond the packing", {"t", good, "  200 0 0  10.0 1.0  0 2.0 0 0 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 3, field h, k, l"},
      {"d of zero", {"t", "  1 0 0  10.0 1.0  0 0.0 0 0 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 2, field d"},
      {"negative wavelength", {"t", "  1 0 0  10.0 1.0  0 2.0 0 0 -1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 2, field lambda"},
      {"phase 5 of a two-phase run", {"t", good + " 1", good + " 5"}, true, true,
       "Laue reflection file d.laue of pattern 1, line 3, field phase"},
      {"no reflection at all", {"t", "! only a comment", ""}, true, false, "hold no reflection"},
      {"words for a reflection", {"t", good, "not a reflection", good}, true, false,
       "Laue reflection file d.laue of pattern 1, line 3, field h, k, l, I, sigma, x1 .. x7: the line does not read"},
      {"a line cut after its intensity", {"t", good, "  1 1 0  10.0", good}, true, false,
       "Laue reflection file d.laue of pattern 1, line 3, field h, k, l, I, sigma, x1 .. x7: the line does not read"},
      {"a damaged intensity", {"t", good, "  1 1 0  5200x.5 1.0  0 2.0 0 0 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 3, field h, k, l, I, sigma, x1 .. x7"},
      {"an intensity the least squares cannot square", {"t", "  1 0 0  1e38 1.0  0 2.0 0 0 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 2, field I"},
      {"a standard deviation that is no number", {"t", "  1 0 0  10.0 nan  0 2.0 0 0 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 2, field sigma"},
      {"an intensity beyond the reals", {"t", "  1 0 0  1e39 1.0  0 2.0 0 0 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 2, field I"},
      {"a beta that is no number", {"t", "  1 0 0  10.0 1.0  0 2.0 0 nan 1.0 0 0"}, true, false,
       "Laue reflection file d.laue of pattern 1, line 2, field beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Integrated_Test_Run run;
    set_laue_pattern({"d.laue"}, 2);
    at1(Laue_Patterns, 1).Multiphase = c.multiphase;
    if (c.written) write_file("d.laue", c.lines);
    EXPECT_THROW(Read_Laue_Raw_Data(1, 1), Program_Stop);
    EXPECT_TRUE(screen_holds(c.message));
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().stop, 1);
    EXPECT_FALSE(fortran_io::is_unit_open(15));
  }
}

// Blank and comment lines between the reflections are passed over; a line
// of zero indices ends the list.
TEST(LaueReader, BlankAndCommentLinesArePassedOverAndZeroIndicesEndTheList) {
  Integrated_Test_Run run;
  set_laue_pattern({"e.laue"}, 1);
  write_file("e.laue", {"t", "  1 0 0  10.0 1.0  0 2.0 0 0 1.0 0 0", "", "! a comment", "   ",
                        "  1 1 1  10.0 1.0  0 2.0 0 0 1.0 0 0", "  0 0 0", "not read after the end"});
  Read_Laue_Raw_Data(1, 1);
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 2);
}

// ------------------------------------------------------------ matching
// Phase 1 cubic P m -3 m of 5 angstrom with one propagation vector: its
// unique reflections between s = 0.05 and 0.25 are 100, 110, 111, 200, 210
// and 211 (s = sqrt(h^2 + k^2 + l^2) / 10).
class LaueMatching : public ::testing::Test {
 protected:
  void SetUp() override {
    Integrated_Test_Run::Set_Phase(1, 5.0f, "P m -3 m");
    set_laue_pattern({"k.laue"}, 1, 0.5f, 1.49f);
    Pattern_Slot(1).Thmin = 0.05f;
    Pattern_Slot(1).Thmax = 0.25f;
    at1(Phase_Flags, 1).Nvk = 1;
    at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.0f}};
  }
  Integrated_Test_Run run;
};

TEST_F(LaueMatching, EachObservationTakesItsUniqueReflectionAndTheHistogramCountsTheWavelengths) {
  write_file("k.laue", {"t",
                        "  0 0 1 0  10.0 1.0  0 5.0 0 0 0.40 0 0",        // 100, below the range: bin 1
                        " -1 0 0 0  10.0 1.0  0 5.0 0 0 1.49 0 0",        // 100 again, at the top: bin 100
                        "  2 1 1 0  10.0 1.0  0 2.041241 0 0 0.755 0 0",  // 211: bin 26
                        "  3 0 0 0  10.0 1.0  0 1.666667 0 0 1.0 0 0",    // beyond the list: not matched
                        "  1 0 0 1  10.0 1.0  0 3.333333 0 0 1.0 0 0",    // a satellite
                        "  0 1 1 0  10.0 1.0  0 3.535534 0 0 1.0001 0 0"});  // 110: bin 51
  Read_Laue_Raw_Data(1, 1);
  Recorded_Messages.standard_output.clear();
  Setup_Laue_Reflection_Matching();
  const Laue_Unique_List& u = at1(Laue_Data.Unique, 1);
  ASSERT_EQ(u.Count(), 6);
  EXPECT_EQ(u.hkl[5], (std::array<int, 3>{2, 1, 1}));
  EXPECT_EQ(Laue_Data.Nphases, 1);
  const std::vector<int> expected = {1, 1, 6, 0, 0, 2};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Laue_Data.Matched(1, 20 - k), expected[static_cast<std::size_t>(k)]) << k;
  EXPECT_EQ(u.measured, (std::vector<char>{1, 1, 0, 0, 0, 1}));
  // Four matches (two of one reflection), one without, the satellite not
  // counted; 6 - 4 "non measured".
  EXPECT_EQ(Recorded_Messages.standard_output,
            (std::vector<std::string>{" => Unasigned    reflections:     1", " => Asigned      reflections:     4",
                                      " => Non measured reflections:     2", " => Non measured reflections%   33.333"}));
  const std::vector<std::string> file = test_support::file_lines("exp_wavelength_histogram.dat");
  ASSERT_EQ(file.size(), 11u);
  EXPECT_EQ(file[0], "     0.50000     0.01000     1.49000  !  Histogram of observed wavelengths");
  EXPECT_EQ(file[1], "       1       0       0       0       0       0       0       0       0       0");
  EXPECT_EQ(file[3], "       0       0       0       0       0       1       0       0       0       0");
  EXPECT_EQ(file[6], "       1       0       0       0       0       0       0       0       0       0");
  EXPECT_EQ(file[10], "       0       0       0       0       0       0       0       0       0       1");
  // The correction listing holds the largest block of observations.
  EXPECT_EQ(Laue_Data.Corrections.Size(), 6);
  EXPECT_FLOAT_EQ(Laue_Data.Corrections.flux[5], 1.0f);
}

TEST_F(LaueMatching, OfTwoEquivalentCandidatesTheLowerSinThetaOverLambdaWins) {
  write_file("k.laue", {"t", "  0 0 1 0  10.0 1.0  0 4.975124 0 0 1.0 0 0"});  // s = 0.1005
  Read_Laue_Raw_Data(1, 1);
  Laue_Unique_List& u = at1(Laue_Data.Unique, 1);
  u.hkl = {{0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  u.s = {0.100f, 0.101f, 0.1414f};
  u.measured.assign(3, 0);
  u.f2.assign(3, 0.0f);
  Match_Laue_Reflections(1);
  EXPECT_EQ(Laue_Data.Matched(1, 20), 1);
}

TEST_F(LaueMatching, AReferenceWavelengthOutsideTheRangeIsRefused) {
  write_file("k.laue", {"t", "  0 0 1 0  10.0 1.0  0 5.0 0 0 1.0 0 0"});
  Read_Laue_Raw_Data(1, 1);
  at1(Laue_Patterns, 1).Inc_Spect = 1;
  at1(Laue_Patterns, 1).Lambda_norm = 2.0f;
  EXPECT_THROW(Setup_Laue_Reflection_Matching(), Program_Stop);
  EXPECT_TRUE(screen_holds("Pattern 1: the reference wavelength"));
}

// Two Laue patterns of two phases each (of a type without structure factor)
// in P m -3 m, read from a multiphase file per pattern: pattern 1 holds
// 1 + 3 observations of phases 1 and 2, pattern 2 holds 4 + 2.
class Two_Laue_Patterns {
 public:
  Two_Laue_Patterns() {
    Dimension_Limits = Dimension_Limits_Type{2, 100, 30, 10, 10};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    Run_Flags.Nph = 2;
    const std::string line = "  0 0 1  10.0 1.0  0 5.0 0 30.0 1.0 0 0 ";
    const std::vector<std::vector<int>> phases = {{1, 2, 2, 2}, {1, 1, 1, 1, 2, 2}};
    for (int n = 1; n <= 2; ++n) {
      Pattern_Slot(n).Uni = 10;
      Pattern_Slot(n).Int = true;
      Pattern_Slot(n).Thmin = 0.05f;
      Pattern_Slot(n).Thmax = 0.25f;
      Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
      laue.Laue_Sets = 1;
      laue.File_Names = {"p" + std::to_string(n) + ".laue"};
      laue.Multiphase = true;
      laue.Delta = 0.01f;
      laue.Abs_Model = 1;
      std::vector<std::string> file = {"pattern " + std::to_string(n)};
      for (int ph : phases[static_cast<std::size_t>(n - 1)]) file.push_back(line + std::to_string(ph));
      write_file(laue.File_Names[0], file);
      for (int ph = 1; ph <= 2; ++ph) {
        Phase_Pattern(ph, n).Contribution = 1;
        Phase_Pattern(ph, n).Irf = 4;
      }
    }
    for (int ph = 1; ph <= 2; ++ph) {
      crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, ph));
      crystallographic_symmetry::set_spacegroup("P m -3 m", at1(Phase_Space_Group, ph));
      at1(Phase_Flags, ph).Jbt = 2;
    }
    for (int ph = 1; ph <= 2; ++ph)
      for (int n = 1; n <= 2; ++n) Read_Laue_Raw_Data(n, ph);
  }
  const test_support::Scratch_Directory& Directory() const { return dir_; }

 private:
  test_support::Engine_Test_State state_;
  test_support::Scratch_Directory dir_;
};

// Two Laue patterns of two phases each (of a type without structure factor):
// the correction listing holds the largest block of any phase in any
// pattern, and each pattern's pass writes its phases at their own running
// index.
TEST(LaueMatchingOfTwoPatterns, TheCorrectionListingHoldsEveryPhaseOfEveryPattern) {
  const Two_Laue_Patterns run;
  EXPECT_EQ(Phase_Pattern(2, 1).NRefl_Obs, 3);
  EXPECT_EQ(Phase_Pattern(1, 2).NRefl_Obs, 4);
  Setup_Laue_Reflection_Matching();
  Laue_Correction_Listing& c = Laue_Data.Corrections;
  ASSERT_EQ(c.Size(), 4);
  const std::vector<int> counts = {3, 2};
  for (int n = 1; n <= 2; ++n) {
    for (int r = 1; r <= 30; ++r) Reflection_Arrays.CORR(r, n) = 0.0f;
    Calc_Laue_Intensities(n, 0);
    EXPECT_EQ(c.Count, counts[static_cast<std::size_t>(n - 1)]) << n;
    // Every observation of the pattern was calculated: 1/sin^2(theta) =
    // 4 (d/lambda)^2 = 100 over cos(30 degrees).
    const int observed = Phase_Pattern(1, n).NRefl_Obs + Phase_Pattern(2, n).NRefl_Obs;
    for (int r = 30; r > 30 - observed; --r)
      EXPECT_NEAR(Reflection_Arrays.CORR(r, n), 100.0f / std::cos(0.5235988f), 1e-3f);
  }
  EXPECT_EQ(c.hkl[0], (std::array<int, 3>{1, 0, 0}));
  EXPECT_FLOAT_EQ(c.lambda[1], 1.0f);
}

// The final report of every phase in every pattern (pattern by pattern, as
// the final output calls it) rewrites x_bad_refl.hkl each time: after the
// run it holds the list of the last phase of the last pattern only, while
// the listing keeps every observation of every call.
TEST(LaueMatchingOfTwoPatterns, TheBadReflectionListIsThatOfTheLastPhaseAndPattern) {
  const Two_Laue_Patterns run;
  Open_Run_File(2, 0, 0);
  Setup_Laue_Reflection_Matching();
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= 2; ++n) {
    Calc_Laue_Intensities(n, 0);
    // Observed values that tell the phase and pattern: 100 n + 10 ph + k,
    // each far from its calculated value.
    int j = 30;
    for (int ph = 1; ph <= 2; ++ph)
      for (int k = 0; k < Phase_Pattern(ph, n).NRefl_Obs; ++k, --j) {
        R.FOBS(j, n) = static_cast<float>(100 * n + 10 * ph + k);
        R.SIGM(j, n) = 1.0f;
        R.FF(j, n) = 0.0f;
      }
  }
  const auto bad_list = [&] { return test_support::file_lines(run.Directory().path() / "x_bad_refl.hkl"); };
  for (int n = 1; n <= 2; ++n)
    for (int ph = 1; ph <= 2; ++ph) {
      Laue_Agreement_Factors(n, ph, 1, 0);
      const std::vector<std::string> bad = bad_list();
      ASSERT_GE(bad.size(), 6u) << n << " " << ph;
      for (std::size_t k = 5; k < bad.size(); ++k) {
        const int iobs = static_cast<int>(std::lround(std::stod(bad[k].substr(22, 13))));
        EXPECT_EQ(iobs / 10, 10 * n + ph) << bad[k];
      }
    }
  // The last list: phase 2 of pattern 2, Iobs 220 and 221, both above 0.6
  // of the largest Dif/sig.
  const std::vector<std::string> bad = bad_list();
  ASSERT_EQ(bad.size(), 7u);
  EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  EXPECT_NEAR(std::stod(bad[5].substr(22, 13)), 220.0, 1.0e-3);
  EXPECT_NEAR(std::stod(bad[6].substr(22, 13)), 221.0, 1.0e-3);
  // The listing has the closing lines of all four calls: 4 + 6 observations.
  fortran_io::flush_unit(7);
  int rows = 0;
  for (const std::string& l : test_support::file_lines(run.Directory().path() / "x.out"))
    rows += l.size() > 35 && l.substr(0, 12) == "   0   0   1" ? 1 : 0;
  EXPECT_EQ(rows, 10);
  fortran_io::close_unit(7);
}

// --------------------------------------------------------- corrections
// Pattern 1 over [1, 2] with the reference wavelength 1.5.
class LaueCorrections : public ::testing::Test {
 protected:
  void SetUp() override {
    set_laue_pattern({}, 1, 1.0f, 2.0f);
    Run_Flags.Refined_Parameter_Count = 0;
  }
  Integrated_Test_Run run;
};

TEST_F(LaueCorrections, ChebyshevTermsAgainstHandValues) {
  // x(2) = 1 and x(1.5) = 0: b1 = 1 - 0, b2 = 1 - (-1), b3 = 1 - 0.
  const std::array<float, 1> a1 = {0.5f};
  EXPECT_NEAR(Chebyshev_Exp_Correction(1, 2.0f, a1), 0.6065307f, 1e-6f);
  EXPECT_FLOAT_EQ(Chebyshev_Exp_Correction(1, 1.5f, a1), 1.0f);
  const std::array<float, 3> a = {0.5f, 0.25f, -1.0f};
  std::array<float, 3> d{};
  EXPECT_NEAR(Chebyshev_Sum_Correction(1, 2.0f, a, d), 0.5f + 0.5f - 1.0f, 1e-6f);
  EXPECT_NEAR(d[0], 1.0f, 1e-6f);
  EXPECT_NEAR(d[1], 2.0f, 1e-6f);
  EXPECT_NEAR(d[2], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Chebyshev_Sum_Correction(1, 1.5f, a, d), 0.0f);
  for (float v : d) EXPECT_FLOAT_EQ(v, 0.0f);
  // x(1.25) = -0.5: T1 = -0.5, T2 = -0.5, T3 = 1.
  Chebyshev_Sum_Correction(1, 1.25f, a, d);
  EXPECT_NEAR(d[0], -0.5f, 1e-6f);
  EXPECT_NEAR(d[1], -0.5f - (-1.0f), 1e-6f);
  EXPECT_NEAR(d[2], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Chebyshev_Exp_Correction(1, 1.9f, {}), 1.0f);
}

TEST_F(LaueCorrections, IncidentSpectrumAtItsPointsAndBetween) {
  at1(Laue_Patterns, 1).Inc_Spect = 3;
  const std::array<float, 3> lambda = {0.5f, 1.0f, 2.0f}, flux = {10.0f, 20.0f, 15.0f};
  const std::array<int, 3> number = {4, 0, 7};
  for (int j = 1; j <= 3; ++j) {
    Background_Points.Background_Position(j, 1) = at1(lambda, j);
    Global_Parameters.Global_Value(40 + j, 1) = at1(flux, j);
    Global_Parameters.Global_Number(40 + j, 1) = at1(number, j);
  }
  struct Case {
    float lambda;
    float flux;
    int i1;
    float w1;
    int i2;
    float w2;
  };
  const std::vector<Case> cases = {
      {0.5f, 10.0f, 4, 1.0f, 0, 0.0f},   // the first point; its neighbour has no code
      {0.75f, 15.0f, 4, 0.5f, 0, 0.0f},  // halfway
      {1.5f, 17.5f, 0, 0.0f, 7, 0.5f},
      {2.0f, 15.0f, 7, 1.0f, 0, 0.0f},   // the last point: its own flux
  };
  for (const Case& c : cases) {
    Spectrum_Point_Weights w;
    bool in = false;
    EXPECT_FLOAT_EQ(Incident_Spectrum_Interpolate(1, c.lambda, w, in), c.flux) << c.lambda;
    EXPECT_TRUE(in);
    EXPECT_EQ(w.i1, c.i1) << c.lambda;
    EXPECT_FLOAT_EQ(w.w1, c.w1) << c.lambda;
    EXPECT_EQ(w.i2, c.i2) << c.lambda;
    EXPECT_FLOAT_EQ(w.w2, c.w2) << c.lambda;
  }
  Spectrum_Point_Weights w{9, 9, 0.3f, 0.3f, 2};
  bool in = true;
  EXPECT_FLOAT_EQ(Incident_Spectrum_Interpolate(1, 2.5f, w, in), 1.0f);
  EXPECT_FALSE(in);
  EXPECT_EQ(w.i1, 9);
  EXPECT_FLOAT_EQ(w.w2, 0.3f);
}

TEST_F(LaueCorrections, TheFactorsOfOneReflectionByModel) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int r = 20;
  R.REFS(r, 3, 1) = 25.0f;  // 1 / sin^2(theta)
  R.BETI(r, 1) = 60.0f;     // 1 / cos(beta) = 2
  const std::array<float, 3> hkl = {1.0f, 1.0f, 0.0f};
  const float s = 0.2f;
  Laue_Pattern_Type& laue = at1(Laue_Patterns, 1);
  const auto corr = [&](float lambda, float f2 = 100.0f) {
    Laue_Correction(1, r, 1, hkl, s, lambda, f2, 0, 0);
    return R.CORR(r, 1);
  };
  // No models and no extinction: 1; with extinction model 1 the factor y
  // alone, y = (1 + Ext1 0.001 F2 lambda^3 / sin 2theta)^-1/2.
  EXPECT_FLOAT_EQ(corr(1.5f), 1.0f);
  at1(Phase_Flags, 1).Ext_Model = 1;
  Profile_Parameters.Profile_Value(1, 13, 1) = 0.2f;
  const float sin_theta = s * 1.5f;
  const float y = 1.0f / std::sqrt(1.0f + 0.2f * 0.001f * 100.0f * 3.375f / std::sin(2.0f * std::asin(sin_theta)));
  EXPECT_NEAR(corr(1.5f), y, 1e-6f);
  // A reflection out of reach keeps the multiplier and raises the warning.
  EXPECT_FLOAT_EQ(corr(6.0f), 1.0f);
  EXPECT_TRUE(Extinction_Warning_Raised);
  at1(Phase_Flags, 1).Ext_Model = 0;
  // Only the absorption model: 1/sin^2(theta), no flux, 1/cos(beta).
  laue.Abs_Model = 1;
  EXPECT_NEAR(corr(1.2f), 25.0f * 2.0f, 1e-4f);
  laue.Abs_Model = 0;
  // Chebyshev flux with c1 = 0: the later coefficients are not used.
  laue.Inc_Spect = 1;
  Global_Parameters.Global_Value(42, 1) = 3.0f;
  EXPECT_NEAR(corr(1.9f), 25.0f * 2.0f, 1e-4f);
  // At the reference wavelength the Chebyshev flux is 1, and the efficiency
  // 1/cos(beta) without its model, 1 + 0/cos(beta) with it.
  Global_Parameters.Global_Value(41, 1) = 0.7f;
  EXPECT_NEAR(corr(1.5f), 25.0f * 2.0f, 1e-4f);
  laue.Det_Eff = 1;
  for (int i = 1; i <= 12; ++i) Global_Parameters.Global_Value(i, 1) = 0.1f * static_cast<float>(i);
  EXPECT_NEAR(corr(1.5f), 25.0f, 1e-4f);
  // Elsewhere: Phi = exp(-(0.7 b1 + 3 b2)), eps = 1 + (sum e_i b_i) / cos(beta).
  const float x = 2.0f * (1.8f - 1.5f);
  const std::array<float, 3> b = {x, 2.0f * x * x - 1.0f + 1.0f, 4.0f * x * x * x - 3.0f * x};
  const float phi = std::exp(-(0.7f * b[0] + 3.0f * b[1]));
  float sum = 0.0f;
  double t0 = 1.0, t1 = x, u0 = 1.0, u1 = 0.0;
  for (int i = 1; i <= 12; ++i) {
    sum += 0.1f * static_cast<float>(i) * static_cast<float>(t1 - u1);
    const double t2 = 2.0 * x * t1 - t0, u2 = -u0;
    t0 = t1;
    t1 = t2;
    u0 = u1;
    u1 = u2;
  }
  EXPECT_NEAR(corr(1.8f), 25.0f * phi * (1.0f + sum * 2.0f), 1e-3f);
  EXPECT_NEAR(b[2], std::cos(3.0f * std::acos(x)), 1e-6f);
}

}  // namespace
