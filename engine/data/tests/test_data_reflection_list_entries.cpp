// The entries of a generated list against a brute-force enumeration of the
// satellites: every H = +-h + k within the range once (H and -H counted as
// one), the origin satellites first, no reflection itself with Irf -1, and
// the layer rule.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>  // abs
#include <set>
#include <vector>

#include "tlvr_engine_data_reflection_list_entries.h"

namespace {

using namespace tlvr::engine::detail;
using Key = std::array<long, 3>;

// H and -H as one key on a grid of 1e-3.
Key canonical(const std::array<float, 3>& h) {
  Key a{}, b{};
  for (int i = 0; i < 3; ++i) {
    a[static_cast<std::size_t>(i)] = std::lround(h[static_cast<std::size_t>(i)] * 1000.0f);
    b[static_cast<std::size_t>(i)] = -a[static_cast<std::size_t>(i)];
  }
  return std::max(a, b);
}

float norm2(const std::array<float, 3>& h) { return h[0] * h[0] + h[1] * h[1] + h[2] * h[2]; }

// One of each Friedel pair in a box of indices.
std::vector<Generated_Reflection> friedel_box(int n) {
  std::vector<Generated_Reflection> list;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        const std::array<int, 3> x = {h, k, l};
        if (x > std::array<int, 3>{0, 0, 0}) list.push_back({x, 2});
      }
  return list;
}

TEST(ReflectionEntries, SatellitesAgreeWithABruteForceEnumeration) {
  const float limit = 7.0f;  // |H|^2 range of a unit cubic cell
  const std::vector<Generated_Reflection> generated = friedel_box(3);
  struct Case {
    std::vector<std::array<float, 3>> k;
    bool satellites_only;
  };
  const std::vector<Case> cases = {{{{0.5f, 0.0f, 0.0f}}, false},
                                   {{{0.5f, 0.0f, 0.0f}}, true},
                                   {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.25f}}, true},
                                   {{{0.0f, 0.0f, 0.0f}, {0.3f, 0.1f, 0.0f}}, false},
                                   {{}, false}};
  for (const Case& c : cases) {
    Satellite_Rules rules;
    rules.k = c.k;
    rules.satellites_only = c.satellites_only;
    std::vector<Entry_Candidate> made;
    Enumerate_Reflection_Entries(generated, rules, [&](const Entry_Candidate& e) {
      if (!e.origin && norm2(e.H) > limit) return false;
      made.push_back(e);
      return true;
    });
    // Brute force: the reflections themselves, h + k and -h + k for every
    // vector, and the non-zero vectors themselves.
    std::set<Key> expected;
    for (const std::array<float, 3>& k : c.k)
      if (norm2(k) > 0.0f) expected.insert(canonical(k));
    for (const Generated_Reflection& g : generated) {
      const std::array<float, 3> h = {float(g.hkl[0]), float(g.hkl[1]), float(g.hkl[2])};
      if (!c.satellites_only && norm2(h) <= limit) expected.insert(canonical(h));
      for (const std::array<float, 3>& k : c.k)
        for (float sg : {1.0f, -1.0f}) {
          const std::array<float, 3> s = {sg * h[0] + k[0], sg * h[1] + k[1], sg * h[2] + k[2]};
          if (norm2(s) <= limit) expected.insert(canonical(s));
        }
    }
    std::set<Key> got;
    for (const Entry_Candidate& e : made) got.insert(canonical(e.H));
    EXPECT_EQ(got, expected) << c.k.size();
    EXPECT_EQ(made.size(), got.size()) << "a duplicate was entered";
    // Origin satellites come first; Irf -1 enters no vector 0.
    std::size_t origins = 0;
    while (origins < made.size() && made[origins].origin) ++origins;
    std::size_t nonzero = 0;
    for (const std::array<float, 3>& k : c.k) nonzero += norm2(k) > 0.0f ? 1 : 0;
    EXPECT_EQ(origins, nonzero);
    for (const Entry_Candidate& e : made) {
      EXPECT_TRUE(!c.satellites_only || e.vector != 0);
      EXPECT_TRUE(!e.origin || e.progenitor == (std::array<int, 3>{0, 0, 0}));
    }
  }
}

// A propagation vector of the reciprocal lattice (here (0, 0, 1) and (1, 0,
// -1) of a primitive cell) describes the structure of the zero vector: the
// entries are those the zero vector gives, each reflection once with its own
// multiplicity and, as a satellite, the progenitor that the vector carries to
// it; with the reflections themselves entered, no satellite falls on them.
// Before, its satellites h + k took the place of the reflections they fell
// on, with the multiplicity of h and an origin satellite k first.
TEST(ReflectionEntries, AVectorOfTheReciprocalLatticeGivesTheEntriesOfTheZeroVector) {
  std::vector<Generated_Reflection> generated = friedel_box(2);
  // Multiplicities that tell the reflections apart.
  for (Generated_Reflection& g : generated) g.multiplicity = 2 + 3 * std::abs(g.hkl[0]) + 5 * std::abs(g.hkl[1]) + 7 * std::abs(g.hkl[2]);
  const auto entries = [&](const std::vector<std::array<float, 3>>& k, const std::vector<bool>& lattice,
                           bool satellites_only, bool opposite_only = false) {
    Satellite_Rules rules;
    rules.k = k;
    rules.lattice = lattice;
    rules.satellites_only = satellites_only;
    rules.opposite_only = opposite_only;
    std::vector<Entry_Candidate> made;
    Enumerate_Reflection_Entries(generated, rules, [&](const Entry_Candidate& e) {
      made.push_back(e);
      return true;
    });
    return made;
  };
  struct Case {
    const char* name;
    std::vector<std::array<float, 3>> k;
    std::vector<bool> lattice;
    bool satellites_only;
  };
  const std::array<float, 3> zero{}, half = {0.5f, 0.0f, 0.0f};
  const std::vector<Case> cases = {
      {"(0 0 1), Irf 0", {{0.0f, 0.0f, 1.0f}}, {true}, false},
      {"(0 0 1), Irf -1", {{0.0f, 0.0f, 1.0f}}, {true}, true},
      {"(1 0 -1) after (1/2 0 0)", {half, {1.0f, 0.0f, -1.0f}}, {false, true}, false},
      {"(1 0 -1) after (1/2 0 0), Irf -1", {half, {1.0f, 0.0f, -1.0f}}, {false, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::array<float, 3>> zeroed = c.k;
    for (std::size_t v = 0; v < zeroed.size(); ++v)
      if (c.lattice[v]) zeroed[v] = zero;
    const std::vector<Entry_Candidate> got = entries(c.k, c.lattice, c.satellites_only);
    const std::vector<Entry_Candidate> want = entries(zeroed, std::vector<bool>(zeroed.size(), false), c.satellites_only);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(got.empty());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Entry_Candidate &a = got[i], &b = want[i];
      EXPECT_EQ(a.H, b.H) << i;
      EXPECT_EQ(a.vector, b.vector) << i;
      EXPECT_EQ(a.multiplicity, b.multiplicity) << i;
      EXPECT_EQ(a.origin, b.origin) << i;
      // The progenitor and the vector of the entry give its indices H.
      const std::array<float, 3> k = a.vector == 0 ? zero : c.k[static_cast<std::size_t>(a.vector - 1)];
      for (std::size_t q = 0; q < 3; ++q)
        EXPECT_FLOAT_EQ(static_cast<float>(a.progenitor[q]) + k[q], a.H[q]) << i << " component " << q;
    }
  }
  // Where only H = -S counts as a duplicate (the negative-Nvk mark with
  // EFF_MOMENT), the satellites on the reflections themselves are not
  // entered either: the entries are those of the phase without vectors.
  const std::vector<Entry_Candidate> plain = entries({}, {}, false);
  for (const std::array<float, 3>& k : {zero, std::array<float, 3>{0.0f, 0.0f, 1.0f}}) {
    const std::vector<Entry_Candidate> got = entries({k, {-k[0], -k[1], -k[2]}}, {true, true}, false, true);
    ASSERT_EQ(got.size(), plain.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].H, plain[i].H) << i;
      EXPECT_EQ(got[i].vector, 0) << i;
      EXPECT_EQ(got[i].multiplicity, plain[i].multiplicity) << i;
    }
  }
}

TEST(ReflectionEntries, LayerRuleAndUnpackableIndices) {
  struct Case {
    std::array<int, 3> hkl;
    int kind, order;
    bool kept;
  };
  const std::vector<Case> cases = {{{0, 0, 1}, 3, 2, false}, {{0, 0, 2}, 3, 2, true}, {{0, 0, 3}, 3, 2, false},
                                   {{1, 0, 1}, 3, 2, true},  {{0, 3, 0}, 2, 3, true}, {{0, 4, 0}, 2, 3, false},
                                   {{5, 0, 0}, 1, 2, false}, {{5, 0, 0}, 0, 0, true}};
  for (const Case& c : cases) EXPECT_EQ(Passes_Layer_Rule(c.hkl, c.kind, c.order), c.kept) << c.hkl[0] << c.hkl[1] << c.hkl[2];
  std::vector<Entry_Candidate> made;
  const std::vector<Generated_Reflection> generated = {{{128, 0, 0}, 2}, {{127, 0, 0}, 2}, {{0, 0, 1}, 2}};
  Satellite_Rules rules;
  rules.layer_kind = 3;
  rules.layer_order = 2;
  Enumerate_Reflection_Entries(generated, rules, [&](const Entry_Candidate& e) {
    made.push_back(e);
    return true;
  });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].progenitor, (std::array<int, 3>{127, 0, 0}));
}


// Satellites within the duplicate tolerance are one entry only when the
// tables say their vectors can give one point: k and -k 1e-5 from (1/2 0 0),
// not equivalent by the rule of the kind of a vector, put h - k and (h - 1 0
// 0) + k 2e-5 apart, and both are entered, as many entries as an
// incommensurate pair far from (1/2 0 0) gives; at (1/2 0 0) itself the
// satellites of -k are those of k, entered once, as without the tables.
// Before, the duplicate test merged the two points and the satellites of -k
// were lost.
TEST(ReflectionEntries, SatellitesOfVectorsThatCannotGiveOnePointAreBothEntered) {
  const std::vector<Generated_Reflection> generated = friedel_box(2);
  const auto entries = [&](float kx, bool opposites_equivalent, bool tables) {
    Satellite_Rules rules;
    rules.k = {{kx, 0.0f, 0.0f}, {-kx, 0.0f, 0.0f}};
    rules.lattice = {false, false};
    if (tables) {
      // Vector 0 (the reflections), 1 (k) and 2 (-k): k and -k one point
      // only when k is its own opposite.
      const char e = opposites_equivalent ? 1 : 0;
      rules.same_point = {{1, 0, 0}, {0, 1, e}, {0, e, 1}};
      rules.opposite_point = {{1, 0, 0}, {0, e, 1}, {0, 1, e}};
    }
    std::size_t made = 0;
    Enumerate_Reflection_Entries(generated, rules, [&](const Entry_Candidate&) {
      ++made;
      return true;
    });
    return made;
  };
  const std::size_t apart = entries(0.3f, false, true);
  EXPECT_EQ(entries(0.50001f, false, true), apart);
  EXPECT_LT(entries(0.50001f, false, false), apart);
  EXPECT_EQ(entries(0.5f, true, true), entries(0.5f, true, false));
  EXPECT_LT(entries(0.5f, true, true), apart);
}

}  // namespace
