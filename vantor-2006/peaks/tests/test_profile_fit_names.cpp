// Names and counts of the profile-fit parameter layouts.
#include <gtest/gtest.h>

#include "profile_fit_names.h"

namespace {

using namespace vantor2006;

TEST(Profile_Fit_Names, HundredCwPeaks) {
  // The CW layout is 9 globals + 2 background values + 4 parameters for each of 100 peaks = 411.
  EXPECT_EQ(CW_Parameter_Count(2, 100), 411);
  // A leftover name far past index 410 shows that setting the names also empties slots outside the
  // layout.
  Profile_Fit.params.nampar[2999] = "old";
  Set_CW_Parameter_Names(2, 100);
  const auto& n = Profile_Fit.params.nampar;
  EXPECT_EQ(n[0], "Ka2/Ka1-ratio");
  EXPECT_EQ(n[8], "X-PV");
  EXPECT_EQ(n[9], "background_1");
  EXPECT_EQ(n[10], "background_2");
  EXPECT_EQ(n[11], "Bragg_Pos_1");
  // Peak k starts at 1-based slot 12 + 4(k - 1); peak 12 gives 56, index 55.
  EXPECT_EQ(n[12 + 4 * 11 - 1], "Bragg_Pos_12");
  EXPECT_EQ(n[410], "Shf_EtaPV_100");
  EXPECT_TRUE(n[411].empty());
  EXPECT_TRUE(n[2999].empty());
}

TEST(Profile_Fit_Names, HundredTofPeaks) {
  // Here 6 + 2 + 6 x 100 = 608, so peak 1 takes indices 8 to 13.
  EXPECT_EQ(TOF_Parameter_Count(2, 100), 608);
  Set_TOF_Parameter_Names(2, 100);
  const auto& n = Profile_Fit.params.nampar;
  EXPECT_EQ(n[0], "Global-alpha");
  EXPECT_EQ(n[5], "Global-eta");
  EXPECT_EQ(n[7], "background_2");
  EXPECT_EQ(n[8], "TOF___Pos_1");
  EXPECT_EQ(n[12], "Shf__Beta_1");
  EXPECT_EQ(n[607], "Shf___Eta_100");
  EXPECT_TRUE(n[608].empty());
}

}  // namespace
