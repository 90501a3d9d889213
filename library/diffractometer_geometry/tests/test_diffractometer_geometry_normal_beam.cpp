// Normal-beam and white-beam angles: the angles found put the vector on the
// detector, survive the round trip through four-circle angles, and the
// white-beam case returns the wavelength and angles it was made from.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_reference.h"
#include "tlvr_diffractometer_geometry.h"

namespace dg = tlvr::diffractometer_geometry;
namespace ref = geometry_reference;
using dg::Mat3f;
using dg::Vec3f;

namespace {

// A found setting is judged by its effect, not by expected angles: turning z by omega must give
// the laboratory vector that lambda, gamma and nu define. This holds whichever of several
// equivalent omegas a routine returns.
TEST(NormalBeam, AnglesPutTheVectorOnTheDetector) {
  const auto hs = ref::reflections(30, 21);
  const float lambda = 1.2f;
  int checked = 0;
  for (const ref::Crystal& c : ref::crystals(8)) {
    for (const ref::V& h : hs) {
      const ref::V z = ref::mul(c.ub, h);
      float gamma = 0, omega = 0, nu = 0;
      // 9 is none of the listed status codes, so a status the routine left unwritten counts as a
      // failure and the reflection is skipped.
      int status = 9;
      dg::Normal_Beam_Angles_From_Vector(lambda, ref::to_float(z), gamma, omega, nu, status);
      if (status != 0) continue;
      ++checked;
      EXPECT_GE(gamma, 0);
      ref::expect_near(ref::to_float(ref::mul(ref::about_z(omega), z)), ref::lab_vector(lambda, gamma, nu), 3e-5,
                       "Omega z from the vector");
      // The same from the indices, sense +1 and -1.
      for (int sense : {1, -1}) {
        std::array<float, 4> angles{};
        // The sense is passed by reference and may be rewritten, so a copy goes in and the loop's
        // own value stays available for undoing the sign below.
        int s = sense;
        dg::Normal_Beam_Angles_From_Hkl(lambda, ref::to_float(c.ub), ref::to_float(h), s, angles, status);
        ASSERT_EQ(status, 0);
        // Gamma, omega and theta come back multiplied by the sense, nu does not. Multiplying by +1
        // or -1 a second time restores the plain angle: with sense -1 a gamma of 30 is returned as
        // -30 and becomes 30 again.
        const float g = angles[0] * sense, o = angles[1] * sense;
        ref::expect_near(ref::to_float(ref::mul(ref::about_z(o), z)), ref::lab_vector(lambda, g, angles[2]), 3e-5,
                         "Omega z from the indices");
        EXPECT_NEAR(angles[3] * sense, ref::deg(std::asin(lambda * ref::norm(z) / 2)), 1e-3);
      }
      // Tilted crystal: the same after chi and phi.
      const float chi = 20, phi = -35;
      dg::Normal_Beam_Angles_Tilted(lambda, ref::to_float(z), chi, phi, gamma, omega, nu, status);
      if (status != 0) continue;  // the tilt may take it out of reach
      Vec3f back;
      // This goes the opposite way: the laboratory vector of (gamma, nu) is turned back through
      // omega, chi and phi, so it must equal the untilted z.
      dg::Phi_Vector_From_Detector_Angles(lambda, chi, phi, gamma, omega, nu, back);
      ref::expect_near(back, z, 3e-5, "vector of the tilted setting");
    }
  }
  // Unreachable reflections are skipped without a failure, so this count keeps the test from
  // passing on an empty set.
  EXPECT_GT(checked, 100);
}

TEST(NormalBeam, HorizontalVectorAndFailures) {
  // In the horizontal plane: nu 0 and gamma the two-theta.
  const Vec3f z{0.3f, 0.1f, 0.0f};
  // |z| is sqrt(0.1) = 0.3162, so theta = asin(0.1581) = 9.097 and two-theta is about 18.195
  // degrees.
  const double tth = 2 * ref::deg(std::asin(1.0 * ref::norm(ref::to_double(z)) / 2));
  // Nu starts at 5 so that the expected 0 has to be written by the routine.
  float gamma = 0, omega = 0, nu = 5;
  int status = 9;
  dg::Normal_Beam_Angles_From_Vector(1.0f, z, gamma, omega, nu, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(nu, 0, 1e-5);
  EXPECT_NEAR(gamma, tth, 1e-3);
  Vec3f z1;
  // With chi and phi 0 the phi frame and the omega-axis frame coincide, so the result can be
  // compared with z directly.
  dg::Phi_Vector_From_Normal_Beam(1.0f, gamma, omega, 0, 0, z1);
  ref::expect_near(z1, ref::to_double(z), 1e-5, "normal-beam vector");
  const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<float, 4> angles{};
  int sense = 0;
  // The identity as UB makes the indices themselves the vector. The offsets are added to gamma,
  // omega and nu, so gamma becomes about 19.195 and nu becomes 3. The sense of 0 must come back as
  // 1.
  dg::Normal_Beam_Angles_From_Hkl(1.0f, identity, z, sense, angles, status, Vec3f{1, 2, 3});
  EXPECT_EQ(sense, 1);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(angles[0], tth + 1, 1e-3);
  EXPECT_NEAR(angles[2], 3, 1e-5);

  // The two routines number their refusals differently, so each vector carries one expected code
  // for either routine.
  struct Case {
    Vec3f z;
    int vector_status, hkl_status;
  };
  // At wavelength 1, (3, 0, 0) needs sin(theta) = 1.5. For (0.05, 0, 0.9), sin(nu) is 0.9 and
  // cos(nu) 0.436; with |z|^2 = 0.8125 this asks for cos(gamma) = 1.1875 / 0.872 = 1.36, which no
  // gamma has.
  const Case cases[] = {
      {{0, 0, 5e-5f}, 1, 2},     // too short for the vector routine; for the indices vertical
      {{0, 0, 5e-7f}, 1, 4},
      {{3, 0, 0}, 2, 1},         // out of reach
      {{0, 0, 0.5f}, -1, 2},     // on the omega axis
      {{0.05f, 0, 0.9f}, -2, 3}, // out of reach at nu = 0; no gamma either
  };
  for (const Case& c : cases) {
    dg::Normal_Beam_Angles_From_Vector(1.0f, c.z, gamma, omega, nu, status);
    EXPECT_EQ(status, c.vector_status) << c.z[2];
    EXPECT_EQ(gamma + omega + nu, 0);
    // The refill with 9 for every case means that the zeros expected below must come from this
    // call and not from the one before.
    angles = {9, 9, 9, 9};
    dg::Normal_Beam_Angles_From_Hkl(1.0f, identity, c.z, sense, angles, status);
    EXPECT_EQ(status, c.hkl_status) << c.z[2];
    EXPECT_EQ(angles, (std::array<float, 4>{}));
  }
}

TEST(NormalBeam, RoundTripThroughFourCircle) {
  const auto hs = ref::reflections(30, 13);
  const float lambda = 1.0f;
  int checked = 0;
  for (const ref::Crystal& c : ref::crystals(6)) {
    for (const ref::V& h : hs) {
      const ref::V z = ref::mul(c.ub, h);
      float tth, om, chi, phi;
      int status = 9;
      dg::Bisecting_Angles_From_Vector(lambda, ref::to_float(z), tth, om, chi, phi, status);
      // Towards two-theta 0 the normal-beam setting nears gamma = nu = 0, which the way back turns
      // into zeros, so very low angles are left out.
      if (status != 0 || tth < 2) continue;
      std::array<float, 3> nb{};
      dg::Normal_Beam_From_Four_Circle({tth, om, chi, phi}, nb, status);
      // A vector close to the phi axis can have a bisecting setting and still have no normal-beam
      // one, since a turn about that axis hardly moves it.
      if (status != 0) continue;
      ++checked;
      // The normal-beam omega axis is the four-circle phi axis.
      ref::expect_near(ref::to_float(ref::mul(ref::about_z(nb[1]), z)), ref::lab_vector(lambda, nb[0], nb[2]), 5e-5,
                       "normal-beam setting of a bisecting one");
      std::array<float, 4> four{};
      // The second value returned is theta, which is compared with half of two-theta because the
      // starting setting is bisecting.
      dg::Four_Circle_From_Normal_Beam(nb, four);
      EXPECT_NEAR(four[0], tth, 2e-3);
      EXPECT_NEAR(four[1], tth / 2, 1e-3);
      EXPECT_NEAR(four[2], chi, 5e-3);
      // Phi is compared as a gap because 179.999 and -179.999 are almost the same direction
      // although the numbers differ by nearly 360.
      EXPECT_NEAR(ref::angle_gap(four[3], phi), 0, 5e-3);
    }
  }
  EXPECT_GT(checked, 50);
  std::array<float, 4> four{1, 1, 1, 1};
  // At gamma = nu = 0 the scattering vector has no length, whatever omega is, so there is no
  // bisecting setting to return. The ones in the array show that the zeros are written.
  dg::Four_Circle_From_Normal_Beam({0, 30, 0}, four);
  EXPECT_EQ(four, (std::array<float, 4>{}));
}

TEST(NormalBeam, WhiteBeam) {
  struct Case {
    float wavelength, gamma, nu;
  };
  const Case cases[] = {{1.0f, 30, 0}, {2.5f, 100, 0}, {0.7f, -45, 0}, {1.3f, 60, 20}, {0.9f, 10, -35}};
  for (const Case& c : cases) {
    // Three components fix three unknowns. From the laboratory formula, lambda = -2 v_y / |v|^2:
    // for lambda 1, gamma 30 and nu 0, v = (0.5, -0.134, 0) and 0.268 / 0.268 gives 1 back.
    const Vec3f v = ref::to_float(ref::lab_vector(c.wavelength, c.gamma, c.nu));
    float lambda = 0, gamma = 0, nu = 0;
    int status = 42;
    dg::Laue_Wavelength_Angles(v, lambda, gamma, nu, status);
    EXPECT_EQ(status, 42);  // success keeps the caller's value
    EXPECT_NEAR(lambda, c.wavelength, 1e-5 * c.wavelength);
    EXPECT_NEAR(gamma, c.gamma, 2e-3);
    EXPECT_NEAR(nu, c.nu, 2e-3);
  }
  float lambda = 1, gamma = 1, nu = 1;
  int status = 0;
  // A positive y component would need a negative wavelength, here -2 * 0.2 / 0.05 = -8, so the
  // vector is refused.
  dg::Laue_Wavelength_Angles({0.1f, 0.2f, 0}, lambda, gamma, nu, status);  // downstream
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lambda + gamma + nu, 0);
}

}  // namespace
