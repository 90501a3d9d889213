// Reflection lists: the unique lists of six groups against a brute-force
// generator (every hkl of a box, classes of equivalents under the rotations
// and -1, absences from the phase sums over the operators fixing H, S from
// the textbook metric in double precision), textbook lines of two cubic
// groups, and the limits, capacities and loop orders of the generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <vector>

#include "crystal_cells.h"
#include "reflections_test_groups.h"
#include "space_groups.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::reflections_utilities;
using reflections_test_groups::brute_absent;
using reflections_test_groups::brute_force;
using reflections_test_groups::Brute_Class;
using reflections_test_groups::Brute_List;
using reflections_test_groups::stl_textbook;
using reflections_test_groups::group_from_hall;

using crystal_cells::make_cell;

namespace {


// Each test builds a group and a matching cell, gives a generator two limits and a list of fixed
// capacity, and then examines the first count entries. The reference is a Brute_List: key_of leads
// from an index triple to the key of its class, and classes holds the multiplicities and s of that
// class. A matching count, together with no class met twice, proves a list complete. The
// generators report trouble through the shared refl_error and refl_error_text, which a later
// successful call clears, so they have to be read before the next call.
struct Group_Case {
  const char* name;
  const char* hall;
  int number;
  const char* laue;
  const char* setting;
  Vec3<float> lengths, angles;
  // Upper limit as s = 1/(2d), the scale of the generators' "s" mode; 0.45 keeps spacings down to
  // about 1.11.
  float stl_max;
};

// Each cell obeys the metric of its group, for instance a = b with 120 degrees for the hexagonal
// ones. Otherwise equivalent reflections would differ in s and a limit could cut through a class.
const Group_Case acceptance_groups[] = {
    {"P -1", "-P 1", 2, "-1", "", {5.1f, 6.3f, 7.2f}, {78.0f, 85.0f, 101.0f}, 0.45f},
    {"P 21/c", "-P 2ybc", 14, "2/m", "b1", {6.2f, 7.8f, 9.1f}, {90.0f, 103.5f, 90.0f}, 0.40f},
    {"F m -3 m", "-F 4 2 3", 225, "m-3m", "", {8.1f, 8.1f, 8.1f}, {90, 90, 90}, 0.70f},
    {"R -3 m", "-R 3 2\"", 166, "-3m", "H", {4.9f, 4.9f, 13.6f}, {90, 90, 120}, 0.55f},
    {"P 63/m m c", "-P 6c 2c", 194, "6/mmm", "", {3.2f, 3.2f, 5.2f}, {90, 90, 120}, 0.80f},
    {"I a -3 d", "-I 4bd 2c 3", 230, "m-3m", "", {12.3f, 12.3f, 12.3f}, {90, 90, 90}, 0.40f},
};

}  // namespace

TEST(ReflectionLists, UniqueListsAgreeWithABruteForceGenerator) {
  for (const Group_Case& c : acceptance_groups) {
    const Group_Symmetry_Type g = group_from_hall(c.hall, c.number, c.laue, "", c.setting);
    const Cell_Type cell = make_cell(c.lengths, c.angles);
    // A lower limit above zero keeps the origin, where s = 0, out of both the list and the
    // reference.
    const float lo = 0.05f;
    const Brute_List truth = brute_force(g, c.lengths, c.angles, lo, c.stl_max);
    // One reference serves both values, since the unique list holds one member of H and -H either
    // way; Friedel's law changes only the multiplicity.
    for (bool friedel : {true, false}) {
      // Ample room matters: a list that fills up is cut to its lowest reflections and sets
      // refl_error.
      std::vector<Hkl_Short_Type> list(20000);
      // Starts at a value that no class count can equal, so a call that never wrote the output
      // would fail the check below.
      int count = -1;
      hkl_uni_reflect(cell, g, friedel, lo, c.stl_max, "s", count, list);
      EXPECT_FALSE(refl_error) << c.name << refl_error_text;
      ASSERT_EQ(count, static_cast<int>(truth.classes.size())) << c.name;
      std::set<Vec3<int>> seen;
      float previous = 0.0f;
      for (int i = 0; i < count; ++i) {
        const Hkl_Short_Type& r = list[static_cast<std::size_t>(i)];
        const auto it = truth.key_of.find(r.Hkl);
        ASSERT_NE(it, truth.key_of.end()) << c.name << " lists " << r.Hkl[0] << r.Hkl[1] << r.Hkl[2];
        // Inserts the class key and not the indices, so two different members of one class are
        // caught as a duplicate.
        EXPECT_TRUE(seen.insert(it->second).second) << c.name << " lists a class twice";
        const Brute_Class& bc = truth.classes.at(it->second);
        EXPECT_EQ(r.Refl_Mult, friedel ? bc.mult_friedel : bc.mult_plain) << c.name << " " << r.Hkl[0] << r.Hkl[1] << r.Hkl[2];
        // The list stores s in single precision and the reference works in double. At s = 0.4 the
        // allowance is 8e-7 + 1e-7 = 9e-7.
        EXPECT_NEAR(r.Stl, bc.stl, 2e-6 * bc.stl + 1e-7) << c.name;
        // Ties are allowed, because different classes can share one s, as (3 3 3) and (5 1 1) do
        // in a cubic cell.
        EXPECT_GE(r.Stl, previous) << c.name << " not sorted";
        previous = r.Stl;
      }
    }
  }
}

TEST(ReflectionLists, TextbookPowderLinesOfCubicGroups) {
  // F m -3 m: all indices of one parity; I a -3 d (garnet): the classic lines.
  struct Line { Vec3<int> h; int mult; };
  struct Case { const char* hall; int number; float stl_max; std::vector<Line> lines; };
  // With a = 10, s is sqrt(N)/20 for N = h2 + k2 + l2. The limit for N = 20.5 falls between (4 2
  // 0) at 20 and the next F line at 24, so rounding cannot decide whether the last line is listed.
  // The second limit, 27, likewise lies above (4 3 1) at 26.
  const Case cases[] = {
      {"-F 4 2 3", 225, std::sqrt(20.5f) / 20.0f,
       {{{1, 1, 1}, 8}, {{2, 0, 0}, 6}, {{2, 2, 0}, 12}, {{3, 1, 1}, 24}, {{2, 2, 2}, 8}, {{4, 0, 0}, 6},
        {{3, 3, 1}, 24}, {{4, 2, 0}, 24}}},
      {"-I 4bd 2c 3", 230, std::sqrt(27.0f) / 20.0f,
       {{{2, 1, 1}, 24}, {{2, 2, 0}, 12}, {{3, 2, 1}, 48}, {{4, 0, 0}, 6}, {{4, 2, 0}, 24}, {{3, 3, 2}, 24},
        {{4, 2, 2}, 24}, {{4, 3, 1}, 48}}},
  };
  const Cell_Type cell = make_cell({10.0f, 10.0f, 10.0f}, {90, 90, 90});
  for (const Case& c : cases) {
    const Group_Symmetry_Type g = group_from_hall(c.hall, c.number, "m-3m", "Cubic");
    std::vector<Hkl_Short_Type> list(100);
    int count = 0;
    hkl_uni_reflect(cell, g, true, 0.0f, c.stl_max, "s", count, list);
    ASSERT_EQ(count, static_cast<int>(c.lines.size())) << c.hall;
    // Position and indices can be compared exactly because the N values in each table differ,
    // which leaves no ties to order. The representative must be the member with h >= k >= l.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(list[i].Hkl, c.lines[i].h) << c.hall << " line " << i + 1;
      EXPECT_EQ(list[i].Refl_Mult, c.lines[i].mult) << c.hall << " line " << i + 1;
    }
  }
}

TEST(ReflectionLists, LimitsInEitherOrderAndAsDSpacings) {
  const Group_Symmetry_Type g = group_from_hall("-P 2ybc", 14, "2/m", "Monoclinic", "b1");
  const Cell_Type cell = make_cell({6.2f, 7.8f, 9.1f}, {90.0f, 103.5f, 90.0f});
  std::vector<Hkl_Short_Type> a(5000), b(5000), c(5000);
  int na = 0, nb = 0, nc = 0;
  // Three ways to name one shell: limits ascending, limits reversed with a capital letter, and
  // d-spacings. By s = 1/(2d), spacings of 1.0 and 2.0 become 0.5 and 0.25.
  hkl_uni_reflect(cell, g, false, 0.25f, 0.5f, "s", na, a);
  hkl_uni_reflect(cell, g, false, 0.5f, 0.25f, "S", nb, b);
  hkl_uni_reflect(cell, g, false, 1.0f, 2.0f, "R", nc, c);
  // Without this, three empty lists would agree and the comparison would prove nothing.
  ASSERT_GT(na, 0);
  EXPECT_EQ(na, nb);
  EXPECT_EQ(na, nc);
  // Sets compare the contents only, so the order among reflections of equal s does not matter.
  std::set<Vec3<int>> sa, sb, sc;
  for (int i = 0; i < na; ++i) {
    sa.insert(a[i].Hkl);
    sb.insert(b[i].Hkl);
    sc.insert(c[i].Hkl);
    // Absences of the 21 axis and the c glide never appear.
    EXPECT_FALSE(a[i].Hkl[1] == 0 && a[i].Hkl[2] % 2 != 0);
    // Both parity tests compare with != 0, since the remainder of a negative odd index is -1 in
    // C++: -3 % 2 gives -1, which a test for 1 would miss.
    EXPECT_FALSE(a[i].Hkl[0] == 0 && a[i].Hkl[2] == 0 && a[i].Hkl[1] % 2 != 0);
  }
  EXPECT_EQ(sa, sb);
  EXPECT_EQ(sa, sc);
  // A d-spacing limit of zero would mean an unbounded sphere: refused.
  hkl_uni_reflect(cell, g, false, 0.0f, 2.0f, "r", nc, c);
  EXPECT_TRUE(refl_error);
  // nc still held the positive count of the earlier call, so a zero shows that the refusal resets
  // the output as well as the flag.
  EXPECT_EQ(nc, 0);
  // So would a sphere whose indices leave the integers.
  hkl_uni_reflect(cell, g, false, 0.0f, 1.0e9f, "s", nc, c);
  // The largest h is about 2 * s * a = 2 * 1e9 * 6.2 = 1.24e10, far beyond a 32-bit int.
  EXPECT_TRUE(refl_error);
  EXPECT_EQ(nc, 0);
  hkl_gen_sxtal_reflection(cell, g, 0.0f, 1.0e9f, nc, c);
  EXPECT_TRUE(refl_error);
  EXPECT_EQ(nc, 0);
}

TEST(ReflectionLists, TriclinicListHalvesReciprocalSpace) {
  const Group_Symmetry_Type g = group_from_hall("-P 1", 2, "-1", "Triclinic");
  const Cell_Type cell = make_cell({5.1f, 6.3f, 7.2f}, {78.0f, 85.0f, 101.0f});
  std::vector<Hkl_Short_Type> list(5000);
  int count = 0;
  hkl_gen(cell, g, false, 0.0f, 0.4f, count, list);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    const Vec3<int>& h = list[i].Hkl;
    // Exactly one of H and -H meets this condition: (1 -2 0) does, (-1 2 0) does not. The origin
    // meets none of its three parts, so the test also shows that a lower limit of 0 does not let
    // (0 0 0) in.
    EXPECT_TRUE(h[2] > 0 || (h[2] == 0 && h[0] > 0) || (h[2] == 0 && h[0] == 0 && h[1] > 0))
        << h[0] << h[1] << h[2];
    // The flag is false, yet the multiplicity is 2, because the inversion belongs to the group.
    EXPECT_EQ(list[i].Refl_Mult, 2);
  }
}

TEST(ReflectionLists, FullArrayKeepsTheLowestAndSaysSo) {
  const Group_Symmetry_Type g = group_from_hall("-P 4 2 3", 221, "m-3m", "Cubic");
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f}, {90, 90, 90});
  std::vector<Hkl_Short_Type> all(100), three(3);
  int n_all = 0, n3 = 0;
  hkl_uni_reflect(cell, g, true, 0.0f, 0.6f, "s", n_all, all);
  ASSERT_FALSE(refl_error);
  // The full list must exceed the small capacity, or the calls below would not overflow.
  ASSERT_GT(n_all, 3);
  hkl_uni_reflect(cell, g, true, 0.0f, 0.6f, "s", n3, three);
  EXPECT_EQ(n3, 3);
  EXPECT_TRUE(refl_error);
  // An overflowing list must keep the reflections of lowest s, not the first ones generated: here
  // (1 0 0), (1 1 0) and (1 1 1).
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three[i].Hkl, all[i].Hkl);
  EXPECT_EQ(three[0].Hkl, (Vec3<int>{1, 0, 0}));
  // Generation order keeps its order among the lowest ones.
  hkl_gen(cell, g, true, 0.0f, 0.6f, n3, three);
  EXPECT_TRUE(refl_error);
  EXPECT_EQ(n3, 3);
  // hkl_gen does not sort by s, so only the membership of the three entries is compared.
  std::set<Vec3<int>> lowest{all[0].Hkl, all[1].Hkl, all[2].Hkl}, got{three[0].Hkl, three[1].Hkl, three[2].Hkl};
  EXPECT_EQ(got, lowest);
  // Zero capacity: nothing, and the loss is reported.
  Hkl_List_Type list;
  hkl_uni_refllist(cell, g, true, 0.0f, 0.6f, "s", 0, list);
  EXPECT_EQ(list.Num_Refs, 0);
  EXPECT_TRUE(list.Ref.empty());
  EXPECT_TRUE(refl_error);
  // The same list object is used again after the failed call; success must refill it and clear the
  // error flag.
  hkl_uni_refllist(cell, g, true, 0.0f, 0.6f, "s", 100, list);
  EXPECT_FALSE(refl_error);
  ASSERT_EQ(list.Num_Refs, n_all);
  for (int i = 0; i < n_all; ++i) {
    EXPECT_EQ(list.Ref[i].Hkl, all[i].Hkl);
    // Records that the call creates itself start with a zero observation, in contrast to records
    // that the caller supplies in the next test.
    EXPECT_EQ(list.Ref[i].F_Obs, 0.0f);
  }
}

TEST(ReflectionLists, FullRecordsKeepTheirOtherFields) {
  const Group_Symmetry_Type g = group_from_hall("-P 4 2 3", 221, "m-3m", "Cubic");
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f}, {90, 90, 90});
  std::vector<Hkl_Record_Type> records(50);
  // Recognisable values are stored beforehand, so a generator that reset whole records instead of
  // writing only its own fields would be noticed.
  for (Hkl_Record_Type& r : records) r.F_Obs = 7.0f, r.Phase = 90.0f;
  int count = 0;
  hkl_uni_reflection(cell, g, true, 0.0f, 0.3f, "s", count, records, true);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(records[i].F_Obs, 7.0f);
    EXPECT_EQ(records[i].Phase, 90.0f);
    EXPECT_EQ(records[i].Refl_Mult, hkl_multi(records[i].Hkl, g, true));
  }
}

TEST(ReflectionLists, GroupWithoutAsymmetricUnitIsReported) {
  // With number 0 the region can only be chosen by the Laue label, and "2/mm" names no Laue class.
  Group_Symmetry_Type g = group_from_hall("-P 2y", 0, "2/mm", "Monoclinic");
  const Cell_Type cell = make_cell({4.0f, 5.0f, 6.0f}, {90, 100, 90});
  std::vector<Hkl_Short_Type> list(100);
  int count = -1;
  hkl_gen(cell, g, true, 0.0f, 0.3f, count, list);
  // The count began at -1, so zero shows that the failing call wrote it.
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(refl_error);
  // The comparison is exact, including the leading blank of the message.
  EXPECT_EQ(refl_error_text, " SpaceGroup Laue Wrong");
  // With number 0 the class "-31m" has its region and its negative l.
  const Group_Symmetry_Type p31m = group_from_hall("-P 3 2", 0, "-31m", "Trigonal");
  const Group_Symmetry_Type p31m_number = group_from_hall("-P 3 2", 162, "-31m", "Trigonal");
  const Cell_Type hexa = make_cell({4.0f, 4.0f, 6.0f}, {90, 90, 120});
  std::vector<Hkl_Short_Type> a(500), b(500);
  int na = 0, nb = 0;
  hkl_uni_reflect(hexa, p31m, true, 0.0f, 0.4f, "s", na, a, true);
  hkl_uni_reflect(hexa, p31m_number, true, 0.0f, 0.4f, "s", nb, b, true);
  EXPECT_FALSE(refl_error);
  ASSERT_GT(na, 0);
  ASSERT_EQ(na, nb);
  // Compared entry by entry, so the same representatives must come in the same order whether the
  // class is found by label or by number.
  for (int i = 0; i < na; ++i) EXPECT_EQ(a[i].Hkl, b[i].Hkl);
}

TEST(ReflectionLists, SingleCrystalListsEveryEquivalent) {
  const Group_Symmetry_Type p1 = group_from_hall("P 1", 1, "-1", "Triclinic");
  const Group_Symmetry_Type p21c = group_from_hall("-P 2ybc", 14, "2/m", "Monoclinic", "b1");
  const Cell_Type cell = make_cell({4.0f, 5.0f, 6.0f}, {90, 100, 90});
  std::vector<Hkl_Short_Type> list(5000);
  int count = 0;
  hkl_gen_sxtal_reflection(cell, p1, 0.0f, 0.3f, count, list);
  std::set<Vec3<int>> got;
  for (int i = 0; i < count; ++i) got.insert(list[i].Hkl);
  // Friedel mates are both listed: a single-crystal list is neither halved nor reduced to one
  // member per class.
  EXPECT_TRUE(got.count({1, 0, 0}) && got.count({-1, 0, 0}));
  EXPECT_FALSE(got.count({0, 0, 0}));
  // Every non-absent reflection of the sphere, counted independently.
  hkl_gen_sxtal_reflection(cell, p21c, 0.0f, 0.3f, count, list);
  int expected = 0;
  // Bounds of 10 are ample: no index can exceed 2 * s * axis, at most 2 * 0.3 * 6 = 3.6 in this
  // cell.
  for (int h = -10; h <= 10; ++h)
    for (int k = -10; k <= 10; ++k)
      for (int l = -10; l <= 10; ++l) {
        const Vec3<int> hkl{h, k, l};
        // The origin has s = 0 and would pass the limit, but the generator leaves it out, so the
        // count must do the same.
        if (hkl == Vec3<int>{0, 0, 0}) continue;
        if (stl_textbook(hkl, {4, 5, 6}, {90, 100, 90}) <= 0.3 && !brute_absent(hkl, p21c)) ++expected;
      }
  EXPECT_EQ(count, expected);
  // 2/m: the zone h0l and the axis 0k0 are fixed by a mirror or the axis.
  for (int i = 0; i < count; ++i) {
    const Vec3<int>& h = list[i].Hkl;
    // (1 0 2) and (0 2 0) have only their negative as a second equivalent, hence 2; a general
    // reflection such as (1 1 1) has 4.
    EXPECT_EQ(list[i].Refl_Mult, h[1] == 0 || (h[0] == 0 && h[2] == 0) ? 2 : 4);
  }

  // Loop order (1, 2, 3): l outermost, h innermost.
  Hkl_List_Type rl;
  // The first triple holds the lower bounds of h, k and l, the second the upper ones.
  const Index_Limits limits{{{-1, -1, -1}, {1, 1, 1}}};
  hkl_gen_sxtal_list(cell, p1, 0.0f, 2.0f, count, rl, Vec3<int>{1, 2, 3}, limits);
  // The limit of 2.0 lies far outside this small box, so only the index bounds act: 3 x 3 x 3 = 27
  // triples less the origin.
  ASSERT_EQ(count, 26);
  EXPECT_EQ(rl.Ref[0].Hkl, (Vec3<int>{-1, -1, -1}));
  EXPECT_EQ(rl.Ref[1].Hkl, (Vec3<int>{0, -1, -1}));
  // After h has run through -1, 0 and 1, entry 3 is the first with the next k, which fixes k as
  // the middle loop.
  EXPECT_EQ(rl.Ref[3].Hkl, (Vec3<int>{-1, 0, -1}));
  hkl_gen_sxtal_list(cell, p1, 0.0f, 2.0f, count, rl, std::nullopt, limits);
  ASSERT_EQ(count, 26);
  // Without a given order l is the innermost loop, so the second entry differs from the first in
  // l.
  EXPECT_EQ(rl.Ref[1].Hkl, (Vec3<int>{-1, -1, 0}));
  // Explicit limits restrict the loops.
  const Index_Limits wide{{{-3, 0, 0}, {3, 0, 0}}};
  hkl_gen_sxtal_list(cell, p1, 0.0f, 0.4f, count, rl, std::nullopt, wide);
  // Only h varies, from -3 to 3, which leaves 6 reflections without the origin. (3 0 0) has s of
  // about 0.38 and still lies inside the limit of 0.4.
  EXPECT_EQ(count, 6);
  // A loop order that is no permutation is refused.
  hkl_gen_sxtal_list(cell, p1, 0.0f, 0.4f, count, rl, Vec3<int>{1, 1, 4});
  EXPECT_TRUE(refl_error);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rl.Num_Refs, 0);
}

TEST(ReflectionLists, UniqueListsOfEveryTabulatedSetting) {
  // Each setting gets a cell of its own symmetry: the metric of an arbitrary
  // cell averaged over the rotations, G = sum of R^t G0 R.
  for (const auto& row : tlvr::symmetry_tables::setting_rows) {
    const Group_Symmetry_Type g =
        group_from_hall(row.hall_symbol, row.it_number, "", "", std::string(row.setting_code));
    Vec3<float> len{}, ang{};
    // The cell has to be built for each group, because equivalents share one s only in a cell with
    // the symmetry of the rotations.
    reflections_test_groups::symmetric_cell(g, len, ang);
    const Cell_Type cell = make_cell(len, ang);
    const float lo = 0.02f, hi = 0.3f;
    const Brute_List truth = brute_force(g, len, ang, lo, hi);
    std::vector<Hkl_Short_Type> list(5000);
    int count = 0;
    hkl_uni_reflect(cell, g, true, lo, hi, "s", count, list, true);
    EXPECT_FALSE(refl_error) << row.hm_symbol;
    EXPECT_EQ(count, static_cast<int>(truth.classes.size())) << row.it_number << " " << row.hm_symbol;
    std::set<Vec3<int>> seen;
    for (int i = 0; i < count; ++i) {
      const auto it = truth.key_of.find(list[static_cast<std::size_t>(i)].Hkl);
      ASSERT_NE(it, truth.key_of.end()) << row.hm_symbol;
      EXPECT_TRUE(seen.insert(it->second).second) << row.hm_symbol << " lists a class twice";
      EXPECT_EQ(list[static_cast<std::size_t>(i)].Refl_Mult, truth.classes.at(it->second).mult_friedel) << row.hm_symbol;
    }
    // The equivalent in the asymmetric unit of every reflection is the
    // member that the unique list holds (rhombohedral axes included).
    std::set<Vec3<int>> listed;
    // Unlike seen, which holds class keys, this set holds the very indices the generator chose, so
    // it can tell one member of a class from another.
    for (int i = 0; i < count; ++i) listed.insert(list[static_cast<std::size_t>(i)].Hkl);
    // Walks the members of the classes and not just the listed ones, so the reduction is tried
    // from many starting points of each orbit.
    for (const auto& [h, key] : truth.key_of) {
      const Vec3<int> e = get_hequiv_asu(h, g);
      // The reduced reflection must be a fixed point of asu_hkl: reducing it again may not move
      // it.
      EXPECT_EQ(asu_hkl(e, g), e) << row.hm_symbol << " " << row.setting_code << " " << h[0] << h[1] << h[2];
      EXPECT_TRUE(listed.count(e)) << row.hm_symbol << " " << row.setting_code << " " << h[0] << h[1] << h[2];
    }
  }
}

TEST(ReflectionLists, UniqueListsOfEveryConstructedSettingWithoutFriedelMates) {
  // Groups as the space-group constructor builds them, lists without
  // Friedel's law: multiplicities count the rotations alone.
  for (const auto& row : tlvr::symmetry_tables::setting_rows) {
    const Group_Symmetry_Type g = tlvr::test_support::group_of_hall(row.hall_symbol);
    Vec3<float> len{}, ang{};
    reflections_test_groups::symmetric_cell(g, len, ang);
    const Cell_Type cell = make_cell(len, ang);
    // The classes still join H with -H although the list is made without Friedel's law, so the
    // counts agree and the difference shows only in mult_plain.
    const Brute_List truth = brute_force(g, len, ang, 0.02, 0.3);
    std::vector<Hkl_Short_Type> list(5000);
    int count = 0;
    hkl_uni_reflect(cell, g, false, 0.02f, 0.3f, "s", count, list);
    EXPECT_FALSE(refl_error) << row.hall_symbol << refl_error_text;
    EXPECT_EQ(count, static_cast<int>(truth.classes.size())) << row.it_number << " " << row.hall_symbol;
    std::set<Vec3<int>> seen;
    for (int i = 0; i < count; ++i) {
      const auto it = truth.key_of.find(list[static_cast<std::size_t>(i)].Hkl);
      ASSERT_NE(it, truth.key_of.end()) << row.hall_symbol;
      EXPECT_TRUE(seen.insert(it->second).second) << row.hall_symbol;
      // In P 1, for example, (1 2 3) counts 1 here and would count 2 with Friedel's law.
      EXPECT_EQ(list[static_cast<std::size_t>(i)].Refl_Mult, truth.classes.at(it->second).mult_plain) << row.hall_symbol;
    }
  }
}

TEST(ReflectionLists, EquivalentInTheAsymmetricUnitOnRhombohedralAxes) {
  const Group_Symmetry_Type r3m = group_from_hall("-P 3* 2", 166, "-3m", "", "R");
  // The value 12 is the order of -3m, so these rhombohedral axes carry no centring copies.
  ASSERT_EQ(r3m.Multiplicity, 12);
  // Inversion gives (5 4 5), and a turn about the three-fold axis, which permutes the indices
  // cyclically, gives (5 5 4).
  EXPECT_EQ(get_hequiv_asu({-5, -4, -5}, r3m), (Vec3<int>{5, 5, 4}));
  EXPECT_EQ(asu_hkl({5, 5, 4}, r3m), (Vec3<int>{5, 5, 4}));
}
