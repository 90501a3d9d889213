// The numor side of the detector mode: instrument choices and detector
// settings, the panel's reflection and angle texts, the frame of the largest
// count and the cut of the largest cell, the year list, the UB text, and the
// listing of a data directory of our own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "detector_numors.h"

namespace det = vantor2006::detector;
namespace nd = tlvr::numor_data;
namespace fs = std::filesystem;

namespace {

TEST(DetectorNumor, InstrumentChoicesAndDetectorSettings) {
  EXPECT_STREQ(det::instrument_choices[3].text, "KS8new");
  EXPECT_STREQ(det::instrument_choices[3].name, "KS8");
  EXPECT_EQ(det::instrument_choices[3].npix_x, 128);
  EXPECT_STREQ(det::instrument_choices[7].name, "2DMatrix");
  EXPECT_FALSE(det::instrument_choices[6].hkl_available);
  struct Case {
    const char* name;
    float spacing;
    int nx, ny, type;
  };
  const Case cases[] = {{"ks8", 2.0f, 32, 32, 2},    {"KS8new", 1.0f, 128, 128, 2}, {"KS8NEW  ", 1.0f, 128, 128, 2},
                        {"KP1", 2.5f, 640, 256, 3},  {"Ks8", 2.0f, 32, 32, 2},      {"kP1", 2.0f, 32, 32, 2}};
  for (const Case& c : cases) {
    const det::Detector_Setting s = det::Instrument_Detector(c.name);
    EXPECT_EQ(s.gx, c.spacing) << c.name;
    EXPECT_EQ(s.nx, c.nx) << c.name;
    EXPECT_EQ(s.ny, c.ny) << c.name;
    EXPECT_EQ(s.type, c.type) << c.name;
  }
  EXPECT_EQ(det::Instrument_Detector("KP1").gy, 1.56f);
}

TEST(DetectorNumor, ReflectionAndAngleTexts) {
  nd::Crystal_Scan_Type q;
  q.scan_type = "q-scan";
  q.hkl_min = {1.0f, 0.0f, 0.0f};
  q.hkl_max = {1.0f, 0.0f, 2.5f};
  EXPECT_EQ(det::Reflection_Text(q), " => Q-scan: (  1.0  0.0  0.0) --> (  1.0  0.0  2.5)");
  nd::Crystal_Scan_Type w;
  w.scan_type = "omega";
  w.hkl_min = {1.5f, -2.5f, 0.4f};
  EXPECT_EQ(det::Reflection_Text(w), " ===> hkl: (   2  -3   0)");
  // phi, chi, omega, gamma of the numor; the frame's omega.
  w.angles = {3.0f, 45.5f, 12.0f, 60.25f, 0.0f};
  w.frame_values.allocate(7, 2, 0.0f);
  w.frame_values(4, 2) = 13.125f;
  EXPECT_EQ(det::Frame_Angles_Text(w, 2), "     60.2500     13.1250     45.5000      3.0000");
  q.angles = w.angles;
  q.frame_values.allocate(7, 1, 0.0f);
  for (int r = 4; r <= 7; ++r) q.frame_values(r, 1) = static_cast<float>(r);
  EXPECT_EQ(det::Frame_Angles_Text(q, 1), "      4.0000      5.0000      6.0000      7.0000");
}

TEST(DetectorNumor, LargestCountFrameAndLargestCellCut) {
  nd::Crystal_Scan_Type scan;
  scan.counts.allocate(4, 6, 1.0f);
  scan.counts(2, 3) = 9.0f;
  scan.counts(4, 5) = 9.0f;  // equal: the earlier frame
  EXPECT_EQ(det::Frame_Of_Largest_Count(scan), 3);
  scan.counts.allocate(4, 6, 1.0f);
  EXPECT_EQ(det::Frame_Of_Largest_Count(scan), 1);
  EXPECT_EQ(det::Frame_Of_Largest_Count(nd::Crystal_Scan_Type{}), 1);
  det::Reciprocal_Grid grid;
  grid.step = {1, 1, 1};
  grid.allocate(3, 4, 5);
  grid.at(2, 3, 4) = 7.0f;
  EXPECT_EQ(det::Cut_Of_Largest_Cell(grid, det::View_Axis::l), 4);
  EXPECT_EQ(det::Cut_Of_Largest_Cell(grid, det::View_Axis::k), 3);
  EXPECT_EQ(det::Cut_Of_Largest_Cell(grid, det::View_Axis::h), 2);
}

TEST(DetectorNumor, YearListAndUbText) {
  const std::vector<std::string> years = det::Year_List(2026);
  ASSERT_EQ(years.size(), 1u + 2026 - 1972);
  EXPECT_EQ(years[0], "----");
  EXPECT_EQ(years[1], "1973");
  EXPECT_EQ(years.back(), "2026");
  const std::array<std::array<float, 3>, 3> ub{{{0.1f, -0.2f, 0.3f}, {0.4f, 0.5f, -0.6f}, {0.7f, 0.8f, 0.9f}}};
  const std::string text = det::UB_Text(ub);
  EXPECT_EQ(text, "  0.100000 -0.200000  0.300000\n  0.400000  0.500000 -0.600000\n  0.700000  0.800000  0.900000");
  std::array<std::array<float, 3>, 3> back{};
  EXPECT_TRUE(det::Read_UB_Text(text, back));
  EXPECT_EQ(back, ub);
  // One or two lines: a piece is empty and the read fails; rows read stay.
  std::array<std::array<float, 3>, 3> part{};
  EXPECT_FALSE(det::Read_UB_Text("0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9", part));
  EXPECT_FALSE(det::Read_UB_Text("1 2 3\n4 5 6 7 8 9", part));
  EXPECT_EQ(part[0], (std::array<float, 3>{1, 2, 3}));
  EXPECT_FALSE(det::Read_UB_Text("1 2 3\nx y z\n7 8 9", part));
}

TEST(DetectorNumor, DataDirectoryListing) {
  const fs::path dir = fs::path(::testing::TempDir()) / "det_numors";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto touch = [&](const char* name) { std::ofstream(dir / name) << "x\n"; };
  touch("readme.txt");
  touch("notes");
  auto none = det::List_Numor_Directory(dir.string());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->smallest, 2147483647);
  EXPECT_EQ(none->largest, -1);
  EXPECT_FALSE(none->any_numor);
  for (const char* name : {"001203", "001201", "001202", "001207"}) touch(name);
  auto numbered = det::List_Numor_Directory(dir.string());
  ASSERT_TRUE(numbered);
  // Six names in name order: 001201 001202 001203 001207 notes readme.txt.
  EXPECT_EQ(numbered->smallest, 1201);
  EXPECT_EQ(numbered->largest, 1207);
  EXPECT_TRUE(numbered->any_numor);
  EXPECT_EQ(numbered->proposed_first, 1201);
  // The range of the numors present, whatever else the folder holds.
  EXPECT_EQ(numbered->proposed_last, 1207);
  EXPECT_EQ(none->proposed_first, 0);
  EXPECT_EQ(none->proposed_last, 0);
  EXPECT_FALSE(det::List_Numor_Directory((dir / "missing").string()));
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The numors of a read range the directory lacks: one line per run, those
// beyond the room of the box counted on a last line, none when all are
// there; numbers outside the range and names that are no numbers (-1) do
// not count as present.
TEST(DetectorNumor, MissingNumorsOfARangeAreSaidByRuns) {
  const std::string in = " not in the data directory /d/";
  struct Case {
    std::vector<int> numbers;
    int first, last;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {{1500, 1501, 1502}, 1500, 1502, {}},
      {{1500, 1502}, 1500, 1502, {" Numor 1501 is" + in}},
      {{-1, 1499, 1503}, 1500, 1502, {" Numors 1500 to 1502 are" + in}},
      {{1500, 1520}, 1500, 1521, {" Numors 1501 to 1519 are" + in, " Numor 1521 is" + in}},
  };
  for (const Case& c : cases) EXPECT_EQ(det::Missing_Numors_Text(c.numbers, c.first, c.last, "/d/"), c.said);
  // Every other numor of 1..100 present: 50 runs of one, 19 said and 31 counted.
  std::vector<int> odd;
  for (int n = 1; n <= 100; n += 2) odd.push_back(n);
  const std::vector<std::string> many = det::Missing_Numors_Text(odd, 1, 100, "/d/");
  ASSERT_EQ(many.size(), det::max_missing_lines);
  EXPECT_EQ(many.front(), " Numor 2 is" + in);
  EXPECT_EQ(many[18], " Numor 38 is" + in);
  EXPECT_EQ(many.back(), " 31 more numors of the range are not in it");
}

}  // namespace
