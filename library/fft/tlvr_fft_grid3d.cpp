// Transform of three-dimensional grids whose extents are powers of two, in
// place: radix-4 stages (one radix-2 stage first for an odd exponent) with
// rotation factors from a quarter-wave sine table, then bit reversal.
#include <algorithm>  // max, swap
#include <array>
#include <cmath>      // sin, cos
#include <cstddef>
#include <numbers>    // sqrt2
#include <vector>

#include "tlvr_fft.h"
#include "tlvr_fft_internal.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::fft {

namespace {

using Index = std::ptrdiff_t;

constexpr int min_exponent = 3;
constexpr int max_exponent = 20;

// J with n = 2^J and 3 <= J <= 20, or 0 when n is no such power.
int grid_exponent(int n) {
  for (int j = min_exponent; j <= max_exponent; ++j)
    if (n == (1 << j)) return j;
  return 0;
}

// The tables of one call, for nt = 2^Lt: the quarter-wave sine table
// S(k) = sin(k pi/(2 nt)), k = 1 .. nt-1, and the bit-reversal table B(k+1)
// = the Lt-bit reversal of k, k = 0 .. nt-1. Angles are counted in units of
// pi/(2 nt).
class Rotation_Tables {
 public:
  explicit Rotation_Tables(int lt) : lt_(lt), nt_(1 << lt), sine_(static_cast<std::size_t>(nt_ - 1)),
                                     reversal_(static_cast<std::size_t>(nt_)) {
    const float pi = math_general::pi_v<float>;
    S(nt_ / 2) = std::sin(pi / 4.0f);
    float alpha = pi / 4.0f;
    for (int l = 2; l <= lt_; ++l) {
      alpha *= 0.5f;
      const int k = nt_ >> l;
      const float sa = std::sin(alpha);
      const float ca = std::cos(alpha);
      S(k) = sa;
      S(nt_ - k) = ca;
      for (int c = 1; c <= nt_ / (2 * k) - 2; ++c) S(k + 2 * c * k) = ca * S(2 * c * k) + sa * S(nt_ - 2 * c * k);
    }
    B(1) = 0;
    B(2) = nt_ / 2;
    for (int m = 2; m <= nt_ / 2; m *= 2)
      for (int t = 0; t <= m - 1; ++t) B(m + 1 + t) = B(1 + t) + nt_ / (2 * m);
  }

  int bits() const { return lt_; }
  int size() const { return nt_; }
  float S(int k) const { return sine_[zero_based(k)]; }
  int B(int k) const { return reversal_[zero_based(k)]; }

  // Cosine and sine of the angle a (units pi/(2 nt)), 0 < a < 3 nt.
  void unit_vector(int a, float& c, float& s) const {
    const int nt = nt_;
    if (a < nt) {
      c = S(nt - a), s = S(a);
    } else if (a == nt) {
      c = 0.0f, s = 1.0f;
    } else if (a < 2 * nt) {
      c = -S(a - nt), s = S(2 * nt - a);
    } else if (a == 2 * nt) {
      c = -1.0f, s = 0.0f;
    } else {
      c = -S(3 * nt - a), s = -S(a - 2 * nt);
    }
  }

 private:
  float& S(int k) { return sine_[zero_based(k)]; }
  int& B(int k) { return reversal_[zero_based(k)]; }

  int lt_;
  int nt_;
  std::vector<float> sine_;
  std::vector<int> reversal_;
};

inline Complex rotated(const Complex& z, float c, float s) {
  return {z.real() * c - z.imag() * s, z.real() * s + z.imag() * c};
}

// Rotation factors of a radix-4 block: e^(i theta), e^(2 i theta), e^(3 i theta).
struct No_Rotation {
  Complex b(const Complex& z) const { return z; }
  Complex c(const Complex& z) const { return z; }
  Complex d(const Complex& z) const { return z; }
};

// theta = pi/4: sums and differences of the parts over sqrt 2; 2 theta = pi/2.
struct Eighth_Turn {
  static constexpr float root2 = std::numbers::sqrt2_v<float>;
  Complex b(const Complex& z) const { return {(z.real() - z.imag()) / root2, (z.real() + z.imag()) / root2}; }
  Complex c(const Complex& z) const { return {-z.imag(), z.real()}; }
  Complex d(const Complex& z) const { return {(-z.real() - z.imag()) / root2, (z.real() - z.imag()) / root2}; }
};

struct General_Rotation {
  float c1, s1, c2, s2, c3, s3;
  Complex b(const Complex& z) const { return rotated(z, c1, s1); }
  Complex c(const Complex& z) const { return rotated(z, c2, s2); }
  Complex d(const Complex& z) const { return rotated(z, c3, s3); }
};

// One radix-4 block of length 4 quarter along lines `stride` elements apart
// (stride lines side by side).
template <class Rotation>
void radix4_block(Complex* block, Index quarter, Index stride, const Rotation& w) {
  for (Index t = 0; t < quarter; ++t) {
    Complex* pa = block + t * stride;
    Complex* pb = pa + quarter * stride;
    Complex* pc = pb + quarter * stride;
    Complex* pd = pc + quarter * stride;
    for (Index f = 0; f < stride; ++f) {
      const Complex a = pa[f];
      const Complex b = w.b(pb[f]);
      const Complex c = w.c(pc[f]);
      const Complex d = w.d(pd[f]);
      const Complex apc = a + c, amc = a - c, bpd = b + d, bmd = b - d;
      pa[f] = apc + bpd;
      pb[f] = apc - bpd;
      pc[f] = {amc.real() - bmd.imag(), amc.imag() + bmd.real()};
      pd[f] = {amc.real() + bmd.imag(), amc.imag() - bmd.real()};
    }
  }
}

// Transforms every line along one dimension of extent n = 2^j (positive
// exponent, no scaling), leaving each in bit-reversed order. The lines of
// the dimension lie `stride` elements apart; `outer` slabs of n stride
// elements follow one another.
void transform_dimension(std::vector<Complex>& w, int j, Index stride, Index outer, const Rotation_Tables& t) {
  const Index n = Index{1} << j;
  for (Index o = 0; o < outer; ++o) {
    Complex* line = w.data() + o * n * stride;
    if (j % 2 == 1) {
      const Index half = n / 2;
      for (Index p = 0; p < half * stride; ++p) {
        const Complex a = line[p], b = line[p + half * stride];
        line[p] = a + b;
        line[p + half * stride] = a - b;
      }
    }
    for (Index length = (j % 2 == 1) ? n / 2 : n; length >= 4; length /= 4) {
      const Index quarter = length / 4;
      for (Index q = 0; q < n / length; ++q) {
        Complex* block = line + q * length * stride;
        if (q == 0) {
          radix4_block(block, quarter, stride, No_Rotation{});
        } else if (q == 1) {
          radix4_block(block, quarter, stride, Eighth_Turn{});
        } else {
          const int m = t.B(static_cast<int>(q) + 1);
          General_Rotation r{};
          t.unit_vector(m, r.c1, r.s1);
          t.unit_vector(2 * m, r.c2, r.s2);
          t.unit_vector(3 * m, r.c3, r.s3);
          radix4_block(block, quarter, stride, r);
        }
      }
    }
  }
}

// Bit reversal of every index 0 .. 2^j - 1 of one dimension, from the table.
std::vector<Index> reversed_indices(int j, const Rotation_Tables& t) {
  const int lt = t.bits();
  const Index n = Index{1} << j;
  std::vector<Index> r(static_cast<std::size_t>(n));
  for (Index k = 0; k < n; ++k) {
    Index v = 0;
    if (j < lt) {
      v = t.B(static_cast<int>(k) + 1) >> (lt - j);
    } else if (j == lt) {
      v = t.B(static_cast<int>(k) + 1);
    } else {
      const int high_bits = j - lt;
      const Index low = k & (t.size() - 1);
      const Index high = k >> lt;
      v = (Index{t.B(static_cast<int>(low) + 1)} << high_bits) | (t.B(static_cast<int>(high) + 1) >> (lt - high_bits));
    }
    r[static_cast<std::size_t>(k)] = v;
  }
  return r;
}

// Exchanges element (j1, j2, j3) with its bit-reversed partner, each pair once.
void reorder(std::vector<Complex>& w, const std::array<int, 3>& extent, const std::array<int, 3>& exponent,
             const Rotation_Tables& t) {
  const auto r1 = reversed_indices(exponent[0], t);
  const auto r2 = reversed_indices(exponent[1], t);
  const auto r3 = reversed_indices(exponent[2], t);
  const Index n1 = extent[0], n2 = extent[1], n3 = extent[2];
  for (Index j3 = 0; j3 < n3; ++j3) {
    for (Index j2 = 0; j2 < n2; ++j2) {
      const Index row = n1 * (j2 + n2 * j3);
      const Index partner_row = n1 * (r2[static_cast<std::size_t>(j2)] + n2 * r3[static_cast<std::size_t>(j3)]);
      for (Index j1 = 0; j1 < n1; ++j1) {
        const Index p = row + j1;
        const Index q = partner_row + r1[static_cast<std::size_t>(j1)];
        if (p < q) std::swap(w[static_cast<std::size_t>(p)], w[static_cast<std::size_t>(q)]);
      }
    }
  }
}

}  // namespace

void Fft_3D(Complex_View<3> grid, int sign, int& error_flag) {
  std::array<int, 3> exponent{};
  bool accepted = sign >= -1 && sign <= 1;
  for (std::size_t d = 0; d < 3; ++d) {
    exponent[d] = grid_exponent(grid.extent[d]);
    if (exponent[d] == 0) accepted = false;
  }
  error_flag = accepted ? 0 : 1;
  if (!accepted || sign == 0) return;

  std::vector<Complex> w = internal::contiguous_copy(grid);
  const int jmax = std::max({exponent[0], exponent[1], exponent[2]});
  const Rotation_Tables tables(std::max(jmax - 2, 2));
  const float total = static_cast<float>(w.size());

  // The exp(-) transform scaled by 1/N is the conjugate of the exp(+)
  // transform of the conjugate divided by N.
  if (sign == -1)
    for (Complex& z : w) z = Complex(z.real() / total, z.imag() / (-total));

  Index stride = 1;
  for (std::size_t d = 0; d < 3; ++d) {
    const Index n = grid.extent[d];
    const Index outer = static_cast<Index>(w.size()) / (n * stride);
    transform_dimension(w, exponent[d], stride, outer, tables);
    stride *= n;
  }
  reorder(w, grid.extent, exponent, tables);

  if (sign == -1)
    for (Complex& z : w) z = Complex(z.real(), -z.imag());
  internal::copy_back<3>(w, grid);
}

}  // namespace tlvr::fft
