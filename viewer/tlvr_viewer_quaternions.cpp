// Quaternion routines of the view: product, axis-angle conversions, matrix.
#include "tlvr_viewer_quaternions.h"

#include <algorithm>  // clamp
#include <cmath>

#include "tlvr_math_general.h"  // cosd_sp, sind_sp, acosd_sp

namespace tlvr::viewer {

using math_3d::Vec3f;

Quaternion Quaternion_Product(const Quaternion& a, const Quaternion& b) {
  const Vec3f av = {a[1], a[2], a[3]}, bv = {b[1], b[2], b[3]};
  const Vec3f c = math_3d::cross_product_sp(av, bv);
  Quaternion r{};
  r[0] = a[0] * b[0] - (av[0] * bv[0] + av[1] * bv[1] + av[2] * bv[2]);
  for (int i = 0; i < 3; ++i) r[i + 1] = a[0] * bv[i] + b[0] * av[i] + c[i];
  return r;
}

Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3f& axis) {
  Vec3f unit = axis;
  float n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!std::isfinite(n)) {
    // Components whose squares overflow: the axis divided by its largest
    // component first, so that the quaternion is still a unit one.
    const float largest = std::max({std::fabs(axis[0]), std::fabs(axis[1]), std::fabs(axis[2])});
    if (!std::isfinite(largest)) return Identity_Quaternion;
    for (float& c : unit) c /= largest;
    n = std::sqrt(unit[0] * unit[0] + unit[1] * unit[1] + unit[2] * unit[2]);
  }
  if (n < 1.0e-8f) return Identity_Quaternion;
  const float s = math_general::sind_sp(angle / 2.0f) / n;
  return {math_general::cosd_sp(angle / 2.0f), s * unit[0], s * unit[1], s * unit[2]};
}

// The angle from both parts and the axis as the unit vector part: for a
// small turn the sine taken from the scalar part alone loses its digits and
// gives an axis longer than 1.
Axis_Angle Quaternion_To_Axis_Angle(const Quaternion& q) {
  Axis_Angle r;
  r.axis = {q[1], q[2], q[3]};
  const float n = std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (n <= 1.0e-10f) {
    r.angle = 2.0f * math_general::acosd_sp(std::clamp(q[0], -1.0f, 1.0f));
    return r;
  }
  r.angle = 2.0f * math_general::atan2d_sp(n, q[0]);
  for (float& x : r.axis) x /= n;
  return r;
}

std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
          2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
          2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
          0.0f, 0.0f, 0.0f, 1.0f};
}

Vec3f Quaternion_Rotate_Vector(const Quaternion& q, const Vec3f& v) {
  const Quaternion conjugate = {q[0], -q[1], -q[2], -q[3]};
  const Quaternion r = Quaternion_Product(Quaternion_Product(q, {0.0f, v[0], v[1], v[2]}), conjugate);
  return {r[1], r[2], r[3]};
}

}  // namespace tlvr::viewer
