// Root finding of the general mathematics module.
#pragma once

#include <functional>

namespace tlvr::math_general {

// Brent's method for a root of f on [x1, x2] to the tolerance tol, in single
// precision: at most 100 iterations after the two starting evaluations;
// `bracketed` is false when f(x1) and f(x2) have the same strict sign (the
// search still runs and its last estimate is returned).
float brent_root(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed);

}  // namespace tlvr::math_general
