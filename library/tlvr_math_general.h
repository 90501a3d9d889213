// General numerics shared by the whole library: the module's tolerance and
// error state, degree trigonometry, integer and tolerant scalar helpers, and
// small vector and matrix routines.
#pragma once

#include <string>

namespace tlvr::math_general {

// ---- Module state -----------------------------------------------------------

// Tolerance of the equality, co-linearity, negligibility and integrality
// tests. A difference equal to epsg counts as negligible (tests are "<=").
// Global to the program: a caller that widens it restores it afterwards with
// set_epsg_default().
inline constexpr float epsg_default = 1.0e-5f;
inline float epsg = epsg_default;

// Error state of the module: set by a failing routine together with its
// message (at most 150 characters; trailing blanks carry no meaning), tested
// by the caller after the call.
inline bool mathgen_error = false;
inline std::string mathgen_error_message;

// Clears the error flag and message.
void init_err_mathgen();

// epsg := value.
void set_epsg(float value);

// epsg := 1.0e-5.
void set_epsg_default();

}  // namespace tlvr::math_general
