// The packed float forms of the power-of-two transform against direct
// double-precision sums: interleaved complex values both ways, and the real
// packing with its scaling of n/2 for forward then inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tlvr_fft.h"

namespace fft = tlvr::fft;

namespace {

// The product j * k is reduced modulo n in integers before the angle is formed, so the phase stays
// within one turn and loses no precision: for n = 16, j = k = 15 gives 225 % 16 = 1. im must hold
// as many values as re.
std::complex<double> direct(const std::vector<double>& re, const std::vector<double>& im, int k, int sign) {
  const int n = static_cast<int>(re.size());
  std::complex<double> s = 0.0;
  for (int j = 0; j < n; ++j)
    s += std::complex<double>(re[j], im[j]) *
         std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / n);
  return s;
}

TEST(FftPacked, InterleavedAgreesWithADirectSumBothWays) {
  constexpr int n = 16;
  std::vector<double> re(n), im(n);
  for (int j = 0; j < n; ++j) {
    re[j] = std::sin(0.7 * j) + 0.1 * j;
    im[j] = std::cos(1.3 * j) - 0.05 * j * j;
  }
  // Each sign starts from a fresh copy, since the transform overwrites data. Both directions are
  // compared with the unscaled sum, so no division by n appears.
  for (const int sign : {1, -1}) {
    std::vector<float> data(2 * n);
    for (int j = 0; j < n; ++j) {
      data[2 * j] = static_cast<float>(re[j]);
      data[2 * j + 1] = static_cast<float>(im[j]);
    }
    fft::Fft_Interleaved(data, n, sign);
    for (int k = 0; k < n; ++k) {
      const auto want = direct(re, im, k, sign);
      EXPECT_NEAR(data[2 * k], want.real(), 2e-5 * 16) << sign << " " << k;
      EXPECT_NEAR(data[2 * k + 1], want.imag(), 2e-5 * 16) << sign << " " << k;
    }
  }
}

TEST(FftPacked, RealPackingAndItsInverse) {
  constexpr int n = 32;
  // A zero imaginary part lets the complex direct sum serve as reference for the real transform.
  std::vector<double> re(n), im(n, 0.0);
  std::vector<float> data(n);
  for (int j = 0; j < n; ++j) {
    re[j] = 1.0 + std::sin(0.4 * j) + 0.3 * std::cos(2.1 * j);
    data[j] = static_cast<float>(re[j]);
  }
  fft::Fft_Real_Packed(data, n, 1);
  // For real input F(0) and F(n/2) have no imaginary part, which is why their real parts can share
  // the first pair of floats.
  EXPECT_NEAR(data[0], direct(re, im, 0, 1).real(), 1e-4);
  EXPECT_NEAR(data[1], direct(re, im, n / 2, 1).real(), 1e-4);
  for (int k = 1; k < n / 2; ++k) {
    const auto want = direct(re, im, k, 1);
    EXPECT_NEAR(data[2 * k], want.real(), 1e-4) << k;
    EXPECT_NEAR(data[2 * k + 1], want.imag(), 1e-4) << k;
  }
  fft::Fft_Real_Packed(data, n, -1);
  // The round trip multiplies by n/2 = 16, so re[0] = 1.3 comes back as about 20.8.
  for (int j = 0; j < n; ++j) EXPECT_NEAR(data[j], re[j] * n / 2, 1e-4) << j;
}

TEST(FftPacked, LengthsThatAreNoPowerOfTwoChangeNothing) {
  std::vector<float> data{1, 2, 3, 4, 5, 6};
  const auto before = data;
  // Six floats are enough for either call, so the length alone must cause the refusal here and in
  // the next line.
  fft::Fft_Real_Packed(data, 6, 1);
  fft::Fft_Interleaved(data, 3, 1);
  fft::Fft_Interleaved(data, 4, 1);  // too few floats for 4 complex values
  EXPECT_EQ(data, before);
}

}  // namespace
