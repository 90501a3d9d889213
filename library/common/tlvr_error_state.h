// The error state every library module keeps: a flag and a message of fixed
// width. A failing routine sets both and returns; callers test the flag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tlvr_fixed_text.h"

namespace tlvr {

// Width of the modules' error messages.
inline constexpr std::size_t error_message_width = 150;

// Sets a module's flag and stores the message cut to the module's width.
inline void raise_error(bool& flag, std::string& message, std::string_view text,
                        std::size_t width = error_message_width) {
  flag = true;
  message = text::cut_to(text, width);
}

// Clears a module's flag and message (the init_err_* routines).
inline void clear_error(bool& flag, std::string& message) {
  flag = false;
  message.clear();
}

}  // namespace tlvr
