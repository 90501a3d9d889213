// Magnetic operator texts: moment rotations read from text, Shubnikov
// symbols and the moment transformation of a rotation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "symmetry_test_operators.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using symmetry_test_operators::Axes_Guard;
using symmetry_test_operators::rotation_of;

TEST(MagneticTexts, ReadMsymm) {
  using Rows = Mat3<int>;
  struct Case {
    const char* text;
    bool check_det;
    Rows rows;
    float value;
    const char* error;  // nullptr: no error
  } cases[] = {
      {"MSYM -u,-v,w,0.5", false, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 0.5f, nullptr},
      {"  dsym u,v,w,-0.25", false, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, -0.25f, nullptr},
      {"-v+u,w,u,0", false, {{{1, -1, 0}, {0, 0, 1}, {1, 0, 0}}}, 0.0f, nullptr},
      {"U,-W,v,1", false, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, 1.0f, nullptr},
      {"u*v*w,0", false, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0.0f, nullptr},
      // The last comma is the one before w: the value cannot be read and the
      // second component, which ends the text, stands for the third row too.
      {"msym  u, v, w", false, {{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}, 0.0f, nullptr},
      {"msym  u, v, w", true, {{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}, 0.0f, " The above operator is wrong msym  u, v, w"},
      {"u,0", false, {{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}}, 0.0f, nullptr},
      {"u,u,w,0", false, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, 0.0f, nullptr},
      {"u,u,w,0", true, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, 0.0f, " The above operator is wrong u,u,w,0"},
      {"u,x,w,0", false, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 0.0f, " Invalid character... x in Sym. Op."},
      {"u,2v,w,0", false, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 0.0f, " Invalid character... 2 in Sym. Op."},
      {"u,,w,0", false, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 0.0f, " Blank operator field u,,w,0"},
      {"u v w", false, {}, 0.0f, " Blank operator field u v w"},
      {"msym ,0.5", false, {}, 0.5f, " Blank operator field msym ,0.5"},
  };
  for (const Case& c : cases) {
    Mat3<int> r{};
    float value = -9.0f;
    read_msymm(c.text, r, value, c.check_det);
    EXPECT_EQ(r, c.rows) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(symm_error, c.error != nullptr) << c.text;
    if (c.error) {
      EXPECT_EQ(symm_error_text, c.error) << c.text;
    }
  }
}

TEST(MagneticTexts, ShubnikovSymbols) {
  struct Case {
    const char* op;
    const char* moment;  // moment rotation as a triplet in x, y, z
    Vec3<float> t;
    const char* first;
    const char* second;
  } cases[] = {
      {"-x,-y,z", "-x,-y,z", {0.0f, 0.0f, 0.5f}, "(-x,-y,z+1/2;-u,-v,w)", "-x,-y,z+1/2 -mx,-my,mz +1"},
      // Three-fold with time reversal: the moment turns with minus the rotation.
      {"-y,x-y,z", "y,-x+y,-z", {0.0f, 0.0f, 0.0f}, "(-y,x-y,z;v,-u+v,-w)", "-y,x-y,z my,-mx+my,-mz -1"},
      // The inversion leaves an axial vector alone: det(R) R is the identity.
      {"-x,-y,-z", "x,y,z", {0.5f, 0.0f, 0.0f}, "(-x+1/2,-y,-z;u,v,w)", "-x+1/2,-y,-z mx,my,mz +1"},
      {"-x,-y,-z", "-x,-y,-z", {0.0f, 0.0f, 0.0f}, "(-x,-y,-z;-u,-v,-w)", "-x,-y,-z -mx,-my,-mz -1"},
  };
  for (const Case& c : cases) {
    const Mat3<int> r = rotation_of(c.op);
    const Mat3<int> m = rotation_of(c.moment);
    EXPECT_EQ(get_shubnikov_operator_symbol(r, m, c.t), c.first) << c.op;
    EXPECT_EQ(get_shubnikov_operator_symbol(r, m, c.t, true), c.second) << c.op;
  }
}

TEST(MagneticTexts, DegenerateMomentRotationsWriteZeroComponents) {
  // Empty components of a degenerate moment rotation are written as 0.
  const Mat3<int> zero{};
  EXPECT_EQ(get_shubnikov_operator_symbol(rotation_of("x,y,z"), zero, {0.0f, 0.0f, 0.0f}), "(x,y,z;0,0,0)");
  Mat3<int> middle{};
  middle[0][0] = 1;
  middle[2][2] = 1;
  EXPECT_EQ(get_shubnikov_operator_symbol(rotation_of("x,y,z"), middle, {0.0f, 0.0f, 0.0f}), "(x,y,z;u,0,w)");
}

TEST(MagneticTexts, MomentTransformations) {
  struct Case {
    bool hexagonal;
    const char* op;
    const char* expected;
  } cases[] = {
      {false, "-x,-y,-z", "(-Mx,-My,-Mz)      "},
      {false, "-y,x,z", "(-My, Mx, Mz)      "},
      {true, "x,y,z", "( Mx, My, Mz)      "},  // cubic entries come first
      {true, "x-y,x,z", "( Mx-My, Mx   , Mz)"},
      {true, "-x+y,-x,-z", "(-Mx+My,-Mx   ,-Mz)"},
      {false, "-y,x-y,z", "(   -My, Mx-My, Mz)"},
  };
  for (const Case& c : cases) {
    Axes_Guard axes(c.hexagonal);
    EXPECT_EQ(decodmatmag(rotation_of(c.op)), c.expected) << c.op;
    EXPECT_FALSE(symm_error) << c.op;
  }
}

TEST(MagneticTexts, ARotationOfNeitherTableHasNoMomentText) {
  EXPECT_EQ(decodmatmag(rotation_of("x+z,y,z")), std::string(19, ' '));
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m or P "
            "6/m m m");
}
