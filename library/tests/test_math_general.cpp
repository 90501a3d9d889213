// General math module: state, trigonometry in degrees, scalar helpers.
#include <gtest/gtest.h>

#include "tlvr_error_state.h"
#include "tlvr_math_general.h"

using namespace tlvr::math_general;

// The tolerance is a global that outlives the test, so the last step has to bring back the default
// 1.0e-5 for whatever runs next in the process.
TEST(MathGeneralState, ToleranceSetAndRestored) {
  EXPECT_EQ(epsg, 1.0e-5f);
  set_epsg(0.001f);
  EXPECT_EQ(epsg, 0.001f);
  set_epsg_default();
  EXPECT_EQ(epsg, 1.0e-5f);
}

TEST(MathGeneralState, InitialiserClearsFlagAndMessage) {
  // Raising an error first keeps the later checks from passing on a flag that was never set.
  tlvr::raise_error(mathgen_error, mathgen_error_message, "failure in a routine");
  ASSERT_TRUE(mathgen_error);
  init_err_mathgen();
  EXPECT_FALSE(mathgen_error);
  EXPECT_EQ(tlvr::text::trimmed_length(mathgen_error_message), 0u);
}
