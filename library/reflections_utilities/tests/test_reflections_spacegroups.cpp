// Reflections of groups as the space-group constructor builds them: absences
// and unique lists of every tabulated setting, multiplicities of a group with
// its centre off the origin, and the condition report of I a -3 d.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reflections_test_groups.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::reflections_utilities;
using tlvr::crystallographic_symmetry::set_spacegroup;
using tlvr::crystallographic_symmetry::symm_error;
using tlvr::crystallographic_symmetry::symm_error_text;

// Two independent checks run for each row: hkl_absenti against a brute-force answer over the 13 x
// 13 x 13 indices from -6 to 6, then the generated unique list against brute-force classes in the
// same shell.
TEST(ReflectionSpaceGroups, EveryTabulatedSettingGivesItsAbsencesAndUniqueList) {
  for (const auto& row : tlvr::symmetry_tables::setting_rows) {
    Group_Symmetry_Type g;
    set_spacegroup(row.hall_symbol, g, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << row.hall_symbol << ": " << symm_error_text;
    // Mismatches are counted, not reported one by one, so a broken setting gives one message
    // instead of up to 2197.
    int wrong = 0;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l)
          if (hkl_absenti({h, k, l}, g) != reflections_test_groups::brute_absent({h, k, l}, g)) ++wrong;
    EXPECT_EQ(wrong, 0) << row.it_number << " " << row.hall_symbol;

    Vec3<float> len{}, ang{};
    // The cell is fitted to the group's symmetry, since equivalent reflections share one
    // sin(theta)/lambda only in such a cell; otherwise a class could be split by the shell limits.
    reflections_test_groups::symmetric_cell(g, len, ang);
    Cell_Type cell;
    tlvr::crystal_metrics::set_crystal_cell(len, ang, cell);
    // The limits must match those given to hkl_uni_reflect below. The lower one, 0.02, also keeps
    // (0, 0, 0) out.
    const auto truth = reflections_test_groups::brute_force(g, len, ang, 0.02, 0.3);
    std::vector<Hkl_Short_Type> list(5000);
    int count = 0;
    hkl_uni_reflect(cell, g, false, 0.02f, 0.3f, "s", count, list);
    EXPECT_FALSE(refl_error) << row.hall_symbol << refl_error_text;
    EXPECT_EQ(count, static_cast<int>(truth.classes.size())) << row.it_number << " " << row.hall_symbol;
    // Inserting a class key twice fails, so with the equal counts above the list holds exactly one
    // member of each class, whichever member the library picked.
    std::set<Vec3<int>> seen;
    for (int i = 0; i < count; ++i) {
      const auto it = truth.key_of.find(list[static_cast<std::size_t>(i)].Hkl);
      // An assertion, because the iterator is dereferenced in the next lines.
      ASSERT_NE(it, truth.key_of.end()) << row.hall_symbol;
      EXPECT_TRUE(seen.insert(it->second).second) << row.hall_symbol;
      EXPECT_EQ(list[static_cast<std::size_t>(i)].Refl_Mult, truth.classes.at(it->second).mult_plain) << row.hall_symbol;
    }
  }
}

TEST(ReflectionSpaceGroups, CentreOffTheOriginKeepsFullMultiplicities) {
  for (const char* text : {"48", "P n n n:1"}) {
    Group_Symmetry_Type g;
    set_spacegroup(text, g);
    ASSERT_FALSE(symm_error) << text;
    struct Case { Vec3<int> h; int mult; };
    // Only (1, 2, 3) shows whether the centre is counted: the rotations 222 alone give 4
    // equivalents, with the centre 8. The other two have 4 and 2 either way.
    for (const Case& c : {Case{{1, 2, 3}, 8}, Case{{1, 2, 0}, 4}, Case{{0, 0, 2}, 2}}) {
      EXPECT_EQ(hkl_multi(c.h, g, false), c.mult) << text;
      EXPECT_TRUE(hkl_equivi(c.h, {-c.h[0], -c.h[1], -c.h[2]}, g)) << text;
    }
  }
}

TEST(ReflectionSpaceGroups, ConditionReportOfIa3d) {
  Group_Symmetry_Type g;
  set_spacegroup("I a -3 d", g);
  ASSERT_FALSE(symm_error);
  std::vector<std::string> lines;
  int n = 0;
  search_extinctions_file(g, n, lines);
  std::vector<int> numbers;
  // The prefix takes six characters and the number the next two; std::stoi skips the blank of a
  // one-digit number such as " 4".
  for (int i = 0; i < n; ++i)
    if (lines[static_cast<std::size_t>(i)].rfind("     #", 0) == 0)
      numbers.push_back(std::stoi(lines[static_cast<std::size_t>(i)].substr(6, 2)));
  std::vector<int> expected{4, 7, 8, 9, 11, 12, 13, 15, 16, 17};
  for (int i = 25; i <= 51; ++i) expected.push_back(i);
  EXPECT_EQ(numbers, expected);
}
