// 1-based access: the numbers users see, checked at the one place they meet
// C++ indices.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tlvr_one_based.h"

TEST(OneBased, CheckedAccessRefusesOutsideIndices) {
  std::vector<int> v{10, 20, 30};
  EXPECT_EQ(tlvr::at1(v, 1), 10);
  EXPECT_EQ(tlvr::at1(v, 3), 30);
  EXPECT_THROW(tlvr::at1(v, 0), std::out_of_range);
  EXPECT_THROW(tlvr::at1(v, 4), std::out_of_range);
}
