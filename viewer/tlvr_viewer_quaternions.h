// Orientations of the scene as quaternions (w, x, y, z), scalar part first,
// angles in degrees: the Hamilton product, conversions to and from an axis
// and an angle, the column-major 4 x 4 rotation matrix that the drawing
// multiplies into the modelview, and the rotation of a vector. None of them
// normalises its input.
#pragma once

#include <array>

#include "tlvr_math_3d.h"  // Vec3f

namespace tlvr::viewer {

using Quaternion = std::array<float, 4>;
inline constexpr Quaternion Identity_Quaternion = {1.0f, 0.0f, 0.0f, 0.0f};

struct Axis_Angle {
  float angle = 0.0f;  // degrees
  math_3d::Vec3f axis{};
};

// a ⊗ b: w = a.w b.w - a.v . b.v; v = a.w b.v + b.w a.v + a.v x b.v.
Quaternion Quaternion_Product(const Quaternion& a, const Quaternion& b);
// (cos(angle/2), sin(angle/2) axis/|axis|), a unit quaternion also for an
// axis whose components' squares overflow; the identity when |axis| < 1e-8.
Quaternion Quaternion_From_Axis_Angle(float angle, const math_3d::Vec3f& axis);
// angle = 2 acos(w); the axis is the vector part divided by sin(angle/2),
// or the vector part itself when that sine is at most 1e-10.
Axis_Angle Quaternion_To_Axis_Angle(const Quaternion& q);
// R(q) in column-major order with a fourth row and column of the identity.
std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q);
// The vector part of q ⊗ (0, v) ⊗ conj(q).
math_3d::Vec3f Quaternion_Rotate_Vector(const Quaternion& q, const math_3d::Vec3f& v);

}  // namespace tlvr::viewer
