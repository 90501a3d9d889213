// Four-circle setting angles, the vector of a setting and Bragg angles.
#include "tlvr_diffractometer_geometry_internal.h"

namespace tlvr::diffractometer_geometry {

using namespace detail;

// Finds the four-circle angles that bring a scattering vector into reflection, rebuilds the vector
// from such angles and gives Bragg angles from a vector or a cell. Polar_Angles_Of_Vector supplies
// chi and phi to the bisecting and lifted-detector routines. Vectors have length 1 / spacing, so
// sin(theta) = lambda * length / 2, and a value beyond 1 means the reflection cannot be reached at
// that wavelength. Setting_Angles_From_Hkl can fall back on the current instrument's wavelength,
// orientation and limits; the other routines work from their arguments alone.
void Polar_Angles_Of_Vector(const Vec3f& v, float& chi, float& phi) {
  if (v[0] == 0.0f && v[1] == 0.0f) {
    phi = 0.0f;
    chi = v[2] >= 0.0f ? 90.0f : -90.0f;
    return;
  }
  phi = atan2d_sp(v[1], v[0]);
  chi = atan2d_sp(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
}

void Bisecting_Angles_From_Vector(float lambda, const Vec3f& z1, float& two_theta, float& omega, float& chi,
                                  float& phi, int& status) {
  Polar_Angles_Of_Vector(z1, chi, phi);
  const float d = length(z1);
  const float s = lambda * d / 2.0f;
  // A vector too short to have a direction gives 1, one beyond the reach of the wavelength gives
  // 2. With lambda = 1.5 and d = 0.4, s is 0.3 and theta about 17.5 degrees.
  status = d <= 1.0e-4f ? 1 : (std::abs(s) > 1.0f ? 2 : 0);
  if (status != 0) {
    two_theta = omega = chi = phi = 0.0f;
    return;
  }
  const float theta = asind_sp(s);
  omega = theta;
  two_theta = 2.0f * theta;
}

// The explicit values apply only when lambda, ub and geometry are all given; otherwise the
// wavelength, matrix and limits come from the current instrument, though a geometry given alone
// still overrides the stored code. On failure chi and phi keep their old values.
void Setting_Angles_From_Hkl(const Vec3f& h, float& two_theta, float& omega, float& chi, float& phi, int& status,
                             std::optional<float> lambda, const std::optional<Mat3f>& ub,
                             std::optional<int> geometry) {
  float wave = 0.0f, low = 0.0f, high = 180.0f, chi_high = 170.0f;
  Mat3f m{};
  int code = 0;
  if (lambda && ub && geometry) {
    wave = *lambda;
    m = *ub;
    code = *geometry;
    if (code == 2) chi_high = 200.0f;
  } else {
    const auto& instrument = numor_data::Current_Instrm;
    wave = current_wavelength();
    m = current_ub();
    low = instrument.ang_limits[0][0];
    high = instrument.ang_limits[0][1];
    chi_high = instrument.ang_limits[2][1];
    code = geometry ? *geometry : instrument.geom_code;
  }
  const Vec3f z = times(m, h);
  const float s = wave * length(z) / 2.0f;
  if (std::abs(s) > 1.0f) {
    status = 1;
    return;
  }
  status = 0;
  const float theta = asind_sp(s);
  omega = theta;
  two_theta = 2.0f * theta;
  if (two_theta < low || two_theta > high) {
    status = 1;
    return;
  }
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  switch (code) {
    case 1:
    case 2: {
      phi = atan2d_sp(z[1], z[0]);
      chi = atan2d_sp(z[2], r);
      // The same vector is also reached with phi turned by half a turn and chi replaced by 180 -
      // chi: chi 30, phi 50 becomes chi 150, phi 230, and phi is then folded to -130.
      if (code == 2) {
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      if (phi > 180.0f) phi -= 360.0f;
      if (phi < -180.0f) phi += 360.0f;
      if (chi > 180.0f) chi -= 360.0f;
      if (chi < -180.0f) chi += 360.0f;
      // Where the chi circle runs past 180, angles just above -180 are given as their positive
      // equivalents. With chi_high = 200, a chi of 190 folded to -170 is below -160 and returns to
      // 190.
      if (chi_high > 180.0f && chi < chi_high - 360.0f && chi >= -180.0f) chi += 360.0f;
      break;
    }
    case 3:
      // chi is fixed, so phi turns the vector into the plane that omega sweeps and omega takes up
      // its elevation. A vector with z[2] = 0 gets omega = theta + 90.
      chi = -90.0f;
      phi = -atan2d_sp(z[0], z[1]);
      omega = theta + 90.0f + atan2d_sp(z[2], r);
      break;
    case 4:
      // The same scheme with chi fixed on the other side, which reverses the signs inside both
      // arctangents.
      chi = 90.0f;
      phi = atan2d_sp(z[0], -z[1]);
      omega = theta + atan2d_sp(-r, z[2]);
      break;
    default:
      break;
  }
}

void Phi_Vector_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi, Vec3f& z1) {
  const float theta = two_theta / 2.0f;
  const float d = 2.0f * sind_sp(theta) / lambda;
  // The departure from the bisecting position. At zero the result is d times the direction with
  // polar angles chi and phi, the reverse of Polar_Angles_Of_Vector. lambda must not be zero.
  const float a = omega - theta;
  const float ca = cosd_sp(a), sa = sind_sp(a), cc = cosd_sp(chi), sc = sind_sp(chi);
  const float cp = cosd_sp(phi), sp = sind_sp(phi);
  z1 = {d * (cp * cc * ca - sa * sp), d * (sp * cc * ca + sa * cp), d * ca * sc};
}

// nu is given and the other angles are found for it. Any failure zeroes all four outputs,
// including the phi already computed.
void Lifted_Detector_Angles(float lambda, const Vec3f& z1, float nu, float& chi, float& phi, float& gamma,
                            float& omega, int& status) {
  float e = 0.0f;
  Polar_Angles_Of_Vector(z1, e, phi);
  const float d = length(z1);
  const float s = lambda * d / 2.0f;
  auto fail = [&](int code) {
    status = code;
    chi = phi = gamma = omega = 0.0f;
  };
  if (d <= 1.0e-4f) return fail(1);
  if (std::abs(s) > 1.0f) return fail(2);
  status = 0;
  const float theta = asind_sp(s);
  const float cn = cosd_sp(nu);
  if (std::abs(cn) > 1.0e-4f) {
    // From cos(2 theta) = cos(gamma) * cos(nu). For 2 theta = 30 and nu = 10, x is about 0.879 and
    // gamma about 28.4 degrees; a nu larger than 2 theta can push x above 1, giving -2.
    const float x = cosd_sp(2.0f * theta) / cn;
    if (std::abs(x) > 1.0f) return fail(-2);
    gamma = acosd_sp(x);
    const Vec3f v{sind_sp(gamma) * cn / lambda, (cosd_sp(gamma) * cn - 1.0f) / lambda, sind_sp(nu) / lambda};
    omega = atan2d_sp(-v[1], v[0]);
    // v is the laboratory vector for these detector angles; chi has to make up the difference
    // between the crystal vector's elevation e and that of v.
    chi = reduce_angle_symmetric(e - asind_sp(lambda * v[2] / (2.0f * sind_sp(theta))));
    return;
  }
  // With nu at 90 or -90 the diffracted beam is vertical, so 2 theta must be 90 and gamma no
  // longer matters; it is set to 90.
  if (theta > 44.99f && theta < 45.01f) {
    gamma = 90.0f;
    omega = 90.0f;
    chi = reduce_angle_symmetric(e - 45.0f * (nu >= 0.0f ? 1.0f : -1.0f));
    return;
  }
  fail(-1);
}

void Bragg_Angle_From_Vector(float lambda, const Vec3f& z, float& d, float& theta, int& status) {
  const float q = length(z);
  if (q <= 1.0e-4f) {
    status = 1;
    d = theta = 0.0f;
    return;
  }
  d = 1.0f / q;
  const float s = lambda * q / 2.0f;
  if (std::abs(s) <= 1.0f) {
    status = 0;
    theta = asind_sp(s);
  } else {
    // The spacing in d stays valid here; only theta has no solution.
    status = 2;
    theta = 0.0f;
  }
}

void Bragg_Angle_From_Cell(float lambda, const Vec3f& h, const std::array<float, 6>& cell, float& d, float& theta,
                           int& status) {
  const float x = h[0] / cell[0], y = h[1] / cell[1], w = h[2] / cell[2];
  const float ca = cosd_sp(cell[3]), cb = cosd_sp(cell[4]), cg = cosd_sp(cell[5]);
  // The squared volume of a cell with unit edges and these angles; zero means the three axes lie
  // in one plane.
  const float den = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (den == 0.0f) {
    status = -1;
    d = theta = 0.0f;
    return;
  }
  const float num = x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) + w * w * (1.0f - cg * cg) +
                    2.0f * x * y * (ca * cb - cg) + 2.0f * x * w * (ca * cg - cb) + 2.0f * y * w * (cb * cg - ca);
  const float q = num / den;
  // Written as a negation so that NaN is caught too. h = 0 also ends here, and d then carries q,
  // not a spacing.
  if (!(q > 0.0f)) {
    d = q;
    status = 1;
    theta = 0.0f;
    return;
  }
  d = 1.0f / std::sqrt(q);
  const float s = lambda / (2.0f * d);
  if (std::abs(s) > 1.0f) {
    status = 2;
    theta = 0.0f;
    return;
  }
  // Success leaves status as it came in, so the caller clears it first. A cubic cell of edge 4
  // with h = (2, 0, 0) gives q = 0.25 and d = 2, and lambda = 1.5 then gives theta near 22
  // degrees.
  theta = asind_sp(s);
}

}  // namespace tlvr::diffractometer_geometry
