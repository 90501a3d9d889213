// Mixed-radix transform of complex arrays of rank 1 to 7 and any extents,
// with the unitary factor, one dimension at a time: radix-2, 3, 4 and 5
// butterflies and a general odd radix, then the reordering of the
// digit-reversed result into natural order.
#include <algorithm>  // min, max, swap
#include <cmath>      // sin, cos, sqrt
#include <cstdint>
#include <new>        // bad_alloc
#include <utility>

#include "tlvr_fft.h"
#include "tlvr_fft_internal.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::fft {

using Index = std::ptrdiff_t;

namespace {

// The public routines copy their argument into the result and transform the
// result; the argument itself is never changed.
template <std::size_t Rank>
Complex_Array<Rank> transformed_copy(const Const_Complex_View<Rank>& x, Dimension_List dims, bool inverse) {
  Complex_Array<Rank> result;
  result.extent = x.extent;
  result.values = internal::contiguous_copy(x);
  internal::Fft_Transform_Dims(result.values, result.extent, dims, inverse, Fft_Status);
  return result;
}

}  // namespace

using Dims = Dimension_List;

std::vector<Complex> Fft_Complex(Const_Complex_View<1> x, Dims d, bool inv) {
  return transformed_copy<1>(x, d, inv).values;
}
Complex_Array<2> Fft_Complex_2D(Const_Complex_View<2> x, Dims d, bool inv) { return transformed_copy<2>(x, d, inv); }
Complex_Array<3> Fft_Complex_3D(Const_Complex_View<3> x, Dims d, bool inv) { return transformed_copy<3>(x, d, inv); }
Complex_Array<4> Fft_Complex_4D(Const_Complex_View<4> x, Dims d, bool inv) { return transformed_copy<4>(x, d, inv); }
Complex_Array<5> Fft_Complex_5D(Const_Complex_View<5> x, Dims d, bool inv) { return transformed_copy<5>(x, d, inv); }
Complex_Array<6> Fft_Complex_6D(Const_Complex_View<6> x, Dims d, bool inv) { return transformed_copy<6>(x, d, inv); }
Complex_Array<7> Fft_Complex_7D(Const_Complex_View<7> x, Dims d, bool inv) { return transformed_copy<7>(x, d, inv); }

namespace internal {

namespace {

// Single-precision constants of the butterflies.
constexpr float cos72 = 0.309017f;
constexpr float sin72 = 0.9510565f;
constexpr float sin120 = 0.8660254f;
constexpr float pi_single = math_general::pi_v<float>;

// z (c + i s).
inline Complex rotated(const Complex& z, float c, float s) {
  return {z.real() * c - z.imag() * s, z.real() * s + z.imag() * c};
}

// p + q and p - q.
struct Sum_And_Difference {
  Complex sum, difference;
};
inline Sum_And_Difference sum_and_difference(const Complex& p, const Complex& q) { return {p + q, p - q}; }

// u + i v and u - i v.
inline Complex plus_i(const Complex& u, const Complex& v) { return {u.real() - v.imag(), u.imag() + v.real()}; }
inline Complex minus_i(const Complex& u, const Complex& v) { return {u.real() + v.imag(), u.imag() - v.real()}; }

// One step of the rotation-factor recurrence from angle t to t + d, where
// cd = 2 sin^2(d/2) and sd = sin d, kept on the unit circle by the factor
// r = 2 - (c^2 + s^2).
inline void advance_rotation(float& c, float& s, float cd, float sd) {
  const float c2 = c - (cd * c + sd * s);
  s = (sd * c - cd * s) + s;
  const float r = 2.0f - (c2 * c2 + s * s);
  s = r * s;
  c = r * c2;
}

// Work storage of one dimension; a vector beyond the limit is refused as if
// memory had run out.
template <class T>
std::vector<T> work_vector(std::size_t n, std::size_t limit) {
  if (n > limit) throw std::bad_alloc();
  return std::vector<T>(n);
}

// The passes address the array, the factor list and the work vectors by
// positions counted from 1, as the index bookkeeping of the algorithm is
// written (positions into the array can exceed the range of int); this is
// where those positions meet the C++ containers.
template <class T>
struct From_One {
  std::span<T> v;
  T& operator()(Index k) const { return v[static_cast<std::size_t>(k - 1)]; }
};

struct Pass_Geometry {
  Index ntot;   // all elements
  int n;        // extent of the dimension
  Index nspan;  // product of the extents up to this one
};

// The passes over one dimension: the butterflies of each factor in list
// order, with their rotation factors, leave the transform in digit-reversed
// order. kspan, the span of the sub-transforms, starts at nspan and is
// divided by each factor in turn; every pass starts again at the first
// element and covers the jc = nspan/n interleaved lines at once.
class Radix_Passes {
 public:
  Radix_Passes(std::span<Complex> data, const Pass_Geometry& g, bool inverse, std::span<Complex> scratch,
               std::span<float> cos_table, std::span<float> sin_table)
      : a(data),
        at(scratch),
        ck(cos_table),
        sk(sin_table),
        inverse_(inverse),
        sigma_(inverse ? 1.0f : -1.0f),
        jc(g.nspan / g.n),
        nt(g.ntot),
        nn(g.ntot - 1),
        kspan(g.nspan) {}

  void run(const Factor_List& list) {
    const float radf = static_cast<float>(jc) * sigma_ * pi_single;
    const int m = static_cast<int>(list.factors.size());
    for (int i = 1; i <= m; ++i) {
      // Rotation step of the pass: cd = 2 sin^2(d/2), sd = sin d.
      sd = radf / static_cast<float>(kspan);
      cd = 2.0f * std::sin(sd) * std::sin(sd);
      sd = std::sin(sd + sd);
      const int factor = list.factors[zero_based(i)];
      if (factor == 2) {
        factor_2();
      } else if (factor == 4) {
        factor_4();
      } else {
        const Index kspnn = kspan;
        kspan /= factor;
        if (factor == 3)
          factor_3();
        else if (factor == 5)
          factor_5();
        else
          odd_factor(factor, kspnn);
        if (i < m) rotate_after_odd_factor(kspnn);
      }
    }
  }

 private:
  // Factor 2 with its rotation factors; the last factor needs none.
  void factor_2() {
    Index kk = 1;
    kspan /= 2;
    Index k1 = kspan + 2;
    do {
      do {
        const Index k2 = kk + kspan;
        const Complex ak = a(k2);
        a(k2) = a(kk) - ak;
        a(kk) = a(kk) + ak;
        kk = k2 + kspan;
      } while (kk <= nn);
      kk -= nn;
    } while (kk <= jc);
    if (kk > kspan) return;
    do {
      float c1 = 1.0f - cd;
      float s1 = sd;
      for (;;) {
        Index k2 = 0;
        do {
          k2 = kk + kspan;
          const Complex ak = a(kk) - a(k2);
          a(kk) = a(kk) + a(k2);
          a(k2) = rotated(ak, c1, s1);
          kk = k2 + kspan;
        } while (kk < nt);
        // The mirrored offset takes the same factor with the cosine negated.
        k2 = kk - nt;
        c1 = -c1;
        kk = k1 - k2;
        if (kk > k2) continue;
        advance_rotation(c1, s1, cd, sd);
        kk += jc;
        if (kk < k2) continue;
        break;
      }
      k1 += 2;
      kk = (k1 - kspan) / 2 + jc;
    } while (kk <= jc + jc);
  }

  // Factor 4 with its rotation factors.
  void factor_4() {
    Index kk = 1;
    kspan /= 4;
    float c1 = 1.0f, s1 = 0.0f, c2 = 0.0f, s2 = 0.0f, c3 = 0.0f, s3 = 0.0f;
    do {
      c1 = 1.0f;
      s1 = 0.0f;
      do {
        do {
          const Index k1 = kk + kspan;
          const Index k2 = k1 + kspan;
          const Index k3 = k2 + kspan;
          const auto [akp, akm] = sum_and_difference(a(kk), a(k2));
          const auto [ajp0, ajm] = sum_and_difference(a(k1), a(k3));
          a(kk) = akp + ajp0;
          const Complex ajp = akp - ajp0;
          const Complex b = inverse_ ? plus_i(akm, ajm) : minus_i(akm, ajm);
          const Complex d = inverse_ ? minus_i(akm, ajm) : plus_i(akm, ajm);
          if (s1 == 0.0f) {
            a(k1) = b;
            a(k2) = ajp;
            a(k3) = d;
          } else {
            a(k1) = rotated(b, c1, s1);
            a(k2) = rotated(ajp, c2, s2);
            a(k3) = rotated(d, c3, s3);
          }
          kk = k3 + kspan;
        } while (kk <= nt);
        advance_rotation(c1, s1, cd, sd);
        c2 = c1 * c1 - s1 * s1;
        s2 = 2.0f * c1 * s1;
        c3 = c2 * c1 - s2 * s1;
        s3 = c2 * s1 + s2 * c1;
        kk = kk - nt + jc;
      } while (kk <= kspan);
      kk = kk - kspan + 1;
    } while (kk <= jc);
  }

  void factor_3() {
    const float s120 = sigma_ * sin120;
    Index kk = 1;
    do {
      do {
        const Index k1 = kk + kspan;
        const Index k2 = k1 + kspan;
        const Complex aa = a(kk);
        const Complex t = a(k1) + a(k2);
        a(kk) = aa + t;
        const Complex u = aa - 0.5f * t;
        const Complex v = (a(k1) - a(k2)) * s120;
        a(k1) = plus_i(u, v);
        a(k2) = minus_i(u, v);
        kk = k2 + kspan;
      } while (kk < nn);
      kk -= nn;
    } while (kk <= kspan);
  }

  void factor_5() {
    const float c72 = cos72;
    const float s72 = sigma_ * sin72;
    const float c2 = c72 * c72 - s72 * s72;
    const float s2 = 2.0f * c72 * s72;
    Index kk = 1;
    do {
      do {
        const Index k1 = kk + kspan;
        const Index k2 = k1 + kspan;
        const Index k3 = k2 + kspan;
        const Index k4 = k3 + kspan;
        const auto [akp, akm] = sum_and_difference(a(k1), a(k4));
        const auto [ajp, ajm] = sum_and_difference(a(k2), a(k3));
        const Complex aa = a(kk);
        a(kk) = aa + akp + ajp;
        Complex u = akp * c72 + ajp * c2 + aa;
        Complex v = akm * s72 + ajm * s2;
        a(k1) = plus_i(u, v);
        a(k4) = minus_i(u, v);
        u = akp * c2 + ajp * c72 + aa;
        v = akm * s2 - ajm * s72;
        a(k2) = plus_i(u, v);
        a(k3) = minus_i(u, v);
        kk = k4 + kspan;
      } while (kk < nn);
      kk -= nn;
    } while (kk <= kspan);
  }

  // Any other odd factor f, over groups of f elements kspan apart within
  // spans of kspnn. The cosine and sine tables of f are kept while the same
  // factor follows.
  void odd_factor(int f, Index kspnn) {
    if (f != jf) {
      jf = f;
      const float angle = sigma_ * 2.0f * pi_single / static_cast<float>(f);
      const float c1 = std::cos(angle);
      const float s1 = std::sin(angle);
      ck(jf) = 1.0f;
      sk(jf) = 0.0f;
      int k = f;
      int j = 1;
      do {
        ck(j) = ck(k) * c1 + sk(k) * s1;
        sk(j) = ck(k) * s1 - sk(k) * c1;
        --k;
        ck(k) = ck(j);
        sk(k) = -sk(j);
        ++j;
      } while (j < k);
    }
    Index kk = 1;
    do {
      do {
        // Sums and differences of the mirrored pairs of the group.
        Index k1 = kk;
        Index k2 = kk + kspnn;
        const Complex aa = a(kk);
        Complex ak = aa;
        int j = 1;
        k1 += kspan;
        do {
          k2 -= kspan;
          const auto [sum, difference] = sum_and_difference(a(k1), a(k2));
          at(++j) = sum;
          ak = sum + ak;
          at(++j) = difference;
          k1 += kspan;
        } while (k1 < k2);
        a(kk) = ak;
        k1 = kk;
        k2 = kk + kspnn;
        j = 1;
        int k = 0;
        do {
          k1 += kspan;
          k2 -= kspan;
          int jj = j;
          Complex u = aa;
          Complex v{0.0f, 0.0f};
          k = 1;
          do {
            ++k;
            u = at(k) * ck(jj) + u;
            ++k;
            v = at(k) * sk(jj) + v;
            jj += j;
            if (jj > jf) jj -= jf;
          } while (k < jf);
          k = jf - j;
          a(k1) = plus_i(u, v);
          a(k2) = minus_i(u, v);
          ++j;
        } while (j < k);
        kk += kspnn;
      } while (kk <= nn);
      kk -= nn;
    } while (kk <= kspan);
  }

  // Rotation factors after an odd factor: the element of sub-span p at
  // offset t is multiplied by w^p, w the base factor of offset t.
  void rotate_after_odd_factor(Index kspnn) {
    Index kk = jc + 1;
    do {
      float c2 = 1.0f - cd;
      float s1 = sd;
      do {
        const float c1 = c2;
        float s2 = s1;
        kk += kspan;
        do {
          do {
            a(kk) = rotated(a(kk), c2, s2);
            kk += kspnn;
          } while (kk <= nt);
          const float ak = s1 * s2;
          s2 = s1 * c2 + c1 * s2;
          c2 = c1 * c2 - ak;
          kk = kk - nt + kspan;
        } while (kk <= kspnn);
        c2 = c1;
        advance_rotation(c2, s1, cd, sd);
        kk = kk - kspnn + jc;
      } while (kk <= kspan);
      kk = kk - kspan + jc + 1;
    } while (kk <= jc + jc);
  }

  const From_One<Complex> a;
  const From_One<Complex> at;
  const From_One<float> ck;
  const From_One<float> sk;
  const bool inverse_;
  const float sigma_;  // sign of the exponent
  const Index jc;
  const Index nt;
  const Index nn;
  Index kspan;
  int jf = 0;  // the odd factor whose tables are in ck, sk
  float cd = 0.0f;
  float sd = 0.0f;
};

// Square factors: exchanges pairs of elements so that the digits of the
// mirrored square factors are reversed. Returns the span of the innermost
// digit group for the square-free stage.
Index permute_square_factors(std::span<Complex> data, const Pass_Geometry& g, std::span<const int> fac, int kt,
                             std::span<Index> table) {
  const From_One<Complex> a{data};
  const From_One<const int> nfac{fac};
  const From_One<Index> np{table};
  const int m = static_cast<int>(fac.size());
  const Index ks = g.nspan;
  const Index nt = g.ntot;
  const Index jc = g.nspan / g.n;

  int k = kt + kt + 1;
  if (m < k) --k;
  int j = 1;
  np(k + 1) = jc;
  do {
    np(j + 1) = np(j) / nfac(j);
    np(k) = np(k + 1) * nfac(j);
    ++j;
    --k;
  } while (j < k);
  const Index k3 = np(k + 1);
  const Index kspan = np(2);
  Index kk = jc + 1;
  Index k2 = kspan + 1;
  j = 1;

  // Moves k2 to the partner of the next kk, carrying through the digits.
  const auto carry = [&] {
    do {
      k2 -= np(j);
      ++j;
      k2 = np(j + 1) + k2;
    } while (k2 > np(j));
    j = 1;
  };

  // Advances kk by `step` (and k2 with it, carrying through the digits)
  // until kk < k2, a pair still to be exchanged (true), or until every pair
  // has been visited (false).
  const auto next_exchange = [&](Index step) {
    for (;;) {
      carry();
      for (;;) {
        if (kk < k2) return true;
        kk += step;
        k2 += kspan;
        if (k2 >= ks) break;
      }
      if (kk >= ks) return false;
    }
  };

  if (g.n == g.ntot) {
    // One line: single elements change places.
    for (;;) {
      do {
        std::swap(a(kk), a(k2));
        ++kk;
        k2 += kspan;
      } while (k2 < ks);
      if (!next_exchange(1)) return k3;
    }
  }
  // Several lines: runs of jc interleaved elements change places.
  for (;;) {
    do {
      do {
        const Index run_end = kk + jc;
        do {
          std::swap(a(kk), a(k2));
          ++kk;
          ++k2;
        } while (kk < run_end);
        kk += ks - jc;
        k2 += ks - jc;
      } while (kk < nt);
      k2 = k2 - nt + kspan;
      kk = kk - nt + jc;
    } while (k2 < ks);
    if (!next_exchange(jc)) return k3;
  }
}

// Square-free factors: the digit-reversal permutation of the square-free
// part, followed cycle by cycle, moving blocks of at most maxf elements
// through the scratch.
void permute_square_free_factors(std::span<Complex> data, const Pass_Geometry& g, std::span<const int> fac, int kt,
                                 Index jc, Index kspnn, std::span<Index> table, std::span<Complex> scratch) {
  const From_One<Complex> a{data};
  const From_One<Complex> at{scratch};
  const From_One<Index> np{table};
  const int m = static_cast<int>(fac.size());
  const Index maxf = static_cast<Index>(scratch.size());

  // Products of the trailing square-free factors, with a 1 after the last.
  std::vector<Index> products(fac.begin(), fac.end());
  products.push_back(1);
  products.push_back(1);
  const From_One<Index> nfac{products};
  int j = m - kt;
  nfac(j + 1) = 1;
  do {
    nfac(j) = nfac(j) * nfac(j + 1);
    --j;
  } while (j != kt);
  const int kt1 = kt + 1;
  const Index nn = nfac(kt1) - 1;

  Index jj = 0;
  for (Index p = 1; p <= nn; ++p) {
    Index k2 = nfac(kt1);
    int k = kt1 + 1;
    Index kk = nfac(k);
    jj += kk;
    while (jj >= k2) {
      jj -= k2;
      k2 = kk;
      ++k;
      kk = nfac(k);
      jj += kk;
    }
    np(p) = jj;
  }

  // Cycles longer than 1: every member but the leader is marked by
  // negation; fixed points are marked too.
  Index k3 = 0;
  for (Index p = 1; p <= nn; ++p) {
    Index kk = np(p);
    if (kk < 0) continue;
    if (kk == p) {
      np(p) = -p;
      continue;
    }
    do {
      const Index k = kk;
      kk = np(k);
      np(k) = -kk;
    } while (kk != p);
    k3 = p;
  }

  Index nt = g.ntot;
  for (;;) {
    Index lead = k3 + 1;
    nt -= kspnn;
    const Index ii = nt;
    if (nt < 0) break;
    do {
      do --lead;
      while (np(lead) < 0);
      Index rest = jc;
      do {
        const Index block = std::min(rest, maxf);
        rest -= block;
        Index k = np(lead);
        Index kk = jc * k + ii + rest;
        Index k1 = kk + block;
        Index k2 = 0;
        do {
          ++k2;
          at(k2) = a(k1);
          --k1;
        } while (k1 != kk);
        do {
          k1 = kk + block;
          k2 = k1 - jc * (k + np(k));
          k = -np(k);
          do {
            a(k1) = a(k2);
            --k1;
            --k2;
          } while (k1 != kk);
          kk = k2;
        } while (k != lead);
        k1 = kk + block;
        k2 = 0;
        do {
          ++k2;
          a(k1) = at(k2);
          --k1;
        } while (k1 != kk);
      } while (rest != 0);
    } while (lead != 1);
  }
}

// Reorders the digit-reversed result of the passes into natural order.
void Fft_Permute(std::span<Complex> data, const Pass_Geometry& g, const Factor_List& list, std::span<Index> table,
                 std::span<Complex> scratch) {
  const int m = static_cast<int>(list.factors.size());
  const int kt = list.square_count;
  const From_One<Index> np{table};
  np(1) = g.nspan;
  Index jc = g.nspan / g.n;
  if (kt > 0) jc = permute_square_factors(data, g, list.factors, kt, table);
  if (2 * kt + 1 >= m) return;
  const Index kspnn = np(kt + 1);
  permute_square_free_factors(data, g, list.factors, kt, jc, kspnn, table, scratch);
}

}  // namespace

Factor_List fft_factors(int n) {
  Factor_List list;
  std::vector<int>& f = list.factors;
  int k = n;
  while (k % 16 == 0) {
    f.push_back(4);
    k /= 16;
  }
  int j = 3;
  std::int64_t jj = 9;  // j^2 passes the range of int for extents near 2^31
  do {
    while (k % jj == 0) {
      f.push_back(j);
      k = static_cast<int>(k / jj);
    }
    j += 2;
    jj = std::int64_t{j} * j;
  } while (jj <= k);
  int kt = 0;
  if (k <= 4) {
    kt = static_cast<int>(f.size());
    if (k != 1) f.push_back(k);
  } else {
    if (k % 4 == 0) {
      f.push_back(2);
      k /= 4;
    }
    kt = static_cast<int>(f.size());
    j = 2;
    do {
      if (k % j == 0) {
        f.push_back(j);
        k /= j;
      }
      j = ((j + 1) / 2) * 2 + 1;
    } while (j <= k);
  }
  for (int i = kt; i >= 1; --i) f.push_back(f[zero_based(i)]);
  list.square_count = kt;
  return list;
}

void Fft_Mixed_Radix(std::span<Complex> a, Index ntot, int n, Index nspan, bool inverse, int& status,
                     std::size_t work_limit) {
  if (n <= 1) return;
  const Factor_List list = fft_factors(n);
  const int m = static_cast<int>(list.factors.size());
  const int kt = list.square_count;
  const int maxf = *std::max_element(list.factors.begin(), list.factors.end());
  Index maxp = m + 1;
  if (m > 2 * kt) {
    Index square_free = 1;
    for (int i = kt + 1; i <= m - kt; ++i) square_free *= list.factors[zero_based(i)];
    maxp = std::max(maxp, square_free - 1);
  }
  const Pass_Geometry g{ntot, n, nspan};
  try {
    std::vector<Complex> scratch = work_vector<Complex>(static_cast<std::size_t>(maxf), work_limit);
    {
      std::vector<float> cos_table = work_vector<float>(static_cast<std::size_t>(maxf), work_limit);
      std::vector<float> sin_table = work_vector<float>(static_cast<std::size_t>(maxf), work_limit);
      Radix_Passes(a, g, inverse, scratch, cos_table, sin_table).run(list);
    }
    std::vector<Index> table = work_vector<Index>(static_cast<std::size_t>(maxp), work_limit);
    Fft_Permute(a, g, list, table, scratch);
  } catch (const std::bad_alloc&) {
    status = fft_status_no_memory;
  }
}

void Fft_Transform_Dims(std::span<Complex> a, std::span<const int> shape, Dimension_List dims, bool inverse,
                        int& status, std::size_t work_limit) {
  status = 0;
  const int rank = static_cast<int>(shape.size());
  std::vector<int> listed;
  if (dims) {
    const std::size_t used = std::min(dims->size(), shape.size());
    for (std::size_t k = 0; k < used; ++k) {
      const int d = (*dims)[k];
      (void)at1(shape, d);  // a dimension number outside 1..rank is refused here
      listed.push_back(d);
    }
  } else {
    for (int d = 1; d <= rank; ++d) listed.push_back(d);
  }

  Index ntot = 1;
  for (int e : shape) ntot *= e;
  if (ntot <= 0) return;

  Index transformed = 1;
  for (int d : listed) transformed *= shape[zero_based(d)];
  const float scale = std::sqrt(1.0f / static_cast<float>(transformed));
  for (Complex& z : a) z *= scale;

  for (int d : listed) {
    Index nspan = 1;
    for (int e = 1; e <= d; ++e) nspan *= shape[zero_based(e)];
    Fft_Mixed_Radix(a, ntot, shape[zero_based(d)], nspan, inverse, status, work_limit);
    if (status != 0) return;
  }
}

}  // namespace internal

}  // namespace tlvr::fft
