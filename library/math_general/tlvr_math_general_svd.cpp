// Singular-value decomposition by Householder bidiagonalisation and
// implicit-shift QR sweeps, in the precision of the member.
#include "tlvr_math_general.h"

#include <algorithm>  // max, min
#include <cmath>      // abs, sqrt
#include <limits>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_math_general_internal.h"  // scale_to_unit

namespace tlvr::math_general {

namespace {

// A singular value gets at most this many split searches.
constexpr int svd_iteration_limit = 500;

template <class T>
T pythag_of(T p, T q) {
  constexpr T tiny = std::numeric_limits<T>::min();
  const T ap = std::abs(p);
  const T aq = std::abs(q);
  if (ap > aq) {
    const T r = aq / ap;
    return ap * std::sqrt(T(1) + r * r);
  }
  if (aq < tiny) return T(0);
  const T r = ap / aq;
  return aq * std::sqrt(T(1) + r * r);
}

// |p| with the sign of q; a zero q, also -0, counts as positive.
template <class T>
T sign_of(T p, T q) {
  return q >= T(0) ? std::abs(p) : -std::abs(p);
}

template <class T>
Matrix<T> outer_product(std::span<const T> x, std::span<const T> y) {
  Matrix<T> r(static_cast<int>(x.size()), static_cast<int>(y.size()));
  for (int i = 1; i <= r.rows; ++i)
    for (int j = 1; j <= r.cols; ++j) r(i, j) = x[zero_based(i)] * y[zero_based(j)];
  return r;
}

// Columns c1 and c2 of m over rows 1..rows turned by the rotation (cs, sn):
// new c1 = old c1 cs + old c2 sn, new c2 = -old c1 sn + old c2 cs.
template <class T>
void rotate_columns(Matrix<T>& m, int rows, int c1, int c2, T cs, T sn) {
  for (int r = 1; r <= rows; ++r) {
    const T y = m(r, c1);
    const T z = m(r, c2);
    m(r, c1) = y * cs + z * sn;
    m(r, c2) = -y * sn + z * cs;
  }
}

template <class T>
void decompose(Matrix<T>& a, std::span<T> w, Matrix<T>& v, const char* dimension_message,
               const char* convergence_message) {
  init_err_mathgen();
  constexpr T tiny = std::numeric_limits<T>::min();
  const int m = a.rows;
  const int n = a.cols;
  if (v.rows != n || v.cols != n || w.size() != static_cast<std::size_t>(n)) {
    raise_error(mathgen_error, mathgen_error_message, dimension_message);
    return;
  }
  // The decomposition works on a divided by the power of two at or below its
  // largest element (exact): its squares and products then neither overflow
  // nor fall among the subnormal numbers at any scale of the matrix. U and V
  // do not depend on the scale; the singular values are scaled back at every
  // return.
  const int scale_exponent = detail::scale_to_unit(a);
  struct Scale_Back {
    std::span<T> w;
    int e;
    ~Scale_Back() { detail::scale_back(w, e); }
  } scaled_back{w, scale_exponent};
  // e: superdiagonal of the bidiagonal form; tn, tm: scratch row and column.
  std::vector<T> e(static_cast<std::size_t>(n)), tn(static_cast<std::size_t>(n)), tm(static_cast<std::size_t>(m));
  auto E = [&](int i) -> T& { return e[zero_based(i)]; };
  auto W = [&](int i) -> T& { return w[zero_based(i)]; };
  auto TN = [&](int i) -> T& { return tn[zero_based(i)]; };
  auto TM = [&](int i) -> T& { return tm[zero_based(i)]; };

  // Householder reduction to upper bidiagonal form.
  T g = 0;
  T scale = 0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    E(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::abs(a(k, i));
      if (std::abs(scale) > tiny) {
        T ss = 0;
        for (int k = i; k <= m; ++k) {
          a(k, i) /= scale;
          ss += a(k, i) * a(k, i);
        }
        const T f = a(i, i);
        g = -sign_of(std::sqrt(ss), f);
        const T h = f * g - ss;
        a(i, i) = f - g;
        for (int j = l; j <= n; ++j) {
          T s = 0;
          for (int k = i; k <= m; ++k) s += a(k, i) * a(k, j);
          TN(j) = s / h;
        }
        for (int k = i; k <= m; ++k)
          for (int j = l; j <= n; ++j) a(k, j) += a(k, i) * TN(j);
        for (int k = i; k <= m; ++k) a(k, i) *= scale;
      }
    }
    W(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m && i != n) {
      for (int j = l; j <= n; ++j) scale += std::abs(a(i, j));
      if (std::abs(scale) > tiny) {
        T ss = 0;
        for (int j = l; j <= n; ++j) {
          a(i, j) /= scale;
          ss += a(i, j) * a(i, j);
        }
        const T f = a(i, l);
        g = -sign_of(std::sqrt(ss), f);
        const T h = f * g - ss;
        a(i, l) = f - g;
        for (int j = l; j <= n; ++j) E(j) = a(i, j) / h;
        for (int k = l; k <= m; ++k) {
          T s = 0;
          for (int j = l; j <= n; ++j) s += a(k, j) * a(i, j);
          TM(k) = s;
        }
        for (int k = l; k <= m; ++k)
          for (int j = l; j <= n; ++j) a(k, j) += TM(k) * E(j);
        for (int j = l; j <= n; ++j) a(i, j) *= scale;
      }
    }
  }
  T big = 0;  // the scale against which elements are negligible
  for (int i = 1; i <= n; ++i) big = std::max(big, std::abs(W(i)) + std::abs(E(i)));
  auto negligible = [&](T t) { return big + std::abs(t) == big; };

  // Right-hand transformations accumulated in v.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (std::abs(g) > tiny) {
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        for (int j = l; j <= n; ++j) {
          T s = 0;
          for (int k = l; k <= n; ++k) s += a(i, k) * v(k, j);
          TN(j) = s;
        }
        for (int k = l; k <= n; ++k)
          for (int j = l; j <= n; ++j) v(k, j) += v(k, i) * TN(j);
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = 0;
        v(j, i) = 0;
      }
    }
    v(i, i) = 1;
    g = E(i);
    l = i;
  }

  // Left-hand transformations accumulated in a.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = W(i);
    for (int j = l; j <= n; ++j) a(i, j) = 0;
    if (std::abs(g) > tiny) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T s = 0;
        for (int k = l; k <= m; ++k) s += a(k, i) * a(k, j);
        TN(j) = (s / a(i, i)) * g;
      }
      for (int k = i; k <= m; ++k)
        for (int j = l; j <= n; ++j) a(k, j) += a(k, i) * TN(j);
      for (int k = i; k <= m; ++k) a(k, i) *= g;
    } else {
      for (int k = i; k <= m; ++k) a(k, i) = 0;
    }
    a(i, i) += 1;
  }

  // Diagonalisation of the bidiagonal form.
  for (int k = n; k >= 1; --k) {
    for (int its = 1;; ++its) {
      int nm = 0;
      bool cancel = false;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // e(1) is always 0: the search ends at l = 1 even for non-finite input.
        if (l == 1 || negligible(E(l))) break;
        if (negligible(W(nm))) {
          cancel = true;
          break;
        }
      }
      if (cancel) {
        T cs = 0;
        T sn = 1;
        for (int i = l; i <= k; ++i) {
          const T f = sn * E(i);
          E(i) = cs * E(i);
          if (negligible(f)) break;
          const T gi = W(i);
          T h = pythag_of(f, gi);
          W(i) = h;
          h = T(1) / h;
          cs = gi * h;
          sn = -f * h;
          rotate_columns(a, m, nm, i, cs, sn);
        }
      }
      T z = W(k);
      if (l == k) {
        if (z < T(0)) {
          W(k) = -z;
          for (int r = 1; r <= n; ++r) v(r, k) = -v(r, k);
        }
        break;
      }
      if (its == svd_iteration_limit) {
        raise_error(mathgen_error, mathgen_error_message, convergence_message);
        return;
      }
      // Shift from the trailing 2 x 2 minor.
      T x = W(l);
      nm = k - 1;
      T y = W(nm);
      g = E(nm);
      T h = E(k);
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / ((h + h) * y);
      g = pythag_of(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
      // QR sweep.
      T cs = 1;
      T sn = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = E(i);
        y = W(i);
        h = sn * g;
        g = cs * g;
        z = pythag_of(f, h);
        E(j) = z;
        cs = f / z;
        sn = h / z;
        f = x * cs + g * sn;
        g = -x * sn + g * cs;
        h = y * sn;
        y = y * cs;
        rotate_columns(v, n, j, i, cs, sn);
        z = pythag_of(f, h);
        W(j) = z;
        if (std::abs(z) > tiny) {
          z = T(1) / z;
          cs = f * z;
          sn = h * z;
        }
        f = cs * g + sn * y;
        x = -sn * g + cs * y;
        rotate_columns(a, m, j, i, cs, sn);
      }
      E(l) = 0;
      E(k) = f;
      W(k) = x;
    }
  }
}

}  // namespace

void SVDcmp_dp(Matrix<double>& a, std::span<double> w, Matrix<double>& v) {
  decompose(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
            " => SVDcmp_dp: convergence not reached ! ");
}

void SVDcmp_sp(Matrix<float>& a, std::span<float> w, Matrix<float>& v) {
  decompose(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
            " => SVDcmp_sp: convergence not reached ! ");
}

double pythag_dp(double p, double q) { return pythag_of(p, q); }

float pythag_sp(float p, float q) { return pythag_of(p, q); }

Matrix<double> outerprod_dp(std::span<const double> x, std::span<const double> y) { return outer_product(x, y); }

Matrix<float> outerprod_sp(std::span<const float> x, std::span<const float> y) { return outer_product(x, y); }

}  // namespace tlvr::math_general
