// Direct discrete Fourier sums in double precision, O(n) per output value
// along each dimension: the independent truth of the FFT module's tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace direct_dft {

using Single = std::complex<float>;
using Double = std::complex<double>;

// Sums x (contiguous, first index fastest, extents `extent`) along the
// dimension `dim` (counted from 0): y(.., k, ..) = sum_j x(.., j, ..)
// exp(sign 2 pi i j k/n). The exponentials come from one table of n values
// indexed by jk mod n, so that no argument loses digits.
inline std::vector<Double> sum_along(const std::vector<Double>& x, std::span<const int> extent, std::size_t dim,
                                     int sign) {
  const std::ptrdiff_t n = extent[dim];
  std::ptrdiff_t inner = 1, outer = 1;
  for (std::size_t d = 0; d < dim; ++d) inner *= extent[d];
  for (std::size_t d = dim + 1; d < extent.size(); ++d) outer *= extent[d];
  std::vector<Double> w(static_cast<std::size_t>(n));
  for (std::ptrdiff_t k = 0; k < n; ++k)
    w[static_cast<std::size_t>(k)] = std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>(k) / n);
  std::vector<Double> y(x.size());
  for (std::ptrdiff_t o = 0; o < outer; ++o)
    for (std::ptrdiff_t i = 0; i < inner; ++i)
      for (std::ptrdiff_t k = 0; k < n; ++k) {
        Double s = 0.0;
        for (std::ptrdiff_t j = 0; j < n; ++j)
          s += x[static_cast<std::size_t>(i + inner * (j + n * o))] * w[static_cast<std::size_t>((j * k) % n)];
        y[static_cast<std::size_t>(i + inner * (k + n * o))] = s;
      }
  return y;
}

// The sums along each listed dimension (counted from 0) in turn, times scale.
inline std::vector<Double> transform(std::span<const Single> x, std::span<const int> extent,
                                     std::span<const std::size_t> dims, int sign, double scale) {
  std::vector<Double> y(x.begin(), x.end());
  for (std::size_t d : dims) y = sum_along(y, extent, d, sign);
  for (Double& v : y) v *= scale;
  return y;
}

// Over all dimensions.
inline std::vector<Double> transform(std::span<const Single> x, std::span<const int> extent, int sign, double scale) {
  std::vector<std::size_t> dims(extent.size());
  for (std::size_t d = 0; d < dims.size(); ++d) dims[d] = d;
  return transform(x, extent, dims, sign, scale);
}

// Complex values with parts uniform in [-1, 1).
inline std::vector<Single> random_values(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<Single> v(n);
  for (Single& z : v) {
    const float re = u(gen);
    z = Single(re, u(gen));
  }
  return v;
}

// Largest deviation of got from want, relative to the largest |want|.
template <class A, class B>
double relative_error(const A& got, const B& want) {
  double largest = 0.0, worst = 0.0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    largest = std::max(largest, std::abs(Double(want[k])));
    worst = std::max(worst, std::abs(Double(got[k]) - Double(want[k])));
  }
  return largest > 0.0 ? worst / largest : worst;
}

}  // namespace direct_dft
