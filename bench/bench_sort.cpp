// Index sorts of 10^6 keys: random, already sorted, reversed and all equal.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tlvr_math_general.h"

namespace {

constexpr int key_count = 1000000;

// The benchmark arguments are cast straight to this type, so the order of the enumerators must
// agree with the argument values 0 to 3.
enum class Layout { random, sorted, reversed, equal };

std::vector<float> real_keys(Layout layout) {
  std::vector<float> keys(key_count);
  // The seed is fixed, so the three sorts start from the same random keys in every run.
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> dist(0.0f, 1.0f);
  for (int k = 0; k < key_count; ++k) {
    switch (layout) {
      case Layout::random: keys[static_cast<std::size_t>(k)] = dist(gen); break;
      // A float holds whole numbers exactly up to 16,777,216, so these million keys are all
      // distinct and strictly rising.
      case Layout::sorted: keys[static_cast<std::size_t>(k)] = static_cast<float>(k); break;
      // The keys fall from 1000000 at k = 0 to 1 at the last place, again without ties.
      case Layout::reversed: keys[static_cast<std::size_t>(k)] = static_cast<float>(key_count - k); break;
      case Layout::equal: keys[static_cast<std::size_t>(k)] = 1.0f; break;
    }
  }
  return keys;
}

void BM_sort_r(benchmark::State& state) {
  // The keys are const and the result goes to indx, so each pass sorts the same unsorted input.
  const auto keys = real_keys(static_cast<Layout>(state.range(0)));
  std::vector<int> indx;
  for (auto _ : state) {
    tlvr::math_general::sort_r(keys, key_count, indx);
    benchmark::DoNotOptimize(indx.data());
  }
}

void BM_sort_i(benchmark::State& state) {
  const auto reals = real_keys(static_cast<Layout>(state.range(0)));
  std::vector<int> keys(reals.size());
  for (std::size_t k = 0; k < reals.size(); ++k) keys[k] = static_cast<int>(reals[k] * 1.0e6f);
  std::vector<int> indx;
  for (auto _ : state) {
    tlvr::math_general::sort_i(keys, key_count, indx);
    benchmark::DoNotOptimize(indx.data());
  }
}

void BM_in_sort(benchmark::State& state) {
  const auto reals = real_keys(static_cast<Layout>(state.range(0)));
  std::vector<int> id(reals.size()), p(reals.size());
  for (std::size_t k = 0; k < reals.size(); ++k) {
    id[k] = static_cast<int>(reals[k] * 1.0e6f);
    // p starts as the identity permutation counted from 1: 1, 2, 3 up to key_count.
    p[k] = static_cast<int>(k) + 1;
  }
  std::vector<int> q;
  for (auto _ : state) {
    tlvr::math_general::in_sort(id, key_count, p, q);
    benchmark::DoNotOptimize(q.data());
  }
}

// Arguments: 0 random, 1 sorted, 2 reversed, 3 equal.
BENCHMARK(BM_sort_r)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_i)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_in_sort)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
