// The background bases against an independent evaluation, their derivatives
// by finite differences, the background points over a pattern with an
// excluded region, the transformed file curve and the filtered background.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

constexpr int p = 1;

void allocate(int points, int parameters) {
  Dimension_Limits = {1, points, 50, parameters, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
}

void set_points(int npts, float thmin, float step) {
  Pattern_Slot(p).Thmin = thmin;
  Pattern_Slot(p).Step = step;
  Pattern_Slot(p).Thmax = thmin + step * (npts - 1);
  at1(Measured_Patterns, p).NPTS = npts;
  at1(Measured_Patterns, p).Constant_Step = 1;
  for (int i = 1; i <= npts; ++i) Pattern_Points.TXV(i, p) = thmin + step * (i - 1);
}

float& b(int k) { return Global_Parameters.Global_Value(13 + k, p); }

TEST(Background, ModelsAgreeWithAnIndependentEvaluation) {
  Engine_Test_State state;
  allocate(100, 40);
  Pattern_Slot(p).Bkpos = 50.0f;
  Pattern_Slot(p).Thmin = 10.0f;
  Pattern_Slot(p).Thmax = 110.0f;
  Pattern_Slot(p).Lambda = {1.5f, 1.5f};
  for (int k = 1; k <= 24; ++k) b(k) = 0.3f * std::sin(1.7f * k) + (k > 18 ? 3.0f : 0.0f);
  struct Case {
    int nba;
    float x;
  };
  for (const Case c : {Case{0, 35.0f}, Case{0, 0.0f}, Case{-3, 80.0f}, Case{-1, 42.0f}, Case{-4, 63.0f},
                       Case{-5, 20.0f}, Case{-5, 130.0f}}) {
    Pattern_Slot(p).Nba = std::abs(c.nba);
    Pattern_Slot(p).Nba_Sign = c.nba < 0 ? -1 : 1;
    double expected = b(1);
    if (c.nba == -4) {
      for (int n = 1; n <= 17; ++n) expected += b(n + 1) * std::cos(n * c.x * M_PI / 180.0);
    } else if (c.nba == -5) {
      const double t = std::clamp(2.0 * (c.x - 60.0) / 100.0, -1.0, 1.0);
      // Chebyshev polynomials by their recurrence.
      double t0 = 1.0, t1 = t;
      for (int n = 1; n <= 23; ++n) {
        expected += b(n + 1) * t1;
        const double t2 = 2.0 * t * t1 - t0;
        t0 = t1;
        t1 = t2;
      }
    } else {
      const double x = std::max(c.x, 0.1f);
      const double r = x / 50.0 - 1.0;
      for (int n = 1; n <= 8; ++n) expected += b(n + 1) * std::pow(r, n);
      expected += b(10) / x + b(11) / (x * x) + b(12) / (x * x * x);
      if (c.nba == -1) {
        const double q = 4.0 * M_PI * std::sin(c.x * M_PI / 360.0) / 1.5;
        for (int u = 1; u <= 6; ++u) expected += b(12 + u) * std::sin(q * b(18 + u)) / (q * b(18 + u));
      }
    }
    EXPECT_NEAR(Background_Model_Value(p, c.x), expected, 1e-4 * std::max(1.0, std::fabs(expected)))
        << c.nba << " at " << c.x;
    // The derivatives by every coefficient, against central differences.
    std::array<float, Max_Background_Terms> d{};
    const int n = Background_Model_Derivatives(p, c.x, d);
    for (int k = 1; k <= n; ++k) {
      const float b0 = b(k), h = 1e-2f;
      b(k) = b0 + h;
      const double up = Background_Model_Value(p, c.x);
      b(k) = b0 - h;
      const double down = Background_Model_Value(p, c.x);
      b(k) = b0;
      EXPECT_NEAR(d[k - 1], (up - down) / (2 * h), 2e-3 * std::max(1.0f, std::fabs(d[k - 1])))
          << c.nba << " coefficient " << k;
    }
  }
}

TEST(Background, PointsKeepTheirIntervalAcrossAnExcludedRegion) {
  Engine_Test_State state;
  allocate(200, 20);
  set_points(101, 10.0f, 1.0f);  // x = 10 .. 110
  Pattern_Slot(p).Nba = 5;
  Pattern_Slot(p).Nba_Sign = 1;
  const std::array<float, 5> X = {10.0f, 20.0f, 30.0f, 70.0f, 110.0f};
  for (int k = 1; k <= 5; ++k) {
    Background_Points.Background_Position(k, p) = X[k - 1];
    Global_Parameters.Global_Number(13 + k, p) = k;
    Global_Parameters.Global_Code(13 + k, p) = k == 3 ? -1.0f : 1.0f;
  }
  // The points of 25 .. 75 are excluded: the walk jumps from x = 24 to 76.
  struct Case {
    int point;
    int low, high;
    float u;
  };
  for (const Case c : {Case{2, 1, 2, 0.1f}, Case{15, 2, 3, 0.4f}, Case{67, 4, 5, 0.15f}, Case{101, 4, 5, 1.0f},
                       Case{5, 1, 2, 0.4f}}) {
    Parameter_Vector.DERIV.fill(0.0f);
    Add_Background_Derivatives(c.point, p);
    const float sign_low = c.low == 3 ? -1.0f : 1.0f, sign_high = c.high == 3 ? -1.0f : 1.0f;
    for (int k = 1; k <= 5; ++k) {
      const float expected = k == c.low ? sign_low * (1.0f - c.u) : k == c.high ? sign_high * c.u : 0.0f;
      EXPECT_NEAR(Parameter_Vector.DERIV(k), expected, 1e-6f) << "point " << c.point << " parameter " << k;
    }
  }
}

// The interval of a point among the background points is the first whose
// upper point lies at or beyond its x, the last beyond the last point,
// whatever the order of the points: before the first point, on a point, on
// points of the same x, between points that fall back, beyond the last,
// over 2 to 277 points. Its two points take the derivatives 1 - u and u.
TEST(Background, APointTakesTheFirstIntervalWhoseUpperPointReachesIt) {
  Engine_Test_State state;
  allocate(20, Max_Background_Points);
  set_points(20, 0.0f, 1.0f);
  // The interval by the rule itself, one point after the other.
  const auto first_reaching = [](const std::vector<float>& X, float x) {
    std::size_t n = 1;
    while (n + 1 < X.size() && x > X[n]) ++n;
    return static_cast<int>(n);
  };
  std::vector<float> many;
  for (int k = 0; k < Max_Background_Points; ++k) many.push_back(5.0f + 0.5f * static_cast<float>(k));
  struct Case {
    std::vector<float> X;
    std::vector<float> xs;
  };
  const std::vector<Case> cases = {
      {{10.0f, 20.0f}, {5.0f, 10.0f, 15.0f, 20.0f, 30.0f}},
      {{10.0f, 20.0f, 30.0f, 70.0f, 110.0f}, {0.0f, 10.0f, 20.0f, 25.0f, 30.0f, 69.9f, 70.0f, 110.0f, 120.0f}},
      {{10.0f, 20.0f, 20.0f, 20.0f, 40.0f}, {19.99f, 20.0f, 20.01f, 39.0f}},
      {{10.0f, 40.0f, 30.0f, 50.0f, 45.0f, 60.0f}, {15.0f, 35.0f, 40.0f, 42.0f, 47.0f, 55.0f, 65.0f}},
      {many, {0.0f, 5.0f, 5.2f, 70.25f, 70.5f, 100.0f, 142.9f, 143.0f, 200.0f}},
  };
  for (const Case& c : cases) {
    const int count = static_cast<int>(c.X.size());
    Pattern_Slot(p).Nba = count;
    Pattern_Slot(p).Nba_Sign = 1;
    for (int k = 1; k <= count; ++k) {
      Background_Points.Background_Position(k, p) = c.X[static_cast<std::size_t>(k - 1)];
      Global_Parameters.Global_Number(13 + k, p) = k;
      Global_Parameters.Global_Code(13 + k, p) = 1.0f;
    }
    for (const float x : c.xs) {
      Pattern_Points.TXV(1, p) = x;
      Parameter_Vector.DERIV.fill(0.0f);
      Add_Background_Derivatives(1, p);
      const int n = first_reaching(c.X, x);
      const float low = c.X[static_cast<std::size_t>(n - 1)], high = c.X[static_cast<std::size_t>(n)];
      const float u = high != low ? (x - low) / (high - low) : 0.0f;
      for (int k = 1; k <= count; ++k) {
        const float expected = k == n ? 1.0f - u : k == n + 1 ? u : 0.0f;
        ASSERT_FLOAT_EQ(Parameter_Vector.DERIV(k), expected) << count << " points, x " << x << ", parameter " << k;
      }
    }
  }
}

// A job starts from its own background points: two jobs in one process on
// one thread, the first walking its points to its last (the interval of its
// last background points), the second starting at a point beyond that last
// one, in an interval of its own points near their start. Each point of the
// second job takes the interval of the second job's points that holds it,
// as a job of its own would.
TEST(Background, ASecondJobStartsFromItsOwnPointsBeyondTheFirstJobsLastPoint) {
  const auto job = [](int npts, float step, const std::vector<float>& X) {
    allocate(npts, 20);
    set_points(npts, 10.0f, step);
    Pattern_Slot(p).Nba = static_cast<int>(X.size());
    Pattern_Slot(p).Nba_Sign = 1;
    for (int k = 1; k <= static_cast<int>(X.size()); ++k) {
      Background_Points.Background_Position(k, p) = X[static_cast<std::size_t>(k - 1)];
      Global_Parameters.Global_Number(13 + k, p) = k;
      Global_Parameters.Global_Code(13 + k, p) = 1.0f;
    }
  };
  // The derivatives the interpolation between the points gives at point i:
  // 1 - u and u on the two points of the interval that holds x.
  const auto expected = [](const std::vector<float>& X, float x) {
    std::vector<float> d(X.size(), 0.0f);
    std::size_t n = 0;
    while (n + 2 < X.size() && x > X[n + 1]) ++n;
    const float u = (x - X[n]) / (X[n + 1] - X[n]);
    d[n] = 1.0f - u;
    d[n + 1] = u;
    return d;
  };
  const std::vector<float> second = {10.0f, 90.0f, 100.0f, 105.0f, 110.0f};
  struct Case {
    int first_point;  // of the second job, beyond the first job's last (101)
  };
  for (const Case c : {Case{102}, Case{140}, Case{170}, Case{190}}) {
    SCOPED_TRACE(c.first_point);
    {
      Engine_Test_State state;
      job(101, 1.0f, {10.0f, 20.0f, 30.0f, 70.0f, 110.0f});  // x = 10 .. 110
      for (int i = 1; i <= 101; ++i) {
        Parameter_Vector.DERIV.fill(0.0f);
        Add_Background_Derivatives(i, p);
      }
    }
    Engine_Test_State state;
    job(201, 0.5f, second);  // x = 10 .. 110 in steps of 0.5
    for (int i = c.first_point; i <= 201; i += 7) {
      Parameter_Vector.DERIV.fill(0.0f);
      Add_Background_Derivatives(i, p);
      const std::vector<float> d = expected(second, Pattern_Points.TXV(i, p));
      for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(Parameter_Vector.DERIV(k), d[static_cast<std::size_t>(k - 1)], 1e-6f)
            << "point " << i << " parameter " << k;
    }
  }
}

TEST(Background, TransformedFileCurveAndItsDerivatives) {
  Engine_Test_State state;
  allocate(50, 10);
  // Unequally spaced points: x_i = 10 + i^1.5.
  const int npts = 30;
  at1(Measured_Patterns, p).NPTS = npts;
  at1(Measured_Patterns, p).Constant_Step = 0;
  Pattern_Slot(p).Thmin = 11.0f;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.TXV(i, p) = 10.0f + std::pow(static_cast<float>(i), 1.5f);
    Pattern_Points.BK(i, p) = 100.0f + 3.0f * i;
  }
  Pattern_Slot(p).Nba = 1;
  Pattern_Slot(p).Nba_Sign = 1;
  b(1) = 2.0f;
  b(2) = 5.0f;
  b(3) = 0.01f;
  b(4) = 0.2f;
  // Point 1 maps to index 1 whatever the transformation.
  EXPECT_FLOAT_EQ(Background_At_Point(1, p), 103.0f * 2.0f + 5.0f);
  for (int k = 1; k <= 4; ++k) {
    Global_Parameters.Global_Number(13 + k, p) = k;
    Global_Parameters.Global_Code(13 + k, p) = 1.0f;
  }
  Parameter_Vector.DERIV.fill(0.0f);
  Add_Background_Derivatives(12, p);
  EXPECT_NEAR(Parameter_Vector.DERIV(1), (Background_At_Point(12, p) - 5.0f) / 2.0f, 1e-4f);
  EXPECT_EQ(Parameter_Vector.DERIV(2), 1.0f);
  const float slope = 2.0f * (Background_At_Point(13, p) - Background_At_Point(12, p)) /
                      (Pattern_Points.TXV(13, p) - Pattern_Points.TXV(12, p));
  EXPECT_NEAR(Parameter_Vector.DERIV(4), slope, 1e-4f);
  EXPECT_NEAR(Parameter_Vector.DERIV(3), Pattern_Points.TXV(12, p) * slope, 1e-3f);
  // The last point takes the last interval.
  Parameter_Vector.DERIV.fill(0.0f);
  Add_Background_Derivatives(npts, p);
  EXPECT_TRUE(std::isfinite(Parameter_Vector.DERIV(4)));
}

// Additional background profiles enter linearly: each refined scale gets
// its profile's value at the point, over the model's own derivatives, and a
// refined scale alone makes the background refined.
TEST(Background, ProfileScalesGetTheirProfilesAsDerivatives) {
  Engine_Test_State state;
  allocate(50, 10);
  set_points(20, 10.0f, 1.0f);
  Pattern_Slot(p).Nba = 0;
  Pattern_Slot(p).Nba_Sign = 1;
  Pattern_Slot(p).Bkpos = 20.0f;
  Pattern_Slot(p).MORE = 2;
  at1(Global_Parameters.Background_Profile_Count, p) = 2;
  ASSERT_TRUE(Background_Profile_Values.allocate({20, 2, 1}));
  for (int i = 1; i <= 20; ++i) {
    Background_Profile_Values(i, 1, p) = 0.5f * static_cast<float>(i);
    Background_Profile_Values(i, 2, p) = 100.0f - static_cast<float>(i);
  }
  EXPECT_FALSE(Background_Refined(p));
  Global_Parameters.Global_Number(Background_Profile_Slot(2), p) = 3;
  Global_Parameters.Global_Code(Background_Profile_Slot(2), p) = 1.0f;
  EXPECT_TRUE(Background_Refined(p));
  Global_Parameters.Global_Number(14, p) = 1;  // the constant term
  Global_Parameters.Global_Code(14, p) = 1.0f;
  Parameter_Vector.DERIV.fill(0.0f);
  Add_Background_Derivatives(7, p);
  EXPECT_FLOAT_EQ(Parameter_Vector.DERIV(1), 1.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.DERIV(3), 93.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.DERIV(2), 0.0f);
  // Without the profile mode the profiles are not part of the background.
  Pattern_Slot(p).MORE = 1;
  Parameter_Vector.DERIV.fill(0.0f);
  Add_Background_Derivatives(7, p);
  EXPECT_FLOAT_EQ(Parameter_Vector.DERIV(3), 0.0f);
  Background_Profile_Values.release();
}

TEST(Background, FilteredBackgroundAddsTwiceTheFilteredResidual) {
  Engine_Test_State state;
  allocate(400, 10);
  const int npts = 300;
  set_points(npts, 5.0f, 0.1f);
  Pattern_Slot(p).Nba = 2;
  Pattern_Slot(p).Nba_Sign = -1;
  Pattern_Slot(p).Nex = 1;
  Background_Points.Excluded_Low(1, p) = 15.0f;  // points 101 .. 151
  Background_Points.Excluded_High(1, p) = 20.0f;
  at1(Global_Parameters.Fourier_Window, p) = 20.0f;
  std::vector<float> residual(4 * (npts + 20), 0.0f);
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.Y(i, p) = 50.0f + 10.0f * std::sin(0.02f * i) + (i % 7 == 0 ? 4.0f : 0.0f);
    Pattern_Points.YC(i, p) = 3.0f;
    Pattern_Points.BK(i, p) = 40.0f;
    if (i < 101 || i > 151) residual[i - 1] = Pattern_Points.Y(i, p) - 43.0f;
  }
  Fourier_Filter(residual, 2 * npts, 20.0f);
  Filtered_Background(p, 4 * (npts + 20));
  for (int i = 1; i <= npts; i += 13)
    EXPECT_NEAR(Pattern_Points.BK(i, p), 40.0f + 2.0f * residual[i - 1], 1e-4f) << i;
}

}  // namespace
