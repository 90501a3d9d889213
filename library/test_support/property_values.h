// What the property tests of the pattern writers draw their values from:
// floats over the magnitudes 1e-30 to 1e30 with every bit of their mantissa
// random, and x values increasing from 1e-3 to 1e2 by steps that grow with
// x, so that a long pattern runs into the 1e26. Drawn inside a property.
#pragma once

#include <rapidcheck.h>

#include <cmath>
#include <vector>

namespace property_values {

inline float any_magnitude() {
  const float exponent = static_cast<float>(*rc::gen::inRange(-30000, 30001)) / 1000.0f;
  const float fraction = static_cast<float>(*rc::gen::inRange(0, 1 << 23)) / static_cast<float>(1 << 23);
  return std::pow(10.0f, exponent) * (1.0f + fraction * 0.5f);
}

// A magnitude of either sign.
inline float any_signed_magnitude() { return (*rc::gen::arbitrary<bool>() ? -1.0f : 1.0f) * any_magnitude(); }

// n increasing x values; each at most twice the one before it and 1e-3
// beyond, so that fewer than 90 stay below 1e30.
inline std::vector<float> increasing_x(int n) {
  std::vector<float> x;
  float at = std::pow(10.0f, static_cast<float>(*rc::gen::inRange(-3000, 2001)) / 1000.0f);
  for (int i = 0; i < n; ++i) {
    x.push_back(at);
    at = at * (1.0f + static_cast<float>(*rc::gen::inRange(1, 1001)) / 1000.0f) + 1.0e-3f;
  }
  return x;
}

}  // namespace property_values
