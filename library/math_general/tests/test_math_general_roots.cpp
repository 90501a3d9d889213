// Brent's root finder: a known root, and the report of a range without a
// change of sign.
#include <gtest/gtest.h>

#include <cmath>

#include "tlvr_math_general_roots.h"

namespace {

using tlvr::math_general::brent_root;

TEST(BrentRoot, CubeRootOfTwo) {
  bool bracketed = false;
  const float r = brent_root([](float x) { return x * x * x - 2.0f; }, 0.0f, 2.0f, 1e-6f, bracketed);
  EXPECT_TRUE(bracketed);
  EXPECT_NEAR(r, std::cbrt(2.0f), 1e-6f);
}

TEST(BrentRoot, WithoutABracketReturnsItsLastEstimate) {
  bool bracketed = true;
  const float r = brent_root([](float x) { return x * x + 1.0f; }, 0.0f, 2.0f, 1e-6f, bracketed);
  EXPECT_FALSE(bracketed);
  EXPECT_TRUE(std::isfinite(r));
}

}  // namespace
