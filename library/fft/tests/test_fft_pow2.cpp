// The power-of-two transform against direct double-precision sums and its
// refusals; the convolutions against the analytic convolution of two
// Gaussians and against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "direct_dft.h"
#include "tlvr_fft.h"

namespace fft = tlvr::fft;
using direct_dft::relative_error;
using direct_dft::Single;

namespace {

// Limit on relative_error, about 84 times the float machine epsilon of 1.19e-7.
constexpr double tolerance = 1.0e-5;

TEST(FftPow2, AgreesWithTheDirectSumThroughAStridedView) {
  for (int m = 1; m <= 12; ++m) {
    const int n = 1 << m;
    // The vector is every second element of the buffer; the others stay.
    auto buffer = direct_dft::random_values(static_cast<std::size_t>(2 * n), static_cast<unsigned>(m));
    const auto before = buffer;
    // Element x(j) is buffer[2 * j], so the last one, at 2n - 2, still lies inside the 2n values.
    const fft::Complex_View<1> x(buffer.data(), {n}, {2});
    std::vector<Single> values(static_cast<std::size_t>(n));
    // The input is gathered before the call because the transform overwrites it through the view.
    for (int j = 0; j < n; ++j) values[static_cast<std::size_t>(j)] = x(j);
    const std::array<int, 1> extent{n};

    EXPECT_TRUE(fft::Fft_Pow2(x));
    std::vector<Single> got(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) got[static_cast<std::size_t>(j)] = x(j);
    EXPECT_LT(relative_error(got, direct_dft::transform(values, extent, -1, 1.0)), tolerance) << n;
    // The odd positions lie between the view's elements and must keep their exact values; a
    // transform that ignored the stride would write over them.
    for (std::size_t k = 1; k < buffer.size(); k += 2) EXPECT_EQ(buffer[k], before[k]);

    // The inverse is first checked on the original values against its own sum. The round trip
    // below could not reveal exponent signs swapped in both directions, because they would still
    // cancel.
    const auto inverse = fft::Fft_Pow2_Copy(values, "INV");
    EXPECT_LT(relative_error(inverse, direct_dft::transform(values, extent, +1, 1.0 / n)), tolerance) << n;
    EXPECT_LT(relative_error(fft::Fft_Pow2_Copy(got, "INV"), values), tolerance) << n;
  }
}

TEST(FftPow2, TwoPointsAndImpulsesInEachMode) {
  std::vector<Single> pair{{1.0f, 2.0f}, {3.0f, -5.0f}};
  // With two points the result is the sum and the difference, (1+3, 2-5) = (4, -3) and (1-3, 2+5)
  // = (-2, 7). The inverse halves these, and all the numbers are exact in float, so equality can
  // be asked.
  EXPECT_EQ(fft::Fft_Pow2_Copy(pair), (std::vector<Single>{{4.0f, -3.0f}, {-2.0f, 7.0f}}));
  EXPECT_EQ(fft::Fft_Pow2_Copy(pair, "INV"), (std::vector<Single>{{2.0f, -1.5f}, {-1.0f, 3.5f}}));

  struct Case {
    std::string mode;
    bool inverse;
  };
  // Blanks after INV are accepted but one before it is not, and a mode that is not recognised
  // still transforms forward and returns true.
  const Case cases[] = {{"", false}, {"INV", true}, {"INV   ", true}, {"inv", false}, {" INV", false}, {"FWD", false}};
  for (const Case& c : cases) {
    std::vector<Single> x(64);
    x[0] = 1.0f;
    EXPECT_TRUE(fft::Fft_Pow2(x, c.mode));
    // An impulse at index 0 gives a constant spectrum whatever the sign of the exponent, so the
    // scale alone tells the modes apart: 1 forward, 1/64 = 0.015625 inverse.
    const float expected = c.inverse ? 1.0f / 64.0f : 1.0f;
    for (const Single& z : x) {
      EXPECT_FLOAT_EQ(z.real(), expected) << '"' << c.mode << '"';
      EXPECT_FLOAT_EQ(z.imag(), 0.0f) << '"' << c.mode << '"';
    }
  }
}

TEST(FftPow2, LengthsOtherThanTwoToThe1To20AreRefusedUntouched) {
  struct Case {
    int n;
    int flag;
  };
  // In turn: 2^0, no power of two, one power above the limit, an empty vector, and an accepted
  // length as the counterpart.
  const Case cases[] = {{1, 1}, {12, 1}, {1 << 21, 1}, {0, 1}, {1024, 0}};
  for (const Case& c : cases) {
    auto x = direct_dft::random_values(static_cast<std::size_t>(c.n), 9u);
    const auto before = x;
    // Starting at -1 shows that the routine writes the flag in both outcomes, 0 as well as 1.
    int flag = -1;
    EXPECT_EQ(fft::Fft_Pow2(x, "", &flag), c.flag == 0) << c.n;
    EXPECT_EQ(flag, c.flag) << c.n;
    if (c.flag == 1) {
      EXPECT_EQ(x, before) << c.n;
      // The flag pointer is left out here, so the return value is the sole sign of refusal.
      EXPECT_FALSE(fft::Fft_Pow2(x, "INV")) << c.n;
      EXPECT_EQ(x, before) << c.n;
      EXPECT_TRUE(fft::Fft_Pow2_Copy(x).empty()) << c.n;
    } else {
      EXPECT_NE(x, before);
    }
  }
}

// Normal density of standard deviation sigma, with a count of the calls.
struct Normal {
  float sigma;
  // Convol hands its argument on by reference, so the count grows in the caller's own object and
  // can be read after the call.
  int calls = 0;
};

float normal_density(float x, Normal& p) {
  ++p.calls;
  return std::exp(-0.5f * x * x / (p.sigma * p.sigma)) / (p.sigma * std::sqrt(2.0f * std::numbers::pi_v<float>));
}

double analytic_normal(double x, double sigma) {
  return std::exp(-0.5 * x * x / (sigma * sigma)) / (sigma * std::sqrt(2.0 * std::numbers::pi));
}

TEST(Convol, TwoGaussiansGiveTheGaussianOfTheSummedVariances) {
  Normal f{1.0f}, g{1.5f};
  const fft::Sampling_Grid grid{1024, -12.0f, 12.0f};
  const auto c = fft::Convol(normal_density, f, normal_density, g, grid);
  ASSERT_EQ(c.size(), 1024u);
  EXPECT_EQ(f.calls, 1024);
  EXPECT_EQ(g.calls, 1024);

  // 1024 points including both ends enclose 1023 steps.
  const double step = 24.0 / 1023.0;
  // Variances add under convolution: 1 + 2.25 = 3.25, so sigma is about 1.803.
  const double sigma = std::sqrt(1.0 + 1.5 * 1.5);
  const double height = analytic_normal(0.0, sigma);
  double sum = 0.0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    // The bound is a fraction of the peak, not of the local value, which is close to zero in the
    // tails.
    EXPECT_NEAR(c[i], analytic_normal(-12.0 + double(i) * step, sigma), 1.0e-4 * height) << i;
    sum += c[i];
  }
  EXPECT_NEAR(sum * step, 1.0, 1.0e-5);
}

TEST(Convol, FunctionsAreCalledOncePerPointFirstBeforeSecond) {
  std::vector<std::string> calls;
  const auto logged = [&](float x, const std::string& name) {
    calls.push_back(name + " " + std::to_string(x));
    return 1.0f;
  };
  // Four points from 0 to 3 give a step of 1, so the logged positions print as whole numbers.
  fft::Convol(logged, std::string("f"), logged, std::string("g"), fft::Sampling_Grid{4, 0.0f, 3.0f});
  const std::vector<std::string> expected{"f 0.000000", "g 0.000000", "f 1.000000", "g 1.000000",
                                          "f 2.000000", "g 2.000000", "f 3.000000", "g 3.000000"};
  EXPECT_EQ(calls, expected);
}

TEST(Convol, ZeroAreaAndRefusedGridsGiveFiniteValues) {
  const auto zero = [](float, int) { return 0.0f; };
  const auto one = [](float, int) { return 1.0f; };
  // With zero area a division by the area would give 0/0, so the zeros must come back
  // unnormalised.
  for (float v : fft::Convol(zero, 0, one, 0, fft::Sampling_Grid{64, -1.0f, 1.0f})) EXPECT_EQ(v, 0.0f);
  // Equal ends make the step 0, and with it the area, although the samples are not zero.
  for (float v : fft::Convol(one, 0, one, 0, fft::Sampling_Grid{64, 1.0f, 1.0f})) EXPECT_TRUE(std::isfinite(v));

  for (int n : {1, 12, 1 << 21}) {
    int calls = 0;
    // The samples would be nonzero if taken, so both the count and the returned zeros show that
    // sampling was skipped.
    const auto counted = [&](float, int) { return static_cast<float>(++calls); };
    const auto c = fft::Convol(counted, 0, counted, 0, fft::Sampling_Grid{n, -1.0f, 1.0f});
    EXPECT_EQ(c.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(calls, 0);
    // ASSERT stops at the first wrong value; with n = 2^21 a failure could otherwise print
    // millions of messages.
    for (float v : c) ASSERT_EQ(v, 0.0f);
  }
}

// First function of the window convolution: parameters (window, sigma).
float windowed_normal(float x, std::span<const float> p) {
  // p[1] is sigma; p[0] sets the window width and is not used here. The call count is dropped with
  // the local object.
  Normal n{p[1]};
  return normal_density(x, n);
}

TEST(ConvolWindow, SamplesAsTheyStandOrInterpolatedBetweenThem) {
  // The half width is p[0] * s = 4 * 3 = 12, which w repeats for the comparison grid.
  const std::vector<float> p{4.0f, 1.0f};
  const float s = 3.0f;
  const float w = 12.0f;
  Normal g{1.5f};
  // The window sampled on m points is Convol on the grid of m points.
  const auto on_grid = [&](int m) { return fft::Convol(windowed_normal, std::span<const float>(p), normal_density, g,
                                                       fft::Sampling_Grid{m, -w, w}); };

  // 256 is a power of two, so no interpolation takes place and the vectors must match exactly.
  EXPECT_EQ(fft::Convol_Window(windowed_normal, p, normal_density, g, s, 256), on_grid(256));

  // A single point still needs two samples, and being the last point as well as the first it takes
  // the last sample.
  const auto two = on_grid(2);
  const auto single = fft::Convol_Window(windowed_normal, p, normal_density, g, s, 1);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], two[1]);

  const auto samples = on_grid(256);
  // 200 points are interpolated from 256 samples, the next power of two. The ends coincide with
  // samples and are compared exactly; the points between get a limit ten times wider than in the
  // Convol test.
  const auto c = fft::Convol_Window(windowed_normal, p, normal_density, g, s, 200);
  ASSERT_EQ(c.size(), 200u);
  EXPECT_EQ(c.front(), samples.front());
  EXPECT_EQ(c.back(), samples.back());
  const double sigma = std::sqrt(1.0 + 1.5 * 1.5);
  for (std::size_t i = 0; i < c.size(); ++i)
    EXPECT_NEAR(c[i], analytic_normal(-12.0 + double(i) * 24.0 / 199.0, sigma), 1.0e-3 * analytic_normal(0.0, sigma));

  EXPECT_TRUE(fft::Convol_Window(windowed_normal, p, normal_density, g, s, 0).empty());
  // A zero first parameter shrinks the window to a point, so the step is 0 and normalising must
  // not yield infinities or NaN.
  const std::vector<float> zero_window{0.0f, 1.0f};
  for (float v : fft::Convol_Window(windowed_normal, zero_window, normal_density, g, s, 100))
    EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
