// Asymmetric units of reflections: each region holds exactly one member of
// every set of equivalent reflections (Friedel mates included), the edge
// cases of the tests, and the printed region.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "reflections_test_groups.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

using namespace tlvr::reflections_utilities;
using reflections_test_groups::group_from_hall;

namespace {

// The canonical member of the set of H under the point group and -1.
Vec3<int> orbit_key(const Vec3<int>& h, const Group_Symmetry_Type& g) {
  // The lexicographic maximum over H, its images and their negatives is the same whichever member
  // it starts from, and it owes nothing to the regions under test. In group -1, (-1, 2, 3) and (1,
  // -2, -3) both give (1, -2, -3). Translations play no part.
  Vec3<int> best = h;
  for (int i = 0; i < g.Multiplicity; ++i) {
    const Vec3<int> k = hr_i(h, g.SymOp[static_cast<std::size_t>(i)]);
    best = std::max({best, k, Vec3<int>{-k[0], -k[1], -k[2]}});
  }
  return best;
}

// One group and the way its region is chosen. A number of 0 leaves the choice to the Laue class
// text, as for groups built from operators.
struct Class_Case {
  const char* hall;
  int number;
  const char* laue;
  const char* setting;
  int l_min;  // the lowest l the region is meant for
};

}  // namespace

TEST(ReflectionAsymmetricUnit, EachRegionHoldsOneMemberOfEverySet) {
  const Class_Case cases[] = {
      {"-P 1", 2, "-1", "", -6},         {"-P 2y", 10, "2/m", "b1", -6},  {"-P 2", 10, "2/m", "c1", -6},
      {"-P 2x", 10, "2/m", "a1", -6},    {"-P 2 2", 47, "mmm", "", -6},   {"-P 4", 83, "4/m", "", -6},
      {"-P 4 2", 123, "4/mmm", "", -6},  {"-P 3", 147, "-3", "", -6},     {"-P 3 2", 162, "-31m", "", -6},
      {"-P 3 2\"", 164, "-3m", "", 0},   {"-R 3", 148, "-3", "H", -6},   {"-R 3 2\"", 166, "-3m", "H", 0},
      {"-P 6", 175, "6/m", "", -6},      {"-P 6 2", 191, "6/mmm", "", -6}, {"-P 2 2 3", 200, "m-3", "", -6},
      {"-P 4 2 3", 221, "m-3m", "", -6},
      // Built from operators: the class decides, "-31m" and "-3m1" included.
      {"-P 3 2", 0, "-31m", "", -6},     {"-P 2y", 0, "2/m", "", -6},      {"-P 4 2 3", 0, "m-3m", "", -6},
      {"-P 3 2\"", 0, "-3m1", "", 0},
  };
  for (const Class_Case& c : cases) {
    const Group_Symmetry_Type g = group_from_hall(c.hall, c.number, c.laue, "", c.setting);
    // Only indices returned unchanged are counted; a returned -H shows that the mate is the
    // accepted member, and the loop meets that mate by itself.
    std::map<Vec3<int>, int> members;  // accepted members per set
    std::set<Vec3<int>> sets;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = c.l_min; l <= 6; ++l) {
          const Vec3<int> hkl{h, k, l};
          // The origin is left out because asu_hkl uses (0, 0, 0) to say that neither H nor -H
          // lies in the region.
          if (hkl == Vec3<int>{0, 0, 0}) continue;
          const Vec3<int> key = orbit_key(hkl, g);
          sets.insert(key);
          const Vec3<int> n = asu_hkl(hkl, g);
          if (n == hkl) ++members[key];
          // The result is H, -H or nothing.
          EXPECT_TRUE(n == hkl || n == (Vec3<int>{-h, -k, -l}) || n == (Vec3<int>{0, 0, 0})) << c.hall;
          // The equivalent in the region is accepted unchanged and equivalent.
          const Vec3<int> e = get_hequiv_asu(hkl, g);
          EXPECT_EQ(asu_hkl(e, g), e) << c.hall << " " << h << k << l;
          EXPECT_EQ(orbit_key(e, g), key) << c.hall;
        }
    for (const Vec3<int>& key : sets) {
      // Sets that reach outside the box are incomplete there; count only
      // those whose members all lie inside.
      bool inside = true;
      // In hexagonal axes (6, 6, 0) has the equivalent (6, -12, 0), outside the box, so its
      // accepted member might not have been visited. Negatives need no test, as the limits -6 and
      // 6 are symmetric.
      for (int i = 0; i < g.Multiplicity; ++i) {
        const Vec3<int> k = hr_i(key, g.SymOp[static_cast<std::size_t>(i)]);
        for (int j = 0; j < 3; ++j) inside = inside && k[j] >= -6 && k[j] <= 6;
      }
      if (inside) {
        // A set with no accepted member gets a 0 from operator[], so gaps in a region fail just as
        // overlaps do.
        EXPECT_EQ(members[key], 1) << c.hall << " " << c.number << " set " << key[0] << key[1] << key[2];
      }
    }
  }
}

TEST(ReflectionAsymmetricUnit, ClassTestsAndTheirTexts) {
  // The calls are made while the table is filled, which lets functions with different parameters
  // share one loop; h serves only for the failure message.
  struct Case { Vec3<int> h; Vec3<int> expected; Vec3<int> got; };
  // Three outcomes occur: H itself, its negative, as (-3, -1, -1) gives (3, 1, 1), or zeros when
  // neither fits, as for (1, -2, 3) with unique axis b. The texts also cover blanks, upper case
  // and an unknown axis "d", which acts as b does.
  const Case cases[] = {
      {{0, -2, 0}, {0, 2, 0}, asu_hkl_triclinic({0, -2, 0})},
      {{1, 2, -3}, {-1, -2, 3}, asu_hkl_triclinic({1, 2, -3})},
      {{0, 0, 0}, {0, 0, 0}, asu_hkl_triclinic({0, 0, 0})},
      {{1, 2, 3}, {1, 2, 3}, asu_hkl_monoclinic({1, 2, 3})},
      {{1, -2, 3}, {0, 0, 0}, asu_hkl_monoclinic({1, -2, 3}, " B")},
      {{1, -2, 3}, {0, 0, 0}, asu_hkl_monoclinic({1, -2, 3}, "d")},
      {{-1, 2, 3}, {-1, 2, 3}, asu_hkl_monoclinic({-1, 2, 3}, "c")},
      {{1, 2, -3}, {0, 0, 0}, asu_hkl_orthorhombic({1, 2, -3})},
      {{2, 1, 3}, {2, 1, 3}, asu_hkl_tetragonal({2, 1, 3}, "4/MMM")},
      {{2, 1, 3}, {0, 0, 0}, asu_hkl_tetragonal({2, 1, 3}, "")},
      {{2, 1, 3}, {0, 0, 0}, asu_hkl_trigonal({2, 1, 3}, "-3 m")},
      {{2, 1, 3}, {2, 1, 3}, asu_hkl_hexagonal({2, 1, 3}, "  6/mmm")},
      {{3, 1, 1}, {3, 1, 1}, asu_hkl_cubic({-3, -1, -1}, "m-3m")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.h[0] << c.h[1] << c.h[2];

  const Group_Symmetry_Type p21c = group_from_hall("-P 2ybc", 14, "2/m", "Monoclinic", "b1");
  EXPECT_EQ(asu_hkl({1, 2, 3}, p21c), (Vec3<int>{1, 2, 3}));
  EXPECT_EQ(asu_hkl({1, -2, 3}, p21c), (Vec3<int>{0, 0, 0}));
  EXPECT_EQ(asu_hkl({-1, 0, 0}, p21c), (Vec3<int>{1, 0, 0}));
  const Group_Symmetry_Type fm3m = group_from_hall("-F 4 2 3", 225, "m-3m", "Cubic");
  EXPECT_EQ(asu_hkl({-3, -1, -1}, fm3m), (Vec3<int>{3, 1, 1}));
  EXPECT_EQ(asu_hkl({1, 1, 3}, fm3m), (Vec3<int>{0, 0, 0}));
  const Group_Symmetry_Type pm3m = group_from_hall("-P 4 2 3", 221, "m-3m", "Cubic");
  // Unlike asu_hkl, which tries only H and -H, get_hequiv_asu also goes through the operators: (1,
  // 2, 3) is outside h >= k >= l but its equivalent (3, 2, 1) is inside.
  EXPECT_EQ(get_hequiv_asu({1, 2, 3}, pm3m), (Vec3<int>{3, 2, 1}));
}

TEST(ReflectionAsymmetricUnit, PrintedRegion) {
  const Group_Symmetry_Type pm3m = group_from_hall("-P 4 2 3", 221, "m-3m", "Cubic");
  std::string out;
  // The error state is shared by the module, so it is cleared first; the check after printing then
  // speaks for write_asu alone.
  init_err_refl();
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    write_asu(pm3m);
    out = r.output();
  }
  const std::string region = "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
  // The region text is padded to 110 characters. With 4 blanks, the 7 characters of the bracketed
  // class and 2 more blanks the line is 123 long.
  const std::string line = "    [m-3m ]  " + region + std::string(110 - region.size(), ' ');
  EXPECT_EQ(out, " => Reciprocal Asymmetric Unit \n" + line + "\n");
  EXPECT_EQ(line.size(), 123u);
  EXPECT_FALSE(refl_error);

  Group_Symmetry_Type odd = pm3m;
  // Number 0 makes the class text decide, and "4/mm" names no Laue class. The printing routine
  // must then write nothing and set the error.
  odd.Spg_Number = 0;
  odd.Laue_Class = "4/mm";
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    write_asu(odd);
    out = r.output();
  }
  EXPECT_EQ(out, "");
  EXPECT_TRUE(refl_error);
  EXPECT_EQ(refl_error_text, " SpaceGroup Laue Wrong");
  init_err_refl();
  EXPECT_FALSE(refl_error);
  // For the same unknown class asu_hkl returns zeros, the answer it also gives for an index
  // outside the region, so the result alone does not tell the two apart.
  EXPECT_EQ(asu_hkl({1, 2, 3}, odd), (Vec3<int>{0, 0, 0}));
}
