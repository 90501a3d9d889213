// Ordering of a pattern's reflection list by position: one phase's block or
// all phases together, every per-reflection array moved along.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <span>
#include <type_traits>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

constexpr int all_phases = 1000;
constexpr int profile_columns = 6;
// The entries from which a list's columns are moved over the threads.
constexpr std::size_t threaded_entries = 8192;

// Position order with the keys that are not numbers after every number.
bool before(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Rewrites column[j] := old column[perm[j]] for the count entries.
template <class T>
void permute(std::span<T> column, const std::vector<int>& perm) {
  std::vector<T> copy(column.begin(), column.end());
  for (std::size_t j = 0; j < perm.size(); ++j) column[j] = std::move(copy[static_cast<std::size_t>(perm[j])]);
}

}  // namespace

void Sort_Reflections(int p, int nmax, int sel) {
  if (nmax <= 0) return;
  int first = 1;
  int count = 0;
  if (sel == all_phases) {
    for (int k = 1; k <= Run_Flags.Nph; ++k) count += Phase_Reflection_Count(k, p);
  } else {
    for (int k = 1; k < sel; ++k) first += Phase_Reflection_Count(k, p);
    count = Phase_Reflection_Count(sel, p);
  }
  Reflection_Arrays_Type& R = Reflection_Arrays;
  if (count <= 0 || !R.REFS.allocated()) return;
  const int rows = R.REFS.extent(0);
  count = std::min(count, rows - (first - 1));
  if (count <= 0) return;
  const std::size_t offset = static_cast<std::size_t>(first - 1);
  const std::size_t n = static_cast<std::size_t>(count);

  // Column 2 of REFS is the key.
  std::span<float> profiles = R.REFS.slice(p);
  const std::span<const float> key = profiles.subspan(static_cast<std::size_t>(rows) + offset, n);
  if (std::is_sorted(key.begin(), key.end(), before)) return;
  std::vector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 0);
  std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return before(key[a], key[b]); });

  // Each column is moved on its own: the columns are moved over the run's
  // threads.
  std::vector<std::function<void()>> moves;
  for (int c = 0; c < profile_columns; ++c)
    moves.emplace_back([&, c] {
      permute(profiles.subspan(static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + offset, n), perm);
    });
  For_Each_Engine_Array([&](std::string_view, Array_Shape shape, int, auto& array) {
    if (shape != Array_Shape::reflections && shape != Array_Shape::reflection_slots) return;
    if (!array.allocated() || p > array.upper(1) || array.extent(0) < first - 1 + count) return;
    moves.emplace_back([&array, p, offset, n, &perm] { permute(array.slice(p).subspan(offset, n), perm); });
  });
  // A short list is moved here: handing its columns to the threads would
  // cost more than moving them.
  if (n < threaded_entries) {
    for (const auto& move : moves) move();
    return;
  }
  const int columns = static_cast<int>(moves.size());
  Run_Blocks(
      columns, std::max(columns, 1), [&](int b, int) { moves[static_cast<std::size_t>(b)](); }, [](int, int) {});
}

void Clear_Reflection_Entry(int n, int p) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  if (n < 1) return;
  const std::size_t at = static_cast<std::size_t>(n - 1);
  For_Each_Engine_Array([&](std::string_view, Array_Shape shape, int, auto& array) {
    if (shape != Array_Shape::reflections && shape != Array_Shape::reflection_slots) return;
    if (!array.allocated() || p > array.upper(1) || array.extent(0) < n) return;
    using Value = typename std::decay_t<decltype(array.slice(p))>::value_type;
    array.slice(p)[at] = std::remove_const_t<Value>{};
  });
  if (!R.REFS.allocated() || p > R.REFS.upper(2) || R.REFS.extent(0) < n) return;
  const std::size_t rows = static_cast<std::size_t>(R.REFS.extent(0));
  const std::span<float> profiles = R.REFS.slice(p);
  for (std::size_t c = 0; c < static_cast<std::size_t>(profile_columns); ++c) profiles[c * rows + at] = 0.0f;
}

}  // namespace tlvr::engine
