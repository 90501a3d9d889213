// Translationengleiche subgroups.
#include <gtest/gtest.h>

#include <vector>

#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;

TEST(Subgroups, TranslationengleicheSubgroupsOfP2OverM) {
  Group_Symmetry_Type g;
  set_spacegroup("P 1 2/m 1", g);
  ASSERT_FALSE(symm_error);
  // The size is set before the call because it bounds the count; ten entries leave room for the
  // five expected.
  std::vector<Group_Symmetry_Type> subs(10);
  int count = 0;
  get_t_subgroups(g, subs, count);
  ASSERT_EQ(count, 5);
  // The order is part of the check. The group itself (10) is listed too, after P 2 (3) and before
  // P m (6).
  const int numbers[] = {1, 2, 3, 10, 6};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(subs[k].Spg_Number, numbers[k]) << k;
}

TEST(Subgroups, TheSizeOfTheListBoundsTheCount) {
  Group_Symmetry_Type g;
  set_spacegroup("P 1 2/m 1", g);
  ASSERT_FALSE(symm_error);
  int count = 0;
  std::vector<Group_Symmetry_Type> two(2);
  get_t_subgroups(g, two, count);
  EXPECT_EQ(count, 2);
  std::vector<Group_Symmetry_Type> one(1);
  get_t_subgroups(g, one, count);
  EXPECT_EQ(count, 1);
  // A list of one entry keeps the subgroup with the identity alone, group 1.
  EXPECT_EQ(one[0].Spg_Number, 1);
}

TEST(Subgroups, SubgroupsKeepTheCentring) {
  Group_Symmetry_Type g;
  set_spacegroup("C 2/c", g);
  std::vector<Group_Symmetry_Type> subs(10);
  int count = 0;
  get_t_subgroups(g, subs, count);
  ASSERT_GT(count, 0);
  EXPECT_EQ(subs[0].Latt_Letter, 'C');
  // One reduced operator means the identity alone, so the letter C comes purely from the centring
  // carried over.
  EXPECT_EQ(subs[0].Num_Reduced, 1);
}
