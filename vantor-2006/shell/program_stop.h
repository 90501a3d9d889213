// The stop of vantor-2006 on an internal fault or an impossible start: the
// text on standard error and a non-zero exit status.
#pragma once

#include <string_view>

namespace vantor2006 {

[[noreturn]] void Program_Stop(std::string_view text);

}  // namespace vantor2006
