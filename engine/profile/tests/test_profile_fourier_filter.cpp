// Fourier transforms against direct sums in double precision, their round
// trips, and the low-pass filter against a double-precision transcription of
// its steps built on direct sums, with the stop when the array is too short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_test_support.h"

using namespace tlvr::engine;

namespace {

using Complex = std::complex<double>;

std::vector<float> random_reals(std::size_t count, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> v(count);
  for (auto& x : v) x = value(engine);
  return v;
}

// sum over j of x(j) exp(isign 2 pi i j k / n), k = 0 .. n-1.
std::vector<Complex> direct_transform(const std::vector<Complex>& x, int isign) {
  const auto n = x.size();
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    Complex sum = 0.0;
    for (std::size_t j = 0; j < n; ++j)
      sum += x[j] * std::polar(1.0, isign * 2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / n);
    out[k] = sum;
  }
  return out;
}

double largest_magnitude(const std::vector<Complex>& v) {
  double m = 0.0;
  for (const auto& z : v) m = std::max(m, std::abs(z));
  return m;
}

// The steps of the filter in double precision, with the transforms written as
// direct sums: spectrum of y(1..L), weights, and the real sequence of the
// weighted spectrum multiplied by L/2; y(L+1..m) keep their contents times
// the weights.
std::vector<double> filter_transcription(const std::vector<float>& input, int n, double w) {
  const auto k0 = static_cast<long long>(std::trunc(n + 2.0 * w));
  int m = 2;
  while (m < k0) m *= 2;
  std::vector<double> y(input.begin(), input.end());
  y.resize(std::max<std::size_t>(y.size(), m));
  for (int i = std::max(n, 0); i < m; ++i) y[i] = 0.0;
  const int l = m / 2;
  const double q = (w / m) * (w / m);

  std::vector<Complex> x(y.begin(), y.begin() + l);
  const std::vector<Complex> spectrum = direct_transform(x, +1);
  std::vector<double> weight(l, 0.0);  // weight of pair j, j = 1 .. l-1
  double g = 1.0;
  for (int j = 1; j < l; ++j) {
    if (std::abs(g) <= 1.0e-8) continue;  // zero from the first vanished weight on
    g = std::max(0.0, (1.0 - q * j * j) / l);
    weight[j] = g;
  }
  const double f0 = spectrum[0].real() / l;
  const double nyquist = spectrum[l / 2].real() * std::max(0.0, (1.0 - 0.25 * w * w) / l);
  for (int j = 0; j < l; ++j) {
    double sum = 0.5 * (f0 + nyquist * (j % 2 == 0 ? 1.0 : -1.0));
    for (int k = 1; k < l / 2; ++k)
      sum += (spectrum[k] * weight[k] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((j * k) % l) / l)).real();
    y[j] = sum;
  }
  for (int p = l + 1; p <= m; ++p) y[p - 1] *= weight[(p - 1) / 2];
  // A half of one value is transformed as the pair y(1), y(2).
  if (l == 1) y[1] = 0.5 * (f0 - nyquist);
  return y;
}

}  // namespace

TEST(ComplexFourierTransform, EqualsTheDirectSumAndRoundTrips) {
  for (int nn = 1; nn <= 1024; nn *= 2) {
    const std::vector<float> input = random_reals(2 * static_cast<std::size_t>(nn), nn);
    std::vector<Complex> values(nn);
    for (int k = 0; k < nn; ++k) values[k] = {input[2 * k], input[2 * k + 1]};
    for (int isign : {+1, -1}) {
      const std::vector<Complex> expected = direct_transform(values, isign);
      std::vector<float> data = input;
      Complex_Fourier_Transform(data, isign);
      const double tolerance = 1.0e-5 * largest_magnitude(expected);
      for (int k = 0; k < nn; ++k) {
        ASSERT_NEAR(data[2 * k], expected[k].real(), tolerance) << "nn " << nn << " isign " << isign << " k " << k;
        ASSERT_NEAR(data[2 * k + 1], expected[k].imag(), tolerance) << "nn " << nn << " isign " << isign << " k " << k;
      }
    }
    std::vector<float> data = input;
    Complex_Fourier_Transform(data, +1);
    Complex_Fourier_Transform(data, -1);
    for (std::size_t i = 0; i < data.size(); ++i)
      ASSERT_NEAR(data[i], nn * input[i], 1.0e-5 * nn) << "nn " << nn << " at " << i;
  }
}

TEST(RealFourierTransform, PackedSpectrumOfTheDirectSumAndInverse) {
  for (int n = 2; n <= 1024; n *= 2) {
    const std::vector<float> input = random_reals(static_cast<std::size_t>(n), 100 + n);
    const std::vector<Complex> expected = direct_transform(std::vector<Complex>(input.begin(), input.end()), +1);
    std::vector<float> data = input;
    Real_Fourier_Transform(data, +1);
    const double tolerance = 1.0e-5 * largest_magnitude(expected);
    EXPECT_NEAR(data[0], expected[0].real(), tolerance) << "F(0), n " << n;
    EXPECT_NEAR(data[1], expected[n / 2].real(), tolerance) << "F(n/2), n " << n;
    for (int k = 1; k < n / 2; ++k) {
      ASSERT_NEAR(data[2 * k], expected[k].real(), tolerance) << "n " << n << " k " << k;
      ASSERT_NEAR(data[2 * k + 1], expected[k].imag(), tolerance) << "n " << n << " k " << k;
    }
    Real_Fourier_Transform(data, -1);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], 0.5f * n * input[i], 1.0e-5 * n) << "n " << n << " at " << i;
  }
}

TEST(FourierTransforms, LengthsThatAreNoPowerOfTwoAreRefused) {
  std::vector<float> data(12, 1.0f);
  EXPECT_THROW(Complex_Fourier_Transform(std::span<float>(data).first(6), 1), std::invalid_argument);  // 3 values
  EXPECT_THROW(Complex_Fourier_Transform(std::span<float>(data).first(5), 1), std::invalid_argument);
  EXPECT_THROW(Complex_Fourier_Transform(std::span<float>(data).first(0), 1), std::invalid_argument);
  EXPECT_THROW(Real_Fourier_Transform(std::span<float>(data).first(12), 1), std::invalid_argument);
  EXPECT_THROW(Real_Fourier_Transform(std::span<float>(data).first(1), 1), std::invalid_argument);
  for (float v : data) EXPECT_EQ(v, 1.0f);
}

TEST(FourierFilter, StepOfOnesSmoothedAtHalfHeight) {
  // n = 200, w = 5: trunc(210) pads to m = 256 and transforms L = 128 values.
  std::vector<float> y(256, 7.0f);
  std::fill(y.begin(), y.begin() + 200, 0.0f);
  std::fill(y.begin(), y.begin() + 100, 1.0f);
  const std::vector<double> expected = filter_transcription(y, 200, 5.0);
  Fourier_Filter(y, 200, 5.0f);
  EXPECT_NEAR(y[49], 0.5f, 0.01f);
  EXPECT_NEAR(y[0], 0.38f, 0.02f);
  EXPECT_NEAR(y[99], 0.38f, 0.02f);
  for (int i = 128; i < 256; ++i) EXPECT_EQ(y[i], 0.0f) << "y(" << i + 1 << ")";
  for (int i = 0; i < 256; ++i) ASSERT_NEAR(y[i], expected[i], 1.0e-5) << "y(" << i + 1 << ")";
}

TEST(FourierFilter, AgreesWithTheTranscriptionOfItsSteps) {
  struct Case {
    int n;
    float w;
    std::size_t capacity;
  };
  const Case cases[] = {
      {64, 2.0f, 128},    // the highest frequency weighted to zero
      {64, 1.5f, 200},    // ... and not: 1 - w^2/4 > 0
      {100, 0.5f, 256},   // weights stay above zero to the last pair
      {1000, 40.0f, 2048},
      {3, 0.0f, 4},       // smallest padded length of a filtered half of two values
      {1, 0.2f, 2},       // a half of one value
  };
  for (const auto& c : cases) {
    std::vector<float> y = random_reals(c.capacity, c.n);
    for (std::size_t i = static_cast<std::size_t>(c.n) / 2; i < c.capacity; ++i) y[i] = 0.0f;
    const std::vector<double> expected = filter_transcription(y, c.n, c.w);
    Fourier_Filter(y, c.n, c.w);
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(y[i], expected[i], 1.0e-5) << "n " << c.n << " w " << c.w << " y(" << i + 1 << ")";
  }
}

TEST(FourierFilter, HighestFrequencyVanishesFromAWidthOfTwo) {
  for (float w : {2.0f, 3.0f, 1.5f}) {
    std::vector<float> y(128, 0.0f);
    for (int i = 0; i < 64; ++i) y[i] = i % 2 == 0 ? 1.0f : -1.0f;
    Fourier_Filter(y, 64, w);
    float largest = 0.0f;
    for (float v : y) largest = std::max(largest, std::abs(v));
    if (w >= 2.0f)
      EXPECT_LT(largest, 1.0e-6f) << "w " << w;
    else
      EXPECT_GT(largest, 0.1f) << "w " << w;
  }
}

TEST(FourierFilter, PaddedLengthBeyondTheArrayStopsTheProgram) {
  const std::string text = std::string(too_many_filter_points_text);
  EXPECT_EQ(text, "=> Too many points for Fourier filtering!");
  struct Case {
    int n;
    float w;
    std::size_t capacity;
  };
  const Case cases[] = {
      {200, 5.0f, 255},                                     // needs 256
      {10, std::numeric_limits<float>::quiet_NaN(), 1024},  // no width
      {10, 3.0e9f, 1024},
      {0, 0.0f, 1},  // even the shortest padding is two values
  };
  for (const auto& c : cases) {
    tlvr::engine::test_support::Engine_Test_State state;
    std::vector<float> y(c.capacity, 1.0f);
    EXPECT_NE(Run_Until_Stop([&] { Fourier_Filter(y, c.n, c.w); }), 0)
        << "n " << c.n << " w " << c.w << " capacity " << c.capacity;
    const auto& boxes = tlvr::engine::test_support::Recorded_Messages.boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].stop, 1);
  }
}
