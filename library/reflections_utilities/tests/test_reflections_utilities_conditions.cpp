// Reflection-condition reports: the conditions each group shows, against the
// conditions tabulated for it (also for a group the space-group constructor
// builds), and the layout of the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reflections_test_groups.h"
#include "space_groups.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

using namespace tlvr::reflections_utilities;
using reflections_test_groups::group_from_hall;

namespace {

// The condition numbers of a report, in the order printed.
std::vector<int> numbers_in(const std::vector<std::string>& lines, int n) {
  std::vector<int> found;
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (line.rfind("     #", 0) == 0) found.push_back(std::stoi(line.substr(6, 2)));
  }
  return found;
}

std::vector<int> range(int a, int b) {
  std::vector<int> r;
  for (int i = a; i <= b; ++i) r.push_back(i);
  return r;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

}  // namespace

TEST(ReflectionConditions, ConditionsOfTabulatedGroups) {
  struct Case { const char* hall; int number; const char* laue; const char* system; std::vector<int> expected; };
  const Case cases[] = {
      {"P 1", 1, "-1", "Triclinic", {}},
      {"-C 2y", 12, "2/m", "Monoclinic", {1, 7, 11, 17, 40, 44}},
      {"-P 2ybc", 14, "2/m", "Monoclinic", {12, 44, 48}},
      {"-F 4 2 3", 225, "m-3m", "Cubic", {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 40, 41, 44, 45, 48, 49}},
      {"-I 4bd 2c 3", 230, "m-3m", "Cubic",
       join({{4, 7, 8, 9, 11, 12, 13, 15, 16, 17}, range(25, 39), range(40, 51)})},
      {"-P 4n 2n", 136, "4/mmm", "Tetragonal", {9, 13, 40, 44, 49}},
      {"P 61", 169, "6/m", "Hexagonal", range(52, 58)},
      {"P 31", 144, "-3", "Trigonal", {53, 54}},
  };
  for (const Case& c : cases) {
    const Group_Symmetry_Type g = group_from_hall(c.hall, c.number, c.laue, c.system);
    std::vector<std::string> lines(100, "x");
    int n = -1;
    search_extinctions_file(g, n, lines);
    EXPECT_EQ(numbers_in(lines, n), c.expected) << c.hall;
    EXPECT_LE(n, 57) << c.hall;
    for (int i = n; i < 100; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "") << c.hall;
  }
}

TEST(ReflectionConditions, ConstructedGroupShowsTheTabulatedConditions) {
  // I a -3 d as the space-group constructor builds it, against its table row.
  const Group_Symmetry_Type g = tlvr::test_support::group_of("I a -3 d");
  std::vector<std::string> lines;
  int n = 0;
  search_extinctions_file(g, n, lines);
  EXPECT_EQ(numbers_in(lines, n), join({{4, 7, 8, 9, 11, 12, 13, 15, 16, 17}, range(25, 51)}));
}

TEST(ReflectionConditions, ReportLayout) {
  const Group_Symmetry_Type p1 = group_from_hall("P 1", 1, "-1", "Triclinic");
  std::string out;
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    search_extinctions_iunit(p1, 6);
    out = r.output();
  }
  EXPECT_TRUE(Cond_Texts_Set);
  const std::string expected =
      "  \n  >>> Integral reflections conditions for centred lattices:\n " + std::string(58, '-') + "\n  \n"
      "      =====>>> no general reflection condition\n"
      "  \n  >>> Zonal reflections conditions for glide planes:\n " + std::string(51, '-') + "\n  \n"
      "      =====>>> no zonal reflection condition\n"
      "  \n  >>> Serial reflections conditions for screw axes:\n " + std::string(51, '-') + "\n  \n"
      "      =====>>> no serial reflection condition\n";
  EXPECT_EQ(out, expected);

  const Group_Symmetry_Type i = group_from_hall("-I 4", 87, "4/m", "Tetragonal");
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    integral_conditions(i, 6);
    out = r.output();
  }
  const std::string text = "(h k l)  h+k+l=2n : body centred (I)";
  EXPECT_NE(out.find("\n     # 4: " + text + std::string(80 - text.size(), ' ') + "\n"), std::string::npos);
  EXPECT_EQ(Integral_Cond_Text[3], text + std::string(80 - text.size(), ' '));
  EXPECT_EQ(Screw_Cond_Text[18].substr(0, 20), "(0 0 0 l)    l=6n : ");
  // Without a unit nothing is printed.
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    integral_conditions(i);
    glide_planes_conditions(i);
    screw_axis_conditions(i);
    out = r.output();
  }
  EXPECT_EQ(out, "");
}
