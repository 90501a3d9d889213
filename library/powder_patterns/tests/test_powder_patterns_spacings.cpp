// The positions of lines in the spacing types of the indexing programs:
// values against numpy, and the lines that have none in a type.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tlvr_powder_patterns.h"

namespace {

using tlvr::powder_patterns::Indexing_Spacing;
using tlvr::powder_patterns::Plot_Abscissa;
using tlvr::powder_patterns::Plot_D_Spacing;

TEST(IndexingSpacing, EachTypeAndTheLinesWithoutOne) {
  struct Case {
    double d;
    int type;
    double lambda;
    bool has;
    float value;  // numpy, where `has`
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // numpy: degrees(arcsin(1.540598 / (2 * 3.3436))) and twice it.
      {3.3436, 1, 1.540598, true, 13.3194526f},
      {3.3436, 2, 1.540598, true, 26.6389051f},
      {3.3436, 3, 1.540598, true, 3.3436f},
      {3.3436, 4, 1.540598, true, 894.481508f},  // 1e4 / 3.3436^2
      {3.3436, 4, 0.0, true, 894.481508f},       // Q needs no wavelength
      {0.75, 2, 1.540598, false, 0.0f},        // lambda / 2d above 1: no angle
      {0.770299, 2, 1.540598, true, 180.0f},    // lambda / 2d = 1: backscattering
      {3.3436, 2, 0.0, false, 0.0f},            // no wavelength for an angle
      {0.0, 3, 1.540598, false, 0.0f},
      {-1.0, 4, 1.540598, false, 0.0f},
      {nan, 3, 1.540598, false, 0.0f},
      {3.3436, 5, 1.540598, false, 0.0f},
      {3.3436, 0, 1.540598, false, 0.0f},
  };
  for (const Case& c : cases) {
    float v = -7.0f;
    EXPECT_EQ(Indexing_Spacing(c.d, c.type, c.lambda, v), c.has) << c.d << " as type " << c.type;
    if (c.has) {
      EXPECT_NEAR(v, c.value, 2e-6f * std::fabs(c.value)) << c.d << " as type " << c.type;
    } else {
      EXPECT_EQ(v, -7.0f) << "left as it was";
    }
  }
}

TEST(PlotDSpacing, EachSpaceAndThePositionsWithoutOne) {
  struct Case {
    double x;
    Plot_Abscissa space;
    double lambda;
    bool has;
    double d;  // numpy, where `has`
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // numpy: 1.540598 / (2 * sin(radians(26.6389051 / 2)))
      {26.6389051, Plot_Abscissa::two_theta, 1.540598, true, 3.3436},
      {180.0, Plot_Abscissa::two_theta, 1.540598, true, 0.770299},
      {26.6389051, Plot_Abscissa::two_theta, 0.0, false, 0.0},  // no wavelength
      {0.0, Plot_Abscissa::two_theta, 1.540598, false, 0.0},
      {-10.0, Plot_Abscissa::two_theta, 1.540598, false, 0.0},
      {1.8791678, Plot_Abscissa::q, 0.0, true, 3.3436},  // 2 pi / 3.3436
      {3.3436, Plot_Abscissa::d, 0.0, true, 3.3436},
      {0.14954, Plot_Abscissa::sin_theta_over_lambda, 0.0, true, 3.343587},  // 1 / (2 * 0.14954)
      {0.25, Plot_Abscissa::inverse_d, 0.0, true, 4.0},
      {0.0, Plot_Abscissa::q, 1.540598, false, 0.0},
      {-1.0, Plot_Abscissa::d, 1.540598, false, 0.0},
      {0.0, Plot_Abscissa::sin_theta_over_lambda, 1.540598, false, 0.0},
      {nan, Plot_Abscissa::inverse_d, 1.540598, false, 0.0},
  };
  for (const Case& c : cases) {
    double d = -7.0;
    EXPECT_EQ(Plot_D_Spacing(c.x, c.space, c.lambda, d), c.has) << c.x;
    if (c.has) {
      EXPECT_NEAR(d, c.d, 2e-7 * c.d) << c.x;
    }
  }
}

}  // namespace
