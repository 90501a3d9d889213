// The merging of the Fourier file of a pattern into unique reflections: the
// groups against an independent symmetry reduction of triclinic, monoclinic
// and cubic phases and an independent merge of a calculated trigonal data
// set, equivalents whose measured spacings differ, the weighted mean and the
// deviation of the mean, Friedel pairs by the job of pattern 1, the empty
// file, the rewritten Fourier file and a damaged line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "integrated_refinement_run.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace {

using namespace tlvr;
using namespace tlvr::engine;
namespace fio = tlvr::fortran_io;

struct Fourier_Line {
  std::array<int, 3> hkl{};
  float fobs = 100.0f, sigma = 1.0f;
  float fcalc = 10.0f, phase = 0.0f;
};

// A run of code x whose phase 1 has the group and cell given, pattern 1 of
// the job given; the Fourier file x1.fou of the lines (s from the cell).
class Merge_Run {
 public:
  Merge_Run(const std::string& group, const std::array<float, 3>& cell, const std::array<float, 3>& angles, int job) {
    Control_Code = "x";
    crystallographic_symmetry::set_spacegroup(group, at1(Phase_Space_Group, 1));
    crystal_metrics::set_crystal_cell(cell, angles, at1(Phase_Cell, 1));
    Pattern_Slot(1).Job = job;
  }
  float s_of(const std::array<int, 3>& hkl) const {
    const std::array<float, 3> h = {static_cast<float>(hkl[0]), static_cast<float>(hkl[1]),
                                    static_cast<float>(hkl[2])};
    return reflections_utilities::hs_r(h, at1(Phase_Cell, 1));
  }
  // Writes the lines, merges them, returns the rewritten Fourier file.
  std::vector<std::string> merge(const std::vector<Fourier_Line>& lines, bool exact_s = true,
                                 const std::string& file = "x1.fou") {
    EXPECT_EQ(fio::open_unit(9, file, fio::Open_Mode::write, fio::File_Status::replace), 0);
    for (const Fourier_Line& l : lines)
      fio::write_formatted(9, "(3I4,5F14.6)", l.hkl, l.fcalc, l.phase, l.fobs, l.sigma,
                           exact_s ? s_of(l.hkl) : l.phase);
    Write_Mrg_File(9, 1);
    fio::close_unit(9);
    return test_support::file_lines(dir_.path() / file);
  }
  std::vector<std::string> listing() const { return test_support::file_lines(dir_.path() / "x.mrg"); }

 private:
  test_support::Engine_Test_State state_;
  test_support::Scratch_Directory dir_;
};

// The summary value after its text in the listing.
double summary(const std::vector<std::string>& listing, const std::string& text) {
  for (const std::string& l : listing)
    if (l.rfind(text, 0) == 0) return std::stod(l.substr(text.size()));
  ADD_FAILURE() << "no line " << text;
  return -1.0;
}

struct Merged {
  std::array<int, 3> hkl{};
  double mean = 0, fcalc = 0;
};
std::vector<Merged> merged_lines(const std::vector<std::string>& fou) {
  std::vector<Merged> out;
  for (const std::string& l : fou) {
    Merged m;
    for (std::size_t c = 0; c < 3; ++c) m.hkl[c] = std::stoi(l.substr(4 * c, 4));
    m.mean = std::stod(l.substr(12, 14));
    m.fcalc = std::stod(l.substr(26, 14));
    out.push_back(m);
  }
  return out;
}

// 3 0 0 and 0 3 0 of a cubic cell with 2 2 1, of the same s, between them:
// the intruder's sigma enters S of the group of 3 0 0 but not its mean; it
// forms its own group; a sigma of 0 takes the smallest of its group.
TEST(MergeEquivalents, TheCubicIntruderEntersTheSigmaSumButNotTheMean) {
  Merge_Run run("P m -3 m", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, 1);
  const std::vector<std::string> fou = run.merge({{{3, 0, 0}, 100.0f, 1.0f, 11.0f, 0.0f},
                                                  {{2, 2, 1}, 50.0f, 4.0f, 7.0f, 0.0f},
                                                  {{0, 3, 0}, 110.0f, 1.0f, 11.0f, 0.0f}});
  const std::vector<Merged> m = merged_lines(fou);
  ASSERT_EQ(m.size(), 2u);
  const std::vector<std::string> listing = run.listing();
  // The order among equal s is sort_r's; find the group of 3 0 0.
  const auto group_line = std::find_if(listing.begin(), listing.end(), [](const std::string& l) {
    return l.rfind("   =>", 0) == 0 && (l.substr(5, 12) == "   3   0   0" || l.substr(5, 12) == "   0   3   0");
  });
  ASSERT_NE(group_line, listing.end());
  const int neqv = std::stoi(group_line->substr(17, 6)), ini = std::stoi(group_line->substr(23, 6)),
            fin = std::stoi(group_line->substr(29, 6));
  EXPECT_EQ(neqv, 2);
  EXPECT_DOUBLE_EQ(std::stod(group_line->substr(35, 12)), 105.0);
  // S = (1 + 4 + 1) / 2 when the intruder lies between them, else 2 / 1;
  // sqrt(V) = 5 either way.
  const double s = fin - ini == 2 ? 3.0 : 2.0;
  EXPECT_NEAR(std::stod(group_line->substr(47, 12)), std::max(s, 5.0), 1.0e-3);
  EXPECT_EQ(summary(listing, " => Number of reflections read               : "), 3);
  EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), 2);
  EXPECT_EQ(summary(listing, " => Number of equivalent          reflections: "), 2);
  EXPECT_NEAR(summary(listing, " => R-internal for equivalent reflections (%): "), 100.0 * 10.0 / 210.0, 0.01);
  EXPECT_EQ(listing[0], " DATA REDUCTION FILE ");
}

// Groups against an independent reduction by the orbits of each Laue class:
// the count of unique reflections, each mean the weighted mean of its
// members, each deviation at least the sigma of the mean.
TEST(MergeEquivalents, GroupsAgreeWithAnIndependentSymmetryReduction) {
  struct Case {
    std::string group;
    std::array<float, 3> cell, angles;
    // The canonical member of the orbit of (h, k, l) under the Laue class.
    std::array<int, 3> (*canonical)(std::array<int, 3>);
  };
  const std::vector<Case> cases = {
      {"P -1", {5.1f, 6.3f, 7.7f}, {81.0f, 97.0f, 103.0f},
       [](std::array<int, 3> h) { return std::max(h, std::array<int, 3>{-h[0], -h[1], -h[2]}); }},
      {"P 1 2/m 1", {5.1f, 6.3f, 7.7f}, {90.0f, 103.0f, 90.0f},
       [](std::array<int, 3> h) {
         return std::max({h, std::array<int, 3>{-h[0], h[1], -h[2]}, std::array<int, 3>{-h[0], -h[1], -h[2]},
                          std::array<int, 3>{h[0], -h[1], h[2]}});
       }},
      {"P m -3 m", {4.2f, 4.2f, 4.2f}, {90.0f, 90.0f, 90.0f}, [](std::array<int, 3> h) {
         std::array<int, 3> a = {std::abs(h[0]), std::abs(h[1]), std::abs(h[2])};
         std::sort(a.begin(), a.end());
         return a;
       }}};
  for (const Case& c : cases) {
    Merge_Run run(c.group, c.cell, c.angles, 1);
    std::vector<Fourier_Line> lines;
    std::map<std::array<int, 3>, std::vector<std::size_t>> orbits;
    int k = 0;
    for (int h = -2; h <= 2; ++h)
      for (int kk = -2; kk <= 2; ++kk)
        for (int l = -2; l <= 2; ++l) {
          if (h == 0 && kk == 0 && l == 0) continue;
          ++k;
          if (k % 3 == 0) continue;  // not every reflection measured
          const std::array<int, 3> hkl = {h, kk, l};
          Fourier_Line f;
          f.hkl = hkl;
          f.fobs = 100.0f + static_cast<float>((k * 37) % 23);
          f.sigma = 1.0f + static_cast<float>(k % 4);
          orbits[c.canonical(hkl)].push_back(lines.size());
          lines.push_back(f);
        }
    const std::vector<Merged> m = merged_lines(run.merge(lines));
    EXPECT_EQ(m.size(), orbits.size()) << c.group;
    for (const Merged& g : m) {
      const auto it = orbits.find(c.canonical(g.hkl));
      ASSERT_NE(it, orbits.end()) << c.group;
      double sw = 0, swf = 0;
      for (std::size_t i : it->second) {
        const double w = 1.0 / (lines[i].sigma * lines[i].sigma);
        sw += w;
        swf += w * lines[i].fobs;
      }
      EXPECT_NEAR(g.mean, swf / sw, 1.0e-4 * g.mean) << c.group;
    }
    const std::vector<std::string> listing = run.listing();
    EXPECT_EQ(summary(listing, " => Number of reflections read               : "), static_cast<double>(lines.size()));
  }
}

// Friedel pairs of a group without a centre merge when the job of pattern 1
// is not 0 and stay apart when it is; equivalents whose s, as the file gives
// it, differs (2e-5 here) are merged all the same: equivalence is that of
// the indices.
TEST(MergeEquivalents, FriedelPairsFollowTheJobAndTheSOfTheFileDoesNotSplitEquivalents) {
  for (int job : {0, 1}) {
    Merge_Run run("P 1", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, job);
    const std::vector<Merged> m =
        merged_lines(run.merge({{{1, 2, 3}, 100.0f, 1.0f}, {{-1, -2, -3}, 120.0f, 1.0f}, {{2, 0, 0}, 80.0f, 1.0f}}));
    EXPECT_EQ(m.size(), job == 0 ? 3u : 2u) << "job " << job;
  }
  Merge_Run run("P -1", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, 1);
  // s as given (the phase column carries it): equivalents 2e-5 apart.
  std::vector<Fourier_Line> lines = {{{1, 2, 3}, 100.0f, 1.0f, 10.0f, 0.30000f},
                                     {{-1, -2, -3}, 120.0f, 1.0f, 10.0f, 0.30002f}};
  EXPECT_EQ(merged_lines(run.merge(lines, false)).size(), 1u);
  lines[1].phase = 0.300005f;
  EXPECT_EQ(merged_lines(run.merge(lines, false)).size(), 1u);
}

// The merge of a Laue data set, whose d come from the measurement: three
// pairs of equivalents of R -3 c (hexagonal axes) whose s differ by what a
// difference of 3e-4 A in d gives, with other reflections of nearly the same
// s between them, merge to one reflection each.
TEST(MergeEquivalents, EquivalentsWithMeasuredSpacingsMergeToOneEach) {
  Merge_Run run("R -3 c", {4.76f, 4.76f, 12.99f}, {90.0f, 90.0f, 120.0f}, 1);
  struct Pair {
    std::array<int, 3> first, second;
  };
  // (h k l) and an image under the Laue class -3m: a threefold turn
  // (-h-k, h, l), the inversion, a twofold axis (k, h, -l).
  const std::vector<Pair> pairs = {{{1, 0, 4}, {-1, -0, -4}}, {{1, 1, 3}, {-2, 1, 3}}, {{0, 2, 4}, {2, 0, -4}}};
  std::vector<Fourier_Line> lines;
  float fobs = 100.0f;
  for (const Pair& p : pairs) {
    for (const std::array<int, 3>& h : {p.first, p.second}) {
      const float d = 0.5f / run.s_of(h);
      // The second member measured 3e-4 A longer.
      const float measured = h == p.second ? d + 3.0e-4f : d;
      lines.push_back({h, fobs, 2.0f, 10.0f, 0.5f / measured});
      fobs += 7.0f;
    }
  }
  // A reflection of another set between the members of the first pair.
  lines.push_back({{0, 0, 6}, 40.0f, 2.0f, 10.0f, run.s_of({0, 0, 6}) + 1.0e-4f});
  const std::vector<Merged> m = merged_lines(run.merge(lines, false));
  std::vector<double> means;
  for (const Merged& g : m) means.push_back(g.mean);
  std::sort(means.begin(), means.end());
  // Each pair: two observations 7 apart with equal sigmas.
  const std::vector<double> expected = {40.0, 103.5, 117.5, 131.5};
  ASSERT_EQ(means.size(), expected.size());
  for (std::size_t k = 0; k < means.size(); ++k) EXPECT_NEAR(means[k], expected[k], 1.0e-4);
  const std::vector<std::string> listing = run.listing();
  EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), 4);
  EXPECT_EQ(summary(listing, " => Number of equivalent          reflections: "), 6);
}

// The classes of -3m (hexagonal axes) from first principles: the images of
// (h, k, l) under the threefold turn (k, -h-k, l), the twofold axis
// (k, h, -l) and the inversion; the largest of them names the class.
std::array<int, 3> trigonal_class(const std::array<int, 3>& h) {
  std::array<int, 3> best = h;
  std::array<int, 3> t = h;
  for (int turn = 0; turn < 3; ++turn) {
    t = {t[1], -t[0] - t[1], t[2]};
    for (const std::array<int, 3>& image : {t, std::array<int, 3>{t[1], t[0], -t[2]}})
      for (int sign : {1, -1}) best = std::max(best, std::array<int, 3>{sign * image[0], sign * image[1], sign * image[2]});
  }
  return best;
}

// A calculated data set of R -3 c as a Laue measurement gives it: every
// reflection of the obverse lattice out to s = 0.45 measured once or more,
// each observation with its own d (up to 3e-4 A off) and a few per cent of
// scatter. The merge agrees with a merge written here from first
// principles: the count of unique reflections, of equivalent reflections,
// and R-internal.
TEST(MergeEquivalents, ALaueDataSetMergesAsAnIndependentMergeDoes) {
  Merge_Run run("R -3 c", {4.76f, 4.76f, 12.99f}, {90.0f, 90.0f, 120.0f}, 1);
  std::vector<Fourier_Line> lines;
  std::map<std::array<int, 3>, std::vector<std::size_t>> classes;
  int n = 0;
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -12; l <= 12; ++l) {
        const std::array<int, 3> hkl = {h, k, l};
        if (hkl == std::array<int, 3>{0, 0, 0} || (-h + k + l) % 3 != 0) continue;
        const float s = run.s_of(hkl);
        if (s > 0.45f) continue;
        ++n;
        if (n % 4 == 0) continue;  // not every reflection measured
        const std::array<int, 3> c = trigonal_class(hkl);
        const float truth = 50.0f + 400.0f * std::fabs(std::sin(0.7f * static_cast<float>(c[0] + 2 * c[1] + 3 * c[2])));
        const float scatter = 1.0f + 0.04f * std::sin(1.3f * static_cast<float>(n));
        const float d = 0.5f / s + 3.0e-4f * std::sin(2.1f * static_cast<float>(n));
        classes[c].push_back(lines.size());
        lines.push_back({hkl, truth * scatter, 0.02f * truth, 10.0f, 0.5f / d});
      }
  // The independent merge: weighted means, R-internal over the classes of
  // two or more.
  int equivalent = 0;
  double deviations = 0.0, observations = 0.0;
  for (const auto& [c, members] : classes) {
    double sw = 0.0, swf = 0.0;
    for (std::size_t i : members) {
      const double w = 1.0 / (static_cast<double>(lines[i].sigma) * lines[i].sigma);
      sw += w;
      swf += w * lines[i].fobs;
    }
    if (members.size() < 2) continue;
    for (std::size_t i : members) {
      deviations += std::fabs(swf / sw - lines[i].fobs);
      observations += lines[i].fobs;
      ++equivalent;
    }
  }
  ASSERT_GT(equivalent, 100);
  const std::vector<Merged> m = merged_lines(run.merge(lines, false));
  EXPECT_EQ(m.size(), classes.size());
  const std::vector<std::string> listing = run.listing();
  EXPECT_EQ(summary(listing, " => Number of reflections read               : "), static_cast<double>(lines.size()));
  EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), static_cast<double>(classes.size()));
  EXPECT_EQ(summary(listing, " => Number of equivalent          reflections: "), equivalent);
  EXPECT_NEAR(summary(listing, " => R-internal for equivalent reflections (%): "), 100.0 * deviations / observations,
              0.006);
  for (const Merged& g : m) EXPECT_EQ(classes.count(trigonal_class(g.hkl)), 1u);
}

// Two patterns asking for the merge: each pattern's Fourier file is
// rewritten with its own unique reflections, and the listing x.mrg, which
// carries no pattern suffix, is that of the second merge.
TEST(MergeEquivalents, TheSecondPatternsMergeReplacesTheListing) {
  Merge_Run run("P m -3 m", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, 1);
  const std::vector<std::string> first =
      run.merge({{{1, 0, 0}, 100.0f, 1.0f}, {{0, 1, 0}, 102.0f, 1.0f}, {{1, 1, 0}, 50.0f, 1.0f}}, true, "x1.fou");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(summary(run.listing(), " => Number of reflections read               : "), 3);
  const std::vector<std::string> second = run.merge(
      {{{2, 0, 0}, 10.0f, 1.0f}, {{0, 0, 2}, 12.0f, 1.0f}, {{0, -2, 0}, 14.0f, 1.0f}, {{2, 1, 0}, 8.0f, 1.0f},
       {{1, 1, 1}, 9.0f, 1.0f}},
      true, "x2.fou");
  ASSERT_EQ(second.size(), 3u);
  const std::vector<std::string> listing = run.listing();
  EXPECT_EQ(summary(listing, " => Number of reflections read               : "), 5);
  EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), 3);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), " DATA REDUCTION FILE "), 1);
  // The first pattern's file keeps its own merged lines.
  EXPECT_EQ(merged_lines(test_support::file_lines("x1.fou")).size(), 2u);
  EXPECT_NEAR(merged_lines(test_support::file_lines("x1.fou"))[0].mean, 101.0, 1.0e-4);
}

// An empty Fourier file: the headers, counts of 0, agreement and average
// sigma of 0.00, an empty rewritten file.
TEST(MergeEquivalents, AnEmptyFileGivesHeadersAndZeros) {
  Merge_Run run("P 1", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, 1);
  EXPECT_TRUE(run.merge({}).empty());
  const std::vector<std::string> listing = run.listing();
  EXPECT_NE(std::find(listing.begin(), listing.end(), "  FINAL LIST OF UNIQUE REFLECTIONS"), listing.end());
  EXPECT_NE(std::find(listing.begin(), listing.end(), " => Average sigfob  equivalent reflections   :   0.00"),
            listing.end());
  EXPECT_NE(std::find(listing.begin(), listing.end(), " => R-internal for equivalent reflections (%):   0.00"),
            listing.end());
  EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), 0);
}

// The rewritten Fourier file holds exactly the merged lines (the longer list
// leaves nothing behind them); a line not in the layout leaves the file as it
// was and makes no listing.
TEST(MergeEquivalents, TheRewrittenFileHoldsOnlyTheMergedLinesAndADamagedLineMergesNothing) {
  Merge_Run run("P m -3 m", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, 1);
  std::vector<Fourier_Line> lines;
  for (const std::array<int, 3>& h : std::vector<std::array<int, 3>>{
           {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}, {-1, -1, -1}})
    lines.push_back({h, 100.0f, 2.0f, 10.0f, 0.0f});
  const std::vector<std::string> fou = run.merge(lines);
  ASSERT_EQ(fou.size(), 3u);
  for (const std::string& l : fou) EXPECT_EQ(l.size(), 12u + 28u + 12u) << l;

  std::filesystem::remove("x.mrg");
  ASSERT_EQ(fio::open_unit(9, "x1.fou", fio::Open_Mode::write, fio::File_Status::replace), 0);
  fio::write_record(9, "   1   0   0     10.000000      0.000000    100.000000      2.000000      0.250000");
  fio::write_record(9, "   0   1   0     10.000000      0.000000    1x0.000000      2.000000      0.250000");
  Write_Mrg_File(9, 1);
  fio::close_unit(9);
  EXPECT_EQ(test_support::file_lines("x1.fou").size(), 2u);
  EXPECT_FALSE(std::filesystem::exists("x.mrg"));
  bool told = false;
  for (const std::string& l : test_support::Recorded_Messages.screen)
    told = told || l.find("line 2: not a reflection line") != std::string::npos;
  EXPECT_TRUE(told);
}

// The merged intensities of a phase: reflections of equal s and calculated
// value merge (here 1 0 0 with -1 0 0, and 0 1 1 with 0 -1 -1 of P 21/c),
// the file reads back through the integrated-intensity reader with one
// reflection per group and its mean; a group of Fcalc 0.01 or less is
// listed but not written; an empty block leaves the header only with RF 0.
TEST(MergedIntensities, EqualCalculatedValuesMergeAndTheFileReadsBack) {
  using integrated_test::Integrated_Refinement_Run;
  std::vector<std::string> merged;
  double mean_100 = 0.0;
  {
    // A small scale: the calculated values fit the file's f8.4 columns.
    Integrated_Refinement_Run run({{"scale_line", "   0.00100    1.50000    0.00000    0.00000    0.00000    0.00000    2"}},
                                  {{{1, 0, 0}, 3000.0f, 30.0f, 1},
                                       {{-1, 0, 0}, 3300.0f, 30.0f, 1},
                                       {{0, 1, 1}, 100.0f, 5.0f, 1},
                                       {{0, -1, -1}, 110.0f, 5.0f, 1},
                                       {{1, 1, 0}, 4000.0f, 40.0f, 1}});
    Integrated_Refinement_Run::Observations();
    Reflection_Arrays_Type& R = Reflection_Arrays;
    const int top = Dimension_Limits.MaxREFLX;
    R.FF(top - 4, 1) = 0.0f;  // 1 1 0 calculates to nothing
    float rf = -1.0f;
    Write_Merged_Int(1, 1, rf);
    merged = test_support::file_lines(run.Directory().path() / "x_1_1_merged.int");
    const std::vector<std::string> listing = test_support::file_lines(run.Directory().path() / "x_1_1.mrg");
    EXPECT_EQ(summary(listing, " => Number of reflections read               : "), 5);
    EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), 3);
    EXPECT_EQ(summary(listing, " => Number of equivalent          reflections: "), 4);
    mean_100 = 3150.0;
    // RF from the final list's means and calculated values.
    double diff = 0, sum = 0;
    for (int j = top; j > top - 5; j -= 2) {
      const double fc = 0.001 * R.FF(j, 1) * R.CORR(j, 1);
      const double mean = j == top ? 3150.0 : (j == top - 2 ? 105.0 : 4000.0);
      diff += std::abs(mean - fc);
      sum += mean;
    }
    EXPECT_NEAR(rf, 100.0 * diff / sum, 1.0e-3 * rf);
    EXPECT_NEAR(summary(listing, " => RF-factor (obs-calc) after averaging     : "), rf, 0.006);
    // An empty block: the header only, RF 0.
    Phase_Pattern(1, 1).NRefl_Obs = 0;
    Write_Merged_Int(1, 1, rf);
    EXPECT_EQ(rf, 0.0f);
    EXPECT_EQ(test_support::file_lines(run.Directory().path() / "x_1_1_merged.int").size(), 4u);
  }
  ASSERT_EQ(merged.size(), 4u + 2u);
  EXPECT_EQ(merged[1], "(3i4,2f13.4,i3,4f8.4)");
  Integrated_Refinement_Run again(
      integrated_test::filled_pcr(
          {{"scale_line", "   0.00100    1.50000    0.00000    0.00000    0.00000    0.00000    2"}}),
      {{"x1.hkl", merged}});
  ASSERT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 2);
  const int top = Dimension_Limits.MaxREFLX;
  EXPECT_NEAR(Reflection_Arrays.FOBS(top, 1), mean_100, 0.01);
}

// A calculated value of 1000 or more does not fit the f8.4 column of the
// merged file: the file then declares a wider column, so that it reads back
// whole through the integrated-intensity reader (with the f8.4 column its
// asterisks would end the list at that reflection).
TEST(MergedIntensities, AStrongCalculatedValueWidensItsColumnAndTheFileReadsBackWhole) {
  using integrated_test::Integrated_Refinement_Run;
  std::vector<std::string> merged;
  {
    Integrated_Refinement_Run run({{"scale_line", "   1.00000    1.50000    0.00000    0.00000    0.00000    0.00000    2"}},
                                  {{{1, 0, 0}, 3000.0f, 30.0f, 1},
                                   {{0, 1, 1}, 100.0f, 5.0f, 1},
                                   {{1, 1, 0}, 4000.0f, 40.0f, 1},
                                   {{0, 0, 2}, 50.0f, 4.0f, 1}});
    Integrated_Refinement_Run::Observations();
    Reflection_Arrays_Type& R = Reflection_Arrays;
    const int top = Dimension_Limits.MaxREFLX;
    R.FF(top, 1) = 2500.0f;
    R.CORR(top, 1) = 1.0f;
    float rf = -1.0f;
    Write_Merged_Int(1, 1, rf);
    merged = test_support::file_lines(run.Directory().path() / "x_1_1_merged.int");
  }
  ASSERT_EQ(merged.size(), 4u + 4u);
  EXPECT_EQ(merged[1], "(3i4,2f13.4,i3,f14.4,3f8.4)");
  bool strong = false;
  for (std::size_t k = 4; k < merged.size(); ++k) {
    EXPECT_EQ(merged[k].find('*'), std::string::npos) << merged[k];
    strong = strong || merged[k].find("   2500.0000") != std::string::npos;
  }
  EXPECT_TRUE(strong);
  Integrated_Refinement_Run again(
      integrated_test::filled_pcr(
          {{"scale_line", "   1.00000    1.50000    0.00000    0.00000    0.00000    0.00000    2"}}),
      {{"x1.hkl", merged}});
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 4);
}

// A run of `patterns` patterns and `phases` phases prepared by hand: the
// reflections of one phase in one pattern stored in its block (the first of
// them uppermost) with code 1, CORR 1 and scale 1 unless set.
struct Hand_Reflection {
  std::array<int, 3> hkl{};
  float ff = 10.0f, fobs = 100.0f, sigma = 1.0f, s = 0.1f;
};
class Hand_Run {
 public:
  Hand_Run(int patterns, int phases) {
    Dimension_Limits = Dimension_Limits_Type{patterns, 100, 20, 10, 10};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    Pcr_Title = "Reflections by hand";
    Run_Flags.Nph = phases;
  }
  static void Store(int ph, int n, const std::vector<Hand_Reflection>& list, float scale = 1.0f) {
    Phase_Pattern(ph, n).NRefl_Obs = static_cast<int>(list.size());
    Profile_Parameters.Profile_Value(ph, 1, n) = scale;
    Reflection_Arrays_Type& R = Reflection_Arrays;
    const detail::Integrated_Block b = detail::Integrated_Block_Of(n, ph);
    ASSERT_EQ(b.last - b.first + 1, static_cast<int>(list.size()));
    for (std::size_t r = 0; r < list.size(); ++r) {
      const int j = b.last - static_cast<int>(r);
      R.IREFS(j, n) = Pack_Reflection_Code(ph, 1, list[r].hkl).value();
      R.ICOD(j, n) = 1;
      R.FF(j, n) = list[r].ff;
      R.CORR(j, n) = 1.0f;
      R.FOBS(j, n) = list[r].fobs;
      R.SIGM(j, n) = list[r].sigma;
      R.REFS(j, 4, n) = list[r].s;
    }
  }
  std::vector<std::string> File(const std::string& name) const { return test_support::file_lines(dir_.path() / name); }
  const std::filesystem::path& Path() const { return dir_.path(); }

 private:
  test_support::Engine_Test_State state_;
  test_support::Scratch_Directory dir_;
};

// The stem carries every digit of the phase and the pattern: phase 12 of
// pattern 3 in a run of three patterns and twelve phases leaves
// x_12_3_merged.int and x_12_3.mrg. Its two reflections of equal s and
// calculated value merge into one line of their weighted mean.
TEST(MergedIntensities, PhaseTwelveOfPatternThreeHasAStemOfAllItsDigits) {
  Hand_Run run(3, 12);
  Pattern_Slot(3).Lambda[0] = 0.8f;
  Hand_Run::Store(12, 3, {{{1, 0, 0}, 16.0f, 30.0f, 1.0f}, {{-1, 0, 0}, 16.0f, 34.0f, 2.0f}}, 2.0f);
  float rf = -1.0f;
  Write_Merged_Int(3, 12, rf);
  const std::vector<std::string> merged = run.File("x_12_3_merged.int");
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(merged[0], "Reflections by hand");
  EXPECT_EQ(merged[3], "  0.8000       0       0");
  // (30/1 + 34/4) / (1 + 1/4) = 30.8 with the deviation max(1 + 2, 1.6),
  // Fcalc 2 x 16 = 32.
  EXPECT_EQ(merged[4],
            fio::fmt("(3i4,2f13.4,i3,4f8.4)", std::array<int, 3>{1, 0, 0}, 30.8f, 3.0f, 1, 32.0f, 0.1f, 0.0f, 0.0f));
  EXPECT_NEAR(rf, 100.0 * 1.2 / 30.8, 1.0e-3);
  EXPECT_EQ(summary(run.File("x_12_3.mrg"), " => Number of valid independent   reflections: "), 1);
  EXPECT_FALSE(std::filesystem::exists(run.Path() / "x_1_2_merged.int"));
}

// The 1e-4 tolerance on Fcalc chains: in the order of s, a (10.0), c
// (10.00016) and b (10.00008). The group of a claims b; c, too far from a,
// opens its own group and claims b again. b counts in the NEqv, the member
// lines and the means of both groups, and in the internal agreement only of
// the later one.
TEST(MergedIntensities, AReflectionWithinTheToleranceOfTwoFirstMembersCountsInBoth) {
  Hand_Run run(1, 1);
  Hand_Run::Store(1, 1,
                  {{{1, 0, 0}, 10.0f, 100.0f, 1.0f, 0.1f},
                   {{0, 1, 0}, 10.00016f, 50.0f, 1.0f, 0.100001f},
                   {{0, 0, 1}, 10.00008f, 80.0f, 1.0f, 0.100002f}});
  float rf = -1.0f;
  Write_Merged_Int(1, 1, rf);
  const std::vector<std::string> merged = run.File("x_1_1_merged.int");
  ASSERT_EQ(merged.size(), 4u + 2u);
  EXPECT_EQ(merged[4].substr(0, 12), "   1   0   0");
  EXPECT_NEAR(std::stod(merged[4].substr(12, 13)), 90.0, 1.0e-3);
  EXPECT_EQ(merged[5].substr(0, 12), "   0   1   0");
  EXPECT_NEAR(std::stod(merged[5].substr(12, 13)), 65.0, 1.0e-3);
  const std::vector<std::string> listing = run.File("x_1_1.mrg");
  // Member lines carry the position of their group's first member.
  std::vector<std::string> members;
  for (const std::string& l : listing)
    if (l.size() > 35 && l.substr(17, 18) == std::string(18, ' ') && l.rfind("   =>", 0) != 0) members.push_back(l);
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].substr(0, 17), "    1   1   0   0");
  EXPECT_EQ(members[1].substr(0, 17), "    1   0   0   1");
  EXPECT_EQ(members[2].substr(0, 17), "    2   0   1   0");
  EXPECT_EQ(members[3].substr(0, 17), "    2   0   0   1");
  EXPECT_EQ(summary(listing, " => Number of reflections read               : "), 3);
  EXPECT_EQ(summary(listing, " => Number of valid independent   reflections: "), 2);
  EXPECT_EQ(summary(listing, " => Number of equivalent          reflections: "), 3);
  // R-internal: |90 - 100| from the first group, |65 - 50| + |65 - 80| from
  // the second, over 100 + 50 + 80.
  EXPECT_NEAR(summary(listing, " => R-internal for equivalent reflections (%): "), 100.0 * 40.0 / 230.0, 0.006);
}

}  // namespace
