// The profile record and the 2000 slots: resets, deep copies and exchanges,
// and the packed reflection code.
#include <gtest/gtest.h>

#include <stdexcept>

#include "plot_state.h"
#include "profile_list.h"
#include "profile_record.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::Vantor2006_Test;

// A profile of two phases with reflections, vectors and regions.
Profile_Type profile_with_reflections() {
  Profile_Type p;
  p.file_name = "run.prf";
  p.file_dir = "/data";
  p.kind = "PRF";
  p.nphases = 2;
  p.nref = 3;
  // One entry per phase: phase 1 has one vector and phase 2 has none, which matches nphases = 2.
  p.nvk.emplace(std::vector<int>{1, 0});
  p.vk.emplace(1, 2);
  (*p.vk)(1, 1, 1) = 0.5f;
  // The refl_ arrays run in parallel and each holds nref = 3 entries. Entry 1, for example, is
  // reflection (1 1 0) of phase 1 at position 20 with label "b", and it is the one tied to vector
  // 1. The phase inside the packed code must agree with refl_phase.
  p.refl_code.emplace(std::vector<int>{encode_reflection_code(1, {1, 0, 0}), encode_reflection_code(1, {1, 1, 0}),
                                       encode_reflection_code(2, {2, 0, 0})});
  p.refl_vk.emplace(std::vector<int>{0, 1, 0});
  p.refl_phase.emplace(std::vector<int>{1, 1, 2});
  p.refl_pos.emplace(std::vector<float>{10.0f, 20.0f, 30.0f});
  p.refl_label.emplace(std::vector<std::string>{"a", "b", "c"});
  p.nexcl = 1;
  p.excl_min[0] = 0.0f;
  p.excl_max[0] = 5.0f;
  return p;
}

TEST(ProfileRecord, CopiesShareNoStorageWithAndWithoutReflections) {
  // The second pass copies a source without reflections onto a target that has them, so the copy
  // must also drop arrays and not merely overwrite them.
  for (const bool with_reflections : {true, false}) {
    Profile_Type source = profile_with_reflections();
    if (!with_reflections) {
      // The count goes to zero together with the arrays, since nref states how many entries they
      // hold.
      source.nref = 0;
      source.refl_code.reset();
      source.refl_vk.reset();
      source.refl_phase.reset();
      source.refl_pos.reset();
      source.refl_label.reset();
    }
    Profile_Type target = profile_with_reflections();  // holds arrays before the copy
    // The target's label list is now four long against the source's three, so the copy meets an
    // array of a different size.
    target.refl_label->push_back("stale");
    Copy_Profile(source, target);
    EXPECT_EQ(target.nref, source.nref);
    EXPECT_EQ(target.refl_pos.has_value(), with_reflections);
    EXPECT_EQ(target.refl_label.has_value(), with_reflections);
    ASSERT_TRUE(target.vk && target.nvk);
    (*target.vk)(1, 1, 1) = 9.0f;
    (*target.nvk)[0] = 7;
    // The writes to the target come before the checks on the source: if the two shared storage,
    // the new values would show up in the source below.
    target.excl_max[0] = 99.0f;
    if (with_reflections) {
      (*target.refl_pos)[0] = -1.0f;
      (*target.refl_label)[0] = "changed";
      EXPECT_FLOAT_EQ((*source.refl_pos)[0], 10.0f);
      EXPECT_EQ((*source.refl_label)[0], "a");
      EXPECT_NE(target.refl_pos->data(), source.refl_pos->data());
    }
    EXPECT_FLOAT_EQ((*source.vk)(1, 1, 1), 0.5f);
    EXPECT_EQ((*source.nvk)[0], 1);
    EXPECT_FLOAT_EQ(source.excl_max[0], 5.0f);
  }
}

// The source has x, y and calc but no sigma or background, while the target starts with exactly
// those two. After the copy the target must have the source's set of arrays, not a union of both.
TEST(ProfileRecord, PatternCopyFollowsTheSourceArrayByArray) {
  Powder_Pattern_Type source;
  source.npoints = 3;
  source.title = "t";
  source.x = {1, 2, 3};
  source.y = {4, 5, 6};
  source.calc = {7, 8, 9};
  source.alloc_x = source.alloc_y = source.alloc_calc = true;
  Powder_Pattern_Type target;
  // Lengths 4 and 2 differ from the source's three points, so leftovers would be inconsistent with
  // npoints as well as stale.
  target.sigma = {1, 1, 1, 1};
  target.background = {2, 2};
  target.alloc_sigma = target.alloc_background = true;
  Copy_DiffPattern(source, target);
  EXPECT_TRUE(target.sigma.empty());
  // The alloc_ flag has to be cleared along with its array, because the two together say whether
  // the array is present.
  EXPECT_FALSE(target.alloc_sigma);
  EXPECT_TRUE(target.background.empty());
  target.y[0] = -1;
  EXPECT_FLOAT_EQ(source.y[0], 4);
  EXPECT_EQ(target.title, "t");
}

TEST(ProfileRecord, ResetsFreeTheArraysAndKeepTheStatusFlags) {
  Profile_Type p = profile_with_reflections();
  Reset_Profile(p);
  EXPECT_EQ(p.nphases, 0);
  EXPECT_EQ(p.nref, 0);
  EXPECT_EQ(p.nexcl, 0);
  EXPECT_TRUE(p.file_name.empty() && p.file_dir.empty() && p.kind.empty() && p.data_format.empty());
  EXPECT_FALSE(p.nvk || p.vk || p.refl_code || p.refl_vk || p.refl_phase || p.refl_pos || p.refl_label);
  EXPECT_FLOAT_EQ(p.excl_max[0], 0.0f);

  Powder_Pattern_Type pat;
  // This gives the pattern arrays of five points, including the status array whose length is
  // checked at the end.
  tlvr::powder_patterns::New_Powder_Pattern(pat, 5);
  pat.title = "x";
  pat.conversion = {1, 2, 3, 4, 5};
  // What a profile converted to d and read with its temperature leaves.
  pat.x_legend = "d-spacing (\u00c5)";
  pat.y_legend = "Intensity (arb. units)";
  pat.t_sample = 300.0f;
  pat.monitor = 1.0e5f;
  Reset_Pattern(pat);
  EXPECT_EQ(pat.npoints, 0);
  EXPECT_TRUE(pat.title.empty());
  EXPECT_TRUE(pat.x_legend.empty() && pat.y_legend.empty()) << "no legend of the former profile";
  EXPECT_EQ(pat.t_sample, 0.0f);
  EXPECT_EQ(pat.monitor, 0.0f);
  EXPECT_TRUE(pat.x.empty() && pat.y.empty() && pat.calc.empty() && pat.sigma.empty() && pat.background.empty());
  EXPECT_FALSE(pat.alloc_x || pat.alloc_y || pat.alloc_calc || pat.alloc_sigma || pat.alloc_background);
  EXPECT_EQ(pat.status.size(), 5u);  // the per-point status array stays
  // Index 4 is the last of the five values set above, so the clearing has to reach the end of the
  // conversion array.
  EXPECT_FLOAT_EQ(pat.conversion[4], 0.0f);
}

// Realloc_Pattern takes its new length from npoints. Only x, y and calc are shown to shrink to it:
// sigma keeps its 500 entries, so its size must not be taken as the number of points.
TEST(ProfileRecord, ReallocKeepsTheFirstValues) {
  Powder_Pattern_Type pat;
  tlvr::powder_patterns::New_Powder_Pattern(pat, 500);
  for (int i = 0; i < 500; ++i) pat.x[static_cast<std::size_t>(i)] = static_cast<float>(i);
  pat.npoints = 420;
  Realloc_Pattern(pat);
  EXPECT_EQ(pat.x.size(), 420u);
  EXPECT_EQ(pat.y.size(), 420u);
  EXPECT_EQ(pat.calc.size(), 420u);
  EXPECT_EQ(pat.sigma.size(), 500u);
  // The last value kept is at index 419, because 420 points occupy indices 0 to 419.
  EXPECT_FLOAT_EQ(pat.x[419], 419.0f);
}

// Move_Profile exchanges the two records and does not empty either one, so a second call with the
// same arguments undoes the first.
TEST(ProfileRecord, MovingTwiceRestoresBoth) {
  Profile_Type a = profile_with_reflections();
  Profile_Type b;
  b.file_name = "other.dat";
  b.kind = "DATA";
  Move_Profile(a, b);
  EXPECT_EQ(a.file_name, "other.dat");
  EXPECT_EQ(b.nref, 3);
  Move_Profile(a, b);
  EXPECT_EQ(a.nref, 3);
  EXPECT_EQ(b.kind, "DATA");
}

// The older layout's code decodes back to every phase and index: phases 9
// to 16 negative; the indices from -128 to 127.
TEST(ReflectionCode, EncodesAndDecodesEveryPhaseAndAGridOfIndices) {
  // The steps cover the range cheaply: h runs from -128 in 15 steps of 17 to exactly 127, k stops
  // at 120, and l names both ends and the values around zero.
  for (int phase = 1; phase <= 16; ++phase)
    for (int h = -128; h <= 127; h += 17)
      for (int k = -128; k <= 127; k += 31)
        for (int l : {-128, -1, 0, 1, 127}) {
          // Each index is stored with 128 added, so -128 to 127 becomes 0 to 255 and fits one
          // byte. Phase 1 with indices 0 0 0 thus gives 2^27 + 2^24 + 128*65536 + 128*256 + 128 =
          // 159416448, the constant used further down.
          const int code = encode_reflection_code(phase, {h, k, l});
          EXPECT_EQ(code < 0, phase > 8);
          const Decoded_Reflection d = decode_reflection_code(code);
          ASSERT_EQ(d.phase, phase) << code;
          ASSERT_EQ(d.hkl, (std::array<int, 3>{h, k, l})) << code;
        }
  // The single-crystal list's code of phase 1.
  EXPECT_EQ(encode_reflection_code(1, {2, -1, 3}), 159416448 + 65536 * 2 + 256 * -1 + 3);
  // A phase code of -3 is phase 11, the indices from its absolute value.
  const int code = -(3 * (1 << 27) + (1 << 24) + (129 << 16) + (130 << 8) + 127);
  // Phases above 8 are stored as the negative of phase - 8, so -3 gives 8 + 3 = 11. The index
  // bytes 129, 130 and 127 less 128 give 1, 2 and -1.
  EXPECT_EQ(decode_reflection_code(code).phase, 11);
  EXPECT_EQ(decode_reflection_code(code).hkl, (std::array<int, 3>{1, 2, -1}));
}

TEST(ReflectionCode, Labels) {
  // Indices are padded to three characters and the phase to two, so labels line up in a list.
  // Without a vector argument the nvk part is left out.
  EXPECT_EQ(reflection_label({1, 1, 1}, 1), " (  1  1  1) ph: 1");
  const std::array<float, 3> k{0.5f, 0.0f, -0.25f};
  // Vector components are seven wide with four decimals and no separator, which is why -0.2500
  // touches the number before it.
  EXPECT_EQ(reflection_label({1, -2, 10}, 12, &k), " (  1 -2 10) ph:12, nvk[ 0.5000 0.0000-0.2500]");
  EXPECT_EQ(pair_label(2.5981f, "Fe1-O1", 16), " d=  2.5981 Fe1-O1 mult=  16");
  // An overlong atom name may not stretch the label: the whole text ends up 60 characters long.
  EXPECT_EQ(pair_label(1.0f, std::string(80, 'A'), 2).size(), 60u);
}

class ProfileSlots : public Vantor2006_Test {};

// Both accessors check the fixed range 1 to MAX_PROFILES; the values just outside either end
// throw.
TEST_F(ProfileSlots, TwoThousandSlotsNumberedFromOne) {
  EXPECT_NO_THROW(Profile_Record(1));
  EXPECT_NO_THROW(Profile_Pattern(MAX_PROFILES));
  EXPECT_THROW(Profile_Record(0), std::out_of_range);
  EXPECT_THROW(Profile_Pattern(MAX_PROFILES + 1), std::out_of_range);
}

TEST_F(ProfileSlots, ResetAllReleasesEverySlotInUse) {
  // The slots are filled directly, so the count is set by hand. Slot 1 gets only a record and slot
  // 2 only a pattern, which shows that the reset clears both lists.
  nperfiles = 2;
  Profile_Record(1) = profile_with_reflections();
  tlvr::powder_patterns::New_Powder_Pattern(Profile_Pattern(2), 10);
  Plot_State.ProfilePRFactive = 1;
  Plot_State.PrfLoaded = true;
  Reset_All();
  EXPECT_EQ(nperfiles, 0);
  EXPECT_EQ(Plot_State.ProfilePRFactive, 0);
  EXPECT_FALSE(Plot_State.PrfLoaded);
  // Slots can still be read after the count has dropped to 0, since access does not depend on
  // nperfiles.
  EXPECT_EQ(Profile_Record(1).nref, 0);
  EXPECT_TRUE(Profile_Pattern(2).x.empty());
}

}  // namespace

namespace {

// Mode 1 sorts ascending, mode 2 descending, and modes 0 and 3 leave everything alone. The keys
// are rearranged along with the profiles. Equal keys keep their order: 2, 1, 2 gives p1, p0, p2. A
// NaN among the keys leaves both lists unsorted.
TEST_F(ProfileSlots, SortProfilesByKeys) {
  using namespace vantor2006;
  struct Case {
    int mode;
    std::vector<float> keys;
    std::vector<std::string> order;  // the titles afterwards
    std::vector<float> sorted;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {1, {3, 1, 2}, {"p1", "p2", "p0"}, {1, 2, 3}},
      {2, {3, 1, 2}, {"p0", "p2", "p1"}, {3, 2, 1}},
      {1, {2, 1, 2}, {"p1", "p0", "p2"}, {1, 2, 2}},
      {0, {3, 1, 2}, {"p0", "p1", "p2"}, {3, 1, 2}},
      {3, {3, 1, 2}, {"p0", "p1", "p2"}, {3, 1, 2}},
      {1, {2, nan, 1}, {"p0", "p1", "p2"}, {2, nan, 1}},
      {1, {5}, {"p0"}, {5}},
      {1, {}, {}, {}},
  };
  for (const auto& c : cases) {
    nperfiles = static_cast<int>(c.keys.size());
    // Titles count from 0 while slots count from 1, so slot 1 starts as "p0" and the title tells
    // where a profile came from.
    for (int k = 1; k <= nperfiles; ++k) Profile_Pattern(k).title = "p" + std::to_string(k - 1);
    std::vector<float> keys = c.keys;
    // The sort changes the keys in place, so it works on a copy of the case's own.
    Sort_Profiles(c.mode, keys);
    for (int k = 1; k <= nperfiles; ++k) {
      EXPECT_EQ(Profile_Pattern(k).title, c.order[static_cast<std::size_t>(k - 1)]) << c.mode << " slot " << k;
      const float want = c.sorted[static_cast<std::size_t>(k - 1)];
      // NaN compares unequal even to itself, so it needs its own check.
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(keys[static_cast<std::size_t>(k - 1)]));
      } else {
        EXPECT_EQ(keys[static_cast<std::size_t>(k - 1)], want);
      }
    }
  }
}

}  // namespace
