// Quaternions of the view: the axis-angle conversions both ways, the matrix
// that turns x onto y, the order of the product, and the view keywords of
// scene files.
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_quaternions.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;

bool near_q(const vw::Quaternion& a, const vw::Quaternion& b, float tolerance = 1e-4f) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > tolerance) return false;
  return true;
}

TEST(ViewerQuaternions, AxisAngleOfTheIdentityAndBack) {
  const vw::Axis_Angle a = vw::Quaternion_To_Axis_Angle(vw::Identity_Quaternion);
  EXPECT_EQ(a.angle, 0.0f);
  EXPECT_EQ(a.axis, (vw::Vec3f{0, 0, 0}));
  EXPECT_EQ(vw::Quaternion_From_Axis_Angle(0.0f, {0, 0, 0}), vw::Identity_Quaternion);
  const vw::Quaternion q = vw::Quaternion_From_Axis_Angle(90.0f, {0, 0, 2});
  EXPECT_TRUE(near_q(q, {0.7071f, 0, 0, 0.7071f}));
  const vw::Axis_Angle back = vw::Quaternion_To_Axis_Angle(q);
  EXPECT_NEAR(back.angle, 90.0f, 1e-3);
  EXPECT_TRUE(near3(back.axis, {0, 0, 1}));
  // A turn of a tenth of a degree keeps a unit axis.
  const vw::Axis_Angle small = vw::Quaternion_To_Axis_Angle(vw::Quaternion_From_Axis_Angle(0.148f, {0.0026f, 1, 0}));
  EXPECT_NEAR(small.angle, 0.148f, 1e-4);
  EXPECT_NEAR(vw::Vector_Norm(small.axis), 1.0f, 1e-6);
  // An axis whose components' squares overflow (a ROTAX line of a file)
  // still gives a unit turn about its direction, and the angle back.
  struct Case {
    vw::Vec3f axis, direction;
  };
  for (const Case& c : {Case{{1, 4.4e32f, 0}, {0, 1, 0}}, Case{{3e38f, 3e38f, 0}, {0.70710678f, 0.70710678f, 0}},
                        Case{{0, 0, -2e30f}, {0, 0, -1}}}) {
    const vw::Quaternion t = vw::Quaternion_From_Axis_Angle(30.0f, c.axis);
    EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2] + t[3] * t[3], 1.0f, 1e-6) << c.axis[1];
    const vw::Axis_Angle turn = vw::Quaternion_To_Axis_Angle(t);
    EXPECT_NEAR(turn.angle, 30.0f, 1e-3);
    EXPECT_TRUE(near3(turn.axis, c.direction, 1e-6f)) << c.axis[1];
  }
}

TEST(ViewerQuaternions, TheMatrixTurnsXOntoYAndAVectorTurnsTheSameWay) {
  const vw::Quaternion q = vw::Quaternion_From_Axis_Angle(90.0f, {0, 0, 2});
  const auto m = vw::Quaternion_To_Matrix(q);
  EXPECT_NEAR(m[0], 0.0f, 1e-4);
  EXPECT_NEAR(m[1], 1.0f, 1e-4);
  EXPECT_NEAR(m[2], 0.0f, 1e-4);
  EXPECT_EQ(m[3], 0.0f);
  EXPECT_EQ(m[15], 1.0f);
  EXPECT_TRUE(near3(vw::Quaternion_Rotate_Vector(q, {1, 0, 0}), {0, 1, 0}));
}

TEST(ViewerQuaternions, TheProductIsNotCommutative) {
  const vw::Quaternion qx = vw::Quaternion_From_Axis_Angle(90.0f, {1, 0, 0});
  const vw::Quaternion qz = vw::Quaternion_From_Axis_Angle(90.0f, {0, 0, 1});
  const vw::Quaternion xz = vw::Quaternion_Product(qz, qx), zx = vw::Quaternion_Product(qx, qz);
  EXPECT_FALSE(near_q(xz, zx));
  // qz after qx takes y to z first, then z stays: (0, 0, 1).
  EXPECT_TRUE(near3(vw::Quaternion_Rotate_Vector(xz, {0, 1, 0}), {0, 0, 1}));
  EXPECT_TRUE(near3(vw::Quaternion_Rotate_Vector(zx, {0, 1, 0}), {-1, 0, 0}));
}

using ViewerViewKeywords = Viewer_Test;

TEST_F(ViewerViewKeywords, EachKeywordGivesItsOrientation) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* line;
    vw::Quaternion expected;
  };
  for (const Case& c : {Case{"VIEW 1 0 0", {h, 0, h, 0}},           // z onto x: 90 degrees about y
                        Case{"VIEW 0 0 5", vw::Identity_Quaternion},  // along z: no axis, unchanged
                        Case{"ROTXYZ 90 0 0", {h, h, 0, 0}},
                        Case{"ROTXYZ 90 0 90", {0.5f, 0.5f, 0.5f, 0.5f}},  // (qz qy) qx
                        Case{"ROTAX 90 0 0 2", {h, 0, 0, h}},
                        Case{"SPHER 90 0", {h, 0, h, 0}},
                        Case{"ROTAX 90 0 0 x", vw::Identity_Quaternion}}) {  // unreadable: unchanged
    SCOPED_TRACE(c.line);
    vw::Quaternion q = {0.1f, 0.2f, 0.3f, 0.4f};
    read(std::string(c.line) + "\n", &q);
    EXPECT_TRUE(near_q(q, c.expected)) << q[0] << " " << q[1] << " " << q[2] << " " << q[3];
  }
  // Without a view the keywords are skipped and the orientation stays.
  vw::view().view_quaternion = {0.1f, 0.2f, 0.3f, 0.4f};
  read("ROTAX 90 0 0 1\n");
  EXPECT_EQ(vw::view().view_quaternion, (vw::Quaternion{0.1f, 0.2f, 0.3f, 0.4f}));
}

}  // namespace
