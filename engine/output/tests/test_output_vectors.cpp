// Range test, moment components and frame changes: the stated values, the
// rows and columns of non-symmetric matrices, and the frame change undone by
// the matrix-and-translation transform.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tlvr_engine_output.h"

using namespace tlvr::engine;

namespace {

constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();

const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Columns (0,1,0), (1,0,0), (0,0,1): the first two axes exchanged.
const Mat3f swap_ab{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
// A rotation by 30 degrees about (1,1,1)/sqrt(3): not
// symmetric, so rows and columns give different results.
Mat3f rotation() {
  const double c = std::cos(30.0 * std::numbers::pi / 180.0), s = std::sin(30.0 * std::numbers::pi / 180.0), t = 1.0 - c;
  const double u = 1.0 / std::sqrt(3.0);
  auto f = [](double v) { return static_cast<float>(v); };
  return {{{f(c + u * u * t), f(u * u * t - u * s), f(u * u * t + u * s)},
           {f(u * u * t + u * s), f(c + u * u * t), f(u * u * t - u * s)},
           {f(u * u * t - u * s), f(u * u * t + u * s), f(c + u * u * t)}}};
}

void expect_vector_near(const Vec3f& got, const Vec3f& want, float tolerance, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i + 1;
}

}  // namespace

TEST(InRange, LimitsIncludedAndNotANumberOutside) {
  struct Case {
    float x, lo, hi;
    bool inside;
  };
  const Case cases[] = {
      {2.0f, 2.0f, 3.0f, true}, {3.0f, 2.0f, 3.0f, true}, {2.5f, 2.0f, 3.0f, true}, {3.5f, 2.0f, 3.0f, false},
      {1.9f, 2.0f, 3.0f, false}, {not_a_number, 2.0f, 3.0f, false}, {2.5f, not_a_number, 3.0f, false}, {2.5f, 2.0f, not_a_number, false},
  };
  for (const auto& c : cases) EXPECT_EQ(In_Range(c.x, c.lo, c.hi), c.inside) << c.x << " in " << c.lo << ".." << c.hi;
}

TEST(SphericalMomentComponents, OnTheAxesOfAnObliqueCell) {
  struct Case {
    float m, phi, theta, gamma;
    Vec3f expected;
  };
  const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
  const Case cases[] = {
      // Perpendicular to a in the ab plane, on the unit vectors of a and b at 120 degrees.
      {1.0f, 90.0f, 90.0f, 120.0f, {0.57735f, 1.1547f, 0.0f}},
      // A right angle between a and b: the Cartesian components.
      {2.0f, 30.0f, 60.0f, 90.0f, {2.0f * c30 * c30, 2.0f * c30 * s30, 2.0f * s30}},
      {3.0f, 0.0f, 0.0f, 60.0f, {0.0f, 0.0f, 3.0f}},
  };
  for (const auto& c : cases)
    expect_vector_near(Spherical_Moment_Components(c.m, c.phi, c.theta, c.gamma), c.expected, 2.0e-6f, "moment");
}

TEST(SphericalToCrystalMoment, MatrixRowsTimesTheCartesianMomentScaled) {
  const Mat3f r = rotation();
  const Vec3f s{2.0f, 1.0f, 0.5f};
  const float m = 1.5f, phi = 40.0f, theta = 70.0f;
  const double st = std::sin(theta * std::numbers::pi / 180.0), ct = std::cos(theta * std::numbers::pi / 180.0);
  const double u[3] = {m * st * std::cos(phi * std::numbers::pi / 180.0), m * st * std::sin(phi * std::numbers::pi / 180.0), m * ct};
  Vec3f expected{};
  for (int i = 0; i < 3; ++i)
    expected[i] = static_cast<float>(s[i] * (r[i][0] * u[0] + r[i][1] * u[1] + r[i][2] * u[2]));
  expect_vector_near(Spherical_To_Crystal_Moment(m, phi, theta, r, s), expected, 2.0e-6f, "moment");
}

TEST(TransformVector, MatrixRowsPlusMultiplesOfTheTranslation) {
  const Mat3f r = rotation();
  const Vec3f v{0.3f, -1.2f, 2.0f}, t{1.0f, 2.0f, -3.0f};
  Vec3f rv{};
  for (int i = 0; i < 3; ++i) rv[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  expect_vector_near(Transform_Vector(r, v, t, 0), rv, 1.0e-6f, "k = 0");
  expect_vector_near(Transform_Vector(r, v, {not_a_number, not_a_number, not_a_number}, 0), rv, 1.0e-6f, "k = 0, t not a number");
  expect_vector_near(Transform_Vector(r, v, t, -2), {rv[0] - 2.0f, rv[1] - 4.0f, rv[2] + 6.0f}, 1.0e-6f, "k = -2");
}

TEST(ChangeFrame, ComponentsAlongTheColumns) {
  Vec3f p{0.1f, 0.2f, 0.3f};
  Change_Frame(identity, {0.0f, 0.0f, 0.0f}, p);
  expect_vector_near(p, {0.1f, 0.2f, 0.3f}, 0.0f, "identity");
  Change_Frame(swap_ab, {0.0f, 0.0f, 0.0f}, p);
  expect_vector_near(p, {0.2f, 0.1f, 0.3f}, 0.0f, "swap");
  // A column frame: the first axis along y, the second along -x.
  const Mat3f quarter_turn{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Vec3f q{1.0f, 2.0f, 3.0f};
  Change_Frame(quarter_turn, {0.5f, 0.5f, 0.5f}, q);
  expect_vector_near(q, {1.5f, -0.5f, 2.5f}, 1.0e-6f, "quarter turn");
}

TEST(ChangeFrame, UndoneByTheFrameAppliedWithItsOrigin) {
  const Mat3f r = rotation();
  const Vec3f origin{0.25f, -0.5f, 1.0f};
  const Vec3f local{1.0f, -2.0f, 0.75f};
  Vec3f p = Transform_Vector(r, local, origin, 1);
  Change_Frame(r, origin, p);
  expect_vector_near(p, local, 2.0e-6f, "round trip");
}
