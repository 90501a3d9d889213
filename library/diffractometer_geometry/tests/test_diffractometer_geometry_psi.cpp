// Azimuthal settings: the setting at the measured azimuth is the entry
// setting, turning the azimuth keeps the reflection in place, psi scans turn
// the chosen vector about its target, and a crystal turned about an axis
// brings the reflection onto its detector.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "geometry_reference.h"
#include "tlvr_diffractometer_geometry.h"

namespace dg = tlvr::diffractometer_geometry;
namespace ref = geometry_reference;
using dg::Mat3f;
using dg::Vec3f;

namespace {

// Settings are compared as rotation matrices, not angle by angle, because (omega, chi, phi) and
// (omega + 180, -chi, phi + 180) are the same orientation.
void expect_same_setting(float o1, float c1, float p1, float o2, float c2, float p2, const char* what) {
  ref::expect_near(ref::to_float(ref::setting(o1, c1, p1)), ref::setting(o2, c2, p2), 2e-5, what);
}

TEST(Psi, AzimuthOfASettingAndTheSettingAtAnAzimuth) {
  const auto hs = ref::reflections(20, 17);
  const float lambda = 1.0f;
  int checked = 0;
  for (const ref::Crystal& c : ref::crystals(6)) {
    const Mat3f ub = ref::to_float(c.ub);
    for (const ref::V& hd : hs) {
      const Vec3f h = ref::to_float(hd);
      const ref::V z = ref::mul(c.ub, hd);
      float tth, om, chi, phi;
      int status = 9;
      dg::Bisecting_Angles_From_Vector(lambda, ref::to_float(z), tth, om, chi, phi, status);
      if (status != 0) continue;
      ++checked;
      // 1234 lies outside [-180, 180], so a psi that was not written shows up in the settings
      // compared below.
      float psi0 = 1234;
      dg::Psi_From_Setting_Angles(h, ref::to_float(z), om, chi, phi, ub, psi0, status);
      ASSERT_EQ(status, 0);
      // The angles are both input and output of the next call: it reads the diffracting setting
      // from them and overwrites them with the new one. Working on copies keeps om, chi and phi
      // for the comparisons and for the later turns.
      float o = om, ch = chi, p = phi;
      dg::Setting_Angles_At_Psi(h, ref::to_float(z), psi0, ub, o, ch, p, status);
      ASSERT_EQ(status, 0);
      expect_same_setting(o, ch, p, om, chi, phi, "setting at the measured azimuth");
      for (float turn : {35.0f, -120.0f}) {
        // The sum can leave the range, for example 170 + 35 = 205, which is reduced to -155.
        const float psi = dg::Reduce_Angle_180(psi0 + turn);
        // Both turns start again from the bisecting setting, so an error in the first cannot carry
        // over into the second.
        o = om, ch = chi, p = phi;
        dg::Setting_Angles_At_Psi(h, ref::to_float(z), psi, ub, o, ch, p, status);
        ASSERT_EQ(status, 0);
        // A change of psi is a rotation about the scattering vector itself, so z must land on the
        // same laboratory vector before and after it.
        ref::expect_near(ref::to_float(ref::mul(ref::setting(o, ch, p), z)), ref::mul(ref::setting(om, chi, phi), z),
                         3e-5, "reflection kept in place");
        float back = 0;
        dg::Psi_From_Setting_Angles(h, ref::to_float(z), o, ch, p, ub, back, status);
        // The azimuth measured in the new setting must be the one asked for; the gap keeps values
        // on either side of 180 comparable.
        EXPECT_NEAR(ref::angle_gap(back, psi), 0, 5e-3);
      }
    }
  }
  EXPECT_GT(checked, 50);
}

// Entry settings with chi at and near 0 and 180 degrees: the setting at the
// measured azimuth rebuilds the entry setting's matrix to single-precision
// rounding of the frames, where arc tangents of the third row and column in
// single precision lose omega and phi.
TEST(Psi, SettingAtTheAzimuthNearChiZeroAndHalfATurn) {
  const Mat3f ub = ref::to_float(ref::crystals(4)[1].ub);
  // These indices are not parallel to (0, 0, 1), so the azimuth is measured from c* and not from
  // the b* fallback.
  const Vec3f h{1, 2, -1};
  const Vec3f z = ref::to_float(ref::mul(ref::crystals(4)[1].ub, ref::to_double(h)));
  // The first two elements of the third row scale with sin(chi). At chi 0.001 they are about
  // 1.7e-5, and a single-precision rounding of 6e-8 on them already shifts an angle taken from
  // their ratio by some 0.2 degrees.
  for (const float chi : {0.0f, 0.001f, 0.01f, 0.05f, 0.25f, 0.3f, 30.0f, 179.7f, 179.95f, 179.99f, 180.0f}) {
    for (const auto& [om, phi] : {std::pair{20.0f, 35.0f}, std::pair{-130.0f, 160.0f}}) {
      float psi0 = 1234;
      int status = 9;
      dg::Psi_From_Setting_Angles(h, z, om, chi, phi, ub, psi0, status);
      ASSERT_EQ(status, 0);
      float o = om, ch = chi, p = phi;
      dg::Setting_Angles_At_Psi(h, z, psi0, ub, o, ch, p, status);
      ASSERT_EQ(status, 0);
      // Omega and phi cannot be compared one by one here: at chi 0 the matrix depends on omega +
      // phi alone (20 + 35 = 55) and at chi 180 on omega - phi. The matrix is defined in both
      // cases.
      ref::expect_near(ref::to_float(ref::setting(o, ch, p)), ref::setting(om, chi, phi), 2e-6,
                       ("chi " + std::to_string(chi)).c_str());
    }
  }
}

TEST(Psi, ReferenceAndZeroIndices) {
  const Mat3f ub = ref::to_float(ref::crystals(4)[3].ub);
  Vec3f r, e;
  int status = 9;
  // For (0, 0, 2) the vector c* is parallel to the scattering vector and marks no direction around
  // it, so b*, the second column of UB, has to serve as reference.
  dg::Psi_Reference_Vectors({0, 0, 2}, ub, r, e, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r, (Vec3f{ub[0][1], ub[1][1], ub[2][1]}));  // b*
  EXPECT_EQ(e, (Vec3f{0, 0, 1}));
  dg::Psi_Reference_Vectors({1, 0, 2}, ub, r, e, status);
  EXPECT_EQ(r, (Vec3f{ub[0][2], ub[1][2], ub[2][2]}));  // c*

  float psi = 7, om = 1, chi = 2, phi = 3;
  // The vector is not zero, so the refusal comes from the zero indices. Psi keeps its 7, and below
  // the three angles keep their sum 1 + 2 + 3 = 6.
  dg::Psi_From_Setting_Angles({0, 0, 0}, {0.1f, 0, 0}, om, chi, phi, ub, psi, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(psi, 7);
  dg::Setting_Angles_At_Psi({0, 0, 0}, {0.1f, 0, 0}, 30, ub, om, chi, phi, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(om + chi + phi, 6);
}

TEST(Psi, ScanTurnsTheVectorAboutItsTarget) {
  const Vec3f u{0.3f, -0.5f, 0.8f};
  const float a = 25;
  // t is a unit vector in the plane of the beam and the vertical, 25 degrees from the vertical.
  const ref::V t{0, std::sin(ref::rad(a)), std::cos(ref::rad(a))};
  // The first row holds the low and the second the high limits of omega, chi and phi. Omega and
  // chi are restricted enough for the scan to give both stored and refused points.
  const dg::Motor_Limits limits{{{-60, -100, -180}, {60, 100, 180}}};
  std::vector<float> psis, omegas, chis, phis;
  std::vector<bool> flags;
  Mat3f r0{};
  // 37 points over 360 degrees make 36 steps of 10, which is where the psi of point i further down
  // comes from.
  dg::Psi_Scan_Angles(u, a, -180, 180, 37, limits, psis, omegas, chis, phis, flags, &r0);
  ASSERT_EQ(flags.size(), 37u);
  // R0 is a rotation and keeps the length of u, so the target is t multiplied by |u|.
  ref::expect_near(ref::to_float(ref::mul(ref::M{{{r0[0][0], r0[0][1], r0[0][2]},
                                                  {r0[1][0], r0[1][1], r0[1][2]},
                                                  {r0[2][0], r0[2][1], r0[2][2]}}},
                                           ref::to_double(u))),
                   ref::V{0, t[1] * ref::norm(ref::to_double(u)), t[2] * ref::norm(ref::to_double(u))}, 1e-5,
                   "R0 u along t");
  int stored = 0, refused = 0;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const double psi = -180 + 10.0 * i;
    // A refused point holds psi 0, which is also the true azimuth of point 18, so the flag and not
    // the value tells the two apart.
    if (!flags[i]) {
      ++refused;
      EXPECT_EQ(psis[i], 0);
      continue;
    }
    ++stored;
    EXPECT_NEAR(psis[i], psi, 1e-3);
    EXPECT_GE(omegas[i], -60);
    EXPECT_LE(omegas[i], 60);
    EXPECT_GE(chis[i], -100);
    EXPECT_LE(chis[i], 100);
    // The setting is the turn by psi about t after R0, whichever of the two
    // equivalent settings was stored.
    ref::M r0d{};
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 3; ++l) r0d[k][l] = r0[k][l];
    // The order of the product matters: R0 first takes u onto t, and the turn by psi about t then
    // leaves u there.
    ref::expect_near(ref::to_float(ref::setting(omegas[i], chis[i], phis[i])), ref::mul(ref::rodrigues(t, psi), r0d),
                     3e-5, "setting of a scan point");
  }
  EXPECT_GT(stored, 0);
  EXPECT_GT(refused, 0);
  // The arrays still have 37 entries from the scan above and must shrink to one. A single point
  // has no step, so it takes the start value and the end value 90 plays no part.
  dg::Psi_Scan_Angles(u, a, 40, 90, 1, limits, psis, omegas, chis, phis, flags);
  ASSERT_EQ(psis.size(), 1u);
  // Whether this point falls within the limits is left open; its psi is checked only when it was
  // stored.
  if (flags[0]) {
    EXPECT_EQ(psis[0], 40);
  }
}

TEST(Psi, CrystalTurnedAboutAnAxis) {
  const auto hs = ref::reflections(30, 29);
  const Vec3f axes[] = {{0, 0, 1}, {1, 1, 0}, {1, -1, 2}, {-2, 1, 1}};
  const float lambda = 1.0f;
  int checked = 0;
  for (const ref::Crystal& c : ref::crystals(6)) {
    const Mat3f ub = ref::to_float(c.ub);
    for (const ref::V& hd : hs) {
      const ref::V z = ref::mul(c.ub, hd);
      for (const Vec3f& axis : axes) {
        // The routine may reverse the axis in place, so it gets a fresh copy and the table stays
        // as it is for the next reflection.
        Vec3f uvw = axis;
        float psi, chi, phi, gamma, omega, nu;
        int status = 9;
        dg::Axis_Setting_Angles(lambda, ref::to_float(z), ub, uvw, psi, chi, phi, gamma, omega, nu, status);
        if (status != 0) {
          // Absolute values are summed so that angles of opposite sign cannot cancel to 0.
          EXPECT_EQ(std::abs(psi) + std::abs(chi) + std::abs(phi) + std::abs(gamma) + std::abs(omega) + std::abs(nu),
                    0);
          continue;
        }
        ++checked;
        // The axis in the phi frame, with the sense the routine kept.
        ref::M inv_t{};
        {
          // The rows of UB^-1 are the direct axes a, b, c in the phi frame. Its transpose applied
          // to uvw therefore gives u a + v b + w c; for (1, -1, 2) that is a - b + 2c.
          const Mat3f i = tlvr::math_3d::invert_sp(ub);
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) inv_t[k][l] = i[l][k];
        }
        ref::V n = ref::mul(inv_t, ref::to_double(uvw));
        const double ln = ref::norm(n);
        for (double& x : n) x /= ln;
        // The small negative bound admits an axis perpendicular to the reflection, whose product
        // may round to just below 0.
        EXPECT_GE(n[0] * z[0] + n[1] * z[1] + n[2] * z[2], -1e-6) << "axis towards the reflection";
        const ref::M s = ref::setting(omega, chi, phi);
        ref::expect_near(ref::to_float(ref::mul(s, z)), ref::lab_vector(lambda, gamma, nu), 5e-5,
                         "reflection on the detector");
        const double g = ref::rad(gamma);
        // The direction (cos g, -sin g, 0) is at right angles to the horizontal part of the
        // diffracted beam, (sin g, cos g), since the two products cancel. The axis n was scaled to
        // length 1 for this comparison.
        ref::expect_near(ref::to_float(ref::mul(s, n)), {std::cos(g), -std::sin(g), 0}, 5e-5, "axis horizontal");
      }
    }
  }
  // Many combinations of axis and reflection may have no setting, so the number of those that were
  // checked is tested as well.
  EXPECT_GT(checked, 20);
}

}  // namespace
