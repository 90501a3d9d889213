// Area detectors: hand-computed pixels of flat and curved detectors, pixel to
// angles to pixel, the vector of a pixel of a frame against the textbook
// rotations, and the set-up from the current instrument.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_reference.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_numor_data.h"

namespace dg = tlvr::diffractometer_geometry;
namespace ref = geometry_reference;
namespace nd = tlvr::numor_data;
using dg::Vec3f;

namespace {

// Module and instrument state put back after each test.
class Detector : public ::testing::Test {
 protected:
  // Detector_Geometry_Setup overwrites a module-wide record, so a copy is taken before the test
  // body and put back in TearDown. Flat_Detector_Geometry is handled differently: it goes back to
  // its default value, not to a saved copy.
  void SetUp() override { detector_ = dg::Area_Detector_Parameters; }
  void TearDown() override {
    dg::Area_Detector_Parameters = detector_;
    dg::Flat_Detector_Geometry = {};
  }

 private:
  // Built with the fixture, before SetUp runs, and destroyed after TearDown, so the tests may
  // write to the current instrument and orientation freely.
  ref::Kept_Instrument kept_;
  dg::Area_Detector_Parameters_Type detector_;
};

TEST_F(Detector, SetUpFromArgumentsOrFromTheInstrument) {
  // These values all differ from the arguments passed below, so each check shows which source a
  // field was filled from.
  nd::Current_Instrm.det_offset = {1.5f, -2.0f, 3.0f};
  nd::Current_Instrm.dist_sdetr = 488;
  nd::Current_Instrm.anode_gap = 2.0f;    // vertical pitch
  nd::Current_Instrm.cathode_gap = 1.5f;  // horizontal pitch
  nd::Current_Instrm.horiz_pxel = 640;
  nd::Current_Instrm.vert_pxel = 256;
  nd::Current_Instrm.ipsd = 3;
  dg::Detector_Geometry_Setup(100, 0.5f, 0.4f, 320, 200, 2);
  // A reference to the module's record, so the checks after the second set-up see the new values
  // without fetching it again.
  const dg::Area_Detector_Parameters_Type& p = dg::Area_Detector_Parameters;
  EXPECT_TRUE(dg::Area_Detector_Is_Set);
  EXPECT_EQ(p.distance, 100);
  EXPECT_EQ(p.gh, 0.5f);
  EXPECT_EQ(p.gv, 0.4f);
  EXPECT_EQ(p.nh, 320);
  EXPECT_EQ(p.nv, 200);
  EXPECT_EQ(p.type, 2);
  // With all six arguments given the instrument's offsets are not taken over. Those sum to 1.5 - 2
  // + 3 = 2.5, so a leftover from them would not cancel to 0.
  EXPECT_EQ(p.x_offset + p.y_offset + p.z_offset, 0);
  // Five of six: everything from the instrument.
  dg::Detector_Geometry_Setup(100, 0.5f, 0.4f, 320, 200);
  // The call leaves out the type, and that drops the five arguments it does pass as well: the
  // distance is 488, not 100. The horizontal pitch comes from cathode_gap and the vertical one
  // from anode_gap.
  EXPECT_EQ(p.distance, 488);
  EXPECT_EQ(p.gh, 1.5f);
  EXPECT_EQ(p.gv, 2.0f);
  EXPECT_EQ(p.nh, 640);
  EXPECT_EQ(p.nv, 256);
  EXPECT_EQ(p.type, 3);
  EXPECT_EQ(p.x_offset, 1.5f);
  EXPECT_EQ(p.y_offset, -2.0f);
  EXPECT_EQ(p.z_offset, 3.0f);
}

TEST_F(Detector, HandComputedPixels) {
  const float d = 500, gh = 0.8f, gv = 1.2f;
  float gamma, nu, x, z;
  // The 9 is a value no check expects, so a status of 0 must have been written by the call.
  int status = 9;
  // Flat: the centre is the arm's direction, one pixel up is atan(gv / D).
  dg::Detector_Geometry_Setup(d, gh, gv, 101, 81, 2);
  // Indices count from 0, so the centre of 101 by 81 pixels is (100 / 2, 80 / 2) = (50, 40).
  float px = 50, pz = 40;
  dg::Pixel_Angle_Conversion(1, 30, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(gamma, 30);
  EXPECT_FLOAT_EQ(nu, 0);
  pz = 41;
  dg::Pixel_Angle_Conversion(1, 30, gamma, nu, x, z, px, pz, status);
  // atan(1.2 / 500) is about 0.1375 degrees. On the flat detector nu rises with the vertical
  // index.
  EXPECT_NEAR(nu, ref::deg(std::atan(gv / d)), 1e-5);
  EXPECT_NEAR(z, gv, 1e-6);
  // Horizontal arc: one pixel to the left of the centre is gh / D radians.
  dg::Detector_Geometry_Setup(d, gh, gv, 101, 81, 3);
  px = 49;
  pz = 40;
  dg::Pixel_Angle_Conversion(1, 30, gamma, nu, x, z, px, pz, status);
  // 0.8 / 500 = 0.0016 radians, about 0.0917 degrees, added to the arm's 30: gamma grows as the
  // horizontal index falls.
  EXPECT_NEAR(gamma, 30 + ref::deg(gh / d), 1e-5);
  EXPECT_NEAR(nu, 0, 1e-6);
  // Vertical arc: one pixel down the index is gv / D radians up.
  dg::Detector_Geometry_Setup(d, gh, gv, 101, 81, 1);
  px = 50;
  pz = 39;
  dg::Pixel_Angle_Conversion(1, 30, gamma, nu, x, z, px, pz, status);
  // The arc length over the radius gives the angle directly, 0.0024 radians. The sense is opposite
  // to the flat detector above, where index 41 and not 39 lay at positive nu.
  EXPECT_NEAR(nu, ref::deg(gv / d), 1e-5);
  EXPECT_NEAR(gamma, 30, 1e-5);
}

TEST_F(Detector, PixelToAnglesToPixel) {
  struct Case {
    int type;
    float xo, yo, zo;
  };
  // Types 1 to 3 are each run once centred and once with offsets on all three axes, so an offset
  // applied in one direction of the conversion but not undone in the other shows up.
  const Case cases[] = {{1, 0, 0, 0}, {1, 3, -5, 4}, {2, 0, 0, 0}, {2, -6, 10, 2}, {3, 0, 0, 0}, {3, 2, 7, -3}};
  const int nh = 320, nv = 200;
  for (const Case& c : cases) {
    dg::Detector_Geometry_Setup(450, 1.1f, 0.9f, nh, nv, c.type);
    // The offsets must be written after the set-up, because the six-argument call resets them to
    // zero.
    dg::Area_Detector_Parameters.x_offset = c.xo;
    dg::Area_Detector_Parameters.y_offset = c.yo;
    dg::Area_Detector_Parameters.z_offset = c.zo;
    const float pixels[][2] = {{1.5f, 1.5f}, {318.2f, 198.1f}, {160.0f, 20.0f}, {7.0f, 150.0f}};
    for (const auto& pixel : pixels) {
      // The conversion takes its pixel by reference, so it works on copies and the table entry
      // stays available for the comparison.
      float gamma = 0, nu = 0, x = 0, z = 0, px = pixel[0], pz = pixel[1];
      int status = 9;
      dg::Pixel_Angle_Conversion(0, 45, gamma, nu, x, z, px, pz, status);
      ASSERT_EQ(status, 0);
      float bx = 0, bz = 0, bpx = 0, bpz = 0;
      // The way back gets just the two angles and the arm position; its pixel and x, z start at 0
      // and so must be computed. The pixels are fractional, which a result rounded to whole
      // indices would fail.
      dg::Pixel_Angle_Conversion(-1, 45, gamma, nu, bx, bz, bpx, bpz, status);
      EXPECT_EQ(status, 0) << c.type;
      EXPECT_NEAR(bpx, pixel[0], 2e-2) << c.type;
      EXPECT_NEAR(bpz, pixel[1], 2e-2) << c.type;
      EXPECT_NEAR(bx, x, 2e-2) << c.type;
      EXPECT_NEAR(bz, z, 2e-2) << c.type;
    }
    // Just beyond the first and last indices: off the detector.
    const float edges[][2] = {{-0.05f, 100}, {nh - 0.95f, 100}, {160, -0.05f}, {160, nv - 0.95f}};
    // With nh = 320 the last index is 319 and the upper value is 319.05, so each point lies 0.05
    // pixel outside. That margin is wider than the 0.02 allowed for the round trip, so rounding
    // does not decide the answer.
    for (const auto& edge : edges) {
      float gamma = 0, nu = 0, x = 0, z = 0, px = edge[0], pz = edge[1];
      int status = 9;
      dg::Pixel_Angle_Conversion(0, 45, gamma, nu, x, z, px, pz, status);
      float bpx = 0, bpz = 0;
      dg::Pixel_Angle_Conversion(-1, 45, gamma, nu, x, z, bpx, bpz, status);
      EXPECT_EQ(status, -1) << c.type << " " << edge[0] << " " << edge[1];
    }
  }
  // Exactly on the first or last index (kept as given for a detector of
  // another type): off; one step inside: on.
  dg::Detector_Geometry_Setup(450, 1.1f, 0.9f, nh, nv, 7);
  struct Edge {
    float px, pz;
    int status;
  };
  // The accepted range is open at both ends: 0 and 319 fail horizontally, while 1 and 318 pass.
  const Edge exact[] = {{0, 100, -1}, {nh - 1, 100, -1}, {160, 0, -1}, {160, nv - 1, -1}, {1, 1, 0},
                        {nh - 2, nv - 2, 0}};
  for (const Edge& e : exact) {
    float gamma = 3, nu = 4, x = 0, z = 0, px = e.px, pz = e.pz;
    int status = 9;
    // Type 7 leaves px and pz untouched, so whole numbers reach the range test without rounding
    // from the trigonometry.
    dg::Pixel_Angle_Conversion(-1, 0, gamma, nu, x, z, px, pz, status);
    EXPECT_EQ(status, e.status) << e.px << " " << e.pz;
  }
}

TEST_F(Detector, VectorOfAPixelOfAFrame) {
  // With an orientation set, the wavelength is Current_UB_Wave, which is why the expected vector
  // below uses 0.84.
  nd::Current_UB_Set = true;
  nd::Current_UB_Wave = 0.84f;
  dg::Detector_Geometry_Setup(488, 0.6f, 0.7f, 64, 48, 1);
  nd::Crystal_Scan_Type scan;
  scan.angles = {10, 20, 5, 40, 0};  // phi, chi, omega, gamma
  scan.frame_values.allocate(7, 3, 0.0f);
  // Both indices of the table start at 1. Frame 2 holds 52, 14, -15 and 100 in rows 4 to 7.
  for (int f = 1; f <= 3; ++f) {
    scan.frame_values(4, f) = 50.0f + f;  // gamma of a q-scan, else the scanned angle
    scan.frame_values(5, f) = 7.0f * f;
    scan.frame_values(6, f) = -15.0f;
    scan.frame_values(7, f) = 100.0f;
  }
  struct Case {
    const char* type;
    float phi, chi, omega, gamma;  // the setting the frame 2 stands for
  };
  // An omega or phi scan replaces that one angle with row 4, here 52. The q-scan takes gamma,
  // omega, chi and phi from rows 4 to 7, and the last case keeps the stationary angles of the
  // scan.
  const Case cases[] = {{"omega", 10, 20, 52, 40}, {"phi", 52, 20, 5, 40}, {"q-scan", 100, -15, 14, 52},
                        {"2theta", 10, 20, 5, 40}};
  for (const Case& c : cases) {
    scan.scan_type = c.type;
    for (auto [i, j] : {std::pair{3, 60}, std::pair{40, 5}, std::pair{24, 32}}) {
      Vec3f z1;
      dg::Detector_Pixel_Vector(i, j, 2, scan, z1);
      // The first index of Detector_Pixel_Vector is the vertical one, so i becomes pz and j
      // becomes px.
      float gamma = 0, nu = 0, x, z, px = float(j), pz = float(i);
      int status;
      dg::Pixel_Angle_Conversion(0, c.gamma, gamma, nu, x, z, px, pz, status);
      // The inverse of a rotation is its transpose, so this turns the laboratory vector back
      // through omega, chi and phi into the frame of the crystal.
      const ref::V want = ref::mul(ref::transpose(ref::setting(c.omega, c.chi, c.phi)),
                                   ref::lab_vector(0.84, gamma, nu));
      ref::expect_near(z1, want, 2e-5, c.type);
    }
  }
  // Without an orientation the instrument's shortest wavelength is used.
  nd::Current_UB_Set = false;
  nd::Current_Instrm.lambda_min = 1.68f;
  scan.scan_type = "2theta";
  Vec3f half, full;
  dg::Detector_Pixel_Vector(10, 10, 1, scan, half);
  nd::Current_UB_Set = true;
  dg::Detector_Pixel_Vector(10, 10, 1, scan, full);
  // The vector scales with 1 / lambda, and 1.68 is twice 0.84, hence the half.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(half[k], full[k] / 2, 1e-6);
  // A frame the table lacks, or an unknown detector: the zero vector.
  scan.scan_type = "omega";
  // Starting from ones shows that the failure writes zeros and does not merely leave the vector
  // alone.
  Vec3f z1{1, 1, 1};
  dg::Detector_Pixel_Vector(10, 10, 4, scan, z1);
  EXPECT_EQ(z1, Vec3f{});
  dg::Area_Detector_Parameters.type = 5;
  z1 = {1, 1, 1};
  dg::Detector_Pixel_Vector(10, 10, 1, scan, z1);
  EXPECT_EQ(z1, Vec3f{});
}

TEST_F(Detector, VerticalArcAndFlatTimeOfFlight) {
  dg::Detector_Geometry_Setup(300, 1.0f, 0.8f, 128, 256, 1);
  dg::Area_Detector_Parameters.z_offset = 2.0f;
  dg::Area_Detector_Parameters.y_offset = -4.0f;
  for (float nu : {-15.0f, 0.0f, 12.5f}) {
    float gamma = 0, n = nu, px = 0, pz = 0;
    int status = 0;
    dg::Vertical_Curved_Pixel_Conversion(-1, gamma, n, px, pz, status);
    ASSERT_EQ(status, 0);
    float g = 10, back = 0;
    dg::Vertical_Curved_Pixel_Conversion(1, g, back, px, pz, status);
    // The angle must come back through the pixel with both offsets in force. The gamma passed in
    // as 10 must come out unchanged.
    EXPECT_NEAR(back, nu, 1e-3);
    EXPECT_NEAR(g, 10, 1e-5);
  }
  // Half the height is about 102 on a radius of 300, roughly 19.5 degrees, so an elevation of 80
  // is far off the detector.
  float gamma = 0, n = 80, px = 0, pz = 0;
  int status = 0;
  dg::Vertical_Curved_Pixel_Conversion(-1, gamma, n, px, pz, status);
  EXPECT_EQ(status, -1);

  dg::Flat_Detector_Geometry = {1000, 400, 600, 300, 5, 20, -3, 100, 2.5f, 512, 256};
  for (auto [px0, pz0] : {std::pair{10.0f, -20.0f}, std::pair{-200.0f, 100.0f}, std::pair{0.0f, 0.0f}}) {
    float lambda = 0, nu = 0, g = 0, x = 0, z = 0, t = 4000, pxv = px0, pzv = pz0;
    status = 0;
    dg::Flat_Detector_Pixel_Conversion(1, 30, lambda, nu, g, x, z, pxv, t, pzv, status);
    ASSERT_EQ(status, 0);
    float bx = 0, bz = 0, bpx = 0, bpz = 0, bt = 0;
    // The first call turns pixel and time into wavelength and angles. This one gets the wavelength
    // and angles and must recover the pixel and the time of 4000, both of which start at 0.
    dg::Flat_Detector_Pixel_Conversion(-1, 30, lambda, nu, g, bx, bz, bpx, bt, bpz, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(bpx, px0, 2e-2);
    EXPECT_NEAR(bpz, pz0, 2e-2);
    EXPECT_NEAR(bt, 4000, 0.5);
  }
  float lambda = 1, nu = 0, g = 0, x = 0, z = 0, t = 0, pxv = 300, pzv = 0;
  status = 0;
  // A horizontal position of -200 is accepted in the loop above; 300, here with a time of 0, is
  // refused.
  dg::Flat_Detector_Pixel_Conversion(1, 30, lambda, nu, g, x, z, pxv, t, pzv, status);
  EXPECT_EQ(status, -1);
}

}  // namespace
