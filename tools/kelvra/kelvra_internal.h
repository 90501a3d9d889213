// What kelvra's units share beyond kelvra.h.
#pragma once

#include <string_view>

namespace kelvra {

// The text from position `start` (from 0) on, or "" past its end.
inline std::string_view text_from(std::string_view text, std::size_t start) {
  return start < text.size() ? text.substr(start) : std::string_view{};
}

}  // namespace kelvra
