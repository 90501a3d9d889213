// Reflection-condition reports: the conditions each group shows, against the
// conditions tabulated for it (also for a group the space-group constructor
// builds), and the layout of the report.
#include <gtest/gtest.h>

#include <algorithm>  // reverse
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

// The conditions that no numbered text states, in the order printed.
std::vector<std::string> unnumbered_in(const std::vector<std::string>& lines, int n) {
  std::vector<std::string> found;
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (line.rfind("          (", 0) == 0) found.push_back(line.substr(10));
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

const std::vector<int> face_centred_zones = {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17};

}  // namespace

// The conditions of tabulated groups, against those the International
// Tables list. Each row h00, 0k0 and 00l is given once, with the condition
// it has, named by the element that gives it: the centring when it alone
// does (the rows of C 1 2/m 1, F m -3 m, R -3 m), the c-glide of P 1 21/c 1
// for its 00l, the d-glides of F d d 2 for h = 4n, the four-fold screws of
// I a -3 d for h = 4n (whose squares give h = 2n), the six-fold screw of
// P 61 for l = 6n; P 21 3 has no four-fold axis.
TEST(ReflectionConditions, ConditionsOfTabulatedGroups) {
  struct Case {
    const char* hall;
    int number;
    const char* laue;
    const char* system;
    std::vector<int> numbered;
    std::vector<std::string> named;
  };
  const std::string c_centred = "centred lattice (C)", f_centred = "centred lattice (F)";
  const Case cases[] = {
      {"P 1", 1, "-1", "Triclinic", {}, {}},
      // The zones 0kl and hk0 of C 1 2/m 1 lose their reflections of k and of
      // h + k odd to the centring alone: no glide plane of the group is
      // normal to a or c, and none is named.
      {"-C 2y", 12, "2/m", "Monoclinic", {1, 11},
       {"(h 0 0)      h=2n : " + c_centred, "(0 k 0)      k=2n : " + c_centred}},
      {"-P 2ybc", 14, "2/m", "Monoclinic", {12, 44},
       {"(0 0 l)      l=2n : glide plane (010) with translation (0,0,1/2) (c)"}},
      {"-F 4 2 3", 225, "m-3m", "Cubic", face_centred_zones,
       {"(h 0 0)      h=2n : " + f_centred, "(0 k 0)      k=2n : " + f_centred, "(0 0 l)      l=2n : " + f_centred}},
      {"-I 4bd 2c 3", 230, "m-3m", "Cubic",
       join({{4, 7, 8, 9, 11, 12, 13, 15, 16, 17}, range(25, 39), {42, 43, 46, 47, 50, 51}}), {}},
      {"-P 4n 2n", 136, "4/mmm", "Tetragonal", {9, 13, 40, 44, 49}, {}},
      {"P 61", 169, "6/m", "Hexagonal", {57, 58}, {}},
      {"P 62", 171, "6/m", "Hexagonal", range(53, 56), {}},
      {"P 31", 144, "-3", "Trigonal", {53, 54}, {}},
      {"P 2ac 2ab 3", 198, "m-3", "Cubic", {40, 44, 48}, {}},
      {"-P 4n 2 3", 223, "m-3m", "Cubic", {25, 26, 27, 28, 30, 32, 34, 36, 38, 41, 45, 49}, {}},
      // F d d 2 has no plane normal to c: the zone hk0 keeps the conditions of
      // its centring alone, named by the lattice.
      {"F 2 -2d", 43, "mmm", "Orthorhombic", {1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14},
       {"(h 0 0)      h=4n : glide plane (010) with translation (1/4,0,1/4) (d)",
        "(0 k 0)      k=4n : glide plane (100) with translation (0,1/4,1/4) (d)",
        "(0 0 l)      l=4n : glide plane (100) with translation (0,1/4,1/4) (d)"}},
      {"-R 3 2\"", 166, "-3m", "Trigonal", {6},
       {"(h 0 0)      h=3n : centred lattice (R)", "(0 k 0)      k=3n : centred lattice (R)",
        "(0 0 0 l)    l=3n : centred lattice (R)"}},
  };
  for (const Case& c : cases) {
    const Group_Symmetry_Type g = group_from_hall(c.hall, c.number, c.laue, c.system);
    std::vector<std::string> lines(100, "x");
    int n = -1;
    search_extinctions_file(g, n, lines);
    EXPECT_EQ(numbers_in(lines, n), c.numbered) << c.hall;
    EXPECT_EQ(unnumbered_in(lines, n), c.named) << c.hall;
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
  EXPECT_EQ(numbers_in(lines, n),
            join({{4, 7, 8, 9, 11, 12, 13, 15, 16, 17}, range(25, 39), {42, 43, 46, 47, 50, 51}}));
}

// The report is that of the group's operators: the same whatever the texts
// of the record say of the setting it was built in or its crystal system,
// and whatever order the operators stand in.
TEST(ReflectionConditions, TheReportIsThatOfTheOperatorsAlone) {
  for (const char* symbol : {"F d d 2", "P 61 2 2", "R -3 c", "P 1 21/c 1", "I 41/a m d", "C m c e"}) {
    const Group_Symmetry_Type g = tlvr::test_support::group_of(symbol);
    Group_Symmetry_Type renamed = g;
    renamed.Cryst_System = "Triclinic";
    renamed.Laue_Class = "-1";
    renamed.Latt_Symbol = "aP";
    renamed.Hall_Symbol = "From: something else";
    Group_Symmetry_Type reordered = g;
    std::reverse(reordered.SymOp.begin() + 1, reordered.SymOp.end());
    std::vector<std::string> a, b, c;
    int na = 0, nb = 0, nc = 0;
    search_extinctions_file(g, na, a);
    search_extinctions_file(renamed, nb, b);
    search_extinctions_file(reordered, nc, c);
    EXPECT_EQ(a, b) << symbol;
    EXPECT_EQ(a, c) << symbol;
  }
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
