// Fast Fourier transforms of single-precision complex data, in three groups
// that each keep their own sign and scaling convention:
//   - Fft_Pow2, Fft_Pow2_Copy: split-radix transform of a power-of-two
//     vector, forward unscaled, inverse scaled by 1/n; Convol and
//     Convol_Window convolve two sampled functions through it;
//   - Fft_Complex, Fft_Complex_2D ... Fft_Complex_7D: mixed-radix transform
//     of arrays of rank 1 to 7 and any extents, along all dimensions or
//     chosen ones, with the unitary factor N^(-1/2) both ways;
//   - Fft_3D: in-place transform of a three-dimensional grid whose extents
//     are powers of two from 8 to 2^20, unscaled with exp(+) or scaled by 1/N
//     with exp(-).
// Indices of array elements and frequencies count from 0; dimension numbers
// count from 1. No routine keeps state between calls except Fft_Status.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <ranges>  // contiguous ranges seen as rank-1 views
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tlvr_one_based.h"

namespace tlvr::fft {

// A complex value: real and imaginary part, two 32-bit floats.
using Complex = std::complex<float>;

// ---- Module state -----------------------------------------------------------

// Status of the last mixed-radix transform (Fft_Complex ... Fft_Complex_7D):
// 0, or fft_status_no_memory when the work storage of a dimension could not
// be obtained. The result then holds the scaled data with the dimensions
// transformed so far; when only the reordering table was missing, the
// dimension in hand is transformed but left in digit-reversed order.
inline int Fft_Status = 0;
inline constexpr int fft_status_no_memory = 1;

// ---- The caller's arrays ----------------------------------------------------

// A view of values of rank `Rank` held by the caller: the address of element
// (0, ..., 0), the extent of each dimension and the distance, in elements,
// between neighbours along each dimension. Results of the in-place routines
// go back into the caller's array at the same indices.
template <class T, std::size_t Rank>
struct Strided_View {
  T* origin = nullptr;
  std::array<int, Rank> extent{};
  std::array<std::ptrdiff_t, Rank> stride{};

  Strided_View() = default;
  Strided_View(T* first, const std::array<int, Rank>& extents, const std::array<std::ptrdiff_t, Rank>& strides)
      : origin(first), extent(extents), stride(strides) {}

  // Contiguous storage with the first index running fastest.
  Strided_View(T* first, const std::array<int, Rank>& extents) : origin(first), extent(extents) {
    std::ptrdiff_t s = 1;
    for (std::size_t d = 0; d < Rank; ++d) {
      stride[d] = s;
      s *= extent[d];
    }
  }

  // Rank 1: a contiguous range (std::vector, std::span, std::array).
  template <class Range>
    requires(Rank == 1 && std::ranges::contiguous_range<Range> && std::ranges::sized_range<Range> &&
             std::is_convertible_v<decltype(std::ranges::data(std::declval<Range&>())), T*>)
  Strided_View(Range&& values)  // implicit: a vector passes where a view is asked
      : origin(std::ranges::data(values)), extent{static_cast<int>(std::ranges::size(values))}, stride{1} {}

  // A view of modifiable values passes where a read-only view is asked.
  template <class U>
    requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>)
  Strided_View(const Strided_View<U, Rank>& v)
      : origin(v.origin), extent(v.extent), stride(v.stride) {}

  // Number of elements (0 when an extent is 0 or below).
  std::ptrdiff_t size() const {
    std::ptrdiff_t n = 1;
    for (int e : extent) n *= e > 0 ? e : 0;
    return n;
  }

  // Element (i_1, ..., i_Rank), each index from 0.
  template <class... I>
    requires(sizeof...(I) == Rank)
  T& operator()(I... index) const {
    const std::array<std::ptrdiff_t, Rank> i{static_cast<std::ptrdiff_t>(index)...};
    std::ptrdiff_t offset = 0;
    for (std::size_t d = 0; d < Rank; ++d) offset += i[d] * stride[d];
    return origin[offset];
  }
};

template <std::size_t Rank>
using Complex_View = Strided_View<Complex, Rank>;
template <std::size_t Rank>
using Const_Complex_View = Strided_View<const Complex, Rank>;

// An array of complex values of rank `Rank` owned by the caller, contiguous
// with the first index fastest: the result of the mixed-radix transforms.
template <std::size_t Rank>
struct Complex_Array {
  std::array<int, Rank> extent{};
  std::vector<Complex> values;

  Complex_Array() = default;
  explicit Complex_Array(const std::array<int, Rank>& extents) : extent(extents) {
    values.resize(static_cast<std::size_t>(view().size()));
  }

  Complex_View<Rank> view() { return Complex_View<Rank>(values.data(), extent); }
  Const_Complex_View<Rank> view() const { return Const_Complex_View<Rank>(values.data(), extent); }

  template <class... I>
  Complex& operator()(I... index) {
    return view()(index...);
  }
  template <class... I>
  const Complex& operator()(I... index) const {
    return view()(index...);
  }
};

// ---- Power-of-two transform and convolution ---------------------------------

// Transform of a vector of n = 2^m points (1 <= m <= 20) in place:
//   forward  X(k) = sum_j x(j) exp(-2 pi i jk/n), without scaling;
//   inverse  x(j) = (1/n) sum_k X(k) exp(+2 pi i jk/n).
// The mode "INV" selects the inverse: trailing blanks are ignored, case is
// kept ("inv" transforms forward); an absent or other mode is forward.
// A length that is not such a 2^m (n = 1 included) leaves x untouched: the
// flag, when given, becomes 1 (0 for an accepted length) and the routine
// returns false; it returns true when it transformed x.
bool Fft_Pow2(Complex_View<1> x, std::string_view mode = {}, int* error_flag = nullptr);

// The same power-of-two transform over nn complex values stored as
// interleaved real and imaginary parts (2 nn floats), kernel
// exp(+2 pi i jk/nn) for isign 1 and exp(-2 pi i jk/nn) for any other isign,
// unscaled both ways. A length that is not a power of two (up to 2^20), or
// fewer than 2 nn floats, leaves the data untouched.
void Fft_Interleaved(std::span<float> data, int nn, int isign);

// The transform of n real values (n a power of two, at least 4) in place
// through a complex transform of n/2 points, packed as F(0), F(n/2), then
// the real and imaginary parts of F(1) ... F(n/2 - 1), kernel
// exp(+2 pi i jk/n). isign -1 inverts it without normalising: forward then
// inverse gives the data times n/2. The recombination's recurrences run in
// double precision. Another n, or fewer than n floats, changes nothing.
void Fft_Real_Packed(std::span<float> data, int n, int isign);

// The same transform into a new vector; x is not changed. A length that is
// not 2^m with 1 <= m <= 20 gives an empty vector.
std::vector<Complex> Fft_Pow2_Copy(Const_Complex_View<1> x, std::string_view mode = {});

// A uniform grid of n points from x_min to x_max.
struct Sampling_Grid {
  int n = 0;
  float x_min = 0.0f;
  float x_max = 0.0f;
};

namespace detail {
using Sampled_Function = std::function<float(float)>;
std::vector<float> convolve_on_grid(const Sampled_Function& f, const Sampled_Function& g, const Sampling_Grid& grid);
std::vector<float> convolve_on_window(const Sampled_Function& f, float half_width, const Sampled_Function& g, int n);
}  // namespace detail

// Convolution of f and g sampled on the n grid points x_k = x_min + k step,
// step = (x_max - x_min)/(n - 1), normalised to unit area (the sum of the
// n values times step is 1). The samples of f are shifted so that the one at
// the grid centre stands at the origin: on a grid symmetric about 0, value k
// is the convolution at x_k, each value the mean of two neighbouring samples
// of the product, which lies half a step off the grid. f is called as
// f(x, f_arg) and g as g(x, g_arg), once each per grid point, f first, the
// arguments passed through unchanged. n must be 2^m with 1 <= m <= 20:
// another n gives n zeros without sampling. A convolution of zero area is
// returned unnormalised.
template <class F, class FArg, class G, class GArg>
std::vector<float> Convol(F&& f, FArg&& f_arg, G&& g, GArg&& g_arg, const Sampling_Grid& grid) {
  return detail::convolve_on_grid([&](float x) { return static_cast<float>(f(x, f_arg)); },
                                   [&](float x) { return static_cast<float>(g(x, g_arg)); }, grid);
}

// Convolution of f and g on the window [-W, W], W = p(1) * s, normalised to
// unit area and given at n >= 1 equally spaced points from -W to W. The
// window is sampled at m points, m the smallest power of two not below n
// (at least 2, at most 2^20); with n = m the sampled values are returned as
// they stand, otherwise they are interpolated linearly, the first point
// taking the first sample and the last point the last one. f is called as
// f(x, p) and g as g(x, g_arg), once each per sample, f first. An n below 1
// gives an empty vector without sampling; an empty p is refused with
// std::out_of_range. A convolution of zero area is returned unnormalised.
template <class F, class G, class GArg>
std::vector<float> Convol_Window(F&& f, std::span<const float> p, G&& g, GArg&& g_arg, float s, int n) {
  if (n < 1) return {};
  const float half_width = at1(p, 1) * s;
  return detail::convolve_on_window([&](float x) { return static_cast<float>(f(x, p)); }, half_width,
                                    [&](float x) { return static_cast<float>(g(x, g_arg)); }, n);
}

// ---- Mixed-radix transform of arrays of rank 1 to 7 -------------------------

// Each routine returns the transform of x (x is not changed), over the
// dimensions of the list or, without a list, over all dimensions:
//   forward  X(k) = C^(-1/2) sum_j x(j) exp(-2 pi i (j_1 k_1/n_1 + ...)),
//   inverse  the same with exp(+2 pi i (...)),
// C the product of the extents transformed, so that the inverse undoes the
// forward transform. The result has the shape of x, contiguous. Of
// the list only the first min(size, rank) entries are used, each a dimension
// number from 1 to the rank (another is refused with std::out_of_range); a
// dimension listed twice is transformed twice. Any extent is accepted; a
// large prime factor p of an extent costs time in proportion to p^2 per
// line. Fft_Status tells whether work storage ran out (see above).
using Dimension_List = std::optional<std::span<const int>>;

std::vector<Complex> Fft_Complex(Const_Complex_View<1> x, Dimension_List dims = std::nullopt, bool inverse = false);
Complex_Array<2> Fft_Complex_2D(Const_Complex_View<2> x, Dimension_List dims = std::nullopt, bool inverse = false);
Complex_Array<3> Fft_Complex_3D(Const_Complex_View<3> x, Dimension_List dims = std::nullopt, bool inverse = false);
Complex_Array<4> Fft_Complex_4D(Const_Complex_View<4> x, Dimension_List dims = std::nullopt, bool inverse = false);
Complex_Array<5> Fft_Complex_5D(Const_Complex_View<5> x, Dimension_List dims = std::nullopt, bool inverse = false);
Complex_Array<6> Fft_Complex_6D(Const_Complex_View<6> x, Dimension_List dims = std::nullopt, bool inverse = false);
Complex_Array<7> Fft_Complex_7D(Const_Complex_View<7> x, Dimension_List dims = std::nullopt, bool inverse = false);

// ---- Three-dimensional power-of-two grid ------------------------------------

// Transforms the grid in place, for 0 <= k_d < n_d, with the output in the
// natural order of the input:
//   sign +1: X(k) = sum_j x(j) exp(+2 pi i (j_1 k_1/n_1 + j_2 k_2/n_2 + j_3 k_3/n_3));
//   sign -1: X(k) = (1/N) sum_j x(j) exp(-2 pi i (...)), N = n_1 n_2 n_3;
//   sign  0: no transform.
// The error flag becomes 0 when every extent is 2^J with 3 <= J <= 20 and
// the sign is -1, 0 or +1, and 1 otherwise; with 1 the grid is not touched.
void Fft_3D(Complex_View<3> grid, int sign, int& error_flag);

}  // namespace tlvr::fft
