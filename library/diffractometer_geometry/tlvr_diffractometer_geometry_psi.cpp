// The azimuth (psi) of a reflection about its scattering vector: its value in
// a setting, the setting at a given azimuth, psi scans within motor limits,
// and a crystal turned about a direct-lattice axis.
#include "tlvr_crystal_metrics.h"
#include "tlvr_diffractometer_geometry_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_fixed_text.h"

namespace tlvr::diffractometer_geometry {

using namespace detail;

namespace {

Mat3f setting_matrix(float omega, float chi, float phi) {
  Mat3f om, ch, ph;
  Rotation_About_Z(omega, om);
  Rotation_About_Y(chi, ch);
  Rotation_About_Z(phi, ph);
  return product(om, product(ch, ph));
}

// The crystal frame T1 of (z1, reference) and the laboratory frame T2 of
// (z4, vertical) of a reflection in a setting; status -1 when h is zero or a
// frame cannot be built.
void azimuth_frames(const Vec3f& h, const Vec3f& z1, const Mat3f& setting, const Mat3f& ub, Mat3f& t1, Mat3f& t2,
                    int& status) {
  Vec3f r, e;
  Psi_Reference_Vectors(h, ub, r, e, status);
  if (status != 0) return;
  Vec3f p = z1;
  Orthonormal_Frame(p, r, t1, status);
  if (status != 0) return;
  Vec3f z4 = times(setting, z1);
  Orthonormal_Frame(z4, e, t2, status);
}

}  // namespace

void Psi_Reference_Vectors(const Vec3f& h, const Mat3f& ub, Vec3f& r, Vec3f& e, int& status) {
  if (std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]) < 1.0e-4f) {
    status = -1;
    return;
  }
  // h x (0, 0, 1) = (k, -h, 0)
  const bool along_c = std::abs(h[1]) + std::abs(h[0]) <= 1.0e-4f;
  const Vec3f u = along_c ? Vec3f{0, 1, 0} : Vec3f{0, 0, 1};
  r = times(ub, u);
  e = {0, 0, 1};
  status = 0;
}

void Psi_From_Setting_Angles(const Vec3f& h, const Vec3f& z1, float omega, float chi, float phi, const Mat3f& ub,
                             float& psi, int& status) {
  const Mat3f s = setting_matrix(omega, chi, phi);
  Mat3f t1{}, t2{};
  azimuth_frames(h, z1, s, ub, t1, t2, status);
  if (status != 0) return;
  const Mat3f p = product(transposed(t2), product(s, t1));
  psi = atan2d_sp(-p[1][2], p[1][1]);
}

void Setting_Angles_At_Psi(const Vec3f& h, const Vec3f& z1, float psi, const Mat3f& ub, float& omega, float& chi,
                           float& phi, int& status) {
  const Mat3f s = setting_matrix(omega, chi, phi);
  Mat3f t1{}, t2{};
  azimuth_frames(h, z1, s, ub, t1, t2, status);
  if (status != 0) return;
  Mat3f rx;
  Rotation_About_X(psi, rx);
  const Mat3f r = product(t2, product(rx, transposed(t1)));
  // The Euler angles of the rotation R, in double, so that they rebuild it
  // also within a fraction of a degree of chi = 0 and 180, where the
  // single-precision arc tangents of the third row and column lose omega and
  // phi. R is a product of rotations: orthogonal, the extraction holds.
  float o = omega, c = chi, p = phi;
  geometry::Get_OmegaChiPhi(r, o, c, p, "D");
  if (c != 0.0f && c != 180.0f) {
    omega = o;
    chi = c;
    phi = p;
    return;
  }
  // On the z axis only omega + phi (chi 0) or omega - phi (chi 180) is
  // defined: omega keeps the scattering vector where the entry setting has it.
  const Vec3f z4 = times(s, z1);
  omega = atan2d_sp(-z4[1], z4[0]) + 90.0f;
  chi = r[2][2] > 0.0f ? 0.0f : 180.0f;
  const float sense = r[2][2] < 0.0f ? -1.0f : 1.0f;
  phi = reduce_angle_symmetric((atan2d_sp(r[0][1], r[1][1]) - omega) * sense);
}

void Psi_Scan_Angles(const Vec3f& u, float a, float psi_start, float psi_end, int n, const Motor_Limits& limits,
                     std::vector<float>& psi_values, std::vector<float>& omegas, std::vector<float>& chis,
                     std::vector<float>& phis, std::vector<bool>& flags, Mat3f* r0) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  psi_values.assign(count, 0.0f);
  omegas.assign(count, 0.0f);
  chis.assign(count, 0.0f);
  phis.assign(count, 0.0f);
  flags.assign(count, false);
  const float step = n > 1 ? (psi_end - psi_start) / static_cast<float>(n - 1) : 0.0f;
  const Vec3f t{0.0f, sind_sp(a), cosd_sp(a)};
  Mat3f turn;
  geometry::Rotation_Matrix_From_Vectors(u, t, turn);
  if (r0) *r0 = turn;
  for (std::size_t i = 0; i < count; ++i) {
    const float psi = psi_start + static_cast<float>(i) * step;
    const Mat3f m = product(crystal_metrics::rot_matrix(t, psi), turn);
    float omega = 0.0f, chi = 0.0f, phi = 0.0f;
    geometry::init_err_geometry();
    geometry::Get_OmegaChiPhi(m, omega, chi, phi, "D");
    if (geometry::err_geometry) {
      fortran_io::write_record(6, text::trimmed(geometry::err_geometry_text));
      continue;
    }
    omegas[i] = omega;
    chis[i] = chi;
    phis[i] = phi;
    if (math_general::in_limits_sp(3, limits, std::span<const float>(std::array{omega, chi, phi}))) {
      psi_values[i] = psi;
      flags[i] = true;
      continue;
    }
    const std::array<float, 3> other{Reduce_Angle_180(omega + 180.0f), Reduce_Angle_180(-chi),
                                     Reduce_Angle_180(phi + 180.0f)};
    if (math_general::in_limits_sp(3, limits, std::span<const float>(other))) {
      omegas[i] = other[0];
      chis[i] = other[1];
      phis[i] = other[2];
      psi_values[i] = psi;
      flags[i] = true;
    }
  }
}

void Axis_Setting_Angles(float lambda, const Vec3f& z1, const Mat3f& ub, Vec3f& uvw, float& psi, float& chi,
                         float& phi, float& gamma, float& omega, float& nu, int& status) {
  auto fail = [&](int code) {
    status = code;
    psi = chi = phi = gamma = omega = nu = 0.0f;
  };
  Vec3f n = times(math_3d::invert_sp(transposed(ub)), uvw);
  Normalize_Vector(n, status);
  if (status != 0) return fail(-1);
  float along = dot(z1, n);
  if (along < 0.0f) {
    for (int i = 0; i < 3; ++i) {
      n[i] = -n[i];
      uvw[i] = -uvw[i];
    }
    along = -along;
  }
  const float d = length(z1);
  const float s = lambda * d / 2.0f;
  if (d <= 1.0e-4f) return fail(1);
  if (std::abs(s) > 1.0f) return fail(2);
  status = 0;
  const float theta = asind_sp(s);
  const float x = lambda * along;
  if (x > 1.0f) return fail(-1);
  gamma = std::abs(theta) <= 45.0f ? asind_sp(x) : 180.0f - asind_sp(x);
  if (x < 1.0f) {
    const float c = cosd_sp(2.0f * theta) / cosd_sp(gamma);
    if (std::abs(c) > 1.0f) return fail(-2);
    nu = acosd_sp(c);
  } else {
    nu = 0.0f;
  }
  Polar_Angles_Of_Vector(n, chi, phi);
  omega = gamma;
  float psi0 = 0.0f;
  Psi_From_Setting_Angles(uvw, n, omega, chi, phi, ub, psi0, status);
  if (status != 0) return fail(status);
  Vec3f z3, v, w;
  Rotate_Phi_Chi(z1, chi, phi, z3);
  const float a1 = atan2d_sp(z3[2], z3[1]);
  Lab_Vector_From_Detector_Angles(lambda, gamma, nu, v);
  Unrotate_Omega(v, omega, w);
  const float a2 = atan2d_sp(w[2], w[1]);
  psi = reduce_angle_symmetric(a2 + psi0 - a1);
  Setting_Angles_At_Psi(uvw, n, psi, ub, omega, chi, phi, status);
  if (status != 0) return fail(status);
}

}  // namespace tlvr::diffractometer_geometry
