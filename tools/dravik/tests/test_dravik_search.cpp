// The propagation-vector search: ranking, matching, parents, the special
// vectors and the grid on satellites computed from known vectors, and the
// ranking of a grid against an independent brute-force evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dravik.h"
#include "dravik_testing.h"
#include "tool_tests.h"

namespace {

using dravik::Search_Results;
using dravik::Solution_List;
using dravik::Top_Rule;
using dravik::Vec3f;
using dravik_testing::fixture;
using tool_tests::has_line;
using tool_tests::lines_of;
using dravik_testing::lines_starting;
using dravik_testing::search_lines;

std::vector<std::string> fixture_lines(const std::string& name) {
  return lines_of(tool_tests::file_text(fixture(name)));
}

// The fixture's lines with some replaced or added before the list keyword.
std::vector<std::string> edited(std::vector<std::string> lines, const std::vector<std::string>& extra) {
  const auto list = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("_LIST") != std::string::npos; });
  lines.insert(list, extra.begin(), extra.end());
  return lines;
}

// S of h - k in an orthorhombic cell, in double precision.
double s_ortho(const std::array<double, 3>& cell, const std::array<double, 3>& x) {
  return std::sqrt(x[0] * x[0] / (cell[0] * cell[0]) + x[1] * x[1] / (cell[1] * cell[1]) +
                   x[2] * x[2] / (cell[2] * cell[2]));
}

std::string d_star_line(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

// ------------------------------------------------------------------ ranking

TEST(InsertSolution, RanksByRWithTheTieRulesOfEachPhase) {
  // The x component of k names a candidate.
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> before;  // (name, R)
    float name, r;
    Top_Rule rule;
    std::vector<std::pair<float, float>> after;
    bool new_top;
  };
  const std::vector<Case> cases = {
      {"first candidate", {{0, 30}, {0, 30}, {0, 30}}, 1, 5, Top_Rule::strict, {{1, 5}, {0, 30}, {0, 30}}, true},
      {"special tie with the best stays behind", {{1, 5}, {0, 30}, {0, 30}}, 2, 5, Top_Rule::strict,
       {{1, 5}, {2, 5}, {0, 30}}, false},
      {"grid tie with the best goes on top", {{1, 5}, {0, 30}, {0, 30}}, 2, 5, Top_Rule::non_strict,
       {{2, 5}, {1, 5}, {0, 30}}, true},
      {"a tie with entry 2 goes after it, the last entry is lost", {{1, 1}, {2, 5}, {3, 9}}, 4, 5,
       Top_Rule::non_strict, {{1, 1}, {2, 5}, {4, 5}}, false},
      {"worse than every entry is not kept", {{1, 1}, {2, 2}, {3, 3}}, 4, 7, Top_Rule::strict,
       {{1, 1}, {2, 2}, {3, 3}}, false},
      {"one entry: a new best replaces it", {{1, 5}}, 2, 3, Top_Rule::strict, {{2, 3}}, true},
      {"one entry: anything else is dropped", {{1, 5}}, 2, 6, Top_Rule::non_strict, {{1, 5}}, false},
      {"R of 30 never enters, even in the grid", {{0, 30}, {0, 30}}, 1, 30, Top_Rule::non_strict,
       {{0, 30}, {0, 30}}, false},
      {"R above 30 never enters", {{0, 30}, {0, 30}}, 1, 31, Top_Rule::strict, {{0, 30}, {0, 30}}, false},
  };
  for (const Case& c : cases) {
    std::vector<dravik::Solution_Type> list;
    for (auto [name, r] : c.before) list.push_back({{name, 0, 0}, r});
    float r_best = list.front().r;
    dravik::Satellite_List.assign(dravik::max_satellites, 0.0f);
    Search_Results = dravik::Search_Results_Type{};
    Search_Results.best_satellites.assign(dravik::max_satellites, 0.0f);
    dravik::Insert_Solution(c.r, r_best, {c.name, 0, 0}, list, c.rule);
    ASSERT_EQ(list.size(), c.after.size()) << c.what;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].k[0], c.after[i].first) << c.what << ", entry " << i + 1;
      EXPECT_EQ(list[i].r, c.after[i].second) << c.what << ", entry " << i + 1;
    }
    EXPECT_EQ(r_best, list.front().r) << c.what;
    EXPECT_EQ(Search_Results.best_saved, c.new_top) << c.what;
  }
}

// ----------------------------------------------------------------- matching

TEST(MatchSatellites, ListOrderAtMostTwentyFourAndTheClosestForR) {
  auto& obs = dravik::Observation_List.items;
  obs = {{0, 1.0f, 0, 0.1f}, {0, 2.0f, 0, 0.05f}};
  auto& s = dravik::Satellite_List;
  s.assign(dravik::max_satellites, 0.0f);
  // 30 satellites inside the tolerance of observation 1, the closest last.
  for (int j = 0; j < 30; ++j) s[static_cast<std::size_t>(j)] = 1.05f - 0.001f * static_cast<float>(j);
  s[30] = 2.04f;
  s[31] = 1.97f;
  ASSERT_TRUE(dravik::Match_Satellites(32, 2));
  const auto& m = dravik::Satellite_Matches;
  ASSERT_EQ(m[0].count, 24);
  for (int c = 0; c < 24; ++c) EXPECT_EQ(m[0].index[static_cast<std::size_t>(c)], c);
  ASSERT_EQ(m[1].count, 2);
  EXPECT_EQ(m[1].index[0], 30);
  EXPECT_EQ(m[1].index[1], 31);
  // Closest of the 24 kept is 1.027 (the ones closer were not kept); 1.97.
  const double expected = 100.0 * ((1.05 - 0.023) - 1.0) / 1.0 + 100.0 * (2.0 - 1.97) / 2.0;
  EXPECT_NEAR(dravik::Satellite_R_Factor(2), expected, 1e-4);

  EXPECT_FALSE(dravik::Match_Satellites(30, 2)) << "observation 2 has no satellite among the first 30";
  EXPECT_FALSE(dravik::Match_Satellites(0, 0)) << "no satellite rejects";
  EXPECT_TRUE(dravik::Match_Satellites(1, 0)) << "no observation accepts";
}

// The search scans long satellite lists stretch by stretch; a plain scan of
// random lists must find the same satellites in the same order.
TEST(MatchSatellites, SameMatchesAsAPlainScan) {
  std::mt19937 random(55104);
  std::uniform_real_distribution<float> position(0.0f, 1.0f);
  auto& obs = dravik::Observation_List.items;
  auto& s = dravik::Satellite_List;
  s.assign(dravik::max_satellites, 0.0f);
  for (int trial = 0; trial < 200; ++trial) {
    const int n_calc = 1 + static_cast<int>(random() % 3000);
    for (int j = 0; j < n_calc; ++j) s[static_cast<std::size_t>(j)] = position(random);
    obs.assign(1 + random() % 20, {});
    for (auto& o : obs) o = {0, position(random), 0, 0.0005f * static_cast<float>(1 + random() % 40)};
    bool plain_accepts = true;
    std::vector<std::vector<int>> plain(obs.size());
    for (std::size_t i = 0; i < obs.size() && plain_accepts; ++i) {
      for (int j = 0; j < n_calc && plain[i].size() < 24; ++j)
        if (std::fabs(s[static_cast<std::size_t>(j)] - obs[i].s_obs) <= obs[i].delta_s) plain[i].push_back(j);
      plain_accepts = !plain[i].empty();
    }
    ASSERT_EQ(dravik::Match_Satellites(n_calc, static_cast<int>(obs.size())), plain_accepts) << "trial " << trial;
    if (!plain_accepts) continue;
    for (std::size_t i = 0; i < obs.size(); ++i) {
      const auto& m = dravik::Satellite_Matches[i];
      ASSERT_EQ(std::vector<int>(m.index.begin(), m.index.begin() + m.count), plain[i]) << "trial " << trial;
    }
  }
}

// ------------------------------------------------------------------ parents

TEST(SearchParents, CentringConditionsAndTheCapacityOfTheList) {
  struct Case {
    const char* spgr;
    int count;
    const char* bounds;
  };
  // A cubic cell of 5 A and S_max 0.45 give 2.25; the special vectors add
  // their largest component, 0.5 for a P lattice (index 2) and 1.5 for a
  // centred one (index 3), so that every satellite up to S_max is reached.
  // A space-group number leaves the lattice primitive (a letter that names
  // no lattice is refused).
  for (const Case& c : std::vector<Case>{{"P", 125, "2  2  2"}, {"R", 115, "3  3  3"}, {"F", 91, "3  3  3"},
                                          {"I", 171, "3  3  3"}, {"C", 175, "3  3  3"}, {"A", 175, "3  3  3"},
                                          {"B", 175, "3  3  3"}, {"225", 125, "2  2  2"}}) {
    const auto run = search_lines({"CELL 5 5 5 90 90 90", std::string("SPGR ") + c.spgr, "K_COMMENSURATE",
                                   "D*_LIST 1", "0.45"});
    ASSERT_EQ(run.error, 0) << c.spgr;
    EXPECT_TRUE(has_line(run.text.listing, std::string(" => Calculated H,K,L(MAX) =  ") + c.bounds)) << c.spgr;
    EXPECT_EQ(static_cast<int>(dravik::Parent_List.size()), c.count) << c.spgr;
    char line[80];
    std::snprintf(line, sizeof line, " => Total number of generated parent reflections: %8d", c.count);
    EXPECT_TRUE(has_line(run.text.listing, line)) << c.spgr;
  }
  // Bounds of 101, too wide for their fields, are written whole and apart;
  // the list stops at 50000 entries, in generation order.
  const auto run = search_lines({"CELL 100 100 100 90 90 90", "K_COMMENSURATE", "D*_LIST 1", "1.005"});
  ASSERT_EQ(run.error, 0);
  EXPECT_TRUE(has_line(run.text.listing, " => Calculated H,K,L(MAX) = 101 101 101"));
  ASSERT_EQ(dravik::Parent_List.size(), 50000u);
  EXPECT_EQ(dravik::Parent_List.front().h, -101);
  EXPECT_EQ(dravik::Parent_List.front().l, -101);
  EXPECT_EQ(dravik::Parent_List.back().h, -100);  // 203 x 203 per h, so the second plane is cut
}

// A satellite of a parent one step beyond the bound from S_max alone: four
// satellites of k = (0.1, 0, 0) in a cubic cell of 5 A, the last of them
// (2 0 0) - k at S = 0.38, where S_max a = 1.9.
TEST(SearchParents, ParentsOneStepBeyondSMaxAreSearched) {
  const auto run = dravik_testing::read_and_search(fixture("beyond_first_parent.sat"));
  ASSERT_EQ(run.error, 0);
  EXPECT_TRUE(has_line(run.text.listing, " => Calculated H,K,L(MAX) =  2  2  2"));
  ASSERT_TRUE(Search_Results.best_saved) << run.text.console;
  EXPECT_NEAR(Solution_List.front().k[0] + Solution_List.front().k[1] + Solution_List.front().k[2], 0.1f, 1e-6f);
  EXPECT_LT(Solution_List.front().r, 0.001f);
  EXPECT_EQ(lines_starting(run.text.listing, "     2  0  0   1      0.3800      0.3800").size(), 1u) << run.text.listing;
}

// Cells the reader would refuse, set after the reading: the bounds of the
// indices cannot be formed (NaN, infinite or negative), and the search
// generates nothing and finds nothing, without undefined arithmetic.
TEST(SearchParents, UnusableCellsGenerateNothingAndFindNothing) {
  struct Case {
    Vec3f lengths, angles;
  };
  const float nan = std::nanf("");
  const float inf = INFINITY;
  for (const Case& c : std::vector<Case>{{{5, 5, 5}, {90, 90, 200}},
                                         {{-5, 5, 5}, {90, 90, 90}},
                                         {{0, 0, 0}, {0, 0, 0}},
                                         {{nan, 5, 5}, {90, 90, 90}},
                                         {{-0.0f, 5, 5}, {90, 90, 90}},
                                         {{-inf, 5, 5}, {90, 90, 90}},
                                         {{1e-38f, 5, 5}, {90, 90, 90}},
                                         {{5, 5, 5}, {-inf, 90, 90}}}) {
    ASSERT_TRUE(dravik_testing::read_lines({"CELL 5 5 5 90 90 90", "K_COMMENSURATE", "D*_LIST 1", "0.45"}));
    dravik::Search_Settings.cell_lengths = c.lengths;
    dravik::Search_Settings.cell_angles = c.angles;
    dravik::Listing_Unit = dravik_testing::listing_unit;
    tlvr::fortran_io::Unit_Redirect console(6);
    tlvr::fortran_io::Unit_Redirect listing(dravik_testing::listing_unit);
    dravik::Search_Propagation_Vectors();
    EXPECT_LE(dravik::Parent_List.size(), 50000u);
    EXPECT_EQ(Search_Results.accepted_count, 0) << c.lengths[0] << " " << c.angles[0];
  }
}

// A vector met again (a special vector on a point of the grid) with the
// same R is listed once.
TEST(SearchRanking, ARepeatedVectorAndRIsListedOnce) {
  const auto run = dravik_testing::read_and_search(fixture("half_zero_half.sat"));
  ASSERT_EQ(run.error, 0);
  for (std::size_t i = 0; i < Solution_List.size(); ++i)
    for (std::size_t j = i + 1; j < Solution_List.size(); ++j) {
      if (Solution_List[j].r >= 30.0f) continue;
      const bool same = std::fabs(Solution_List[i].r - Solution_List[j].r) < 1e-4f &&
                        std::fabs(Solution_List[i].k[0] - Solution_List[j].k[0]) < 1e-4f &&
                        std::fabs(Solution_List[i].k[1] - Solution_List[j].k[1]) < 1e-4f &&
                        std::fabs(Solution_List[i].k[2] - Solution_List[j].k[2]) < 1e-4f;
      EXPECT_FALSE(same) << "entries " << i + 1 << " and " << j + 1;
    }
  float r_best = 30.0f;
  std::vector<dravik::Solution_Type> list(3);
  for (auto& e : list) e.r = 30.0f;
  dravik::Insert_Solution(1.0f, r_best, {0.5f, 0, 0}, list, Top_Rule::strict);
  dravik::Insert_Solution(1.0f, r_best, {0.5f, 0, 0}, list, Top_Rule::non_strict);
  dravik::Insert_Solution(1.0f, r_best, {0.5f, 0.00001f, 0}, list, Top_Rule::non_strict);
  EXPECT_EQ(list[0].r, 1.0f);
  EXPECT_EQ(list[1].r, 30.0f) << "the same (k, R) again is not a second entry";
  dravik::Insert_Solution(1.0f, r_best, {0.25f, 0, 0}, list, Top_Rule::non_strict);
  EXPECT_EQ(list[0].k, (Vec3f{0.25f, 0, 0}));
  EXPECT_EQ(list[1].k, (Vec3f{0.5f, 0, 0}));
}

// -------------------------------------------------------- special vectors

TEST(SearchSpecialVectors, HalfZeroHalfIsRankedFirstBelowTheExpectedR) {
  const auto run = dravik_testing::read_and_search(fixture("half_zero_half.sat"));
  ASSERT_EQ(run.error, 0);
  ASSERT_FALSE(Solution_List.empty());
  EXPECT_EQ(Solution_List.front().k, (Vec3f{0.5f, 0.0f, 0.5f}));
  EXPECT_LT(Solution_List.front().r, dravik::Observation_List.r_exp);
  EXPECT_EQ(Search_Results.probable_special, 6);
  EXPECT_TRUE(has_line(run.text.listing, " => A probable solution is the special kvector ks =(  0.5000  0.0000  0.5000)"));
  EXPECT_TRUE(has_line(run.text.console, " => Special k-vector solutions found! "));
  EXPECT_TRUE(has_line(run.text.listing, "    Try these solutions before others with better R-factors!"));
  // Each observation's row names the parent whose satellite h - k it is.
  EXPECT_TRUE(has_line(run.text.listing,
                       "     1  0  1   1      0.1229      0.1229     10.8638     10.8640      0.0002"));
  EXPECT_EQ(lines_starting(run.text.listing, "    ").size() >= 9u, true);
}

TEST(SearchSpecialVectors, CentredLatticesTestTheVectorsAPLatticeSkips) {
  const auto c_run = dravik_testing::read_and_search(fixture("c_centred_100.sat"));
  ASSERT_EQ(c_run.error, 0);
  const auto special_lines = lines_starting(c_run.text.console, "     Solution:");
  ASSERT_EQ(special_lines.size(), 2u);
  EXPECT_EQ(special_lines[0].substr(0, 49), "     Solution:       1 k =( 1.0000 0.0000 0.0000)");
  EXPECT_EQ(special_lines[1].substr(0, 49), "     Solution:       2 k =( 0.0000 1.0000 0.0000)");
  // The tie of vector 32 with vector 31 stays behind it; the probable
  // vector is the later one of equal R.
  EXPECT_EQ(Solution_List[0].k, (Vec3f{1, 0, 0}));
  EXPECT_EQ(Solution_List[1].k, (Vec3f{0, 1, 0}));
  EXPECT_EQ(Solution_List[0].r, Solution_List[1].r);
  EXPECT_EQ(Search_Results.probable_special, 32);

  // In a P lattice those positions are parents: k = 0 explains them, and the
  // vectors with a component above 0.51 are never tried.
  std::vector<std::string> lines = fixture_lines("c_centred_100.sat");
  for (std::string& l : lines)
    if (l.rfind("SPGR", 0) == 0) l = "SPGR P m m m";
  const auto p_run = search_lines(lines);
  ASSERT_EQ(p_run.error, 0);
  for (const std::string& l : lines_starting(p_run.text.console, "     Solution:")) {
    EXPECT_EQ(l.find("1.0000"), std::string::npos) << l;
    EXPECT_EQ(l.find("0.6667"), std::string::npos) << l;
  }
  EXPECT_EQ(Solution_List[0].k, (Vec3f{0, 0, 0}));
}

TEST(SearchSpecialVectors, CommensurateSearchWithoutMatchEndsWithoutReport) {
  const auto run = search_lines(edited(fixture_lines("incommensurate_a.sat"), {"K_COMMENSURATE"}));
  ASSERT_EQ(run.error, 0);
  const std::string ending =
      " => No solutions found! for commensurate special k-vectors\n"
      "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!\n";
  ASSERT_GE(run.text.listing.size(), ending.size());
  EXPECT_EQ(run.text.listing.substr(run.text.listing.size() - ending.size()), ending);
  EXPECT_EQ(run.text.console.substr(run.text.console.size() - ending.size()), ending);
  EXPECT_EQ(run.text.listing.find("List of the best"), std::string::npos);
}

// --------------------------------------------------------------------- grid

TEST(SearchGrid, IncommensurateVectorIsFoundWithinOneStep) {
  const auto run = dravik_testing::read_and_search(fixture("incommensurate_a.sat"));
  ASSERT_EQ(run.error, 0);
  EXPECT_NEAR(Solution_List.front().k[0], 0.137f, 0.001f);
  EXPECT_EQ(Solution_List.front().k[1], 0.0f);
  // Degenerate axes have one point and a step count of 0.
  EXPECT_TRUE(has_line(run.text.console, " =>  Total number of points in the grid :         501"));
  EXPECT_TRUE(has_line(run.text.listing, "     I from    0 to      500  for (Kxmin, Kxmax) = (  0.0000  0.5000)"));
  EXPECT_TRUE(has_line(run.text.listing, "     J from    0 to        0  for (Kymin, Kymax) = (  0.0000  0.0000)"));
  // Long output: every matched point on the console, every accepted one in the listing.
  EXPECT_EQ(lines_starting(run.text.listing, "  Solution: ").size(), Search_Results.accepted_count);
  EXPECT_TRUE(has_line(run.text.listing, "                                   k  = (  0.1370  0.0000  0.0000) "));
  EXPECT_EQ(run.text.listing.find("harmonic"), std::string::npos);

  const auto one = search_lines(edited(fixture_lines("incommensurate_a.sat"), {"NSOL 1"}));
  ASSERT_EQ(Solution_List.size(), 1u);
  EXPECT_EQ(Solution_List.front().k, dravik::Solution_List.front().k);
  EXPECT_NEAR(Solution_List.front().k[0], 0.137f, 0.001f);
  EXPECT_EQ(lines_starting(one.text.listing, "    0.13").size(), 1u);
}

TEST(SearchGrid, HarmonicSatellitesExplainTheirObservations) {
  const std::array<double, 3> cell{5, 6, 7};
  const double kx = 0.137;
  // First-order satellites of three parents (the last bounds the indices at
  // 1) and the second-order ones of two.
  std::vector<double> s{s_ortho(cell, {-kx, 0, 0}), s_ortho(cell, {1 - kx, 0, 0}), s_ortho(cell, {-kx, 1, 1}),
                        s_ortho(cell, {-2 * kx, 0, 0}), s_ortho(cell, {-2 * kx, 0, 1})};
  std::sort(s.begin(), s.end());
  std::vector<std::string> lines{"CELL 5 6 7 90 90 90", "CWTOL 1.5406 0.05", "HARMONIC 2", "NSOL 3",
                                 "K_RANGE 0.1 0.2 0 0 0 0", "K_DIV 100 1 1", "NO-OUTPUT", "D*_LIST 5"};
  for (double v : s) lines.push_back(d_star_line(v));
  const auto run = search_lines(lines);
  ASSERT_EQ(run.error, 0);
  EXPECT_NEAR(Solution_List.front().k[0], 0.137f, 1e-6f);
  const auto rows = lines_starting(run.text.listing, "     0  0  0   2");
  ASSERT_EQ(rows.size(), 1u) << run.text.listing;
  EXPECT_EQ(lines_starting(run.text.listing, "     0  0  1   2").size() + lines_starting(run.text.listing, "     0  0 -1   2").size(), 1u);
  EXPECT_TRUE(has_line(run.text.listing, "     and its harmonic of order  2, kn = (  0.2740  0.0000  0.0000) "));
  // Without the harmonic those two observations have no satellite.
  lines[2] = "HARMONIC 0";
  const auto plain = search_lines(lines);
  EXPECT_EQ(Search_Results.accepted_count, 0);
  EXPECT_TRUE(has_line(plain.text.listing, " => No solution found within the given tolerance: Error <      0.0500"));
}

TEST(SearchGrid, ShortOutputShowsEveryHundredthMatch) {
  // One observation with a wide tolerance matches every point.
  const auto run = search_lines({"CELL 5 6 7 90 90 90", "CWTOL 1.0 3.0", "K_RANGE 0 1 0 0 0 0", "K_DIV 249 0 0",
                                 "D*_LIST 1", "0.5"});
  ASSERT_EQ(run.error, 0);
  const long long special = lines_starting(run.text.console, "     Solution:").size();
  EXPECT_EQ(Search_Results.matched_count, special + 250);
  std::vector<std::string> progress_lines;
  for (const std::string& l : lines_of(run.text.console))
    if (l.find("%  S:") != std::string::npos) progress_lines.push_back(l);
  ASSERT_EQ(progress_lines.size(), 2u);
  EXPECT_EQ(progress_lines[0].substr(0, 20), "  40.00%  S:     " + std::to_string(special + 100));
  EXPECT_EQ(lines_starting(run.text.listing, "  Solution: ").size(), 2u);
  EXPECT_EQ(lines_starting(run.text.listing, "  Solution: ")[0].substr(0, 20),
            "  Solution:      " + std::to_string(special + 99));
}

TEST(SearchReport, AcceptedCandidatesThatAreNeverRanked) {
  // Only k = 0 has a satellite, the origin, in the wide window around the
  // single observation: R = 100 % is accepted but never ranked.
  const auto run = search_lines({"CELL 0.4 0.4 0.4 90 90 90", "CWTOL 1.0 3.5", "K_COMMENSURATE", "D*_LIST 1", "0.05"});
  ASSERT_EQ(run.error, 0);
  EXPECT_EQ(Search_Results.accepted_count, 1);
  EXPECT_FALSE(Search_Results.best_saved);
  EXPECT_TRUE(has_line(run.text.listing, " => No solution has an R-factor below 30 %"));
  EXPECT_TRUE(has_line(run.text.console, " => No solution has an R-factor below 30 %"));
  EXPECT_EQ(run.text.listing.find("List of satellites"), std::string::npos);
}

// ------------------------------------------------------- independent check

// R of every grid point evaluated in double precision over the same parents
// and the same observations, ranked, against the search's list.
TEST(SearchGrid, RankingEqualsAnIndependentBruteForceSearch) {
  const std::array<double, 3> cell{5, 6, 7};
  const std::array<double, 3> k_true{0.1373, 0.0, 0.2716};
  std::vector<double> s;
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l) s.push_back(s_ortho(cell, {h - k_true[0], k - k_true[1], l - k_true[2]}));
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end(), [](double a, double b) { return b - a < 1e-4; }), s.end());
  s.resize(10);
  std::vector<std::string> lines{"CELL 5 6 7 90 90 90", "CWTOL 1.5406 0.2", "NSOL 10", "K_RANGE 0.1 0.2 0 0 0.2 0.3",
                                 "K_DIV 50 0 50", "NO-OUTPUT", "D*_LIST 10"};
  for (double v : s) lines.push_back(d_star_line(v));
  const auto run = search_lines(lines);
  ASSERT_EQ(run.error, 0);
  ASSERT_EQ(run.text.console.find("Special k-vector solutions found"), std::string::npos);

  // The index box of the search reaches S_max plus the largest component of
  // the shifts tried (0.5, the special vectors of a P lattice); the brute
  // force searches a wider box, so that it misses no satellite.
  const auto& obs = dravik::Observation_List.items;
  const double s_max = obs.back().s_obs;
  char bounds[64];
  std::snprintf(bounds, sizeof bounds, " => Calculated H,K,L(MAX) =%3d%3d%3d", static_cast<int>(s_max * cell[0] + 0.5),
                static_cast<int>(s_max * cell[1] + 0.5), static_cast<int>(s_max * cell[2] + 0.5));
  ASSERT_TRUE(has_line(run.text.listing, bounds));
  const int h_max = static_cast<int>(s_max * cell[0]) + 2, k_max = static_cast<int>(s_max * cell[1]) + 2,
            l_max = static_cast<int>(s_max * cell[2]) + 2;

  struct Candidate {
    double r;
    std::array<double, 3> k;
  };
  std::vector<Candidate> found;
  for (int i = 0; i <= 50; ++i)
    for (int l = 0; l <= 50; ++l) {
      const std::array<double, 3> k{0.1 + 0.002 * i, 0.0, 0.2 + 0.002 * l};
      double r = 0;
      bool matched = true;
      for (const auto& o : obs) {
        double closest = 1e30;
        for (int h = -h_max; h <= h_max; ++h)
          for (int kk = -k_max; kk <= k_max; ++kk)
            for (int ll = -l_max; ll <= l_max; ++ll) {
              const double d = std::fabs(s_ortho(cell, {h - k[0], kk - k[1], ll - k[2]}) - o.s_obs);
              if (d <= o.delta_s) closest = std::min(closest, d / o.s_obs);
            }
        if (closest > 1e29) {
          matched = false;
          break;
        }
        r += 100.0 * closest;
      }
      if (matched && r <= dravik::Observation_List.r_acc && r < 30.0) found.push_back({r, k});
    }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.r < b.r; });
  ASSERT_GE(found.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) {
    ASSERT_GT(found[i + 1].r - found[i].r, 1e-3) << "the fixture must have no near tie at rank " << i + 1;
    EXPECT_NEAR(Solution_List[i].r, found[i].r, 1e-3) << "rank " << i + 1;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(Solution_List[i].k[c], found[i].k[c], 1e-6) << "rank " << i + 1;
  }
}

}  // namespace
