// Normal-beam angles, their conversions to and from bisecting four-circle
// settings, vectors of detector angles and the white-beam (Laue) case.
#include "tlvr_diffractometer_geometry_internal.h"

namespace tlvr::diffractometer_geometry {

using namespace detail;

namespace {

// Relates scattering vectors to the normal-beam angles gamma, omega and nu, in both directions,
// and converts these to and from bisecting four-circle settings. Lab_Vector_From_Detector_Angles
// builds the laboratory vector, and the omega and phi versions call one another to undo the
// crystal rotations step by step. The opposite direction solves for the omega that puts the vector
// on the reflection sphere. The last routine instead finds the wavelength at which a fixed vector
// reflects. No state is shared; failures are reported through status or, in
// Four_Circle_From_Normal_Beam, by zeros.
float sign_of(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

void Lab_Vector_From_Detector_Angles(float lambda, float gamma, float nu, Vec3f& z4) {
  const float cn = cosd_sp(nu);
  // The diffracted minus the incident direction, over lambda, with the incident beam along +y:
  // gamma = nu = 0 gives the zero vector. lambda must not be zero.
  z4 = {sind_sp(gamma) * cn / lambda, (cosd_sp(gamma) * cn - 1.0f) / lambda, sind_sp(nu) / lambda};
}

void Omega_Vector_From_Detector_Angles(float lambda, float gamma, float omega, float nu, Vec3f& z3) {
  Vec3f z4;
  Lab_Vector_From_Detector_Angles(lambda, gamma, nu, z4);
  Unrotate_Omega(z4, omega, z3);
}

void Phi_Vector_From_Normal_Beam(float lambda, float gamma, float omega, float chi, float phi, Vec3f& z1) {
  // With nu = 0 the detector stays in the horizontal plane. The callee takes chi and phi before
  // gamma and omega, so the order changes here.
  Phi_Vector_From_Detector_Angles(lambda, chi, phi, gamma, omega, 0.0f, z1);
}

void Phi_Vector_From_Detector_Angles(float lambda, float chi, float phi, float gamma, float omega, float nu,
                                     Vec3f& z1) {
  Vec3f z3;
  Omega_Vector_From_Detector_Angles(lambda, gamma, omega, nu, z3);
  Unrotate_Phi_Chi(z3, chi, phi, z1);
}

void Normal_Beam_Angles_From_Vector(float lambda, const Vec3f& z, float& gamma, float& omega, float& nu,
                                    int& status) {
  // Cleared first, so each failure below returns zeros.
  gamma = omega = nu = 0.0f;
  const float d = length(z);
  const float s = lambda * d / 2.0f;
  if (d <= 1.0e-4f) {
    status = 1;
    return;
  }
  if (std::abs(s) > 1.0f) {
    status = 2;
    return;
  }
  status = 0;
  const float theta = asind_sp(s);
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  // A vector along the omega axis is not moved by omega, so no rotation can bring it into
  // reflection.
  if (r <= 1.0e-10f) {
    status = -1;
    return;
  }
  const float st = sind_sp(theta);
  // In reflection the y component must be -2 sin(theta)^2 / lambda. x compares that with the
  // horizontal length r, which omega cannot change; above 1 the vector never reaches the sphere.
  const float x = 2.0f * st * st / (r * lambda);
  if (x > 1.0f) {
    status = -2;
    return;
  }
  omega = -asind_sp(x) - atan2d_sp(z[1], -z[0]);
  Vec3f zr;
  Rotate_Omega(z, omega, zr);
  // Two omega values give the required y component. If the first leaves the vector at negative x,
  // this switches to its mirror image, to agree with the gamma from acosd_sp below, which is not
  // negative.
  if (zr[0] <= 0.0f) omega -= 2.0f * atan2d_sp(-zr[0], -zr[1]);
  omega = reduce_angle_symmetric(omega);
  nu = asind_sp(lambda * z[2]);
  gamma = acosd_sp(cosd_sp(2.0f * theta) / cosd_sp(nu));
}

void Normal_Beam_Angles_Tilted(float lambda, const Vec3f& z1, float chi, float phi, float& gamma, float& omega,
                               float& nu, int& status) {
  Vec3f z;
  // Once chi and phi are applied, the tilted crystal is the plain normal-beam case.
  Rotate_Phi_Chi(z1, chi, phi, z);
  Normal_Beam_Angles_From_Vector(lambda, z, gamma, omega, nu, status);
}

// angles needs four places, for gamma, omega, nu and theta; a shorter span receives only zeros. A
// sense of 0 is changed to 1 in the caller's variable.
void Normal_Beam_Angles_From_Hkl(float lambda, const Mat3f& ub, const Vec3f& h, int& sense, std::span<float> angles,
                                 int& status, const std::optional<Vec3f>& offsets, std::optional<int> sign) {
  for (float& a : angles) a = 0.0f;
  if (sense == 0) sense = 1;
  const float n = static_cast<float>(sense);
  const float sigma = sign ? static_cast<float>(*sign) : 1.0f;
  const Vec3f z = times(ub, h);
  const float r2 = z[0] * z[0] + z[1] * z[1];
  const float d = length(z);
  if (d < 1.0e-6f) {
    status = 4;
    return;
  }
  const float s = lambda * d / 2.0f;
  if (std::abs(s) > 1.0f) {
    status = 1;
    return;
  }
  status = 0;
  const float theta = asind_sp(s);
  const float t = z[2] * sigma * lambda;
  // Rejects a vertical component that would need a sine of nu beyond 1, and vectors too close to
  // the omega axis.
  if (std::abs(t) > 1.0f || r2 < 1.0e-5f) {
    status = 2;
    return;
  }
  const float c = std::sqrt(1.0f - t * t);
  // The cosine of gamma, from lambda^2 * r2 = 1 + c^2 - 2 * c * cos(gamma), where c is the cosine
  // of nu.
  const float p = ((1.0f - lambda * lambda * r2) + c * c) / (2.0f * c);
  if (std::abs(p) > 1.0f) {
    status = 3;
    return;
  }
  const float q = n * n * c * std::sqrt(1.0f - p * p);
  const float u = 1.0f - c * p;
  // With sense 1, (q, -u) is the horizontal laboratory vector times lambda, and omega is the angle
  // from it to the crystal vector's horizontal part.
  const float omega = atan2d_sp((z[1] * q + z[0] * u) * n, z[0] * q - z[1] * u);
  if (angles.size() < 4) return;
  angles[0] = n * acosd_sp(p);
  angles[1] = omega;
  angles[2] = asind_sp(t);
  angles[3] = n * theta;
  if (offsets)
    for (int i = 0; i < 3; ++i) angles[i] += (*offsets)[i];
}

// four holds 2 theta, omega, chi and phi, and nb holds gamma, omega and nu. four[1] is not read:
// the setting is taken to be bisecting. With status 1 or 2 the slot of nu or gamma holds the
// out-of-range sine or cosine, not an angle.
void Normal_Beam_From_Four_Circle(const std::array<float, 4>& four, std::array<float, 3>& nb, int& status) {
  status = 0;
  const float s = sind_sp(four[0] / 2.0f);
  const float nu = 2.0f * s * sind_sp(four[2]);
  if (std::abs(nu) > 1.0f) {
    status = 1;
    nb[2] = nu;
    return;
  }
  nb[2] = std::abs(asind_sp(nu)) * sign_of(four[2]);
  const float x = cosd_sp(four[0]) / cosd_sp(nb[2]);
  if (std::abs(x) > 1.0f) {
    status = 2;
    nb[0] = x;
    return;
  }
  nb[0] = acosd_sp(x) * sign_of(four[0]);
  const float sn = sind_sp(nb[2]);
  const float t = 2.0f * s * s / std::sqrt(4.0f * s * s - sn * sn);
  if (std::abs(t) > 1.0f) {
    status = 3;
    return;
  }
  // For 2 theta = 60 and chi = 30, nu is 30, gamma about 54.7 and t about 0.577, so omega is phi +
  // 35.3.
  nb[1] = four[3] - (acosd_sp(t) - 90.0f) * sign_of(four[0]);
}

void Four_Circle_From_Normal_Beam(const std::array<float, 3>& nb, std::array<float, 4>& four) {
  const float tth = acosd_sp(cosd_sp(nb[0]) * cosd_sp(nb[2])) * sign_of(nb[0]);
  const float s = sind_sp(tth / 2.0f);
  const float w = sind_sp(nb[2]);
  const float root2 = 4.0f * s * s - w * w;
  // Guards the divisions by s and by the root below; a setting without a horizontal component
  // returns zeros.
  if (s == 0.0f || !(root2 > 0.0f)) {
    four = {};
    return;
  }
  four[0] = tth;
  four[1] = tth / 2.0f;
  four[2] = std::abs(asind_sp(w / (2.0f * s))) * sign_of(nb[2]);
  const float t = 2.0f * s * s / std::sqrt(root2);
  // Undoes the omega step of Normal_Beam_From_Four_Circle, so the same correction is added here
  // instead of subtracted.
  four[3] = (acosd_sp(t) - 90.0f) * sign_of(nb[0]) + nb[1];
}

void Laue_Wavelength_Angles(const Vec3f& v, float& lambda, float& gamma, float& nu, int& status) {
  const float q = dot(v, v);
  // v is in the laboratory frame and must point against the beam, with v[1] negative, or no
  // positive wavelength reflects it.
  if (-2.0f * v[1] <= 0.0f || q <= 0.0f) {
    lambda = gamma = nu = 0.0f;
    status = 1;
    return;
  }
  // The wavelength that puts v on the reflection sphere: v = (0.5, -0.5, 0) gives q = 0.5 and
  // lambda = 2, and then gamma = 90.
  lambda = -2.0f * v[1] / q;
  const float t = v[2] * lambda;
  if (std::abs(t) > 1.0f) {
    status = 1;
    gamma = nu = 0.0f;
    return;
  }
  if (std::abs(t) == 1.0f) {
    nu = 90.0f;
    gamma = 0.0f;
    return;
  }
  nu = asind_sp(t);
  const float c = std::sqrt(1.0f - t * t);
  const float x = v[0] * lambda / c;
  if (std::abs(x) > 1.0f) {
    status = 1;
    gamma = nu = 0.0f;
    return;
  }
  // Inverts the y component of Lab_Vector_From_Detector_Angles. Using both x and y keeps gamma
  // correct beyond 90 degrees, where an arcsine alone would be ambiguous.
  const float y = (v[1] * lambda + 1.0f) / c;
  gamma = atan2d_sp(x, y);
}

}  // namespace tlvr::diffractometer_geometry
