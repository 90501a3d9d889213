// Rank by singular values and linear dependence of a vector on the rows or
// columns of a matrix.
#include "tlvr_math_general.h"

#include <algorithm>  // max
#include <string>
#include <type_traits>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_math_general_internal.h"  // linear_dependence_tolerance

namespace tlvr::math_general {

using detail::linear_dependence_tolerance;

namespace {

template <class T>
int rank_of(const Matrix<T>& a, T tol) {
  Matrix<T> u = a;  // the decomposition overwrites its input
  std::vector<T> w(static_cast<std::size_t>(a.cols));
  Matrix<T> v(a.cols, a.cols);
  SVDcmp(u, std::span<T>(w), v);
  if (mathgen_error || a.cols < 1) return 0;
  int r = 0;
  for (T s : w)
    if (s > tol) ++r;
  return r;
}

// Element conversions into the double work matrix: integers pass through
// single precision first.
double widened(float x) { return static_cast<double>(x); }
double widened(int x) { return static_cast<double>(static_cast<float>(x)); }

template <class E>
void linear_dependent(const char* routine, std::span<const E> a, int na, const Matrix<E>& b, int nb, int mb,
                      bool& dep) {
  constexpr bool is_complex = std::is_same_v<E, std::complex<float>>;
  init_err_mathgen();
  dep = true;
  if (na < 0 || nb < 0 || mb < 0 || nb > b.rows || mb > b.cols || static_cast<std::size_t>(na) > a.size()) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": Error in dimension of input matrix or vector");
    return;
  }
  const int order = (std::max(nb, mb) + 1) * (is_complex ? 2 : 1);
  auto A = [&](int i) -> const E& { return a[zero_based(i)]; };
  if (na == mb) {
    // Rows case: nb + 1 vectors of dimension mb.
    if (nb >= mb) return;
    Matrix<double> wk(order, order);
    for (int j = 1; j <= mb; ++j) {
      if constexpr (is_complex) {
        for (int i = 1; i <= nb; ++i) {
          const E z = b(i, j);
          wk(i, j) = z.real();
          wk(i, mb + j) = z.imag();
          wk(nb + i, j) = -z.imag();
          wk(nb + i, mb + j) = z.real();
        }
        wk(2 * nb + 1, j) = A(j).real();
        wk(2 * nb + 1, mb + j) = A(j).imag();
        wk(2 * nb + 2, j) = -A(j).imag();
        wk(2 * nb + 2, mb + j) = A(j).real();
      } else {
        for (int i = 1; i <= nb; ++i) wk(i, j) = widened(b(i, j));
        wk(nb + 1, j) = widened(A(j));
      }
    }
    int k = 0;
    rank_dp(wk, linear_dependence_tolerance, k);
    if (k == (is_complex ? 2 * nb + 2 : nb + 1)) dep = false;
  } else if (na == nb) {
    // Columns case: mb + 1 vectors of dimension nb.
    if (mb >= nb) return;
    Matrix<double> wk(order, order);
    for (int i = 1; i <= nb; ++i) {
      if constexpr (is_complex) {
        for (int j = 1; j <= mb; ++j) {
          const E z = b(i, j);
          wk(i, j) = z.real();
          wk(nb + i, j) = z.imag();
          wk(i, mb + j) = -z.imag();
          wk(nb + i, mb + j) = z.real();
        }
        wk(i, 2 * mb + 1) = A(i).real();
        wk(nb + i, 2 * mb + 1) = A(i).imag();
        wk(i, 2 * mb + 2) = -A(i).imag();
        wk(nb + i, 2 * mb + 2) = A(i).real();
      } else {
        for (int j = 1; j <= mb; ++j) wk(i, j) = widened(b(i, j));
        wk(i, mb + 1) = widened(A(i));
      }
    }
    int k = 0;
    rank_dp(wk, linear_dependence_tolerance, k);
    if (k == (is_complex ? 2 * mb + 2 : mb + 1)) dep = false;
  } else {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": input dimension of vector incompatible with matrix");
  }
}

}  // namespace

void rank_dp(const Matrix<double>& a, double tol, int& r) { r = rank_of(a, tol); }

void rank_sp(const Matrix<float>& a, float tol, int& r) { r = rank_of(a, tol); }

void Linear_DependentC(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b,
                       int nb, int mb, bool& dep) {
  linear_dependent("Linear_DependentC", a, na, b, nb, mb, dep);
}

void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dep) {
  linear_dependent("Linear_DependentI", a, na, b, nb, mb, dep);
}

void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dep) {
  linear_dependent("Linear_DependentR", a, na, b, nb, mb, dep);
}

}  // namespace tlvr::math_general
