// Single-crystal diffractometer geometry: the frames and rotations of a
// four-circle or normal-beam diffractometer (tlvr_diffractometer_geometry_frames.cpp),
// the orientation (UB) matrix from two reflections or from a reflection and a
// zone axis, and the cells and report of a UB matrix (_ub.cpp), four-circle
// setting angles (_four_circle.cpp), normal-beam and white-beam angles
// (_normal_beam.cpp), azimuthal (psi) settings and scans (_psi.cpp) and the
// pixels of area detectors (_detector.cpp).
//
// Frames. The laboratory frame z4 has y along the incident beam, z vertical
// upwards and x horizontal (right-handed). A detector at horizontal angle
// gamma and elevation nu sees the direction (sin g cos n, cos g cos n, sin n);
// the scattering vector for wavelength lambda is
// (sin g cos n, cos g cos n - 1, sin n) / lambda. z1 is a vector in the frame
// of the phi axis (z1 = UB h for the indices h), z3 = Chi Phi z1 the frame of
// the chi circle and z4 = Omega z3 the laboratory: z4 = Omega Chi Phi z1.
// Scattering vectors are in reciprocal angstroms without 2 pi: |z| = 1/d and
// sin(theta) = lambda |z| / 2.
//
// Representation: vectors are math_3d::Vec3f, matrices math_3d::Mat3f stored
// by rows (element (i, j), numbered from 1, is m[i-1][j-1]); the columns of a
// UB matrix are a*, b*, c* in the phi frame. All values are single
// precision, angles in degrees, wavelengths in angstroms. Trigonometry goes
// through the library's degree functions (their clamping of arc sines and
// arc cosines is part of the results).
//
// Status: routines report through an integer status (0 success; each
// routine lists its codes); the two UB front ends return ok and a message.
// The module keeps work storage and the area-detector parameters at module
// level: one call at a time.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_math_3d.h"
#include "tlvr_numor_data.h"

namespace tlvr::diffractometer_geometry {

using math_3d::Mat3f;
using math_3d::Vec3f;

// ---- Frames and rotations -----------------------------------------------------

// The angle brought into [-180, 180] by steps of 360 (180 and -180 stay).
float Reduce_Angle_180(float angle);

// Rows (c, s, 0), (-s, c, 0), (0, 0, 1): the Phi and Omega matrices.
void Rotation_About_Z(float angle, Mat3f& m);
// Rows (c, 0, s), (0, 1, 0), (-s, 0, c): the Chi matrix.
void Rotation_About_Y(float angle, Mat3f& m);
// Rows (1, 0, 0), (0, c, -s), (0, s, c).
void Rotation_About_X(float angle, Mat3f& m);

// z3 = Chi(chi) Phi(phi) z1, and its inverse by transposes.
void Rotate_Phi_Chi(const Vec3f& z1, float chi, float phi, Vec3f& z3);
void Unrotate_Phi_Chi(const Vec3f& z3, float chi, float phi, Vec3f& z1);
// z4 = Omega(omega) z3, and its inverse.
void Rotate_Omega(const Vec3f& z3, float omega, Vec3f& z4);
void Unrotate_Omega(const Vec3f& z4, float omega, Vec3f& z3);
// z4 = Omega Chi Phi z1, and its inverse.
void Rotate_Phi_Chi_Omega(const Vec3f& z1, float omega, float chi, float phi, Vec3f& z4);
void Unrotate_Phi_Chi_Omega(const Vec3f& z4, float omega, float chi, float phi, Vec3f& z1);

// v / |v| with status 0; a zero vector gives status -1 and stays.
void Normalize_Vector(Vec3f& v, int& status);

// The right-handed orthonormal frame of p and q: t1 = p/|p| (written back
// into p), t3 = t1 x q normalised, t2 = t3 x t1 (written back into q); t gets
// the columns t1, t2, t3. A zero or parallel pair gives status -1 with t not
// written and q zero.
void Orthonormal_Frame(Vec3f& p, Vec3f& q, Mat3f& t, int& status);

// The Busing-Levy B matrix from the cell's reciprocal lengths and angles,
// whatever Cartesian frame the cell record was built in.
void B_Matrix_From_Cell(const crystal_metrics::Cell_Type& cell, Mat3f& b);

// ---- UB matrix from reflections and its report --------------------------------

// U from the frame of (B h1, B h2) and the frame of the observed phi-frame
// vectors (u1, u2); UB = U B. A frame that cannot be built gives status -1
// and UB zero.
void UB_From_Vector_Pairs(const Mat3f& b, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                          Mat3f& ub, int& status);

// UB of a crystal whose plane of h1 and h2 lies horizontal (chi = phi = 0),
// h2 diffracting at omega. Refusals (ok false, UB unchanged): co-linear
// reflections, a reflection out of reach of the wavelength; a frame failure
// gives "Error in the calculation of UB-matrix ".
void UB_From_Two_Reflections(float lambda, const crystal_metrics::Cell_Type& cell, const Vec3f& h1, const Vec3f& h2,
                             float omega, Mat3f& ub, bool& ok, std::string& message);

// UB of a crystal whose reciprocal plane perpendicular to the plane's zone
// axis lies horizontal, h diffracting at omega. The plane's basis is
// written; h must lie in the plane (|u h + v k + w l| <= 0.01).
void UB_From_Reflection_Plane(float lambda, const crystal_metrics::Cell_Type& cell,
                              crystal_metrics::Uvw_Basis_Type& plane, const Vec3f& h, float omega, Mat3f& ub,
                              bool& ok, std::string& message);

// Direct (a, b, c, alpha, beta, gamma) and reciprocal cells of a UB matrix;
// with a unit, the report of both cells, of UB^-1 and of the angles between
// the reciprocal axes and the diffractometer axes at zero angles. A singular
// UB gives a direct cell of zeros.
void Write_UB_Info(const Mat3f& ub, std::optional<int> unit = std::nullopt, std::array<float, 6>* direct = nullptr,
                   std::array<float, 6>* reciprocal = nullptr);

// ---- Four-circle setting angles ------------------------------------------------

// Bisecting setting (omega = theta) of a phi-frame vector. Status 1:
// |z1| <= 1e-4; 2: out of reach; both with all angles 0.
void Bisecting_Angles_From_Vector(float lambda, const Vec3f& z1, float& two_theta, float& omega, float& chi,
                                  float& phi, int& status);

// Setting of the reflection h by geometry code (1 bisecting, 2 bisecting
// with phi + 180 and chi 180 - chi, 3 chi = -90, 4 chi = +90). With lambda,
// UB and code all given: two-theta in [0, 180], chi up to 200 for code 2 and
// 170 otherwise; else the wavelength and orientation of the current
// instrument with the limits of its first and third motors. Status 1: out of
// reach (nothing written) or two-theta outside its limits (two-theta and
// omega written).
void Setting_Angles_From_Hkl(const Vec3f& h, float& two_theta, float& omega, float& chi, float& phi, int& status,
                             std::optional<float> lambda = std::nullopt,
                             const std::optional<Mat3f>& ub = std::nullopt,
                             std::optional<int> geometry = std::nullopt);

// The phi-frame vector seen at a four-circle setting.
void Phi_Vector_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi, Vec3f& z1);

// Setting with the detector at the fixed elevation nu. Status 1, 2 as for the
// bisecting setting; -2 cos(2 theta) / cos(nu) outside [-1, 1]; -1 detector
// vertical and theta not within 0.01 of 45. All angles 0 on failure.
void Lifted_Detector_Angles(float lambda, const Vec3f& z1, float nu, float& chi, float& phi, float& gamma,
                            float& omega, int& status);

// Elevation chi and azimuth phi of a vector (on the z axis: phi 0, chi +-90).
void Polar_Angles_Of_Vector(const Vec3f& v, float& chi, float& phi);

// d = 1/|z| and the Bragg angle. Status 1: |z| <= 1e-4 (d = theta = 0);
// 2: out of reach (theta 0).
void Bragg_Angle_From_Vector(float lambda, const Vec3f& z, float& d, float& theta, int& status);

// d-spacing of h from the cell constants (a, b, c, alpha, beta, gamma) and
// the Bragg angle. Status, written only on failure: -1 degenerate cell, 1
// non-positive 1/d^2 (d receives it), 2 out of reach.
void Bragg_Angle_From_Cell(float lambda, const Vec3f& h, const std::array<float, 6>& cell, float& d, float& theta,
                           int& status);

// ---- Normal-beam and Laue angles ------------------------------------------------

// The laboratory scattering vector of a detector at (gamma, nu).
void Lab_Vector_From_Detector_Angles(float lambda, float gamma, float nu, Vec3f& z4);
// The same in the omega-axis frame: z3 = Omega(omega)^T z4.
void Omega_Vector_From_Detector_Angles(float lambda, float gamma, float omega, float nu, Vec3f& z3);
// The phi-frame vector of a normal-beam setting with nu = 0.
void Phi_Vector_From_Normal_Beam(float lambda, float gamma, float omega, float chi, float phi, Vec3f& z1);
// The phi-frame vector of a detector at (gamma, nu) (note the argument order).
void Phi_Vector_From_Detector_Angles(float lambda, float chi, float phi, float gamma, float omega, float nu,
                                     Vec3f& z1);

// Normal-beam angles of an omega-frame vector: Omega(omega) z is the
// laboratory vector of (gamma >= 0, nu). Status 1 |z| <= 1e-4, 2 out of
// reach, -1 vector on the omega axis, -2 out of reach at nu = 0.
void Normal_Beam_Angles_From_Vector(float lambda, const Vec3f& z, float& gamma, float& omega, float& nu,
                                    int& status);
// The same for z = Chi(chi) Phi(phi) z1.
void Normal_Beam_Angles_Tilted(float lambda, const Vec3f& z1, float chi, float phi, float& gamma, float& omega,
                               float& nu, int& status);

// Normal-beam angles of the reflection h: angles = gamma, omega, nu, theta
// (times the sense for the horizontal ones), plus the offsets of the first
// three; sign multiplies the vertical component. A sense of 0 becomes 1.
// Status 4 |z| < 1e-6, 1 out of reach, 2 |sin nu| > 1 or too close to the
// vertical, 3 |cos gamma| > 1. Angles holds at least 4 values.
void Normal_Beam_Angles_From_Hkl(float lambda, const Mat3f& ub, const Vec3f& h, int& sense, std::span<float> angles,
                                 int& status, const std::optional<Vec3f>& offsets = std::nullopt,
                                 std::optional<int> sign = std::nullopt);

// Bisecting four-circle (two-theta, omega, chi, phi; omega not read) to
// normal beam (gamma, omega, nu). Status 1 |sin nu| > 1, 2 |cos gamma| > 1,
// 3 no omega.
void Normal_Beam_From_Four_Circle(const std::array<float, 4>& four, std::array<float, 3>& nb, int& status);
// Normal beam (gamma, omega, nu) to bisecting four-circle (two-theta, theta,
// chi, phi). A setting at gamma = nu = 0, or one without a bisecting
// equivalent, gives zeros.
void Four_Circle_From_Normal_Beam(const std::array<float, 3>& nb, std::array<float, 4>& four);

// The wavelength and detector angles at which the laboratory vector v
// reflects. Status 1, written only on failure: no wavelength or no angles.
void Laue_Wavelength_Angles(const Vec3f& v, float& lambda, float& gamma, float& nu, int& status);

// ---- Azimuthal (psi) rotation ---------------------------------------------------

// The reference of psi: r = UB (0, 0, 1), or UB (0, 1, 0) when h is parallel
// to (0, 0, 1), and e = (0, 0, 1). Status -1: h (nearly) zero.
void Psi_Reference_Vectors(const Vec3f& h, const Mat3f& ub, Vec3f& r, Vec3f& e, int& status);

// The azimuth of the reflection (indices h, phi-frame vector z1) in the
// setting omega, chi, phi. Status -1: zero h, or a frame that cannot be built
// (psi not written).
void Psi_From_Setting_Angles(const Vec3f& h, const Vec3f& z1, float omega, float chi, float phi, const Mat3f& ub,
                             float& psi, int& status);

// From a diffracting setting (in) to the setting at the azimuth psi (out)
// with the scattering vector at the same laboratory place. On failure the
// angles stay.
void Setting_Angles_At_Psi(const Vec3f& h, const Vec3f& z1, float psi, const Mat3f& ub, float& omega, float& chi,
                           float& phi, int& status);

// Low and high limits (rows) of omega, chi and phi (columns).
using Motor_Limits = std::array<std::array<float, 3>, 2>;

// The settings of n points from psi_start to psi_end of a turn about
// t = (0, sin a, cos a) after R0 has turned u onto t; a point within the
// limits (directly or by its equivalent omega + 180, -chi, phi + 180) is
// stored with its psi and flag true. The arrays are resized to n (at least
// 0). One point stores psi_start.
void Psi_Scan_Angles(const Vec3f& u, float a, float psi_start, float psi_end, int n, const Motor_Limits& limits,
                     std::vector<float>& psi_values, std::vector<float>& omegas, std::vector<float>& chis,
                     std::vector<float>& phis, std::vector<bool>& flags, Mat3f* r0 = nullptr);

// Setting of a crystal turned about the direct axis uvw (reversed in place
// when it points away from z1) that brings z1 onto the detector at
// (gamma, nu) with the axis horizontal along (cos gamma, -sin gamma, 0).
// Status 1, 2 as for the bisecting setting; -1 zero h or axis, or out of
// reach; -2 no nu. All six angles 0 on failure.
void Axis_Setting_Angles(float lambda, const Vec3f& z1, const Mat3f& ub, Vec3f& uvw, float& psi, float& chi,
                         float& phi, float& gamma, float& omega, float& nu, int& status);

// ---- Area detectors --------------------------------------------------------------

// Types: 1 curved about a horizontal axis, 2 flat, 3 curved about the
// vertical axis. Pixels (i vertical, j horizontal) count from 0; a larger i
// lies higher on a flat detector and lower on the curved ones.
struct Area_Detector_Parameters_Type {
  float x_offset = 0.0f;  // across the beam
  float z_offset = 0.0f;  // vertical
  float distance = 0.0f;  // sample to detector (radius of a curved one)
  float y_offset = 0.0f;  // along the sample-detector line
  float gh = 0.0f;        // horizontal pixel pitch
  float gv = 0.0f;        // vertical pixel pitch
  int nh = 0;             // pixels across
  int nv = 0;             // pixels upwards
  int type = 0;
};
inline Area_Detector_Parameters_Type Area_Detector_Parameters;
inline bool Area_Detector_Is_Set = false;

// A flat time-of-flight detector, assigned by the user of the module:
// primary path l0, sample-detector distance y0, width w, height h, offsets
// x0, y1, z0, time offset t0, factor k, pixel counts mh and mv (pixels
// counted from the centre).
struct Flat_Detector_Geometry_Type {
  float l0 = 0.0f, y0 = 0.0f, w = 0.0f, h = 0.0f, x0 = 0.0f, y1 = 0.0f, z0 = 0.0f, t0 = 0.0f, k = 0.0f;
  int mh = 0, mv = 0;
};
inline Flat_Detector_Geometry_Type Flat_Detector_Geometry;

// All six given: stored with zero offsets. Any missing: all nine parameters
// from the current instrument (DET_OFF, DIST_DET, GAPS_DET cathode and anode
// gaps, DIM_XY pixels, the detector type).
void Detector_Geometry_Setup(std::optional<float> distance = std::nullopt, std::optional<float> gh = std::nullopt,
                             std::optional<float> gv = std::nullopt, std::optional<int> nh = std::nullopt,
                             std::optional<int> nv = std::nullopt, std::optional<int> type = std::nullopt);

// The phi-frame scattering vector of pixel (i, j) of a frame of the numor
// (frames counted from 1), at the wavelength of the current orientation (the
// instrument's lambda_min when none is stored). An unknown detector type, or
// a frame the scan's table lacks when its angles come from it, gives zero.
void Detector_Pixel_Vector(int i, int j, int frame, const numor_data::Crystal_Scan_Type& scan, Vec3f& z1);

// direction < 0: angles (gamma, nu) to position (x, z) and pixel (px, pz),
// status -1 off the detector (the first and last index count as off);
// otherwise pixel to angles and position. arm_gamma is the centre's gamma.
void Pixel_Angle_Conversion(int direction, float arm_gamma, float& gamma, float& nu, float& x, float& z, float& px,
                            float& pz, int& status);

// The type-1 conversion alone; pixel to angles adds to the caller's gamma.
// The status is only set to -1.
void Vertical_Curved_Pixel_Conversion(int direction, float& gamma, float& nu, float& px, float& pz, int& status);

// The flat time-of-flight detector of Flat_Detector_Geometry; lambda and t
// are the wavelength-like value and the time of the point. The status is
// only set to -1.
void Flat_Detector_Pixel_Conversion(int direction, float arm_gamma, float& lambda, float& nu, float& gamma, float& x,
                                    float& z, float& px, float& t, float& pz, int& status);

}  // namespace tlvr::diffractometer_geometry
