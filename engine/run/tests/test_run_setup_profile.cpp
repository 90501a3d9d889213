// The numerical profile file: read once per set-up, the run's own file or
// global.shp, groups over several lines, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
namespace fio = tlvr::fortran_io;

// A table of np points and nc columns: point i at x = i - 1, value i + h,
// second value -1.
std::vector<std::string> profile_file(int np, int nc) {
  std::vector<std::string> lines = {"a numerical profile"};
  std::string head = std::to_string(np) + " " + std::to_string(nc);
  for (int h = 1; h <= nc; ++h) head += " " + std::to_string(20 * h);
  lines.push_back(head);
  for (int i = 1; i <= np; ++i) {
    std::string g = std::to_string(i - 1);
    for (int h = 1; h <= nc; ++h) g += " " + std::to_string(i + h) + " -1";
    lines.push_back(g);
  }
  return lines;
}

TEST(NumericalProfile, TwoPatternsReadTheFileOnce) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(2, 1, 2);
  for (int n = 1; n <= 2; ++n) Pattern_Slot(n).Npr = 8;
  write_file("x.shp", profile_file(3, 2));
  // The file is damaged once the first pattern has read it (step 4): the
  // second pattern would meet it if it read the file again.
  Setup_Step_Observer = [](int step) {
    if (step == 5) write_file("x.shp", {"damaged"});
  };
  Setup_Run();
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
  const Numerical_Profile_Type& p = Numerical_Profile;
  EXPECT_EQ(p.Num_Prof_Npts, 3);
  EXPECT_EQ(p.Num_Prof_Ntab, 2);
  EXPECT_FLOAT_EQ(p.Num_Prof_Angles[1], 40.0f);
  EXPECT_FLOAT_EQ(p.Num_Prof_Abscissa[2], 2.0f);
  EXPECT_FLOAT_EQ(p.Num_Prof_Values(3, 2), 5.0f);
  EXPECT_FALSE(fio::is_unit_open(24));
  // A new set-up reads the file again.
  write_file("x.shp", profile_file(2, 1));
  Setup_Step_Observer = nullptr;
  Setup_Run();
  EXPECT_EQ(Numerical_Profile.Num_Prof_Npts, 2);
}

TEST(NumericalProfile, GlobalFileGroupsOverLinesAndTrailingText) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  write_file("global.shp", {"title", "2, 2", "10.0 30.0", "-1.5", "  0.1 0.0", "  0.2 0.0  a comment", "1.5 0.3 0.0 0.4 0.0 !"});
  Numerical_Profile_Read = false;
  Read_Numerical_Profile();
  const Numerical_Profile_Type& p = Numerical_Profile;
  EXPECT_EQ(p.Num_Prof_Npts, 2);
  EXPECT_FLOAT_EQ(p.Num_Prof_Angles[1], 30.0f);
  EXPECT_FLOAT_EQ(p.Num_Prof_Abscissa[0], -1.5f);
  EXPECT_FLOAT_EQ(p.Num_Prof_Values(1, 2), 0.2f);
  EXPECT_FLOAT_EQ(p.Num_Prof_Abscissa[1], 1.5f);
  EXPECT_FLOAT_EQ(p.Num_Prof_Values(2, 2), 0.4f);
  EXPECT_TRUE(Numerical_Profile_Read);
}

TEST(NumericalProfile, RefusedTables) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;  // empty: no file
    std::string box;                 // a part of the stop box's text
  };
  std::vector<std::string> short_group = profile_file(3, 1);
  short_group.pop_back();
  const std::vector<Case> cases = {
      {"150 points are accepted", profile_file(150, 1), ""},
      {"151 points", profile_file(151, 1), " => Too many points in numerical profile!"},
      {"26 columns", profile_file(2, 26), "x.shp: NC =    26"},
      {"no points", profile_file(0, 1), "x.shp: NP =     0"},
      {"a group cut short", short_group, "x.shp: point   3"},
      {"a value that is no number", {"t", "1 1 5", "0 a 0"}, "x.shp: point   1"},
      {"no file", {}, "global.shp"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    if (!c.lines.empty()) write_file("x.shp", c.lines);
    Numerical_Profile_Read = false;
    const int status = Run_Until_Stop([] { Read_Numerical_Profile(); });
    EXPECT_FALSE(fio::is_unit_open(24)) << c.name;
    if (c.box.empty()) {
      EXPECT_EQ(status, 0) << c.name;
      EXPECT_EQ(Numerical_Profile.Num_Prof_Npts, 150) << c.name;
      continue;
    }
    EXPECT_NE(status, 0) << c.name;
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u) << c.name;
    EXPECT_NE(Recorded_Messages.boxes[0].text.find(c.box), std::string::npos)
        << c.name << ": " << Recorded_Messages.boxes[0].text;
  }
}

}  // namespace
