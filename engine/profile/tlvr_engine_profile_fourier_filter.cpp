// Radix-2 complex and packed real transforms in place, and the low-pass
// Fourier filter of a sampled profile built on them.
#include <algorithm>  // max, swap
#include <bit>        // has_single_bit
#include <cmath>      // abs, sin, trunc
#include <cstddef>
#include <stdexcept>
#include <string>

#include "tlvr_engine_messages.h"  // Stop_Warning_Box
#include "tlvr_engine_profile.h"
#include "tlvr_math_general.h"  // pi
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

// The transforms are written on the positions 1, 2, ... of their sequences;
// this view is the one place where those positions meet the caller's span.
class One_Based_Reals {
 public:
  explicit One_Based_Reals(std::span<float> values) : first_(values.data()) {}
  float& operator()(int position) const { return first_[zero_based(position)]; }

 private:
  float* first_;
};

// Twiddle factor of a stage, advanced by the trigonometric recurrence in
// double precision from one pair of sines; the butterflies use it rounded to
// single precision.
struct Twiddle {
  double wpr;
  double wpi;
  double wr;
  double wi;

  explicit Twiddle(double theta) {
    const double half_sine = std::sin(0.5 * theta);
    wpr = -2.0 * half_sine * half_sine;
    wpi = std::sin(theta);
    wr = 1.0;
    wi = 0.0;
  }
  void advance() {
    const double previous_wr = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + previous_wr * wpi + wi;
  }
};

void require_power_of_two(std::size_t length, std::size_t least, const char* routine) {
  if (length < least || !std::has_single_bit(length))
    throw std::invalid_argument(std::string(routine) + ": " + std::to_string(length) +
                                " values, not a power of two of at least " + std::to_string(least));
}

// Decimation in time over the nn complex values at positions 1 .. 2 nn.
void complex_transform(One_Based_Reals d, int nn, int isign) {
  const int n = 2 * nn;
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int m = n / 2;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int mmax = 2;
  while (n > mmax) {
    const int istep = 2 * mmax;
    Twiddle w(6.28318530717959 / static_cast<double>(isign * mmax));
    for (int m = 1; m < mmax; m += 2) {
      const float wr = static_cast<float>(w.wr);
      const float wi = static_cast<float>(w.wi);
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        const float tr = wr * d(k) - wi * d(k + 1);
        const float ti = wr * d(k + 1) + wi * d(k);
        d(k) = d(i) - tr;
        d(k + 1) = d(i + 1) - ti;
        d(i) = d(i) + tr;
        d(i + 1) = d(i + 1) + ti;
      }
      w.advance();
    }
    mmax = istep;
  }
}

// The real transform of n values through the complex transform of n/2.
void real_transform(One_Based_Reals d, int n, int isign) {
  const float c1 = 0.5f;
  float c2 = 0.0f;
  double theta = math_general::pi / static_cast<double>(n / 2);
  if (isign == 1) {
    c2 = -0.5f;
    complex_transform(d, n / 2, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  Twiddle w(theta);
  w.wr = 1.0 + w.wpr;
  w.wi = w.wpi;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1;
    const int i2 = i1 + 1;
    const int i3 = n + 3 - i2;
    const int i4 = i3 + 1;
    const float wr = static_cast<float>(w.wr);
    const float wi = static_cast<float>(w.wi);
    const float h1r = c1 * (d(i1) + d(i3));
    const float h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4));
    const float h2i = c2 * (d(i1) - d(i3));
    d(i1) = h1r + wr * h2r - wi * h2i;
    d(i2) = h1i + wr * h2i + wi * h2r;
    d(i3) = h1r - wr * h2r + wi * h2i;
    d(i4) = -h1i + wr * h2i + wi * h2r;
    w.advance();
  }
  const float h = d(1);
  if (isign == 1) {
    d(1) = h + d(2);
    d(2) = h - d(2);
  } else {
    d(1) = c1 * (h + d(2));
    d(2) = c1 * (h - d(2));
    complex_transform(d, n / 2, -1);
  }
}

}  // namespace

void Complex_Fourier_Transform(std::span<float> data, int isign) {
  if (data.size() % 2 != 0) throw std::invalid_argument("Complex_Fourier_Transform: odd number of reals");
  require_power_of_two(data.size() / 2, 1, "Complex_Fourier_Transform");
  complex_transform(One_Based_Reals(data), static_cast<int>(data.size() / 2), isign);
}

void Real_Fourier_Transform(std::span<float> data, int isign) {
  require_power_of_two(data.size(), 2, "Real_Fourier_Transform");
  real_transform(One_Based_Reals(data), static_cast<int>(data.size()), isign);
}

void Fourier_Filter(std::span<float> y, int n, float w) {
  const auto capacity = static_cast<long long>(y.size());

  // Padded length: the smallest power of two of at least 2 and trunc(n + 2w).
  // A reach at or beyond capacity + 1 (or not a number) cannot fit; below it
  // the truncation is a safe integer.
  const float reach = static_cast<float>(n) + 2.0f * w;
  long long m = 2;
  if (!(static_cast<double>(reach) < static_cast<double>(capacity) + 1.0)) {
    m = capacity + 1;
  } else {
    const auto k0 = static_cast<long long>(std::trunc(reach));
    while (m < k0) m *= 2;
  }
  if (m > capacity) {
    Stop_Warning_Box(too_many_filter_points_text, 1);
    return;
  }

  const One_Based_Reals v(y);
  const float fm = static_cast<float>(m);
  const float q = (w / fm) * (w / fm);
  for (long long i = std::max(n, 0) + 1; i <= m; ++i) v(static_cast<int>(i)) = 0.0f;

  // Only the first half is transformed. A half of one value is the pair
  // y(1), y(2) whose packed transform is their sum and difference.
  const int half = static_cast<int>(m / 2);
  const float fl = static_cast<float>(half);
  const std::span<float> transformed = y.first(static_cast<std::size_t>(std::max(half, 2)));
  Real_Fourier_Transform(transformed, 1);

  v(1) = v(1) / fl;
  float g = 1.0f;
  for (int j = 1; j <= half - 1; ++j) {
    if (std::abs(g) <= 1.0e-8f) {
      v(2 * j + 1) = 0.0f;
      v(2 * j + 2) = 0.0f;
      continue;
    }
    const float fj = static_cast<float>(j);
    g = std::max(0.0f, (1.0f - q * fj * fj) / fl);
    v(2 * j + 1) = v(2 * j + 1) * g;
    v(2 * j + 2) = v(2 * j + 2) * g;
  }
  v(2) = v(2) * std::max(0.0f, (1.0f - 0.25f * w * w) / fl);

  Real_Fourier_Transform(transformed, -1);
}

}  // namespace tlvr::engine
