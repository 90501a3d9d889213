// Symmetric and Hermitian eigenproblems with vectors for orders 50 to 300.
#include <benchmark/benchmark.h>

#include <complex>
#include <random>
#include <vector>

#include "tlvr_math_general.h"

namespace {

using tlvr::math_general::Matrix;

// The fixed seed makes each run solve the same matrix. Rows of the lower triangle are drawn in
// order, so the matrix of order 50 is the leading block of the one of order 100.
Matrix<float> random_symmetric(int n) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Matrix<float> a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) a(i, j) = a(j, i) = dist(gen);
  return a;
}

Matrix<std::complex<float>> random_hermitian(int n) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Matrix<std::complex<float>> a(n, n);
  for (int i = 1; i <= n; ++i) {
    // Stops short of the diagonal, which a Hermitian matrix must have real.
    for (int j = 1; j < i; ++j) {
      a(i, j) = std::complex<float>(dist(gen), dist(gen));
      a(j, i) = std::conj(a(i, j));
    }
    // Assigning a float sets the imaginary part to zero.
    a(i, i) = dist(gen);
  }
  return a;
}

void BM_Diagonalize_SYMM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto a = random_symmetric(n);
  std::vector<float> values;
  // Values and vectors live outside the loop, so their storage can carry over between passes.
  Matrix<float> vectors;
  for (auto _ : state) {
    tlvr::math_general::Diagonalize_SYMM(a, n, values, vectors);
    benchmark::DoNotOptimize(vectors.data.data());
  }
}

// Solves the same matrices as BM_Diagonalize_SYMM without asking for vectors, so the difference in
// time at one order is the cost of the vectors.
void BM_Diagonalize_SYMM_values(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto a = random_symmetric(n);
  std::vector<float> values;
  for (auto _ : state) {
    tlvr::math_general::Diagonalize_SYMM(a, n, values);
    benchmark::DoNotOptimize(values.data());
  }
}

void BM_Diagonalize_HERM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto a = random_hermitian(n);
  std::vector<float> values;
  Matrix<std::complex<float>> vectors;
  for (auto _ : state) {
    tlvr::math_general::Diagonalize_HERM(a, n, values, vectors);
    benchmark::DoNotOptimize(vectors.data.data());
  }
}

// Six orders, 50 to 300 in steps of 50, the same for all three so that their times can be
// compared.
BENCHMARK(BM_Diagonalize_SYMM)->DenseRange(50, 300, 50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Diagonalize_SYMM_values)->DenseRange(50, 300, 50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Diagonalize_HERM)->DenseRange(50, 300, 50)->Unit(benchmark::kMillisecond);

}  // namespace
