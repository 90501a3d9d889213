// Numbers users and files see start at 1; C++ containers start at 0. This is
// the one place where the two meet.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tlvr {

// Position in a C++ container of the element numbered `i` (from 1).
constexpr std::size_t zero_based(int i) { return static_cast<std::size_t>(i - 1); }

// Number (from 1) of the element at C++ position `k`.
constexpr int one_based(std::size_t k) { return static_cast<int>(k) + 1; }

// Element numbered `i` (from 1), checked: an index taken from input never
// reads or writes outside the container.
template <class Container>
auto& at1(Container& c, int i) {
  if (i < 1 || static_cast<std::size_t>(i) > c.size())
    throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(c.size()));
  return c[zero_based(i)];
}

}  // namespace tlvr
