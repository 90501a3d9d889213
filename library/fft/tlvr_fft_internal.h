// Machinery shared by the units of the FFT module: copies between the
// caller's strided views and contiguous work arrays, and the mixed-radix
// driver with its factorisation.
#pragma once

#include <cstddef>
#include <limits>
#include <new>  // bad_alloc
#include <span>
#include <vector>

#include "tlvr_fft.h"

namespace tlvr::fft::internal {

// Visits every element of the view in storage order of a contiguous array
// with the first index fastest.
template <class T, std::size_t Rank, class Visit>
void for_each_element(const Strided_View<T, Rank>& v, Visit&& visit) {
  if (v.size() == 0) return;
  std::array<int, Rank> index{};
  std::ptrdiff_t offset = 0;
  for (;;) {
    visit(v.origin[offset]);
    std::size_t d = 0;
    for (; d < Rank; ++d) {
      if (++index[d] < v.extent[d]) {
        offset += v.stride[d];
        break;
      }
      offset -= static_cast<std::ptrdiff_t>(index[d] - 1) * v.stride[d];
      index[d] = 0;
    }
    if (d == Rank) return;
  }
}

// The values of the view, contiguous with the first index fastest.
template <class T, std::size_t Rank>
std::vector<Complex> contiguous_copy(const Strided_View<T, Rank>& v) {
  std::vector<Complex> work;
  work.reserve(static_cast<std::size_t>(v.size()));
  for_each_element(v, [&](const Complex& z) { work.push_back(z); });
  return work;
}

// Writes a contiguous array (first index fastest) back into the view.
template <std::size_t Rank>
void copy_back(std::span<const Complex> work, const Complex_View<Rank>& v) {
  std::size_t k = 0;
  for_each_element(v, [&](Complex& z) { z = work[k++]; });
}

// ---- Mixed-radix driver -----------------------------------------------------

// The factors of an extent n, in the order the passes take them: the square
// factors (each counting for f*f in n), the square-free factors, then the
// square factors again in mirrored order. square_count is the number of
// square factors (kt).
struct Factor_List {
  std::vector<int> factors;
  int square_count = 0;
};

Factor_List fft_factors(int n);

// Largest work vector, in elements, that the driver may obtain; a larger one
// counts as an allocation failure. The public routines place no limit; the
// tests lower it to see how a transform reports exhausted memory.
inline constexpr std::size_t no_work_limit = std::numeric_limits<std::size_t>::max();

// Transforms the contiguous array a of the given shape (first index fastest)
// in place: scales it by C^(-1/2), C the product of the extents to be
// transformed, then transforms along each listed dimension in turn (the
// list as the public routines take it; absent: all dimensions). Sets the
// status to 0, or to fft_status_no_memory and stops when work storage cannot
// be obtained.
void Fft_Transform_Dims(std::span<Complex> a, std::span<const int> shape, Dimension_List dims, bool inverse,
                        int& status, std::size_t work_limit = no_work_limit);

// Transforms every line of a along the dimension of extent n whose elements
// lie nspan/n apart (nspan = product of the extents up to this one, ntot =
// all elements), unscaled, exp(+) for the inverse and exp(-) otherwise.
void Fft_Mixed_Radix(std::span<Complex> a, std::ptrdiff_t ntot, int n, std::ptrdiff_t nspan, bool inverse,
                     int& status, std::size_t work_limit = no_work_limit);

}  // namespace tlvr::fft::internal
