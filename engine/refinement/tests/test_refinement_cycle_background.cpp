// The background of each cycle, family by family, against an evaluation of
// our own (the polynomial, the Debye-like sinc terms, the cosine series,
// Chebyshev polynomials by their recurrence, straight lines between the
// background points), and the range guard of a refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

constexpr int p = 1;
// The abscissas reach past the limits the families clamp at: -3 and 0.05 lie below the
// polynomial's floor of 0.1, and -3 and 120 lie outside the Chebyshev range 10 to 100 that load
// sets.
const std::vector<float> xs = {-3.0f, 0.05f, 0.5f, 7.0f, 21.5f, 40.0f, 64.0f, 120.0f};

// Reads the live coefficient table, so the expected values follow whatever load or a test last
// stored there.
double b(int k) { return Global_Parameters.Global_Value(Background_Slot_Offset + k, p); }

// Rebuilds the engine state from nothing for one family; the limits must be set before the arrays
// are allocated, and a test changes single values only after this call, which would overwrite
// them. Job 2 keeps the range guard out, so negative backgrounds survive for the comparison.
void load(int nba, int sign, const std::vector<float>& x) {
  Dimension_Limits = {1, 40, 10, 10, 4};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Pattern_Flags_Type& s = Pattern_Slot(p);
  s.Nba = nba;
  s.Nba_Sign = sign;
  s.Job = 2;
  s.Uni = 0;
  s.Lambda = {1.5f, 1.5f};
  s.Bkpos = 30.0f;
  s.Thmin = 10.0f;
  s.Thmax = 100.0f;
  s.Step = 1.0f;
  at1(Measured_Patterns, p).NPTS = static_cast<int>(x.size());
  at1(Measured_Patterns, p).Constant_Step = 0;
  at1(Measured_Patterns, p).Ymax = 1.0e9f;
  for (std::size_t i = 0; i < x.size(); ++i) Pattern_Points.TXV(static_cast<int>(i) + 1, p) = x[i];
  // Coefficients between 0.2 and 0.8, different in size and none zero, so a dropped or swapped
  // term shows in the sum.
  for (int k = 1; k <= 24; ++k)
    Global_Parameters.Global_Value(Background_Slot_Offset + k, p) = 0.5f + 0.3f * std::sin(1.7f * k);
  // Slots 19 to 24 become 0.8, 1.2 up to 2.8, because the Debye-like terms divide by them.
  for (int k = 19; k <= 24; ++k) Global_Parameters.Global_Value(Background_Slot_Offset + k, p) = 0.4f * (k - 17);
}

// The 30 is the Bkpos of load. For x = -3, q is 0.1 and t about -0.9967, so the inverse powers
// stay finite, the cubic one being 1000.
double polynomial(double x) {
  const double q = std::max(x, 0.1), t = q / 30.0 - 1.0;
  double v = 0, power = 1;
  for (int k = 1; k <= 9; ++k, power *= t) v += b(k) * power;
  return v + b(10) / q + b(11) / (q * q) + b(12) / (q * q * q);
}
// x is an angle 2theta in degrees, hence the 360, and 1.5 is the wavelength from load. At x = -3 q
// is negative and the polynomial alone remains.
double debye(double x) {
  const double q = 4.0 * M_PI * std::sin(x * M_PI / 360.0) / 1.5;
  double v = polynomial(x);
  if (q > 0)
    for (int k = 1; k <= 6; ++k) v += b(12 + k) * std::sin(q * b(18 + k)) / (q * b(18 + k));
  return v;
}
double cosine(double x) {
  double v = b(1);
  for (int j = 1; j <= 17; ++j) v += b(j + 1) * std::cos(j * x * M_PI / 180.0);
  return v;
}
// Maps Thmin 10 to -1 and Thmax 100 to 1 about the centre 55. x = 120 gives 1.44, clamped to 1,
// where the value is simply the sum of the 24 coefficients.
double chebyshev(double x) {
  const double u = std::clamp(2.0 * (x - 55.0) / 90.0, -1.0, 1.0);
  double t0 = 1, t1 = u, v = b(1) + b(2) * u;
  for (int j = 2; j <= 23; ++j) {
    const double t2 = 2 * u * t1 - t0;
    v += b(j + 1) * t2;
    t0 = t1;
    t1 = t2;
  }
  return v;
}

TEST(CycleBackground, AnalyticFamiliesAgainstTheirOwnEvaluation) {
  Engine_Test_State state;
  struct Case {
    const char* name;
    int nba, sign;
    std::function<double(double)> truth;
  };
  const std::vector<Case> cases = {{"polynomial", 0, 1, polynomial},
                                   {"12-term polynomial", 3, -1, polynomial},
                                   {"Debye-like", 1, -1, debye},
                                   {"cosine series", 4, -1, cosine},
                                   {"Chebyshev", 5, -1, chebyshev}};
  for (const Case& c : cases) {
    load(c.nba, c.sign, xs);
    ASSERT_TRUE(Analytic_Background(p)) << c.name;
    Evaluate_Cycle_Background(p);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const double want = c.truth(xs[i]);
      // The relative part allows for single precision where the inverse powers are large, the
      // absolute part for values near zero.
      EXPECT_NEAR(Pattern_Points.BK(static_cast<int>(i) + 1, p), want, 2e-4 * std::fabs(want) + 2e-4)
          << c.name << " x " << xs[i];
    }
  }
  // A file or a Fourier-filtered background is left as it is.
  for (const auto& [nba, sign] : {std::pair{1, 1}, std::pair{2, -1}}) {
    // Nba and its sign select the family together: 1 with sign -1 was the Debye-like case above,
    // with sign 1 it is not analytic. The 7 would be lost if the evaluation wrote here.
    load(nba, sign, xs);
    Pattern_Points.BK(1, p) = 7.0f;
    EXPECT_FALSE(Analytic_Background(p));
    Evaluate_Cycle_Background(p);
    EXPECT_EQ(Pattern_Points.BK(1, p), 7.0f);
  }
}

TEST(CycleBackground, PointsJoinedByStraightLines) {
  Engine_Test_State state;
  std::vector<float> x;
  for (int i = 0; i < 12; ++i) x.push_back(10.0f + 2.0f * i);  // 10 .. 32
  load(4, 1, x);
  Pattern_Slot(p).Thmax = 32.0f;
  at1(Measured_Patterns, p).Constant_Step = 1;
  Pattern_Slot(p).Step = 2.0f;
  // The first point above Thmin, two points closer than 1e-4, the last
  // point below Thmax.
  const float px[4] = {13.0f, 20.0f, 20.00005f, 27.0f}, ph[4] = {5.0f, 12.0f, 40.0f, 19.0f};
  for (int k = 1; k <= 4; ++k) {
    Background_Points.Background_Position(k, p) = px[k - 1];
    Global_Parameters.Global_Value(Background_Slot_Offset + k, p) = ph[k - 1];
  }
  const float scale_of_first_profile = 0.75f;
  // This slot follows the four heights and belongs to another parameter, so an end point stored in
  // the table would overwrite it.
  Global_Parameters.Global_Value(Background_Slot_Offset + 5, p) = scale_of_first_profile;
  Pattern_Points.BK(12, p) = 77.0f;
  ASSERT_TRUE(Analytic_Background(p));
  Evaluate_Cycle_Background(p);
  auto line = [](float x, float x0, float y0, float x1, float y1) { return y0 + (x - x0) * (y1 - y0) / (x1 - x0); };
  // Below the first point its height 5 holds, and beyond the last one 19. Between them x = 14
  // gives 5 + 1 * 7 / 7 = 6, and x = 22 about 34, on the line that starts from the height 40.
  const std::vector<float> want = {5.0f,  5.0f,  line(14, 13, 5, 20, 12), line(16, 13, 5, 20, 12),
                                   line(18, 13, 5, 20, 12), 12.0f,  // on the short segment: its left height
                                   line(22, 20.00005f, 40, 27, 19), line(24, 20.00005f, 40, 27, 19),
                                   line(26, 20.00005f, 40, 27, 19), 19.0f, 19.0f,
                                   77.0f};  // at the appended point itself: no segment ends beyond it
  for (int i = 1; i <= 12; ++i) EXPECT_NEAR(Pattern_Points.BK(i, p), want[static_cast<std::size_t>(i - 1)], 1e-3) << i;
  // The point appended at the end of the range stays out of the table.
  EXPECT_EQ(Global_Parameters.Global_Value(Background_Slot_Offset + 5, p), scale_of_first_profile);
  EXPECT_EQ(Background_Points.Background_Position(5, p), 0.0f);
}

TEST(CycleBackground, RangeGuardOfARefinementOverThePatternOnly) {
  Engine_Test_State state;
  struct Case {
    int job;
    float ymax;
    bool cleared_low, cleared_high;
  };
  // The line gives -1 at x = 20 and 2 at x = 30. Job 0 with Ymax 1 clears both, one as negative
  // and one as above Ymax; Job -1 with a huge Ymax clears the negative one only; Job 2 clears
  // neither.
  for (const Case& c : {Case{0, 1.0f, true, true}, Case{-1, 1.0e9f, true, false}, Case{2, 1.0f, false, false}}) {
    load(0, 1, {20.0f, 30.0f});
    Pattern_Slot(p).Job = c.job;
    at1(Measured_Patterns, p).Ymax = c.ymax;
    Global_Parameters.Global_Value(Background_Slot_Offset + 1, p) = 2.0f;  // b1 + b2 t, t = x/30 - 1
    Global_Parameters.Global_Value(Background_Slot_Offset + 2, p) = 9.0f;
    for (int k = 3; k <= 24; ++k) Global_Parameters.Global_Value(Background_Slot_Offset + k, p) = 0.0f;
    // load set two points, so this negative value would turn to 0 if the guard ran over the whole
    // array.
    Pattern_Points.BK(3, p) = -5.0f;  // beyond the pattern's points
    Evaluate_Cycle_Background(p);
    EXPECT_FLOAT_EQ(Pattern_Points.BK(1, p), c.cleared_low ? 0.0f : 2.0f - 3.0f) << c.job;
    EXPECT_FLOAT_EQ(Pattern_Points.BK(2, p), c.cleared_high ? 0.0f : 2.0f) << c.job;
    EXPECT_EQ(Pattern_Points.BK(3, p), -5.0f);
  }
}

}  // namespace
