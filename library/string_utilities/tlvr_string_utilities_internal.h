// Helpers the string-utility units share: raising the module's error and
// powers of ten as the number readers build them.
#pragma once

#include <string_view>

namespace tlvr::string_utilities::detail {

// Sets string_error and its message.
void set_string_error(std::string_view message);

// 10 to the power p in single precision, one factor of 10 at a time.
float power_of_ten(int p);

}  // namespace tlvr::string_utilities::detail
