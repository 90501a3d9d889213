// LU decomposition and substitution in single and double precision;
// determinants and inversion in single precision.
#include "tlvr_math_general.h"

#include <algorithm>  // clamp, fill, max
#include <cmath>      // abs, frexp, ldexp, ilogb, scalbn, isfinite
#include <limits>
#include <string>
#include <utility>  // swap

#include "tlvr_error_state.h"
#include "tlvr_math_general_internal.h"  // lu_tiny_in, relative_pivot_tolerance(_in), complex_real_form

namespace tlvr::math_general {

using detail::complex_real_form;
using detail::lu_tiny_in;
using detail::relative_pivot_tolerance;
using detail::relative_pivot_tolerance_in;

namespace {

// The decomposition proper, one body for both precisions; indx may be null
// when the exchanges are not wanted. The caller has checked that a has at
// least n = rows columns. A row without a non-zero element, or a pivot that
// is negligible against the largest element of its row (at most
// relative_pivot_tolerance_in<T> of the power of two at or below it, so that
// the verdict is the same at every scale of the matrix and of each row),
// makes the matrix singular.
template <class T>
void decompose(Matrix<T>& a, T& d, bool& singular, std::vector<int>* indx) {
  const int n = a.rows;
  singular = false;
  d = T{1};
  if (indx != nullptr) {
    indx->resize(static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j) at1(*indx, j) = j;
  }
  // Implicit scaling: each row is judged by its largest element; vv holds
  // its reciprocal (the largest finite one for a row of subnormal elements)
  // and negligible the bound of a pivot from that row.
  std::vector<T> vv(static_cast<std::size_t>(n)), negligible(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    T big = T{0};
    for (int j = 1; j <= a.cols; ++j) big = std::max(big, std::abs(a(i, j)));
    if (!(big > T{0})) {
      singular = true;
      return;
    }
    const T inverse = T{1} / big;
    vv[zero_based(i)] = std::isfinite(inverse) ? inverse : std::numeric_limits<T>::max();
    negligible[zero_based(i)] =
        std::isfinite(big) ? std::scalbn(relative_pivot_tolerance_in<T>, std::ilogb(big)) : T{0};
  }

  for (int j = 1; j <= n; ++j) {
    int imax = j;
    T big = vv[zero_based(j)] * std::abs(a(j, j));
    for (int i = j + 1; i <= n; ++i) {
      const T t = vv[zero_based(i)] * std::abs(a(i, j));
      if (t > big) {
        big = t;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 1; k <= a.cols; ++k) std::swap(a(imax, k), a(j, k));
      d = -d;
      vv[zero_based(imax)] = vv[zero_based(j)];
      std::swap(negligible[zero_based(imax)], negligible[zero_based(j)]);
    }
    if (indx != nullptr) at1(*indx, j) = imax;
    if (!(std::abs(a(j, j)) > negligible[zero_based(j)])) {
      a(j, j) = lu_tiny_in<T>;
      singular = true;
      return;
    }
    const T pivot = a(j, j);
    for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) / pivot;
    for (int i = j + 1; i <= n; ++i) {
      const T m = a(i, j);
      for (int k = j + 1; k <= n; ++k) a(i, k) = a(i, k) - m * a(j, k);
    }
  }
}

// The two passes of the substitution; indx and b are known to fit.
template <class T>
void substitute(const Matrix<T>& a, std::span<const int> indx, std::span<T> b) {
  const int n = a.rows;
  auto x = [&](int i) -> T& { return b[zero_based(i)]; };
  // Forward pass: leading zero components of the exchanged right-hand side
  // are skipped (ii is the first non-zero one).
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[zero_based(i)];
    T s = x(ip);
    x(ip) = x(i);
    if (ii != 0) {
      for (int k = ii; k <= i - 1; ++k) s -= a(i, k) * x(k);
    } else if (s != T{0}) {
      ii = i;
    }
    x(i) = s;
  }
  for (int i = n; i >= 1; --i) {
    T s = x(i);
    for (int k = i + 1; k <= n; ++k) s -= a(i, k) * x(k);
    x(i) = s / a(i, i);
  }
}

// The factors of the leading n x n block of a with its rows first scaled by
// powers of two (exact) to a largest element in [1, 2): exponent(i) is the
// power taken out of row i. Singular as lu_decomp finds it: a pivot of at
// most relative_pivot_tolerance, negligible against the elements of its row,
// whatever the scale of the matrix.
struct Scaled_Factors {
  Matrix<float> lu;
  std::vector<int> exponent;
  std::vector<int> indx;
  float d = 1.0f;
  bool singular = false;
};

// Scales each row of w by a power of two (exact) to a largest element in
// [1, 2) and returns the powers taken out, numbered from 1; a row without a
// finite non-zero element is left as it is (power 0): the eliminations
// refuse it.
std::vector<int> scale_rows_by_powers_of_two(Matrix<float>& w) {
  std::vector<int> exponent(static_cast<std::size_t>(w.rows), 0);
  for (int i = 1; i <= w.rows; ++i) {
    float big = 0.0f;
    for (int j = 1; j <= w.cols; ++j) big = std::max(big, std::abs(w(i, j)));
    if (!(big > 0.0f) || !std::isfinite(big)) continue;
    at1(exponent, i) = std::ilogb(big);
    for (int j = 1; j <= w.cols; ++j) w(i, j) = std::scalbn(w(i, j), -at1(exponent, i));
  }
  return exponent;
}

Scaled_Factors scaled_factors(Matrix<float> w) {
  Scaled_Factors f;
  f.exponent = scale_rows_by_powers_of_two(w);
  decompose(w, f.d, f.singular, &f.indx);
  f.lu = std::move(w);
  return f;
}

// Determinant of non-singular scaled factors in double: the parity, the
// pivots and the powers of two taken out of the rows, kept apart as a
// fraction and an exponent so that no partial product leaves the range.
// Outside the normal single range the module error state says so.
float scaled_determinant(const char* routine, const Scaled_Factors& f) {
  double fraction = f.d;
  long exponent = 0;
  for (const int e : f.exponent) exponent += e;
  for (int i = 1; i <= f.lu.rows; ++i) {
    int e = 0;
    fraction = std::frexp(fraction * static_cast<double>(f.lu(i, i)), &e);
    exponent += e;
  }
  const int e = static_cast<int>(std::clamp<long>(exponent, -2000, 2000));
  const float det = static_cast<float>(std::ldexp(fraction, e));
  if (!std::isfinite(det) || std::abs(det) < std::numeric_limits<float>::min()) {
    const double decimal = std::floor(std::log10(std::abs(fraction)) + static_cast<double>(exponent) * std::log10(2.0));
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": the determinant, about 1e" + std::to_string(static_cast<long>(decimal)) +
                    ", is outside the single-precision range");
  }
  return det;
}

bool block_fits(const char* routine, int rows, int cols, int n) {
  if (n < 0 || n > rows || n > cols) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": order n=" + std::to_string(n) + " outside the " +
                    std::to_string(rows) + "x" + std::to_string(cols) + " matrix");
    return false;
  }
  return true;
}

Matrix<float> leading_block(const Matrix<float>& a, int n) {
  Matrix<float> w(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) w(i, j) = a(i, j);
  return w;
}

template <class T>
void lu_decomp_checked(Matrix<T>& a, T& d, bool& singular, std::vector<int>* indx) {
  init_err_mathgen();
  if (a.cols < a.rows) {
    raise_error(mathgen_error, mathgen_error_message,
                " lu_decomp: the " + std::to_string(a.rows) + "x" + std::to_string(a.cols) +
                    " matrix has fewer columns than rows");
    d = T{1};
    singular = true;
    return;
  }
  decompose(a, d, singular, indx);
}

void invert_checked(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>* perm) {
  init_err_mathgen();
  const int n = a.rows;
  if (!block_fits("invert_matrix", a.rows, a.cols, n)) {
    singular = true;
    b = Matrix<float>(n, n);
    return;
  }
  const Scaled_Factors f = scaled_factors(leading_block(a, n));
  if (perm != nullptr) *perm = f.indx;
  singular = f.singular;
  b = Matrix<float>(n, n);
  if (singular) return;  // b stays zero: no factors pass for an inverse
  // A = D S with D the powers of two of the rows: column i of the inverse
  // of S is scaled by the power of row i.
  std::vector<float> column(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    std::fill(column.begin(), column.end(), 0.0f);
    column[zero_based(i)] = 1.0f;
    substitute<float>(f.lu, f.indx, column);
    for (int k = 1; k <= n; ++k) {
      const float value = std::scalbn(column[zero_based(k)], -at1(f.exponent, i));
      if (!std::isfinite(value)) {
        singular = true;  // the inverse leaves the single range
        b = Matrix<float>(n, n);
        return;
      }
      b(k, i) = value;
    }
  }
}

}  // namespace

void lu_decomp(Matrix<float>& a, float& d, bool& singular) { lu_decomp_checked(a, d, singular, nullptr); }

void lu_decomp(Matrix<float>& a, float& d, bool& singular, std::vector<int>& indx) {
  lu_decomp_checked(a, d, singular, &indx);
}

namespace {

template <class T>
void lu_backsub_checked(const Matrix<T>& a, std::span<const int> indx, std::span<T> b) {
  init_err_mathgen();
  const int n = a.rows;
  if (a.cols < n || indx.size() < static_cast<std::size_t>(n) || b.size() < static_cast<std::size_t>(n)) {
    raise_error(mathgen_error, mathgen_error_message,
                " lu_backsub: factors, exchanges and right-hand side do not fit order " + std::to_string(n));
    return;
  }
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[zero_based(i)];
    if (ip < 1 || ip > n) {
      raise_error(mathgen_error, mathgen_error_message,
                  " lu_backsub: exchange indx(" + std::to_string(i) + ")=" + std::to_string(ip) +
                      " outside 1.." + std::to_string(n));
      return;
    }
  }
  substitute(a, indx, b);
}

}  // namespace

void lu_decomp(Matrix<double>& a, double& d, bool& singular, std::vector<int>& indx) {
  lu_decomp_checked(a, d, singular, &indx);
}

void lu_backsub(const Matrix<float>& a, std::span<const int> indx, std::span<float> b) {
  lu_backsub_checked(a, indx, b);
}

void lu_backsub(const Matrix<double>& a, std::span<const int> indx, std::span<double> b) {
  lu_backsub_checked(a, indx, b);
}

void determinant_r(const Matrix<float>& a, int n, float& det) {
  init_err_mathgen();
  det = 0.0f;
  if (!block_fits("determinant_r", a.rows, a.cols, n)) return;
  const Scaled_Factors f = scaled_factors(leading_block(a, n));
  if (!f.singular) det = scaled_determinant("determinant_r", f);
}

void determinant_c(const Matrix<std::complex<float>>& a, int n, float& det) {
  init_err_mathgen();
  det = 0.0f;
  if (!block_fits("determinant_c", a.rows, a.cols, n)) return;
  const Scaled_Factors f = scaled_factors(complex_real_form(a, n));
  if (!f.singular) det = scaled_determinant("determinant_c", f);
}

Matrix<float> detail::complex_real_form(const Matrix<std::complex<float>>& a, int n) {
  Matrix<float> w(2 * n, 2 * n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const std::complex<float> z = a(i, j);
      w(i, j) = z.real();
      w(i, n + j) = -z.imag();
      w(n + i, j) = z.imag();
      w(n + i, n + j) = z.real();
    }
  }
  return w;
}

void invert_matrix(const Matrix<float>& a, Matrix<float>& b, bool& singular) {
  invert_checked(a, b, singular, nullptr);
}

void invert_matrix(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>& perm) {
  invert_checked(a, b, singular, &perm);
}

void matinv(Matrix<float>& a, int n) {
  init_err_mathgen();
  if (!block_fits("matinv", a.rows, a.cols, n)) return;
  // Work on a copy so that a singular matrix leaves a as it was, its rows
  // scaled by powers of two (exact) to a largest element in [1, 2): the
  // pivots are then judged against the scale of the matrix.
  Matrix<float> w = leading_block(a, n);
  const std::vector<int> exponent = scale_rows_by_powers_of_two(w);
  std::vector<int> ik(static_cast<std::size_t>(n)), jk(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    float amax = 0.0f;
    at1(ik, k) = k;
    at1(jk, k) = k;
    // Row-by-row scan; on ties the last element wins.
    for (int i = k; i <= n; ++i) {
      for (int j = k; j <= n; ++j) {
        if (std::abs(amax) <= std::abs(w(i, j))) {
          amax = w(i, j);
          at1(ik, k) = i;
          at1(jk, k) = j;
        }
      }
    }
    if (!(std::abs(amax) > relative_pivot_tolerance)) {
      raise_error(mathgen_error, mathgen_error_message,
                  " matinv: singular matrix, no pivot left at step " + std::to_string(k));
      return;
    }
    const int ip = at1(ik, k);
    if (ip != k) {
      for (int j = 1; j <= n; ++j) {
        const float save = w(k, j);
        w(k, j) = w(ip, j);
        w(ip, j) = -save;
      }
    }
    const int jp = at1(jk, k);
    if (jp != k) {
      for (int i = 1; i <= n; ++i) {
        const float save = w(i, k);
        w(i, k) = w(i, jp);
        w(i, jp) = -save;
      }
    }
    for (int i = 1; i <= n; ++i)
      if (i != k) w(i, k) = -w(i, k) / amax;
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      for (int j = 1; j <= n; ++j)
        if (j != k) w(i, j) = w(i, j) + w(i, k) * w(k, j);
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) w(k, j) = w(k, j) / amax;
    w(k, k) = 1.0f / amax;
  }
  // Undo the exchanges in reverse order: row pivots become column exchanges
  // of the inverse and column pivots row exchanges.
  for (int k = n; k >= 1; --k) {
    const int j = at1(ik, k);
    if (j > k) {
      for (int i = 1; i <= n; ++i) {
        const float save = w(i, k);
        w(i, k) = -w(i, j);
        w(i, j) = save;
      }
    }
    const int i = at1(jk, k);
    if (i > k) {
      for (int c = 1; c <= n; ++c) {
        const float save = w(k, c);
        w(k, c) = -w(i, c);
        w(i, c) = save;
      }
    }
  }
  // A = D S: column j of the inverse of S scaled by the power of row j.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      w(i, j) = std::scalbn(w(i, j), -at1(exponent, j));
      if (!std::isfinite(w(i, j))) {
        raise_error(mathgen_error, mathgen_error_message, " matinv: the inverse is outside the single-precision range");
        return;
      }
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = w(i, j);
}

}  // namespace tlvr::math_general
