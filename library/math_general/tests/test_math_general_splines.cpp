// Splines, derivatives and smoothing: exact reproduction of polynomials,
// derivative of a sine, the smoothing window, and short tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tlvr_math_general.h"

using namespace tlvr::math_general;

namespace {

float cubic(float x) { return ((x - 2.0f) * x + 1.0f) * x - 1.0f; }  // x^3 - 2x^2 + x - 1
float cubic_slope(float x) { return (3.0f * x - 4.0f) * x + 1.0f; }

float at(const std::vector<float>& xa, const std::vector<float>& ya, const std::vector<float>& y2a, float x) {
  float y = 0.0f;
  splint(xa, ya, y2a, static_cast<int>(xa.size()), x, y);
  return y;
}

}  // namespace

TEST(Spline, ParabolaWithNaturalAndClampedEnds) {
  const std::vector<float> x{0, 1, 2, 3}, y{0, 1, 4, 9};
  std::vector<float> y2(4, -7.0f);
  spline(x, y, 4, 2e30f, 2e30f, y2);
  EXPECT_EQ(y2[0], 0.0f);
  EXPECT_EQ(y2[3], 0.0f);
  spline(x, y, 4, 0.0f, 6.0f, y2);
  for (float v : y2) EXPECT_FLOAT_EQ(v, 2.0f);
  EXPECT_FLOAT_EQ(at(x, y, y2, 1.5f), 2.25f);
  // 1.0e30 is a slope, not the natural end.
  spline(x, y, 4, 1.0e30f, 6.0f, y2);
  EXPECT_LT(y2[0], -1.0e29f);
}

TEST(Spline, ClampedSplineReproducesACubic) {
  const std::vector<float> x{-1.0f, -0.2f, 0.5f, 1.1f, 2.0f, 2.4f, 3.0f};
  std::vector<float> y, y2(x.size());
  for (float v : x) y.push_back(cubic(v));
  spline(x, y, static_cast<int>(x.size()), cubic_slope(x.front()), cubic_slope(x.back()), y2);
  for (float t = -1.5f; t <= 3.5f; t += 0.125f)  // beyond both ends too: the end cubics extend
    EXPECT_NEAR(at(x, y, y2, t), cubic(t), 2e-5f * (1.0f + std::abs(cubic(t)))) << "at " << t;
  // At the knots the tabulated values come back.
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(at(x, y, y2, x[k]), y[k], 1e-6f);
  // Second derivatives of the cubic, 6x - 4.
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(y2[k], 6.0f * x[k] - 4.0f, 1e-4f);
}

TEST(Spline, EndIntervalSlopes) {
  const std::vector<float> line_x{0, 1, 3, 4}, line_y{1, 3, 7, 9};
  std::vector<float> d2(4, 5.0f);
  second_derivative(line_x, line_y, 4, d2);
  for (float v : d2) EXPECT_NEAR(v, 0.0f, 1e-6f);
  // (0,0), (1,1), (2,4): the spline with end slopes 1 and 3.
  const std::vector<float> x{0, 1, 2}, y{0, 1, 4};
  std::vector<float> from_ends(3), clamped(3);
  second_derivative(x, y, 3, from_ends);
  spline(x, y, 3, 1.0f, 3.0f, clamped);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(from_ends[k], clamped[k]);
}

// Outside its knots the spline of the end-interval slopes goes on along the
// lines of those slopes: (0,0), (1,1), (2,4) give 0.5 - 1 = -1 at -1 and
// 4 + 3 * 1.5 = 8.5 at 3.5; inside, the spline itself, which the
// extended cubic (splint) leaves beyond the ends.
TEST(Spline, LinesOutsideTheKnots) {
  const std::vector<float> x{0, 1, 2}, y{0, 1, 4};
  std::vector<float> d2(3);
  second_derivative(x, y, 3, d2);
  const auto lined = [&](float t) {
    float v = -7.0f;
    splint_lines_outside(x, y, d2, 3, t, v);
    return v;
  };
  EXPECT_FLOAT_EQ(lined(-1.0f), -1.0f);
  EXPECT_FLOAT_EQ(lined(3.5f), 8.5f);
  for (const float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f}) EXPECT_FLOAT_EQ(lined(t), at(x, y, d2, t)) << t;
  EXPECT_NE(at(x, y, d2, 3.5f), 8.5f) << "the extended cubic turns";
  // Continuous at the end knots, with the spline's own slope there.
  EXPECT_NEAR((lined(2.0f) - lined(2.0f - 1e-3f)) / 1e-3f, 3.0f, 1e-2f);
  // A single point: its value.
  float v = -7.0f;
  splint_lines_outside(std::vector<float>{2.0f}, std::vector<float>{5.0f}, std::vector<float>{0.0f}, 1, 9.0f, v);
  EXPECT_EQ(v, 5.0f);
}

TEST(Spline, FirstDerivatives) {
  // A straight line: slope 2 at every knot, the ends included.
  const std::vector<float> x{0, 0.5f, 1.5f, 2, 3.5f}, y{1, 2, 4, 5, 8};
  std::vector<float> d2(5), d1(5);
  second_derivative(x, y, 5, d2);
  first_derivative(x, y, 5, d2, d1);
  for (float v : d1) EXPECT_NEAR(v, 2.0f, 1e-5f);

  // sin on [0, pi]: the slopes follow cos.
  const int n = 41;
  std::vector<float> sx(n), sy(n), s2(n), s1(n);
  for (int i = 0; i < n; ++i) {
    sx[i] = static_cast<float>(pi * i / (n - 1));
    sy[i] = std::sin(sx[i]);
  }
  spline(sx, sy, n, 1.0f, -1.0f, s2);
  first_derivative(sx, sy, n, s2, s1);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(s1[i], std::cos(sx[i]), 1e-3f) << "at " << sx[i];
}

// The spline of (0, 1, 2, 3) s, (0, 1, 0, -1) s scales with s: its value
// over s and its slopes at the knots are the same at every scale from 1e-30
// to 1e30 (scipy CubicSpline, natural ends for splint, end slopes 1 and -1
// for first_derivative's central differences over the intervals).
TEST(Spline, EveryScaleOfTheTable) {
  for (float s : {1e-30f, 1e-20f, 1e-10f, 1.0f, 1e10f, 1e20f, 1e30f}) {
    SCOPED_TRACE(testing::Message() << "scale " << s);
    const std::vector<float> x{0.0f, s, 2.0f * s, 3.0f * s}, y{0.0f, s, 0.0f, -s};
    std::vector<float> natural(4), ends(4), d1(4);
    spline(x, y, 4, 2e30f, 2e30f, natural);
    EXPECT_NEAR(at(x, y, natural, 1.5f * s) / s, 0.65, 1e-6);
    EXPECT_NEAR(at(x, y, natural, 0.5f * s) / s, 0.7, 1e-6);
    second_derivative(x, y, 4, ends);
    EXPECT_NEAR(at(x, y, ends, 1.5f * s) / s, 0.6666667, 1e-6);
    first_derivative(x, y, 4, ends, d1);
    const double slopes[4] = {0.7666667, 0.05, -1.2, -1.0666667};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(d1[static_cast<std::size_t>(k)], slopes[k], 2e-6) << "knot " << k + 1;
  }
}

TEST(Spline, ShortAndMismatchedTables) {
  const std::vector<float> one_x{2.0f}, one_y{5.0f};
  std::vector<float> y2{9.0f}, d1{9.0f};
  spline(one_x, one_y, 1, 0.0f, 0.0f, y2);
  EXPECT_EQ(y2[0], 0.0f);
  y2[0] = 9.0f;
  second_derivative(one_x, one_y, 1, y2);
  EXPECT_EQ(y2[0], 0.0f);
  first_derivative(one_x, one_y, 1, y2, d1);
  EXPECT_EQ(d1[0], 0.0f);
  float y = -1.0f;
  splint(one_x, one_y, y2, 1, 7.0f, y);
  EXPECT_EQ(y, 5.0f);
  splint(one_x, one_y, y2, 0, 7.0f, y);
  EXPECT_EQ(y, 0.0f);
  // Nothing to do for an empty table.
  y2[0] = 9.0f;
  spline(one_x, one_y, 0, 0.0f, 0.0f, y2);
  EXPECT_EQ(y2[0], 9.0f);

  // n larger than the arrays: the arrays' length is used.
  const std::vector<float> x{0, 1, 2, 3}, yy{0, 1, 4, 9};
  std::vector<float> a(4), b(4);
  spline(x, yy, 100, 0.0f, 6.0f, a);
  spline(x, yy, 4, 0.0f, 6.0f, b);
  EXPECT_EQ(a, b);
  splint(x, yy, a, 100, 1.5f, y);
  EXPECT_FLOAT_EQ(y, 2.25f);
}

TEST(Smoothing, WindowWeights) {
  std::vector<float> spike(10, 0.0f);
  spike[4] = 32.0f;
  std::vector<float> ys(10, -1.0f);
  smoothingvec(spike, 10, 1, ys);
  EXPECT_EQ(spike[4], 32.0f);  // y is left alone when ys is given
  const std::vector<float> expected{0, 32.0f / 26, 160.0f / 31, 10, 0, 10, 5, 32.0f / 31, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(ys[i], expected[i]) << "position " << i + 1;

  // Seven points: every formula of the window once, against the weights written out.
  const std::vector<float> v{1, 4, 2, 8, 5, 7, 3};
  std::vector<float> w = v;
  smoothingvec(w, 7, 1);
  const float n7[7] = {
      (10 * v[1] + 5 * v[2] + v[3]) / 16,
      (10 * (v[0] + v[2]) + 5 * v[3] + v[4]) / 26,
      (10 * (v[1] + v[3]) + 5 * (v[0] + v[4]) + v[5]) / 31,
      (10 * (v[2] + v[4]) + 5 * (v[1] + v[5]) + (v[0] + v[6])) / 32,
      (10 * (v[5] + v[3]) + 5 * (v[6] + v[2]) + v[1]) / 31,
      (10 * (v[6] + v[4]) + 5 * v[3] + v[2]) / 26,
      (10 * v[5] + 5 * v[4] + v[3]) / 16,
  };
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w[i], n7[i]) << "position " << i + 1;

  // Passes repeat on the result of the pass before; none changes nothing.
  std::vector<float> twice = v, by_steps = v;
  smoothingvec(twice, 7, 2);
  smoothingvec(by_steps, 7, 1);
  smoothingvec(by_steps, 7, 1);
  EXPECT_EQ(twice, by_steps);
  std::vector<float> untouched = v, out(7, -1.0f);
  smoothingvec(untouched, 7, 0);
  smoothingvec(v, 7, -3, out);
  EXPECT_EQ(untouched, v);
  EXPECT_EQ(out, std::vector<float>(7, -1.0f));
}

TEST(Smoothing, ConstantsAndShortVectors) {
  for (int n = 1; n <= 12; ++n) {
    std::vector<float> c(static_cast<std::size_t>(n), 3.5f);
    smoothingvec(c, n, 3);
    for (float v : c) EXPECT_FLOAT_EQ(v, 3.5f) << "n = " << n;
  }
  // Three points: only the neighbours present count.
  std::vector<float> v{1, 2, 7};
  smoothingvec(v, 3, 1);
  EXPECT_FLOAT_EQ(v[0], (10 * 2.0f + 5 * 7.0f) / 15);
  EXPECT_FLOAT_EQ(v[1], (10 * (1.0f + 7.0f)) / 20);
  EXPECT_FLOAT_EQ(v[2], (10 * 2.0f + 5 * 1.0f) / 15);
  std::vector<float> lone{4.0f};
  smoothingvec(lone, 1, 2);
  EXPECT_EQ(lone[0], 4.0f);
}
