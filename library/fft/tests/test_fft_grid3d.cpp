// The three-dimensional grid transform against direct double-precision
// sums, its refusals and its two sign conventions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "direct_dft.h"
#include "tlvr_fft.h"
#include "tlvr_fft_internal.h"

namespace fft = tlvr::fft;
using direct_dft::relative_error;
using direct_dft::Single;

namespace {

// The bound is relative: relative_error divides the largest deviation by the largest expected
// magnitude, so small outputs are judged on the scale of the biggest one.
constexpr double tolerance = 1.0e-5;

std::size_t count(const std::array<int, 3>& n) { return static_cast<std::size_t>(n[0]) * n[1] * n[2]; }

// Flag 0 means the transform ran and flag 1 that it was refused with the grid untouched. The
// refused cases are an extent too small (4), not a power of two (12), zero or too large (2^21),
// and a sign of 2 or -2.
TEST(Fft3D, ExtentsAndSignsOutsideTheInterfaceLeaveTheGridAlone) {
  struct Case {
    std::array<int, 3> extent;
    int sign;
    int flag;
  };
  const Case cases[] = {
      {{8, 8, 8}, 1, 0},   {{8, 8, 8}, -1, 0},  {{4, 8, 8}, 1, 1}, {{12, 16, 16}, -1, 1},
      {{8, 8, 8}, 2, 1},   {{8, 8, 8}, -2, 1},  {{16, 8, 0}, 1, 1}, {{1 << 21, 8, 8}, -1, 1},
  };
  for (const Case& c : cases) {
    // The first dimension is stored once and seen again along the others,
    // so that an extent of 2^21 needs no grid of 2^27 points.
    auto values = direct_dft::random_values(static_cast<std::size_t>(c.extent[0]), 3u);
    const auto before = values;
    // With strides 1, 0, 0 the point (3, 5, 7) is values[3]. This aliasing holds only for calls
    // that are refused, since a transform in place would overwrite elements it still has to read.
    const fft::Complex_View<3> grid(values.data(), c.extent, {1, 0, 0});
    int flag = -1;
    if (c.flag == 1) {
      fft::Fft_3D(grid, c.sign, flag);
      EXPECT_EQ(values, before) << c.extent[0] << " sign " << c.sign;
    } else {
      // A call that is accepted writes every point, so it gets a full cube of 512 separate
      // elements.
      std::vector<Single> cube(count(c.extent));
      for (std::size_t k = 0; k < cube.size(); ++k) cube[k] = before[k % before.size()];
      fft::Fft_3D(fft::Complex_View<3>(cube.data(), c.extent), c.sign, flag);
    }
    EXPECT_EQ(flag, c.flag) << c.extent[0] << "x" << c.extent[1] << "x" << c.extent[2] << " sign " << c.sign;
  }
}

// Odd and even exponents and unequal extents, the grid standing in a larger
// buffer whose other elements stay as they were.
TEST(Fft3D, AgreesWithTheDirectSumForBothSigns) {
  const std::array<std::array<int, 3>, 3> shapes{{{8, 32, 128}, {16, 16, 8}, {32, 8, 16}}};
  for (const auto& n : shapes) {
    // Only the first dimension is padded. For {16, 16, 8} the strides are 1, 18 and 288, and 256
    // of the 2304 buffer elements lie outside the grid.
    const std::array<int, 3> room{n[0] + 2, n[1], n[2]};
    const auto start = direct_dft::random_values(count(room), 21u);
    const fft::Const_Complex_View<3> original(start.data(), n, {1, room[0], std::ptrdiff_t{room[0]} * room[1]});
    const auto values = fft::internal::contiguous_copy(original);
    for (int sign : {+1, -1}) {
      auto buffer = start;
      const fft::Complex_View<3> grid(buffer.data(), n, {1, room[0], std::ptrdiff_t{room[0]} * room[1]});
      int flag = -1;
      fft::Fft_3D(grid, sign, flag);
      EXPECT_EQ(flag, 0);
      // The sign +1 transform is unscaled and sign -1 carries the whole 1/N.
      const double scale = sign == 1 ? 1.0 : 1.0 / double(count(n));
      const auto want = direct_dft::transform(values, n, sign, scale);
      EXPECT_LT(relative_error(fft::internal::contiguous_copy(grid), want), tolerance)
          << n[0] << "x" << n[1] << "x" << n[2] << " sign " << sign;
      for (std::size_t k = 0; k < buffer.size(); ++k) {
        // Padding shows in the first index alone: with n[0] = 8 and a row of 10, k = 27 gives 7,
        // inside the grid, and k = 28 gives 8, outside.
        const bool outside = static_cast<int>(k % static_cast<std::size_t>(room[0])) >= n[0];
        if (outside) {
          ASSERT_EQ(buffer[k], start[k]) << k;
        }
      }
    }
  }
}

TEST(Fft3D, ImpulsesSignZeroAndTheRoundTrip) {
  const std::array<int, 3> n{16, 8, 32};
  const std::size_t total = count(n);
  const double limit = 1.0e-6;
  for (int sign : {+1, -1}) {
    std::vector<Single> origin(total), next(total);
    origin[0] = 1.0f;
    next[1] = 1.0f;  // element (1, 0, 0)
    int flag = -1;
    fft::Fft_3D(fft::Complex_View<3>(origin.data(), n), sign, flag);
    fft::Fft_3D(fft::Complex_View<3>(next.data(), n), sign, flag);
    const double scale = sign == 1 ? 1.0 : 1.0 / double(total);
    for (std::size_t k = 0; k < total; ++k) {
      // A unit at (1, 0, 0) transforms to a phase that depends on the first index alone. For k =
      // 20, k1 is 4 and the expected value is scale times +i or -i by sign, which tells the two
      // conventions apart; the impulse at the origin cannot.
      const int k1 = static_cast<int>(k % 16);
      EXPECT_LT(std::abs(std::complex<double>(origin[k]) - scale), limit * scale);
      const auto expected = scale * std::polar(1.0, sign * 2.0 * std::numbers::pi * k1 / 16.0);
      EXPECT_LT(std::abs(std::complex<double>(next[k]) - expected), limit * scale) << k;
    }
  }

  const auto x = direct_dft::random_values(total, 8u);
  auto grid = x;
  int flag = -1;
  // Sign 0 succeeds and leaves the values bit for bit, so the same grid can start the round trip
  // below.
  fft::Fft_3D(fft::Complex_View<3>(grid.data(), n), 0, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(grid, x);
  // The unscaled +1 pass followed by the -1 pass with its 1/4096 gives back the input without
  // further scaling.
  fft::Fft_3D(fft::Complex_View<3>(grid.data(), n), +1, flag);
  fft::Fft_3D(fft::Complex_View<3>(grid.data(), n), -1, flag);
  EXPECT_LT(relative_error(grid, x), tolerance);
}

}  // namespace
