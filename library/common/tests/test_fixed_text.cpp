// Fixed-length texts: cut and pad on assignment, trailing blanks ignored.
#include <gtest/gtest.h>

#include "tlvr_fixed_text.h"

using namespace tlvr::text;

// cut_to drops trailing blanks even when nothing is cut, while pad_to returns exactly the width
// asked for. In the comparison trailing blanks are ignored but a leading one makes the texts
// differ.
TEST(FixedText, CutPadAndCompare) {
  EXPECT_EQ(trimmed_length("abc   "), 3u);
  EXPECT_EQ(trimmed_length("      "), 0u);
  EXPECT_EQ(cut_to("abcdef", 4), "abcd");
  EXPECT_EQ(cut_to("ab    ", 4), "ab");
  EXPECT_EQ(pad_to("ab", 5), "ab   ");
  EXPECT_EQ(pad_to("abcdef", 3), "abc");
  EXPECT_EQ(stripped("  x y  "), "x y");
  EXPECT_TRUE(blank_padded_equal("P 1", "P 1     "));
  EXPECT_FALSE(blank_padded_equal(" P 1", "P 1"));
}
