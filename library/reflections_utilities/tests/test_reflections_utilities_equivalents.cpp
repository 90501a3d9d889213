// Equivalent reflections, multiplicities and systematic absences, on groups
// assembled from their Hall symbols and on groups as the space-group
// constructor builds them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reflections_test_groups.h"
#include "space_groups.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::reflections_utilities;
using reflections_test_groups::group_from_hall;

namespace {

// Fixed tables of indices, and sweeps over the rows of setting_rows, are put through the library's
// integer functions for equivalence, multiplicity and absence; the tables also run their
// real-index twins. Expected values come from hand-worked numbers or from an independent count:
// orbit_size collects rotated images in a set, and brute_absent judges absences. The case tables
// hold groups by pointer, so each group must outlive its loop; p21c() builds its group once, on
// first use, and hands out a reference that stays valid. The sweeps add mismatches to one counter
// per setting, so a failure names the setting and not each reflection.
const Group_Symmetry_Type& p21c() {
  static const Group_Symmetry_Type g = group_from_hall("-P 2ybc", 14, "2/m", "Monoclinic", "b1");
  return g;
}

// Distinct images of H under the point group (and their negatives with
// Friedel's law): the multiplicity by its definition.
int orbit_size(const Vec3<int>& h, const Group_Symmetry_Type& g, bool friedel) {
  // The set merges images that coincide, which is what lowers the count on special positions. For
  // "P 2y" the two-fold turns (h k l) into (-h k -l), so (0 1 0) gives one image, and two once (0
  // -1 0) is added as its Friedel mate.
  std::set<Vec3<int>> images;
  // The loop runs over the full Multiplicity and not over the reduced set, so operators that
  // repeat a rotation add nothing new to the set.
  for (int i = 0; i < g.Multiplicity; ++i) {
    const Vec3<int> k = hr_i(h, g.SymOp[static_cast<std::size_t>(i)]);
    images.insert(k);
    // In a group that holds an inversion these negatives are already among the images, so the flag
    // changes the result only for groups without one.
    if (friedel) images.insert({-k[0], -k[1], -k[2]});
  }
  return static_cast<int>(images.size());
}

}  // namespace

TEST(ReflectionEquivalents, EquivalenceUsesTheWholePointGroup) {
  const Group_Symmetry_Type p2 = group_from_hall("P 2y", 3, "2/m", "Monoclinic", "b1");
  // P n n n with the origin on a two-fold axis: the inversion centre lies off
  // the origin, yet its copies are operations of the point group.
  const Group_Symmetry_Type pnnn = group_from_hall("P 2 2 -1n", 48, "mmm", "Orthorhombic");
  // Guards the premise of the pnnn rows: they test the case of a centre off the origin only while
  // the code is 0.
  ASSERT_EQ(pnnn.Centro_Code, 0);
  // The flag is optional so that rows can also cover the call with Friedel's law left unspecified.
  // For p2 that must act like false: (-1 -2 -3) is then no equivalent of (1 2 3).
  struct Case { const Group_Symmetry_Type* g; Vec3<int> h, k; std::optional<bool> friedel; bool expected; };
  // The last p2 row needs both steps at once: the two-fold takes (1 2 3) to (-1 2 -3), and
  // Friedel's law turns that into (1 -2 3).
  const Case cases[] = {
      {&p21c(), {1, 2, 3}, {-1, 2, -3}, std::nullopt, true},
      {&p21c(), {1, 2, 3}, {1, -2, 3}, std::nullopt, true},
      {&p21c(), {1, 2, 3}, {-1, -2, -3}, std::nullopt, true},
      {&p21c(), {1, 2, 3}, {2, 1, 3}, true, false},
      {&p2, {1, 2, 3}, {-1, -2, -3}, std::nullopt, false},
      {&p2, {1, 2, 3}, {-1, -2, -3}, false, false},
      {&p2, {1, 2, 3}, {-1, -2, -3}, true, true},
      {&p2, {1, 2, 3}, {1, -2, 3}, true, true},
      {&pnnn, {1, 2, 3}, {-1, -2, -3}, std::nullopt, true},
      {&pnnn, {1, 2, 3}, {1, -2, 3}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hkl_equivi(c.h, c.k, *c.g, c.friedel), c.expected) << c.g->Hall_Symbol << " " << c.k[0] << c.k[1] << c.k[2];
    const Vec3<float> hr{float(c.h[0]), float(c.h[1]), float(c.h[2])};
    // The small shifts in h and l check that real indices are compared within a tolerance; an
    // exact comparison would fail the rows that expect true.
    const Vec3<float> kr{float(c.k[0]) + 0.0001f, float(c.k[1]), float(c.k[2]) - 0.0001f};
    EXPECT_EQ(hkl_equivr(hr, kr, *c.g, c.friedel), c.expected) << c.g->Hall_Symbol;
  }
}

TEST(ReflectionEquivalents, MultiplicitiesCountDistinctEquivalents) {
  const Group_Symmetry_Type pm3m = group_from_hall("-P 4 2 3", 221, "m-3m", "Cubic");
  const Group_Symmetry_Type p1 = group_from_hall("P 1", 1, "-1", "Triclinic");
  const Group_Symmetry_Type p2 = group_from_hall("P 2y", 3, "2/m", "Monoclinic", "b1");
  const Group_Symmetry_Type pnnn = group_from_hall("P 2 2 -1n", 48, "mmm", "Orthorhombic");
  const Group_Symmetry_Type p6 = group_from_hall("P 6", 168, "6/m", "Hexagonal");
  struct Case { const Group_Symmetry_Type* g; Vec3<int> h; bool friedel; int expected; };
  // The cubic numbers follow from placements times signs: (1 2 0) has 6 permutations and 4 sign
  // choices, hence 24, while (1 1 0) has only 3 placements, hence 12.
  const Case cases[] = {
      {&pm3m, {1, 0, 0}, false, 6},  {&pm3m, {1, 1, 0}, false, 12}, {&pm3m, {1, 1, 1}, false, 8},
      {&pm3m, {1, 2, 0}, false, 24}, {&pm3m, {1, 2, 3}, false, 48}, {&p1, {1, 2, 3}, false, 1},
      {&p1, {1, 2, 3}, true, 2},
      // The two-fold image of (1 0 0) is another reflection, also when it is
      // the Friedel mate.
      {&p2, {1, 0, 0}, false, 2},    {&p2, {1, 0, 0}, true, 2},     {&p2, {0, 1, 0}, false, 1},
      {&p2, {0, 1, 0}, true, 2},     {&p2, {1, 2, 3}, false, 2},    {&p2, {1, 2, 3}, true, 4},
      // Centre off the origin: multiplicities as in P m m m.
      {&pnnn, {1, 2, 3}, false, 8},  {&pnnn, {1, 0, 0}, false, 2},  {&pnnn, {1, 2, 0}, false, 4},
      {&p6, {1, 0, 0}, false, 6},    {&p6, {0, 0, 1}, false, 1},    {&p6, {0, 0, 1}, true, 2},
      {&p6, {1, 2, 3}, true, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hkl_multi(c.h, *c.g, c.friedel), c.expected) << c.g->Hall_Symbol << " " << c.h[0] << c.h[1] << c.h[2];
    // Holds the table itself to the definition, so a wrong expected number can be told apart from
    // a wrong hkl_multi.
    EXPECT_EQ(orbit_size(c.h, *c.g, c.friedel), c.expected) << "definition " << c.g->Hall_Symbol;
    const Vec3<float> hr{float(c.h[0]), float(c.h[1]), float(c.h[2])};
    EXPECT_EQ(hkl_multr(hr, *c.g, c.friedel), c.expected) << c.g->Hall_Symbol;
  }
}

// Integer and real indices reach the multiplicity by different roads; both
// agree with the definition in every setting the constructor builds.
TEST(ReflectionEquivalents, MultiplicitiesOfEveryConstructedSettingAgreeWithTheDefinition) {
  for (const auto& row : tlvr::symmetry_tables::setting_rows) {
    const Group_Symmetry_Type g = tlvr::test_support::group_of_hall(row.hall_symbol);
    int wrong = 0;
    // The box has 7 x 7 x 7 = 343 index triples for each value of the flag. It includes (0 0 0),
    // whose images all coincide, so its multiplicity must be 1 with and without Friedel's law.
    for (bool friedel : {false, true})
      for (int h = -3; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
          for (int l = -3; l <= 3; ++l) {
            const int m = hkl_multi({h, k, l}, g, friedel);
            // A Centro_Code other than 1 stands for a group with a centre, where H and -H are
            // equivalent whatever the flag says; the definition is therefore asked for the
            // negatives there too.
            if (m != orbit_size({h, k, l}, g, friedel || g.Centro_Code != 1)) ++wrong;
            if (m != hkl_multr({float(h), float(k), float(l)}, g, friedel)) ++wrong;
          }
    EXPECT_EQ(wrong, 0) << row.it_number << " " << row.hall_symbol;
  }
}

// The largest equivalent names the set of equivalents: two reflections get
// the same one exactly when hkl_equivi makes them equivalent, over every
// tabulated setting, with and without Friedel's law.
TEST(ReflectionEquivalents, TheLargestEquivalentNamesTheSetOfEquivalents) {
  // The 64 points reach from -1 to 2, so the grid holds Friedel pairs such as (1 0 0) and (-1 0
  // 0), as well as points like (2 2 2) whose mates lie outside it.
  std::vector<Vec3<int>> grid;
  for (int h = -1; h <= 2; ++h)
    for (int k = -1; k <= 2; ++k)
      for (int l = -1; l <= 2; ++l) grid.push_back({h, k, l});
  for (const auto& row : tlvr::symmetry_tables::setting_rows) {
    const Group_Symmetry_Type g = tlvr::test_support::group_of_hall(row.hall_symbol);
    int wrong = 0;
    for (bool friedel : {false, true}) {
      std::vector<Vec3<int>> names;
      for (const Vec3<int>& a : grid) names.push_back(hkl_equiv_largest(a, g, friedel));
      for (std::size_t i = 0; i < grid.size(); ++i) {
        // The name must itself be an equivalent of its reflection. Without this check, arbitrary
        // labels that are distinct for each set would pass the pair test below.
        if (!hkl_equivi(grid[i], names[i], g, friedel)) ++wrong;
        // Both directions are tested over 64 x 64 ordered pairs: equal names without equivalence
        // and equivalence without equal names each count as wrong. The pairs with i == j also
        // require each reflection to be its own equivalent.
        for (std::size_t j = 0; j < grid.size(); ++j)
          if ((names[i] == names[j]) != hkl_equivi(grid[i], grid[j], g, friedel)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << row.it_number << " " << row.hall_symbol;
  }
  // The equivalents are (-1 -2 -3), (1 -2 3), (-1 2 -3) and (1 2 3). The last is reached through
  // the group's own inversion, although the flag is false.
  EXPECT_EQ(hkl_equiv_largest({-1, -2, -3}, p21c(), false), (Vec3<int>{1, 2, 3}));
}

TEST(ReflectionEquivalents, ListOfEquivalentsHoldsEachOnce) {
  const Group_Symmetry_Type p4m = group_from_hall("-P 4", 83, "4/m", "Tetragonal");
  const Group_Symmetry_Type p4 = group_from_hall("P 4", 75, "4/m", "Tetragonal");
  struct Case { const Group_Symmetry_Type* g; Vec3<int> h; bool friedel; };
  const Case cases[] = {{&p4m, {1, 2, 3}, false}, {&p4m, {1, 0, 0}, false}, {&p4, {1, 2, 3}, false},
                        {&p4, {1, 2, 3}, true},   {&p4, {0, 0, 2}, false},  {&p4, {0, 0, 2}, true}};
  for (const Case& c : cases) {
    // The filler (9 9 9) cannot be an image of the tested indices, so entries that the call leaves
    // alone can be recognised afterwards.
    std::vector<Vec3<int>> list(20, Vec3<int>{9, 9, 9});
    int mult = 0;
    hkl_equiv_listi(c.h, *c.g, c.friedel, mult, list);
    // Has to stop the test on a mismatch, because mult serves below as an iterator offset and as a
    // list index.
    ASSERT_EQ(mult, hkl_multi(c.h, *c.g, c.friedel));
    const std::set<Vec3<int>> distinct(list.begin(), list.begin() + mult);
    EXPECT_EQ(static_cast<int>(distinct.size()), mult);
    // Together with the matching count and the absence of duplicates, this shows that the list is
    // complete and not merely made of valid members.
    for (const Vec3<int>& k : distinct) EXPECT_TRUE(hkl_equivi(c.h, k, *c.g, c.friedel));
    // With Friedel pairs, the second half holds the negatives of the first.
    if (c.friedel || c.g->Centro_Code != 1) {
      // For -P 4 and (1 0 0) mult is 4, so entries 2 and 3 must be the negatives of entries 0 and
      // 1, in that order.
      for (int i = 0; i < mult / 2; ++i) {
        EXPECT_EQ(list[static_cast<std::size_t>(mult / 2 + i)],
                  (Vec3<int>{-list[i][0], -list[i][1], -list[i][2]}));
      }
    }
    // The call writes twice the reduced set whatever the multiplicity is. For -P 4 that is 8
    // entries: (1 0 0) fills 4, the next 4 become (0 0 0), and entries 8 to 19 keep the filler.
    const std::size_t cleared = 2 * static_cast<std::size_t>(c.g->Num_Reduced);
    for (std::size_t i = static_cast<std::size_t>(mult); i < cleared; ++i) EXPECT_EQ(list[i], (Vec3<int>{0, 0, 0}));
    for (std::size_t i = cleared; i < list.size(); ++i) EXPECT_EQ(list[i], (Vec3<int>{9, 9, 9}));
  }
  // A list too short for the group grows to twice the reduced set.
  std::vector<Vec3<int>> small;
  int mult = 0;
  hkl_equiv_listi({1, 2, 3}, p4m, false, mult, small);
  EXPECT_EQ(mult, 8);
  EXPECT_EQ(small.size(), 8u);
  std::vector<Vec3<float>> real_list;
  // Half-integral indices have equivalents too: (0.5 0 0), (-0.5 0 0), (0 0.5 0) and (0 -0.5 0)
  // make 4.
  hkl_equiv_listr({0.5f, 0.0f, 0.0f}, p4m, false, mult, real_list);
  EXPECT_EQ(mult, 4);
}

TEST(ReflectionEquivalents, SystematicAbsences) {
  const Group_Symmetry_Type i4 = group_from_hall("-I 4", 87, "4/m", "Tetragonal");
  const Group_Symmetry_Type p21 = group_from_hall("P 2yb", 4, "2/m", "Monoclinic", "b1");
  const Group_Symmetry_Type r3 = group_from_hall("R 3", 146, "-3", "Trigonal", "H");
  struct Case { const Group_Symmetry_Type* g; Vec3<int> h; bool absent; };
  // The body-centred rows follow h + k + l = 2n: (1 2 4) sums to 7 and is absent, (-1 2 1) sums to
  // 2 and is present. In P 21/c the screw axis removes (0 1 0) and the glide plane removes (1 0
  // 1), while (1 1 1) lies on neither special set and has no condition.
  const Case cases[] = {
      {&i4, {1, 0, 0}, true},   {&i4, {1, 1, 0}, false},   {&i4, {1, 2, 4}, true},  {&i4, {-1, 2, 1}, false},
      {&p21c(), {0, 1, 0}, true}, {&p21c(), {1, 0, 1}, true}, {&p21c(), {0, 2, 0}, false},
      {&p21c(), {1, 0, 2}, false}, {&p21c(), {0, 0, 0}, false}, {&p21c(), {1, 1, 1}, false},
      // Obverse rhombohedral centring: -h + k + l = 3n.
      {&r3, {1, 0, 0}, true},   {&r3, {1, 0, 1}, false},   {&r3, {0, 0, 3}, false}, {&r3, {0, 0, 1}, true},
      {&r3, {-1, 0, 1}, true}, {&r3, {-1, 0, 2}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hkl_absenti(c.h, *c.g), c.absent) << c.g->Hall_Symbol << " " << c.h[0] << c.h[1] << c.h[2];
    EXPECT_EQ(hkl_absentr({float(c.h[0]), float(c.h[1]), float(c.h[2])}, *c.g), c.absent);
  }
  // Only the identity fixes a point off the lattice of the screw axis.
  EXPECT_FALSE(hkl_absentr({0.5f, 0.0f, 0.0f}, p21));
  // The screw axis leaves (0 1 0) fixed and shifts by half of b, so the phase factors 1 and -1
  // cancel.
  EXPECT_TRUE(hkl_absentr({0.0f, 1.0f, 0.0f}, p21));
}

TEST(ReflectionEquivalents, AbsenceByLatticeTranslations) {
  using tlvr::crystallographic_symmetry::allocate_lattice_centring;
  Centring_Vectors_Type f;
  allocate_lattice_centring(f, 3);
  // One failing vector is enough for an absence, so the search may not stop at the first. For (1 0
  // 0) the products H.t are 0, 0.5 and 0.5: the first vector alone would let it pass.
  f.LTr = {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}};
  f.Is_Set = true;
  Centring_Vectors_Type r;
  allocate_lattice_centring(r, 2);
  // For (1 0 1) both products are 1 and the reflection stays; for (1 0 0) they are 2/3 and 1/3, so
  // it is absent.
  r.LTr = {{2 / 3.0f, 1 / 3.0f, 1 / 3.0f}, {1 / 3.0f, 2 / 3.0f, 2 / 3.0f}};
  r.Is_Set = true;
  // A translation combined with time reversal: reflections with H.t integral
  // are absent.
  Centring_Vectors_Type anti;
  allocate_lattice_centring(anti, 1, true);
  // The fourth component, -1, marks time reversal and turns the usual rule round: (2 0 0) gives
  // H.t = 1 and is absent, (1 0 0) gives 0.5 and is present.
  anti.LTr = {{0.5f, 0.0f, 0.0f, -1.0f}};
  anti.Is_Set = true;
  // The copy keeps its vectors and loses only the flag, so (1 0 0), absent for f, must be present
  // here: Is_Set decides, not the contents of LTr.
  Centring_Vectors_Type unset = f;
  unset.Is_Set = false;
  struct Case { const Centring_Vectors_Type* lattice; Vec3<int> h; bool absent; };
  const Case cases[] = {
      {&f, {1, 1, 1}, false}, {&f, {2, 0, 0}, false}, {&f, {1, 0, 0}, true},
      // Mixed parity that only the second or third vector detects.
      {&f, {1, 1, 0}, true},  {&f, {0, 1, 1}, true},  {&f, {1, 0, 1}, true},
      {&r, {1, 0, 1}, false}, {&r, {1, 0, 0}, true},  {&r, {0, 0, 1}, true},  {&r, {0, 0, 3}, false},
      {&anti, {2, 0, 0}, true}, {&anti, {1, 0, 0}, false},
      {&unset, {1, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hkl_lat_absent(c.h, *c.lattice), c.absent) << c.h[0] << c.h[1] << c.h[2];
}

TEST(ReflectionEquivalents, AbsencesOfEveryTabulatedSettingAgreeWithPhaseSums) {
  using tlvr::symmetry_tables::setting_rows;
  for (const auto& row : setting_rows) {
    const std::string hall(row.hall_symbol);
    const Group_Symmetry_Type g = group_from_hall(hall, row.it_number, "", "");
    // Stops at a Hall symbol that could not be read, since comparing absences on a group that was
    // not built would say nothing.
    ASSERT_FALSE(tlvr::crystallographic_symmetry::symm_error) << hall;
    int disagreements = 0;
    // The box must reach 6, because a 61 axis allows 00l only for l = 6n; with a smaller box its
    // first present axial reflection would go untested.
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l) {
          const Vec3<int> hkl{h, k, l};
          if (hkl_absenti(hkl, g) != reflections_test_groups::brute_absent(hkl, g)) ++disagreements;
        }
    EXPECT_EQ(disagreements, 0) << row.it_number << " " << hall;
  }
}

TEST(ReflectionEquivalents, AbsencesOfEveryConstructedSettingAgreeWithPhaseSums) {
  for (const auto& row : tlvr::symmetry_tables::setting_rows) {
    // Only the source of the group differs from the sweep above: here the operators come from the
    // constructor, and both sides of the comparison use that same group.
    const Group_Symmetry_Type g = tlvr::test_support::group_of_hall(row.hall_symbol);
    int wrong = 0;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l)
          if (hkl_absenti({h, k, l}, g) != reflections_test_groups::brute_absent({h, k, l}, g)) ++wrong;
    EXPECT_EQ(wrong, 0) << row.it_number << " " << row.hall_symbol;
  }
}

TEST(ReflectionEquivalents, CentreOffTheOriginKeepsFullMultiplicities) {
  for (const char* text : {"48", "P n n n:1"}) {
    const Group_Symmetry_Type g = tlvr::test_support::group_of(text);
    struct Case { Vec3<int> h; int mult; };
    // The general reflection is the telling one: the rotations of 222 alone give 4 images of (1 2
    // 3), and the inverted copies bring them to 8. For (1 2 0) and (0 0 2) the rotations already
    // supply the negatives, so 4 and 2 must not grow.
    for (const Case& c : {Case{{1, 2, 3}, 8}, Case{{1, 2, 0}, 4}, Case{{0, 0, 2}, 2}}) {
      EXPECT_EQ(hkl_multi(c.h, g, false), c.mult) << text;
      EXPECT_TRUE(hkl_equivi(c.h, {-c.h[0], -c.h[1], -c.h[2]}, g)) << text;
    }
  }
}
