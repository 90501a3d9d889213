// Reading back the profile-intensity file of a pattern: the name, the points
// kept up to the reflection limit, the contributions in records of eight,
// the sums, and damaged files, which leave the table as it was with an error
// naming the file and the record. The files are written here in the layout
// of the end-of-run writer.
#include <gtest/gtest.h>

#include <algorithm>  // min
#include <functional>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file.h"

namespace {

using namespace control_file_tests;

// One point of a file: its record and its contributions.
struct Spr_Point {
  int nref1, nref2;
  float yobs, sigma2, ycal, backg, x;
};

// The records of a file with the points, each with NRef2 - NRef1 + 1
// contributions 0.5, 1.5, 2.5, ...
std::vector<std::string> spr_file(int npoi, int neff, const std::vector<Spr_Point>& points) {
  std::vector<std::string> lines = {"! Npoi  Neff x-unit", fio::fmt("(3i6)", npoi, neff, 0),
                                    "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      "
                                    "2theta     2theta1     2theta2",
                                    "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions"};
  int k = 0;
  for (const Spr_Point& p : points) {
    ++k;
    lines.push_back(fio::fmt("(4i6,7f12.3)", k, 10 * k, p.nref1, p.nref2, p.yobs, p.sigma2, p.ycal, p.backg, p.x,
                             p.x - 0.1f, p.x + 0.1f));
    std::vector<float> contributions;
    for (int j = 0; j <= p.nref2 - p.nref1; ++j) contributions.push_back(0.5f + static_cast<float>(j));
    if (!contributions.empty()) {
      const std::string blocks = fio::fmt("(24x,8f12.4)", contributions);
      for (std::size_t from = 0; from < blocks.size();) {
        const std::size_t end = std::min(blocks.find('\n', from), blocks.size());
        lines.push_back(blocks.substr(from, end - from));
        from = end + 1;
      }
    }
  }
  return lines;
}

class SprFile : public Control_File_Test {
 protected:
  SprFile() {
    Dimension_Limits.MaxREFLX = 100;
    at1(Spr_File_Names, 1) = "points";
    Search_Control.Num_Ref = 10;
  }
  // A table that a failed reading must leave alone.
  static Spr_File_Data_Type marker() {
    Spr_File_Data_Type d;
    d.Spr_Npoi = 1;
    d.Spr_Points.resize(1);
    d.Spr_Sum_Yobs = -1.0f;
    return d;
  }
};

TEST_F(SprFile, PointsUpToTheReflectionLimit) {
  // The third point reaches reflection 12, beyond Num_Ref 10: two points are
  // kept, and the variances of all three are summed and divided by 3.
  write_file("points.spr", spr_file(3, 20,
                                    {{1, 3, 100.0f, 10.0f, 90.0f, 5.0f, 20.0f},
                                     {4, 4, 50.0f, 20.0f, 45.0f, 4.0f, 20.5f},
                                     {5, 12, 70.0f, 30.0f, 60.0f, 3.0f, 21.0f}}));
  int unit = 0;
  su::get_logunit(unit);
  ASSERT_EQ(Read_Spr_File(1), 0) << error_lines()[0];
  EXPECT_FALSE(fio::is_unit_open(unit));
  const Spr_File_Data_Type& d = Spr_File_Data;
  EXPECT_EQ(d.Spr_Npoi, 2);
  ASSERT_EQ(d.Spr_Points.size(), 2u);
  EXPECT_FLOAT_EQ(d.Spr_Mean_Sigma2, 20.0f);
  EXPECT_FLOAT_EQ(d.Spr_Sum_Yobs, 150.0f);
  const Spr_Point_Type& p = d.Spr_Points[0];
  EXPECT_EQ(p.N_Contrib, 3);
  EXPECT_EQ(p.Mirrored_First, 98);
  EXPECT_EQ(p.Mirrored_Last, 100);
  EXPECT_FLOAT_EQ(p.ycal, 90.0f);
  EXPECT_FLOAT_EQ(p.backg, 5.0f);
  EXPECT_FLOAT_EQ(p.x, 20.0f);
  EXPECT_EQ(p.Contrib, (std::vector<float>{0.5f, 1.5f, 2.5f}));
  EXPECT_EQ(d.Spr_Points[1].Contrib, std::vector<float>{0.5f});
  EXPECT_EQ(d.Spr_Xunit, "");
  EXPECT_EQ(Search_Control.Num_Ref, 10);
}

TEST_F(SprFile, ContributionsInRecordsOfEight) {
  // NRef1 5 and NRef2 21: 17 contributions from records of 8, 8 and 1; a
  // Num_Ref of 0 takes the file's Neff.
  Search_Control.Num_Ref = 0;
  at1(Spr_File_Names, 1) = "points.dat";
  write_file("points.dat", spr_file(1, 30, {{5, 21, 10.0f, 2.0f, 9.0f, 1.0f, 30.0f}}));
  ASSERT_EQ(Read_Spr_File(1), 0) << error_lines()[0];
  ASSERT_EQ(Spr_File_Data.Spr_Points.size(), 1u);
  const std::vector<float>& c = Spr_File_Data.Spr_Points[0].Contrib;
  ASSERT_EQ(c.size(), 17u);
  EXPECT_FLOAT_EQ(c[8], 8.5f);
  EXPECT_FLOAT_EQ(c[16], 16.5f);
  EXPECT_EQ(Search_Control.Num_Ref, 30);
}

TEST_F(SprFile, EdgesOfTheTable) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int npoi;
    float mean_sigma2;
    std::string x_unit;
  };
  std::vector<std::string> wide_unit = spr_file(0, 5, {});
  wide_unit[1] = fio::fmt("(2i6,62x,a)", 0, 5, "TOF_us");
  std::vector<std::string> asterisks = spr_file(1, 5, {{1, 1, 10.0f, 2.0f, 9.0f, 1.0f, 30.0f}});
  // The asterisks of a value too wide for its column run into the value
  // before them: yobs stays, sigma2 and what follows read as 0.
  asterisks[4].replace(48, 12, "************");
  const std::vector<Case> cases = {
      {"no point: the mean is 0", spr_file(0, 5, {}), 0, 0.0f, ""},
      {"a unit text reaching column 80", wide_unit, 0, 0.0f, "TOF_us"},
      {"a value too wide for its column leaves the rest at 0", asterisks, 1, 0.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("points.spr", c.lines);
    ASSERT_EQ(Read_Spr_File(1), 0) << error_lines()[0];
    EXPECT_EQ(Spr_File_Data.Spr_Npoi, c.npoi);
    EXPECT_FLOAT_EQ(Spr_File_Data.Spr_Mean_Sigma2, c.mean_sigma2);
    EXPECT_EQ(Spr_File_Data.Spr_Xunit, c.x_unit);
  }
  const Spr_Point_Type& p = Spr_File_Data.Spr_Points.at(0);
  EXPECT_FLOAT_EQ(p.yobs, 10.0f);
  EXPECT_FLOAT_EQ(p.sigma2, 0.0f);
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.Contrib, std::vector<float>{0.5f});
}

TEST_F(SprFile, DamagedFilesLeaveTheTable) {
  struct Case {
    std::string name;
    std::function<void(std::vector<std::string>&)> change;
    std::string second_line;
  };
  const std::vector<Case> cases = {
      {"the heading records only", [](auto& l) { l.resize(3); },
       " => the file ends before the second column heading (record 4)"},
      {"a missing point", [](auto& l) { l.resize(7); }, " => the file ends before a point record (record 8)"},
      {"a missing record of contributions", [](auto& l) { l.pop_back(); },
       " => the file ends before a record of contributions (record 10)"},
      {"a text for NRef2", [](auto& l) { l[4].replace(18, 6, "   abc"); },
       " => a point record (record 5): its first four numbers (N, i, NRef1, NRef2) must be integers"},
      {"a text among the contributions", [](auto& l) { l[5][30] = 'x'; },
       " => a record of contributions (record 6): Bad real number for item 1"},
      {"a negative count of points", [](auto& l) { l[1] = "    -2    20     0"; },
       " => the record of Npoi and Neff (record 2): a count is negative"},
      {"a record of counts with one number", [](auto& l) { l[1] = "     2"; },
       " => the record of Npoi and Neff (record 2): it holds fewer than two numbers"},
      {"NRef2 below NRef1 - 1", [](auto& l) { l[4].replace(12, 12, "     5     3"); },
       " => a point record (record 5): NRef1 is below 1 or NRef2 below NRef1 - 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines =
        spr_file(2, 20, {{1, 9, 100.0f, 10.0f, 90.0f, 5.0f, 20.0f}, {2, 10, 50.0f, 20.0f, 45.0f, 4.0f, 20.5f}});
    c.change(lines);
    write_file("points.spr", lines);
    Spr_File_Data = marker();
    EXPECT_EQ(Read_Spr_File(1), 100);
    ASSERT_GE(error_lines().size(), 2u);
    EXPECT_EQ(error_lines()[0], " Error reading the profile intensity file: points.spr");
    EXPECT_EQ(error_lines()[1].substr(0, c.second_line.size()), c.second_line);
    EXPECT_EQ(Spr_File_Data, marker());
    EXPECT_EQ(Search_Control.Num_Ref, 10);
  }
}

TEST_F(SprFile, AFileThatCannotBeOpenedIsNamedAsTried) {
  for (const std::string name : {"absent", "absent.dat"}) {
    SCOPED_TRACE(name);
    at1(Spr_File_Names, 1) = name;
    Spr_File_Data = marker();
    EXPECT_EQ(Read_Spr_File(1), 100);
    EXPECT_EQ(error_lines(), std::vector<std::string>{" Error reading the profile intensity file: " +
                                                      (name == "absent" ? name + ".spr" : name)});
    EXPECT_EQ(Spr_File_Data, marker());
  }
}

}  // namespace
