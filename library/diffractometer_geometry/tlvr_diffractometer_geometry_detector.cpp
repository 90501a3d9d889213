// Area detectors: their geometry, pixels to detector angles and back, the
// scattering vector of a pixel of a frame, and the flat time-of-flight
// detector.
#include "tlvr_diffractometer_geometry_internal.h"
#include "tlvr_fixed_text.h"

namespace tlvr::diffractometer_geometry {

using namespace detail;
using math_general::to_deg;
using math_general::to_rad;

namespace {

// Converts between detector pixels and the angles gamma and nu, in degrees, from the geometry kept
// in the shared Area_Detector_Parameters. Detector_Geometry_Setup fills that record, so it has to
// run before the area-detector conversions whenever the geometry changes. pixel_to_angles does the
// forward step for Pixel_Angle_Conversion, which also inverts it, and for Detector_Pixel_Vector,
// which adds the crystal angles of a frame and passes all of them to
// Phi_Vector_From_Detector_Angles. The flat time-of-flight conversion reads a separate record,
// Flat_Detector_Geometry.
constexpr float deg_per_rad = static_cast<float>(to_deg);
constexpr float rad_per_deg = static_cast<float>(to_rad);

// Pixel (pz vertical, px horizontal) to the detector angles of the stored
// geometry, with its position (x, z) on the detector; false for an unknown
// type (nothing written).
bool pixel_to_angles(float px, float pz, float arm_gamma, float& gamma, float& nu, float& x, float& z) {
  const Area_Detector_Parameters_Type& p = Area_Detector_Parameters;
  const float ch = static_cast<float>(p.nh - 1) / 2.0f, cv = static_cast<float>(p.nv - 1) / 2.0f;
  // Offsets run from the detector centre and grow as the pixel number falls: with nh = 256 the
  // centre is 127.5, so px = 0 gives u = 127.5 gaps.
  const float u = (ch - px) * p.gh, w = (cv - pz) * p.gv;
  float gx = 0.0f, gy = 0.0f, gz = 0.0f;
  switch (p.type) {
    case 1: {
      // The detector is curved vertically, so w is an arc length and w / distance its angle in
      // radians.
      const float a = w / p.distance;
      gx = p.x_offset + u;
      gy = p.distance * std::cos(a) + p.y_offset;
      gz = p.distance * std::sin(a) + p.z_offset;
      gamma = arm_gamma + atan2d_sp(gx, gy);
      nu = atan2d_sp(gz, std::sqrt(gx * gx + gy * gy));
      z = w;
      break;
    }
    case 2:
      gx = p.x_offset + u;
      gy = p.distance + p.y_offset;
      // On this flat type z grows with the pixel number, the opposite of the other two; the
      // inverse for type 2 adds z / gv for the same reason.
      gz = p.z_offset - w;
      gamma = arm_gamma + atan2d_sp(gx, gy);
      nu = atan2d_sp(gz, std::sqrt(gx * gx + gy * gy));
      z = -w;
      break;
    case 3:
      gx = p.x_offset + u;
      gy = p.distance + p.y_offset;
      gz = p.z_offset + w;
      // Horizontally curved: gx is an arc length, so gx / gy is already the angle in radians and
      // no arctangent is taken.
      gamma = arm_gamma + gx / gy * deg_per_rad;
      nu = atan2d_sp(gz, gy);
      z = w;
      break;
    default:
      return false;
  }
  x = u;
  return true;
}

bool inside(float px, float pz) {
  const Area_Detector_Parameters_Type& p = Area_Detector_Parameters;
  // The bounds are strict, so the outermost pixels 0 and n - 1 count as outside. NaN fails these
  // comparisons as well.
  return pz > 0.0f && pz < static_cast<float>(p.nv - 1) && px > 0.0f && px < static_cast<float>(p.nh - 1);
}

}  // namespace

// The arguments count only as a complete set of six. If one is missing, the others are ignored and
// the whole geometry, offsets included, comes from the current instrument.
void Detector_Geometry_Setup(std::optional<float> distance, std::optional<float> gh, std::optional<float> gv,
                             std::optional<int> nh, std::optional<int> nv, std::optional<int> type) {
  Area_Detector_Parameters_Type& p = Area_Detector_Parameters;
  if (distance && gh && gv && nh && nv && type) {
    // The members are filled by position, so this list must follow the declaration order of the
    // struct.
    p = {0.0f, 0.0f, *distance, 0.0f, *gh, *gv, *nh, *nv, *type};
  } else {
    const numor_data::Instrument_Setup_Type& in = numor_data::Current_Instrm;
    p.x_offset = in.det_offset[0];
    p.y_offset = in.det_offset[1];
    p.z_offset = in.det_offset[2];
    p.distance = in.dist_sdetr;
    p.gh = in.cathode_gap;
    p.gv = in.anode_gap;
    p.nh = in.horiz_pxel;
    p.nv = in.vert_pxel;
    p.type = in.ipsd;
  }
  Area_Detector_Is_Set = true;
}

void Detector_Pixel_Vector(int i, int j, int frame, const numor_data::Crystal_Scan_Type& scan, Vec3f& z1) {
  float phi = scan.angles[0], chi = scan.angles[1], omega = scan.angles[2], gamma = scan.angles[3];
  const std::string_view kind = text::trimmed(scan.scan_type);
  const int last_row = kind == "q-scan" ? 7 : (kind == "omega" || kind == "phi" ? 4 : 0);
  if (last_row > 0) {
    // Testing the highest row needed is enough for the lower ones read below: 7 for a q-scan, 4
    // for an omega or phi scan. A frame that is not held yields the zero vector.
    if (!scan.frame_values.holds(last_row, frame)) {
      z1 = {};
      return;
    }
    if (kind == "omega") {
      omega = scan.frame_values(4, frame);
    } else if (kind == "phi") {
      phi = scan.frame_values(4, frame);
    } else {
      gamma = scan.frame_values(4, frame);
      omega = scan.frame_values(5, frame);
      chi = scan.frame_values(6, frame);
      phi = scan.frame_values(7, frame);
    }
  }
  float g = 0.0f, nu = 0.0f, x = 0.0f, z = 0.0f;
  // i is the vertical pixel and j the horizontal one, hence the swapped order. The arm's gamma
  // goes in, and g comes back with the pixel's own contribution added.
  if (!pixel_to_angles(static_cast<float>(j), static_cast<float>(i), gamma, g, nu, x, z)) {
    z1 = {};
    return;
  }
  Phi_Vector_From_Detector_Angles(current_wavelength(), chi, phi, g, omega, nu, z1);
}

// A direction of zero or more goes from pixel to angles, a negative one from angles to pixel.
// arm_gamma is an input both ways, and the pixel range is tested only on the way back.
void Pixel_Angle_Conversion(int direction, float arm_gamma, float& gamma, float& nu, float& x, float& z, float& px,
                            float& pz, int& status) {
  status = 0;
  if (direction >= 0) {
    pixel_to_angles(px, pz, arm_gamma, gamma, nu, x, z);
    return;
  }
  const Area_Detector_Parameters_Type& p = Area_Detector_Parameters;
  const float ch = static_cast<float>(p.nh - 1) / 2.0f, cv = static_cast<float>(p.nv - 1) / 2.0f;
  const float d = gamma - arm_gamma;
  const float t = tand_sp(d), n = tand_sp(nu);
  switch (p.type) {
    case 1: {
      const float m = std::sqrt(t * t + 1.0f);
      // Solves distance * sin(a) + z_offset = m * n * (distance * cos(a) + y_offset) for a, with m
      // = 1 / cos(d). Dividing by sqrt(1 + m * m * n * n) turns the left side into the sine of a -
      // atan(m * n).
      const float a =
          std::atan(m * n) + std::asin((n * p.y_offset * m - p.z_offset) / (p.distance * std::sqrt(m * m * n * n + 1.0f)));
      z = a * p.distance;
      x = t * (p.y_offset + p.distance * std::cos(a)) - p.x_offset;
      pz = cv - z / p.gv;
      px = ch - x / p.gh;
      break;
    }
    case 2:
      x = t * (p.y_offset + p.distance) - p.x_offset;
      // nu is measured from the horizontal distance to the pixel, gy / cos(d), not from gy alone.
      z = n * (p.y_offset + p.distance) / cosd_sp(d) - p.z_offset;
      px = ch - x / p.gh;
      pz = cv + z / p.gv;
      break;
    case 3:
      x = d * (p.y_offset + p.distance) * rad_per_deg - p.x_offset;
      z = n * (p.y_offset + p.distance) - p.z_offset;
      px = ch - x / p.gh;
      pz = cv - z / p.gv;
      break;
    default:
      break;
  }
  // An arcsine argument beyond 1 above makes the pixel NaN, which inside rejects, so an
  // unreachable direction also ends in -1.
  if (!inside(px, pz)) status = -1;
}

// Uses the vertically curved formulas whatever the stored type. Forwards, gamma enters as the arm
// angle and leaves as the pixel's angle. status is written only on failure, so the caller sets it
// beforehand.
void Vertical_Curved_Pixel_Conversion(int direction, float& gamma, float& nu, float& px, float& pz, int& status) {
  const Area_Detector_Parameters_Type& p = Area_Detector_Parameters;
  const float ch = static_cast<float>(p.nh - 1) / 2.0f, cv = static_cast<float>(p.nv - 1) / 2.0f;
  if (direction >= 0) {
    const float u = (ch - px) * p.gh, w = (cv - pz) * p.gv;
    const float a = w / p.distance;
    const float gx = p.x_offset + u;
    const float gy = p.distance * std::cos(a) + p.y_offset;
    const float gz = p.distance * std::sin(a) + p.z_offset;
    gamma += atan2d_sp(gx, gy);
    nu = atan2d_sp(gz, std::sqrt(gx * gx + gy * gy));
    return;
  }
  // The inverse takes the reflection to lie at gx = 0, straight ahead of the arm, so px follows
  // from the offset alone and gamma is not read.
  px = ch + p.x_offset / p.gh;
  if (px > 0.0f && px < static_cast<float>(p.nh - 1)) {
    // With gx = 0 the curved geometry reduces to distance * sin(a - nu) = y_offset * sin(nu) -
    // z_offset * cos(nu), which is solved here for a and turned into pixels.
    pz = cv - p.distance *
                  (nu * rad_per_deg - std::asin((p.z_offset * cosd_sp(nu) - p.y_offset * sind_sp(nu)) / p.distance)) /
                  p.gv;
    if (pz > 0.0f && pz < static_cast<float>(p.nv - 1)) return;
  }
  status = -1;
}

// Here nu comes before gamma and t sits between px and pz, unlike the conversions above. status is
// written only on failure.
void Flat_Detector_Pixel_Conversion(int direction, float arm_gamma, float& lambda, float& nu, float& gamma, float& x,
                                    float& z, float& px, float& t, float& pz, int& status) {
  const Flat_Detector_Geometry_Type& f = Flat_Detector_Geometry;
  // px and pz count from the centre and may be negative. The halves are integer divisions, so mh =
  // 255 allows -127 to 127, limits included.
  const float hh = static_cast<float>(f.mh / 2), hv = static_cast<float>(f.mv / 2);
  if (direction >= 0) {
    if (std::abs(px) > hh || std::abs(pz) > hv) {
      status = -1;
      return;
    }
    x = px * f.w / static_cast<float>(f.mh);
    z = pz * f.h / static_cast<float>(f.mv);
    const float gx = f.x0 + x, gy = f.y0 + f.y1, gz = f.z0 + z;
    gamma = arm_gamma + atan2d_sp(gx, gy);
    nu = atan2d_sp(gz, std::sqrt(gx * gx + gy * gy));
    // The flight path is the distance from sample to pixel plus l0, and t0 is added to the
    // measured time. The inverse solves the same relation for t.
    lambda = (f.t0 + t) * f.k / (std::sqrt(gx * gx + gy * gy + gz * gz) + f.l0);
    return;
  }
  const float d = gamma - arm_gamma;
  // At 90 degrees or more from the arm the ray never meets the detector plane, though the tangent
  // could still give a plausible pixel.
  if (std::abs(d) >= 90.0f) {
    status = -1;
    return;
  }
  const float gy = f.y0 + f.y1, tn = tand_sp(d), gx = tn * gy;
  x = gx - f.x0;
  px = x * static_cast<float>(f.mh) / f.w;
  const float gz = std::sqrt(tn * tn + 1.0f) * gy * tand_sp(nu);
  z = gz - f.z0;
  pz = z * static_cast<float>(f.mv) / f.h;
  // t is written only for a hit; on a miss x, z, px and pz still hold the computed position
  // outside the detector.
  if (std::abs(px) <= hh && std::abs(pz) <= hv)
    t = (std::sqrt(gx * gx + gy * gy + gz * gz) + f.l0) * lambda / f.k - f.t0;
  else
    status = -1;
}

}  // namespace tlvr::diffractometer_geometry
