// Little-endian four-byte words read from and written into byte strings, for
// the tests that check binary layouts byte by byte, independently of the
// record codec.
#pragma once

#include <bit>  // bit_cast
#include <cstddef>
#include <cstdint>
#include <string>

namespace tlvr::test_support {

// The word at `at`, least significant byte first.
inline std::uint32_t word_at(const std::string& bytes, std::size_t at) {
  std::uint32_t w = 0;
  for (int k = 3; k >= 0; --k) w = (w << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return w;
}

inline std::int32_t int_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::int32_t>(word_at(bytes, at));
}

inline float real_at(const std::string& bytes, std::size_t at) { return std::bit_cast<float>(word_at(bytes, at)); }

// Overwrites the word at `at`.
inline void put_word_at(std::string& bytes, std::size_t at, std::uint32_t w) {
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<char>((w >> (8 * k)) & 0xFFu);
}

}  // namespace tlvr::test_support
