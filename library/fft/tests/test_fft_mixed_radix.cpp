// The mixed-radix transforms against direct double-precision sums, against
// the properties of the unitary transform, and with work storage refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "direct_dft.h"
#include "tlvr_fft.h"
#include "tlvr_fft_internal.h"

namespace fft = tlvr::fft;
using direct_dft::relative_error;
using direct_dft::Single;

namespace {

// Used mostly as a relative bound through relative_error; where single elements are compared it is
// absolute and is multiplied by a factor for the size of the values.
constexpr double tolerance = 1.0e-5;

// The sign of the exponent as direct_dft takes it: forward is -1, inverse +1.
int sign_of(bool inverse) { return inverse ? +1 : -1; }

// Serves both as the scale under the square root and, cast back, as an element count; the small
// extents used here are exact in double.
double product(std::span<const int> extent) {
  double p = 1.0;
  for (int e : extent) p *= e;
  return p;
}

// Factors that occur in pairs stand once at the front and again in reverse order at the end, with
// the unpaired ones between them. square_count is the number of such pairs.
TEST(FftFactors, SquareFactorsStandMirroredAroundTheSquareFreeOnes) {
  struct Case {
    int n;
    std::vector<int> factors;
    int square_count;
  };
  // For 1000 the two pairs are 5, 2 in front and 2, 5 at the end, around the square-free 2, 5: (5
  // 2)(2 5)(2 5). A length without a repeated factor, such as 97 or 3981, has count 0.
  const Case cases[] = {
      {8, {2, 2, 2}, 1},          {12, {2, 3, 2}, 1},     {32, {4, 2, 4}, 1},
      {64, {4, 4, 4}, 1},         {1000, {5, 2, 2, 5, 2, 5}, 2}, {97, {97}, 0},
      {3981, {3, 1327}, 0},       {1000000, {4, 5, 5, 5, 4, 5, 5, 5, 4}, 4},
  };
  for (const Case& c : cases) {
    const auto list = fft::internal::fft_factors(c.n);
    EXPECT_EQ(list.factors, c.factors) << c.n;
    EXPECT_EQ(list.square_count, c.square_count) << c.n;
  }
}

// Lengths with every kind of factor list: radix 2, 3, 4, 5 and general odd
// radices, first, inside and last, with and without square factors, with
// and without a square-free part of several factors.
TEST(FftComplex, AgreesWithTheDirectSumBothWaysAndUndoesItself) {
  const int lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 25, 30, 32, 45, 49, 64, 77, 97, 210, 243, 1000, 1024, 3981};
  for (int n : lengths) {
    const auto x = direct_dft::random_values(static_cast<std::size_t>(n), 100u + static_cast<unsigned>(n));
    const std::array<int, 1> extent{n};
    for (bool inverse : {false, true}) {
      const auto got = fft::Fft_Complex(x, std::nullopt, inverse);
      // Both directions carry 1/sqrt(n), unlike the grid transform, which puts 1/N on one sign.
      // That is why the round trip below needs no scale of its own.
      const auto want = direct_dft::transform(x, extent, sign_of(inverse), 1.0 / std::sqrt(double(n)));
      ASSERT_EQ(got.size(), x.size());
      EXPECT_LT(relative_error(got, want), tolerance) << "n = " << n << (inverse ? " inverse" : " forward");
    }
    const auto back = fft::Fft_Complex(fft::Fft_Complex(x), std::nullopt, true);
    EXPECT_LT(relative_error(back, x), tolerance) << "n = " << n;
    // Fft_Status is shared state, not a return value, so this reads the outcome of the latest
    // call.
    EXPECT_EQ(fft::Fft_Status, 0);
  }
}

// These inputs have transforms known in closed form, so the check does not depend on the direct
// sums.
TEST(FftComplex, ImpulseConstantAndSingleFrequency) {
  for (int n : {1, 8, 12, 97, 1000}) {
    const std::size_t size = static_cast<std::size_t>(n);
    const double root_n = std::sqrt(double(n));
    // The bound grows with sqrt(n), the height of the single-frequency peak: about 3.2e-4 for n =
    // 1000.
    const double limit = tolerance * root_n;

    std::vector<Single> impulse(size);
    impulse[0] = 1.0f;
    for (bool inverse : {false, true})
      for (const Single& z : fft::Fft_Complex(impulse, std::nullopt, inverse))
        EXPECT_LT(std::abs(std::complex<double>(z) - 1.0 / root_n), limit) << n;

    const Single value(0.5f, -0.25f);
    // All n equal terms add up at k = 0, giving n/sqrt(n) = sqrt(n) times the value; at other k
    // they cancel.
    const auto constant = fft::Fft_Complex(std::vector<Single>(size, value));
    for (std::size_t k = 0; k < size; ++k)
      EXPECT_LT(std::abs(std::complex<double>(constant[k]) - (k == 0 ? root_n * std::complex<double>(value) : 0.0)),
                limit)
          << n << " k = " << k;

    std::vector<Single> wave(size);
    for (std::size_t j = 0; j < size; ++j)
      wave[j] = Single(std::polar(1.0, 2.0 * std::numbers::pi * double(j) / n));
    for (bool inverse : {false, true}) {
      const auto got = fft::Fft_Complex(wave, std::nullopt, inverse);
      // The wave has exponent +1, so the forward sum cancels it at k = 1 and the inverse at k = n
      // - 1: for n = 8 the peaks are 1 and 7. The remainder brings both to 0 when n = 1.
      const std::size_t peak = (inverse ? size - 1 : 1) % size;
      for (std::size_t k = 0; k < size; ++k)
        EXPECT_LT(std::abs(std::complex<double>(got[k]) - (k == peak ? root_n : 0.0)), limit) << n << " k = " << k;
    }
  }
}

// Rank 3 through a strided view: the array stands in a larger buffer, and
// shapes with and without square factors take both reorderings of several
// interleaved lines.
TEST(FftComplex3D, AgreesWithTheDirectSumThroughAStridedView) {
  // 6, 10 and 15 are square-free, 8, 12 and 9 contain squares, and the last shape has a dimension
  // of length one in the middle.
  const std::array<std::array<int, 3>, 3> shapes{{{6, 10, 15}, {8, 12, 9}, {4, 1, 32}}};
  for (const auto& shape : shapes) {
    // One spare element per row makes the strides differ from a packed array: 1, 7 and 70 for the
    // first shape. The direct sums need packed values, hence the contiguous copy.
    const int padded = shape[0] + 1;
    const auto buffer = direct_dft::random_values(static_cast<std::size_t>(padded * shape[1] * shape[2]), 7u);
    const fft::Const_Complex_View<3> x(buffer.data(), shape, {1, padded, std::ptrdiff_t{padded} * shape[1]});
    const auto values = fft::internal::contiguous_copy(x);
    for (bool inverse : {false, true}) {
      const auto got = fft::Fft_Complex_3D(x, std::nullopt, inverse);
      EXPECT_EQ(got.extent, shape);
      const auto want = direct_dft::transform(values, shape, sign_of(inverse), 1.0 / std::sqrt(product(shape)));
      EXPECT_LT(relative_error(got.values, want), tolerance) << shape[0] << "x" << shape[1] << "x" << shape[2];
    }
    // The inner result is a temporary that lives to the end of the statement, so its view stays
    // valid throughout the outer call.
    const auto back = fft::Fft_Complex_3D(fft::Fft_Complex_3D(x).view(), std::nullopt, true);
    EXPECT_LT(relative_error(back.values, values), tolerance);
  }
}

// Rank has to be given explicitly by the caller, because it cannot be deduced from a braced shape.
template <std::size_t Rank, class Transform>
void expect_direct_sum(Transform transform, const std::array<int, Rank>& shape) {
  const auto x = direct_dft::random_values(static_cast<std::size_t>(product(shape)), 11u + Rank);
  const fft::Const_Complex_View<Rank> view(x.data(), shape);
  for (bool inverse : {false, true}) {
    const auto got = transform(view, std::nullopt, inverse);
    const auto want = direct_dft::transform(x, shape, sign_of(inverse), 1.0 / std::sqrt(product(shape)));
    EXPECT_LT(relative_error(got.values, want), tolerance) << "rank " << Rank;
  }
}

// Rank 3 has its own test above. Several shapes include extents of 1, which must pass through
// unchanged.
TEST(FftComplexRanks, EveryRankAgreesWithTheDirectSum) {
  expect_direct_sum<2>(fft::Fft_Complex_2D, {16, 12});
  expect_direct_sum<4>(fft::Fft_Complex_4D, {3, 4, 1, 5});
  expect_direct_sum<5>(fft::Fft_Complex_5D, {2, 3, 2, 1, 4});
  expect_direct_sum<6>(fft::Fft_Complex_6D, {2, 2, 3, 1, 2, 3});
  expect_direct_sum<7>(fft::Fft_Complex_7D, {2, 1, 3, 2, 2, 1, 3});
}

// The list counts dimensions from 1, is worked through in order, and is cut to as many entries as
// the array has dimensions.
TEST(FftComplexRanks, DimensionListChoosesRepeatsAndIsCutToTheRank) {
  const std::array<int, 2> shape{8, 12};
  const auto x = direct_dft::random_values(96, 5u);
  const fft::Const_Complex_View<2> view(x.data(), shape);

  const std::vector<int> second{2};
  // direct_dft counts dimensions from 0, so the list entry 2 is 1 here. The scale covers only the
  // transformed dimension, 1/sqrt(12) and not 1/sqrt(96).
  const std::array<std::size_t, 1> second_from_zero{1};
  const auto only_second = fft::Fft_Complex_2D(view, second);
  const auto along_second = direct_dft::transform(x, shape, second_from_zero, -1, 1.0 / std::sqrt(12.0));
  EXPECT_LT(relative_error(only_second.values, along_second), tolerance);

  const std::vector<int> too_long{2, 1, 2};
  const std::vector<int> cut{2, 1};
  const auto from_long = fft::Fft_Complex_2D(view, too_long);
  // The third entry is dropped, so both calls do the same steps and the results match exactly. Had
  // it been used, dimension 2 would have been transformed twice.
  EXPECT_EQ(from_long.values, fft::Fft_Complex_2D(view, cut).values);
  EXPECT_LT(relative_error(from_long.values, direct_dft::transform(x, shape, -1, 1.0 / std::sqrt(96.0))), tolerance);

  // The unitary transform applied twice reverses the indices.
  const std::vector<int> first_twice{1, 1};
  // A repeated entry within the rank is carried out again. Index 0 stays where it is and 3 changes
  // places with 5, which is what (8 - j1) % 8 computes.
  const auto twice = fft::Fft_Complex_2D(view, first_twice);
  for (int j2 = 0; j2 < 12; ++j2)
    for (int j1 = 0; j1 < 8; ++j1)
      EXPECT_LT(std::abs(std::complex<double>(twice(j1, j2)) - std::complex<double>(view((8 - j1) % 8, j2))),
                tolerance * 8);

  const std::vector<int> outside{3};
  EXPECT_THROW(fft::Fft_Complex_2D(view, outside), std::out_of_range);
  // An empty list differs from std::nullopt, which selects all dimensions: here nothing is
  // transformed or scaled, and the values come back exactly.
  const std::vector<int> none;
  EXPECT_EQ(fft::Fft_Complex_2D(view, none).values, x);
}

TEST(FftStatus, RefusedWorkStorageStopsTheTransformWhereItStands) {
  // The stale 99 shows that a successful call resets the status to 0.
  fft::Fft_Status = 99;
  fft::Fft_Complex(direct_dft::random_values(12, 1u));
  EXPECT_EQ(fft::Fft_Status, 0);

  // The prime extent of the second dimension needs a scratch of 97: the
  // first dimension stays transformed and everything scaled.
  {
    const std::array<int, 2> shape{8, 97};
    const auto x = direct_dft::random_values(8 * 97, 3u);
    auto a = x;
    int status = 0;
    // The last argument limits the work storage: 50 is enough for the extent of 8 but not for the
    // 97. The expected scale still counts both extents, although only the first dimension is
    // transformed.
    fft::internal::Fft_Transform_Dims(a, shape, std::nullopt, false, status, 50);
    EXPECT_EQ(status, fft::fft_status_no_memory);
    const std::array<std::size_t, 1> first{0};
    EXPECT_LT(relative_error(a, direct_dft::transform(x, shape, first, -1, 1.0 / std::sqrt(8.0 * 97.0))), tolerance);
  }

  // 210 = 2 3 5 7 needs a reordering table of 209 entries: the values are
  // the transform, in another order.
  {
    const std::array<int, 1> shape{210};
    const auto x = direct_dft::random_values(210, 4u);
    auto a = x;
    int status = 0;
    fft::internal::Fft_Transform_Dims(a, shape, std::nullopt, false, status, 100);
    EXPECT_EQ(status, fft::fft_status_no_memory);
    const auto want = direct_dft::transform(x, shape, -1, 1.0 / std::sqrt(210.0));
    // Each output is paired with the nearest expected value. If all are close and the matched set
    // has 210 distinct members, the output is a permutation of the transform; in_place below 210
    // shows that the order really differs.
    std::set<std::size_t> matched;
    std::size_t in_place = 0;
    for (std::size_t p = 0; p < a.size(); ++p) {
      std::size_t best = 0;
      double distance = std::numeric_limits<double>::max();
      for (std::size_t k = 0; k < want.size(); ++k) {
        const double d = std::abs(std::complex<double>(a[p]) - want[k]);
        if (d < distance) distance = d, best = k;
      }
      EXPECT_LT(distance, 1.0e-4);
      matched.insert(best);
      if (best == p) ++in_place;
    }
    EXPECT_EQ(matched.size(), a.size());
    EXPECT_LT(in_place, a.size());
  }
}

}  // namespace
