// What the units of odrin share: the rounding of the image routines, the
// six-digit numor and the error line on the console.
#pragma once

#include <cmath>  // lround
#include <string>
#include <string_view>

#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace odrin::detail {

// Nearest integer, halves away from zero.
inline int nint(float v) { return static_cast<int>(std::lround(v)); }

// A numor number as file names and messages give it: six digits, leading zeros.
inline std::string six_digits(int numor) { return tlvr::fortran_io::fmt("(I6.6)", numor); }

// " => Message Error: " and the message, on the console.
inline void show_error(std::string_view message) { tlvr::message_boxes::show_error_box(message); }

}  // namespace odrin::detail
