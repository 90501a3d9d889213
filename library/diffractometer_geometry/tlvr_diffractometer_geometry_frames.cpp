// Frames, rotations and the small vector routines of the diffractometer
// geometry; the wavelength and orientation of the current instrument.
#include "tlvr_diffractometer_geometry_internal.h"

namespace tlvr::diffractometer_geometry {

using namespace detail;

// Supplies the rotations that carry a vector from the phi frame (z1) through the chi frame (z3) to
// the laboratory frame (z4), and their inverses, for the other geometry routines. Angles are in
// degrees. The forward chain applies phi, then chi, then omega, and the inverse undoes them in
// reverse order with transposed matrices. The small helpers at the end read the shared
// current-instrument data, while the rotations depend only on their arguments.
float Reduce_Angle_180(float angle) {
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

void Rotation_About_Z(float angle, Mat3f& m) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  // This matrix turns the opposite way to the X and Y ones: at 90 degrees it takes (1, 0, 0) to
  // (0, -1, 0). phi and omega both rely on this sense.
  m = {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

void Rotation_About_Y(float angle, Mat3f& m) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  m = {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

void Rotation_About_X(float angle, Mat3f& m) {
  const float c = cosd_sp(angle), s = sind_sp(angle);
  m = {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

void Rotate_Phi_Chi(const Vec3f& z1, float chi, float phi, Vec3f& z3) {
  Mat3f ph, ch;
  Rotation_About_Z(phi, ph);
  Rotation_About_Y(chi, ch);
  // phi must act first. With the chi and phi of Polar_Angles_Of_Vector, it brings the vector into
  // the xz plane and chi then lays it along +x.
  z3 = times(ch, times(ph, z1));
}

void Unrotate_Phi_Chi(const Vec3f& z3, float chi, float phi, Vec3f& z1) {
  Mat3f ph, ch;
  Rotation_About_Z(phi, ph);
  Rotation_About_Y(chi, ch);
  // The matrices are orthonormal, so the transpose is the inverse and no matrix has to be
  // inverted.
  z1 = transpose_times(ph, transpose_times(ch, z3));
}

void Rotate_Omega(const Vec3f& z3, float omega, Vec3f& z4) {
  Mat3f om;
  Rotation_About_Z(omega, om);
  z4 = times(om, z3);
}

void Unrotate_Omega(const Vec3f& z4, float omega, Vec3f& z3) {
  Mat3f om;
  Rotation_About_Z(omega, om);
  z3 = transpose_times(om, z4);
}

void Rotate_Phi_Chi_Omega(const Vec3f& z1, float omega, float chi, float phi, Vec3f& z4) {
  Vec3f z3;
  Rotate_Phi_Chi(z1, chi, phi, z3);
  Rotate_Omega(z3, omega, z4);
}

void Unrotate_Phi_Chi_Omega(const Vec3f& z4, float omega, float chi, float phi, Vec3f& z1) {
  Vec3f z3;
  Unrotate_Omega(z4, omega, z3);
  Unrotate_Phi_Chi(z3, chi, phi, z1);
}

void Normalize_Vector(Vec3f& v, int& status) {
  const float q = dot(v, v);
  // Zero length and NaN both fail, and the vector is then left unchanged.
  if (!(q > 0.0f)) {
    status = -1;
    return;
  }
  const float r = std::sqrt(q);
  for (float& x : v) x /= r;
  status = 0;
}

// p gives the first axis and q only fixes the plane; both are overwritten with unit axes. p = (2,
// 0, 0) and q = (1, 1, 0) give the axes x, y and z.
void Orthonormal_Frame(Vec3f& p, Vec3f& q, Mat3f& t, int& status) {
  Normalize_Vector(p, status);
  Vec3f t3 = cross_product_sp(p, q);
  Normalize_Vector(t3, status);
  Vec3f t2 = cross_product_sp(t3, p);
  // Each call overwrites status, yet this last one suffices: a zero p or t3 makes t2 zero as well.
  // On failure t is not written.
  Normalize_Vector(t2, status);
  q = t2;  // zero when the pair is zero or parallel
  if (status != 0) return;
  for (int i = 0; i < 3; ++i) {
    t[i][0] = p[i];
    t[i][1] = t2[i];
    t[i][2] = t3[i];
  }
}

void B_Matrix_From_Cell(const crystal_metrics::Cell_Type& cell, Mat3f& b) {
  b = crystal_metrics::busing_levy_matrix(cell);
}

namespace detail {

float reduce_angle_symmetric(float x) {
  const float s = x >= 0.0f ? 1.0f : -1.0f;
  // One step whatever the size of x: 190 gives trunc(370 / 360) = 1 and so -170, and -190 gives
  // 170.
  return x - 360.0f * std::trunc((x + 180.0f * s) / 360.0f);
}

float current_wavelength() {
  // The same flag selects the wavelength and the matrix, so the two belong to the same stored
  // orientation.
  return numor_data::Current_UB_Set ? numor_data::Current_UB_Wave : numor_data::Current_Instrm.lambda_min;
}

Mat3f current_ub() {
  return numor_data::Current_UB_Set ? numor_data::Current_UB : Mat3f{};
}

}  // namespace detail
}  // namespace tlvr::diffractometer_geometry
