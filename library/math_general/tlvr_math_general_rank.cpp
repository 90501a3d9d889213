// Rank by singular values and linear dependence of a vector on the rows or
// columns of a matrix.
#include "tlvr_math_general.h"

#include <algorithm>  // max, max_element
#include <cmath>      // abs, sqrt
#include <complex>
#include <string>
#include <type_traits>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_math_general_internal.h"  // linear_dependence_tolerance

namespace tlvr::math_general {

using detail::linear_dependence_tolerance;

namespace {

// The number of singular values of a above tol, or, with relative, above
// tol times the largest of them (a zero matrix has rank 0).
template <class T>
int rank_of(const Matrix<T>& a, T tol, bool relative = false) {
  Matrix<T> u = a;  // the decomposition overwrites its input
  std::vector<T> w(static_cast<std::size_t>(a.cols));
  Matrix<T> v(a.cols, a.cols);
  SVDcmp(u, std::span<T>(w), v);
  if (mathgen_error || a.cols < 1) return 0;
  const T bound = relative ? tol * *std::max_element(w.begin(), w.end()) : tol;
  int r = 0;
  for (T s : w)
    if (s > bound) ++r;
  return r;
}

// Element conversions into the double work matrix: integers pass through
// single precision first.
double widened(float x) { return static_cast<double>(x); }
double widened(int x) { return static_cast<double>(static_cast<float>(x)); }

double widened(double x) { return x; }

// An element in the double work matrix's precision, times a scale; a scale
// of 1 leaves the widened value exactly as it was.
template <class E>
auto scaled(const E& x, double scale) {
  if constexpr (std::is_same_v<E, float> || std::is_same_v<E, int>) {
    return scale == 1.0 ? widened(x) : widened(x) * scale;
  } else {
    const std::complex<double> z(widened(x.real()), widened(x.imag()));
    return scale == 1.0 ? z : z * scale;
  }
}

template <class E>
double magnitude(const E& x) {
  return std::abs(static_cast<std::conditional_t<std::is_same_v<E, int>, double, E>>(x));
}

// The norm of each row (rows) or column of the leading nb x mb block of b,
// then that of a(1..na); zero vectors keep the scale 1.
template <class E>
std::vector<double> inverse_norms(std::span<const E> a, int na, const Matrix<E>& b, int nb, int mb, bool rows) {
  std::vector<double> inverse;
  const int vectors = rows ? nb : mb;
  for (int v = 1; v <= vectors; ++v) {
    double sum = 0.0;
    for (int e = 1; e <= (rows ? mb : nb); ++e) {
      const double m = magnitude(rows ? b(v, e) : b(e, v));
      sum += m * m;
    }
    inverse.push_back(sum > 0.0 ? 1.0 / std::sqrt(sum) : 1.0);
  }
  double sum = 0.0;
  for (int e = 1; e <= na; ++e) {
    const double m = magnitude(a[zero_based(e)]);
    sum += m * m;
  }
  inverse.push_back(sum > 0.0 ? 1.0 / std::sqrt(sum) : 1.0);
  return inverse;
}

// The test of every member. By default singular values up to `tol` times
// the largest one count as zero: the bound is relative to the size of the
// vectors, so that a set and any multiple of it get the same verdict. With
// `unit_vectors` every vector is first scaled to unit length and `tol` is
// compared with the singular values of those, so that vectors of any
// magnitude, each on its own, are judged alike.
template <class E>
void linear_dependent(const char* routine, std::span<const E> a, int na, const Matrix<E>& b, int nb, int mb,
                      bool& dep, double tol = linear_dependence_tolerance, bool unit_vectors = false) {
  constexpr bool is_complex = !std::is_same_v<E, float> && !std::is_same_v<E, int>;
  init_err_mathgen();
  dep = true;
  if (na < 0 || nb < 0 || mb < 0 || nb > b.rows || mb > b.cols || static_cast<std::size_t>(na) > a.size()) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": Error in dimension of input matrix or vector");
    return;
  }
  const int order = (std::max(nb, mb) + 1) * (is_complex ? 2 : 1);
  if (na == mb) {
    // Rows case: nb + 1 vectors of dimension mb.
    if (nb >= mb) return;
    const std::vector<double> scale = unit_vectors ? inverse_norms(a, na, b, nb, mb, true)
                                               : std::vector<double>(static_cast<std::size_t>(nb) + 1, 1.0);
    const auto B = [&](int i, int j) { return scaled(b(i, j), scale[zero_based(i)]); };
    const auto A = [&](int j) { return scaled(a[zero_based(j)], scale.back()); };
    Matrix<double> wk(order, order);
    for (int j = 1; j <= mb; ++j) {
      if constexpr (is_complex) {
        for (int i = 1; i <= nb; ++i) {
          const auto z = B(i, j);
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
        for (int i = 1; i <= nb; ++i) wk(i, j) = B(i, j);
        wk(nb + 1, j) = A(j);
      }
    }
    const int k = rank_of(wk, tol, !unit_vectors);
    if (k == (is_complex ? 2 * nb + 2 : nb + 1)) dep = false;
  } else if (na == nb) {
    // Columns case: mb + 1 vectors of dimension nb.
    if (mb >= nb) return;
    const std::vector<double> scale = unit_vectors ? inverse_norms(a, na, b, nb, mb, false)
                                               : std::vector<double>(static_cast<std::size_t>(mb) + 1, 1.0);
    const auto B = [&](int i, int j) { return scaled(b(i, j), scale[zero_based(j)]); };
    const auto A = [&](int i) { return scaled(a[zero_based(i)], scale.back()); };
    Matrix<double> wk(order, order);
    for (int i = 1; i <= nb; ++i) {
      if constexpr (is_complex) {
        for (int j = 1; j <= mb; ++j) {
          const auto z = B(i, j);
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
        for (int j = 1; j <= mb; ++j) wk(i, j) = B(i, j);
        wk(i, mb + 1) = A(i);
      }
    }
    const int k = rank_of(wk, tol, !unit_vectors);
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

void Linear_DependentC(std::span<const std::complex<double>> a, int na, const Matrix<std::complex<double>>& b,
                       int nb, int mb, bool& dep, double relative_tolerance) {
  linear_dependent("Linear_DependentC", a, na, b, nb, mb, dep, relative_tolerance, true);
}

void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dep) {
  linear_dependent("Linear_DependentI", a, na, b, nb, mb, dep);
}

void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dep) {
  linear_dependent("Linear_DependentR", a, na, b, nb, mb, dep);
}

}  // namespace tlvr::math_general
