// Helpers the string-utility units share: raising the module's error, the
// digit test of the number readers, and powers of ten as they build them.
#pragma once

#include <string_view>

namespace tlvr::string_utilities::detail {

// Sets string_error and its message.
void set_string_error(std::string_view message);

// A decimal digit, whatever the locale.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 10 to the power p in single precision, one factor of 10 at a time.
float power_of_ten(int p);

}  // namespace tlvr::string_utilities::detail
