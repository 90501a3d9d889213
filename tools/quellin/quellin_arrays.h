// Fixed arrays numbered from 1 with the first index varying fastest: the one
// place where the numbers of quellin's listings and inputs (operators,
// irreps, sites, atoms, matrix rows and columns) meet C++ storage. Every
// access is checked, so an index taken from input never reads or writes
// outside the array.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace quellin {

template <class T, int... Extents>
class Fixed_Array {
 public:
  static constexpr std::size_t rank = sizeof...(Extents);
  static constexpr std::array<int, rank> extents{Extents...};

  template <class... Index>
  T& operator()(Index... index) {
    return data_[offset_of({static_cast<int>(index)...})];
  }
  template <class... Index>
  const T& operator()(Index... index) const {
    return data_[offset_of({static_cast<int>(index)...})];
  }

  void fill(const T& value) { data_.fill(value); }

 private:
  static std::size_t offset_of(const std::array<int, rank>& index) {
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < rank; ++d) {
      if (index[d] < 1 || index[d] > extents[d])
        throw std::out_of_range("index " + std::to_string(index[d]) + " outside 1.." + std::to_string(extents[d]));
      offset += static_cast<std::size_t>(index[d] - 1) * stride;
      stride *= static_cast<std::size_t>(extents[d]);
    }
    return offset;
  }

  std::array<T, (static_cast<std::size_t>(Extents) * ...)> data_{};
};

}  // namespace quellin
