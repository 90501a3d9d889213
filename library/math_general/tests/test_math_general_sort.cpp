// Index sorts, the stable position sort and the text sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tlvr_math_general.h"

using namespace tlvr::math_general;

namespace {

// True when indx is a permutation of 1..n ordering the keys.
template <class Key>
::testing::AssertionResult orders(const std::vector<Key>& arr, int n, const std::vector<int>& indx) {
  // The size comes first because both loops below read indx[k] for k up to n - 1. A negative n
  // becomes a huge unsigned value here and so fails as well.
  if (indx.size() != static_cast<std::size_t>(n)) return ::testing::AssertionFailure() << "size " << indx.size();
  // Sorting a copy turns the permutation test into a comparison with 1..n: {2, 3, 1} becomes {1,
  // 2, 3}, while a repeated or zero position leaves a mismatch. Passing it also keeps the
  // subscripts indx[k] - 1 below within 0..n-1.
  std::vector<int> seen(indx);
  std::sort(seen.begin(), seen.end());
  for (int k = 0; k < n; ++k)
    if (seen[static_cast<std::size_t>(k)] != k + 1) return ::testing::AssertionFailure() << "not a permutation";
  // A step fails when a key is less than the one before it, so equal keys pass in either order and
  // stability is not tested here.
  for (int k = 1; k < n; ++k)
    if (arr[static_cast<std::size_t>(indx[static_cast<std::size_t>(k)] - 1)] <
        arr[static_cast<std::size_t>(indx[static_cast<std::size_t>(k - 1)] - 1)])
      return ::testing::AssertionFailure() << "out of order at " << k + 1;
  return ::testing::AssertionSuccess();
}

// Keys n, n - 1, ..., 1, whose one ascending order is the positions n down to 1. Whole numbers up
// to 2^24 are exact in float, so the 200000 keys used below are all distinct.
std::vector<float> reversed_reals(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(n - k);
  return v;
}

}  // namespace

// The expected lists hold 1-based positions, smallest key first, not ranks: for {3, 1, 2} the
// smallest key is at position 2, the next at 3 and the largest at 1, giving {2, 3, 1}. Within each
// case the keys are distinct, so just one answer is right.
TEST(IndexSort, SmallCasesGiveTheExpectedOrder) {
  struct Case {
    const char* what;
    std::vector<float> keys;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"one", {4.0f}, {1}},
      {"three", {3.0f, 1.0f, 2.0f}, {2, 3, 1}},
      {"insertion path with negatives", {0.5f, -2.0f, 7.0f, -1.0f, 3.0f}, {2, 4, 1, 5, 3}},
      {"partition path", {9, 1, 8, 2, 7, 3, 6, 4, 5, 0}, {10, 2, 4, 6, 8, 9, 7, 5, 3, 1}},
  };
  for (const auto& c : cases) {
    // The stale entry shows that the output is resized to the key count; in the empty case it has
    // to disappear.
    std::vector<int> indx{99};
    sort_r(c.keys, static_cast<int>(c.keys.size()), indx);
    EXPECT_EQ(indx, c.expected) << c.what;
    EXPECT_FALSE(mathgen_error) << c.what;
  }
}

TEST(IndexSort, LargeAndDegenerateInputsAreFullyOrdered) {
  // The seed fixes the generator, but the standard leaves the algorithm of
  // uniform_int_distribution to the library, so keys can differ between platforms. The checks
  // therefore test the order and compare with no stored result.
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> few(0, 5);
  // Differences of such keys need not fit in an int (INT_MAX - INT_MIN does not), so an order
  // found by subtracting keys would break here.
  std::uniform_int_distribution<int> wide(INT_MIN, INT_MAX);
  struct Case {
    const char* what;
    std::vector<int> keys;
  };
  std::vector<Case> cases;
  cases.push_back({"eight equal keys", std::vector<int>(8, 5)});
  std::vector<int> ties(5000), spread(5000), sorted(5000), organ(5001);
  for (auto& k : ties) k = few(gen);
  for (auto& k : spread) k = wide(gen);
  for (int k = 0; k < 5000; ++k) sorted[static_cast<std::size_t>(k)] = k;
  // Rises from 0 to 2500 and falls back to 0, so each value but the peak occurs twice; the loop
  // includes k = 5000, hence 5001 elements.
  for (int k = 0; k <= 5000; ++k) organ[static_cast<std::size_t>(k)] = std::min(k, 5000 - k);
  cases.push_back({"many ties", ties});
  cases.push_back({"full integer range", spread});
  cases.push_back({"already sorted", sorted});
  cases.push_back({"organ pipe", organ});
  for (const auto& c : cases) {
    std::vector<int> indx;
    sort_i(c.keys, static_cast<int>(c.keys.size()), indx);
    EXPECT_TRUE(orders(c.keys, static_cast<int>(c.keys.size()), indx)) << c.what;
    EXPECT_FALSE(mathgen_error) << c.what;
  }
  const auto rev = reversed_reals(200000);
  std::vector<int> indx;
  sort(rev, 200000, indx);
  EXPECT_FALSE(mathgen_error) << mathgen_error_message;
  EXPECT_TRUE(orders(rev, 200000, indx));
  // The last key, 1.0, is the smallest, so its position 200000 leads and position 1 comes last.
  EXPECT_EQ(indx.front(), 200000);
  EXPECT_EQ(indx.back(), 1);
}

TEST(IndexSort, OnlyTheLeadingKeysTakePartAndKeysStayUnchanged) {
  // The two keys past the count are the smallest, so if they took part, positions 6 and 5 would
  // lead the result.
  const std::vector<int> keys = {4, 3, 2, 1, -100, -200};
  const std::vector<int> copy = keys;
  std::vector<int> indx;
  sort_i(keys, 4, indx);
  EXPECT_EQ(indx, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(keys, copy);
}

TEST(IndexSort, RefusesACountOutsideTheKeys) {
  const std::vector<float> keys = {1.0f, 2.0f};
  // One count above the two keys and one below zero; a refusal must also empty indx, whose old
  // entry 7 would otherwise pass for a result.
  for (int n : {3, -1}) {
    std::vector<int> indx{7};
    sort_r(keys, n, indx);
    EXPECT_TRUE(mathgen_error) << n;
    EXPECT_NE(mathgen_error_message.find("SORT"), std::string::npos);
    EXPECT_TRUE(indx.empty());
  }
  std::vector<int> indx;
  sort_r(keys, 2, indx);
  EXPECT_FALSE(mathgen_error) << "a later call clears the error state";
}

TEST(IndexSort, KeysThatDoNotCompareStayInsideTheArray) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> keys(100);
  // Comparisons with a NaN are false, so these keys, 34 of the 100, have no defined place. The
  // test asks just that the result still holds each position 1..100 once.
  for (int k = 0; k < 100; ++k) keys[static_cast<std::size_t>(k)] = (k % 3 == 0) ? nan : static_cast<float>(100 - k);
  std::vector<int> indx;
  sort_r(keys, 100, indx);
  std::vector<int> seen(indx);
  std::sort(seen.begin(), seen.end());
  std::vector<int> all(100);
  for (int k = 0; k < 100; ++k) all[static_cast<std::size_t>(k)] = k + 1;
  EXPECT_EQ(seen, all);
}

TEST(InSort, StableOrderOfPositionsByKey) {
  struct Case {
    const char* what;
    std::vector<int> id;
    std::vector<int> p;
    // Number of leading entries of p to order. With id {2, 1}, p {1, 2} and n = 1 the answer is
    // {1}, although position 2 has the smaller key.
    int n;
    std::vector<int> expected;
  };
  // The result holds entries of p, ordered by the key each points to, with ties in the order p
  // lists them. For id {30, 10, 20, 10} and p {4, 3, 2, 1} the keys read 10, 20, 10, 30, so 4
  // stays ahead of 2 and the result is {4, 2, 3, 1}.
  const std::vector<Case> cases = {
      {"textbook", {30, 10, 20, 10}, {1, 2, 3, 4}, 4, {2, 4, 3, 1}},
      {"positions in another order keep it for ties", {30, 10, 20, 10}, {4, 3, 2, 1}, 4, {4, 2, 3, 1}},
      {"subset of positions", {5, 1, 5, 0, 9}, {3, 5, 1}, 3, {3, 1, 5}},
      {"only leading n positions", {2, 1}, {1, 2}, 1, {1}},
      {"sparse keys at the ends of the integer range", {INT_MAX, INT_MIN, 0, INT_MIN}, {1, 2, 3, 4}, 4, {2, 4, 3, 1}},
      {"empty", {1}, {1}, 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> q;
    in_sort(c.id, c.n, c.p, q);
    EXPECT_EQ(q, c.expected) << c.what;
    EXPECT_FALSE(mathgen_error) << c.what;
  }
}

TEST(InSort, CountingAndComparisonPathsAgreeWithAStableSort) {
  std::mt19937 gen(7);
  // A spread of 3 gives at most seven distinct keys among 2000, hence long ties; the other gives a
  // key range far wider than the number of keys.
  for (int spread : {3, 100000000}) {
    std::uniform_int_distribution<int> dist(-spread, spread);
    std::vector<int> id(2000);
    for (auto& k : id) k = dist(gen);
    std::vector<int> p(2000);
    // Descending positions make ties come out from high to low, so a sort that broke ties by
    // position number would fail.
    for (int k = 0; k < 2000; ++k) p[static_cast<std::size_t>(k)] = 2000 - k;
    std::vector<int> expected = p;
    std::stable_sort(expected.begin(), expected.end(), [&](int x, int y) {
      return id[static_cast<std::size_t>(x - 1)] < id[static_cast<std::size_t>(y - 1)];
    });
    std::vector<int> q;
    in_sort(id, 2000, p, q);
    EXPECT_EQ(q, expected) << "spread " << spread;
  }
}

TEST(InSort, RefusesPositionsOutsideTheKeys) {
  const std::vector<int> id = {1, 2, 3};
  struct Case {
    std::vector<int> p;
    int n;
  };
  // In turn: a position above the three keys, a position below 1, a count larger than p, and a
  // negative count.
  for (const auto& c : std::vector<Case>{{{1, 4}, 2}, {{0, 1}, 2}, {{1, 2}, 3}, {{1}, -2}}) {
    std::vector<int> q{42};
    in_sort(id, c.n, c.p, q);
    EXPECT_TRUE(mathgen_error);
    EXPECT_NE(mathgen_error_message.find("in_sort"), std::string::npos);
    EXPECT_EQ(q, std::vector<int>{42}) << "nothing written";
  }
}

TEST(SortStrings, LexicalOrderWithBlankPadding) {
  struct Case {
    const char* what;
    std::vector<std::string> in;
    std::vector<std::string> expected;
  };
  // A shorter text compares as if filled with blanks, code 32. A tab is 9 and '!' is 33, so "ab\t"
  // precedes "ab" and "ab!" follows it.
  const std::vector<Case> cases = {
      {"one-letter texts", {"b", "a", "c", "a"}, {"a", "a", "b", "c"}},
      {"empty list", {}, {}},
      {"single", {"z"}, {"z"}},
      {"codes below blank sort before the padded shorter text", {"ab", "ab\t", "ab!"}, {"ab\t", "ab", "ab!"}},
      {"case by character code", {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
  };
  for (const auto& c : cases) {
    auto a = c.in;
    sort_strings(a);
    EXPECT_EQ(a, c.expected) << c.what;
  }
  std::vector<std::string> padded = {"Fe  ", "O", "Fe", "Cu  "};
  sort_strings(padded);
  EXPECT_EQ(padded[0], "Cu  ");
  EXPECT_TRUE(padded[1] == "Fe" || padded[1] == "Fe  ");
  EXPECT_TRUE(padded[2] == "Fe" || padded[2] == "Fe  ");
  // The two forms of Fe compare equal, so either may come first, but both must survive; this
  // rejects a result holding one of them twice.
  EXPECT_NE(padded[1], padded[2]);
  EXPECT_EQ(padded[3], "O");
  EXPECT_EQ(blank_padded_compare("Fe", "Fe   "), 0);
  EXPECT_GT(blank_padded_compare("Fe", "Fe\t"), 0);
}

TEST(SortStrings, LargeOrderedReversedAndEqualListsSortWithoutDeepRecursion) {
  const int n = 100000;
  std::vector<std::string> names(static_cast<std::size_t>(n));
  char buf[16];
  for (int k = 0; k < n; ++k) {
    // Zero padding to seven digits makes text order equal number order (N0000009 before N0000010),
    // so names is already the sorted answer for the three lists.
    std::snprintf(buf, sizeof buf, "N%07d", k);
    names[static_cast<std::size_t>(k)] = buf;
  }
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> equal(static_cast<std::size_t>(n), "Same");
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  for (auto* list : {&names, &reversed, &shuffled}) {
    auto a = *list;
    sort_strings(a);
    EXPECT_EQ(a, names);
  }
  auto e = equal;
  sort_strings(e);
  EXPECT_EQ(e, equal);
}

TEST(Partition, SplitsAboutTheFirstText) {
  const std::vector<std::vector<std::string>> cases = {
      {"m", "a", "z", "b", "y"}, {"a", "b", "c"}, {"c", "b", "a"}, {"q", "q", "q", "q"}, {"x"}, {"b", "a"}};
  for (const auto& c : cases) {
    auto a = c;
    int marker = 0;
    partition(a, marker);
    // marker is the 1-based start of the right part, so the left part is the first marker - 1
    // texts. It must be at least 2, or max_element below would be given an empty range and its end
    // iterator dereferenced.
    ASSERT_GE(marker, 2);
    // The right part must hold a text too, except for a single text, where marker may be 2 and the
    // right part is empty.
    ASSERT_LE(marker, static_cast<int>(a.size()) + (a.size() == 1 ? 1 : 0));
    auto left_max = *std::max_element(a.begin(), a.begin() + marker - 1);
    // Equal texts may fall on both sides, as the four "q" must.
    for (auto it = a.begin() + marker - 1; it != a.end(); ++it) EXPECT_LE(left_max, *it);
    std::vector<std::string> before = c, after = a;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "the texts are only rearranged";
  }
}
