// Symmetric and Hermitian eigenproblems: Householder tridiagonalisation, QL
// with implicit shifts, and the decreasing sort of values and vectors.
#include "tlvr_math_general.h"

#include <algorithm>  // max, fill
#include <cmath>  // abs, sqrt, hypot, ilogb, scalbn, isfinite
#include <string>
#include <utility>  // swap

#include "tlvr_error_state.h"
#include "tlvr_math_general_internal.h"  // ql_iteration_limit, complex_real_form

namespace tlvr::math_general {

using detail::complex_real_form;
using detail::ql_iteration_limit;
using detail::scale_back;
using detail::scale_to_unit;

namespace {

// Eigenvalues closer than this fraction of the largest magnitude count as one
// degenerate value when complex eigenvectors are formed.
constexpr float degenerate_fraction = 1.0e-5f;

// Householder reduction; with_vectors selects the tred2 form.
void reduce(Matrix<float>& a, int n, std::span<float> d, std::span<float> e, bool with_vectors) {
  auto D = [&](int i) -> float& { return d[zero_based(i)]; };
  auto E = [&](int i) -> float& { return e[zero_based(i)]; };
  for (int i = 1; i <= n; ++i) D(i) = 0.0f;
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f;
    if (l == 1) {
      E(i) = a(i, l);
    } else {
      float scale = 0.0f;
      for (int k = 1; k <= l; ++k) scale += std::abs(a(i, k));
      // Only a row that is zero needs no reflection: the row is divided by
      // its scale, so a row of any magnitude is reduced alike.
      if (!(scale > 0.0f)) {
        E(i) = a(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) /= scale;
          h += a(i, k) * a(i, k);
        }
        float f = a(i, l);
        const float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        E(i) = scale * g;
        h -= f * g;
        a(i, l) = f - g;
        if (with_vectors)
          for (int j = 1; j <= l; ++j) a(j, i) = a(i, j) / h;
        // p = A u / h, from the lower triangle of the leading l x l block.
        for (int j = 1; j <= l; ++j) {
          float s = 0.0f;
          for (int k = 1; k <= j; ++k) s += a(j, k) * a(i, k);
          for (int k = j + 1; k <= l; ++k) s += a(k, j) * a(i, k);
          E(j) = s / h;
        }
        f = 0.0f;
        for (int j = 1; j <= l; ++j) f += E(j) * a(i, j);
        const float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) E(j) -= hh * a(i, j);
        for (int j = 1; j <= l; ++j) {
          const float fj = a(i, j);
          const float gj = E(j);
          for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - fj * E(k) - gj * a(i, k);
        }
      }
    }
    D(i) = h;
  }
  if (n >= 1) E(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (with_vectors) {
      // Accumulate the transformations; D(i) still holds h of row i.
      if (D(i) != 0.0f && l > 0) {
        // g(j) = sum over k of a(i, k) a(k, j), each summed in increasing k;
        // the update of column j does not enter g of the other columns, so all
        // g are formed first and the block is then updated row by row.
        std::vector<float> g(static_cast<std::size_t>(l), 0.0f);
        for (int k = 1; k <= l; ++k) {
          const float aik = a(i, k);
          for (int j = 1; j <= l; ++j) g[zero_based(j)] += aik * a(k, j);
        }
        for (int k = 1; k <= l; ++k) {
          const float aki = a(k, i);
          for (int j = 1; j <= l; ++j) a(k, j) -= g[zero_based(j)] * aki;
        }
      }
      D(i) = a(i, i);
      a(i, i) = 1.0f;
      for (int k = 1; k <= l; ++k) {
        a(i, k) = 0.0f;
        a(k, i) = 0.0f;
      }
    } else {
      D(i) = a(i, i);
    }
  }
}

// QL iteration; z is null for tqli1. With z_by_rows the vectors are the rows
// of z (its transpose), so that each rotation runs along contiguous storage.
// message is the routine's report of an eigenvalue that did not converge.
void ql_implicit(std::span<float> d, std::span<float> e, int n, Matrix<float>* z, const char* message,
                 bool z_by_rows = false) {
  auto D = [&](int i) -> float& { return d[zero_based(i)]; };
  auto E = [&](int i) -> float& { return e[zero_based(i)]; };
  for (int i = 1; i <= n - 1; ++i) E(i) = E(i + 1);
  if (n >= 1) E(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    for (;;) {
      // The matrix splits at m when e(m) is negligible against its two
      // diagonal neighbours (adding it to their sum changes nothing), a test
      // relative to the matrix; only a zero e(m) splits two zero diagonals.
      int m = l;
      for (; m <= n - 1; ++m) {
        const float dd = std::abs(D(m)) + std::abs(D(m + 1));
        if (dd + std::abs(E(m)) == dd) break;
      }
      if (m == l) break;
      if (iter == ql_iteration_limit) {
        raise_error(mathgen_error, mathgen_error_message, message);
        break;
      }
      ++iter;
      // Radii by hypot, which neither under- nor overflows at any scale of
      // the matrix.
      float g = (D(l + 1) - D(l)) / (2.0f * E(l));
      float r = std::hypot(g, 1.0f);
      g = D(m) - D(l) + E(l) / (g + (g >= 0.0f ? r : -r));
      float s = 1.0f;
      float c = 1.0f;
      float p = 0.0f;
      bool deflated = false;
      for (int i = m - 1; i >= l; --i) {
        const float f = s * E(i);
        const float b = c * E(i);
        r = std::hypot(f, g);
        E(i + 1) = r;
        if (r == 0.0f) {
          // Underflow of the rotation: the matrix splits here.
          D(i + 1) -= p;
          E(m) = 0.0f;
          deflated = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = D(i + 1) - p;
        r = (D(i) - g) * s + 2.0f * c * b;
        p = s * r;
        D(i + 1) = g + p;
        g = c * r - b;
        if (z != nullptr && z_by_rows) {
          for (int k = 1; k <= z->cols; ++k) {
            const float t = (*z)(i + 1, k);
            (*z)(i + 1, k) = s * (*z)(i, k) + c * t;
            (*z)(i, k) = c * (*z)(i, k) - s * t;
          }
        } else if (z != nullptr) {
          for (int k = 1; k <= z->rows; ++k) {
            const float t = (*z)(k, i + 1);
            (*z)(k, i + 1) = s * (*z)(k, i) + c * t;
            (*z)(k, i) = c * (*z)(k, i) - s * t;
          }
        }
      }
      if (deflated) continue;
      D(l) -= p;
      E(l) = g;
      E(m) = 0.0f;
    }
  }
}

// Decreasing selection sort; the columns of v (rows 1..vector_rows) follow
// when v is given. Of equal values the last one is taken.
void sort_decreasing(std::span<float> d, Matrix<float>* v, int n, int vector_rows) {
  auto D = [&](int i) -> float& { return d[zero_based(i)]; };
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    float p = D(i);
    for (int j = i + 1; j <= n; ++j) {
      if (D(j) >= p) {
        k = j;
        p = D(j);
      }
    }
    if (k != i) {
      D(k) = D(i);
      D(i) = p;
      if (v != nullptr)
        for (int r = 1; r <= vector_rows; ++r) std::swap((*v)(r, i), (*v)(r, k));
    }
  }
}

// The dimension test of the drivers.
bool driver_fits(const char* routine, int rows, int cols, int n, std::vector<float>& e_val) {
  init_err_mathgen();
  if (n < 0) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": negative order n=" + std::to_string(n));
    return false;
  }
  if (e_val.size() < static_cast<std::size_t>(n)) e_val.resize(static_cast<std::size_t>(n));
  std::fill(e_val.begin(), e_val.end(), 0.0f);
  if (rows < n || cols < n) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": Error in dimension of input matrix: A(m,m) with m < n ");
    return false;
  }
  return true;
}

Matrix<float> transposed(const Matrix<float>& a) {
  Matrix<float> t(a.cols, a.rows);
  for (int i = 1; i <= a.rows; ++i)
    for (int j = 1; j <= a.cols; ++j) t(j, i) = a(i, j);
  return t;
}

// Eigenvalues (and vectors, in the columns of w) of the symmetric w, sorted.
void solve_symmetric(Matrix<float>& w, std::span<float> d, bool with_vectors) {
  const int n = w.rows;
  std::vector<float> e(static_cast<std::size_t>(n));
  if (with_vectors) {
    reduce(w, n, d, e, true);
    Matrix<float> vt = transposed(w);
    ql_implicit(d, e, n, &vt, " Too many iterations in TQLI2", true);
    w = transposed(vt);
    sort_decreasing(d, &w, n, n);
  } else {
    reduce(w, n, d, e, false);
    ql_implicit(d, e, n, nullptr, " Too many iterations in TQLI1");
    sort_decreasing(d, nullptr, n, 0);
  }
}

void symmetric_driver(const Matrix<float>& a, int n, std::vector<float>& e_val, Matrix<float>* e_vect) {
  if (!driver_fits("Diagonalize_SYMM", a.rows, a.cols, n, e_val)) return;
  Matrix<float> w(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) w(i, j) = a(i, j);
  const int e = scale_to_unit(w);
  const std::span<float> values = std::span<float>(e_val).first(static_cast<std::size_t>(n));
  solve_symmetric(w, values, e_vect != nullptr);
  scale_back(values, e);
  if (e_vect != nullptr) *e_vect = std::move(w);
}

// x less its components along the orthonormal vectors kept (Gram-Schmidt).
void project_out(const std::vector<std::vector<std::complex<double>>>& kept, std::vector<std::complex<double>>& x) {
  for (const auto& q : kept) {
    std::complex<double> dot{};
    for (std::size_t i = 0; i < x.size(); ++i) dot += std::conj(q[i]) * x[i];
    for (std::size_t i = 0; i < x.size(); ++i) x[i] -= dot * q[i];
  }
}

// Complex eigenvectors from the sorted real 2n x 2n solution. A simple
// eigenvalue takes column 2k-1 of w, (w(1..n), w(n+1..2n)) as real and
// imaginary parts. For a value of multiplicity m the 2m real columns span the
// complex eigenspace, but columns 2k-1 alone may stand for the same complex
// vector twice; the m vectors are then chosen greedily among all 2m columns
// by complex Gram-Schmidt, so that they stay orthonormal.
Matrix<std::complex<float>> complex_eigenvectors(const Matrix<float>& w, std::span<const float> d, int n) {
  using Z = std::complex<double>;
  Matrix<std::complex<float>> v(n, n);
  auto column = [&](int c) {
    std::vector<Z> x(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) x[zero_based(i)] = Z(w(i, c), w(n + i, c));
    return x;
  };
  float scale = 0.0f;
  for (float x : d) scale = std::max(scale, std::abs(x));
  const float tol = degenerate_fraction * scale;
  const int total = 2 * n;
  // Every vector is made orthogonal to all those before it (complex
  // Gram-Schmidt, in double). A simple value takes column 2k-1 unless that
  // column stands mostly for a vector already taken, which the real solver
  // gives for values close together: then column 2k, its partner.
  std::vector<std::vector<Z>> kept;
  const auto take = [&](std::vector<Z> x, double norm, int k) {
    const double r = std::sqrt(norm);
    for (Z& z : x) z /= r;
    for (int i = 1; i <= n; ++i) v(i, k) = std::complex<float>(x[zero_based(i)]);
    kept.push_back(std::move(x));
  };
  const auto remainder = [&](int c, double& norm) {
    auto x = column(c);
    project_out(kept, x);
    norm = 0.0;
    for (const Z& z : x) norm += std::norm(z);
    return x;
  };
  int first = 1;
  while (first <= total) {
    int last = first;
    while (last < total && d[zero_based(first)] - d[zero_based(last + 1)] <= tol) ++last;
    if ((last - first) % 2 == 0 && last < total) ++last;  // values come in pairs
    const int m = (last - first + 1) / 2;
    const int k0 = (first + 1) / 2;
    if (m == 1) {
      double norm = 0.0, partner_norm = 0.0;
      auto x = remainder(first, norm);
      if (norm < 0.5 && first < total) {
        auto y = remainder(first + 1, partner_norm);
        if (partner_norm > norm) {
          x = std::move(y);
          norm = partner_norm;
        }
      }
      if (!(norm > 0.0)) {  // nothing left of either column: the column as the solver gave it
        x = column(first);
        norm = 1.0;
      }
      take(std::move(x), norm, k0);
    } else {
      std::vector<bool> used(static_cast<std::size_t>(last - first + 1), false);
      for (int t = 0; t < m && k0 + t <= n; ++t) {
        double best_norm = -1.0;
        int best = 0;
        std::vector<Z> best_vec;
        for (int c = first; c <= last; ++c) {
          if (used[static_cast<std::size_t>(c - first)]) continue;
          double norm = 0.0;
          auto x = remainder(c, norm);
          if (norm > best_norm) {
            best_norm = norm;
            best = c;
            best_vec = std::move(x);
          }
        }
        used[static_cast<std::size_t>(best - first)] = true;
        take(std::move(best_vec), best_norm, k0 + t);
      }
    }
    first = last + 1;
  }
  return v;
}

void hermitian_driver(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val,
                      Matrix<std::complex<float>>* e_vect) {
  if (!driver_fits("Diagonalize_HERM", a.rows, a.cols, n, e_val)) return;
  // Real symmetric form: every eigenvalue appears twice, and each pair of
  // columns stands for one complex eigenvector up to a factor i.
  Matrix<float> w = complex_real_form(a, n);
  std::vector<float> d(static_cast<std::size_t>(2 * n));
  const int e = scale_to_unit(w);
  solve_symmetric(w, d, e_vect != nullptr);
  scale_back(std::span<float>(d), e);
  for (int k = 1; k <= n; ++k) e_val[zero_based(k)] = d[zero_based(2 * k - 1)];
  if (e_vect != nullptr) *e_vect = complex_eigenvectors(w, d, n);
}

bool tridiagonal_fits(const char* routine, std::size_t d_size, std::size_t e_size, int n) {
  if (n < 0 || d_size < static_cast<std::size_t>(n) || e_size < static_cast<std::size_t>(n)) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": vectors d and e shorter than the order n=" + std::to_string(n));
    return false;
  }
  return true;
}

void reduce_checked(const char* routine, Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e,
                    bool with_vectors) {
  init_err_mathgen();
  if (n < 0 || n > a.rows || n > a.cols) {
    raise_error(mathgen_error, mathgen_error_message,
                std::string(" ") + routine + ": order n=" + std::to_string(n) + " outside the " +
                    std::to_string(a.rows) + "x" + std::to_string(a.cols) + " matrix");
    return;
  }
  if (d.size() < static_cast<std::size_t>(n)) d.resize(static_cast<std::size_t>(n));
  if (e.size() < static_cast<std::size_t>(n)) e.resize(static_cast<std::size_t>(n));
  reduce(a, n, d, e, with_vectors);
}

}  // namespace

void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e_val) {
  symmetric_driver(a, n, e_val, nullptr);
}

void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e_val, Matrix<float>& e_vect) {
  symmetric_driver(a, n, e_val, &e_vect);
}

void Diagonalize_HERM(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val) {
  hermitian_driver(a, n, e_val, nullptr);
}

void Diagonalize_HERM(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val,
                      Matrix<std::complex<float>>& e_vect) {
  hermitian_driver(a, n, e_val, &e_vect);
}

void tred1(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e) {
  reduce_checked("tred1", a, n, d, e, false);
}

void tred2(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e) {
  reduce_checked("tred2", a, n, d, e, true);
}

void tqli1(std::span<float> d, std::span<float> e, int n) {
  init_err_mathgen();
  if (!tridiagonal_fits("tqli1", d.size(), e.size(), n)) return;
  ql_implicit(d, e, n, nullptr, " Too many iterations in TQLI1");
}

void tqli2(std::span<float> d, std::span<float> e, int n, Matrix<float>& z) {
  init_err_mathgen();
  if (!tridiagonal_fits("tqli2", d.size(), e.size(), n)) return;
  if (z.cols < n) {
    raise_error(mathgen_error, mathgen_error_message,
                " tqli2: matrix z has fewer than n=" + std::to_string(n) + " columns");
    return;
  }
  ql_implicit(d, e, n, &z, " Too many iterations in TQLI2");
}

void eigsrt(std::span<float> d, Matrix<float>& v, int n, int io) {
  init_err_mathgen();
  if (n < 0 || d.size() < static_cast<std::size_t>(n) || (io == 1 && (v.rows < n || v.cols < n))) {
    raise_error(mathgen_error, mathgen_error_message,
                " eigsrt: order n=" + std::to_string(n) + " outside the values or vectors");
    return;
  }
  sort_decreasing(d, io == 1 ? &v : nullptr, n, n);
}

}  // namespace tlvr::math_general
