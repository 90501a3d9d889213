// Four-circle settings: every geometry code puts the reflection in the
// horizontal diffracting position, the vector of a setting inverts the
// bisecting setting, the lifted detector reaches its elevation, and d-spacings
// agree with the cell metric.
#include <gtest/gtest.h>

#include <cmath>

#include "crystal_cells.h"
#include "geometry_reference.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_numor_data.h"

namespace dg = tlvr::diffractometer_geometry;
namespace ref = geometry_reference;
namespace nd = tlvr::numor_data;
using dg::Mat3f;
using dg::Vec3f;

namespace {

// UB h is the reflection with all circles at zero. Its length is 1 / d-spacing, which the tests
// below use to find theta.
ref::V z_of(const ref::Crystal& c, const ref::V& h) { return ref::mul(c.ub, h); }

TEST(FourCircle, BisectingOnTheZAxis) {
  float tth = 1, om = 1, chi = 1, phi = 1;
  int status = 9;
  // sin(theta) = lambda |z| / 2 = 0.25, so theta is about 14.48 degrees and omega equals it. With
  // z on the phi axis any phi would do, and the function settles on 0.
  dg::Bisecting_Angles_From_Vector(1.0f, {0, 0, 0.5f}, tth, om, chi, phi, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(chi, 90);
  EXPECT_FLOAT_EQ(phi, 0);
  EXPECT_NEAR(om, ref::deg(std::asin(0.25)), 1e-5);
  EXPECT_NEAR(tth, 2 * ref::deg(std::asin(0.25)), 1e-5);
  struct Case {
    Vec3f z;
    int status;
  };
  // The first vector is too short to have a direction and gives 1. The second needs sin(theta) = 3
  // / 2, which cannot be reached, and gives 2.
  for (const Case& c : {Case{{0, 0, 5e-5f}, 1}, Case{{3, 0, 0}, 2}}) {
    // Set to 1 so that the zero sum below proves the failure cleared all four angles.
    tth = om = chi = phi = 1;
    dg::Bisecting_Angles_From_Vector(1.0f, c.z, tth, om, chi, phi, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(tth + std::abs(om) + std::abs(chi) + std::abs(phi), 0);
  }
}

TEST(FourCircle, EveryGeometryDiffractsAndTheVectorOfASettingInvertsIt) {
  const auto hs = ref::reflections(30);
  const float lambda = 0.9f;
  for (const ref::Crystal& c : ref::crystals(8)) {
    for (const ref::V& h : hs) {
      const ref::V z = z_of(c, h);
      const double d = ref::norm(z);
      // Here d is the length of z, not the spacing, so this is sin(theta). Above 1 there is no
      // solution, and close to 1 the arcsine magnifies float error, about five times at 0.98,
      // which would break the tolerances.
      if (lambda * d / 2 > 0.98) continue;
      const double theta = std::asin(lambda * d / 2);
      for (int code = 1; code <= 4; ++code) {
        float tth = 0, om = 0, chi = 0, phi = 0;
        int status = 9;
        dg::Setting_Angles_From_Hkl(ref::to_float(h), tth, om, chi, phi, status, lambda, ref::to_float(c.ub), code);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(tth, 2 * ref::deg(theta), 2e-4);
        // No limits are passed, so these are the chi limits expected by default: geometry 2 may
        // run to 200, the others to 170.
        EXPECT_LE(chi, code == 2 ? 200 : 170);
        // This is the laboratory vector at gamma = 2 theta and nu = 0: sin(2 theta) / lambda = d
        // cos(theta) and (cos(2 theta) - 1) / lambda = -d sin(theta). A zero third component means
        // the reflection lies in the horizontal plane.
        ref::expect_near(ref::to_float(ref::mul(ref::setting(om, chi, phi), z)),
                         {d * std::cos(theta), -d * std::sin(theta), 0}, 3e-5, "Omega Chi Phi z");
      }
      float tth = 0, om = 0, chi = 0, phi = 0;
      int status = 9;
      dg::Bisecting_Angles_From_Vector(lambda, ref::to_float(z), tth, om, chi, phi, status);
      ASSERT_EQ(status, 0);
      Vec3f back;
      // Going back from the angles must give z itself, direction included, and not just its
      // length.
      dg::Phi_Vector_From_Four_Circle(lambda, tth, om, chi, phi, back);
      ref::expect_near(back, z, 3e-5, "vector of the bisecting setting");
    }
  }
}

TEST(FourCircle, SecondGeometryFlipsChiAndRunsToItsLimit) {
  const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    float elevation, chi, phi;
  };
  // Geometry 2 takes chi as 180 minus the elevation and turns phi by 180 to match. An elevation of
  // -10 gives 190, which is past 180 but within the limit of 200.
  const Case cases[] = {{30, 150, 180}, {-10, 190, 180}, {60, 120, 180}};
  for (const Case& c : cases) {
    // With the identity as UB, h is itself the vector, 0.3 long and raised from x towards z by the
    // elevation.
    const Vec3f h{0.3f * std::cos(float(ref::rad(c.elevation))), 0, 0.3f * std::sin(float(ref::rad(c.elevation)))};
    float tth = 0, om = 0, chi = 0, phi = 0;
    int status = 9;
    dg::Setting_Angles_From_Hkl(h, tth, om, chi, phi, status, 1.0f, identity, 2);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(chi, c.chi, 1e-4) << c.elevation;
    // Compared modulo 360, so -180 counts as 180.
    EXPECT_NEAR(ref::angle_gap(phi, c.phi), 0, 1e-4) << c.elevation;
  }
}

// The current instrument with a given orientation and motor limits, put back
// at the end.
class CurrentInstrument : public ::testing::Test {
 protected:
  // kept_ has already saved the old state when this runs. UB is that of a cubic cell with a = 4.
  // Entry 0 of ang_limits bounds two-theta and entry 2 bounds chi.
  void SetUp() override {
    nd::Current_UB_Set = true;
    nd::Current_UB_Wave = 1.0f;
    nd::Current_UB = {{{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}}};
    nd::Current_Instrm.geom_code = 2;
    nd::Current_Instrm.ang_limits[0] = {0.0f, 120.0f};
    nd::Current_Instrm.ang_limits[2] = {-180.0f, 200.0f};
  }

 private:
  ref::Kept_Instrument kept_;
};

TEST_F(CurrentInstrument, LimitsOfTheMotors) {
  float tth = 0, om = 0, chi = 0, phi = 0;
  int status = 9;
  // Elevation -10 with the instrument's chi limit of 200.
  dg::Setting_Angles_From_Hkl({std::cos(float(ref::rad(-10))), 0, std::sin(float(ref::rad(-10)))}, tth, om, chi, phi,
                              status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(chi, 190, 1e-4);
  // h has length 1, so z has length 0.25 and sin(theta) = 0.125, a two-theta of about 14.36
  // degrees.
  EXPECT_NEAR(tth, 2 * ref::deg(std::asin(0.125)), 1e-4);
  // Two-theta 0 passes a low limit of 0 and fails one above it.
  dg::Setting_Angles_From_Hkl({0, 0, 0}, tth, om, chi, phi, status, std::nullopt, std::nullopt, 1);
  EXPECT_EQ(status, 0);
  nd::Current_Instrm.ang_limits[0] = {1.0f, 120.0f};
  // The 55 marks chi as unwritten: when two-theta fails its limit, chi keeps the caller's value.
  chi = phi = 55;
  dg::Setting_Angles_From_Hkl({0, 0, 0}, tth, om, chi, phi, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tth, 0);
  EXPECT_EQ(chi, 55);
  // Out of reach: nothing written.
  tth = 77;
  // z is 9 / 4 = 2.25 long, so sin(theta) would be 1.125.
  dg::Setting_Angles_From_Hkl({9, 0, 0}, tth, om, chi, phi, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tth, 77);
}

TEST(FourCircle, LiftedDetectorReachesItsElevation) {
  const auto hs = ref::reflections(30, 9);
  const float lambda = 1.1f;
  int checked = 0;
  for (const ref::Crystal& c : ref::crystals(6)) {
    for (const ref::V& h : hs) {
      const ref::V z = z_of(c, h);
      if (lambda * ref::norm(z) / 2 > 0.98) continue;
      for (float nu : {0.0f, 7.5f, -12.0f, 25.0f}) {
        float chi = 0, phi = 0, gamma = 0, omega = 0;
        int status = 9;
        dg::Lifted_Detector_Angles(lambda, ref::to_float(z), nu, chi, phi, gamma, omega, status);
        // Status -2 is taken as this reflection being out of reach at this elevation and is
        // skipped. The count checked after the loops keeps the test from passing on skips alone.
        if (status == -2) continue;
        ASSERT_EQ(status, 0);
        ++checked;
        // The expected vector uses the gamma the function returned, so the check ties all four
        // angles together without prescribing them one by one.
        ref::expect_near(ref::to_float(ref::mul(ref::setting(omega, chi, phi), z)), ref::lab_vector(lambda, gamma, nu),
                         3e-5, "lifted detector");
        // With the detector in the plane the solution must be the bisecting one, angle by angle.
        if (nu == 0) {
          float tth, om, bchi, bphi;
          dg::Bisecting_Angles_From_Vector(lambda, ref::to_float(z), tth, om, bchi, bphi, status);
          EXPECT_NEAR(gamma, tth, 2e-3);
          EXPECT_NEAR(omega, om, 2e-3);
          EXPECT_NEAR(chi, bchi, 2e-3);
          EXPECT_NEAR(phi, bphi, 2e-3);
        }
      }
    }
  }
  EXPECT_GT(checked, 100);
  // Detector vertical: only theta 45 is reached.
  float chi = 1, phi = 1, gamma = 1, omega = 1;
  int status = 9;
  // At nu = 90 the laboratory vector is (0, -1, 1) / lambda whatever gamma is, so its length is
  // sqrt(2) / lambda. That fixes sin(theta) at 0.7071 and theta at 45.
  dg::Lifted_Detector_Angles(1.0f, {0, 0, std::sqrt(2.0f)}, 90.0f, chi, phi, gamma, omega, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gamma, 90);
  EXPECT_EQ(omega, 90);
  EXPECT_NEAR(chi, 45, 1e-4);
  // A length of 1 means theta = 30, which a vertical detector cannot meet. The angles still hold
  // the previous solution, so the zero sum shows they were cleared.
  dg::Lifted_Detector_Angles(1.0f, {0, 0, 1}, 90.0f, chi, phi, gamma, omega, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(chi + phi + gamma + omega, 0);
}

TEST(FourCircle, DSpacings) {
  float d = 0, theta = 0;
  int status = 42;
  // d = 4 / sqrt(2), about 2.83, and sin(theta) = 1 / (2 d) = sqrt(2) / 8, about 10.18 degrees.
  dg::Bragg_Angle_From_Cell(1.0f, {1, 1, 0}, {4, 4, 4, 90, 90, 90}, d, theta, status);
  EXPECT_NEAR(d, 4 / std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(theta, ref::deg(std::asin(std::sqrt(2.0) / 8)), 1e-4);
  EXPECT_EQ(status, 42);  // success keeps the caller's value
  const auto hs = ref::reflections(10, 4);
  for (const ref::Crystal& c : ref::crystals(8)) {
    for (const ref::V& h : hs) {
      dg::Bragg_Angle_From_Cell(0.5f, ref::to_float(h),
                                {float(c.cell[0]), float(c.cell[1]), float(c.cell[2]), float(c.cell[3]),
                                 float(c.cell[4]), float(c.cell[5])},
                                d, theta, status);
      const double want = 1 / ref::norm(ref::mul(c.b, h));
      EXPECT_NEAR(d, want, 2e-5 * want);
      float dv = 0, tv = 0;
      // U is a rotation and leaves the length unchanged, so UB h must give the same spacing as the
      // cell does. Unlike the cell version, this function writes 0 on success.
      dg::Bragg_Angle_From_Vector(0.5f, ref::to_float(ref::mul(c.ub, h)), dv, tv, status);
      EXPECT_EQ(status, 0);
      EXPECT_NEAR(dv, want, 2e-5 * want);
      EXPECT_NEAR(tv, theta, 2e-3);
    }
  }
  struct Case {
    std::array<float, 6> cell;
    Vec3f h;
    float lambda;
    int status;
  };
  // Zero cell angles span no volume and give -1, a zero reflection gives 1, and (9, 0, 0) needs
  // sin(theta) = 1.125 and gives 2.
  const Case failures[] = {{{4, 4, 4, 0, 0, 0}, {1, 0, 0}, 1, -1}, {{4, 4, 4, 90, 90, 90}, {0, 0, 0}, 1, 1},
                           {{4, 4, 4, 90, 90, 90}, {9, 0, 0}, 1, 2}};
  for (const Case& f : failures) {
    theta = 5;
    dg::Bragg_Angle_From_Cell(f.lambda, f.h, f.cell, d, theta, status);
    EXPECT_EQ(status, f.status);
    EXPECT_EQ(theta, 0);
  }
}

}  // namespace
