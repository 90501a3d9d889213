// Sorting: index sorts by quicksort with an explicit stack, a stable counting
// sort of positions, and a quicksort of blank-padded texts.
#include "tlvr_math_general.h"

#include <algorithm>  // sort, stable_sort, swap
#include <array>
#include <cstdint>
#include <numeric>  // iota

#include "tlvr_error_state.h"

namespace tlvr::math_general {

namespace {

// Subarrays shorter than this (ir - l < 7) are finished by straight insertion.
constexpr int insertion_limit = 7;
// Pending subarray bounds: 25 pairs.
constexpr int stack_size = 50;

// A counting sort is used while the keys span at most this many values per
// position (plus a small constant); wider spreads sort by comparison, so sparse
// keys never cost memory in proportion to their spread.
constexpr std::int64_t counting_span_per_key = 4;
constexpr std::int64_t counting_span_floor = 1024;

// Quicksort with median-of-three pivots and an explicit stack of pending
// subarrays; the smaller part is always processed first. Positions and the
// stack hold numbers from 1.
template <class Key>
void index_sort(std::span<const Key> arr, int n, std::vector<int>& indx) {
  init_err_mathgen();
  if (n < 0 || static_cast<std::size_t>(n) > arr.size()) {
    raise_error(mathgen_error, mathgen_error_message,
                " SORT: number of keys n=" + std::to_string(n) + " outside 0.." +
                    std::to_string(arr.size()));
    indx.clear();
    return;
  }
  indx.resize(static_cast<std::size_t>(n));
  std::iota(indx.begin(), indx.end(), 1);

  auto ix = [&](int pos) -> int& { return indx[static_cast<std::size_t>(pos - 1)]; };
  auto key = [&](int pos) { return arr[static_cast<std::size_t>(ix(pos) - 1)]; };

  std::array<int, stack_size> stack{};
  auto st = [&](int k) -> int& { return stack[static_cast<std::size_t>(k - 1)]; };
  int jstack = 0;
  int l = 1;
  int ir = n;
  for (;;) {
    if (ir - l < insertion_limit) {
      for (int j = l + 1; j <= ir; ++j) {
        const int t = ix(j);
        const Key a = arr[static_cast<std::size_t>(t - 1)];
        int i = j - 1;
        while (i >= 1 && key(i) > a) {
          ix(i + 1) = ix(i);
          --i;
        }
        ix(i + 1) = t;
      }
      if (jstack == 0) return;
      ir = st(jstack);
      l = st(jstack - 1);
      jstack -= 2;
      continue;
    }
    const int k = (l + ir) / 2;
    // Median of three: afterwards arr(indx(l)) <= arr(indx(l+1)) <= arr(indx(ir))
    // and the median at l+1 is the pivot. Taking the pivot from l+1, with l and
    // ir as sentinels, keeps ordered and reversed keys at n log n.
    std::swap(ix(k), ix(l + 1));
    if (key(l) > key(ir)) std::swap(ix(l), ix(ir));
    if (key(l + 1) > key(ir)) std::swap(ix(l + 1), ix(ir));
    if (key(l) > key(l + 1)) std::swap(ix(l), ix(l + 1));
    const int t = ix(l + 1);
    const Key a = arr[static_cast<std::size_t>(t - 1)];
    int i = l + 1;
    int j = ir;
    // The explicit bounds keep the scans inside the subarray even for keys
    // that do not compare (NaN).
    for (;;) {
      do ++i; while (i < ir && key(i) < a);
      do --j; while (j > l && key(j) > a);
      if (j < i) break;
      std::swap(ix(i), ix(j));
    }
    ix(l + 1) = ix(j);
    ix(j) = t;
    jstack += 2;
    if (jstack > stack_size) {
      raise_error(mathgen_error, mathgen_error_message, " NSTACK too small in SORT");
      return;
    }
    if (ir - i + 1 < j - l) {
      st(jstack - 1) = l;
      st(jstack) = j - 1;
      l = i;
    } else {
      st(jstack - 1) = i;
      st(jstack) = ir;
      ir = j - 1;
    }
  }
}

bool padded_less(const std::string& a, const std::string& b) { return blank_padded_compare(a, b) < 0; }

// Moves the median of the first, middle and last texts to the front, where
// partition takes its pivot: ordered and reversed input then split evenly.
void median_of_three_to_front(std::span<std::string> a) {
  const std::size_t last = a.size() - 1;
  const std::size_t mid = last / 2;
  if (padded_less(a[mid], a[0])) std::swap(a[mid], a[0]);
  if (padded_less(a[last], a[0])) std::swap(a[last], a[0]);
  if (padded_less(a[last], a[mid])) std::swap(a[last], a[mid]);
  std::swap(a[0], a[mid]);
}

}  // namespace

void sort_i(std::span<const int> arr, int n, std::vector<int>& indx) { index_sort(arr, n, indx); }

void sort_r(std::span<const float> arr, int n, std::vector<int>& indx) { index_sort(arr, n, indx); }

void in_sort(std::span<const int> id, int n, std::span<const int> p, std::vector<int>& q) {
  init_err_mathgen();
  if (n < 0 || static_cast<std::size_t>(n) > p.size()) {
    raise_error(mathgen_error, mathgen_error_message,
                " in_sort: number of positions n=" + std::to_string(n) + " outside 0.." +
                    std::to_string(p.size()));
    return;
  }
  const auto count = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] < 1 || static_cast<std::size_t>(p[i]) > id.size()) {
      raise_error(mathgen_error, mathgen_error_message,
                  " in_sort: position p(" + std::to_string(i + 1) + ")=" + std::to_string(p[i]) +
                      " outside the key array 1.." + std::to_string(id.size()));
      return;
    }
  }
  auto key_of = [&](int pos) { return id[static_cast<std::size_t>(pos - 1)]; };
  std::vector<int> result(p.begin(), p.begin() + n);
  if (n > 1) {
    // Only the keys that take part set the span.
    const auto [lo, hi] = std::minmax_element(result.begin(), result.end(),
                                              [&](int x, int y) { return key_of(x) < key_of(y); });
    const std::int64_t kmin = key_of(*lo);
    const std::int64_t span = static_cast<std::int64_t>(key_of(*hi)) - kmin + 1;
    if (span <= counting_span_per_key * n + counting_span_floor) {
      // Exclusive running sums of the counts give each key its first slot.
      std::vector<int> slot(static_cast<std::size_t>(span), 0);
      for (int pos : result) ++slot[static_cast<std::size_t>(key_of(pos) - kmin)];
      int before = 0;
      for (int& c : slot) {
        const int here = c;
        c = before;
        before += here;
      }
      for (std::size_t i = 0; i < count; ++i) {
        const int pos = p[i];
        result[static_cast<std::size_t>(slot[static_cast<std::size_t>(key_of(pos) - kmin)]++)] = pos;
      }
    } else {
      std::stable_sort(result.begin(), result.end(), [&](int x, int y) { return key_of(x) < key_of(y); });
    }
  }
  q = std::move(result);
}

void sort_strings(std::span<std::string> a) {
  // The smaller part is sorted by recursion and the larger one by the loop,
  // so the recursion depth stays below log2 of the size. Inputs that defeat
  // the median of three exhaust the depth budget and finish by std::sort.
  int budget = 2;
  for (std::size_t s = a.size(); s > 1; s /= 2) budget += 2;
  while (a.size() > 1) {
    if (budget-- == 0) {
      std::sort(a.begin(), a.end(), padded_less);
      return;
    }
    if (a.size() > 2) median_of_three_to_front(a);
    int iq = 0;
    partition(a, iq);
    const auto split = static_cast<std::size_t>(iq - 1);
    auto left = a.first(split);
    auto right = a.subspan(split);
    if (left.size() < right.size()) {
      sort_strings(left);
      a = right;
    } else {
      sort_strings(right);
      a = left;
    }
  }
}

void partition(std::span<std::string> a, int& marker) {
  if (a.empty()) {
    marker = 1;
    return;
  }
  const std::string x = a[0];
  // Hoare's scheme with positions numbered from 1: after each exchange the
  // texts left of i are not greater than x and those right of j not smaller,
  // so both scans stop inside a.
  int i = 0;
  int j = static_cast<int>(a.size()) + 1;
  auto at = [&](int pos) -> std::string& { return a[static_cast<std::size_t>(pos - 1)]; };
  for (;;) {
    do --j; while (padded_less(x, at(j)));
    do ++i; while (padded_less(at(i), x));
    if (i < j) {
      std::swap(at(i), at(j));
    } else if (i == j) {
      marker = i + 1;
      return;
    } else {
      marker = i;
      return;
    }
  }
}

int blank_padded_compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const auto ca = static_cast<unsigned char>(k < a.size() ? a[k] : ' ');
    const auto cb = static_cast<unsigned char>(k < b.size() ? b[k] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace tlvr::math_general
