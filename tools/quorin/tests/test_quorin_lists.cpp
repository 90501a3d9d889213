// The plane file, the frame from indices to Cartesian reciprocal space, the
// reflection lists, the cell axes and the observed points.
#include <cmath>
#include <sstream>

#include "quorin_test_support.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_geometry.h"

namespace quorin_test {
namespace {

using Lists_Test = Quorin_Test;

// Results land in the shared settings q::ed, so a test that reads more than one text resets q::ed
// itself when it wants the defaults back.
void read_ed(const std::string& text) {
  std::istringstream in(text);
  q::READ_INPUT_ED(in);
}

TEST_F(Lists_Test, PlaneFileKeysAndPlanes) {
  // Two keys without a usable number are logged with the offending line and keep their defaults, 1
  // and 3, and reading goes on with the next key. MAX_UNINDEXED shows that keys match in any case.
  // The plane line gives neither reference angle nor centring letter, and the block is closed by
  // the end of the text alone.
  read_ed("camera_constant abc\nangular_tolerance\nMAX_UNINDEXED 2\nreciprocal_bases\n2.0 3.0 60.0\n");
  EXPECT_FLOAT_EQ(q::ed.camera_constant, 1.0f);
  EXPECT_FLOAT_EQ(q::ed.angular_tolerance, 3.0f);
  EXPECT_EQ(q::ed.max_unindexed, 2);
  EXPECT_NE(console.str().find(" => Error reading camera_constant, line-> camera_constant abc"), std::string::npos);
  EXPECT_NE(console.str().find(" => Error reading angular_tolerance, line-> angular_tolerance"), std::string::npos);
  ASSERT_EQ(q::ed.n_ed_planes, 1);
  const auto& p = q::ed.ed_planes[0];
  EXPECT_FLOAT_EQ(p.u1, 2.0f);
  EXPECT_FLOAT_EQ(p.u2, 3.0f);
  EXPECT_FLOAT_EQ(p.angle, 60.0f);
  EXPECT_FLOAT_EQ(p.ref_angle, 0.0f);
  EXPECT_EQ(p.cent_type, 'P');
  EXPECT_TRUE(p.in_use);
  EXPECT_EQ(q::ed.ed_plane_labels[0], " Input plane number:   1");

  struct Case {
    const char* text;
    float u1, u2, angle, ref;
  };
  // In the first case the typed angle is 0, yet the expected numbers fit a right angle: with (1,0)
  // and (0,1) the C plane becomes 2 x (1,0) = 2 and (1,0) + (0,1) = (1,1), of length 1.4142 at 45
  // degrees. The L plane, here in lower case and with commas, only doubles the first vector. In
  // the last case the camera constant 2 scales both lengths, 1 to 2 and 2 to 4.
  const std::vector<Case> cases = {
      {"reciprocal_bases\n1.0 1.0 0.0 0.0 C ! centred\n", 2.0f, 1.4142136f, 45.0f, 0.0f},
      {"reciprocal_bases\n1.0,2.0,70.0,15.0,l\n", 2.0f, 2.0f, 70.0f, 15.0f},
      {"camera_constant 2\nreciprocal_bases\n1.0 2.0 70.0 15.0 P\n", 2.0f, 4.0f, 70.0f, 15.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text starts from the defaults, so no value set by an earlier one can enter the expected
    // numbers.
    q::ed = q::ED_Settings{};
    read_ed(c.text);
    ASSERT_EQ(q::ed.n_ed_planes, 1);
    EXPECT_NEAR(q::ed.ed_planes[0].u1, c.u1, 1e-4);
    EXPECT_NEAR(q::ed.ed_planes[0].u2, c.u2, 1e-4);
    EXPECT_NEAR(q::ed.ed_planes[0].angle, c.angle, 1e-4);
    EXPECT_NEAR(q::ed.ed_planes[0].ref_angle, c.ref, 1e-4);
  }
  // ed still holds the last case, whose plane line has no text after a "!"; its label is the
  // numbered one.
  EXPECT_EQ(q::ed.ed_plane_labels[0], " Input plane number:   1");
}

TEST_F(Lists_Test, PlaneFileOrderEndsAndReferenceAngles) {
  // Planes are stored by rising u1, not in file order. 0.3 and 0.300001 count as equal, and u2
  // then decides, so 0.8 comes before 0.9; an exact comparison of u1 would put 0.9 first. The
  // plane read first, with 0.5, ends up last and keeps the reference angle it got when read.
  read_ed("reciprocal_bases\n0.5 1.0 90\n0.3 0.9 90\n0.300001 0.8 90\n");
  ASSERT_EQ(q::ed.n_ed_planes, 3);  // the file ends after three plane lines
  EXPECT_NEAR(q::ed.ed_planes[0].u2, 0.8f, 1e-6);
  EXPECT_NEAR(q::ed.ed_planes[1].u2, 0.9f, 1e-6);
  EXPECT_NEAR(q::ed.ed_planes[2].u1, 0.5f, 1e-6);
  // The default reference angle runs on from the last one read: 0, 25, 35.
  EXPECT_NEAR(q::ed.ed_planes[2].ref_angle, 0.0f, 1e-6);
  q::ed = q::ED_Settings{};
  read_ed("reciprocal_bases\n1 1 90\n2 1 90 25\n3 1 90\n4 1 90 1 X\n5 1 90\nend_reciprocal_bases\n");
  ASSERT_EQ(q::ed.n_ed_planes, 3);  // a type letter that is none of P, C, L ends the block
  EXPECT_FLOAT_EQ(q::ed.ed_planes[0].ref_angle, 0.0f);
  EXPECT_FLOAT_EQ(q::ed.ed_planes[1].ref_angle, 25.0f);
  // The third line has no angle of its own and gets 25 + 10, a step from the last angle read and
  // not from the count of planes.
  EXPECT_FLOAT_EQ(q::ed.ed_planes[2].ref_angle, 35.0f);
  // A second file replaces the planes of the first.
  read_ed("reciprocal_bases\n7 7 90\n");
  EXPECT_EQ(q::ed.n_ed_planes, 1);
  EXPECT_FLOAT_EQ(q::ed.ed_planes[0].u1, 7.0f);
}

// Goes through set_crystal_cell so that the derived parts, such as the reciprocal metric GR the
// tests compare with, match the lengths and angles; angles are in degrees.
tlvr::crystal_metrics::Cell_Type cell_of(float a, float b, float c, float al, float be, float ga) {
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// Scalar product h1 G h2 taken straight from the metric, without any Cartesian frame, which makes
// it an independent check of M. With GR and h1 = h2 it is 1/d squared.
double metric(const q::Vec3f& h1, const q::Vec3f& h2, const q::Mat3f& g) {
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h1[i] * g[i][j] * h2[j];
  return s;
}

// Matrix times column vector: the rows of m give x, y and z, the columns belong to h, k and l.
q::Vec3f times(const q::Mat3f& m, const q::Vec3f& v) {
  q::Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// M keeps every length and scalar product of the reciprocal metric, also off
// the plane of H1 and H2 (a mirrored third axis would break the products).
TEST_F(Lists_Test, FrameKeepsTheReciprocalMetric) {
  // Two triclinic cells with acute and obtuse angles mixed, then a monoclinic, a hexagonal and a
  // cubic one.
  const std::vector<tlvr::crystal_metrics::Cell_Type> cells = {
      cell_of(5.1f, 6.3f, 7.2f, 75.0f, 105.0f, 112.0f), cell_of(5.0f, 6.0f, 7.0f, 120.0f, 70.0f, 100.0f),
      cell_of(7.0f, 5.5f, 9.0f, 90.0f, 110.0f, 90.0f), cell_of(4.9f, 4.9f, 5.4f, 90.0f, 90.0f, 120.0f),
      cell_of(10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f)};
  const std::vector<std::pair<q::Vec3f, q::Vec3f>> planes = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{1, -1, 0}, {0, 0, 1}}, {{1, 1, 0}, {-1, 1, 1}}};
  const std::vector<q::Vec3f> hs = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-2, 1, 4}, {3, -1, -2}};
  for (const auto& cell : cells) {
    for (const auto& [h1, h2] : planes) {
      q::Mat3f m{};
      q::GET_RECIP_TO_CART(h1, h2, 1.0f, cell, m);
      // The frame is tied to the plane: H1 must lie on the x axis and H2 in the xy plane, hence
      // the zero components checked next.
      const q::Vec3f e1 = times(m, h1), e2 = times(m, h2);
      EXPECT_NEAR(e1[1], 0.0, 1e-5);
      EXPECT_NEAR(e1[2], 0.0, 1e-5);
      EXPECT_NEAR(e2[2], 0.0, 1e-5);
      for (const auto& a : hs)
        for (const auto& b : hs) {
          const q::Vec3f ma = times(m, a), mb = times(m, b);
          const double dot = ma[0] * mb[0] + ma[1] * mb[1] + ma[2] * mb[2];
          // The absolute part covers products that are 0, as for a* and b* of the cubic cell; the
          // relative part grows with the value. For (1,2,3) with itself in that cell the product
          // is 0.14 and the tolerance 3.4e-5.
          EXPECT_NEAR(dot, metric(a, b, cell.GR), 2e-5 + 1e-4 * std::fabs(metric(a, b, cell.GR)));
        }
    }
  }
  // For a cubic cell and H1 = a*, H2 = b*, M is the identity over a.
  q::Mat3f m{};
  q::GET_RECIP_TO_CART({1, 0, 0}, {0, 1, 0}, 1.0f, cell_of(10, 10, 10, 90, 90, 90), m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 0.1 : 0.0, 1e-6);
  EXPECT_NEAR(q::model.base_radius, 0.07f, 1e-6);
}

TEST_F(Lists_Test, SphereListOfACubicCell) {
  q::model.cells[0] = cell_of(10, 10, 10, 90, 90, 90);
  q::model.n_cells = 1;
  q::model.d_min = 1.0f;
  // Two measured reflections, one with s = 0 (a blank line of the file).
  tlvr::reflections_utilities::init_reflist(q::model.hkl_list, 2);
  q::model.hkl_list.Ref[0].Hkl = {2, 0, 0};
  q::model.hkl_list.Ref[0].Stl = 0.1f;
  q::model.hkl_list.Ref[0].F_Obs = 7.0f;
  q::LIST_REFLEC_3D();
  int expected = 0;
  // With a = 10 and d_min = 1, 1/d squared = (h2 + k2 + l2)/100 may reach 1, so no index passes
  // 10. The loops go one further, so that the count cannot be cut off by their own bounds. The
  // origin is left out, and h and -h both count.
  for (int h = -11; h <= 11; ++h)
    for (int k = -11; k <= 11; ++k)
      for (int l = -11; l <= 11; ++l)
        if ((h || k || l) && h * h + k * k + l * l <= 100) ++expected;
  EXPECT_EQ(q::model.plane_list.Num_Refs, expected);
  bool at_limit = false;
  for (const auto& r : q::model.plane_list.Ref) at_limit |= r.Hkl == q::Vec3<int>{10, 0, 0};
  EXPECT_TRUE(at_limit);  // d exactly d_min is kept
  ASSERT_EQ(q::model.n_points_3d, 2);
  EXPECT_EQ(q::model.hkl_list.Num_Refs, 2);  // the list keeps its own count
  // s = 0.1 gives d = 1/0.2 = 5, which agrees with (2,0,0) in a cell of 10.
  EXPECT_NEAR(q::model.points_3d[0][4], 5.0f, 1e-5);  // d = 1 / (2 s)
  EXPECT_FLOAT_EQ(q::model.points_3d[0][3], 7.0f);
  EXPECT_NEAR(q::model.points_3d[0][0], 0.2f, 1e-6);
  EXPECT_TRUE(q::model.point_shown[0]);
  // The record with s = 0 still takes a place among the points and is only hidden, so point i
  // stays with reflection i of hkl_list.
  EXPECT_FALSE(q::model.point_shown[1]);

  // The plane list of (hk0) within d_min, the reflection at d_min included.
  q::LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, 1.0f);
  int in_plane = 0;
  for (int h = -11; h <= 11; ++h)
    for (int k = -11; k <= 11; ++k)
      if ((h || k) && h * h + k * k <= 100) ++in_plane;
  // The plane list takes the place of the sphere list in the same plane_list, so its count starts
  // afresh.
  EXPECT_EQ(q::model.plane_list.Num_Refs, in_plane);
  for (int i = 0; i < q::model.plane_list.Num_Refs; ++i) {
    const auto& r = q::model.plane_list.Ref[i];
    // In this list Stl holds d itself, unlike the s in hkl_list: (2,0,0) has 10/2 = 5 here and had
    // 0.1 there.
    EXPECT_NEAR(q::model.plane_list.Ref[i].Stl, 10.0 / std::sqrt(double(r.Hkl[0] * r.Hkl[0] + r.Hkl[1] * r.Hkl[1])), 1e-4);
    EXPECT_NEAR(q::model.plane_pos[i][0], 0.1 * r.Hkl[0], 1e-5);
    EXPECT_NEAR(q::model.plane_pos[i][1], 0.1 * r.Hkl[1], 1e-5);
  }
}

TEST_F(Lists_Test, NoCellAndAbsurdSizesBuildNothing) {
  q::model.d_min = 1.0f;
  q::LIST_REFLEC_3D();  // no cell: nothing, no failure
  EXPECT_EQ(q::model.plane_list.Num_Refs, 0);
  EXPECT_EQ(q::model.input_error, 0);
  q::LIST_REFLEC_PLANE({1, 0, 0}, {0, 1, 0}, 1.0f);
  EXPECT_EQ(q::model.plane_list.Num_Refs, 0);
  // Indices reach 100/0.01 = 10000 on both sides of 0, hence 20001 per axis and about 8e12
  // records, far beyond a 32-bit count. The request must end in one message and input_error -1.
  q::model.cells[0] = cell_of(100, 100, 100, 90, 90, 90);
  q::model.d_min = 0.01f;  // 20001^3 records
  q::LIST_REFLEC_3D();
  EXPECT_EQ(q::model.input_error, -1);
  ASSERT_EQ(error_messages().size(), 1u);
  EXPECT_NE(error_messages()[0].find("d_min = 0.0100"), std::string::npos);
}

TEST_F(Lists_Test, LayerLimitsAndCellAxes) {
  tlvr::reflections_utilities::init_reflist(q::model.hkl_list, 3);
  q::model.hkl_list.Ref[0].Hkl = {-3, 1, 2};
  q::model.hkl_list.Ref[1].Hkl = {5, 2, 2};
  q::model.hkl_list.Ref[2].Hkl = {0, 4, 3};
  q::REFLEC_OBS_LIMITS();
  EXPECT_EQ(q::model.layer_limits[0], (std::array<int, 2>{-3, 5}));
  // h runs from -3 to 5 and includes 0, so layer 0 is chosen. k runs from 1 to 4 and l from 2 to
  // 3, without 0, and their layers are the lower limits 1 and 2.
  EXPECT_EQ(q::model.layer[0], 0);
  EXPECT_EQ(q::model.layer[1], 1);
  EXPECT_EQ(q::model.layer[2], 2);

  q::model.cells[0] = cell_of(5, 5, 5, 90, 90, 90);
  q::model.cells[1] = cell_of(4, 6, 8, 90, 100, 90);
  q::model.n_cells = 2;
  q::RECIP_CELL_3D();
  // Entries 1 to 3 of a cell's vectors are a*, b* and c*, here each 1/5 = 0.2 long.
  EXPECT_NEAR(q::model.cell_vectors[0][1][0], 0.2f, 1e-6);
  EXPECT_NEAR(q::model.cell_vectors[0][3][2], 0.2f, 1e-6);
  EXPECT_NEAR(q::model.view_to_hkl[0][0], 5.0f, 1e-4);  // the inverse of cell 1's matrix
  const auto& gr = q::model.cells[1].GR;
  const auto& v = q::model.cell_vectors[1];
  // A scalar product does not depend on how the axes are oriented. With beta = 100 it is cos 80 /
  // (4 sin 100 x 8 sin 100), about 0.0056, and not 0 as for orthogonal axes.
  EXPECT_NEAR(v[1][0] * v[3][0] + v[1][1] * v[3][1] + v[1][2] * v[3][2], gr[0][2], 1e-6);
}

TEST_F(Lists_Test, PointsFromAngles) {
  namespace ge = tlvr::geometry;
  q::model.wavelength = 1.0f;
  q::model.xyz_min = {-1, -1, -1};
  q::model.xyz_max = {1, 1, 1};
  // Bisecting: omega 15, chi = phi = 0.
  q::model.geometry = 0;
  q::model.angle_obs.assign(2, {});
  q::model.angle_obs[0].angles[2] = 15.0f;
  q::model.angle_obs[1].angles[2] = 15.0f;
  q::model.n_obs = 2;
  q::REFLEC_ANG_3D();
  // The bisecting setting implies 2theta = 2 omega = 30, so s = (-sin 30, cos 30 - 1, 0) = (-0.5,
  // -0.134, 0) at wavelength 1. Its length 0.5176 is 2 sin 15, as Bragg's law asks.
  const q::Vec3f s{-0.5f, std::cos(30.0f * float(M_PI) / 180.0f) - 1.0f, 0.0f};
  const q::Mat3f rz = ge::Rotation_Matrix_Z(15.0f, "D");
  q::Vec3f z{};
  // The first index of rz runs in the sum, which applies the transpose and so takes the omega
  // rotation back.
  for (int i = 0; i < 3; ++i) z[i] = rz[0][i] * s[0] + rz[1][i] * s[1] + rz[2][i] * s[2];  // Rz^T s
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q::model.angle_obs[0].z[i], z[i], 1e-6);
  EXPECT_FLOAT_EQ(q::model.points_3d[0][3], 100.0f);
  EXPECT_EQ(q::model.n_points_3d, 2);
  // The same reflection with an area detector at x = z = 0 (4C+2D: 2theta 30, omega 15).
  q::model.geometry = 2;
  q::model.det_distance = 100.0f;
  // Only the second record gets angles for this geometry, so only that one is compared below.
  q::model.angle_obs[1].angles = {30.0f, 0.0f, 15.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  q::REFLEC_ANG_3D();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q::model.angle_obs[1].z[i], z[i], 1e-6);
  // A rotation turns the points, never the stored z.
  const q::Mat3f r = ge::Rotation_Matrix_X(90.0f, "D");
  // A quarter turn about x brings the y component of z to the third coordinate of the point.
  q::REFLEC_ANG_3D(&r);
  EXPECT_NEAR(q::model.points_3d[1][2], z[1], 1e-6);
  EXPECT_NEAR(q::model.angle_obs[1].z[1], z[1], 1e-6);
}

TEST_F(Lists_Test, PointsFromPlanes) {
  q::model.xyz_min = {-1, -1, -1};
  q::model.xyz_max = {1, 1, 1};
  std::array<q::ED_Plane_Type, q::max_ed_planes> planes{};
  planes[0].u1 = planes[0].u2 = 0.5f;  // 1 / (2 d_min)
  planes[0].angle = 90.0f;
  planes[0].in_use = true;
  planes[1] = planes[0];
  planes[1].in_use = false;
  q::GEN_CARTESIAN_ED(planes, 2, 1.0f);
  // 49 is 7 x 7, room for indices -3 to 3 on both axes. Of these, the points with h2 + k2 up to 4
  // lie within 1/d_min = 1; that is 13 with the origin and 12 without it. The plane not in use
  // adds nothing.
  EXPECT_EQ(q::model.n_rows_reserved, 49);
  EXPECT_EQ(q::model.n_points_3d, 12);
  // spot1 and spot2 are written back into the planes as numbers counted from 1, with 0 for none,
  // so 1 is taken off before indexing points_3d.
  ASSERT_GT(planes[0].spot1, 0);
  ASSERT_GT(planes[0].spot2, 0);
  const auto& p1 = q::model.points_3d[planes[0].spot1 - 1];
  const auto& p2 = q::model.points_3d[planes[0].spot2 - 1];
  EXPECT_NEAR(p1[0], 0.5f, 1e-6);
  EXPECT_NEAR(p1[1], 0.0f, 1e-6);
  EXPECT_NEAR(p2[0], 0.0f, 1e-6);
  EXPECT_NEAR(p2[1], 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(p1[3], 10.0f);
  EXPECT_EQ(planes[1].spot1, 0);
  // Points on the box limit are shown: (2, 0) lies at x = 1.
  for (int i = 0; i < q::model.n_points_3d; ++i) EXPECT_TRUE(q::model.point_shown[i]) << i;
  EXPECT_NE(console.str().find(" => D_min=   1.000   N_refobs=    12"), std::string::npos) << console.str();
  // A tilt of 90 degrees about x puts the second vector along z.
  planes[0].ref_angle = 90.0f;
  q::GEN_CARTESIAN_ED(planes, 1, 1.0f);
  // The call rebuilt the points and set spot2 again, so the point is looked up anew instead of
  // through p2.
  EXPECT_NEAR(q::model.points_3d[planes[0].spot2 - 1][2], 0.5f, 1e-6);
}

}  // namespace
}  // namespace quorin_test
