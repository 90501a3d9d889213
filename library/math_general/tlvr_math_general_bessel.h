// Cylindrical Bessel functions of the first kind of integer order, J0, J1
// and Jn, of a single-precision argument.
#pragma once

namespace tlvr::math_general {

// J0(x): rational fit below |x| = 8, amplitude-phase form above.
float bessj0(float x);

// J1(x): rational fit below |x| = 8, amplitude-phase form above.
float bessj1(float x);

// Jn(x) for n >= 0: upward recurrence when |x| > n, normalised downward
// recurrence otherwise. A negative order gives J_-n(x) = (-1)^n J_n(x).
float bessj(int n, float x);

}  // namespace tlvr::math_general
